/*
 * Defines the classes behind a themed button: a window control receives VCL messages and passes
 * them to one or more windowless areas, which keep the visual state and do the drawing. An area
 * reaches back to its host through INUXButtonOwner for font, images, scale factor, style and
 * repainting, so it can live in any control that implements that interface. Layout runs from the
 * host's Calculate to each area's Calculate, and painting then uses the stored rectangles. A click
 * comes back through the area's OnClick event to the host's virtual Click. The host must create
 * its style and its main area before most properties can be read, because the accessors forward to
 * them without a null test.
 */
#pragma once
// Push buttons, check boxes and radio boxes. A window control owns the style,
// the properties and the messages; a windowless sub-control owns one
// clickable area (bounds, state flags, visual state, layout, drawing and
// clicks). A split button has two sub-controls; the group box hosts a
// check-box sub-control through the same owner interface.
#include "Common/Common.Buttons.h"
#include "NUX/Base/NUX.Classes.Collections.h"
#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/UI/NUX.UI.Animation.h"
#include "NUX/UI/NUX.UI.BaseControls.h"
#include "NUX/UI/NUX.UI.PopupMenu.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Menus.h"

// Start-up creates the default-buttons controller; shutdown frees it.
extern const TUnit NUXUIButtonsUnit;


// Hover fades back to normal for this long (ms).
inline Cardinal NUXButtonFadingDuration = 200;

class TNUXStyleButton;
class TNUXStyleCheckBox;

// Everything an area may ask of its host. Inheriting IUnknown virtually gives a class that also
// implements other interfaces, as TNUXButton does with INUXGlyph, a single shared IUnknown base.
struct INUXButtonOwner : virtual IUnknown {
    DECLARE_INTERFACE(INUXButtonOwner, IUnknown, "{DEFEC667-C49F-4D75-893A-D9CF9F803E01}")
    virtual TNUXScaleFactor* GetScaleFactor() = 0;
    // R is in the same coordinates as the bounds that the host passes to an area's Calculate.
    virtual void InvalidateRect(const TRect& R) = 0;
    virtual void Update() = 0;
    virtual TFont* GetFont() = 0;
    // Null is a normal answer: TNUXCustomButton returns nullptr, and TNUXButton returns a field
    // that starts null. Callers have to test it.
    virtual TCustomImageList* GetImages() = 0;
    virtual TNUXStyleButton* GetStyle() = 0;
    virtual void FullRefresh() = 0;
};

// --- Styles --------------------------------------------------------------------------

// A texture of 15 frames: 3 parts (or check states) by 5 states.
class TNUXStyleButton : public TNUXStyle {
    DECLARE_CLASS(TNUXStyleButton, TNUXStyle)
public:
    // Builds no resources itself. The virtual InitializeResources supplies them, so each
    // descendant can register its own set.
    explicit TNUXStyleButton(TPersistent* AOwner) : TNUXStyle(AOwner) {}

    // The type of the third argument picks the overload: a button part or a check state chooses
    // the group of frames, and AState chooses the frame inside that group.
    void Draw(HDC DC, const TRect& R, TNUXButtonPart APart, TNUXButtonState AState);
    void Draw(HDC DC, const TRect& R, TCheckBoxState ACheckState, TNUXButtonState AState);
    TColor GetTextColor(TNUXButtonState AState);

    TRect ContentOffsets() { return Texture()->ContentOffsets(); }
    // The numbers passed to GetColor and GetTexture are slots. InitializeResources has to register
    // each resource under the same slot that its accessor reads.
    TNUXResourceColor* TextColor() { return GetColor(0); }
    TNUXResourceColor* TextColorHover() { return GetColor(1); }
    TNUXResourceColor* TextColorPressed() { return GetColor(2); }
    TNUXResourceColor* TextColorDisabled() { return GetColor(3); }
    TNUXResourceTexture* Texture() { return GetTexture(0); }

protected:
    void InitializeResources() override;
};

// Inherits the drawing of the button style and adds the two colours of the separator line.
class TNUXStyleCheckBox : public TNUXStyleButton {
    DECLARE_CLASS(TNUXStyleCheckBox, TNUXStyleButton)
public:
    explicit TNUXStyleCheckBox(TPersistent* AOwner) : TNUXStyleButton(AOwner) {}

