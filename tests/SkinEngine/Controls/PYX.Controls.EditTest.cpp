// The skin edit and search edit, without a window.
#include <gtest/gtest.h>

#include "SkinEngine/Controls/PYX.Controls.Edit.h"
#include "SkinEngine/Runtime/PYX.Layout.Container.h"
#include "platform/ole/Clipboard.h"
#include "platform/win/Cursors.h"
#include "platform/win/Input.h"
#include "tests/SkinEngine/Controls/PYX.ControlFramesTestSupport.h"
#include "tests/SkinEngine/Controls/PYX.SkinControlsTestSupport.h"

namespace {
// An edit that can be made directly (the plain edit is not registered).
class TTestEdit : public TPYXCustomEdit {
    DECLARE_CLASS(TTestEdit, TPYXCustomEdit)
public:
    explicit TTestEdit(TComponent* AOwner) : TPYXCustomEdit(AOwner) { FStyle.Exclude(ovkAdjustToSkin); }
    // A fixed hint, so the painting test has something to show in the hint colour while the text
    // is empty.
    UnicodeString GetTextHint() override { return u"Search"; }
};

// A provider owner with a search service "Search".
class TSearchSource : public TSkinTestProviderOwner {
    DECLARE_CLASS(TSearchSource, TSkinTestProviderOwner)
public:
    using TSkinTestProviderOwner::TSkinTestProviderOwner;
    // Defined further down, because it creates a TSearchSourceService and needs that class
    // complete.
    void AfterConstruction() override;
    UnicodeString Text = u"start";
    // What the service was told, in order, as short words that the tests compare whole.
    std::vector<UnicodeString> Log;
};

class TSearchSourceService : public TPYXBindingProviderCustomService, public virtual IPYXBindingServiceSearchEdit {
    DECLARE_CLASS(TSearchSourceService, TPYXBindingProviderCustomService)
public:
    using TPYXBindingProviderCustomService::TPYXBindingProviderCustomService;
    // The cast holds because the one place that creates this service, AfterConstruction below,
    // passes a TSearchSource as owner.
    TSearchSource* Source() const { return static_cast<TSearchSource*>(FOwner); }
    void GetText(UnicodeString& AText) override { AText = Source()->Text; }
    void GetTextHint(UnicodeString& AText) override { AText = u"Find"; }
    void SelectNext(bool AGoForward) override { Source()->Log.push_back(AGoForward ? u"next" : u"previous"); }
    void SetFocus() override { Source()->Log.push_back(u"focus"); }
    // The prefix keeps an empty text visible in the log: clearing the edit gives "text " with
    // nothing after it.
    void TextChanged(const UnicodeString& AText) override { Source()->Log.push_back(u"text " + AText); }
};

void TSearchSource::AfterConstruction()
{
    // The inherited call comes first; Provider is used only after it has run.
    TSkinTestProviderOwner::AfterConstruction();
    Provider->RegisterService(u"Search", New<TSearchSourceService>(this));
}

// Counts the pins a provider reports.
class TEditPinListener : public TNUXUnknownObject, public virtual IPYXBindingClient {
    DECLARE_CLASS(TEditPinListener, TNUXUnknownObject)
public:
    // Keeps the names alone, in order and with repeats, so that a pin reported twice shows up
    // twice.
    void PinChanged(TComponent*, const UnicodeString& APinName) override { Pins.push_back(APinName); }
    std::vector<UnicodeString> Pins;
};
} // namespace

IMPLEMENT_CLASS(TTestEdit)
IMPLEMENT_CLASS(TSearchSource)
IMPLEMENT_CLASS(TSearchSourceService,
                [](TClassBuilder<TSearchSourceService>& c) { c.Implements<IPYXBindingServiceSearchEdit>(); })
IMPLEMENT_CLASS(TEditPinListener, [](TClassBuilder<TEditPinListener>& c) { c.Implements<IPYXBindingClient>(); })

