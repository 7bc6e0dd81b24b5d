/*
 * Reads an APEv2 tag into the fields of a TQEMTag and builds its bytes again for saving. Reading
 * and writing both start from ReadFooter, which locates the tag from the end of the stream, so
 * Write goes by the file as it is then, not by an earlier Read. Read cuts the item bytes into keys
 * and values for ReadItem; Write takes a whole new tag from Build and queues one edit for the old
 * range, leaving the stream's content alone.
 */
#include "version3/Services/Tags/QEM.Tags.APEv2.h"

#include <algorithm>
#include <limits>

#include "Common/Common.Bytes.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/NumberText.h"
#include "platform/rtl/StringUtils.h"
#include "version3/Services/Tags/QEM.Tags.ID3v1.h"

namespace v3 {

IMPLEMENT_CLASS(TQEMTagAPEv2)

namespace {

constexpr char FooterID[] = "APETAGEX";
constexpr char CoverKey[] = "Cover Art (Front)";
// Longer text values are left out.
constexpr Cardinal MaxTextValue = 65535;

// The texts in the order they are written; on reading a key names the
// field ignoring case, ENSEMBLE and DISC being second names.
struct TTextItem {
    const char* Key;
    TKUBFileInfoField Field;
};
constexpr TTextItem TextItems[] = {
    {"TITLE", fiTitle},         {"TRACK", fiTrack},         {"ARTIST", fiArtist},
    {"ALBUM", fiAlbum},         {"YEAR", fiDate},           {"GENRE", fiGenre},
    {"COMMENT", fiComment},     {"COMPOSER", fiComposer},   {"COPYRIGHT", fiCopyright},
    {"URL", fiLink},            {"ENCODEDBY", fiEncoder},   {"LYRICS", fiLyrics},
    {"ALBUM ARTIST", fiAlbumArtist}, {"DiscNumber", fiDisk}, {"Publisher", fiPublisher},
    {"CueSheet", fiCueSheet},   {"ENSEMBLE", fiAlbumArtist}, {"DISC", fiDisk},
};
// Entries past this count are recognised on reading but not written, as their fields already
// appear above. A new key to be written belongs in front of ENSEMBLE, with the count raised.
constexpr size_t WrittenTextItems = 16;

bool SameKey(std::string_view A, std::string_view B)
{
    return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char a, char b) {
               return (a >= 'a' && a <= 'z' ? a - 32 : a) == (b >= 'a' && b <= 'z' ? b - 32 : b);
           });
}

UnicodeString DecodeValue(std::string_view AValue)
{
    UnicodeString text = DecodeUTF8(AValue);
    // An empty result from a non-empty value is taken to mean that the bytes are not UTF-8.
    if (text.empty() && !AValue.empty())
        text = AnsiToWideString(AValue);
    return Trim(text);
}

Integer ValueToInt(std::string_view AValue)
{
    return StrToIntDef(DecodeValue(AValue), 0);
}

[[noreturn]] void TagReadError()
{
    throw EReadError(u"Stream read error");
}

void AppendItem(std::string& AItems, std::string_view AKey, Cardinal AFlags, std::string_view AValue)
{
    // The size covers the value alone: key BPM with value 120 takes 4 + 4 + 3 + 1 + 3 = 15 bytes.
    AppendLE32(AItems, Cardinal(AValue.size()));
    AppendLE32(AItems, AFlags);
    AItems.append(AKey);
    AItems += '\0';
    AItems.append(AValue);
}

// The extensions the picture item's name may carry.
const char* CoverExt(TKUBImageFormat AFormat)
{
    switch (AFormat) {
    case kifJPEG: return ".jpg";
    case kifBMP: return ".bmp";
    case kifPNG: return ".png";
    default: return "";
    }
}

} // namespace

TQEMTagAPEv2::TQEMTagAPEv2()
{
    TagName = u"APE";
}

