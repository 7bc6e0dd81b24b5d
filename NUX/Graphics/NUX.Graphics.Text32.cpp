// 32-bit text: fonts with alpha and shadow, and the buffer renderer.
#include "NUX/Graphics/NUX.Graphics.Text32.h"
#include "platform/rtl/Geometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

// Draws text with an opacity of its own and an optional shadow onto a device context. The free
// routines at the end reject calls with nothing to show and pass the rest to one lazily made
// renderer, whose draw methods work out origin and target and end in Render. Render takes a buffer
// from a small cache, has GDI write the text there, turns grey into colour with alpha and blends
// the result. Fonts and shadows supply colours and margins and report changes upwards through
// Changed. The memory DC, the selected bitmap and the cache are shared between calls, so calls
// must not overlap.
IMPLEMENT_CLASS(TNUXFontShadow, [](TClassBuilder<TNUXFontShadow>& c) {
    // Static because the property keeps being given its address: the type record has to outlive
    // this lambda.
    static const TTypeInfo colorType = TypeInfo<Integer>()->WithName(u"TColor");
    c.Property(u"Blur", &TNUXFontShadow::Blur, &TNUXFontShadow::SetBlur).Stored(&TNUXFontShadow::IsBlurStored);
    c.Property(u"Color", &TNUXFontShadow::Color, &TNUXFontShadow::SetColor)
        .Type(&colorType)
        .Stored(&TNUXFontShadow::IsColorStored);
    c.Property(u"ColorAlpha", &TNUXFontShadow::ColorAlpha, &TNUXFontShadow::SetColorAlpha)
        .Stored(&TNUXFontShadow::IsColorAlphaStored);
    c.Property(u"Direction", &TNUXFontShadow::Direction, &TNUXFontShadow::SetDirection)
        .Stored(&TNUXFontShadow::IsDirectionStored);
    c.Property(u"Size", &TNUXFontShadow::Size, &TNUXFontShadow::SetSize).Stored(&TNUXFontShadow::IsSizeStored);
})
IMPLEMENT_CLASS(TNUXFont, [](TClassBuilder<TNUXFont>& c) {
    // Has to agree with the initial value of FColorAlpha in the class, which is 255 too.
    c.Property(u"ColorAlpha", &TNUXFont::ColorAlpha, &TNUXFont::SetColorAlpha).Default(255);
    c.Property(u"Shadow", &TNUXFont::Shadow, &TNUXFont::SetShadow);
})
IMPLEMENT_CLASS(TNUXTextBuffer)
IMPLEMENT_CLASS(TNUXTextRenderer)

namespace {

TNUXTextRenderer* SharedRenderer = nullptr;

// Made on first use, so a program that draws no such text creates no renderer.
TNUXTextRenderer* Renderer()
{
    if (!SharedRenderer)
        SharedRenderer = New<TNUXTextRenderer>();
    return SharedRenderer;
}

void FinalizeText32()
{
    // Sets the pointer to null as well, so a later call to Renderer would make a new renderer
    // instead of using a freed one.
    FreeAndNil(SharedRenderer);
}

// The bounds of the buffer's pixels with alpha; empty when there are none.
TRect InkBox(const TNUXTextBuffer& ABuffer)
{
    // Reads rgbReserved, so it gives the text's bounds only after Colorize has put alpha there.
    // Right and bottom are exclusive: a single pixel at (3, 2) gives {3, 2, 4, 3}.
    const Integer w = ABuffer.Width(), h = ABuffer.Height();
    // Starts inside out, so the first pixel found sets all four sides; if none is found the box
    // stays inverted and counts as empty.
    TRect box{w, h, 0, 0};
    for (Integer y = 0; y < h; ++y) {
        const TRGBQuad* row = ABuffer.Pixels() + y * w;
        for (Integer x = 0; x < w; ++x)
            if (row[x].rgbReserved)
                box = {std::min(box.Left, x), std::min(box.Top, y), std::max(box.Right, x + 1), y + 1};
    }
    return IsEmptyRect(box) ? TRect{} : box;
}

// (dx, dy) of each direction, in TNUXMarginZone order.
constexpr TPoint ShadowOffsets[] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, 0}, {1, -1}, {1, 1}, {0, 0}};

} // namespace

const TUnit NUXGraphicsText32Unit = {"NUX.Graphics.Text32", nullptr, FinalizeText32};

// --- TNUXFontShadow --------------------------------------------------------------

