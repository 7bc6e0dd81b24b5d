/*
 * Manages the project open in the skin editor: creating, opening, saving, importing, exporting,
 * building and running it. The skin engine holds the running skin, and nearly everything here
 * works on a snapshot, a fresh skin written from the engine, the owner's editor data and the files
 * the engine does not model. Modification is found by comparing a snapshot's checksum with the one
 * kept at the last load or save. A skin comes in through ApplySkin, mostly by way of TryApplySkin,
 * which puts the former project back on failure. File name, recent list, checksum and saved copy
 * change together, so the order of steps in these methods matters.
 */
#include "version3/SkinEditor/ORVOSE.ProjectManager.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "Common/Common.Hashes.h"
#include "Common/Common.UnmodeledSkinFiles.h"
#include "platform/classes/Resources.h"
#include "platform/classes/Stream.h"
#include "platform/os/Files.h"
#include "platform/os/Modules.h"
#include "platform/os/Shell.h"
#include "platform/rtl/Format.h"
#include "platform/vcl/Forms.h"
#include "platform/win/DesktopServices.h"
#include "platform/win/MessageBoxFlags.h"
#include "platform/win/WindowTree.h"
#include "version3/Controls/NUX.Dialogs.h"
#include "version3/Controls/NUX.ShellBrowseDialog.h"
#include "version3/NUX/NUX.MUI.h"
#include "version3/NUX/NUX.SkinImage.h"
#include "version3/NUX/NUX.StreamUtils.h"
#include "version3/NUX/NUX.SysUtils.h"
#include "version3/Services/Core/ORVOErrorDialog.h"
#include "version3/SkinEditor/ORVOSE.CustomOperatorProviders.h"
#include "version3/SkinEditor/ORVOSE.ExportImport.h"
#include "version3/SkinEditor/ORVOSE.ProjectFormat.h"
#include "version3/SkinEditor/ORVOSE.Validator.h"
#include "version3/SkinEngine/PYX.Manager.Theme.h"
#include "version3/SkinEngine/PYX.Manager.h"
#include "version3/SkinEngine/PYX.Skins.h"
#include "version3/SkinEngine/PYX.Skins.v350.h"

