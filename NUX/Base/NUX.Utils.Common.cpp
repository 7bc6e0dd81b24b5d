/*
 * Holds small helpers for the rest of the program: version flags, text forms of sizes, rectangles
 * and fonts, number formatting, utility windows, commands to the application window, library
 * loading and interface queries. The unit's start-up sets the flags, which are all false before
 * it, so code that tests them must run later. Beyond these flags the helpers keep no state of
 * their own here. Each text form is a comma-separated list that a matching reader turns back into
 * values.
 */
#include "NUX/Base/NUX.Utils.Common.h"

#include <algorithm>
#include <vector>

#include "NUX/Base/NUX.Threading.h"
#include "NUX/Base/NUX.Utils.Strings.h"
#include "platform/os/Clock.h"
#include "platform/os/ErrorMode.h"
#include "platform/os/Files.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Geometry.h"
#include "platform/rtl/Guid.h"
#include "platform/vcl/Forms.h"
#include "platform/win/MessageCore.h"
#include "platform/win/WindowTree.h"

bool IsWinXP = false;
bool IsWinVistaOrLater = false;
bool IsWin7 = false;
bool IsWin7OrLater = false;
bool IsWin8OrLater = false;
bool IsWin10OrLater = false;

namespace {
// The version this platform's services follow.
constexpr Cardinal SystemMajorVersion = 10;
constexpr Cardinal SystemMinorVersion = 0;

void SetVersionFlags(Cardinal major, Cardinal minor)
{
    // The minor number counts only when the major numbers are equal: 10.0 is at least 6.2, because
    // 10 > 6 settles it.
    auto atLeast = [&](Cardinal ma, Cardinal mi) { return major > ma || (major == ma && minor >= mi); };
    // True for 5.1 and for anything above it that is still below 6.0.
    IsWinXP = atLeast(5, 1) && !atLeast(6, 0);
    IsWinVistaOrLater = atLeast(6, 0);
    IsWin7OrLater = atLeast(6, 1);
    // True for 6.1 alone, unlike the "OrLater" flags, which stay true for higher versions.
    IsWin7 = IsWin7OrLater && !atLeast(6, 2);
    IsWin8OrLater = atLeast(6, 2);
    IsWin10OrLater = atLeast(10, 0);
}

// The per-thread error mode and the invariant format are the platform's own,
// always there: only the version is left to set.
void InitializeCommon() { SetVersionFlags(SystemMajorVersion, SystemMinorVersion); }

// Up to `count` comma-separated integers; the rest stay 0.
void ReadIntegers(std::u16string_view s, Integer* values, Integer count)
{
    std::fill(values, values + count, 0);
    WideExplodeStringAsIntegerArray(s, u',', values, count);
}

// Font style set <-> stored number: bits 0 (bold / italic) and 1 (italic /
// bold) trade places, the others stay.
Byte SwapBoldItalic(Byte bits) { return Byte((bits & ~3) | ((bits & 1) << 1) | ((bits & 2) >> 1)); }

} // namespace

const TUnit NUXUtilsCommonUnit{"NUX.Utils.Common", &InitializeCommon, nullptr};

// --- Text forms ---------------------------------------------------------------

UnicodeString SizeToString(const TSize& size) { return IntToStr(size.cx) + u',' + IntToStr(size.cy); }

UnicodeString RectToString(const TRect& rect)
{
    return IntToStr(rect.Left) + u',' + IntToStr(rect.Top) + u',' + IntToStr(rect.Right) + u',' +
           IntToStr(rect.Bottom);
}

// "640,480" gives 640 by 480, and "640" alone gives 640 by 0.
TSize StringToSize(std::u16string_view s)
{
    Integer values[2];
    ReadIntegers(s, values, 2);
    return TSize{values[0], values[1]};
}

TRect StringToRect(std::u16string_view s)
{
    Integer values[4];
    ReadIntegers(s, values, 4);
    return TRect{values[0], values[1], values[2], values[3]};
}

