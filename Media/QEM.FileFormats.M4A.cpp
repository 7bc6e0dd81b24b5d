/*
 * Reads and writes the tags, chapters and stream parameters of MPEG-4 audio files, chapters being
 * read only. Loading and saving each parse the file into an atom tree of their own and refuse it
 * unless its major brand is a known one. The reader takes the first audio track and fills the
 * container's record from the item list and "Xtra". The writer cuts the tree down to "moov" and
 * the free space behind it, rebuilds the tag atoms through the tags builder, fits the result to
 * the old size where it can, and returns it as one edit, moving the chunk offsets if the audio
 * data shifts.
 */
#include "Media/QEM.FileFormats.M4A.h"

#include <cmath>

#include "Media/QEM.Core.Genres.h"
#include "NUX/Graphics/KUB.Images.h"
#include "platform/os/CodePages.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/NumberText.h"
#include "platform/rtl/RtlMath.h"
#include "platform/rtl/StringUtils.h"

IMPLEMENT_CLASS(TQEMTagM4A)
IMPLEMENT_CLASS(TQEMM4AAtomTrackData)
IMPLEMENT_CLASS(TQEMM4AAtomXtra)
IMPLEMENT_CLASS(TQEMM4AContainer)
IMPLEMENT_CLASS(TQEMTagsContainerM4A)

namespace {

constexpr TMP4AtomID M4AMoov = MP4AtomID("moov"), M4AUdta = MP4AtomID("udta"), M4AMeta = MP4AtomID("meta"),
                     M4AIlst = MP4AtomID("ilst"), M4AData = MP4AtomID("data"), M4AFree = MP4AtomID("free"),
                     M4AMdat = MP4AtomID("mdat"), M4AXtra = MP4AtomID("Xtra"), M4AFreeform = MP4AtomID("----"),
                     M4ACovr = MP4AtomID("covr"), M4AGnre = MP4AtomID("gnre"), M4ADisk = MP4AtomID("disk"),
                     M4ATrkn = MP4AtomID("trkn");
// The "Xtra" entry that holds the rating; ReadXtra and UpdateXtra both look it up by this name.
constexpr const char* M4ARatingName = "WM/SharedUserRating";
// A text sample: a 16-bit length and at most that many bytes.
constexpr Int64 M4AMaxChapterSample = 65537;
// A tree that shrank by this much makes the file smaller instead of padding.
constexpr Int64 M4AMaxPaddingGain = 102400;

template <class T>
TMP4Atom* M4ACreateAtom(TMP4Atom* AParent)
{
    // Turns a constructor into a plain function, so that GetAtomClass can return the choice of a
    // class as a value.
    return new T(AParent);
}

// The item types ('\xA9' is the copyright sign of the item names).
struct TM4AItem {
    // An atom identifier in M4AItems, the text of the "name" atom in M4AFreeformItems.
    const char* ID;
    const char16_t* Property;
    // Whether a further item of the same kind is appended to the value or takes its place.
    bool Multiple;
};
// The literals are split after "\xA9" because a hex escape takes in all hex digits that follow: in
// "\xA9alb" the "a" would become part of the number. Both genre items lead to the same property.
constexpr TM4AItem M4AItems[] = {
    {"\xA9" "alb", u"Album", true}, {"tmpo", u"BPM", false}, {"aART", u"AlbumArtist", true},
    {"\xA9" "ART", u"Artist", true}, {"\xA9" "cmt", u"Comment", false}, {"\xA9" "wrt", u"Composer", true},
    {"cprt", u"Copyright", true}, {"\xA9" "gen", u"Genre", true}, {"gnre", u"Genre", true},
    {"disk", u"Disk", false}, {"trkn", u"Track", false}, {"\xA9" "lyr", u"Lyrics", false},
    {"lyrt", u"Lyricist", true}, {"\xA9" "nam", u"Title", false}, {"\xA9" "day", u"Date", false},
    {"mood", u"Mood", false}, {"cpil", u"PartOfCompilation", false}, {"cat#", u"Catalog", false},
    {"\xA9" "con", u"Conductor", true},
};
constexpr TM4AItem M4AFreeformItems[] = {
    {"WWW", u"Link", false}, {"PUBLISHER", u"Publisher", true}, {"ENCODEDBY", u"EncodedBy", false},
    {"ISRC", u"ISRC", false},
};

// Holds the map from file items to tag properties that the reader and the writer share. Ordinary
// items are keyed by identifier as a number, freeform ones by name.
class TM4AFiler : public TQEMTagMappedFiler {
public:
    TM4AFiler(TQEMTag* ATag, TStream* AStream, TMP4Container* AContainer)
        : TQEMTagMappedFiler(ATag, AStream), FContainer(AContainer)
    {
        for (const TM4AItem& item : M4AItems)
            Map(static_cast<Integer>(MP4AtomID(item.ID)), item.Property, item.Multiple);
        for (const TM4AItem& item : M4AFreeformItems)
            Map(item.ID, item.Property, item.Multiple);
    }

protected:
    TMP4Container* FContainer;
};

TMP4AtomData* M4AFirstData(TMP4Atom* AItem)
{
    TMP4Atom* data;
    // Nil both when the item has no "data" child and when that child is of another class, so
    // callers need a single test.
    return AItem->Find(M4AData, data) ? dynamic_cast<TMP4AtomData*>(data) : nullptr;
}

UnicodeString M4ATwoDigits(Word AValue)
{
    // 3 gives "03" and 12 gives "12".
    return AValue < 10 ? u"0" + IntToStr(AValue) : IntToStr(AValue);
}

// A chapter title by its BOM; without one UTF-8 where the ANSI page is a
// single-byte one.
UnicodeString M4ADecodeChapterText(std::string_view AText)
{
    if (AText.size() >= 3 && AText.substr(0, 3) == "\xEF\xBB\xBF")
        return Utf8ToString(AText.substr(3));
    if (AText.size() >= 2 && (AText.substr(0, 2) == "\xFF\xFE" || AText.substr(0, 2) == "\xFE\xFF")) {
        const bool bigEndian = AText[0] == '\xFE';
        UnicodeString s;
        // Goes by pairs, so an odd byte at the end is dropped. FE FF 00 41 gives "A", as does FF
        // FE 41 00.
        for (size_t i = 2; i + 1 < AText.size(); i += 2) {
            const auto a = static_cast<unsigned char>(AText[i]), b = static_cast<unsigned char>(AText[i + 1]);
            s += static_cast<char16_t>(bigEndian ? (a << 8 | b) : (b << 8 | a));
        }
        return s;
    }
    if (CodePageMaxCharSize(DefaultSystemCodePage()) == 1 && QEMIsValidUtf8(AText))
        return Utf8ToString(AText);
    return AnsiToUnicode(AText);
}

// Fills the tags container from a parsed tree. The tracks are collected on construction, and the
// tree must outlive the reader.
class TM4AReader : public TM4AFiler {
public:
    TM4AReader(TQEMTagsContainerM4A* ATags, TStream* AStream, TMP4Container* AContainer)
        : TM4AFiler(ATags->Info(), AStream, AContainer), FTags(ATags), FTracks(AContainer->ReadTracks())
    {
    }

