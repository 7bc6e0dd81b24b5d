/*
 * Runs a skinned scroll bar in three layers. The control receives mouse, scroll and state messages
 * and forwards them to its controller, which asks the view info what lies under the pointer and
 * turns presses, drags and timer ticks into scroll codes. The view info holds the layout, the hot
 * and pressed parts and the scroll range, and its three items draw themselves through the host's
 * DrawPart. Layout depends on order: the style must exist before sizes are asked for, and the
 * buttons must be placed before the thumb, because the track is measured between them.
 */
#include "version3/Controls/NUX.ScrollBar.h"

#include <algorithm>

#include "platform/rtl/Geometry.h"

namespace v3 {

IMPLEMENT_CLASS(TNUXScrollBarViewInfoItem, [](TClassBuilder<TNUXScrollBarViewInfoItem>& c) {
    c.Implements<INUXAnimateControl>();
})
IMPLEMENT_CLASS(TNUXScrollBarViewInfo)
IMPLEMENT_CLASS(TNUXScrollBarController)
IMPLEMENT_CLASS(TNUXScrollBar, [](TClassBuilder<TNUXScrollBar>& c) {
    c.Property(u"Align");
    c.Property(u"Anchors");
    c.Property(u"Constraints");
    c.Property(u"Enabled");
    c.Property(u"Kind", &TNUXScrollBar::Kind, &TNUXScrollBar::SetKind).Default(sbHorizontal);
    c.Property(u"ParentShowHint");
    c.Property(u"PopupMenu");
    c.Property(u"ShowHint");
    c.Property(u"SmallChange", &TNUXScrollBar::SmallChange, &TNUXScrollBar::SetSmallChange).Default(1);
    c.Property(u"Style", &TNUXScrollBar::Style, &TNUXScrollBar::SetStyle);
    c.Property(u"Visible");
    c.Property(u"OnScroll", &TNUXScrollBar::FOnScroll);
    c.Implements<INUXScrollBar>();
})

namespace {

// Wait before a held button or page area starts to repeat; MouseDown sets it anew for each such
// press, and TimerHandler hands the shorter RepeatInterval to the shared repeat step.
constexpr Cardinal FirstRepeatDelay = 400;
constexpr Cardinal RepeatInterval = 60;

} // namespace

// --- TNUXScrollBarViewInfoItem -----------------------------------------------------------------

// Not one with version 4's: the fade here waits for the animations switch and cuts no running one.

TNUXScrollBarViewInfoItem::TNUXScrollBarViewInfoItem(TNUXScrollBarViewInfo* AOwner, TNUXScrollBarPart APart)
    : FOwner(AOwner), FPart(APart)
{
}

// The animation manager knows this item as the owner of its fades, so they are removed here,
// before the item goes; otherwise a fade could still refer to a destroyed item.
void TNUXScrollBarViewInfoItem::BeforeDestruction()
{
    GetAnimationManager()->RemoveOwner(this);
    TNUXUnknownObject::BeforeDestruction();
}

TRect TNUXScrollBarViewInfoItem::DrawRect()
{
    // An empty thumb is returned as it is: grown by the host's margins it could gain a size, and
    // would then be drawn and hit although there is no thumb.
    if (FPart != sbpThumbnail || IsEmptyRect(FBounds))
        return FBounds;
    return RectGrowByMargins(FBounds, FOwner->Owner()->GetThumbnailMargins());
}

void TNUXScrollBarViewInfoItem::Draw(TCanvas* ACanvas)
{
    const TRect r = DrawRect();
    if (IsEmptyRect(r))
        return;
    // A running fade draws in place of the static look; the part is drawn from FState only when
    // the manager draws nothing for this item.
    if (!GetAnimationManager()->Draw(this, ACanvas->Handle(), r))
        FOwner->Owner()->DrawPart(ACanvas, r, FPart, FState);
}

void TNUXScrollBarViewInfoItem::Invalidate()
{
    FOwner->Owner()->InvalidateRect(FBounds, false);
}

void TNUXScrollBarViewInfoItem::UpdateState()
{
    SetState(ScrollBarPartLook(FPart, FOwner->Owner()->GetEnabled(), FOwner->HotPart(), FOwner->PressedPart()));
}

void TNUXScrollBarViewInfoItem::SetState(Byte Value)
{
    if (FState == Value)
        return;
    const TRect r = DrawRect();
    // Only the way from hot to normal fades, and only with animations on and something to draw;
    // every other change shows its new look at the next paint.
    if (FState == sbsHot && Value == sbsNormal && AnimationsEnabled && !IsEmptyRect(r)) {
        auto* animation = New<TNUXFadingAnimation>(this, ateLinear, FadingTime);
        // The frames have their own canvases with the origin at 0, so the part is drawn there
        // without its offset: a thumb at 60..90 by 0..17 is drawn into 0, 0, 30, 17.
        const TRect frame{0, 0, r.Width(), r.Height()};
        FOwner->Owner()->DrawPart(animation->AllocateFrame1(r)->Canvas(), frame, FPart, FState);
        // The first frame must be drawn with the old state and the second with the new one, so the
        // state changes between the two calls.
        FState = Value;
        FOwner->Owner()->DrawPart(animation->AllocateFrame2(r)->Canvas(), frame, FPart, FState);
        animation->Run();
    }
    FState = Value;
    Invalidate();
}

// --- TNUXScrollBarViewInfo ---------------------------------------------------------------------

// Not one with version 4's: here the thumb stays at the start without a range; the layout is Common.ScrollBars.

TNUXScrollBarViewInfo::TNUXScrollBarViewInfo(INUXScrollBar* AOwner, TScrollBarKind AKind)
    : FLineDownButton(New<TNUXScrollBarViewInfoItem>(this, sbpLineDown)),
      FLineUpButton(New<TNUXScrollBarViewInfoItem>(this, sbpLineUp)), FKind(AKind), FOwner(AOwner),
      FThumbnail(New<TNUXScrollBarViewInfoItem>(this, sbpThumbnail))
{
}

TNUXScrollBarViewInfo::~TNUXScrollBarViewInfo()
{
    Free(FThumbnail);
    Free(FLineUpButton);
    Free(FLineDownButton);
}

Integer TNUXScrollBarViewInfo::TrackStart() const
{
    return ScrollBarTrackStart(FLineUpButton->Bounds(), IsVertical());
}

Integer TNUXScrollBarViewInfo::TrackEnd() const
{
    return ScrollBarTrackEnd(FLineDownButton->Bounds(), IsVertical());
}

TRect TNUXScrollBarViewInfo::CalculateLineDownButtonRect()
{
    return ScrollBarLineDownRect(FBounds, IsVertical(), FOwner->GetLineDownButtonSize());
}

TRect TNUXScrollBarViewInfo::CalculateLineUpButtonRect()
{
    return ScrollBarLineUpRect(FBounds, IsVertical(), FOwner->GetLineUpButtonSize());
}

// A disabled bar gets an empty thumb, which Draw then skips. Otherwise the rectangle comes from
// the track, the scroll info and the minimum size, so all of these must be current before the
// call.
TRect TNUXScrollBarViewInfo::CalculateThumbnailRect()
{
    if (!FOwner->GetEnabled())
        return {};
    // Without a page the thumb stays at the start of a bar without a range.
    return ScrollBarThumbRect(FBounds, IsVertical(), TrackStart(), TrackEnd(), FScrollInfo, FThumbnailMinSize,
                              FOwner->GetThumbnailSize(), true);
}

// The thumb comes last: TrackStart and TrackEnd read the bounds of the two buttons, and with old
// ones the thumb would be placed in the old track.
void TNUXScrollBarViewInfo::CalculateParts()
{
    FLineDownButton->SetBounds(CalculateLineDownButtonRect());
    FLineUpButton->SetBounds(CalculateLineUpButtonRect());
    FThumbnail->SetBounds(CalculateThumbnailRect());
}

void TNUXScrollBarViewInfo::UpdateItemStates()
{
    FLineDownButton->UpdateState();
    FLineUpButton->UpdateState();
    FThumbnail->UpdateState();
}

// Lays out everything for the given bounds. The minimum thumb size is read first because the
// thumb's rectangle uses it, and the states follow the layout because a fade started there takes
// its size from the new bounds.
void TNUXScrollBarViewInfo::Calculate(const TRect& ABounds)
{
    FBounds = ABounds;
    FThumbnailMinSize = FOwner->GetThumbnailSize();
    CalculateParts();
    UpdateItemStates();
}

void TNUXScrollBarViewInfo::CheckScrollBarSizes(Integer& AWidth, Integer& AHeight)
{
    (IsVertical() ? AWidth : AHeight) = FOwner->GetScrollBarSize();
}

Integer TNUXScrollBarViewInfo::CalculatePositionFromThumbnail(Integer ARange)
{
    return ScrollBarThumbOffsetPosition(FThumbnail->Bounds(), IsVertical(), TrackStart(), TrackEnd(), ARange);
}

// The thumb shows an offset from Min, which is added back here. With Min 10, a range of 100 and
// the thumb 30 pixels into a free track of 120, the offset is 25 and the position 35.
Integer TNUXScrollBarViewInfo::GetPositionFromThumbnail()
{
    return FScrollInfo.Min + CalculatePositionFromThumbnail(ScrollThumbRange(FScrollInfo));
}

// The target is counted from the thumb's place at the press, not from its last place, so rounding
// and stops at the track's ends do not add up during a drag. Thumb at 40, press at 50, pointer at
// 65: the delta is 15 and the wanted start 55.
void TNUXScrollBarViewInfo::MoveThumbnail(const TPoint& APoint, const TPoint& APressPoint,
                                          const TPoint& AThumbAtPress)
{
    const Integer delta = IsVertical() ? APoint.Y - APressPoint.Y : APoint.X - APressPoint.X;
    if (delta == 0)
        return;
    const Integer wanted = (IsVertical() ? AThumbAtPress.Y : AThumbAtPress.X) + delta;
    FThumbnail->SetBounds(DragScrollBarThumb(FThumbnail->Bounds(), IsVertical(), wanted, TrackStart(), TrackEnd()));
}

TNUXScrollBarPart TNUXScrollBarViewInfo::HitTest(const TPoint& P)
{
    return ScrollBarPartAt(P, FThumbnail->DrawRect(), FLineUpButton->DrawRect(), FLineDownButton->DrawRect(),
                           GetPageUpRect(), GetPageDownRect());
}

TRect TNUXScrollBarViewInfo::GetPageUpRect() const
{
    return ScrollBarPageUpRect(FBounds, IsVertical(), TrackStart(), FThumbnail->Bounds());
}

TRect TNUXScrollBarViewInfo::GetPageDownRect() const
{
    return ScrollBarPageDownRect(FBounds, IsVertical(), FThumbnail->Bounds(), TrackEnd());
}

// Clamps the values passed in and stores them. Without ARedraw only the position is taken over and
// the bar is not invalidated as a whole. The result tells about the position alone, so a changed
// range or page with the same position returns false.
bool TNUXScrollBarViewInfo::SetScrollParams(Integer AMin, Integer AMax, Integer APosition, Integer APage,
                                            bool ARedraw)
{
    const TNUXScrollInfo si = ClampScrollInfo(AMin, AMax, APosition, APage);
    bool changed = false;
    if (ARedraw) {
        // The comparison has to run before the fields are overwritten, or nothing would ever count
        // as changed.
        changed = FScrollInfo.Min != si.Min || FScrollInfo.Max != si.Max || FScrollInfo.Page != si.Page ||
                  FScrollInfo.Position != si.Position;
        FScrollInfo.Min = si.Min;
        FScrollInfo.Max = si.Max;
        FScrollInfo.Page = si.Page;
    }
    const bool positionChanged = FScrollInfo.Position != si.Position;
    FScrollInfo.Position = si.Position;
    // The bounds stay the same, but the thumb's rectangle depends on the scroll info and has to be
    // worked out again. During a thumb drag the repaint below is then forced at once instead of
    // waiting for the next paint message.
    Calculate(FBounds);
    if (changed)
        Invalidate(FPressedPart == sbpThumbnail);
    return positionChanged;
}

// The background goes first and the thumb last, so that each part lies over what was painted
// before it.
void TNUXScrollBarViewInfo::Draw(TCanvas* ACanvas)
{
    FOwner->DrawBackground(ACanvas, FBounds);
    FLineUpButton->Draw(ACanvas);
    FLineDownButton->Draw(ACanvas);
    FThumbnail->Draw(ACanvas);
}

void TNUXScrollBarViewInfo::Invalidate(bool AUpdate)
{
    FOwner->InvalidateRect(FBounds, AUpdate);
}

void TNUXScrollBarViewInfo::SetParts(TNUXScrollBarPart AHot, TNUXScrollBarPart APressed)
{
    if (AHot == FHotPart && APressed == FPressedPart)
        return;
    // Both parts are stored before the items update, so that an item never sees a new hot part
    // beside an old pressed one and starts a fade for a state that does not last.
    FHotPart = AHot;
    FPressedPart = APressed;
    UpdateItemStates();
}

// --- TNUXScrollBarController -------------------------------------------------------------------

// Not one with version 4's: only the left button presses here; the steps are Common.ScrollBars.

TNUXScrollBarController::TNUXScrollBarController(TNUXScrollBarViewInfo* AViewInfo)
    : FTimer(TNUXTimer::CreateEx(FirstRepeatDelay, TNotifyEvent(this, &TNUXScrollBarController::TimerHandler),
                                 false)),
      FViewInfo(AViewInfo)
{
}

TNUXScrollBarController::~TNUXScrollBarController()
{
    Free(FTimer);
}

// Starts one of three actions: a press on the thumb begins a drag, a press elsewhere with Shift
// moves the thumb there and begins a drag, and any other press scrolls one step and arms the
// repeat timer. Presses outside the parts are ignored.
void TNUXScrollBarController::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    if (Button != mbLeft)
        return;
    const TPoint p{X, Y};
    TNUXScrollBarPart part = FViewInfo->HitTest(p);
    if (part == sbpNone)
        return;
    const TRect& thumb = FViewInfo->Thumbnail()->Bounds();
    FPositionAtPress = FViewInfo->ScrollInfo().Position;
    // This is a copy, whereas thumb refers to the live bounds, which DragThumbnail moves; it must
    // be taken before any movement.
    FThumbAtPress = {thumb.Left, thumb.Top};
    if (part == sbpThumbnail) {
        FPressPoint = p;
        Scroll(scTrack);
    } else if (Shift.Contains(ssShift)) {
        // The thumb's centre jumps to the press and a drag goes on from there.
        FPressPoint = {(thumb.Left + thumb.Right) >> 1, (thumb.Top + thumb.Bottom) >> 1};
        // With the centre as press point, the drag moves the thumb by the distance from its centre
        // to the pointer. A thumb at 40..60 pressed at 120 has its centre at 50, moves by 70 to
        // 110..130 and is centred on the pointer, unless the track ends earlier.
        Scroll(scTrack);
        DragThumbnail(p);
        part = sbpThumbnail;
    } else {
        // The first step happens at once; the timer only adds the later ones. The interval is set
        // again because an earlier repeat may have left the short one.
        Scroll(ScrollCodeOfPart(part));
        FTimer->SetInterval(FirstRepeatDelay);
        FTimer->SetEnabled(true);
    }
    FViewInfo->SetParts(part, part);
    FViewInfo->Invalidate(true);
}

