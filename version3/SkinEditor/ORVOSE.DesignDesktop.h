#pragma once
// The design desktop: the scrolling canvas on which the skin engine shows
// the live forms of the edited skin in design mode, one master form at a
// time with its child forms. The skin forms are child windows of the
// desktop; every mouse message of theirs passes ProcessMessage first, which
// selects, drags and drops palette components. While Alt is held the
// desktop is in live mode and the skin's controls get the mouse.
#include "platform/vcl/Controls.h"
#include "platform/vcl/Menus.h"
#include "version3/Bridge/Bridge.DesignDesktop.h"
#include "version3/NUX/NUX.INI.h"
#include "version3/SkinEngine/PYX.Controls.h"
#include "version3/SkinEngine/PYX.Layout.Container.h"
#include "version3/SkinEngine/PYX.Scene.h"
#include "version3/SkinEngine/PYX.Types.h"

class TApplicationEvents;

namespace v3 {

class TORVOSEDesignDesktopDragHelper;
class TORVOSEDesignDesktopSelection;

// The margin at which the current form lies on the unscrolled desktop.
inline constexpr Integer ORVOSEDesignDesktopMargin = 8;

// Hit-test mode bits.
inline constexpr Byte ORVOSEHitLayoutItems = 1;
inline constexpr Byte ORVOSEHitControls = 2;

// What a ruler shows, in the ruler's own coordinates; Cursor -1 is none.
struct TORVOSERulerState {
    Integer Origin = 0;
    Integer Length = 0;
    Integer SelectionStart = 0;
    Integer SelectionLength = 0;
    Integer Cursor = -1;

    bool operator==(const TORVOSERulerState&) const = default;
};

// A ruler beside the desktop (TORVOSERuler): the desktop feeds it and takes
// over its window procedure, so that a press on it draws out a guideline.
class IORVOSEDesignDesktopRuler {
public:
    virtual TWinControl* RulerControl() = 0;
    virtual void SetRulerState(const TORVOSERulerState& AState) = 0;

protected:
    ~IORVOSEDesignDesktopRuler() = default;
};

// The component palette (TORVOSEComponentBar) as the desktop uses it: the
// next left click on the desktop places its pending component.
class IORVOSEDesignDesktopPalette {
public:
    virtual TComponent* PaletteComponent() = 0;
    virtual bool HasPendingComponent() = 0;
    // A new control of the pending kind in the container at P (relative to
    // the container's top-left), owned by the skin engine; nil when none.
    virtual TPYXControl* CreatePendingComponent(TPYXLayoutContainer* AContainer, const TPoint& P) = 0;
    virtual void ClearPending() = 0;

protected:
    ~IORVOSEDesignDesktopPalette() = default;
};

// The selection's place, in the coordinates of its form's client area.
struct TORVOSEDesignDesktopPlaceInfo {
    TRect Bounds{};
    // A control's layout container, a layout item's parent, else Bounds.
    TRect ContainerBounds{};
    // Bounds less the container's top-left.
    TRect RelativeBounds{};
    Integer ZOrder = 0;
};

using TORVOSEDesignDesktopComponentEvent = TEvent<void(TObject* Sender, TComponent* AComponent)>;
using TORVOSEDesignDesktopReferenceEvent = TEvent<void(
    TObject* Sender, TObject* AObject, const UnicodeString& AReference, const UnicodeString& APropertyName)>;

class TORVOSEDesignDesktop : public TScrollingWinControl,
                             public virtual IPYXScene,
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

