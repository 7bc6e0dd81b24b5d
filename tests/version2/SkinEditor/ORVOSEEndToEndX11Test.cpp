// ORVO2SE end to end, as a skin designer uses it: the program's units, main
// window and message loop on a real display; pointer and keys go through
// XTest and each step checks what the window shows and what lies on disk.
// ctest runs it as the entry V2SkinEditorEndToEndX11, which leaves the saved
// skin in ORVO_V2_WALK_OUTPUT for the other generations' readers; by hand:
//   ORVO_BACKEND=x11 DISPLAY=:99 ORVO_SCREENSHOT_DIR=/tmp/shots
//   test_v2_SkinEditor --gtest_filter='V2EndToEndX11Test.*'
// (one command line). Elsewhere it skips.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

#include "platform/os/Modules.h"
#include "platform/dock/DockBars.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Menus.h"
#include "platform/win/x11/X11Backend.h"
#include "tests/support/TestData.h"
#include "tests/support/TestOwned.h"
#include "tests/support/X11TestInput.h"
#include "tests/support/X11TestSupport.h"
#include "version2/SkinEditor/ORVO2SkinElements.h"
#include "version2/SkinEditor/ORVODockEngine.h"
#include "version2/SkinEditor/ORVOSEClones.h"
#include "version2/SkinEditor/ORVOSEDesktop.h"
#include "version2/SkinEditor/ORVOSEDesktopFrames.h"
#include "version2/SkinEditor/ORVOSEDesktopTabs.h"
#include "version2/SkinEditor/ORVOSEMain.h"
#include "version2/SkinEditor/ORVOSEObjectTree.h"
#include "version2/SkinEditor/ORVOSESkinDialogs.h"
#include "version2/SkinEditor/ORVOSETextureEditor.h"
#include "version2/SkinEditor/ORVOSkinPackage.h"
#include "version2/SkinEditor/ORVOSkinRuntime.h"
#include "version2/Toolkit/DrelvoButtons.h"
#include "version2/Toolkit/DrelvoDialogs.h"
#include "version2/Toolkit/DrelvoEditors.h"
#include "version2/Toolkit/DrelvoEngine.h"
#include "version2/Toolkit/DrelvoMenuPainter.h"
#include "version2/Toolkit/ORVODropTarget.h"
#include "version2/Toolkit/ORVOLangFile.h"

