// The reference viewer: a real implementation of the viewer side of the
// plug-in boundary, with the instrumentation tests and tools use to see what
// a plug-in does to it (call log, allocator accounting and failure injection,
// injected raises, captured debugger output).
//
// A Host owns the viewer's parts (host/kernel/, host/model/, host/loader/),
// each with its own state, and hands each what it acts on when it makes it.
// One Host is current at a time: the entries, which the plug-in calls with no
// context, reach it through Host::current(); no other part asks. Creating a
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

    // ---- The parts ----------------------------------------------------------
    // Each part keeps its own state and instrumentation; tests and tools reach
    // them here: host.allocator().failAt(3), host.log().callsTo("KernelRaise").
    //
    // Tables by name and version, table servers and requests
    // (host/kernel/table_registry.h).
    TableRegistry& registry() { return registry_; }
    const TableRegistry& registry() const { return registry_; }
    // Frames, the error code, escaped failures, atoms, wrapped callbacks and
    // extension ids (host/kernel/kernel.h).
    Kernel& kernel() { return kernel_; }
    const Kernel& kernel() const { return kernel_; }
    // Blocks, their accounting and failure injection (host/kernel/allocator.h).
    Allocator& allocator() { return allocator_; }
    const Allocator& allocator() const { return allocator_; }
    // The call log and injected raises (host/kernel/call_log.h).
    CallLog& log() { return log_; }
    const CallLog& log() const { return log_; }
    // Misuses of the boundary the viewer noticed (unbalanced frames, frees of
    // unknown blocks, unwrapped procedures, ...), one line each
    // (host/kernel/violations.h).
    Violations& violations() { return violations_; }
    const Violations& violations() const { return violations_; }
    // The language code and the preferences (host/model/settings.h).
    Settings& settings() { return settings_; }
    const Settings& settings() const { return settings_; }

    // Forgets the call log, the table and allocation requests and the
    // debugger output; the numbering of calls goes on.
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

    // ---- Loader -----------------------------------------------------------
    // Opens a plug-in module by path, acting on this Host's parts; null when
    // it cannot be loaded or has no PlugInMain (the reason is in
    // loadError()). Several can be open at once.
    PluginModule* openModule(const std::string& path);
    void closeModule(PluginModule* module);
    const std::string& loadError() const { return loadError_; }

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

}  // namespace orvhost
