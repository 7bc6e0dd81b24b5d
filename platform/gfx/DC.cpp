/*
 * Implements device contexts and the objects selected into them on top of a handle table. Each
 * call resolves its handles to shared objects and reports an unknown one through its failure
 * value. The drawing state sits in one TDCState per DC, which SaveDC copies to a stack and
 * RestoreDC moves back. Three coordinate systems meet here: logical minus WindowOrg gives device,
 * and device plus Origin gives surface. Clip regions are kept in device coordinates, whereas the
 * draw region that limits output is in surface coordinates.
 */
#include "platform/gfx/DC.h"

#include <atomic>
#include <cstring>

#include "platform/gfx/GdiObjects.h"

using namespace detail;

namespace {

// Shared by the whole process and atomic, so threads may read it while SetScreenLogPixels stores a
// new value.
std::atomic<int> GScreenLogPixels{96};

std::shared_ptr<TGdiBrush> NewBrush(UINT style, COLORREF color)
{
    auto b = std::make_shared<TGdiBrush>();
    b->Style = style;
    // Only the three colour bytes are kept; the top byte of a COLORREF is dropped.
    b->Color = color & 0xFFFFFF;
    return b;
}

std::shared_ptr<TGdiPen> NewPen(int style, int width, COLORREF color)
{
    auto p = std::make_shared<TGdiPen>();
    p->Style = style & PS_STYLE_MASK;
    // Widths of 0 and below become 1.
    p->Width = width < 1 ? 1 : width;
    p->Color = color & 0xFFFFFF;
    return p;
}

// Indexed by the stock object number. Slots that Stock does not fill stay 0, so GetStockObject
// answers 0 for them.
struct TStockObjects {
    HGDIOBJ Handles[DEFAULT_GUI_FONT + 1] = {};
};

// Creates and registers the stock objects once, on the first call. Nothing run by this initialiser
// may call Stock or GetStockObject, since re-entering a static's initialisation is undefined;
// NewDC does so and must stay out of it.
const TStockObjects& Stock()
{
    static const TStockObjects stock = [] {
        TStockObjects s;
        auto brush = [&](int index, UINT style, COLORREF c) {
            s.Handles[index] = RegisterGdiObject(NewBrush(style, c), true);
        };
        brush(WHITE_BRUSH, BS_SOLID, RGB(255, 255, 255));
        brush(LTGRAY_BRUSH, BS_SOLID, RGB(192, 192, 192));
        brush(GRAY_BRUSH, BS_SOLID, RGB(128, 128, 128));
        brush(DKGRAY_BRUSH, BS_SOLID, RGB(64, 64, 64));
        brush(BLACK_BRUSH, BS_SOLID, RGB(0, 0, 0));
        brush(NULL_BRUSH, BS_NULL, 0);
        auto pen = [&](int index, int style, COLORREF c) {
            s.Handles[index] = RegisterGdiObject(NewPen(style, 1, c), true);
        };
        pen(WHITE_PEN, PS_SOLID, RGB(255, 255, 255));
        pen(BLACK_PEN, PS_SOLID, 0);
        pen(NULL_PEN, PS_NULL, 0);
        s.Handles[SYSTEM_FONT] = StockFont(SYSTEM_FONT)->Handle;
        s.Handles[DEFAULT_GUI_FONT] = StockFont(DEFAULT_GUI_FONT)->Handle;
        return s;
    }();
    return stock;
}

// Fills all four object slots, because GetCurrentObject and GetDeviceCaps dereference them without
// a check.
std::shared_ptr<TGdiDC> NewDC()
{
    auto dc = std::make_shared<TGdiDC>();
    dc->S.Bitmap = StockBitmap();
    dc->S.Brush = Find<TGdiBrush>(GetStockObject(WHITE_BRUSH));
    dc->S.Pen = Find<TGdiPen>(GetStockObject(BLACK_PEN));
    dc->S.Font = StockFont(SYSTEM_FONT);
    return dc;
}

// The device area of a DC: its bitmap in device coordinates.
TPixRegion DeviceArea(const TGdiDC& dc)
{
    // A 200 x 100 bitmap with Origin (10, 20) covers (-10, -20, 190, 80) in device coordinates.
    RECT b = dc.S.Bitmap ? dc.S.Bitmap->Bounds() : RECT{};
    return TPixRegion(RECT{b.left - dc.Origin.x, b.top - dc.Origin.y, b.right - dc.Origin.x, b.bottom - dc.Origin.y});
}

// Callers change the clip first and then come here: the DC must learn of the change before its
// draw region is asked for the resulting type.
int ClipResult(TGdiDC& dc)
{
    dc.ClipChanged();
    return dc.DrawRegion().Type();
}

} // namespace

