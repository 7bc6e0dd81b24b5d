// Panels, group boxes and categories.
#include "NUX/UI/NUX.UI.Groups.h"

#include <algorithm>

#include "NUX/Graphics/NUX.Graphics.h"
#include "platform/gfx/DC.h"
#include "platform/rtl/Geometry.h"

IMPLEMENT_CLASS(TNUXPanel, [](TClassBuilder<TNUXPanel>& c) {
    c.Property(u"AutoSize");
    c.Property(u"OnHandleCreate", &TNUXPanel::FOnHandleCreate);
    c.Property(u"OnHandleDestroy", &TNUXPanel::FOnHandleDestroy);
    c.Property(u"OnPaint", &TNUXPanel::FOnPaint);
})
IMPLEMENT_CLASS(TNUXCustomGroupBox, [](TClassBuilder<TNUXCustomGroupBox>& c) {
    c.Property(u"Anchors");
    c.Property(u"AutoSize").Default(false);
    c.Property(u"Caption");
    // Equal to what the constructor sets through SetDoubleBuffered(true); change both together.
    c.Property(u"DoubleBuffered").Default(true);
    c.Property(u"StyleCheckBox", &TNUXCustomGroupBox::StyleCheckBox, &TNUXCustomGroupBox::SetStyleCheckBox);
    c.Property(u"Transparent").Default(false);
    c.Implements<INUXButtonOwner>();
})
IMPLEMENT_CLASS(TNUXGroupBoxCheckBoxStyle)
IMPLEMENT_CLASS(TNUXGroupBox, [](TClassBuilder<TNUXGroupBox>& c) {
    c.Property(u"CheckBoxMode", &TNUXGroupBox::CheckBoxMode, &TNUXGroupBox::SetCheckBoxMode).Default(msgcbNone);
    // Equal to the SetChecked(true) in TNUXCustomGroupBox::AfterConstruction; change both
    // together.
    c.Property(u"CheckBoxState", &TNUXGroupBox::CheckBoxState, &TNUXGroupBox::SetCheckBoxState).Default(true);
    c.Property(u"OnCheckBoxStateChanged", &TNUXGroupBox::FOnCheckBoxStateChanged);
})
IMPLEMENT_CLASS(TNUXCategoryStyle, [](TClassBuilder<TNUXCategoryStyle>& c) {
    using S = TNUXStyle;
    // The position in this array is the index handed to GetColor and SetColor, so reordering the
    // names would bind each property to another colour. The loop bound below has to follow the
    // length of the array.
    const char16_t* colors[] = {u"ColorBorder1",  u"ColorBorder2",        u"ColorContent1",
                                u"ColorContent2", u"HeaderColorContent1", u"HeaderColorContent2"};
    for (Integer i = 0; i < 6; ++i)
        c.Property(colors[i], &S::GetColor, &S::SetColor).Index(i).Stored(&S::IsColorStored);
    c.Property(u"HeaderTextFont", &S::GetFont, &S::SetFont).Index(0).Stored(&S::IsFontStored);
    c.Property(u"HeaderTextAlignment", &TNUXCategoryStyle::HeaderTextAlignment,
               &TNUXCategoryStyle::SetHeaderTextAlignment)
        .Default(taCenter);
})
IMPLEMENT_CLASS(TNUXCategory, [](TClassBuilder<TNUXCategory>& c) {
    c.Property(u"AutoSize");
    c.Property(u"Caption", &TNUXCategory::Caption, &TNUXCategory::SetCaption);
    c.Property(u"Style", &TNUXCategory::Style, &TNUXCategory::SetStyle);
})

namespace {

constexpr Integer ContainerPadding = 5;
// In pixels, and used without scaling by TNUXCategory::Calculate.
constexpr Integer CategoryMinHeaderHeight = 22;

// Copies the style set, extends the copy and writes it back, so the flags that the base classes
// chose stay in place.
void AddAcceptsControls(TControl* AControl)
{
    TControlStyle style = AControl->ControlStyle();
    style.Include(csAcceptsControls);
    AControl->SetControlStyle(style);
}

} // namespace

