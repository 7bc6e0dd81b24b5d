#pragma once
// The main window on the headless back end: a player core of its own in a
// scratch program folder, the test skin runtime, the editor's formats, and a
// window whose questions to the user are answered from the test.
#include <filesystem>
#include <fstream>
#include <string>

#include "Core/ORVO.Core.Config.h"
#include "Core/ORVO.Core.h"
#include "NUX/Base/NUX.Utils.Shell.h"
#include "NUX/Controls/NUX.UI.Images.h"
#include "NUX/Controls/NUX.UI.TabControl.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.PopupMenu.h"
#include "SkinEditor/ORVOSE.Main.h"
#include "platform/rtl/NumberText.h"
#include "tests/SkinEditor/ProjectTestSupport.h"
#include "tests/SkinEditor/ORVOSE.PreviewUnits.h"

class TTestMainForm : public TORVOSEMainForm {
    DECLARE_CLASS(TTestMainForm, TORVOSEMainForm)
public:
    using TORVOSEMainForm::TORVOSEMainForm;
    Integer LanguageDialogs = 0;
    std::vector<UnicodeString> StartupReports;
    bool HelpPresent = false;
    std::vector<UnicodeString> OpenedHelp;
    std::vector<TAlphaColor> PickedFrom;
    TAlphaColor PickAnswer = 0;

protected:
    void ShowLanguageDialog() override { ++LanguageDialogs; }
    void ReportStartupFile(const UnicodeString& AFileName, const UnicodeString& AReason) override
    {
        StartupReports.push_back(AFileName + u": " + AReason);
    }
    bool HelpFileExists() override { return HelpPresent; }
    void OpenHelpFile(const UnicodeString& AFileName) override { OpenedHelp.push_back(AFileName); }
    bool PickColor(TAlphaColor& AColor) override
    {
        PickedFrom.push_back(AColor);
        AColor = PickAnswer;
        return true;
    }
};

class TMainFormTest : public TProjectTest {
protected:
    void SetUp() override
    {
        TProjectTest::SetUp();
        SavedFormats = DefaultFormatSettings();
        Program = Dir / "program";
        std::filesystem::create_directories(Program / "Langs");
        setenv("XDG_CONFIG_HOME", (Dir / "config").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", Dir.c_str(), 1);
        SetCoreProgramFolder(Utf8ToString(Program.string()));
        StartUnits({&NUXUtilsShellUnit, &NUXUIPopupMenuUnit, &NUXUIButtonsUnit, &NUXUIImagesUnit,
                    &NUXUITabControlUnit, &ORVOCoreConfigUnit, &ORVOCoreUnit});
        StartWindowUnits();
        StartUnits({&ORVOSEMainUnit});
    }
    void TearDown() override
    {
        FreeForm();
        SetORVOSEStartupFile({});
        TProjectTest::TearDown();
        CoreConfigFinalize();
        SetCoreProgramFolder({});
        SystemProfileDefaultUserMode = true;
        DefaultFormatSettings() = SavedFormats;
    }

    // What the window needs beside the core: the preview's emulated player,
    // which it sets up, unless a suite starts the program's units.
    virtual void StartWindowUnits() { StartPreviewUnits(); }

    TTestMainForm* MakeForm(const UnicodeString& AStartupFile = {})
    {
        SetORVOSEStartupFile(AStartupFile);
        Form = New<TTestMainForm>(nullptr);
        return Form;
    }
    void ShowForm()
    {
        Form->Show();
        Pump();
    }
    // Saves the settings as closing does.
    void FreeForm() { FreeAndNil(Form); }
    TNUXIniFile* Config() const { return CoreConfigFile(); }

    // A project file made from the blank template by a manager of its own.
    UnicodeString MakeProject(const std::string& AName)
    {
        const UnicodeString path = Path(AName);
        Manager->New(2);
        EXPECT_TRUE(Manager->Save(path));
        return path;
    }

    std::filesystem::path Program;
    TTestMainForm* Form = nullptr;

private:
    TFormatSettings SavedFormats;
};
