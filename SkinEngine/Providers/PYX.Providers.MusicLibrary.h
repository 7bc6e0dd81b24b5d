#pragma once
// "prvMusicLibraryManager": the music library for a skin. Its data sources
// as tabs, the active source's grouping preset as a text and a choice menu,
// and the library's running background task with its caption, a cancel
// action and a presence flag.
#include "MusicLibrary/ORVO.MusicLibrary.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "SkinEngine/Providers/PYX.Binding.TabControl.h"
#include "SkinEngine/Providers/PYX.Providers.h"

class TPYXMusicLibraryManager : public TPYXCustomProvider,
                                public virtual IORVOMLListenerGroupingData,
                                public virtual IORVOMLListenerDataSource2,
                                public virtual IORVOMLListenerDataSource,
                                public virtual IORVOMLListenerBackgroundTasks {
    DECLARE_CLASS(TPYXMusicLibraryManager, TPYXCustomProvider)
public:
    // Owned by the library and listening to it.
    explicit TPYXMusicLibraryManager(TORVOMusicLibrary* AOwner);
    ~TPYXMusicLibraryManager() override;

    void DataSourceChanged() override;
    void DataSourceAdded(TORVOMusicLibraryDataSource* ASource) override;
    void DataSourceMoved(TORVOMusicLibraryDataSource* ASource, Integer ANewIndex) override;
    void DataSourceRemoved(TORVOMusicLibraryDataSource* ASource) override;
    void GroupingDataChanged() override;
    void BackgroundTasksChanged() override { RefreshActiveTask(); }

    TORVOMusicLibrary* MusicLibrary() const { return FMusicLibrary; }
    // The first task of the active source's storage, or nil.
    IORVOMLBackgroundTask* ActiveBackgroundTask() const { return FActiveBackgroundTask.Get(); }
    TNUXTimer* Timer() const { return FTimer; }
    void RefreshActiveTask();
    // What the 100 ms timer runs while a task is shown.
    void RefreshTimer(TObject* ASender);

private:
    void SetActiveBackgroundTask(IORVOMLBackgroundTask* AValue);
    void NotifyTabControls(const std::function<void(IPYXBindingClientTabControl*)>& ANotify);

    TComPtr<IORVOMLBackgroundTask> FActiveBackgroundTask;
    TORVOMusicLibrary* FMusicLibrary;
    TNUXTimer* FTimer;
};

// "DataSources": a tab per data source.
class TPYXMusicLibraryManagerServiceDataSources : public TPYXBindingProviderCustomTabControlService {
    DECLARE_CLASS(TPYXMusicLibraryManagerServiceDataSources, TPYXBindingProviderCustomTabControlService)
public:
    using TPYXBindingProviderCustomTabControlService::TPYXBindingProviderCustomTabControlService;

    void GetMenuHint(UnicodeString& AHint) override;
    bool CanMoveSheets() override { return true; }
    bool CanDropFiles(TObject* ASheet) override;
    TObject* GetActiveSheet() override;
    void MoveSheet(TObject* ASheet, Integer ANewIndex) override;
    void GetSheetCaption(TObject* ASheet, UnicodeString& ACaption) override;
    void SetActiveSheet(TObject* ASheet) override;
    void DropFiles(TObject* ASheet, TStrings* AFiles) override;
    void EnumSheets(const TPYXSheetEnumProc& AProc) override;

private:
    TORVOMusicLibrary* Library() const { return static_cast<TPYXMusicLibraryManager*>(FOwner)->MusicLibrary(); }
    // The library's source that is the sheet; nil for one freed meanwhile.
    TORVOMusicLibraryDataSource* Source(TObject* ASheet) const;
};

// The services below reach the library through their provider.
class TPYXMusicLibraryCustomService : public TPYXBindingProviderCustomService {
    DECLARE_CLASS(TPYXMusicLibraryCustomService, TPYXBindingProviderCustomService)
public:
    using TPYXBindingProviderCustomService::TPYXBindingProviderCustomService;
    TPYXMusicLibraryManager* Manager() const { return static_cast<TPYXMusicLibraryManager*>(FOwner); }
    TORVOMusicLibrary* GetMusicLibrary() const { return Manager()->MusicLibrary(); }
    // The active source; nil when there is none.
    TORVOMusicLibraryDataSource* GetDataController() const { return GetMusicLibrary()->ActiveDataSource(); }
};

// "GroupingPresets".
class TPYXMusicLibraryManagerServiceGroupingTreePresets : public TPYXMusicLibraryCustomService,
                                                          public virtual IPYXBindingServiceMenu,
                                                          public virtual IPYXBindingServiceDataText {
    DECLARE_CLASS(TPYXMusicLibraryManagerServiceGroupingTreePresets, TPYXMusicLibraryCustomService)
public:
    using TPYXMusicLibraryCustomService::TPYXMusicLibraryCustomService;
    void DataGetAsText(UnicodeString& AText) override;
    bool MenuCanShow(bool) override { return true; }
    bool MenuShow(bool AAtPoint, const TPoint& APoint, TComponent* AComponent, const TRect& AControlRect) override;
    // One radio item per preset, the current one checked.
    void FillMenu(TNUXPopupMenu* AMenu);

private:
    void PresetClick(TObject* ASender);
};

// "BackgroundTask": the shown task's caption.
class TPYXMusicLibraryManagerServiceTask : public TPYXMusicLibraryCustomService,
                                           public virtual IPYXBindingServiceDataText {
    DECLARE_CLASS(TPYXMusicLibraryManagerServiceTask, TPYXMusicLibraryCustomService)
public:
    using TPYXMusicLibraryCustomService::TPYXMusicLibraryCustomService;
    void DataGetAsText(UnicodeString& AText) override;
};

// "BackgroundTaskCancelAction".
class TPYXMusicLibraryManagerServiceTaskCancelAction : public TPYXMusicLibraryCustomService,
                                                       public virtual IPYXBindingServiceHint,
                                                       public virtual IPYXBindingServiceAccessibility,
                                                       public virtual IPYXBindingServiceAction {
    DECLARE_CLASS(TPYXMusicLibraryManagerServiceTaskCancelAction, TPYXMusicLibraryCustomService)
public:
    using TPYXMusicLibraryCustomService::TPYXMusicLibraryCustomService;
    void GetHint(UnicodeString& AHint) override;
    bool IsAccessible() override;
    void Execute() override;
};

// "BackgroundTaskCount": 1 while a task is shown, else 0.
class TPYXMusicLibraryManagerServiceTaskCount : public TPYXMusicLibraryCustomService,
                                                public virtual IPYXBindingServiceDataInteger {
    DECLARE_CLASS(TPYXMusicLibraryManagerServiceTaskCount, TPYXMusicLibraryCustomService)
public:
    using TPYXMusicLibraryCustomService::TPYXMusicLibraryCustomService;
    Integer DataGetAsInteger() override { return Manager()->ActiveBackgroundTask() ? 1 : 0; }
};
