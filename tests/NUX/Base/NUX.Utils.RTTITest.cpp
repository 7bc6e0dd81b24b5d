/*
 * Checks reading and writing of properties by name through run-time type information: lookup by
 * visibility, dotted paths, conversion between text, variants and typed values, and the rule for
 * which values are stored. Small classes register their fields and getters with a class builder,
 * and the fixture holds one such control for the tests to work on. Where there are several routes
 * to one property, the tests take them on separate objects and demand equal values and equal error
 * texts, so that the shorter routes cannot drift from the general one.
 */
#include <gtest/gtest.h>
#include <string>

#include "tests/support/TestErrors.h"

#include "NUX/Base/NUX.Utils.RTTI.h"
#include "platform/classes/Persistent.h"
#include "platform/rtl/System.h"

// The order matters: taNone is 0, taLeft 1 and taRight 2, and the tests pass ordinals as text,
// where "3" is the first that is no value.
DECLARE_ENUM(TRTTITestAlign, taNone, taLeft, taRight)
DECLARE_ENUM(TRTTITestOption, toBold, toItalic)
using TRTTITestOptions = TSet<TRTTITestOption>;

namespace {
// Static, so the pointer stays valid and is the same on every call. Color is registered with it,
// and the type tests pass it in again; a Cardinal under another name counts as a type of its own.
const TTypeInfo* TestColorType()
{
    static const TTypeInfo info = TypeInfo<Cardinal>()->WithName(u"TColor");
    return &info;
}

class TRTTITestFont : public TPersistent {
    DECLARE_CLASS(TRTTITestFont, TPersistent)
public:
    Integer FSize = 8;
};

class TRTTITestControl : public TPersistent {
    DECLARE_CLASS(TRTTITestControl, TPersistent)
public:
    // The control creates and frees its font. FPartner is neither created nor freed here; it stays
    // nil, which gives the path test a nil object to stop at.
    TRTTITestControl() { FFont = New<TRTTITestFont>(); }
    ~TRTTITestControl() override { Free(FFont); }
    // Registered as a getter alone, which makes the property read-only.
    Integer Height() const { return 17; }
    // Registered as public, not published, so it shows up only where public members are asked for.
    Integer Count() const { return 3; }
    void Changed(TObject*) {}

    UnicodeString FCaption;
    Integer FSize = 8;
    Double FScale = 1;
    bool FVisible = true;
    TRTTITestAlign FAlign = taLeft;
    TRTTITestOptions FOptions;
    Cardinal FColor = 0;
    TRTTITestFont* FFont = nullptr;
    TRTTITestFont* FPartner = nullptr;
    Integer FTop = 0;
    TNotifyEvent FOnChange;
};

// Registers no properties, which is the case where TRTTI reports that a class has no RTTI info.
class TRTTITestBare : public TPersistent {
    DECLARE_CLASS(TRTTITestBare, TPersistent)
};

// Its properties are all its ancestor's.
class TRTTITestPanel : public TRTTITestControl {
    DECLARE_CLASS(TRTTITestPanel, TRTTITestControl)
};
} // namespace

IMPLEMENT_CLASS(TRTTITestFont, [](TClassBuilder<TRTTITestFont>& c) { c.Property(u"Size", &TRTTITestFont::FSize); })
IMPLEMENT_CLASS(TRTTITestControl, [](TClassBuilder<TRTTITestControl>& c) {
    c.Property(u"Caption", &TRTTITestControl::FCaption);
    // A default given here has to agree with the field's initialiser, 8 in this case: a property
    // at its default is not stored, so a mismatch would make a fresh control look changed.
    c.Property(u"Size", &TRTTITestControl::FSize).Default(8);
    c.Property(u"Scale", &TRTTITestControl::FScale);
    c.Property(u"Visible", &TRTTITestControl::FVisible).Default(true);
    c.Property(u"Align", &TRTTITestControl::FAlign).Default(taLeft);
    c.Property(u"Options", &TRTTITestControl::FOptions).Default(TRTTITestOptions{});
    // Replaces the type deduced from the field, so that Color is told apart from a plain Cardinal.
    c.Property(u"Color", &TRTTITestControl::FColor).Type(TestColorType());
    c.Property(u"Font", &TRTTITestControl::FFont);
    c.Property(u"Partner", &TRTTITestControl::FPartner);
    // Keeps Top from being stored whatever its value.
    c.Property(u"Top", &TRTTITestControl::FTop).Stored(false);
    c.Property(u"Height", &TRTTITestControl::Height);
    c.Property(u"OnChange", &TRTTITestControl::FOnChange);
    c.Property(u"Count", &TRTTITestControl::Count).Public();
})
IMPLEMENT_CLASS(TRTTITestBare)
IMPLEMENT_CLASS(TRTTITestPanel)