namespace {
class PYXEditTest : public PYXControlTreeTest {
protected:
    void SetUp() override
    {
        StartTree({&NUXUIPopupMenuUnit, &PYXControlsEditUnit}, TSize{300, 40});
        Source = New<TSearchSource>(nullptr);
    }
    void TearDown() override
    {
        // The tests do not unlink their edits, so Source stays alive until the inherited teardown
        // is over.
        PYXControlTreeTest::TearDown();
        Free(Source);
    }
    // Makes an edit of a known size, 20 high, in the container. The class is a parameter so that
    // the search edit gets the same setup.
    template <class T = TTestEdit>
    T* AddEdit(Integer AWidth = 200)
    {
        auto* edit = New<T>(nullptr);
        edit->PlaceInfo()->SetAnchors({akLeft, akTop});
        edit->PlaceInfo()->Size()->SetValue(TSize{AWidth, 20});
        // Black text is told apart from the red hint and the white background in the painting
        // test, which also expects the caret in this colour.
        edit->Font()->SetColor(0xFF000000);
        edit->SetParent(Container);
        return edit;
    }
    // Sends KeyDown alone, with the shift state given by hand. Holding Shift is therefore played
    // as a separate press of VK_SHIFT, which fixes where the selection starts.
    static void Press(TPYXCustomEdit* AEdit, Word AKey, TShiftState AShift = {})
    {
        AEdit->KeyDown(AKey, AShift);
    }
    static void Type(TPYXCustomEdit* AEdit, std::u16string_view AText)
    {
        // One KeyChar for each UTF-16 unit and no KeyDown, so key handling plays no part in typed
        // text.
        for (char16_t c : AText)
            AEdit->KeyChar(c);
    }

    TSearchSource* Source = nullptr;
};
} // namespace

TEST_F(PYXEditTest, KeysMoveTheCaretAndEditTheText)
{
    TTestEdit* edit = AddEdit();
    Type(edit, u"ab cd");
    EXPECT_EQ(edit->Text(), u"ab cd");
    EXPECT_EQ(edit->CaretPos(), 5);
    Press(edit, VK_BACK, {ssCtrl});
    EXPECT_EQ(edit->Text(), u"ab ") << "Ctrl+Backspace removes the last word";
    EXPECT_EQ(edit->CaretPos(), 3);

    // The words cover 0..3, 4..7 and 8..13. Moving right stops at the ends 3, 7 and 13 and then
    // stays there; moving left stops at the starts 8, 4 and 0.
    edit->SetText(u"one two.three");
    edit->SetCaretPos(0);
    std::vector<Integer> steps;
    for (Integer i = 0; i < 4; ++i) {
        Press(edit, VK_RIGHT, {ssCtrl});
        steps.push_back(edit->CaretPos());
    }
    EXPECT_EQ(steps, (std::vector<Integer>{3, 7, 13, 13})) << "word ends, over separators";
    steps.clear();
    for (Integer i = 0; i < 3; ++i) {
        Press(edit, VK_LEFT, {ssCtrl});
        steps.push_back(edit->CaretPos());
    }
    EXPECT_EQ(steps, (std::vector<Integer>{8, 4, 0})) << "word starts";

    // Shift selects from where the caret was when Shift went down.
    edit->SetCaretPos(4);
    Press(edit, VK_SHIFT, {ssShift});
    Press(edit, VK_RIGHT, {ssShift});
    Press(edit, VK_RIGHT, {ssShift});
    EXPECT_EQ(edit->SelText(), u"tw");
    // The anchor stays at 4 while the caret jumps to 0, so the selection turns over to the other
    // side and now holds "one ". SelStart counts from 1, unlike CaretPos.
    Press(edit, VK_HOME, {ssShift});
    EXPECT_EQ(edit->SelText(), u"one ");
    EXPECT_EQ(edit->SelStart(), 1);

    // Typing over a selection made from left to right.
    edit->SetCaretPos(4);
    Press(edit, VK_SHIFT, {ssShift});
    Press(edit, VK_END, {ssShift});
    Type(edit, u"x");
    EXPECT_EQ(edit->Text(), u"one x");
    EXPECT_EQ(edit->CaretPos(), 5);
    Press(edit, VK_LEFT);
    // Left put the caret before the x, and Delete removes the character after the caret.
    Press(edit, VK_DELETE);
    EXPECT_EQ(edit->Text(), u"one ");
    Press(edit, VK_HOME);
    Press(edit, VK_BACK);
    EXPECT_EQ(edit->Text(), u"one ") << "nothing before the start";
    char16_t control = 8;
    // Windows also sends 8 and 127 as characters for Backspace and Ctrl+Backspace. The deleting is
    // done in KeyDown, so these must not end up in the text.
    edit->KeyChar(control);
    char16_t del = 127;
    edit->KeyChar(del);
    EXPECT_EQ(edit->Text(), u"one ") << "control characters are not typed";

    // A selection beyond 65535 characters is kept whole.
    edit->SetText(UnicodeString(70000, u'a'));
    Press(edit, 'A', {ssCtrl});
    EXPECT_EQ(edit->SelLength(), 70000);
    Type(edit, u"z");
    EXPECT_EQ(edit->Text(), u"z");
}

