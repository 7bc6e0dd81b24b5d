/*
 * Draws clickable skin controls by picking a texture frame for their state, and runs their click,
 * hold and drag-over actions. Hover, press, enabled and pin changes lead to UpdateFrameIndex,
 * which calculates the frame and passes it to SetDrawingFrameIndex to show at once or fade in.
 * TPYXButton adds a caption with a font per state and two timers, one for holding and one for
 * dragging over. An action may free the control, so code that goes on after one first checks an
 * object link.
 */
#include "SkinEngine/Controls/PYX.Controls.Buttons.h"

#include "NUX/Base/NUX.ObjectLinks.h"
#include "platform/rtl/StringUtils.h"
#include "SkinEngine/Runtime/PYX.Manager.Classes.h"
#include "SkinEngine/Runtime/PYX.Scene.Host.h"

IMPLEMENT_CLASS(TPYXButtonBindings)
IMPLEMENT_CLASS(TPYXButtonFonts, [](TClassBuilder<TPYXButtonFonts>& c) {
    using F = TPYXButtonFonts;
    // The indexes equal the state's position within a frame group as CalculateFrameIndex numbers
    // it, and ActualFont relies on that match.
    c.Property(u"Normal", &F::GetStateFont, &F::SetStateFont).Index(0);
    c.Property(u"Hot", &F::GetStateFont, &F::SetStateFont).Index(1);
    c.Property(u"Pressed", &F::GetStateFont, &F::SetStateFont).Index(2);
    c.Property(u"Disabled", &F::GetStateFont, &F::SetStateFont).Index(3);
})
IMPLEMENT_CLASS(TPYXButtonLikeControl, [](TClassBuilder<TPYXButtonLikeControl>& c) {
    c.Property(u"AllowFading", &TPYXButtonLikeControl::AllowFading, &TPYXButtonLikeControl::SetAllowFading)
        .Default(true);
    c.Implements<INUXAnimateControl>();
})
IMPLEMENT_CLASS(TPYXCustomButton, [](TClassBuilder<TPYXCustomButton>& c) {
    c.Property(u"FramesPerState", &TPYXCustomButton::FramesPerState, &TPYXCustomButton::SetFramesPerState)
        .Default(4);
})
IMPLEMENT_CLASS(TPYXButton, [](TClassBuilder<TPYXButton>& c) {
    using B = TPYXButton;
    c.Property(u"Alignment", &B::Alignment, &B::SetAlignment).Default(taCenter);
    c.Property(u"Caption", &B::Caption, &B::SetCaption);
    c.Property(u"ClickOnDragOver", &B::ClickOnDragOver, &B::SetClickOnDragOver).Default(false);
    c.Property(u"Fonts", &B::Fonts);
    c.Property(u"HitTestByText", &B::HitTestByText, &B::SetHitTestByText).Default(false);
    c.Implements<IPYXDropTarget>();
    c.Implements<IPYXDropTarget2>();
})
IMPLEMENT_CLASS(TPYXSwitch)

const TUnit PYXControlsButtonsUnit{"PYX.Controls.Buttons",
                                   [] {
                                       RegisterClass(TPYXButton::StaticClass());
                                       RegisterClass(TPYXSwitch::StaticClass());
                                   },
                                   [] {
                                       UnRegisterClass(TPYXSwitch::StaticClass());
                                       UnRegisterClass(TPYXButton::StaticClass());
                                   }};

namespace {
// The hold timer starts with the first interval and changes to the repeat interval on its first
// tick.
constexpr Cardinal ButtonHoldFirstInterval = 1000;
constexpr Cardinal ButtonHoldRepeatInterval = 100;
constexpr Cardinal ButtonDragOverDelay = 1000;
constexpr Cardinal ButtonFadeTime = 200;

// Frees a timer that may be the one whose tick runs now: nothing touches it
// after its event returns.
void FreeButtonTimer(TNUXTimer*& ATimer) { FreeAndNil(ATimer); }
} // namespace

// --- Bindings -------------------------------------------------------------------

