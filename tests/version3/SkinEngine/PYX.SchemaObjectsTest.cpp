// Skin objects stored through their declared properties and read back.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/classes/Component.h"
#include "platform/vcl/Graphics.h"
#include "tests/support/TestOwned.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/NUX/NUX.RTTI.h"
#include "version3/NUX/NUX.SkinImage.h"
#include "version3/NUX/NUX.SysUtils.h"
#include "version3/SkinEngine/PYX.Schema.h"
#include "version3/SkinEngine/PYX.Skins.h"

using namespace v3;

// Values count from 0, so staCenter is 1 and staRight is 2. The tests rely on this when they store
// an enumeration as a number.
DECLARE_ENUM(TSchemaTestAlign, staLeft, staCenter, staRight)
DECLARE_ENUM(TSchemaTestOption, soA, soB, soC)
using TSchemaTestOptions = TSet<TSchemaTestOption>;

namespace v3 {

// The nested object behind the Inner property. It has a number with a declared default and a text
// without one, so the tests can store it both untouched and changed.
class TPYXSchemaTestInner : public TPersistent {
    DECLARE_CLASS(TPYXSchemaTestInner, TPersistent)
public:
    Integer FDepth = 0;
    UnicodeString FLabel;
};

// One declared property of each kind the schema stores.
class TPYXSchemaTestControl : public TComponent, public virtual IPYXSchemaNotify {
    DECLARE_CLASS(TPYXSchemaTestControl, TComponent)
public:
    explicit TPYXSchemaTestControl(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
    // Frees the four objects made by the field initialisers. FPartner is left out because it
    // refers to a component that belongs to someone else.
    ~TPYXSchemaTestControl() override
    {
        Free(FGlyph);
        Free(FPicture);
        Free(FFont);
        Free(FInner);
    }
    // Copies the caption as it stands at the moment of the call. If a property were read before
    // the notification, the copy would hold the new caption and not the old one.
    void BeforeSchemaLoad() override
    {
        ++Resets;
        LoadedCaptionAtReset = FCaption;
    }

    UnicodeString FCaption;
    Integer FCount = 0;
    Int64 FBig = 0;
    Double FScale = 0;
    Single FRatio = 0;
    bool FVisible = true;
    TSchemaTestAlign FAlign = staLeft;
    TSchemaTestOptions FOptions;
    TRect FBounds{};
    TSize FExtent{};
    TColor FColor = clNone;
    TGpColor FTint = 0;
    // Declared with Stored(false), so it stays out of the saved element even when its value is not
    // zero.
    Integer FHidden = 0;
    TNUXSkinImage* FGlyph = New<TNUXSkinImage>();
    TBitmap* FPicture = New<TBitmap>();
    TFont* FFont = New<TFont>();
    TPYXSchemaTestInner* FInner = New<TPYXSchemaTestInner>();
    // Saved as the partner's name and filled in again by FixupReferences, not while the object
    // itself is loaded.
    TComponent* FPartner = nullptr;
    TNotifyEvent FOnChange;

    Integer Resets = 0;
    UnicodeString LoadedCaptionAtReset;
};

// Has no properties. It serves the class lookup, where its name can be shortened by TPYX alone or
// by TPYXLayout.
class TPYXLayoutSchemaTestItem : public TPersistent {
    DECLARE_CLASS(TPYXLayoutSchemaTestItem, TPersistent)
};

// Its setters note the order they are called in.
class TPYXSchemaTestOrdered : public TPersistent {
    DECLARE_CLASS(TPYXSchemaTestOrdered, TPersistent)
public:
    // The getters return empty text because the tests look at writes alone, which the setters
    // append to Log.
    UnicodeString First() const { return {}; }
    UnicodeString Second() const { return {}; }
    UnicodeString Third() const { return {}; }
    void SetFirst(const UnicodeString& AValue) { Log += u"First=" + AValue + u";"; }
    void SetSecond(const UnicodeString& AValue) { Log += u"Second=" + AValue + u";"; }
    void SetThird(const UnicodeString& AValue) { Log += u"Third=" + AValue + u";"; }
    UnicodeString Log;
};

} // namespace v3

IMPLEMENT_CLASS(TPYXSchemaTestInner, [](TClassBuilder<TPYXSchemaTestInner>& c) {
    c.Property(u"Depth", &TPYXSchemaTestInner::FDepth).Default(0);
    // No default is declared here, yet an empty label is still not written: a fresh inner object
    // saves no "properties" element at all.
    c.Property(u"Label", &TPYXSchemaTestInner::FLabel);
})
IMPLEMENT_CLASS(TPYXSchemaTestControl, [](TClassBuilder<TPYXSchemaTestControl>& c) {
    c.Implements<IPYXSchemaNotify>();
    // Declared first but written last, since saving sorts by name. The difference between the two
    // orders is what the name-order test depends on.
    c.Property(u"Visible", &TPYXSchemaTestControl::FVisible).Default(true);
    c.Property(u"Caption", &TPYXSchemaTestControl::FCaption);
    c.Property(u"Count", &TPYXSchemaTestControl::FCount).Default(0);
    c.Property(u"Big", &TPYXSchemaTestControl::FBig);
    c.Property(u"Scale", &TPYXSchemaTestControl::FScale);
    c.Property(u"Ratio", &TPYXSchemaTestControl::FRatio);
    c.Property(u"Align", &TPYXSchemaTestControl::FAlign).Default(staLeft);
    c.Property(u"Options", &TPYXSchemaTestControl::FOptions).Default(TSchemaTestOptions{});
    c.Property(u"Bounds", &TPYXSchemaTestControl::FBounds);
    c.Property(u"Extent", &TPYXSchemaTestControl::FExtent);
    // The explicit type is what marks the number as a colour. Count, an integer property without
    // it, is not reported as one.
    c.Property(u"Color", &TPYXSchemaTestControl::FColor).Type(TColorTypeInfo()).Default(clNone);
    c.Property(u"Tint", &TPYXSchemaTestControl::FTint).Type(TGpColorTypeInfo()).Default(0);
    c.Property(u"Hidden", &TPYXSchemaTestControl::FHidden).Stored(false);
    c.Property(u"Glyph", &TPYXSchemaTestControl::FGlyph);
    c.Property(u"Picture", &TPYXSchemaTestControl::FPicture);
    c.Property(u"Font", &TPYXSchemaTestControl::FFont);
    c.Property(u"Inner", &TPYXSchemaTestControl::FInner);
    c.Property(u"Partner", &TPYXSchemaTestControl::FPartner);
    // The property list test expects this to be the last entry, so a property added after it would
    // break that test.
    c.Property(u"OnChange", &TPYXSchemaTestControl::FOnChange);
})
IMPLEMENT_CLASS(TPYXLayoutSchemaTestItem)
IMPLEMENT_CLASS(TPYXSchemaTestOrdered, [](TClassBuilder<TPYXSchemaTestOrdered>& c) {
    // Loading follows this order of declaration, so moving these lines changes the log the order
    // test expects.
    c.Property(u"First", &TPYXSchemaTestOrdered::First, &TPYXSchemaTestOrdered::SetFirst);
    c.Property(u"Second", &TPYXSchemaTestOrdered::Second, &TPYXSchemaTestOrdered::SetSecond);
    c.Property(u"Third", &TPYXSchemaTestOrdered::Third, &TPYXSchemaTestOrdered::SetThird);
})

namespace {

const TPropInfo* Prop(TObject* AObject, std::u16string_view AName)
{
    return FindPropInfo(AObject, AName);
}

// The "name=value" pairs of an element's "property" children, in order.
std::vector<UnicodeString> Pairs(TNUXXMLNode* ANode)
{
    std::vector<UnicodeString> pairs;
    // A null node gives an empty list, so a missing element can be compared like any other.
    for (Integer i = 0; ANode && i < ANode->Count(); ++i)
        pairs.push_back(ANode->Nodes(i)->Attributes()->GetValue("name") + u"=" +
                        ANode->Nodes(i)->Attributes()->GetValue("value"));
    return pairs;
}

class PYXSchemaObjectsTest : public testing::Test {
protected:
    void SetUp() override { StartUnits({&NUXGraphicsUnit}); }

