#pragma once
// ORVO3SE's small system and formatting helpers: platform flags, the text
// forms of sizes, rectangles and fonts in INI files and XML attributes, file
// sizes and numbers as text, byte-order swaps, interface queries, window,
// message and application-window helpers, the utility window, the message
// box and a stable in-place sort.
#include <functional>
#include <type_traits>

#include "platform/classes/Units.h"
#include "platform/rtl/Types.h"
#include "platform/rtl/System.h"
#include "platform/rtl/WinTypes.h"
#include "platform/classes/Object.h"
#include "platform/os/Modules.h"
#include "platform/rtl/Unknown.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/WindowQueries.h"

namespace v3 {

extern const TUnit NUXSysUtilsUnit;

// Set by the unit's start-up; this platform offers the services of Windows
// 10, and it is no emulator.
extern bool IsWinVistaOrLater, IsWin7OrLater, IsWin8OrLater, IsWinXP, IsWin7, IsWine;

// "%d,%d" (width, height) and "%d,%d,%d,%d" (left, top, right, bottom);
// reading takes up to two or four comma-separated integers, missing and bad
// ones 0.
TSize StringToSize(std::u16string_view S);
TRect StringToRect(std::u16string_view S);
UnicodeString SizeToString(const TSize& ASize);
UnicodeString RectToString(const TRect& ARect);
// "name,colour,height,style"; style bits: 0 italic, 1 bold, 2 underline,
// 3 strike-out.
UnicodeString FontToString(TFont* AFont);
void StringToFont(std::u16string_view S, TFont* AFont);

// " B", " KB", " MB" or (with AAllowGigabytes) " GB", two decimals above bytes.
UnicodeString FormatFileSize(Int64 ASize, bool AAllowGigabytes);
UnicodeString IntToStrTwoDigits(Integer N);
UnicodeString FormatFloatEx(const UnicodeString& AFormat, char16_t ADecimalSeparator, Double AValue);
// "." as decimal separator, "+" in front of values from 0 up with AShowPlus.
UnicodeString FormatFloatSigned(const UnicodeString& AFormat, bool AShowPlus, Double AValue);
// In floating point, rounded; 0 for a zero denominator.
Int64 MulDiv64(Int64 AValue, Int64 ANumerator, Int64 ADenominator);

inline Word Swap16(Word AValue) { return __builtin_bswap16(AValue); }
inline Cardinal Swap32(Cardinal AValue) { return __builtin_bswap32(AValue); }
inline UInt64 Swap64(UInt64 AValue) { return __builtin_bswap64(AValue); }

// Bits of the keys and mouse buttons held down.
inline constexpr Integer NUXShiftStateShift = 1;
inline constexpr Integer NUXShiftStateAlt = 2;
inline constexpr Integer NUXShiftStateCtrl = 4;
inline constexpr Integer NUXShiftStateLeft = 8;
inline constexpr Integer NUXShiftStateRight = 0x10;
inline constexpr Integer NUXShiftStateMiddle = 0x20;
Integer GetCurrentShiftState();
bool IsAltPressed();
// A new random GUID as braced text.
UnicodeString CreateGUIDString();

// AObject's interface AIID; false, and AIntf nil, when it has none. Asked
// of the object, also when it is an interface too.
template <class T>
    requires std::is_base_of_v<TObject, T>
bool SupportsEx(T* AObject, const TGUID& AIID, void** AIntf)
{
    return SupportsObjectEx(AObject, AIID, AIntf);
}
template <Interface I, class T>
    requires std::is_base_of_v<TObject, T>
bool SupportsEx(T* AObject, TComPtr<I>& AIntf)
{
    return SupportsObjectEx(AObject, AIntf);
}
// E_NOINTERFACE for a nil interface.
using ::SafeQueryInterface;
using ::FreeMemAndNil;

// --- Windows and messages ---------------------------------------------------------------

// At most 64 characters; an empty rectangle for an unknown window.
using ::GetWindowClassName;
using ::GetWindowRectSafe;
inline HWND FindWindowByClass(const UnicodeString& AClassName) { return FindWindowByClassName(AClassName); }
// The program file of the process that owns the window; "" when unknown
// (the editor finds a running player this way).
inline UnicodeString GetProcessFileNameByWindow(HWND AWnd) { return GetWindowProcessFileName(AWnd); }
HMODULE GetModuleHandleByName(const UnicodeString& AName);
// Brings the window to the front and gives it the focus.
void ForceForegroundWindow(HWND AWnd);
// Dispatches the waiting messages of one number; TMessagesHelper::Remove
// drops them instead.
void ProcessMessages(UINT AMsgFilter);
using ::TMessagesHelper;

// The application's window as the desktop sees it.
class TNUXAppUtils {
public:
    TNUXAppUtils() = delete;
    // The main form's window when the main form is on the task bar, else the
    // application window.
    static HWND GetHandle() { return ApplicationDesktopWindow(); }
    static bool IsMinimized() { return IsApplicationDesktopWindowMinimized(); }
    // WM_SYSCOMMAND SC_RESTORE when minimized.
    static void Restore();
};

// The hidden WS_EX_TOOLWINDOW, WS_POPUP window of a class of its own that
// message windows stand on; the method is bound to its object. Main thread
// only (else EInvalidOperation "Cannot create window in non-main thread").
using ::AllocateUtilityWindow;
using ::DeallocateUtilityWindow;

// The message box (platform MessageBoxW over the task dialog) with the
// texts of MessageBoxCaptions; the pressed button's identifier, 0 when it
// cannot be shown.
Integer ShowMessageBox(HWND AWnd, const UnicodeString& AText, const UnicodeString& ACaption, UINT AFlags);
// The message boxes' button texts and captions: the English ones until the
// program's language replaces them.
TMessageBoxCaptions& MessageBoxCaptions();
// Hands memory the process no longer uses back to the system.
void ReleaseWorkingSet();

// Negative, 0 or positive as AItemA sorts before, with or after AItemB.
using TNUXStableSortCompare = std::function<Integer(void* AItemA, void* AItemB, void* AData)>;
// Sorts the pointers in place, equal items keeping their order; true when
// any item moved.
bool StableSort(void** AItems, Integer ACount, const TNUXStableSortCompare& ACompare, void* AData);

} // namespace v3
