/*
 * Draws and runs the skinned buttons: a push button, one with several groups of pictures and a
 * two-state switch. Mouse and property changes end up in a flag word or the fade counter and ask
 * for a repaint; Paint then asks GetFrame which picture of the image strip to show and whether to
 * blend it. Leaving a button starts a fade that the shared effects timer advances through Tick. A
 * button can also have clones, which keep a pointer to their source and take over its state in
 * SyncFromSource.
 */
#include "version2/SkinEditor/ORVO2SkinButtons.h"

#include <cmath>

#include "platform/vcl/ActnList.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Window.h"
#include "platform/win/Painting.h"

namespace v2 {

IMPLEMENT_CLASS(TORVOFadeObject)
IMPLEMENT_CLASS(TORVOCustomBtn, [](TClassBuilder<TORVOCustomBtn>& c) {
    c.Implements<IORVO2SkinClone>();
    c.Property(u"PopupAtRightBtn", &TORVOCustomBtn::PopupAtRightBtn, &TORVOCustomBtn::SetPopupAtRightBtn)
        .Default(true);
})
IMPLEMENT_CLASS(TORVOBtnEx)
IMPLEMENT_CLASS(TORVOSwitch, [](TClassBuilder<TORVOSwitch>& c) {
    c.Property(u"Checked", &TORVOSwitch::Checked, &TORVOSwitch::SetChecked).Default(false);
})

namespace {

constexpr Integer FadeSteps = 6;

// Normal 0, hot 1, pressed (hot or not) 2.
Integer StateFrame(bool APressed, bool AHot)
{
    return APressed ? 2 : AHot ? 1 : 0;
}

} // namespace

// --- Fading -----------------------------------------------------------------------------

TORVOFadeObject::TORVOFadeObject(TComponent* AOwner) : TORVO2SkinCustomObject(AOwner)
{
    TControlStyle style = ControlStyle();
    // Without this style the VCL reports the second of two quick presses as an ordinary click, so
    // fast clicking loses none.
    style.Exclude(csDoubleClicks);
    SetControlStyle(style);
}

TORVOFadeObject::~TORVOFadeObject()
{
    if (FFadeCounter > 0)
        EffectsTimer()->Unregister(this);
}

Byte TORVOFadeObject::FadeOpacity() const
{
    // The counter runs from 6 to 0, giving opacities 255, 212, 170, 128, 85, 42 and 0; halves such
    // as 212.5 round to the even number.
    return Byte(std::nearbyint(FFadeCounter * 255.0 / FadeSteps));
}

bool TORVOFadeObject::IsFading() { return Enabled() && FFadeCounter > 0; }

void TORVOFadeObject::StartFade()
{
    // A fade still under way is dropped first, so each one starts from the full count. With fading
    // switched off the button is left stopped, and StopFade has already asked for the repaint.
    StopFade();
    if (!SharedOptions()->FadeButtons)
        return;
    FFadeCounter = FadeSteps;
    EffectsTimer()->Register(this);
    Invalidate();
}

void TORVOFadeObject::StopFade()
{
    EffectsTimer()->Unregister(this);
    FFadeCounter = 0;
    Invalidate();
}

// The result tells whether the fade goes on. The sixth tick brings the counter to 0 and still
// returns true; the next one finds it at 0, stops and returns false.
bool TORVOFadeObject::Tick()
{
    if (FFadeCounter <= 0) {
        StopFade();
        return false;
    }
    --FFadeCounter;
    Invalidate();
    return true;
}

void TORVOFadeObject::TrackedMouseEnter()
{
    TORVO2SkinCustomObject::TrackedMouseEnter();
    // Entering cancels the fade, so the hot picture appears at once; the fade belongs to leaving.
    StopFade();
}

void TORVOFadeObject::TrackedMouseLeave()
{
    TORVO2SkinCustomObject::TrackedMouseLeave();
    StartFade();
}

// --- Push button -------------------------------------------------------------------------

TORVOCustomBtn::TORVOCustomBtn(TComponent* AOwner) : TORVOFadeObject(AOwner)
{
    SetAutoSizeToImage(true);
    SetCursor(crHandPoint);
    // This replaces the whole style set, including what the base constructors chose, and double
    // clicks stay out of it.
    SetControlStyle(TControlStyle{csCaptureMouse, csClickEvents});
}

TORVOCustomBtn::~TORVOCustomBtn()
{
    if (IsClone())
        ForgetClone(this);
}

void TORVOCustomBtn::SetFlag(Integer AFlag, bool AOn)
{
    const Integer flags = AOn ? FFlags | AFlag : FFlags & ~AFlag;
    // An unchanged flag causes no repaint and no fade, so callers may set flags freely. Removing
    // the highlight fades like the mouse leaving; setting it stops a running fade.
    if (flags == FFlags)
        return;
    FFlags = flags;
    if (AFlag == bfHighlight) {
        StopFade();
        if (!AOn)
            StartFade();
    }
    Invalidate();
}

bool TORVOCustomBtn::IsFading() { return TORVOFadeObject::IsFading() && !HasFlag(bfPressed); }

bool TORVOCustomBtn::GetFrame(Integer& AFrame, bool& AFading)
{
    // Frame 3 is the disabled picture. Only frame 0 may fade, and the result is false when there
    // is no image to draw.
    AFrame = Enabled() ? StateFrame(HasFlag(bfPressed), HasState(dcsHot)) : 3;
    AFading = AFrame == 0 && IsFading();
    return !Image()->Empty();
}

void TORVOCustomBtn::UpdateFrameCount() { Image()->SetFrameCount(GetFramesPerState()); }

void TORVOCustomBtn::AdjustSizeToImage()
{
    TORVOFadeObject::AdjustSizeToImage();
    // The frames "SkinFrames" gives stay while they size the button.
    if (!FFramesFromSkin)
        UpdateFrameCount();
}

void TORVOCustomBtn::LoadFromSkin(IORVOSkinPackageInfo* ASettings)
{
    TORVOFadeObject::LoadFromSkin(ASettings);
    FFramesFromSkin = true;
    // SetFrameCount can resize the button through AdjustSizeToImage, which would put the default
    // count back; the flag holds that off during this call.
    Image()->SetFrameCount(ASettings->ReadInteger(Name(), u"SkinFrames", GetFramesPerState()));
    FFramesFromSkin = false;
}

void TORVOCustomBtn::GetHintText(UnicodeString& AText)
{
    if (IsClone()) {
        AText.clear();
        // A clone has no hint of its own: the source answers, with its own OnGetHint. Once the
        // source is gone the text stays empty.
        if (FSource)
            FSource->GetHintText(AText);
        return;
    }
    TORVOFadeObject::GetHintText(AText);
    if (OnGetHint)
        OnGetHint(this, AText);
}

void TORVOCustomBtn::Paint()
{
    HDC dc = Canvas()->Handle();
    if (IsDesigning()) {
        DrawDesignPlaceholder(dc, ClientRect());
        return;
    }
    Integer frame;
    bool fading;
    if (!GetFrame(frame, fading))
        return;
    if (fading)
        Image()->DrawFrameBlend(dc, ClientRect(), FadeOpacity(), frame + 1, frame);
    else
        Image()->DrawFrame(dc, ClientRect(), frame);
}

void TORVOCustomBtn::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    // Pressing another button while the left one is held clears the pressed state.
    SetFlag(bfPressed, Button == mbLeft);
    TORVOFadeObject::MouseDown(Button, Shift, X, Y);
}

