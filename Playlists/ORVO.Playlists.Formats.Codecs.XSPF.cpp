#include "Playlists/ORVO.Playlists.Formats.Codecs.XSPF.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <new>
#include <string>
#include <utility>

#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "NUX/Base/NUX.Utils.Strings.h"
#include "platform/rtl/NumberText.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

class TXSPFKeeperRoom;

// A track's record and the keeper that passes it on, made in one allocation
// of a reader's room.
class TXSPFTrackKeeper : public TInterfacedObject, public virtual IKUBFileInfo {
    DECLARE_CLASS(TXSPFTrackKeeper, TInterfacedObject)
public:
    // Made only in a reader's room, with the one reference its maker holds:
    // the count it starts with is kept rather than dropped and taken again.
    static TXSPFTrackKeeper* Make(TXSPFKeeperRoom& room);
    static void operator delete(void* p) noexcept;
    TKUBCustomFileInfo* GetData() override { return &FInfo; }
    TKUBFileInfo* Info() { return &FInfo; }

private:
    TXSPFTrackKeeper() {} // user-provided: value-initialization does not zero the object first
    static void* operator new(size_t size, TXSPFKeeperRoom& room);
    static void operator delete(void* p, TXSPFKeeperRoom&) noexcept { TXSPFTrackKeeper::operator delete(p); }

    TKUBFileInfo FInfo;
};

// A document's tracks all live until it is read and a playlist mostly keeps
// them together, so a reader makes their keepers many to one allocation,
// which goes with the last of them. A block stays well below 64 KB: the
// heap merges every small chunk freed so far whenever it frees one that
// large, which at the end of a read costs more than the allocations saved.
class TXSPFKeeperRoom {
public:
    TXSPFKeeperRoom() = default;
    TXSPFKeeperRoom(const TXSPFKeeperRoom&) = delete;
    TXSPFKeeperRoom& operator=(const TXSPFKeeperRoom&) = delete;
    ~TXSPFKeeperRoom() { LetGo(); }

    void* Take(size_t size)
    {
        if (size != sizeof(TXSPFTrackKeeper))
            throw std::bad_alloc();
        if (!FBlock || FBlock->Used == Slots) {
            LetGo();
            FBlock = new TBlock; // the slots' room is not cleared first
        }
        TSlot& slot = FBlock->Slot[FBlock->Used++];
        slot.Block = FBlock;
        return slot.Room;
    }
    static void Release(void* p) noexcept
    {
        Drop(reinterpret_cast<TSlot*>(static_cast<std::byte*>(p) - offsetof(TSlot, Room))->Block, 1);
    }

private:
    static constexpr size_t Slots = 32;
    struct TBlock;
    struct TSlot {
        TBlock* Block;
        alignas(TXSPFTrackKeeper) std::byte Room[sizeof(TXSPFTrackKeeper)];
    };
    // Every slot counts while the room may still fill it, and the room one:
    // keepers freed meanwhile never bring it to 0. When the room lets go,
    // the slots it left empty go with its own.
    struct TBlock {
        std::atomic<size_t> Live{Slots + 1};
        size_t Used = 0;
        TSlot Slot[Slots];
    };
    static_assert(sizeof(TBlock) <= 16 * 1024);

    static void Drop(TBlock* block, size_t count) noexcept
    {
        if (block->Live.fetch_sub(count, std::memory_order_acq_rel) == count)
            delete block;
    }
    void LetGo() noexcept
    {
        if (TBlock* block = std::exchange(FBlock, nullptr))
            Drop(block, Slots - block->Used + 1);
    }

    TBlock* FBlock = nullptr;
};

TXSPFTrackKeeper* TXSPFTrackKeeper::Make(TXSPFKeeperRoom& room)
{
    // No AfterConstruction: the interfaced object's only drops that count.
    return new (room) TXSPFTrackKeeper();
}
void* TXSPFTrackKeeper::operator new(size_t size, TXSPFKeeperRoom& room) { return room.Take(size); }
void TXSPFTrackKeeper::operator delete(void* p) noexcept { TXSPFKeeperRoom::Release(p); }

} // namespace

