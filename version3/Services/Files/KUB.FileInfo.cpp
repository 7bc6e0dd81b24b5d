/*
 * Holds a track's tag texts, gains, tempo, file data and stream parameters, and copies, compares
 * and combines such records. Setters report through Changed, which calls DoChanged at once or,
 * while an update is open, leaves one call for the closing EndUpdate. The texts sit in storage
 * that records share after an assignment, so writes go through FData.Writable(). Assign,
 * Generalize and Merge are the outer steps; their Do... methods carry the work, and TKUBFileInfo
 * extends these with rating, album art and custom fields. The rest covers named custom fields,
 * chapters and a display title.
 */
#include "version3/Services/Files/KUB.FileInfo.h"

#include "platform/rtl/RtlMath.h"
#include "version3/NUX/NUX.FileUtils.h"

namespace v3 {

namespace {

// The position in this table is the field index used for storage and for the indexed properties,
// so the order must match the fi... constants.
constexpr const char16_t* FieldNames[KUBFileInfoFieldCount] = {
    u"Album", u"AlbumArtist", u"Artist", u"Comment", u"Composer", u"Copyright", u"Date", u"Encoder",
    u"Genre", u"CueSheet", u"Link", u"Lyrics", u"Title", u"Track", u"Disk", u"Publisher"};

} // namespace

// One getter and setter pair serves the text fields, told apart by the index given to each
// property. TrackNumber and the other three parts are views of the Track and Disk texts, with no
// storage of their own.
IMPLEMENT_CLASS(TKUBCustomFileInfo, [](TClassBuilder<TKUBCustomFileInfo>& c) {
    for (Integer i = 0; i < KUBFileInfoFieldCount; ++i)
        c.Property(FieldNames[i], &TKUBCustomFileInfo::FieldTextValue, &TKUBCustomFileInfo::SetFieldTextValue).Index(i);
    c.Property(u"TrackNumber", &TKUBCustomFileInfo::TrackNumber, &TKUBCustomFileInfo::SetTrackNumber);
    c.Property(u"TrackTotal", &TKUBCustomFileInfo::TrackTotal, &TKUBCustomFileInfo::SetTrackTotal);
    c.Property(u"DiskNumber", &TKUBCustomFileInfo::DiskNumber, &TKUBCustomFileInfo::SetDiskNumber);
    c.Property(u"DiskTotal", &TKUBCustomFileInfo::DiskTotal, &TKUBCustomFileInfo::SetDiskTotal);
    c.Property(u"AlbumGain", &TKUBCustomFileInfo::AlbumGain, &TKUBCustomFileInfo::SetAlbumGain);
    c.Property(u"AlbumPeak", &TKUBCustomFileInfo::AlbumPeak, &TKUBCustomFileInfo::SetAlbumPeak);
    c.Property(u"TrackGain", &TKUBCustomFileInfo::TrackGain, &TKUBCustomFileInfo::SetTrackGain);
    c.Property(u"TrackPeak", &TKUBCustomFileInfo::TrackPeak, &TKUBCustomFileInfo::SetTrackPeak);
    c.Property(u"BPM", &TKUBCustomFileInfo::BPM, &TKUBCustomFileInfo::SetBPM).Default(0);
    c.Property(u"FileName", &TKUBCustomFileInfo::FileName, &TKUBCustomFileInfo::SetFileName);
    c.Property(u"FileSize", &TKUBCustomFileInfo::FileSize, &TKUBCustomFileInfo::SetFileSize).Default(Int64(0));
})
IMPLEMENT_CLASS(TKUBFileInfoCustomField)
IMPLEMENT_CLASS(TKUBFileInfoCustomFields)
IMPLEMENT_CLASS(TKUBFileInfo)
IMPLEMENT_CLASS(TKUBChapter)
IMPLEMENT_CLASS(TKUBChapters)
IMPLEMENT_CLASS(TKUBFileInfoKeeper,
                [](TClassBuilder<TKUBFileInfoKeeper>& c) { c.Implements<IKUBFileInfo>(); })

Integer KUBFileInfoFieldLimit(Integer AIndex)
{
    // Limits count UTF-16 units, not characters: three long texts get 65535, the other fields 256.
    return AIndex == fiComment || AIndex == fiCueSheet || AIndex == fiLyrics ? 65535 : 256;
}

const char16_t* KUBFileInfoFieldName(Integer AIndex)
{
    // The index is not checked; it must be from 0 to KUBFileInfoFieldCount - 1.
    return FieldNames[AIndex];
}

namespace {

// The units of AValue a field of ALimit keeps: never a cut between the
// halves of a surrogate pair, which UTF-8 writers turn into garbage.
size_t FieldTextLength(std::u16string_view AValue, Integer ALimit)
{
    // Reading AValue[limit] below is within the text, because a text that fits has already
    // returned. With a limit of 256, a pair at units 255 and 256 is dropped whole and 255 units
    // are kept.
    const size_t limit = size_t(ALimit);
    if (AValue.size() <= limit)
        return AValue.size();
    const bool splitsPair = AValue[limit - 1] >= 0xD800 && AValue[limit - 1] <= 0xDBFF && AValue[limit] >= 0xDC00 &&
                            AValue[limit] <= 0xDFFF;
    return splitsPair ? limit - 1 : limit;
}

} // namespace

// --- TKUBCustomFileInfo ------------------------------------------------------

void TKUBCustomFileInfo::Assign(TPersistent* ASource)
{
    // Assigning nil clears the record. A source of another class is left to the base class.
    if (!ASource) {
        Clear();
        return;
    }
    auto* source = dynamic_cast<TKUBCustomFileInfo*>(ASource);
    if (!source) {
        inherited::Assign(ASource);
        return;
    }
    TKUBFileInfoUpdate update(this);
    // While this is set, SetFieldText stores texts as they come, without cutting or blanking them.
    // It has to be reset on the exception path too, or later edits would skip those rules.
    FAssigning = true;
    try {
        DoAssign(source);
    } catch (...) {
        FAssigning = false;
        throw;
    }
    FAssigning = false;
}

// A call without an open update is ignored, so the count cannot go below zero. The flag is reset
// before DoChanged, so a change made by the handler is recorded afresh and not wiped out
// afterwards.
void TKUBCustomFileInfo::EndUpdate()
{
    if (FUpdateCount == 0)
        return;
    if (--FUpdateCount == 0 && FHasChanges) {
        FHasChanges = false;
        DoChanged();
    }
}

// With the count at zero this notifies at once. With it at 2, say, the flag waits until two
// EndUpdate calls have brought it to zero, and several changes give one DoChanged.
void TKUBCustomFileInfo::Changed()
{
    FHasChanges = true;
    if (FUpdateCount == 0) {
        FHasChanges = false;
        DoChanged();
    }
}

// The caller owns the result. Until the release the unique_ptr holds it, so an exception in Assign
// does not leak the new record. The cast is there because Assign takes a non-const source.
TKUBCustomFileInfo* TKUBCustomFileInfo::Clone() const
{
    std::unique_ptr<TKUBCustomFileInfo> result(CreateNew());
    result->Assign(const_cast<TKUBCustomFileInfo*>(this));
    return result.release();
}

void TKUBCustomFileInfo::Generalize(const TKUBCustomFileInfo* ASource)
{
    TKUBFileInfoUpdate update(this);
    DoGeneralize(ASource);
    // Needed because DoGeneralize empties text fields directly in the storage, which notifies
    // nobody. It also means a change is reported when nothing differed.
    Changed();
}

void TKUBCustomFileInfo::Merge(const TKUBCustomFileInfo* ASource, bool ACheckEncodingAndLength)
{
    TKUBFileInfoUpdate update(this);
    DoMerge(ASource, ACheckEncodingAndLength);
    Changed();
}

// Looks at tag data only: a record with a file name, a size or stream parameters but no tags is
// still empty.
bool TKUBCustomFileInfo::IsEmpty() const
{
    if (!IsZeroGain(FAlbumGain) || !IsZeroGain(FAlbumPeak) || !IsZeroGain(FTrackGain) || !IsZeroGain(FTrackPeak))
        return false;
    if (FBPM != 0)
        return false;
    for (Integer i = 0; i < KUBFileInfoFieldCount; ++i)
        if (!(*FData)[i].empty())
            return false;
    return true;
}

// The file name is kept. The explicit Changed covers the stream data, the size and the texts,
// which are reset here without their setters.
void TKUBCustomFileInfo::Clear()
{
    StreamInfo.Clear();
    FFileSize = 0;
    ClearData();
    Changed();
}

void TKUBCustomFileInfo::ClearData()
{
    SetAlbumGain(0);
    SetAlbumPeak(0);
    SetTrackGain(0);
    SetTrackPeak(0);
    SetBPM(0);
    FData.Clear();
}

// The value is cut to the field's limit first, then NUL and tab characters become spaces, so
// "a\tb" is stored as "a b". Both steps are skipped during Assign. A title of 300 units keeps its
// first 256, or 255 if the cut would split a surrogate pair.
void TKUBCustomFileInfo::SetFieldText(Integer AIndex, std::u16string_view AValue)
{
    if (FData->Reads(AIndex, AValue))
        return;
    const std::u16string_view kept =
        FAssigning ? AValue : AValue.substr(0, FieldTextLength(AValue, KUBFileInfoFieldLimit(AIndex)));
    // The length is given because the literal starts with a NUL; without it the view would end
    // there and be empty.
    constexpr std::u16string_view Blanked(u"\0\t", 2);
    if (FAssigning || kept.find_first_of(Blanked) == kept.npos)
        FData.Writable().Store(AIndex, kept);
    else {
        // The text is copied only when there is something to replace; the usual case stores the
        // view directly.
        UnicodeString text(kept);
        for (char16_t& c : text)
            if (c == 0 || c == u'\t')
                c = u' ';
        FData.Writable().Store(AIndex, text);
    }
    Changed();
}

namespace {

UnicodeString PartOf(std::u16string_view AText, bool ATotal)
{
    using TNumbers = TKUBFileInfoTrackNumbersHelper;
    return UnicodeString(ATotal ? TNumbers::TotalOf(AText) : TNumbers::NumberOf(AText));
}

} // namespace

UnicodeString TKUBCustomFileInfo::TrackNumber() const { return PartOf(Track(), false); }
UnicodeString TKUBCustomFileInfo::TrackTotal() const { return PartOf(Track(), true); }
UnicodeString TKUBCustomFileInfo::DiskNumber() const { return PartOf(Disk(), false); }
UnicodeString TKUBCustomFileInfo::DiskTotal() const { return PartOf(Disk(), true); }

// Number and total share one text, so each of these setters reads the other half from the current
// text and encodes both again.
void TKUBCustomFileInfo::SetTrackNumber(const UnicodeString& AValue)
{
    SetTrack(TKUBFileInfoTrackNumbersHelper::Encode(AValue, TrackTotal()));
}

void TKUBCustomFileInfo::SetTrackTotal(const UnicodeString& AValue)
{
    SetTrack(TKUBFileInfoTrackNumbersHelper::Encode(TrackNumber(), AValue));
}

void TKUBCustomFileInfo::SetDiskNumber(const UnicodeString& AValue)
{
    SetDisk(TKUBFileInfoTrackNumbersHelper::Encode(AValue, DiskTotal()));
}

void TKUBCustomFileInfo::SetDiskTotal(const UnicodeString& AValue)
{
    SetDisk(TKUBFileInfoTrackNumbersHelper::Encode(DiskNumber(), AValue));
}

void TKUBCustomFileInfo::SetBPM(SmallInt AValue)
{
    // Negative values become 0, which stands for no tempo: -5 is stored as 0.
    SetValue(FBPM, AValue > 0 ? AValue : SmallInt(0));
}

void TKUBCustomFileInfo::SetFileName(UnicodeString AValue)
{
    if (FFileName != AValue) {
        FFileName = std::move(AValue);
        Changed();
    }
}

// Fields go through their setters, so equal values cause no notification. Texts are the exception:
// they are shared as a whole, and Changed is called only if the contents differ. Two storages with
// equal texts still end up as one.
void TKUBCustomFileInfo::DoAssign(const TKUBCustomFileInfo* ASource)
{
    SetFileName(ASource->FFileName);
    // Records share their texts until one of them writes one.
    if (FData != ASource->FData) {
        if (*FData != *ASource->FData)
            Changed();
        FData = ASource->FData;
    }
    SetFileSize(ASource->FFileSize);
    SetTrackGain(ASource->FTrackGain);
    SetTrackPeak(ASource->FTrackPeak);
    SetAlbumGain(ASource->FAlbumGain);
    SetAlbumPeak(ASource->FAlbumPeak);
    SetBPM(ASource->FBPM);
    if (!(StreamInfo == ASource->StreamInfo)) {
        StreamInfo = ASource->StreamInfo;
        Changed();
    }
}

// Keeps what both records agree on and resets the rest to empty or 0. Run over a list one record
// after another, it leaves the values they all have in common. Texts that differ only in case
// count as equal, and this record's spelling stays.
void TKUBCustomFileInfo::DoGeneralize(const TKUBCustomFileInfo* ASource)
{
    for (Integer i = 0; i < KUBFileInfoFieldCount; ++i)
        if (!WideSameText((*FData)[i], ASource->GetFieldText(i)))
            FData.Writable().Store(i, {});
    if (!SameValue(FAlbumGain, ASource->FAlbumGain))
        SetAlbumGain(0);
    if (!SameValue(FAlbumPeak, ASource->FAlbumPeak))
        SetAlbumPeak(0);
    if (!SameValue(FTrackGain, ASource->FTrackGain))
        SetTrackGain(0);
    if (!SameValue(FTrackPeak, ASource->FTrackPeak))
        SetTrackPeak(0);
    if (FBPM != ASource->FBPM)
        SetBPM(0);
}

// Without the check, only empty fields are filled. With it, a wide text beats a narrow one, and
// between two of the same kind the longer wins: "Song" gives way to "Song 2", while equal lengths
// keep this record's text. Empty source texts are skipped either way.
void TKUBCustomFileInfo::DoMerge(const TKUBCustomFileInfo* ASource, bool ACheckEncodingAndLength)
{
    const bool sourceMayBeWide = ASource->GetTextEncoding() != teAnsi;
    for (Integer i = 0; i < KUBFileInfoFieldCount; ++i) {
        // A view into the current storage, so it must not be used after SetFieldText has written.
        const std::u16string_view own = (*FData)[i];
        const std::u16string_view value = ASource->GetFieldText(i);
        if (value.empty())
            continue;
        bool take = own.empty();
        if (ACheckEncodingAndLength) {
            // Wide: does not survive code page 1250; a wide text beats a narrow one.
            const bool ownWide = WideHasNonAnsiChars(own);
            const bool valueWide = sourceMayBeWide && WideHasNonAnsiChars(value);
            take = valueWide == ownWide ? value.size() > own.size() : valueWide;
        }
        if (take)
            SetFieldText(i, value);
    }
    // The numbers ignore the check flag: the source's value is taken only where this record has 0.
    if (FAlbumGain == 0)
        SetAlbumGain(ASource->FAlbumGain);
    if (FAlbumPeak == 0)
        SetAlbumPeak(ASource->FAlbumPeak);
    if (FTrackGain == 0)
        SetTrackGain(ASource->FTrackGain);
    if (FTrackPeak == 0)
        SetTrackPeak(ASource->FTrackPeak);
    if (FBPM == 0)
        SetBPM(ASource->FBPM);
}

// --- TKUBFileInfoCustomFields ------------------------------------------------

void TKUBFileInfoCustomFields::Add(const AnsiString& AName, const AnsiString& AValue)
{
    TNUXObjectList::Add(new TKUBFileInfoCustomField(AName, AValue));
}

// Makes new field objects in the source's order, so the two lists share none.
void TKUBFileInfoCustomFields::Assign(const TKUBFileInfoCustomFields* ASource)
{
    Clear();
    for (Integer i = 0; i < ASource->Count(); ++i)
        Add(ASource->GetItem(i)->Name, ASource->GetItem(i)->Value);
}

// Searches from the end, so of several fields with the same name the last one added is found.
// Letter case is ignored, and -1 means no match.
Integer TKUBFileInfoCustomFields::IndexOfName(std::string_view AName) const
{
    const UnicodeString name = AnsiToWideString(AName);
    for (Integer i = Count() - 1; i >= 0; --i)
        if (WideSameText(AnsiToWideString(GetItem(i)->Name), name))
            return i;
    return -1;
}

// AField is set to nil on failure, so the caller need not initialise it.
bool TKUBFileInfoCustomFields::Find(std::string_view AName, TKUBFileInfoCustomField*& AField) const
{
    const Integer index = IndexOfName(AName);
    AField = index >= 0 ? GetItem(index) : nullptr;
    return AField != nullptr;
}

// A missing field and one with an empty value both give an empty string; Find tells them apart.
AnsiString TKUBFileInfoCustomFields::GetValue(std::string_view AName) const
{
    const Integer index = IndexOfName(AName);
    return index >= 0 ? GetItem(index)->Value : AnsiString();
}

// Deletes one field only. If the name occurs twice, the earlier one is found from then on.
void TKUBFileInfoCustomFields::Remove(std::string_view AName)
{
    const Integer index = IndexOfName(AName);
    if (index >= 0)
        Delete(index);
}

// --- TKUBFileInfo ------------------------------------------------------------

TKUBFileInfo::TKUBFileInfo()
{
    // The list holds this record's address through the capture, and edits to the custom fields
    // reach OnChange by way of Changed.
    FCustomFields.OnChanged = [this](TNUXList*) { Changed(); };
}

bool TKUBFileInfo::IsEmpty() const
{
    return inherited::IsEmpty() && FCustomFields.Count() == 0 && !FAlbumArt && FRating == 0;
}

// Album art is dropped here because ClearData does not touch it.
void TKUBFileInfo::Clear()
{
    ClearAlbumArt();
    inherited::Clear();
}

void TKUBFileInfo::ClearData()
{
    inherited::ClearData();
    SetRating(0);
    FCustomFields.Clear();
}

// Compares the containers by identity, so another container with the same picture counts as a
// change.
void TKUBFileInfo::SetAlbumArt(IKUBImageContainer* AValue)
{
    if (FAlbumArt.Get() == AValue)
        return;
    FAlbumArt = AValue;
    Changed();
}

void TKUBFileInfo::SetRating(Integer AValue)
{
    if (FRating != AValue) {
        FRating = AValue;
        Changed();
    }
}

// A source that is not a TKUBFileInfo has no rating, art or custom fields, and this record's own
// then stay as they are.
void TKUBFileInfo::DoAssign(const TKUBCustomFileInfo* ASource)
{
    inherited::DoAssign(ASource);
    if (auto* source = dynamic_cast<const TKUBFileInfo*>(ASource)) {
        SetRating(source->FRating);
        SetAlbumArt(source->FAlbumArt.Get());
        FCustomFields.Assign(&source->FCustomFields);
    }
}

void TKUBFileInfo::DoChanged()
{
    if (OnChange)
        OnChange(this);
}

void TKUBFileInfo::DoGeneralize(const TKUBCustomFileInfo* ASource)
{
    inherited::DoGeneralize(ASource);
    if (auto* source = dynamic_cast<const TKUBFileInfo*>(ASource)) {
        if (FRating != source->FRating)
            SetRating(0);
        // Here the helper compares the two containers, where SetAlbumArt looks only at the
        // pointers. Custom fields take no part in generalizing or merging.
        if (!TKUBImageContainerHelper::Compare(FAlbumArt.Get(), source->FAlbumArt.Get()))
            SetAlbumArt(nullptr);
    }
}

// Rating and art are only filled in where this record has none, whatever the check flag says.
void TKUBFileInfo::DoMerge(const TKUBCustomFileInfo* ASource, bool ACheckEncodingAndLength)
{
    inherited::DoMerge(ASource, ACheckEncodingAndLength);
    if (auto* source = dynamic_cast<const TKUBFileInfo*>(ASource)) {
        if (FRating == 0)
            SetRating(source->FRating);
        if (!FAlbumArt && source->FAlbumArt)
            SetAlbumArt(source->FAlbumArt.Get());
    }
}

// --- Chapters, keeper and helpers --------------------------------------------

TKUBChapter* TKUBChapters::Add(const UnicodeString& ATitle, double AFinishTime, double AStartTime)
{
    // Note the order of the times: the finish comes before the start. The chapter returned is the
    // one in the list, not a copy.
    auto* chapter = new TKUBChapter(this, ATitle, AFinishTime, AStartTime);
    TNUXObjectList::Add(chapter);
    return chapter;
}

TKUBFileInfoKeeper::TKUBFileInfoKeeper() : FInfo(std::make_unique<TKUBFileInfo>()) {}

UnicodeString TKUBFileInfoUtils::GetFileTitle(const TKUBCustomFileInfo* AInfo)
{
    UnicodeString title;
    AppendFileTitle(AInfo, title);
    return title;
}

// With artist "Artist" and title "Title" this appends "Artist - Title"; without an artist just the
// title; without a title the file name, even if the artist is known.
void TKUBFileInfoUtils::AppendFileTitle(const TKUBCustomFileInfo* AInfo, UnicodeString& AText)
{
    if (AInfo->Title().empty())
        AText += WideExtractFileName(AInfo->FileName());
    else if (AInfo->Artist().empty())
        AText += AInfo->Title();
    else
        AText.append(AInfo->Artist()).append(u" - ").append(AInfo->Title());
}

} // namespace v3
