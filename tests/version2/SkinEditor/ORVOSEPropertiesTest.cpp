// The property model and the property list: texts of each kind, the
// in-place editors writing back into the object, the dialog editors by kind
// and the texture property's working copy.
#include <gtest/gtest.h>

#include "tests/version2/SkinEditor/SkinElementsTestSupport.h"
#include "version2/SkinEditor/ORVO2SkinDisplays.h"
#include "version2/SkinEditor/ORVOSEDesktop.h"
#include "version2/SkinEditor/ORVOSEPropertyList.h"
#include "version2/Toolkit/DrelvoCtrlsEx.h"
#include "version2/Toolkit/DrelvoEditors.h"

namespace v2 {
namespace {

// A skin object that offers one property of each kind it is given and
// records what comes back.
class TRecordingObject : public TORVOUnknownObject, public IORVOSESkinObject {
public:
    std::vector<std::pair<UnicodeString, Integer>> Applied;
    // Invalidate only counts here and draws nothing, so a test can tell one repaint request from
    // two.
    Integer Repaints = 0;
    // Has to be set before the list asks for properties, since GetProperties calls it unchecked
    // and an empty std::function throws. Load sets it.
    std::function<void(IORVOSEPropertySink*)> Fill;

    TControl* GetControl() override { return nullptr; }
    void AssignParameters(TControl*) override {}
    void Invalidate() override { ++Repaints; }
    void GetProperties(IORVOSEPropertySink* ASink) override { Fill(ASink); }
    void ApplyProperty(TORVOSEProperty* AProperty) override
    {
        // Name and value are copied out instead of keeping the pointer, so the record stays
        // readable after the list has dropped or changed the property.
        Applied.emplace_back(AProperty->Name(), AProperty->Value());
    }
};

class V2PropertiesTest : public TSkinElementsTest {
protected:
    void SetUp() override
    {
        TSkinElementsTest::SetUp();
        StartUnits({&ORVOSEDesignerUnit});
        // The host has to exist first: the list takes it as owner and as parent in the next two
        // statements.
        MakeHost();
        List = New<TORVOSEPropertyListView>(Host);
        List->SetParent(Host);
        List->SetBounds(0, 0, 300, 200);
        // 120 and 160 add up to 280, so both columns fit into the 300 wide list.
        List->Columns()->Items(0)->SetWidth(120);
        List->Columns()->Items(1)->SetWidth(160);
        List->OnPropertyChanged = Recorder.Event();
    }
    void Load(std::function<void(IORVOSEPropertySink*)> AFill)
    {
        // The object keeps the callback after Load returns. The tests' lambdas capture their own
        // locals by reference, so the list must not be loaded again once those locals are gone.
        Object.Fill = std::move(AFill);
        List->LoadObject(&Object);
    }
    // The value cell's editor, as a click on the focused cell opens it.
    TWinControl* OpenEditor(Integer ARow)
    {
        // EditFocusedCell takes no arguments, so row and column are focused first; column 1 is the
        // value column. Pump lets pending messages run before the editor is read. The result is
        // null when the cell opens no in-place editor, which the dialog kinds rely on.
        List->SetItemIndex(ARow);
        List->SetFocusedColumn(1);
        List->EditOptions()->EditFocusedCell();
        Pump();
        return List->EditOptions()->Editor();
    }

