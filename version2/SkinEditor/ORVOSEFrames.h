#pragma once
// The frames and containers the player's windows are built from: the main
// window's frame, the equalizer's, the playlist window's (itself a layout
// box), the panels holding buttons, the playlist tab strip and the container
// around the playlist view with its borders and scroll bar.
#include "version2/SkinEditor/ORVOSEControls.h"
#include "version2/SkinEditor/ORVOSEElementsButtons.h"
#include "version2/SkinEditor/ORVOSELayoutBox.h"
#include "version2/SkinEditor/ORVOSESliders.h"

namespace v2 {

// Fixed in size: the client picture over the upper half (undocked) or the
// lower half (docked) of the dock picture.
class TORVOSEMainFrame : public TORVOSEControl, public virtual IORVO2SkinAdapter {
    DECLARE_CLASS(TORVOSEMainFrame, TORVOSEControl)
public:
    explicit TORVOSEMainFrame(TComponent* AOwner);
    ~TORVOSEMainFrame() override;

    TORVOTexture* ClientPicture() const { return FClient; }
    TORVOTexture* DockPicture() const { return FDock; }
    // Client picture's width; its height plus half the dock picture's.
    void UpdateSize();

    void GetMinSize(Integer& AWidth, Integer& AHeight) override;
    void GetProperties(IORVOSEPropertySink* ASink) override;
    void ApplyProperty(TORVOSEProperty*) override { UpdateSize(); }
    void Save(IORVOSESaveHelper* AHelper) override;

    Integer GetLoadPass() override { return -1; }
    void LoadFromSkin(IORVOSkinPackageInfo* ASettings) override;
    void AttachParent(TWinControl*) override {}

protected:
    void Paint() override;

private:
    TORVOTexture* FClient;
    TORVOTexture* FDock;
    Integer FFixedWidth = 0, FFixedHeight = 0;
};

// The frame picture's size; the border offsets are [EquaForm] Extends.
class TORVOSEEqualizerFrame : public TORVOSEControl, public virtual IORVO2SkinAdapter {
    DECLARE_CLASS(TORVOSEEqualizerFrame, TORVOSEControl)
public:
    explicit TORVOSEEqualizerFrame(TComponent* AOwner);
    ~TORVOSEEqualizerFrame() override;

    TORVOTexture* Picture() const { return FPicture; }
    // Left, top, right, bottom.
    const TRect& BorderOffsets() const { return FBorderOffsets; }
    void SetBorderOffsets(const TRect& AOffsets) { FBorderOffsets = AOffsets; }
    TNotifyEvent OnUpdateBounds;
    void UpdateSize();

    void GetMinSize(Integer& AWidth, Integer& AHeight) override;
    void GetProperties(IORVOSEPropertySink* ASink) override;
    void ApplyProperty(TORVOSEProperty* AProperty) override;
    void Save(IORVOSESaveHelper* AHelper) override;

    Integer GetLoadPass() override { return -1; }
    void LoadFromSkin(IORVOSkinPackageInfo* ASettings) override;
    void AttachParent(TWinControl*) override {}

protected:
    void Paint() override;

private:
    TORVOTexture* FPicture;
    TRect FBorderOffsets{};
};

// A container of elements placed by a layout; draws extras over its picture.
class TORVOSEPanel : public TORVOPanel,
                     public virtual IORVOSESkinObject,
                     public virtual IORVOSESaveable {
    DECLARE_CLASS(TORVOSEPanel, TORVOPanel)
public:
    using TORVOPanel::TORVOPanel;

    // The desktop frames re-lay out on it.
    TNotifyEvent OnSkinChanged;

    virtual void DrawExtras() {}
    void AssignParameters(TControl* ASource) override;
    void GetProperties(IORVOSEPropertySink* ASink) override;
    void ApplyProperty(TORVOSEProperty*) override {}
    // The picture only: the layouts place panels.
    void Save(IORVOSESaveHelper* AHelper) override;
    TControl* GetControl() override { return this; }
    void Invalidate() override { TORVOPanel::Invalidate(); }

    void ImageChanged() override;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
};

// Where the tab strip's desktop sample puts its three tabs and two buttons.
struct TORVOSETabSample {
    TRect Tabs[3]{};
    TRect NextButton{}, PrevButton{};
};

// Its pictures are stored under fixed names whatever the strip's name.
class TORVOSETabCtrl : public TORVOSEPanel {
    DECLARE_CLASS(TORVOSETabCtrl, TORVOSEPanel)
public:
    explicit TORVOSETabCtrl(TComponent* AOwner);
    ~TORVOSETabCtrl() override;

