/*
 * Draws the preview's windowed elements from their textures and turns mouse moves and timer ticks
 * into their state. The usual path is that a skin load fills the texture and the element's own
 * settings, ImageChanged takes the size from the texture, setters store a value and invalidate,
 * and Paint draws from what is stored. In design state a plain placeholder is drawn instead. The
 * running text is the one element here that uses a timer, and it has to leave that timer before it
 * dies. The equalizer display raises its events for changes made with the mouse, not for those
 * made through its setters.
 */
#include "version2/SkinEditor/ORVO2SkinDisplays.h"

#include <algorithm>
#include <cstdlib>

#include "platform/rtl/RtlMath.h"
#include "platform/vcl/ControlMessages.h"

namespace v2 {

// A property that equals its Default is not written to a form, so a Default has to match the
// initial value of its field, here raScrollLR.
IMPLEMENT_CLASS(TORVORunStr, [](TClassBuilder<TORVORunStr>& c) {
    c.Property(u"Animation", &TORVORunStr::Animation, &TORVORunStr::SetAnimation).Default(raScrollLR);
    c.Property(u"OnEditInfo", &TORVORunStr::OnEditInfo);
    c.Property(u"OnShowInfo", &TORVORunStr::OnShowInfo);
})
IMPLEMENT_CLASS(TORVOGaugeV, [](TClassBuilder<TORVOGaugeV>& c) {
    c.Property(u"Position", &TORVOGaugeV::Position, &TORVOGaugeV::SetPosition).Default(0);
})
IMPLEMENT_CLASS(TORVOPanel, [](TClassBuilder<TORVOPanel>& c) {
    c.Implements<IORVOLayoutMinSize>();
    c.Property(u"Drawing", &TORVOPanel::Drawing, &TORVOPanel::SetDrawing).Default(adtCustom);
    c.Property(u"OnMouseEnter", &TORVOPanel::OnMouseEnter);
    c.Property(u"OnMouseLeave", &TORVOPanel::OnMouseLeave);
})
IMPLEMENT_CLASS(TORVOEqualizerDisplay, [](TClassBuilder<TORVOEqualizerDisplay>& c) {
    c.Property(u"OnChanged", &TORVOEqualizerDisplay::OnChanged);
    c.Property(u"OnHintMove", &TORVOEqualizerDisplay::OnHintMove);
})
IMPLEMENT_CLASS(TORVOVisualDisplay, [](TClassBuilder<TORVOVisualDisplay>& c) {
    c.Property(u"Animation", &TORVOVisualDisplay::Animation).Default(true);
    c.Property(u"OnDraw", &TORVOVisualDisplay::OnDraw);
    c.Property(u"OnEvent", &TORVOVisualDisplay::OnEvent);
})

namespace {

// How much of the background covers the text in the columns nearest an edge.
constexpr Byte EdgeFade[10] = {230, 204, 178, 153, 127, 102, 76, 51, 25, 0};

Integer RoundInt(double AValue)
{
    return Integer(Round(AValue));
}

// Works from both sides inwards: step i blends column i and its mirror AWidth - 1 - i, so in a row
// of 200 the first step takes columns 0 and 199. Rows narrower than 20 have overlapping strips,
// whose shared columns are blended twice. Both arrays must hold AWidth * AHeight pixels, as
// nothing is checked here.
void FadeEdges(const TMyPixels& ABackground, TMyPixels& AText, Integer AWidth, Integer AHeight)
{
    for (Integer y = 0; y < AHeight; ++y) {
        const size_t row = size_t(y) * size_t(AWidth);
        for (Integer i = 0; i < 10 && i < AWidth; ++i)
            for (const Integer x : {i, AWidth - 1 - i})
                BlendPixel(AText[row + size_t(x)], ABackground[row + size_t(x)], EdgeFade[i]);
    }
}

} // namespace

// --- Running text ---------------------------------------------------------------------------

TORVORunStr::TORVORunStr(TComponent* AOwner) : TORVO2SkinCustomControl(AOwner)
{
    SetControlStyle(ControlStyle() | TControlStyle{csOpaque});
    SetAutoSize(false);
}

TORVORunStr::~TORVORunStr()
{
    // The timer holds a bare pointer, so a control that died while registered would still be
    // called on the next tick.
    if (TextTimer()->IsRegistered(this))
        TextTimer()->Unregister(this);
}

void TORVORunStr::SetText(const UnicodeString& AText)
{
    if (AText == FText)
        return;
    FText = AText;
    Restart();
}

void TORVORunStr::SetAnimation(TRunStrAnimation AValue)
{
    if (AValue == FAnimation)
        return;
    FAnimation = AValue;
    Restart();
    Invalidate();
}

// Measures the text, puts both copies at their starting places and joins the timer anew. FGap is
// set so that FTextWidth + FGap equals the starting FX2, which is the distance between the copies
// once a slide has brought FX1 to 0. In a width of 200, a text of 100 gives FX2 = 250 and FGap =
// 150, and a text of 300 gives 350 and 50.
void TORVORunStr::Restart()
{
    FPause = 0;
    FLooping = false;
    TextTimer()->Unregister(this);
    // Ends a drag begun on the old text; Tick would stand still for as long as it stayed armed.
    FDragArmed = false;
    TSize size;
    MeasureTextWithFont(Font()->Handle(), FText, size);
    FTextWidth = size.cx;
    FTextHeight = size.cy;
    const Integer W = Width();
    FX2 = std::max(FTextWidth + 50, W + 50);
    switch (FAnimation) {
    case raScrollLR:
        FX1 = -FTextWidth;
        break;
    case raScrollTR:
    case raScrollBR:
        // In the two vertical slides FX1 counts rows. Once the slide is over it is read as a
        // column, which fits because both start from 0.
        FX1 = -FTextHeight;
        break;
    case raScroll:
        // This mode has no slide: it loops at once, with the first copy starting at the right edge
        // and the second 50 pixels behind the end of the first.
        FX1 = W;
        FX2 = std::max(W + FTextWidth + 50, W + 50);
        FLooping = true;
        break;
    case raNone:
        break;
    }
    FGap = FX2 - FTextWidth;
    TextTimer()->Register(this);
    Invalidate();
}

// The order of the tests matters: an armed drag freezes the text, then a pause runs out, and only
// then does anything move. Without animation the text is centred again on each tick, so it follows
// a changed width. The answer is true on both ways out, which keeps the control registered.
bool TORVORunStr::Tick()
{
    if (FDragArmed)
        return true;
    if (FPause > 0) {
        --FPause;
    } else if (FAnimation == raNone) {
        FX1 = FX2 = (Width() - FTextWidth) / 2;
    } else if (FLooping) {
        ScrollBy(1);
    } else {
        // The sideways slide takes two pixels a tick and can overshoot by one: a text 101 wide
        // goes from -101 through -1 to 1.
        FX1 += FAnimation == raScrollLR ? 2 : 1;
        if (FX1 >= 0) {
            FLooping = true;
            // One second counted in ticks, 20 of them at an interval of 50 ms. The lower bound of
            // 1 prevents a division by zero.
            FPause = 1000 / std::max<Integer>(Integer(TextTimer()->Interval()), 1);
        }
    }
    Invalidate();
    return true;
}

// Wraps first and moves afterwards, at most one copy per call. With a text of 100, a width of 200
// and a gap of 150, FX1 at -201 and FX2 at 49 first make FX1 299; then both move by 1 to 298 and
// 48, still 250 apart. A negative delta does the same at the right edge.
void TORVORunStr::ScrollBy(Integer ADelta)
{
    const Integer m = std::max(FTextWidth, Width());
    if (ADelta >= 0) {
        if (FX1 < -m)
            FX1 = FX2 + FTextWidth + FGap;
        else if (FX2 < -m)
            FX2 = FX1 + FTextWidth + FGap;
    } else {
        if (FX1 > m)
            FX1 = FX2 - FTextWidth - FGap;
        else if (FX2 > m)
            FX2 = FX1 - FTextWidth - FGap;
    }
    FX1 -= ADelta;
    FX2 -= ADelta;
}

void TORVORunStr::LoadFromSkin(IORVOSkinPackageInfo* ASettings)
{
    TORVO2SkinCustomControl::LoadFromSkin(ASettings);
    ASettings->ReadFont(Name(), u"Font", Font());
    // The stored text size belongs to the previous font, so the text is measured and started
    // again.
    if (!FText.empty())
        Restart();
}

void TORVORunStr::ImageChanged()
{
    SetBounds(Left(), Top(), Texture()->Width(), Texture()->Height());
}

void TORVORunStr::DrawText(TCanvas* ACanvas)
{
    ACanvas->Font()->Assign(Font());
    ACanvas->Brush()->SetStyle(bsClear);
    // A raScrollTR slide rises into place, its row -FX1 falling from the text height to 0;
    // raScrollBR comes down from minus the height. The second copy appears only while looping, so
    // a sliding or centred text is shown once.
    if (!FLooping && FAnimation == raScrollTR) {
        ACanvas->TextOut(5, -FX1, FText);
    } else if (!FLooping && FAnimation == raScrollBR) {
        ACanvas->TextOut(5, FX1, FText);
    } else {
        ACanvas->TextOut(FX1 + 5, 0, FText);
        if (FLooping && FAnimation != raNone)
            ACanvas->TextOut(FX2, 0, FText);
    }
}

void TORVORunStr::Paint()
{
    const TRect client = ClientRect();
    if (IsDesigning()) {
        DrawDesignPlaceholder(Canvas()->Handle(), client);
        return;
    }
    TMyCustomBitmap buffer(client, pf32bit);
    Texture()->Draw(buffer.Canvas(), client);
    const bool fade = !FText.empty() && SharedOptions()->FadeTextEdges;
    // The background has to be read before the text goes onto the same buffer, since FadeEdges
    // mixes it back over the ends of the text.
    TMyPixels background;
    if (fade)
        GetGraphicPixels(&buffer, true, background);
    DrawText(buffer.Canvas());
    if (fade) {
        TMyPixels text;
        GetGraphicPixels(&buffer, true, text);
        // FadeEdges trusts the width and height for its indexes. Arrays of another size skip the
        // fade, and the text then keeps hard edges.
        if (text.size() == background.size() && text.size() == size_t(client.Width()) * size_t(client.Height())) {
            FadeEdges(background, text, client.Width(), client.Height());
            buffer.SetPixels(text, true);
        }
    }
    Canvas()->Draw(0, 0, &buffer);
}

void TORVORunStr::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TORVO2SkinCustomControl::MouseDown(Button, Shift, X, Y);
    // Arming alone halts Tick, so the text rests under a held left button even before the mouse
    // moves.
    FDragArmed = Button == mbLeft && !Shift.Contains(ssDouble);
    FDragged = false;
    FLastX = X;
}

