#pragma once
// The binding model: a client's pins reach the services of data providers
// through links, each naming a source component, the service's pin there
// (SourcePin), the client's pin (TargetPin), an expression over "Value" (and
// "ScrollDelta" for actions) and a text format. Providers keep named services
// and tell their listening clients when a pin changed. Every evaluation of a
// link's expression uses an expression object of its own: nothing is shared
// and nothing is locked.
#include <memory>
#include <vector>

#include "platform/classes/Component.h"
#include "platform/classes/Units.h"
#include "platform/rtl/Unknown.h"
#include "platform/vcl/Menus.h"
#include "version3/NUX/NUX.Classes.Links.h"
#include "version3/NUX/NUX.Classes.h"
#include "version3/NUX/NUX.Expressions.Math.h"
#include "version3/SkinEngine/PYX.Schema.h"

namespace v3 {

class TPYXBindingLink;
class TPYXBindings;

struct IPYXBindingClient : virtual IUnknown {
    DECLARE_INTERFACE(IPYXBindingClient, IUnknown, "{C6998757-16A2-4888-85C1-494927CEE57D}")
    virtual void PinChanged(TComponent* AProvider, const UnicodeString& APin) = 0;
};

// Each generation's binding objects answer their own interfaces (version 4 lists pins in a TStrings).
struct IPYXBindingProvider : virtual IUnknown {
    DECLARE_INTERFACE(IPYXBindingProvider, IUnknown, "{FD20947D-058D-452E-A4D1-857AA58BE1CF}")
    // A counted reference in AService when the pin's service answers AIID.
    virtual bool GetService(const UnicodeString& APin, const TGUID& AIID, void** AService) = 0;
    virtual void GetPins(TNUXStringList* APins) = 0;
    virtual void ListenerAdd(IPYXBindingClient* AClient) = 0;
    virtual void ListenerRemove(IPYXBindingClient* AClient) = 0;
};

struct IPYXBindingServiceAction : virtual IUnknown {
    DECLARE_INTERFACE(IPYXBindingServiceAction, IUnknown, "{68D17FD1-21B7-4945-B35D-0FFCA9556130}")
    virtual void Execute() = 0;
};

struct IPYXBindingServiceActionAccessibility : virtual IUnknown {
    DECLARE_INTERFACE(IPYXBindingServiceActionAccessibility, IUnknown, "{15525D69-3984-46A9-BB70-A74EA483CD04}")
    virtual bool IsAccessible() = 0;
};

struct IPYXBindingServiceActionScroll : virtual IUnknown {
    DECLARE_INTERFACE(IPYXBindingServiceActionScroll, IUnknown, "{05BDA59F-64CD-4F4A-9FFC-77F05E8BE2A0}")
    // ALineSize is the scroll step.
    virtual void ScrollInfoGet(Integer& AMax, Integer& AMin, Integer& APageSize, Integer& ALineSize,
                               Integer& APosition) = 0;
    virtual void ScrollInfoSet(Integer APosition) = 0;
};

struct IPYXBindingServiceActionSlider : virtual IUnknown {
    DECLARE_INTERFACE(IPYXBindingServiceActionSlider, IUnknown, "{774971F6-DB73-4642-8898-F4979DBA7918}")
    // True: dragging changes the value at once; false: on release.
    virtual bool GetImmediatePositionChanging() = 0;
    virtual Single GetProgress() = 0;
    // Whether a default position exists.
    virtual bool GetProgressDefault(Single& AValue) = 0;
    // The step of one wheel notch.
    virtual Single GetProgressSmallChange() = 0;
    // AState 0 begins, 1 moves, 2 ends; the control's bounds on the screen.
    virtual void Moving(Integer AState, const TRect& AScreenRect, Single AProgress) = 0;
    virtual void SetProgress(Single AValue) = 0;
};

struct IPYXBindingServiceDataBoolean : virtual IUnknown {
    DECLARE_INTERFACE(IPYXBindingServiceDataBoolean, IUnknown, "{5FCF8130-0DFF-452E-B510-41B480D83E52}")
    virtual bool DataGetAsBoolean() = 0;
};

struct IPYXBindingServiceDataInteger : virtual IUnknown {
    DECLARE_INTERFACE(IPYXBindingServiceDataInteger, IUnknown, "{09755E52-2A41-4AF3-8281-0BCB4C664C34}")
    virtual Integer DataGetAsInteger() = 0;
};

struct IPYXBindingServiceDataText : virtual IUnknown {
    DECLARE_INTERFACE(IPYXBindingServiceDataText, IUnknown, "{5C6A44AE-1D47-4C2D-83AC-DE6934B31AF9}")
    virtual void DataGetAsText(UnicodeString& AText) = 0;
};

struct IPYXBindingServiceDataTextEx : virtual IUnknown {
    DECLARE_INTERFACE(IPYXBindingServiceDataTextEx, IUnknown, "{2BA97607-B596-4B76-BC14-4C4D0BD51515}")
    virtual void DataGetAsTextEx(const UnicodeString& AFormat, UnicodeString& AText) = 0;
};

struct IPYXBindingServiceMenu : virtual IUnknown {
    DECLARE_INTERFACE(IPYXBindingServiceMenu, IUnknown, "{27B135EA-2AEE-4996-90C9-EAFF2A0D9C71}")
    virtual bool MenuCanShow(TMouseButton AButton) = 0;
    // Screen coordinates.
    virtual void MenuShow(TMouseButton AButton, const TPoint& APoint, const TRect& AControlRect) = 0;
};

struct IPYXBindingServiceHint : virtual IUnknown {
    DECLARE_INTERFACE(IPYXBindingServiceHint, IUnknown, "{12384253-9ED5-4944-8E77-C22A5248D62D}")
    virtual UnicodeString GetHint() = 0;
};

struct IPYXBindingServiceRating : virtual IUnknown {
    DECLARE_INTERFACE(IPYXBindingServiceRating, IUnknown, "{7F45E95D-0FB5-49F3-BA3E-34E9691B72C3}")
    // 0..5; AUserSet tells whether the user gave it.
    virtual Single RatingGet(bool& AUserSet) = 0;
    virtual void RatingSet(Single AValue) = 0;
};

// Declared for the controls and providers that implement them, which fix
// their operations.
// A picture a display draws: whether there is one, the news that a client
// display changed its size, and drawing it scaled into a rectangle.
struct IPYXBindingServiceImage : virtual IUnknown {
    DECLARE_INTERFACE(IPYXBindingServiceImage, IUnknown, "{00F72C07-0A37-4051-B648-4C67C2710928}")
    virtual bool ImageIsAvailable() = 0;
    virtual void ImageDisplaySizeChanged() = 0;
    virtual void ImageDraw(HDC DC, const TRect& R) = 0;
};
// Gains in decibels, -15..+15. BandChanging: State 0 press, 1 change, 2
// release; Band -1 for press and release; the display's screen rectangle.
struct IPYXBindingServiceActionEqCurve : virtual IUnknown {
    DECLARE_INTERFACE(IPYXBindingServiceActionEqCurve, IUnknown, "{86273C9D-1FC8-49AA-8B63-E3026B39B72D}")
    virtual Single GetBand(Integer AIndex) = 0;
    virtual Single GetPreamp() = 0;
    virtual void BandChanging(Integer AState, Integer ABand, const TRect& AScreenRect, Single AValue) = 0;
    virtual void SetBand(Integer AIndex, Single AValue) = 0;
};
// The content size a display offers its image provider for scaling.
struct IPYXBindingClientDisplay : virtual IUnknown {
    DECLARE_INTERFACE(IPYXBindingClientDisplay, IUnknown, "{E77BE78C-A978-4B62-BB73-0C5D091DAB05}")
    virtual TSize GetDisplaySize() = 0;
};
// One block of analysed audio as the visualization provider hands it out:
// spectra from the lowest band up, then the waveform samples.
struct TPYXVisualData {
    Cardinal Header[2];
    Single SpectrumLeft[256];
    Single SpectrumRight[256];
    Single SpectrumCommon[256];
    Single WaveFormLeft[512];
    Single WaveFormRight[512];
};
static_assert(sizeof(TPYXVisualData) == 7176, "the record plug-ins fill");

struct IPYXBindingVisualClient : virtual IUnknown {
    DECLARE_INTERFACE(IPYXBindingVisualClient, IUnknown, "{725006DC-0CE7-49B9-826C-0F7E9884AB2C}")
    virtual void VisualDataChanged(const TPYXVisualData& AData) = 0;
    virtual void VisualizationChanged() = 0;
    virtual void VisualActiveChanged(bool AActive) = 0;
};
// The running visualization: its mode switched, a click at a position
// relative to the display (0..1).
struct IPYXBindingVisualService : virtual IPYXBindingServiceImage {
    DECLARE_INTERFACE(IPYXBindingVisualService, IPYXBindingServiceImage, "{28B91420-00EB-4FA1-8C04-D54096DB0189}")
    virtual void VisualToggleMode() = 0;
    virtual void VisualClick(TMouseButton AButton, Single X, Single Y) = 0;
};

// Pins the bindings use themselves.
inline constexpr char16_t PYXPinAction[] = u"Action";
inline constexpr char16_t PYXPinActionOnHold[] = u"ActionOnHold";
inline constexpr char16_t PYXPinContextMenu[] = u"ContextMenu";
inline constexpr char16_t PYXPinAccessibility[] = u"Accessibility";
// Both pins of a link that stands for every pin its provider has.
inline constexpr char16_t PYXLegacyPin[] = u"!";

// The math dialect with blanks allowed between a function's name and its
// "(".
class TPYXExpression : public TNUXMathExpression {
    DECLARE_CLASS(TPYXExpression, TNUXMathExpression)
public:
    TNUXCustomExpressionCompiler* CreateCompiler() override;
};

class TPYXExpressionCompiller : public TNUXMathExpressionCompiler {
    DECLARE_CLASS(TPYXExpressionCompiller, TNUXMathExpressionCompiler)
public:
    using TNUXMathExpressionCompiler::TNUXMathExpressionCompiler;

protected:
    bool ReadToken(TNUXParserToken& AToken) override;
};

// A new TPYXExpression for each call; any error of compiling or evaluating
// leaves the value as it was.
class TPYXBindingExpression {
public:
    TPYXBindingExpression() = delete;
    // Rounded to the nearest integer, halves to even.
    static void Evaluate(const UnicodeString& AExpression, Integer AValue, Integer& AResult);
    // The Boolean as 0 or 1.
    static void Evaluate(const UnicodeString& AExpression, bool AValue, Integer& AResult);
    // Unrounded; the value itself for an empty expression.
    static Double EvaluateScroll(const UnicodeString& AExpression, Double AValue, Double AScrollDelta);
};

// The listeners of a provider. A listener that leaves while the list is
// being told is not told after it left.
class TPYXBindingClients : public TObject {
    DECLARE_CLASS(TPYXBindingClients, TObject)
public:
    void Add(IPYXBindingClient* AClient) { FItems.push_back(AClient); }
    // One occurrence.
    void Remove(IPYXBindingClient* AClient);
    Integer Count() const { return Integer(FItems.size()); }
    IPYXBindingClient* Item(Integer AIndex) const { return FItems.at(size_t(AIndex)); }
    void NotifyPinChanged(TComponent* AProvider, const UnicodeString& APin);

private:
    std::vector<IPYXBindingClient*> FItems;
};

// The owners of every living TPYXBindingProvider; PYXBindingUnit frees the
// list.
TNUXComponentList* BindingProviders();

class TPYXBindingProvider : public TNUXUnknownObject, public virtual IPYXBindingProvider {
    DECLARE_CLASS(TPYXBindingProvider, TNUXUnknownObject)
public:
    explicit TPYXBindingProvider(TComponent* AOwner);
    ~TPYXBindingProvider() override;

