// A plug-in form as a real X11 window. ctest runs it as the entry
// ORVOCoreGUIX11 on the display ORVO_TEST_DISPLAY names; by hand:
//   ORVO_BACKEND=x11 DISPLAY=:99 ORVO_SCREENSHOT_DIR=/tmp/shots
//   test_ORVO_Core --gtest_filter='ORVOCoreServicesGUIX11Test.*'
#include <gtest/gtest.h>

#include "Core/ORVO.Core.Services.GUI.Controls.Edits.h"
#include "Core/ORVO.Core.Services.GUI.Controls.Standard.h"
#include "Core/ORVO.Core.Services.GUI.Controls.Tabs.h"
#include "Core/ORVO.Core.Services.GUI.Controls.TreeList.h"
#include "NUX/Controls/NUX.UI.TabControl.h"
#include "Core/ORVO.Core.Services.GUI.h"
#include "NUX/Base/NUX.Classes.MessageWindow.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/Base/NUX.Threading.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/UI/NUX.UI.Animation.h"
#include "NUX/UI/NUX.UI.BaseControls.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.Forms.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "platform/win/WindowTree.h"
#include "platform/win/x11/X11Backend.h"
#include "tests/support/X11TestSupport.h"

namespace {

// Builds plug-in forms through the UI service's interfaces and runs them modally as real windows.
// SetUp starts the units and installs the script. Each test then places its controls, sets
// Script.Steps and calls ShowModal, which blocks the test body. The step therefore does its checks
// inside the modal loop and ends it by clicking the OK button, whose mrOk becomes the result of
// ShowModal.
class ORVOCoreServicesGUIX11Test : public testing::Test {
protected:
    void SetUp() override
    {
        // The skip leaves SetUp at once, so without a display neither the units nor the script are
        // started.
        ORVO_SKIP_WITHOUT_X11();
        StartUnits({&X11Unit, &FormsUnit, &NUXUtilsCommonUnit, &NUXClassesMessageWindowUnit, &NUXClassesTimerUnit,
                    &NUXThreadingUnit, &NUXObjectLinksUnit, &NUXUIResourcesUnit, &NUXUIAnimationUnit,
                    &NUXUIBaseControlsUnit, &NUXUIFormsUnit, &NUXUIButtonsUnit});
        Script.Install();
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown after a skipped SetUp too. X11Unit tells the two cases apart:
        // if it was not started, there is nothing to stop.
        if (!IsUnitStarted(&X11Unit))
            return;
        // The idle handler is emptied ahead of StopUnits, so that no idle callback runs while the
        // units go down.
        Application->SetOnIdle({});
        StopUnits();
    }
    // The steps capture locals of the test by reference, so they may run only while the test body
    // is still active, in practice during ShowModal.
    TX11TestScript Script;
};

// Places a control of the kind I in AParent with a caption at id ACaptionID.
template <class I>
TComPtr<I> PlaceOnForm(IORVOServiceUI* AService, IORVOUIForm* AForm, IORVOUIWinControl* AParent, const TRect& ABounds,
                       Integer ACaptionID, const UnicodeString& ACaption)
{
    void* p = nullptr;
    // EXPECT rather than ASSERT here, because the ASSERT macros return without a value and this
    // function has to return a control.
    EXPECT_EQ(AService->CreateControl(AForm, AParent, nullptr, nullptr, I::IID, &p), S_OK);
    TComPtr<I> control;
    control.Attach(static_cast<I*>(p));
    TORVOUIControlPlacement placement{};
    // Edges, not sizes, and relative to AParent: {10, 25, 290, 45} in a group box is 280 wide and
    // 20 high, measured from the group's corner.
    placement.Bounds = ABounds;
    EXPECT_EQ(control->SetPlacement(placement), S_OK);
    // The caption has another id for each kind of control, such as 36 for the group box, 23 for
    // the label and 31 for the button. Zero leaves the caption out.
    if (ACaptionID) {
        EXPECT_EQ(control->SetValueAsObject(ACaptionID, ORVOString(ACaption).Get()), S_OK);
    }
    return control;
}

} // namespace

