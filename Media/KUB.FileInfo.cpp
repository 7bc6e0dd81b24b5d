/*
 * Keeps the record of one track: its text fields, rating, BPM, file name, size and dates, stream
 * information, cover art, custom fields and chapters. A text set by a caller passes through
 * SetFieldText, which brings it into the field's form before storing it. Setters report to
 * Changed, which holds the notice back while an update bracket is open and otherwise calls
 * DoChanged, where TKUBFileInfo runs OnChanged. Assign, Generalize and Merge open such a bracket
 * around a virtual Do step; TKUBFileInfo extends each step after the inherited one.
 */
#include "Media/KUB.FileInfo.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <emmintrin.h>
#include <utility>

#include "platform/os/CodePages.h"
#include "platform/os/Files.h"
#include "platform/rtl/StringUtils.h"

IMPLEMENT_CLASS(TKUBCustomFileInfo)
IMPLEMENT_CLASS(TKUBFileInfo)
IMPLEMENT_CLASS(TKUBFileInfoKeeper, [](TClassBuilder<TKUBFileInfoKeeper>& c) { c.Implements<IKUBFileInfo>(); })

namespace {

// The most units a field keeps; a table, as every text stored looks it up.
constexpr auto FieldCaps = [] {
    std::array<size_t, KUBFileInfoFieldCount> caps{};
    // The default goes in first, so a field not named below is still bounded. Sizes count UTF-16
    // units, not characters.
    caps.fill(256);
    caps[fiComment] = caps[fiCueSheet] = caps[fiLyrics] = 262144;
    caps[fiLink] = 2048;
    return caps;
}();

// True when code page 1252 cannot carry the text unchanged.
bool HasNonAnsiChars(std::u16string_view S)
{
    // Plain ASCII text is answered without a conversion. The first unit from 0x80 up settles it by
    // a round trip of the whole text: "é" comes back the same, a Cyrillic letter does not.
    for (char16_t c : S)
        if (c >= 0x80)
            return AnsiToUnicode(UnicodeToAnsi(S, 1252), 1252) != S;
    return false;
}

// The units of a step that are tabs or nulls, all bits set.
__m128i TabsAndNulls(__m128i AUnits)
{
    return _mm_or_si128(_mm_cmpeq_epi16(AUnits, _mm_setzero_si128()), _mm_cmpeq_epi16(AUnits, _mm_set1_epi16(9)));
}

// Whether a text holds a tab or a null, looked at eight units a step (four
// from either end for a shorter text).
[[gnu::always_inline]] inline bool HasTabsOrNulls(std::u16string_view AValue)
{
    const size_t size = AValue.size();
    const char16_t* const units = AValue.data();
    if (size < 8) {
        // The loads fill the upper half with zeros, which the mask's low
        // byte leaves out.
        auto four = [](const char16_t* AAt) {
            return TabsAndNulls(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(AAt)));
        };
        // Four to seven units are covered by two loads that may overlap: for five units they read
        // 0 to 3 and 1 to 4. Shorter texts would be read past their end, so they go unit by unit.
        if (size >= 4)
            return (_mm_movemask_epi8(_mm_or_si128(four(units), four(units + size - 4))) & 0xFF) != 0;
        return std::any_of(units, units + size, [](char16_t c) { return c == 0 || c == 9; });
    }
    __m128i hits = _mm_setzero_si128();
    // For 19 units the steps read 0 to 7 and 8 to 15, and the load after the loop reads 11 to 18.
    // That last load needs at least eight units, which the branch above ensures.
    for (size_t i = 0; i + 8 <= size; i += 8)
        hits = _mm_or_si128(hits, TabsAndNulls(_mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i))));
    // The last eight units again, over what the steps left.
    hits = _mm_or_si128(hits, TabsAndNulls(_mm_loadu_si128(reinterpret_cast<const __m128i*>(units + size - 8))));
    return _mm_movemask_epi8(hits) != 0;
}

// Tabs and nulls become spaces; only a text that holds one is written.
void BlankTabsAndNulls(UnicodeString& AValue)
{
    if (HasTabsOrNulls(AValue))
        for (char16_t& c : AValue)
            c = c == 0 || c == 9 ? u' ' : c;
}

