// The button and check-box window controls and the default-buttons controller.
#include <algorithm>

#include "Common/Common.Controls.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "platform/rtl/NumberText.h"
#include "platform/vcl/Forms.h"

// The published lists are each generation's own stream contract.
IMPLEMENT_CLASS(TNUXCustomButton, [](TClassBuilder<TNUXCustomButton>& c) {
    c.Property(u"Action");
    c.Property(u"Align");
    c.Property(u"Alignment", &TNUXCustomButton::Alignment, &TNUXCustomButton::SetAlignment).Default(taCenter);
    c.Property(u"Anchors");
    c.Property(u"Caption");
    c.Property(u"Cursor");
    // The defaults of DoubleBuffered, FocusOnClick and TabStop have to match what the constructor
    // sets: a property equal to its declared default is not written to the stream, so a mismatch
    // would lose the value on loading.
    c.Property(u"DoubleBuffered").Default(true);
    c.Property(u"DragCursor");
    c.Property(u"DragKind");
    c.Property(u"DragMode");
    c.Property(u"Enabled");
    c.Property(u"FocusOnClick").Default(true);
    c.Property(u"Font");
    c.Property(u"ParentBiDiMode");
    c.Property(u"ParentColor");
    c.Property(u"ParentFont");
    c.Property(u"ParentShowHint");
    c.Property(u"PopupMenu");
    c.Property(u"ShowCaption", &TNUXCustomButton::ShowCaption, &TNUXCustomButton::SetShowCaption).Default(true);
    c.Property(u"ShowHint");
    c.Property(u"Style", &TNUXCustomButton::Style, &TNUXCustomButton::SetStyle);
    c.Property(u"TabStop").Default(true);
    c.Property(u"Visible");
    c.Property(u"OnClick");
    c.Property(u"OnContextPopup");
    c.Property(u"OnDblClick");
    c.Property(u"OnEnter");
    c.Property(u"OnExit");
    c.Property(u"OnKeyDown");
    c.Property(u"OnKeyPress");
    c.Property(u"OnKeyUp");
    c.Property(u"OnMouseDown");
    c.Property(u"OnMouseEnter");
    c.Property(u"OnMouseLeave");
    c.Property(u"OnMouseMove");
    c.Property(u"OnMouseUp");
    // The sub-controls reach the button through this interface; CreateSubControl hands it to them.
    c.Implements<INUXButtonOwner>();
})
IMPLEMENT_CLASS(TNUXButton, [](TClassBuilder<TNUXButton>& c) {
    c.Property(u"Color");
    c.Property(u"Default", &TNUXButton::Default, &TNUXButton::SetDefault).Default(false);
    c.Property(u"Down", &TNUXButton::Down, &TNUXButton::SetDown).Default(false);
    c.Property(u"DropDownMenu", &TNUXButton::DropDownMenu, &TNUXButton::SetDropDownMenu);
    c.Property(u"Glyph", &TNUXButton::Glyph, &TNUXButton::SetGlyph).Stored(&TNUXButton::IsGlyphStored);
    c.Property(u"ImageIndex", &TNUXButton::ImageIndex, &TNUXButton::SetImageIndex).Default(-1);
    c.Property(u"Images", &TNUXButton::Images, &TNUXButton::SetImages);
    c.Property(u"Kind", &TNUXButton::Kind, &TNUXButton::SetKind).Default(sbkNormal);
    c.Property(u"ModalResult", &TNUXButton::ModalResult, &TNUXButton::SetModalResult).Default(0);
    c.Property(u"OnDropDownClick", &TNUXButton::FOnDropDownClick);
    c.Implements<INUXGlyph>();
})
IMPLEMENT_CLASS(TNUXCustomCheckBox, [](TClassBuilder<TNUXCustomCheckBox>& c) {
    c.Property(u"AllowGrayed", &TNUXCustomCheckBox::AllowGrayed, &TNUXCustomCheckBox::SetAllowGrayed).Default(false);
    c.Property(u"Alignment").Default(taLeftJustify);
    // Matches the SetAutoSize(true) in AfterConstruction; change both together.
    c.Property(u"AutoSize").Default(true);
    c.Property(u"ShowCheckMark", &TNUXCustomCheckBox::ShowCheckMark, &TNUXCustomCheckBox::SetShowCheckMark)
        .Default(true);
    c.Property(u"ShowLine", &TNUXCustomCheckBox::ShowLine, &TNUXCustomCheckBox::SetShowLine).Default(false);
    c.Property(u"WordWrap", &TNUXCustomCheckBox::WordWrap, &TNUXCustomCheckBox::SetWordWrap).Default(false);
})
IMPLEMENT_CLASS(TNUXCheckBoxActionLink)
IMPLEMENT_CLASS(TNUXCheckBox, [](TClassBuilder<TNUXCheckBox>& c) {
    // Not streamed, because State carries the same value and can also hold cbGrayed, which a
    // boolean would lose.
    c.Property(u"Checked", &TNUXCheckBox::Checked, &TNUXCheckBox::SetChecked).Stored(false);
    c.Property(u"State", &TNUXCheckBox::State, &TNUXCheckBox::SetState).Default(cbUnchecked);
})
IMPLEMENT_CLASS(TNUXRadioBox, [](TClassBuilder<TNUXRadioBox>& c) {
    c.Property(u"Checked", &TNUXRadioBox::Checked, &TNUXRadioBox::SetChecked).Default(false);
})
IMPLEMENT_CLASS(TNUXInplaceCheckBox, [](TClassBuilder<TNUXInplaceCheckBox>& c) { c.Implements<INUXInplaceControl>(); })
IMPLEMENT_CLASS(TNUXDefaultButtonsController)

