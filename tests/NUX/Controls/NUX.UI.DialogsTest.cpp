/*
 * Checks the message, progress, input, selection, exception and language dialogs and the function
 * that works out a percentage. Modal dialogs block their caller, so their tests queue steps in
 * Script, which the idle event runs while the dialog is up. Steps pushed behind ones that have
 * already run are simply the next to go, so Script.Next needs no reset there. The progress dialog
 * is not modal and is driven directly with Pump. The dialog texts are static and shared by all
 * tests, so the teardown puts them back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "NUX/Controls/NUX.UI.Dialogs.h"
#include "NUX/Base/NUX.Classes.StringList.h"
#include "NUX/Controls/NUX.UI.Editors.ComboBox.h"
#include "NUX/Controls/NUX.UI.Editors.ComboBox.Image.h"
#include "NUX/Controls/NUX.UI.Editors.Text.h"
#include "NUX/Controls/NUX.UI.Images.h"
#include "NUX/Controls/NUX.UI.ProgressBars.h"
#include "NUX/UI/NUX.UI.Labels.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "tests/NUX/Controls/DialogTestSupport.h"
#include "tests/support/TestData.h"
#include "tests/support/TestFolder.h"

namespace {

// Provides the host window and binds Script to the idle event, as the modal tests need.
class NUXDialogsTest : public TNUXUITest {
protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        StartUnits({&NUXMUIUnit, &NUXUIPopupMenuUnit, &NUXUIButtonsUnit, &NUXUIDialogsUnit});
        MakeHost(400, 300);
        Application->SetOnIdle(TIdleEvent(&Script, &TDialogScript::Idle));
    }
    void TearDown() override
    {
        // Detached first, because the event points into this fixture.
        Application->SetOnIdle({});
        // Both calls are needed: one empties the loaded language, the other restores the static
        // texts that were copied from it. Without them translated captions would leak into later
        // tests.
        CurrentLocalization()->Clear();
        TNUXDialogsStrs::ResetLocalization();
        TNUXUITest::TearDown();
    }
    // Collects the captions in button order, which is also the order that the default index refers
    // to.
    static std::vector<UnicodeString> Captions(TNUXMessageTaskDialog* ADialog)
    {
        std::vector<UnicodeString> captions;
        for (Integer i = 0; i < ADialog->Buttons()->Count(); ++i)
            captions.push_back(ADialog->Buttons()->GetItem(i)->Caption());
        return captions;
    }
    TDialogScript Script;
};

TEST_F(NUXDialogsTest, FlagsChooseKindCaptionButtonsAndDefault)
{
    // Default is the index of the default button, counted from 0.
    struct TCase {
        Integer Flags;
        TMsgDlgType Kind;
        TTaskDialogIcon Icon;
        std::vector<UnicodeString> Buttons;
        Integer Default;
    };
    // The flags follow the Windows MB_ layout: the last hex digit picks the buttons, the one
    // before it the icon and kind, the third the default. So 0x35 gives Retry and Cancel with the
    // warning icon. In 0x203 the third digit selects button index 2, Cancel, but 0x201 has just
    // two buttons, so the same digit falls back to the first.
    const TCase cases[] = {
        {0x23, mtConfirmation, tdiInformation, {u"&Yes", u"&No", u"Cancel"}, 0},
        {0x104, mtCustom, tdiNone, {u"&Yes", u"&No"}, 1},
        {0x201, mtCustom, tdiNone, {u"OK", u"Cancel"}, 0},
        {0x203, mtCustom, tdiNone, {u"&Yes", u"&No", u"Cancel"}, 2},
        {0x35, mtWarning, tdiWarning, {u"&Retry", u"Cancel"}, 0},
        {0x12, mtError, tdiError, {u"&Abort", u"&Retry", u"&Ignore"}, 0},
        {0x40, mtInformation, tdiInformation, {u"OK"}, 0},
    };
    for (const TCase& c : cases) {
        TNUXMessageTaskDialog* d = New<TNUXMessageTaskDialog>(u"text", u"", c.Flags);
        EXPECT_EQ(d->Kind(), c.Kind) << c.Flags;
        EXPECT_EQ(d->MainIcon(), c.Icon) << c.Flags;
        // The caption passed in is empty, so the one for the kind is used.
        EXPECT_EQ(d->Caption(), TNUXDialogsStrs::MsgBoxCaptions[c.Kind]) << c.Flags;
        EXPECT_EQ(Captions(d), c.Buttons) << c.Flags;
        EXPECT_EQ(d->Buttons()->DefaultButton(), d->Buttons()->GetItem(c.Default)) << c.Flags;
        Free(d);
    }
    // A caption that is given wins over the one for the kind.
    TNUXMessageTaskDialog* d = New<TNUXMessageTaskDialog>(u"text", u"Mine", 0x23);
    EXPECT_EQ(d->Caption(), u"Mine");
    Free(d);
    // The loop compares against this same table, so one literal text pins its content.
    EXPECT_EQ(TNUXDialogsStrs::MsgBoxCaptions[mtConfirmation], u"Confirm");
}

TEST_F(NUXDialogsTest, MessageBoxRunsModallyAndAnswersThePressedButton)
{
    Integer level = -1;
    Script.Steps = {[&] {
        // Read while the box is up. It has to be at least 1 here and back at 0 after the call.
        level = Application->ModalLevel();
        ASSERT_NE(Screen->ActiveForm(), nullptr);
        EXPECT_EQ(Screen->ActiveForm()->Caption(), u"Confirm");
        // The icon has no accessor used here, so it is found by its type among the form's
        // controls.
        TNUXImage* icon = nullptr;
        for (Integer i = 0; i < Screen->ActiveForm()->ControlCount(); ++i)
            if (auto* image = dynamic_cast<TNUXImage*>(Screen->ActiveForm()->Controls(i)))
                icon = image;
        ASSERT_NE(icon, nullptr);
        auto* picture = dynamic_cast<TNUXImagePictureImageList*>(icon->Picture());
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->ImageIndex(), 2) << "the information picture";
        EXPECT_EQ(picture->Images()->Count(), 3);
        TNUXButton* no = DialogButton(u"&No");
        ASSERT_NE(no, nullptr);
        no->Click();
    }};
    // The click on No closes the box and becomes the return value.
    EXPECT_EQ(NUXMessageBox(0, u"Replace the file?", u"", 0x23), IDNO);
    EXPECT_FALSE(Script.RanOut);
    EXPECT_GE(level, 1);
    EXPECT_EQ(Application->ModalLevel(), 0);

    // Esc answers Cancel; a dialog without Cancel keeps it open.
    Script.Steps.push_back([] { Headless().TypeKey(VK_ESCAPE); });
    // The first step has already run, so the one just pushed is the next in line.
    EXPECT_EQ(NUXMessageBox(0, u"Go on?", u"", MB_YESNOCANCEL), IDCANCEL);

    // Without a presenter nothing can be shown.
    TCustomTaskDialog::SetPresenter({});
    // 0 is none of the button answers, and the modal level must not stay raised after the failed
    // call.
    EXPECT_EQ(NUXMessageBox(0, u"text", u"", 0), 0);
    EXPECT_EQ(Application->ModalLevel(), 0);
}

TEST_F(NUXDialogsTest, EnterPressesTheDefaultButton)
{
    Script.Steps = {[] { Headless().TypeKey(VK_RETURN); }};
    // MB_DEFBUTTON2 makes No the default. If the flag were lost, Enter would answer Yes.
    EXPECT_EQ(NUXMessageBox(0, u"Delete?", u"", MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_FALSE(Script.RanOut);
}

TEST_F(NUXDialogsTest, LocalizationKeepsTextsThatTheLanguageLacks)
{
    TNUXLocalization* lang = CurrentLocalization();
    lang->WriteString(u"CommonDialogs", u"L2", u"Mit Unterordnern");
    // The text is split at each bar and the parts are matched to the buttons by position. Part 0
    // is &Ja, part 1 is empty, part 2 is OK, and eight bars later part 10 is &Hilfe.
    lang->WriteString(u"CommonDialogs", u"BS", u"&Ja||OK||||||||&Hilfe");
    lang->WriteString(u"CommonDialogs", u"MsgBoxCaptions", u"Warnung");
    // Writing to the localization changes no caption yet; this call copies the entries into the
    // static texts.
    TNUXDialogsStrs::ApplyLocalization();
    EXPECT_EQ(TNUXDialogsStrs::FolderBrowserCaption, u"Browse Folder") << "no L1: kept";
    EXPECT_EQ(TNUXDialogsStrs::SubFoldersCaption, u"Mit Unterordnern");
    EXPECT_EQ(TNUXDialogsStrs::NewFolderCaption, u"New Folder");
    EXPECT_EQ(TNUXDialogsStrs::ButtonCaptions[mbYes], u"&Ja");
    EXPECT_EQ(TNUXDialogsStrs::ButtonCaptions[mbNo], u"&No") << "an empty part keeps";
    EXPECT_EQ(TNUXDialogsStrs::ButtonCaptions[mbHelp], u"&Hilfe");
    // Close lies behind the last part of the list, so it keeps its text just as an empty part
    // does.
    EXPECT_EQ(TNUXDialogsStrs::ButtonCaptions[mbClose], u"&Close");
    EXPECT_EQ(TNUXDialogsStrs::MsgBoxCaptions[mtWarning], u"Warnung");
    // The list held one part, which went to the warning, so the error caption stays.
    EXPECT_EQ(TNUXDialogsStrs::MsgBoxCaptions[mtError], u"Error");
    // A second language replaces only what it has.
    lang->Clear();
    lang->WriteString(u"CommonDialogs", u"L1", u"Ordner");
    TNUXDialogsStrs::ApplyLocalization();
    EXPECT_EQ(TNUXDialogsStrs::FolderBrowserCaption, u"Ordner");
    // This text still comes from the first language. Applying does not go back to the defaults
    // first; ResetLocalization does that.
    EXPECT_EQ(TNUXDialogsStrs::SubFoldersCaption, u"Mit Unterordnern");
}

TEST_F(NUXDialogsTest, ProgressDialogShowsPercentAndCancelsWithoutClosing)
{
    auto* dialog = New<TNUXProgressDialog>(Host);
    int cancels = 0;
    // The event binds an object and a method, so a small local type counts the calls through a
    // pointer to the outer variable.
    struct TSink {
        int* Count;
        void Cancel(TObject*) { ++*Count; }
    } sink{&cancels};
    dialog->SetOnCancel(TNotifyEvent(&sink, &TSink::Cancel));
    dialog->SetTextCaption(u"Saving");
    dialog->SetTextProgress(u"Please wait");
    dialog->Show();
    // The dialog is shown without a modal loop, so pending messages are handled here by hand.
    Pump();
    EXPECT_EQ(dialog->Caption(), u"Saving");
    EXPECT_EQ(dialog->ProgressBar()->Progress(), 0);
    EXPECT_EQ(dialog->TextLabel()->Caption(), u"Please wait");
    EXPECT_TRUE(dialog->CancelButton()->Enabled());

    // This is 2 to the power of 32, the first value that no longer fits in 32 unsigned bits. Cut
    // down to 32 bits, both numbers passed below would be 0.
    const Int64 g4 = Int64(1) << 32;
    dialog->SetShowProgressInCaption(true);
    dialog->Progress(3 * g4, 4 * g4, u"cover.png");
    // Three of four units are 75 percent. The same call also replaces the label text.
    EXPECT_EQ(dialog->ProgressBar()->Progress(), 75);
    EXPECT_EQ(dialog->TextLabel()->Caption(), u"cover.png");
    // The caption shows the raw position and total in front of the text set earlier, not the
    // percentage.
    EXPECT_EQ(dialog->Caption(), u"[12884901888/17179869184] Saving");

    // The window's close button cancels once and leaves it open.
    dialog->Close();
    Pump();
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(dialog->Visible());
    // The disabled button marks that a cancel is already under way, so the second Close below is
    // not counted again.
    EXPECT_FALSE(dialog->CancelButton()->Enabled());
    dialog->Close();
    EXPECT_EQ(cancels, 1);
    // Close never hid the dialog, so the test has to free it.
    Free(dialog);
}

TEST_F(NUXDialogsTest, InputQueryKeepsOKForValidInputOnly)
{
    // The values have three different types: text, whole number and fraction.
    std::vector<Variant> values{Variant(u"a"), Variant(2), Variant(1.5)};
    bool okEnabled = true;
    // Refuses only the text 2 in the second field, which is exactly its starting value. The input
    // is therefore invalid from the moment the dialog opens.
    auto rejectSecond = [](TObject*, Integer AIndex, const UnicodeString& AText, bool& AValid) {
        AValid = AIndex != 1 || AText != u"2";
    };
    Script.Steps = {[&] {
                        TNUXButton* ok = DialogButton(u"OK");
                        ASSERT_NE(ok, nullptr);
                        // Taken before any typing, so it shows that the starting values are
                        // checked too.
                        okEnabled = ok->Enabled();
                        // OK is disabled, so Enter must leave the dialog open for the next step to
                        // cancel it.
                        Headless().TypeKey(VK_RETURN);
                    },
                    [] { Headless().TypeKey(VK_ESCAPE); }};
    EXPECT_FALSE(TNUXInputQueryDialog::Execute(u"Values", {u"Text", u"Count", u"Scale"}, values, Host, rejectSecond));
    EXPECT_FALSE(okEnabled);
    EXPECT_FALSE(Script.RanOut) << "Esc closed it, Enter did not";

    std::vector<Variant> one{Variant(1)};
    // Each prompt needs a value. Two prompts with one value throw, and no step is queued for a
    // dialog here.
    EXPECT_THROW(TNUXInputQueryDialog::Execute(u"Values", {u"a", u"b"}, one, Host), EArgumentException);

    // A valid value comes back on OK.
    UnicodeString name = u"cover";
    Script.Steps.push_back([] {
        auto* form = static_cast<TNUXInputQueryDialog*>(Screen->ActiveForm());
        form->Editor(0)->SetText(u"back");
        Headless().TypeKey(VK_RETURN);
    });
    // This overload takes a single text by reference, and it holds the new value after OK.
    EXPECT_TRUE(TNUXInputQueryDialog::Execute(u"Name", u"File name", name, Host));
    EXPECT_EQ(name, u"back");
}

TEST_F(NUXDialogsTest, SelectQueryNeedsAChosenLine)
{
    TNUXStringList* lines = New<TNUXStringList>();
    // -1 means that no line is chosen.
    Integer index = -1;
    bool comboEnabled = true, okEnabled = true;
    Script.Steps = {[&] {
        auto* form = static_cast<TNUXSelectQueryDialog*>(Screen->ActiveForm());
        comboEnabled = form->GetComboBox()->Enabled();
        okEnabled = form->ButtonOK()->Enabled();
        // OK cannot be pressed with an empty list, so the result is set directly to end the
        // dialog.
        form->SetModalResult(mrCancel);
    }};
    EXPECT_FALSE(TNUXSelectQueryDialog::Execute(u"Pick", u"Skin", lines, index, Host));
    EXPECT_FALSE(comboEnabled);
    EXPECT_FALSE(okEnabled);

    lines->Add(u"Light");
    lines->Add(u"Dark");
    Script.Steps.push_back([&] {
        auto* form = static_cast<TNUXSelectQueryDialog*>(Screen->ActiveForm());
        // The list has lines now, but index is still -1, so OK has to wait for a choice.
        okEnabled = form->ButtonOK()->Enabled();
        // The notifying setter acts like a user's choice, which is what enables OK.
        form->GetComboBox()->SetItemIndexWithNotify(1, false);
        EXPECT_TRUE(form->ButtonOK()->Enabled());
        Headless().TypeKey(VK_RETURN);
    });
    EXPECT_TRUE(TNUXSelectQueryDialog::Execute(u"Pick", u"Skin", lines, index, Host));
    EXPECT_FALSE(okEnabled);
    EXPECT_EQ(index, 1);
    // The test created the list and used it for both calls, so it is freed only here.
    Free(lines);
}

TEST_F(NUXDialogsTest, PromptsAndEditorsStackInOrderAboveTheButtons)
{
    std::vector<Variant> values{Variant(u"cover"), Variant(2)};
    // Filled in this order: the second prompt, the first editor, the second editor, the OK button.
    // The checks below refer to these positions.
    std::vector<Integer> tops;
    Script.Steps = {[&] {
        auto* form = static_cast<TNUXInputQueryDialog*>(Screen->ActiveForm());
        // The prompt label is found by its caption, whereas the editors can be reached by index.
        for (Integer i = 0; i < form->ControlCount(); ++i)
            if (auto* label = dynamic_cast<TNUXLabel*>(form->Controls(i)); label && label->Caption() == u"Count")
                tops.push_back(label->Top());
        tops.push_back(form->Editor(0)->Top());
        tops.push_back(form->Editor(1)->Top());
        tops.push_back(form->ButtonOK()->Top());
        form->SetModalResult(mrCancel);
    }};
    TNUXInputQueryDialog::Execute(u"Values", {u"File name", u"Count"}, values, Host);
    // A label that was not found would shift the other entries, so the count is checked before
    // they are used.
    ASSERT_EQ(tops.size(), 4u);
    EXPECT_LT(tops[1], tops[0]) << "the first editor above the second prompt";
    EXPECT_LT(tops[0], tops[2]);
    // Together the checks demand this order from the top: first editor, second prompt, second
    // editor, OK.
    EXPECT_LT(tops[2], tops[3]);
}

TEST_F(NUXDialogsTest, ExceptionDisplayShowsTheInnermostMessage)
{
    // Throws an exception with the given message, wraps it in a second one and returns what
    // InnermostMessage finds in the pair.
    auto nested = [](const UnicodeString& AInner) {
        try {
            try {
                throw EArgumentException(AInner);
            } catch (...) {
                // This has to run inside the handler, because it attaches the exception being
                // handled to the new one.
                std::throw_with_nested(EInvalidOperation(u"Could not save the skin"));
            }
        } catch (const Exception& e) {
            return TNUXExceptionMessageDialog::InnermostMessage(e);
        }
        return UnicodeString();
    };
    EXPECT_EQ(nested(u"Disk full"), u"Disk full");
    EXPECT_EQ(nested(u""), u"Could not save the skin") << "an empty inner message keeps the outer one";
    EXPECT_EQ(TNUXExceptionMessageDialog::InnermostMessage(Exception(u"plain")), u"plain");

    UnicodeString text;
    // The box takes its caption from the application title, which is cleared again after the call.
    Application->SetTitle(u"Skin editor");
    Script.Steps = {[&] {
        TForm* form = Screen->ActiveForm();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->Caption(), u"Skin editor");
        EXPECT_NE(DialogButton(u"OK"), nullptr);
        Headless().TypeKey(VK_RETURN);
        // Set last on purpose: a failed ASSERT leaves the lambda early, and text then stays empty.
        text = u"shown";
    }};
    Application->ShowException(Exception(u"boom"));
    Application->SetTitle(u"");
    EXPECT_EQ(text, u"shown");
    EXPECT_FALSE(Script.RanOut);
}

TEST_F(NUXDialogsTest, LanguageDialogListsEveryFileByNameAndLoadsTheChosenOne)
{
    TTestFolder langs("orvo-langs");
    // LangFilesFolder is global, so its value is kept here and put back at the end.
    const UnicodeString savedFolder = LangFilesFolder;
    LangFilesFolder = langs.Dir();
    TMemoryStream ico;
    ico.LoadFromFile(Utf8ToString(TestDataFolder()) + u"/gfx/pattern.ico");
    struct TLang {
        const char* File;
        const char16_t* Name;
        Integer Id;
        bool GoodIcon;
    };
    // The numbers in the file names run in another order than the language names, which shows that
    // the list is sorted by the latter. Only the German file gets a bad icon.
    for (const TLang& l : {TLang{"1-en.lng", u"English", 0x409, true}, TLang{"2-de.lng", u"Deutsch", 0x407, false},
                           TLang{"3-fr.lng", u"français", 0x40C, true}}) {
        auto* file = New<TNUXIniFile>();
        file->WriteString(u"File", u"Name", l.Name);
        file->WriteInteger(u"File", u"LangId", l.Id);
        file->WriteObject(u"File", u"Icon", [&](TStream* stream) {
            if (l.GoodIcon)
                stream->WriteBuffer(ico.Memory(), ico.Size());
            else
                stream->WriteBuffer("\0\0\1\0\xFF\xFF", 6); // an ICO header that claims too much
        });
        file->SaveToFile(langs.Path(l.File));
        Free(file);
    }
    // A file that is no language file at all.
    std::ofstream(langs.Native("4-broken.lng"), std::ios::binary) << std::string("\xFF\xFE[Fi\0le\x01", 10);

    // The value is copied at once, since setenv may invalidate the pointer. After that the pointer
    // only tells whether the variable was set.
    const char* savedMessages = std::getenv("LC_MESSAGES");
    const std::string messages = savedMessages ? savedMessages : "";
    // Set before the dialog is created, because the preselected language is checked below without
    // running it.
    setenv("LC_MESSAGES", "de_DE.UTF-8", 1);
    auto* dialog = New<TNUXLanguageDialog>(Host);
    TNUXImageComboBoxItems* items = dialog->Editor()->Items();
    std::vector<UnicodeString> names;
    std::vector<Integer> images;
    for (Integer i = 0; i < items->Count(); ++i) {
        names.push_back(items->GetItem(i)->Text());
        images.push_back(items->GetItem(i)->ImageIndex());
    }
    // The broken file is still listed, under its file name without the extension. These positions
    // are also the ones used for images below, so images[1] belongs to Deutsch.
    EXPECT_EQ(names, (std::vector<UnicodeString>{u"4-broken", u"Deutsch", u"English", u"français"}));
    EXPECT_EQ(images[1], -1) << "a damaged icon: listed without image";
    EXPECT_GE(images[2], 0);
    EXPECT_GE(images[3], 0);
    EXPECT_EQ(dialog->Editor()->SelectedItem()->Text(), u"Deutsch") << "the user's interface language";
    Free(dialog);

    setenv("LC_MESSAGES", "ja_JP.UTF-8", 1);
    Script.Steps = {[] {
                        auto* form = dynamic_cast<TNUXLanguageDialog*>(Screen->ActiveForm());
                        ASSERT_NE(form, nullptr);
                        EXPECT_EQ(form->Editor()->SelectedItem()->Text(), u"English") << "no Japanese: English";
                        // Index 3 in the sorted list is français.
                        form->Editor()->SetItemIndex(3);
                    },
                    [] { Headless().TypeKey(VK_RETURN); }};
    TNUXLanguageDialog::Execute(Host->Handle());
    EXPECT_FALSE(Script.RanOut);
    // Closing with Enter loads the chosen file, so the current localization now reports its name
    // and language id.
    EXPECT_EQ(CurrentLocalization()->ShortFileName(), u"3-fr.lng");
    EXPECT_EQ(CurrentLocalization()->LangID(), 0x40C);

    // A variable that was not set before is removed again, which is not the same as leaving it
    // empty.
    if (savedMessages)
        setenv("LC_MESSAGES", messages.c_str(), 1);
    else
        unsetenv("LC_MESSAGES");
    LangFilesFolder = savedFolder;
}

TEST(NUXProgressPercentTest, SixtyFourBitPositionsGiveTheirShare)
{
    struct TCase {
        Int64 Position, Total;
        Integer Percent;
    };
    const Int64 g4 = Int64(1) << 32;
    // A total of 0 gives 0 at position 0 and 100 beyond it. Positions below 0 or above the total
    // are held to 0 and 100. The largest values would overflow if simply multiplied by 100.
    // INT64_MAX is odd, so its integer half is just under 50 percent, and rounding down gives 49.
    const TCase cases[] = {{0, 0, 0},          {5, 0, 100},        {1, 4, 25},          {g4, 2 * g4, 50},
                           {g4, g4, 100},      {3 * g4, 4 * g4, 75}, {-5, 10, 0},        {20, 10, 100},
                           {INT64_MAX, INT64_MAX, 100}, {INT64_MAX / 2, INT64_MAX, 49}};
    for (const TCase& c : cases)
        EXPECT_EQ(NUXProgressPercent(c.Position, c.Total), c.Percent) << c.Position << "/" << c.Total;
}

} // namespace