    // False only when there is no audio track, such as in a file with nothing but video. Missing
    // tags or chapters do not make it fail.
    bool Parse()
    {
        TMP4Track* audio = nullptr;
        for (auto& track : FTracks)
            if (track->Type() == ttAudio) {
                audio = track.get();
                break;
            }
        if (!audio)
            return false;
        // Must come before the chapters: the last chapter ends at the duration found here.
        ReadStreamInfo(audio);
        ReadChapters(audio);
        TMP4Atom* atom;
        if (FContainer->Find({M4AMoov, M4AUdta, M4AMeta, M4AIlst}, atom))
            ReadItems(atom);
        if (FContainer->Find({M4AMoov, M4AUdta, M4AXtra}, atom))
            if (auto* xtra = dynamic_cast<TQEMM4AAtomXtra*>(atom))
                ReadXtra(xtra);
        return true;
    }

private:
    void ReadStreamInfo(TMP4Track* ATrack)
    {
        TKUBStreamInfo& info = FTags->FileInfo;
        TMP4Atom* mdat;
        // Without an "mdat" atom the size of the whole stream, set by DoLoad, stands.
        if (FContainer->Find(M4AMdat, mdat))
            info.Size = mdat->Size();
        info.Codec = ATrack->Codec();
        info.Channels = ATrack->Channels();
        info.SampleRate = ATrack->SampleRate();
        info.Duration = TKUBStreamInfoUtils::CalcDuration(std::max<Int64>(ATrack->Samples(), 0), ATrack->SampleRate());
        info.BitRate = TKUBStreamInfoUtils::CalcBitrate(info.Size, info.Duration);
    }

