#pragma once
// The base of every skin control. A skin control is no window: it lives in
// the control list of a layout container, is placed inside the container's
// bounds by its place info, painted by the container onto the scene's
// canvas, and given mouse and keyboard input by the input controller. Its
// data comes through its bindings' pins.
#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Menus.h"
#include "version3/NUX/NUX.Classes.h"
#include "version3/NUX/NUX.SkinImage.h"
#include "version3/SkinEngine/PYX.Layout.h"
#include "version3/SkinEngine/PYX.Scene.Graphics.h"
#include "version3/SkinEngine/PYX.Scene.Surface.h"
#include "version3/SkinEngine/PYX.Skins.h"

namespace v3 {

class TPYXControl;
class TPYXLayoutContainer;

DECLARE_ENUM(TPYXControlChange, ccEnabled, ccContent, ccMetrics, ccParent, ccPlace)
using TPYXControlChangeSet = TSet<TPYXControlChange>;
DECLARE_ENUM(TPYXMouseCapability, mcLeft, mcRight, mcMiddle, mcDoubleClick)
using TPYXMouseCapabilities = TSet<TPYXMouseCapability>;
// csFocusable takes the keyboard focus; csFixedSize never grows beyond the
// skin's frame; csSingleton is shared: stored as a link by name, never freed
// by a container.
DECLARE_ENUM(TPYXControlStyleFlag, csFocusable, csFixedSize, csSingleton)
using TPYXControlStyle = TSet<TPYXControlStyleFlag>;

inline constexpr char16_t PYXPinHint[] = u"Hint";
inline constexpr char16_t PYXPinState[] = u"State";
inline constexpr char16_t PYXPinVisibility[] = u"Visibility";

// Which control has the focus, the mouse and the capture, for the whole
// program; set by whoever routes the scenes' input.
class TPYXControlInput {
public:
    virtual ~TPYXControlInput() = default;
    virtual TPYXControl* FocusedControl() = 0;
    virtual TPYXControl* HoverControl() = 0;
    virtual TPYXControl* CaptureControl() = 0;
    // Only for a control that may take the focus.
    virtual void SetFocusedControl(TPYXControl* AControl) = 0;
    // Drops every reference to a control that is no longer enabled and
    // really visible.
    virtual void ValidateReferences() = 0;
};
void SetControlInput(TPYXControlInput* AInput);
TPYXControlInput* ControlInput();

class TPYXControlPlaceInfo : public TPYXPlaceInfo {
    DECLARE_CLASS(TPYXControlPlaceInfo, TPYXPlaceInfo)
public:
    explicit TPYXControlPlaceInfo(TPYXControl* AControl) : FControl(AControl) {}
    TPYXControl* Control() const { return FControl; }
    // The three fields read place the control once, where the last puts it.
    void Load(TNUXXMLNode* ANode, TPYXSchema* ASchema) override;

protected:
    void Changed() override;

private:
    TPYXControl* FControl;
};

// Every control's pins: "Accessibility", "Action" (kind 1), "ContextMenu",
// "Hint", "Visibility" (kind 0).
class TPYXControlBindings : public TPYXBindings {
    DECLARE_CLASS(TPYXControlBindings, TPYXBindings)
public:
    using TPYXBindings::TPYXBindings;
    // The kind kept beside a pin's name in the list EnumPins fills.
    static Integer PinKind(TNUXStringList* APins, Integer AIndex);

protected:
    void TargetPinChanged(const UnicodeString& ATargetPin) override;
    void EnumPins(TNUXStringList* APins) override;
    static void AddPin(TNUXStringList* APins, const UnicodeString& APin, Integer AKind);
    TPYXControl* Control() const;
};

class TPYXControl : public TPYXComponent {
    DECLARE_CLASS(TPYXControl, TPYXComponent)
public:
    explicit TPYXControl(TComponent* AOwner);
    void BeforeDestruction() override;
    ~TPYXControl() override;

    // Slots in their order.
    virtual void GetConstraints(TPYXConstraints& AConstraints);
    virtual void GetHint(UnicodeString& AText);
    virtual void BoundsChanged();
    virtual void Changed(TPYXControlChangeSet AChanges);
    virtual void Click();
    virtual void DblClick() {}
    virtual void DrawContent(TCanvas* ACanvas);
    virtual void FontChanged() { Invalidate(); }
    virtual void SkinChanged();
    virtual bool HitTestContent(TPYXHitTestInfo& AInfo);
    virtual bool CanShowContextMenu(TMouseButton AButton);
    virtual bool HasPopupMenu(TMouseButton AButton);
    virtual TComponent* GetPopupComponent(const TPoint& APoint) { return this; }
    virtual void KeyPress(WideChar& AKey) {}
    virtual void KeyDown(Word& AKey, TShiftState AShift) {}
    virtual void WantSpecialKey(Word AKey, TShiftState AShift, bool& AWant) {}
    virtual void KeyUp(Word& AKey, TShiftState AShift) {}
    // Scene client coordinates.
    virtual bool MouseWheel(TShiftState AShift, Integer AWheelDelta, Integer X, Integer Y) { return false; }
    // Control coordinates from here on.
    virtual void MouseDown(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y);
    virtual void MouseEnter() {}
    virtual void MouseLeave() {}
    virtual void MouseMove(TShiftState AShift, Integer X, Integer Y) {}
    // A left release inside, nearer the press than the drag threshold,
    // clicks.
    virtual void MouseUp(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y);
    virtual void Gesture(const TGestureEventInfo& AEventInfo) {}
    virtual void GetGestureOptions(TInteractiveGestures& AGestures, TInteractiveGestureOptions& AOptions);
    virtual void AdjustToSkin();
    virtual void InvalidateRect(const TRect& R, bool AUpdateNow);
    // Window messages routed to the control (scroll requests).
    virtual void Dispatch(TMessage& AMessage) {}

