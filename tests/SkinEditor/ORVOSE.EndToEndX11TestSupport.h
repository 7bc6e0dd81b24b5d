#pragma once
// The fixture of ORVOSE's walks on a real X display: the program's own main
// window, units and skin runtime, run by the application's message loop; the
// designer's pointer and keys through XTest, a step at a time.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "Core/ORVO.Core.Config.h"
#include "Core/ORVO.Core.Messages.h"
#include "Core/ORVO.Dialogs.Data.h"
#include "NUX/Controls/NUX.UI.Dialogs.h"
#include "NUX/Controls/NUX.UI.Editors.ComboBox.Image.h"
#include "NUX/Controls/NUX.UI.Editors.Memo.h"
#include "NUX/Controls/NUX.UI.ObjectInspector.PropertyEditors.h"
#include "NUX/Controls/NUX.UI.ObjectInspector.h"
#include "NUX/Controls/NUX.UI.TreeList.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.Labels.h"
#include "NUX/Base/NUX.Hashes.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "SkinEditor/ORVOSE.ComponentBar.h"
#include "SkinEditor/ORVOSE.CopyPaste.h"
#include "SkinEditor/ORVOSE.DesignDesktop.Guidelines.h"
#include "SkinEditor/ORVOSE.DesignDesktop.h"
#include "SkinEditor/ORVOSE.ErrorDialog.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.BindingsEditor.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.Forms.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.TextureEditor.h"
#include "SkinEditor/Dialogs/ORVOSE.Helpers.PropertyEditors.h"
#include "SkinEditor/ORVOSE.ExportImport.h"
#include "SkinEditor/ORVOSE.ImagePreview.h"
#include "SkinEditor/ORVOSE.Helpers.h"
#include "SkinEditor/ORVOSE.Main.h"
#include "SkinEditor/ORVOSE.Program.h"
#include "SkinEditor/ORVOSE.Providers.h"
#include "SkinEditor/ORVOSE.Providers.MusicLibrary.h"
#include "Playlists/ORVO.Playlists.Controller.h"
#include "NUX/Controls/NUX.UI.BindingSurface.h"
#include "SkinEngine/Controls/PYX.Controls.MusicLibrary.Table.h"
#include "SkinEditor/ORVOSE.Ruler.h"
#include "SkinEngine/Controls/PYX.Controls.Buttons.h"
#include "SkinEngine/Controls/PYX.Controls.Displays.SignalVisuals.h"
#include "SkinEngine/Controls/PYX.Controls.Text.h"
#include "SkinEngine/Document/ORVOSESkinProjectFormat.h"
#include "SkinEngine/Document/PYX.Skins.h"
#include "SkinEngine/Runtime/PYX.Layout.Container.h"
#include "SkinEngine/Runtime/PYX.Manager.h"
#include "SkinEngine/Runtime/PYX.Scene.h"
#include "platform/ole/Clipboard.h"
#include "platform/os/Clock.h"
#include "platform/os/Files.h"
#include "platform/vcl/Forms.h"
#include "platform/win/WindowTree.h"
#include "platform/win/x11/X11Backend.h"
#include "tests/support/EndToEndInput.h"
#include "tests/support/TestData.h"
#include "tests/support/X11TestSupport.h"


