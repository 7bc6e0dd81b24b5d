/*
 * Checks how a skin manifest turns a screen DPI into a scaling fraction, and how manifest, blur
 * and custom settings survive saving and loading. There is no shared fixture: each test builds its
 * own objects and reads results back through their accessors. Two helpers turn output parameters
 * and node attributes into plain values that can be compared in one step.
 */
#include <gtest/gtest.h>

#include "SkinEngine/Runtime/PYX.Manager.Classes.h"

namespace {
// The DPI to aim for and the fraction that stretches the chosen artwork to it. The defaulted
// comparison needs all three to match, so 3/2 and 6/4 count as different.
struct TScaling {
    Integer Target, Mul, Div;
    friend bool operator==(const TScaling&, const TScaling&) = default;
};

TScaling Scaling(const TPYXSkinManifest& AManifest, Integer ADPI)
{
    TScaling result{};
    AManifest.CalculateScaling(ADPI, result.Target, result.Mul, result.Div);
    return result;
}

// Joins the attributes in node order, so a comparison also covers where Save puts new ones.
std::string Attributes(TNUXXMLNode* ANode)
{
    std::string result;
    for (Integer i = 0; i < ANode->Attributes()->Count(); ++i) {
        TNUXXMLAttribute* a = ANode->Attributes()->Items(i);
        result += a->Name() + "=" + StringToUtf8(a->Value()) + ";";
    }
    return result;
}
} // namespace

// The enum value is the index into the table, so the factors have to run without gaps from sfAuto
// at 0. sfAuto itself stands for no DPI.
TEST(PYXScalingFactors, DpiAndText)
{
    const Integer expected[] = {0, 96, 120, 144, 168, 192, 216, 240, 288, 336, 384, 432, 480};
    for (Integer f = sfAuto; f <= sf500; ++f)
        EXPECT_EQ(ScalingFactorToDPI(TPYXScalingFactor(f)), expected[f]);
    EXPECT_EQ(ScalingFactorToText(sf125), u"125% / 120 dpi");
}

// With stretching allowed, the nearest factor is the source: 168 lies 24 from both 144 and 192,
// the lower wins, and 168/144 is 7/6. Without it the nearest factor is used unstretched, so 144
// between 96 and 192 gives 96, while 145 gives 192.
TEST(PYXSkinManifest, CalculateScalingOverFactorsAndFlags)
{
    struct {
        TPYXScaleFactors Factors;
        bool InBetween, Unsupported;
        Integer DPI;
        TScaling Expected;
    } cases[] = {
        // Not DPI-aware: made for 96 and always stretched.
        {{}, false, false, 144, {144, 3, 2}},
        {{}, true, true, 96, {96, 1, 1}},
        // Between two factors.
        {{sf100, sf200}, true, false, 144, {144, 3, 2}},
        {{sf100, sf200}, false, false, 144, {96, 1, 1}},
        {{sf100, sf200}, false, false, 145, {192, 1, 1}},
        {{sf100, sf150, sf200}, true, false, 168, {168, 7, 6}},
        {{sf100, sf150, sf200}, false, true, 168, {144, 1, 1}},
        // Exactly a factor.
        {{sf100, sf125}, true, true, 120, {120, 1, 1}},
        {{sf100, sf125}, false, false, 120, {120, 1, 1}},
        // Below the smallest factor.
        {{sf150, sf200}, true, false, 96, {96, 2, 3}},
        {{sf150, sf200}, false, false, 96, {144, 1, 1}},
        // Above the largest factor: the unsupported flag decides.
        {{sf100, sf200}, false, true, 288, {288, 3, 2}},
        {{sf100, sf200}, true, false, 288, {192, 1, 1}},
        {{sf500}, false, true, 960, {960, 2, 1}},
    };
    for (const auto& c : cases) {
        TPYXSkinManifest manifest;
        manifest.SetSupportedScaleFactors(c.Factors);
        manifest.SetAutoAdjustForInBetweenScaleFactors(c.InBetween);
        manifest.SetAutoAdjustForUnsupportedScaleFactors(c.Unsupported);
        const TScaling got = Scaling(manifest, c.DPI);
        EXPECT_EQ(got, c.Expected) << c.Factors.Bits() << " " << c.InBetween << c.Unsupported << " at " << c.DPI
                                   << ": " << got.Target << " " << got.Mul << "/" << got.Div;
    }
}

