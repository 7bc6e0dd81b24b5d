#pragma once
// The plug-in view of the program's own controls: adapters that wrap one NUX
// control each, bound weakly through the object links (a gone control makes
// every checked call answer E_HANDLE), with the placement record, DPI
// conversion, the event interfaces a plug-in's events handler may answer,
// and the plug-in's form, which keeps its adapter alive until it is freed.
//
// Identifiers of the controls, components and event interfaces spell a short
// name behind "oui" (6F 75 69).
#include "Core/ORVO.Core.Services.Adapters.Classes.h"
#include "Core/ORVO.Core.Services.Adapters.Images.h" // IORVODPIAware
#include "NUX/Base/NUX.Classes.Collections.h"
#include "NUX/UI/NUX.UI.Forms.h"
#include "platform/gfx/DC.h"

// Nonzero is true; all bits set when answered.
using LongBool = Integer;

// --- Records -----------------------------------------------------------------

// 52 bytes: alignment 0 none, 1 top, 2 bottom, 3 left, 4 right, 5 client,
// 6 custom; anchors are four 32-bit Booleans (left, top, right, bottom).
struct TORVOUIControlPlacement {
    Integer Alignment;
    TRect AlignmentMargins;
    TRect Anchors;
    TRect Bounds;
};
static_assert(sizeof(TORVOUIControlPlacement) == 52);

// Zero means no limit.
struct TORVOUIControlPlacementConstraints {
    Integer MaxHeight;
    Integer MaxWidth;
    Integer MinHeight;
    Integer MinWidth;
};
static_assert(sizeof(TORVOUIControlPlacementConstraints) == 16);

// Modifier flags of mouse, keyboard and shortcut events.
inline constexpr Integer ORVOUIModifierAlt = 1;
inline constexpr Integer ORVOUIModifierCtrl = 2;
inline constexpr Integer ORVOUIModifierShift = 4;

// --- Control interfaces ------------------------------------------------------

struct IORVOUIControl : virtual IORVOPropertyList {
    DECLARE_INTERFACE(IORVOUIControl, IORVOPropertyList, "{6F756943-6F6E-7472-6F6C-000000000000}")
    virtual HRESULT GetPlacement(TORVOUIControlPlacement* APlacement) = 0;
    virtual HRESULT GetPlacementConstraints(TORVOUIControlPlacementConstraints* AConstraints) = 0;
    virtual HRESULT SetPlacement(const TORVOUIControlPlacement& APlacement) = 0;
    virtual HRESULT SetPlacementConstraints(const TORVOUIControlPlacementConstraints& AConstraints) = 0;
    virtual HRESULT ClientToScreen(TPoint* APoint) = 0;
    virtual HRESULT ScreenToClient(TPoint* APoint) = 0;
    virtual HRESULT PaintTo(HDC DC, Integer X, Integer Y) = 0;
    virtual HRESULT Invalidate() = 0;
};

struct IORVOUIDPIAwareness : virtual IUnknown {
    DECLARE_INTERFACE(IORVOUIDPIAwareness, IUnknown, "{6F756944-5049-4177-6172-656E65737300}")
    // All bits set for true.
    virtual LongBool GetDPIAware() = 0;
    virtual HRESULT SetDPIAware(LongBool AValue) = 0;
};

struct IORVOUIWinControl : virtual IORVOUIControl {
    DECLARE_INTERFACE(IORVOUIWinControl, IORVOUIControl, "{6F756957-696E-4374-726C-000000000000}")
    virtual HRESULT GetControl(Integer AIndex, const TGUID& IID, void** AObject) = 0;
    virtual Integer GetControlCount() = 0;
    // 0 off the main thread.
    virtual HWND GetHandle() = 0;
    virtual LongBool HasHandle() = 0;
    virtual HRESULT SetFocus() = 0;
};

// The child list of a window-control adapter; never handed to plug-ins.
struct IORVOUIControlContainer : virtual IUnknown {
    DECLARE_INTERFACE(IORVOUIControlContainer, IUnknown, "{5FB0BEF8-F95B-4C05-8F94-F27C95F870F5}")
    virtual void AddChild(IORVOUIControl* AControl) = 0;
    virtual void RemoveChild(IORVOUIControl* AControl) = 0;
};

