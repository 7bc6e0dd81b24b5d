#pragma once
// ORVO3SE end to end, as a skin designer uses it: the program's units, main
// window and message loop on a real display, with a profile of the test's
// own and the program's language files; pointer and keys go through XTest
// and each step checks what the window shows and what lies on disk. ctest
// runs each file's tests in an entry of its own (V3SkinEditorEndToEndX11,
// V3SkinEditor<Part>WalkX11); by hand:
//   ORVO_BACKEND=x11 DISPLAY=:99 ORVO_SCREENSHOT_DIR=/tmp/shots
//   test_v3_SkinEditor --gtest_filter='ORVOSEEndToEnd*X11Test.*'
// (one command line). Elsewhere they skip.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>
#include "NUX/Controls/NUX.UI.Dialogs.File.h"
#include "NUX/Controls/NUX.UI.Editors.Text.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/win/x11/X11Backend.h"
#include "tests/support/EndToEndInput.h"
#include "tests/support/TestData.h"
#include "tests/support/X11TestInput.h"
#include "tests/support/X11TestSupport.h"
#include "version3/Bridge/Bridge.Desktop.h"
#include "version3/Controls/NUX.Buttons.h"
#include "version3/Controls/NUX.Dialogs.MUI.h"
#include "version3/Controls/NUX.TreeView.h"
#include "version3/NUX/NUX.MUI.h"
#include "version3/Services/Core/ORVO.Core.Config.h"
#include "version3/Services/Core/ORVOErrorDialog.h"
#include "version3/SkinEditor/ORVOSE.DesignDesktop.h"
#include "version3/SkinEditor/ORVOSE.MainForm.h"
#include "version3/SkinEditor/ORVOSE.NewProjectDialog.h"
#include "version3/SkinEditor/ORVOSE.Program.h"
#include "version3/SkinEngine/PYX.Controls.h"
#include "version3/SkinEngine/PYX.Layout.Container.h"
#include "version3/SkinEngine/PYX.Manager.h"
#include "version3/SkinEngine/PYX.Scene.h"
#include "version3/SkinEngine/PYX.Skins.h"
#include "version3/SkinEngine/PYX.Skins.v350.h"

namespace v3 {
namespace e2e {

namespace fs = std::filesystem;

inline constexpr unsigned KeyReturn = 0xFF0D, KeyEscape = 0xFF1B, KeyF9 = 0xFFC6, KeyControl = 0xFFE3,
                          KeyShift = 0xFFE1, KeyO = 0x6F, KeyS = 0x73, KeyV = 0x76;
inline const TPoint NoPoint{-1, -1};

inline void WriteBytes(const fs::path& APath, const std::string& ABytes)
{
    std::ofstream(APath, std::ios::binary) << ABytes;
}

inline std::string ReadBytes(const fs::path& APath)
{
    std::ifstream in(APath, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The names and sizes in a folder, to see that nothing was written.
inline std::vector<std::string> Listing(const fs::path& AFolder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(AFolder))
        names.push_back(entry.path().filename().string() + ":" + std::to_string(entry.file_size()));
    std::sort(names.begin(), names.end());
    return names;
}

// A package read back by the format that wrote it, which the editor itself
// does not open; nil when it does not load.
inline std::unique_ptr<TPYXSkin> ReadBuild(const fs::path& APath)
{
    TPYXSkinFormatList& formats = SkinManager()->Formats();
    const TPYXSkinFormatList registered = formats;
    formats.Add(FormatClass<TPYXSkinFormatOVK3v6>());
    auto skin = std::make_unique<TPYXSkin>();
    const bool loaded = SkinManager()->LoadSkin(Utf8ToString(APath.string()), skin.get());
    formats = registered;
    return loaded ? std::move(skin) : nullptr;
}

// The modal form shown, as T.
template <class T>
inline T* Shown()
{
    for (Integer i = 0; i < Screen->FormCount(); ++i) {
        TCustomForm* form = Screen->Forms(i);
        if (form->FormState().Contains(fsModal) && form->Visible())
            if (auto* shown = dynamic_cast<T*>(form))
                return shown;
    }
    return nullptr;
}

inline TPoint CentreOf(TControl* AControl)
{
    return AControl && AControl->Visible() ? AControl->ClientToScreen({AControl->Width() / 2, AControl->Height() / 2})
                                           : NoPoint;
}

// The message box's button of that caption (its hotkey mark ignored).
inline TControl* BoxButton(TCustomForm* ABox, const UnicodeString& ACaption)
{
    for (Integer i = 0; ABox && i < ABox->ComponentCount(); ++i)
        if (auto* button = dynamic_cast<::TNUXButton*>(ABox->Components(i)))
            if (StripHotkey(button->Caption()) == ACaption)
                return button;
    return nullptr;
}

// The program's settings in the test's folder.
inline fs::path ProfileFolder;
inline const TUnit TestProfileUnit = {"end-to-end profile",
                               [] { CoreConfigInitialize(Utf8ToString(ProfileFolder.string() + "/"), {}, -1); },
                               [] { CoreFinalize(); }};

} // namespace e2e

using namespace e2e;

class ORVOSEEndToEndX11Test : public testing::Test {
protected:
    void SetUp() override
    {
        ORVO_SKIP_WITHOUT_X11();
        if (!E2EInputAvailable() || !X11TestInputDisplay())
            GTEST_SKIP() << "the display has no XTest";
        Folder = fs::temp_directory_path() / ("orvo3se-e2e-" + std::to_string(getpid()));
        fs::remove_all(Folder);
        ProfileFolder = Folder / "profile";
        fs::create_directories(ProfileFolder / "Langs");
        for (const char* name : {"English.lng", "Russian.lng"})
            fs::copy_file(fs::path(SourceFolder()) / "programs/ORVO3SE/Langs" / name, ProfileFolder / "Langs" / name);
        Work = Folder / "My Skins";
        fs::create_directories(Work);
        Started = true;
    }
    void TearDown() override
    {
        if (!Started)
            return;
        fs::remove_all(Folder);
    }

