#pragma once
// The cursor routines of the text parsers: a run of chars from the cursor,
// taken as a token, the cursor and the chars left moving on together.
#include "platform/rtl/System.h"

struct TTextRun {
    Integer Length;   // the chars of the token
    Integer Consumed; // with what ends it
};

// Up to the next CR or LF; the break (CR, LF or CR LF) is consumed.
TTextRun LineRun(const char16_t* AText, Integer ACount);
// Up to the next AChar, which is consumed.
TTextRun RunUntilChar(const char16_t* AText, Integer ACount, char16_t AChar);

// The run as the token (reset first), the cursor moved past what it
// consumes; true when the token is not empty.
template <class TToken>
bool TakeTextRun(const char16_t*& ACursor, Integer& ACount, TToken& AToken, TTextRun ARun)
{
    AToken.Reset();
    AToken.Data = ACursor;
    AToken.DataLength = ARun.Length;
    ACursor += ARun.Consumed;
    ACount -= ARun.Consumed;
    return ARun.Length > 0;
}

// [AFirst, ALast); empty when ALast is not behind AFirst.
UnicodeString WideStringFromRange(const char16_t* AFirst, const char16_t* ALast);
AnsiString AnsiStringFromRange(const char* AFirst, const char* ALast);
