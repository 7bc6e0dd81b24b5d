/*
 * Checks the menu of sheets that a tab control's binding service builds: one radio item per sheet,
 * a tick on the active one, and activation by click only for a sheet that is still listed.
 * TTestSheets stands for the tab control and answers the service's questions from a plain vector
 * and a pointer. The base class asks it for sheets and captions while building the menu, and calls
 * SetActiveSheet after a click. The fixture starts the units before each test and stops them
 * afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/Graphics/NUX.Utils.DPIAware.h"
#include "NUX/UI/NUX.UI.PopupMenu.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "NUX/UI/NUX.Utils.Desktop.h"
#include "SkinEngine/Providers/PYX.Binding.TabControl.h"
#include "platform/classes/Units.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"

namespace {
// Sheets are plain objects named by their index.
class TTestSheets : public TPYXBindingProviderCustomTabControlService {
    DECLARE_CLASS(TTestSheets, TPYXBindingProviderCustomTabControlService)
public:
    TTestSheets() : TPYXBindingProviderCustomTabControlService(nullptr)
    {
        // FStore is declared after Sheets and Active, but all members are constructed before this
        // body runs, so its addresses can be taken here.
        for (TObject& sheet : FStore)
            Sheets.push_back(&sheet);
        Active = Sheets[1];
    }
    TObject* GetActiveSheet() override { return Active; }
    void GetSheetCaption(TObject* ASheet, UnicodeString& ACaption) override
    {
        // The index is the distance from the start of the store, which holds only for sheets that
        // live in FStore. It does not change when a sheet leaves the list.
        ACaption = u"Sheet " + IntToStr(Integer(ASheet - FStore));
    }
    void SetActiveSheet(TObject* ASheet) override { Active = ASheet; }
    void EnumSheets(const TPYXSheetEnumProc& AProc) override
    {
        // Walks a copy, so a callback may change Sheets without breaking the loop.
        for (TObject* sheet : std::vector<TObject*>(Sheets))
            AProc(sheet);
    }

    std::vector<TObject*> Sheets;
    TObject* Active;

private:
    TObject FStore[3];
};
} // namespace

IMPLEMENT_CLASS(TTestSheets)

// The menu is a real popup menu, so the toolkit's units run.
class BindingTabControlTest : public testing::Test {
protected:
    void SetUp() override
    {
        StartUnits({&MenusUnit, &FormsUnit, &NUXObjectLinksUnit, &NUXUtilsDPIAwareUnit, &NUXUtilsDesktopUnit,
                    &NUXUIResourcesUnit, &NUXUIPopupMenuUnit});
    }
    void TearDown() override { StopUnits(); }
};

TEST_F(BindingTabControlTest, SheetMenuTicksTheActiveSheetAndActivatesOnlyListedSheets)
{
    TTestSheets service;
    EXPECT_TRUE(service.MenuCanShow(false));
    EXPECT_FALSE(service.MenuCanShow(true));
    EXPECT_FALSE(service.MenuShow(true, TPoint{1, 1}, nullptr, TRect{}));

    TNUXPopupMenu* menu = service.BuildMenu();
    TMenuItem* items = menu->Items();
    ASSERT_EQ(items->Count(), 3);
    Integer ticked = 0;
    for (Integer i = 0; i < 3; ++i) {
        EXPECT_EQ(items->Items(i)->Caption(), u"Sheet " + IntToStr(i));
        EXPECT_TRUE(items->Items(i)->RadioItem());
        ticked += items->Items(i)->Checked() ? 1 : 0;
    }
    EXPECT_EQ(ticked, 1);
    EXPECT_TRUE(items->Items(1)->Checked());

    items->Items(2)->Click();
    EXPECT_EQ(service.Active, service.Sheets[2]);

    // A sheet gone while the menu is open is not activated.
    TObject* gone = service.Sheets[0];
    // The list is now shorter than the open menu: item 0 still stands for the erased sheet. The
    // sheet activated by the click above has moved from index 2 to index 1 and must stay active.
    service.Sheets.erase(service.Sheets.begin());
    items->Items(0)->Click();
    EXPECT_EQ(service.Active, service.Sheets[1]);
    EXPECT_NE(service.Active, gone);
}
