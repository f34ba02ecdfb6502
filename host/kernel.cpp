// The Kernel entries: raises and frames, atoms, callbacks, and tables by name
// and version. Entries that raise keep no object with a destructor alive.
#include "host/entries.h"

namespace orvhost {
bool IsHostFrame(const Host::Frame& frame);
}

namespace orvhost::entries {

void ORVANNE_CALL KernelRaise(ErrorCode code) { Raise(code); }

void ORVANNE_CALL KernelPushFrame(ExceptionFrame* frame, RestoreProc restore) {
    Host::current().frames_.push_back({frame, restore});
}

void ORVANNE_CALL KernelPopFrame() {
    Host& host = Host::current();
    if (host.frames_.empty() || IsHostFrame(host.frames_.back())) {
        host.noteViolation("KernelPopFrame with no frame of the plug-in pushed");
        return;
    }
    host.frames_.pop_back();
}

ErrorCode ORVANNE_CALL KernelGetErrorCode() { return Host::current().errorCode_; }

Atom ORVANNE_CALL KernelAtomFromString(const char* text) {
    Host& host = Host::current();
    if (text == nullptr) {
        host.noteViolation("KernelAtomFromString with a null text");
        Raise(kErrorBadArgument);
    }
    return host.atom(text);
}

HostCallback ORVANNE_CALL KernelCallbackCreate(ExtensionId extension, ProcAddress proc) {
    Host& host = Host::current();
    if (proc == nullptr) {
        host.noteViolation("KernelCallbackCreate with a null procedure");
        return nullptr;
    }
    // The wrapped procedure is directly callable: the callback is its address.
    host.wrapped_[proc] = extension;
    return proc;
}

Table ORVANNE_CALL KernelGetTable(Atom name, std::uint32_t version) {
    Host& host = Host::current();
    std::optional<std::string> text = host.atomText(name);
    if (!text) {
        host.noteViolation("KernelGetTable with an unknown atom");
        host.tableRequests_.push_back({"", version, false, 0});
        return nullptr;
    }
    for (auto& [server, info] : host.servers_) {
        if (info->name == *text) {
            TableServer served = server;
            TableProvideProc provide = info->provide;
            void* clientData = info->clientData;
            std::size_t request = host.tableRequests_.size();
            host.tableRequests_.push_back({*text, version, false, 0});
            text.reset();
            // A raise from the provider goes to the caller's frame, as any
            // failure inside a viewer call does.
            Table table = provide(served, version, clientData);
            host.tableRequests_[request].granted = table != nullptr;
            return table;
        }
    }
    Table table = host.table(*text, version);
    std::uint32_t servedAt = 0;
    if (table != nullptr) servedAt = host.tables_.at(table)->version;
    host.tableRequests_.push_back({*text, version, table != nullptr, servedAt});
    return table;
}

}  // namespace orvhost::entries
