/*
 * Declares, for each kind of control, an interface that plug-ins see and the adapter class behind
 * it, along with a paint box whose drawing comes from an event. Apart from the button and the
 * scroll box, the interfaces add no methods, since properties are reached by number through the
 * shared base. The adapters override the base's steps for creating, mapping, hooking and
 * unhooking, and some also its value getters and setters. Ids form one number space along an
 * inheritance chain, so a descendant has to choose numbers its ancestors leave free.
 */
#pragma once
// The plug-in adapters of the program's standard controls: each wraps one NUX
// control, binds its own ids to published properties and forwards the
// control's events to the plug-in's handler.
#include "Core/ORVO.Core.Services.GUI.Controls.h"
#include "Core/ORVO.Core.Services.GUI.Core.h"
#include "NUX/UI/NUX.UI.BaseControls.h"

class TNUXButton;

// --- Interfaces ----------------------------------------------------------------

struct IORVOUIBevel : virtual IORVOUIControl {
    // The id is what a client asks for when it queries an interface, so it has to be unique among
    // the interfaces here and must not change once plug-ins are built against it.
    DECLARE_INTERFACE(IORVOUIBevel, IORVOUIControl, "{6F756942-6576-656C-0000-000000000000}")
};

struct IORVOUIButton : virtual IORVOUIWinControl {
    DECLARE_INTERFACE(IORVOUIButton, IORVOUIWinControl, "{6F756942-7574-746F-6E00-000000000000}")
    // E_FAIL without a drop-down menu.
    virtual HRESULT ShowDropDownMenu() = 0;
};

struct IORVOUICategory : virtual IORVOUIWinControl {
    DECLARE_INTERFACE(IORVOUICategory, IORVOUIWinControl, "{6F756943-6174-6567-6F72-790000000000}")
};

struct IORVOUICheckBox : virtual IORVOUIWinControl {
    DECLARE_INTERFACE(IORVOUICheckBox, IORVOUIWinControl, "{6F756943-6865-636B-426F-780000000000}")
};

// Virtual inheritance matters here: the radio adapter reaches IORVOUICheckBox both through this
// interface and through the check box adapter, and gets a single subobject instead of two
// ambiguous ones.
struct IORVOUIRadioBox : virtual IORVOUICheckBox {
    DECLARE_INTERFACE(IORVOUIRadioBox, IORVOUICheckBox, "{6F756952-6164-696F-426F-780000000000}")
};

struct IORVOUIGroupBox : virtual IORVOUIWinControl {
    DECLARE_INTERFACE(IORVOUIGroupBox, IORVOUIWinControl, "{6F756947-726F-7570-426F-780000000000}")
};

struct IORVOUILabel : virtual IORVOUIControl {
    DECLARE_INTERFACE(IORVOUILabel, IORVOUIControl, "{6F75694C-6162-656C-0000-000000000000}")
};

// A validation label is also a label to plug-ins, so code written for IORVOUILabel and its ids
// keeps working on it.
struct IORVOUIValidationLabel : virtual IORVOUILabel {
    DECLARE_INTERFACE(IORVOUIValidationLabel, IORVOUILabel, "{6F756956-616C-6964-4C61-62656C000000}")
};

struct IORVOUIPanel : virtual IORVOUIWinControl {
    DECLARE_INTERFACE(IORVOUIPanel, IORVOUIWinControl, "{6F756950-616E-656C-0000-000000000000}")
};

struct IORVOUIProgressBar : virtual IORVOUIControl {
    DECLARE_INTERFACE(IORVOUIProgressBar, IORVOUIControl, "{6F756950-726F-6772-6573-734261720000}")
};

struct IORVOUIPaintBox : virtual IORVOUIControl {
    DECLARE_INTERFACE(IORVOUIPaintBox, IORVOUIControl, "{6F756950-6169-6E74-426F-780000000000}")
};

struct IORVOUIImage : virtual IORVOUIControl {
    DECLARE_INTERFACE(IORVOUIImage, IORVOUIControl, "{6F756949-6D61-6765-0000-000000000000}")
};

