#pragma once
// The common types of the music library: the background tasks that skin
// controls show while the library works, the file items that carry library
// rows to file operations, the capability interfaces a storage or data
// source may answer (a missing one means "not available"), and the bases of
// every music-library storage and data source.
//
// Main thread: a storage's task list changes only there; readers on other
// threads enumerate it between LockList and UnlockList.
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "MusicLibrary/DataLibrary/YOX.DataController.h"
#include "MusicLibrary/ORVO.AlbumArt.h"
#include "NUX/Base/NUX.Classes.StringList.h"
#include "NUX/Base/NUX.Threading.h"

class TORVOMLFileItems;
class TORVOMLPlaylistPreimageFactory;

// --- Background tasks ------------------------------------------------------------

struct IORVOMLBackgroundTask : virtual IUnknown {
    DECLARE_INTERFACE(IORVOMLBackgroundTask, IUnknown, "{1B223ED7-805A-43BA-B847-F59BF434FB57}")
    virtual void Cancel() = 0;
    virtual bool CanCancel() = 0;
    virtual UnicodeString GetCaption() = 0;
    virtual Integer GetID() = 0;
};

struct IORVOMLListenerBackgroundTasks : virtual IUnknown {
    DECLARE_INTERFACE(IORVOMLListenerBackgroundTasks, IUnknown, "{93BA93B4-3DBC-47A0-9B0E-BAAD343A56FC}")
    virtual void BackgroundTasksChanged() = 0;
};

// The fetch tasks a data source publishes.
inline constexpr Integer MLBackgroundTaskGroupingTree = 1;
inline constexpr Integer MLBackgroundTaskTable = 2;
// Language message (section "MSG") of the fetch tasks' caption.
inline constexpr Integer MLBackgroundTaskCaptionMessage = 73;

using TORVOMLCancelProc = std::function<void()>;

class TORVOMLBackgroundTask : public TNUXInterfacedObject, public virtual IORVOMLBackgroundTask {
    DECLARE_CLASS(TORVOMLBackgroundTask, TNUXInterfacedObject)
public:
    TORVOMLBackgroundTask(Integer AID, TORVOMLCancelProc ACancelProc, const UnicodeString& ACaption);

    // Runs the cancel procedure once; later calls do nothing.
    void Cancel() override;
    bool CanCancel() override;
    UnicodeString GetCaption() override { return FCaption; }
    Integer GetID() override { return FID; }

private:
    std::mutex FCancelLock; // Cancel may come from any thread
    TORVOMLCancelProc FCancelProc;
    UnicodeString FCaption;
    Integer FID;
};

// The tasks of one storage, under a re-entrant spin lock. Add and Remove
// raise "Must be called from main thread only" elsewhere; OnChanged runs
// while the lock is still held.
class TORVOMLBackgroundTasks : public TObject {
    DECLARE_CLASS(TORVOMLBackgroundTasks, TObject)
public:
    void Add(IORVOMLBackgroundTask* ATask);
    void Remove(IORVOMLBackgroundTask* ATask);
    // The most recently added task with that ID.
    void Remove(Integer AID);

    // The list, locked until UnlockList.
    const std::vector<TComPtr<IORVOMLBackgroundTask>>& LockList();
    void UnlockList();

    const TNotifyEvent& OnChanged() const { return FOnChanged; }
    void SetOnChanged(const TNotifyEvent& AValue) { FOnChanged = AValue; }

private:
    void Changed();

    std::vector<TComPtr<IORVOMLBackgroundTask>> FData;
    TNUXCriticalSection FLock;
    TNotifyEvent FOnChanged;
};

// --- Capabilities ------------------------------------------------------------------

// A storage that delivers album art for its rows itself; true when it took
// the request (the answer comes through the receiver).
struct IORVOMLAlbumArtService : virtual IUnknown {
    DECLARE_INTERFACE(IORVOMLAlbumArtService, IUnknown, "{BFFE8C11-E56F-4F8E-9139-8FAFD4381284}")
    virtual bool RequestAlbumArt(TYOXDataTable* AData, TYOXDataTableRow* ARow, IORVOAlbumArtReceiver* AReceiver) = 0;
};

