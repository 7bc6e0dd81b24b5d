/*
 * Lays out, draws and operates the scroll bars of a scrolling container. The container derives a
 * range from its content size, client area and view port and hands it to each bar with SetParams,
 * which places the buttons and the thumb. Input on a button, the track or the thumb becomes a
 * position that leaves through DoScroll to the handler the container installed. Thumb drags and
 * track clicks share the arithmetic in the thumb drag object's DragMove. A new view port or layout
 * comes back through Calculate, which refreshes both bars. Scrolling may replace a bar's cells, so
 * the thumb is looked up again after each scroll.
 */
#include "NUX/UI/NUX.UI.CompoundControl.SubClass.Scrollbox.h"

#include <algorithm>

#include "platform/rtl/Geometry.h"
#include "platform/rtl/RtlMath.h"

IMPLEMENT_CLASS(TNUXCompoundControlSubClassScrollBarPartViewInfo,
                [](TClassBuilder<TNUXCompoundControlSubClassScrollBarPartViewInfo>& c) {
                    c.Implements<INUXHotTrackObject, INUXPressableObject, INUXAnimateControl>();
                })
IMPLEMENT_CLASS(TNUXCompoundControlSubClassScrollBarButtonViewInfo)
IMPLEMENT_CLASS(TNUXCompoundControlSubClassScrollBarThumbnailViewInfo,
                [](TClassBuilder<TNUXCompoundControlSubClassScrollBarThumbnailViewInfo>& c) {
                    c.Implements<INUXDraggableObject>();
                })
IMPLEMENT_CLASS(TNUXCompoundControlSubClassScrollBarThumbnailDragObject)
IMPLEMENT_CLASS(TNUXCompoundControlSubClassScrollBarViewInfo,
                [](TClassBuilder<TNUXCompoundControlSubClassScrollBarViewInfo>& c) {
                    c.Implements<INUXPressableObject>();
                })
IMPLEMENT_CLASS(TNUXCompoundControlSubClassScrollContainerViewInfo)

namespace {

// The pressed point travels in a timer's tag: X in the low 16 bits, Y in the
// high 16 bits.
NativeInt PackPoint(const TPoint& P)
{
    // Word cuts each coordinate to 16 bits, so a negative X cannot spill into Y's half. The point
    // (10, 20) becomes 0x0014000A. Coordinates outside -32768 to 32767 would not survive.
    return NativeInt((Cardinal(Word(P.Y)) << 16) | Word(P.X));
}

TPoint UnpackPoint(NativeInt ATag)
{
    // The casts to int16_t bring the sign back: an X of -5 is stored as 0xFFFB and read as -5
    // again.
    return {std::int16_t(Word(ATag)), std::int16_t(Word(Cardinal(ATag) >> 16))};
}

} // namespace

// --- TNUXCompoundControlSubClassScrollBarPartViewInfo ---------------------------------------

TNUXCompoundControlSubClassScrollBarPartViewInfo::TNUXCompoundControlSubClassScrollBarPartViewInfo(
    TNUXCompoundControlSubClassScrollBarViewInfo* AOwner, TNUXScrollBarPart APart)
    : TNUXCompoundControlSubClassCustomViewInfo(AOwner->SubClass()), FOwner(AOwner), FPart(APart)
{
}

void TNUXCompoundControlSubClassScrollBarPartViewInfo::BeforeDestruction()
{
    // A fade still running refers to this part as its owner, so it has to go before the part does.
    GetAnimationManager()->RemoveOwner(this);
    TNUXCompoundControlSubClassCustomViewInfo::BeforeDestruction();
}

bool TNUXCompoundControlSubClassScrollBarPartViewInfo::CalculateHitTest(TNUXHitTestInfo* AInfo)
{
    const bool hit = TNUXCompoundControlSubClassCustomViewInfo::CalculateHitTest(AInfo);
    if (hit)
        AInfo->SetIsScrollBarArea(true);
    return hit;
}

void TNUXCompoundControlSubClassScrollBarPartViewInfo::Scroll(Integer APosition)
{
    FOwner->DoScroll(APosition);
}

void TNUXCompoundControlSubClassScrollBarPartViewInfo::UpdateState()
{
    TNUXCompoundControlSubClassController* controller = FSubClass->Controller();
    // Pressed is tested before hovered, so a held part keeps its pressed look even when the
    // pointer has moved off it.
    if (controller->PressedObject() == this)
        SetState(msbsPressed);
    else if (controller->HoveredObject() == this)
        SetState(msbsHover);
    else
        SetState(msbsNormal);
}

TScrollBarKind TNUXCompoundControlSubClassScrollBarPartViewInfo::Kind() const
{
    return FOwner->Kind();
}

