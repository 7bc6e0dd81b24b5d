// The button and check-box window controls and the default-buttons controller.
#include <algorithm>

#include "platform/vcl/Forms.h"
#include "version3/Controls/NUX.Buttons.h"
#include "version3/Controls/NUX.PopupMenu.h"

namespace v3 {

// The rest is published by TNUXCustomControl; the platform has no docking
// or drag events.
IMPLEMENT_CLASS(TNUXCustomButton, [](TClassBuilder<TNUXCustomButton>& c) {
    using B = TNUXCustomButton;
    c.Property(u"Alignment", &B::Alignment, &B::SetAlignment).Default(taCenter);
    for (const char16_t* name : {u"Action", u"Caption", u"Cursor", u"OnMouseEnter", u"OnMouseLeave"})
        c.Property(name);
    // The true defaults of DoubleBuffered, FocusOnClick and TabStop match the constructor's calls,
    // so change them together.
    c.Property(u"DoubleBuffered").Default(true);
    c.Property(u"FocusOnClick", &TNUXCustomControl::FocusOnClick, &TNUXCustomControl::SetFocusOnClick).Default(true);
    c.Property(u"Style", &B::Style, &B::SetStyle);
    c.Property(u"ShowCaption", &B::ShowCaption, &B::SetShowCaption).Default(true);
    c.Property(u"TabStop").Default(true);
    c.Implements<INUXButtonOwner>();
})
IMPLEMENT_CLASS(TNUXButton, [](TClassBuilder<TNUXButton>& c) {
    using B = TNUXButton;
    c.Property(u"Color");
    c.Property(u"Default", &B::Default, &B::SetDefault).Default(false);
    c.Property(u"Down", &B::Down, &B::SetDown).Default(false);
    c.Property(u"DropDownMenu", &B::DropDownMenu, &B::SetDropDownMenu);
    c.Property(u"ImageIndex", &B::ImageIndex, &B::SetImageIndex).Default(-1);
    c.Property(u"Images", &B::Images, &B::SetImages);
    c.Property(u"Kind", &B::Kind, &B::SetKind).Default(sbkNormal);
    c.Property(u"ModalResult", &B::ModalResult, &B::SetModalResult).Default(0);
    c.Property(u"ParentColor");
    c.Property(u"OnDropDownClick", &B::OnDropDownClick);
})
IMPLEMENT_CLASS(TNUXCustomCheckBox, [](TClassBuilder<TNUXCustomCheckBox>& c) {
    using B = TNUXCustomCheckBox;
    c.Property(u"Alignment").Default(taLeftJustify);
    // Matches the SetAutoSize call in AfterConstruction.
    c.Property(u"AutoSize").Default(true);
    c.Property(u"ShowCheckMark", &B::ShowCheckMark, &B::SetShowCheckMark).Default(true);
    c.Property(u"WordWrap", &B::WordWrap, &B::SetWordWrap).Default(false);
})
IMPLEMENT_CLASS(TNUXCheckBoxActionLink)
IMPLEMENT_CLASS(TNUXCheckBox, [](TClassBuilder<TNUXCheckBox>& c) {
    // Checked is kept out of streaming; State, declared next, carries the mark.
    c.Property(u"Checked", &TNUXCheckBox::Checked, &TNUXCheckBox::SetChecked).Stored(false);
    c.Property(u"State", &TNUXCheckBox::State, &TNUXCheckBox::SetState).Default(cbUnchecked);
})
IMPLEMENT_CLASS(TNUXRadioBox, [](TClassBuilder<TNUXRadioBox>& c) {
    c.Property(u"Checked", &TNUXRadioBox::Checked, &TNUXRadioBox::SetChecked).Default(false);
})
IMPLEMENT_CLASS(TNUXDefaultButtonsController)

namespace {

// One controller shared by all buttons. It is null before InitializeButtons and after
// FinalizeButtons, which is why its static methods test it first. It does not own the buttons in
// its list.
TNUXDefaultButtonsController* GDefaultButtons = nullptr;

void InitializeButtons() { GDefaultButtons = New<TNUXDefaultButtonsController>(); }

void FinalizeButtons() { FreeAndNil(GDefaultButtons); }

} // namespace

const TUnit NUXButtonsUnit = {"v3.NUX.Buttons", InitializeButtons, FinalizeButtons};

// --- TNUXCustomButton ----------------------------------------------------------------------

// Not one with version 4's: a release here reaches every part, and enabling leaves the hover as it was.

TNUXCustomButton::TNUXCustomButton(TComponent* AOwner) : TNUXCustomControl(AOwner)
{
    SetFocusOnClick(true);
    SetDoubleBuffered(true);
    SetTabStop(true);
    // Clicks come from the sub-controls.
    TControlStyle style = ControlStyle();
    // With csClickEvents the control would raise its own Click on release, on top of the one from
    // the sub-control. Without csDoubleClicks the second press of a quick pair arrives as an
    // ordinary press.
    style.Exclude(csClickEvents);
    style.Exclude(csDoubleClicks);
    SetControlStyle(style);
    // The sub-control does not exist yet; Resize tests for that.
    SetBounds(Left(), Top(), 115, 25);
}

TNUXCustomButton::~TNUXCustomButton()
{
    FreeAndNil(FSubControl);
    FreeAndNil(FStyle);
}

// The style and the sub-control are made here because CreateStyle and CreateSubControl are
// virtual: called from the constructor, they would not reach the overrides in derived classes. The
// caption is passed on before FullRefresh so that the first calculation already includes it.
void TNUXCustomButton::AfterConstruction()
{
    FStyle = CreateStyle();
    FSubControl = CreateSubControl();
    FSubControl->OnClick = TNotifyEvent(this, &TNUXCustomButton::SubControlClick);
    TNUXCustomControl::AfterConstruction();
    UpdateCaption();
    FullRefresh();
}

TNUXStyleButton* TNUXCustomButton::CreateStyle() { return New<TNUXStyleButton>(this); }

// Brings geometry, size and picture up to date after a change. Does nothing until
// AfterConstruction has made the sub-control, so setters may call it earlier. AdjustSize may
// change the bounds, in which case Resize calculates again.
void TNUXCustomButton::FullRefresh()
{
    if (!FSubControl)
        return;
    Calculate();
    AdjustSize();
    Invalidate();
}

// Needs an existing sub-control, which FullRefresh and Resize check before they call it. The
// enabled state travels with the rectangle, so a change of it needs a new calculation.
void TNUXCustomButton::Calculate() { FSubControl->Calculate(ClientRect(), Enabled()); }

// Mouse messages and painting go through here, so a class with more parts overrides this one
// method to have them all served. Keys, focus, accelerators and hints go to FSubControl alone.
void TNUXCustomButton::ForEachSubControl(const std::function<void(TNUXCustomButtonSubControl*)>& AProc)
{
    AProc(FSubControl);
}

void TNUXCustomButton::SetShowCaption(bool AValue)
{
    if (FShowCaption == AValue)
        return;
    FShowCaption = AValue;
    UpdateCaption();
}

// Hiding the caption hands the sub-control an empty string and leaves Text as it is, so showing it
// again needs no saved copy.
void TNUXCustomButton::UpdateCaption()
{
    if (FSubControl)
        FSubControl->SetCaption(FShowCaption ? Text() : UnicodeString());
}

TCursor TNUXCustomButton::GetCursor(const TPoint& P)
{
    const TCursor cursor = TNUXCustomControl::GetCursor(P);
    // A cursor chosen for the control wins; the hand replaces only crDefault.
    return cursor == crDefault ? crHandPoint : cursor;
}

bool TNUXCustomButton::GetTransparent() { return FSubControl && FSubControl->IsTransparent(); }

void TNUXCustomButton::FocusChanged()
{
    TNUXCustomControl::FocusChanged();
    if (IsDesigning(this))
        return;
    FSubControl->SetFlag(bsfFocused, Focused());
    FSubControl->Invalidate();
}

void TNUXCustomButton::ResourceChanged()
{
    TNUXCustomControl::ResourceChanged();
    // A refresh during destruction would work on parts that are about to go.
    if (!IsDestroying(this))
        FullRefresh();
}

void TNUXCustomButton::KeyDown(Word& Key, TShiftState Shift)
{
    // The base class runs first and gets Key by reference, so a change it makes to the key is what
    // the sub-control sees.
    TNUXCustomControl::KeyDown(Key, Shift);
    FSubControl->KeyDown(Key);
}

void TNUXCustomButton::KeyUp(Word& Key, TShiftState Shift)
{
    TNUXCustomControl::KeyUp(Key, Shift);
    FSubControl->KeyUp(Key);
}

void TNUXCustomButton::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TNUXCustomControl::MouseDown(Button, Shift, X, Y);
    ForEachSubControl([&](TNUXCustomButtonSubControl* s) { s->MouseDown(Button, {X, Y}); });
}

