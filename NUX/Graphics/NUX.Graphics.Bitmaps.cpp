// Bitmaps, pixel access, regions and the screen canvas.
#include <algorithm>
#include <cstring>

#include "NUX/Graphics/NUX.Graphics.h"
#include "platform/classes/Resources.h"
#include "platform/rtl/Geometry.h"
#include "platform/win/Layered.h"
#include "platform/win/Painting.h"

IMPLEMENT_CLASS(TNUXBitmap, [](TClassBuilder<TNUXBitmap>& c) { c.Implements<IUnknown, INUXColorSchema>(); })
IMPLEMENT_CLASS(TNUXBitmapBits)
IMPLEMENT_CLASS(TNUXRegion)
IMPLEMENT_CLASS(TNUXRegionData)
IMPLEMENT_CLASS(TNUXScreenCanvas)

namespace {

// Made by the first call of ScreenCanvas and shared by its callers; FinalizeGraphics frees it.
TNUXScreenCanvas* TheScreenCanvas = nullptr;

// The pointer is cleared as well, so a later call of ScreenCanvas would make a new canvas instead
// of returning a freed one.
void FinalizeGraphics()
{
    FreeAndNil(TheScreenCanvas);
}

} // namespace

const TUnit NUXGraphicsUnit = {"NUX.Graphics", nullptr, FinalizeGraphics};

// --- TNUXBitmap ----------------------------------------------------------------

TNUXBitmap::TNUXBitmap(Integer AWidth, Integer AHeight, TPixelFormat APixelFormat, bool AResetContent)
{
    // The format is set before the size, so the pixels are allocated once, in their final format.
    SetPixelFormat(APixelFormat);
    SetSize(AWidth, AHeight);
    if (AResetContent)
        Reset();
}

// An inverted rectangle counts as empty: Left 10 and Right 4 give a width of 0, not -6.
void TNUXBitmap::SetSizeEx(const TRect& R)
{
    SetSize(std::max(RectWidth(R), 0), std::max(RectHeight(R), 0));
}

void TNUXBitmap::Reset()
{
    if (Empty())
        return;
    RECT r = ToRECT(ClientRect());
    // Black is all zero bits, so in a 32-bit bitmap the fill clears the alpha along with the
    // colours.
    FillRect(Canvas()->Handle(), &r, GetStockObject(BLACK_BRUSH));
}

void TNUXBitmap::LoadFromResource(HINSTANCE AInstance, std::u16string_view AName, std::u16string_view AType)
{
    TResourceStream stream(AInstance, AName, AType);
    LoadFromStream(&stream);
}

void TNUXBitmap::DrawMargins(TCanvas* ACanvas, const TRect& ADest, const TRect& AMargins)
{
    DrawMargins(ACanvas, ADest, AMargins, ClientRect());
}

// Cuts source and destination into matching zones and draws them pair by pair, so that borders can
// keep their size while the rest adapts to ADest.
void TNUXBitmap::DrawMargins(TCanvas* ACanvas, const TRect& ADest, const TRect& AMargins, const TRect& ASource)
{
    // Without margins there is just one zone, and a single stretch or tile does the work.
    if (RectIsZero(AMargins)) {
        DrawStretch(ACanvas, ADest, ASource);
        return;
    }
    // Both splits use the same margins and mode, so index z means the same zone in both arrays.
    TNUXMarginZones dest, source;
    SplitRectIntoMarginZones(ADest, AMargins, ASource, FStretchMode, dest);
    SplitRectIntoMarginZones(ASource, AMargins, ASource, FStretchMode, source);
    HDC dc = ACanvas->Handle(), src = Canvas()->Handle();
    for (size_t z = 0; z < dest.size(); ++z) {
        const TRect& d = dest[z];
        const TRect& s = source[z];
        // A fixed zone is copied pixel for pixel at the destination's size; the others are
        // stretched or tiled by FStretchMode.
        if (IsMarginZoneFixed(TNUXMarginZone(z), FStretchMode))
            BitBlt(dc, d.Left, d.Top, RectWidth(d), RectHeight(d), src, s.Left, s.Top, SRCCOPY);
        else
            StretchOrTileRect(dc, src, d, s, FStretchMode);
    }
}