TNUXStyleScrollBox* TNUXCompoundControlSubClassScrollBarPartViewInfo::Style() const
{
    return FOwner->Style();
}

void TNUXCompoundControlSubClassScrollBarPartViewInfo::SetState(TNUXButtonState Value)
{
    if (FState == Value)
        return;
    // A running fade is dropped on each change of state, so a part that is hovered again halfway
    // through a fade shows its new state at once.
    GetAnimationManager()->RemoveOwner(this);
    // Only the step from hover to normal fades; other changes show immediately. Empty bounds are
    // left out, as there is nothing to render. Both frames are drawn at (0, 0) in their own
    // bitmaps, the first with the old FState, so this must come before FState is assigned.
    if (FState == msbsHover && Value == msbsNormal && !IsEmptyRect(FBounds)) {
        auto* animation = New<TNUXBitmapFadingAnimation>(this, NUXButtonFadingDuration, ateLinear);
        const TRect frame{0, 0, FBounds.Width(), FBounds.Height()};
        Style()->DrawPart(animation->AllocateFrame1(FBounds)->Canvas()->Handle(), frame, Kind(), FState, FPart);
        Style()->DrawPart(animation->AllocateFrame2(FBounds)->Canvas()->Handle(), frame, Kind(), Value, FPart);
        animation->Run();
    }
    FState = Value;
    Invalidate();
}

void TNUXCompoundControlSubClassScrollBarPartViewInfo::PressedMouseDown(TMouseButton Button, TShiftState Shift,
                                                                        TNUXHitTestInfo* AHitTest)
{
    UpdateState();
}

void TNUXCompoundControlSubClassScrollBarPartViewInfo::PressedMouseUp(TMouseButton Button, TShiftState Shift,
                                                                      TNUXHitTestInfo* AHitTest)
{
    UpdateState();
}

void TNUXCompoundControlSubClassScrollBarPartViewInfo::DoDraw(TCanvas* ACanvas)
{
    // The style paints the part directly only when the animation manager has drawn nothing for it.
    if (!GetAnimationManager()->Draw(this, ACanvas->Handle(), FBounds))
        Style()->DrawPart(ACanvas->Handle(), FBounds, Kind(), FState, FPart);
}

// --- TNUXCompoundControlSubClassScrollBarButtonViewInfo -------------------------------------

TNUXCompoundControlSubClassScrollBarButtonViewInfo::~TNUXCompoundControlSubClassScrollBarButtonViewInfo()
{
    Free(FTimer);
}

void TNUXCompoundControlSubClassScrollBarButtonViewInfo::PressedMouseDown(TMouseButton Button, TShiftState Shift,
                                                                          TNUXHitTestInfo* AHitTest)
{
    if (Button == mbLeft) {
        // The first line scrolls at once. The timer then waits 400 ms before repeating, so a short
        // click moves a single line. An earlier timer is freed first, in case a second press
        // arrives without a release between them.
        ScrollLine();
        FreeAndNil(FTimer);
        FTimer = TNUXTimer::CreateEx(
            TNotifyEvent(this, &TNUXCompoundControlSubClassScrollBarButtonViewInfo::TimerHandler), 400);
    }
    TNUXCompoundControlSubClassScrollBarPartViewInfo::PressedMouseDown(Button, Shift, AHitTest);
}

void TNUXCompoundControlSubClassScrollBarButtonViewInfo::PressedMouseUp(TMouseButton Button, TShiftState Shift,
                                                                        TNUXHitTestInfo* AHitTest)
{
    FreeAndNil(FTimer);
    TNUXCompoundControlSubClassScrollBarPartViewInfo::PressedMouseUp(Button, Shift, AHitTest);
}

void TNUXCompoundControlSubClassScrollBarButtonViewInfo::ScrollLine()
{
    const TNUXScrollContainerScrollInfo& info = FOwner->ScrollInfo();
    // The result is not limited here: position 3 with a line size of 5 gives -2 for line up. The
    // receiver of the scroll event has to bring it into range.
    Scroll(FPart == sbpLineUp ? info.Position - info.LineSize : info.Position + info.LineSize);
}

void TNUXCompoundControlSubClassScrollBarButtonViewInfo::TimerHandler(TObject* Sender)
{
    // Shortens the first wait of 400 ms to a repeat of 60 ms.
    FTimer->SetInterval(60);
    ScrollLine();
}

// --- TNUXCompoundControlSubClassScrollBarThumbnailViewInfo ----------------------------------

