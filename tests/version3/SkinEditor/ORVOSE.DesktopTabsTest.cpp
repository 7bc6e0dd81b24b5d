// The desktop tabs' layout: the strip inset by 4, tabs of at least 108
// pixels or the caption's width + 8, only the active one down to the bottom.
#include <gtest/gtest.h>

#include "tests/version3/SkinEditor/ORVOSE.EditorTestSupport.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/SkinEditor/ORVOSE.DesktopTabs.h"

namespace v3 {
namespace {

class ORVOSEDesktopTabsTest : public TV3EditorTest {};

TEST_F(ORVOSEDesktopTabsTest, TabsAreAtLeast108WideAndOnlyTheActiveOneReachesTheBottom)
{
    MakeHost(800, 100);
    auto* tabs = New<TORVOSEDesktopTabs>(Host);
    tabs->SetParent(Host);
    tabs->SetBounds(0, 0, 800, 30);
    tabs->OptionsView()->SetTabIndent(6);
    const UnicodeString longCaption = u"A master form with a long caption";
    tabs->Tabs()->AddTab(u"Main", nullptr);
    tabs->Tabs()->AddTab(longCaption, nullptr);
    tabs->SetActiveIndex(1);
    Pump();
    TSize measured{};
    MeasureTextWithFont(tabs->Font(), longCaption, measured);
    ASSERT_GT(measured.cx, 100);
    const auto& items = tabs->ViewItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].Bounds.Width(), TORVOSEDesktopTabs::MinTabWidth);
    EXPECT_EQ(items[1].Bounds.Width(), measured.cx + 8);
    EXPECT_EQ(items[0].Bounds.Top, 4);
    EXPECT_EQ(items[0].Bounds.Bottom, 26);
    EXPECT_EQ(items[1].Bounds.Bottom, 30);
    // The indent parts them.
    EXPECT_EQ(items[1].Bounds.Left, items[0].Bounds.Right + 6 - 1);
}

} // namespace
} // namespace v3