TNUXFontShadow::TNUXFontShadow(TNotifyEvent AChangeEvent)
{
    Reset();
    OnChange = AChangeEvent;
}

void TNUXFontShadow::Changed()
{
    if (OnChange)
        OnChange(this);
}

bool TNUXFontShadow::GetMasterShadow(TNUXFontShadow*&)
{
    return false;
}

// A master counts only when GetMasterShadow returns true and also sets the pointer. The getters
// call the master's own getters, so a chain of masters is followed to its end and must not form a
// loop.
TNUXFontShadow* TNUXFontShadow::Master()
{
    TNUXFontShadow* master = nullptr;
    return GetMasterShadow(master) && master ? master : nullptr;
}

void TNUXFontShadow::Reset()
{
    // The fields are written directly because each setter would mark the shadow overridden. The
    // result has no colour and alpha 0, so Assigned is false until both are set, unless a master
    // supplies values.
    FColor = clNone;
    FColorAlpha = 0;
    FDirection = mzRightBottom;
    FBlur = 0;
    FBlurSize = 0;
    FSize = 1;
    // Notifies by itself if the shadow was overridden, in which case listeners are told twice.
    SetOverriden(false);
    Changed();
}

void TNUXFontShadow::SetOverriden(bool value)
{
    if (value == FOverriden)
        return;
    FOverriden = value;
    Changed();
}

Integer TNUXFontShadow::Blur()
{
    TNUXFontShadow* m = Master();
    return m ? m->Blur() : FBlur;
}
Integer TNUXFontShadow::BlurSize()
{
    TNUXFontShadow* m = Master();
    return m ? m->BlurSize() : FBlurSize;
}
TColor TNUXFontShadow::Color()
{
    TNUXFontShadow* m = Master();
    return m ? m->Color() : FColor;
}
Byte TNUXFontShadow::ColorAlpha()
{
    TNUXFontShadow* m = Master();
    return m ? m->ColorAlpha() : FColorAlpha;
}
TNUXMarginZone TNUXFontShadow::Direction()
{
    TNUXFontShadow* m = Master();
    return m ? m->Direction() : FDirection;
}
Integer TNUXFontShadow::Size()
{
    TNUXFontShadow* m = Master();
    return m ? m->Size() : FSize;
}

void TNUXFontShadow::SetBlur(Integer value)
{
    // Marked before the comparison, so setting a value equal to the current one still makes the
    // shadow overridden, and the first such call notifies even if nothing else changes. The other
    // setters do the same.
    SetOverriden(true);
    value = std::clamp(value, 0, 50);
    if (value == FBlur)
        return;
    FBlur = value;
    // Tenths of a pixel rounded up to whole pixels for the margins: 1 and 10 give 1, 25 gives 3,
    // 50 gives 5. Render uses the unrounded 2.5 for 25 as its radius. FBlur and FBlurSize must
    // change together.
    FBlurSize = (value + 9) / 10;
    Changed();
}

void TNUXFontShadow::SetSize(Integer value)
{
    SetOverriden(true);
    // Out-of-range values go to the nearest end: 0 becomes 1 and 7 becomes 3.
    value = value < 2 ? 1 : value > 2 ? 3 : 2;
    if (value == Size())
        return;
    FSize = value;
    Changed();
}

void TNUXFontShadow::SetColor(TColor value)
{
    SetOverriden(true);
    if (value == FColor)
        return;
    FColor = value;
    Changed();
}

void TNUXFontShadow::SetColorAlpha(Byte value)
{
    SetOverriden(true);
    if (value == FColorAlpha)
        return;
    FColorAlpha = value;
    Changed();
}

void TNUXFontShadow::SetDirection(TNUXMarginZone value)
{
    SetOverriden(true);
    if (value == FDirection)
        return;
    FDirection = value;
    Changed();
}

void TNUXFontShadow::SetAlphaColor(TAlphaColor value)
{
    SetColor(AlphaColorToColor(value));
    SetColorAlpha(AlphaColorGetByte(value, 3));
}

bool TNUXFontShadow::Assigned()
{
    return Size() > 0 && ColorAlpha() > 0 && Color() != clNone;
}

void TNUXFontShadow::Assign(TPersistent* ASource)
{
    if (auto* source = dynamic_cast<TNUXFontShadow*>(ASource))
        AssignValues(source);
    else
        inherited::Assign(ASource);
}