void TORVORunStr::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    TORVO2SkinCustomControl::MouseMove(Shift, X, Y);
    // FLastX is left alone for moves under 4 pixels, so slow ones add up until they count, and a
    // slightly shaky click remains a click.
    if (!FDragArmed || std::abs(FLastX - X) < 4)
        return;
    FDragged = true;
    // A drag cuts the slide short, because both copies are drawn only while looping. Without
    // animation the flag stays off, and the first tick after the release centres the text again.
    FLooping = FAnimation != raNone;
    ScrollBy(FLastX - X);
    FLastX = X;
    Invalidate();
}

void TORVORunStr::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    // Read before it is cleared: a release that ends a drag is not a click, so neither the
    // inherited handler nor the info events get it.
    const bool dragged = FDragged;
    FDragArmed = false;
    FDragged = false;
    if (dragged)
        return;
    TORVO2SkinCustomControl::MouseUp(Button, Shift, X, Y);
    if (Button == mbRight && OnEditInfo)
        OnEditInfo(this);
    else if (Button == mbLeft && OnShowInfo)
        OnShowInfo(this);
}

// --- Gauge ----------------------------------------------------------------------------------

void TORVOGaugeV::SetStyle(Byte AValue)
{
    AValue = std::min<Byte>(AValue, 2);
    if (AValue == FStyle)
        return;
    FStyle = AValue;
    Invalidate();
}

