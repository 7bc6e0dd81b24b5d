/*
 * Checks how scale factors are found and used: the system factor follows the screen's DPI once
 * Update is called, an object offering its own factor is asked first, and font heights are scaled
 * from the resulting DPI.
 */
#include <gtest/gtest.h>

#include "NUX/Graphics/NUX.Graphics.h"
#include "NUX/Graphics/NUX.Utils.DPIAware.h"

namespace {

class TScaledObject : public TNUXUnknownObject, public virtual INUXScaleFactor {
    DECLARE_CLASS(TScaledObject, TNUXUnknownObject)
public:
    TNUXScaleFactor* GetScaleFactor() override { return &Factor; }
    TNUXScaleFactor Factor;
};

} // namespace

IMPLEMENT_CLASS(TScaledObject, [](TClassBuilder<TScaledObject>& c) { c.Implements<INUXScaleFactor>(); })

TEST(NUXDPIAware, SystemFactorFollowsTheScreen)
{
    TNUXSystemScaleFactor* factor = SystemScaleFactor();
    EXPECT_EQ(factor, SystemScaleFactor());
    EXPECT_EQ(factor->TargetDPI(), 96);
    SetScreenLogPixels(144);
    factor->Update();
    // 144 / 96 reduces to 3 / 2.
    EXPECT_EQ(factor->Numerator(), 3);
    EXPECT_EQ(factor->Denominator(), 2);
    EXPECT_EQ(factor->TargetDPI(), 144);
    // Returns the shared factor to its neutral state; at 96 DPI it counts as not assigned.
    SetScreenLogPixels(96);
    factor->Update();
    EXPECT_FALSE(factor->Assigned());
    EXPECT_FALSE(DefaultScaleFactor()->Assigned());
}

TEST(NUXDPIAware, ObjectsGiveTheirOwnFactor)
{
    TScaledObject scaled;
    scaled.Factor.Assign(2, 1);
    EXPECT_EQ(GetObjectScaleFactor(&scaled), &scaled.Factor);
    TObject plain;
    EXPECT_EQ(GetObjectScaleFactor(&plain), SystemScaleFactor());
    EXPECT_EQ(GetObjectScaleFactor(nullptr), SystemScaleFactor());
    // 96 * 2 / 1 = 192.
    EXPECT_EQ(ScaleFactorToDPI(&scaled.Factor), 192);
}

TEST(NUXDPIAware, DPIRangeAndFontHeights)
{
    // Values outside 30 to 480 are moved to the nearer end.
    EXPECT_EQ(EnsureDPIRange(10), 30);
    EXPECT_EQ(EnsureDPIRange(600), 480);
    EXPECT_EQ(EnsureDPIRange(120), 120);

    TFont font;
    for (Integer height : {16, -11}) {
        SetFontHeightScaled(&font, height, 96);
        EXPECT_EQ(font.Height(), height);
    }
    SetFontHeightScaled(&font, -11, 192);
    EXPECT_EQ(font.Height(), -22);
    // A cell height becomes the character height first.
    SetFontHeightScaled(&font, 16, 96);
    HDC dc = ScreenCanvas()->Handle();
    // The metrics must describe the font just set at 96 DPI, so it is selected before measuring.
    SelectObject(dc, font.Handle());
    TEXTMETRICW tm;
    GetTextMetricsW(dc, &tm);
    ScreenCanvas()->Release();
    SetFontHeightScaled(&font, 16, 192);
    // The character height is the cell height less the internal leading, negative by GDI
    // convention. Doubling it matches 192 DPI.
    EXPECT_EQ(font.Height(), 2 * (tm.tmInternalLeading - tm.tmHeight));
    EXPECT_LT(font.Height(), 0);
}
