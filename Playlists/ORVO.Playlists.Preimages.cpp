/*
 * Fills playlists from a source definition and keeps the definition in XML. A change raises
 * FHasChanges, CheckAutoSync turns that into a Reload once no update lock is held, and the
 * reload's task gathers files on a pool thread before its Complete hands them to ReloadComplete on
 * the main thread. FUpdateLockCount is shared by edit brackets and the running reload, so either
 * one holds automatic reloads back. Factories are linked to their preimages for removal notice;
 * the repository owns the factories and finds them by ID to rebuild a stored preimage.
 */
#include "Playlists/ORVO.Playlists.Preimages.h"

#include <strings.h>

#include <memory>

IMPLEMENT_CLASS(TORVOPlaylistCustomPreimage, [](TClassBuilder<TORVOPlaylistCustomPreimage>& c) {
    c.Implements<INUXObjectRemoveNotify>();
})
IMPLEMENT_CLASS(TORVOPlaylistCustomAutoSyncPreimage)
IMPLEMENT_CLASS(TORVOPlaylistCustomPreimageTask)
IMPLEMENT_CLASS(TORVOPlaylistPreimageFactory, [](TClassBuilder<TORVOPlaylistPreimageFactory>& c) {
    c.Implements<INUXObjectLinksSupport>();
})

namespace {
// Room reserved up front in each task's file list, not a limit on its length.
constexpr Integer PreimageTaskCapacity = 10240;
}

// --- Preimage --------------------------------------------------------------------

TORVOPlaylistCustomPreimage::TORVOPlaylistCustomPreimage(TORVOPlaylistPreimageFactory* AFactory) : FFactory(AFactory)
{
    if (AFactory)
        TNUXObjectLinks::BindFreeNotify(AFactory, this);
}

void TORVOPlaylistCustomPreimage::BeforeDestruction()
{
    // The order matters: the factory must no longer call Removing on a dying object, and the task
    // holds a bare pointer to this preimage, so it has to stop before the inherited part goes.
    TNUXObjectLinks::UnbindFreeNotify(this);
    CancelReload();
    TORVOPlaylistStorageAbstractPreimage::BeforeDestruction();
}