TNUXCompoundControlSubClassDragObject* TNUXCompoundControlSubClassScrollBarThumbnailViewInfo::CreateDragObject(
    TNUXHitTestInfo* AHitTest)
{
    return New<TNUXCompoundControlSubClassScrollBarThumbnailDragObject>(this);
}

// --- TNUXCompoundControlSubClassScrollBarThumbnailDragObject --------------------------------

TNUXCompoundControlSubClassScrollBarThumbnailDragObject::TNUXCompoundControlSubClassScrollBarThumbnailDragObject(
    TNUXCompoundControlSubClassScrollBarThumbnailViewInfo* AOwner)
    : FScrollBar(AOwner->Owner())
{
}

TNUXCompoundControlSubClassScrollBarThumbnailViewInfo* TNUXCompoundControlSubClassScrollBarThumbnailDragObject::Owner()
    const
{
    // Read from the bar at each call instead of being stored, because a scroll can rebuild the
    // cells. It is null while the bar has fewer than three of them.
    return FScrollBar->Thumbnail();
}

const TRect& TNUXCompoundControlSubClassScrollBarThumbnailDragObject::TrackArea() const
{
    return FScrollBar->TrackArea();
}

bool TNUXCompoundControlSubClassScrollBarThumbnailDragObject::DragStart()
{
    if (!Owner())
        return false;
    // Both values are kept for the way back: DragMove restores them while the pointer is too far
    // from the bar, and DragFinished restores the position after a cancel.
    FSavedBounds = Owner()->Bounds();
    FSavedPosition = FScrollBar->ScrollInfo().Position;
    return true;
}

void TNUXCompoundControlSubClassScrollBarThumbnailDragObject::DragMove(const TPoint& P, Integer& ADeltaX,
                                                                      Integer& ADeltaY)
{
    TNUXCompoundControlSubClassScrollBarThumbnailViewInfo* thumb = Owner();
    if (!thumb) {
        // Zero deltas tell the controller that nothing was consumed, so its last point stays where
        // it is.
        ADeltaX = ADeltaY = 0;
        return;
    }
    const bool vertical = FScrollBar->Kind() == sbVertical;
    const TRect& extends = FScrollBar->ThumbExtends();
    const TRect& track = TrackArea();
    // The thumb's bounds include margins that reach past its place on the track. They are taken
    // off here, because the track is measured against the bare thumb, and put back before
    // Calculate.
    TRect r = RectShrinkByMargins(thumb->Bounds(), extends);
    if (vertical) {
        // TrackArea holds the places the thumb's leading edge may take. With a track from 20 to
        // 100 and the thumb at 90, a delta of 30 is cut to 10. The std::max keeps the upper limit
        // from falling below the lower one, which std::clamp requires, when the bar is too short
        // and the track comes out inverted.
        ADeltaY = std::clamp(ADeltaY, track.Top - r.Top, std::max(track.Top, track.Bottom) - r.Top);
        ADeltaX = 0;
    } else {
        ADeltaX = std::clamp(ADeltaX, track.Left - r.Left, std::max(track.Left, track.Right) - r.Left);
        ADeltaY = 0;
    }
    // The thumb follows the pointer up to 120 pixels outside the bar. Farther away the drag goes
    // back to its starting position, and it resumes when the pointer returns.
    if (PtInRect(RectInflate(FScrollBar->Bounds(), 120, 120), P)) {
        r = RectOffset(r, ADeltaX, ADeltaY);
        const TNUXScrollContainerScrollInfo& info = FScrollBar->ScrollInfo();
        const Integer length = vertical ? track.Height() : track.Width();
        const Integer offset = vertical ? r.Top - track.Top : r.Left - track.Left;
        const Integer range = info.Max - info.Min + 1 - info.Page;
        // The inverse of the thumb placement in DoCalculate. With Min 0, Max 99 and Page 20 the
        // range is 80, so an offset of 40 on a track of 160 gives position 20. A track without
        // length gives Min and avoids a division by zero.
        thumb->Scroll(info.Min + (length > 0 ? MulDiv(range, offset, length) : 0));
        // Scroll may have laid out the bar anew or replaced the thumb, so it is fetched again. It
        // is then put at the exact pixel reached by the drag, because a layout from the position
        // alone would round to whole positions.
        if ((thumb = Owner()))
            thumb->Calculate(RectGrowByMargins(r, extends), sccLayout);
    } else {
        // Reports the way back as the movement, so the controller's last point returns along with
        // the thumb. A thumb that began at 40 and now stands at 70 gives -30, and the grip under
        // the pointer stays the same.
        ADeltaX = FSavedBounds.Left - thumb->Bounds().Left;
        ADeltaY = FSavedBounds.Top - thumb->Bounds().Top;
        thumb->Scroll(FSavedPosition);
        if ((thumb = Owner()))
            thumb->Calculate(FSavedBounds, sccLayout);
    }
    FScrollBar->Invalidate();
}

