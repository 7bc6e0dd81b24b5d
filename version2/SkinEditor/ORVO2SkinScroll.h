#pragma once
// The playlist's scroll bar of the preview: a track, two buttons and a
// thumb from skin pictures. It never moves itself: OnScroll reports the
// wanted change and the owner sets Position and Max.
#include "version2/SkinEditor/ORVO2SkinElements.h"

namespace v2 {

using TORVOScrollEvent = TEvent<void(TObject* Sender, Integer ADelta)>;

// Areas of the scroll bar.
enum : Byte { saNone = 0, saBottomButton = 1, saTopButton = 2, saThumb = 3, saBelowThumb = 4, saAboveThumb = 5 };

class TORVOScroll : public TORVO2SkinCustomObject {
    DECLARE_CLASS(TORVOScroll, TORVO2SkinCustomObject)
public:
    explicit TORVOScroll(TComponent* AOwner);
    ~TORVOScroll() override;

    TORVOSkinBmp32* TopButton() const { return FTopButton; }
    TORVOSkinBmp32* BottomButton() const { return FBottomButton; }
    TORVOSkinBmp32* Thumb() const { return FThumb; }
    Integer Max() const { return FMax; }
    void SetMax(Integer AValue);
    Integer Position() const { return FPosition; }
    void SetPosition(Integer AValue);
    Integer PageSize() const { return FPageSize; }
    void SetPageSize(Integer AValue) { FPageSize = AValue; }
    Byte HotArea() const { return FHotArea; }
    bool Dragging() const { return FDragging; }
    TORVOScrollEvent OnScroll;

    TRect TrackRect();
    // At the track's top while Max is 0.
    TRect ThumbRect();
    Byte AreaAt(const TPoint& APoint);

    // The four pictures; no placement is read.
    void LoadFromSkin(IORVOSkinPackageInfo* ASettings) override;
    void TrackedMouseLeave() override;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

private:
    void Scroll(Integer ADelta);
    void StartRepeat(Integer ADelta);
    void RepeatTick(TObject* ASender);
    void JumpTo(Integer Y);
    void DragTo(Integer Y);

    TORVOSkinBmp32* FTopButton;
    TORVOSkinBmp32* FBottomButton;
    TORVOSkinBmp32* FThumb;
    TTimer* FRepeat;
    Integer FDelay = 0;
    Integer FMax = 1;
    Integer FPosition = 0;
    Integer FPageSize = 0;
    Byte FHotArea = saNone;
    Byte FButtonFrame = 0;
    bool FDragging = false;
};

} // namespace v2
