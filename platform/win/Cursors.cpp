/*
 * Keeps the program's mouse cursors and its one text caret. Loading a cursor gives a handle tied
 * to a shape number; SetCursor and ShowCursor turn the current handle back into its shape and pass
 * that, with the picture of an own cursor, to the back end. The caret is drawn by inverting pixels
 * of the top-level window's surface, so each drawing must be undone over the same area before
 * those pixels change. WindowLock() guards the state of both; the paint hooks and DropCaretOf at
 * the end do not take it, so their callers must hold it.
 */
#include "platform/win/Cursors.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>

#include "platform/classes/Resources.h"
#include "platform/gfx/Gdi.h"
#include "platform/win/WindowSystem.h"

namespace {
constexpr UINT_PTR SystemCursors[] = {IDC_ARROW,   IDC_IBEAM,  IDC_WAIT,    IDC_CROSS, IDC_UPARROW,
                                      IDC_SIZENWSE, IDC_SIZENESW, IDC_SIZEWE, IDC_SIZENS, IDC_SIZEALL,
                                      IDC_NO,       IDC_HAND,    IDC_APPSTARTING, IDC_HELP};

// Guarded by WindowLock(), like every call into the back end.
struct TCursorState {
    // Holds own shapes and NoCursorShape as well as system ones; CursorShape searches it by
    // handle.
    std::unordered_map<UINT_PTR, HCURSOR> Handles; // by shape
    std::unordered_map<std::u16string, HCURSOR> ByName; // cursor resources, names in lower case
    // Entries are not erased, and an unordered_map does not move its elements when it grows, so
    // the pointers ShowCurrent hands to the back end stay valid.
    std::unordered_map<UINT_PTR, TCursorPicture> Own; // the pictures of own shapes
    HCURSOR Current = 0;
    int ShowCount = 0;
};

TCursorState& Cursors()
{
    // Never deleted, so it stays usable while other static objects are destroyed at exit.
    static TCursorState* state = new TCursorState;
    return *state;
}

void ShowCurrent()
{
    TCursorState& s = Cursors();
    // A negative count shows no cursor but leaves Current alone, so the same cursor returns later.
    // CursorShape takes the window lock again while callers here already hold it, so the lock must
    // allow nesting.
    const TCursorShape shape = s.ShowCount >= 0 ? CursorShape(s.Current) : 0;
    const auto own = s.Own.find(shape);
    WindowBackend().SetCursor(shape, own != s.Own.end() ? &own->second : nullptr);
}

struct TCaret {
    HWND Wnd = 0;
    RECT Rect;      // client coordinates
    // Counts nested hides: two HideCaret calls need two ShowCaret calls.
    int Hidden = 1; // shown at 0
    bool Drawn = false;
    HWND DrawnRoot = 0;
    // The exact area that was inverted. Undraw must use this and not Rect, which may have changed
    // or been clipped since.
    TPixRegion DrawnArea; // top-level window coordinates
    // Set while a paint keeps the caret off the surface; kept apart from Hidden so that painting
    // does not disturb the program's count.
    bool PaintHidden = false;
    UINT BlinkTime = 530;
};

TCaret& Caret()
{
    static TCaret* caret = new TCaret;
    return *caret;
}

// Inverting twice gives the pixels back.
void Invert(TWnd& root, const TPixRegion& area)
{
    DIBSECTION dib{};
    if (!root.Surface || GetObject(root.Surface, sizeof dib, &dib) != sizeof dib)
        return;
    const int width = dib.dsBm.bmWidth;
    // The surface is a top-down DIB section, whose biHeight is negative.
    const int height = -dib.dsBmih.biHeight;
    auto* bits = static_cast<uint32_t*>(dib.dsBm.bmBits);
    // Boxes are cut to the surface, so an area remembered from before a resize cannot write
    // outside it. The mask flips the colours and leaves the top byte alone: 0xFF102030 becomes
    // 0xFFEFDFCF.
    for (const pixman_box32_t& b : area.Boxes())
        for (int y = std::max(b.y1, 0); y < std::min(b.y2, height); ++y)
            for (int x = std::max(b.x1, 0); x < std::min(b.x2, width); ++x)
                bits[size_t(y) * size_t(width) + size_t(x)] ^= 0x00FFFFFFu;
    PresentLocked(root, area.Bounds());
}

void Undraw(TCaret& c)
{
    if (!c.Drawn)
        return;
    // Cleared even when the window is gone, as its pixels went with it; left set, it would make
    // every later Draw return at once.
    c.Drawn = false;
    if (auto root = Lookup(c.DrawnRoot))
        Invert(*root, c.DrawnArea);
}

void Draw(TCaret& c)
{
    // Drawing twice would invert the pixels back and wipe the caret out, hence the test of Drawn.
    if (c.Drawn || c.Hidden > 0 || c.PaintHidden)
        return;
    auto wnd = Lookup(c.Wnd);
    if (!wnd || !IsOnScreen(*wnd))
        return;
    TWnd& root = RootOf(*wnd);
    const POINT origin = OriginInRoot(*wnd);
    const int dx = origin.x + wnd->Client.left, dy = origin.y + wnd->Client.top;
    // Moves the caret from client to top-level window coordinates: with origin (10, 20) and the
    // client area at (2, 3), the rectangle (5, 0, 6, 16) becomes (17, 23, 18, 39).
    TPixRegion area(RECT{c.Rect.left + dx, c.Rect.top + dy, c.Rect.right + dx, c.Rect.bottom + dy});
    area.Intersect(VisibleRegion(*wnd, true, StyleOf(*wnd) & WS_CLIPCHILDREN));
    // Drawn stays false on this path, so a later Undraw does not invert pixels that were never
    // touched.
    if (area.IsEmpty() || !EnsureSurface(root))
        return;
    c.Drawn = true;
    c.DrawnRoot = root.Handle;
    c.DrawnArea = area;
    Invert(root, area);
}

// A wnd of 0 stands for whichever window has the caret; without a caret the answer is false.
bool IsCaretWindow(HWND wnd) { return Caret().Wnd && (wnd == 0 || wnd == Caret().Wnd); }
} // namespace