    void ReadChapters(TMP4Track* AAudio)
    {
        TKUBChapters& chapters = FTags->Chapters();
        try {
            TMP4Atom* chpl;
            // A "chpl" list takes precedence: once one is found, the chapter text track is not
            // tried, even if the list turns out to be empty.
            if (FContainer->Find({M4AMoov, M4AUdta, MP4AtomID("chpl")}, chpl)) {
                auto* raw = dynamic_cast<TMP4AtomRaw*>(chpl);
                if (!raw)
                    return;
                TMP4ContentReader r(raw->Data(), 5);
                // An entry takes at least 9 bytes: 8 for the start time and 1 for the length of
                // the title.
                const Cardinal count = r.Count(9);
                for (Cardinal i = 0; i < count; ++i) {
                    const UInt64 start = r.U64();
                    const std::string_view title = r.Bytes(r.U8());
                    // Start times are in units of 100 nanoseconds: 25000000 is 2.5 seconds. The
                    // finish of -1 is a placeholder until the loop below.
                    chapters.Add(title, static_cast<double>(start) / 10000000.0, -1);
                }
                // Each chapter ends where the next one starts, and the last at the duration,
                // turned from milliseconds into seconds. Starts of 0 and 60 in a file of 180000 ms
                // give ends of 60 and 180.
                for (Integer i = 0; i < chapters.Count(); ++i)
                    chapters.Items(i)->SetTimeFinish(i + 1 < chapters.Count() ? chapters.Items(i + 1)->TimeStart()
                                                                             : FTags->FileInfo.Duration / 1000.0);
                return;
            }
            for (auto& track : FTracks)
                if (track->ID() == AAudio->ChapterID() && track->Type() == ttText) {
                    ReadTextChapters(track.get());
                    return;
                }
        } catch (const std::exception&) {
            // What was read before the damage stays.
        }
    }

    void ReadTextChapters(TMP4Track* ATrack)
    {
        TMP4TrackSeekTable table(ATrack);
        // The track's time units per second, by which the times below are divided; hence the test
        // for zero.
        const double scale = ATrack->SampleRate();
        if (scale <= 0)
            return;
        std::string buffer;
        Int64 time = 0;
        for (Integer i = 0; i < table.GetNumOfSamples(); ++i) {
            // Samples are found by time, not by index: each lookup uses the end of the sample
            // before it, so time must be moved on in every round.
            const TMP4SampleID id = table.GetSampleId(time, true);
            Int64 start, duration;
            table.GetSampleTimes(id, start, duration);
            table.ReadSample(FStream, id, buffer, M4AMaxChapterSample);
            TMP4ContentReader r(buffer);
            const Word length = r.U16();
            // A title longer than its sample ends the reading; the chapters added so far stay.
            if (length > r.Remaining())
                return;
            FTags->Chapters().Add(M4ADecodeChapterText(r.Bytes(length)), start / scale, (start + duration) / scale);
            time = start + duration;
        }
    }

    void SetMapped(const TQEMFieldMapItem& AItem, const UnicodeString& AValue)
    {
        // The setting lasts from one field to the next, so it is set anew before each value.
        AppendFieldValues = AItem.MultipleValues;
        SetFieldValue(AItem, AValue);
    }

    void ReadItems(TMP4Atom* AList)
    {
        TQEMTag* tag = FTag;
        tag->BeginUpdate();
        for (Integer i = 0; i < AList->ChildAtomCount(); ++i) {
            TMP4Atom* item = AList->ChildAtom(i);
            // Just the first "data" child of an item is read; an item without one is skipped and
            // not counted in the tag size.
            TMP4AtomData* data = M4AFirstData(item);
            if (!data)
                continue;
            tag->SetTagSize(tag->TagSize() + static_cast<Cardinal>(data->Size()));
            const TQEMFieldMapItem* mapped;
            // Freeform items share one identifier, so they are told apart by their "name" child;
            // nameless or unmapped ones are ignored.
            if (item->ID() == M4AFreeform) {
                const std::string name = M4AFreeformName(item);
                if (!name.empty() && FMap.Find(name, mapped))
                    SetMapped(*mapped, data->DataGetAsUnicodeString());
            } else if (item->ID() == M4ACovr) {
                TBytesStream picture(TBytes(data->Data().begin(), data->Data().end()));
                tag->SetAlbumArt(TComPtr<IKUBImageContainer>(New<TKUBImageContainer>(&picture)).Get());
            } else if (FMap.Find(static_cast<Integer>(item->ID()), mapped)) {
                SetMapped(*mapped, ItemText(item->ID(), data));
            }
        }
        tag->EndUpdate();
    }

    static UnicodeString ItemText(TMP4AtomID AID, TMP4AtomData* AData)
    {
        if (AID == M4AGnre) {
            // Genre numbers in the file start at 1: a stored 1 is index 0. A number outside the
            // table gives an empty text.
            const Integer index = AData->DataGetAsInteger() - 1;
            return index >= 0 && index < QEMGenreCount ? GenreNameByIndex(index) : UnicodeString();
        }
        if (AID == M4ADisk || AID == M4ATrkn) {
            std::string bytes = AData->Data();
            // Padding with zeros lets a short value read as "no total" instead of running out of
            // data. The number stands at byte 2 and the total at byte 4: 00 00 00 03 00 0C gives
            // "03/12", and with a total of 0 just "03".
            bytes.resize(std::max<size_t>(bytes.size(), 6), '\0');
            TMP4ContentReader r(bytes, 2);
            const Word number = r.U16(), total = r.U16();
            if (total != 0)
                return M4ATwoDigits(number) + u"/" + M4ATwoDigits(total);
            return number != 0 ? M4ATwoDigits(number) : UnicodeString();
        }
        return AData->DataGetAsUnicodeString();
    }

