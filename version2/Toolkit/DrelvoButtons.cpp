/*
 * Paints three windowless button controls, places their image and text, and handles their clicks.
 * For the push button, the style picks the theme element, layout and click behaviour, and
 * ImageRect feeds both DrawGlyph and GetTextRect, so picture and caption stay in step. The
 * drop-down menu and image list are plain pointers, kept valid by free notifications that end in
 * Notification. The check box has its own layout and painting, and the radio box reuses it,
 * changing only the kind drawn and how a check is set.
 */
#include "version2/Toolkit/DrelvoButtons.h"

#include "platform/gfx/Gdi.h"
#include "platform/win/Input.h"
#include "version2/Toolkit/DrelvoGraphics.h"

namespace v2 {

IMPLEMENT_CLASS(TDrelvoButton, [](TClassBuilder<TDrelvoButton>& c) {
    using S = TDrelvoButton;
    // The defaults of Color and ParentColor repeat what the constructor sets, so change both
    // places together.
    c.Property(u"Color").Default(clWindow);
    c.Property(u"DropDownClick", &S::DropDownClick);
    c.Property(u"DropDownMenu", &S::DropDownMenu, &S::SetDropDownMenu);
    c.Property(u"Hint", &S::Hint, &S::SetHint);
    c.Property(u"ImageIndex", &S::ImageIndex, &S::SetImageIndex).Default(-1);
    c.Property(u"ImageList", &S::ImageList, &S::SetImageList);
    c.Property(u"ModalResult", &S::ModalResult, &S::SetModalResult).Default(0);
    c.Property(u"OnCustomDraw", &S::OnCustomDraw);
    c.Property(u"OnCustomDrawGlyph", &S::OnCustomDrawGlyph);
    c.Property(u"ParentColor").Default(false);
    c.Property(u"Style", &S::Style, &S::SetStyle).Default(sbsDefault);
})
IMPLEMENT_CLASS(TDrelvoCheckBox, [](TClassBuilder<TDrelvoCheckBox>& c) {
    using S = TDrelvoCheckBox;
    c.Property(u"Alignment", &S::Alignment, &S::SetAlignment).Default(taLeftJustify);
    c.Property(u"Checked", &S::Checked, &S::SetChecked).Default(false);
    c.Property(u"HideCheckBox", &S::HideCheckBox, &S::SetHideCheckBox).Default(false);
    c.Property(u"Transparent", &S::Transparent, &S::SetTransparent).Default(false);
    c.Property(u"WordWrap", &S::WordWrap, &S::SetWordWrap).Default(false);
})
IMPLEMENT_CLASS(TDrelvoRadioBox)

namespace {

// The hit test, the text rectangle and the painted arrow share this width, which keeps the
// clickable part equal to the visible one.
constexpr Integer ArrowPartWidth = 15;
// The image leaves room for the arrow, a little less than its part.
constexpr Integer ImageArrowGap = 13;
constexpr Integer ImageInset = 2;
constexpr Integer ImageLeft = 10;
constexpr Integer ImageTextGap = 5;
constexpr Integer VistaIndent = 5;
constexpr Integer VistaHintGap = 3;
// Neither format holds a horizontal alignment bit, so AlignmentFormat's result can be or-ed into
// both.
constexpr UINT SingleLineFormat = 0x8824; // one vertically centred line, end ellipsis, no prefix
constexpr UINT WrappedFormat = 0x8810;      // word break, end ellipsis, no prefix
constexpr TColor clFlatHot = TColor(0xC0C0C0);
constexpr TColor clFlatPressed = TColor(0x808080);
constexpr Integer CheckSize = 13;
constexpr Integer CheckTextGap = 5;

UINT AlignmentFormat(TAlignment AAlignment)
{
    switch (AAlignment) {
    case taRightJustify:
        return DT_RIGHT;
    case taCenter:
        return DT_CENTER;
    default:
        return DT_LEFT;
    }
}

// Measures with the font currently selected in DC, so the canvas must be prepared, bold included,
// before the call.
Integer LineHeight(HDC DC)
{
    TSize size;
    MeasureText(DC, u"Wg", size);
    return size.cy;
}

} // namespace

// --- Button -------------------------------------------------------------------------

TDrelvoButton::TDrelvoButton(TComponent* AOwner) : TDrelvoCustomButton(AOwner)
{
    SetColor(clWindow);
    SetParentColor(false);
}

void TDrelvoButton::SetDropDownMenu(TPopupMenu* AValue)
{
    // The old menu is unregistered before the pointer is replaced; null is accepted and simply
    // unlinks.
    if (FDropDownMenu)
        FDropDownMenu->RemoveFreeNotification(this);
    FDropDownMenu = AValue;
    if (FDropDownMenu)
        FDropDownMenu->FreeNotification(this);
}

void TDrelvoButton::SetImageList(TCustomImageList* AValue)
{
    if (FImageList)
        FImageList->RemoveFreeNotification(this);
    FImageList = AValue;
    if (FImageList)
        FImageList->FreeNotification(this);
    Invalidate();
}

void TDrelvoButton::SetImageIndex(Integer AValue)
{
    FImageIndex = AValue;
    Invalidate();
}

void TDrelvoButton::SetStyle(TDrelvoButtonStyle AValue)
{
    FStyle = AValue;
    // IsTransparent depends on the style, so opacity is worked out again before the repaint.
    UpdateOpaque();
    Invalidate();
}

void TDrelvoButton::SetHint(const UnicodeString& AValue)
{
    TDrelvoCustomButton::SetHint(AValue);
    // Only the sbsVista style paints the hint, so other styles need no repaint.
    if (FStyle == sbsVista)
        Invalidate();
}

void TDrelvoButton::Notification(TComponent* AComponent, TOperation AOperation)
{
    TDrelvoCustomButton::Notification(AComponent, AOperation);
    if (AOperation != opRemove)
        return;
    // The linked component is being destroyed; without this reset the pointer would dangle and be
    // used by the next click or paint.
    if (AComponent == FDropDownMenu)
        FDropDownMenu = nullptr;
    if (AComponent == FImageList)
        FImageList = nullptr;
}

bool TDrelvoButton::IsTransparent()
{
    // The flat style fills its whole rectangle and is therefore opaque. The others depend on the
    // alpha of the theme element, with the same element numbers as GetTextElement.
    return FStyle != sbsFlat && GetTheme()->ElementHasAlpha(FStyle == sbsToolBar ? 12 : 0);
}

bool TDrelvoButton::IsMouseAtControl() { return HasState(dcsPressed) || TDrelvoCustomButton::IsMouseAtControl(); }

// With a width of 80 the arrow part starts at X = 65; 64 still belongs to the body.
bool TDrelvoButton::OnArrowPart(Integer X) const { return FStyle == sbsDropDown && X >= Width() - ArrowPartWidth; }

void TDrelvoButton::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    TDrelvoCustomButton::MouseMove(Shift, X, Y);
    // Repaints only when the pointer crosses the border between body and arrow, not on each move.
    if (FStyle == sbsDropDown && HasState(dcsDropDownHot) != OnArrowPart(X)) {
        SetStateFlag(dcsDropDownHot, OnArrowPart(X));
        Invalidate();
    }
}