namespace {
class RTTITest : public testing::Test {
protected:
    // Asks the class itself rather than TRTTI, so the lookup tests have an independent result to
    // compare with.
    const TPropInfo* Prop(const char16_t* name) { return TRTTITestControl::StaticClass()->FindProperty(name); }
    TRTTITestControl control;
    // With public in the set, TRTTI matches names exactly; with published alone it ignores case.
    const TMemberVisibilities both{mvPublic, mvPublished};
};
} // namespace

TEST_F(RTTITest, EnumeratesPublishedPropertiesOnly)
{
    std::vector<const TPropInfo*> list;
    Integer count = -1;
    ASSERT_TRUE(TRTTI::EnumProperties(&control, list, count));
    EXPECT_EQ(count, 12); // without the public Count
    // The list keeps the order of registration, so the first and last published properties stand
    // at its ends.
    EXPECT_EQ(list.front()->Name, u"Caption");
    EXPECT_EQ(list.back()->Name, u"OnChange");

    TRTTITestBare bare;
    // A class without properties and a nil object both give false, and what the control left in
    // the list and the count is cleared.
    EXPECT_FALSE(TRTTI::EnumProperties(&bare, list, count));
    EXPECT_FALSE(TRTTI::EnumProperties(nullptr, list, count));
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(list.empty());
}

TEST_F(RTTITest, TypeAndLookupByVisibility)
{
    EXPECT_EQ(TRTTI::GetType(&control), TRTTITestControl::StaticClass());
    TRTTITestBare bare;
    EXPECT_EQ(ErrorOf<EInvalidOperation>([&] { TRTTI::GetType(&bare); }), u"The TRTTITestBare has no RTTI info");

    const TPropInfo* found = nullptr;
    EXPECT_TRUE(TRTTI::FindPropertyByName(TRTTITestControl::StaticClass(), u"Count", found));
    EXPECT_FALSE(TRTTI::FindPropertyByName(TRTTITestControl::StaticClass(), u"count", found));

    // Published lookup ignores case; with public in the set every name is exact.
    EXPECT_EQ(TRTTI::GetPropInfo(&control, u"caption", {mvPublished}), Prop(u"Caption"));
    EXPECT_EQ(TRTTI::GetPropInfo(&control, u"Count", {mvPublished}), nullptr);
    EXPECT_EQ(TRTTI::GetPropInfo(&control, u"Count", both), Prop(u"Count"));
    EXPECT_EQ(TRTTI::GetPropInfo(&control, u"caption", both), nullptr);
    EXPECT_EQ(TRTTI::GetPropInfo(nullptr, u"Caption", both), nullptr);
}

