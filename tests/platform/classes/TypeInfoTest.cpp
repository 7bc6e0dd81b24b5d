/*
 * Declares two small classes with properties through class builders, then reads those declarations
 * back and gets and sets the members behind them on live objects. The fixture gives a test its own
 * TTestShape and finds descriptors by name on that class, so a typical check goes from a name to a
 * TPropInfo and from there to a field, getter or setter. The expected results rest on the field
 * initialisers, the declaration order and the defaults of both classes, so a change to a class has
 * to be carried into the tests. A third class, at the end, is declared wrongly to show when such a
 * mistake comes to light.
 */
#include <gtest/gtest.h>

#include "tests/support/TestErrors.h"

#include <vector>

#include "platform/classes/Persistent.h"
#include "platform/rtl/StringUtils.h"

DECLARE_ENUM(TTestAlign, tstNone, tstLeft, tstRight)
DECLARE_ENUM(TTestOption, tsoBold, tsoItalic, tsoUnderline)
using TTestOptions = TSet<TTestOption>;

namespace {
// Takes Cardinal's description under another name, so the kind and the range 0 to 4294967295 come
// along. The object is static because a pointer to it is handed out and must outlive the call.
const TTypeInfo* TestColorType()
{
    static const TTypeInfo info = TypeInfo<Cardinal>()->WithName(u"TTestColor");
    return &info;
}

// Offers one property of each access form: getter with setter, plain field, getter alone, and an
// indexed pair. The fields are public so that the tests can change or read them behind the
// properties' back.
class TTestBase : public TPersistent {
    DECLARE_CLASS(TTestBase, TPersistent)
public:
    Integer Width() const { return FWidth; }
    void SetWidth(Integer value) { FWidth = value; }
    Integer Count() const { return 3; }
    // The index comes from the property's declaration and must be 0 or 1, the two slots of FSides.
    Integer Side(Integer index) const { return FSides[index]; }
    void SetSide(Integer index, Integer value) { FSides[index] = value; }

    Integer FWidth = 10;
    // The top bit is set on purpose of the check: the value is 4279246896 as a Cardinal but would
    // be -15720400 if it were read as a signed 32-bit number.
    Cardinal FColor = 0xFF102030;
    UnicodeString FCaption;
    Integer FSides[2] = {};
};

class TTestShape : public TTestBase {
    DECLARE_CLASS(TTestShape, TTestBase)
public:
    // Stored rule of Scale, asked per instance. The exact comparison works because 1 has an exact
    // Double form, so an untouched shape leaves Scale out.
    bool IsScaleStored() const { return FScale != 1; }

    TTestAlign FAlign = tstLeft;
    TTestOptions FOptions{tsoBold};
    Double FScale = 1;
    bool FVisible = true;
    // Starts at 0 and is declared without a default, which lets the tests tell "zero" from "has a
    // default of zero".
    Byte FLevel = 0;
    // Plain pointer; the class declares no destructor that would free it, and the tests point it
    // at a local object.
    TTestBase* FPartner = nullptr;
    TNotifyEvent FOnChange;
    Variant FData;
};

// Plays two parts: the target of an event handler, and an object that is not a TTestBase and so
// does not fit Partner.
class TTestListener : public TObject {
public:
    void Changed(TObject*) {}
};
} // namespace

// The order of these calls is the order in which the property list is expected.
IMPLEMENT_CLASS(TTestBase, [](TClassBuilder<TTestBase>& c) {
    c.Property(u"Width", &TTestBase::Width, &TTestBase::SetWidth).Default(10);
    c.Property(u"Color", &TTestBase::FColor).Type(TestColorType());
    c.Property(u"Caption", &TTestBase::FCaption);
    // Public instead of published: the plain list and the plain lookup by name leave it out.
    // Having no setter also makes it the read-only case.
    c.Property(u"Count", &TTestBase::Count).Public();
    // Left and Top share one getter and setter; the index picks the slot, so Left works on
    // FSides[0] and Top on FSides[1].
    c.Property(u"Left", &TTestBase::Side, &TTestBase::SetSide).Index(0).Default(0);
    c.Property(u"Top", &TTestBase::Side, &TTestBase::SetSide).Index(1).Stored(false);
})

