#pragma once
// A layout container whose children lie on a content area that may be
// larger than the view and is shown at a content offset, moved by the wheel,
// panning, dragging the content, the two scroll-bar services and requests to
// bring a rectangle into view.
#include "SkinEngine/Runtime/PYX.Layout.Container.h"

// Registers the scroll view class.
extern const TUnit PYXLayoutScrollViewUnit;

class TPYXLayoutScrollView : public TPYXLayoutContainer,
                             public virtual IPYXHandlersMouseWheel,
                             public virtual IPYXHandlersGestures,
                             public virtual IPYXControlContainerWithAutoSize {
    DECLARE_CLASS(TPYXLayoutScrollView, TPYXLayoutContainer)
public:
    explicit TPYXLayoutScrollView(TComponent* AOwner = nullptr);
    // IPYXHandlersMouse only while the content can be dragged.
    HRESULT QueryInterface(const TGUID& AIID, void** AObj) override;

    void CalculateChildrenConstraints(TPYXConstraints& C) override;
    TRect GetBoundsRectForChildren() override;
    void CalculateChildren() override;
    void MakeRectVisible(const TRect& R, bool ACentered) override;
    bool MouseWheel(TShiftState AShift, Integer AWheelDelta, const TPoint& P) override;
    void ControlPlaceChanged(TPYXControl*) override { Changed({lcSize}); }

    // Panning, with one finger both ways, while the content scrolls.
    void GetGestureInfo(TInteractiveGestures& AGestures, TInteractiveGestureOptions& AOptions) override;
    void Gesture(const TGestureEventInfo& AEventInfo) override;

    // Wider or higher than the view.
    bool IsScrollable();
    // The content's size in MinW and MinH, the children's maximal ones in
    // MaxW and MaxH.
    TPYXConstraints ContentSize();
    const TPoint& ContentOffset() const { return FContentOffset; }
    // Kept within 0 and content size less view size on each axis.
    void SetContentOffset(TPoint AValue);
    bool ScrollByContentDragging() const { return FScrollByContentDragging; }
    void SetScrollByContentDragging(bool AValue) { FScrollByContentDragging = AValue; }
    bool Touching() const { return FTouching; }
    // 14 pixels, scaled.
    Integer LineSize() const;

private:
    TPoint FContentOffset{};
    TPYXConstraints FContentSize;
    bool FScrollByContentDragging = true;
    TPoint FTapLocation{};
    bool FTouching = false;
};

class TPYXLayoutScrollViewCustomService : public TPYXBindingProviderCustomService {
    DECLARE_CLASS(TPYXLayoutScrollViewCustomService, TPYXBindingProviderCustomService)
public:
    using TPYXBindingProviderCustomService::TPYXBindingProviderCustomService;
    TPYXLayoutScrollView* Owner() const { return static_cast<TPYXLayoutScrollView*>(FOwner); }
};

// One axis of the view as a scroll range: 0 to content length - 1, the
// view's length as page.
class TPYXLayoutScrollViewCustomScrollBarService : public TPYXLayoutScrollViewCustomService,
                                                   public virtual IPYXBindingServiceActionScroll,
                                                   public virtual IPYXBindingServiceAccessibility {
    DECLARE_CLASS(TPYXLayoutScrollViewCustomScrollBarService, TPYXLayoutScrollViewCustomService)
public:
    using TPYXLayoutScrollViewCustomService::TPYXLayoutScrollViewCustomService;
    // Maximum + minimum > page.
    bool IsAccessible() override;
};

class TPYXLayoutScrollViewScrollBarHorz : public TPYXLayoutScrollViewCustomScrollBarService {
    DECLARE_CLASS(TPYXLayoutScrollViewScrollBarHorz, TPYXLayoutScrollViewCustomScrollBarService)
public:
    using TPYXLayoutScrollViewCustomScrollBarService::TPYXLayoutScrollViewCustomScrollBarService;
    void ScrollInfoGet(Integer& AMax, Integer& AMin, Integer& APage, Integer& ALine, Integer& APosition) override;
    void ScrollInfoSet(Integer& APosition) override;
};

class TPYXLayoutScrollViewScrollBarVert : public TPYXLayoutScrollViewCustomScrollBarService {
    DECLARE_CLASS(TPYXLayoutScrollViewScrollBarVert, TPYXLayoutScrollViewCustomScrollBarService)
public:
    using TPYXLayoutScrollViewCustomScrollBarService::TPYXLayoutScrollViewCustomScrollBarService;
    void ScrollInfoGet(Integer& AMax, Integer& AMin, Integer& APage, Integer& ALine, Integer& APosition) override;
    void ScrollInfoSet(Integer& APosition) override;
};
