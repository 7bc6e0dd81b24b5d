#pragma once
// The open project of the editor. The skin being edited runs in the skin
// engine; every operation builds a skin document for the moment (from a
// file, a template or a snapshot of the running skin) and frees it again.
// The main window owns the one project manager and is called back through
// IORVOSEProjectOwner.
#include <memory>

#include "platform/rtl/Format.h"
#include "version3/NUX/NUX.Classes.h"
#include "version3/NUX/NUX.INI.h"
#include "version3/SkinEngine/PYX.Skins.h"

namespace v3 {

struct IORVOSEProjectOwner : virtual IUnknown {
    DECLARE_INTERFACE(IORVOSEProjectOwner, IUnknown, "{54FD593A-4ACF-4B3B-BB10-9F88679F0F0E}")
    // For every snapshot; the owner adds its own files in storage mode 1
    // (project).
    virtual void StoreEditorData(TPYXSkinResources* AResources, Byte AStorageMode) = 0;
    virtual void EndProjectLoading(TPYXSkinResources* AResources) = 0;
    virtual void UpdateCaption() = 0;
};

// Projects the user left, newest first, at most 10, never the open one;
// names compare exactly.
class TORVOSEProjectRecents : public TNUXStringList {
    DECLARE_CLASS(TORVOSEProjectRecents, TNUXStringList)
public:
    static constexpr Integer MaxCount = 10;
    TORVOSEProjectRecents() { IgnoryCase = false; }

    // Nothing for ""; a listed name keeps its place.
    void AddName(const UnicodeString& AFileName);
    void RemoveName(const UnicodeString& AFileName);
    // Drops the files that no longer exist.
    void RemoveMissing();
};

class TORVOSEProjectManager : public TObject {
    DECLARE_CLASS(TORVOSEProjectManager, TObject)
public:
    static constexpr const char16_t* SConfigSection = u"SkinEditor";
    static constexpr const char16_t* SConfigRecentsSection = u"SkinEditor.Recents";
    static constexpr const char16_t* SUnsavedName = u"NewSkinProject.ovk3proj";
    static constexpr const char16_t* SPlayerWindowClass = u"TORVOMainForm";

    // The owner outlives the manager.
    explicit TORVOSEProjectManager(IORVOSEProjectOwner* AOwner);
    ~TORVOSEProjectManager() override;

    void ConfigLoad(TNUXIniFile* AConfig);
    void ConfigSave(TNUXIniFile* AConfig);

    // Raises "Cannot create new project" when the template does not load.
    void New(Integer ATemplateIndex);
    void Open();
    void Load(const UnicodeString& AFileName);
    bool Save();
    bool SaveAs();
    // True once written; a failure leaves the old file as it was, shows the
    // error and keeps the project modified.
    bool SaveTo(const UnicodeString& AFileName);
    bool SaveQuery();
    void Unload();

    void Build();
    void BuildAs();
    // True once written; a failure keeps the previous build and shows the
    // error.
    bool BuildTo(const UnicodeString& AFileName);
    void BuildAndRun();
    UnicodeString GetBuildFileName() const;

    // An exported folder as an unnamed project.
    void ImportFromFolder();
    // The project into a folder, images as PNG, then the folder shown.
    void ExportToFolder();
    // The one target of Build and Run without a build file name, in the
    // user's private temporary folder.
    static UnicodeString GetTemporaryBuildFileName();

    // CRC32 of the details, the preview and the files' data in name order.
    static Cardinal CalculateCheckSum(TPYXSkin* ASkin);
    // A snapshot of the running skin and of the project's files it does not
    // model; the caller frees it.
    TPYXSkin* CreateSkinSnapshot(Byte AStorageMode);

    bool GetModified();
    bool IsLoaded() const;
    UnicodeString GetDisplayName() const;
    // The formatted text, appended to the messages shown after the check.
    void AddMessage(std::u16string_view AFormat, std::initializer_list<TVarRec> AArgs);
    const TNUXStringList& Messages() const { return FMessages; }

    const UnicodeString& FileName() const { return FFileName; }
    TORVOSEProjectRecents* Recents() { return &FRecents; }
    bool BackupBeforeSave() const { return FBackupBeforeSave; }
    void SetBackupBeforeSave(bool AValue) { FBackupBeforeSave = AValue; }
    const UnicodeString& BuildOutputPath() const { return FBuildOutputPath; }
    void SetBuildOutputPath(const UnicodeString& AValue) { FBuildOutputPath = AValue; }
    const UnicodeString& PlayerFileName() const { return FPlayerFileName; }
    void SetPlayerFileName(const UnicodeString& AValue) { FPlayerFileName = AValue; }

protected:
    // What the user is asked and shown; overridden where no one answers.
    virtual bool ExecuteFileDialog(bool ASave, const UnicodeString& AFilter, UnicodeString& AFileName);
    virtual bool ExecuteFolderDialog(UnicodeString& AFolder);
    virtual void OpenFolder(const UnicodeString& AFolder);
    virtual Integer MessageBox(const UnicodeString& AText, UINT AFlags);
    virtual void ShowError(const UnicodeString& AText);
    // The player started with its parameters; false when it did not start.
    virtual bool StartPlayer(const UnicodeString& APlayer, const UnicodeString& AParameters);
    // The player of a running "TORVOMainForm" window of this host and user.
    virtual UnicodeString FindRunningPlayer();
    // The template's project file; nil when there is none.
    virtual std::unique_ptr<TStream> OpenTemplate(Integer ATemplateIndex);

private:
    void ApplySkin(TPYXSkin* ASkin);
    // ApplySkin, or on a skin the engine can't run (an image that does not
    // read), the project shown before back as it was; false with the error.
    bool TryApplySkin(TPYXSkin* ASkin, UnicodeString& AError);
    // The applied document's files that the running skin does not write back.
    void KeepUnmodeledFiles(TPYXSkin* ASkin);
    // What a save of the unmodified project writes: the skin as opened or
    // as last saved (the engine writes a skin back in its own form).
    void KeepSaved(const TPYXSkin* ASkin);
    // Every skin image reads; else false with the image's name and error.
    static bool CheckImages(TPYXSkin* ASkin, UnicodeString& AError);
    void Validate();
    void ShowMessages();
    void SetFileName(const UnicodeString& AValue);
    UnicodeString MainCaption() const;

    bool FBackupBeforeSave = true;
    UnicodeString FBuildOutputPath;
    Cardinal FCheckSum = 0;
    TNUXStringList FMessages;
    UnicodeString FFileName;
    bool FModified = false;
    IORVOSEProjectOwner* FOwner;
    UnicodeString FPlayerFileName;
    TORVOSEProjectRecents FRecents;
    TPYXSkinFiles* FUnmodeledFiles;
    std::unique_ptr<TPYXSkin> FSaved;
};

} // namespace v3
