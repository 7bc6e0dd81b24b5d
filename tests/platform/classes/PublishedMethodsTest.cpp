/*
 * Tests methods published by name: finding them, invoking them with variants, binding them as
 * events and storing handlers in a stream. It ends with property paths, which lead through nested
 * objects to a property. TPmCalc and its descendant TPmSciCalc publish the members under test. The
 * descendant puts another method in the place of an inherited name, so the results tell which
 * class answered. TPmPanel supplies the nested objects for the paths.
 */
#include <gtest/gtest.h>

#include "tests/support/TestErrors.h"

#include <vector>

#include "platform/classes/Component.h"
#include "platform/classes/Reader.h"
#include "platform/classes/Stream.h"
#include "platform/classes/Writer.h"
#include "platform/rtl/StringUtils.h"

DECLARE_ENUM(TPmMood, pmCalm, pmGlad, pmCross)

namespace {
class TPmPanel : public TPersistent {
    DECLARE_CLASS(TPmPanel, TPersistent)
public:
    // The panel does not free this object, so a test may point it at a local one.
    TPmPanel* FInner = nullptr;
    Integer FSize = 0;
};

class TPmCalc : public TComponent {
    DECLARE_CLASS(TPmCalc, TComponent)
public:
    using TComponent::TComponent;
    ~TPmCalc() override { Free(FPanel); }

    Integer Add(Integer a, Integer b) { return a + b; }
    UnicodeString Greet(const UnicodeString& name) const { return u"Hello " + name; }
    // A narrow integer and an enumeration, so that range checks and conversion from names can both
    // be tried on one call.
    void Store(Byte level, TPmMood mood)
    {
        FLevel = level;
        FMood = mood;
    }
    TPmMood Mood() const { return FMood; }
    void Clicked(TObject*) { ++FClicks; }

    Byte FLevel = 0;
    TPmMood FMood = pmCalm;
    Integer FClicks = 0;
    TNotifyEvent FOnClick;
    // Each calculator makes its own panel and frees it in its destructor.
    TPmPanel* FPanel = New<TPmPanel>();
};

class TPmSciCalc : public TPmCalc {
    DECLARE_CLASS(TPmSciCalc, TPmCalc)
public:
    using TPmCalc::TPmCalc;
    // Published under the name "Add", so a call by that name multiplies when the object is a
    // TPmSciCalc.
    Integer Multiply(Integer a, Integer b) { return a * b; }
    Double Half(Double value) const { return value / 2; }
};
} // namespace

IMPLEMENT_CLASS(TPmPanel, [](TClassBuilder<TPmPanel>& c) {
    c.Property(u"Inner", &TPmPanel::FInner);
    c.Property(u"Size", &TPmPanel::FSize);
})

IMPLEMENT_CLASS(TPmCalc, [](TClassBuilder<TPmCalc>& c) {
    c.Property(u"Level", &TPmCalc::FLevel);
    c.Property(u"Mood", &TPmCalc::FMood).Default(pmCalm);
    c.Property(u"OnClick", &TPmCalc::FOnClick);
    c.Property(u"Panel", &TPmCalc::FPanel);
    c.Method(u"Add", &TPmCalc::Add);
    c.Method(u"Greet", &TPmCalc::Greet);
    c.Method(u"Store", &TPmCalc::Store);
    c.Method(u"Mood", &TPmCalc::Mood);
    c.Method(u"Clicked", &TPmCalc::Clicked);
})

IMPLEMENT_CLASS(TPmSciCalc, [](TClassBuilder<TPmSciCalc>& c) {
    c.Method(u"Half", &TPmSciCalc::Half);
    c.Method(u"Add", &TPmSciCalc::Multiply); // takes the ancestor's place
})

namespace {
std::vector<UnicodeString> Names(std::span<const TMethodInfo* const> methods)
{
    std::vector<UnicodeString> names;
    for (const TMethodInfo* m : methods)
        names.emplace_back(m->Name);
    return names;
}

Variant Call(TObject* obj, const char16_t* name, std::vector<Variant> args)
{
    return InvokeMethod(obj, name, args);
}
} // namespace

