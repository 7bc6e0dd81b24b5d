#pragma once
// The design desktop: the scrolling canvas of the editor on which the live
// windows of the form being edited and its child forms lie. A click selects
// a skin object, a drag or the arrow keys move and resize skin controls
// (through the selection's drag helper), guidelines come out of the rulers,
// and while Alt is held clicks reach the skin controls (try-out mode). The
// desktop is the skin engine's design desktop: skin windows route their
// mouse messages through ProcessMessage.
#include "NUX/Base/NUX.FileFormats.INI.h"
#include "SkinEditor/ORVOSE.ComponentBar.h"
#include "SkinEditor/ORVOSE.DesignDesktop.Guidelines.h"
#include "SkinEditor/ORVOSE.DesignDesktop.Selection.h"
#include "SkinEditor/ORVOSE.DesignDesktop.Toolbar.h"
#include "SkinEditor/ORVOSE.DesignObjectTypes.h"
#include "SkinEditor/ORVOSE.Ruler.h"
#include "SkinEngine/Runtime/PYX.Layout.h"
#include "SkinEngine/Runtime/PYX.Scene.Forms.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"

DECLARE_ENUM(TORVOSEDesignDesktopState, ddsChangingVisibility, ddsChangingStructure)
using TORVOSEDesignDesktopStates = TSet<TORVOSEDesignDesktopState>;
DECLARE_ENUM(TORVOSEDesignDestkopChangeVisibilityMode, cvmShow, cvmHide, cvmToggle)

using TORVOSEDesignDesktopComponentEvent = TEvent<void(TObject* Sender, TComponent* AComponent)>;

// In the coordinates of the selected object's form content.
struct TORVOSEDesignDesktopSelectionInfo {
    TRect Bounds;
    TRect BoundsParent;
    TRect BoundsRelateToParent;
    Integer ZOrder = 0;
    void Reset() { *this = {}; }
};