bool TPYXButtonBindings::GetServiceAction(const UnicodeString& APinName, TPYXBindingLink*& ALink,
                                          TComPtr<IUnknown>& AService)
{
    if (TPYXBindings::GetServiceAction(APinName, ALink, AService))
        return true;
    // Only the Action pin has a fallback: when nothing is found for it, the service bound to
    // DisplayValue is used if it can act. A button bound by its value alone can thus still be
    // clicked.
    if (!SameText(APinName, u"Action"))
        return false;
    void* p = nullptr;
    if (!GetService(u"DisplayValue", IPYXBindingServiceAction::IID, &p, ALink))
        return false;
    // The pointer is cast back to the interface that was asked for before it becomes an IUnknown,
    // since the two addresses may differ. Attach takes over the reference without adding one.
    AService.Attach(static_cast<IUnknown*>(static_cast<IPYXBindingServiceAction*>(p)));
    return true;
}

// --- Button-like control ----------------------------------------------------------

TPYXButtonLikeControl::TPYXButtonLikeControl(TComponent* AOwner) : TPYXControl(AOwner) { SetCursor(crHandPoint); }

void TPYXButtonLikeControl::BeforeDestruction()
{
    // Set before anything else, so that a state change during the teardown cannot start a new fade
    // after the running one is removed.
    FDestroying = true;
    GetAnimationManager()->RemoveOwner(this);
    TPYXControl::BeforeDestruction();
}

void TPYXButtonLikeControl::Changed(TPYXControlChanges AChanges)
{
    TPYXControl::Changed(AChanges);
    if (AChanges.Contains(sobEnabled)) {
        // A change of Enabled in either direction drops the press, so a button disabled while held
        // does not come back pressed. SetPressed would not do here: it skips the frame update when
        // the button was not pressed.
        FPressed = false;
        UpdateFrameIndex();
    }
}

void TPYXButtonLikeControl::DrawComposed(TCanvas* ACanvas)
{
    // While a fade runs, the animation manager paints in place of the control; the normal painting
    // follows only when it has nothing to draw.
    if (!GetAnimationManager()->Draw(this, ACanvas->Handle(), ClientRect()))
        TPYXControl::DrawComposed(ACanvas);
}

void TPYXButtonLikeControl::DrawBackground(TCanvas* ACanvas)
{
    // Uses the stored index and does not calculate one, so SetDrawingFrameIndex alone decides
    // which frame shows.
    Skin()->Draw(ACanvas->Handle(), ClientRect(), FDrawingFrameIndex, 255);
}

void TPYXButtonLikeControl::MouseDown(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y)
{
    // A press of any other button clears the pressed state. It is set before the inherited
    // handling, which therefore already sees the new state.
    SetPressed(AButton == mbLeft);
    TPYXControl::MouseDown(AButton, AShift, X, Y);
}

void TPYXButtonLikeControl::MouseEnter()
{
    FHovered = true;
    UpdateFrameIndex();
    TPYXControl::MouseEnter();
}

void TPYXButtonLikeControl::MouseLeave()
{
    // FPressed is left alone, so a button still held keeps its pressed frame when the pointer
    // moves off it.
    FHovered = false;
    UpdateFrameIndex();
    TPYXControl::MouseLeave();
}

void TPYXButtonLikeControl::MouseUp(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y)
{
    // The click may run an action that frees the control.
    TPYXButtonLikeControl* self = nullptr;
    // The link sets self to nil when the control is destroyed, which is the only way to tell
    // afterwards whether members may still be touched.
    TNUXObjectLinks::Bind(this, self);
    try {
        TPYXControl::MouseUp(AButton, AShift, X, Y);
    } catch (...) {
        // The link points at a local variable and must not outlive this call.
        TNUXObjectLinks::Unbind(self);
        throw;
    }
    if (!self)
        return;
    TNUXObjectLinks::Unbind(self);
    // The press ends only after the inherited handling, so a click handler still finds the button
    // pressed.
    SetPressed(false);
}

bool TPYXButtonLikeControl::CanAnimate() const { return FAllowFading && PYXFadingEnabled(); }

