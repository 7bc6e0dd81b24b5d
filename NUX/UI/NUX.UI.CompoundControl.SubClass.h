#pragma once
// The windowless engine of every complex control: a sub-class owns a
// view-info tree (layout, painting, hit tests), a controller (input turned
// into actions on the objects under the cursor) and the hint and scroll-bar
// styles, and applies collected change kinds once per update bracket. Its
// owner hosts it through INUXCompoundControlSubClassContainer.
//
// Engines replace one collaborator by overriding one factory. The factories
// run from AfterConstruction, so a derived engine's overrides are seen.
#include <unordered_map>

#include "NUX/Base/NUX.Classes.Collections.h"
#include "NUX/Base/NUX.Classes.h"
#include "NUX/Base/NUX.Geometry.h"
#include "NUX/UI/NUX.UI.BaseControls.h"
#include "NUX/UI/NUX.UI.DragDrop.Source.h"
#include "NUX/UI/NUX.UI.HintWindow.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"

class TNUXCompoundControlSubClass;
class TNUXCompoundControlSubClassController;
class TNUXHitTestInfo;
// NUX.UI.CompoundControl.SubClass.DragAndDrop.h
class TNUXCompoundControlSubClassDragAndDropController;
class TNUXCompoundControlSubClassDragObject;
// NUX.UI.ScrollBar.h
class TNUXStyleScrollBox;

// --- Change kinds --------------------------------------------------------------

// A 32-bit mask: bits 0 to 3 are the framework's, engines define higher ones.
using TNUXCompoundControlChanges = Cardinal;
// Repaint only.
inline constexpr TNUXCompoundControlChanges sccContent = 1;
// The visible part moved: recalculate.
inline constexpr TNUXCompoundControlChanges sccViewport = 2;
// Sizes or bounds changed: recalculate, then OnCalculated.
inline constexpr TNUXCompoundControlChanges sccLayout = 4;
// The displayed objects changed: children recreated, pressed and hovered
// objects forgotten, then OnCalculated.
inline constexpr TNUXCompoundControlChanges sccStruct = 8;

DECLARE_ENUM(TNUXCompoundControlActionType, ccatNone, ccatMouse, ccatGesture, ccatKeyboard)
DECLARE_ENUM(TNUXMouseWheelDirection, mwdDown, mwdUp)

using TNUXCompoundControlDropSourceDataEvent = TEvent<void(TObject* Sender, TNUXDropSource* ASource)>;
using TNUXCompoundControlDropSourceFinishEvent = TEvent<void(TObject* Sender, bool Canceled, TShiftState ShiftState)>;
using TNUXCompoundControlDropSourceStartEvent =
    TEvent<void(TObject* Sender, bool& AHandled, TNUXDropSourceActions& AAllowAction)>;
using TNUXCompoundControlGetCursorEvent = TEvent<void(TObject* Sender, TNUXHitTestInfo* AHitTestInfo)>;

// --- Container ---------------------------------------------------------------------

// What the host of a sub-class gives it. Points and rectangles are in the
// host's client coordinates.
struct INUXCompoundControlSubClassContainer : virtual INUXControl {
    DECLARE_INTERFACE(INUXCompoundControlSubClassContainer, INUXControl, "{3A39F1D5-E2FA-4DAC-98C7-067C97DDF79E}")
    virtual bool CanFocus() = 0;
    // Parent of drag and hint windows.
    virtual TWinControl* GetControl() = 0;
    virtual bool GetEnabled() = 0;
    virtual bool GetFocused() = 0;
    virtual TFont* GetFont() = 0;
    virtual bool GetMouseCapture() = 0;
    virtual void SetFocus() = 0;
    virtual void SetMouseCapture(bool AValue) = 0;
    virtual TPoint ClientToScreen(const TPoint& P) = 0;
    virtual TPoint ScreenToClient(const TPoint& P) = 0;
    // Re-evaluates the mouse cursor now.
    virtual void UpdateCursor() = 0;
};

// --- Object interfaces of hit objects ------------------------------------------------

struct INUXCheckableObject : virtual IUnknown {
    DECLARE_INTERFACE(INUXCheckableObject, IUnknown, "{E86E50AD-E78A-48B2-BD46-63AB8D6E44BF}")
    virtual bool CanCheck() = 0;
    virtual bool GetChecked() = 0;
    virtual void SetChecked(bool AValue) = 0;
};

