#pragma once
// The bases of every NUX control: TNUXGraphicControl (windowless) and
// TNUXCustomControl (windowed) with a DPI scale factor that follows the
// parent and every scale change, margins and padding that scale with it,
// hover tracking by one global 50 ms poll, cursors through an interface,
// transparent or opaque background painting and repaint on resource and font
// changes; TNUXContainer, a bordered, styled content area; the controls
// helper, the wheel settings, the options base and free helper routines.
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Base/NUX.Classes.h"
#include "NUX/Base/NUX.Geometry.h"
#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "NUX/UI/NUX.UI.Styles.h"
#include "platform/classes/Units.h"
#include "platform/vcl/Controls.h"

class TCustomForm;

// Shutdown frees the global mouse-tracking list.
extern const TUnit NUXUIBaseControlsUnit;

// Sent by a control to itself around a scale change (and by the form-scaling
// helper to every control of a form); brackets nest.
inline constexpr UINT WM_NUX_SCALECHANGING = 0xBF00;
inline constexpr UINT WM_NUX_SCALECHANGED = 0xBF01;

using TNUXGetHintEvent = TEvent<void(TObject* Sender, Integer X, Integer Y, UnicodeString& AHint)>;
using TNUXCustomDrawEvent = TEvent<void(TObject* Sender, TCanvas* ACanvas, const TRect& R, bool& AHandled)>;

// --- Interfaces ------------------------------------------------------------------

struct INUXMouseTracking : virtual IUnknown {
    DECLARE_INTERFACE(INUXMouseTracking, IUnknown, "{9E0DF94E-677A-4ACC-BA24-92B85107FBC7}")
    virtual bool IsMouseAtControl() = 0;
    virtual void MouseEnter() = 0;
    virtual void MouseLeave() = 0;
};

struct INUXCursorProvider : virtual IUnknown {
    DECLARE_INTERFACE(INUXCursorProvider, IUnknown, "{98BAFCBB-C630-429F-B326-07063442A016}")
    // P in the control's client coordinates; crDefault lets others decide.
    virtual TCursor GetCursor(const TPoint& P) = 0;
};

struct INUXControl : virtual INUXScaleFactor {
    DECLARE_INTERFACE(INUXControl, INUXScaleFactor, "{E1B54B5D-756D-4798-9CAD-AE01265E2DAE}")
    virtual void InvalidateRect(const TRect& R) = 0;
    virtual void Update() = 0;
};

struct INUXFocusableControl : virtual IUnknown {
    DECLARE_INTERFACE(INUXFocusableControl, IUnknown, "{E723BFBC-98F5-491A-884A-76CDE88D875E}")
    virtual bool CanFocus() = 0;
    virtual void SetFocus() = 0;
};

struct INUXPopup : virtual IUnknown {
    DECLARE_INTERFACE(INUXPopup, IUnknown, "{EDDF3E8C-C4DA-4AE7-9CED-78F068DDB8AE}")
    // Opens under the rectangle (screen coordinates).
    virtual void PopupUnderControl(const TRect& ControlRect) = 0;
};

// --- Padding and margins -----------------------------------------------------------

// Four DPI-scalable sides. Property indexes: 0 Bottom, 1 Left, 2 Right, 3 Top.
class TNUXPadding : public TPersistent {
    DECLARE_CLASS(TNUXPadding, TPersistent)
public:
    explicit TNUXPadding(Integer ADefaultValue = 0);

    // The four values from another padding (not Scalable), then DoChanged.
    void Assign(TPersistent* Source) override;
    // Each side times the factor, rounded half to even; unchanged when not
    // Scalable or at 1:1.
    TRect GetScaledMargins(const TNUXScaleFactor* AScaleFactor) const;
    // Whether an owner stores the object at all.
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
    bool Scalable() const { return FScalable; }
    void SetScalable(bool Value);
    // Left, top, right, bottom.
    TRect Margins() const { return {Left(), Top(), Right(), Bottom()}; }
    void SetMargins(const TRect& Value);