struct IORVOUIScrollBox : virtual IORVOUIWinControl {
    DECLARE_INTERFACE(IORVOUIScrollBox, IORVOUIWinControl, "{6F756953-6372-6F6C-6C42-6F7800000000}")
    // Scrolls the child into view.
    virtual HRESULT MakeVisible(IORVOUIControl* ChildControl) = 0;
};

struct IORVOUISlider : virtual IORVOUIWinControl {
    DECLARE_INTERFACE(IORVOUISlider, IORVOUIWinControl, "{6F756953-6C69-6465-7200-000000000000}")
};

struct IORVOUISpinEdit : virtual IORVOUIWinControl {
    DECLARE_INTERFACE(IORVOUISpinEdit, IORVOUIWinControl, "{6F756953-7069-6E45-6469-740000000000}")
};

struct IORVOUITimeEdit : virtual IORVOUIWinControl {
    DECLARE_INTERFACE(IORVOUITimeEdit, IORVOUIWinControl, "{6F756954-696D-6545-6469-740000000000}")
};

struct IORVOUISplitter : virtual IORVOUIControl {
    DECLARE_INTERFACE(IORVOUISplitter, IORVOUIControl, "{6F756953-706C-6974-7465-720000000000}")
};

struct IORVOUIBBCBox : virtual IORVOUIWinControl {
    DECLARE_INTERFACE(IORVOUIBBCBox, IORVOUIWinControl, "{6F756942-4243-426F-7800-000000000000}")
};

struct IORVOUIBrandBox : virtual IORVOUIWinControl {
    DECLARE_INTERFACE(IORVOUIBrandBox, IORVOUIWinControl, "{6F756942-7261-6E64-426F-780000000000}")
};

// --- The paint box ---------------------------------------------------------------

// Paints nothing itself: OnPaint draws on a canvas set to the control's font
// and colour. Transparent, so what lies below shows through.
class TNUXPaintBox : public TNUXGraphicControl {
    DECLARE_CLASS(TNUXPaintBox, TNUXGraphicControl)
public:
    // The body calls UpdateTransparency() once the base is built. From then on virtual calls reach
    // this class's GetTransparent(), which they would not do from inside the base constructor.
    explicit TNUXPaintBox(TComponent* AOwner);

    const TNotifyEvent& OnPaint() const { return FOnPaint; }
    // Replaces the single target, so two users of one box cannot both listen. Passing an empty
    // event switches the drawing off.
    void SetOnPaint(const TNotifyEvent& e) { FOnPaint = e; }

protected:
    // The answer is constant and has no field behind it, so it does not depend on anything set on
    // the control.
    bool GetTransparent() override { return true; }
    void Paint() override;

private:
    // Reached in two ways: through SetOnPaint(), as the paint box adapter does, and as the
    // registered property OnPaint.
    TNotifyEvent FOnPaint;
};

// --- Adapters --------------------------------------------------------------------

class TORVOUIBevelControl : public TORVOUIControl, public virtual IORVOUIBevel {
    DECLARE_CLASS(TORVOUIBevelControl, TORVOUIControl)
public:
    using TORVOUIControl::TORVOUIControl;

protected:
    // The class created here must match the casts in this adapter's other methods; a mismatch
    // would compile and fail only at run time.
    TObject* CreateControl(TComponent* AOwner) override;
    void MapProperties() override;
};

class TORVOUIButtonControl : public TORVOUIWinControl, public virtual IORVOUIButton {
    DECLARE_CLASS(TORVOUIButtonControl, TORVOUIWinControl)
public:
    using TORVOUIWinControl::TORVOUIWinControl;
    // Acts on the button's own DropDownMenu, which the plug-in sets beforehand through id 34.
    HRESULT ShowDropDownMenu() override;

protected:
    TObject* CreateControl(TComponent* AOwner) override;
    void Hook() override;
    void Unhook() override;
    void MapProperties() override;

private:
    // A typed view of Control(), valid because CreateControl() makes a TNUXButton.
    TNUXButton* Button() const;
};

