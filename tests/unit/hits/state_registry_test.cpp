// The registry of per-view records and the highlighting state kept in it.
#include "hits/state_registry.h"

#include <cstring>
#include <vector>

#include "hits_support.h"
#include "lumiver_test.h"

namespace lumiver::test {
namespace {

using lumiver_test::CoreTest;

// Document views are only compared, so any distinct addresses serve.
DocView View(std::uintptr_t n) { return reinterpret_cast<DocView>(n); }

// Three 32-bit words leave no padding, so the member-wise equality compares the same twelve bytes
// that a store of sizeof(Bytes) copies.
struct Bytes {
    std::uint32_t words[3];
    bool operator==(const Bytes&) const = default;
};

// The tests check the registry from two sides: through its store, lookup and remove calls, and by
// walking the linked list that starts at gState.stateRegistry. The walk shows what a lookup
// cannot, such as the order of entries or one entry too many.
class StateRegistryTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        kiv = KernelAtomFromString(kStateAtomName);
        other = KernelAtomFromString("Other");
    }

    // The keys, head first.
    static std::vector<DocView> Order() {
        std::vector<DocView> keys;
        // Only the view of each key is collected, not its atoms, so two entries that share a view
        // and differ in an atom show up as the same view twice.
        for (const StateRegistryEntry* e = gState.stateRegistry; e != nullptr; e = e->next) keys.push_back(e->key);
        return keys;
    }

    static const Bytes* Find(DocView key, Atom a1, Atom a2) {
        // The cast is unchecked, so this is only for keys stored with a Bytes record. The pointer
        // leads into the registry's own block and must not be kept across a remove or a new store
        // under the same key.
        return static_cast<const Bytes*>(StateRegistryLookup(key, a1, a2));
    }

    Atom kiv = 0;
    Atom other = 0;
};

TEST_F(StateRegistryTest, AnEmptyRegistryHoldsNothing) {
    EXPECT_EQ(StateRegistryLookup(View(0x100), kiv, kiv), nullptr);
    EXPECT_EQ(StateRegistryRemove(View(0x100), kiv, kiv), 0);
    EXPECT_EQ(HighlightStateGetList(View(0x100)), nullptr);
    // The whole log is checked rather than the part after a mark, so neither the three calls above
    // nor the fixture's set-up may have asked for storage.
    EXPECT_TRUE(host.allocator().requests().empty());
}

TEST_F(StateRegistryTest, StoreCopiesTheBytesAndANewKeyGoesFirst) {
    Bytes a{{1, 2, 3}};
    Bytes b{{4, 5, 6}};
    std::size_t mark = host.allocator().requests().size();
    ASSERT_EQ(StateRegistryStore(View(0x100), kiv, kiv, &a, sizeof a), 1);
    // A new key costs two requests, the entry first and its bytes second. The failed-store test
    // below relies on this order when it refuses request 1 or request 2.
    EXPECT_EQ(RequestsSince(host, mark),
              (std::vector<Request>{Alloc(sizeof(StateRegistryEntry)), Alloc(sizeof a)}));
    ASSERT_EQ(StateRegistryStore(View(0x200), kiv, kiv, &b, sizeof b), 1);

    // A copy: the caller's record may change or go away.
    a.words[0] = 99;
    b = Bytes{};
    ASSERT_NE(Find(View(0x100), kiv, kiv), nullptr);
    ASSERT_NE(Find(View(0x200), kiv, kiv), nullptr);
    EXPECT_EQ(*Find(View(0x100), kiv, kiv), (Bytes{{1, 2, 3}}));
    EXPECT_EQ(*Find(View(0x200), kiv, kiv), (Bytes{{4, 5, 6}}));
    EXPECT_EQ(Order(), (std::vector<DocView>{View(0x200), View(0x100)}));
    // The head is the entry stored last, view 0x200, so this is the size given with b.
    EXPECT_EQ(gState.stateRegistry->dataSize, sizeof b);

    EXPECT_EQ(StateRegistryRemove(View(0x100), kiv, kiv), 1);
    EXPECT_EQ(StateRegistryRemove(View(0x200), kiv, kiv), 1);
}