void TNUXScrollBarController::MouseMove(Integer X, Integer Y)
{
    // A drag skips the hit test, so the thumb keeps following a pointer that has left it.
    if (FViewInfo->PressedPart() == sbpThumbnail) {
        DragThumbnail({X, Y});
        return;
    }
    ScrollBarHover(*FViewInfo, *FTimer, {X, Y});
}

void TNUXScrollBarController::MouseUp(Integer X, Integer Y)
{
    // The press ends first, since SetHotPart keeps the pressed part it finds; the hit test then
    // tells what the pointer rests on now.
    Cancel();
    FViewInfo->SetHotPart(FViewInfo->HitTest({X, Y}));
}

void TNUXScrollBarController::MouseEnter()
{
    FViewInfo->Invalidate(true);
}

void TNUXScrollBarController::MouseLeave()
{
    if (FViewInfo->PressedPart() != sbpThumbnail)
        FViewInfo->SetHotPart(sbpNone);
}

void TNUXScrollBarController::Cancel()
{
    CancelScrollBarPress(*FViewInfo, *FTimer);
}

void TNUXScrollBarController::Scroll(TScrollCode AScrollCode)
{
    ScrollBarScroll(*FViewInfo, AScrollCode);
}

// Moves the thumb first, because the position is read back from its bounds. Several pixels may map
// to one position, so scTrack is sent only when the position changes, while the thumb is repainted
// on each call. SetPosition stores the value without a new layout and so does not pull the thumb
// away from the pointer.
void TNUXScrollBarController::DragThumbnail(const TPoint& P)
{
    FViewInfo->MoveThumbnail(P, FPressPoint, FThumbAtPress);
    const Integer position = GetPositionFromThumbnail();
    if (position != FViewInfo->ScrollInfo().Position) {
        FViewInfo->SetPosition(position);
        Scroll(scTrack);
    }
    FViewInfo->Invalidate(false);
}

