// The editor's eight option pages in the options dialog, opened from the
// main window's commands with a settings file in a scratch profile: the page
// tree they make, the editor and editing pages with the user's file
// association in a scratch XDG home, the skin pages on the running skin's
// objects, and the language page over a languages folder of its own.
#include <filesystem>

#include "NUX/Base/NUX.Classes.StringList.h"
#include "NUX/Controls/NUX.UI.Dialogs.File.h"
#include "NUX/Controls/NUX.UI.Editors.ComboBox.Check.h"
#include "NUX/Controls/NUX.UI.Editors.ComboBox.h"
#include "NUX/Controls/NUX.UI.Editors.Memo.h"
#include "NUX/Controls/NUX.UI.Editors.Spin.h"
#include "NUX/Controls/NUX.UI.Editors.Text.h"
#include "NUX/Controls/NUX.UI.MagnifierGlass.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.Groups.h"
#include "SkinEditor/ORVOSE.CopyPaste.h"
#include "SkinEditor/ORVOSE.DesignDesktop.Guidelines.h"
#include "SkinEditor/ORVOSE.DesignDesktop.h"
#include "SkinEditor/ORVOSE.EditorControls.h"
#include "SkinEditor/ORVOSE.SkinRuntime.Manager.h"
#include "SkinEditor/Options/ORVOOptionsDialog.h"
#include "SkinEditor/Options/ORVOOptionsFrameLang.h"
#include "SkinEditor/Options/ORVOSE.FileAssociation.h"
#include "SkinEditor/Options/ORVOSE.Options.Dialogs.h"
#include "SkinEditor/Options/ORVOSE.Options.Editor.h"
#include "SkinEditor/Options/ORVOSE.Options.Skin.h"
#include "SkinEngine/Controls/PYX.Controls.h"
#include "SkinEngine/Document/PYX.Skins.h"
#include "SkinEngine/Providers/PYX.Binding.h"
#include "SkinEngine/Runtime/PYX.Layout.Container.h"
#include "SkinEngine/Runtime/PYX.Layout.DockSite.h"
#include "SkinEngine/Runtime/PYX.Manager.Theme.h"
#include "SkinEngine/Runtime/PYX.Manager.h"
#include "SkinEngine/Runtime/PYX.Scene.Controller.h"
#include "SkinEngine/Runtime/PYX.Scene.h"
#include "platform/os/CodePages.h"
#include "tests/SkinEditor/ORVOSE.MainTestSupport.h"

namespace {

// Reads the file as it stands on the disk, without the zero bytes, so that keys and values can be
// looked for as plain ASCII. A missing file gives an empty string, because the stream then yields
// nothing.
std::string OptionsPagesSettingsText()
{
    std::ifstream in(StringToUtf8(CoreConfigFile()->FileName()), std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), {}};
    std::erase(bytes, '\0');
    return bytes;
}

} // namespace

