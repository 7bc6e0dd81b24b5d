#pragma once
// The operators of Variant, written once for the expression engine and the
// script engine:
// - Two strings concatenate under "+" (Empty counts as ""); otherwise text is
//   read as a number (EVariantTypeCastError when it is none), Empty as 0,
//   True as -1, and Null in either operand gives Null.
// - Integers stay integers: the result is an Integer when both operands are
//   32-bit kinds (ShortInt, Integer, Boolean, Empty, short integer text) and it
//   fits, else an Int64, else an UInt64; beyond that EIntOverflow. So
//   MaxInt + 1 and MinInt div -1 become Int64 instead of wrapping.
// - A float in either operand makes the result a Double; "/" is always a
//   Double. A division by zero raises EZeroDivide ("/") or EDivByZero (div,
//   mod), an infinite result EOverflow and a NaN result EInvalidOp.
// - and, or, xor of two Booleans are logical and give a Boolean; otherwise
//   they are bitwise over the integers. not of a Boolean is logical, of a
//   number bitwise.
// Objects and interfaces take part in none of them (EVariantTypeCastError).
#include "platform/rtl/RtlMath.h"
#include "platform/rtl/Variant.h"

inline constexpr const char16_t* SDivByZero = u"Division by zero";
inline constexpr const char16_t* SZeroDivide = u"Floating point division by zero";
inline constexpr const char16_t* SInvalidOp = u"Invalid floating point operation";
inline constexpr const char16_t* SOverflow = u"Floating point overflow";
inline constexpr const char16_t* SIntOverflow = u"Integer overflow";

Variant VarAdd(const Variant& a, const Variant& b);
Variant VarSub(const Variant& a, const Variant& b);
Variant VarMul(const Variant& a, const Variant& b);
// Real quotient.
Variant VarDiv(const Variant& a, const Variant& b);
// Integer quotient (toward zero) and remainder (the sign of a); floats are
// rounded to integers first, half to even.
Variant VarIntDiv(const Variant& a, const Variant& b);
Variant VarMod(const Variant& a, const Variant& b);
Variant VarNeg(const Variant& a);
Variant VarAnd(const Variant& a, const Variant& b);
Variant VarOr(const Variant& a, const Variant& b);
Variant VarXor(const Variant& a, const Variant& b);
Variant VarNot(const Variant& a);

// As VarCompareValue, but a text that must be read as a number and is none
// raises EVariantTypeCastError instead of answering vrNotEqual.
TVariantRelationship VarCompare(const Variant& a, const Variant& b);

// A computed float as the operators check it: EOverflow when infinite,
// EInvalidOp when NaN; the value otherwise.
Double CheckFloatResult(Double value);
