#pragma once
// Around the album-art manager service: the options that say where album
// art is searched, and showing a track's album art in the system's image
// viewer (the picture file itself, or what the manager finds written to a
// temporary file).
#include "Core/ORVO.Core.Services.Adapters.Images.h"
#include "Media/KUB.FileInfo.h"
#include "NUX/Base/NUX.Classes.h"
#include "NUX/Base/NUX.FileFormats.INI.h"
#include "NUX/Base/NUX.ObjectLinks.h"

inline constexpr const char16_t* SAlbumArtManagerNotRegistered = u"IORVOAlbumArtManager was not registered";
inline constexpr const char16_t* SAlbumArtManagerSection = u"AlbumArtManager";

struct IORVOAlbumArtReceiver : virtual IUnknown {
    DECLARE_INTERFACE(IORVOAlbumArtReceiver, IUnknown, "{1B7FCF8C-B72F-4785-95CB-0DCBBBE6CC70}")
    // When the search ends; either may be nil.
    virtual void ReceiveAlbumArt(IORVOImage* AImage, IORVOImageContainer* AImageContainer) = 0;
};

class TORVOAlbumArtManagerOptions;

// A search request's handle; 0 is none.
using TORVOAlbumArtRequest = NativeUInt;

// The manager's operations that the program calls, in their slot order.
struct IORVOAlbumArtManager : virtual IUnknown {
    DECLARE_INTERFACE(IORVOAlbumArtManager, IUnknown, "{10990EB8-D409-4BFF-BFB1-8CD1E323103E}")
    virtual HRESULT Reserved1() { return E_NOTIMPL; }
    virtual HRESULT Reserved2() { return E_NOTIMPL; }
    // A search for the record's album art; the receiver hears its end.
    virtual TORVOAlbumArtRequest RequestAlbumArtForFileInfo(TKUBCustomFileInfo* AFileInfo,
                                                            IORVOAlbumArtReceiver* AReceiver,
                                                            TORVOAlbumArtManagerOptions* AOptions) = 0;
    virtual HRESULT Reserved4() { return E_NOTIMPL; }
    // Flags 0 from the viewer, 1 from the library's group pictures.
    virtual void RequestAlbumArt(const UnicodeString& AFileName, TKUBCustomFileInfo* AFileInfo, Integer AFlags,
                                 TORVOAlbumArtManagerOptions* AOptions, IORVOAlbumArtReceiver* AReceiver) = 0;
    // Its receiver is not called afterwards.
    virtual void CancelRequest(TORVOAlbumArtRequest ARequest, IUnknown* AReserved) = 0;
    virtual HRESULT Reserved7() { return E_NOTIMPL; }
    virtual HRESULT Reserved8() { return E_NOTIMPL; }
    virtual HRESULT Reserved9() { return E_NOTIMPL; }
    virtual HRESULT Reserved10() { return E_NOTIMPL; }
    virtual HRESULT Reserved11() { return E_NOTIMPL; }
    virtual HRESULT Reserved12() { return E_NOTIMPL; }
    virtual HRESULT Reserved13() { return E_NOTIMPL; }
    virtual HRESULT Reserved14() { return E_NOTIMPL; }
    // The manager's own options, or nil.
    virtual TORVOAlbumArtManagerOptions* GetOptions() = 0;
};

// The core's album-art manager; raises "IORVOAlbumArtManager was not
// registered" without one.
TComPtr<IORVOAlbumArtManager> AlbumArtManager();

class TORVOAlbumArtManagerOptions : public TNUXUnknownObject, public virtual INUXObjectLinksSupport {
    DECLARE_CLASS(TORVOAlbumArtManagerOptions, TNUXUnknownObject)
public:
    TORVOAlbumArtManagerOptions() = default;
    void AfterConstruction() override;
    void BeforeDestruction() override;

    virtual void ResetToDefaults();
    // Nothing for nil.
    virtual void Assign(TORVOAlbumArtManagerOptions* AOptions);
    void ConfigLoad(TNUXIniFile* AConfig);
    // Each key with its default: a default value removes the key.
    void ConfigSave(TNUXIniFile* AConfig);

