// Every command of ORVOSE as a designer runs it, and every window it opens
// held to the dialog checks (tests/support/DialogChecks.h). The commands come
// from the program's own menus and tool bar as they are at run time, so one
// added later is run without touching this test. ctest runs it as the entry
// SkinEditorCensusX11 on the display ORVO_TEST_DISPLAY names; by hand:
//   ORVO_BACKEND=x11 DISPLAY=:99 test_SkinEditor --gtest_filter='ORVOSECensusX11Test.*'
#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "Core/ORVO.Core.Config.h"
#include "Core/ORVO.Dialogs.Data.h"
#include "NUX/Base/NUX.Hashes.h"
#include "NUX/Controls/NUX.UI.Dialogs.File.h"
#include "NUX/Controls/NUX.UI.Dialogs.h"
#include "NUX/Controls/NUX.UI.Editors.h"
#include "NUX/Controls/NUX.UI.ObjectInspector.h"
#include "NUX/Controls/NUX.UI.TabControl.h"
#include "NUX/Controls/NUX.UI.TreeList.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.Labels.h"
#include "NUX/UI/NUX.UI.PopupMenu.h"
#include "SkinEditor/ORVOSE.DesignDesktop.h"
#include "SkinEditor/ORVOSE.EditorControls.h"
#include "SkinEditor/ORVOSE.Helpers.h"
#include "SkinEditor/ORVOSE.Main.h"
#include "SkinEditor/ORVOSE.Program.h"
#include "SkinEngine/Controls/PYX.Controls.h"
#include "SkinEngine/Runtime/PYX.Manager.h"
#include "SkinEngine/Runtime/PYX.Scene.h"
#include "SkinEngine/Document/PYX.Skins.h"
#include "platform/dock/DockBars.h"
#include "platform/vcl/Forms.h"
#include "platform/win/x11/X11Backend.h"
#include "tests/support/DialogChecks.h"
#include "tests/support/EndToEndInput.h"
#include "tests/support/TestData.h"
#include "tests/support/X11TestSupport.h"