Integer TPYXButtonLikeControl::CalculateFrameIndex()
{
    // Disabled goes before pressed and pressed before hot; a state the group has no frame for
    // shows frame 0. With 4 frames per state, State 1 and a press give 2 + 4 = 6, provided the
    // texture has at least 8 frames; otherwise the result is 2. Int64 keeps a large State from
    // overflowing the product.
    const Integer state = Bindings()->DataGetAsIntegerDef(u"State", 0);
    const bool hot = Bindings()->DataGetAsBooleanDef(u"Flashing", false) || IsHovered();
    Integer stateIndex = 0;
    if (!Enabled())
        stateIndex = FFramesPerState >= 4 ? 3 : 0;
    else if (FPressed)
        stateIndex = FFramesPerState >= 3 ? 2 : 0;
    else if (hot && FFramesPerState >= 2)
        stateIndex = 1;
    // A group the texture lacks falls back to group 0.
    if (state >= 0 && Int64(Skin()->FrameCount()) >= (Int64(state) + 1) * FFramesPerState)
        return stateIndex + state * FFramesPerState;
    return stateIndex;
}

void TPYXButtonLikeControl::UpdateFrameIndex() { SetDrawingFrameIndex(CalculateFrameIndex()); }

void TPYXButtonLikeControl::SetDrawingFrameIndex(Integer AValue)
{
    if (AValue == FDrawingFrameIndex)
        return;
    // Any running fade is dropped first, since it would go on showing frames of the earlier
    // change.
    GetAnimationManager()->RemoveOwner(this);
    const TRect client = ClientRect();
    // The first frame of a group appears without a fade: with 4 frames per state, a change to 5
    // fades in but a change back to 4 is immediate.
    if (AValue % FFramesPerState != 0 || !CanAnimate() || FDestroying || IsEmptyRect(client)) {
        FDrawingFrameIndex = AValue;
    } else {
        auto* animation = New<TNUXBitmapFadingAnimation>(this, ButtonFadeTime, ateLinear);
        TNUXBitmap* frame1 = animation->AllocateFrame1(client);
        // The old look has to be captured before the index changes and the new one after it. The
        // qualified call goes past the override in this class, which would ask the animation
        // manager.
        TPYXControl::DrawComposed(frame1->Canvas());
        FDrawingFrameIndex = AValue;
        TNUXBitmap* frame2 = animation->AllocateFrame2(client);
        TPYXControl::DrawComposed(frame2->Canvas());
        animation->Run();
    }
    Invalidate();
}

void TPYXButtonLikeControl::SetPressed(bool AValue)
{
    if (FPressed == AValue)
        return;
    FPressed = AValue;
    UpdateFrameIndex();
}

// --- Custom button ------------------------------------------------------------------

bool TPYXCustomButton::HasPopupMenu(TMouseButton AButton)
{
    if (!PopupMenu())
        return false;
    TComPtr<IPYXBindingServiceMenu> menu;
    // With something of its own to do on a left click, the button leaves the popup menu to the
    // right button; otherwise a left click opens it.
    const bool ownsRight = OnClick() || Bindings()->ActionIsAssigned() || Bindings()->GetServiceMenu(menu);
    return AButton == (ownsRight ? mbRight : mbLeft);
}

void TPYXCustomButton::SetFramesPerState(Integer AValue)
{
    // Zero and negative counts become 1, because the count is used as a divisor when choosing
    // frames and fonts.
    if (AValue < 2)
        AValue = 1;
    if (AValue == FFramesPerState)
        return;
    FFramesPerState = AValue;
    UpdateFrameIndex();
    // Needed as well, since UpdateFrameIndex repaints nothing when the index comes out the same.
    Invalidate();
}

void TPYXCustomButton::RegisterPins()
{
    TPYXButtonLikeControl::RegisterPins();
    // Both pins only trigger the update; CalculateFrameIndex then reads their values by the same
    // names.
    const TPYXBindings::TPinMethod update(this, &TPYXCustomButton::UpdateFrameIndex);
    Bindings()->RegisterPin(u"Flashing", 0, update);
    Bindings()->RegisterPin(u"State", 0, update);
}

// --- Button -----------------------------------------------------------------------

TPYXButton::TPYXButton(TComponent* AOwner)
    : TPYXCustomButton(AOwner), FFonts(New<TPYXButtonFonts>(this, TNotifyEvent(this, &TPYXButton::FontsChanged)))
{
    // Skins may give the caption content offsets.
    Skin()->SetCapabilities(Skin()->Capabilities() | TPYXTextureCapabilities{ataContentOffsets});
}