TQEMTagAPEv2Footer TQEMTagAPEv2::ReadFooter(TStream* AStream)
{
    TQEMTagAPEv2Footer footer;
    footer.End = AStream->Size() - TQEMTagID3v1::DetectSize(AStream);
    // Found stays false here, but End is set: Write inserts a new tag there.
    if (footer.End <= 32)
        return footer;
    Byte bytes[32];
    AStream->SetPosition(footer.End - 32);
    AStream->ReadBuffer(bytes, 32);
    if (std::memcmp(bytes, FooterID, 8) != 0)
        return footer;
    footer.Found = true;
    footer.Size = ReadLE32(bytes + 12);
    footer.Count = ReadLE32(bytes + 16);
    footer.FlagsAndReserved.assign(reinterpret_cast<const char*>(bytes + 20), 12);
    return footer;
}

void TQEMTagAPEv2::Read(TStream* AStream)
{
    BeginUpdate();
    try {
        ClearData();
        TagSize = 0;
        const TQEMTagAPEv2Footer footer = ReadFooter(AStream);
        // Fits ensures a size of at least 32, so the subtraction below cannot wrap, and a start
        // that is not negative.
        if (footer.Fits()) {
            TagSize = Integer(footer.Size);
            // Every size below is bounded by these bytes, the items alone.
            std::string items(footer.Size - 32, '\0');
            AStream->SetPosition(footer.Start());
            AStream->ReadBuffer(items.data(), Int64(items.size()));
            const std::string_view region(items);
            size_t at = 0;
            for (Cardinal i = 0; i < footer.Count; ++i) {
                // The checks below keep at within the region, so this subtraction cannot wrap. A
                // footer count above the number of items present ends here; fields set from
                // earlier items stay set.
                if (region.size() - at < 8)
                    TagReadError();
                const Cardinal valueSize = ReadLE32(region.data() + at);
                at += 8;
                const size_t keyEnd = region.find('\0', at);
                // Comparing with the bytes left avoids a sum that could overflow. For key BPM and
                // value 120 at offset 0, keyEnd is 11, the value fills 12 to 14 and the next item
                // starts at 15.
                if (keyEnd == std::string_view::npos || valueSize > region.size() - keyEnd - 1)
                    TagReadError();
                ReadItem(region.substr(at, keyEnd - at), region.substr(keyEnd + 1, valueSize));
                at = keyEnd + 1 + valueSize;
            }
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TQEMTagAPEv2::ReadItem(std::string_view AKey, std::string_view AValue)
{
    if (SameKey(AKey, CoverKey)) {
        const size_t nameEnd = AValue.find('\0');
        // The value is a name, a zero byte and the picture; with nothing behind the name there is
        // no picture to load.
        if (nameEnd == std::string_view::npos || nameEnd + 1 == AValue.size()) {
            ClearAlbumArt();
            return;
        }
        TBytesStream picture(TBytes(AValue.begin() + Int64(nameEnd) + 1, AValue.end()));
        SetAlbumArt(TComPtr<IKUBImageContainer>(New<TKUBImageContainer>(&picture)).Get());
        return;
    }
    // Checked after the cover, so pictures may be larger. The longest value that passes has 65534
    // bytes, custom fields included.
    if (AValue.size() >= MaxTextValue)
        return;
    for (const TTextItem& item : TextItems)
        if (SameKey(AKey, item.Key)) {
            SetFieldText(item.Field, DecodeValue(AValue));
            return;
        }
    // Clamping comes before the narrowing cast, so 40000 becomes 32767 and -5 becomes 0. A key
    // that matches no branch becomes a custom field, its value neither decoded as UTF-8 nor
    // trimmed.
    if (SameKey(AKey, "BPM"))
        SetBPM(SmallInt(std::clamp<Integer>(ValueToInt(AValue), 0, std::numeric_limits<SmallInt>::max())));
    else if (SameKey(AKey, "RATING"))
        SetRating(ValueToInt(AValue));
    else if (SameKey(AKey, "replaygain_album_gain"))
        SetAlbumGain(TextToFloat(AnsiString(AValue)));
    else if (SameKey(AKey, "replaygain_album_peak"))
        SetAlbumPeak(TextToFloat(AnsiString(AValue)));
    else if (SameKey(AKey, "replaygain_track_gain"))
        SetTrackGain(TextToFloat(AnsiString(AValue)));
    else if (SameKey(AKey, "replaygain_track_peak"))
        SetTrackPeak(TextToFloat(AnsiString(AValue)));
    else
        CustomFields().Add(AnsiString(AKey), AnsiString(AValue));
}

std::string TQEMTagAPEv2::Build(const TQEMTagAPEv2Footer& AOld) const
{
    std::string items;
    Cardinal count = 0;
    // An empty value adds no item and is not counted, which keeps the footer's count equal to the
    // items appended.
    auto add = [&](std::string_view AKey, std::string_view AValue, Cardinal AFlags = 0) {
        if (AValue.empty())
            return;
        AppendItem(items, AKey, AFlags, AValue);
        ++count;
    };
    for (size_t i = 0; i < WrittenTextItems; ++i)
        add(TextItems[i].Key, EncodeUTF8(GetFieldText(TextItems[i].Field)));
    if (BPM() > 0)
        add("BPM", StringToUtf8(IntToStr(BPM())));
    if (Rating() > 0)
        add("RATING", StringToUtf8(IntToStr(Rating())));
    const TKUBFileInfoCustomFields& custom = CustomFields();
    for (Integer i = 0; i < custom.Count(); ++i)
        add(custom.GetItem(i)->Name, custom.GetItem(i)->Value);
    add("replaygain_album_peak", PeakToTextA(AlbumPeak()));
    add("replaygain_album_gain", GainToTextA(AlbumGain()));
    add("replaygain_track_peak", PeakToTextA(TrackPeak()));
    add("replaygain_track_gain", GainToTextA(TrackGain()));
    if (IKUBImageContainer* art = AlbumArt(); art && art->GetDataSize() > 0) {
        std::string value = std::string(CoverKey) + CoverExt(TKUBImageFormatHelper::GetFormat(art));
        value += '\0';
        value.append(static_cast<const char*>(art->GetDataPtr()), size_t(art->GetDataSize()));
        // In APEv2 an item flags value of 2 marks binary data; the text items carry 0.
        add(CoverKey, value, 2);
    }
    std::string tag = items + FooterID;
    AppendLE32(tag, 2000);
    // The size includes the footer, matching the 32 that Read takes off: 15 bytes of items give
    // 47.
    AppendLE32(tag, Cardinal(items.size() + 32));
    AppendLE32(tag, count);
    tag += AOld.FlagsAndReserved;
    return tag;
}

void TQEMTagAPEv2::Write(TStream* AStream, TQEMFileEdits& AEdits) const
{
    const TQEMTagAPEv2Footer old = ReadFooter(AStream);
    if (old.Found && !old.Fits())
        throw EInvalidOperation(u"The APEv2 tag states more bytes than the file holds in front of its footer");
    // An old tag of 200 bytes ending at 1000 gives an edit over 200 bytes from 800; with no old
    // tag the edit has length 0 at End and inserts.
    const Int64 start = old.Fits() ? old.Start() : old.End;
    std::string bytes = Deleted ? std::string() : Build(old);
    // Build returns at least the footer, so the edit is left out just when Deleted is set and
    // there is no old tag.
    if (start != old.End || !bytes.empty())
        AEdits.push_back({start, old.End - start, std::move(bytes)});
}

const TUnit QEMTagsAPEv2Unit = {"v3.QEM.Tags.APEv2", [] { TagsManager()->RegisterTag(u"APE"); }, nullptr};

} // namespace v3
