/*
 * Turns the viewer's own bookkeeping into a report on modules, by comparing its state around an
 * action. For registrations, a Snapshot from before and one from after go to NewRegistrations
 * together with the same host, which is still needed to turn atoms into text. For an open
 * parameter, the bytes from ReadOpenParameter go through PassObserved, whose ReportParameter
 * ParameterText then prints. PassObserved empties the host's call log before and after the handler
 * runs, so a caller that wants earlier entries must read them first.
 */
#include "module_activity.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <sstream>

#include "common/readable_file.h"
#include "tool_common.h"

#include "host/model/alerts.h"
#include "host/model/events.h"
#include "host/model/open_params.h"
#include "host/model/toolbar.h"
#include "host/open_document.h"

namespace lumiver_view {

Registered Snapshot(orvhost::Host& host) {
    // The values are matched to the fields of Registered by position, so both orders must change
    // together. The fields hold values, not references, so later registrations leave an earlier
    // snapshot as it was.
    return {host.events().notifications(),
            host.events().pageViewProcs(),
            host.openParams().registrations(),
            host.registry().serverNames(),
            host.toolbar().names(),
            host.allocator().liveBlocks(),
            host.allocator().liveBytes()};
}

// Servers, open parameters and toolbar buttons are compared by name or key, notifications and
// page-view procedures by position. The block and byte counts play no part.
std::vector<std::string> NewRegistrations(orvhost::Host& host, const Registered& before,
                                          const Registered& after) {
    std::vector<std::string> lines;
    const auto isNew = [](const std::vector<std::string>& earlier, const std::string& name) {
        return std::find(earlier.begin(), earlier.end(), name) == earlier.end();
    };
    for (const std::string& name : after.servers) {
        if (isNew(before.servers, name)) lines.push_back("table server \"" + name + "\"");
    }
    for (const auto& [key, registration] : after.openParams) {
        // Only the key is compared: a key held before gives no line, even if its registration has
        // changed since.
        if (before.openParams.count(key) != 0) continue;
        const std::optional<std::string> text = host.kernel().atomText(key);
        lines.push_back("open-parameter key \"" + text.value_or("?") + "\"");
    }
    // Entries past the earlier length count as new, which relies on the list growing at its end:
    // with 3 before and 5 after, indices 3 and 4 are reported. A list that did not grow gives no
    // lines.
    for (std::size_t i = before.notifications.size(); i < after.notifications.size(); ++i) {
        lines.push_back("event " + std::to_string(after.notifications[i].event) + " procedure");
    }
    for (std::size_t i = before.pageViewProcs.size(); i < after.pageViewProcs.size(); ++i) {
        lines.push_back("page-view procedure");
    }
    for (const std::string& name : after.toolbar) {
        if (isNew(before.toolbar, name)) lines.push_back("toolbar button \"" + name + "\"");
    }
    return lines;
}

std::optional<std::pair<std::string, std::string>> SplitParameter(const std::string& given) {
    // Only the first "=" splits, so "xml=a=b.xml" gives "xml" and "a=b.xml". "=b.xml" is refused,
    // while "xml=" passes with an empty file name.
    const std::size_t equals = given.find('=');
    if (equals == std::string::npos || equals == 0) return std::nullopt;
    return std::make_pair(given.substr(0, equals), given.substr(equals + 1));
}

std::optional<std::string> ReadOpenParameter(const std::string& path, const std::string& kind,
                                             const std::string& command) {
    std::string bytes;
    if (path == "-") {
        bytes.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    } else {
        if (const std::optional<std::string> why = WhyNotReadable(path, kind)) {
            Complain(command + path, *why);
            return std::nullopt;
        }
        std::ifstream in(path, std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        if (!in && !in.eof()) {
            Complain(command + path, "cannot be read");
            return std::nullopt;
        }
        bytes = all.str();
    }
    // The viewer hands a parameter's value over with a 32-bit length.
    if (bytes.size() > std::numeric_limits<std::uint32_t>::max()) {
        // The largest size that passes is 4294967295 bytes; exactly 4 GiB is already refused.
        Complain(command + path, "larger than an open parameter can be (4 GiB)");
        return std::nullopt;
    }
    return bytes;
}

ReportParameter PassObserved(orvhost::Host& host, orvanne::DocView view, const std::string& key,
                             const std::string& file, const std::string& value,
                             const std::vector<ReportModule>& modules) {
    ReportParameter out;
    out.key = key;
    out.file = file;
    if (const orvhost::OpenParamRegistration* registration =
            host.openParams().find(host.kernel().atom(key))) {
        for (const ReportModule& module : modules) {
            // When no module has the registering extension's id, the name stays empty and
            // ParameterText prints "an unknown module".
            if (module.extension == registration->extension) out.module = module.path;
        }
    }
    // Alerts and debugger texts are not cleared here, so their counts before the call mark where
    // this handler's begin: with 2 alerts already shown, reading starts at index 2.
    const std::size_t alerts = host.alerts().shown().size();
    const std::size_t debugger = host.debuggerOutput().size();
    // Only this handler's calls are written out: the log of a large
    // highlight file's reading is left unread.
    host.log().clear();
    // The buffer holds exactly the value's bytes with no terminating null, so the length must
    // travel with it. Its ownership moves into PassParameter, and it must not be used here
    // afterwards.
    std::unique_ptr<char[]> bytes(new char[value.size()]);
    std::memcpy(bytes.get(), value.data(), value.size());
    const orvhost::ParameterOpen passed =
        orvhost::PassParameter(host, view, key, std::move(bytes), value.size());
    out.handlerCalled = passed.handlerCalled;
    if (passed.result) out.result = *passed.result;
    for (std::size_t i = alerts; i < host.alerts().shown().size(); ++i) {
        out.alerts.push_back(host.alerts().shown()[i].message);
    }
    for (std::size_t i = debugger; i < host.debuggerOutput().size(); ++i) {
        out.debugger.push_back(host.debuggerOutput()[i]);
    }
    for (const orvhost::CallRecord& call : host.log().calls()) {
        // A linear search over a vector keeps the entries in order of first call, which a sorted
        // map would lose: calls A, B, A become A with 2, then B with 1.
        auto counted = std::find_if(
            out.calls.begin(), out.calls.end(),
            [&](const std::pair<std::string, std::size_t>& c) { return c.first == call.entry; });
        if (counted == out.calls.end()) {
            out.calls.emplace_back(call.entry, 1);
        } else {
            ++counted->second;
        }
    }
    host.log().clear();
    return out;
}

namespace {

// Each line of `text` after `first`, the lines after the first under it.
std::string Indented(const std::string& first, const std::string& text) {
    std::string out;
    std::size_t at = 0;
    // The body runs before the test, so an empty text still prints its label. One newline at the
    // end adds no blank line: for "a\n", the next start is 2, equal to the size, and the loop
    // ends.
    do {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        out +=
            (at == 0 ? first : std::string(first.size(), ' ')) + text.substr(at, end - at) + "\n";
        at = end + 1;
    } while (at < text.size());
    return out;
}

}  // namespace

std::string ParameterText(const ReportParameter& p) {
    std::string out = "open parameter \"" + p.key + "\" (" + p.file + "): ";
    if (!p.handlerCalled) return out + "no handler registered\n";
    out += "handler of " + (p.module.empty() ? std::string("an unknown module") : p.module) +
           ", result " + (p.result ? std::to_string(*p.result) : std::string("failure escaped")) +
           "\n";
    for (const std::string& alert : p.alerts) out += Indented("  alert: ", alert);
    for (const std::string& text : p.debugger) out += Indented("  debugger: ", text);
    std::size_t total = 0;
    std::string list;
    // The total counts calls, not distinct entries: A twice and B once print as "3 (A x2, B)".
    // Without calls the line ends at 0, with no parentheses.
    for (const auto& [entry, count] : p.calls) {
        total += count;
        list +=
            (list.empty() ? "" : ", ") + entry + (count == 1 ? "" : " x" + std::to_string(count));
    }
    out += "  viewer calls while it ran: " + std::to_string(total) +
           (list.empty() ? "" : " (" + list + ")") + "\n";
    return out;
}

}  // namespace lumiver_view
