#include "platform/gfx/GdiObjects.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include <sanitizer/asan_interface.h>
#include <sys/mman.h>
#include <unistd.h>

#include "platform/gfx/DC.h"
#include "platform/gfx/GdiLimits.h"
#include "platform/rtl/Geometry.h"

namespace detail {

namespace {

// Held for one hash lookup, insert or erase: every drawing call looks its
// handles up, and a mutex's lock and unlock cost it more than the lookup.
// A waiter yields its time slice between tries.
class TTableLock {
public:
    void lock()
    {
        while (FHeld.exchange(true, std::memory_order_acquire))
            while (FHeld.load(std::memory_order_relaxed))
                std::this_thread::yield();
    }
    void unlock() { FHeld.store(false, std::memory_order_release); }

private:
    std::atomic<bool> FHeld = false;
};

struct THandleTable {
    TTableLock Lock;
    std::unordered_map<HANDLE, std::shared_ptr<TGdiObject>> Objects;
    HANDLE Next = 0x10000;
};

THandleTable& Table()
{
    static THandleTable table;
    return table;
}

} // namespace

HANDLE RegisterGdiObject(std::shared_ptr<TGdiObject> obj, bool stock)
{
    THandleTable& t = Table();
    std::lock_guard guard(t.Lock);
    HANDLE h = t.Next++;
    obj->Handle = h;
    obj->Stock = stock;
    t.Objects.emplace(h, std::move(obj));
    return h;
}

std::shared_ptr<TGdiObject> FindGdiObject(HANDLE h)
{
    if (!h)
        return {};
    THandleTable& t = Table();
    std::lock_guard guard(t.Lock);
    auto it = t.Objects.find(h);
    return it == t.Objects.end() ? nullptr : it->second;
}

bool UnregisterGdiObject(HANDLE h, TGdiKind kind)
{
    std::shared_ptr<TGdiObject> doomed; // freed outside the lock
    THandleTable& t = Table();
    std::lock_guard guard(t.Lock);
    auto it = t.Objects.find(h);
    if (it == t.Objects.end() || it->second->Kind != kind || it->second->Stock)
        return false;
    doomed = std::move(it->second);
    t.Objects.erase(it);
    return true;
}

namespace {

// The pixels of large bitmaps. glibc maps each such block anew and unmaps it
// at its free, so a window's layers made again after a skin is reloaded
// fault in every page at their first paint, which costs far more than
// clearing warm memory. Freed blocks are kept for the next bitmap of their
// size: up to as many bytes as were live at once since the program last
// idled (a reload makes again what the unload freed), and down to a floor
// when it idles. Kept blocks are poisoned for the address sanitizer.
class TPixelBlocks {
public:
    static constexpr size_t MinBytes = 128 * 1024; // glibc's least threshold for mapping a block
    static constexpr size_t MaxBlockBytes = 16 * 1024 * 1024;
    static constexpr size_t IdleKeptBytes = 16 * 1024 * 1024;

    static bool Kept(size_t bytes) { return bytes >= MinBytes && bytes <= MaxBlockBytes; }

    // A block of the size, zero-filled unless the caller overwrites it all.
    Byte* Take(size_t bytes, bool zeroed)
    {
        if (!Kept(bytes))
            return static_cast<Byte*>(std::calloc(bytes, 1));
        std::unique_lock guard(FLock);
        for (auto it = FBlocks.begin(); it != FBlocks.end(); ++it)
            if (it->Bytes == bytes) {
                Byte* block = it->Block;
                FBlocks.erase(it);
                FKeptBytes -= bytes;
                Lent(bytes);
                guard.unlock();
                ASAN_UNPOISON_MEMORY_REGION(block, bytes);
                if (zeroed)
                    std::memset(block, 0, bytes);
                return block;
            }
        guard.unlock();
        Byte* block = static_cast<Byte*>(std::calloc(bytes, 1));
        if (!block)
            return nullptr;
        Populate(block, bytes);
        guard.lock();
        Lent(bytes);
        return block;
    }

    // Keeps the block, dropping the longest kept ones to stay in budget.
    void Give(Byte* block, size_t bytes)
    {
        if (!block || !Kept(bytes)) {
            std::free(block);
            return;
        }
        ASAN_POISON_MEMORY_REGION(block, bytes);
        std::vector<TBlock> dropped; // freed outside the lock
        {
            std::lock_guard guard(FLock);
            FLiveBytes -= bytes;
            FBlocks.push_back({block, bytes});
            FKeptBytes += bytes;
            DropDownTo(std::max(IdleKeptBytes, FPeakLiveBytes), dropped);
        }
        Free(dropped);
    }

    // The program idles: kept blocks beyond the floor go back to the system,
    // and the budget starts again from what is live now.
    void Idle()
    {
        std::vector<TBlock> dropped;
        {
            std::lock_guard guard(FLock);
            DropDownTo(IdleKeptBytes, dropped);
            FPeakLiveBytes = FLiveBytes;
        }
        Free(dropped);
    }

private:
    // A new block's pages are all written by its first paint: made present
    // in one call rather than faulted in one by one (a kernel without the
    // call faults them as before).
    static void Populate(Byte* block, size_t bytes)
    {
        const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
        const uintptr_t first = (uintptr_t(block) + page - 1) & ~(page - 1);
        const uintptr_t last = (uintptr_t(block) + bytes) & ~(page - 1);
        if (last > first)
            madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
    }

    struct TBlock {
        Byte* Block;
        size_t Bytes;
    };