TEST_F(RTTITest, ResolvePathFollowsObjectProperties)
{
    TObject* obj = &control;
    UnicodeString path = u"Font.Size";
    // Both arguments are changed: obj moves on to the font, and path keeps only the last name,
    // which is to be looked up there.
    TRTTI::ResolvePath(obj, path, both);
    EXPECT_EQ(obj, control.FFont);
    EXPECT_EQ(path, u"Size");

    obj = &control;
    // Without a dot there is no object to follow, so obj stays where it is.
    path = u"Caption";
    TRTTI::ResolvePath(obj, path, both);
    EXPECT_EQ(obj, &control);

    // A name that does not exist gives the same error as a property that holds no object; a nil
    // object has an error of its own.
    struct {
        const char16_t* path;
        const char16_t* error;
    } cases[] = {
        {u"Caption.Size", u"Invalid property type: Caption"},
        {u"Missing.Size", u"Invalid property type: Missing"},
        {u"font.Size", u"Invalid property type: font"}, // exact with public visibility
        {u"Partner.Size", u"The Partner is nil"},
    };
    for (const auto& c : cases) {
        // ResolvePath writes to both variables, so they are set afresh for each case.
        obj = &control;
        path = c.path;
        EXPECT_EQ(ErrorOf<EPropertyError>([&] { TRTTI::ResolvePath(obj, path, both); }), c.error) << StringToUtf8(c.path);
        EXPECT_EQ(obj, &control); // nothing changed by a failed walk
        EXPECT_EQ(path, c.path);
    }
}

TEST_F(RTTITest, TextRoundTripsAreInvariant)
{
    // A user locale with a decimal comma must not leak into stored text.
    TFormatSettings saved = DefaultFormatSettings();
    DefaultFormatSettings().DecimalSeparator = u',';
    DefaultFormatSettings().ThousandSeparator = u'.';
    // The text read back is the canonical one: booleans and enumerations come back as names even
    // if set by number. 4278190080 is 0xFF000000, which would turn negative in a signed 32-bit
    // integer.
    struct {
        const char16_t* name;
        const char16_t* text;
        const char16_t* readBack;
    } cases[] = {
        {u"Visible", u"0", u"False"},
        {u"Visible", u"1", u"True"},
        {u"Visible", u"false", u"False"},
        {u"Visible", u"True", u"True"},
        {u"Align", u"taRight", u"taRight"},
        {u"Align", u"0", u"taNone"},
        {u"Options", u"toBold,toItalic", u"toBold,toItalic"},
        {u"Options", u"", u""},
        {u"Scale", u"1.5", u"1.5"},
        {u"Color", u"4278190080", u"4278190080"},
        {u"Size", u"-12", u"-12"},
        {u"Caption", u"a, b", u"a, b"},
    };
    for (const auto& c : cases) {
        TRTTI::SetPropValue(&control, c.name, c.text);
        EXPECT_EQ(TRTTI::GetPropValue(&control, c.name), c.readBack) << StringToUtf8(c.name) << " " << StringToUtf8(c.text);
    }
    DefaultFormatSettings() = saved;
    EXPECT_EQ(control.FScale, 1.5);
}

