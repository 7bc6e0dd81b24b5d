/*
 * These tests save a widget tree to bytes with WriteComponentToStream, read it back with
 * ReadComponentFromStream, and compare values, bytes, errors and the order of callbacks. The byte
 * helpers build streams by hand, so the reader is also checked against input the writer did not
 * make. TTpfWidget records its callbacks in a static log, which the fixture clears before a test
 * and which tests clear again once their own objects are set up. The fixture registers the widget
 * class by name first, because loading finds component classes that way. The conversion between
 * doubles and ten-byte extended values is tested separately and needs no registered class.
 */
#include <gtest/gtest.h>

#include "tests/support/TestErrors.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/classes/Reader.h"
#include "platform/classes/Writer.h"
#include "platform/rtl/StringUtils.h"

namespace {
// The streams carry the names of these values, not their ordinals: shSquare is stored as the text
// "shSquare", and a set as a list of such names.
DECLARE_ENUM(TTpfShape, shCircle, shSquare, shTriangle)
DECLARE_ENUM(TTpfStyle, tsBold, tsItalic, tsUnderline)
using TTpfStyles = TSet<TTpfStyle>;

// A Cardinal under another name, so that identifiers can be registered for color properties
// without touching plain Cardinal ones. The static keeps one address for the property declaration
// and for the register and unregister calls.
const TTypeInfo* TpfColorType()
{
    static const TTypeInfo type = TypeInfo<Cardinal>()->WithName(u"TTpfColor");
    return &type;
}

// A persistent object inside the widget. Its properties are streamed under a dotted path such as
// Font.Size, and those at their default are left out.
class TTpfFont : public TPersistent {
    DECLARE_CLASS(TTpfFont, TPersistent)
public:
    Integer FSize = 8;
    TTpfStyles FStyle;
    UnicodeString FName;
};
IMPLEMENT_CLASS(TTpfFont, [](TClassBuilder<TTpfFont>& c) {
    c.Property(u"Size", &TTpfFont::FSize).Default(8);
    c.Property(u"Style", &TTpfFont::FStyle).Default(TTpfStyles());
    // No default is declared, yet an empty name is not written: TreeRoundTrip checks that
    // Font.Name is absent.
    c.Property(u"Name", &TTpfFont::FName);
})

class TTpfWidget;

// A collection item that can refer to a component. The collection creates its items from the class
// it was given, so this class needs no registration in the fixture.
class TTpfItem : public TCollectionItem {
    DECLARE_CLASS(TTpfItem, TCollectionItem)
public:
    using TCollectionItem::TCollectionItem;
    UnicodeString FCaption;
    Integer FValue = 0;
    // A reference, not owned. On reading, the name is resolved to a component later than the item
    // itself is made.
    TTpfWidget* FLink = nullptr;
};
IMPLEMENT_CLASS(TTpfItem, [](TClassBuilder<TTpfItem>& c) {
    c.Property(u"Caption", &TTpfItem::FCaption);
    c.Property(u"Value", &TTpfItem::FValue).Default(0);
    c.Property(u"Link", &TTpfItem::FLink);
})

class TTpfItems : public TOwnedCollection {
    DECLARE_CLASS(TTpfItems, TOwnedCollection)
public:
    explicit TTpfItems(TPersistent* owner) : TOwnedCollection(owner, TTpfItem::StaticClass()) {}
    // The cast is unchecked. It holds because the constructor gives the collection TTpfItem as its
    // item class.
    TTpfItem* Item(Integer i) const { return static_cast<TTpfItem*>(Items(i)); }
};
IMPLEMENT_CLASS(TTpfItems)

// A component with a property of every streamed kind, a binary defined
// property, and its owned components as children when it is the root.
class TTpfWidget : public TComponent {
    DECLARE_CLASS(TTpfWidget, TComponent)
public:
    // Shared by all widgets, so one list shows the order of calls across parent and child. Tests
    // that check it clear it first.
    static inline std::vector<UnicodeString> Log;
    explicit TTpfWidget(TComponent* owner) : TComponent(owner), FFont(New<TTpfFont>()), FItems(New<TTpfItems>(this))
    {
        // This sees csLoading only if the state was set before this body runs. The entry therefore
        // tells widgets made by the reader from those the tests make with New.
        if (ComponentState().Contains(csLoading))
            Log.push_back(u"created loading");
    }
    ~TTpfWidget() override
    {
        Free(FItems);
        Free(FFont);
    }