// --- Event interfaces (answered by the plug-in's events handler) -------------

struct IORVOUIChangeEvents : virtual IUnknown {
    DECLARE_INTERFACE(IORVOUIChangeEvents, IUnknown, "{6F756945-766E-7443-6861-6E6765000000}")
    virtual void OnChanged(IUnknown* Sender) = 0;
};

struct IORVOUIBoundsEvents : virtual IUnknown {
    DECLARE_INTERFACE(IORVOUIBoundsEvents, IUnknown, "{6F756945-766E-7442-6F75-6E6473000000}")
    virtual void OnBoundsChanged(IUnknown* Sender) = 0;
};

struct IORVOUIPopupEvents : virtual IUnknown {
    DECLARE_INTERFACE(IORVOUIPopupEvents, IUnknown, "{6F756945-766E-7450-6F70-757000000000}")
    // True: handled.
    virtual LongBool OnContextPopup(IUnknown* Sender, Integer X, Integer Y) = 0;
};

// Buttons: 0 left, 1 right, 2 middle.
struct IORVOUIMouseEvents : virtual IUnknown {
    DECLARE_INTERFACE(IORVOUIMouseEvents, IUnknown, "{6F756945-766E-744D-6F75-736500000000}")
    virtual void OnMouseDoubleClick(IUnknown* Sender, Integer Button, Integer X, Integer Y, Integer Modifiers) = 0;
    virtual void OnMouseDown(IUnknown* Sender, Integer Button, Integer X, Integer Y, Integer Modifiers) = 0;
    virtual void OnMouseLeave(IUnknown* Sender) = 0;
    virtual void OnMouseMove(IUnknown* Sender, Integer X, Integer Y, Integer Modifiers) = 0;
    virtual void OnMouseUp(IUnknown* Sender, Integer Button, Integer X, Integer Y, Integer Modifiers) = 0;
};

struct IORVOUIMouseWheelEvents : virtual IUnknown {
    DECLARE_INTERFACE(IORVOUIMouseWheelEvents, IUnknown, "{6F756945-766E-744D-6F75-736557686C00}")
    // True: handled.
    virtual LongBool OnMouseWheel(IUnknown* Sender, Integer WheelDelta, Integer X, Integer Y, Integer Modifiers) = 0;
};

struct IORVOUIKeyboardEvents : virtual IUnknown {
    DECLARE_INTERFACE(IORVOUIKeyboardEvents, IUnknown, "{6F756945-766E-744B-6579-626F61726400}")
    virtual void OnEnter(IUnknown* Sender) = 0;
    virtual void OnExit(IUnknown* Sender) = 0;
    virtual void OnKeyDown(IUnknown* Sender, Word& Key, Integer Modifiers) = 0;
    virtual void OnKeyPress(IUnknown* Sender, char16_t& Key) = 0;
    virtual void OnKeyUp(IUnknown* Sender, Word& Key, Integer Modifiers) = 0;
};

struct IORVOUIDrawEvents : virtual IUnknown {
    DECLARE_INTERFACE(IORVOUIDrawEvents, IUnknown, "{6F756945-766E-7444-7261-770000000000}")
    virtual void OnDraw(IUnknown* Sender, HDC DC, const TRect& R) = 0;
};

struct IORVOUIWndProcEvents : virtual IUnknown {
    DECLARE_INTERFACE(IORVOUIWndProcEvents, IUnknown, "{6F756957-6E64-5072-6F63-45766E747300}")
    // True ends the message's processing.
    virtual LongBool OnBeforeWndProc(Cardinal Message, NativeInt WParam, NativeInt LParam, NativeInt& Result) = 0;
    virtual void OnAfterWndProc(Cardinal Message, NativeInt WParam, NativeInt LParam, NativeInt& Result) = 0;
};

// --- Form interfaces ---------------------------------------------------------