TEST_F(PYXEditTest, ClipboardKeys)
{
    TTestEdit* edit = AddEdit();
    edit->SetText(u"copy me");
    // The clipboard is shared with whatever ran before, so it is emptied before the first check.
    SetClipboardText({});
    EXPECT_FALSE(edit->CanPasteFromClipboard());
    Press(edit, 'A', {ssCtrl});
    Press(edit, 'C', {ssCtrl});
    EXPECT_EQ(ClipboardText(), u"copy me");
    // End drops the selection made by Ctrl+A. Without it the paste would replace the text instead
    // of adding to it.
    Press(edit, VK_END);
    Press(edit, 'V', {ssCtrl});
    EXPECT_EQ(edit->Text(), u"copy mecopy me");
    Press(edit, VK_HOME);
    Press(edit, VK_SHIFT, {ssShift});
    for (Integer i = 0; i < 4; ++i)
        Press(edit, VK_RIGHT, {ssShift});
    Press(edit, 'X', {ssCtrl});
    EXPECT_EQ(edit->Text(), u" mecopy me");
    EXPECT_EQ(ClipboardText(), u"copy");
    // After the cut the caret is at the start, so the paste puts "copy" back in front and leaves
    // the caret at 4. Shift+Left then selects the y.
    Press(edit, VK_INSERT, {ssShift});
    EXPECT_EQ(edit->Text(), u"copy mecopy me");
    Press(edit, VK_SHIFT, {ssShift});
    Press(edit, VK_LEFT, {ssShift});
    Press(edit, VK_DELETE, {ssShift});
    EXPECT_EQ(edit->Text(), u"cop mecopy me") << "Shift+Delete cuts";
    EXPECT_EQ(ClipboardText(), u"y");

    TNUXPopupMenu* menu = edit->BuildContextMenu();
    // The items are cut, copy and paste, in that order. The count is asserted because they are
    // fetched by index next.
    ASSERT_EQ(menu->Items()->Count(), 3);
    EXPECT_FALSE(menu->Items()->Items(0)->Enabled()) << "cut needs a selection";
    EXPECT_FALSE(menu->Items()->Items(1)->Enabled());
    EXPECT_TRUE(menu->Items()->Items(2)->Enabled()) << "the clipboard holds text";
    EXPECT_TRUE(edit->HasContextMenu(mbRight));
    EXPECT_EQ(edit->BuildContextMenu()->Items()->Count(), 3) << "filled again, not added to";
}

TEST_F(PYXEditTest, WantedSpecialKeys)
{
    TTestEdit* edit = AddEdit();
    // Insert is wanted with Ctrl or Shift but not with both, and Ctrl is wanted with Left and A
    // but not with Z or Home. F1 to F20 are left to others, while the code right after F20 counts
    // as an ordinary key again.
    struct {
        Word Key;
        TShiftState Shift;
        bool Wanted;
    } cases[] = {
        {VK_INSERT, {ssCtrl}, true},       {VK_INSERT, {ssShift}, true},     {VK_INSERT, {ssCtrl, ssShift}, false},
        {VK_LEFT, {ssCtrl}, true},         {'A', {ssCtrl}, true},            {'Z', {ssCtrl}, false},
        {VK_HOME, {ssCtrl}, false},        {VK_LEFT, {ssAlt}, false},        {VK_LEFT, {ssShift}, true},
        {VK_RETURN, {}, false},            {VK_F1, {}, false},               {Word(VK_F1 + 19), {}, false},
        {Word(VK_F1 + 20), {}, true},      {VK_ESCAPE, {}, true},            {VK_TAB, {}, true},
        {VK_SHIFT, {ssShift}, false},      {'Q', {}, true},
    };
    for (const auto& c : cases) {
        // Starting from the opposite answer makes the check fail if WantSpecialKey leaves the
        // variable unwritten.
        bool wanted = !c.Wanted;
        edit->WantSpecialKey(c.Key, c.Shift, wanted);
        EXPECT_EQ(wanted, c.Wanted) << c.Key;
    }
}