    // Root is emptied first, so it describes one object at a time, and a node returned earlier
    // must not be used after the next call. The result is null when no property was written.
    // Schema and Resources are not reset: object numbers and image files from earlier saves stay.
    TNUXXMLNode* Save(TObject* AObject)
    {
        Root->Clear();
        Schema.SaveObject(AObject, Root.get());
        return Root->FindNode("properties");
    }

    TPYXSkinResources Resources{2};
    // Keeps a pointer to Resources, so Resources has to be declared before it, to be built first
    // and destroyed last.
    TPYXSchema Schema{&Resources};
    TOwned<TNUXXMLNode> Root{New<TNUXXMLNode>(nullptr)};
    TPYXSchemaTestControl Control;
};

} // namespace

TEST_F(PYXSchemaObjectsTest, PropertyTextFormsReadAndWriteBack)
{
    struct Case {
        const char16_t* Property;
        const char16_t* Text;
        const char16_t* Expected;
    };
    // Text that is not a number becomes 0 and raises nothing. Rectangles and sizes fill missing
    // parts with 0, a boolean takes a name or a number, and an event reads back as empty text.
    const Case cases[] = {
        {u"Count", u"42", u"42"},
        {u"Count", u"-7", u"-7"},
        {u"Count", u"abc", u"0"},
        {u"Big", u"9000000000", u"9000000000"},
        {u"Visible", u"False", u"False"},
        {u"Visible", u"1", u"True"},
        {u"Align", u"staRight", u"staRight"},
        {u"Align", u"1", u"staCenter"},
        {u"Options", u"soA,soC", u"soA,soC"},
        {u"Options", u"", u""},
        {u"Scale", u"2.5", u"2.5"},
        {u"Scale", u"x", u"0"},
        {u"Ratio", u"0.1", u"0.1"},
        {u"Caption", u" as it is ", u" as it is "},
        {u"Bounds", u"5,6", u"5,6,0,0"},
        {u"Bounds", u"1,2,3,4", u"1,2,3,4"},
        {u"Extent", u"7", u"7,0"},
        {u"OnChange", u"Handler", u""},
    };
    // Stored numbers do not follow the user's decimal separator.
    TFormatSettings saved = DefaultFormatSettings();
    // With a comma as the user's separator, "2.5" must still be read as 2.5 and written with a
    // point.
    DefaultFormatSettings().DecimalSeparator = u',';
    for (const Case& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.Property) + " = " + StringToUtf8(c.Text));
        // One Control serves all the cases, so values carry over. Count holds -7 when "abc"
        // arrives, and the 0 read back shows that bad text overwrites the value instead of leaving
        // it.
        TRTTIHelper::SetPropValue(&Control, Prop(&Control, c.Property), c.Text);
        EXPECT_EQ(TRTTIHelper::GetPropValue(&Control, Prop(&Control, c.Property)), c.Expected);
    }
    // The settings are shared by the whole process, so leaving the comma in place would affect the
    // tests that run afterwards.
    DefaultFormatSettings() = saved;
}

