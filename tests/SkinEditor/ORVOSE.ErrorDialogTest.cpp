#include <gtest/gtest.h>

#include "NUX/Controls/NUX.UI.Editors.Memo.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "SkinEditor/ORVOSE.ErrorDialog.h"
#include "SkinEngine/PYX.Skins.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/Controls/NUX.UI.Dialogs.h"
#include "platform/win/Input.h"
#include "tests/NUX/Controls/DialogTestSupport.h"

namespace {

class ORVOErrorDialogTest : public TNUXUITest {
protected:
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
        TORVOErrorDialog* shown = nullptr;
        bool scrolls = false;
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

TEST_F(ORVOErrorDialogTest, TheCaptionIsErrorUntilSetAndTheReportIsTheMemosText)
{
    std::unique_ptr<TORVOErrorDialog, TPYXFreeObject> dialog(New<TORVOErrorDialog>(nullptr));
    EXPECT_EQ(dialog->Caption(), u"Error");
    dialog->SetReport(u"one\r\ntwo");
    EXPECT_EQ(dialog->ReportMemo()->Lines()->Count(), 2);
    EXPECT_EQ(dialog->ReportMemo()->Style()->ColorContent()->AsColor(), dialog->Color());
}

} // namespace
