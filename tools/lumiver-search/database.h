// The index file: one SQLite database in write-ahead-log mode, so that
// searches read while an indexer writes. Its tables (docs/search.md):
//
//   documents   one row a document: path, size, modification time, content
//               hash, and either its title and page count or why it could
//               not be read
//   pages       one row a page: its label and its words as the document
//               model counts them (stored_document.h), with the row id
//               document id * 2^20 + page number
//   page_terms  the full-text index (FTS5, without a copy of the text) of
//               each page's terms (terms.h), under the page's row id
//   settings    the index's format
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/pdf/stored_document.h"
#include "reading.h"

namespace lumiver_search {

// A page's row id: the document's id times this, plus the page's number.
inline constexpr std::int64_t kPagesPerDocument = kMostPages;

// A failure of the database, with SQLite's own words.
struct DatabaseError {
    std::string message;
};

class Statement {
public:
    Statement(sqlite3* db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, std::string_view text);
    Statement& bindBlob(int index, std::string_view bytes);
    Statement& bindNull(int index);
    // The next row; false when there is none. Throws DatabaseError.
    bool step();
    // Runs to the end.
    void run();
    void reset();

    std::int64_t integer(int column) const;
    double real(int column) const;
    std::string text(int column) const;
    std::string blob(int column) const;
    bool isNull(int column) const;

private:
    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
};

struct DocumentRow {
    std::int64_t id = 0;
    std::string path;
    std::int64_t size = 0;
    std::int64_t modified = 0;  // nanoseconds since the epoch
    std::string hash;
    bool failed = false;
    std::string error;  // why it could not be read
    std::string title;
    std::int32_t pages = 0;
};

class Database {
public:
    // Opens the index, making it when `create` and it does not exist.
    // Throws DatabaseError for a file that is not an index of ours.
    Database(const std::string& path, bool create);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    sqlite3* handle() const { return db_; }
    void exec(const char* sql);

    std::optional<DocumentRow> documentByPath(const std::string& path);
    std::optional<DocumentRow> documentById(std::int64_t id);
    std::vector<DocumentRow> documents();

    // In one transaction each.
    void store(const ReadDocument& document);  // adds it, or replaces what was stored under its path
    void touch(std::int64_t id, std::int64_t size, std::int64_t modified);  // same content, new size or time
    void remove(std::int64_t id);

    std::optional<orvhost::StoredPage> page(std::int64_t document, std::int32_t number);
    std::string pageLabel(std::int64_t document, std::int32_t number);

private:
    void removePages(std::int64_t id);

    sqlite3* db_ = nullptr;
    std::unique_ptr<Statement> pageWords_;  // made on first use, kept for the many pages of a search
};

}  // namespace lumiver_search