TEST_F(PYXSchemaObjectsTest, AnEnumerationOutsideItsNamesAndRangeIsRefused)
{
    // An unknown name, the number just past staRight, which is 2, and a number below the range.
    for (const char16_t* text : {u"bogus", u"3", u"-1"}) {
        try {
            TRTTIHelper::SetPropValue(&Control, Prop(&Control, u"Align"), text);
            ADD_FAILURE() << "accepted " << StringToUtf8(text);
        } catch (const EPropertyConvertError& e) {
            EXPECT_EQ(e.Message(), u"Can't set \"" + UnicodeString(text) + u"\" to \"Align\"");
        }
        // The refused text must leave the property as it was.
        EXPECT_EQ(Control.FAlign, staLeft);
    }
}

TEST_F(PYXSchemaObjectsTest, PropertyKindsAndRecordsAreKnown)
{
    EXPECT_TRUE(TRTTIHelper::IsColor(Prop(&Control, u"Color")));
    EXPECT_FALSE(TRTTIHelper::IsColor(Prop(&Control, u"Count")));
    EXPECT_TRUE(TRTTIHelper::IsAlphaColor(Prop(&Control, u"Tint")));
    EXPECT_EQ(TRTTIHelper::GetRecordKind(Prop(&Control, u"Bounds")), rrkRect);
    EXPECT_EQ(TRTTIHelper::GetRecordKind(Prop(&Control, u"Extent")), rrkSize);
    EXPECT_EQ(TRTTIHelper::GetRecordKind(Prop(&Control, u"Caption")), rrkNone);
    std::vector<const TPropInfo*> list;
    Integer count = 0;
    ASSERT_TRUE(TRTTIHelper::GetPropList(&Control, list, count));
    EXPECT_EQ(size_t(count), list.size());
    EXPECT_EQ(list.back()->Name, u"OnChange");
    // The count left by the successful call above must be cleared as well, not merely the result
    // be false.
    EXPECT_FALSE(TRTTIHelper::GetPropList(nullptr, list, count));
    EXPECT_EQ(count, 0);
}

