// The panel, the group boxes and the category.
#include "version3/Controls/NUX.Groups.h"

#include <algorithm>

#include "version3/NUX/NUX.Graphics.h"

namespace v3 {

IMPLEMENT_CLASS(TNUXPanel, [](TClassBuilder<TNUXPanel>& c) {
    c.Property(u"AutoSize").Default(false);
    c.Property(u"Borders");
    c.Property(u"Transparent");
    c.Property(u"Padding");
    c.Property(u"OnPaint", &TNUXPanel::OnPaint, &TNUXPanel::SetOnPaint);
})
IMPLEMENT_CLASS(TNUXCustomGroupBoxCaptionSubControl)
IMPLEMENT_CLASS(TNUXCustomGroupBox, [](TClassBuilder<TNUXCustomGroupBox>& c) {
    using G = TNUXCustomGroupBox;
    for (const char16_t* name : {u"Anchors", u"Borders", u"Transparent", u"Padding"})
        c.Property(name);
    c.Property(u"AutoSize").Default(false);
    c.Property(u"Caption", &G::Caption, &G::SetCaption);
    // Has to agree with the constructor's SetDoubleBuffered(true), since streaming relies on a
    // declared default being the real starting value.
    c.Property(u"DoubleBuffered").Default(true);
    c.Property(u"StyleButton", &G::StyleButton, &G::SetStyleButton);
    c.Implements<INUXButtonOwner>();
})
IMPLEMENT_CLASS(TNUXGroupBox, [](TClassBuilder<TNUXGroupBox>& c) {
    using G = TNUXGroupBox;
    c.Property(u"CheckBoxMode", &G::CheckBoxMode, &G::SetCheckBoxMode).Default(msgcbNone);
    c.Property(u"CheckBoxState", &G::CheckBoxState, &G::SetCheckBoxState).Default(true);
    c.Property(u"OnCheckBoxStateChanged", &G::OnCheckBoxStateChanged, &G::SetOnCheckBoxStateChanged);
})
IMPLEMENT_CLASS(TNUXCategory, [](TClassBuilder<TNUXCategory>& c) {
    c.Property(u"AutoSize").Default(false);
    c.Property(u"Caption", &TNUXCategory::Caption, &TNUXCategory::SetCaption);
    c.Property(u"Padding");
    c.Property(u"Style", &TNUXCategory::Style, &TNUXCategory::SetStyle);
})

namespace {

inline constexpr Integer ColorGroupHeaderText = 4;
inline constexpr Integer MinCategoryHeader = 22;

} // namespace

// --- Panel ------------------------------------------------------------------------------------

TNUXPanel::TNUXPanel(TComponent* AOwner) : TNUXContainer(AOwner)
{
    // The set is read, extended and written back, so the flags the base class chose stay in place.
    TControlStyle style = ControlStyle();
    style.Include(csAcceptsControls);
    SetControlStyle(style);
}

void TNUXPanel::Paint()
{
    // The inherited painting goes first so that the handler draws on top of it.
    TNUXContainer::Paint();
    if (FOnPaint)
        FOnPaint(this);
}

// --- Group boxes --------------------------------------------------------------------------------

TNUXCustomGroupBoxCaptionSubControl::TNUXCustomGroupBoxCaptionSubControl(TNUXCustomGroupBox* AGroupBox)
    : TNUXCheckBoxSubControl(AGroupBox), FGroupBox(AGroupBox)
{
}

// Asked from the group box's style on each call, so a changed style shows at the next painting
// without anything stored here.
TColor TNUXCustomGroupBoxCaptionSubControl::GetTextColor() { return FGroupBox->Style()->GetColor(ColorGroupHeaderText); }

TNUXCustomGroupBox::TNUXCustomGroupBox(TComponent* AOwner) : TNUXContainer(AOwner)
{
    TControlStyle style = ControlStyle();
    style.Include(csAcceptsControls);
    SetControlStyle(style);
    SetDoubleBuffered(true);
}

TNUXCustomGroupBox::~TNUXCustomGroupBox()
{
    Free(FCaptionSubControl);
    Free(FStyleButton);
}

void TNUXCustomGroupBox::AfterConstruction()
{
    // The style factory is virtual: only the whole object answers it.
    FStyleButton = CreateStyleButton();
    // Has to exist before the inherited step and SetBounds below, which can lead into the layout
    // code; Calculate returns at once while it is null.
    FCaptionSubControl = New<TNUXCustomGroupBoxCaptionSubControl>(this);
    FCaptionSubControl->SetAlignment(taLeftJustify);
    // Checked from the start, in line with the declared default of CheckBoxState, although no mark
    // shows until a mode asks for one.
    FCaptionSubControl->SetChecked(true);
    FCaptionSubControl->SetShowCheckMark(false);
    FCaptionSubControl->OnClick = TNotifyEvent(this, &TNUXCustomGroupBox::CaptionClicked);
    TNUXContainer::AfterConstruction();
    // Keeps the position and gives a starting size; going through the SetBounds override also
    // computes the first layout.
    SetBounds(Left(), Top(), 200, 150);
}

void TNUXCustomGroupBox::FullRefresh()
{
    Calculate();
    Invalidate();
}

void TNUXCustomGroupBox::Calculate()
{
    // Bounds and handle changes can arrive before AfterConstruction has made the sub-control, or
    // during destruction.
    if (!FCaptionSubControl || IsDestroying(this))
        return;
    const bool checkBox = FCaptionSubControl->ShowCheckMark();
    // Without a check box there is nothing to operate by keyboard, so a plain group box is no tab
    // stop and takes no focus on a click.
    SetTabStop(checkBox);
    SetFocusOnClick(checkBox);
    TSize text{};
    MeasureTextWithFont(Font(), FCaptionSubControl->Caption(), text);
    // The order matters: the sub-control is laid out inside the caption rectangle, and the frame's
    // top edge is derived from that rectangle's height.
    CalculateCaptionRect(text, FCaptionRect);
    FCaptionSubControl->Calculate({FCaptionRect.Left + 4, FCaptionRect.Top, FCaptionRect.Right - 4, FCaptionRect.Bottom},
                                  Enabled());
    CalculateFrameRect(FFrameRect);
}

void TNUXCustomGroupBox::CalculateCaptionRect(const TSize& ATextSize, TRect& R)
{
    // With text 50 by 13 and a mark 13 by 13, the width is 50 + 9 + 13 + 5 = 77 and the height
    // max(14, 13) = 14; in a client area 200 wide that gives {6, 0, 83, 14}. Without text and mark
    // the width is 0, which GetContentOffset takes as no caption. A client area too narrow for the
    // 6 pixel margins also yields width 0, not a negative one.
    const bool checkBox = FCaptionSubControl->ShowCheckMark();
    const TSize glyph = FStyleButton->GetTexture(0)->GetFrameSize();
    Integer width = ATextSize.cx > 0 ? ATextSize.cx + 9 : 0;
    Integer height = ATextSize.cy + 1;
    if (checkBox) {
        width += glyph.cx + 5;
        height = std::max(height, Integer(glyph.cy));
    }
    const TRect client = ClientRect();
    const Integer left = client.Left + 6;
    const Integer room = std::max(client.Right - 6 - left, 0);
    R = {left, client.Top, left + std::min(width, room), client.Top + height};
}

void TNUXCustomGroupBox::CalculateFrameRect(TRect& R)
{
    R = ClientRect();
    // The frame's top line runs through the middle of the caption: a caption 14 high puts it 7
    // pixels down.
    R.Top += (FCaptionRect.Bottom - FCaptionRect.Top) / 2;
}

void TNUXCustomGroupBox::GetContentOffset(TRect& R)
{
    TNUXContainer::GetContentOffset(R);
    // Replaces the inherited top offset: a caption ending at 14 makes the content start at 13.
    // With an empty caption rectangle the inherited value stands.
    if (FCaptionRect.Width() > 0 && FCaptionRect.Height() > 0)
        R.Top = FCaptionRect.Bottom - 1;
}

void TNUXCustomGroupBox::SetCaption(const UnicodeString& AValue)
{
    if (Caption() == AValue)
        return;
    FCaptionSubControl->SetCaption(AValue);
    FullRefresh();
    // The children have to be laid out again, since a caption that appears or vanishes changes the
    // top offset from GetContentOffset.
    Realign();
}

void TNUXCustomGroupBox::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight)
{
    TNUXContainer::SetBounds(ALeft, ATop, AWidth, AHeight);
    Calculate();
}