namespace detail {

// The first call creates both fonts, whichever is asked for. Any index other than DEFAULT_GUI_FONT
// gets the system font.
std::shared_ptr<TGdiFont> StockFont(int index)
{
    auto make = [](const char16_t* face, LONG height, LONG weight) {
        auto f = std::make_shared<TGdiFont>();
        // By the LOGFONT convention a positive height is that of the cell and a negative one that
        // of the characters.
        f->Log.lfHeight = height;
        f->Log.lfWeight = weight;
        std::u16string_view name(face);
        std::copy(name.begin(), name.end(), f->Log.lfFaceName);
        RegisterGdiObject(f, true);
        return f;
    };
    static const std::shared_ptr<TGdiFont> system = make(u"System", 16, FW_BOLD);
    static const std::shared_ptr<TGdiFont> gui = make(u"MS Shell Dlg", -11, FW_NORMAL);
    return index == DEFAULT_GUI_FONT ? gui : system;
}

} // namespace detail

// The argument is ignored: each new memory DC starts with the same stock objects.
HDC CreateCompatibleDC(HDC)
{
    return RegisterGdiObject(NewDC());
}

// Answers 0 when the surface is not a bitmap. An unknown or null visible region is no error; the
// DC then gets no visible region.
HDC CreateSurfaceDC(HBITMAP surface, POINT origin, HRGN visible)
{
    auto bmp = Find<TGdiBitmap>(surface);
    if (!bmp)
        return 0;
    auto dc = NewDC();
    // This flag makes SelectObject refuse other bitmaps and RestoreDC keep the current one, so the
    // DC stays tied to its surface.
    dc->IsMemory = false;
    dc->S.Bitmap = bmp;
    dc->Origin = origin;
    if (auto rgn = Find<TGdiRegion>(visible)) {
        dc->HasVisible = true;
        dc->Visible = rgn->Region;
    }
    return RegisterGdiObject(dc);
}

BOOL DeleteDC(HDC hdc)
{
    return UnregisterGdiObject(hdc, TGdiKind::DC);
}

// Puts the object into the slot for its kind and answers the handle it replaces. The slot shares
// ownership, so a selected object lives on even after its handle is deleted.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj)
{
    auto dc = Find<TGdiDC>(hdc);
    auto o = FindGdiObject(obj);
    if (!dc || !o)
        return 0;
    auto swap = [&](auto& slot) {
        using T = typename std::remove_reference_t<decltype(slot)>::element_type;
        HGDIOBJ old = slot ? slot->Handle : 0;
        // The cast relies on the switch below, which passes a slot of the type that Kind stands
        // for.
        slot = std::static_pointer_cast<T>(o);
        return old;
    };
    switch (o->Kind) {
    case TGdiKind::Bitmap: {
        if (!dc->IsMemory)
            return 0;
        HGDIOBJ old = swap(dc->S.Bitmap);
        // The bitmap's bounds limit drawing, so the clip has to be worked out again for the new
        // one.
        dc->ClipChanged();
        return old;
    }
    case TGdiKind::Brush: return swap(dc->S.Brush);
    case TGdiKind::Pen: return swap(dc->S.Pen);
    case TGdiKind::Font: return swap(dc->S.Font);
    // For a region the answer is the type of the resulting region, not a previous handle.
    case TGdiKind::Region: return HGDIOBJ(SelectClipRgn(hdc, obj));
    default: return 0;
    }
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type)
{
    auto dc = Find<TGdiDC>(hdc);
    if (!dc)
        return 0;
    switch (type) {
    case OBJ_BITMAP: return dc->S.Bitmap->Handle;
    case OBJ_BRUSH: return dc->S.Brush->Handle;
    case OBJ_PEN: return dc->S.Pen->Handle;
    case OBJ_FONT: return dc->S.Font->Handle;
    default: return 0;
    }
}

HGDIOBJ GetStockObject(int index)
{
    if (index < 0 || index > DEFAULT_GUI_FONT)
        return 0;
    return Stock().Handles[index];
}