    TORVOSEPropertyListView* List = nullptr;
    TRecordingObject Object;
    // Names in the order the list reported them. A report does not imply an apply: choosing the
    // entry already stored is reported too.
    std::vector<UnicodeString> Changed;
    TEventFunction<TORVOSEPropertyChangedEvent> Recorder{
        [this](TObject*, TORVOSEProperty* AProperty) { Changed.push_back(AProperty->Name()); }};
};

// One row of each kind in a single list, so the texts can be compared by index. An ordinal picks
// its text from the kind's own list: alignment 3 gives ByLeftRight, text alignment 2 gives
// ByCenter. Object kinds show a type name in brackets, except the parent, which shows the
// container's name.
TEST_F(V2PropertiesTest, EachKindShowsItsTextAndNameAndValueColumns)
{
    TORVOSEColorHolder colour;
    TFont font;
    TORVOTexture texture;
    TORVOPanel container(Host);
    container.SetName(u"TopPanel");
    Load([&](IORVOSEPropertySink* ASink) {
        ASink->AddProperty(New<TORVOSEProperty>(u"Width", pkInteger, -12, &Object));
        ASink->AddProperty(New<TORVOSEProperty>(u"Alignment", pkAlignment, 3, &Object));
        ASink->AddProperty(New<TORVOSEProperty>(u"Visible", pkBoolean, 1, &Object));
        ASink->AddProperty(New<TORVOSEProperty>(u"TextAlign", pkTextAlign, 2, &Object));
        ASink->AddProperty(New<TORVOSEProperty>(u"Style", pkStyle, 1, &Object));
        ASink->AddProperty(New<TORVOSEProperty>(u"Color", pkColor, &colour, &Object));
        ASink->AddProperty(New<TORVOSEProperty>(u"Font", pkFont, &font, &Object));
        ASink->AddProperty(New<TORVOSETextureProperty>(u"Skin", &texture, 0, &Object));
        ASink->AddProperty(New<TORVOSEProperty>(u"Parent", pkParent, &container, &Object));
        // This kind brings its own texts instead of taking them from a fixed list; value 1 selects
        // the second one added, Artist.
        auto* choice = New<TORVOSEComboProperty>(u"Source", 1, &Object);
        choice->Items()->Add(u"Title");
        choice->Items()->Add(u"Artist");
        ASink->AddProperty(choice);
        // 7 has no alignment text. The row must still be listed, with an empty value.
        ASink->AddProperty(New<TORVOSEProperty>(u"Broken", pkAlignment, 7, &Object));
    });
    EXPECT_EQ(List->Columns()->Items(0)->Caption(), u"Name");
    EXPECT_EQ(List->Columns()->Items(1)->Caption(), u"Value");
    const std::vector<std::pair<const char16_t*, const char16_t*>> rows = {
        {u"Width", u"-12"},       {u"Alignment", u"ByLeftRight"},       {u"Visible", u"True"},
        {u"TextAlign", u"ByCenter"}, {u"Style", u"Horizontal (Inverse)"}, {u"Color", u"(TColor)"},
        {u"Font", u"(TFont)"},    {u"Skin", u"(TSkinImage)"},           {u"Parent", u"TopPanel"},
        {u"Source", u"Artist"},   {u"Broken", u""},
    };
    // Fatal on purpose: the loop below indexes rows by the list's count and would run past its end
    // if the list were longer.
    ASSERT_EQ(List->ItemCount(), Integer(rows.size()));
    for (Integer i = 0; i < List->ItemCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(List->GetItem(i)->GetText(0), rows[size_t(i)].first);
        EXPECT_EQ(List->GetItem(i)->GetText(1), rows[size_t(i)].second);
    }

    // The lower-case name still finds the Parent row, and an unknown name is ignored, so of 11
    // rows 10 remain.
    List->DeleteProperty(u"parent");
    List->DeleteProperty(u"NoSuchRow");
    EXPECT_EQ(List->ItemCount(), Integer(rows.size()) - 1);
    EXPECT_EQ(List->IndexOfText(u"Parent"), -1);
}

TEST_F(V2PropertiesTest, TheNumericEditStoresItsNumberAndNonNumbersAsZero)
{
    Load([&](IORVOSEPropertySink* ASink) { ASink->AddProperty(New<TORVOSEProperty>(u"Width", pkInteger, 5, &Object)); });
    struct {
        const char16_t* Typed;
        Integer Stored;
    } cases[] = {{u"42", 42}, {u"12a", 0}, {u"", 0}, {u"-3", -3}};
    // The cases run on the same row one after the other, so each starts from the number the one
    // before stored: 5, then 42, 0, 0 and -3.
    for (const auto& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.Typed));
        auto* edit = dynamic_cast<TDrelvoEdit*>(OpenEditor(0));
        ASSERT_TRUE(edit);
        EXPECT_TRUE(edit->NumericOnly());
        // The text is set directly instead of typed key by key, so what is tested is the
        // conversion on storing: 12a becomes 0, not 12.
        edit->SetText(c.Typed);
        Word key = VK_RETURN;
        // Return goes straight to the edit's own key handler, which commits the text; the row and
        // its value are checked after the pump.
        edit->OnKeyDown()(edit, key, {});
        Pump();
        EXPECT_EQ(List->Property(0)->Value(), c.Stored);
        EXPECT_EQ(List->GetItem(0)->GetText(1), IntToStr(c.Stored));
        EXPECT_EQ(Changed.back(), u"Width");
    }
}

