/*
 * Lays out, paints and drives a skinned scroll bar. The control passes mouse, scroll and state
 * messages to the controller, which hit-tests, drags and repeats through the view info; the view
 * info calls back into the control for sizes, painting and invalidation. The view info holds what
 * they share: the scroll range, the hot and pressed parts and the part rectangles. Painting and
 * hit-testing read those stored rectangles, so the layout must be calculated again after a change
 * of bounds, kind, enabled state or range.
 */
#include "NUX/UI/NUX.UI.ScrollBar.h"

#include <algorithm>

#include "platform/rtl/Geometry.h"

IMPLEMENT_CLASS(TNUXStyleScrollBox, [](TClassBuilder<TNUXStyleScrollBox>& c) {
    // A name's place here is its texture index, so the order must agree with the getters:
    // u"TextureButtonsVert" is entry 3, the index GetTextureButtons uses for sbVertical.
    const char16_t* names[] = {u"TextureBackgroundHorz", u"TextureBackgroundVert", u"TextureButtonsHorz",
                               u"TextureButtonsVert",    u"TextureThumbHorz",      u"TextureThumbVert",
                               u"TextureSizeGripArea"};
    for (Integer i = 0; i < 7; ++i)
        c.Property(names[i], &TNUXStyle::GetTexture, &TNUXStyle::SetTexture)
            .Index(i)
            .Stored(&TNUXStyle::IsTextureStored);
})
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
    // Equals the initial value of FKind, as the 1 of SmallChange equals that of the view info;
    // change each pair together.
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

// --- TNUXStyleScrollBox ------------------------------------------------------------------

void TNUXStyleScrollBox::InitializeResources()
{
    // Same index order as the published properties; a swapped pair would load one texture's skin
    // into the other.
    const char16_t* ids[] = {u"ScrollBox.Textures.Horz.Background", u"ScrollBox.Textures.Vert.Background",
                             u"ScrollBox.Textures.Horz.Buttons",    u"ScrollBox.Textures.Vert.Buttons",
                             u"ScrollBox.Textures.Horz.Thumb",      u"ScrollBox.Textures.Vert.Thumb",
                             u"ScrollBox.Textures.SizeGrip"};
    for (Integer i = 0; i < 7; ++i)
        GetTexture(i)->InitailizeDefaults(ids[i]);
}

void TNUXStyleScrollBox::DrawBackground(HDC DC, const TRect& R, TScrollBarKind AKind)
{
    GetTextureBackground(AKind)->Draw(DC, R, 0, 255);
}

void TNUXStyleScrollBox::DrawPart(HDC DC, const TRect& R, TScrollBarKind AKind, TNUXButtonState AState,
                                  TNUXScrollBarPart APart)
{
    // The state's ordinal is used as the frame number. State 2 draws frame 2 for line-up and 2 + 4
    // = 6 for line-down, so the enumeration's order has to follow the frames in the texture.
    switch (APart) {
    case sbpLineUp:
        GetTextureButtons(AKind)->Draw(DC, R, Integer(AState), 255);
        break;
    case sbpLineDown:
        GetTextureButtons(AKind)->Draw(DC, R, Integer(AState) + 4, 255);
        break;
    case sbpThumbnail:
        GetTextureThumb(AKind)->Draw(DC, R, Integer(AState), 255);
        break;
    default:
        break;
    }
}

void TNUXStyleScrollBox::DrawSizeGripArea(HDC DC, const TRect& R)
{
    if (!IsEmptyRect(R))
        TextureSizeGripArea()->Draw(DC, R, 0, 255);
}

bool TNUXStyleScrollBox::IsThumbResizable(TScrollBarKind AKind)
{
    // A centred texture without margins has no part that could stretch, so its thumb keeps one
    // length. SetScrollParams then drops the page, which would otherwise size the thumb.
    TNUXResourceTexture* thumb = GetTextureThumb(AKind);
    return !(thumb->StretchMode() == isCenter && thumb->Margins() == TRect{});
}

// --- TNUXScrollBarViewInfoItem -------------------------------------------------------------

TNUXScrollBarViewInfoItem::TNUXScrollBarViewInfoItem(TNUXScrollBarViewInfo* AOwner, TNUXScrollBarPart APart)
    : FOwner(AOwner), FPart(APart)
{
}