// Reads through the getters, so values the source takes from a master are copied as plain values.
// Writing through the setters leaves this shadow overridden, even when the source holds only
// defaults, and lets SetBlur work out the blur size again.
void TNUXFontShadow::AssignValues(TNUXFontShadow* ASource)
{
    SetColor(ASource->Color());
    SetColorAlpha(ASource->ColorAlpha());
    SetDirection(ASource->Direction());
    SetSize(ASource->Size());
    SetBlur(ASource->Blur());
}

TRect TNUXFontShadow::GetTextExtends()
{
    TRect r;
    if (!Assigned())
        return r;
    const Integer blur = BlurSize();
    // Size 2 without blur needs 2 pixels; with Blur 25, whose BlurSize is 3, it needs 2 + 3 + 2 =
    // 7.
    const Integer e = Size() + blur + (blur > 0 ? Size() : 0);
    const TNUXMarginZone d = Direction();
    // Only the sides the shadow points to get the margin: right-bottom sets Right and Bottom and
    // leaves Left and Top at 0. The outline, mzClient, sets all four.
    if (d == mzLeftTop || d == mzTop || d == mzRightTop || d == mzClient)
        r.Top = e;
    if (d == mzLeftTop || d == mzLeft || d == mzLeftBottom || d == mzClient)
        r.Left = e;
    if (d == mzLeftBottom || d == mzBottom || d == mzRightBottom || d == mzClient)
        r.Bottom = e;
    if (d == mzRight || d == mzRightTop || d == mzRightBottom || d == mzClient)
        r.Right = e;
    return r;
}

// --- TNUXFont --------------------------------------------------------------------

TNUXFont::TNUXFont() : FShadow(New<TNUXFontShadow>())
{
    // Connected only after the shadow is built; from here on a change in the shadow counts as a
    // change of the font.
    FShadow->OnChange = TNotifyEvent(this, &TNUXFont::ShadowChanged);
}

TNUXFont::~TNUXFont()
{
    Free(FShadow);
}

void TNUXFont::Assign(TPersistent* ASource)
{
    inherited::Assign(ASource);
    if (auto* source = dynamic_cast<TNUXFont*>(ASource)) {
        SetColorAlpha(source->ColorAlpha());
        // Copies values into the font's own shadow and never shares the object, since each font
        // frees its shadow in its destructor.
        FShadow->Assign(source->Shadow());
    }
}

void TNUXFont::SetColorAlpha(Byte value)
{
    if (value == FColorAlpha)
        return;
    FColorAlpha = value;
    Changed();
}

void TNUXFont::SetAlphaColor(TAlphaColor value)
{
    SetColor(AlphaColorToColor(value));
    SetColorAlpha(AlphaColorGetByte(value, 3));
}

TSize TNUXFont::MeasureSize(std::u16string_view S)
{
    TSize size;
    MeasureTextWithFont(this, S, size);
    // Text without extent keeps its size and gets no margins. Otherwise a 40 x 13 text with an
    // unblurred right-bottom shadow of size 2 measures 42 x 15.
    if (size.cx != 0 && size.cy != 0) {
        const TRect e = FShadow->GetTextExtends();
        size.cx += e.Left + e.Right;
        size.cy += e.Top + e.Bottom;
    }
    return size;
}

// --- TNUXTextBuffer --------------------------------------------------------------

TNUXTextBuffer::TNUXTextBuffer(Integer AWidth, Integer AHeight)
    : FClientRect{0, 0, AWidth, AHeight}, FHeight(AHeight), FWidth(AWidth)
{
    InitBitmapInfoHeader32(FBmpInfo.bmiHeader, AWidth, AHeight);
    void* bits = nullptr;
    FHandle = CreateDIBSection(0, &FBmpInfo, DIB_RGB_COLORS, &bits);
    // The destructor does not run when a constructor throws, but without a handle there is nothing
    // to release.
    if (!FHandle)
        throw EOutOfMemory(u"Out of memory");
    FPixels = static_cast<TRGBQuad*>(bits);
}

TNUXTextBuffer::~TNUXTextBuffer()
{
    // The pixels belong to the DIB section and go with it, so pointers from Pixels end here.
    DeleteObject(FHandle);
}

// --- TNUXTextRenderer ------------------------------------------------------------

TNUXTextRenderer::TNUXTextRenderer() : FBlur(New<TNUXGaussianBlurFilter>()) {}

