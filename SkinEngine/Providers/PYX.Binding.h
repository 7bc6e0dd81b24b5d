#pragma once
// The binding model: a client's pins reach data only through links, each
// naming a provider's owner component (Source), the service's pin there
// (SourcePin), the client's pin (TargetPin), an optional math expression over
// "Value", "CurrentValue" and "ScrollDelta" and an optional text format.
// Providers keep named services and tell their listeners, synchronously, when
// a pin's value changed; each listening set refreshes the pins linked to it.
#include <vector>

#include "NUX/Base/NUX.Classes.Collections.h"
#include "NUX/Base/NUX.Classes.h"
#include "NUX/Base/NUX.Expressions.Math.h"
#include "SkinEngine/Document/PYX.Schema.h"
#include "SkinEngine/Providers/PYX.Binding.Intf.h"
#include "platform/classes/TypeInfo.h"
#include "platform/classes/Units.h"

class TPYXBindingClient;
class TPYXCustomBindings;

// Start-up creates the shared binding expression and its lock and registers
// the bindings' schema adapter; shutdown frees them and the provider owners.
extern const TUnit PYXBindingUnit;

// Pin flags.
inline constexpr Integer PYXPinAction = 1;        // two-way: data in, actions out
inline constexpr Integer PYXPinCurrentValue = 2;  // the handler passes "CurrentValue"
inline constexpr Integer PYXPinNoFullRefresh = 4; // refreshed only on the provider's notice

// The math dialect with blanks allowed between a function name and its
// bracket, for the custom operators; binding links use the plain dialect.
class TPYXExpression : public TNUXMathExpression {
    DECLARE_CLASS(TPYXExpression, TNUXMathExpression)
public:
    TNUXCustomExpressionCompiler* CreateCompiler(Integer ADepth = 0) override;
};

class TPYXExpressionCompiller : public TNUXMathExpressionCompiler {
    DECLARE_CLASS(TPYXExpressionCompiller, TNUXMathExpressionCompiler)
public:
    using TNUXMathExpressionCompiler::TNUXMathExpressionCompiler;

protected:
    bool ReadToken(const char16_t*& cursor, Integer& count, TNUXParserToken& token) override;
};

// One process-wide math expression without cache, under one re-entrant lock
// held for each whole register, evaluate, unregister sequence. Every error of
// an expression is swallowed: the value stays as it was.
class TPYXBindingExpression {
public:
    TPYXBindingExpression() = delete;
    // Nothing for an empty text.
    static void Evaluate(const UnicodeString& AExpression, Variant& AValue, const Variant* ACurrentValue = nullptr);
    // Value + ScrollDelta for an empty text; the value on any error.
    static Double EvaluateScroll(const UnicodeString& AExpression, const Variant& AValue, const Variant& AScrollDelta);
};

// The listeners of a provider. Entries removed while a notification walks
// the list are skipped and dropped once the walk ends.
class TPYXBindingClients : public TObject {
    DECLARE_CLASS(TPYXBindingClients, TObject)
public:
    void Add(IPYXBindingClient* AClient) { FItems.push_back(AClient); }
    // One occurrence.
    void Remove(IPYXBindingClient* AClient);
    Integer Count() const;
    bool Walking() const { return FWalking > 0; }
    // Each entry present when the walk starts and still present when reached.
    void Enum(const std::function<void(IPYXBindingClient*)>& AProc);
    void NotifyPinChanged(TComponent* ASender, const UnicodeString& APinName);

private:
    std::vector<IPYXBindingClient*> FItems;
    Integer FWalking = 0;
};

// The components that own a provider: links find their source here by name.
TNUXComponentList* BindingProviderOwners();

class TPYXBindingProvider : public TNUXUnknownObject, public virtual IPYXBindingProvider {
    DECLARE_CLASS(TPYXBindingProvider, TNUXUnknownObject)
public:
    explicit TPYXBindingProvider(TComponent* AOwner);
    ~TPYXBindingProvider() override;

    // The provider owns the service, unless it is the owner itself.
    void RegisterService(const UnicodeString& APinName, TObject* AService);
    bool GetService(const UnicodeString& APinName, const TGUID& AIID, void** AService) override;
    template <Interface I>
    bool GetService(const UnicodeString& APinName, TComPtr<I>& AService)
    {
        void* p = nullptr;
        bool ok = GetService(APinName, I::IID, &p);
        AService.Attach(static_cast<I*>(p));
        return ok;
    }
    // In case-insensitive order.
    // This generation's provider base; version 3's answers its own interfaces.
    void GetPins(TStrings* APins) override;
    UnicodeString PinByService(TObject* AService) const;
    void ListenerAdd(IPYXBindingClient* AListener) override;
    void ListenerRemove(IPYXBindingClient* AListener) override;
    void NotifyPinChanged(const UnicodeString& APinName);
    void NotifyPinChanged();

