// The tokenizer over any text: every token must lie inside the scanned text,
// and the cursor routines must consume it all.
#include "NUX/Base/NUX.Parsers.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks the switches; the rest is UTF-16 text.
    const Byte flags = data[0];
    const UnicodeString text = Utf16Units(data + 1, size - 1);
    TNUXParser parser;
    parser.SetQuotedTextAsSingleToken(flags & 1);
    parser.SetQuotedTextAsSingleTokenUnquot(flags & 2);
    parser.SetSkipDelimiters(flags & 4);
    parser.SetSkipQuots(flags & 8);
    parser.SetSkipSpaces(flags & 16);
    parser.Initialize(text); // a copy that the parser keeps
    const char16_t* begin = parser.Scan();
    const char16_t* end = begin + parser.ScanCount();
    TNUXParserToken token;
    size_t tokens = 0;
    while (flags & 32 ? parser.GetToken(token, u",;") : parser.GetToken(token)) {
        Check(token.DataLength >= 0 && token.Data >= begin && token.Data + token.DataLength <= end);
        Check(++tokens <= text.size());
    }
    Check(parser.ScanCount() == 0);

    begin = text.data();
    end = begin + text.size();
    const char16_t* cursor = begin;
    Integer count = Integer(text.size());
    while (count > 0) {
        Integer before = count;
        if (flags & 64)
            ParseTokenUntilChar(cursor, count, token, u'=');
        else
            ParseLine(cursor, count, token);
        Check(count < before && cursor == end - count && token.Data + token.DataLength <= end);
    }
    return 0;
}
