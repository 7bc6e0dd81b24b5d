/*
 * Small helpers that turn sizes, rectangles, fonts, file sizes and numbers into text and back, and
 * pass window, message and keyboard requests on to the platform layer. Most are independent
 * one-step functions. The state kept here is the platform flags, filled by the unit's start-up
 * routine, and one set of message box captions shared by every message box shown through this
 * unit. The stable sort is the one longer algorithm: it pairs each pointer with its starting index
 * and sorts both arrays in step.
 */
#include "version3/NUX/NUX.SysUtils.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>
#include <vector>

#include "Common/Common.FontText.h"
#include "platform/os/Modules.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Guid.h"
#include "platform/rtl/NumberText.h"
#include "platform/vcl/Dialogs.h"
#include "platform/win/Input.h"
#include "platform/win/MessageCore.h"
#include "version3/NUX/NUX.StringsUtils.h"

namespace v3 {

// They read false until the unit's start-up routine has run, so code that runs earlier must not
// branch on them.
bool IsWinVistaOrLater = false, IsWin7OrLater = false, IsWin8OrLater = false, IsWinXP = false, IsWin7 = false,
     IsWine = false;

namespace {

void InitializeSysUtils()
{
    IsWinVistaOrLater = IsWin7OrLater = IsWin8OrLater = true;
    IsWinXP = IsWin7 = IsWine = false;
}

void ReadIntegers(std::u16string_view S, Integer* AValues, Integer ACount)
{
    // The callers pass uninitialised arrays, so this fill gives numbers missing from the text
    // their value: "640" reads as 640 and 0.
    std::fill(AValues, AValues + ACount, 0);
    WideExplodeStringAsIntegerArray(S, u',', AValues, ACount);
}

// A quicksort around the middle item; equal items are told apart by their
// starting indexes, which move with them.
void QuickSort(void** AItems, std::vector<Integer>& AIndexes, Integer ALow, Integer AHigh,
               const TNUXStableSortCompare& ACompare, void* AData, bool& AMoved)
{
    // Ties fall back on the starting index, so no two items ever compare as equal. That makes an
    // otherwise unstable quicksort keep the order of equal items.
    auto less = [&](Integer a, void* pivot, Integer pivotIndex) {
        const Integer c = ACompare(AItems[a], pivot, AData);
        return c < 0 || (c == 0 && AIndexes[size_t(a)] < pivotIndex);
    };
    auto greater = [&](Integer a, void* pivot, Integer pivotIndex) {
        const Integer c = ACompare(AItems[a], pivot, AData);
        return c > 0 || (c == 0 && AIndexes[size_t(a)] > pivotIndex);
    };
    while (ALow < AHigh) {
        const Integer middle = ALow + (AHigh - ALow) / 2;
        // Pointer and index are copied because the swaps below may move the middle item elsewhere.
        void* pivot = AItems[middle];
        const Integer pivotIndex = AIndexes[size_t(middle)];
        Integer i = ALow, j = AHigh;
        while (i <= j) {
            // Neither scan checks bounds: the pivot, and later the items already swapped, stop
            // them. ACompare must therefore give a consistent order, or a scan could leave the
            // range.
            while (less(i, pivot, pivotIndex))
                ++i;
            while (greater(j, pivot, pivotIndex))
                --j;
            if (i <= j) {
                // A swap happens only between two items in the wrong order, so an already sorted
                // array leaves AMoved false.
                if (i != j) {
                    std::swap(AItems[i], AItems[j]);
                    std::swap(AIndexes[size_t(i)], AIndexes[size_t(j)]);
                    AMoved = true;
                }
                ++i;
                --j;
            }
        }
        // The smaller side recursively, the larger one in the loop.
        if (j - ALow < AHigh - i) {
            // This side holds at most half the range, which limits the depth to about log2 of the
            // count, some 20 levels for a million items.
            QuickSort(AItems, AIndexes, ALow, j, ACompare, AData, AMoved);
            ALow = i;
        } else {
            QuickSort(AItems, AIndexes, i, AHigh, ACompare, AData, AMoved);
            AHigh = j;
        }
    }
}

} // namespace

const TUnit NUXSysUtilsUnit{"v3.NUX.SysUtils", &InitializeSysUtils, nullptr};

TSize StringToSize(std::u16string_view S)
{
    Integer v[2];
    ReadIntegers(S, v, 2);
    return TSize{v[0], v[1]};
}

TRect StringToRect(std::u16string_view S)
{
    Integer v[4];
    ReadIntegers(S, v, 4);
    return TRect{v[0], v[1], v[2], v[3]};
}

UnicodeString SizeToString(const TSize& ASize) { return Format(u"%d,%d", {ASize.cx, ASize.cy}); }

UnicodeString RectToString(const TRect& ARect)
{
    return Format(u"%d,%d,%d,%d", {ARect.Left, ARect.Top, ARect.Right, ARect.Bottom});
}

UnicodeString FontToString(TFont* AFont)
{
    return FontToText(AFont, true);
}

void StringToFont(std::u16string_view S, TFont* AFont)
{
    TextToFont(S, AFont, true);
}

// 1023 gives "1023 B" and 1536 gives 1.50 KB, with the decimal separator of the default settings.
UnicodeString FormatFileSize(Int64 ASize, bool AAllowGigabytes)
{
    if (ASize < 1024)
        return IntToStr(ASize) + u" B";
    auto scaled = [&](Double divisor, const char16_t* unit) {
        return FormatFloat(u"0.00", Double(ASize) / divisor, DefaultFormatSettings()) + unit;
    };
    if (ASize < (Int64(1) << 20))
        return scaled(1024, u" KB");
    // Without gigabytes the megabytes simply grow: 5 GB is shown as 5120.00 MB.
    if (ASize < (Int64(1) << 30) || !AAllowGigabytes)
        return scaled(1048576, u" MB");
    return scaled(1073741824, u" GB");
}

UnicodeString IntToStrTwoDigits(Integer N) { return N <= 9 ? u"0" + IntToStr(N) : IntToStr(N); }

UnicodeString FormatFloatEx(const UnicodeString& AFormat, char16_t ADecimalSeparator, Double AValue)
{
    // Works on a copy, so the shared default settings keep their own separator.
    TFormatSettings settings = DefaultFormatSettings();
    settings.DecimalSeparator = ADecimalSeparator;
    return FormatFloat(AFormat, AValue, settings);
}

UnicodeString FormatFloatSigned(const UnicodeString& AFormat, bool AShowPlus, Double AValue)
{
    const UnicodeString text = FormatFloatEx(AFormat, u'.', AValue);
    // Zero gets the plus too; negative values bring their own minus from the formatting.
    return AShowPlus && AValue >= 0 ? u"+" + text : text;
}

Int64 MulDiv64(Int64 AValue, Int64 ANumerator, Int64 ADenominator)
{
    if (ADenominator == 0)
        return 0;
    // The product is formed as a Double, so it cannot overflow Int64 on the way, but beyond 2^53
    // low digits may be lost. Halves round away from zero: 7 * 3 / 2 = 10.5 gives 11, and -10.5
    // gives -11.
    return Int64(std::llround(Double(AValue) * Double(ANumerator) / Double(ADenominator)));
}

Integer GetCurrentShiftState()
{
    static constexpr std::pair<UINT, Integer> keys[] = {
        {VK_SHIFT, NUXShiftStateShift},    {VK_MENU, NUXShiftStateAlt},
        {VK_CONTROL, NUXShiftStateCtrl},   {VK_LBUTTON, NUXShiftStateLeft},
        {VK_RBUTTON, NUXShiftStateRight},  {VK_MBUTTON, NUXShiftStateMiddle},
    };
    Integer state = 0;
    for (const auto& [key, bit] : keys)
        if (GetKeyState(int(key)) < 0)
            state |= bit;
    return state;
}

bool IsAltPressed() { return (GetCurrentShiftState() & NUXShiftStateAlt) != 0; }

UnicodeString CreateGUIDString() { return GUIDToString(CreateGUID()); }

TMessageBoxCaptions& MessageBoxCaptions()
{
    // Created on the first call and returned by reference, so a changed text shows in every later
    // message box.
    static TMessageBoxCaptions captions = DefaultMessageBoxCaptions();
    return captions;
}

Integer ShowMessageBox(HWND AWnd, const UnicodeString& AText, const UnicodeString& ACaption, UINT AFlags)
{
    return MessageBoxW(AWnd, AText, ACaption, AFlags, MessageBoxCaptions());
}

void ReleaseWorkingSet() { EmptyWorkingSet(); }

HMODULE GetModuleHandleByName(const UnicodeString& AName) { return GetModuleHandle(AName); }

void ForceForegroundWindow(HWND AWnd)
{
    // No foreground lock here to be lifted by an input event first.
    SetForegroundWindow(AWnd);
    SetFocus(AWnd);
}

void ProcessMessages(UINT AMsgFilter) { TMessagesHelper::Process(AMsgFilter, 0); }

void TNUXAppUtils::Restore()
{
    if (IsMinimized())
        SendMessage(GetHandle(), WM_SYSCOMMAND, SC_RESTORE, 0);
}

bool StableSort(void** AItems, Integer ACount, const TNUXStableSortCompare& ACompare, void* AData)
{
    // Also keeps a negative count away from the cast to size_t below.
    if (ACount < 2)
        return false;
    std::vector<Integer> indexes(static_cast<size_t>(ACount));
    std::iota(indexes.begin(), indexes.end(), 0);
    bool moved = false;
    QuickSort(AItems, indexes, 0, ACount - 1, ACompare, AData, moved);
    return moved;
}

} // namespace v3