namespace {

namespace fs = std::filesystem;

// What ORVOSE's own classes are to the checks.
void CensusDescribe(TControl* AControl, TDialogPart& APart)
{
    // The skin's forms are the document, and the desktop's tabs name them.
    if (dynamic_cast<TORVOSEDesignDesktop*>(AControl) || dynamic_cast<TORVOSEDesktopTabs*>(AControl)) {
        APart.Skip = true;
        return;
    }
    if (auto* label = dynamic_cast<TNUXLabel*>(AControl)) {
        APart.Kind = TDialogPartKind::Label;
        APart.Texts = {label->Caption()};
        if (!label->Caption().empty())
            APart.TextSize = {label->TextRect().Width(), label->TextRect().Height()};
    } else if (auto* button = dynamic_cast<TNUXButton*>(AControl)) {
        APart.Kind = button->Default() ? TDialogPartKind::DefaultButton : TDialogPartKind::Button;
        APart.HasPicture = !button->Glyph()->Empty() || (button->Images() && button->ImageIndex() >= 0);
        APart.Texts.clear();
        if (!button->Caption().empty())
            APart.Texts = {button->Caption()};
    } else if (dynamic_cast<TNUXCustomButton*>(AControl)) {
        APart.Kind = TDialogPartKind::Button; // a check or radio box
        APart.Texts = {AControl->Caption()};
    } else if (auto* tabs = dynamic_cast<TNUXTabControl*>(AControl)) {
        APart.Kind = TDialogPartKind::Tab;
        APart.Texts.clear();
        for (Integer i = 0; i < tabs->Tabs()->Count(); ++i)
            if (tabs->Tabs()->Items(i)->Visible())
                APart.Texts.push_back(tabs->Tabs()->Items(i)->Caption());
    } else if (auto* page = dynamic_cast<TNUXPageControlPage*>(AControl)) {
        APart.Kind = TDialogPartKind::Tab;
        APart.Texts = {page->Caption()};
    } else if (dynamic_cast<TNUXCustomEdit*>(AControl)) {
        APart.Kind = TDialogPartKind::Edit;
        APart.Texts.clear();
    } else if (dynamic_cast<TNUXCustomTreeList*>(AControl)) {
        APart.Texts.clear(); // rows, not captions
        APart.ChildrenScroll = true;
    }
}

// The document: the bytes of every file the project would save now.
std::string CensusChecksum(TORVOSEMainForm* AMain)
{
    if (!AMain || !AMain->ProjectManager()->Loaded())
        return {};
    TPYXObjectPtr<TPYXSkin> skin(AMain->ProjectManager()->CreateSkinSnapshot(false));
    std::string sum;
    for (Integer i = 0; i < skin->Files()->Count(); ++i) {
        TPYXSkinFile* file = skin->Files()->GetItem(i);
        const std::string_view bytes(static_cast<const char*>(file->Data()->Memory()), size_t(file->Size()));
        sum += StringToUtf8(file->Name()) + ":" + std::to_string(std::hash<std::string_view>{}(bytes)) + ";";
    }
    return sum;
}

// A command the census runs: a menu item or a tool bar button.
struct TCensusCommand {
    std::string Where;
    TMenuItem* Item = nullptr;   // a menu's
    Integer Button = -1;         // the tool bar's
    bool NeedsSelection = false; // a context menu's command on the selected control
};

class ORVOSECensusX11Test : public testing::Test {
protected:
    void SetUp() override
    {
        ORVO_SKIP_WITHOUT_X11();
        if (!E2EInputAvailable())
            GTEST_SKIP() << "the display has no XTest";
        Folder = fs::temp_directory_path() / ("orvose-census-" + std::to_string(getpid()));
        fs::remove_all(Folder);
        fs::create_directories(Folder / "program" / "Langs");
        fs::copy_file(fs::path(SourceFolder()) / "programs/Langs/English.lng", Folder / "program/Langs/English.lng");
        fs::create_directories(Folder / "tmp");
        fs::create_directories(Folder / "builds");
        setenv("XDG_CONFIG_HOME", (Folder / "config").c_str(), 1);
        setenv("TMPDIR", (Folder / "tmp").c_str(), 1);
        SetCoreProgramFolder(Utf8ToString((Folder / "program").string()));
        SavedFormats = DefaultFormatSettings();
        StartUnits({&X11Unit});
        StartORVOSEProgramUnits();
        Runtime = std::make_unique<TORVOSEProgramRuntime>();
        TORVOSEHelper::ConfigureSkinEngine();
        Application->Initialize();
        dmDialogsData = New<TdmDialogsData>(Application);
        Application->SetOnException(TExceptionEvent(this, &ORVOSECensusX11Test::Raised));
        Queue.Install();
    }
    void TearDown() override
    {
        if (!IsUnitStarted(&X11Unit))
            return;
        E2EReleaseHeld();
        Queue.Uninstall();
        Application->SetOnException({});
        FreeAndNil(Main);
        SetORVOSEStartupFile({});
        Runtime.reset();
        StopUnits();
        CoreConfigFinalize();
        SetCoreProgramFolder({});
        SystemProfileDefaultUserMode = true;
        DefaultFormatSettings() = SavedFormats;
        unsetenv("TMPDIR");
        fs::remove_all(Folder);
    }
    void Raised(TObject*, Exception& E) { Exceptions.push_back(StringToUtf8(E.Message())); }

    TDialogCheckSubject Subject(const std::string& AName, std::function<void()> AOpen)
    {
        TDialogCheckSubject subject;
        subject.Name = AName;
        subject.Open = std::move(AOpen);
        subject.Checksum = [this] { return CensusChecksum(Main); };
        subject.Describe = CensusDescribe;
        return subject;
    }