void TNUXCustomButton::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    TNUXCustomControl::MouseMove(Shift, X, Y);
    ForEachSubControl([&](TNUXCustomButtonSubControl* s) { s->MouseMove({X, Y}); });
}

void TNUXCustomButton::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TNUXCustomControl::MouseUp(Button, Shift, X, Y);
    ForEachSubControl([&](TNUXCustomButtonSubControl* s) { s->MouseUp(Button, {X, Y}); });
}

void TNUXCustomButton::MouseLeave()
{
    TNUXCustomControl::MouseLeave();
    ForEachSubControl([](TNUXCustomButtonSubControl* s) {
        // A point outside the control tells each part that the mouse is no longer over it.
        s->MouseMove({-1, -1});
        s->Invalidate();
    });
}

void TNUXCustomButton::CMDialogChar(TMessage& Message)
{
    // A result of 1 marks the accelerator as handled; otherwise the base class gets its turn.
    if (FSubControl->DialogChar(Word(Message.WParam)))
        Message.Result = 1;
    else
        TNUXCustomControl::CMDialogChar(Message);
}

void TNUXCustomButton::CMEnabledChanged(TMessage& Message)
{
    TNUXCustomControl::CMEnabledChanged(Message);
    FullRefresh();
}

void TNUXCustomButton::CMFontChanged(TMessage& Message)
{
    TNUXCustomControl::CMFontChanged(Message);
    FullRefresh();
}

