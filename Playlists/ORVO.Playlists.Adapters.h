#pragma once
// Playlists, their entries and groups, preimages and preimage factories as
// plug-ins see them: property lists bound weakly to the native objects,
// found through the core's adapters map, checking each call (E_ACCESSDENIED
// off the main thread, E_HANDLE once the object has gone).
//
// Entry ids: 0 custom text, 1 main line, 2 file info, 3 file name, 4 group,
// 5 position, 6 mark, 7 playback switch, 8 playlist, 9 selected, 10 queue
// index. Group ids: 1 name, 2 expanded, 3 duration (s), 4 index, 5 selected.
// Playlist ids: 1 name, 2 cannot be edited, 3 focused object, 4 ID, 10 to 13
// grouping, 20 to 22 formatting, 30 to 37 layout, 50 focused index, 51
// playback cursor, 52 playing index, 53 size, 54 duration (s), 60 preimage.
#include "Core/ORVO.Core.Services.Adapters.Classes.h"
#include "Playlists/ORVO.Playlists.Preimages.Plugins.h"
#include "Playlists/ORVO.Playlists.Storage.h"

class TORVOPlaylistFoldersPreimage;
class TORVOPlaylistBasedPreimage;

struct IORVOPlaylist;
struct IORVOPlaylistGroup;

struct IORVOPlaylistItem : virtual IORVOPropertyList {
    DECLARE_INTERFACE(IORVOPlaylistItem, IORVOPropertyList, "{4F52564F-506C-7349-7465-6D0000000000}")
    // Reads the file's information anew from every source.
    virtual HRESULT ReloadInfo() = 0;
};

// For the program's own code that receives an entry through the plug-in
// interface.
struct IORVOPlaylistItemEx : virtual IORVOPlaylistItem {
    DECLARE_INTERFACE(IORVOPlaylistItemEx, IORVOPlaylistItem, "{5AE0169F-0729-4922-8BCD-062574E17AD5}")
    virtual TORVOPlaylistItem* GetNativeItem() = 0;
};

struct IORVOPlaylistGroup : virtual IORVOPropertyList {
    DECLARE_INTERFACE(IORVOPlaylistGroup, IORVOPropertyList, "{4F52564F-506C-7347-726F-757000000000}")
    virtual HRESULT GetItem(Integer AIndex, const TGUID& IID, void** AObject) = 0;
    virtual Integer GetItemCount() = 0;
};

// A plug-in's filter (non-zero deletes the entry) and comparison.
using TORVOPlaylistFilterProc = Integer (*)(IORVOPlaylistItem* AItem, void* AUserData);
using TORVOPlaylistCompareProc = Integer (*)(IORVOPlaylistItem* AItem1, IORVOPlaylistItem* AItem2, void* AUserData);

// Flag bits of Add and AddList.
inline constexpr Integer PlaylistAddNoExtCheck = 1;
inline constexpr Integer PlaylistAddNoContainers = 2;
inline constexpr Integer PlaylistAddNoThreading = 4;
inline constexpr Integer PlaylistAddFileInfos = 8;
// Of GetFiles.
inline constexpr Integer PlaylistFilesSelected = 1;
inline constexpr Integer PlaylistFilesVisible = 2;
inline constexpr Integer PlaylistFilesCollapseVirtual = 4;