void TORVOPlaylistCustomPreimage::Assign(TPersistent* ASource)
{
    auto* source = dynamic_cast<TORVOPlaylistCustomPreimage*>(ASource);
    if (!source) {
        TORVOPlaylistStorageAbstractPreimage::Assign(ASource);
        return;
    }
    BeginUpdate();
    try {
        DoAssign(source);
    } catch (...) {
        // The lock is released on failure too; otherwise the count would never return to 0 and
        // automatic reloads would stay blocked.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

bool TORVOPlaylistCustomPreimage::IsSameAs(TORVOPlaylistStorageAbstractPreimage* APreimage) const
{
    auto* other = dynamic_cast<TORVOPlaylistCustomPreimage*>(APreimage);
    // The IDs are compared separately because SaveToNode does not write them, so two kinds could
    // give identical bytes. Two preimages without a factory both have an empty ID and are decided
    // by their bytes alone.
    if (!other || FactoryID() != other->FactoryID())
        return false;
    std::unique_ptr<TMemoryStream, void (*)(TMemoryStream*)> mine(ToStream(), [](TMemoryStream* s) { Free(s); });
    std::unique_ptr<TMemoryStream, void (*)(TMemoryStream*)> theirs(other->ToStream(), [](TMemoryStream* s) { Free(s); });
    return mine->Size() == theirs->Size() &&
           std::memcmp(mine->Memory(), theirs->Memory(), size_t(mine->Size())) == 0;
}

void TORVOPlaylistCustomPreimage::Changed()
{
    if (Storage())
        Storage()->Changed({pscPreimage});
}

void TORVOPlaylistCustomPreimage::CheckAutoSync()
{
    if (FHasChanges && FUpdateLockCount == 0)
        Reload();
}

void TORVOPlaylistCustomPreimage::Reload()
{
    TORVOPlaylistStorage* storage = Storage();
    // A refused reload leaves FHasChanges as it was, since the flag is cleared only below; a
    // pending change therefore survives until the playlist can take it.
    if (!storage || storage->Preimage() != this || storage->ReadOnly() || IsEmpty())
        return;
    FHasChanges = false;
    if (FTaskHandle)
        return;
    storage->ScanStop();
    ++FUpdateLockCount; // changes during the reload only accumulate
    FTaskHandle = TaskDispatcher()->Run(CreateTask());
}

void TORVOPlaylistCustomPreimage::EndUpdate()
{
    // Only the outermost bracket acts: with two open, the first call takes the count from 2 to 1
    // and does nothing, the second reaches 0 and requests one reload for all changes in between.
    if (--FUpdateLockCount == 0 && FHasChanges)
        ReloadNeeded();
}

void TORVOPlaylistCustomPreimage::ReloadNeeded()
{
    // The flag is set before the test, so a change in a playlist that is not active is remembered
    // and a later CheckAutoSync can pick it up.
    FHasChanges = true;
    if (Storage() && Storage()->Manager() && Storage()->Manager()->ActiveStorage() == Storage())
        CheckAutoSync();
}

void TORVOPlaylistCustomPreimage::CancelReload()
{
    // The task's last step may run inside the wait (ReloadComplete).
    if (TNUXTaskHandle handle = FTaskHandle)
        TaskDispatcher()->Cancel(handle, true);
    // Needed for a task that ended without reaching ReloadComplete, which otherwise clears the
    // handle itself.
    FTaskHandle = 0;
}

TORVOPlaylistCustomPreimage* TORVOPlaylistCustomPreimage::Clone()
{
    if (!FFactory)
        return nullptr;
    TORVOPlaylistCustomPreimage* copy = FFactory->CreatePreimage();
    copy->Assign(this);
    return copy;
}

TMemoryStream* TORVOPlaylistCustomPreimage::ToStream() const
{
    TNUXXMLDocument document;
    SaveToNode(document.Add(""));
    auto* stream = New<TMemoryStream>();
    document.SaveToStream(stream, xdfBinary);
    stream->SetPosition(0);
    return stream;
}

void TORVOPlaylistCustomPreimage::LoadFromNode(TNUXXMLNode* ANode)
{
    BeginUpdate();
    try {
        DoLoad(ANode);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TORVOPlaylistCustomPreimage::SaveToNode(TNUXXMLNode* ANode) const { DoSave(ANode); }

void TORVOPlaylistCustomPreimage::ReloadComplete(TNUXStringList* AFiles, bool ACanceled)
{
    TORVOPlaylistStorage* storage = Storage();
    // Cleared before the playlist is synchronised, so IsReloading already answers false to
    // whatever SyncWithFileList calls.
    FTaskHandle = 0;
    // The raised lock count keeps what the playlist's synchronisation asks
    // (CheckAutoSync) from reloading again; it drops directly, so a change
    // that came meanwhile stays pending.
    try {
        // The playlist may have been given another preimage while the task ran; the list is then
        // dropped, as it is after a cancel.
        if (!ACanceled && storage && storage->Preimage() == this)
            storage->SyncWithFileList(AFiles, FSortTemplate);
    } catch (...) {
        --FUpdateLockCount;
        throw;
    }
    --FUpdateLockCount;
}

void TORVOPlaylistCustomPreimage::Removing(TObject* AObject)
{
    // After this the preimage lives on without a factory: FactoryID turns empty and Clone returns
    // nil.
    if (AObject == FFactory)
        FactoryRemoved();
}

UnicodeString TORVOPlaylistCustomPreimage::FactoryID() const { return FFactory ? FFactory->GetID() : UnicodeString(); }

void TORVOPlaylistCustomPreimage::DoLoad(TNUXXMLNode* ANode)
{
    FSortTemplate = ANode->Attributes()->GetValue("SortTemplate");
}

void TORVOPlaylistCustomPreimage::DoSave(TNUXXMLNode* ANode) const
{
    ANode->Attributes()->SetValue("SortTemplate", FSortTemplate);
}

// --- Auto-sync preimage ------------------------------------------------------------

void TORVOPlaylistCustomAutoSyncPreimage::BeforeDestruction()
{
    TORVOPlaylistCustomPreimage::BeforeDestruction();
    RemoveSyncTask();
}

void TORVOPlaylistCustomAutoSyncPreimage::RemoveSyncTask()
{
    if (!FSyncTask)
        return;
    // The watcher may be absent; the reference is dropped either way, so IsAutoSync turns false.
    if (TNUXFileSystemWatcher* watcher = FileSystemWatcher())
        watcher->Remove(FSyncTask);
    FSyncTask.Reset();
}

void TORVOPlaylistCustomAutoSyncPreimage::Changed()
{
    TORVOPlaylistCustomPreimage::Changed();
    // The old registration may describe the previous source, so it is always dropped and built
    // anew. Without a playlist, or with watching off, none is made, IsAutoSync is false and no
    // reload is requested.
    RemoveSyncTask();
    if (Storage() && FAutoSyncOnChanges)
        CreateSyncTask(FSyncTask);
    if (IsAutoSync())
        ReloadNeeded();
}

void TORVOPlaylistCustomAutoSyncPreimage::SetAutoSyncOnChanges(bool AValue)
{
    if (FAutoSyncOnChanges == AValue)
        return;
    FAutoSyncOnChanges = AValue;
    Changed();
}

void TORVOPlaylistCustomAutoSyncPreimage::DoAssign(TORVOPlaylistCustomPreimage* ASource)
{
    TORVOPlaylistCustomPreimage::DoAssign(ASource);
    auto* source = dynamic_cast<TORVOPlaylistCustomAutoSyncPreimage*>(ASource);
    if (!source)
        return;
    // Watching is off while the data is replaced, so no registration is made from half-copied
    // settings. If the source watches, the last setter sees false become true and calls Changed,
    // which registers with the complete data; the reload it requests waits for the EndUpdate in
    // Assign.
    SetAutoSyncOnChanges(false);
    DoAssignData(source);
    SetAutoSyncOnStartup(source->AutoSyncOnStartup());
    SetAutoSyncOnChanges(source->AutoSyncOnChanges());
}

void TORVOPlaylistCustomAutoSyncPreimage::DoLoad(TNUXXMLNode* ANode)
{
    TORVOPlaylistCustomPreimage::DoLoad(ANode);
    DoLoadData(ANode);
    // Comes after DoLoadData, which may set the startup option, and overrides any request raised
    // while loading. With the option on, the closing EndUpdate in LoadFromNode finds the flag and
    // calls ReloadNeeded; an unbound preimage just keeps it pending.
    FHasChanges = FAutoSyncOnStartup;
}

// --- Task ----------------------------------------------------------------------------

TORVOPlaylistCustomPreimageTask::TORVOPlaylistCustomPreimageTask(TORVOPlaylistCustomPreimage* APreimage)
    : FFiles(New<TNUXStringList>()), FPreimage(APreimage)
{
    FFiles->SetCapacity(PreimageTaskCapacity);
}

TORVOPlaylistCustomPreimageTask::~TORVOPlaylistCustomPreimageTask() { Free(FFiles); }

void TORVOPlaylistCustomPreimageTask::Complete()
{
    // The list still belongs to the task and is freed in its destructor, so the preimage may use
    // it only during this call. A failed source is reported like a cancel, which keeps a partial
    // list from replacing the playlist's entries.
    TNUXMainThread::RunImmediately([this] { FPreimage->ReloadComplete(FFiles, Canceled() || FSourceFailed); });
    TNUXTask::Complete();
}

// --- Factories and repository ---------------------------------------------------------

void TORVOPlaylistPreimageFactory::BeforeDestruction()
{
    // Linked preimages must hear of the removal while this object still exists, so that they drop
    // their FFactory pointer.
    TNUXObjectLinks::Release(this);
    TNUXUnknownObject::BeforeDestruction();
}

namespace {
// Constant-initialised to null and created on first use, so Register works even during the static
// initialisation of other units.
std::vector<TORVOPlaylistPreimageFactory*>* PreimageFactories = nullptr;
} // namespace

void TORVOPlaylistPreimageRepository::Register(TORVOPlaylistPreimageFactory* AFactory)
{
    if (!PreimageFactories)
        PreimageFactories = new std::vector<TORVOPlaylistPreimageFactory*>;
    PreimageFactories->push_back(AFactory);
}

void TORVOPlaylistPreimageRepository::Unregister(TORVOPlaylistPreimageFactory*& AFactory)
{
    TORVOPlaylistPreimageFactory* factory = std::exchange(AFactory, nullptr);
    // The factory leaves the list before it is freed, so lookups made during its destruction
    // cannot find it. A pointer the list does not hold is not freed, and one registered twice is
    // freed once.
    if (PreimageFactories && std::erase(*PreimageFactories, factory))
        Free(factory);
}

bool TORVOPlaylistPreimageRepository::FindByID(const UnicodeString& ID, TORVOPlaylistPreimageFactory*& AFactory)
{
    AFactory = nullptr;
    for (Integer i = 0; i < PreimagesCount(); ++i)
        if (Preimages(i)->GetID() == ID) {
            AFactory = Preimages(i);
            return true;
        }
    return false;
}

TORVOPlaylistPreimageFactory* TORVOPlaylistPreimageRepository::Preimages(Integer AIndex)
{
    return AIndex >= 0 && AIndex < PreimagesCount() ? (*PreimageFactories)[size_t(AIndex)] : nullptr;
}

Integer TORVOPlaylistPreimageRepository::PreimagesCount()
{
    return PreimageFactories ? Integer(PreimageFactories->size()) : 0;
}

void TORVOPlaylistPreimageRepository::Save(TORVOPlaylistCustomPreimage* APreimage, TStream* AStream)
{
    TNUXXMLDocument document;
    TNUXXMLNode* node = document.Add("preimage");
    node->Attributes()->SetValue("class", APreimage->FactoryID());
    APreimage->SaveToNode(node);
    document.SaveToStream(AStream, xdfText, {cfsLevelIndents, cfsEachNodeFromNewLine});
}

namespace {
TNUXXMLNode* FindPreimageNode(TNUXXMLDocument* ADocument)
{
    // Looks only at the document's top-level nodes and ignores case, so "Preimage" matches as
    // well; the first match wins.
    for (Integer i = 0; i < ADocument->Count(); ++i)
        if (strcasecmp(ADocument->Nodes(i)->NodeName().c_str(), "preimage") == 0)
            return ADocument->Nodes(i);
    return nullptr;
}
} // namespace

TORVOPlaylistCustomPreimage* TORVOPlaylistPreimageRepository::Load(TORVOPlaylistStorage* AStorage, TStream* AStream)
{
    TNUXXMLDocument document;
    document.LoadFromStream(AStream);
    return Load(AStorage, &document);
}

TORVOPlaylistCustomPreimage* TORVOPlaylistPreimageRepository::Load(TORVOPlaylistStorage*, TNUXXMLDocument* ADocument)
{
    TNUXXMLNode* node = FindPreimageNode(ADocument);
    TORVOPlaylistPreimageFactory* factory;
    // FindByID runs only when there is a node, and it always sets factory, so the variable is
    // never read uninitialised.
    if (!node || !FindByID(node->Attributes()->GetValue("class"), factory))
        return nullptr;
    TORVOPlaylistCustomPreimage* preimage = factory->CreatePreimage();
    try {
        preimage->LoadFromNode(node);
    } catch (...) {
        // The caller has not received the object yet, so it must be freed here.
        Free(preimage);
        throw;
    }
    return preimage;
}

bool TORVOPlaylistPreimageRepository::Load(TORVOPlaylistCustomPreimage* APreimage, TStream* AStream)
{
    TNUXXMLDocument document;
    document.LoadFromStream(AStream);
    TNUXXMLNode* node = FindPreimageNode(&document);
    // The factory is checked first because an orphaned preimage has an empty ID, which could equal
    // an empty "class". On a mismatch APreimage stays untouched.
    if (!node || !APreimage->Factory() || node->Attributes()->GetValue("class") != APreimage->FactoryID())
        return false;
    APreimage->LoadFromNode(node);
    return true;
}

void TORVOPlaylistPreimageRepository::Clear()
{
    if (!PreimageFactories)
        return;
    // Unregister shrinks the list on each pass, which ends the loop; factories go in reverse order
    // of registration. It clears only the local pointer.
    while (!PreimageFactories->empty()) {
        TORVOPlaylistPreimageFactory* factory = PreimageFactories->back();
        Unregister(factory);
    }
    delete std::exchange(PreimageFactories, nullptr);
}

const TUnit ORVOPlaylistsPreimagesUnit{"ORVO.Playlists.Preimages", nullptr, [] { TORVOPlaylistPreimageRepository::Clear(); }};
