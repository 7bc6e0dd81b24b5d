// The designable text and number elements: the rows each offers, the keys
// and order each writes, what loads back, and hiding.
#include <gtest/gtest.h>

#include "tests/version2/SkinEditor/ElementsTestSupport.h"
#include "version2/SkinEditor/ORVOSEElementsText.h"

namespace v2 {
namespace {

// A control's font as it starts: the window text colour, 8 points.
#define DefaultFont "Tahoma,-16777208,-11,0"

// Puts the designable text, number and running text elements into one panel and checks their rows,
// their saved keys, loading, copying and hiding. SetUp() makes the panel after the base class is
// ready, so elements made inside it save its 200 by 40 as ParentBounds and TOP under Parents.
// Values are set on the elements or through the property list, then read from a TSavedSkin or from
// a second element that loads it. Elements that are loaded back are freed first, because their
// successors take the same names.
class V2TextElementsTest : public TElementsTest {
protected:
    void SetUp() override
    {
        TElementsTest::SetUp();
        Panel = Make<TORVOPanel>(u"TopPanel");
        Panel->SetBounds(0, 0, 200, 40);
    }
    // Made anew for each test, as gtest builds a new fixture object every time.
    TORVOPanel* Panel = nullptr;
};

TEST_F(V2TextElementsTest, RowsAndSavedKeysOfEachClass)
{
    auto* title = Make<TORVOSETextLabel>(u"Title", Panel);
    title->SetBounds(5, 6, 100, 15);
    title->TextAlign = 2;
    title->Font()->SetName(u"Tahoma");
    title->Font()->SetColor(TColor(0x00FF00));
    // A saved font starts with its name, colour and height: 0x00FF00 is written as 65280, and a
    // height of 12 stays positive where the default has -11.
    title->Font()->SetHeight(12);
    auto* combo = Make<TORVOSECombo>(u"PlsCombo", Panel);
    combo->SetBounds(0, 20, 80, 16);
    // Saved under the key FontBk in decimal: 0x112233 is 1122867.
    combo->PopupColor = TColor(0x112233);
    auto* search = Make<TORVOSEQuickSearch>(u"PlsSearch", Panel);
    search->SetBounds(90, 20, 60, 16);
    search->SetColor(TColor(0x445566));
    search->TextAlign = 1;
    auto* timer = Make<TORVOSENumLabel>(u"Timer", Panel);
    // The source format decides the rows: a timer offers Reverse and Static, a bitrate label does
    // not.
    timer->SetSourceFormat(nlsTimer);
    timer->Reverse = true;
    auto* bitrate = Make<TORVOSENumLabel>(u"Bitrate", Panel);
    bitrate->SetSourceFormat(nlsBitrate);
    auto* line = Make<TORVOSERunStr>(u"RunStr", Panel);
    line->SetBounds(10, 2, 120, 14);

    const TSavedSkin skin({title, combo, search, timer, bitrate, line});
    // Section is a fragment that must occur in the saved text, so a case names only the keys it is
    // about.
    struct {
        TControl* Element;
        const char* Rows;
        const char* Section;
    } cases[] = {
        {title, "Parent,Alignment,Font,TextAlign",
         "Align=0|Bounds=5,6,105,21|ParentBounds=0,0,200,40|Font=Tahoma,65280,12,0|TextAlign=2"},
        {combo, "Parent,Alignment,Font,TextAlign,PopupFont,PopupWndColor",
         "Align=0|Bounds=0,20,80,36|ParentBounds=0,0,200,40|Font=" DefaultFont "|TextAlign=0|FontBk=1122867|"
         "FontPopup=" DefaultFont},
        // No TextAlign row, but the key is written.
        {search, "Parent,Alignment,Font,Color",
         "Align=0|Bounds=90,20,150,36|ParentBounds=0,0,200,40|Font=" DefaultFont "|TextAlign=1|Color=4478310"},
        {timer, "Digits,Parent,Alignment,Skin,Reverse,Static", "Digits=3|Reverse=1|Static=0"},
        // Reverse and Static are written for every number label.
        {bitrate, "Digits,Parent,Alignment,Skin", "Digits=3|Reverse=0|Static=0"},
        {line, "Parent,Alignment,Skin,Font", "Align=0|Bounds=10,2,130,16|ParentBounds=0,0,200,40|Font=" DefaultFont},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.Element->Name()));
        EXPECT_EQ(Rows(c.Element), c.Rows);
        const std::string section = skin.Section(c.Element->Name());
        EXPECT_NE(section.find(c.Section), std::string::npos) << section;
    }
    // Parents lists the elements in the order in which they were saved and writes TopPanel as TOP.
    EXPECT_EQ(WideToUtf8(skin.Package->Info()->Ini()->ReadSectionText(u"Parents")),
              "Title=TOP\r\nPlsCombo=TOP\r\nPlsSearch=TOP\r\nTimer=TOP\r\nBitrate=TOP\r\nRunStr=TOP\r\n");
}

