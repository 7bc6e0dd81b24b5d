/*
 * Exercises the skin editor's options dialog from the outside: a test opens a page with ShowPage,
 * acts on its controls by clicks, text or keys, and presses OK to apply. Effects that arrive
 * through the message loop need a call to Pump before they can be checked. Results are read where
 * they end up: in the menu and pages, the project manager, the running skin, the hooked core
 * messages and the files of a sandboxed desktop. The language test adds a fixture that points the
 * language folder at files of its own.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/os/FileAssociation.h"
#include "tests/platform/os/XdgTestSupport.h"
#include "tests/version3/SkinEditor/ORVOSE.OptionsDialogTestSupport.h"
#include "version3/Bridge/Bridge.Core.h"
#include "version3/Controls/NUX.Buttons.h"
#include "version3/Controls/NUX.Editors.h"
#include "version3/Controls/NUX.Groups.h"
#include "version3/Controls/NUX.TrayIcon.h"
#include "version3/NUX/NUX.MUI.h"
#include "version3/Services/Core/ORVO.Core.Config.h"
#include "version3/Services/Core/ORVO.Core.Messages.h"
#include "version3/SkinEditor/ORVOOptionsDialog.h"
#include "version3/SkinEditor/ORVOOptionsFrameLang.h"
#include "version3/SkinEditor/ORVOSE.Options.Editor.h"
#include "version3/SkinEditor/ORVOSE.Options.Skin.h"
#include "version3/SkinEditor/ORVOSE.ProjectManager.h"
#include "version3/SkinEngine/PYX.Manager.Theme.h"
#include "version3/SkinEngine/PYX.Manager.h"

namespace v3 {

IMPLEMENT_CLASS(TOptionsMessages, [](TClassBuilder<TOptionsMessages>& c) { c.Implements<IORVOMessageHook>(); })

namespace {

// Sorting by caption happens only inside a run of children, so a child stays under its top-level
// row. Under 14, page 15 (Others) was registered before page 1 (Language) and ends up after it.
TEST_F(ORVOSEOptionsDialogTest, TheMenuHoldsTheEditorsPagesWithEachRunOfChildrenSorted)
{
    TORVOOptionsForm::ShowPage(-1);
    Pump();
    TORVOOptionsMenu* menu = Dialog()->Menu();
    struct TRow {
        Integer ID;
        bool Child;
        UnicodeString Caption;
    };
    // Registered 10, 16, 12, 11, 13 | 14, 15, 1; equal captions keep their order.
    const std::vector<TRow> expected = {{10, false, u"Information about skin"}, {11, true, u"Embedded Fonts"},
                                        {12, true, u"Information about skin"},  {16, true, u"Others"},
                                        {13, true, u"Others"},                  {14, false, u"Others"},
                                        {1, true, u"Language"},                 {15, true, u"Others"}};
    // Fatal on purpose: the loop runs to the menu's count and would read past the end of expected
    // if the menu were longer.
    ASSERT_EQ(menu->GetItemCount(), Integer(expected.size()));
    for (Integer i = 0; i < menu->GetItemCount(); ++i) {
        EXPECT_EQ(menu->Row(i)->ID(), expected[size_t(i)].ID) << i;
        EXPECT_EQ(menu->Row(i)->IsChild(), expected[size_t(i)].Child) << i;
        EXPECT_EQ(menu->Row(i)->Caption(), expected[size_t(i)].Caption) << i;
    }
    // -1 before any page was focused: the first row.
    EXPECT_EQ(menu->FocusedRow()->ID(), 10);
    EXPECT_EQ(Dialog()->Background()->Caption(), u"Information about skin");
    EXPECT_TRUE(Page<TORVOSESkinInfoForm>(10)->Visible());
    EXPECT_FALSE(Page<TORVOSESkinEditorOptions>(14)->Visible());
    EXPECT_FALSE(Dialog()->OkButton()->Enabled());
    EXPECT_FALSE(Dialog()->AboutButton()->Enabled()) << "no about handler";

    TORVOOptionsForm* first = Dialog();
    TORVOOptionsForm::ShowPage(11);
    Pump();
    EXPECT_EQ(Dialog(), first) << "the one window is reused";
    EXPECT_EQ(menu->FocusedRow()->ID(), 11);
    EXPECT_TRUE(Page<TORVOSESkinFontsForm>(11)->Visible());
    EXPECT_FALSE(Page<TORVOSESkinInfoForm>(10)->Visible());
    Click(Dialog()->LanguageButton());
    Pump();
    EXPECT_EQ(menu->FocusedRow()->ID(), 1);
    EXPECT_EQ(TORVOOptionsForm::LastFocusedPage(), 1);
}

TEST_F(ORVOSEOptionsDialogTest, ApplySavesTheChangedPagesReloadsThemAndTellsThePlugIns)
{
    TFileAssociation association(ORVOSEProjectAssociationType());
    Manager->SetBuildOutputPath(u"/builds/");
    int aboutCalls = 0;
    TORVOOptionsForm::SetAboutHandler([&] { ++aboutCalls; });
    TORVOOptionsForm::ShowPage(14);
    Pump();
    auto* page = Page<TORVOSESkinEditorOptions>(14);
    ASSERT_TRUE(page && page->Visible());
    EXPECT_EQ(page->OutputPathEdit()->Text(), u"/builds/");
    EXPECT_FALSE(page->AssociationCheckBox()->Checked());
    EXPECT_FALSE(Dialog()->OkButton()->Enabled()) << "nothing to apply yet";
    EXPECT_TRUE(Messages->Seen.empty()) << "loading reports nothing";

    Click(page->AssociationCheckBox());
    Pump();
    EXPECT_TRUE(Dialog()->OkButton()->Enabled()) << "8201 from the page";
    // Typed without a closing slash; the manager is expected to hold it with one, so
    // /home/designer/my builds becomes /home/designer/my builds/.
    page->OutputPathEdit()->SetText(u"/home/designer/my builds");
    Click(Dialog()->OkButton());
    Pump();
    EXPECT_FALSE(Dialog()->OkButton()->Enabled());
    EXPECT_TRUE(association.Registered());
    EXPECT_EQ(Manager->BuildOutputPath(), u"/home/designer/my builds/");
    EXPECT_EQ(Messages->Seen.back(), (std::pair<Cardinal, Integer>{ORVO_EVENT_OPTIONS_SAVED, 1}));
    EXPECT_TRUE(page->AssociationCheckBox()->Checked()) << "reloaded from the desktop's state";
    const std::string entry = [&] {
        std::ifstream in(StringToUtf8(association.DesktopEntryFile()));
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    // In a desktop entry %f stands for the file to open, and the quotes keep a program path with
    // spaces in one argument.
    EXPECT_NE(entry.find("Name=ORVO3SE\nExec=\"" + StringToUtf8(GetModuleFileName(0)) + "\" %f"), std::string::npos)
        << "no language: the program's name; " << entry;

    // Off, with an empty output folder, which stays empty.
    Click(page->AssociationCheckBox());
    page->OutputPathEdit()->SetText({});
    Click(Dialog()->OkButton());
    Pump();
    EXPECT_FALSE(association.Registered());
    EXPECT_FALSE(std::filesystem::exists(StringToUtf8(association.DesktopEntryFile())));
    // No slash is added to an empty path: a lone / would name the root directory instead of no
    // folder.
    EXPECT_EQ(Manager->BuildOutputPath(), u"");

    Click(Dialog()->AboutButton());
    Pump();
    EXPECT_EQ(aboutCalls, 1);
    Click(Dialog()->CancelButton());
    Pump();
    EXPECT_EQ(Dialog(), nullptr) << "closing frees the dialog";
}

// The box is off both when nothing is registered and when another program is the default. In the
// second case, applying with the box off must not be taken as a request to unregister, so the
// whole mimeapps.list has to come back byte for byte.
TEST_F(ORVOSEOptionsDialogTest, UncheckingAForeignAssociationWritesNothing)
{
    const std::string list = "[Default Applications]\napplication/x-orvo3se-project=other.desktop;\n";
    std::filesystem::create_directories(Sandbox.Root + "/config");
    // The stream is a temporary, destroyed at the end of this statement, so the file is written
    // and closed before the dialog reads it.
    std::ofstream(Sandbox.Root + "/config/mimeapps.list") << list;
    TORVOOptionsForm::ShowPage(14);
    Pump();
    auto* page = Page<TORVOSESkinEditorOptions>(14);
    EXPECT_FALSE(page->AssociationCheckBox()->Checked()) << "another program's default is not ours";
    // A change elsewhere on the page applies the page with the box unchecked.
    page->OutputPathEdit()->SetText(u"/out");
    Click(Dialog()->OkButton());
    Pump();
    std::ifstream in(Sandbox.Root + "/config/mimeapps.list");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), list);
}

// Language files of every kind in a language folder of the test's own.
class ORVOSEOptionsLanguageTest : public ORVOSEOptionsDialogTest {
protected:
    // The base class starts the core first. The files must exist before LoadFromFile, which gets a
    // bare file name and relies on LangFilesFolder.
    void SetUp() override
    {
        ORVOSEOptionsDialogTest::SetUp();
        // LangFilesFolder is shared by the whole process; without the saved value later tests
        // would go on looking in this test's folder.
        SavedFolder = LangFilesFolder;
        LangFilesFolder = Utf8ToString(Folder.Native()) + u"/";
        // 3600 is the program's own version: 3601 is newer and stays with the built-in languages,
        // 3599 is one too low and makes a file outdated.
        Write("English.lng", "English", 3600);
        Write("Russian.lng", "Russian", 3601);
        Write("Deutsch.lng", "Deutsch", 3600);
        Write("Aaa-old.lng", "Old", 3599);
        CurrentLocalization()->LoadFromFile(u"English.lng");
    }
    // The old folder is put back after the base class has finished, so its cleanup still sees the
    // test's files. Folder itself lives on until the fixture object is destroyed.
    void TearDown() override
    {
        ORVOSEOptionsDialogTest::TearDown();
        LangFilesFolder = SavedFolder;
    }
    // English.lng and Deutsch.lng get the same version and sections, so the dialog can tell
    // built-in from own only by the file name, the name or the author.
    void Write(const std::string& AFile, const std::string& AName, Integer AVersion)
    {
        std::ofstream(Folder.Native(AFile)) << "[File]\r\nAuthor=Team " << AName << "\r\nName=" << AName
                                            << "\r\nVersionId=" << AVersion
                                            << "\r\n\r\n[OptionsFrameLang]\r\nL2=Built in\r\nL3=Own\r\nL4=Old\r\n";
    }

    TTestFolder Folder{"orvo-langs"};
    UnicodeString SavedFolder;
};

TEST_F(ORVOSEOptionsLanguageTest, LanguagesAreGroupedBuiltInOwnOutdatedAndTheCurrentOneIsFocused)
{
    TORVOOptionsForm::ShowPage(1);
    Pump();
    auto* page = Page<TORVOOptionsFrameLang>(1);
    ASSERT_TRUE(page);
    TORVOLangBox* box = page->LangBox();
    ASSERT_EQ(box->GetItemCount(), 4);
    const char16_t* order[] = {u"English.lng", u"Russian.lng", u"Deutsch.lng", u"Aaa-old.lng"};
    for (Integer i = 0; i < 4; ++i)
        EXPECT_EQ(box->Row(i)->FileName(), order[i]) << i;
    EXPECT_TRUE(box->Row(3)->Outdated()) << "3599 is below the program's 3600";
    EXPECT_FALSE(box->Row(0)->Outdated());
    EXPECT_TRUE(box->Row(2)->UserMade());
    EXPECT_EQ(box->FocusedRow()->FileName(), u"English.lng");
    EXPECT_FALSE(page->CanApply()) << "the current language";
    EXPECT_EQ(page->CodePageBox()->Items()->Strings(0), u"Default");
    EXPECT_EQ(page->CodePageBox()->ItemIndex(), 0);
    EXPECT_FALSE(Dialog()->OkButton()->Enabled());

    // The current language and Enter: nothing reloads, the code page is set.
    page->CodePageBox()->SelectItem(1, true);
    EXPECT_TRUE(Dialog()->OkButton()->Enabled());
    box->SetFocus();
    Headless().TypeKey(VK_RETURN, {});
    Pump();
    // Item 0 of the box is Default, which shifts the list by one: item n stands for CodePage(n -
    // 1), so the selected item 1 gives CodePage(0).
    EXPECT_EQ(DefaultCodePage.load(), CodePages()->CodePage(0));
    EXPECT_EQ(CurrentLocalization()->GetShortFileName(), u"English.lng");
    DefaultCodePage.store(0);

    box->SetFocusedIndex(1, true);
    EXPECT_TRUE(page->CanApply());
    Click(Dialog()->OkButton());
    Pump();
    EXPECT_EQ(CurrentLocalization()->GetShortFileName(), u"Russian.lng");
}

TEST_F(ORVOSEOptionsDialogTest, SkinPagesWriteBackIntoTheRunningSkin)
{
    LoadTemplateProject();
    TORVOOptionsForm::ShowPage(10);
    Pump();
    auto* info = Page<TORVOSESkinInfoForm>(10);
    ASSERT_TRUE(info);
    // A picture of any size becomes the 120 x 90 preview.
    TTestFolder folder;
    {
        // Objects made with New are released through Free, hence the deleter. The inner block ends
        // the bitmap's life before its file is loaded.
        std::unique_ptr<TBitmap, void (*)(TObject*)> picture(New<TBitmap>(), &Free);
        picture->SetPixelFormat(pf24bit);
        // 300 x 40 matches 120 x 90 neither in size nor in proportion, so the preview's size below
        // can come only from a conversion.
        picture->SetSize(300, 40);
        picture->SaveToFile(Utf8ToString(folder.Native("wide.bmp")));
    }
    info->LoadPreview(Utf8ToString(folder.Native("wide.bmp")));
    EXPECT_EQ(info->Preview()->Width(), SkinPreviewWidth);
    EXPECT_EQ(info->Preview()->Height(), SkinPreviewHeight);
    EXPECT_TRUE(info->SaveButton()->Enabled());
    info->SkinNameEdit()->SetText(u"Renamed");
    EXPECT_TRUE(Dialog()->OkButton()->Enabled());

    // Page 10 is left with its new name unsaved. The change waits in the page across the switch,
    // and one press of OK saves page 10 and page 16 together.
    TORVOOptionsForm::ShowPage(16);
    Pump();
    auto* blur = Page<TORVOSESkinBlurBehind>(16);
    ASSERT_TRUE(blur);
    Click(blur->BlurCheckBox());
    blur->SensitivityEdit()->SetValue(40);
    Click(Dialog()->OkButton());
    Pump();
    EXPECT_EQ(SkinEngineManager()->Details()->Name, u"Renamed");
    EXPECT_EQ(SkinEngineManager()->Details()->Preview()->Width(), SkinPreviewWidth);
    EXPECT_TRUE(SkinEngineManager()->Blur()->Enabled());
    EXPECT_EQ(SkinEngineManager()->Blur()->MaskSensitivity(), 40);
    EXPECT_FALSE(Page<TORVOOptionsFrameLang>(1)->PageLoaded()) << "loaded only when shown, so never saved";
}

TEST_F(ORVOSEOptionsDialogTest, SkinPagesShowTheOpenProjectAndWriteOnlyWhatChanged)
{
    LoadTemplateProject();
    TORVOOptionsForm::ShowPage(10);
    Pump();
    auto* info = Page<TORVOSESkinInfoForm>(10);
    ASSERT_TRUE(info);
    // Page 12 is shown so that it is loaded too; page 10 is now hidden but still has to follow
    // ReloadAll.
    TORVOOptionsForm::ShowPage(12);
    Pump();
    // Another project's details, as an opened project brings them.
    TPYXSkinDetails* details = SkinEngineManager()->Details();
    details->Name = u"Other";
    details->Author = u"Other Author";
    const TColor hint = SkinEngineManager()->Theme()->StyleHint()->GetColor(0);
    TORVOSESkinOptionsPage::ReloadAll();
    EXPECT_EQ(info->SkinNameEdit()->Text(), u"Other");
    EXPECT_EQ(info->AuthorEdit()->Text(), u"Other Author");
    EXPECT_FALSE(Dialog()->OkButton()->Enabled()) << "a reload is no change";

    // The author typed; meanwhile the name changes elsewhere (the inspector).
    info->AuthorEdit()->SetText(u"Typed");
    details->Name = u"Renamed Elsewhere";
    // Page 12 still holds the old colour. If OK wrote every loaded page in full, it would
    // overwrite clRed with it.
    SkinEngineManager()->Theme()->StyleHint()->SetColor(0, clRed);
    Click(Dialog()->OkButton());
    Pump();
    EXPECT_EQ(details->Author, u"Typed");
    // The page's name edit still reads Other; saving all fields would bring that name back over
    // Renamed Elsewhere.
    EXPECT_EQ(details->Name, u"Renamed Elsewhere") << "the name was not changed on the page";
    EXPECT_EQ(SkinEngineManager()->Theme()->StyleHint()->GetColor(0), clRed) << "the hints page was not changed";
    SkinEngineManager()->Theme()->StyleHint()->SetColor(0, hint);
}

TEST_F(ORVOSEOptionsDialogTest, ATrayStripWithoutTheFourthIconShowsNoIconForFrameThree)
{
    LoadTemplateProject();
    TORVOOptionsForm::ShowPage(13);
    Pump();
    auto* tray = Page<TORVOSESkinTray>(13);
    ASSERT_TRUE(tray);
    tray->Strip()->SetPixelFormat(pf32bit);
    tray->Strip()->SetSize(48, 16); // three icons of 16 x 16
    // Frame n starts at n * 16: frame 2 covers 32 to 47 and fits, frame 3 would start at 48, the
    // strip's width. Showing frame 2 first proves that the icon is cleared and not just never set.
    tray->ShowFrame(2);
    EXPECT_FALSE(tray->TrayIcon()->Icon()->Empty());
    tray->ShowFrame(3);
    EXPECT_TRUE(tray->TrayIcon()->Icon()->Empty());
}

} // namespace
} // namespace v3