void TDrelvoButton::Click()
{
    // Click receives no coordinates, so the pointer's present position decides between arrow and
    // body.
    if (FStyle == sbsDropDown && OnArrowPart(ScreenToClient(GetMousePos()).X)) {
        if (DropDownClick)
            DropDownClick(this);
        // Tested after DropDownClick has run, so a handler may assign or replace the menu that is
        // about to open.
        if (FDropDownMenu) {
            const TPoint at = ClientToScreen({0, Height()});
            FDropDownMenu->SetPopupComponent(this);
            FDropDownMenu->Popup(at.X, at.Y);
            FDropDownMenu->SetPopupComponent(nullptr);
        }
        return;
    }
    TDrelvoCustomButton::Click();
    // Read after the inherited Click, so a ModalResult changed by the click handler is the one the
    // form gets.
    if (FModalResult != mrNone)
        if (TCustomForm* form = GetParentForm(this))
            form->SetModalResult(FModalResult);
}

bool TDrelvoButton::HasImage() const
{
    // The index is checked against the current count on each call, so a list that has shrunk just
    // yields no image.
    return FImageList && FImageIndex >= 0 && FImageIndex < FImageList->Count();
}

TRect TDrelvoButton::ImageRect()
{
    if (!HasImage())
        return {};
    TRect area = RectInflate(ClientRect(), -ImageInset, -ImageInset);
    // This shift matters only without a visible caption, because the caption branch below
    // overwrites Right.
    if (FStyle == sbsDropDown)
        area.Right -= ImageArrowGap;
    const Integer w = FImageList->Width(), h = FImageList->Height();
    if (!Caption().empty() && !HideCaption()) {
        if (FStyle == sbsToolBar) {
            // Measured from the font handle, since no canvas is at hand. Taking the text height
            // off the bottom centres the image in the space above the caption.
            TSize text;
            MeasureTextWithFont(Font()->Handle(), Caption(), text);
            area.Bottom -= text.cy;
        } else {
            // The area becomes exactly as wide as the image, so centring now acts only vertically:
            // a 16 wide image spans 10 to 26.
            area.Left = ImageLeft;
            area.Right = ImageLeft + w;
        }
    }
    return RectCenter(area, w, h);
}

