/*
 * Stores documents, their pages and the pages' search terms in one SQLite file, and reads them
 * back. Statement wraps one prepared query and turns SQLite's error codes into DatabaseError;
 * Database prepares its queries through it and groups changes with InTransaction, so a throw
 * anywhere in the work undoes the whole change. Opening a file checks its format before anything
 * else can use it. Page rows and full-text entries share a row id computed from the document's id,
 * which is how replacing or removing a document finds everything that belongs to it.
 */
#include "database.h"

#include "terms.h"

namespace lumiver_search {
namespace {

// The index's format: a file of another format is not read (its terms or
// words would be taken wrongly); it is made again from the documents.
constexpr char kFormat[] = "lumiver-search 1";

// A NULL error marks a document that was read. With content='' the full-text table cannot give
// back what was put in, so the words in pages are the only source for taking an entry out again.
constexpr char kSchema[] = R"(
CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY, value TEXT NOT NULL) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS documents(
  id INTEGER PRIMARY KEY,
  path TEXT NOT NULL UNIQUE,
  size INTEGER NOT NULL,
  modified INTEGER NOT NULL,
  hash TEXT NOT NULL,
  error TEXT,
  title TEXT NOT NULL,
  pages INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS pages(id INTEGER PRIMARY KEY, label TEXT NOT NULL, words BLOB NOT NULL);
CREATE VIRTUAL TABLE IF NOT EXISTS page_terms USING fts5(terms, content='', tokenize='ascii');
)";

// SQLite's message describes the latest call on the connection, so this has to come directly after
// the call that failed.
[[noreturn]] void Fail(sqlite3* db) { throw DatabaseError{sqlite3_errmsg(db)}; }

// The column numbers follow the order in kDocumentColumns; a change to one needs the same change
// in the other.
DocumentRow RowOf(const Statement& s) {
    DocumentRow row;
    row.id = s.integer(0);
    row.path = s.text(1);
    row.size = s.integer(2);
    row.modified = s.integer(3);
    row.hash = s.text(4);
    row.failed = !s.isNull(5);
    row.error = s.text(5);
    row.title = s.text(6);
    row.pages = static_cast<std::int32_t>(s.integer(7));
    return row;
}

constexpr char kDocumentColumns[] = "SELECT id, path, size, modified, hash, error, title, pages FROM documents";

// One transaction, rolled back when the work throws.
template <typename Work>
void InTransaction(Database& db, Work work) {
    // IMMEDIATE takes the write lock at the start. Work that reads first and then writes, as store
    // does, thus cannot find halfway through that another connection has written since its read.
    db.exec("BEGIN IMMEDIATE");
    try {
        work();
        db.exec("COMMIT");
    } catch (...) {
        // Calls SQLite directly, not db.exec, because a failing rollback would throw and replace
        // the error being passed on. A failed COMMIT ends up here too.
        sqlite3_exec(db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

}  // namespace

Statement::Statement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK) Fail(db);
}

Statement::~Statement() { sqlite3_finalize(statement_); }

Statement& Statement::bind(int index, std::int64_t value) {
    if (sqlite3_bind_int64(statement_, index, value) != SQLITE_OK) Fail(db_);
    return *this;
}

Statement& Statement::bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so callers may bind
    // temporaries that are gone before the statement runs.
    if (sqlite3_bind_text64(statement_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) != SQLITE_OK) {
        Fail(db_);
    }
    return *this;
}

Statement& Statement::bindBlob(int index, std::string_view bytes) {
    // A null pointer would bind NULL instead of an empty blob, and pages.words is NOT NULL; an
    // empty view may have null data.
    if (sqlite3_bind_blob64(statement_, index, bytes.empty() ? "" : bytes.data(), bytes.size(), SQLITE_TRANSIENT) !=
        SQLITE_OK) {
        Fail(db_);
    }
    return *this;
}

Statement& Statement::bindNull(int index) {
    if (sqlite3_bind_null(statement_, index) != SQLITE_OK) Fail(db_);
    return *this;
}

bool Statement::step() {
    const int result = sqlite3_step(statement_);
    if (result == SQLITE_ROW) return true;
    if (result == SQLITE_DONE) return false;
    Fail(db_);
}

void Statement::run() {
    while (step()) {
    }
    reset();
}

void Statement::reset() {
    sqlite3_reset(statement_);
    // A reset alone keeps the old values. After this, a parameter that is not bound again is NULL,
    // so each use of a kept statement binds all it needs.
    sqlite3_clear_bindings(statement_);
}

