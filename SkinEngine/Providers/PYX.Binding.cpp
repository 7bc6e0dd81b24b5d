/*
 * Carries values and actions from provider components to bound controls through named pins. A
 * provider maps pin names to service objects, a link joins a source pin to a target pin, and a
 * binding set owns the links of one control. A change goes from NotifyPinChanged through the
 * client list to PinChanged and RefreshPin, which reads through the link, with its expression, and
 * writes a property or calls a handler. Edits to links end in LinksChanged and, once the outermost
 * update lock is released, in a full refresh. Expressions share one evaluator behind a lock, both
 * made by the unit's start code.
 */
#include "SkinEngine/Providers/PYX.Binding.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <unordered_set>
#include <utility>

#include "NUX/Base/NUX.Parsers.h"
#include "NUX/Base/NUX.Threading.h"
#include "NUX/Base/NUX.Utils.Strings.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/RtlMath.h"
#include "platform/rtl/StringUtils.h"
#include "platform/rtl/VariantArithmetic.h"

IMPLEMENT_CLASS(TPYXExpression)
IMPLEMENT_CLASS(TPYXExpressionCompiller)
IMPLEMENT_CLASS(TPYXBindingClients)
IMPLEMENT_CLASS(TPYXBindingProvider, [](TClassBuilder<TPYXBindingProvider>& c) { c.Implements<IPYXBindingProvider>(); })
IMPLEMENT_CLASS(TPYXBindingProviderCustomService)
IMPLEMENT_CLASS(TPYXBindingProviderCustomPropertyBasedService)
IMPLEMENT_CLASS(TPYXBindingProviderBooleanPropertyBasedService,
                [](TClassBuilder<TPYXBindingProviderBooleanPropertyBasedService>& c) {
                    c.Implements<IPYXBindingServiceDataBoolean>();
                })
IMPLEMENT_CLASS(TPYXBindingProviderIntegerPropertyBasedService,
                [](TClassBuilder<TPYXBindingProviderIntegerPropertyBasedService>& c) {
                    c.Implements<IPYXBindingServiceDataInteger>();
                })
IMPLEMENT_CLASS(TPYXBindingLink, [](TClassBuilder<TPYXBindingLink>& c) {
    c.Property(u"Expression", &TPYXBindingLink::Expression, &TPYXBindingLink::SetExpression);
    // TPYXBindingsSchemaAdapter::Load refers to this property by its name as text, so the two must
    // agree.
    c.Property(u"Source", &TPYXBindingLink::Source, &TPYXBindingLink::SetSource);
    c.Property(u"SourcePin", &TPYXBindingLink::SourcePin, &TPYXBindingLink::SetSourcePin);
    c.Property(u"TargetPin", &TPYXBindingLink::TargetPin, &TPYXBindingLink::SetTargetPin);
    c.Property(u"TextFormat", &TPYXBindingLink::TextFormat, &TPYXBindingLink::SetTextFormat);
    c.Implements<INUXObjectRemoveNotify>();
})
IMPLEMENT_CLASS(TPYXCustomBindings, [](TClassBuilder<TPYXCustomBindings>& c) {
    c.Implements<IPYXBindingClient>();
    c.Implements<INUXUpdateLock>();
})
IMPLEMENT_CLASS(TPYXBindings)
IMPLEMENT_CLASS(TPYXBindingClient,
                [](TClassBuilder<TPYXBindingClient>& c) { c.Property(u"Bindings", &TPYXBindingClient::Bindings); })

namespace {
// GExpression is one evaluator for the whole program and its variables are registered by name, so
// GLock must be held from the first registration until the names are taken out again.
TNUXCriticalSection* GLock = nullptr;
TNUXMathExpression* GExpression = nullptr;
// Made by BindingProviderOwners on first need, not by the unit's start code. After the unit's end
// code it is null again, which is why a provider's destructor tests it.
TNUXComponentList* GProviderOwners = nullptr;
const TPYXBindingsSchemaAdapter GSchemaAdapter;

const UnicodeString SValue = u"Value";
const UnicodeString SCurrentValue = u"CurrentValue";
const UnicodeString SScrollDelta = u"ScrollDelta";
// Stands in both pins of a link that was stored without pin names. CheckLinks looks for it and
// replaces such a link by one link for each pin name the two sides share.
const UnicodeString SLegacyPin = u"!";

// Unregisters the variables however the evaluation ends.
struct TVariables {
    std::initializer_list<const UnicodeString*> Names;
    ~TVariables()
    {
        for (const UnicodeString* name : Names)
            GExpression->UnregisterFunctionOrVariable(*name);
    }
};

struct TLockGuard {
    TLockGuard() { GLock->Enter(); }
    ~TLockGuard() { GLock->Leave(); }
};

// Floats round half to even, Booleans give 1 or 0, text its integer value or
// else its length.
bool LinkResultToInteger(const Variant& AValue, Integer& AResult)
{
    // Numbers in text count first: "12" gives 12, while "abc" gives its length 3 and an empty text
    // 0. A double of 2.5 gives 2 and 3.5 gives 4. A value that cannot be converted gives false
    // instead of an exception.
    try {
        switch (AValue.VarType()) {
        case varBoolean: AResult = AValue.AsBoolean() ? 1 : 0; return true;
        case varDouble: AResult = Integer(Round(AValue.AsDouble())); return true;
        case varUString: {
            const UnicodeString s = AValue.AsString();
            if (!TryStrToInt(s, AResult))
                AResult = Integer(s.size());
            return true;
        }
        default: AResult = AValue.AsInteger(); return true;
        }
    } catch (const Exception&) {
        return false;
    }
}

UnicodeString ApplyFormatLine(const UnicodeString& AFormatLine, const UnicodeString& AText)
{
    // With the line "Vol: %v" and the text "7" the result is "Vol: 7". A line without %v replaces
    // the text altogether, and an empty line leaves it as it is.
    if (AFormatLine.empty())
        return AText;
    return StringReplace(AFormatLine, u"%v", AText, {rfReplaceAll});
}

UnicodeString TrimBelow33(const UnicodeString& s)
{
    // Cuts spaces and control characters, line ends included, from both ends and keeps those
    // inside. For a text of nothing else the two indexes meet and the result is empty.
    size_t first = 0, last = s.size();
    while (first < last && s[first] < 33)
        ++first;
    while (last > first && s[last - 1] < 33)
        --last;
    return s.substr(first, last - first);
}
} // namespace

// The lock and the evaluator must exist before the first expression is evaluated. The end code
// sets the pointers to null as it frees them, and it also frees the owner list that was made on
// demand.
const TUnit PYXBindingUnit{"PYX.Binding",
                           [] {
                               GLock = New<TNUXCriticalSection>();
                               GExpression = New<TNUXMathExpression>();
                               RegisterSchemaAdapter(&GSchemaAdapter);
                           },
                           [] {
                               FreeAndNil(GProviderOwners);
                               FreeAndNil(GExpression);
                               FreeAndNil(GLock);
                           }};

// --- Expressions ------------------------------------------------------------

TNUXCustomExpressionCompiler* TPYXExpression::CreateCompiler(Integer ADepth)
{
    return New<TPYXExpressionCompiller>(this, ADepth);
}

