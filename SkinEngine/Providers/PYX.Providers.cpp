/*
 * Supplies the common base of the skin's data providers and several ready-made ones. A provider
 * passes pin lookups and listener changes to its helper binding, which reports back whether anyone
 * listens; the system clock uses that to run its timer just while it is needed. Values are pulled:
 * a setter or timer announces that a pin changed, and clients then read it through the pin's
 * service. The time and size services turn one number into text or an integer, and a single shared
 * provider exposes the current language. Core hooks are added and removed through small helpers.
 */
#include "SkinEngine/Providers/PYX.Providers.h"

#include <cmath>

#include "Core/ORVO.Core.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/Base/NUX.Utils.Strings.h"
#include "platform/os/Files.h"
#include "platform/os/Locale.h"
#include "platform/rtl/RtlMath.h"
#include "platform/rtl/StringUtils.h"

namespace {
// The single shared instance, created by Register and freed by Unregister; null outside that span.
TPYXProviderLocalization* GLocalizationProvider = nullptr;

// Tells the provider whether anyone listens after each change of the list.
class TPYXCustomProviderBinding : public TPYXBindingProvider {
    DECLARE_CLASS(TPYXCustomProviderBinding, TPYXBindingProvider)
public:
    // Runs while the provider's own constructor is still in its initializer list, so it may store
    // the pointer but not call the provider.
    explicit TPYXCustomProviderBinding(TPYXCustomProvider* AOwner) : TPYXBindingProvider(AOwner), FProvider(AOwner)
    {
    }

protected:
    // A null client list means that nobody listens.
    void ListenersChanged() override { FProvider->ListenersChanged(Clients() != nullptr); }

private:
    TPYXCustomProvider* FProvider;
};

// Serves the clock's value as seconds since midnight; the date part of the value is ignored.
class TPYXProviderTimeService : public TPYXProviderTimeCustomService {
    DECLARE_CLASS(TPYXProviderTimeService, TPYXProviderTimeCustomService)
public:
    using TPYXProviderTimeCustomService::TPYXProviderTimeCustomService;
    Single GetValue() override
    {
        Word h, m, s, ms;
        DecodeTime(static_cast<TPYXProviderTime*>(FOwner)->Value(), h, m, s, ms);
        // 01:02:03.500 gives 3600 + 120 + 3 + 0.5 = 3723.5. The products are computed as int, so
        // 23 * 3600 = 82800 does not overflow the 16-bit Word.
        return Single(h * 3600 + m * 60 + s + ms / 1000.0);
    }
};
} // namespace

IMPLEMENT_CLASS(TPYXCustomProvider, [](TClassBuilder<TPYXCustomProvider>& c) { c.Implements<IPYXBindingProvider>(); })
IMPLEMENT_CLASS(TPYXCustomProviderBinding)
IMPLEMENT_CLASS(TPYXProviderTimeCustomService, [](TClassBuilder<TPYXProviderTimeCustomService>& c) {
    c.Implements<IPYXBindingServiceDataTextEx>();
    c.Implements<IPYXBindingServiceDataText>();
    c.Implements<IPYXBindingServiceDataInteger>();
})
IMPLEMENT_CLASS(TPYXProviderTimeService)
IMPLEMENT_CLASS(TPYXProviderSizeCustomService, [](TClassBuilder<TPYXProviderSizeCustomService>& c) {
    c.Implements<IPYXBindingServiceDataText>();
    c.Implements<IPYXBindingServiceDataInteger>();
})
IMPLEMENT_CLASS(TPYXProviderLocalization, [](TClassBuilder<TPYXProviderLocalization>& c) {
    c.Implements<IPYXBindingServiceDataText>();
    c.Implements<INUXLocalizationListener>();
})
IMPLEMENT_CLASS(TPYXProviderTime,
                [](TClassBuilder<TPYXProviderTime>& c) { c.Implements<IPYXBindingServiceDataBoolean>(); })
IMPLEMENT_CLASS(TPYXProviderSystemTime)

const TUnit PYXProvidersUnit{
    "PYX.Providers",
    [] { CoreInstance()->RegisterDependency(&TPYXProviderLocalization::Register, &TPYXProviderLocalization::Unregister); },
    [] {
        // The core may already be gone when this unit is finalized. The entry is identified by its
        // Unregister function.
        if (TORVOCore* core = CoreInstance())
            core->UnregisterDependency(&TPYXProviderLocalization::Unregister);
    }};

