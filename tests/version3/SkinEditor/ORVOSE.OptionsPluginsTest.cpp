// Plug-in pages in ORVO3SE's options dialog: the plug-in interface is
// version 4's, so this file compiles alone (tests/CMakeLists.txt).
#include <gtest/gtest.h>

#include <string>

#include "Core/ORVO.Core.Services.Adapters.h"
#include "SkinEditor/Options/ORVOOptionsDialogClasses.h"
#include "tests/version3/SkinEditor/ORVOSE.OptionsDialogTestSupport.h"
#include "version3/Controls/NUX.Groups.h"
#include "version3/Controls/NUX.Editors.h"
#include "version3/SkinEditor/ORVOOptionsDialogClasses.h"

namespace v3 {
namespace {

// A plug-in's page: a panel of this program in the dialog's container, with
// a keyboard helper that writes down what it is asked.
class TPluginPage : public ::TNUXInterfacedObject,
                    public virtual ::IORVOOptionsDialogFrame,
                    public virtual ::IORVOOptionsFrameKeyboardHelper {
    // Inside namespace v3 a leading :: picks the plug-in interface's global types, while plain
    // names such as TNUXPanel are this program's own.
    DECLARE_CLASS(TPluginPage, ::TNUXInterfacedObject)
public:
    // Detach hands the string's reference to the caller, who has to release it.
    HRESULT GetName(::IORVOString** AName) override
    {
        *AName = ::ORVOString(u"Plug-in").Detach();
        return S_OK;
    }
    // The container arrives as a bare window handle, which FindControl turns back into a control
    // to serve as parent. Panel has no owner, so DestroyFrame must free it; Edit is owned by Panel
    // and goes with it.
    HWND CreateFrame(HWND AParentWnd) override
    {
        Panel = New<TNUXPanel>(nullptr);
        Panel->SetParent(FindControl(AParentWnd));
        Edit = New<TNUXEdit>(Panel);
        Edit->SetParent(Panel);
        return Panel->Handle();
    }
    void DestroyFrame() override { FreeAndNil(Panel); }
    void Notification(Integer) override {}
    bool DialogChar(Integer) override { return false; }
    bool DialogKey(Integer AKey) override
    {
        Log += "key" + std::to_string(AKey) + " ";
        return false;
    }
    bool SelectFirstControl() override { return false; }
    bool SelectNextControl(bool ABackwards, bool ATabKey) override
    {
        Log += std::string("next(") + (ABackwards ? "back" : "forward") + (ATabKey ? ",tab) " : ",arrow) ");
        return true;
    }

    TNUXPanel* Panel = nullptr;
    TNUXEdit* Edit = nullptr;
    std::string Log;
};
// Both interfaces are registered, so that a query on the frame object also reaches its keyboard
// helper.
IMPLEMENT_CLASS(TPluginPage, [](TClassBuilder<TPluginPage>& c) {
    c.Implements<::IORVOOptionsDialogFrame>();
    c.Implements<::IORVOOptionsFrameKeyboardHelper>();
})

class TPageOfID2 : public TORVOOptionsDialogCustomFrameWindow {
    DECLARE_CLASS(TPageOfID2, TORVOOptionsDialogCustomFrameWindow)
public:
    explicit TPageOfID2(TComponent* AOwner) : TORVOOptionsDialogCustomFrameWindow(AOwner) { SetCaption(u"Plug-ins"); }
    // The menu places the plug-in's row after the row with this ID; without such a row it does not
    // list the plug-in.
    static Integer ClassFrameID(TClass) { return 2; }
};
IMPLEMENT_CLASS(TPageOfID2)

TEST_F(ORVOSEOptionsDialogTest, APlugInPageIsListedOnlyAfterTheRowOfID2AndSteersItsOwnKeys)
{
    TORVOOptionsForm::ShowPage(10);
    Pump();
    TORVOOptionsMenu* menu = Dialog()->Menu();
    // The smart pointer holds a reference for the whole test, so the raw page pointer to the same
    // object stays valid after unregistering too.
    TComPtr<::IORVOOptionsDialogFrame> plugin(New<TPluginPage>());
    auto* page = dynamic_cast<TPluginPage*>(plugin.Get());
    ASSERT_EQ(CoreRegisterExtension(::IORVOServiceOptionsDialog::IID, plugin.Get()), S_OK);
    Pump();
    EXPECT_EQ(menu->GetItemCount(), 8) << "no row of ID 2, no plug-in row";
    EXPECT_EQ(menu->FindFrame(plugin.Get()), nullptr);

    // The list changed (8200): the open menu is rebuilt.
    TORVOOptionsDialogCustomFrameWindow::Register<TPageOfID2>(false);
    Pump();
    // The 8 pages of the editor, the new row of ID 2 and the plug-in's row.
    ASSERT_EQ(menu->GetItemCount(), 10);
    const Integer anchor = menu->FindID(2)->Index();
    TORVOOptionsMenuItem* row = menu->Row(anchor + 1);
    EXPECT_EQ(row->Frame(), static_cast<IUnknown*>(plugin.Get()));
    EXPECT_EQ(row->Caption(), u"Plug-in");
    EXPECT_TRUE(row->IsChild());
    EXPECT_EQ(row->ID(), 17) << "the highest ID + 1";

    // Opened by its frame object: the ID 17 comes from the menu, one above the editor's highest
    // page 16, and is nothing the plug-in chose.
    TORVOOptionsForm::ShowPage(plugin.Get(), false);
    Pump();
    EXPECT_EQ(menu->FocusedRow(), row);
    EXPECT_TRUE(page->Panel->Visible()) << "the plug-in's window shown with its row";
    // Keys in the plug-in's page go to its keyboard helper, through the
    // application's key handling as in the program's message loop.
    page->Edit->SetFocus();
    Pump();
    Headless().TypeKey(VK_TAB);
    Headless().TypeKey(VK_RETURN);
    Application->ProcessMessages();
    // Tab comes in as SelectNextControl with ABackwards false and ATabKey true. Enter, VK_RETURN
    // with the value 13, comes in as DialogKey. There is no key9, so Tab is not offered to
    // DialogKey as well.
    EXPECT_EQ(page->Log, "next(forward,tab) key13 ");

    ASSERT_EQ(CoreUnregisterExtension(::IORVOServiceOptionsDialog::IID, plugin.Get()), S_OK);
    Pump();
    EXPECT_EQ(menu->FindFrame(plugin.Get()), nullptr);
    EXPECT_EQ(menu->GetItemCount(), 9);
}

} // namespace
} // namespace v3
