#pragma once
// What the whole program shares and no bigger module holds: the Windows
// version flags, the three-state Boolean, the text forms of sizes, rectangles
// and fonts, number and file-size text, hidden utility windows and helpers for
// queued messages, the precise tick count, time zones, libraries and error
// modes, and interface queries that never leave a stale reference behind.
#include <string_view>
#include <utility>

#include "Common/Common.Clock.h"
#include "platform/classes/Object.h"
#include "platform/classes/Units.h"
#include "platform/os/Modules.h"
#include "platform/rtl/NumberText.h"
#include "platform/rtl/Types.h"
#include "platform/rtl/Unknown.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/win/Window.h"
#include "platform/win/WindowQueries.h"

// Starts before every unit that reads the version flags or makes utility
// windows.
extern const TUnit NUXUtilsCommonUnit;

// A setting that may be left to a default.
DECLARE_ENUM(TNUXBoolean, nuxDefault, nuxFalse, nuxTrue)
inline TNUXBoolean BoolToNUXBoolean(bool value) { return value ? nuxTrue : nuxFalse; }

// Set by the unit's start-up from the system's version; this platform offers
// the services of Windows 10. False until then.
extern bool IsWinXP;           // 5.1 up to 6.0
extern bool IsWinVistaOrLater; // 6.0
extern bool IsWin7;            // 6.1 up to 6.2
extern bool IsWin7OrLater;     // 6.1
extern bool IsWin8OrLater;     // 6.2
extern bool IsWin10OrLater;    // 10.0

// --- Text forms ---------------------------------------------------------------

// "%d,%d" (width, height) and "%d,%d,%d,%d" (left, top, right, bottom).
// Reading takes the parts before the first two or four commas; missing and
// invalid parts are 0.
UnicodeString SizeToString(const TSize& size);
UnicodeString RectToString(const TRect& rect);
TSize StringToSize(std::u16string_view s);
TRect StringToRect(std::u16string_view s);

// "%s,%d,%d,%d": name, colour, height, style number. `style` holds a font's
// style set (bit 0 bold, 1 italic, 2 underline, 3 strike-out); the stored
// number has italic in bit 0 and bold in bit 1. Reading takes the first four
// fields and sets all four, missing and invalid numbers giving 0.
UnicodeString FontToString(std::u16string_view name, Integer color, Integer height, Byte style);
void StringToFont(std::u16string_view s, UnicodeString& name, Integer& color, Integer& height, Byte& style);

// --- Numbers ------------------------------------------------------------------

// "1023 B", "1.00 KB", "1024.00 MB", "1.00 GB" (GB only when allowed), with
// the user's decimal separator; a negative size gets "-" in front.
UnicodeString FormatFileSize(Int64 size, bool allowGB = false);
// Decimal text with a "0" in front for 9 and less: "07".
UnicodeString IntToStrLeadingZero(Integer value);
// FormatFloat with the user's settings but this decimal separator.
UnicodeString FormatFloatEx(const UnicodeString& format, Extended value, char16_t decimalSeparator);
// FormatFloat with "."; with showPlusSign a value that is not negative gets
// "+" in front.
UnicodeString FormatFloatInvariant(const UnicodeString& format, bool showPlusSign, Extended value);

// --- Windows and messages -----------------------------------------------------

// A hidden, zero-sized tool window of the class `className`, which is
// registered with the default window procedure (again, when a class of that
// name has another procedure). With a method, the window's procedure calls
// it. Main thread only: elsewhere EInvalidOperation "Cannot create window in
// non-main thread". 0 when the window cannot be created.
HWND WndCreate(const UnicodeString& className, const UnicodeString& caption, TWndMethod method = {},
               HINSTANCE instance = 0);
// The same as a message-only window: it receives messages but is never shown
// or found among the top-level windows.
HWND WndCreateMessageOnly(const UnicodeString& className, TWndMethod method = {}, HINSTANCE instance = 0);
// The default window procedure, with its answer stored in the message.
void WndDefaultProc(HWND handle, TMessage& message);
// Destroys a window of WndCreate and frees its method's procedure; nothing for 0.
void WndFree(HWND handle);

// The application's window as the desktop sees it.
class TNUXAppUtils {
public:
    // The main form's window when the main form is on the taskbar, else the
    // application's hidden window; 0 without an application.
    static HWND GetHandle();
    static bool IsMinimized();
    // A system command (SC_MINIMIZE, SC_RESTORE, ...) to that window.
    static void ExecCommand(WPARAM ACommand);
    static void Minimize() { ExecCommand(SC_MINIMIZE); }
    static void RestoreIfMinimized();
    // Closes the main form as the user's close does (later, from the queue);
    // without a main form the message loop ends.
    static void PostTerminate();
};

// --- Time ---------------------------------------------------------------------

TDateTime LocalTimeToUTC(TDateTime value);
TDateTime UTCToLocalTime(TDateTime value);

// --- Libraries and processes --------------------------------------------------

// Loads a library with critical-error reports off and, for the call, the
// library's folder as the current folder; 0 on failure.
HMODULE LoadLibraryQuiet(const UnicodeString& fileName);
HMODULE GetModuleHandleByName(const UnicodeString& name);
// Sets the calling thread's error mode and answers the previous one; when the
// mode cannot be set, answers the current one.
DWORD SetThreadErrorModeEx(DWORD mode);
// Lets the system take back the memory the process no longer uses.
void MinimizeMemoryUsage();

// --- Interfaces and memory ----------------------------------------------------

// E_HANDLE for a nil object, S_OK or E_NOINTERFACE.
HRESULT ObjectQueryInterface(TObject* obj, const TGUID& iid, void** out);

inline void SwapIntegers(Integer& a, Integer& b) { std::swap(a, b); }
// A new random GUID in braces.
UnicodeString CreateGUIDString();
