#include <gtest/gtest.h>

#include "NUX/Controls/NUX.UI.Editors.ColorPicker.h"

namespace {

class NUXColorPickerColorInfoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Info = New<TNUXColorPickerColorInfo>();
        Info->OnChanged = TNotifyEvent(this, &NUXColorPickerColorInfoTest::Count);
    }
    void TearDown() override { Free(Info); }
    void Count(TObject*) { ++Changes; }

    TNUXColorPickerColorInfo* Info = nullptr;
    Integer Changes = 0;
};

TEST_F(NUXColorPickerColorInfoTest, AlphaColorRoundTripsThroughHSLAndFiresOncePerChange)
{
    Info->SetAlphaColor(0x80FF0000);
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(Info->AlphaColor(), 0x80FF0000u);
    EXPECT_EQ(Info->Alpha(), 0x80);
    EXPECT_FLOAT_EQ(Info->H(), 0);
    EXPECT_FLOAT_EQ(Info->S(), 1);
    EXPECT_FLOAT_EQ(Info->L(), 0.5f);
    EXPECT_EQ(Info->Color(), TColor(0x0000FF)); // red in the low byte
    Info->SetAlphaColor(0x80FF0000);
    Info->SetL(0.5f);
    Info->SetAlpha(0x80);
    EXPECT_EQ(Changes, 1); // equal values change nothing

    Info->SetG(0x80);
    EXPECT_EQ(Info->AlphaColor(), 0x80FF8000u);
    Info->SetColor(TColor(0xFF0000)); // blue, keeping the alpha
    EXPECT_EQ(Info->AlphaColor(), 0x800000FFu);
    EXPECT_FLOAT_EQ(Info->GrayScale(), 0.11f * 255);
    EXPECT_EQ(Changes, 3);
}

TEST_F(NUXColorPickerColorInfoTest, NoneAndDefaultShowBlack)
{
    Info->SetAlphaColor(0xFF336699);
    Info->SetAlphaColor(TAlphaColorDefault);
    EXPECT_EQ(Info->Alpha(), 255);
    EXPECT_EQ(Info->AlphaColor(), 0xFF000000u);
    Info->SetAlphaColor(0xFF336699);
    Info->SetAlphaColor(TAlphaColorNone);
    EXPECT_EQ(Info->Alpha(), 0);
    EXPECT_EQ(Info->H() + Info->S() + Info->L(), 0);
}

} // namespace
