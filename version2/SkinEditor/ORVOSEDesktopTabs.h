#pragma once
// The strip above the design desktop with one tab per desktop frame; a click
// shows that frame and hides the one before.
#include "version2/Toolkit/DrelvoCtrls.h"

class TCustomImageList;

namespace v2 {

class TORVOSECustomDesktopFrame;

class TORVOSEDesktopTabs : public TDrelvoCustomControl {
    DECLARE_CLASS(TORVOSEDesktopTabs, TDrelvoCustomControl)
public:
    explicit TORVOSEDesktopTabs(TComponent* AOwner);
    ~TORVOSEDesktopTabs() override;

    // Three bands of equal height, top to bottom: normal, active, hot.
    TBitmap* BkgBitmap() const { return FBkgBitmap; }
    void SetBkgBitmap(TBitmap* AValue);
    TFont* FontHot() const { return FFontHot; }
    TFont* FontSelected() const { return FFontSelected; }
    Integer TabWidth() const { return FTabWidth; }
    void SetTabWidth(Integer AValue);
    TCustomImageList* ImageList() const { return FImageList; }
    void SetImageList(TCustomImageList* AValue);
    TNotifyEvent OnPageChanged;

    TORVOSECustomDesktopFrame* ActiveFrame() const { return FActiveFrame; }
    // Hides the frame before and shows the new one.
    void SetActiveFrame(TORVOSECustomDesktopFrame* AFrame);
    TORVOSECustomDesktopFrame* HotFrame() const { return FHotFrame; }
    // The frame whose tab holds the point, or nil.
    TORVOSECustomDesktopFrame* FrameAt(Integer X) const;
    TRect TabRect(Integer AIndex) const;

    void TrackedMouseLeave() override;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void Notification(TComponent* AComponent, TOperation AOperation) override;

private:
    TBitmap* FBkgBitmap;
    TFont* FFontHot;
    TFont* FFontSelected;
    Integer FTabWidth = 150;
    TCustomImageList* FImageList = nullptr;
    TORVOSECustomDesktopFrame* FActiveFrame = nullptr;
    TORVOSECustomDesktopFrame* FHotFrame = nullptr;
    bool FDoubleClicked = false;

    void SetHotFrame(TORVOSECustomDesktopFrame* AFrame);
    void DrawBand(Integer ABand, const TRect& ARect);
    void Watch(TORVOSECustomDesktopFrame* AFrame);
};

} // namespace v2
