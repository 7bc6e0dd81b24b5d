/*
 * Opens, creates, saves and closes the editor's project and tells whether it has unsaved changes.
 * Loading reads a file or a built-in template into a temporary skin, which ApplySkin hands to the
 * runtime; saving takes the opposite path, from CreateSkinSnapshot to the format writer. Both
 * directions share FUnmodeledFiles, the files the runtime does not write back, and FCheckSum, the
 * sum of the last loaded or saved state that Modified compares with a fresh snapshot. Loading,
 * creating and saving run between Start and Finish of the progress helper, which cannot be nested,
 * so a follow-up operation has to wait for Finish.
 */
#include "SkinEditor/ORVOSE.ProjectManager.h"

#include <algorithm>

#include "Common/Common.UnmodeledSkinFiles.h"
#include "NUX/Base/NUX.Hashes.h"
#include "NUX/Controls/NUX.UI.Dialogs.File.h"
#include "NUX/Controls/NUX.UI.Dialogs.h"
#include "NUX/Controls/NUX.UI.ShellBrowseDialog.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "SkinEditor/ORVOSE.ErrorDialog.h"
#include "SkinEditor/ORVOSE.Validator.h"
#include "SkinEngine/Document/ORVOSESkinProjectFormat.h"
#include "platform/classes/Resources.h"
#include "platform/os/Files.h"
#include "platform/os/Locale.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/win/MessageBoxFlags.h"
#include "platform/win/WindowTree.h"

IMPLEMENT_CLASS(TORVOSEProjectRecents)
IMPLEMENT_CLASS(TORVOSEProjectManagerProgressHelper)
IMPLEMENT_CLASS(TORVOSEProjectManager)

namespace {

// Adapter passed to AddSkinFilesMissingFrom, which is given file lists and reaches each file's
// contents through it.
TStream* FileStream(const TPYXSkinFile* AFile) { return AFile->Data()->Stream(); }

struct TProjectTemplate {
    const char16_t* Caption;
    const char16_t* ResourceName;
};
// The position in this table is the template index that New takes and that ConfigSave stores as
// DefaultProjectIndex. Reordering the rows changes which template a stored setting selects.
constexpr TProjectTemplate ProjectTemplates[] = {
    {u"Tarnel Lite", u"TEMPLATE_TARNELLITE"},
    {u"Tarnel 4K", u"TEMPLATE_TARNEL4K"},
    {u"Blank", u"TEMPLATE_BLANK"},
};

constexpr const char16_t* SProgressCaption = u"ORVO Skin Editor";
constexpr const char16_t* SNoSkinRuntime = u"There is no skin runtime to run the project";
constexpr const char16_t* SProgressBusy = u"Cannot start new operation because previous is not yet finished";

// The language's numbered messages, with our English where it has none.
UnicodeString ProjectMessage(Integer AIndex, const char16_t* ADefault)
{
    return ReadLocalizedString(u"MSG", IntToStr(AIndex), ADefault);
}

// A stream of the detail's characters: a 16-bit count and the UTF-16 units.
void WriteCheckSumText(TStream* AStream, const UnicodeString& AText)
{
    // The count in front keeps neighbouring fields apart: author "ab" with description "c" is
    // written as 2,a,b,1,c, while "a" with "bc" becomes 1,a,2,b,c. Without it both would give the
    // same bytes and the same checksum. The clamp keeps the count within 16 bits and equal to the
    // units written.
    const Word count = Word(std::min<size_t>(AText.size(), 0xFFFF));
    AStream->WriteBuffer(&count, sizeof count);
    AStream->WriteBuffer(AText.data(), NativeInt(count) * 2);
}

UnicodeString ProjectExt() { return FormatClass<TORVOSEProjectFormat>()->GetExt(); }

} // namespace

// --- Recent list -------------------------------------------------------------------

void TORVOSEProjectRecents::AddName(const UnicodeString& AFileName)
{
    if (AFileName.empty())
        return;
    if (IndexOf(AFileName) < 0)
        Insert(0, AFileName, nullptr, nullptr);
    // Names are inserted at the front, so trimming from the end drops the oldest.
    while (Count() > MaxCount)
        Delete(Count() - 1);
}

void TORVOSEProjectRecents::Validate()
{
    // Runs backwards because Delete moves the later entries down; going forwards would skip the
    // entry after each one removed.
    for (Integer i = Count() - 1; i >= 0; --i)
        if (!FileExists(Strings(i)))
            Delete(i);
}

