// The editor's main window on the headless back end: first start, the
// settings file, open and save with their failures, the history and the
// arrow-key commands.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/os/Files.h"
#include "platform/os/XdgDirs.h"
#include "platform/rtl/Format.h"
#include "platform/vcl/Dialogs.h"
#include "tests/support/DialogScript.h"
#include "tests/support/TestFolder.h"
#include "tests/support/TestOwned.h"
#include "tests/version2/SkinEditor/SkinElementsTestSupport.h"
#include "version2/SkinEditor/ORVOSEClones.h"
#include "version2/SkinEditor/ORVOSEDesktop.h"
#include "version2/SkinEditor/ORVOSEMain.h"
#include "version2/SkinEditor/ORVOSESkinDialogs.h"
#include "version2/Toolkit/DrelvoDialogs.h"
#include "version2/Toolkit/ORVOClasses.h"
#include "version2/Toolkit/ORVOLangFile.h"

namespace v2 {
namespace {

class V2MainFormTest : public TSkinElementsTest {
protected:
    void SetUp() override
    {
        TSkinElementsTest::SetUp();
        StartUnits({&ORVOSEDesignerUnit, &ORVOSEElementsUnit, &DrelvoDialogsUnit, &ORVOLangFileUnit});
        Application->SetOnIdle(TIdleEvent(&Script, &TDialogScript::Idle));
        // Every message box answers with Cancel unless a test says otherwise.
        AnswerMessageBoxes(mrCancel);
    }
    void TearDown() override
    {
        Free(Form);
        Form = nullptr;
        Application->SetOnIdle({});
        TCustomTaskDialog::SetPresenter({});
        SetFileNamePresenter({});
        DesignerModes() = {};
        SetPlaylistUndocked(false);
        TSkinElementsTest::TearDown();
    }

    UnicodeString SettingsFile() const { return Folder.Path("ORVO2SE.ini"); }
    // The window as the program makes it; the start-up message then shows the
    // skin mode dialog, confirmed with Ok or cancelled.
    void Start(bool AConfirmMode = true)
    {
        Form = New<TORVOSEMainForm>(nullptr, SettingsFile());
        Form->Show();
        ModeDialogs = 0;
        Script.Steps = {[this, AConfirmMode] {
            if (auto* mode = TDialogScript::Modal<TORVOSEModeForm>()) {
                ++ModeDialogs;
                mode->SetModalResult(AConfirmMode ? mrNone : mrCancel);
                if (AConfirmMode)
                    mode->OkButton()->Click();
            }
        }};
        Script.Next = 0;
        Pump();
    }
    // Closes the window, which writes the settings.
    void Restart(bool AConfirmMode = true)
    {
        Free(Form);
        Form = nullptr;
        Start(AConfirmMode);
    }
    void AnswerMessageBoxes(TModalResult AResult)
    {
        TCustomTaskDialog::SetPresenter([this, AResult](TCustomTaskDialog* ADialog, HWND) {
            Messages.push_back(ADialog->Text());
            ADialog->SetModalResult(AResult);
            return true;
        });
    }
    void ChooseFile(const UnicodeString& APath)
    {
        SetFileNamePresenter([APath](const TFileNameRequest&, std::vector<UnicodeString>& APaths, Integer&) {
            APaths = {APath};
            return true;
        });
    }
    UnicodeString WriteFile(std::string_view AName, const std::string& ABytes)
    {
        std::ofstream(Folder.Native(AName), std::ios::binary) << ABytes;
        return Folder.Path(AName);
    }
    static void Key(UINT AKey, std::initializer_list<UINT> AHeld = {})
    {
        for (UINT held : AHeld)
            Headless().PressKey(held);
        Headless().PressKey(AKey);
        Headless().ReleaseKey(AKey);
        for (UINT held : AHeld)
            Headless().ReleaseKey(held);
        Pump();
    }
    // A fixed element of the player's windows, selected as a click would.
    TControl* Select(const UnicodeString& AName)
    {
        auto* element = dynamic_cast<TControl*>(Form->Frames().Main->FindComponent(AName));
        TComPtr<IORVOSESkinObject> object;
        if (element && Supports(element, object))
            Form->SetSelected(object.Get());
        return element;
    }

