/*
 * Keeps equally sized images in one pixel buffer, FPixels, one after another as top-down rows of
 * premultiplied 32-bit pixels. Adding and replacing go through Store, which converts a bitmap to
 * that form; drawing copies one image into the cached bitmap FDrawSource, adjusts it there and
 * blends it onto the canvas. Changes end in Change, which tells the registered links and OnChange,
 * or waits for the outermost EndUpdate while an update is open.
 */
#include "platform/vcl/ImgList.h"

#include <algorithm>

#include "platform/gfx/Gdi.h"

IMPLEMENT_CLASS(TChangeLink)
IMPLEMENT_CLASS(TCustomImageList)
IMPLEMENT_CLASS(TImageList, [](TClassBuilder<TImageList>& c) {
    c.Property(u"BkColor", &TImageList::BkColor, &TImageList::SetBkColor).Type(TColorTypeInfo()).Default(clNone);
    c.Property(u"BlendColor", &TImageList::BlendColor, &TImageList::SetBlendColor).Type(TColorTypeInfo()).Default(clNone);
    c.Property(u"ColorDepth", &TImageList::ColorDepth, &TImageList::SetColorDepth).Default(cd24Bit);
    c.Property(u"DrawingStyle", &TImageList::DrawingStyle, &TImageList::SetDrawingStyle).Default(dsNormal);
    c.Property(u"Height", &TImageList::Height, &TImageList::SetHeight).Default(16);
    c.Property(u"ImageType", &TImageList::ImageType, &TImageList::SetImageType).Default(itImage);
    c.Property(u"Masked", &TImageList::Masked, &TImageList::SetMasked).Default(true);
    c.Property(u"Width", &TImageList::Width, &TImageList::SetWidth).Default(16);
    c.Property(u"OnChange", &TImageList::OnChange);
})

namespace {

constexpr Integer MaxImageSide = 32768;

// Scales each colour channel by alpha, rounding to nearest, and keeps the alpha byte: a channel of
// 200 at alpha 128 becomes 100. Alpha 0 gives 0 for the whole pixel.
uint32_t Premultiply(uint32_t px)
{
    const uint32_t a = px >> 24;
    if (a == 255)
        return px;
    uint32_t out = px & 0xFF000000;
    for (int shift = 0; shift < 24; shift += 8)
        out |= ((((px >> shift) & 0xFF) * a + 127) / 255) << shift;
    return out;
}

// Opaque or transparent, for lists of less than 32 bits.
uint32_t Binarize(uint32_t px)
{
    const uint32_t a = px >> 24;
    if (a < 128)
        return 0;
    if (a == 255)
        return px;
    uint32_t out = 0xFF000000;
    // Undoes the premultiplication, since the pixel becomes fully opaque: a channel of 100 at
    // alpha 128 goes back to 199. The cap at 255 catches channels larger than their alpha, which
    // would spill into the next byte.
    for (int shift = 0; shift < 24; shift += 8)
        out |= std::min<uint32_t>(255, (((px >> shift) & 0xFF) * 255 + a / 2) / a) << shift;
    return out;
}

// The bitmap's pixels as 32-bit BGRA rows (24- and 1-bit pixels with alpha 0).
std::vector<uint32_t> ReadPixels(TBitmap* image)
{
    const Integer w = image->Width(), h = image->Height();
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    // A negative height asks for top-down rows, so row y starts at y * w; 32-bit rows need no
    // padding, which lets the vector be exactly w * h long.
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC dc = CreateCompatibleDC(0);
    GetDIBits(dc, image->Handle(), 0, UINT(h), pixels.data(), &info, DIB_RGB_COLORS);
    DeleteDC(dc);
    return pixels;
}

} // namespace

// --- TChangeLink ------------------------------------------------------------------

TChangeLink::~TChangeLink()
{
    // Leaves the list's client table, which would otherwise keep a pointer to a destroyed link.
    if (FSender)
        FSender->UnRegisterChanges(this);
}