    // A form with a master raises "Only master form can be set".
    void SetCurrentForm(TPYXForm* AForm);
    TPYXForm* CurrentForm() const { return FCurrentForm; }
    // A form, a layout item, a control or nil.
    void Select(TComponent* AObject);
    TComponent* Selection() const { return FSelection; }
    TPYXControl* SelectedControl() const { return dynamic_cast<TPYXControl*>(FSelection); }
    TPYXLayoutCustomItem* SelectedLayoutItem() const { return dynamic_cast<TPYXLayoutCustomItem*>(FSelection); }
    // The form that holds the selection.
    TPYXForm* GetSelectedForm() const;
    // False with nothing selected, a hidden item or control, or a master
    // scene.
    bool GetPlaceInfo(TORVOSEDesignDesktopPlaceInfo& AInfo) const;
    Byte HitTestMode() const { return FHitTestMode; }
    void SetHitTestMode(Byte AMode) { FHitTestMode = AMode; }
    // The object a click at P (desktop client coordinates) selects.
    TComponent* HitTest(const TPoint& P) const;
    bool DockChildren() const { return FDockChildren; }
    void SetDockChildren(bool AValue);
    // Flips the Visible flag of the selected control or layout item.
    void ToggleVisible();
    void RecalculateLayout();
    void UpdateSelection();
    void UpdateRulers();
    // The desktop and every window on it.
    void RedrawAll();
    void ConfigLoad(TNUXIniFile* AConfig, const UnicodeString& ASection);
    void ConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection);

    TPoint ScrollPosition() const override { return FScrollPosition; }
    void SetScrollPosition(const TPoint& P);
    // Where the rulers count from, in desktop client coordinates.
    const TPoint& RulersOrigin() const override { return FRulersOrigin; }
    // A point of a form's client area in desktop client coordinates.
    TPoint FormToDesktop(TPYXForm* AForm, const TPoint& P) const;
    TRect FormToDesktop(TPYXForm* AForm, const TRect& R) const;

    // Keys as the desktop's key-down gets them: Esc, Space and the arrows.
    void HandleKey(Word AKey, TShiftState AShift);
    bool LiveMode() const { return FLiveMode; }
    void SetLiveMode(bool AValue);
    // A left click on the desktop while a palette component is pending.
    bool DropFromPalette(const TPoint& ADesktopPoint);

    bool AllowSelectElementsViaRMB() const { return FAllowSelectElementsViaRMB; }
    void SetAllowSelectElementsViaRMB(bool AValue) { FAllowSelectElementsViaRMB = AValue; }
    bool AllowUseShortcuts() const { return FAllowUseShortcuts; }
    void SetAllowUseShortcuts(bool AValue);
    bool AllowUseSizingPoints() const { return FAllowUseSizingPoints; }
    void SetAllowUseSizingPoints(bool AValue);

    IORVOSEDesignDesktopPalette* ComponentBar() const { return FComponentBar; }
    void SetComponentBar(IORVOSEDesignDesktopPalette* AValue);
    IORVOSEDesignDesktopRuler* RulerHorz() const { return FRulerHorz.Ruler; }
    void SetRulerHorz(IORVOSEDesignDesktopRuler* AValue) { SetRuler(FRulerHorz, AValue); }
    IORVOSEDesignDesktopRuler* RulerVert() const { return FRulerVert.Ruler; }
    void SetRulerVert(IORVOSEDesignDesktopRuler* AValue) { SetRuler(FRulerVert, AValue); }
    TPopupMenu* PopupMenuForGuideline() const override { return FPopupMenuForGuideline; }
    void SetPopupMenuForGuideline(TPopupMenu* AValue);

    TORVOSEDesignDesktopDragHelper* DragHelper() const { return FDragHelper; }
    TORVOSEDesignDesktopSelection* SelectionFrame() const { return FSelectionFrame; }
    TORVOSEDesignDesktopGuidelines* Guidelines() const { return FGuidelines; }
    // The guidelines of the current form snap only while shown.
    bool GuidelinesShown() const;
    TORVOSEDesignDesktopQuickAccessToolbar* QuickAccessToolbar() const { return FQuickAccessToolbar; }

    // IORVOSEDesignDesktopGuidelinesHost
    TWinControl* GuidelinesParent() override { return this; }
    TComponent* CurrentFormComponent() const override { return FCurrentForm; }
    // IPYXScene
    void Invalidate(const TRect& R, bool AUpdateNow) override;
    using TScrollingWinControl::Invalidate;
    // IPYXDesignDesktop
    TWinControl* GetContainer() override { return this; }
    // The form's bounds changed: lay out again and follow the selection.
    void RealignContainer(TObject* AForm) override;
    // IPYXDesignDesktopHook
    bool ProcessMessage(TMessage& AMessage, TObject* AForm) override;
    // IPYXDesignDesktopNotifications
    void BoundsChanged(TObject* AObject) override;
    void NameChanged(TObject* AObject) override;
    void ReferenceNotFound(TObject* AObject, const UnicodeString& APropertyName,
                           const UnicodeString& AComponentName) override;
    void StructureChanged(TObject* AObject) override;

    // Besides the control's own OnDblClick and OnMouseWheel (Ctrl + wheel).
    // This desktop's events: version 4's adds property and visibility events
    // and reports no missing references.
    TNotifyEvent OnColorChanged;
    TORVOSEDesignDesktopReferenceEvent OnReferenceNotFound;
    TORVOSEDesignDesktopComponentEvent OnRename;
    TNotifyEvent OnSelectionChanged;
    TNotifyEvent OnStructureChanged;
    TNotifyEvent OnUpdatePlaceInfo;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void PaintWindow(HDC DC) override;
    void WMPaint(TMessage& Message) override;
    void WndProc(TMessage& Message) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyUp(Word& Key, TShiftState Shift) override;
    bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, const TPoint& MousePos) override;
    void Resize() override;
    void CMColorChanged(TMessage& Message) override;

private:
    struct TRulerLink {
        IORVOSEDesignDesktopRuler* Ruler = nullptr;
        TWndMethod SavedProc;
    };
    void SetRuler(TRulerLink& ALink, IORVOSEDesignDesktopRuler* AValue);
    void RulerWndProc(TRulerLink& ALink, bool AHorizontal, TMessage& Message);
    void SetReference(TComponent*& AField, TComponent* AValue);
    void SelectParent();
    void StepSelectedControl(Word AKey, TShiftState AShift);
    void UpdateFormVisibility();
    void PaintMasterSceneLines(TCanvas* ACanvas);
    void ApplicationShortCut(TMessage& Msg, bool& Handled);
    void PaintForm(TPYXForm* AForm);
    // Left, right and middle button messages of a skin form.
    bool ProcessMouseMessage(TMessage& AMessage, TPYXForm* AForm);

    bool FAllowSelectElementsViaRMB = false;
    bool FAllowUseShortcuts = true;
    bool FAllowUseSizingPoints = true;
    TApplicationEvents* FApplicationEvents = nullptr;
    IORVOSEDesignDesktopPalette* FComponentBar = nullptr;
    TPYXForm* FCurrentForm = nullptr;
    bool FDockChildren = false;
    TORVOSEDesignDesktopDragHelper* FDragHelper = nullptr;
    TORVOSEDesignDesktopGuidelines* FGuidelines = nullptr;
    Byte FHitTestMode = ORVOSEHitLayoutItems | ORVOSEHitControls;
    bool FLiveMode = false;
    TPopupMenu* FPopupMenuForGuideline = nullptr;
    TORVOSEDesignDesktopQuickAccessToolbar* FQuickAccessToolbar = nullptr;
    TRulerLink FRulerHorz, FRulerVert;
    TPoint FRulersOrigin{ORVOSEDesignDesktopMargin, ORVOSEDesignDesktopMargin};
    TPoint FScrollPosition{};
    TComponent* FSelection = nullptr;
    TORVOSEDesignDesktopSelection* FSelectionFrame = nullptr;
};

} // namespace v3
