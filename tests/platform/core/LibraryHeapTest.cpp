#include "platform/core/LibraryHeap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

using namespace platform;

namespace {

bool AlignedTo(const void* p, std::size_t alignment)
{
    return reinterpret_cast<std::uintptr_t>(p) % alignment == 0;
}

// Sizes on both sides of the class edges: the last 16-byte step, the first quarter-power classes, the
// largest class and beyond it (straight from the system). Every byte of every block is written with its
// own pattern while all are held, then checked: an undersized class would overwrite a neighbour.
TEST(LibraryHeap, BlocksHoldTheirSizeAndAlignmentAcrossTheClassEdges)
{
    struct Case {
        std::size_t size;
        std::size_t alignment;
    };
    const Case cases[] = {{0, 16},   {1, 16},   {15, 8},   {16, 16},    {17, 16},      {255, 16},
                          {256, 16}, {257, 16}, {320, 16}, {321, 16},   {511, 16},     {512, 16},
                          {513, 16}, {4097, 4}, {100, 64}, {3000, 128}, {1 << 20, 16}, {(1 << 24) + 1, 16}};
    LibraryHeap heap;
    std::vector<unsigned char*> blocks;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << ", alignment " << c.alignment);
        auto* p = static_cast<unsigned char*>(heap.Allocate(c.size, c.alignment));
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(AlignedTo(p, c.alignment < 16 ? 16 : c.alignment));
        std::memset(p, static_cast<int>(blocks.size() + 1), c.size);
        blocks.push_back(p);
    }
    for (size_t i = 0; i < blocks.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "size " << cases[i].size);
        for (std::size_t b = 0; b < cases[i].size; b += 97)
            ASSERT_EQ(blocks[i][b], static_cast<unsigned char>(i + 1));
        if (cases[i].size > 0) {
            ASSERT_EQ(blocks[i][cases[i].size - 1], static_cast<unsigned char>(i + 1));
        }
    }
    for (unsigned char* p : blocks)
        heap.Free(p);
}

// What the libraries do in steady play: take and give back the same sizes over and over (a broadphase's
// tree nodes, a query's scratch). After the first round nothing comes from the system; a block of a
// larger class is new, one of a smaller size in a class already seen is not.
TEST(LibraryHeap, FreedBlocksAreTakenAgainBeforeTheSystemIsAsked)
{
    LibraryHeap heap;
    heap.Free(nullptr);
    const std::size_t sizes[] = {48, 48, 200, 1000, 5000};
    auto round = [&] {
        std::vector<void*> held;
        for (std::size_t s : sizes)
            held.push_back(heap.Allocate(s));
        for (void* p : held)
            heap.Free(p);
    };
    round();
    const uint64_t afterFirst = heap.SystemAllocations();
    EXPECT_EQ(afterFirst, 5u);
    for (int i = 0; i < 100; ++i)
        round();
    EXPECT_EQ(heap.SystemAllocations(), afterFirst);

    void* sameClass = heap.Allocate(990); // 1000's class holds 1024
    EXPECT_EQ(heap.SystemAllocations(), afterFirst);
    void* larger = heap.Allocate(1100);
    EXPECT_EQ(heap.SystemAllocations(), afterFirst + 1);
    heap.Free(sameClass);
    heap.Free(larger);

    // Over-aligned and oversized blocks are the system's each time and are not kept.
    for (int i = 0; i < 3; ++i)
        heap.Free(heap.Allocate(64, 64));
    EXPECT_EQ(heap.SystemAllocations(), afterFirst + 4);
    EXPECT_GT(heap.ReservedBytes(), 0u);
}

} // namespace
