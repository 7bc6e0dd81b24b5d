#pragma once
// Providers of a track's information for skins: the record's texts through
// the file-information formatter, bitrate, duration, sample rate, mark and
// cover art; "prvPlayingFileInfo", which holds the playing file and feeds
// the running line; and "prvQFI", which follows it and adds actions.
#include <memory>

#include "version3/Bridge/Bridge.Core.h"
#include "version3/NUX/NUX.Threading.h"
#include "version3/Services/Core/ORVO.Core.Adapters.Images.h"
#include "version3/Services/Files/KUB.FileInfo.h"
#include "version3/SkinEditor/ORVO.AlbumArt.h"
#include "version3/SkinEngine/PYX.Providers.h"

namespace v3 {

class TPYXProviderFileInfoAlbumArtReceiver;

class TPYXProviderFileInfo : public TPYXCustomProvider,
                             public virtual IPYXBindingServiceDataTextEx,
                             public virtual IORVOMessageHook {
    DECLARE_CLASS(TPYXProviderFileInfo, TPYXCustomProvider)
public:
    explicit TPYXProviderFileInfo(TComponent* AOwner);
    ~TPYXProviderFileInfo() override;

    // Copies the record and asks the album-art manager for its cover.
    virtual void LoadFileInfoFromTag(TKUBCustomFileInfo* AInfo);
    // The other provider's record and cover, when it has a file.
    void LoadFileInfoFromProvider(TPYXProviderFileInfo* AProvider);
    // Empty without a file.
    UnicodeString FormatFileInfo(const UnicodeString& ATemplate);
    void DataGetAsTextEx(const UnicodeString& AFormat, UnicodeString& AText) override
    {
        AText = FormatFileInfo(AFormat);
    }
    // Events 8204 (for this file) and 8206 make the mark unknown again.
    void CoreMessage(Cardinal AMessage, Integer AParam1, void* AParam2, HRESULT& AResult) override;

    bool HasFile() const { return !FFileInfo->FileName().empty(); }
    bool IsURL() const;
    TKUBFileInfo* FileInfo() const { return FFileInfo.get(); }
    IORVOImage* AlbumArt() const { return FAlbumArt.Get(); }
    // Read on demand: -1 until the file manager was asked.
    Single GetMark(bool& AIsSetAutomatically);
    void SetMark(Single AValue);
    Integer FormattingOption() const { return FFormattingOption; }
    void SetFormattingOption(Integer AValue) { FFormattingOption = AValue; }

protected:
    friend class TPYXProviderFileInfoAlbumArtReceiver;
    void LoadFileInfo(TKUBCustomFileInfo* AInfo, IORVOImage* AAlbumArt, bool ARequestAlbumArt);
    void ReceiveAlbumArt(TPYXProviderFileInfoAlbumArtReceiver* AReceiver, IORVOImage* AImage);
    virtual void InfoChanged();
    virtual void AlbumArtChanged();

    TNUXCriticalSection& Lock() { return FLock; }

private:
    void CancelRequest();
    void MarkChanged();

    std::unique_ptr<TKUBFileInfo> FFileInfo;
    TComPtr<IORVOImage> FAlbumArt;
    TComPtr<TPYXProviderFileInfoAlbumArtReceiver> FReceiver;
    TORVOAlbumArtRequest FRequest = 0;
    Single FMark = -1;
    bool FMarkSetAutomatically = false;
    Byte FAlbumArtRequestFlags = 15;
    Integer FFormattingOption = 0;
    TNUXCriticalSection FLock;
    bool FHooked = false;
};

// Answers the album-art manager for its provider, until the provider lets
// it go.
class TPYXProviderFileInfoAlbumArtReceiver : public TNUXInterfacedObject, public virtual IORVOAlbumArtReceiver {
    DECLARE_CLASS(TPYXProviderFileInfoAlbumArtReceiver, TNUXInterfacedObject)
public:
    explicit TPYXProviderFileInfoAlbumArtReceiver(TPYXProviderFileInfo* AProvider) : FProvider(AProvider) {}
    void ReceiveAlbumArt(IORVOImage* AImage, IORVOImageContainer* AContainer) override;
    void Detach() { FProvider = nullptr; }

private:
    TPYXProviderFileInfo* FProvider;
};

class TPYXProviderPlayingFileInfo : public TPYXProviderFileInfo {
    DECLARE_CLASS(TPYXProviderPlayingFileInfo, TPYXProviderFileInfo)
public:
    explicit TPYXProviderPlayingFileInfo(TComponent* AOwner);

    // The registered "ORVO-Event-UpdateTags": Param1 the formatting option,
    // Param2 the record.
    void CoreMessage(Cardinal AMessage, Integer AParam1, void* AParam2, HRESULT& AResult) override;
    // Then the running line.
    void LoadFileInfoFromTag(TKUBCustomFileInfo* AInfo) override;
    // The local-file or the URL template, formatted, to the running line.
    void UpdateRunningLine();
    Cardinal UpdateTagsMessage() const { return FUpdateTagsMessage; }

protected:
    // Then event 8212, unless a load of the update message runs.
    void InfoChanged() override;
    void AlbumArtChanged() override;

private:
    Cardinal FUpdateTagsMessage = 0;
    Integer FUpdateCount = 0;
};

// "prvPlayingFileInfo": made without an owner by PYXProvidersFileInfoUnit.
TPYXProviderPlayingFileInfo* PlayingFileInfo();
extern const TUnit PYXProvidersFileInfoUnit;

class TORVOSEQuickFileInfoProvider : public TPYXProviderFileInfo, public virtual IPYXBindingClient {
    DECLARE_CLASS(TORVOSEQuickFileInfoProvider, TPYXProviderFileInfo)
public:
    // Listens to "prvPlayingFileInfo" and loads from it.
    explicit TORVOSEQuickFileInfoProvider(TComponent* AOwner);
    ~TORVOSEQuickFileInfoProvider() override;
    void PinChanged(TComponent* AProvider, const UnicodeString& APin) override;

protected:
    void InfoChanged() override;
};

// The cover bytes in a new file of the user's private temporary folder,
// named after the track's file (characters no file name takes made "_", a
// new GUID text when nothing is left) with AExt; a name already there gives
// way, a link there is never written through. Answers the file's name;
// raises when it cannot be written.
UnicodeString WriteCoverFile(const UnicodeString& ATrackFileName, const UnicodeString& AExt, const void* AData,
                             Integer ASize);

} // namespace v3