// Whether a field keeps the text as it comes: most texts are trimmed,
// short and plain already, and are then stored without a copy.
bool FieldKeepsTextAsItIs(Integer AIndex, std::u16string_view AValue)
{
    // Must come first: front and back below need at least one unit. It also keeps an empty gain or
    // peak empty.
    if (AValue.empty())
        return true;
    switch (AIndex) {
    case fiAlbumGain:
    case fiTrackGain:
    case fiAlbumPeak:
    case fiTrackPeak: return false; // written in the field's own form
    default:
        // These tests mirror what DoValidateFieldText changes: the cap, blanks at the ends, tabs
        // and nulls. A new rule there needs its test here, or texts that break it are stored
        // unchanged.
        return AValue.size() <= FieldCaps[AIndex] && AValue.front() > u' ' && AValue.back() > u' ' &&
               !HasTabsOrNulls(AValue);
    }
}

// Two records without art count as the same; art against none does not. Different containers are
// compared byte by byte.
bool SameAlbumArt(IKUBImageContainer* A, IKUBImageContainer* B)
{
    if (A == B)
        return true;
    if (!A || !B)
        return false;
    TMemoryStream* a = A->LockData();
    TMemoryStream* b = B->LockData();
    // Comparing the sizes first keeps memcmp within both buffers. Both locks are held until the
    // result is known.
    const bool same = a->Size() == b->Size() && std::memcmp(a->Memory(), b->Memory(), a->Size()) == 0;
    B->UnlockData();
    A->UnlockData();
    return same;
}

// Closes an update bracket also when an exception passes.
class TUpdateBracket {
public:
    explicit TUpdateBracket(TKUBCustomFileInfo* AInfo) : FInfo(AInfo) { FInfo->BeginUpdate(); }
    ~TUpdateBracket() { FInfo->EndUpdate(); }

private:
    // Not owned; the record must outlive the bracket.
    TKUBCustomFileInfo* FInfo;
};

} // namespace

// --- TKUBCustomFileInfo -------------------------------------------------

void TKUBCustomFileInfo::Assign(const TKUBCustomFileInfo* ASource)
{
    // No source means an empty record, but Clear leaves the file name as it is.
    if (!ASource) {
        Clear();
        return;
    }
    TUpdateBracket bracket(this);
    // While this is set, SetFieldText stores texts as they come. It must be reset on the exception
    // path too, or later texts would go in unchecked.
    FAssigning = true;
    try {
        DoAssign(ASource);
    } catch (...) {
        FAssigning = false;
        throw;
    }
    FAssigning = false;
}

void TKUBCustomFileInfo::ReserveFieldTexts(Integer ATexts, size_t AUnits)
{
    FData.Reserve(ATexts, AUnits);
}

void TKUBCustomFileInfo::BeginUpdate()
{
    ++FUpdateCount;
}

void TKUBCustomFileInfo::EndUpdate()
{
    // Brackets nest, and just the outermost one reports. Three setters inside one bracket end in a
    // single DoChanged; a bracket without changes ends in none.
    if (--FUpdateCount == 0 && FHasChanges)
        Changed();
}

void TKUBCustomFileInfo::Changed()
{
    FHasChanges = true;
    if (FUpdateCount == 0) {
        // Dropped before the call: a handler that opens and closes a bracket without changing
        // anything would otherwise set off DoChanged again, without end.
        FHasChanges = false;
        DoChanged();
    }
}

TKUBCustomFileInfo* TKUBCustomFileInfo::Clone() const
{
    // The smart pointer frees the new record if Assign raises. After release the caller owns it.
    std::unique_ptr<TKUBCustomFileInfo> result(CreateNew());
    result->Assign(this);
    return result.release();
}

// File name, size and stream information do not count: a record that knows just its file is still
// empty.
bool TKUBCustomFileInfo::IsEmpty() const
{
    if (FBPM != 0 || FRating != 0)
        return false;
    for (Integer i = 0; i < KUBFileInfoFieldCount; ++i)
        if (!(*FData)[i].empty())
            return false;
    return true;
}

void TKUBCustomFileInfo::Clear()
{
    StreamInfo.Reset();
    FFileSize = 0;
    ClearData();
    // Size and rating are written directly above, so the notice has to be given here.
    Changed();
}

void TKUBCustomFileInfo::ClearData()
{
    FRating = 0;
    SetBPM(0);
    FData.Clear();
}

