// Labels, validation labels and bevels.
#include "NUX/UI/NUX.UI.Labels.h"

#include <algorithm>
#include <cstdlib>

#include "NUX/Base/NUX.Utils.Shell.h"
#include "NUX/Graphics/NUX.Graphics.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/DrawText.h"
#include "platform/gfx/Paint.h"
#include "platform/rtl/Geometry.h"

IMPLEMENT_CLASS(TNUXStyleBevel, [](TClassBuilder<TNUXStyleBevel>& c) {
    using S = TNUXStyle;
    // The index is the one ColorBorder1 and ColorBorder2 pass to GetColor, so the numbers here and
    // in the header must stay in step.
    c.Property(u"ColorBorder1", &S::GetColor, &S::SetColor).Index(0).Stored(&S::IsColorStored);
    c.Property(u"ColorBorder2", &S::GetColor, &S::SetColor).Index(1).Stored(&S::IsColorStored);
    // A value equal to its Default is left out of the stream, so the defaults here must match the
    // initial values of the fields.
    c.Property(u"Borders", &TNUXStyleBevel::Borders, &TNUXStyleBevel::SetBorders)
        .Default(TNUXBorders{mLeft, mTop, mRight, mBottom});
    c.Property(u"BorderStyle", &TNUXStyleBevel::BorderStyle, &TNUXStyleBevel::SetBorderStyle).Default(bbs3D);
})
IMPLEMENT_CLASS(TNUXBevel, [](TClassBuilder<TNUXBevel>& c) {
    c.Property(u"Style", &TNUXBevel::Style, &TNUXBevel::SetStyle);
})
IMPLEMENT_CLASS(TNUXStyleLabel, [](TClassBuilder<TNUXStyleLabel>& c) {
    using S = TNUXStyle;
    // The position in this array is the colour's index: ColorContent is 0 and ColorTextDisabled is
    // 6, as in the header's accessors. Reordering the names would attach them to other colours.
    const char16_t* colors[] = {u"ColorContent", u"ColorHyperlink", u"ColorLine1",       u"ColorLine2",
                                u"ColorShadow",  u"ColorText",      u"ColorTextDisabled"};
    for (Integer i = 0; i < 7; ++i)
        c.Property(colors[i], &S::GetColor, &S::SetColor).Index(i).Stored(&S::IsColorStored);
    c.Property(u"Effect", &TNUXStyleLabel::Effect, &TNUXStyleLabel::SetEffect).Default(sleNone);
    c.Property(u"EffectSize", &TNUXStyleLabel::EffectSize, &TNUXStyleLabel::SetEffectSize).Default(1);
    c.Property(u"ShowLine", &TNUXStyleLabel::ShowLine, &TNUXStyleLabel::SetShowLine).Default(false);
    c.Property(u"WordWrap", &TNUXStyleLabel::WordWrap, &TNUXStyleLabel::SetWordWrap).Default(false);
})
IMPLEMENT_CLASS(TNUXLabel, [](TClassBuilder<TNUXLabel>& c) {
    c.Property(u"Alignment", &TNUXLabel::Alignment, &TNUXLabel::SetAlignment).Default(taLeftJustify);
    c.Property(u"AlignmentVert", &TNUXLabel::AlignmentVert, &TNUXLabel::SetAlignmentVert).Default(taVerticalCenter);
    c.Property(u"AutoSize").Default(false);
    c.Property(u"Caption");
    c.Property(u"Cursor");
    c.Property(u"Font");
    c.Property(u"ParentFont");
    c.Property(u"ShowHint");
    c.Property(u"Style", &TNUXLabel::Style, &TNUXLabel::SetStyle);
    c.Property(u"Transparent", &TNUXLabel::Transparent, &TNUXLabel::SetTransparent).Default(true);
    c.Property(u"URL", &TNUXLabel::URL, &TNUXLabel::SetURL);
    c.Property(u"OnClick");
    c.Property(u"OnDblClick");
    c.Property(u"OnMouseDown");
    c.Property(u"OnMouseEnter");
    c.Property(u"OnMouseLeave");
    c.Property(u"OnMouseMove");
    c.Property(u"OnMouseUp");
})
IMPLEMENT_CLASS(TNUXValidationLabelStyle, [](TClassBuilder<TNUXValidationLabelStyle>& c) {
    c.Property(u"Icons", &TNUXStyle::GetTexture, &TNUXStyle::SetTexture).Index(0).Stored(&TNUXStyle::IsTextureStored);
})
IMPLEMENT_CLASS(TNUXValidationLabel, [](TClassBuilder<TNUXValidationLabel>& c) {
    // The inherited default is overridden because AfterConstruction turns AutoSize on; a label
    // with it switched off must have that written to the stream.
    c.Property(u"AutoSize").Default(true);
    c.Property(u"Icon", &TNUXValidationLabel::Icon, &TNUXValidationLabel::SetIcon).Default(vliWarning);
})