TEST_F(PYXSchemaObjectsTest, OnlyValuesOffTheirDefaultsAreWrittenInNameOrder)
{
    TPYXSchemaTestInner inner;
    // Nothing is written for this object, yet saving it uses up a number, which is why Control's
    // images below begin with 00000002.
    EXPECT_EQ(Save(&inner), nullptr) << "an object at its defaults leaves no \"properties\"";
    // Fonts, images and bitmaps are always written; a sub-object at its
    // defaults is not. The unnamed inner object above took the number 1.
    EXPECT_EQ(Pairs(Save(&Control)), (std::vector<UnicodeString>{u"Font=" + FontToString(Control.FFont),
                                                                 u"Glyph=00000002.Glyph", u"Picture=00000002.Picture"}));

    Control.FVisible = false;
    Control.FCaption = u"Play";
    Control.FBounds = TRect{1, 2, 3, 4};
    // Off zero, but missing from the expected list because the property is not stored.
    Control.FHidden = 5;
    // Colours are written as decimal numbers: 0x123456 is 1193046.
    Control.FColor = 0x123456;
    Control.FInner->FDepth = 3;
    TNUXXMLNode* properties = Save(&Control);
    ASSERT_NE(properties, nullptr);
    // Control keeps the number 2 from its earlier save, so its image names do not change. Inner
    // has an empty value because its content is in child elements.
    EXPECT_EQ(Pairs(properties), (std::vector<UnicodeString>{u"Bounds=1,2,3,4", u"Caption=Play", u"Color=1193046",
                                                             u"Font=" + FontToString(Control.FFont), u"Glyph=00000002.Glyph",
                                                             u"Inner=", u"Picture=00000002.Picture", u"Visible=False"}));
    TNUXXMLNode* innerNode;
    ASSERT_TRUE(SchemaFindProperty(properties, u"Inner", innerNode));
    EXPECT_EQ(Pairs(innerNode), std::vector<UnicodeString>{u"Depth=3"});
}