namespace {

// The one instance, alive between InitializeButtons and FinalizeButtons. It is null outside that
// span, so its users test it first.
TNUXDefaultButtonsController* DefaultButtonsController = nullptr;

void InitializeButtons() { DefaultButtonsController = New<TNUXDefaultButtonsController>(); }

// The pointer is cleared as well as freed, so a button destroyed after this finds null in
// Unregister and returns early.
void FinalizeButtons() { FreeAndNil(DefaultButtonsController); }

// Keeps the sign of both halves: on a monitor left of the primary one x can be -10, which a plain
// unsigned low word would turn into 65526.
TPoint PointOf(LPARAM AParam) { return {GET_X_LPARAM(AParam), GET_Y_LPARAM(AParam)}; }

// Looks at the top level of the menu only, not into submenus. The first default item wins; null
// when there is none.
TMenuItem* FindDefaultItem(TPopupMenu* AMenu)
{
    TMenuItem* items = AMenu->Items();
    for (Integer i = 0; i < items->Count(); ++i)
        if (items->Items(i)->Default())
            return items->Items(i);
    return nullptr;
}

} // namespace

const TUnit NUXUIButtonsUnit = {"NUX.UI.Buttons", InitializeButtons, FinalizeButtons};

// --- TNUXCustomButton ------------------------------------------------------------------

TNUXCustomButton::TNUXCustomButton(TComponent* AOwner) : TNUXCustomControl(AOwner)
{
    SetFocusOnClick(true);
    SetDoubleBuffered(true);
    SetTabStop(true);
    // The sub-controls raise the clicks.
    TControlStyle style = ControlStyle();
    style.Exclude(csClickEvents);
    style.Exclude(csDoubleClicks);
    SetControlStyle(style);
    // Runs before AfterConstruction has made the sub-control, which is why Resize tests
    // FSubControl for null.
    SetBounds(Left(), Top(), 120, 25);
}

TNUXCustomButton::~TNUXCustomButton()
{
    FreeAndNil(FSubControl);
    FreeAndNil(FStyle);
}

// The style and the sub-control are made here and not in the constructor, where a virtual call
// would not reach the overrides of a derived class. Both have to exist before the rest:
// UpdateCaption writes to the sub-control and FullRefresh lays it out.
void TNUXCustomButton::AfterConstruction()
{
    FStyle = CreateStyle();
    FSubControl = CreateSubControl();
    FSubControl->SetOnClick(TNotifyEvent(this, &TNUXCustomButton::SubControlClick));
    TNUXCustomControl::AfterConstruction();
    UpdateCaption();
    FullRefresh();
}

TNUXStyleButton* TNUXCustomButton::CreateStyle() { return New<TNUXStyleButton>(this); }

// Lays out, fits and repaints after any change of content, style or font. Such changes can arrive
// before AfterConstruction has made the sub-control, hence the early return. The layout comes
// before AdjustSize, which may resize the control and so run Calculate again through Resize.
void TNUXCustomButton::FullRefresh()
{
    if (!FSubControl)
        return;
    Calculate();
    AdjustSize();
    Invalidate();
}

