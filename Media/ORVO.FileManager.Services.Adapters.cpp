/*
 * Serves a track record to plug-ins as numbered properties, so they can read and write it without
 * knowing the record's class. An id is first looked up among the plain text fields and then in a
 * switch, one for reading and one for writing, which have to agree on units and meaning. Play
 * statistics come from the file manager on first use and are then held in the adapter. The tag
 * adapter answers two ids of its own and passes the others down. Two free functions use the same
 * adapter interface to fill a record and to build file names from it.
 */
#include "Media/ORVO.FileManager.Services.Adapters.h"

#include <cmath>

#include "Core/ORVO.Core.Services.Adapters.Images.h"
#include "Core/ORVO.Core.h"
#include "Media/ORVO.FileManager.FileURI.h"
#include "Media/ORVO.FileManager.h"
#include "Media/QEM.Core.h"
#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "NUX/Base/NUX.Utils.Strings.h"
#include "platform/rtl/RtlMath.h"

IMPLEMENT_CLASS(TORVOFileInfoAdapter, [](TClassBuilder<TORVOFileInfoAdapter>& c) {
    c.Implements<IORVOFileInfo>();
    c.Implements<IORVOFileInfoAdapter>();
    c.Implements<IKUBFileInfo>();
})
IMPLEMENT_CLASS(TORVOFileTagAdapter, [](TClassBuilder<TORVOFileTagAdapter>& c) { c.Implements<IORVOFileTag>(); })

namespace {

// The text ids that are plain indexed fields of the record.
Integer FileInfoTextField(Integer AID)
{
    // Reading and writing share this table, so an id added here becomes both readable and
    // writable. The -1 sends the caller on to its own switch: id 25 gives fiTitle, while id 17
    // gives -1 and is handled there as the duration.
    switch (AID) {
    case 1: return fiAlbum;
    case 3: return fiAlbumArtist;
    case 6: return fiArtist;
    case 10: return fiComment;
    case 11: return fiComposer;
    case 12: return fiCopyright;
    case 13: return fiCueSheet;
    case 14: return fiDate;
    case 20: return fiGenre;
    case 21: return fiLyrics;
    case 23: return fiPublisher;
    case 25: return fiTitle;
    case 30: return fiLink;
    case 33: return fiConductor;
    case 34: return fiMood;
    case 35: return fiCatalog;
    case 36: return fiISRC;
    case 37: return fiLyricist;
    case 38: return fiEncodedBy;
    default: return -1;
    }
}

} // namespace

const TUnit ORVOFileManagerServicesAdaptersUnit = {
    "ORVO.FileManager.Services.Adapters",
    [] {
        // The lambda runs for each object asked for, so every caller gets an adapter with its own
        // empty record.
        CoreInstance()->RegisterObject(IORVOFileInfo::IID, [] {
            return TComPtr<IUnknown>(static_cast<IORVOFileInfo*>(New<TORVOFileInfoAdapter>()));
        });
    },
    nullptr,
};

// For example 1.5 gives 1500, and 0.0625 gives 62.5, which rounds to the even 62.
Cardinal DurationSecondsToMilliseconds(Double ASeconds)
{
    const double ms = ASeconds * 1000.0;
    // Negated because any comparison with NaN is false; zero and negative durations end here too.
    if (!(ms > 0)) // also NaN
        return 0;
    // The clamp has to precede the cast, as converting an out-of-range double to an unsigned
    // integer is undefined. 5000000 seconds would be 5000000000 ms and becomes 4294967295.
    if (ms >= 4294967295.0)
        return 0xFFFFFFFFu;
    return Cardinal(Round(ms));
}

TORVOFileInfoAdapter::TORVOFileInfoAdapter() : TORVOFileInfoAdapter(new TKUBFileInfo(), 0, soOwned) {}

TORVOFileInfoAdapter::TORVOFileInfoAdapter(TKUBCustomFileInfo* AData, Integer AFileIndex, TStreamOwnership AOwnership)
    : TORVOCustomObjectAdapter(AData, AOwnership), FFileIndex(AFileIndex)
{
    FIsThreadSafe = true;
}

TORVOFileInfoAdapter::~TORVOFileInfoAdapter()
{
    // A referenced record belongs to someone else and is left alone. The field is emptied before
    // the record is freed, so the base destructor, which runs later, finds null instead of a
    // dangling pointer.
    if (FObjectOwnership == soOwned)
        Free(std::exchange(FObjectRef, nullptr));
}