std::int64_t Statement::integer(int column) const { return sqlite3_column_int64(statement_, column); }
double Statement::real(int column) const { return sqlite3_column_double(statement_, column); }
bool Statement::isNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }

std::string Statement::text(int column) const {
    const auto* bytes = sqlite3_column_text(statement_, column);
    // Asked for after the text, since fetching the text may convert the value and change its
    // length in bytes.
    const int size = sqlite3_column_bytes(statement_, column);
    return bytes == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
}

std::string Statement::blob(int column) const {
    const void* bytes = sqlite3_column_blob(statement_, column);
    const int size = sqlite3_column_bytes(statement_, column);
    return bytes == nullptr ? std::string() : std::string(static_cast<const char*>(bytes), static_cast<std::size_t>(size));
}

Database::Database(const std::string& path, bool create) {
    // NOMUTEX leaves out SQLite's own locking of the connection: one Database must not be used by
    // two threads at the same time.
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        // A failed open usually still leaves a handle, which holds the message and has to be
        // closed; the message is copied first.
        DatabaseError error{db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory"};
        sqlite3_close(db_);
        db_ = nullptr;
        throw error;
    }
    try {
        // Waits up to 10 seconds for another process's lock. Set first, because the change of
        // journal mode below may already meet one.
        sqlite3_busy_timeout(db_, 10000);
        exec("PRAGMA journal_mode=WAL");
        exec("PRAGMA synchronous=NORMAL");
        bool empty = false;
        {
            // The inner scope finalises this statement, ending its read before the tables are
            // made.
            Statement tables(db_, "SELECT count(*) FROM sqlite_schema");
            tables.step();
            empty = tables.integer(0) == 0;
        }
        if (empty) {
            if (!create) throw DatabaseError{"an empty database, not an index (lumiver-search index makes one)"};
            // Tables and format row are committed together, so no other connection sees the tables
            // without their format.
            InTransaction(*this, [&] {
                exec(kSchema);
                Statement(db_, "INSERT INTO settings(key, value) VALUES('format', ?)").bind(1, kFormat).run();
            });
        }
        std::string format;
        try {
            // Without a settings table the preparation itself throws, which is how a foreign
            // database is recognised. A table without the row leaves format empty, reported below
            // as "none".
            Statement read(db_, "SELECT value FROM settings WHERE key = 'format'");
            if (read.step()) format = read.text(0);
        } catch (const DatabaseError&) {
            throw DatabaseError{"a database, but not an index of lumiver-search"};
        }
        if (format != kFormat) {
            throw DatabaseError{"an index of another format (" + (format.empty() ? std::string("none") : format) +
                                "; this tool reads " + kFormat + "): index the documents again into a new file"};
        }
    } catch (...) {
        // The destructor does not run when a constructor throws, so the connection is closed here.
        sqlite3_close(db_);
        db_ = nullptr;
        throw;
    }
}

Database::~Database() {
    // Members are destroyed only after this body, and sqlite3_close refuses while a statement is
    // still open, so the kept one goes first.
    pageWords_.reset();
    sqlite3_close(db_);
}

void Database::exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        DatabaseError error{message != nullptr ? message : sqlite3_errmsg(db_)};
        sqlite3_free(message);
        throw error;
    }
}

std::optional<DocumentRow> Database::documentByPath(const std::string& path) {
    Statement s(db_, (std::string(kDocumentColumns) + " WHERE path = ?").c_str());
    s.bind(1, path);
    if (!s.step()) return std::nullopt;
    return RowOf(s);
}

std::optional<DocumentRow> Database::documentById(std::int64_t id) {
    Statement s(db_, (std::string(kDocumentColumns) + " WHERE id = ?").c_str());
    s.bind(1, id);
    if (!s.step()) return std::nullopt;
    return RowOf(s);
}

std::vector<DocumentRow> Database::documents() {
    Statement s(db_, (std::string(kDocumentColumns) + " ORDER BY id").c_str());
    std::vector<DocumentRow> rows;
    while (s.step()) rows.push_back(RowOf(s));
    return rows;
}