namespace {

// DT_NOPREFIX shows an ampersand as it is instead of underlining the next letter.
constexpr UINT LabelTextFlags = DT_END_ELLIPSIS | DT_NOPREFIX;

} // namespace

// --- TNUXStyleBevel ----------------------------------------------------------------------

void TNUXStyleBevel::InitializeResources()
{
    ColorBorder1()->InitailizeDefaults(u"Bevels.Colors.Line1", false);
    ColorBorder2()->InitailizeDefaults(u"Bevels.Colors.Line2", false);
}

void TNUXStyleBevel::SetBorders(TNUXBorders AValue)
{
    if (FBorders == AValue)
        return;
    FBorders = AValue;
    Changed({apcContent});
}

void TNUXStyleBevel::SetBorderStyle(TNUXBevelBorderStyle AValue)
{
    if (FBorderStyle == AValue)
        return;
    FBorderStyle = AValue;
    Changed({apcContent});
}

// The fields are copied directly, without the setters and their Changed calls. A source of another
// class skips this block and is left to the base class.
void TNUXStyleBevel::DoAssign(TPersistent* Source)
{
    if (auto* style = dynamic_cast<TNUXStyleBevel*>(Source)) {
        FBorders = style->FBorders;
        FBorderStyle = style->FBorderStyle;
    }
    TNUXStyle::DoAssign(Source);
}

void TNUXStyleBevel::Draw(TCanvas* ACanvas, const TRect& R)
{
    HDC dc = ACanvas->Handle();
    switch (FBorderStyle) {
    case bbsNone: break;
    case bbsSimple: FillRectBorders(dc, R, ColorBorder1()->AsColor(), FBorders, 1); break;
    case bbs3D:
        FillRectBorders(dc, R, ColorBorder1()->AsColor(), FBorders, 1);
        // The second frame lies one pixel further in on all four sides, whichever borders are
        // drawn. For R of 0, 0, 100, 20 it is 1, 1, 99, 19.
        FillRectBorders(dc, TRect{R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1}, ColorBorder2()->AsColor(),
                        FBorders, 1);
        break;
    case bbsRounded: {
        // The sides not asked for lie outside the clip.
        const Integer saved = SaveDC(dc);
        // The clip would stay on the canvas for whatever is painted next, so it is set between
        // SaveDC and RestoreDC.
        IntersectClipRectByRect(dc, R);
        const Integer d = RoundedBevelRadius;
        const TRect r = RoundedBevelOutline(R, FBorders, d);
        ACanvas->Brush()->SetStyle(bsClear);
        ACanvas->Pen()->SetColor(ColorBorder1()->AsColor());
        RoundRect(ACanvas->Handle(), r.Left, r.Top, r.Right, r.Bottom, d, d);
        RestoreDC(dc, saved);
        break;
    }
    }
}

// --- TNUXBevel ---------------------------------------------------------------------------

TNUXBevel::TNUXBevel(TComponent* AOwner) : TNUXGraphicControl(AOwner), FStyle(New<TNUXStyleBevel>(this)) {}

TNUXBevel::~TNUXBevel() { FreeAndNil(FStyle); }

void TNUXBevel::Paint() { FStyle->Draw(Canvas(), ClientRect()); }

// --- TNUXStyleLabel ----------------------------------------------------------------------

void TNUXStyleLabel::InitializeResources()
{
    ColorContent()->InitailizeDefaults(u"Labels.Colors.Background", false);
    ColorHyperlink()->InitailizeDefaults(u"Labels.Colors.Hyperlink", false);
    ColorLine1()->InitailizeDefaults(u"Labels.Colors.Line1", false);
    ColorLine2()->InitailizeDefaults(u"Labels.Colors.Line2", false);
    ColorShadow()->InitailizeDefaults(u"Labels.Colors.TextShadow", false);
    ColorText()->InitailizeDefaults(u"Labels.Colors.Text", false);
    ColorTextDisabled()->InitailizeDefaults(u"Labels.Colors.TextDisabled", false);
}

