// Links between clients and providers: reads in their fall-back order,
// expressions, actions, change notifications, the stored form and legacy
// links.
#include <gtest/gtest.h>

#include <vector>

#include "platform/classes/Units.h"
#include "platform/rtl/System.h"
#include "tests/support/TestOwned.h"
#include "platform/rtl/NumberText.h"
#include "platform/vcl/Menus.h"
#include "version3/Controls/NUX.PopupMenu.h"
#include "version3/NUX/NUX.Classes.Links.h"
#include "version3/NUX/NUX.MUI.h"
#include "version3/NUX/NUX.XML.h"
#include "version3/SkinEngine/PYX.Binding.h"
#include "version3/SkinEngine/PYX.Providers.h"
#include "version3/SkinEngine/PYX.Schema.h"

using namespace v3;

namespace v3 {

// Checks how a client's bindings read from, act on and listen to a provider, using small service
// doubles whose public fields a test sets or inspects. Reads and actions run from the client's
// bindings through a link to the service registered under its source pin. Changes run the other
// way, from the provider's notification to TTestBindings, which writes down the target pins it is
// told about. The fixture holds one provider and one client, made after the units start and freed
// before they stop. The last tests need neither and cover the context menu and localization
// helpers.
class TTestInteger : public TNUXUnknownObject, public virtual IPYXBindingServiceDataInteger {
    DECLARE_CLASS(TTestInteger, TNUXUnknownObject)
public:
    Integer Value = 0;
    Integer DataGetAsInteger() override { return Value; }
};

class TTestBoolean : public TNUXUnknownObject, public virtual IPYXBindingServiceDataBoolean {
    DECLARE_CLASS(TTestBoolean, TNUXUnknownObject)
public:
    bool Value = false;
    bool DataGetAsBoolean() override { return Value; }
};

class TTestText : public TNUXUnknownObject, public virtual IPYXBindingServiceDataText {
    DECLARE_CLASS(TTestText, TNUXUnknownObject)
public:
    UnicodeString Value;
    void DataGetAsText(UnicodeString& AText) override { AText = Value; }
};

// Shows the format it was asked with.
class TTestTextEx : public TNUXUnknownObject, public virtual IPYXBindingServiceDataTextEx {
    DECLARE_CLASS(TTestTextEx, TNUXUnknownObject)
public:
    void DataGetAsTextEx(const UnicodeString& AFormat, UnicodeString& AText) override { AText = u"<" + AFormat + u">"; }
};

// One object answers for running, accessibility and the menu, so a single link to its pin can
// serve all three questions. Tests steer it through Accessible and count runs in Executed.
class TTestAction : public TNUXUnknownObject,
                    public virtual IPYXBindingServiceAction,
                    public virtual IPYXBindingServiceActionAccessibility,
                    public virtual IPYXBindingServiceMenu {
    DECLARE_CLASS(TTestAction, TNUXUnknownObject)
public:
    Integer Executed = 0;
    bool Accessible = true;
    void Execute() override { ++Executed; }
    bool IsAccessible() override { return Accessible; }
    // Agrees to either button, and MenuShow does nothing: the tests ask whether the menu service
    // is found, not what it displays.
    bool MenuCanShow(TMouseButton) override { return true; }
    void MenuShow(TMouseButton, const TPoint&, const TRect&) override {}
};

// The start value 0.25 and the small change 0.125 are exact in binary, so their sum can be
// compared with 0.375 without a tolerance.
class TTestSlider : public TNUXUnknownObject, public virtual IPYXBindingServiceActionSlider {
    DECLARE_CLASS(TTestSlider, TNUXUnknownObject)
public:
    Single Progress = 0.25f;
    // Counts writes, which tells a write of the same value apart from no write at all.
    Integer Sets = 0;
    bool GetImmediatePositionChanging() override { return true; }
    Single GetProgress() override { return Progress; }
    bool GetProgressDefault(Single&) override { return false; }
    Single GetProgressSmallChange() override { return 0.125f; }
    void Moving(Integer, const TRect&, Single) override {}
    void SetProgress(Single AValue) override
    {
        Progress = AValue;
        ++Sets;
    }
};

// A range of 0 to 100 with a line size of 3. The line size is what ScrollDelta stands for in a
// scroll expression, so from 10 one step back gives 7.
class TTestScroll : public TNUXUnknownObject, public virtual IPYXBindingServiceActionScroll {
    DECLARE_CLASS(TTestScroll, TNUXUnknownObject)
public:
    Integer Position = 10;
    void ScrollInfoGet(Integer& AMax, Integer& AMin, Integer& APageSize, Integer& ALineSize,
                       Integer& APosition) override
    {
        AMax = 100;
        AMin = 0;
        APageSize = 10;
        ALineSize = 3;
        APosition = Position;
    }
    // Stores the position without clamping it to the range, so a test sees exactly the number the
    // binding passed.
    void ScrollInfoSet(Integer APosition) override { Position = APosition; }
};

// A provider with one service of each kind.
class TTestProvider : public TPYXCustomProvider {
    DECLARE_CLASS(TTestProvider, TPYXCustomProvider)
public:
    // The services are created by the member initializers further down, which run before this
    // body, so each pointer is already set when it is registered.
    explicit TTestProvider(TComponent* AOwner) : TPYXCustomProvider(AOwner)
    {
        Provider()->RegisterService(u"Volume", Volume);
        Provider()->RegisterService(u"Playing", Playing);
        Provider()->RegisterService(u"Title", Title);
        Provider()->RegisterService(u"Clock", Clock);
        Provider()->RegisterService(u"Action", Action);
        Provider()->RegisterService(u"Seek", Slider);
        Provider()->RegisterService(u"Scroll", Scroll);
    }
    // Keeps the whole sequence, oldest first, so a test can check both how often it was called and
    // the latest state.
    void ActiveChanged(bool AActive) override { Active.push_back(AActive); }

