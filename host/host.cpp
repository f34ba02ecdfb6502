#include "host/host.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "host/entries/entries.h"
#include "host/kernel/debugger.h"
#include "host/model/documents.h"
#include "host/model/events.h"
#include "host/model/toolbar.h"
#include "host/model/views.h"

namespace orvhost {

Host::Host() : registry_(violations_, kernel_, &BuildTableSlots) {
    previous_ = current_;
    current_ = this;
    InstallDebuggerReceiver(&entries::ReceiveDebuggerText);
}

Host::~Host() {
    modules_.clear();
    // Out of the chain of Hosts made while others lived: the one made before
    // this becomes current again, or the one made after it now follows that.
    if (current_ == this) {
        current_ = previous_;
    } else {
        for (Host* later = current_; later != nullptr; later = later->previous_) {
            if (later->previous_ == this) {
                later->previous_ = previous_;
                break;
            }
        }
    }
    if (current_ == nullptr) RemoveDebuggerReceiver();
}

void Host::NoHostAlive() {
    std::fputs("reference viewer: a viewer entry was called with no Host alive\n", stderr);
    std::abort();
}

void Host::clearLog() {
    log_.clear();
    registry_.clearRequests();
    allocator_.clearRequests();
    debugger_.clear();
}

PluginModule* Host::openModule(const std::string& path) {
    loadError_.clear();
    std::unique_ptr<PluginModule> module =
        PluginModule::open(path, kernel_, registry_, &loadError_);
    if (!module) return nullptr;
    modules_.push_back(std::move(module));
    return modules_.back().get();
}

void Host::closeModule(PluginModule* module) {
    for (auto it = modules_.begin(); it != modules_.end(); ++it) {
        if (it->get() == module) {
            modules_.erase(it);
            return;
        }
    }
}

Documents& Host::documents() {
    if (!documents_) documents_ = std::make_shared<Documents>(violations_);
    return *documents_;
}

Views& Host::views() {
    // Making the views also makes the documents and events they refer to.
    if (!views_) views_ = std::make_shared<Views>(documents(), violations_, events());
    return *views_;
}

ViewerEvents& Host::events() {
    if (!events_) events_ = std::make_shared<ViewerEvents>(violations_, kernel_);
    return *events_;
}

ToolbarRecord& Host::toolbar() {
    if (!toolbar_) toolbar_ = std::make_shared<ToolbarRecord>(violations_, kernel_);
    return *toolbar_;
}

void Host::resetToolbar() { toolbar_ = std::make_shared<ToolbarRecord>(violations_, kernel_); }

bool Host::pressButton(const std::string& name, std::uint32_t keys) {
    ToolButtonRecord* button = toolbar().onToolbar(name);
    if (button == nullptr || button->execute.proc == nullptr) return false;
    if (button->enabled.proc != nullptr && !AskButton(kernel_, button->enabled)) return false;
    modifierKeys_ = keys;
    CallPluginVoid(kernel_, reinterpret_cast<ButtonExecuteProc>(button->execute.proc),
                   button->execute.clientData);
    modifierKeys_ = 0;
    handleEvents();
    toolbar().refresh();
    return true;
}

void Host::userGoToPage(DocView view, std::int32_t number) {
    if (views().pageView(view).goToPage(number) != 0) {
        std::fputs("reference viewer: a test went to a page the document does not have\n", stderr);
        std::abort();
    }
    handleEvents();
}

void Host::raiseEvent(std::uint32_t event, DocView view) { events().raise(event, view); }

void Host::handleEvents() { events().handle(); }

}  // namespace orvhost
