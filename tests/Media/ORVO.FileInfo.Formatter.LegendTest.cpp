/*
 * Checks the formatter as plugins reach it, through interfaces and result codes, and the menu that
 * lists its macros. The fixture starts the units on top of the UI test base and asks the core for
 * the service. The menu tests first build the item tree without showing it, then open the real
 * popup. That call comes back only after the menu closes, so an idle handler has to close it from
 * inside.
 */
#include "Media/ORVO.FileInfo.Formatter.Legend.h"

#include <gtest/gtest.h>

#include <memory>

#include "Core/ORVO.Core.h"
#include "NUX/Base/NUX.Threading.Pool.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.PopupMenu.h"
#include "NUX/UI/NUX.Utils.Desktop.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/NUX/UI/UITestSupport.h"

namespace {

class TLegendTextReceiver : public TComObject<IORVOActionEvent> {
public:
    void HandleEvent(IUnknown* AData) override { ExtractString(AData, Text); }
    UnicodeString Text;
};

UnicodeString LegendServiceFormat(IORVOServiceFileInfoFormatter* AService, const UnicodeString& ATemplate,
                                  IORVOFileInfo* AInfo, HRESULT AExpected = S_OK)
{
    IORVOString* out = nullptr;
    EXPECT_EQ(AService->Format(ORVOString(ATemplate).Get(), AInfo, 0, nullptr, &out), AExpected);
    // Attach takes over the reference that Format handed out without adding another, and the
    // holder releases it after the text has been read. A failed call leaves a null pointer, which
    // passes through here too.
    TComPtr<IORVOString> holder;
    holder.Attach(out);
    return IORVOStringToString(out);
}

// Closes the legend at its first idle pass, noting whether it was filled.
struct TLegendCloser : TObject {
    TMenu* Menu = nullptr;
    bool Filled = false;
    void Idle(TObject*, bool&)
    {
        // Idle passes before the menu is open find no active menu and do nothing. The items are
        // counted before closing, while the menu is certainly still up.
        if (TNUXMenuCustomBar* bar = TNUXMenuController::ActiveMenu()) {
            Filled = Menu->Items()->Count() > 3; // rebuilt on popup
            bar->CloseMenu();
        }
    }
};

class FormatterServiceTest : public TNUXUITest {
protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        StartUnits({&NUXMUIUnit, &NUXUtilsDesktopUnit, &NUXUIPopupMenuUnit, &ORVOFileInfoFormatterUnit});
        ASSERT_TRUE(Supports(CoreInstance(), Service));
    }
    void TearDown() override
    {
        // The reference is given up first, so the fixture no longer holds the service while the
        // base class tears down.
        Service = nullptr;
        TNUXUITest::TearDown();
    }
    TComPtr<IORVOServiceFileInfoFormatter> Service;
};

} // namespace

TEST_F(FormatterServiceTest, FormatsADemoTrackOrAPluginsFileInfo)
{
    // Without a file info the service formats the built-in demo track.
    EXPECT_EQ(LegendServiceFormat(Service.Get(), u"%Artist - %Title", nullptr), u"Artist - Title");
    EXPECT_EQ(LegendServiceFormat(Service.Get(), u"%PlayCount %Rating", nullptr), u"3 20.95");
    EXPECT_EQ(LegendServiceFormat(Service.Get(), u"%IF(%Artist,%Artist - %Title,%Title)", nullptr), u"Artist - Title");
    EXPECT_EQ(LegendServiceFormat(Service.Get(), u"%FileFormat :: %SampleRate, %BitRate, %FileSize", nullptr),
              u"MP3 :: 44 kHz, 256 kbps, 9.77 MB");

    TKUBFileInfo record;
    record.SetArtist(u"Band");
    record.SetTitle(u"Song");
    record.SetFileName(u"radio://host/stream");
    // The adapter refers to the record instead of owning it. The record is declared first and so
    // outlives the adapter.
    TComPtr<IORVOFileInfo> info(New<TORVOFileInfoAdapter>(&record, 4, soReference));
    EXPECT_EQ(LegendServiceFormat(Service.Get(), u"%Artist - %Title (%FileDir) %PlayCount", info.Get()),
              u"Band - Song (Radio) -");

    IORVOString* out = nullptr;
    // A missing template and a nonzero third argument are both refused, and neither call may touch
    // the output pointer.
    EXPECT_EQ(Service->Format(nullptr, nullptr, 0, nullptr, &out), E_INVALIDARG);
    EXPECT_EQ(Service->Format(ORVOString(u"%Title").Get(), nullptr, 1, nullptr, &out), E_INVALIDARG);
    EXPECT_EQ(out, nullptr);
}

