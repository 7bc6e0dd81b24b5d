#pragma once
// The class library's controls: TControl (windowless, painted by its parent),
// TWinControl (with a window of platform/win), TGraphicControl and
// TCustomControl (with a canvas and Paint), TScrollingWinControl, the layout
// helpers (margins, padding, size constraints), the control canvas, the
// global Mouse and the window-to-control lookup.
//
// Messages: Perform builds a TMessage and calls WndProc, the overridable first
// look, which ends in Dispatch: one switch per class over the messages it
// handles, each calling a protected virtual handler named after the message;
// anything else goes to the base class's Dispatch and in the end to
// DefaultHandler (windowed controls: the window's default procedure).
// docs/vcl.md has the window creation steps and the layout rules.
#include <unordered_map>
#include <vector>

#include "platform/classes/Component.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/ControlMessages.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/VclTypes.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"

class TControl;
class TWinControl;
class TPopupMenu;
class TDragOperation;

DECLARE_ENUM(TAlign, alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom)
using TAlignSet = TSet<TAlign>;
DECLARE_ENUM(TAnchorKind, akLeft, akTop, akRight, akBottom)
using TAnchors = TSet<TAnchorKind>;
// The anchors an alignment implies.
TAnchors AnchorAlign(TAlign align);

DECLARE_ENUM(TControlStyleItem, csAcceptsControls, csCaptureMouse, csDesignInteractive, csClickEvents, csFramed,
             csSetCaption, csOpaque, csDoubleClicks, csFixedWidth, csFixedHeight, csNoDesignVisible,
             csReplicatable, csNoStdEvents, csDisplayDragImage, csReflector, csActionClient, csMenuEvents,
             csNeedsBorderPaint, csParentBackground, csPannable, csAlignWithMargins, csGestures,
             csPaintBlackOpaqueOnGlass, csOverrideStylePaint, csNeedsDesignDisabledState)
using TControlStyle = TSet<TControlStyleItem>;
DECLARE_ENUM(TControlStateItem, csLButtonDown, csClicked, csPalette, csReadingState, csAlignmentNeeded, csFocusing,
             csCreating, csPaintCopy, csCustomPaint, csDestroyingHandle, csDocking, csDesignerHide, csPanning,
             csRecreating, csAligning, csGlassPaint, csPrintClient)
using TControlState = TSet<TControlStateItem>;
DECLARE_ENUM(TScalingFlag, sfLeft, sfTop, sfWidth, sfHeight, sfFont, sfDesignSize)
using TScalingFlags = TSet<TScalingFlag>;
DECLARE_ENUM(TBiDiMode, bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly)
DECLARE_ENUM(TDragMode, dmManual, dmAutomatic)
DECLARE_ENUM(TDragKind, dkDrag, dkDock)

// Cursor numbers: the predefined ones are negative, crDefault lets the parent
// or the window class decide.
using TCursor = std::int16_t;
inline constexpr TCursor crDefault = 0;
inline constexpr TCursor crNone = -1;
inline constexpr TCursor crArrow = -2;
inline constexpr TCursor crCross = -3;
inline constexpr TCursor crIBeam = -4;
inline constexpr TCursor crSizeNESW = -6;
inline constexpr TCursor crSizeNS = -7;
inline constexpr TCursor crSizeNWSE = -8;
inline constexpr TCursor crSizeWE = -9;
inline constexpr TCursor crUpArrow = -10;
inline constexpr TCursor crHourGlass = -11;
inline constexpr TCursor crDrag = -12;
inline constexpr TCursor crNoDrop = -13;
inline constexpr TCursor crHSplit = -14;
inline constexpr TCursor crVSplit = -15;
inline constexpr TCursor crMultiDrag = -16;
inline constexpr TCursor crSQLWait = -17;
inline constexpr TCursor crNo = -18;
inline constexpr TCursor crAppStart = -19;
inline constexpr TCursor crHelp = -20;
inline constexpr TCursor crHandPoint = -21;
inline constexpr TCursor crSizeAll = -22;
// The system cursor of a predefined number (the arrow for others, 0 for crNone).
HCURSOR DefaultCursorHandle(TCursor cursor);

using TMouseWheelEvent =
    TEvent<void(TObject* Sender, TShiftState Shift, Integer WheelDelta, TPoint MousePos, bool& Handled)>;
using TMouseWheelUpDownEvent = TEvent<void(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled)>;
using TContextPopupEvent = TEvent<void(TObject* Sender, TPoint MousePos, bool& Handled)>;
using TCanResizeEvent = TEvent<void(TObject* Sender, Integer& NewWidth, Integer& NewHeight, bool& Resize)>;
// Scroll bars and what they report (the SB_* codes in this order).
DECLARE_ENUM(TScrollBarKind, sbHorizontal, sbVertical)
DECLARE_ENUM(TScrollCode, scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom,
             scEndScroll)
using TScrollEvent = TEvent<void(TObject* Sender, TScrollCode ScrollCode, Integer& ScrollPos)>;

// Touch gestures a control takes (Gestures.h says how they come), and how.
DECLARE_ENUM(TInteractiveGesture, igZoom, igPan, igRotate, igTwoFingerTap, igPressAndTap)
using TInteractiveGestures = TSet<TInteractiveGesture>;
// igoParentPassthrough: what the control does not take goes to its parent.
DECLARE_ENUM(TInteractiveGestureOption, igoPanSingleFingerHorizontal, igoPanSingleFingerVertical, igoPanInertia,
             igoPanGutter, igoParentPassthrough)
using TInteractiveGestureOptions = TSet<TInteractiveGestureOption>;
DECLARE_ENUM(TInteractiveGestureFlag, gfBegin, gfInertia, gfEnd)
using TInteractiveGestureFlags = TSet<TInteractiveGestureFlag>;
// Gesture identifiers of the events: 256 + the window messages' GID_*.
inline constexpr Integer igiBegin = 257;
inline constexpr Integer igiEnd = 258;
inline constexpr Integer igiZoom = 259;
inline constexpr Integer igiPan = 260;
inline constexpr Integer igiRotate = 261;
inline constexpr Integer igiTwoFingerTap = 262;
inline constexpr Integer igiPressAndTap = 263;

// What a control asks for, unless DoGetGestureOptions answers otherwise.
struct TTouchManager {
    TInteractiveGestures InteractiveGestures;
    TInteractiveGestureOptions InteractiveGestureOptions;
};