// --- Progress helper -------------------------------------------------------------------

TORVOSEProjectManagerProgressHelper::~TORVOSEProjectManagerProgressHelper()
{
    Free(FCalculator);
    Free(FDialog);
}

void TORVOSEProjectManagerProgressHelper::Start(const UnicodeString& AFileName, Integer AStageCount)
{
    // Tested outside the try block: a refused second start must not reach Finish, which would tear
    // down the operation still running.
    if (FCalculator)
        throw EInvalidOperation(SProgressBusy);
    try {
        for (Integer i = 0; i < Screen->CustomFormCount(); ++i) {
            TCustomForm* form = Screen->CustomForms(i);
            // HandleAllocated comes first because reading Handle in the VCL creates the window.
            // Only windows that are enabled now are recorded, so Finish does not enable one that
            // was already disabled before the operation. The progress dialog is created after this
            // loop and so stays enabled.
            if (form->HandleAllocated() && IsWindowEnabled(form->Handle())) {
                EnableWindow(form->Handle(), 0);
                FLockedWindows.push_back(form->Handle());
            }
        }
        FCalculator = ::New<TNUXProgressCalculator>(AStageCount,
                                                  TNUXProgressEvent(this, &TORVOSEProjectManagerProgressHelper::CalculatorProgress));
        FDialog = ::New<TNUXProgressDialog>(nullptr);
        FDialog->SetTextCaption(SProgressCaption);
        FDialog->SetTextProgress(AFileName);
        FDialog->SetShowOnTaskBar(true);
        FDialog->Show();
        if (FRuntime)
            FRuntime->SetOnProgress(TNUXProgressEvent(this, &TORVOSEProjectManagerProgressHelper::StageProgress));
        // Lets the dialog paint before the caller begins work that may not return to the message
        // loop for a while.
        Application->ProcessMessages();
        // Opens the first of the AStageCount stages, so an operation of two stages calls NextStage
        // itself just once, between them.
        NextStage();
    } catch (...) {
        Finish();
        throw;
    }
}

void TORVOSEProjectManagerProgressHelper::NextStage()
{
    // A stage counts 100 tasks, which lets StageProgress pass a percentage on directly as the task
    // number. Both do nothing while no operation runs.
    if (FCalculator)
        FCalculator->NextStage(100);
}

void TORVOSEProjectManagerProgressHelper::StageProgress(TObject*, Single AProgress)
{
    if (FCalculator)
        FCalculator->SetStageTaskNumber(Integer(AProgress));
}

void TORVOSEProjectManagerProgressHelper::CalculatorProgress(TObject*, Single AProgress)
{
    // The calculator is created before the dialog, so a report may arrive when there is no dialog
    // yet.
    if (!FDialog)
        return;
    FDialog->Progress(Integer(AProgress), 100, UnicodeString());
    // Repaints at once, since the operation keeps the thread busy and an ordinary paint message
    // would wait.
    FDialog->Repaint();
}

void TORVOSEProjectManagerProgressHelper::Finish()
{
    // Windows are enabled again before the dialog is freed; otherwise Windows would find no
    // enabled window of the editor to activate and could bring another application forward.
    // IsWindow skips those destroyed in the meantime. Finish may be called after a Start that
    // failed halfway, as each step copes with what was not yet set up.
    for (HWND wnd : FLockedWindows)
        if (IsWindow(wnd))
            EnableWindow(wnd, 1);
    FLockedWindows.clear();
    if (FRuntime)
        FRuntime->SetOnProgress({});
    // The calculator reports 100 as it goes; the dialog goes after it.
    FreeAndNil(FCalculator);
    FreeAndNil(FDialog);
}

// --- Project manager -------------------------------------------------------------------

TORVOSEProjectManager::TORVOSEProjectManager(IORVOSEProjectOwner* AOwner, IORVOSESkinRuntime* ARuntime)
    : FOwner(AOwner), FProgress(::New<TORVOSEProjectManagerProgressHelper>(ARuntime)),
      FRecents(::New<TORVOSEProjectRecents>()), FRuntime(ARuntime), FUnmodeledFiles(::New<TPYXSkinFiles>())
{
}

TORVOSEProjectManager::~TORVOSEProjectManager()
{
    DeleteFile(GetTemporaryBuildFileName());
    Free(FProgress);
    Free(FRecents);
    Free(FUnmodeledFiles);
}

