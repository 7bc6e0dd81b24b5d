#include "SkinEditor/Dialogs/ORVOSE.Dialogs.Localizations.h"

#include <gtest/gtest.h>

#include <vector>

#include "Core/ORVO.Core.Config.h"
#include "NUX/Base/NUX.FileFormats.INI.h"
#include "NUX/Controls/NUX.UI.Dialogs.h"
#include "NUX/Controls/NUX.UI.Editors.ComboBox.h"
#include "NUX/Controls/NUX.UI.TreeList.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.PopupMenu.h"
#include "SkinEngine/Document/PYX.Skins.h"
#include "SkinEngine/Runtime/PYX.Manager.Classes.h"
#include "tests/NUX/Controls/DialogTestSupport.h"
#include "tests/support/TestFolder.h"

namespace {

// The running skin's texts as a runtime keeps them.
class TLocalizationsTestSkin : public IORVOSESkinLocalizations {
public:
    // Hands out the member itself, so what Apply writes can be read directly from
    // Skin.Localizations.
    TPYXCustomLocalizations* CustomLocalizations() override { return &Localizations; }
    std::vector<UnicodeString> LanguageNames() override
    {
        std::vector<UnicodeString> names;
        // The order is deliberately not alphabetical, so sorted columns show that the dialog sorts
        // them. A language is listed only if the skin holds texts for it.
        for (const char16_t* name : {u"Russian.lng", u"English.lng", u"German.lng"})
            if (Localizations.Find(name))
                names.push_back(name);
        return names;
    }
    // Counts the calls, so a test can tell that Apply relocalizes exactly once.
    void Relocalize() override { ++Relocalized; }

    TPYXCustomLocalizations Localizations;
    int Relocalized = 0;
};

class ORVOSELocalizationsTest : public TNUXUITest {
protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        StartUnits({&NUXMUIUnit, &NUXUIButtonsUnit, &NUXUIDialogsUnit});
        // The configuration lives in the test's own folder, so settings that the dialog saves do
        // not reach the user's files.
        CoreConfigInitialize(Folder.Dir());
        SetORVOSESkinLocalizations(&Skin);
        Application->SetOnIdle(TIdleEvent(&Script, &TDialogScript::Idle));
    }
    void TearDown() override
    {
        Application->SetOnIdle({});
        // The dialog goes while the skin is still registered and the configuration still open,
        // because its settings section has to be in the configuration once it has been freed.
        FreeAndNil(Dialog);
        SetORVOSESkinLocalizations(nullptr);
        CoreConfigFinalize();
        TNUXUITest::TearDown();
    }
    // Opens the dialog on the texts the skin holds now and keeps it in Dialog for TearDown to
    // free. Calling it twice without freeing Dialog in between would lose the first one.
    TORVOSELocalizationsEditorDialog* Open()
    {
        Dialog = New<TORVOSELocalizationsEditorDialog>(nullptr);
        Dialog->LoadFromRunningSkin();
        return Dialog;
    }
    // Needs Open first and an index below Rows().
    TNUXTreeListNode* Row(Integer AIndex) const { return Dialog->tlTable->RootNode()->Children(AIndex); }
    Integer Rows() const { return Dialog->tlTable->RootNode()->ChildrenCount(); }

    TTestFolder Folder;
    TLocalizationsTestSkin Skin;
    TDialogScript Script;
    TORVOSELocalizationsEditorDialog* Dialog = nullptr;
};

TEST_F(ORVOSELocalizationsTest, ASkinWithoutTextsOpensWithAnEnglishColumn)
{
    Open();
    // The ID column plus one language: a skin without languages still gets an English column to
    // write in.
    EXPECT_EQ(Dialog->tlTable->Columns()->Count(), 2);
    EXPECT_EQ(Dialog->tlTable->Columns()->GetItem(1)->Caption(), u"English");
    EXPECT_EQ(Dialog->cbLanguages->Text(), u"English");
    EXPECT_FALSE(Dialog->Modified());
    EXPECT_FALSE(Dialog->btnApply->Enabled());
    EXPECT_EQ(Dialog->MaxID(), 0);
}

