/*
 * Turns mouse input on a vertical, picture-drawn bar into relative scroll requests. TrackRect and
 * ThumbRect give the geometry that painting, hit testing and dragging share, and AreaAt sorts a
 * left press into button, thumb or page area. The press then starts either the repeat timer or a
 * drag, and both end in Scroll, which hands a delta to OnScroll without touching FPosition. The
 * owner has to answer through SetPosition, or the thumb stays put and the next drag delta is
 * computed from the old position.
 */
#include "version2/SkinEditor/ORVO2SkinScroll.h"

#include <algorithm>
#include <cmath>

#include "platform/win/SystemSettings.h"

namespace v2 {

IMPLEMENT_CLASS(TORVOScroll, [](TClassBuilder<TORVOScroll>& c) {
    c.Property(u"PageSize", &TORVOScroll::PageSize, &TORVOScroll::SetPageSize).Default(0);
})

namespace {

constexpr Cardinal RepeatInterval = 100;

Integer RoundToInt(double AValue) { return Integer(std::nearbyint(AValue)); }

} // namespace

TORVOScroll::TORVOScroll(TComponent* AOwner)
    : TORVO2SkinCustomObject(AOwner), FTopButton(New<TORVOSkinBmp32>()), FBottomButton(New<TORVOSkinBmp32>()),
      FThumb(New<TORVOSkinBmp32>()), FRepeat(New<TTimer>(nullptr))
{
    FRepeat->SetEnabled(false);
    FRepeat->SetInterval(RepeatInterval);
    FRepeat->SetOnTimer(TNotifyEvent(this, &TORVOScroll::RepeatTick));
}

TORVOScroll::~TORVOScroll()
{
    // The timer was created without an owner and its handler calls back into this control, so it
    // has to be freed here.
    Free(FRepeat);
    Free(FThumb);
    Free(FBottomButton);
    Free(FTopButton);
}

void TORVOScroll::SetMax(Integer AValue)
{
    if (FMax == AValue)
        return;
    FMax = AValue;
    Invalidate();
}

void TORVOScroll::SetPosition(Integer AValue)
{
    if (FPosition == AValue)
        return;
    FPosition = AValue;
    Invalidate();
}

TRect TORVOScroll::TrackRect()
{
    TRect r = ClientRect();
    r.Top += FTopButton->Height();
    r.Bottom -= FBottomButton->Height();
    return r;
}

// The thumb travels over the track less its own height. With a track of 100, a thumb of 20, Max 40
// and Position 10, its top lies 80 * 10 / 40 = 20 below the track's top.
TRect TORVOScroll::ThumbRect()
{
    const TRect track = TrackRect();
    const Integer thumb = FThumb->Height();
    // Max 0 has no thumb position to scale to.
    const Integer top =
        track.Top + (FMax != 0 ? RoundToInt(double(track.Height() - thumb) * FPosition / FMax) : 0);
    return {track.Left, top, track.Right, top + thumb};
}

Byte TORVOScroll::AreaAt(const TPoint& APoint)
{
    const TRect client = ClientRect();
    if (!PtInRect(client, APoint))
        return saNone;
    // The buttons are tested before the thumb, so they win where the rectangles overlap in a very
    // short bar.
    if (APoint.Y >= client.Bottom - FBottomButton->Height())
        return saBottomButton;
    if (APoint.Y < client.Top + FTopButton->Height())
        return saTopButton;
    const TRect thumb = ThumbRect();
    if (PtInRect(thumb, APoint))
        return saThumb;
    if (APoint.Y >= thumb.Bottom)
        return saBelowThumb;
    if (APoint.Y < thumb.Top)
        return saAboveThumb;
    return saNone;
}

void TORVOScroll::LoadFromSkin(IORVOSkinPackageInfo* ASettings)
{
    ASettings->LoadTexture(Image(), Name(), true);
    ASettings->LoadTexture(FTopButton, Name() + u"_down", true);
    ASettings->LoadTexture(FBottomButton, Name() + u"_up", true);
    ASettings->LoadTexture(FThumb, Name() + u"_thumb", true);
    FTopButton->SetFrameCount(4);
    FBottomButton->SetFrameCount(4);
    SetWidth(Image()->Width());
}

void TORVOScroll::Scroll(Integer ADelta)
{
    if (OnScroll)
        OnScroll(this, ADelta);
}

void TORVOScroll::StartRepeat(Integer ADelta)
{
    // Counts the timer ticks to let pass before repeating. A double-click time of 500 ms gives 5,
    // so five ticks only count down and the sixth, about 600 ms after the press, scrolls again.
    FDelay = Integer(GetDoubleClickTime() / RepeatInterval);
    Scroll(ADelta);
    FRepeat->SetTag(ADelta);
    FRepeat->SetEnabled(true);
}

void TORVOScroll::RepeatTick(TObject*)
{
    if (FDelay <= 0)
        Scroll(Integer(FRepeat->Tag()));
    else
        --FDelay;
}

// Asks for the position that centres the thumb on Y, which is why half a thumb is cut from both
// ends of the track. With a track from 0 to 100, a thumb of 20 and Max 40, Y = 50 gives 40 * 40 /
// 80 = 20, and the delta is 20 less the current position.
void TORVOScroll::JumpTo(Integer Y)
{
    TRect track = TrackRect();
    const Integer half = FThumb->Height() / 2;
    track.Top += half;
    track.Bottom -= half;
    const Integer height = track.Height();
    // A track no taller than the thumb has nothing to jump along.
    if (height <= 0)
        return;
    const Integer f = std::clamp(Y - track.Top, 0, height);
    Scroll(RoundToInt(double(f) * FMax / height) - FPosition);
}

void TORVOScroll::DragTo(Integer Y)
{
    const TRect track = TrackRect();
    if (Y <= track.Top) {
        Scroll(-FPosition);
        return;
    }
    if (Y >= track.Bottom) {
        Scroll(FMax - FPosition);
        return;
    }
    if (FMax <= 0)
        return;
    const double v = (Y - track.Top) / (double(track.Height()) / FMax);
    // Only a value clearly past the middle of a step moves the thumb.
    const Integer n = RoundToInt(v);
    // With v = 3.6 the two roundings give 4 and 3, so nothing is sent; with v = 3.8 both give 4
    // and the thumb moves. This keeps it from flickering between two steps.
    if (n == RoundToInt(v - 0.25))
        Scroll(n - FPosition);
}

void TORVOScroll::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TORVO2SkinCustomObject::MouseDown(Button, Shift, X, Y);
    if (Button == mbMiddle) {
        if (PtInRect(TrackRect(), TPoint{X, Y}))
            JumpTo(Y);
        return;
    }
    if (Button != mbLeft)
        return;
    FDragging = false;
    switch (AreaAt({X, Y})) {
    case saBottomButton:
        StartRepeat(1);
        break;
    case saTopButton:
        StartRepeat(-1);
        break;
    case saThumb:
        FDragging = true;
        break;
    case saBelowThumb:
        StartRepeat(FPageSize);
        break;
    case saAboveThumb:
        StartRepeat(-FPageSize);
        break;
    default:
        break;
    }
}

