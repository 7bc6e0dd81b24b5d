#pragma once
// The base of the skin engine's data provider components and the providers
// of time: a provider component owns a binding provider and is active only
// while a binding client listens; the system-time provider ticks every
// 500 ms while active, toggling "Flashing" and setting "Time". With three
// helpers for the values that property messages of the player core carry.
#include "platform/classes/Component.h"
#include "platform/rtl/DateTime.h"
#include "version3/NUX/NUX.StringsUtils.h"
#include "version3/NUX/NUX.Threading.Timers.h"
#include "version3/SkinEngine/PYX.Binding.h"

namespace v3 {

class TPYXCustomProvider;

// Tells its owner when the first listener comes and the last one goes.
class TPYXCustomProviderBinding : public TPYXBindingProvider {
    DECLARE_CLASS(TPYXCustomProviderBinding, TPYXBindingProvider)
public:
    explicit TPYXCustomProviderBinding(TPYXCustomProvider* AOwner);

protected:
    void ListenersChanged() override;
};

class TPYXCustomProvider : public TComponent, public virtual IPYXBindingProvider {
    DECLARE_CLASS(TPYXCustomProvider, TComponent)
public:
    explicit TPYXCustomProvider(TComponent* AOwner);
    ~TPYXCustomProvider() override;

    bool GetService(const UnicodeString& APin, const TGUID& AIID, void** AService) override;
    void GetPins(TNUXStringList* APins) override;
    void ListenerAdd(IPYXBindingClient* AClient) override;
    void ListenerRemove(IPYXBindingClient* AClient) override;

    TPYXCustomProviderBinding* Provider() const { return FProvider; }
    virtual void ActiveChanged(bool AActive) {}

private:
    TPYXCustomProviderBinding* FProvider;
};

// "Flashing" is served by the provider itself, "Time" by a time service.
class TPYXProviderTime : public TPYXCustomProvider, public virtual IPYXBindingServiceDataBoolean {
    DECLARE_CLASS(TPYXProviderTime, TPYXCustomProvider)
public:
    explicit TPYXProviderTime(TComponent* AOwner);

    bool DataGetAsBoolean() override { return FFlashing; }

    bool Flashing() const { return FFlashing; }
    void SetFlashing(bool AValue);
    // Days; the fraction is the time of day.
    TDateTime Time() const { return FTime; }
    void SetTime(TDateTime AValue);

private:
    bool FFlashing = false;
    TDateTime FTime = 0;
};

class TPYXProviderTimeCustomService : public TPYXBindingProviderCustomService,
                                      public virtual IPYXBindingServiceDataTextEx,
                                      public virtual IPYXBindingServiceDataText,
                                      public virtual IPYXBindingServiceDataInteger {
    DECLARE_CLASS(TPYXProviderTimeCustomService, TPYXBindingProviderCustomService)
public:
    using TPYXBindingProviderCustomService::TPYXBindingProviderCustomService;

    // The seconds truncated towards zero.
    Integer DataGetAsInteger() override;
    void DataGetAsText(UnicodeString& AText) override { FormatTime({}, AText); }
    // The first "%time(...)" expanded with its format, or the default text
    // for every "%v".
    void DataGetAsTextEx(const UnicodeString& AFormat, UnicodeString& AText) override;

    // The time formatter's letters; "HMS" without a format.
    virtual void FormatTime(const UnicodeString& AFormat, UnicodeString& AText);
    virtual Double GetSeconds() = 0;

protected:
    // Durations round their smallest shown part up.
    virtual TNUXTimeRounding Rounding() const { return TNUXTimeRounding::Up; }
};

// The owner's time of day.
class TPYXProviderTimeService : public TPYXProviderTimeCustomService {
    DECLARE_CLASS(TPYXProviderTimeService, TPYXProviderTimeCustomService)
public:
    explicit TPYXProviderTimeService(TPYXProviderTime* AOwner);
    Double GetSeconds() override;

protected:
    // A clock shows the minute it is in.
    TNUXTimeRounding Rounding() const override { return TNUXTimeRounding::Down; }
};

class TPYXProviderSystemTime : public TPYXProviderTime {
    DECLARE_CLASS(TPYXProviderSystemTime, TPYXProviderTime)
public:
    explicit TPYXProviderSystemTime(TComponent* AOwner);
    // The timer runs only while a client listens.
    void ActiveChanged(bool AActive) override;
    TNUXTimer* Timer() const { return FTimer; }

private:
    void TimerTick(TObject* ASender);

    TNUXTimer* FTimer;
};

// The 32-bit integer or single-precision number behind a property message's
// pointer, or ADefault when it cannot be read; without a pointer, the player
// core's current value (ADefault when the core has none).
Integer PropertyValueAsInteger(const void* APointer, Cardinal AProperty, Integer ADefault);
Single PropertyValueAsFloat(const void* APointer, Cardinal AProperty, Single ADefault);
// A get writes ACurrentValue through the pointer and answers it; a set
// answers the value read through it. E_INVALIDARG without a pointer,
// E_POINTER for one that cannot be read or written (a set answers
// ACurrentValue then), S_OK otherwise.
Integer PropertyValueExchange(bool AIsSet, void* APointer, HRESULT& AResult, Integer ACurrentValue);

} // namespace v3