IMPLEMENT_CLASS(TTestShape, [](TClassBuilder<TTestShape>& c) {
    c.Property(u"Align", &TTestShape::FAlign).Default(tstLeft);
    c.Property(u"Options", &TTestShape::FOptions).Default(TTestOptions{tsoBold});
    // The rule is a member function here, so the answer can change with the object, unlike the
    // fixed false of Top.
    c.Property(u"Scale", &TTestShape::FScale).Stored(&TTestShape::IsScaleStored);
    c.Property(u"Visible", &TTestShape::FVisible).Default(true);
    c.Property(u"Level", &TTestShape::FLevel);
    c.Property(u"Partner", &TTestShape::FPartner);
    c.Property(u"OnChange", &TTestShape::FOnChange);
    c.Property(u"Data", &TTestShape::FData);
    c.Property(u"Width").Default(20); // declared again: keeps its place
})

namespace {
std::vector<UnicodeString> Names(std::span<const TPropInfo* const> props)
{
    std::vector<UnicodeString> names;
    for (const TPropInfo* p : props)
        names.emplace_back(p->Name);
    return names;
}

class TypeInfoTest : public testing::Test {
protected:
    // Searches TTestShape's class, including what it inherits and the public Count. The descriptor
    // therefore belongs to TTestShape even when a test applies it to a TTestBase.
    const TPropInfo* Prop(const char16_t* name) { return TTestShape::StaticClass()->FindProperty(name); }
    // GoogleTest builds a new fixture per test, so changes made to the shape do not reach the next
    // one.
    TTestShape shape;
};
} // namespace

TEST_F(TypeInfoTest, PropertiesComeInDeclarationOrderAncestorsFirst)
{
    // Five names from the base, without Count, then the eight that TTestShape adds. Width stays
    // first although TTestShape declares it again.
    EXPECT_EQ(Names(GetPropList(&shape)),
              (std::vector<UnicodeString>{u"Width", u"Color", u"Caption", u"Left", u"Top", u"Align", u"Options",
                                          u"Scale", u"Visible", u"Level", u"Partner", u"OnChange", u"Data"}));
    EXPECT_EQ(TTestShape::StaticClass()->Properties().size(), 14u); // with the public Count
    // The base declares six properties; Count is public and not counted.
    EXPECT_EQ(GetPropList(TTestBase::StaticClass()).size(), 5u);
    EXPECT_EQ(GetPropList(TPersistent::StaticClass()).size(), 0u);
    // The second declaration gives TTestShape a default of its own and leaves the ancestor's at
    // 10.
    EXPECT_EQ(Prop(u"Width")->Default, 20);
    EXPECT_EQ(TTestBase::StaticClass()->FindProperty(u"Width")->Default, 10);
}

TEST_F(TypeInfoTest, PublishedNamesIgnoreCasePublicOnesAreExact)
{
    // Compares pointers: the lookup has to hand out the very descriptor of the class, not an equal
    // one.
    EXPECT_EQ(GetPropInfo(&shape, u"wIDTH"), Prop(u"Width"));
    EXPECT_EQ(GetPropInfo(&shape, u"Count"), nullptr);
    EXPECT_EQ(GetPropInfo(&shape, u"Missing"), nullptr);
    // Public properties are found only when the caller asks for that visibility, and then only in
    // their exact spelling, as the pair Count and count shows.
    TMemberVisibilities both{mvPublic, mvPublished};
    EXPECT_EQ(GetPropInfo(TTestShape::StaticClass(), u"Count", both)->Visibility, mvPublic);
    EXPECT_EQ(GetPropInfo(TTestShape::StaticClass(), u"count", both), nullptr);
    EXPECT_EQ(GetPropInfo(TTestShape::StaticClass(), u"Count", {mvPublished}), nullptr);
    EXPECT_EQ(ErrorOf<EPropertyError>([&] { FindPropInfo(&shape, u"Missing"); }), u"Property Missing does not exist");
}