void Database::removePages(std::int64_t id) {
    Statement pages(db_, "SELECT id, words FROM pages WHERE id BETWEEN ? AND ?");
    // BETWEEN includes both ends. With 2^20 pages a document, document 3 owns rows 3145728 to
    // 4194303.
    pages.bind(1, id * kPagesPerDocument).bind(2, id * kPagesPerDocument + kPagesPerDocument - 1);
    // The full-text index keeps no copy of the text: an entry is taken out
    // with the terms it was made of, made again from the stored words.
    Statement forget(db_, "INSERT INTO page_terms(page_terms, rowid, terms) VALUES('delete', ?, ?)");
    while (pages.step()) {
        const std::optional<orvhost::StoredPage> words = orvhost::DecodeStoredPage(pages.blob(1));
        // Entries already taken out come back through the caller's rollback; this method opens no
        // transaction and must be called inside one.
        if (!words) throw DatabaseError{"page " + std::to_string(pages.integer(0)) + " of the index is damaged"};
        const std::string terms = PageTerms(*words);
        if (!terms.empty()) forget.bind(1, pages.integer(0)).bind(2, terms).run();
    }
    Statement(db_, "DELETE FROM pages WHERE id BETWEEN ? AND ?")
        .bind(1, id * kPagesPerDocument)
        .bind(2, id * kPagesPerDocument + kPagesPerDocument - 1)
        .run();
}

void Database::store(const ReadDocument& document) {
    InTransaction(*this, [&] {
        std::int64_t id = 0;
        if (const std::optional<DocumentRow> old = documentByPath(document.path)) {
            // A replaced document keeps its id. The old row goes before the insert because path is
            // UNIQUE.
            id = old->id;
            removePages(id);
            Statement(db_, "DELETE FROM documents WHERE id = ?").bind(1, id).run();
        }
        Statement insert(db_, "INSERT INTO documents(id, path, size, modified, hash, error, title, pages) "
                              "VALUES(?, ?, ?, ?, ?, ?, ?, ?)");
        if (id != 0) {
            insert.bind(1, id);
        } else {
            // A NULL primary key makes SQLite choose the id.
            insert.bindNull(1);
        }
        insert.bind(2, document.path).bind(3, document.size).bind(4, document.modified).bind(5, document.hash);
        if (document.error.empty()) {
            insert.bindNull(6);
        } else {
            insert.bind(6, document.error);
        }
        insert.bind(7, document.title).bind(8, static_cast<std::int64_t>(document.pages.size()));
        insert.run();
        // Read before the page inserts, which change the last row id.
        id = sqlite3_last_insert_rowid(db_);
        Statement page(db_, "INSERT INTO pages(id, label, words) VALUES(?, ?, ?)");
        Statement terms(db_, "INSERT INTO page_terms(rowid, terms) VALUES(?, ?)");
        for (std::size_t number = 0; number < document.pages.size(); ++number) {
            const std::int64_t row = id * kPagesPerDocument + static_cast<std::int64_t>(number);
            page.bind(1, row)
                .bind(2, number < document.labels.size() ? document.labels[number] : std::string())
                .bindBlob(3, orvhost::EncodeStoredPage(document.pages[number]))
                .run();
            // Terms handed in must equal what PageTerms makes of the same page: removePages
            // rebuilds them that way, and the full-text index needs exactly the text it was given
            // to delete an entry.
            const std::string text =
                number < document.terms.size() ? document.terms[number] : PageTerms(document.pages[number]);
            if (!text.empty()) terms.bind(1, row).bind(2, text).run();
        }
    });
}

void Database::touch(std::int64_t id, std::int64_t size, std::int64_t modified) {
    InTransaction(*this, [&] {
        // Pages and hash stay as they are; an unknown id changes nothing.
        Statement(db_, "UPDATE documents SET size = ?, modified = ? WHERE id = ?")
            .bind(1, size)
            .bind(2, modified)
            .bind(3, id)
            .run();
    });
}

void Database::remove(std::int64_t id) {
    InTransaction(*this, [&] {
        removePages(id);
        Statement(db_, "DELETE FROM documents WHERE id = ?").bind(1, id).run();
    });
}

std::optional<orvhost::StoredPage> Database::page(std::int64_t document, std::int32_t number) {
    if (!pageWords_) pageWords_ = std::make_unique<Statement>(db_, "SELECT words FROM pages WHERE id = ?");
    Statement& s = *pageWords_;
    // number counts from 0 and must stay below kPagesPerDocument, or the row belongs to the next
    // document.
    s.bind(1, document * kPagesPerDocument + number);
    std::optional<orvhost::StoredPage> page;
    // Empty both for a page that is not stored and for one that cannot be decoded.
    if (s.step()) page = orvhost::DecodeStoredPage(s.blob(0));
    // Ends the read; a SELECT left standing on its row would hold its snapshot open.
    s.reset();
    return page;
}

std::string Database::pageLabel(std::int64_t document, std::int32_t number) {
    Statement s(db_, "SELECT label FROM pages WHERE id = ?");
    s.bind(1, document * kPagesPerDocument + number);
    // An empty result means either no such page or a page stored without a label.
    return s.step() ? s.text(0) : std::string();
}

}  // namespace lumiver_search