// A touch gesture as a control receives it (CM_GESTURE, LParam: this);
// Location in client coordinates, Angle in radians; Distance between the
// fingers of a pan or zoom.
struct TGestureEventInfo {
    Integer GestureID = 0;
    TPoint Location;
    TInteractiveGestureFlags Flags;
    Double Angle = 0;
    Integer Distance = 0;
    TPoint TapLocation;
};

// In-process drag and drop (DragDrop.cpp): a control starts a drag with
// BeginDrag; while it runs the source holds the mouse capture, the control
// under the pointer is asked through DragOver whether it takes the drop, and
// the cursor shows the source's DragCursor or crNoDrop. Releasing the left
// button drops on the last accepting target, Escape or EndDrag(false)
// cancels; the source hears OnEndDrag either way.
DECLARE_ENUM(TDragState, dsDragEnter, dsDragLeave, dsDragMove)

// What is dragged. OnStartDrag may hand its own object (it stays the
// handler's); otherwise the drag makes a TDragControlObject for the source.
class TDragObject : public TObject {
    DECLARE_CLASS(TDragObject, TObject)
public:
    // The cursor over a target that accepts (or refuses) the drop.
    virtual TCursor GetDragCursor(bool Accepted, Integer X, Integer Y);
};

// The drag of a control itself: targets see the control as the source.
class TDragControlObject : public TDragObject {
    DECLARE_CLASS(TDragControlObject, TDragObject)
public:
    explicit TDragControlObject(TControl* Control) : FControl(Control) {}
    TControl* Control() const { return FControl; }
    TCursor GetDragCursor(bool Accepted, Integer X, Integer Y) override;

private:
    TControl* FControl;
};

// Source: the dragged control, or the drag object OnStartDrag handed.
using TDragOverEvent =
    TEvent<void(TObject* Sender, TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept)>;
using TDragDropEvent = TEvent<void(TObject* Sender, TObject* Source, Integer X, Integer Y)>;
using TStartDragEvent = TEvent<void(TObject* Sender, TDragObject*& DragObject)>;
// Target: the control that took the drop, nil when none did.
using TEndDragEvent = TEvent<void(TObject* Sender, TObject* Target, Integer X, Integer Y)>;

// The three states of a check box.
DECLARE_ENUM(TCheckBoxState, cbUnchecked, cbChecked, cbGrayed)

// The parts of a hint "short|long": the short one is all of a hint without "|".
UnicodeString GetShortHint(const UnicodeString& Hint);
UnicodeString GetLongHint(const UnicodeString& Hint);

inline constexpr const char16_t* SParentRequired = u"Control '%s' has no parent window";
inline constexpr const char16_t* SControlParentSetToSelf = u"A control cannot have itself as its parent";
inline constexpr const char16_t* SCannotFocus = u"Cannot focus a disabled or invisible window";

// Key data of key messages to shift state, and the shift state of the keys
// held now (with the mouse buttons).
TShiftState KeyDataToShiftState(LPARAM KeyData);
TShiftState KeyboardStateToShiftState();
// MK_* flags of mouse messages to shift state.
TShiftState MouseKeysToShiftState(WPARAM Keys);

// --- Hook to the form layer --------------------------------------------------

// What controls ask of forms and the application. Forms sets it from its unit
// start-up; without it controls act as if they lay on no form.
class IControlsApplication {
public:
    virtual ~IControlsApplication() = default;
    // The form (nearest, or top-most with topForm) the control lies on, or
    // the control itself when it is a form; nil when there is none.
    virtual TWinControl* ParentForm(TControl* control, bool topForm) = 0;
    // TCustomForm's focus bookkeeping; form is what ParentForm answered.
    virtual void FocusControl(TWinControl* form, TWinControl* control) = 0;
    virtual bool SetFocusedControl(TWinControl* form, TWinControl* control) = 0;
    virtual void DefocusControl(TWinControl* form, TWinControl* control, bool removing) = 0;
    virtual bool KeyPreview(TWinControl* form) = 0;
    // Mouse messages of controls, for hints.
    virtual void HintMouseMessage(TControl* control, TMessage& message) = 0;
    // An exception left a control's window procedure.
    virtual void HandleException(TObject* sender) = 0;
    // The program-wide cursor (crDefault: none) and the handle of a number.
    virtual TCursor ScreenCursor() = 0;
    virtual HCURSOR CursorHandle(TCursor cursor) = 0;
    // A control is being freed; the application forgets it.
    virtual void ControlDestroyed(TControl* control) = 0;
};
void SetControlsApplication(IControlsApplication* app);
IControlsApplication* ControlsApplication();

// --- Layout helpers ----------------------------------------------------------

// Space around a control when its parent aligns it with AlignWithMargins.
class TMargins : public TPersistent {
    DECLARE_CLASS(TMargins, TPersistent)
public:
    explicit TMargins(TControl* Control);
    void Assign(TPersistent* Source) override;

    Integer Left() const { return FLeft; }
    void SetLeft(Integer v) { SetMargin(FLeft, v); }
    Integer Top() const { return FTop; }
    void SetTop(Integer v) { SetMargin(FTop, v); }
    Integer Right() const { return FRight; }
    void SetRight(Integer v) { SetMargin(FRight, v); }
    Integer Bottom() const { return FBottom; }
    void SetBottom(Integer v) { SetMargin(FBottom, v); }
    void SetBounds(Integer ALeft, Integer ATop, Integer ARight, Integer ABottom);
    TControl* Control() const { return FControl; }
    // The control bounds inside the outer rectangle (without AlignWithMargins
    // the rectangle itself).
    void SetControlBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight);
    // Multiplies each side by M / D (MulDiv).
    void ChangeScale(Integer M, Integer D);

    TNotifyEvent OnChange;

protected:
    TMargins(TControl* Control, Integer Default);
    virtual void Change();
    TPersistent* GetOwner() const override;

private:
    void SetMargin(Integer& field, Integer value);
    TControl* FControl;
    Integer FLeft, FTop, FRight, FBottom;
};

// Space inside a window control that alignment leaves free (default 0).
class TPadding : public TMargins {
    DECLARE_CLASS(TPadding, TMargins)
public:
    explicit TPadding(TControl* Control) : TMargins(Control, 0) {}
};

class TSizeConstraints : public TPersistent {
    DECLARE_CLASS(TSizeConstraints, TPersistent)
public:
    explicit TSizeConstraints(TControl* Control) : FControl(Control) {}
    void Assign(TPersistent* Source) override;

