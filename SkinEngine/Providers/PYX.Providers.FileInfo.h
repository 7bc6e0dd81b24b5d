#pragma once
// One track's information as binding pins: a formatted text for any
// template, the stream figures, the mark with its write path and the album
// art. The provider keeps its own copy of the record and looks up album art
// and lyrics for it in the background.
#include "Core/KUB.SubTitles.h"
#include "Core/ORVO.Core.Messages.h"
#include "Media/ORVO.FileInfo.Formatter.h"
#include "Media/ORVO.FileManager.h"
#include "Media/ORVO.Lyrics.Service.h"
#include "MusicLibrary/ORVO.AlbumArt.h"
#include "NUX/Base/NUX.Threading.h"
#include "SkinEngine/Providers/PYX.Providers.h"

// Messages of the file manager: a file's mark changed (Param2 its name),
// the marks changed.
inline constexpr Cardinal ORVO_EVENT_FILE_MARK_CHANGED = 8204;
inline constexpr Cardinal ORVO_EVENT_FILE_MARKS_CHANGED = 8206;

class TPYXProviderFileInfo;

class TPYXProviderFileInfoAlbumArtReceiver : public TORVOFileInfoCustomReceiver<TPYXProviderFileInfo>,
                                             public virtual IORVOAlbumArtReceiver {
    DECLARE_CLASS(TPYXProviderFileInfoAlbumArtReceiver, TInterfacedObjectEx)
public:
    using TORVOFileInfoCustomReceiver::TORVOFileInfoCustomReceiver;
    void ReceiveAlbumArt(IORVOImage* AImage, IORVOImageContainer* AImageContainer) override;
};

class TPYXProviderFileInfoLyricsReceiver : public TORVOLyricsCustomReceiver<TPYXProviderFileInfo> {
    DECLARE_CLASS(TPYXProviderFileInfoLyricsReceiver, TInterfacedObjectEx)
public:
    using TORVOLyricsCustomReceiver::TORVOLyricsCustomReceiver;

protected:
    void DoReceive(TKUBSubTitles* ALyrics) override;
};

class TPYXProviderFileInfo : public TPYXCustomProvider,
                             public virtual IPYXBindingServiceDataTextEx,
                             public virtual IORVOMessageHook {
    DECLARE_CLASS(TPYXProviderFileInfo, TPYXCustomProvider)
public:
    explicit TPYXProviderFileInfo(TComponent* AOwner);
    ~TPYXProviderFileInfo() override;

    // IPYXBindingServiceDataTextEx: FormatFileInfo of the format line.
    void DataGetAsTextEx(const UnicodeString& AFormatLine, UnicodeString& AText) override;
    // Empty while the record is unassigned.
    UnicodeString FormatFileInfo(const UnicodeString& AFormatLine);

    // A copy of the record, then album art and lyrics in the background.
    virtual void LoadFileInfoFromTag(TKUBCustomFileInfo* AInfo);
    // The other provider's record and picture as they are, without searches.
    virtual void LoadFileInfoFromProvider(TPYXProviderFileInfo* AProvider);
    void ReloadAlbumArt();
    void AlbumArtDraw(HDC DC, const TRect& R);

    IORVOImage* AlbumArt() const { return FAlbumArt.Get(); }
    UnicodeString AlbumArtFileName();
    // 0 x 0 without an image.
    TSize AlbumArtSize();
    Integer FileIndex() const { return FFileIndex; }
    TORVOFileInfo* FileInfo() const { return FFileInfo; }
    bool FileInfoAssigned() const { return !FFileInfo->FileName().empty(); }
    // Asks the file manager when nothing is cached.
    Single FileMark();
    bool FileMarkIsAutoSet();
    // Through the file manager, whose change message resets the cache.
    void SetFileMark(Single AValue);
    TKUBSubTitles* Lyrics() const { return FLyrics; }
    TNUXCriticalSection* Lock() const { return FLock; }
    TORVOFileInfoFormatter* Formatter();
    // The pending searches' handles; 0 when none.
    TORVOAlbumArtRequest AlbumArtRequest() const { return FAlbumArtRequest; }
    TNUXTaskHandle LyricsRequest() const { return FLyricsRequest; }

    // The searches' results, on the main thread.
    void SetAlbumArt(IORVOImage* AImage);
    void SetLyrics(TKUBSubTitles* ALyrics);

    void CoreMessage(Cardinal AMessage, Integer AParam1, void* AParam2, HRESULT& AResult) override;

protected:
    virtual TORVOFileInfoFormatter* CreateFormatter();
    virtual void CoverArtChanged();
    virtual void FileInfoChanged();
    virtual void FileMarkChanged();
    virtual void FileInfoTextChanged();
    void LoadFileInfo(TKUBCustomFileInfo* AInfo, IORVOImage* AImage, bool ALoadExtras);
    void NotifyPin(const UnicodeString& APinName);

    UnicodeString FFileFormat;
    Integer FFileIndex = 0;

private:
    void NotifyAlbumArtChanging();
    void CancelAlbumArtSearch();
    void CancelLyricsSearch();
    // True when an album-art search is pending afterwards.
    bool RequestExtras(IORVOImage* AImage);
    void ResetMark();
    void ReadMark();

    TComPtr<IORVOImage> FAlbumArt;
    TComPtr<TPYXProviderFileInfoAlbumArtReceiver> FAlbumArtReceiver;
    TORVOAlbumArtRequest FAlbumArtRequest = 0;
    TORVOFileInfo* FFileInfo;
    Single FFileMark = -1;
    bool FFileMarkIsAutoSet = false;
    TORVOFileInfoFormatter* FFileInfoFormatter = nullptr;
    TNUXCriticalSection* FLock;
    TKUBSubTitles* FLyrics;
    TComPtr<TPYXProviderFileInfoLyricsReceiver> FLyricsReceiver;
    TNUXTaskHandle FLyricsRequest = 0;
};

