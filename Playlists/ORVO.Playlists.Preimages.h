#pragma once
// Preimages: what a playlist fills itself from (folders, a playlist file, a
// plug-in's source, a music-library filter). A reload collects a file list on
// the task dispatcher; the playlist then takes that list and sorts it by the
// preimage's template. Auto-sync kinds watch their source and reload by
// themselves. Factories make the kinds by ID; the repository turns a preimage
// into its stored XML form and back.
#include <vector>

#include "NUX/Base/NUX.Classes.StringList.h"
#include "NUX/Base/NUX.FileFormats.XML.h"
#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/Base/NUX.Threading.Pool.h"
#include "Playlists/NUX.Utils.FileSystem.Watcher.h"
#include "Playlists/ORVO.Playlists.Storage.h"
#include "platform/classes/Stream.h"

class TORVOPlaylistPreimageFactory;

class TORVOPlaylistCustomPreimage : public TORVOPlaylistStorageAbstractPreimage,
                                    public virtual INUXObjectRemoveNotify {
    DECLARE_CLASS(TORVOPlaylistCustomPreimage, TORVOPlaylistStorageAbstractPreimage)
public:
    explicit TORVOPlaylistCustomPreimage(TORVOPlaylistPreimageFactory* AFactory);
    void BeforeDestruction() override;

    // Only from another preimage of this family.
    using TORVOPlaylistStorageAbstractPreimage::Assign;
    void Assign(TPersistent* ASource) override;
    // Equal factory IDs and the same stored bytes.
    bool IsSameAs(TORVOPlaylistStorageAbstractPreimage* APreimage) const override;
    void Changed() override;
    void CheckAutoSync() override;
    bool IsAutoSync() override { return false; }
    bool IsReloading() override { return FTaskHandle != 0; }
    void Reload() override;
    virtual TNUXTask* CreateTask() = 0;
    virtual bool ExecuteDialog(HWND AOwnerWndHandle) { return false; }
    virtual bool HasDialog() { return false; }

    void BeginUpdate() { ++FUpdateLockCount; }
    void EndUpdate();
    // The source or the definition changed: reload when it is the active playlist's.
    void ReloadNeeded();
    // Waits until a running reload has stopped.
    void CancelReload();
    // Nil once the factory is gone; the caller frees the copy.
    TORVOPlaylistCustomPreimage* Clone();
    // The stored form as binary XML, for comparisons; the caller frees it.
    TMemoryStream* ToStream() const;
    void LoadFromNode(TNUXXMLNode* ANode);
    void SaveToNode(TNUXXMLNode* ANode) const;
    // The main-thread end of a reload; runs while the task waits.
    void ReloadComplete(TNUXStringList* AFiles, bool ACanceled);

    void Removing(TObject* AObject) override;

    TORVOPlaylistPreimageFactory* Factory() const { return FFactory; }
    UnicodeString FactoryID() const;
    const UnicodeString& SortTemplate() const { return FSortTemplate; }
    void SetSortTemplate(const UnicodeString& AValue) { FSortTemplate = AValue; }
    bool HasChanges() const { return FHasChanges; }

protected:
    virtual void FactoryRemoved() { FFactory = nullptr; }
    virtual void DoAssign(TORVOPlaylistCustomPreimage* ASource) { FSortTemplate = ASource->FSortTemplate; }
    virtual void DoLoad(TNUXXMLNode* ANode);
    virtual void DoSave(TNUXXMLNode* ANode) const;

    bool FHasChanges = false; // a reload is due

private:
    TORVOPlaylistPreimageFactory* FFactory = nullptr;
    TNUXTaskHandle FTaskHandle = 0;
    Integer FUpdateLockCount = 0;
    UnicodeString FSortTemplate;
};

// A preimage that watches its source while it is bound and asked to.
class TORVOPlaylistCustomAutoSyncPreimage : public TORVOPlaylistCustomPreimage {
    DECLARE_CLASS(TORVOPlaylistCustomAutoSyncPreimage, TORVOPlaylistCustomPreimage)
public:
    using TORVOPlaylistCustomPreimage::TORVOPlaylistCustomPreimage;
    void BeforeDestruction() override;