    TTestInteger* Volume = New<TTestInteger>();
    TTestBoolean* Playing = New<TTestBoolean>();
    TTestText* Title = New<TTestText>();
    TTestTextEx* Clock = New<TTestTextEx>();
    TTestAction* Action = New<TTestAction>();
    TTestSlider* Slider = New<TTestSlider>();
    TTestScroll* Scroll = New<TTestScroll>();
    std::vector<bool> Active;
};

// Records the pins it is told to refresh; has the pins "Volume", "Title"
// and "Caption".
class TTestBindings : public TPYXBindings {
    DECLARE_CLASS(TTestBindings, TPYXBindings)
public:
    using TPYXBindings::TPYXBindings;
    std::vector<UnicodeString> Refreshed;

protected:
    // Keeps the order and any repeats, so comparing the list also proves that a pin was not
    // refreshed twice.
    void TargetPinChanged(const UnicodeString& ATargetPin) override { Refreshed.push_back(ATargetPin); }
    void EnumPins(TNUXStringList* APins) override
    {
        APins->Add(u"Volume");
        // Spelled in lower case on purpose of the match: the provider registers "Title", and the
        // two must still be paired. "Caption" has no counterpart at the provider.
        APins->Add(u"title");
        APins->Add(u"Caption");
    }
};

class TTestClient : public TPYXBindingClient {
    DECLARE_CLASS(TTestClient, TPYXBindingClient)
public:
    using TPYXBindingClient::TPYXBindingClient;
    // The unchecked cast holds because CreateBindings below makes a TTestBindings.
    TTestBindings* Links() const { return static_cast<TTestBindings*>(Bindings()); }

protected:
    TPYXBindings* CreateBindings() override { return New<TTestBindings>(this); }
};

IMPLEMENT_CLASS(TTestInteger, [](TClassBuilder<TTestInteger>& c) { c.Implements<IPYXBindingServiceDataInteger>(); })
IMPLEMENT_CLASS(TTestBoolean, [](TClassBuilder<TTestBoolean>& c) { c.Implements<IPYXBindingServiceDataBoolean>(); })
IMPLEMENT_CLASS(TTestText, [](TClassBuilder<TTestText>& c) { c.Implements<IPYXBindingServiceDataText>(); })
IMPLEMENT_CLASS(TTestTextEx, [](TClassBuilder<TTestTextEx>& c) { c.Implements<IPYXBindingServiceDataTextEx>(); })
IMPLEMENT_CLASS(TTestAction, [](TClassBuilder<TTestAction>& c) {
    // These entries repeat the interfaces the class inherits; keep the two lists in step.
    c.Implements<IPYXBindingServiceAction>();
    c.Implements<IPYXBindingServiceActionAccessibility>();
    c.Implements<IPYXBindingServiceMenu>();
})
IMPLEMENT_CLASS(TTestSlider, [](TClassBuilder<TTestSlider>& c) { c.Implements<IPYXBindingServiceActionSlider>(); })
IMPLEMENT_CLASS(TTestScroll, [](TClassBuilder<TTestScroll>& c) { c.Implements<IPYXBindingServiceActionScroll>(); })
IMPLEMENT_CLASS(TTestProvider)
IMPLEMENT_CLASS(TTestBindings)
IMPLEMENT_CLASS(TTestClient)

} // namespace v3