void TNUXScrollBarViewInfoItem::BeforeDestruction()
{
    // Fades are registered under this pointer, so they must be gone before the item is.
    GetAnimationManager()->RemoveOwner(this);
    TNUXUnknownObject::BeforeDestruction();
}

TRect TNUXScrollBarViewInfoItem::DisplayBounds()
{
    // An empty thumb stays empty. Grown by the extends it would get an area, and a hidden thumb
    // would be painted and hit.
    if (FPart != sbpThumbnail || IsEmptyRect(FBounds))
        return FBounds;
    return RectGrowByMargins(FBounds, FOwner->Owner()->GetThumbnailExtends());
}

void TNUXScrollBarViewInfoItem::Draw(TCanvas* ACanvas)
{
    const TRect r = DisplayBounds();
    if (IsEmptyRect(r))
        return;
    // A running fade paints the part itself; the plain state is drawn only when there is none.
    if (!GetAnimationManager()->Draw(this, ACanvas->Handle(), r))
        FOwner->Owner()->DrawPart(ACanvas, r, FState, FPart);
}

void TNUXScrollBarViewInfoItem::Invalidate()
{
    FOwner->Owner()->InvalidateRect(DisplayBounds(), false);
}

void TNUXScrollBarViewInfoItem::UpdateState()
{
    // The shared look is cast straight to a button state, so the ordinals of both enumerations
    // must agree.
    SetState(TNUXButtonState(
        ScrollBarPartLook(FPart, FOwner->Owner()->GetEnabled(), FOwner->HotPart(), FOwner->PressedPart())));
}

void TNUXScrollBarViewInfoItem::SetState(TNUXButtonState Value)
{
    // Every layout calls UpdateState, so this exit also lets a running fade go on when nothing has
    // changed.
    if (FState == Value)
        return;
    // A fade still running would paint over the new state.
    GetAnimationManager()->RemoveOwner(this);
    const TRect r = DisplayBounds();
    // Only leaving hover for normal fades; hovering, pressing and disabling show at once.
    if (FState == msbsHover && Value == msbsNormal && !IsEmptyRect(r)) {
        auto* animation = New<TNUXBitmapFadingAnimation>(this, NUXButtonFadingDuration, ateLinear);
        // The frame bitmaps start at their own origin: a part at 50..70 by 0..20 is drawn into
        // 0..20 by 0..20.
        const TRect frame{0, 0, r.Width(), r.Height()};
        FOwner->Owner()->DrawPart(animation->AllocateFrame1(r)->Canvas(), frame, FState, FPart);
        FOwner->Owner()->DrawPart(animation->AllocateFrame2(r)->Canvas(), frame, Value, FPart);
        animation->Run();
    }
    FState = Value;
    Invalidate();
}

// --- TNUXScrollBarViewInfo ---------------------------------------------------------------

TNUXScrollBarViewInfo::TNUXScrollBarViewInfo(INUXScrollBar* AOwner, TScrollBarKind AKind)
    : FButtonDown(New<TNUXScrollBarViewInfoItem>(this, sbpLineDown)),
      FButtonUp(New<TNUXScrollBarViewInfoItem>(this, sbpLineUp)),
      FThumbnail(New<TNUXScrollBarViewInfoItem>(this, sbpThumbnail)), FKind(AKind), FOwner(AOwner)
{
}

TNUXScrollBarViewInfo::~TNUXScrollBarViewInfo()
{
    Free(FThumbnail);
    Free(FButtonUp);
    Free(FButtonDown);
}

Integer TNUXScrollBarViewInfo::TrackStart() const
{
    return ScrollBarTrackStart(FButtonUp->Bounds(), IsVertical());
}

Integer TNUXScrollBarViewInfo::TrackEnd() const
{
    return ScrollBarTrackEnd(FButtonDown->Bounds(), IsVertical());
}

TRect TNUXScrollBarViewInfo::CalculateButtonDownBounds()
{
    return ScrollBarLineDownRect(FBounds, IsVertical(), FOwner->GetButtonDownSize());
}

TRect TNUXScrollBarViewInfo::CalculateButtonUpBounds()
{
    return ScrollBarLineUpRect(FBounds, IsVertical(), FOwner->GetButtonUpSize());
}