class TORVOSEDesignDesktop : public TScrollingWinControl,
                             public virtual IPYXDesignDesktop,
                             public virtual IPYXDesignDesktopHook,
                             public virtual IPYXDesignDesktopNotifications,
                             public IORVOSEDesignDesktopGuidelinesHost {
    DECLARE_CLASS(TORVOSEDesignDesktop, TScrollingWinControl)
public:
    explicit TORVOSEDesignDesktop(TComponent* AOwner);
    ~TORVOSEDesignDesktop() override;
    void AfterConstruction() override;
    void BeforeDestruction() override;

    void AdjustLayout();
    void ChangeVisibility(TComponent* AObject, TORVOSEDesignDestkopChangeVisibilityMode AMode);
    bool GetSelectionInfo(TORVOSEDesignDesktopSelectionInfo& AInfo);
    void UpdateSelection();
    void UpdateRulers();
    void LockRedraw();
    void UnlockRedraw();
    void RedrawAll();
    void ConfigLoad(TNUXIniFile* AConfig, const UnicodeString& ASection);
    void ConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection);

    // A point of a skin window's content (or a plain window's client area)
    // in desktop coordinates.
    TPoint ContentToDesktop(TWinControl* AWindow, const TPoint& P) const;
    TRect ContentToDesktop(TWinControl* AWindow, const TRect& R) const;
    // Scrolls within the area the forms take.
    void SetScrollPosition(const TPoint& P);
    TPoint ScrollPosition() const override;

    // IPYXDesignDesktop.
    void Invalidate(const TRect& R, bool AUpdateNow) override;
    TWinControl* GetContainer() override { return this; }
    void RealignForm(TObject* AForm) override;
    using TScrollingWinControl::Invalidate;
    // IPYXDesignDesktopHook.
    bool ProcessMessage(TMessage& AMessage, TControl* ATarget) override;
    // IPYXDesignDesktopNotifications.
    void NotifyBoundsChanged(TObject* AObject) override;
    void NotifyNameChanged(TObject* AObject) override;
    void NotifyStructureChanged(TObject* AObject) override;
    void NotifyVisibilityChanged(TObject* AObject) override;

    TORVOSEDesignObjectTypes AllowedObjectTypes() const { return FAllowedObjectTypes; }
    void SetAllowedObjectTypes(TORVOSEDesignObjectTypes AValue);
    bool AllowSelectElementsViaRMB() const { return FAllowSelectElementsViaRMB; }
    void SetAllowSelectElementsViaRMB(bool AValue) { FAllowSelectElementsViaRMB = AValue; }
    bool AllowUseShortcuts() const { return FAllowUseShortcuts; }
    void SetAllowUseShortcuts(bool AValue);
    bool AllowUseSizingPoints() const { return FAllowUseSizingPoints; }
    void SetAllowUseSizingPoints(bool AValue);
    // The palette whose selected kind a click drops.
    TORVOSEComponentBar* ComponentBar() const { return FComponentBar; }
    void SetComponentBar(TORVOSEComponentBar* AValue);
    TPYXForm* CurrentForm() const { return FCurrentForm; }
    // Only master forms; a child form raises "Only master form can be set".
    void SetCurrentForm(TPYXForm* AValue);
    TORVOSEDesignDesktopFormGuidelines* CurrentFormGuidelines() const { return FGuidelines->CurrentFormGuidelines(); }
    bool DockAllChildrenToMastersDockSite() const { return FDockAllChildrenToMastersDockSite; }
    void SetDockAllChildrenToMastersDockSite(bool AValue);
    TORVOSEDesignDesktopDragHelper* DragHelper() const { return FDragDropHelper; }
    TORVOSEDesignDesktopGuidelines* Guidelines() const { return FGuidelines; }
    TPopupMenu* PopupMenuForGuideline() const override { return FPopupMenuForGuideline; }
    void SetPopupMenuForGuideline(TPopupMenu* AValue);
    TORVOSEDesignDesktopQuickAccessToolbar* QuickAccessToolbar() const { return FQuickAccessToolbar; }
    TCustomImageList* QuickAccessToolbarImages() const { return FQuickAccessToolbar->Images(); }
    void SetQuickAccessToolbarImages(TCustomImageList* AValue) { FQuickAccessToolbar->SetImages(AValue); }
    TORVOSEDesignDesktopQuickAccessToolbarItems* QuickAccessToolbarItems() const { return FQuickAccessToolbar->Items(); }
    void SetQuickAccessToolbarItems(TORVOSEDesignDesktopQuickAccessToolbarItems* AValue)
    {
        FQuickAccessToolbar->SetItems(AValue);
    }
    TORVOSERuler* RulerHorz() const { return FRulerHorz; }
    void SetRulerHorz(TORVOSERuler* AValue) { SetRuler(FRulerHorz, FRulerHorzWndProc, AValue); }
    TORVOSERuler* RulerVert() const { return FRulerVert; }
    void SetRulerVert(TORVOSERuler* AValue) { SetRuler(FRulerVert, FRulerVertWndProc, AValue); }
    const TPoint& RulersOrigin() const override { return FRulersOrigin; }
    // IORVOSEDesignDesktopGuidelinesHost
    TWinControl* GuidelinesParent() override { return this; }
    TComponent* CurrentFormComponent() const override { return FCurrentForm; }
    // The form of the selected object.
    TPYXForm* SelectedForm() const;
    TComponent* SelectedObject() const { return FSelectedObject; }
    void SetSelectedObject(TComponent* AValue);
    TPYXControl* SelectedObjectAsControl() const { return dynamic_cast<TPYXControl*>(FSelectedObject); }
    TPYXLayoutCustomItem* SelectedObjectAsLayoutItem() const { return dynamic_cast<TPYXLayoutCustomItem*>(FSelectedObject); }
    TORVOSEDesignDesktopSelection* Selection() const { return FSelection; }
    TORVOSEDesignDesktopSceneFrame* SceneFrame() const { return FSceneFrame; }
    bool TestMode() const { return FTestMode; }
    void SetTestMode(bool AValue);

    // This desktop's events: version 3's has no property or visibility
    // events but reports references it does not find.
    TNotifyEvent OnColorChanged;
    TNotifyEvent OnPropertiesChanged;
    TORVOSEDesignDesktopComponentEvent OnRename;
    TNotifyEvent OnSelectionChanged;
    TNotifyEvent OnStructureChanged;
    TNotifyEvent OnUpdatePlaceInfo;
    TORVOSEDesignDesktopComponentEvent OnVisibleChanged;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void PaintWindow(HDC DC) override;
    void WMPaint(TMessage& Message) override;
    void Resize() override;
    void WndProc(TMessage& Message) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyUp(Word& Key, TShiftState Shift) override;
    bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, const TPoint& MousePos) override;
    void CMColorChanged(TMessage& Message) override;