namespace v3 {

IMPLEMENT_CLASS(TORVOSEProjectRecents)
IMPLEMENT_CLASS(TORVOSEProjectManager)

namespace {

// Indexed by the template number given to New; 0, the first, is also what Load falls back to.
constexpr const char16_t* STemplateNames[] = {u"DEFAULT", u"DEFAULT2"};

// Builds are the version 6 package, unchanged.
const TPYXSkinFormat* BuildFormat() { return FormatClass<TPYXSkinFormatOVK3v6>(); }
const TPYXSkinFormat* ProjectFormat() { return FormatClass<TORVOSEProjectFormat>(); }

// Written completely before the old file is replaced.
void WriteSkinFile(const UnicodeString& AFileName, const TPYXSkinFormat* AFormat, TPYXSkin* ASkin)
{
    TMemoryStream stream;
    AFormat->Save(&stream, ASkin);
    SaveFileAtomically(AFileName, std::string_view(static_cast<const char*>(stream.Memory()), size_t(stream.Size())));
}

// Passed to AddSkinFilesMissingFrom as the way to reach a file's bytes; it returns the file's own
// stream, not a copy.
TStream* FileStream(const TPYXSkinFile* AFile) { return AFile->GetData(); }

// The count in front keeps neighbouring texts apart in the checksum: "ab" then "c" feeds different
// bytes from "a" then "bc".
void WriteLengthString(TStream* AStream, const UnicodeString& AText)
{
    const Word count = Word(AText.size());
    AStream->WriteBuffer(&count, sizeof count);
    AStream->WriteBuffer(AText.data(), Int64(count) * 2);
}

} // namespace

// --- Recents -------------------------------------------------------------------------

void TORVOSEProjectRecents::AddName(const UnicodeString& AFileName)
{
    // Callers pass the current name without looking, and it is empty for a project not saved yet.
    if (AFileName.empty())
        return;
    // A name already listed keeps its place; it is not moved to the front.
    if (IndexOf(AFileName) < 0)
        Insert(0, AFileName, nullptr, nullptr);
    // New names enter at the front, so trimming from the end drops those added longest ago.
    while (Count() > MaxCount)
        Delete(Count() - 1);
}

// Used once a project is open or saved under this name: the list is for projects other than the
// current one.
void TORVOSEProjectRecents::RemoveName(const UnicodeString& AFileName)
{
    const Integer index = IndexOf(AFileName);
    if (index >= 0)
        Delete(index);
}

void TORVOSEProjectRecents::RemoveMissing()
{
    // Backwards, because a deletion shifts the entries behind it and a forward loop would skip
    // one.
    for (Integer i = Count() - 1; i >= 0; --i)
        if (!FileExists(GetString(i)))
            Delete(i);
}

// --- Manager -------------------------------------------------------------------------

TORVOSEProjectManager::TORVOSEProjectManager(IORVOSEProjectOwner* AOwner)
    : FOwner(AOwner), FUnmodeledFiles(::New<TPYXSkinFiles>())
{
    FMessages.IgnoryCase = false;
    // A skin's failing operator tells the project's messages, shown after
    // the next check.
    SetOperatorErrorSink([this](const UnicodeString& AMessage) { FMessages.Add(AMessage); });
}

TORVOSEProjectManager::~TORVOSEProjectManager()
{
    // The sink captured this object, so it has to be taken back before the members it writes to
    // are destroyed.
    SetOperatorErrorSink({});
    Free(FUnmodeledFiles);
}

void TORVOSEProjectManager::ConfigLoad(TNUXIniFile* AConfig)
{
    FBackupBeforeSave = AConfig->ReadBool(SConfigSection, u"BackupBeforeSave", true);
    FBuildOutputPath = AConfig->ReadString(SConfigSection, u"BuildOutputPath", {});
    FPlayerFileName = AConfig->ReadString(SConfigSection, u"PlayerFileName", {});
    // The list must be filled before the last project is loaded, since Load takes that project's
    // name out of it.
    FRecents.SetText(AConfig->GetSectionData(SConfigRecentsSection));
    // A blank line is no project.
    FRecents.RemoveMissing();
    const UnicodeString last = AConfig->ReadString(SConfigSection, u"LastProject", {});
    // A last project that was deleted or moved is passed over without a message, and no skin is
    // loaded here in that case.
    if (!last.empty() && FileExists(last))
        Load(last);
}

void TORVOSEProjectManager::ConfigSave(TNUXIniFile* AConfig)
{
    AConfig->WriteBool(SConfigSection, u"BackupBeforeSave", FBackupBeforeSave);
    AConfig->WriteString(SConfigSection, u"PlayerFileName", FPlayerFileName);
    AConfig->WriteString(SConfigSection, u"BuildOutputPath", FBuildOutputPath);
    // Empty for an unsaved project, so the next ConfigLoad opens nothing.
    AConfig->WriteString(SConfigSection, u"LastProject", FFileName);
    AConfig->SetSectionData(SConfigRecentsSection, FRecents.GetText());
}

// --- Snapshots and the modified state ------------------------------------------------

TPYXSkin* TORVOSEProjectManager::CreateSkinSnapshot(Byte AStorageMode)
{
    // The caller owns the result. AStorageMode reaches both the resources and the owner's data;
    // projects, checksums and exports use 1, builds use 0.
    auto* skin = ::New<TPYXSkin>();
    try {
        skin->Resources()->SetImageSaveMode(AStorageMode);
        SkinEngineManager()->SaveSkin(skin);
        if (FOwner)
            FOwner->StoreEditorData(skin->Resources(), AStorageMode);
        // The skin's own files serve as the exclusion list, so a file the engine or the owner has
        // written wins over a kept one of the same name.
        AddSkinFilesMissingFrom(FUnmodeledFiles, skin->GetFiles(), skin->GetFiles(), FileStream);
    } catch (...) {
        Free(skin);
        throw;
    }
    return skin;
}

// Sums up what a project holds: the detail texts, the preview and the file contents. Comparisons
// make sense only between sums of skins stored in the same mode, which is why the callers take
// mode 1 snapshots.
Cardinal TORVOSEProjectManager::CalculateCheckSum(TPYXSkin* ASkin)
{
    TMemoryStream buffer;
    TPYXSkinDetails* details = ASkin->Details();
    WriteLengthString(&buffer, details->Author);
    WriteLengthString(&buffer, details->Description);
    WriteLengthString(&buffer, details->Name);
    // An empty preview has no picture to write.
    if (!details->Preview()->Empty())
        details->Preview()->SaveToStream(&buffer);
    Cardinal crc = UpdateCRC32(0, buffer.Memory(), size_t(buffer.Size()));

    // The files in exact name order; their names are not fed.
    TPYXSkinFiles* files = ASkin->GetFiles();
    // Sorting makes the sum independent of the order in which the engine happens to write its
    // files: a list of "b", "a" gives the same result as "a", "b".
    std::vector<TPYXSkinFile*> sorted;
    for (Integer i = 0; i < files->Count(); ++i)
        sorted.push_back(files->GetItem(i));
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TPYXSkinFile* A, const TPYXSkinFile* B) { return A->Name() < B->Name(); });
    for (const TPYXSkinFile* file : sorted) {
        TMemoryStream* data = file->GetData();
        // The sum so far is the start value for the next file, which chains all of them into one
        // number.
        crc = UpdateCRC32(crc, data->Memory(), size_t(data->Size()));
    }
    return crc;
}