void TNUXCustomButton::CMHintShow(TMessage& Message)
{
    // A nonzero result suppresses the hint, so none pops up while the button is held down.
    if (FSubControl->State() == msbsPressed)
        Message.Result = 1;
    else
        TNUXCustomControl::CMHintShow(Message);
}

void TNUXCustomButton::CMTextChanged(TMessage& Message)
{
    TNUXCustomControl::CMTextChanged(Message);
    UpdateCaption();
}

void TNUXCustomButton::Paint()
{
    ForEachSubControl([this](TNUXCustomButtonSubControl* s) { s->Draw(Canvas()); });
}

void TNUXCustomButton::Resize()
{
    TNUXCustomControl::Resize();
    // SetBounds in the constructor can lead here before there is anything to calculate.
    if (FSubControl)
        Calculate();
}

// --- TNUXButton ------------------------------------------------------------------------------

TNUXButton::TNUXButton(TComponent* AOwner) : TNUXCustomButton(AOwner) {}

TNUXButton::~TNUXButton()
{
    // BeforeDestruction has already detached the image list, so nothing refers to the change link
    // any more. The main part and the style are freed by the base destructor afterwards.
    FreeAndNil(FDropDownPart);
    FreeAndNil(FImageChangeLink);
}

// The drop-down part is made before the base call because that call ends in FullRefresh, and
// Calculate returns at once without the part.
void TNUXButton::AfterConstruction()
{
    FDropDownPart = New<TNUXButtonSubControl>(static_cast<INUXButtonOwner*>(this));
    FDropDownPart->SetPart(msbpDropRight);
    FDropDownPart->OnClick = TNotifyEvent(this, &TNUXButton::DropDownClick);
    FImageChangeLink = New<TChangeLink>();
    FImageChangeLink->OnChange = TNotifyEvent(this, &TNUXButton::ImagesChanged);
    TNUXCustomButton::AfterConstruction();
}