struct IORVOPlaylist : virtual IUnknown {
    DECLARE_INTERFACE(IORVOPlaylist, IUnknown, "{4F52564F-506C-7300-0000-000000000000}")
    virtual HRESULT Add(IUnknown* AObject, Integer AFlags, Integer AInsertIndex) = 0;
    virtual HRESULT AddList(IORVOObjectList* AObjects, Integer AFlags, Integer AInsertIndex) = 0;
    virtual HRESULT Delete(IORVOPlaylistItem* AItem) = 0;
    virtual HRESULT Delete2(Integer AIndex) = 0;
    // Flags -1 means 1; bit 1 also deletes the files, bit 2 asks nothing.
    virtual HRESULT Delete3(Integer AFlags, TORVOPlaylistFilterProc AFilterProc, void* AUserData) = 0;
    virtual HRESULT DeleteAll() = 0;
    // 1 and 4 artist, 2 file name, 3 duration, 5 reverse, 6 random.
    virtual HRESULT Sort(Integer AMode) = 0;
    virtual HRESULT Sort2(IORVOString* ATemplate) = 0;
    virtual HRESULT Sort3(TORVOPlaylistCompareProc ACompareProc, void* AUserData) = 0;
    // The playlist's update bracket (slots 12 and 13; named apart from the
    // property list's, which the same object answers).
    virtual HRESULT StorageBeginUpdate() = 0;
    virtual HRESULT StorageEndUpdate() = 0;
    // 1 removes, 2 unloads, others close as usual.
    virtual HRESULT Close(Integer AMode) = 0;
    virtual HRESULT GetFiles(Integer AFlags, IORVOObjectList** AList) = 0;
    virtual HRESULT MergeGroup(IORVOPlaylistGroup* AGroup) = 0;
    virtual HRESULT ReloadFromPreimage() = 0;
    // Flags -1 means 1; bit 2 the selected entries, else all, bit 1 reading
    // every entry anew.
    virtual HRESULT ReloadInfo(Integer AFlags) = 0;
    virtual HRESULT GetItem(Integer AIndex, const TGUID& IID, void** AObject) = 0;
    virtual Integer GetItemCount() = 0;
    virtual HRESULT GetGroup(Integer AIndex, const TGUID& IID, void** AObject) = 0;
    virtual Integer GetGroupCount() = 0;
    virtual HRESULT ListenerAdd(IUnknown* AListener) = 0;
    virtual HRESULT ListenerRemove(IUnknown* AListener) = 0;
};

// Change flags of PlaylistChanged.
inline constexpr Integer PlaylistChangedName = 1;
inline constexpr Integer PlaylistChangedSelection = 2;
inline constexpr Integer PlaylistChangedPlaybackCursor = 4;
inline constexpr Integer PlaylistChangedReadOnly = 8;
inline constexpr Integer PlaylistChangedFocus = 16;
inline constexpr Integer PlaylistChangedVisibleItems = 32;
inline constexpr Integer PlaylistChangedTrackInfo = 64;
inline constexpr Integer PlaylistChangedStatistic = 128;
inline constexpr Integer PlaylistChangedSwitch = 256;
inline constexpr Integer PlaylistChangedPreimage = 520; // with the read-only flag
inline constexpr Integer PlaylistChangedModified = 1024;
inline constexpr Integer PlaylistChangedDeadState = 2048;
inline constexpr Integer PlaylistChangedMakeVisible = 4096;
// The plug-in flags of a storage change set.
Integer PlaylistChangesToPluginFlags(TORVOPlaylistStorageChanges AChanges);

struct IORVOPlaylistListener : virtual IUnknown {
    DECLARE_INTERFACE(IORVOPlaylistListener, IUnknown, "{4F52564F-506C-734C-7374-6E7200000000}")
    virtual void PlaylistActivated() = 0;
    virtual void PlaylistChanged(Integer AFlags) = 0;
    virtual void PlaylistRemoved() = 0;
};

struct IORVOPlaylistListener2 : virtual IUnknown {
    DECLARE_INTERFACE(IORVOPlaylistListener2, IUnknown, "{4F52564F-506C-734C-7374-6E7232000000}")
    virtual void ScanningBegin() = 0;
    virtual void ScanningProgress(Double AProgress) = 0;
    virtual void ScanningEnd(Integer AHasChanges, Integer ACanceled) = 0;
};

struct IORVOExtensionPlaylistPreimageFactory : virtual IUnknown {
    DECLARE_INTERFACE(IORVOExtensionPlaylistPreimageFactory, IUnknown, "{4F52564F-4578-7453-6D50-6C7346637400}")
    virtual HRESULT CreatePreimage(IORVOPlaylistPreimage** APreimage) = 0;
    virtual HRESULT GetID(IORVOString** AID) = 0;
    virtual HRESULT GetName(IORVOString** AName) = 0;
    virtual Integer IsContextDependent() = 0;
};

// --- Entries and groups -----------------------------------------------------------------