    // The provider owns the service from then on, unless it is the owner;
    // a pin registered again frees its former service.
    void RegisterService(const UnicodeString& APin, TObject* AService);
    void UnregisterServices();
    UnicodeString PinByService(TObject* AService) const;

    bool GetService(const UnicodeString& APin, const TGUID& AIID, void** AService) override;
    // This generation's provider base; version 4's answers its own interfaces.
    void GetPins(TNUXStringList* APins) override;
    void ListenerAdd(IPYXBindingClient* AClient) override;
    void ListenerRemove(IPYXBindingClient* AClient) override;
    void NotifyPinChanged(const UnicodeString& APin);
    // Every registered pin, in the list's order.
    void NotifyPinChanged();

    TComponent* Owner() const { return FOwner; }
    // Nil while nobody listens.
    TPYXBindingClients* Listeners() const { return FListeners; }

protected:
    // After every ListenerAdd and ListenerRemove.
    virtual void ListenersChanged() {}

private:
    void FreeService(TObject* AService);

    TComponent* FOwner;
    TNUXSortedStrings FServices;
    TPYXBindingClients* FListeners = nullptr;
};

class TPYXBindingProviderCustomService : public TNUXUnknownObject {
    DECLARE_CLASS(TPYXBindingProviderCustomService, TNUXUnknownObject)
public:
    explicit TPYXBindingProviderCustomService(TComponent* AOwner) : FOwner(AOwner) {}
    TComponent* Owner() const { return FOwner; }

private:
    TComponent* FOwner;
};

class TPYXBindingLink : public TNUXUnknownPersistent, public virtual INUXRemoveNotificationListener {
    DECLARE_CLASS(TPYXBindingLink, TNUXUnknownPersistent)
public:
    explicit TPYXBindingLink(TPYXBindings* ABindings);
    void BeforeDestruction() override;