    // Slots 10 and 11 stay clear of the inherited 0 to 3. A colour added to the base class must
    // not take either number, or both accessors would read the same resource.
    TNUXResourceColor* ColorLine1() { return GetColor(10); }
    TNUXResourceColor* ColorLine2() { return GetColor(11); }

protected:
    void InitializeResources() override;
};

// Differs from the check box style in its resources alone; the accessors and the slot numbers are
// shared, so code written for a check box style also works with this one.
class TNUXStyleRadioBox : public TNUXStyleCheckBox {
    DECLARE_CLASS(TNUXStyleRadioBox, TNUXStyleCheckBox)
public:
    explicit TNUXStyleRadioBox(TPersistent* AOwner) : TNUXStyleCheckBox(AOwner) {}

protected:
    void InitializeResources() override;
};

// A two-row separator line in ALineRect that stops 4 pixels before and after
// ATextRect.
void DrawLabelLine(TCanvas* ACanvas, const TRect& ALineRect, const TRect& ATextRect, TColor AColor1, TColor AColor2);

// --- Sub-controls ------------------------------------------------------------------

class TNUXCustomButtonSubControl : public TNUXUnknownObject,
                                   public virtual INUXObjectLinksSupport,
                                   public virtual INUXAnimateControl {
    DECLARE_CLASS(TNUXCustomButtonSubControl, TNUXUnknownObject)
public:
    // AOwner must not be null and must outlive this object, because Font, ScaleFactor and Style
    // call through it without a test.
    explicit TNUXCustomButtonSubControl(INUXButtonOwner* AOwner);
    // Ends its animation and releases its links.
    void BeforeDestruction() override;

    // Layout entry point. The button and check box versions also work out their inner rectangles,
    // which have getters but no setters, so those are current only after a layout pass.
    virtual void Calculate(const TRect& R, bool AEnabled);
    // Handled when the accelerator matched.
    virtual bool DialogChar(Word ACharCode);
    // The key is passed by reference, so a handler can set it to 0, the VCL way of marking it as
    // consumed.
    virtual void KeyDown(Word& AKey, TShiftState AShift);
    virtual void KeyUp(Word& AKey, TShiftState AShift);

    // Only where the bounds meet the DC's clip.
    void Draw(TCanvas* ACanvas);
    void FullRefresh();
    void Invalidate() override;
    void MouseDown(TMouseButton AButton, const TPoint& P);
    void MouseMove(const TPoint& P);
    void MouseUp(TMouseButton AButton, const TPoint& P);
    void RefreshState();
    virtual void PerformClick();
    // Clicks, then clears the pressed flag even when the click raises; false
    // when the click destroyed the sub-control.
    bool ClickAndRelease();

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment AValue);
    const TRect& Bounds() const { return FBounds; }
    const UnicodeString& Caption() const { return FCaption; }
    void SetCaption(const UnicodeString& AValue);
    INUXButtonOwner* Owner() const { return FOwner; }
    // Returns the stored state and calculates nothing. After a change to something the state
    // depends on, the value is old until the state is refreshed.
    TNUXButtonState State() const { return FState; }
    Integer Tag() const { return FTag; }
    void SetTag(Integer AValue) { FTag = AValue; }
    const TNotifyEvent& OnClick() const { return FOnClick; }
    void SetOnClick(const TNotifyEvent& e) { FOnClick = e; }

    bool IsPressed() const { return GetFlag(bsfPressed); }
    // All four flag setters go through SetFlag, so a reaction to a changed flag has a single place
    // to live.
    void SetIsPressed(bool AValue) { SetFlag(bsfPressed, AValue); }
    bool IsActive() const { return GetFlag(bsfActive); }
    void SetIsActive(bool AValue) { SetFlag(bsfActive, AValue); }
    bool IsEnabled() const { return GetFlag(bsfEnabled); }
    void SetIsEnabled(bool AValue) { SetFlag(bsfEnabled, AValue); }
    bool IsFocused() const { return GetFlag(bsfFocused); }
    void SetIsFocused(bool AValue) { SetFlag(bsfFocused, AValue); }

    // The whole area by default. The check box overrides it, because its mark takes up just a part
    // of the bounds.
    virtual TRect ButtonRect() { return FBounds; }
    virtual TRect FocusRect() = 0;
    virtual TColor TextColor();
    // Empty by default. DrawCaption places the caption in this rectangle, so a descendant that
    // shows a caption has to override it.
    virtual TRect TextRect() { return {}; }
    virtual bool Transparent();
    TFont* Font() { return FOwner->GetFont(); }
    TNUXScaleFactor* ScaleFactor() { return FOwner->GetScaleFactor(); }
    TSize TextureSize();

