// Measuring and drawing formatted text with GDI text, and hit-testing it.
#include <algorithm>

#include "NUX/Graphics/NUX.Graphics.FormattedText.h"
#include "NUX/Graphics/NUX.Graphics.Gdiplus.h"
#include "platform/rtl/Geometry.h"

// Measures and paints runs of text, through plain GDI or a 32-bit path with alpha and shadow, and
// drives layout, drawing and hit-testing for the text object. Calculate fills the layout; Draw
// makes a renderer for one pass and hands it to that layout. Runs share one working font, so
// measuring or drawing a run starts by loading its style. Draw and HitTest use the layout as it
// stands, so Calculate comes first.
IMPLEMENT_CLASS(TNUXFormatedTextRender)
IMPLEMENT_CLASS(TNUXFormatedText32Render)

// --- GDI renderer ----------------------------------------------------------------

TNUXFormatedTextRender::TNUXFormatedTextRender(TNUXFormatedText* AOwner, TCanvas* ACanvas)
    : FCanvas(ACanvas), FOwner(AOwner)
{
    FCanvas->Font()->Assign(AOwner->Font());
    // A clear brush keeps GDI from painting a box behind the letters, which would cover the run's
    // background.
    FCanvas->Brush()->SetStyle(bsClear);
}

void TNUXFormatedTextRender::Draw(const TNUXFormatedTextLayoutRowSpan* ASpan)
{
    Draw(ASpan->Run(), ASpan->Rect(), ASpan->Text());
}

void TNUXFormatedTextRender::Draw(TNUXFormatedTextRun* ARun, const TRect& R, const UnicodeString& AText)
{
    const RECT r = ToRECT(R);
    if (!RectVisible(FCanvas->Handle(), &r))
        return;
    if (ARun->BackgroundColor() != clDefault)
        FillBackground(ARun->BackgroundColor(), R);
    DrawText(ARun, R, AText);
}

void TNUXFormatedTextRender::DrawText(TNUXFormatedTextRun* ARun, const TRect& R, const UnicodeString& AText)
{
    ARun->AssignParams(FCanvas->Font());
    const RECT r = ToRECT(R);
    // With options 0 the rectangle neither clips nor fills; only its top-left corner places the
    // text.
    ExtTextOut(FCanvas->Handle(), R.Left, R.Top, 0, &r, AText.data(), UINT(AText.size()), nullptr);
}

void TNUXFormatedTextRender::FillBackground(TColor AColor, const TRect& R)
{
    FillRectWithColor(FCanvas->Handle(), R, AColor);
}

TSize TNUXFormatedTextRender::TextSize(TNUXFormatedTextRun* ARun, std::u16string_view S)
{
    ARun->AssignParams(FCanvas->Font());
    TSize size;
    MeasureText(FCanvas->Handle(), S, size);
    return size;
}

Integer TNUXFormatedTextRender::TextFit(TNUXFormatedTextRun* ARun, std::u16string_view S, Integer AMaxWidth)
{
    ARun->AssignParams(FCanvas->Font());
    int fit = 0;
    SIZE size{};
    // Counts whole characters: at 7 pixels each, a limit of 30 gives 4. If the call fails, fit
    // stays 0.
    GetTextExtentExPoint(FCanvas->Handle(), S.data(), int(S.size()), AMaxWidth, &fit, nullptr, &size);
    return fit;
}

Integer TNUXFormatedTextRender::MaxCharWidth()
{
    // A run measured earlier may have left its style in the canvas font, so the owner's font is
    // put back.
    FCanvas->Font()->Assign(FOwner->Font());
    TEXTMETRICW metrics{};
    GetTextMetrics(FCanvas->Handle(), &metrics);
    return metrics.tmMaxCharWidth;
}

// --- 32-bit renderer -------------------------------------------------------------

TNUXFormatedText32Render::TNUXFormatedText32Render(TNUXFormatedText* AOwner, TCanvas* ACanvas)
    : TNUXFormatedTextRender(AOwner, ACanvas), FFont(New<TNUXFont>())
{
    FFont->Assign(AOwner->Font());
}

TNUXFormatedText32Render::~TNUXFormatedText32Render()
{
    Free(FFont);
}

void TNUXFormatedText32Render::DrawText(TNUXFormatedTextRun* ARun, const TRect& R, const UnicodeString& AText)
{
    ARun->AssignParams(FFont);
    DrawText32AtMargins(Canvas()->Handle(), R, AText, FFont);
}

void TNUXFormatedText32Render::FillBackground(TColor AColor, const TRect& R)
{
    FillRectGdip(Canvas()->Handle(), R, AlphaColorFromColor(AColor, 255), cmSourceOver);
}