const std::array<Byte, 256>& TNUXTextRenderer::GammaTable()
{
    // Worked out once, on the first call. The curve darkens middle greys: 128 becomes 95, while 0
    // and 255 stay as they are.
    static const std::array<Byte, 256> table = [] {
        std::array<Byte, 256> t{};
        for (Integer i = 0; i < 256; ++i)
            t[size_t(i)] = Byte(std::trunc(255 * std::pow(i / 255.0L, 1 / 0.7L)));
        return t;
    }();
    return table;
}

TNUXTextRenderer::~TNUXTextRenderer()
{
    // The DC goes first because GDI does not delete a bitmap that is still selected into a DC, and
    // one of the kept buffers usually is.
    if (FMemDC)
        DeleteDC(FMemDC);
    for (TKeptLine& kept : FKept)
        Free(kept.Buffer);
    Free(FBlur);
}

// Replaces coverage with colour in place, so it must run just once on freshly written pixels; a
// second pass would take the colours for coverage.
void TNUXTextRenderer::Colorize(TRGBQuad* APixels, Integer ACount, const TRGBQuad& AColor) const
{
    const Byte* g = GammaTable().data();
    auto colour = [&](Byte r, Byte gr, Byte b) -> TRGBQuad {
        // The weights add up to 256, so luma is the gamma-corrected coverage times 256 plus 128.
        // With opaque colour, grey 128 gives 95 * 256 + 128 = 24448, and 24448 * 255 >> 16 is
        // alpha 95. Very faint greys vanish: level 5 is 0 in the table and ends with alpha 0.
        const Cardinal luma = 77u * g[r] + 151u * g[gr] + 28u * g[b] + 128u;
        const Byte a = Byte((AColor.rgbReserved * luma) >> 16);
        return {TNUXPixel::Multiply(AColor.rgbBlue, a), TNUXPixel::Multiply(AColor.rgbGreen, a),
                TNUXPixel::Multiply(AColor.rgbRed, a), a};
    };
    // Copies the bytes instead of casting the pointer, which would break the aliasing rules.
    auto bits = [](const TRGBQuad& q) {
        Cardinal b;
        std::memcpy(&b, &q, sizeof b);
        return b;
    };
    // Text written white is grey, of a few levels: each level's colour is
    // worked out once. A level whose colour is all 0 is worked out each time.
    std::array<TRGBQuad, 256> grey{};
    for (Integer i = 0; i < ACount; ++i) {
        TRGBQuad& q = APixels[i];
        // The mask leaves out the reserved byte, so only the three colour channels decide whether
        // a pixel is blank or grey.
        const Cardinal rgb = bits(q) & 0xFFFFFFu;
        if (rgb == 0)
            continue;
        const Byte level = q.rgbRed;
        // Equal only when all three channels hold the same level; pixels with differing channels
        // are worked out one by one and bypass the table.
        if (rgb != level * 0x010101u) {
            q = colour(q.rgbRed, q.rgbGreen, q.rgbBlue);
            continue;
        }
        TRGBQuad& known = grey[level];
        if (bits(known) == 0)
            known = colour(level, level, level);
        q = known;
    }
}

TNUXTextRenderer::TKeptLine& TNUXTextRenderer::KeptLine(HDC AMemDC, Integer AWidth, Integer AHeight,
                                                         const TLine& ALine, const UnicodeString& AText)
{
    auto fits = [&](const TKeptLine& AKept) { return AKept.Buffer && AKept.Buffer->Compare(AWidth, AHeight); };
    // The target's position is not part of the match, so a caption moved elsewhere at the same
    // size still finds its line. A line without a face never matches.
    auto kept = std::find_if(FKept.begin(), FKept.end(), [&](const TKeptLine& AKept) {
        return ALine.Font.Face && fits(AKept) && AKept.Line == ALine && AKept.Text == AText;
    });
    if (kept == FKept.end()) {
        kept = FKept.end() - 1;
        // Cleared before the buffer is touched, so Render sees that the contents are unknown and
        // writes the text again.
        kept->Line = {};
        if (!fits(*kept)) {
            FreeAndNil(kept->Buffer); // the DC holds its pixels until the new buffer is selected
            kept->Buffer = New<TNUXTextBuffer>(AWidth, AHeight);
        }
    }
    // Moves the chosen entry to the front and shifts those before it back by one: picking the
    // third of a, b, c, d gives c, a, b, d. The last entry is thus the next to be replaced, and a
    // returned reference holds a given line only until the next call.
    std::rotate(FKept.begin(), kept, kept + 1);
    const HBITMAP bitmap = FKept.front().Buffer->Handle();
    if (bitmap != FMemBitmap) {
        SelectObject(AMemDC, bitmap);
        FMemBitmap = bitmap;
    }
    return FKept.front();
}