// Joins the main window, the running skin and the options dialog, and replaces whatever would ask
// the user something. The colour, file and texture dialogs note how they were called and answer
// from the fields at the end of the class, so a test sets PickAnswer or FileAnswer before it
// clicks.
class TOptionsPagesTest : public TMainFormTest {
protected:
    void SetUp() override
    {
        TMainFormTest::SetUp();
        StartUnits({&PYXBindingUnit, &PYXLayoutUnit, &PYXControlsUnit, &PYXLayoutContainerUnit, &PYXSceneUnit,
                    &PYXLayoutDockSiteUnit, &PYXSceneControllerUnit, &PYXManagerThemeUnit, &PYXManagerUnit,
                    &ORVOOptionsDialogUnit});
        // Takes the place of the base fixture's Runtime, so that the pages work on the engine's
        // manager, the same object the tests read back.
        SkinRuntime = std::make_unique<TORVOSESkinRuntimeManager>(SkinEngineManager());
        SetORVOSESkinRuntime(SkinRuntime.get());
        // Redirects the user's data and config folders into the scratch folder, so that the
        // association never touches the real home. The 1 overwrites a value that is already set.
        setenv("XDG_DATA_HOME", (Dir / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (Dir / "config").c_str(), 1);
        SetOptionsDialogErrorProc([this](const UnicodeString& AText) { Errors.push_back(AText); });
        ORVOSEOptionsPageDialogs().PickColor = [this](TColor& AColor, const UnicodeString&) {
            // Notes the colour the dialog would have opened on before replacing it with the
            // answer; true stands for OK.
            Picked.push_back(AColor);
            AColor = PickAnswer;
            return true;
        };
        ORVOSEOptionsPageDialogs().ExecuteFile = [this](TNUXFileDialog* ADialog, bool ASave) {
            FileDialogs.push_back({ADialog->Filter(), ASave, ADialog->SaveDialogAutoExt(),
                                   ADialog->Options().Contains(ofOverwritePrompt)});
            // An empty answer plays a cancelled dialog. The call has been noted by then in either
            // case.
            if (FileAnswer.empty())
                return false;
            ADialog->SetFileName(FileAnswer);
            return true;
        };
        ORVOSEOptionsPageDialogs().EditTexture = [this](TPersistent*) {
            ++TextureDialogs;
            return false;
        };
        // Comes last, so that the window finds the runtime, the folders and the replaced dialogs
        // in place.
        MakeForm();
    }
    void TearDown() override
    {
        // The window goes first, because its pages use the callbacks and the runtime that are
        // taken away next.
        FreeForm();
        ResetORVOSEOptionsPageDialogs();
        SetOptionsDialogErrorProc({});
        // Put back before the reset, or the global pointer would refer to a destroyed manager.
        SetORVOSESkinRuntime(&Runtime);
        SkinRuntime.reset();
        // The tests change this manager's details, fonts and settings; clearing it keeps them from
        // the next test.
        SkinEngineManager()->Clear();
        TMainFormTest::TearDown();
    }
    TORVOOptionsForm* Dialog() const { return OptionsDialog(); }
    template <class T>
    T* Page(Integer AID) const
    {
        // Gives null for an unknown ID and also for a page of another class than T, so one check
        // in the test covers both.
        TORVOOptionsMenuItem* item = Dialog()->Menu->FindByID(AID);
        return item ? dynamic_cast<T*>(FindControl(item->WindowHandle())) : nullptr;
    }
    void Apply()
    {
        // A failed assertion leaves only this helper, not the test that called it, which runs on.
        ASSERT_TRUE(Dialog()->btnApply->Enabled()) << "a change was flagged";
        Dialog()->btnApply->Click();
        Pump();
    }
    static std::vector<UnicodeString> Captions(TNUXTreeListNode* ANode)
    {
        std::vector<UnicodeString> result;
        for (Integer i = 0; i < ANode->ChildrenCount(); ++i)
            result.push_back(ANode->Children(i)->Caption());
        return result;
    }

    // The state of a file dialog at the moment it would have been shown, after the page had set it
    // up.
    struct TFileDialogCall {
        UnicodeString Filter;
        bool Save, AutoExt, OverwritePrompt;
    };
    std::unique_ptr<TORVOSESkinRuntimeManager> SkinRuntime;
    std::vector<UnicodeString> Errors;
    std::vector<TColor> Picked;
    TColor PickAnswer = 0;
    std::vector<TFileDialogCall> FileDialogs;
    UnicodeString FileAnswer;
    Integer TextureDialogs = 0;
};

TEST_F(TOptionsPagesTest, TheMainWindowRegistersTheEightPagesAndItsCommandsOpenThem)
{
    // The test registers nothing itself; the pages came with the main window that SetUp made.
    ASSERT_EQ(OptionsFrames()->Count(), 8);
    EXPECT_TRUE(Form->acOptions->Enabled());
    // Opens the dialog straight on the page for embedded fonts, whose ID is 11.
    Form->acEmbededFonts->Execute();
    Pump();
    ASSERT_NE(Dialog(), nullptr);
    using V = std::vector<UnicodeString>;
    TNUXTreeListNode* root = Dialog()->Menu->RootNode();
    EXPECT_EQ(Captions(root), (V{u"Skin Information", u"Editor"})) << "top pages in registration order";
    // Children are sorted by caption, unlike the top pages.
    EXPECT_EQ(Captions(root->Children(0)), (V{u"Blur Behind", u"Embedded Fonts", u"Hints", u"Tray Icons"}));
    EXPECT_EQ(Captions(root->Children(1)), (V{u"Editing", u"Language"}));
    EXPECT_EQ(Dialog()->Menu->FocusedItem()->ID(), 11);
    EXPECT_TRUE(Dialog()->btnAbout->Enabled()) << "the About button has the about box";
    Dialog()->btnLang->Click();
    EXPECT_EQ(Dialog()->Menu->FocusedItem()->ID(), 1);

    // The dialog is already open, so the command only moves it to another page.
    Form->acDescription->Execute();
    EXPECT_EQ(Dialog()->Menu->FocusedItem()->ID(), 10);
    // The page container stretches every page over itself.
    auto* info = Page<TORVOSESkinInfoForm>(10);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->BoundsRect(), Dialog()->Container->ClientRect());
    Dialog()->btnCancel->Click();
    Pump();
    Form->acOptions->Execute();
    EXPECT_EQ(Dialog()->Menu->FocusedItem()->ID(), 10) << "the page shown last";