void TNUXCustomGroupBox::CreateHandle()
{
    TNUXContainer::CreateHandle();
    Calculate();
}

void TNUXCustomGroupBox::ResourceChanged()
{
    TNUXContainer::ResourceChanged();
    // Calculate has its own test for destruction, but FullRefresh would still invalidate the
    // control.
    if (!IsDestroying(this))
        FullRefresh();
}

void TNUXCustomGroupBox::CMEnabledChanged(TMessage& Message)
{
    TNUXContainer::CMEnabledChanged(Message);
    // A repaint alone would not do: the sub-control learns the enabled state as an argument inside
    // Calculate.
    FullRefresh();
}

void TNUXCustomGroupBox::FocusChanged()
{
    TNUXContainer::FocusChanged();
    FCaptionSubControl->SetFlag(bsfFocused, Focused());
    Invalidate();
}

TCursor TNUXCustomGroupBox::GetCursor(const TPoint& P)
{
    // The hand appears only where a click can toggle something: over the caption, and only while
    // it shows a check mark.
    if (FCaptionSubControl->ShowCheckMark() && PtInRect(FCaptionSubControl->Bounds(), P))
        return crHandPoint;
    return TNUXContainer::GetCursor(P);
}

void TNUXCustomGroupBox::KeyDown(Word& Key, TShiftState Shift)
{
    // Here and in the handlers down to MouseLeave the inherited handling runs first, then the
    // sub-control gets the same input in the group box's client coordinates.
    TNUXContainer::KeyDown(Key, Shift);
    FCaptionSubControl->KeyDown(Key);
}

