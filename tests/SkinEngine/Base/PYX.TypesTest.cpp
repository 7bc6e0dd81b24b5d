/*
 * Checks the basic helpers of the skin types: size limits, side flags, size comparison, display
 * names, interface identifiers and the calls passed on to the design desktop. Most are plain
 * functions compared with fixed results. The design helper depends on a global desktop pointer,
 * which its test expects to be null at the start and sets back to null at the end.
 */
#include <gtest/gtest.h>

#include "SkinEngine/Base/PYX.Types.h"
#include "tests/SkinEngine/Document/PYX.SkinClassesTestSupport.h"

namespace {
// Writes one word per notification to a single log, so a test sees the order of the calls as well
// as their number. The passed objects are not looked at, so null will do.
struct TRecordingDesktop : IPYXDesignDesktop, IPYXDesignDesktopNotifications, IPYXDesignDesktopHook {
    HRESULT QueryInterface(const TGUID& iid, void** obj) override
    {
        if (iid == IPYXDesignDesktopNotifications::IID)
            *obj = static_cast<IPYXDesignDesktopNotifications*>(this);
        else if (iid == IPYXDesignDesktopHook::IID)
            *obj = static_cast<IPYXDesignDesktopHook*>(this);
        else
            return E_NOINTERFACE;
        // Either interface is given out uncounted, as the desktop is a local object of the test
        // and is not freed through _Release.
        return S_OK;
    }
    Integer _AddRef() override { return -1; }
    Integer _Release() override { return -1; }
    void Invalidate(const TRect&, bool) override {}
    TWinControl* GetContainer() override { return nullptr; }
    void RealignForm(TObject*) override { Log += u"realign;"; }
    bool ProcessMessage(TMessage&, TControl*) override { return true; }
    void NotifyBoundsChanged(TObject*) override { Log += u"bounds;"; }
    void NotifyNameChanged(TObject*) override { Log += u"name;"; }
    void NotifyStructureChanged(TObject*) override { Log += u"structure;"; }
    void NotifyVisibilityChanged(TObject*) override { Log += u"visibility;"; }
    UnicodeString Log;
};
} // namespace

TEST(PYXConstraints, MinimumWinsAndZeroMeansNoLimit)
{
    // The limits stand in the order minimum width, minimum height, maximum width, maximum height.
    // With 50 and 40 the minimum wins, so 0, 45 and 999 all become 50. With 10 and 40, 5 becomes
    // 10 and 41 becomes 40. Without limits -5 still becomes 0.
    struct {
        TPYXConstraints Limits;
        Integer Value, Expected;
    } cases[] = {
        {{0, 0, 0, 0}, 123, 123}, {{0, 0, 0, 0}, 0, 0},    {{0, 0, 0, 0}, -5, 0},
        {{50, 0, 40, 0}, 0, 50},  {{50, 0, 40, 0}, 45, 50}, {{50, 0, 40, 0}, 999, 50},
        {{10, 0, 40, 0}, 5, 10},  {{10, 0, 40, 0}, 20, 20}, {{10, 0, 40, 0}, 40, 40}, {{10, 0, 40, 0}, 41, 40},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.Limits.CheckWidth(c.Value), c.Expected) << c.Limits.MinW << ".." << c.Limits.MaxW << " " << c.Value;
        // Moves the same limits to the height fields, so each case checks both directions.
        const TPYXConstraints turned{0, c.Limits.MinW, 0, c.Limits.MaxW};
        EXPECT_EQ(turned.CheckHeight(c.Value), c.Expected);
    }
    // Equal limits, or a minimum above the maximum as in 30 and 20 below, leave no room to resize;
    // a minimum of 90 without a maximum does.
    EXPECT_FALSE((TPYXConstraints{40, 0, 40, 0}.IsResizableByWidth()));
    EXPECT_TRUE((TPYXConstraints{90, 0, 0, 0}.IsResizableByWidth()));
    EXPECT_TRUE((TPYXConstraints{0, 10, 0, 20}.IsResizableByHeight()));
    EXPECT_FALSE((TPYXConstraints{0, 30, 0, 20}.IsResizableByHeight()));
    TPYXConstraints reset{1, 2, 3, 4};
    reset.Reset();
    EXPECT_EQ(reset.MaxH, 0);
}