HCURSOR LoadCursor(HINSTANCE instance, UINT_PTR cursorId)
{
    const bool known = std::find(std::begin(SystemCursors), std::end(SystemCursors), cursorId) != std::end(SystemCursors);
    if (instance || !known) {
        errno = ENOENT;
        return 0;
    }
    TWindowGuard lock(WindowLock());
    // The first load creates the entry and later ones find it, so the same id always gives the
    // same handle.
    HCURSOR& handle = Cursors().Handles[cursorId];
    if (!handle)
        handle = NewHandleValue();
    return handle;
}

namespace {
std::uint32_t ReadLE(std::span<const Byte> AData, size_t AAt, size_t ASize)
{
    // Goes from the highest byte down, so the bytes 34 12 give 0x1234. The caller checks the
    // range, and ASize is at most 4.
    std::uint32_t value = 0;
    for (size_t i = ASize; i-- > 0;)
        value = value << 8 | AData[AAt + i];
    return value;
}

// The highest bit is the leftmost pixel: AX = 9 reads bit 6 of the second byte.
bool Bit(std::span<const Byte> ARow, size_t AX) { return ARow[AX / 8] >> (7 - AX % 8) & 1; }

// The picture of a cursor file's entry nearest 32 pixels; nullopt with errno
// set for bytes it cannot show.
std::optional<TCursorPicture> DecodeCursorFile(std::span<const Byte> AData)
{
    const auto fail = [](int AError) {
        errno = AError;
        return std::nullopt;
    };
    constexpr size_t DirSize = 6, EntrySize = 16, HeaderSize = 40;
    // The first field is reserved and 0; type 2 marks a cursor file, as 1 marks an icon file.
    if (AData.size() < DirSize + EntrySize || ReadLE(AData, 0, 2) != 0 || ReadLE(AData, 2, 2) != 2)
        return fail(EINVAL);
    const size_t count = ReadLE(AData, 4, 2);
    if (count == 0 || AData.size() < DirSize + count * EntrySize)
        return fail(EINVAL);
    size_t entry = DirSize;
    // Takes the first entry whose width byte is exactly 32, else the first entry of the file.
    for (size_t i = 0; i < count; ++i)
        if (AData[DirSize + i * EntrySize] == 32) {
            entry = DirSize + i * EntrySize;
            break;
        }
    TCursorPicture picture;
    picture.Hotspot = POINT{LONG(ReadLE(AData, entry + 4, 2)), LONG(ReadLE(AData, entry + 6, 2))};
    const size_t length = ReadLE(AData, entry + 8, 4);
    const size_t offset = ReadLE(AData, entry + 12, 4);
    // Testing offset first keeps the subtraction from wrapping around.
    if (offset > AData.size() || length > AData.size() - offset || length < 8)
        return fail(EINVAL);
    const std::span<const Byte> image = AData.subspan(offset, length);
    if (ReadLE(image, 0, 4) == 0x474E5089u) // a PNG picture
        return fail(ENOTSUP);
    if (length < HeaderSize)
        return fail(EINVAL);
    const size_t headerSize = ReadLE(image, 0, 4);
    const std::int32_t width = std::int32_t(ReadLE(image, 4, 4));
    // The stored height counts the colour rows and the mask rows together: a cursor 32 pixels high
    // says 64.
    const std::int32_t doubledHeight = std::int32_t(ReadLE(image, 8, 4));
    const std::uint32_t bitCount = ReadLE(image, 14, 2);
    // The limits on width and height also keep the size sums below small. Only uncompressed
    // pictures pass.
    if (headerSize < HeaderSize || headerSize > length || width <= 0 || width > 256 || doubledHeight <= 0 ||
        doubledHeight > 512 || doubledHeight % 2 != 0 || ReadLE(image, 16, 4) != 0)
        return fail(EINVAL);
    if (bitCount != 1 && bitCount != 32)
        return fail(ENOTSUP);
    const size_t w = size_t(width), h = size_t(doubledHeight) / 2;
    const size_t colors = ReadLE(image, 32, 4) ? ReadLE(image, 32, 4) : bitCount == 1 ? 2 : 0;
    if (bitCount == 1 ? colors != 2 : colors > 256)
        return fail(EINVAL);
    const size_t xorAt = headerSize + colors * 4;
    // Rows are padded to four bytes: 40 one-bit pixels take (40 + 31) / 32 * 4 = 8 bytes.
    const size_t xorStride = bitCount == 1 ? (w + 31) / 32 * 4 : w * 4;
    const size_t andAt = xorAt + xorStride * h;
    const size_t andStride = (w + 31) / 32 * 4;
    // This one test covers every row read below. A 32 by 32 one-bit cursor with a 40-byte header
    // needs 40 + 8 + 128 + 128 = 304 bytes.
    if (image.size() < andAt + andStride * h)
        return fail(EINVAL);
    if (picture.Hotspot.x >= width || picture.Hotspot.y >= LONG(h))
        return fail(EINVAL);

    picture.Width = width;
    picture.Height = int(h);
    picture.Pixels.resize(w * h);
    // Rows are stored bottom-up.
    const auto xorRow = [&](size_t y) { return image.subspan(xorAt + (h - 1 - y) * xorStride, xorStride); };
    const auto andRow = [&](size_t y) { return image.subspan(andAt + (h - 1 - y) * andStride, andStride); };
    // A 32-bit picture whose alpha bytes are all 0 carries no alpha at all; the mask then decides
    // which pixels are opaque, or the whole cursor would vanish.
    bool anyAlpha = false;
    if (bitCount == 32)
        for (size_t y = 0; y < h && !anyAlpha; ++y)
            for (size_t x = 0; x < w && !anyAlpha; ++x)
                anyAlpha = xorRow(y)[x * 4 + 3] != 0;
    for (size_t y = 0; y < h; ++y)
        for (size_t x = 0; x < w; ++x) {
            std::uint32_t& pixel = picture.Pixels[y * w + x];
            const bool keepsScreen = Bit(andRow(y), x);
            if (bitCount == 1) {
                const bool flips = Bit(xorRow(y), x);
                // An ARGB cursor cannot invert the screen: those pixels show black.
                const std::uint32_t rgb = keepsScreen ? 0 : ReadLE(image, headerSize + (flips ? 4 : 0), 4) & 0xFFFFFFu;
                pixel = keepsScreen && !flips ? 0 : 0xFF000000u | rgb;
            } else {
                const std::uint32_t bgra = ReadLE(xorRow(y), x * 4, 4);
                const std::uint32_t alpha = anyAlpha ? bgra >> 24 : keepsScreen ? 0 : 255;
                // Premultiplies with rounding and shifts the result back into place: colour 200 at
                // alpha 128 gives (25600 + 127) / 255 = 100.
                const auto mul = [&](int AShift) { return ((bgra >> AShift & 0xFF) * alpha + 127) / 255 << AShift; };
                pixel = alpha << 24 | mul(16) | mul(8) | mul(0);
            }
        }
    return picture;
}

std::u16string LowerName(std::u16string_view AName)
{
    std::u16string name(AName);
    for (char16_t& c : name)
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
    return name;
}
} // namespace

