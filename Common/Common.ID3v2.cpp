#include "Common/Common.ID3v2.h"

#include <zlib.h>

#include <algorithm>
#include <unordered_set>

#include "Common/Common.Bytes.h"
#include "Common/Common.UTF8.h"

namespace {

// No frame inflates beyond this, nor beyond zlib's best ratio of its bytes.
constexpr size_t MaxInflatedFrame = size_t(1) << 28;
constexpr size_t ZlibMaxRatio = 1032;

Cardinal Syncsafe(const char* AData)
{
    const auto* b = reinterpret_cast<const Byte*>(AData);
    return Cardinal(b[0] & 0x7F) << 21 | Cardinal(b[1] & 0x7F) << 14 | Cardinal(b[2] & 0x7F) << 7 | (b[3] & 0x7F);
}

// The zlib stream inflated to exactly ASize bytes.
bool Inflate(std::string_view AData, size_t ASize, std::string& AContent)
{
    if (ASize == 0 || ASize > MaxInflatedFrame || ASize / ZlibMaxRatio > AData.size())
        return false;
    AContent.assign(ASize, '\0');
    uLongf size = uLongf(ASize);
    const int result = uncompress(reinterpret_cast<Bytef*>(AContent.data()), &size,
                                  reinterpret_cast<const Bytef*>(AData.data()), uLong(AData.size()));
    // A size field that states more than the stream holds still gives what
    // the stream holds.
    if ((result != Z_OK && result != Z_BUF_ERROR) || size == 0 || (result == Z_BUF_ERROR && size != ASize))
        return false;
    AContent.resize(size);
    return true;
}

} // namespace

std::string ID3v2UndoUnsynchronisation(std::string_view AData)
{
    std::string result;
    result.reserve(AData.size());
    for (size_t i = 0; i < AData.size(); ++i) {
        result += AData[i];
        if (Byte(AData[i]) == 0xFF && i + 1 < AData.size() && AData[i + 1] == 0)
            ++i;
    }
    return result;
}

Int64 ID3v2ExtendedHeaderSize(std::string_view ABody, Integer AVersion)
{
    if (ABody.size() < 4)
        return -1;
    const Int64 size = AVersion == 3 ? Int64(ReadBE32(ABody.data())) + 4 : Int64(Syncsafe(ABody.data()));
    return size < 6 || size > Int64(ABody.size()) ? -1 : size;
}

bool ID3v2FrameContent(std::string_view AData, Byte AFormat, Integer AVersion, bool ATagUnsynchronised,
                       std::string& AStorage, std::string_view& AContent)
{
    bool compressed = false, unsynchronised = false;
    size_t skip = 0, inflated = 0;
    if (AVersion == 3) {
        // The inflated size, the encryption method, the group.
        if (AFormat & 0x40)
            return false;
        compressed = AFormat & 0x80;
        skip = (compressed ? 4 : 0) + (AFormat & 0x20 ? 1 : 0);
        if (compressed && AData.size() >= 4)
            inflated = ReadBE32(AData.data());
    } else if (AVersion == 4) {
        // The group, the encryption method, the data length.
        if (AFormat & 0x04)
            return false;
        compressed = AFormat & 0x08;
        unsynchronised = (AFormat & 0x02) || ATagUnsynchronised;
        const size_t group = AFormat & 0x40 ? 1 : 0;
        skip = group + (AFormat & 0x01 ? 4 : 0);
        if ((AFormat & 0x01) && AData.size() >= group + 4)
            inflated = Syncsafe(AData.data() + group);
    }
    if (skip > AData.size())
        return false;
    AData.remove_prefix(skip);
    AContent = AData;
    if (unsynchronised)
        AContent = AStorage = ID3v2UndoUnsynchronisation(AData);
    if (!compressed)
        return true;
    const std::string packed(AContent);
    if (!Inflate(packed, inflated, AStorage))
        return false;
    AContent = AStorage;
    return true;
}