TEST_F(TypeInfoTest, TypesAreDerivedFromTheMembers)
{
    // Type descriptions are compared by address, so there has to be a single one per type.
    EXPECT_EQ(Prop(u"Width")->PropType, TypeInfo<Integer>());
    EXPECT_EQ(Prop(u"Align")->PropType, TypeInfo<TTestAlign>());
    EXPECT_EQ(Prop(u"Options")->PropType->Kind, tkSet);
    EXPECT_EQ(Prop(u"Options")->PropType->CompType, TypeInfo<TTestOption>());
    EXPECT_EQ(Prop(u"Visible")->PropType, TypeInfo<bool>());
    EXPECT_EQ(Prop(u"Scale")->PropType->Kind, tkFloat);
    EXPECT_EQ(Prop(u"Caption")->PropType->Kind, tkUString);
    EXPECT_EQ(Prop(u"Partner")->PropType->ClassType, TTestBase::StaticClass());
    EXPECT_EQ(Prop(u"OnChange")->PropType->Name, u"TNotifyEvent");
    EXPECT_EQ(Prop(u"Data")->PropType->Kind, tkVariant);
    // A pointer to a class and the class itself share one description.
    EXPECT_EQ(TypeInfo<TTestShape*>(), TTestShape::StaticClass()->ClassInfo());

    // Cardinal is recognisable by its range and reads back non-negative.
    const TPropInfo* color = Prop(u"Color");
    EXPECT_EQ(color->PropType->Name, u"TTestColor");
    EXPECT_EQ(color->PropType->Kind, tkInteger);
    EXPECT_EQ(color->PropType->MinValue, 0);
    EXPECT_EQ(color->PropType->MaxValue, 4294967295);
    EXPECT_EQ(GetOrdProp(&shape, color), 0xFF102030);
    Variant v = GetVariantProp(&shape, color);
    // The variant keeps the value unsigned; a signed 32-bit variant could not hold 0xFF102030 as a
    // positive number.
    EXPECT_EQ(VarType(v), varUInt32);
    EXPECT_EQ(v.AsInt64(), 0xFF102030);
}

TEST_F(TypeInfoTest, DefaultsAndStoredRules)
{
    EXPECT_TRUE(IsDefaultPropValue(&shape, Prop(u"Align")));
    EXPECT_TRUE(IsDefaultPropValue(&shape, Prop(u"Options")));
    EXPECT_TRUE(IsDefaultPropValue(&shape, Prop(u"Visible")));
    EXPECT_FALSE(IsDefaultPropValue(&shape, Prop(u"Width"))); // 10, the redeclared default is 20
    shape.FWidth = 20;
    EXPECT_TRUE(IsDefaultPropValue(&shape, Prop(u"Width")));
    EXPECT_FALSE(IsDefaultPropValue(&shape, Prop(u"Level"))); // no default: always written
    // The next four have no declared default either, yet count as default while they are empty,
    // null or unassigned. An ordinal such as Level gets no such treatment: its 0 is still written.
    EXPECT_TRUE(IsDefaultPropValue(&shape, Prop(u"Caption")));
    EXPECT_TRUE(IsDefaultPropValue(&shape, Prop(u"Partner")));
    EXPECT_TRUE(IsDefaultPropValue(&shape, Prop(u"OnChange")));
    EXPECT_TRUE(IsDefaultPropValue(&shape, Prop(u"Data")));
    shape.FAlign = tstRight;
    EXPECT_FALSE(IsDefaultPropValue(&shape, Prop(u"Align")));

    EXPECT_TRUE(IsStoredProp(&shape, Prop(u"Width")));
    EXPECT_FALSE(IsStoredProp(&shape, Prop(u"Top")));
    EXPECT_EQ(Prop(u"Top")->Stored, TStoredKind::Never);
    // Scale is still 1, so its rule says no; after the change to 2 the same descriptor says yes.
    EXPECT_FALSE(IsStoredProp(&shape, Prop(u"Scale")));
    shape.FScale = 2;
    EXPECT_TRUE(IsStoredProp(&shape, Prop(u"Scale")));
}