void TNUXScrollBarController::TimerHandler(TObject*)
{
    INUXScrollBar* host = FViewInfo->Owner();
    RepeatScrollBarPress(*FViewInfo, *FTimer, host->IsMouseCaptured(), [host] { return host->CalcCursorPos(); },
                         RepeatInterval);
}

// --- TNUXScrollBar -----------------------------------------------------------------------------

// Not one with version 4's: one set of style textures serves both kinds.

TNUXScrollBar::TNUXScrollBar(TComponent* AOwner) : TNUXGraphicControl(AOwner)
{
    // Mouse capture keeps moves and the release coming when a drag leaves the bar; csOpaque
    // declares that the bar fills its whole area itself.
    SetControlStyle(ControlStyle() | TControlStyle{csCaptureMouse, csOpaque});
    FStyle = New<TNUXStyleScrollBar>(this);
    FViewInfo = New<TNUXScrollBarViewInfo>(this, FKind);
    FController = New<TNUXScrollBarController>(FViewInfo);
}

TNUXScrollBar::~TNUXScrollBar()
{
    // The controller goes before the view info it points to, as its timer handler uses it. The
    // pointers are cleared because SetBounds tests FViewInfo.
    Free(FStyle);
    FStyle = nullptr;
    Free(FController);
    FController = nullptr;
    Free(FViewInfo);
    FViewInfo = nullptr;
}