struct INUXDraggableObject : virtual IUnknown {
    DECLARE_INTERFACE(INUXDraggableObject, IUnknown, "{28191AE3-6829-4275-885A-5988D73732C5}")
    // Nil refuses the drag.
    virtual TNUXCompoundControlSubClassDragObject* CreateDragObject(TNUXHitTestInfo* AHitTest) = 0;
};

struct INUXExpandableObject : virtual IUnknown {
    DECLARE_INTERFACE(INUXExpandableObject, IUnknown, "{EEDEF796-90C3-4162-B78F-A85CE7452DF1}")
    virtual bool CanToggle() = 0;
    virtual bool GetExpanded() = 0;
    virtual void SetExpanded(bool AValue) = 0;
};

struct INUXHotTrackObject : virtual IUnknown {
    DECLARE_INTERFACE(INUXHotTrackObject, IUnknown, "{CED931C7-5375-4A8B-A1D1-3D127F8DA46F}")
    virtual void Enter() = 0;
    virtual void Leave() = 0;
};

struct INUXPressableObject : virtual IUnknown {
    DECLARE_INTERFACE(INUXPressableObject, IUnknown, "{CA46A988-A0D7-4DB0-982A-D0F48F7CEFC4}")
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, TNUXHitTestInfo* AHitTest) = 0;
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, TNUXHitTestInfo* AHitTest) = 0;
};

struct INUXSelectableObject : virtual IUnknown {
    DECLARE_INTERFACE(INUXSelectableObject, IUnknown, "{BE88934C-23DB-4747-A804-54F883394E45}")
    virtual bool GetSelected() = 0;
    virtual void SetSelected(bool AValue) = 0;
};

// --- Hit-test info -------------------------------------------------------------------

// Filled by every hit test; read by the controller, the hint controller and
// the drag-and-drop controller.
class TNUXHitTestInfo : public TObject {
    DECLARE_CLASS(TNUXHitTestInfo, TObject)
public:
    // Flag indexes of the framework; derived hit tests use higher ones.
    static constexpr Integer HitFlagCheckable = 1;
    static constexpr Integer HitFlagExpandable = 2;
    static constexpr Integer HitFlagResizable = 3;
    static constexpr Integer HitFlagScrollBarArea = 4;

    // From the hit object when it is draggable, else from the object stored
    // under "ViewInfo"; nil otherwise.
    virtual TNUXCompoundControlSubClassDragObject* CreateDragObject();
    // Everything but the hit point.
    virtual void Reset();

    bool GetHitObjectFlag(Integer Index) const;
    // Kept at most once.
    void SetHitObjectFlag(Integer Index, bool Value);
    // Keys ignore case. Nil when absent.
    TObject* GetHitObjectData(const UnicodeString& Key) const;
    void SetHitObjectData(const UnicodeString& Key, TObject* Value);

    bool IsCheckable() const { return GetHitObjectFlag(HitFlagCheckable); }
    void SetIsCheckable(bool Value) { SetHitObjectFlag(HitFlagCheckable, Value); }
    bool IsExpandable() const { return GetHitObjectFlag(HitFlagExpandable); }
    void SetIsExpandable(bool Value) { SetHitObjectFlag(HitFlagExpandable, Value); }
    bool IsResizable() const { return GetHitObjectFlag(HitFlagResizable); }
    void SetIsResizable(bool Value) { SetHitObjectFlag(HitFlagResizable, Value); }
    bool IsScrollBarArea() const { return GetHitObjectFlag(HitFlagScrollBarArea); }
    void SetIsScrollBarArea(bool Value) { SetHitObjectFlag(HitFlagScrollBarArea, Value); }

    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor Value) { FCursor = Value; }
    TObject* HitObject() const { return FHitObject; }
    void SetHitObject(TObject* Value) { FHitObject = Value; }
    const TPoint& HitPoint() const { return FHitPoint; }
    void SetHitPoint(const TPoint& Value) { FHitPoint = Value; }

    TNUXHintData HintData;

private:
    TCursor FCursor = crDefault;
    TObject* FHitObject = nullptr;
    std::unordered_map<UnicodeString, TObject*> FHitObjectData;
    TNUXList<Integer> FHitObjectFlags;
    TPoint FHitPoint;
};

// --- View infos ------------------------------------------------------------------------

// The base of view infos, controllers and painters of every engine.
class TNUXCompoundControlSubClassPersistent : public TNUXUnknownObject {
    DECLARE_CLASS(TNUXCompoundControlSubClassPersistent, TNUXUnknownObject)
public:
    explicit TNUXCompoundControlSubClassPersistent(TNUXCompoundControlSubClass* ASubClass) : FSubClass(ASubClass) {}

