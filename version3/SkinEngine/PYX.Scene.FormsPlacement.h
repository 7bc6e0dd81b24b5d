#pragma once
// Where a skin window may be and how it gets back there: the anchors that
// keep a form against the work-area edges it was near when the desktop
// changes, the desktop app bar through which a pinned toolbar form
// reserves its strip of the screen, and the placement every skinned form
// owns (normal, toolbar, minimized or maximized; optionally pinned to the
// side of its master form).
#include "platform/classes/Units.h"
#include "platform/rtl/Types.h"
#include "platform/win/Windows.h"
#include "version3/NUX/NUX.INI.h"
#include "version3/SkinEngine/PYX.Scene.Forms.h"
#include "version3/SkinEngine/PYX.Scene.FormsUtils.h"

namespace v3 {

// What the anchors need of a form: its transparent margins and its size
// limits (0: none).
struct TPYXFormLimits {
    TRect MagnetOffsets;
    Integer MinWidth = 0, MinHeight = 0, MaxWidth = 0, MaxHeight = 0;
};

// Magnets: edges of the work area the form's body is anchored to.
inline constexpr Byte amLeft = 1, amTop = 2, amRight = 4, amBottom = 8;

class TPYXFormPlacementAnchors {
public:
    // Edges within this many pixels of the work area's edge anchor the body.
    static constexpr Integer AnchorDistance = 20;

    Byte Magnets = 0;
    TRect MagnetOffsets; // the body's distance from each anchored edge
    bool IsMinHeight = false;
    bool IsMinWidth = false;
    Integer ScreenIndex = -1;
    TSize ScreenSize;

    void StoreBounds(const TRect& ABounds, const TPYXFormLimits& ALimits);
    // The bounds on today's monitors, the offsets scaled to the work area's
    // change of size.
    TRect RestoreBounds(const TRect& ABounds, const TPYXFormLimits& ALimits) const;

    // "PositionMagnets", "PositionMagnetOffsets", "PositionIsMinHeight",
    // "PositionIsMinWidth", "ScreenSize", "ScreenIndex", in that order.
    void ConfigLoad(TNUXIniFile* AConfig, const UnicodeString& ASection);
    void ConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection) const;
};

// The app-bar half of a toolbar form: registers the window with the desktop
// and negotiates its strip.
class TPYXAppBar {
public:
    // The callback message, "WM_APPBARCALLBACK".
    static UINT CallbackMessage();
    // "TaskbarCreated": a desktop panel came, bars register again.
    static UINT TaskbarCreatedMessage();
    // Shell edges of the toolbar sides.
    static UINT EdgeOfSide(Byte ASide);

    // ABM_NEW or ABM_REMOVE; true when the desktop accepted the change.
    static bool Register(HWND AWnd, bool ARegister);
    // The strip for ABounds on the zone's edge: the body (ABounds less the
    // insets across the edge) asked for, kept at its thickness from the
    // edge and set; the answer grown back by AMargins. Empty when refused.
    static TRect Negotiate(HWND AWnd, Byte ASide, const TRect& ABounds, const TRect& AMargins);
};

// The form's side of a pin to its master form. Sides: 0 left, 1 top,
// 2 right, 3 bottom (not the toolbar order).
inline constexpr Byte psLeft = 0, psTop = 1, psRight = 2, psBottom = 3;
// The user's choice for left and right pins.
inline constexpr Byte dpAsSkin = 0, dpRight = 1, dpLeft = 2;

class TPYXFormPlacementPinnedToMaster : public TPYXFormPersistent {
    DECLARE_CLASS(TPYXFormPlacementPinnedToMaster, TPYXFormPersistent)
public:
    using TPYXFormPersistent::TPYXFormPersistent;

    // Pinned, with a master, and not docked.
    bool IsActive();
    // Side, or for left and right pins the user's port.
    Byte EffectiveSide() const;
    // The bounds beside the master; swapped to the other side when the
    // master allows it and the body would leave the desktop.
    void CalculateBounds(TRect& R);
    TRect CalculateBoundsAtSide(Byte ASide);
    // The master's content in this form's client coordinates.
    void UpdateVisibleArea();
    bool GetShowHideAnimation(Integer& ADirection);

    bool Pinned() const { return FPinned; }
    void SetPinned(bool AValue);
    Byte Side() const { return FSide; }
    void SetSide(Byte AValue);
    Byte DefaultPort() const { return FDefaultPort; }
    void SetDefaultPort(Byte AValue);
    const TRect& Offsets() const { return FOffsets; }
    void SetOffsets(const TRect& AValue);
    const TRect& VisibleMasterRect() const { return FVisibleMasterRect; }

private:
    void Changed();

    bool FPinned = false;
    Byte FSide = psRight;
    Byte FDefaultPort = dpAsSkin;
    TRect FOffsets{0, 0, 0, 0};
    TRect FVisibleMasterRect{0, 0, 0, 0};
};

