/*
 * Keeps each exception's UTF-16 message and its UTF-8 copy in step, and turns an errno value into
 * an EOSError.
 */
#include "platform/rtl/Exceptions.h"

#include <cerrno>
#include <cstring>

// FMessage is declared before FWhat and so is set first; FWhat must convert the member, as the
// parameter has been moved from.
Exception::Exception(UnicodeString message) : FMessage(std::move(message)), FWhat(StringToUtf8(FMessage)) {}

void Exception::SetMessage(UnicodeString message)
{
    FMessage = std::move(message);
    FWhat = StringToUtf8(FMessage);
}

EOSError::EOSError(UnicodeString message, Integer errorCode) : Exception(std::move(message)), FErrorCode(errorCode) {}

void RaiseLastOSError(Integer errorCode, const UnicodeString& context)
{
    // Read before any other call here can overwrite errno.
    if (errorCode == 0)
        errorCode = errno;
    char buffer[256];
    // GNU strerror_r returns the message, which may or may not be in buffer.
    const char* text = strerror_r(errorCode, buffer, sizeof buffer);
    UnicodeString message = u"System Error.  Code: " + AsciiToString(std::to_string(errorCode)) + u".\n" +
                            Utf8ToString(text);
    if (!context.empty())
        message = context + u": " + message;
    throw EOSError(message, errorCode);
}
