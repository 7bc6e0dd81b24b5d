/*
 * Scrolls by laying the children out in a rectangle as large as the content and moving it back by
 * FContentOffset. The constraint pass measures the content into FContentSize,
 * GetBoundsRectForChildren derives the rectangle from it, and SetContentOffset is the only writer
 * of the offset. Wheel, gestures, mouse drags, MakeRectVisible and both scroll-bar services end
 * there and so share its limits. CalculateChildren and SetContentOffset call each other; this ends
 * because an unchanged offset returns at once.
 */
#include "SkinEngine/Runtime/PYX.Layout.ScrollView.h"

#include <algorithm>

IMPLEMENT_CLASS(TPYXLayoutScrollView, [](TClassBuilder<TPYXLayoutScrollView>& c) {
    using C = TPYXLayoutScrollView;
    c.Property(u"ScrollByContentDragging", &C::ScrollByContentDragging, &C::SetScrollByContentDragging).Default(true);
    c.Implements<IPYXHandlersMouseWheel>();
    c.Implements<IPYXHandlersGestures>();
    c.Implements<IPYXControlContainerWithAutoSize>();
})
IMPLEMENT_CLASS(TPYXLayoutScrollViewCustomService)
IMPLEMENT_CLASS(TPYXLayoutScrollViewCustomScrollBarService,
                [](TClassBuilder<TPYXLayoutScrollViewCustomScrollBarService>& c) {
                    c.Implements<IPYXBindingServiceActionScroll>();
                    c.Implements<IPYXBindingServiceAccessibility>();
                })
IMPLEMENT_CLASS(TPYXLayoutScrollViewScrollBarHorz)
IMPLEMENT_CLASS(TPYXLayoutScrollViewScrollBarVert)

const TUnit PYXLayoutScrollViewUnit{"PYX.Layout.ScrollView",
                                    [] { RegisterClass(TPYXLayoutScrollView::StaticClass()); },
                                    [] { UnRegisterClass(TPYXLayoutScrollView::StaticClass()); }};

namespace {
constexpr Integer ScrollViewLineSize = 14;

// How far a view from AViewLow to AViewHigh moves to show ALow..AHigh: to
// its start when it begins before the view, else just enough for its end,
// but never past its start.
Integer ScrollViewVisibleDelta(Integer ALow, Integer AHigh, Integer AViewLow, Integer AViewHigh)
{
    if (ALow < AViewLow)
        return ALow - AViewLow;
    if (AHigh <= AViewHigh)
        return 0;
    // With a view of 0 to 100, an item at 90 to 130 moves it by 30. One at 60 to 300 would need
    // 200, but 60 already brings its start to the view's edge.
    return std::min(AHigh - AViewHigh, ALow - AViewLow);
}

// Mouse input of a view whose content is dragged: pans as a finger does.
class TPYXLayoutScrollViewContentDraggingHelper : public TNUXInterfacedObject, public virtual IPYXHandlersMouse {
    DECLARE_CLASS(TPYXLayoutScrollViewContentDraggingHelper, TNUXInterfacedObject)
public:
    explicit TPYXLayoutScrollViewContentDraggingHelper(TPYXLayoutScrollView* AOwner) : FOwner(AOwner) {}
    TPoint ContentToScreen(const TPoint& P) override { return FOwner->ContentToScreen(P); }
    TPoint ScreenToContent(const TPoint& P) override { return FOwner->ScreenToContent(P); }
    TMouseButtons MouseGetSupportedButtons() override { return {mbLeft}; }
    void MouseDown(TMouseButton, TShiftState, Integer X, Integer Y) override { Pan({gfBegin}, X, Y); }
    // Carries no flags, so Gesture ignores it unless a press has begun a pan.
    void MouseMove(TShiftState, Integer X, Integer Y) override { Pan({}, X, Y); }
    void MouseUp(TMouseButton, TShiftState, Integer X, Integer Y) override { Pan({gfEnd}, X, Y); }

private:
    void Pan(TInteractiveGestureFlags AFlags, Integer X, Integer Y)
    {
        TGestureEventInfo pan;
        pan.GestureID = igiPan;
        pan.Flags = AFlags;
        pan.Location = TPoint{X, Y};
        FOwner->Gesture(pan);
    }

    // A plain pointer that keeps nothing alive. The state of a drag is in the view, so a new
    // helper, made for each query, can carry on what another began.
    TPYXLayoutScrollView* FOwner;
};
} // namespace

IMPLEMENT_CLASS(TPYXLayoutScrollViewContentDraggingHelper,
                [](TClassBuilder<TPYXLayoutScrollViewContentDraggingHelper>& c) { c.Implements<IPYXHandlersMouse>(); })