TEST(PublishedMethodsTest, FoundByNameThroughTheParentChain)
{
    TClass sci = TPmSciCalc::StaticClass();
    // The ancestor's methods come first, in the order they were published. The replaced Add keeps
    // its first place, and Half, which is new, goes to the end.
    EXPECT_EQ(Names(GetMethodList(sci)),
              (std::vector<UnicodeString>{u"Add", u"Greet", u"Store", u"Mood", u"Clicked", u"Half"}));
    // Names are matched without regard to case, and an inherited method is the ancestor's own
    // entry, not a copy.
    EXPECT_EQ(GetMethodInfo(sci, u"greet"), GetMethodInfo(TPmCalc::StaticClass(), u"Greet"));
    EXPECT_EQ(GetMethodInfo(sci, u"Add")->Class, sci);
    EXPECT_EQ(GetMethodInfo(TPmCalc::StaticClass(), u"Add")->Class, TPmCalc::StaticClass());
    EXPECT_EQ(GetMethodInfo(sci, u"Missing"), nullptr);
    EXPECT_EQ(GetMethodInfo(nullptr, u"Add"), nullptr);
    EXPECT_TRUE(GetMethodList(TComponent::StaticClass()).empty());

    const TMethodInfo* store = GetMethodInfo(sci, u"Store");
    EXPECT_EQ(store->ParamTypes, (std::vector<const TTypeInfo*>{TypeInfo<Byte>(), TypeInfo<TPmMood>()}));
    // A method that returns nothing has a null result type.
    EXPECT_EQ(store->ResultType, nullptr);
    EXPECT_EQ(GetMethodInfo(sci, u"Greet")->ParamTypes, (std::vector<const TTypeInfo*>{TypeInfo<UnicodeString>()}));
    EXPECT_EQ(GetMethodInfo(sci, u"Greet")->ResultType, TypeInfo<UnicodeString>());
    EXPECT_EQ(GetMethodInfo(sci, u"Clicked")->EventType, TypeInfo<TNotifyEvent>());
}

TEST(PublishedMethodsTest, InvokedWithVariantsAsPropertiesAreWritten)
{
    TPmSciCalc calc(nullptr);
    // 6 and 7 give 42 through Multiply; the ancestor's Add would give 13.
    EXPECT_EQ(Call(&calc, u"Add", {6, 7}), Variant(42)); // the descendant's method
    // The object's actual class decides, although the pointer is of the ancestor's type. The text
    // "5" is converted to a Double and halved to 2.5.
    EXPECT_EQ(Call(static_cast<TPmCalc*>(&calc), u"Half", {u"5"}), Variant(2.5));
    EXPECT_EQ(Call(&calc, u"greet", {12}), Variant(u"Hello 12"));
    // Text is converted to the parameter's type: "200" to a Byte, "pmGlad" to the enumeration
    // value of that name. A method without a result leaves an empty variant.
    EXPECT_TRUE(Call(&calc, u"Store", {u"200", u"pmGlad"}).IsEmpty());
    EXPECT_EQ(calc.FLevel, 200);
    EXPECT_EQ(calc.FMood, pmGlad);
    EXPECT_EQ(Call(&calc, u"Mood", {}), Variant(Integer(pmGlad))); // results without names

    // A bad argument raises before the method runs.
    EXPECT_EQ(ErrorOf<ERangeError>([&] { Call(&calc, u"Store", {300, 0}); }), u"Range check error");
    EXPECT_EQ(ErrorOf<EPropertyConvertError>([&] { Call(&calc, u"Store", {1, u"pmSad"}); }),
              u"Invalid property element: pmSad");
    // In the second failure the level 1 was valid and just the mood was wrong. The level is still
    // 200, so all arguments are converted before the method is entered.
    EXPECT_EQ(calc.FLevel, 200);
    EXPECT_EQ(ErrorOf<EInvalidOperation>([&] { Call(&calc, u"Add", {1}); }), u"Method Add takes 2 arguments");
    EXPECT_EQ(ErrorOf<EInvalidOperation>([&] { Call(&calc, u"Divide", {1, 2}); }), u"Method Divide does not exist");

    TPmCalc plain(nullptr);
    const TMethodInfo* half = GetMethodInfo(TPmSciCalc::StaticClass(), u"Half");
    // The method belongs to the descendant, so an object of the ancestor class is refused before
    // any call through a wrong type.
    EXPECT_THROW(InvokeMethod(&plain, half, std::vector<Variant>{1}), EInvalidCast);
}