protected:
    // Derives the visual state from the current flags. The button area overrides it because its
    // Down and Default values can matter as well.
    virtual TNUXButtonState CalculateState();
    virtual bool IsAccelerator(Word ACharCode);
    virtual bool IsTextMultiLine(TCanvas* ACanvas, const TRect& ATextRect, const UnicodeString& AText);
    // Empty hook, so an override need not call the inherited version.
    virtual void StateChanged() {}
    virtual void DrawBackground(TCanvas* ACanvas, const TRect& R) = 0;
    virtual void DrawContent(TCanvas* ACanvas);
    virtual bool IsAnimationAllowed();
    virtual void Changed();

    // The caption in TextRect with the accelerator underlined.
    void DrawCaption(TCanvas* ACanvas, bool AMultiLine);
    // Not virtual: the check box area declares its own Style with a narrower return type, which
    // hides this one. Code in this base class still gets the general button style.
    TNUXStyleButton* Style() { return FOwner->GetStyle(); }

    // Protected, so a descendant can start with another alignment directly, without the side
    // effects of SetAlignment.
    TAlignment FAlignment = taCenter;

private:
    bool GetFlag(TNUXButtonStateFlag AFlag) const { return FFlags.Contains(AFlag); }
    void SetFlag(TNUXButtonStateFlag AFlag, bool AValue);

    TRect FBounds;
    UnicodeString FCaption;
    // A new area starts enabled and neither pressed, active nor focused, which agrees with the
    // initial msbsNormal in FState.
    TNUXButtonStateFlags FFlags{bsfEnabled};
    // A plain pointer that holds no reference of its own, so it does not keep the host alive.
    INUXButtonOwner* FOwner;
    TNUXButtonState FState = msbsNormal;
    Integer FTag = 0;
    TNotifyEvent FOnClick;
};

// The area of a push button: caption, image or glyph, and an optional arrow. A split button uses
// two of these, told apart by their Part.
class TNUXButtonSubControl : public TNUXCustomButtonSubControl {
    DECLARE_CLASS(TNUXButtonSubControl, TNUXCustomButtonSubControl)
public:
    using TNUXCustomButtonSubControl::TNUXCustomButtonSubControl;

    void Calculate(const TRect& R, bool AEnabled) override;
    TRect FocusRect() override;
    TRect TextRect() override;
    bool Transparent() override;

    const TRect& ArrowRect() const { return FArrowRect; }
    const TRect& ImageRect() const { return FImageRect; }
    bool Default() const { return FDefault; }
    void SetDefault(bool AValue);
    bool Down() const { return FDown; }
    void SetDown(bool AValue);
    bool HasArrow() const { return FHasArrow; }
    // Stores the value without a new layout or repaint. Set it before Calculate, or refresh
    // afterwards, otherwise ArrowRect still describes the old arrangement.
    void SetHasArrow(bool AValue) { FHasArrow = AValue; }
    bool HasImage();
    Integer ImageIndex() const { return FImageIndex; }
    void SetImageIndex(Integer AValue);
    TSize ImageSize();
    TNUXButtonPart Part() const { return FPart; }
    // Like SetHasArrow, this only stores the value; the new part shows at the next repaint.
    void SetPart(TNUXButtonPart AValue) { FPart = AValue; }

protected:
    TNUXButtonState CalculateState() override;
    bool IsAccelerator(Word ACharCode) override;
    void DrawBackground(TCanvas* ACanvas, const TRect& R) override;
    void DrawContent(TCanvas* ACanvas) override;
    virtual TNUXGlyph* GetGlyph();
    // Goes through the host, so it can be null when the host has no image list. It is virtual so
    // that a descendant can bring its own images.
    virtual TCustomImageList* GetImages() { return Owner()->GetImages(); }

private:
    TRect FArrowRect;
    bool FDefault = false;
    bool FDown = false;
    bool FHasArrow = false;
    // Minus one stands for no image, since valid indexes start at 0. TNUXButton has a field of its
    // own with the same start value.
    Integer FImageIndex = -1;
    TRect FImageRect;
    TNUXButtonPart FPart = msbpButton;
};