void TORVOCustomBtn::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    // A release away from the button opens no menu and is not passed to the base class; it just
    // clears the pressed state.
    if (IsMouseAtControl()) {
        TORVOFadeObject::MouseUp(Button, Shift, X, Y);
        if (PopsUp(Button)) {
            ShowMenu();
            SetFlag(bfPressed, false);
            // A layered form shows the released state only once it is drawn.
            TCustomForm* form = GetParentForm(this);
            if (form && form->HandleAllocated() && (GetWindowLongPtr(form->Handle(), GWL_EXSTYLE) & WS_EX_LAYERED) &&
                Parent() && Parent()->HandleAllocated()) {
                InvalidateRect(Parent()->Handle(), nullptr, true);
                UpdateWindow(Parent()->Handle());
            }
        }
    }
    SetFlag(bfPressed, false);
}

// The right button opens the menu here only if the menu's AutoPopup is off, since the VCL opens it
// by itself otherwise. The other buttons do so when PopupAtRightBtn is false.
bool TORVOCustomBtn::PopsUp(TMouseButton AButton)
{
    TPopupMenu* menu = PopupMenu();
    if (!menu)
        return false;
    if (AButton != mbRight)
        return !PopupAtRightBtn();
    return PopupAtRightBtn() && !menu->AutoPopup();
}

