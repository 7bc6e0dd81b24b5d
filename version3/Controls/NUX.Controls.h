#pragma once
// The bases of ORVO3SE's controls: TNUXGraphicControl (windowless) and
// TNUXCustomControl (windowed), both drawing through a style source and
// hearing when its data change; TNUXContainer, a bordered, styled content
// area; the padding, the lockable options base, the hover tracker that polls
// every 50 ms, the message pre-processing of every control (cursor and touch
// gestures), the alpha-drawing image list and a few shared routines.
#include "Common/Common.Controls.h"
#include "platform/classes/Units.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/ImgList.h"
#include "version3/NUX/NUX.Classes.h"
#include "version3/NUX/NUX.MUI.h"
#include "version3/NUX/NUX.Styles.h"
#include "version3/NUX/NUX.Threading.Timers.h"

namespace v3 {

// Shutdown frees the hover tracker.
extern const TUnit NUXControlsUnit;

DECLARE_ENUM(TNUXBooleanValue, bvDefault, bvFalse, bvTrue)

using TNUXGetHintEvent = ::THintTextEvent;

// Change kinds of a lockable persistent, as bits.
using TNUXPersistentChanges = Byte;

// Not one with version 4's: own identifiers, and a control here has no scale factor.
struct INUXMouseTracking : virtual IUnknown {
    DECLARE_INTERFACE(INUXMouseTracking, IUnknown, "{38A56452-B7C5-4B72-B872-84BAC2163EC7}")
    virtual bool IsMouseAtControl() = 0;
    virtual void MouseEnter() = 0;
    virtual void MouseLeave() = 0;
};

struct INUXCursorProvider : virtual IUnknown {
    DECLARE_INTERFACE(INUXCursorProvider, IUnknown, "{2FCA84BF-1DFE-40AC-88C8-893791B1AB8F}")
    // P in the control's client coordinates; crDefault lets others decide.
    virtual TCursor GetCursor(const TPoint& P) = 0;
};

struct INUXControl : virtual IUnknown {
    DECLARE_INTERFACE(INUXControl, IUnknown, "{D41EBD0F-D2EE-4517-AD7E-EEE8FC0ACFD4}")
    // R in client coordinates.
    virtual void InvalidateRect(const TRect& R) = 0;
    virtual void Update() = 0;
};

struct INUXFocusableControl : virtual IUnknown {
    DECLARE_INTERFACE(INUXFocusableControl, IUnknown, "{789F1399-A5A1-4096-9DEE-8A788489F75E}")
    virtual bool CanFocus() = 0;
    virtual void SetFocus() = 0;
};

// An in-place editor: the value as text.
struct INUXInplaceControl : virtual IUnknown {
    DECLARE_INTERFACE(INUXInplaceControl, IUnknown, "{494D7949-6E70-6C61-6365-436F6E74726F}")
    virtual UnicodeString InplaceGetValue() = 0;
    virtual void InplaceSetFocus() = 0;
    virtual void InplaceSetValue(const UnicodeString& AValue) = 0;
};

// The platform control inside a styled shell.
struct INUXInnerControl : virtual IUnknown {
    DECLARE_INTERFACE(INUXInnerControl, IUnknown, "{8F98096E-7A0D-4D77-82AB-B9724B3C6596}")
    virtual TWinControl* GetShellControl() = 0;
};

// --- Padding and the lockable persistent -------------------------------------------------

// Four sides with a default; indexes Bottom 0, Left 1, Right 2, Top 3.
// Not one with version 4's: nothing here scales (no Scalable, no scaled margins).
class TNUXPadding : public TPersistent {
    DECLARE_CLASS(TNUXPadding, TPersistent)
public:
    explicit TNUXPadding(Integer ADefaultValue = 0);

    // Only from another padding: the four sides, then DoChanged (also when
    // nothing differed).
    void Assign(TPersistent* Source) override;
    // All or any side is stored.
    virtual bool IsStored() const;

