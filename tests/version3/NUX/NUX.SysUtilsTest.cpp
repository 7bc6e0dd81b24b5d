/*
 * Checks free helper functions: text forms of rectangles, sizes and fonts, number formatting, byte
 * swaps, a stable sort, the shift state, GUID text and message boxes. Most tests pass literal
 * input and compare the result, so they share nothing. Two depend on state outside themselves. The
 * shift state test drives simulated keys and buttons and pumps messages before it reads, and the
 * message box test installs a global presenter that it has to take off before its locals go.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/rtl/Guid.h"
#include "platform/vcl/Dialogs.h"
#include "platform/win/MessageBoxFlags.h"
#include "tests/platform/win/WindowingTestSupport.h"
#include "version3/NUX/NUX.SysUtils.h"

namespace v3 {
namespace {

TEST(V3NUXSysUtilsTest, TextForms)
{
    // Numbers that are absent count as 0.
    EXPECT_EQ(StringToRect(u"1,2"), (TRect{1, 2, 0, 0}));
    // An unreadable part becomes 0 but keeps its place, so 3 and 4 still land in right and bottom;
    // the fifth number is ignored.
    EXPECT_EQ(StringToRect(u"1,x,3,4,5"), (TRect{1, 0, 3, 4}));
    EXPECT_EQ(StringToSize(u"640,480"), (TSize{640, 480}));
    EXPECT_EQ(RectToString(TRect{-1, 2, 3, 4}), u"-1,2,3,4");
    EXPECT_EQ(SizeToString(TSize{5, 6}), u"5,6");

    TFont font;
    font.SetName(u"Arial");
    font.SetHeight(-12);
    font.SetColor(TColor(255));
    font.SetStyle(TFontStyles{fsBold});
    // The order is name, colour, height, style. The style is a bit mask in which bold is 2 and
    // italic is 1.
    EXPECT_EQ(FontToString(&font), u"Arial,255,-12,2");
    // Each of the four fields is overwritten: the unreadable colour becomes 0 instead of staying
    // 255, and bold gives way to italic.
    StringToFont(u"Tahoma,x,-9,1", &font);
    EXPECT_EQ(font.Name(), u"Tahoma");
    EXPECT_EQ(font.Color(), TColor(0));
    EXPECT_EQ(font.Height(), -9);
    EXPECT_EQ(font.Style(), TFontStyles{fsItalic});
}

TEST(V3NUXSysUtilsTest, NumbersAsText)
{
    const std::pair<Int64, const char16_t*> sizes[] = {
        {1023, u"1023 B"}, {1024, u"1.00 KB"}, {1536, u"1.50 KB"}, {Int64(5) << 20, u"5.00 MB"},
        {Int64(3) << 30, u"3.00 GB"},
    };
    for (const auto& [size, text] : sizes)
        EXPECT_EQ(FormatFileSize(size, true), text);
    // With false the units stop at megabytes: 3 * 1024 = 3072.
    EXPECT_EQ(FormatFileSize(Int64(3) << 30, false), u"3072.00 MB");
    EXPECT_EQ(IntToStrTwoDigits(7), u"07");
    EXPECT_EQ(IntToStrTwoDigits(10), u"10");
    // 1.25 is exact in binary, so this is a true tie, and it rounds away from zero.
    EXPECT_EQ(FormatFloatEx(u"0.0", u',', 1.25), u"1,3");
    EXPECT_EQ(FormatFloatSigned(u"0.0", true, 1.5), u"+1.5");
    EXPECT_EQ(FormatFloatSigned(u"0.0", true, -1.5), u"-1.5");
    // 30 / 4 = 7.5 rounds to 8, and a zero divisor gives 0 instead of a fault.
    EXPECT_EQ(MulDiv64(10, 3, 4), 8);
    EXPECT_EQ(MulDiv64(10, 3, 0), 0);
    EXPECT_EQ(Swap16(0x1234), 0x3412);
    EXPECT_EQ(Swap32(0x12345678u), 0x78563412u);
    EXPECT_EQ(Swap64(0x0102030405060708ull), 0x0807060504030201ull);
}

TEST(V3NUXSysUtilsTest, StableSortKeepsEqualItemsInOrder)
{
    struct TItem {
        Integer Key;
        Integer Order;
    };
    std::vector<TItem> items;
    // 37 % 7 is 2, so the keys run 0, 2, 4, 6, 1, 3, 5 and repeat. Each key has at least 28 items
    // whose order must survive.
    for (Integer i = 0; i < 200; ++i)
        items.push_back({(i * 37) % 7, i});
    std::vector<void*> pointers;
    for (TItem& item : items)
        pointers.push_back(&item);
    auto byKey = [](void* a, void* b, void*) { return static_cast<TItem*>(a)->Key - static_cast<TItem*>(b)->Key; };
    EXPECT_TRUE(StableSort(pointers.data(), Integer(pointers.size()), byKey, nullptr));
    for (size_t i = 1; i < pointers.size(); ++i) {
        const auto* a = static_cast<TItem*>(pointers[i - 1]);
        const auto* b = static_cast<TItem*>(pointers[i]);
        ASSERT_TRUE(a->Key < b->Key || (a->Key == b->Key && a->Order < b->Order)) << i;
    }
    auto equal = [](void*, void*, void*) { return 0; };
    EXPECT_FALSE(StableSort(pointers.data(), Integer(pointers.size()), equal, nullptr)) << "all equal: no change";
    EXPECT_FALSE(StableSort(pointers.data(), 1, byKey, nullptr));
}

class V3NUXSysUtilsInputTest : public TWindowingTest {};

TEST_F(V3NUXSysUtilsInputTest, ShiftStateFollowsKeysAndButtons)
{
    EXPECT_EQ(GetCurrentShiftState(), 0);
    Headless().PressKey(VK_MENU);
    Headless().PressKey(VK_CONTROL);
    Headless().PressButton(TPointerButton::Right);
    Pump();
    EXPECT_EQ(GetCurrentShiftState(), NUXShiftStateAlt | NUXShiftStateCtrl | NUXShiftStateRight);
    EXPECT_TRUE(IsAltPressed());
    Headless().ReleaseButton(TPointerButton::Right);
    Headless().ReleaseKey(VK_CONTROL);
    Headless().ReleaseKey(VK_MENU);
    Pump();
    EXPECT_FALSE(IsAltPressed());
    EXPECT_EQ(GetCurrentShiftState(), 0);
}

TEST(V3NUXSysUtilsTest, GuidStringsAreNewAndBraced)
{
    const UnicodeString guid = CreateGUIDString();
    EXPECT_EQ(GUIDToString(StringToGUID(guid)), guid);
    EXPECT_NE(CreateGUIDString(), guid);
}

TEST(V3NUXSysUtilsTest, MessageBoxIsATaskDialogOfTheFlags)
{
    std::vector<UnicodeString> buttons;
    UnicodeString caption;
    TTaskDialogIcon icon = tdiNone;
    TCustomTaskDialog::SetPresenter([&](TCustomTaskDialog* dialog, HWND) {
        for (Integer i = 0; i < dialog->Buttons()->Count(); ++i)
            buttons.push_back(dialog->Buttons()->GetItem(i)->Caption());
        caption = dialog->Caption();
        icon = dialog->MainIcon();
        // Answering with the default button lets the return value show which button the flags made
        // the default.
        dialog->SetModalResult(dialog->Buttons()->DefaultButton()->ModalResult());
        return true;
    });
    EXPECT_EQ(ShowMessageBox(0, u"Save?", u"", MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(buttons, (std::vector<UnicodeString>{u"&Yes", u"&No", u"Cancel"}));
    EXPECT_EQ(caption, u"Confirm");
    EXPECT_EQ(icon, tdiInformation);
    // The presenter writes to this test's locals by reference, so it must not outlive them.
    TCustomTaskDialog::SetPresenter({});
    EXPECT_EQ(ShowMessageBox(0, u"text", u"Mine", MB_OK), 0) << "no presenter";
}

} // namespace
} // namespace v3
