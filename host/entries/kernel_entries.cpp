// The Kernel entries: raises and frames, atoms, callbacks, and tables by name
// and version. Entries that raise keep no object with a destructor alive.
#include "host/entries/entries.h"

namespace orvhost {

void ORVANNE_CALL entries::KernelRaise(ErrorCode code) { Raise(code); }

void ORVANNE_CALL entries::KernelPushFrame(ExceptionFrame* frame, RestoreProc restore) {
    Host::current().frames_.push_back({frame, restore});
}

void ORVANNE_CALL entries::KernelPopFrame() {
    Host& host = Host::current();
    if (host.frames_.empty() || IsHostFrame(host.frames_.back())) {
        host.noteViolation("KernelPopFrame with no frame of the plug-in pushed");
        return;
    }
    host.frames_.pop_back();
}

ErrorCode ORVANNE_CALL entries::KernelGetErrorCode() { return Host::current().errorCode_; }

Atom ORVANNE_CALL entries::KernelAtomFromString(const char* text) {
    Host& host = Host::current();
    if (text == nullptr) {
        host.noteViolation("KernelAtomFromString with a null text");
        Raise(kErrorBadArgument);
    }
    return host.atom(text);
}

HostCallback ORVANNE_CALL entries::KernelCallbackCreate(ExtensionId extension, ProcAddress proc) {
    Host& host = Host::current();
    if (proc == nullptr) {
        host.noteViolation("KernelCallbackCreate with a null procedure");
        return nullptr;
    }
    // The wrapped procedure is directly callable: the callback is its address.
    host.wrapped_[proc] = extension;
    return proc;
}

namespace {

// The server of a table a plug-in serves under `name`, if any.
const Host::ServerInfo* ServerNamed(Host& host, const std::string& name, TableServer* server) {
    for (auto& [handle, info] : host.servers_) {
        if (info->name == name) {
            *server = handle;
            return info.get();
        }
    }
    return nullptr;
}

// Records the request and answers it from the registry, or finds the plug-in
// server that must answer it. Kept apart from the entry so that no string is
// alive when the server runs: the server may raise.
Table LookUpTable(Host& host, Atom name, std::uint32_t version, const Host::ServerInfo** served,
                  TableServer* server, std::size_t* request) {
    std::optional<std::string> text = host.atomText(name);
    if (!text) {
        host.noteViolation("KernelGetTable with an unknown atom");
        host.tableRequests_.push_back({"", version, false, 0});
        return nullptr;
    }
    *served = ServerNamed(host, *text, server);
    *request = host.tableRequests_.size();
    if (*served != nullptr) {
        host.tableRequests_.push_back({*text, version, false, 0});
        return nullptr;
    }
    Table table = host.table(*text, version);
    std::uint32_t servedAt = table != nullptr ? host.tables_.at(table)->version : 0;
    host.tableRequests_.push_back({*text, version, table != nullptr, servedAt});
    return table;
}

}  // namespace

Table ORVANNE_CALL entries::KernelGetTable(Atom name, std::uint32_t version) {
    Host& host = Host::current();
    const Host::ServerInfo* served = nullptr;
    TableServer server = nullptr;
    std::size_t request = 0;
    Table table = LookUpTable(host, name, version, &served, &server, &request);
    if (served == nullptr) return table;
    // A raise from the provider goes to the caller's frame, as any failure
    // inside a viewer call does.
    table = served->provide(server, version, served->clientData);
    host.tableRequests_[request].granted = table != nullptr;
    return table;
}

}  // namespace orvhost