// Absent flags load as true and an unknown factor name is dropped from the list. Saving onto the
// same node updates attributes in place and appends missing ones, while a foreign one such as
// target stays.
TEST(PYXSkinManifest, AttributesRoundTripAndScalingOnesGoWithoutFactors)
{
    TNUXXMLDocument document;
    TNUXXMLNode* root = document.Add("skin");
    root->Attributes()->Add("target", u"450");
    root->Attributes()->Add("ScaleFactors", u"sf100,sf125,sfNonsense,sf200");
    root->Attributes()->Add("AutoAdjustForInBetweenScaleFactors", u"0");
    root->Attributes()->Add("ID", u"0123456789abcdef0123456789abcdef");
    TPYXSkinManifest manifest;
    manifest.Load(root);
    EXPECT_EQ(manifest.ID(), u"0123456789abcdef0123456789abcdef");
    EXPECT_TRUE(manifest.AllowColoration());
    EXPECT_EQ(manifest.SupportedScaleFactors(), (TPYXScaleFactors{sf100, sf125, sf200}));
    EXPECT_FALSE(manifest.AutoAdjustForInBetweenScaleFactors());
    EXPECT_TRUE(manifest.AutoAdjustForUnsupportedScaleFactors());

    manifest.Save(root);
    EXPECT_EQ(Attributes(root), "target=450;ScaleFactors=sf100,sf125,sf200;AutoAdjustForInBetweenScaleFactors=0;"
                                "ID=0123456789abcdef0123456789abcdef;AllowColoration=1;"
                                "AutoAdjustForUnsupportedScaleFactors=1;");
    // With no factors the scaling attributes have no meaning, so Save must remove the ones written
    // just before.
    manifest.SetSupportedScaleFactors({});
    manifest.SetAllowColoration(false);
    manifest.Save(root);
    EXPECT_EQ(Attributes(root), "target=450;ID=0123456789abcdef0123456789abcdef;AllowColoration=0;");
}

// Only real changes notify: the second SetEnabled(true) is silent, so the count is one for Enabled
// and one for MaskSensitivity.
TEST(PYXBlurSettings, ChangesNotifyAndLoadingResets)
{
    struct TCounter {
        void Changed(TObject*) { ++Count; }
        Integer Count = 0;
    } counter;
    TPYXBlurSettings blur;
    blur.OnChanged = TNotifyEvent(&counter, &TCounter::Changed);
    blur.SetEnabled(true);
    blur.SetEnabled(true);
    blur.SetMaskSensitivity(10);
    EXPECT_EQ(counter.Count, 2);

    TNUXXMLDocument document;
    // Enabled is not mentioned here, so the true set above can disappear only if loading resets
    // the object first.
    document.LoadFromString("<blur><property name=\"MaskSensitivity\" value=\"200\"/></blur>");
    TPYXSchema schema(nullptr);
    schema.LoadObjectProperties(&blur, document.Nodes(0));
    EXPECT_FALSE(blur.Enabled()) << "loading starts from the defaults";
    EXPECT_EQ(blur.MaskSensitivity(), 200);
}

// Names are matched without regard to case: VOLUME updates the loaded Volume to 8 and keeps its
// first spelling, so three pairs come back, not four.
TEST(PYXCustomSettings, NamesKeepEveryScriptThroughTheLayoutFile)
{
    TPYXObjectPtr<TNUXIniFile> ini(New<TNUXIniFile>());
    ini->LoadFromString(u"[custom]\nVolume=7\n[shared]\nx=1\n");
    TPYXCustomSettings settings;
    settings.ConfigLoad(ini.get());
    settings.SetValue(u"Громкость", u"да");
    settings.SetValue(u"音量", u"高");
    settings.SetValue(u"VOLUME", u"8");
    // Writes into the ini that was loaded, so the last check can show that the unrelated section
    // is left alone.
    settings.ConfigSave(ini.get());

    TPYXCustomSettings back;
    back.ConfigLoad(ini.get());
    ASSERT_EQ(back.Count(), 3);
    EXPECT_EQ(back.Items(0), (TPYXCustomSettings::TPair{u"Volume", u"8"}));
    EXPECT_EQ(back.Items(1), (TPYXCustomSettings::TPair{u"Громкость", u"да"}));
    EXPECT_EQ(back.Items(2), (TPYXCustomSettings::TPair{u"音量", u"高"}));
    EXPECT_EQ(ini->ReadString(u"shared", u"x", u""), u"1");
}
