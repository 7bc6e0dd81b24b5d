/*
 * Implements a playlist source that collects the audio files of a set of folders. The preimage
 * holds the paths and the ignored extensions, stores them as XML and has them edited by the
 * folders dialog. CreateTask gives a task its own copy of both; the task hands the folders to the
 * file manager and receives the files found through ReceiveFile, which filters them and adds them
 * to the result. For automatic syncing the same path list goes to the file system watcher, and a
 * factory registered at start-up creates the preimages.
 */
#include "Playlists/ORVO.Playlists.Preimages.Folders.h"

#include <memory>

#include "Media/ORVO.FileManager.h"
#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "Playlists/ORVO.Playlists.Preimages.Folders.Dialog.h"

namespace {
constexpr Integer FoldersPreimageNameMessage = 143;

// Walks the folders through the file manager; reads only its own copies.
class TORVOPlaylistFoldersPreimageTask : public TORVOPlaylistCustomPreimageTask,
                                         public virtual IORVOFileManagerFilesReceiver {
    DECLARE_CLASS(TORVOPlaylistFoldersPreimageTask, TORVOPlaylistCustomPreimageTask)
public:
    explicit TORVOPlaylistFoldersPreimageTask(TORVOPlaylistFoldersPreimage* APreimage)
        : TORVOPlaylistCustomPreimageTask(APreimage), FIgnoredExts(APreimage->IgnoredExts()),
          FPaths(New<TNUXShellTreePaths>())
    {
        // Copied while CreateTask runs, so an edit made in the dialog afterwards does not disturb
        // a task under way.
        FPaths->Assign(APreimage->Paths());
    }
    ~TORVOPlaylistFoldersPreimageTask() override { Free(FPaths); }

    // The file manager's callback during AddObjects. Cancelling is passed back through
    // ATerminated, but the file at hand is still handled. Files whose extension matches the
    // ignored masks are left out; an empty mask list filters nothing.
    void ReceiveFile(const UnicodeString& AFileName, IUnknown* AFileInfo, bool& ATerminated) override
    {
        ATerminated = Canceled();
        if (!FIgnoredExts.empty() && WideIsMaskListContainsExt(FIgnoredExts, WideExtractFileExt(AFileName)))
            return;
        // Information delivered along with the file is used as it is; the file manager is asked
        // only when there is none.
        TComPtr<IUnknown> info(AFileInfo);
        if (!info)
            info = FileManagerInstance()->FileGetInfo(AFileName, {fgioAskCache}).Get();
        FFiles->Add(AFileName, nullptr, info.Get());
    }

protected:
    // Without a file manager the task ends with no files added. Otherwise the paths are expanded
    // to a folder list and this object serves as the receiver.
    void Execute() override
    {
        if (!FileManagerAssigned())
            return;
        TORVOFileManagerExpandAttributes attributes;
        attributes.Add(u"SortChildren", false);
        attributes.Add(FPaths, true, u"", FileManagerInstance()->KnownFormats());
        std::unique_ptr<TNUXStringList, void (*)(TObject*)> folders(FPaths->CreatePathList(), &Free);
        bool terminated = false;
        FileManagerInstance()->AddObjects(folders.get(), this, &attributes, terminated);
    }

private:
    UnicodeString FIgnoredExts;
    TNUXShellTreePaths* FPaths;
};
} // namespace

IMPLEMENT_CLASS(TORVOPlaylistFoldersPreimage)
IMPLEMENT_CLASS(TORVOPlaylistFoldersPreimageFactory)
IMPLEMENT_CLASS(TORVOPlaylistFoldersPreimageTask, [](TClassBuilder<TORVOPlaylistFoldersPreimageTask>& c) {
    c.Implements<IORVOFileManagerFilesReceiver>();
})

TORVOPlaylistFoldersPreimage::TORVOPlaylistFoldersPreimage(TORVOPlaylistPreimageFactory* AFactory)
    : TORVOPlaylistCustomAutoSyncPreimage(AFactory),
      FPaths(New<TNUXShellTreePaths>(TNotifyEvent(this, &TORVOPlaylistFoldersPreimage::PathsChanged)))
{
}

TORVOPlaylistFoldersPreimage::~TORVOPlaylistFoldersPreimage() { Free(FPaths); }

TNUXTask* TORVOPlaylistFoldersPreimage::CreateTask() { return New<TORVOPlaylistFoldersPreimageTask>(this); }

bool TORVOPlaylistFoldersPreimage::ExecuteDialog(HWND) { return TORVOPlaylistFoldersPreimageDialog::Execute(this); }

