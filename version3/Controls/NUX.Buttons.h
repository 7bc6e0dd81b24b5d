#pragma once
// Push buttons, check boxes and radio boxes. A window control hosts one or
// more button sub-controls, small non-visual objects that each own one
// clickable area: its state flags, drawing, mouse and keyboard logic and
// clicks. Every state is one frame of the style's texture: part x 5 + state
// for push buttons, check state x 5 + state for check boxes.
#include <functional>

#include "Common/Common.Buttons.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Menus.h"
#include "version3/Controls/NUX.Animation.h"
#include "version3/Controls/NUX.Controls.h"
#include "version3/NUX/NUX.Styles.h"

namespace v3 {

// Start-up creates the default-buttons controller; shutdown frees it.
extern const TUnit NUXButtonsUnit;

using ::TNUXButtonKind;
using ::TNUXButtonPart;
using ::TNUXButtonState;
using ::TNUXButtonStateFlag;

struct INUXButtonOwner : virtual IUnknown {
    DECLARE_INTERFACE(INUXButtonOwner, IUnknown, "{DEFEC667-C49F-4D75-893A-D9CF9F803E01}")
    virtual void InvalidateRect(const TRect& R) = 0;
    virtual void Update() = 0;
    virtual TFont* GetFont() = 0;
    // nullptr without an image list.
    virtual TCustomImageList* GetImages() = 0;
    virtual TNUXStyleButton* GetStyle() = 0;
    // Lays the sub-controls out again, adjusts the size and repaints.
    virtual void FullRefresh() = 0;
};

// --- Sub-controls ----------------------------------------------------------------------

class TNUXCustomButtonSubControl : public TNUXUnknownObject, public virtual INUXAnimateControl {
    DECLARE_CLASS(TNUXCustomButtonSubControl, TNUXUnknownObject)
public:
    explicit TNUXCustomButtonSubControl(INUXButtonOwner* AOwner);
    // Ends its animations.
    ~TNUXCustomButtonSubControl() override;

    // Stores the bounds and whether the area is enabled.
    virtual void Calculate(const TRect& ABounds, bool AEnabled);
    // True when the character was the area's accelerator.
    virtual bool DialogChar(Word ACharCode);
    virtual void KeyDown(Word AKey);
    virtual void KeyUp(Word AKey);

    void Draw(TCanvas* ACanvas);
    void MouseDown(TMouseButton AButton, const TPoint& P);
    void MouseMove(const TPoint& P);
    void MouseUp(TMouseButton AButton, const TPoint& P);
    // The state the flags give, with a fade when the hover look is left.
    void RefreshState();
    void Invalidate() override;

    bool HasFlag(TNUXButtonStateFlag AFlag) const { return FFlags.Contains(AFlag); }
    void SetFlag(TNUXButtonStateFlag AFlag, bool AValue);

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment AValue);
    const TRect& Bounds() const { return FBounds; }
    const UnicodeString& Caption() const { return FCaption; }
    void SetCaption(const UnicodeString& AValue);
    INUXButtonOwner* Owner() const { return FOwner; }
    TNUXButtonState State() const { return FState; }
    TNotifyEvent OnClick;

    virtual TNUXButtonState GetState();
    virtual bool IsAccelerator(Word ACharCode);
    virtual bool GetWordWrap() { return false; }
    // The area of the background and of the fade.
    virtual TRect GetBackgroundRect() { return FBounds; }
    virtual TRect GetFocusRect();
    virtual TColor GetTextColor();
    // Empty: no caption is drawn unless a descendant gives a rectangle.
    virtual TRect GetTextRect() { return {}; }
    virtual bool IsTransparent();
    virtual void Click();

protected:
    virtual void StateChanged() {}
    virtual void DrawBackground(TCanvas* ACanvas, const TRect& R) = 0;
    virtual void DrawContent(TCanvas* ACanvas);
    virtual bool CanAnimate();
    virtual void CaptionChanged() { FOwner->FullRefresh(); }

    // The caption's DrawText flags without the alignment.
    UINT TextFlags();
    TNUXStyleButton* Style() { return FOwner->GetStyle(); }

    TAlignment FAlignment = taCenter;

private:
    TRect FBounds;
    UnicodeString FCaption;
    TNUXButtonStateFlags FFlags{bsfEnabled};
    INUXButtonOwner* FOwner;
    TNUXButtonState FState = msbsNormal;
};

// One part of a push button: the whole button, or the main or the arrow part
// of a split button.
class TNUXButtonSubControl : public TNUXCustomButtonSubControl {
    DECLARE_CLASS(TNUXButtonSubControl, TNUXCustomButtonSubControl)
public:
    using TNUXCustomButtonSubControl::TNUXCustomButtonSubControl;

    TNUXButtonState GetState() override;
    bool IsAccelerator(Word ACharCode) override;
    TRect GetTextRect() override;
    TRect GetArrowRect();
    TRect GetImageRect();
    TCustomImageList* GetImages() { return Owner()->GetImages(); }

