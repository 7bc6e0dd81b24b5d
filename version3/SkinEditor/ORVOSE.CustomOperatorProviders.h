#pragma once
// Providers a skin defines itself: skin components that are binding clients
// and providers at once, their inputs bound like any control's pins, their
// output offered to other links. The commutator computes an expression over
// its two inputs, the counter runs modulo a number and is stepped like a
// scroll position. Each kind has an editor info for the custom providers'
// dialog.
#include <functional>
#include <vector>

#include "platform/classes/Units.h"
#include "platform/rtl/Variant.h"
#include "version3/SkinEditor/ORVOSE.Editing.h"
#include "version3/SkinEngine/PYX.Binding.h"
#include "version3/SkinEngine/PYX.Types.h"

namespace v3 {

class TPYXCustomOperatorProvider : public TPYXBindingClient, public virtual IPYXBindingProvider {
    DECLARE_CLASS(TPYXCustomOperatorProvider, TPYXBindingClient)
public:
    explicit TPYXCustomOperatorProvider(TComponent* AOwner);
    ~TPYXCustomOperatorProvider() override;

    bool GetService(const UnicodeString& APin, const TGUID& AIID, void** AService) override;
    void GetPins(TNUXStringList* APins) override;
    void ListenerAdd(IPYXBindingClient* AClient) override;
    void ListenerRemove(IPYXBindingClient* AClient) override;

    TPYXBindingProvider* Provider() const { return FProvider; }

private:
    TPYXBindingProvider* FProvider;
};

// Pins "Value1" and "Value2"; any change of them evaluates the owner.
class TPYXOperatorProviderCustomCommutatorBindings : public TPYXBindings {
    DECLARE_CLASS(TPYXOperatorProviderCustomCommutatorBindings, TPYXBindings)
public:
    using TPYXBindings::TPYXBindings;

protected:
    void EnumPins(TNUXStringList* APins) override;
    void TargetPinChanged(const UnicodeString& ATargetPin) override;
};

class TPYXOperatorProviderCustomCommutator : public TPYXCustomOperatorProvider {
    DECLARE_CLASS(TPYXOperatorProviderCustomCommutator, TPYXCustomOperatorProvider)
public:
    explicit TPYXOperatorProviderCustomCommutator(TComponent* AOwner);

    // An expression that fails keeps the previous Result; its message goes
    // to the error sink once for that text, not once per refresh.
    void Evaluate();

    const UnicodeString& Expression() const { return FExpression; }
    void SetExpression(const UnicodeString& AValue);
    // Unassigned until the first evaluation.
    const Variant& Result() const { return FResult; }

protected:
    TPYXBindings* CreateBindings() override;

private:
    UnicodeString FExpression;
    Variant FResult;
    UnicodeString FReportedExpression;
};

class TPYXLogicalOperatorCommutator : public TPYXOperatorProviderCustomCommutator,
                                      public virtual IPYXBindingServiceDataInteger {
    DECLARE_CLASS(TPYXLogicalOperatorCommutator, TPYXOperatorProviderCustomCommutator)
public:
    using TPYXOperatorProviderCustomCommutator::TPYXOperatorProviderCustomCommutator;

    // The Result truncated; 0 while there is none or it is no number.
    Integer DataGetAsInteger() override;
};

class TPYXLogicalOperatorCounter : public TPYXCustomOperatorProvider,
                                   public virtual IPYXBindingServiceActionScroll,
                                   public virtual IPYXBindingServiceDataInteger,
                                   public virtual IPYXConfigurableObject {
    DECLARE_CLASS(TPYXLogicalOperatorCounter, TPYXCustomOperatorProvider)
public:
    explicit TPYXLogicalOperatorCounter(TComponent* AOwner);

    void ScrollInfoGet(Integer& AMax, Integer& AMin, Integer& APageSize, Integer& ALineSize,
                       Integer& APosition) override;
    void ScrollInfoSet(Integer APosition) override { SetPosition(APosition); }
    Integer DataGetAsInteger() override { return FPosition; }
    // Key "Position" of section ASection + "." + Name.
    void ConfigLoad(TNUXIniFile* AConfig, const UnicodeString& ASection) override;
    void ConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection) override;

    // At least 1; a change reduces Position to it.
    Integer Module() const { return FModule; }
    void SetModule(Integer AValue);
    // Any value, brought into 0 .. Module - 1.
    Integer Position() const { return FPosition; }
    void SetPosition(Integer AValue);

private:
    Integer FModule = 1;
    Integer FPosition = 0;
};

// Where a failing commutator's message goes (the project's message list);
// nothing is told while none is set.
using TPYXOperatorErrorSink = std::function<void(const UnicodeString& AMessage)>;
void SetOperatorErrorSink(TPYXOperatorErrorSink ASink);

class TORVOSEBindingLinkPresenter;

class TORVOSELogicalOperatorComutatorInfo : public TORVOSECustomProviderInfo {
public:
    static TORVOSECustomProviderInfoClass Class();
    // The expression in the link editor over the main form.
    bool Edit(TComponent* AProvider) const override;
    TClass ProviderClass() const override { return TPYXLogicalOperatorCommutator::StaticClass(); }
    // A math presenter over ExpressionVariables; the caller frees it.
    TORVOSEBindingLinkPresenter* CreatePresenter() const;
    std::vector<UnicodeString> ExpressionVariables() const { return {u"Value1", u"Value2"}; }
};

class TORVOSELogicalOperatorCounterInfo : public TORVOSECustomProviderInfo {
public:
    static TORVOSECustomProviderInfoClass Class();
    // The module asked in an input dialog over the main form.
    bool Edit(TComponent* AProvider) const override;
    TClass ProviderClass() const override { return TPYXLogicalOperatorCounter::StaticClass(); }
};

// Registers the two providers by class name and their editor infos.
extern const TUnit ORVOSECustomOperatorProvidersUnit;

} // namespace v3
