#pragma once
// Custom operators: small logic blocks of a skin, binding clients whose input
// pins are linked to other providers and binding providers whose outputs
// controls bind to. Commutator and multiplexer switch integers, the
// concatenators build texts, the counter cycles and persists per skin, the
// timer runs a linked action, the delayer passes a value on once it is stable.
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Base/NUX.Expressions.h"
#include "SkinEngine/Base/PYX.Types.h"
#include "SkinEngine/Controls/PYX.Controls.RunningLine.h"
#include "SkinEngine/Providers/PYX.Binding.h"

// Registers the seven operator classes for skin documents.
extern const TUnit PYXProvidersCustomOperatorsUnit;

class TPYXCustomOperatorProvider : public TPYXBindingClient, public virtual IPYXBindingProvider {
    DECLARE_CLASS(TPYXCustomOperatorProvider, TPYXBindingClient)
public:
    explicit TPYXCustomOperatorProvider(TComponent* AOwner);
    ~TPYXCustomOperatorProvider() override;

    bool GetService(const UnicodeString& APinName, const TGUID& AIID, void** AService) override;
    void GetPins(TStrings* APins) override;
    void ListenerAdd(IPYXBindingClient* AListener) override;
    void ListenerRemove(IPYXBindingClient* AListener) override;

    TPYXBindingProvider* Helper() const { return FHelper; }
    // Recomputes the outputs; the input pins' change handler.
    virtual void Recalculate() {}

private:
    TPYXBindingProvider* FHelper;
};

// Output "Result" from the inputs "Value1".."Value5" through Expression.
class TPYXOperatorProviderCustomCommutator : public TPYXCustomOperatorProvider {
    DECLARE_CLASS(TPYXOperatorProviderCustomCommutator, TPYXCustomOperatorProvider)
public:
    explicit TPYXOperatorProviderCustomCommutator(TComponent* AOwner);

    // A failing expression keeps the default result and is reported once.
    void Recalculate() override;

    const UnicodeString& Expression() const { return FExpression; }
    void SetExpression(const UnicodeString& AValue) { FExpression = AValue; }
    const Variant& ResultValue() const { return FResultValue; }

protected:
    void RegisterPins() override;
    virtual TNUXCustomExpression* CreateExpression() = 0;
    virtual Variant GetDefaultResult() = 0;
    virtual void RegisterFunctions(TNUXCustomExpression* AExpression, std::vector<TObject*>& AFunctions);
    void SetResult(const Variant& AValue);

private:
    UnicodeString FExpression;
    Variant FResultValue;
    UnicodeString FReportedExpression;
};

class TPYXLogicalOperatorCommutator : public TPYXOperatorProviderCustomCommutator,
                                      public virtual IPYXBindingServiceDataInteger {
    DECLARE_CLASS(TPYXLogicalOperatorCommutator, TPYXOperatorProviderCustomCommutator)
public:
    using TPYXOperatorProviderCustomCommutator::TPYXOperatorProviderCustomCommutator;
    Integer DataGetAsInteger() override;

protected:
    TNUXCustomExpression* CreateExpression() override;
    Variant GetDefaultResult() override;
};

// Passes on the input "Value<Switch>".
class TPYXLogicalOperatorMultiplexer : public TPYXOperatorProviderCustomCommutator,
                                       public virtual IPYXBindingServiceDataInteger,
                                       public virtual IPYXBindingServiceDataText,
                                       public virtual IPYXBindingServiceDataTextEx {
    DECLARE_CLASS(TPYXLogicalOperatorMultiplexer, TPYXOperatorProviderCustomCommutator)
public:
    using TPYXOperatorProviderCustomCommutator::TPYXOperatorProviderCustomCommutator;
    void Recalculate() override;
    Integer DataGetAsInteger() override;
    void DataGetAsText(UnicodeString& AText) override;
    void DataGetAsTextEx(const UnicodeString& AFormatLine, UnicodeString& AText) override;

protected:
    void RegisterPins() override;
    TNUXCustomExpression* CreateExpression() override;
    Variant GetDefaultResult() override;

private:
    UnicodeString SelectedPin() const;
};

// Expression is a format template over %Value1.. and %TextValue1...
class TPYXStringOperatorConcatenator : public TPYXOperatorProviderCustomCommutator,
                                       public virtual IPYXBindingServiceDataText {
    DECLARE_CLASS(TPYXStringOperatorConcatenator, TPYXOperatorProviderCustomCommutator)
public:
    using TPYXOperatorProviderCustomCommutator::TPYXOperatorProviderCustomCommutator;
    void DataGetAsText(UnicodeString& AText) override;

protected:
    TNUXCustomExpression* CreateExpression() override;
    Variant GetDefaultResult() override;
    void RegisterFunctions(TNUXCustomExpression* AExpression, std::vector<TObject*>& AFunctions) override;
};