HRESULT TORVOFileInfoAdapter::Assign(IORVOFileInfo* ASource)
{
    HRESULT result;
    if (!CheckCall(result))
        return result;
    return Guarded([&] {
        TComPtr<IORVOFileInfoAdapter> source;
        // Only an object that offers the adapter interface has a record to copy from; any other
        // implementation of IORVOFileInfo is refused.
        if (!ASource || !Supports(ASource, source) || !source->GetData())
            return E_INVALIDARG;
        GetData()->Assign(source->GetData());
        // The copy may bring another file name, and the cached statistics belong to the old one.
        ForgetStatistics();
        return S_OK;
    });
}

HRESULT TORVOFileInfoAdapter::Clone(IORVOFileInfo** AInfo)
{
    if (!AInfo)
        return E_POINTER;
    *AInfo = nullptr;
    HRESULT result;
    if (!CheckCall(result))
        return result;
    return Guarded([&] {
        // The copy is a TKUBFileInfo whatever class the source record has, so the clone of a tag
        // adapter is a plain file info that no longer refers to the tag.
        auto* copy = new TKUBFileInfo();
        copy->Assign(GetData());
        TComPtr<IORVOFileInfo> clone(New<TORVOFileInfoAdapter>(copy, 0, soOwned));
        *AInfo = clone.Detach();
        return S_OK;
    });
}

HRESULT TORVOFileInfoAdapter::DoReset()
{
    GetData()->Clear();
    ForgetStatistics();
    return S_OK;
}

bool TORVOFileInfoAdapter::ReadStatistics()
{
    if (!FStatisticsChecked) {
        // Set before the query so that a failed lookup is remembered as well: ids 40 to 44 then
        // keep failing without asking again until ForgetStatistics is called.
        FStatisticsChecked = true;
        FStatistics = TORVOFileStatistics();
        // Without a file manager the instance is not touched and the statistics count as absent.
        FStatisticsPresents = FileManagerAssigned() &&
                              FileManagerInstance()->FileGetStatistics(GetData()->FileName(), FStatistics);
    }
    return FStatisticsPresents;
}

TComPtr<IUnknown> TORVOFileInfoAdapter::DoGetValueAsObject(Integer AID)
{
    // Id 2 is the album art, the one property handled here as an object.
    if (AID != 2)
        return TORVOCustomObjectAdapter::DoGetValueAsObject(AID);
    auto* info = dynamic_cast<TKUBFileInfo*>(GetData());
    // A missing picture is reported as null, since this method has no result code to set.
    if (!info || !info->AlbumArt())
        return nullptr;
    return TComPtr<IUnknown>(static_cast<IORVOImageContainer*>(New<TORVOImageContainerAdapter>(info->AlbumArt())));
}

void TORVOFileInfoAdapter::DoSetValueAsObject(Integer AID, IUnknown* AValue, HRESULT& AResult)
{
    if (AID != 2)
        return TORVOCustomObjectAdapter::DoSetValueAsObject(AID, AValue, AResult);
    TComPtr<IKUBImageContainer> container;
    try {
        // GetContainer throws for a value it can't turn into an image container; here that becomes
        // a result code and the old picture stays.
        container = TORVOImageContainerHelper::GetContainer(AValue);
    } catch (const Exception&) {
        AResult = E_INVALIDARG;
        return;
    }
    if (auto* info = dynamic_cast<TKUBFileInfo*>(GetData()))
        info->SetAlbumArt(container.Get());
}

