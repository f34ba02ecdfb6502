// The reference viewer: a real implementation of the viewer side of the
// plug-in boundary, with the instrumentation tests and tools use to see what
// a plug-in does to it (call log, allocator accounting and failure injection,
// injected raises, captured debugger output).
//
// A Host owns the viewer's parts (host/kernel/, host/model/, host/loader/),
// each with its own state, and hands each what it acts on when it makes it.
// One Host is current at a time: the entries, which the plug-in calls with no
// context, reach it through Host::current(), and only they do. Creating a
// Host makes it current; destroying it makes the Host that was current
// before it current again.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host/kernel/allocator.h"
#include "host/kernel/call_log.h"
#include "host/kernel/errors.h"
#include "host/kernel/frames.h"
#include "host/kernel/kernel.h"
#include "host/kernel/table_registry.h"
#include "host/kernel/violations.h"
#include "host/loader/plugin_module.h"
#include "host/model/alerts.h"
#include "host/model/open_params.h"
#include "host/model/settings.h"
#include "host/model/toolbar.h"
#include "orvanne/tables.h"

namespace orvhost {

ORVANNE_USE_CONTRACT_NAMES

class Documents;     // host/model/documents.h
class Views;         // host/model/views.h
class ViewerEvents;  // host/model/events.h

class Host {
public:
    Host();
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // Inline: every call a plug-in makes into the viewer starts here.
    static Host& current() {
        if (current_ == nullptr) NoHostAlive();
        return *current_;
    }
    static bool exists() { return current_ != nullptr; }

    // ---- The table registry ---------------------------------------------
    // By default each table of the import list is offered at the version the
    // plug-in asks for. A table offered at version V serves a request for any
    // version of the same major number (upper 16 bits) whose minor number is
    // not above V's.
    void offerTable(const std::string& name, std::vector<std::uint32_t> versions) {
        registry_.offer(name, std::move(versions));
    }
    void withdrawTable(const std::string& name) { registry_.withdraw(name); }
    // What UtilityGetTableVersion answers for a table of that name, instead
    // of the version the table was offered at.
    void reportVersion(const std::string& name, std::uint32_t version) {
        registry_.reportVersion(name, version);
    }
    void reportVersionForAll(std::uint32_t version) { registry_.reportVersionForAll(version); }
    // The table of `name` offered at `version`, or null.
    Table table(const std::string& name, std::uint32_t version) const {
        return const_cast<TableRegistry&>(registry_).table(name, version);
    }
    // The viewer's table of `name` at exactly `version`.
    Table builtinTable(const std::string& name, std::uint32_t version) {
        return registry_.builtinTable(name, version);
    }
    const std::vector<TableRequest>& tableRequests() const { return registry_.requests(); }
    TableRegistry& registry() { return registry_; }

    // ---- Kernel -----------------------------------------------------------
    Atom atom(std::string_view text) { return kernel_.atom(text); }
    std::optional<std::string> atomText(Atom atom) const { return kernel_.atomText(atom); }
    // The extension that wrapped `proc`, if any did.
    std::optional<ExtensionId> wrapperOf(ProcAddress proc) const { return kernel_.wrapperOf(proc); }
    // Frames currently pushed (the Host's own included).
    std::size_t frameDepth() const { return kernel_.frameDepth(); }
    // Failures that escaped a plug-in and were caught by the Host's own frame.
    const std::vector<ErrorCode>& escapedFailures() const { return kernel_.escapedFailures(); }
    // Misuses of the boundary the Host noticed (unbalanced frames, frees of
    // unknown blocks, unwrapped procedures, ...), one line each.
    const std::vector<std::string>& violations() const { return violations_.lines(); }
    // Forgets them: for a test that provoked one on purpose.
    void clearViolations() { violations_.clear(); }
    Kernel& kernel() { return kernel_; }