    // 0: no limit. Setting one bound past the other moves the other along.
    Integer MaxHeight() const { return FMaxHeight; }
    void SetMaxHeight(Integer v);
    Integer MaxWidth() const { return FMaxWidth; }
    void SetMaxWidth(Integer v);
    Integer MinHeight() const { return FMinHeight; }
    void SetMinHeight(Integer v);
    Integer MinWidth() const { return FMinWidth; }
    void SetMinWidth(Integer v);
    TControl* Control() const { return FControl; }
    void ChangeScale(Integer M, Integer D);

    TNotifyEvent OnChange;

protected:
    virtual void Change();
    TPersistent* GetOwner() const override;

private:
    TControl* FControl;
    Integer FMaxHeight = 0, FMaxWidth = 0, FMinHeight = 0, FMinWidth = 0;
};

// A canvas on the window of a control, or of its parent for windowless
// controls, clipped to the control.
class TControlCanvas : public TCanvas {
    DECLARE_CLASS(TControlCanvas, TCanvas)
public:
    ~TControlCanvas() override;
    TControl* Control() const { return FControl; }
    void SetControl(TControl* Value);
    // Releases the DC the canvas made itself.
    void FreeHandle();
    void UpdateTextFlags() {}

protected:
    void CreateHandle() override;

private:
    TControl* FControl = nullptr;
    HDC FDeviceContext = 0;
    HWND FWindowHandle = 0;
};

// The mouse as a whole. Capture is the window that has it.
class TMouse {
public:
    TPoint CursorPos() const;
    void SetCursorPos(const TPoint& Value) const;
    HWND Capture() const { return GetCapture(); }
    void SetCapture(HWND Value) const;
    Integer DragThreshold() const { return FDragThreshold; }
    void SetDragThreshold(Integer Value) { FDragThreshold = Value; }
    // A drag is past its threshold.
    bool IsDragging() const;
    bool MousePresent() const { return true; }
    bool WheelPresent() const { return true; }
    // The system's lines per wheel notch.
    Integer WheelScrollLines() const;

private:
    Integer FDragThreshold = 5;
};
extern TMouse Mouse;

// --- Controls ----------------------------------------------------------------

// A control's link to its action: caption, enabled state, hint, help and
// visibility follow the action while the control does not set its own.
class TControlActionLink : public TActionLink {
    DECLARE_CLASS(TControlActionLink, TActionLink)
public:
    using TActionLink::TActionLink;

    bool IsCaptionLinked() override;
    bool IsEnabledLinked() override;
    bool IsHelpContextLinked() override;
    bool IsHintLinked() override;
    bool IsVisibleLinked() override;
    bool IsOnExecuteLinked() override;
    void SetCaption(const UnicodeString& Value) override;
    void SetEnabled(bool Value) override;
    void SetHelpContext(Integer Value) override;
    void SetHint(const UnicodeString& Value) override;
    void SetVisible(bool Value) override;
    void SetOnExecute(const TNotifyEvent& Value) override;

protected:
    void AssignClient(TObject* AClient) override;
    TControl* FClient = nullptr;
};

// What alCustom and the alignment order see of one alignment pass.
struct TAlignInfo {
    std::vector<TControl*>* AlignList = nullptr;
    Integer ControlIndex = 0;
    TAlign Align = alNone;
    Integer Scratch = 0;
};

class TControl : public TComponent {
    DECLARE_CLASS(TControl, TComponent)
public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;
    void BeforeDestruction() override;

