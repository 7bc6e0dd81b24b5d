/*
 * Turns a scroll bar's values into rectangles, and pointer places back into values, with no state
 * of its own. A layout feeds each result into the next step: clamped values, the two buttons, the
 * track between them, the thumb, then the page areas around it. ScrollBarPartAt tests a point
 * against those rectangles. For a drag, DragScrollBarThumb moves the thumb and
 * ScrollBarThumbOffsetPosition scales its place back to a distance within the range, to which Min
 * is not added.
 */
#include "Common/Common.ScrollBars.h"

#include "platform/rtl/Geometry.h"
#include "platform/rtl/RtlMath.h"

TScrollCode ScrollCodeOfPart(TNUXScrollBarPart APart)
{
    switch (APart) {
    case sbpLineUp: return scLineUp;
    case sbpLineDown: return scLineDown;
    case sbpPageUp: return scPageUp;
    case sbpPageDown: return scPageDown;
    // sbpNone lands here as well as the thumb, so a caller that must not scroll for it has to rule
    // it out first, as RepeatScrollBarPress does with IsRepeatingPart.
    default: return scTrack;
    }
}

bool IsRepeatingPart(TNUXScrollBarPart APart)
{
    return APart == sbpLineUp || APart == sbpLineDown || APart == sbpPageUp || APart == sbpPageDown;
}

Byte ScrollBarPartLook(TNUXScrollBarPart APart, bool AEnabled, TNUXScrollBarPart AHot, TNUXScrollBarPart APressed)
{
    if (!AEnabled)
        return 3;
    if (APressed == APart)
        return 2;
    return AHot == APart ? 1 : 0;
}

Integer TNUXScrollInfo::CalculateProgressOffset(Integer ALength) const
{
    // An empty range would make the divisor below zero.
    if (ALength <= 0 || Max == Min)
        return 0;
    return MulDiv(ALength, Position - Min, Max - Min);
}

TNUXScrollInfo ClampScrollInfo(Integer AMin, Integer AMax, Integer APosition, Integer APage)
{
    TNUXScrollInfo si;
    si.Min = AMin;
    // Comes before the clamps, because std::clamp needs an upper bound that is not below the lower
    // one.
    si.Max = std::max(AMax, AMin);
    // A negative page would let the position run past Max, and so would
    // Max + 1 without a page.
    si.Page = std::clamp(APage, 0, si.Max - si.Min);
    // The last position is the one whose page ends at Max: for 0 to 99 with a page of 10 it is 90,
    // showing 90 to 99.
    si.Position = std::clamp(APosition, si.Min, si.Page >= 1 ? si.Max - si.Page + 1 : si.Max);
    return si;
}

TRect ScrollBarLineUpRect(const TRect& ABounds, bool AVertical, Integer ASize)
{
    return AVertical ? ScrollBarSpanRect(ABounds, true, ABounds.Top, ABounds.Top + ASize)
                     : ScrollBarSpanRect(ABounds, false, ABounds.Left, ABounds.Left + ASize);
}

TRect ScrollBarLineDownRect(const TRect& ABounds, bool AVertical, Integer ASize)
{
    return AVertical ? ScrollBarSpanRect(ABounds, true, ABounds.Bottom - ASize, ABounds.Bottom)
                     : ScrollBarSpanRect(ABounds, false, ABounds.Right - ASize, ABounds.Right);
}

TRect ScrollBarSpanRect(const TRect& ABounds, bool AVertical, Integer AStart, Integer AEnd)
{
    if (AVertical)
        return {ABounds.Left, AStart, ABounds.Right, AEnd};
    return {AStart, ABounds.Top, AEnd, ABounds.Bottom};
}

TRect ScrollBarThumbRect(const TRect& ABounds, bool AVertical, Integer ATrackStart, Integer ATrackEnd,
                         const TNUXScrollInfo& AInfo, Integer AMinLength, Integer AFixedLength,
                         bool AShownWithoutRange)
{
    const Integer track = ATrackEnd - ATrackStart;
    Integer length = AFixedLength;
    Integer offset;
    if (AInfo.Page != 0) {
        if (track < AMinLength || AInfo.Max == AInfo.Min)
            return {};
        // Max counts as a value of its own, hence the + 1: for 0 to 99, a page of 10 in a track of
        // 200 gives a thumb of 20. The outer maximum keeps a small page's thumb at AMinLength.
        length = std::max(std::min(MulDiv(AInfo.Page, track, AInfo.Max - AInfo.Min + 1), track), AMinLength);
        const Integer range = AInfo.Max - AInfo.Min - AInfo.Page + 1;
        // In that example the range is 90 and the free track 180, so position 45 stands at 90 and
        // position 90 at 180, where the thumb touches the track's end. The minimum holds it there
        // for a position beyond the last page.
        offset = range > 0 ? MulDiv(track - length, std::min(AInfo.Position - AInfo.Min, range), range) : 0;
    } else {
        if (track < length || (AInfo.Max == AInfo.Min && !AShownWithoutRange))
            return {};
        // Without a range this offset is 0, which puts a thumb that is shown anyway at the start.
        offset = AInfo.CalculateProgressOffset(track - length);
    }
    return ScrollBarSpanRect(ABounds, AVertical, ATrackStart + offset, ATrackStart + offset + length);
}