class TORVOUICategoryControl : public TORVOUIWinControl, public virtual IORVOUICategory {
    DECLARE_CLASS(TORVOUICategoryControl, TORVOUIWinControl)
public:
    using TORVOUIWinControl::TORVOUIWinControl;

protected:
    TObject* CreateControl(TComponent* AOwner) override;
    void MapProperties() override;
};

// Also the base of the radio box, so a change to its hooks or to ids 31, 32 and 34 reaches both
// adapters.
class TORVOUICheckBoxControl : public TORVOUIWinControl, public virtual IORVOUICheckBox {
    DECLARE_CLASS(TORVOUICheckBoxControl, TORVOUIWinControl)
public:
    using TORVOUIWinControl::TORVOUIWinControl;

protected:
    TObject* CreateControl(TComponent* AOwner) override;
    void Hook() override;
    void Unhook() override;
    void MapProperties() override;
    // Called from within MapProperties() between the other ids. A descendant that overrides it
    // takes over 33 completely and has to answer it in its value getters and setters.
    virtual void MapStateProperty();
};

class TORVOUIRadioBoxControl : public TORVOUICheckBoxControl, public virtual IORVOUIRadioBox {
    DECLARE_CLASS(TORVOUIRadioBoxControl, TORVOUICheckBoxControl)
public:
    using TORVOUICheckBoxControl::TORVOUICheckBoxControl;

protected:
    TObject* CreateControl(TComponent* AOwner) override;
    // 33 is the check state of a box that is never grayed, served here.
    void MapStateProperty() override {}
    // Catches 33 alone and sends the other ids on to the check box adapter, so those still reach
    // the inherited mapping.
    void DoGetValueAsInt32(Integer AID, Integer& AValue, HRESULT& AResult) override;
    void DoSetValueAsInt32(Integer AID, Integer AValue, HRESULT& AResult) override;
};

// The optional check box of the group is what makes this adapter report changes; its mode and
// state are ids 34 and 35.
class TORVOUIGroupBoxControl : public TORVOUIWinControl, public virtual IORVOUIGroupBox {
    DECLARE_CLASS(TORVOUIGroupBoxControl, TORVOUIWinControl)
public:
    using TORVOUIWinControl::TORVOUIWinControl;

protected:
    TObject* CreateControl(TComponent* AOwner) override;
    void Hook() override;
    void Unhook() override;
    void MapProperties() override;
};

// Derives from TORVOUIControl, not the windowed base, and its own ids run from 21 to 30.
class TORVOUILabelControl : public TORVOUIControl, public virtual IORVOUILabel {
    DECLARE_CLASS(TORVOUILabelControl, TORVOUIControl)
public:
    using TORVOUIControl::TORVOUIControl;

protected:
    TObject* CreateControl(TComponent* AOwner) override;
    void MapProperties() override;
    // Getter and setter must cover the same two ids, 26 and 27; an id handled in just one of them
    // would be readable or writable but not both.
    void DoGetValueAsInt32(Integer AID, Integer& AValue, HRESULT& AResult) override;
    void DoSetValueAsInt32(Integer AID, Integer AValue, HRESULT& AResult) override;
};

class TORVOUIValidationLabelControl : public TORVOUILabelControl, public virtual IORVOUIValidationLabel {
    DECLARE_CLASS(TORVOUIValidationLabelControl, TORVOUILabelControl)
public:
    using TORVOUILabelControl::TORVOUILabelControl;

protected:
    TObject* CreateControl(TComponent* AOwner) override;
    void MapProperties() override;
};

