// The dialogs as real X11 windows. ctest runs them as the entry NUXDialogsX11
// on the display ORVO_TEST_DISPLAY names; by hand:
//   ORVO_BACKEND=x11 DISPLAY=:99 ORVO_SCREENSHOT_DIR=/tmp/shots
//   test_NUX_Controls --gtest_filter='NUXDialogsX11Test.*'
// (one command line).
// Keys go through the message loop as the display delivers them; each dialog
// is written to ORVO_SCREENSHOT_DIR when that is set. Elsewhere they skip.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "NUX/Base/NUX.Classes.MessageWindow.h"
#include "NUX/Base/NUX.Classes.StringList.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/Base/NUX.Threading.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/Base/NUX.Utils.Shell.h"
#include "NUX/Controls/NUX.UI.Dialogs.File.h"
#include "NUX/Controls/NUX.UI.Editors.ColorPicker.h"
#include "NUX/Controls/NUX.UI.Editors.Text.h"
#include "NUX/Controls/NUX.UI.ObjectInspector.h"
#include "NUX/Controls/NUX.UI.ShellBrowseDialog.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.Animation.h"
#include "NUX/UI/NUX.UI.BaseControls.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.Forms.h"
#include "NUX/UI/NUX.UI.PopupMenu.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "platform/os/Sync.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Input.h"
#include "platform/win/MessageCore.h"
#include "platform/win/WindowTree.h"
#include "platform/win/x11/X11Backend.h"
#include "tests/support/X11TestInput.h"
#include "tests/support/X11TestSupport.h"
#include "tests/platform/os/XdgTestSupport.h"

namespace fs = std::filesystem;

namespace {

// Depth-first search through nested containers. At each level a child is tested as a button before
// its own children are searched. The caption must match exactly, ampersand included, and a null
// parent gives null.
TNUXButton* FindButton(TWinControl* AParent, const UnicodeString& ACaption)
{
    for (Integer i = 0; AParent && i < AParent->ControlCount(); ++i) {
        if (auto* b = dynamic_cast<TNUXButton*>(AParent->Controls(i)); b && b->Caption() == ACaption)
            return b;
        if (auto* w = dynamic_cast<TWinControl*>(AParent->Controls(i)))
            if (TNUXButton* b = FindButton(w, ACaption))
                return b;
    }
    return nullptr;
}

// The visible modal forms other than AExcept: the message boxes above it.
std::vector<TCustomForm*> ModalFormsBut(TCustomForm* AExcept)
{
    // With AExcept null no form is left out, so a caller whose own dialog has already closed
    // counts every visible modal form.
    std::vector<TCustomForm*> forms;
    for (Integer i = 0; i < Screen->FormCount(); ++i)
        if (TCustomForm* form = Screen->Forms(i);
            form != AExcept && form->Visible() && form->FormState().Contains(fsModal))
            forms.push_back(form);
    return forms;
}

// X keysyms of the keys these tests press besides characters.
constexpr unsigned X11KeyReturn = 0xFF0D, X11KeyEscape = 0xFF1B;

// A script step returning false is tried again later, and true moves on to the next one. The
// dialogs block in their own message loop, so a test queues its steps first, then opens the
// dialog, and the steps run from inside that call. RanOut marks a script that got stuck.
class NUXDialogsX11Test : public testing::Test {
protected:
    void SetUp() override
    {
        ORVO_SKIP_WITHOUT_X11();
        // TearDown looks at X11Unit from this list to learn whether SetUp got past the skip.
        StartUnits({&X11Unit, &FormsUnit, &NUXUtilsCommonUnit, &NUXClassesMessageWindowUnit, &NUXClassesTimerUnit,
                    &NUXThreadingUnit, &NUXObjectLinksUnit, &NUXUIResourcesUnit, &NUXUIAnimationUnit,
                    &NUXUIBaseControlsUnit, &NUXUIFormsUnit, &NUXUtilsShellUnit, &NUXMUIUnit, &NUXUIPopupMenuUnit,
                    &NUXUIButtonsUnit, &NUXUIDialogsUnit});
        Script.Install();
        Work = Sandbox.Root + "/home/work";
        fs::create_directories(Work + "/skins/dark");
        // One byte is enough: the save test only needs the name to be taken.
        std::ofstream(Work + "/cover.png") << "x";
    }
    void TearDown() override
    {
        // googletest calls TearDown after a skipped SetUp too, and then there are no units to
        // stop.
        if (!IsUnitStarted(&X11Unit))
            return;
        // Cleared while the units are still up, so that no idle callback outlives the script and
        // the test locals its steps capture.
        Application->SetOnIdle({});
        StopUnits();
    }