void TNUXBitmap::DrawStretch(TCanvas* ACanvas, const TRect& ADest, const TRect& ASource)
{
    StretchOrTileRect(ACanvas->Handle(), Canvas()->Handle(), ADest, ASource, FStretchMode);
}

void TNUXBitmap::DrawStretch(TCanvas* ACanvas, const TRect& ADest)
{
    DrawStretch(ACanvas, ADest, ClientRect());
}

void TNUXBitmap::DrawTo(TCanvas* ACanvas, Integer X, Integer Y)
{
    ACanvas->Draw(X, Y, this);
}

// Reads the pixels into an array, lets fn edit them in place and writes them back. fn gets the
// first pixel and the count, and is not called when no pixels could be read.
template <class F>
void TNUXBitmap::ChangeColors(F&& fn)
{
    TRGBColors colors;
    GetBitmapColors(this, colors);
    if (colors.empty())
        return;
    fn(colors.data(), Integer(colors.size()));
    SetBitmapColors(this, colors);
}

void TNUXBitmap::ApplyColorSchema(const TNUXColorSchema& ASchema)
{
    if (ASchema.IsAssigned())
        ChangeColors([&](TRGBQuad* p, Integer n) { TNUXPixel::ChangeHue(p, n, ASchema); });
}

// Overwrites only the alpha byte; the colours are not rescaled to match. In a 24-bit bitmap the
// value has no place to go, as WriteColors copies just the three colour bytes there.
void TNUXBitmap::ChangeAlpha(Byte AValue)
{
    ChangeColors([AValue](TRGBQuad* p, Integer n) {
        for (TRGBQuad* end = p + n; p < end; ++p)
            p->rgbReserved = AValue;
    });
}

void TNUXBitmap::MakeDisabled()
{
    ChangeColors([](TRGBQuad* p, Integer n) { TNUXPixel::MakeDisabled(p, n); });
}

// Pixels of the key colour become all zeros, which is also their correct premultiplied form, and
// the others become opaque. With a key of pure red, (255, 0, 0) turns into (0, 0, 0) with alpha 0,
// while (254, 0, 0) keeps its colour and gets alpha 255.
void TNUXBitmap::MakeTransparent(TColor AColor)
{
    // Needed first, since other formats have no alpha byte to hold the result.
    SetPixelFormat(pf32bit);
    const TRGBQuad key = TNUXPixel::ToQuad(AColor, 0);
    ChangeColors([&key](TRGBQuad* p, Integer n) {
        for (TRGBQuad* end = p + n; p < end; ++p)
            if (TNUXPixel::CompareRGB(*p, key))
                *p = {};
            else
                p->rgbReserved = 255;
    });
}

void TNUXBitmap::Rotate(TNUXBitmapRotation ARotation, bool AFlipVertically)
{
    if ((ARotation == br0 && !AFlipVertically) || Empty())
        return;
    TRGBColors source;
    GetBitmapColors(this, source);
    const Integer w = Width(), h = Height();
    // A quarter turn exchanges the sides: 4 x 3 becomes 3 x 4. The pixel count of 12 stays, so the
    // target array can have the size of the source.
    const bool swap = ARotation == br90 || ARotation == br270;
    const Integer nw = swap ? h : w, nh = swap ? w : h;
    TRGBColors target(source.size());
    RotatePixels(source.data(), w, h, ARotation, AFlipVertically, target.data());
    // Must precede the write. The count check in SetBitmapColors would pass with the old size too,
    // but the rows would be broken at the wrong width.
    if (swap)
        SetSize(nw, nh);
    SetBitmapColors(this, target);
}

// --- Pixel access ----------------------------------------------------------------

TNUXBitmapBits::TNUXBitmapBits(HBITMAP ABitmapHandle)
{
    // GetObject fills a whole DIBSECTION only for a DIB section; for a device-dependent bitmap it
    // returns the smaller size of BITMAP. Such bitmaps, compressed ones and other depths are left
    // to the GetDIBits and SetDIBits paths below.
    FValid = ABitmapHandle && GetObject(ABitmapHandle, sizeof FDIB, &FDIB) == int(sizeof FDIB) &&
             FDIB.dsBmih.biCompression == BI_RGB && (FDIB.dsBm.bmBitsPixel == 24 || FDIB.dsBm.bmBitsPixel == 32) &&
             FDIB.dsBm.bmBits;
}

