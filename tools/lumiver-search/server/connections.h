// The index's connections, one per request at a time: SQLite connections are
// opened without their own mutex, so each is lent to one thread, and kept for
// the next request instead of being opened again. A lent connection reads in
// one transaction, so a request sees the index as one committed state even
// while `lumiver-search index` writes (the write-ahead log lets both go on).
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "../database.h"

namespace lumiver_serve {

class Connections {
public:
    explicit Connections(std::string path) : path_(std::move(path)) {}

    class Lease {
    public:
        Lease(Connections& owner, std::unique_ptr<lumiver_search::Database> db);
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        lumiver_search::Database& operator*() const { return *db_; }
        lumiver_search::Database* operator->() const { return db_.get(); }

    private:
        Connections& owner_;
        std::unique_ptr<lumiver_search::Database> db_;
    };

    // A connection in a read transaction; throws DatabaseError when none
    // can be opened.
    Lease lend();

private:
    void giveBack(std::unique_ptr<lumiver_search::Database> db);

    std::string path_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<lumiver_search::Database>> idle_;
};

}  // namespace lumiver_serve