void TNUXCompoundControlSubClassScrollBarThumbnailDragObject::DragFinished(bool ACanceled)
{
    // A drag cancelled by the engine's destruction reports nothing.
    if (SubClass()->IsDestroying())
        return;
    // Owner is asked again after the scroll, since the thumb may have been replaced. UpdateState
    // then lets the thumb lose its pressed look.
    if (ACanceled && Owner())
        Owner()->Scroll(FSavedPosition);
    if (Owner())
        Owner()->UpdateState();
}

// --- TNUXCompoundControlSubClassScrollBarViewInfo -------------------------------------------

TNUXCompoundControlSubClassScrollBarViewInfo::TNUXCompoundControlSubClassScrollBarViewInfo(
    TNUXCompoundControlSubClass* ASubClass, TScrollBarKind AKind)
    : TNUXCompoundControlSubClassContainerViewInfo(ASubClass), FKind(AKind)
{
}

TNUXCompoundControlSubClassScrollBarViewInfo::~TNUXCompoundControlSubClassScrollBarViewInfo()
{
    Free(FScrollTimer);
}

bool TNUXCompoundControlSubClassScrollBarViewInfo::IsThumbResizable()
{
    return Style()->IsThumbResizable(FKind);
}

TNUXStyleScrollBox* TNUXCompoundControlSubClassScrollBarViewInfo::Style() const
{
    return FSubClass->StyleScrollBox();
}

TNUXCompoundControlSubClassScrollBarButtonViewInfo* TNUXCompoundControlSubClassScrollBarViewInfo::ButtonDown() const
{
    // The index and the cast rely on the order in which RecreateSubCells adds the cells: 0 is the
    // down button, 1 the up button and 2 the thumb.
    return ChildCount() > 0 ? static_cast<TNUXCompoundControlSubClassScrollBarButtonViewInfo*>(GetChild(0)) : nullptr;
}

TNUXCompoundControlSubClassScrollBarButtonViewInfo* TNUXCompoundControlSubClassScrollBarViewInfo::ButtonUp() const
{
    return ChildCount() > 1 ? static_cast<TNUXCompoundControlSubClassScrollBarButtonViewInfo*>(GetChild(1)) : nullptr;
}

TNUXCompoundControlSubClassScrollBarThumbnailViewInfo* TNUXCompoundControlSubClassScrollBarViewInfo::Thumbnail() const
{
    return ChildCount() > 2 ? static_cast<TNUXCompoundControlSubClassScrollBarThumbnailViewInfo*>(GetChild(2))
                            : nullptr;
}

void TNUXCompoundControlSubClassScrollBarViewInfo::RecreateSubCells()
{
    TNUXCompoundControlSubClassScrollBarButtonViewInfo* button;
    TNUXCompoundControlSubClassScrollBarThumbnailViewInfo* thumb;
    // This order is what ButtonDown, ButtonUp and Thumbnail count on; changing it would make their
    // casts wrong.
    AddCell(New<TNUXCompoundControlSubClassScrollBarButtonViewInfo>(this, sbpLineDown), button);
    AddCell(New<TNUXCompoundControlSubClassScrollBarButtonViewInfo>(this, sbpLineUp), button);
    AddCell(New<TNUXCompoundControlSubClassScrollBarThumbnailViewInfo>(this, sbpThumbnail), thumb);
}

void TNUXCompoundControlSubClassScrollBarViewInfo::SetParams(const TNUXScrollContainerScrollInfo& AInfo)
{
    FScrollInfo = AInfo;
    if (!IsThumbResizable()) {
        // A thumb of fixed size has no page, so the page is taken off the maximum and the number
        // of positions stays the same. With 0 to 99 and a page of 20, Max becomes 79 and Page 0,
        // and Max - Min + 1 - Page is 80 both before and after.
        FScrollInfo.Max -= FScrollInfo.Page;
        FScrollInfo.Page = 0;
    }
    // The page has to be smaller than Max - Min: with 0 to 99, a page of 98 shows the bar and one
    // of 99 hides it.
    FVisible = FScrollInfo.Page + 1 < FScrollInfo.Max - FScrollInfo.Min + 1;
    Calculate(FBounds, sccLayout);
}

Integer TNUXCompoundControlSubClassScrollBarViewInfo::MeasureSize()
{
    // A hidden bar takes no room, so the container's client area grows to the edge without a
    // special case.
    if (!FVisible)
        return 0;
    TNUXResourceTexture* background = Style()->GetTextureBackground(FKind);
    return FKind == sbVertical ? background->FrameWidth() : background->FrameHeight();
}