// Name "Arial", colour 255, height -12 and style 1 give "Arial,255,-12,2", the style's two lowest
// bits being swapped. The name should hold no comma, since the fields are split at commas.
UnicodeString FontToString(std::u16string_view name, Integer color, Integer height, Byte style)
{
    return UnicodeString(name) + u',' + IntToStr(color) + u',' + IntToStr(height) + u',' +
           IntToStr(SwapBoldItalic(style));
}

void StringToFont(std::u16string_view s, UnicodeString& name, Integer& color, Integer& height, Byte& style)
{
    std::vector<UnicodeString> fields;
    WideExplodeStringEx(
        s, u",", nullptr, [&](const char16_t* first, const char16_t* last, void*) { fields.emplace_back(first, last); },
        4);
    // Short text is padded with empty fields, so the four reads below stay in range, and
    // StrToIntDef turns an empty field into 0. "Arial" alone gives that name with colour, height
    // and style 0.
    fields.resize(4);
    name = fields[0];
    color = StrToIntDef(fields[1], 0);
    height = StrToIntDef(fields[2], 0);
    // The swap is its own inverse, so the same function serves writing and reading: a stored 2
    // becomes 1 again.
    style = SwapBoldItalic(Byte(StrToIntDef(fields[3], 0)));
}

// --- Numbers ------------------------------------------------------------------

UnicodeString FormatFileSize(Int64 size, bool allowGB)
{
    // Unsigned, so that the magnitude of the most negative size fits.
    const UInt64 magnitude = size < 0 ? UInt64(0) - UInt64(size) : UInt64(size);
    // The sign is kept apart so that the unit is chosen by magnitude: -1536 is shown in KB as
    // minus 1.5, not in bytes.
    const UnicodeString sign = size < 0 ? u"-" : u"";
    constexpr UInt64 KB = 1024, MB = 1024 * KB, GB = 1024 * MB;
    const TFormatSettings& settings = DefaultFormatSettings();
    if (magnitude < KB)
        return sign + UIntToStr(magnitude) + u" B";
    if (magnitude < MB)
        return sign + FormatFloat(u"0.00", Extended(magnitude) / KB, settings) + u" KB";
    // Without allowGB, large sizes stay in MB, so 2 GB is shown as 2048 MB.
    if (allowGB && magnitude >= GB)
        return sign + FormatFloat(u"0.00", Extended(magnitude) / GB, settings) + u" GB";
    return sign + FormatFloat(u"0.00", Extended(magnitude) / MB, settings) + u" MB";
}

// Pads a single digit to two places: 7 gives "07", while 12 stays "12".
UnicodeString IntToStrLeadingZero(Integer value) { return value <= 9 ? u'0' + IntToStr(value) : IntToStr(value); }

UnicodeString FormatFloatEx(const UnicodeString& format, Extended value, char16_t decimalSeparator)
{
    // A copy is changed, so the shared default settings keep their own separator.
    TFormatSettings settings = DefaultFormatSettings();
    settings.DecimalSeparator = decimalSeparator;
    return FormatFloat(format, value, settings);
}

UnicodeString FormatFloatInvariant(const UnicodeString& format, bool showPlusSign, Extended value)
{
    UnicodeString text = FormatFloat(format, value, InvariantFormatSettings());
    // Zero gets a plus sign too; a negative value already brings its minus from FormatFloat.
    return showPlusSign && value >= 0 ? u'+' + text : text;
}

// --- Windows and messages -----------------------------------------------------

HWND WndCreate(const UnicodeString& className, const UnicodeString& caption, TWndMethod method, HINSTANCE instance)
{
    return AllocateUtilityWindow(className, caption, std::move(method), 0, instance);
}

