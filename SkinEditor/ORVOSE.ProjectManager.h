#pragma once
// The open project of the editor. The skin being edited runs in the skin
// runtime; every operation here builds a skin document for the moment (from
// a file, a template, a folder or a snapshot of the running skin) and frees
// it again. The main window owns the one project manager and is called back
// through IORVOSEProjectOwner.
#include <functional>
#include <map>

#include "NUX/Base/NUX.Classes.StringList.h"
#include "NUX/Base/NUX.FileFormats.INI.h"
#include "SkinEditor/ORVOSE.SkinRuntime.h"
#include "SkinEngine/Document/PYX.Skins.h"

class TNUXProgressDialog;

struct IORVOSEProjectOwner : virtual IUnknown {
    DECLARE_INTERFACE(IORVOSEProjectOwner, IUnknown, "{54FD593A-4ACF-4B3B-BB10-9F88679F0F0E}")
    // The owner adds its editor files to every snapshot not made for a build.
    virtual void StoreEditorData(TPYXSkinResources* AResources, bool AForBuild) = 0;
    virtual void BeginProjectLoading() = 0;
    // Also after a failed load.
    virtual void EndProjectLoading(TPYXSkinResources* AResources) = 0;
    virtual void UpdateCaption() = 0;
};

// Recent project files, newest first, at most 10; names compare exactly.
class TORVOSEProjectRecents : public TNUXStringList {
    DECLARE_CLASS(TORVOSEProjectRecents, TNUXStringList)
public:
    static constexpr Integer MaxCount = 10;
    TORVOSEProjectRecents() { SetIgnoryCase(false); }

    // An existing name keeps its place.
    void AddName(const UnicodeString& AFileName);
    // Drops the files that no longer exist.
    void Validate();
};

// Disables the other windows, shows the progress and follows the runtime's
// progress while one operation runs; everything is undone by Finish.
class TORVOSEProjectManagerProgressHelper : public TObject {
    DECLARE_CLASS(TORVOSEProjectManagerProgressHelper, TObject)
public:
    explicit TORVOSEProjectManagerProgressHelper(IORVOSESkinRuntime* ARuntime) : FRuntime(ARuntime) {}
    ~TORVOSEProjectManagerProgressHelper() override;

    // A second start before Finish raises EInvalidOperation.
    void Start(const UnicodeString& AFileName, Integer AStageCount);
    void NextStage();
    void Finish();
    bool Running() const { return FCalculator != nullptr; }

    // The current stage's own percentage.
    void StageProgress(TObject* ASender, Single AProgress);
    TNUXProgressDialog* Dialog() const { return FDialog; }

private:
    void CalculatorProgress(TObject* ASender, Single AProgress);

    IORVOSESkinRuntime* FRuntime;
    TNUXProgressCalculator* FCalculator = nullptr;
    TNUXProgressDialog* FDialog = nullptr;
    std::vector<HWND> FLockedWindows;
};

// The skin a build writes: only the manifest's images of every image set,
// schemas as BXML.
class TPYXOptimizedSkinResources : public TPYXSkinResources {
    DECLARE_CLASS(TPYXOptimizedSkinResources, TPYXSkinResources)
public:
    explicit TPYXOptimizedSkinResources(const TPYXSkinManifest* AManifest);
    bool CanSaveImage(TNUXSkinImageSetImage* AImage) override;
    bool GetOptimize() override { return true; }
    const std::vector<Integer>& SupportedDPIs() const { return FSupportedDPIs; }

private:
    std::vector<Integer> FSupportedDPIs;
};

class TPYXOptimizedSkin : public TPYXSkin {
    DECLARE_CLASS(TPYXOptimizedSkin, TPYXSkin)
public:
    explicit TPYXOptimizedSkin(const TPYXSkinManifest* AManifest) : FManifest(AManifest) {}

protected:
    TPYXSkinResources* CreateResources() override { return New<TPYXOptimizedSkinResources>(FManifest); }

private:
    const TPYXSkinManifest* FManifest;
};

class TORVOSEProjectManager : public TObject {
    DECLARE_CLASS(TORVOSEProjectManager, TObject)
public:
    static constexpr const char16_t* SConfigSection = u"SkinEditor";
    static constexpr const char16_t* SConfigRecentsSection = u"SkinEditor.Recents";
    static constexpr const char16_t* SDefaultName = u"NewSkin";

    TORVOSEProjectManager(IORVOSEProjectOwner* AOwner, IORVOSESkinRuntime* ARuntime);
    ~TORVOSEProjectManager() override;

    void ConfigLoad(TNUXIniFile* AConfig);
    void ConfigSave(TNUXIniFile* AConfig);
    static void EnumTemplates(const std::function<void(const UnicodeString&)>& AProc);