void TKUBCustomFileInfo::Generalize(const TKUBCustomFileInfo* ASource)
{
    TUpdateBracket bracket(this);
    DoGeneralize(ASource);
    // The Do step may write fields directly, without a notice, so one is raised here whether or
    // not anything differed. The bracket joins it with those from setters such as SetBPM.
    Changed();
}

void TKUBCustomFileInfo::Merge(const TKUBCustomFileInfo* ASource, bool ACheckEncodingAndLength)
{
    TUpdateBracket bracket(this);
    DoMerge(ASource, ACheckEncodingAndLength);
    Changed();
}

void TKUBCustomFileInfo::SetFieldText(Integer AIndex, std::u16string_view AValue)
{
    // A text the field already holds ends here, without a write or a change notice.
    if (FData->Reads(AIndex, AValue))
        return;
    if (FAssigning) {
        FData.Writable().Store(AIndex, AValue);
    } else {
        // A text that needs changing is checked in a string kept for the
        // thread (DoValidateFieldText sets no texts), so it costs no
        // allocation; a long one's room is not kept.
        thread_local UnicodeString checked;
        // False means the text can be stored as it came and the checked string was not filled, so
        // it must not be read.
        if (DoValidateFieldText(AIndex, AValue, checked)) {
            FData.Writable().Store(AIndex, checked);
            if (checked.capacity() > 4096)
                UnicodeString().swap(checked);
        } else
            FData.Writable().Store(AIndex, AValue);
    }
    Changed();
}

// Returns true when AValue holds the text to store, false when AText stands as it is and AValue is
// untouched. A tab, "Abc" and two spaces become "Abc".
bool TKUBCustomFileInfo::DoValidateFieldText(Integer AIndex, std::u16string_view AText, UnicodeString& AValue)
{
    if (FieldKeepsTextAsItIs(AIndex, AText))
        return false;
    AValue.assign(AText);
    BlankTabsAndNulls(AValue);
    // Blanks at either end go, in place.
    size_t first = 0, last = AValue.size();
    // In a text of blanks alone, first runs up to last: for three spaces both are 3, nothing is
    // cut from the tail, and the erase below empties the text.
    while (first < last && AValue[first] <= u' ')
        ++first;
    while (last > first && AValue[last - 1] <= u' ')
        --last;
    if (last < AValue.size())
        AValue.resize(last);
    if (first > 0)
        AValue.erase(0, first);
    switch (AIndex) {
    case fiAlbumGain:
    case fiTrackGain:
        // A field left empty by the trimming stays empty instead of being turned into a
        // written-out number.
        if (!AValue.empty())
            AValue = ReplayGainToString(ReplayGainFromString(AValue));
        break;
    case fiAlbumPeak:
    case fiTrackPeak:
        if (!AValue.empty())
            AValue = ReplayGainPeakToString(ReplayGainFromString(AValue));
        break;
    default:
        // The cap comes after the trimming, so blanks in front do not use up room.
        if (AValue.size() > FieldCaps[AIndex])
            AValue.resize(FieldCaps[AIndex]);
    }
    return true;
}

void TKUBCustomFileInfo::SetBPM(Integer AValue)
{
    // Clamped before the comparison, as the field is 16 bits wide: 40000 is kept as 32767 and -5
    // as 0. Setting 40000 twice gives one notice.
    const SmallInt value = static_cast<SmallInt>(AValue < 0 ? 0 : (AValue > 32767 ? 32767 : AValue));
    if (value != FBPM) {
        FBPM = value;
        Changed();
    }
}

void TKUBCustomFileInfo::SetFileName(UnicodeString AValue)
{
    if (AValue != FFileName)
        StoreFileName(std::move(AValue));
}

void TKUBCustomFileInfo::StoreFileName(UnicodeString&& AValue)
{
    FFileName = std::move(AValue);
    // The cached dates belong to the old name; without this they would be reported for the new
    // file.
    FlushFileDateCache();
    Changed();
}

void TKUBCustomFileInfo::SetFileSize(Int64 AValue)
{
    if (AValue != FFileSize) {
        FFileSize = AValue;
        Changed();
    }
}

void TKUBCustomFileInfo::ReadFileDates()
{
    // A negative first date marks the dates as not read yet. Both are set to 0 before the attempt,
    // so a missing file is not looked up again on each call.
    if (FFileDate[0] < 0) {
        FFileDate = {0, 0};
        DoGetFileDates(FFileDate[0], FFileDate[1]);
    }
}

