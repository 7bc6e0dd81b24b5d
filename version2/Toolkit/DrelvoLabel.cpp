/*
 * Draws three themed controls, a text label, a bevel and a form caption band, and registers the
 * properties they publish. Property setters store a value and then request a repaint or an opacity
 * update, so the drawing itself happens in the Paint methods. The label paints in layers, each
 * over the last: background, header or bevel, shadow, caption. Its header and shadow settings are
 * objects it owns, and their change events lead back to Invalidate. Most colours are asked of the
 * theme during painting, with marker values in the controls' own colours meaning "use the
 * theme's".
 */
#include "version2/Toolkit/DrelvoLabel.h"

#include "platform/gfx/Gdi.h"
#include "version2/Toolkit/ORVOUtils.h"

namespace v2 {

// The defaults registered here and for the two classes below repeat the initial values of the
// fields in the header; change both together, or the declared default no longer describes a new
// object.
IMPLEMENT_CLASS(TDrelvoShadowInfo, [](TClassBuilder<TDrelvoShadowInfo>& c) {
    using S = TDrelvoShadowInfo;
    c.Property(u"ShadowColor", &S::ShadowColor, &S::SetShadowColor).Default(0x808080);
    c.Property(u"ShadowFontSize", &S::ShadowFontSize, &S::SetShadowFontSize).Default(8);
    c.Property(u"ShadowSize", &S::ShadowSize, &S::SetShadowSize).Default(0);
    c.Property(u"ShadowStyle", &S::ShadowStyle, &S::SetShadowStyle);
})
IMPLEMENT_CLASS(TDrelvoLabel, [](TClassBuilder<TDrelvoLabel>& c) {
    using S = TDrelvoLabel;
    c.Property(u"Alignment", &S::Alignment, &S::SetAlignment).Default(taLeftJustify);
    c.Property(u"Bevel", &S::Bevel, &S::SetBevel).Default(mbsNone);
    // Named without accessors because the class declares none for it; painting reads it through
    // the inherited Caption().
    c.Property(u"Caption");
    c.Property(u"Header", &S::Header, &S::SetHeader);
    c.Property(u"ShadowInfo", &S::ShadowInfo, &S::SetShadowInfo);
    c.Property(u"Transparent", &S::Transparent, &S::SetTransparent).Default(false);
    c.Property(u"UseHeader", &S::UseHeader, &S::SetUseHeader).Default(false);
    c.Property(u"UseOwnerHeader", &S::UseOwnerHeader, &S::SetUseOwnerHeader).Default(false);
    c.Property(u"WordWrap", &S::WordWrap, &S::SetWordWrap).Default(false);
    c.Property(u"URL", &S::URL, &S::SetURL);
})
IMPLEMENT_CLASS(TDrelvoRoundBevel, [](TClassBuilder<TDrelvoRoundBevel>& c) {
    using S = TDrelvoRoundBevel;
    c.Property(u"Style", &S::Style, &S::SetStyle).Default(mbsRound);
    c.Property(u"Color2", &S::Color2, &S::SetColor2).Default(0xF0FBFF);
    c.Property(u"Transparent", &S::Transparent, &S::SetTransparent).Default(false);
})
IMPLEMENT_CLASS(TDrelvoFormHeader, [](TClassBuilder<TDrelvoFormHeader>& c) { c.Property(u"Caption"); })

namespace {

// Shared by PaintHeader, for the band, and Paint, for the text rectangle, so that the caption
// stays centred in the band.
constexpr Integer HeaderHeight = 18;
// From this height a label's header has a box below its band.
constexpr Integer HeaderBoxMinHeight = 23;
// Leaves four rows between the band and the box. In a label 60 high the band takes 0 to 18 and the
// box 22 to 60; at the minimum height of 23 the box is a single row.
constexpr Integer HeaderBoxTop = 22;
// Keeps text off the frame: the widest one, the double frame, takes two pixels a side, which
// leaves one clear.
constexpr Integer BevelInset = 3;
constexpr Integer CornerSize = 5;
// TColor keeps blue in the high byte, so this is pure blue, not red.
constexpr TColor clHoverBlue = TColor(0xFF0000);
constexpr TColor clBevelLine = TColor(0xAEAEAE);
// Doubles as a marker: a bevel whose Color2 has this value takes the theme's second border colour
// instead.
constexpr TColor clDefaultColor2 = TColor(0xF0FBFF);
// Word break, end ellipsis, no prefix; or one vertically centred line.
constexpr UINT WrappedFormat = DT_WORDBREAK | DT_END_ELLIPSIS | DT_NOPREFIX;
// DT_VCENTER works only together with DT_SINGLELINE, which is why wrapped text has no vertical
// centring and starts at the top.
constexpr UINT LineFormat = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX;
constexpr UINT FormHeaderFormat = LineFormat | DT_RIGHT;

// The theme's two frames: the outer in colour 2, one a pixel inside in
// colour 10.
void DrawDoubleFrame(HDC DC, const TRect& R, TColor AOuter, TColor AInner)
{
    FrameRectSolid(DC, R, AOuter);
    FrameRectSolid(DC, RectInflate(R, -1, -1), AInner);
}

// The clear brush keeps the background already painted inside the frame. The canvas pen and brush
// stay changed afterwards.
void DrawRoundFrame(TCanvas* ACanvas, const TRect& R, TColor AColor)
{
    ACanvas->Pen()->SetColor(AColor);
    ACanvas->Brush()->SetStyle(bsClear);
    ACanvas->RoundRect(R.Left, R.Top, R.Right, R.Bottom, CornerSize, CornerSize);
}

// The font must already be selected in DC. ColorToRGB turns system colour constants into real RGB
// values, which GDI needs.
void DrawCaption(HDC DC, const UnicodeString& AText, const TRect& R, TColor AColor, UINT AFormat)
{
    SetBkMode(DC, TRANSPARENT);
    SetTextColor(DC, ColorToRGB(AColor));
    WideDrawText(DC, AText, R, AFormat);
}

} // namespace

// --- Shadow info -----------------------------------------------------------------

void TDrelvoShadowInfo::Changed()
{
    // Unassigned until an owner connects it, as the label's constructor does. The setters below
    // call this even when the value stays the same.
    if (OnChange)
        OnChange(this);
}

void TDrelvoShadowInfo::SetShadowColor(TColor AValue)
{
    FShadowColor = AValue;
    Changed();
}

void TDrelvoShadowInfo::SetShadowFontSize(Integer AValue)
{
    FShadowFontSize = AValue;
    Changed();
}

void TDrelvoShadowInfo::SetShadowSize(Integer AValue)
{
    FShadowSize = AValue;
    Changed();
}

void TDrelvoShadowInfo::SetShadowStyle(TFontStyles AValue)
{
    FShadowStyle = AValue;
    Changed();
}

// --- Label -------------------------------------------------------------------------

TDrelvoLabel::TDrelvoLabel(TComponent* AOwner)
    : TDrelvoCustomControl(AOwner), FHeader(std::make_unique<TDrelvoHeaderInfo>()),
      FShadowInfo(std::make_unique<TDrelvoShadowInfo>())
{
    SetBounds(Left(), Top(), 75, 15);
    // Both handlers only invalidate the label. They point at the label itself, which owns the two
    // objects that fire them.
    FHeader->OnChange = TDrelvoColorChangeEvent(this, &TDrelvoLabel::HeaderChanged);
    FShadowInfo->OnChange = TNotifyEvent(this, &TDrelvoLabel::PartChanged);
}

TDrelvoLabel::~TDrelvoLabel() = default;

// Has no visible effect while UseHeader is on, because PaintText then centres the caption whatever
// the alignment.
void TDrelvoLabel::SetAlignment(TAlignment AValue)
{
    FAlignment = AValue;
    Invalidate();
}

void TDrelvoLabel::SetBevel(TDrelvoBevelStyle AValue)
{
    FBevel = AValue;
    Invalidate();
}

// Copies the values into the label's own object and keeps no reference to AValue, which must not
// be null. Each of the four setters fires OnChange, so the label is invalidated four times.
void TDrelvoLabel::SetShadowInfo(TDrelvoShadowInfo* AValue)
{
    FShadowInfo->SetShadowColor(AValue->ShadowColor());
    FShadowInfo->SetShadowFontSize(AValue->ShadowFontSize());
    FShadowInfo->SetShadowSize(AValue->ShadowSize());
    FShadowInfo->SetShadowStyle(AValue->ShadowStyle());
}

// Calls UpdateOpaque rather than Invalidate because this flag decides the result of IsTransparent.
// SetUseHeader does so for the same reason: a header makes the label opaque.
void TDrelvoLabel::SetTransparent(bool AValue)
{
    FTransparent = AValue;
    UpdateOpaque();
}

void TDrelvoLabel::SetUseHeader(bool AValue)
{
    FUseHeader = AValue;
    UpdateOpaque();
}

void TDrelvoLabel::SetUseOwnerHeader(bool AValue)
{
    FUseOwnerHeader = AValue;
    Invalidate();
}

void TDrelvoLabel::SetWordWrap(bool AValue)
{
    FWordWrap = AValue;
    Invalidate();
}

void TDrelvoLabel::SetURL(const UnicodeString& AValue)
{
    FURL = AValue;
    Invalidate();
}

// The URL is read after the inherited call, so a click handler that sets or clears it affects this
// same click.
void TDrelvoLabel::Click()
{
    TDrelvoCustomControl::Click();
    if (!FURL.empty())
        ShellOpen(FURL);
}

void TDrelvoLabel::TrackedMouseEnter()
{
    TDrelvoCustomControl::TrackedMouseEnter();
    if (FURL.empty() || ComponentState().Contains(csDesigning))
        return;
    // Guards the saved colour against a second enter without a leave. With a black font the first
    // enter saves black and sets blue; a second one finds blue and keeps black as the colour to
    // restore.
    if (Font()->Color() != clHoverBlue)
        FColorBeforeHover = Font()->Color();
    Font()->SetColor(clHoverBlue);
}

void TDrelvoLabel::TrackedMouseLeave()
{
    TDrelvoCustomControl::TrackedMouseLeave();
    // clNone means that no colour has been saved, as when the font was already the hover blue on
    // entry; the font is then left alone.
    if (FURL.empty() || ComponentState().Contains(csDesigning) || FColorBeforeHover == clNone)
        return;
    Font()->SetColor(FColorBeforeHover);
}

void TDrelvoLabel::PaintHeader(HDC DC, const TRect& R)
{
    TDrelvoCustomTheme* theme = GetTheme();
    TDrelvoHeaderInfo* header = FUseOwnerHeader ? FHeader.get() : theme->HeaderLabel();
    const TRect band{R.Left, R.Top, R.Right, R.Top + HeaderHeight};
    FrameRectSolid(DC, band, header->GetColor(2));
    // The gradient lies inside the frame just drawn. For a band from 0 to 18 its rectangle runs
    // from 1 to 16: one pixel off each side and one more off the bottom.
    TRect gradient = RectInflate(band, -1, -1);
    gradient.Bottom -= 1;
    FillGradientV(Canvas(), gradient, header->GetColor(0), header->GetColor(1));
    if (RectHeight(R) >= HeaderBoxMinHeight)
        DrawDoubleFrame(DC, {R.Left, R.Top + HeaderBoxTop, R.Right, R.Bottom}, theme->GetColor(tcGroupBorder),
                        theme->GetColor(tcGroupBorder2));
}

// Serves both the shadow and the caption, so the two share alignment and wrapping. The caller sets
// font, text colour and background mode on DC first. Left alignment adds no flag because DT_LEFT
// is zero.
void TDrelvoLabel::PaintText(HDC DC, const TRect& R)
{
    UINT format = FWordWrap ? WrappedFormat : LineFormat;
    if (FUseHeader || FAlignment == taCenter)
        format |= DT_CENTER;
    else if (FAlignment == taRightJustify)
        format |= DT_RIGHT;
    WideDrawText(DC, Caption(), R, format);
}

void TDrelvoLabel::Paint()
{
    TDrelvoCustomTheme* theme = GetTheme();
    TCanvas* canvas = Canvas();
    const TRect client = ClientRect();
    // clBtnFace stands for "not chosen" and gives the theme's content colour; any other colour is
    // used as it is.
    if (!IsTransparent())
        FillRectWithColor(canvas->Handle(), client, Color() == clBtnFace ? theme->GetColor(tcContent) : Color());
    // A header takes the place of the bevel's frame, so the two are never drawn together.
    if (FUseHeader) {
        PaintHeader(canvas->Handle(), client);
    } else {
        const TColor border = theme->GetColor(tcGroupBorder);
        switch (FBevel) {
        case mbsRound: DrawRoundFrame(canvas, client, border); break;
        case mbsRect:
            canvas->Pen()->SetColor(border);
            canvas->Brush()->SetStyle(bsClear);
            canvas->Rectangle(client);
            break;
        case mbsLine:
            // A rectangle of no height along the top edge.
            canvas->Pen()->SetColor(border);
            canvas->Brush()->SetStyle(bsClear);
            canvas->Rectangle(client.Left, client.Top, client.Right, client.Top);
            break;
        case mbs3D: DrawDoubleFrame(canvas->Handle(), client, border, theme->GetColor(tcGroupBorder2)); break;
        case mbsNone: break;
        }
    }

    // With a bevel, the initial 75 x 15 label leaves 69 x 9 for the text.
    TRect text = FBevel != mbsNone ? RectInflate(client, -BevelInset, -BevelInset) : client;
    // Vertical centring must work within the band and not the whole label: without a bevel, a
    // label 60 high gets a text rectangle from 0 to 18.
    if (FUseHeader)
        text.Bottom = text.Top + HeaderHeight;
    canvas->Brush()->SetStyle(bsClear);
    // Must come before the caption, which has to cover it. With a size of 2, a text rectangle of
    // 0, 0, 75, 15 moves to 2, 2, 77, 17; zero or less draws no shadow.
    if (FShadowInfo->ShadowSize() > 0) {
        // The shadow lies under the text, moved right and down.
        canvas->Font()->Assign(Font());
        TFontStyles style = FShadowInfo->ShadowStyle();
        if (FUseHeader)
            style.Include(fsBold);
        // Replaces the style taken from the label's font, so a bold label has a bold shadow only
        // if ShadowStyle says so or a header is used.
        canvas->Font()->SetStyle(style);
        canvas->Font()->SetSize(FShadowInfo->ShadowFontSize());
        canvas->Font()->SetColor(FShadowInfo->ShadowColor());
        const Integer offset = FShadowInfo->ShadowSize();
        HDC dc = canvas->Handle();
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, ColorToRGB(FShadowInfo->ShadowColor()));
        PaintText(dc, RectOffset(text, offset, offset));
    }
    // Starts again from the label's font, since the shadow may have left its own size, style and
    // colour on the canvas.
    canvas->Font()->Assign(Font());
    if (FUseHeader)
        canvas->Font()->SetStyle(Font()->Style() | TFontStyles{fsBold});
    // The theme has the last word on the colour, given the font's colour, hover blue included, and
    // the enabled state.
    const TColor color = theme->GetLabelTextColor(Font()->Color(), Enabled());
    canvas->Font()->SetColor(color);
    HDC dc = canvas->Handle();
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ColorToRGB(color));
    PaintText(dc, text);
}