TEST_F(TypeInfoTest, AStoredReadAnswersTheRuleAndTheValueTogether)
{
    // A value that none of the fields holds, so an unwanted write would show.
    Int64 number = -1;
    // Top's slot differs from the marker, so reading it despite the rule would turn number into 7.
    shape.FSides[1] = 7;
    EXPECT_FALSE(GetStoredOrdProp(&shape, Prop(u"Top"), number)); // never stored: the value untouched
    EXPECT_EQ(number, -1);
    shape.FSides[0] = 5;
    EXPECT_TRUE(GetStoredOrdProp(&shape, Prop(u"Left"), number));
    EXPECT_EQ(number, 5);
    // Align still has its default value and is answered all the same: this call asks the stored
    // rule, not the default.
    EXPECT_TRUE(GetStoredOrdProp(&shape, Prop(u"Align"), number));
    EXPECT_EQ(number, tstLeft);

    // A string read over a longer and a shorter one holds exactly the field.
    UnicodeString text = u"a longer text than the caption";
    shape.FCaption = u"Caption";
    EXPECT_TRUE(GetStoredStrProp(&shape, Prop(u"Caption"), text));
    EXPECT_EQ(text, u"Caption");
    shape.FCaption = u"a caption of more than the room a short string has";
    EXPECT_TRUE(GetStoredStrProp(&shape, Prop(u"Caption"), text));
    EXPECT_EQ(text, shape.FCaption);

    // The instance and the kind are checked whatever the rule says.
    TTestBase base;
    EXPECT_THROW(GetStoredOrdProp(&base, Prop(u"Align"), number), EInvalidCast);
    EXPECT_THROW(GetStoredOrdProp(&shape, Prop(u"Caption"), number), EPropertyError);
    // Top is never stored, but the wrong kind raises the error before that rule can answer false.
    EXPECT_THROW(GetStoredStrProp(&shape, Prop(u"Top"), text), EPropertyError);
    EXPECT_THROW(GetStoredStrProp(nullptr, Prop(u"Caption"), text), EArgumentNilException);
}

