#pragma once
// The music library: an ordered list of data sources, each a data controller
// over one music-library storage that it owns, of which one is active. The
// library relays the active source's notifications to its own listeners and
// keeps a few library-wide settings in section "MusicLibrary" of its INI
// store. File and maintenance operations reach the active storage only
// through the capability interface it answers.
//
// Main thread only.
#include "MusicLibrary/ORVO.MusicLibrary.Types.h"

inline constexpr const char16_t* SMusicLibrarySection = u"MusicLibrary";

DECLARE_ENUM(TORVOMusicLibraryDefaultPlaybackAction, dpaPlay, dpaPlaySelected, dpaAddToActivePlaylist)

class TORVOMusicLibraryDataSource;

namespace detail {
// A base ahead of the controller: the storage goes after the controller
// built over it has left the storage's listeners.
struct TORVOMLOwnedDataStorage {
    explicit TORVOMLOwnedDataStorage(TORVOMLCustomDataStorage* ADataStorage) : FOwnedDataStorage(ADataStorage) {}
    ~TORVOMLOwnedDataStorage() { Free(FOwnedDataStorage); }
    TORVOMLOwnedDataStorage(const TORVOMLOwnedDataStorage&) = delete;
    TORVOMLOwnedDataStorage& operator=(const TORVOMLOwnedDataStorage&) = delete;

    TORVOMLCustomDataStorage* FOwnedDataStorage;
};
} // namespace detail

struct IORVOMLListenerDataSource : virtual IUnknown {
    DECLARE_INTERFACE(IORVOMLListenerDataSource, IUnknown, "{6C75A9CB-508E-4FDA-8CC0-8F2F76F5AB94}")
    virtual void DataSourceChanged() = 0;
};

struct IORVOMLListenerDataSource2 : virtual IUnknown {
    DECLARE_INTERFACE(IORVOMLListenerDataSource2, IUnknown, "{100E288B-7497-4B24-803A-D37B64546407}")
    virtual void DataSourceAdded(TORVOMusicLibraryDataSource* ASource) = 0;
    virtual void DataSourceMoved(TORVOMusicLibraryDataSource* ASource, Integer ANewIndex) = 0;
    virtual void DataSourceRemoved(TORVOMusicLibraryDataSource* ASource) = 0;
};

struct IORVOMLListenerGroupingData : virtual IUnknown {
    DECLARE_INTERFACE(IORVOMLListenerGroupingData, IUnknown, "{6C75A9CB-508E-4FDA-8CC0-8F2F76F5AB95}")
    virtual void GroupingDataChanged() = 0;
};

// A data source owns its storage and answers the storage's interfaces as
// its own. Its settings live in section "MusicLibrary." + the storage's ID.
class TORVOMusicLibraryDataSource : private detail::TORVOMLOwnedDataStorage, public TORVOMLCustomDataController {
    DECLARE_CLASS(TORVOMusicLibraryDataSource, TORVOMLCustomDataController)
public:
    // Takes the storage over.
    explicit TORVOMusicLibraryDataSource(TORVOMLCustomDataStorage* ADataStorage);

    HRESULT QueryInterface(const TGUID& AIID, void** AObj) override;

    bool AddFilesIsAvailable();
    void AddFiles(TNUXStringList* AFiles);

    // Reads the section and marks the source loaded.
    void ConfigLoad(TNUXIniFile* AConfig);
    // Nothing before the first ConfigLoad; else the section is written anew.
    void ConfigSave(TNUXIniFile* AConfig);
    UnicodeString ConfigSection();

    bool IsLoaded() const { return FIsLoaded; }

private:
    using TYOXDataController::ConfigLoad;
    using TYOXDataController::ConfigSave;

    bool FIsLoaded = false;
};

// Owns its sources.
class TORVOMusicLibraryDataSources : public TNUXObjectList<TORVOMusicLibraryDataSource> {
    DECLARE_CLASS(TORVOMusicLibraryDataSources, TNUXObjectList<TORVOMusicLibraryDataSource>)
public:
    TORVOMusicLibraryDataSources() : TNUXObjectList<TORVOMusicLibraryDataSource>(true) {}