    // Under the lock.
    void Lent(size_t bytes)
    {
        FLiveBytes += bytes;
        FPeakLiveBytes = std::max(FPeakLiveBytes, FLiveBytes);
    }
    void DropDownTo(size_t budget, std::vector<TBlock>& dropped)
    {
        size_t n = 0;
        for (; n < FBlocks.size() && FKeptBytes > budget; ++n)
            FKeptBytes -= FBlocks[n].Bytes;
        dropped.assign(FBlocks.begin(), FBlocks.begin() + std::ptrdiff_t(n));
        FBlocks.erase(FBlocks.begin(), FBlocks.begin() + std::ptrdiff_t(n));
    }
    static void Free(const std::vector<TBlock>& dropped)
    {
        for (const TBlock& b : dropped) {
            ASAN_UNPOISON_MEMORY_REGION(b.Block, b.Bytes);
            std::free(b.Block);
        }
    }

    std::mutex FLock;
    std::vector<TBlock> FBlocks; // oldest first
    size_t FKeptBytes = 0;
    size_t FLiveBytes = 0;     // taken and not given back, of the sizes kept
    size_t FPeakLiveBytes = 0; // the most live at once since the last idle
};

// Never destroyed: bitmaps held by statics are freed after any static's end.
TPixelBlocks& PixelBlocks()
{
    static TPixelBlocks& blocks = *new TPixelBlocks;
    return blocks;
}

} // namespace

TGdiBitmap::~TGdiBitmap()
{
    if (pixman_image_t* image = FImage.load(std::memory_order_relaxed))
        pixman_image_unref(image);
    PixelBlocks().Give(Bits, size_t(Stride) * size_t(Height));
}

pixman_image_t* TGdiBitmap::PixmanImage() const
{
    if (BitCount != 32)
        return nullptr;
    pixman_image_t* image = FImage.load(std::memory_order_acquire);
    if (image && pixman_image_get_data(image) == reinterpret_cast<uint32_t*>(Bits) &&
        pixman_image_get_width(image) == Width && pixman_image_get_height(image) == Height &&
        pixman_image_get_stride(image) == Stride)
        return image;
    // Made anew: first need, or the pixels moved or changed size.
    pixman_image_t* made =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, Width, Height, reinterpret_cast<uint32_t*>(Bits), Stride);
    if (!made)
        return nullptr;
    if (!FImage.compare_exchange_strong(image, made, std::memory_order_acq_rel, std::memory_order_acquire)) {
        pixman_image_unref(made); // another thread's is kept
        return image;
    }
    if (image)
        pixman_image_unref(image);
    return made;
}

Integer DibStride(Integer width, Integer bitCount)
{
    return Integer(((Int64(width) * bitCount + 31) / 32) * 4);
}

std::shared_ptr<TGdiBitmap> NewBitmap(Integer width, Integer height, Integer bitCount, bool zeroed)
{
    if (width <= 0 || height <= 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide ||
        Int64(width) * height > kMaxSurfacePixels)
        return nullptr;
    if (bitCount != 1 && bitCount != 24 && bitCount != 32)
        return nullptr;
    auto bmp = std::make_shared<TGdiBitmap>();
    bmp->Width = width;
    bmp->Height = height;
    bmp->BitCount = bitCount;
    bmp->Stride = DibStride(width, bitCount);
    size_t bytes = size_t(bmp->Stride) * size_t(height);
    // 16-byte rows help the SIMD paths of pixman; calloc gives that on glibc.
    bmp->Bits = PixelBlocks().Take(bytes, zeroed);
    if (!bmp->Bits)
        return nullptr;
    return bmp;
}

RECT TGdiDC::ToSurface(const RECT& r) const
{
    RECT n = NormalizedRect(r);
    return RECT{DevX(n.left), DevY(n.top), DevX(n.right), DevY(n.bottom)};
}

const TPixRegion& TGdiDC::DrawRegion()
{
    if (!S.DrawRegionValid) {
        // Regions of at most one box meet the bitmap's bounds as rectangles;
        // only one of several boxes is intersected as a region.
        RECT box = S.Bitmap ? S.Bitmap->Bounds() : RECT{};
        const TPixRegion* shaped[2];
        int shapedCount = 0;
        auto restrictTo = [&](const TPixRegion& deviceRegion) {
            if (deviceRegion.Type() == COMPLEXREGION) {
                shaped[shapedCount++] = &deviceRegion;
                return;
            }
            const RECT b = deviceRegion.Bounds();
            box = IntersectRects(box, RECT{b.left + Origin.x, b.top + Origin.y, b.right + Origin.x, b.bottom + Origin.y});
        };
        if (HasVisible)
            restrictTo(Visible);
        if (S.HasClip)
            restrictTo(S.Clip);
        S.DrawRegion.SetRect(box);
        for (int i = 0; i < shapedCount; ++i) {
            TPixRegion r(*shaped[i]);
            r.Offset(Origin.x, Origin.y);
            S.DrawRegion.Intersect(r);
        }
        S.DrawRegionValid = true;
    }
    return S.DrawRegion;
}

void TGdiDC::ClipNarrowed(const RECT& device)
{
    if (S.DrawRegionValid)
        S.DrawRegion.Intersect(RECT{device.left + Origin.x, device.top + Origin.y, device.right + Origin.x,
                                    device.bottom + Origin.y});
}

std::shared_ptr<TGdiBitmap> StockBitmap()
{
    static std::shared_ptr<TGdiBitmap> bitmap = [] {
        auto b = NewBitmap(1, 1, 32);
        RegisterGdiObject(b, true);
        return b;
    }();
    return bitmap;
}

} // namespace detail

void GdiIdle()
{
    detail::PixelBlocks().Idle();
}