struct IORVOUIForm : virtual IORVOUIWinControl {
    DECLARE_INTERFACE(IORVOUIForm, IORVOUIWinControl, "{6F756946-6F72-6D00-0000-000000000000}")
    virtual HRESULT Close() = 0;
    virtual HRESULT GetFocusedControl(IORVOUIWinControl** AControl) = 0;
    virtual HRESULT Localize() = 0;
    virtual HRESULT Release(LongBool APostponed) = 0;
    // -1 when refused.
    virtual Integer ShowModal() = 0;
};

struct IORVOUIFormEvents : virtual IUnknown {
    DECLARE_INTERFACE(IORVOUIFormEvents, IUnknown, "{6F756946-6F72-6D45-7665-6E7473000000}")
    virtual void OnActivated(IORVOUIForm* Sender) = 0;
    virtual void OnDeactivated(IORVOUIForm* Sender) = 0;
    virtual void OnCreated(IORVOUIForm* Sender) = 0;
    virtual void OnDestroyed(IORVOUIForm* Sender) = 0;
    virtual void OnCloseQuery(IORVOUIForm* Sender, LongBool& CanClose) = 0;
    virtual void OnLocalize(IORVOUIForm* Sender) = 0;
    virtual void OnShortCut(IORVOUIForm* Sender, Integer Key, Integer Modifiers, LongBool& Handled) = 0;
};

struct IORVOUIFormEvents2 : virtual IUnknown {
    DECLARE_INTERFACE(IORVOUIFormEvents2, IUnknown, "{6F756946-6F72-6D45-7665-6E7473320000}")
    virtual void OnChangeScale(IORVOUIForm* Sender, Integer M, Integer D) = 0;
};

// What AFunc answers once the access check AAccess passed, else the check's
// failure.
template <class F>
HRESULT CheckedCall(HRESULT AAccess, F&& AFunc)
{
    return Failed(AAccess) ? AAccess : Guarded(std::forward<F>(AFunc));
}

// --- Adapters ----------------------------------------------------------------

// The events handler is asked for each event interface when the event
// happens, so it may answer any subset of them.
class TORVOUIComponent : public TORVOMappedObjectAdapter {
    DECLARE_CLASS(TORVOUIComponent, TORVOMappedObjectAdapter)
public:
    TORVOUIComponent(IUnknown* AEventsHandler, TComponent* AOwner);
    // Creates and binds the wrapped object, runs Construct, then binds the
    // ids of MapProperties.
    void AfterConstruction() override;

protected:
    // The construction steps that need the wrapped object (bound).
    virtual void Construct() {}
    // The object to wrap, with AOwner as its component owner.
    virtual TObject* CreateControl(TComponent* AOwner) { return nullptr; }
    // Binds the ids every adapter of the class serves; runs after the rest
    // of the construction.
    virtual void MapProperties() {}
    // Construct or MapProperties raised: lets go of the wrapped object.
    virtual void ConstructionFailed();

    // The handler's event interface I, or nil.
    template <class I>
    TComPtr<I> Events() const
    {
        TComPtr<I> events;
        if (FEventsHandler)
            Supports(FEventsHandler.Get(), events);
        return events;
    }

    TComPtr<IUnknown> FEventsHandler;
    TComponent* FOwner;
};