void TORVOSEProjectManager::ConfigLoad(TNUXIniFile* AConfig)
{
    // A missing key gives the default named here, which for BackupBeforeSave is true although the
    // field itself starts as false.
    FAutoLoadLastProject = AConfig->ReadBool(SConfigSection, u"AutoLoadLastProject", true);
    FBackupBeforeSave = AConfig->ReadBool(SConfigSection, u"BackupBeforeSave", true);
    FBuildOutputPath = AConfig->ReadString(SConfigSection, u"BuildOutputPath", {});
    FPlayerFileName = AConfig->ReadString(SConfigSection, u"PlayerFileName", {});
    FDefaultProjectIndex = AConfig->ReadInteger(SConfigSection, u"DefaultProjectIndex", 0);
    FRecents->SetText(AConfig->GetSectionData(SConfigRecentsSection));
    FRecents->Validate();
}

void TORVOSEProjectManager::ConfigSave(TNUXIniFile* AConfig)
{
    // The defaults passed here are the same as in ConfigLoad; change both together.
    AConfig->WriteBool(SConfigSection, u"AutoLoadLastProject", FAutoLoadLastProject, true);
    AConfig->WriteBool(SConfigSection, u"BackupBeforeSave", FBackupBeforeSave, true);
    AConfig->WriteInteger(SConfigSection, u"DefaultProjectIndex", FDefaultProjectIndex, 0);
    AConfig->WriteString(SConfigSection, u"PlayerFileName", FPlayerFileName, {});
    AConfig->WriteString(SConfigSection, u"BuildOutputPath", FBuildOutputPath, {});
    AConfig->SetSectionData(SConfigRecentsSection, FRecents->GetAsText(u"\r\n", false));
}

void TORVOSEProjectManager::EnumTemplates(const std::function<void(const UnicodeString&)>& AProc)
{
    for (const TProjectTemplate& t : ProjectTemplates)
        AProc(t.Caption);
}

Cardinal TORVOSEProjectManager::CalculateCheckSum(TPYXSkin* ASkin)
{
    std::vector<TPYXSkinFile*> files;
    for (Integer i = 0; i < ASkin->Files()->Count(); ++i)
        files.push_back(ASkin->Files()->GetItem(i));
    // Sorts a separate list of pointers, so the skin keeps its own file order. Two skins with the
    // same files in a different order get the same sum, and the stable sort keeps files of equal
    // name in their original order.
    std::stable_sort(files.begin(), files.end(), [](TPYXSkinFile* a, TPYXSkinFile* b) {
        return AnsiCompareStr(a->Name(), b->Name()) < 0;
    });

    TNUXHashCRC32::TState state;
    TNUXHashCRC32::Initialize(state);
    {
        TMemoryStream details;
        TPYXSkinDetails* d = ASkin->Details();
        WriteCheckSumText(&details, d->Author());
        WriteCheckSumText(&details, d->Description());
        WriteCheckSumText(&details, d->Name());
        if (!d->Preview()->Empty())
            d->Preview()->SaveToStream(&details);
        TNUXHashCRC32::Update(state, details.Memory(), NativeInt(details.Size()));
    }
    for (TPYXSkinFile* file : files)
        TNUXHashCRC32::Update(state, file->Data()->Memory(), NativeInt(file->Data()->Size()));
    return state.Value;
}

IORVOSESkinRuntime* TORVOSEProjectManager::Runtime() const
{
    if (!FRuntime)
        throw EInvalidOperation(SNoSkinRuntime);
    return FRuntime;
}

TPYXSkin* TORVOSEProjectManager::CreateSkinSnapshot(bool AForBuild)
{
    IORVOSESkinRuntime* runtime = Runtime();
    // The build variant takes the runtime's manifest, by which its resources choose the images to
    // write.
    TPYXSkin* skin = AForBuild ? ::New<TPYXOptimizedSkin>(runtime->SkinManifest()) : ::New<TPYXSkin>();
    try {
        runtime->SaveSkin(skin);
        if (FOwner)
            FOwner->StoreEditorData(skin->Resources(), AForBuild);
        // Comes last, once the runtime and the owner have written their files: the kept files only
        // fill the gaps, and a file that the running skin now writes itself is not replaced by the
        // old one.
        AddSkinFilesMissingFrom(FUnmodeledFiles, skin->Files(), skin->Files(), FileStream);
    } catch (...) {
        Free(skin);
        throw;
    }
    return skin;
}

// Having no runtime counts as not loaded here, whereas Runtime() raises. Modified relies on this
// test before it asks for a snapshot.
bool TORVOSEProjectManager::Loaded() { return FRuntime && FRuntime->SkinLoaded(); }