// --- Bevel -------------------------------------------------------------------------

TDrelvoRoundBevel::TDrelvoRoundBevel(TComponent* AOwner) : TDrelvoCustom(AOwner) { SetColor(clDrelvoDefault); }

void TDrelvoRoundBevel::SetStyle(TDrelvoBevelStyle AValue)
{
    FStyle = AValue;
    Invalidate();
}

// Setting 0xF0FBFF, the initial value, asks for the theme's second border colour, so that exact
// colour cannot be had for its own sake.
void TDrelvoRoundBevel::SetColor2(TColor AValue)
{
    FColor2 = AValue;
    Invalidate();
}

void TDrelvoRoundBevel::SetTransparent(bool AValue)
{
    FTransparent = AValue;
    UpdateOpaque();
}

// At design time the bevel counts as opaque even with Transparent set, so Paint fills its
// background there. The label makes no such exception.
bool TDrelvoRoundBevel::IsTransparent()
{
    return FTransparent && !ComponentState().Contains(csDesigning);
}

void TDrelvoRoundBevel::Paint()
{
    TDrelvoCustomTheme* theme = GetTheme();
    TCanvas* canvas = Canvas();
    HDC dc = canvas->Handle();
    const TRect client = ClientRect();
    if (!IsTransparent())
        FillRectWithColor(dc, client, theme->GetColor(tcContent));
    TColor outer = Color();
    // Without a colour of its own, a line or 3D bevel uses the fixed grey; the other styles use
    // the theme's group border.
    if (outer == clDrelvoDefault)
        outer = FStyle == mbsLine || FStyle == mbs3D ? clBevelLine : theme->GetColor(tcGroupBorder);
    const TColor inner = FColor2 == clDefaultColor2 ? theme->GetColor(tcGroupBorder2) : FColor2;
    switch (FStyle) {
    case mbsRound: DrawRoundFrame(canvas, client, outer); break;
    case mbsRect: FrameRectSolid(dc, client, outer); break;
    case mbsLine:
        // Two one-pixel rows at the top edge, the outer colour above the inner, give an engraved
        // line; the rest of the control shows only its background.
        FillRectWithColor(dc, {client.Left, client.Top, client.Right, client.Top + 1}, outer);
        FillRectWithColor(dc, {client.Left, client.Top + 1, client.Right, client.Top + 2}, inner);
        break;
    case mbs3D: DrawDoubleFrame(dc, client, outer, inner); break;
    case mbsNone: break;
    }
}