namespace {

// The end of a text of the encoding from AFrom, and the terminator's length
// (0 when the text runs to the end).
size_t TextEnd(std::string_view AData, size_t AFrom, Byte AEncoding, size_t& ATerminator)
{
    const bool wide = AEncoding == 1 || AEncoding == 2;
    for (size_t i = AFrom; i + (wide ? 1 : 0) < AData.size(); i += wide ? 2 : 1)
        if (AData[i] == 0 && (!wide || AData[i + 1] == 0)) {
            ATerminator = wide ? 2 : 1;
            return i;
        }
    ATerminator = 0;
    return AData.size();
}

// One text of encoding 2 or 3 as UTF-16 with a byte-order mark.
std::string WideText(std::string_view AText, Byte AEncoding)
{
    if (AEncoding == 2)
        return "\xFE\xFF" + std::string(AText);
    std::string bytes = "\xFF\xFE";
    for (char16_t c : DecodeUTF8(AText, true)) {
        bytes += char(c & 0xFF);
        bytes += char(c >> 8);
    }
    return bytes;
}

// The layout of a frame after its encoding byte: a digit copies that many
// bytes, Z a zero-terminated 8-bit text, T a text of the frame's encoding,
// R texts of the encoding up to the end, B bytes up to the end.
const char* FrameLayout(std::string_view AID)
{
    static constexpr std::pair<std::string_view, const char*> layouts[] = {
        {"TXXX", "TR"}, {"WXXX", "TB"}, {"COMM", "3TR"}, {"USLT", "3TR"}, {"USER", "3R"},
        {"APIC", "Z1TB"}, {"GEOB", "ZTTB"}, {"IPLS", "R"}};
    for (const auto& [id, layout] : layouts)
        if (AID == id)
            return layout;
    return AID.size() == 4 && AID[0] == 'T' ? "R" : nullptr;
}

// Frames that start with an encoding byte but whose texts are not found by a
// layout above.
bool HasEncodingByte(std::string_view AID)
{
    return FrameLayout(AID) || AID == "SYLT" || AID == "OWNE" || AID == "COMR";
}

} // namespace

bool ID3v2FrameFor23(std::string_view AID, std::string_view AData, std::string& AFrame)
{
    const Byte encoding = AData.empty() ? 0 : Byte(AData[0]);
    if (!HasEncodingByte(AID) || (encoding != 2 && encoding != 3)) {
        AFrame = AData;
        return true;
    }
    const char* layout = FrameLayout(AID);
    if (!layout)
        return false;
    AFrame = "\x01";
    size_t at = 1;
    for (; *layout && at <= AData.size(); ++layout) {
        size_t terminator = 0, end = AData.size();
        switch (*layout) {
        case 'Z':
            end = TextEnd(AData, at, 0, terminator);
            AFrame.append(AData.substr(at, end + terminator - at));
            at = end + terminator;
            break;
        case 'T':
        case 'R':
            do {
                end = TextEnd(AData, at, encoding, terminator);
                AFrame += WideText(AData.substr(at, end - at), encoding);
                if (terminator)
                    AFrame.append(2, '\0');
                at = end + terminator;
            } while (*layout == 'R' && at < AData.size());
            break;
        case 'B':
            AFrame.append(AData.substr(at));
            at = AData.size();
            break;
        default: {
            const size_t count = std::min<size_t>(size_t(*layout - '0'), AData.size() - at);
            AFrame.append(AData.substr(at, count));
            at += count;
        }
        }
    }
    return true;
}

std::vector<std::u16string> ID3v2GenreNames(std::u16string_view AText,
                                            const std::function<std::u16string(Integer)>& AName)
{
    auto trimmed = [](std::u16string_view s) {
        while (!s.empty() && s.front() <= u' ')
            s.remove_prefix(1);
        while (!s.empty() && s.back() <= u' ')
            s.remove_suffix(1);
        return s;
    };
    auto number = [](std::u16string_view s, Integer& AValue) {
        if (s.empty() || s.size() > 3 || !std::all_of(s.begin(), s.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; }))
            return false;
        AValue = 0;
        for (char16_t c : s)
            AValue = AValue * 10 + (c - u'0');
        return true;
    };
    // A reference's name: a number's, or the two words of version 2.4.
    auto reference = [&](std::u16string_view s, std::u16string& AResult) {
        Integer index;
        if (number(s, index))
            AResult = AName(index);
        else if (s == u"RX")
            AResult = u"Remix";
        else if (s == u"CR")
            AResult = u"Cover";
        else
            return false;
        return true;
    };
    std::vector<std::u16string> names;
    std::unordered_set<std::u16string> seen;
    auto add = [&](const std::u16string& AGenre) {
        if (!AGenre.empty() && seen.insert(AGenre).second)
            names.push_back(AGenre);
    };
    size_t start = 0;
    while (start <= AText.size()) {
        const size_t zero = std::min(AText.find(u'\0', start), AText.size());
        std::u16string_view value = trimmed(AText.substr(start, zero - start));
        start = zero + 1;
        std::u16string name;
        if (reference(value, name)) { // version 2.4's bare number
            add(name);
            continue;
        }
        std::vector<std::u16string> references;
        while (value.size() > 1 && value[0] == u'(' && value[1] != u'(') {
            const size_t close = value.find(u')');
            if (close == std::u16string_view::npos || !reference(value.substr(1, close - 1), name))
                break;
            references.push_back(name);
            value.remove_prefix(close + 1);
        }
        if (value.starts_with(u"(("))
            value.remove_prefix(1); // an escaped "("
        value = trimmed(value);
        // A text after the references refines them: it is the genre.
        if (!value.empty())
            add(std::u16string(value));
        else
            for (const std::u16string& r : references)
                add(r);
    }
    return names;
}
