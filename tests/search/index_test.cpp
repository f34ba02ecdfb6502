// `index` as a user runs it: documents that cannot be read, documents that
// change or go, runs interrupted at any moment, parallel reading, and what it
// refuses.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <thread>
#include <filesystem>
#include <random>

#include "raw_pdf.h"
#include "search_support.h"

// POSIX leaves it to the program to declare this. Start hands it to posix_spawn so that the child
// gets this process's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using search_test::Rows;
using search_test::RunSearch;

// The index that the runs within a test share. Tests that compare two indexes give the others
// names of their own beside it.
std::string Db() { return pdf_test::TestFolder() + "/index.db"; }

// Three runs over one folder: the first reads everything, the second finds nothing to do, and the
// third finds one failed document mended.
TEST(Index, ReportsEachUnreadableDocumentIndexesTheRestAndDoesNotReadThemAgain) {
    const std::string folder = pdf_test::TestFolder() + "/corpus";
    fs::create_directories(folder + "/deeper");
    const std::string good = pdf_test::WriteTextPdf("corpus/good.pdf", {"readable words"});
    // A folder further down and an extension in capitals: both have to be taken when the folder is
    // indexed.
    const std::string upper = pdf_test::WriteTextPdf("corpus/deeper/UPPER.PDF", {"more readable words"});
    const std::string whole = pdf_test::ReadFile(good);
    // why is the exact reason expected after the path in the error line. The broken file is the
    // first half of a good one, so it still has its header and fails only later, unlike notes.pdf,
    // which has none.
    const struct {
        std::string name;
        std::string bytes;
        std::string why;
    } unreadable[] = {
        {"corpus/broken.pdf", whole.substr(0, whole.size() / 2), "a damaged PDF file that cannot be read"},
        {"corpus/encrypted.pdf",
         pdf_test::OnePagePdf(300, 200, {{60, 50, "Hello"}}, "",
                              "/Encrypt << /Filter /Standard /V 1 /R 2 /O <" + std::string(64, 'A') + "> /U <" +
                                  std::string(64, 'A') +
                                  "> /P -4 >> /ID [<00112233445566778899AABBCCDDEEFF> "
                                  "<00112233445566778899AABBCCDDEEFF>]"),
         "an encrypted PDF file that needs a password"},
        {"corpus/empty.pdf", "", "an empty file, not a PDF file"},
        {"corpus/deeper/notes.pdf", "just some notes\n", "not a PDF file (no %PDF- header)"},
    };
    for (const auto& u : unreadable) pdf_test::WriteFile(u.name, u.bytes);
    pdf_test::WriteFile("corpus/notes.txt", "not named as a PDF, so not taken");

    const search_test::Run first = RunSearch({"index", Db(), folder});
    // Failures give status 1 even though the other documents were indexed.
    EXPECT_EQ(first.status, 1);
    EXPECT_EQ(first.out, "2 added, 0 updated, 0 unchanged, 0 removed, 4 failed\n");
    for (const auto& u : unreadable) {
        EXPECT_NE(first.err.find("lumiver-search: " + pdf_test::TestFolder() + "/" + u.name + ": " + u.why + "\n"),
                  std::string::npos)
            << first.err;
    }
    // One line for each of the four failures and nothing else, so notes.txt is passed over without
    // a word.
    EXPECT_EQ(std::count(first.err.begin(), first.err.end(), '\n'), 4) << first.err;
    // A failed document has a row too, with its error. This is how the next run can count it as
    // unchanged.
    EXPECT_EQ(Rows(Db(), "SELECT count(*) FROM documents WHERE error IS NOT NULL"), (std::vector<std::vector<std::string>>{{"4"}}));
    // ResultPaths sorts, and "corpus/deeper/UPPER.PDF" comes before "corpus/good.pdf".
    EXPECT_EQ(search_test::ResultPaths(search_test::SearchJson(Db(), "readable words")),
              (std::vector<std::string>{upper, good}));

    // Nothing changed: nothing read, the failed documents not tried again.
    const search_test::Run second = RunSearch({"index", Db(), folder});
    // Failures already on record do not count again, so the status is 0. The 6 unchanged are the 2
    // good and the 4 failed documents.
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(second.out, "0 added, 0 updated, 6 unchanged, 0 removed, 0 failed\n");
    EXPECT_EQ(second.err, "");

    // A failed document that is mended is read again.
    fs::copy_file(good, folder + "/broken.pdf", fs::copy_options::overwrite_existing);
    const search_test::Run third = RunSearch({"index", Db(), folder});
    EXPECT_EQ(third.status, 0) << third.err;
    // Only broken.pdf counts as updated. The 5 unchanged still include three failed documents,
    // which do not raise the status.
    EXPECT_EQ(third.out, "0 added, 1 updated, 5 unchanged, 0 removed, 0 failed\n");
}