// --- Form header -------------------------------------------------------------------

void TDrelvoFormHeader::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight)
{
    // A theme height other than zero overrides the caller's: with 30 from the theme, a request for
    // 50 gives 30, while zero lets the 50 stand. The theme is asked on each call.
    const Integer themeHeight = GetTheme()->GetElementSize(5).cy;
    TDrelvoCustom::SetBounds(ALeft, ATop, AWidth, themeHeight != 0 ? themeHeight : AHeight);
}

void TDrelvoFormHeader::Paint()
{
    TDrelvoCustomTheme* theme = GetTheme();
    TCanvas* canvas = Canvas();
    const TRect client = ClientRect();
    theme->DrawHeaderBackground(canvas, client);
    canvas->Font()->Assign(Font());
    // Only name and size are overridden; style and the other attributes still come from the
    // control's font.
    canvas->Font()->SetName(u"Tahoma");
    canvas->Font()->SetSize(theme->FormHeaderTextSize());
    canvas->Brush()->SetStyle(bsClear);
    HDC dc = canvas->Handle();
    // Shifting the whole rectangle left makes the right-aligned caption end 10 pixels before the
    // edge: 0 to 300 becomes -10 to 290.
    const TRect text = RectOffset(client, -10, 0);
    // clDrelvoNone from the theme means no shadow. Otherwise it is drawn first, one pixel right
    // and down, so that the caption covers it.
    const TColor shadow = theme->GetColor(tcFormHeaderShadow);
    if (shadow != clDrelvoNone)
        DrawCaption(dc, Caption(), RectOffset(text, 1, 1), shadow, FormHeaderFormat);
    DrawCaption(dc, Caption(), text, theme->GetColor(tcFormHeaderText), FormHeaderFormat);
}

} // namespace v2