TEST_F(StateRegistryTest, StoringUnderAKeyAgainReplacesTheBytesInPlace) {
    const Bytes first{{1, 1, 1}};
    // Twenty bytes against the twelve stored before, so the replacement differs in size as well as
    // content and a stale dataSize would show.
    const std::uint32_t second[5] = {7, 8, 9, 10, 11};
    ASSERT_EQ(StateRegistryStore(View(0x100), kiv, kiv, &first, sizeof first), 1);
    ASSERT_EQ(StateRegistryStore(View(0x200), kiv, kiv, &first, sizeof first), 1);
    ASSERT_EQ(StateRegistryStore(View(0x300), kiv, kiv, &first, sizeof first), 1);
    // New keys go first, so the list reads 0x300, 0x200, 0x100 and the head's next is 0x200. An
    // entry with neighbours on both sides would be seen to move if replacing unlinked it and put
    // it back at the head.
    const StateRegistryEntry* middle = gState.stateRegistry->next;
    ASSERT_EQ(middle->key, View(0x200));
    const std::size_t blocks = host.allocator().liveBlocks();

    std::size_t mark = host.allocator().requests().size();
    ASSERT_EQ(StateRegistryStore(View(0x200), kiv, kiv, second, sizeof second), 1);
    // One request, for the new bytes alone: the entry is reused. With one block gained and the old
    // bytes given back, the live count checked next comes out even.
    EXPECT_EQ(RequestsSince(host, mark), std::vector<Request>{Alloc(sizeof second)});
    EXPECT_EQ(host.allocator().liveBlocks(), blocks) << "the old bytes are freed";
    EXPECT_EQ(Order(), (std::vector<DocView>{View(0x300), View(0x200), View(0x100)}));
    EXPECT_EQ(gState.stateRegistry->next, middle) << "the same entry, not a new one";
    EXPECT_EQ(middle->dataSize, sizeof second);
    EXPECT_EQ(std::memcmp(StateRegistryLookup(View(0x200), kiv, kiv), second, sizeof second), 0);

    for (std::uintptr_t v : {0x100, 0x200, 0x300}) EXPECT_EQ(StateRegistryRemove(View(v), kiv, kiv), 1);
}

TEST_F(StateRegistryTest, EveryPartOfTheKeyCounts) {
    // Two keys that differ in one respect: a1 and a2 belong to keyA, which is stored first, b1 and
    // b2 to keyB.
    struct KeyPair {
        const char* name;
        DocView keyA;
        Atom a1, a2;
        DocView keyB;
        Atom b1, b2;
    };
    std::vector<KeyPair> pairs = {
        {"two views", View(0x100), kiv, kiv, View(0x200), kiv, kiv},
        {"first atom differs", View(0x100), kiv, kiv, View(0x100), other, kiv},
        {"second atom differs", View(0x100), kiv, kiv, View(0x100), kiv, other},
        {"atoms swapped", View(0x100), kiv, other, View(0x100), other, kiv},
        {"views differ in the lowest bit", View(0x100), kiv, kiv, View(0x101), kiv, kiv},
    };
    // With 64-bit addresses the shift is 63, and the second view becomes 0x8000000000000100, whose
    // low 32 bits equal 0x100. With 32-bit addresses there are no higher bits to differ in, so the
    // pair is left out.
    if constexpr (sizeof(std::uintptr_t) > 4) {
        // A view kept in 32 bits would make these one key.
        const std::uintptr_t high = std::uintptr_t{1} << (8 * sizeof(std::uintptr_t) - 1);
        pairs.push_back({"views differ above 32 bits", View(0x100), kiv, kiv, View(high | 0x100), kiv, kiv});
    }
    for (const KeyPair& p : pairs) {
        SCOPED_TRACE(p.name);
        const Bytes a{{1, 0, 0}};
        const Bytes b{{2, 0, 0}};
        ASSERT_EQ(StateRegistryStore(p.keyA, p.a1, p.a2, &a, sizeof a), 1);
        ASSERT_EQ(StateRegistryStore(p.keyB, p.b1, p.b2, &b, sizeof b), 1);
        // Where both keys have the same view this expects that view twice; the differing bytes a
        // and b then tell which entry each lookup reached.
        EXPECT_EQ(Order(), (std::vector<DocView>{p.keyB, p.keyA})) << "two entries, the later first";
        ASSERT_NE(Find(p.keyA, p.a1, p.a2), nullptr);
        ASSERT_NE(Find(p.keyB, p.b1, p.b2), nullptr);
        EXPECT_EQ(*Find(p.keyA, p.a1, p.a2), a);
        EXPECT_EQ(*Find(p.keyB, p.b1, p.b2), b);

        EXPECT_EQ(StateRegistryRemove(p.keyB, p.b1, p.b2), 1);
        EXPECT_EQ(Find(p.keyB, p.b1, p.b2), nullptr);
        ASSERT_NE(Find(p.keyA, p.a1, p.a2), nullptr) << "the other key is left alone";
        EXPECT_EQ(*Find(p.keyA, p.a1, p.a2), a);
        EXPECT_EQ(StateRegistryRemove(p.keyA, p.a1, p.a2), 1);
        // Each pair must end with an empty list, because the next one compares the whole order
        // again.
        EXPECT_EQ(gState.stateRegistry, nullptr);
    }
}