IMPLEMENT_CLASS(TORVOXSPFPlaylistReader)
IMPLEMENT_CLASS(TXSPFTrackKeeper, [](TClassBuilder<TXSPFTrackKeeper>& c) { c.Implements<IKUBFileInfo>(); })

namespace {

bool IsXSPFDriveLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// The path of a file URI without its "file:": "//" and an empty or
// "localhost" authority go; another host stays as a network name.
std::u16string_view XSPFFileURIPath(std::u16string_view AText)
{
    if (!AText.starts_with(u"//"))
        return AText;
    const size_t slash = AText.find(u'/', 2);
    const std::u16string_view authority = AText.substr(2, slash == std::u16string_view::npos ? slash : slash - 2);
    if (!authority.empty() && !WideSameText(authority, u"localhost"))
        return AText;
    return slash == std::u16string_view::npos ? std::u16string_view() : AText.substr(slash);
}

// WideTrim's text as a view of the value.
std::u16string_view XSPFTrimmed(std::u16string_view AText)
{
    while (!AText.empty() && AText.front() < 33)
        AText.remove_prefix(1);
    while (!AText.empty() && AText.back() < 33)
        AText.remove_suffix(1);
    return AText;
}

} // namespace

UnicodeString DecodePlaylistURIEscapes(std::u16string_view AText)
{
    // Decoding never lengthens the text (an escape's three units give at
    // most one), so it is written into room of the text's size, and what is
    // written stays behind what is read.
    const size_t size = AText.size();
    UnicodeString result(size, u'\0');
    char16_t* const out = result.data();
    size_t written = 0, i = 0;
    // The plain units up to the next "%" or the end. Eight a step are copied
    // as they are looked at: the step's room is within the text's.
    auto copyPlain = [&] {
#if defined(__SSE2__)
        const __m128i percent = _mm_set1_epi16(short(u'%'));
        for (; i + 8 <= size; i += 8, written += 8) {
            const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(AText.data() + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + written), units);
            if (const unsigned mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(units, percent)))) {
                const size_t plain = size_t(__builtin_ctz(mask)) / 2;
                i += plain;
                written += plain;
                return;
            }
        }
#endif
        for (; i < size && AText[i] != u'%'; ++i)
            out[written++] = AText[i];
    };
    // A run of escaped bytes is UTF-8. Most are single ASCII bytes ("%20"),
    // which start no sequence and so go straight in.
    std::string bytes;
    auto flush = [&] {
        if (bytes.empty())
            return;
        const UnicodeString decoded = Utf8ToString(bytes);
        std::copy(decoded.begin(), decoded.end(), out + written);
        written += decoded.size();
        bytes.clear();
    };
    while (i < size) {
        if (AText[i] != u'%') {
            flush();
            copyPlain();
            continue;
        }
        const Integer high = i + 2 < size ? PlaylistHexDigit(AText[i + 1]) : -1;
        const Integer low = high >= 0 ? PlaylistHexDigit(AText[i + 2]) : -1;
        if (low < 0) {
            flush();
            out[written++] = u'%';
            ++i;
            continue;
        }
        const Byte byte = Byte(high << 4 | low);
        if (byte < 0x80 && bytes.empty())
            out[written++] = char16_t(byte);
        else
            bytes.push_back(char(byte));
        i += 3;
    }
    flush();
    result.resize(written);
    return result;
}

UnicodeString TORVOXSPFPlaylistReader::ExpandFileName(std::u16string_view AText)
{
    const std::u16string_view text = AText;
    if (text.size() >= 5 && WideSameText(text.substr(0, 5), u"file:")) {
        UnicodeString path = DecodePlaylistURIEscapes(XSPFFileURIPath(text.substr(5)));
        // A drive path written by another system: "file:///C:/Music/a.mp3".
        if (path.size() >= 3 && path[0] == u'/' && IsXSPFDriveLetter(path[1]) && path[2] == u':')
            path.erase(0, 1);
        return path;
    }
    if (WideIsURL(text))
        return UnicodeString(text);
    return TORVOPlaylistFormatCustomReader::ExpandFileName(DecodePlaylistURIEscapes(text));
}