TRect TNUXScrollBarViewInfo::CalculateThumbnailBounds()
{
    // A disabled bar has no thumb, and so no page areas either.
    if (!FOwner->GetEnabled())
        return {};
    // Without a range there is nothing to drag.
    return ScrollBarThumbRect(FBounds, IsVertical(), TrackStart(), TrackEnd(), FScrollInfo, FThumbnailSize,
                              FOwner->GetThumbnailSize(), false);
}

// The buttons come first: the thumb is placed between TrackStart and TrackEnd, which read the
// button bounds just stored.
void TNUXScrollBarViewInfo::CalculateParts()
{
    FButtonDown->SetBounds(CalculateButtonDownBounds());
    FButtonUp->SetBounds(CalculateButtonUpBounds());
    FThumbnail->SetBounds(CalculateThumbnailBounds());
}

// States are updated after the parts are placed, because SetState sizes its fade and its repaint
// by the current bounds. Nothing is repainted here for a part that merely moved; callers
// invalidate when they need it.
void TNUXScrollBarViewInfo::Calculate(const TRect& ABounds)
{
    FBounds = ABounds;
    FThumbnailSize = FOwner->GetThumbnailSize();
    CalculateParts();
    FButtonDown->UpdateState();
    FButtonUp->UpdateState();
    FThumbnail->UpdateState();
}

// Only the thickness is replaced and the length passes through: a horizontal 200 x 20 with a 17
// pixel background frame becomes 200 x 17.
void TNUXScrollBarViewInfo::CheckScrollBarSizes(Integer& AWidth, Integer& AHeight)
{
    if (IsVertical())
        AWidth = FOwner->GetScrollBarSize();
    else
        AHeight = FOwner->GetScrollBarSize();
}

Integer TNUXScrollBarViewInfo::CalculatePosition(Integer AThumbOffsetRange)
{
    return ScrollBarThumbOffsetPosition(FThumbnail->Bounds(), IsVertical(), TrackStart(), TrackEnd(),
                                        AThumbOffsetRange);
}

// For example, a track of 20..180 and a thumb of length 40 leave 120 free pixels. A thumb starting
// at 50 is 30 into them, a quarter; with a thumb range of 100 and Min 10 the position is 10 + 25 =
// 35.
Integer TNUXScrollBarViewInfo::GetPositionFromThumbnail()
{
    return FScrollInfo.Min + CalculatePosition(ScrollThumbRange(FScrollInfo));
}

bool TNUXScrollBarViewInfo::DragThumbnail(Integer X, Integer Y, const TPoint& ASavedThumbPos,
                                          const TPoint& ADownMousePos)
{
    TRect thumb = FThumbnail->Bounds();
    // The cursor may stray up to 120 pixels from the bar on any side; beyond that the thumb
    // returns to where it was pressed, and comes back to the cursor when that returns.
    if (!PtInRect(RectInflate(FBounds, 120, 120), TPoint{X, Y}))
        thumb = RectOffset(thumb, ASavedThumbPos.X - thumb.Left, ASavedThumbPos.Y - thumb.Top);
    else if (IsVertical() ? Y != ADownMousePos.Y : X != ADownMousePos.X) {
        // Measured from the press, not from the last move, so the thumb keeps its grip point after
        // being stopped at a track end. Saved at 30, pressed at 35, cursor now at 60: the thumb is
        // wanted at 55.
        const Integer wanted = IsVertical() ? ASavedThumbPos.Y + Y - ADownMousePos.Y
                                            : ASavedThumbPos.X + X - ADownMousePos.X;
        thumb = DragScrollBarThumb(thumb, IsVertical(), wanted, TrackStart(), TrackEnd());
    }
    // Must be stored first, as GetPositionFromThumbnail reads the position off these bounds.
    FThumbnail->SetBounds(thumb);
    const Integer position = GetPositionFromThumbnail();
    const bool changed = position != FScrollInfo.Position;
    FScrollInfo.Position = position;
    return changed;
}

// The thumb is hit by its drawn rectangle, extends included, while the page areas are measured
// from its layout rectangle.
TNUXScrollBarPart TNUXScrollBarViewInfo::HitTest(const TPoint& P)
{
    return ScrollBarPartAt(P, FThumbnail->DisplayBounds(), FButtonUp->Bounds(), FButtonDown->Bounds(),
                           PageUpBounds(), PageDownBounds());
}