bool TORVOSEProjectManager::IsLoaded() const { return SkinEngineManager()->SkinLoaded(); }

// Costs a full snapshot on each call while the project is unmodified. Once a difference is found
// the answer sticks, even if the change is undone, until a load or a save resets it.
bool TORVOSEProjectManager::GetModified()
{
    if (!IsLoaded())
        return false;
    if (!FModified) {
        std::unique_ptr<TPYXSkin> snapshot(CreateSkinSnapshot(1));
        FModified = CalculateCheckSum(snapshot.get()) != FCheckSum;
    }
    return FModified;
}

UnicodeString TORVOSEProjectManager::GetDisplayName() const
{
    return FFileName.empty() ? UnicodeString(SUnsavedName) : ExtractFileName(FFileName);
}

// Names are changed through here so that the owner's caption follows; an equal name causes no
// update.
void TORVOSEProjectManager::SetFileName(const UnicodeString& AValue)
{
    if (AValue == FFileName)
        return;
    FFileName = AValue;
    if (FOwner)
        FOwner->UpdateCaption();
}

UnicodeString TORVOSEProjectManager::MainCaption() const
{
    return Application->MainForm() ? Application->MainForm()->Caption() : Application->Title();
}

// --- Loading -------------------------------------------------------------------------

namespace {
// A skin keeps the menu and hint styles it does not name: a project opened
// after another starts from the defaults, never the last project's.
void ResetThemeStyles(TPYXSkinTheme* ATheme)
{
    // A newly made theme supplies the default values and is thrown away after copying.
    std::unique_ptr<TPYXSkinTheme> defaults(New<TPYXSkinTheme>(nullptr));
    ATheme->GetMenuStyle()->Assign(defaults->GetMenuStyle());
    ATheme->StyleHint()->Assign(defaults->StyleHint());
}
} // namespace

// Makes ASkin the running project and takes its state as the unmodified one. It throws on failure
// with the engine possibly changed already, so callers that must keep the former project go
// through TryApplySkin. The file name and the recent list are left to the caller.
void TORVOSEProjectManager::ApplySkin(TPYXSkin* ASkin)
{
    // Before the engine loads: operators failing during the load add messages of their own, which
    // are shown at the end together with the validator's findings.
    FMessages.Clear();
    FModified = false;
    TPYXManager* engine = SkinEngineManager();
    engine->SetKeepSkinVersion(false);
    ResetThemeStyles(engine->Theme());
    // Snapshots append these files, so the former project's must be gone before one is taken of
    // the new skin.
    FUnmodeledFiles->Clear();
    engine->LoadSkin(ASkin);
    Validate();
    if (FOwner)
        FOwner->EndProjectLoading(ASkin->Resources());
    KeepUnmodeledFiles(ASkin);
    // Compared with later snapshots, so taken from one: the engine writes a
    // skin back in its own form (the schema as it writes it, version 350.1),
    // and a file's own bytes would count every project as modified. Taken
    // once the owner has read its own data back (the guidelines), which
    // every snapshot holds.
    std::unique_ptr<TPYXSkin> snapshot(CreateSkinSnapshot(1));
    FCheckSum = CalculateCheckSum(snapshot.get());
    // The skin as opened is kept, not the snapshot, so that saving it unmodified gives back its
    // own bytes.
    KeepSaved(ASkin);
    ShowMessages();
}