TEST_F(ORVOSELocalizationsTest, ARunningSkinWithLanguagesButNoTextsOpensAColumnEach)
{
    // The program's languages, while the skin keeps no texts of its own.
    struct TLanguagesOnly : IORVOSESkinLocalizations {
        // A null here means that the skin has no texts of its own, so the columns can come only
        // from LanguageNames.
        TPYXCustomLocalizations* CustomLocalizations() override { return nullptr; }
        std::vector<UnicodeString> LanguageNames() override { return {u"German.lng", u"English.lng"}; }
        void Relocalize() override {}
    } languagesOnly;
    SetORVOSESkinLocalizations(&languagesOnly);
    Open();
    ASSERT_EQ(Dialog->tlTable->Columns()->Count(), 3);
    EXPECT_EQ(Dialog->tlTable->Columns()->GetItem(1)->Caption(), u"English");
    EXPECT_EQ(Dialog->tlTable->Columns()->GetItem(2)->Caption(), u"German");
    EXPECT_EQ(Rows(), 0);
    // The dialog is freed before the skin is switched back, and the switch is needed because
    // languagesOnly ends with this test.
    FreeAndNil(Dialog);
    SetORVOSESkinLocalizations(&Skin);
}

TEST_F(ORVOSELocalizationsTest, LinesLoadPerLanguageAndTheNextIDFollowsTheLargestNumber)
{
    Skin.Localizations.Add(u"Russian")->WriteString(u"SkinCustoms", u"7", u"Семь");
    TNUXIniFile* english = Skin.Localizations.Add(u"English");
    english->WriteString(u"SkinCustoms", u"7", u"Seven");
    english->WriteString(u"SkinCustoms", u"x", u"Odd");
    Skin.Localizations.SetDefaultLanguage(u"Russian.lng");
    Open();
    ASSERT_EQ(Dialog->tlTable->Columns()->Count(), 3);
    EXPECT_EQ(Dialog->tlTable->Columns()->GetItem(1)->Caption(), u"English") << "names sorted";
    EXPECT_EQ(Dialog->tlTable->Columns()->GetItem(2)->Caption(), u"Russian");
    EXPECT_EQ(Dialog->cbLanguages->Text(), u"Russian");
    ASSERT_EQ(Rows(), 2);
    // The order of the rows "7" and "x" is not part of what is tested, so the row is picked by its
    // ID.
    TNUXTreeListNode* seven = Row(0)->Values(0) == u"7" ? Row(0) : Row(1);
    EXPECT_EQ(seven->Values(1), u"Seven");
    EXPECT_EQ(seven->Values(2), u"Семь");
    EXPECT_EQ(Dialog->MaxID(), 7) << "\"x\" counts as 0";
    // The largest ID is 7, so the new line gets 8 and is appended as the third row.
    Dialog->AddLine();
    EXPECT_EQ(Row(2)->Values(0), u"8");
    EXPECT_TRUE(Dialog->Modified());
}