bool TPYXExpressionCompiller::ReadToken(const char16_t*& cursor, Integer& count, TNUXParserToken& token)
{
    if (!TNUXMathExpressionCompiler::ReadToken(cursor, count, token))
        return false;
    // Spaces after a function name are consumed with the name, so "name (x)" leaves the cursor on
    // the bracket just as "name(x)" does.
    if (token.TokenType == etkFunction)
        while (count > 0 && *cursor == u' ')
            ++cursor, --count;
    return true;
}

void TPYXBindingExpression::Evaluate(const UnicodeString& AExpression, Variant& AValue, const Variant* ACurrentValue)
{
    // Without an expression the provider's value passes through unchanged, and the shared lock is
    // not taken.
    if (AExpression.empty())
        return;
    TLockGuard lock;
    // The evaluator is given addresses, so it works on local copies: AValue itself is overwritten
    // with the result, and the caller's current value stays untouched.
    Variant value = AValue, current = ACurrentValue ? *ACurrentValue : Variant();
    // Declared after the lock and the copies, so it is destroyed before them: the names leave the
    // evaluator while the lock is still held and while the variables they point to still exist.
    TVariables variables{{&SCurrentValue, &SValue}};
    try {
        GExpression->RegisterVariable(SValue, &value);
        if (ACurrentValue)
            GExpression->RegisterVariable(SCurrentValue, &current);
        AValue = GExpression->Evaluate(AExpression);
    } catch (const Exception&) {
        // The provider's value stays.
    }
}

Double TPYXBindingExpression::EvaluateScroll(const UnicodeString& AExpression, const Variant& AValue,
                                             const Variant& AScrollDelta)
{
    // The default scroll is a plain addition: a value of 40 with a delta of 10 gives 50. If the
    // two cannot be added, the old value comes back, which means no movement.
    if (AExpression.empty()) {
        try {
            return VarAdd(AValue, AScrollDelta).AsDouble();
        } catch (const Exception&) {
            return AValue.AsDouble();
        }
    }
    TLockGuard lock;
    Variant value = AValue, delta = AScrollDelta;
    TVariables variables{{&SScrollDelta, &SValue}};
    try {
        GExpression->RegisterVariable(SScrollDelta, &delta);
        GExpression->RegisterVariable(SValue, &value);
        return GExpression->Evaluate(AExpression).AsDouble();
    } catch (const Exception&) {
        // A failing expression also gives the old value, so the slider or scroller stays where it
        // was.
        return AValue.AsDouble();
    }
}

// --- Providers --------------------------------------------------------------

void TPYXBindingClients::Remove(IPYXBindingClient* AClient)
{
    auto it = std::find(FItems.begin(), FItems.end(), AClient);
    if (it == FItems.end())
        return;
    // Enum walks by index. Erasing entry 1 while it is being called would move entry 2 into its
    // place, and the walk would go on at 2 and miss it. A null entry keeps the places fixed.
    if (FWalking > 0)
        *it = nullptr; // dropped when the walk ends
    else
        FItems.erase(it);
}

Integer TPYXBindingClients::Count() const
{
    // Entries nulled during a walk are still in the vector, so its size may be larger than the
    // number of clients.
    return Integer(std::count_if(FItems.begin(), FItems.end(), [](IPYXBindingClient* c) { return c != nullptr; }));
}

void TPYXBindingClients::Enum(const std::function<void(IPYXBindingClient*)>& AProc)
{
    // A counter and not a flag, because a client may start another walk from its callback. Only
    // the end of the outermost walk removes the null entries, and the destructor does so even when
    // a callback throws.
    struct TWalk {
        TPYXBindingClients* Self;
        TWalk(TPYXBindingClients* self) : Self(self) { ++Self->FWalking; }
        ~TWalk()
        {
            if (--Self->FWalking == 0)
                std::erase(Self->FItems, nullptr);
        }
    } walk(this);
    // The count is taken once, so clients that land beyond it during the walk are first called in
    // the next one. Each entry is read by index when its turn comes, since a callback may have
    // nulled it or made the vector move its storage.
    const size_t count = FItems.size();
    for (size_t i = 0; i < count; ++i)
        if (IPYXBindingClient* client = FItems[i])
            AProc(client);
}

void TPYXBindingClients::NotifyPinChanged(TComponent* ASender, const UnicodeString& APinName)
{
    Enum([&](IPYXBindingClient* client) { client->PinChanged(ASender, APinName); });
}

TNUXComponentList* BindingProviderOwners()
{
    if (!GProviderOwners)
        GProviderOwners = New<TNUXComponentList>(false);
    return GProviderOwners;
}

TPYXBindingProvider::TPYXBindingProvider(TComponent* AOwner) : FOwner(AOwner)
{
    if (FOwner)
        BindingProviderOwners()->Add(FOwner);
}

TPYXBindingProvider::~TPYXBindingProvider()
{
    // Registered services belong to the provider, except the owner component when it serves a pin
    // itself. Each entry is freed by itself, so a service object other than the owner may be
    // registered under one pin only.
    for (auto it = FServices.rbegin(); it != FServices.rend(); ++it)
        if (it->second != FOwner)
            Free(it->second);
    FServices.clear();
    if (FOwner && GProviderOwners)
        GProviderOwners->Remove(FOwner);
    Free(FClients);
}

bool TPYXBindingProvider::FindPin(const UnicodeString& APinName, size_t& AIndex) const
{
    // A binary search, which needs FServices sorted by this same comparison. AIndex is set on a
    // miss too, to the place where the name belongs: with pins "A" and "C", a search for "B" gives
    // false and index 1.
    auto it = std::lower_bound(FServices.begin(), FServices.end(), APinName, [](const auto& entry, const auto& name) {
        return WideCompare(entry.first, name, true) < 0;
    });
    AIndex = size_t(it - FServices.begin());
    return it != FServices.end() && WideCompare(it->first, APinName, true) == 0;
}

void TPYXBindingProvider::RegisterService(const UnicodeString& APinName, TObject* AService)
{
    size_t index;
    // Only the index matters here, as inserting at it keeps the list sorted. A name that is
    // already present gets its new entry in front of the old one, so lookups find the newer
    // service, while both stay in the list until the destructor.
    FindPin(APinName, index);
    FServices.insert(FServices.begin() + std::ptrdiff_t(index), {APinName, AService});
}

bool TPYXBindingProvider::GetService(const UnicodeString& APinName, const TGUID& AIID, void** AService)
{
    *AService = nullptr;
    size_t index;
    if (!FindPin(APinName, index))
        return false;
    // Services are kept as plain objects, so the interface is reached by a cast across the class.
    // An object without IUnknown counts as a missing service and gives false.
    auto* unknown = dynamic_cast<IUnknown*>(FServices[index].second);
    return unknown && unknown->QueryInterface(AIID, AService) == S_OK;
}

void TPYXBindingProvider::GetPins(TStrings* APins)
{
    for (const auto& entry : FServices)
        APins->Add(entry.first);
}

UnicodeString TPYXBindingProvider::PinByService(TObject* AService) const
{
    // A service under several pins is reported by the first of them in name order; an unknown one
    // gives an empty name.
    for (const auto& entry : FServices)
        if (entry.second == AService)
            return entry.first;
    return {};
}

void TPYXBindingProvider::ListenerAdd(IPYXBindingClient* AListener)
{
    // The list exists only while there are listeners. Links call this once each, so a binding set
    // with two links to this provider arrives here twice, and ListenerRemove is likewise called
    // once for each link.
    if (!FClients)
        FClients = New<TPYXBindingClients>();
    FClients->Add(AListener);
    ListenersChanged();
}

