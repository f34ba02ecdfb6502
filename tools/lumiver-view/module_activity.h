// What each module loaded into the reference viewer did, as far as the
// viewer can tell: what it registered while its phases ran (told by what the
// viewer holds before and after), and what happened while the viewer called
// the handler it registered for an open parameter: its answer, the alerts
// shown, the text written to the debugger and the viewer's entries called.
// `load` and `open` report it for every module given with --with and every
// open parameter given with --param.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/host.h"
#include "host/model/events.h"
#include "host/model/open_params.h"

namespace lumiver_view {

// What plug-ins have registered with the viewer at one moment.
struct Registered {
    std::vector<orvhost::NotificationRecord> notifications;
    std::vector<orvhost::PageViewProcRecord> pageViewProcs;
    std::map<orvanne::Atom, orvhost::OpenParamRegistration> openParams;
    std::vector<std::string> servers;
    std::vector<std::string> toolbar;
    std::size_t blocks;
    std::size_t bytes;
};
Registered Snapshot(orvhost::Host& host);

// What is new in `after`, one line each, in this order: `table server
// "OrvaKIV"`, `open-parameter key "xml"`, `event 12 procedure`, `page-view
// procedure`, `toolbar button "OrvaKIV:Prev"`.
std::vector<std::string> NewRegistrations(orvhost::Host& host, const Registered& before,
                                          const Registered& after);

// One module of a run and what it did while it loaded.
struct ReportModule {
    std::string path;
    orvanne::ExtensionId extension = 0;  // the viewer's id of it
    std::string name;                    // the name its handshake gave, or ""
    // The load as far as it got: "started", or why it stopped ("the
    // initialization phase answered 0").
    std::string load;
    std::vector<std::string>
        registered;  // in its export and initialization phases (NewRegistrations)
};

// One open parameter given with --param and what its handler did.
struct ReportParameter {
    std::string key;
    std::string file;
    // The module that registered a handler for the key while it loaded, or
    // "" when none did (the handler is then not called).
    std::string module;
    bool handlerCalled = false;
    std::optional<int> result;          // the handler's answer; nothing when a failure escaped it
    std::vector<std::string> alerts;    // the messages of the alerts shown while it ran, in order
    std::vector<std::string> debugger;  // what was written to the debugger while it ran
    // The viewer's entries called while it ran, by name, in the order of
    // their first call, with how often: the module's own calls and those
    // made for it by the modules whose tables it called (Lumiver's, through
    // "OrvaKIV"), which the viewer cannot tell apart.
    std::vector<std::pair<std::string, std::size_t>> calls;
};

// KEY=FILE as given with --param, split at the first "="; nothing when it
// has no "=" or no key.
std::optional<std::pair<std::string, std::string>> SplitParameter(const std::string& given);

// An open parameter's value, the bytes of the file at `path` or, for "-",
// standard input; nothing, with the reason reported, when they cannot be had
// after `command` ("" or "explain: "); `kind` names what the file should be
// ("a highlight file").
std::optional<std::string> ReadOpenParameter(const std::string& path, const std::string& kind,
                                             const std::string& command = "");
// The same for the file of a --param.
inline std::optional<std::string> ReadParameterFile(const std::string& path) {
    return ReadOpenParameter(path, "a file for an open parameter");
}

// Hands the open parameter to its handler for `view` and notes what it did.
// `modules` are the run's, to name the one whose handler it is.
ReportParameter PassObserved(orvhost::Host& host, orvanne::DocView view, const std::string& key,
                             const std::string& file, const std::string& value,
                             const std::vector<ReportModule>& modules);

// The parameter as the text reports print it: a line, then the alerts,
// debugger text and calls indented by two.
std::string ParameterText(const ReportParameter& parameter);

}  // namespace lumiver_view