struct IORVOMLDataStorageAddFiles : virtual IUnknown {
    DECLARE_INTERFACE(IORVOMLDataStorageAddFiles, IUnknown, "{8150A96C-B385-CCCC-0000-000000000001}")
    virtual void AddFiles(TNUXStringList* AFiles) = 0;
};

struct IORVOMLDataStorageUpdateTags : virtual IUnknown {
    DECLARE_INTERFACE(IORVOMLDataStorageUpdateTags, IUnknown, "{8150A96C-B385-CCCC-0000-000000000002}")
    virtual void UpdateTags(TORVOMLFileItems* AFiles) = 0;
};

struct IORVOMLDataStorageSetMark : virtual IUnknown {
    DECLARE_INTERFACE(IORVOMLDataStorageSetMark, IUnknown, "{8150A96C-B385-CCCC-0000-000000000003}")
    // AID is the row's key-field value; AMark a rating 0.0 .. 5.0.
    virtual void SetMark(const Variant& AID, const UnicodeString& AFileName, Single AMark) = 0;
};

struct IORVOMLDataStorageResetStats : virtual IUnknown {
    DECLARE_INTERFACE(IORVOMLDataStorageResetStats, IUnknown, "{8C8FAB99-02C2-401D-8D61-DB529D6F690D}")
    virtual void ResetStats(TORVOMLFileItems* AFiles) = 0;
};

struct IORVOMLDataStorageDeleteAll : virtual IUnknown {
    DECLARE_INTERFACE(IORVOMLDataStorageDeleteAll, IUnknown, "{E5A6A1A4-D6F8-493F-8583-4E234DC5B6AD}")
    virtual void DeleteAll() = 0;
};

struct IORVOMLDataStorageAddFilesDialog : virtual IUnknown {
    DECLARE_INTERFACE(IORVOMLDataStorageAddFilesDialog, IUnknown, "{EC909712-D50E-4A2F-AB68-A8F411D0DA28}")
    virtual void Execute(HWND AOwnerHandle) = 0;
};

struct IORVOMLDataStorageMissedFilesDialog : virtual IUnknown {
    DECLARE_INTERFACE(IORVOMLDataStorageMissedFilesDialog, IUnknown, "{B7F9774F-EDCD-46B7-950E-EE268717AE33}")
    virtual void Execute(HWND AOwnerHandle) = 0;
};

struct IORVOMLDataStorageReportsDialog : virtual IUnknown {
    DECLARE_INTERFACE(IORVOMLDataStorageReportsDialog, IUnknown, "{4716CCD7-8253-400D-8C93-0D574A166DA9}")
    virtual void Execute(HWND AOwnerHandle) = 0;
};

// Asked of a data controller; a library data source answers for its storage.
struct IORVOMLDataControllerDeleteFiles : virtual IUnknown {
    DECLARE_INTERFACE(IORVOMLDataControllerDeleteFiles, IUnknown, "{A9C97F09-39B7-4C59-8B57-DD4DD7EB990E}")
    virtual void DeleteFiles(TORVOMLFileItems* AFiles, bool ARemovePhysically) = 0;
    virtual bool IsDeleteFilesSupported(bool APhysically) = 0;
};

struct IORVOMLDataControllerDeleteGrouping : virtual IUnknown {
    DECLARE_INTERFACE(IORVOMLDataControllerDeleteGrouping, IUnknown, "{D5E9E90E-8E0B-4CE3-A136-6C14AF9B9BFA}")
    // AFilter is the controller's grouping filter.
    virtual void DeleteGrouping(TYOXFilter* AFilter) = 0;
};

// --- File items --------------------------------------------------------------------

// Library rows as (row ID, file name) pairs in two lists of equal length.
class TORVOMLFileItems : public TObject {
    DECLARE_CLASS(TORVOMLFileItems, TObject)
public:
    explicit TORVOMLFileItems(Integer ACapacity = 0);
    ~TORVOMLFileItems() override;

