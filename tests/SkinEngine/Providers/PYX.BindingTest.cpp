/*
 * Tests how values travel from a component's binding provider to a client's pins, and how actions
 * travel back. Services registered by pin name on the source's provider supply values; links held
 * by the client's TPYXBindings join a source pin to a target pin, with an optional expression or
 * text format. A notification from the provider reaches the bindings, which write properties or
 * call handlers on the client. The tests also cover listeners that leave during a notification,
 * saving and loading links with source names resolved afterwards, and the rules for registering
 * pins again. The fixture gives every test a fresh source named Player and a fresh client.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "tests/support/TestErrors.h"

#include "NUX/Base/NUX.FileFormats.XML.h"
#include "SkinEngine/Providers/PYX.Binding.h"
#include "platform/classes/Strings.h"
#include "platform/rtl/NumberText.h"
#include "platform/rtl/StringUtils.h"
#include "tests/SkinEngine/Controls/PYX.SkinControlsTestSupport.h"

namespace {

// --- Services with values the tests set ------------------------------------

class TTestIntegerService : public TPYXBindingProviderCustomService, public virtual IPYXBindingServiceDataInteger {
    DECLARE_CLASS(TTestIntegerService, TPYXBindingProviderCustomService)
public:
    TTestIntegerService(TObject* AOwner, Integer AValue) : TPYXBindingProviderCustomService(AOwner), Value(AValue) {}
    Integer DataGetAsInteger() override { return Value; }
    // Changing this tells nobody; a test has to call NotifyPinChanged on the provider afterwards
    // for clients to see the new value.
    Integer Value;
};

class TTestTextService : public TPYXBindingProviderCustomService, public virtual IPYXBindingServiceDataText {
    DECLARE_CLASS(TTestTextService, TPYXBindingProviderCustomService)
public:
    TTestTextService(TObject* AOwner, UnicodeString AValue)
        : TPYXBindingProviderCustomService(AOwner), Value(std::move(AValue))
    {
    }
    void DataGetAsText(UnicodeString& AText) override { AText = Value; }
    UnicodeString Value;
};

// Formats itself: the text tells the format line it got.
class TTestTextExService : public TPYXBindingProviderCustomService, public virtual IPYXBindingServiceDataTextEx {
    DECLARE_CLASS(TTestTextExService, TPYXBindingProviderCustomService)
public:
    using TPYXBindingProviderCustomService::TPYXBindingProviderCustomService;
    void DataGetAsTextEx(const UnicodeString& AFormatLine, UnicodeString& AText) override
    {
        // The brackets make it visible which format line arrived and that the link did not expand
        // %v itself.
        AText = u"[" + AFormatLine + u"]";
    }
};

class TTestSliderService : public TPYXBindingProviderCustomService, public virtual IPYXBindingServiceActionSlider {
    DECLARE_CLASS(TTestSliderService, TPYXBindingProviderCustomService)
public:
    using TPYXBindingProviderCustomService::TPYXBindingProviderCustomService;
    UnicodeString GetHint(Single) override { return {}; }
    bool GetImmediatePositionChanging() override { return false; }
    Single GetProgress() override { return Progress; }
    bool GetProgressDefault(Single&) override { return false; }
    // The step that an action without an expression adds to the progress, and what ScrollDelta
    // stands for in an expression.
    Single GetProgressSmallChange() override { return 0.25f; }
    void Moving(TPYXSliderMovingState, Single, const TRect&) override {}
    void SetProgress(Single AValue) override { Progress = AValue; }
    Single Progress = 0.5f;
};

// A component with a provider and a published Boolean "Active".
class TTestSource : public TSkinTestProviderOwner {
    DECLARE_CLASS(TTestSource, TSkinTestProviderOwner)
public:
    using TSkinTestProviderOwner::TSkinTestProviderOwner;
    // An Integer although it is read as a Boolean too, so a test can store 2 and see that any
    // nonzero value counts as true.
    Integer Active = 0;
};

// A client with pins of each kind.
class TTestClient : public TPYXBindingClient {
    DECLARE_CLASS(TTestClient, TPYXBindingClient)
public:
    explicit TTestClient(TComponent* AOwner) : TPYXBindingClient(AOwner) {}
    bool Visible = false;
    // Starts at a value no test service supplies, so a written 0 differs from a pin that was never
    // refreshed.
    Integer Position = -1;
    Double Level = 0;
    Integer Refreshes = 0;
    TObject* LastSender = nullptr;
    Integer Events = 0;
    // Runs inside the refresh, while the provider may still be walking its listeners. Tests use it
    // to change the links at that moment.
    std::function<void()> OnRefresh;

    void Refresh()
    {
        ++Refreshes;
        if (OnRefresh)
            OnRefresh();
    }
    void Handle(TObject* ASender)
    {
        ++Events;
        LastSender = ASender;
    }

protected:
    // The order here is the order EnumPins reports. The first three pins name published
    // properties, which the bindings find by name; the last two call the client instead, once
    // without arguments and once with the sender.
    void RegisterPins() override
    {
        Bindings()->RegisterPin(u"Visibility", u"Visible", 0);
        // The flag lets an expression read the pin's present value as CurrentValue.
        Bindings()->RegisterPin(u"DisplayValue", u"Position", PYXPinCurrentValue);
        Bindings()->RegisterPin(u"Level", u"Level", 0);
        Bindings()->RegisterPin(u"Text", 0, TPYXBindings::TPinMethod(this, &TTestClient::Refresh));
        // The flag leaves this pin out of full refreshes, so only a change notification raises the
        // event.
        Bindings()->RegisterPin(u"Handler", PYXPinNoFullRefresh, TNotifyEvent(this, &TTestClient::Handle));
    }
};

// A listener that removes itself when it hears a change.
class TLeavingListener : public TNUXUnknownObject, public virtual IPYXBindingClient {
    DECLARE_CLASS(TLeavingListener, TNUXUnknownObject)
public:
    void PinChanged(TComponent*, const UnicodeString&) override
    {
        ++Calls;
        // Leaves the provider's list while the provider is calling through it. Provider must be
        // set before the listener is added, otherwise it stays registered.
        if (Provider)
            Provider->ListenerRemove(this);
    }
    TPYXBindingProvider* Provider = nullptr;
    Integer Calls = 0;
};

} // namespace

IMPLEMENT_CLASS(TTestIntegerService,
                [](TClassBuilder<TTestIntegerService>& c) { c.Implements<IPYXBindingServiceDataInteger>(); })
IMPLEMENT_CLASS(TTestTextService, [](TClassBuilder<TTestTextService>& c) { c.Implements<IPYXBindingServiceDataText>(); })
IMPLEMENT_CLASS(TTestTextExService,
                [](TClassBuilder<TTestTextExService>& c) { c.Implements<IPYXBindingServiceDataTextEx>(); })
IMPLEMENT_CLASS(TTestSliderService,
                [](TClassBuilder<TTestSliderService>& c) { c.Implements<IPYXBindingServiceActionSlider>(); })
IMPLEMENT_CLASS(TTestSource, [](TClassBuilder<TTestSource>& c) { c.Property(u"Active", &TTestSource::Active); })
IMPLEMENT_CLASS(TTestClient, [](TClassBuilder<TTestClient>& c) {
    // A pin given by property name finds only what is published here; a plain field of the class
    // is not enough.
    c.Property(u"Visible", &TTestClient::Visible);
    c.Property(u"Position", &TTestClient::Position);
    c.Property(u"Level", &TTestClient::Level);
})
IMPLEMENT_CLASS(TLeavingListener, [](TClassBuilder<TLeavingListener>& c) { c.Implements<IPYXBindingClient>(); })

namespace {
// Lets unique_ptr own objects made with New, which are given back through Free rather than delete.
struct TFree {
    void operator()(TObject* obj) const { Free(obj); }
};
template <class T>
using TOwned = std::unique_ptr<T, TFree>;

class BindingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartUnits({&NUXObjectLinksUnit, &PYXBindingUnit});
        Source.reset(New<TTestSource>(nullptr));
        Source->SetName(u"Player");
        Client.reset(New<TTestClient>(nullptr));
    }
    void TearDown() override
    {
        // The client goes first, so its links leave the provider while the provider still exists.
        // A test may already have emptied Source; resetting it again does nothing.
        Client.reset();
        Source.reset();
    }

    TPYXBindingProvider* Provider() { return Source->Provider; }
    TPYXBindings* Bindings() { return Client->Bindings(); }

    TOwned<TTestSource> Source;
    TOwned<TTestClient> Client;
};
} // namespace

TEST_F(BindingTest, ProviderFindsPinsIgnoringCaseAndKeepsItsOwner)
{
    // Registered in lower case and looked up below as "Volume", so the match has to ignore case
    // while the list keeps this spelling.
    Provider()->RegisterService(u"volume", New<TTestIntegerService>(Source.get(), 7));
    Provider()->RegisterService(u"Balance", New<TTestIntegerService>(Source.get(), 1));
    // The source itself serves as a service here, to tell apart a service the provider owns from
    // one that owns the provider.
    Provider()->RegisterService(u"IsActive", Source.get());
    TComPtr<IPYXBindingServiceDataInteger> data;
    ASSERT_TRUE(Provider()->GetService(u"Volume", data));
    EXPECT_EQ(data->DataGetAsInteger(), 7);
    TComPtr<IPYXBindingServiceDataText> text;
    // The pin exists, but its service has no text interface. The lookup fails just as it does for
    // a missing pin, with no conversion at this level.
    EXPECT_FALSE(Provider()->GetService(u"Volume", text));
    EXPECT_FALSE(Provider()->GetService(u"Missing", data));

    TOwned<TStringList> pins(New<TStringList>());
    Provider()->GetPins(pins.get());
    // The names come sorted, not in the order of registration, which was volume, Balance,
    // IsActive.
    EXPECT_EQ(pins->Text(), u"Balance\r\nIsActive\r\nvolume\r\n");
    EXPECT_EQ(Provider()->PinByService(Source.get()), u"IsActive");
    // The owner's own service is not freed with the provider (ASan watches).
}

TEST_F(BindingTest, PropertyBasedServices)
{
    Source->Active = 2;
    TPYXBindingProviderBooleanPropertyBasedService boolean(Source.get(), u"Active");
    EXPECT_TRUE(boolean.DataGetAsBoolean());
    TPYXBindingProviderIntegerPropertyBasedService integer(Source.get(), u"Active");
    EXPECT_EQ(integer.DataGetAsInteger(), 2);
    // The property is looked up in the constructor, so a wrong name fails at once and not when the
    // value is first read.
    EXPECT_EQ(ErrorOf<EArgumentException>([&] { TPYXBindingProviderIntegerPropertyBasedService(Source.get(), u"Nope"); }),
              u"Cannot register service because of the \"Nope\" property was not found");
}

TEST_F(BindingTest, LinkGettersAskTheServicesInTheirOrder)
{
    Provider()->RegisterService(u"Count", New<TTestIntegerService>(Source.get(), 42));
    Provider()->RegisterService(u"Title", New<TTestTextService>(Source.get(), u"abc"));
    Provider()->RegisterService(u"Zero", New<TTestTextService>(Source.get(), u"0"));
    Provider()->RegisterService(u"Five", New<TTestIntegerService>(Source.get(), 5));
    Provider()->RegisterService(u"Seven", New<TTestIntegerService>(Source.get(), 7));
    Provider()->RegisterService(u"Formatted", New<TTestTextExService>(Source.get()));
    // With an empty SourcePin the link uses the name of the target pin asked for, here Count. Both
    // %v marks are replaced.
    TPYXBindingLink* link = Bindings()->LinkAdd(Source.get(), u"", u"Count");

    UnicodeString text;
    ASSERT_TRUE(link->DataGetAsText(u"Count", u"%v of %v", text)); // empty SourcePin: the target's name
    EXPECT_EQ(text, u"42 of 42");

    const struct {
        const char16_t* Pin;
        const char16_t* Expression;
        Integer AsInteger;
        bool AsBoolean;
    } cases[] = {
        {u"Title", u"", 3, true},      // not an integer text: its length
        {u"Zero", u"", 0, false},      // an integer text: its value
        {u"Five", u"Value / 2", 2, true},  // 2.5 rounds to even
        {u"Seven", u"Value / 2", 4, true}, // 3.5
        {u"Five", u"Value +", 5, true},    // a failing expression keeps the value
        {u"Five", u"Unknown * 2", 5, true},
        {u"Five", u"Value - 5", 0, false},
        {u"Five", u"Max(Value, 50)", 50, true},
        {u"Five", u"Max (Value, 50)", 5, true}, // a blank before the bracket is Max without arguments
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.Pin) + " " + StringToUtf8(c.Expression));
        link->SetSourcePin(c.Pin);
        link->SetExpression(c.Expression);
        Integer i = -100;
        // Both results start with a value the case does not expect, so a getter that returns true
        // without writing is noticed.
        bool b = !c.AsBoolean;
        // The name X matters to nobody: once SourcePin is set, it decides which service is asked.
        EXPECT_TRUE(link->DataGetAsInteger(u"X", i));
        EXPECT_EQ(i, c.AsInteger);
        EXPECT_TRUE(link->DataGetAsBoolean(u"X", b));
        EXPECT_EQ(b, c.AsBoolean);
    }

    link->SetExpression(u"");
    link->SetSourcePin(u"Title");
    // A plain text service answers with its bare value when the caller gives no format, even
    // though the link has a TextFormat. A format given by the caller is applied.
    link->SetTextFormat(u"ignored");
    EXPECT_TRUE(link->DataGetAsText(u"X", u"", text));
    EXPECT_EQ(text, u"abc");
    EXPECT_TRUE(link->DataGetAsText(u"X", u"<%v>", text));
    EXPECT_EQ(text, u"<abc>");
    link->SetSourcePin(u"Formatted");
    // A service that formats itself does receive the link's TextFormat when the caller gives none.
    // A format from the caller takes precedence, as "given" shows.
    link->SetTextFormat(u"%v dB");
    EXPECT_TRUE(link->DataGetAsText(u"X", u"", text));
    EXPECT_EQ(text, u"[%v dB]");
    EXPECT_TRUE(link->DataGetAsText(u"X", u"given", text));
    EXPECT_EQ(text, u"[given]");
    link->SetSourcePin(u"Missing");
    EXPECT_FALSE(link->DataGetAsText(u"X", u"", text));
    // The only link for Count now points to a missing pin, so the default comes back.
    EXPECT_EQ(Bindings()->DataGetAsIntegerDef(u"Count", 9), 9);
}

TEST_F(BindingTest, ClientPinsRefreshFromTheProvider)
{
    auto* count = New<TTestIntegerService>(Source.get(), 3);
    Provider()->RegisterService(u"Count", count);
    Provider()->RegisterService(u"Title", New<TTestTextService>(Source.get(), u"x"));
    // Holds back refreshes while the links are added. Without it each LinkAdd could refresh the
    // client, and neither the count of one nor the Position below would be certain.
    Bindings()->BeginUpdate();
    Bindings()->LinkAdd(Source.get(), u"Count", u"Visibility");
    // Depends on the pin's own last result, so every delivery changes Position. That makes
    // repeated notifications countable.
    Bindings()->LinkAdd(Source.get(), u"Count", u"DisplayValue")->SetExpression(u"Value + CurrentValue");
    Bindings()->LinkAdd(Source.get(), u"Count", u"Level");
    // This link names its source instead of pointing to it; the lower-case name still finds the
    // component Player.
    Bindings()->LinkAdd(u"player", u"Title", u"Text");
    Bindings()->LinkAdd(Source.get(), u"Count", u"Handler");
    EXPECT_EQ(Client->Refreshes, 0);
    Bindings()->EndUpdate(); // one full refresh
    EXPECT_EQ(Client->Refreshes, 1);
    EXPECT_TRUE(Client->Visible);
    EXPECT_EQ(Client->Position, 3); // CurrentValue is 0 during a full refresh
    EXPECT_EQ(Client->Level, 3.0);
    EXPECT_EQ(Client->Events, 0); // left out of full refreshes

    // The set listens once per link to the provider (five links), so it
    // hears each notification five times.
    count->Value = 4;
    Provider()->NotifyPinChanged(u"count");
    // Position climbs 3, 7, 11, 15, 19, 23, one step of 4 for each delivery.
    EXPECT_EQ(Client->Position, 3 + 5 * 4); // 4 + the current value, each time
    EXPECT_EQ(Client->Events, 5);
    EXPECT_EQ(Client->LastSender, Source.get());
    // Only links whose source pin matches the notification react. The Text pin is fed from Title,
    // so its method has not run again.
    EXPECT_EQ(Client->Refreshes, 1);
    Provider()->NotifyPinChanged(u"Title");
    // 1 from the full refresh plus five deliveries.
    EXPECT_EQ(Client->Refreshes, 6);
    EXPECT_EQ(Bindings()->DataGetAsTextDef(u"Text"), u"x");

    // The owner goes: links lose their source and the client refreshes;
    // property pins keep their values, the method pin reads no value.
    Source.reset();
    // Losing the source counts as a change for the method pin, so Refresh runs although there is
    // no value to fetch.
    EXPECT_GT(Client->Refreshes, 6);
    EXPECT_TRUE(Client->Visible);
    EXPECT_EQ(Client->Level, 4.0);
    EXPECT_EQ(Bindings()->DataGetAsTextDef(u"Text"), u"");
    // The links themselves outlive their source; only the reference is cleared, so none is left
    // pointing at the freed component.
    for (Integer i = 0; i < Bindings()->LinkCount(); ++i)
        EXPECT_EQ(Bindings()->GetLink(i)->Source(), nullptr);
}

TEST_F(BindingTest, ListenersMayLeaveDuringANotification)
{
    Provider()->RegisterService(u"Count", New<TTestIntegerService>(Source.get(), 3));
    TLeavingListener first, last;
    first.Provider = last.Provider = Provider();
    // One leaving listener stands before the bindings in the list and one after. If a removal
    // shifted the walk, the bindings or the last listener would be skipped or called twice.
    Provider()->ListenerAdd(&first);
    Bindings()->LinkAdd(Source.get(), u"Count", u"Text");
    Provider()->ListenerAdd(&last);
    const Integer before = Client->Refreshes;
    Provider()->NotifyPinChanged(u"Count");
    EXPECT_EQ(first.Calls, 1);
    EXPECT_EQ(last.Calls, 1);
    EXPECT_EQ(Client->Refreshes, before + 1);
    // Both leaving listeners are gone; the one entry left belongs to the single link.
    EXPECT_EQ(Provider()->Clients()->Count(), 1);

    // A refresh handler that deletes every link: the walk never reaches a freed one.
    Bindings()->LinkAdd(Source.get(), u"Count", u"Text");
    // Two links mean two deliveries are due, but the first refresh deletes both links. The second
    // must neither use a freed link nor stop the provider from finishing its walk.
    Client->OnRefresh = [&] { Bindings()->LinksClear(); };
    Provider()->NotifyPinChanged(u"Count");
    EXPECT_EQ(Bindings()->LinkCount(), 0);
    // The list exists only while somebody listens, so code that reads Clients() has to expect
    // null.
    EXPECT_EQ(Provider()->Clients(), nullptr); // the last listener freed the list
}

TEST_F(BindingTest, ActionsMoveSliders)
{
    auto* slider = New<TTestSliderService>(Source.get());
    Provider()->RegisterService(u"Volume", slider);
    Client->OnRefresh = nullptr;
    // Action is not among the pins the client registers; a link may still target it, and
    // ActionExecute finds it by that name.
    TPYXBindingLink* link = Bindings()->LinkAdd(Source.get(), u"Volume", u"Action");
    EXPECT_TRUE(Bindings()->ActionIsAssigned());
    EXPECT_TRUE(Bindings()->ActionExecute(u"Action"));
    // Without an expression the small change is added: 0.5 + 0.25.
    EXPECT_FLOAT_EQ(slider->Progress, 0.75f);
    // Here the result of the expression becomes the new progress: 0.75 - 0.25 x 2 = 0.25.
    link->SetExpression(u"Value - ScrollDelta * 2");
    EXPECT_TRUE(Bindings()->ActionExecute(u"Action"));
    EXPECT_FLOAT_EQ(slider->Progress, 0.25f);
    // An expression that fails leaves the slider where it was. The call still returns true,
    // because a linked action was found.
    link->SetExpression(u"Value / 0");
    EXPECT_TRUE(Bindings()->ActionExecute(u"Action"));
    EXPECT_FLOAT_EQ(slider->Progress, 0.25f);
    // No link targets Text, so there is nothing to execute.
    EXPECT_FALSE(Bindings()->ActionExecute(u"Text"));
}

TEST_F(BindingTest, LinksStoreAndLoadThroughTheSchemaAdapter)
{
    Bindings()->LinkAdd(Source.get(), u"Count", u"Visibility")->SetExpression(u"Value > 1");
    Bindings()->LinkAdd(Source.get(), u"", u"Text")->SetTextFormat(u"%v s");
    Bindings()->LinkAdd(); // no source: not written
    const TPYXSchemaClassAdapter* adapter = FindSchemaAdapter(Bindings());
    ASSERT_NE(adapter, nullptr);
    EXPECT_TRUE(adapter->IsStored(Bindings()));

    TNUXXMLDocument document;
    TNUXXMLNode* node = document.Add("property");
    TPYXSchema schema(nullptr);
    adapter->Save(Bindings(), node, &schema, u"Bindings");
    // Two nodes from three links, as the one without a source is left out.
    ASSERT_EQ(node->Count(), 2);
    EXPECT_EQ(node->Nodes(0)->NodeName(), "link");
    const TNUXXMLAttributes* a = node->Nodes(0)->Attributes();
    EXPECT_EQ(a->GetValue("Source"), u"Player");
    EXPECT_EQ(a->GetValue("SourcePin"), u"Count");
    EXPECT_EQ(a->GetValue("TargetPin"), u"Visibility");
    EXPECT_EQ(a->GetValue("Expression"), u"Value > 1");
    // Empty settings produce no attribute. The second link shows the same for SourcePin.
    EXPECT_FALSE(a->Contains("TextFormat"));
    EXPECT_FALSE(node->Nodes(1)->Attributes()->Contains("SourcePin"));
    node->Add("anything"); // without "Source": an empty link

    TOwned<TTestClient> other(New<TTestClient>(nullptr));
    TPYXSchema loading(nullptr);
    // Loading keeps just the names of the sources; the components may not exist yet. Each name is
    // resolved later, in FixupReferences.
    adapter->Load(other->Bindings(), node, &loading);
    ASSERT_EQ(other->Bindings()->LinkCount(), 3);
    EXPECT_EQ(other->Bindings()->GetLink(0)->Source(), nullptr); // until the references are fixed up
    loading.FixupReferences([&](const UnicodeString& name) -> TComponent* {
        // Answers null for any name but Player, so a link loaded with a wrong name would stay
        // without a source.
        return name == u"Player" ? Source.get() : nullptr;
    });
    EXPECT_EQ(other->Bindings()->GetLink(0)->Source(), Source.get());
    EXPECT_EQ(other->Bindings()->GetLink(0)->Expression(), u"Value > 1");
    EXPECT_EQ(other->Bindings()->GetLink(1)->TextFormat(), u"%v s");
    EXPECT_EQ(other->Bindings()->GetLink(2)->Source(), nullptr);
    // The third link has no source and does not appear. An empty SourcePin leaves the bare dot
    // after Player, and the lines for expression and format are present only where they are set.
    EXPECT_EQ(other->Bindings()->ToString(),
              u"Visibility <-> Player.Count\r\n      Expression: Value > 1\r\n"
              u"Text <-> Player.\r\n      Format Line: %v s");
}

TEST_F(BindingTest, LegacyLinkExpandsToEveryCommonPin)
{
    Provider()->RegisterService(u"visibility", New<TTestIntegerService>(Source.get(), 1));
    Provider()->RegisterService(u"Text", New<TTestTextService>(Source.get(), u"t"));
    Provider()->RegisterService(u"Other", New<TTestIntegerService>(Source.get(), 1));
    TNUXXMLDocument document;
    TNUXXMLNode* node = document.Add("property");
    // A link with a source but no pin names is the old form. It loads as a single placeholder with
    // "!" for both pins until its source is known.
    node->Add("link")->Attributes()->Add("Source", u"Player");
    TPYXSchema schema(nullptr);
    FindSchemaAdapter(Bindings())->Load(Bindings(), node, &schema);
    ASSERT_EQ(Bindings()->LinkCount(), 1);
    EXPECT_EQ(Bindings()->GetLink(0)->SourcePin(), u"!");
    EXPECT_EQ(Bindings()->GetLink(0)->TargetPin(), u"!");
    // Only now can the placeholder be replaced, since the pins of the source must be compared with
    // those of the client. Other exists on the provider alone, and DisplayValue, Level and Handler
    // on the client alone, so two links result.
    schema.FixupReferences([&](const UnicodeString&) -> TComponent* { return Source.get(); });
    ASSERT_EQ(Bindings()->LinkCount(), 2);
    EXPECT_EQ(Bindings()->GetLink(0)->TargetPin(), u"Visibility");
    // The spelling comes from the client's pin, although the provider registered it as
    // "visibility".
    EXPECT_EQ(Bindings()->GetLink(0)->SourcePin(), u"Visibility");
    EXPECT_EQ(Bindings()->GetLink(1)->TargetPin(), u"Text");
    // The new links also refresh the client; no notification is sent here.
    EXPECT_TRUE(Client->Visible);
}

TEST_F(BindingTest, PinRegistrationErrors)
{
    EXPECT_EQ(ErrorOf<ENotSupportedException>([&] { Bindings()->RegisterPin(u"X", u"Missing", 0); }),
              u"The Missing was not found in Owner class");
    // The property Name exists, unlike Missing, but its type has no handler that could write a
    // value to it. The two cases have separate messages.
    EXPECT_EQ(ErrorOf<ENotSupportedException>([&] { Bindings()->RegisterPin(u"X", u"Name", 0); }),
              u"Handler for the Name was not registered");
    // Same pin as Text when case is ignored, so this changes its flags and adds nothing. The pin
    // keeps its old spelling, which the lookup below relies on.
    Bindings()->RegisterPin(u"text", 8);
    Integer flags = -1;
    Integer count = 0;
    Bindings()->EnumPins([&](const UnicodeString& pin, Integer f) {
        ++count;
        if (pin == u"Text")
            flags = f;
    });
    EXPECT_EQ(count, 5); // the later record replaced the first
    EXPECT_EQ(flags, 8);
}

TEST_F(BindingTest, APinUnregisteredBeforeAnyIsLookedAtStaysGone)
{
    // Nothing has read the pins before this call. The set must still know the client's own pins
    // here, or Level would come back with them on the first enumeration.
    Bindings()->UnregisterPin(u"LEVEL");
    std::vector<UnicodeString> names;
    Bindings()->EnumPins([&](const UnicodeString& pin, Integer) { names.push_back(pin); });
    EXPECT_EQ(names, (std::vector<UnicodeString>{u"Visibility", u"DisplayValue", u"Text", u"Handler"}));
}

TEST_F(BindingTest, PinsKeepTheSpellingTheyWereRegisteredWith)
{
    // One buffer rewritten between registrations, then literals of the same
    // names in other cases: each pin keeps the text it came with.
    char16_t name[] = u"Alpha";
    Bindings()->RegisterPin(name, 0);
    // Overwrites the five letters and keeps the terminator. A set that stored the pointer instead
    // of the text would now show Alpha as Gamma.
    std::copy_n(u"Gamma", 5, name);
    Bindings()->RegisterPin(name, 0);
    std::copy_n(u"GAMMA", 5, name);
    Bindings()->RegisterPin(name, 4); // the same pin ignoring case, spelled as first registered
    // A second set with its own spelling of the same names. If the sets shared one stored text per
    // name, these pins would appear as Alpha and Gamma.
    TOwned<TTestClient> other(New<TTestClient>(nullptr));
    other->Bindings()->RegisterPin(u"alpha", 0);
    other->Bindings()->RegisterPin(u"gamma", 0);
    // Keeps just the pins added here, since every client also brings its five own ones, and joins
    // the flags to each name.
    auto added = [](TPYXBindings* ABindings) {
        std::vector<UnicodeString> names;
        ABindings->EnumPins([&](const UnicodeString& pin, Integer flags) {
            if (SameText(pin, u"alpha") || SameText(pin, u"gamma"))
                names.push_back(pin + u"/" + IntToStr(flags));
        });
        return names;
    };
    // Gamma has flags 4 from the last registration but the spelling of its first.
    EXPECT_EQ(added(Bindings()), (std::vector<UnicodeString>{u"Alpha/0", u"Gamma/4"}));
    EXPECT_EQ(added(other->Bindings()), (std::vector<UnicodeString>{u"alpha/0", u"gamma/0"}));
}

TEST_F(BindingTest, APinRegisteredAgainCallsOnlyItsNewHandler)
{
    Provider()->RegisterService(u"Count", New<TTestIntegerService>(Source.get(), 3));
    // The two pins exchange their kinds of handler: Handler was an event and becomes a method,
    // Text the reverse. A leftover old handler would raise one of the counts below too far.
    Bindings()->RegisterPin(u"handler", 0, TPYXBindings::TPinMethod(Client.get(), &TTestClient::Refresh));
    Bindings()->RegisterPin(u"TEXT", 0, TNotifyEvent(Client.get(), &TTestClient::Handle));
    Bindings()->LinkAdd(Source.get(), u"Count", u"Handler");
    Bindings()->LinkAdd(Source.get(), u"Count", u"Text");
    // Adding links may already refresh the client, so the test counts from here.
    const Integer refreshes = Client->Refreshes, events = Client->Events;
    Provider()->NotifyPinChanged(u"Count");
    // Each link hears the change twice: the set listens once per link.
    EXPECT_EQ(Client->Refreshes - refreshes, 2); // "Handler" now a method
    EXPECT_EQ(Client->Events - events, 2);       // "Text" now an event
    EXPECT_EQ(Client->LastSender, Source.get());
    std::vector<UnicodeString> names;
    Bindings()->EnumPins([&](const UnicodeString& pin, Integer) { names.push_back(pin); });
    // Registering a pin again leaves it in its old place in the order.
    EXPECT_EQ(names, (std::vector<UnicodeString>{u"Visibility", u"DisplayValue", u"Level", u"Text", u"Handler"}));
}