    bool IsDefault() const { return FIsDefault; }
    void SetIsDefault(bool AValue);
    bool Down() const { return FDown; }
    void SetDown(bool AValue);
    Integer ImageIndex() const { return FImageIndex; }
    void SetImageIndex(Integer AValue);
    bool HasArrow() const { return FHasArrow; }
    void SetHasArrow(bool AValue) { FHasArrow = AValue; }
    TNUXButtonPart Part() const { return FPart; }
    void SetPart(TNUXButtonPart AValue) { FPart = AValue; }

protected:
    void DrawBackground(TCanvas* ACanvas, const TRect& R) override;
    void DrawContent(TCanvas* ACanvas) override;

private:
    bool HasImage();

    bool FIsDefault = false;
    bool FDown = false;
    Integer FImageIndex = -1;
    bool FHasArrow = false;
    TNUXButtonPart FPart = msbpButton;
};

// The check mark's box and the caption beside it.
class TNUXCheckBoxSubControl : public TNUXCustomButtonSubControl {
    DECLARE_CLASS(TNUXCheckBoxSubControl, TNUXCustomButtonSubControl)
public:
    explicit TNUXCheckBoxSubControl(INUXButtonOwner* AOwner);

    // Also measures the caption.
    void Calculate(const TRect& ABounds, bool AEnabled) override;
    bool GetWordWrap() override { return FWordWrap; }
    // The check mark's box.
    TRect GetBackgroundRect() override;
    TRect GetFocusRect() override;
    TRect GetTextRect() override;
    bool IsTransparent() override { return true; }
    Integer GetAutoHeight();

    TCheckBoxState CheckState() const { return FCheckState; }
    void SetCheckState(TCheckBoxState AValue);
    bool GetChecked() const { return FCheckState == cbChecked; }
    void SetChecked(bool AValue) { SetCheckState(AValue ? cbChecked : cbUnchecked); }
    bool ShowCheckMark() const { return FShowCheckMark; }
    void SetShowCheckMark(bool AValue);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool AValue);
    Integer TextWidth() const { return FTextWidth; }
    Integer TextHeight() const { return FTextHeight; }

protected:
    void DrawBackground(TCanvas* ACanvas, const TRect& R) override;

private:
    TCheckBoxState FCheckState = cbUnchecked;
    bool FShowCheckMark = true;
    bool FWordWrap = false;
    Integer FTextWidth = 0;
    Integer FTextHeight = 0;
};

// --- Window controls -----------------------------------------------------------------------

// Not one with version 4's: a release here reaches every part, and enabling leaves the hover as it was.
class TNUXCustomButton : public TNUXCustomControl, public virtual INUXButtonOwner {
    DECLARE_CLASS(TNUXCustomButton, TNUXCustomControl)
public:
    explicit TNUXCustomButton(TComponent* AOwner);
    ~TNUXCustomButton() override;
    void AfterConstruction() override;

    void FullRefresh() override;
    // The tracker's leave: no part keeps the hover look.
    void MouseLeave() override;
    void InvalidateRect(const TRect& R) override { TNUXCustomControl::InvalidateRect(R); }
    void Update() override { TNUXCustomControl::Update(); }
    TFont* GetFont() override { return Font(); }
    TCustomImageList* GetImages() override { return nullptr; }
    TNUXStyleButton* GetStyle() override { return FStyle; }

    TAlignment Alignment() const { return FSubControl->Alignment(); }
    void SetAlignment(TAlignment AValue) { FSubControl->SetAlignment(AValue); }
    bool ShowCaption() const { return FShowCaption; }
    void SetShowCaption(bool AValue);
    TNUXStyleButton* Style() const { return FStyle; }
    void SetStyle(TNUXStyleButton* AValue) { FStyle->Assign(AValue); }
    TNUXCustomButtonSubControl* SubControl() const { return FSubControl; }

protected:
    virtual TNUXStyleButton* CreateStyle();
    virtual TNUXCustomButtonSubControl* CreateSubControl() = 0;
    // Lays the sub-controls out in the client rectangle.
    virtual void Calculate();
    // Every sub-control, in painting order.
    virtual void ForEachSubControl(const std::function<void(TNUXCustomButtonSubControl*)>& AProc);

    TCursor GetCursor(const TPoint& P) override;
    bool GetTransparent() override;
    void FocusChanged() override;
    void ResourceChanged() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyUp(Word& Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void Paint() override;
    void Resize() override;
    void CMDialogChar(TMessage& Message) override;
    void CMEnabledChanged(TMessage& Message) override;
    void CMFontChanged(TMessage& Message) override;
    void CMHintShow(TMessage& Message) override;
    void CMTextChanged(TMessage& Message) override;

    void SubControlClick(TObject*) { Click(); }
    void UpdateCaption();

    TNUXStyleButton* FStyle = nullptr;
    TNUXCustomButtonSubControl* FSubControl = nullptr;

private:
    bool FShowCaption = true;
};

class TNUXButton : public TNUXCustomButton {
    DECLARE_CLASS(TNUXButton, TNUXCustomButton)
public:
    explicit TNUXButton(TComponent* AOwner);
    ~TNUXButton() override;
    void AfterConstruction() override;
    // Leaves the default-buttons controller.
    void BeforeDestruction() override;

