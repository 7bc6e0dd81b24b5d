// ORVO3SE's tokenizer over any text: every token lies inside the scanned
// text, each consumes at least one char, and the cursor helpers consume it all.
#include "version3/NUX/NUX.Parsers.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks the switches; the rest is UTF-16 text.
    const Byte flags = data[0];
    const UnicodeString text = Utf16Units(data + 1, size - 1);
    v3::TNUXParser parser(u" ,;=()\"'", u"\"'", u" \t\r\n");
    parser.QuotedTextAsSingleToken = flags & 1;
    parser.QuotedTextAsSingleTokenUnquot = flags & 2;
    parser.SkipDelimiters = flags & 4;
    parser.SkipQuots = flags & 8;
    parser.SkipSpaces = flags & 16;
    parser.Initialize(text.data(), Integer(text.size()));
    const char16_t* begin = text.data();
    const char16_t* end = begin + text.size();
    v3::TNUXParserToken token;
    size_t tokens = 0;
    while (parser.GetToken(token)) {
        Check(token.DataLength >= 0 && token.Data >= begin && token.Data + token.DataLength <= end);
        Check(++tokens <= text.size());
    }

    const char16_t* cursor = begin;
    Integer count = Integer(text.size());
    while (count > 0) {
        const Integer before = count;
        if (flags & 64)
            v3::ParseTokenUntilChar(cursor, count, token, u'=');
        else
            v3::ParseLine(cursor, count, token);
        Check(count < before && cursor == end - count && token.Data + token.DataLength <= end);
    }
    UnicodeString unquoted = text;
    v3::UnquoteString(unquoted);
    Check(text.size() - unquoted.size() <= 2);
    return 0;
}