    // The dialog is open at this point, so freeing the window has to take it down together with
    // the eight registrations.
    FreeForm();
    EXPECT_EQ(OptionsDialog(), nullptr) << "the window's pages go with it";
    EXPECT_EQ(OptionsFrames()->Count(), 0);
}

TEST_F(TOptionsPagesTest, TheEditorPageSetsTheProjectManagerAndTheUsersAssociation)
{
    ShowOptionsDialog(14);
    Pump();
    auto* page = Page<TORVOSESkinEditorOptions>(14);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->cbProjects->Items()->Count(), 3);
    EXPECT_FALSE(page->CB1->Checked()) << "nothing is associated in a new home";
    EXPECT_FALSE(Dialog()->btnApply->Enabled()) << "loading flags nothing";

    page->edOutputPath->SetText(Utf8ToString((Dir / "out").string()));
    // Tells the page of the new choice, as a choice by the user would; the page has to hear of it
    // to flag a change.
    page->cbProjects->SetItemIndexWithNotify(2, false);
    page->CB1->Click();
    Apply();
    TORVOSEProjectManager* manager = Form->ProjectManager();
    EXPECT_EQ(manager->BuildOutputPath(), Utf8ToString((Dir / "out/").string())) << "with one trailing delimiter";
    EXPECT_EQ(manager->DefaultProjectIndex(), 2) << "Blank";
    // A new object is asked, so the answer comes from what is registered and not from what the
    // page remembers.
    EXPECT_TRUE(TORVOSEFileAssociation().Registered());
    EXPECT_TRUE(std::filesystem::exists(Dir / "data/applications/orvose.desktop"));
    const std::string settings = OptionsPagesSettingsText();
    EXPECT_NE(settings.find("DefaultProjectIndex=2"), std::string::npos) << "Apply wrote the owner's keys";
    EXPECT_NE(settings.find("BuildOutputPath=" + (Dir / "out/").string()), std::string::npos);
    EXPECT_TRUE(page->CB1->Checked()) << "reloaded from what is registered";

    // The box was on after the reload, so this click takes the association away again.
    page->CB1->Click();
    Apply();
    EXPECT_FALSE(TORVOSEFileAssociation().Registered());
    EXPECT_FALSE(std::filesystem::exists(Dir / "data/applications/orvose.desktop")) << "what we added is gone";
    EXPECT_TRUE(Errors.empty());

    // A config folder that is a file: the change fails, is said, and the
    // box shows the real state again.
    setenv("XDG_CONFIG_HOME", (Dir / "config-file").c_str(), 1);
    // Nothing can be created below a plain file, not even by root, whereas a folder without write
    // permission would not stop root. The temporary stream closes at the end of the statement, so
    // the file is there before the click.
    std::ofstream(Dir / "config-file") << "not a folder";
    page->CB1->Click();
    Apply();
    ASSERT_EQ(Errors.size(), 1u);
    // Only the start is compared, since the rest of the message gives the cause and may differ
    // between systems.
    EXPECT_TRUE(Errors[0].starts_with(u"The association of project files could not be changed: ")) << StringToUtf8(Errors[0]);
    EXPECT_FALSE(page->CB1->Checked());
    EXPECT_FALSE(Dialog()->btnApply->Enabled()) << "the other settings were saved";

    // An empty output folder stays empty.
    page->edOutputPath->SetText({});
    Apply();
    EXPECT_EQ(manager->BuildOutputPath(), u"");
}