// The toolbar (app-bar) state of a form stuck to a screen edge.
class TPYXFormPlacementToolBar : public TPYXFormPersistent {
    DECLARE_CLASS(TPYXFormPlacementToolBar, TPYXFormPersistent)
public:
    using TPYXFormPersistent::TPYXFormPersistent;
    // Toolbars are never smaller than this.
    static constexpr Integer MinSize = 20;

    bool Active() const { return FActive; }
    // Activates in AZone (or leaves toolbar mode); a pinned toolbar
    // registers its app bar again.
    void SetActive(bool AValue, const TPYXToolbarZone& AZone);
    const TPYXToolbarZone& Zone() const { return FZone; }
    bool Pinned() const { return FPinned; }
    // Pinned only while active; the app bar follows.
    void SetPinned(bool AValue);
    bool AppBarRegistered() const { return FAppBarRegistered; }
    Byte AppBarEdge() const { return FAppBarEdge; }
    const TRect& AppBarBounds() const { return FAppBarBounds; }

    // The strip along the zone's edge for ASize.
    TRect CalculateBoundsForSize(TSize ASize);
    void CalculateBounds(TRect& R);
    bool GetShowHideAnimation(Integer& ADirection);
    // Registers or removes the app bar as pinned, user-visible and
    // parentless say.
    void UpdateAppBar();
    // Registered again from scratch (the taskbar came back).
    void Reregister();
    // The strip negotiated again and taken.
    void ApplyAppBarPosition();
    // Before the handle goes or the parent changes: the app bar removed.
    void Release();

private:
    bool AppBarWanted();
    void SetAppBarRegistered(bool ARegister);

    bool FActive = false;
    TPYXToolbarZone FZone;
    bool FPinned = false;
    bool FAppBarRegistered = false;
    Byte FAppBarEdge = 0;
    TRect FAppBarBounds{0, 0, 0, 0};
    HWND FSavedOwner = 0;
};

class TPYXFormPlacement : public TPYXCustomFormPlacement {
    DECLARE_CLASS(TPYXFormPlacement, TPYXCustomFormPlacement)
public:
    explicit TPYXFormPlacement(TPYXForm* AForm);
    ~TPYXFormPlacement() override;

    // The form's current size centred in AArea.
    virtual TRect CalculateDefaultBounds(const TRect& AArea);

    bool CanResize() override;
    bool IsLocked() override;
    Byte GetSupportedToolbarPositions(bool AAllowDockChildren) override;
    void MakeToolbar(const TPYXToolbarZone& AZone);
    void Maximize() override;
    // Back to the normal state at AP with the normal size, or into
    // ADockSite when given.
    void Restore(const TPoint& AP, TWinControl* ADockSite);
    void Restore() override;
    void ToggleMaximize();
    void ToggleToolbarPin();
    void StoreNormalBounds() override;
    void StoreAnchors() override;
    TRect GetBounds();
    void CalculateBounds(TRect& R) override;
    void UpdateBounds() override;
    void ValidateState() override;
    bool GetShowHideAnimation(Integer& ADirection) override;
    void ConfigLoad(TNUXIniFile* AConfig, const UnicodeString& ASection) override;
    void ConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection) override;

    bool IsToolbar() override { return FToolBar->Active(); }
    bool IsToolbarPinned() override { return FToolBar->Pinned(); }
    Integer ToolbarSide() override { return FToolBar->Active() ? FToolBar->Zone().Side : -1; }
    void ToolbarReregister() override { FToolBar->UpdateAppBar(); }
    void ToolbarApplyAppBarPosition() override { FToolBar->ApplyAppBarPosition(); }
    void ToolbarRelease() override { FToolBar->Release(); }
    void LeaveToolbarMode() override;
    bool IsPinnedToMaster() override { return FPinnedToMaster->IsActive(); }
    TRect PinnedVisibleMasterRect() override { return FPinnedToMaster->VisibleMasterRect(); }
    void PinnedUpdateVisibleArea() override { FPinnedToMaster->UpdateVisibleArea(); }

    // The form's margins and size limits, as the anchors need them.
    TPYXFormLimits Limits();

    TPYXFormPlacementAnchors& Anchors() { return FAnchors; }
    TPYXFormPlacementPinnedToMaster* PinnedToMaster() const { return FPinnedToMaster; }
    TPYXFormPlacementToolBar* ToolBar() const { return FToolBar; }
    const TRect& NormalBounds() const { return FNormalBounds; }
    void SetNormalBounds(const TRect& AValue) { FNormalBounds = AValue; }

protected:
    // Entering another state: a docked form floats, the toolbar leaves the
    // manager's list and unpins.
    void BeforeChange();
    // The state's bounds applied, a toolbar listed, the icons updated.
    void AfterChange();

private:
    TPYXFormPlacementAnchors FAnchors;
    TPYXFormPlacementPinnedToMaster* FPinnedToMaster;
    TRect FNormalBounds{0, 0, 0, 0};
    TPYXFormPlacementToolBar* FToolBar;
};

// Fills PYXFormServices() with the placement, the draggers, the resize and
// the toolbar menu; the unit does it at start-up and empties it at shutdown.
void PYXInstallFormServices();
extern const TUnit PYXFormsPlacementUnit;

} // namespace v3