// The null exclusion list means that every file is copied. The copy is assigned last, so a failure
// on the way leaves the former FSaved in place.
void TORVOSEProjectManager::KeepSaved(const TPYXSkin* ASkin)
{
    auto copy = std::make_unique<TPYXSkin>();
    copy->Details()->Assign(ASkin->Details());
    AddSkinFilesMissingFrom(ASkin->GetFiles(), nullptr, copy->GetFiles(), FileStream);
    FSaved = std::move(copy);
}

// Keeps what a snapshot would lose. If a skin holds "Schema.xml" and "Notes.txt" and the snapshot
// writes just "Schema.xml", then "Notes.txt" is kept. The list is emptied first because
// CreateSkinSnapshot adds it to its result: leftovers would look modeled and be dropped.
void TORVOSEProjectManager::KeepUnmodeledFiles(TPYXSkin* ASkin)
{
    // After the owner has taken its editor data, which then counts as
    // modeled. A running skin that cannot be written keeps every file.
    FUnmodeledFiles->Clear();
    std::unique_ptr<TPYXSkin> snapshot;
    try {
        snapshot.reset(CreateSkinSnapshot(1));
    } catch (const Exception&) {
    }
    AddSkinFilesMissingFrom(ASkin->GetFiles(), snapshot ? snapshot->GetFiles() : nullptr, FUnmodeledFiles, FileStream);
}

// Decodes each image into a throwaway object before the engine is touched, so a broken picture is
// refused with its file name while the running project is still intact. The check stops at the
// first failure.
bool TORVOSEProjectManager::CheckImages(TPYXSkin* ASkin, UnicodeString& AError)
{
    for (Integer i = 0; i < ASkin->GetFiles()->Count(); ++i) {
        TPYXSkinFile* file = ASkin->GetFiles()->GetItem(i);
        if (file->GetFileType() != sftImage)
            continue;
        try {
            TNUXSkinImage image;
            // The stream may stand anywhere after earlier use, and decoding has to begin at the
            // first byte.
            file->GetData()->SetPosition(0);
            image.LoadFromStream(file->GetData());
        } catch (const Exception& E) {
            AError = file->Name() + u": " + E.Message();
            return false;
        }
    }
    return true;
}

// Applies ASkin or returns to the former project, with the reason in AError. The former state is
// captured before ApplySkin, which overwrites the checksum and the modified flag; FSaved is
// replaced only near the end of ApplySkin, so an earlier failure leaves it as it was.
bool TORVOSEProjectManager::TryApplySkin(TPYXSkin* ASkin, UnicodeString& AError)
{
    if (!CheckImages(ASkin, AError))
        return false;
    std::unique_ptr<TPYXSkin> previous(IsLoaded() ? CreateSkinSnapshot(1) : nullptr);
    const Cardinal checkSum = FCheckSum;
    // Asked now because ApplySkin clears the flag; without a former project there is nothing to
    // ask about.
    const bool modified = previous && GetModified();
    try {
        ApplySkin(ASkin);
        return true;
    } catch (const Exception& E) {
        AError = E.Message();
    }
    TPYXManager* engine = SkinEngineManager();
    // Nothing to go back to, so a partly loaded skin is removed and IsLoaded tells the caller that
    // no project is open.
    if (!previous) {
        engine->UnloadSkin();
        return false;
    }
    engine->LoadSkin(previous.get());
    if (FOwner)
        FOwner->EndProjectLoading(previous->Resources());
    // ApplySkin may have emptied the list; the former project's unmodeled files are found again in
    // its snapshot, which includes them.
    KeepUnmodeledFiles(previous.get());
    // The engine reads a snapshot back in its own form, which an unmodified
    // project takes as its state; a modified one stays modified.
    if (modified) {
        // The old sum still describes the last saved state, and the flag is set outright so that
        // no comparison has to rediscover the change.
        FCheckSum = checkSum;
        FModified = true;
    } else {
        std::unique_ptr<TPYXSkin> restored(CreateSkinSnapshot(1));
        FCheckSum = CalculateCheckSum(restored.get());
        FModified = false;
    }
    return false;
}

void TORVOSEProjectManager::AddMessage(std::u16string_view AFormat, std::initializer_list<TVarRec> AArgs)
{
    FMessages.Add(Format(AFormat, AArgs));
}

void TORVOSEProjectManager::Validate() { TORVOSEValidator(this).Execute(); }