// The elements as the document is read: the first "title" and "trackList"
// of the root "playlist", and the tracks of that list, each told to the
// receiver once the whole document is read, as a bad one raises first.
class TORVOXSPFPlaylistReader::TWalker final : public TNUXXMLWalker {
public:
    TWalker(TORVOXSPFPlaylistReader& AReader, TORVOPlaylistSummary& ASummary, bool ATracks)
        : FReader(AReader), FSummary(ASummary), FTracks(ATracks)
    {
    }
    void Enter(const TNUXXMLWalkElement& AElement) override
    {
        const std::string_view name = AElement.Name();
        if (AElement.Level() == 0) {
            FPlaylist = SamePlaylistXMLName(name, "playlist");
            if (FPlaylist)
                FReader.FPlaylistBase = AElement.AttributeValue("xml:base").Get(FValue);
        } else if (AElement.Level() == 1) {
            FInTracks = FPlaylist && FTracks && !FTrackListSeen && SamePlaylistXMLName(name, "trackList");
            FTrackListSeen |= FInTracks;
        } else if (AElement.Level() == 2 && FInTracks) {
            FItems.emplace_back().Attach(TXSPFTrackKeeper::Make(FRoom)); // its first reference, taken over
            FInfo = FItems.back()->Info();
            // A playlist's tracks mostly hold texts like the one before, so
            // the record's block is made for those, and a little more,
            // rather than with the room a tag's many texts may need.
            FInfo->ReserveFieldTexts(FLastTexts, FLastUnits + FLastUnits / 8);
        }
    }
    void Leave(const TNUXXMLWalkElement& AElement) override
    {
        if (AElement.Level() == 1) {
            if (FPlaylist && !FTitleSeen && SamePlaylistXMLName(AElement.Name(), "title")) {
                FTitleSeen = true;
                FSummary.Name = AElement.Value(FValue);
            }
            FInTracks = false;
        } else if (AElement.Level() == 2 && FInTracks) {
            FReader.EndTrack(FInfo);
            FLastTexts = std::exchange(FTexts, 0);
            FLastUnits = std::exchange(FUnits, 0);
        } else if (AElement.Level() == 3 && FInTracks) {
            AnsiString rel;
            if (SamePlaylistXMLName(AElement.Name(), "meta"))
                rel = StringToUtf8(AElement.AttributeValue("rel").Get(FValue));
            if (const size_t units = FReader.ReadTrackField(
                    FInfo, rel.empty() ? AElement.Name() : std::string_view(rel), AElement.ValueView(FValue))) {
                ++FTexts;
                FUnits += units;
            }
        }
    }
    // The keepers were made megabytes ago, so while one is let go the one a
    // few places ahead is fetched, and for the one half as far its name and
    // what the track made after it (its texts), unless a receiver holds that
    // keeper too and may be changing it.
    ~TWalker()
    {
        constexpr size_t Ahead = 16, TrackRoom = 640;
        auto slotAhead = FItems.begin(), textsAhead = FItems.begin();
        for (size_t i = 0; i < Ahead && slotAhead != FItems.end(); ++i, ++slotAhead)
            if (i < Ahead / 2)
                ++textsAhead;
        for (TComPtr<TXSPFTrackKeeper>& keeper : FItems) {
            if (slotAhead != FItems.end())
                if (const std::byte* next = reinterpret_cast<const std::byte*>((slotAhead++)->Get()))
                    for (size_t line = 0; line < sizeof(TXSPFTrackKeeper); line += 64)
                        __builtin_prefetch(next + line);
            if (textsAhead != FItems.end())
                if (TXSPFTrackKeeper* next = (textsAhead++)->Get(); next && next->RefCount() == 1) {
                    // Addresses beside the name's, not within it: counted as numbers.
                    const auto name = reinterpret_cast<std::uintptr_t>(next->Info()->FileName().data()) - 16;
                    for (size_t line = 0; line < TrackRoom; line += 64)
                        __builtin_prefetch(reinterpret_cast<const void*>(name + line));
                }
            keeper.Reset();
        }
    }
    void TellItems(IORVOPlaylistItemsReceiver* AReceiver) const
    {
        for (const TComPtr<TXSPFTrackKeeper>& keeper : FItems)
            AReceiver->OnItem(keeper->Info()->FileName(), keeper.Get(), -1);
    }

private:
    TORVOXSPFPlaylistReader& FReader;
    TORVOPlaylistSummary& FSummary;
    const bool FTracks;
    bool FPlaylist = false, FTitleSeen = false, FTrackListSeen = false, FInTracks = false;
    TKUBFileInfo* FInfo = nullptr;
    // The texts written to the track being read and their units, and those of the one before.
    Integer FTexts = 0, FLastTexts = 0;
    size_t FUnits = 0, FLastUnits = 0;
    TXSPFKeeperRoom FRoom;
    // Each holds the reference its keeper was made with. In blocks of a few:
    // the tracks never move and no large block is freed.
    std::deque<TComPtr<TXSPFTrackKeeper>> FItems;
    UnicodeString FValue; // the room each value is made in, kept at the size it grew to
};

