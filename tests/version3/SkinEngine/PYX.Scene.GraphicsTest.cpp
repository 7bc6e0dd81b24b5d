/*
 * Checks a skin font that carries a second colour for its shadow: how it is copied, stored in an
 * XML node, recoloured by a schema and drawn. One fixture supplies the font, the node and the
 * schema, so a test saves the font into the node and loads it into another font. The drawing tests
 * compare surfaces pixel by pixel, one filled by the shadow-aware function and one built up from
 * simpler calls that should give the same picture.
 */
#include <gtest/gtest.h>

#include "tests/support/TestOwned.h"

#include "platform/rtl/Geometry.h"
#include "tests/version3/NUX/Text32TestSupport.h"
#include "version3/NUX/NUX.Graphics.Text32.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/NUX/NUX.SysUtils.h"
#include "version3/SkinEngine/PYX.Scene.Graphics.h"

using namespace v3;

namespace {

class PYXFontTest : public testing::Test {
protected:
    void SetUp() override
    {
        StartUnits({&NUXGraphicsUnit, &NUXGraphicsText32Unit});
        Font.SetName(u"DejaVu Sans");
        Font.SetHeight(-18);
        Font.SetColor(0x2040C0);
        // Hooked up last, so the three settings above are not counted.
        Font.OnChange = TNotifyEvent(this, &PYXFontTest::FontChanged);
    }
    void FontChanged(TObject*) { ++Changes; }

    TOwned<TNUXXMLNode> Node{New<TNUXXMLNode>(nullptr)};
    TPYXSchema Schema;
    TPYXFont Font;
    Integer Changes = 0;
};

} // namespace

// Assigning from another skin font takes the shadow along; assigning from a plain TFont changes
// the colour to clRed but leaves the shadow at 0x101010.
TEST_F(PYXFontTest, ShadowColourAndAssign)
{
    EXPECT_EQ(Font.ShadowColor(), clNone);
    Changes = 0;
    Font.SetShadowColor(0x101010);
    Font.SetShadowColor(0x101010);
    EXPECT_EQ(Changes, 1) << "only a new value tells";

    TPYXFont copy;
    copy.Assign(&Font);
    EXPECT_EQ(copy.ShadowColor(), 0x101010);
    EXPECT_EQ(copy.Color(), 0x2040C0);
    EXPECT_EQ(copy.Name(), u"DejaVu Sans");

    TFont plain;
    plain.SetColor(clRed);
    copy.Assign(&plain);
    EXPECT_EQ(copy.ShadowColor(), 0x101010) << "a platform font has no shadow to give";
    EXPECT_EQ(copy.Color(), clRed);

    TComPtr<IPYXSchemaComplexProperty> stored;
    ASSERT_TRUE(Supports(static_cast<TObject*>(&Font), stored));
    EXPECT_TRUE(stored->IsStored());
}

// The font goes into "value" as text, and the shadow into an attribute of its own that is written
// only when there is one.
TEST_F(PYXFontTest, SavedAndLoaded)
{
    Font.Save(Node.get(), &Schema);
    EXPECT_EQ(Node->Attributes()->GetValue("value"), FontToString(&Font));
    UnicodeString shadow;
    EXPECT_FALSE(Node->Attributes()->GetValue("ShadowColor", shadow)) << "no shadow, no attribute";

    TPYXFont loaded;
    // Set beforehand to show that loading a node without the attribute resets the shadow instead
    // of leaving the old one.
    loaded.SetShadowColor(0x777777);
    loaded.Load(Node.get(), &Schema);
    EXPECT_EQ(loaded.ShadowColor(), clNone);
    EXPECT_EQ(loaded.Color(), 0x2040C0);
    EXPECT_EQ(loaded.Height(), -18);

    Font.SetShadowColor(0x0A0B0C);
    Font.Save(Node.get(), &Schema);
    EXPECT_EQ(Node->Attributes()->GetValueAsInteger("ShadowColor", 0), 0x0A0B0C);
    loaded.Load(Node.get(), &Schema);
    EXPECT_EQ(loaded.ShadowColor(), 0x0A0B0C);
}

// Hue 0 keeps the stored colours whatever the saturation; another hue
// recolours the font and its shadow.
TEST_F(PYXFontTest, LoadedUnderAColoration)
{
    Font.SetShadowColor(0x00C000);
    Font.Save(Node.get(), &Schema);
    for (Byte saturation : {0, 50, 100, 255}) {
        Schema.Coloration = {0, saturation};
        TPYXFont loaded;
        loaded.Load(Node.get(), &Schema);
        EXPECT_EQ(loaded.Color(), 0x2040C0) << int(saturation);
        EXPECT_EQ(loaded.ShadowColor(), 0x00C000) << int(saturation);
    }
    // Hue first, then saturation. The expected colours come from the same recolouring function,
    // applied in place to the stored ones.
    Schema.Coloration = {128, 100};
    TPYXFont loaded;
    loaded.Load(Node.get(), &Schema);
    TColor color = 0x2040C0, shadow = 0x00C000;
    ApplyColorSchemaToColor(color, 128, 100);
    ApplyColorSchemaToColor(shadow, 128, 100);
    // Without this check, a recolouring that did nothing would let the comparisons below pass.
    EXPECT_NE(color, 0x2040C0);
    EXPECT_EQ(loaded.Color(), color);
    EXPECT_EQ(loaded.ShadowColor(), shadow);

    // A system colour is resolved first; no shadow stays none.
    Font.SetColor(clWindowText);
    Font.SetShadowColor(clNone);
    // A fresh node, so no ShadowColor from the earlier save can be read back; the reused font
    // still holds a recoloured shadow that the load has to clear.
    TOwned<TNUXXMLNode> node{New<TNUXXMLNode>(nullptr)};
    Font.Save(node.get(), &Schema);
    loaded.Load(node.get(), &Schema);
    color = TColor(ColorToRGB(clWindowText));
    ApplyColorSchemaToColor(color, 128, 100);
    EXPECT_EQ(loaded.Color(), color);
    EXPECT_EQ(loaded.ShadowColor(), clNone);
}