// Counts rows from the top of the picture. A positive biHeight means the rows are stored
// bottom-up: in a 24-bit bitmap 5 wide and 10 high, row 0 is stored row 9, and with rows of 15
// bytes padded to 16 it starts at byte 144. ARow is not checked.
Byte* TNUXBitmapBits::GetRow(Integer ARow) const
{
    const Integer row = FDIB.dsBmih.biHeight > 0 ? FDIB.dsBm.bmHeight - 1 - ARow : ARow;
    return static_cast<Byte*>(FDIB.dsBm.bmBits) + size_t(row) * size_t(FDIB.dsBm.bmWidthBytes);
}

// Gives the pixels from top to bottom without row padding, in the size the bitmap itself reports.
// On failure AColors is empty, whatever it held before.
bool TNUXBitmapBits::ReadColors(TRGBColors& AColors) const
{
    AColors.clear();
    if (!FValid)
        return false;
    const Integer w = FDIB.dsBm.bmWidth, h = FDIB.dsBm.bmHeight;
    AColors.resize(size_t(w) * size_t(h));
    TRGBQuad* out = AColors.data();
    for (Integer y = 0; y < h; ++y, out += w) {
        const Byte* row = GetRow(y);
        // Pixels of 32 bits already have the layout of TRGBQuad, alpha included. Those of 24 bits
        // lack alpha and are made opaque.
        if (FDIB.dsBm.bmBitsPixel == 32)
            std::memcpy(out, row, size_t(w) * 4);
        else
            for (Integer x = 0; x < w; ++x, row += 3)
                out[x] = {row[0], row[1], row[2], 255};
    }
    return true;
}

bool TNUXBitmapBits::WriteColors(const TRGBColors& AColors) const
{
    const Integer w = FDIB.dsBm.bmWidth, h = FDIB.dsBm.bmHeight;
    // The array must hold exactly one colour per pixel, or the loop would run past its end.
    if (!FValid || AColors.size() != size_t(w) * size_t(h))
        return false;
    const TRGBQuad* in = AColors.data();
    for (Integer y = 0; y < h; ++y, in += w) {
        Byte* row = GetRow(y);
        if (FDIB.dsBm.bmBitsPixel == 32)
            std::memcpy(row, in, size_t(w) * 4);
        else
            for (Integer x = 0; x < w; ++x, row += 3) {
                row[0] = in[x].rgbBlue;
                row[1] = in[x].rgbGreen;
                row[2] = in[x].rgbRed;
            }
    }
    return true;
}

// Tries direct access to the pixels first and falls back to GetDIBits. AHeader is filled in both
// cases. When neither way works, AColors is empty, which callers use as the sign of failure.
void GetBitmapColors(HBITMAP AHandle, Integer AWidth, Integer AHeight, BITMAPINFO& AHeader, TRGBColors& AColors)
{
    AHeader = BITMAPINFO{};
    InitBitmapInfoHeader32(AHeader.bmiHeader, AWidth, AHeight);
    if (TNUXBitmapBits(AHandle).ReadColors(AColors) || AWidth <= 0 || AHeight <= 0)
        return;
    AColors.resize(size_t(AWidth) * size_t(AHeight));
    TNUXScreenCanvas* canvas = ScreenCanvas();
    // A failed call returns 0. Clearing the array keeps its zero-filled entries from passing as a
    // black picture.
    if (!GetDIBits(canvas->Handle(), AHandle, 0, UINT(AHeight), AColors.data(), &AHeader, DIB_RGB_COLORS))
        AColors.clear();
    // Gives the screen DC back at once rather than keeping it until the next use.
    canvas->Release();
}

void GetBitmapColors(TBitmap* ABitmap, TRGBColors& AColors)
{
    BITMAPINFO header;
    GetBitmapColors(ABitmap->Handle(), ABitmap->Width(), ABitmap->Height(), header, AColors);
}

