/*
 * Presents a TKUBCustomFileInfo as numbered properties. Numbers meet in GetNumber and SetNumber as
 * doubles, and the integer getters round and limit the result; the 64-bit methods take the file
 * size past that route. Texts, images and image containers travel as objects. Play statistics come
 * from the file manager by file name and stay cached until DoReset, DoAssign or a new file name
 * set here. The free functions wrap a record in such an object and find the record behind one.
 */
#include "version3/Services/Files/ORVO.FileInfo.Adapter.h"

#include <cmath>

#include "version3/Services/Core/ORVO.Core.Adapters.Images.h"
#include "version3/Services/Core/ORVO.Core.Adapters.h"
#include "version3/Services/Files/ORVO.FileManager.h"

namespace v3 {

IMPLEMENT_CLASS(TORVOFileInfoAdapter, [](TClassBuilder<TORVOFileInfoAdapter>& c) {
    c.Implements<IORVOFileInfoSlots>();
    c.Implements<IORVOFileInfoAdapter>();
})

namespace {

// The indexed text behind a property number, or -1.
Integer FieldOfProperty(Integer AID)
{
    // The two enumerations are ordered differently, so each pair is spelled out: fipTitle is 25
    // while fiTitle is 12. Callers test for >= 0 because fiAlbum is 0. Track and disk texts have
    // no entry; they are reached through their number and total properties.
    switch (AID) {
    case fipAlbum: return fiAlbum;
    case fipAlbumArtist: return fiAlbumArtist;
    case fipArtist: return fiArtist;
    case fipComment: return fiComment;
    case fipComposer: return fiComposer;
    case fipCopyright: return fiCopyright;
    case fipCueSheet: return fiCueSheet;
    case fipDate: return fiDate;
    case fipGenre: return fiGenre;
    case fipLyrics: return fiLyrics;
    case fipPublisher: return fiPublisher;
    case fipTitle: return fiTitle;
    case fipLink: return fiLink;
    default: return -1;
    }
}

bool IsTextProperty(Integer AID)
{
    // Must list the same numbers as GetText and SetText: DoSetValueAsObject relies on it to refuse
    // a number that SetText would silently ignore.
    return FieldOfProperty(AID) >= 0 || AID == fipDiskNumber || AID == fipDiskTotal || AID == fipFileName ||
           AID == fipTrackNumber || AID == fipTrackTotal || AID == fipCodec;
}

bool GetText(const TKUBCustomFileInfo* AInfo, Integer AID, UnicodeString& AText)
{
    if (const Integer field = FieldOfProperty(AID); field >= 0) {
        AText = AInfo->GetFieldText(field);
        return true;
    }
    switch (AID) {
    case fipDiskNumber: AText = AInfo->DiskNumber(); return true;
    case fipDiskTotal: AText = AInfo->DiskTotal(); return true;
    case fipFileName: AText = AInfo->FileName(); return true;
    case fipTrackNumber: AText = AInfo->TrackNumber(); return true;
    case fipTrackTotal: AText = AInfo->TrackTotal(); return true;
    case fipCodec: AText = AInfo->StreamInfo.Codec; return true;
    default: return false;
    }
}

void SetText(TKUBCustomFileInfo* AInfo, Integer AID, const UnicodeString& AText)
{
    if (const Integer field = FieldOfProperty(AID); field >= 0) {
        AInfo->SetFieldText(field, AText);
        return;
    }
    switch (AID) {
    case fipDiskNumber: AInfo->SetDiskNumber(AText); break;
    case fipDiskTotal: AInfo->SetDiskTotal(AText); break;
    case fipFileName: AInfo->SetFileName(AText); break;
    case fipTrackNumber: AInfo->SetTrackNumber(AText); break;
    case fipTrackTotal: AInfo->SetTrackTotal(AText); break;
    case fipCodec: AInfo->StreamInfo.Codec = AText; break;
    }
}

bool IsStatistic(Integer AID) { return AID >= fipStatAddingTime && AID <= fipStatRating; }

// Values beyond the field's range are cut to it, never wrapped.
template <class T>
T Limited(Double AValue)
{
    // NaN compares false with both bounds, so clamp would hand it on to a cast with no defined
    // result.
    if (std::isnan(AValue))
        return 0;
    // The cast drops any fraction: as SmallInt, 128.7 gives 128 and 40000 gives 32767; as
    // Cardinal, -5 gives 0. Callers that want rounding do it first.
    return T(std::clamp<Double>(AValue, Double(std::numeric_limits<T>::min()), Double(std::numeric_limits<T>::max())));
}

} // namespace

TORVOFileInfoAdapter::TORVOFileInfoAdapter(TKUBCustomFileInfo* AInfo, bool AOwnsInfo)
    : FInfo(AInfo), FOwnsInfo(AOwnsInfo)
{
    // The other methods use FInfo unchecked, so a null record has to stop here.
    if (!FInfo)
        throw Exception(u"TORVOFileInfoAdapter");
}

TORVOFileInfoAdapter::~TORVOFileInfoAdapter()
{
    // A record that is not owned must outlive this object.
    if (FOwnsInfo)
        Free(FInfo);
}

HRESULT TORVOFileInfoAdapter::DoReset()
{
    FInfo->Clear();
    FStatisticsLoaded = false;
    return S_OK;
}

bool TORVOFileInfoAdapter::ReadStatistics()
{
    if (!FStatisticsLoaded) {
        // Set before asking, so a failed answer, or the lack of a file manager, is remembered too
        // and not asked for again at the next statistic.
        FStatisticsLoaded = true;
        FStatistics = {};
        FStatisticsValid = FileManagerAssigned() && FileManagerInstance()->FileGetStats(FInfo->FileName(), FStatistics);
    }
    return FStatisticsValid;
}

bool TORVOFileInfoAdapter::GetNumber(Integer AID, Double& AValue, HRESULT& AResult)
{
    const TKUBStreamInfo& stream = FInfo->StreamInfo;
    // True with E_FAIL means the number is known but its value cannot be had; the callers turn a
    // false result into E_INVALIDARG instead.
    if (IsStatistic(AID) && !ReadStatistics()) {
        AResult = E_FAIL;
        return true;
    }
    switch (AID) {
    case fipAlbumGain: AValue = FInfo->AlbumGain(); return true;
    case fipAlbumPeak: AValue = FInfo->AlbumPeak(); return true;
    case fipBitRate: AValue = stream.BitRate; return true;
    case fipBPM: AValue = FInfo->BPM(); return true;
    case fipChannels: AValue = stream.Channels; return true;
    // Kept in milliseconds, served in seconds: 215500 reads as 215.5, which DoGetValueAsInt32
    // rounds to 216.
    case fipDuration: AValue = stream.Duration / 1000.0; return true;
    case fipFileSize: AValue = Double(FInfo->FileSize()); return true;
    case fipMark: AValue = FileManagerAssigned() ? FileManagerInstance()->FileGetMark(FInfo->FileName()) : 0; return true;
    case fipSampleRate: AValue = stream.SampleRate; return true;
    case fipTrackGain: AValue = FInfo->TrackGain(); return true;
    case fipTrackPeak: AValue = FInfo->TrackPeak(); return true;
    case fipBitDepth: AValue = stream.BitDepth; return true;
    case fipStatAddingTime: AValue = FStatistics.AddingTime; return true;
    case fipStatLastPlayTime: AValue = FStatistics.LastPlayTime; return true;
    case fipStatMark: AValue = FStatistics.Mark; return true;
    case fipStatPlayCount: AValue = FStatistics.PlayCount; return true;
    case fipStatRating: AValue = FStatistics.Rating; return true;
    default: return false;
    }
}

bool TORVOFileInfoAdapter::SetNumber(Integer AID, Double AValue, HRESULT&)
{
    TKUBStreamInfo& stream = FInfo->StreamInfo;
    switch (AID) {
    case fipAlbumGain: FInfo->SetAlbumGain(Single(AValue)); return true;
    case fipAlbumPeak: FInfo->SetAlbumPeak(Single(AValue)); return true;
    case fipBitRate: stream.BitRate = Limited<Cardinal>(AValue); return true;
    case fipBPM: FInfo->SetBPM(Limited<SmallInt>(AValue)); return true;
    case fipChannels: stream.Channels = Limited<Cardinal>(AValue); return true;
    // Seconds to milliseconds. Rounding first keeps a product that lands just below a whole number
    // from losing a millisecond in the cast; a negative duration becomes 0.
    case fipDuration: stream.Duration = Limited<Cardinal>(std::round(AValue * 1000)); return true;
    case fipFileSize:
        stream.Size = Limited<Int64>(AValue);
        FInfo->SetFileSize(stream.Size);
        return true;
    case fipMark:
        if (FileManagerAssigned())
            FileManagerInstance()->FileSetMark(FInfo->FileName(), Single(AValue));
        return true;
    case fipSampleRate: stream.SampleRate = Limited<Cardinal>(AValue); return true;
    case fipTrackGain: FInfo->SetTrackGain(Single(AValue)); return true;
    case fipTrackPeak: FInfo->SetTrackPeak(Single(AValue)); return true;
    case fipBitDepth: stream.BitDepth = SmallInt(Word(Limited<Int64>(AValue))); return true;
    default: return false;
    }
}

void TORVOFileInfoAdapter::DoGetValueAsFloat(Integer AID, Double& AValue, HRESULT& AResult)
{
    if (!GetNumber(AID, AValue, AResult))
        AResult = E_INVALIDARG;
}

void TORVOFileInfoAdapter::DoGetValueAsInt32(Integer AID, Integer& AValue, HRESULT& AResult)
{
    Double value = 0;
    // GetNumber writes AResult on failure alone, so it has to arrive as S_OK; after E_FAIL from a
    // statistic AValue stays as it was.
    if (!GetNumber(AID, value, AResult))
        AResult = E_INVALIDARG;
    else if (AResult == S_OK)
        AValue = Limited<Integer>(std::round(value));
}

void TORVOFileInfoAdapter::DoGetValueAsInt64(Integer AID, Int64& AValue, HRESULT& AResult)
{
    // A double holds every whole number only up to 2^53: 9007199254740993 would come back as
    // 9007199254740992. The file size is therefore read directly.
    if (AID == fipFileSize) {
        AValue = FInfo->FileSize();
        return;
    }
    Double value = 0;
    if (!GetNumber(AID, value, AResult))
        AResult = E_INVALIDARG;
    else if (AResult == S_OK)
        AValue = Limited<Int64>(std::round(value));
}

void TORVOFileInfoAdapter::DoSetValueAsFloat(Integer AID, Double AValue, HRESULT& AResult)
{
    if (!SetNumber(AID, AValue, AResult))
        AResult = E_INVALIDARG;
}

void TORVOFileInfoAdapter::DoSetValueAsInt32(Integer AID, Integer AValue, HRESULT& AResult)
{
    if (!SetNumber(AID, AValue, AResult))
        AResult = E_INVALIDARG;
}

void TORVOFileInfoAdapter::DoSetValueAsInt64(Integer AID, Int64 AValue, HRESULT& AResult)
{
    // Written directly for the same reason, keeping the stream's and the record's copy of the size
    // equal.
    if (AID == fipFileSize) {
        FInfo->StreamInfo.Size = AValue;
        FInfo->SetFileSize(AValue);
        return;
    }
    if (!SetNumber(AID, Double(AValue), AResult))
        AResult = E_INVALIDARG;
}

TComPtr<IUnknown> TORVOFileInfoAdapter::DoGetValueAsObject(Integer AID)
{
    if (AID == fipAlbumArt) {
        // Album art belongs to TKUBFileInfo, not to its base, so a record of another class gives
        // null, as does one without art.
        auto* info = dynamic_cast<TKUBFileInfo*>(FInfo);
        if (!info || !info->AlbumArt())
            return nullptr;
        return TComPtr<IUnknown>(
            static_cast<IORVOImageContainer*>(New<TORVOImageContainerAdapter>(info->AlbumArt())));
    }
    UnicodeString text;
    if (!GetText(FInfo, AID, text))
        return nullptr;
    return TComPtr<IUnknown>(CreateString(text).Get());
}

void TORVOFileInfoAdapter::DoSetValueAsObject(Integer AID, IUnknown* AValue, HRESULT& AResult)
{
    TComPtr<IORVOString> text;
    TComPtr<IORVOImageContainer> container;
    TComPtr<IORVOImage> image;
    // The interface the value supports picks the branch, with containers tried before single
    // images. Null, or an object with none of the three interfaces, ends in E_INVALIDARG.
    if (AValue && Supports(AValue, container)) {
        if (auto* info = dynamic_cast<TKUBFileInfo*>(FInfo))
            info->SetAlbumArt(TORVOImageContainerHelper::GetContainer(container.Get()).Get());
    } else if (AValue && Supports(AValue, image)) {
        if (auto* info = dynamic_cast<TKUBFileInfo*>(FInfo))
            info->SetAlbumArt(TORVOImageContainerHelper::FromImage(image.Get(), -1).Get());
    } else if (AValue && Supports(AValue, text)) {
        if (!IsTextProperty(AID)) {
            AResult = E_FAIL;
            return;
        }
        SetText(FInfo, AID, TORVOStringHelper::ToString(text.Get()));
        // The cached statistics were looked up under the old name.
        if (AID == fipFileName)
            FStatisticsLoaded = false;
    } else
        AResult = E_INVALIDARG;
}

HRESULT TORVOFileInfoAdapter::DoAssign(IUnknown* ASource)
{
    TKUBCustomFileInfo* source = FileInfoData(ASource);
    if (!source)
        return E_INVALIDARG;
    // Two adapters may share one record; assigning it to itself is skipped.
    if (source != FInfo)
        FInfo->Assign(source);
    FStatisticsLoaded = false;
    return S_OK;
}

HRESULT TORVOFileInfoAdapter::DoClone(TComPtr<IUnknown>& AClone)
{
    // Clone makes a record of the same class and leaves it to the caller, so the new adapter owns
    // it.
    AClone = NewFileInfoAdapter(FInfo->Clone(), true);
    return S_OK;
}

TComPtr<IUnknown> NewFileInfoAdapter() { return NewFileInfoAdapter(new TKUBFileInfo(), true); }

TComPtr<IUnknown> NewFileInfoAdapter(TKUBCustomFileInfo* AInfo, bool AOwnsInfo)
{
    // The local reference holds the new adapter while the core builds its object from it. A null
    // AInfo raises in the constructor.
    TComPtr<IORVOFileInfoSlots> slots(static_cast<IORVOFileInfoSlots*>(New<TORVOFileInfoAdapter>(AInfo, AOwnsInfo)));
    return CoreFileInfoAdapter(slots.Get());
}

TKUBCustomFileInfo* FileInfoData(IUnknown* AInfo)
{
    TComPtr<IORVOFileInfoAdapter> adapter;
    // The local reference ends on return, so the pointer is borrowed: it lasts no longer than the
    // record's owner, which may be the object passed in.
    return AInfo && Supports(AInfo, adapter) ? adapter->GetData() : nullptr;
}

HRESULT AssignFileInfo(IUnknown* ATarget, const TKUBCustomFileInfo* AInfo)
{
    TKUBCustomFileInfo* target = FileInfoData(ATarget);
    // A null AInfo is refused here because Assign takes nil as an order to clear.
    if (!target || !AInfo)
        return E_INVALIDARG;
    target->Assign(const_cast<TKUBCustomFileInfo*>(AInfo));
    return S_OK;
}

} // namespace v3