    // Parent and the controls of the parent.
    TWinControl* Parent() const { return FParent; }
    virtual void SetParent(TWinControl* AParent);
    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* Value) override;

    // Geometry, in the parent's client coordinates.
    Integer Left() const { return FLeft; }
    void SetLeft(Integer Value) { SetBounds(Value, FTop, FWidth, FHeight); }
    Integer Top() const { return FTop; }
    void SetTop(Integer Value) { SetBounds(FLeft, Value, FWidth, FHeight); }
    Integer Width() const { return FWidth; }
    void SetWidth(Integer Value) { SetBounds(FLeft, FTop, Value, FHeight); }
    Integer Height() const { return FHeight; }
    void SetHeight(Integer Value) { SetBounds(FLeft, FTop, FWidth, Value); }
    virtual void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight);
    TRect BoundsRect() const { return {FLeft, FTop, FLeft + FWidth, FTop + FHeight}; }
    void SetBoundsRect(const TRect& R) { SetBounds(R.Left, R.Top, R.Width(), R.Height()); }
    virtual TRect ClientRect() const;
    Integer ClientWidth() const { return ClientRect().Right; }
    void SetClientWidth(Integer Value);
    Integer ClientHeight() const { return ClientRect().Bottom; }
    void SetClientHeight(Integer Value);
    void SetClientSize(const TPoint& Value) { SetClientSizeCore(Value.X, Value.Y); }
    // The screen position of the client area's top-left corner.
    virtual TPoint ClientOrigin() const;
    TPoint ClientToScreen(const TPoint& Point) const;
    TPoint ScreenToClient(const TPoint& Point) const;
    TTouchManager& Touch() { return FTouch; }
    TPoint ClientToParent(const TPoint& Point, TWinControl* AParent = nullptr) const;
    TPoint ParentToClient(const TPoint& Point, TWinControl* AParent = nullptr) const;

    // Showing and state.
    bool Visible() const { return FVisible; }
    virtual void SetVisible(bool Value);
    void Show();
    void Hide() { SetVisible(false); }
    // Visible with every parent showing.
    bool IsVisible() const;
    bool Enabled() const { return GetEnabled(); }
    virtual void SetEnabled(bool Value);
    const UnicodeString& Text() const { return FText; }
    void SetText(const UnicodeString& Value);
    const UnicodeString& Caption() const { return FText; }
    void SetCaption(const UnicodeString& Value) { SetText(Value); }
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool Value);
    TFont* Font() const { return FFont; }
    void SetFont(TFont* Value) { FFont->Assign(Value); }
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool Value);
    const UnicodeString& Hint() const { return FHint; }
    void SetHint(const UnicodeString& Value) { FHint = Value; }
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool Value);
    bool ParentShowHint() const { return FParentShowHint; }
    void SetParentShowHint(bool Value);
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor Value);
    TPopupMenu* PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TPopupMenu* Value);
    Integer HelpContext() const { return FHelpContext; }
    void SetHelpContext(Integer Value) { FHelpContext = Value; }
    TBiDiMode BiDiMode() const { return FBiDiMode; }
    void SetBiDiMode(TBiDiMode Value);
    bool ParentBiDiMode() const { return FParentBiDiMode; }
    void SetParentBiDiMode(bool Value);
    // Only left to right is supported.
    bool UseRightToLeftAlignment() const { return false; }
    bool UseRightToLeftReading() const { return false; }
    TDragMode DragMode() const { return FDragMode; }
    void SetDragMode(TDragMode Value) { FDragMode = Value; }
    TDragKind DragKind() const { return FDragKind; }
    void SetDragKind(TDragKind Value) { FDragKind = Value; }
    TCursor DragCursor() const { return FDragCursor; }
    void SetDragCursor(TCursor Value) { FDragCursor = Value; }
    // Starts a drag with this control as the source: at once, or once the
    // pointer moved Threshold pixels (-1: the mouse's DragThreshold) in x or
    // y. Nothing while another drag runs.
    void BeginDrag(bool Immediate, Integer Threshold = -1);
    // Ends this control's drag: drops on the accepting target or cancels.
    void EndDrag(bool Drop);
    // This control's drag has begun (pending or past its threshold).
    bool Dragging() const;
    // The target's part: fires OnDragDrop (X, Y in this control's client
    // coordinates).
    virtual void DragDrop(TObject* Source, Integer X, Integer Y);
    TControlStyle ControlStyle() const { return FControlStyle; }
    void SetControlStyle(TControlStyle Value) { FControlStyle = Value; }
    TControlState ControlState() const { return FControlState; }
    void SetControlState(TControlState Value) { FControlState = Value; }
    bool MouseCapture() const;
    void SetMouseCapture(bool Value);

    // The action whose caption, state and hint the control takes.
    TBasicAction* Action() const;
    void SetAction(TBasicAction* Value);
    TControlActionLink* ActionLink() const { return FActionLink; }
    // Runs the action, else OnClick.
    virtual void Click();

    // Layout.
    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign Value);
    TAnchors Anchors() const { return FAnchors; }
    void SetAnchors(TAnchors Value);
    bool AutoSize() const { return FAutoSize; }
    virtual void SetAutoSize(bool Value);
    TSizeConstraints* Constraints() const { return FConstraints; }
    void SetConstraints(TSizeConstraints* Value) { FConstraints->Assign(Value); }
    TMargins* Margins() const { return FMargins; }
    void SetMargins(TMargins* Value) { FMargins->Assign(Value); }
    bool AlignWithMargins() const { return FAlignWithMargins; }
    void SetAlignWithMargins(bool Value);
    // Anchor rules: taken from the bounds and the parent's size whenever the
    // control moves, except while AnchorMove is set (alignment, scaling).
    bool AnchorMove() const { return FAnchorMove; }
    void SetAnchorMove(bool Value) { FAnchorMove = Value; }
    void UpdateAnchorRules();
    // Asks the parent to align again with this control first.
    void RequestAlign();
    // Takes the size AutoSize and the constraints allow.
    virtual void AdjustSize();

    // Scaling.
    Integer CurrentPPI() const { return FCurrentPPI; }
    TScalingFlags ScalingFlags() const { return FScalingFlags; }
    void SetScalingFlags(TScalingFlags Value) { FScalingFlags = Value; }
    // Scales bounds, font, margins and constraints by M / D to NewPPI.
    virtual void ScaleForPPI(Integer NewPPI);
    void ScaleBy(Integer M, Integer D);

    // Painting.
    virtual void Invalidate();
    virtual void Update();
    virtual void Repaint();
    void Refresh() { Repaint(); }
    void BringToFront() { SetZOrder(true); }
    void SendToBack() { SetZOrder(false); }

    // Messages. Perform and the window go through WindowProc, which is
    // WndProc unless someone put another procedure in front of it (keeping
    // the old one to pass messages on).
    LRESULT Perform(UINT Msg, WPARAM WParam = 0, LPARAM LParam = 0);
    const TWndMethod& WindowProc() const { return FWindowProc; }
    void SetWindowProc(const TWndMethod& Value) { FWindowProc = Value; }
    virtual void WndProc(TMessage& Message);
    virtual void Dispatch(TMessage& Message);
    virtual void DefaultHandler(TMessage& Message);

    // Component streams.
    void ReadState(TReader* Reader) override;
    void Loaded() override;
    void SetName(const TComponentName& Value) override;

    // Events.
    const TNotifyEvent& OnClick() const { return FOnClick; }
    void SetOnClick(const TNotifyEvent& e) { FOnClick = e; }
    const TNotifyEvent& OnDblClick() const { return FOnDblClick; }
    void SetOnDblClick(const TNotifyEvent& e) { FOnDblClick = e; }
    const TMouseEvent& OnMouseDown() const { return FOnMouseDown; }
    void SetOnMouseDown(const TMouseEvent& e) { FOnMouseDown = e; }
    const TMouseMoveEvent& OnMouseMove() const { return FOnMouseMove; }
    void SetOnMouseMove(const TMouseMoveEvent& e) { FOnMouseMove = e; }
    const TMouseEvent& OnMouseUp() const { return FOnMouseUp; }
    void SetOnMouseUp(const TMouseEvent& e) { FOnMouseUp = e; }
    const TNotifyEvent& OnMouseEnter() const { return FOnMouseEnter; }
    void SetOnMouseEnter(const TNotifyEvent& e) { FOnMouseEnter = e; }
    const TNotifyEvent& OnMouseLeave() const { return FOnMouseLeave; }
    void SetOnMouseLeave(const TNotifyEvent& e) { FOnMouseLeave = e; }
    const TMouseWheelEvent& OnMouseWheel() const { return FOnMouseWheel; }
    void SetOnMouseWheel(const TMouseWheelEvent& e) { FOnMouseWheel = e; }
    const TMouseWheelUpDownEvent& OnMouseWheelDown() const { return FOnMouseWheelDown; }
    void SetOnMouseWheelDown(const TMouseWheelUpDownEvent& e) { FOnMouseWheelDown = e; }
    const TMouseWheelUpDownEvent& OnMouseWheelUp() const { return FOnMouseWheelUp; }
    void SetOnMouseWheelUp(const TMouseWheelUpDownEvent& e) { FOnMouseWheelUp = e; }
    const TContextPopupEvent& OnContextPopup() const { return FOnContextPopup; }
    void SetOnContextPopup(const TContextPopupEvent& e) { FOnContextPopup = e; }
    const TNotifyEvent& OnResize() const { return FOnResize; }
    void SetOnResize(const TNotifyEvent& e) { FOnResize = e; }
    const TCanResizeEvent& OnCanResize() const { return FOnCanResize; }
    void SetOnCanResize(const TCanResizeEvent& e) { FOnCanResize = e; }
    const TDragOverEvent& OnDragOver() const { return FOnDragOver; }
    void SetOnDragOver(const TDragOverEvent& e) { FOnDragOver = e; }
    const TDragDropEvent& OnDragDrop() const { return FOnDragDrop; }
    void SetOnDragDrop(const TDragDropEvent& e) { FOnDragDrop = e; }
    const TStartDragEvent& OnStartDrag() const { return FOnStartDrag; }
    void SetOnStartDrag(const TStartDragEvent& e) { FOnStartDrag = e; }
    const TEndDragEvent& OnEndDrag() const { return FOnEndDrag; }
    void SetOnEndDrag(const TEndDragEvent& e) { FOnEndDrag = e; }