// --- TNUXPanel ---------------------------------------------------------------------------

void TNUXPanel::CreateWnd()
{
    // The inherited call comes first, so a handler of OnHandleCreate can already use the window.
    TNUXContainer::CreateWnd();
    CallNotifyEvent(this, FOnHandleCreate);
}

void TNUXPanel::DestroyWnd()
{
    // Here too the inherited call comes first, so a handler of OnHandleDestroy must not count on
    // the window any more.
    TNUXContainer::DestroyWnd();
    CallNotifyEvent(this, FOnHandleDestroy);
}

void TNUXPanel::Paint()
{
    // What an OnPaint handler draws lands on top of the inherited painting.
    TNUXContainer::Paint();
    CallNotifyEvent(this, FOnPaint);
}

// --- TNUXCustomGroupBox ----------------------------------------------------------------------

TNUXCustomGroupBox::TNUXCustomGroupBox(TComponent* AOwner) : TNUXContainer(AOwner)
{
    AddAcceptsControls(this);
    // Neither the check box style nor the sub-control exists yet. No layout happens here, as
    // SetBounds calculates only once there is a window.
    SetBounds(Left(), Top(), 200, 150);
    SetDoubleBuffered(true);
}

TNUXCustomGroupBox::~TNUXCustomGroupBox()
{
    // The sub-control goes first: while FSubControl is null, Calculate and FullRefresh return
    // before they reach FStyleCheckBox.
    FreeAndNil(FSubControl);
    FreeAndNil(FStyleCheckBox);
}

void TNUXCustomGroupBox::AfterConstruction()
{
    // Done here and not in the constructor, where a virtual call would not reach the
    // CreateStyleCheckBox of a derived class such as TNUXGroupBox. The key, mouse and focus
    // handlers use FSubControl without a null check, so they may run only after this.
    FStyleCheckBox = CreateStyleCheckBox();
    FSubControl = New<TNUXCheckBoxSubControl>(static_cast<INUXButtonOwner*>(this));
    FSubControl->SetAlignment(taLeftJustify);
    FSubControl->SetChecked(true);
    FSubControl->SetShowCheckMark(false);
    // Attached after the initial state is set, so SetChecked above cannot reach the handler.
    FSubControl->SetOnClick(TNotifyEvent(this, &TNUXCustomGroupBox::SubControlClick));
    TNUXContainer::AfterConstruction();
    Calculate();
}

TNUXPadding* TNUXCustomGroupBox::CreatePadding() { return New<TNUXPadding>(ContainerPadding); }

void TNUXCustomGroupBox::FullRefresh()
{
    // Text and resource changes may arrive before AfterConstruction has made the sub-control.
    if (!FSubControl)
        return;
    Calculate();
    Invalidate();
}

void TNUXCustomGroupBox::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight)
{
    TNUXContainer::SetBounds(ALeft, ATop, AWidth, AHeight);
    // Without a window the new bounds are not laid out here; CreateWnd catches up.
    if (HandleAllocated())
        Calculate();
}

// Lays out in a fixed order: the caption rectangle from the measured text, the sub-control inside
// it, then the frame, whose top depends on the caption height. Painting, hit tests and content
// offsets use the results, so whatever changes the text, font, size or check mark has to lead
// here.
void TNUXCustomGroupBox::Calculate()
{
    if (!FSubControl)
        return;
    const bool checkMark = FSubControl->ShowCheckMark();
    // The box takes the focus, by Tab or by click, only while it shows a check mark; otherwise
    // there is nothing to operate.
    SetTabStop(checkMark);
    SetFocusOnClick(checkMark);
    TSize textSize;
    MeasureTextWithFont(Font(), Caption(), textSize);
    CalculateCaptionRect(textSize, FCaptionRect);
    const Integer indent = 2 * ScaleFactor()->Apply(2);
    FSubControl->Calculate({FCaptionRect.Left + indent, FCaptionRect.Top, FCaptionRect.Right - indent,
                            FCaptionRect.Bottom},
                           Enabled());
    CalculateFrameRect(FFrameRect);
}

