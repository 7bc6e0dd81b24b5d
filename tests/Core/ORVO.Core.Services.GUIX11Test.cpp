// A plug-in form as a real X11 window. ctest runs it as the entry
// ORVOCoreGUIX11 on the display ORVO_TEST_DISPLAY names; by hand:
//   ORVO_BACKEND=x11 DISPLAY=:99 ORVO_SCREENSHOT_DIR=/tmp/shots
//   test_ORVO_Core --gtest_filter='ORVOCoreServicesGUIX11Test.*'
#include <gtest/gtest.h>

#include "Core/ORVO.Core.Services.GUI.Controls.Standard.h"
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

class ORVOCoreServicesGUIX11Test : public testing::Test {
protected:
    void SetUp() override
    {
        ORVO_SKIP_WITHOUT_X11();
        StartUnits({&X11Unit, &FormsUnit, &NUXUtilsCommonUnit, &NUXClassesMessageWindowUnit, &NUXClassesTimerUnit,
                    &NUXThreadingUnit, &NUXObjectLinksUnit, &NUXUIResourcesUnit, &NUXUIAnimationUnit,
                    &NUXUIBaseControlsUnit, &NUXUIFormsUnit, &NUXUIButtonsUnit});
        Script.Install();
    }
    void TearDown() override
    {
        if (!IsUnitStarted(&X11Unit))
            return;
        Application->SetOnIdle({});
        StopUnits();
    }
    TX11TestScript Script;
};

// Places a control of the kind I in AParent with a caption at id ACaptionID.
template <class I>
TComPtr<I> PlaceOnForm(IORVOServiceUI* AService, IORVOUIForm* AForm, IORVOUIWinControl* AParent, const TRect& ABounds,
                       Integer ACaptionID, const UnicodeString& ACaption)
{
    void* p = nullptr;
    EXPECT_EQ(AService->CreateControl(AForm, AParent, nullptr, nullptr, I::IID, &p), S_OK);
    TComPtr<I> control;
    control.Attach(static_cast<I*>(p));
    TORVOUIControlPlacement placement{};
    placement.Bounds = ABounds;
    EXPECT_EQ(control->SetPlacement(placement), S_OK);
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
    ASSERT_EQ(form->SetValueAsObject(33, ORVOString(u"Plug-in options").Get()), S_OK);
    IORVOUIForm* f = form.Get();
    auto group = PlaceOnForm<IORVOUIGroupBox>(service.Get(), f, f, {10, 10, 310, 110}, 36, u"Playback");
    auto check =
        PlaceOnForm<IORVOUICheckBox>(service.Get(), f, group.Get(), {10, 25, 290, 45}, 32, u"Fade between tracks");
    auto label = PlaceOnForm<IORVOUILabel>(service.Get(), f, group.Get(), {10, 55, 290, 75}, 23, u"Length in seconds");
    auto progress = PlaceOnForm<IORVOUIProgressBar>(service.Get(), f, f, {10, 120, 310, 140}, 0, {});
    EXPECT_EQ(progress->SetValueAsInt32(34, 40), S_OK);
    auto ok = PlaceOnForm<IORVOUIButton>(service.Get(), f, f, {230, 160, 310, 185}, 31, u"OK");
    EXPECT_EQ(ok->SetValueAsInt32(37, mrOk), S_OK);
    EXPECT_EQ(check->SetValueAsInt32(33, 1), S_OK);

    bool shown = false;
    Script.Steps = {[&] {
        if (!form->HasHandle() || !IsWindowVisible(form->GetHandle()))
            return false;
        shown = true;
        EXPECT_EQ(GetParent(check->GetHandle()), group->GetHandle()) << "inside the group";
        X11Screenshot("plugin-form");
        static_cast<TNUXButton*>(dynamic_cast<IObject*>(ok.Get())->GetObject())->Click();
        return true;
    }};
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(Script.RanOut);
    form->Release(0);
}