// Needs an existing core, unlike PYXCoreUnhook, which may also be called after the core has gone.
void PYXCoreHook(IORVOMessageHook* AHook) { CoreInstance()->Dispatcher()->Hook(AHook); }

void PYXCoreUnhook(IORVOMessageHook* AHook)
{
    if (TORVOCore* core = CoreInstance())
        core->Dispatcher()->Unhook(AHook);
}

// Moves a hook to another message ID, where 0 means not hooked, and returns true just when a hook
// was placed. From 0 to 5 hooks and returns true, 5 to 7 unhooks and hooks again, 5 to 0 unhooks
// and returns false, and 5 to 5 does nothing.
bool PYXCoreRetie(IORVOMessageHook* AHook, Cardinal& AMessageID, Cardinal AValue)
{
    if (AValue == AMessageID)
        return false;
    if (AMessageID != 0) {
        PYXCoreUnhook(AHook);
        // Cleared at once, so that without a core the ID truthfully says not hooked and a later
        // call can try again.
        AMessageID = 0;
    }
    if (AValue == 0 || !CoreInstance())
        return false;
    AMessageID = AValue;
    PYXCoreHook(AHook);
    return true;
}

// --- TPYXCustomProvider -------------------------------------------------------

TPYXCustomProvider::TPYXCustomProvider(TComponent* AOwner)
    : TNUXComponent(AOwner), FHelper(New<TPYXCustomProviderBinding>(this))
{
}

TPYXCustomProvider::~TPYXCustomProvider()
{
    // Owned components go first, while the helper still exists: the forwarding methods below use
    // FHelper without a check.
    DestroyComponents();
    Free(FHelper);
}

bool TPYXCustomProvider::GetService(const UnicodeString& APinName, const TGUID& AIID, void** AService)
{
    return FHelper->GetService(APinName, AIID, AService);
}

void TPYXCustomProvider::GetPins(TStrings* APins) { FHelper->GetPins(APins); }
void TPYXCustomProvider::ListenerAdd(IPYXBindingClient* AListener) { FHelper->ListenerAdd(AListener); }
void TPYXCustomProvider::ListenerRemove(IPYXBindingClient* AListener) { FHelper->ListenerRemove(AListener); }

// --- Time and size services ----------------------------------------------------

void TPYXProviderTimeCustomService::DataGetAsTextEx(const UnicodeString& AFormatLine, UnicodeString& AText)
{
    static constexpr std::u16string_view opening = u"%time(";
    // The marker is searched in a lowered copy, so %TIME( works too. The position is then applied
    // to the original line, which keeps the case of the format.
    const Integer start = Pos(opening, LowerCase(AFormatLine));
    if (start > 0) {
        const Integer inner = start + Integer(opening.size());
        const Integer close = Pos(u")", AFormatLine, inner);
        // For "Left %time(MS)!" start is 6, inner 12 and close 14, so the result is "Left ", the
        // value formatted with MS, and "!". Just the first marker is replaced. Empty parentheses
        // or a missing bracket fall through to the %v handling.
        if (close > inner) {
            AText = Copy(AFormatLine, 1, start - 1) + FormatValue(Copy(AFormatLine, inner, close - inner)) +
                    Copy(AFormatLine, close + 1, Integer(AFormatLine.size()));
            return;
        }
    }
    // An empty format line gives the plain value. Otherwise each %v is replaced, and a line
    // without one is returned as it is.
    DataGetAsText(AText);
    if (!AFormatLine.empty())
        AText = StringReplace(AFormatLine, u"%v", AText, {rfReplaceAll});
}

void TPYXProviderTimeCustomService::DataGetAsText(UnicodeString& AText) { AText = FormatValue({}); }

// Cuts toward zero instead of rounding: 3723.5 gives 3723, so a second is not shown before it is
// complete.
Integer TPYXProviderTimeCustomService::DataGetAsInteger() { return Integer(std::trunc(GetValue())); }

UnicodeString TPYXProviderTimeCustomService::FormatValue(const UnicodeString& AFormat)
{
    // HMS is the format used when the caller gives none, as DataGetAsText does.
    return TNUXTimeFormat::FormatEx(GetValue(), AFormat.empty() ? std::u16string_view(u"HMS") : AFormat);
}

