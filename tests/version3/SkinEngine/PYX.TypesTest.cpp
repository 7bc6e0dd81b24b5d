// The skin engine's small shared pieces: constraints, margin flags,
// coloration and the design hooks.
#include <gtest/gtest.h>

#include "platform/classes/Units.h"
#include "version3/NUX/NUX.Classes.h"
#include "version3/SkinEngine/PYX.Types.h"

using namespace v3;

namespace {

// A design desktop that hears notifications but hooks no messages.
class TTestDesktop : public TNUXInterfacedObject,
                     public virtual IPYXDesignDesktop,
                     public virtual IPYXDesignDesktopNotifications {
    DECLARE_CLASS(TTestDesktop, TNUXInterfacedObject)
public:
    // Without a container there is no window whose messages could be hooked, so ProcessMessage has
    // nothing to hand on.
    TWinControl* GetContainer() override { return nullptr; }
    // Realigning is counted apart from the notifications, which are collected as text in the order
    // they arrive.
    void RealignContainer(TObject*) override { ++Realigns; }
    void BoundsChanged(TObject*) override { Heard += u"bounds;"; }
    void NameChanged(TObject*) override { Heard += u"name;"; }
    void ReferenceNotFound(TObject*, const UnicodeString& AProperty, const UnicodeString& AComponent) override
    {
        Heard += AProperty + u"=" + AComponent + u";";
    }
    void StructureChanged(TObject*) override { Heard += u"structure;"; }

    UnicodeString Heard;
    Integer Realigns = 0;
};

IMPLEMENT_CLASS(TTestDesktop, [](TClassBuilder<TTestDesktop>& c) {
    c.Implements<IPYXDesignDesktop>();
    c.Implements<IPYXDesignDesktopNotifications>();
})

} // namespace

TEST(PYXTypesTest, ConstraintsClampWithTheMinimumWinning)
{
    struct Case {
        TPYXConstraints Constraints;
        Integer Value, Width;
        bool Sizable;
    };
    // The fields are minimum width, minimum height, maximum width and maximum height, and a
    // maximum of 0 means no limit. In the first case 45 is cut to 40 and then raised to 50, as the
    // minimum is applied last. A size is fixed when a maximum is set that does not exceed the
    // minimum.
    const Case cases[] = {
        {{50, 0, 40, 0}, 45, 50, false},
        {{}, -5, 0, true},
        {{}, 300, 300, true},
        {{10, 0, 100, 0}, 100, 100, true},
        {{10, 0, 100, 0}, 5, 10, true},
        {{0, 0, 100, 0}, 150, 100, true},
        {{100, 0, 100, 0}, 7, 100, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClampWidth(c.Constraints, c.Value), c.Width) << c.Value;
        EXPECT_EQ(IsWidthSizable(c.Constraints), c.Sizable) << c.Value;
        // The same limits moved to the height fields must give the same results.
        const TPYXConstraints turned{0, c.Constraints.MinWidth, 0, c.Constraints.MaxWidth};
        EXPECT_EQ(ClampHeight(turned, c.Value), c.Width) << c.Value;
        EXPECT_EQ(IsHeightSizable(turned), c.Sizable) << c.Value;
    }
}

TEST(PYXTypesTest, MarginFlagsHaveABitPerSide)
{
    // Left is 1, top 2, right 4 and bottom 8, and a side counts when it is not 0, even if
    // negative. Top and bottom give 2 + 8 = 10.
    EXPECT_EQ(MarginsToFlags({0, 3, 0, 1}), 10);
    EXPECT_EQ(MarginsToFlags({-1, 0, 7, 0}), 5);
    // The way back yields 1 for a set side, so the original 3 is lost.
    EXPECT_EQ(FlagsToMargins(10), (TRect{0, 1, 0, 1}));
    EXPECT_EQ(FlagsToMargins(15), (TRect{1, 1, 1, 1}));
}

TEST(PYXTypesTest, ColorationSetsTheHueAndKeepsAlphaAndTheKeys)
{
    const TPYXColorationParams none{0, 50}, blue{170, 100};
    // Hue 0 switches the coloration off, whatever the saturation.
    EXPECT_EQ(ColorizeColor(none, 0x0000FF), 0x0000FF);
    EXPECT_EQ(ColorizeColor(blue, 0x1FFFFFFF), 0x1FFFFFFF);
    EXPECT_EQ(ColorizeColor(blue, 0x0000FF), 0xFF0000); // red becomes blue (BGR)
    // This function takes the alpha on top and red in the third byte, while ColorizeColor has red
    // in the lowest. The alpha 0x80 stays.
    EXPECT_EQ(ColorizeAlphaColor(blue, 0x80FF0000), 0x800000FFu);
    EXPECT_EQ(ColorizeAlphaColor(blue, 0), 0u);
    EXPECT_EQ(ColorizeColor({170, 0}, 0x0000FF), 0x808080); // no saturation: grey of the same lightness

    TBitmap bitmap(2, 1);
    bitmap.SetPixelFormat(pf24bit);
    auto* row = static_cast<Byte*>(bitmap.ScanLine(0));
    // The bytes of a pixel are blue, green, red. Red turns into 255, 0, 0, while the magenta pixel
    // has to stay exact because it marks transparency.
    row[0] = 0, row[1] = 0, row[2] = 255;   // red
    row[3] = 255, row[4] = 0, row[5] = 255; // magenta key
    ColorizeBitmap(blue, &bitmap);
    // The row is fetched again and the pointer from before the call is not reused.
    row = static_cast<Byte*>(bitmap.ScanLine(0));
    EXPECT_EQ(std::vector<int>(row, row + 6), (std::vector<int>{255, 0, 0, 255, 0, 255}));
    EXPECT_EQ(bitmap.PixelFormat(), pf24bit);
}

TEST(PYXTypesTest, DesignHooksReachTheDesktopOnlyWhileOneIsSet)
{
    StartUnits({&PYXTypesUnit});
    TObject object;
    TMessage message{};
    EXPECT_FALSE(TPYXDesignHelper::IsDesigning());
    // Without a desktop a notification does nothing and a message counts as not handled.
    TPYXDesignHelper::NotifyBoundsChanged(&object);
    EXPECT_FALSE(TPYXDesignHelper::ProcessMessage(message, &object));

    TComPtr<TTestDesktop> desktop(New<TTestDesktop>());
    SetDesignDesktop(desktop.Get());
    EXPECT_TRUE(TPYXDesignHelper::IsDesigning());
    TPYXDesignHelper::NotifyBoundsChanged(&object);
    TPYXDesignHelper::NotifyNameChanged(&object);
    TPYXDesignHelper::NotifyReferenceNotFound(&object, u"Link", u"Button1");
    TPYXDesignHelper::NotifyStructureChanged(&object);
    TPYXDesignHelper::ContainerRealign(&object);
    // A desktop alone is not enough for a message to be handled, as this one has no container.
    EXPECT_FALSE(TPYXDesignHelper::ProcessMessage(message, &object));
    EXPECT_EQ(desktop->Heard, u"bounds;name;Link=Button1;structure;");
    EXPECT_EQ(desktop->Realigns, 1);
    // Stopping the units also drops the desktop, so the helper no longer reports designing.
    StopUnits();
    EXPECT_FALSE(TPYXDesignHelper::IsDesigning());
}