// The first choice goes the whole way: value, row text, one apply and one repaint. Choosing the
// same entry again stops before the object but still raises the list's event.
TEST_F(V2PropertiesTest, ADropDownStoresTheChosenIndexAndTheSameEntryOnlyReports)
{
    Load([&](IORVOSEPropertySink* ASink) {
        ASink->AddProperty(New<TORVOSEProperty>(u"Visible", pkBoolean, 0, &Object));
    });
    auto* combo = dynamic_cast<TDrelvoComboBox*>(OpenEditor(0));
    ASSERT_TRUE(combo);
    ASSERT_EQ(combo->Items()->Count(), 2);
    EXPECT_EQ(combo->ItemIndex(), 0);
    combo->SelectFromList(1);
    Pump();
    EXPECT_EQ(List->Property(0)->Value(), 1);
    EXPECT_EQ(List->GetItem(0)->GetText(1), u"True");
    ASSERT_EQ(Object.Applied.size(), 1u);
    EXPECT_EQ(Object.Applied[0], std::make_pair(UnicodeString(u"Visible"), 1));
    EXPECT_EQ(Object.Repaints, 1);

    // The editor is opened afresh instead of reusing the earlier pointer, and it has to start on
    // the stored index 1.
    combo = dynamic_cast<TDrelvoComboBox*>(OpenEditor(0));
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->ItemIndex(), 1);
    combo->SelectFromList(1);
    Pump();
    EXPECT_EQ(Object.Applied.size(), 1u); // nothing changed, nothing applied
    EXPECT_EQ(Changed, (std::vector<UnicodeString>{u"Visible", u"Visible"}));
}

TEST_F(V2PropertiesTest, TheParentListOffersEveryRegisteredContainer)
{
    TORVOPanel top(Host), bottom(Host);
    top.SetName(u"TopPanel");
    bottom.SetName(u"BottomPanel");
    // The list shows the controls' names, not these keys, in the order of registration: TopPanel
    // is entry 0, so the current parent BottomPanel is entry 1.
    SkinContainers()->Add(u"TOP", &top);
    SkinContainers()->Add(u"BTM", &bottom);
    TObject* applied = nullptr;
    Load([&](IORVOSEPropertySink* ASink) {
        ASink->AddProperty(New<TORVOSEProperty>(u"Parent", pkParent, &bottom, &Object));
    });
    auto* combo = dynamic_cast<TDrelvoComboBox*>(OpenEditor(0));
    ASSERT_TRUE(combo);
    ASSERT_EQ(combo->Items()->Count(), 2);
    EXPECT_EQ(combo->Items()->Strings(0), u"TopPanel");
    EXPECT_EQ(combo->ItemIndex(), 1);
    combo->SelectFromList(0);
    Pump();
    // A parent is held as an object, not as an index, so the choice is read through Object and not
    // through Value.
    applied = List->Property(0)->Object();
    EXPECT_EQ(applied, &top);
    EXPECT_EQ(List->GetItem(0)->GetText(1), u"TopPanel");
    // The registry holds the addresses of two locals, so they are taken out before the panels go
    // out of scope.
    SkinContainers()->Remove(&top);
    SkinContainers()->Remove(&bottom);
}

