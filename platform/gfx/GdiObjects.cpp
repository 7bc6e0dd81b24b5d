#include "platform/gfx/GdiObjects.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "platform/gfx/GdiLimits.h"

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

TGdiBitmap::~TGdiBitmap()
{
    std::free(Bits);
}

Integer DibStride(Integer width, Integer bitCount)
{
    return Integer(((Int64(width) * bitCount + 31) / 32) * 4);
}

std::shared_ptr<TGdiBitmap> NewBitmap(Integer width, Integer height, Integer bitCount)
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
    bmp->Bits = static_cast<Byte*>(std::calloc(bytes, 1));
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
    if (!FDrawRegionValid) {
        if (S.Bitmap)
            FDrawRegion.SetRect(S.Bitmap->Bounds());
        else
            FDrawRegion.Clear();
        auto restrictTo = [&](const TPixRegion& deviceRegion) {
            TPixRegion r(deviceRegion);
            r.Offset(Origin.x, Origin.y);
            FDrawRegion.Intersect(r);
        };
        if (HasVisible)
            restrictTo(Visible);
        if (S.HasClip)
            restrictTo(S.Clip);
        FDrawRegionValid = true;
    }
    return FDrawRegion;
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