    void SetContainer(TPYXLayoutContainer* AContainer);
    TPYXLayoutContainer* Container() const { return FContainer; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool AValue);
    bool Visible() const { return FVisible; }
    // Hiding invalidates the old area through the container.
    void SetVisible(bool AValue);
    // The paint order; the hit-test order is the reverse.
    Integer Index() const;
    void SetIndex(Integer AValue);

    TPYXControlPlaceInfo* PlaceInfo() const { return FPlaceInfo; }
    // The published form: a place info copied in.
    TPYXPlaceInfo* GetPlaceInfo() const { return FPlaceInfo; }
    void SetPlaceInfo(TPYXPlaceInfo* AValue) { FPlaceInfo->Assign(AValue); }
    TPopupMenu* PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TPopupMenu* AValue);
    TPYXFont* Font() const { return FFont; }
    void SetFont(TPYXFont* AValue) { FFont->Assign(AValue); }
    TNUXSkinImage* Skin() const { return FSkin; }

    const TRect& Bounds() const { return FBounds; }
    Integer Width() const { return FBounds.Width(); }
    Integer Height() const { return FBounds.Height(); }
    TRect GetClientRect() const { return {0, 0, Width(), Height()}; }
    // Only for a control in a container.
    TPoint ClientToScreen(const TPoint& P);
    TRect GetScreenRect();
    // (-1, -1) without a container.
    TPoint ScreenToClient(const TPoint& P);
    TPoint GetMouseClientPos();
    bool IsReallyVisible() const;

    bool GetHovered() const;
    bool GetFocused() const;
    bool GetPressed() const;
    // Only true acts, on an enabled, really visible, focusable control.
    void SetFocused(bool AValue);
    // The running skin's, as the skin-engine manager holds it.
    TPYXSkinVersion GetSkinVersion() const;

    void Paint(TCanvas* ACanvas);
    // Visible, the point inside Bounds, and the content hit.
    bool HitTest(TPYXHitTestInfo& AInfo);
    void AlignControl();
    // Only inside a container that has been laid out.
    void MakeVisible();
    void Invalidate() { InvalidateRect(FBounds, false); }
    void PopupContextMenu(TMouseButton AButton, const TPoint& AScreenPoint);

    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor AValue) { FCursor = AValue; }
    const TPoint& MouseDownPoint() const { return FMouseDownPoint; }
    bool IsDestroying() const { return FIsDestroying; }
    TPYXMouseCapabilities MouseCapabilities() const { return FMouseCapabilities; }
    TPYXControlStyle Style() const { return FStyle; }

protected:
    TPYXBindings* CreateBindings() override;
    void Notification(TComponent* AComponent, TOperation AOperation) override;

    // For the classes' constructors.
    void SetMouseCapabilities(TPYXMouseCapabilities AValue) { FMouseCapabilities = AValue; }
    void SetStyle(TPYXControlStyle AValue) { FStyle = AValue; }

private:
    friend class TPYXLayoutContainer;
    friend class TPYXControlPlaceInfo;
    bool HintFromService(const UnicodeString& APin, UnicodeString& AText);
    void FontChangeEvent(TObject*) { FontChanged(); }
    void SkinChangeEvent(TObject*) { SkinChanged(); }

    TRect FBounds{};
    TPoint FMouseDownPoint{};
    TCursor FCursor = 0;
    bool FIsDestroying = false;
    bool FEnabled = true;
    TPYXFont* FFont = nullptr;
    TPYXLayoutContainer* FContainer = nullptr;
    TPYXControlPlaceInfo* FPlaceInfo = nullptr;
    TPopupMenu* FPopupMenu = nullptr;
    TNUXSkinImage* FSkin = nullptr;
    bool FVisible = true;
    // While a place is read: AlignControl only notes that it is owed.
    bool FAlignHeld = false;
    bool FAlignOwed = false;
    TPYXMouseCapabilities FMouseCapabilities{mcLeft, mcRight};
    TPYXControlStyle FStyle;
};

// A container's controls: deleting a shared control detaches it instead of
// freeing it.
class TPYXControls : public TNUXObjectList {
    DECLARE_CLASS(TPYXControls, TNUXObjectList)
public:
    TPYXControls() : TNUXObjectList(true) {}
    TPYXControl* Item(Integer AIndex) const { return static_cast<TPYXControl*>(GetItem(AIndex)); }

protected:
    void Notify(void* AItem, TListNotification AAction) override;
};

} // namespace v3