TColor TNUXStyleLabel::GetTextColor(bool AEnabled)
{
    return (AEnabled ? ColorText() : ColorTextDisabled())->AsColor();
}

void TNUXStyleLabel::SetEffect(TNUXLabelEffect AValue)
{
    if (FEffect == AValue)
        return;
    FEffect = AValue;
    Changed({apcContent});
}

void TNUXStyleLabel::SetEffectSize(Integer AValue)
{
    // Clamping comes before the comparison, so setting 25 while the size is already 10 changes
    // nothing and sends no notification.
    AValue = std::clamp(AValue, -LabelMaxEffectSize, LabelMaxEffectSize);
    if (FEffectSize == AValue)
        return;
    FEffectSize = AValue;
    Changed({apcContent});
}

void TNUXStyleLabel::SetShowLine(bool AValue)
{
    if (FShowLine == AValue)
        return;
    FShowLine = AValue;
    // The other flag is cleared through its field, not its setter, so that one change gives one
    // notification. Switching ShowLine off leaves WordWrap as it was.
    if (AValue)
        FWordWrap = false;
    Changed({apcContent});
}

void TNUXStyleLabel::SetWordWrap(bool AValue)
{
    if (FWordWrap == AValue)
        return;
    FWordWrap = AValue;
    // The counterpart of SetShowLine: whichever flag was switched on last wins.
    if (AValue)
        FShowLine = false;
    Changed({apcContent});
}

void TNUXStyleLabel::DoAssign(TPersistent* Source)
{
    if (auto* style = dynamic_cast<TNUXStyleLabel*>(Source)) {
        // Both flags are copied as a pair from a style that already keeps them exclusive, so the
        // rule holds here without the setters.
        FEffect = style->FEffect;
        FEffectSize = style->FEffectSize;
        FShowLine = style->FShowLine;
        FWordWrap = style->FWordWrap;
    }
    TNUXStyle::DoAssign(Source);
}

// --- TNUXLabel -----------------------------------------------------------------------------

TNUXLabel::TNUXLabel(TComponent* AOwner) : TNUXGraphicControl(AOwner) { SetBounds(Left(), Top(), 75, 15); }

TNUXLabel::~TNUXLabel() { FreeAndNil(FStyle); }

void TNUXLabel::AfterConstruction()
{
    // The style is created here and not in the constructor because CreateStyle is virtual: a
    // constructor would call TNUXLabel's own version even for a derived label. Until this line
    // FStyle is null, which is why several methods test it.
    FStyle = CreateStyle();
    TNUXGraphicControl::AfterConstruction();
    TextChanged();
}

TNUXStyleLabel* TNUXLabel::CreateStyle() { return New<TNUXStyleLabel>(this); }

// In the designer a URL is kept but has no effect on clicks, cursor, colour or hit testing.
bool TNUXLabel::IsURLActive() const { return !FURL.empty() && !ComponentState().Contains(csDesigning); }

void TNUXLabel::SetAlignment(TAlignment AValue)
{
    if (FAlignment == AValue)
        return;
    FAlignment = AValue;
    // Alignment moves the text within the same bounds, so the rectangles are recomputed but
    // AutoSize has nothing to do.
    CalculateTextRect(ClientRect());
    Invalidate();
}

void TNUXLabel::SetAlignmentVert(TVerticalAlignment AValue)
{
    if (FAlignmentVert == AValue)
        return;
    FAlignmentVert = AValue;
    CalculateTextRect(ClientRect());
    Invalidate();
}

void TNUXLabel::SetTransparent(bool AValue)
{
    if (FTransparent == AValue)
        return;
    FTransparent = AValue;
    UpdateTransparency();
}

void TNUXLabel::SetURL(const UnicodeString& AValue)
{
    if (FURL == AValue)
        return;
    FURL = AValue;
    TFontStyles style = Font()->Style();
    // The underline depends on the URL alone, not on IsURLActive, so it shows in the designer too.
    // Clearing the URL takes it away.
    if (FURL.empty())
        style.Exclude(fsUnderline);
    else
        style.Include(fsUnderline);
    Font()->SetStyle(style);
    TextChanged();
    Invalidate();
}

Integer TNUXLabel::EffectMargin() const
{
    return LabelEffectMargin(FStyle->Effect(), FStyle->EffectSize());
}