void TChangeLink::Change()
{
    if (OnChange)
        OnChange(FSender);
}

// --- TCustomImageList -------------------------------------------------------------

TCustomImageList::TCustomImageList(TComponent* AOwner) : TComponent(AOwner) {}

TCustomImageList::~TCustomImageList()
{
    // Links may outlive the list; with the sender cleared, their destructors don't call back into
    // it.
    for (TChangeLink* link : FClients)
        link->SetSender(nullptr);
    Free(FDrawSource);
}

void TCustomImageList::Assign(TPersistent* Source)
{
    auto* list = dynamic_cast<TCustomImageList*>(Source);
    if (!list) {
        inherited::Assign(Source);
        return;
    }
    // Size, count and pixels must be copied together, because an image's offset in FPixels is
    // computed from them. The registered links and OnChange stay this list's own.
    FWidth = list->FWidth;
    FHeight = list->FHeight;
    FCount = list->FCount;
    FPixels = list->FPixels;
    FColorDepth = list->FColorDepth;
    FMasked = list->FMasked;
    FBkColor = list->FBkColor;
    FBlendColor = list->FBlendColor;
    FDrawingStyle = list->FDrawingStyle;
    FImageType = list->FImageType;
    Change();
}

void TCustomImageList::SetSize(Integer AWidth, Integer AHeight)
{
    // Sides of at least 1 also keep the division by FWidth in Store valid.
    if (AWidth < 1 || AHeight < 1 || AWidth > MaxImageSide || AHeight > MaxImageSide)
        throw EInvalidOperation(SInvalidImageSize);
    if (AWidth == FWidth && AHeight == FHeight)
        return;
    FWidth = AWidth;
    FHeight = AHeight;
    // The stored images are laid out for the old size and can't be reinterpreted, so a new size
    // empties the list. The draw bitmap is freed here because Change returns before its own size
    // check while an update is open.
    FCount = 0;
    FPixels.clear();
    FreeAndNil(FDrawSource);
    Change();
}

void TCustomImageList::CheckIndex(Integer index) const
{
    if (index < 0 || index >= FCount)
        throw EInvalidOperation(SImageIndexError);
}

// Converts the bitmap into count images starting at slot index, cutting it from left to right, and
// returns how many were written. It leaves FCount alone: the adding methods add the result, the
// replacing ones ignore it. A negative count means as many whole images as fit across, but at
// least one: a 50-pixel strip at width 16 gives 3 and drops the last 2 columns.
Integer TCustomImageList::Store(Integer index, Integer count, TBitmap* image, TColor maskColor)
{
    const Integer w = image->Width(), h = image->Height();
    if (count < 0)
        count = std::max(1, w / FWidth);
    const std::vector<uint32_t> src = ReadPixels(image);

    bool useAlpha = false;
    const TPixelFormat format = image->PixelFormat();
    // Alpha counts only if some pixel has a non-zero one; a 32-bit bitmap that left the byte
    // unused would otherwise vanish, and is taken as opaque instead.
    if (maskColor == clNone && (format == pf32bit || format == pfDevice))
        useAlpha = std::any_of(src.begin(), src.end(), [](uint32_t px) { return (px >> 24) != 0; });
    const bool premultiplied = image->AlphaFormat() == afPremultiplied;
    if (maskColor == clDefault)
        maskColor = h > 0 ? TColor(src[size_t(h - 1) * size_t(w)] & 0xFFFFFF) : clNone;
    uint32_t key = 0;
    if (maskColor != clNone) {
        const COLORREF rgb = ColorToRGB(maskColor);
        // COLORREF holds red in the low byte, the pixels hold blue there, so the outer bytes swap:
        // 0x0000FF becomes 0xFF0000.
        key = ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF); // BGRA order
    }

    const size_t size = size_t(FWidth) * size_t(FHeight);
    // Grows only, so replacing an existing image leaves the buffer's length as it is.
    if (FPixels.size() < size_t(index + count) * size)
        FPixels.resize(size_t(index + count) * size);
    for (Integer n = 0; n < count; ++n) {
        uint32_t* dst = FPixels.data() + size_t(index + n) * size;
        // Clears the slot first: a bitmap smaller than the image size leaves transparent edges,
        // and nothing of a replaced image shows through.
        std::fill(dst, dst + size, 0u);
        const Integer x0 = n * FWidth;
        const Integer cols = std::clamp(w - x0, 0, FWidth), rows = std::min(h, FHeight);
        for (Integer y = 0; y < rows; ++y) {
            const uint32_t* s = src.data() + size_t(y) * size_t(w) + size_t(x0);
            uint32_t* d = dst + size_t(y) * size_t(FWidth);
            for (Integer x = 0; x < cols; ++x) {
                uint32_t px = s[x];
                // With a mask colour the source alpha is ignored: matching pixels become
                // transparent and the rest opaque. Without one, pixels are made opaque, or
                // premultiplied unless the bitmap already is.
                if (maskColor != clNone)
                    px = (px & 0xFFFFFF) == key ? 0 : (px | 0xFF000000);
                else if (!useAlpha)
                    px |= 0xFF000000;
                else if (!premultiplied)
                    px = Premultiply(px);
                // Depths below 32 bits store no partial transparency, so the reduction happens
                // here, once, on premultiplied pixels.
                d[x] = FColorDepth == cd32Bit ? px : Binarize(px);
            }
        }
    }
    return count;
}