    // The service of SourcePin, or of ATargetPin when SourcePin is empty,
    // when the source is a provider.
    bool GetService(const UnicodeString& ATargetPin, const TGUID& AIID, void** AService);
    template <Interface I>
    bool GetService(const UnicodeString& ATargetPin, TComPtr<I>& AService)
    {
        void* p = nullptr;
        const bool found = GetService(ATargetPin, I::IID, &p);
        AService.Attach(static_cast<I*>(p));
        return found;
    }
    // False when no usable service answers.
    bool DataGetAsBoolean(const UnicodeString& APin, bool& AValue);
    bool DataGetAsInteger(const UnicodeString& APin, Integer& AValue);
    bool DataGetAsText(const UnicodeString& APin, const UnicodeString& AFormat, UnicodeString& AText);

    void Load(TNUXXMLNode* ANode, TPYXSchema* ASchema);
    void Save(TNUXXMLNode* ANode);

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
    TPYXBindings* Bindings() const { return FBindings; }

protected:
    void RemoveNotification(TComponent* AComponent) override;
    void Changed();

private:
    // The value of each kind of service, through the expression.
    bool ReadBooleanLike(const UnicodeString& APin, Integer& AValue);
    bool ReadInteger(const UnicodeString& APin, Integer& AValue);
    bool ReadText(const UnicodeString& APin, const UnicodeString& AFormat, UnicodeString& AText);
    void SetText(UnicodeString& AField, const UnicodeString& AValue);