void TNUXLabel::TextChanged()
{
    // Font and caption messages can arrive before AfterConstruction has created the style, and
    // nothing can be measured without it.
    if (!FStyle)
        return;
    // The rectangles are computed for the current bounds first; if AdjustSize then changes the
    // size, Resize computes them again.
    CalculateTextRect(ClientRect());
    if (AutoSize())
        AdjustSize();
}

// A label that grows with its wrapped text breaks a word wider than itself
// (a long path) between characters, so that all of it shows; one of a fixed
// size cuts such a word with an ellipsis.
UINT TNUXLabel::WrapFlags() const { return (AutoSize() ? DT_NOPREFIX : LabelTextFlags) | DT_WORDBREAK; }

void TNUXLabel::CalculateTextSize(Integer AMaxWidth, TSize& ASize)
{
    // A width below 1 means no limit: the text is measured without wrapping. CanAutoSize and
    // CalculateTextRect pass 0 for this.
    if (AMaxWidth < 1)
        MeasureTextWithFont(Font(), Caption(), ASize);
    else
        MeasureTextWithFontEx(Font(), Caption(), WrapFlags(), AMaxWidth, ASize);
    // The measured size leaves room for the shadow or contour. With an effect of size 2 the margin
    // is 4, so a text of 40x13 needs 44x17.
    const Integer margin = EffectMargin();
    ASize.cx += margin;
    ASize.cy += margin;
}

bool TNUXLabel::CanAutoSize(Integer& NewWidth, Integer& NewHeight)
{
    // While loading, the caption, font and style may not all have been read yet, so the size from
    // the stream is left alone.
    if (ComponentState().Contains(csLoading) || !FStyle)
        return false;
    TSize size;
    // With a separator line only the height follows the text. NewWidth stays as it came in, since
    // shrinking to the caption would leave no room for the line.
    if (FStyle->ShowLine()) {
        CalculateTextSize(0, size);
        NewHeight = size.cy;
        return true;
    }
    // Wrapped text is measured against the current width, which decides how many rows it takes;
    // unwrapped text is measured without a limit.
    CalculateTextSize(FStyle->WordWrap() ? Width() : 0, size);
    NewWidth = size.cx;
    NewHeight = size.cy;
    return true;
}

// Places the measured text in R by the two alignments, then derives the line from it. For R of 0,
// 0, 100, 20 and a text of 40x13, both centred, the text goes to 30, 3, 70, 16.
void TNUXLabel::CalculateTextRect(const TRect& R)
{
    TSize size;
    if (FStyle->WordWrap()) {
        MeasureTextWithFontEx(Font(), Caption(), WrapFlags(), R.Width(), size);
        size.cx += EffectMargin();
        size.cy += EffectMargin();
    } else {
        CalculateTextSize(0, size);
    }
    TRect r = R;
    if (FAlignmentVert == taAlignTop)
        r.Bottom = r.Top + size.cy;
    else if (FAlignmentVert == taAlignBottom)
        r.Top = r.Bottom - size.cy;
    else {
        // Vertical centring is done here through the rectangle, so it also works for text of
        // several rows.
        r.Top = (R.Top + R.Bottom - size.cy) / 2;
        r.Bottom = r.Top + size.cy;
    }
    if (FAlignment == taRightJustify)
        r.Left = r.Right - size.cx;
    else if (FAlignment == taCenter)
        r.Left = (R.Left + R.Right - size.cx) / 2;
    r.Right = r.Left + size.cx;
    const TRect client = ClientRect();
    // Text larger than the label is cut to the client area, so that an ellipsis falls at the
    // visible edge and not outside it.
    FTextRect = RectIntersect(r, client);
    // A 2-pixel band in the middle of the text's rows, as wide as R.
    Integer bottom = FTextRect.Bottom;
    // An odd height is made even so that halving leaves no remainder. Rows 3 to 16 count as 3 to
    // 17, which puts the band at 9 to 11.
    if ((bottom - FTextRect.Top) % 2 != 0)
        ++bottom;
    const Integer top = (FTextRect.Top + bottom - 2) / 2;
    FLineRect = {R.Left, top, R.Right, top + 2};
}

void TNUXLabel::DrawBackground(TCanvas* ACanvas)
{
    if (!FTransparent)
        FillRectWithColor(ACanvas->Handle(), ClientRect(), FStyle->ColorContent()->AsColor());
}