    const TNotifyEvent& OnChanged() const { return FOnChanged; }
    void SetOnChanged(const TNotifyEvent& e) { FOnChanged = e; }

protected:
    virtual void DoChanged();

private:
    bool AllEqual() const { return FData[0] == FData[1] && FData[1] == FData[2] && FData[2] == FData[3]; }
    bool IsAllStored() const { return AllEqual() && FData[0] != FDefaultValue; }
    bool IsValueStored(Integer Index) const { return FData[Index] != FDefaultValue && !AllEqual(); }

    Integer FData[4];
    Integer FDefaultValue;
    bool FScalable = true;
    TNotifyEvent FOnChanged;
};

// Outer margins of a control (default 3).
class TNUXMargins : public TNUXPadding {
    DECLARE_CLASS(TNUXMargins, TNUXPadding)
public:
    using TNUXPadding::TNUXPadding;
};

// --- Windowless base ---------------------------------------------------------------

class TNUXGraphicControl : public TGraphicControl,
                           public virtual INUXResourceChangeListener,
                           public virtual INUXObjectLinksSupport,
                           public virtual INUXMouseTracking,
                           public virtual INUXCursorProvider,
                           public virtual INUXControl {
    DECLARE_CLASS(TNUXGraphicControl, TGraphicControl)
public:
    explicit TNUXGraphicControl(TComponent* AOwner);
    ~TNUXGraphicControl() override;
    void AfterConstruction() override;
    void BeforeDestruction() override;

    void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
    void SetParent(TWinControl* AParent) override;

    // INUXScaleFactor, INUXControl.
    TNUXScaleFactor* GetScaleFactor() override { return FScaleFactor; }
    TNUXScaleFactor* ScaleFactor() const { return FScaleFactor; }
    // R in client coordinates, on the parent's window.
    void InvalidateRect(const TRect& R) override;
    void Update() override { TGraphicControl::Update(); }

    // INUXMouseTracking: the capture holder counts as hovered wherever the
    // mouse is.
    bool IsMouseAtControl() override;
    void MouseEnter() override;
    void MouseLeave() override;
    bool MouseInControl() const { return FMouseInControl; }
    // INUXCursorProvider: the control's Cursor.
    TCursor GetCursor(const TPoint& P) override;
    // INUXResourceChangeListener.
    void ResourceChanged(TNUXResource* AResource) override;

    TNUXMargins* Margins() const { return FMargins; }
    void SetMargins(TNUXMargins* Value) { FMargins->Assign(Value); }

    const TNotifyEvent& OnBoundsChanged() const { return FOnBoundsChanged; }
    void SetOnBoundsChanged(const TNotifyEvent& e) { FOnBoundsChanged = e; }
    const TNUXGetHintEvent& OnGetHint() const { return FOnGetHint; }
    void SetOnGetHint(const TNUXGetHintEvent& e) { FOnGetHint = e; }


protected:
    virtual bool GetTransparent() { return false; }
    virtual void SetTargetDPI(Integer AValue) {}
    void UpdateTransparency();

    void ChangeScale(Integer M, Integer D, bool IsDpiChange) override;
    void Loaded() override;
    void Dispatch(TMessage& Message) override;
    void WMMouseMove(TMessage& Message) override;
    void CMEnabledChanged(TMessage& Message) override;
    void CMFontChanged(TMessage& Message) override;
    void CMTextChanged(TMessage& Message) override;
    void CMMouseEnter(TMessage& Message) override;
    void CMMouseLeave(TMessage& Message) override;
    void CMHintShow(TMessage& Message) override;

private:
    bool IsMarginsStored() const { return FMargins->IsStored(); }
    void MarginsChanged(TObject* Sender);

    TNUXMargins* FMargins;
    bool FMouseInControl = false;
    TNUXScaleFactor* FScaleFactor;
    TNotifyEvent FOnBoundsChanged;
    TNUXGetHintEvent FOnGetHint;
};

// --- Windowed base -----------------------------------------------------------------