TEST_F(PYXEditTest, MouseSelectsAndDoubleClickSelectsAWord)
{
    TTestEdit* edit = AddEdit();
    edit->SetText(u"a+b");
    const TRect text = edit->TextRect();
    ASSERT_GT(text.Right, text.Left);
    EXPECT_EQ(edit->CharIndexAt(TPoint{-50, 0}), 0);
    EXPECT_EQ(edit->CharIndexAt(TPoint{500, 0}), 3) << "clamped into the text";
    // One pixel inside the right end of the text is the b. The plus sign is not part of a word, so
    // the selection stops there.
    edit->MouseDown(mbLeft, TShiftState{ssDouble}, text.Right - 1, 10);
    EXPECT_EQ(edit->SelText(), u"b") << "only the letter clicked";

    edit->SetText(u"hello world");
    // Read again, since the text has changed and the old rectangle no longer fits it.
    const TRect r = edit->TextRect();
    edit->MouseDown(mbLeft, TShiftState{}, r.Left, 10);
    // The move ends 20 pixels past the text and must still select up to its last character.
    edit->MouseMove(TShiftState{ssLeft}, r.Right + 20, 10);
    edit->MouseUp(mbLeft, TShiftState{}, r.Right + 20, 10);
    EXPECT_EQ(edit->SelText(), u"hello world");
    EXPECT_EQ(edit->CaretPos(), 11);

    TTestEdit* empty = AddEdit();
    // An empty text has no character to clamp to, so the answer is -1 and not 0.
    EXPECT_EQ(empty->CharIndexAt(TPoint{5, 5}), -1);
}

TEST_F(PYXEditTest, ALongTextScrollsToKeepTheCaretInside)
{
    TTestEdit* edit = AddEdit(60);
    edit->SetText(u"a rather long text for a small edit");
    Press(edit, VK_END);
    EXPECT_EQ(edit->CaretRect().Left, 60 - 2) << "2 pixels inside the right edge";
    // The text is wider than the edit, so it is shifted to the left and its rectangle starts
    // outside.
    EXPECT_LT(edit->TextRect().Left, 0);
    Press(edit, VK_HOME);
    EXPECT_EQ(edit->TextRect().Left, 0) << "the start shows again";
    edit->ScaleFactor()->Assign(3, 2);
    Press(edit, VK_END);
    // At 3/2 the width of 60 becomes 90 and the margin of 2 becomes 3, so the caret stands at 87.
    EXPECT_EQ(edit->CaretRect().Left, 90 - 3) << "the margin is scaled";
}

TEST_F(PYXEditTest, TheHintShowsOnlyWhileEmptyAndUnfocusedAndTheCaretBlinks)
{
    TTestEdit* edit = AddEdit();
    edit->HintTextColor()->SetValue(0xFFFF0000);
    edit->Color()->SetValue(0xFFFFFFFF);
    TPaintedLayout canvas(300, 40);
    // Paints anew on each call and counts strongly red pixels inside the 200x20 edit. White has a
    // high green and black a low red, so neither background nor text is counted.
    auto redPixels = [&] {
        canvas.Paint(Root);
        Integer count = 0;
        for (Integer y = 0; y < 20; ++y)
            for (Integer x = 0; x < 200; ++x) {
                const uint32_t p = canvas.Pixel(x, y);
                count += (p >> 16) > 0xC0 && ((p >> 8) & 0xFF) < 0x80;
            }
        return count;
    };
    EXPECT_GT(redPixels(), 0);
    edit->SetFocused(true);
    EXPECT_EQ(redPixels(), 0) << "focused";
    edit->SetFocused(false);
    edit->SetText(u"x");
    EXPECT_EQ(redPixels(), 0) << "not empty";

    // Set before the edit takes the focus, which is when the timer gets its interval and starts.
    SetCaretBlinkTime(400);
    edit->SetFocused(true);
    ASSERT_TRUE(edit->CaretTimer()->Enabled());
    EXPECT_EQ(edit->CaretTimer()->Interval(), 400u);
    // Kept in a variable so that the same pixel is checked with the caret shown and hidden.
    const TRect caret = edit->CaretRect();
    canvas.Paint(Root);
    EXPECT_EQ(canvas.Pixel(caret.Left, caret.Top + 1), 0x000000u) << "the caret in the font's colour";
    Advance(400);
    EXPECT_FALSE(edit->CaretVisible());
    canvas.Paint(Root);
    EXPECT_EQ(canvas.Pixel(caret.Left, caret.Top + 1), 0xFFFFFFu);
    Advance(400);
    EXPECT_TRUE(edit->CaretVisible());
    // Windows reports this value when the caret is set not to blink. The focus is dropped and
    // taken again so that the edit picks it up.
    SetCaretBlinkTime(UINT(-1));
    edit->SetFocused(false);
    edit->SetFocused(true);
    EXPECT_FALSE(edit->CaretTimer()->Enabled()) << "an infinite blink time does not blink";
}