// The shadow goes first, one pixel right and down, in its own colour; the
// text covers it.
TEST_F(PYXFontTest, TextWithShadow)
{
    const TRect r{0, 0, 120, 30};
    // One pixel larger than the rectangle each way, which leaves room for the shifted shadow.
    TTestSurface plain(121, 31), shadowed(121, 31), layered(121, 31);
    DrawTextWithShadow(plain.DC, r, u"Shade", &Font, taLeftJustify, taAlignTop, false, clDefault);
    TTestSurface text(121, 31);
    DrawText32(text.DC, r, u"Shade", &Font, taLeftJustify, taAlignTop, false, clDefault);
    EXPECT_EQ(Pixels(plain), Pixels(text)) << "no shadow colour: the text alone";

    Font.SetShadowColor(0x00FF00);
    DrawTextWithShadow(shadowed.DC, r, u"Shade", &Font, taLeftJustify, taAlignTop, false, clDefault);
    // Shadow before text: where the two overlap, the later call has to win.
    DrawText32(layered.DC, RectOffset(r, 1, 1), u"Shade", &Font, taLeftJustify, taAlignTop, false, 0x00FF00);
    DrawText32(layered.DC, r, u"Shade", &Font, taLeftJustify, taAlignTop, false, clDefault);
    EXPECT_EQ(Pixels(shadowed), Pixels(layered));
    const TRect textBox = Covered(text), withShadow = Covered(shadowed);
    EXPECT_EQ(withShadow.Right, textBox.Right + 1);
    EXPECT_EQ(withShadow.Bottom, textBox.Bottom + 1);
    // The last column is the shadow's alone: green.
    Integer inked = 0;
    // Right is exclusive, so the last covered column is Right - 1. The mask drops alpha and green,
    // so faint edge pixels pass as long as they hold no red or blue; the count keeps an empty
    // column from passing.
    for (Integer y = 0; y < shadowed.Height; ++y)
        if (const uint32_t p = shadowed.At(withShadow.Right - 1, y)) {
            EXPECT_EQ(p & 0xFF00FF, 0u) << y;
            ++inked;
        }
    EXPECT_GT(inked, 0);
}

TEST_F(PYXFontTest, DuplicatedTextWithShadow)
{
    const TRect r{0, 0, 200, 30};
    TTestSurface plain(201, 31), text(201, 31), shadowed(201, 31), layered(201, 31);
    DrawTextDuplicatedWithShadow(plain.DC, r, u"Run", {4, 2}, 90, &Font);
    DrawTextDuplicated32(text.DC, r, u"Run", {4, 2}, 90, &Font, 0x2040C0);
    EXPECT_EQ(Pixels(plain), Pixels(text)) << "in the font's colour, without a shadow";

    Font.SetShadowColor(0x00FF00);
    DrawTextDuplicatedWithShadow(shadowed.DC, r, u"Run", {4, 2}, 90, &Font);
    DrawTextDuplicated32(layered.DC, RectOffset(r, 1, 1), u"Run", {4, 2}, 90, &Font, 0x00FF00);
    DrawTextDuplicated32(layered.DC, r, u"Run", {4, 2}, 90, &Font, clDefault);
    EXPECT_EQ(Pixels(shadowed), Pixels(layered));
    // Shows that the shadow really added something, since two equal pictures could both lack it.
    EXPECT_NE(Pixels(shadowed), Pixels(text));
}

// Copies every repeat distance across the rectangle, the first at the point;
// a point far to the left still fills the rectangle.
TEST_F(PYXFontTest, TextAtPoint)
{
    const TRect r{0, 0, 300, 30};
    Font.SetShadowColor(0x00FF00);
    TTestSurface once(301, 31), single(301, 31);
    // A repeat distance of 0 draws the text once.
    DrawTextAtPoint(once.DC, r, u"Run", &Font, 0, {10, 2});
    DrawTextDuplicatedWithShadow(single.DC, r, u"Run", {10, 2}, 0, &Font);
    EXPECT_EQ(Pixels(once), Pixels(single));

    TTestSurface repeated(301, 31), copies(301, 31);
    DrawTextAtPoint(repeated.DC, r, u"Run", &Font, 70, {10, 2});
    // Copies start at 10, 80, 150, 220 and 290, the last one cut by the right edge at 300.
    for (Integer x = 10; x < 300; x += 70)
        DrawTextDuplicatedWithShadow(copies.DC, r, u"Run", {x, 2}, 0, &Font);
    EXPECT_EQ(Pixels(repeated), Pixels(copies));
    EXPECT_GE(Covered(repeated).Right, 290);

    TTestSurface farLeft(301, 31);
    // The start is -70000060, exactly 1000001 steps left of 10, so the visible copies must fall on
    // the same columns as before.
    DrawTextAtPoint(farLeft.DC, r, u"Run", &Font, 70, {10 - 70 * 1000001, 2});
    EXPECT_EQ(Pixels(farLeft), Pixels(copies));
}
