// The Kernel entries: raises and frames, atoms, callbacks, and tables by name
// and version. Entries that raise keep no object with a destructor alive.
#include "host/entries/entries.h"

namespace orvhost {

void ORVANNE_CALL entries::KernelRaise(ErrorCode code) { EntryRaise(code); }

void ORVANNE_CALL entries::KernelPushFrame(ExceptionFrame* frame, RestoreProc restore) {
    Host::current().kernel().pushFrame(frame, restore);
}

void ORVANNE_CALL entries::KernelPopFrame() { Host::current().kernel().popPluginFrame(); }

ErrorCode ORVANNE_CALL entries::KernelGetErrorCode() {
    return Host::current().kernel().errorCode();
}

Atom ORVANNE_CALL entries::KernelAtomFromString(const char* text) {
    Host& host = Host::current();
    if (text == nullptr) {
        host.violations().note("KernelAtomFromString with a null text");
        EntryRaise(kErrorBadArgument);
    }
    return host.kernel().atom(text);
}

HostCallback ORVANNE_CALL entries::KernelCallbackCreate(ExtensionId extension, ProcAddress proc) {
    Host& host = Host::current();
    if (proc == nullptr) {
        host.violations().note("KernelCallbackCreate with a null procedure");
        return nullptr;
    }
    // The wrapped procedure is directly callable: the callback is its address.
    host.kernel().noteWrapped(proc, extension);
    return proc;
}

namespace {

// Records the request and answers it from the registry, or finds the plug-in
// server that must answer it. Kept apart from the entry so that no string is
// alive when the server runs: the server may raise.
Table LookUpTable(Host& host, Atom name, std::uint32_t version,
                  const TableRegistry::ServerInfo** served, TableServer* server,
                  std::size_t* request) {
    return host.registry().lookUp(host.kernel().atomText(name), version, served, server, request);
}

}  // namespace

Table ORVANNE_CALL entries::KernelGetTable(Atom name, std::uint32_t version) {
    Host& host = Host::current();
    const TableRegistry::ServerInfo* served = nullptr;
    TableServer server = nullptr;
    std::size_t request = 0;
    Table table = LookUpTable(host, name, version, &served, &server, &request);
    if (served == nullptr) return table;
    // A raise from the provider goes to the caller's frame, as any failure
    // inside a viewer call does.
    table = served->provide(server, version, served->clientData);
    host.registry().served(request, table != nullptr);
    return table;
}

}  // namespace orvhost