void TNUXScrollBar::AfterConstruction()
{
    TNUXGraphicControl::AfterConstruction();
    SetBounds(Left(), Top(), 200, 20);
}

void TNUXScrollBar::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight)
{
    // While loading, the stored size is taken unchanged. The layout below must follow the
    // inherited call, since ClientRect shows the new size only then.
    if (FViewInfo && !IsLoading(this))
        FViewInfo->CheckScrollBarSizes(AWidth, AHeight);
    TNUXGraphicControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    if (FViewInfo)
        FViewInfo->Calculate(ClientRect());
}

bool TNUXScrollBar::SetScrollInfo(const SCROLLINFO& AInfo, bool ARedraw)
{
    // All four fields are read whatever fMask says, so the caller must fill them. The page is
    // unsigned and is capped before the conversion: 0xFFFFFFFF becomes 0x7FFFFFFF and not -1.
    return SetScrollParams(AInfo.nMin, AInfo.nMax, AInfo.nPos, Integer(std::min<UINT>(AInfo.nPage, 0x7FFFFFFF)),
                           ARedraw);
}

void TNUXScrollBar::SetKind(TScrollBarKind Value)
{
    if (FKind == Value)
        return;
    FKind = Value;
    FViewInfo->SetKind(Value);
    // Setting the same bounds again puts the style's thickness on the new cross axis and lays the
    // parts out in the new direction; the view info must know the kind by then.
    SetBounds(Left(), Top(), Width(), Height());
}

