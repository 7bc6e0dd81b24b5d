/*
 * Reads and writes the item list at moov/udta/meta/ilst of an MPEG-4 file and takes the stream
 * parameters from its first AAC or ALAC track. Load parses the atoms, checks the brands and passes
 * the list to TQEMTagM4A. Save parses the file again, moves the movie atom and the free space
 * behind it into a tree of their own and lets the tag edit that tree through TQEMM4ABuildHelper.
 * The result becomes one edit, and the chunk offsets are corrected when the audio behind it moves.
 */
#include "version3/Services/Tags/QEM.FileFormats.M4A.h"

#include "Common/Common.Bytes.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/NumberText.h"
#include "platform/rtl/StringUtils.h"

namespace v3 {

IMPLEMENT_CLASS(TQEMM4ATrackDataAtom)
IMPLEMENT_CLASS(TQEMM4AContainer)
IMPLEMENT_CLASS(TQEMTagM4A)
IMPLEMENT_CLASS(TQEMTagsContainerM4A)

namespace {

// Shrinking by more keeps the smaller atom: the audio moves once.
constexpr Int64 KeepSizeBelow = 102400;
// Written to the "mean" atom of a freeform item; finding an item goes by its "name" alone.
constexpr std::string_view FreeformMean = "com.apple.iTunes";

constexpr TMP4AtomID MoovID = MP4ID("moov"), UdtaID = MP4ID("udta"), MetaID = MP4ID("meta"), IlstID = MP4ID("ilst"),
                     DataID = MP4ID("data"), FreeformID = MP4ID("----"), NameID = MP4ID("name"), MeanID = MP4ID("mean"),
                     TrakID = MP4ID("trak"), MdiaID = MP4ID("mdia"), MinfID = MP4ID("minf"), StblID = MP4ID("stbl"),
                     CovrID = MP4ID("covr"), GnreID = MP4ID("gnre"), TrknID = MP4ID("trkn"), DiskID = MP4ID("disk"),
                     TmpoID = MP4ID("tmpo"), LyricsID = MP4ID("\251lyr");

// Pairs an item with a tag field. ReadItem and Write share the table, so a new row is both read
// and written.
struct TTextItem {
    TMP4AtomID ID;
    TKUBFileInfoField Field;
};

// In the order they are written; "\251" is the "©" that starts the IDs.
constexpr TTextItem TextItems[] = {
    {MP4ID("\251gen"), fiGenre},  {MP4ID("\251alb"), fiAlbum},   {MP4ID("aART"), fiAlbumArtist},
    {MP4ID("\251ART"), fiArtist}, {MP4ID("\251cmt"), fiComment}, {MP4ID("\251wrt"), fiComposer},
    {MP4ID("cprt"), fiCopyright}, {LyricsID, fiLyrics},          {MP4ID("\251nam"), fiTitle},
    {MP4ID("\251day"), fiDate},
};

bool IsM4A(TMP4Container& ARoot)
{
    TMP4Atom* atom;
    if (!ARoot.Find(MP4ID("ftyp"), atom))
        return false;
    const auto* ftyp = static_cast<TMP4AtomFTYP*>(atom);
    return ftyp->HasBrand("M4A ") || ftyp->HasBrand("M4B ") || ftyp->HasBrand("mp41") || ftyp->HasBrand("mp42");
}

TMP4AtomData* FirstData(TMP4Atom* AItem)
{
    TMP4Atom* data;
    // Null also when the "data" atom is of another class, so callers need just one check.
    return AItem->Find(DataID, data) ? dynamic_cast<TMP4AtomData*>(data) : nullptr;
}

AnsiString FreeformName(TMP4Atom* AItem)
{
    TMP4Atom* name;
    return AItem->Find(NameID, name) ? static_cast<TMP4AtomName*>(name)->Text : AnsiString();
}

// "3/12", "3", or empty, from the number and the total.
UnicodeString PairText(const AnsiString& AValue)
{
    // Two unused bytes come first, then both numbers in big-endian order: 00 00 00 03 00 0C gives
    // "3/12". A number of 0 with a total of 12 still gives "0/12".
    if (AValue.size() < 6)
        return {};
    const Cardinal number = ReadBE16(AValue.data() + 2), total = ReadBE16(AValue.data() + 4);
    if (total != 0)
        return UIntToStr(number) + u"/" + UIntToStr(total);
    return number != 0 ? UIntToStr(number) : UnicodeString();
}

// The length of an MPEG-4 descriptor at AAt, which moves past it.
size_t DescriptorLength(std::string_view AData, size_t& AAt)
{
    // Each byte adds 7 bits, and its high bit says that another follows: 80 80 80 22 is 34. Four
    // bytes at most are taken, and the end of the data stops the loop too.
    size_t length = 0;
    for (int i = 0; i < 4 && AAt < AData.size(); ++i) {
        const Byte b = Byte(AData[AAt++]);
        length = length << 7 | (b & 0x7F);
        if (!(b & 0x80))
            break;
    }
    return length;
}

// The channel configuration of an AAC stream's decoder information in the
// "esds" of its sample entry; 0 when it names none. The sample entry's own
// count says 2 for most AAC files, mono ones too.
Cardinal AACChannels(std::string_view AEntry)
{
    const size_t esds = AEntry.find("esds");
    if (esds == std::string_view::npos || esds < 4)
        return 0;
    // Skips the 4 letters and the 4 bytes of version and flags. From here on three descriptors lie
    // inside each other, with the tags 3, 4 and 5; any other tag gives up with 0.
    std::string_view data = AEntry.substr(esds + 8);
    size_t at = 0;
    if (at >= data.size() || Byte(data[at++]) != 3)
        return 0;
    // Called for its step past the length; the value is not needed.
    DescriptorLength(data, at);
    if (at + 3 > data.size())
        return 0;
    const Byte flags = Byte(data[at + 2]);
    at += 3 + (flags & 0x80 ? 2 : 0) + (flags & 0x20 ? 2 : 0);
    if (flags & 0x40)
        at += at < data.size() ? 1 + Byte(data[at]) : 0;
    if (at >= data.size() || Byte(data[at++]) != 4)
        return 0;
    DescriptorLength(data, at);
    // The decoder configuration has 13 fixed bytes in front of the descriptor nested in it.
    at += 13;
    if (at >= data.size() || Byte(data[at++]) != 5)
        return 0;
    DescriptorLength(data, at);
    if (at + 2 > data.size())
        return 0;
    // 5 bits of object type, 4 of the rate index, 4 of the channels.
    const Cardinal bits = ReadBE16(data.data() + at);
    // For 12 10 the object type is 2, the rate index 4 and the channel configuration 2. An object
    // type of 31 or a rate index of 15 inserts more bits, so the channels would no longer be at
    // this place.
    if (bits >> 11 == 31 || (bits >> 7 & 0xF) == 15)
        return 0; // escaped fields: take the sample entry's count
    return bits >> 3 & 0xF;
}

} // namespace

// --- TQEMM4AContainer --------------------------------------------------------

std::unique_ptr<TMP4Atom> TQEMM4AContainer::GetAtomClass(TMP4Atom* AParent, TMP4AtomID AID)
{
    // Applies to direct children of the root only; deeper atoms get their class from the base
    // container.
    if (AParent == this && AID != MoovID && AID != MP4ID("ftyp") && AID != MP4ID("free"))
        return std::make_unique<TQEMM4ATrackDataAtom>(AParent, AID);
    return TMP4Container::GetAtomClass(AParent, AID);
}

// --- TQEMM4ABuildHelper ------------------------------------------------------

TQEMM4ABuildHelper::TQEMM4ABuildHelper(TMP4Atom* ARoot)
{
    // Makes sure that the path down to the item list exists, adding what is absent, so the other
    // methods can use FIlst unchecked. The movie atom itself is never made up.
    TMP4Atom* moov;
    if (!ARoot->Find(MoovID, moov))
        throw EInvalidOperation(u"TQEMM4ABuildHelper: \"moov\" atom not found!");
    TMP4Atom* udta;
    if (!moov->Find(UdtaID, udta))
        udta = moov->Add(UdtaID);
    TMP4Atom* meta;
    if (!udta->Find(MetaID, meta)) {
        meta = udta->Add(MetaID);
        // A new "meta" gets its handler before the item list: 8 zero bytes, the 8 letters and 9
        // zero bytes, 25 in all.
        static_cast<TMP4AtomRaw*>(meta->Add(MP4ID("hdlr")))->Data =
            AnsiString(8, '\0') + "mdirappl" + AnsiString(9, '\0');
    }
    if (!meta->Find(IlstID, FIlst))
        FIlst = meta->Add(IlstID);
}

void TQEMM4ABuildHelper::Delete(TMP4AtomID AID)
{
    // The ID may occur more than once, so the search is repeated until it finds nothing.
    TMP4Atom* item;
    while (FIlst->Find(AID, item))
        FIlst->Delete(item);
}

TMP4AtomData* TQEMM4ABuildHelper::Add(TMP4AtomID AID)
{
    // Appends without looking for an older item of the same ID; callers run Delete first to avoid
    // duplicates.
    return static_cast<TMP4AtomData*>(FIlst->Add(AID)->Add(DataID));
}

void TQEMM4ABuildHelper::AddText(TMP4AtomID AID, const UnicodeString& AValue)
{
    // The old item goes even when the new value is empty, which is how a cleared field leaves the
    // file.
    Delete(AID);
    if (!AValue.empty())
        Add(AID)->DataSetAsUnicodeString(AValue);
}

void TQEMM4ABuildHelper::AddPair(TMP4AtomID AID, const UnicodeString& ANumber, const UnicodeString& ATotal)
{
    Delete(AID);
    // Text that is no number counts as 0. One positive value is enough to keep the item, and a
    // negative partner is stored as 0.
    const Integer number = StrToIntDef(ANumber, 0), total = StrToIntDef(ATotal, 0);
    if (number < 1 && total < 1)
        return;
    const Word n = Word(std::max(number, 0)), t = Word(std::max(total, 0));
    // Track 3 of 12 becomes 00 00 00 03 00 0C 00 00, the layout that PairText reads.
    Add(AID)->DataSetAsRaw(TMP4AtomData::dtInteger,
                           AnsiString{'\0', '\0', char(n >> 8), char(n), char(t >> 8), char(t), '\0', '\0'});
}

void TQEMM4ABuildHelper::SetFreeform(std::string_view AName, const AnsiString& AValue)
{
    for (Integer i = 0; i < FIlst->ChildCount(); ++i)
        if (TMP4Atom* item = FIlst->Child(i); item->ID == FreeformID && SameAsciiText(FreeformName(item), AName)) {
            // The indexes shift with the deletion, so the loop must end here.
            FIlst->DeleteAt(i);
            break;
        }
    // An empty value has done its work by now: the old item is gone and none replaces it.
    if (AValue.empty())
        return;
    TMP4Atom* item = FIlst->Add(FreeformID);
    static_cast<TMP4AtomName*>(item->Add(MeanID))->Text = FreeformMean;
    static_cast<TMP4AtomName*>(item->Add(NameID))->Text = AName;
    static_cast<TMP4AtomData*>(item->Add(DataID))->DataSetAsAnsiString(AValue);
}

void TQEMM4ABuildHelper::SetCover(IKUBImageContainer* AImage)
{
    // A null image and one without data both mean removal.
    const bool hasImage = AImage && AImage->GetDataSize() > 0;
    TMP4Atom* item;
    if (!FIlst->Find(CovrID, item)) {
        if (hasImage)
            item = FIlst->Add(CovrID);
        else
            return;
    }
    // The album art is the first "data" atom of the item. Further ones are other pictures and
    // stay, both on replacing and on removing.
    TMP4AtomData* first = FirstData(item);
    if (!hasImage) {
        if (first)
            item->Delete(first);
        // The item itself goes only when no picture is left in it.
        if (!FirstData(item))
            FIlst->Delete(item);
        return;
    }
    // An item without a picture gets one at the front, where FirstData will find it on the next
    // read.
    if (!first)
        first = static_cast<TMP4AtomData*>(item->Insert(std::make_unique<TMP4AtomData>(item, DataID), 0));
    first->DataSetAsRaw(TMP4AtomData::dtJPEG,
                        AnsiString(static_cast<const char*>(AImage->GetDataPtr()), size_t(AImage->GetDataSize())));
}

// --- TQEMTagM4A --------------------------------------------------------------

TQEMTagM4A::TQEMTagM4A()
{
    TagName = u"M4A";
    Attributes = {atoPlacedAtFileBeginning, atoAdditionalFields, atoImageField};
}

void TQEMTagM4A::Read(TMP4Atom* AIlst)
{
    for (Integer i = 0; i < AIlst->ChildCount(); ++i) {
        TMP4Atom* item = AIlst->Child(i);
        if (TMP4AtomData* data = FirstData(item)) {
            // Sums up over the items that hold data, so Load resets TagSize before it calls Read.
            TagSize += Integer(item->Size);
            ReadItem(item, data);
        }
    }
}

void TQEMTagM4A::ReadItem(TMP4Atom* AItem, TMP4AtomData* AData)
{
    // The text items are tried first; the switch below sees only IDs that are not in the table.
    for (const TTextItem& text : TextItems)
        if (AItem->ID == text.ID) {
            const UnicodeString value = AData->DataGetAsUnicodeString();
            SetFieldText(text.Field, text.ID == LyricsID ? NormalizeLines(value, false) : value);
            return;
        }
    switch (AItem->ID) {
    // The stored number is one above the genre index: 18 asks for genre 17.
    case GnreID: SetGenre(GetGenreName(AData->DataGetAsInteger() - 1)); break;
    case TrknID: SetTrack(PairText(AData->Value)); break;
    case DiskID: SetDisk(PairText(AData->Value)); break;
    // Limited to what SmallInt holds: 40000 becomes 32767, a negative tempo 0.
    case TmpoID: SetBPM(SmallInt(std::clamp(AData->DataGetAsInteger(), 0, 32767))); break;
    case CovrID: {
        auto* container = New<TKUBImageContainer>();
        TComPtr<IKUBImageContainer> art(static_cast<IKUBImageContainer*>(container));
        container->GetData()->WriteBuffer(AData->Value.data(), Int64(AData->Value.size()));
        SetAlbumArt(art.Get());
        break;
    }
    case FreeformID: {
        // Items with other names are ignored here but survive a save, as Write replaces only the
        // names it knows.
        const AnsiString name = FreeformName(AItem);
        const UnicodeString value = AData->DataGetAsUnicodeString();
        if (SameAsciiText(name, "replaygain_track_gain"))
            SetTrackGain(TextToFloat(value));
        else if (SameAsciiText(name, "replaygain_track_peak"))
            SetTrackPeak(TextToFloat(value));
        else if (SameAsciiText(name, "replaygain_album_gain"))
            SetAlbumGain(TextToFloat(value));
        else if (SameAsciiText(name, "replaygain_album_peak"))
            SetAlbumPeak(TextToFloat(value));
        else if (SameAsciiText(name, "WWW"))
            SetLink(value);
        else if (SameAsciiText(name, "PUBLISHER"))
            SetPublisher(value);
        break;
    }
    }
}

void TQEMTagM4A::Write(TMP4Atom* ARoot) const
{
    if (Deleted) {
        // Removes the whole "meta" atom, with items that the tag never read; other children of
        // "udta" stay.
        ARoot->DeletePath({MoovID, UdtaID, MetaID});
        return;
    }
    TQEMM4ABuildHelper items(ARoot);
    // The genre is written as text from the table, so the numeric form is dropped, or an old
    // number would stay beside the new text.
    items.Delete(GnreID);
    for (const TTextItem& text : TextItems)
        items.AddText(text.ID, UnicodeString(GetFieldText(text.Field)));
    items.AddPair(DiskID, DiskNumber(), DiskTotal());
    items.AddPair(TrknID, TrackNumber(), TrackTotal());
    items.Delete(TmpoID);
    // A tempo of 0 or less means none, and the old item is already deleted.
    if (BPM() > 0)
        items.Add(TmpoID)->DataSetAsWord(Word(BPM()));
    items.SetFreeform("replaygain_album_gain", GainToTextA(AlbumGain()));
    items.SetFreeform("replaygain_album_peak", PeakToTextA(AlbumPeak()));
    items.SetFreeform("replaygain_track_gain", GainToTextA(TrackGain()));
    items.SetFreeform("replaygain_track_peak", PeakToTextA(TrackPeak()));
    items.SetFreeform("WWW", StringToUtf8(Link()));
    items.SetFreeform("PUBLISHER", StringToUtf8(Publisher()));
    items.SetCover(AlbumArt());
}

// --- TQEMTagsContainerM4A ----------------------------------------------------

const TQEMTagsContainerClass TQEMTagsContainerM4A::ClassInfo{u"TQEMTagsContainerM4A",
                                                             [] { return new TQEMTagsContainerM4A(&ClassInfo); },
                                                             {tcaCanCheckByContent},
                                                             u"*.m4a;*.mp4;*.m4b;*.m4r;"};

TQEMTagsContainerM4A::TQEMTagsContainerM4A(const TQEMTagsContainerClass* AClass) : TQEMTagsContainer(AClass)
{
    FTag = AddTag<TQEMTagM4A>();
}

bool TQEMTagsContainerM4A::Load(TStream* AStream)
{
    TQEMM4AContainer root;
    if (!root.Load(AStream) || !IsM4A(root))
        return false;
    FTag->Clear();
    // Read adds to this value, so a second Load would otherwise count the items twice.
    FTag->TagSize = 0;
    TMP4Atom* atom;
    // An atom whose size does not fit ends the list; in front of the movie
    // atom it hides everything the file is.
    if (!root.Find(MoovID, atom) && root.ChildCount() > 0 &&
        root.Child(root.ChildCount() - 1)->Position + root.Child(root.ChildCount() - 1)->Size < AStream->Size())
        throw EInvalidOperation(u"A damaged atom in front of the movie atom (\"moov\") ends the file's atoms");
    // Must come before ReadTrack, which ends by calculating the bitrate from StreamInfo. Without
    // an "mdat" atom the size of the whole stream stands in.
    StreamInfo.Size = root.Find(MP4ID("mdat"), atom) ? atom->Size : AStream->Size();
    if (root.Find(MoovID, atom)) {
        ReadTrack(atom);
        if (atom->FindPath({UdtaID, MetaID, IlstID}, atom))
            FTag->Read(atom);
    }
    // A file with an accepted brand counts as loaded even if it has no item list or no audio
    // track.
    return true;
}

void TQEMTagsContainerM4A::ReadTrack(TMP4Atom* AMoov)
{
    // The first track with a usable AAC or ALAC description ends the search; video and other
    // tracks are passed over.
    for (Integer i = 0; i < AMoov->ChildCount(); ++i) {
        TMP4Atom *mdhd, *stsd;
        if (AMoov->Child(i)->ID != TrakID || !AMoov->Child(i)->FindPath({MdiaID, MP4ID("mdhd")}, mdhd) ||
            !AMoov->Child(i)->FindPath({MdiaID, MinfID, StblID, MP4ID("stsd")}, stsd))
            continue;
        const auto* header = dynamic_cast<TMP4AtomRaw*>(mdhd);
        const auto* entries = dynamic_cast<TMP4AtomRaw*>(stsd);
        if (!header || !entries)
            continue;
        // The first entry's size covers its header, and for audio the fields read.
        const AnsiString& d = entries->Data;
        // Bytes 4 to 7 hold the number of entries and the first entry starts at 8 with its size
        // and format. With 100 bytes of data that entry may state 92 at most. The check runs for
        // tracks of every format, so a damaged video track fails the load too.
        if (d.size() >= 12 && ReadBE32(d.data() + 4) > 0) {
            const Cardinal format = d.size() >= 16 ? ReadBE32(d.data() + 12) : 0;
            const Cardinal least = format == MP4ID("mp4a") || format == MP4ID("alac") ? 36 : 8;
            if (const Cardinal size = ReadBE32(d.data() + 8); size < least || size > d.size() - 8)
                throw EInvalidOperation(u"The sample description of a track states a size its atom does not hold");
        }
        // The channel count lies in bytes 32 and 33, so 34 bytes are needed.
        if (d.size() < 34)
            continue;
        const AnsiString& h = header->Data;
        const Cardinal format = ReadBE32(entries->Data.data() + 12);
        // Version 1 of the media header has 64-bit times and needs 32 bytes; otherwise 20 are
        // enough.
        if ((format != MP4ID("mp4a") && format != MP4ID("alac")) || h.empty() || h.size() < (h[0] == 1 ? 32u : 20u))
            continue;
        const bool wide = h[0] == 1;
        // The time scale serves as the sample rate, and the duration is in the same units, so it
        // can be passed on as a number of samples.
        StreamInfo.SampleRate = ReadBE32(h.data() + (wide ? 20 : 12));
        const Int64 duration = wide ? Int64(UInt64(ReadBE32(h.data() + 24)) << 32 | ReadBE32(h.data() + 28))
                                    : Int64(ReadBE32(h.data() + 16));
        TKUBStreamInfoUtils::CalcDuration(StreamInfo, duration);
        StreamInfo.Channels = ReadBE16(entries->Data.data() + 32);
        // The 8 bytes in front of the first entry are cut off. Only a configuration from 1 to 7
        // replaces the count set above; ALAC keeps the entry's own.
        if (const Cardinal channels = format == MP4ID("mp4a") ? AACChannels(std::string_view(entries->Data).substr(8)) : 0;
            channels > 0 && channels < 8)
            StreamInfo.Channels = channels;
        StreamInfo.Codec = format == MP4ID("mp4a") ? u"AAC" : u"ALAC";
        TKUBStreamInfoUtils::CalcBitrate(StreamInfo);
        return;
    }
}

bool TQEMTagsContainerM4A::Save(TStream* AStream, TQEMFileEdits& AEdits)
{
    // The file is parsed afresh, so positions and sizes are those of the stream being saved and
    // not of an earlier Load.
    TQEMM4AContainer root;
    TMP4Atom *moov, *mdat;
    if (!root.Load(AStream) || !IsM4A(root) || !root.Find(MoovID, moov) || !root.Find(MP4ID("mdat"), mdat))
        return false;
    const Int64 position = moov->Position;
    // Only audio behind the movie atom moves when that atom changes its size; audio in front keeps
    // its offsets.
    const bool audioBehind = mdat->Position > position;
    TQEMM4AContainer tree;
    Int64 oldSize = moov->Size;
    // The atom changes its owner but not its address, so moov is still valid for the offset tables
    // below.
    tree.Insert(root.Extract(moov));
    // The 'free' atoms right behind it belong to the region, so the reserve
    // an earlier save left there takes later growth.
    for (Integer i = 0; i < root.ChildCount();)
        if (TMP4Atom* free = root.Child(i); free->ID == MP4ID("free") && free->Position == position + oldSize) {
            // The region grows with each atom taken, so a run is followed: with "moov" at 1000 and
            // 500 bytes long, a free atom of 200 at 1500 makes one at 1700 match next.
            oldSize += free->Size;
            tree.Insert(root.Extract(free));
        } else
            ++i;
    FTag->Write(&tree);
    // Positive when the tree became smaller, negative when it grew. The tag must have been written
    // by now, or the size would be the old one.
    Int64 shrunk = oldSize - tree.CalculateSize();
    // Covers growth as well, since a negative value is below the limit. The result replaces shrunk
    // as the distance by which the audio still moves; 0 leaves the offsets alone.
    if (shrunk < KeepSizeBelow)
        shrunk = TMP4Container::AdjustPadding(&tree, oldSize);
    if (audioBehind && shrunk != 0)
        for (Integer i = 0; i < moov->ChildCount(); ++i) {
            TMP4Atom* table;
            if (moov->Child(i)->ID == TrakID && moov->Child(i)->FindPath({MdiaID, MinfID, StblID}, table))
                for (Integer j = 0; j < table->ChildCount(); ++j)
                    if (auto* offsets = dynamic_cast<TMP4AtomSTCO*>(table->Child(j)))
                        offsets->AdjustOffsets(-shrunk);
        }
    TMemoryStream bytes;
    // Comes after the offsets are corrected, as the tables are part of the bytes written here.
    tree.Save(&bytes);
    // Replaces the old movie atom together with the free atoms taken in; oldSize counts both.
    AEdits.push_back({position, oldSize, AnsiString(static_cast<const char*>(bytes.Memory()), size_t(bytes.Size()))});
    return true;
}

const TUnit QEMFileFormatsM4AUnit = {"v3.QEM.FileFormats.M4A",
                                     [] {
                                         TagsManager()->RegisterContainer(&TQEMTagsContainerM4A::ClassInfo);
                                         // The tag is registered by name as well, under the text
                                         // that the constructor of TQEMTagM4A puts in TagName.
                                         TagsManager()->RegisterTag(u"M4A");
                                     },
                                     nullptr};

} // namespace v3