// Here the single part fills the client area; TNUXButton overrides this to split off an arrow
// strip. FSubControl must exist, which the callers check.
void TNUXCustomButton::Calculate() { FSubControl->Calculate(ClientRect(), Enabled()); }

// With one part the order makes no difference, so the flag is ignored.
void TNUXCustomButton::EnumSubControls(const std::function<void(TNUXCustomButtonSubControl*)>& AProc, bool)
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

// Hiding the caption only empties the text of the sub-control. The control keeps its own Text, so
// turning ShowCaption on again brings it back.
void TNUXCustomButton::UpdateCaption()
{
    if (FSubControl)
        FSubControl->SetCaption(FShowCaption ? Text() : UnicodeString());
}

// CheckDefaults is not considered: every call overwrites the click handler, caption, enabled and
// visible flags and hint with those of the action, even where they were set on the button itself.
// Senders that are not a TCustomAction are ignored.
void TNUXCustomButton::ActionChange(TObject* Sender, bool CheckDefaults)
{
    (void)CheckDefaults;
    auto* action = dynamic_cast<TCustomAction*>(Sender);
    if (!action)
        return;
    SetOnClick(action->OnExecute());
    SetCaption(action->Caption());
    SetEnabled(action->Enabled());
    SetVisible(action->Visible());
    SetHint(action->Hint());
}

// Only crDefault becomes the hand; a cursor chosen for the control is kept.
TCursor TNUXCustomButton::GetCursor(const TPoint& P)
{
    const TCursor cursor = TNUXCustomControl::GetCursor(P);
    return cursor == crDefault ? crHandPoint : cursor;
}

// May be asked while the sub-control does not exist yet or is already freed; the button then
// counts as opaque.
bool TNUXCustomButton::GetTransparent() { return FSubControl && FSubControl->Transparent(); }

void TNUXCustomButton::WMSetFocus(TMessage& Message)
{
    TNUXCustomControl::WMSetFocus(Message);
    // At design time the focus is not passed on, so the part keeps its unfocused look in a
    // designer.
    if (!ComponentState().Contains(csDesigning)) {
        FSubControl->SetIsFocused(true);
        FSubControl->Invalidate();
    }
}

void TNUXCustomButton::WMKillFocus(TMessage& Message)
{
    TNUXCustomControl::WMKillFocus(Message);
    if (!ComponentState().Contains(csDesigning)) {
        FSubControl->SetIsFocused(false);
        FSubControl->Invalidate();
    }
}

void TNUXCustomButton::KeyDown(Word& Key, TShiftState Shift)
{
    // The inherited call comes first because it runs OnKeyDown. Key is passed by reference, so a
    // handler that sets it to 0 keeps the key from the sub-control.
    TNUXCustomControl::KeyDown(Key, Shift);
    FSubControl->KeyDown(Key, Shift);
}

void TNUXCustomButton::KeyUp(Word& Key, TShiftState Shift)
{
    TNUXCustomControl::KeyUp(Key, Shift);
    FSubControl->KeyUp(Key, Shift);
}

void TNUXCustomButton::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TNUXCustomControl::MouseDown(Button, Shift, X, Y);
    // Input order matters for a button with an arrow strip: the arrow part is asked before the
    // main part.
    EnumSubControls([&](TNUXCustomButtonSubControl* s) { s->MouseDown(Button, {X, Y}); }, true);
}

void TNUXCustomButton::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    TNUXCustomControl::MouseMove(Shift, X, Y);
    EnumSubControls([&](TNUXCustomButtonSubControl* s) { s->MouseMove({X, Y}); }, true);
}

void TNUXCustomButton::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TNUXCustomControl::MouseUp(Button, Shift, X, Y);
    // A click may free the control: each part is asked only while it lives.
    TNUXCustomButton* alive = nullptr;
    TNUXObjectLinks::Bind(this, alive);
    EnumSubControls(
        [&](TNUXCustomButtonSubControl* s) {
            if (alive)
                s->MouseUp(Button, {X, Y});
        },
        true);
    TNUXObjectLinks::Unbind(alive);
}