protected:
    friend class TWinControl;
    friend class TControlActionLink;
    friend class TDragOperation;
    void Notification(TComponent* AComponent, TOperation Operation) override;

    virtual bool GetEnabled() const { return FEnabled; }
    virtual void SetZOrder(bool TopMost);
    virtual void SetClientSizeCore(Integer W, Integer H);
    // The size AutoSize asks for; true to take it.
    virtual bool CanAutoSize(Integer& NewWidth, Integer& NewHeight) { return true; }
    virtual bool CanResize(Integer& NewWidth, Integer& NewHeight);
    // AutoSize, constraints and CanResize applied to a new size; false
    // refuses it.
    bool CheckNewSize(Integer& NewWidth, Integer& NewHeight);
    virtual void ConstrainedResize(Integer& MinWidth, Integer& MinHeight, Integer& MaxWidth, Integer& MaxHeight) {}
    virtual void ChangeScale(Integer M, Integer D, bool IsDpiChange);
    void ChangeScale(Integer M, Integer D) { ChangeScale(M, D, false); }
    virtual void Resize();
    virtual void VisibleChanging() {}
    // Invalidates the control's place on the parent's window.
    void InvalidateControl(bool IsVisible, bool IsOpaque);
    virtual void Changed() { Perform(CM_CHANGED, 0, LPARAM(this)); }
    virtual void DoContextPopup(const TPoint& MousePos, bool& Handled);
    virtual void DoGesture(const TGestureEventInfo& EventInfo, bool& Handled) {}
    // The gestures the control takes at a touch: its Touch() settings.
    virtual void DoGetGestureOptions(TInteractiveGestures& Gestures, TInteractiveGestureOptions& Options);
    virtual TPopupMenu* GetPopupMenu() const { return FPopupMenu; }
    virtual void ActionChange(TObject* Sender, bool CheckDefaults);
    virtual void DoActionChange(TObject* Sender);
    virtual TControlActionLink* CreateActionLink();
    void InitiateAction();

    // Drag and drop: whether the drop is taken here (OnDragOver decides;
    // without it nothing is accepted), the source's start (OnStartDrag) and
    // end (OnEndDrag), and the drag of DragMode dmAutomatic at a left press.
    virtual void DragOver(TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept);
    virtual void DoStartDrag(TDragObject*& DragObject);
    virtual void DoEndDrag(TObject* Target, Integer X, Integer Y);
    virtual void BeginAutoDrag();

    virtual void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
    virtual void MouseMove(TShiftState Shift, Integer X, Integer Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
    virtual void DblClick();
    // OnMouseWheel; unhandled turns count up to whole notches, each one
    // going to DoMouseWheelDown or DoMouseWheelUp.
    virtual bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, const TPoint& MousePos);
    virtual bool DoMouseWheelDown(TShiftState Shift, const TPoint& MousePos);
    virtual bool DoMouseWheelUp(TShiftState Shift, const TPoint& MousePos);
    virtual void MouseEnter() {}
    virtual void MouseLeave() {}

    // Handlers of what every control handles.
    virtual void WMLButtonDown(TMessage& Message);
    virtual void WMLButtonDblClk(TMessage& Message);
    virtual void WMLButtonUp(TMessage& Message);
    virtual void WMRButtonDown(TMessage& Message);
    virtual void WMRButtonDblClk(TMessage& Message);
    virtual void WMRButtonUp(TMessage& Message);
    virtual void WMMButtonDown(TMessage& Message);
    virtual void WMMButtonDblClk(TMessage& Message);
    virtual void WMMButtonUp(TMessage& Message);
    virtual void WMMouseMove(TMessage& Message);
    virtual void WMMouseWheel(TMessage& Message);
    virtual void WMContextMenu(TMessage& Message);
    virtual void WMCancelMode(TMessage& Message);
    virtual void CMVisibleChanged(TMessage& Message);
    virtual void CMEnabledChanged(TMessage& Message);
    virtual void CMFontChanged(TMessage& Message);
    virtual void CMColorChanged(TMessage& Message);
    virtual void CMTextChanged(TMessage& Message);
    virtual void CMParentFontChanged(TMessage& Message);
    virtual void CMParentColorChanged(TMessage& Message);
    virtual void CMParentShowHintChanged(TMessage& Message);
    virtual void CMParentBiDiModeChanged(TMessage& Message);
    virtual void CMHitTest(TMessage& Message);
    virtual void CMMouseEnter(TMessage& Message);
    virtual void CMMouseLeave(TMessage& Message);
    virtual void CMMouseWheel(TMessage& Message);
    virtual void CMHintShow(TMessage& Message) {}
    // DoGesture; the result is 1 when it handled the gesture.
    virtual void CMGesture(TMessage& Message);

    TWinControl* FParent = nullptr;
    Integer FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
    bool FVisible = true;
    bool FEnabled = true;
    UnicodeString FText;
    TColor FColor = clWindow;
    bool FParentColor = true;
    TFont* FFont;
    bool FParentFont = true;
    UnicodeString FHint;
    bool FShowHint = false;
    bool FParentShowHint = true;
    TCursor FCursor = crDefault;
    TPopupMenu* FPopupMenu = nullptr;
    Integer FHelpContext = 0;
    TBiDiMode FBiDiMode = bdLeftToRight;
    bool FParentBiDiMode = true;
    TDragMode FDragMode = dmManual;
    TDragKind FDragKind = dkDrag;
    TCursor FDragCursor = crDrag;
    TControlStyle FControlStyle;
    TControlState FControlState;
    TControlActionLink* FActionLink = nullptr;
    TAlign FAlign = alNone;
    TAnchors FAnchors{akLeft, akTop};
    bool FAutoSize = false;
    TSizeConstraints* FConstraints;
    TMargins* FMargins;
    bool FAlignWithMargins = false;
    bool FAnchorMove = false;
    TPoint FAnchorRules;
    TPoint FOriginalParentSize;
    Integer FCurrentPPI;
    TScalingFlags FScalingFlags;
    TTouchManager FTouch;