    void ReadXtra(TQEMM4AAtomXtra* AXtra)
    {
        if (TQEMM4AAtomXtraItem* item = AXtra->FindByName(M4ARatingName))
            if (item->Value.size() > 10)
                FTag->SetRating(static_cast<Integer>(Round(static_cast<Byte>(item->Value[10]) / 25.0)) + 1);
    }

    TQEMTagsContainerM4A* FTags;
    TMP4Tracks FTracks;
};

// Adds ADelta to every offset of a 64-bit chunk offset table (raw atom).
void M4AAdjustCo64(TMP4AtomRaw* AAtom, Int64 ADelta)
{
    std::string& data = AAtom->Data();
    // The table starts with 4 bytes of version and flags and a 4-byte count, so the entries begin
    // at byte 8.
    TMP4ContentReader reader(data, 4);
    const Cardinal count = reader.Count(8);
    for (Cardinal i = 0; i < count; ++i) {
        const size_t at = 8 + size_t(i) * 8;
        // A negative ADelta wraps when cast, and the unsigned sum wraps back: 5000 with -100 gives
        // 4900.
        const UInt64 offset = TMP4ContentReader(data, at).U64() + static_cast<UInt64>(ADelta);
        std::string bytes;
        MP4PutBE64(bytes, offset);
        // Eight bytes replace eight, so the entries behind keep their places.
        data.replace(at, 8, bytes);
    }
}

// Turns the tag into one edit of the file. Build takes the tree apart as it goes, so a tree serves
// for one save.
class TM4AWriter : public TM4AFiler {
public:
    using TM4AFiler::TM4AFiler;

    bool Build(TQEMFileEdits& AEdits)
    {
        TMP4Atom *mdat, *moov;
        if (!FContainer->Find(M4AMdat, mdat) || !FContainer->Find(M4AMoov, moov))
            return false;
        // Both positions are taken now: "mdat" is deleted from the tree below, and its pointer
        // must not be used after that.
        const Int64 mdatPosition = mdat->Position();
        const Int64 moovPosition = moov->Position();
        // The region: 'moov' and the run of 'free' atoms right behind it.
        while (FContainer->ChildAtom(0) != moov)
            FContainer->Delete(0);
        Integer last = 0;
        // Stops at the first atom that is not "free" and at one that was skipped while reading.
        while (last + 1 < FContainer->ChildAtomCount() && FContainer->ChildAtom(last + 1)->ID() == M4AFree &&
               !FContainer->ChildAtom(last + 1)->Skipped())
            ++last;
        while (FContainer->ChildAtomCount() > last + 1)
            FContainer->Delete(last + 1);
        // As the file has it: the tree recomputes what it dropped while reading.
        const TMP4Atom* lastKept = FContainer->ChildAtom(last);
        // Measured from the start of "moov" to the end of the last atom kept: 5000 bytes of "moov"
        // and 1000 of "free" make 6000.
        const Int64 oldSize = lastKept->Position() + lastKept->Size() - moovPosition;

        BuildTags();

        // Positive when the new tree is smaller. Below the limit the padding is adjusted to reach
        // the old size, and diff becomes the difference that is left.
        Int64 diff = oldSize - FContainer->CalculateSize();
        if (diff < M4AMaxPaddingGain)
            diff = FContainer->AdjustPadding(oldSize);
        // Audio data behind the region moves by the opposite of diff: a region 300 bytes larger
        // has a diff of -300, and the offsets grow by 300. Data in front of "moov" does not move.
        // This has to happen before the tree is saved.
        if (diff != 0 && moovPosition < mdatPosition)
            AdjustChunkOffsets(-diff);

        TMemoryStream region;
        FContainer->Save(&region);
        AEdits.push_back({moovPosition, oldSize,
                          std::string(static_cast<const char*>(region.Memory()), static_cast<size_t>(region.Size()))});
        return true;
    }

private:
    void AdjustChunkOffsets(Int64 ADelta)
    {
        TMP4Atom* moov;
        FContainer->Find(M4AMoov, moov);
        const TMP4AtomID mdia = MP4AtomID("mdia"), minf = MP4AtomID("minf"), stbl = MP4AtomID("stbl");
        // Goes through every track, not just the audio one, since a chapter track's offsets shift
        // as well.
        for (Integer i = 0; i < moov->ChildAtomCount(); ++i) {
            TMP4Atom* trak = moov->ChildAtom(i);
            if (trak->ID() != MP4AtomID("trak"))
                continue;
            TMP4Atom* table;
            // A track keeps its offsets in a 32-bit "stco" or a 64-bit "co64" table; whichever is
            // there gets adjusted.
            if (trak->Find({mdia, minf, stbl, MP4AtomID("stco")}, table))
                if (auto* stco = dynamic_cast<TMP4AtomSTCO*>(table))
                    stco->AdjustOffsets(ADelta);
            if (trak->Find({mdia, minf, stbl, MP4AtomID("co64")}, table))
                if (auto* co64 = dynamic_cast<TMP4AtomRaw*>(table))
                    M4AAdjustCo64(co64, ADelta);
        }
    }