// The point (-1, -1) lies outside the client area, so each part learns that the mouse has gone
// even though no real move message reports it.
void TNUXCustomButton::CMMouseLeave(TMessage& Message)
{
    TNUXCustomControl::CMMouseLeave(Message);
    EnumSubControls([](TNUXCustomButtonSubControl* s) {
        s->MouseMove({-1, -1});
        s->Invalidate();
    });
}

// The sub-control gets the character first; only one it does not take goes on to the inherited
// handling. A result of 1 tells the sender that the search is over.
void TNUXCustomButton::CMDialogChar(TMessage& Message)
{
    if (FSubControl->DialogChar(Word(Message.WParam)))
        Message.Result = 1;
    else
        TNUXCustomControl::CMDialogChar(Message);
}

void TNUXCustomButton::CMEnabledChanged(TMessage& Message)
{
    TNUXCustomControl::CMEnabledChanged(Message);
    FullRefresh();
    // A mouse resting on the button sends no new enter message when the enabled state changes, so
    // the hover is entered again here.
    if (IsHovered())
        MouseEnter();
}

void TNUXCustomButton::CMFontChanged(TMessage& Message)
{
    TNUXCustomControl::CMFontChanged(Message);
    FullRefresh();
}

void TNUXCustomButton::CMHintShow(TMessage& Message)
{
    // A nonzero result stops the hint, so none pops up over a button that is being held down.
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
    EnumSubControls([this](TNUXCustomButtonSubControl* s) { s->Draw(Canvas()); });
}

// Unlike FullRefresh this leaves out AdjustSize, which could change the size again and lead back
// here.
void TNUXCustomButton::Resize()
{
    TNUXCustomControl::Resize();
    if (FSubControl) {
        Calculate();
        Invalidate();
    }
}

void TNUXCustomButton::ResourceChanged(TNUXResource* AResource)
{
    TNUXCustomControl::ResourceChanged(AResource);
    // During destruction the parts may be going away, so a late notification must not start a new
    // layout. AResource can be null, as it is when the padding changes.
    if (!ComponentState().Contains(csDestroying))
        FullRefresh();
}

void TNUXCustomButton::SetTargetDPI(Integer AValue)
{
    TNUXCustomControl::SetTargetDPI(AValue);
    // Needs the style, so a scale change must not reach this before AfterConstruction.
    FStyle->SetTargetDPI(AValue);
}

// --- TNUXButton -------------------------------------------------------------------------

TNUXButton::TNUXButton(TComponent* AOwner) : TNUXCustomButton(AOwner) {}

TNUXButton::~TNUXButton()
{
    FreeAndNil(FDropDownSubControl);
    FreeAndNil(FImageChangeLink);
    FreeAndNil(FGlyph);
}

// The glyph, the arrow part and the change link are made before the inherited call, since that
// ends in FullRefresh, which runs this class's Calculate and uses the arrow part unconditionally.
void TNUXButton::AfterConstruction()
{
    FGlyph = New<TNUXGlyph>(this);
    FDropDownSubControl = New<TNUXButtonSubControl>(static_cast<INUXButtonOwner*>(this));
    FDropDownSubControl->SetPart(msbpDropRight);
    FDropDownSubControl->SetOnClick(TNotifyEvent(this, &TNUXButton::DropDownClick));
    FImageChangeLink = New<TChangeLink>();
    FImageChangeLink->OnChange = TNotifyEvent(this, &TNUXButton::ImagesChanged);
    TNUXCustomButton::AfterConstruction();
}

void TNUXButton::BeforeDestruction()
{
    // Before the window goes, so that no default flag is set on a dying button.
    TNUXDefaultButtonsController::Unregister(this);
    // Lets go of the image list while the change link still exists; the destructor frees the link
    // only later.
    SetImages(nullptr);
    TNUXCustomButton::BeforeDestruction();
}

TNUXCustomButtonSubControl* TNUXButton::CreateSubControl()
{
    return New<TNUXButtonSubControl>(static_cast<INUXButtonOwner*>(this));
}

// An empty glyph is reported as null, so a caller needs one test for "nothing to draw".
TNUXGlyph* TNUXButton::GetGlyph() { return FGlyph && !FGlyph->Empty() ? FGlyph : nullptr; }