void TNUXLabel::DrawText(TCanvas* ACanvas, const TRect& R, TColor AColor)
{
    // clNone stands for no drawing at all, so a style can suppress the shadow through its colour.
    if (AColor == clNone)
        return;
    HDC dc = ACanvas->Handle();
    ACanvas->Font()->SetColor(AColor);
    SetBkMode(dc, TRANSPARENT);
    // Wrapped text is drawn with the flags it was measured with; other flags could break the rows
    // elsewhere and overflow the computed rectangle.
    const UINT flags = AlignmentFlags(FAlignment) | (FStyle->WordWrap() ? WrapFlags() : LabelTextFlags | DT_VCENTER);
    DrawTextInRect(dc, Caption(), R, flags);
}

void TNUXLabel::DrawTextEffects(TCanvas* ACanvas, TRect& R)
{
    const TColor color = FStyle->ColorShadow()->AsColor();
    // LabelEffectOffsets is called once, before the first copy is drawn, so all the copies are
    // shifted from R as that call leaves it. Paint then draws the text over them in the same R.
    for (const TPoint& offset : LabelEffectOffsets(FStyle->Effect(), FStyle->EffectSize(), R))
        DrawText(ACanvas, TRect{R.Left + offset.X, R.Top + offset.Y, R.Right + offset.X, R.Bottom + offset.Y}, color);
}

void TNUXLabel::DrawLine(TCanvas* ACanvas)
{
    DrawLabelLine(ACanvas, FLineRect, FTextRect, FStyle->ColorLine1()->AsColor(), FStyle->ColorLine2()->AsColor());
}

void TNUXLabel::Paint()
{
    TCanvas* canvas = Canvas();
    // DrawText changes the colour of the canvas font, so the canvas gets a copy and the label's
    // own font keeps its colour.
    canvas->Font()->Assign(Font());
    canvas->Brush()->SetStyle(bsClear);
    DrawBackground(canvas);
    // A copy, because DrawTextEffects may move it; FTextRect must stay as computed for hit testing
    // and the line.
    TRect r = FTextRect;
    if (FStyle->EffectSize() != 0)
        DrawTextEffects(canvas, r);
    TColor color;
    // The hyperlink colour under the mouse comes first, then a font colour set on the label, then
    // the style. clWindowText counts as "not set", and a font colour that is set also applies to a
    // disabled label.
    if (IsURLActive() && MouseInControl())
        color = FStyle->ColorHyperlink()->AsColor();
    else if (Font()->Color() != clWindowText)
        color = Font()->Color();
    else
        color = FStyle->GetTextColor(Enabled());
    DrawText(canvas, r, color);
    if (FStyle->ShowLine())
        DrawLine(canvas);
}

void TNUXLabel::Click()
{
    // An action or OnClick takes precedence over the URL; the inherited Click then runs them.
    if (IsURLActive() && !Action() && !OnClick())
        ShellOpenURL(FURL);
    else
        TNUXGraphicControl::Click();
}

TCursor TNUXLabel::GetCursor(const TPoint& P)
{
    const TCursor cursor = TNUXGraphicControl::GetCursor(P);
    // The hand replaces only the default cursor, so one chosen for the label stays even when the
    // URL is active.
    return cursor == crDefault && IsURLActive() ? crHandPoint : cursor;
}

void TNUXLabel::MouseEnter()
{
    TNUXGraphicControl::MouseEnter();
    // Paint picks the hyperlink colour from MouseInControl, so entering and leaving need a
    // repaint; without an active URL nothing looks different.
    if (IsURLActive())
        Invalidate();
}

void TNUXLabel::MouseLeave()
{
    TNUXGraphicControl::MouseLeave();
    if (IsURLActive())
        Invalidate();
}

void TNUXLabel::ResourceChanged(TNUXResource* AResource)
{
    // Resources can still report changes while the label is being destroyed, when measuring would
    // be pointless and the style may be going away.
    if (!ComponentState().Contains(csDestroying))
        TextChanged();
    TNUXGraphicControl::ResourceChanged(AResource);
}

void TNUXLabel::Resize()
{
    TNUXGraphicControl::Resize();
    // The constructor's SetBounds can lead here before the style exists; AfterConstruction makes
    // up for it through TextChanged.
    if (FStyle)
        CalculateTextRect(ClientRect());
}