namespace {

class PYXBindingTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The units start before the provider and the client exist, and TearDown stops them after
        // both are freed, so the objects live wholly inside that span.
        StartUnits({&NUXClassesLinksUnit, &PYXBindingUnit});
        Provider = New<TTestProvider>(nullptr);
        // Stored links refer to a provider by this name: Save writes it as Source, and the finder
        // in the load tests looks it up.
        Provider->SetName(u"Player");
        Client = New<TTestClient>(nullptr);
    }
    void TearDown() override
    {
        Free(Client);
        Free(Provider);
        StopUnits();
    }

    // Links the fixture's provider to its client. The expression is set after the link exists, and
    // the link is returned so that a test can change its expression, format or source later.
    TPYXBindingLink* Link(const UnicodeString& ASourcePin, const UnicodeString& ATargetPin,
                          const UnicodeString& AExpression = {})
    {
        TPYXBindingLink* link = Client->Bindings()->LinkAdd(Provider, ASourcePin, ATargetPin);
        link->SetExpression(AExpression);
        return link;
    }

    TTestProvider* Provider = nullptr;
    TTestClient* Client = nullptr;
};

// An expression that cannot give an integer must leave the value as it was read, not turn the read
// into the caller's default.
TEST_F(PYXBindingTest, ExpressionsTransformIntegerAndBooleanReads)
{
    struct TCase {
        const char16_t* Expression;
        Integer Value;
        Integer Want;
    };
    // Half results round to the even neighbour, so 10/4 = 2.5 gives 2 while 14/4 = 3.5 gives 4. In
    // the last row 3*1e12 does not fit an Integer, so the read returns the plain 3.
    const TCase cases[] = {
        {u"Value*2", 21, 42},
        {u"Value/4", 10, 2},  // 2.5 to even
        {u"Value/4", 14, 4},  // 3.5 to even
        {u"Value/2", -5, -2}, // -2.5 to even
        {u"", 7, 7},
        {u"Value*", 7, 7},    // does not compile
        {u"Ln(Value)", 0, 0}, // raises while evaluating
        {u"Nothing+1", 3, 3}, // an unknown variable
        {u"Max (Value, 3)", 1, 3}, // a blank before the arguments
        {u"Value*1e12", 3, 3},     // beyond the integers
    };
    // One link serves all rows; replacing its expression must take effect at the next read.
    TPYXBindingLink* link = Link(u"Volume", u"Value");
    for (const TCase& c : cases) {
        link->SetExpression(c.Expression);
        Provider->Volume->Value = c.Value;
        // The pin is asked for as "value" though the link says "Value", so the match ignores case.
        // No row wants -999, so a read that found no link would show up.
        EXPECT_EQ(Client->Bindings()->DataGetAsIntegerDef(u"value", -999), c.Want) << StringToUtf8(c.Expression) << " " << c.Value;
    }

    Provider->Playing->Value = true;
    // True enters the expression as 1, so 1-1 gives 0, which the boolean read turns into false.
    // Both defaults differ from the wanted answers.
    Link(u"Playing", u"Down", u"1-Value");
    EXPECT_EQ(Client->Bindings()->DataGetAsIntegerDef(u"Down", -1), 0);
    EXPECT_FALSE(Client->Bindings()->DataGetAsBooleanDef(u"Down", true));
}