HCURSOR LoadCursor(HINSTANCE instance, const char16_t* cursorName)
{
    const auto data = cursorName ? FindResourceData(instance, cursorName, RT_CURSOR) : std::nullopt;
    if (!data) {
        errno = ENOENT;
        return 0;
    }
    const std::u16string name = LowerName(cursorName);
    {
        // The lock is let go before decoding, so another thread may register the same name
        // meanwhile; the second look at ByName below catches that.
        TWindowGuard lock(WindowLock());
        if (auto it = Cursors().ByName.find(name); it != Cursors().ByName.end())
            return it->second;
    }
    std::optional<TCursorPicture> picture = DecodeCursorFile(*data);
    if (!picture)
        return 0;
    const bool blank = std::all_of(picture->Pixels.begin(), picture->Pixels.end(),
                                   [](std::uint32_t pixel) { return pixel >> 24 == 0; });
    TWindowGuard lock(WindowLock());
    TCursorState& s = Cursors();
    HCURSOR& handle = s.ByName[name];
    if (handle)
        return handle;
    // Fully transparent cursors share one handle under NoCursorShape and take up no own shape or
    // picture.
    if (blank) {
        HCURSOR& none = s.Handles[NoCursorShape];
        if (!none)
            none = NewHandleValue();
        return handle = none;
    }
    handle = NewHandleValue();
    // Own never shrinks, so numbers are not used twice: the first own cursor gets 0x10000, the
    // next 0x10001.
    const TCursorShape shape = FirstOwnCursorShape + s.Own.size();
    s.Handles[shape] = handle;
    s.Own.emplace(shape, std::move(*picture));
    return handle;
}