    // The first source whose storage ID is exactly AID, else nil.
    TORVOMusicLibraryDataSource* Find(const UnicodeString& AID) const;
    // The index of the source over that storage, else -1.
    Integer IndexOf(TORVOMLCustomDataStorage* AValue) const;
    using TNUXObjectList<TORVOMusicLibraryDataSource>::IndexOf;
};

class TORVOMusicLibrary : public TNUXComponent,
                          public virtual IORVOMLListenerBackgroundTasks,
                          public virtual IYOXDataControllerGroupingDataListener {
    DECLARE_CLASS(TORVOMusicLibrary, TNUXComponent)
public:
    // The config store is not owned. A new instance of the default storage
    // class becomes the first source, the default and the active one.
    TORVOMusicLibrary(TNUXIniFile* AGlobalConfig, TORVOMLCustomDataStorageClass ADefaultDataStorage);
    // Every storage is told PrepareForDestroy before any is freed.
    ~TORVOMusicLibrary() override;

    // Takes the storage over; the first source ever becomes the default one.
    TORVOMusicLibraryDataSource* Register(TORVOMLCustomDataStorage* ADataStorage);
    // Frees the source; an active one hands over to its neighbour. Removing
    // the default or the last source leaves none in its place.
    void Unregister(TORVOMusicLibraryDataSource* ADataSource);
    // Tells DataSourceMoved whenever both indexes are valid, equal or not.
    void Reorder(TORVOMusicLibraryDataSource* ADataSource, Integer ANewIndex);

    void ConfigLoad();
    void ConfigSave();

    bool AddFilesIsAvailable();
    void AddFiles(TNUXStringList* AFiles);
    bool UpdateTagsIsAvailable();
    void UpdateTags(TORVOMLFileItems* AFiles);
    bool ResetStatsIsAvailable();
    void ResetStats(TORVOMLFileItems* AFiles);
    bool DeleteAllIsAvailable();
    void DeleteAll();
    bool HasAddFilesDialog();
    void ExecuteAddFilesDialog(HWND AOwnerHandle);
    bool HasMissedFilesDialog();
    void ExecuteMissedFilesDialog(HWND AOwnerHandle);
    bool HasReportsDialog();
    void ExecuteReportsDialog(HWND AOwnerHandle);

    TORVOMusicLibraryDataSource* ActiveDataSource() const { return FActiveDataSource; }
    // Nothing for nil or the active source.
    void SetActiveDataSource(TORVOMusicLibraryDataSource* AValue);
    TORVOMLCustomDataStorage* ActiveDataStorage() const;
    TYOXDataStorageGroupingTreePreset* ActiveGroupingTreePreset() const;
    bool CombineSingleLevels() const { return FCombineSingleLevels; }
    void SetCombineSingleLevels(bool AValue);
    TORVOMusicLibraryDataSource* DataSources(Integer AIndex) const { return FDataSources->Items(AIndex); }
    Integer DataSourceCount() const { return FDataSources->Count(); }
    TORVOMusicLibraryDataSources* DataSourceList() const { return FDataSources; }
    TORVOMusicLibraryDataSource* DefaultDataSource() const { return FDefaultDataSource; }
    TORVOMusicLibraryDefaultPlaybackAction DefaultPlaybackAction() const { return FDefaultPlaybackAction; }
    void SetDefaultPlaybackAction(TORVOMusicLibraryDefaultPlaybackAction AValue) { FDefaultPlaybackAction = AValue; }
    TNUXListenerList* Listeners() const { return FListeners; }

protected:
    // IORVOMLListenerBackgroundTasks, from the active storage.
    void BackgroundTasksChanged() override;
    // IYOXDataControllerGroupingDataListener, from the active source.
    void GroupingDataChanged() override;
    void GroupingSelectionChanged(TYOXGroupingTreeNode*, bool) override {}

private:
    void DoDataSourceChanged();
    // The storage's capability interface, nil without it or an active source.
    template <class I>
    TComPtr<I> ActiveStorageCapability() const;

    TORVOMusicLibraryDataSource* FActiveDataSource = nullptr;
    bool FCombineSingleLevels = true;
    TNUXIniFile* FConfig;
    TORVOMusicLibraryDataSource* FDefaultDataSource = nullptr;
    TORVOMusicLibraryDefaultPlaybackAction FDefaultPlaybackAction = dpaPlay;
    TNUXListenerList* FListeners;
    TORVOMusicLibraryDataSources* FDataSources;
};