TRect TNUXScrollBarViewInfo::PageUpBounds() const
{
    return ScrollBarPageUpRect(FBounds, IsVertical(), TrackStart(), FThumbnail->Bounds());
}

TRect TNUXScrollBarViewInfo::PageDownBounds() const
{
    return ScrollBarPageDownRect(FBounds, IsVertical(), FThumbnail->Bounds(), TrackEnd());
}

bool TNUXScrollBarViewInfo::SetScrollParams(Integer AMin, Integer AMax, Integer APosition, Integer APageSize,
                                            bool ARedraw)
{
    if (!FOwner->IsThumbResizable()) {
        // A range of 0..100 with page 10 becomes 0..90 with page 0, and page 0 selects the fixed
        // thumb length. A page of 0 or 1 leaves the maximum alone.
        if (APageSize >= 2)
            AMax -= APageSize;
        APageSize = 0;
    }
    // Changes are judged on the clamped values, so an out-of-range request that clamps to the
    // current position counts as no change.
    const TNUXScrollInfo si = ClampScrollInfo(AMin, AMax, APosition, APageSize);
    const bool changed = FScrollInfo.Min != si.Min || FScrollInfo.Max != si.Max || FScrollInfo.Page != si.Page ||
                         FScrollInfo.Position != si.Position;
    const bool positionChanged = FScrollInfo.Position != si.Position;
    FScrollInfo = si;
    // Runs even when nothing changed; ARedraw governs only the repaint that follows.
    Calculate(FBounds);
    // While the thumb is held the repaint is immediate, so that it keeps up with the cursor.
    if (ARedraw && changed)
        Invalidate(FPressedPart == sbpThumbnail);
    return positionChanged;
}

bool TNUXScrollBarViewInfo::SetScrollParams(const SCROLLINFO& AInfo, bool ARedraw)
{
    // nPage is unsigned; capping it first keeps a huge page from turning negative as an Integer.
    // fMask is not consulted, so the caller must fill in all the fields read here.
    return SetScrollParams(AInfo.nMin, AInfo.nMax, AInfo.nPos, Integer(std::min<UINT>(AInfo.nPage, 0x7FFFFFFF)),
                           ARedraw);
}

void TNUXScrollBarViewInfo::Draw(TCanvas* ACanvas)
{
    // Painted back to front: the background covers the whole bar, and the thumb comes last so that
    // its extends may overlap the buttons.
    FOwner->DrawBackground(ACanvas, FBounds);
    FButtonUp->Draw(ACanvas);
    FButtonDown->Draw(ACanvas);
    FThumbnail->Draw(ACanvas);
}

void TNUXScrollBarViewInfo::Invalidate(bool AUpdateNow)
{
    FOwner->InvalidateRect(FBounds, AUpdateNow);
}

void TNUXScrollBarViewInfo::SetParts(TNUXScrollBarPart AHot, TNUXScrollBarPart APressed)
{
    if (AHot == FHotPart && APressed == FPressedPart)
        return;
    // Both fields are stored before any item updates, since each item's look depends on the two
    // together. Items whose state stays the same do not repaint.
    FHotPart = AHot;
    FPressedPart = APressed;
    FButtonDown->UpdateState();
    FButtonUp->UpdateState();
    FThumbnail->UpdateState();
}

// --- TNUXScrollBarController -------------------------------------------------------------

TNUXScrollBarController::TNUXScrollBarController(TNUXScrollBarViewInfo* AViewInfo)
    : FTimer(TNUXTimer::CreateEx(TNotifyEvent(this, &TNUXScrollBarController::TimerHandler), 400, false)),
      FViewInfo(AViewInfo)
{
}

TNUXScrollBarController::~TNUXScrollBarController()
{
    // The view info is not freed here; it belongs to whoever created it.
    Free(FTimer);
}