// Returns the index of the first new image, or -1 without a notification for a null or empty
// bitmap. FCount is raised before Change, so handlers already see the new images.
Integer TCustomImageList::Add(TBitmap* Image, TBitmap* Mask)
{
    if (!Image || Image->Empty())
        return -1;
    const Integer first = FCount;
    FCount += Store(first, -1, Image, clNone);
    Change();
    return first;
}

Integer TCustomImageList::AddMasked(TBitmap* Image, TColor MaskColor)
{
    if (!Image || Image->Empty())
        return -1;
    const Integer first = FCount;
    FCount += Store(first, -1, Image, MaskColor);
    Change();
    return first;
}

// Draws the icon into a premultiplied bitmap of exactly the list's image size, then stores it as
// one image; an icon of another size is first drawn at its own size and stretched.
Integer TCustomImageList::AddIcon(TIcon* Image)
{
    if (!Image || Image->Empty())
        return -1;
    TBitmap bmp;
    bmp.SetPixelFormat(pf32bit);
    // Tells Store that the channels are already multiplied by alpha, so it doesn't do so a second
    // time.
    bmp.SetAlphaFormat(afPremultiplied);
    bmp.SetSize(FWidth, FHeight);
    if (Image->Width() == FWidth && Image->Height() == FHeight) {
        bmp.Canvas()->Draw(0, 0, Image);
    } else {
        // Premultiplied pixels scale without dark fringes.
        TBitmap icon;
        icon.SetPixelFormat(pf32bit);
        icon.SetAlphaFormat(afPremultiplied);
        icon.SetSize(Image->Width(), Image->Height());
        icon.Canvas()->Draw(0, 0, Image);
        HDC dc = bmp.Canvas()->Handle();
        SetStretchBltMode(dc, HALFTONE);
        StretchBlt(dc, 0, 0, FWidth, FHeight, icon.Canvas()->Handle(), 0, 0, icon.Width(), icon.Height(), SRCCOPY);
    }
    const Integer first = FCount;
    FCount += Store(first, 1, &bmp, clNone);
    Change();
    return first;
}

// Overwrites one slot with the bitmap's top-left part; wider bitmaps aren't split as in Add. Bad
// input throws here, where the adding methods return -1.
void TCustomImageList::Replace(Integer Index, TBitmap* Image, TBitmap* Mask)
{
    CheckIndex(Index);
    if (!Image || Image->Empty())
        throw EInvalidOperation(SReplaceImage);
    Store(Index, 1, Image, clNone);
    Change();
}

