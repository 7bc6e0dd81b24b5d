/*
 * Draws a rating as two or three clipped pieces of prepared five-star strips. Intialize must run
 * first: it renders one strip per texture frame into FCache, which this object owns, and Draw then
 * picks strips by frame index. All strips have the same size, so the first one's size serves for
 * the layout.
 */
#include "NUX/UI/KUB.UI.RatingStars.h"

#include <cmath>

#include "platform/gfx/DC.h"

IMPLEMENT_CLASS(TKUBRatingStars)

void TKUBRatingStars::Intialize(TNUXResourceTexture* ATexture)
{
    Clear();
    const TSize frame = ATexture->FrameSize();
    for (Integer i = 0; i < ATexture->FrameCount(); ++i) {
        auto* strip = New<TNUXBitmap>(5 * frame.cx, frame.cy, pf32bit, true);
        for (Integer star = 0; star < 5; ++star)
            ATexture->Draw(strip->Canvas()->Handle(), TRect{star * frame.cx, 0, (star + 1) * frame.cx, frame.cy}, i,
                           255);
        FCache.push_back(strip);
    }
}

void TKUBRatingStars::Draw(TCanvas* ACanvas, const TRect& R, Single AValue, Integer AForegroundFrameIndex,
                           Integer ABackgroundFrameIndex, Integer APartialFrameIndex)
{
    // Without strips there is nothing to clamp the indexes to.
    if (FCache.empty())
        return;
    if (!std::isfinite(AValue))
        AValue = 0;
    AValue = std::clamp(AValue, 0.0f, 5.0f);
    const TSize s = Size();
    // Clearing the lowest bit makes the sum even, so the division is exact and negative
    // coordinates round the same way as positive ones.
    const Integer left = ((R.Left + R.Right - s.cx) & ~1) / 2;
    const Integer top = ((R.Top + R.Bottom - s.cy) & ~1) / 2;
    const TRect strip{left, top, left + s.cx, top + s.cy};
    const Integer split = left + Integer(std::trunc(AValue / 5 * Single(s.cx)));
    const TRect foreground{left, top, split, strip.Bottom};
    TRect background{split, top, strip.Right, strip.Bottom};
    TRect partial{};
    if (APartialFrameIndex >= Count())
        APartialFrameIndex = ABackgroundFrameIndex;
    // With a strip 80 wide at left 0 and a rating of 2.5, split is 40 and whole is 32. The partial
    // star covers 32 to 48, the background starts at 48, and the foreground, drawn last, covers
    // the partial star up to 40.
    if (APartialFrameIndex != ABackgroundFrameIndex && AValue != std::trunc(AValue)) {
        const Integer star = s.cx / 5;
        const Integer whole = left + Integer(std::trunc(std::trunc(AValue) / 5 * Single(s.cx)));
        partial = TRect{whole, top, whole + star, strip.Bottom};
        background.Left = whole + star;
    }
    HDC dc = ACanvas->Handle();
    auto drawStrip = [&](Integer AIndex, const TRect& AArea) {
        const RECT area{AArea.Left, AArea.Top, AArea.Right, AArea.Bottom};
        if (IsEmptyRect(AArea) || !RectVisible(dc, &area))
            return;
        // An index out of range takes the nearest strip.
        TNUXBitmap* bitmap = FCache[size_t(std::clamp(AIndex, 0, Count() - 1))];
        const int saved = SaveDC(dc);
        // The whole strip is blended at its full position and the clip lets only the wanted part
        // through; RestoreDC then removes the clip for the next piece.
        IntersectClipRect(dc, AArea.Left, AArea.Top, AArea.Right, AArea.Bottom);
        AlphaBlendBitmap(dc, bitmap, strip, 255, true);
        RestoreDC(dc, saved);
    };
    drawStrip(ABackgroundFrameIndex, background);
    drawStrip(APartialFrameIndex, partial);
    drawStrip(AForegroundFrameIndex, foreground);
}

TSize TKUBRatingStars::Size() const
{
    if (FCache.empty())
        return {};
    return TSize{FCache[0]->Width(), FCache[0]->Height()};
}

void TKUBRatingStars::Clear()
{
    for (TNUXBitmap* strip : FCache)
        Free(strip);
    FCache.clear();
}
