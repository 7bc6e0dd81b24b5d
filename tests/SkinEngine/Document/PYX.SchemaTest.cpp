/*
 * Tests how TPYXSchema stores objects as XML and loads them back, driven by the properties each
 * class registers with its class builder. The fixture owns a skin whose resources receive the
 * bitmaps as files, while the XML keeps their names. Save and Load make a new schema for each
 * call, so the XML and the skin's files are all that passes between them; tests of what a schema
 * carries from one load to the next keep one schema over many objects. References to other
 * components are collected during loads and resolved in a separate step afterwards. The last tests
 * cover class lookup and the helpers for property nodes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "tests/SkinEngine/Document/PYX.SkinClassesTestSupport.h"
#include "tests/support/TestErrors.h"

#include "NUX/Base/NUX.Geometry.h"
#include "NUX/Base/NUX.Utils.RTTI.h"
#include "SkinEngine/Base/PYX.Types.h"
#include "SkinEngine/Document/PYX.Schema.Adapters.h"
#include "SkinEngine/Runtime/PYX.Layout.Container.h"
#include "platform/classes/Component.h"
#include "platform/classes/Stream.h"
#include "platform/rtl/NumberText.h"

// Order matters: values load by number as well as by name, so "2" is staRight and "7" lies outside
// the range. Saves write the names.
DECLARE_ENUM(TSchemaTestAlign, staNone, staLeft, staRight)
DECLARE_ENUM(TSchemaTestOption, stoBold, stoItalic, stoUnderline)
using TSchemaTestOptions = TSet<TSchemaTestOption>;

namespace {
// A nested object with a bitmap of its own, which shows that file names follow the whole path, as
// in Panel.Inner.Bitmap.
class TSchemaTestInner : public TPersistent {
    DECLARE_CLASS(TSchemaTestInner, TPersistent)
public:
    TSchemaTestInner() { FBitmap = New<TNUXBitmap>(); }
    ~TSchemaTestInner() override { Free(FBitmap); }
    Integer FDepth = 0;
    TNUXBitmap* FBitmap = nullptr;
};

// One published property of every kind the schema stores, and every adapter.
class TSchemaTestControl : public TComponent, public virtual IPYXSchemaNotify {
    DECLARE_CLASS(TSchemaTestControl, TComponent)
public:
    explicit TSchemaTestControl(TComponent* AOwner) : TComponent(AOwner)
    {
        // The nested objects exist before any load, so the schema has something to fill. The
        // destructor frees these same eight, and an object added here must be added there too.
        FMargins = New<TNUXRect>();
        FExtent = New<TNUXSize>();
        FBitmap = New<TNUXBitmap>();
        FInner = New<TSchemaTestInner>();
        FTint = New<TNUXResourceColor>(nullptr);
        // Opaque black becomes the default, and a tint still at it is left out of a save.
        FTint->InitailizeDefaults(u"", TAlphaColor(0xFF000000));
        FTextFont = New<TNUXResourceFont>(nullptr);
        FBackground = New<TNUXResourceTexture>(nullptr);
        FFrame = New<TNUXResourceTexture>(nullptr);
    }
    ~TSchemaTestControl() override
    {
        // FPartner is missing on purpose: it refers to a component that belongs to someone else.
        for (TObject* o : std::initializer_list<TObject*>{FMargins, FExtent, FBitmap, FInner, FTint, FTextFont,
                                                         FBackground, FFrame})
            Free(o);
    }
    // Keeps the stages in the order they arrive; a complete load is expected to leave 0 and then
    // 1.
    void SchemaNotify(Integer AStage) override { Stages.push_back(AStage); }

    UnicodeString FCaption;
    Integer FCount = 0;
    Double FScale = 0;
    bool FVisible = true;
    TSchemaTestAlign FAlign = staLeft;
    TSchemaTestOptions FOptions;
    char16_t FHotKey = 0;
    Cardinal FColor = 0;
    Integer FHidden = 0;
    TNUXRect* FMargins;
    TNUXSize* FExtent;
    TNUXBitmap* FBitmap;
    TSchemaTestInner* FInner;
    TNUXResourceColor* FTint;
    TNUXResourceFont* FTextFont;
    TNUXResourceTexture* FBackground;
    TNUXResourceTexture* FFrame;
    // Saved as the component's name and resolved after loading. A partner without a name cannot be
    // written.
    TComponent* FPartner = nullptr;
    TNotifyEvent FOnChange;
    std::vector<Integer> Stages;
};

// Texts set through a field and through a setter.
class TSchemaTestTexts : public TPersistent {
    DECLARE_CLASS(TSchemaTestTexts, TPersistent)
public:
    const UnicodeString& Hint() const { return FHint; }
    void SetHint(const UnicodeString& AValue) { FHint = AValue; }
    UnicodeString FTitle, FHint, FPath;
};

// Reads its own node: the schema hands it over whole.
class TSchemaTestCustom : public TComponent, public virtual IPYXSchemaStoringCustomHandler {
    DECLARE_CLASS(TSchemaTestCustom, TComponent)
public:
    TSchemaTestCustom() : TComponent(nullptr) {}
    // Notes which node arrived and reads nothing from it, so a test can tell that the schema left
    // the object's properties alone.
    void LoadFromNode(TNUXXMLNode* ANode, TPYXSchema*) override { Loaded.push_back(ANode); }
    void SaveToNode(TNUXXMLNode*, TPYXSchema*) override {}
    bool IsStored() override { return true; }
    // Pointers into the document, valid for as long as it keeps those nodes.
    std::vector<TNUXXMLNode*> Loaded;
};

} // namespace

IMPLEMENT_CLASS(TSchemaTestTexts, [](TClassBuilder<TSchemaTestTexts>& c) {
    // Title and Path are written straight to their fields while Hint goes through its setter, so
    // both ways of storing a string are exercised.
    c.Property(u"Title", &TSchemaTestTexts::FTitle);
    c.Property(u"Hint", &TSchemaTestTexts::Hint, &TSchemaTestTexts::SetHint);
    c.Property(u"Path", &TSchemaTestTexts::FPath);
})
IMPLEMENT_CLASS(TSchemaTestInner, [](TClassBuilder<TSchemaTestInner>& c) {
    // A depth of 0 is left out of a save. With an empty bitmap as well, the object has nothing to
    // store.
    c.Property(u"Depth", &TSchemaTestInner::FDepth).Default(0);
    c.Property(u"Bitmap", &TSchemaTestInner::FBitmap);
})
IMPLEMENT_CLASS(TSchemaTestControl, [](TClassBuilder<TSchemaTestControl>& c) {
    c.Property(u"Caption", &TSchemaTestControl::FCaption);
    // Each default here has to match the value a new control starts with. Were Visible declared
    // with a default of false while the field starts as true, a false would be left out of the
    // save and come back as true.
    c.Property(u"Count", &TSchemaTestControl::FCount).Default(0);
    c.Property(u"Scale", &TSchemaTestControl::FScale);
    c.Property(u"Visible", &TSchemaTestControl::FVisible).Default(true);
    c.Property(u"Align", &TSchemaTestControl::FAlign).Default(staLeft);
    c.Property(u"Options", &TSchemaTestControl::FOptions).Default(TSchemaTestOptions{});
    c.Property(u"HotKey", &TSchemaTestControl::FHotKey).Default(0);
    c.Property(u"Color", &TSchemaTestControl::FColor).Default(0);
    // Left out of normal saves whatever its value; storing all properties overrides this.
    c.Property(u"Hidden", &TSchemaTestControl::FHidden).Stored(false);
    c.Property(u"Margins", &TSchemaTestControl::FMargins);
    c.Property(u"Extent", &TSchemaTestControl::FExtent);
    c.Property(u"Bitmap", &TSchemaTestControl::FBitmap);
    c.Property(u"Inner", &TSchemaTestControl::FInner);
    c.Property(u"Tint", &TSchemaTestControl::FTint);
    c.Property(u"TextFont", &TSchemaTestControl::FTextFont);
    c.Property(u"Background", &TSchemaTestControl::FBackground);
    c.Property(u"Frame", &TSchemaTestControl::FFrame);
    c.Property(u"Partner", &TSchemaTestControl::FPartner);
    c.Property(u"OnChange", &TSchemaTestControl::FOnChange);
    c.Implements<IPYXSchemaNotify>();
})
IMPLEMENT_CLASS(TSchemaTestCustom,
                [](TClassBuilder<TSchemaTestCustom>& c) { c.Implements<IPYXSchemaStoringCustomHandler>(); })
IMPLEMENT_CLASS(TORVOSEContextMenu)

namespace {
// Lives on a test's stack: the reference counting calls count nothing and free nothing, so the
// test has to keep it alive while ErrorHandler points to it.
struct TRecordingErrorHandler : IPYXErrorHandler {
    HRESULT QueryInterface(const TGUID&, void**) override { return E_NOINTERFACE; }
    Integer _AddRef() override { return -1; }
    Integer _Release() override { return -1; }
    void NotifyReferenceNotFound(TObject*, const UnicodeString& APropName, const UnicodeString& AReference) override
    {
        // Recorded in the form "Partner=Gone", property first.
        Misses.push_back(APropName + u"=" + AReference);
    }
    std::vector<UnicodeString> Misses;
};

// Makes bitmaps that differ by width and seed, so that mixed-up files show. Every fourth byte is
// alpha and stays 255; the others are seed + position + row, modulo 256. Seed 10 starts row 0 with
// 10, 11, 12, 255, 14 and row 1 with 11, 12, 13, 255, 15.
void PaintStripes(TBitmap* ABitmap, Integer AWidth, Byte ASeed)
{
    ABitmap->SetPixelFormat(pf32bit);
    ABitmap->SetSize(AWidth, 2);
    for (Integer y = 0; y < 2; ++y) {
        auto* row = static_cast<Byte*>(ABitmap->ScanLine(y));
        for (Integer i = 0; i < AWidth * 4; ++i)
            row[i] = (i % 4 == 3) ? 255 : Byte(ASeed + i + y);
    }
}

class TPYXSchemaTest : public testing::Test {
protected:
    TPYXSchemaTest() { Skin = New<TPYXSkin>(); }
    ~TPYXSchemaTest() override
    {
        // Runs even if a test stopped halfway. The handler was a local of the test body and is
        // gone by now, so the pointer must not reach the next test.
        ErrorHandler = nullptr;
        Free(Skin);
    }

    // The name becomes the first part of the bitmap names, so two controls of one name share their
    // files in the skin.
    std::unique_ptr<TSchemaTestControl> Control(const UnicodeString& AName = u"Panel")
    {
        auto control = std::make_unique<TSchemaTestControl>(nullptr);
        control->SetName(AName);
        return control;
    }

    // The object saved as an "item" node, as XML text.
    std::string Save(TObject* AObject, bool AStoreAll = false)
    {
        // A schema of its own for each save, but the fixture's resources: bitmaps end up in Skin,
        // where a later Load finds them.
        TPYXSchema schema(Skin->Resources());
        schema.SetStoreAllProperties(AStoreAll);
        TNUXXMLDocument document;
        schema.SaveObject(AObject, document.Add("item"));
        TMemoryStream stream;
        document.SaveToStream(&stream);
        return std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
    }

    void Load(TObject* AObject, const std::string& AText, TPYXSkinVersion AVersion = {450, 0})
    {
        TNUXXMLDocument document;
        document.LoadFromString(AText);
        TPYXSchema schema(Skin->Resources());
        // Set before the load because it decides how values are read: {350, 0} selects the old
        // form of colours and fonts, the default {450, 0} the current one.
        schema.SetSkinVersion(AVersion);
        schema.LoadObject(AObject, document.Nodes(0));
    }

    std::vector<std::pair<UnicodeString, std::string>> Files() const
    {
        // Copies names and bytes, so the result can be compared with the files after a later save
        // has rewritten them.
        std::vector<std::pair<UnicodeString, std::string>> result;
        for (TPYXSkinFile* file : *Skin->Files())
            result.emplace_back(file->Name(),
                                std::string(static_cast<const char*>(file->Data()->Memory()), size_t(file->Size())));
        return result;
    }

    static std::string Item(const std::string& AProperties)
    {
        // Takes the property nodes as ready XML text; the caller does the escaping.
        return "<item><properties>" + AProperties + "</properties></item>";
    }

    TPYXSkin* Skin;
};
} // namespace

TEST_F(TPYXSchemaTest, EveryKindOfPropertyRoundTripsByteForByte)
{
    auto source = Control();
    source->FCaption = u"Play \"now\" & <later>";
    source->FCount = -42;
    source->FScale = 1.25;
    source->FVisible = false;
    source->FAlign = staRight;
    source->FOptions = TSchemaTestOptions{stoBold, stoUnderline};
    source->FHotKey = u'P';
    source->FColor = 0xFF102030;
    // Not zero, so that its absence from the XML below comes from Stored(false) and not from its
    // value.
    source->FHidden = 7;
    source->FMargins->SetValue(Rect(1, 2, 3, 4));
    source->FExtent->SetValue({16, 9});
    PaintStripes(source->FBitmap, 3, 10);
    source->FInner->FDepth = 5;
    PaintStripes(source->FInner->FBitmap, 2, 90);
    source->FTint->SetValue(0x80FF0000);
    source->FTextFont->SetName(u"Sans");
    source->FTextFont->SetHeight(-13);
    // Imported into the texture resource below, which shows that a frame's size and its Scalable
    // setting come back along with the picture.
    TPYXObjectPtr<TNUXBitmap> frame(New<TNUXBitmap>());
    PaintStripes(frame.get(), 4, 50);
    source->FFrame->ImportFromImage(frame.get(), 96);
    source->FFrame->SetScalable(nuxTrue);
    TComponent partner(nullptr);
    partner.SetName(u"Partner2");
    source->FPartner = &partner;

    const std::string first = Save(source.get());
    // One fragment for each way of writing a value: escaped text, numbers, enum names, a set
    // joined with commas, rectangles and sizes as lists, file references, an extra attribute and a
    // component's name.
    for (const char* expected :
         {"name=\"Caption\" value=\"Play &quot;now&quot; &amp; &lt;later&gt;\"", "name=\"Count\" value=\"-42\"",
          "name=\"Scale\" value=\"1.25\"", "name=\"Visible\" value=\"False\"", "name=\"Align\" value=\"staRight\"",
          "name=\"Options\" value=\"stoBold,stoUnderline\"", "name=\"Margins\" value=\"1,2,3,4\"",
          "name=\"Extent\" value=\"16,9\"", "name=\"Bitmap\" value=\"Panel.Bitmap\"",
          "name=\"Bitmap\" value=\"Panel.Inner.Bitmap\"",
          "name=\"Frame\" value=\"Panel.Frame\" Scalable=\"2\"", "name=\"Partner\" value=\"Partner2\""})
        EXPECT_NE(first.find(expected), std::string::npos) << expected << "\n" << first;
    EXPECT_EQ(first.find("Hidden"), std::string::npos);
    EXPECT_EQ(first.find("OnChange"), std::string::npos);
    Integer index;
    // The XML value is the path alone; the file in the skin has ".bmp" added to it.
    EXPECT_TRUE(Skin->Files()->Find(u"Panel.Bitmap.bmp", index));
    EXPECT_TRUE(Skin->Files()->Find(u"Panel.Inner.Bitmap.bmp", index));

    // Has the same name as the source, so the second save writes to the same file names and the
    // XML can match to the byte.
    auto copy = Control();
    Load(copy.get(), first);
    // Each stage once, in order; a repeated notification would show here as a longer list.
    EXPECT_EQ(copy->Stages, (std::vector<Integer>{0, 1}));
    EXPECT_EQ(copy->FCaption, source->FCaption);
    EXPECT_EQ(copy->FOptions, source->FOptions);
    EXPECT_EQ(copy->FMargins->Value(), Rect(1, 2, 3, 4));
    EXPECT_EQ(copy->FTint->Value(), 0x80FF0000u);
    EXPECT_EQ(copy->FFrame->FrameWidth(), 4);
    EXPECT_EQ(copy->FBitmap->Width(), 3);
    copy->FPartner = &partner; // references resolve through the fix-up, tested below
    // Taken before the second save, which writes the bitmaps again; the comparison after it shows
    // that names and bytes stayed the same.
    const auto files = Files();
    EXPECT_EQ(Save(copy.get()), first);
    EXPECT_EQ(Files(), files);
}

TEST_F(TPYXSchemaTest, DefaultsWriteNothingUnlessEverythingIsStored)
{
    // Depth 0 and an empty bitmap leave nothing to write, so even the properties node is missing;
    // a depth of 1 brings it back.
    TSchemaTestInner inner;
    EXPECT_EQ(Save(&inner).find("<properties"), std::string::npos) << Save(&inner);
    inner.FDepth = 1;
    EXPECT_NE(Save(&inner).find("<properties>"), std::string::npos);

    auto control = Control();
    const std::string some = Save(control.get());
    EXPECT_EQ(some.find("Tint"), std::string::npos) << "a resource at its defaults leaves no node\n" << some;
    EXPECT_EQ(some.find("name=\"Inner\""), std::string::npos) << "nor does a nested object with nothing to store";
    // Storing everything writes values at their defaults and the Hidden property too. An empty set
    // appears as an empty value, not as a missing node.
    const std::string all = Save(control.get(), true);
    for (const char* expected : {"name=\"Count\" value=\"0\"", "name=\"Visible\" value=\"True\"",
                                 "name=\"Hidden\" value=\"0\"", "name=\"Options\" value=\"\"",
                                 "name=\"Depth\" value=\"0\""})
        EXPECT_NE(all.find(expected), std::string::npos) << expected << "\n" << all;
}

TEST_F(TPYXSchemaTest, NamesMatchIgnoringCaseAndBooleansTakeNumbers)
{
    auto control = Control();
    // Each node tests one rule: names in other cases, a number for a Boolean, Align by number (2
    // is staRight), an unknown name that is skipped without an error, a second Caption that must
    // not replace the first, and Count out of its declared order.
    Load(control.get(), Item("<property name=\"caption\" value=\"Hi\"/><property name=\"VISIBLE\" value=\"0\"/>"
                             "<property name=\"Align\" value=\"2\"/><property name=\"Nonsense\" value=\"x\"/>"
                             "<property name=\"margins\" value=\"5,6,7,8\"/>"
                             "<property name=\"CAPTION\" value=\"Later\"/>"
                             "<property name=\"count\" value=\"3\"/>"));
    EXPECT_EQ(control->FCaption, u"Hi") << "the first of a name";
    EXPECT_EQ(control->FCount, 3) << "a property declared before the one named last";
    EXPECT_FALSE(control->FVisible);
    EXPECT_EQ(control->FAlign, staRight);
    EXPECT_EQ(control->FMargins->Value(), Rect(5, 6, 7, 8));
}

// An object's properties are its first child of that name in any case; a
// name of other bytes, or of another length, is not it.
TEST_F(TPYXSchemaTest, PropertiesAreTheFirstChildOfTheirNameInAnyCase)
{
    const auto count = [](const std::string& ANode, int AValue) {
        return "<" + ANode + "><property name=\"Count\" value=\"" + std::to_string(AValue) + "\"/></" + ANode + ">";
    };
    // Each value differs, so the result tells which node was read. In the second case 2 comes from
    // PROPERTIES, the first match after an unrelated sibling, and not 3 from the node behind it.
    // In the last case nothing matches and Count keeps its initial 0.
    const std::pair<std::string, Integer> cases[] = {
        {count("properties", 1), 1},
        {"<other/>" + count("PROPERTIES", 2) + count("properties", 3), 2},
        {count("Properties", 4) + count("PROPERTIES", 5), 4},
        {count("propertiez", 6) + count("propertiesx", 7) + count("propertie", 8) + count("properties", 9), 9},
        {count("propertiez", 10), 0},
    };
    for (const auto& [children, expected] : cases) {
        auto control = Control();
        Load(control.get(), "<item>" + children + "</item>");
        EXPECT_EQ(control->FCount, expected) << children;
    }
}

// The children are looked at a few ahead of their turn: each must be the
// one of its place, however many there are. From `at` on every child names
// Count, and the first of them holds.
TEST_F(TPYXSchemaTest, EachChildIsLookedAtInItsPlace)
{
    // The value is the child's place counted from 1. With 5 children and `at` = 2 the names are
    // Other0, Other1 and three times Count, with the values 3, 4 and 5; the first one holds, so 3
    // = at + 1 is expected.
    for (int count = 1; count <= 20; ++count)
        for (int at : {0, count / 2, count - 1}) {
            std::string properties;
            for (int i = 0; i < count; ++i)
                properties += "<property name=\"" + (i < at ? "Other" + std::to_string(i) : std::string("Count")) +
                              "\" value=\"" + std::to_string(i + 1) + "\"/>";
            auto control = Control();
            Load(control.get(), Item(properties));
            EXPECT_EQ(control->FCount, at + 1) << count << " children, Count from " << at;
        }
}

// A number is read from the bytes it waits in: it must end as its text set
// through the type information ends, value or error, whatever its form.
TEST_F(TPYXSchemaTest, NumbersLoadAsTheirTextsSet)
{
    // The first text is as written in the XML, the second as it reads once entities are resolved:
    // "&#49;2" is "12". The list mixes plain numbers with signs, a space, an exponent, trailing
    // letters, an empty text and a number too large for 32 bits.
    const std::pair<std::string, UnicodeString> texts[] = {
        {"12", u"12"}, {"-0", u"-0"},   {"&#49;2", u"12"}, {"+5", u"+5"},   {" 7", u" 7"},
        {"1e3", u"1e3"}, {"12a", u"12a"}, {"", u""},        {"99999999999", u"99999999999"}};
    for (const auto& entry : texts) {
        const std::string& xml = entry.first;
        const UnicodeString& text = entry.second;
        // Two new controls, one filled by the schema and the other through the type information.
        // The values are compared even after an error, so a failed load must leave the same Count
        // as a failed set.
        auto loaded = Control(), set = Control();
        const UnicodeString loadError = ErrorOf<Exception>(
            [&] { Load(loaded.get(), Item("<property name=\"Count\" value=\"" + xml + "\"/>")); });
        const UnicodeString setError = ErrorOf<Exception>([&] { TRTTI::SetPropValue(set.get(), u"Count", text); });
        EXPECT_EQ(loadError, setError) << xml;
        EXPECT_EQ(loaded->FCount, set->FCount) << xml;
    }
}

// A string property takes the value made for it, and the next value is made
// where the old string of the last was: each must come out whole, whatever
// the lengths and forms before it.
TEST_F(TPYXSchemaTest, TextsLoadWholeOverLongerAndShorterOldValues)
{
    TSchemaTestTexts first, second;
    for (TSchemaTestTexts* texts : {&first, &second}) {
        // One old text is longer than anything loaded and one is shorter, so both reusing and
        // outgrowing its room are covered.
        texts->FTitle = u"an old title far longer than any value loaded below";
        texts->FHint = u"old";
        texts->FPath = u"an old path, also longer than what replaces it";
    }
    // One schema loads both and saves between them, its values' room going
    // from one object and property to the next.
    TPYXSchema schema(Skin->Resources());
    const auto load = [&](TObject* AObject, const std::string& AText) {
        TNUXXMLDocument document;
        document.LoadFromString(AText);
        schema.LoadObject(AObject, document.Nodes(0));
    };
    // The Path has 9 bytes in UTF-8 and 6 characters once decoded, so its length in bytes must not
    // be taken for the length of the text.
    load(&first, Item("<property name=\"Title\" value=\"Short\"/>"
                      "<property name=\"Hint\" value=\"A hint of some length &amp; an entity\"/>"
                      "<property name=\"Path\" value=\"caf\xC3\xA9/\xE2\x82\xAC\"/>"));
    TNUXXMLDocument saved;
    // Saved through the same schema between two loads. The document must keep its texts while the
    // next load reuses the schema's room.
    schema.SaveObject(&first, saved.Add("item"));
    // Hint is left out here, so the second object's old value has to remain.
    load(&second, Item("<property name=\"Title\" value=\"\"/><property name=\"Path\" value=\"p\"/>"));
    TPYXObjectPtr<TSchemaTestTexts> reloaded(New<TSchemaTestTexts>());
    schema.LoadObject(reloaded.get(), saved.Nodes(0));
    EXPECT_EQ(reloaded->FTitle, u"Short");
    EXPECT_EQ(reloaded->FHint, u"A hint of some length & an entity");
    EXPECT_EQ(reloaded->FPath, u"caf\u00E9/\u20AC");
    // Checked after all other work: a later load that wrote into a string already handed to the
    // first object would show here.
    EXPECT_EQ(first.FTitle, u"Short");
    EXPECT_EQ(first.FHint, u"A hint of some length & an entity");
    EXPECT_EQ(first.FPath, u"caf\u00E9/\u20AC");
    EXPECT_EQ(second.FTitle, u"");
    EXPECT_EQ(second.FHint, u"old") << "a property not stored stays";
    EXPECT_EQ(second.FPath, u"p");
}

// One schema loads objects of classes with and without the load's
// interfaces in turn, each class again after another, and a class without
// them inside one with them: each object is asked as its own class answers.
// Plain ASCII texts of every length up to a few words, each byte of its own,
// loaded in turn through one schema, so that each is made in the room of one
// shorter or longer before it.
TEST_F(TPYXSchemaTest, AsciiTextsOfEveryLengthLoadWhole)
{
    TPYXSchema schema(Skin->Resources());
    TSchemaTestTexts texts;
    // Starts at 0, so the empty text is covered, and grows by one character each round.
    for (size_t length = 0; length <= 40; ++length) {
        std::string title, path;
        // Steps of 7 modulo 10 give 0, 7, 4, 1, 8, 5, 2, 9, 6, 3 before they repeat. Neighbouring
        // characters therefore differ in both texts, and a shifted or doubled byte changes the
        // result.
        for (size_t i = 0; i < length; ++i) {
            title += char('A' + i % 26);
            path += char('0' + (i * 7) % 10);
        }
        TNUXXMLDocument document;
        document.LoadFromString(Item("<property name=\"Title\" value=\"" + title + "\"/><property name=\"Path\" value=\"" +
                                     path + "\"/>"));
        schema.LoadObject(&texts, document.Nodes(0));
        EXPECT_EQ(texts.FTitle, UnicodeString(title.begin(), title.end())) << length;
        EXPECT_EQ(texts.FPath, UnicodeString(path.begin(), path.end())) << length;
    }
}

TEST_F(TPYXSchemaTest, ObjectsOfClassesInTurnAreEachLoadedAsTheirClassAnswers)
{
    TSchemaTestTexts texts1, texts2;
    TSchemaTestCustom custom1, custom2;
    auto control1 = Control(), control2 = Control(), control3 = Control();
    // The order changes class at nearly every step and returns to each class later; the last two
    // are of one class in a row. The first control also holds an Inner, whose class has none of
    // the interfaces its parent answers to.
    const std::vector<std::pair<TObject*, std::string>> items = {
        {&texts1, "<property name=\"Title\" value=\"t1\"/>"},
        {control1.get(), "<property name=\"Caption\" value=\"c1\"/>"
                         "<property name=\"Inner\"><property name=\"Depth\" value=\"4\"/></property>"},
        {&custom1, "<property name=\"Tag\" value=\"7\"/>"},
        {&texts2, "<property name=\"Title\" value=\"t2\"/>"},
        {&custom2, "<property name=\"Tag\" value=\"8\"/>"},
        {control2.get(), "<property name=\"Caption\" value=\"c2\"/>"},
        {control3.get(), "<property name=\"Caption\" value=\"c3\"/>"},
    };
    std::string text = "<items>";
    for (const auto& [object, properties] : items)
        text += Item(properties);
    TNUXXMLDocument document;
    document.LoadFromString(text + "</items>");
    TPYXSchema schema(Skin->Resources());
    TNUXXMLNode* root = document.Nodes(0);
    // Child i belongs to items[i], so the list and the text must keep the same order.
    for (size_t i = 0; i < items.size(); ++i)
        schema.LoadObject(items[i].first, root->Nodes(Integer(i)));

    EXPECT_EQ(texts1.FTitle, u"t1");
    EXPECT_EQ(texts2.FTitle, u"t2");
    // The handler receives the whole item node, not its properties node, and receives it once.
    EXPECT_EQ(custom1.Loaded, std::vector<TNUXXMLNode*>{root->Nodes(2)});
    EXPECT_EQ(custom2.Loaded, std::vector<TNUXXMLNode*>{root->Nodes(4)});
    EXPECT_EQ(custom1.Tag(), 0) << "the handler loads in place of the schema";
    EXPECT_EQ(custom2.Tag(), 0);
    for (auto [control, caption] : {std::pair{control1.get(), u"c1"}, {control2.get(), u"c2"}, {control3.get(), u"c3"}}) {
        EXPECT_EQ(control->FCaption, caption);
        EXPECT_EQ(control->Stages, (std::vector<Integer>{0, 1}));
    }
    EXPECT_EQ(control1->FInner->FDepth, 4);
}

// One schema loads the objects of one parent in their order, out of it, one
// again, and after siblings were freed and added between the loads, among
// siblings of every shape: each object takes the values of its own node.
TEST_F(TPYXSchemaTest, SiblingsLoadInAnyOrderWhileTheirParentChanges)
{
    const auto title = [](int i) { return "<property name=\"Title\" value=\"t" + std::to_string(i) + "\"/>"; };
    std::string text = "<items>";
    std::vector<UnicodeString> titles;
    for (int i = 0; i < 24; ++i) {
        // Five shapes take turns: properties as the first child, properties after another element,
        // text alone, an empty properties node and an empty item. The first two carry a title,
        // hence the test i % 5 < 2 below; the others must leave it empty.
        const std::string shapes[] = {Item(title(i)), "<item><other>x</other><properties>" + title(i) + "</properties></item>",
                                      "<item>x</item>", "<item><properties/></item>", "<item/>"};
        text += shapes[i % 5];
        titles.push_back(i % 5 < 2 ? u"t" + IntToStr(i) : UnicodeString());
    }
    TNUXXMLDocument document;
    document.LoadFromString(text + "</items>");
    TNUXXMLNode* root = document.Nodes(0);
    // Keyed by node and not by place, because the places shift when siblings are freed or added.
    std::map<TNUXXMLNode*, UnicodeString> expected;
    for (Integer i = 0; i < root->Count(); ++i)
        expected[root->Nodes(i)] = titles[size_t(i)];

    TPYXSchema schema(Skin->Resources());
    const auto loadAt = [&](std::vector<Integer> AIndexes) {
        for (Integer i : AIndexes) {
            // A new object for each load, so a title left from the node before cannot pass for
            // this one's.
            TSchemaTestTexts texts;
            schema.LoadObject(&texts, root->Nodes(i));
            EXPECT_EQ(texts.FTitle, expected[root->Nodes(i)]) << "child " << i << " of " << root->Count();
        }
    };
    const auto inOrder = [&] {
        std::vector<Integer> all(size_t(root->Count()));
        std::iota(all.begin(), all.end(), 0);
        return all;
    };
    loadAt(inOrder());
    // Starts at the end, steps back, takes one node twice and then jumps about, so a schema that
    // expects the next sibling is wrong at almost every step.
    loadAt({23, 22, 5, 5, 6, 0, 13, 1, 10});
    // The higher index goes first, since freeing a node moves those after it down by one. Of 24
    // children 22 remain, which makes 21 the last place below.
    Free(root->Nodes(11));
    Free(root->Nodes(10));
    loadAt({10, 11, 12, 21, 0, 1});
    TNUXXMLNode* added = root->Add("item");
    TNUXXMLAttributes* property = added->Add("properties")->Add("property")->Attributes();
    property->SetValue("name", u"Title");
    property->SetValue("value", u"new");
    // Moved from the end to place 3, so every later sibling is one place further on than at the
    // last load.
    added->SetIndex(3);
    // The new node may have been given the address of a freed one; assigning replaces any entry
    // left under that key.
    expected[added] = u"new";
    loadAt(inOrder());
    // A node of no parent.
    std::unique_ptr<TNUXXMLNode> detached(root->Nodes(0));
    // Once taken out of its parent the node is no longer freed with the document, and the
    // unique_ptr has to do it.
    detached->SetParent(nullptr);
    TSchemaTestTexts texts;
    schema.LoadObject(&texts, detached.get());
    EXPECT_EQ(texts.FTitle, u"t0");
}

TEST_F(TPYXSchemaTest, ColourSchemaRecoloursLoadedResourcesAndBitmaps)
{
    auto source = Control();
    PaintStripes(source->FBitmap, 2, 40);
    source->FTint->SetValue(0xFFFF0000);
    const std::string text = Save(source.get());

    auto plain = Control();
    // Loaded from the same text without a colour schema, as the measure for both the colour and
    // the bitmap.
    Load(plain.get(), text);
    auto tinted = Control();
    TNUXXMLDocument document;
    document.LoadFromString(text);
    TPYXSchema schema(Skin->Resources());
    // Set before the load, since the recolouring happens while the values are read.
    schema.SetColorSchema(TNUXColorSchema::Create(120, 100));
    schema.LoadObject(tinted.get(), document.Nodes(0));
    EXPECT_EQ(plain->FTint->Value(), 0xFFFF0000u);
    EXPECT_NE(tinted->FTint->Value(), 0xFFFF0000u);
    ASSERT_EQ(tinted->FBitmap->Width(), 2);
    // Eight bytes are the whole first row: 2 pixels of 4 bytes each.
    EXPECT_NE(std::memcmp(tinted->FBitmap->ScanLine(0), plain->FBitmap->ScanLine(0), 8), 0);

    // A plain bitmap of the class library is recoloured through a copy.
    TNUXXMLDocument inner;
    inner.LoadFromString("<item><properties><property name=\"Bitmap\" value=\"Panel.Bitmap\"/></properties></item>");
    TPYXObjectPtr<TBitmap> bare(New<TBitmap>());
    // Calls the adapter directly with the property's own node: from the item to its properties to
    // the first property.
    TPYXSchemaBitmapAdapter().Load(bare.get(), inner.Nodes(0)->Nodes(0)->Nodes(0), &schema);
    ASSERT_EQ(bare->Width(), 2);
    // Expected to equal the row loaded through the control, so both kinds of bitmap are recoloured
    // alike.
    EXPECT_EQ(std::memcmp(bare->ScanLine(0), tinted->FBitmap->ScanLine(0), 8), 0);
}

TEST_F(TPYXSchemaTest, ValueThatDoesNotConvertNamesPropertyAndValue)
{
    auto control = Control();
    // Align has three values, so 7 cannot be converted. Caption comes earlier and keeps its new
    // value: a failed load stops where it is and does not take back what it has set.
    EXPECT_EQ(ErrorOf<EPropertyConvertError>([&] {
                  Load(control.get(), Item("<property name=\"Caption\" value=\"Kept\"/>"
                                           "<property name=\"Align\" value=\"7\"/>"));
              }),
              u"Can't set \"7\" to \"Align\"");
    EXPECT_EQ(control->FCaption, u"Kept");
    EXPECT_EQ(control->FAlign, staLeft);
    // An attribute beside the value is checked as well: 9 is no valid Scalable.
    EXPECT_ANY_THROW(Load(control.get(), Item("<property name=\"Frame\" value=\"x\" Scalable=\"9\"/>")));
}

TEST_F(TPYXSchemaTest, ReferencesFixUpLastFirstAndReportMisses)
{
    TComponent known(nullptr);
    known.SetName(u"Known");
    auto first = Control(u"First");
    auto second = Control(u"Second");
    TRecordingErrorHandler handler;
    ErrorHandler = &handler;

    TNUXXMLDocument document;
    document.LoadFromString(Item("<property name=\"partner\" value=\"Known\"/>"));
    TNUXXMLDocument missing;
    missing.LoadFromString(Item("<property name=\"Partner\" value=\"Gone\"/>"));
    TPYXSchema schema(Skin->Resources());
    // Starts out with a partner, so the null expected below shows that a missed reference clears
    // the old value.
    second->FPartner = &known;
    schema.LoadObject(first.get(), document.Nodes(0));
    schema.LoadObject(second.get(), missing.Nodes(0));
    // A reference with an empty name, queued last. It is neither looked up nor reported, as the
    // two lists below show.
    schema.AddReference(first.get(), u"Partner", u"");
    std::vector<UnicodeString> asked;
    schema.FixupReferences([&](const UnicodeString& AName) -> TComponent* {
        asked.push_back(AName);
        return AName == u"Known" ? &known : nullptr;
    });
    // The references were queued as Known and then Gone, so working from the last to the first
    // asks for Gone before Known.
    EXPECT_EQ(asked, (std::vector<UnicodeString>{u"Gone", u"Known"}));
    EXPECT_EQ(first->FPartner, &known);
    EXPECT_EQ(second->FPartner, nullptr);
    EXPECT_EQ(handler.Misses, (std::vector<UnicodeString>{u"Partner=Gone"}));

    // A reference is stored as a name; without one there is nothing to write, and the property is
    // left out.
    TComponent nameless(nullptr);
    first->FPartner = &nameless;
    EXPECT_EQ(Save(first.get()).find("Partner"), std::string::npos);
}

TEST_F(TPYXSchemaTest, UnnamedObjectsAreNumberedInSaveOrderAndKeepTheirFiles)
{
    auto a = Control(u"");
    auto b = Control(u"");
    PaintStripes(a->FBitmap, 2, 1);
    PaintStripes(b->FBitmap, 3, 2);
    TPYXSchema schema(Skin->Resources());
    // The number is given at the first request and kept: asking for the first object again after
    // the second still returns 1.
    EXPECT_EQ(schema.GetObjectName(a.get()), u"00000001");
    EXPECT_EQ(schema.GetObjectName(b.get()), u"00000002");
    EXPECT_EQ(schema.GetObjectName(a.get()), u"00000001");
    // Upper-case hexadecimal digits past the ninth.
    std::vector<TPYXObjectPtr<TObject>> more;
    // From 3 to 0x1A makes 24 objects, so more[i] is number i + 3 and the last is 26, written as
    // 0000001A.
    for (int i = 3; i <= 0x1A; ++i)
        more.emplace_back(New<TObject>());
    for (size_t i = 0; i < more.size(); ++i)
        EXPECT_EQ(schema.GetObjectName(more[i].get()), IntToHex(UInt64(i + 3), 8));
    EXPECT_EQ(schema.GetObjectName(more.back().get()), u"0000001A");

    auto save = [&] {
        // A new schema starts counting at 1 again, so saving the same objects in the same order
        // gives the same names and reuses the same files.
        TPYXSchema fresh(Skin->Resources());
        TNUXXMLDocument document;
        TNUXXMLNode* root = document.Add("items");
        fresh.SaveObject(a.get(), root->Add("item"));
        fresh.SaveObject(b.get(), root->Add("item"));
        TMemoryStream stream;
        document.SaveToStream(&stream);
        return std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
    };
    const std::string first = save();
    EXPECT_EQ(save(), first);
    EXPECT_NE(first.find("00000002.Bitmap"), std::string::npos);
    TPYXObjectPtr<TBitmap> back(New<TBitmap>());
    // The widths differ, 2 and 3, and so tell which object's bitmap each file holds.
    Skin->Resources()->LoadBitmap(u"00000001.Bitmap", back.get());
    EXPECT_EQ(back->Width(), 2);
    Skin->Resources()->LoadBitmap(u"00000002.Bitmap", back.get());
    EXPECT_EQ(back->Width(), 3);
}

TEST_F(TPYXSchemaTest, OldSkinsReadColoursAndFontsInTheirOwnForm)
{
    // One text is read under both versions, so any difference in the results comes from the
    // version alone.
    const std::string node = Item("<property name=\"Tint\" value=\"255\"/>"
                                  "<property name=\"TextFont\" value=\"Serif,255,-15,1\" Quality=\"fqAntialiased\"/>");
    auto old = Control();
    Load(old.get(), node, {350, 0});
    // 255 becomes 0x000000FF, alpha included, which makes it zero; no opaque alpha is added.
    EXPECT_EQ(old->FTint->Value(), 0x000000FFu) << "an alpha colour takes the integer whole";
    EXPECT_EQ(old->FTextFont->Name(), u"Serif");
    EXPECT_EQ(old->FTextFont->Height(), -15);
    EXPECT_EQ(old->FTextFont->Quality(), fqAntialiased);

    // Style bits past the four styles are dropped, so what is saved reads back.
    auto odd = Control();
    // The last number is a set of style bits. 255 sets more bits than there are styles, and four
    // styles come out.
    Load(odd.get(), Item("<property name=\"TextFont\" value=\"Serif,0,-15,255\"/>"), {350, 0});
    EXPECT_EQ(odd->FTextFont->Style(), (TFontStyles{fsBold, fsItalic, fsUnderline, fsStrikeOut}));

    auto current = Control();
    Load(current.get(), node, {450, 0});
    // Under the current version a bare integer is no colour value: the tint keeps the default its
    // control was given, and the old font text is not split into its fields.
    EXPECT_EQ(current->FTint->Value(), 0xFF000000u);
    EXPECT_NE(current->FTextFont->Name(), u"Serif");
}

TEST(PYXSchemaClassNames, PrefixesAndRegistryLookup)
{
    // The TPYX prefix is dropped from the stored name; a class with another prefix keeps its name
    // whole.
    EXPECT_EQ(SchemaClassName(TPYXButton::StaticClass()), u"Button");
    EXPECT_EQ(SchemaClassName(TPYXLayoutContainer::StaticClass()), u"LayoutContainer");
    EXPECT_EQ(SchemaClassName(TORVOSEContextMenu::StaticClass()), u"TORVOSEContextMenu");

    // The lookup goes through the class registry, so both classes are registered for this test and
    // taken out at its end.
    RegisterClass(TPYXButton::StaticClass());
    RegisterClass(TPYXLayoutContainer::StaticClass());
    // "Container" must find TPYXLayoutContainer although a save writes "LayoutContainer". A null
    // base sets no condition; with a base, a registered class that does not descend from it is
    // treated as not found.
    struct {
        const char* Class;
        TClass Base;
        TClass Expected;
    } cases[] = {
        {"Container", nullptr, TPYXLayoutContainer::StaticClass()},
        {"Button", TComponent::StaticClass(), TPYXButton::StaticClass()},
        {"Button", TPYXLayoutContainer::StaticClass(), nullptr},
        {"Missing", nullptr, nullptr},
        {"", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        TNUXXMLDocument document;
        document.Add("item")->Attributes()->Add("class", Utf8ToString(c.Class));
        TClass found = nullptr;
        EXPECT_EQ(SchemaClassFromNode(document.Nodes(0), found, c.Base), c.Expected != nullptr) << c.Class;
        // A failed lookup is expected to leave null behind, not a class of the wrong base.
        EXPECT_EQ(found, c.Expected) << c.Class;
    }
    UnRegisterClass(TPYXButton::StaticClass());
    UnRegisterClass(TPYXLayoutContainer::StaticClass());
}

TEST(PYXSchemaNodes, FindRenameDropAndIdentifiers)
{
    TNUXXMLDocument document;
    TNUXXMLNode* root = document.Add("properties");
    SchemaAddProperty(root, u"Flag", true);
    SchemaAddProperty(root, u"Count", Integer(3));
    TNUXXMLNode* found = nullptr;
    ASSERT_TRUE(SchemaFindProperty(root, u"flag", found));
    EXPECT_EQ(found->Attributes()->GetValue("value"), u"True");
    // Matches without regard to case and returns the node already there; a second Count would make
    // this node differ from the one at place 1.
    EXPECT_EQ(SchemaFindOrAddProperty(root, u"COUNT"), root->Nodes(1));
    EXPECT_TRUE(SchemaRenameProperty(root, u"count", u"Total"));
    // The rename before it took the old name away, so there is nothing left to find, and the
    // result says so.
    EXPECT_FALSE(SchemaRenameProperty(root, u"count", u"Other"));
    // The node still has its name and value attributes but no children; called with false, that
    // counts as empty and the node is removed.
    SchemaDropEmptyNode(root->Nodes(0), false);
    EXPECT_EQ(root->Count(), 1);

    const UnicodeString id = SchemaNewIdentifier();
    EXPECT_EQ(id.size(), 39u);
    EXPECT_EQ(id[0], u'D');
    // Letters and digits alone, so an identifier contains no braces, dashes or blanks.
    EXPECT_TRUE(std::all_of(id.begin(), id.end(), [](char16_t c) { return std::isalnum(int(c)); }));
    EXPECT_NE(SchemaNewIdentifier(), id);
}
