#pragma once
// Format in the manner of the Delphi run-time: %s %d %u %x %f %g %e %n %m %p,
// with argument index ("%1:s"), width, precision, "-" left alignment and "*"
// taken from the arguments. A wrong specifier or argument raises EConvertError.
#include <initializer_list>

#include "platform/rtl/NumberText.h"
#include "platform/rtl/System.h"

// One argument of Format: an integer, a float, a string, a character, a
// pointer or a Boolean.
class TVarRec {
public:
    enum class TKind { Int, UInt, Float, String, Char, Pointer, Boolean };

    TVarRec(int v) : FKind(TKind::Int), FInt(v) {}
    TVarRec(long v) : FKind(TKind::Int), FInt(v) {}
    TVarRec(long long v) : FKind(TKind::Int), FInt(v) {}
    TVarRec(unsigned v) : FKind(TKind::UInt), FUInt(v) {}
    TVarRec(unsigned long v) : FKind(TKind::UInt), FUInt(v) {}
    TVarRec(unsigned long long v) : FKind(TKind::UInt), FUInt(v) {}
    TVarRec(short v) : TVarRec(int(v)) {}
    TVarRec(unsigned short v) : TVarRec(unsigned(v)) {}
    TVarRec(signed char v) : TVarRec(int(v)) {}
    TVarRec(unsigned char v) : TVarRec(unsigned(v)) {}
    TVarRec(double v) : FKind(TKind::Float), FFloat(v) {}
    TVarRec(float v) : TVarRec(double(v)) {}
    TVarRec(bool v) : FKind(TKind::Boolean), FInt(v) {}
    TVarRec(char16_t v) : FKind(TKind::Char), FChar(v) {}
    TVarRec(const UnicodeString& v) : FKind(TKind::String), FString(&v), FIsStringObject(true) {}
    TVarRec(const char16_t* v) : FKind(TKind::String), FChars(v) {}
    TVarRec(const void* v) : FKind(TKind::Pointer), FPointer(v) {}

    TKind Kind() const { return FKind; }
    Int64 AsInt() const { return FInt; }
    UInt64 AsUInt() const { return FUInt; }
    double AsFloat() const { return FFloat; }
    char16_t AsChar() const { return FChar; }
    const void* AsPointer() const { return FPointer; }
    // The text of a string argument (nil char pointers give "").
    std::u16string_view AsString() const;

private:
    TKind FKind;
    union {
        Int64 FInt;
        UInt64 FUInt;
        double FFloat;
        char16_t FChar;
        const void* FPointer;
        const UnicodeString* FString;
        const char16_t* FChars;
    };
    bool FIsStringObject = false;
};

UnicodeString Format(std::u16string_view format, std::initializer_list<TVarRec> args);
UnicodeString Format(std::u16string_view format, std::initializer_list<TVarRec> args,
                     const TFormatSettings& settings);
