#pragma once
// Scrolling for compound controls without window scroll bars: a container
// view info with a content size, a view port (the scroll offset) and two
// embedded scroll bars made of view infos. The bars' buttons, track and thumb
// are pressable, hot-track and draggable objects, so their clicks, repeats
// and thumb drags run through the sub-class's controller and drag and drop.
// Scrollable engines derive their content view info from it and supply the
// content size.
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/UI/NUX.UI.Animation.h"
#include "NUX/UI/NUX.UI.CompoundControl.SubClass.DragAndDrop.h"
#include "NUX/UI/NUX.UI.CompoundControl.SubClass.h"
#include "NUX/UI/NUX.UI.ScrollBar.h"

// The range of one axis in pixels.
struct TNUXScrollContainerScrollInfo {
    Integer Min = 0;
    Integer Max = 0;
    Integer LineSize = 0;
    Integer Page = 0;
    Integer Position = 0;
    friend bool operator==(const TNUXScrollContainerScrollInfo&, const TNUXScrollContainerScrollInfo&) = default;
};

using TNUXVisibleScrollBars = TSet<TScrollBarKind>;
using TNUXScrollEvent = TEvent<void(TObject* Sender, Integer Position)>;

class TNUXCompoundControlSubClassScrollBarViewInfo;

// A button or the thumb of an embedded bar; fades from hover back to normal.
class TNUXCompoundControlSubClassScrollBarPartViewInfo : public TNUXCompoundControlSubClassCustomViewInfo,
                                                         public virtual INUXHotTrackObject,
                                                         public virtual INUXPressableObject,
                                                         public virtual INUXAnimateControl {
    DECLARE_CLASS(TNUXCompoundControlSubClassScrollBarPartViewInfo, TNUXCompoundControlSubClassCustomViewInfo)
public:
    TNUXCompoundControlSubClassScrollBarPartViewInfo(TNUXCompoundControlSubClassScrollBarViewInfo* AOwner,
                                                     TNUXScrollBarPart APart);
    // Its animations end with it.
    void BeforeDestruction() override;

    bool CalculateHitTest(TNUXHitTestInfo* AInfo) override;
    // INUXHotTrackObject, INUXPressableObject, INUXAnimateControl.
    void Enter() override { UpdateState(); }
    void Leave() override { UpdateState(); }
    void MouseDown(TMouseButton Button, TShiftState Shift, TNUXHitTestInfo* AHitTest) override
    {
        PressedMouseDown(Button, Shift, AHitTest);
    }
    void MouseUp(TMouseButton Button, TShiftState Shift, TNUXHitTestInfo* AHitTest) override
    {
        PressedMouseUp(Button, Shift, AHitTest);
    }
    void Invalidate() override { TNUXCompoundControlSubClassCustomViewInfo::Invalidate(); }

    // Raises the bar's OnScroll with the wanted position.
    void Scroll(Integer APosition);
    // Pressed, hover or normal after the controller's objects.
    void UpdateState();

    TScrollBarKind Kind() const;
    TNUXCompoundControlSubClassScrollBarViewInfo* Owner() const { return FOwner; }
    TNUXScrollBarPart Part() const { return FPart; }
    TNUXButtonState State() const { return FState; }
    void SetState(TNUXButtonState Value);
    TNUXStyleScrollBox* Style() const;

protected:
    virtual void PressedMouseDown(TMouseButton Button, TShiftState Shift, TNUXHitTestInfo* AHitTest);
    virtual void PressedMouseUp(TMouseButton Button, TShiftState Shift, TNUXHitTestInfo* AHitTest);
    void DoDraw(TCanvas* ACanvas) override;

    TNUXCompoundControlSubClassScrollBarViewInfo* FOwner;
    TNUXScrollBarPart FPart;
    TNUXButtonState FState = msbsNormal;
};

// Scrolls one line on a left press, again after 400 ms and then every 60 ms
// until the release.
class TNUXCompoundControlSubClassScrollBarButtonViewInfo : public TNUXCompoundControlSubClassScrollBarPartViewInfo {
    DECLARE_CLASS(TNUXCompoundControlSubClassScrollBarButtonViewInfo, TNUXCompoundControlSubClassScrollBarPartViewInfo)
public:
    using TNUXCompoundControlSubClassScrollBarPartViewInfo::TNUXCompoundControlSubClassScrollBarPartViewInfo;
    ~TNUXCompoundControlSubClassScrollBarButtonViewInfo() override;

    TNUXTimer* Timer() const { return FTimer; }

protected:
    void PressedMouseDown(TMouseButton Button, TShiftState Shift, TNUXHitTestInfo* AHitTest) override;
    void PressedMouseUp(TMouseButton Button, TShiftState Shift, TNUXHitTestInfo* AHitTest) override;

private:
    void ScrollLine();
    void TimerHandler(TObject* Sender);