    TComponent* Owner() const { return FOwner; }
    TPYXBindingClients* Clients() const { return FClients; }

protected:
    // After each listener addition and removal.
    virtual void ListenersChanged() {}

private:
    // Index of the pin, or where it belongs.
    bool FindPin(const UnicodeString& APinName, size_t& AIndex) const;

    TComponent* FOwner;
    // Sorted by pin name ignoring case.
    std::vector<std::pair<UnicodeString, TObject*>> FServices;
    TPYXBindingClients* FClients = nullptr;
};

class TPYXBindingProviderCustomService : public TNUXUnknownObject {
    DECLARE_CLASS(TPYXBindingProviderCustomService, TNUXUnknownObject)
public:
    explicit TPYXBindingProviderCustomService(TObject* AOwner) : FOwner(AOwner) {}
    TObject* Owner() const { return FOwner; }

protected:
    TObject* FOwner;
};

// Reads a public or published property of its owner; raises
// EArgumentException when the owner has none of that name.
class TPYXBindingProviderCustomPropertyBasedService : public TNUXUnknownObject {
    DECLARE_CLASS(TPYXBindingProviderCustomPropertyBasedService, TNUXUnknownObject)
public:
    TPYXBindingProviderCustomPropertyBasedService(TObject* AOwner, const UnicodeString& APropName);

protected:
    TObject* FOwner;
    const TPropInfo* FPropInfo;
};

class TPYXBindingProviderBooleanPropertyBasedService : public TPYXBindingProviderCustomPropertyBasedService,
                                                       public virtual IPYXBindingServiceDataBoolean {
    DECLARE_CLASS(TPYXBindingProviderBooleanPropertyBasedService, TPYXBindingProviderCustomPropertyBasedService)
public:
    using TPYXBindingProviderCustomPropertyBasedService::TPYXBindingProviderCustomPropertyBasedService;
    bool DataGetAsBoolean() override;
};

class TPYXBindingProviderIntegerPropertyBasedService : public TPYXBindingProviderCustomPropertyBasedService,
                                                       public virtual IPYXBindingServiceDataInteger {
    DECLARE_CLASS(TPYXBindingProviderIntegerPropertyBasedService, TPYXBindingProviderCustomPropertyBasedService)
public:
    using TPYXBindingProviderCustomPropertyBasedService::TPYXBindingProviderCustomPropertyBasedService;
    Integer DataGetAsInteger() override;
};

class TPYXBindingLink : public TNUXUnknownPersistent, public virtual INUXObjectRemoveNotify {
    DECLARE_CLASS(TPYXBindingLink, TNUXUnknownPersistent)
public:
    explicit TPYXBindingLink(TPersistent* AOwner);
    void BeforeDestruction() override;
    // From another link only.
    void Assign(TPersistent* ASource) override;

    bool DataGetAsBoolean(const UnicodeString& APinName, bool& AValue);
    bool DataGetAsInteger(const UnicodeString& APinName, Integer& AValue);
    bool DataGetAsInteger(const UnicodeString& APinName, const Variant& ACurrentValue, Integer& AValue);
    bool DataGetAsText(const UnicodeString& APinName, const UnicodeString& AFormatLine, UnicodeString& AValue);
    // The pin asked for is SourcePin, or ATargetPin when SourcePin is empty.
    bool GetService(const UnicodeString& ATargetPin, const TGUID& AIID, void** AService);
    template <Interface I>
    bool GetService(const UnicodeString& ATargetPin, TComPtr<I>& AService)
    {
        void* p = nullptr;
        bool ok = GetService(ATargetPin, I::IID, &p);
        AService.Attach(static_cast<I*>(p));
        return ok;
    }
    UnicodeString ToString() const override;

    const UnicodeString& Expression() const { return FExpression; }
    void SetExpression(const UnicodeString& AValue);
    TComponent* Source() const { return FSource; }
    void SetSource(TComponent* AValue);
    const UnicodeString& SourcePin() const { return FSourcePin; }
    void SetSourcePin(const UnicodeString& AValue);
    const UnicodeString& TargetPin() const { return FTargetPin; }
    void SetTargetPin(const UnicodeString& AValue);
    const UnicodeString& TextFormat() const { return FTextFormat; }
    void SetTextFormat(const UnicodeString& AValue);
    TPYXCustomBindings* Owner() const { return FOwner; }

protected:
    void Removing(TObject* AObject) override;

private:
    // A value of the Boolean (a), integer (b) or text (c) services, with the
    // expression applied.
    bool ReadBoolean(const UnicodeString& APinName, const Variant* ACurrentValue, Variant& AValue);
    bool ReadInteger(const UnicodeString& APinName, const Variant* ACurrentValue, Variant& AValue);
    bool ReadText(const UnicodeString& APinName, const UnicodeString& AFormatLine, UnicodeString& AValue);
    void SetPinText(UnicodeString& AField, const UnicodeString& AValue, bool ANeedsSource);
    void Changed();