void TNUXCustomGroupBox::KeyUp(Word& Key, TShiftState Shift)
{
    TNUXContainer::KeyUp(Key, Shift);
    FCaptionSubControl->KeyUp(Key);
}

void TNUXCustomGroupBox::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TNUXContainer::MouseDown(Button, Shift, X, Y);
    FCaptionSubControl->MouseDown(Button, {X, Y});
}

void TNUXCustomGroupBox::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    TNUXContainer::MouseMove(Shift, X, Y);
    FCaptionSubControl->MouseMove({X, Y});
}

void TNUXCustomGroupBox::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TNUXContainer::MouseUp(Button, Shift, X, Y);
    FCaptionSubControl->MouseUp(Button, {X, Y});
}

void TNUXCustomGroupBox::MouseLeave()
{
    TNUXContainer::MouseLeave();
    // A point outside the client area, so the sub-control no longer finds the pointer over itself.
    FCaptionSubControl->MouseMove({-1, -1});
}

void TNUXCustomGroupBox::DrawCaption(TCanvas* ACanvas, const TRect&) { FCaptionSubControl->Draw(ACanvas); }

void TNUXCustomGroupBox::Paint()
{
    TCanvas* canvas = Canvas();
    // The same font Calculate measured with; another one would not fit the caption rectangle.
    canvas->Font()->Assign(Font());
    canvas->Brush()->SetStyle(bsClear);
    const HDC dc = canvas->Handle();
    // Saved because the clipping below must not outlast this painting; RestoreDC at the end undoes
    // it.
    const Integer saved = SaveDC(dc);
    const TRect client = ClientRect();
    if (!Transparent())
        Style()->DrawContent(dc, client);
    DrawCaption(canvas, FCaptionRect);
    // Done after the caption is drawn: neither the content nor the border can paint over it now,
    // and the border gets its gap there.
    ExcludeClipRect(dc, FCaptionRect.Left, FCaptionRect.Top, FCaptionRect.Right, FCaptionRect.Bottom);
    TRect offsets;
    // The offsets are distances from the four edges, with the padding added to each: a top offset
    // of 13 and a top padding of 5 start the content 18 pixels down.
    GetContentOffset(offsets);
    const TNUXPadding* padding = Padding();
    DrawContent(canvas, {client.Left + offsets.Left + padding->Left(), client.Top + offsets.Top + padding->Top(),
                         client.Right - offsets.Right - padding->Right(),
                         client.Bottom - offsets.Bottom - padding->Bottom()});
    Style()->DrawBorder(dc, FFrameRect, Borders());
    RestoreDC(dc, saved);
}

TNUXGroupBox::~TNUXGroupBox() = default;

void TNUXGroupBox::Calculate()
{
    // Set before the inherited calculation, which measures the caption with or without the mark.
    // The sub-control is still null when this is called before AfterConstruction.
    if (CaptionSubControl())
        CaptionSubControl()->SetShowCheckMark(FCheckBoxMode != msgcbNone);
    TNUXCustomGroupBox::Calculate();
}

void TNUXGroupBox::SetCheckBoxMode(TNUXGroupBoxCheckBoxMode AValue)
{
    if (FCheckBoxMode == AValue)
        return;
    // Children remembered under the old mode no longer count. The call below then applies the new
    // mode to the present check state and, if the box is unchecked and the mode toggles, fills the
    // list afresh; it also fires the event, although the state itself has not changed.
    FDisabledBefore.clear();
    FCheckBoxMode = AValue;
    CheckBoxStateChanged();
    FullRefresh();
}