private:
    bool Destroying() const { return ComponentState().Contains(csDestroying); }
    void SetRuler(TORVOSERuler*& ARuler, TWndMethod& ASavedProc, TORVOSERuler* AValue);
    void RulerHorzWndProc(TMessage& Message) { RulerWndProc(FRulerHorz, FRulerHorzWndProc, Message); }
    void RulerVertWndProc(TMessage& Message) { RulerWndProc(FRulerVert, FRulerVertWndProc, Message); }
    void RulerWndProc(TORVOSERuler* ARuler, const TWndMethod& ASavedProc, TMessage& Message);
    // The object a click at the screen point selects in the skin window.
    TComponent* ObjectAtPoint(TControl* AWindow, const TPoint& AScreenPoint);
    void SelectParent();
    // A new control of the palette's kind at the screen point in the
    // selected object or the nearest item up from it that holds controls.
    void DropNewControl(const TPoint& AScreenPoint);
    void MoveSelectedControl(Word AKey, TShiftState AShift);
    // The helper of the move or resize under way, else nil: keys go to it.
    TORVOSEDesignDesktopDragHelper* ActiveDragHelper() const;
    // Arrow keys pressed elsewhere in the desktop's window.
    void ApplicationShortCut(TMessage& Msg, bool& Handled);
    void ShowFormTree(TPYXForm* AForm);
    void PaintSceneLines(HDC DC);
    void UpdateSceneFrame();
    // The cursor of the guideline under the mouse, else the default.
    TCursor GuidelineCursor() const;
    void SetReference(TComponent*& AField, TComponent* AValue);

    bool FAdjustingLayout = false;
    TORVOSEDesignObjectTypes FAllowedObjectTypes{dotLayoutItem, dotControl};
    bool FAllowSelectElementsViaRMB = false;
    bool FAllowUseShortcuts = true;
    bool FAllowUseSizingPoints = true;
    TApplicationEvents* FApplicationEvents = nullptr;
    TORVOSEComponentBar* FComponentBar = nullptr;
    TPYXForm* FCurrentForm = nullptr;
    bool FDockAllChildrenToMastersDockSite = false;
    TORVOSEDesignDesktopDragHelper* FDragDropHelper = nullptr;
    TORVOSEDesignDesktopGuidelines* FGuidelines = nullptr;
    Integer FLockRedraw = 0;
    TPopupMenu* FPopupMenuForGuideline = nullptr;
    TORVOSEDesignDesktopQuickAccessToolbar* FQuickAccessToolbar = nullptr;
    TORVOSERuler* FRulerHorz = nullptr;
    TORVOSERuler* FRulerVert = nullptr;
    TWndMethod FRulerHorzWndProc, FRulerVertWndProc;
    TPoint FRulersOrigin;
    bool FScrolling = false;
    TComponent* FSelectedObject = nullptr;
    TORVOSEDesignDesktopSelection* FSelection = nullptr;
    TORVOSEDesignDesktopSceneFrame* FSceneFrame = nullptr;
    TORVOSEDesignDesktopStates FState;
    bool FTestMode = false;
};