TEST_F(ORVOSELocalizationsTest, ApplyReplacesTheSkinsTextsAndDropsEmptyCells)
{
    TNUXIniFile* english = Skin.Localizations.Add(u"English");
    english->WriteString(u"SkinCustoms", u"1", u"Play");
    english->WriteString(u"SkinCustoms", u"2", u"Stop");
    Skin.Localizations.Add(u"German")->WriteString(u"SkinCustoms", u"1", u"Spielen");
    Open();
    // The name is given with its extension here, while the column is looked up and captioned
    // without it.
    ASSERT_TRUE(Dialog->AddLanguage(u"Russian.lng"));
    TNUXTreeListColumn* russian = Dialog->LanguageColumn(u"Russian");
    ASSERT_NE(russian, nullptr);
    Row(0)->SetValues(russian->Index(), u"Играть");
    // Value 1 belongs to English, the first language after sorting, and row 1 is ID 2, so this
    // empties "Stop".
    Row(1)->SetValues(1, u"");
    // Removing a language only hides its column, so Apply has to leave hidden columns out.
    Dialog->RemoveLanguage(Dialog->LanguageColumn(u"German"));
    Dialog->cbLanguages->SetText(u"Russian");
    Dialog->Apply();
    EXPECT_EQ(Skin.Relocalized, 1);
    EXPECT_FALSE(Dialog->Modified());
    EXPECT_EQ(Skin.Localizations.DefaultLanguage(), u"Russian.lng");
    EXPECT_EQ(Skin.Localizations.Find(u"German.lng"), nullptr) << "a removed language is not applied";
    // Looked up again instead of reusing the earlier pointer, so the test does not depend on Apply
    // keeping the same object.
    TNUXIniFile* written = Skin.Localizations.Find(u"English.lng");
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written->ReadString(u"SkinCustoms", u"1", u""), u"Play");
    EXPECT_FALSE(written->ExistsKey(u"SkinCustoms", u"2")) << "an empty cell removes the key";
    ASSERT_NE(Skin.Localizations.Find(u"Russian.lng"), nullptr);
    EXPECT_EQ(Skin.Localizations.Find(u"Russian.lng")->ReadString(u"SkinCustoms", u"1", u""), u"Играть");
}

TEST_F(ORVOSELocalizationsTest, LanguageNamesAreCheckedAsTheirDialogsAsk)
{
    Open();
    EXPECT_FALSE(Dialog->IsNewLanguageNameValid(u"english")) << "letter case alone is refused";
    EXPECT_FALSE(Dialog->IsNewLanguageNameValid(u"   "));
    // The spaces around a name are ignored, which is also why a name of spaces alone counts as
    // empty above.
    EXPECT_TRUE(Dialog->IsNewLanguageNameValid(u" German "));
    EXPECT_FALSE(Dialog->AddLanguage(u"English")) << "shown already";

    TNUXTreeListColumn* english = Dialog->LanguageColumn(u"English");
    EXPECT_TRUE(Dialog->RenameLanguage(english, u"ENGLISH")) << "a change of letter case alone is allowed";
    EXPECT_EQ(english->Caption(), u"ENGLISH");
    EXPECT_EQ(Dialog->cbLanguages->Items()->Strings(0), u"ENGLISH");
    // Renaming to the very same text is no change and returns false.
    EXPECT_FALSE(Dialog->RenameLanguage(english, u"ENGLISH"));

    // The ID column and one language always stay.
    Dialog->RemoveLanguage(english);
    // English was the only language shown, so the call had no effect. Once German is there, the
    // same call hides it.
    EXPECT_TRUE(english->Visible());
    ASSERT_TRUE(Dialog->AddLanguage(u"German"));
    Dialog->RemoveLanguage(english);
    EXPECT_FALSE(english->Visible());
    EXPECT_EQ(Dialog->cbLanguages->Items()->Count(), 1);
    // The existing column comes back rather than a second one being made, so the pointer taken
    // earlier is still valid.
    EXPECT_TRUE(Dialog->AddLanguage(u"ENGLISH")) << "a hidden column is shown again";
    EXPECT_TRUE(english->Visible());
}

TEST_F(ORVOSELocalizationsTest, ExportSavesTheColumnAndReportsAFailedSave)
{
    TNUXIniFile* english = Skin.Localizations.Add(u"English");
    english->WriteString(u"SkinCustoms", u"3", u"Next");
    Open();
    const UnicodeString target = Folder.Path("English.lng");
    EXPECT_TRUE(Dialog->ExportColumn(Dialog->LanguageColumn(u"English"), target));
    // A fresh object reads the file back, so the check covers what was written to disk and not
    // what is in memory.
    TPYXObjectPtr<TNUXIniFile> back(New<TNUXIniFile>(target));
    EXPECT_EQ(back->ReadString(u"SkinCustoms", u"3", u""), u"Next");

    bool reported = false;
    // Saving into a folder that does not exist must fail and show a message. The step closes it
    // with OK, and reported stays false if no such message came up.
    Script.Steps = {[&] {
        if (TNUXButton* ok = DialogButton(TNUXDialogsStrs::ButtonCaptions[mbOK])) {
            reported = true;
            ok->Click();
        }
    }};
    EXPECT_FALSE(Dialog->ExportColumn(Dialog->LanguageColumn(u"English"), Folder.Path("missing/English.lng")));
    EXPECT_TRUE(reported);
}