void TNUXCompoundControlSubClassScrollBarViewInfo::DoScroll(Integer APosition)
{
    if (FOnScroll)
        FOnScroll(this, APosition);
}

void TNUXCompoundControlSubClassScrollBarViewInfo::DoCalculate(TNUXCompoundControlChanges AChanges)
{
    // The layout below needs all three cells, so an empty bar adds sccStruct before the inherited
    // call. If there are still fewer than three afterwards, the layout is skipped.
    if (ChildCount() == 0)
        AChanges |= sccStruct;
    TNUXCompoundControlSubClassContainerViewInfo::DoCalculate(AChanges);
    if (!FVisible || !(AChanges & (sccLayout | sccStruct)) || ChildCount() < 3)
        return;
    const bool vertical = FKind == sbVertical;
    TNUXResourceTexture* thumbTexture = Style()->GetTextureThumb(FKind);
    FThumbExtends = thumbTexture->ContentOffsets();
    // Margins count only along the scroll axis; across it the thumb fills the bar.
    if (vertical)
        FThumbExtends.Left = FThumbExtends.Right = 0;
    else
        FThumbExtends.Top = FThumbExtends.Bottom = 0;

    TRect r = FBounds;
    TNUXResourceTexture* buttons = Style()->GetTextureButtons(FKind);
    if (vertical) {
        const Integer size = buttons->FrameHeight();
        ButtonDown()->Calculate({r.Left, r.Bottom - size, r.Right, r.Bottom}, AChanges);
        ButtonUp()->Calculate({r.Left, r.Top, r.Right, r.Top + size}, AChanges);
        r.Top += size;
        r.Bottom -= size;
    } else {
        const Integer size = buttons->FrameWidth();
        ButtonDown()->Calculate({r.Right - size, r.Top, r.Right, r.Bottom}, AChanges);
        ButtonUp()->Calculate({r.Left, r.Top, r.Left + size, r.Bottom}, AChanges);
        r.Left += size;
        r.Right -= size;
    }
    const TNUXScrollContainerScrollInfo& si = FScrollInfo;
    Integer length = std::max(0, vertical ? r.Height() : r.Width());
    // The page as a share of the track between the buttons, also used as the step for track
    // clicks. With 200 pixels, Min 0, Max 99 and Page 20 it is 20 * 200 / 100 = 40. The bar is
    // visible here, so for a page of zero or more the divisor is above 1.
    FPageSizeInPixels = MulDiv(si.Page, length, si.Max - si.Min + 1);
    const Integer frameLength = vertical ? thumbTexture->FrameHeight() - FThumbExtends.Top - FThumbExtends.Bottom
                                         : thumbTexture->FrameWidth() - FThumbExtends.Left - FThumbExtends.Right;
    // The texture's own length is the smallest thumb, unless the bar is shorter than that. In the
    // example a texture length of 16 gives way to the page's 40.
    const Integer thumbLength = std::max(std::min(length, frameLength), FPageSizeInPixels);
    if (vertical)
        r.Bottom -= thumbLength;
    else
        r.Right -= thumbLength;
    // The thumb's length has been taken off the far end, so this is the span for its leading edge
    // and not the whole groove: 200 - 40 = 160 in the example.
    FTrackArea = r;
    length = std::max(0, vertical ? r.Height() : r.Width());
    const Integer range = si.Max - si.Min + 1 - si.Page;
    // Continuing the example, position 40 of 80 gives an offset of 80, so the thumb covers 80 to
    // 120 of the 200 pixels. A position beyond the range is held at the end of the track.
    const Integer offset = range > 0 ? MulDiv(length, std::min(si.Position - si.Min, range), range) : 0;
    TRect thumb = vertical ? TRect{r.Left, r.Top + offset, r.Right, r.Top + offset + thumbLength}
                           : TRect{r.Left + offset, r.Top, r.Left + offset + thumbLength, r.Bottom};
    Thumbnail()->Calculate(RectGrowByMargins(thumb, FThumbExtends), AChanges);
}

void TNUXCompoundControlSubClassScrollBarViewInfo::DoDraw(TCanvas* ACanvas)
{
    Style()->DrawBackground(ACanvas->Handle(), FBounds, FKind);
    TNUXCompoundControlSubClassContainerViewInfo::DoDraw(ACanvas);
}

bool TNUXCompoundControlSubClassScrollBarViewInfo::CalculateHitTest(TNUXHitTestInfo* AInfo)
{
    const bool hit = TNUXCompoundControlSubClassContainerViewInfo::CalculateHitTest(AInfo);
    if (hit)
        AInfo->SetIsScrollBarArea(true);
    return hit;
}