void TNUXTextRenderer::Render(HDC DC, HDC AMemDC, Integer ADuplicateOffset, const TPoint& AOrigin,
                              const TRect& ATarget, TNUXFont* AFont, const UnicodeString& AText)
{
    const Integer W = ATarget.Width(), H = ATarget.Height();
    if (W <= 0 || H <= 0)
        return;
    // Everything that affects the kept pixels has to be in this key, apart from the text and size,
    // which KeptLine compares separately. The shadow is absent because its pixels are never kept.
    const TLine line{FontDrawing(AFont->Handle()), AOrigin, ADuplicateOffset,
                     TNUXPixel::ToQuad(AFont->Color(), AFont->ColorAlpha())};
    TKeptLine& kept = KeptLine(AMemDC, W, H, line, AText);
    TNUXTextBuffer* buffer = kept.Buffer;
    // White on black, from a clear buffer; a kept line needs none of it.
    auto clear = [&] {
        SetTextColor(AMemDC, 0xFFFFFF);
        SetBkColor(AMemDC, 0);
        SetBkMode(AMemDC, TRANSPARENT);
        FillRectBlack(AMemDC, buffer->ClientRect());
    };
    auto write = [&](Integer x, Integer y) {
        TextOutAt(AMemDC, x, y, AText, ETO_NUMERICSLATIN);
        if (ADuplicateOffset > 0)
            TextOutAt(AMemDC, x + ADuplicateOffset, y, AText, ETO_NUMERICSLATIN);
    };
    // Only the pixels the text colours: a blank pixel leaves the DC as it is,
    // and a caption's buffer is mostly blank around its letters.
    auto blend = [&](const TRect& AInk) {
        // Buffer coordinates are moved to the target: ink {3, 2, 20, 12} with the target at (100,
        // 50) lands on {103, 52, 120, 62}.
        if (!IsEmptyRect(AInk))
            AlphaBlendDC(DC, AMemDC, RectOffset(AInk, ATarget.Left, ATarget.Top), AInk, 255, true);
    };
    TNUXFontShadow* shadow = AFont->Shadow();
    if (shadow->Assigned()) {
        // The shadow is drawn in the same buffer and overwrites any kept text, so the line is
        // forgotten and the text written again below. Shadowed captions therefore gain nothing
        // from the cache.
        kept.Line = {};
        clear();
        const Integer size = shadow->Size();
        if (shadow->Direction() == mzClient) {
            // An outline; the diagonal dx = dy (the centre included) is left out.
            for (Integer dx = -size; dx <= size; ++dx)
                for (Integer dy = -size; dy <= size; ++dy)
                    if (dx != dy)
                        write(AOrigin.X + dx, AOrigin.Y + dy);
        } else {
            // Indexed by the enum's value, so the table must follow any change in the enum's
            // order. With step (1, 1) and size 2 the copies land 1 and 2 pixels away on both axes,
            // which makes a solid trail.
            const TPoint step = ShadowOffsets[size_t(shadow->Direction())];
            TPoint p = AOrigin;
            for (Integer i = 0; i < size; ++i) {
                p = {p.X + step.X, p.Y + step.Y};
                write(p.X, p.Y);
            }
        }
        // Blurs the white coverage before colouring, so the spread edges pass through the same
        // gamma and alpha steps as the rest.
        if (shadow->Blur() > 0) {
            FBlur->SetRadius(shadow->Blur() / 10.0);
            FBlur->ApplyTo(buffer->Pixels(), W, H);
        }
        Colorize(buffer->Pixels(), buffer->PixelsCount(), TNUXPixel::ToQuad(shadow->Color(), shadow->ColorAlpha()));
        // Blended before the text is written, both to lie underneath it and because the text
        // reuses this buffer.
        blend(InkBox(*buffer));
    }
    // No face means the buffer does not hold this line: a cache miss, or a shadow just drawn in
    // it.
    if (!kept.Line.Font.Face) {
        clear();
        write(AOrigin.X, AOrigin.Y);
        Colorize(buffer->Pixels(), buffer->PixelsCount(), line.Color);
        // Recorded only after writing and colouring, so the entry never claims pixels it does not
        // yet hold. The stored ink box spares a later hit the scan of the buffer.
        kept.Line = line;
        kept.Text = AText;
        kept.Ink = InkBox(*buffer);
    }
    blend(kept.Ink);
}