TEST_F(TOptionsPagesTest, TheEditingPageSetsTheDesktopTheLoupeAndTheCloneOffset)
{
    ShowOptionsDialog(15);
    Pump();
    auto* page = Page<TORVOSEOptionsEditingFrame>(15);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->CB5->Checked(), TORVOSECloneHelper::OffsetClonnedElements);
    // The two buttons get different answers, so a mix-up between the guidelines' colour and the
    // grid's would show.
    PickAnswer = TColor(0x00123456);
    page->btnColor3->Click();
    ASSERT_EQ(Picked.size(), 1u);
    EXPECT_EQ(Picked[0], ORVOSEDefaultGuidelinesColor) << "opened on the guidelines' colour";
    PickAnswer = TColor(0x00654321);
    page->btnColor2->Click();
    page->CB5->Click();
    page->CB4->Click();
    // Read after the click but before Apply. The desktop still has its old value at this time, so
    // the opposite of it is what Apply has to bring.
    const bool sizing = !Form->DesignDesktop->AllowUseSizingPoints();
    Apply();
    EXPECT_EQ(Form->DesignDesktop->Guidelines()->Color(), TColor(0x00123456));
    EXPECT_EQ(Form->seZoom->Style()->ColorGridLine()->AsColor(), TColor(0x00654321));
    EXPECT_EQ(Form->DesignDesktop->AllowUseSizingPoints(), sizing);
    // The box was on when the page loaded, so one click turns the setting off.
    EXPECT_FALSE(TORVOSECloneHelper::OffsetClonnedElements);
    const std::string settings = OptionsPagesSettingsText();
    EXPECT_NE(settings.find("OffsetClonnedElements=0"), std::string::npos);
    // The setting is static and would otherwise stay off for the tests that follow.
    TORVOSECloneHelper::OffsetClonnedElements = true;
}