    // The program's commands as its menus and tool bar hold them now.
    std::vector<TCensusCommand> Commands()
    {
        std::vector<TCensusCommand> commands;
        std::function<void(TMenuItem*, const std::string&, bool)> walk = [&](TMenuItem* AItems,
                                                                            const std::string& AWhere, bool ASel) {
            for (Integer i = 0; i < AItems->Count(); ++i) {
                TMenuItem* item = AItems->Items(i);
                if (item->IsLine() || !item->Visible())
                    continue;
                const std::string where = AWhere + " > " + StringToUtf8(StripHotkey(item->Caption()));
                if (item->Count() > 0)
                    walk(item, where, ASel);
                else
                    commands.push_back({where, item, -1, ASel});
            }
        };
        TDockMenuBar* bar = Main->MenuBar();
        for (Integer m = 0; m < bar->MenuCount(); ++m) {
            TPopupMenu* menu = bar->Menus(m);
            if (menu->OnPopup())
                menu->OnPopup()(menu);
            walk(menu->Items(), StringToUtf8(StripHotkey(bar->MenuCaption(m))), false);
        }
        for (TPopupMenu* menu : {Main->DesignDesktop->PopupMenu(), Main->tvStructure->PopupMenu(),
                                 Main->tvObjectInspector->PopupMenu()}) {
            if (!menu || std::any_of(commands.begin(), commands.end(),
                                     [&](const TCensusCommand& c) { return c.Item && c.Item->Parent() == menu->Items(); }))
                continue;
            Main->SetSelectedObject(Control);
            if (menu->OnPopup())
                menu->OnPopup()(menu);
            walk(menu->Items(), StringToUtf8(menu->Name()), true);
        }
        return commands;
    }

    fs::path Folder;
    TDialogCheckQueue Queue;
    std::unique_ptr<TORVOSEProgramRuntime> Runtime;
    TORVOSEMainForm* Main = nullptr;
    TComponent* Control = nullptr;
    TFormatSettings SavedFormats;
    std::vector<std::string> Exceptions;
};

} // namespace