    void BuildTags()
    {
        if (FTag->DeleteTagOnSaving()) {
            // Other children of "udta", such as a "chpl" chapter list, stay in the file.
            FContainer->Delete({M4AMoov, M4AUdta, M4AMeta});
            FContainer->Delete({M4AMoov, M4AUdta, M4AXtra});
            return;
        }
        // Creates the path down to the item list if the file lacks it. Each call below first
        // removes the old items of its kind, so an emptied field leaves no old value, while items
        // not named here are kept.
        TQEMM4ATagsBuilder b(FContainer);
        const TQEMTag* t = FTag;
        b.AddGenre(t->Genre());
        b.AddText(MP4AtomID("\xA9" "alb"), t->Album(), true);
        b.AddText(MP4AtomID("aART"), t->AlbumArtist(), true);
        b.AddText(MP4AtomID("\xA9" "ART"), t->Artist(), true);
        b.AddText(MP4AtomID("\xA9" "cmt"), t->Comment(), false);
        b.AddText(MP4AtomID("\xA9" "wrt"), t->Composer(), true);
        b.AddText(MP4AtomID("cprt"), t->Copyright(), true);
        b.AddText(MP4AtomID("\xA9" "lyr"), t->Lyrics(), false);
        b.AddText(MP4AtomID("lyrt"), t->Lyricist(), true);
        b.AddText(MP4AtomID("\xA9" "nam"), t->Title(), false);
        b.AddText(MP4AtomID("\xA9" "day"), t->Date(), false);
        b.AddText(MP4AtomID("mood"), t->Mood(), false);
        b.AddText(MP4AtomID("cat#"), t->Catalog(), false);
        b.AddText(MP4AtomID("\xA9" "con"), t->Conductor(), true);
        b.AddIndex(M4ADisk, t->DiskNumber(), t->DiskTotal());
        b.AddIndex(M4ATrkn, t->TrackNumber(), t->TrackTotal());
        b.AddByte(MP4AtomID("cpil"), t->PartOfCompilation() ? 1 : 0);
        // Negative values count as 0, for which AddWord writes no item.
        b.AddWord(MP4AtomID("tmpo"), static_cast<Word>(std::max<Integer>(t->BPM(), 0)));
        b.AddCustom("replaygain_album_gain", t->AlbumGain(), false);
        b.AddCustom("replaygain_album_peak", t->AlbumPeak(), false);
        b.AddCustom("replaygain_track_gain", t->TrackGain(), false);
        b.AddCustom("replaygain_track_peak", t->TrackPeak(), false);
        b.AddCustom("WWW", t->Link(), true);
        b.AddCustom("PUBLISHER", t->Publisher(), true);
        b.AddCustom("ENCODEDBY", t->EncodedBy(), false);
        b.AddCustom("ISRC", t->ISRC(), false);
        b.AddAlbumArt(FTag->AlbumArt());
        UpdateXtra();
    }

    void UpdateXtra()
    {
        TMP4Atom *moov, *udta, *atom;
        if (!FContainer->Find(M4AMoov, moov))
            throw Exception(u"TQEMM4AWriter: \"moov\" atom was not found!");
        if (!moov->Find(M4AUdta, udta))
            udta = moov->Add(M4AUdta);
        if (!udta->Find(M4AXtra, atom))
            atom = udta->Add(M4AXtra);
        auto* xtra = dynamic_cast<TQEMM4AAtomXtra*>(atom);
        if (!xtra)
            return;
        if (FTag->Rating() < 1) {
            xtra->Remove(M4ARatingName);
        } else {
            TQEMM4AAtomXtraItem* item = xtra->FindByName(M4ARatingName);
            if (!item) {
                xtra->Items().push_back({M4ARatingName, {}});
                // Points into the vector, so nothing may be added to it until the value is stored.
                item = &xtra->Items().back();
            }
            std::string value;
            MP4PutBE32(value, 1);
            MP4PutBE32(value, 14);
            MP4PutBE16(value, 19);
            // Ratings 1 to 5 become 0, 25, 50, 75 and 99, the last one clamped from 100; ReadXtra
            // turns them back into the same ratings. This byte has to stay at index 10.
            value += static_cast<char>(std::clamp((FTag->Rating() - 1) * 25, 0, 99));
            value.append(7, '\0');
            item->Value = value;
        }
        // Also takes away an atom that was added above just to be looked at, so no empty "Xtra" is
        // written.
        if (xtra->Items().empty())
            udta->Delete(xtra);
    }
};

// The tree of a file of an accepted brand; nil otherwise.
std::unique_ptr<TQEMM4AContainer> M4ALoadContainer(TStream* AStream)
{
    auto container = std::make_unique<TQEMM4AContainer>();
    AStream->SetPosition(0);
    container->Load(AStream);
    TMP4Atom* atom;
    if (!container->Find(MP4AtomID("ftyp"), atom))
        return nullptr;
    // Only the major brand counts; the compatible brands are not looked at. The cast relies on the
    // container creating this class for "ftyp".
    const TMP4AtomID brand = static_cast<TMP4AtomFTYP*>(atom)->MajorBrand();
    for (const char* accepted : {"M4A ", "M4B ", "mp41", "mp42", "isom"})
        if (brand == MP4AtomID(accepted))
            return container;
    return nullptr;
}

} // namespace