    TORVOSkinBmp32* NextButton() const { return FNext; }
    TORVOSkinBmp32* PrevButton() const { return FPrev; }
    TORVOSkinBmp32* ActiveTab() const { return FActiveTab; }
    TORVOSkinBmp32* NormalTab() const { return FNormalTab; }
    TFont* ActiveFont() const { return FActiveFont; }
    TFont* NormalFont() const { return FNormalFont; }
    // False: both buttons at the right; true: the previous one at the left.
    bool ButtonsLeftRight = false;
    Integer ActiveTextTop = 0, NormalTextTop = 0;
    Integer ActiveMargin = 0, NormalMargin = 0;
    Integer TabsOffset = 0;

    TORVOSETabSample Sample();

    void LoadFromSkin(IORVOSkinPackageInfo* ASettings) override;
    void DrawExtras() override;
    void AssignParameters(TControl* ASource) override;
    void GetProperties(IORVOSEPropertySink* ASink) override;
    void ApplyProperty(TORVOSEProperty* AProperty) override;
    void Save(IORVOSESaveHelper* AHelper) override;

private:
    void DrawTab(const TRect& ARect, TORVOSkinBmp32* APicture, TFont* AFont, Integer AMargin, Integer ATextTop);

    TORVOSkinBmp32* FNext;
    TORVOSkinBmp32* FPrev;
    TORVOSkinBmp32* FActiveTab;
    TORVOSkinBmp32* FNormalTab;
    TFont* FActiveFont;
    TFont* FNormalFont;
};

// The playlist window: a layout box padded by its four bars, with the close
// and menu buttons it shows while the playlist is undocked.
class TORVOSEPlaylistFrame : public TORVOSELayoutBox,
                             public virtual IORVOSESkinObject,
                             public virtual IORVOSESaveable,
                             public virtual IORVOLayoutMinSize,
                             public virtual IORVO2SkinAdapter {
    DECLARE_CLASS(TORVOSEPlaylistFrame, TORVOSELayoutBox)
public:
    explicit TORVOSEPlaylistFrame(TComponent* AOwner);
    ~TORVOSEPlaylistFrame() override;

    TORVOTexture* BottomBar() const { return FBottomBar; }
    TORVOTexture* LeftBar() const { return FLeftBar; }
    TORVOTexture* RightBar() const { return FRightBar; }
    TORVOTexture* TopDock() const { return FTopDock; }
    TORVOSEBtnEx* CloseButton() const { return FClose; }
    TORVOSEBtnEx* MenuButton() const { return FMenu; }
    // The top dock's height while undocked, else 0.
    Integer TopDockHeight() const;

    // The box's padding and client area.
    void GetPadding(TRect& APadding) override;
    void AdjustClientRect(TRect& ARect) override;

    TControl* GetControl() override { return this; }
    void AssignParameters(TControl*) override {}
    void Invalidate() override { TORVOSELayoutBox::Invalidate(); }
    void GetProperties(IORVOSEPropertySink* ASink) override;
    void ApplyProperty(TORVOSEProperty*) override { Realign(); }
    void Save(IORVOSESaveHelper* AHelper) override;
    void GetMinSize(Integer& AWidth, Integer& AHeight) override { AWidth = AHeight = 0; }

    Integer GetLoadPass() override { return -1; }
    void LoadFromSkin(IORVOSkinPackageInfo* ASettings) override;
    void AttachParent(TWinControl*) override {}

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

private:
    TORVOTexture* FBottomBar;
    TORVOTexture* FLeftBar;
    TORVOTexture* FRightBar;
    TORVOTexture* FTopDock;
    TORVOSEBtnEx* FClose = nullptr;
    TORVOSEBtnEx* FMenu = nullptr;
};

// Holds the playlist view between its two borders, with the scroll bar at
// the right end of the client area.
class TORVOSEPlaylistContainer : public TORVOSEControl, public virtual IORVO2SkinAdapter {
    DECLARE_CLASS(TORVOSEPlaylistContainer, TORVOSEControl)
public:
    explicit TORVOSEPlaylistContainer(TComponent* AOwner);
    ~TORVOSEPlaylistContainer() override;

    TORVOTexture* LeftBorder() const { return FLeft; }
    TORVOTexture* RightBorder() const { return FRight; }
    TORVOSEScroll* Scroll() const { return FScroll; }

    void AdjustClientRect(TRect& ARect) override;
    void GetMinSize(Integer& AWidth, Integer& AHeight) override;
    void GetProperties(IORVOSEPropertySink* ASink) override;
    void ApplyProperty(TORVOSEProperty* AProperty) override;
    void Save(IORVOSESaveHelper* AHelper) override;

    Integer GetLoadPass() override { return 2; }
    void LoadFromSkin(IORVOSkinPackageInfo* ASettings) override;
    void AttachParent(TWinControl*) override {}

protected:
    void Paint() override;
    void Notification(TComponent* AComponent, TOperation AOperation) override;

private:
    TORVOTexture* FLeft;
    TORVOTexture* FRight;
    TORVOSEScroll* FScroll = nullptr;
};

} // namespace v2