BOOL DeleteObject(HGDIOBJ obj)
{
    auto o = FindGdiObject(obj);
    if (!o || o->Kind == TGdiKind::DC)
        return false;
    // Deleting a stock object succeeds but leaves it registered, since its handle is shared by all
    // users. DCs are turned away above and go through DeleteDC.
    return o->Stock || UnregisterGdiObject(obj, o->Kind);
}

DWORD GetObjectType(HGDIOBJ obj)
{
    auto o = FindGdiObject(obj);
    if (!o)
        return 0;
    switch (o->Kind) {
    case TGdiKind::Bitmap: return OBJ_BITMAP;
    case TGdiKind::Brush: return OBJ_BRUSH;
    case TGdiKind::Pen: return OBJ_PEN;
    case TGdiKind::Font: return OBJ_FONT;
    case TGdiKind::Region: return OBJ_REGION;
    case TGdiKind::DC: return static_cast<TGdiDC&>(*o).IsMemory ? OBJ_MEMDC : OBJ_DC;
    }
    return 0;
}

int GetObjectW(HGDIOBJ obj, int size, void* buffer)
{
    auto o = FindGdiObject(obj);
    if (!o)
        return 0;
    // Without a buffer the answer is the size needed; a buffer that is too small gets nothing and
    // the answer 0.
    auto give = [&](const auto& value) {
        int needed = int(sizeof value);
        if (!buffer)
            return needed;
        if (size < needed)
            return 0;
        std::memcpy(buffer, &value, sizeof value);
        return needed;
    };
    switch (o->Kind) {
    case TGdiKind::Bitmap: {
        auto& b = static_cast<TGdiBitmap&>(*o);
        DIBSECTION ds;
        ds.dsBm.bmWidth = b.Width;
        ds.dsBm.bmHeight = b.Height;
        ds.dsBm.bmWidthBytes = b.Stride;
        ds.dsBm.bmPlanes = 1;
        ds.dsBm.bmBitsPixel = WORD(b.BitCount);
        ds.dsBm.bmBits = b.Bits;
        ds.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
        ds.dsBmih.biWidth = b.Width;
        // The negative height states that rows run top-down.
        ds.dsBmih.biHeight = -b.Height;
        ds.dsBmih.biPlanes = 1;
        ds.dsBmih.biBitCount = WORD(b.BitCount);
        ds.dsBmih.biCompression = BI_RGB;
        ds.dsBmih.biSizeImage = DWORD(b.Stride) * DWORD(b.Height);
        // A buffer too small for a DIBSECTION gets just its leading BITMAP part. Without a buffer
        // the size of the full DIBSECTION is reported.
        if (buffer && size < int(sizeof ds))
            return give(ds.dsBm);
        return give(ds);
    }
    case TGdiKind::Brush: {
        auto& b = static_cast<TGdiBrush&>(*o);
        return give(LOGBRUSH{b.Style, b.Color, 0});
    }
    case TGdiKind::Pen: {
        auto& p = static_cast<TGdiPen&>(*o);
        return give(LOGPEN{UINT(p.Style), POINT{p.Width, 0}, p.Color});
    }
    case TGdiKind::Font: return give(static_cast<TGdiFont&>(*o).Log);
    default: return 0;
    }
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    return RegisterGdiObject(NewBrush(BS_SOLID, color));
}

HBRUSH CreatePatternBrush(HBITMAP hbmp)
{
    auto src = Find<TGdiBitmap>(hbmp);
    if (!src)
        return 0;
    // The brush gets its own 32-bit copy, so drawing on the source bitmap or deleting it later
    // does not alter the pattern.
    auto copy = NewBitmap(src->Width, src->Height, 32);
    if (!copy)
        return 0;
    for (Integer y = 0; y < src->Height; ++y)
        ReadRow32(*src, 0, y, src->Width, copy->Row32(y));
    auto b = NewBrush(BS_PATTERN, 0);
    b->Pattern = copy;
    return RegisterGdiObject(b);
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush)
{
    // Pattern brushes are refused here; they come from CreatePatternBrush.
    if (!brush || (brush->lbStyle != BS_SOLID && brush->lbStyle != BS_NULL))
        return 0;
    return RegisterGdiObject(NewBrush(brush->lbStyle, brush->lbColor));
}