// The caption starts 6 scaled pixels from the left and is as wide as its text, plus margins and
// check mark. At a scale factor of 1, a text of 50 without check mark gives 50 + 2 * 2 + 5 = 59,
// so it runs from 6 to 65, and Calculate puts the sub-control from 10 to 61.
void TNUXCustomGroupBox::CalculateCaptionRect(const TSize& ATextSize, TRect& R)
{
    const TNUXScaleFactor* sf = ScaleFactor();
    TNUXResourceTexture* texture = FStyleCheckBox->Texture();
    Integer width = ATextSize.cx;
    if (width > 0)
        width += sf->Apply(2 * sf->Apply(2) + 5);
    if (FSubControl->ShowCheckMark())
        width += sf->Apply(5) + texture->FrameWidth();
    R = ClientRect();
    R.Left += sf->Apply(6);
    R.Right -= sf->Apply(6);
    // The width is cut to the space between the side margins. In a client area 10 wide, that space
    // is 4 - 6 = -2, and the outer max turns it into 0 instead of an inverted rectangle.
    R.Right = R.Left + std::max(0, std::min(width, R.Width()));
    Integer height = ATextSize.cy + 2;
    if (FSubControl->ShowCheckMark())
        height = std::max(height, texture->FrameHeight());
    R.Bottom = R.Top + height;
}

void TNUXCustomGroupBox::CalculateFrameRect(TRect& R)
{
    R = ClientRect();
    // Puts the top edge of the frame at mid-height of the caption: a caption 17 high moves it down
    // by 8.
    R.Top += FCaptionRect.Height() / 2;
}

void TNUXCustomGroupBox::GetContentOffsets(TRect& R)
{
    TNUXContainer::GetContentOffsets(R);
    // With neither text nor check mark the caption has no width and counts as empty, so the
    // inherited top offset stays. Otherwise the content starts one pixel above the caption's
    // bottom.
    if (!IsEmptyRect(FCaptionRect))
        R.Top = FCaptionRect.Bottom - 1;
}

void TNUXCustomGroupBox::DrawCaption(TCanvas* ACanvas, const TRect& R)
{
    (void)R;
    FSubControl->Draw(ACanvas);
}

void TNUXCustomGroupBox::Paint()
{
    TCanvas* canvas = Canvas();
    canvas->Font()->Assign(Font());
    canvas->Brush()->SetStyle(bsClear);
    HDC dc = canvas->Handle();
    // Saved because the clip region is cut below; RestoreDC at the end gives the canvas back its
    // full region.
    const Integer saved = SaveDC(dc);
    const TRect client = ClientRect();
    if (!Transparent())
        Style()->DrawContent(canvas, client);
    // Has to come before the exclusion, which would clip the caption itself away. The content area
    // and border drawn afterwards leave it untouched.
    DrawCaption(canvas, FCaptionRect);
    // The caption interrupts the frame.
    ExcludeClipRectByRect(dc, FCaptionRect);
    TRect content = client;
    AdjustClientRect(content);
    DrawContentArea(canvas, content);
    Style()->DrawBorder(canvas, FFrameRect, Borders());
    RestoreDC(dc, saved);
}

void TNUXCustomGroupBox::CreateWnd()
{
    TNUXContainer::CreateWnd();
    Calculate();
}

void TNUXCustomGroupBox::Resize()
{
    TNUXContainer::Resize();
    Calculate();
}

void TNUXCustomGroupBox::ResourceChanged(TNUXResource* AResource)
{
    TNUXContainer::ResourceChanged(AResource);
    // During destruction a new layout would work on parts that are being freed.
    if (!ComponentState().Contains(csDestroying))
        FullRefresh();
}

