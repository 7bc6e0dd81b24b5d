#pragma once
// Star strips for rating columns: each frame of a skin image drawn five
// times side by side once, then a rating 0..5 drawn as the foreground strip
// over the background strip, with an optional frame for the star that is
// only partly filled.
#include <vector>

#include "NUX/Graphics/NUX.Graphics.h"
#include "NUX/UI/NUX.UI.Resources.h"

class TKUBRatingStars : public TObject {
    DECLARE_CLASS(TKUBRatingStars, TObject)
public:
    TKUBRatingStars() = default;
    ~TKUBRatingStars() override { Clear(); }

    void Intialize(TNUXResourceTexture* ATexture);
    // Centred in R; nothing without strips.
    void Draw(TCanvas* ACanvas, const TRect& R, Single AValue, Integer AForegroundFrameIndex,
              Integer ABackgroundFrameIndex)
    {
        Draw(ACanvas, R, AValue, AForegroundFrameIndex, ABackgroundFrameIndex, ABackgroundFrameIndex);
    }
    void Draw(TCanvas* ACanvas, const TRect& R, Single AValue, Integer AForegroundFrameIndex,
              Integer ABackgroundFrameIndex, Integer ABackgroundFrameIndexForPartiallyVisibleStar);

    Integer Count() const { return Integer(FCache.size()); }
    // Strip 0's size; (0, 0) without strips.
    TSize Size() const;

private:
    void Clear();

    std::vector<TNUXBitmap*> FCache;
};