namespace orvose_e2e {

namespace fs = std::filesystem;

inline std::string E2EReadFile(const fs::path& APath)
{
    std::ifstream in(APath, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void E2EWriteFile(const fs::path& APath, const std::string& ABytes)
{
    std::ofstream(APath, std::ios::binary) << ABytes;
}

// What two skins differ in: their details, then their files by name and
// bytes; empty when they are equal.
inline std::string E2ESkinDifference(TPYXSkin* AExpected, TPYXSkin* AActual)
{
    TPYXSkinDetails* e = AExpected->Details();
    TPYXSkinDetails* a = AActual->Details();
    if (e->Name() != a->Name() || e->Author() != a->Author() || e->Description() != a->Description())
        return "the details";
    if (AExpected->Files()->Count() != AActual->Files()->Count())
        return "the count of files: " + std::to_string(AExpected->Files()->Count()) + " against " +
               std::to_string(AActual->Files()->Count());
    for (Integer i = 0; i < AExpected->Files()->Count(); ++i) {
        TPYXSkinFile* file = AExpected->Files()->GetItem(i);
        TPYXSkinFile* other = AActual->Files()->GetItem(i);
        if (file->Name() != other->Name())
            return "the file " + StringToUtf8(file->Name()) + " against " + StringToUtf8(other->Name());
        if (!file->CompareByData(other))
            return "the bytes of " + StringToUtf8(file->Name());
    }
    return {};
}

// The modal form on top, once it shows.
inline TCustomForm* E2EShownModalForm()
{
    for (Integer i = 0; i < Screen->FormCount(); ++i) {
        TCustomForm* form = Screen->Forms(i);
        if (form->FormState().Contains(fsModal) && form->Visible())
            return form;
    }
    return nullptr;
}

// The texts a form shows: its labels' captions and memos' lines.
inline UnicodeString E2EFormText(TCustomForm* AForm)
{
    UnicodeString text;
    for (Integer i = 0; i < AForm->ComponentCount(); ++i) {
        if (auto* label = dynamic_cast<TNUXLabel*>(AForm->Components(i)))
            text += label->Caption() + u"\n";
        if (auto* memo = dynamic_cast<TNUXMemo*>(AForm->Components(i)))
            text += memo->Lines()->Text() + u"\n";
    }
    if (auto* dialog = dynamic_cast<TORVOErrorDialog*>(AForm))
        text += dialog->Report();
    return text;
}

// The skin's links to the player's providers that the preview does not
// have yet (the music library's among them) are reported as the skin loads.
inline bool E2EIsBindingsReport(const UnicodeString& AText) { return AText.starts_with(u"Bindings: "); }

// Presses the form's button of that caption (its hotkey mark ignored).
inline bool E2EPressButton(TCustomForm* AForm, const UnicodeString& ACaption)
{
    for (Integer i = 0; i < AForm->ComponentCount(); ++i)
        if (auto* button = dynamic_cast<TNUXButton*>(AForm->Components(i)))
            if (StripHotkey(button->Caption()) == ACaption) {
                button->Click();
                return true;
            }
    return false;
}

inline TPoint E2ECenter(const TRect& R) { return {(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2}; }
inline TRect E2EMoved(const TRect& R, Integer ADX, Integer ADY) { return {R.Left + ADX, R.Top + ADY, R.Right + ADX, R.Bottom + ADY}; }
// A control's rectangle clear of the selection frame's points.
inline TRect E2EInside(const TRect& R) { return {R.Left + 5, R.Top + 5, R.Right - 5, R.Bottom - 5}; }

// The screen's pixels under a rectangle of a skin window's content.
inline std::vector<uint32_t> E2EShownContent(TPYXLayeredWindow* AWindow, const TRect& R)
{
    const TPoint origin = AWindow->ContentToScreen({R.Left, R.Top});
    return E2EScreenRegion(origin.X, origin.Y, R.Width(), R.Height());
}

inline Integer E2EOpaquePixels(TNUXAlphaLayer* ALayer)
{
    Integer opaque = 0;
    for (Integer i = 0; i < ALayer->Pixels(); ++i)
        opaque += ALayer->Colors()[i].rgbReserved == 255;
    return opaque;
}

// How many of the opaque pixels of a skin window's own rendering under R
// the screen shows, in percent.
inline Integer E2EShownPercent(TPYXLayeredWindow* AWindow, const TRect& R)
{
    TNUXAlphaLayer* layer = AWindow->Layer();
    const std::vector<uint32_t> shown = E2EShownContent(AWindow, R);
    if (!layer || shown.size() != size_t(R.Width()) * size_t(R.Height()))
        return 0;
    Integer opaque = 0, same = 0;
    for (Integer y = R.Top; y < R.Bottom; ++y)
        for (Integer x = R.Left; x < R.Right; ++x) {
            if (x < 0 || y < 0 || x >= layer->Width() || y >= layer->Pixels() / layer->Width())
                continue;
            const TRGBQuad& c = layer->Colors()[y * layer->Width() + x];
            if (c.rgbReserved != 255)
                continue;
            ++opaque;
            const uint32_t rgb = (uint32_t(c.rgbRed) << 16) | (uint32_t(c.rgbGreen) << 8) | c.rgbBlue;
            same += shown[size_t((y - R.Top) * R.Width() + (x - R.Left))] == rgb;
        }
    return opaque ? same * 100 / opaque : 0;
}

// The player's main form, which the preview's master forms hold.
constexpr const char16_t* SMainFormName = u"ORVOMainForm";

class ORVOSEEndToEndX11Test : public testing::Test {
protected:
    void SetUp() override
    {
        ORVO_SKIP_WITHOUT_X11();
        if (!E2EInputAvailable())
            GTEST_SKIP() << "the display has no XTest";
        Folder = fs::temp_directory_path() / ("orvose-e2e-" + std::to_string(getpid()));
        fs::remove_all(Folder);
        fs::create_directories(Folder / "program" / "Langs");
        // The language file the build puts beside the program.
        fs::copy_file(fs::path(SourceFolder()) / "programs/Langs/English.lng", Folder / "program/Langs/English.lng");
        fs::create_directories(Folder / "tmp");
        fs::create_directories(Folder / "work");
        setenv("XDG_CONFIG_HOME", (Folder / "config").c_str(), 1);
        setenv("TMPDIR", (Folder / "tmp").c_str(), 1);
        SetCoreProgramFolder(Utf8ToString((Folder / "program").string()));
        SavedFormats = DefaultFormatSettings();
        StartUnits({&X11Unit});
        StartORVOSEProgramUnits();
        Runtime = std::make_unique<TORVOSEProgramRuntime>();
        // As the main window does, so that the set-up reads projects too.
        TORVOSEHelper::ConfigureSkinEngine();
        Application->Initialize();
        dmDialogsData = New<TdmDialogsData>(Application);
        Script.Install();
    }
    void TearDown() override
    {
        if (!IsUnitStarted(&X11Unit))
            return;
        E2EReleaseHeld();
        Application->SetOnIdle({});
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

    // The main window as the program makes it, with the settings given.
    // On a first run (no settings of the editor yet) the designer chooses
    // English in the language dialog that the window opens.
    void MakeMainWindow(const std::function<void(TNUXIniFile*)>& ASettings = {})
    {
        if (ASettings)
            ASettings(CoreConfigFile());
        if (!CoreConfigFile()->ExistsSection(u"SkinEditor"))
            Step("the first run: English", [] {
                auto* dialog = dynamic_cast<TNUXLanguageDialog*>(E2EShownModalForm());
                if (!dialog)
                    return false;
                TNUXImageComboBoxItem* item = dialog->Editor()->SelectedItem();
                EXPECT_TRUE(item && item->Text() == u"English");
                EXPECT_TRUE(E2EPressButton(dialog, u"OK"));
                return true;
            });
        Application->CreateForm(Main);
        EXPECT_EQ(CurrentLocalization()->ShortFileName(), u"English.lng");
    }
    // A skin of the player's main form (320 x 200), filled by a container,
    // written by the running skin and the project writer as the editor saves
    // it: with a form for each of the preview's master forms.
    static void WriteDesignersProject(const fs::path& AFile)
    {
        std::vector<TPYXScene*> masters;
        for (const char16_t* name : ORVOSEMasterSceneNames) {
            masters.push_back(name == std::u16string_view(SMainFormName) ? New<TPYXMainScene>(SkinEngineManager(), 0)
                                                                          : New<TPYXScene>(SkinEngineManager(), 0));
            masters.back()->SetName(name);
        }
        TPYXScene* form = masters.front();
        auto* panel = New<TPYXLayoutContainer>(nullptr);
        panel->SetName(u"Panel");
        panel->SetAlignment(laClient);
        panel->SizeMinimal()->SetValue({320, 200});
        panel->Color()->SetValue(0xFF204080);
        panel->SetParent(form->Layout());
        TPYXObjectPtr<TPYXSkin> skin(New<TPYXSkin>());
        SkinEngineManager()->SaveSkin(skin.get());
        SkinEngineManager()->Clear();
        for (auto it = masters.rbegin(); it != masters.rend(); ++it)
            Free(*it);
        skin->Details()->SetName(u"Walk");
        SkinManager()->SaveSkin(Utf8ToString(AFile.string()), FormatClass<TORVOSEProjectFormat>(), skin.get());
    }
    // Opens an unedited project, so that closing asks nothing, and closes.
    void CloseAfterOpening(const fs::path& AProject)
    {
        Step("open an unedited project", [this, AProject] {
            Main->ProjectManager()->Load(Utf8ToString(AProject.string()));
            return true;
        });
        Step("close", [this] {
            if (E2EShownModalForm())
                return false;
            EXPECT_FALSE(Main->ProjectManager()->Modified());
            Main->Close();
            return true;
        });
    }
    // A first run that names a missing file: AAnswer queues the steps that
    // answer the language dialog; the message after it waits for its own key.
    void FirstRunWithAMissingFile(const std::function<void()>& AAnswer)
    {
        SetORVOSEStartupFile(Utf8ToString((Folder / "work" / "gone.ovk4proj").string()));
        Step("the language dialog", [] { return dynamic_cast<TNUXLanguageDialog*>(E2EShownModalForm()) != nullptr; });
        AAnswer();
        Step("the message on the missing file", [] {
            // The window shows only once the message is answered.
            return dynamic_cast<TORVOErrorDialog*>(E2EShownModalForm()) || Shown<TORVOSEMainForm>();
        });
        Step("the message waits", [] {
            X11Screenshot("orvose-e2e-first-run-message");
            EXPECT_TRUE(dynamic_cast<TORVOErrorDialog*>(E2EShownModalForm())) << "closed with the language dialog";
            return true;
        });
        Press("Return on the message", E2EKeyReturn);
        Step("the window", [this] {
            if (E2EShownModalForm() || !Main || !Main->Visible())
                return false;
            Main->Close();
            return true;
        });
        Application->CreateForm(Main);
        RunProgram();
    }
    // Runs the loop as the program does until the main window closes; the
    // script's steps run from its idle passes (and those of modal forms).
    void RunProgram()
    {
        // A step that never gets ready ends the program too.
        Script.OnRanOut = [] { Application->Terminate(); };
        Application->Run();
        EXPECT_FALSE(Script.RanOut) << "stuck before the step \"" << StepName(Script.Next) << "\"";
        EXPECT_EQ(Script.Next, Script.Steps.size()) << "the loop ended before \"" << StepName(Script.Next) << "\"";
    }
    // A named step: failures inside it say which step it was.
    void Step(const std::string& AName, std::function<bool()> AStep)
    {
        Names.push_back(AName);
        Script.Steps.push_back([name = AName, step = std::move(AStep)] {
            SCOPED_TRACE("step: " + name);
            return step();
        });
    }
    std::string StepName(size_t AIndex) const { return AIndex < Names.size() ? Names[AIndex] : "the end"; }

    // The designer's click at a screen point, over three steps so that the
    // loop takes each event in turn.
    void Click(const std::string& AName, std::function<TPoint()> APoint)
    {
        Step(AName + ": pointer there", [APoint] {
            const TPoint p = APoint();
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
    // The designer's key, down and up over two steps.
    void Press(const std::string& AName, unsigned AKeySym)
    {
        Step(AName + ": down", [AKeySym] {
            E2EKey(AKeySym, true);
            return true;
        });
        Step(AName + ": up", [AKeySym] {
            E2EKey(AKeySym, false);
            return true;
        });
    }
    // A press at one screen point, a drag past the threshold to another, over
    // a step each; the release is the caller's.
    void PressAndDrag(const std::string& AName, std::function<TPoint()> AFrom, std::function<TPoint()> ATo)
    {
        auto from = std::make_shared<TPoint>();
        Step(AName + ": pointer there", [from, AFrom] {
            *from = AFrom();
            E2EPointerMoveTo(from->X, from->Y);
            return true;
        });
        Step(AName + ": press", [] {
            E2EPointerButton(true);
            return true;
        });
        Step(AName + ": halfway", [from, ATo] {
            const TPoint to = ATo();
            E2EPointerMoveTo((from->X + to.X) / 2, (from->Y + to.Y) / 2);
            return true;
        });
        Step(AName + ": there", [ATo] {
            const TPoint to = ATo();
            E2EPointerMoveTo(to.X, to.Y);
            return true;
        });
    }
    void Release(const std::string& AName)
    {
        Step(AName, [] {
            E2EPointerButton(false);
            return true;
        });
    }
    // Answers the modal question that shows with AText by the button.
    void Answer(const std::string& AName, const UnicodeString& AText, const UnicodeString& AButton)
    {
        Step(AName, [this, AText, AButton] {
            TCustomForm* form = E2EShownModalForm();
            if (!form)
                return false;
            const UnicodeString text = E2EFormText(form);
            EXPECT_NE(text.find(AText), UnicodeString::npos) << StringToUtf8(text);
            X11Screenshot("orvose-e2e-question");
            EXPECT_TRUE(E2EPressButton(form, AButton)) << StringToUtf8(AButton);
            return true;
        });
    }

    TPYXForm* EditedForm() const { return Main->DesignDesktop->CurrentForm(); }
    bool ProjectShown() const { return Main->ProjectManager()->Loaded() && EditedForm() && EditedForm()->Visible(); }
    // A file of the running skin read back from disk, beside the document
    // the editor would write now.
    std::string ReadBackDifference(const fs::path& AFile, bool AForBuild)
    {
        TPYXObjectPtr<TPYXSkin> onDisk(New<TPYXSkin>());
        SkinManager()->LoadSkin(Utf8ToString(AFile.string()), onDisk.get());
        TPYXObjectPtr<TPYXSkin> inMemory(Main->ProjectManager()->CreateSkinSnapshot(AForBuild));
        return E2ESkinDifference(inMemory.get(), onDisk.get());
    }
    static fs::path FixturesFolder() { return fs::path(TestDataFolder()) / "skins"; }

    fs::path Folder;
    TX11TestScript Script;
    std::vector<std::string> Names;
    std::unique_ptr<TORVOSEProgramRuntime> Runtime;
    TORVOSEMainForm* Main = nullptr;
    TFormatSettings SavedFormats;
};

} // namespace orvose_e2e

using orvose_e2e::ORVOSEEndToEndX11Test;
