#pragma once
// Format in the manner of the Delphi run-time: %s %d %u %x %f %g %e %n %m %p,
// with argument index ("%1:s"), width, precision, "-" left alignment and "*"
// taken from the arguments. A wrong specifier or argument raises EConvertError.
// %d needs an integer and %s a string or character; %x is upper case; %e and %g
// show at least three exponent digits ("1.00000000000000E+003", "1E020").
#include <initializer_list>
#include <span>
#include <string_view>

#include "platform/rtl/NumberText.h"
#include "platform/rtl/System.h"

// One argument of Format: an integer, a float, a string, a character, a
// pointer or a Boolean. String arguments refer to the caller's text, which
// outlives the Format call.
class TVarRec {
public:
    enum class TKind { Int, UInt, Float, String, Char, Pointer, Boolean };

    TVarRec(int v) : FKind(TKind::Int), FInt(v) {}
    TVarRec(long v) : FKind(TKind::Int), FInt(v), F64Bit(true) {}
    TVarRec(long long v) : FKind(TKind::Int), FInt(v), F64Bit(true) {}
    TVarRec(unsigned v) : FKind(TKind::UInt), FUInt(v) {}
    TVarRec(unsigned long v) : FKind(TKind::UInt), FUInt(v), F64Bit(true) {}
    TVarRec(unsigned long long v) : FKind(TKind::UInt), FUInt(v), F64Bit(true) {}
    TVarRec(short v) : TVarRec(int(v)) {}
    TVarRec(unsigned short v) : TVarRec(unsigned(v)) {}
    TVarRec(signed char v) : TVarRec(int(v)) {}
    TVarRec(unsigned char v) : TVarRec(unsigned(v)) {}
    TVarRec(double v) : FKind(TKind::Float), FFloat(v) {}
    TVarRec(float v) : TVarRec(double(v)) {}
    TVarRec(bool v) : FKind(TKind::Boolean), FInt(v) {}
    TVarRec(char16_t v) : FKind(TKind::Char), FChar(v) {}
    TVarRec(const UnicodeString& v) : FKind(TKind::String), FChars(v.data()), FLength(v.size()) {}
    TVarRec(std::u16string_view v) : FKind(TKind::String), FChars(v.data()), FLength(v.size()) {}
    TVarRec(const char16_t* v)
        : FKind(TKind::String), FChars(v), FLength(v ? std::char_traits<char16_t>::length(v) : 0) {}
    TVarRec(const void* v) : FKind(TKind::Pointer), FPointer(v) {}

    TKind Kind() const { return FKind; }
    Int64 AsInt() const { return FInt; }
    UInt64 AsUInt() const { return FUInt; }
    double AsFloat() const { return FFloat; }
    char16_t AsChar() const { return FChar; }
    const void* AsPointer() const { return FPointer; }
    // The text of a string argument (nil char pointers give "").
    std::u16string_view AsString() const { return {FChars, FLength}; }
    // Integers of 64-bit types; %u and %x show negative values in the type's width.
    bool Is64Bit() const { return F64Bit; }

private:
    TKind FKind;
    union {
        Int64 FInt;
        UInt64 FUInt;
        double FFloat;
        char16_t FChar;
        const void* FPointer;
        const char16_t* FChars;
    };
    size_t FLength = 0;
    bool F64Bit = false;
};

// Errors raise EConvertError "Format '%s' invalid or incompatible with
// argument", or "No argument for format '%s'" when an argument is missing.
UnicodeString Format(std::u16string_view format, std::initializer_list<TVarRec> args);
UnicodeString Format(std::u16string_view format, std::initializer_list<TVarRec> args,
                     const TFormatSettings& settings);
// The same over arguments known only at run time (the script engine's Format).
UnicodeString Format(std::u16string_view format, std::span<const TVarRec> args, const TFormatSettings& settings);