TPYXLayoutScrollView::TPYXLayoutScrollView(TComponent* AOwner) : TPYXLayoutContainer(AOwner)
{
    Provider()->RegisterService(u"ScrollBarHorz", New<TPYXLayoutScrollViewScrollBarHorz>(this));
    Provider()->RegisterService(u"ScrollBarVert", New<TPYXLayoutScrollViewScrollBarVert>(this));
}

HRESULT TPYXLayoutScrollView::QueryInterface(const TGUID& AIID, void** AObj)
{
    if (AIID == IPYXHandlersMouse::IID) {
        *AObj = nullptr;
        if (!FScrollByContentDragging || !IsScrollable())
            return E_NOINTERFACE;
        auto* helper = New<TPYXLayoutScrollViewContentDraggingHelper>(this);
        return helper->QueryInterface(AIID, AObj);
    }
    return TPYXLayoutContainer::QueryInterface(AIID, AObj);
}

Integer TPYXLayoutScrollView::LineSize() const { return ScaleFactor()->Apply(ScrollViewLineSize); }

TPYXConstraints TPYXLayoutScrollView::ContentSize()
{
    // Called for its effect, not its result: the constraint pass fills FContentSize in
    // CalculateChildrenConstraints.
    GetConstraints();
    return FContentSize;
}

bool TPYXLayoutScrollView::IsScrollable()
{
    const TPYXConstraints content = ContentSize();
    return content.MinW > Width() || content.MinH > Height();
}

void TPYXLayoutScrollView::CalculateChildrenConstraints(TPYXConstraints& C)
{
    // The children are measured into FContentSize instead of C, so their minimal sizes don't widen
    // the view itself. The reset matters because the loop below can only raise the values.
    FContentSize.Reset();
    TPYXLayoutContainer::CalculateChildrenConstraints(FContentSize);
    TPYXControls* controls = GetControls();
    for (Integer i = 0; i < controls->Count(); ++i) {
        TPYXControl* control = controls->GetItem(i);
        if (!control->Visible())
            continue;
        // Aligned in an empty rectangle at 0, so the right and bottom edges are read as lengths.
        // An edge at 120 with a right margin of 8 needs 128 when akRight is set, else 120.
        TRect r = TPYXPlaceHelper::AlignControl(TRect{}, control);
        const TRect margins = control->ScaleFactor()->Apply(control->PlaceInfo()->Margins()->Value());
        const TAnchors anchors = control->PlaceInfo()->Anchors();
        if (anchors.Contains(akRight))
            r.Right += margins.Right;
        if (anchors.Contains(akBottom))
            r.Bottom += margins.Bottom;
        FContentSize.MinW = std::max(FContentSize.MinW, r.Right);
        FContentSize.MinH = std::max(FContentSize.MinH, r.Bottom);
    }
    // The view may be smaller than its content.
    C.MaxW = FContentSize.MaxW;
    C.MaxH = FContentSize.MaxH;
}

TRect TPYXLayoutScrollView::GetBoundsRectForChildren()
{
    const TPYXConstraints content = ContentSize();
    // At least as large as the view, so short content still spans it. A view at 10 with width 200,
    // content 500 and offset 50 gives 10 to 510, moved to -40 to 460.
    const TRect r{Left(), Top(), Left() + std::max(Width(), content.MinW), Top() + std::max(Height(), content.MinH)};
    return RectOffset(r, -FContentOffset.X, -FContentOffset.Y);
}

void TPYXLayoutScrollView::CalculateChildren()
{
    TPYXLayoutContainer::CalculateChildren();
    // Brings the old offset back into range after a size change. Content of 500 at offset 300 in a
    // view of 200 drops to 150 when the view grows to 350.
    SetContentOffset(FContentOffset);
    Provider()->NotifyPinChanged(u"ScrollBarHorz");
    Provider()->NotifyPinChanged(u"ScrollBarVert");
}

void TPYXLayoutScrollView::SetContentOffset(TPoint AValue)
{
    const TPYXConstraints content = ContentSize();
    // The 0 is applied last: content of 100 in a view of 200 gives -100, which must end as 0.
    AValue.X = std::max(std::min(AValue.X, content.MinW - Width()), 0);
    AValue.Y = std::max(std::min(AValue.Y, content.MinH - Height()), 0);
    if (AValue == FContentOffset)
        return;
    TPYXUpdateLockScope lock(this);
    // Stored before CalculateChildren, which reads it for the children's rectangle and passes it
    // back here. The nested call must find it equal, or the two would recurse without end.
    FContentOffset = AValue;
    CalculateChildren();
    GetControls()->Realign();
    Changed({lcContent});
}

