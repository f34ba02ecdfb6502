/*
 * Keeps idle database connections in a stack behind a mutex and opens a new one when the stack is
 * empty; each lease ends its transaction before it hands the connection back.
 */
#include "connections.h"

namespace lumiver_serve {

Connections::Lease::Lease(Connections& owner, std::unique_ptr<lumiver_search::Database> db)
    : owner_(owner), db_(std::move(db)) {
    db_->exec("BEGIN");
}

Connections::Lease::~Lease() {
    // A connection whose transaction cannot end is not lent again.
    if (sqlite3_exec(db_->handle(), "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) {
        owner_.giveBack(std::move(db_));
    }
}

Connections::Lease Connections::lend() {
    std::unique_ptr<lumiver_search::Database> db;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!idle_.empty()) {
            db = std::move(idle_.back());
            idle_.pop_back();
        }
    }
    // Opened outside the lock, so that a slow open does not hold up other threads that lend or
    // give back.
    if (!db) db = std::make_unique<lumiver_search::Database>(path_, false);
    return Lease(*this, std::move(db));
}

void Connections::giveBack(std::unique_ptr<lumiver_search::Database> db) {
    std::lock_guard<std::mutex> lock(mutex_);
    idle_.push_back(std::move(db));
}

}  // namespace lumiver_serve