    void New();
    void New(Integer ATemplateIndex);
    void Load();
    void Load(const UnicodeString& AFileName);
    // Tells the designer that AFileName did not open, and why.
    void ReportUnopened(const UnicodeString& AFileName, const UnicodeString& AReason);
    bool Save();
    bool Save(const UnicodeString& AFileName);
    bool SaveAs();
    bool SaveQuery();
    void Unload();

    void Build();
    void Build(const UnicodeString& AFileName);
    void BuildAs();
    void BuildAndRun();
    void ExportTo();
    void Import();
    bool ImportFromFolder(const UnicodeString& APath);
    UnicodeString GetBuildFileName();
    // In a folder of the user's own that nobody else can write to.
    static UnicodeString GetTemporaryBuildFileName();

    // CRC32 of the details, the preview and the files' data in name order.
    static Cardinal CalculateCheckSum(TPYXSkin* ASkin);
    // A snapshot of the running skin and of the project's files it does not
    // model; the caller frees it.
    TPYXSkin* CreateSkinSnapshot(bool AForBuild);

    bool Loaded();
    bool Modified();
    UnicodeString Name() const;
    const UnicodeString& FileName() const { return FFileName; }
    TORVOSEProjectRecents* Recents() const { return FRecents; }
    TORVOSEProjectManagerProgressHelper* Progress() const { return FProgress; }

    bool AutoLoadLastProject() const { return FAutoLoadLastProject; }
    void SetAutoLoadLastProject(bool AValue) { FAutoLoadLastProject = AValue; }
    bool BackupBeforeSave() const { return FBackupBeforeSave; }
    void SetBackupBeforeSave(bool AValue) { FBackupBeforeSave = AValue; }
    const UnicodeString& BuildOutputPath() const { return FBuildOutputPath; }
    void SetBuildOutputPath(const UnicodeString& AValue) { FBuildOutputPath = AValue; }
    Integer DefaultProjectIndex() const { return FDefaultProjectIndex; }
    void SetDefaultProjectIndex(Integer AValue) { FDefaultProjectIndex = AValue; }
    const UnicodeString& PlayerFileName() const { return FPlayerFileName; }
    void SetPlayerFileName(const UnicodeString& AValue) { FPlayerFileName = AValue; }

    // Where a file dialog of that filter starts: the folder last chosen in
    // it, else the open project's folder; AFileName keeps a folder of its
    // own. Remember records the choice.
    UnicodeString DialogStartName(const UnicodeString& AFilter, const UnicodeString& AFileName) const;
    void RememberDialogFolder(const UnicodeString& AFilter, const UnicodeString& AChosen);

protected:
    // What the user is asked; overridden where no one can answer.
    virtual bool ExecuteOpenDialog(const UnicodeString& AFilter, UnicodeString& AFileName);
    virtual bool ExecuteSaveDialog(const UnicodeString& AFilter, UnicodeString& AFileName);
    virtual bool ExecuteFolderDialog(UnicodeString& APath);
    virtual Integer MessageBox(const UnicodeString& AText, Integer AFlags);
    virtual void ShowError(const UnicodeString& AText);
    // The player of Build and Run, started with its one argument; false when
    // it could not be started.
    virtual bool StartPlayer(const UnicodeString& APlayer, const UnicodeString& AParameters);
    virtual void OpenFolder(const UnicodeString& APath);
    // The writers of projects and packages.
    virtual TPYXSkinFormatClass ProjectFormat();
    virtual TPYXSkinFormatClass PackageFormat();

private:
    // A skin that fails to apply leaves no project running.
    void ApplySkin(TPYXSkin* ASkin);
    // The applied document's files that the running skin does not write back.
    void KeepUnmodeledFiles(TPYXSkin* ASkin);
    // Raises EInvalidOperation while no runtime is set.
    IORVOSESkinRuntime* Runtime() const;
    void SetFileName(const UnicodeString& AValue);
    UnicodeString FindPlayer();
    UnicodeString MainCaption() const;

    bool FAutoLoadLastProject = true;
    bool FBackupBeforeSave = false;
    UnicodeString FBuildOutputPath;
    Cardinal FCheckSum = 0;
    Integer FDefaultProjectIndex = 0;
    UnicodeString FFileName;
    bool FModifiedAssigned = false;
    std::map<UnicodeString, UnicodeString> FDialogFolders;
    TComPtr<IORVOSEProjectOwner> FOwner;
    UnicodeString FPlayerFileName;
    TORVOSEProjectManagerProgressHelper* FProgress;
    TORVOSEProjectRecents* FRecents;
    IORVOSESkinRuntime* FRuntime;
    TPYXSkinFiles* FUnmodeledFiles;
};

// The file name of the player that owns a top-level window of the class
// "TORVOMainForm" on the display; empty when there is none.
UnicodeString ORVOSEFindRunningPlayer();