    TTestFolder Folder{"orvo2se"};
    TDialogScript Script;
    TORVOSEMainForm* Form = nullptr;
    Integer ModeDialogs = 0;
    std::vector<UnicodeString> Messages;
};

TEST_F(V2MainFormTest, FirstStartAsksForAModeAndOkGivesTheCustomTemplate)
{
    Start();
    EXPECT_EQ(ModeDialogs, 1);
    EXPECT_EQ(Form->FileName(), u"");
    EXPECT_EQ(Form->Caption(), u"ORVO2: Skin Editor v2.60 RC 3 [NewSkin.ovk2]");
    EXPECT_EQ(Application->Title(), u"ORVO2: Skin Editor v2.60 RC 3");
    EXPECT_FALSE(DesignerModes().AllInOneMode);
    EXPECT_GT(Form->Frames().Main->Width(), 0);
    const TORVOSEEditorSettings& settings = Form->Settings();
    EXPECT_EQ(settings.DesktopColor, TColor(0));
    EXPECT_EQ(settings.BmpEditorDesktopColor, TColor(0x808080));
    EXPECT_EQ(settings.Zoom, 2);
    EXPECT_EQ(settings.Language, u"ENG");
    EXPECT_FALSE(settings.HasWndPos);
}

TEST_F(V2MainFormTest, CancellingTheFirstModeDialogEndsTheStart)
{
    Form = New<TORVOSEMainForm>(nullptr, SettingsFile());
    Script.Steps = {[] { TDialogScript::Modal<TORVOSEModeForm>()->SetModalResult(mrCancel); }};
    EXPECT_FALSE(Form->StartUp());
}

TEST_F(V2MainFormTest, SaveAsOvkpWritesOvk2AndASecondStartReopensItWithTheMove)
{
    Start();
    TControl* element = Select(u"Reverb");
    ASSERT_NE(element, nullptr);
    const Integer left = element->Left();
    Key(VK_RIGHT, {VK_CONTROL});
    EXPECT_EQ(element->Left(), left + 5);
    EXPECT_TRUE(Form->Modified());

    ChooseFile(Folder.Path("x.ovkp"));
    ASSERT_TRUE(Form->SaveAs());
    const UnicodeString saved = Folder.Path("x.ovk2");
    EXPECT_TRUE(FileExists(saved));
    EXPECT_FALSE(FileExists(Folder.Path("x.ovkp")));
    EXPECT_EQ(Form->FileName(), saved);
    EXPECT_EQ(Form->Caption(), u"ORVO2: Skin Editor v2.60 RC 3 [" + saved + u"]");
    EXPECT_EQ(Form->History().Names(), std::vector<UnicodeString>{saved});
    EXPECT_FALSE(Form->Modified());

    Restart();
    EXPECT_EQ(ModeDialogs, 0) << "the last skin is opened at once";
    EXPECT_EQ(Form->FileName(), saved);
    element = Select(u"Reverb");
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->Left(), left + 5);
}

TEST_F(V2MainFormTest, ArrowKeysMoveAndShiftSizesButCtrlShiftDoesNothing)
{
    Start();
    TControl* element = Select(u"Reverb");
    ASSERT_NE(element, nullptr);
    const TRect start = element->BoundsRect();
    Key(VK_LEFT);
    EXPECT_EQ(element->Left(), start.Left - 1);
    Key(VK_DOWN, {VK_CONTROL});
    EXPECT_EQ(element->Top(), start.Top + 5);
    const TRect moved = element->BoundsRect();
    Key(VK_DOWN, {VK_CONTROL, VK_SHIFT});
    EXPECT_EQ(element->BoundsRect(), moved);
    Key(VK_ESCAPE);
    EXPECT_EQ(Form->Selected(), nullptr);
    EXPECT_EQ(Form->ElementInfo(), u"");
}

TEST_F(V2MainFormTest, ShiftDownMakesAResizableElementTaller)
{
    Start();
    TControl* label = Select(u"DSPBox");
    TComPtr<IORVOSEResizable> resizable;
    ASSERT_TRUE(label && Supports(label, resizable) && resizable->IsResizable());
    const Integer height = label->Height();
    Key(VK_DOWN, {VK_SHIFT});
    EXPECT_EQ(label->Height(), height + 1);
    const TRect r = label->BoundsRect();
    EXPECT_EQ(Form->ElementInfo(), Format(u"(%d,%d,%d,%d)\r\n%d x %d",
                                          {r.Left, r.Top, r.Right, r.Bottom, r.Width(), r.Height()}));
}

TEST_F(V2MainFormTest, AFailedSaveKeepsTheFlagTheNameAndTheHistory)
{
    Start();
    Form->MarkModified();
    ASSERT_FALSE(Form->SaveTo(Folder.Path("missing/folder/y.ovk2")));
    EXPECT_TRUE(Form->Modified());
    EXPECT_EQ(Form->FileName(), u"");
    EXPECT_TRUE(Form->History().Names().empty());
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_NE(Messages[0].find(u"y.ovk2"), UnicodeString::npos);
}

TEST_F(V2MainFormTest, ADamagedPackageIsNamedInAnErrorAndTheSkinStays)
{
    Start();
    ChooseFile(Folder.Path("a.ovk2"));
    ASSERT_TRUE(Form->SaveAs());
    const struct {
        const char* Name;
        std::string Bytes;
    } cases[] = {{"short.ovk2", "OVKP"}, {"magic.ovk2", std::string(200, 'x')}, {"body.ovk2", "OVKP\x03" + std::string(71, '\0') + "\x05\0\0\0garbage"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Messages.clear();
        const UnicodeString file = WriteFile(c.Name, c.Bytes);
        EXPECT_FALSE(Form->Open(file));
        EXPECT_EQ(Form->FileName(), Folder.Path("a.ovk2"));
        EXPECT_EQ(Form->History().Names().size(), 1u);
        ASSERT_EQ(Messages.size(), 1u);
        EXPECT_NE(Messages[0].find(Utf8ToString(c.Name)), UnicodeString::npos);
    }
    Messages.clear();
    EXPECT_FALSE(Form->Open(Folder.Path("gone.ovk2")));
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_NE(Messages[0].find(u"gone.ovk2"), UnicodeString::npos);
}

TEST_F(V2MainFormTest, HistoryOfSevenIsCutToFiveAndTheCurrentIsHidden)
{
    TORVOSEHistory history;
    std::vector<UnicodeString> names;
    for (int i = 0; i < 7; ++i)
        names.push_back(WriteFile("s" + std::to_string(i) + ".ovk2", "x"));
    for (auto it = names.rbegin(); it != names.rend(); ++it)
        history.Add(*it);
    history.Add(names[3]);
    EXPECT_EQ(history.Names().size(), 7u) << "a name already there is not added twice";
    const std::vector<UnicodeString> items = history.MenuItems(names[1]);
    EXPECT_EQ(history.Names(), std::vector<UnicodeString>(names.begin(), names.begin() + 5));
    EXPECT_EQ(items, (std::vector<UnicodeString>{names[0], names[2], names[3], names[4]}));

    history.Add(Folder.Path("S0.ovk2"));
    EXPECT_EQ(history.Names().front(), Folder.Path("S0.ovk2")) << "names that differ in case are two files";

    for (const UnicodeString& name : names)
        DeleteFile(name);
    EXPECT_TRUE(history.MenuItems(u"").empty()) << "every file is gone";
}

TEST_F(V2MainFormTest, CancelOnTheUnsavedQuestionKeepsTheWindowOpen)
{
    Start();
    Form->MarkModified();
    Messages.clear();
    bool canClose = true;
    Form->OnCloseQuery()(Form, canClose);
    EXPECT_FALSE(canClose);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0], GetLangMessage(4));
    AnswerMessageBoxes(mrNo);
    Form->OnCloseQuery()(Form, canClose);
    EXPECT_TRUE(canClose);
}

