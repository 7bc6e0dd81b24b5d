// ORVOSE's colour picker on a form of this generation, and its dialog with
// the texts this generation's language gives it.
#include "version3/Bridge/Bridge.ColorPicker.h"

#include <gtest/gtest.h>

#include "NUX/Controls/NUX.UI.Editors.ColorPicker.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "tests/platform/vcl/FormTestSupport.h"
#include "tests/support/DialogScript.h"
#include "version3/Bridge/Bridge.Desktop.h"

namespace v3 {
namespace {

class V3BridgeColorPickerTest : public THostFormTest {
protected:
    void SetUp() override
    {
        THostFormTest::SetUp();
        StartBridgeUnits();
        MakeHost(600, 400);
        // The dialog is modal and holds up the test until it closes, so the script's steps run
        // from the application's idle event.
        Application->SetOnIdle(TIdleEvent(&Script, &TDialogScript::Idle));
    }
    void TearDown() override
    {
        // The handler points into Script, a member of this fixture, so it is removed before the
        // fixture goes away. The dialog texts outlive a test as well and are reset for the next
        // one.
        Application->SetOnIdle({});
        SetColorDialogTexts({});
        THostFormTest::TearDown();
    }
    static ::TNUXColorPickerDialog* Dialog() { return TDialogScript::Modal<::TNUXColorPickerDialog>(); }

public:
    // Public because a test body is a derived class, and C++ does not let it take the address of a
    // protected member through the base class name.
    void Count(TObject*) { ++Changes; }

protected:

    TDialogScript Script;
    Integer Changes = 0;
};

TEST_F(V3BridgeColorPickerTest, ThePickerTakesAndGivesARGBWithOrWithoutAlpha)
{
    TBridgeColorPicker picker(Host, Host);
    EXPECT_EQ(picker.Control()->Parent(), Host);
    picker.SetOnColorChanged(TNotifyEvent(this, &V3BridgeColorPickerTest::Count));
    picker.SetColor(0x80FF0000);
    EXPECT_EQ(picker.Color(), 0x80FF0000u);
    // Setting the colour from code raises the change event too.
    EXPECT_EQ(Changes, 1);
    EXPECT_TRUE(picker.AllowEditAlpha());
    picker.SetAllowEditAlpha(false);
    EXPECT_FALSE(picker.AllowEditAlpha());
    EXPECT_EQ(picker.Color(), 0xFFFF0000u) << "opaque without alpha editing";
    picker.SetAllowEditAlpha(true);
    EXPECT_EQ(picker.Color(), 0x80FF0000u) << "the alpha was kept";
}

TEST_F(V3BridgeColorPickerTest, TheDialogsButtonsSpeakTheLanguageAndOkGivesThePickedColour)
{
    SetColorDialogTexts({u"Apply", u"Discard", u"Colour Editor"});
    Cardinal color = 0x80336699;
    bool alpha = false;
    // A step must end by clicking a button, or ExecuteColorDialog would not return.
    Script.Steps = {[&] {
        ASSERT_NE(Dialog(), nullptr);
        EXPECT_EQ(Dialog()->Caption(), u"Shadow");
        EXPECT_EQ(Dialog()->ButtonOK()->Caption(), u"Apply");
        EXPECT_EQ(Dialog()->ButtonCancel()->Caption(), u"Discard");
        EXPECT_EQ(Dialog()->Picker()->Color(), 0x80336699u);
        // Copied out because the dialog is open only while the step runs.
        alpha = Dialog()->Picker()->Options()->AllowEditAlpha();
        Dialog()->Picker()->SetColor(0x40112233);
        Dialog()->ButtonOK()->Click();
    }};
    ASSERT_TRUE(ExecuteColorDialog(color, true, Host->Handle(), u"Shadow"));
    EXPECT_FALSE(Script.RanOut);
    EXPECT_TRUE(alpha);
    EXPECT_EQ(color, 0x40112233u);

    Script.Steps = {[&] {
        EXPECT_EQ(Dialog()->Caption(), u"Colour Editor") << "without the caller's caption";
        EXPECT_FALSE(Dialog()->Picker()->Options()->AllowEditAlpha());
        Dialog()->Picker()->SetColor(0xFF000000);
        Dialog()->ButtonCancel()->Click();
    }};
    // Rewinds the script so that the new steps run from the first.
    Script.Next = 0;
    // An empty caption falls back to the third dialog text.
    EXPECT_FALSE(ExecuteColorDialog(color, false, Host->Handle(), u""));
    EXPECT_EQ(color, 0x40112233u) << "Cancel keeps the colour";
}

TEST_F(V3BridgeColorPickerTest, WithoutTextsTheButtonsKeepTheirOwn)
{
    Cardinal color = 0xFF000000;
    UnicodeString ok;
    Script.Steps = {[&] {
        // The button's own caption is not fixed here; it just has to be non-empty when no text was
        // set.
        ok = Dialog()->ButtonOK()->Caption();
        Dialog()->ButtonCancel()->Click();
    }};
    EXPECT_FALSE(ExecuteColorDialog(color, false, Host->Handle(), u""));
    EXPECT_FALSE(ok.empty());
}

} // namespace
} // namespace v3