void TDrelvoButton::GetTextRect(TRect& ARect)
{
    ARect = ClientRect();
    // Beside a caption, a 16 wide image ends at 26 and the text starts at 31. In the toolbar style
    // the text starts right at the image's bottom edge.
    if (HasImage()) {
        const TRect image = ImageRect();
        if (FStyle == sbsToolBar)
            ARect.Top = image.Bottom;
        else
            ARect.Left = image.Right + ImageTextGap;
    }
    if (FStyle == sbsDropDown)
        ARect.Right -= ArrowPartWidth;
    // DrawText insets this style by the same amount once more, so without an image its text starts
    // 10 from the left.
    if (FStyle == sbsVista)
        ARect.Left += VistaIndent;
}

void TDrelvoButton::DrawBackground(TCanvas* ACanvas, TMyButtonState AState)
{
    const TRect client = ClientRect();
    // A handler replaces the entire background, including the arrow of the drop-down style.
    if (OnCustomDraw) {
        OnCustomDraw(this, ACanvas, client, AState);
        return;
    }
    TDrelvoCustomTheme* theme = GetTheme();
    HDC dc = ACanvas->Handle();
    switch (FStyle) {
    case sbsToolBar:
        theme->DrawToolBarButton(ACanvas, client, AState);
        break;
    case sbsFlat:
        FillRectWithColor(dc, client, Color());
        if (AState == mbsHot)
            FrameRectSolid(dc, client, clFlatHot);
        else if (AState == mbsPressed)
            FrameRectSolid(dc, client, clFlatPressed);
        break;
    case sbsDropDown:
        DrawDropDownBackground(ACanvas, AState);
        break;
    default:
        theme->DrawButton(ACanvas, client, AState);
        break;
    }
}

void TDrelvoButton::DrawDropDownBackground(TCanvas* ACanvas, TMyButtonState AState)
{
    const TRect client = ClientRect();
    TMyDoubleBuffer buffer(client.Width(), client.Height());
    // The existing canvas content is copied in first, so theme parts with alpha blend over what is
    // already there.
    BitBlt(buffer.Handle(), 0, 0, client.Width(), client.Height(), ACanvas->Handle(), 0, 0, SRCCOPY);
    const bool onArrow = Enabled() && HasState(dcsDropDownHot);
    const TRect arrow = RectRightPart(client, ArrowPartWidth);
    TDrelvoCustomTheme* theme = GetTheme();
    // The body is drawn across the full width and the arrow part over it, so the order matters.
    // Only the part under the pointer shows AState: with the arrow hot, the body is drawn normal.
    theme->DrawButton(&buffer, client, onArrow ? mbsNormal : AState);
    theme->DrawButton(&buffer, arrow, onArrow ? AState : mbsNormal);
    // Must come before the arrow, whose colour is read from the font prepared here.
    SkinSource()->PrepareCanvas(&buffer, Font(), AState, GetTextElement());
    DrawDropDownArrow(buffer.Handle(), arrow, buffer.Font()->Color());
    BitBlt(ACanvas->Handle(), 0, 0, client.Width(), client.Height(), buffer.Handle(), 0, 0, SRCCOPY);
}

void TDrelvoButton::DrawGlyph(TCanvas* ACanvas)
{
    const TRect image = ImageRect();
    // ImageRect is empty without a valid list and index, so this return also guards the use of
    // FImageList below.
    if (IsEmptyRect(image))
        return;
    // Starts false, so a handler that only adds decoration still gets the standard image; it must
    // set true to suppress it.
    bool handled = false;
    if (OnCustomDrawGlyph)
        OnCustomDrawGlyph(this, ACanvas, image, handled);
    if (!handled)
        FImageList->Draw(ACanvas, image.Left, image.Top, FImageIndex, Enabled());
}

void TDrelvoButton::DrawText(TCanvas* ACanvas, const TRect& ARect, const UnicodeString& AText)
{
    if (FStyle != sbsVista) {
        TDrelvoCustomButton::DrawText(ACanvas, ARect, AText);
        return;
    }
    const TRect inner = RectInflate(ARect, -VistaIndent, -VistaIndent);
    SkinSource()->PrepareCanvas(ACanvas, Font(), GetState(), GetTextElement());
    // The canvas selects a changed font when its handle is asked for.
    ACanvas->Font()->SetStyle(ACanvas->Font()->Style() | TFontStyles{fsBold});
    // Measured while bold is on, as the caption is drawn that way. With ARect starting at 0 and a
    // line of 16, the caption takes 5 to 21 and the hint starts at 24.
    const Integer line = LineHeight(ACanvas->Handle());
    WideDrawText(ACanvas->Handle(), AText, {inner.Left, inner.Top, inner.Right, inner.Top + line}, SingleLineFormat);
    ACanvas->Font()->SetStyle(ACanvas->Font()->Style() - TFontStyles{fsBold});
    WideDrawText(ACanvas->Handle(), Hint(), {inner.Left, inner.Top + line + VistaHintGap, inner.Right, inner.Bottom},
                 WrappedFormat);
}