// Each pin is linked to a service of one kind and then read as another kind.
TEST_F(PYXBindingTest, ReadsFallBackFromKindToKind)
{
    Provider->Volume->Value = 0;
    Provider->Title->Value = u"3:15";
    Provider->Action->Accessible = false;
    Link(u"Volume", u"Volume");
    Link(u"Title", u"Title")->SetTextFormat(u"ignored %v");
    Link(u"Clock", u"Clock")->SetTextFormat(u"HM");
    Link(u"Action", u"Enabled");
    TPYXBindings* b = Client->Bindings();

    // The defaults here are the opposite of the wanted answers, so a read that fell through to its
    // default would fail the test.
    EXPECT_FALSE(b->DataGetAsBooleanDef(u"Volume", true));  // the integer 0
    EXPECT_TRUE(b->DataGetAsBooleanDef(u"Title", false));   // a text that is not empty
    // "3:15" is not parsed as a number; its four characters give 4.
    EXPECT_EQ(b->DataGetAsIntegerDef(u"Title", -1), 4);     // its length
    EXPECT_EQ(b->DataGetAsIntegerDef(u"Enabled", -1), 0);   // accessibility as 0 or 1
    EXPECT_EQ(b->DataGetAsIntegerDef(u"Missing", -1), -1);

    struct TCase {
        const char16_t* Pin;
        const char16_t* Format;
        const char16_t* Want;
    };
    // For plain text and numbers the caller's format is a template in which "%v" is replaced by
    // the value. The clock service gets the format itself and returns it in angle brackets, which
    // shows whose format arrived.
    const TCase texts[] = {
        {u"Title", u"[%v]", u"[3:15]"},        // TextFormat is not for plain text
        {u"Title", u"", u"3:15"},
        {u"Title", u"%V %v%v", u"%V 3:153:15"}, // "%v" only, every one
        {u"Clock", u"", u"<HM>"},               // TextFormat when the caller gives none
        {u"Clock", u"S", u"<S>"},
        {u"Volume", u"(%v)", u"(0)"},
        {u"Enabled", u"", u"0"},
    };
    for (const TCase& c : texts) {
        UnicodeString text;
        EXPECT_TRUE(b->DataGetAsText(c.Pin, c.Format, text)) << StringToUtf8(c.Pin);
        EXPECT_EQ(text, c.Want) << StringToUtf8(c.Pin) << " " << StringToUtf8(c.Format);
    }
    // The variable is filled beforehand to prove that a failed read leaves it untouched instead of
    // emptying it.
    UnicodeString text = u"kept";
    EXPECT_FALSE(b->DataGetAsText(u"Missing", text));
    EXPECT_EQ(text, u"kept");
}