TEST_F(PYXSchemaObjectsTest, SavedObjectsLoadBackEqual)
{
    Control.SetName(u"Button1");
    Control.FCaption = u"Play";
    Control.FScale = 0.75;
    Control.FAlign = staRight;
    Control.FOptions = TSchemaTestOptions{soB, soC};
    Control.FExtent = TSize{30, 40};
    // The value is above the signed 32-bit limit of 0x7FFFFFFF, so it would not survive being
    // stored as a signed integer of that size.
    Control.FTint = 0x80FF0000;
    Control.FInner->FLabel = u"deep";
    Control.FFont->SetName(u"DejaVu Sans");
    Control.FFont->SetHeight(-15);
    Control.FGlyph->SetSize(3, 2);
    Save(&Control);

    TPYXSchemaTestControl loaded;
    // A caption different from the saved one, so that the copy taken at the reset shows whether it
    // came before the load.
    loaded.FCaption = u"before";
    // A fresh schema knows nothing of the save, but it shares Resources: the element merely names
    // the glyph's file, and the picture itself is there.
    TPYXSchema reader(&Resources);
    reader.LoadObject(&loaded, Root.get());
    EXPECT_EQ(loaded.Resets, 1);
    EXPECT_EQ(loaded.LoadedCaptionAtReset, u"before") << "reset before any property is read";
    EXPECT_EQ(loaded.FCaption, u"Play");
    EXPECT_EQ(loaded.FScale, 0.75);
    EXPECT_EQ(loaded.FAlign, staRight);
    EXPECT_EQ(loaded.FOptions, (TSchemaTestOptions{soB, soC}));
    EXPECT_EQ(loaded.FExtent, (TSize{30, 40}));
    EXPECT_EQ(loaded.FTint, 0x80FF0000u);
    EXPECT_EQ(loaded.FInner->FLabel, u"deep");
    // The two fonts are separate objects, so they are compared by their text form.
    EXPECT_EQ(FontToString(loaded.FFont), FontToString(Control.FFont));
    EXPECT_EQ(loaded.FGlyph->Width(), 3);
    EXPECT_EQ(loaded.FGlyph->Height(), 2);
}

TEST_F(PYXSchemaObjectsTest, ImagesAndBitmapsGoIntoSkinFilesNamedByTheObjectPath)
{
    Control.SetName(u"Button1");
    Control.FGlyph->SetSize(2, 2);
    Save(&Control);
    TPYXSkinFile* file;
    // The file name is the object's name, a point, the property's name and the extension of the
    // image format.
    EXPECT_TRUE(Resources.Files()->Find(u"Button1.Glyph" + UnicodeString(PYXSkinImageExt), file));
    // An empty bitmap writes no file, yet its element names one.
    EXPECT_FALSE(Resources.Files()->Find(u"Button1.Picture.bmp", file));
    TNUXXMLNode* picture;
    ASSERT_TRUE(SchemaFindProperty(Root->FindNode("properties"), u"Picture", picture));
    // The element holds the path without an extension, even while no such file exists.
    EXPECT_EQ(picture->Attributes()->GetValue("value"), u"Button1.Picture");

    // Once the bitmap has a size, saving the same object again must add the file that was absent
    // before.
    Control.FPicture->SetSize(4, 4);
    Save(&Control);
    EXPECT_TRUE(Resources.Files()->Find(u"Button1.Picture.bmp", file));
}

TEST_F(PYXSchemaObjectsTest, UnnamedObjectsAreNumberedInTheOrderFirstSaved)
{
    // Two unnamed objects never share an image file, whatever their addresses.
    TPYXSchemaTestControl second;
    // The glyphs differ in width, so equal file data would mean that one had been written over the
    // other.
    Control.FGlyph->SetSize(1, 1);
    second.FGlyph->SetSize(5, 1);
    Save(&Control);
    Save(&second);
    // Asking for the path of an object already saved returns its existing number and does not
    // assign a new one.
    EXPECT_EQ(Schema.GetObjectPath(&Control), u"00000001");
    EXPECT_EQ(Schema.GetObjectPath(&second), u"00000002");
    TPYXSkinFile* first;
    TPYXSkinFile* other;
    ASSERT_TRUE(Resources.Files()->Find(u"00000001.Glyph" + UnicodeString(PYXSkinImageExt), first));
    ASSERT_TRUE(Resources.Files()->Find(u"00000002.Glyph" + UnicodeString(PYXSkinImageExt), other));
    EXPECT_FALSE(first->CompareByData(other));
}