TPYXButton::~TPYXButton()
{
    // The timers call methods of this button, so they go before the fonts and the rest of it.
    FreeButtonTimer(FClickOnDragOverDelayTimer);
    FreeButtonTimer(FActionOnHoldTimer);
    Free(FFonts);
}

void TPYXButton::GetHint(UnicodeString& AHint)
{
    TPYXCustomButton::GetHint(AHint);
    if (!AHint.empty())
        return;
    const UnicodeString text = DisplayText();
    // Without a hint of its own, the button offers its caption, but only when the text is wider
    // than the content area and so cannot be seen whole.
    if (!text.empty() && ActualFont()->MeasureSize(text).cx > RectWidth(GetContentRect()))
        AHint = text;
}

void TPYXButton::Click()
{
    // Once a hold has begun, the release that ends it does not count as a click. The flag lasts
    // until the next MouseDown.
    if (!FActionOnHoldStarted)
        TPYXCustomButton::Click();
}

void TPYXButton::DrawContent(TCanvas* ACanvas)
{
    TPYXCustomButton::DrawContent(ACanvas);
    const UnicodeString text = DisplayText();
    if (!text.empty())
        DrawSkinText(ACanvas->Handle(), GetContentRect(), text, true, taVerticalCenter, FAlignment, ActualFont());
}

bool TPYXButton::HitTestPixel(const TPYXHitTestInfo& AHitTest)
{
    if (TPYXCustomButton::HitTestPixel(AHitTest))
        return true;
    if (!FHitTestByText)
        return false;
    Integer x = AHitTest.HitPoint.X, y = AHitTest.HitPoint.Y;
    FlipPoint(x, y, false);
    // Left and Top are subtracted to get client coordinates: with Left 100, x 130 becomes 30. The
    // content area is tested too, because TextBounds limits only the width and tall text can reach
    // beyond it.
    const TPoint p{x - Left(), y - Top()};
    return PtInRect(GetContentRect(), p) && PtInRect(TextBounds(), p);
}

void TPYXButton::MouseDown(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y)
{
    // Cleared before the inherited handling, so a hold from an earlier press cannot suppress this
    // press's click.
    FActionOnHoldStarted = false;
    TPYXCustomButton::MouseDown(AButton, AShift, X, Y);
    if (AButton == mbLeft && CanStartActionOnHold())
        FActionOnHoldTimer = TNUXTimer::CreateEx(TNotifyEvent(this, &TPYXButton::ActionOnHoldTimerHandler),
                                                 ButtonHoldFirstInterval);
}

void TPYXButton::MouseUp(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y)
{
    // The timer goes first because the inherited handling may run a click that frees the button.
    // FActionOnHoldStarted is kept, since Click still needs it.
    FreeButtonTimer(FActionOnHoldTimer);
    TPYXCustomButton::MouseUp(AButton, AShift, X, Y);
}

void TPYXButton::ScaleFactorChanged()
{
    TPYXCustomButton::ScaleFactorChanged();
    // 96 DPI is the unscaled base; a factor of 150 % gives 144.
    const Integer dpi = ScaleFactor()->Apply(96);
    for (Integer i = 0; i < 4; ++i)
        FFonts->GetFont(i)->SetTargetDPI(dpi);
}

void TPYXButton::DragEnter(TNUXDropTarget*)
{
    // Entering again while the timer runs does not restart the delay.
    if (FClickOnDragOver && !FClickOnDragOverDelayTimer)
        FClickOnDragOverDelayTimer = TNUXTimer::CreateEx(
            TNotifyEvent(this, &TPYXButton::ClickOnDragOverTimerHandler), ButtonDragOverDelay);
}

void TPYXButton::DragLeave(TNUXDropTarget*) { FreeButtonTimer(FClickOnDragOverDelayTimer); }

// The remainder removes the group: frame 6 with 4 frames per state gives 2, the pressed font.
TPYXFont* TPYXButton::ActualFont() { return FFonts->GetFont(FDrawingFrameIndex % FFramesPerState); }

