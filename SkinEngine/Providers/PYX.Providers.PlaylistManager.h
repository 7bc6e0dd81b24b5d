#pragma once
// "prvPlaylistManager": the playlists for a skin's tab control (one sheet per
// playlist), the active playlist's name and the single-playlist mode. Its
// services answer from the playlist controller whenever asked and pass the
// controller's changes on to the bound controls.
#include "Playlists/ORVO.Playlists.Controller.h"
#include "SkinEngine/Providers/PYX.Binding.TabControl.h"
#include "SkinEngine/Providers/PYX.Providers.h"

// Start-up ties the process's provider to the core's life.
extern const TUnit PYXProvidersPlaylistManagerUnit;

class TPYXProviderPlaylistManager : public TPYXCustomProvider {
    DECLARE_CLASS(TPYXProviderPlaylistManager, TPYXCustomProvider)
public:
    explicit TPYXProviderPlaylistManager(TComponent* AOwner);

    static void Register();
    static void Unregister();
    // nil unless registered.
    static TPYXProviderPlaylistManager* Instance();

    // The playlist a sheet stands for, or nil when the controller lists no
    // such playlist (any more).
    static TORVOPlaylistStorage* SheetStorage(TObject* ASheet);
    // Each bound control that shows sheets.
    void NotifyTabControls(const std::function<void(IPYXBindingClientTabControl*)>& ANotify);
};

// The services listen to the controller from their creation to their end.
class TPYXProviderPlaylistManagerCustomService : public TPYXBindingProviderCustomService,
                                                 public virtual IORVOPlaylistControllerListener {
    DECLARE_CLASS(TPYXProviderPlaylistManagerCustomService, TPYXBindingProviderCustomService)
public:
    explicit TPYXProviderPlaylistManagerCustomService(TPYXProviderPlaylistManager* AOwner);
    ~TPYXProviderPlaylistManagerCustomService() override;

    TPYXProviderPlaylistManager* Owner() const { return static_cast<TPYXProviderPlaylistManager*>(FOwner); }
    void ControllerChanged(TORVOPlaylistControllerChanges AChanges) override {}
};

// Pin "Action": one sheet per playlist.
class TPYXProviderPlaylistManagerServiceTabControl : public TPYXBindingProviderCustomTabControlService,
                                                     public virtual IORVOPlaylistControllerListener,
                                                     public virtual IORVOPlaylistStorageContainerListener2 {
    DECLARE_CLASS(TPYXProviderPlaylistManagerServiceTabControl, TPYXBindingProviderCustomTabControlService)
public:
    explicit TPYXProviderPlaylistManagerServiceTabControl(TPYXProviderPlaylistManager* AOwner);
    ~TPYXProviderPlaylistManagerServiceTabControl() override;

    TPYXProviderPlaylistManager* Owner() const { return static_cast<TPYXProviderPlaylistManager*>(FOwner); }

    bool CanCloseActiveSheetByClick() override;
    // True for no sheet or for a playlist that can be edited.
    bool CanDropFiles(TObject* ASheet) override;
    bool CanMoveSheets() override { return true; }
    TObject* GetActiveSheet() override;
    // The playing playlist.
    TObject* GetHighlightedSheet() override;
    void MoveSheet(TObject* ASheet, Integer ANewIndex) override;
    void GetSheetCaption(TObject* ASheet, UnicodeString& ACaption) override;
    void GetSheetHint(TObject* ASheet, UnicodeString& AHint) override;
    void SetActiveSheet(TObject* ASheet) override;
    void CloseSheet(TObject* ASheet) override;
    void CreateSheet() override;
    void DropFiles(TObject* ASheet, TStrings* AFiles) override;
    void DropFilesToNewSheet(Integer AIndex, TStrings* AFiles, const UnicodeString& ACaption) override;
    void EnumSheets(const TPYXSheetEnumProc& AProc) override;

    void ControllerChanged(TORVOPlaylistControllerChanges AChanges) override;
    void StorageAdded(TORVOPlaylistStorage* AStorage) override;
    void StorageChanged(TORVOPlaylistStorage* AStorage, TORVOPlaylistStorageChanges AChanges,
                        NativeInt AData) override;
    void StoragePositionChanged(TORVOPlaylistStorage* AStorage, Integer ANewIndex) override;
    void StorageRemoved(TORVOPlaylistStorage* AStorage) override;
    void FocusActiveStorage(TORVOPlaylistStorage* AStorage) override;
};

// Pin "ActivePlaylistName".
class TPYXProviderPlaylistManagerServiceActivePlaylistName : public TPYXProviderPlaylistManagerCustomService,
                                                             public virtual IPYXBindingServiceDataText,
                                                             public virtual IORVOPlaylistStorageContainerListener {
    DECLARE_CLASS(TPYXProviderPlaylistManagerServiceActivePlaylistName, TPYXProviderPlaylistManagerCustomService)
public:
    using TPYXProviderPlaylistManagerCustomService::TPYXProviderPlaylistManagerCustomService;

    void DataGetAsText(UnicodeString& AText) override;
    void ControllerChanged(TORVOPlaylistControllerChanges AChanges) override;
    void StorageAdded(TORVOPlaylistStorage*) override {}
    void StorageChanged(TORVOPlaylistStorage* AStorage, TORVOPlaylistStorageChanges AChanges,
                        NativeInt AData) override;
    void StoragePositionChanged(TORVOPlaylistStorage*, Integer) override {}
    void StorageRemoved(TORVOPlaylistStorage*) override {}
};

// Pin "SingleMode".
class TPYXProviderPlaylistManagerServiceSingleMode : public TPYXProviderPlaylistManagerCustomService,
                                                     public virtual IPYXBindingServiceDataBoolean {
    DECLARE_CLASS(TPYXProviderPlaylistManagerServiceSingleMode, TPYXProviderPlaylistManagerCustomService)
public:
    using TPYXProviderPlaylistManagerCustomService::TPYXProviderPlaylistManagerCustomService;

    bool DataGetAsBoolean() override;
    void ControllerChanged(TORVOPlaylistControllerChanges AChanges) override;
};
