#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "Common/Common.Arena.h"

namespace {

TEST(CommonArenaTest, PiecesOutliveTheirReadAndAreFreedOnAnyThread)
{
    std::vector<char*> pieces;
    std::string_view kept;
    {
        TArenaScope read;
        kept = ArenaKeep(std::string(100000, 'k'));
        for (int i = 0; i < 20000; ++i) {
            pieces.push_back(static_cast<char*>(ArenaAllocate(40)));
            std::fill_n(pieces.back(), 40, char(i));
        }
        detail::TArena* const outer = ArenaReading();
        char* inner = nullptr;
        {
            TArenaScope innerRead;
            inner = static_cast<char*>(ArenaAllocate(16));
            std::fill_n(inner, 16, 'i');
            // An outer piece freed while the inner read runs counts against
            // the outer read, which must not go before its scope ends.
            ArenaRelease(pieces.back());
            pieces.pop_back();
        }
        // The outer read carries on in its own arena: the inner one goes with
        // its last piece, and the sanitizer build sees a piece read after.
        ArenaRelease(inner);
        EXPECT_EQ(ArenaReading(), outer);
        for (int i = 0; i < 20000; ++i)
            pieces.push_back(static_cast<char*>(ArenaAllocate(40)));
        std::fill_n(pieces.back(), 40, 'o');
        EXPECT_EQ(pieces.front()[39], char(0));
    }
    EXPECT_EQ(pieces.back()[0], 'o');
    EXPECT_EQ(kept, std::string(100000, 'k'));
    EXPECT_EQ(pieces[12345][0], char(12345));
    std::thread([&] {
        TArenaReleaseBatch batch;
        for (char* p : pieces)
            ArenaRelease(p);
    }).join();

    void* heap = ArenaAllocate(24);
    const std::string_view bytes = "outside a read";
    EXPECT_EQ(ArenaKeep(bytes).data(), bytes.data()) << "no copy without a read";
    ArenaRelease(heap);
}

// A size no piece can hold fails cleanly, in a read and outside one, and the
// read goes on.
TEST(CommonArenaTest, ASizeNoPieceCanHoldThrows)
{
    for (const size_t size : {SIZE_MAX, SIZE_MAX - 7, size_t(PTRDIFF_MAX)}) {
        EXPECT_THROW(ArenaAllocate(size), std::bad_alloc) << size;
        TArenaScope read;
        EXPECT_THROW(ArenaAllocate(size), std::bad_alloc) << size;
        void* piece = ArenaAllocate(16);
        EXPECT_NE(piece, nullptr);
        ArenaRelease(piece);
    }
}

// A tree's pieces go at once only from its owner and while nothing touched
// the arena; frees counted in an open batch are not counted twice (the
// sanitizer build sees a leak or a double free).
TEST(CommonArenaTest, ATreeGoesWholeOnlyUntouchedAndFromItsOwner)
{
    const int owner = 0, other = 0;
    auto read = [&](std::vector<void*>& pieces) {
        TArenaScope scope;
        ArenaSetOwner(&owner);
        for (int i = 0; i < 100; ++i)
            pieces.push_back(ArenaAllocate(32));
    };
    std::vector<void*> pieces;
    read(pieces);
    {
        TArenaReleaseBatch batch;
        ArenaRelease(pieces[0]);
        EXPECT_FALSE(ArenaReleaseTree(&other, pieces.back()));
        EXPECT_TRUE(ArenaReleaseTree(&owner, pieces.back()));
        ArenaRelease(pieces.back());
    }

    pieces.clear();
    read(pieces);
    ArenaTouchOf(pieces[5]);
    EXPECT_FALSE(ArenaReleaseTree(&owner, pieces.back()));
    for (void* p : pieces)
        ArenaRelease(p);

    void* heap = ArenaAllocate(8);
    EXPECT_FALSE(ArenaReleaseTree(&owner, heap));
    ArenaRelease(heap);
}

} // namespace