    Integer FCount = 0;
    Int64 FBig = 0;
    Cardinal FColor = 0;
    TTpfShape FShape = shCircle;
    TTpfStyles FStyles;
    bool FEnabled = true;
    Double FRatio = 0;
    Single FScale = 0;
    UnicodeString FCaption;
    char16_t FMark = 0;
    TTpfWidget* FBuddy = nullptr;
    TNotifyEvent FOnClick;
    // Starts at 7 and has no setter among the properties, so a loaded copy must still hold 7 even
    // when the source held 99.
    Integer FFixed = 7;
    std::string FData;

    TTpfFont* GetFont() const { return FFont; }
    void SetFont(TTpfFont* value) { FFont->FSize = value->FSize; }
    TTpfItems* GetItems() const { return FItems; }
    // Copies the items into the owned collection and does not take over the pointer, so the
    // destructor still frees the collection made in the constructor.
    void SetItems(TTpfItems* value) { FItems->Assign(value); }
    Integer GetFixed() const { return FFixed; }
    void Click(TObject*) {}

    void Loaded() override
    {
        inherited::Loaded();
        // The buddy's name is logged to prove that references are already set when Loaded runs.
        // Without a buddy the entry ends after the widget's own name.
        Log.push_back(u"loaded " + Name() + (FBuddy ? u" buddy " + FBuddy->Name() : u""));
    }
    void SetChildOrder(TComponent* child, Integer order) override
    {
        Log.push_back(u"order " + child->Name() + u" " + IntToStr(order));
    }
    // Gives out children only when this widget is the root being written. A nested widget reports
    // none, so components it owns itself would not reach the stream.
    void GetChildren(const TGetChildProc& proc, TComponent* root) override
    {
        if (root == this)
            for (Integer i = 0; i < ComponentCount(); ++i)
                proc(Components(i));
    }
    // Adds Data as a binary block beside the declared properties. The last argument says whether
    // there is anything to write, so an empty FData leaves no trace in the stream.
    void DefineProperties(TFiler* filer) override
    {
        inherited::DefineProperties(filer);
        filer->DefineBinaryProperty(
            u"Data",
            [this](TStream* s) {
                // The stream passed in holds just the block, so its size is the length of the
                // data. The string must be resized before ReadBuffer fills it.
                FData.resize(size_t(s->Size()));
                s->ReadBuffer(FData.data(), s->Size());
            },
            [this](TStream* s) { s->WriteBuffer(FData.data(), Int64(FData.size())); }, !FData.empty());
    }
    // Turns a stored handler name into a method bound to this widget, ignoring case and requiring
    // the matching event type. The empty result for other names makes the reader raise
    // SInvalidPropertyValue, as MalformedInput checks with "Other".
    TMethod FindMethod(std::u16string_view name, const TTypeInfo* eventType) override
    {
        if (SameText(name, u"WidgetClick") && eventType == TypeInfo<TNotifyEvent>())
            return TNotifyEvent(this, &TTpfWidget::Click).Method();
        return {};
    }
    // The reverse of FindMethod, used when writing: the two must agree on the name or a saved
    // event could not be read back. Both the object and the function have to match, so a handler
    // on another widget gives an empty name.
    UnicodeString FindMethodName(const TMethod& method) override
    {
        return method == TNotifyEvent(this, &TTpfWidget::Click).Method() ? u"WidgetClick" : u"";
    }

private:
    TTpfFont* FFont;
    TTpfItems* FItems;
};
// Properties are written in the order declared here, and tests that compare whole streams depend
// on it. A value equal to its default is omitted: Enabled appears only when false.
IMPLEMENT_CLASS(TTpfWidget, [](TClassBuilder<TTpfWidget>& c) {
    c.Property(u"Count", &TTpfWidget::FCount).Default(0);
    c.Property(u"Big", &TTpfWidget::FBig);
    // Type replaces the Cardinal type information, which is what lets the identifier functions
    // registered in IntegerIdentifiers apply to this property.
    c.Property(u"Color", &TTpfWidget::FColor).Type(TpfColorType()).Default(Cardinal(0));
    c.Property(u"Shape", &TTpfWidget::FShape).Default(shCircle);
    c.Property(u"Styles", &TTpfWidget::FStyles).Default(TTpfStyles());
    c.Property(u"Enabled", &TTpfWidget::FEnabled).Default(true);
    c.Property(u"Ratio", &TTpfWidget::FRatio);
    c.Property(u"Scale", &TTpfWidget::FScale);
    c.Property(u"Caption", &TTpfWidget::FCaption);
    c.Property(u"Mark", &TTpfWidget::FMark).Default(char16_t(0));
    c.Property(u"Font", &TTpfWidget::GetFont, &TTpfWidget::SetFont);
    c.Property(u"Items", &TTpfWidget::GetItems, &TTpfWidget::SetItems);
    c.Property(u"Buddy", &TTpfWidget::FBuddy);
    c.Property(u"OnClick", &TTpfWidget::FOnClick);
    // Only a getter, which makes the property read-only: the writer skips it and a stream that
    // names it raises SReadOnlyProperty.
    c.Property(u"Fixed", &TTpfWidget::GetFixed);
})

std::string Bytes(TStream& s)
{
    // The buffer is sized first and the position reset to zero, since after writing the stream
    // stands at its end.
    std::string out(size_t(s.Size()), '\0');
    s.SetPosition(0);
    s.ReadBuffer(out.data(), Int64(out.size()));
    return out;
}

std::string Save(TComponent* c)
{
    TMemoryStream s;
    WriteComponentToStream(&s, c);
    return Bytes(s);
}

// Without a target the reader creates the root and the caller must free it; with one, the stream
// is read into that component. The cast is unchecked, so the root in the bytes has to be a
// TTpfWidget.
TTpfWidget* Load(const std::string& bytes, TComponent* into = nullptr)
{
    TBytesStream s(TBytes(reinterpret_cast<const Byte*>(bytes.data()), bytes.size()));
    return static_cast<TTpfWidget*>(ReadComponentFromStream(&s, into));
}

// A root "W" of TTpfWidget with the given property bytes and no children.
std::string WidgetStream(const std::string& props)
{
    // The explicit length of 17 covers 4 signature bytes, 1 + 10 for the class name and 1 + 1 for
    // the name. The two zeros end the property list and then the child list. Tests that add
    // children cut an empty stream to 18 bytes, which keeps the first zero and drops the second.
    return std::string("TPF0\x0ATTpfWidget\x01W", 17) + props + std::string("\0\0", 2);
}

// A name with its length in one byte, followed by the value exactly as given, type byte included.
// A value holding zero bytes must come as a std::string built with its length, as a plain literal
// stops at the first zero.
std::string Prop(const std::string& name, const std::string& value)
{
    return char(name.size()) + name + value;
}

// Returns the message of the expected exception. If loading succeeds after all, the loaded widget
// is freed inside the lambda.
template <class E>
UnicodeString LoadError(const std::string& bytes)
{
    return ErrorOf<E>([&] { Free(Load(bytes)); });
}

class ComponentStream : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come before any load, since the reader looks the class up by the name in the
        // stream. TearDown removes it again so that tests do not affect each other.
        RegisterClass(TTpfWidget::StaticClass());
        TTpfWidget::Log.clear();
    }
    void TearDown() override { UnRegisterClass(TTpfWidget::StaticClass()); }
};