private:
    void FontChanged(TObject* Sender);
    void DoMouseDown(TMessage& Message, TMouseButton Button, TShiftState Shift);
    void DoMouseUp(TMessage& Message, TMouseButton Button);
    void SizeConstraintsChanged(TObject* Sender);
    void MarginsChanged(TObject* Sender);
    void DoActionChangeEvent(TObject* Sender) { DoActionChange(Sender); }
    bool IsFontStored() const { return !FParentFont; }
    bool IsColorStored() const { return !FParentColor; }
    bool IsShowHintStored() const { return !FParentShowHint; }
    // Stored when they differ from what the alignment implies.
    bool IsAnchorsStored() const { return FAnchors != AnchorAlign(FAlign); }

    TNotifyEvent FOnClick, FOnDblClick, FOnMouseEnter, FOnMouseLeave, FOnResize;
    TMouseEvent FOnMouseDown, FOnMouseUp;
    TMouseMoveEvent FOnMouseMove;
    TMouseWheelEvent FOnMouseWheel;
    TMouseWheelUpDownEvent FOnMouseWheelDown, FOnMouseWheelUp;
    Integer FWheelAccumulator = 0;
    TContextPopupEvent FOnContextPopup;
    TCanResizeEvent FOnCanResize;
    TDragOverEvent FOnDragOver;
    TDragDropEvent FOnDragDrop;
    TStartDragEvent FOnStartDrag;
    TEndDragEvent FOnEndDrag;
    TWndMethod FWindowProc;
};

// lParam of CreateParams: what CreateWindowHandle makes the window with.
struct TCreateParams {
    UnicodeString Caption;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    Integer X = 0, Y = 0, Width = 0, Height = 0;
    HWND WndParent = 0;
    void* Param = nullptr;
    WNDCLASS WindowClass;
    UnicodeString WinClassName;
};

class TWinControl : public TControl {
    DECLARE_CLASS(TWinControl, TControl)
public:
    explicit TWinControl(TComponent* AOwner);
    ~TWinControl() override;
    void BeforeDestruction() override;

    // Child controls: windowless ones first, then windowed ones, each in
    // z-order from the bottom.
    Integer ControlCount() const { return Integer(FControls.size() + FWinControls.size()); }
    TControl* Controls(Integer Index) const;
    // Direct children; windowed ones only when AllowWinControls, recursing
    // into windowed children with AllLevels.
    TControl* ControlAtPos(const TPoint& Pos, bool AllowDisabled, bool AllowWinControls = false,
                           bool AllLevels = false);
    bool ContainsControl(TControl* Control) const;
    void InsertControl(TControl* AControl);
    void RemoveControl(TControl* AControl);
    // Sends the message to every child until one answers non-zero.
    void Broadcast(TMessage& Message);
    void NotifyControls(UINT Msg);

    // The window.
    HWND Handle();
    bool HandleAllocated() const { return FHandle != 0; }
    void HandleNeeded();
    HWND WindowHandle() const { return FHandle; }
    HWND ParentWindow() const { return FParentWindow; }
    void SetParentWindow(HWND Value);
    bool Showing() const { return FShowing; }
    void RecreateWnd();
    void UpdateControlState();
    TBrush* Brush() const { return FBrush; }
    bool DoubleBuffered() const { return FDoubleBuffered; }
    void SetDoubleBuffered(bool Value);
    bool ParentDoubleBuffered() const { return FParentDoubleBuffered; }
    void SetParentDoubleBuffered(bool Value);
    TPadding* Padding() const { return FPadding; }
    void SetPadding(TPadding* Value) { FPadding->Assign(Value); }

    // Focus and tab order.
    virtual bool CanFocus();
    bool Focused() const;
    virtual void SetFocus();
    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool Value);
    Integer TabOrder() const;
    void SetTabOrder(Integer Value);
    // The window controls below this one in tab order, depth first.
    virtual void GetTabOrderList(std::vector<TWinControl*>& List);
    TWinControl* FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop, bool CheckParent);
    void SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop);

    // Alignment.
    void DisableAlign() { ++FAlignLevel; }
    void EnableAlign();
    bool AlignDisabled() const { return FAlignLevel != 0; }
    void Realign() { AlignControl(nullptr); }
    virtual void ScaleControlsForDpi(Integer NewPPI);
    void ScaleForPPI(Integer NewPPI) override;

    // Geometry and painting through the window.
    void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
    TRect ClientRect() const override;
    TPoint ClientOrigin() const override;
    void Invalidate() override;
    void Update() override;
    void Repaint() override;
    // Paints the windowless children (from First on) into the DC.
    void PaintControls(HDC DC, TControl* First);

    void WndProc(TMessage& Message) override;
    void Dispatch(TMessage& Message) override;
    void DefaultHandler(TMessage& Message) override;
    // The gesture routing of AWindow's messages (WM_GESTURENOTIFY, WM_GESTURE)
    // for a window procedure that keeps its own target: the control the touch
    // in progress chose, kept until the gesture ends.
    static void RouteGestureNotify(TWinControl* AWindow, TControl*& ATarget, TMessage& Message);
    static void RouteGesture(TWinControl* AWindow, TControl*& ATarget, TMessage& Message);

    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
    void SetChildOrder(TComponent* Child, Integer Order) override;
    void Loaded() override;
    void ReadState(TReader* Reader) override;

    const TKeyEvent& OnKeyDown() const { return FOnKeyDown; }
    void SetOnKeyDown(const TKeyEvent& e) { FOnKeyDown = e; }
    const TKeyEvent& OnKeyUp() const { return FOnKeyUp; }
    void SetOnKeyUp(const TKeyEvent& e) { FOnKeyUp = e; }
    const TKeyPressEvent& OnKeyPress() const { return FOnKeyPress; }
    void SetOnKeyPress(const TKeyPressEvent& e) { FOnKeyPress = e; }
    const TNotifyEvent& OnEnter() const { return FOnEnter; }
    void SetOnEnter(const TNotifyEvent& e) { FOnEnter = e; }
    const TNotifyEvent& OnExit() const { return FOnExit; }
    void SetOnExit(const TNotifyEvent& e) { FOnExit = e; }