std::string M4AFreeformName(TMP4Atom* AItem)
{
    TMP4Atom* name;
    // An item without a usable name gives an empty string, which ReadItems skips.
    if (!AItem->Find(MP4AtomID("name"), name))
        return {};
    auto* atom = dynamic_cast<TMP4AtomName*>(name);
    return atom ? atom->Value() : std::string();
}

// --- Atoms ----------------------------------------------------------------------------

void TQEMM4AAtomXtra::Clear()
{
    inherited::Clear();
    FItems.clear();
}

TQEMM4AAtomXtraItem* TQEMM4AAtomXtra::FindByName(std::string_view AName)
{
    // The pointer returned leads into the vector and is good only until entries are added or
    // removed.
    for (TQEMM4AAtomXtraItem& item : FItems)
        if (SameAsciiText(item.Name, AName))
            return &item;
    return nullptr;
}

void TQEMM4AAtomXtra::Remove(std::string_view AName)
{
    // Removes every entry of that name, not just the first.
    std::erase_if(FItems, [&](const TQEMM4AAtomXtraItem& item) { return SameAsciiText(item.Name, AName); });
}

Int64 TQEMM4AAtomXtra::DataGetSize()
{
    // Must agree byte for byte with what DataSave writes. An item costs 8 bytes for its two size
    // fields: the rating takes 8 + 19 + 18 = 45.
    Int64 size = 0;
    for (const TQEMM4AAtomXtraItem& item : FItems)
        size += 8 + static_cast<Int64>(item.Name.size() + item.Value.size());
    return size;
}

void TQEMM4AAtomXtra::DataLoad(TStream* AStream, Int64 ASize)
{
    std::string content(static_cast<size_t>(std::max<Int64>(ASize, 0)), '\0');
    AStream->ReadBuffer(content.data(), static_cast<Int64>(content.size()));
    TMP4ContentReader r(content);
    while (r.Remaining() >= 4) {
        // The size counts its own four bytes, already read, which is why 4 is taken off before
        // comparing it with what remains.
        const Cardinal size = r.U32();
        // An item smaller than its two size fields ends the list.
        if (size < 8 || size - 4 > r.Remaining())
            break;
        const Cardinal nameLength = r.U32();
        // Keeps the unsigned length of the value below from wrapping. A size of 45 with a name of
        // 19 leaves 45 - 8 - 19 = 18 bytes of value.
        if (nameLength > size - 8)
            break;
        TQEMM4AAtomXtraItem item;
        item.Name = r.Bytes(nameLength);
        item.Value = r.Bytes(size - 8 - nameLength);
        FItems.push_back(std::move(item));
    }
}

void TQEMM4AAtomXtra::DataSave(TStream* AStream)
{
    std::string s;
    for (const TQEMM4AAtomXtraItem& item : FItems) {
        MP4PutBE32(s, static_cast<Cardinal>(8 + item.Name.size() + item.Value.size()));
        MP4PutBE32(s, static_cast<Cardinal>(item.Name.size()));
        s += item.Name;
        s += item.Value;
    }
    AStream->WriteBuffer(s.data(), static_cast<Int64>(s.size()));
}

TMP4AtomClass TQEMM4AContainer::GetAtomClass(TMP4AtomID AParentID, TMP4AtomID AAtomID)
{
    // Tested before the parent is looked at, so both of these get their class at whatever level
    // they stand.
    if (AAtomID == M4AMdat)
        return M4ACreateAtom<TQEMM4AAtomTrackData>;
    if (AAtomID == M4AXtra)
        return M4ACreateAtom<TQEMM4AAtomXtra>;
    // Other top-level atoms lie outside the region a save rewrites: they are
    // stepped over unread, however large.
    if (AParentID == 0 && AAtomID != MP4AtomID("ftyp") && AAtomID != M4AMoov && AAtomID != M4AFree)
        return M4ACreateAtom<TQEMM4AAtomTrackData>;
    return inherited::GetAtomClass(AParentID, AAtomID);
}