    // The common value of the four, else 0; writing sets all four.
    Integer All() const;
    void SetAll(Integer Value);
    Integer GetValue(Integer Index) const { return FData[Index]; }
    void SetValue(Integer Index, Integer Value);
    Integer Bottom() const { return FData[0]; }
    void SetBottom(Integer Value) { SetValue(0, Value); }
    Integer Left() const { return FData[1]; }
    void SetLeft(Integer Value) { SetValue(1, Value); }
    Integer Right() const { return FData[2]; }
    void SetRight(Integer Value) { SetValue(2, Value); }
    Integer Top() const { return FData[3]; }
    void SetTop(Integer Value) { SetValue(3, Value); }
    // Left, top, right, bottom, as margins.
    TRect GetRect() const { return {Left(), Top(), Right(), Bottom()}; }

    TNotifyEvent OnChanged;

protected:
    virtual void DoChanged();

private:
    bool AllEqual() const { return FData[0] == FData[1] && FData[1] == FData[2] && FData[2] == FData[3]; }
    bool IsAllStored() const { return AllEqual() && FData[0] != FDefaultValue; }
    bool IsValueStored(Integer Index) const { return FData[Index] != FDefaultValue && !AllEqual(); }

    Integer FData[4];
    Integer FDefaultValue;
};

// Collects the kinds of change made under an update lock and reports them
// once, when the last lock goes.
class TNUXLockablePersistent : public TNUXUnknownPersistent {
    DECLARE_CLASS(TNUXLockablePersistent, TNUXUnknownPersistent)
public:
    // DoAssign under one lock, so that it reports at most once.
    void Assign(TPersistent* Source) override;
    virtual void BeginUpdate();
    virtual void EndUpdate();
    // Reports AChanges with those collected, unless locked.
    void Changed(TNUXPersistentChanges AChanges);

protected:
    // The source assigns itself to this object.
    virtual void DoAssign(TPersistent* Source);
    virtual void DoChanged(TNUXPersistentChanges AChanges) = 0;

private:
    TNUXPersistentChanges FChanges = 0;
    Integer FLockCount = 0;
};

// --- Windowless base ---------------------------------------------------------------------

// Always listens to the default style source; its style source is its
// owner's.
class TNUXGraphicControl : public TGraphicControl,
                           public virtual INUXStyleSource,
                           public virtual INUXSkinDataListener,
                           public virtual INUXMouseTracking,
                           public virtual INUXCursorProvider,
                           public virtual INUXControl {
    DECLARE_CLASS(TNUXGraphicControl, TGraphicControl)
public:
    explicit TNUXGraphicControl(TComponent* AOwner);
    void AfterConstruction() override;
    void BeforeDestruction() override;

    // INUXStyleSource: the owner's, else the default source.
    TNUXStyleSource* GetStyleSource() override;
    bool IsDefaultStyleSource() override;
    // INUXSkinDataListener.
    void SkinDataChanged() override { ResourceChanged(); }
    // INUXMouseTracking: the pointer in the client rectangle; the capture
    // holder counts as hovered anywhere.
    bool IsMouseAtControl() override;
    void MouseEnter() override;
    void MouseLeave() override;
    bool IsHovered() const { return FIsHovered; }
    // INUXCursorProvider: the control's Cursor.
    TCursor GetCursor(const TPoint& P) override;
    // INUXControl: R on the parent's window.
    void InvalidateRect(const TRect& R) override;
    void Update() override { TGraphicControl::Update(); }

    // Size, transparency and picture anew, unless being destroyed.
    virtual void ResourceChanged();

    const TNUXGetHintEvent& OnGetHint() const { return FOnGetHint; }
    void SetOnGetHint(const TNUXGetHintEvent& e) { FOnGetHint = e; }

protected:
    virtual bool GetTransparent() { return false; }
    // The opaque style exactly when not transparent; a change repaints.
    void UpdateTransparency();

    void Loaded() override;
    void Dispatch(TMessage& Message) override;
    void WMMouseMove(TMessage& Message) override;
    void CMTextChanged(TMessage& Message) override;
    void CMMouseEnter(TMessage& Message) override;
    void CMMouseLeave(TMessage& Message) override;
    void CMHintShow(TMessage& Message) override;

private:
    bool FIsHovered = false;
    TNUXGetHintEvent FOnGetHint;
};

// --- Windowed base -------------------------------------------------------------------------

// Draws with StyleSource, or the default source while it is nil, and hears
// only an explicit StyleSource.
// Not one with version 4's: FocusOnClick here focuses after MouseDown.
class TNUXCustomControl : public TCustomControl,
                          public virtual INUXStyleSource,
                          public virtual INUXFocusableControl,
                          public virtual INUXSkinDataListener,
                          public virtual INUXMouseTracking,
                          public virtual INUXLocalizableComponent,
                          public virtual INUXCursorProvider,
                          public virtual INUXControl {
    DECLARE_CLASS(TNUXCustomControl, TCustomControl)
public:
    explicit TNUXCustomControl(TComponent* AOwner);
    ~TNUXCustomControl() override;
    // Makes the padding (CreatePadding) and sets the opaque style.
    void AfterConstruction() override;
    void BeforeDestruction() override;

    void AdjustSize() override;
    void Invalidate() override;

    // INUXStyleSource.
    TNUXStyleSource* GetStyleSource() override;
    bool IsDefaultStyleSource() override { return false; }
    // INUXFocusableControl.
    bool CanFocus() override { return TCustomControl::CanFocus(); }
    void SetFocus() override { TCustomControl::SetFocus(); }
    // INUXSkinDataListener.
    void SkinDataChanged() override { ResourceChanged(); }
    // INUXMouseTracking: a visible window whose client area holds the
    // pointer and whose hit test answers there.
    bool IsMouseAtControl() override;
    void MouseEnter() override;
    void MouseLeave() override;
    bool IsHovered() const { return FIsHovered; }
    // INUXLocalizableComponent: remembers the section.
    void Localize(const UnicodeString& ASection) override;
    const UnicodeString& LangSection() const { return FLangSection; }
    // INUXCursorProvider: the control's Cursor.
    TCursor GetCursor(const TPoint& P) override;
    // INUXControl: nothing without a window or while being destroyed.
    void InvalidateRect(const TRect& R) override;
    void Update() override { TCustomControl::Update(); }

    // Transparency, size and picture anew, then the children re-aligned;
    // nothing while being destroyed.
    virtual void ResourceChanged();

    TNUXPadding* Padding() const { return FPadding; }
    void SetPadding(TNUXPadding* Value) { FPadding->Assign(Value); }
    TNUXStyleSource* StyleSource() const { return FStyleSource; }
    void SetStyleSource(TNUXStyleSource* Value);
    bool FocusOnClick() const { return FFocusOnClick; }
    void SetFocusOnClick(bool Value) { FFocusOnClick = Value; }

    const TNUXGetHintEvent& OnGetHint() const { return FOnGetHint; }
    void SetOnGetHint(const TNUXGetHintEvent& e) { FOnGetHint = e; }

    // The controls helper first; the rest when it did not consume it.
    void WndProc(TMessage& Message) override;

protected:
    virtual TNUXPadding* CreatePadding();
    // Offsets between the client rectangle and the content.
    virtual void GetContentOffset(TRect& R) { R = {}; }
    virtual bool GetTransparent() { return false; }
    virtual void DrawOpaqueBackground(TCanvas* ACanvas, const TRect& R);
    // After the window gained or lost the focus.
    virtual void FocusChanged() {}
    void UpdateTransparency();

    void AdjustClientRect(TRect& Rect) override;
    void Loaded() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void PaintWindow(HDC DC) override;

    void WMPaint(TMessage& Message) override;
    void WMEraseBkgnd(TMessage& Message) override;
    void WMSize(TMessage& Message) override;
    void WMSetFocus(TMessage& Message) override;
    void WMKillFocus(TMessage& Message) override;
    void WMMouseMove(TMessage& Message) override;
    void CMFontChanged(TMessage& Message) override;
    void CMMouseEnter(TMessage& Message) override;
    void CMMouseLeave(TMessage& Message) override;
    void CMHintShow(TMessage& Message) override;

private:
    bool IsPaddingStored() const { return FPadding->IsStored(); }
    void PaddingChanged(TObject*) { Realign(); }

    bool FFocusOnClick = false;
    bool FIsHovered = false;
    UnicodeString FLangSection;
    TNUXPadding* FPadding = nullptr;
    TNUXStyleSource* FStyleSource = nullptr;
    TNUXGetHintEvent FOnGetHint;
};

// Optional borders round a background of the content style.
class TNUXContainer : public TNUXCustomControl {
    DECLARE_CLASS(TNUXContainer, TNUXCustomControl)
public:
    explicit TNUXContainer(TComponent* AOwner);
    ~TNUXContainer() override;