// Not one with version 3's: FocusOnClick here focuses on the button message, before MouseDown.
class TNUXCustomControl : public TCustomControl,
                          public virtual INUXResourceChangeListener,
                          public virtual INUXObjectLinksSupport,
                          public virtual INUXMouseTracking,
                          public virtual INUXLocalizableComponent,
                          public virtual INUXFocusableControl,
                          public virtual INUXCursorProvider,
                          public virtual INUXControl {
    DECLARE_CLASS(TNUXCustomControl, TCustomControl)
public:
    explicit TNUXCustomControl(TComponent* AOwner);
    ~TNUXCustomControl() override;
    // Makes the padding (CreatePadding) and sets the opaque style.
    void AfterConstruction() override;
    void BeforeDestruction() override;

    void SetParent(TWinControl* AParent) override;
    void Invalidate() override;
    void ScaleForPPI(Integer NewPPI) override;

    // INUXScaleFactor, INUXControl.
    TNUXScaleFactor* GetScaleFactor() override { return FScaleFactor; }
    TNUXScaleFactor* ScaleFactor() const { return FScaleFactor; }
    void InvalidateRect(const TRect& R) override;
    void Update() override { TCustomControl::Update(); }
    // INUXFocusableControl.
    bool CanFocus() override { return TCustomControl::CanFocus(); }
    void SetFocus() override { TCustomControl::SetFocus(); }
    // INUXMouseTracking.
    bool IsMouseAtControl() override;
    void MouseEnter() override;
    void MouseLeave() override;
    bool IsHovered() const { return FIsHovered; }
    // INUXCursorProvider: the control's Cursor.
    TCursor GetCursor(const TPoint& P) override;
    // INUXResourceChangeListener.
    void ResourceChanged(TNUXResource* AResource) override;
    // INUXLocalizableComponent: remembers the language section.
    void Localize(const UnicodeString& ASection) override;
    // Applies the current language to the control under its owner's section.
    void Localize();
    // The section given to Localize, else the one of the ownership path.
    UnicodeString LangSection();

    TNUXMargins* Margins() const { return FMargins; }
    void SetMargins(TNUXMargins* Value) { FMargins->Assign(Value); }
    TNUXPadding* Padding() const { return FPadding; }
    void SetPadding(TNUXPadding* Value) { FPadding->Assign(Value); }
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    bool FocusOnClick() const { return FFocusOnClick; }
    void SetFocusOnClick(bool Value) { FFocusOnClick = Value; }

    const TNUXGetHintEvent& OnGetHint() const { return FOnGetHint; }
    void SetOnGetHint(const TNUXGetHintEvent& e) { FOnGetHint = e; }

    void WndProc(TMessage& Message) override;


protected:
    virtual TNUXPadding* CreatePadding();
    virtual void GetContentOffsets(TRect& R) { R = {}; }
    virtual bool GetTransparent() { return FTransparent; }
    virtual void DrawOpaqueBackground(TCanvas* ACanvas, const TRect& R);
    virtual void DrawTransparentBackground(HDC DC, const TRect& R);
    virtual void FocusChanged() {}
    // Run by a mouse press when FocusOnClick is on.
    virtual void SetFocusOnClick();
    virtual void SetTargetDPI(Integer AValue) {}
    void UpdateTransparency();

    void AdjustClientRect(TRect& Rect) override;
    void ChangeScale(Integer M, Integer D, bool IsDpiChange) override;
    void Loaded() override;
    void PaintWindow(HDC DC) override;
    void Dispatch(TMessage& Message) override;

    void WMPaint(TMessage& Message) override;
    void WMEraseBkgnd(TMessage& Message) override;
    void WMSize(TMessage& Message) override;
    void WMSetFocus(TMessage& Message) override;
    void WMKillFocus(TMessage& Message) override;
    void WMMouseMove(TMessage& Message) override;
    void WMLButtonDown(TMessage& Message) override;
    void WMRButtonDown(TMessage& Message) override;
    void WMMButtonDown(TMessage& Message) override;
    void CMEnabledChanged(TMessage& Message) override;
    void CMFontChanged(TMessage& Message) override;
    void CMMouseEnter(TMessage& Message) override;
    void CMMouseLeave(TMessage& Message) override;
    void CMHintShow(TMessage& Message) override;

private:
    // 0xBF00 and 0xBF01 around f.
    template <class F>
    void InScaleChange(F&& f);
    void ApplyMargins();
    bool IsMarginsStored() const { return FMargins->IsStored(); }
    bool IsPaddingStored() const { return FPadding->IsStored(); }
    void MarginsChanged(TObject* Sender);
    void PaddingChanged(TObject* Sender) { ResourceChanged(nullptr); }

    bool FFocusOnClick = false;
    bool FIsHovered = false;
    UnicodeString FLangSection;
    TNUXMargins* FMargins;
    TNUXPadding* FPadding = nullptr;
    Integer FScaleChangeCount = 0;
    bool FScaleChangeState = false;
    TNUXScaleFactor* FScaleFactor;
    bool FTransparent = false;
    TNUXGetHintEvent FOnGetHint;
};