TEST_F(TypeInfoTest, EnumerationsAndSetsByName)
{
    const TTypeInfo* align = TypeInfo<TTestAlign>();
    EXPECT_EQ(align->Name, u"TTestAlign");
    EXPECT_EQ(align->MaxValue, 2);
    EXPECT_EQ(GetEnumName(align, 1), u"tstLeft");
    EXPECT_EQ(GetEnumName(tstRight), u"tstRight");
    // A number without a name comes back as its digits, while an unknown name gives -1 below.
    EXPECT_EQ(GetEnumName(align, 7), u"7");
    EXPECT_EQ(GetEnumValue(align, u"TSTRIGHT"), 2);
    EXPECT_EQ(GetEnumValue(align, u"tstMiddle"), -1);
    EXPECT_EQ(GetEnumName(TypeInfo<bool>(), 1), u"True");

    // By default an enumeration is read as its name; the false passed in the next call asks for
    // the plain value instead.
    EXPECT_EQ(GetVariantProp(&shape, Prop(u"Align")).AsString(), u"tstLeft");
    EXPECT_EQ(VarType(GetVariantProp(&shape, Prop(u"Visible"), false)), varBoolean);
    SetVariantProp(&shape, Prop(u"Align"), u"tstright");
    EXPECT_EQ(shape.FAlign, tstRight);
    SetVariantProp(&shape, Prop(u"Align"), 0);
    EXPECT_EQ(shape.FAlign, tstNone);
    // An unknown name and a number out of range fail with different exceptions: 3 is one past
    // tstRight, which is 2.
    EXPECT_EQ(ErrorOf<EPropertyConvertError>([&] { SetVariantProp(&shape, Prop(u"Align"), u"tstMiddle"); }),
              u"Invalid property element: tstMiddle");
    EXPECT_EQ(ErrorOf<ERangeError>([&] { SetVariantProp(&shape, Prop(u"Align"), 3); }), u"Range check error");
    SetVariantProp(&shape, Prop(u"Visible"), false);
    EXPECT_FALSE(shape.FVisible);

    // Assigned in reverse on purpose: the text lists the elements in the order of the enumeration.
    shape.FOptions = {tsoUnderline, tsoBold};
    EXPECT_EQ(GetVariantProp(&shape, Prop(u"Options")).AsString(), u"tsoBold,tsoUnderline");
    EXPECT_EQ(GetSetProp(&shape, Prop(u"Options"), true), u"[tsoBold,tsoUnderline]");
    // Brackets and the blank after the comma are accepted on the way in, and letters may come in
    // another order.
    SetVariantProp(&shape, Prop(u"Options"), u"[tsoItalic, tsoBold]");
    EXPECT_EQ(shape.FOptions, (TTestOptions{tsoBold, tsoItalic}));
    SetSetProp(&shape, Prop(u"Options"), u"");
    EXPECT_TRUE(shape.FOptions.Empty());
    // One good element does not save the text; the message names the element that failed.
    EXPECT_EQ(ErrorOf<EPropertyConvertError>([&] { SetSetProp(&shape, Prop(u"Options"), u"tsoBold,tsoStrike"); }),
              u"Invalid property element: tsoStrike");
}

TEST_F(TypeInfoTest, TypedAccessAndItsErrors)
{
    SetOrdProp(&shape, Prop(u"Width"), 33);
    EXPECT_EQ(shape.FWidth, 33);
    // Ends up as SetSide(1, 7), with the index taken from the declaration.
    SetOrdProp(&shape, Prop(u"Top"), 7); // indexed setter
    EXPECT_EQ(shape.FSides[1], 7);
    EXPECT_EQ(GetOrdProp(&shape, Prop(u"Top")), 7);
    EXPECT_EQ(GetOrdProp(&shape, Prop(u"Left")), 0);
    // With a descriptor in hand the visibility no longer matters, so the public Count can be read.
    EXPECT_EQ(GetOrdProp(&shape, Prop(u"Count")), 3);
    SetStrProp(&shape, Prop(u"Caption"), u"box");
    EXPECT_EQ(GetVariantProp(&shape, Prop(u"Caption")).AsString(), u"box");

    TFormatSettings comma = InvariantFormatSettings();
    // Text is converted with the settings passed in, so "2,5" becomes 2.5 here.
    comma.DecimalSeparator = u',';
    SetVariantProp(&shape, Prop(u"Scale"), u"2,5", comma);
    EXPECT_EQ(GetFloatProp(&shape, Prop(u"Scale")), 2.5);
    SetVariantProp(&shape, Prop(u"Data"), 12);
    EXPECT_EQ(shape.FData, Variant(12));
    EXPECT_EQ(ErrorOf<ERangeError>([&] { SetVariantProp(&shape, Prop(u"Level"), 300); }), u"Range check error");

    TTestBase partner;
    TTestListener listener;
    SetObjectProp(&shape, Prop(u"Partner"), &partner);
    EXPECT_EQ(shape.FPartner, &partner);
    SetObjectProp(&shape, Prop(u"Partner"), &listener); // not a TTestBase: ignored
    EXPECT_EQ(GetVariantProp(&shape, Prop(u"Partner")).AsObject(), &partner);
    TNotifyEvent handler(&listener, &TTestListener::Changed);
    SetMethodProp(&shape, Prop(u"OnChange"), handler.Method());
    EXPECT_EQ(shape.FOnChange, handler);

    // The typed and the variant setter refuse with the same exception and text.
    EXPECT_EQ(ErrorOf<EPropReadOnly>([&] { SetOrdProp(&shape, Prop(u"Count"), 1); }), u"The Count is read only");
    EXPECT_EQ(ErrorOf<EPropReadOnly>([&] { SetVariantProp(&shape, Prop(u"Count"), 1); }), u"The Count is read only");
    // The message names the type the property has, not the one the caller wanted.
    EXPECT_EQ(ErrorOf<EPropertyError>([&] { GetStrProp(&shape, Prop(u"Width")); }), u"Invalid property type: Integer");
    EXPECT_EQ(ErrorOf<EPropertyError>([&] { GetVariantProp(&shape, Prop(u"OnChange")); }),
              u"Invalid property type: TNotifyEvent");
    EXPECT_THROW(GetOrdProp(&partner, Prop(u"Align")), EInvalidCast); // a TTestBase has no Align
}

