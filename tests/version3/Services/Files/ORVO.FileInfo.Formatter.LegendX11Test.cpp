// The formatter's legend on a real display: popped up under a template
// edit, it lists the language file's "Templates" section, and the item a
// person clicks goes into the edit. ctest runs it as the entry
// V3ServicesX11; by hand:
//   ORVO_BACKEND=x11 DISPLAY=:42 ORVO_SCREENSHOT_DIR=/tmp/shots
//   test_v3_Services --gtest_filter='V3FormatterLegendX11Test.*'
// (one command line). Elsewhere it skips.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <vector>

#include "platform/win/Timers.h"
#include "tests/support/TestFolder.h"
#include "tests/version3/Controls/ControlsX11Support.h"
#include "version3/Controls/NUX.Editors.h"
#include "version3/Controls/NUX.PopupMenu.h"
#include "version3/Bridge/Bridge.Core.h"
#include "version3/NUX/NUX.MUI.h"
#include "version3/Services/Core/ORVO.Core.Messages.h"
#include "version3/Services/Files/ORVO.FileInfo.Formatter.Legend.h"

namespace v3 {
namespace {

// Steps run from a timer inside the open menu's loop; a step that answers
// false is tried again on the next tick, for at most 3 s in all.
std::vector<std::function<bool()>> gSteps;
Integer gTicks = 0;
void RunSteps(HWND, UINT, UINT_PTR AId, DWORD)
{
    if (++gTicks > 300 && !gSteps.empty()) {
        gSteps.clear();
        FormatterLegend()->CloseMenu();
    }
    if (!gSteps.empty() && gSteps.front()())
        gSteps.erase(gSteps.begin());
    if (gSteps.empty())
        KillTimer(0, AId);
}

// A plug-in's handler: keeps the text it is handed.
class TTestActionEvent : public TNUXInterfacedObject, public virtual IORVOActionEvent {
    DECLARE_CLASS(TTestActionEvent, TNUXInterfacedObject)
public:
    void HandleEvent(IUnknown* AData) override { TORVOStringHelper::TryGetString(AData, Text); }
    UnicodeString Text;
};
IMPLEMENT_CLASS(TTestActionEvent, [](TClassBuilder<TTestActionEvent>& c) { c.Implements<IORVOActionEvent>(); })

// Opens the legend under ARect and clicks its item AIndex (of three) as a
// person does, after a screenshot named AShot when one is given. Answers
// where the menu stood.
TRect PopupAndClick(const TRect& ARect, IORVOActionEvent* AHandler, Integer AIndex, const char* AShot)
{
    TORVOFileInfoFormatterLegend* legend = FormatterLegend();
    TRect shown;
    gTicks = 0;
    gSteps = {
        [&] { return legend->IsShown() && IsWindowVisible(legend->PopupWindow()->Handle()); },
        [&] {
            GetWindowRect(legend->PopupWindow()->Handle(), reinterpret_cast<RECT*>(&shown));
            usleep(300000); // the opening animation
            if (AShot)
                X11Screenshot(AShot);
            const Integer itemHeight = (shown.Bottom - shown.Top) / 3;
            X11TestClickAt(shown.Left + 30, shown.Top + itemHeight * AIndex + itemHeight / 2);
            return true;
        },
    };
    SetTimer(0, 0, 10, RunSteps);
    legend->Popup(ARect, AHandler);
    return shown;
}

class V3FormatterLegendX11Test : public TV3ControlsX11Test {
protected:
    void SetUp() override
    {
        TV3ControlsX11Test::SetUp();
        if (IsSkipped())
            return;
        // The core makes the string objects handlers are given.
        StartUnits({&NUXMUIUnit, &ORVOCoreMessagesUnit, &ORVOCoreUnit, &ORVOCoreAdaptersUnit});
        LangFilesFolder = Utf8ToString(Folder.Native("")) + u"/";
        std::ofstream(Folder.Native("Test.lng")) << "[Templates]\n%R=Artist\n%T=Title\n%IF(%R,%R - %T,%T)=Artist - Title\n";
        CurrentLocalization()->LoadFromFile(u"Test.lng");
    }
    void TearDown() override
    {
        FreeFormatterLegend();
        TV3ControlsX11Test::TearDown();
    }
    TTestFolder Folder;
};

TEST_F(V3FormatterLegendX11Test, TheChosenMacroGoesIntoTheEditOrToTheHandler)
{
    TForm* form = New<TForm>(nullptr, 0);
    form->SetPosition(poDesigned);
    form->SetBounds(80, 80, 420, 260);
    form->SetCaption(u"Playlist line");
    form->SetColor(clWhite);
    TNUXEdit* edit = New<TNUXEdit>(form);
    edit->SetParent(form);
    edit->SetBounds(20, 20, 300, 21);
    edit->SetText(u"Line: ");
    form->Show();
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(form->Handle()); }));
    usleep(200000);
    edit->InnerEdit()->SetFocus();
    static_cast<TCustomEdit*>(edit->InnerEdit())->SetSelStart(6);

    TORVOFileInfoFormatterLegend* legend = FormatterLegend();
    legend->SetLinkedControl(edit);
    const TPoint topLeft = edit->ClientToScreen({0, 0});
    const TRect under(topLeft.X, topLeft.Y, topLeft.X + edit->Width(), topLeft.Y + edit->Height());
    const TRect shown = PopupAndClick(under, nullptr, 2, "v3-formatter-legend");
    ASSERT_TRUE(PumpUntil([&] { return gSteps.empty() && !legend->IsShown() && edit->Text() != u"Line: "; }));
    ASSERT_EQ(legend->Items()->Count(), 3);
    EXPECT_EQ(legend->Items()->Items(0)->Caption(), u"Artist");
    EXPECT_EQ(legend->Items()->Items(0)->Hint(), u"%R");
    EXPECT_GE(shown.Top, under.Bottom) << "under the edit";
    EXPECT_EQ(edit->Text(), u"Line: %IF(%R,%R - %T,%T)");

    // A destroyed edit is forgotten; then the chosen text goes to the handler.
    Free(form);
    EXPECT_EQ(legend->LinkedControl(), nullptr);
    TComPtr<TTestActionEvent> handler(New<TTestActionEvent>());
    PopupAndClick(under, handler.Get(), 1, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return gSteps.empty() && !legend->IsShown() && !handler->Text.empty(); }));
    EXPECT_EQ(handler->Text, u"%T");
}

} // namespace
} // namespace v3