void Rewrite(const std::string& name, const std::vector<std::string>& pages, int secondsLater) {
    const std::string path = pdf_test::TestFolder() + "/" + name;
    // The old time has to be read before the file is written, since writing sets a new one. A file
    // that is not there yet counts from now.
    const fs::file_time_type before = fs::exists(path) ? fs::last_write_time(path) : fs::file_time_type::clock::now();
    pdf_test::WriteTextPdf(name, pages);
    // A time the file system shows as changed, however coarse its clock.
    fs::last_write_time(path, before + std::chrono::seconds(secondsLater));
}

// One index is taken through an edit, a touch and a removal, then pruned, and at the end compared
// with an index made afresh from the files that are left.
TEST(Index, FollowsDocumentsThatChangeAndDropsThoseGoneWithPrune) {
    const std::string folder = pdf_test::TestFolder() + "/corpus";
    fs::create_directories(folder);
    Rewrite("corpus/a.pdf", {"alpha words on the first page", "and beta on the second"}, 0);
    Rewrite("corpus/b.pdf", {"gamma words"}, 0);
    Rewrite("corpus/c.pdf", {"delta words"}, 0);
    ASSERT_EQ(RunSearch({"index", Db(), folder}).out, "3 added, 0 updated, 0 unchanged, 0 removed, 0 failed\n");
    const std::string a = folder + "/a.pdf", b = folder + "/b.pdf", c = folder + "/c.pdf";

    Rewrite("corpus/a.pdf", {"epsilon replaces what was here"}, 5);  // other text
    const std::string bytes = pdf_test::ReadFile(b);
    // Only the time moves here, so this document has to be counted as unchanged even though its
    // file looks newer.
    fs::last_write_time(b, fs::last_write_time(b) + std::chrono::seconds(5));  // the same text, touched
    fs::remove(c);
    const search_test::Run kept = RunSearch({"index", Db(), folder});
    // a.pdf is the one updated and b.pdf the one unchanged. The missing c.pdf appears in no count.
    EXPECT_EQ(kept.out, "0 added, 1 updated, 1 unchanged, 0 removed, 0 failed\n");
    EXPECT_EQ(kept.err, "");
    // "alpha" stood on the old first page of a.pdf and "beta" on its second. Both must be gone,
    // including the page that has no successor in the new file.
    EXPECT_EQ(search_test::ResultPaths(search_test::SearchJson(Db(), "alpha")), std::vector<std::string>{});
    EXPECT_EQ(search_test::ResultPaths(search_test::SearchJson(Db(), "beta")), std::vector<std::string>{});
    EXPECT_EQ(search_test::ResultPaths(search_test::SearchJson(Db(), "epsilon")), std::vector<std::string>{a});
    EXPECT_EQ(Rows(Db(), "SELECT pages FROM documents WHERE path = '" + a + "'"),
              (std::vector<std::vector<std::string>>{{"1"}}));
    // Without --prune a document whose file is gone stays.
    EXPECT_EQ(search_test::ResultPaths(search_test::SearchJson(Db(), "words")), (std::vector<std::string>{b, c}));

    const search_test::Run pruned = RunSearch({"index", Db(), folder, "--prune"});
    EXPECT_EQ(pruned.out, "0 added, 0 updated, 2 unchanged, 1 removed, 0 failed\n");
    EXPECT_EQ(search_test::ResultPaths(search_test::SearchJson(Db(), "words")), (std::vector<std::string>{b}));
    // One page each for a.pdf and b.pdf; those of c.pdf went with its document.
    EXPECT_EQ(Rows(Db(), "SELECT count(*) FROM pages"), (std::vector<std::vector<std::string>>{{"2"}}));
    // The full-text index holds nothing of the pages taken out.
    EXPECT_EQ(Rows(Db(), "SELECT count(*) FROM page_terms WHERE page_terms MATCH 'delta OR alpha OR beta'"),
              (std::vector<std::vector<std::string>>{{"0"}}));
    // An index built afresh from what is left is the same.
    const std::string fresh = pdf_test::TestFolder() + "/fresh.db";
    ASSERT_EQ(RunSearch({"index", fresh, b, a}).status, 0);
    // Lists each term with the number of pages it is on and how often it occurs. The fts5vocab
    // table is made in temp, so the index file is not changed, and it lives only as long as the
    // connection, which is why Rows has to create it before the query.
    const auto terms = [](const std::string& db) {
        return Rows(db, "SELECT term, doc, cnt FROM temp.counts ORDER BY term",
                    "CREATE VIRTUAL TABLE temp.counts USING fts5vocab(main, page_terms, row)");
    };
    // An entry left over from removed text would show up here as an extra term or a higher count.
    EXPECT_EQ(terms(Db()), terms(fresh));
    // Ids are left out and rows are ordered by path, because the two indexes took in their
    // documents in different ways.
    EXPECT_EQ(Rows(Db(), "SELECT path, hash, pages FROM documents ORDER BY path"),
              Rows(fresh, "SELECT path, hash, pages FROM documents ORDER BY path"));
}