    TNUXTimer* FTimer = nullptr;
};

class TNUXCompoundControlSubClassScrollBarThumbnailViewInfo : public TNUXCompoundControlSubClassScrollBarPartViewInfo,
                                                              public virtual INUXDraggableObject {
    DECLARE_CLASS(TNUXCompoundControlSubClassScrollBarThumbnailViewInfo,
                  TNUXCompoundControlSubClassScrollBarPartViewInfo)
public:
    using TNUXCompoundControlSubClassScrollBarPartViewInfo::TNUXCompoundControlSubClassScrollBarPartViewInfo;

    // A thumb drag object for itself.
    TNUXCompoundControlSubClassDragObject* CreateDragObject(TNUXHitTestInfo* AHitTest) override;
};

// Moves the thumb along the track while the mouse stays within 120 pixels of
// the bar; farther away, or when cancelled, the position of the drag start
// comes back. It holds the bar, whose thumb may be recreated meanwhile.
class TNUXCompoundControlSubClassScrollBarThumbnailDragObject : public TNUXCompoundControlSubClassDragObject {
    DECLARE_CLASS(TNUXCompoundControlSubClassScrollBarThumbnailDragObject, TNUXCompoundControlSubClassDragObject)
public:
    explicit TNUXCompoundControlSubClassScrollBarThumbnailDragObject(
        TNUXCompoundControlSubClassScrollBarThumbnailViewInfo* AOwner);

    void DragFinished(bool ACanceled) override;
    void DragMove(const TPoint& P, Integer& ADeltaX, Integer& ADeltaY) override;
    bool DragStart() override;

    // The bar's current thumb (nil while it has none).
    TNUXCompoundControlSubClassScrollBarThumbnailViewInfo* Owner() const;
    const TRect& TrackArea() const;

private:
    TNUXCompoundControlSubClassScrollBarViewInfo* FScrollBar;
    TRect FSavedBounds;
    Integer FSavedPosition = 0;
};

// One embedded bar; children 0 line-down, 1 line-up, 2 thumb. As a pressable
// object it is the track: a press pages towards the point, with Shift or the
// middle button the thumb jumps there.
class TNUXCompoundControlSubClassScrollBarViewInfo : public TNUXCompoundControlSubClassContainerViewInfo,
                                                     public virtual INUXPressableObject {
    DECLARE_CLASS(TNUXCompoundControlSubClassScrollBarViewInfo, TNUXCompoundControlSubClassContainerViewInfo)
public:
    TNUXCompoundControlSubClassScrollBarViewInfo(TNUXCompoundControlSubClass* ASubClass, TScrollBarKind AKind);
    ~TNUXCompoundControlSubClassScrollBarViewInfo() override;

    virtual bool IsThumbResizable();

    bool CalculateHitTest(TNUXHitTestInfo* AInfo) override;
    // INUXPressableObject.
    void MouseDown(TMouseButton Button, TShiftState Shift, TNUXHitTestInfo* AHitTest) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, TNUXHitTestInfo* AHitTest) override;

    // Shown only when the page is smaller than the range.
    void SetParams(const TNUXScrollContainerScrollInfo& AInfo);
    // Thickness when visible, else 0.
    Integer MeasureSize();
    // Raises OnScroll.
    void DoScroll(Integer APosition);

    TNUXCompoundControlSubClassScrollBarButtonViewInfo* ButtonDown() const;
    TNUXCompoundControlSubClassScrollBarButtonViewInfo* ButtonUp() const;
    TNUXCompoundControlSubClassScrollBarThumbnailViewInfo* Thumbnail() const;
    TScrollBarKind Kind() const { return FKind; }
    Integer PageSizeInPixels() const { return FPageSizeInPixels; }
    const TNUXScrollContainerScrollInfo& ScrollInfo() const { return FScrollInfo; }
    TNUXTimer* ScrollTimer() const { return FScrollTimer; }
    TNUXStyleScrollBox* Style() const;
    const TRect& ThumbExtends() const { return FThumbExtends; }
    const TRect& TrackArea() const { return FTrackArea; }
    bool Visible() const { return FVisible; }
    const TNUXScrollEvent& OnScroll() const { return FOnScroll; }
    void SetOnScroll(const TNUXScrollEvent& e) { FOnScroll = e; }

protected:
    // Children on the first calculation; the layout with sccLayout or sccStruct.
    void DoCalculate(TNUXCompoundControlChanges AChanges) override;
    // The background, then the parts.
    void DoDraw(TCanvas* ACanvas) override;
    void RecreateSubCells() override;