namespace v2 {
namespace {

namespace fs = std::filesystem;

constexpr unsigned KeyRight = 0xFF53, KeyDown = 0xFF54, KeyReturn = 0xFF0D, KeyControl = 0xFFE3, KeyEscape = 0xFF1B, KeyShift = 0xFFE1,
                   KeyS = 0x73;

std::string ReadBytes(const fs::path& APath)
{
    std::ifstream in(APath, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A package's entries by name, their bytes beside.
std::map<std::string, std::string> EntriesOf(const fs::path& APath)
{
    std::map<std::string, std::string> entries;
    TOwned<TORVOSkinPackage> package(New<TORVOSkinPackage>(false));
    if (!package->LoadFromFile(Utf8ToString(APath.string())))
        return entries;
    for (Integer i = 0; i < package->Files()->Count(); ++i) {
        TORVOSkinPackageFileEntry* entry = package->Files()->Items(i);
        entries[entry->Name()] = entry->Data();
    }
    return entries;
}

// The modal form shown on top, as T.
template <class T>
T* Shown()
{
    TForm* form = Screen->ActiveForm();
    return form && form->FormState().Contains(fsModal) && form->Visible() ? dynamic_cast<T*>(form) : nullptr;
}

TDrelvoButton* ButtonOf(TWinControl* AForm, const UnicodeString& ACaption)
{
    for (Integer i = 0; i < AForm->ControlCount(); ++i)
        if (auto* button = dynamic_cast<TDrelvoButton*>(AForm->Controls(i)); button && button->Caption() == ACaption)
            return button;
    return nullptr;
}

TPoint CenterOf(TControl* AControl) { return AControl->ClientToScreen({AControl->Width() / 2, AControl->Height() / 2}); }

class V2EndToEndX11Test : public testing::Test {
protected:
    void SetUp() override
    {
        // The other generations' readers never see an older walk's skin.
        if (const char* output = std::getenv("ORVO_V2_WALK_OUTPUT"))
            fs::remove(fs::path(output) / "x.ovk2");
        ORVO_SKIP_WITHOUT_X11();
        if (!X11TestInputDisplay())
            GTEST_SKIP() << "the display has no XTest";
        Folder = fs::temp_directory_path() / ("orvo2se-e2e-" + std::to_string(getpid()));
        fs::remove_all(Folder);
        fs::create_directories(Folder / "config");
        setenv("XDG_CONFIG_HOME", (Folder / "config").c_str(), 1);
        // Where the program keeps its settings: beside it, else the config folder.
        SettingsFile = StringToUtf8(EditorSettingsFileName(GetModuleFileName(0)));
        fs::remove(SettingsFile);
        StartProgram();
    }
    // The units as the program starts them; each start is a new process.
    void StartProgram()
    {
        StartUnits({&X11Unit, &MenusUnit, &FormsUnit, &DrelvoEngineUnit, &DrelvoMenusUnit, &DrelvoDialogsUnit,
                    &ORVOLangFileUnit, &ORVODropTargetUnit, &ORVODockEngineUnit, &ORVOSkinRuntimeUnit,
                    &ORVO2SkinElementsUnit, &ORVOSEDesignerUnit, &ORVOSEElementsUnit});
        Application->Initialize();
        Application->SetMainFormOnTaskBar(true);
        Script.Install();
    }
    void TearDown() override
    {
        if (!IsUnitStarted(&X11Unit))
            return;
        Application->SetOnIdle({});
        Free(Main);
        Main = nullptr;
        StopUnits();
        fs::remove(SettingsFile);
        fs::remove_all(Folder);
    }

    // The main window as the program makes it, its loop run until it closes.
    void RunProgram()
    {
        Script.Next = 0;
        Script.Passes = 0;
        Script.OnRanOut = [] { Application->Terminate(); };
        Application->CreateForm(Main);
        Application->Run();
        EXPECT_FALSE(Script.RanOut) << "stuck before the step \"" << StepName(Script.Next) << "\"";
        EXPECT_EQ(Script.Next, Script.Steps.size()) << "the loop ended before \"" << StepName(Script.Next) << "\"";
        Free(Main);
        Main = nullptr;
        Script.Steps.clear();
        Names.clear();
        StopUnits();
        StartProgram();
    }
    void Step(const std::string& AName, std::function<bool()> AStep)
    {
        Names.push_back(AName);
        Script.Steps.push_back([name = AName, step = std::move(AStep)] {
            SCOPED_TRACE("step: " + name);
            return step();
        });
    }
    std::string StepName(size_t AIndex) const { return AIndex < Names.size() ? Names[AIndex] : "the end"; }
    void Click(const std::string& AName, std::function<TPoint()> APoint)
    {
        // Waits while the point is off the screen (its window not shown yet).
        Step(AName + ": pointer there", [APoint] {
            const TPoint p = APoint();
            if (p.X < 0 || p.Y < 0)
                return false;
            X11TestMoveTo(p.X, p.Y);
            return true;
        });
        Step(AName + ": press", [] {
            X11TestLeftButton(true);
            return true;
        });
        Step(AName + ": release", [] {
            X11TestLeftButton(false);
            return true;
        });
    }
    // A key with the modifiers held around it, a step each way.
    void Press(const std::string& AName, unsigned AKey, std::vector<unsigned> AHeld = {})
    {
        Step(AName + ": down", [AKey, AHeld] {
            for (unsigned held : AHeld)
                X11TestKey(held, true);
            X11TestKey(AKey, true);
            return true;
        });
        Step(AName + ": up", [AKey, AHeld] {
            X11TestKey(AKey, false);
            for (auto it = AHeld.rbegin(); it != AHeld.rend(); ++it)
                X11TestKey(*it, false);
            return true;
        });
    }
    // A fixed element of the player's main window.
    TControl* Element(const UnicodeString& AName) const
    {
        return dynamic_cast<TControl*>(Main->Frames().Main->FindComponent(AName));
    }
    TControl* SelectedControl() const { return Main->Selected() ? Main->Selected()->GetControl() : nullptr; }
    // Every frame holds elements and the tree shows rows.
    bool SkinShown() const
    {
        const TORVOSEDesktopFrames& frames = Main->Frames();
        return frames.Main->ComponentCount() > 0 && frames.Tray->ComponentCount() > 0 &&
               frames.QuickFileInfo->ComponentCount() > 0 && Main->ObjectTree()->VisibleRowCount() > 0;
    }

    fs::path Folder;
    std::string SettingsFile;
    TX11TestScript Script;
    std::vector<std::string> Names;
    TORVOSEMainForm* Main = nullptr;
};

TEST_F(V2EndToEndX11Test, TheDesignersWalk)
{
    // --- The first start: the mode dialog's Ok puts the custom template up.
    Click("the mode dialog's Ok", [] {
        auto* mode = Shown<TORVOSEModeForm>();
        return mode ? CenterOf(mode->OkButton()) : TPoint{-1, -1};
    });
    Step("the template shown", [this] {
        // Clicked again should the window manager have moved the dialog since.
        if (auto* mode = Shown<TORVOSEModeForm>()) {
            const TPoint p = CenterOf(mode->OkButton());
            X11TestClickAt(p.X, p.Y);
            return false;
        }
        if (!SkinShown())
            return false;
        X11Screenshot("orvo2se-e2e-template");
        return true;
    });

    // --- Every package fixture and both templates fill the frames and the tree.
    const std::string data = TestDataFolder();
    for (const char* name : {"skins/skin-p1.ovk2", "skins/skin-p2.ovk2", "skins/skin-p3.ovk2",
                             "version2/saved-p3.ovk2", "version2/alias-cycle.ovk2", "version2/same-hash.ovk2"})
        Step(std::string("open ") + name, [this, file = data + "/" + name] {
            EXPECT_TRUE(Main->Open(Utf8ToString(file)));
            EXPECT_TRUE(SkinShown());
            return true;
        });
    Step("the all-in-one template", [this] {
        Main->NewSkin(true);
        EXPECT_TRUE(SkinShown());
        return true;
    });
    Step("the custom template", [this] {
        Main->NewSkin(false);
        EXPECT_TRUE(SkinShown());
        EXPECT_FALSE(Main->Modified());
        return true;
    });

    // --- Select by a click on the canvas, then by a click in the tree.
    Click("a click on HideBtn", [this] { return CenterOf(Element(u"HideBtn")); });
    Step("HideBtn selected", [this] { return SelectedControl() == Element(u"HideBtn"); });
    Step("the tree scrolled to Reverb's row", [this] {
        Main->ObjectTree()->MakeVisible(Main->ObjectTree()->FindNode(Element(u"Reverb")));
        return true;
    });
    Click("a click on Reverb's row", [this] {
        TORVOSEObjectTree* tree = Main->ObjectTree();
        TORVOVirtualTreeViewNode* node = tree->FindNode(Element(u"Reverb"));
        const TRect r = node ? node->Rect() : TRect{};
        return tree->ClientToScreen({(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
    });
    Step("Reverb selected", [this] { return SelectedControl() == Element(u"Reverb"); });

    // --- Ctrl+Right moves by 5, Shift+Down sizes a text label by 1.
    auto left = std::make_shared<Integer>();
    Step("note where HideBtn is", [this, left] {
        *left = Element(u"HideBtn")->Left();
        return true;
    });
    Click("select HideBtn", [this] { return CenterOf(Element(u"HideBtn")); });
    Press("Ctrl+Right", KeyRight, {KeyControl});
    Step("HideBtn moved", [this, left] {
        if (Element(u"HideBtn")->Left() != *left + 5)
            return false;
        EXPECT_TRUE(Main->Modified());
        return true;
    });
    // --- A drag moves it by the pointer's way; past the parent's edge it stops
    // there. The last drag takes it back where it was.
    auto start = std::make_shared<TRect>();
    auto original = std::make_shared<TPoint>();
    const struct {
        Integer DX, DY;
        bool Back;
    } drags[] = {{-20, 4, false}, {600, 4, false}, {0, 0, true}};
    for (const auto& drag : drags) {
        const std::string name = drag.Back ? "a drag back" : "a drag by " + std::to_string(drag.DX);
        auto from = std::make_shared<TPoint>();
        auto way = std::make_shared<TPoint>();
        Step(name + ": press", [this, start, original, from, way, drag] {
            *start = Element(u"HideBtn")->BoundsRect();
            if (!drag.Back && drag.DX < 0)
                *original = {start->Left, start->Top};
            *way = drag.Back ? TPoint{original->X - start->Left, original->Y - start->Top} : TPoint{drag.DX, drag.DY};
            *from = CenterOf(Element(u"HideBtn"));
            X11TestMoveTo(from->X, from->Y);
            X11TestLeftButton(true);
            return true;
        });
        for (Integer part : {1, 2, 3, 4})
            Step(name + ": moving", [from, way, part] {
                X11TestMoveTo(from->X + way->X * part / 4, from->Y + way->Y * part / 4);
                return true;
            });
        Step(name + ": release", [] {
            X11TestLeftButton(false);
            return true;
        });
        Step(name + ": moved", [this, start, way] {
            TControl* button = Element(u"HideBtn");
            const Integer right = button->Parent()->ClientWidth() - button->Width();
            if (button->Left() != std::min(start->Left + way->X, right))
                return false;
            EXPECT_EQ(button->Top(), start->Top + way->Y);
            EXPECT_EQ(button->Width(), start->Width()) << "moved, not sized";
            return true;
        });
    }

    auto height = std::make_shared<Integer>();
    Click("select iTitle", [this] { return CenterOf(Element(u"iTitle")); });
    Step("note iTitle's height", [this, height] {
        if (SelectedControl() != Element(u"iTitle"))
            return false;
        *height = Element(u"iTitle")->Height();
        return true;
    });
    Press("Shift+Down", KeyDown, {KeyShift});
    Step("iTitle taller", [this, height] { return Element(u"iTitle")->Height() == *height + 1; });

    // --- A double click on an element opens its texture; Esc changes nothing.
    auto texture = std::make_shared<UnicodeString>();
    Step("a double click on HideBtn", [this, texture] {
        if (SelectedControl() != Element(u"iTitle"))
            return false;
        const TPoint p = CenterOf(Element(u"HideBtn"));
        X11TestMoveTo(p.X, p.Y);
        for (int i = 0; i < 2; ++i) {
            X11TestLeftButton(true);
            X11TestLeftButton(false);
        }
        return true;
    });
    Step("the texture dialog", [] {
        auto* dialog = Shown<TORVOBitmapProperty>();
        if (!dialog || GetActiveWindow() != dialog->Handle())
            return false;
        EXPECT_EQ(dialog->ScrollBox()->Color(), TexturePreviewColor()) << "the program's canvas colour";
        EXPECT_GT(dialog->Texture()->Width(), 0);
        X11Screenshot("orvo2se-e2e-texture-editor");
        return true;
    });
    Press("Esc", KeyEscape);
    Step("the texture dialog closed", [this] {
        if (Shown<TORVOBitmapProperty>())
            return false;
        EXPECT_EQ(SelectedControl(), Element(u"HideBtn"));
        return true;
    });

    // --- Each of the three frames by a click on its tab.
    for (Integer tab : {1, 2, 0}) {
        Click("tab " + std::to_string(tab), [this, tab] {
            const TRect r = Main->Tabs()->TabRect(tab);
            return Main->Tabs()->ClientToScreen({(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
        });
        Step("frame " + std::to_string(tab) + " shown", [this, tab] {
            TORVOSECustomDesktopFrame* frames[] = {Main->Frames().Main, Main->Frames().Tray, Main->Frames().QuickFileInfo};
            if (Main->Tabs()->ActiveFrame() != frames[tab])
                return false;
            EXPECT_TRUE(frames[tab]->Visible());
            X11Screenshot(("orvo2se-e2e-frame-" + std::to_string(tab)).c_str());
            return true;
        });
    }

    // --- Russian from the Language menu, then English again.
    for (const auto& [item, caption] : {std::pair{0, u"Открыть скин"}, std::pair{1, u"Open Skin"}}) {
        const std::string name = item == 0 ? "Russian" : "English";
        // The item as its menu runs it: the menu's own loop takes no script steps.
        Step(name + " from the Language menu", [this, item] {
            Main->MenuBar()->Menus(3)->Items()->Items(item)->Click();
            return true;
        });
        Step(name + " shown", [this, name, caption] {
            if (Main->Action(u"actOpenSkin")->Caption() != caption)
                return false;
            X11Screenshot(("orvo2se-e2e-" + name).c_str());
            return true;
        });
    }

    // --- Ctrl+S on a new skin asks for a name: "x.ovkp" is saved as "x.ovk2".
    const fs::path typed = Folder / "x.ovkp";
    Press("Ctrl+S", KeyS, {KeyControl});
    Step("the save dialog", [] {
        auto* dialog = Shown<TMyFileDialogForm>();
        return dialog && dialog->NameEdit()->Focused() && GetActiveWindow() == dialog->Handle();
    });
    Step("the name typed", [typed] {
        Shown<TMyFileDialogForm>()->NameEdit()->SetText(u"");
        for (char c : typed.string())
            X11TestTypeCharacter(c);
        return true;
    });
    Press("Return", KeyReturn);
    const fs::path saved = Folder / "x.ovk2";
    Step("saved as x.ovk2", [this, saved, typed] {
        if (Shown<TMyFileDialogForm>() || Main->Modified())
            return false;
        EXPECT_TRUE(fs::exists(saved));
        EXPECT_FALSE(fs::exists(typed));
        EXPECT_EQ(Main->FileName(), Utf8ToString(saved.string()));
        EXPECT_EQ(ReadBytes(saved).substr(0, 5), std::string("OVKP\x03", 5)) << "container version 3";
        // Read back and written again, it is the same document.
        const fs::path again = Folder / "again.ovk2";
        EXPECT_TRUE(Main->SaveTo(Utf8ToString(again.string())));
        EXPECT_EQ(EntriesOf(again), EntriesOf(saved));
        EXPECT_FALSE(EntriesOf(saved).empty());
        EXPECT_TRUE(Main->Open(Utf8ToString(saved.string())));
        const fs::path third = Folder / "third.ovk2";
        EXPECT_TRUE(Main->SaveTo(Utf8ToString(third.string())));
        EXPECT_EQ(EntriesOf(third), EntriesOf(saved)) << "opened again, the same entries and bytes";
        EXPECT_TRUE(Main->Open(Utf8ToString(saved.string())));
        if (const char* output = std::getenv("ORVO_V2_WALK_OUTPUT")) {
            fs::create_directories(output);
            fs::copy_file(saved, fs::path(output) / "x.ovk2", fs::copy_options::overwrite_existing);
        }
        return true;
    });

    // --- Quitting with changes asks; Cancel keeps the window.
    Click("select HideBtn again", [this] { return CenterOf(Element(u"HideBtn")); });
    Press("Ctrl+Right again", KeyRight, {KeyControl});
    Step("quit", [this, left] {
        if (Element(u"HideBtn")->Left() != *left + 10)
            return false;
        Main->Close();
        return true;
    });
    Step("the question, Cancel", [] {
        auto* box = Shown<TMyMessageForm>();
        if (!box || !ButtonOf(box, u"Cancel"))
            return false;
        X11Screenshot("orvo2se-e2e-question");
        X11TestMoveTo(CenterOf(ButtonOf(box, u"Cancel")).X, CenterOf(ButtonOf(box, u"Cancel")).Y);
        return true;
    });
    Step("the question: press", [] {
        X11TestLeftButton(true);
        return true;
    });
    Step("the question: release", [] {
        X11TestLeftButton(false);
        return true;
    });
    Step("the window stays", [this] {
        if (Shown<TMyMessageForm>())
            return false;
        EXPECT_TRUE(Main->Visible());
        EXPECT_TRUE(Main->Modified());
        return true;
    });
    Press("Ctrl+S saves under its name", KeyS, {KeyControl});
    Step("saved, quit", [this] {
        if (Main->Modified())
            return false;
        Main->Close();
        return true;
    });
    RunProgram();

    // --- A second start reopens the skin from the history, the move in place.
    Step("reopened", [this, saved, left] {
        if (!SkinShown())
            return false;
        EXPECT_EQ(Main->FileName(), Utf8ToString(saved.string()));
        const std::vector<UnicodeString> history = Main->History().Names();
        EXPECT_NE(std::find(history.begin(), history.end(), Utf8ToString(saved.string())), history.end());
        EXPECT_EQ(Element(u"HideBtn")->Left(), *left + 10);
        X11Screenshot("orvo2se-e2e-reopened");
        Main->Close();
        return true;
    });
    RunProgram();
}

} // namespace
} // namespace v2