// Nothing is freed, because every load of the same cursor shares one handle.
BOOL DestroyCursor(HCURSOR) { return 1; }

UINT_PTR CursorShape(HCURSOR cursor)
{
    if (!cursor)
        return 0;
    TWindowGuard lock(WindowLock());
    for (auto& [id, handle] : Cursors().Handles)
        if (handle == cursor)
            return id;
    // An unknown handle gives the same answer as no cursor.
    return 0;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    TWindowGuard lock(WindowLock());
    TCursorState& s = Cursors();
    const HCURSOR old = s.Current;
    if (cursor != old) {
        s.Current = cursor;
        ShowCurrent();
    }
    return old;
}

HCURSOR GetCursor()
{
    TWindowGuard lock(WindowLock());
    return Cursors().Current;
}

int ShowCursor(BOOL show)
{
    TWindowGuard lock(WindowLock());
    TCursorState& s = Cursors();
    s.ShowCount += show ? 1 : -1;
    // The cursor's visibility changes only between 0 and -1, so other counts need no call. Going
    // from 1 to 0 just sends the same shape again.
    if (s.ShowCount == 0 || s.ShowCount == -1)
        ShowCurrent();
    return s.ShowCount;
}

BOOL CreateCaret(HWND wnd, HBITMAP, int width, int height)
{
    if (!IsWindow(wnd)) {
        errno = EINVAL;
        return 0;
    }
    TWindowGuard lock(WindowLock());
    TCaret& c = Caret();
    // The old caret, perhaps in another window, must come off the screen before it is replaced.
    Undraw(c);
    c.Wnd = wnd;
    // A width or height of 0 becomes one pixel, so the caret can be seen.
    c.Rect = RECT{0, 0, std::max(width, 1), std::max(height, 1)};
    c.Hidden = 1;
    return 1;
}