    void Add(const Variant& AID, const UnicodeString& AFileName);
    void Insert(Integer AIndex, const Variant& AID, const UnicodeString& AFileName);
    void Delete(Integer AIndex);
    void Clear();
    void Assign(TORVOMLFileItems* ASource);

    TYOXValues* AsIDList() const { return FIDList; }
    TNUXStringList* AsFiles() const { return FFiles; }
    Integer Capacity() const { return FIDList->Capacity(); }
    void SetCapacity(Integer AValue);
    Integer Count() const { return FIDList->Count(); }

private:
    TYOXValues* FIDList;
    TNUXStringList* FFiles;
};

// --- Storage and data controller ---------------------------------------------------

// The base of every music-library storage: a task list whose changes its
// listeners hear (IORVOMLListenerBackgroundTasks), a playlist preimage
// factory registered while it lives, and field captions from the language
// file (section "ORVOML", key = the field's name).
class TORVOMLCustomDataStorage : public TYOXDataStorage {
    DECLARE_CLASS(TORVOMLCustomDataStorage, TYOXDataStorage)
public:
    explicit TORVOMLCustomDataStorage(TComponent* AOwner = nullptr);
    ~TORVOMLCustomDataStorage() override;
    // The base steps, then the preimage factory.
    void AfterConstruction() override;
    void BeforeDestruction() override;

    virtual bool GetAutoExpandFiles() { return false; }
    // The class name unless a storage names itself.
    virtual UnicodeString GetID();
    // Marks the storage as going away; the library tells all its storages
    // before it frees any.
    virtual void PrepareForDestroy();
    void LocalizationChanged() override;

    bool AutoExpandFiles() { return GetAutoExpandFiles(); }
    TORVOMLBackgroundTasks* BackgroundTasks() const { return FBackgroundTasks; }
    bool IsDestroying() const { return FIsDestroying; }
    TORVOMLPlaylistPreimageFactory* PreimageFactory() const { return FPreimageFactory; }

protected:
    // The factory of library preimages over this storage, registered with
    // the preimage repository while the storage lives; none registers
    // nothing.
    virtual TORVOMLPlaylistPreimageFactory* CreatePreimageFactory();

private:
    void BackgroundTasksChangeHandler(TObject* ASender);

    TORVOMLBackgroundTasks* FBackgroundTasks;
    bool FIsDestroying = false;
    TORVOMLPlaylistPreimageFactory* FPreimageFactory = nullptr;
};

// A class that inherits from TORVOMLCustomDataStorage.
using TORVOMLCustomDataStorageClass = TClass;

// A data controller that publishes its running fetches as background tasks
// of its storage (IDs 1 and 2).
class TORVOMLCustomDataController : public TYOXDataController,
                                    public virtual IYOXDataControllerFetchDataForTableListener,
                                    public virtual IYOXDataControllerFetchDataForGroupingTreeListener {
    DECLARE_CLASS(TORVOMLCustomDataController, TYOXDataController)
public:
    explicit TORVOMLCustomDataController(TORVOMLCustomDataStorage* ADataStorage);
    ~TORVOMLCustomDataController() override;

    TORVOMLCustomDataStorage* DataStorage() const
    {
        return static_cast<TORVOMLCustomDataStorage*>(TYOXDataController::DataStorage());
    }

protected:
    void FetchGroupingTreeDataStarted() override;
    void FetchGroupingTreeDataFinished(bool ACanceled) override;
    void FetchTableDataStarted(TYOXDataControllerFetchDataRequest ARequest) override;
    void FetchTableDataProgress(Integer, Integer) override {}
    void FetchTableDataFinished(bool ACanceled) override;

private:
    // ACancel is the fetch's cancellation, called without waiting.
    void AddTask(Integer AID, void (TYOXDataController::*ACancel)(bool));
    void RemoveTask(Integer AID);

    // Nil once the controller is gone; its tasks' cancel procedures ask it.
    std::shared_ptr<TORVOMLCustomDataController*> FAlive;
};