// Splits the client area between the main part and the arrow strip. For a 120 by 25
// sbkDropDownButton with a frame width of 15, the main part gets x 0 to 105 and the arrow 105 to
// 120. For the other kinds the strip is 0: the arrow part gets an empty rectangle at the right
// edge and the main part takes the full width.
void TNUXButton::Calculate()
{
    const TRect r = ClientRect();
    const Integer strip = FKind == sbkDropDownButton ? FStyle->Texture()->FrameWidth() : 0;
    FDropDownSubControl->SetHasArrow(true);
    FDropDownSubControl->Calculate({r.Right - strip, r.Top, r.Right, r.Bottom}, Enabled());
    TNUXButtonSubControl* main = SubControl();
    main->SetImageIndex(FImageIndex);
    // With sbkDropDown the arrow belongs to the main part and there is no separate area to click;
    // with sbkDropDownButton the arrow sits in its own part.
    main->SetHasArrow(FKind == sbkDropDown);
    main->SetPart(FKind == sbkDropDownButton ? msbpDropMain : msbpButton);
    main->Calculate({r.Left, r.Top, r.Right - strip, r.Bottom}, Enabled());
}

void TNUXButton::EnumSubControls(const std::function<void(TNUXCustomButtonSubControl*)>& AProc, bool AInputOrder)
{
    // The arrow part sees the mouse first; the main part is painted first.
    if (AInputOrder) {
        AProc(FDropDownSubControl);
        AProc(FSubControl);
    } else {
        AProc(FSubControl);
        AProc(FDropDownSubControl);
    }
}

// The arrow part counts only for sbkDropDownButton, the one kind that gives it any width.
bool TNUXButton::GetTransparent()
{
    return TNUXCustomButton::GetTransparent() ||
           (FKind == sbkDropDownButton && FDropDownSubControl && FDropDownSubControl->Transparent());
}

void TNUXButton::Click()
{
    if (!Enabled())
        return;
    // The click may free the button. The bound local is cleared when that happens, so no member
    // may be read after the click until it has been tested. It lives on the stack, so the link has
    // to be undone on the exception path too.
    TNUXButton* alive = nullptr;
    TNUXObjectLinks::Bind(this, alive);
    try {
        // Order of choice: a handler, action link or modal result makes this an ordinary click;
        // without them the default item of the menu acts for the main part of a split button;
        // failing that, the menu opens, if there is one.
        TMenuItem* item = FKind == sbkDropDownButton && FDropDownMenu ? FindDefaultItem(FDropDownMenu) : nullptr;
        if (OnClick() || ActionLink() || FModalResult != mrNone)
            TNUXCustomButton::Click();
        else if (item)
            item->Click();
        else
            ShowDropDownMenu();
    } catch (...) {
        TNUXObjectLinks::Unbind(alive);
        throw;
    }
    if (!alive)
        return;
    TNUXObjectLinks::Unbind(alive);
    // Set after the click and read afresh, so an OnClick handler can change ModalResult, or set it
    // to mrNone to keep the dialog open.
    if (FModalResult != mrNone)
        if (TCustomForm* form = GetParentForm(this, true))
            form->SetModalResult(FModalResult);
}

void TNUXButton::DropDownClick(TObject* Sender)
{
    (void)Sender;
    // A handler replaces the menu: when it is assigned, the menu is not opened from here.
    if (FOnDropDownClick)
        FOnDropDownClick(this);
    else
        ShowDropDownMenu();
}

// Does nothing without a menu. The popup component is set before the menu opens, so handlers of
// its items can find out which button it belongs to.
void TNUXButton::ShowDropDownMenu()
{
    if (!FDropDownMenu)
        return;
    if (auto* menu = dynamic_cast<TNUXPopupMenu*>(FDropDownMenu))
        menu->SetPopupComponent(this);
    else
        FDropDownMenu->SetPopupComponent(this);
    PopupMenuUnderControl<INUXPopup>(FDropDownMenu, this);
}