void TORVOScroll::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    TORVO2SkinCustomObject::MouseMove(Shift, X, Y);
    if (FDragging) {
        DragTo(Y);
        return;
    }
    // Only the two buttons have a hot look, so the other areas count as none and moving between
    // them causes no repaint.
    const Byte area = AreaAt({X, Y});
    const Byte hot = area == saBottomButton || area == saTopButton ? area : Byte(saNone);
    const Byte frame = Shift.Contains(ssLeft) ? 2 : 1;
    if (hot != FHotArea || frame != FButtonFrame) {
        FHotArea = hot;
        FButtonFrame = frame;
        Invalidate();
    }
}

// Releasing whichever button ends both a drag and a running repeat.
void TORVOScroll::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TORVO2SkinCustomObject::MouseUp(Button, Shift, X, Y);
    FHotArea = saNone;
    FButtonFrame = 0;
    FDragging = false;
    FRepeat->SetEnabled(false);
    Invalidate();
}

void TORVOScroll::TrackedMouseLeave()
{
    TORVO2SkinCustomObject::TrackedMouseLeave();
    // A drag or a repeat goes on after the mouse has left; just the highlight is dropped.
    if (FHotArea != saNone) {
        FHotArea = saNone;
        Invalidate();
    }
}

void TORVOScroll::Paint()
{
    // The pictures blend in a private copy of the target already, so no
    // buffer of our own is needed against flicker.
    const TRect client = ClientRect();
    HDC dc = Canvas()->Handle();
    const TRect track = TrackRect();
    Image()->Draw(dc, client);
    FTopButton->DrawFrame(dc, {0, 0, client.Right, track.Top}, FHotArea == saTopButton ? FButtonFrame : 0);
    FBottomButton->DrawFrame(dc, {0, track.Bottom, client.Right, client.Bottom},
                             FHotArea == saBottomButton ? FButtonFrame : 0);
    if (Enabled())
        FThumb->Draw(dc, ThumbRect());
}

} // namespace v2
