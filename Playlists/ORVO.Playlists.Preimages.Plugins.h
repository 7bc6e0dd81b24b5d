#pragma once
// Preimages of plug-ins: the plug-in interface of a preimage, of its folder
// list and of what it tells the program, and the wrapper that a playlist owns
// for a plug-in's preimage. The wrapper asks the plug-in for its settings,
// its dialog and, on reload, its files, which the file manager expands.
#include "Core/ORVO.Core.Services.Adapters.h"
#include "Core/ORVO.Core.Services.Tasks.h"
#include "Playlists/ORVO.Playlists.Preimages.h"

inline constexpr const char16_t* SPreimageFactoryNotFound = u"Factory with \"%s\" ID was not found";

// What a plug-in's preimage tells the program; both answer S_OK.
struct IORVOPlaylistPreimageListener : virtual IUnknown {
    DECLARE_INTERFACE(IORVOPlaylistPreimageListener, IUnknown, "{4F52564F-536D-504C-4D6E-677200000000}")
    // The files changed: the playlist reloads (from any thread).
    virtual HRESULT DataChanged() = 0;
    // The settings changed (from any thread).
    virtual HRESULT DefinitionChanged() = 0;
};

// Property ids: 1 the factory's ID, 2 keeps its playlist in sync (0/1), 3 has
// a dialog (0/1), 4 the sort template; the program's own preimages also 5
// (sync on start-up) and, for a playlist file, 100 (its name).
struct IORVOPlaylistPreimage : virtual IORVOPropertyList {
    DECLARE_INTERFACE(IORVOPlaylistPreimage, IORVOPropertyList, "{4F52564F-536D-504C-5372-630000000000}")
    virtual HRESULT Finalize() = 0;
    virtual HRESULT Initialize(IORVOPlaylistPreimageListener* AManager) = 0;
    virtual HRESULT ConfigLoad(IORVOStream* AStream) = 0;
    virtual HRESULT ConfigSave(IORVOStream* AStream) = 0;
    virtual HRESULT ExecuteDialog(HWND AOwnerWndHandle) = 0;
};

// Recursive flags are LongBools: -1 true, 0 false.
struct IORVOPlaylistPreimageFolders : virtual IORVOPlaylistPreimage {
    DECLARE_INTERFACE(IORVOPlaylistPreimageFolders, IORVOPlaylistPreimage, "{4F52564F-536D-504C-5372-63466C647273}")
    virtual HRESULT ItemsAdd(IORVOString* APath, Integer ARecursive) = 0;
    virtual HRESULT ItemsDelete(Integer AIndex) = 0;
    virtual HRESULT ItemsDeleteAll() = 0;
    virtual HRESULT ItemsGet(Integer AIndex, IORVOString** APath, Integer* ARecursive) = 0;
    virtual Integer ItemsGetCount() = 0;
};

// Flag bits of GetFiles.
inline constexpr Cardinal PreimageFilesNoExtCheck = 1;      // do not check file extensions
inline constexpr Cardinal PreimageFilesNoContainers = 2;    // do not expand playlists, cue sheets and the like
inline constexpr Cardinal PreimageFilesAreFileInfos = 8;    // the list holds file-info objects, not names

// GetFiles asks AOwner's IsCanceled (-1 when cancelled) through its long work.
struct IORVOPlaylistPreimageDataProvider : virtual IUnknown {
    DECLARE_INTERFACE(IORVOPlaylistPreimageDataProvider, IUnknown, "{4F52564F-536D-506C-7344-617461000000}")
    virtual HRESULT GetFiles(IORVOTaskOwner* AOwner, Cardinal* AFlags, IORVOObjectList** AList) = 0;
};

// Not an auto-sync kind: whether it keeps itself in sync is the plug-in's
// answer. Its stored form is the plug-in's configuration as upper-case hex.
class TORVOPlaylistPluginBasedPreimage : public TORVOPlaylistCustomPreimage,
                                         public virtual IORVOPlaylistPreimageListener {
    DECLARE_CLASS(TORVOPlaylistPluginBasedPreimage, TORVOPlaylistCustomPreimage)
public:
    // Raises "Factory with "%s" ID was not found" when no factory has the
    // plug-in's ID.
    explicit TORVOPlaylistPluginBasedPreimage(IORVOPlaylistPreimage* AHandle);
    // Finalizes the plug-in's object.
    ~TORVOPlaylistPluginBasedPreimage() override;

    bool ExecuteDialog(HWND AOwnerWndHandle) override;
    bool HasDialog() override;
    bool IsAutoSync() override;
    bool IsEmpty() override { return !FHandle; }
    TNUXTask* CreateTask() override;

    HRESULT DataChanged() override;
    HRESULT DefinitionChanged() override;

    IORVOPlaylistPreimage* Handle() const { return FHandle.Get(); }

protected:
    // Lets the plug-in's object go without finalizing it.
    void FactoryRemoved() override;
    void DoAssign(TORVOPlaylistCustomPreimage* ASource) override;
    void DoLoad(TNUXXMLNode* ANode) override;
    void DoSave(TNUXXMLNode* ANode) const override;

private:
    TComPtr<IORVOPlaylistPreimage> FHandle;
};

// Upper-case hex, two digits a byte; text of odd length or with other
// characters decodes to nothing.
UnicodeString PreimageConfigToHex(const void* AData, size_t ASize);
std::string PreimageConfigFromHex(std::u16string_view AText);