// Integer and string texts take a shorter way than the variant's
// conversion, and ASCII bytes one shorter still; they must end the same,
// value or error.
TEST_F(RTTITest, IntegerTextsSetAsTheVariantSetsThem)
{
    // Several texts sit at the limits: 2147483647 and -2147483648 are the ends of a signed 32-bit
    // Integer, 2147483648 is too large for Size but fits the unsigned Color, and 4294967295 is the
    // last value that does.
    const char16_t* texts[] = {u"007",  u"-0",  u"2147483647", u"-2147483648", u"2147483648", u"4294967295",
                               u"-1",   u"1.9", u"+5",         u" 5",          u"1e3",        u"999999999999999",
                               u"9999999999999999", u"",       u"-",           u"12a"};
    for (const char16_t* name : {u"Size", u"Color"}) {
        for (const char16_t* text : texts) {
            // New objects for each text, so that a text that raises is compared on the initial
            // value and not on what an earlier one left.
            TRTTITestControl viaText, viaVariant;
            const UnicodeString textError = ErrorOf<Exception>([&] { TRTTI::SetPropValue(&viaText, name, text); });
            const UnicodeString variantError = ErrorOf<Exception>(
                [&] { SetVariantProp(&viaVariant, Prop(name), Variant(UnicodeString(text)), InvariantFormatSettings()); });
            EXPECT_EQ(textError, variantError) << StringToUtf8(name) << " " << StringToUtf8(text);
            EXPECT_EQ(TRTTI::GetPropValue(&viaText, name), TRTTI::GetPropValue(&viaVariant, name))
                << StringToUtf8(name) << " " << StringToUtf8(text);
            // The direct text must also equal the variant's text under invariant settings, so
            // reading has two routes to keep in step as well.
            EXPECT_EQ(TRTTI::GetPropValue(&viaText, name),
                      VarToStr(TRTTI::GetPropValueAsVariant(&viaText, name, true), InvariantFormatSettings()));
            TRTTITestControl viaAscii;
            const std::string ascii = StringToUtf8(text);
            EXPECT_EQ(ErrorOf<Exception>([&] { TRTTI::SetPropValueFromAscii(&viaAscii, Prop(name), ascii); }),
                      textError)
                << StringToUtf8(name) << " " << ascii;
            EXPECT_EQ(TRTTI::GetPropValue(&viaAscii, name), TRTTI::GetPropValue(&viaText, name))
                << StringToUtf8(name) << " " << ascii;
        }
    }
    // Other kinds take the text as it is.
    TRTTITestControl control;
    TRTTI::SetPropValueFromAscii(&control, Prop(u"Caption"), "007 & <b>");
    TRTTI::SetPropValueFromAscii(&control, Prop(u"Align"), "taRight");
    EXPECT_EQ(control.FCaption, u"007 & <b>");
    EXPECT_EQ(control.FAlign, taRight);
}

// A writer sets the properties of its object's list, an ancestor's here, as
// TRTTI sets them: the same values and the same errors, a read-only
// property's and an out-of-range number's among them.
TEST_F(RTTITest, WriterSetsItsListedPropertiesAsTRTTIDoes)
{
    TRTTITestPanel viaWriter, viaRTTI;
    const TRTTIObjectWriter writer(&viaWriter);
    const auto properties = writer.Properties();
    // Turns a name into the writer's index. The name has to be in the list, since finding it is
    // what ends the loop.
    auto index = [&](std::u16string_view name) {
        size_t i = 0;
        while (properties[i]->Name != name)
            ++i;
        return i;
    };
    const struct {
        const char16_t* name;
        const char* text;
    } cases[] = {{u"Size", "12"},          {u"Size", "-2147483648"}, {u"Size", "2147483648"}, {u"Size", "1.5"},
                 {u"Size", "-"},           {u"Color", "4294967295"}, {u"Color", "-1"},        {u"Height", "3"},
                 {u"Caption", "a & b"},    {u"Caption", ""},         {u"Align", "taRight"},   {u"Align", "7"}};
    // Both panels live through all the cases, so each comparison also covers what a failed set
    // leaves of the value before it.
    for (const auto& c : cases) {
        const size_t i = index(c.name);
        // The property comes from the writer's own list, so both routes work on the same entry.
        const UnicodeString rttiError =
            ErrorOf<Exception>([&] { TRTTI::SetPropValueFromAscii(&viaRTTI, properties[i], c.text); });
        EXPECT_EQ(ErrorOf<Exception>([&] { writer.SetFromAscii(i, c.text); }), rttiError)
            << StringToUtf8(c.name) << " " << c.text;
        EXPECT_EQ(TRTTI::GetPropValue(&viaWriter, c.name), TRTTI::GetPropValue(&viaRTTI, c.name))
            << StringToUtf8(c.name) << " " << c.text;
    }
    for (const char16_t* name : {u"Caption", u"Size", u"Height"})
        for (const char16_t* text : {u"a text longer than a short string", u"7", u""}) {
            const size_t i = index(name);
            // Each side gets its own string, so that neither call is handed one the other has
            // already taken.
            UnicodeString forWriter = text, forRTTI = text;
            const UnicodeString rttiError =
                ErrorOf<Exception>([&] { TRTTI::TakePropValue(&viaRTTI, properties[i], forRTTI); });
            EXPECT_EQ(ErrorOf<Exception>([&] { writer.Take(i, forWriter); }), rttiError)
                << StringToUtf8(name) << " " << StringToUtf8(text);
            EXPECT_EQ(TRTTI::GetPropValue(&viaWriter, name), TRTTI::GetPropValue(&viaRTTI, name))
                << StringToUtf8(name) << " " << StringToUtf8(text);
        }
    // The empty text comes last: it empties Caption, but leaves Size at the 7 set just before.
    EXPECT_EQ(viaWriter.FCaption, u"");
    EXPECT_EQ(viaWriter.FSize, 7);
}