bool TORVOSEProjectManager::Modified()
{
    if (!Loaded())
        return false;
    // Only a positive answer is remembered. Once a change is found the project stays modified
    // until a save or another load, even if the edit is undone; until then each call builds and
    // sums a whole snapshot.
    if (FModifiedAssigned)
        return true;
    TPYXObjectPtr<TPYXSkin> snapshot(CreateSkinSnapshot(false));
    FModifiedAssigned = CalculateCheckSum(snapshot.get()) != FCheckSum;
    return FModifiedAssigned;
}

UnicodeString TORVOSEProjectManager::Name() const
{
    return FFileName.empty() ? UnicodeString(SDefaultName) + ProjectExt() : ExtractFileName(FFileName);
}

void TORVOSEProjectManager::SetFileName(const UnicodeString& AValue)
{
    // An unchanged name does not trigger a caption update.
    if (AValue == FFileName)
        return;
    FFileName = AValue;
    if (FOwner)
        FOwner->UpdateCaption();
}

UnicodeString TORVOSEProjectManager::MainCaption() const
{
    // While the main window is made (its start-up file) it is not yet the
    // application's main form.
    TForm* form = Application->MainForm();
    // The cast gives null when there is no owner or the owner is not a form, and the application
    // title is used then.
    if (!form)
        form = dynamic_cast<TForm*>(FOwner.Get());
    return form ? form->Caption() : Application->Title();
}

void TORVOSEProjectManager::ApplySkin(TPYXSkin* ASkin)
{
    FModifiedAssigned = false;
    // Cleared before anything is loaded, so that files of the previous project cannot get into
    // snapshots of the new one. KeepUnmodeledFiles also needs the list empty: its snapshot must
    // show only what the runtime and the owner write.
    FUnmodeledFiles->Clear();
    if (FOwner)
        FOwner->BeginProjectLoading();
    try {
        TORVOSEValidator::Loading();
        try {
            // A provisional sum of the document as read. It stays in force if the snapshot at the
            // end of this method cannot be made.
            FCheckSum = CalculateCheckSum(ASkin);
            Runtime()->SetCompatibilityMode(false);
            Runtime()->LoadSkin(ASkin);
        } catch (...) {
            // Loading and Loaded must stay paired on the failure path too, before the outer
            // handler unloads the skin.
            TORVOSEValidator::Loaded();
            throw;
        }
        TORVOSEValidator::Loaded();
    } catch (...) {
        // The runtime dropped the previous skin before this one failed: what
        // is left of it is neither project, and must not be saved over one.
        Unload();
        if (FOwner)
            FOwner->EndProjectLoading(ASkin->Resources());
        throw;
    }
    if (FOwner)
        FOwner->EndProjectLoading(ASkin->Resources());
    // Must precede the snapshot below, which includes the kept files. In the other order the sum
    // would lack them, and a project having such files would appear modified right after loading.
    KeepUnmodeledFiles(ASkin);
    // The file as read may be written otherwise (an older version, another
    // order, defaults left out): what counts is what a save would write now.
    try {
        TPYXObjectPtr<TPYXSkin> snapshot(CreateSkinSnapshot(false));
        FCheckSum = CalculateCheckSum(snapshot.get());
    } catch (const Exception&) {
    }
}

void TORVOSEProjectManager::KeepUnmodeledFiles(TPYXSkin* ASkin)
{
    // After the owner has taken its editor files, so those count as modeled.
    // A running skin that cannot be written keeps every file: a later save
    // may bring back one the designer removed, but loses none.
    TPYXObjectPtr<TPYXSkin> snapshot;
    try {
        snapshot.reset(CreateSkinSnapshot(false));
    } catch (const Exception&) {
    }
    // Without a snapshot the list to compare with is null, and every file of the document counts
    // as missing and is kept.
    AddSkinFilesMissingFrom(ASkin->Files(), snapshot ? snapshot->Files() : nullptr, FUnmodeledFiles, FileStream);
}

void TORVOSEProjectManager::New() { New(FDefaultProjectIndex); }