    // Registers with the watcher anew.
    void Changed() override;
    bool IsAutoSync() override { return bool(FSyncTask); }

    bool AutoSyncOnChanges() const { return FAutoSyncOnChanges; }
    void SetAutoSyncOnChanges(bool AValue);
    bool AutoSyncOnStartup() const { return FAutoSyncOnStartup; }
    void SetAutoSyncOnStartup(bool AValue) { FAutoSyncOnStartup = AValue; }
    // The watcher's callback.
    void FileSystemChanged(INUXFileSystemWatcherTask* ATask) { ReloadNeeded(); }

protected:
    virtual void CreateSyncTask(TComPtr<INUXFileSystemWatcherTask>& ATask) = 0;
    virtual void DoAssignData(TORVOPlaylistCustomAutoSyncPreimage* ASource) = 0;
    virtual void DoLoadData(TNUXXMLNode* ANode) = 0;
    void DoAssign(TORVOPlaylistCustomPreimage* ASource) override;
    void DoLoad(TNUXXMLNode* ANode) override;

private:
    void RemoveSyncTask();

    bool FAutoSyncOnChanges = false;
    bool FAutoSyncOnStartup = false;
    TComPtr<INUXFileSystemWatcherTask> FSyncTask;
};

// Collects the file list on a pool thread; kinds fill FFiles in Execute.
class TORVOPlaylistCustomPreimageTask : public TNUXTask {
    DECLARE_CLASS(TORVOPlaylistCustomPreimageTask, TNUXTask)
public:
    explicit TORVOPlaylistCustomPreimageTask(TORVOPlaylistCustomPreimage* APreimage);
    ~TORVOPlaylistCustomPreimageTask() override;
    // Hands the list to the preimage on the main thread and waits for it.
    void Complete() override;

    TNUXStringList* Files() const { return FFiles; }
    TORVOPlaylistCustomPreimage* Preimage() const { return FPreimage; }

protected:
    TNUXStringList* FFiles;
    TORVOPlaylistCustomPreimage* FPreimage;
    // The source could not be read: the reload ends and the playlist keeps
    // its entries.
    bool FSourceFailed = false;
};

class TORVOPlaylistPreimageFactory : public TNUXUnknownObject, public virtual INUXObjectLinksSupport {
    DECLARE_CLASS(TORVOPlaylistPreimageFactory, TNUXUnknownObject)
public:
    // Tells every preimage it made.
    void BeforeDestruction() override;
    virtual TORVOPlaylistCustomPreimage* CreatePreimage() = 0;
    virtual UnicodeString GetID() = 0;
    virtual UnicodeString GetName() = 0;
    virtual bool IsContextDependent() { return false; }
};

class TORVOPlaylistPreimageRepository {
public:
    TORVOPlaylistPreimageRepository() = delete;

    // The repository owns the factory.
    static void Register(TORVOPlaylistPreimageFactory* AFactory);
    // Frees the factory when the repository holds it; clears AFactory in any case.
    static void Unregister(TORVOPlaylistPreimageFactory*& AFactory);
    // The first registered with exactly that ID.
    static bool FindByID(const UnicodeString& ID, TORVOPlaylistPreimageFactory*& AFactory);
    static TORVOPlaylistPreimageFactory* Preimages(Integer AIndex);
    static Integer PreimagesCount();

    // A text document whose root "preimage" names the kind in "class".
    static void Save(TORVOPlaylistCustomPreimage* APreimage, TStream* AStream);
    // Nil for a document without "preimage" or with an unknown "class"; the
    // caller binds the result. A stream that is no XML raises ENUXXMLError.
    static TORVOPlaylistCustomPreimage* Load(TORVOPlaylistStorage* AStorage, TStream* AStream);
    static TORVOPlaylistCustomPreimage* Load(TORVOPlaylistStorage* AStorage, TNUXXMLDocument* ADocument);
    // Fills APreimage only when the stored kind is its own.
    static bool Load(TORVOPlaylistCustomPreimage* APreimage, TStream* AStream);

    // Frees every factory (unit shutdown).
    static void Clear();
};

extern const TUnit ORVOPlaylistsPreimagesUnit;