TEST_F(ComponentStream, TreeRoundTrip)
{
    auto* root = New<TTpfWidget>(nullptr);
    root->SetName(u"Form1");
    auto* child = New<TTpfWidget>(root);
    child->SetName(u"Child1");
    // Too low for a 16-bit integer, so a four-byte form is needed.
    root->FCount = -70000;
    root->FBig = Int64(1) << 40;
    root->FColor = 0xFFBCBCBC;
    root->FShape = shTriangle;
    root->FStyles = {tsBold, tsUnderline};
    root->FEnabled = false;
    root->FRatio = 3.141592653589793;
    root->FScale = 0.25f;
    root->FCaption = u"Grüße \U0001F600";
    root->FMark = u'*';
    root->FBuddy = child; // a reference forward to a later component
    root->FOnClick = TNotifyEvent(root, &TTpfWidget::Click);
    root->FFixed = 99;    // read-only: never written
    // The length is given because the data begins with a zero byte. It shows that the block is
    // stored by size and not as text.
    root->FData = std::string("\0\x01\xFF", 3);
    // The low 16 bits are written as Left, here 600, and the high 16 bits hold the other
    // coordinate, here 8.
    root->SetDesignInfo(8 << 16 | 600);
    root->GetFont()->FSize = 12;
    root->GetFont()->FStyle = {tsItalic};
    auto* first = static_cast<TTpfItem*>(root->GetItems()->Add());
    first->FCaption = u"one";
    first->FLink = child;
    static_cast<TTpfItem*>(root->GetItems()->Add())->FValue = 2;
    // At 300 characters the length no longer fits in one byte, so a string form with a longer
    // length field is exercised.
    child->FCaption = std::u16string(300, u'x');
    child->FBuddy = root;

    const std::string saved = Save(root);
    // Enabled is false, so its name is present but must not be followed by the byte for true. The
    // others are read-only, empty or at their default; the component's own name belongs to the
    // header and not to the properties.
    for (const char* absent : {"Enabled\x09", "Fixed", "Font.Name", "Tag", "Name"})
        EXPECT_EQ(saved.find(absent), saved.npos) << absent;
    EXPECT_NE(saved.find("Font.Size"), saved.npos);

    TTpfWidget::Log.clear();
    TTpfWidget* copy = Load(saved);
    EXPECT_EQ(copy->Name(), u"Form1");
    EXPECT_EQ(copy->FCount, -70000);
    EXPECT_EQ(copy->FBig, Int64(1) << 40);
    EXPECT_EQ(copy->FColor, 0xFFBCBCBCu);
    EXPECT_EQ(copy->FShape, shTriangle);
    EXPECT_EQ(copy->FStyles, (TTpfStyles{tsBold, tsUnderline}));
    EXPECT_FALSE(copy->FEnabled);
    EXPECT_EQ(copy->FRatio, 3.141592653589793);
    EXPECT_EQ(copy->FScale, 0.25f);
    EXPECT_EQ(copy->FCaption, root->FCaption);
    EXPECT_EQ(copy->FMark, u'*');
    EXPECT_EQ(copy->FFixed, 7);
    EXPECT_EQ(copy->FData, root->FData);
    EXPECT_EQ(copy->DesignInfo(), 8 << 16 | 600);
    EXPECT_EQ(copy->GetFont()->FSize, 12);
    EXPECT_EQ(copy->GetFont()->FStyle, TTpfStyles{tsItalic});
    // The event must be bound to the copy. Comparing with a handler on the copy would fail if the
    // original's object pointer had been carried over.
    EXPECT_EQ(copy->FOnClick, TNotifyEvent(copy, &TTpfWidget::Click));
    ASSERT_EQ(copy->ComponentCount(), 1);
    auto* copyChild = static_cast<TTpfWidget*>(copy->Components(0));
    EXPECT_EQ(copyChild->Name(), u"Child1");
    EXPECT_EQ(copyChild->FCaption, child->FCaption);
    EXPECT_EQ(copy->FBuddy, copyChild);
    EXPECT_EQ(copyChild->FBuddy, copy);
    ASSERT_EQ(copy->GetItems()->Count(), 2);
    EXPECT_EQ(copy->GetItems()->Item(0)->FCaption, u"one");
    EXPECT_EQ(copy->GetItems()->Item(0)->FLink, copyChild);
    EXPECT_EQ(copy->GetItems()->Item(1)->FValue, 2);
    // Created while loading; references are set before Loaded, which runs
    // root first and clears the loading state.
    EXPECT_EQ(TTpfWidget::Log, (std::vector<UnicodeString>{u"created loading", u"created loading",
                                                           u"loaded Form1 buddy Child1", u"loaded Child1 buddy Form1"}));
    EXPECT_TRUE(copy->ComponentState().Empty());
    EXPECT_TRUE(copyChild->ComponentState().Empty());
    // Saving the copy must give identical bytes, which also covers properties not compared one by
    // one above.
    EXPECT_EQ(Save(copy), saved);
    Free(copy);
    Free(root);
}