// Leaves the shared controller and the image list while the button is still whole. Otherwise the
// controller would keep a dangling pointer and use it at its next UpdateDefaults.
void TNUXButton::BeforeDestruction()
{
    TNUXDefaultButtonsController::Remove(this);
    SetImages(nullptr);
    TNUXCustomButton::BeforeDestruction();
}

TNUXCustomButtonSubControl* TNUXButton::CreateSubControl()
{
    return New<TNUXButtonSubControl>(static_cast<INUXButtonOwner*>(this));
}

void TNUXButton::Calculate()
{
    if (!FDropDownPart)
        return;
    const TRect r = ClientRect();
    // Only the split kind reserves room on the right, as wide as one texture frame. At a client
    // width of 115 and a frame of 15, the main part takes 0 to 100 and the drop-down part 100 to
    // 115. For the other kinds the drop-down part is 115 to 115, with no width to draw or hit.
    const Integer split = FKind == sbkDropDownButton ? FStyle->GetTexture(0)->FrameWidth() : 0;
    FDropDownPart->SetHasArrow(true);
    FDropDownPart->Calculate({r.Right - split, r.Top, r.Right, r.Bottom}, Enabled());
    TNUXButtonSubControl* main = MainPart();
    main->SetImageIndex(FImageIndex);
    // The main part shows an arrow when the whole button opens the menu; on a split button the
    // arrow belongs to the right part.
    main->SetHasArrow(FKind == sbkDropDown);
    main->SetPart(FKind == sbkDropDownButton ? msbpDropMain : msbpButton);
    main->Calculate({r.Left, r.Top, r.Right - split, r.Bottom}, Enabled());
}

void TNUXButton::ForEachSubControl(const std::function<void(TNUXCustomButtonSubControl*)>& AProc)
{
    AProc(FSubControl);
    AProc(FDropDownPart);
}

// Picks one reaction, in this order: the handler, action or modal result through the base class;
// the menu's default item on a split button; else the menu itself. A button of any kind with
// nothing but a menu thus opens it.
void TNUXButton::Click()
{
    if (!Enabled())
        return;
    if (OnClick() || Action() || FModalResult != mrNone) {
        TNUXCustomButton::Click();
    } else if (TMenuItem* item = FKind == sbkDropDownButton && FDropDownMenu ? FindDefaultItem(FDropDownMenu->Items())
                                                                             : nullptr) {
        item->Click();
    } else {
        ShowDropDownMenu();
    }
    // Read again after the handlers have run, so a handler that sets the button's ModalResult to
    // mrNone keeps the form from getting a result.
    if (FModalResult != mrNone)
        if (TCustomForm* form = GetParentForm(this))
            form->SetModalResult(FModalResult);
}

void TNUXButton::DropDownClick(TObject*)
{
    if (OnDropDownClick)
        OnDropDownClick(this);
    else
        ShowDropDownMenu();
}

// Not one with version 4's: a new kind here leaves the transparency as it was.
void TNUXButton::ShowDropDownMenu()
{
    if (!FDropDownMenu)
        return;
    // Lets the menu's handlers find out which button opened it.
    FDropDownMenu->SetPopupComponent(this);
    PopupMenuUnderControl<INUXPopup>(FDropDownMenu, this);
}

void TNUXButton::SetDefault(bool AValue)
{
    if (FDefault == AValue)
        return;
    FDefault = AValue;
    if (AValue) {
        TNUXDefaultButtonsController::Add(this);
    } else {
        TNUXDefaultButtonsController::Remove(this);
        // Remove has already taken the button off the list, so UpdateDefaults no longer reaches it
        // and its mark is cleared here.
        MainPart()->SetIsDefault(false);
    }
}

void TNUXButton::SetDropDownMenu(TPopupMenu* AValue)
{
    SetComponentReference(AValue, FDropDownMenu, this);
}

void TNUXButton::SetImageIndex(Integer AValue)
{
    if (FImageIndex == AValue)
        return;
    FImageIndex = AValue;
    FullRefresh();
}