    bool Caching() const { return FCaching; }
    void SetCaching(bool AValue) { FCaching = AValue; }
    Integer CachingMaxAge() const { return FCachingMaxAge; }
    void SetCachingMaxAge(Integer AValue) { FCachingMaxAge = AValue; }
    bool FindInFolder() const { return FFindInFolder; }
    void SetFindInFolder(bool AValue) { FFindInFolder = AValue; }
    const UnicodeString& FindInFolderExts() const { return FFindInFolderExts; }
    void SetFindInFolderExts(const UnicodeString& AValue) { FFindInFolderExts = AValue; }
    const UnicodeString& FindInFolderMasks() const { return FFindInFolderMasks; }
    // Masks edited one per line become one ";" list.
    void SetFindInFolderMasks(const UnicodeString& AValue);
    bool FindInInternet() const { return FFindInInternet; }
    void SetFindInInternet(bool AValue) { FFindInInternet = AValue; }
    Integer FindInInternetMaxFileSize() const { return FFindInInternetMaxFileSize; }
    // Negative values become 0.
    void SetFindInInternetMaxFileSize(Integer AValue) { FFindInInternetMaxFileSize = AValue < 0 ? 0 : AValue; }
    bool FindInTags() const { return FFindInTags; }
    void SetFindInTags(bool AValue) { FFindInTags = AValue; }

private:
    bool FCaching = true;
    Integer FCachingMaxAge = 30;
    bool FFindInFolder = true;
    UnicodeString FFindInFolderExts;
    UnicodeString FFindInFolderMasks;
    bool FFindInInternet = false;
    Integer FFindInInternetMaxFileSize = 524288;
    bool FFindInTags = true;
};

// The options of one search: the manager's own, then the cache and the
// original resolution.
class TORVOAlbumArtManagerSearchOptions : public TORVOAlbumArtManagerOptions {
    DECLARE_CLASS(TORVOAlbumArtManagerSearchOptions, TORVOAlbumArtManagerOptions)
public:
    // Raises "IORVOAlbumArtManager was not registered" without a manager.
    void ResetToDefaults() override;
    // Every source off.
    void Reset();
    void Assign(TORVOAlbumArtManagerOptions* AOptions) override;

    bool FindInCache() const { return FFindInCache; }
    void SetFindInCache(bool AValue) { FFindInCache = AValue; }
    bool OriginalResolution() const { return FOriginalResolution; }
    void SetOriginalResolution(bool AValue) { FOriginalResolution = AValue; }

private:
    bool FFindInCache = false;
    bool FOriginalResolution = false;
};

// Writes what the manager answers to a new file in a private temporary
// folder and opens that.
class TAlbumArtReceiveHelper : public TNUXInterfacedObject, public virtual IORVOAlbumArtReceiver {
    DECLARE_CLASS(TAlbumArtReceiveHelper, TNUXInterfacedObject)
public:
    TAlbumArtReceiveHelper(const UnicodeString& AFileName, IORVOImage* APreviewImage)
        : FFileName(AFileName), FPreviewImage(APreviewImage)
    {
    }
    void ReceiveAlbumArt(IORVOImage* AImage, IORVOImageContainer* AImageContainer) override;

    // The temporary file's name without its extension.
    static UnicodeString TempBaseName(const UnicodeString& AFileName);
    // The user's private folder of the pictures written for the viewer.
    static UnicodeString TempFolder();

private:
    UnicodeString FFileName;
    TComPtr<IORVOImage> FPreviewImage;
};

// Shows a track's album art in the system's viewer: the picture file
// itself, else the manager's find at full resolution. Nothing without a
// preview image.
void ShowAlbumArt(TKUBCustomFileInfo* AFileInfo, IORVOImage* APreviewImage);
// The library's picture, wrapped as a plug-in image when it is none.
void ShowAlbumArt(const UnicodeString& AFileName, IUnknown* APreviewImage);