void TORVOGaugeV::SetPosition(Integer AValue)
{
    AValue = std::clamp(AValue, 0, 100);
    if (AValue == FPosition)
        return;
    FPosition = AValue;
    Invalidate();
}

// For a gauge of 200 by 50 at position 30, style 0 gives columns 0 to 60, style 1 columns 140 to
// 200 and style 2 rows 35 to 50. Position 0 gives an empty rectangle, which Paint tests for.
TRect TORVOGaugeV::FilledRect() const
{
    const Integer W = Width(), H = Height(), P = FPosition;
    switch (FStyle) {
    case 1:
        return {RoundInt(W * (100 - P) / 100.0), 0, W, H};
    case 2:
        return {0, RoundInt(H * (100 - P) / 100.0), W, H};
    default:
        return {0, 0, RoundInt(W * P / 100.0), H};
    }
}

void TORVOGaugeV::LoadFromSkin(IORVOSkinPackageInfo* ASettings)
{
    TORVO2SkinCustomControl::LoadFromSkin(ASettings);
    // Clamped before the cast, as a stored 256 would otherwise become Byte 0 instead of 2.
    SetStyle(Byte(std::clamp(ASettings->ReadInteger(Name(), u"Style", 0), 0, 2)));
}

void TORVOGaugeV::ImageChanged()
{
    SetBounds(Left(), Top(), Texture()->Width(), Texture()->Height() / 2);
}

