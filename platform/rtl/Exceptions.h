#pragma once
// The exception hierarchy of the system's code. Every exception carries an
// English UTF-16 message; what() gives it as UTF-8 for C++ callers.
#include <exception>
#include "platform/rtl/System.h"

class Exception : public std::exception {
public:
    explicit Exception(UnicodeString message);
    const UnicodeString& Message() const noexcept { return FMessage; }
    void SetMessage(UnicodeString message);
    // The class name as the system's code knows it ("EReadError").
    virtual const char16_t* ClassName() const noexcept { return u"Exception"; }
    const char* what() const noexcept override { return FWhat.c_str(); }

private:
    UnicodeString FMessage;
    std::string FWhat;
};

// Declares an exception class with its base; the constructors are inherited.
#define DECLARE_EXCEPTION(Name, Base)                                             \
    class Name : public Base {                                                    \
    public:                                                                       \
        using Base::Base;                                                         \
        const char16_t* ClassName() const noexcept override { return u"" #Name; } \
    }

DECLARE_EXCEPTION(EAbort, Exception);
DECLARE_EXCEPTION(EConvertError, Exception);
DECLARE_EXCEPTION(EArgumentException, Exception);
DECLARE_EXCEPTION(EArgumentOutOfRangeException, EArgumentException);
DECLARE_EXCEPTION(EArgumentNilException, EArgumentException);
DECLARE_EXCEPTION(EInvalidOperation, Exception);
DECLARE_EXCEPTION(EInvalidCast, Exception);
DECLARE_EXCEPTION(EInvalidPointer, Exception);
DECLARE_EXCEPTION(EOutOfMemory, Exception);
DECLARE_EXCEPTION(ENotSupportedException, Exception);
DECLARE_EXCEPTION(ENotImplemented, Exception);
DECLARE_EXCEPTION(EAssertionFailed, Exception);
DECLARE_EXCEPTION(EIntfCastError, Exception);
DECLARE_EXCEPTION(EVariantError, Exception);
DECLARE_EXCEPTION(EEncodingError, Exception);
DECLARE_EXCEPTION(EMathError, Exception);
DECLARE_EXCEPTION(EZeroDivide, EMathError);
DECLARE_EXCEPTION(EOverflow, EMathError);
DECLARE_EXCEPTION(EIntError, Exception);
DECLARE_EXCEPTION(EDivByZero, EIntError);
DECLARE_EXCEPTION(ERangeError, EIntError);
DECLARE_EXCEPTION(EIntOverflow, EIntError);
DECLARE_EXCEPTION(EListError, Exception);
DECLARE_EXCEPTION(EStringListError, Exception);
DECLARE_EXCEPTION(EComponentError, Exception);
DECLARE_EXCEPTION(EPropertyError, Exception);
DECLARE_EXCEPTION(EPropertyConvertError, Exception);
DECLARE_EXCEPTION(EPropReadOnly, EPropertyError);
DECLARE_EXCEPTION(EPropWriteOnly, EPropertyError);
DECLARE_EXCEPTION(EStreamError, Exception);
DECLARE_EXCEPTION(EFCreateError, EStreamError);
DECLARE_EXCEPTION(EFOpenError, EStreamError);
DECLARE_EXCEPTION(EFilerError, EStreamError);
DECLARE_EXCEPTION(EReadError, EFilerError);
DECLARE_EXCEPTION(EWriteError, EFilerError);
DECLARE_EXCEPTION(EClassNotFound, EFilerError);
DECLARE_EXCEPTION(EResNotFound, Exception);
DECLARE_EXCEPTION(EInOutError, Exception);
DECLARE_EXCEPTION(EThread, Exception);

// A failed operating-system call: the error number and its system message.
class EOSError : public Exception {
public:
    EOSError(UnicodeString message, Integer errorCode);
    Integer ErrorCode() const noexcept { return FErrorCode; }
    const char16_t* ClassName() const noexcept override { return u"EOSError"; }

private:
    Integer FErrorCode;
};

// Raises EOSError for errno value `errorCode` (default: the current errno),
// with the system's message and, when given, what was being done.
[[noreturn]] void RaiseLastOSError(Integer errorCode = 0, const UnicodeString& context = {});

// The standard messages that several modules raise.
inline constexpr const char16_t* SArgumentOutOfRange = u"Argument out of range";
inline constexpr const char16_t* SReadError = u"Stream Read Error";
inline constexpr const char16_t* SWriteError = u"Stream Write Error";
inline constexpr const char16_t* SInvalidCast = u"Invalid class typecast";
inline constexpr const char16_t* SInvalidPointer = u"Invalid Pointer";
inline constexpr const char16_t* SAssertionFailed = u"Assertion failure";
inline constexpr const char16_t* SOutOfMemory = u"Out of memory";