    // Declared first, so it is built before the script and destroyed after it.
    TXdgSandbox Sandbox;
    std::string Work;
    TX11TestScript Script;
};

// The typed name is "cover", which does not exist; the automatic extension makes it cover.png,
// which does. The question therefore appears only if the check runs on the completed name.
TEST_F(NUXDialogsX11Test, SaveDialogAsksBeforeReplacingTheFinalName)
{
    auto* dialog = New<TNUXFileDialog>(nullptr);
    dialog->SetFilter(u"Portable Network Graphics (*.png)|*.png;|All files|*.*;");
    // Entry 1 is the PNG one, the source of the extension that ends up in FileName.
    dialog->SetFilterIndex(1);
    dialog->SetInitialDir(Utf8ToString(Work));
    dialog->SetSaveDialogAutoExt(true);
    bool asked = false;
    Script.Steps = {[] {
                        auto* form = Shown<TNUXFileDialogForm>();
                        if (!form)
                            return false;
                        form->NameEdit()->SetText(u"cover");
                        X11Screenshot("file-dialog");
                        // Posted, not handled here: the step can return before the dialog acts on
                        // Return and opens its question.
                        PostKey(VK_RETURN, form->NameEdit()->Handle());
                        return true;
                    },
                    [&] {
                        TForm* box = nullptr; // whichever form comes first in the list
                        // Recognises the message box by its Yes button, since the file dialog is
                        // visible at the same time. The ampersand is part of the caption.
                        for (Integer i = 0; i < Screen->FormCount() && !box; ++i)
                            if (Screen->Forms(i)->Visible() && FindButton(Screen->Forms(i), u"&Yes"))
                                box = Screen->Forms(i);
                        if (!box)
                            return false;
                        asked = true;
                        X11Screenshot("message-box");
                        FindButton(box, u"&Yes")->Click();
                        return true;
                    }};
    ASSERT_TRUE(dialog->Execute(true, 0));
    EXPECT_FALSE(Script.RanOut);
    EXPECT_TRUE(asked);
    EXPECT_EQ(dialog->FileName(), Utf8ToString(Work + "/cover.png"));
    Free(dialog);
}

// A person who opens the dialog from the program's window and types a path
// the moment it shows, a key about every tenth of a second, through the
// display and the window manager.
TEST_F(NUXDialogsX11Test, APathTypedRightAwayIntoTheOpenDialogOpensTheProject)
{
    // The keys below are injected through the XTest extension, so without it the script could only
    // stall.
    ASSERT_NE(X11TestInputDisplay(), nullptr) << "XTest";
    // This folder lies beside Work, not in it. Work has a skins folder of its own, so a path
    // resolved against the initial directory instead of the home directory would miss the project.
    fs::create_directories(Sandbox.Root + "/home/skins");
    std::ofstream(Sandbox.Root + "/home/skins/mine.ovk4proj") << "x";
    auto* window = New<TNUXForm>(nullptr, 0);
    window->SetBounds(100, 100, 600, 400);
    window->SetCaption(u"Skin Editor");
    window->Show();
    // Owned by the window, which frees it at the end of the test.
    auto* dialog = New<TNUXFileDialog>(window);
    dialog->SetFilter(u"ORVOSE Project (*.ovk4proj)|*.ovk4proj;");
    dialog->SetOptions(dialog->Options() | TNUXFileDialogOptions{ofFileMustExist});
    dialog->SetInitialDir(Utf8ToString(Work));
    const std::string typed = "~/skins/mine.ovk4proj";
    UnicodeString shownBeforeReturn;
    size_t messages = 0;
    bool opened = false;
    // Waits until the window manager has activated the window, then opens the dialog from within
    // the step. Execute returns only when the dialog closes, so the typing steps run nested inside
    // this one, and opened is set after them.
    Script.Steps.push_back([&] {
        if (GetActiveWindow() != window->Handle())
            return false;
        opened = dialog->Execute(false, window->Handle());
        return true;
    });
    // Sends the first character as soon as the form is shown, deliberately without waiting for the
    // edit to have focus. A key lost during opening would show up as a missing "~" in
    // shownBeforeReturn.
    Script.Steps.push_back([&] {
        if (!Shown<TNUXFileDialogForm>())
            return false;
        X11TestTypeCharacter(typed[0]);
        return true;
    });
    // One character per step lets the message loop run between keys. The index is captured by
    // value because the steps run long after this loop has ended.
    for (size_t i = 1; i < typed.size(); ++i)
        Script.Steps.push_back([&, i] {
            X11TestTypeCharacter(typed[i]);
            return true;
        });
    // The text is read before Return is sent, as the form may be gone afterwards.
    Script.Steps.push_back([&] {
        shownBeforeReturn = Shown<TNUXFileDialogForm>()->NameEdit()->Text();
        X11Screenshot("open-dialog-typed");
        X11TestKey(X11KeyReturn, true);
        X11TestKey(X11KeyReturn, false);
        return true;
    });
    // Once the dialog has gone, closing the window ends the loop below.
    Script.Steps.push_back([&] {
        if (Shown<TNUXFileDialogForm>())
            return false;
        window->Close();
        return true;
    });
    // Counts the boxes at the moment the script gives up, while they are still open, for the
    // failure message.
    Script.OnRanOut = [&] { messages = ModalFormsBut(Shown<TNUXFileDialogForm>()).size(); };
    // RanOut is the second way out, so a stuck script fails the test instead of hanging it.
    while (window->Visible() && !Script.RanOut)
        Application->HandleMessage();
    EXPECT_EQ(shownBeforeReturn, Utf8ToString(typed));
    EXPECT_TRUE(opened);
    EXPECT_FALSE(Script.RanOut) << messages << " message boxes were left open";
    // The leading "~" has become the sandbox's home directory.
    EXPECT_EQ(dialog->FileName(), Utf8ToString(Sandbox.Root + "/home/skins/mine.ovk4proj"));
    Free(window);
}

// The typed file does not exist and ofFileMustExist is set, so the first Return raises a message
// box over the dialog. The test then follows the keyboard: to the box, past a click on the dialog
// behind, and back to the dialog once the box closes.
TEST_F(NUXDialogsX11Test, TheMessageOverTheOpenDialogTakesTheKeysAndTheDialogWaits)
{
    ASSERT_NE(X11TestInputDisplay(), nullptr) << "XTest";
    auto* dialog = New<TNUXFileDialog>(nullptr);
    dialog->SetFilter(u"ORVOSE Project (*.ovk4proj)|*.ovk4proj;");
    dialog->SetOptions(dialog->Options() | TNUXFileDialogOptions{ofFileMustExist});
    dialog->SetInitialDir(Utf8ToString(Work));
    const std::string typed = "gone.ovk4proj";
    TNUXFileDialogForm* form = nullptr;
    bool boxHadTheKeyboard = false;
    // 99 means the last step was never reached; a plain 0 would look like success.
    size_t boxesAfterSecondReturn = 0, boxesAfterClose = 99;
    auto pressReturn = [] {
        X11TestKey(X11KeyReturn, true);
        X11TestKey(X11KeyReturn, false);
    };
    // Waits for the focus, unlike the test above, because early keys are not the subject here. The
    // form pointer is kept for the later steps, which all run before Execute returns.
    Script.Steps.push_back([&] {
        form = Shown<TNUXFileDialogForm>();
        return form && form->NameEdit()->Focused();
    });
    for (char c : typed)
        Script.Steps.push_back([c] {
            X11TestTypeCharacter(c);
            return true;
        });
    Script.Steps.push_back([&] {
        pressReturn();
        return true;
    });
    // Activation arrives from the window manager some time after the box is shown. Going on too
    // early would send the next Return to the dialog.
    Script.Steps.push_back([&] {
        const std::vector<TCustomForm*> boxes = ModalFormsBut(form);
        if (boxes.size() != 1)
            return false;
        HWND box = boxes[0]->Handle();
        if (GetActiveWindow() != box)
            return false; // the window manager has not handed it the keyboard yet
        // The focused control must sit inside the box: its root window is compared, since the
        // focus may be on a child such as a button.
        boxHadTheKeyboard = GetFocus() && GetAncestor(GetFocus(), GA_ROOT) == box;
        X11Screenshot("open-dialog-message");
        // A click on the dialog behind the box, where the name was typed.
        const TPoint name = form->NameEdit()->ClientToScreen(TPoint{20, form->NameEdit()->Height() / 2});
        // If this click gave the dialog the keyboard, the next Return would submit the missing
        // name again and raise another box.
        X11TestClickAt(name.X, name.Y);
        return true;
    });
    Script.Steps.push_back([&] {
        // The second Return reaches the box, which closes; the dialog behind it sees neither.
        pressReturn();
        return true;
    });
    // Counted in a step of its own, so the loop has had a turn to deliver the Return first.
    Script.Steps.push_back([&] {
        boxesAfterSecondReturn = ModalFormsBut(form).size();
        return true;
    });
    // Escape is held back until the box is gone and the dialog is active again, so that it cancels
    // the dialog and Execute returns false.
    Script.Steps.push_back([&] {
        if (!ModalFormsBut(form).empty() || GetActiveWindow() != form->Handle())
            return false;
        boxesAfterClose = 0;
        X11TestKey(X11KeyEscape, true);
        X11TestKey(X11KeyEscape, false);
        return true;
    });
    EXPECT_FALSE(dialog->Execute(false, 0));
    EXPECT_FALSE(Script.RanOut) << "stuck before step " << Script.Next;
    EXPECT_TRUE(boxHadTheKeyboard);
    EXPECT_EQ(boxesAfterSecondReturn, 0u) << "Return closed the message, and opened no second one";
    EXPECT_EQ(boxesAfterClose, 0u);
    Free(dialog);
}

// Creating and trashing happen while the browser is open, so they stay done although the browser
// itself is cancelled at the end.
TEST_F(NUXDialogsX11Test, FolderBrowserMakesAFolderAndTheTreeTrashesItAfterYes)
{
    UnicodeString path = Utf8ToString(Work + "/skins");
    Script.Steps = {[] {
                        auto* browser = Shown<TNUXShellFolderBrowser>();
                        if (!browser)
                            return false;
                        X11Screenshot("folder-browser");
                        // Opens the name query, which the next step answers.
                        browser->CreateNewButton()->Click();
                        return true;
                    },
                    [] {
                        auto* query = Shown<TNUXInputQueryDialog>();
                        if (!query)
                            return false;
                        query->Editor(0)->SetText(u"Made on X11");
                        X11Screenshot("input-query");
                        query->SetModalResult(mrOk);
                        return true;
                    },
                    [] {
                        auto* browser = Shown<TNUXShellFolderBrowser>();
                        if (!browser)
                            return false;
                        // Delete acts on the tree's selection, so the step waits until the new
                        // folder is the selected one. Sent earlier, the key would hit another
                        // folder.
                        if (browser->ShellTree()->SelectedPath().find(u"Made on X11") == UnicodeString::npos)
                            return false;
                        PostKey(VK_DELETE, browser->ShellTree()->Handle());
                        return true;
                    },
                    [] {
                        TForm* box = nullptr;
                        for (Integer i = 0; i < Screen->FormCount() && !box; ++i)
                            if (Screen->Forms(i)->Visible() && FindButton(Screen->Forms(i), u"&Yes"))
                                box = Screen->Forms(i);
                        if (!box)
                            return false;
                        X11Screenshot("trash-question");
                        // Only this answer lets the folder go to the trash, which is checked on
                        // disk below.
                        FindButton(box, u"&Yes")->Click();
                        return true;
                    },
                    [] {
                        auto* browser = Shown<TNUXShellFolderBrowser>();
                        if (!browser)
                            return false;
                        browser->SetModalResult(mrCancel);
                        return true;
                    }};
    // False because the last step cancels the browser.
    EXPECT_FALSE(ShellBrowseFolder(path, 0));
    EXPECT_FALSE(Script.RanOut);
    EXPECT_FALSE(fs::exists(Work + "/skins/Made on X11"));
    // Moved, not erased: the folder has to turn up in the trash under the sandbox's data
    // directory.
    EXPECT_TRUE(fs::is_directory(Sandbox.Root + "/data/Trash/files/Made on X11"));
}

TEST_F(NUXDialogsX11Test, LanguageAndProgressDialogsShow)
{
    // A global shared with other tests, so it is put back after the dialog has closed.
    const UnicodeString savedFolder = LangFilesFolder;
    LangFilesFolder = Utf8ToString(Sandbox.Root) + u"/";
    // Two small language files, so the dialog has entries to list.
    for (auto [name, id] : {std::pair{"English", 1033}, std::pair{"Deutsch", 1031}})
        std::ofstream(Sandbox.Root + "/" + name + ".lng") << "[File]\nName=" << name << "\nLangId=" << id << "\n";
    Script.Steps = {[] {
        auto* form = Shown<TNUXLanguageDialog>();
        if (!form)
            return false;
        X11Screenshot("language-dialog");
        form->SetModalResult(mrOk);
        return true;
    }};
    TNUXLanguageDialog::Execute(0);
    EXPECT_FALSE(Script.RanOut);
    LangFilesFolder = savedFolder;

    // This dialog is shown without a modal loop, so there is no script and the test pumps the
    // messages itself.
    auto* progress = New<TNUXProgressDialog>(nullptr);
    progress->SetTextCaption(u"Saving the skin");
    progress->Show();
    progress->Progress(3, 4, u"cover.png");
    // 200 rounds of 5 ms, about a second, for the window to be mapped and painted before the
    // screenshot.
    for (int i = 0; i < 200; ++i) {
        Application->ProcessMessages();
        Sleep(5);
    }
    X11Screenshot("progress-dialog");
    Free(progress);
}

TEST_F(NUXDialogsX11Test, TheInspectorAndTheColourDialogShow)
{
    auto* host = New<TNUXForm>(nullptr, 0);
    host->SetBounds(100, 100, 420, 560);
    host->SetCaption(u"Object Inspector");
    auto* button = New<TNUXButton>(host);
    button->SetName(u"Sample");
    auto* inspector = New<TNUXObjectInspector>(host);
    inspector->SetAlign(alClient);
    inspector->SetParent(host);
    // The button is never given a parent: it serves only as the object whose properties are
    // listed.
    inspector->SetInspectedObject(button);
    host->Show();
    for (int i = 0; i < 200; ++i) {
        Application->ProcessMessages();
        Sleep(5);
    }
    // A lower bound rather than an exact count, so new properties on the button do not break the
    // test.
    EXPECT_GT(inspector->SubClass()->RootNode()->ChildrenCount(), 10);
    EXPECT_NE(inspector->FindItem(u"Name"), nullptr);
    X11Screenshot("object-inspector");
    // Frees the button and the inspector with their owner, before the colour dialog opens.
    Free(host);

    Script.Steps = {[] {
        auto* dialog = Shown<TNUXColorPickerDialog>();
        if (!dialog)
            return false;
        X11Screenshot("colour-dialog");
        dialog->SetModalResult(mrCancel);
        return true;
    }};
    // Passed to Execute as the start colour and possible result; cancelling must leave it
    // untouched.
    TAlphaColor colour = 0xFF3080C0;
    EXPECT_FALSE(TNUXColorPickerDialog::Execute(colour, true));
    EXPECT_FALSE(Script.RanOut);
    EXPECT_EQ(colour, 0xFF3080C0u) << "cancelled: unchanged";
}

} // namespace