TEST_F(PYXSchemaObjectsTest, ChildrenMatchPropertiesIgnoringCaseAndTheFirstOfANameCounts)
{
    TNUXXMLNode* properties = Root->Add("properties");
    // Both spellings match Caption. The later one must not replace the value taken from the
    // earlier one.
    SchemaAddProperty(properties, u"caption", u"first");
    SchemaAddProperty(properties, u"CAPTION", u"second");
    SchemaAddProperty(properties, u"Unknown", u"ignored");
    SchemaAddProperty(properties, u"bounds", u"5,6");
    // Nine is not the default, so the last check can tell a value left alone from one reset to 0.
    Control.FCount = 9;
    Schema.LoadObject(&Control, Root.get());
    EXPECT_EQ(Control.FCaption, u"first");
    EXPECT_EQ(Control.FBounds, (TRect{5, 6, 0, 0}));
    EXPECT_EQ(Control.FCount, 9) << "a property without a child keeps its value";
}

TEST_F(PYXSchemaObjectsTest, PropertiesLoadInDeclarationOrderWhateverTheChildrenOrder)
{
    TNUXXMLNode* properties = Root->Add("properties");
    SchemaAddProperty(properties, u"third", u"3");
    SchemaAddProperty(properties, u"First", u"1");
    SchemaAddProperty(properties, u"Third", u"again");
    SchemaAddProperty(properties, u"Second", u"2");
    // More children than the schema keeps room for at once.
    for (int i = 0; i < 20; ++i)
        SchemaAddProperty(properties, i % 2 ? u"first" : u"Unknown", u"late");
    TPYXSchemaTestOrdered ordered;
    Schema.LoadObject(&ordered, Root.get());
    // The whole log is compared, so a setter called twice for a repeated child would fail here, as
    // would a wrong order.
    EXPECT_EQ(ordered.Log, u"First=1;Second=2;Third=3;");
}