void TNUXGroupBox::SetCheckBoxState(bool AValue)
{
    if (CheckBoxState() == AValue)
        return;
    CaptionSubControl()->SetChecked(AValue);
    CheckBoxStateChanged();
}

void TNUXGroupBox::CheckBoxStateChanged()
{
    if (FCheckBoxMode == msgcbToggleEnableState) {
        if (CheckBoxState()) {
            // With A enabled and B disabled beforehand, unchecking remembers B and disables both;
            // checking again enables A, leaves B disabled and empties the list.
            for (Integer i = 0; i < ControlCount(); ++i)
                if (std::find(FDisabledBefore.begin(), FDisabledBefore.end(), Controls(i)) == FDisabledBefore.end())
                    Controls(i)->SetEnabled(true);
            FDisabledBefore.clear();
        } else {
            // Needs a loop of its own before the disabling one, so that the list records the
            // states as they were before this method changed any.
            for (Integer i = 0; i < ControlCount(); ++i)
                if (!Controls(i)->Enabled())
                    FDisabledBefore.push_back(Controls(i));
            for (Integer i = 0; i < ControlCount(); ++i)
                Controls(i)->SetEnabled(false);
        }
    }
    // Fires in every mode, after the children have been switched, so a handler sees them in their
    // new state.
    if (FOnCheckBoxStateChanged)
        FOnCheckBoxStateChanged(this);
}

// The list holds bare pointers compared by address; a new control at a freed one's address would
// otherwise be taken for one that was disabled before. A component that is not a control casts to
// null and matches no entry.
void TNUXGroupBox::Notification(TComponent* AComponent, TOperation Operation)
{
    TNUXCustomGroupBox::Notification(AComponent, Operation);
    // A child that goes is not remembered any longer.
    if (Operation == opRemove)
        std::erase(FDisabledBefore, dynamic_cast<TControl*>(AComponent));
}

// --- Category ---------------------------------------------------------------------------------

TNUXCategory::TNUXCategory(TComponent* AOwner) : TNUXCustomControl(AOwner), FStyle(New<TNUXStyleCategory>(this))
{
    TControlStyle style = ControlStyle();
    style.Include(csAcceptsControls);
    SetControlStyle(style);
}

TNUXCategory::~TNUXCategory() { Free(FStyle); }

void TNUXCategory::CalculateHeader()
{
    // A temporary font takes the style's header font for measuring; it is freed on both paths, and
    // an exception goes on to the caller.
    TFont* font = New<TFont>();
    TSize text{};
    try {
        font->Assign(FStyle->HeaderTextFont());
        MeasureTextWithFont(font, FCaption, text);
    } catch (...) {
        Free(font);
        throw;
    }
    Free(font);
    const TRect client = ClientRect();
    // Text 13 high gives 13 + 8 = 21 and is raised to the minimum of 22; text 20 high gives 28.
    FHeaderRect = {client.Left, client.Top, client.Right, client.Top + std::max(Integer(text.cy) + 8, MinCategoryHeader)};
    FContentRect = {client.Left, FHeaderRect.Bottom, client.Right, client.Bottom};
    // GetContentOffset reads the header's bottom edge, so the children have to follow when the
    // header changes height.
    Realign();
}

void TNUXCategory::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight)
{
    TNUXCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    // The calculation needs FStyle, which the destructor frees.
    if (!IsDestroying(this))
        CalculateHeader();
}

void TNUXCategory::ResourceChanged()
{
    TNUXCustomControl::ResourceChanged();
    if (!IsDestroying(this))
        CalculateHeader();
}

void TNUXCategory::SetCaption(const UnicodeString& AValue)
{
    if (FCaption == AValue)
        return;
    FCaption = AValue;
    CalculateHeader();
    Invalidate();
}

// These are distances from the edges, not a rectangle: a header ending at 22 gives 23 at the top
// and 2 on the other sides.
void TNUXCategory::GetContentOffset(TRect& R) { R = {2, FHeaderRect.Bottom + 1, 2, 2}; }

void TNUXCategory::DrawOpaqueBackground(TCanvas* ACanvas, const TRect& R) { FStyle->DrawBorder(ACanvas->Handle(), R); }

void TNUXCategory::Paint()
{
    // Only the header is drawn here, the text after its background; the body and its border come
    // from DrawOpaqueBackground.
    FStyle->DrawHeader(Canvas()->Handle(), FHeaderRect);
    FStyle->DrawHeaderText(Canvas(), FHeaderRect, FCaption);
}

} // namespace v3