TEST_F(RTTITest, EnumerationTextThatIsNoValueRaises)
{
    // Neither an unknown name, nor an ordinal outside 0 to 2, nor an empty text is accepted, and
    // the error quotes the text as given.
    for (const char16_t* text : {u"Bogus", u"3", u"-1", u""})
        EXPECT_EQ(ErrorOf<EPropertyConvertError>([&] { TRTTI::SetPropValue(&control, u"Align", text); }),
                  u"Can't set \"" + UnicodeString(text) + u"\" to \"Align\"");
    // A failed conversion leaves the field at its old value.
    EXPECT_EQ(control.FAlign, taLeft);
    EXPECT_THROW(TRTTI::SetPropValue(&control, u"Size", u"many"), Exception);
    EXPECT_EQ(control.FSize, 8);
}

TEST_F(RTTITest, VariantAccess)
{
    EXPECT_EQ(ErrorOf<EPropReadOnly>([&] { TRTTI::SetPropValueAsVariant(&control, Prop(u"Height"), Variant(1)); }),
              u"The Height is read only");

    // Fractions are cut toward zero before the test for non-zero: 0.7 becomes 0 and false, -2.9
    // becomes -2 and true. 1 << 40 has no bits in its lower 32, so narrowing it to 32 bits first
    // would wrongly give false.
    struct {
        Variant value;
        bool visible;
    } cases[] = {{Variant(-1), true}, {Variant(0), false}, {Variant(0.7), false}, {Variant(-2.9), true},
                 {Variant(Int64(1) << 40), true}, {Variant(u"False"), false}, {Variant(true), true}};
    for (const auto& c : cases) {
        // Starts from the opposite value, so an assignment that does nothing is noticed.
        control.FVisible = !c.visible;
        TRTTI::SetPropValueAsVariant(&control, u"Visible", c.value);
        EXPECT_EQ(control.FVisible, c.visible) << StringToUtf8(VarToStr(c.value));
    }

    // The top bit is set, so the variant has to be unsigned to give 4278190080 and not a negative
    // number.
    control.FColor = 0xFF000000;
    Variant color = TRTTI::GetPropValueAsVariant(&control, u"Color", false);
    EXPECT_EQ(color.VarType(), varUInt32);
    EXPECT_EQ(color.AsInt64(), 0xFF000000);
    // The last argument chooses the form of an enumeration: true gives its name, false its
    // ordinal, which is 1 for taLeft.
    EXPECT_EQ(TRTTI::GetPropValueAsVariant(&control, u"Align", true).AsString(), u"taLeft");
    EXPECT_EQ(TRTTI::GetPropValueAsVariant(&control, u"Align", false).AsInteger(), 1);
}

TEST_F(RTTITest, NilAndMissingAreQuiet)
{
    // Filled beforehand to show that a failed read clears the text.
    UnicodeString text = u"x";
    EXPECT_FALSE(TRTTI::GetPropValue(&control, static_cast<const TPropInfo*>(nullptr), text));
    EXPECT_EQ(text, u"");
    EXPECT_EQ(TRTTI::GetPropValue(nullptr, u"Caption"), u"");
    EXPECT_EQ(TRTTI::GetPropValue(&control, u"Missing"), u"");
    EXPECT_TRUE(TRTTI::GetPropValueAsVariant(nullptr, Prop(u"Caption"), true).IsNull());
    EXPECT_TRUE(TRTTI::GetPropValueAsVariant(&control, u"Missing", true).IsNull());
    // Setting a property that does not exist, or one of a nil object, does nothing and raises
    // nothing.
    TRTTI::SetPropValue(&control, u"Missing", u"1");
    TRTTI::SetPropValue(nullptr, u"Caption", u"1");
    TRTTI::SetPropValueAsVariant(&control, u"Missing", Variant(1));
}

