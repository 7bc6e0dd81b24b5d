/*
 * Gives project manager tests a scripted user, a recording owner and a folder on disk. The manager
 * subclass overrides the calls that would open a dialog, show a message or look for a player, so a
 * test sets the answer fields before calling the manager and reads the recorded lists afterwards.
 * The setup struct ties that manager to the global skin engine, so it has to start once the units
 * run and stop while they still do. The fixture at the end keeps that order and writes project
 * files for the manager to load.
 */
#pragma once
// The project manager over the real skin engine with a test owner, and a
// manager that answers what a user would and keeps what the user saw.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/classes/Units.h"
#include "platform/os/Files.h"
#include "platform/win/MessageBoxFlags.h"
#include "tests/platform/vcl/FormTestSupport.h"
#include "version3/Controls/NUX.Controls.h"
#include "version3/NUX/NUX.Classes.Links.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/NUX/NUX.MUI.h"
#include "version3/NUX/NUX.SkinImage.h"
#include "version3/NUX/NUX.Threading.h"
#include "version3/SkinEditor/ORVOSE.ProjectFormat.h"
#include "version3/SkinEditor/ORVOSE.ProjectManager.h"
#include "version3/SkinEngine/PYX.Binding.h"
#include "version3/SkinEngine/PYX.Controls.Displays.h"
#include "version3/SkinEngine/PYX.Controls.Animation.h"
#include "version3/SkinEngine/PYX.Layout.h"
#include "version3/SkinEngine/PYX.Manager.h"
#include "version3/SkinEngine/PYX.Scene.FormsPlacement.h"
#include "version3/SkinEngine/PYX.Skins.v300.h"
#include "version3/SkinEngine/PYX.Skins.v350.h"

namespace v3 {

namespace fs = std::filesystem;

// Records that the manager called back, and nothing more: the resources passed in are neither read
// nor changed, so this owner adds no editor data to a project.
class TTestOwner : public TNUXUnknownObject, public virtual IORVOSEProjectOwner {
public:
    void StoreEditorData(TPYXSkinResources* AResources, Byte AStorageMode) override { Modes.push_back(AStorageMode); }
    void EndProjectLoading(TPYXSkinResources*) override { ++Loads; }
    void UpdateCaption() override { ++Captions; }
    std::vector<Byte> Modes;
    Integer Loads = 0, Captions = 0;
};

// Answers what a user would and keeps what the user would have seen.
class TTestProjectManager : public TORVOSEProjectManager {
public:
    using TORVOSEProjectManager::TORVOSEProjectManager;