private:
    // The thumb's centre moves by ADelta along the axis, as a drag to P would.
    void MoveThumbnail(const TPoint& P, Integer ADelta);
    // The thumb walks towards the point by at most one page.
    void PageStep(const TPoint& P);
    void FreeScrollTimer();
    void ScrollTimerHandler(TObject* Sender);
    TRect ThumbnailLayoutBounds() const;

    TScrollBarKind FKind;
    Integer FPageSizeInPixels = 0;
    TNUXScrollContainerScrollInfo FScrollInfo;
    TNUXTimer* FScrollTimer = nullptr;
    TRect FThumbExtends;
    TRect FTrackArea;
    bool FVisible = false;
    TNUXScrollEvent FOnScroll;
};

// A container with a content bigger than its client area. The engine lays
// its content out in CalculateContentLayout and sets FContentSize.
class TNUXCompoundControlSubClassScrollContainerViewInfo : public TNUXCompoundControlSubClassContainerViewInfo {
    DECLARE_CLASS(TNUXCompoundControlSubClassScrollContainerViewInfo, TNUXCompoundControlSubClassContainerViewInfo)
public:
    using TNUXCompoundControlSubClassContainerViewInfo::TNUXCompoundControlSubClassContainerViewInfo;
    ~TNUXCompoundControlSubClassScrollContainerViewInfo() override;
    // The two bars from the factory.
    void AfterConstruction() override;

    // The children and their layout, then the content layout (sccLayout,
    // sccStruct), then the bars (sccViewport, sccLayout, sccStruct).
    void Calculate(const TRect& R, TNUXCompoundControlChanges AChanges) override;
    // The horizontal bar, the vertical bar, then the content.
    bool CalculateHitTest(TNUXHitTestInfo* AInfo) override;

    // A view port of 0 when the axis cannot scroll.
    void ScrollHorizontally(TScrollCode AScrollCode);
    void ScrollVertically(TScrollCode AScrollCode);

    const TRect& ClientBounds() const { return FClientBounds; }
    const TSize& ContentSize() const { return FContentSize; }
    TNUXCompoundControlSubClassScrollBarViewInfo* ScrollBarHorz() const { return FScrollBarHorz; }
    TNUXCompoundControlSubClassScrollBarViewInfo* ScrollBarVert() const { return FScrollBarVert; }
    const TRect& SizeGripArea() const { return FSizeGripArea; }
    TPoint ViewPort() const { return {FViewPortX, FViewPortY}; }
    // X, then Y.
    void SetViewPort(const TPoint& Value);
    Integer ViewPortX() const { return FViewPortX; }
    // Kept within 0 .. content - client.
    void SetViewPortX(Integer Value);
    Integer ViewPortY() const { return FViewPortY; }
    void SetViewPortY(Integer Value);
    TNUXVisibleScrollBars GetVisibleScrollBars() const;
    TNUXVisibleScrollBars VisibleScrollBars() const { return GetVisibleScrollBars(); }

protected:
    virtual TNUXCompoundControlSubClassScrollBarViewInfo* CreateScrollBar(TScrollBarKind AKind);
    // Pixels, line size 5; true when the axis can scroll.
    virtual bool GetScrollInfo(TScrollBarKind AKind, TNUXScrollContainerScrollInfo& AInfo);
    virtual void CalculateContentLayout() = 0;
    virtual void UpdateScrollBar(TNUXCompoundControlSubClassScrollBarViewInfo* AScrollBar);
    // The view port moved; the base recalculates and repaints at once.
    virtual void ContentScrolled(Integer ADeltaX, Integer ADeltaY);
    virtual void UpdateScrollBars();

    // The bars take the bottom and right strips, the corner between them is
    // the size grip.
    void CalculateSubCells(TNUXCompoundControlChanges AChanges) override;
    // The content, the size grip, then the bars.
    void DoDraw(TCanvas* ACanvas) override;

    TNUXCompoundControlSubClassScrollBarViewInfo* FScrollBarHorz = nullptr;
    TNUXCompoundControlSubClassScrollBarViewInfo* FScrollBarVert = nullptr;
    TRect FSizeGripArea;
    Integer FViewPortX = 0;
    Integer FViewPortY = 0;
    TRect FClientBounds;
    TSize FContentSize;

private:
    void ScrollBarHorzScroll(TObject* Sender, Integer Position) { SetViewPortX(Position); }
    void ScrollBarVertScroll(TObject* Sender, Integer Position) { SetViewPortY(Position); }
    Integer ScrolledPosition(TScrollBarKind AKind, TScrollCode AScrollCode, bool& ACanScroll);
};
