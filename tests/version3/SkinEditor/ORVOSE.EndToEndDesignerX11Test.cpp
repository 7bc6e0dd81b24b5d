// ORVO3SE in a designer's hands: what a project holds through opening and
// saving, the names the save dialogs write, the options window across
// projects and the inspector's typed values (the fixture says how to run it).
#include "tests/version3/SkinEditor/ORVOSE.EndToEndX11TestSupport.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/ole/Clipboard.h"
#include "tests/version3/SkinEditor/ORVOSE.SkinControlTestSupport.h"
#include "platform/ole/GlobalMemory.h"
#include "version3/Controls/NUX.Editors.h"
#include "version3/SkinEditor/ORVOSE.CopyPaste.h"
#include "version3/SkinEditor/ORVOSE.ExportImport.h"
#include "version3/SkinEditor/ORVOOptionsDialog.h"
#include "version3/SkinEditor/ORVOOptionsFrameLang.h"
#include "version3/SkinEditor/ORVOSE.Options.Skin.h"
#include "version3/SkinEngine/PYX.Controls.Displays.h"
#include "version3/SkinEngine/PYX.Layout.h"

namespace v3 {
namespace {

using ORVOSEEndToEndDesignerX11Test = ORVOSEEndToEndX11Test;

// X11 keysyms: a letter has the code of its lower-case character (0x6F is 'o'), and the keys that
// print nothing lie from 0xFF00 up.
constexpr unsigned KeyO = 0x6F, KeyP = 0x70, KeyX = 0x78, KeyEnd = 0xFF57, KeyTab = 0xFF09, KeyDown = 0xFF54;

// Null until the window is both visible and active, so a step that asks for it keeps waiting and
// no key or click is sent to another window meanwhile.
TORVOOptionsForm* OptionsShown()
{
    TORVOOptionsForm* dialog = TORVOOptionsForm::Instance();
    return dialog && dialog->Visible() && GetActiveWindow() == dialog->Handle() ? dialog : nullptr;
}

// The options window's page of that ID, once it shows.
// A point inside the first row the test accepts, found as the pointer would.
TPoint RowPoint(TNUXListView* AList, const std::function<bool(TNUXListViewItem*)>& AWanted)
{
    // Probes down the middle of the list every 4 pixels and answers 6 pixels below the first
    // accepted probe, clear of the row's upper edge. For a row from y = 20 to 40 the probes run 1,
    // 5 ... 17, 21; 21 hits, and the point is at y = 27. Rows must stay higher than about 10
    // pixels for this to land in the same one.
    for (Integer y = 1; y < AList->ClientHeight(); y += 4) {
        TNUXListViewItem* item = nullptr;
        // The order matters: the test casts and reads the item, so it may run only once the lookup
        // has found one.
        if (AList->Items()->FindItemAtPoint({AList->ClientWidth() / 2, y}, item) && AWanted(item))
            return AList->ClientToScreen({AList->ClientWidth() / 2, y + 6});
    }
    // No accepted row is laid out yet, so the click has no target and waits.
    return NoPoint;
}

// Goes from the menu's row to the page through the window handle the row keeps. Each link may be
// missing while the window is being built or another page is open, and each then gives null, which
// the steps take as "not yet". T must be the class of the page with that ID, or the cast gives
// null for good.
template <class T>
T* OptionsPage(Integer AID)
{
    TORVOOptionsForm* dialog = TORVOOptionsForm::Instance();
    TORVOOptionsMenuItem* row = dialog ? dialog->Menu()->FindID(AID) : nullptr;
    auto* page = row ? dynamic_cast<T*>(FindControl(row->Handle())) : nullptr;
    return page && page->Showing() ? page : nullptr;
}

// The files of a project as its reader sees them, name to bytes.
std::map<std::string, std::string> ProjectFiles(const fs::path& AProject)
{
    // Read through a skin of its own, so the project open in the editor is not touched. A project
    // that does not load gives an empty map, which the callers' checks on the content turn into a
    // failure.
    std::map<std::string, std::string> files;
    TPYXSkin skin;
    if (!SkinManager()->LoadSkin(Utf8ToString(AProject.string()), &skin))
        return files;
    for (Integer i = 0; i < skin.GetFiles()->Count(); ++i) {
        TPYXSkinFile* file = skin.GetFiles()->GetItem(i);
        TMemoryStream* data = file->GetData();
        // Takes the stream's whole buffer, whatever its read position. The size is given because
        // the bytes may hold zeros, and the map sorts by name, so the order of files within the
        // project plays no part in a comparison.
        files[StringToUtf8(file->Name())] = std::string(static_cast<const char*>(data->Memory()), size_t(data->Size()));
    }
    return files;
}

// Sorted because a directory walk promises no order; the runs then follow each other the same way
// on every machine.
std::vector<fs::path> ProjectFixtures()
{
    std::vector<fs::path> projects;
    for (const auto& entry : fs::recursive_directory_iterator(TestDataFolder()))
        if (entry.path().extension() == ".ovk3proj")
            projects.push_back(entry.path());
    // This generation's own projects first, then the older ones.
    std::sort(projects.begin(), projects.end(), [](const fs::path& A, const fs::path& B) {
        // A plain sort by path would put skins/project-g3 before version3/projects/sample; the
        // test on the folder name turns that round. Two paths of the same kind compare by path,
        // which keeps the order strict, as std::sort demands.
        const bool ownA = A.string().find("/version3/") != std::string::npos;
        const bool ownB = B.string().find("/version3/") != std::string::npos;
        return ownA != ownB ? ownA : A < B;
    });
    return projects;
}

TEST_F(ORVOSEEndToEndDesignerX11Test, EveryProjectFixtureOpenedAndSavedUnchangedHoldsTheSameFiles)
{
    const std::vector<fs::path> fixtures = ProjectFixtures();
    // Keeps the test from passing on an empty loop when the data folder is wrong or its projects
    // have moved.
    ASSERT_GE(fixtures.size(), 5u);
    for (const fs::path& fixture : fixtures) {
        SCOPED_TRACE(fixture.filename().string());
        const fs::path project = Work / fixture.filename();
        // The program saves over what it opens, so it works on a copy and the fixture stays as it
        // is. Fixtures from different folders may share a file name, hence the overwriting.
        fs::copy_file(fixture, project, fs::copy_options::overwrite_existing);
        // The steps are only queued here and run later, inside RunProgram. They capture by value,
        // so what one step finds reaches a later one through a shared pointer; a plain map would
        // be copied into each.
        auto opened = std::make_shared<std::map<std::string, std::string>>();
        Step("opened", [this, project, opened] {
            if (AnyModalShown() || !SkinShown())
                return false;
            *opened = ProjectFiles(project);
            EXPECT_FALSE(opened->empty());
            return true;
        });
        Press("Ctrl+S", KeyS, {KeyControl});
        Step("saved", [this, project, opened] {
            // Nothing was edited, so the modified flag is already false before the save. The .bak
            // file beside the project is what shows that the save has run.
            if (AnyModalShown() || Project()->GetModified() || !fs::exists(project.string() + ".bak"))
                return false;
            const std::map<std::string, std::string> saved = ProjectFiles(project);
            std::vector<std::string> openedNames, savedNames;
            for (const auto& entry : *opened)
                openedNames.push_back(entry.first);
            for (const auto& entry : saved)
                savedNames.push_back(entry.first);
            // The names come first, so that a file lost or added is reported by name; the bytes
            // are then compared for the files both sides hold.
            EXPECT_EQ(savedNames, openedNames);
            for (const auto& [name, bytes] : *opened) {
                // A file that was lost is already reported above, and at() would throw for it.
                if (saved.count(name)) {
                    EXPECT_EQ(saved.at(name), bytes) << name;
                }
            }
            return true;
        });
        Quit();
        RunProgram(project);
    }
}

// The options window stays open while another project opens: its pages show
// that project, a language chosen there changes nothing in it, and Apply
// writes only what was typed.
TEST_F(ORVOSEEndToEndDesignerX11Test, TheOptionsWindowFollowsTheOpenProjectAndWritesOnlyWhatChanged)
{
    const fs::path first = Work / "First.ovk3proj", second = Work / "Second.ovk3proj";
    fs::copy_file(TestDataFolder() + "/skins/project-g3.ovk3proj", first);
    fs::copy_file(TestDataFolder() + "/version3/projects/sample.ovk3proj", second);
    auto secondName = std::make_shared<UnicodeString>();
    Step("opened", [this] { return !AnyModalShown() && SkinShown(); });
    Press("Ctrl+P", KeyP, {KeyControl});
    Step("the first project's page", [] {
        auto* info = OptionsShown() ? OptionsPage<TORVOSESkinInfoForm>(10) : nullptr;
        if (!info)
            return false;
        EXPECT_EQ(info->SkinNameEdit()->Text(), SkinEngineManager()->Details()->Name);
        return true;
    });
    // Back to the main window, which opens the second project.
    Click("the main window", [this] { return CentreOf(Main->tvStructure); });
    Press("Ctrl+O", KeyO, {KeyControl});
    AnswerFileDialog("the second project", second);
    Step("the second project opened", [this, second, secondName] {
        // The first project also shows with no dialog open, so only the file name tells that the
        // second has taken its place.
        if (AnyModalShown() || Project()->FileName() != Utf8ToString(second.string()))
            return false;
        *secondName = SkinEngineManager()->Details()->Name;
        return true;
    });
    Step("its page", [secondName] {
        // Asks for the page without OptionsShown, since the click on the main window has left the
        // options window visible but no longer active.
        auto* info = OptionsPage<TORVOSESkinInfoForm>(10);
        if (!info)
            return false;
        EXPECT_EQ(info->SkinNameEdit()->Text(), *secondName) << "reloaded for the project now open";
        EXPECT_EQ(info->AuthorEdit()->Text(), SkinEngineManager()->Details()->Author);
        return true;
    });
    // The language, chosen and applied, changes nothing in the project.
    Click("the options window", [] {
        TORVOOptionsForm* dialog = TORVOOptionsForm::Instance();
        return dialog ? CentreOf(dialog->LanguageButton()) : NoPoint;
    });
    Step("the language page", [] { return OptionsPage<TORVOOptionsFrameLang>(1) != nullptr; });
    Click("Russian", [] {
        auto* page = OptionsPage<TORVOOptionsFrameLang>(1);
        return page ? RowPoint(page->LangBox(), [](TNUXListViewItem* A) {
            return static_cast<TORVOLangBoxItem*>(A)->FileName() == u"Russian.lng";
        }) : NoPoint;
    });
    Step("Russian chosen", [] {
        auto* page = OptionsPage<TORVOOptionsFrameLang>(1);
        X11Screenshot("orvo3se-options-language");
        // The language is chosen but still pending: the page has something to apply, and the next
        // click applies it.
        EXPECT_TRUE(page && page->CanApply());
        return true;
    });
    Click("Apply the language", [] {
        TORVOOptionsForm* dialog = TORVOOptionsForm::Instance();
        return dialog && dialog->OkButton()->Enabled() ? CentreOf(dialog->OkButton()) : NoPoint;
    });
    Step("the language applied", [this] {
        if (CurrentLocalization()->GetShortFileName() != u"Russian.lng")
            return false;
        EXPECT_FALSE(Project()->GetModified()) << "a language is no change to the skin";
        return true;
    });
    // The author typed on the second project's page, then Apply.
    Click("the menu's row of information", [] {
        TORVOOptionsForm* dialog = TORVOOptionsForm::Instance();
        return dialog ? RowPoint(dialog->Menu(), [](TNUXListViewItem* A) {
            return static_cast<TORVOOptionsMenuItem*>(A)->ID() == 10;
        }) : NoPoint;
    });
    Click("the author", [] {
        auto* info = OptionsPage<TORVOSESkinInfoForm>(10);
        return info ? CentreOf(info->AuthorEdit()) : NoPoint;
    });
    // The click sets the caret somewhere in the author's text. End moves it behind the last
    // character, which the check on the text ending in "x" relies on.
    Press("End", KeyEnd);
    Press("x", KeyX);
    Click("Apply", [] {
        TORVOOptionsForm* dialog = TORVOOptionsForm::Instance();
        return dialog && dialog->OkButton()->Enabled() ? CentreOf(dialog->OkButton()) : NoPoint;
    });
    Step("applied to the second project only", [this, secondName] {
        TORVOOptionsForm* dialog = TORVOOptionsForm::Instance();
        // The button was enabled when it was clicked, so finding it disabled again means that the
        // change has been applied.
        if (!dialog || dialog->OkButton()->Enabled())
            return false;
        EXPECT_EQ(SkinEngineManager()->Details()->Name, *secondName) << "not the first project's";
        EXPECT_TRUE(SkinEngineManager()->Details()->Author.ends_with(u"x"));
        EXPECT_TRUE(Project()->GetModified());
        X11Screenshot("orvo3se-options-second-project");
        return true;
    });
    // The language chosen above asks in Russian.
    AnswerQuestion("No", u"Нет");
    RunProgram(first);
}

// A name typed without an extension is written with the filter's, and the
// dialog asks before replacing the file of that name.
TEST_F(ORVOSEEndToEndDesignerX11Test, SaveAsAndBuildAsAddTheFiltersExtensionAndAskBeforeReplacing)
{
    const fs::path project = Work / "Named.ovk3proj";
    fs::copy_file(TestDataFolder() + "/skins/project-g3.ovk3proj", project);
    Step("opened", [this] { return !AnyModalShown() && SkinShown(); });
    Press("Ctrl+Shift+S", KeyS, {KeyControl, KeyShift});
    AnswerFileDialog("Save As", Work / "mytest");
    Step("saved with the extension", [this] {
        if (AnyModalShown() || !fs::exists(Work / "mytest.ovk3proj"))
            return false;
        EXPECT_FALSE(fs::exists(Work / "mytest"));
        EXPECT_EQ(Project()->FileName(), Utf8ToString((Work / "mytest.ovk3proj").string()));
        return true;
    });
    // Typed again: the question names the file that would be replaced.
    Press("Ctrl+Shift+S again", KeyS, {KeyControl, KeyShift});
    // Again without the extension: no file "mytest" exists, so the question can come only if the
    // extension is added before the check for an existing file.
    AnswerFileDialog("Save As again", Work / "mytest");
    Step("the question", [] {
        auto* box = Shown<TCustomForm>();
        // Waits for the Yes button itself, because the click that follows uses the form and its
        // button without checking either.
        if (!box || !BoxButton(box, u"Yes"))
            return false;
        X11Screenshot("orvo3se-save-as-replace");
        return true;
    });
    Click("Yes", [] { return CentreOf(BoxButton(Shown<TCustomForm>(), u"Yes")); });
    Step("saved over it", [this] { return !AnyModalShown() && !Project()->GetModified(); });
    Press("Ctrl+Shift+F9", KeyF9, {KeyControl, KeyShift});
    AnswerFileDialog("Build As", Work / "built");
    Step("built with the extension", [this] {
        if (AnyModalShown() || !fs::exists(Work / "built.ovk3"))
            return false;
        EXPECT_FALSE(fs::exists(Work / "built"));
        return true;
    });
    Quit();
    RunProgram(project);
}

// File > Import: a folder whose picture does not read stops with a message
// naming it; one that imports leaves the project it replaced among the
// recent ones, for the next start.
TEST_F(ORVOSEEndToEndDesignerX11Test, AnImportStopsAtAPictureThatDoesNotReadAndKeepsTheProjectLeftInRecents)
{
    const fs::path project = Work / "Left.ovk3proj", broken = Work / "Broken", good = Work / "Good";
    fs::copy_file(TestDataFolder() + "/skins/project-g3.ovk3proj", project);
    Step("opened", [this] { return !AnyModalShown() && SkinShown(); });
    Step("two exported folders, one with a picture spoiled", [this, broken, good] {
        for (const fs::path& folder : {broken, good}) {
            // Both folders are exported from the same project, so the spoiled picture alone
            // separates the import that must fail from the one that must succeed.
            std::unique_ptr<TPYXSkin> snapshot(Project()->CreateSkinSnapshot(1));
            TORVOSEExportHelper::ExportToFolder(snapshot.get(), Utf8ToString(folder.string() + "/"), true);
        }
        WriteBytes(broken / "Images" / "Spoiled.png", "not a picture");
        return true;
    });
    Step("File > Import", [this] {
        Main->acImport->Execute();
        return true;
    });
    AnswerFileDialog("the broken folder", broken / "Schema.xml");
    ExpectError("the picture", broken / "Images" / "Spoiled.png", "is not a picture that can be read");
    Step("the project as it was", [this, project] {
        EXPECT_EQ(Project()->FileName(), Utf8ToString(project.string()));
        return true;
    });
    Step("File > Import again", [this] {
        Main->acImport->Execute();
        return true;
    });
    AnswerFileDialog("the good folder", good / "Schema.xml");
    Step("imported", [this, project] {
        // The project opened from a file has a name and an imported one has none yet, so an empty
        // name is the sign that the import went through.
        if (AnyModalShown() || !Project()->FileName().empty())
            return false;
        // The count is tested first, so an empty list fails the expectation instead of being read
        // at index 0.
        EXPECT_TRUE(Project()->Recents()->Count() > 0 &&
                    Project()->Recents()->GetString(0) == Utf8ToString(project.string()))
            << "the project left is the most recent";
        return true;
    });
    Quit();
    RunProgram(project);

    // The next start, with another project.
    const fs::path other = Work / "Other.ovk3proj";
    // A second copy under another name: opening Left.ovk3proj itself could put it among the
    // recents and hide that the list was lost.
    fs::copy_file(TestDataFolder() + "/skins/project-g3.ovk3proj", other);
    Step("the next start", [this, project] {
        if (AnyModalShown() || !SkinShown())
            return false;
        // Any place in the list will do, as opening the other project may have moved this one
        // down.
        EXPECT_GE(Project()->Recents()->IndexOf(Utf8ToString(project.string())), 0);
        return true;
    });
    Quit();
    RunProgram(other);
}

// An older package opened in the editor: its main container keeps the
// minimal size it was made with.
TEST_F(ORVOSEEndToEndDesignerX11Test, AnOlderPackagesContainerKeepsItsMinimalSize)
{
    for (const char* name : {"skin-p3.ovk2"}) {
        SCOPED_TRACE(name);
        const fs::path package = Work / name;
        fs::copy_file(TestDataFolder() + "/skins/" + name, package);
        Step("opened", [this] {
            // A package that fails to open would leave its dialog up and the step waiting. The
            // report goes into the test's failure and the dialog is closed, so that the run can go
            // on.
            if (auto* error = Shown<TORVOErrorDialog>()) {
                ADD_FAILURE() << StringToUtf8(error->Report());
                error->OkButton()->Click();
                return false;
            }
            if (AnyModalShown() || !SkinShown())
                return false;
            TPYXLayoutCustomItem* main = nullptr;
            // EXPECT and a null check stand where ASSERT would be usual, because ASSERT returns
            // without a value and the step's function must return a bool.
            EXPECT_TRUE(SkinEngineManager()->FindLayoutItem(u"Main", main));
            if (main) {
                EXPECT_EQ(main->SizeMinimal().cx, 320);
                EXPECT_EQ(main->SizeMinimal().cy, 108);
            }
            return true;
        });
        Quit();
        RunProgram(package);
    }
}

// Ctrl+V with a look that fails halfway: nothing of it applies, and the
// message says why.
TEST_F(ORVOSEEndToEndDesignerX11Test, APasteThatFailsChangesNothingAndSaysWhy)
{
    Step("the startup dialog", [] {
        auto* dialog = Shown<TORVOSENewProjectDialog>();
        return dialog && dialog->SkinCustomButton()->Visible();
    });
    Click("the DEFAULT template", [] { return CentreOf(Shown<TORVOSENewProjectDialog>()->SkinCustomButton()); });
    // Looks the control up anew at each call, and gives null until the template's skin is loaded,
    // so no step holds a pointer from before.
    auto title = [] { return FindSkinControl<TPYXTextDisplay>(u"MainTitle", u"MainTitleText"); };
    Step("a look on the clipboard", [this, title] {
        if (AnyModalShown() || !SkinShown() || !title())
            return false;
        // A template that applies, then an alignment of no such name.
        const std::string xml = "<Clipboard><properties><property name=\"Template\" value=\"Pasted\"/>"
                                "<property name=\"Alignment\" value=\"taNowhere\"/></properties></Clipboard>";
        // The length is given because the literal holds zero bytes and would otherwise end after
        // the first. The block runs: these 4 bytes, the name's length in 2 bytes (13 characters,
        // so 0D 00), its 26 bytes of UTF-16, the XML's size in 4 bytes, then the XML.
        std::string block("\x01\x00\x00\x00", 4);
        const std::u16string name = u"Clipboard.xml";
        block += std::string{char(name.size()), 0};
        block.append(reinterpret_cast<const char*>(name.data()), name.size() * 2);
        const uint32_t size = uint32_t(xml.size());
        block.append(reinterpret_cast<const char*>(&size), 4);
        block += xml;
        EXPECT_TRUE(OpenClipboard(0));
        EmptyClipboard();
        // Allowed only between opening and closing the clipboard, and after emptying it. The
        // clipboard then owns the memory, so it is not freed here.
        SetClipboardData(RegisterClipboardFormat(ORVOSEClipboardFormat), GlobalAllocCopy(block.data(), block.size()));
        CloseClipboard();
        return true;
    });
    Step("the title selected", [this, title] {
        Main->DesignDesktop->Select(title());
        // Ctrl+V goes to the control with the focus; selecting the title alone would not send the
        // paste to the desktop.
        Main->DesignDesktop->SetFocus();
        return true;
    });
    auto before = std::make_shared<UnicodeString>();
    Step("the title before", [title, before] {
        *before = title()->Template();
        return true;
    });
    Press("Ctrl+V", KeyV, {KeyControl});
    Step("the refusal", [] {
        auto* dialog = Shown<TORVOErrorDialog>();
        if (!dialog || !dialog->OkButton()->Visible())
            return false;
        EXPECT_NE(dialog->Report().find(u"taNowhere"), UnicodeString::npos) << StringToUtf8(dialog->Report());
        X11Screenshot("orvo3se-paste-refused");
        return true;
    });
    Click("OK", [] { return CentreOf(Shown<TORVOErrorDialog>() ? Shown<TORVOErrorDialog>()->OkButton() : nullptr); });
    Step("nothing applied", [this, title, before] {
        if (AnyModalShown())
            return false;
        // The pasted template is valid and stands before the bad alignment, so a paste that
        // applied properties one by one would leave "Pasted" here.
        EXPECT_EQ(title()->Template(), *before);
        EXPECT_FALSE(Project()->GetModified());
        return true;
    });
    // With the project unmodified there is no question about saving to answer on the way out.
    Quit();
    RunProgram();
}

} // namespace
} // namespace v3
