#pragma once
// The three desktop frames showing the player's windows: the main window
// with its docked playlist and the equalizer, the tray control and the
// quick file information window, each holding the fixed skin elements
// under the section names a skin stores them by.
#include "version2/SkinEditor/ORVOSEDesktop.h"
#include "version2/SkinEditor/ORVOSEElementsButtons.h"
#include "version2/SkinEditor/ORVOSEElementsDisplays.h"
#include "version2/SkinEditor/ORVOSEElementsText.h"
#include "version2/SkinEditor/ORVOSEFrames.h"
#include "version2/SkinEditor/ORVOSEPlaylist.h"

namespace v2 {

// The equalizer beside the layout L: above it (L moves down to overlap by
// the extends' bottom) for a negative top, else right of it overlapping by
// the extends' left; a top of -1 centres it on the main frame M first.
void PlaceEqualizer(TRect& L, TRect& E, const TRect& M, const TRect& AExtends);

class TORVOSEMainDesktopFrame : public TORVOSECustomDesktopFrame, public virtual IORVOSESaveable {
    DECLARE_CLASS(TORVOSEMainDesktopFrame, TORVOSECustomDesktopFrame)
public:
    TORVOSEMainDesktopFrame(TComponent* AOwner, TWinControl* ADesktop);
    ~TORVOSEMainDesktopFrame() override;

    TORVOSEEqualizerFrame* EqualizerFrame = nullptr;
    TORVOSELayoutBox* MainLayoutBox = nullptr;
    TORVOSEPlaylistFrame* PlaylistFrame = nullptr;
    TORVOSEPanel* TopPanel = nullptr;
    TORVOSEPanel* BottomPanel = nullptr;
    TORVOSETabCtrl* TabCtrl = nullptr;
    TORVOSEPlaylistContainer* Container = nullptr;
    TORVOSEPlaylist* Playlist = nullptr;
    TORVOSEMainFrame* MainFrame = nullptr;
    TORVOSkinMinimalSize* MinimalSize() const { return FMinimalSize; }

    // Layouts, then the minimal size ([File] FormMinW/FormMinH, all-in-one only).
    void LoadFromPackage(IORVOSkinPackageInfo* ASettings) override;
    void FillTree(TORVOVirtualTreeView* ATree) override;
    void Realign() override;
    void ModeChanged() override;
    void Save(IORVOSESaveHelper* AHelper) override;

    void DoRealignNeeded(TObject* ASender);
    void MainLayoutBoxIsEditable(TORVOSELayoutBox* ABox, bool& AEditable);

private:
    void BuildEqualizer();
    void BuildPlaylist();
    void BuildMainWindow();
    void MinimalSizeChanged(TObject*) { Realign(); }

    TORVOSkinMinimalSize* FMinimalSize;
};

class TORVOSETCDesktopFrame : public TORVOSECustomDesktopFrame,
                              public virtual IORVOSESkinObject,
                              public virtual IORVOSESaveable {
    DECLARE_CLASS(TORVOSETCDesktopFrame, TORVOSECustomDesktopFrame)
public:
    TORVOSETCDesktopFrame(TComponent* AOwner, TWinControl* ADesktop);
    ~TORVOSETCDesktopFrame() override;

    TORVOSEPanel* TrayCtrl = nullptr;
    TORVOSEPanel* TrayInfo = nullptr;
    // 0..10.
    Integer Indent() const { return FIndent; }

    void LoadFromPackage(IORVOSkinPackageInfo* ASettings) override;
    // The info panel on top, the control panel below it after the indent.
    void Realign() override;

    TControl* GetControl() override { return this; }
    void AssignParameters(TControl*) override {}
    void Invalidate() override { TORVOSECustomDesktopFrame::Invalidate(); }
    void GetProperties(IORVOSEPropertySink* ASink) override;
    void ApplyProperty(TORVOSEProperty* AProperty) override;
    void Save(IORVOSESaveHelper* AHelper) override;

private:
    Integer FIndent = 0;
};

class TORVOSEQFIDesktopFrame : public TORVOSECustomDesktopFrame {
    DECLARE_CLASS(TORVOSEQFIDesktopFrame, TORVOSECustomDesktopFrame)
public:
    TORVOSEQFIDesktopFrame(TComponent* AOwner, TWinControl* ADesktop);
    ~TORVOSEQFIDesktopFrame() override;

    TORVOSEPanel* QFIClient = nullptr;

    bool AllowsParentChange() override { return false; }
    // The base load, then the frame takes its window picture's size.
    void LoadFromPackage(IORVOSkinPackageInfo* ASettings) override;
    void FillTree(TORVOVirtualTreeView* ATree) override;
    void Realign() override;
};

// The three frames, made in this order on the desktop.
struct TORVOSEDesktopFrames {
    TORVOSEMainDesktopFrame* Main;
    TORVOSETCDesktopFrame* Tray;
    TORVOSEQFIDesktopFrame* QuickFileInfo;
};
TORVOSEDesktopFrames CreateDesktopFrames(TComponent* AOwner, TWinControl* ADesktop);
// Each frame adapts to the mode when it changed, then loads: main, tray,
// quick file information.
void ApplyPackage(const TORVOSEDesktopFrames& AFrames, IORVOSkinPackageInfo* ASettings, bool AModeChanged);
// Each frame and its controls depth-first, frame first, in frame order.
std::vector<TObject*> CollectSkinObjects(const TORVOSEDesktopFrames& AFrames);

} // namespace v2