void SetBitmapColors(TBitmap* ABitmap, TRGBColors& AColors)
{
    const Integer w = ABitmap->Width(), h = ABitmap->Height();
    // WriteColors does the work where it can; SetDIBits is the fallback for bitmaps without
    // directly accessible pixels.
    if (!ABitmap->Empty() && AColors.size() == size_t(w) * size_t(h) &&
        !TNUXBitmapBits(ABitmap->Handle()).WriteColors(AColors)) {
        BITMAPINFO header{};
        InitBitmapInfoHeader32(header.bmiHeader, w, h);
        TNUXScreenCanvas* canvas = ScreenCanvas();
        SetDIBits(canvas->Handle(), ABitmap->Handle(), 0, UINT(h), AColors.data(), &header, DIB_RGB_COLORS);
        canvas->Release();
    }
    ABitmap->SetModified(true);
    // Consumes the caller's array: swapping with a temporary frees its memory, whereas clear would
    // keep the capacity.
    TRGBColors().swap(AColors);
}

// --- Regions ---------------------------------------------------------------------

namespace {

// Indexed by TNUXRegionCombineFunc, so the order must follow that enumeration.
constexpr int CombineModes[] = {RGN_OR, RGN_AND, RGN_XOR, RGN_DIFF, RGN_COPY};

} // namespace

TNUXRegion::TNUXRegion() : FHandle(CreateRectRgn(0, 0, 0, 0)) {}

TNUXRegion::TNUXRegion(const TRect& R) : FHandle(CreateRectRgn(R.Left, R.Top, R.Right, R.Bottom)) {}

// The clip region comes in device units, so it is shifted by the window origin. Any result other
// than 1 means that no clip region was obtained, and a large square from 0 to 30000 stands for
// unrestricted drawing. The caller owns the returned object.
TNUXRegion* TNUXRegion::CreateFromDC(HDC DC)
{
    TNUXRegion* region = New<TNUXRegion>();
    if (GetClipRgn(DC, region->FHandle) == 1) {
        POINT org;
        GetWindowOrgEx(DC, &org);
        OffsetRgn(region->FHandle, org.x, org.y);
    } else
        SetRectRgn(region->FHandle, 0, 0, 30000, 30000);
    return region;
}

TNUXRegion* TNUXRegion::CreateFromWindow(HWND Wnd)
{
    TNUXRegion* region = New<TNUXRegion>();
    // ERROR is also the answer for a window that has no region set. The full window rectangle is
    // used then, moved to (0, 0) because window regions are relative to the window's corner.
    if (GetWindowRgn(Wnd, region->FHandle) == ERROR) {
        RECT r{};
        GetWindowRect(Wnd, &r);
        SetRectRgn(region->FHandle, 0, 0, r.right - r.left, r.bottom - r.top);
    }
    return region;
}

TNUXRegion::~TNUXRegion()
{
    DeleteObject(FHandle);
}

void TNUXRegion::SetHandle(HRGN value)
{
    // Takes ownership of the new handle and deletes the old one. A zero handle is ignored, and so
    // is the current one, which would otherwise be deleted while still in use.
    if (value && value != FHandle) {
        DeleteObject(FHandle);
        FHandle = value;
    }
}

TRect TNUXRegion::Bounds() const
{
    RECT box{};
    GetRgnBox(FHandle, &box);
    return ToRect(box);
}

bool TNUXRegion::Empty() const
{
    RECT box;
    return GetRgnBox(FHandle, &box) == NULLREGION;
}

// CombineRgn needs an existing region as its target, hence the empty one. The caller must delete
// the copy.
HRGN TNUXRegion::Clone() const
{
    HRGN copy = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(copy, FHandle, 0, RGN_COPY);
    return copy;
}

// This region is the first operand, which matters for RGN_DIFF: ARegion is cut out of it. With
// AFreeRegion set, ARegion is freed and must not be used afterwards.
void TNUXRegion::Combine(TNUXRegion* ARegion, TNUXRegionCombineFunc ACombineFunc, bool AFreeRegion)
{
    CombineRgn(FHandle, FHandle, ARegion->FHandle, CombineModes[ACombineFunc]);
    if (AFreeRegion)
        Free(ARegion);
}

