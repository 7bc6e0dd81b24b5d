/*
 * Implements the links that carry values and actions from data providers to the pins of skin
 * controls. A client asks its TPYXBindings for a pin, the first link with that target pin asks its
 * source component for a service, and the answer passes through the link's expression or a text
 * format. In the other direction a provider tells its listeners that a pin changed, and the
 * bindings refresh the target pins fed by it. Link edits go through nested BeginUpdate and
 * EndUpdate calls, so that only the outermost one refreshes the client. Providers add their owners
 * to a shared list, where links can find a source by name.
 */
#include "version3/SkinEngine/PYX.Binding.h"

#include <algorithm>
#include <cmath>

#include "platform/classes/TypeInfo.h"
#include "platform/rtl/NumberText.h"
#include "platform/rtl/RtlMath.h"
#include "platform/rtl/StringUtils.h"
#include "platform/rtl/Variant.h"
#include "version3/Controls/NUX.PopupMenu.h"
#include "version3/NUX/NUX.MUI.h"
#include "version3/NUX/NUX.StringsUtils.h"

namespace v3 {

IMPLEMENT_CLASS(TPYXExpression)
IMPLEMENT_CLASS(TPYXExpressionCompiller)
IMPLEMENT_CLASS(TPYXBindingClients)
IMPLEMENT_CLASS(TPYXBindingProvider, [](TClassBuilder<TPYXBindingProvider>& c) { c.Implements<IPYXBindingProvider>(); })
IMPLEMENT_CLASS(TPYXBindingProviderCustomService)
IMPLEMENT_CLASS(TPYXBindingLink, [](TClassBuilder<TPYXBindingLink>& c) {
    c.Implements<INUXRemoveNotificationListener>();
    c.Property(u"Expression", &TPYXBindingLink::FExpression, &TPYXBindingLink::SetExpression);
    c.Property(u"Source", &TPYXBindingLink::FSource, &TPYXBindingLink::SetSource);
    c.Property(u"SourcePin", &TPYXBindingLink::FSourcePin, &TPYXBindingLink::SetSourcePin);
    c.Property(u"TargetPin", &TPYXBindingLink::FTargetPin, &TPYXBindingLink::SetTargetPin);
    c.Property(u"TextFormat", &TPYXBindingLink::FTextFormat, &TPYXBindingLink::SetTextFormat);
})
IMPLEMENT_CLASS(TPYXBindings, [](TClassBuilder<TPYXBindings>& c) {
    c.Implements<IPYXBindingClient>();
    c.Implements<IPYXSchemaComplexProperty>();
})
IMPLEMENT_CLASS(TPYXBindingClient, [](TClassBuilder<TPYXBindingClient>& c) {
    c.Property(u"Bindings", &TPYXBindingClient::Bindings, &TPYXBindingClient::SetBindings);
})

namespace {

// Created by the first BindingProviders call and freed by PYXBindingUnit, so code that must not
// bring it back to life tests it for null.
TNUXComponentList* GBindingProviders = nullptr;

constexpr std::u16string_view ValueMark = u"%v";

// Every "%v" of the format, case-sensitively; the value alone without a
// format.
UnicodeString ApplyFormat(const UnicodeString& AFormat, const UnicodeString& AValue)
{
    if (AFormat.empty())
        return AValue;
    // With the format "%v Hz" and the value "44100" the result is "44100 Hz"; a format without the
    // mark hides the value entirely.
    return StringReplace(AFormat, ValueMark, AValue, TReplaceFlags{rfReplaceAll});
}

// AProc inside BeginUpdate and EndUpdate; an error still closes the
// bracket, then passes on.
template <class F>
void WithinUpdate(TPYXBindings* ABindings, F&& AProc)
{
    // Brackets nest: inner ones only move the counter, and the refresh waits for the outermost
    // EndUpdate.
    ABindings->BeginUpdate();
    try {
        AProc();
    } catch (...) {
        ABindings->EndUpdate();
        throw;
    }
    ABindings->EndUpdate();
}

IPYXBindingProvider* AsProvider(TComponent* AComponent, TComPtr<IPYXBindingProvider>& AProvider)
{
    // The returned pointer is borrowed from AProvider, which holds the reference, so it may be
    // used only as long as AProvider keeps it. A null component gives null.
    return AComponent && Supports(AComponent, AProvider) ? AProvider.Get() : nullptr;
}

} // namespace

// --- Expressions ----------------------------------------------------------------------------

TNUXCustomExpressionCompiler* TPYXExpression::CreateCompiler() { return New<TPYXExpressionCompiller>(this); }

// The base class reads the token first; then the blanks behind a function's name are consumed, so
// that the next character scanned is the bracket. ScanCount is tested before Scan is dereferenced,
// which covers a name at the very end of the text.
bool TPYXExpressionCompiller::ReadToken(TNUXParserToken& AToken)
{
    if (!TNUXMathExpressionCompiler::ReadToken(AToken))
        return false;
    // "Max (1, 2)": the arguments are looked for right after the name.
    if (AToken.TokenType == ttFunction)
        while (ScanCount() > 0 && IsSpace(*Scan()))
            Advance(1);
    return true;
}

namespace {

// The result of the expression over the variables, or false on any error.
bool EvaluateWith(const UnicodeString& AExpression, std::initializer_list<std::pair<const char16_t*, const Variant*>> AVariables,
                  Double& AResult)
{
    // The try block spans compiling, evaluating and the conversion to Double, so a result that is
    // no number counts as a failure just like a syntax error.
    try {
        // An object of its own for each evaluation: nothing shared, no lock.
        TPYXExpression expression;
        // Variables are handed over by address; the callers keep them as locals that outlive this
        // call.
        for (const auto& [name, value] : AVariables)
            expression.RegisterVariable(name, value);
        Variant result;
        expression.Evaluate(AExpression, result);
        AResult = result.AsDouble();
        // Infinity and NaN are refused here. AResult has been written by then, so callers may use
        // it only after true.
        return std::isfinite(AResult);
    } catch (const Exception&) {
        return false;
    }
}

} // namespace

void TPYXBindingExpression::Evaluate(const UnicodeString& AExpression, Integer AValue, Integer& AResult)
{
    // The unchanged value is stored first, so each way out below leaves a defined result. "Value /
    // 2" with 5 gives 2.5, stored as 2; "Value * 2" with 2000000000 gives 4000000000, which fails
    // the range test, and the result stays 2000000000.
    AResult = AValue;
    if (AExpression.empty())
        return;
    const Variant value(AValue);
    Double result;
    if (EvaluateWith(AExpression, {{u"Value", &value}}, result) && result >= -2147483648.0 && result < 2147483648.0)
        AResult = Integer(Round(result));
}

void TPYXBindingExpression::Evaluate(const UnicodeString& AExpression, bool AValue, Integer& AResult)
{
    // As a number a Boolean can be inverted or scaled: "1 - Value" turns true into 0, and "Value *
    // 5" turns it into 5.
    Evaluate(AExpression, Integer(AValue ? 1 : 0), AResult);
}

Double TPYXBindingExpression::EvaluateScroll(const UnicodeString& AExpression, Double AValue, Double AScrollDelta)
{
    // "Value + ScrollDelta" with 10 and 3 returns 13. An empty or failing expression returns
    // AValue, so the scroll target stays where it is.
    if (AExpression.empty())
        return AValue;
    const Variant scrollDelta(AScrollDelta);
    const Variant value(AValue);
    Double result;
    return EvaluateWith(AExpression, {{u"ScrollDelta", &scrollDelta}, {u"Value", &value}}, result) ? result : AValue;
}

// --- Listeners and providers ----------------------------------------------------------------

void TPYXBindingClients::Remove(IPYXBindingClient* AClient)
{
    // Two links of one bindings object to the same source register it twice. Taking out a single
    // entry keeps the other link's registration alive.
    if (const auto it = std::ranges::find(FItems, AClient); it != FItems.end())
        FItems.erase(it);
}

void TPYXBindingClients::NotifyPinChanged(TComponent* AProvider, const UnicodeString& APin)
{
    // A copy: a listener may leave, or make others leave, while it is told.
    const std::vector<IPYXBindingClient*> clients = FItems;
    // A client that joins during the round is not in the copy and first hears of the next change.
    for (IPYXBindingClient* client : clients)
        if (std::ranges::find(FItems, client) != FItems.end())
            client->PinChanged(AProvider, APin);
}

TNUXComponentList* BindingProviders()
{
    // The list appears with the first caller, so no unit has to create it before providers are
    // constructed.
    if (!GBindingProviders)
        GBindingProviders = New<TNUXComponentList>(false);
    return GBindingProviders;
}

// AOwner is the component that links name as their source. The list receives it rather than this
// object, because AddByName looks for a component by its name.
TPYXBindingProvider::TPYXBindingProvider(TComponent* AOwner) : FOwner(AOwner)
{
    // Pin names are looked up without regard to case, in line with the SameTextASCII comparisons
    // the links use.
    FServices.IgnoryCase = true;
    BindingProviders()->Add(AOwner);
}

// The services go while FOwner is still there to be compared with. Only the listener list is
// freed, not the clients in it.
TPYXBindingProvider::~TPYXBindingProvider()
{
    UnregisterServices();
    // The global is read directly instead of through BindingProviders, which would create a new
    // list for a provider that dies after the unit's shutdown.
    if (GBindingProviders)
        GBindingProviders->Remove(FOwner);
    FreeAndNil(FListeners);
}

void TPYXBindingProvider::FreeService(TObject* AService)
{
    // An owner may serve pins itself. Its life is governed elsewhere, so it is never freed from
    // here.
    if (AService != FOwner)
        Free(AService);
}

// A service other than the owner must be registered under one pin only and not be passed again for
// the pin it already serves, because each entry frees its object. Registering tells no listener;
// callers that need a refresh use NotifyPinChanged.
void TPYXBindingProvider::RegisterService(const UnicodeString& APin, TObject* AService)
{
    Integer index;
    if (FServices.Find(APin, index)) {
        FreeService(FServices.GetObject(index));
        FServices.SetObject(index, AService);
    } else
        FServices.Add(APin, AService);
}

// The objects are freed entry by entry while the list still holds them, then the entries go.
void TPYXBindingProvider::UnregisterServices()
{
    for (Integer i = 0; i < FServices.Count(); ++i)
        FreeService(FServices.GetObject(i));
    FServices.Clear();
}

// The reverse lookup lets a service find the pin it was registered under, for instance to announce
// a change. An unknown object gives an empty name.
UnicodeString TPYXBindingProvider::PinByService(TObject* AService) const
{
    const Integer index = FServices.IndexOfObject(AService);
    return index >= 0 ? FServices.GetString(index) : UnicodeString();
}

bool TPYXBindingProvider::GetService(const UnicodeString& APin, const TGUID& AIID, void** AService)
{
    *AService = nullptr;
    Integer index;
    // An unregistered pin and a service that lacks the interface give the same answer: false, with
    // a null pointer.
    return FServices.Find(APin, index) && Supports(FServices.GetObject(index), AIID, AService);
}

void TPYXBindingProvider::GetPins(TNUXStringList* APins)
{
    // Names are appended; whatever the caller's list already holds stays.
    for (Integer i = 0; i < FServices.Count(); ++i)
        APins->Add(FServices.GetString(i));
}

// Duplicates are accepted, so each ListenerAdd needs a ListenerRemove of its own.
void TPYXBindingProvider::ListenerAdd(IPYXBindingClient* AClient)
{
    if (!FListeners)
        FListeners = New<TPYXBindingClients>();
    FListeners->Add(AClient);
    ListenersChanged();
}

void TPYXBindingProvider::ListenerRemove(IPYXBindingClient* AClient)
{
    if (FListeners) {
        FListeners->Remove(AClient);
        // An empty list is freed before ListenersChanged runs, so an override can tell from
        // Listeners() being null that the last client has left.
        if (FListeners->Count() == 0)
            FreeAndNil(FListeners);
    }
    ListenersChanged();
}

void TPYXBindingProvider::NotifyPinChanged(const UnicodeString& APin)
{
    // The owner is passed as the provider because PinChanged compares it with each link's Source.
    if (FListeners)
        FListeners->NotifyPinChanged(FOwner, APin);
}

void TPYXBindingProvider::NotifyPinChanged()
{
    for (Integer i = 0; i < FServices.Count(); ++i)
        NotifyPinChanged(FServices.GetString(i));
}

// --- Links ----------------------------------------------------------------------------------

TPYXBindingLink::TPYXBindingLink(TPYXBindings* ABindings) : FBindings(ABindings) {}

// Clearing the source takes the link off the provider's listener list and the removal notificator
// while the object is still whole. It also reports a change to FBindings, which must therefore
// outlive its links.
void TPYXBindingLink::BeforeDestruction()
{
    SetSource(nullptr);
    TNUXUnknownPersistent::BeforeDestruction();
}

void TPYXBindingLink::Changed()
{
    // Outside an update bracket each reported change costs a full refresh of the client.
    if (FBindings)
        FBindings->LinksChanged();
}

void TPYXBindingLink::SetExpression(const UnicodeString& AValue)
{
    if (FExpression == AValue)
        return;
    // Unlike the texts handled by SetText, an expression reports its change even while the link
    // has no source.
    FExpression = AValue;
    Changed();
}

void TPYXBindingLink::SetText(UnicodeString& AField, const UnicodeString& AValue)
{
    if (AField == AValue)
        return;
    AField = AValue;
    // Without a source the link delivers nothing, so the new text is only stored. This lets pins
    // be set up without a refresh before the source is assigned.
    if (FSource)
        Changed();
}

void TPYXBindingLink::SetSourcePin(const UnicodeString& AValue) { SetText(FSourcePin, AValue); }

void TPYXBindingLink::SetTargetPin(const UnicodeString& AValue) { SetText(FTargetPin, AValue); }

void TPYXBindingLink::SetTextFormat(const UnicodeString& AValue) { SetText(FTextFormat, AValue); }

// Leaves the old source completely before joining the new one, and reports the change last, so
// that the refresh already reads from the new source. A component that is no provider is still
// kept and watched for removal; it just gets no listener.
void TPYXBindingLink::SetSource(TComponent* AValue)
{
    if (FSource == AValue)
        return;
    TComPtr<IPYXBindingProvider> provider;
    if (FSource) {
        // The provider gets the bindings object as listener, not the link; its PinChanged then
        // finds the links concerned.
        if (AsProvider(FSource, provider))
            provider->ListenerRemove(FBindings);
        RemoveNotificator()->RemoveListener(FSource, this);
        FSource = nullptr;
    }
    if (AValue) {
        FSource = AValue;
        RemoveNotificator()->AddListener(FSource, this);
        if (AsProvider(FSource, provider))
            provider->ListenerAdd(FBindings);
    }
    Changed();
}

void TPYXBindingLink::RemoveNotification(TComponent* AComponent)
{
    // Every listener hears of every watched component.
    if (AComponent == FSource)
        SetSource(nullptr);
}

bool TPYXBindingLink::GetService(const UnicodeString& ATargetPin, const TGUID& AIID, void** AService)
{
    *AService = nullptr;
    TComPtr<IPYXBindingProvider> provider;
    // A missing source or one that is no provider ends the test here, before provider is
    // dereferenced.
    return AsProvider(FSource, provider) &&
           provider->GetService(FSourcePin.empty() ? ATargetPin : FSourcePin, AIID, AService);
}

// A Boolean data service wins over an accessibility service on the same pin. Either one reaches
// the expression as 0 or 1, and the result may be any integer.
bool TPYXBindingLink::ReadBooleanLike(const UnicodeString& APin, Integer& AValue)
{
    bool value;
    if (TComPtr<IPYXBindingServiceDataBoolean> data; GetService(APin, data))
        value = data->DataGetAsBoolean();
    else if (TComPtr<IPYXBindingServiceActionAccessibility> access; GetService(APin, access))
        value = access->IsAccessible();
    else
        return false;
    TPYXBindingExpression::Evaluate(FExpression, value, AValue);
    return true;
}

bool TPYXBindingLink::ReadInteger(const UnicodeString& APin, Integer& AValue)
{
    TComPtr<IPYXBindingServiceDataInteger> data;
    if (!GetService(APin, data))
        return false;
    TPYXBindingExpression::Evaluate(FExpression, data->DataGetAsInteger(), AValue);
    return true;
}

// Text never passes through the expression. A service that formats itself gets the caller's
// format, or the link's TextFormat when the caller gives none; a plain text service has only the
// caller's format applied to its finished text.
bool TPYXBindingLink::ReadText(const UnicodeString& APin, const UnicodeString& AFormat, UnicodeString& AText)
{
    if (TComPtr<IPYXBindingServiceDataTextEx> data; GetService(APin, data)) {
        data->DataGetAsTextEx(AFormat.empty() ? FTextFormat : AFormat, AText);
        return true;
    }
    // The link's TextFormat is for the services that format themselves.
    if (TComPtr<IPYXBindingServiceDataText> data; GetService(APin, data)) {
        UnicodeString text;
        data->DataGetAsText(text);
        AText = ApplyFormat(AFormat, text);
        return true;
    }
    return false;
}

// Numbers are tried before text. Any number but 0 is true, including negative ones, while a text
// is true when it is not empty, so even the text "0" reads as true.
bool TPYXBindingLink::DataGetAsBoolean(const UnicodeString& APin, bool& AValue)
{
    Integer value;
    UnicodeString text;
    if (ReadBooleanLike(APin, value) || ReadInteger(APin, value))
        AValue = value != 0;
    else if (ReadText(APin, {}, text))
        AValue = !text.empty();
    else
        return false;
    return true;
}

// Here the integer service comes before the Boolean one, so a pin with both keeps its full number.
// Text is the last resort and counts by its length: "Rock" gives 4.
bool TPYXBindingLink::DataGetAsInteger(const UnicodeString& APin, Integer& AValue)
{
    UnicodeString text;
    if (ReadInteger(APin, AValue) || ReadBooleanLike(APin, AValue))
        return true;
    if (!ReadText(APin, {}, text))
        return false;
    AValue = Integer(text.size());
    return true;
}

// A pin without text shows its number, taken after the expression: 75 with the format "%v %"
// becomes "75 %". The link's own TextFormat plays no part in this fallback.
bool TPYXBindingLink::DataGetAsText(const UnicodeString& APin, const UnicodeString& AFormat, UnicodeString& AText)
{
    if (ReadText(APin, AFormat, AText))
        return true;
    Integer value;
    if (!ReadInteger(APin, value) && !ReadBooleanLike(APin, value))
        return false;
    AText = ApplyFormat(AFormat, IntToStr(value));
    return true;
}

void TPYXBindingLink::Load(TNUXXMLNode* ANode, TPYXSchema* ASchema)
{
    TNUXXMLAttributes* attributes = ANode->Attributes();
    if (UnicodeString source; attributes->GetValue("Source", source)) {
        // The token is created once and dies with the link, which is how the queued reference can
        // tell that its target is gone.
        if (!FLifetime)
            FLifetime = std::make_shared<const bool>(true);
        ASchema->AddReference(this, u"Source", source, FLifetime);
    }
    SetExpression(attributes->GetValue("Expression"));
    SetSourcePin(attributes->GetValue("SourcePin"));
    SetTargetPin(attributes->GetValue("TargetPin"));
    SetTextFormat(attributes->GetValue("TextFormat"));
    // Must follow both pin assignments, since it judges the link by both pins being empty.
    TPYXBindingLegacyHelper::CheckLink(this);
}

// Needs a source, whose name is written without a test; TPYXBindings::Save passes over links that
// have none. Empty texts are left out of the node.
void TPYXBindingLink::Save(TNUXXMLNode* ANode)
{
    TNUXXMLNode* node = ANode->Add("link");
    TNUXXMLAttributes* attributes = node->Attributes();
    attributes->Add("Source", UnicodeString(FSource->Name()));
    const std::pair<const char*, const UnicodeString*> optional[] = {
        {"SourcePin", &FSourcePin}, {"TargetPin", &FTargetPin}, {"Expression", &FExpression}, {"TextFormat", &FTextFormat}};
    for (const auto& [name, value] : optional)
        if (!value->empty())
            attributes->Add(name, *value);
}

// --- Bindings -------------------------------------------------------------------------------

TPYXBindings::TPYXBindings(TComponent* AOwner) : FOwner(AOwner) {}

TPYXBindings::~TPYXBindings() { Free(FLinks); }

// The counter is raised for good, so no later EndUpdate reaches zero and calls refresh methods on
// a dying object. This happens here rather than in the destructor because descendants'
// FreeCachedServices can still be reached.
void TPYXBindings::BeforeDestruction()
{
    // No refresh while the links go.
    ++FUpdateCount;
    FreeCachedServices();
    LinksClear();
    TNUXUnknownPersistent::BeforeDestruction();
}

HRESULT TPYXBindings::QueryInterface(const TGUID& AIID, void** AObject)
{
    // The bindings' own interfaces take precedence over the owner's.
    if (GetInterface(AIID, AObject))
        return S_OK;
    return FOwner ? FOwner->QueryInterface(AIID, AObject) : E_NOINTERFACE;
}

void TPYXBindings::EndUpdate()
{
    // During Load the counter goes from 1 to 2 and back for each added link without a refresh; the
    // final step from 1 to 0 runs it once.
    if (--FUpdateCount == 0)
        FullRefresh();
}

// Cached services are released before the pins are refreshed, since the links behind them may have
// changed, and are cached anew once every pin has been told. The error path rebuilds the cache as
// well before passing the error on.
void TPYXBindings::FullRefresh()
{
    FreeCachedServices();
    try {
        TNUXStringList pins;
        EnumPins(&pins);
        for (Integer i = 0; i < pins.Count(); ++i)
            TargetPinChanged(pins.GetString(i));
    } catch (...) {
        CacheServices();
        throw;
    }
    CacheServices();
}

void TPYXBindings::LinksChanged()
{
    // Converting a legacy link changes links itself and comes back here. The bracket keeps the
    // counter above zero meanwhile, so the whole conversion ends in one refresh.
    WithinUpdate(this, [this] { TPYXBindingLegacyHelper::CheckLinks(this); });
}

// The list owns the new link; the caller only borrows it. The link starts without a source or
// pins.
TPYXBindingLink* TPYXBindings::LinkAdd()
{
    if (!FLinks)
        FLinks = New<TNUXObjectList>(true);
    auto* link = New<TPYXBindingLink>(this);
    FLinks->Add(link);
    LinksChanged();
    return link;
}

TPYXBindingLink* TPYXBindings::LinkAdd(TComponent* ASource, const UnicodeString& ASourcePin,
                                       const UnicodeString& ATargetPin)
{
    TPYXBindingLink* link = LinkAdd();
    // With no source yet, the two pin assignments cause no refresh; assigning the source then
    // reports the complete link.
    link->SetSourcePin(ASourcePin);
    link->SetTargetPin(ATargetPin);
    link->SetSource(ASource);
    return link;
}

TPYXBindingLink* TPYXBindings::AddByName(const UnicodeString& ASourceName, const UnicodeString& ASourcePin,
                                         const UnicodeString& ATargetPin)
{
    // An unknown name still yields a link, one with its pins set but no source, which delivers
    // nothing until SetSource is called.
    return LinkAdd(BindingProviders()->Find(ASourceName), ASourcePin, ATargetPin);
}

void TPYXBindings::LinksClear()
{
    if (!FLinks)
        return;
    // Out of the list first, so that the links' last changes see none.
    TNUXObjectList* links = FLinks;
    FLinks = nullptr;
    // Every dying link reports a change when it drops its source. The bracket holds the refresh
    // back until all of them are gone.
    WithinUpdate(this, [&] {
        Free(links);
        LinksChanged();
    });
}

// When several links share a target pin, reads and actions use the first one only. ALink is null
// after false.
bool TPYXBindings::LinkFind(const UnicodeString& ATargetPin, TPYXBindingLink*& ALink) const
{
    for (Integer i = 0; i < GetLinkCount(); ++i)
        if (SameTextASCII(GetLink(i)->TargetPin(), ATargetPin)) {
            ALink = GetLink(i);
            return true;
        }
    ALink = nullptr;
    return false;
}

TPYXBindingLink* TPYXBindings::GetLink(Integer AIndex) const
{
    // The list exists only after the first LinkAdd, so callers check GetLinkCount before passing
    // an index.
    return static_cast<TPYXBindingLink*>(FLinks->GetItem(AIndex));
}

Integer TPYXBindings::GetLinkCount() const { return FLinks ? FLinks->Count() : 0; }

bool TPYXBindings::DataGetAsBoolean(const UnicodeString& APin, bool& AValue)
{
    TPYXBindingLink* link;
    return LinkFind(APin, link) && link->DataGetAsBoolean(APin, AValue);
}

bool TPYXBindings::DataGetAsBooleanDef(const UnicodeString& APin, bool ADefault)
{
    bool value;
    return DataGetAsBoolean(APin, value) ? value : ADefault;
}

bool TPYXBindings::DataGetAsInteger(const UnicodeString& APin, Integer& AValue)
{
    TPYXBindingLink* link;
    return LinkFind(APin, link) && link->DataGetAsInteger(APin, AValue);
}

Integer TPYXBindings::DataGetAsIntegerDef(const UnicodeString& APin, Integer ADefault)
{
    Integer value;
    return DataGetAsInteger(APin, value) ? value : ADefault;
}

bool TPYXBindings::DataGetAsText(const UnicodeString& APin, UnicodeString& AText)
{
    // The empty format lets the link's TextFormat apply where the service formats its own text.
    return DataGetAsText(APin, {}, AText);
}

bool TPYXBindings::DataGetAsText(const UnicodeString& APin, const UnicodeString& AFormat, UnicodeString& AText)
{
    TPYXBindingLink* link;
    return LinkFind(APin, link) && link->DataGetAsText(APin, AFormat, AText);
}

bool TPYXBindings::GetService(const UnicodeString& APin, const TGUID& AIID, void** AService)
{
    *AService = nullptr;
    TPYXBindingLink* link;
    return LinkFind(APin, link) && link->GetService(APin, AIID, AService);
}

// ALink is set as soon as the pin has a link, even if the result is false because none of the
// three services answers.
bool TPYXBindings::GetServiceAction(const UnicodeString& APin, TPYXBindingLink*& ALink, TComPtr<IUnknown>& AService)
{
    AService = nullptr;
    if (!LinkFind(APin, ALink))
        return false;
    // Each interface pointer goes to IUnknown through its own type: the
    // interfaces share their IUnknown virtually, at another address.
    const auto found = [&]<Interface I>(TComPtr<I> AFound) {
        if (!ALink->GetService(APin, AFound))
            return false;
        AService = TComPtr<IUnknown>(AFound.Get());
        return true;
    };
    return found(TComPtr<IPYXBindingServiceAction>()) || found(TComPtr<IPYXBindingServiceActionScroll>()) ||
           found(TComPtr<IPYXBindingServiceActionSlider>());
}

bool TPYXBindings::HasServiceAction(const UnicodeString& APin)
{
    TPYXBindingLink* link;
    TComPtr<IUnknown> service;
    return GetServiceAction(APin, link, service);
}

bool TPYXBindings::ActionIsAssigned() { return HasServiceAction(PYXPinAction) || HasServiceAction(PYXPinActionOnHold); }

// A scroll service at position 40 with a line size of 5 and the expression "Value - ScrollDelta"
// moves to 35. A slider works the same way with fractions: 0.5 and a small change of 0.05 with
// "Value + ScrollDelta" give 0.55. True means that a service was found, not that anything moved,
// since a failing expression sends the old value back.
bool TPYXBindings::ActionExecute(const UnicodeString& APin)
{
    TPYXBindingLink* link;
    TComPtr<IUnknown> service;
    if (!GetServiceAction(APin, link, service))
        return false;
    if (TComPtr<IPYXBindingServiceAction> action; Supports(service, action))
        action->Execute();
    else if (TComPtr<IPYXBindingServiceActionScroll> scroll; Supports(service, scroll)) {
        Integer max = 0, min = 0, page = 0, line = 0, position = 0;
        scroll->ScrollInfoGet(max, min, page, line, position);
        const Double target = TPYXBindingExpression::EvaluateScroll(link->Expression(), position, line);
        // Starts as the current position, which is kept when the target lies outside the Integer
        // range.
        Integer rounded = position;
        if (target >= -2147483648.0 && target <= 2147483647.0)
            rounded = Integer(Round(target));
        scroll->ScrollInfoSet(rounded);
    } else if (TComPtr<IPYXBindingServiceActionSlider> slider; Supports(service, slider)) {
        const Single progress = slider->GetProgress();
        slider->SetProgress(
            Single(TPYXBindingExpression::EvaluateScroll(link->Expression(), progress, slider->GetProgressSmallChange())));
    }
    return true;
}

// A link on the accessibility pin decides first, with its expression applied; only when it gives
// no value is the action's own service asked. On false AValue is untouched, so the caller's
// default survives.
bool TPYXBindings::GetAccessibility(bool& AValue)
{
    TPYXBindingLink* link;
    if (LinkFind(PYXPinAccessibility, link) && link->DataGetAsBoolean(PYXPinAccessibility, AValue))
        return true;
    TComPtr<IPYXBindingServiceActionAccessibility> access;
    if (!GetService(PYXPinAction, access))
        return false;
    AValue = access->IsAccessible();
    return true;
}

bool TPYXBindings::GetServiceMenu(TComPtr<IPYXBindingServiceMenu>& AService)
{
    // A dedicated context menu pin takes precedence; otherwise the action's service may offer the
    // menu.
    return GetService(PYXPinContextMenu, AService) || GetService(PYXPinAction, AService);
}

// One source pin can feed several target pins, so the loop goes through all links instead of
// stopping at the first match.
void TPYXBindings::PinChanged(TComponent* AProvider, const UnicodeString& APin)
{
    for (Integer i = 0; i < GetLinkCount(); ++i) {
        TPYXBindingLink* link = GetLink(i);
        // A link without a SourcePin reads the target's name, but hears nothing.
        if (link->Source() == AProvider && !link->SourcePin().empty() && SameTextASCII(link->SourcePin(), APin))
            TargetPinChanged(link->TargetPin());
    }
}

void TPYXBindings::Load(TNUXXMLNode* ANode, TPYXSchema* ASchema)
{
    // Old links are replaced rather than merged, and the outer bracket turns the clearing and
    // every added node into a single refresh.
    WithinUpdate(this, [&] {
        LinksClear();
        for (Integer i = 0; i < ANode->Count(); ++i)
            LinkAdd()->Load(ANode->Nodes(i), ASchema);
    });
}

void TPYXBindings::Save(TNUXXMLNode* ANode, TPYXSchema* ASchema)
{
    ANode->Clear();
    for (Integer i = 0; i < GetLinkCount(); ++i)
        if (GetLink(i)->Source())
            GetLink(i)->Save(ANode);
}

// --- Clients --------------------------------------------------------------------------------

TPYXBindingClient::TPYXBindingClient(TComponent* AOwner) : TComponent(AOwner) {}

// The bindings belong to the client and die with it.
TPYXBindingClient::~TPYXBindingClient() { Free(FBindings); }

// Bindings() is null until this has run, so constructors of descendants cannot use it yet.
void TPYXBindingClient::AfterConstruction()
{
    // A descendant's CreateBindings is in place only now.
    FBindings = CreateBindings();
    TComponent::AfterConstruction();
}

TPYXBindings* TPYXBindingClient::CreateBindings() { return New<TPYXBindings>(this); }

// --- Legacy links ---------------------------------------------------------------------------

void TPYXBindingLegacyHelper::CheckLink(TPYXBindingLink* ALink)
{
    // A link with just one empty pin is left alone, since an empty SourcePin alone already means
    // the target's name.
    if (ALink->SourcePin().empty() && ALink->TargetPin().empty()) {
        ALink->SetSourcePin(PYXLegacyPin);
        ALink->SetTargetPin(PYXLegacyPin);
    }
}

bool TPYXBindingLegacyHelper::IsLegacyLink(TPYXBindingLink* ALink)
{
    return ALink->Source() && ALink->SourcePin() == PYXLegacyPin && ALink->TargetPin() == PYXLegacyPin;
}

// With provider pins "Action" and "Text" and client pins "Action" and "ContextMenu", the lone link
// is replaced by one from "Action" to "Action". Without a common pin no link remains. The new
// links get the source and the pins, but neither expression nor text format. The calls that come
// back here through LinksChanged end at the first test.
void TPYXBindingLegacyHelper::CheckLinks(TPYXBindings* ABindings)
{
    if (ABindings->GetLinkCount() != 1 || !IsLegacyLink(ABindings->GetLink(0)))
        return;
    // Read before LinksClear, which destroys the link that holds it.
    TComponent* source = ABindings->GetLink(0)->Source();
    TComPtr<IPYXBindingProvider> provider;
    if (!AsProvider(source, provider))
        return;
    TNUXStringList providerPins;
    TNUXStringList clientPins;
    provider->GetPins(&providerPins);
    ABindings->EnumPins(&clientPins);
    WithinUpdate(ABindings, [&] {
        ABindings->LinksClear();
        for (Integer i = 0; i < clientPins.Count(); ++i)
            if (providerPins.IndexOf(clientPins.GetString(i)) >= 0)
                ABindings->LinkAdd(source, clientPins.GetString(i), clientPins.GetString(i));
    });
}

// --- Helpers --------------------------------------------------------------------------------

bool GetBindings(TObject* AObject, TPYXBindings*& ABindings)
{
    // Works through the published property, so the object need not be a TPYXBindingClient. A null
    // object, a missing property or one holding another class gives false and a null pointer.
    ABindings = nullptr;
    const TPropInfo* property = AObject ? GetPropInfo(AObject, u"Bindings") : nullptr;
    if (property && property->PropType->Kind == tkClass)
        ABindings = dynamic_cast<TPYXBindings*>(GetObjectProp(AObject, property));
    return ABindings != nullptr;
}

void ShowContextMenu(TPopupMenu* AMenu, bool AAtPoint, const TPoint& APoint, TComponent* AControl,
                     const TRect& ARect)
{
    // The control is set before either way of showing the menu, so it is known by the time the
    // menu opens.
    AMenu->SetPopupComponent(AControl);
    TComPtr<INUXPopup> popup;
    if (AAtPoint || !Supports(AMenu, popup))
        AMenu->Popup(APoint.X, APoint.Y);
    else
        popup->PopupUnderControl(ARect);
}

UnicodeString ReadPlayerMessage(Integer AIndex)
{
    const UnicodeString key = IntToStr(AIndex);
    // The "MSG" text serves as the default for the "PlayerMSG" lookup; when both are missing the
    // result is empty.
    return ReadLocalizedString(u"PlayerMSG", key, ReadLocalizedString(u"MSG", key, {}));
}

UnicodeString GetStateHintSuffix(Integer AState)
{
    // The leading blank lets callers append the suffix directly to a hint.
    return u" [" + ExtractTextVariant(ReadPlayerMessage(17), AState) + u"]";
}

UnicodeString GetActionText(const UnicodeString& AName) { return ReadLocalizedString(u"Actions", AName, {}); }

// There is nothing to initialize, as the list is made on demand. Setting the global to null lets
// providers destroyed later skip their removal.
const TUnit PYXBindingUnit{"PYX.Binding", nullptr, [] { FreeAndNil(GBindingProviders); }};

} // namespace v3