// Pins the exact bytes. Count 300 is 0x012C, too big for one signed byte, so it takes the two-byte
// form 2C 01. An empty collection is still written, while Big, Ratio and Caption are omitted at
// zero or empty without a declared default.
TEST_F(ComponentStream, WritesTheSmallestForms)
{
    auto* w = New<TTpfWidget>(nullptr);
    w->SetName(u"W");
    w->FCount = 300;
    w->SetDesignInfo(600);
    const std::string expected = WidgetStream(Prop("Count", std::string("\x03\x2C\x01", 3)) +
                                              Prop("Items", std::string("\x0E\x00", 2)) +
                                              Prop("Left", std::string("\x03\x58\x02", 3)));
    EXPECT_EQ(Save(w), expected);
    // The reader gives back what follows the component.
    TMemoryStream s;
    s.WriteBuffer(expected.data(), Int64(expected.size()));
    s.WriteBuffer("tail", 4);
    s.SetPosition(0);
    // Reads the bytes back into the same widget. The position must stop right before "tail", so
    // that a caller can keep more data in the same stream.
    ReadComponentFromStream(&s, w);
    EXPECT_EQ(s.Position(), Int64(expected.size()));
    Free(w);
}

TEST_F(ComponentStream, ReadsEveryValueForm)
{
    struct TCase {
        std::string Name, Value;
        Variant Expected;
    };
    // Each value starts with a type byte, and a property accepts several forms: Ratio reads
    // extended, double, single, currency and integer values. For example, D4 FE after the two-byte
    // type is 0xFED4, which is -300 when signed. Some literals are split because a following
    // letter such as "a" would otherwise become part of the hex escape.
    const std::vector<TCase> cases = {
        {"Count", std::string("\x02\xFB", 2), Integer(-5)},
        {"Count", std::string("\x03\xD4\xFE", 3), Integer(-300)},
        {"Count", std::string("\x04\xA0\x86\x01\x00", 5), Integer(100000)},
        {"Big", std::string("\x13\x00\x00\x00\x00\x00\x01\x00\x00", 9), Int64(1) << 40},
        {"Big", std::string("\x02\xFF", 2), Int64(-1)},
        {"Color", std::string("\x02\xFF", 2), Cardinal(0xFFFFFFFF)},
        {"Color", std::string("\x04\xBC\xBC\xBC\xFF", 5), Cardinal(0xFFBCBCBC)},
        {"Caption", std::string("\x06\x03" "abc", 5), u"abc"},
        {"Caption", std::string("\x06\x01\xE9", 3), u"\u00E9"},
        {"Caption", std::string("\x0C\x02\x00\x00\x00" "ab", 7), u"ab"},
        {"Caption", std::string("\x12\x01\x00\x00\x00\xE9\x00", 7), u"\u00E9"},
        {"Caption", std::string("\x14\x05\x00\x00\x00\xC3\xA9\xE2\x82\xAC", 10), u"\u00E9\u20AC"},
        {"Ratio", std::string("\x05\x00\x00\x00\x00\x00\x00\x00\xC0\xFF\x3F", 11), 1.5},
        {"Ratio", std::string("\x15\x00\x00\x00\x00\x00\x00\x04\xC0", 9), -2.5},
        {"Ratio", std::string("\x0F\x00\x00\x80\x3E", 5), 0.25},
        {"Ratio", std::string("\x10\x39\x30\x00\x00\x00\x00\x00\x00", 9), 1.2345},
        {"Ratio", std::string("\x02\x03", 2), 3.0},
        {"Shape", std::string("\x07\x08shSquare", 10), Integer(shSquare)},
        {"Enabled", std::string("\x08", 1), false},
        {"Styles", std::string("\x0B\x06tsBold\x08tsItalic\x00", 18), Int64(3)},
    };
    for (const TCase& c : cases) {
        TTpfWidget* w = Load(WidgetStream(Prop(c.Name, c.Value)));
        const TPropInfo* prop = GetPropInfo(w, AsciiToString(c.Name));
        // An enum comes back as its ordinal and a set as a bit mask: tsBold and tsItalic are bits
        // 0 and 1, hence the expected 3.
        const Variant got = GetVariantProp(w, prop, false);
        // Both sides are compared as text, so a difference in the integer type held by the
        // variants does not matter.
        EXPECT_EQ(VarToStr(got), VarToStr(c.Expected)) << c.Name << " " << c.Value.size();
        Free(w);
    }
}