// A bordered, styled content area: the base of panels and group boxes.
class TNUXContainer : public TNUXCustomControl {
    DECLARE_CLASS(TNUXContainer, TNUXCustomControl)
public:
    explicit TNUXContainer(TComponent* AOwner);
    ~TNUXContainer() override;
    void AfterConstruction() override;

    TNUXBorders Borders() const { return FBorders; }
    void SetBorders(TNUXBorders Value);
    TNUXStyleContent* Style() const { return FStyle; }
    void SetStyle(TNUXStyleContent* Value) { FStyle->Assign(Value); }

protected:
    virtual TNUXStyleContent* CreateStyle();
    // Hovered or focused.
    virtual bool IsHighlighted();

    void DrawOpaqueBackground(TCanvas* ACanvas, const TRect& R) override;
    void GetContentOffsets(TRect& R) override;
    void Paint() override;
    void SetTargetDPI(Integer AValue) override;

private:
    TNUXBorders FBorders{mLeft, mTop, mRight, mBottom};
    TNUXStyleContent* FStyle = nullptr;
};

// --- Controls helper -----------------------------------------------------------------

class TNUXControlsHelper {
public:
    TNUXControlsHelper() = delete;

    // A new parent, or the control is being read from a stream.
    static bool CanSetParent(TControl* AControl, TWinControl* ANewParent);
    // AOwner or the nearest of its owners that gives a scale factor.
    static bool GetScaleFactor(TComponent* AOwner, TComPtr<INUXScaleFactor>& AIntf);
    static bool IsChildOrSelf(TControl* AParent, TControl* AControl);
    // Cursor messages of the caller's window; true when handled.
    static bool ProcessMessage(TWinControl* ACaller, TMessage& Message);
    // The outermost bracket of a scale change: window made, alignment off,
    // auto-size saved in AState and off, children moved by their anchors.
    static void ScaleChanging(TWinControl* AControl, bool& AState);
    static void ScaleChanged(TWinControl* AControl, bool& AState);
    // The control follows its new parent's scale factor.
    static void UpdateScaleFactorOnParentChange(TControl* AControl);
};

// --- Mouse tracking --------------------------------------------------------------------

// The hovered controls: each is asked every 50 ms whether the mouse is still
// there, and leaves the list (then hears MouseLeave) when it is not.
class TNUXMouseTracking : public TNUXTimerList<INUXMouseTracking*> {
    DECLARE_CLASS(TNUXMouseTracking, TNUXTimerList<INUXMouseTracking*>)
public:
    TNUXMouseTracking();
    // The object, when it tracks the mouse, leaves the list without MouseLeave.
    void RemoveOwner(TObject* AOwnerObject);
    bool Contains(INUXMouseTracking* AItem) const { return FList.Contains(AItem); }

protected:
    void DoAdding(INUXMouseTracking* const& AItem) override;
    void TimerObject(INUXMouseTracking* const& AItem) override;
};

// Created on first use.
TNUXMouseTracking* GetMouseTracking();
namespace detail {
// Without creating it.
TNUXMouseTracking* MouseTrackingIfExists();
} // namespace detail

// --- Wheel and options -------------------------------------------------------------------

class TNUXMouseWheel {
public:
    TNUXMouseWheel() = delete;
    // Lines per notch with Ctrl, else Alt, else none held; 0 or less: the
    // system's setting.
    static Integer GetScrollLines(TShiftState AState);