// The services read the owner's record at each call.
class TPYXProviderFileInfoBitrateService : public TPYXBindingProviderCustomService,
                                           public virtual IPYXBindingServiceDataInteger {
    DECLARE_CLASS(TPYXProviderFileInfoBitrateService, TPYXBindingProviderCustomService)
public:
    using TPYXBindingProviderCustomService::TPYXBindingProviderCustomService;
    Integer DataGetAsInteger() override;

protected:
    TPYXProviderFileInfo* Provider() const { return static_cast<TPYXProviderFileInfo*>(FOwner); }
};

// Whole seconds; the text "00:05:20".
class TPYXProviderFileInfoDurationService : public TPYXProviderFileInfoBitrateService,
                                            public virtual IPYXBindingServiceDataText {
    DECLARE_CLASS(TPYXProviderFileInfoDurationService, TPYXProviderFileInfoBitrateService)
public:
    using TPYXProviderFileInfoBitrateService::TPYXProviderFileInfoBitrateService;
    Integer DataGetAsInteger() override;
    void DataGetAsText(UnicodeString& AText) override;
};

// Kilohertz; the text "044".
class TPYXProviderFileInfoFreqService : public TPYXProviderFileInfoBitrateService,
                                        public virtual IPYXBindingServiceDataText {
    DECLARE_CLASS(TPYXProviderFileInfoFreqService, TPYXProviderFileInfoBitrateService)
public:
    using TPYXProviderFileInfoBitrateService::TPYXProviderFileInfoBitrateService;
    Integer DataGetAsInteger() override;
    void DataGetAsText(UnicodeString& AText) override;
};

// 2 for a URL, else 0.
class TPYXProviderFileInfoSourceService : public TPYXProviderFileInfoBitrateService {
    DECLARE_CLASS(TPYXProviderFileInfoSourceService, TPYXProviderFileInfoBitrateService)
public:
    using TPYXProviderFileInfoBitrateService::TPYXProviderFileInfoBitrateService;
    Integer DataGetAsInteger() override;
};

class TPYXProviderFileInfoAlbumArtService : public TPYXBindingProviderCustomService,
                                            public virtual IPYXBindingServiceAction,
                                            public virtual IPYXBindingServiceImage {
    DECLARE_CLASS(TPYXProviderFileInfoAlbumArtService, TPYXBindingProviderCustomService)
public:
    using TPYXBindingProviderCustomService::TPYXBindingProviderCustomService;
    // Shows the picture in the system's viewer.
    void Execute() override;
    bool IsAccessible() override;
    void ImageClientDisplaySizeChanged() override {}
    void ImageDraw(HDC ADC, const TRect& ARect) override;
    TSize ImageGetSize() override;

private:
    TPYXProviderFileInfo* Provider() const { return static_cast<TPYXProviderFileInfo*>(FOwner); }
};

// The mark as a rating, and rounded to 0..5.
class TPYXProviderFileInfoMarkService : public TPYXBindingProviderCustomService,
                                        public virtual IPYXBindingServiceRating,
                                        public virtual IPYXBindingServiceDataInteger {
    DECLARE_CLASS(TPYXProviderFileInfoMarkService, TPYXBindingProviderCustomService)
public:
    using TPYXBindingProviderCustomService::TPYXBindingProviderCustomService;
    Single RatingGet(bool& AIsAutomatic) override;
    void RatingSet(Single AValue) override;
    Integer DataGetAsInteger() override;

private:
    TPYXProviderFileInfo* Provider() const { return static_cast<TPYXProviderFileInfo*>(FOwner); }
};

// A music library is attached and the record is a local file.
class TPYXProviderFileInfoMarkAvailableService : public TPYXBindingProviderCustomService,
                                                 public virtual IPYXBindingServiceDataBoolean {
    DECLARE_CLASS(TPYXProviderFileInfoMarkAvailableService, TPYXBindingProviderCustomService)
public:
    using TPYXBindingProviderCustomService::TPYXBindingProviderCustomService;
    bool DataGetAsBoolean() override;

private:
    TPYXProviderFileInfo* Provider() const { return static_cast<TPYXProviderFileInfo*>(FOwner); }
};