HWND WndCreateMessageOnly(const UnicodeString& className, TWndMethod method, HINSTANCE instance)
{
    // With HWND_MESSAGE as parent the window only receives messages: it is never visible, is not
    // found among the top-level windows and gets no broadcasts. WndCreate passes 0 instead.
    return AllocateUtilityWindow(className, {}, std::move(method), HWND_MESSAGE, instance);
}

void WndDefaultProc(HWND handle, TMessage& message)
{
    message.Result = DefWindowProc(handle, message.Msg, message.WParam, message.LParam);
}

void WndFree(HWND handle) { DeallocateUtilityWindow(handle); }

HWND TNUXAppUtils::GetHandle() { return ApplicationDesktopWindow(); }

bool TNUXAppUtils::IsMinimized() { return IsApplicationDesktopWindowMinimized(); }

void TNUXAppUtils::ExecCommand(WPARAM ACommand)
{
    // SendMessage returns only after the window has handled the command. Without an application
    // window nothing happens.
    if (const HWND handle = GetHandle())
        SendMessage(handle, WM_SYSCOMMAND, ACommand, 0);
}

void TNUXAppUtils::RestoreIfMinimized()
{
    if (IsMinimized())
        ExecCommand(SC_RESTORE);
}

void TNUXAppUtils::PostTerminate()
{
    // Both calls below only post, so the caller finishes its work before the program starts to
    // close. Closing the main form lets its usual close handling run. HandleAllocated is asked
    // first, because reading Handle in the VCL creates a missing window.
    TForm* form = Application ? Application->MainForm() : nullptr;
    if (form && form->HandleAllocated())
        PostMessage(form->Handle(), WM_CLOSE, 0, 0);
    else
        PostQuitMessage(0);
}

// --- Time ---------------------------------------------------------------------

TDateTime LocalTimeToUTC(TDateTime value) { return LocalToUTC(value); }

TDateTime UTCToLocalTime(TDateTime value) { return UTCToLocal(value); }

// --- Libraries and processes --------------------------------------------------

HMODULE LoadLibraryQuiet(const UnicodeString& fileName)
{
    // Keeps the system from showing error boxes when the library or its medium is missing; the
    // caller sees only a null module. The mode is set for this thread alone.
    const DWORD oldMode = SetThreadErrorModeEx(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    const UnicodeString folder = ExtractFileDir(fileName);
    UnicodeString oldFolder;
    // The library's folder becomes the current one during the load, so that other libraries it
    // needs can be found there. A bare file name leaves the current folder alone.
    if (!folder.empty()) {
        oldFolder = GetCurrentDir();
        SetCurrentDir(folder);
    }
    HMODULE module = LoadLibrary(fileName);
    // The current folder belongs to the whole process, so it is put back right after the load,
    // whether that succeeded or not.
    if (!folder.empty())
        SetCurrentDir(oldFolder);
    SetThreadErrorModeEx(oldMode);
    return module;
}

HMODULE GetModuleHandleByName(const UnicodeString& name) { return GetModuleHandle(name); }

DWORD SetThreadErrorModeEx(DWORD mode)
{
    DWORD oldMode = 0;
    // On failure the mode is unchanged and is itself returned, so a caller that later restores the
    // result, as LoadLibraryQuiet does, changes nothing.
    return SetThreadErrorMode(mode, &oldMode) ? oldMode : GetThreadErrorMode();
}

// Only takes pages out of the working set: no allocation is freed, and a page comes back when it
// is next touched.
void MinimizeMemoryUsage() { EmptyWorkingSet(); }

// --- Interfaces and memory ----------------------------------------------------

HRESULT ObjectQueryInterface(TObject* obj, const TGUID& iid, void** out)
{
    // A missing object is reported as E_HANDLE, so callers can tell it from an object that lacks
    // the interface, which gives E_NOINTERFACE.
    if (!obj) {
        *out = nullptr;
        return E_HANDLE;
    }
    return Supports(obj, iid, out) ? S_OK : E_NOINTERFACE;
}

UnicodeString CreateGUIDString() { return GUIDToString(CreateGUID()); }