Integer TORVOCustomBtn::MenuHeight(TPopupMenu* AMenu)
{
    // This is an estimate: three visible items and a separator give 8 + 3 * 20 + 5 = 73.
    Integer height = 8;
    TMenuItem* items = AMenu->Items();
    for (Integer i = 0; i < items->Count(); ++i)
        if (TMenuItem* item = items->Items(i); item->Visible())
            height += item->IsLine() ? 5 : 20;
    return height;
}

TPoint TORVOCustomBtn::MenuPoint(TPopupMenu* AMenu)
{
    const Integer height = MenuHeight(AMenu);
    const TPoint corner = ClientToScreen(TPoint{0, 0});
    // With a height of 73 on a screen 600 high, a button at 500 gives 595 and opens downwards; one
    // at 510 gives 605, so the menu starts at 437, above it.
    if (corner.Y + height + 22 < Screen->Height())
        return {corner.X, corner.Y + Height()};
    return {corner.X, corner.Y - height};
}

void TORVOCustomBtn::ShowMenu()
{
    TPopupMenu* menu = PopupMenu();
    // The handler runs before the height is estimated, as it may change the
    // items; Popup then must not run it a second time.
    const TNotifyEvent onPopup = menu->OnPopup();
    if (onPopup)
        onPopup(menu);
    const TPoint p = MenuPoint(menu);
    menu->SetPopupComponent(this);
    // The handler is taken off for the call and put back on both ways out, or the menu would lose
    // it for good. The caller has already made sure through PopsUp that a menu exists.
    menu->SetOnPopup({});
    try {
        menu->Popup(p.X, p.Y);
    } catch (...) {
        menu->SetOnPopup(onPopup);
        throw;
    }
    menu->SetOnPopup(onPopup);
}

void TORVOCustomBtn::CMEnabledChanged(TMessage& Message)
{
    TORVOFadeObject::CMEnabledChanged(Message);
    // A button disabled while held down would otherwise come back looking pressed.
    SetFlag(bfPressed, false);
    TellClones();
    Invalidate();
}

void TORVOCustomBtn::Notification(TComponent* AComponent, TOperation AOperation)
{
    TORVOFadeObject::Notification(AComponent, AOperation);
    // MakeClone's FreeNotification brings this message when the source is destroyed, so the clone
    // does not keep a dangling pointer.
    if (AOperation == opRemove && AComponent == FSource)
        FSource = nullptr;
}

void TORVOCustomBtn::TellClones() { v2::TellClones(this); }

TControl* TORVOCustomBtn::MakeClone(const UnicodeString& AName, TWinControl* AParent)
{
    // Clones are not cloned again, so callers must expect a null result; each FSource thus points
    // at an original.
    if (IsClone())
        return nullptr;
    auto* clone = static_cast<TORVOCustomBtn*>(NewClone(this, GetCloneClass(), AName));
    clone->FFlags |= bfClone;
    clone->FSource = this;
    FreeNotification(clone);
    clone->SetParent(AParent ? AParent : Parent());
    clone->SetPopupAtRightBtn(PopupAtRightBtn());
    CopyTo(clone);
    VirtualObjects()->Add(clone);
    return clone;
}

void TORVOCustomBtn::CopyTo(TControl* AControl) { CopyElementBasics(this, AControl); }

void TORVOCustomBtn::SyncFromSource(TControl* ASource)
{
    SetEnabled(ASource->Enabled());
    Invalidate();
}

// --- Button with groups ---------------------------------------------------------------------

void TORVOBtnEx::SetGroup(Integer AValue)
{
    if (FGroup == AValue)
        return;
    FGroup = AValue;
    TellClones();
    Invalidate();
}

void TORVOBtnEx::SetGroupCount(Integer AValue)
{
    AValue = std::max(AValue, 1);
    if (FGroupCount == AValue)
        return;
    FGroupCount = AValue;
    UpdateFrameCount();
    Invalidate();
}