// --- Tags builder ---------------------------------------------------------------------

TQEMM4ATagsBuilder::TQEMM4ATagsBuilder(TMP4Container* AContainer)
{
    TMP4Atom *moov, *udta, *meta;
    if (!AContainer->Find(M4AMoov, moov))
        throw Exception(u"TQEMM4ATagsBuilder: \"moov\" atom not found!");
    if (!moov->Find(M4AUdta, udta))
        udta = moov->Add(M4AUdta);
    // Only a newly made "meta" gets a handler, and it goes in ahead of "ilst"; an existing one is
    // left as found.
    if (!udta->Find(M4AMeta, meta)) {
        meta = udta->Add(M4AMeta);
        auto* hdlr = static_cast<TMP4AtomRaw*>(meta->Add(MP4AtomID("hdlr")));
        hdlr->Data() = std::string(8, '\0') + "mdirappl" + std::string(9, '\0');
    }
    if (!meta->Find(M4AIlst, FListAtom))
        FListAtom = meta->Add(M4AIlst);
}

void TQEMM4ATagsBuilder::Remove(TMP4AtomID AID)
{
    // Runs backwards, so that a deletion does not shift the items still to be visited.
    for (Integer i = FListAtom->ChildAtomCount() - 1; i >= 0; --i)
        if (FListAtom->ChildAtom(i)->ID() == AID)
            FListAtom->Delete(i);
}

void TQEMM4ATagsBuilder::RemoveCustom(const std::string& AFieldName)
{
    for (Integer i = FListAtom->ChildAtomCount() - 1; i >= 0; --i) {
        TMP4Atom* item = FListAtom->ChildAtom(i);
        // All freeform items share an identifier, so the name has to match too, or other programs'
        // fields would be deleted.
        if (item->ID() == M4AFreeform && SameAsciiText(M4AFreeformName(item), AFieldName))
            FListAtom->Delete(i);
    }
}

TMP4AtomData* TQEMM4ATagsBuilder::AddItem(TMP4AtomID AID)
{
    // Returns the empty "data" atom inside a new item for the caller to fill. It does not look for
    // an existing item, so callers remove old ones first.
    return static_cast<TMP4AtomData*>(FListAtom->Add(AID)->Add(M4AData));
}

TMP4AtomData* TQEMM4ATagsBuilder::AddCustomItem(const std::string& AFieldName)
{
    // The name must be set here, since reading and RemoveCustom find the item by it.
    TMP4Atom* item = FListAtom->Add(M4AFreeform);
    static_cast<TMP4AtomName*>(item->Add(MP4AtomID("mean")))->SetValue("com.apple.iTunes");
    static_cast<TMP4AtomName*>(item->Add(MP4AtomID("name")))->SetValue(AFieldName);
    return static_cast<TMP4AtomData*>(item->Add(M4AData));
}

void TQEMM4ATagsBuilder::AddText(TMP4AtomID AID, std::u16string_view AValue, bool ACheckForMultipleValues)
{
    // Removed once, before the values are split: every part then adds an item of its own.
    Remove(AID);
    TagsEnumValues(AValue, ACheckForMultipleValues,
                   [&](const UnicodeString& part) { AddItem(AID)->DataSetAsUnicodeString(part); });
}

void TQEMM4ATagsBuilder::AddGenre(std::u16string_view AValue)
{
    // The numeric genre has to go as well: reading maps both items to the same property, so the
    // old genre would come back beside the new one.
    Remove(M4AGnre);
    AddText(MP4AtomID("\xA9" "gen"), AValue, true);
}

void TQEMM4ATagsBuilder::AddIndex(TMP4AtomID AID, const UnicodeString& AIndex, const UnicodeString& ATotalCount)
{
    // Text that is not a number counts as 0, so "3" with an empty total is written as 3 of 0.
    Integer index = 0, total = 0;
    if (!TryStrToInt(AIndex, index))
        index = 0;
    if (!TryStrToInt(ATotalCount, total))
        total = 0;
    AddIndex(AID, index, total);
}

void TQEMM4ATagsBuilder::AddIndex(TMP4AtomID AID, Integer AIndex, Integer ATotalCount)
{
    Remove(AID);
    if (AIndex < 1 && ATotalCount < 1)
        return;
    // Eight bytes in all, the numbers big-endian between two zero bytes on each side: 3 of 12 is
    // 00 00 00 03 00 0C 00 00. ItemText reads them back from byte 2.
    std::string value(2, '\0');
    MP4PutBE16(value, static_cast<Word>(AIndex));
    MP4PutBE16(value, static_cast<Word>(ATotalCount));
    value.append(2, '\0');
    AddItem(AID)->DataSetAs(0, value.data(), 8);
}