void TPYXBindingProvider::ListenerRemove(IPYXBindingClient* AListener)
{
    if (!FClients)
        return;
    FClients->Remove(AListener);
    // A list that a notification walks is freed when the walk ends.
    if (FClients->Count() == 0 && !FClients->Walking())
        FreeAndNil(FClients);
    ListenersChanged();
}

void TPYXBindingProvider::NotifyPinChanged(const UnicodeString& APinName)
{
    if (!FClients)
        return;
    // A callback may remove the last listener, but ListenerRemove keeps a list that is being
    // walked, so this pointer stays good until the walk is over. The freeing it put off is done
    // below; a nested notification leaves that to the outer one.
    TPYXBindingClients* clients = FClients;
    clients->NotifyPinChanged(FOwner, APinName);
    if (FClients == clients && !clients->Walking() && clients->Count() == 0)
        FreeAndNil(FClients);
}

void TPYXBindingProvider::NotifyPinChanged()
{
    // The names are copied first, because a listener may cause services to be registered, which
    // would break an iteration over FServices.
    std::vector<UnicodeString> pins;
    for (const auto& entry : FServices)
        pins.push_back(entry.first);
    for (const UnicodeString& pin : pins)
        NotifyPinChanged(pin);
}

// The property is looked up once, and a missing one stops the construction. The reading methods
// can therefore use FPropInfo without a test. Only public and published properties are found.
TPYXBindingProviderCustomPropertyBasedService::TPYXBindingProviderCustomPropertyBasedService(
    TObject* AOwner, const UnicodeString& APropName)
    : FOwner(AOwner), FPropInfo(GetPropInfo(AOwner->ClassType(), APropName, {mvPublic, mvPublished}))
{
    if (!FPropInfo)
        throw EArgumentException(
            Format(u"Cannot register service because of the \"%s\" property was not found", {APropName}));
}

bool TPYXBindingProviderBooleanPropertyBasedService::DataGetAsBoolean() { return GetOrdProp(FOwner, FPropInfo) != 0; }

Integer TPYXBindingProviderIntegerPropertyBasedService::DataGetAsInteger()
{
    return Integer(GetOrdProp(FOwner, FPropInfo));
}

// --- Links ------------------------------------------------------------------

TPYXBindingLink::TPYXBindingLink(TPersistent* AOwner) : FOwner(dynamic_cast<TPYXCustomBindings*>(AOwner)) {}

void TPYXBindingLink::BeforeDestruction()
{
    // The owner is told nothing: it is deleting the link.
    FDestroying = true;
    // Clearing the source takes the owner off the provider's listeners and unbinds the free
    // notification that refers to this link. FDestroying has to be set by now, because SetSource
    // ends in Changed.
    SetSource(nullptr);
    TNUXUnknownPersistent::BeforeDestruction();
}

void TPYXBindingLink::Assign(TPersistent* ASource)
{
    auto* link = dynamic_cast<TPYXBindingLink*>(ASource);
    if (!link) {
        TNUXUnknownPersistent::Assign(ASource);
        return;
    }
    SetExpression(link->FExpression);
    SetSource(link->FSource);
    SetSourcePin(link->FSourcePin);
    SetTargetPin(link->FTargetPin);
    SetTextFormat(link->FTextFormat);
}

// LinksChanged runs the legacy check, and a lone link with "!" in both pins is deleted there, from
// inside this very call.
void TPYXBindingLink::Changed()
{
    if (FOwner && !FDestroying)
        FOwner->LinksChanged(); // may free this link: nothing may follow
}

void TPYXBindingLink::SetExpression(const UnicodeString& AValue)
{
    if (FExpression == AValue)
        return;
    FExpression = AValue;
    Changed();
}

// A pin name or format set before there is a source is only stored, since a link without a source
// gives no value. LinkAdd uses this: it sets the pins first, and the one report comes with the
// source.
void TPYXBindingLink::SetPinText(UnicodeString& AField, const UnicodeString& AValue, bool ANeedsSource)
{
    if (AField == AValue)
        return;
    AField = AValue;
    if (!ANeedsSource || FSource)
        Changed();
}

void TPYXBindingLink::SetSourcePin(const UnicodeString& AValue) { SetPinText(FSourcePin, AValue, true); }
void TPYXBindingLink::SetTargetPin(const UnicodeString& AValue) { SetPinText(FTargetPin, AValue, true); }
void TPYXBindingLink::SetTextFormat(const UnicodeString& AValue) { SetPinText(FTextFormat, AValue, true); }

void TPYXBindingLink::SetSource(TComponent* AValue)
{
    if (FSource == AValue)
        return;
    // The old source is left completely before the new one is taken: first the owner's listener
    // entry, while FSource still points to the provider, then the free notification.
    if (FSource) {
        TComPtr<IPYXBindingProvider> provider;
        if (FOwner && Supports(FSource, provider))
            provider->ListenerRemove(FOwner);
        TNUXObjectLinks::UnbindFreeNotify(this);
        FSource = nullptr;
    }
    // A source need not be a provider. One that is not is still kept and watched for its
    // destruction, but it sends no pin changes and GetService finds nothing on it.
    if (AValue) {
        FSource = AValue;
        TNUXObjectLinks::BindFreeNotify(FSource, this);
        TComPtr<IPYXBindingProvider> provider;
        if (FOwner && Supports(FSource, provider))
            provider->ListenerAdd(FOwner);
    }
    Changed();
}

void TPYXBindingLink::Removing(TObject* AObject)
{
    // The source is being destroyed. Dropping it through SetSource undoes the listening as well
    // and refreshes the owner; without this FSource would point to freed memory.
    if (AObject == FSource)
        SetSource(nullptr);
}

bool TPYXBindingLink::GetService(const UnicodeString& ATargetPin, const TGUID& AIID, void** AService)
{
    *AService = nullptr;
    TComPtr<IPYXBindingProvider> provider;
    if (!FSource || !Supports(FSource, provider))
        return false;
    // An empty source pin means the same name on both sides: for the target pin "Value" the
    // provider is asked for "Value".
    return provider->GetService(FSourcePin.empty() ? ATargetPin : FSourcePin, AIID, AService);
}

bool TPYXBindingLink::ReadBoolean(const UnicodeString& APinName, const Variant* ACurrentValue, Variant& AValue)
{
    TComPtr<IPYXBindingServiceDataBoolean> data;
    TComPtr<IPYXBindingServiceAccessibility> accessibility;
    // Boolean data comes first, and the accessibility of the service stands in when there is none.
    // The value is stored as the number 1 or 0, so that is what an expression sees.
    if (GetService(APinName, data))
        AValue = ShortInt(data->DataGetAsBoolean() ? 1 : 0);
    else if (GetService(APinName, accessibility))
        AValue = ShortInt(accessibility->IsAccessible() ? 1 : 0);
    else
        return false;
    TPYXBindingExpression::Evaluate(FExpression, AValue, ACurrentValue);
    return true;
}

bool TPYXBindingLink::ReadInteger(const UnicodeString& APinName, const Variant* ACurrentValue, Variant& AValue)
{
    TComPtr<IPYXBindingServiceDataInteger> data;
    // False means that the pin has no integer service. An expression that fails still leads to
    // true, with the provider's own number.
    if (!GetService(APinName, data))
        return false;
    AValue = data->DataGetAsInteger();
    TPYXBindingExpression::Evaluate(FExpression, AValue, ACurrentValue);
    return true;
}

