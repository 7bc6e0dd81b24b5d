// Build, Build and Run, folder export and import of the project manager.

#include "NUX/Graphics/NUX.MUI.h"
#include "SkinEditor/ORVOSE.ExportImport.h"
#include "SkinEditor/ORVOSE.ProjectManager.h"
#include "SkinEditor/ORVOSE.Validator.h"
#include "SkinEngine/Document/PYX.Skins.v450.h"
#include "platform/os/Files.h"
#include "platform/os/Modules.h"
#include "platform/os/Registry.h"
#include "platform/os/Shell.h"
#include "platform/rtl/Format.h"
#include "platform/win/DesktopServices.h"
#include "platform/win/MessageBoxFlags.h"

IMPLEMENT_CLASS(TPYXOptimizedSkinResources)
IMPLEMENT_CLASS(TPYXOptimizedSkin)

namespace {

constexpr const char16_t* SBuildPlayerWindowClass = u"TORVOMainForm";
constexpr const char16_t* SBuildUninstallKey = u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ORVO";
constexpr const char16_t* SBuildUnknownVersion = u"Cannot load the skin. Unknown version.";

// A text value of the machine's uninstall key; "" without one.
UnicodeString ReadBuildUninstallValue(HKEY AKey, const char16_t* AName)
{
    // The first query passes no buffer and only learns the value's type and its size, which is
    // counted in bytes, not characters.
    DWORD type = 0, size = 0;
    if (RegQueryValueEx(AKey, AName, &type, nullptr, &size) != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ) ||
        size < 2)
        return {};
    // Two bytes make one UTF-16 character: a stored text of 7 characters with its terminator
    // reports 16 bytes and gets 8 characters here.
    std::u16string text(size / 2, u'\0');
    if (RegQueryValueEx(AKey, AName, &type, reinterpret_cast<BYTE*>(text.data()), &size) != ERROR_SUCCESS)
        return {};
    // Registry text may be stored with or without a terminator, so the string is cut at the first
    // null, if there is one; the 8 characters above become 7.
    text.resize(text.find(u'\0') == std::u16string::npos ? text.size() : text.find(u'\0'));
    return text;
}

// The result is composed, not checked: ORVO.exe may be absent from the folder, which is why
// BuildAndRun tests the file itself. Empty means no key or no usable folder.
UnicodeString FindInstalledPlayer()
{
    HKEY key;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, SBuildUninstallKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return {};
    UnicodeString folder = ReadBuildUninstallValue(key, u"InstallPath");
    if (!DirectoryExists(folder)) {
        const UnicodeString uninstall = NativePath(ReadBuildUninstallValue(key, u"UninstallString"));
        // Without a valid install folder, the uninstaller's own folder is used. For
        // "C:/ORVO/Uninstall.exe" the last delimiter is at 7, which leaves "C:/ORVO".
        const size_t end = uninstall.find_last_of(u"/:");
        folder = end == UnicodeString::npos ? UnicodeString() : uninstall.substr(0, end);
    }
    RegCloseKey(key);
    return folder.empty() ? UnicodeString() : IncludeTrailingPathDelimiter(folder) + u"ORVO.exe";
}


} // namespace

// --- Optimized skin ----------------------------------------------------------------

TPYXOptimizedSkinResources::TPYXOptimizedSkinResources(const TPYXSkinManifest* AManifest)
{
    // 96 is allowed even without a manifest, so base images are kept for every skin.
    FSupportedDPIs.push_back(96);
    if (AManifest)
        for (Integer f = sf100; f <= sf500; ++f)
            if (AManifest->SupportedScaleFactors().Contains(TPYXScalingFactor(f))) {
                const Integer dpi = ScalingFactorToDPI(TPYXScalingFactor(f));
                // The list stays free of duplicates, as 96 is in it before the loop: factors
                // giving 96 and 192 leave {96, 192}, and CanSaveImage then refuses an image of
                // 144.
                if (std::find(FSupportedDPIs.begin(), FSupportedDPIs.end(), dpi) == FSupportedDPIs.end())
                    FSupportedDPIs.push_back(dpi);
            }
}

bool TPYXOptimizedSkinResources::CanSaveImage(TNUXSkinImageSetImage* AImage)
{
    return std::find(FSupportedDPIs.begin(), FSupportedDPIs.end(), AImage->DPI()) != FSupportedDPIs.end();
}

// --- Build -------------------------------------------------------------------------

UnicodeString TORVOSEProjectManager::GetBuildFileName()
{
    // Empty when no output folder is set and the project has no file yet; Build() then asks for a
    // name.
    const UnicodeString folder = !FBuildOutputPath.empty() ? FBuildOutputPath : ExtractFilePath(FFileName);
    // The setting names a folder, with or without its trailing delimiter.
    return folder.empty() ? UnicodeString()
                          : IncludeTrailingPathDelimiter(folder) + ChangeFileExt(Name(), PackageFormat()->GetExt());
}

UnicodeString TORVOSEProjectManager::GetTemporaryBuildFileName()
{
    return GetPrivateTempPath(u"orvose") + SDefaultName + FormatClass<TPYXSkinFormatOVK4>()->GetExt();
}

void TORVOSEProjectManager::Build()
{
    const UnicodeString fileName = GetBuildFileName();
    if (fileName.empty())
        BuildAs();
    else
        Build(fileName);
}

