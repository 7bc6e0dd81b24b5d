/*
 * Measures a token without moving the cursor, stopping at ACount and not at a terminating zero.
 * TakeTextRun then applies the two numbers.
 */
#include "Common/Common.TextRuns.h"

TTextRun LineRun(const char16_t* AText, Integer ACount)
{
    Integer length = 0;
    while (length < ACount && AText[length] != u'\r' && AText[length] != u'\n')
        ++length;
    Integer consumed = length;
    // "ab\r\ncd" gives length 2 and 4 consumed. The bound is tested before looking behind a CR, so
    // a CR in last place counts 1.
    if (consumed < ACount)
        consumed += AText[consumed] == u'\r' && consumed + 1 < ACount && AText[consumed + 1] == u'\n' ? 2 : 1;
    return {length, consumed};
}

TTextRun RunUntilChar(const char16_t* AText, Integer ACount, char16_t AChar)
{
    Integer length = 0;
    while (length < ACount && AText[length] != AChar)
        ++length;
    return {length, length < ACount ? length + 1 : length};
}

UnicodeString WideStringFromRange(const char16_t* AFirst, const char16_t* ALast)
{
    return ALast > AFirst ? UnicodeString(AFirst, ALast) : UnicodeString();
}

AnsiString AnsiStringFromRange(const char* AFirst, const char* ALast)
{
    return ALast > AFirst ? AnsiString(AFirst, ALast) : AnsiString();
}