TEST(ComponentStreamExtended, ConvertsExactly)
{
    const Double values[] = {0.0, -0.0, 1.0, -2.5, 3.141592653589793, std::numeric_limits<Double>::max(),
                             std::numeric_limits<Double>::min(), std::numeric_limits<Double>::denorm_min(),
                             -std::numeric_limits<Double>::infinity()};
    for (Double v : values) {
        Byte bytes[10];
        DoubleToExtended(v, bytes);
        const Double back = ExtendedToDouble(bytes);
        EXPECT_EQ(back, v);
        // Equality alone treats -0.0 and 0.0 as the same, so the sign is checked separately.
        EXPECT_EQ(std::signbit(back), std::signbit(v));
    }
    Byte one[10];
    DoubleToExtended(1.0, one);
    // The mantissa comes first, low byte first, with its leading 1 stored as the top bit. The last
    // two bytes hold sign and exponent, where 0x3FFF stands for an exponent of zero.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(one), 10), std::string("\0\0\0\0\0\0\0\x80\xFF\x3F", 10));
    Byte nan[10];
    DoubleToExtended(std::nan(""), nan);
    EXPECT_TRUE(std::isnan(ExtendedToDouble(nan)));
    // Extra mantissa bits round half to even; beyond the double range is
    // infinity or zero.
    auto ext = [](UInt64 mantissa, Word top) {
        Byte b[10];
        std::memcpy(b, &mantissa, 8);
        std::memcpy(b + 8, &top, 2);
        return ExtendedToDouble(b);
    };
    // An extended mantissa has 64 bits and a double keeps 53, so 11 are dropped and 0x400 is
    // exactly half a unit. Here the tie falls back to the even 1.0; with 0xC00 the kept part is
    // odd, so the tie goes up to two units. 0x401 is just over half and rounds up by one.
    EXPECT_EQ(ext(0x8000000000000400, 0x3FFF), 1.0);
    EXPECT_EQ(ext(0x8000000000000C00, 0x3FFF), 1.0 + 2 * std::numeric_limits<Double>::epsilon());
    EXPECT_EQ(ext(0x8000000000000401, 0x3FFF), 1.0 + std::numeric_limits<Double>::epsilon());
    // Rounding up a mantissa of all ones carries into the exponent, which gives 2.0.
    EXPECT_EQ(ext(0xFFFFFFFFFFFFFFFF, 0x3FFF), 2.0);
    EXPECT_EQ(ext(0x8000000000000000, 0x7FFE), std::numeric_limits<Double>::infinity());
    EXPECT_EQ(ext(0x8000000000000000, 0x0001), 0.0);
    // The smallest double is 2 to the power -1074, so the exponent field is the bias 16383 minus
    // 1074. It must survive as a subnormal and not become zero.
    EXPECT_EQ(ext(0x8000000000000000, 16383 - 1074), std::numeric_limits<Double>::denorm_min());
}