void TNUXCustomGroupBox::SetTargetDPI(Integer AValue)
{
    TNUXContainer::SetTargetDPI(AValue);
    // The check box style is a separate object with its own DPI. It is used without a null check,
    // so AfterConstruction must have run.
    FStyleCheckBox->SetTargetDPI(AValue);
}

TCursor TNUXCustomGroupBox::GetCursor(const TPoint& P)
{
    // The hand appears only over the sub-control, and only while a click there has a check mark to
    // act on.
    if (FSubControl->ShowCheckMark() && PtInRect(FSubControl->Bounds(), P))
        return crHandPoint;
    return TNUXContainer::GetCursor(P);
}

void TNUXCustomGroupBox::KeyDown(Word& Key, TShiftState Shift)
{
    TNUXContainer::KeyDown(Key, Shift);
    FSubControl->KeyDown(Key, Shift);
}

void TNUXCustomGroupBox::KeyUp(Word& Key, TShiftState Shift)
{
    TNUXContainer::KeyUp(Key, Shift);
    FSubControl->KeyUp(Key, Shift);
}

void TNUXCustomGroupBox::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TNUXContainer::MouseDown(Button, Shift, X, Y);
    FSubControl->MouseDown(Button, {X, Y});
}

void TNUXCustomGroupBox::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    TNUXContainer::MouseMove(Shift, X, Y);
    FSubControl->MouseMove({X, Y});
}

void TNUXCustomGroupBox::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TNUXContainer::MouseUp(Button, Shift, X, Y);
    FSubControl->MouseUp(mbLeft, {X, Y});
}

void TNUXCustomGroupBox::CMMouseLeave(TMessage& Message)
{
    TNUXContainer::CMMouseLeave(Message);
    // A point outside the client area tells the sub-control that the mouse is no longer over it.
    FSubControl->MouseMove({-1, -1});
}

void TNUXCustomGroupBox::CMEnabledChanged(TMessage& Message)
{
    TNUXContainer::CMEnabledChanged(Message);
    FullRefresh();
}

void TNUXCustomGroupBox::CMTextChanged(TMessage& Message)
{
    TNUXContainer::CMTextChanged(Message);
    // The sub-control keeps its own caption; when it already matches there is nothing to lay out
    // again.
    if (!FSubControl || FSubControl->Caption() == Text())
        return;
    FSubControl->SetCaption(Text());
    FullRefresh();
    // The content's top follows the caption, so the child controls have to move too, for instance
    // when an empty caption gets its first text.
    Realign();
}

void TNUXCustomGroupBox::WMSetFocus(TMessage& Message)
{
    TNUXContainer::WMSetFocus(Message);
    FSubControl->SetIsFocused(true);
    Invalidate();
}

void TNUXCustomGroupBox::WMKillFocus(TMessage& Message)
{
    TNUXContainer::WMKillFocus(Message);
    FSubControl->SetIsFocused(false);
    Invalidate();
}

// --- TNUXGroupBox ----------------------------------------------------------------------------

void TNUXGroupBoxCheckBoxStyle::InitializeResources()
{
    TNUXStyleCheckBox::InitializeResources();
    // Runs after the inherited defaults, so that colours 0 to 3 all end up with the header text
    // colour.
    for (Integer i = 0; i < 4; ++i)
        GetColor(i)->InitailizeDefaults(u"Groups.Colors.HeaderText", false);
}

TNUXGroupBox::~TNUXGroupBox() { FreeAndNil(FDisabledControls); }

TNUXStyleCheckBox* TNUXGroupBox::CreateStyleCheckBox() { return New<TNUXGroupBoxCheckBoxStyle>(this); }

void TNUXGroupBox::Calculate()
{
    // Set before the inherited Calculate, which reads ShowCheckMark for the tab stop, the caption
    // width and its height.
    if (FSubControl)
        FSubControl->SetShowCheckMark(FCheckBoxMode != msgcbNone);
    TNUXCustomGroupBox::Calculate();
}