// Lets a plug-in draw on a panel: Hook() routes the panel's OnPaint to PanelPaint(), which passes
// the canvas handle and client rectangle to the handler.
class TORVOUIPanelControl : public TORVOUIWinControl, public virtual IORVOUIPanel {
    DECLARE_CLASS(TORVOUIPanelControl, TORVOUIWinControl)
public:
    using TORVOUIWinControl::TORVOUIWinControl;

protected:
    TObject* CreateControl(TComponent* AOwner) override;
    void Hook() override;
    void Unhook() override;
    void MapProperties() override;
    void DoGetValueAsInt32(Integer AID, Integer& AValue, HRESULT& AResult) override;
    // 33 and 34 continue after the mapped ids 31 and 32 but are computed here, as neither goes to
    // the panel as a plain property.
    void DoSetValueAsInt32(Integer AID, Integer AValue, HRESULT& AResult) override;

private:
    void PanelPaint(TObject*);
};

// Values only flow towards this control: the adapter hooks no event, so changes of the progress
// are not reported back by it.
class TORVOUIProgressBarControl : public TORVOUIControl, public virtual IORVOUIProgressBar {
    DECLARE_CLASS(TORVOUIProgressBarControl, TORVOUIControl)
public:
    using TORVOUIControl::TORVOUIControl;

protected:
    TObject* CreateControl(TComponent* AOwner) override;
    void MapProperties() override;
};

// BoxPaint() receives the paint event and calls the virtual Draw(). Descendants change the picture
// by overriding Draw() and don't need to touch the hooks.
class TORVOUIPaintBoxControl : public TORVOUIControl, public virtual IORVOUIPaintBox {
    DECLARE_CLASS(TORVOUIPaintBoxControl, TORVOUIControl)
public:
    using TORVOUIControl::TORVOUIControl;

protected:
    TObject* CreateControl(TComponent* AOwner) override;
    void Hook() override;
    void Unhook() override;
    // The plug-in's drawing on ADC within R.
    virtual void Draw(HDC ADC, const TRect& R);

private:
    void BoxPaint(TObject*);
};

// A paint box showing a plug-in's image, or one image of an image list,
// under the handler's drawing: 31 the image, 32 its stretch mode (the
// image's draw flags), 33 the index into 34, the image list.
class TORVOUIImageControl : public TORVOUIPaintBoxControl, public virtual IORVOUIImage {
    DECLARE_CLASS(TORVOUIImageControl, TORVOUIPaintBoxControl)
public:
    using TORVOUIPaintBoxControl::TORVOUIPaintBoxControl;

protected:
    // Has to call the inherited Draw() itself, since that is where the plug-in's handler gets its
    // turn.
    void Draw(HDC ADC, const TRect& R) override;
    TComPtr<IUnknown> DoGetValueAsObject(Integer AID) override;
    void DoGetValueAsVariant(Integer AID, Variant& AValue, HRESULT& AResult) override;
    void DoSetValueAsObject(Integer AID, IUnknown* AValue, HRESULT& AResult) override;
    void DoSetValueAsVariant(Integer AID, const Variant& AValue, HRESULT& AResult) override;

private:
    // Counted references taken through Supports(); they keep the plug-in's image and list alive
    // until they are replaced or the adapter is destroyed.
    TComPtr<IORVOImage> FImage;
    // Stays -1 until 33 is written, and Draw() passes it to the list as it is. Index and list can
    // be set in either order, since they meet only when painting.
    Integer FImageIndex = -1;
    TComPtr<IORVOUIImageList2> FImageList;
    // Used with FImage alone; drawing from the image list ignores it.
    Integer FImageStretchMode = 0;
};

class TORVOUIScrollBoxControl : public TORVOUIWinControl, public virtual IORVOUIScrollBox {
    DECLARE_CLASS(TORVOUIScrollBoxControl, TORVOUIWinControl)
public:
    using TORVOUIWinControl::TORVOUIWinControl;
    // Takes the child as a plug-in interface. One whose control cannot be obtained yields
    // E_UNEXPECTED and nothing is scrolled.
    HRESULT MakeVisible(IORVOUIControl* ChildControl) override;

protected:
    TObject* CreateControl(TComponent* AOwner) override;
    void MapProperties() override;
};