void TORVOXSPFPlaylistReader::ReadContent(TORVOPlaylistSummary& ASummary, IORVOPlaylistItemsReceiver* AReceiver)
{
    TWalker walker(*this, ASummary, AReceiver != nullptr);
    WalkDocument(walker);
    if (AReceiver)
        walker.TellItems(AReceiver);
}

size_t TORVOXSPFPlaylistReader::ReadTrackField(TKUBFileInfo* AInfo, std::string_view AName, std::u16string_view AValue)
{
    if (AName == "location") {
        // A relative reference continues the base's folder.
        const size_t baseEnd = FPlaylistBase.rfind(u'/');
        const bool relative = baseEnd != UnicodeString::npos && !AValue.starts_with(u'/') &&
                              WideExtractURLScheme(AValue).empty() &&
                              !WideSameText(AValue.substr(0, 5), u"file:");
        const std::u16string_view location = XSPFTrimmed(AValue);
        AInfo->SetFileName(relative ? ExpandFileName(FPlaylistBase.substr(0, baseEnd + 1).append(location))
                                    : ExpandFileName(location));
        return 0;
    }
    Integer field;
    if (AName == "title")
        field = fiTitle;
    else if (AName == "creator")
        field = fiArtist;
    else if (AName == "album")
        field = fiAlbum;
    else if (AName == "genre")
        field = fiGenre;
    else if (AName == "date")
        field = fiDate;
    else if (AName == "trackNum") {
        AInfo->SetTrackNumber(AValue);
        return AInfo->Track().size();
    } else {
        if (AName == "duration")
            AInfo->StreamInfo.Duration = Cardinal(std::max<Int64>(ParsePlaylistInteger(XSPFTrimmed(AValue), 0), 0));
        return 0;
    }
    AInfo->SetFieldText(field, AValue);
    return AInfo->GetFieldText(field).size();
}

void TORVOXSPFPlaylistReader::EndTrack(TKUBFileInfo* AInfo)
{
    // The n-th track of a cue sheet is its virtual file n - 1. Names are
    // collated: only an extension of four units can be ".cue", and only
    // then is the number read.
    const std::u16string_view name = AInfo->FileName();
    if (name.size() < 4 || name[name.size() - 4] != u'.' || !WideSameText(name.substr(name.size() - 4), u".cue"))
        return;
    const Int64 track = ParsePlaylistInteger(TKUBFileInfoTrackNumbersHelper::NumberOf(AInfo->Track()), 0);
    if (track != 0)
        AInfo->SetFileName(AInfo->FileName() + u":" + IntToStr(track - 1));
}

const TUnit ORVOPlaylistsFormatsCodecsXSPFUnit{"ORVO.Playlists.Formats.Codecs.XSPF",
                                               [] {
                                                   PlaylistFormatManager()->Register(
                                                       u"*.xspf;", u"XML Sharable Playlists",
                                                       PlaylistReaderClass<TORVOXSPFPlaylistReader>(), nullptr);
                                               },
                                               nullptr};