class TORVOPlaylistItemAdapter : public TORVOCustomObjectAdapter, public virtual IORVOPlaylistItemEx {
    DECLARE_CLASS(TORVOPlaylistItemAdapter, TORVOCustomObjectAdapter)
public:
    using TORVOCustomObjectAdapter::TORVOCustomObjectAdapter;
    HRESULT ReloadInfo() override;
    TORVOPlaylistItem* GetNativeItem() override { return Item(); }
    TORVOPlaylistItem* Item() const { return static_cast<TORVOPlaylistItem*>(FObjectRef); }

protected:
    void DoGetValueAsFloat(Integer AID, Double& AValue, HRESULT& AResult) override;
    void DoGetValueAsInt32(Integer AID, Integer& AValue, HRESULT& AResult) override;
    TComPtr<IUnknown> DoGetValueAsObject(Integer AID) override;
    void DoSetValueAsFloat(Integer AID, Double AValue, HRESULT& AResult) override;
    void DoSetValueAsInt32(Integer AID, Integer AValue, HRESULT& AResult) override;
    void DoSetValueAsObject(Integer AID, IUnknown* AValue, HRESULT& AResult) override;
};

class TORVOPlaylistGroupAdapter : public TORVOCustomObjectAdapter, public virtual IORVOPlaylistGroup {
    DECLARE_CLASS(TORVOPlaylistGroupAdapter, TORVOCustomObjectAdapter)
public:
    using TORVOCustomObjectAdapter::TORVOCustomObjectAdapter;
    HRESULT GetItem(Integer AIndex, const TGUID& IID, void** AObject) override;
    Integer GetItemCount() override;
    TORVOPlaylistGroup* Group() const { return static_cast<TORVOPlaylistGroup*>(FObjectRef); }

protected:
    void DoGetValueAsFloat(Integer AID, Double& AValue, HRESULT& AResult) override;
    void DoGetValueAsInt32(Integer AID, Integer& AValue, HRESULT& AResult) override;
    TComPtr<IUnknown> DoGetValueAsObject(Integer AID) override;
    void DoSetValueAsInt32(Integer AID, Integer AValue, HRESULT& AResult) override;
};

// --- Playlists --------------------------------------------------------------------------