void TPYXProviderSizeCustomService::DataGetAsText(UnicodeString& AText) { AText = FormatFileSize(GetValue(), true); }

// Converts bytes to whole units of 1024 * 1024, dropping the rest: 1572864 gives 1, and anything
// from 0 to 1048575 gives 0.
Integer TPYXProviderSizeCustomService::DataGetAsInteger() { return Integer(GetValue() / 1048576); }

// --- TPYXProviderLocalization ------------------------------------------------

TPYXProviderLocalization::TPYXProviderLocalization(TComponent* AOwner) : TPYXCustomProvider(AOwner)
{
    Helper()->RegisterService(u"Name", this);
}

void TPYXProviderLocalization::AfterConstruction()
{
    TPYXCustomProvider::AfterConstruction();
    // Paired with the removal in BeforeDestruction, so language changes reach the object just
    // while it is complete.
    TNUXLocalization::ListenerAdd(this);
}

void TPYXProviderLocalization::BeforeDestruction()
{
    TNUXLocalization::ListenerRemove(this);
    TPYXCustomProvider::BeforeDestruction();
}

void TPYXProviderLocalization::Register()
{
    // A repeated call keeps the existing instance, so pointers obtained from Instance stay valid.
    if (GLocalizationProvider)
        return;
    GLocalizationProvider = New<TPYXProviderLocalization>(nullptr);
    GLocalizationProvider->SetName(u"prvLocalization");
}

// Also resets the pointer, so Instance returns null afterwards and Register can create a new
// provider.
void TPYXProviderLocalization::Unregister() { FreeAndNil(GLocalizationProvider); }

TPYXProviderLocalization* TPYXProviderLocalization::Instance() { return GLocalizationProvider; }

void TPYXProviderLocalization::DataGetAsText(UnicodeString& AText)
{
    // Cleared first, so the text is empty when no localization is loaded. Otherwise it is the file
    // name in lower case without its extension: English.lng would give english.
    AText.clear();
    if (TNUXLocalization* localization = CurrentLocalization())
        AText = AnsiLowerCase(ChangeFileExt(localization->ShortFileName(), {}));
}

void TPYXProviderLocalization::LangChanged() { Helper()->NotifyPinChanged(u"Name"); }

// --- Clocks --------------------------------------------------------------------

TPYXProviderTime::TPYXProviderTime(TComponent* AOwner) : TPYXCustomProvider(AOwner)
{
    // The provider itself answers the boolean pin, while the time pin needs a service object of
    // its own that reads Value().
    Helper()->RegisterService(u"Flashing", this);
    Helper()->RegisterService(u"Time", New<TPYXProviderTimeService>(this));
}

void TPYXProviderTime::SetHideDots(bool AValue)
{
    // Clients are notified of real changes alone, which spares them needless updates.
    if (AValue == FHideDots)
        return;
    FHideDots = AValue;
    Helper()->NotifyPinChanged(u"Flashing");
}

void TPYXProviderTime::SetValue(TDateTime AValue)
{
    // Compared with a tolerance, because a TDateTime is a floating-point number of days and tiny
    // differences are no change.
    if (SameValue(double(AValue), double(FValue)))
        return;
    FValue = AValue;
    Helper()->NotifyPinChanged(u"Time");
}

TPYXProviderSystemTime::TPYXProviderSystemTime(TComponent* AOwner)
    : TPYXProviderTime(AOwner), FTimer(New<TNUXTimer>(nullptr))
{
    FTimer->SetEnabled(false);
    // Each tick flips the dots, so at 500 ms a full cycle of shown and hidden takes one second.
    FTimer->SetInterval(500);
    FTimer->SetOnTimer(TNotifyEvent(this, &TPYXProviderSystemTime::TimerTick));
}

TPYXProviderSystemTime::~TPYXProviderSystemTime() { Free(FTimer); }

void TPYXProviderSystemTime::ListenersChanged(bool AHasListeners)
{
    TPYXProviderTime::ListenersChanged(AHasListeners);
    // Without listeners the clock stands still, and Value() keeps the time of the last tick.
    FTimer->SetEnabled(AHasListeners);
}

void TPYXProviderSystemTime::TimerTick(TObject*)
{
    SetHideDots(!HideDots());
    SetValue(Now());
}