// Shows the collected lines as one text and does not clear them; ApplySkin and BuildTo start by
// doing that.
void TORVOSEProjectManager::ShowMessages()
{
    if (FMessages.Count() > 0)
        ShowError(FMessages.GetAsText(u"\r\n", false));
}

// Replaces the current project without asking about unsaved changes, as Load does too; Open shows
// how to ask first with SaveQuery. It throws when the template cannot be loaded.
void TORVOSEProjectManager::New(Integer ATemplateIndex)
{
    TPYXSkin skin;
    std::unique_ptr<TStream> stream = OpenTemplate(ATemplateIndex);
    if (!stream || !SkinManager()->LoadSkin(stream.get(), &skin))
        throw Exception(u"Cannot create new project");
    // FFileName still holds the former project here; it is emptied only after the new skin is
    // applied.
    FRecents.AddName(FFileName);
    ApplySkin(&skin);
    SetFileName({});
}

// Returns null for an index other than 0 or 1, or when the program holds no such resource, and New
// turns that into its exception.
std::unique_ptr<TStream> TORVOSEProjectManager::OpenTemplate(Integer ATemplateIndex)
{
    if (ATemplateIndex < 0 || ATemplateIndex >= Integer(std::size(STemplateNames)) ||
        !FindResourceData(HInstance, STemplateNames[ATemplateIndex], u"DATA"))
        return nullptr;
    return std::make_unique<TResourceStream>(HInstance, STemplateNames[ATemplateIndex], u"DATA");
}

void TORVOSEProjectManager::Open()
{
    // False after a cancel and also after a failed save, so neither loses the current project.
    if (!SaveQuery())
        return;
    const UnicodeString masks = SkinManager()->GetSupportsExts();
    UnicodeString fileName;
    if (ExecuteFileDialog(false, Format(u"All Supports (%s)|%s", {masks, masks}), fileName))
        Load(fileName);
}

void TORVOSEProjectManager::Load(const UnicodeString& AFileName)
{
    TPYXSkin skin;
    UnicodeString error;
    if (!SkinManager()->LoadSkin(AFileName, &skin))
        error = SkinManager()->LastError();
    else if (TryApplySkin(&skin, error)) {
        // The former name goes in, the new one comes out: with A open, loading B lists A and
        // removes B. Loading A again adds and removes the same name, so the open project stays off
        // the list.
        FRecents.AddName(FFileName);
        SetFileName(AFileName);
        FRecents.RemoveName(AFileName);
        return;
    }
    const UnicodeString message = Format(ReadLocalizedString(u"MSG", u"10", u"Cannot load the skin \"%s\"."), {AFileName});
    ShowError(error.empty() ? message : message + u"\r\n" + error);
    // After a rollback the former project is still loaded and keeps its name; the template is
    // opened only when there is none.
    if (!IsLoaded())
        New(0);
}

void TORVOSEProjectManager::Unload()
{
    // Must precede SetFileName, which empties the name that is to be remembered.
    FRecents.AddName(FFileName);
    FUnmodeledFiles->Clear();
    FSaved.reset();
    SkinEngineManager()->UnloadSkin();
    SetFileName({});
}

// --- Saving --------------------------------------------------------------------------

bool TORVOSEProjectManager::Save()
{
    if (FFileName.empty())
        return SaveAs();
    // A copy: the project stays under its name whatever the save does.
    if (FBackupBeforeSave && FileExists(FFileName) && !BackupFile(FFileName, FFileName + u".bak")) {
        // A failed backup stops the save before the project file is touched.
        ShowError(Format(u"Cannot back up \"%s\".", {FFileName}));
        return false;
    }
    return SaveTo(FFileName);
}

bool TORVOSEProjectManager::SaveAs()
{
    // Gives "*.ovk3proj;", which appears in the filter both as the visible text and as the
    // pattern.
    const UnicodeString mask = u"*" + ProjectFormat()->GetExt() + u";";
    UnicodeString fileName = FFileName;
    return ExecuteFileDialog(true, Format(u"Skin Project (%s)|%s", {mask, mask}), fileName) && SaveTo(fileName);
}