HDC TNUXTextRenderer::MemoryDC(TNUXFont* AFont)
{
    if (!FMemDC) {
        FMemDC = CreateCompatibleDC(0);
        if (!FMemDC)
            throw EOutOfMemory(u"Out of memory");
    }
    const HFONT font = AFont->Handle();
    // Remembers the last font handle to skip selecting it again; any other code that selects a
    // font into this DC must update FMemFont too.
    if (font != FMemFont) {
        SelectObject(FMemDC, font);
        FMemFont = font;
    }
    return FMemDC;
}

void TNUXTextRenderer::Draw(HDC DC, const TRect& R, const UnicodeString& AText, TNUXFont* AFont,
                            TAlignment AAlignment, TVerticalAlignment AVertAlignment, bool AEndEllipsis)
{
    // Selects the font first, since the position is calculated with this DC.
    HDC memDC = MemoryDC(AFont);
    const TRect margins = AFont->Shadow()->GetTextExtends();
    // A copy, so the caller's text stays untouched when the line is cut; Render and the cache get
    // the resulting text.
    UnicodeString text = AText;
    TSize size;
    TPoint point;
    CalculateTextPosition(memDC, R, AEndEllipsis, AAlignment, AVertAlignment, text, size, point, margins);
    Render(DC, memDC, 0, {margins.Left, margins.Top}, {point.X, point.Y, point.X + size.cx, point.Y + size.cy}, AFont,
           text);
}

void TNUXTextRenderer::DrawDuplicated(HDC DC, const TRect& R, const UnicodeString& AText, const TPoint& ATextOffset,
                                      Integer ADuplicateOffset, TNUXFont* AFont)
{
    const TRect margins = AFont->Shadow()->GetTextExtends();
    // The buffer covers all of R, and text outside it is cut off by the bitmap. With an offset of
    // -30, a left margin of 2 and a duplicate offset of 100, the runs start at -28 and 72.
    Render(DC, MemoryDC(AFont), ADuplicateOffset, {ATextOffset.X + margins.Left, ATextOffset.Y + margins.Top}, R, AFont,
           AText);
}

void TNUXTextRenderer::DrawAtMargins(HDC DC, const TRect& R, const UnicodeString& AText, TNUXFont* AFont)
{
    DrawDuplicated(DC, R, AText, {0, 0}, 0, AFont);
}

// --- Free routines ---------------------------------------------------------------

bool CanDrawText32(HDC DC, const TRect& R, const UnicodeString& AText, TNUXFont* AFont)
{
    if (AText.empty() || IsEmptyRect(R))
        return false;
    const RECT r = ToRECT(R);
    // Also false when the DC's clipping region hides R, which saves the rendering for captions
    // outside the area being repainted.
    if (!RectVisible(DC, &r))
        return false;
    // Fully transparent text still passes if its shadow is assigned: the shadow is blended, and
    // the text, coloured with alpha 0, has an empty ink box and is skipped.
    return (AFont->ColorAlpha() > 0 && AFont->Color() != clNone) || AFont->Shadow()->Assigned();
}

void DrawText32(HDC DC, const TRect& R, const UnicodeString& AText, TNUXFont* AFont, TAlignment AAlignment,
                TVerticalAlignment AVertAlignment, bool AEndEllipsis)
{
    if (CanDrawText32(DC, R, AText, AFont))
        Renderer()->Draw(DC, R, AText, AFont, AAlignment, AVertAlignment, AEndEllipsis);
}

void DrawText32Duplicated(HDC DC, const TRect& R, const UnicodeString& AText, const TPoint& ATextOffset,
                          Integer ADuplicateOffset, TNUXFont* AFont)
{
    if (CanDrawText32(DC, R, AText, AFont))
        Renderer()->DrawDuplicated(DC, R, AText, ATextOffset, ADuplicateOffset, AFont);
}

void DrawText32AtMargins(HDC DC, const TRect& R, const UnicodeString& AText, TNUXFont* AFont)
{
    if (CanDrawText32(DC, R, AText, AFont))
        Renderer()->DrawAtMargins(DC, R, AText, AFont);
}