void TNUXButton::SetImages(TCustomImageList* AValue)
{
    // The change link refreshes the button.
    SetImageListReference(AValue, FImages, FImageChangeLink, this);
}

void TNUXButton::SetKind(TNUXButtonKind AValue)
{
    if (FKind == AValue)
        return;
    FKind = AValue;
    FullRefresh();
}

void TNUXButton::FocusChanged()
{
    TNUXCustomButton::FocusChanged();
    // On losing focus the entry is cleared only if it still names this button. Another button may
    // have registered itself first, and its entry must stay.
    if (Focused())
        TNUXDefaultButtonsController::SetFocusedButton(this);
    else if (GDefaultButtons && GDefaultButtons->FocusedButton() == this)
        TNUXDefaultButtonsController::SetFocusedButton(nullptr);
}

void TNUXButton::KeyUp(Word& Key, TShiftState Shift)
{
    TNUXCustomButton::KeyUp(Key, Shift);
    if (FKind == sbkDropDownButton && IsDropDownShortcut(Key, Shift)) {
        // The part counts as pressed for as long as the Click call lasts, as it would under the
        // mouse.
        FDropDownPart->SetFlag(bsfPressed, true);
        FDropDownPart->Click();
        FDropDownPart->SetFlag(bsfPressed, false);
    }
}

void TNUXButton::Notification(TComponent* AComponent, TOperation Operation)
{
    TNUXCustomButton::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    // Drops the pointer to a menu that is being freed, so that Click and ShowDropDownMenu see null
    // and not a dead object.
    if (AComponent == FDropDownMenu)
        FDropDownMenu = nullptr;
    // The list is past its destructor: it is only forgotten.
    if (AComponent == FImages) {
        FImages = nullptr;
        if (!IsDestroying(this))
            FullRefresh();
    }
}

// --- Check boxes -----------------------------------------------------------------------------

// Not one with version 4's: a click here never steps to grayed (no AllowGrayed), and a box sizes only its height.

TNUXCustomCheckBox::TNUXCustomCheckBox(TComponent* AOwner) : TNUXCustomButton(AOwner) {}

void TNUXCustomCheckBox::AfterConstruction()
{
    TNUXCustomButton::AfterConstruction();
    // Set after the base call, when the sub-control exists; before that CanAutoSize refuses and
    // the height would stay as it was.
    SetAutoSize(true);
}

TNUXStyleButton* TNUXCustomCheckBox::CreateStyle() { return New<TNUXStyleCheckBox>(this); }

TNUXCustomButtonSubControl* TNUXCustomCheckBox::CreateSubControl()
{
    return New<TNUXCheckBoxSubControl>(static_cast<INUXButtonOwner*>(this));
}

TControlActionLink* TNUXCustomCheckBox::CreateActionLink() { return New<TNUXCheckBoxActionLink>(this); }

void TNUXCustomCheckBox::Calculate()
{
    TNUXCustomButton::Calculate();
    // Without a check mark the box behaves like a label: it takes no focus from a click or the Tab
    // key. Both properties are set anew at each calculation, so they follow ShowCheckMark and not
    // an earlier setting.
    SetFocusOnClick(ShowCheckMark());
    SetTabStop(ShowCheckMark());
}

bool TNUXCustomCheckBox::CanAutoSize(Integer&, Integer& NewHeight)
{
    if (!FSubControl)
        return false;
    NewHeight = CheckPart()->GetAutoHeight();
    return true;
}

TCursor TNUXCustomCheckBox::GetCursor(const TPoint& P)
{
    // Skips TNUXCustomButton's version, which would already have turned crDefault into the hand,
    // even for a box without a check mark.
    const TCursor cursor = TNUXCustomControl::GetCursor(P);
    return cursor == crDefault && ShowCheckMark() ? crHandPoint : cursor;
}

void TNUXCustomCheckBox::Click()
{
    // The state changes before the base call, so an OnClick handler reads the new value.
    if (ShowCheckMark())
        SetChecked(!Checked());
    TNUXCustomButton::Click();
}