    TPYXCustomBindings* FOwner;
    TComponent* FSource = nullptr;
    UnicodeString FExpression, FSourcePin, FTargetPin, FTextFormat;
    bool FDestroying = false;
};

// Called with a pin name and its flags.
using TPYXBindingsEnumProc = std::function<void(const UnicodeString& APinName, Integer AFlags)>;

class TPYXCustomBindings : public TNUXUnknownPersistent,
                           public virtual IPYXBindingClient,
                           public virtual INUXUpdateLock {
    DECLARE_CLASS(TPYXCustomBindings, TNUXUnknownPersistent)
public:
    explicit TPYXCustomBindings(TObject* AOwner);
    // Locks, drops the cached services and frees the links.
    void BeforeDestruction() override;
    // Unanswered queries go to the owner.
    HRESULT QueryInterface(const TGUID& AIID, void** AObj) override;
    // From another set: its links, copied under one lock.
    void Assign(TPersistent* ASource) override;

    void BeginUpdate() override;
    // The last one runs FullRefresh.
    void EndUpdate() override;

    TPYXBindingLink* LinkAdd();
    TPYXBindingLink* LinkAdd(TComponent* ASource, const UnicodeString& ASourcePin, const UnicodeString& ATargetPin);
    // The source found by name among the provider owners; empty when not found.
    TPYXBindingLink* LinkAdd(const UnicodeString& ASourceName, const UnicodeString& ASourcePin,
                             const UnicodeString& ATargetPin);
    bool LinkDelete(TPYXBindingLink* ALink);
    bool LinkDelete(Integer AIndex);
    void LinksClear();
    bool LinkFind(const UnicodeString& APinName, TPYXBindingLink*& ALink) const;
    bool LinkIsAssigned(const UnicodeString& APinName) const;
    TPYXBindingLink* GetLink(Integer AIndex) const;
    Integer LinkCount() const;

    bool DataGetAsBoolean(const UnicodeString& APinName, bool& AValue);
    bool DataGetAsInteger(const UnicodeString& APinName, Integer& AValue);
    bool DataGetAsInteger(const UnicodeString& APinName, const Variant& ACurrentValue, Integer& AValue);
    bool DataGetAsText(const UnicodeString& APinName, UnicodeString& AValue);
    bool DataGetAsText(const UnicodeString& APinName, const UnicodeString& AFormatLine, UnicodeString& AValue);
    bool DataGetAsBooleanDef(const UnicodeString& APinName, bool ADefault);
    Integer DataGetAsIntegerDef(const UnicodeString& APinName, Integer ADefault);
    UnicodeString DataGetAsTextDef(const UnicodeString& APinName, const UnicodeString& AFormatLine = {});

    bool GetService(const UnicodeString& APinName, const TGUID& AIID, void** AService);
    bool GetService(const UnicodeString& APinName, const TGUID& AIID, void** AService, TPYXBindingLink*& ALink);
    template <Interface I>
    bool GetService(const UnicodeString& APinName, TComPtr<I>& AService)
    {
        void* p = nullptr;
        bool ok = GetService(APinName, I::IID, &p);
        AService.Attach(static_cast<I*>(p));
        return ok;
    }
    // The first of the action, scroll and slider services that the pin offers.
    virtual bool GetServiceAction(const UnicodeString& APinName, TPYXBindingLink*& ALink, TComPtr<IUnknown>& AService);
    bool HasServiceAction(const UnicodeString& APinName);
    bool ActionIsAssigned();
    bool ActionExecute(const UnicodeString& APinName);
    bool GetAccessibility(bool& AValue);
    bool GetServiceMenu(TComPtr<IPYXBindingServiceMenu>& AService);
    UnicodeString ToString() const override;

    void PinChanged(TComponent* ASender, const UnicodeString& APinName) override;
    virtual void RefreshPin(const UnicodeString& APinName) {}
    virtual void FreeCachedServices() {}
    virtual void ServicesInitialize() {}
    virtual void EnumPins(const TPYXBindingsEnumProc& AProc) {}
    virtual void FullRefresh();

    TObject* Owner() const { return FOwner; }
    // What a link calls when it changed: the legacy expansion, then one
    // refresh unless locked.
    void LinksChanged();

protected:
    bool IsRefreshing() const { return FIsRefreshing; }
    bool Contains(const TPYXBindingLink* ALink) const;

private:
    TObject* FOwner;
    std::vector<TPYXBindingLink*> FLinks;
    Integer FChangeLockCount = 0;
    bool FIsRefreshing = false;
};