BOOL DestroyCaret()
{
    TWindowGuard lock(WindowLock());
    TCaret& c = Caret();
    if (!c.Wnd)
        return 0;
    Undraw(c);
    c.Wnd = 0;
    return 1;
}

BOOL ShowCaret(HWND wnd)
{
    TWindowGuard lock(WindowLock());
    TCaret& c = Caret();
    if (!IsCaretWindow(wnd))
        return 0;
    // The count stops at 0, so extra ShowCaret calls do not pile up against a later HideCaret.
    if (c.Hidden > 0 && --c.Hidden == 0)
        Draw(c);
    return 1;
}

BOOL HideCaret(HWND wnd)
{
    TWindowGuard lock(WindowLock());
    TCaret& c = Caret();
    if (!IsCaretWindow(wnd))
        return 0;
    ++c.Hidden;
    Undraw(c);
    return 1;
}

BOOL SetCaretPos(int x, int y)
{
    TWindowGuard lock(WindowLock());
    TCaret& c = Caret();
    if (!c.Wnd)
        return 0;
    // Without this, Draw would see Drawn set and leave the caret at its old place.
    Undraw(c);
    c.Rect = RECT{x, y, x + (c.Rect.right - c.Rect.left), y + (c.Rect.bottom - c.Rect.top)};
    Draw(c);
    return 1;
}

BOOL GetCaretPos(POINT* point)
{
    TWindowGuard lock(WindowLock());
    const TCaret& c = Caret();
    if (!c.Wnd || !point)
        return 0;
    *point = POINT{c.Rect.left, c.Rect.top};
    return 1;
}

UINT GetCaretBlinkTime()
{
    TWindowGuard lock(WindowLock());
    return Caret().BlinkTime;
}

BOOL SetCaretBlinkTime(UINT milliseconds)
{
    TWindowGuard lock(WindowLock());
    Caret().BlinkTime = milliseconds;
    return 1;
}

void HideCaretForPaint(TWnd& root)
{
    TCaret& c = Caret();
    // Undraw clears Drawn but leaves DrawnRoot, by which ShowCaretAfterPaint knows its window. A
    // caret that was not drawn is left alone, so a second call during the same paint does nothing.
    if (c.Drawn && c.DrawnRoot == root.Handle) {
        Undraw(c);
        c.PaintHidden = true;
    }
}

void ShowCaretAfterPaint(TWnd& root)
{
    TCaret& c = Caret();
    if (c.PaintHidden && c.DrawnRoot == root.Handle) {
        // Must be cleared first, since Draw does nothing while it is set. Draw works out the area
        // anew, so a caret moved during the paint appears at its new position.
        c.PaintHidden = false;
        Draw(c);
    }
}

void DropCaretOf(TWnd& wnd)
{
    TCaret& c = Caret();
    auto caretWnd = Lookup(c.Wnd);
    if (caretWnd && IsDescendant(wnd, *caretWnd)) {
        // Needs the top-level window to be still found by Lookup; otherwise the inverted pixels
        // are not restored.
        Undraw(c);
        c.Wnd = 0;
    }
}
