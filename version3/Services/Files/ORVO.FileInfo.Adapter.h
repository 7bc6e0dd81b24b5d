#pragma once
// The track record as the plug-in file-info object: numbered properties
// served from a TKUBCustomFileInfo it references or owns, behind the core's
// property-list frame.
#include "version3/Bridge/Bridge.Core.Adapters.h"
#include "version3/Services/Files/KUB.FileInfo.h"
#include "version3/Services/Files/ORVO.FileManager.StatisticsLib.h"

namespace v3 {

// The plug-in file-info object (IORVOFileInfo) is the core's; its identifier
// names it to the core's object factory.
inline constexpr TGUID ORVOFileInfoIID = TGUID::FromText("{4F52564F-4669-6C65-496E-666F00000000}");

// The native record behind a file-info object of this system.
struct IORVOFileInfoAdapter : virtual IUnknown {
    DECLARE_INTERFACE(IORVOFileInfoAdapter, IUnknown, "{4B554246-696C-6549-6E66-6F4164617074}")
    virtual TKUBCustomFileInfo* GetData() = 0;
};

// Property numbers.
enum TORVOFileInfoProperty : Integer {
    fipAlbum = 1, fipAlbumArt, fipAlbumArtist, fipAlbumGain, fipAlbumPeak, fipArtist, fipBitRate, fipBPM,
    fipChannels, fipComment, fipComposer, fipCopyright, fipCueSheet, fipDate, fipDiskNumber, fipDiskTotal,
    fipDuration, fipFileName, fipFileSize, fipGenre, fipLyrics, fipMark, fipPublisher, fipSampleRate, fipTitle,
    fipTrackGain, fipTrackNumber, fipTrackPeak, fipTrackTotal, fipLink, fipBitDepth, fipCodec,
    fipStatAddingTime = 40, fipStatLastPlayTime, fipStatMark, fipStatPlayCount, fipStatRating,
};

// Used on one thread at a time (workers fill them for the file manager).
// Statistics (40 to 44) are asked of the file manager once, until the file
// name changes, Reset or Assign.
class TORVOFileInfoAdapter : public TORVOPropertyListSlots,
                             public virtual IORVOFileInfoSlots,
                             public virtual IORVOFileInfoAdapter {
    DECLARE_CLASS(TORVOFileInfoAdapter, TORVOPropertyListSlots)
public:
    TORVOFileInfoAdapter(TKUBCustomFileInfo* AInfo, bool AOwnsInfo);
    ~TORVOFileInfoAdapter() override;

    TKUBCustomFileInfo* GetData() override { return FInfo; }

    void DoBeginUpdate() override { FInfo->BeginUpdate(); }
    void DoEndUpdate() override { FInfo->EndUpdate(); }
    HRESULT DoReset() override;
    void DoGetValueAsFloat(Integer AID, Double& AValue, HRESULT& AResult) override;
    void DoGetValueAsInt32(Integer AID, Integer& AValue, HRESULT& AResult) override;
    void DoGetValueAsInt64(Integer AID, Int64& AValue, HRESULT& AResult) override;
    TComPtr<IUnknown> DoGetValueAsObject(Integer AID) override;
    void DoSetValueAsFloat(Integer AID, Double AValue, HRESULT& AResult) override;
    void DoSetValueAsInt32(Integer AID, Integer AValue, HRESULT& AResult) override;
    void DoSetValueAsInt64(Integer AID, Int64 AValue, HRESULT& AResult) override;
    void DoSetValueAsObject(Integer AID, IUnknown* AValue, HRESULT& AResult) override;
    HRESULT DoAssign(IUnknown* ASource) override;
    HRESULT DoClone(TComPtr<IUnknown>& AClone) override;

protected:
    // Numbers as doubles: false for a number that is none of them.
    virtual bool GetNumber(Integer AID, Double& AValue, HRESULT& AResult);
    virtual bool SetNumber(Integer AID, Double AValue, HRESULT& AResult);

private:
    bool ReadStatistics();

    TKUBCustomFileInfo* FInfo;
    bool FOwnsInfo;
    TORVOFileStatistics FStatistics;
    bool FStatisticsLoaded = false;
    bool FStatisticsValid = false;
};

// A file-info object over a new, empty TKUBFileInfo that it owns.
TComPtr<IUnknown> NewFileInfoAdapter();
// One over AInfo, freeing it when AOwnsInfo.
TComPtr<IUnknown> NewFileInfoAdapter(TKUBCustomFileInfo* AInfo, bool AOwnsInfo);
// The native record of a file-info object of this system, or nil.
TKUBCustomFileInfo* FileInfoData(IUnknown* AInfo);
// Assigns AInfo to ATarget's record; E_INVALIDARG when ATarget is none of
// this system's.
HRESULT AssignFileInfo(IUnknown* ATarget, const TKUBCustomFileInfo* AInfo);

} // namespace v3
