#pragma once
// The objects behind GDI handles and the handle table that maps one to the
// other. Internal to the GDI layer.
//
// Every handle names one entry of a process-wide table; handles are never
// reused, so a stale handle is unknown rather than another object. Objects are
// shared: a DC (and each of its saved states) holds what is selected into it,
// so deleting a selected object only removes its handle and the object lives
// until the last DC lets it go.
#include <atomic>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/gfx/GdiTypes.h"
#include "platform/gfx/PixRegion.h"

namespace detail {

class TFontFace;

enum class TGdiKind : Byte { Bitmap, Brush, Pen, Font, Region, DC };

struct TGdiObject {
    explicit TGdiObject(TGdiKind kind) : Kind(kind) {}
    TGdiObject(const TGdiObject&) = delete;
    TGdiObject& operator=(const TGdiObject&) = delete;
    virtual ~TGdiObject() = default;

    const TGdiKind Kind;
    HANDLE Handle = 0; // set when registered
    bool Stock = false;
};

// Registers the object and answers its new handle.
HANDLE RegisterGdiObject(std::shared_ptr<TGdiObject> obj, bool stock = false);
std::shared_ptr<TGdiObject> FindGdiObject(HANDLE h);
// Removes the handle of a non-stock object of that kind; false otherwise.
bool UnregisterGdiObject(HANDLE h, TGdiKind kind);

template <class T>
std::shared_ptr<T> Find(HANDLE h)
{
    std::shared_ptr<TGdiObject> obj = FindGdiObject(h);
    if (!obj || obj->Kind != T::KindOf)
        return {};
    return std::static_pointer_cast<T>(std::move(obj)); // moved: no second count taken and dropped
}

// Pixels of 1, 24 or 32 bits; rows top-down. 32-bit rows are width x 4 bytes,
// other rows are padded to 4 bytes as in DIBs.
struct TGdiBitmap : TGdiObject {
    static constexpr TGdiKind KindOf = TGdiKind::Bitmap;
    TGdiBitmap() : TGdiObject(KindOf) {}
    ~TGdiBitmap() override;

    Integer Width = 0;
    Integer Height = 0;
    Integer BitCount = 32;
    Integer Stride = 0;
    Byte* Bits = nullptr;
    RGBQUAD Palette[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}}; // 1-bit only

    Byte* Row(Integer y) const { return Bits + size_t(y) * size_t(Stride); }
    uint32_t* Row32(Integer y) const { return reinterpret_cast<uint32_t*>(Row(y)); }
    RECT Bounds() const { return RECT{0, 0, Width, Height}; }

    // A pixman image over the 32-bit pixels in place, made at first need and
    // kept while they stay where they are: a blit no longer makes and frees
    // one. It reads the pixels live, so every path's changes are seen. Its
    // clip is the last destination's (pixman ignores a source's clip); a
    // transform or filter goes on an image of its own. nullptr for other bit
    // counts.
    pixman_image_t* PixmanImage() const;

private:
    mutable std::atomic<pixman_image_t*> FImage = nullptr;
};

// A zero-filled bitmap, or nullptr when the size is out of range or memory is
// short. Sizes must be positive. Not zeroed, a kept block's pixels are left as
// they were: for a caller that writes every pixel before it reads any.
std::shared_ptr<TGdiBitmap> NewBitmap(Integer width, Integer height, Integer bitCount, bool zeroed = true);
// Row length in bytes of a DIB of that width and bit count.
Integer DibStride(Integer width, Integer bitCount);
// Pixels [x, x + n) of row y as 32-bit BGRA and back. 24- and 1-bit pixels read
// with alpha 0; writing them drops the alpha, 1-bit takes the nearer palette
// colour.
void ReadRow32(const TGdiBitmap& bmp, Integer x, Integer y, Integer n, uint32_t* out);
void WriteRow32(TGdiBitmap& bmp, Integer x, Integer y, Integer n, const uint32_t* in);

struct TGdiBrush : TGdiObject {
    static constexpr TGdiKind KindOf = TGdiKind::Brush;
    TGdiBrush() : TGdiObject(KindOf) {}
    UINT Style = BS_SOLID;
    COLORREF Color = 0;
    std::shared_ptr<TGdiBitmap> Pattern; // a 32-bit copy for BS_PATTERN
};

struct TGdiPen : TGdiObject {
    static constexpr TGdiKind KindOf = TGdiKind::Pen;
    TGdiPen() : TGdiObject(KindOf) {}
    int Style = PS_SOLID;
    int Width = 1;
    COLORREF Color = 0;
};

struct TGdiFont : TGdiObject {
    static constexpr TGdiKind KindOf = TGdiKind::Font;
    TGdiFont() : TGdiObject(KindOf) {}
    LOGFONTW Log;
    // The face, resolved on first use.
    const TFontFace& Face();

private:
    // Not a once-only guard: its completion wakes waiters by a system call,
    // which every font made would pay at its first text.
    std::mutex FResolveLock;
    std::shared_ptr<const TFontFace> FFace;
    std::atomic<const TFontFace*> FResolvedFace = nullptr;
};

struct TGdiRegion : TGdiObject {
    static constexpr TGdiKind KindOf = TGdiKind::Region;
    TGdiRegion() : TGdiObject(KindOf) {}
    TPixRegion Region;
};

// What SaveDC keeps and RestoreDC brings back.
struct TDCState {
    std::shared_ptr<TGdiBitmap> Bitmap;
    std::shared_ptr<TGdiBrush> Brush;
    std::shared_ptr<TGdiPen> Pen;
    std::shared_ptr<TGdiFont> Font;
    COLORREF TextColor = 0;
    COLORREF BkColor = 0xFFFFFF;
    int BkMode = OPAQUE;
    int StretchMode = BLACKONWHITE;
    int Rop2 = R2_COPYPEN;
    POINT WindowOrg;
    POINT BrushOrg;
    POINT CurrentPos;
    bool HasClip = false;
    TPixRegion Clip; // device coordinates
    // Where drawing may go, in bitmap pixels (see TGdiDC::DrawRegion). It
    // follows from this state and the DC's fixed origin and visible region,
    // so a state saved with it valid brings it back valid.
    bool DrawRegionValid = false;
    TPixRegion DrawRegion;
};

// Logical coordinates minus the window origin are device coordinates; device
// coordinates plus Origin are pixels of the bitmap. Memory DCs have Origin
// (0, 0) and no visible region; DCs of windows draw into part of a surface.
struct TGdiDC : TGdiObject {
    static constexpr TGdiKind KindOf = TGdiKind::DC;
    TGdiDC() : TGdiObject(KindOf) {}

    TDCState S;
    std::vector<TDCState> Saved;
    bool IsMemory = true;
    POINT Origin;
    bool HasVisible = false;
    TPixRegion Visible; // device coordinates

    // Where drawing may go, in bitmap pixels: bitmap bounds, visible region
    // and clip region intersected. Kept until a clip or bitmap change.
    const TPixRegion& DrawRegion();
    void ClipChanged() { S.DrawRegionValid = false; }
    // The clip met a rectangle in device coordinates: a kept draw region
    // meets it too, which is the region made anew.
    void ClipNarrowed(const RECT& device);

    // Logical point or rectangle to bitmap pixels.
    int DevX(int x) const { return x - S.WindowOrg.x + Origin.x; }
    int DevY(int y) const { return y - S.WindowOrg.y + Origin.y; }
    RECT ToSurface(const RECT& r) const;
};

std::shared_ptr<TGdiBitmap> StockBitmap();
std::shared_ptr<TGdiFont> StockFont(int index);

} // namespace detail