TEST_F(FormatterServiceTest, LegendOnlyOnTheMainThread)
{
    TComPtr<IORVOServiceFileInfoFormatterUtils> utils;
    ASSERT_TRUE(Supports(Service.Get(), utils));
    // Starts as success, so a task that never ran would fail the check below.
    HRESULT fromWorker = S_OK;
    std::unique_ptr<TNUXTaskDispatcher, void (*)(TObject*)> pool(New<TNUXTaskDispatcher>(), &Free);
    pool->WaitFor(pool->Run([&](const TNUXTaskCancelCallback&) {
        fromWorker = utils->ShowMacrosLegend(TRect{0, 0, 10, 10}, 0, nullptr);
    }));
    EXPECT_EQ(fromWorker, E_ACCESSDENIED);
    // No handler: nothing is shown.
    EXPECT_EQ(utils->ShowMacrosLegend(TRect{0, 0, 10, 10}, 0, nullptr), S_OK);
    EXPECT_FALSE(IsMenuActive());
}

TEST_F(FormatterServiceTest, LegendListsTheMacrosByCategoryAndDeliversThem)
{
    // The category's caption is looked up by its number and a macro's description by the macro's
    // own text. Both must be written before the items are built.
    CurrentLocalization()->WriteString(u"Templates.Categories", u"20", u"Statistics");
    CurrentLocalization()->WriteString(u"Templates", u"%PlayCount", u" - how often it was played");
    std::unique_ptr<TMenuItem, void (*)(TObject*)> root(New<TMenuItem>(nullptr), &Free);
    acFormatStringEnumMacros(nullptr, root.get(), true, {});
    TMenuItem* statistics = nullptr;
    for (Integer i = 0; i < root->Count(); ++i)
        if (root->Items(i)->Caption() == u"Statistics")
            statistics = root->Items(i);
    ASSERT_NE(statistics, nullptr);
    TMenuItem* playCount = nullptr;
    for (Integer i = 0; i < statistics->Count(); ++i)
        if (statistics->Items(i)->Hint() == u"%PlayCount")
            playCount = statistics->Items(i);
    ASSERT_NE(playCount, nullptr);
    EXPECT_EQ(playCount->Caption(), u"[B]%PlayCount[/B] - how often it was played");
    EXPECT_GT(root->Count(), 3);

    // A chosen macro goes into the bound edit, else to the handler.
    TForm* host = MakeHost();
    auto* edit = New<TCustomEdit>(host);
    edit->SetParent(host);
    edit->SetText(u"Now: ");
    // Position 5 is the end of "Now: ", so the macro is inserted after the existing text. The form
    // in the last call is no edit, and the insertion reports false.
    edit->SetSelStart(5);
    EXPECT_TRUE(InsertTextIntoEdit(u"%Title", edit));
    EXPECT_EQ(edit->Text(), u"Now: %Title");
    EXPECT_FALSE(InsertTextIntoEdit(u"%Title", host));

    TORVOFileInfoFormatterLegend* legend = FileInfoFormatterLegendInstance();
    EXPECT_TRUE(legend->Style()->AllowBBCodes());
    std::unique_ptr<TMenuItem, void (*)(TObject*)> item(New<TMenuItem>(nullptr), &Free);
    item->SetCaption(u"&Mark");
    TComPtr<TLegendTextReceiver> receiver = MakeCom<TLegendTextReceiver>();
    TLegendCloser closer;
    closer.Menu = legend;
    Application->SetOnIdle(TIdleEvent(&closer, &TLegendCloser::Idle));
    legend->Popup(TRect{100, 100, 200, 120}, receiver.Get());
    // The closer is a local object, so the handler that points to it is removed as soon as the
    // popup returns.
    Application->SetOnIdle({});
    EXPECT_TRUE(closer.Filled);
    legend->DeliverMacro(item.get()); // the handler went when the menu closed
    EXPECT_EQ(receiver->Text, u"");
}