// Covers the three ways an action pin can act: running an action, moving a slider and scrolling.
TEST_F(PYXBindingTest, ActionsRunAndMoveByTheirExpressions)
{
    TPYXBindings* b = Client->Bindings();
    EXPECT_FALSE(b->ActionIsAssigned());
    Link(u"Action", u"ActionOnHold");
    // A link on the hold pin alone is enough to count as assigned.
    EXPECT_TRUE(b->ActionIsAssigned());
    EXPECT_TRUE(b->ActionExecute(u"ActionOnHold"));
    EXPECT_EQ(Provider->Action->Executed, 1);
    // Running asks for one exact pin: the link on "ActionOnHold" does not answer for "Action".
    EXPECT_FALSE(b->ActionExecute(u"Action"));
    Link(u"Volume", u"Action"); // data only
    // A link is there now, but an integer service cannot be run, so the answer stays false.
    EXPECT_FALSE(b->ActionExecute(u"Action"));

    TPYXBindingLink* seek = Link(u"Seek", u"Seek");
    EXPECT_TRUE(b->ActionExecute(u"Seek"));
    // Without an expression the slider is still written once, with its own value, so Sets rises
    // while Progress stays 0.25.
    EXPECT_EQ(Provider->Slider->Sets, 1);
    EXPECT_EQ(Provider->Slider->Progress, 0.25f);
    // ScrollDelta is the slider's small change here: 0.25 + 0.125 = 0.375.
    seek->SetExpression(u"Value+ScrollDelta");
    b->ActionExecute(u"Seek");
    EXPECT_EQ(Provider->Slider->Progress, 0.375f);
    seek->SetExpression(u"Value+"); // fails: the progress stays
    b->ActionExecute(u"Seek");
    EXPECT_EQ(Provider->Slider->Progress, 0.375f);

    // For a scroll service ScrollDelta is the line size: 10 - 3 = 7. The next expression starts
    // from that 7 and halves it to 3.5, which rounds to 4.
    TPYXBindingLink* scroll = Link(u"Scroll", u"Scroll", u"Value-ScrollDelta");
    b->ActionExecute(u"Scroll");
    EXPECT_EQ(Provider->Scroll->Position, 7);
    scroll->SetExpression(u"Value/2"); // 3.5 to even
    b->ActionExecute(u"Scroll");
    EXPECT_EQ(Provider->Scroll->Position, 4);
    // 4*1e12 does not fit an Integer, so the position keeps its 4.
    scroll->SetExpression(u"Value*1e12"); // beyond the integers: stays
    b->ActionExecute(u"Scroll");
    EXPECT_EQ(Provider->Scroll->Position, 4);
}

// A pin of its own decides first; the action's service answers when there is none.
TEST_F(PYXBindingTest, AccessibilityAndMenuFallBackToTheActionPin)
{
    TPYXBindings* b = Client->Bindings();
    bool accessible = true;
    TComPtr<IPYXBindingServiceMenu> menu;
    // With no links both questions answer false, which means "not known" rather than "not
    // accessible".
    EXPECT_FALSE(b->GetAccessibility(accessible));
    EXPECT_FALSE(b->GetServiceMenu(menu));

    Link(u"Action", u"Action");
    Provider->Action->Accessible = false;
    // The return value says that an answer was found, and the answer itself comes back in the
    // argument. It was true before the call, so the false must come from the service.
    EXPECT_TRUE(b->GetAccessibility(accessible));
    EXPECT_FALSE(accessible);
    EXPECT_TRUE(b->GetServiceMenu(menu));

    Provider->Playing->Value = true;
    // The action still reports false, so the true read below proves that the "Accessibility" link
    // takes precedence.
    Link(u"Playing", u"Accessibility");
    EXPECT_TRUE(b->GetAccessibility(accessible));
    EXPECT_TRUE(accessible);
}

TEST_F(PYXBindingTest, OnlyLinksWithTheSourcePinHearChanges)
{
    // A pin registered again reads its new service (the old one is freed).
    auto* louder = New<TTestInteger>();
    louder->Value = 9;
    // Registered as "volume", it replaces the service under "Volume", because pin names match
    // without regard to case.
    Provider->Provider()->RegisterService(u"volume", louder);
    // The field has to follow the registration, or it would keep pointing at the replaced service.
    Provider->Volume = louder;
    Link(u"", u"Volume"); // reads "Volume", but hears nothing
    TOwned<TTestClient> other(New<TTestClient>(nullptr));
    // The source and target pins differ, so the recorded name shows which of the two is reported.
    other->Bindings()->LinkAdd(Provider, u"title", u"Caption");
    EXPECT_EQ(Client->Bindings()->DataGetAsIntegerDef(u"Volume", -1), 9);

    // Making the links may already have caused refreshes; clearing the lists leaves just what the
    // notifications below cause.
    Client->Links()->Refreshed.clear();
    other->Links()->Refreshed.clear();
    // The client's link has an empty source pin, so this matches nothing although the link reads
    // that very pin.
    Provider->Provider()->NotifyPinChanged(u"Volume");
    // "TITLE" reaches the link made with "title", and the other client hears of its own target
    // pin, "Caption".
    Provider->Provider()->NotifyPinChanged(u"TITLE");
    EXPECT_TRUE(Client->Links()->Refreshed.empty());
    EXPECT_EQ(other->Links()->Refreshed, std::vector<UnicodeString>{u"Caption"});

    // Every registered pin.
    other->Links()->Refreshed.clear();
    // The provider has seven pins, yet "Caption" appears once, because one of them matches the
    // link.
    Provider->Provider()->NotifyPinChanged();
    EXPECT_EQ(other->Links()->Refreshed, std::vector<UnicodeString>{u"Caption"});
}