void TORVOGaugeV::Paint()
{
    if (IsDesigning()) {
        DrawDesignPlaceholder(Canvas()->Handle(), ClientRect());
        return;
    }
    TORVOTexture* texture = Texture();
    // An odd height leaves the last row unused: 41 rows make two halves of 20. A single row has no
    // half, and nothing is drawn.
    const Integer half = texture->Height() / 2;
    if (texture->Empty() || half == 0)
        return;
    texture->DrawRect(Canvas(), ClientRect(), {0, 0, texture->Width(), half});
    const TRect filled = FilledRect();
    // The source is the target rectangle moved down by one half, without scaling, so the two
    // pictures line up while the control has the size ImageChanged gives it.
    if (!IsEmptyRect(filled))
        texture->DrawRect(Canvas(), filled, RectOffset(filled, 0, half));
}

// --- Panel ----------------------------------------------------------------------------------

TORVOPanel::TORVOPanel(TComponent* AOwner) : TORVO2SkinCustomContainer(AOwner)
{
    SetTabStop(true);
    // Replaces the inherited style as a whole; csAcceptsControls is what lets other elements be
    // placed inside.
    SetControlStyle(TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csDoubleClicks});
    SetDoubleBuffered(true);
}

void TORVOPanel::SetDrawing(TORVODrawingType AValue)
{
    if (AValue == FDrawing)
        return;
    FDrawing = AValue;
    Invalidate();
}

void TORVOPanel::GetMinSize(Integer& AWidth, Integer& AHeight)
{
    AWidth = Texture()->Width();
    AHeight = Texture()->Height();
}

void TORVOPanel::LoadFromSkin(IORVOSkinPackageInfo* ASettings)
{
    // The inherited loader is not called because it would also set the bounds from the saved
    // alignment.
    ASettings->LoadTexture(Texture(), Name(), true);
}

void TORVOPanel::Paint()
{
    const TRect client = ClientRect();
    if (IsDesigning()) {
        DrawDesignPlaceholder(Canvas()->Handle(), client);
        return;
    }
    TORVOTexture* texture = Texture();
    if (texture->Empty())
        return;
    if (FDrawing == adtCustom)
        texture->Draw(Canvas(), client);
    else
        DrawTiled(Canvas(), texture, texture->StretchMode == 0, texture->TileSpans(), texture->GetClientRect(),
                  client);
}

void TORVOPanel::CMMouseEnter(TMessage& Message)
{
    if (OnMouseEnter)
        OnMouseEnter(this);
    TORVO2SkinCustomContainer::CMMouseEnter(Message);
}

void TORVOPanel::CMMouseLeave(TMessage& Message)
{
    if (OnMouseLeave)
        OnMouseLeave(this);
    TORVO2SkinCustomContainer::CMMouseLeave(Message);
}

// --- Equalizer display ----------------------------------------------------------------------

TORVOEqualizerDisplay::TORVOEqualizerDisplay(TComponent* AOwner) : TORVO2SkinCustomControl(AOwner)
{
    // The array has no initializer of its own; 50 puts each point of the curve at half height.
    FBands.fill(50);
}

void TORVOEqualizerDisplay::SetPreamp(Integer AValue)
{
    if (AValue == FPreamp)
        return;
    FPreamp = AValue;
    Invalidate();
}

// Callers count bands from 1 and the array from 0, so the range test has to come before the index.
Byte TORVOEqualizerDisplay::GetBand(Integer ABand) const
{
    return ABand >= 1 && ABand <= EqualizerBandCount ? FBands[size_t(ABand - 1)] : 0;
}

void TORVOEqualizerDisplay::SetBand(Integer ABand, Byte AValue)
{
    if (ABand < 1 || ABand > EqualizerBandCount || FBands[size_t(ABand - 1)] == AValue)
        return;
    FBands[size_t(ABand - 1)] = AValue;
    Invalidate();
}