UnicodeString TPYXButton::DisplayText()
{
    // A caption set on the button wins over the bound value. The text is expanded on each call and
    // not stored.
    return ExpandSkinCustomText(!FCaption.empty() ? FCaption : Bindings()->DataGetAsTextDef(u"DisplayValue"));
}

void TPYXButton::SetAlignment(TAlignment AValue)
{
    if (FAlignment == AValue)
        return;
    FAlignment = AValue;
    Invalidate();
}

void TPYXButton::SetCaption(const UnicodeString& AValue)
{
    if (FCaption == AValue)
        return;
    FCaption = AValue;
    Invalidate();
}

void TPYXButton::RegisterPins()
{
    TPYXCustomButton::RegisterPins();
    Bindings()->RegisterPin(u"ActionOnHold", PYXPinAction);
    Bindings()->RegisterPin(u"ActionOnLongClick", PYXPinAction);
    Bindings()->RegisterPin(u"DisplayValue", 0, TPYXBindings::TPinMethod(this, &TPYXButton::DisplayValueChanged));
}

bool TPYXButton::CanStartActionOnHold()
{
    // A running timer is not replaced, a context menu on the left button takes precedence over
    // holding, and without a bound hold action no timer is needed.
    return !FActionOnHoldTimer && !HasContextMenu(mbLeft) &&
           (Bindings()->HasServiceAction(u"ActionOnHold") || Bindings()->HasServiceAction(u"ActionOnLongClick"));
}

void TPYXButton::ActionOnHoldTimerHandler(TObject*)
{
    // A button disabled or no longer pressed during the hold ends it here; otherwise the timer
    // goes on ticking until the release.
    if (!Enabled() || !Pressed()) {
        FreeButtonTimer(FActionOnHoldTimer);
        SetPressed(false);
        return;
    }
    // Each action may free the button and this timer with it.
    TPYXButton* self = nullptr;
    TNUXObjectLinks::Bind(this, self);
    struct TUnbind {
        TPYXButton*& Self;
        // Runs on every way out, exceptions included. A nil Self means the button is gone and its
        // link with it.
        ~TUnbind()
        {
            if (Self)
                TNUXObjectLinks::Unbind(Self);
        }
    } unbind{self};
    if (!FActionOnHoldStarted) {
        FActionOnHoldStarted = true;
        FActionOnHoldTimer->SetInterval(ButtonHoldRepeatInterval);
        // Off the button the action is skipped but the hold goes on, so ActionOnHold resumes when
        // the pointer returns. The long click has only this one chance, on the first tick.
        if (IsHovered())
            Bindings()->ActionExecute(u"ActionOnLongClick");
        // The first tick goes on to ActionOnHold as well, unless the long click freed the button.
        if (!self)
            return;
    }
    if (IsHovered())
        Bindings()->ActionExecute(u"ActionOnHold");
}

void TPYXButton::ClickOnDragOverTimerHandler(TObject*)
{
    // Freed before the click, which makes the timer fire once and lets a later DragEnter start a
    // new one. Click comes last because it may free the button.
    FreeButtonTimer(FClickOnDragOverDelayTimer);
    Click();
}

void TPYXButton::DisplayValueChanged()
{
    // The same pin can supply the click action through GetServiceAction, so a new value may also
    // change whether the button is usable.
    UpdateEnabledFromBindings();
    Invalidate();
}

TRect TPYXButton::TextBounds()
{
    const UnicodeString text = DisplayText();
    if (text.empty())
        return {};
    const TRect content = GetContentRect();
    const TSize size = ActualFont()->MeasureSize(text);
    // Text wider than the content counts only up to the content's width. In a content area 100
    // wide, text of 40 starts at 30 when centred and at 60 when right-aligned.
    const Integer width = std::min<Integer>(size.cx, RectWidth(content));
    Integer left = content.Left;
    if (FAlignment == taCenter)
        left += (RectWidth(content) - width) / 2;
    else if (FAlignment == taRightJustify)
        left = content.Right - width;
    // The height is not limited: text 30 high in a content area of 20 starts 5 above it.
    const Integer top = content.Top + (RectHeight(content) - size.cy) / 2;
    return TRect{left, top, left + width, top + size.cy};
}