TDateTime TKUBCustomFileInfo::FileDateOfCreation()
{
    ReadFileDates();
    return FFileDate[0];
}

TDateTime TKUBCustomFileInfo::FileDateOfModification()
{
    ReadFileDates();
    return FFileDate[1];
}

void TKUBCustomFileInfo::DoGetFileDates(TDateTime& ACreation, TDateTime& AModification)
{
    TSearchRec rec;
    // On an empty name or a failed search the parameters keep the values the caller put in.
    if (FFileName.empty() || FindFirst(FFileName, 0, rec) != 0)
        return;
    ACreation = rec.CreationTime;
    AModification = rec.TimeStamp;
}

namespace {

using TNumbers = TKUBFileInfoTrackNumbersHelper;

} // namespace

UnicodeString TKUBCustomFileInfo::TrackNumber() const { return UnicodeString(TNumbers::NumberOf(Track())); }
UnicodeString TKUBCustomFileInfo::TrackTotal() const { return UnicodeString(TNumbers::TotalOf(Track())); }
UnicodeString TKUBCustomFileInfo::DiskNumber() const { return UnicodeString(TNumbers::NumberOf(Disk())); }
UnicodeString TKUBCustomFileInfo::DiskTotal() const { return UnicodeString(TNumbers::TotalOf(Disk())); }

void TKUBCustomFileInfo::SetNumbers(Integer AIndex, std::u16string_view ANumber, std::u16string_view ATotal)
{
    // Without a total the number is the whole field.
    if (ATotal.empty())
        SetFieldText(AIndex, ANumber);
    else
        SetFieldText(AIndex, TNumbers::Encode(ANumber, ATotal));
}

// Number and total share one field, so each of these setters reads the other half back and writes
// both.
void TKUBCustomFileInfo::SetTrackNumber(std::u16string_view AValue) { SetNumbers(fiTrack, AValue, TNumbers::TotalOf(Track())); }
void TKUBCustomFileInfo::SetTrackTotal(std::u16string_view AValue) { SetNumbers(fiTrack, TNumbers::NumberOf(Track()), AValue); }
void TKUBCustomFileInfo::SetDiskNumber(std::u16string_view AValue) { SetNumbers(fiDisk, AValue, TNumbers::TotalOf(Disk())); }
void TKUBCustomFileInfo::SetDiskTotal(std::u16string_view AValue) { SetNumbers(fiDisk, TNumbers::NumberOf(Disk()), AValue); }

void TKUBCustomFileInfo::DoAssign(const TKUBCustomFileInfo* ASource)
{
    SetFileName(ASource->FFileName);
    // Different handles may still hold equal texts. Then no notice is given, but the source's
    // handle is taken all the same.
    if (FData != ASource->FData) {
        if (*FData != *ASource->FData)
            Changed();
        FData = ASource->FData;
    }
    // Must follow SetFileName, which flushes the date cache when the name changes and would
    // discard the copied dates.
    FFileDate = ASource->FFileDate;
    SetFileSize(ASource->FFileSize);
    FRating = ASource->FRating;
    SetBPM(ASource->FBPM);
    if (StreamInfo != ASource->StreamInfo) {
        StreamInfo = ASource->StreamInfo;
        Changed();
    }
}

void TKUBCustomFileInfo::DoGeneralize(const TKUBCustomFileInfo* ASource)
{
    // Keeps what both records agree on. Texts that differ only in case count as equal, and this
    // record's spelling stays. BPM 120 against 128 becomes 0.
    for (Integer i = 0; i < KUBFileInfoFieldCount; ++i)
        if (!SameText((*FData)[i], (*ASource->FData)[i]))
            FData.Writable().Store(i, {});
    if (FBPM != ASource->FBPM)
        SetBPM(0);
    if (FRating != ASource->FRating)
        FRating = 0;
}