void TORVOFileInfoAdapter::DoGetValueAsVariant(Integer AID, Variant& AValue, HRESULT& AResult)
{
    TKUBCustomFileInfo* info = GetData();
    if (Integer field = FileInfoTextField(AID); field >= 0) {
        AValue = UnicodeString(info->GetFieldText(field));
        return;
    }
    switch (AID) {
    case 4: AValue = Double(info->AlbumGainAsSingle()); break;
    case 5: AValue = Double(info->AlbumPeakAsSingle()); break;
    case 7: AValue = Int64(info->StreamInfo.BitRate); break;
    case 8: AValue = Integer(info->BPM()); break;
    case 9: AValue = Integer(info->StreamInfo.Channels); break;
    case 15: AValue = info->DiskNumber(); break;
    case 16: AValue = info->DiskTotal(); break;
    // Stored in milliseconds, served in seconds. The divisor is a double to keep the fraction:
    // 2500 gives 2.5, where integer division would give 2.
    case 17: AValue = info->StreamInfo.Duration / 1000.0; break;
    case 18: AValue = info->FileName(); break;
    case 19: AValue = info->FileSize(); break;
    case 22:
        // Asked of the file manager on each read, unlike the mark under id 42, which comes from
        // the cached statistics.
        AValue = FileManagerAssigned() ? Double(FileManagerInstance()->FileGetMark(info->FileName())) : 0.0;
        break;
    case 24: AValue = Int64(info->StreamInfo.SampleRate); break;
    case 26: AValue = Double(info->TrackGainAsSingle()); break;
    case 27: AValue = info->TrackNumber(); break;
    case 28: AValue = Double(info->TrackPeakAsSingle()); break;
    case 29: AValue = info->TrackTotal(); break;
    case 31: AValue = Integer(info->StreamInfo.BitDepth.Raw); break;
    case 32: AValue = info->StreamInfo.Codec; break;
    case 39: AValue = info->Rating(); break;
    case 40:
    case 41:
    case 42:
    case 43:
    case 44:
        // The five ids share one lookup. When it fails, AValue stays as the caller passed it.
        if (!ReadStatistics()) {
            AResult = E_FAIL;
            break;
        }
        switch (AID) {
        case 40: AValue = FStatistics.AddingTime; break;
        case 41: AValue = FStatistics.LastPlayTime; break;
        case 42: AValue = FStatistics.Mark; break;
        case 43: AValue = FStatistics.PlayCount; break;
        // Only id 44 can get here, because the outer cases admit just 40 to 44.
        default: AValue = FStatistics.Rating;
        }
        break;
    default: AResult = E_INVALIDARG;
    }
}

void TORVOFileInfoAdapter::DoSetValueAsVariant(Integer AID, const Variant& AValue, HRESULT& AResult)
{
    TKUBCustomFileInfo* info = GetData();
    if (Integer field = FileInfoTextField(AID); field >= 0) {
        info->SetFieldText(field, VarToStr(AValue));
        return;
    }
    switch (AID) {
    case 4: info->SetAlbumGainAsSingle(Single(AValue.AsDouble())); break;
    case 5: info->SetAlbumPeakAsSingle(Single(AValue.AsDouble())); break;
    // Read as Int64 because the upper half of the Cardinal range does not fit a signed Integer.
    case 7: info->StreamInfo.BitRate = Cardinal(AValue.AsInt64()); break;
    case 8: info->SetBPM(AValue.AsInteger()); break;
    case 9: info->StreamInfo.Channels = AValue.AsInteger(); break;
    case 15: info->SetDiskNumber(VarToStr(AValue)); break;
    case 16: info->SetDiskTotal(VarToStr(AValue)); break;
    // Reverses the division done on reading, so 2.5 seconds is stored as 2500.
    case 17: info->StreamInfo.Duration = DurationSecondsToMilliseconds(AValue.AsDouble()); break;
    case 18:
        info->SetFileName(VarToStr(AValue));
        // Statistics are looked up by file name, so those of the previous name must not be served
        // for the new one.
        ForgetStatistics();
        break;
    case 19:
        // The size is kept in two places, and both are written so that they agree.
        info->StreamInfo.Size = AValue.AsInt64();
        info->SetFileSize(AValue.AsInt64());
        break;
    // Both ids set the same mark in the file manager, not in the record. The other statistics, 40,
    // 41, 43 and 44, have no case here and so are read-only.
    case 22:
    case 42:
        // Main thread and an attached library only.
        if (FileManagerAssigned())
            FileManagerInstance()->FileSetMark(info->FileName(), Single(AValue.AsDouble()));
        break;
    case 24: info->StreamInfo.SampleRate = Cardinal(AValue.AsInt64()); break;
    case 26: info->SetTrackGainAsSingle(Single(AValue.AsDouble())); break;
    case 27: info->SetTrackNumber(VarToStr(AValue)); break;
    case 28: info->SetTrackPeakAsSingle(Single(AValue.AsDouble())); break;
    case 29: info->SetTrackTotal(VarToStr(AValue)); break;
    case 31: info->StreamInfo.BitDepth.Raw = SmallInt(AValue.AsInteger()); break;
    case 32:
        // A value of another type is not converted as it is for the text fields: the codec is
        // cleared and the call reports an error.
        if (AValue.VarType() == varUString) {
            info->StreamInfo.Codec = VarToStr(AValue);
        } else {
            info->StreamInfo.Codec.clear();
            AResult = E_INVALIDARG;
        }
        break;
    case 39: info->SetRating(AValue.AsInteger()); break;
    default: AResult = E_INVALIDARG;
    }
}