TEST_F(PYXEditTest, SearchEditHandsItsTextOnAfterADelay)
{
    auto* edit = AddEdit<TPYXSearchEdit>();
    edit->Bindings()->LinkAdd(Source, u"Search", u"Action");
    EXPECT_EQ(edit->Text(), u"start") << "the service's text";
    TEditPinListener pins;
    edit->Provider()->ListenerAdd(&pins);
    // Lets any hand-over caused by linking run out, so the log cleared below holds just what the
    // typing brings.
    Advance(750);
    Source->Log.clear();

    Press(edit, VK_END);
    Type(edit, u"ab");
    EXPECT_EQ(pins.Pins, (std::vector<UnicodeString>{u"Cancel", u"Text", u"Cancel", u"Text"}));
    // No time passes between the two characters, so they share one hand-over: nothing has come
    // after 700, and by 760 the complete text has arrived once.
    Advance(700);
    EXPECT_TRUE(Source->Log.empty());
    Advance(60);
    EXPECT_EQ(Source->Log, std::vector<UnicodeString>{u"text startab"});

    Source->Log.clear();
    Press(edit, VK_DOWN);
    Press(edit, VK_UP);
    Press(edit, VK_ESCAPE);
    EXPECT_EQ(edit->Text(), u"");
    EXPECT_EQ(Source->Log, (std::vector<UnicodeString>{u"next", u"previous"})) << "Escape only clears a filled text";
    // The cleared text is handed on after the same delay, as an empty one. With the edit now
    // empty, the second Escape moves the focus instead.
    Advance(760);
    Press(edit, VK_ESCAPE);
    EXPECT_EQ(Source->Log, (std::vector<UnicodeString>{u"next", u"previous", u"text ", u"focus"}));

    // The services it offers.
    TComPtr<IPYXBindingServiceAccessibility> cancel;
    // Asked for as "cancel" here and as "Cancel" below; the name is found in either case. The
    // service is accessible only while there is text to clear.
    ASSERT_TRUE(edit->Provider()->GetService(u"cancel", cancel));
    EXPECT_FALSE(cancel->IsAccessible());
    edit->SetText(u"q");
    EXPECT_TRUE(cancel->IsAccessible());
    TComPtr<IPYXBindingServiceAction> clear;
    ASSERT_TRUE(edit->Provider()->GetService(u"Cancel", clear));
    // Does in one step what two presses of Escape do: it empties the text and then hands over the
    // focus.
    clear->Execute();
    EXPECT_EQ(edit->Text(), u"");
    EXPECT_EQ(Source->Log.back(), u"focus");
    TComPtr<IPYXBindingServiceDataBoolean> focused;
    ASSERT_TRUE(edit->Provider()->GetService(u"Focused", focused));
    pins.Pins.clear();
    EXPECT_TRUE(edit->Focus());
    EXPECT_TRUE(focused->DataGetAsBoolean());
    EXPECT_EQ(pins.Pins, std::vector<UnicodeString>{u"Focused"});
    TComPtr<IPYXBindingServiceDataText> text;
    ASSERT_TRUE(edit->Provider()->GetService(u"Text", text));
    // The Text service gives the new text at once; the delay applies to the search service alone.
    edit->SetText(u"abc");
    UnicodeString value;
    text->DataGetAsText(value);
    EXPECT_EQ(value, u"abc");
    // The listener lives on the stack, so it has to be removed before the test returns.
    edit->Provider()->ListenerRemove(&pins);
}

TEST_F(PYXEditTest, SearchEditIsCreatedByClassNameAndStoredThroughItsProperties)
{
    const std::string text =
        "<layout><items><item class=\"LayoutContainer\" name=\"Main\"><properties>"
        "<property name=\"Alignment\" value=\"laClient\"/></properties><controls>"
        "<control class=\"SearchEdit\" name=\"Find\"><properties>"
        "<property name=\"TextAlign\" value=\"taCenter\"/>"
        "</properties></control>"
        "</controls></item></items></layout>";
    TPYXControls* controls = LoadLayout(text);
    ASSERT_NE(controls, nullptr);
    ASSERT_EQ(controls->Count(), 1);
    // The cast proves that the class name in the XML led to the real search edit and not to some
    // general control.
    auto* edit = dynamic_cast<TPYXSearchEdit*>(controls->GetItem(0));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->TextAlign(), taCenter);
    EXPECT_EQ(GetClass(u"TPYXCustomEdit"), nullptr) << "the plain edit is not registered";
    // Saving must write the alignment again from the live edit, which shows that the property is
    // both read and stored.
    const std::string saved = SavedLayout();
    EXPECT_NE(saved.find("\"TextAlign\" value=\"taCenter\""), std::string::npos) << saved;
}