    TNUXBorders Borders() const { return FBorders; }
    void SetBorders(TNUXBorders Value);
    TNUXStyleContent* Style() const { return FStyle; }
    void SetStyle(TNUXStyleContent* Value) { FStyle->Assign(Value); }
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);

protected:
    // Hovered or focused.
    virtual bool IsActive();

    void GetContentOffset(TRect& R) override;
    bool GetTransparent() override { return FTransparent; }
    void DrawOpaqueBackground(TCanvas* ACanvas, const TRect& R) override;
    void Paint() override;

private:
    TNUXBorders FBorders{mLeft, mTop, mRight, mBottom};
    TNUXStyleContent* FStyle;
    bool FTransparent = false;
};

// --- Controls helper and hover tracking ----------------------------------------------------

class TNUXControlsHelper {
public:
    TNUXControlsHelper() = delete;

    // True when the message was consumed: WM_SETCURSOR when a cursor was
    // set, WM_GESTURENOTIFY and WM_GESTURE always.
    static bool ProcessMessage(TWinControl* AControl, TMessage& Message);
    // crArrow while designing, its provider's answer, else its Cursor.
    static TCursor GetControlCursor(TControl* AControl, const TPoint& AScreenPoint);
    // The control the touch gesture in progress goes to.
    static TControl* GestureTarget() { return FGestureTarget; }

private:
    // The target still stands in the window that chose it: a control freed
    // during its gesture is forgotten rather than reached.
    static bool IsGestureTargetOf(TWinControl* AWindow);