class TORVOPlaylistStorageAdapter : public TORVOCustomObjectAdapter,
                                    public virtual IORVOPlaylist,
                                    public virtual IORVOPlaylistStorageActivateListener,
                                    public virtual IORVOPlaylistStorageChangeListener,
                                    public virtual IORVOPlaylistStorageRemoveListener,
                                    public virtual IORVOPlaylistStorageScanningListener {
    DECLARE_CLASS(TORVOPlaylistStorageAdapter, TORVOCustomObjectAdapter)
public:
    TORVOPlaylistStorageAdapter(TObject* AObject, TStreamOwnership AOwnership);
    ~TORVOPlaylistStorageAdapter() override;

    HRESULT Add(IUnknown* AObject, Integer AFlags, Integer AInsertIndex) override;
    HRESULT AddList(IORVOObjectList* AObjects, Integer AFlags, Integer AInsertIndex) override;
    HRESULT Delete(IORVOPlaylistItem* AItem) override;
    HRESULT Delete2(Integer AIndex) override;
    HRESULT Delete3(Integer AFlags, TORVOPlaylistFilterProc AFilterProc, void* AUserData) override;
    HRESULT DeleteAll() override;
    HRESULT Sort(Integer AMode) override;
    HRESULT Sort2(IORVOString* ATemplate) override;
    HRESULT Sort3(TORVOPlaylistCompareProc ACompareProc, void* AUserData) override;
    HRESULT StorageBeginUpdate() override;
    HRESULT StorageEndUpdate() override;
    HRESULT Close(Integer AMode) override;
    HRESULT GetFiles(Integer AFlags, IORVOObjectList** AList) override;
    HRESULT MergeGroup(IORVOPlaylistGroup* AGroup) override;
    HRESULT ReloadFromPreimage() override;
    HRESULT ReloadInfo(Integer AFlags) override;
    HRESULT GetItem(Integer AIndex, const TGUID& IID, void** AObject) override;
    Integer GetItemCount() override;
    HRESULT GetGroup(Integer AIndex, const TGUID& IID, void** AObject) override;
    Integer GetGroupCount() override;
    HRESULT ListenerAdd(IUnknown* AListener) override;
    HRESULT ListenerRemove(IUnknown* AListener) override;

    void StorageActivated(TORVOPlaylistStorage* AStorage) override;
    void StorageChanged(TORVOPlaylistStorage* AStorage, TORVOPlaylistStorageChanges AChanges, NativeInt AData) override;
    void StorageRemoved(TORVOPlaylistStorage* AStorage) override;
    void StorageScanningBegin(TORVOPlaylistStorage* AStorage) override;
    void StorageScanningProgress(TORVOPlaylistStorage* AStorage) override;
    void StorageScanningEnd(TORVOPlaylistStorage* AStorage, bool AHasChanges, bool ACanceled) override;

    TORVOPlaylistStorage* Storage() const { return static_cast<TORVOPlaylistStorage*>(FObjectRef); }

protected:
    // The base's check; a playlist that passes it loads its content.
    HRESULT CheckAccess() override;
    void DoGetValueAsFloat(Integer AID, Double& AValue, HRESULT& AResult) override;
    void DoGetValueAsInt32(Integer AID, Integer& AValue, HRESULT& AResult) override;
    void DoGetValueAsInt64(Integer AID, Int64& AValue, HRESULT& AResult) override;
    TComPtr<IUnknown> DoGetValueAsObject(Integer AID) override;
    void DoSetValueAsInt32(Integer AID, Integer AValue, HRESULT& AResult) override;
    void DoSetValueAsObject(Integer AID, IUnknown* AValue, HRESULT& AResult) override;

private:
    HRESULT AddFiles(TNUXStringList* AFiles, Integer AFlags, Integer AInsertIndex);
    void SetPreimage(IUnknown* AValue, HRESULT& AResult);
    void Subscribe(bool AValue);

    TNUXListenerList* FListeners;
    bool FSubscribed = false;
};

// The plug-in's comparison and filter over the entries' adapters.
class TORVOPlaylistStorageComparingHelper {
public:
    TORVOPlaylistCompareProc Proc = nullptr;
    void* UserData = nullptr;
    static Integer CompareItems(TORVOPlaylistItem* AItem1, TORVOPlaylistItem* AItem2, void* AData);
};

class TORVOPlaylistStorageDeletionHelper {
public:
    TORVOPlaylistFilterProc Proc = nullptr;
    void* UserData = nullptr;
    bool ProcessItem(TORVOPlaylistItem* AItem1) const;
};

// Plug-in objects as file names: with PlaylistAddFileInfos file-info
// objects (a copy of each kept with its name), else string objects; other
// objects are skipped.
class TORVOPlaylistStorageAdapterHelper {
public:
    TORVOPlaylistStorageAdapterHelper() = delete;
    static void AddToList(TNUXStringList* AList, IUnknown* AObject, Integer AFlags);
    static void AddToList(TNUXStringList* AList, IORVOObjectList* AObjects, Integer AFlags);
    static void AddToList(TNUXStringList* AList, TKUBCustomFileInfo* AFileInfo);
};

// --- Preimages and factories --------------------------------------------------------------

class TORVOPlaylistPreimageAdapter : public TORVOCustomObjectAdapter, public virtual IORVOPlaylistPreimage {
    DECLARE_CLASS(TORVOPlaylistPreimageAdapter, TORVOCustomObjectAdapter)
public:
    using TORVOCustomObjectAdapter::TORVOCustomObjectAdapter;

    HRESULT Finalize() override { return S_OK; }
    HRESULT Initialize(IORVOPlaylistPreimageListener*) override { return S_OK; }
    HRESULT ConfigLoad(IORVOStream* AStream) override;
    HRESULT ConfigSave(IORVOStream* AStream) override;
    HRESULT ExecuteDialog(HWND AOwnerWndHandle) override;

