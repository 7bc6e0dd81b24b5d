#pragma once
// What the scroll-bar engines of both generations compute alike: the parts
// of a bar, where the arrow buttons, the thumb and the page areas stand, the
// position a scroll code asks for, and the controller's steps that only read
// and drive a generation's view info.
#include <algorithm>

#include "platform/classes/TypeInfo.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Controls.h"

DECLARE_ENUM(TNUXScrollBarPart, sbpNone, sbpLineUp, sbpLineDown, sbpThumbnail, sbpPageUp, sbpPageDown)

// The scroll code that one step of a part makes (the thumb: track), and
// whether holding the part repeats it (the buttons and page areas).
TScrollCode ScrollCodeOfPart(TNUXScrollBarPart APart);
bool IsRepeatingPart(TNUXScrollBarPart APart);

// The look of a part as a frame offset: 0 normal, 1 hot, 2 pressed,
// 3 disabled; the host's enabled state first, then pressed, then hot.
Byte ScrollBarPartLook(TNUXScrollBarPart APart, bool AEnabled, TNUXScrollBarPart AHot,
                       TNUXScrollBarPart APressed);

struct TNUXScrollInfo {
    Integer Max = 100;
    Integer Min = 0;
    Integer Page = 0;
    Integer Position = 0;

    // Where Position stands along ALength; 0 without a length or a range.
    Integer CalculateProgressOffset(Integer ALength) const;
};

// The values a bar keeps of what it is given: Max at least Min, the page
// within 0..Max - Min, the position within Min and the last one the page
// leaves (Max without a page).
TNUXScrollInfo ClampScrollInfo(Integer AMin, Integer AMax, Integer APosition, Integer APage);

// The up (left) button at the start of the bar, the down (right) one at its
// end, ASize long.
TRect ScrollBarLineUpRect(const TRect& ABounds, bool AVertical, Integer ASize);
TRect ScrollBarLineDownRect(const TRect& ABounds, bool AVertical, Integer ASize);
// The stretch from AStart to AEnd along the bar, across its whole thickness.
TRect ScrollBarSpanRect(const TRect& ABounds, bool AVertical, Integer AStart, Integer AEnd);

// The thumb in the track from ATrackStart to ATrackEnd of a bar in ABounds,
// {} when there is none. With a page it is the page's share of the track, at
// least AMinLength, and none when the track is shorter than that or there is
// no range; without a page it is AFixedLength long, none when the track is
// shorter, and none without a range unless AShownWithoutRange (then at the
// start).
TRect ScrollBarThumbRect(const TRect& ABounds, bool AVertical, Integer ATrackStart, Integer ATrackEnd,
                         const TNUXScrollInfo& AInfo, Integer AMinLength, Integer AFixedLength,
                         bool AShownWithoutRange);
// Where the track starts (past the line-up button ALineUp) and ends (before
// the line-down button ALineDown) along the bar.
Integer ScrollBarTrackStart(const TRect& ALineUp, bool AVertical);
Integer ScrollBarTrackEnd(const TRect& ALineDown, bool AVertical);
// The free track before and after AThumb; empty without a thumb.
TRect ScrollBarPageUpRect(const TRect& ABounds, bool AVertical, Integer ATrackStart, const TRect& AThumb);
TRect ScrollBarPageDownRect(const TRect& ABounds, bool AVertical, const TRect& AThumb, Integer ATrackEnd);
// The part at P: the thumb as drawn (AThumbDrawn, which may reach over the
// buttons) first, then the buttons, then the page areas.
TNUXScrollBarPart ScrollBarPartAt(const TPoint& P, const TRect& AThumbDrawn, const TRect& ALineUp,
                                  const TRect& ALineDown, const TRect& APageUp, const TRect& APageDown);
// AThumb moved along the bar so that it starts at AWanted, kept within the
// track from ATrackStart to ATrackEnd.
TRect DragScrollBarThumb(const TRect& AThumb, bool AVertical, Integer AWanted, Integer ATrackStart, Integer ATrackEnd);
// The part of the range a thumb's way covers: Max - Min, less the page but one.
Integer ScrollThumbRange(const TNUXScrollInfo& AInfo);
// ARange scaled by a thumb's AOffset in a free track AFree long; 0 when the
// thumb fills the track.
Integer ScaleScrollThumbOffset(Integer ARange, Integer AOffset, Integer AFree);