void TNUXLabel::SetTargetDPI(Integer AValue)
{
    TNUXGraphicControl::SetTargetDPI(AValue);
    // The style is not a control and gets no DPI change of its own, so it is passed on here.
    if (FStyle)
        FStyle->SetTargetDPI(AValue);
}

void TNUXLabel::CMFontChanged(TMessage& Message)
{
    TNUXGraphicControl::CMFontChanged(Message);
    TextChanged();
}

void TNUXLabel::CMTextChanged(TMessage& Message)
{
    TNUXGraphicControl::CMTextChanged(Message);
    TextChanged();
}

void TNUXLabel::CMHitTest(TMessage& Message)
{
    // Without an active URL the whole label takes the mouse as usual.
    if (!IsURLActive()) {
        TNUXGraphicControl::CMHitTest(Message);
        return;
    }
    const TPoint p{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
    // With one, only the text does, so the hand cursor, hover colour and click do not reach into
    // the empty area. For a text at 30, 3, 70, 16 the point 10, 8 is a miss, and so is x = 70, as
    // PtInRect leaves out the right and bottom edges.
    const bool hit = PtInRect(FTextRect, p);
    Message.Result = hit ? HTCLIENT : HTNOWHERE;
}

// --- Validation label ---------------------------------------------------------------------

void TNUXValidationLabelStyle::InitializeResources()
{
    // The inherited colours are set up first; this style adds only the icon texture to them.
    TNUXStyleLabel::InitializeResources();
    Icons()->InitailizeDefaults(u"Labels.Textures.Icons");
}

TNUXValidationLabel::TNUXValidationLabel(TComponent* AOwner) : TNUXLabel(AOwner) {}

void TNUXValidationLabel::AfterConstruction()
{
    TNUXLabel::AfterConstruction();
    // This has to follow the inherited call: automatic sizing measures the text and the icon, and
    // both need the style created there.
    SetAutoSize(true);
}

// Style() casts FStyle to this class without a check, so a derived label must return this style or
// one derived from it.
TNUXStyleLabel* TNUXValidationLabel::CreateStyle() { return New<TNUXValidationLabelStyle>(this); }

void TNUXValidationLabel::SetIcon(TNUXValidationLabelIcon AValue)
{
    if (FIcon == AValue)
        return;
    FIcon = AValue;
    // The indent and height come from the texture's common frame size, not from the icon chosen,
    // so a repaint is enough.
    Invalidate();
}

// The gap of 5 is scaled with the control; a frame 16 wide gives 21 when the scale is 1.
Integer TNUXValidationLabel::IconIndent() { return Style()->Icons()->FrameWidth() + ScaleFactor()->Apply(5); }

void TNUXValidationLabel::CalculateTextSize(Integer AMaxWidth, TSize& ASize)
{
    const Integer indent = IconIndent();
    // The icon takes its share of the width limit, but the rest must stay at least 1, since 0
    // would tell the base class to measure without a limit. With a width of 15 and an indent of
    // 21, the limit becomes 1 and not -6.
    if (AMaxWidth > 0)
        AMaxWidth = std::max(AMaxWidth - indent, 1);
    TNUXLabel::CalculateTextSize(AMaxWidth, ASize);
    ASize.cx += indent;
    // A one-row caption lower than the icon must not make the label cut the icon off.
    ASize.cy = std::max(ASize.cy, Style()->Icons()->FrameHeight());
}

void TNUXValidationLabel::CalculateTextRect(const TRect& R)
{
    // Only the left edge moves, so the text and the separator line both start after the icon.
    TNUXLabel::CalculateTextRect(TRect{R.Left + IconIndent(), R.Top, R.Right, R.Bottom});
}

// The icon is drawn with the background, before any text or effect, and also when the label is
// transparent and the base class fills nothing.
void TNUXValidationLabel::DrawBackground(TCanvas* ACanvas)
{
    TNUXLabel::DrawBackground(ACanvas);
    TNUXResourceTexture* icons = Style()->Icons();
    const TSize size = icons->FrameSize();
    const TRect client = ClientRect();
    // The icon is centred on the label, not on the text: at a height of 20, a 16-pixel icon starts
    // at 2 even if the text is aligned to the top.
    const Integer top = (client.Top + client.Bottom - size.cy) / 2;
    // The enum's ordinal selects the frame, so vliError draws frame 2; the enum and the texture
    // must keep the same order.
    icons->Draw(ACanvas->Handle(), TRect{client.Left, top, client.Left + size.cx, top + size.cy}, Integer(FIcon), 255);
}
