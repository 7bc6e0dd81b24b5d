// A form with a 10,000-row grouped list, a tree, an edit, a spin and a combo
// box switches between English and Russian while it is shown, read back from
// the screen. ctest runs it in the entry V2ToolkitX11; by hand:
//   ORVO_BACKEND=x11 DISPLAY=:99 ORVO_SCREENSHOT_DIR=/tmp/shots
//   test_v2_Toolkit --gtest_filter='V2LanguageX11Test.*'
// (one command line). Elsewhere it skips.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/os/CodePages.h"
#include "platform/rtl/NumberText.h"
#include "tests/version2/Toolkit/DrelvoX11TestSupport.h"
#include "version2/Toolkit/DrelvoCtrlsEx.h"
#include "version2/Toolkit/ORVOLangFile.h"
#include "version2/Toolkit/ORVOVirtualTreeView.h"

namespace v2 {
namespace {

// Translates its list from the main form's section and its combo from the
// bitmap editor's, as the forms that own them do.
class TLanguageForm : public TForm {
public:
    TLanguageForm() : TForm(nullptr, 0) {}
    TORVOVirtualListView* List = nullptr;
    TDrelvoComboBox* Combo = nullptr;

protected:
    // The controls are translated before the message goes on to TForm, which gets it like the
    // others. List and Combo must be set before the first language is selected, as they are used
    // here directly.
    void Dispatch(TMessage& Message) override
    {
        if (Message.Msg == WM_TRANSLATE_FORM) {
            TranslateComponent(u"ORVOSEMainForm", List, true);
            TranslateComponent(u"ORVOBitmapProperty", Combo, true);
            Invalidate();
        }
        TForm::Dispatch(Message);
    }
};

// Groups rows by the number in their second column: integer division by 100 puts row 250 into
// "Group 2", so the 10,000 rows give 100 groups. The text has to be a number; returning true says
// that the row has a group.
struct TGroupPerHundredRows {
    bool Name(TObject*, TORVOVirtualLVItem* AItem, UnicodeString& AName)
    {
        AName = u"Group " + IntToStr(StrToInt(AItem->GetText(1)) / 100);
        return true;
    }
};

class V2LanguageX11Test : public TDrelvoX11Test {
protected:
    void SetUp() override
    {
        TDrelvoX11Test::SetUp();
        // The base may have skipped the test, and SetUp still runs on after that, so the units
        // start only for a test that goes ahead.
        if (!IsSkipped())
            StartUnits({&DrelvoEngineUnit, &ORVOLangFileUnit});
    }
    void TearDown() override
    {
        // The default code page is shared by the whole process, so it goes back to 0 for the next
        // test.
        SetDefaultSystemCodePage(0);
        TDrelvoX11Test::TearDown();
    }
};

TEST_F(V2LanguageX11Test, AFormSwitchesBetweenEnglishAndRussianWhileShown)
{
    auto* form = New<TLanguageForm>();
    form->SetPosition(poDesigned);
    form->SetBounds(100, 100, 640, 360);
    form->SetCaption(u"Languages");
    form->SetColor(0xFFFFFF);

    auto* list = New<TORVOVirtualListView>(form);
    list->SetName(u"PropertiesView");
    list->SetParent(form);
    list->SetBounds(10, 10, 300, 340);
    // The columns get no captions here: the ones checked below come from the translation.
    for (Integer i = 0; i < 2; ++i)
        list->Columns()->Add()->SetWidth(140);
    // The handler keeps a pointer to this local, so it has to outlive the list; the form, which
    // owns the list, is freed at the end of the test while this is still in scope.
    TGroupPerHundredRows grouping;
    list->OnGetItemGroupName = TORVOOnGetItemGroupName(&grouping, &TGroupPerHundredRows::Name);
    list->BeginUpdate();
    for (Integer i = 0; i < 10000; ++i) {
        TORVOVirtualLVItem* item = list->AddItem();
        item->AddText(u"Element " + IntToStr(i));
        item->AddText(IntToStr(i));
    }
    list->EndUpdate();
    form->List = list;

    auto* tree = New<TORVOVirtualTreeView>(form);
    tree->SetParent(form);
    tree->SetBounds(320, 10, 310, 180);
    tree->BeginUpdate();
    for (Integer i = 0; i < 5; ++i) {
        TORVOVirtualTreeViewNode* node = tree->AddNode(u"Frame " + IntToStr(i), nullptr);
        for (Integer j = 0; j < 3; ++j)
            tree->AddNode(u"Element " + IntToStr(j), node);
        node->SetExpanded(i < 2);
    }
    tree->EndUpdate();

    auto* edit = New<TDrelvoEdit>(form);
    edit->SetParent(form);
    edit->SetBounds(320, 200, 150, 22);
    edit->SetText(u"Skin name");
    auto* spin = New<TDrelvoSpin>(form);
    spin->SetParent(form);
    spin->SetBounds(320, 240, 100, 20);
    spin->SetValue(42);
    auto* combo = New<TDrelvoComboBox>(form);
    combo->SetName(u"cbStretchMode");
    combo->SetParent(form);
    combo->SetBounds(320, 280, 150, 21);
    for (const char16_t* item : {u"Stretch", u"Tile", u"Center"})
        combo->Items()->Add(item);
    combo->SetItemIndex(1);
    form->Combo = combo;
    form->Show();

    // The header's left half shows the first column's caption.
    auto header = [&] {
        // Samples x 2 to 119 and y 2 to 17, 1,888 pixels that stay within the first column's 140.
        // The fixed order of reading lets two results be compared as whole vectors.
        std::vector<uint32_t> pixels;
        const TPoint at = list->ClientToScreen({0, 0});
        for (Integer y = 2; y < 18; ++y)
            for (Integer x = 2; x < 120; ++x)
                pixels.push_back(ScreenPixel(at.X + x, at.Y + y));
        return pixels;
    };

    ASSERT_TRUE(SelectLanguage(u"ENG"));
    EXPECT_EQ(list->Columns()->Items(0)->Caption(), u"Name");
    EXPECT_EQ(combo->Text(), u"Tile");
    // Painted: a light header with dark text on it.
    auto hasText = [](const std::vector<uint32_t>& APixels) {
        // A plain area is either light or dark; needing both a light and a dark pixel tells that
        // text is there.
        const auto light = [](uint32_t p) { return (p & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) > 0xC0; };
        const auto dark = [](uint32_t p) { return (p & 0xFF) < 0x80; };
        return std::any_of(APixels.begin(), APixels.end(), light) &&
               std::any_of(APixels.begin(), APixels.end(), dark);
    };
    ASSERT_TRUE(PumpUntil([&] { return hasText(header()); })) << "the English caption shows";
    const std::vector<uint32_t> english = header();
    X11Screenshot("v2-language-eng");

    ASSERT_TRUE(SelectLanguage(u"RUS"));
    EXPECT_EQ(list->Columns()->Items(0)->Caption(), u"Имя");
    EXPECT_EQ(list->Columns()->Items(1)->Caption(), u"Значение");
    EXPECT_EQ(combo->Text(), u"Замостить");
    // Translating swaps the texts but the choice stays: entry 1 was "Tile" and is now its Russian
    // counterpart.
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_TRUE(PumpUntil([&] { return header() != english; })) << "the Russian caption shows";
    X11Screenshot("v2-language-rus");

    ASSERT_TRUE(SelectLanguage(u"ENG"));
    // Full equality with the first reading, so a leftover pixel of the Russian caption would keep
    // this from coming true.
    EXPECT_TRUE(PumpUntil([&] { return header() == english; })) << "and English again";
    Free(form);
}

} // namespace
} // namespace v2