void TKUBCustomFileInfo::DoMerge(const TKUBCustomFileInfo* ASource, bool ACheckEncodingAndLength)
{
    // With onlyEmpty the source just fills gaps. Otherwise it may also replace texts, by the
    // comparison further down.
    const bool onlyEmpty = !ACheckEncodingAndLength || ASource->IsAnsiEncoding();
    for (Integer i = 0; i < KUBFileInfoFieldCount; ++i) {
        const std::u16string_view S = (*ASource->FData)[i];
        const std::u16string_view D = (*FData)[i];
        if (S.empty())
            continue;
        if (onlyEmpty) {
            if (D.empty())
                FData.Writable().Store(i, S);
            continue;
        }
        const bool uD = HasNonAnsiChars(D), uS = HasNonAnsiChars(S);
        // A text beyond code page 1252 wins over one within it; between two of the same kind the
        // longer wins. "Artist" replaces "Artis", but a tie in length keeps the present text.
        if ((uS && !uD) || (uS == uD && D.size() < S.size()))
            FData.Writable().Store(i, S);
    }
    if (FBPM == 0)
        SetBPM(ASource->FBPM);
    if (FRating == 0)
        FRating = ASource->FRating;
}

// --- TKUBFileInfoCustomFields ---------------------------------------------

void TKUBFileInfoCustomFields::Add(const std::string& AName, const std::string& AValue)
{
    // Names are not checked for duplicates; Find settles which one counts.
    FItems.push_back({AName, AValue});
    FOnChange();
}

void TKUBFileInfoCustomFields::Assign(const TKUBFileInfoCustomFields& ASource)
{
    if (&ASource == this)
        return;
    FItems = ASource.FItems;
    FOnChange();
}

void TKUBFileInfoCustomFields::Clear()
{
    if (!FItems.empty()) {
        FItems.clear();
        FOnChange();
    }
}

void TKUBFileInfoCustomFields::Delete(Integer AIndex)
{
    // The index must be valid, as it is not checked. Later fields move down by one.
    FItems.erase(FItems.begin() + AIndex);
    FOnChange();
}

Integer TKUBFileInfoCustomFields::Find(std::string_view AName) const
{
    // Searched from the end, so the field added last wins. With the same name at 0 and 3 this
    // gives 3; Remove deletes that one, and the field at 0 is found from then on.
    for (Integer i = Count() - 1; i >= 0; --i)
        if (SameAsciiText(FItems[i].Name, AName))
            return i;
    return -1;
}

bool TKUBFileInfoCustomFields::Find(std::string_view AName, const TKUBFileInfoCustomField*& AField) const
{
    const Integer i = Find(AName);
    // Points into the list itself, so it must not be used after the list changes.
    AField = i >= 0 ? &FItems[i] : nullptr;
    return AField != nullptr;
}

std::string TKUBFileInfoCustomFields::GetValue(std::string_view AName) const
{
    const Integer i = Find(AName);
    // A missing field and one with an empty value look the same here; use Find to tell them apart.
    return i >= 0 ? FItems[i].Value : std::string();
}

void TKUBFileInfoCustomFields::Remove(std::string_view AName)
{
    const Integer i = Find(AName);
    if (i >= 0)
        Delete(i);
}

// --- TKUBFileInfo -------------------------------------------------------

TKUBFileInfo::TKUBFileInfo() : FCustomFields([this] { Changed(); }) {}

bool TKUBFileInfo::IsEmpty() const
{
    return inherited::IsEmpty() && FCustomFields.Count() == 0 && !FAlbumArt && !FPartOfCompilation;
}

void TKUBFileInfo::ClearData()
{
    ClearAlbumArt();
    inherited::ClearData();
    FPartOfCompilation = false;
    FCustomFields.Clear();
}

void TKUBFileInfo::SetAlbumArt(IKUBImageContainer* AValue)
{
    // Compares the containers, not their bytes: another container with the same picture still
    // counts as a change.
    if (FAlbumArt.Get() != AValue) {
        FAlbumArt = AValue;
        Changed();
    }
}

void TKUBFileInfo::SetPartOfCompilation(bool AValue)
{
    if (FPartOfCompilation != AValue) {
        FPartOfCompilation = AValue;
        Changed();
    }
}

void TKUBFileInfo::DoAssign(const TKUBCustomFileInfo* ASource)
{
    inherited::DoAssign(ASource);
    // A source of another class has none of these values, so this record keeps its own.
    if (ASource->InheritsFrom(TKUBFileInfo::StaticClass())) {
        const auto* source = static_cast<const TKUBFileInfo*>(ASource);
        SetAlbumArt(source->AlbumArt());
        FCustomFields.Assign(source->FCustomFields);
        SetPartOfCompilation(source->FPartOfCompilation);
    }
}

void TKUBFileInfo::DoChanged()
{
    if (OnChanged)
        OnChanged(this);
}