protected:
    friend class TControl;
    // The window: CreateHandle runs CreateWnd, which asks CreateParams, registers
    // the window class and calls CreateWindowHandle.
    virtual void CreateParams(TCreateParams& Params);
    virtual void CreateWnd();
    virtual void CreateWindowHandle(const TCreateParams& Params);
    virtual void CreateHandle();
    virtual void DestroyWnd();
    virtual void DestroyWindowHandle();
    void DestroyHandle();
    void UpdateBounds();
    void UpdateShowing();
    void RemoveFocus(bool Removing);
    // The window the control's window goes after in z-order.
    HWND PrecedingWindow(TWinControl* Control) const;

    // Alignment.
    void AlignControl(TControl* AControl);
    virtual void AlignControls(TControl* AControl, TRect& Rect);
    virtual void AdjustClientRect(TRect& Rect);
    virtual bool CustomAlignInsertBefore(TControl* C1, TControl* C2) { return false; }
    virtual void CustomAlignPosition(TControl* Control, Integer& NewLeft, Integer& NewTop, Integer& NewWidth,
                                     Integer& NewHeight, TRect& AlignRect, const TAlignInfo& AlignInfo)
    {
    }
    virtual void ControlsAligned() {}
    bool CanAutoSize(Integer& NewWidth, Integer& NewHeight) override;
    void ChangeScale(Integer M, Integer D, bool IsDpiChange) override;
    void SetZOrder(bool TopMost) override;
    void SetClientSizeCore(Integer W, Integer H) override;

    // Painting: WM_PAINT runs PaintHandler (window, then windowless children)
    // or, double-buffered, the same into a memory DC.
    virtual void PaintWindow(HDC DC);
    void PaintHandler(TMessage& Message);

    // Keys: false when the key went on.
    bool DoKeyDown(TMessage& Message);
    bool DoKeyUp(TMessage& Message);
    bool DoKeyPress(TMessage& Message);
    virtual void KeyDown(Word& Key, TShiftState Shift);
    virtual void KeyUp(Word& Key, TShiftState Shift);
    virtual void KeyPress(char16_t& Key);
    virtual void DoEnter();
    virtual void DoExit();

    virtual void WMPaint(TMessage& Message);
    virtual void WMEraseBkgnd(TMessage& Message);
    virtual void WMPrintClient(TMessage& Message);
    virtual void WMSize(TMessage& Message);
    virtual void WMMove(TMessage& Message);
    virtual void WMSetCursor(TMessage& Message);
    virtual void WMSetFocus(TMessage& Message);
    virtual void WMKillFocus(TMessage& Message);
    virtual void WMKeyDown(TMessage& Message);
    virtual void WMKeyUp(TMessage& Message);
    virtual void WMChar(TMessage& Message);
    virtual void WMSysKeyDown(TMessage& Message);
    virtual void WMSysKeyUp(TMessage& Message);
    virtual void WMSysChar(TMessage& Message);
    virtual void WMMouseLeave(TMessage& Message);
    virtual void WMNCDestroy(TMessage& Message);
    virtual void WMDestroy(TMessage& Message);
    virtual void WMCaptureChanged(TMessage& Message);
    virtual void WMWindowPosChanged(TMessage& Message);
    // The control under a touch (a child control or this one) chooses the
    // window's gestures; the gestures then go to it as CM_GESTURE.
    virtual void WMGestureNotify(TMessage& Message);
    virtual void WMGesture(TMessage& Message);
    void WMContextMenu(TMessage& Message) override;
    virtual void CNKeyDown(TMessage& Message);
    virtual void CNChar(TMessage& Message);
    virtual void CMEnter(TMessage& Message);
    virtual void CMExit(TMessage& Message);
    virtual void CMDialogKey(TMessage& Message);
    virtual void CMDialogChar(TMessage& Message);
    virtual void CMChildKey(TMessage& Message);
    virtual void CMShowingChanged(TMessage& Message);
    virtual void CMShowHintChanged(TMessage& Message);
    virtual void CMBiDiModeChanged(TMessage& Message);
    virtual void CMRecreateWnd(TMessage& Message);
    virtual void CMInvalidate(TMessage& Message);
    virtual void CMParentDoubleBufferedChanged(TMessage& Message);
    void CMVisibleChanged(TMessage& Message) override;
    void CMEnabledChanged(TMessage& Message) override;
    void CMFontChanged(TMessage& Message) override;
    void CMColorChanged(TMessage& Message) override;
    void CMTextChanged(TMessage& Message) override;

    HWND FHandle = 0;
    HWND FParentWindow = 0;
    TControl* FGestureTarget = nullptr; // from a touch's start to its end
    WNDPROC FDefWndProc = nullptr;
    bool FShowing = false;
    bool FTabStop = false;
    bool FDoubleBuffered = false;
    bool FParentDoubleBuffered = true;
    TBrush* FBrush;
    TPadding* FPadding;
    std::vector<TControl*> FControls;
    std::vector<TWinControl*> FWinControls;
    std::vector<TWinControl*> FTabList;
    Integer FAlignLevel = 0;
    Integer FStoredTabOrder = -1; // read from a stream, applied by the parent's Loaded

private:
    friend LRESULT InitWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
    void MainWndProc(TMessage& Message);
    bool IsControlMouseMsg(TMessage& Message);
    void Insert(TControl* AControl);
    void Remove(TControl* AControl);
    void PaddingChanged(TObject* Sender);
    void DoAlign(TAlign AAlign, TControl* AControl, TRect& Rect, std::vector<TControl*>& AlignList);
    void DoPosition(TControl* Control, TAlign AAlign, TRect& Rect, const TAlignInfo& AlignInfo);
    void PaintChild(HDC DC, TWinControl* Child);

    WNDPROC FObjectInstance = nullptr;
    TKeyEvent FOnKeyDown, FOnKeyUp;
    TKeyPressEvent FOnKeyPress;
    TNotifyEvent FOnEnter, FOnExit;
};

// A windowless control with a canvas on its parent's window.
class TGraphicControl : public TControl {
    DECLARE_CLASS(TGraphicControl, TControl)
public:
    explicit TGraphicControl(TComponent* AOwner);
    ~TGraphicControl() override;
    TCanvas* Canvas() const { return FCanvas; }

protected:
    virtual void Paint() {}
    void Dispatch(TMessage& Message) override;
    virtual void WMPaint(TMessage& Message);

private:
    TCanvas* FCanvas;
};

// A window control that paints itself on a canvas.
class TCustomControl : public TWinControl {
    DECLARE_CLASS(TCustomControl, TWinControl)
public:
    explicit TCustomControl(TComponent* AOwner);
    ~TCustomControl() override;
    TCanvas* Canvas() const { return FCanvas; }

protected:
    virtual void Paint() {}
    void PaintWindow(HDC DC) override;
    void WMPaint(TMessage& Message) override;

private:
    TCanvas* FCanvas;
};

