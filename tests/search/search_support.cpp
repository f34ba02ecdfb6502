/*
 * Runs the search and find programs for the tests, looks into the index behind them and makes the
 * text they work on. Tests reach an index in two ways: SearchJson goes through the program as a
 * user would, while Rows and IndexDump open the SQLite file directly. Problems with the database
 * or the JSON are recorded as test failures and an empty or partial result is returned, so the
 * calling test goes on. Random text comes from an engine the caller owns, so a fixed seed gives
 * the same pages again.
 */
#include "search_support.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace search_test {

Run RunSearch(const std::vector<std::string>& arguments) { return pdf_test::RunProgram(LUMIVER_SEARCH_PATH, arguments); }

// Callers leave out the verb, which is put in front here.
Run RunFind(const std::vector<std::string>& arguments) {
    std::vector<std::string> all = {"find"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return pdf_test::RunView(all);
}

// Runs one statement on a connection of its own and returns every value as text. first is executed
// on the same connection, because temp tables vanish when it closes. A database that does not
// exist is created.
std::vector<std::vector<std::string>> Rows(const std::string& database, const std::string& sql,
                                           const std::string& first) {
    std::vector<std::vector<std::string>> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << database << ": " << sqlite3_errmsg(db);
        // SQLite hands out a connection even when opening fails, and it has to be closed. The
        // message belongs to it, so it is read first.
        sqlite3_close(db);
        return rows;
    }
    if (!first.empty() && sqlite3_exec(db, first.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << first << ": " << sqlite3_errmsg(db);
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
    } else {
        int result = 0;
        while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                // Without this a null would look the same as an empty string.
                if (sqlite3_column_type(statement, i) == SQLITE_NULL) {
                    row.push_back("NULL");
                } else {
                    // Reading as a blob makes SQLite turn a number into its text, so a count of 4
                    // arrives as "4". The length is asked for after the conversion and keeps zero
                    // bytes within a value.
                    const void* bytes = sqlite3_column_blob(statement, i);
                    row.emplace_back(static_cast<const char*>(bytes),
                                     static_cast<std::size_t>(sqlite3_column_bytes(statement, i)));
                }
            }
            rows.push_back(std::move(row));
        }
        // The loop ends on anything but a row, so only this tells the normal end from an error
        // halfway.
        if (result != SQLITE_DONE) ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
    }
    // Has to come before the close, which SQLite refuses while a statement is open. After a failed
    // prepare the pointer is null and this does nothing.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

// Two indexes with equal dumps have the same ids, metadata, words and terms. Modification times
// are included, so only indexes of the same files can be equal.
std::string IndexDump(const std::string& database) {
    std::string dump;
    const auto add = [&](const char* title, const std::string& sql, const std::string& first = "") {
        dump += std::string("== ") + title + "\n";
        for (const std::vector<std::string>& row : Rows(database, sql, first)) {
            // The separator keeps columns apart: "ab", "c" and "a", "bc" would otherwise give the
            // same line.
            for (const std::string& column : row) dump += column + "\x1f";
            dump += "\n";
        }
    };
    add("documents", "SELECT id, path, size, modified, hash, error, title, pages FROM documents ORDER BY id");
    add("pages", "SELECT id, label, hex(words) FROM pages ORDER BY id");
    // The full-text index itself, every instance of every term.
    add("terms", "SELECT term, doc, offset FROM temp.instances ORDER BY term, doc, offset",
        "CREATE VIRTUAL TABLE temp.instances USING fts5vocab(main, page_terms, instance)");
    return dump;
}

nlohmann::json SearchJson(const std::string& database, const std::string& query, bool substring) {
    // The high limit keeps results from being cut off, so tests see every match.
    std::vector<std::string> arguments = {"search", database, "--json", "--limit", "1000000"};
    if (substring) arguments.push_back("--substring");
    arguments.push_back("--");
    arguments.push_back(query);
    const Run run = RunSearch(arguments);
    EXPECT_EQ(run.status, 0) << query << "\n" << run.err;
    EXPECT_EQ(run.err, "") << query;
    // With exceptions turned off, invalid JSON comes back as a discarded value, which is reported
    // and replaced by an empty object. ResultPaths takes that as no results.
    const nlohmann::json out = nlohmann::json::parse(run.out, nullptr, false);
    EXPECT_FALSE(out.is_discarded()) << run.out;
    return out.is_discarded() ? nlohmann::json::object() : out;
}

std::vector<std::string> ResultPaths(const nlohmann::json& results) {
    std::vector<std::string> paths;
    if (!results.contains("results")) return paths;
    for (const nlohmann::json& result : results["results"]) paths.push_back(result["path"].get<std::string>());
    // Sorted by path, so tests check which documents were found and not their ranking.
    std::sort(paths.begin(), paths.end());
    return paths;
}

const std::vector<std::string>& TrickyWords() {
    static const std::vector<std::string> words = {
        "co-operate", "cooperate",  "user's",     "user\u2019s", "users",      "\uFB01ne",   "fine",
        "Stra\u00DFe", "strasse",   "caf\u00E9",  "cafe\u0301",  "na\u00EFve", "e-mail",     "email",
        "C++",        "AT&T",       "don't",      "dont",        "x.y",        "3.14",       "\u03A9mega",
        "\u00FCber",  "uber",       "(quoted)",   "\u201Cquote\u201D", "end.", "well-known", "state-of-the-art",
        "O'Neill",    "ONeill",     "\u65E5\u672C\u8A9E", "a/b", "#tag", "50%",   "\u00BD",     "l'\u00E9t\u00E9",
    };
    return words;
}

std::vector<std::string> GeneratedPages(std::mt19937& random, int pages, int words) {
    static const std::vector<std::string> plain = {"the", "of", "search", "hits", "index", "page", "word", "line",
                                                   "in",  "to", "into",   "total", "known", "well", "operate", "co"};
    // Goes with after by index: entry 2 is "decompres-" and "sion". An addition to one list needs
    // its partner at the same place in the other.
    static const std::vector<std::string> hyphenated = {"co-", "well-", "decompres-", "e-", "state-of-the-"};
    static const std::vector<std::string> after = {"operate", "known", "sion", "mail", "art"};
    const std::vector<std::string>& tricky = TrickyWords();
    std::vector<std::string> out;
    for (int page = 0; page < pages; ++page) {
        std::string text;
        for (int word = 0; word < words; ++word) {
            if (word > 0) text += random() % 9 == 0 ? "\n" : " ";
            const unsigned kind = random() % 10;
            // Of ten kinds, 0 to 3 give a tricky word, 4 a word split over two lines and 5 to 9 a
            // plain one. A split word counts once towards words although it adds two pieces.
            if (kind < 4) {
                text += tricky[random() % tricky.size()];
            } else if (kind == 4) {
                // A word hyphenated at the line's end.
                const std::size_t which = random() % hyphenated.size();
                text += hyphenated[which] + "\n" + after[which];
            } else {
                text += plain[random() % plain.size()];
            }
        }
        out.push_back(text);
    }
    return out;
}

// {"search hits", "page"} becomes "search hits" page, with quotes only around the phrase that has
// a space. Quotes inside a phrase are not escaped, so a phrase must not contain any.
std::string QueryOf(const std::vector<std::string>& phrases) {
    std::string query;
    for (const std::string& phrase : phrases) {
        if (!query.empty()) query += ' ';
        query += phrase.find(' ') == std::string::npos ? phrase : "\"" + phrase + "\"";
    }
    return query;
}

}  // namespace search_test