HPEN CreatePen(int style, int width, COLORREF color)
{
    int s = style & PS_STYLE_MASK;
    if (s > PS_INSIDEFRAME)
        return 0;
    return RegisterGdiObject(NewPen(s, width, color));
}

int SaveDC(HDC hdc)
{
    auto dc = Find<TGdiDC>(hdc);
    if (!dc)
        return 0;
    // Copies the whole state, including shared ownership of the selected objects. The answer is
    // the new depth, 1 for the first save, and can be passed to RestoreDC.
    dc->Saved.push_back(dc->S);
    return int(dc->Saved.size());
}

BOOL RestoreDC(HDC hdc, int saved)
{
    auto dc = Find<TGdiDC>(hdc);
    if (!dc)
        return false;
    int depth = int(dc->Saved.size());
    // Positive values name a depth, negative ones count back from the top: at depth 3, -1 means 3
    // and -3 means 1, while -4 gives 0 and fails.
    int target = saved > 0 ? saved : depth + saved + 1; // the depth whose state comes back
    if (saved == 0 || target < 1 || target > depth)
        return false;
    // Moved straight into place; what it replaces leaves with the states
    // above it.
    TDCState& state = dc->Saved[size_t(target - 1)];
    // A surface DC keeps the bitmap it has now, whatever the saved state held.
    if (!dc->IsMemory)
        state.Bitmap = dc->S.Bitmap;
    // state refers into Saved, so it must be moved out before the resize destroys it.
    dc->S = std::move(state);
    dc->Saved.resize(size_t(target - 1));
    return true;
}

namespace {

// Shared body of the setters: stores value in the chosen field and answers the old one, or failure
// for an unknown DC. T is named by the caller because the field may have another type.
template <class T, class Field>
T Exchange(HDC hdc, Field TDCState::*field, T value, T failure)
{
    auto dc = Find<TGdiDC>(hdc);
    if (!dc)
        return failure;
    T old = T(dc->S.*field);
    dc->S.*field = value;
    return old;
}

template <class T, class Field>
T Read(HDC hdc, Field TDCState::*field, T failure)
{
    auto dc = Find<TGdiDC>(hdc);
    return dc ? T(dc->S.*field) : failure;
}

} // namespace

COLORREF SetTextColor(HDC hdc, COLORREF color)
{
    // The mask clears the top byte, so a colour stored here can never be mistaken for CLR_INVALID
    // when it is handed back later.
    return Exchange<COLORREF>(hdc, &TDCState::TextColor, color & 0xFFFFFF, CLR_INVALID);
}

COLORREF GetTextColor(HDC hdc)
{
    return Read<COLORREF>(hdc, &TDCState::TextColor, CLR_INVALID);
}

COLORREF SetBkColor(HDC hdc, COLORREF color)
{
    return Exchange<COLORREF>(hdc, &TDCState::BkColor, color & 0xFFFFFF, CLR_INVALID);
}

COLORREF GetBkColor(HDC hdc)
{
    return Read<COLORREF>(hdc, &TDCState::BkColor, CLR_INVALID);
}

int SetBkMode(HDC hdc, int mode)
{
    // An unsupported mode answers 0 and leaves the DC as it was; 0 is not a valid mode itself. The
    // setters below follow the same pattern.
    if (mode != TRANSPARENT && mode != OPAQUE)
        return 0;
    return Exchange<int>(hdc, &TDCState::BkMode, mode, 0);
}

int GetBkMode(HDC hdc)
{
    return Read<int>(hdc, &TDCState::BkMode, 0);
}

int SetROP2(HDC hdc, int mode)
{
    // Only these three raster operations are accepted.
    if (mode != R2_COPYPEN && mode != R2_NOT && mode != R2_XORPEN)
        return 0;
    return Exchange<int>(hdc, &TDCState::Rop2, mode, 0);
}

int GetROP2(HDC hdc)
{
    return Read<int>(hdc, &TDCState::Rop2, 0);
}

int SetStretchBltMode(HDC hdc, int mode)
{
    if (mode < BLACKONWHITE || mode > HALFTONE)
        return 0;
    return Exchange<int>(hdc, &TDCState::StretchMode, mode, 0);
}

int GetStretchBltMode(HDC hdc)
{
    return Read<int>(hdc, &TDCState::StretchMode, 0);
}