// One scroll bar of a scrolling window control.
class TControlScrollBar : public TPersistent {
    DECLARE_CLASS(TControlScrollBar, TPersistent)
public:
    explicit TControlScrollBar(TControl* Control) : FControl(Control) {}
    void Assign(TPersistent* Source) override;
    Integer Range() const { return FRange; }
    void SetRange(Integer Value) { FRange = Value < 0 ? 0 : Value; }
    Integer Position() const { return FPosition; }
    void SetPosition(Integer Value) { FPosition = Value; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value) { FVisible = Value; }
    Integer Increment() const { return FIncrement; }
    void SetIncrement(Integer Value) { FIncrement = Value; }

protected:
    TPersistent* GetOwner() const override;

private:
    TControl* FControl;
    Integer FRange = 0;
    Integer FPosition = 0;
    bool FVisible = true;
    Integer FIncrement = 8;
};

// A window control with scroll ranges. Scrolling itself is not drawn: only
// the ranges and AutoScroll are kept, as the forms need them.
class TScrollingWinControl : public TWinControl {
    DECLARE_CLASS(TScrollingWinControl, TWinControl)
public:
    explicit TScrollingWinControl(TComponent* AOwner);
    ~TScrollingWinControl() override;
    bool AutoScroll() const { return FAutoScroll; }
    void SetAutoScroll(bool Value) { FAutoScroll = Value; }
    TControlScrollBar* HorzScrollBar() const { return FHorzScrollBar; }
    TControlScrollBar* VertScrollBar() const { return FVertScrollBar; }

private:
    bool FAutoScroll = false;
    TControlScrollBar* FHorzScrollBar;
    TControlScrollBar* FVertScrollBar;
};

class TScrollBox;

// One scroll bar of a scroll box: a track with a thumb whose length shows
// how much of the range is in view. Dragging the thumb scrolls with it, a
// press on the track pages towards the press.
class TScrollBoxBar : public TGraphicControl {
    DECLARE_CLASS(TScrollBoxBar, TGraphicControl)
public:
    TScrollBoxBar(TScrollBox* ABox, TScrollBarKind AKind);
    TScrollBarKind Kind() const { return FKind; }
    // In the bar's own coordinates; empty while nothing can scroll.
    TRect ThumbRect() const;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

private:
    Integer Along(Integer X, Integer Y) const { return FKind == sbHorizontal ? X : Y; }
    Integer TrackLength() const { return FKind == sbHorizontal ? Width() : Height(); }

    TScrollBox* FBox;
    TScrollBarKind FKind;
    // The thumb is held this far from its start; -1 while not dragged.
    Integer FGrab = -1;
};

// A container whose children may reach past its client area. With
// AutoScroll (on by default) the ranges follow the children's extent; a bar
// along the right or the bottom edge is shown while its range is larger
// than the view, and scrolling moves the children. The platform's windows
// have no non-client scroll bars, so the bars are child controls of the box
// that never scroll. The wheel scrolls (with Shift sideways), and so do
// WM_HSCROLL and WM_VSCROLL with their SB_* codes.
class TScrollBox : public TScrollingWinControl {
    DECLARE_CLASS(TScrollBox, TScrollingWinControl)
public:
    explicit TScrollBox(TComponent* AOwner);

    TScrollBoxBar* Bar(TScrollBarKind AKind) const { return FBars[AKind]; }
    // The client area less the bars shown: what the children are seen in.
    TRect ViewRect() const;
    // The farthest a bar can scroll (0 when everything is in view).
    Integer MaxPosition(TScrollBarKind AKind) const;
    TPoint ScrollPosition() const;
    // Clamped to 0 .. MaxPosition; the children move by the change.
    void ScrollTo(const TPoint& APosition);
    // The ranges again from the children (AutoScroll), the bars shown or
    // hidden and the position kept inside the new ranges.
    void UpdateScrollBars();

protected:
    void AlignControls(TControl* AControl, TRect& Rect) override;
    void AdjustClientRect(TRect& Rect) override;
    void Resize() override;
    bool DoMouseWheelDown(TShiftState Shift, const TPoint& MousePos) override;
    bool DoMouseWheelUp(TShiftState Shift, const TPoint& MousePos) override;
    void Dispatch(TMessage& Message) override;

private:
    TControlScrollBar* ScrollBar(TScrollBarKind AKind) const
    {
        return AKind == sbHorizontal ? HorzScrollBar() : VertScrollBar();
    }
    bool IsBar(TControl* AControl) const { return AControl == FBars[0] || AControl == FBars[1]; }
    // The children's extent in scrolled coordinates.
    TSize ContentExtent() const;
    void Scroll(TScrollBarKind AKind, WORD ACode, Integer ATrackPos);
    // Three lines a notch, down or right for ADirection 1.
    void WheelScroll(TShiftState AShift, Integer ADirection);
    void LayoutBars();

    TScrollBoxBar* FBars[2];
    bool FUpdating = false;
};

// The control of a window, or nil.
TWinControl* FindControl(HWND Handle);
// The control whose window lies under a screen point.
TWinControl* FindVCLWindow(const TPoint& Pos);
// The deepest enabled control under a screen point (windowless ones too).
TControl* FindDragTarget(const TPoint& Pos, bool AllowDisabled);
// The drag running now, nil when none (a pending one too).
TDragObject* CurrentDragObject();
// The control that has the mouse captured (windowless ones too).
TControl* GetCaptureControl();
void SetCaptureControl(TControl* Control);

namespace detail {
// The program-wide state of the controls (main thread only).
struct TControlsGlobals {
    IControlsApplication* App = nullptr;
    TControl* CaptureControl = nullptr; // a windowless control with its parent's capture
    TControl* MouseControl = nullptr;   // the control under the mouse
    TWinControl* CreationControl = nullptr;
    std::unordered_map<HWND, TWinControl*> Windows;
};
TControlsGlobals& ControlsGlobals();
// The running drag's look at a mouse or key message of any control: true
// when the drag took it (moves and the release while the drag is past its
// threshold, Escape); a release while pending cancels and goes on.
bool DragFilterMessage(TControl* control, TMessage& message);
// A control being freed drops out of the running drag.
void DragControlDestroyed(TControl* control);
// Sends CM_MOUSELEAVE and CM_MOUSEENTER when the control under the mouse changed.
void UpdateMouseControl(TControl* target);
// The application's answer, nil without one.
TWinControl* ParentFormOf(TControl* control, bool topForm);
} // namespace detail