TPoint TNUXScrollBar::CalcCursorPos()
{
    return ScreenToClient(Mouse.CursorPos());
}

Integer TNUXScrollBar::GetLineDownButtonSize()
{
    return FStyle->GetTexture(2)->FrameWidth();
}

Integer TNUXScrollBar::GetLineUpButtonSize()
{
    return FStyle->GetTexture(2)->FrameWidth();
}

Integer TNUXScrollBar::GetScrollBarSize()
{
    return FStyle->GetTexture(0)->FrameWidth();
}

Integer TNUXScrollBar::GetThumbnailSize()
{
    return FStyle->GetTexture(1)->FrameWidth();
}

void TNUXScrollBar::DrawBackground(TCanvas* ACanvas, const TRect& R)
{
    FStyle->DrawBackground(ACanvas->Handle(), R);
}

void TNUXScrollBar::DrawPart(TCanvas* ACanvas, const TRect& R, TNUXScrollBarPart APart, Byte AState)
{
    FStyle->DrawPart(ACanvas->Handle(), R, Integer(APart), AState, FKind == sbVertical);
}

void TNUXScrollBar::InvalidateRect(const TRect& R, bool AUpdate)
{
    TNUXGraphicControl::InvalidateRect(R);
    if (AUpdate)
        Update();
}