    // The container's.
    TNUXScaleFactor* GetScaleFactor() const;
    TNUXCompoundControlSubClass* SubClass() const { return FSubClass; }

protected:
    TNUXCompoundControlSubClass* FSubClass;
};

class TNUXCompoundControlSubClassCustomViewInfo : public TNUXCompoundControlSubClassPersistent {
    DECLARE_CLASS(TNUXCompoundControlSubClassCustomViewInfo, TNUXCompoundControlSubClassPersistent)
public:
    using TNUXCompoundControlSubClassPersistent::TNUXCompoundControlSubClassPersistent;

    // Stores R as Bounds, then DoCalculate.
    virtual void Calculate(const TRect& R, TNUXCompoundControlChanges AChanges);
    // True when the hit point lies in Bounds (right and bottom edges
    // outside); the view info is then the hit object.
    virtual bool CalculateHitTest(TNUXHitTestInfo* AInfo);

    // Nothing for empty bounds or bounds outside the canvas's clip.
    void Draw(TCanvas* ACanvas);
    // Draws with the top-left corner at (X, Y) of the canvas (drag images).
    void DrawTo(TCanvas* ACanvas, Integer X, Integer Y);
    void Invalidate();

    const TRect& Bounds() const { return FBounds; }

protected:
    virtual void DoCalculate(TNUXCompoundControlChanges AChanges) {}
    virtual void DoDraw(TCanvas* ACanvas) {}

    TRect FBounds;
};

// Owns child view infos, recreated on structure changes and clipped to the
// container's bounds.
class TNUXCompoundControlSubClassContainerViewInfo : public TNUXCompoundControlSubClassCustomViewInfo {
    DECLARE_CLASS(TNUXCompoundControlSubClassContainerViewInfo, TNUXCompoundControlSubClassCustomViewInfo)
public:
    using TNUXCompoundControlSubClassCustomViewInfo::TNUXCompoundControlSubClassCustomViewInfo;

    // The own test, then the children in list order until one answers; true
    // whenever the point is inside, even when no child matched.
    bool CalculateHitTest(TNUXHitTestInfo* AInfo) override;

    Integer ChildCount() const { return FChildren.Count(); }
    TNUXCompoundControlSubClassCustomViewInfo* GetChild(Integer Index) const { return FChildren[Index]; }
    // Appends the cell to the owned children.
    template <class T>
        requires std::is_base_of_v<TNUXCompoundControlSubClassCustomViewInfo, T>
    void AddCell(T* ACell, T*& ACellRef)
    {
        FChildren.Add(ACell);
        ACellRef = ACell;
    }

protected:
    // With sccStruct the children are freed and RecreateSubCells runs; then
    // CalculateSubCells for every change set.
    void DoCalculate(TNUXCompoundControlChanges AChanges) override;
    // DoDrawCells clipped to Bounds.
    void DoDraw(TCanvas* ACanvas) override;
    virtual void CalculateSubCells(TNUXCompoundControlChanges AChanges) {}
    // Index 0 first, so later children paint over earlier ones.
    virtual void DoDrawCells(TCanvas* ACanvas);
    virtual void RecreateSubCells() = 0;

    TNUXObjectList<TNUXCompoundControlSubClassCustomViewInfo> FChildren;
};

// --- Hints ---------------------------------------------------------------------------

class TNUXCompoundControlSubClassHintController : public TNUXHintController {
    DECLARE_CLASS(TNUXCompoundControlSubClassHintController, TNUXHintController)
public:
    explicit TNUXCompoundControlSubClassHintController(TNUXCompoundControlSubClass* ASubClass);
    ~TNUXCompoundControlSubClassHintController() override;

    // The hit object's hint at the hit point (in screen coordinates).
    void Update(TNUXHitTestInfo* AHitTest);
    using TNUXHintController::Update;

    TNUXCompoundControlSubClass* SubClass() const { return FSubClass; }

protected:
    // With the sub-class's font and hint style, on the container's window.
    TNUXHintWindow* CreateHintWindow() override;
    // The container control's top-level form.
    TCustomForm* GetOwnerForm() override;

private:
    TNUXCompoundControlSubClass* FSubClass;
};