// Mark, caption and optional line in one area. It knows its host only as an INUXButtonOwner, so a
// control other than a check box can use it too.
class TNUXCheckBoxSubControl : public TNUXCustomButtonSubControl {
    DECLARE_CLASS(TNUXCheckBoxSubControl, TNUXCustomButtonSubControl)
public:
    explicit TNUXCheckBoxSubControl(INUXButtonOwner* AOwner);

    void Calculate(const TRect& R, bool AEnabled) override;
    TRect ButtonRect() override;
    TRect FocusRect() override;
    TRect TextRect() override;
    // The background must be painted beneath this area first, because the mark and the text do not
    // cover the whole bounds.
    bool Transparent() override { return true; }
    virtual Integer CalculateAutoHeight();
    virtual Integer CalculateAutoWidth();

    TCheckBoxState CheckState() const { return FCheckState; }
    void SetCheckState(TCheckBoxState AValue);
    // A grayed box counts as not checked. Passing this value back loses the third state: with
    // cbGrayed, Checked gives false, and SetChecked(false) then sets cbUnchecked.
    bool Checked() const { return FCheckState == cbChecked; }
    void SetChecked(bool AValue) { SetCheckState(AValue ? cbChecked : cbUnchecked); }
    const TRect& LineRect() const { return FLineRect; }
    bool ShowCheckMark() const { return FShowCheckMark; }
    void SetShowCheckMark(bool AValue);
    bool ShowLine() const { return FShowLine; }
    void SetShowLine(bool AValue);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool AValue);
    const TSize& TextSize() const { return FTextSize; }
    // Narrows the inherited accessor to the check box style, so the host's GetStyle has to return
    // a TNUXStyleCheckBox or a descendant of it.
    TNUXStyleCheckBox* Style();

protected:
    void DrawBackground(TCanvas* ACanvas, const TRect& R) override;
    void DrawContent(TCanvas* ACanvas) override;
    bool IsTextMultiLine(TCanvas* ACanvas, const TRect& ATextRect, const UnicodeString& AText) override;

private:
    TCheckBoxState FCheckState = cbUnchecked;
    TRect FLineRect;
    bool FShowCheckMark = true;
    bool FShowLine = false;
    TSize FTextSize;
    bool FWordWrap = false;
};

// --- Window controls ------------------------------------------------------------------

class TNUXCustomButton : public TNUXCustomControl, public virtual INUXButtonOwner {
    DECLARE_CLASS(TNUXCustomButton, TNUXCustomControl)
public:
    explicit TNUXCustomButton(TComponent* AOwner);
    ~TNUXCustomButton() override;
    // Creation that depends on virtual factories belongs here: a call made from the base
    // constructor would not reach the overrides in descendants.
    void AfterConstruction() override;

    // Calculate, the auto-size adjustment, Invalidate.
    void FullRefresh() override;

    TNUXScaleFactor* GetScaleFactor() override { return ScaleFactor(); }
    // The class qualifier is required. An unqualified call would find this same override and
    // recurse without end; the same holds for Update below.
    void InvalidateRect(const TRect& R) override { TNUXCustomControl::InvalidateRect(R); }
    void Update() override { TNUXCustomControl::Update(); }
    TFont* GetFont() override { return Font(); }
    TCustomImageList* GetImages() override { return nullptr; }
    TNUXStyleButton* GetStyle() override { return FStyle; }