// At a width of 180, x = 95 gives 95 * 18 / 180 + 1 = 10. Beyond the right edge the result stays
// 18. To the left the division truncates towards zero, so x = -5 still gives band 1 while x = -10
// gives 0.
Integer TORVOEqualizerDisplay::BandAt(Integer X) const
{
    if (Width() <= 0)
        return 0;
    return std::min(EqualizerBandCount, X * EqualizerBandCount / Width() + 1);
}

// The top is 100 and the bottom 0: at a height of 100, y = 25 gives 75. Positions outside the
// control, which a captured mouse can report, are held to these ends.
Byte TORVOEqualizerDisplay::ValueAt(Integer Y) const
{
    if (Height() <= 0)
        return 0;
    return Byte(RoundInt((1 - std::min(1.0, std::max(0, Y) / double(Height()))) * 100));
}

void TORVOEqualizerDisplay::LoadFromSkin(IORVOSkinPackageInfo* ASettings)
{
    TORVO2SkinCustomControl::LoadFromSkin(ASettings);
    CurveColor = ASettings->ReadColor(Name(), u"EQVISE", TColor(0));
    LineColor = ASettings->ReadColor(Name(), u"EQVISL", TColor(0));
}

void TORVOEqualizerDisplay::ImageChanged()
{
    SetBounds(Left(), Top(), Texture()->Width(), Texture()->Height());
}

void TORVOEqualizerDisplay::Paint()
{
    const Integer W = Width(), H = Height();
    if (IsDesigning() || W == 0 || H == 0) {
        DrawDesignPlaceholder(Canvas()->Handle(), ClientRect());
        return;
    }
    TCanvas* canvas = Canvas();
    Texture()->Draw(canvas, ClientRect());
    const Integer a = H - 2;
    const Integer mid = a - a / 2;
    // With H = 102, a is 100 and mid 50, so a preamp of 0, 50 or 100 puts the line at row 0, 50 or
    // 100.
    const Integer y = mid + RoundInt(mid * (FPreamp - 50) / 50.0);
    canvas->Pen()->SetStyle(psDot);
    canvas->Pen()->SetColor(LineColor);
    canvas->MoveTo(0, y);
    canvas->LineTo(W, y);
    canvas->Pen()->SetStyle(psSolid);
    canvas->Pen()->SetColor(CurveColor);
    auto level = [&](size_t ABand) { return a - RoundInt(a * FBands[ABand] / 100.0); };
    canvas->MoveTo(0, level(0));
    // Eighteen points make 17 segments. W / 17 is truncated, so at a width of 180 the points stand
    // 10 apart and the last segment, drawn to W, takes the remaining 20.
    for (size_t i = 1; i < 17; ++i)
        canvas->LineTo(W / 17 * Integer(i), level(i));
    canvas->LineTo(W, level(17));
}

void TORVOEqualizerDisplay::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TORVO2SkinCustomControl::MouseDown(Button, Shift, X, Y);
    FDrawingArmed = Button == mbLeft && !Shift.Contains(ssDouble);
}

void TORVOEqualizerDisplay::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    TORVO2SkinCustomControl::MouseMove(Shift, X, Y);
    const Integer band = BandAt(X);
    if (!FDrawingArmed || band <= 0)
        return;
    const Byte value = ValueAt(Y);
    // Events are raised for a real change only. Just the band under the pointer is set, so a fast
    // move can pass over bands in between.
    if (value == GetBand(band))
        return;
    SetBand(band, value);
    if (OnChanged)
        OnChanged(this);
    if (OnHintMove)
        OnHintMove(this, band, mtStart);
}

void TORVOEqualizerDisplay::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    FDrawingArmed = false;
    // Sent on each release, even when nothing was drawn; -1 stands for no band.
    if (OnHintMove)
        OnHintMove(this, -1, mtStop);
    TORVO2SkinCustomControl::MouseUp(Button, Shift, X, Y);
}

// --- Visual display -------------------------------------------------------------------------

TORVOVisualDisplay::TORVOVisualDisplay(TComponent* AOwner) : TORVO2SkinCustomControl(AOwner)
{
    // WMPaint then composes the picture off screen and copies it over in one step, which avoids
    // flicker.
    SetDoubleBuffered(true);
}

void TORVOVisualDisplay::ImageChanged()
{
    SetBounds(Left(), Top(), Texture()->Width(), Texture()->Height());
}

void TORVOVisualDisplay::Paint()
{
    if (IsDesigning())
        DrawDesignPlaceholder(Canvas()->Handle(), ClientRect());
    else
        Texture()->Draw(Canvas(), ClientRect());
}

} // namespace v2