TEST_F(ComponentStream, IntegerIdentifiers)
{
    RegisterIntegerConsts(
        TpfColorType(),
        [](std::u16string_view ident, Integer& value) {
            // The value is set even for an unknown name; the return value alone says whether it
            // counts. The color 0xFFFFFFFF appears here as the Integer -1.
            value = -1;
            return ident == u"clWhite";
        },
        [](Integer value, UnicodeString& ident) {
            ident = u"clWhite";
            return value == -1;
        });
    auto* w = New<TTpfWidget>(nullptr);
    w->FColor = 0xFFFFFFFF;
    const std::string saved = Save(w);
    EXPECT_NE(saved.find(Prop("Color", "\x07\x07" "clWhite")), saved.npos);
    // Reset first, so that the white found afterwards must have come from the stream.
    w->FColor = 0;
    Load(saved, w);
    EXPECT_EQ(w->FColor, 0xFFFFFFFFu);
    EXPECT_EQ(LoadError<EReadError>(WidgetStream(Prop("Color", "\x07\x05" "clRed"))), SInvalidPropertyValue);
    UnregisterIntegerConsts(TpfColorType());
    // The same bytes that loaded before now fail, because the stream holds the identifier and not
    // the number. Unregistering also keeps the functions from affecting later tests.
    EXPECT_EQ(LoadError<EReadError>(saved), SInvalidPropertyValue);
    Free(w);
}