    // Forwards to the main area without a null test, so it may be called only once that area
    // exists.
    TAlignment Alignment() const { return FSubControl->Alignment(); }
    void SetAlignment(TAlignment AValue) { FSubControl->SetAlignment(AValue); }
    bool ShowCaption() const { return FShowCaption; }
    void SetShowCaption(bool AValue);
    TNUXStyleButton* Style() const { return FStyle; }
    // Copies the values into the existing style object. FStyle keeps its address, and the caller
    // keeps ownership of AValue.
    void SetStyle(TNUXStyleButton* AValue) { FStyle->Assign(AValue); }

protected:
    virtual TNUXStyleButton* CreateStyle();
    // Pure virtual, so it must not be called from this class's constructor or destructor, where no
    // descendant version can be reached.
    virtual TNUXCustomButtonSubControl* CreateSubControl() = 0;
    virtual void Calculate();
    // In painting order, or in the order mouse input reaches them.
    virtual void EnumSubControls(const std::function<void(TNUXCustomButtonSubControl*)>& AProc,
                                 bool AInputOrder = false);

    void ActionChange(TObject* Sender, bool CheckDefaults) override;
    TCursor GetCursor(const TPoint& P) override;
    bool GetTransparent() override;
    void WMSetFocus(TMessage& Message) override;
    void WMKillFocus(TMessage& Message) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyUp(Word& Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void Paint() override;
    void Resize() override;
    void SetTargetDPI(Integer AValue) override;
    void ResourceChanged(TNUXResource* AResource) override;
    void CMDialogChar(TMessage& Message) override;
    void CMEnabledChanged(TMessage& Message) override;
    void CMFontChanged(TMessage& Message) override;
    void CMHintShow(TMessage& Message) override;
    void CMMouseLeave(TMessage& Message) override;
    void CMTextChanged(TMessage& Message) override;

    // Has the shape of a notify event so that it can serve as an area's OnClick. Click is virtual,
    // so the override of the concrete control runs.
    void SubControlClick(TObject* Sender) { Click(); }
    void UpdateCaption();

    TNUXStyleButton* FStyle = nullptr;
    // Held by its base type. Descendants cast it down in SubControl(), which ties them to the
    // class that their CreateSubControl returns.
    TNUXCustomButtonSubControl* FSubControl = nullptr;

private:
    bool FShowCaption = true;
};

class TNUXButton : public TNUXCustomButton, public virtual INUXGlyph {
    DECLARE_CLASS(TNUXButton, TNUXCustomButton)
public:
    explicit TNUXButton(TComponent* AOwner);
    ~TNUXButton() override;
    void AfterConstruction() override;
    // Leaves the default-buttons controller and drops the image list.
    void BeforeDestruction() override;

    void Click() override;
    void ShowDropDownMenu();

    // Replaces the null answer of the base class, and through the host interface makes the list
    // available to the areas.
    TCustomImageList* GetImages() override { return FImages; }
    // Nil while the glyph is empty.
    TNUXGlyph* GetGlyph() override;

    bool Default() const { return FDefault; }
    void SetDefault(bool AValue);
    bool Down() const { return SubControl()->Down(); }
    // The button has no field for Down; the value lives in the main area, so reading or setting it
    // needs that area to exist.
    void SetDown(bool AValue) { SubControl()->SetDown(AValue); }
    TPopupMenu* DropDownMenu() const { return FDropDownMenu; }
    void SetDropDownMenu(TPopupMenu* AValue);
    TNUXGlyph* Glyph() const { return FGlyph; }
    // Copies the picture into the glyph that the button already has, so AValue stays with the
    // caller.
    void SetGlyph(TNUXGlyph* AValue) { FGlyph->Assign(AValue); }
    Integer ImageIndex() const { return FImageIndex; }
    void SetImageIndex(Integer AValue);
    TCustomImageList* Images() const { return FImages; }
    void SetImages(TCustomImageList* AValue);
    TNUXButtonKind Kind() const { return FKind; }
    void SetKind(TNUXButtonKind AValue);
    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult AValue) { FModalResult = AValue; }
    const TNotifyEvent& OnDropDownClick() const { return FOnDropDownClick; }
    void SetOnDropDownClick(const TNotifyEvent& e) { FOnDropDownClick = e; }