TEST_F(V2TextElementsTest, SavedValuesLoadBackAndAMissingPopupColourIsBlack)
{
    auto* combo = Make<TORVOSECombo>(u"PlsCombo", Panel);
    combo->SetBounds(4, 4, 80, 16);
    combo->PopupColor = TColor(0x0000FF);
    combo->PopupFont()->SetName(u"Verdana");
    combo->PopupFont()->SetHeight(11);
    auto* search = Make<TORVOSEQuickSearch>(u"PlsSearch", Panel);
    search->SetBounds(4, 22, 60, 16);
    search->SetColor(TColor(0x808000));
    const TSavedSkin skin({combo, search});
    // The names must be free again before the second pair is made.
    Free(combo);
    Free(search);

    auto* combo2 = Make<TORVOSECombo>(u"PlsCombo", Panel);
    skin.Load(combo2);
    EXPECT_EQ(combo2->PopupColor, TColor(0x0000FF));
    EXPECT_EQ(combo2->PopupFont()->Name(), u"Verdana");
    EXPECT_EQ(combo2->PopupFont()->Height(), 11);
    auto* search2 = Make<TORVOSEQuickSearch>(u"PlsSearch", Panel);
    skin.Load(search2);
    EXPECT_EQ(search2->Color(), TColor(0x808000));

    // A skin without FontBk: black, not the button face the combo starts with.
    EXPECT_EQ(Make<TORVOSECombo>(u"Fresh")->PopupColor, clBtnFace);
    TOwned<TORVOSkinPackage> package = SkinPackage(u"[Fresh]\r\nBounds=0,0,80,16\r\n");
    // The combo made in the line before is fetched by name from the host, still with its starting
    // colour until the load.
    auto* fresh = static_cast<TORVOSECombo*>(Host->FindComponent(u"Fresh"));
    package->Info()->LoadObject(fresh, 2);
    EXPECT_EQ(fresh->PopupColor, TColor(0));
}