// A provider stays active until the last link to it is gone, not the first.
TEST_F(PYXBindingTest, ProvidersAreActiveWhileSomeoneListens)
{
    TPYXBindingLink* first = Link(u"Volume", u"Volume");
    TPYXBindingLink* second = Link(u"Title", u"Title");
    // Each new link reports active again, even though the provider already was.
    EXPECT_EQ(Provider->Active, (std::vector<bool>{true, true}));
    // The second link still listens, so the latest report must remain true.
    first->SetSource(nullptr);
    EXPECT_EQ(Provider->Active.back(), true);
    second->SetSource(nullptr);
    EXPECT_EQ(Provider->Active.back(), false);
    // Once nobody listens the list itself is gone: the result is null, not an empty list.
    EXPECT_EQ(Provider->Provider()->Listeners(), nullptr);
}

// Links do not keep their provider alive; when it goes they lose their source but stay in their
// clients.
TEST_F(PYXBindingTest, FreeingTheSourceEmptiesEveryLinkToIt)
{
    TTestClient* other = New<TTestClient>(nullptr);
    TPYXBindingLink* mine = Link(u"Volume", u"Volume");
    TPYXBindingLink* theirs = other->Bindings()->LinkAdd(Provider, u"Title", u"Title");
    // Two links from two clients lead to the same provider, and it is listed once.
    ASSERT_EQ(BindingProviders()->Count(), 1);

    // This also clears the fixture's pointer, so TearDown does not free the provider a second
    // time.
    FreeAndNil(Provider);
    EXPECT_EQ(mine->Source(), nullptr);
    EXPECT_EQ(theirs->Source(), nullptr);
    EXPECT_EQ(BindingProviders()->Count(), 0);
    // The link is still there, but without a source the read gives the caller's default.
    EXPECT_EQ(Client->Bindings()->DataGetAsIntegerDef(u"Volume", -1), -1);

    // A later source is heard of again.
    TOwned<TTestProvider> next(New<TTestProvider>(nullptr));
    // The emptied link takes a new source, and freeing that one must empty it again.
    mine->SetSource(next.get());
    Free(other);
    next.reset();
    EXPECT_EQ(mine->Source(), nullptr);
}

TEST_F(PYXBindingTest, SavesLinksWithASourceAndTheirNonEmptyTexts)
{
    Link(u"Volume", u"Value", u"Value*2")->SetTextFormat(u"[%v]");
    Link(u"", u"Title");
    // This link has a target pin but no source, so Save must leave it out.
    Client->Bindings()->LinkAdd()->SetTargetPin(u"Orphan");
    TOwned<TNUXXMLNode> node(New<TNUXXMLNode>(nullptr));
    // Leftover content in the node must not survive: the count of 2 below is the two links with a
    // source and nothing else.
    node->Add("stale");
    ASSERT_TRUE(Client->Bindings()->IsStored());
    Client->Bindings()->Save(node.get(), nullptr);

    ASSERT_EQ(node->Count(), 2);
    // Joins a node's attributes in their stored order, so one comparison checks names, values,
    // order and the absence of empty ones.
    const auto attributes = [&](Integer AIndex) {
        UnicodeString text;
        TNUXXMLAttributes* a = node->Nodes(AIndex)->Attributes();
        for (Integer i = 0; i < a->Count(); ++i)
            text += UnicodeString(a->Items(i)->Name.begin(), a->Items(i)->Name.end()) + u"=" + a->Items(i)->Value + u";";
        return text;
    };
    EXPECT_EQ(node->Nodes(0)->Name, "link");
    EXPECT_EQ(attributes(0), u"Source=Player;SourcePin=Volume;TargetPin=Value;Expression=Value*2;TextFormat=[%v];");
    EXPECT_EQ(attributes(1), u"Source=Player;TargetPin=Title;");
}