TEST_F(V2PropertiesTest, ObjectKindsRunTheirRegisteredDialogAtOnce)
{
    TORVOTexture texture;
    std::vector<TORVOSEProperty*> edited;
    Load([&](IORVOSEPropertySink* ASink) {
        ASink->AddProperty(New<TORVOSETextureProperty>(u"Skin", &texture, tpoViewParams, &Object));
    });
    // Without an editor the cell opens nothing and reports nothing.
    EXPECT_FALSE(List->Property(0)->HasDialogEditor());
    EXPECT_EQ(OpenEditor(0), nullptr);
    EXPECT_TRUE(Changed.empty());

    // Returning true tells the list that something was edited, which gives the one report checked
    // below. The callback captures a local by reference, so it is unregistered before the test
    // ends.
    PropertyEditors()->Register(pkTexture, [&](TORVOSEProperty* AProperty) {
        edited.push_back(AProperty);
        return true;
    });
    EXPECT_TRUE(List->Property(0)->HasDialogEditor());
    // The dialog editor has already run when this returns. The result is null because no in-place
    // editor is left in the cell.
    EXPECT_EQ(OpenEditor(0), nullptr);
    ASSERT_EQ(edited.size(), 1u);
    EXPECT_EQ(edited[0], List->Property(0));
    EXPECT_EQ(Changed, std::vector<UnicodeString>{u"Skin"});
    PropertyEditors()->Unregister(pkTexture);
}

TEST(V2TexturePropertyTest, TheWorkingCopyWritesTheSizingBack)
{
    // Drawing modes 0 and 1 are both "none" and come back as 1.
    const std::pair<Byte, Byte> modes[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}};
    // Each pair is drawing mode, then stretch mode. Mode 3 becomes 2 and returns as 3, while 0
    // becomes 0 and returns as 1, so only mode 0 does not survive the round trip.
    for (auto [drawing, stretch] : modes) {
        SCOPED_TRACE(Integer(drawing));
        EXPECT_EQ(StretchModeOfDrawingMode(drawing), stretch);
        EXPECT_EQ(DrawingModeOfStretchMode(stretch), drawing == 0 ? 1 : drawing);
    }

    TORVOSkinBmp32 bitmap;
    // The bitmap stores a drawing mode and the property a stretch mode, so 3 is read as 2 below.
    bitmap.StretchMode = 3;
    TOwned<TORVOSETextureProperty> bitmapProperty(
        New<TORVOSETextureProperty>(u"Skin", &bitmap, Byte(tpoViewParams | tpoTileParams | tpoMargins), nullptr));
    EXPECT_EQ(bitmapProperty->Options(), tpoViewParams | tpoMargins); // no tile spans on a 32-bit picture
    EXPECT_EQ(bitmapProperty->StretchMode, 2);
    bitmapProperty->StretchMode = 1;
    bitmapProperty->Margins = {1, 2, 3, 4};
    // Apply converts back on writing: stretch mode 1 is stored as drawing mode 2.
    bitmapProperty->Apply();
    EXPECT_EQ(bitmap.StretchMode, 2);
    EXPECT_EQ(bitmap.Margins, (TRect{1, 2, 3, 4}));

    // The bitmap still has mode 2 from the apply above, so the 0 below shows that a property
    // without view parameters resets the mode instead of leaving it.
    TOwned<TORVOSETextureProperty> marginsOnly(New<TORVOSETextureProperty>(u"Skin", &bitmap, tpoMargins, nullptr));
    marginsOnly->Apply();
    EXPECT_EQ(bitmap.StretchMode, 0); // without view parameters

    TORVOTexture texture;
    TOwned<TORVOSETextureProperty> textureProperty(New<TORVOSETextureProperty>(u"Back", &texture, 0, nullptr));
    textureProperty->TileSpans = {2, 3, 10, 4};
    textureProperty->StretchMode = 2;
    textureProperty->Margins = {5, 0, 5, 0};
    // A texture takes the stretch mode unconverted: 2 stays 2, where the 32-bit picture would get
    // 3. Options of 0 hold back neither spans, mode nor margins here.
    textureProperty->Apply();
    EXPECT_EQ(texture.TileSpans(), (TORVOTileSpans{2, 3, 10, 4}));
    EXPECT_EQ(texture.StretchMode, 2);
    EXPECT_EQ(texture.Margins, (TRect{5, 0, 5, 0}));
}

} // namespace
} // namespace v2