TEST_F(PYXSchemaObjectsTest, ValuesReadFromADocumentAsFromText)
{
    struct Case {
        const char* Property;
        const char* Stored;
        const char16_t* Expected;
    };
    // Names match in any case, and "0x1F" is read as hexadecimal 31. Trailing letters spoil the
    // whole number, so "12abc" gives 0 and not 12. "1&amp;2" decodes to "1&2", which is no number.
    // Twenty nines exceed the Int64 limit of 9223372036854775807 and give 0.
    const Case cases[] = {
        {"Count", "42", u"42"},
        {"count", "-7", u"-7"},
        {"COUNT", " 5", u"5"},
        {"Count", "+3", u"3"},
        {"Count", "0x1F", u"31"},
        {"Count", "12abc", u"0"},
        {"Count", "1&amp;2", u"0"},
        {"Big", "123456789012345678", u"123456789012345678"},
        {"Big", "-1234567890123456789", u"-1234567890123456789"},
        {"Big", "99999999999999999999", u"0"},
        {"Align", "staRight", u"staRight"},
        {"Extent", "7,8", u"7,8"},
        {"Caption", "a&amp;b", u"a&b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Property) + " = " + c.Stored);
        TNUXXMLDocument document;
        // The value is placed in the XML as it stands, so the cases have to write an ampersand in
        // its escaped form.
        document.LoadFromString(std::string("<c><properties><property name=\"") + c.Property + "\" value=\"" +
                                c.Stored + "\"/></properties></c>");
        TPYXSchemaTestControl read;
        Schema.LoadObject(&read, document.Nodes(0));
        // Widens the plain ASCII name one character at a time through the pointer range.
        const TPropInfo* property = Prop(&read, UnicodeString(c.Property, c.Property + std::strlen(c.Property)));
        EXPECT_EQ(TRTTIHelper::GetPropValue(&read, property), c.Expected);

        // The same stored value now goes in as decoded text. Both routes must end in the same
        // value, so a change in how one parses numbers has to be made in the other too. The
        // descriptor found through the first object serves this one as well, since it belongs to
        // the class.
        TPYXSchemaTestControl set;
        const UnicodeString text = document.Nodes(0)->Nodes(0)->Nodes(0)->Attributes()->GetValue("value");
        TRTTIHelper::SetPropValue(&set, property, text);
        EXPECT_EQ(TRTTIHelper::GetPropValue(&set, property), c.Expected);
    }
}

TEST_F(PYXSchemaObjectsTest, ExcludedPropertiesAreNeitherWrittenNorRead)
{
    Control.SetName(u"Button1");
    Control.FCaption = u"Play";
    // "name" is in lower case while the property is Name, so the exclusion has to ignore case.
    Schema.ExcludedProperties = {u"name", u"Caption"};
    TNUXXMLNode* caption;
    EXPECT_FALSE(SchemaFindProperty(Save(&Control), u"Caption", caption));
    // Removes what Save wrote, so the load sees just the children added by hand below.
    Root->Clear();
    // Name is never stored by its rule; here it is offered as a child.
    TNUXXMLNode* properties = Root->Add("properties");
    SchemaAddProperty(properties, u"Name", u"Other");
    SchemaAddProperty(properties, u"Caption", u"Stop");
    Schema.LoadObject(&Control, Root.get());
    EXPECT_EQ(Control.Name(), u"Button1");
    EXPECT_EQ(Control.FCaption, u"Play");
}

TEST_F(PYXSchemaObjectsTest, SinglePropertyIsWrittenByNameWithoutAPath)
{
    Control.SetName(u"Button1");
    Control.FGlyph->SetSize(1, 1);
    Control.FCount = 3;
    // The property is looked up in any case but written under its declared name, directly below
    // the given node with no "properties" element between. The image value is plain "Glyph",
    // without the "Button1." a full save puts in front. An unknown name adds nothing.
    Schema.SaveObjectProperty(&Control, Root.get(), u"glyph");
    Schema.SaveObjectProperty(&Control, Root.get(), u"count");
    Schema.SaveObjectProperty(&Control, Root.get(), u"Missing");
    EXPECT_EQ(Pairs(Root.get()), (std::vector<UnicodeString>{u"Glyph=Glyph", u"Count=3"}));
}

TEST_F(PYXSchemaObjectsTest, ReferencesAreStoredByNameAndResolvedLastFirst)
{
    TComponent owner(nullptr);
    // The owner frees the partner, so no call to Free is needed.
    auto* partner = New<TPYXSchemaTestControl>(&owner);
    partner->SetName(u"Partner1");
    Control.FPartner = partner;
    Save(&Control);
    TNUXXMLNode* node;
    ASSERT_TRUE(SchemaFindProperty(Root->FindNode("properties"), u"Partner", node));
    EXPECT_EQ(node->Attributes()->GetValue("value"), u"Partner1");

    TPYXSchemaTestControl a, b;
    TPYXSchema reader;
    reader.LoadObject(&a, Root.get());
    EXPECT_EQ(a.FPartner, nullptr) << "resolved only once every object exists";
    // The list now holds Partner1 for a, then Missing and an empty name for b.
    reader.AddReference(&b, u"Partner", u"Missing");
    reader.AddReference(&b, u"Partner", u"");
    std::vector<UnicodeString> asked;
    // The walk runs from the last entry back. The empty name is passed over without asking, then
    // come Missing and Partner1. A name the callback answers with null leaves the property null.
    reader.FixupReferences([&](const UnicodeString& AName) -> TComponent* {
        asked.push_back(AName);
        return AName == u"Partner1" ? partner : nullptr;
    });
    EXPECT_EQ(asked, (std::vector<UnicodeString>{u"Missing", u"Partner1"}));
    EXPECT_EQ(a.FPartner, partner);
    EXPECT_EQ(b.FPartner, nullptr);
}

TEST_F(PYXSchemaObjectsTest, ColorationAppliesToColoursButLeavesNone)
{
    TNUXXMLNode* properties = Root->Add("properties");
    SchemaAddProperty(properties, u"Color", Integer(0x0000FF));
    // Given as text because the value does not fit a signed 32-bit integer.
    SchemaAddProperty(properties, u"Tint", u"4294901760"); // 0xFFFF0000
    Schema.Coloration = TPYXColorationParams{120, 100};
    Schema.LoadObject(&Control, Root.get());
    EXPECT_EQ(Control.FColor, ColorizeColor(Schema.Coloration, 0x0000FF));
    // Without this check, a coloration that changes nothing would pass the comparison above.
    EXPECT_NE(Control.FColor, 0x0000FF);
    EXPECT_EQ(Control.FTint, ColorizeAlphaColor(Schema.Coloration, 0xFFFF0000));

    properties->Clear();
    // clNone is a marker and not a colour, so shifting its bits would turn it into a visible one.
    // The field still holds the colorized value from the first load, so the check also shows that
    // clNone was really read.
    SchemaAddProperty(properties, u"Color", Integer(clNone));
    Schema.LoadObject(&Control, Root.get());
    EXPECT_EQ(Control.FColor, clNone);
}

TEST(PYXSchemaClassesTest, ClassesAreFoundByTheirShortNames)
{
    // Lookup by name relies on registered classes, so both have to be registered before the cases
    // run.
    RegisterClass(TPYXLayoutSchemaTestItem::StaticClass());
    RegisterClass(TPYXSchemaTestControl::StaticClass());
    TOwned<TNUXXMLNode> node{New<TNUXXMLNode>(nullptr)};
    struct Case {
        const char16_t* Stored;
        TClass Base;
        TClass Expected;
    };
    // TPYX may be left out, and so may Layout after it. The base narrows the result:
    // SchemaTestItem is found without one but refused for TComponent, because that class descends
    // from TPersistent directly.
    const Case cases[] = {
        {u"LayoutSchemaTestItem", nullptr, TPYXLayoutSchemaTestItem::StaticClass()},
        {u"SchemaTestItem", nullptr, TPYXLayoutSchemaTestItem::StaticClass()},
        {u"SchemaTestControl", TComponent::StaticClass(), TPYXSchemaTestControl::StaticClass()},
        {u"SchemaTestItem", TComponent::StaticClass(), nullptr},
        {u"Unknown", nullptr, nullptr},
        {u"", nullptr, nullptr},
    };
    // A schema looks each name up once, whatever base the next asks for.
    TPYXSchema schema;
    for (const Case& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.Stored));
        node->Attributes()->SetValue("class", UnicodeString(c.Stored));
        TClass found = nullptr;
        EXPECT_EQ(SchemaFindClass(node.get(), c.Base, found), c.Expected != nullptr);
        EXPECT_EQ(found, c.Expected);
        TNUXXMLDocument document;
        document.LoadFromString("<control class=\"" + StringToUtf8(c.Stored) + "\"/>");
        // The second round asks for a name the schema has already looked up and must give the same
        // answer, for failures too. As the schema is shared by all cases, SchemaTestItem found
        // without a base must still be refused when TComponent is asked for.
        for (int time = 0; time < 2; ++time) {
            found = nullptr;
            EXPECT_EQ(schema.FindClass(document.Nodes(0), c.Base, found), c.Expected != nullptr);
            EXPECT_EQ(found, c.Expected);
        }
    }
    TPYXLayoutSchemaTestItem item;
    // Writing removes TPYX but keeps Layout, although reading accepts the name without either. A
    // class without the prefix keeps its full name.
    EXPECT_EQ(SchemaGetClassName(&item), u"LayoutSchemaTestItem");
    TComponent plain(nullptr);
    EXPECT_EQ(SchemaGetClassName(&plain), u"TComponent");
}