    static inline Integer ScrollLines = 0;
    static inline Integer ScrollLinesAlt = 0;
    static inline Integer ScrollLinesCtrl = 0;
};

// The base of the option sets of compound controls.
class TNUXCustomOptionsPersistent : public TNUXLockablePersistent {
    DECLARE_CLASS(TNUXCustomOptionsPersistent, TNUXLockablePersistent)
protected:
    // Store a different value and signal the changes.
    void SetBooleanFieldValue(bool& AField, bool AValue, TNUXPersistentChanges AChanges);
    void SetIntegerFieldValue(Integer& AField, Integer AValue, TNUXPersistentChanges AChanges);
};

// --- In-place editing parameters -------------------------------------------------------

struct TNUXInplaceInfo {
    TRect Bounds;
    Integer ColumnIndex = 0;
    TWinControl* Parent = nullptr;
    Integer RowIndex = 0;
    TRect TextBounds;
    TNotifyEvent OnApply;
    TNotifyEvent OnCancel;
    TKeyEvent OnKeyDown;
};

// Every control that edits a cell value in place.
struct INUXInplaceControl : virtual IUnknown {
    DECLARE_INTERFACE(INUXInplaceControl, IUnknown, "{494D7949-6E70-6C61-6365-436F6E74726F}")
    virtual UnicodeString InplaceGetValue() = 0;
    virtual bool InplaceIsFocused() = 0;
    // Focus, then select all.
    virtual void InplaceSetFocus() = 0;
    virtual void InplaceSetValue(const UnicodeString& AValue) = 0;
};

// An inner editor window: answers the control it serves.
struct INUXInnerControl : virtual IUnknown {
    DECLARE_INTERFACE(INUXInnerControl, IUnknown, "{8F98096E-7A0D-4D77-82AB-B9724B3C6596}")
    virtual TWinControl* GetOuterControl() = 0;
};

// --- Free routines -----------------------------------------------------------------------

// MK_SHIFT, MK_CONTROL and the button flags of a mouse message.
WPARAM ShiftStateToMouseKeys(TShiftState AShift);
// No design environment exists in these programs: nothing to tell.
inline void NotifyDesigner(TPersistent*) {}
// Sets the class library's margins object to Left, Top, Right, Bottom of r.
void RectToMargins(const TRect& r, TMargins* margins);
// The scroll delta that brings ATop..ABottom into the view.
Integer CalcMakeVisibleDelta(Integer ATop, Integer ABottom, Integer AViewTop, Integer AViewBottom);
bool CheckStartDragImpl(Integer DX, Integer DY);
bool CheckStartDrag(const TPoint& P1, const TPoint& P2);
// The DPI of the monitor at a screen point (the system DPI before Windows 8).
Integer GetPointDPI(const TPoint& P);
// The DPI at the centre of the form's normal placement (or of its client area).
Integer GetFormDPI(TCustomForm* AForm);
Integer CalcWidthWithIndent(const TRect& R, const TNUXScaleFactor* AScaleFactor);
// F4 alone, or Alt+Down.
bool IsDropDownKey(Word Key, TShiftState Shift);
// Exactly AModifiers of Shift, Alt and Ctrl are held.
bool ShiftStateEquals(TShiftState AModifiers, TShiftState AShift);
bool CallCustomDrawEvent(TObject* Sender, TCanvas* ACanvas, const TRect& R, const TNUXCustomDrawEvent& AEvent);
// Owned and parented by AParent.
TControl* CreateControl(TClass AClass, TWinControl* AParent, const TRect& R, TAnchors AAnchors, TAlign AAlign);
template <class T>
T* CreateControl(TWinControl* AParent, const TRect& R, TAnchors AAnchors = {akLeft, akTop}, TAlign AAlign = alNone)
{
    return static_cast<T*>(CreateControl(T::StaticClass(), AParent, R, AAnchors, AAlign));
}
inline void InplaceParamsReset(TNUXInplaceInfo& P)
{
    P = TNUXInplaceInfo{};
}