void TCustomImageList::ReplaceMasked(Integer Index, TBitmap* NewImage, TColor MaskColor)
{
    CheckIndex(Index);
    if (!NewImage || NewImage->Empty())
        throw EInvalidOperation(SReplaceImage);
    Store(Index, 1, NewImage, MaskColor);
    Change();
}

void TCustomImageList::Delete(Integer Index)
{
    CheckIndex(Index);
    const size_t size = size_t(FWidth) * size_t(FHeight);
    // Later images move down by one. With 16 by 16 images, deleting index 2 removes pixels 512 to
    // 767, and the old index 3 becomes 2.
    FPixels.erase(FPixels.begin() + ptrdiff_t(size_t(Index) * size), FPixels.begin() + ptrdiff_t(size_t(Index + 1) * size));
    --FCount;
    Change();
}

void TCustomImageList::Clear()
{
    FCount = 0;
    FPixels.clear();
    Change();
}

// Points into FPixels, so the pointer holds only until the list's images are next added, deleted
// or cleared.
const uint32_t* TCustomImageList::ImagePixels(Integer Index) const
{
    CheckIndex(Index);
    return FPixels.data() + size_t(Index) * size_t(FWidth) * size_t(FHeight);
}

bool TCustomImageList::GetBitmap(Integer Index, TBitmap* Image)
{
    if (!Image || Index < 0 || Index >= FCount)
        return false;
    // Emptied first, so the format changes apply to a bitmap without pixels.
    Image->SetSize(0, 0);
    Image->SetPixelFormat(pf32bit);
    Image->SetAlphaFormat(afPremultiplied);
    Image->SetSize(FWidth, FHeight);
    const uint32_t* src = ImagePixels(Index);
    // Copied row by row through ScanLine, so the code doesn't depend on how the bitmap orders its
    // rows in memory.
    for (Integer y = 0; y < FHeight; ++y)
        std::copy_n(src + size_t(y) * size_t(FWidth), FWidth, static_cast<uint32_t*>(Image->ScanLine(y)));
    Image->SetModified(true);
    return true;
}

void TCustomImageList::Draw(TCanvas* Canvas, Integer X, Integer Y, Integer Index, bool Enabled)
{
    Draw(Canvas, X, Y, Index, FDrawingStyle, FImageType, Enabled);
}

void TCustomImageList::Draw(TCanvas* Canvas, Integer X, Integer Y, Integer Index, TDrawingStyle ADrawingStyle,
                            TImageType AImageType, bool Enabled)
{
    // An index out of range draws nothing and raises no error, so callers may pass -1 for no
    // image.
    if (Canvas && Index >= 0 && Index < FCount)
        DoDraw(Index, Canvas, X, Y, DrawStyleOf(ADrawingStyle, AImageType), Enabled);
}