TSize TNUXFormatedText32Render::TextSize(TNUXFormatedTextRun* ARun, std::u16string_view S)
{
    // Measuring also writes to the run: the shadow's side margins are stored for the layout, and
    // without a shadow both become 0.
    TNUXFontShadow* shadow = FFont->Shadow();
    const TRect margins = shadow->Assigned() ? shadow->GetTextExtends() : TRect{};
    ARun->AssignParams(FFont);
    ARun->SetTextExtendRight(Byte(margins.Right));
    ARun->SetTextExtendLeft(Byte(margins.Left));
    return FFont->MeasureSize(S);
}

// --- The text's layout, drawing and hit test -----------------------------------

void TNUXFormatedText::Calculate(Integer AWidth, TAlignment AAlignment, bool AWordWrap, bool AEndEllipsis)
{
    TNUXFormatedTextLayoutBuilder builder(this);
    builder.SetMaxWidth(AWidth);
    builder.SetAlignment(AAlignment);
    builder.SetWordWrap(AWordWrap);
    builder.SetEndEllipsis(AEndEllipsis);
    builder.Build(FLayout);
}

void TNUXFormatedText::Draw(TCanvas* ACanvas)
{
    // Made anew for each call, so SetRenderClass takes effect at the next Draw; freed on the
    // exception path too.
    TNUXFormatedTextRender* render = FRenderClass(this, ACanvas);
    try {
        FLayout->Draw(render);
    } catch (...) {
        Free(render);
        throw;
    }
    Free(render);
}

void TNUXFormatedText::DrawTo(TCanvas* ACanvas, const TRect& AClipRect, const TPoint& AContentOrigin)
{
    HDC dc = ACanvas->Handle();
    const int saved = SaveDC(dc);
    // Clip before moving the origin: GDI reads this rectangle in current logical coordinates, so
    // afterwards it would shift with the content.
    IntersectClipRect(dc, AClipRect.Left, AClipRect.Top, AClipRect.Right, AClipRect.Bottom);
    POINT origin{};
    GetWindowOrgEx(dc, &origin);
    // From origin (0, 0), a content origin of (10, 20) sets (-10, -20), which puts layout point
    // (0, 0) at (10, 20). Starting from the present origin keeps the caller's own offset.
    SetWindowOrgEx(dc, origin.x - AContentOrigin.X, origin.y - AContentOrigin.Y, nullptr);
    try {
        Draw(ACanvas);
    } catch (...) {
        RestoreDC(dc, saved);
        throw;
    }
    RestoreDC(dc, saved);
}

void TNUXFormatedText::DrawTo(TCanvas* ACanvas, const TRect& R, TAlignment AHorzAlignment,
                              TVerticalAlignment AVertAlignment)
{
    // With R from 100 to 150 and content 30 high, bottom gives 120 and centre 110. Content 80 high
    // would start at 70, so the maximum holds it at 100 and the clip cuts its end.
    TPoint origin{R.Left, R.Top};
    if (AVertAlignment == taAlignBottom)
        origin.Y = std::max(R.Top, R.Bottom - FLayout->ContentHeight());
    else if (AVertAlignment == taVerticalCenter)
        origin.Y = std::max(R.Top, R.Top + (R.Height() - FLayout->ContentHeight()) / 2);
    if (AHorzAlignment == taRightJustify)
        origin.X = std::max(R.Left, R.Right - FLayout->ContentWidth());
    else if (AHorzAlignment == taCenter)
        origin.X = std::max(R.Left, R.Left + (R.Width() - FLayout->ContentWidth()) / 2);
    DrawTo(ACanvas, R, origin);
}

bool TNUXFormatedText::HitTest(const TPoint& P, TNUXFormatedTextLayoutRowSpan*& ASpan) const
{
    // A caller that drew at an offset subtracts it first: drawn at (10, 20), a click at (15, 25)
    // is layout point (5, 5).
    return FLayout->HitTest(P, ASpan);
}

void DrawFormattedText(TCanvas* ACanvas, const UnicodeString& AText, const TRect& R, TAlignment AAlignment,
                       TVerticalAlignment AVertAlignment, bool AWordWrap)
{
    const RECT r = ToRECT(R);
    if (IsEmptyRect(R) || AText.empty() || !RectVisible(ACanvas->Handle(), &r))
        return;
    // The text object borrows the canvas's font. Parsing, layout and drawing depend on each other
    // in this order.
    TNUXFormatedText text(ACanvas->Font());
    text.SetText(AText);
    text.Calculate(R.Width(), AAlignment, AWordWrap, false);
    text.DrawTo(ACanvas, R, AAlignment, AVertAlignment);
}