void TNUXCustomCheckBox::SetChecked(bool AValue) { CheckPart()->SetChecked(AValue); }

void TNUXCustomCheckBox::SetStateWithNotify(bool AValue)
{
    SetChecked(AValue);
    // Calls the base Click directly, because the box's own Click would flip the value just set.
    TNUXCustomButton::Click();
}

// The action drives the box only while both hold the same state. If the action is checked and the
// box has been unchecked on its own, the link counts as broken and SetChecked leaves the box
// alone.
bool TNUXCheckBoxActionLink::IsCheckedLinked()
{
    auto* box = dynamic_cast<TNUXCustomCheckBox*>(FClient);
    auto* action = dynamic_cast<TCustomAction*>(Action());
    return box && action && action->Checked() == box->Checked();
}

void TNUXCheckBoxActionLink::SetChecked(bool Value)
{
    // The test above has already established that FClient is a check box, so a static cast is
    // enough.
    if (IsCheckedLinked())
        static_cast<TNUXCustomCheckBox*>(FClient)->SetChecked(Value);
}

void TNUXRadioBox::SetChecked(bool AValue)
{
    // False is ignored: a radio box loses its mark when a sibling is chosen, so a group with a
    // choice keeps one.
    if (!AValue || Checked())
        return;
    // The group is made up of the radio boxes directly on the same parent; those on a nested panel
    // form another. Siblings are cleared through their sub-control because their SetChecked
    // ignores false. Clearing comes first, so two boxes are not marked at the same moment. A box
    // without a parent just marks itself.
    if (TWinControl* parent = Parent())
        for (Integer i = 0; i < parent->ControlCount(); ++i)
            if (auto* sibling = dynamic_cast<TNUXRadioBox*>(parent->Controls(i)); sibling && sibling != this)
                sibling->CheckPart()->SetChecked(false);
    CheckPart()->SetChecked(true);
}

TNUXStyleButton* TNUXRadioBox::CreateStyle() { return New<TNUXStyleRadioBox>(this); }

// --- TNUXDefaultButtonsController ----------------------------------------------------------------

TNUXDefaultButtonsController* TNUXDefaultButtonsController::Instance() { return GDefaultButtons; }

void TNUXDefaultButtonsController::Add(TNUXButton* AButton)
{
    if (!GDefaultButtons)
        return;
    auto& buttons = GDefaultButtons->FButtons;
    // A button is listed once, however often it is added.
    if (std::find(buttons.begin(), buttons.end(), AButton) == buttons.end())
        buttons.push_back(AButton);
    GDefaultButtons->UpdateDefaults();
}

void TNUXDefaultButtonsController::Remove(TNUXButton* AButton)
{
    if (!GDefaultButtons)
        return;
    auto& buttons = GDefaultButtons->FButtons;
    // Harmless for a button that was never listed, which matters because each button calls this on
    // destruction. A focused button is forgotten too, so the pointer cannot outlive it.
    buttons.erase(std::remove(buttons.begin(), buttons.end(), AButton), buttons.end());
    if (GDefaultButtons->FFocusedButton == AButton)
        GDefaultButtons->FFocusedButton = nullptr;
    GDefaultButtons->UpdateDefaults();
}

void TNUXDefaultButtonsController::SetFocusedButton(TNUXButton* AButton)
{
    if (!GDefaultButtons || GDefaultButtons->FFocusedButton == AButton)
        return;
    GDefaultButtons->FFocusedButton = AButton;
    GDefaultButtons->UpdateDefaults();
}

// With no focused button, each listed button gets the default mark. Once a button has focus, the
// listed ones with the same owner lose it, the focused one included, and those of other owners
// keep what they have. With one default button on each of two forms, focusing a button owned by
// the first form clears the mark there and leaves the second form alone.
void TNUXDefaultButtonsController::UpdateDefaults()
{
    for (TNUXButton* button : FButtons) {
        if (!FFocusedButton)
            button->MainPart()->SetIsDefault(true);
        else if (button->Owner() == FFocusedButton->Owner())
            button->MainPart()->SetIsDefault(false);
    }
}

} // namespace v3