// Shows the current notification in place of its own text.
class TPYXStringOperatorConcatenatorNotificator : public TPYXStringOperatorConcatenator,
                                                  public virtual IPYXServiceNotificaionClient {
    DECLARE_CLASS(TPYXStringOperatorConcatenatorNotificator, TPYXStringOperatorConcatenator)
public:
    explicit TPYXStringOperatorConcatenatorNotificator(TComponent* AOwner);
    void AfterConstruction() override;
    void BeforeDestruction() override;
    void Alert(const UnicodeString& AText) override;
    void Recalculate() override;

private:
    UnicodeString FNotificationText;
};

// A cyclic counter 0 .. Module - 1 kept in the skin's settings.
class TPYXLogicalOperatorCounter : public TPYXCustomOperatorProvider,
                                   public virtual IPYXBindingServiceActionScroll,
                                   public virtual IPYXBindingServiceDataInteger,
                                   public virtual IPYXConfigurableObject {
    DECLARE_CLASS(TPYXLogicalOperatorCounter, TPYXCustomOperatorProvider)
public:
    explicit TPYXLogicalOperatorCounter(TComponent* AOwner);

    void ScrollInfoGet(Integer& AMax, Integer& AMin, Integer& APage, Integer& ALine, Integer& APosition) override;
    void ScrollInfoSet(Integer& APosition) override;
    Integer DataGetAsInteger() override { return FPosition; }
    void ConfigLoad(TNUXIniFile* AIni) override;
    void ConfigSave(TNUXIniFile* AIni) override;
    // Tells the output pin.
    void Recalculate() override;

    Integer Module() const { return FModule; }
    void SetModule(Integer AValue);
    Integer Position() const { return FPosition; }
    void SetPosition(Integer AValue);
    Integer PositionDefault() const { return FPositionDefault; }
    void SetPositionDefault(Integer AValue);
    // Into 0 .. Module - 1, also for very negative values.
    Integer Normalize(Integer AValue) const;

protected:
    TPYXBindings* CreateBindings() override;
    void RegisterPins() override;

    Integer FModule = 2;
    Integer FPositionDefault = 0;
    Integer FPosition = 0;
};

class TPYXLogicalOperatorCustomTimer : public TPYXCustomOperatorProvider {
    DECLARE_CLASS(TPYXLogicalOperatorCustomTimer, TPYXCustomOperatorProvider)
public:
    explicit TPYXLogicalOperatorCustomTimer(TComponent* AOwner);
    ~TPYXLogicalOperatorCustomTimer() override;

    Cardinal Interval() const { return FTimer->Interval(); }
    void SetInterval(Cardinal AValue) { FTimer->SetInterval(AValue == 0 ? 1 : AValue); }
    TNUXTimer* Timer() const { return FTimer; }

private:
    void TimerTick(TObject*) { Recalculate(); }

    TNUXTimer* FTimer;
};

// Executes the action linked to "Action" every Interval while enabled.
class TPYXLogicalOperatorTimer : public TPYXLogicalOperatorCustomTimer,
                                 public virtual IPYXBindingServiceDataBoolean,
                                 public virtual IPYXBindingServiceAction {
    DECLARE_CLASS(TPYXLogicalOperatorTimer, TPYXLogicalOperatorCustomTimer)
public:
    explicit TPYXLogicalOperatorTimer(TComponent* AOwner);
    void Recalculate() override;
    bool DataGetAsBoolean() override { return Enabled(); }
    void Execute() override { SetEnabled(!Enabled()); }

    bool Enabled() const { return Timer()->Enabled(); }
    void SetEnabled(bool AValue);

protected:
    void RegisterPins() override;

private:
    void AccessibilityChanged();
};

// "Result" follows "Value1" once it has not changed for Interval.
class TPYXLogicalOperatorDelayer : public TPYXLogicalOperatorCustomTimer, public virtual IPYXBindingServiceDataInteger {
    DECLARE_CLASS(TPYXLogicalOperatorDelayer, TPYXLogicalOperatorCustomTimer)
public:
    explicit TPYXLogicalOperatorDelayer(TComponent* AOwner);
    void Recalculate() override;
    Integer DataGetAsInteger() override { return FResultValue; }
    void Apply();

protected:
    TPYXBindings* CreateBindings() override;
    void RegisterPins() override;

private:
    void Restart();

    Integer FResultValue = 0;
};