namespace {

BOOL SetPoint(HDC hdc, POINT TDCState::*field, POINT value, POINT* old)
{
    auto dc = Find<TGdiDC>(hdc);
    if (!dc)
        return false;
    // Passing null for old is allowed when the caller has no use for the previous point.
    if (old)
        *old = dc->S.*field;
    dc->S.*field = value;
    return true;
}

BOOL GetPoint(HDC hdc, POINT TDCState::*field, POINT* value)
{
    auto dc = Find<TGdiDC>(hdc);
    if (!dc || !value)
        return false;
    *value = dc->S.*field;
    return true;
}

} // namespace

BOOL SetWindowOrgEx(HDC hdc, int x, int y, POINT* old)
{
    return SetPoint(hdc, &TDCState::WindowOrg, POINT{x, y}, old);
}

BOOL GetWindowOrgEx(HDC hdc, POINT* org)
{
    return GetPoint(hdc, &TDCState::WindowOrg, org);
}

BOOL OffsetWindowOrgEx(HDC hdc, int dx, int dy, POINT* old)
{
    POINT org;
    if (!GetWindowOrgEx(hdc, &org))
        return false;
    // An origin of (5, 5) moved by (3, -2) becomes (8, 3). SetWindowOrgEx hands the former origin
    // to old.
    return SetWindowOrgEx(hdc, org.x + dx, org.y + dy, old);
}

BOOL SetBrushOrgEx(HDC hdc, int x, int y, POINT* old)
{
    return SetPoint(hdc, &TDCState::BrushOrg, POINT{x, y}, old);
}

BOOL GetBrushOrgEx(HDC hdc, POINT* org)
{
    return GetPoint(hdc, &TDCState::BrushOrg, org);
}

int SelectClipRgn(HDC hdc, HRGN rgn)
{
    return ExtSelectClipRgn(hdc, rgn, RGN_COPY);
}

// Combines the region with the current clip in device coordinates; the window origin is not
// applied. The result is the type of the new draw region, or ERROR.
int ExtSelectClipRgn(HDC hdc, HRGN rgn, int mode)
{
    auto dc = Find<TGdiDC>(hdc);
    if (!dc)
        return ERROR;
    auto r = Find<TGdiRegion>(rgn);
    if (!r) {
        // A null region with RGN_COPY removes the clip. A null region in another mode, or a handle
        // that is not a region, is an error.
        if (mode != RGN_COPY || rgn)
            return ERROR;
        dc->S.HasClip = false;
        dc->S.Clip.Clear();
        return ClipResult(*dc);
    }
    // Without a clip the whole bitmap is the starting point: on a 100 x 100 bitmap, RGN_DIFF with
    // (0, 0, 50, 100) leaves (50, 0, 100, 100). Working on a local region keeps the DC unchanged
    // if the mode is unknown.
    TPixRegion current = dc->S.HasClip ? dc->S.Clip : DeviceArea(*dc);
    switch (mode) {
    case RGN_COPY: current = r->Region; break;
    case RGN_AND: current.Intersect(r->Region); break;
    case RGN_OR: current.Union(r->Region); break;
    case RGN_XOR: current.Xor(r->Region); break;
    case RGN_DIFF: current.Subtract(r->Region); break;
    default: return ERROR;
    }
    dc->S.HasClip = true;
    dc->S.Clip = current;
    return ClipResult(*dc);
}

// Answers -1 for a bad handle, 0 when no clip is set, in which case the region is left alone, and
// 1 when it was filled.
int GetClipRgn(HDC hdc, HRGN rgn)
{
    auto dc = Find<TGdiDC>(hdc);
    auto r = Find<TGdiRegion>(rgn);
    if (!dc || !r)
        return -1;
    if (!dc->S.HasClip)
        return 0;
    r->Region = dc->S.Clip;
    return 1;
}

int GetClipBox(HDC hdc, RECT* box)
{
    auto dc = Find<TGdiDC>(hdc);
    if (!dc || !box)
        return ERROR;
    const TPixRegion& area = dc->DrawRegion();
    if (area.IsEmpty()) {
        *box = RECT{};
        return NULLREGION;
    }
    RECT b = area.Bounds();
    // Leads from surface back to logical coordinates: with WindowOrg.x 5 and Origin.x 10, a
    // surface x of 30 becomes 25.
    int dx = dc->S.WindowOrg.x - dc->Origin.x;
    int dy = dc->S.WindowOrg.y - dc->Origin.y;
    *box = RECT{b.left + dx, b.top + dy, b.right + dx, b.bottom + dy};
    return area.Type();
}