void TNUXGroupBox::CheckBoxClick(TObject* Sender)
{
    (void)Sender;
    SetCheckBoxState(!CheckBoxState());
}

void TNUXGroupBox::SetCheckBoxState(bool AValue)
{
    // This check also protects the list of disabled controls. A second DisableContent in a row
    // would find every child disabled by the first, list them all, and EnableContent would then
    // enable none.
    if (AValue == FSubControl->Checked())
        return;
    FSubControl->SetChecked(AValue);
    ApplyCheckBoxState();
}

void TNUXGroupBox::SetCheckBoxMode(TNUXGroupBoxCheckBoxMode AValue)
{
    if (FCheckBoxMode == AValue)
        return;
    // Leaving the toggle mode unchecked gives back what the box took away.
    if (FCheckBoxMode == msgcbToggleEnableState && !CheckBoxState())
        EnableContent();
    // The remembered controls belong to the mode being left. The order matters: EnableContent
    // above still needs the list, and ApplyCheckBoxState below may start a new one.
    FreeAndNil(FDisabledControls);
    FCheckBoxMode = AValue;
    // Acts under the new mode, so switching to msgcbToggleEnableState with the box unchecked
    // disables the content at once.
    ApplyCheckBoxState();
    FullRefresh();
}

void TNUXGroupBox::ApplyCheckBoxState()
{
    if (FCheckBoxMode == msgcbToggleEnableState) {
        if (CheckBoxState())
            EnableContent();
        else
            DisableContent();
    }
    // Fires in every mode, and after a change of mode as well as of state; by then the children
    // are already switched.
    CallNotifyEvent(this, FOnCheckBoxStateChanged);
}

// Disables the direct children and remembers those that were disabled before. With A enabled and B
// disabled, B goes into the list and both end up disabled; EnableContent then enables A and leaves
// B as it was.
void TNUXGroupBox::DisableContent()
{
    for (Integer i = 0; i < ControlCount(); ++i) {
        TControl* control = Controls(i);
        if (!control->Enabled()) {
            if (!FDisabledControls)
                FDisabledControls = New<TNUXList<TControl*>>();
            FDisabledControls->Add(control);
        }
        control->SetEnabled(false);
    }
}

void TNUXGroupBox::EnableContent()
{
    for (Integer i = 0; i < ControlCount(); ++i) {
        TControl* control = Controls(i);
        if (!FDisabledControls || !FDisabledControls->Contains(control))
            control->SetEnabled(true);
    }
    // Emptied so that the next DisableContent records the state of that moment. A null list means
    // that no child was found disabled.
    if (FDisabledControls)
        FDisabledControls->Clear();
}

// --- TNUXCategory -----------------------------------------------------------------------------

void TNUXCategoryStyle::InitializeResources()
{
    ColorBorder1()->InitailizeDefaults(u"Category.Colors.Border1", false);
    ColorBorder2()->InitailizeDefaults(u"Category.Colors.Border2", false);
    ColorContent1()->InitailizeDefaults(u"Category.Colors.Background1", false);
    ColorContent2()->InitailizeDefaults(u"Category.Colors.Background2", false);
    HeaderColorContent1()->InitailizeDefaults(u"Category.Colors.Header1", false);
    HeaderColorContent2()->InitailizeDefaults(u"Category.Colors.Header2", false);
    HeaderTextFont()->InitailizeDefaults(u"Category.Fonts.Header");
}

void TNUXCategoryStyle::SetHeaderTextAlignment(TAlignment AValue)
{
    if (FHeaderTextAlignment == AValue)
        return;
    FHeaderTextAlignment = AValue;
    Changed({apcContent});
}

