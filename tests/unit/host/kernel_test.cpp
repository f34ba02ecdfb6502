// The reference viewer's kernel and utility behaviour that plug-ins rely on:
// atoms, raises through frames, the top-level frame, the allocator's
// accounting and failures, table servers, the call log and entries that are
// not provided.
#include <algorithm>
#include <csetjmp>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "lumiver_test.h"

namespace {

using namespace orvanne;
using lumiver_test::HostTest;

using AtomFromString = TableEntry<5, Atom(const char*)>;
using GetTable = TableEntry<7, Table(Atom, std::uint32_t)>;
using Alloc = TableEntry<1, void*(std::uint32_t)>;
using Realloc = TableEntry<2, void*(void*, std::uint32_t)>;
using Free = TableEntry<3, void(void*)>;

// Both tables come straight from the registry, not through the kernel's own table entry, so the
// fetch leaves no record: LogsEveryCallWithItsArguments finds two records after its two calls.
class Kernel : public HostTest {
protected:
    Table kernel = host.registry().table("Kernel", 0x00050000);
    Table utility = host.registry().table("Utility", 0x00060000);
};

// Atom 0 stands for no string, and its text is nullopt rather than an empty text. One spelling
// must give the same atom each time, because GetTable takes an atom as the table's name.
TEST_F(Kernel, GivesOneAtomPerDistinctCaseSensitiveString) {
    Atom a = AtomFromString::call(kernel, "OrvaKIV");
    Atom b = AtomFromString::call(kernel, "orvakiv");
    EXPECT_NE(a, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(AtomFromString::call(kernel, "OrvaKIV"), a);
    EXPECT_EQ(host.kernel().atomText(b), "orvakiv");
    EXPECT_EQ(host.kernel().atomText(0), std::nullopt);
}

TEST_F(Kernel, LogsEveryCallWithItsArguments) {
    AtomFromString::call(kernel, "Utility");
    Alloc::call(utility, 12);
    ASSERT_EQ(host.log().calls().size(), 2u);
    EXPECT_EQ(host.log().calls()[0].entry, "KernelAtomFromString");
    EXPECT_EQ(host.log().calls()[0].arguments, "\"Utility\"");
    EXPECT_EQ(host.log().calls()[1].table, "Utility");
    EXPECT_EQ(host.log().calls()[1].arguments, "12");
    // Call numbers start at 1 while calls() is indexed from 0, so the second record carries number
    // 2.
    EXPECT_EQ(host.log().calls()[1].number, 2u);
    // Clearing the log drops the records, not the memory: the 12-byte block is still live.
    host.clearLog();
    EXPECT_EQ(host.allocator().liveBlocks(), 1u);
    // The block's address was not kept, so the test cannot free it and states one block as left
    // over.
    expectedLiveBlocks = 1;
}

TEST_F(Kernel, LogsATextAsTheCallHadIt) {
    using GetPreference = TableEntry<6, char*(const char*, const char*)>;
    Table viewer = host.registry().table("Viewer", 0x00060000);
    std::string changed = "before";
    // 250 characters against a logged length of 200: the cut text still gets its closing quote and
    // no mark of the cut.
    const std::string longText(250, 'a');
    struct Case {
        const char* section;
        const char* key;
        std::string logged;
    };
    const Case cases[] = {
        {"say \"hi\"", "back\\slash", R"("say \x22hi\x22", "back\x5Cslash")"},
        {"\x01\xC3\xA9\x7F", "", R"("\x01\xC3\xA9\x7F", "")"},
        {longText.c_str(), nullptr, "\"" + std::string(200, 'a') + "\", null"},
        {changed.c_str(), "key", R"("before", "key")"},
    };
    for (const Case& c : cases) GetPreference::call(viewer, c.section, c.key);
    // As long as "before", the new text overwrites the characters whose address the last row
    // passed. A log that kept the pointer instead of the text would now show "after!".
    changed = "after!";
    ASSERT_EQ(host.log().calls().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(host.log().calls()[i].arguments, cases[i].logged) << "case " << i;
    }
    // Read again after more calls: the earlier records stay, the new ones follow.
    GetPreference::call(viewer, "again", "key");
    ASSERT_EQ(host.log().calls().size(), std::size(cases) + 1);
    EXPECT_EQ(host.log().calls()[0].arguments, cases[0].logged);
    EXPECT_EQ(host.log().calls().back().arguments, R"("again", "key")");
    EXPECT_EQ(host.violations().lines().size(), 1u) << "the null key";
    host.violations().clear();
}

// A guarded stretch written the way a plug-in writes one.
struct Guarded {
    // Push takes this frame's address and Restore gets it back, so the frame must stay in place
    // until it is popped.
    ExceptionFrame frame;
    // volatile keeps the value determinate across a longjmp, which may otherwise lose changes to a
    // local object made after setjmp.
    volatile int caught = 0;
};
// Does not return: the frame's setjmp returns a second time, now with 1, and so the guarded code
// enters its else branch.
void ORVANNE_CALL Restore(ExceptionFrame* frame) { std::longjmp(frame->jumpBuffer, 1); }

// Push comes first, then setjmp fills the buffer and returns 0, and the raise of 42 goes through
// Restore back to setjmp, which returns 1. The handler reads the code before Pop, which both
// branches reach.
TEST_F(Kernel, ARaiseReturnsToTheInnermostFrameWithItsCode) {
    using Push = TableEntry<2, void(ExceptionFrame*, RestoreProc)>;
    using Pop = TableEntry<3, void()>;
    using RaiseEntry = TableEntry<1, void(ErrorCode)>;
    using ErrorCodeEntry = TableEntry<4, ErrorCode()>;
    // Static, because work must be a lambda without captures to become a plain function pointer,
    // and such a lambda can still name static variables.
    static Table k;
    k = kernel;
    auto work = [](void* raw) {
        auto* g = static_cast<Guarded*>(raw);
        Push::call(k, &g->frame, &Restore);
        if (setjmp(g->frame.jumpBuffer) == 0) {
            RaiseEntry::call(k, 42);
        } else {
            g->caught = ErrorCodeEntry::call(k);
        }
        Pop::call(k);
    };
    Guarded guarded;
    // True means that work returned by itself: the inner frame took the raise, so the top-level
    // frame has no failure to record.
    EXPECT_TRUE(orvhost::RunGuarded(host.kernel(), work, &guarded));
    EXPECT_EQ(guarded.caught, 42);
    EXPECT_TRUE(host.kernel().escapedFailures().empty());
}

// With no frame of its own around the raise, work is left at once; RunGuarded answers false, keeps
// the code 7 and leaves no frame on the stack.
TEST_F(Kernel, TheTopLevelFrameCatchesWhatEscapesAPlugIn) {
    static Table k;
    k = kernel;
    auto work = [](void*) { TableEntry<1, void(ErrorCode)>::call(k, 7); };
    EXPECT_FALSE(orvhost::RunGuarded(host.kernel(), work, nullptr));
    EXPECT_EQ(host.kernel().escapedFailures(), std::vector<ErrorCode>{7});
    EXPECT_EQ(host.kernel().frameDepth(), 0u);
}

TEST_F(Kernel, AFrameLeftPushedIsAViolation) {
    static Table k;
    k = kernel;
    // Static, so that the frame still exists after work has returned with it pushed.
    static ExceptionFrame leaked;
    auto work = [](void*) { TableEntry<2, void(ExceptionFrame*, RestoreProc)>::call(k, &leaked, &Restore); };
    // Nothing was raised, so the result is true; the forgotten Pop shows as a violation, and the
    // depth is back at 0 all the same.
    EXPECT_TRUE(orvhost::RunGuarded(host.kernel(), work, nullptr));
    ASSERT_EQ(host.violations().lines().size(), 1u);
    EXPECT_EQ(host.kernel().frameDepth(), 0u);
    host.violations().clear();
}

TEST_F(Kernel, InjectedRaisesHitTheChosenCall) {
    static Table k;
    k = kernel;
    auto work = [](void*) {
        AtomFromString::call(k, "one");
        AtomFromString::call(k, "two");
        AtomFromString::call(k, "three");
    };
    // The arguments are the entry, the code to raise and which call of that entry raises: "one"
    // succeeds and "two" raises 99.
    host.log().raiseAtEntry("KernelAtomFromString", 99, 2);
    EXPECT_FALSE(orvhost::RunGuarded(host.kernel(), work, nullptr));
    EXPECT_EQ(host.kernel().escapedFailures(), std::vector<ErrorCode>{99});
    EXPECT_FALSE(host.kernel().atomText(3).has_value()) << "the second call did not run, the third not reached";

    EXPECT_EQ(host.log().raises(), 1u);

    // raiseAtCall takes a number in the log's running count, whatever the entry. Three past the
    // present count is the call for "three" in the next run.
    host.log().raiseAtCall(host.log().callCount() + 3, 5);
    EXPECT_FALSE(orvhost::RunGuarded(host.kernel(), work, nullptr));
    EXPECT_EQ(host.kernel().escapedFailures().back(), 5);
    EXPECT_EQ(host.log().raises(), 1u) << "counted afresh for the new raise";

    // A raise asked for a call that never comes is counted as none.
    host.log().raiseAtCall(host.log().callCount() + 4, 5);
    // The request was for the fourth call from here and work makes three, so the run ends
    // normally.
    EXPECT_TRUE(orvhost::RunGuarded(host.kernel(), work, nullptr));
    // The request still waits for the very next call, so it is withdrawn before work runs again;
    // the count of raises can be read afterwards.
    host.log().stopRaising();
    EXPECT_EQ(host.log().raises(), 0u);
    host.log().raiseAtEntry("KernelAtomFromString", 7, 4);
    EXPECT_TRUE(orvhost::RunGuarded(host.kernel(), work, nullptr));
    EXPECT_EQ(host.log().raises(), 0u);
    host.log().stopRaising();
}

TEST_F(Kernel, TablesAreServedByMajorVersionUpToTheOfferedMinor) {
    host.registry().offer("SystemFonts", {0x00040005, 0x00050000});
    Atom fonts = AtomFromString::call(kernel, "SystemFonts");
    const struct {
        std::uint32_t asked;
        bool granted;
    } cases[] = {{0x00040000, true}, {0x00040005, true}, {0x00040006, false},
                 {0x00050000, true}, {0x00050001, false}, {0x00060000, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(GetTable::call(kernel, fonts, c.asked) != nullptr, c.granted) << std::hex << c.asked;
    }
    using GetVersion = TableEntry<9, std::uint32_t(Table)>;
    // A table tells the version it was offered with, not the one asked for: a request for 4.1 gets
    // the table of 4.5.
    EXPECT_EQ(GetVersion::call(utility, host.registry().table("SystemFonts", 0x00040001)), 0x00040005u);
    host.registry().reportVersion("SystemFonts", kUnknownTableVersion);
    EXPECT_EQ(GetVersion::call(utility, host.registry().table("SystemFonts", 0x00040001)), kUnknownTableVersion);
}

// Adds nothing to Kernel; it gives the allocator tests a suite name of their own with the same
// tables.
class Allocator : public Kernel {};

TEST_F(Allocator, CountsLiveBlocksAndBytes) {
    void* a = Alloc::call(utility, 10);
    void* b = Alloc::call(utility, 30);
    EXPECT_EQ(host.allocator().liveBlocks(), 2u);
    EXPECT_EQ(host.allocator().liveBytes(), 40u);
    // The resize replaces 10 bytes by 50, so 40 live bytes become 80 while the blocks stay two.
    // From here the old address must not be used, since the block may have moved.
    void* grown = Realloc::call(utility, a, 50);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(host.allocator().liveBytes(), 80u);
    Free::call(utility, grown);
    Free::call(utility, b);
    EXPECT_EQ(host.allocator().liveBlocks(), 0u);
    EXPECT_EQ(host.allocator().liveBytes(), 0u);
}

// Thousands of blocks live at once and freed in shuffled order: every
// answer about every block stays right while the table grows and shrinks.
TEST_F(Allocator, KnowsEveryLiveBlockAmongThousands) {
    std::vector<void*> blocks;
    std::size_t bytes = 0;
    // Sizes run from 0 to 39 over and over, so some requests are for 0 bytes; these too must count
    // as live blocks.
    for (std::uint32_t i = 0; i < 3000; ++i) {
        blocks.push_back(Alloc::call(utility, i % 40));
        bytes += i % 40;
    }
    // Every third block resized, so some move.
    for (std::size_t i = 0; i < blocks.size(); i += 3) {
        // The size first asked for at this index, worked out again. The 1000 resized blocks add
        // 100 bytes each, which takes the expected total from 58500 to 158500.
        const std::uint32_t old = static_cast<std::uint32_t>(i % 40);
        blocks[i] = Realloc::call(utility, blocks[i], old + 100);
        ASSERT_NE(blocks[i], nullptr);
        bytes += 100;
    }
    EXPECT_EQ(host.allocator().liveBlocks(), blocks.size());
    EXPECT_EQ(host.allocator().liveBytes(), bytes);

    // A fixed seed gives the same random numbers in each run, so a failing order can be had again.
    std::mt19937 random(7);
    std::shuffle(blocks.begin(), blocks.end(), random);
    std::vector<void*> freed;
    while (blocks.size() > 500) {
        freed.push_back(blocks.back());
        blocks.pop_back();
        Free::call(utility, freed.back());
        // The full check runs at each multiple of 250 left, from 2750 down to 500: ten passes
        // instead of one after each of 2500 frees.
        if (blocks.size() % 250 != 0) continue;
        for (void* block : blocks) ASSERT_TRUE(host.allocator().isLive(block));
        EXPECT_EQ(host.allocator().liveBlocks(), blocks.size());
    }
    for (void* block : blocks) Free::call(utility, block);
    EXPECT_EQ(host.allocator().liveBlocks(), 0u);
    EXPECT_EQ(host.allocator().liveBytes(), 0u);
    EXPECT_TRUE(host.violations().empty());
    // No block was requested after the first free, so this address cannot belong to a newer block
    // and the second free is sure to be a wrong one.
    Free::call(utility, freed.front());
    EXPECT_EQ(host.violations().lines().size(), 1u) << "a block freed twice";
    host.violations().clear();
}

// failAt counts from the moment it is called: 2 refuses the second request from here and no later
// one, while a second argument of true goes on refusing until stopFailing.
TEST_F(Allocator, FailsTheNthRequestOnceOrFromThenOn) {
    host.allocator().failAt(2);
    void* first = Alloc::call(utility, 1);
    void* second = Alloc::call(utility, 1);
    void* third = Alloc::call(utility, 1);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_NE(third, nullptr);
    EXPECT_EQ(host.allocator().refusals(), 1u);

    host.allocator().failAt(1, true);
    EXPECT_EQ(Alloc::call(utility, 1), nullptr);
    // A resize counts as a request like any other, so it is refused as well.
    EXPECT_EQ(Realloc::call(utility, first, 64), nullptr);
    EXPECT_EQ(Alloc::call(utility, 1), nullptr);
    host.allocator().stopFailing();
    EXPECT_EQ(host.allocator().refusals(), 3u) << "counted afresh, kept after stopping";
    // Granted and refused requests are both listed, three from each half of the test; index 4 is
    // the resize to 64.
    ASSERT_EQ(host.allocator().requests().size(), 6u);
    EXPECT_EQ(host.allocator().requests()[4].size, 64u);
    EXPECT_FALSE(host.allocator().requests()[4].granted);
    EXPECT_TRUE(host.allocator().isLive(first)) << "a failed resize keeps the block";
    Free::call(utility, first);
    Free::call(utility, third);

    // A refusal asked for a request that never comes is counted as none.
    host.allocator().failAt(2, true);
    void* only = Alloc::call(utility, 1);
    EXPECT_NE(only, nullptr);
    host.allocator().stopFailing();
    EXPECT_EQ(host.allocator().refusals(), 0u);
    Free::call(utility, only);
}

// An address on the stack must be recognised by looking it up, before anything tries to release
// it.
TEST_F(Allocator, FreeingABlockItDidNotHandOutIsAViolation) {
    int local = 0;
    Free::call(utility, &local);
    EXPECT_EQ(host.violations().lines().size(), 1u);
    host.violations().clear();
}

// A plug-in's table server, as another plug-in reaches it through the kernel.
Table gServed = nullptr;
// Counts the requests that reach Provide, granted or not.
int gProvided = 0;
// Serves versions up to 1.0 and answers null for later ones. It reads gServed when asked, so the
// table may be made after the server.
Table ORVANNE_CALL Provide(TableServer, std::uint32_t version, void*) {
    ++gProvided;
    return version <= 0x00010000 ? gServed : nullptr;
}

TEST_F(Kernel, KernelGetTableOnAServedNameAsksTheServer) {
    gProvided = 0;
    using NewServer = TableEntry<4, TableServer(const char*, TableProvideProc, TableDestroyProc, void*)>;
    TableServer server = NewServer::call(utility, "Served", &Provide, nullptr, nullptr);
    ASSERT_NE(server, nullptr);
    // A new table with three slots, numbered 0 to 2.
    gServed = TableEntry<5, Table(TableServer, std::uint32_t)>::call(utility, server, 3);
    ASSERT_NE(gServed, nullptr);
    auto proc = reinterpret_cast<ProcAddress>(&Provide);
    using Replace = TableEntry<7, void(Table, std::uint32_t, ProcAddress, std::uint32_t)>;
    // Fills the last slot. Provide's address serves as a value to find again; it is not called
    // through the table.
    Replace::call(utility, gServed, 2, proc, 0);
    Atom name = AtomFromString::call(kernel, "Served");
    EXPECT_EQ(GetTable::call(kernel, name, 0x00010000), gServed);
    EXPECT_EQ(GetTable::call(kernel, name, 0x00020000), nullptr);
    // Two, because the refused request for 2.0 also went to the server: the kernel leaves the
    // judgement of versions to it.
    EXPECT_EQ(gProvided, 2);
    EXPECT_EQ(gServed[2], proc);
    EXPECT_EQ(gServed[1], nullptr);
    TableEntry<6, void(Table)>::call(utility, gServed);
    EXPECT_TRUE(host.violations().empty());
}

// Traced: x goes from 1 to 2 * 1 + 10 = 12 and from 3 to 16; y goes from 2 to -2 * 2 + 500 = 496
// and from 4 to 492. The flip leaves y0 above y1, and the result is not put in order.
TEST_F(Kernel, TransformRectMapsBothCornersWithoutReordering) {
    // Zoom 2, y flipped, origin moved to (10, 500).
    FixedMatrix m{2 * kFixedOne, 0, 0, -2 * kFixedOne, 10 * kFixedOne, 500 * kFixedOne};
    FixedRect r{1 * kFixedOne, 2 * kFixedOne, 3 * kFixedOne, 4 * kFixedOne};
    // The same rectangle is source and destination, so the mapping must also work in place.
    TableEntry<8, void(FixedRect*, const FixedMatrix*, const FixedRect*)>::call(utility, &r, &m, &r);
    EXPECT_EQ(r.x0, 12 * kFixedOne);
    EXPECT_EQ(r.y0, 496 * kFixedOne);
    EXPECT_EQ(r.x1, 16 * kFixedOne);
    EXPECT_EQ(r.y1, 492 * kFixedOne);
}

}  // namespace