void TNUXRegion::Combine(const TRect& R, TNUXRegionCombineFunc ACombineFunc)
{
    HRGN rgn = CreateRectRgn(R.Left, R.Top, R.Right, R.Bottom);
    CombineRgn(FHandle, FHandle, rgn, CombineModes[ACombineFunc]);
    DeleteObject(rgn);
}

void TNUXRegion::Offset(Integer X, Integer Y)
{
    OffsetRgn(FHandle, X, Y);
}

void TNUXRegion::Reset()
{
    SetRectRgn(FHandle, 0, 0, 0, 0);
}

void TNUXRegion::SetToWindow(HWND AHandle, bool ARedraw)
{
    // After a successful SetWindowRgn the system owns the region it was given. Passing a copy lets
    // this object keep and delete its own handle.
    HRGN copy = Clone();
    if (!SetWindowRgn(AHandle, copy, ARedraw))
        DeleteObject(copy);
}

TNUXRegionData::TNUXRegionData(Integer ACount)
{
    Allocate(ACount);
}

// Lays out one block as RGNDATA: a header of 32 bytes followed by 16 bytes for each rectangle, so
// 3 rectangles take 80 bytes. Former rectangles are lost, as the block is filled with zeros.
void TNUXRegionData::Allocate(Integer ACount)
{
    FCount = std::max(ACount, 0);
    FData.assign(sizeof(RGNDATAHEADER) + sizeof(RECT) * size_t(FCount), 0);
    RGNDATAHEADER& h = Header()->rdh;
    h.dwSize = sizeof(RGNDATAHEADER);
    h.iType = RDH_RECTANGLES;
    h.nCount = DWORD(FCount);
}

// Rectangle 2 lies at byte 32 + 2 * 16 = 64. The pointer goes straight into FData and is invalid
// after the next Allocate.
RECT* TNUXRegionData::RectAt(Integer AIndex) const
{
    if (AIndex < 0 || AIndex >= FCount)
        throw EArgumentOutOfRangeException(SArgumentOutOfRange);
    return reinterpret_cast<RECT*>(const_cast<Byte*>(FData.data()) + sizeof(RGNDATAHEADER)) + AIndex;
}

TRect TNUXRegionData::Rects(Integer AIndex) const
{
    return ToRect(*RectAt(AIndex));
}

void TNUXRegionData::SetRects(Integer AIndex, const TRect& R)
{
    *RectAt(AIndex) = ToRECT(R);
}

// Setting the current count again keeps the rectangles; a different count clears all of them, even
// when the list grows.
void TNUXRegionData::SetRectsCount(Integer value)
{
    if (std::max(value, 0) != FCount)
        Allocate(value);
}

// Joins the rectangles into one bounding box, which the other overload stores in the header.
HRGN TNUXRegionData::CreateHandle()
{
    TRect bounds;
    for (Integer i = 0; i < FCount; ++i)
        bounds = RectUnion(bounds, Rects(i));
    return CreateHandle(bounds);
}

HRGN TNUXRegionData::CreateHandle(const TRect& ARegionBounds)
{
    // No rectangles give a valid empty region. In both cases the caller owns the returned handle.
    if (FCount == 0)
        return CreateRectRgn(0, 0, 0, 0);
    Header()->rdh.rcBound = ToRECT(ARegionBounds);
    return ExtCreateRegion(nullptr, DataSize(), Data());
}

// --- Screen canvas -------------------------------------------------------------

void TNUXScreenCanvas::CreateHandle()
{
    SetHandle(GetDCEx(0, 0, DCX_CACHE | DCX_LOCKWINDOWUPDATE));
}

// Does nothing while the canvas is locked, since its DC is still in use, or when it holds no DC.
// Otherwise the next use of Handle fetches a new one through CreateHandle.
void TNUXScreenCanvas::Release()
{
    if (LockCount() > 0 || !HandleAllocated())
        return;
    HDC dc = FHandle;
    // The canvas lets go of the DC before the system gets it back, so it never refers to a
    // released one.
    SetHandle(0);
    ReleaseDC(0, dc);
}

// Creates the canvas on first use. The object is shared, so callers hand back its DC with Release
// and do not free it.
TNUXScreenCanvas* ScreenCanvas()
{
    if (!TheScreenCanvas)
        TheScreenCanvas = New<TNUXScreenCanvas>();
    return TheScreenCanvas;
}