HRESULT AssignFileInfo(IORVOFileInfo* AInfo, const TKUBCustomFileInfo* ASource)
{
    TComPtr<IORVOFileInfoAdapter> adapter;
    if (!AInfo || !Supports(AInfo, adapter) || !adapter->GetData())
        return E_INVALIDARG;
    // ReadFileInfo passes a tag that is destroyed as soon as it returns, so the record has to be
    // copied here, not referenced.
    adapter->GetData()->Assign(ASource);
    return S_OK;
}

UnicodeString FormatFileNameMask(const UnicodeString& AMask, IORVOFileInfo* AInfo)
{
    TComPtr<IORVOFileInfoAdapter> adapter;
    if (!AInfo || !Supports(AInfo, adapter) || !adapter->GetData())
        return AMask;
    TKUBCustomFileInfo* info = adapter->GetData();
    // Values and keys are matched by position, so a new placeholder needs an entry in both arrays
    // and a higher loop bound.
    const UnicodeString values[] = {
        UnicodeString(info->Album()), UnicodeString(info->Artist()), UnicodeString(info->Title()),
        WideExtractFileNameWithoutExt(WideExtractFileName(TORVOFileURI::ExtractContainerFileName(info->FileName())))};
    const char16_t* keys[] = {u"%album%", u"%artist%", u"%title%", u"%filename%"};
    UnicodeString result = AMask;
    // Replaces one placeholder per pass. With artist "X" and an empty title, "%artist% - %title%"
    // becomes "X - %title%" and then "X - Unknown".
    for (size_t i = 0; i < 4; ++i) {
        // A tag is outside data: as a valid file name it adds no folders
        // to the mask ("../x" or "a/b" stay inside the track's folder).
        const UnicodeString value = values[i].empty() ? UnicodeString(u"Unknown") : WideValidateFileName(values[i]);
        // The search goes on after the inserted text; a title that itself reads "%title%" would
        // otherwise be replaced without end.
        for (size_t p = result.find(keys[i]); p != UnicodeString::npos; p = result.find(keys[i], p + value.size()))
            result.replace(p, std::char_traits<char16_t>::length(keys[i]), value);
    }
    return result;
}

// --- TORVOFileTagAdapter -------------------------------------------------------

TORVOFileTagAdapter::TORVOFileTagAdapter(TQEMTag* ATag) : TORVOFileInfoAdapter(ATag, 0, soReference)
{
    // The base constructor has just set this to true, so it can only be turned off here in the
    // body.
    FIsThreadSafe = false;
}

// The cast relies on the constructor, which accepts nothing but a TQEMTag.
TQEMTag* TORVOFileTagAdapter::Tag() const { return static_cast<TQEMTag*>(FObjectRef); }

Integer TORVOFileTagAdapter::TagID(const TQEMTag* ATag)
{
    // The position plus one is the public id: "ID3v2" at index 2 gives 3. ReadTagOfKind uses the
    // same numbers, so the order must not change and new names go at the end.
    static constexpr const char16_t* Names[] = {u"APE", u"ID3v1", u"ID3v2", u"M4A", u"Vorbis", u"WMA"};
    for (Integer i = 0; i < Integer(std::size(Names)); ++i)
        if (WideSameText(ATag->TagName(), Names[i]))
            return i + 1;
    return 0;
}

// Ids 101 and 102 exist only for tags and are caught first, because the base class would answer
// them with E_INVALIDARG.
void TORVOFileTagAdapter::DoGetValueAsVariant(Integer AID, Variant& AValue, HRESULT& AResult)
{
    if (AID == 101)
        AValue = TagID(Tag());
    else if (AID == 102)
        AValue = Integer(Tag()->DeleteTagOnSaving());
    else
        TORVOFileInfoAdapter::DoGetValueAsVariant(AID, AValue, AResult);
}

void TORVOFileTagAdapter::DoSetValueAsVariant(Integer AID, const Variant& AValue, HRESULT& AResult)
{
    if (AID == 101)
        AResult = E_INVALIDARG; // read-only
    else if (AID == 102)
        Tag()->SetDeleteTagOnSaving(AValue.AsInteger() != 0);
    else
        TORVOFileInfoAdapter::DoSetValueAsVariant(AID, AValue, AResult);
}