void TPYXLayoutScrollView::MakeRectVisible(const TRect& R, bool ACentered)
{
    // A pan in progress wins over requests to show a rectangle.
    if (FTouching)
        return;
    TPoint delta;
    if (ACentered) {
        // R has the current offset already in it, so the result is a step and not a new offset. A
        // view of 0 to 200 centres a 40 wide R at 80 to 120; with R at 300 the step is 220.
        const TRect centred = RectCenter(FBoundsRect, R.Right - R.Left, R.Bottom - R.Top);
        delta = TPoint{R.Left - centred.Left, R.Top - centred.Top};
    } else
        delta = TPoint{ScrollViewVisibleDelta(R.Left, R.Right, FBoundsRect.Left, FBoundsRect.Right),
                       ScrollViewVisibleDelta(R.Top, R.Bottom, FBoundsRect.Top, FBoundsRect.Bottom)};
    SetContentOffset(TPoint{FContentOffset.X + delta.X, FContentOffset.Y + delta.Y});
}

bool TPYXLayoutScrollView::MouseWheel(TShiftState AShift, Integer AWheelDelta, const TPoint&)
{
    if (!IsScrollable())
        return false;
    // Only the sign of the delta counts, so a call moves one line however large the delta is.
    const Integer step = AWheelDelta > 0 ? -LineSize() : LineSize();
    if (AShift.Contains(ssShift))
        SetContentOffset(TPoint{FContentOffset.X + step, FContentOffset.Y});
    else
        SetContentOffset(TPoint{FContentOffset.X, FContentOffset.Y + step});
    return true;
}

void TPYXLayoutScrollView::GetGestureInfo(TInteractiveGestures& AGestures, TInteractiveGestureOptions& AOptions)
{
    if (!IsScrollable())
        return;
    AGestures = {igPan};
    AOptions = {igoPanSingleFingerHorizontal, igoPanSingleFingerVertical, igoPanInertia};
}

void TPYXLayoutScrollView::Gesture(const TGestureEventInfo& AEventInfo)
{
    if (AEventInfo.GestureID != igiPan)
        return;
    const TPoint& at = AEventInfo.Location;
    if (AEventInfo.Flags.Contains(gfBegin)) {
        FTapLocation = at;
        FTouching = true;
    }
    if (FTouching) {
        // Moves by the distance since the last event: from 100 to 80 adds 20 to the offset. A
        // begin event moves nothing, as both points are then equal.
        SetContentOffset(TPoint{FContentOffset.X + FTapLocation.X - at.X, FContentOffset.Y + FTapLocation.Y - at.Y});
        FTapLocation = at;
    }
    // Cleared last, so the movement that comes with the end event still counts.
    if (AEventInfo.Flags.Contains(gfEnd))
        FTouching = false;
}

bool TPYXLayoutScrollViewCustomScrollBarService::IsAccessible()
{
    Integer max = 0, min = 0, page = 0, line = 0, position = 0;
    ScrollInfoGet(max, min, page, line, position);
    return max + min > page;
}

void TPYXLayoutScrollViewScrollBarHorz::ScrollInfoGet(Integer& AMax, Integer& AMin, Integer& APage, Integer& ALine,
                                                      Integer& APosition)
{
    AMin = 0;
    // The last unit of the content, not its length. Content of 500 in a view of 200 gives 0 to 499
    // with page 200, so the last position is 300, which is also the limit in SetContentOffset.
    AMax = Owner()->ContentSize().MinW - 1;
    APosition = Owner()->ContentOffset().X;
    APage = Owner()->Width();
    ALine = Owner()->LineSize();
}

void TPYXLayoutScrollViewScrollBarHorz::ScrollInfoSet(Integer& APosition)
{
    Owner()->SetContentOffset(TPoint{APosition, Owner()->ContentOffset().Y});
    // Reports where the content really stopped: a request for 900 in that case comes back as 300.
    APosition = Owner()->ContentOffset().X;
}

void TPYXLayoutScrollViewScrollBarVert::ScrollInfoGet(Integer& AMax, Integer& AMin, Integer& APage, Integer& ALine,
                                                      Integer& APosition)
{
    AMin = 0;
    AMax = Owner()->ContentSize().MinH - 1;
    APosition = Owner()->ContentOffset().Y;
    APage = Owner()->Height();
    ALine = Owner()->LineSize();
}

void TPYXLayoutScrollViewScrollBarVert::ScrollInfoSet(Integer& APosition)
{
    Owner()->SetContentOffset(TPoint{Owner()->ContentOffset().X, APosition});
    APosition = Owner()->ContentOffset().Y;
}
