#pragma once
// What every part of the skin engine shares: the size constraints of layout
// items, small geometry routines, the interfaces between skin windows,
// controls and the editor, and the design hooks. The editor publishes its
// design desktop in DesignDesktop; without one every hook does nothing.
#include <functional>

#include "SkinEngine/Document/PYX.Skins.h"
#include "platform/classes/Object.h"
#include "platform/rtl/Guid.h"
#include "platform/vcl/Controls.h"
#include "platform/win/Messages.h"

class TNUXIniFile;
class TNUXDropTarget;
enum TNUXDropAction : Byte;

class EPYXInvalidOperation : public EPYXException {
public:
    EPYXInvalidOperation();
    const char16_t* ClassName() const noexcept override { return u"EPYXInvalidOperation"; }
};

DECLARE_ENUM(TPYXContentSize, csWidth, csHeight)
using TPYXContentSizes = TSet<TPYXContentSize>;
using TMouseButtons = TSet<TMouseButton>;

// The component of a reference name, or nil.
using TPYXFixupReferenceProc = std::function<TComponent*(const UnicodeString& AName)>;

// 0 means no limit.
struct TPYXConstraints {
    Integer MinW = 0;
    Integer MinH = 0;
    Integer MaxW = 0;
    Integer MaxH = 0;

    // Clamped to the limits; the minimum wins over a smaller maximum.
    Integer CheckWidth(Integer AValue) const { return Check(AValue, MinW, MaxW); }
    Integer CheckHeight(Integer AValue) const { return Check(AValue, MinH, MaxH); }
    bool IsResizableByWidth() const { return MaxW == 0 || MinW < MaxW; }
    bool IsResizableByHeight() const { return MaxH == 0 || MinH < MaxH; }
    void Reset() { *this = {}; }

private:
    static Integer Check(Integer AValue, Integer AMin, Integer AMax);
};