Integer ScrollBarTrackStart(const TRect& ALineUp, bool AVertical)
{
    return AVertical ? ALineUp.Bottom : ALineUp.Right;
}

Integer ScrollBarTrackEnd(const TRect& ALineDown, bool AVertical)
{
    return AVertical ? ALineDown.Top : ALineDown.Left;
}

TRect ScrollBarPageUpRect(const TRect& ABounds, bool AVertical, Integer ATrackStart, const TRect& AThumb)
{
    // No thumb means no page areas either, so a point on the bare track gives sbpNone.
    if (IsEmptyRect(AThumb))
        return {};
    return ScrollBarSpanRect(ABounds, AVertical, ATrackStart, AVertical ? AThumb.Top : AThumb.Left);
}

TRect ScrollBarPageDownRect(const TRect& ABounds, bool AVertical, const TRect& AThumb, Integer ATrackEnd)
{
    if (IsEmptyRect(AThumb))
        return {};
    return ScrollBarSpanRect(ABounds, AVertical, AVertical ? AThumb.Bottom : AThumb.Right, ATrackEnd);
}

TNUXScrollBarPart ScrollBarPartAt(const TPoint& P, const TRect& AThumbDrawn, const TRect& ALineUp,
                                  const TRect& ALineDown, const TRect& APageUp, const TRect& APageDown)
{
    if (PtInRect(AThumbDrawn, P))
        return sbpThumbnail;
    if (PtInRect(ALineUp, P))
        return sbpLineUp;
    if (PtInRect(ALineDown, P))
        return sbpLineDown;
    if (PtInRect(APageUp, P))
        return sbpPageUp;
    if (PtInRect(APageDown, P))
        return sbpPageDown;
    return sbpNone;
}

TRect DragScrollBarThumb(const TRect& AThumb, bool AVertical, Integer AWanted, Integer ATrackStart, Integer ATrackEnd)
{
    const Integer length = AVertical ? AThumb.Height() : AThumb.Width();
    // The start of the track wins over its end: a thumb longer than the track stands at
    // ATrackStart instead of before it.
    const Integer start = std::max(ATrackStart, std::min(AWanted, ATrackEnd - length));
    if (AVertical)
        return {AThumb.Left, start, AThumb.Right, start + length};
    return {start, AThumb.Top, start + length, AThumb.Bottom};
}

Integer ScrollThumbRange(const TNUXScrollInfo& AInfo)
{
    const Integer range = AInfo.Max - AInfo.Min;
    // Equals the last position ClampScrollInfo allows, less Min: 90 for 0 to 99 with a page of 10.
    return AInfo.Page >= 1 ? range - (AInfo.Page - 1) : range;
}

Integer ScaleScrollThumbOffset(Integer ARange, Integer AOffset, Integer AFree)
{
    return AFree <= 0 ? 0 : MulDiv(ARange, AOffset, AFree);
}

Integer ScrollBarThumbOffsetPosition(const TRect& AThumb, bool AVertical, Integer ATrackStart, Integer ATrackEnd,
                                     Integer ARange)
{
    const Integer length = AVertical ? AThumb.Height() : AThumb.Width();
    const Integer offset = (AVertical ? AThumb.Top : AThumb.Left) - ATrackStart;
    // The reverse of the placing in ScrollBarThumbRect: with a range of 90, an offset of 90 in a
    // free track of 180 gives 45.
    return ScaleScrollThumbOffset(ARange, offset, ATrackEnd - ATrackStart - length);
}

Integer ScrollCodeTarget(TScrollCode ACode, Integer APosition, Integer AMin, Integer AMax, Integer APage,
                         Integer ASmallChange)
{
    // Held in 64 bits so that a step near the Integer limits cannot overflow before the clamp at
    // the end.
    Int64 p = APosition;
    switch (ACode) {
    case scLineUp: p -= ASmallChange; break;
    case scLineDown: p += ASmallChange; break;
    case scPageUp: p -= std::max(APage, ASmallChange); break;
    case scPageDown: p += std::max(APage, ASmallChange); break;
    case scTop: p = AMin; break;
    case scBottom: p = AMax; break;
    default: break;
    }
    // The page is not taken off here: scBottom on 0 to 99 with a page of 10 gives 99, and it takes
    // ClampScrollInfo to bring that to 90.
    return Integer(std::clamp<Int64>(p, AMin, AMax));
}