void TORVOSEProjectManager::New(Integer ATemplateIndex)
{
    // An index out of range, perhaps from an old setting, picks the nearest template: with three
    // templates -1 becomes 0 and 7 becomes 2. The open project is replaced without asking; unlike
    // Load(), this method does not call SaveQuery.
    const Integer index = std::clamp<Integer>(ATemplateIndex, 0, Integer(std::size(ProjectTemplates)) - 1);
    // Opened before Start, so a missing resource raises while no window is disabled yet.
    TResourceStream stream(HInstance, ProjectTemplates[index].ResourceName, RT_RCDATA);
    FProgress->Start({}, 2);
    TPYXObjectPtr<TPYXSkin> skin(::New<TPYXSkin>());
    try {
        SkinManager()->LoadSkin(&stream, skin.get(),
                                TNUXProgressEvent(FProgress, &TORVOSEProjectManagerProgressHelper::StageProgress));
        // Recorded before the name is cleared on the next line, as the recent list takes in a
        // project when it is left.
        FRecents->AddName(FFileName);
        SetFileName({});
        ApplySkin(skin.get());
    } catch (...) {
        FProgress->Finish();
        throw;
    }
    FProgress->Finish();
}

void TORVOSEProjectManager::Load()
{
    if (!SaveQuery())
        return;
    const UnicodeString exts = SkinManager()->SupportsExts();
    UnicodeString fileName;
    if (ExecuteOpenDialog(Format(u"All Supports (%s)|%s", {exts, exts}), fileName))
        Load(fileName);
}

void TORVOSEProjectManager::Load(const UnicodeString& AFileName)
{
    UnicodeString error;
    FProgress->Start(AFileName, 2);
    try {
        TPYXObjectPtr<TPYXSkin> skin(::New<TPYXSkin>());
        try {
            SkinManager()->LoadSkin(AFileName, skin.get(),
                                    TNUXProgressEvent(FProgress, &TORVOSEProjectManagerProgressHelper::StageProgress));
            FProgress->NextStage();
            // The name changes only once the skin runs: a failed apply keeps
            // the previous project under its own name.
            ApplySkin(skin.get());
            // FFileName is still the previous project here. The newly opened one enters the list
            // when it is saved or left.
            FRecents->AddName(FFileName);
            SetFileName(AFileName);
        } catch (const Exception& E) {
            error = E.Message();
        }
    } catch (...) {
        FProgress->Finish();
        throw;
    }
    // Finish comes before the error message and before New: the windows must be usable again, and
    // New calls Start, which raises while an operation is running.
    FProgress->Finish();
    if (error.empty())
        return;
    ReportUnopened(AFileName, error);
    // A file that could not be read leaves the previous project running, and nothing more is
    // needed. A skin that failed in ApplySkin has been unloaded, so the default template is opened
    // to give the editor a project again.
    if (!Loaded())
        New();
}

void TORVOSEProjectManager::ReportUnopened(const UnicodeString& AFileName, const UnicodeString& AReason)
{
    ShowError(Format(ProjectMessage(10, u"Cannot open the project \"%s\"."), {AFileName}) + u"\r\n" + AReason);
}

bool TORVOSEProjectManager::Save()
{
    // A project opened from another format, or one without a name, goes to SaveAs, because
    // Save(FFileName) writes the project format whatever the extension is.
    if (!FFileName.empty() && SameText(ExtractFileExt(FFileName), ProjectExt())) {
        // A copy, so the project stays under its name whatever happens next.
        if (FBackupBeforeSave && FileExists(FFileName))
            BackupFile(FFileName, FFileName + u".bak");
        return Save(FFileName);
    }
    return SaveAs();
}

bool TORVOSEProjectManager::Save(const UnicodeString& AFileName)
{
    FProgress->Start(AFileName, 2);
    try {
        TPYXObjectPtr<TPYXSkin> snapshot(CreateSkinSnapshot(false));
        // Summed from the very snapshot that is written, so the stored sum matches the contents of
        // the file. If writing raises, the old sum, name and modified state all remain.
        const Cardinal checkSum = CalculateCheckSum(snapshot.get());
        FProgress->NextStage();
        SkinManager()->SaveSkin(AFileName, ProjectFormat(), snapshot.get(),
                                TNUXProgressEvent(FProgress, &TORVOSEProjectManagerProgressHelper::StageProgress));
        // Clean only once the file is on disk.
        FModifiedAssigned = false;
        FCheckSum = checkSum;
        SetFileName(AFileName);
        FRecents->AddName(FFileName);
    } catch (...) {
        FProgress->Finish();
        throw;
    }
    FProgress->Finish();
    return true;
}

bool TORVOSEProjectManager::SaveAs()
{
    const UnicodeString mask = u"*" + ProjectExt() + u";";
    // The extension is removed because the save dialog adds one itself. The folder stays in the
    // name, so the dialog opens beside the current project; an unnamed project starts in the
    // folder last used with this filter.
    UnicodeString fileName = ChangeFileExt(FFileName, u"");
    return ExecuteSaveDialog(Format(u"Skin Project (%s)|%s", {mask, mask}), fileName) && Save(fileName);
}