    void Click() override;
    void ShowDropDownMenu();

    TCustomImageList* GetImages() override { return FImages; }

    bool Default() const { return FDefault; }
    void SetDefault(bool AValue);
    bool Down() const { return MainPart()->Down(); }
    void SetDown(bool AValue) { MainPart()->SetDown(AValue); }
    TPopupMenu* DropDownMenu() const { return FDropDownMenu; }
    void SetDropDownMenu(TPopupMenu* AValue);
    Integer ImageIndex() const { return FImageIndex; }
    void SetImageIndex(Integer AValue);
    TCustomImageList* Images() const { return FImages; }
    void SetImages(TCustomImageList* AValue);
    TNUXButtonKind Kind() const { return FKind; }
    void SetKind(TNUXButtonKind AValue);
    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult AValue) { FModalResult = AValue; }
    TNotifyEvent OnDropDownClick;

    TNUXButtonSubControl* MainPart() const { return static_cast<TNUXButtonSubControl*>(FSubControl); }
    TNUXButtonSubControl* DropDownPart() const { return FDropDownPart; }

protected:
    TNUXCustomButtonSubControl* CreateSubControl() override;
    void Calculate() override;
    void ForEachSubControl(const std::function<void(TNUXCustomButtonSubControl*)>& AProc) override;
    void FocusChanged() override;
    void KeyUp(Word& Key, TShiftState Shift) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void DropDownClick(TObject*);
    void ImagesChanged(TObject*)
    {
        if (!IsDestroying(this))
            FullRefresh();
    }

    bool FDefault = false;
    TPopupMenu* FDropDownMenu = nullptr;
    TNUXButtonSubControl* FDropDownPart = nullptr;
    Integer FImageIndex = -1;
    TChangeLink* FImageChangeLink = nullptr;
    TCustomImageList* FImages = nullptr;
    TNUXButtonKind FKind = sbkNormal;
    TModalResult FModalResult = mrNone;
};

class TNUXCustomCheckBox : public TNUXCustomButton {
    DECLARE_CLASS(TNUXCustomCheckBox, TNUXCustomButton)
public:
    explicit TNUXCustomCheckBox(TComponent* AOwner);
    void AfterConstruction() override;

    // Toggles with a check mark shown, then the click event.
    void Click() override;
    // Sets Checked, then fires the click event.
    void SetStateWithNotify(bool AValue);

    bool Checked() const { return CheckPart()->GetChecked(); }
    virtual void SetChecked(bool AValue);
    TCheckBoxState State() const { return CheckPart()->CheckState(); }
    void SetState(TCheckBoxState AValue) { CheckPart()->SetCheckState(AValue); }
    bool ShowCheckMark() const { return CheckPart()->ShowCheckMark(); }
    void SetShowCheckMark(bool AValue) { CheckPart()->SetShowCheckMark(AValue); }
    bool WordWrap() const { return CheckPart()->WordWrap(); }
    void SetWordWrap(bool AValue) { CheckPart()->SetWordWrap(AValue); }

    TNUXCheckBoxSubControl* CheckPart() const { return static_cast<TNUXCheckBoxSubControl*>(FSubControl); }

protected:
    TNUXStyleButton* CreateStyle() override;
    TNUXCustomButtonSubControl* CreateSubControl() override;
    TControlActionLink* CreateActionLink() override;
    void Calculate() override;
    bool CanAutoSize(Integer& NewWidth, Integer& NewHeight) override;
    TCursor GetCursor(const TPoint& P) override;
};

// Declared again in version 4, whose streams know its own check box classes.
class TNUXCheckBoxActionLink : public TControlActionLink {
    DECLARE_CLASS(TNUXCheckBoxActionLink, TControlActionLink)
public:
    using TControlActionLink::TControlActionLink;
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
    // Only checking acts: the radio siblings under the same parent are
    // unchecked first, without click events.
    void SetChecked(bool AValue) override;

protected:
    TNUXStyleButton* CreateStyle() override;
};

// The buttons whose Default is set and the focused push button: a focused
// button takes Enter itself, so the default buttons of its owner step back.
class TNUXDefaultButtonsController : public TObject {
    DECLARE_CLASS(TNUXDefaultButtonsController, TObject)
public:
    // Nothing outside the unit's lifetime.
    static void Add(TNUXButton* AButton);
    static void Remove(TNUXButton* AButton);
    static void SetFocusedButton(TNUXButton* AButton);
    static TNUXDefaultButtonsController* Instance();

    TNUXButton* FocusedButton() const { return FFocusedButton; }

private:
    void UpdateDefaults();

    std::vector<TNUXButton*> FButtons;
    TNUXButton* FFocusedButton = nullptr;
};

} // namespace v3