// --- Check box ----------------------------------------------------------------------

TDrelvoCheckBox::TDrelvoCheckBox(TComponent* AOwner) : TDrelvoCustomButton(AOwner)
{
    SetBounds(Left(), Top(), Width(), 17);
}

void TDrelvoCheckBox::SetAlignment(TAlignment AValue)
{
    FAlignment = AValue;
    Invalidate();
}

void TDrelvoCheckBox::SetChecked(bool AValue)
{
    // Setting the same value again causes no repaint.
    if (FChecked == AValue)
        return;
    FChecked = AValue;
    Invalidate();
}

void TDrelvoCheckBox::SetHideCheckBox(bool AValue)
{
    FHideCheckBox = AValue;
    Invalidate();
}

void TDrelvoCheckBox::SetTransparent(bool AValue)
{
    FTransparent = AValue;
    UpdateOpaque();
}

void TDrelvoCheckBox::SetWordWrap(bool AValue)
{
    FWordWrap = AValue;
    Invalidate();
}

void TDrelvoCheckBox::SetCheckedAndClick(bool AValue)
{
    // Uses the inherited Click afterwards, because this class's own would toggle the value just
    // set. The click follows even if the value did not change.
    SetChecked(AValue);
    TDrelvoCustomButton::Click();
}

void TDrelvoCheckBox::Click()
{
    // Toggled before the inherited Click, so its handler sees the new state. A radio box that is
    // already checked ignores the resulting false but still passes the click on.
    if (Enabled() && !FHideCheckBox)
        SetChecked(!FChecked);
    TDrelvoCustomButton::Click();
}

TRect TDrelvoCheckBox::CheckRect() const
{
    if (FHideCheckBox)
        return {};
    // At the default height of 17 the square runs from 2 to 15.
    const Integer top = (Height() - CheckSize) / 2;
    return {0, top, CheckSize, top + CheckSize};
}

void TDrelvoCheckBox::GetTextRect(TRect& ARect)
{
    ARect = ClientRect();
    // The text starts at 13 + 5 = 18 when the square is shown.
    if (!FHideCheckBox)
        ARect.Left = CheckRect().Right + CheckTextGap;
}

void TDrelvoCheckBox::DrawBackground(TCanvas* ACanvas, TMyButtonState AState)
{
    TDrelvoCustomTheme* theme = GetTheme();
    if (!FTransparent)
        FillRectWithColor(ACanvas->Handle(), ClientRect(), theme->GetColor(tcContent));
    if (!FHideCheckBox)
        theme->DrawCheck(ACanvas, CheckRect(), GetCheckKind(), FChecked, AState);
}

void TDrelvoCheckBox::DrawText(TCanvas* ACanvas, const TRect& ARect, const UnicodeString& AText)
{
    SkinSource()->PrepareCanvas(ACanvas, Font(), GetState(), GetTextElement());
    HDC dc = ACanvas->Handle();
    UINT format = SingleLineFormat;
    if (FWordWrap) {
        // The font was prepared above, so the width is that of the text as drawn. Wrapping applies
        // only when one line is too narrow: text of 120 in a width of 100 wraps from the top,
        // while shorter text stays vertically centred.
        TSize size;
        MeasureText(dc, AText, size);
        if (size.cx > RectWidth(ARect))
            format = WrappedFormat;
    }
    WideDrawText(dc, AText, ARect, format | AlignmentFormat(FAlignment));
}

// --- Radio box ----------------------------------------------------------------------

void TDrelvoRadioBox::SetChecked(bool AValue)
{
    // A radio box cannot be unchecked through this call, only by checking another one in the same
    // parent.
    if (!AValue || FChecked)
        return;
    if (TWinControl* parent = Parent()) {
        // The field is written directly, because SetChecked(false) on a sibling would return at
        // once. Siblings are not invalidated one by one; the parent's repaint after the loop
        // covers them. Without a parent, only this box changes.
        for (Integer i = 0; i < parent->ControlCount(); ++i)
            if (auto* sibling = dynamic_cast<TDrelvoRadioBox*>(parent->Controls(i)); sibling && sibling != this)
                sibling->FChecked = false;
        parent->Invalidate();
    }
    TDrelvoCheckBox::SetChecked(true);
}

} // namespace v2