class TPYXBindings : public TPYXCustomBindings {
    DECLARE_CLASS(TPYXBindings, TPYXCustomBindings)
public:
    using TPinChangeHandler = TEvent<void(const TPropInfo* APropInfo, TPYXBindingLink* ALink)>;
    using TPinMethod = TEvent<void()>;

    // Which of the three events a pin calls; it keeps only one.
    enum class TPinCall : Byte { None, Handler, Method, Event };
    // A skin makes some fifteen pins for each of its controls: a pin holds
    // its name in the table shared by all pins and its event untyped.
    struct TPinInfo {
        const UnicodeString* Name = nullptr;
        Integer Flags = 0;
        TPinCall Call = TPinCall::None;
        const TPropInfo* PropInfo = nullptr;
        TMethod Target;
    };

    explicit TPYXBindings(TObject* AOwner) : TPYXCustomBindings(AOwner) {}

    void RegisterPin(std::u16string_view APinName, Integer AFlags);
    void RegisterPin(std::u16string_view APinName, Integer AFlags, TPinMethod AMethod);
    void RegisterPin(std::u16string_view APinName, Integer AFlags, TNotifyEvent AEvent);
    // Bound to a public or published Boolean, integer or float property.
    void RegisterPin(std::u16string_view APinName, const UnicodeString& APropName, Integer AFlags);
    void UnregisterPin(const UnicodeString& APinName);
    // The client's own pins are registered when a pin is first looked at,
    // registered or unregistered: most controls of a skin are never linked.
    void RegisterPinsOnNeed(TPYXBindingClient* AClient) { FPinsClient = AClient; }

    void RefreshPin(const UnicodeString& APinName) override;
    void EnumPins(const TPYXBindingsEnumProc& AProc) override;

private:
    // The client's own pins come first, before any registered from outside.
    void PinsNeeded()
    {
        if (FPinsClient)
            RegisterClientPins();
    }
    void RegisterClientPins();
    void SetPin(std::u16string_view APinName, TPinInfo AInfo);
    std::vector<TPinInfo>::iterator FindPin(std::u16string_view APinName);
    void HandleBoolean(const TPropInfo* APropInfo, TPYXBindingLink* ALink);
    void HandleInteger(const TPropInfo* APropInfo, TPYXBindingLink* ALink);
    void HandleIntegerWithCurrentValue(const TPropInfo* APropInfo, TPYXBindingLink* ALink);
    void WriteInteger(const TPropInfo* APropInfo, Integer AValue);

    // In registration order; names match ignoring ASCII case.
    std::vector<TPinInfo> FPins;
    TPYXBindingClient* FPinsClient = nullptr;
};

// A component with a binding set.
class TPYXBindingClient : public TNUXComponent {
    DECLARE_CLASS(TPYXBindingClient, TNUXComponent)
public:
    explicit TPYXBindingClient(TComponent* AOwner);
    ~TPYXBindingClient() override;
    void AfterConstruction() override;
    TPYXBindings* Bindings() const { return FBindings; }

protected:
    virtual TPYXBindings* CreateBindings();
    // Once, when the bindings first need the pins (after construction).
    virtual void RegisterPins() {}

private:
    friend class TPYXBindings;
    TPYXBindings* FBindings = nullptr;
};

class TPYXBindingLegacyHelper {
public:
    TPYXBindingLegacyHelper() = delete;
    // A link without pins gets "!" at both ends.
    static void CheckLink(TPYXBindingLink* ALink);
    // The only link, with a source and "!" at both ends, becomes one link per
    // pin that both the client and the provider have.
    static void CheckLinks(TPYXCustomBindings* ABindings);
};

class TPYXBindingsSchemaAdapter : public TPYXSchemaClassAdapter {
public:
    TClass AdaptedClass() const override;
    bool IsStored(TObject* AObject) const override;
    void Load(TObject* AObject, TNUXXMLNode* ANode, TPYXSchema* ASchema) const override;
    void Save(TObject* AObject, TNUXXMLNode* ANode, TPYXSchema* ASchema, const UnicodeString& APath) const override;
};

// Whether a search edit among the clients is focused.
bool IsSearchEditFocused(TPYXBindingClients* AClients);
// True when a search edit among the clients is focused already or the first
// one that is asked takes the focus.
bool FocusSearchEdit(TPYXBindingClients* AClients);

// The set of the object's published "Bindings".
bool GetObjectBindings(TObject* AObject, TPYXBindings*& ABindings);