    // ---- Allocator --------------------------------------------------------
    std::size_t liveBlocks() const { return allocator_.liveBlocks(); }
    std::size_t liveBytes() const { return allocator_.liveBytes(); }
    bool isLiveBlock(const void* block) const { return allocator_.isLive(block); }
    const std::vector<AllocationRequest>& allocationRequests() const {
        return allocator_.requests();
    }
    // Fail the n-th allocation request from now on (1 = the next one), and,
    // with `andEveryAfter`, every request after it too.
    void failAllocation(std::uint64_t n, bool andEveryAfter = false) {
        allocator_.failAt(n, andEveryAfter);
    }
    void stopFailingAllocations() { allocator_.stopFailing(); }
    // The requests refused since the last failAllocation; 0 when the n-th
    // request never came. Kept after stopping.
    std::uint64_t refusedAllocations() const { return allocator_.refusals(); }
    Allocator& allocator() { return allocator_; }

    // ---- Injected raises ---------------------------------------------------
    // Raise `code` instead of running the call numbered `callNumber` (as in
    // CallRecord::number), or the `occurrence`-th call of `entry` from now.
    void raiseAtCall(std::uint64_t callNumber, ErrorCode code) {
        log_.raiseAtCall(callNumber, code);
    }
    void raiseAtEntry(const std::string& entry, ErrorCode code, unsigned occurrence = 1) {
        log_.raiseAtEntry(entry, code, occurrence);
    }
    void stopRaising() { log_.stopRaising(); }
    // The calls that raised instead of running since the last raiseAtCall or
    // raiseAtEntry; 0 when the call asked for never came. Kept after
    // stopping and after clearLog.
    std::uint64_t injectedRaises() const { return log_.raises(); }

    // ---- Call log ---------------------------------------------------------
    const std::vector<CallRecord>& calls() const { return log_.calls(); }
    std::uint64_t callCount() const { return log_.callCount(); }
    // calls().size(), without writing the records out.
    std::size_t callRecordCount() const { return log_.recordCount(); }
    std::vector<CallRecord> callsTo(const std::string& entry) const { return log_.callsTo(entry); }
    CallLog& log() { return log_; }
    void clearLog();

    // ---- Debugger ---------------------------------------------------------
    const std::vector<std::string>& debuggerOutput() const { return debugger_; }
    void captureDebuggerText(const char* text) { debugger_.emplace_back(text); }

#if !defined(_WIN32)
    // ---- Icons --------------------------------------------------------------
    // The icons the platform stand-in made while this Host was current and has
    // not destroyed, whichever module's copy of the stand-in made them (the
    // plug-in linked in, or one loaded from its file). On Windows the icons
    // are the system's own.
    struct LiveIcon {
        void* module;
        std::uint16_t id;
        int width;
        int height;
    };
    std::size_t liveIcons() const { return icons_.size(); }
    std::size_t liveIcons(const void* module) const;
    // The live icon of a handle; null for anything else.
    const LiveIcon* liveIcon(const void* handle) const;
    void noteIconMade(void* handle, const LiveIcon& icon) { icons_[handle] = icon; }
    void noteIconDestroyed(void* handle) { icons_.erase(handle); }
#endif

    // ---- Language and preferences ----------------------------------------
    // The code ViewerGetLanguage writes, cut to three bytes ("ENU" unless set).
    void setLanguage(std::string code) { settings_.setLanguage(std::move(code)); }
    // The text ViewerGetPreferenceText hands out for (section, key): these
    // bytes, zeros included, then one zero byte. Names match exactly.
    void setPreference(const std::string& section, const std::string& key, std::string value) {
        settings_.setPreference(section, key, std::move(value));
    }
    void removePreference(const std::string& section, const std::string& key) {
        settings_.removePreference(section, key);
    }
    const Settings& settings() const { return settings_; }

    // ---- Loader -----------------------------------------------------------
    // Opens a plug-in module by path, acting on this Host's parts; null when
    // it cannot be loaded or has no PlugInMain (the reason is in
    // loadError()). Several can be open at once.
    PluginModule* openModule(const std::string& path);
    void closeModule(PluginModule* module);
    const std::string& loadError() const { return loadError_; }
    ExtensionId newExtensionId() { return kernel_.newExtensionId(); }