// Writes first and updates the state afterwards, so after a failed write the project keeps its
// name and still counts as it did before. The former name is not added to the recent list when the
// project is saved under another one.
bool TORVOSEProjectManager::SaveTo(const UnicodeString& AFileName)
{
    try {
        // Needed even when FSaved is written, because the checksum below must come from a snapshot
        // to be comparable with later ones.
        std::unique_ptr<TPYXSkin> snapshot(CreateSkinSnapshot(1));
        // Unmodified, the project holds the files it was opened with, byte
        // for byte; the running skin would write them in its own form.
        const bool modified = !FSaved || GetModified();
        WriteSkinFile(AFileName, ProjectFormat(), modified ? snapshot.get() : FSaved.get());
        // Only what is on disk counts as saved.
        FCheckSum = CalculateCheckSum(snapshot.get());
        FModified = false;
        if (modified)
            KeepSaved(snapshot.get());
    } catch (const Exception& E) {
        ShowError(E.Message());
        return false;
    }
    SetFileName(AFileName);
    FRecents.RemoveName(AFileName);
    return true;
}

// True means that the caller may replace the project: nothing was modified, the save succeeded, or
// the user declined to save.
bool TORVOSEProjectManager::SaveQuery()
{
    if (!GetModified())
        return true;
    switch (MessageBox(ReadLocalizedString(u"MSG", u"4", u"The project was modified. Save it?"), MB_ICONQUESTION | MB_YESNOCANCEL)) {
    case IDYES:
        return Save();
    case IDNO:
        return true;
    default:
        return false;
    }
}

// --- Building ------------------------------------------------------------------------

UnicodeString TORVOSEProjectManager::GetBuildFileName() const
{
    // The folder is joined to the name as it stands, so a configured output path has to end in a
    // delimiter; ExtractFilePath leaves one on. With neither a path nor a saved project the result
    // is empty, which makes Build ask and BuildAndRun use the temporary name.
    const UnicodeString folder = !FBuildOutputPath.empty() ? FBuildOutputPath : ExtractFilePath(FFileName);
    return folder.empty() ? UnicodeString() : folder + ChangeFileExt(GetDisplayName(), BuildFormat()->GetExt());
}

UnicodeString TORVOSEProjectManager::GetTemporaryBuildFileName()
{
    // The name is fixed, so each temporary build replaces the one before.
    return GetPrivateTempPath(u"orvo3se") + u"Skin" + BuildFormat()->GetExt();
}

void TORVOSEProjectManager::Build()
{
    const UnicodeString fileName = GetBuildFileName();
    if (fileName.empty())
        BuildAs();
    else
        BuildTo(fileName);
}

void TORVOSEProjectManager::BuildAs()
{
    const UnicodeString mask = u"*" + BuildFormat()->GetExt() + u";";
    UnicodeString fileName;
    if (ExecuteFileDialog(true, Format(u"Skin (%s)|%s", {mask, mask}), fileName))
        BuildTo(fileName);
}

bool TORVOSEProjectManager::BuildTo(const UnicodeString& AFileName)
{
    // The findings are shown; the build goes on regardless.
    FMessages.Clear();
    Validate();
    ShowMessages();
    try {
        // Storage mode 0, unlike projects. The checksum and the modified flag are not updated:
        // building does not count as saving.
        std::unique_ptr<TPYXSkin> snapshot(CreateSkinSnapshot(0));
        WriteSkinFile(AFileName, BuildFormat(), snapshot.get());
    } catch (const Exception& E) {
        ShowError(E.Message());
        return false;
    }
    return true;
}

UnicodeString TORVOSEProjectManager::FindRunningPlayer()
{
    // A process id of 0 means that no such window was found, and the result is then empty.
    const DWORD pid = FindForeignWindowProcess(SPlayerWindowClass);
    return pid ? GetProcessImageFileName(pid) : UnicodeString();
}

void TORVOSEProjectManager::BuildAndRun()
{
    // A path found this way stays in FPlayerFileName, so ConfigSave stores it and later runs need
    // no open player.
    if (FPlayerFileName.empty())
        FPlayerFileName = FindRunningPlayer();
    if (FPlayerFileName.empty() || !FileExists(FPlayerFileName)) {
        MessageBox(ReadLocalizedString(u"MSG", u"20", u"The player was not found."), MB_ICONERROR | MB_OK);
        return;
    }
    UnicodeString target = GetBuildFileName();
    try {
        if (target.empty())
            target = GetTemporaryBuildFileName();
    } catch (const Exception& E) {
        ShowError(E.Message());
        return;
    }
    // The quotes keep the name one argument; one inside it would end it and
    // hand the rest of the name to the player as arguments of their own.
    if (target.find(u'"') != UnicodeString::npos) {
        ShowError(Format(u"Cannot start the player with \"%s\": its name holds a double quote.", {target}));
        return;
    }
    // The player is started only after a successful build; BuildTo has already shown its own error
    // otherwise.
    if (BuildTo(target) && !StartPlayer(FPlayerFileName, u"/SKIN_APPLY=\"" + target + u"\""))
        ShowError(Format(u"Cannot start the player \"%s\".", {FPlayerFileName}));
}