// Gives direct access to the pixels of a logical rectangle, or nullptr when the caller has to draw
// by other means. The pointer does not keep the bitmap alive, and pitch is set only on success.
uint32_t* DrawablePixels(HDC hdc, const RECT& r, int* pitch)
{
    auto dc = Find<TGdiDC>(hdc);
    if (!dc || !dc->S.Bitmap || dc->S.Bitmap->BitCount != 32 || r.left >= r.right || r.top >= r.bottom)
        return nullptr;
    const RECT s = dc->ToSurface(r);
    pixman_box32_t box{s.left, s.top, s.right, s.bottom};
    // A partial overlap is not enough: the caller writes without clipping, so the whole rectangle
    // must lie inside the draw region.
    if (pixman_region32_contains_rectangle(dc->DrawRegion().Raw(), &box) != PIXMAN_REGION_IN)
        return nullptr;
    const TGdiBitmap& bmp = *dc->S.Bitmap;
    *pitch = bmp.Stride / 4;
    return bmp.Row32(s.top) + s.left;
}

namespace {

// Subtracts only WindowOrg, which gives the device coordinates in which S.Clip is kept; Origin
// must not be added here.
RECT LogicalRectToDevice(const TGdiDC& dc, int left, int top, int right, int bottom)
{
    RECT r = NormalizedRect(RECT{left, top, right, bottom});
    return RECT{r.left - dc.S.WindowOrg.x, r.top - dc.S.WindowOrg.y, r.right - dc.S.WindowOrg.x,
                r.bottom - dc.S.WindowOrg.y};
}

} // namespace

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    auto dc = Find<TGdiDC>(hdc);
    if (!dc)
        return ERROR;
    const RECT r = LogicalRectToDevice(*dc, left, top, right, bottom);
    // A DC without a clip takes the rectangle itself; otherwise a clip of (0, 0, 50, 50) and (25,
    // 25, 100, 100) leave (25, 25, 50, 50).
    if (dc->S.HasClip)
        dc->S.Clip.Intersect(r);
    else
        dc->S.Clip.SetRect(r);
    dc->S.HasClip = true;
    // The clip can only have shrunk to within r, so the DC is told of the narrowing instead of a
    // general change as in ClipResult.
    dc->ClipNarrowed(r);
    return dc->DrawRegion().Type();
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    auto dc = Find<TGdiDC>(hdc);
    if (!dc)
        return ERROR;
    // Subtracting needs something to subtract from, so an unset clip first becomes the whole
    // device area.
    if (!dc->S.HasClip)
        dc->S.Clip = DeviceArea(*dc);
    dc->S.Clip.Subtract(TPixRegion(LogicalRectToDevice(*dc, left, top, right, bottom)));
    dc->S.HasClip = true;
    return ClipResult(*dc);
}

BOOL RectVisible(HDC hdc, const RECT* r)
{
    auto dc = Find<TGdiDC>(hdc);
    // Any overlap counts; the rectangle need not be fully visible.
    return dc && r && dc->DrawRegion().Overlaps(dc->ToSurface(*r));
}

BOOL PtVisible(HDC hdc, int x, int y)
{
    auto dc = Find<TGdiDC>(hdc);
    return dc && dc->DrawRegion().Contains(dc->DevX(x), dc->DevY(y));
}

int GetDeviceCaps(HDC hdc, int index)
{
    auto dc = Find<TGdiDC>(hdc);
    if (!dc)
        return 0;
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY: return ScreenLogPixels();
    // The size reported is that of the selected bitmap, whereas the resolution above is one value
    // for the whole process.
    case HORZRES: return dc->S.Bitmap->Width;
    case VERTRES: return dc->S.Bitmap->Height;
    case BITSPIXEL: return dc->S.Bitmap->BitCount;
    case PLANES: return 1;
    default: return 0;
    }
}

void SetScreenLogPixels(int dpi)
{
    // Zero and negative values restore the default of 96.
    GScreenLogPixels.store(dpi > 0 ? dpi : 96);
}

int ScreenLogPixels()
{
    return GScreenLogPixels.load();
}

BOOL GdiFlush()
{
    return true;
}