    static inline TControl* FGestureTarget = nullptr;
    static inline TWinControl* FGestureWindow = nullptr;
};

// The hovered controls: a control enters at the mouse move that adds it,
// and leaves (MouseLeave after it left the list) at the first 50 ms tick at
// which the mouse is no longer at it.
class TNUXMouseTracking : public TNUXTimerList {
    DECLARE_CLASS(TNUXMouseTracking, TNUXTimerList)
public:
    TNUXMouseTracking();
    bool Contains(TObject* AItem) const;

protected:
    bool CanAdd(TObject* AItem) override;
    void DoTimerItem(TObject* AItem) override;
};

// Made on first use.
TNUXMouseTracking* GetMouseTracking();
// The control leaves the tracker without MouseLeave; never makes it.
void MouseTrackingRemove(TObject* AControl);

// --- Image list ----------------------------------------------------------------------------

// Draws its images through a 32-bit alpha layer: in a list that is not
// 32-bit, magenta is transparent.
class TNUXImageList : public TImageList {
    DECLARE_CLASS(TNUXImageList, TImageList)
public:
    using TImageList::TImageList;

    // Clears the list; unless the bitmap is empty, its 32-bit copy (one of
    // fewer bits with magenta transparent and the rest opaque) makes the
    // list 32-bit without masks and is cut into its images.
    void LoadFromBitmap(TBitmap* ABitmap);
    // A bitmap resource.
    void LoadFromResource(HINSTANCE AInstance, const UnicodeString& AName);
    // Appends an icon resource.
    void AddIconFromResource(HINSTANCE AInstance, const UnicodeString& AName);

protected:
    void DoDraw(Integer Index, TCanvas* Canvas, Integer X, Integer Y, Cardinal Style, bool Enabled = true) override;
};

// --- Routines ------------------------------------------------------------------------------

// Owned and parented by AParent, with the bounds, Align and Anchors set in
// that order.
TControl* CreateControl(TClass AClass, TWinControl* AParent, const TRect& R, TAlign AAlign, TAnchors AAnchors);
template <class T>
T* CreateControl(TWinControl* AParent, const TRect& R, TAlign AAlign = alNone, TAnchors AAnchors = {akLeft, akTop})
{
    return static_cast<T*>(CreateControl(T::StaticClass(), AParent, R, AAlign, AAnchors));
}
using ::SetImageListReference;
using ::IsDropDownShortcut;
inline bool IsDesigning(TComponent* AComponent) { return AComponent->ComponentState().Contains(csDesigning); }
inline bool IsDestroying(TComponent* AComponent) { return AComponent->ComponentState().Contains(csDestroying); }
inline bool IsLoading(TComponent* AComponent) { return AComponent->ComponentState().Contains(csLoading); }

} // namespace v3