void TNUXScrollBarController::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    if (Button == mbMiddle)
        Shift.Include(ssShift);
    else if (Button != mbLeft)
        return;
    const TPoint p{X, Y};
    TNUXScrollBarPart part = FViewInfo->HitTest(p);
    if (part == sbpNone)
        return;
    // A reference to the live bounds, which a scroll handler may move. The branches below
    // therefore save its corner before they call Scroll.
    const TRect& thumb = FViewInfo->Thumbnail()->Bounds();
    if (part == sbpThumbnail) {
        FDownMousePos = p;
        FSaveThumbnailPos = {thumb.Left, thumb.Top};
        Scroll(scTrack);
    } else if (Shift.Contains(ssShift) && !IsEmptyRect(thumb)) {
        // The thumb's centre jumps to the press and tracking goes on from there.
        FSaveThumbnailPos = {thumb.Left, thumb.Top};
        // Taking the centre as the press point makes the ordinary drag do the jump. A thumb at
        // 40..60 pressed at 100 has centre 50, so it is wanted at 40 + 100 - 50 = 90 and is
        // centred on 100.
        FDownMousePos = {(thumb.Left + thumb.Right) >> 1, (thumb.Top + thumb.Bottom) >> 1};
        Scroll(scTrack);
        DragThumbnail(X, Y);
        part = sbpThumbnail;
    } else {
        // The first step happens on the press itself. The interval is set again each time because
        // an earlier repeat may have left the shorter one.
        Scroll(part);
        FTimer->SetInterval(400);
        FTimer->SetEnabled(true);
    }
    // After a Shift press this records the thumb, whatever part was hit, so that MouseMove goes on
    // dragging it.
    FViewInfo->SetParts(part, part);
    FViewInfo->Invalidate(true);
}

void TNUXScrollBarController::MouseMove(Integer X, Integer Y)
{
    // A held thumb follows the cursor without hit-testing, so it stays hot even when the cursor is
    // beside the bar.
    if (FViewInfo->PressedPart() == sbpThumbnail) {
        DragThumbnail(X, Y);
        return;
    }
    ScrollBarHover(*FViewInfo, *FTimer, TPoint{X, Y});
}

void TNUXScrollBarController::MouseUp(TMouseButton Button, Integer X, Integer Y)
{
    (void)Button;
    // The press must end before the hot part is set, because SetHotPart keeps the current pressed
    // part. Hit-testing afterwards also sees a thumb that the final report has moved.
    Cancel();
    FViewInfo->SetHotPart(FViewInfo->HitTest(TPoint{X, Y}));
}

void TNUXScrollBarController::MouseEnter()
{
    FViewInfo->Invalidate(true);
}

void TNUXScrollBarController::MouseLeave()
{
    // A held thumb keeps its look while the cursor is outside; other parts lose their hover.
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

void TNUXScrollBarController::DragThumbnail(Integer X, Integer Y)
{
    if (FViewInfo->DragThumbnail(X, Y, FSaveThumbnailPos, FDownMousePos))
        Scroll(sbpThumbnail);
    // Repaints even without a new position: with 120 free pixels and a thumb range of 3, dozens of
    // pixels share one position, yet the thumb still moves.
    FViewInfo->Invalidate(false);
}

void TNUXScrollBarController::TimerHandler(TObject* Sender)
{
    (void)Sender;
    INUXScrollBar* host = FViewInfo->Owner();
    // A tick carries no mouse position, so the host is asked for the capture and, through the
    // lambda, for the cursor.
    RepeatScrollBarPress(*FViewInfo, *FTimer, host->IsCaptured(), [host] { return host->GetCursorPos(); }, 60);
}

// --- TNUXScrollBar ----------------------------------------------------------------------

TNUXScrollBar::TNUXScrollBar(TComponent* AOwner) : TNUXGraphicControl(AOwner)
{
    // Capture keeps mouse moves coming while the thumb is dragged off the bar.
    SetControlStyle(ControlStyle() | TControlStyle{csCaptureMouse, csOpaque});
    // The controller needs the view info, so that is made first. No layout may run before FStyle
    // exists, since every size is read from its textures.
    FViewInfo = New<TNUXScrollBarViewInfo>(this, FKind);
    FController = New<TNUXScrollBarController>(FViewInfo);
    FStyle = New<TNUXStyleScrollBox>(this);
}

TNUXScrollBar::~TNUXScrollBar()
{
    // Users go before what they use: the controller holds the view info, and the view info draws
    // and measures through the style.
    Free(FController);
    Free(FViewInfo);
    Free(FStyle);
}

void TNUXScrollBar::AfterConstruction()
{
    TNUXGraphicControl::AfterConstruction();
    // The 20 is provisional: outside loading, SetBounds replaces it with the thickness of the
    // background texture.
    SetBounds(Left(), Top(), 200, 20);
}

void TNUXScrollBar::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight)
{
    if (FViewInfo && !ComponentState().Contains(csLoading))
        FViewInfo->CheckScrollBarSizes(AWidth, AHeight);
    TNUXGraphicControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    // Follows the inherited call, so that ClientRect already has the new size.
    if (FViewInfo)
        FViewInfo->Calculate(ClientRect());
}