TEST_F(ComponentStream, TruncationAnywhereRaises)
{
    auto* root = New<TTpfWidget>(nullptr);
    root->SetName(u"Root");
    auto* child = New<TTpfWidget>(root);
    child->SetName(u"Kid");
    // The child comes later in the stream than this reference, so many of the cuts below happen
    // while a reference is still waiting to be resolved.
    root->FBuddy = child;
    root->FRatio = 2.5;
    root->FCaption = u"\u00E9t\u00E9";
    root->FData = "data";
    root->GetFont()->FSize = 10;
    static_cast<TTpfItem*>(root->GetItems()->Add())->FLink = child;
    const std::string saved = Save(root);
    // Tries each length from 0 to one byte short of the full stream, so cuts also fall inside
    // lengths, names, values and list ends.
    for (size_t n = 0; n < saved.size(); ++n) {
        EXPECT_EQ(LoadError<EReadError>(saved.substr(0, n)), SReadError) << n;
        // A given root keeps what was read and leaves the loading state.
        auto* target = New<TTpfWidget>(nullptr);
        TBytesStream s(TBytes(reinterpret_cast<const Byte*>(saved.data()), n));
        EXPECT_THROW(ReadComponentFromStream(&s, target), EReadError);
        EXPECT_TRUE(target->ComponentState().Empty()) << n;
        for (Integer i = 0; i < target->ComponentCount(); ++i)
            EXPECT_TRUE(target->Components(i)->ComponentState().Empty()) << n;
        Free(target);
    }
    Free(root);
}