TRect TNUXCompoundControlSubClassScrollBarViewInfo::ThumbnailLayoutBounds() const
{
    // Undoes the growth applied in DoCalculate. The caller has to make sure that a thumb exists.
    return RectShrinkByMargins(Thumbnail()->Bounds(), FThumbExtends);
}

void TNUXCompoundControlSubClassScrollBarViewInfo::MouseDown(TMouseButton Button, TShiftState Shift,
                                                             TNUXHitTestInfo* AHitTest)
{
    if (!Thumbnail())
        return;
    const TPoint p = AHitTest->HitPoint();
    // Shift with the left button, or the middle button, brings the thumb's centre straight to the
    // pointer. A thumb from 100 to 140 has its centre at 120, so a click at 200 asks for a move of
    // 80, which DragMove cuts at the end of the track.
    if ((Button == mbLeft && Shift.Contains(ssShift)) || Button == mbMiddle) {
        const TRect thumb = ThumbnailLayoutBounds();
        const Integer centre = FKind == sbVertical ? (thumb.Top + thumb.Bottom) >> 1 : (thumb.Left + thumb.Right) >> 1;
        MoveThumbnail(p, (FKind == sbVertical ? p.Y : p.X) - centre);
    } else if (Button == mbLeft) {
        FreeScrollTimer();
        FScrollTimer = TNUXTimer::CreateEx(
            TNotifyEvent(this, &TNUXCompoundControlSubClassScrollBarViewInfo::ScrollTimerHandler), 400);
        // Keeps the press point for the repeats, which page towards it and not towards the current
        // pointer position.
        FScrollTimer->SetTag(PackPoint(p));
        PageStep(p);
    }
}

void TNUXCompoundControlSubClassScrollBarViewInfo::MouseUp(TMouseButton Button, TShiftState Shift,
                                                           TNUXHitTestInfo* AHitTest)
{
    FreeScrollTimer();
}

void TNUXCompoundControlSubClassScrollBarViewInfo::MoveThumbnail(const TPoint& P, Integer ADelta)
{
    // A short-lived drag object lets a click share the limits and the position arithmetic of a
    // real drag. It is not registered with the drag controller, so no drag becomes active. It
    // still needs the controller, because DragFinished reaches the sub-class through it.
    auto* drag = New<TNUXCompoundControlSubClassScrollBarThumbnailDragObject>(Thumbnail());
    try {
        drag->SetController(FSubClass->Controller()->DragAndDropController());
        if (drag->DragStart()) {
            Integer dx = FKind == sbVertical ? 0 : ADelta;
            Integer dy = FKind == sbVertical ? ADelta : 0;
            drag->DragMove(P, dx, dy);
            drag->DragFinished(false);
        }
    } catch (...) {
        Free(drag);
        throw;
    }
    Free(drag);
}

void TNUXCompoundControlSubClassScrollBarViewInfo::PageStep(const TPoint& P)
{
    const TRect thumb = ThumbnailLayoutBounds();
    const Integer d = FKind == sbVertical ? P.Y - ((thumb.Top + thumb.Bottom) >> 1)
                                          : P.X - ((thumb.Left + thumb.Right) >> 1);
    // The step is at most the distance to the press point, so repeated steps stop there instead of
    // swinging around it. With a page of 40, a centre at 120 and a press at 150 the first step is
    // 30 and the next is 0.
    const Integer step = std::min(std::abs(d), FPageSizeInPixels);
    MoveThumbnail(P, d < 0 ? -step : step);
}

void TNUXCompoundControlSubClassScrollBarViewInfo::FreeScrollTimer()
{
    FreeAndNil(FScrollTimer);
}

void TNUXCompoundControlSubClassScrollBarViewInfo::ScrollTimerHandler(TObject* Sender)
{
    // Asks for the left button's present state, so paging also ends when no MouseUp has reached
    // the bar. The return is needed because FScrollTimer is null after FreeScrollTimer.
    if (!(GetAsyncKeyState(VK_LBUTTON) & 0x8000) || !Thumbnail()) {
        FreeScrollTimer();
        return;
    }
    FScrollTimer->SetInterval(60);
    PageStep(UnpackPoint(FScrollTimer->Tag()));
}

// --- TNUXCompoundControlSubClassScrollContainerViewInfo -------------------------------------

TNUXCompoundControlSubClassScrollContainerViewInfo::~TNUXCompoundControlSubClassScrollContainerViewInfo()
{
    // The bars are created by this class and are not added as cells, so they have to be freed
    // here, just as they are laid out, hit tested and drawn by explicit calls.
    Free(FScrollBarVert);
    Free(FScrollBarHorz);
}