TEST_F(RTTITest, TypeTestsAndStoring)
{
    EXPECT_TRUE(TRTTI::IsBoolean(Prop(u"Visible")));
    EXPECT_FALSE(TRTTI::IsBoolean(Prop(u"Align")));
    EXPECT_TRUE(TRTTI::IsFloat(Prop(u"Scale")));
    EXPECT_TRUE(TRTTI::IsString(Prop(u"Caption")));
    EXPECT_TRUE(TRTTI::IsUnsignedInt(Prop(u"Color")));
    EXPECT_FALSE(TRTTI::IsUnsignedInt(Prop(u"Size")));
    EXPECT_TRUE(TRTTI::IsSameType(Prop(u"Color"), TestColorType()));
    // The value is a Cardinal, yet Color carries the type info named TColor, so the two count as
    // different types.
    EXPECT_FALSE(TRTTI::IsSameType(Prop(u"Color"), TypeInfo<Cardinal>()));
    EXPECT_FALSE(TRTTI::IsSameType(nullptr, TestColorType()));
    EXPECT_FALSE(TRTTI::IsBoolean(nullptr));

    EXPECT_FALSE(TRTTI::IsStored(&control, Prop(u"Size"))); // at its default
    control.FSize = 9;
    EXPECT_TRUE(TRTTI::IsStored(&control, Prop(u"Size")));
    control.FTop = 5;
    // 5 is not the initial 0, but Stored(false) outweighs the change.
    EXPECT_FALSE(TRTTI::IsStored(&control, Prop(u"Top"))); // stored false
    control.FOnChange = TNotifyEvent(&control, &TRTTITestControl::Changed);
    EXPECT_FALSE(TRTTI::IsStored(&control, Prop(u"OnChange"))); // events never
    control.FCaption = u"x";
    EXPECT_TRUE(TRTTI::IsStored(&control, Prop(u"Caption")));
}

TEST_F(RTTITest, StoredValuesAreThoseIsStoredAndGetPropValueGive)
{
    auto check = [&](const char* state) {
        for (const char16_t* name :
             {u"Caption", u"Size", u"Scale", u"Visible", u"Align", u"Options", u"Color", u"Top", u"Height", u"OnChange"}) {
            // Filled beforehand, so text left from before the call cannot pass for a stored value.
            // It is compared only when the property is stored.
            UnicodeString value = u"left over";
            const bool stored = TRTTI::GetStoredPropValue(&control, Prop(name), value);
            EXPECT_EQ(stored, TRTTI::IsStored(&control, Prop(name))) << state << " " << StringToUtf8(name);
            if (stored) {
                EXPECT_EQ(value, TRTTI::GetPropValue(&control, Prop(name))) << state;
            }
        }
    };
    // The first round has Size, Visible, Align and Options at their registered defaults; the
    // second moves them all away, so both answers of IsStored are covered.
    check("at the defaults");
    control.FCaption = u"a caption longer than a short string";
    control.FSize = 9;
    control.FScale = 2.5;
    control.FVisible = false;
    control.FAlign = taRight;
    control.FOptions = {toBold};
    control.FColor = 0xFFFFFFF0;
    // Top and OnChange are changed too, although neither is ever stored, so a changed value alone
    // must not make GetStoredPropValue report them.
    control.FTop = 5;
    control.FOnChange = TNotifyEvent(&control, &TRTTITestControl::Changed);
    check("changed");
}
