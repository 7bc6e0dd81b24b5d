/*
 * Supplies skin bindings with named pins for a time of day and a toggling flag, and converts the
 * values that property messages carry. A component passes the calls of the binding interface on to
 * an inner provider it owns, which reports back through ActiveChanged whether listeners are
 * present. The setters store a value and notify its pin when it differs; the data itself is pulled
 * through the service registered for that pin. The time service turns the stored date-time into
 * seconds, and those into an integer or a text. In the system-time variant a timer drives the
 * setters.
 */
#include "version3/SkinEngine/PYX.Providers.h"

#include <cmath>

#include "platform/os/AddressProbe.h"
#include "platform/rtl/RtlMath.h"
#include "platform/rtl/StringUtils.h"
#include "version3/NUX/NUX.StringsUtils.h"
#include "version3/Services/Core/ORVO.Core.Messages.h"

namespace v3 {

IMPLEMENT_CLASS(TPYXCustomProviderBinding)
IMPLEMENT_CLASS(TPYXCustomProvider, [](TClassBuilder<TPYXCustomProvider>& c) { c.Implements<IPYXBindingProvider>(); })
IMPLEMENT_CLASS(TPYXProviderTime,
                [](TClassBuilder<TPYXProviderTime>& c) { c.Implements<IPYXBindingServiceDataBoolean>(); })
IMPLEMENT_CLASS(TPYXProviderTimeCustomService, [](TClassBuilder<TPYXProviderTimeCustomService>& c) {
    c.Implements<IPYXBindingServiceDataTextEx>();
    c.Implements<IPYXBindingServiceDataText>();
    c.Implements<IPYXBindingServiceDataInteger>();
})
IMPLEMENT_CLASS(TPYXProviderTimeService)
IMPLEMENT_CLASS(TPYXProviderSystemTime)

namespace {
constexpr char16_t SPinFlashing[] = u"Flashing";
constexpr char16_t SPinTime[] = u"Time";
constexpr std::u16string_view STimeOpen = u"%time(";
constexpr char16_t SDefaultTimeFormat[] = u"HMS";
constexpr Cardinal SystemTimeInterval = 500;
} // namespace

// --- Provider components --------------------------------------------------------------------

TPYXCustomProviderBinding::TPYXCustomProviderBinding(TPYXCustomProvider* AOwner) : TPYXBindingProvider(AOwner) {}

void TPYXCustomProviderBinding::ListenersChanged()
{
    static_cast<TPYXCustomProvider*>(Owner())->ActiveChanged(Listeners() != nullptr);
}

TPYXCustomProvider::TPYXCustomProvider(TComponent* AOwner)
    : TComponent(AOwner), FProvider(New<TPYXCustomProviderBinding>(this))
{
}

TPYXCustomProvider::~TPYXCustomProvider()
{
    // The component part first (its free notifications, sent before the
    // destructors run, have emptied the links already), then the provider.
    DestroyComponents();
    Free(FProvider);
}

bool TPYXCustomProvider::GetService(const UnicodeString& APin, const TGUID& AIID, void** AService)
{
    return FProvider->GetService(APin, AIID, AService);
}

void TPYXCustomProvider::GetPins(TNUXStringList* APins) { FProvider->GetPins(APins); }

void TPYXCustomProvider::ListenerAdd(IPYXBindingClient* AClient) { FProvider->ListenerAdd(AClient); }

void TPYXCustomProvider::ListenerRemove(IPYXBindingClient* AClient) { FProvider->ListenerRemove(AClient); }

// --- Time -----------------------------------------------------------------------------------

TPYXProviderTime::TPYXProviderTime(TComponent* AOwner) : TPYXCustomProvider(AOwner)
{
    // The setters notify with the same two constants, so a pin renamed there stays in step with
    // its registration here.
    Provider()->RegisterService(SPinFlashing, this);
    Provider()->RegisterService(SPinTime, New<TPYXProviderTimeService>(this));
}

void TPYXProviderTime::SetFlashing(bool AValue)
{
    if (FFlashing == AValue)
        return;
    // Stored before the notification, so that a client reading the value from within it gets the
    // new one.
    FFlashing = AValue;
    Provider()->NotifyPinChanged(SPinFlashing);
}

void TPYXProviderTime::SetTime(TDateTime AValue)
{
    // A comparison with tolerance: times that differ by rounding noise count as equal and notify
    // nobody.
    if (SameValue(FTime, AValue))
        return;
    FTime = AValue;
    Provider()->NotifyPinChanged(SPinTime);
}

Integer TPYXProviderTimeCustomService::DataGetAsInteger()
{
    const Double seconds = std::trunc(GetSeconds());
    // Casting a NaN, an infinity or a number outside the integer range would be undefined, so
    // these give 0. The bound is strict on both sides: 2147483647 passes, while -2147483648 gives
    // 0 as well.
    return std::isfinite(seconds) && std::fabs(seconds) < 2147483648.0 ? Integer(seconds) : 0;
}

void TPYXProviderTimeCustomService::DataGetAsTextEx(const UnicodeString& AFormat, UnicodeString& AText)
{
    const size_t open = AFormat.find(STimeOpen);
    // Without an opening mark close becomes npos too, so the single test below covers both a
    // missing "%time(" and an unclosed one.
    const size_t close = open == UnicodeString::npos ? open : AFormat.find(u')', open + STimeOpen.size());
    if (close != UnicodeString::npos) {
        // Only the first "%time(...)" is expanded.
        UnicodeString time;
        const size_t start = open + STimeOpen.size();
        FormatTime(AFormat.substr(start, close - start), time);
        // With "at %time(HM)!" open is 3, start 9 and close 11: "HM" is formatted and put between
        // "at " and "!". A "%v" in such a text stays as it is.
        AText = AFormat.substr(0, open) + time + AFormat.substr(close + 1);
        return;
    }
    UnicodeString time;
    FormatTime({}, time);
    AText = AFormat.empty() ? time : StringReplace(AFormat, u"%v", time, TReplaceFlags{rfReplaceAll});
}

void TPYXProviderTimeCustomService::FormatTime(const UnicodeString& AFormat, UnicodeString& AText)
{
    // The text getters all end here, so the default format and the subclass's rounding apply to
    // each of them.
    AText = TNUXTimeFormat::FormatEx(AFormat.empty() ? SDefaultTimeFormat : AFormat, GetSeconds(), Rounding());
}

TPYXProviderTimeService::TPYXProviderTimeService(TPYXProviderTime* AOwner) : TPYXProviderTimeCustomService(AOwner) {}

Double TPYXProviderTimeService::GetSeconds()
{
    Word hour, minute, second, milliSecond;
    DecodeTime(static_cast<TPYXProviderTime*>(Owner())->Time(), hour, minute, second, milliSecond);
    // 01:02:03.500 gives 3600 + 120 + 3 + 0.5 = 3723.5; the date part of Time() plays no role.
    // From 65536 seconds (18:12:16) on, a Single resolves steps of 1/128 second.
    return Single(hour * 3600 + minute * 60 + second + milliSecond / 1000.0);
}

TPYXProviderSystemTime::TPYXProviderSystemTime(TComponent* AOwner)
    : TPYXProviderTime(AOwner), FTimer(New<TNUXTimer>(this))
{
    // Off until ActiveChanged reports a listener, so nothing ticks for a provider that no one
    // watches.
    FTimer->SetEnabled(false);
    FTimer->SetInterval(SystemTimeInterval);
    FTimer->SetOnTimer(TNotifyEvent(this, &TPYXProviderSystemTime::TimerTick));
}

void TPYXProviderSystemTime::ActiveChanged(bool AActive) { FTimer->SetEnabled(AActive); }

void TPYXProviderSystemTime::TimerTick(TObject* ASender)
{
    // The negated value differs by definition, so each tick notifies this pin; a full on-off cycle
    // takes two ticks, one second.
    SetFlashing(!Flashing());
    SetTime(Now());
}

// --- Property messages ----------------------------------------------------------------------

namespace {

// The value behind a message's pointer; ADefault when it cannot be read.
template <class T>
T ReadThrough(const void* APointer, T ADefault)
{
    T value;
    return CopyFromAddress(APointer, &value, sizeof(value)) ? value : ADefault;
}

} // namespace

Integer PropertyValueAsInteger(const void* APointer, Cardinal AProperty, Integer ADefault)
{
    return APointer ? ReadThrough(APointer, ADefault) : CorePropertyGetInt32(AProperty, ADefault);
}

Single PropertyValueAsFloat(const void* APointer, Cardinal AProperty, Single ADefault)
{
    return APointer ? ReadThrough(APointer, ADefault) : CorePropertyGetFloat(AProperty, ADefault);
}

Integer PropertyValueExchange(bool AIsSet, void* APointer, HRESULT& AResult, Integer ACurrentValue)
{
    // Seeded with the current value, which is what a get and a missing pointer answer; a set alone
    // passes this variable to the copy.
    Integer value = ACurrentValue;
    if (!APointer)
        AResult = E_INVALIDARG;
    else if (AIsSet)
        AResult = CopyFromAddress(APointer, &value, sizeof(value)) ? S_OK : E_POINTER;
    else
        AResult = CopyToAddress(APointer, &ACurrentValue, sizeof(ACurrentValue)) ? S_OK : E_POINTER;
    return value;
}

} // namespace v3