void TNUXCompoundControlSubClassScrollContainerViewInfo::AfterConstruction()
{
    TNUXCompoundControlSubClassContainerViewInfo::AfterConstruction();
    // Both bars must exist before the first layout or hit test, which use them without a null
    // check.
    FScrollBarHorz = CreateScrollBar(sbHorizontal);
    FScrollBarHorz->SetOnScroll(
        TNUXScrollEvent(this, &TNUXCompoundControlSubClassScrollContainerViewInfo::ScrollBarHorzScroll));
    FScrollBarVert = CreateScrollBar(sbVertical);
    FScrollBarVert->SetOnScroll(
        TNUXScrollEvent(this, &TNUXCompoundControlSubClassScrollContainerViewInfo::ScrollBarVertScroll));
}

TNUXCompoundControlSubClassScrollBarViewInfo* TNUXCompoundControlSubClassScrollContainerViewInfo::CreateScrollBar(
    TScrollBarKind AKind)
{
    return New<TNUXCompoundControlSubClassScrollBarViewInfo>(FSubClass, AKind);
}

void TNUXCompoundControlSubClassScrollContainerViewInfo::Calculate(const TRect& R,
                                                                   TNUXCompoundControlChanges AChanges)
{
    TNUXCompoundControlSubClassContainerViewInfo::Calculate(R, AChanges);
    // The content layout comes before the bars because their ranges depend on FContentSize. A mere
    // view port change skips it and just refreshes the bars.
    if (AChanges & (sccLayout | sccStruct))
        CalculateContentLayout();
    if (AChanges & (sccViewport | sccLayout | sccStruct))
        UpdateScrollBars();
}

void TNUXCompoundControlSubClassScrollContainerViewInfo::CalculateSubCells(TNUXCompoundControlChanges AChanges)
{
    const TRect& b = FBounds;
    // With bounds of 300 by 200 and both bars 17 thick, the client area is 283 by 183 and the size
    // grip is the 17 by 17 corner. If one bar is hidden its size is 0, so the grip is empty and
    // the other bar runs the full length.
    const Integer horz = FScrollBarHorz->MeasureSize();
    const Integer vert = FScrollBarVert->MeasureSize();
    FScrollBarHorz->Calculate({b.Left, b.Bottom - horz, b.Right - vert, b.Bottom}, AChanges);
    FScrollBarVert->Calculate({b.Right - vert, b.Top, b.Right, b.Bottom - horz}, AChanges);
    FSizeGripArea = {b.Right - vert, b.Bottom - horz, b.Right, b.Bottom};
    FClientBounds = {b.Left, b.Top, b.Right - vert, b.Bottom - horz};
}

bool TNUXCompoundControlSubClassScrollContainerViewInfo::CalculateHitTest(TNUXHitTestInfo* AInfo)
{
    // The bars come first, and the first hit ends the search, so a bar wins over content at the
    // same point.
    return FScrollBarHorz->CalculateHitTest(AInfo) || FScrollBarVert->CalculateHitTest(AInfo) ||
           TNUXCompoundControlSubClassContainerViewInfo::CalculateHitTest(AInfo);
}

bool TNUXCompoundControlSubClassScrollContainerViewInfo::GetScrollInfo(TScrollBarKind AKind,
                                                                       TNUXScrollContainerScrollInfo& AInfo)
{
    AInfo = {};
    AInfo.LineSize = 5;
    if (AKind == sbHorizontal) {
        AInfo.Page = FClientBounds.Width();
        AInfo.Max = FContentSize.cx - 1;
        AInfo.Position = FViewPortX;
    } else {
        AInfo.Page = FClientBounds.Height();
        AInfo.Max = FContentSize.cy - 1;
        AInfo.Position = FViewPortY;
    }
    // Max is the last valid coordinate, so content of 300 gives 299. In a client area of 300 that
    // is below the page and nothing scrolls, while content of 301 gives 300 and passes.
    return AInfo.Max >= AInfo.Page && AInfo.Max > AInfo.Min;
}

void TNUXCompoundControlSubClassScrollContainerViewInfo::UpdateScrollBar(
    TNUXCompoundControlSubClassScrollBarViewInfo* AScrollBar)
{
    TNUXScrollContainerScrollInfo info;
    if (!GetScrollInfo(AScrollBar->Kind(), info))
        info = {};
    AScrollBar->SetParams(info);
}