struct IPYXForm : virtual IUnknown {
    DECLARE_INTERFACE(IPYXForm, IUnknown, "{033077C7-3323-4896-A308-3B5AEEB405DB}")
};
struct IPYXRenderer : virtual IUnknown {
    DECLARE_INTERFACE(IPYXRenderer, IUnknown, "{18933742-44E3-492D-A018-1B1D19998692}")
    // R in content coordinates; AUpdateNow paints what is pending at once.
    virtual void Invalidate(const TRect& R, bool AUpdateNow) = 0;
};
struct IPYXCoordsConverter : virtual IUnknown {
    DECLARE_INTERFACE(IPYXCoordsConverter, IUnknown, "{A357CE21-E462-4C89-8BAD-EE65FF0A5376}")
    virtual TPoint ContentToScreen(const TPoint& APoint) = 0;
    virtual TPoint ScreenToContent(const TPoint& APoint) = 0;
};
// Keeps its settings in the per-skin layout file.
struct IPYXConfigurableObject : virtual IUnknown {
    DECLARE_INTERFACE(IPYXConfigurableObject, IUnknown, "{AC6E7E9F-6C40-4EE7-83FE-07D3261D02D3}")
    virtual void ConfigLoad(TNUXIniFile* AIni) = 0;
    virtual void ConfigSave(TNUXIniFile* AIni) = 0;
};
struct IPYXSceneItem : virtual IUnknown {
    DECLARE_INTERFACE(IPYXSceneItem, IUnknown, "{CC13E82E-BAB4-4194-BA68-C0D113A0830B}")
    virtual void PaintTo(TCanvas* ACanvas) = 0;
    virtual TPYXConstraints GetConstraints() = 0;
};
struct IPYXSceneDragHelper : virtual IUnknown {
    DECLARE_INTERFACE(IPYXSceneDragHelper, IUnknown, "{8D535CD5-F39A-460F-A641-7F038DB18C7B}")
    // Starts moving the skin window from a press at the screen point.
    virtual void StartDrag(const TPoint& AScreenPoint) = 0;
};
// Receives the problems found while loading a skin.
struct IPYXErrorHandler : virtual IUnknown {
    DECLARE_INTERFACE(IPYXErrorHandler, IUnknown, "{5204B0CD-0404-489A-8EEC-E908177D4678}")
    virtual void NotifyReferenceNotFound(TObject* AObject, const UnicodeString& APropName,
                                         const UnicodeString& AReference) = 0;
};
struct IPYXHandlersFocus : virtual IUnknown {
    DECLARE_INTERFACE(IPYXHandlersFocus, IUnknown, "{FE8B6C6B-34FD-4524-A41D-85C2EA45777E}")
    // The item got or lost the keyboard focus.
    virtual void FocusChanged() = 0;
};
struct IPYXHandlersContextMenu : virtual IUnknown {
    DECLARE_INTERFACE(IPYXHandlersContextMenu, IUnknown, "{699022C3-2B0A-4F03-9302-796DFE5B9EDE}")
    virtual bool HasContextMenu(TMouseButton AButton) = 0;
    // P in screen coordinates.
    virtual void ShowContextMenu(TMouseButton AButton, const TPoint& P) = 0;
};
struct IPYXHandlersGestures : virtual IUnknown {
    DECLARE_INTERFACE(IPYXHandlersGestures, IUnknown, "{FFC95BB7-1866-4646-B5D5-C57A44B89A01}")
    // A gesture of the touch this item took (Location in the scene window's
    // client coordinates).
    virtual void Gesture(const TGestureEventInfo& AEventInfo) = 0;
    // What the item takes at a touch; nothing leaves the touch to its parent.
    virtual void GetGestureInfo(TInteractiveGestures& AGestures, TInteractiveGestureOptions& AOptions) = 0;
};
struct IPYXHandlersHint : virtual IUnknown {
    DECLARE_INTERFACE(IPYXHandlersHint, IUnknown, "{1BB219FA-5B5E-4758-A536-D7C0A4C73F13}")
    virtual void GetHint(UnicodeString& AHint) = 0;
};
struct IPYXHandlersKeyboard : virtual IUnknown {
    DECLARE_INTERFACE(IPYXHandlersKeyboard, IUnknown, "{00ACAFE7-164A-45D0-8762-B23542027FB5}")
    virtual void KeyChar(char16_t& AKey) = 0;
    virtual void KeyDown(Word& AKey, TShiftState AShift) = 0;
    virtual void WantSpecialKey(Word AKey, TShiftState AShift, bool& AWant) = 0;
    virtual void KeyUp(Word& AKey, TShiftState AShift) = 0;
};
struct IPYXHandlersMouse : virtual IPYXCoordsConverter {
    DECLARE_INTERFACE(IPYXHandlersMouse, IPYXCoordsConverter, "{2096F3E0-A3D3-4E1F-93C1-9C558F9CE913}")
    virtual TMouseButtons MouseGetSupportedButtons() = 0;
    virtual void MouseDown(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y) = 0;
    virtual void MouseMove(TShiftState AShift, Integer X, Integer Y) = 0;
    virtual void MouseUp(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y) = 0;
};
struct IPYXHandlersMouseCapture : virtual IUnknown {
    DECLARE_INTERFACE(IPYXHandlersMouseCapture, IUnknown, "{02E54D31-7983-440D-98AC-9130234EDF24}")
    // The item got or lost the mouse capture.
    virtual void MouseCaptureChanged() = 0;
};
struct IPYXHandlersMouseDblClick : virtual IUnknown {
    DECLARE_INTERFACE(IPYXHandlersMouseDblClick, IUnknown, "{5FFBF929-BEB2-44B5-9C4F-E861A92A8F12}")
    virtual void MouseDblClick(TMouseButton AButton) = 0;
};
struct IPYXHandlersMouseHover : virtual IUnknown {
    DECLARE_INTERFACE(IPYXHandlersMouseHover, IUnknown, "{717D622D-3CC4-474E-BA82-0686819F8ACF}")
    virtual void MouseHover(bool AEnter) = 0;
};
struct IPYXHandlersMouseWheel : virtual IUnknown {
    DECLARE_INTERFACE(IPYXHandlersMouseWheel, IUnknown, "{3E049839-AA4A-40E4-B9A1-8913466B4EE7}")
    // True when the item took the wheel.
    virtual bool MouseWheel(TShiftState AShift, Integer AWheelDelta, const TPoint& P) = 0;
};
struct IPYXHandlersSpecialActionOnRMC : virtual IUnknown {
    DECLARE_INTERFACE(IPYXHandlersSpecialActionOnRMC, IUnknown, "{EABF5DF7-85D0-4A09-80D0-819171233A8D}")
};
struct IPYXDesignDesktop : virtual IPYXRenderer {
    DECLARE_INTERFACE(IPYXDesignDesktop, IPYXRenderer, "{14549B68-9606-49FA-AF1E-A042470EC4CF}")
    virtual TWinControl* GetContainer() = 0;
    virtual void RealignForm(TObject* AForm) = 0;
};
struct IPYXDesignDesktopHook : virtual IUnknown {
    DECLARE_INTERFACE(IPYXDesignDesktopHook, IUnknown, "{C1C26A2E-F9C8-4896-8A81-FD028F19526C}")
    // True when the desktop handled the message.
    virtual bool ProcessMessage(TMessage& AMessage, TControl* ATarget) = 0;
};
struct IPYXDesignDesktopNotifications : virtual IUnknown {
    DECLARE_INTERFACE(IPYXDesignDesktopNotifications, IUnknown, "{EEE11C84-335E-4532-B7F1-B380E5286412}")
    virtual void NotifyBoundsChanged(TObject* AObject) = 0;
    virtual void NotifyNameChanged(TObject* AObject) = 0;
    virtual void NotifyStructureChanged(TObject* AObject) = 0;
    virtual void NotifyVisibilityChanged(TObject* AObject) = 0;
};
// A windowless item under a system drag; the source is the scene window's
// drop target (its data), points are in the item's client coordinates.
struct IPYXDropTarget : virtual IPYXCoordsConverter {
    DECLARE_INTERFACE(IPYXDropTarget, IPYXCoordsConverter, "{F6E356EE-D1BA-492D-9960-2EBCCE151320}")
    virtual void DragDrop(TNUXDropTarget* ASource, const TPoint& P) = 0;
    virtual void DragEnter(TNUXDropTarget* ASource) = 0;
    virtual void DragLeave(TNUXDropTarget* ASource) = 0;
    virtual void DragOver(TNUXDropTarget* ASource, TShiftState AShift, bool& AAccept, TNUXDropAction& AAction,
                          const TPoint& P) = 0;
};
struct IPYXDropTarget2 : virtual IPYXDropTarget {
    DECLARE_INTERFACE(IPYXDropTarget2, IPYXDropTarget, "{F6E356EE-D1BA-492D-9960-2EBCCE151322}")
    // False: the item takes no drag at the moment.
    virtual bool IsDropTargetActive() = 0;
};