bool TPYXBindingLink::ReadText(const UnicodeString& APinName, const UnicodeString& AFormatLine, UnicodeString& AValue)
{
    TComPtr<IPYXBindingServiceDataTextEx> textEx;
    TComPtr<IPYXBindingServiceDataText> text;
    Variant value;
    // An extended text service formats by itself: it gets the caller's line, or the link's
    // TextFormat when that is empty, and nothing is formatted afterwards. A plain text service
    // goes through the expression first and then through the caller's line alone; TextFormat plays
    // no part there.
    if (GetService(APinName, textEx)) {
        UnicodeString s;
        textEx->DataGetAsTextEx(AFormatLine.empty() ? FTextFormat : AFormatLine, s);
        value = s;
        TPYXBindingExpression::Evaluate(FExpression, value);
        AValue = VarToStr(value);
        return true;
    }
    if (!GetService(APinName, text))
        return false;
    UnicodeString s;
    text->DataGetAsText(s);
    value = s;
    TPYXBindingExpression::Evaluate(FExpression, value);
    // An expression may give a result that has no text form. The text as the provider gave it is
    // then formatted instead.
    try {
        AValue = ApplyFormatLine(AFormatLine, VarToStr(value));
    } catch (const Exception&) {
        AValue = ApplyFormatLine(AFormatLine, s);
    }
    return true;
}

bool TPYXBindingLink::DataGetAsBoolean(const UnicodeString& APinName, bool& AValue)
{
    Variant value;
    UnicodeString text;
    // Tries Boolean, integer and then text, and takes the first kind that the pin serves. The test
    // for zero comes after the expression and the rounding: 0.4 becomes 0 and so false, the text
    // "abc" becomes 3 and so true, and an empty text is false.
    if (!ReadBoolean(APinName, nullptr, value) && !ReadInteger(APinName, nullptr, value)) {
        if (!ReadText(APinName, {}, text))
            return false;
        value = text;
    }
    Integer i;
    if (!LinkResultToInteger(value, i))
        return false;
    AValue = i != 0;
    return true;
}

bool TPYXBindingLink::DataGetAsInteger(const UnicodeString& APinName, Integer& AValue)
{
    Variant value;
    UnicodeString text;
    // The same chain as for Booleans but with integers first, so a pin that serves both kinds
    // gives its number and not just 1 or 0.
    if (!ReadInteger(APinName, nullptr, value) && !ReadBoolean(APinName, nullptr, value)) {
        if (!ReadText(APinName, {}, text))
            return false;
        value = text;
    }
    return LinkResultToInteger(value, AValue);
}

bool TPYXBindingLink::DataGetAsInteger(const UnicodeString& APinName, const Variant& ACurrentValue, Integer& AValue)
{
    Variant value;
    UnicodeString text;
    // The current value reaches the expression only for numbers and Booleans; for a text pin the
    // expression is evaluated without it.
    if (!ReadInteger(APinName, &ACurrentValue, value) && !ReadBoolean(APinName, &ACurrentValue, value)) {
        if (!ReadText(APinName, {}, text))
            return false;
        value = text;
    }
    return LinkResultToInteger(value, AValue);
}

bool TPYXBindingLink::DataGetAsText(const UnicodeString& APinName, const UnicodeString& AFormatLine,
                                    UnicodeString& AValue)
{
    if (ReadText(APinName, AFormatLine, AValue))
        return true;
    // No text service, so the number is turned into text: 7 with the line "%v dB" gives "7 dB". A
    // Boolean shows as 1 or 0 unless the expression makes something else of it.
    Variant value;
    if (!ReadInteger(APinName, nullptr, value) && !ReadBoolean(APinName, nullptr, value))
        return false;
    try {
        AValue = ApplyFormatLine(AFormatLine, VarToStr(value));
    } catch (const Exception&) {
        return false;
    }
    return true;
}

UnicodeString TPYXBindingLink::ToString() const
{
    // A link without a source prints as nothing. Otherwise the first line has the form "Text <->
    // Player.Title", followed by the expression and the format line if they are set.
    if (!FSource)
        return {};
    UnicodeString s = Format(u"%s <-> %s.%s\r\n", {FTargetPin, FSource->Name(), FSourcePin});
    if (!FExpression.empty())
        s += Format(u"      Expression: %s\r\n", {FExpression});
    if (!FTextFormat.empty())
        s += Format(u"      Format Line: %s\r\n", {FTextFormat});
    return TrimBelow33(s);
}

// --- Binding sets -----------------------------------------------------------

TPYXCustomBindings::TPYXCustomBindings(TObject* AOwner) : FOwner(AOwner) {}

void TPYXCustomBindings::BeforeDestruction()
{
    // This lock is never released, so no EndUpdate during the destruction can bring the count to
    // zero and start a refresh on a set that is going away.
    ++FChangeLockCount;
    FreeCachedServices();
    while (!FLinks.empty()) {
        // Each link leaves the list before it is freed. Its own BeforeDestruction then takes this
        // set off the listeners of its source, so that no provider keeps a pointer to the set.
        TPYXBindingLink* link = FLinks.back();
        FLinks.pop_back();
        Free(link);
    }
    TNUXUnknownPersistent::BeforeDestruction();
}

HRESULT TPYXCustomBindings::QueryInterface(const TGUID& AIID, void** AObj)
{
    // Interfaces the set does not have are asked of its owner, so a client in a provider's list
    // can answer for its control. EnumSearchEdits relies on this to get from a binding set to the
    // search edit.
    if (GetInterface(AIID, AObj))
        return S_OK;
    auto* owner = dynamic_cast<IUnknown*>(FOwner);
    return owner ? owner->QueryInterface(AIID, AObj) : E_NOINTERFACE;
}