TEST_F(V2TextElementsTest, NumberLabelPropertiesAndCopying)
{
    auto* timer = Make<TORVOSENumLabel>(u"Timer", Panel);
    timer->SetSourceFormat(nlsTimer);
    // The strip holds 13 frames of 8 pixels. ImageChanged() follows so that the label works with
    // the new frame width; four visible digits then make it 32 wide.
    SetPicture(timer->Image(), 13 * 8, 12);
    timer->ImageChanged();
    // Fills the property list for the timer; the Row() calls below look in that list.
    Rows(timer);
    List->SetValue(Row(u"Digits"), 4);
    List->SetValue(Row(u"Static"), 1);
    EXPECT_EQ(timer->FramesVisible(), 4);
    EXPECT_TRUE(timer->Static);
    EXPECT_EQ(timer->Width(), 4 * 8);
    // The largest Integer is cut to 255 rather than kept.
    List->SetValue(Row(u"Digits"), 2147483647);
    EXPECT_EQ(timer->FramesVisible(), 255);
    // Back to 4, the count that the bitrate label is to copy below.
    List->SetValue(Row(u"Digits"), 4);

    // The flags come along only onto a track timer.
    auto* other = Make<TORVOSENumLabel>(u"Other", Panel);
    other->SetSourceFormat(nlsTimer);
    auto* bitrate = Make<TORVOSENumLabel>(u"Bitrate", Panel);
    bitrate->SetSourceFormat(nlsBitrate);
    other->AssignParameters(timer);
    bitrate->AssignParameters(timer);
    EXPECT_TRUE(other->Static);
    EXPECT_FALSE(bitrate->Static);
    EXPECT_EQ(bitrate->FramesVisible(), 4);
    EXPECT_EQ(bitrate->Image()->Width(), 13 * 8);

    // Unrelated classes copy nothing.
    auto* label = Make<TORVOSETextLabel>(u"Title", Panel);
    label->TextAlign = 1;
    other->AssignParameters(label);
    auto* label2 = Make<TORVOSETextLabel>(u"Artist", Panel);
    // From a timer nothing arrives and TextAlign stays 0; from another text label it becomes 1.
    label2->AssignParameters(timer);
    EXPECT_EQ(label2->TextAlign, 0);
    label2->AssignParameters(label);
    EXPECT_EQ(label2->TextAlign, 1);
}

TEST_F(V2TextElementsTest, HiddenElementsAndTheirBounds)
{
    auto* label = Make<TORVOSETextLabel>(u"Title", Panel);
    label->SetBounds(20, 30, 80, 14);
    auto* digits = Make<TORVOSENumLabel>(u"Timer", Panel);
    SetPicture(digits->Image(), 13 * 8, 12);
    digits->ImageChanged();
    digits->SetBounds(40, 5, 0, 0);
    auto* line = Make<TORVOSERunStr>(u"RunStr", Panel);
    line->SetBounds(10, 2, 120, 14);
    for (TControl* element : std::initializer_list<TControl*>{label, digits, line}) {
        TComPtr<IORVOSEHideable> hideable;
        ASSERT_TRUE(Supports(element, hideable));
        EXPECT_FALSE(hideable->IsHidden());
        hideable->Hide();
        EXPECT_TRUE(hideable->IsHidden());
    }
    const TSavedSkin skin({label, digits, line});
    // The text label keeps its corner at 20,30 and loses its size. The elements drawn from a
    // picture go to the origin and lose the picture as well.
    EXPECT_NE(skin.Section(u"Title").find("Bounds=20,30,20,30|"), std::string::npos);
    EXPECT_NE(skin.Section(u"Timer").find("Bounds=0,0,0,0|"), std::string::npos);
    EXPECT_NE(skin.Section(u"RunStr").find("Bounds=0,0,0,0|"), std::string::npos);
    EXPECT_FALSE(skin.HasFile("Timer.bmp"));
    EXPECT_FALSE(skin.HasFile("RunStr.bmp"));
}

TEST_F(V2TextElementsTest, LabelsKeepTheirOwnCaptionWithoutASource)
{
    auto* none = Make<TORVOSETextLabel>(u"Info", Panel);
    none->SetCaption(u"(no dsp)");
    // All status kinds at once: with no source there is nothing to replace the caption with.
    none->StatusChanged(scAll);
    EXPECT_EQ(none->Caption(), u"(no dsp)");
    auto* title = Make<TORVOSETextLabel>(u"Title", Panel);
    title->SetSource(tlsTitle);
    // The source's demo text is there at once, without a status change in between.
    EXPECT_EQ(title->Caption(), u"Title");

    auto* line = Make<TORVOSERunStr>(u"RunStr", Panel);
    line->SetBounds(0, 0, 150, 14);
    // The demo text was not set here; the line has it from the start.
    EXPECT_EQ(line->Text(), DemoRunningText);
    // A label takes its size from the user only without a background.
    EXPECT_TRUE(dynamic_cast<IORVOSEResizable*>(title)->IsResizable());
    SetPicture(title->Image(), 10, 10);
    EXPECT_FALSE(dynamic_cast<IORVOSEResizable*>(title)->IsResizable());
}

} // namespace
} // namespace v2