    // The cast is not checked at run time. It relies on CreateSubControl returning a
    // TNUXButtonSubControl or a descendant.
    TNUXButtonSubControl* SubControl() const { return static_cast<TNUXButtonSubControl*>(FSubControl); }
    // Null until a second area is created, so callers have to test it.
    TNUXButtonSubControl* DropDownSubControl() const { return FDropDownSubControl; }

protected:
    TNUXCustomButtonSubControl* CreateSubControl() override;
    void Calculate() override;
    // A default argument is taken from the static type of the call. The false here must match the
    // base declaration, or the same call would use another order through another pointer type.
    void EnumSubControls(const std::function<void(TNUXCustomButtonSubControl*)>& AProc,
                         bool AInputOrder = false) override;
    bool GetTransparent() override;
    void KeyUp(Word& Key, TShiftState Shift) override;
    // FDropDownMenu and FImages point to components that may be freed elsewhere. VCL announces
    // such a removal here, the moment to clear the pointers before they dangle.
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void SetTargetDPI(Integer AValue) override;
    void WMSetFocus(TMessage& Message) override;
    void WMKillFocus(TMessage& Message) override;
    // Return from a control that keeps the characters typed (an edit, a
    // spin) comes as a dialog key: the default button takes it here.
    void CMDialogKey(TMessage& Message) override;

private:
    void DropDownClick(TObject* Sender);
    void ImagesChanged(TObject*)
    {
        // An image list can still report a change while the button is being destroyed. A refresh
        // at that point would lay out areas that may already be gone.
        if (!ComponentState().Contains(csDestroying))
            FullRefresh();
    }
    // An empty glyph need not be written to the form stream, as it equals the start value.
    bool IsGlyphStored() const { return !FGlyph->Empty(); }

    // Kept apart from the Default flag of the area, so the button's property and what the area
    // draws can hold different values.
    bool FDefault = false;
    TPopupMenu* FDropDownMenu = nullptr;
    TNUXButtonSubControl* FDropDownSubControl = nullptr;
    TNUXGlyph* FGlyph = nullptr;
    Integer FImageIndex = -1;
    TChangeLink* FImageChangeLink = nullptr;
    TCustomImageList* FImages = nullptr;
    TNUXButtonKind FKind = sbkNormal;
    TModalResult FModalResult = mrNone;
    TNotifyEvent FOnDropDownClick;
};

// The check state lives in the area and not here; this class adds the click behaviour, the
// automatic size and the hit test.
class TNUXCustomCheckBox : public TNUXCustomButton {
    DECLARE_CLASS(TNUXCustomCheckBox, TNUXCustomButton)
public:
    explicit TNUXCustomCheckBox(TComponent* AOwner);
    void AfterConstruction() override;

    void Click() override;
    void ToggleState();
    // Sets Checked, then fires the click event.
    void SetStateWithNotify(bool AChecked);

    bool AllowGrayed() const { return FAllowGrayed; }
    // Changes the permission alone. A box that is grayed at the moment stays grayed when this is
    // turned off.
    void SetAllowGrayed(bool AValue) { FAllowGrayed = AValue; }
    bool Checked() const { return SubControl()->Checked(); }
    // Virtual so that a radio box can add its group rule. SetState goes straight to the area and
    // does not pass through here.
    virtual void SetChecked(bool AValue);
    TCheckBoxState State() const { return SubControl()->CheckState(); }
    void SetState(TCheckBoxState AValue) { SubControl()->SetCheckState(AValue); }
    bool ShowCheckMark() const { return SubControl()->ShowCheckMark(); }
    void SetShowCheckMark(bool AValue) { SubControl()->SetShowCheckMark(AValue); }
    bool ShowLine() const { return SubControl()->ShowLine(); }
    void SetShowLine(bool AValue) { SubControl()->SetShowLine(AValue); }
    bool WordWrap() const { return SubControl()->WordWrap(); }
    void SetWordWrap(bool AValue) { SubControl()->SetWordWrap(AValue); }
    // This unchecked cast holds as long as every CreateStyle override in this branch creates a
    // TNUXStyleCheckBox or a descendant.
    TNUXStyleCheckBox* Style() const { return static_cast<TNUXStyleCheckBox*>(FStyle); }
    void SetStyle(TNUXStyleCheckBox* AValue) { FStyle->Assign(AValue); }