TEST_F(ComponentStream, MalformedInput)
{
    // A length of 0x7FFFFFFF, low byte first, far beyond the bytes that follow. The cases below
    // expect a normal read error for it.
    const std::string huge("\xFF\xFF\xFF\x7F", 4);
    struct TCase {
        std::string Bytes;
        UnicodeString Message;
    };
    // The messages tell apart data that runs out, values that do not fit the property, and unknown
    // names. In a dotted path the error names the part that failed: Nope inside Font, but Count in
    // Count.Size, since an integer has no properties of its own.
    const std::vector<TCase> cases = {
        {"TPF1", SInvalidImage},
        {WidgetStream(Prop("Caption", "\x0C" + huge)), SReadError},
        {WidgetStream(Prop("Caption", "\x12" + huge)), SReadError},
        {WidgetStream(Prop("Caption", std::string("\x14\xFF\xFF\xFF\xFF", 5))), SInvalidPropertyValue},
        {WidgetStream(Prop("Data", "\x0A" + huge)), SReadError},
        {WidgetStream(Prop("Data", "\x06\x00")), SInvalidPropertyValue},
        {WidgetStream(Prop("Nope", "\x02\x01")), u"Property Nope does not exist"},
        {WidgetStream(Prop("Font.Nope", "\x02\x01")), u"Property Nope does not exist"},
        {WidgetStream(Prop("Count.Size", "\x02\x01")), u"Property Count does not exist"},
        {WidgetStream(Prop("Count", "\x06\x01x")), SInvalidPropertyValue},
        {WidgetStream(Prop("Count", "\x63")), SInvalidPropertyValue},
        {WidgetStream(Prop("Shape", "\x07\x06shOval")), SInvalidPropertyValue},
        {WidgetStream(Prop("Styles", "\x0B\x06tsNone\x00")), SInvalidPropertyValue},
        {WidgetStream(Prop("OnClick", "\x07\x05Other")), SInvalidPropertyValue},
        {WidgetStream(Prop("Fixed", "\x02\x01")), SReadOnlyProperty},
        {WidgetStream(Prop("Items", "\x0E\x02")), SInvalidPropertyValue},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(LoadError<EReadError>(c.Bytes), c.Message) << c.Bytes.size();

    // An unknown class, at the root and as a child: what was made is freed.
    EXPECT_EQ(LoadError<EClassNotFound>(std::string("TPF0\x05TNope\x00\x00\x00", 13)), u"Class TNope not found");
    const std::string child = std::string("\x05TNope\x01" "C\x00\x00", 10);
    EXPECT_EQ(LoadError<EClassNotFound>(WidgetStream("").substr(0, 18) + child + std::string("\x00", 1)),
              u"Class TNope not found");
    // Children nested without end are stopped.
    std::string deep = "TPF0";
    // Each round adds a header with an empty name and an empty property list but never ends the
    // child list, so the next header is read as a child of the one before. The depth limit must be
    // hit before the data runs out.
    for (int i = 0; i < 1000; ++i)
        deep += std::string("\x0ATTpfWidget\x00\x00", 13);
    EXPECT_EQ(LoadError<EReadError>(deep), u"Component stream nested too deeply");
}

TEST_F(ComponentStream, PrefixFlags)
{
    auto* root = New<TTpfWidget>(nullptr);
    auto* kid = New<TTpfWidget>(root);
    kid->SetName(u"Kid");
    // Sets Count to 5 and ends the property list. Both children use it, so a 5 in each shows that
    // the existing and the new one were really read.
    const std::string props = std::string("\x05" "Count\x02\x05\x00", 9);
    // Inherited: the existing child is read again; with a position: the
    // parent places the new child.
    const std::string children = std::string("\xF1\x0ATTpfWidget\x03Kid", 16) + props + std::string("\x00", 1) +
                                 std::string("\xF2\x02\x03\x0ATTpfWidget\x03New", 18) + props +
                                 std::string("\x00", 1);
    const std::string bytes = WidgetStream("").substr(0, 18) + children + std::string("\x00", 1);
    TTpfWidget::Log.clear();
    Load(bytes, root);
    ASSERT_EQ(root->ComponentCount(), 2);
    EXPECT_EQ(kid->FCount, 5);
    EXPECT_EQ(static_cast<TTpfWidget*>(root->Components(1))->FCount, 5);
    // The position 3 from the prefix reaches SetChildOrder of the parent, which logs it with the
    // child's name.
    EXPECT_NE(std::find(TTpfWidget::Log.begin(), TTpfWidget::Log.end(), u"order New 3"), TTpfWidget::Log.end());
    // An inherited child that is not there.
    Free(root->Components(0));
    // LoadError reads into a newly created root, which has no child named Kid to continue from.
    EXPECT_EQ(LoadError<EReadError>(WidgetStream("").substr(0, 18) + children + std::string("\x00", 1)),
              u"Ancestor for 'Kid' not found");
    Free(root);
}

TEST_F(ComponentStream, ReferencesToOtherRoots)
{
    // Static so that the finder lambda below can use it without a capture.
    static TComponent* other;
    other = New<TComponent>(nullptr);
    other->SetName(u"Other");
    auto* target = New<TTpfWidget>(other);
    target->SetName(u"Target");
    auto* w = New<TTpfWidget>(nullptr);
    w->FBuddy = target;
    const std::string saved = Save(w);
    // The target belongs to another root, so its name is written with that root's name in front,
    // 12 characters in all.
    EXPECT_NE(saved.find(Prop("Buddy", "\x07\x0C" "Other.Target")), saved.npos);
    auto finder = [](const UnicodeString& name) { return SameText(name, u"Other") ? other : nullptr; };
    RegisterFindGlobalComponentProc(finder);
    TTpfWidget* copy = Load(saved);
    EXPECT_EQ(copy->FBuddy, target);
    Free(copy);
    // From here on "Other" can no longer be found, so the next load takes the unresolved path with
    // the same bytes.
    UnregisterFindGlobalComponentProc(finder);
    // A name found nowhere leaves the reference nil.
    copy = Load(saved);
    EXPECT_EQ(copy->FBuddy, nullptr);
    Free(copy);
    Free(w);
    Free(other);
}

TEST_F(ComponentStream, ItemsReadAgainAreSafe)
{
    // Items holding references are replaced before the references are set:
    // the new item at that place gets the reference.
    const std::string item = std::string("\x01\x04Link\x07\x01W\x00", 10);
    // The first list has two items linking to W; the second replaces them with one item that
    // stores no link. The waiting reference for the first place goes to the new item, and the one
    // for the second place has no item left to set.
    const std::string bytes = WidgetStream(Prop("Items", "\x0E" + item + item + std::string("\x00", 1)) +
                                           Prop("Items", "\x0E" + std::string("\x01\x00\x00", 3)));
    TTpfWidget* w = Load(bytes);
    ASSERT_EQ(w->GetItems()->Count(), 1);
    EXPECT_EQ(w->GetItems()->Item(0)->FLink, w);
    Free(w);
}
} // namespace