// Style carries the drawing style in its low byte and the image type in the next one. The image is
// rebuilt in FDrawSource on each call, so the stored pixels stay untouched by the mask and
// disabled looks.
void TCustomImageList::DoDraw(Integer Index, TCanvas* Canvas, Integer X, Integer Y, Cardinal Style, bool Enabled)
{
    if (!FDrawSource) {
        FDrawSource = New<TBitmap>();
        FDrawSource->SetPixelFormat(pf32bit);
        FDrawSource->SetAlphaFormat(afPremultiplied);
        FDrawSource->SetSize(FWidth, FHeight);
    }
    const bool mask = TImageType((Style >> 8) & 0xFF) == itMask;
    const uint32_t* src = ImagePixels(Index);
    for (Integer y = 0; y < FHeight; ++y) {
        const uint32_t* s = src + size_t(y) * size_t(FWidth);
        auto* d = static_cast<uint32_t*>(FDrawSource->ScanLine(y));
        for (Integer x = 0; x < FWidth; ++x) {
            uint32_t px = s[x];
            const uint32_t a = px >> 24;
            // The mask is tested first, so a disabled image drawn as a mask still comes out black.
            if (mask) {
                // The mask draws black where the image covers.
                px = a ? 0xFF000000 : 0;
            } else if (!Enabled) {
                // Grey at half strength; the channels are premultiplied, so
                // the weighted sum stays within the alpha.
                const uint32_t b = px & 0xFF, g = (px >> 8) & 0xFF, r = (px >> 16) & 0xFF;
                // The weights add up to 256, which the shift divides out again. Opaque white gives
                // 255, halved to 127, and its alpha is halved to 127 too.
                const uint32_t l = ((r * 77 + g * 150 + b * 29) >> 8) / 2;
                px = ((a / 2) << 24) | (l << 16) | (l << 8) | l;
            }
            d[x] = px;
        }
    }
    const TDrawingStyle style = TDrawingStyle(Style & 0xFF);
    // Filled before the image is blended, so the background colour shows through its transparent
    // and partly transparent pixels.
    if (FBkColor != clNone && style == dsNormal) {
        const RECT r{X, Y, X + FWidth, Y + FHeight};
        HBRUSH brush = CreateSolidBrush(ColorToRGB(FBkColor));
        FillRect(Canvas->Handle(), &r, brush);
        DeleteObject(brush);
    }
    Canvas->Draw(X, Y, FDrawSource);
}

void TCustomImageList::SetColorDepth(TColorDepth Value)
{
    if (Value == FColorDepth)
        return;
    FColorDepth = Value;
    // Stored pixels were already reduced, or not, for the old depth, and lost alpha can't be
    // recovered, so the images are dropped; Clear also sends the notification.
    Clear();
}

void TCustomImageList::SetMasked(bool Value)
{
    if (Value == FMasked)
        return;
    FMasked = Value;
    Change();
}

void TCustomImageList::SetBkColor(TColor Value)
{
    if (Value == FBkColor)
        return;
    FBkColor = Value;
    Change();
}

void TCustomImageList::SetDrawingStyle(TDrawingStyle Value)
{
    if (Value == FDrawingStyle)
        return;
    FDrawingStyle = Value;
    Change();
}

void TCustomImageList::RegisterChanges(TChangeLink* Value)
{
    if (!Value)
        return;
    Value->SetSender(this);
    // A link registered twice is listed once and so hears of each change once.
    if (std::find(FClients.begin(), FClients.end(), Value) == FClients.end())
        FClients.push_back(Value);
}

void TCustomImageList::UnRegisterChanges(TChangeLink* Value)
{
    // A link that isn't listed here keeps its sender, which may be another list.
    auto it = std::find(FClients.begin(), FClients.end(), Value);
    if (it == FClients.end())
        return;
    FClients.erase(it);
    Value->SetSender(nullptr);
}

void TCustomImageList::BeginUpdate()
{
    ++FUpdateCount;
}

void TCustomImageList::EndUpdate()
{
    // Calls nest, and only the outermost one notifies: ten Adds between BeginUpdate and EndUpdate
    // cause one Change. An EndUpdate without a matching BeginUpdate does nothing.
    if (FUpdateCount > 0 && --FUpdateCount == 0 && FChanged) {
        FChanged = false;
        Change();
    }
}

void TCustomImageList::Change()
{
    if (FUpdateCount > 0) {
        FChanged = true;
        return;
    }
    // Comes before the loading test, so a draw bitmap of the wrong size is dropped even when
    // nobody is notified; DoDraw makes a new one when needed.
    if (FDrawSource && (FDrawSource->Width() != FWidth || FDrawSource->Height() != FHeight))
        FreeAndNil(FDrawSource);
    if (ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying))
        return;
    // Walks a copy, since a handler may register or unregister links and so alter FClients during
    // the loop.
    for (TChangeLink* link : std::vector<TChangeLink*>(FClients))
        link->Change();
    if (OnChange)
        OnChange(this);
}