void TPYXCustomBindings::Assign(TPersistent* ASource)
{
    auto* source = dynamic_cast<TPYXCustomBindings*>(ASource);
    if (!source) {
        TNUXUnknownPersistent::Assign(ASource);
        return;
    }
    // Clearing, adding and copying each report changes; the lock joins them into one refresh at
    // the end. It is released on an exception too, or the set would never refresh again.
    BeginUpdate();
    try {
        LinksClear();
        for (TPYXBindingLink* link : std::vector<TPYXBindingLink*>(source->FLinks))
            LinkAdd()->Assign(link);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TPYXCustomBindings::BeginUpdate() { ++FChangeLockCount; }

void TPYXCustomBindings::EndUpdate()
{
    // Only the outermost EndUpdate refreshes. One without a matching BeginUpdate does nothing, so
    // the count cannot fall below zero.
    if (FChangeLockCount > 0 && --FChangeLockCount == 0)
        FullRefresh();
}

void TPYXCustomBindings::LinksChanged()
{
    BeginUpdate();
    try {
        // Replacing a legacy link changes the links again and comes back here. That ends by
        // itself, since the new links carry real pin names, and the lock makes one refresh of it
        // all. The refresh also follows when there was nothing to replace.
        TPYXBindingLegacyHelper::CheckLinks(this);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

TPYXBindingLink* TPYXCustomBindings::LinkAdd()
{
    auto* link = New<TPYXBindingLink>(this);
    FLinks.push_back(link);
    LinksChanged();
    return link;
}

TPYXBindingLink* TPYXCustomBindings::LinkAdd(TComponent* ASource, const UnicodeString& ASourcePin,
                                             const UnicodeString& ATargetPin)
{
    // Pins go in before the source, while the link still keeps quiet about them. EndUpdate
    // refreshes even for a null source, when SetSource returns at once and reports nothing.
    BeginUpdate();
    auto* link = New<TPYXBindingLink>(this);
    FLinks.push_back(link);
    link->SetSourcePin(ASourcePin);
    link->SetTargetPin(ATargetPin);
    link->SetSource(ASource);
    EndUpdate();
    return link;
}

TPYXBindingLink* TPYXCustomBindings::LinkAdd(const UnicodeString& ASourceName, const UnicodeString& ASourcePin,
                                             const UnicodeString& ATargetPin)
{
    // The list holds the owners of the providers that exist now, so a source can be found by name
    // only after its provider was made.
    return LinkAdd(BindingProviderOwners()->Find(ASourceName), ASourcePin, ATargetPin);
}

bool TPYXCustomBindings::LinkDelete(TPYXBindingLink* ALink)
{
    // A link of another set is not found here, and so it is neither freed nor changed.
    auto it = std::find(FLinks.begin(), FLinks.end(), ALink);
    if (it == FLinks.end())
        return false;
    FLinks.erase(it);
    // The link is already out of the list, so no lookup can meet it while it is freed. The lock
    // puts the refresh off until the link is gone.
    BeginUpdate();
    Free(ALink);
    LinksChanged();
    EndUpdate();
    return true;
}

bool TPYXCustomBindings::LinkDelete(Integer AIndex)
{
    return AIndex >= 0 && AIndex < LinkCount() && LinkDelete(FLinks[size_t(AIndex)]);
}

void TPYXCustomBindings::LinksClear()
{
    // An already empty set reports no change and causes no refresh of its own.
    if (FLinks.empty())
        return;
    BeginUpdate();
    while (!FLinks.empty()) {
        TPYXBindingLink* link = FLinks.back();
        FLinks.pop_back();
        Free(link);
    }
    LinksChanged();
    EndUpdate();
}

bool TPYXCustomBindings::LinkFind(const UnicodeString& APinName, TPYXBindingLink*& ALink) const
{
    // Names are compared without regard to case, and the first match in list order wins: a second
    // link to the same target pin is not read. ALink is null after a miss.
    for (TPYXBindingLink* link : FLinks) {
        if (WideSameText(link->TargetPin(), APinName)) {
            ALink = link;
            return true;
        }
    }
    ALink = nullptr;
    return false;
}

bool TPYXCustomBindings::LinkIsAssigned(const UnicodeString& APinName) const
{
    TPYXBindingLink* link;
    return LinkFind(APinName, link);
}

// An index out of range throws here, a negative one too since it turns into a huge unsigned
// number. LinkDelete gives false for the same index.
TPYXBindingLink* TPYXCustomBindings::GetLink(Integer AIndex) const { return FLinks.at(size_t(AIndex)); }
Integer TPYXCustomBindings::LinkCount() const { return Integer(FLinks.size()); }

bool TPYXCustomBindings::Contains(const TPYXBindingLink* ALink) const
{
    // Compares addresses without touching the link, so it may be asked about a link that has been
    // freed. PinChanged depends on that.
    return std::find(FLinks.begin(), FLinks.end(), ALink) != FLinks.end();
}

bool TPYXCustomBindings::DataGetAsBoolean(const UnicodeString& APinName, bool& AValue)
{
    TPYXBindingLink* link;
    return LinkFind(APinName, link) && link->DataGetAsBoolean(APinName, AValue);
}

bool TPYXCustomBindings::DataGetAsInteger(const UnicodeString& APinName, Integer& AValue)
{
    TPYXBindingLink* link;
    return LinkFind(APinName, link) && link->DataGetAsInteger(APinName, AValue);
}

bool TPYXCustomBindings::DataGetAsInteger(const UnicodeString& APinName, const Variant& ACurrentValue,
                                          Integer& AValue)
{
    TPYXBindingLink* link;
    return LinkFind(APinName, link) && link->DataGetAsInteger(APinName, ACurrentValue, AValue);
}

bool TPYXCustomBindings::DataGetAsText(const UnicodeString& APinName, UnicodeString& AValue)
{
    return DataGetAsText(APinName, {}, AValue);
}

bool TPYXCustomBindings::DataGetAsText(const UnicodeString& APinName, const UnicodeString& AFormatLine,
                                       UnicodeString& AValue)
{
    TPYXBindingLink* link;
    return LinkFind(APinName, link) && link->DataGetAsText(APinName, AFormatLine, AValue);
}

bool TPYXCustomBindings::DataGetAsBooleanDef(const UnicodeString& APinName, bool ADefault)
{
    bool value;
    return DataGetAsBoolean(APinName, value) ? value : ADefault;
}

Integer TPYXCustomBindings::DataGetAsIntegerDef(const UnicodeString& APinName, Integer ADefault)
{
    Integer value;
    return DataGetAsInteger(APinName, value) ? value : ADefault;
}

UnicodeString TPYXCustomBindings::DataGetAsTextDef(const UnicodeString& APinName, const UnicodeString& AFormatLine)
{
    UnicodeString value;
    return DataGetAsText(APinName, AFormatLine, value) ? value : UnicodeString();
}

bool TPYXCustomBindings::GetService(const UnicodeString& APinName, const TGUID& AIID, void** AService)
{
    TPYXBindingLink* link;
    return GetService(APinName, AIID, AService, link);
}

bool TPYXCustomBindings::GetService(const UnicodeString& APinName, const TGUID& AIID, void** AService,
                                    TPYXBindingLink*& ALink)
{
    *AService = nullptr;
    // ALink is filled as soon as the pin has a link, even if its source does not offer the service
    // and the result is false.
    return LinkFind(APinName, ALink) && ALink->GetService(APinName, AIID, AService);
}

namespace {
// The service as its IUnknown: the interface pointer itself is not one.
template <Interface I>
bool GetBindingsServiceAs(TPYXCustomBindings* ABindings, const UnicodeString& APinName, TPYXBindingLink*& ALink,
                          TComPtr<IUnknown>& AService)
{
    void* p = nullptr;
    if (!ABindings->GetService(APinName, I::IID, &p, ALink))
        return false;
    AService.Attach(static_cast<IUnknown*>(static_cast<I*>(p)));
    return true;
}
} // namespace

bool TPYXCustomBindings::GetServiceAction(const UnicodeString& APinName, TPYXBindingLink*& ALink,
                                          TComPtr<IUnknown>& AService)
{
    return GetBindingsServiceAs<IPYXBindingServiceAction>(this, APinName, ALink, AService) ||
           GetBindingsServiceAs<IPYXBindingServiceActionScroll>(this, APinName, ALink, AService) ||
           GetBindingsServiceAs<IPYXBindingServiceActionSlider>(this, APinName, ALink, AService);
}

bool TPYXCustomBindings::HasServiceAction(const UnicodeString& APinName)
{
    TPYXBindingLink* link;
    TComPtr<IUnknown> service;
    return GetServiceAction(APinName, link, service);
}

bool TPYXCustomBindings::ActionIsAssigned() { return HasServiceAction(u"Action") || HasServiceAction(u"ActionOnHold"); }

bool TPYXCustomBindings::ActionExecute(const UnicodeString& APinName)
{
    TPYXBindingLink* link;
    TComPtr<IUnknown> service;
    if (!GetServiceAction(APinName, link, service))
        return false;
    TComPtr<IPYXBindingServiceAction> action;
    TComPtr<IPYXBindingServiceActionSlider> slider;
    TComPtr<IPYXBindingServiceActionScroll> scroll;
    // The service was found as one of three kinds, but it is asked again here and may have more
    // than one. A plain action wins, then the slider, then the scroller.
    if (Supports(service.Get(), action)) {
        action->Execute();
    } else if (Supports(service.Get(), slider)) {
        // Without an expression the progress moves by one small change: 0.5 with a small change of
        // 0.1 becomes 0.6. With one, the expression alone decides where it goes.
        slider->SetProgress(Single(TPYXBindingExpression::EvaluateScroll(
            link->Expression(), Double(slider->GetProgress()), Double(slider->GetProgressSmallChange()))));
    } else if (Supports(service.Get(), scroll)) {
        Integer a, b, c, step, position;
        // Only the step and the position are used here. A position of 40 with a step of 10 is set
        // to 50 when the link has no expression.
        scroll->ScrollInfoGet(a, b, c, step, position);
        Double moved = TPYXBindingExpression::EvaluateScroll(link->Expression(), position, step);
        try {
            position = Integer(Round(moved));
        } catch (const EMathError&) {
            // An expression that leaves the integers keeps the position.
        }
        scroll->ScrollInfoSet(position);
    }
    return true;
}

bool TPYXCustomBindings::GetAccessibility(bool& AValue)
{
    // The pin made for this purpose comes first; failing that, the service on the "Action" pin is
    // asked whether it is accessible. The result tells "not accessible", true with AValue false,
    // from "nothing known", false with AValue false.
    if (DataGetAsBoolean(u"Accessibility", AValue))
        return true;
    TPYXBindingLink* link;
    TComPtr<IUnknown> service;
    TComPtr<IPYXBindingServiceAccessibility> accessibility;
    if (GetServiceAction(u"Action", link, service) && Supports(service.Get(), accessibility)) {
        AValue = accessibility->IsAccessible();
        return true;
    }
    AValue = false;
    return false;
}

bool TPYXCustomBindings::GetServiceMenu(TComPtr<IPYXBindingServiceMenu>& AService)
{
    // A menu bound on purpose comes before the one that the service on the "Action" pin may offer.
    return GetService(u"ContextMenu", AService) || GetService(u"Action", AService);
}

UnicodeString TPYXCustomBindings::ToString() const
{
    UnicodeString s;
    for (const TPYXBindingLink* link : FLinks)
        s += link->ToString() + u"\r\n";
    return TrimBelow33(s);
}

void TPYXCustomBindings::PinChanged(TComponent* ASender, const UnicodeString& APinName)
{
    // Refresh handlers may add, delete or re-source links: each link is
    // checked again when its turn comes.
    const std::vector<TPYXBindingLink*> links = FLinks;
    for (TPYXBindingLink* link : links) {
        // Contains must stay the first test: the link may have been freed by an earlier refresh in
        // this loop, and the other tests read from it.
        if (!Contains(link) || link->Source() != ASender || !WideSameText(link->SourcePin(), APinName))
            continue;
        // The name is copied because the refresh may free the link that holds it.
        RefreshPin(UnicodeString(link->TargetPin()));
    }
}

void TPYXCustomBindings::FullRefresh()
{
    // A refresh asked for by a handler during a refresh is dropped, which also keeps two sets of
    // handlers from running inside each other.
    if (FIsRefreshing)
        return;
    FIsRefreshing = true;
    struct TFinally {
        TPYXCustomBindings* Self;
        ~TFinally()
        {
            // The flag falls only after the services are set up, so link changes made there start
            // no new refresh. Both steps happen even when a handler throws.
            Self->ServicesInitialize();
            Self->FIsRefreshing = false;
        }
    } finally{this};
    FreeCachedServices();
    // The names are gathered before any handler runs, so handlers are free to change the pins.
    // Pins flagged PYXPinNoFullRefresh are left out and refreshed only when their source reports a
    // change.
    std::vector<UnicodeString> pins;
    EnumPins([&](const UnicodeString& pin, Integer flags) {
        if (!(flags & PYXPinNoFullRefresh))
            pins.push_back(pin);
    });
    for (const UnicodeString& pin : pins)
        RefreshPin(pin);
}

namespace {

// Pin names are few and the same for every control of a class: each is kept
// once for the whole program.
struct TPinNameHash {
    using is_transparent = void;
    // Hashes a view, and is_transparent lets the set be searched with one, so no UnicodeString is
    // built for a name that is already there.
    size_t operator()(std::u16string_view AName) const { return std::hash<std::u16string_view>{}(AName); }
};

// Pins are registered by their literals: each thread keeps the shared name it
// found for a text's address, so a control's registrations skip the lock and
// the hash of the text. The texts are compared, so a view of any other text
// at a known address is looked up as before.
class TKnownPinTexts {
public:
    const UnicodeString* Find(std::u16string_view AName) const
    {
        // Starts at the slot of the address and goes on, around the end if need be, until a slot
        // is empty. It would not stop in a full table, which is why Add limits the filling.
        for (size_t i = SlotOf(AName.data()); FSlots[i].Text; i = (i + 1) % FSlots.size())
            if (FSlots[i].Text == AName.data() && FSlots[i].Name->size() == AName.size() &&
                std::memcmp(FSlots[i].Name->data(), AName.data(), AName.size() * sizeof(char16_t)) == 0)
                return FSlots[i].Name;
        return nullptr;
    }

    void Add(std::u16string_view AName, const UnicodeString* AShared)
    {
        // Half full at most, so that a search meets an empty slot soon.
        if (++FCount > FSlots.size() / 2) {
            // Of the 512 slots at most 256 are used; the 257th text empties the table and becomes
            // its first entry. Only the shortcut is lost: the shared names live elsewhere, and the
            // next search for a text adds it again.
            FSlots.fill({});
            FCount = 1;
        }
        size_t i = SlotOf(AName.data());
        while (FSlots[i].Text)
            i = (i + 1) % FSlots.size();
        FSlots[i] = {AName.data(), AShared};
    }

private:
    static constexpr int SlotBits = 9;
    static size_t SlotOf(const char16_t* AText)
    {
        // The multiplication spreads nearby addresses, and the shift by 55 keeps the upper 9 bits
        // of the product, a number from 0 to 511. The table's size comes from the same SlotBits,
        // so the index is in range.
        return size_t(uint64_t(reinterpret_cast<uintptr_t>(AText)) * 0x9E3779B97F4A7C15u >> (64 - SlotBits));
    }

    struct TSlot {
        const char16_t* Text = nullptr;
        const UnicodeString* Name = nullptr;
    };
    std::array<TSlot, size_t(1) << SlotBits> FSlots;
    size_t FCount = 0;
};

const UnicodeString* SharedPinName(std::u16string_view AName)
{
    thread_local TKnownPinTexts known;
    if (const UnicodeString* name = known.Find(AName))
        return name;
    static std::mutex lock;
    // The set is never deleted, and an unordered_set does not move its elements when it grows. The
    // pointers handed out, in FPins and in each thread's table, therefore stay good to the end of
    // the program.
    static auto* names = new std::unordered_set<UnicodeString, TPinNameHash, std::equal_to<>>;
    const UnicodeString* name;
    {
        // The lock covers the shared set only; the table of known texts belongs to the thread and
        // is filled after the lock is released.
        std::lock_guard guard(lock);
        auto found = names->find(AName);
        name = &*(found != names->end() ? found : names->emplace(AName).first);
    }
    known.Add(AName, name);
    return name;
}

} // namespace

void TPYXBindings::RegisterClientPins()
{
    // FPinsClient is cleared before the client registers its pins, because each RegisterPin comes
    // back through FindPin and PinsNeeded while this call is still running. The client must not be
    // null here.
    TPYXBindingClient* client = std::exchange(FPinsClient, nullptr);
    client->RegisterPins();
    // The room left for more is given back.
    FPins.shrink_to_fit();
}

std::vector<TPYXBindings::TPinInfo>::iterator TPYXBindings::FindPin(std::u16string_view APinName)
{
    PinsNeeded();
    // Comparing the sizes first turns most other names away before their text is read. The
    // iterator is good only until the next pin is added or removed.
    return std::find_if(FPins.begin(), FPins.end(), [&](const TPinInfo& pin) {
        return pin.Name->size() == APinName.size() && SameTextAscii(*pin.Name, APinName);
    });
}

void TPYXBindings::SetPin(std::u16string_view APinName, TPinInfo AInfo)
{
    auto it = FindPin(APinName);
    // Registering a known name again replaces its flags and handler but keeps its place and its
    // shared name, so the order of refreshing stays that of the first registration.
    if (it != FPins.end()) {
        AInfo.Name = it->Name;
        *it = AInfo;
        return;
    }
    AInfo.Name = SharedPinName(APinName);
    // Room for a control's own pins at once: what is left is given back once they are in.
    if (FPins.empty())
        FPins.reserve(16);
    FPins.push_back(AInfo);
}

void TPYXBindings::RegisterPin(std::u16string_view APinName, Integer AFlags)
{
    TPinInfo info;
    info.Flags = AFlags;
    SetPin(APinName, info);
}

void TPYXBindings::RegisterPin(std::u16string_view APinName, Integer AFlags, TPinMethod AMethod)
{
    TPinInfo info;
    info.Flags = AFlags;
    // A null method still registers the pin with its flags. Call and Target belong together:
    // Target is a bare method pointer, and Call tells RefreshPin which kind of handler to make of
    // it.
    if (AMethod) {
        info.Call = TPinCall::Method;
        info.Target = AMethod.Method();
    }
    SetPin(APinName, info);
}

void TPYXBindings::RegisterPin(std::u16string_view APinName, Integer AFlags, TNotifyEvent AEvent)
{
    TPinInfo info;
    info.Flags = AFlags;
    if (AEvent) {
        info.Call = TPinCall::Event;
        info.Target = AEvent.Method();
    }
    SetPin(APinName, info);
}

void TPYXBindings::RegisterPin(std::u16string_view APinName, const UnicodeString& APropName, Integer AFlags)
{
    const TPropInfo* prop = Owner() ? GetPropInfo(Owner()->ClassType(), APropName, {mvPublic, mvPublished}) : nullptr;
    // Without an owner there is no class to search, so that case ends here as well. Both
    // exceptions of this method come before SetPin, so a failed registration leaves the pins as
    // they were.
    if (!prop)
        throw ENotSupportedException(Format(u"The %s was not found in Owner class", {APropName}));
    TPinInfo info;
    info.Flags = AFlags;
    info.PropInfo = prop;
    info.Call = TPinCall::Handler;
    const TTypeInfo* type = prop->PropType;
    // The handler follows from the property's type. Among enumerations only Boolean is accepted.
    // Float properties share the integer handlers and so receive whole numbers; PYXPinCurrentValue
    // picks the one that also gives the expression the property's present value.
    if (type->Kind == tkEnumeration && type->Name == u"Boolean")
        info.Target = TPinChangeHandler(this, &TPYXBindings::HandleBoolean).Method();
    else if (type->Kind == tkInteger || type->Kind == tkInt64 || type->Kind == tkFloat)
        info.Target = (AFlags & PYXPinCurrentValue
                           ? TPinChangeHandler(this, &TPYXBindings::HandleIntegerWithCurrentValue)
                           : TPinChangeHandler(this, &TPYXBindings::HandleInteger))
                          .Method();
    else
        throw ENotSupportedException(Format(u"Handler for the %s was not registered", {APropName}));
    SetPin(APinName, info);
}

void TPYXBindings::UnregisterPin(const UnicodeString& APinName)
{
    // Pins that the client has yet to register must be in first, or the one removed here would be
    // added afterwards.
    PinsNeeded();
    std::erase_if(FPins, [&](const TPinInfo& pin) { return SameTextAscii(*pin.Name, APinName); });
}

void TPYXBindings::RefreshPin(const UnicodeString& APinName)
{
    auto it = FindPin(APinName);
    TPYXBindingLink* link;
    // A pin without a link is left alone, so its property keeps the value it has instead of being
    // reset.
    if (it == FPins.end() || !LinkFind(APinName, link))
        return;
    // Adding a pin may move the vector's storage, after which the iterator would point to freed
    // memory; the copy does not depend on it.
    const TPinInfo info = *it; // the handlers may register pins
    switch (info.Call) {
    case TPinCall::Handler: TPinChangeHandler(info.Target)(info.PropInfo, link); break;
    case TPinCall::Event: TNotifyEvent(info.Target)(Contains(link) ? link->Source() : nullptr); break;
    case TPinCall::Method: TPinMethod(info.Target)(); break;
    case TPinCall::None: break;
    }
}

void TPYXBindings::EnumPins(const TPYXBindingsEnumProc& AProc)
{
    PinsNeeded();
    // A copy, so that AProc may register or remove pins. The names in it are shared ones and
    // outlive the entries.
    const auto pins = FPins;
    for (const TPinInfo& pin : pins)
        AProc(*pin.Name, pin.Flags);
}

void TPYXBindings::WriteInteger(const TPropInfo* APropInfo, Integer AValue)
{
    if (APropInfo->PropType->Kind == tkFloat)
        SetFloatProp(Owner(), APropInfo, AValue);
    else
        SetOrdProp(Owner(), APropInfo, AValue);
}

void TPYXBindings::HandleBoolean(const TPropInfo* APropInfo, TPYXBindingLink* ALink)
{
    bool value;
    // When the link gives no value the property is not written. The two integer handlers keep to
    // the same rule.
    if (ALink->DataGetAsBoolean(ALink->TargetPin(), value))
        SetOrdProp(Owner(), APropInfo, value ? 1 : 0);
}

void TPYXBindings::HandleInteger(const TPropInfo* APropInfo, TPYXBindingLink* ALink)
{
    Integer value;
    if (ALink->DataGetAsInteger(ALink->TargetPin(), value))
        WriteInteger(APropInfo, value);
}

void TPYXBindings::HandleIntegerWithCurrentValue(const TPropInfo* APropInfo, TPYXBindingLink* ALink)
{
    // In a full refresh the current value counts as 0, so an expression that adds to it does not
    // pile up. With "CurrentValue + Value", a property of 10 and a value of 3, a single pin change
    // writes 13, but a full refresh writes 3.
    Variant current = 0;
    if (!IsRefreshing())
        current = APropInfo->PropType->Kind == tkFloat ? Variant(GetFloatProp(Owner(), APropInfo))
                                                       : Variant(GetOrdProp(Owner(), APropInfo));
    Integer value;
    if (ALink->DataGetAsInteger(ALink->TargetPin(), current, value))
        WriteInteger(APropInfo, value);
}

// --- Clients ----------------------------------------------------------------

TPYXBindingClient::TPYXBindingClient(TComponent* AOwner) : TNUXComponent(AOwner) {}

TPYXBindingClient::~TPYXBindingClient() { Free(FBindings); }

void TPYXBindingClient::AfterConstruction()
{
    FBindings = CreateBindings();
    TNUXComponent::AfterConstruction();
    // Only notes the client. Its RegisterPins runs later, through RegisterClientPins, when the
    // pins are first needed.
    FBindings->RegisterPinsOnNeed(this);
}

TPYXBindings* TPYXBindingClient::CreateBindings() { return New<TPYXBindings>(this); }

// --- Legacy links and storing -------------------------------------------------

void TPYXBindingLegacyHelper::CheckLink(TPYXBindingLink* ALink)
{
    // Only a link with neither pin named is marked. With one of them given, it stays an ordinary
    // link, and an empty source pin is then read under the target's name.
    if (!ALink->SourcePin().empty() || !ALink->TargetPin().empty())
        return;
    ALink->SetSourcePin(SLegacyPin);
    ALink->SetTargetPin(SLegacyPin);
}

void TPYXBindingLegacyHelper::CheckLinks(TPYXCustomBindings* ABindings)
{
    // Acts only on a single link that has a provider as its source and "!" in both pins. In Load
    // the mark may be set before there is a source; the replacement then waits for the change that
    // the source brings.
    if (ABindings->LinkCount() != 1)
        return;
    TPYXBindingLink* link = ABindings->GetLink(0);
    TComPtr<IPYXBindingProvider> provider;
    if (!link->Source() || link->SourcePin() != SLegacyPin || link->TargetPin() != SLegacyPin ||
        !Supports(link->Source(), provider))
        return;
    // Kept apart because LinksClear frees the link it is read from.
    TComponent* source = link->Source();
    TStringList* pins = New<TStringList>();
    provider->GetPins(pins);
    std::vector<UnicodeString> names;
    // Keeps the pin names that both sides know. If the control has "Text" and "Action" and the
    // provider "Action" and "Value", one link from "Action" to "Action" results; with no common
    // name the set ends up empty.
    ABindings->EnumPins([&](const UnicodeString& pin, Integer) {
        if (pins->IndexOf(pin) >= 0)
            names.push_back(pin);
    });
    Free(pins);
    ABindings->BeginUpdate();
    try {
        ABindings->LinksClear();
        for (const UnicodeString& name : names)
            ABindings->LinkAdd(source, name, name);
    } catch (...) {
        ABindings->EndUpdate();
        throw;
    }
    ABindings->EndUpdate();
}

// The other methods cast their object to this class without a check, so the class named here and
// the casts must change together.
TClass TPYXBindingsSchemaAdapter::AdaptedClass() const { return TPYXBindings::StaticClass(); }

bool TPYXBindingsSchemaAdapter::IsStored(TObject* AObject) const
{
    return static_cast<TPYXBindings*>(AObject)->LinkCount() > 0;
}

void TPYXBindingsSchemaAdapter::Load(TObject* AObject, TNUXXMLNode* ANode, TPYXSchema* ASchema) const
{
    auto* bindings = static_cast<TPYXBindings*>(AObject);
    // Holds the refresh back until all links are read, and the handler below releases the lock if
    // reading fails.
    bindings->BeginUpdate();
    try {
        bindings->LinksClear();
        for (Integer i = 0; i < ANode->Count(); ++i) {
            const TNUXXMLAttributes* a = ANode->Nodes(i)->Attributes();
            TPYXBindingLink* link = bindings->LinkAdd();
            UnicodeString source;
            // The link is added before its node is read, so a node without a source leaves an
            // empty link behind. Save leaves such links out.
            if (!a->GetValue("Source", source))
                continue;
            // The source is handed to the schema by name and is not looked up here.
            ASchema->AddReference(link, u"Source", source);
            link->SetExpression(a->GetValue("Expression"));
            link->SetSourcePin(a->GetValue("SourcePin"));
            link->SetTargetPin(a->GetValue("TargetPin"));
            link->SetTextFormat(a->GetValue("TextFormat"));
            TPYXBindingLegacyHelper::CheckLink(link);
        }
    } catch (...) {
        bindings->EndUpdate();
        throw;
    }
    bindings->EndUpdate();
}

void TPYXBindingsSchemaAdapter::Save(TObject* AObject, TNUXXMLNode* ANode, TPYXSchema* ASchema,
                                     const UnicodeString& APath) const
{
    auto* bindings = static_cast<TPYXBindings*>(AObject);
    ANode->Clear();
    for (Integer i = 0; i < bindings->LinkCount(); ++i) {
        TPYXBindingLink* link = bindings->GetLink(i);
        if (!link->Source())
            continue;
        TNUXXMLAttributes* a = ANode->Add("link")->Attributes();
        a->Add("Source", link->Source()->Name());
        // Empty values are not written. A legacy link that was not replaced is stored with "!" in
        // both pins, and Load takes that back as it is.
        const std::pair<const char*, const UnicodeString*> values[] = {{"SourcePin", &link->SourcePin()},
                                                                       {"TargetPin", &link->TargetPin()},
                                                                       {"Expression", &link->Expression()},
                                                                       {"TextFormat", &link->TextFormat()}};
        for (const auto& [name, value] : values)
            if (!value->empty())
                a->Add(name, *value);
    }
}

bool GetObjectBindings(TObject* AObject, TPYXBindings*& ABindings)
{
    ABindings = nullptr;
    // Goes by the property name "Bindings" and not by a base class, so controls of different
    // ancestry can have bindings. A null object, a property that is no object or one of another
    // class gives false and null.
    const TPropInfo* prop = AObject ? GetPropInfo(AObject, u"Bindings") : nullptr;
    if (prop && prop->PropType->Kind == tkClass)
        ABindings = dynamic_cast<TPYXBindings*>(GetObjectProp(AObject, prop));
    return ABindings != nullptr;
}

namespace {
// The clients that are search edits, in list order, until AProc says stop.
void EnumSearchEdits(TPYXBindingClients* AClients, const std::function<bool(IPYXBindingClientSearchEdit*)>& AProc)
{
    if (!AClients)
        return;
    // Enum cannot be stopped, so after AProc has said stop the remaining clients are passed over
    // without being asked for the interface.
    bool done = false;
    AClients->Enum([&](IPYXBindingClient* client) {
        TComPtr<IPYXBindingClientSearchEdit> edit;
        if (!done && Supports(client, edit))
            done = AProc(edit.Get());
    });
}
} // namespace

bool IsSearchEditFocused(TPYXBindingClients* AClients)
{
    bool focused = false;
    // The assignment is meant: it keeps the answer for the caller and, as the returned value,
    // stops at the first edit that has the focus.
    EnumSearchEdits(AClients, [&](IPYXBindingClientSearchEdit* edit) { return focused = edit->IsFocused(); });
    return focused;
}

bool FocusSearchEdit(TPYXBindingClients* AClients)
{
    // An edit that already has the focus keeps it, even if another comes before it in the list.
    // Otherwise each edit is tried in order until one accepts the focus.
    if (IsSearchEditFocused(AClients))
        return true;
    bool focused = false;
    EnumSearchEdits(AClients, [&](IPYXBindingClientSearchEdit* edit) { return focused = edit->Focus(); });
    return focused;
}