void TNUXCategoryStyle::DoAssign(TPersistent* Source)
{
    // A source of another class leaves the alignment as it is and is handled by the inherited
    // DoAssign alone.
    if (auto* style = dynamic_cast<TNUXCategoryStyle*>(Source))
        FHeaderTextAlignment = style->FHeaderTextAlignment;
    TNUXStyleContent::DoAssign(Source);
}

void TNUXCategoryStyle::DrawHeader(HDC DC, const TRect& R)
{
    FillRectGradient(DC, R, HeaderColorContent1()->AsColor(), HeaderColorContent2()->AsColor());
    // Drawn after the gradient, which fills the whole rectangle and would cover the border.
    FrameRectWithColor(DC, R, ColorBorder1()->AsColor());
}

void TNUXCategoryStyle::DrawHeaderText(TCanvas* ACanvas, const TRect& R, const UnicodeString& AText)
{
    ACanvas->Brush()->SetStyle(bsClear);
    ACanvas->Font()->Assign(HeaderTextFont());
    SetBkMode(ACanvas->Handle(), TRANSPARENT);
    // The text keeps 4 unscaled pixels from the left and right edges.
    DrawSingleLineText(ACanvas->Handle(), AText, TRect{R.Left + 4, R.Top, R.Right - 4, R.Bottom},
                       FHeaderTextAlignment, taVerticalCenter, false);
}

TNUXCategory::TNUXCategory(TComponent* AOwner) : TNUXContainer(AOwner) { AddAcceptsControls(this); }

TNUXPadding* TNUXCategory::CreatePadding() { return New<TNUXPadding>(ContainerPadding); }

TNUXStyleContent* TNUXCategory::CreateStyle() { return New<TNUXCategoryStyle>(this); }

void TNUXCategory::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight)
{
    TNUXContainer::SetBounds(ALeft, ATop, AWidth, AHeight);
    Calculate();
}

void TNUXCategory::SetCaption(const UnicodeString& AValue)
{
    if (FCaption == AValue)
        return;
    FCaption = AValue;
    Calculate();
    Invalidate();
}

void TNUXCategory::ResourceChanged(TNUXResource* AResource)
{
    // Runs before the inherited handler, so that whatever it triggers already meets the new header
    // height.
    if (!ComponentState().Contains(csDestroying))
        Calculate();
    TNUXContainer::ResourceChanged(AResource);
}

// Splits the client area into the header on top and the frame below it. The header is the text
// height plus 8, but at least CategoryMinHeaderHeight: a text 12 high gives 20 and so 22, one 18
// high gives 26.
void TNUXCategory::Calculate()
{
    // SetBounds calls this without a check of its own, so it has to cope with a style that does
    // not exist yet.
    if (!Style())
        return;
    FFrameRect = ClientRect();
    TCanvas* canvas = ScreenCanvas();
    canvas->Font()->Assign(Style()->HeaderTextFont());
    TSize size;
    MeasureText(canvas->Handle(), FCaption, size);
    // Not scaled: the header font carries the DPI.
    FCaptionRect = {FFrameRect.Left, FFrameRect.Top, FFrameRect.Right,
                    FFrameRect.Top + std::max(size.cy + 8, CategoryMinHeaderHeight)};
    FFrameRect.Top = FCaptionRect.Bottom;
    // GetContentOffsets derives the content's top from FCaptionRect, so the children are aligned
    // again once it is known.
    Realign();
}

void TNUXCategory::GetContentOffsets(TRect& R)
{
    TNUXContainer::GetContentOffsets(R);
    // Leaves one scaled pixel between the header and the content.
    R.Top = FCaptionRect.Bottom + ScaleFactor()->Apply(1);
}

void TNUXCategory::Paint()
{
    TNUXContainer::Paint();
    // The header goes over the inherited painting, and its text last, since the gradient would
    // hide it.
    Style()->DrawHeader(Canvas()->Handle(), FCaptionRect);
    Style()->DrawHeaderText(Canvas(), FCaptionRect, FCaption);
}