// Loading has two phases: Load creates the links, and their sources are set when the schema
// resolves the names.
TEST_F(PYXBindingTest, LoadResolvesSourcesAndExpandsALegacyLink)
{
    TNUXXMLDocument document;
    document.LoadFromString(R"(<property name="Bindings">)"
                            R"(<link Source="Player" SourcePin="Volume" TargetPin="Value" Expression="Value*2"/>)"
                            R"(<link TargetPin="NoSource"/>)"
                            R"(</property>)");
    // The node belongs to the document and must not be used after the document is loaded again
    // below.
    TNUXXMLNode* node = document.Nodes(0);
    TPYXSchema schema;
    const auto finder = [&](const UnicodeString& AName) { return BindingProviders()->Find(AName); };
    Client->Bindings()->Load(node, &schema);
    schema.FixupReferences(finder);
    TPYXBindings* b = Client->Bindings();
    ASSERT_EQ(b->GetLinkCount(), 2);
    EXPECT_EQ(b->GetLink(0)->Source(), Provider);
    EXPECT_EQ(b->GetLink(0)->Expression(), u"Value*2");
    // A link without a source is kept on loading, although Save would not write it.
    EXPECT_EQ(b->GetLink(1)->Source(), nullptr);
    EXPECT_EQ(b->GetLink(1)->TargetPin(), u"NoSource");

    // One link without pins stands for every pin both sides have.
    document.LoadFromString(R"(<property name="Bindings"><link Source="Player"/></property>)");
    b->Load(document.Nodes(0), &schema);
    // Loading replaces the links already there: the count is 1, not 3.
    ASSERT_EQ(b->GetLinkCount(), 1);
    // "!" marks the link as waiting for expansion, which cannot happen before its provider is
    // known.
    EXPECT_EQ(b->GetLink(0)->SourcePin(), u"!");
    Client->Links()->Refreshed.clear();
    schema.FixupReferences(finder);
    // The provider has seven pins and the client three; they share "Volume" and "title", so the
    // one link becomes two. "Caption" gets no link, yet the full refresh still names it.
    ASSERT_EQ(b->GetLinkCount(), 2);
    EXPECT_EQ(b->GetLink(0)->SourcePin(), u"Volume");
    EXPECT_EQ(b->GetLink(1)->TargetPin(), u"title");
    EXPECT_EQ(b->GetLink(1)->Source(), Provider);
    // One full refresh for the whole expansion.
    EXPECT_EQ(Client->Links()->Refreshed, (std::vector<UnicodeString>{u"Volume", u"title", u"Caption"}));
}

// A skin naming one form twice loads the form's bindings twice in one load:
// the links of the first are freed before the references are set.
TEST_F(PYXBindingTest, LinksClearedBeforeTheFixupAreNotSet)
{
    TNUXXMLDocument first, second;
    first.LoadFromString(R"(<property name="Bindings"><link Source="Gone" TargetPin="Value"/></property>)");
    second.LoadFromString(R"(<property name="Bindings"><link Source="Player" TargetPin="Title"/></property>)");
    TPYXSchema schema;
    TPYXBindings* b = Client->Bindings();
    b->Load(first.Nodes(0), &schema);
    // The same schema now holds a reference from the first load, whose link this second load
    // frees.
    b->Load(second.Nodes(0), &schema);
    std::vector<UnicodeString> asked;
    // The wrapper notes each name that is looked up. "Gone" must not be among them: its reference
    // was withdrawn along with its link, not merely left unresolved.
    schema.FixupReferences([&](const UnicodeString& AName) {
        asked.push_back(AName);
        return BindingProviders()->Find(AName);
    });
    EXPECT_EQ(asked, std::vector<UnicodeString>{u"Player"});
    ASSERT_EQ(b->GetLinkCount(), 1);
    EXPECT_EQ(b->GetLink(0)->Source(), Provider);
}