// A windowless or windowed NUX control.
class TORVOUIControl : public TORVOUIComponent,
                       public virtual IORVOUIControl,
                       public virtual IORVOUIDPIAwareness,
                       public virtual IORVODPIAware {
    DECLARE_CLASS(TORVOUIControl, TORVOUIComponent)
public:
    using TORVOUIComponent::TORVOUIComponent;
    // Detaches on the main thread, waiting for it when released elsewhere.
    void BeforeDestruction() override;

    HRESULT GetPlacement(TORVOUIControlPlacement* APlacement) override;
    HRESULT GetPlacementConstraints(TORVOUIControlPlacementConstraints* AConstraints) override;
    HRESULT SetPlacement(const TORVOUIControlPlacement& APlacement) override;
    HRESULT SetPlacementConstraints(const TORVOUIControlPlacementConstraints& AConstraints) override;
    HRESULT ClientToScreen(TPoint* APoint) override;
    HRESULT ScreenToClient(TPoint* APoint) override;
    HRESULT PaintTo(HDC DC, Integer X, Integer Y) override;
    HRESULT Invalidate() override;

    LongBool GetDPIAware() override { return FDPIAware ? -1 : 0; }
    HRESULT SetDPIAware(LongBool AValue) override;
    Integer GetDPI() override { return Scale(96); }
    HRESULT SetDPI(Integer) override { return E_NOTIMPL; }

    TControl* Control() const { return static_cast<TControl*>(FObjectRef); }

protected:
    // Plug-in units to pixels of the control and back: identity when the
    // adapter is DPI-aware or the control has no scale factor.
    Integer Scale(Integer AValue) const;
    Integer Revert(Integer AValue) const;
    TPoint Scale(const TPoint& AValue) const { return {Scale(AValue.X), Scale(AValue.Y)}; }
    TPoint Revert(const TPoint& AValue) const { return {Revert(AValue.X), Revert(AValue.Y)}; }
    TRect Scale(const TRect& R) const { return {Scale(R.Left), Scale(R.Top), Scale(R.Right), Scale(R.Bottom)}; }
    TRect Revert(const TRect& R) const { return {Revert(R.Left), Revert(R.Top), Revert(R.Right), Revert(R.Bottom)}; }

    void Construct() override;
    void ConstructionFailed() override;
    virtual void Hook();
    virtual void Unhook();
    // Unhooks and unbinds a live control; window controls then release
    // their children.
    virtual void Detach();
    virtual void WindowProc(TMessage& AMessage);
    // Bounds messages, then the control's own procedure.
    void PlainWindowProc(TMessage& AMessage);
    virtual void DoPaintTo(HDC DC, Integer X, Integer Y);
    virtual void DoSetPlacement(const TORVOUIControlPlacement& APlacement);

    TComPtr<IUnknown> DoGetValueAsObject(Integer AID) override;
    void DoSetValueAsObject(Integer AID, IUnknown* AValue, HRESULT& AResult) override;
    void MapProperties() override;

    IUnknown* Sender() { return static_cast<IORVOUIControl*>(this); }
    void DoBoundsChanged();
    // The control's change, click or state event, as the handler's OnChanged.
    void ControlChanged(TObject*);

    bool FDPIAware = false;
    TWndMethod FPrevWndProc;
    // Messages of the control being handled now.
    Integer FMessageDepth = 0;

private:
    TComPtr<IUnknown> GetParentAdapter() const;
    void SetParentAdapter(IUnknown* AValue);

    void ControlBoundsChanged(TObject*) { DoBoundsChanged(); }
    void ControlContextPopup(TObject*, TPoint MousePos, bool& Handled);
    void ControlMouseDown(TObject*, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
    void ControlMouseLeave(TObject*);
    void ControlMouseMove(TObject*, TShiftState Shift, Integer X, Integer Y);
    void ControlMouseUp(TObject*, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
    void ControlMouseWheel(TObject*, TShiftState Shift, Integer WheelDelta, TPoint MousePos, bool& Handled);
};

// A windowed control: keeps its child adapters alive and may pass its
// messages to the handler's window-procedure events.
class TORVOUIWinControl : public TORVOUIControl,
                          public virtual IORVOUIWinControl,
                          public virtual IORVOUIControlContainer {
    DECLARE_CLASS(TORVOUIWinControl, TORVOUIControl)
public:
    using TORVOUIControl::TORVOUIControl;

    HRESULT GetControl(Integer AIndex, const TGUID& IID, void** AObject) override;
    Integer GetControlCount() override { return Integer(FControls.size()); }
    HWND GetHandle() override;
    LongBool HasHandle() override;
    HRESULT SetFocus() override;

    void AddChild(IORVOUIControl* AControl) override;
    void RemoveChild(IORVOUIControl* AControl) override;

    TWinControl* WinControl() const { return static_cast<TWinControl*>(FObjectRef); }

protected:
    void Construct() override;
    void Hook() override;
    void Unhook() override;
    void Detach() override;
    void WindowProc(TMessage& AMessage) override;
    void DoGetValueAsVariant(Integer AID, Variant& AValue, HRESULT& AResult) override;

    TComPtr<IORVOUIWndProcEvents> FMessageHandler;
    std::vector<TComPtr<IORVOUIControl>> FControls;

private:
    void ControlEnter(TObject*);
    void ControlExit(TObject*);
    void ControlKeyDown(TObject*, Word& Key, TShiftState Shift);
    void ControlKeyPress(TObject*, char16_t& Key);
    void ControlKeyUp(TObject*, Word& Key, TShiftState Shift);
};

// The modifier flags of a shift state.
Integer ShiftStateToORVOUIModifiers(TShiftState AShift);

// --- The plug-in's form --------------------------------------------------------

using TChangeScaleEvent = TEvent<void(TObject* Sender, Integer M, Integer D)>;
using TShortCutEvent = TEvent<void(TMessage& Message, bool& Handled)>;

class TORVOUIForm : public TNUXLocalizableForm {
    DECLARE_CLASS(TORVOUIForm, TNUXLocalizableForm)
public:
    // Without form resource; embedded as a child of AOwnerWindow's window
    // when AUseOwnerAsParent.
    TORVOUIForm(HWND AOwnerWindow, bool AUseOwnerAsParent);

    bool CloseByEscape() const { return FCloseByEscape; }
    void SetCloseByEscape(bool Value) { FCloseByEscape = Value; }
    // In 96-DPI units; kept as padding inside the form.
    Integer BorderWidth() const;
    void SetBorderWidth(Integer Value);
    void Localize() override;
    bool IsShortCut(TMessage& Message) override;

    TChangeScaleEvent OnChangeScale;
    TShortCutEvent OnShortCut;
    TNotifyEvent OnLocalize;

protected:
    bool CanCloseByEscape() override { return FCloseByEscape; }
    void CreateParams(TCreateParams& Params) override;
    void ChangeScale(Integer M, Integer D, bool IsDpiChange) override;
    void DoShow() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    bool FCloseByEscape = false;
    bool FUseOwnerAsParent;
    Integer FBorderWidth = 0;
};

class TORVOUIFormControl : public TORVOUIWinControl, public virtual IORVOUIForm {
    DECLARE_CLASS(TORVOUIFormControl, TORVOUIWinControl)
public:
    TORVOUIFormControl(IUnknown* AEventsHandler, HWND AOwnerWindow, bool AUseOwnerAsParent);

    HRESULT Close() override;
    HRESULT GetFocusedControl(IORVOUIWinControl** AControl) override;
    HRESULT Localize() override;
    HRESULT Release(LongBool APostponed) override;
    Integer ShowModal() override;

    TORVOUIForm* Form() const { return static_cast<TORVOUIForm*>(FObjectRef); }

protected:
    TObject* CreateControl(TComponent* AOwner) override;
    // Keeps itself alive until the form is destroyed.
    void Construct() override;
    void Hook() override;
    void Unhook() override;
    void DoSetPlacement(const TORVOUIControlPlacement& APlacement) override;
    void DoGetValueAsVariant(Integer AID, Variant& AValue, HRESULT& AResult) override;
    void DoSetValueAsVariant(Integer AID, const Variant& AValue, HRESULT& AResult) override;
    void MapProperties() override;

private:
    IORVOUIForm* FormSender() { return static_cast<IORVOUIForm*>(this); }
    void FormActivate(TObject*);
    void FormDeactivate(TObject*);
    void FormChangeScale(TObject*, Integer M, Integer D);
    void FormCloseQuery(TObject*, bool& CanClose);
    void FormDestroy(TObject*);
    void FormLocalize(TObject*);
    void FormShortCut(TMessage& Message, bool& Handled);

    HWND FOwnerWindow;
    bool FUseOwnerAsParent;
    bool FReleaseRequested = false;
};