// FDefault records the wish only. Whether the button has the default look at the moment is up to
// the controller, which withdraws it while a button of the same owner has the focus. On the way
// out the flag is cleared by hand, as UpdateDefaults visits registered buttons only.
void TNUXButton::SetDefault(bool AValue)
{
    if (FDefault == AValue)
        return;
    FDefault = AValue;
    if (AValue) {
        TNUXDefaultButtonsController::Register(this);
    } else {
        TNUXDefaultButtonsController::Unregister(this);
        // A button that is no longer default drops the look and Enter at once.
        SubControl()->SetDefault(false);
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
    // The new index reaches the main part only through Calculate, so a repaint alone would still
    // show the old image.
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
    // GetTransparent depends on the kind, because the arrow part counts for one kind only, so the
    // transparency is worked out again before the repaint.
    UpdateTransparency();
    FullRefresh();
}

void TNUXButton::KeyUp(Word& Key, TShiftState Shift)
{
    TNUXCustomButton::KeyUp(Key, Shift);
    // F4 or Alt+Down opens the arrow part from the keyboard, on release of the key. The inherited
    // call has run first, so a handler that cleared Key prevents this.
    if (FKind == sbkDropDownButton && IsDropDownKey(Key, Shift)) {
        FDropDownSubControl->SetIsPressed(true);
        FDropDownSubControl->ClickAndRelease();
    }
}

// Drops references to a component that is being freed. The menu is simply forgotten, while the
// image list goes through SetImages so that the change link is dealt with too.
void TNUXButton::Notification(TComponent* AComponent, TOperation Operation)
{
    TNUXCustomButton::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    if (AComponent == FDropDownMenu)
        FDropDownMenu = nullptr;
    if (AComponent == FImages)
        SetImages(nullptr);
}

void TNUXButton::SetTargetDPI(Integer AValue)
{
    TNUXCustomButton::SetTargetDPI(AValue);
    FGlyph->SetTargetDPI(AValue);
}

void TNUXButton::WMSetFocus(TMessage& Message)
{
    TNUXCustomButton::WMSetFocus(Message);
    // Reported for every TNUXButton, default or not: any focused one takes Enter from the default
    // buttons of its owner.
    if (auto* controller = TNUXDefaultButtonsController::Instance())
        controller->SetFocusedButton(this);
}

void TNUXButton::CMDialogKey(TMessage& Message)
{
    // As a dialog character would: the focus first, so an edit left
    // commits what was typed, then the click.
    const TShiftState shift = KeyboardStateToShiftState() & TShiftState{ssShift, ssAlt, ssCtrl};
    // Default() of the sub-control is the flag the controller manages, not FDefault, so a default
    // button that has stepped back ignores Enter. DialogChar must stay last in the condition, as
    // it performs the click. That click may free the button, so only Message is touched
    // afterwards.
    if (Word(Message.WParam) == VK_RETURN && shift.Empty() && SubControl()->Default() && IsVisible() &&
        FSubControl->DialogChar(VK_RETURN)) {
        Message.Result = 1;
        return;
    }
    TNUXCustomButton::CMDialogKey(Message);
}

void TNUXButton::WMKillFocus(TMessage& Message)
{
    TNUXCustomButton::WMKillFocus(Message);
    auto* controller = TNUXDefaultButtonsController::Instance();
    // Cleared only if this button is still the recorded one; otherwise a button that has already
    // taken over would be wiped out.
    if (controller && controller->FocusedButton() == this)
        controller->SetFocusedButton(nullptr);
}

// --- Check boxes ---------------------------------------------------------------------------

TNUXCustomCheckBox::TNUXCustomCheckBox(TComponent* AOwner) : TNUXCustomButton(AOwner) {}

void TNUXCustomCheckBox::AfterConstruction()
{
    TNUXCustomButton::AfterConstruction();
    // Turned on only after the inherited call has made the sub-control, because CanAutoSize
    // measures that and refuses without it.
    SetAutoSize(true);
}

TNUXStyleButton* TNUXCustomCheckBox::CreateStyle() { return New<TNUXStyleCheckBox>(this); }

TNUXCustomButtonSubControl* TNUXCustomCheckBox::CreateSubControl()
{
    return New<TNUXCheckBoxSubControl>(static_cast<INUXButtonOwner*>(this));
}

TControlActionLink* TNUXCustomCheckBox::CreateActionLink() { return New<TNUXCheckBoxActionLink>(this); }

// Without a check mark the control is a mere label or line, so it leaves the tab order and takes
// no focus. Both settings are rewritten on each layout, so a TabStop set from outside lasts only
// until the next one.
void TNUXCustomCheckBox::Calculate()
{
    TNUXCustomButton::Calculate();
    SetTabStop(ShowCheckMark());
    SetFocusOnClick(ShowCheckMark());
}

// The height follows the content. The width does so only where nothing else decides it: with
// alTop, alBottom or alClient it comes from the parent, wrapped text needs a given width to wrap
// in, and a line uses the width there is.
bool TNUXCustomCheckBox::CanAutoSize(Integer& NewWidth, Integer& NewHeight)
{
    if (!FSubControl)
        return false;
    NewHeight = SubControl()->CalculateAutoHeight();
    if ((Align() == alNone || Align() == alLeft || Align() == alRight) && !WordWrap() && !ShowLine())
        NewWidth = SubControl()->CalculateAutoWidth();
    return true;
}

TCursor TNUXCustomCheckBox::GetCursor(const TPoint& P)
{
    // Skips the version in TNUXCustomButton on purpose of the result: that one would turn
    // crDefault into the hand even when no check mark is shown.
    const TCursor cursor = TNUXCustomControl::GetCursor(P);
    return cursor == crDefault && ShowCheckMark() ? crHandPoint : cursor;
}

void TNUXCustomCheckBox::Click()
{
    // The state changes before the inherited click, so an OnClick handler already sees the new
    // value.
    if (ShowCheckMark())
        ToggleState();
    TNUXCustomButton::Click();
}

// With AllowGrayed the cycle is unchecked, checked, grayed and back to unchecked; without it the
// box just flips between two states.
void TNUXCustomCheckBox::ToggleState()
{
    if (!FAllowGrayed) {
        SetChecked(!Checked());
        return;
    }
    switch (State()) {
    case cbUnchecked: SetState(cbChecked); break;
    case cbChecked: SetState(cbGrayed); break;
    default: SetState(cbUnchecked); break;
    }
}

void TNUXCustomCheckBox::SetChecked(bool AValue) { SubControl()->SetChecked(AValue); }

// Calls OnClick directly and not through Click, which would toggle the state that has just been
// set.
void TNUXCustomCheckBox::SetStateWithNotify(bool AChecked)
{
    SetChecked(AChecked);
    CallNotifyEvent(this, OnClick());
}

// Expects client coordinates. The button, the focus rectangle and the line can be hit; the rest of
// the control is HTNOWHERE. That value is 0, which Dispatch relies on when it uses the result as a
// truth value.
void TNUXCustomCheckBox::CMHitTest(TMessage& Message)
{
    const TPoint p = PointOf(Message.LParam);
    TNUXCheckBoxSubControl* s = SubControl();
    const bool hit = PtInRect(s->ButtonRect(), p) || PtInRect(s->FocusRect(), p) || PtInRect(s->LineRect(), p);
    Message.Result = hit ? HTCLIENT : HTNOWHERE;
}

void TNUXCustomCheckBox::Dispatch(TMessage& Message)
{
    if (Message.Msg != WM_NCHITTEST) {
        TNUXCustomButton::Dispatch(Message);
        return;
    }
    // The empty area lets the mouse through to the parent.
    const TPoint p = ScreenToClient(PointOf(Message.LParam));
    // The point arrives in screen coordinates and is converted first. The WORD casts pack negative
    // values without loss: -5 travels as 65531 and PointOf reads it back as -5.
    Message.Result = Perform(CM_HITTEST, 0, MAKELPARAM(WORD(p.X), WORD(p.Y))) ? HTCLIENT : HTTRANSPARENT;
}

// The link holds only while box and action agree. Once the box has been switched on its own, the
// action no longer drives it until both values are equal again.
bool TNUXCheckBoxActionLink::IsCheckedLinked()
{
    auto* box = dynamic_cast<TNUXCustomCheckBox*>(FClient);
    auto* action = dynamic_cast<TCustomAction*>(Action());
    return TControlActionLink::IsCheckedLinked() && box && action && action->Checked() == box->Checked();
}

void TNUXCheckBoxActionLink::SetChecked(bool Value)
{
    // IsCheckedLinked has already proved by dynamic_cast that the client is a check box, so the
    // static_cast needs no test of its own.
    if (IsCheckedLinked())
        static_cast<TNUXCustomCheckBox*>(FClient)->SetChecked(Value);
}

// Only a change to true has an effect; false, or true on a box already checked, returns at once. A
// group is made of the radio boxes directly under one parent. The others are cleared first,
// through their sub-controls because this method ignores false. Without a parent only this box
// changes.
void TNUXRadioBox::SetChecked(bool AValue)
{
    if (!AValue || AValue == Checked())
        return;
    if (TWinControl* parent = Parent())
        for (Integer i = 0; i < parent->ControlCount(); ++i)
            if (auto* other = dynamic_cast<TNUXRadioBox*>(parent->Controls(i)); other && other != this)
                other->SubControl()->SetChecked(false);
    SubControl()->SetChecked(true);
}

TNUXStyleButton* TNUXRadioBox::CreateStyle() { return New<TNUXStyleRadioBox>(this); }

TNUXInplaceCheckBox* TNUXInplaceCheckBox::CreateInplace(const TNUXInplaceInfo& AParams)
{
    auto* box = New<TNUXInplaceCheckBox>(AParams.Parent);
    // Off before the bounds are set, or the box would shrink to its content and not keep the size
    // of the cell.
    box->SetAutoSize(false);
    box->SetParent(AParams.Parent);
    box->SetBounds(AParams.TextBounds.Left, AParams.Bounds.Top, AParams.Bounds.Width(), AParams.Bounds.Height());
    // Click toggles before it raises OnClick, so the apply handler runs on each toggle and reads
    // the new value.
    box->SetOnClick(AParams.OnApply);
    box->SetOnKeyDown(AParams.OnKeyDown);
    return box;
}

UnicodeString TNUXInplaceCheckBox::InplaceGetValue() { return BoolToStr(Checked(), true); }

// The counterpart of InplaceGetValue, so both must use the same text form. Only the exact text for
// true checks the box; an empty or any other text leaves it unchecked. The text also becomes the
// caption.
void TNUXInplaceCheckBox::InplaceSetValue(const UnicodeString& AValue)
{
    SetCaption(AValue);
    SetChecked(AValue == BoolToStr(true, true));
}

// --- TNUXDefaultButtonsController ------------------------------------------------------------

TNUXDefaultButtonsController::TNUXDefaultButtonsController() : FButtons(New<TNUXList<TNUXButton*>>()) {}

TNUXDefaultButtonsController::~TNUXDefaultButtonsController() { Free(FButtons); }

TNUXDefaultButtonsController* TNUXDefaultButtonsController::Instance() { return DefaultButtonsController; }

// Registering twice has no effect. The list handler is attached before the first Add, so that very
// Add already runs UpdateDefaults and gives the button its default look.
void TNUXDefaultButtonsController::Register(TNUXButton* AButton)
{
    TNUXDefaultButtonsController* self = DefaultButtonsController;
    if (!self || self->FButtons->Contains(AButton))
        return;
    if (!self->FButtons->OnNotify())
        self->FButtons->SetOnNotify(
            TNUXList<TNUXButton*>::TItemNotifyEvent(self, &TNUXDefaultButtonsController::ListChanged));
    self->FButtons->Add(AButton);
}

// Also called for buttons that were never registered, since a plain button can be the focused one.
// UpdateDefaults reads the owner of the focused button, so that pointer must not outlive it.
void TNUXDefaultButtonsController::Unregister(TNUXButton* AButton)
{
    TNUXDefaultButtonsController* self = DefaultButtonsController;
    if (!self)
        return;
    self->FButtons->Remove(AButton);
    // The others take their default look back.
    if (self->FFocusedButton == AButton)
        self->SetFocusedButton(nullptr);
}

// AValue need not be in the list; null means that no button has the focus.
void TNUXDefaultButtonsController::SetFocusedButton(TNUXButton* AValue)
{
    if (FFocusedButton == AValue)
        return;
    FFocusedButton = AValue;
    UpdateDefaults();
}

void TNUXDefaultButtonsController::ListChanged(TObject*, TNUXButton* const&, TListNotification) { UpdateDefaults(); }

void TNUXDefaultButtonsController::UpdateDefaults()
{
    // The focused push button takes Enter itself: the default buttons of its
    // owner step back meanwhile; those of other windows (one made while a
    // button elsewhere has the focus) stay default.
    for (Integer i = 0; i < FButtons->Count(); ++i) {
        TNUXButton* button = (*FButtons)[i];
        // Say a form owns OK (default) and Cancel, and another form owns Save (default). With the
        // focus on Cancel or on OK, OK gets false and Save stays true; when the focus goes to an
        // edit, the focused button is null and both get true.
        button->SubControl()->SetDefault(!FFocusedButton || button->Owner() != FFocusedButton->Owner());
    }
}