TEST_F(ORVOSELocalizationsTest, ImportOfAShownLanguageAsksFirst)
{
    Open();
    TPYXObjectPtr<TNUXIniFile> source(New<TNUXIniFile>());
    source->WriteString(u"SkinCustoms", u"5", u"Imported");
    // The file name gives the language. English is already shown in a newly opened dialog, so this
    // import has to ask before it overwrites.
    source->SaveToFile(Folder.Path("English.lng"));
    Script.Steps = {[] { DialogButton(TNUXDialogsStrs::ButtonCaptions[mbNo])->Click(); }};
    Dialog->ImportFile(Folder.Path("English.lng"));
    EXPECT_EQ(Rows(), 0);
    // The first answer used up the script, so it starts again for the second question.
    Script.Next = 0;
    Script.Steps = {[] { DialogButton(TNUXDialogsStrs::ButtonCaptions[mbYes])->Click(); }};
    Dialog->ImportFile(Folder.Path("English.lng"));
    ASSERT_EQ(Rows(), 1);
    EXPECT_EQ(Row(0)->Values(1), u"Imported");
    EXPECT_EQ(Dialog->MaxID(), 5);
}

TEST_F(ORVOSELocalizationsTest, TheColumnMenuOffersWhatItsTargetAllows)
{
    Open();
    TNUXTreeListColumn* english = Dialog->LanguageColumn(u"English");
    struct {
        TNUXTreeListColumn* Column;
        bool Export, Rename, Remove;
    } cases[] = {
        {nullptr, false, false, false},
        {Dialog->tlTable->Columns()->GetItem(0), false, false, false}, // the ID column is no language
        {english, false, true, false},                                 // no rows to export, one language
    };
    for (const auto& c : cases) {
        // The menu items are enabled afresh for the column passed in. A null column, as when the
        // click hits no column, allows nothing.
        Dialog->PrepareLanguagesMenu(c.Column);
        EXPECT_EQ(Dialog->miExport->Enabled(), c.Export);
        EXPECT_EQ(Dialog->miLanguageRename->Enabled(), c.Rename);
        EXPECT_EQ(Dialog->miLanguageRemove->Enabled(), c.Remove);
    }
    // With one row there is something to export, and with a second language English may be
    // removed.
    Dialog->AddLine();
    Dialog->AddLanguage(u"German");
    Dialog->PrepareLanguagesMenu(english);
    EXPECT_EQ(Dialog->MenuTarget(), english);
    EXPECT_TRUE(Dialog->miExport->Enabled());
    EXPECT_TRUE(Dialog->miLanguageRemove->Enabled());
}

TEST_F(ORVOSELocalizationsTest, OneDialogAtATimeThatForgetsItselfWhenFreed)
{
    // This returns with the dialog still open, so no script is needed. The second call must bring
    // up the same object instead of creating another.
    TORVOSELocalizationsEditorDialog::Execute(0);
    TORVOSELocalizationsEditorDialog* first = TORVOSELocalizationsEditorDialog::Instance();
    ASSERT_NE(first, nullptr);
    TORVOSELocalizationsEditorDialog::Execute(0);
    EXPECT_EQ(TORVOSELocalizationsEditorDialog::Instance(), first);
    // The dialog is not kept in the fixture's Dialog, so the test frees it itself. Freeing must
    // clear Instance(), or the next Execute would use a dead pointer.
    Free(first);
    EXPECT_EQ(TORVOSELocalizationsEditorDialog::Instance(), nullptr);
    EXPECT_TRUE(CoreConfigFile()->ExistsSection(u"ORVOSELocalizationsEditor"));
}

} // namespace