TEST(PublishedMethodsTest, BoundAsEventsAndNamedBack)
{
    TPmCalc calc(nullptr);
    TNotifyEvent clicked(calc.MethodAddress(u"CLICKED"));
    ASSERT_TRUE(clicked.Assigned());
    clicked(&calc);
    EXPECT_EQ(calc.FClicks, 1);
    // An unknown name gives an unassigned method instead of an error.
    EXPECT_FALSE(calc.MethodAddress(u"Missing").Assigned());

    EXPECT_EQ(calc.MethodName(TNotifyEvent(&calc, &TPmCalc::Clicked).Method()), u"Clicked");
    TPmCalc other(nullptr);
    // The code is the same but the object is another one, so the name is not given.
    EXPECT_EQ(calc.MethodName(TNotifyEvent(&other, &TPmCalc::Clicked).Method()), u"");
    EXPECT_EQ(calc.MethodName(TMethod()), u"");

    // A component answers a stream's handler name only for its event type.
    EXPECT_TRUE(calc.FindMethod(u"Clicked", TypeInfo<TNotifyEvent>()).Assigned());
    // Add is published, but its parameters do not fit the event type.
    EXPECT_FALSE(calc.FindMethod(u"Add", TypeInfo<TNotifyEvent>()).Assigned());
    EXPECT_EQ(calc.FindMethodName(TNotifyEvent(&calc, &TPmCalc::Clicked).Method()), u"Clicked");
}

TEST(PublishedMethodsTest, StreamsStoreHandlersByPublishedName)
{
    // The reader creates the component from the class name in the stream, so the class must be
    // registered until reading is done.
    RegisterClass(TPmCalc::StaticClass());
    TPmCalc root(nullptr);
    root.SetName(u"Calc");
    root.FOnClick = TNotifyEvent(&root, &TPmCalc::Clicked);
    TMemoryStream stream;
    WriteComponentToStream(&stream, &root);
    // Writing leaves the position at the end, so reading has to start over from the beginning.
    stream.SetPosition(0);
    TComponent* read = ReadComponentFromStream(&stream, nullptr);
    // Done before the assertion below, which would leave the test at once on failure and keep the
    // class registered.
    UnRegisterClass(TPmCalc::StaticClass());

    auto* copy = dynamic_cast<TPmCalc*>(read);
    ASSERT_NE(copy, nullptr);
    copy->FOnClick(copy);
    // The handler was bound to the object that was read. Had it stayed with root, the copy's count
    // would still be 0.
    EXPECT_EQ(copy->FClicks, 1);
    Free(read);
}

TEST(PropertyPathTest, WalksObjectPropertiesAndSaysWhereItStops)
{
    TPmCalc calc(nullptr);
    TPmPanel inner;
    calc.FPanel->FInner = &inner;

    std::vector<const TPropInfo*> steps;
    // The steps collect the properties passed through, Panel and Inner. The last name is not among
    // them: it is returned in Name, with the object that has it in Owner.
    TPropPathEnd end = WalkPropPath(&calc, u"panel.Inner.Size", TMemberVisibilities{mvPublished}, &steps);
    EXPECT_EQ(end.Error, TPropPathError::None);
    EXPECT_EQ(end.Owner, &inner);
    EXPECT_EQ(end.Name, u"Size");
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[1], GetPropInfo(TPmPanel::StaticClass(), u"Inner"));
    EXPECT_EQ(WalkPropPath(&calc, u"Level").Owner, &calc);

    // Where a walk stops, Name is the part that failed and Owner the object it was looked up on.
    // In "Panel.Inner.Inner.Size" the first Inner leads to the local panel, whose own Inner is
    // null, so the walk ends there. In "Panel.Size." the final dot asks for a step beyond an
    // integer, which is no object.
    struct {
        const char16_t* path;
        TPropPathError error;
        const char16_t* name;
        TObject* owner;
    } cases[] = {
        {u"Missing.Size", TPropPathError::Missing, u"Missing", &calc},
        {u"Level.Size", TPropPathError::NotObject, u"Level", &calc},
        {u"Panel.Inner.Inner.Size", TPropPathError::Nil, u"Inner", &inner},
        {u"Panel.Size.", TPropPathError::NotObject, u"Size", calc.FPanel},
    };
    for (const auto& c : cases) {
        end = WalkPropPath(&calc, c.path);
        EXPECT_EQ(end.Error, c.error) << StringToUtf8(c.path);
        EXPECT_EQ(end.Name, c.name) << StringToUtf8(c.path);
        EXPECT_EQ(end.Owner, c.owner) << StringToUtf8(c.path);
    }
    // Public visibility makes every name exact.
    EXPECT_EQ(WalkPropPath(&calc, u"panel.Size", TMemberVisibilities{mvPublic, mvPublished}).Error,
              TPropPathError::Missing);
}