TEST_F(ORVOSECensusX11Test, EveryCommandRunsAndEveryWindowItOpensPassesTheDialogChecks)
{
    const fs::path player = Folder / "player.sh";
    std::ofstream(player) << "#!/bin/sh\nexit 0\n";
    fs::permissions(player, fs::perms::owner_all);
    CoreConfigFile()->WriteString(u"SkinEditor", u"PlayerFileName", Utf8ToString(player.string()));
    CoreConfigFile()->WriteString(u"SkinEditor", u"BuildOutputPath", Utf8ToString((Folder / "builds").string()));
    CoreConfigFile()->WriteString(u"SkinEditor", u"Language", u"English.lng");
    auto report = std::make_shared<TDialogCheckReport>();
    Integer commandsRun = 0;
    std::vector<std::string> skipped;
    const fs::path project = Folder / "Census.ovk4proj";

    const auto listing = [] {
        std::set<fs::path> names;
        for (const auto& entry : fs::directory_iterator(fs::current_path()))
            names.insert(entry.path());
        return names;
    };
    const std::set<fs::path> filesHere = listing();
    Queue.Add("the window", [&] {
        if (auto* dialog = dynamic_cast<TNUXLanguageDialog*>(Screen->ActiveForm()); dialog && dialog->Visible()) {
            dialog->SetModalResult(mrOk);
            return false;
        }
        return Main && Main->Visible() && Main->ProjectManager()->Loaded();
    });
    Queue.Add("a template project", [&] {
        EXPECT_GT(Main->miTemplates->Count(), 0);
        Main->miTemplates->Items(0)->Click();
        Main->ProjectManager()->Save(Utf8ToString(project.string()));
        return true;
    });
    Queue.Add("the tool bar's buttons and the main window's texts", [&] {
        TDialogCheckSubject main = Subject("the main window", {});
        CheckDialogTexts(Main, main, *report);
        // The tool bar draws its buttons itself: each is its action.
        TDockToolBar* bar = nullptr;
        for (Integer i = 0; i < Main->ComponentCount(); ++i)
            if (auto* b = dynamic_cast<TDockToolBar*>(Main->Components(i)))
                bar = b;
        EXPECT_NE(bar, nullptr);
        for (Integer i = 0; bar && i < bar->ButtonCount(); ++i)
            if (TCustomAction* a = bar->ButtonAction(i)) {
                EXPECT_TRUE(a->ImageIndex() >= 0 || !a->Caption().empty()) << StringToUtf8(a->Name()) << ": no picture or caption";
                EXPECT_FALSE(a->Hint().empty() && a->Caption().empty()) << StringToUtf8(a->Name()) << ": no hint";
            }
        return true;
    });
    // The structure pop-up as the designer sees it, with its texts.
    Queue.Add("the structure pop-up", [&] {
        Queue.Then("its picture", [] {
            X11Screenshot("orvose-census-structure-popup");
            E2EKey(E2EKeyEscape, true);
            E2EKey(E2EKeyEscape, false);
            return true;
        });
        const TPoint p = Main->tvStructure->ClientToScreen({20, 20});
        Main->pmMain->Popup(p.X, p.Y);
        return true;
    });
    Queue.Add("the commands", [&] {
        // A control of the edited form for the context menus' commands.
        TPYXForm* form = Main->DesignDesktop->CurrentForm();
        for (Integer i = 0; form && i < form->ComponentCount() && !Control; ++i)
            if (dynamic_cast<TPYXControl*>(form->Components(i)))
                Control = form->Components(i);
        if (!Control)
            Control = form;
        const std::vector<TCensusCommand> commands = Commands();
        // ORVO_CENSUS_ONLY set: the commands whose place holds that text, to look into one.
        const char* only = std::getenv("ORVO_CENSUS_ONLY");
        for (const TCensusCommand& command : commands) {
            const std::string name = command.Where;
            TMenuItem* item = command.Item;
            if (only && name.find(only) == std::string::npos)
                continue;
            // Leaving the program and the windows that hand the project over are run at the end.
            if (item->Action() == Main->acExit) {
                skipped.push_back(name + ": runs last, as the census's end");
                continue;
            }
            Queue.Then(name, [&, name, item, command] {
                auto before = std::make_shared<std::vector<TCustomForm*>>(DialogShownForms());
                if (!Main->ProjectManager()->Loaded() ||
                    Main->ProjectManager()->FileName() != Utf8ToString(project.string()))
                    Main->ProjectManager()->Load(Utf8ToString(project.string()));
                if (command.NeedsSelection)
                    Main->SetSelectedObject(Main->SelectedObject() ? Main->SelectedObject() : Control);
                if (item->Action())
                    item->Action()->Update();
                if (!item->Enabled() || (item->Action() && !static_cast<TCustomAction*>(item->Action())->Enabled())) {
                    skipped.push_back(name + ": disabled here");
                    return true;
                }
                ++commandsRun;
                const size_t raised = Exceptions.size();
                // What it opened, checked while it is open.
                Queue.Then(name + ": what it opened", [&, name, item, before, raised, listing] {
                    if (TCustomForm* opened = DialogNewForm(*before)) {
                        std::string shot = "orvose-census-" + name;
                        for (char& c : shot)
                            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-')
                                c = '_';
                        X11Screenshot(shot.c_str());
                        TDialogCheckSubject subject = Subject(name, [item] { item->Click(); });
                        if (dynamic_cast<TNUXFileDialogForm*>(opened)) {
                            // Its Save would write into the folder it starts in, outside the test's.
                            subject.CheckReturn = false;
                            skipped.push_back(name + ": Return in the file dialog, which would write outside the test's folder");
                        }
                        QueueShownWindowChecks(Queue, subject, report, opened);
                        // Then opened again for each key check, through the same command.
                        Queue.Then(name + ": keys", [&, subject] {
                            QueueDialogKeyChecks(Queue, subject, report);
                            return true;
                        });
                    }
                    EXPECT_EQ(Exceptions.size(), raised) << name << ": " << (Exceptions.empty() ? "" : Exceptions.back());
                    EXPECT_EQ(listing(), filesHere) << name << " wrote where the test runs";
                    return true;
                });
                item->Click();
                return true;
            });
        }
        return true;
    });
    Queue.Add("the end", [&] {
        std::printf("[ census    ] ORVOSE: %d commands run, %d windows checked\n", int(commandsRun),
                    int(report->Windows));
        for (const std::string& s : skipped)
            std::printf("[ skipped   ] %s\n", s.c_str());
        for (const std::string& e : report->Excepted)
            std::printf("[ excepted  ] %s\n", e.c_str());
        Main->ProjectManager()->Load(Utf8ToString(project.string()));
        Main->acExit->Execute();
        return true;
    });
    Queue.OnRanOut = [] { Application->Terminate(); };
    Application->CreateForm(Main);
    Application->Run();
    EXPECT_TRUE(Queue.Empty()) << "the loop ended at \"" << Queue.Current() << "\"";
    if (!std::getenv("ORVO_CENSUS_ONLY")) {
        EXPECT_GT(commandsRun, 30);
    }
    EXPECT_EQ(listing(), filesHere) << "a command wrote where the test runs";
    EXPECT_TRUE(Exceptions.empty()) << Exceptions.front();
}