TEST_F(ORVOCoreServicesGUIX11Test, PluginFormShowsItsControlsModally)
{
    TComPtr<IORVOServiceUI> service(static_cast<IORVOServiceUI*>(New<TORVOCoreServiceUI>()));
    IORVOUIForm* raw = nullptr;
    ASSERT_EQ(service->CreateForm(0, 0, ORVOString(u"PluginOptions").Get(), nullptr, &raw), S_OK);
    TComPtr<IORVOUIForm> form;
    form.Attach(raw);
    TORVOUIControlPlacement placement{};
    placement.Bounds = {200, 200, 520, 420};
    ASSERT_EQ(form->SetPlacement(placement), S_OK);
    // An id has meaning only together with its object: 33 takes a string on the form, but the
    // integer 1 on the check box below.
    ASSERT_EQ(form->SetValueAsObject(33, ORVOString(u"Plug-in options").Get()), S_OK);
    IORVOUIForm* f = form.Get();
    auto group = PlaceOnForm<IORVOUIGroupBox>(service.Get(), f, f, {10, 10, 310, 110}, 36, u"Playback");
    // The parent is the group, not the form. The step later confirms this by comparing window
    // handles.
    auto check =
        PlaceOnForm<IORVOUICheckBox>(service.Get(), f, group.Get(), {10, 25, 290, 45}, 32, u"Fade between tracks");
    auto label = PlaceOnForm<IORVOUILabel>(service.Get(), f, group.Get(), {10, 55, 290, 75}, 23, u"Length in seconds");
    auto progress = PlaceOnForm<IORVOUIProgressBar>(service.Get(), f, f, {10, 120, 310, 140}, 0, {});
    EXPECT_EQ(progress->SetValueAsInt32(34, 40), S_OK);
    auto ok = PlaceOnForm<IORVOUIButton>(service.Get(), f, f, {230, 160, 310, 185}, 31, u"OK");
    // The click on this button makes ShowModal return the value set here.
    EXPECT_EQ(ok->SetValueAsInt32(37, mrOk), S_OK);
    EXPECT_EQ(check->SetValueAsInt32(33, 1), S_OK);

    bool shown = false;
    // Must be set before ShowModal, which does not return until the step has clicked OK. HasHandle
    // is asked first, so GetHandle is reached only once there is a handle.
    Script.Steps = {[&] {
        if (!form->HasHandle() || !IsWindowVisible(form->GetHandle()))
            return false;
        // Without this flag a form that closed before it ever became visible could pass for a
        // success.
        shown = true;
        EXPECT_EQ(GetParent(check->GetHandle()), group->GetHandle()) << "inside the group";
        X11Screenshot("plugin-form");
        // The plug-in interface has no click, so the step crosses over to IObject, gets the NUX
        // object behind the control and clicks that.
        static_cast<TNUXButton*>(dynamic_cast<IObject*>(ok.Get())->GetObject())->Click();
        return true;
    }};
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(Script.RanOut);
    // This is the form's own Release with an argument, not the reference count's _Release. The
    // smart pointer still drops its reference at the end of the scope.
    form->Release(0);
}