    TPYXBindings* FBindings;
    UnicodeString FExpression;
    TComponent* FSource = nullptr;
    // Lives as long as the link: a load's queued Source reference is dropped
    // when a later part of the load clears the link.
    std::shared_ptr<const bool> FLifetime;
    UnicodeString FSourcePin;
    UnicodeString FTargetPin;
    UnicodeString FTextFormat;
};

class TPYXBindings : public TNUXUnknownPersistent,
                     public virtual IPYXBindingClient,
                     public virtual IPYXSchemaComplexProperty {
    DECLARE_CLASS(TPYXBindings, TNUXUnknownPersistent)
public:
    explicit TPYXBindings(TComponent* AOwner);
    ~TPYXBindings() override;
    void BeforeDestruction() override;
    // What the bindings do not answer, the owner does.
    HRESULT QueryInterface(const TGUID& AIID, void** AObject) override;

    void BeginUpdate() { ++FUpdateCount; }
    // The last one runs FullRefresh.
    void EndUpdate();
    void FullRefresh();

    TPYXBindingLink* LinkAdd();
    // SourcePin and TargetPin first, then Source.
    TPYXBindingLink* LinkAdd(TComponent* ASource, const UnicodeString& ASourcePin, const UnicodeString& ATargetPin);
    // The source found by name among BindingProviders (nil when none).
    TPYXBindingLink* AddByName(const UnicodeString& ASourceName, const UnicodeString& ASourcePin,
                               const UnicodeString& ATargetPin);
    void LinksClear();
    // The first link whose TargetPin is the pin (SameTextASCII).
    bool LinkFind(const UnicodeString& ATargetPin, TPYXBindingLink*& ALink) const;
    TPYXBindingLink* GetLink(Integer AIndex) const;
    Integer GetLinkCount() const;

    bool DataGetAsBoolean(const UnicodeString& APin, bool& AValue);
    bool DataGetAsBooleanDef(const UnicodeString& APin, bool ADefault);
    bool DataGetAsInteger(const UnicodeString& APin, Integer& AValue);
    Integer DataGetAsIntegerDef(const UnicodeString& APin, Integer ADefault);
    bool DataGetAsText(const UnicodeString& APin, UnicodeString& AText);
    bool DataGetAsText(const UnicodeString& APin, const UnicodeString& AFormat, UnicodeString& AText);

    bool GetService(const UnicodeString& APin, const TGUID& AIID, void** AService);
    template <Interface I>
    bool GetService(const UnicodeString& APin, TComPtr<I>& AService)
    {
        TPYXBindingLink* link;
        return LinkFind(APin, link) && link->GetService(APin, AService);
    }
    // Tried as a plain action, a scroll service, then a slider.
    virtual bool GetServiceAction(const UnicodeString& APin, TPYXBindingLink*& ALink, TComPtr<IUnknown>& AService);
    bool HasServiceAction(const UnicodeString& APin);
    // "Action" or "ActionOnHold".
    bool ActionIsAssigned();
    // True when the pin has an action service.
    bool ActionExecute(const UnicodeString& APin);
    bool GetAccessibility(bool& AValue);
    bool GetServiceMenu(TComPtr<IPYXBindingServiceMenu>& AService);

    // The links whose source is the provider and whose SourcePin is the
    // pin refresh their target pins.
    void PinChanged(TComponent* AProvider, const UnicodeString& APin) override;

    bool IsStored() override { return GetLinkCount() > 0; }
    void Load(TNUXXMLNode* ANode, TPYXSchema* ASchema) override;
    void Save(TNUXXMLNode* ANode, TPYXSchema* ASchema) override;

    TComponent* Owner() const { return FOwner; }
    Integer UpdateCount() const { return FUpdateCount; }
    // The owner's pins, each with its pin kind as object.
    void GetPins(TNUXStringList* APins) { EnumPins(APins); }

protected:
    friend class TPYXBindingLink;
    friend class TPYXBindingLegacyHelper;
    // Descendants refresh what shows the pin (a name of its own, so that an
    // override hides no PinChanged).
    virtual void TargetPinChanged(const UnicodeString& ATargetPin) {}
    // Descendants list their pins.
    virtual void EnumPins(TNUXStringList* APins) {}
    virtual void FreeCachedServices() {}
    virtual void CacheServices() {}
    void LinksChanged();

private:
    TComponent* FOwner;
    TNUXObjectList* FLinks = nullptr;
    Integer FUpdateCount = 0;
};

// Every skin control's base: a component with bindings.
class TPYXBindingClient : public TComponent {
    DECLARE_CLASS(TPYXBindingClient, TComponent)
public:
    explicit TPYXBindingClient(TComponent* AOwner);
    ~TPYXBindingClient() override;
    void AfterConstruction() override;