// Forwards two events: a change goes to ControlChanged(), and the background is offered to the
// plug-in's drawing.
class TORVOUISliderControl : public TORVOUIWinControl, public virtual IORVOUISlider {
    DECLARE_CLASS(TORVOUISliderControl, TORVOUIWinControl)
public:
    using TORVOUIWinControl::TORVOUIWinControl;

protected:
    TObject* CreateControl(TComponent* AOwner) override;
    void Hook() override;
    void Unhook() override;
    void MapProperties() override;

private:
    // Handled exactly when the handler answers the draw events.
    void SliderDrawBackground(TObject*, TCanvas* ACanvas, const TRect& R, bool& AHandled);
};

// The spin and time edits: their change is the handler's OnChanged.
class TORVOUICustomSpinEdit : public TORVOUIWinControl {
    DECLARE_CLASS(TORVOUICustomSpinEdit, TORVOUIWinControl)
public:
    using TORVOUIWinControl::TORVOUIWinControl;

protected:
    // Expects Control() to be a TNUXCustomEdit. This class creates no control itself, so that duty
    // falls to the descendant.
    void Hook() override;
    void Unhook() override;
};

class TORVOUISpinEdit : public TORVOUICustomSpinEdit, public virtual IORVOUISpinEdit {
    DECLARE_CLASS(TORVOUISpinEdit, TORVOUICustomSpinEdit)
public:
    using TORVOUICustomSpinEdit::TORVOUICustomSpinEdit;

protected:
    TObject* CreateControl(TComponent* AOwner) override;
    void MapProperties() override;
};

class TORVOUITimeEdit : public TORVOUICustomSpinEdit, public virtual IORVOUITimeEdit {
    DECLARE_CLASS(TORVOUITimeEdit, TORVOUICustomSpinEdit)
public:
    using TORVOUICustomSpinEdit::TORVOUICustomSpinEdit;

protected:
    TObject* CreateControl(TComponent* AOwner) override;
    void MapProperties() override;
};

// Keeps the controlled control twice, as a control inside the splitter and as the plug-in's
// interface in FControl. SplitterPaint() offers the splitter's surface to the plug-in.
class TORVOUISplitterControl : public TORVOUIControl, public virtual IORVOUISplitter {
    DECLARE_CLASS(TORVOUISplitterControl, TORVOUIControl)
public:
    using TORVOUIControl::TORVOUIControl;

protected:
    TObject* CreateControl(TComponent* AOwner) override;
    void Hook() override;
    void Unhook() override;
    void MapProperties() override;
    // 32: the controlled control, read back as it was written.
    TComPtr<IUnknown> DoGetValueAsObject(Integer AID) override;
    // Accepts for 32 just an object that has a TControl behind it, and stores nothing when that
    // check fails.
    void DoSetValueAsObject(Integer AID, IUnknown* AValue, HRESULT& AResult) override;

private:
    void SplitterPaint(TObject*);

    // Holds a counted reference to the interface last accepted for 32, and is null before the
    // first successful write.
    TComPtr<IUnknown> FControl;
};

// The BB-code text box.
class TORVOUIBBCControl : public TORVOUIWinControl, public virtual IORVOUIBBCBox {
    DECLARE_CLASS(TORVOUIBBCControl, TORVOUIWinControl)
public:
    using TORVOUIWinControl::TORVOUIWinControl;

protected:
    TObject* CreateControl(TComponent* AOwner) override;
    void MapProperties() override;
};

// The skinned background panel.
class TORVOUIBrandBox : public TORVOUIWinControl, public virtual IORVOUIBrandBox {
    DECLARE_CLASS(TORVOUIBrandBox, TORVOUIWinControl)
public:
    using TORVOUIWinControl::TORVOUIWinControl;

protected:
    // Creates the program's own TORVOBackground, where the other adapters with a CreateControl()
    // here build TNUX classes.
    TObject* CreateControl(TComponent* AOwner) override;
    void MapProperties() override;
};
