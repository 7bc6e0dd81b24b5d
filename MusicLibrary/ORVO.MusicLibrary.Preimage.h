#pragma once
// The library preimage: a playlist of the file names of every library row
// that passes a filter, ordered by the playlist's sort template, filled
// again when library data that the filter depends on changes. Each
// music-library storage registers one factory of this kind (its ID is the
// storage's), under which the preimage is stored with playlists:
// attribute "SortTemplate" and the filter's "group" element.
//
// Threads: the fill runs on the task dispatcher over a copy of the filter
// made on the main thread when the task is made; only its completion, on
// the main thread, touches the playlist.
#include <memory>

#include "MusicLibrary/ORVO.MusicLibrary.Types.h"
#include "Playlists/ORVO.Playlists.Preimages.h"

// Language message whose variant 3 names library preimages.
inline constexpr Integer MLPreimageNameMessage = 143;

class TORVOMLPlaylistPreimageFactory : public TORVOPlaylistPreimageFactory {
    DECLARE_CLASS(TORVOMLPlaylistPreimageFactory, TORVOPlaylistPreimageFactory)
public:
    // The storage owns the factory.
    explicit TORVOMLPlaylistPreimageFactory(TORVOMLCustomDataStorage* ADataStorage) : FDataStorage(ADataStorage) {}

    TORVOPlaylistCustomPreimage* CreatePreimage() override;
    UnicodeString GetID() override { return FDataStorage->GetID(); }
    UnicodeString GetName() override;

    TORVOMLCustomDataStorage* DataStorage() const { return FDataStorage; }

private:
    TORVOMLCustomDataStorage* FDataStorage;
};

class TORVOMLPlaylistPreimage : public TORVOPlaylistCustomPreimage, public virtual IYOXDataStorageListener {
    DECLARE_CLASS(TORVOMLPlaylistPreimage, TORVOPlaylistCustomPreimage)
public:
    // Raises EInvalidCast for a factory of another kind.
    explicit TORVOMLPlaylistPreimage(TORVOPlaylistPreimageFactory* AFactory);
    ~TORVOMLPlaylistPreimage() override;
    void BeforeDestruction() override;

    bool HasDialog() override { return true; }
    bool IsAutoSync() override { return true; }
    bool IsEmpty() override { return false; }
    TNUXTask* CreateTask() override;
    // Edits the filter, limit, order and sort template; false without a storage.
    bool ExecuteDialog(HWND AOwnerWndHandle) override;

    // Cancels a running fill (waiting) before it leaves the old storage.
    void SetDataStorage(TORVOMLCustomDataStorage* AValue);
    TORVOMLCustomDataStorage* DataStorage() const { return FDataStorage; }
    // Over the storage's provider; nil provider once detached.
    TYOXFilter* GetFilter() const { return FFilter; }

protected:
    // IYOXDataStorageListener: a change of a field the filter uses refills.
    void DataChanged(TYOXDataChanges* AChanges) override;
    void GroupingTreePresetChanged() override {}
    void GroupingTreePresetsChanged() override {}
    void StructureChanged() override {}

    void FactoryRemoved() override;
    void DoAssign(TORVOPlaylistCustomPreimage* ASource) override;
    // A filter that does not load is reported in a warning box; what was
    // read stays.
    void DoLoad(TNUXXMLNode* ANode) override;
    void DoSave(TNUXXMLNode* ANode) const override;

private:
    void CreateFilter(TYOXDataProvider* AProvider);
    void FilterChanged(TObject* ASender);

    TORVOMLCustomDataStorage* FDataStorage = nullptr;
    TYOXFilter* FFilter = nullptr;
    // The filter's stored form, kept when its storage went: its fields went
    // with it, and saving the playlist must still write what it held.
    std::unique_ptr<TNUXXMLDocument> FDetachedFilter;
};

// The fill: the "FileName" of every row that passes the filter's copy.
class TORVOMLPlaylistPreimageTask : public TORVOPlaylistCustomPreimageTask {
    DECLARE_CLASS(TORVOMLPlaylistPreimageTask, TORVOPlaylistCustomPreimageTask)
public:
    // On the main thread.
    explicit TORVOMLPlaylistPreimageTask(TORVOMLPlaylistPreimage* APreimage);
    ~TORVOMLPlaylistPreimageTask() override;

protected:
    void Execute() override;

private:
    TORVOMLCustomDataStorage* FDataStorage;
    TYOXFilter* FFilter;
};