    TORVOPlaylistCustomPreimage* Preimage() const { return static_cast<TORVOPlaylistCustomPreimage*>(FObjectRef); }

protected:
    void DoBeginUpdate() override { Preimage()->BeginUpdate(); }
    void DoEndUpdate() override { Preimage()->EndUpdate(); }
    HRESULT DoReset() override;
    void DoGetValueAsInt32(Integer AID, Integer& AValue, HRESULT& AResult) override;
    TComPtr<IUnknown> DoGetValueAsObject(Integer AID) override;
    void DoSetValueAsInt32(Integer AID, Integer AValue, HRESULT& AResult) override;
    void DoSetValueAsObject(Integer AID, IUnknown* AValue, HRESULT& AResult) override;
    // The auto-sync kinds' flags (ids 2 and 5); nil for other kinds.
    TORVOPlaylistCustomAutoSyncPreimage* AutoSync() const;
};

class TORVOPlaylistPreimageFoldersAdapter : public TORVOPlaylistPreimageAdapter,
                                            public virtual IORVOPlaylistPreimageFolders {
    DECLARE_CLASS(TORVOPlaylistPreimageFoldersAdapter, TORVOPlaylistPreimageAdapter)
public:
    using TORVOPlaylistPreimageAdapter::TORVOPlaylistPreimageAdapter;
    static void Register();

    HRESULT ItemsAdd(IORVOString* APath, Integer ARecursive) override;
    HRESULT ItemsDelete(Integer AIndex) override;
    HRESULT ItemsDeleteAll() override;
    HRESULT ItemsGet(Integer AIndex, IORVOString** APath, Integer* ARecursive) override;
    Integer ItemsGetCount() override;

    TORVOPlaylistFoldersPreimage* Component() const;

protected:
    HRESULT DoReset() override;
};

class TORVOPlaylistBasedPreimageAdapter : public TORVOPlaylistPreimageAdapter {
    DECLARE_CLASS(TORVOPlaylistBasedPreimageAdapter, TORVOPlaylistPreimageAdapter)
public:
    using TORVOPlaylistPreimageAdapter::TORVOPlaylistPreimageAdapter;
    static void Register();
    TORVOPlaylistBasedPreimage* Component() const;

protected:
    HRESULT DoReset() override;
    TComPtr<IUnknown> DoGetValueAsObject(Integer AID) override;
    void DoSetValueAsObject(Integer AID, IUnknown* AValue, HRESULT& AResult) override;
};

class TORVOPlaylistPreimageFactoryAdapter : public TInterfacedObject, public virtual IORVOExtensionPlaylistPreimageFactory {
    DECLARE_CLASS(TORVOPlaylistPreimageFactoryAdapter, TInterfacedObject)
public:
    explicit TORVOPlaylistPreimageFactoryAdapter(TORVOPlaylistPreimageFactory* AFactory) : FFactory(AFactory) {}

    HRESULT CreatePreimage(IORVOPlaylistPreimage** APreimage) override;
    HRESULT GetID(IORVOString** AID) override;
    HRESULT GetName(IORVOString** AName) override;
    Integer IsContextDependent() override;

private:
    TORVOPlaylistPreimageFactory* FFactory;
};

// Every playlist adapter, through the core's adapters map.
class TORVOPlaylistAdapters {
public:
    TORVOPlaylistAdapters() = delete;
    static TComPtr<IORVOExtensionPlaylistPreimageFactory> Get(TORVOPlaylistPreimageFactory* AFactory);
    static TComPtr<IORVOPlaylistGroup> Get(TORVOPlaylistGroup* AGroup);
    static TComPtr<IORVOPlaylistItem> Get(TORVOPlaylistItem* AItem);
    // A plug-in's own preimage for a wrapper; with soOwned the adapter frees
    // the preimage.
    static TComPtr<IORVOPlaylistPreimage> Get(TORVOPlaylistCustomPreimage* APreimage, TStreamOwnership AOwnership);
    static TComPtr<IORVOPlaylist> Get(TORVOPlaylistStorage* AStorage);
};

// Registers the adapters of groups, entries, playlists and the program's
// preimage kinds with the core's adapters map.
extern const TUnit ORVOPlaylistsAdaptersUnit;