void TORVOBtnEx::UpdateFrameCount() { Image()->SetFrameCount(4 * FGroupCount); }

bool TORVOBtnEx::IsFading() { return TORVOCustomBtn::IsFading() && !HasFlag(bfHighlight); }

bool TORVOBtnEx::GetFrame(Integer& AFrame, bool& AFading)
{
    const bool result = TORVOCustomBtn::GetFrame(AFrame, AFading);
    // The highlight lifts the normal picture to the hot one and leaves pressed and disabled as
    // they are.
    if (HasFlag(bfHighlight) && AFrame == 0)
        AFrame = 1;
    // Each group has four frames: pressed in group 2 is 2 + 8 = 10. SetGroup accepts any number,
    // and one outside the range shows the first group.
    if (FGroup >= 0 && FGroup < FGroupCount)
        AFrame += 4 * FGroup;
    return result;
}

void TORVOBtnEx::LoadFromSkin(IORVOSkinPackageInfo* ASettings)
{
    TORVOCustomBtn::LoadFromSkin(ASettings);
    // The groups follow from the strip's length: 12 frames make 3 groups, while 2 frames round to
    // 0, which SetGroupCount raises to 1.
    SetGroupCount(Integer(std::nearbyint(Image()->FrameCount() / 4.0)));
}

TControl* TORVOBtnEx::MakeClone(const UnicodeString& AName, TWinControl* AParent)
{
    auto* clone = static_cast<TORVOBtnEx*>(TORVOCustomBtn::MakeClone(AName, AParent));
    if (clone) {
        clone->SetFlag(bfHighlight, HasFlag(bfHighlight));
        clone->SetGroup(FGroup);
    }
    return clone;
}

void TORVOBtnEx::SyncFromSource(TControl* ASource)
{
    TORVOCustomBtn::SyncFromSource(ASource);
    auto* source = static_cast<TORVOBtnEx*>(ASource);
    SetFlag(bfHighlight, source->HasFlag(bfHighlight));
    SetGroup(source->Group());
}

// --- Switch ------------------------------------------------------------------------------------

void TORVOSwitch::SetChecked(bool AValue)
{
    // Setting the state is ignored in the designer and while disabled, which is why copying
    // between clones uses SetFlag instead.
    if (IsDesigning() || AValue == Checked() || !Enabled())
        return;
    SetFlag(bfChecked, AValue);
    TellClones();
}

bool TORVOSwitch::GetFrame(Integer& AFrame, bool& AFading)
{
    AFading = false;
    if (!Enabled())
        AFrame = 0;
    else if (IsFading())
        AFrame = Checked() ? 3 : 0;
    else
        AFrame = (Checked() ? 3 : 0) + StateFrame(HasFlag(bfPressed), HasState(dcsHot));
    AFading = (AFrame == 0 || AFrame == 3) && IsFading();
    return !Image()->Empty();
}

void TORVOSwitch::CopyTo(TControl* AControl)
{
    TORVOCustomBtn::CopyTo(AControl);
    // SetFlag carries the state even to a disabled clone and does not tell clones in turn.
    static_cast<TORVOSwitch*>(AControl)->SetFlag(bfChecked, Checked());
}

void TORVOSwitch::SyncFromSource(TControl* ASource)
{
    TORVOCustomBtn::SyncFromSource(ASource);
    SetFlag(bfChecked, static_cast<TORVOSwitch*>(ASource)->Checked());
}

void TORVOSwitch::Click()
{
    SetChecked(!Checked());
    auto* action = dynamic_cast<TCustomAction*>(Action());
    if (!action) {
        TORVOCustomBtn::Click();
        return;
    }
    const bool autoCheck = action->AutoCheck();
    // The switch has already toggled, and executing an action with AutoCheck on would toggle it a
    // second time. The action gets the new state first, so its handler sees it, and the setting is
    // restored even after an exception.
    action->SetAutoCheck(false);
    try {
        action->SetChecked(Checked());
        action->Execute();
    } catch (...) {
        action->SetAutoCheck(autoCheck);
        throw;
    }
    action->SetAutoCheck(autoCheck);
}

} // namespace v2