TEST_F(V2MainFormTest, SettingsAreWrittenAtCloseAndReadBack)
{
    Start();
    Form->Settings().Zoom = 7;
    Form->Settings().DesktopColor = TColor(0x123456);
    Form->SetBounds(40, 50, 900, 640);
    Restart();
    EXPECT_EQ(Form->Settings().Zoom, 7);
    EXPECT_EQ(Form->Settings().DesktopColor, TColor(0x123456));
    EXPECT_TRUE(Form->Settings().HasWndPos);
    EXPECT_EQ(Form->Width(), 900);

    TOwned<TORVOIniFileW> ini(New<TORVOIniFileW>(SettingsFile(), false));
    EXPECT_TRUE(ini->IsUnicode());
    EXPECT_TRUE(ini->ValueExists(u"Editor", u"WndPos"));
}

TEST(V2MainSettingsTest, AnUnwritableProgramFolderKeepsTheSettingsInTheConfigFolder)
{
    TTestFolder folder{"orvo2se"};
    EXPECT_EQ(EditorSettingsFileName(folder.Path("ORVO2SE")), folder.Path("ORVO2SE.ini"));
    EXPECT_EQ(EditorSettingsFileName(folder.Path("gone/ORVO2SE")),
              IncludeTrailingPathDelimiter(XdgConfigHome()) + u"orvo/ORVO2SE.ini");
}

} // namespace
} // namespace v2