TEST_F(TypeInfoTest, OrdinalsOutsideTheirTypeAreRefused)
{
    // Values just outside their range: Level holds 0 to 255, Align 0 to 2, Visible 0 to 1. Options
    // is a mask of three bits, so 7 is its highest value and 1 << 3 is 8. For Width, 1 << 31 is
    // 2147483648, one above the highest Integer; the cast keeps the shift in 64 bits.
    struct {
        const char16_t* prop;
        Int64 value;
    } cases[] = {
        {u"Level", 256}, {u"Level", -1}, {u"Align", 3}, {u"Visible", 2}, {u"Options", 1 << 3},
        {u"Color", -1},  {u"Width", Int64(1) << 31},
    };
    for (const auto& c : cases) {
        // Read first so that the check after the refusal can prove the field was left alone.
        const Int64 before = GetOrdProp(&shape, Prop(c.prop));
        EXPECT_EQ(ErrorOf<ERangeError>([&] { SetOrdProp(&shape, Prop(c.prop), c.value); }), u"Range check error")
            << StringToUtf8(c.prop);
        EXPECT_EQ(GetOrdProp(&shape, Prop(c.prop)), before) << StringToUtf8(c.prop);
    }
    // The upper limits themselves are accepted; 7 is 1 + 2 + 4, the bits of the three options.
    SetOrdProp(&shape, Prop(u"Level"), 255);
    SetOrdProp(&shape, Prop(u"Options"), 7);
    EXPECT_EQ(shape.FLevel, 255);
    EXPECT_EQ(shape.FOptions, (TTestOptions{tsoBold, tsoItalic, tsoUnderline}));
    EXPECT_EQ(ErrorOf<ERangeError>([&] { SetVariantProp(&shape, Prop(u"Options"), 8); }), u"Range check error");
}

namespace {
// Its getter takes an index, but the declaration below gives none.
class TMisdeclared : public TObject {
    DECLARE_CLASS(TMisdeclared, TObject)
public:
    Integer Side(Integer index) const { return index; }
};
} // namespace

IMPLEMENT_CLASS(TMisdeclared, [](TClassBuilder<TMisdeclared>& c) { c.Property(u"Side", &TMisdeclared::Side); })

TEST(TypeInfoRegistrationTest, MistakesAreReportedWithTheProperty)
{
    // The mistake is reported when the properties are asked for, and the text names both class and
    // property.
    EXPECT_EQ(ErrorOf<EInvalidOperation>([] { TMisdeclared::StaticClass()->Properties(); }),
              u"Property TMisdeclared.Side needs an index");
}