// ARange scaled by where AThumb stands in its free track.
Integer ScrollBarThumbOffsetPosition(const TRect& AThumb, bool AVertical, Integer ATrackStart, Integer ATrackEnd,
                                     Integer ARange);

// The position ACode asks for, within [AMin, AMax]: a line moves by
// ASmallChange, a page by the page and at least by ASmallChange; top and
// bottom go to the ends, the other codes keep the position.
Integer ScrollCodeTarget(TScrollCode ACode, Integer APosition, Integer AMin, Integer AMax, Integer APage,
                         Integer ASmallChange);

// --- The controller's steps ----------------------------------------------------------
// Over a generation's view info (ScrollInfo, SmallChange, SetPosition,
// SetScrollParams, Invalidate, CalculateParts, HitTest, HotPart, PressedPart,
// SetHotPart, SetParts, GetPositionFromThumbnail and the host's Scroll) and
// its repeat timer (SetEnabled, SetInterval).

// One scroll by ACode: the host sees and may change the target, which stays
// within the range; tracking stores it without a new layout.
template <class TViewInfo>
void ScrollBarScroll(TViewInfo& AViewInfo, TScrollCode ACode)
{
    const TNUXScrollInfo& si = AViewInfo.ScrollInfo();
    Integer position = ScrollCodeTarget(ACode, si.Position, si.Min, si.Max, si.Page, AViewInfo.SmallChange());
    AViewInfo.Owner()->Scroll(ACode, position);
    position = std::clamp(position, si.Min, si.Max);
    if (position == si.Position)
        return;
    if (ACode == scTrack) {
        // The thumb stays where the pointer put it.
        AViewInfo.SetPosition(position);
        AViewInfo.Invalidate(false);
    } else
        AViewInfo.SetScrollParams(si.Min, si.Max, position, si.Page, true);
}

// The pointer at P without a drag: the part under it turns hot, and a held
// button or page area repeats only while the pointer stays on it.
template <class TViewInfo, class TTimer>
void ScrollBarHover(TViewInfo& AViewInfo, TTimer& ATimer, const TPoint& P)
{
    const TNUXScrollBarPart part = AViewInfo.HitTest(P);
    if (AViewInfo.PressedPart() != sbpNone)
        ATimer.SetEnabled(part == AViewInfo.PressedPart());
    AViewInfo.SetHotPart(part);
}

// The end of a press or a drag, reported once: a dragged thumb's position
// (scPosition), then scEndScroll.
template <class TViewInfo, class TTimer>
void CancelScrollBarPress(TViewInfo& AViewInfo, TTimer& ATimer)
{
    const TNUXScrollBarPart pressed = AViewInfo.PressedPart();
    if (pressed == sbpNone)
        return;
    ATimer.SetEnabled(false);
    if (pressed == sbpThumbnail) {
        AViewInfo.SetPosition(AViewInfo.GetPositionFromThumbnail());
        ScrollBarScroll(AViewInfo, scPosition);
    }
    AViewInfo.SetParts(sbpNone, sbpNone);
    ScrollBarScroll(AViewInfo, scEndScroll);
    AViewInfo.CalculateParts();
    AViewInfo.Invalidate(false);
}

// A tick of the repeat timer: the held part scrolls again after
// ARepeatInterval while the host holds the mouse, and goes on while the
// pointer (ACursorPos(), after the scroll) stays on it; anything else ends
// the press.
template <class TViewInfo, class TTimer, class TCursorPos>
void RepeatScrollBarPress(TViewInfo& AViewInfo, TTimer& ATimer, bool ACaptured, const TCursorPos& ACursorPos,
                          Cardinal ARepeatInterval)
{
    const TNUXScrollBarPart pressed = AViewInfo.PressedPart();
    if (!ACaptured || !IsRepeatingPart(pressed)) {
        CancelScrollBarPress(AViewInfo, ATimer);
        return;
    }
    ATimer.SetInterval(ARepeatInterval);
    ScrollBarScroll(AViewInfo, ScrollCodeOfPart(pressed));
    ATimer.SetEnabled(AViewInfo.HitTest(ACursorPos()) == pressed);
}