void TORVOSEProjectManager::Build(const UnicodeString& AFileName)
{
    TORVOSEValidator::Loading();
    TORVOSEValidator::Loaded();
    // Two stages: taking the snapshot, then writing it. Finish runs on both ways out, and the
    // error still reaches the caller.
    FProgress->Start(AFileName, 2);
    try {
        TPYXObjectPtr<TPYXSkin> snapshot(CreateSkinSnapshot(true));
        FProgress->NextStage();
        // Atomic: a failed build keeps the previous package.
        SkinManager()->SaveSkin(AFileName, PackageFormat(), snapshot.get(),
                                TNUXProgressEvent(FProgress, &TORVOSEProjectManagerProgressHelper::StageProgress));
    } catch (...) {
        FProgress->Finish();
        throw;
    }
    FProgress->Finish();
}

void TORVOSEProjectManager::BuildAs()
{
    const UnicodeString mask = u"*" + PackageFormat()->GetExt() + u";";
    // Only the name is proposed, without its folder; cancelling the dialog builds nothing.
    UnicodeString fileName = ExtractFileName(GetBuildFileName());
    if (ExecuteSaveDialog(Format(u"Skin (%s)|%s", {mask, mask}), fileName))
        Build(fileName);
}

UnicodeString ORVOSEFindRunningPlayer()
{
    const DWORD pid = FindForeignWindowProcess(SBuildPlayerWindowClass);
    return pid ? GetProcessImageFileName(pid) : UnicodeString();
}

UnicodeString TORVOSEProjectManager::FindPlayer()
{
    // A running player is preferred to the installed one. A found path is remembered and not
    // searched for again, while a failed search is repeated on the next call.
    if (FPlayerFileName.empty())
        FPlayerFileName = ORVOSEFindRunningPlayer();
    if (FPlayerFileName.empty())
        FPlayerFileName = FindInstalledPlayer();
    return FPlayerFileName;
}

void TORVOSEProjectManager::BuildAndRun()
{
    const UnicodeString player = FindPlayer();
    if (player.empty() || !FileExists(player)) {
        MessageBox(ReadLocalizedString(u"MSG", u"20", u"The player was not found."), MB_ICONERROR | MB_OK);
        return;
    }
    UnicodeString output = GetBuildFileName();
    // A project without a build folder goes to the temporary folder, so this command never opens
    // the save dialog.
    if (output.empty())
        output = GetPrivateTempPath(u"orvose") + SDefaultName + PackageFormat()->GetExt();
    Build(output);
    // Reached only when the build did not throw. The quotes keep a path with spaces in one
    // argument.
    if (!StartPlayer(player, u"/SKIN_APPLY=\"" + output + u"\""))
        ShowError(Format(u"Cannot start the player \"%s\".", {player}));
}

bool TORVOSEProjectManager::StartPlayer(const UnicodeString& APlayer, const UnicodeString& AParameters)
{
    // ShellExecute reports success with a value above 32; lower ones are error codes.
    return ShellExecute(0, u"open", APlayer.c_str(), AParameters.c_str(), nullptr, 1) > 32;
}

void TORVOSEProjectManager::OpenFolder(const UnicodeString& APath)
{
    ShellExecute(0, u"open", APath.c_str(), nullptr, nullptr, 1);
}

// --- Folder export and import ----------------------------------------------------------

void TORVOSEProjectManager::ExportTo()
{
    UnicodeString path = ExtractFilePath(FFileName);
    if (!ExecuteFolderDialog(path))
        return;
    path = IncludeTrailingPathDelimiter(path);
    FProgress->Start(FFileName, 2);
    try {
        TPYXObjectPtr<TPYXSkin> snapshot(CreateSkinSnapshot(false));
        FProgress->NextStage();
        TORVOSEExportHelper::ExportDir(snapshot.get(), path, {seoUnpackImages},
                                       TNUXProgressEvent(FProgress, &TORVOSEProjectManagerProgressHelper::StageProgress));
    } catch (...) {
        FProgress->Finish();
        throw;
    }
    FProgress->Finish();
    // The folder is shown only after a complete export, since a failure has already left by the
    // rethrow.
    OpenFolder(path);
}

void TORVOSEProjectManager::Import()
{
    // Importing replaces the open project, so unsaved changes are settled first.
    if (!SaveQuery())
        return;
    UnicodeString fileName;
    if (!ExecuteOpenDialog(u"Schema.xml|Schema.xml", fileName))
        return;
    if (!ImportFromFolder(ExtractFilePath(fileName)))
        MessageBox(SBuildUnknownVersion, MB_ICONWARNING | MB_OK);
}

bool TORVOSEProjectManager::ImportFromFolder(const UnicodeString& APath)
{
    FProgress->Start(APath, 2);
    bool result = false;
    try {
        TPYXObjectPtr<TPYXSkin> skin(::New<TPYXSkin>());
        TORVOSEImportHelper::ImportDir(skin.get(), APath);
        // The import fills a separate skin, so a failed conversion leaves the open project as it
        // was.
        result = SkinManager()->ConvertSkin(PYXCurrentSkinVersion, skin.get());
        if (result) {
            FProgress->NextStage();
            // The old name goes to the recents before SetFileName clears it. The imported skin
            // then has no file of its own.
            FRecents->AddName(FFileName);
            ApplySkin(skin.get());
            SetFileName({});
        }
    } catch (...) {
        FProgress->Finish();
        throw;
    }
    FProgress->Finish();
    return result;
}