void TNUXCompoundControlSubClassScrollContainerViewInfo::UpdateScrollBars()
{
    const TNUXVisibleScrollBars visible = GetVisibleScrollBars();
    UpdateScrollBar(FScrollBarHorz);
    UpdateScrollBar(FScrollBarVert);
    // Setting the view port to its own value applies the limits again, since the content or the
    // client area may have changed size.
    SetViewPortX(FViewPortX);
    SetViewPortY(FViewPortY);
    // Showing or hiding a bar changes the client area, so the whole layout runs again and comes
    // back here. The recursion ends with the pass that leaves the visible set unchanged.
    if (GetVisibleScrollBars() != visible)
        Calculate(FBounds, sccLayout);
}

TNUXVisibleScrollBars TNUXCompoundControlSubClassScrollContainerViewInfo::GetVisibleScrollBars() const
{
    TNUXVisibleScrollBars result;
    if (FScrollBarHorz->Visible())
        result.Include(sbHorizontal);
    if (FScrollBarVert->Visible())
        result.Include(sbVertical);
    return result;
}

void TNUXCompoundControlSubClassScrollContainerViewInfo::SetViewPort(const TPoint& Value)
{
    SetViewPortX(Value.X);
    SetViewPortY(Value.Y);
}

void TNUXCompoundControlSubClassScrollContainerViewInfo::SetViewPortX(Integer Value)
{
    // With content of 1000 and a client width of 300 the limit is 700, so 750 becomes 700. Content
    // narrower than the client area makes the limit negative, and the outer max turns that into 0.
    Value = std::max(0, std::min(Value, FContentSize.cx - FClientBounds.Width()));
    // Besides saving work, this stops the loop in which a view port change updates the bars and
    // they set the view port again.
    if (Value == FViewPortX)
        return;
    const Integer old = FViewPortX;
    // Stored before ContentScrolled, so whatever that call triggers sees the new position. The
    // delta is the content's own movement: going from 0 to 50 reports -50.
    FViewPortX = Value;
    ContentScrolled(old - Value, 0);
}

void TNUXCompoundControlSubClassScrollContainerViewInfo::SetViewPortY(Integer Value)
{
    Value = std::max(0, std::min(Value, FContentSize.cy - FClientBounds.Height()));
    if (Value == FViewPortY)
        return;
    const Integer old = FViewPortY;
    FViewPortY = Value;
    ContentScrolled(0, old - Value);
}

void TNUXCompoundControlSubClassScrollContainerViewInfo::ContentScrolled(Integer ADeltaX, Integer ADeltaY)
{
    // A view port change makes Calculate refresh the bars without laying out the content again.
    FSubClass->Changed(sccViewport);
    FSubClass->Update();
}

Integer TNUXCompoundControlSubClassScrollContainerViewInfo::ScrolledPosition(TScrollBarKind AKind,
                                                                              TScrollCode AScrollCode,
                                                                              bool& ACanScroll)
{
    TNUXScrollContainerScrollInfo info;
    // The results below are not limited; SetViewPortX and SetViewPortY do that. For scBottom with
    // content of 1000 and a client size of 300, Max is 999 and the setter makes it 700.
    ACanScroll = GetScrollInfo(AKind, info);
    switch (AScrollCode) {
    case scLineUp:
        return info.Position - info.LineSize;
    case scLineDown:
        return info.Position + info.LineSize;
    case scPageUp:
        return info.Position - info.Page;
    case scPageDown:
        return info.Position + info.Page;
    case scTop:
        return info.Min;
    case scBottom:
        return info.Max;
    default:
        return info.Position;
    }
}

void TNUXCompoundControlSubClassScrollContainerViewInfo::ScrollHorizontally(TScrollCode AScrollCode)
{
    bool canScroll;
    const Integer position = ScrolledPosition(sbHorizontal, AScrollCode, canScroll);
    // Content that fits goes back to the start, whatever the scroll code asked for.
    SetViewPortX(canScroll ? position : 0);
}

void TNUXCompoundControlSubClassScrollContainerViewInfo::ScrollVertically(TScrollCode AScrollCode)
{
    bool canScroll;
    const Integer position = ScrolledPosition(sbVertical, AScrollCode, canScroll);
    SetViewPortY(canScroll ? position : 0);
}

void TNUXCompoundControlSubClassScrollContainerViewInfo::DoDraw(TCanvas* ACanvas)
{
    TNUXCompoundControlSubClassContainerViewInfo::DoDraw(ACanvas);
    // The grip and the bars are painted after the content, so content reaching past the client
    // area does not cover them.
    FSubClass->StyleScrollBox()->DrawSizeGripArea(ACanvas->Handle(), FSizeGripArea);
    FScrollBarHorz->Draw(ACanvas);
    FScrollBarVert->Draw(ACanvas);
}