    // One start of the program as programs/ORVO3SE.cpp makes it, its loop run
    // until the window closes; each start is a new process.
    void RunProgram(const fs::path& ACommandLine = {})
    {
        StartUnits({&X11Unit, &FormsUnit});
        StartBridgeUnits();
        StartORVO3SEProgramUnits(TestProfileUnit);
        LangFilesFolder = Utf8ToString((ProfileFolder / "Langs").string() + "/");
        SetORVOSECommandLine(Utf8ToString(ACommandLine.string()));
        // A user who chose a language before, unless this is the first start;
        // the startup dialog shows unless a test keeps the last project.
        if (!FirstStart && !CoreConfigFile()->ExistsKey(u"SkinEditor", u"Language"))
            CoreConfigFile()->WriteString(u"SkinEditor", u"Language", u"English.lng");
        FirstStart = false;
        if (!KeepLastProject)
            CoreConfigFile()->DeleteKey(u"SkinEditor", u"LastProject");
        Application->Initialize();
        Application->SetMainFormOnTaskBar(true);
        Script.Next = 0;
        Script.Passes = 0;
        // A walk of many steps on a busy machine: a hundred seconds or more.
        Script.MaxPasses = 20000;
        Script.RanOut = false;
        Script.OnRanOut = [this] {
            TCustomForm* active = Screen->ActiveForm();
            ADD_FAILURE() << "ran out: window made " << (Main != nullptr) << ", forms "
                          << SkinEngineManager()->Forms()->Count() << ", shown on top "
                          << (active ? StringToUtf8(active->ClassName()) : "nothing");
            Application->Terminate();
        };
        Script.Install();
        CreateMainForm();
        Application->Run();
        EXPECT_FALSE(Script.RanOut) << "stuck before the step \"" << StepName(Script.Next) << "\"";
        EXPECT_EQ(Script.Next, Script.Steps.size()) << "the loop ended before \"" << StepName(Script.Next) << "\"";
        Application->SetOnIdle({});
        Free(Main);
        Main = nullptr;
        Application->ProcessMessages();
        SetORVOSECommandLine({});
        Script.Steps.clear();
        Names.clear();
        StopUnits();
    }
    // The program's window; a test may make one with stand-ins.
    virtual void CreateMainForm() { Application->CreateForm(Main); }
    std::string StepName(size_t AIndex) const { return AIndex < Names.size() ? Names[AIndex] : "the end"; }