    TPYXBindings* Bindings() const { return FBindings; }
    // The object stays: streams fill it in place.
    void SetBindings(TPYXBindings*) {}

protected:
    virtual TPYXBindings* CreateBindings();

private:
    TPYXBindings* FBindings = nullptr;
};

class TPYXBindingLegacyHelper {
public:
    TPYXBindingLegacyHelper() = delete;
    // Both pins empty become "!".
    static void CheckLink(TPYXBindingLink* ALink);
    static bool IsLegacyLink(TPYXBindingLink* ALink);
    // A lone legacy link over a provider becomes one link for each pin
    // that both the provider and the client have.
    static void CheckLinks(TPYXBindings* ABindings);
};

// The bindings of the object's published "Bindings".
bool GetBindings(TObject* AObject, TPYXBindings*& ABindings);
// With AAtPoint, or for a menu that is not a NUX popup, at the point;
// otherwise the NUX popup drops down under the rectangle.
void ShowContextMenu(TPopupMenu* AMenu, bool AAtPoint, const TPoint& APoint, TComponent* AControl,
                     const TRect& ARect);
// The player's message N. An editor's language file holds the editor's own
// text in "MSG" where the editor and the player read one number with two
// meanings, and the player's in "PlayerMSG"; the player's file has "MSG" only.
UnicodeString ReadPlayerMessage(Integer AIndex);
// " [" + part AState of the player's message 17 + "]".
UnicodeString GetStateHintSuffix(Integer AState);
// The name's text in the language's "Actions" section, or empty.
UnicodeString GetActionText(const UnicodeString& AName);

// Shutdown frees BindingProviders.
extern const TUnit PYXBindingUnit;

} // namespace v3