TEST_F(TOptionsPagesTest, TheInformationPageWritesTheRunningSkinsDetailsAndManifest)
{
    TPYXManager* manager = SkinEngineManager();
    manager->SkinDetails()->SetName(u"Night");
    // Set before the dialog opens, because the page takes its values from the manifest when it
    // loads.
    manager->SkinManifest()->SetSupportedScaleFactors({sf100, sf200});
    manager->SkinManifest()->SetAutoAdjustForInBetweenScaleFactors(false);
    ShowOptionsDialog(10);
    Pump();
    auto* page = Page<TORVOSESkinInfoForm>(10);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->edSkinName->Text(), u"Night");
    // The group is on because the manifest lists scale factors; with an empty set it stands for
    // none.
    EXPECT_TRUE(page->GB3->CheckBoxState());
    TNUXCheckComboBoxItems* items = page->ccbSupportedScaleFactors->Items();
    ASSERT_EQ(items->Count(), 12);
    EXPECT_EQ(items->GetItem(1)->Text(), u"125%");
    // The dpi is the percentage of 96: 96 x 1.25 = 120 and 96 x 1.75 = 168.
    EXPECT_EQ(ORVOSEScaleFactorDisplayText(sf125), u"125% / 120 dpi");
    EXPECT_EQ(ORVOSEScaleFactorDisplayText(sf175), u"175% / 168 dpi");
    // The two factors set above are item 0 (100 %) and item 4 (200 %). Item 1 (125 %) was not in
    // the set.
    EXPECT_TRUE(items->GetItem(0)->Checked());
    EXPECT_FALSE(items->GetItem(1)->Checked());
    EXPECT_TRUE(items->GetItem(4)->Checked());
    EXPECT_FALSE(page->CB3->Checked());
    EXPECT_FALSE(page->bSave->Enabled()) << "no preview to save";

    // A 640 x 480 picture becomes a 120 x 90 preview.
    const std::filesystem::path picture = Dir / "big.bmp";
    {
        // The inner block destroys the stream and so closes the file before the page opens it.
        TBitmap big;
        big.SetPixelFormat(pf24bit);
        big.SetSize(640, 480);
        TFileStream stream(Utf8ToString(picture.string()), fmCreate);
        big.SaveToStream(&stream);
    }
    FileAnswer = Utf8ToString(picture.string());
    page->bOpen->Click();
    // The picture is scaled to fit and keeps its proportions: 120 / 640 = 0.1875, and 480 x 0.1875
    // = 90.
    EXPECT_EQ(page->Preview()->Width(), 120);
    EXPECT_EQ(page->Preview()->Height(), 90);
    EXPECT_TRUE(page->bSave->Enabled());

    // Saving: the dialog gives the name its ".bmp" before it asks about
    // overwriting, and the file is written whole.
    FileAnswer = Utf8ToString((Dir / "shot.bmp").string());
    page->bSave->Click();
    // The first call was the one for opening the picture, so the save dialog is at index 1.
    ASSERT_EQ(FileDialogs.size(), 2u);
    EXPECT_EQ(FileDialogs[1].Filter, u"Bitmap Image (*.bmp)|*.bmp;");
    EXPECT_TRUE(FileDialogs[1].Save && FileDialogs[1].AutoExt && FileDialogs[1].OverwritePrompt);
    // The extension is added and not exchanged: "shot.png" becomes "shot.png.bmp". The filter
    // index 1 means the first filter, as file dialogs count from 1.
    EXPECT_EQ(NUXFileDialogApplyExtension(FileDialogs[1].Filter, 1, u"shot.png"), u"shot.png.bmp")
        << "the name the dialog confirms ends in .bmp";
    TBitmap saved;
    {
        TFileStream stream(FileAnswer, fmOpenRead);
        saved.LoadFromStream(&stream);
    }
    EXPECT_EQ(saved.Width(), 120);

    // The group unchecked: no scale factors, and both adjustments on.
    page->GB3->SetCheckBoxState(false);
    page->edSkinName->SetText(u"Day");
    Apply();
    EXPECT_EQ(manager->SkinDetails()->Name(), u"Day");
    EXPECT_EQ(manager->SkinDetails()->Preview()->Width(), 120);
    EXPECT_TRUE(manager->SkinManifest()->SupportedScaleFactors().Empty());
    // This was set to false at the start of the test; switching the group off turns it on again.
    EXPECT_TRUE(manager->SkinManifest()->AutoAdjustForInBetweenScaleFactors());
    EXPECT_TRUE(manager->SkinManifest()->AutoAdjustForUnsupportedScaleFactors());

    // Checked again with 125 % alone and the boxes as the user left them.
    page->GB3->SetCheckBoxState(true);
    // Leaves one item checked and clears the others, whatever the reload after Apply has put
    // there.
    for (Integer i = 0; i < items->Count(); ++i)
        items->GetItem(i)->SetChecked(i == 1);
    // The last Apply turned this adjustment on, and the reload may have checked the box. Clicking
    // only a checked box makes sure that it ends up off.
    if (page->CB3->Checked())
        page->CB3->Click();
    page->CB1->Click();
    Apply();
    EXPECT_EQ(manager->SkinManifest()->SupportedScaleFactors(), TPYXScaleFactors{sf125});
    EXPECT_FALSE(manager->SkinManifest()->AutoAdjustForInBetweenScaleFactors());
}

