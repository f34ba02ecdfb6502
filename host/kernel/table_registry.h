// The table registry: the viewer's own tables, offered by name and version,
// the tables plug-ins serve through their table servers, and a record of
// every request.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/kernel/kernel.h"
#include "host/kernel/violations.h"
#include "orvanne/tables.h"

namespace orvhost {

struct TableRequest {
    std::string name;
    std::uint32_t version;
    bool granted;
    std::uint32_t servedAt;  // the version of the table handed out; 0 when none
};

class TableRegistry {
public:
    struct ServerInfo {
        std::string name;
        orvanne::TableProvideProc provide;
        orvanne::TableDestroyProc destroy;
        void* clientData;
    };

    // The slots of the viewer's own table of a name (the entries' tables,
    // host/entries/entries.h: BuildTableSlots).
    using SlotBuilder = std::vector<orvanne::TableSlot> (*)(const std::string& name);

    // Offers each table of the import list at the version the plug-in asks
    // for, its tables made by `buildSlots`; the plug-in's procedures it calls
    // run in frames of `kernel`.
    TableRegistry(Violations& violations, Kernel& kernel, SlotBuilder buildSlots);

    // A table offered at version V serves a request for any version of the
    // same major number (upper 16 bits) whose minor number is not above V's.
    void offer(const std::string& name, std::vector<std::uint32_t> versions);
    void withdraw(const std::string& name);
    // What UtilityGetTableVersion answers for the viewer's tables of that
    // name (or of every name), instead of the version offered.
    void reportVersion(const std::string& name, std::uint32_t version);
    void reportVersionForAll(std::uint32_t version);

    // The viewer's table of `name` offered at `version`, or null.
    orvanne::Table table(const std::string& name, std::uint32_t version);
    // The viewer's table of `name` at exactly `version`, made on first use.
    orvanne::Table builtinTable(const std::string& name, std::uint32_t version);

    const std::vector<TableRequest>& requests() const { return requests_; }
    void clearRequests() { requests_.clear(); }

    // KernelGetTable's work before any plug-in code runs: records the request
    // (a null name is an unknown atom) and answers it, or gives the server a
    // plug-in serves that name with, which must answer it (then call served).
    orvanne::Table lookUp(const std::optional<std::string>& name, std::uint32_t version,
                          const ServerInfo** served, orvanne::TableServer* server,
                          std::size_t* request);
    void served(std::size_t request, bool granted) { requests_[request].granted = granted; }

    // Tables plug-ins serve: the server registered under `name` (null when
    // none is), and the tables made through it that still exist.
    struct ServedTable {
        orvanne::TableServer server;
        orvanne::Table table;
        const ServerInfo* info;
    };
    const ServerInfo* serverNamed(const std::string& name,
                                  orvanne::TableServer* server = nullptr) const;
    std::vector<ServedTable> servedTables(const std::string& name) const;
    // The names plug-ins serve tables under.
    std::vector<std::string> serverNames() const;
    // The viewer letting the tables a plug-in serves under `name` go: the
    // server's destroy procedure, called once for each of its tables that
    // still exists, inside the viewer's own frame. The number of calls made.
    std::size_t destroyServedTables(const std::string& name);
    // The next `count` UtilityNewTable requests answer null, as a viewer
    // that cannot make a table does.
    void refuseNewTables(unsigned count) { refuseNewTables_ = count; }

    // The Utility entries' work; a misuse is a violation and gives null or 0.
    orvanne::TableServer newServer(const char* name, orvanne::TableProvideProc provide,
                                   orvanne::TableDestroyProc destroy, void* clientData);
    orvanne::Table newTable(orvanne::TableServer server, std::uint32_t slotCount);
    void destroyTable(orvanne::Table table);
    void replaceEntry(orvanne::Table table, std::uint32_t selector, orvanne::ProcAddress proc);
    std::uint32_t versionOf(orvanne::Table table) const;

private:
    struct TableInfo {
        std::string name;
        std::uint32_t version;
        std::vector<orvanne::TableSlot> slots;
        orvanne::TableServer server;  // null for the viewer's own tables
    };
    TableInfo* pluginTable(orvanne::Table table) const;

    Violations& violations_;
    Kernel& kernel_;
    SlotBuilder buildSlots_;
    std::map<std::string, std::vector<std::uint32_t>> offered_;
    std::map<std::string, std::uint32_t> reported_;
    std::optional<std::uint32_t> reportedForAll_;
    std::map<orvanne::Table, std::unique_ptr<TableInfo>> tables_;
    std::map<std::pair<std::string, std::uint32_t>, orvanne::Table> builtinTables_;
    std::vector<TableRequest> requests_;
    std::map<orvanne::TableServer, std::unique_ptr<ServerInfo>> servers_;
    unsigned refuseNewTables_ = 0;
};

}  // namespace orvhost
