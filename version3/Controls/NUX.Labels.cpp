/*
 * Draws bevels and labels from style objects that the controls create in AfterConstruction and
 * free in their destructors. The setters go through Store and report a change when the value
 * differs. A label paints in steps over one shared rectangle: background, effect, caption, then
 * the separator line. An early step may shrink that rectangle for the later ones, which is how the
 * validation label makes room for its icon. CalculateSize is the counterpart for auto-sizing and
 * has to allow for the same extras.
 */
#include "version3/Controls/NUX.Labels.h"

#include <algorithm>
#include <cstdlib>

#include "platform/classes/Resources.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/Paint.h"
#include "platform/rtl/Geometry.h"
#include "version3/Bridge/Bridge.Shell.h"
#include "version3/NUX/NUX.Graphics.h"

namespace v3 {

IMPLEMENT_CLASS(TNUXBevelStyle, [](TClassBuilder<TNUXBevelStyle>& c) {
    using S = TNUXBevelStyle;
    // This default and those of the other styles and labels below match the fields' initial values
    // in the classes; a change on one side needs the same change on the other.
    c.Property(u"Borders", &S::Borders, &S::SetBorders).Default(TNUXBorders{mLeft, mTop, mRight, mBottom});
    c.Property(u"BorderStyle", &S::BorderStyle, &S::SetBorderStyle).Default(bbs3D);
})
IMPLEMENT_CLASS(TNUXBevel, [](TClassBuilder<TNUXBevel>& c) {
    c.Property(u"Align");
    c.Property(u"Anchors");
    c.Property(u"Style", &TNUXBevel::Style, &TNUXBevel::SetStyle);
    c.Property(u"Visible");
})
IMPLEMENT_CLASS(TNUXLabelStyle, [](TClassBuilder<TNUXLabelStyle>& c) {
    using S = TNUXLabelStyle;
    c.Property(u"Effect", &S::Effect, &S::SetEffect).Default(sleNone);
    c.Property(u"EffectSize", &S::EffectSize, &S::SetEffectSize).Default(1);
    c.Property(u"ShowLine", &S::ShowLine, &S::SetShowLine).Default(false);
    c.Property(u"WordWrap", &S::WordWrap, &S::SetWordWrap).Default(false);
})
// The published lists are each generation's own stream contract.
IMPLEMENT_CLASS(TNUXLabel, [](TClassBuilder<TNUXLabel>& c) {
    using L = TNUXLabel;
    c.Property(u"Alignment", &L::Alignment, &L::SetAlignment).Default(taLeftJustify);
    c.Property(u"Style", &L::Style, &L::SetStyle);
    c.Property(u"Transparent", &L::Transparent, &L::SetTransparent).Default(true);
    c.Property(u"URL", &L::URL, &L::SetURL);
    c.Property(u"Align");
    c.Property(u"Anchors");
    c.Property(u"AutoSize").Default(false);
    c.Property(u"Caption");
    c.Property(u"Color");
    c.Property(u"Enabled");
    c.Property(u"Font");
    c.Property(u"ParentColor");
    c.Property(u"ParentFont");
    c.Property(u"Visible");
    c.Property(u"OnClick");
    c.Property(u"OnDblClick");
    c.Property(u"OnMouseDown");
    c.Property(u"OnMouseMove");
    c.Property(u"OnMouseUp");
})
IMPLEMENT_CLASS(TNUXValidationLabel, [](TClassBuilder<TNUXValidationLabel>& c) {
    c.Property(u"Icon", &TNUXValidationLabel::Icon, &TNUXValidationLabel::SetIcon).Default(vliWarning);
})

namespace {

constexpr Integer LineGap = 4;
constexpr Integer IconSpacing = 5;

// Returns true when the field took a new value, so the setters can skip the change notice or
// repaint for an equal one.
template <class T>
bool Store(T& AField, T AValue)
{
    if (AField == AValue)
        return false;
    AField = AValue;
    return true;
}

} // namespace

// --- TNUXBevelStyle --------------------------------------------------------------------------

void TNUXBevelStyle::SetBorders(TNUXBorders AValue)
{
    if (Store(FBorders, AValue))
        Changed();
}

void TNUXBevelStyle::SetBorderStyle(TNUXBevelBorderStyle AValue)
{
    if (Store(FBorderStyle, AValue))
        Changed();
}

// The base part is copied from whatever style is given; the fields of this class follow only if
// the source is a TNUXBevelStyle too. They are written directly, so they cause no Changed call
// here.
void TNUXBevelStyle::DoAssign(TNUXStyle* ASource)
{
    TNUXStyleBevel::DoAssign(ASource);
    if (auto* source = dynamic_cast<TNUXBevelStyle*>(ASource)) {
        FBorders = source->FBorders;
        FBorderStyle = source->FBorderStyle;
    }
}

void TNUXBevelStyle::Draw(HDC DC, const TRect& R)
{
    const TColor border1 = GetColor(0), border2 = GetColor(1);
    switch (FBorderStyle) {
    case bbsSimple:
    case bbs3D:
        // Both styles share this outer one-pixel ring. The 3D style adds a second one a pixel
        // further in: for R 0,0,100,50 it runs along 1,1,99,49.
        FillRectBorders(DC, R, border1, FBorders, 1);
        if (FBorderStyle == bbs3D)
            FillRectBorders(DC, RectInflate(R, -1, -1), border2, FBorders, 1);
        break;
    case bbsRounded: {
        if (border1 == clNone)
            break;
        const TRect outline = RoundedBevelOutline(R, FBorders, RoundedBevelRadius);
        const Integer saved = SaveDC(DC);
        IntersectClipRectR(DC, R);
        HPEN pen = CreatePen(PS_SOLID, 1, ColorToRGB(border1));
        SelectObject(DC, pen);
        SelectObject(DC, GetStockObject(NULL_BRUSH));
        RoundRect(DC, outline.Left, outline.Top, outline.Right, outline.Bottom, RoundedBevelRadius,
                  RoundedBevelRadius);
        // Restoring takes the pen out of the device context. It must happen before DeleteObject,
        // because a selected pen must not be deleted.
        RestoreDC(DC, saved);
        DeleteObject(pen);
        break;
    }
    default: break;
    }
}

// --- TNUXBevel ---------------------------------------------------------------------------------

TNUXBevel::TNUXBevel(TComponent* AOwner) : TNUXGraphicControl(AOwner) {}

TNUXBevel::~TNUXBevel() { Free(FStyle); }

void TNUXBevel::AfterConstruction()
{
    // CreateStyle is virtual and would miss a derived override if called from the constructor.
    // Until this point FStyle is null, so Paint and SetStyle must not run earlier.
    FStyle = CreateStyle();
    TNUXGraphicControl::AfterConstruction();
}

TNUXBevelStyle* TNUXBevel::CreateStyle() { return New<TNUXBevelStyle>(this); }

void TNUXBevel::Paint() { FStyle->Draw(Canvas()->Handle(), ClientRect()); }

// --- TNUXLabelStyle ------------------------------------------------------------------------------

void TNUXLabelStyle::SetEffect(TNUXLabelEffect AValue)
{
    if (Store(FEffect, AValue))
        Changed();
}

void TNUXLabelStyle::SetEffectSize(Integer AValue)
{
    // The value is clamped before the comparison, so asking for more than the maximum when the
    // size is already there sends no notice.
    if (Store(FEffectSize, std::clamp(AValue, -MaxEffectSize, MaxEffectSize)))
        Changed();
}

void TNUXLabelStyle::SetShowLine(bool AValue)
{
    if (!Store(FShowLine, AValue))
        return;
    // The other flag is cleared in its field, not through SetWordWrap, so the pair changes with a
    // single Changed call. Turning the line off leaves WordWrap as it is.
    if (AValue)
        FWordWrap = false;
    Changed();
}

void TNUXLabelStyle::SetWordWrap(bool AValue)
{
    if (!Store(FWordWrap, AValue))
        return;
    if (AValue)
        FShowLine = false;
    Changed();
}

void TNUXLabelStyle::DoAssign(TNUXStyle* ASource)
{
    TNUXStyleLabel::DoAssign(ASource);
    if (auto* source = dynamic_cast<TNUXLabelStyle*>(ASource)) {
        FEffect = source->FEffect;
        FEffectSize = source->FEffectSize;
        FWordWrap = source->FWordWrap;
        FShowLine = source->FShowLine;
    }
}

// --- TNUXLabel ---------------------------------------------------------------------------------------

TNUXLabel::TNUXLabel(TComponent* AOwner) : TNUXGraphicControl(AOwner) { SetBounds(Left(), Top(), 75, 15); }

TNUXLabel::~TNUXLabel() { Free(FStyle); }

void TNUXLabel::AfterConstruction()
{
    FStyle = CreateStyle();
    TNUXGraphicControl::AfterConstruction();
}

TNUXLabelStyle* TNUXLabel::CreateStyle() { return New<TNUXLabelStyle>(this); }

void TNUXLabel::SetAlignment(TAlignment AValue)
{
    if (Store(FAlignment, AValue))
        Invalidate();
}

void TNUXLabel::SetTransparent(bool AValue)
{
    if (!Store(FTransparent, AValue))
        return;
    UpdateTransparency();
    Invalidate();
}

void TNUXLabel::SetURL(const UnicodeString& AValue)
{
    if (Store(FURL, AValue))
        Invalidate();
}

void TNUXLabel::Click()
{
    // The click event runs first and FURL is read after it, so a handler that sets or clears the
    // URL decides what opens.
    TNUXGraphicControl::Click();
    // Only web and mail addresses and existing folders open.
    if (!FURL.empty())
        ShellOpenURL(FURL);
}

void TNUXLabel::MouseEnter()
{
    TNUXGraphicControl::MouseEnter();
    if (!FURL.empty())
        Invalidate();
}

void TNUXLabel::MouseLeave()
{
    TNUXGraphicControl::MouseLeave();
    if (!FURL.empty())
        Invalidate();
}

// A hovered link comes first, then a font colour chosen for the label, then the style's colour for
// the enabled state. clWindowText counts as no choice; any other font colour holds for a disabled
// label as well.
TColor TNUXLabel::TextColor()
{
    if (!FURL.empty() && !IsDesigning(this) && IsHovered())
        return FStyle->ColorHyperText();
    if (Font()->Color() != clWindowText)
        return Font()->Color();
    return FStyle->GetTextColor(Enabled());
}

void TNUXLabel::CalculateSize(TSize& ASize)
{
    MeasureTextWithFont(Font(), Caption(), ASize);
    const Integer room = LabelEffectMargin(FStyle->Effect(), FStyle->EffectSize());
    ASize.cx += room;
    ASize.cy += room;
}

bool TNUXLabel::CanAutoSize(Integer& NewWidth, Integer& NewHeight)
{
    // The style is null until AfterConstruction. With a separator line or wrapping the text's size
    // does not decide the bounds, so they stay as set.
    if (!FStyle || FStyle->ShowLine() || FStyle->WordWrap())
        return false;
    TSize size;
    CalculateSize(size);
    NewWidth = size.cx;
    NewHeight = size.cy;
    return true;
}

void TNUXLabel::CMTextChanged(TMessage& Message)
{
    TNUXGraphicControl::CMTextChanged(Message);
    if (AutoSize())
        AdjustSize();
}

void TNUXLabel::DrawBackground(TCanvas* ACanvas, TRect& R)
{
    if (!FTransparent)
        GetStyleSource()->StyleContent()->DrawContent(ACanvas->Handle(), R);
}

void TNUXLabel::DrawEffect(TCanvas* ACanvas, TRect& R)
{
    const TColor shadow = FStyle->ColorShadow();
    // LabelEffectOffsets is evaluated once before the first pass, so the copies already use R as
    // it left it. They are drawn before the caption, which then lies on top.
    for (const TPoint& offset : LabelEffectOffsets(FStyle->Effect(), FStyle->EffectSize(), R))
        DrawText(ACanvas, RectOffset(R, offset.X, offset.Y), shadow);
}

void TNUXLabel::DrawText(TCanvas* ACanvas, const TRect& R, TColor AColor)
{
    if (AColor == clNone)
        return;
    ACanvas->Font()->Assign(Font());
    ACanvas->Font()->SetColor(AColor);
    ACanvas->Brush()->SetStyle(bsClear);
    HDC dc = ACanvas->Handle();
    SetBkMode(dc, TRANSPARENT);
    UINT flags = DT_NOPREFIX | DT_END_ELLIPSIS;
    // DT_VCENTER works only together with DT_SINGLELINE, so wrapped text starts at the top of R.
    flags |= FStyle->WordWrap() ? DT_WORDBREAK : DT_VCENTER | DT_SINGLELINE;
    flags |= FAlignment == taRightJustify ? DT_RIGHT : FAlignment == taCenter ? DT_CENTER : DT_LEFT;
    WideDrawText(dc, Caption(), R, flags);
}

// Draws the separator beside the caption by clipping the caption's box out first. In a centred
// label of 200 by 15 with text of 60 by 13, left is 70 and top is 1, so 66 to 134 is left out; the
// line fills rows 6 and 7 on both sides of that gap.
void TNUXLabel::DrawLine(TCanvas* ACanvas, const TRect& R)
{
    TSize extent;
    MeasureTextWithFont(Font(), Caption(), extent);
    Integer left = R.Left;
    if (FAlignment == taRightJustify)
        left = R.Right - extent.cx;
    else if (FAlignment == taCenter)
        left = (R.Left + R.Right - extent.cx) / 2;
    const Integer top = (R.Top + R.Bottom - extent.cy) / 2;
    const Integer lineTop = (R.Top + R.Bottom - 2) / 2;
    HDC dc = ACanvas->Handle();
    const Integer saved = SaveDC(dc);
    ExcludeClipRectR(dc, {left - LineGap, top, left + extent.cx + LineGap, top + extent.cy});
    FillRectBordersDouble(dc, {R.Left, lineTop, R.Right, lineTop + 2}, FStyle->ColorLine1(), FStyle->ColorLine2(),
                          TNUXBorders{mTop});
    RestoreDC(dc, saved);
}

void TNUXLabel::Paint()
{
    TCanvas* canvas = Canvas();
    TRect r = ClientRect();
    // The order matters: the background and the effect may change r, and the caption and the line
    // are laid out in what remains.
    DrawBackground(canvas, r);
    DrawEffect(canvas, r);
    DrawText(canvas, r, TextColor());
    if (FStyle->ShowLine())
        DrawLine(canvas, r);
}

// --- TNUXValidationLabel ----------------------------------------------------------------------------

TNUXValidationLabel::TNUXValidationLabel(TComponent* AOwner) : TNUXLabel(AOwner), FImage(New<TNUXSkinImage>())
{
    FImage->LoadFromResource(HInstance, u"NUXVALIDATEGLYPHS");
    FImage->SetLayout(mbslVertical);
    // One frame for each TNUXValidationLabelIcon value; DrawBackground uses the value as the frame
    // index.
    FImage->SetFrameCount(4);
}

TNUXValidationLabel::~TNUXValidationLabel() { Free(FImage); }

void TNUXValidationLabel::SetIcon(TNUXValidationLabelIcon AValue)
{
    if (Store(FIcon, AValue))
        Invalidate();
}

void TNUXValidationLabel::CalculateSize(TSize& ASize)
{
    TNUXLabel::CalculateSize(ASize);
    const TSize icon = FImage->GetFrameSize();
    ASize.cy = std::max(ASize.cy, icon.cy);
    // Must add the same width that DrawBackground takes away: with an icon 16 wide and text of 60
    // the label asks for 81.
    ASize.cx += icon.cx + IconSpacing;
}

void TNUXValidationLabel::DrawBackground(TCanvas* ACanvas, TRect& R)
{
    TNUXLabel::DrawBackground(ACanvas, R);
    const TSize icon = FImage->GetFrameSize();
    const Integer top = (R.Top + R.Bottom - icon.cy) / 2;
    const TRect iconRect{R.Left, top, R.Left + icon.cx, top + icon.cy};
    FImage->Draw(ACanvas->Handle(), iconRect, Integer(FIcon));
    // R belongs to Paint and comes by reference, so the effect, the caption and the line are laid
    // out to the right of the icon.
    R.Left = iconRect.Right + IconSpacing;
}

} // namespace v3
