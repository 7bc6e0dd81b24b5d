/*
 * Lets one class drive either of two Media tag containers and copies their data in and out as
 * plain values. The constructor picks the container by kind and hides it behind TNative, so the
 * header needs no Media types. Load fills that container, StreamInfo and Tag take copies from it,
 * and the setters change its tags in place. Save then asks the same container for the edits, so a
 * caller loads, sets fields and saves on one object.
 */
#include "version3/Bridge/Bridge.Tags.h"

#include "Media/QEM.FileFormats.Common.h"
#include "NUX/Graphics/KUB.Images.h"
#include "platform/rtl/Exceptions.h"

namespace v3 {

namespace {

// This generation's names of Media's texts that it has.
struct TTextName {
    const char16_t* Name;
    Integer Field;
};
// Read in both directions: Tag walks it to export texts, SetText searches it by name. A row added
// here therefore becomes readable and writable at once.
constexpr TTextName TextNames[] = {
    {u"Album", ::fiAlbum},       {u"AlbumArtist", ::fiAlbumArtist}, {u"Artist", ::fiArtist},
    {u"Comment", ::fiComment},   {u"Composer", ::fiComposer},       {u"Copyright", ::fiCopyright},
    {u"Date", ::fiDate},         {u"Encoder", ::fiEncodedBy},       {u"Genre", ::fiGenre},
    {u"CueSheet", ::fiCueSheet}, {u"Link", ::fiLink},               {u"Lyrics", ::fiLyrics},
    {u"Title", ::fiTitle},       {u"Track", ::fiTrack},             {u"Disk", ::fiDisk},
    {u"Publisher", ::fiPublisher},
};

// Media's container with its save's edits in reach.
template <class T>
class TEditingContainer : public T {
public:
    TEditingContainer() : T(&T::ContainerClass) {}
    bool Edits(TStream* AStream, TQEMFileEdits& AEdits) { return this->DoSave(AStream, AEdits); }
};

} // namespace

// Erases the container's type: the shared calls go through the base reference, while Edits has to
// be virtual because TEditingContainer is a different type for each format.
struct TMediaTagsContainer::TNative {
    virtual ~TNative() = default;
    virtual ::TQEMTagsContainer& Container() = 0;
    virtual bool Edits(TStream* AStream, TQEMFileEdits& AEdits) = 0;
};

namespace {

template <class T>
struct TNativeOf : TMediaTagsContainer::TNative {
    TEditingContainer<T> Media;
    ::TQEMTagsContainer& Container() override { return Media; }
    bool Edits(TStream* AStream, TQEMFileEdits& AEdits) override { return Media.Edits(AStream, AEdits); }
};

} // namespace

TMediaTagsContainer::TMediaTagsContainer(TMediaContainerKind AKind)
{
    // Two-way choice: a kind other than mckTTA gets the OptimFROG container.
    if (AKind == mckTTA)
        FNative = std::make_unique<TNativeOf<::TQEMTagsContainerTTA>>();
    else
        FNative = std::make_unique<TNativeOf<::TQEMTagsContainerOptimFROG>>();
}

// Defined here because unique_ptr needs the complete TNative to delete it, and the header only
// declares it.
TMediaTagsContainer::~TMediaTagsContainer() = default;

bool TMediaTagsContainer::Load(TStream* AStream)
{
    FNative->Container().Load(AStream);
    // The verdict comes from the container's state after loading, not from what Load returns.
    return FNative->Container().Valid();
}

TMediaStreamValues TMediaTagsContainer::StreamInfo() const
{
    const ::TKUBStreamInfo& info = FNative->Container().FileInfo;
    // Filled by position, so the order must match the fields of TMediaStreamValues.
    return {info.BitDepth.Raw, info.BitRate, Cardinal(info.Channels), info.Codec, info.Duration, info.SampleRate,
            info.Size};
}

Integer TMediaTagsContainer::TagCount() const
{
    return FNative->Container().TagsCount();
}

TMediaTagValues TMediaTagsContainer::Tag(Integer AIndex) const
{
    // The index is passed on unchecked and the result used at once, so it must lie below
    // TagCount().
    const ::TQEMTag* tag = FNative->Container().GetTagItem(AIndex);
    TMediaTagValues values;
    values.TagName = tag->TagName();
    // The attribute's ordinal is its bit: ordinal 2 sets 1 << 2 = 4. A Byte has room for ordinals
    // 0 to 7.
    for (Integer a = ::atoPlacedAtFileBeginning; a <= ::atoImageField; ++a)
        if (tag->Attributes().Contains(static_cast<::TQEMTagAttribute>(a)))
            values.Attributes |= Byte(1u << a);
    values.TagSize = Integer(tag->TagSize());
    // Every name gets an entry, in table order, even when its text is empty.
    for (const TTextName& text : TextNames)
        values.Texts.emplace_back(text.Name, tag->GetFieldText(text.Field));
    values.Numbers[mtnAlbumGain] = tag->AlbumGainAsSingle();
    values.Numbers[mtnAlbumPeak] = tag->AlbumPeakAsSingle();
    values.Numbers[mtnTrackGain] = tag->TrackGainAsSingle();
    values.Numbers[mtnTrackPeak] = tag->TrackPeakAsSingle();
    values.Numbers[mtnBPM] = tag->BPM();
    values.Numbers[mtnRating] = tag->Rating();
    for (Integer i = 0; i < tag->CustomFields().Count(); ++i)
        values.CustomFields.emplace_back(tag->CustomFields().Items(i).Name, tag->CustomFields().Items(i).Value);
    // The bytes are copied, so the result does not depend on the picture object's lifetime.
    if (::IKUBImageContainer* art = tag->AlbumArt(); art && art->GetDataSize() > 0)
        values.AlbumArt.assign(static_cast<const char*>(art->GetDataPtr()), size_t(art->GetDataSize()));
    return values;
}

void TMediaTagsContainer::SetText(Integer ATag, const UnicodeString& AName, const UnicodeString& AValue)
{
    for (const TTextName& text : TextNames)
        if (AName == text.Name) {
            FNative->Container().GetTagItem(ATag)->SetFieldText(text.Field, AValue);
            return;
        }
    throw EInvalidOperation(u"No text field " + AName);
}

void TMediaTagsContainer::SetNumber(Integer ATag, TMediaTagNumber ANumber, double AValue)
{
    ::TQEMTag* tag = FNative->Container().GetTagItem(ATag);
    // Gains and peaks are narrowed to Single; BPM and rating lose their fraction, so 127.9 becomes
    // 127.
    switch (ANumber) {
    case mtnAlbumGain: tag->SetAlbumGainAsSingle(Single(AValue)); break;
    case mtnAlbumPeak: tag->SetAlbumPeakAsSingle(Single(AValue)); break;
    case mtnTrackGain: tag->SetTrackGainAsSingle(Single(AValue)); break;
    case mtnTrackPeak: tag->SetTrackPeakAsSingle(Single(AValue)); break;
    case mtnBPM: tag->SetBPM(Integer(AValue)); break;
    case mtnRating: tag->SetRating(Integer(AValue)); break;
    }
}

void TMediaTagsContainer::SetCustomFields(Integer ATag, const TMediaCustomFields& AFields)
{
    ::TKUBFileInfoCustomFields& fields = FNative->Container().GetTagItem(ATag)->CustomFields();
    // Clearing first makes this a replacement: an empty list leaves the tag without custom fields.
    fields.Clear();
    for (const auto& [name, value] : AFields)
        fields.Add(name, value);
}

void TMediaTagsContainer::SetAlbumArt(Integer ATag, const std::string& ABytes)
{
    ::TQEMTag* tag = FNative->Container().GetTagItem(ATag);
    if (ABytes.empty())
        tag->ClearAlbumArt();
    else
        tag->SetAlbumArt(TComPtr<::IKUBImageContainer>(New<::TKUBImageContainer>(std::string_view(ABytes))).Get());
}

void TMediaTagsContainer::SetDeleteTagOnSaving(Integer ATag, bool AValue)
{
    FNative->Container().GetTagItem(ATag)->SetDeleteTagOnSaving(AValue);
}

bool TMediaTagsContainer::Save(TStream* AStream, TQEMFileEdits& AEdits)
{
    return FNative->Edits(AStream, AEdits);
}

} // namespace v3