// The corpus of the interruption test: a few documents of a few pages.
std::string WriteCorpus() {
    // The fixed seed makes the same texts on every call, eight documents of three pages with 150
    // draws each.
    std::mt19937 random(77);
    const std::string folder = pdf_test::TestFolder() + "/corpus";
    fs::create_directories(folder);
    for (int i = 0; i < 8; ++i) {
        pdf_test::WriteTextPdf("corpus/d" + std::to_string(i) + ".pdf", search_test::GeneratedPages(random, 3, 150));
    }
    // An unreadable document among the good ones, so a full run over this corpus ends with status
    // 1 and the dump also covers a row with an error.
    pdf_test::WriteFile("corpus/broken.pdf", "%PDF-1.4\n%%EOF\n");
    return folder;
}

// Starts the tool; its output goes nowhere.
pid_t Start(const std::vector<std::string>& arguments) {
    // argv points into these strings, so all must be complete before the pointers are taken and
    // must last until the child is started.
    std::vector<std::string> all = {LUMIVER_SEARCH_PATH};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    // The argument list has to end with a null pointer.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // EXPECT rather than ASSERT, so the file actions are still released. The call returns without
    // waiting for the child: the caller has to check the pid and collect the process with waitpid.
    EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

TEST(Index, InterruptedAtAnyMomentLeavesAnIndexThatOpensAndTheNextRunCompletes) {
    const std::string folder = WriteCorpus();
    const std::string reference = pdf_test::TestFolder() + "/reference.db";
    const auto started = std::chrono::steady_clock::now();
    // An uninterrupted run supplies both the dump that every round must arrive at and the time
    // within which the signals are spread.
    ASSERT_EQ(RunSearch({"index", reference, folder}).status, 1);
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    const std::string expected = search_test::IndexDump(reference);

    std::mt19937 random(4242);
    // Picked by round % 3, so the signal goes with the starting state: SIGKILL and SIGTERM come
    // after the index was deleted, SIGINT on the index already there. Each is sent in 10 of the 30
    // rounds.
    const int signals[] = {SIGKILL, SIGTERM, SIGINT};
    int interrupted = 0;
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Every third round goes on from the index the last one left.
        if (round % 3 != 2) {
            // SQLite keeps its log and shared memory in these two files beside the database, and
            // they have to go together with it. fs::remove just returns false for a file that is
            // not there.
            for (const char* end : {"", "-wal", "-shm"}) fs::remove(Db() + end);
        }
        // The job count follows the parity of the round, so within six rounds each signal meets
        // both 1 and 3 jobs.
        const pid_t child = Start({"index", Db(), folder, "--jobs", round % 2 == 0 ? "1" : "3"});
        ASSERT_GT(child, 0);
        // Anywhere from 0 to the length of the reference run, in microseconds. The + 1 includes
        // the upper end and rules out a remainder by zero.
        const long long delay = static_cast<long long>(random() % static_cast<unsigned>(took.count() + 1));
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
        // The child may have ended already. Until waitpid collects it its pid is not given to
        // another process, so the signal cannot reach a stranger.
        kill(child, signals[round % 3]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // Counts only children the signal ended; one that finished first or exited by itself after
        // the signal is left out.
        if (WIFSIGNALED(status)) ++interrupted;
        // The signal can come before the file is made. Rows would create an empty database in its
        // place, so the checks are made only if the file exists.
        if (fs::exists(Db())) {
            EXPECT_EQ(Rows(Db(), "PRAGMA integrity_check"), (std::vector<std::vector<std::string>>{{"ok"}}));
            // Killed while the file was being made: a database without
            // tables, which the next run makes the index in; else the whole
            // schema, and each document whole or not there.
            const std::string tables = Rows(Db(), "SELECT count(*) FROM sqlite_schema WHERE name IN "
                                                  "('settings', 'documents', 'pages', 'page_terms')")[0][0];
            if (tables != "0") {
                EXPECT_EQ(tables, "4");
                // FTS5 takes its self-check in the form of an insert. Damage comes back as an SQL
                // error, which Rows reports as a test failure, so the result is not looked at.
                Rows(Db(), "INSERT INTO page_terms(page_terms, rank) VALUES('integrity-check', 0)");
                // Integer division of a page's id by 1048576 gives its document's id: pages of
                // document 3 lie from 3145728 to 4194303. Any row returned is a document whose
                // stored page count differs from the pages present.
                EXPECT_EQ(Rows(Db(), "SELECT d.path FROM documents d WHERE d.pages != "
                                     "(SELECT count(*) FROM pages p WHERE p.id / 1048576 = d.id)"),
                          std::vector<std::vector<std::string>>{});
            }
        }
        const search_test::Run next = RunSearch({"index", Db(), folder});
        // Status 1 if this run is the one that reads broken.pdf, 0 if the failure was already
        // recorded before the interruption.
        EXPECT_TRUE(next.status == 0 || next.status == 1) << next.err;
        // The dump contains the ids, so an interruption must not change how documents and pages
        // are numbered either.
        EXPECT_EQ(search_test::IndexDump(Db()), expected);
    }
    // Most runs of one job from an empty index last as long as the first;
    // those that went on from an interrupted one may end before the signal.
    EXPECT_GE(interrupted, 5) << "too few runs were interrupted for the test to tell anything";
}

TEST(Index, ReadsInParallelIntoTheSameIndex) {
    const std::string folder = WriteCorpus();
    const std::string one = pdf_test::TestFolder() + "/one.db", four = pdf_test::TestFolder() + "/four.db";
    const search_test::Run serial = RunSearch({"index", one, folder});
    const search_test::Run parallel = RunSearch({"index", four, folder, "--jobs", "4"});
    EXPECT_EQ(serial.status, 1);
    EXPECT_EQ(parallel.status, 1);
    // Messages and counts must match to the byte, so the number of jobs may not show in the
    // output.
    EXPECT_EQ(parallel.out, serial.out);
    EXPECT_EQ(parallel.err, serial.err);
    // The same rows, the modification times aside (the same files).
    EXPECT_EQ(search_test::IndexDump(four), search_test::IndexDump(one));
}

// Every case must leave standard output empty and give exactly one line of error, whether the
// fault lies in a file, an option or the verb.
TEST(Index, RefusesUnusableInputWithStatusTwo) {
    const std::string pdf = pdf_test::WriteTextPdf("a.pdf", {"words"});
    const std::string text = pdf_test::WriteFile("notes.txt", "not a database at all, just text\n");
    const std::string foreign = pdf_test::TestFolder() + "/foreign.db";
    // Rows creates a database that is not there, which makes this a valid SQLite file with a table
    // of another kind.
    Rows(foreign, "CREATE TABLE t(x)");
    const std::string missing = pdf_test::TestFolder() + "/missing.pdf";
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"index", Db(), missing}, missing + ": no such file or folder"},
        {{"index", text, pdf}, text + ": file is not a database"},
        {{"index", foreign, pdf}, foreign + ": a database, but not an index of lumiver-search"},
        {{"search", pdf_test::TestFolder() + "/none.db", "x"},
         pdf_test::TestFolder() + "/none.db: no such index (lumiver-search index makes one)"},
        {{"index", Db()}, "index: PATH: missing (lumiver-search index --help)"},
        {{"index", Db(), pdf, "--jobs", "0"}, "index: --jobs 0: not between 1 and 64 (lumiver-search index --help)"},
        {{"index", Db(), pdf, "--jobs", "many"}, "index: --jobs many: not a whole number (lumiver-search index --help)"},
        {{"search", Db(), "x", "--limit"}, "search: --limit: a value is missing (lumiver-search search --help)"},
        {{"search", Db(), "x", "--fast"}, "search: --fast: unknown option (lumiver-search search --help)"},
        {{"search", Db(), "x", "y"}, "search: y: not expected (lumiver-search search --help)"},
        {{"highlights", Db(), pdf, "x", "--units", "lines"},
         "highlights: --units lines: not one of characters, words (lumiver-search highlights --help)"},
        {{"highlights", Db(), pdf, "x", "--color", "red"}, "highlights: --color red: not six hexadecimal digits"},
        {{"find", "x"}, "find: unknown verb (lumiver-search --help lists them)"},
        {{}, "a verb is required (lumiver-search --help lists them)"},
    };
    for (const auto& c : cases) {
        std::string joined;
        // The whole command line goes into the trace, since several cases differ only in their
        // last argument.
        for (const std::string& a : c.arguments) joined += " " + a;
        SCOPED_TRACE(joined);
        const search_test::Run run = RunSearch(c.arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "lumiver-search: " + c.message + "\n");
    }
    // Each verb's help, and the tool's, with status 0.
    for (const char* verb : {"index", "search", "highlights"}) {
        const search_test::Run help = RunSearch({verb, "--help"});
        EXPECT_EQ(help.status, 0) << verb;
        EXPECT_NE(help.out.find("Exit status"), std::string::npos) << verb;
    }
}

}  // namespace

namespace {

// The documents are read by lumiver-search-reader beside the tool; without
// it nothing is indexed, and the run says why.
TEST(Index, SaysSoWhenItsReaderIsMissing) {
    const std::string pdf = pdf_test::WriteTextPdf("a.pdf", {"words"});
    const std::string alone = pdf_test::TestFolder() + "/bin";
    fs::create_directories(alone);
    // Only the tool is copied, so there is no reader beside it in this folder.
    fs::copy_file(LUMIVER_SEARCH_PATH, alone + "/lumiver-search");
    const search_test::Run run = pdf_test::RunProgram(alone + "/lumiver-search", {"index", Db(), pdf});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "lumiver-search: " + Db() + ": cannot start " + alone +
                           "/lumiver-search-reader: No such file or directory\n");
    // The index was made before the reader was needed: its tables can be queried, but they hold no
    // document.
    EXPECT_EQ(Rows(Db(), "SELECT count(*) FROM documents"), (std::vector<std::vector<std::string>>{{"0"}}));
}

}  // namespace