bool TORVOSEProjectManager::SaveQuery()
{
    if (!Modified())
        return true;
    switch (MessageBox(ProjectMessage(4, u"The project was modified. Save the changes?"),
                       MB_ICONQUESTION | MB_YESNOCANCEL)) {
    case IDYES:
        // True means the caller may go on. Answering Yes and then cancelling the Save As dialog
        // gives false, so the project is not discarded.
        return Save();
    case IDNO:
        return true;
    default:
        return false;
    }
}

void TORVOSEProjectManager::Unload()
{
    // Has to come before SetFileName clears the name, or the closed project would be missing from
    // the recent list.
    FRecents->AddName(FFileName);
    FUnmodeledFiles->Clear();
    if (FRuntime)
        FRuntime->UnloadSkin();
    SetFileName({});
}

// --- What the user is asked ----------------------------------------------------------

UnicodeString TORVOSEProjectManager::DialogStartName(const UnicodeString& AFilter,
                                                     const UnicodeString& AFileName) const
{
    if (!ExtractFilePath(AFileName).empty())
        return AFileName;
    auto last = FDialogFolders.find(AFilter);
    // With "C:\Work" remembered for the filter, the name "skin" becomes "C:\Work\skin". If neither
    // a remembered folder nor a project folder exists, the name is returned unchanged.
    const UnicodeString folder = last != FDialogFolders.end() ? last->second : ExtractFilePath(FFileName);
    return folder.empty() ? AFileName : IncludeTrailingPathDelimiter(folder) + AFileName;
}

void TORVOSEProjectManager::RememberDialogFolder(const UnicodeString& AFilter, const UnicodeString& AChosen)
{
    // The filter text itself is the key, so each kind of dialog has its own folder. A choice
    // without a folder leaves the earlier entry in place.
    if (const UnicodeString folder = ExtractFilePath(AChosen); !folder.empty())
        FDialogFolders[AFilter] = folder;
}

bool TORVOSEProjectManager::ExecuteOpenDialog(const UnicodeString& AFilter, UnicodeString& AFileName)
{
    TPYXObjectPtr<TNUXFileDialog> dialog(::New<TNUXFileDialog>(nullptr));
    dialog->SetFilter(AFilter);
    dialog->SetFileName(DialogStartName(AFilter, AFileName));
    dialog->SetOptions(dialog->Options().Include(ofFileMustExist));
    // On cancel AFileName is left as the caller passed it, and no folder is remembered.
    if (!dialog->Execute(false))
        return false;
    AFileName = dialog->FileName();
    RememberDialogFolder(AFilter, AFileName);
    return true;
}

bool TORVOSEProjectManager::ExecuteSaveDialog(const UnicodeString& AFilter, UnicodeString& AFileName)
{
    TPYXObjectPtr<TNUXFileDialog> dialog(::New<TNUXFileDialog>(nullptr));
    dialog->SetFilter(AFilter);
    dialog->SetFileName(DialogStartName(AFilter, AFileName));
    dialog->SetSaveDialogAutoExt(true);
    if (!dialog->Execute(true))
        return false;
    AFileName = dialog->FileName();
    RememberDialogFolder(AFilter, AFileName);
    return true;
}

bool TORVOSEProjectManager::ExecuteFolderDialog(UnicodeString& APath) { return ShellBrowseFolder(APath, 0); }

Integer TORVOSEProjectManager::MessageBox(const UnicodeString& AText, Integer AFlags)
{
    TForm* form = Application->MainForm();
    // Before the main form has a window the message is shown without an owner, rather than
    // creating that window early by reading Handle.
    return NUXMessageBox(form && form->HandleAllocated() ? form->Handle() : 0, AText, MainCaption(), AFlags);
}

void TORVOSEProjectManager::ShowError(const UnicodeString& AText) { ShowErrorDialog(AText, MainCaption(), nullptr); }

// An override changes the writer that Save uses but not the extension, since ProjectExt asks
// TORVOSEProjectFormat directly.
TPYXSkinFormatClass TORVOSEProjectManager::ProjectFormat() { return FormatClass<TORVOSEProjectFormat>(); }

TPYXSkinFormatClass TORVOSEProjectManager::PackageFormat() { return FormatClass<TPYXSkinFormatOVK4>(); }