// --- Folders -------------------------------------------------------------------------

void TORVOSEProjectManager::ImportFromFolder()
{
    if (!SaveQuery())
        return;
    UnicodeString fileName;
    // The user picks "Schema.xml", but its folder is what gets imported.
    if (!ExecuteFileDialog(false, u"Schema.xml|Schema.xml", fileName))
        return;
    TPYXSkin skin;
    skin.Resources()->SetImageSaveMode(1);
    try {
        TORVOSEImportHelper::ImportFromFolder(&skin, ExtractFilePath(fileName));
    } catch (const Exception& E) {
        ShowError(E.Message());
        return;
    }
    // Brings the imported files up to the current skin version before they are applied; a skin
    // that cannot be converted never reaches the engine.
    if (!SkinManager()->ConvertSkin(PYXCurrentSkinVersion, &skin)) {
        MessageBox(u"Cannot load the skin. Unknown version.", MB_ICONWARNING | MB_OK);
        return;
    }
    UnicodeString error;
    if (!TryApplySkin(&skin, error)) {
        ShowError(error);
        return;
    }
    FRecents.AddName(FFileName);
    // An import belongs to no project file, so the next Save asks for a name.
    SetFileName({});
}

void TORVOSEProjectManager::ExportToFolder()
{
    // The dialog starts at the project's folder, or with an empty path for an unsaved project.
    UnicodeString folder = ExtractFilePath(FFileName);
    if (!ExecuteFolderDialog(folder))
        return;
    folder = IncludeTrailingPathDelimiter(folder);
    try {
        // Exports the running state, unsaved changes included.
        std::unique_ptr<TPYXSkin> snapshot(CreateSkinSnapshot(1));
        TORVOSEExportHelper::ExportToFolder(snapshot.get(), folder, true);
    } catch (const Exception& E) {
        ShowError(E.Message());
        return;
    }
    OpenFolder(folder);
}

// --- What the user is asked ----------------------------------------------------------

bool TORVOSEProjectManager::ExecuteFileDialog(bool ASave, const UnicodeString& AFilter, UnicodeString& AFileName)
{
    TNUXFileDialog dialog(nullptr);
    dialog.SetFilter(AFilter);
    dialog.SetFileName(AFileName);
    // Without a main form the dialog gets no owner window. On cancel AFileName keeps the caller's
    // value.
    if (!dialog.Execute(ASave, Application->MainForm() ? Application->MainForm()->Handle() : 0))
        return false;
    AFileName = dialog.FileName();
    return true;
}

bool TORVOSEProjectManager::ExecuteFolderDialog(UnicodeString& AFolder)
{
    return BrowseForFolder(AFolder, Application->MainForm() ? Application->MainForm()->Handle() : 0);
}

void TORVOSEProjectManager::OpenFolder(const UnicodeString& AFolder)
{
    ShellExecute(0, u"open", AFolder.c_str(), nullptr, nullptr, SW_SHOW);
}

Integer TORVOSEProjectManager::MessageBox(const UnicodeString& AText, UINT AFlags)
{
    return ShowMessageBox(Application->MainForm() ? Application->MainForm()->Handle() : 0, AText, MainCaption(), AFlags);
}

void TORVOSEProjectManager::ShowError(const UnicodeString& AText)
{
    ShowErrorDialog(AText, MainCaption(), Application->MainForm());
}

bool TORVOSEProjectManager::StartPlayer(const UnicodeString& APlayer, const UnicodeString& AParameters)
{
    // ShellExecute reports success with a value above 32; 32 and below are error codes.
    return ShellExecute(0, u"open", APlayer.c_str(), AParameters.c_str(), nullptr, SW_SHOW) > HINSTANCE(32);
}

} // namespace v3
