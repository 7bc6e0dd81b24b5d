/*
 * Finds a font's family name by following the file's own offsets: the table directory leads to the
 * "name" table, whose records are loaded, one is chosen, and its text is read from the string
 * storage. Table offsets count from where the font starts, so it may lie inside a larger stream.
 * An exception on the way counts as no name found.
 */
#include "Common/Common.TrueTypeNames.h"

#include <string_view>

namespace {

constexpr Word NameIDFontFamily = 1;
constexpr Word PlatformMicrosoft = 3;
constexpr Word LanguageEnglishUS = 1033;

void Skip(TStream* stream, Int64 count)
{
    stream->Seek(count, soCurrent);
}

Word ReadWordBE(TStream* stream)
{
    Byte b[2];
    stream->ReadBuffer(b, 2);
    // TrueType numbers are big-endian; putting them together from bytes works on a host of either
    // byte order.
    return Word(b[0] << 8 | b[1]);
}

Cardinal ReadCardinalBE(TStream* stream)
{
    Byte b[4];
    stream->ReadBuffer(b, 4);
    return Cardinal(b[0]) << 24 | Cardinal(b[1]) << 16 | Cardinal(b[2]) << 8 | b[3];
}

bool ReadFamilyName(TStream* stream, UnicodeString& name)
{
    Int64 fontStart = stream->Position();
    // Passes over the font version; the 6 bytes behind the table count are search hints that a
    // linear scan does not need.
    Skip(stream, 4);
    Word tableCount = ReadWordBE(stream);
    Skip(stream, 6);
    Int64 nameTable = -1;
    for (Word i = 0; i < tableCount; ++i) {
        char tag[4];
        stream->ReadBuffer(tag, 4);
        Skip(stream, 4);
        Cardinal offset = ReadCardinalBE(stream);
        // The table's length is not used, but reading it moves the stream to the next entry.
        ReadCardinalBE(stream);
        if (std::string_view(tag, 4) == "name") {
            nameTable = fontStart + offset;
            break;
        }
    }
    if (nameTable < 0 || nameTable >= stream->Size())
        return false;

    stream->SetPosition(nameTable);
    Skip(stream, 2);
    Word recordCount = ReadWordBE(stream);
    Word storageOffset = ReadWordBE(stream);
    // A record takes 12 bytes, so the count is checked against what is left before the list is
    // allocated.
    if (Int64(recordCount) * 12 > stream->Size() - stream->Position())
        return false;
    TNameRecords records(recordCount);
    for (TNameRecord& record : records) {
        record.PlatformID = ReadWordBE(stream);
        record.PlatformSpecifiedEncoding = ReadWordBE(stream);
        record.LanguageID = ReadWordBE(stream);
        record.NameID = ReadWordBE(stream);
        record.StringLengthInBytes = ReadWordBE(stream);
        record.StringOffset = ReadWordBE(stream);
    }

    const TNameRecord* chosen = nullptr;
    for (const TNameRecord& record : records) {
        if (record.NameID != NameIDFontFamily || record.PlatformID != PlatformMicrosoft)
            continue;
        // The latest match is kept while the search for US English goes on, so without one the
        // last Microsoft family record is used.
        chosen = &record;
        if (record.LanguageID == LanguageEnglishUS)
            break;
    }
    // Encodings 0 (symbol) and 1 (Unicode BMP) store two-byte units, which is how the text is read
    // below.
    if (!chosen || chosen->PlatformSpecifiedEncoding > 1)
        return false;

    // Both offsets are 16-bit; their sum may pass 64 KiB.
    stream->SetPosition(nameTable + storageOffset + chosen->StringOffset);
    UnicodeString text(chosen->StringLengthInBytes / 2, u'\0');
    if (Int64(text.size()) * 2 > stream->Size() - stream->Position())
        return false;
    for (char16_t& unit : text)
        unit = char16_t(ReadWordBE(stream));
    name = std::move(text);
    return true;
}

} // namespace

bool ReadTrueTypeFamilyName(TStream* stream, UnicodeString& name)
{
    name.clear();
    Int64 position = stream->Position();
    bool result = false;
    try {
        result = ReadFamilyName(stream, name);
    } catch (...) {
        result = false;
    }
    if (!result)
        name.clear();
    stream->SetPosition(position);
    return result;
}
