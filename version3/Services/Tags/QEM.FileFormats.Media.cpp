/*
 * Wraps a container behind the bridge and mirrors its tags in this program's own tag type. Index i
 * means the same tag in FMedia, in the tag list and in FInMedia, which the constructor sets up and
 * everything else relies on. Load fills each tag from the bridge and copies it into FInMedia; Save
 * compares the two, passes the differences to FMedia and lets it produce the file edits. TTA and
 * OptimFROG differ only in their kind, name and extensions.
 */
#include "version3/Services/Tags/QEM.FileFormats.Media.h"

namespace v3 {

IMPLEMENT_CLASS(TQEMTagsContainerMedia)
IMPLEMENT_CLASS(TQEMTagsContainerTTA)
IMPLEMENT_CLASS(TQEMTagsContainerOptimFROG)

namespace {

// The numbers in the bridge's order.
double Number(const TQEMTag* ATag, TMediaTagNumber ANumber)
{
    switch (ANumber) {
    case mtnAlbumGain: return ATag->AlbumGain();
    case mtnAlbumPeak: return ATag->AlbumPeak();
    case mtnTrackGain: return ATag->TrackGain();
    case mtnTrackPeak: return ATag->TrackPeak();
    case mtnBPM: return ATag->BPM();
    case mtnRating: return ATag->Rating();
    }
    return 0;
}

// Keeps the list's order, so fields that merely changed places compare as different in
// TakeChanges.
TMediaCustomFields CustomFieldsOf(const TQEMTag* ATag)
{
    TMediaCustomFields fields;
    for (Integer i = 0; i < ATag->CustomFields().Count(); ++i)
        fields.emplace_back(ATag->CustomFields().GetItem(i)->Name, ATag->CustomFields().GetItem(i)->Value);
    return fields;
}

// A missing image and one without data both give an empty string, and so compare as equal.
// Pictures are compared by their bytes, not by object.
std::string AlbumArtOf(const TQEMTag* ATag)
{
    IKUBImageContainer* art = ATag->AlbumArt();
    return art && art->GetDataSize() > 0
               ? std::string(static_cast<const char*>(art->GetDataPtr()), size_t(art->GetDataSize()))
               : std::string();
}

void TakeValues(const TMediaTagValues& AValues, TQEMTag* ATag)
{
    // Clearing comes first, so that fields the bridge does not deliver are not left over from an
    // earlier load.
    ATag->BeginUpdate();
    ATag->ClearData();
    // Names are matched against this program's field names; a text whose name matches none of them
    // is dropped here but remains in FMedia.
    for (Integer f = 0; f < KUBFileInfoFieldCount; ++f)
        for (const auto& [name, value] : AValues.Texts)
            if (name == KUBFileInfoFieldName(f))
                ATag->SetFieldText(f, value);
    ATag->SetAlbumGain(Single(AValues.Numbers[mtnAlbumGain]));
    ATag->SetAlbumPeak(Single(AValues.Numbers[mtnAlbumPeak]));
    ATag->SetTrackGain(Single(AValues.Numbers[mtnTrackGain]));
    ATag->SetTrackPeak(Single(AValues.Numbers[mtnTrackPeak]));
    // Narrowed to a whole number: a BPM of 127.6 becomes 127.
    ATag->SetBPM(SmallInt(AValues.Numbers[mtnBPM]));
    ATag->SetRating(Integer(AValues.Numbers[mtnRating]));
    for (const auto& [name, value] : AValues.CustomFields)
        ATag->CustomFields().Add(name, value);
    if (!AValues.AlbumArt.empty()) {
        TBytesStream picture(TBytes(AValues.AlbumArt.begin(), AValues.AlbumArt.end()));
        ATag->SetAlbumArt(TComPtr<IKUBImageContainer>(New<TKUBImageContainer>(&picture)).Get());
    }
    ATag->TagSize = AValues.TagSize;
    ATag->EndUpdate();
}

template <class T>
TQEMTagsContainerClass MediaContainerClass(const char16_t* AName, const char16_t* AExts)
{
    // The lambda takes the address of ContainerClass only when a container is created, by which
    // time the static that this result initializes is complete.
    return {AName, [] { return new T(&T::ContainerClass); }, {tcaCanCheckByContent}, AExts};
}

} // namespace

TQEMTagsContainerMedia::TQEMTagsContainerMedia(const TQEMTagsContainerClass* AClass, TMediaContainerKind AKind)
    : TQEMTagsContainer(AClass), FMedia(AKind)
{
    for (Integer i = 0; i < FMedia.TagCount(); ++i) {
        const TMediaTagValues values = FMedia.Tag(i);
        TQEMTag* tag = AddTag<TQEMTag>();
        tag->TagName = values.TagName;
        tag->Attributes = {};
        // Bit a of the mask stands for the attribute with the ordinal a, so the order of
        // TQEMTagAttribute must agree with the bridge's bits.
        for (Integer a = atoPlacedAtFileBeginning; a <= atoImageField; ++a)
            if (values.Attributes & (1u << a))
                tag->Attributes.Include(static_cast<TQEMTagAttribute>(a));
        FInMedia.push_back(std::make_unique<TQEMTag>());
    }
}

bool TQEMTagsContainerMedia::Load(TStream* AStream)
{
    if (!FMedia.Load(AStream))
        return false;
    const TMediaStreamValues info = FMedia.StreamInfo();
    StreamInfo.BitDepth = info.BitDepth;
    StreamInfo.BitRate = info.BitRate;
    StreamInfo.Channels = info.Channels;
    StreamInfo.Codec = info.Codec;
    StreamInfo.Duration = info.Duration;
    StreamInfo.SampleRate = info.SampleRate;
    StreamInfo.Size = info.Size;
    for (Integer i = 0; i < GetTagCount(); ++i) {
        TakeValues(FMedia.Tag(i), GetTagItem(i));
        // Copied from the tag, not from the bridge's values, so whatever TakeValues narrowed or
        // dropped is the same on both sides and does not look like a change. A BPM of 127.6 shows
        // as 127 in both, and FMedia keeps 127.6 unless the user's value differs from 127.
        FInMedia[size_t(i)]->Assign(GetTagItem(i));
    }
    return true;
}

// Hands FMedia only what differs from FInMedia. Texts and numbers go one at a time, while custom
// fields are replaced as a whole list as soon as one of them differs.
void TQEMTagsContainerMedia::TakeChanges(Integer AIndex)
{
    TQEMTag* tag = GetTagItem(AIndex);
    TQEMTag* inMedia = FInMedia[size_t(AIndex)].get();
    for (Integer f = 0; f < KUBFileInfoFieldCount; ++f)
        if (tag->GetFieldText(f) != inMedia->GetFieldText(f))
            FMedia.SetText(AIndex, KUBFileInfoFieldName(f), UnicodeString(tag->GetFieldText(f)));
    for (Integer n = 0; n < MediaTagNumberCount; ++n) {
        const auto number = static_cast<TMediaTagNumber>(n);
        if (Number(tag, number) != Number(inMedia, number))
            FMedia.SetNumber(AIndex, number, Number(tag, number));
    }
    if (CustomFieldsOf(tag) != CustomFieldsOf(inMedia))
        FMedia.SetCustomFields(AIndex, CustomFieldsOf(tag));
    if (AlbumArtOf(tag) != AlbumArtOf(inMedia))
        FMedia.SetAlbumArt(AIndex, AlbumArtOf(tag));
    // Passed on without a comparison, so a deletion that was taken back before the save reaches
    // FMedia as well.
    FMedia.SetDeleteTagOnSaving(AIndex, tag->Deleted);
    // Media's tag holds these values now, whether the save succeeds or not.
    inMedia->Assign(tag);
}

bool TQEMTagsContainerMedia::Save(TStream* AStream, TQEMFileEdits& AEdits)
{
    // Without a successful load FMedia has no file contents to merge the changes into.
    if (!Loaded())
        return false;
    // All tags are brought up to date before FMedia.Save, which works out the edits from its own
    // tags and not from these.
    for (Integer i = 0; i < GetTagCount(); ++i)
        TakeChanges(i);
    return FMedia.Save(AStream, AEdits);
}

const TQEMTagsContainerClass TQEMTagsContainerTTA::ContainerClass =
    MediaContainerClass<TQEMTagsContainerTTA>(u"TQEMTagsContainerTTA", u"*.tta;");
const TQEMTagsContainerClass TQEMTagsContainerOptimFROG::ContainerClass =
    MediaContainerClass<TQEMTagsContainerOptimFROG>(u"TQEMTagsContainerOptimFROG", u"*.ofr;*.ofs;");

const TUnit QEMFileFormatsTTAUnit = {
    "v3.QEM.FileFormats.TTA", [] { TagsManager()->RegisterContainer(&TQEMTagsContainerTTA::ContainerClass); },
    nullptr};
const TUnit QEMFileFormatsOFRUnit = {
    "v3.QEM.FileFormats.OFR",
    [] { TagsManager()->RegisterContainer(&TQEMTagsContainerOptimFROG::ContainerClass); }, nullptr};

} // namespace v3