    std::vector<UnicodeString> Errors, Boxes, Filters;
    // One answer serves every box until the test changes it, so a call that asks twice gets the
    // same reply both times.
    Integer BoxAnswer = IDNO;
    UnicodeString DialogAnswer; // "" cancels
    UnicodeString RunningPlayer;
    bool LookUpRunningPlayer = false; // the real lookup instead of RunningPlayer
    UnicodeString TemplateFile; // stands in for the built-in templates when set
    UnicodeString FolderAnswer; // "" cancels
    std::vector<UnicodeString> OpenedFolders;

protected:
    std::unique_ptr<TStream> OpenTemplate(Integer AIndex) override
    {
        // With a file set, the index is ignored and each call reads that file afresh into a stream
        // the caller owns.
        if (TemplateFile.empty())
            return TORVOSEProjectManager::OpenTemplate(AIndex);
        auto stream = std::make_unique<TMemoryStream>();
        stream->LoadFromFile(TemplateFile);
        return stream;
    }
    bool ExecuteFileDialog(bool, const UnicodeString& AFilter, UnicodeString& AFileName) override
    {
        // The filter is kept before the cancel check, so a cancelled dialog is recorded too.
        // Cancelling leaves AFileName untouched.
        Filters.push_back(AFilter);
        if (DialogAnswer.empty())
            return false;
        AFileName = DialogAnswer;
        return true;
    }
    Integer MessageBox(const UnicodeString& AText, UINT) override
    {
        Boxes.push_back(AText);
        return BoxAnswer;
    }
    bool ExecuteFolderDialog(UnicodeString& AFolder) override
    {
        if (FolderAnswer.empty())
            return false;
        AFolder = FolderAnswer;
        return true;
    }
    void OpenFolder(const UnicodeString& AFolder) override { OpenedFolders.push_back(AFolder); }
    void ShowError(const UnicodeString& AText) override { Errors.push_back(AText); }
    UnicodeString FindRunningPlayer() override
    {
        return LookUpRunningPlayer ? TORVOSEProjectManager::FindRunningPlayer() : RunningPlayer;
    }
};

// Reads the bytes untranslated. A file that cannot be opened gives an empty string, just as an
// empty file does.
inline std::string ReadAll(const fs::path& APath)
{
    std::ifstream in(APath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// What every project manager test sets up once its units run: the formats
// the editor registers, images that keep their source pixels as in the
// editor, a folder of its own and the manager.
struct TTestProject {
    void StartProject(const std::string& AFolderName)
    {
        RegisterProjectFormats(SkinManager()->Formats());
        SetDefaultSkinImageAlphaFormat(iafOriginal);
        // The process id keeps test processes running side by side apart: "orvo3se-projects-" in
        // process 4242 gives "orvo3se-projects-4242". A later process can get the same id, so
        // leftovers are removed before the folder is made.
        Dir = fs::temp_directory_path() / (AFolderName + std::to_string(getpid()));
        fs::remove_all(Dir);
        fs::create_directories(Dir);
        Manager = std::make_unique<TTestProjectManager>(&Owner);
    }
    void StopProject()
    {
        // The manager goes first, while the engine's skin and the folder still exist.
        Manager.reset();
        SkinEngineManager()->UnloadSkin();
        // The alpha format is a global default, so it is set back here or later tests in the
        // process would keep iafOriginal.
        SetDefaultSkinImageAlphaFormat(iafPremultiplied);
        fs::remove_all(Dir);
    }

    fs::path Dir;
    // Declared before Manager, which is given its address: members are destroyed in reverse order,
    // so the owner outlives the manager.
    TTestOwner Owner;
    std::unique_ptr<TTestProjectManager> Manager;
};

class ORVOSEProjectManagerTest : public THostFormTest, public TTestProject {
protected:
    void SetUp() override
    {
        THostFormTest::SetUp();
        // The units must run before StartProject, which already asks the skin manager for its
        // formats.
        StartUnits({&NUXClassesLinksUnit, &NUXThreadingUnit, &NUXGraphicsUnit, &NUXControlsUnit, &NUXMUIUnit,
                    &PYXBindingUnit, &PYXLayoutUnit, &PYXControlsUnit, &PYXDisplaysUnit, &PYXFormsPlacementUnit,
                    &PYXManagerUnit, &PYXSkinsUnit, &PYXSkinsV350Unit, &PYXSkinsV300Unit});
        StartProject("orvo3se-projects-");
    }
    void TearDown() override
    {
        // StopProject still uses the engine, so it comes before the base class tears down.
        StopProject();
        THostFormTest::TearDown();
    }

    // A project of one form, named ASkinName.
    UnicodeString WriteProject(const std::string& AFile, const UnicodeString& ASkinName)
    {
        return WriteProjectFiles(
            AFile, {{u"Schema.xml", "<skin><forms><form name=\"Main\"><properties/></form></forms><providers/></skin>"}},
            ASkinName);
    }

    // A project of the files given (name, bytes).
    UnicodeString WriteProjectFiles(const std::string& AFile,
                                    const std::vector<std::pair<UnicodeString, std::string>>& AFiles,
                                    const UnicodeString& ASkinName = {})
    {
        // A skin separate from the one the engine has loaded, so writing a project does not
        // disturb what the manager has open.
        TPYXSkin skin;
        skin.Details()->Name = ASkinName;
        skin.Details()->Version = PYXCurrentSkinVersion;
        for (const auto& [name, bytes] : AFiles) {
            TPYXSkinFile* file = skin.GetFiles()->Add(name);
            file->GetData()->WriteBuffer(bytes.data(), Int64(bytes.size()));
        }
        TMemoryStream stream;
        FormatClass<TORVOSEProjectFormat>()->Save(&stream, &skin);
        const fs::path path = Dir / AFile;
        // The temporary stream closes at the end of this statement, so the whole file is written
        // before its path is returned.
        std::ofstream(path, std::ios::binary)
            .write(static_cast<const char*>(stream.Memory()), std::streamsize(stream.Size()));
        return Utf8ToString(path.string());
    }

    // An edit the next snapshot shows.
    void Edit(const UnicodeString& AName) { SkinEngineManager()->Details()->Name = AName; }

    UnicodeString InDir(const std::string& AName) const { return Utf8ToString((Dir / AName).string()); }

    std::vector<UnicodeString> Recents()
    {
        // A copy in the manager's own order, which a test can compare with a plain list.
        std::vector<UnicodeString> names;
        for (Integer i = 0; i < Manager->Recents()->Count(); ++i)
            names.push_back(Manager->Recents()->GetString(i));
        return names;
    }

};

} // namespace v3
