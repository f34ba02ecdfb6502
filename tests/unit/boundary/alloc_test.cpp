// Zero-filled allocation through the viewer's allocator.
#include <cstring>

#include "lumiver_test.h"
#include "boundary/alloc.h"

namespace {

using lumiver_test::CoreTest;

TEST_F(CoreTest, ZeroAllocAsksForCountTimesSizeAndZeroesIt) {
    auto* block = static_cast<unsigned char*>(lumiver::ZeroAlloc(3, 7));
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(host.allocator().requests().size(), 1u);
    // One request of 3 * 7 = 21 bytes, with nothing added for a header or rounding.
    EXPECT_EQ(host.allocator().requests()[0].size, 21u);
    // The viewer hands out blocks filled with a pattern, so zeroes here are
    // the plug-in's.
    for (int i = 0; i < 21; ++i) EXPECT_EQ(block[i], 0) << i;
    orvhost::entries::UtilityFree(block);
}

TEST_F(CoreTest, ZeroAllocGivesNullWhenTheViewerHasNoMemory) {
    // Counts from the next request on: 1 makes the very next one fail.
    host.allocator().failAt(1);
    EXPECT_EQ(lumiver::ZeroAlloc(1, 16), nullptr);
    EXPECT_EQ(host.allocator().liveBlocks(), 0u);
}

TEST_F(CoreTest, ZeroAllocRefusesAProductBeyondThirtyTwoBits) {
    // The product is 0x100010000. Cut to 32 bits it would be 0x10000, a small request the viewer
    // could grant, leaving the caller with far less memory than it asked for.
    EXPECT_EQ(lumiver::ZeroAlloc(0x10000, 0x10001), nullptr);
    EXPECT_TRUE(host.allocator().requests().empty()) << "nothing is asked of the viewer";
}

TEST_F(CoreTest, ZeroAllocOrRaiseRaisesErrorTwo) {
    host.allocator().failAt(1);
    // CallPlugin gives an empty optional when a raised failure reaches the host, which tells a
    // raise apart from a returned null.
    std::optional<void*> result = orvhost::CallPlugin(host.kernel(), &lumiver::ZeroAllocOrRaise, 2u, 8u);
    EXPECT_FALSE(result.has_value());
    ASSERT_EQ(host.kernel().escapedFailures().size(), 1u);
    EXPECT_EQ(host.kernel().escapedFailures()[0], 2);

    host.allocator().stopFailing();
    // The same call once memory is back: 2 * 8 = 16 zeroed bytes.
    std::optional<void*> granted = orvhost::CallPlugin(host.kernel(), &lumiver::ZeroAllocOrRaise, 2u, 8u);
    ASSERT_TRUE(granted.has_value());
    ASSERT_NE(*granted, nullptr);
    EXPECT_EQ(std::memcmp(*granted, "\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 16), 0);
    orvhost::entries::UtilityFree(*granted);
}

}  // namespace