TEST_F(TOptionsPagesTest, TheHintsFontsTrayAndBlurPagesEditTheirCopiesAndWriteThemBack)
{
    TPYXManager* manager = SkinEngineManager();
    TNUXStyleHint* hint = manager->SkinTheme()->StyleHint();
    // Set before the dialog opens, since the page works on a copy taken when it loads.
    hint->ColorText()->SetAsColor(TColor(0x000000FF));
    ShowOptionsDialog(12);
    Pump();
    auto* hints = Page<TORVOSESkinHintsForm>(12);
    ASSERT_NE(hints, nullptr);
    EXPECT_EQ(hints->Hints->Items()->Items(1)->Color(), TColor(0x000000FF)) << "item 1 is the text";
    PickAnswer = TColor(0x0000FF00);
    // Calls the list's handler as a click on the row would, and the colour comes from PickAnswer.
    hints->Hints->OnItemClick(hints->Hints, hints->Hints->Items()->Items(1));
    Apply();
    // Read through the pointer taken before Apply: the theme's own hint style has changed, and no
    // new object has taken its place.
    EXPECT_EQ(hint->ColorText()->AsColor(), TColor(0x0000FF00));

    // Fonts: removing the only one disables both buttons.
    Dialog()->SelectPage(11);
    auto* fonts = Page<TORVOSESkinFontsForm>(11);
    ASSERT_NE(fonts, nullptr);
    EXPECT_FALSE(fonts->bClear->Enabled());
    // Adds the font by its path, past the file dialog. The test needs the DejaVu font at this
    // place.
    fonts->AddFont(u"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
    ASSERT_EQ(fonts->ListView->RootNode()->ChildrenCount(), 1);
    EXPECT_TRUE(fonts->bClear->Enabled());
    EXPECT_FALSE(fonts->bRemoveFont->Enabled()) << "no row focused";
    fonts->ListView->SetFocusedNode(fonts->ListView->RootNode()->Children(0));
    EXPECT_TRUE(fonts->bRemoveFont->Enabled());
    Apply();
    // The engine's list gets the font only with Apply; until then it is in the page's copy.
    ASSERT_EQ(manager->SkinFonts()->Count(), 1);
    EXPECT_NE(manager->SkinFonts()->Items(0)->Data(), nullptr) << "the copy keeps the font's data";
    // The page loads again after Apply and fills its rows anew, so the focus has to be set once
    // more before the button can remove anything.
    fonts->ListView->SetFocusedNode(fonts->ListView->RootNode()->Children(0));
    fonts->bRemoveFont->Click();
    EXPECT_FALSE(fonts->bRemoveFont->Enabled());
    EXPECT_FALSE(fonts->bClear->Enabled());
    Apply();
    EXPECT_EQ(manager->SkinFonts()->Count(), 0);

    // Tray: a cancelled texture dialog still counts as a change.
    Dialog()->SelectPage(13);
    auto* tray = Page<TORVOSESkinTray>(13);
    ASSERT_NE(tray, nullptr);
    EXPECT_FALSE(Dialog()->btnApply->Enabled());
    tray->B1->Click();
    EXPECT_EQ(TextureDialogs, 1);
    EXPECT_TRUE(Dialog()->btnApply->Enabled());
    // No expectation follows; switching the test on and off again only has to run without an
    // exception.
    tray->btnTest->SetCheckBoxState(true);
    tray->btnTest->SetCheckBoxState(false);

    // Blur: the box switches the controls and goes into the settings.
    Dialog()->SelectPage(16);
    auto* blur = Page<TORVOSESkinBlurBehind>(16);
    ASSERT_NE(blur, nullptr);
    // The blur is off in the cleared manager, so the controls that depend on it start out
    // disabled.
    EXPECT_FALSE(blur->seSensitivity->Enabled());
    blur->cbBlurBehind->Click();
    EXPECT_TRUE(blur->seSensitivity->Enabled());
    EXPECT_TRUE(blur->imDisplay->Visible());
    blur->seSensitivity->SetValue(40);
    // One Apply covers both pages, the tray page with its pending change and this one.
    Apply();
    EXPECT_TRUE(manager->BlurSettings()->Enabled());
    EXPECT_EQ(manager->BlurSettings()->MaskSensitivity(), 40);
}

TEST_F(TOptionsPagesTest, TheLanguagePageGroupsTheFilesAndSetsTheCodePageAfterTheLanguage)
{
    // Writes a small language file with a name, a version and a code page. The captions L2 to L4
    // are the same in each file, so the groups read alike whichever language is current.
    const auto writeLanguage = [this](const char* AName, const char* ATitle, Integer AVersion, Integer ACodePage) {
        std::ofstream(Program / "Langs" / AName) << "[File]\nName=" << ATitle << "\nAuthor=Team\nVersionId=" << AVersion
                                                 << "\nANSICP=" << ACodePage << "\n[OptionsFrameLang]\nL2=Main\nL3=More\nL4=Old\n";
    };
    // The version alone does not decide the group: Francais has 4600 like Russian and English but
    // comes under "More". Deutsch with 4500 comes under "Old".
    writeLanguage("Russian.lng", "Russkiy", 4600, 1251);
    writeLanguage("English.lng", "English", 4600, 1252);
    writeLanguage("Deutsch.lng", "Deutsch", 4500, 1252);
    writeLanguage("Francais.lng", "Francais", 4600, 1252);
    // A UTF-16 byte order mark followed by half a character. The file still gets a row, with an
    // empty name, among the old ones.
    std::ofstream(Program / "Langs" / "Broken.lng") << "\xFF\xFE\xFF";
    // Loaded before the dialog opens, so that the page has a current language to focus.
    CurrentLocalization()->LoadFromFile(u"English.lng");
    ShowOptionsDialog(1);
    Pump();
    auto* page = Page<TORVOOptionsFrameLang>(1);
    ASSERT_NE(page, nullptr);
    TNUXTreeListNode* root = page->LangBox->RootNode();
    std::vector<std::pair<UnicodeString, UnicodeString>> rows;
    for (Integer i = 0; i < root->ChildrenCount(); ++i)
        rows.push_back({root->Children(i)->Values(0), page->LangBox->GroupCaption(
                                                          static_cast<TORVOLangBoxItem*>(root->Children(i))->GroupRank())});
    using R = std::vector<std::pair<UnicodeString, UnicodeString>>;
    // The groups come first and the names are sorted within each, so the empty name stands before
    // "Deutsch".
    EXPECT_EQ(rows, (R{{u"English", u"1. Main"}, {u"Russkiy", u"1. Main"}, {u"Francais", u"2. More"},
                       {u"", u"3. Old"}, {u"Deutsch", u"3. Old"}}));
    EXPECT_EQ(page->LangBox->Selected()->FileName(), u"English.lng") << "the current language is focused";
    EXPECT_FALSE(Dialog()->btnApply->Enabled());

    // A code page alone: the language stays, the code page is set.
    ASSERT_GT(page->cbCodePage->Items()->Count(), 1);
    EXPECT_EQ(page->cbCodePage->Items()->Strings(0), u"Default");
    // The list keeps the code page number itself in the object slot, so the number is cast to a
    // pointer only to be compared and is never followed. Index 0 is "Default" and a missing entry
    // gives -1, so the check below for more than 0 proves that 1250 was found.
    const Integer index = page->cbCodePage->IndexOfObject(reinterpret_cast<TObject*>(NativeInt(1250)));
    ASSERT_GT(index, 0);
    page->cbCodePage->SetItemIndexWithNotify(index, false);
    Apply();
    EXPECT_EQ(DefaultCodePage.load(), 1250u);
    // The short name shows that setting a code page alone did not load another language file.
    EXPECT_EQ(CurrentLocalization()->ShortFileName(), u"English.lng");

    // Another language: it loads first, and the page's code page wins over
    // the file's.
    for (Integer i = 0; i < root->ChildrenCount(); ++i)
        if (static_cast<TORVOLangBoxItem*>(root->Children(i))->FileName() == u"Russian.lng")
            page->LangBox->SetFocusedNode(root->Children(i));
    EXPECT_TRUE(Dialog()->btnApply->Enabled());
    Apply();
    EXPECT_EQ(CurrentLocalization()->ShortFileName(), u"Russian.lng");
    // Russian.lng names 1251. Had the page set its code page before loading the language, the
    // file's value would stand here instead of 1250.
    EXPECT_EQ(DefaultCodePage.load(), 1250u);
    // Counts for the whole process, so it is put back for the tests that follow.
    DefaultCodePage = 0;
}