TEST_F(StateRegistryTest, RemoveUnlinksOneEntryWhereverItStands) {
    const Bytes bytes{{5, 5, 5}};
    struct Case {
        const char* name;
        std::uintptr_t removed;
        std::vector<DocView> left;
    };
    const Case cases[] = {
        {"the head", 0x300, {View(0x200), View(0x100)}},
        {"the middle", 0x200, {View(0x300), View(0x100)}},
        {"the tail", 0x100, {View(0x300), View(0x200)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Storing in this order puts 0x300 at the head and 0x100 at the tail, which is what the
        // case names refer to.
        for (std::uintptr_t v : {0x100, 0x200, 0x300}) {
            ASSERT_EQ(StateRegistryStore(View(v), kiv, kiv, &bytes, sizeof bytes), 1);
        }
        const std::size_t blocks = host.allocator().liveBlocks();
        EXPECT_EQ(StateRegistryRemove(View(c.removed), kiv, kiv), 1);
        // Each entry owns two blocks, so taking one of the three out brings the registry's share
        // from six blocks down to four.
        EXPECT_EQ(host.allocator().liveBlocks(), blocks - 2) << "entry and bytes freed";
        EXPECT_EQ(StateRegistryLookup(View(c.removed), kiv, kiv), nullptr);
        EXPECT_EQ(StateRegistryRemove(View(c.removed), kiv, kiv), 0) << "a second remove";
        EXPECT_EQ(host.allocator().liveBlocks(), blocks - 2);
        EXPECT_EQ(Order(), c.left);
        // The remaining entries go too, so that the next case starts from an empty list.
        for (DocView v : c.left) EXPECT_EQ(StateRegistryRemove(v, kiv, kiv), 1);
    }
}

TEST_F(StateRegistryTest, ChangesThroughTheLookedUpRecordAreKept) {
    HighlightState state{};
    state.stepMode = ModeByHit;
    state.color = kDefaultHighlightColor;
    ASSERT_EQ(StateRegistryStore(View(0x100), kiv, kiv, &state, sizeof state), 1);

    // The lookup hands out the stored record itself, not a copy, so the writes below need no
    // second store to take effect.
    auto* stored = static_cast<HighlightState*>(StateRegistryLookup(View(0x100), kiv, kiv));
    ASSERT_NE(stored, nullptr);
    stored->currentEntry = 4;
    stored->currentHit = 2;
    stored->color.values[1] = 0x8000;
    HighlightState* again = HighlightStateLookup(View(0x100));
    // This lookup takes only the view, yet must reach the same address: it supplies the two "KIV"
    // atoms of the key itself.
    EXPECT_EQ(again, stored);
    EXPECT_EQ(again->currentEntry, 4u);
    EXPECT_EQ(again->currentHit, 2);
    EXPECT_EQ(again->stepMode, ModeByHit);
    EXPECT_EQ(again->color.values[1], 0x8000);

    // Storing the looked-up record itself, changed in place, keeps what it
    // holds: the bytes are read before the old copy is freed.
    stored->currentEntry = 5;
    ASSERT_EQ(StateRegistryStore(View(0x100), kiv, kiv, stored, sizeof *stored), 1);
    // The store has replaced the block that stored pointed to, so the record is looked up afresh
    // and the old pointer is not used again.
    HighlightState* replaced = HighlightStateLookup(View(0x100));
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(replaced->currentEntry, 5u);
    EXPECT_EQ(replaced->currentHit, 2);
    EXPECT_EQ(replaced->color.values[1], 0x8000);

    EXPECT_EQ(StateRegistryRemove(View(0x100), kiv, kiv), 1);
}

TEST_F(StateRegistryTest, AFailedStoreIsReportedAndLeavesNoHalfEntry) {
    const Bytes old{{1, 1, 1}};
    const Bytes fresh{{2, 2, 2}};
    struct Case {
        const char* name;
        std::uintptr_t key;
        // Counted from the failAt call, 1 being the next request. A new key makes two requests and
        // can fail at either; an existing key makes one, for its bytes.
        std::uint64_t failingRequest;
        std::vector<DocView> left;  // after the failure
    };
    // Views 0x100 to 0x300 are stored first, 0x300 at the head.
    const Case cases[] = {
        {"new key, the entry", 0x400, 1, {View(0x300), View(0x200), View(0x100)}},
        {"new key, its bytes", 0x400, 2, {View(0x300), View(0x200), View(0x100)}},
        // Replacing: the entry goes, old bytes and all.
        {"existing key at the head", 0x300, 1, {View(0x200), View(0x100)}},
        {"existing key in the middle", 0x200, 1, {View(0x300), View(0x100)}},
        {"existing key at the tail", 0x100, 1, {View(0x300), View(0x200)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::uintptr_t v : {0x100, 0x200, 0x300}) {
            ASSERT_EQ(StateRegistryStore(View(v), kiv, kiv, &old, sizeof old), 1);
        }
        // Set only after the three stores above, so that their requests are not counted.
        host.allocator().failAt(c.failingRequest);
        EXPECT_EQ(StateRegistryStore(View(c.key), kiv, kiv, &fresh, sizeof fresh), 0);
        host.allocator().stopFailing();

        EXPECT_EQ(Order(), c.left);
        EXPECT_EQ(StateRegistryLookup(View(c.key), kiv, kiv), nullptr);
        // Two blocks for each entry left: six after a failed new key, four after a failed
        // replacement. An entry kept without its bytes, or old bytes kept without their entry,
        // would break the count.
        EXPECT_EQ(host.allocator().liveBlocks(), 2 * c.left.size()) << "nothing but the entries left and their bytes";
        for (DocView v : c.left) {
            ASSERT_NE(Find(v, kiv, kiv), nullptr);
            EXPECT_EQ(*Find(v, kiv, kiv), old);
            EXPECT_EQ(StateRegistryRemove(v, kiv, kiv), 1);
        }
    }
}

TEST_F(StateRegistryTest, AViewsListIsTheOneItsStateHolds) {
    HighlightList* clientList = HighlightListCreate(0x100);
    ASSERT_NE(clientList, nullptr);
    ASSERT_EQ(HighlightListAddHit(clientList, 3, 4, 5), 1);
    HighlightState state{};
    // The registry copies the state's bytes, and so this pointer but not the list behind it. All
    // three records stored below therefore share this one list.
    state.hitList = HighlightListCopy(clientList);
    ASSERT_NE(state.hitList, nullptr);

    // Only the key of two "KIV" atoms is a view's state.
    ASSERT_EQ(StateRegistryStore(View(0x100), kiv, other, &state, sizeof state), 1);
    // The atoms are tried in both mixed orders, on different views, so a lookup that compared just
    // one of them would find a state here.
    ASSERT_EQ(StateRegistryStore(View(0x200), other, kiv, &state, sizeof state), 1);
    EXPECT_EQ(HighlightStateGetList(View(0x100)), nullptr);
    EXPECT_EQ(HighlightStateGetList(View(0x200)), nullptr);
    ASSERT_EQ(StateRegistryStore(View(0x100), kiv, kiv, &state, sizeof state), 1);
    EXPECT_EQ(HighlightStateGetList(View(0x100)), state.hitList);
    EXPECT_NE(HighlightStateGetList(View(0x100)), clientList);
    EXPECT_EQ(HighlightStateGetList(View(0x200)), nullptr);

    // The state's list is a copy of its own, so its hit must still read the same once the client's
    // list is gone.
    HighlightListFree(clientList);
    EXPECT_EQ(ReadHits(HighlightStateGetList(View(0x100))), (std::vector<Hit>{{3, 4, 5}}));

    // Freed once, although three records carry the pointer, and before the removals, while the
    // view's state can still be looked up to reach it.
    HighlightListFree(HighlightStateGetList(View(0x100)));
    EXPECT_EQ(StateRegistryRemove(View(0x100), kiv, kiv), 1);
    EXPECT_EQ(StateRegistryRemove(View(0x100), kiv, other), 1);
    EXPECT_EQ(StateRegistryRemove(View(0x200), other, kiv), 1);
}

}  // namespace
}  // namespace lumiver::test