TEST_F(ORVOCoreServicesGUIX11Test, PluginFormShowsTabsEditsListsAndImages)
{
    // These come on top of the units the fixture has already started, and TearDown stops them with
    // the rest.
    StartUnits({&NUXUITabControlUnit, &ORVOCoreServicesAdaptersClassesUnit, &ORVOCoreServicesGUIControlsUnit});
    TComPtr<IORVOServiceUI> service(static_cast<IORVOServiceUI*>(New<TORVOCoreServiceUI>()));
    IORVOUIForm* raw = nullptr;
    ASSERT_EQ(service->CreateForm(0, 0, ORVOString(u"PluginLibrary").Get(), nullptr, &raw), S_OK);
    TComPtr<IORVOUIForm> form;
    form.Attach(raw);
    TORVOUIControlPlacement placement{};
    placement.Bounds = {150, 120, 790, 600};
    ASSERT_EQ(form->SetPlacement(placement), S_OK);
    ASSERT_EQ(form->SetValueAsObject(33, ORVOString(u"Plug-in library").Get()), S_OK);
    IORVOServiceUI* s = service.Get();
    IORVOUIForm* f = form.Get();

    auto pages = PlaceOnForm<IORVOUIPageControl>(s, f, f, {10, 10, 630, 290}, 0, {});
    // One raw pointer serves both Add calls. Each sheet is attached to its own smart pointer
    // before the next call overwrites it.
    IORVOUITabSheet* sheet = nullptr;
    ASSERT_EQ(pages->Add(ORVOString(u"Files").Get(), &sheet), S_OK);
    TComPtr<IORVOUITabSheet> files;
    files.Attach(sheet);
    ASSERT_EQ(pages->Add(ORVOString(u"Notes").Get(), &sheet), S_OK);
    TComPtr<IORVOUITabSheet> notes;
    notes.Attach(sheet);
    EXPECT_EQ(files->SetValueAsObject(31, ORVOString(u"Files").Get()), S_OK);
    EXPECT_EQ(notes->SetValueAsObject(31, ORVOString(u"Notes").Get()), S_OK);

    auto tree = PlaceOnForm<IORVOUITreeList>(s, f, files.Get(), {5, 5, 400, 230}, 0, {});
    // The order matters: column 0 is the title and column 1 the length, the indexes SetValue uses
    // for the nodes below.
    for (const char16_t* caption : {u"Title", u"Length"}) {
        void* p = nullptr;
        ASSERT_EQ(tree->AddColumn(IORVOUITreeListColumn::IID, &p), S_OK);
        TComPtr<IORVOUITreeListColumn> column;
        column.Attach(static_cast<IORVOUITreeListColumn*>(p));
        EXPECT_EQ(column->SetValueAsObject(2, ORVOString(caption).Get()), S_OK);
        EXPECT_EQ(column->SetValueAsInt32(9, 180), S_OK);
    }
    void* p = nullptr;
    ASSERT_EQ(tree->GetRootNode(IORVOUITreeListNode::IID, &p), S_OK);
    TComPtr<IORVOUITreeListNode> root;
    root.Attach(static_cast<IORVOUITreeListNode*>(p));
    for (auto [title, length] : {std::pair{u"Morning", u"3:12"}, std::pair{u"Evening", u"4:40"},
                                 std::pair{u"Night", u"5:05"}}) {
        IORVOUITreeListNode* node = nullptr;
        ASSERT_EQ(root->Add(&node), S_OK);
        node->SetValue(0, ORVOString(title).Get());
        node->SetValue(1, ORVOString(length).Get());
        // Add handed out a reference, dropped here by hand. The tree keeps its nodes regardless,
        // since the step still counts three of them.
        node->_Release();
    }

    auto image = PlaceOnForm<IORVOUIImage>(s, f, files.Get(), {410, 5, 610, 205}, 0, {});
    std::vector<TRGBQuad> bits(64 * 64);
    // A row-by-row gradient, so a flipped or skewed picture shows in the screenshot. Pixel x = 2,
    // y = 1 lands at index 66 with the values 8, 4, 200, 255. The largest product, 63 * 4 = 252,
    // still fits a Byte.
    for (Integer y = 0; y < 64; ++y)
        for (Integer x = 0; x < 64; ++x)
            bits[size_t(y * 64 + x)] = TRGBQuad{Byte(x * 4), Byte(y * 4), 200, 255};
    TComPtr<IORVOImage2> picture(static_cast<IORVOImage2*>(New<TORVOImageAdapter>()));
    ASSERT_EQ(picture->LoadFromBits(bits.data(), 64, 64), S_OK);
    EXPECT_EQ(image->SetValueAsInt32(32, ORVOImageDrawProportionalStretch), S_OK);
    EXPECT_EQ(image->SetValueAsObject(31, picture.Get()), S_OK);

    auto memo = PlaceOnForm<IORVOUIMemo>(s, f, notes.Get(), {5, 5, 600, 230}, 0, {});
    memo->AddLine(ORVOString(u"Notes of the plug-in").Get());

    auto tabs = PlaceOnForm<IORVOUITabControl>(s, f, f, {10, 300, 630, 340}, 0, {});
    for (const char16_t* caption : {u"All", u"Albums", u"Artists"})
        tabs->Add(ORVOString(caption).Get());
    auto edit = PlaceOnForm<IORVOUIEdit>(s, f, f, {10, 350, 310, 374}, 37, u"Search text");
    auto combo = PlaceOnForm<IORVOUIComboBox>(s, f, f, {320, 350, 630, 374}, 0, {});
    combo->Add(ORVOString(u"By title").Get(), 0);
    combo->SetValueAsInt32(52, 0);
    auto checks = PlaceOnForm<IORVOUICheckComboBox>(s, f, f, {10, 384, 310, 408}, 0, {});
    checks->Add(ORVOString(u"Lossless").Get(), 1);
    checks->Add(ORVOString(u"Lossy").Get(), 0);
    auto images = PlaceOnForm<IORVOUIImageComboBox>(s, f, f, {320, 384, 630, 408}, 0, {});
    images->Add(ORVOString(u"Large icons").Get(), -1);
    images->SetValueAsInt32(52, 0);
    auto ok = PlaceOnForm<IORVOUIButton>(s, f, f, {550, 420, 630, 445}, 31, u"OK");
    // Id 37 is the modal result on a button, while the edit above takes its text under the same
    // number.
    EXPECT_EQ(ok->SetValueAsInt32(37, mrOk), S_OK);

    bool shown = false;
    Script.Steps = {[&] {
        if (!form->HasHandle() || !IsWindowVisible(form->GetHandle()))
            return false;
        shown = true;
        // The count covers the two sheets added above. The tree's count is the three added nodes,
        // without the root.
        EXPECT_EQ(pages->GetCount(), 2);
        EXPECT_EQ(tree->GetAbsoluteVisibleNodeCount(), 3);
        X11Screenshot("plugin-form-lists");
        static_cast<TNUXButton*>(dynamic_cast<IObject*>(ok.Get())->GetObject())->Click();
        return true;
    }};
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(Script.RanOut);
    form->Release(0);
}