    // ---- Documents and their views -----------------------------------------
    // The open documents (host/model/documents.h) and the document views showing
    // them (host/model/views.h); both are made on first use.
    Documents& documents();
    Views& views();

    // ---- Alerts and open parameters -----------------------------------------
    // The alerts shown and their scripted answers (host/model/alerts.h); the
    // open-parameter handlers plug-ins registered (host/model/open_params.h;
    // host/open_document.h opens a document with a parameter).
    Alerts& alerts() { return alerts_; }
    OpenParams& openParams() { return openParams_; }

    // ---- The main toolbar, events and input ----------------------------------
    // The main toolbar (host/model/toolbar.h), made on first use with the
    // find button on it; resetToolbar starts a new one.
    ToolbarRecord& toolbar();
    void resetToolbar();
    // Without a toolbar ViewerGetToolbar answers null.
    void setToolbarPresent(bool present) { toolbarPresent_ = present; }
    bool toolbarPresent() const { return toolbarPresent_; }
    // Notifications and page-view procedures (host/model/events.h).
    ViewerEvents& events();
    // What ViewerGetModifierKeys answers: 0 but while a press scripts others.
    std::uint32_t modifierKeys() const { return modifierKeys_; }
    // A user presses the button `name` holding the modifier keys `keys`, as
    // the viewer lets them: only a button on the toolbar that its enabled
    // procedure finds enabled. Then the viewer handles the events the press
    // caused and refreshes the toolbar. False when nothing was pressed.
    bool pressButton(const std::string& name, std::uint32_t keys);
    // The user goes to another page of the view; the viewer then handles
    // its events.
    void userGoToPage(DocView view, std::int32_t number);
    // The viewer's document event `event` happens to `view`.
    void raiseEvent(std::uint32_t event, DocView view);
    // The viewer handles its events: page-view procedures for the page
    // views that came to show a page.
    void handleEvents();

    // ---- Used by the entries and the loader ---------------------------------
    void noteViolation(std::string what) { violations_.note(std::move(what)); }

private:
    Violations violations_;
    static inline Host* current_ = nullptr;
    // The Host that was current when this one was made, while it lives.
    Host* previous_ = nullptr;
    [[noreturn]] static void NoHostAlive();

    // The parts after the violations they note, the kernel before the parts
    // that call the plug-in in its frames.
    Kernel kernel_{violations_};
    Allocator allocator_{violations_};
    TableRegistry registry_;
    CallLog log_;
    Alerts alerts_;
    OpenParams openParams_{violations_};
    std::vector<std::string> debugger_;
#if !defined(_WIN32)
    std::map<const void*, LiveIcon> icons_;
#endif
    Settings settings_;
    std::vector<std::unique_ptr<PluginModule>> modules_;
    std::string loadError_;

    // Views are declared after the documents and the events so that they
    // are destroyed first: they refer to both.
    std::shared_ptr<ViewerEvents> events_;
    std::shared_ptr<Documents> documents_;
    std::shared_ptr<Views> views_;
    std::shared_ptr<ToolbarRecord> toolbar_;
    bool toolbarPresent_ = true;
    std::uint32_t modifierKeys_ = 0;
};

// Plug-in code linked into a test or a tool reaches the viewer through the
// entries, so through the current Host: these run it in the current Host's
// own frame (host/kernel/frames.h).
template <typename Result, typename... Args>
std::optional<Result> CallPlugin(Result(ORVANNE_CALL* proc)(Args...), Args... args) {
    return CallPlugin(Host::current().kernel(), proc, args...);
}

template <typename... Args>
bool CallPluginVoid(void(ORVANNE_CALL* proc)(Args...), Args... args) {
    return CallPluginVoid(Host::current().kernel(), proc, args...);
}

inline bool RunGuarded(void (*work)(void*), void* context) {
    return RunGuarded(Host::current().kernel(), work, context);
}

}  // namespace orvhost