void TNUXScrollBar::SetKind(TScrollBarKind Value)
{
    if (FKind == Value)
        return;
    FKind = Value;
    // The kind is held twice, here to choose textures and in the view info to choose the axis; the
    // two must stay equal.
    FViewInfo->SetKind(Value);
    // Fits the new thickness and lays out again. Width and height are not swapped, so the length
    // along the new axis is the former thickness until the caller resizes the bar.
    SetBounds(Left(), Top(), Width(), Height());
}

TPoint TNUXScrollBar::GetCursorPos()
{
    return ScreenToClient(Mouse.CursorPos());
}

Integer TNUXScrollBar::ButtonSize()
{
    TNUXResourceTexture* texture = FStyle->GetTextureButtons(FKind);
    return FKind == sbVertical ? texture->FrameHeight() : texture->FrameWidth();
}

// Measured across the axis, hence the opposite frame dimension to ButtonSize and GetThumbnailSize.
Integer TNUXScrollBar::GetScrollBarSize()
{
    TNUXResourceTexture* texture = FStyle->GetTextureBackground(FKind);
    return FKind == sbVertical ? texture->FrameWidth() : texture->FrameHeight();
}

Integer TNUXScrollBar::GetThumbnailSize()
{
    TNUXResourceTexture* texture = FStyle->GetTextureThumb(FKind);
    return FKind == sbVertical ? texture->FrameHeight() : texture->FrameWidth();
}

void TNUXScrollBar::DrawBackground(TCanvas* ACanvas, const TRect& R)
{
    FStyle->DrawBackground(ACanvas->Handle(), R, FKind);
}

void TNUXScrollBar::DrawPart(TCanvas* ACanvas, const TRect& R, TNUXButtonState AState, TNUXScrollBarPart APart)
{
    FStyle->DrawPart(ACanvas->Handle(), R, FKind, AState, APart);
}

void TNUXScrollBar::InvalidateRect(const TRect& R, bool AUpdateNow)
{
    TNUXGraphicControl::InvalidateRect(R);
    // Invalidating only marks the area; Update has it painted before this returns.
    if (AUpdateNow)
        Update();
}

void TNUXScrollBar::MouseEnter()
{
    TNUXGraphicControl::MouseEnter();
    FController->MouseEnter();
}

void TNUXScrollBar::MouseLeave()
{
    TNUXGraphicControl::MouseLeave();
    FController->MouseLeave();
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
    // The controller ignores the button, so releasing any of them ends the press, including one
    // begun with the middle button.
    FController->MouseUp(mbLeft, X, Y);
}

void TNUXScrollBar::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case CN_HSCROLL:
    case CN_VSCROLL:
        // The low word holds the Windows scroll code, so TScrollCode must keep the order of the
        // SB_ constants. The position in the high word is not used.
        FController->Scroll(TScrollCode(LOWORD(Message.WParam)));
        break;
    default:
        TNUXGraphicControl::Dispatch(Message);
    }
}

void TNUXScrollBar::CMEnabledChanged(TMessage& Message)
{
    TNUXGraphicControl::CMEnabledChanged(Message);
    // The thumb exists only while the bar is enabled, so the layout is redone before the whole bar
    // is repainted.
    FViewInfo->Calculate(ClientRect());
    if (!Enabled())
        FController->Cancel();
    Invalidate();
}

void TNUXScrollBar::CMVisibleChanged(TMessage& Message)
{
    TNUXGraphicControl::CMVisibleChanged(Message);
    // A hidden bar may never see the button released, so the press and its timer end here.
    if (!Visible())
        FController->Cancel();
}

void TNUXScrollBar::WMCancelMode(TMessage& Message)
{
    TNUXGraphicControl::WMCancelMode(Message);
    // Windows sends this when a mode such as capture must be given up, for instance as a dialog
    // opens; no release may follow.
    FController->Cancel();
}