// Not owned; nil unless an editor is running.
extern IPYXDesignDesktop* DesignDesktop;
extern IPYXErrorHandler* ErrorHandler;
// The skin engine's design-time messages (the editor's "Debug Messages"
// panel); nothing happens while it is nil.
using TPYXDebugMessageProc = void (*)(const UnicodeString& AText);
extern TPYXDebugMessageProc ScriptDebugMessageProc;
void PYXDebugMessage(const UnicodeString& AText);

class TPYXDesignHelper {
public:
    TPYXDesignHelper() = delete;
    static bool IsDesigning() { return DesignDesktop != nullptr; }
    static TWinControl* ContainerGet();
    static void ContainerRealign(TObject* AForm);
    static void NotifyBoundsChanged(TObject* AObject);
    static void NotifyNameChanged(TObject* AObject);
    static void NotifyStructureChanged(TObject* AObject);
    static void NotifyVisibilityChanged(TObject* AObject);
    // False when the control is to handle the message itself.
    static bool ProcessMessage(TMessage& AMessage, TControl* ATarget);
};

// Bit 0 for a non-zero Left, 1 Top, 2 Right, 3 Bottom.
Byte PackRectFlags(const TRect& ARect);
TRect UnpackRectFlags(Byte ABits);
TPYXContentSizes CompareRectSizes(const TRect& A, const TRect& B);
// The Name, "<" class ">" without one, "<unassigned>" for nil.
UnicodeString GetComponentDisplayName(TComponent* AComponent);
// The item (nil: the control's own) paints with the origin at the control's
// top left; a control without one is not painted.
void PaintSceneItem(TCanvas* ACanvas, TControl* AControl, IPYXSceneItem* AItem);