    TNUXCheckBoxSubControl* SubControl() const { return static_cast<TNUXCheckBoxSubControl*>(FSubControl); }

protected:
    TNUXStyleButton* CreateStyle() override;
    TNUXCustomButtonSubControl* CreateSubControl() override;
    TControlActionLink* CreateActionLink() override;
    void Calculate() override;
    bool CanAutoSize(Integer& NewWidth, Integer& NewHeight) override;
    TCursor GetCursor(const TPoint& P) override;
    bool GetTransparent() override { return true; }
    void CMHitTest(TMessage& Message) override;
    void Dispatch(TMessage& Message) override;

private:
    bool FAllowGrayed = false;
};

// Declared again in version 3, whose streams know its own check box classes.
class TNUXCheckBoxActionLink : public TControlActionLink {
    DECLARE_CLASS(TNUXCheckBoxActionLink, TControlActionLink)
public:
    using TControlActionLink::TControlActionLink;
    // Tells whether the box still follows the Checked value of its action. In VCL, a control that
    // was given a value of its own stops following the action.
    bool IsCheckedLinked() override;
    void SetChecked(bool Value) override;
};

class TNUXCheckBox : public TNUXCustomCheckBox {
    DECLARE_CLASS(TNUXCheckBox, TNUXCustomCheckBox)
public:
    using TNUXCustomCheckBox::TNUXCustomCheckBox;
};

class TNUXRadioBox : public TNUXCustomCheckBox {
    DECLARE_CLASS(TNUXRadioBox, TNUXCustomCheckBox)
public:
    using TNUXCustomCheckBox::TNUXCustomCheckBox;
    // Only checking: the other radio boxes of the parent are unchecked.
    void SetChecked(bool AValue) override;

protected:
    // The result must descend from TNUXStyleCheckBox, because the inherited Style() casts to that
    // type.
    TNUXStyleButton* CreateStyle() override;
};

// The check box of in-place editing: its value is "True" or "False".
class TNUXInplaceCheckBox : public TNUXCheckBox, public virtual INUXInplaceControl {
    DECLARE_CLASS(TNUXInplaceCheckBox, TNUXCheckBox)
public:
    using TNUXCheckBox::TNUXCheckBox;
    static TNUXInplaceCheckBox* CreateInplace(const TNUXInplaceInfo& AParams);

    UnicodeString InplaceGetValue() override;
    bool InplaceIsFocused() override { return Focused(); }
    void InplaceSetFocus() override { SetFocus(); }
    void InplaceSetValue(const UnicodeString& AValue) override;

protected:
    // Answers HTCLIENT for any point, so the whole editing rectangle takes the mouse, not just the
    // mark and the caption.
    void CMHitTest(TMessage& Message) override { Message.Result = HTCLIENT; }
};

// --- Default buttons ----------------------------------------------------------------

class TNUXDefaultButtonsController : public TObject {
    DECLARE_CLASS(TNUXDefaultButtonsController, TObject)
public:
    TNUXDefaultButtonsController();
    ~TNUXDefaultButtonsController() override;

    // Nothing when the controller does not exist.
    static void Register(TNUXButton* AButton);
    // Must run before a button is freed, because the list holds bare pointers.
    static void Unregister(TNUXButton* AButton);
    static TNUXDefaultButtonsController* Instance();

    TNUXButton* FocusedButton() const { return FFocusedButton; }
    void SetFocusedButton(TNUXButton* AValue);
    // A reference to the live list, not a copy. It changes with each registration and ends with
    // the controller.
    const TNUXList<TNUXButton*>& Buttons() const { return *FButtons; }

private:
    void ListChanged(TObject* Sender, TNUXButton* const& AItem, TListNotification AAction);
    void UpdateDefaults();

    TNUXList<TNUXButton*>* FButtons;
    // Null while no registered button has the focus.
    TNUXButton* FFocusedButton = nullptr;
};
