#pragma once
// The dock site: the area of a form that docked panels share, the tree of
// containers they lie in, the floating ones, and their layout saved to and
// restored from memory streams and files (DockLayout.h).
//
//   site->DockPanel(desktop, nullptr, dsClient);      // the first one fills the site
//   site->DockPanel(loupe, desktop, dsBottom, 247);   // below the desktop
//   site->DockPanel(debug, loupe, dsTab);             // a tab beside the loupe
//   site->DockPanel(tree, nullptr, dsLeft, 193);      // along the whole left side
#include <vector>

#include "platform/classes/Stream.h"
#include "platform/dock/DockControls.h"

class TDockSite : public TCustomControl {
    DECLARE_CLASS(TDockSite, TCustomControl)
public:
    explicit TDockSite(TComponent* AOwner);
    ~TDockSite() override;
    void BeforeDestruction() override;

    // The one child that fills the site (nil while nothing is docked).
    TDockControl* Root() const { return FRoot; }
    // Every panel the site has docked or floated, in that order.
    Integer PanelCount() const { return Integer(FPanels.size()); }
    TDockPanel* Panels(Integer Index) const { return FPanels.at(size_t(Index)); }
    TDockPanel* FindPanel(const UnicodeString& Name) const;

    // Docks the panel (taken from wherever it was) along a side of the
    // target, with that width or height, or as a tab beside a panel or into
    // a tab container. A nil target is the whole site; dsClient only puts a
    // panel on an empty site. EInvalidOperation for what cannot be.
    void DockPanel(TDockPanel* Panel, TDockControl* Target, TDockSide Side, Integer Size = 0);
    // Takes the panel out and floats it in a window of its own at that
    // screen rectangle.
    void FloatPanel(TDockPanel* Panel, const TRect& ScreenRect);
    // A docked panel floats where it is; a floating one docks back next to
    // where it was (along the site's right edge when that is gone).
    void ToggleFloating(TDockPanel* Panel);

    // Where the panel would dock when dropped at the screen point: the edge
    // quarters of a docked panel (of its tab container, for a page) dock
    // along that side, its middle makes a tab (not of a panel without
    // caption), and a band along the site's own edges docks there.
    TDockDropTarget DropTargetAt(TDockPanel* Panel, const TPoint& ScreenPoint);
    // Shows the marker at the screen rectangle; an empty one hides it.
    void ShowDropMarker(const TRect& ScreenRect);

    // The panel whose caption shows active (the one last clicked or
    // focused), or nil.
    TDockPanel* ActivePanel() const { return FActivePanel; }
    void SetActivePanel(TDockPanel* Value);

    // Images of captions and tabs, by each panel's ImageIndex.
    TCustomImageList* Images() const { return FImages; }
    void SetImages(TCustomImageList* Value);
    // The painter of captions; nil goes back to the built-in one. The site
    // does not own it.
    TDockCaptionPainter* CaptionPainter() const { return FCaptionPainter ? FCaptionPainter : FDefaultPainter; }
    void SetCaptionPainter(TDockCaptionPainter* Value);

    // Layouts. Restoring checks everything first (the same panels, a sound
    // tree) and changes nothing when it raises EDockLayoutError.
    TDockLayout SaveLayout() const;
    void RestoreLayout(const TDockLayout& Layout);
    // As INI text in UTF-8; reading raises EDockLayoutError on damage.
    void SaveLayoutToStream(TStream* Stream) const;
    void LoadLayoutFromStream(TStream* Stream);
    // The file is replaced whole or not at all.
    void SaveLayoutToFile(const UnicodeString& FileName) const;
    // False, the layout unchanged, when the file is missing or unreadable.
    bool LoadLayoutFromFile(const UnicodeString& FileName);

    // After a panel showed, hid or changed its place or tab: containers
    // show while they hold a visible panel, tabs bring a visible page to
    // the front, floating windows follow their panels.
    void LayoutChanged();

protected:
    void AlignControls(TControl* AControl, TRect& Rect) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void CMShowingChanged(TMessage& Message) override;

private:
    friend class TDockPanel;
    void AddPanel(TDockPanel* Panel);
    void RemovePanel(TDockPanel* Panel);
    // Takes a control out of the tree (or its floating window), dissolving
    // the container that is left with one child.
    void Detach(TDockControl* Control);
    // Puts New where Old is in Old's container.
    void Replace(TDockControl* Old, TDockControl* New);
    void SetRoot(TDockControl* Control);
    TDockFloatForm* FloatFormOf(const TDockPanel* Panel) const;
    void RememberDockBack(TDockPanel* Panel);
    void UpdateNode(TDockControl* Control, bool Showing);
    // Takes the tree under the control apart: containers freed, panels
    // left without a parent.
    void FreeContainers(TDockControl* Control);
    TDockControl* Build(const TDockLayout& Layout, const TDockLayoutNode& Node);
    void CheckLayoutPanels(const TDockLayout& Layout) const;

    TDockControl* FRoot = nullptr;
    std::vector<TDockPanel*> FPanels;
    std::vector<TDockFloatForm*> FFloatForms;
    TDockPanel* FActivePanel = nullptr;
    TDockDropMarker* FDropMarker = nullptr;
    TCustomImageList* FImages = nullptr;
    TDockCaptionPainter* FCaptionPainter = nullptr;
    TDockCaptionPainter* FDefaultPainter;
    bool FUpdating = false;

public:
    // The band along the site's edges that docks along them.
    static constexpr Integer SiteEdgeBand = 24;
};
