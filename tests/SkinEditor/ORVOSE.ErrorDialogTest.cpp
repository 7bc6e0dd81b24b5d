/*
 * Drives the modal error dialog from a script that runs while the dialog is open. The fixture
 * starts the UI units and hooks the script to the application's idle event; a test queues its
 * steps and then calls ShowErrorDialog, which returns once a step or a posted key has closed the
 * form. Outcomes are therefore checked in two places: inside the steps while the form exists, and
 * after the call for whether the script ran out.
 */
#include <gtest/gtest.h>

#include "NUX/Controls/NUX.UI.Editors.Memo.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "SkinEditor/ORVOSE.ErrorDialog.h"
#include "SkinEngine/Document/PYX.Skins.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/Controls/NUX.UI.Dialogs.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/Text.h"
#include "platform/rtl/StringUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Input.h"
#include "tests/NUX/Controls/DialogTestSupport.h"

namespace {

class ORVOErrorDialogTest : public TNUXUITest {
protected:
    // The base fixture goes first, then the units, then the host window. The idle handler is bound
    // to this fixture's Script, so TearDown has to unhook it while Script still exists.
    void SetUp() override
    {
        TNUXUITest::SetUp();
        StartUnits({&NUXMUIUnit, &NUXUIButtonsUnit, &NUXUIDialogsUnit});
        MakeHost();
        Application->SetOnIdle(TIdleEvent(&Script, &TDialogScript::Idle));
    }
    void TearDown() override
    {
        Application->SetOnIdle({});
        TNUXUITest::TearDown();
    }
    // Posts the key rather than sending it, so it is handled by the message loop after the current
    // step returns. Its effect can be seen in a later step at the earliest. With AChar zero, as
    // for Escape and Return, no WM_CHAR is posted.
    static void PressKey(HWND AWindow, Word AKey, char16_t AChar = 0)
    {
        PostMessage(AWindow, WM_KEYDOWN, AKey, 1);
        if (AChar)
            PostMessage(AWindow, WM_CHAR, AChar, 1);
        PostMessage(AWindow, WM_KEYUP, AKey, LPARAM(0xC0000001));
    }
    TDialogScript Script;
};

TEST_F(ORVOErrorDialogTest, ShowsTheReportReadOnlyAndClosesWithEnterOrEscape)
{
    UnicodeString lines;
    for (int i = 0; i < 40; ++i)
        lines += u"Bindings: line " + IntToStr(i) + u"\r\n";
    for (Word key : {Word(VK_ESCAPE), Word(VK_RETURN)}) {
        // Both locals outlive the steps that capture them by reference: the second step reuses the
        // form found by the first, and the scroll bar's state is read after the dialog has gone.
        TORVOErrorDialog* shown = nullptr;
        bool scrolls = false;
        // The script is shared by both passes, so it is rewound before new steps are queued.
        Script.Next = 0;
        Script.RanOut = false;
        Script.Steps = {
            [&] {
                shown = TDialogScript::Modal<TORVOErrorDialog>();
                ASSERT_NE(shown, nullptr);
                EXPECT_EQ(shown->Caption(), u"Skin problems");
                EXPECT_EQ(shown->OkButton()->Caption(), TNUXDialogsStrs::ButtonCaptions[mbOK]);
                EXPECT_GE(shown->Constraints()->MinWidth(), 300);
                EXPECT_GE(shown->Constraints()->MinHeight(), 180);
                EXPECT_TRUE(shown->ReportMemo()->ReadOnly());
                scrolls = shown->ReportMemo()->ScrollBarVert()->Visible();
                shown->ReportMemo()->SetFocus();
                // Typed into the inner memo, which holds the text; the next step compares the
                // report once the message has been handled.
                PressKey(shown->ReportMemo()->InnerMemo()->Handle(), 'X', u'X');
            },
            [&] {
                EXPECT_EQ(shown->Report(), lines) << "typing changes nothing";
                PressKey(shown->ReportMemo()->InnerMemo()->Handle(), key);
            },
        };
        ShowErrorDialog(lines, u"Skin problems", nullptr);
        EXPECT_FALSE(Script.RanOut) << "key " << key << " closes the dialog";
        EXPECT_TRUE(scrolls) << "a long report scrolls";
    }
}

// The report's lines within the memo's width, broken at word breaks (a
// path between characters), nothing of it lost; the dialog on the screen.
TEST_F(ORVOErrorDialogTest, TheReportWrapsWithinTheDialogAndTheDialogStaysOnTheScreen)
{
    // Has no spaces, so it can only be broken between characters.
    const UnicodeString path = u"/home/designer/skins/" + UnicodeString(40, u'x') + u"/drafts/" +
                               UnicodeString(60, u'y') + u"/summer-collection-2026.orvoproj";
    UnicodeString prose, many;
    // A space follows every word, the last one too, which the whole-word check below relies on.
    for (int i = 0; i < 80; ++i)
        prose += u"word" + IntToStr(i) + u" ";
    for (int i = 0; i < 300; ++i)
        many += u"Bindings: line " + IntToStr(i) + u"\r\n";
    struct TCase {
        const char* Name;
        UnicodeString Report;
        // Whether the dialog must become taller than 260 and enable its scroll bar.
        bool Grows;
    };
    const TCase cases[] = {
        {"short, unchanged",
         u"Cannot open the project \"/home/designer/skins/x.orvoproj\".\r\nThere is no such file.", false},
        {"a long path", u"Cannot open the project \"" + path + u"\".\r\nThere is no such file.", false},
        {"long prose", prose, false},
        {"more lines than the screen holds", many, true},
    };
    // Wrapping may add line breaks or replace spaces with them, so texts are compared without
    // either: "no such\r\nfile." and "no such file." both become "nosuchfile.".
    auto squeezed = [](UnicodeString s) {
        std::erase_if(s, [](char16_t c) { return c == u' ' || c == u'\r' || c == u'\n'; });
        return s;
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Script.Next = 0;
        Script.RanOut = false;
        Script.Steps = {[&] {
            auto* shown = TDialogScript::Modal<TORVOErrorDialog>();
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(squeezed(shown->Report()), squeezed(c.Report));
            TNUXInnerMemo* memo = shown->ReportMemo()->InnerMemo();
            const TRect room = memo->TextArea();
            HDC dc = CreateCompatibleDC(0);
            // Measures with the memo's own font, as widths in another would prove nothing. The
            // previous font is selected back before the DC is deleted.
            const HGDIOBJ font = SelectObject(dc, memo->Font()->Handle());
            TStrings* lines = shown->ReportMemo()->Lines();
            UnicodeString all;
            for (Integer i = 0; i < lines->Count(); ++i) {
                const UnicodeString line = lines->Strings(i);
                SIZE size{};
                GetTextExtentPoint32W(dc, line.c_str(), int(line.size()), &size);
                EXPECT_LE(size.cx, room.Width()) << StringToUtf8(line);
                if (c.Report == prose) { // whole words only
                    for (const UnicodeString& word : SplitString(line, u" ")) {
                        // A word cut in two leaves a piece that is not in the prose: "word12"
                        // split as "word1" and "2" fails on the "2". The first word has no space
                        // before it, hence the second test; empty pieces come from spaces at a
                        // line's ends.
                        EXPECT_TRUE(word.empty() || prose.find(u" " + word + u" ") != UnicodeString::npos ||
                                    prose.starts_with(word + u" "))
                            << StringToUtf8(word);
                    }
                }
                all += line;
            }
            SelectObject(dc, font);
            DeleteDC(dc);
            EXPECT_EQ(squeezed(all), squeezed(c.Report)) << "all of it shows";
            if (c.Report.size() < 80) {
                EXPECT_EQ(lines->Count(), 2) << "a short report as it is";
                EXPECT_EQ(shown->ClientHeight(), 260);
            }
            EXPECT_EQ(shown->ClientWidth(), 480);
            const TRect work = Screen->MonitorFromWindow(shown->Handle())->WorkareaRect();
            const TRect bounds = shown->BoundsRect();
            EXPECT_TRUE(bounds.Left >= work.Left && bounds.Top >= work.Top && bounds.Right <= work.Right &&
                        bounds.Bottom <= work.Bottom)
                << bounds.Left << "," << bounds.Top << " " << bounds.Width() << "x" << bounds.Height();
            EXPECT_EQ(shown->ClientHeight() > 260, c.Grows);
            EXPECT_EQ(shown->ReportMemo()->ScrollBarVert()->Enabled(), c.Grows) << "scrolls only when it must";
            // Ends the modal loop, so that ShowErrorDialog returns and the next case can start.
            shown->OkButton()->Click();
        }};
        ShowErrorDialog(c.Report, u"ORVO Skin Editor", nullptr);
        EXPECT_FALSE(Script.RanOut);
    }
}

TEST_F(ORVOErrorDialogTest, TheCaptionIsErrorUntilSetAndTheReportIsTheMemosText)
{
    // Never shown, so no script is needed; the smart pointer frees the form.
    std::unique_ptr<TORVOErrorDialog, TPYXFreeObject> dialog(New<TORVOErrorDialog>(nullptr));
    EXPECT_EQ(dialog->Caption(), u"Error");
    dialog->SetReport(u"one\r\ntwo");
    EXPECT_EQ(dialog->ReportMemo()->Lines()->Count(), 2);
    // The memo's background matches the form's own colour.
    EXPECT_EQ(dialog->ReportMemo()->Style()->ColorContent()->AsColor(), dialog->Color());
}

} // namespace