// An equal value returns early, so setting the same text again reports no change.
void TORVOPlaylistFoldersPreimage::SetIgnoredExts(const UnicodeString& AValue)
{
    if (AValue == FIgnoredExts)
        return;
    FIgnoredExts = AValue;
    Changed();
}

// The handler is bound to this object, so the watcher task must be gone before the preimage is.
void TORVOPlaylistFoldersPreimage::CreateSyncTask(TComPtr<INUXFileSystemWatcherTask>& ATask)
{
    ATask = FileSystemWatcher()->Add(
        FPaths, TNUXFileSystemWatcherNotifyEvent(this, &TORVOPlaylistFoldersPreimage::FileSystemChanged),
        {fscFiles, fscFolders, fscLastWriteTime}, true);
}

// A source of another class fails the cast and changes nothing here. The extensions are assigned
// to the field directly, bypassing the setter and its change report.
void TORVOPlaylistFoldersPreimage::DoAssignData(TORVOPlaylistCustomAutoSyncPreimage* ASource)
{
    if (auto* source = dynamic_cast<TORVOPlaylistFoldersPreimage*>(ASource)) {
        FPaths->Assign(source->FPaths);
        FIgnoredExts = source->FIgnoredExts;
    }
}

// Takes the first child named "paths", ignoring case; without one the settings stay as they are.
// Each child of that node counts as a folder whatever its name, and a missing flag reads as false.
void TORVOPlaylistFoldersPreimage::DoLoadData(TNUXXMLNode* ANode)
{
    TNUXXMLNode* paths = nullptr;
    for (Integer i = 0; i < ANode->Count() && !paths; ++i)
        if (WideSameText(Utf8ToString(ANode->Nodes(i)->NodeName()), u"paths"))
            paths = ANode->Nodes(i);
    if (!paths)
        return;
    FPaths->BeginUpdate();
    try {
        FPaths->Clear();
        for (Integer i = 0; i < paths->Count(); ++i) {
            TNUXXMLNode* folder = paths->Nodes(i);
            FPaths->Add(folder->NodeValue(), folder->Attributes()->GetValueAsBoolean("recursive", false));
        }
    } catch (...) {
        // The update bracket must be closed on failure too, or the list would remain in its
        // updating state.
        FPaths->EndUpdate();
        throw;
    }
    FPaths->EndUpdate();
    SetAutoSyncOnChanges(paths->Attributes()->GetValueAsBoolean("autoSyncOnChanges", false));
    SetAutoSyncOnStartup(paths->Attributes()->GetValueAsBoolean("autoSyncOnStartup", false));
    SetIgnoredExts(paths->Attributes()->GetValue("ignoredExts"));
}

void TORVOPlaylistFoldersPreimage::DoSave(TNUXXMLNode* ANode) const
{
    TORVOPlaylistCustomAutoSyncPreimage::DoSave(ANode);
    TNUXXMLNode* paths = ANode->Add("paths");
    paths->Attributes()->SetValue("ignoredExts", FIgnoredExts);
    paths->Attributes()->SetValueAsBoolean("autoSyncOnChanges", AutoSyncOnChanges());
    paths->Attributes()->SetValueAsBoolean("autoSyncOnStartup", AutoSyncOnStartup());
    for (Integer i = 0; i < FPaths->Count(); ++i) {
        // Folder nodes carry the same name as their container; only the nesting tells them apart,
        // and DoLoadData relies on that.
        TNUXXMLNode* folder = paths->Add("paths");
        folder->SetNodeValue(FPaths->Paths(i));
        folder->Attributes()->SetValueAsBoolean("recursive", FPaths->Recursive(i));
    }
}

TORVOPlaylistCustomPreimage* TORVOPlaylistFoldersPreimageFactory::CreatePreimage()
{
    return New<TORVOPlaylistFoldersPreimage>(this);
}

UnicodeString TORVOPlaylistFoldersPreimageFactory::GetName()
{
    const UnicodeString name = ReadLocalizedMessagePart(FoldersPreimageNameMessage, 1);
    // Keeps the source from showing up nameless when the language data has no text for it.
    return name.empty() ? UnicodeString(u"Folders") : name;
}

const TUnit ORVOPlaylistsPreimagesFoldersUnit{
    "ORVO.Playlists.Preimages.Folders",
    [] { TORVOPlaylistPreimageRepository::Register(New<TORVOPlaylistFoldersPreimageFactory>()); }, nullptr};