void TKUBFileInfo::DoGeneralize(const TKUBCustomFileInfo* ASource)
{
    inherited::DoGeneralize(ASource);
    if (auto* source = dynamic_cast<const TKUBFileInfo*>(ASource)) {
        if (FPartOfCompilation != source->FPartOfCompilation)
            FPartOfCompilation = false;
        // Compared by content, so equal covers loaded from different files survive. The direct
        // writes here rely on Generalize to give the notice.
        if (!SameAlbumArt(FAlbumArt.Get(), source->AlbumArt()))
            FAlbumArt = nullptr;
    }
}

void TKUBFileInfo::DoMerge(const TKUBCustomFileInfo* ASource, bool ACheckEncodingAndLength)
{
    inherited::DoMerge(ASource, ACheckEncodingAndLength);
    if (auto* source = dynamic_cast<const TKUBFileInfo*>(ASource)) {
        // The mark is taken over if the source has it and is never removed by a merge. Art is
        // taken only where this record has none.
        if (source->FPartOfCompilation)
            FPartOfCompilation = true;
        if (!FAlbumArt && source->FAlbumArt)
            FAlbumArt = source->FAlbumArt;
    }
}

// --- Chapters -------------------------------------------------------------

Integer TKUBChapter::Index() const
{
    // Looked up in the owner on each call, so it stays right when the list changes. A chapter
    // without an owner gives -1.
    return FOwner ? FOwner->IndexOf(this) : -1;
}

TKUBChapter* TKUBChapters::Add(std::string_view ATitle, double ATimeStart, double ATimeFinish)
{
    return Add(Utf8ToString(ATitle), ATimeStart, ATimeFinish);
}

TKUBChapter* TKUBChapters::Add(const UnicodeString& ATitle, double ATimeStart, double ATimeFinish)
{
    // Each chapter is allocated on its own, so the pointer returned stays valid when the vector
    // grows.
    FItems.push_back(std::make_unique<TKUBChapter>(this, ATitle, ATimeStart, ATimeFinish));
    return FItems.back().get();
}

Integer TKUBChapters::IndexOf(const TKUBChapter* AChapter) const
{
    for (Integer i = 0; i < Count(); ++i)
        if (FItems[i].get() == AChapter)
            return i;
    return -1;
}

// --- Keeper and helpers ---------------------------------------------------

TKUBFileInfoKeeper::TKUBFileInfoKeeper() : FItem(new TKUBFileInfo()) {}

namespace {

UnicodeString BareFileName(const UnicodeString& AFileName)
{
    return ChangeFileExt(ExtractFileName(AFileName), u"");
}

} // namespace

UnicodeString TKUBFileInfoUtils::GetFileTitle(const UnicodeString& AFileName, std::u16string_view AArtist,
                                              std::u16string_view ATitle)
{
    // An artist without a title is not enough: the result is then the bare file name, as when both
    // are missing.
    if (!AArtist.empty() && !ATitle.empty())
        return UnicodeString(AArtist).append(u" - ").append(ATitle);
    if (!ATitle.empty())
        return UnicodeString(ATitle);
    return BareFileName(AFileName);
}

UnicodeString TKUBFileInfoUtils::GetFileTitle(const TKUBCustomFileInfo* AFileInfo)
{
    return GetFileTitle(AFileInfo->FileName(), AFileInfo->Artist(), AFileInfo->Title());
}

bool TKUBFileInfoUtils::ExtractArtistAndTitleFromFileName(const UnicodeString& AFileName, UnicodeString& AArtist,
                                                          UnicodeString& ATitle)
{
    const UnicodeString name = BareFileName(AFileName);
    // The first separator splits the name: "A - B - C.mp3" gives the artist "A" and the title "B -
    // C". Without one, the output parameters stay untouched.
    const size_t dash = name.find(u" - ");
    if (dash == UnicodeString::npos)
        return false;
    AArtist = name.substr(0, dash);
    ATitle = name.substr(dash + 3, 65535);
    return true;
}

bool TKUBFileInfoUtils::IsDefaultTitle(const TKUBCustomFileInfo* ATags)
{
    const std::u16string_view title = ATags->Title();
    // The title is compared with the file name as the record stores it, with any folder and
    // extension, not with the bare name.
    return title.empty() || SameText(title, u"My Radio") || SameText(title, ATags->FileName());
}