class TNUXCompoundControlSubClassHintControllerWindow : public TNUXHintWindow {
    DECLARE_CLASS(TNUXCompoundControlSubClassHintControllerWindow, TNUXHintWindow)
public:
    TNUXCompoundControlSubClassHintControllerWindow(TComponent* AOwner,
                                                    TNUXCompoundControlSubClassHintController* AController);

    TNUXCompoundControlSubClassHintController* Controller() const { return FController; }

protected:
    void CreateParams(TCreateParams& Params) override;
    void Dispatch(TMessage& Message) override;

private:
    TNUXCompoundControlSubClassHintController* FController;
};

// --- Controller ------------------------------------------------------------------------

// Tracks the pressed and hovered objects, turns press and release on one
// object into a click and hands the rest to the Process hooks.
class TNUXCompoundControlSubClassController : public TNUXCompoundControlSubClassPersistent {
    DECLARE_CLASS(TNUXCompoundControlSubClassController, TNUXCompoundControlSubClassPersistent)
public:
    using TNUXCompoundControlSubClassPersistent::TNUXCompoundControlSubClassPersistent;
    ~TNUXCompoundControlSubClassController() override;
    // Hit-test info, drag-and-drop controller, hint controller, in this order.
    void AfterConstruction() override;

    // Entry points of the sub-class; each sets ActionType while it runs.
    void Gesture(const TGestureEventInfo& AEventInfo, bool& AHandled);
    void KeyDown(Word& Key, TShiftState Shift);
    void KeyPress(char16_t& Key);
    void KeyUp(Word& Key, TShiftState Shift);
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
    void MouseLeave();
    void MouseMove(TShiftState Shift, Integer X, Integer Y);
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
    void MouseWheel(TNUXMouseWheelDirection ADirection, TShiftState AShift);

    virtual void ContextPopup(const TPoint& P, bool& AHandled);
    virtual void ProcessChanges(TNUXCompoundControlChanges AChanges);
    virtual bool WantSpecialKey(Word Key, TShiftState Shift) { return false; }
    virtual void ScrollHorizontally(TScrollCode AScrollCode) {}
    virtual void ScrollVertically(TScrollCode AScrollCode) {}
    // Refills HitTest for a point of the container's client area.
    virtual void UpdateHitTest(const TPoint& P);
    void UpdateHitTest(Integer X, Integer Y) { UpdateHitTest(TPoint{X, Y}); }
    // At the mouse cursor.
    void UpdateHitTest();

    // MouseMove at the cursor with the keys held now.
    void SimulateMouseMove();
    void ToggleChecked(TObject* AObject);
    void ToggleExpanded(TObject* AObject);
    // Leave for the old object, then Enter for the new one.
    void SetHoveredObject(TObject* AObject);

    TNUXCompoundControlActionType ActionType() const { return FActionType; }
    TNUXCompoundControlSubClassDragAndDropController* DragAndDropController() const { return FDragAndDropController; }
    TNUXCompoundControlSubClassHintController* HintController() const { return FHintController; }
    TNUXHitTestInfo* HitTest() const { return FHitTest; }
    TObject* HoveredObject() const { return FHoveredObject; }
    TObject* PressedObject() const { return FPressedObject; }

protected:
    virtual TNUXCompoundControlSubClassDragAndDropController* CreateDragAndDropController();
    virtual TNUXCompoundControlSubClassHintController* CreateHintController();
    virtual TNUXHitTestInfo* CreateHitTest();
    virtual void ProcessGesture(const TGestureEventInfo& AEventInfo, bool& AHandled) {}
    virtual void ProcessKeyDown(Word Key, TShiftState Shift) {}
    virtual void ProcessKeyPress(char16_t Key) {}
    virtual void ProcessKeyUp(Word Key, TShiftState Shift) {}
    virtual void ProcessContextPopup(bool& AHandled) {}
    // Left button: toggles the check box or else the expand button under the
    // point.
    virtual void ProcessMouseClick(TMouseButton Button, TShiftState Shift);
    // Presses and releases a pressable object; left button: toggles the
    // expand button and the check box under the point.
    virtual void ProcessMouseDblClick(TMouseButton Button, TShiftState Shift);
    virtual void ProcessMouseDown(TMouseButton Button, TShiftState Shift);
    virtual void ProcessMouseMove(TShiftState Shift, Integer X, Integer Y);
    virtual void ProcessMouseUp(TMouseButton Button, TShiftState Shift);
    virtual void ProcessMouseWheel(TNUXMouseWheelDirection ADirection, TShiftState AShift) {}