void TNUXScrollBar::MouseEnter()
{
    TNUXGraphicControl::MouseEnter();
    FController->MouseEnter();
}

void TNUXScrollBar::MouseLeave()
{
    FController->MouseLeave();
    TNUXGraphicControl::MouseLeave();
}

void TNUXScrollBar::DoScroll(TScrollCode ScrollCode, Integer& ScrollPos)
{
    if (FOnScroll)
        FOnScroll(this, ScrollCode, ScrollPos);
}

void TNUXScrollBar::Paint()
{
    FViewInfo->Draw(Canvas());
}

void TNUXScrollBar::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TNUXGraphicControl::MouseDown(Button, Shift, X, Y);
    FController->MouseDown(Button, Shift, X, Y);
}

void TNUXScrollBar::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    TNUXGraphicControl::MouseMove(Shift, X, Y);
    FController->MouseMove(X, Y);
}

void TNUXScrollBar::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TNUXGraphicControl::MouseUp(Button, Shift, X, Y);
    FController->MouseUp(X, Y);
}

void TNUXScrollBar::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case CN_HSCROLL:
    case CN_VSCROLL:
        // The low word of WParam carries the scroll code, so these messages take the same way as a
        // scroll by mouse and do not reach the inherited Dispatch.
        FController->Scroll(TScrollCode(LOWORD(Message.WParam)));
        break;
    default:
        TNUXGraphicControl::Dispatch(Message);
    }
}

void TNUXScrollBar::CMEnabledChanged(TMessage& Message)
{
    TNUXGraphicControl::CMEnabledChanged(Message);
    // The thumb vanishes or returns with the enabled state, so the layout is renewed before the
    // repaint; a bar disabled in mid-press also ends that press.
    FViewInfo->Calculate(ClientRect());
    if (!Enabled())
        FController->Cancel();
    Invalidate();
}

void TNUXScrollBar::CMVisibleChanged(TMessage& Message)
{
    TNUXGraphicControl::CMVisibleChanged(Message);
    // A hidden bar must not go on with a press or a repeat.
    if (!Visible())
        FController->Cancel();
}

void TNUXScrollBar::WMCancelMode(TMessage& Message)
{
    TNUXGraphicControl::WMCancelMode(Message);
    FController->Cancel();
}

} // namespace v3