TEST_F(PYXBindingTest, BindingsAreFoundThroughThePublishedPropertyAndAnswerForTheirOwner)
{
    TPYXBindings* bindings = nullptr;
    EXPECT_TRUE(GetBindings(Client, bindings));
    EXPECT_EQ(bindings, Client->Bindings());
    // A component without such a property gives false rather than an error.
    EXPECT_FALSE(GetBindings(Provider, bindings));

    // The provider component is asked for what its bindings lack.
    TOwned<TPYXBindings> provided(New<TPYXBindings>(Provider));
    IPYXBindingClient* client = provided.get();
    TComPtr<IPYXBindingProvider> provider;
    EXPECT_TRUE(Supports(client, provider));
    TComPtr<IPYXSchemaComplexProperty> complex;
    EXPECT_TRUE(Supports(client, complex));
}

} // namespace

namespace v3 {

// Remembers how it was asked to show itself.
class TRecordingMenu : public TPopupMenu, public virtual INUXPopup {
    DECLARE_CLASS(TRecordingMenu, TPopupMenu)
public:
    using TPopupMenu::TPopupMenu;
    // Each call overwrites the text, so it shows the latest way the menu was opened.
    void Popup(Integer X, Integer Y) override { Shown = u"at " + IntToStr(X) + u"," + IntToStr(Y); }
    void PopupUnderControl(const TRect& ARect) override { Shown = u"under " + IntToStr(ARect.Bottom); }
    UnicodeString Shown;
};

// Lacks INUXPopup, so it can be opened at a point but not under a control.
class TPlainMenu : public TPopupMenu {
    DECLARE_CLASS(TPlainMenu, TPopupMenu)
public:
    using TPopupMenu::TPopupMenu;
    void Popup(Integer X, Integer Y) override { Shown = true; }
    bool Shown = false;
};

IMPLEMENT_CLASS(TRecordingMenu, [](TClassBuilder<TRecordingMenu>& c) { c.Implements<INUXPopup>(); })
IMPLEMENT_CLASS(TPlainMenu)

} // namespace v3

namespace {

TEST(PYXBindingHelpersTest, ContextMenusDropUnderTheControlOnlyWhenTheyCan)
{
    TOwned<TComponent> control(New<TComponent>(nullptr));
    TOwned<TRecordingMenu> menu(New<TRecordingMenu>(nullptr));
    // With false as the second argument the menu goes under the control, at the rectangle's bottom
    // edge of 20; with true it opens at the point.
    ShowContextMenu(menu.get(), false, TPoint{5, 6}, control.get(), TRect{0, 0, 10, 20});
    EXPECT_EQ(menu->Shown, u"under 20");
    EXPECT_EQ(menu->PopupComponent(), control.get());
    ShowContextMenu(menu.get(), true, TPoint{5, 6}, control.get(), TRect{0, 0, 10, 20});
    EXPECT_EQ(menu->Shown, u"at 5,6");

    TOwned<TPlainMenu> plain(New<TPlainMenu>(nullptr));
    // False asks for the place under the control, but this menu cannot do that and is opened
    // through Popup. A null control is accepted as well.
    ShowContextMenu(plain.get(), false, TPoint{5, 6}, nullptr, TRect{});
    EXPECT_TRUE(plain->Shown);
}

TEST(PYXBindingHelpersTest, HintSuffixesAndActionTextsComeFromTheLanguage)
{
    StartUnits({&NUXMUIUnit});
    // The states are separated by "|" and counted from 0, so state 1 picks "On", which comes back
    // with a leading blank and brackets.
    CurrentLocalization()->WriteString(u"MSG", u"17", u"Off|On");
    CurrentLocalization()->WriteString(u"Actions", u"Play", u"Play the file");
    EXPECT_EQ(GetStateHintSuffix(1), u" [On]");
    EXPECT_EQ(GetActionText(u"Play"), u"Play the file");
    EXPECT_EQ(GetActionText(u"Missing"), u"");
    // Empties the shared localization, so the strings written here do not outlast the test.
    CurrentLocalization()->Clear();
    StopUnits();
}

} // namespace
