#pragma once
// The script engine's errors. A compile error carries the position of the
// fault; a run-time error the message of what went wrong while running.
#include "platform/rtl/Exceptions.h"

class EFastScriptCompileError : public Exception {
public:
    // "[Error] line:column: message"
    EFastScriptCompileError(Integer line, Integer column, const UnicodeString& message);
    const char16_t* ClassName() const noexcept override { return u"EFastScriptCompileError"; }
    Integer Line() const noexcept { return FLine; }
    Integer Column() const noexcept { return FColumn; }
    const UnicodeString& ErrorMessage() const noexcept { return FErrorMessage; }

private:
    Integer FLine, FColumn;
    UnicodeString FErrorMessage;
};

DECLARE_EXCEPTION(EFastScriptRunTimeError, Exception);
// The step budget or the call-depth cap ran out: a script's try/except cannot
// catch it, so a runaway script always ends.
DECLARE_EXCEPTION(EFastScriptLimitError, EFastScriptRunTimeError);