    TNUXCompoundControlActionType FActionType = ccatNone;
    TNUXCompoundControlSubClassDragAndDropController* FDragAndDropController = nullptr;
    TNUXCompoundControlSubClassHintController* FHintController = nullptr;
    TNUXHitTestInfo* FHitTest = nullptr;
    bool FSkipClick = false;
    TObject* FHoveredObject = nullptr;
    TObject* FPressedObject = nullptr;
};

// --- Sub-class -------------------------------------------------------------------------

class TNUXCompoundControlSubClass : public TComponent,
                                    public virtual INUXResourceChangeListener,
                                    public virtual INUXScaleFactor {
    DECLARE_CLASS(TNUXCompoundControlSubClass, TComponent)
public:
    // Raises Exception "INUXCompoundControlSubClassContainer is not
    // supported by specified owner" for an owner without the interface.
    explicit TNUXCompoundControlSubClass(TComponent* AOwner);
    ~TNUXCompoundControlSubClass() override;
    // Creates the view info, the controller and the styles, then releases
    // the update lock taken by the constructor.
    void AfterConstruction() override;
    void BeforeDestruction() override;

    // Interfaces the sub-class lacks are asked of its owner.
    HRESULT QueryInterface(const TGUID& iid, void** obj) override;

    // Update lock: changes signalled under it are applied once, with their
    // union, when the outermost lock goes.
    void BeginUpdate();
    void EndUpdate();
    bool IsUpdateLocked() const { return FLockCount > 0; }
    virtual void Changed(TNUXCompoundControlChanges AChanges);
    void FullRefresh() { Changed(GetFullRefreshChanges()); }

    // From the host's paint handler; nothing is painted over a stale layout.
    void Draw(TCanvas* ACanvas);
    void Invalidate() { InvalidateRect(FBounds); }
    virtual void InvalidateRect(const TRect& R);
    // Pending invalid areas repainted now, unless locked.
    void Update();

    // Input, forwarded to the controller while EnabledContent is on (the
    // wheel always).
    void ContextPopup(const TPoint& P, bool& AHandled);
    void Gesture(const TGestureEventInfo& AEventInfo, bool& AHandled);
    void KeyDown(Word& Key, TShiftState Shift);
    void KeyPress(char16_t& Key);
    void KeyUp(Word& Key, TShiftState Shift);
    bool WantSpecialKey(Word Key, TShiftState Shift);
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
    void MouseLeave();
    void MouseMove(TShiftState Shift, Integer X, Integer Y);
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
    void MouseWheel(TNUXMouseWheelDirection ADirection, TShiftState AShift);
    // Then a mouse move at the cursor, so hot tracking follows the content.
    void ScrollHorizontally(TScrollCode AScrollCode);
    void ScrollVertically(TScrollCode AScrollCode);

    // Nestable; the busy cursor shows from the first begin to the last end.
    void BeginLongOperation();
    void EndLongOperation();
    TCursor GetCursor(const TPoint& P);
    // Swallows what the container raises.
    void SetFocus();
    TPoint ClientToScreen(const TPoint& P);
    TRect ClientToScreen(const TRect& R);
    TPoint ScreenToClient(const TPoint& P);
    // The language texts of LangSection up to its last ".".
    void Localize();
    virtual void Localize(const UnicodeString& ASection);
    // Frees both and makes a new view info, then a new controller.
    void RecreateControllerAndViewInfo();
    void UpdateCursor();
    // The styles take the DPI, then a full refresh.
    virtual void SetTargetDPI(Integer AValue);
    // False: no content size.
    virtual bool CalculateAutoSize(Integer& AWidth, Integer& AHeight) { return false; }
    virtual void BoundsChanged() { Changed(sccLayout); }
    virtual void FocusChanged() { Changed(sccContent); }

    // INUXResourceChangeListener: a full refresh.
    void ResourceChanged(TNUXResource* ASender) override;
    // INUXScaleFactor: the container's.
    TNUXScaleFactor* GetScaleFactor() override;
    TNUXScaleFactor* ScaleFactor() { return GetScaleFactor(); }

    const TRect& Bounds() const { return FBounds; }
    void SetBounds(const TRect& R);
    INUXCompoundControlSubClassContainer* Container() const { return FContainer.Get(); }
    TNUXCompoundControlSubClassController* Controller() const { return FController; }
    bool EnabledContent() const { return FEnabledContent; }
    void SetEnabledContent(bool Value);
    bool Focused() { return GetFocused(); }
    TFont* Font() const { return FContainer->GetFont(); }
    UnicodeString LangSection();
    bool MouseCapture() const { return FContainer->GetMouseCapture(); }
    void SetMouseCapture(bool Value) { FContainer->SetMouseCapture(Value); }
    TNUXStyleHint* StyleHint() const { return FStyleHint; }
    void SetStyleHint(TNUXStyleHint* Value);
    TNUXStyleScrollBox* StyleScrollBox() const { return FStyleScrollBox; }
    void SetStyleScrollBox(TNUXStyleScrollBox* Value);
    TNUXCompoundControlSubClassCustomViewInfo* ViewInfo() const { return FViewInfo; }
    bool IsDestroying() const { return ComponentState().Contains(csDestroying); }

    const TNotifyEvent& OnCalculated() const { return FOnCalculated; }
    void SetOnCalculated(const TNotifyEvent& e) { FOnCalculated = e; }
    const TNUXCompoundControlDropSourceDataEvent& OnDropSourceData() const { return FOnDropSourceData; }
    void SetOnDropSourceData(const TNUXCompoundControlDropSourceDataEvent& e) { FOnDropSourceData = e; }
    const TNUXCompoundControlDropSourceFinishEvent& OnDropSourceFinish() const { return FOnDropSourceFinish; }
    void SetOnDropSourceFinish(const TNUXCompoundControlDropSourceFinishEvent& e) { FOnDropSourceFinish = e; }
    const TNUXCompoundControlDropSourceStartEvent& OnDropSourceStart() const { return FOnDropSourceStart; }
    void SetOnDropSourceStart(const TNUXCompoundControlDropSourceStartEvent& e) { FOnDropSourceStart = e; }
    const TNUXCompoundControlGetCursorEvent& OnGetCursor() const { return FOnGetCursor; }
    void SetOnGetCursor(const TNUXCompoundControlGetCursorEvent& e) { FOnGetCursor = e; }
    const TNotifyEvent& OnUpdateState() const { return FOnUpdateState; }
    void SetOnUpdateState(const TNotifyEvent& e) { FOnUpdateState = e; }

    // Drag-and-drop hooks. DoDropSourceStart answers the handler's AHandled
    // (false without one).
    virtual bool DoDropSourceStart(TNUXDropSourceActions& AAllowAction, TNUXIniFile* AConfig);
    virtual void DoDropSourceFinish(bool ACanceled, TShiftState AShiftState);
    virtual void DoDropSourceGetData(TNUXDropSource* ASource, TNUXIniFile* AConfig);
    // OnGetCursor may change the hit test's cursor.
    virtual void DoGetCursor(TNUXHitTestInfo* AHitTest);

protected:
    virtual TNUXCompoundControlSubClassController* CreateController();
    // Owned by the sub-class.
    virtual TNUXStyleScrollBox* CreateStyleScrollBox();
    // Every engine supplies its root view info.
    virtual TNUXCompoundControlSubClassCustomViewInfo* CreateViewInfo() = 0;
    virtual bool GetFocused() { return FContainer->GetFocused(); }
    // {sccContent, sccViewport, sccLayout, sccStruct}.
    virtual TNUXCompoundControlChanges GetFullRefreshChanges() { return 15; }
    // Anything beyond sccContent: the controller's ProcessChanges, the view
    // info's Calculate and a hit test at the cursor; always Invalidate.
    virtual void ProcessChanges(TNUXCompoundControlChanges AChanges);

private:
    TRect FBounds;
    TComPtr<INUXCompoundControlSubClassContainer> FContainer;
    TNUXCompoundControlSubClassController* FController = nullptr;
    bool FEnabledContent = true;
    UnicodeString FLangSection;
    Integer FLockCount = 0;
    Integer FLongOperationCount = 0;
    TNUXCompoundControlSubClassCustomViewInfo* FViewInfo = nullptr;
    TNUXStyleHint* FStyleHint = nullptr;
    TNUXStyleScrollBox* FStyleScrollBox = nullptr;
    TNotifyEvent FOnCalculated;
    TNUXCompoundControlDropSourceDataEvent FOnDropSourceData;
    TNUXCompoundControlDropSourceFinishEvent FOnDropSourceFinish;
    TNUXCompoundControlDropSourceStartEvent FOnDropSourceStart;
    TNUXCompoundControlGetCursorEvent FOnGetCursor;
    TNotifyEvent FOnUpdateState;
    TNUXCompoundControlChanges FChanges = 0;
};