void TQEMM4ATagsBuilder::AddByte(TMP4AtomID AID, Byte AValue)
{
    Remove(AID);
    // Zero means no item, so a cleared flag disappears from the file instead of being stored as 0.
    if (AValue != 0)
        AddItem(AID)->DataSetAsByte(AValue);
}

void TQEMM4ATagsBuilder::AddWord(TMP4AtomID AID, Word AValue)
{
    Remove(AID);
    if (AValue != 0)
        AddItem(AID)->DataSetAsWord(AValue);
}

void TQEMM4ATagsBuilder::AddCustom(const std::string& AFieldName, const std::string& AValue)
{
    // Unlike the overload below, this one stores the value whole and as ANSI text.
    RemoveCustom(AFieldName);
    if (!AValue.empty())
        AddCustomItem(AFieldName)->DataSetAsAnsiString(AValue);
}

void TQEMM4ATagsBuilder::AddCustom(const std::string& AFieldName, std::u16string_view AValue,
                                   bool ACheckForMultipleValues)
{
    RemoveCustom(AFieldName);
    TagsEnumValues(AValue, ACheckForMultipleValues,
                   [&](const UnicodeString& part) { AddCustomItem(AFieldName)->DataSetAsUnicodeString(part); });
}

void TQEMM4ATagsBuilder::AddAlbumArt(IKUBImageContainer* AAlbumArt)
{
    Remove(M4ACovr);
    // The old cover is already removed here, so an absent or empty picture leaves the file without
    // one.
    if (!AAlbumArt || AAlbumArt->GetDataSize() < 1)
        return;
    // The published picture types: JPEG 13, PNG 14, BMP 27, GIF 12.
    Cardinal type = 13;
    switch (TKUBImageFormatHelper::GetFormat(AAlbumArt)) {
    case ifPNG: type = 14; break;
    case ifBMP: type = 27; break;
    case ifGIF: type = 12; break;
    default: break;
    }
    // Locked while its memory is copied into the atom; both the normal and the failing path must
    // unlock it.
    TMemoryStream* data = AAlbumArt->LockData();
    try {
        AddItem(M4ACovr)->DataSetAs(type, data->Memory(), data->Size());
    } catch (...) {
        AAlbumArt->UnlockData();
        throw;
    }
    AAlbumArt->UnlockData();
}

// --- Container ------------------------------------------------------------------------

TQEMTagM4A::TQEMTagM4A()
{
    // The same name is registered as a tag by the unit below.
    FTagName = u"M4A";
    FAttributes = {atoPlacedAtFileBeginning, atoAdditionalFields, atoImageField};
}

const TQEMTagsContainerClass TQEMTagsContainerM4A::ContainerClass{
    u"TQEMTagsContainerM4A", [] { return new TQEMTagsContainerM4A(&ContainerClass); }, {tcaCanCheckByContent},
    u"*.m4a;*.mp4;*.m4b;*.m4r;"};

TQEMTagsContainerM4A::TQEMTagsContainerM4A(const TQEMTagsContainerClass* AClass) : TQEMTagsContainer(AClass)
{
    FInfo = AddTag<TQEMTagM4A>();
}

bool TQEMTagsContainerM4A::DoLoad(TStream* AStream)
{
    std::unique_ptr<TQEMM4AContainer> tree = M4ALoadContainer(AStream);
    if (!tree)
        return false;
    FInfo->Clear();
    // A first value, replaced by the size of "mdat" when the reader finds that atom.
    FileInfo.Size = AStream->Size();
    TM4AReader reader(this, AStream, tree.get());
    // Called by hand, as C++ does not run it after a constructor, and before Parse starts to use
    // the map.
    reader.AfterConstruction();
    return reader.Parse();
}

bool TQEMTagsContainerM4A::DoSave(TStream* AStream, TQEMFileEdits& AEdits)
{
    // Parsed again from the stream, so the edit is placed by the file as it is at the time of
    // saving. The tree is declared first and so outlives the writer that points to it.
    std::unique_ptr<TQEMM4AContainer> tree = M4ALoadContainer(AStream);
    if (!tree)
        return false;
    TM4AWriter writer(FInfo, AStream, tree.get());
    writer.AfterConstruction();
    return writer.Build(AEdits);
}

const TUnit QEMFileFormatsM4AUnit = {"QEM.FileFormats.M4A",
                                     [] {
                                         TagsManager()->RegisterContainer(&TQEMTagsContainerM4A::ContainerClass);
                                         TagsManager()->RegisterTag(u"M4A");
                                     },
                                     [] { TagsManager()->UnregisterContainer(&TQEMTagsContainerM4A::ContainerClass); }};