TEST(PYXTypes, RectFlagsSizesAndDisplayNames)
{
    // Each nonzero side sets one bit, whatever its sign or size: top 5 and bottom -1 give 10.
    // Unpacking brings back 1 for each set side, so the original values are lost.
    EXPECT_EQ(PackRectFlags(Rect(0, 5, 0, -1)), 10);
    EXPECT_EQ(UnpackRectFlags(10), Rect(0, 1, 0, 1));
    // Sizes are compared, not positions: the second rectangle is moved by 5 and measures 10 by 11,
    // so the height alone differs.
    EXPECT_EQ(CompareRectSizes(Rect(0, 0, 10, 10), Rect(5, 5, 15, 16)), TPYXContentSizes{csHeight});
    EXPECT_EQ(CompareRectSizes(Rect(0, 0, 10, 10), Rect(0, 0, 10, 10)), TPYXContentSizes{});

    auto* button = New<TPYXButton>(nullptr);
    // An unnamed component shows its class name in angle brackets, and null has a text of its own,
    // so callers needn't check first.
    EXPECT_EQ(GetComponentDisplayName(button), u"<TPYXButton>");
    button->SetName(u"Play");
    EXPECT_EQ(GetComponentDisplayName(button), u"Play");
    Free(button);
    EXPECT_EQ(GetComponentDisplayName(nullptr), u"<unassigned>");
    EXPECT_EQ(EPYXInvalidOperation().Message(), u"The operation is not available for this mode");
}

TEST(PYXDesignHelper, InertWithoutDesktopAndForwardsWithOne)
{
    TMessage message{};
    // Stops the test here if a desktop is still set, as the checks for the inert state below would
    // mean nothing.
    ASSERT_EQ(DesignDesktop, nullptr);
    EXPECT_FALSE(TPYXDesignHelper::IsDesigning());
    EXPECT_EQ(TPYXDesignHelper::ContainerGet(), nullptr);
    TPYXDesignHelper::NotifyBoundsChanged(nullptr);
    TPYXDesignHelper::ContainerRealign(nullptr);
    EXPECT_FALSE(TPYXDesignHelper::ProcessMessage(message, nullptr));

    TRecordingDesktop desktop;
    DesignDesktop = &desktop;
    EXPECT_TRUE(TPYXDesignHelper::IsDesigning());
    TPYXDesignHelper::NotifyBoundsChanged(nullptr);
    TPYXDesignHelper::NotifyNameChanged(nullptr);
    TPYXDesignHelper::NotifyStructureChanged(nullptr);
    TPYXDesignHelper::NotifyVisibilityChanged(nullptr);
    TPYXDesignHelper::ContainerRealign(nullptr);
    // The true comes from the desktop's message hook; without a desktop the same call gave false
    // above.
    EXPECT_TRUE(TPYXDesignHelper::ProcessMessage(message, nullptr));
    DesignDesktop = nullptr;
    EXPECT_EQ(desktop.Log, u"bounds;name;structure;visibility;realign;");
}

// Callers ask for these interfaces by identifier, so two equal ones would make the newer interface
// indistinguishable from the older.
TEST(PYXTypes, DropTargetIdentifiersDifferInTheLastDigit)
{
    EXPECT_EQ(GUIDToString(IPYXDropTarget::IID), u"{F6E356EE-D1BA-492D-9960-2EBCCE151320}");
    EXPECT_EQ(GUIDToString(IPYXDropTarget2::IID), u"{F6E356EE-D1BA-492D-9960-2EBCCE151322}");
}