    void Step(const std::string& AName, std::function<bool()> AStep)
    {
        Names.push_back(AName);
        Script.Steps.push_back([name = AName, step = std::move(AStep)] {
            SCOPED_TRACE("step: " + name);
            return step();
        });
    }
    // Waits while the point is off the screen (its window not shown yet).
    void Click(const std::string& AName, std::function<TPoint()> APoint)
    {
        Step(AName + ": pointer there", [APoint] {
            const TPoint p = APoint();
            if (p.X < 0 || p.Y < 0)
                return false;
            E2EPointerMoveTo(p.X, p.Y);
            return true;
        });
        Step(AName + ": press", [] {
            E2EPointerButton(true);
            return true;
        });
        Step(AName + ": release", [] {
            E2EPointerButton(false);
            return true;
        });
    }
    // A key with the modifiers held around it, a step each way.
    void Press(const std::string& AName, unsigned AKey, std::vector<unsigned> AHeld = {})
    {
        Step(AName + ": down", [AKey, AHeld] {
            for (unsigned held : AHeld)
                E2EKey(held, true);
            E2EKey(AKey, true);
            return true;
        });
        Step(AName + ": up", [AKey, AHeld] {
            E2EKey(AKey, false);
            for (auto it = AHeld.rbegin(); it != AHeld.rend(); ++it)
                E2EKey(*it, false);
            return true;
        });
    }
    // The file dialog answered with a typed path and Return.
    void AnswerFileDialog(const std::string& AName, const fs::path& AFile)
    {
        Step(AName + ": the file dialog", [] {
            auto* dialog = Shown<::TNUXFileDialogForm>();
            if (!dialog || GetActiveWindow() != dialog->Handle() || !dialog->NameEdit()->Focused())
                return false;
            dialog->NameEdit()->SetText(u"");
            return true;
        });
        Step(AName + ": typed", [AFile] {
            X11TestTypeText(AFile.string());
            return true;
        });
        Press(AName + ": Return", KeyReturn);
    }
    // The error dialog naming the file (and what is wrong, when given),
    // answered with its button.
    void ExpectError(const std::string& AName, const fs::path& AFile, const std::string& AWhat = {})
    {
        Step(AName + ": the message", [AFile, AWhat] {
            auto* dialog = Shown<TORVOErrorDialog>();
            if (!dialog || !dialog->OkButton()->Visible())
                return false;
            const std::string report = StringToUtf8(dialog->Report());
            EXPECT_NE(report.find(AFile.string()), std::string::npos) << report;
            EXPECT_NE(report.find(AWhat), std::string::npos) << report;
            X11Screenshot(("orvo3se-e2e-error-" + AFile.stem().string()).c_str());
            return true;
        });
        Click(AName + ": OK", [] { return CentreOf(Shown<TORVOErrorDialog>() ? Shown<TORVOErrorDialog>()->OkButton() : nullptr); });
        Step(AName + ": closed", [] { return !Shown<TORVOErrorDialog>(); });
    }
    // The question on closing with changes, answered with that button.
    void AnswerQuestion(const std::string& AName, const char16_t* AButton)
    {
        Step(AName + ": close", [this] {
            Main->Close();
            return true;
        });
        Click(AName + ": the question", [AButton] { return CentreOf(BoxButton(Shown<TCustomForm>(), AButton)); });
    }
    // Closes the window once nothing modal shows.
    void Quit()
    {
        Step("quit", [this] {
            if (AnyModalShown())
                return false;
            Main->Close();
            return true;
        });
    }

    TORVOSEProjectManager* Project() const { return Main->ProjectManager(); }
    static TPYXScene* Scene(const UnicodeString& AName)
    {
        return dynamic_cast<TPYXScene*>(SkinEngineManager()->FindForm(AName));
    }
    // The skin runs in the engine.
    bool SkinShown() const { return Main && Project()->IsLoaded() && SkinEngineManager()->Forms()->Count() > 0; }

    bool Started = false, FirstStart = false, KeepLastProject = false;
    fs::path Folder, Work;
    TX11TestScript Script;
    std::vector<std::string> Names;
    TORVOSEMainForm* Main = nullptr;
};

} // namespace v3
