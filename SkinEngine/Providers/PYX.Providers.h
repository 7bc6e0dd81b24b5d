#pragma once
// Named binding providers: non-visual components whose pins feed the bindings
// of skin controls. The base keeps the pins in its Helper; two service bases
// give a time in seconds and a size in bytes as text and numbers.
#include "Core/ORVO.Core.Messages.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Base/NUX.Classes.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "SkinEngine/Providers/PYX.Binding.h"
#include "platform/rtl/DateTime.h"

// The player's play state as the core reports it (0, 1, 2).
DECLARE_ENUM(TGUVPlaybackState, opsStop, opsPause, opsPlay)

// A provider's hook on the core's message dispatcher. Unhooking does
// nothing once the core is gone.
void PYXCoreHook(IORVOMessageHook* AHook);
void PYXCoreUnhook(IORVOMessageHook* AHook);
// Moves the hook of a provider tied to one message: unhooked while the id is
// 0, else hooked. True when it is hooked to a new id.
bool PYXCoreRetie(IORVOMessageHook* AHook, Cardinal& AMessageID, Cardinal AValue);

// Start-up ties the localization provider to the core's life.
extern const TUnit PYXProvidersUnit;

class TPYXCustomProvider : public TNUXComponent, public virtual IPYXBindingProvider {
    DECLARE_CLASS(TPYXCustomProvider, TNUXComponent)
public:
    explicit TPYXCustomProvider(TComponent* AOwner);
    // The helper goes after the component part.
    ~TPYXCustomProvider() override;

    bool GetService(const UnicodeString& APinName, const TGUID& AIID, void** AService) override;
    void GetPins(TStrings* APins) override;
    void ListenerAdd(IPYXBindingClient* AListener) override;
    void ListenerRemove(IPYXBindingClient* AListener) override;

    TPYXBindingProvider* Helper() const { return FHelper; }

    // After each listener addition or removal.
    virtual void ListenersChanged(bool AHasListeners) {}

private:
    TPYXBindingProvider* FHelper;
};

// A time in seconds: whole seconds, "HMS" text, "%time(format)" and "%v".
class TPYXProviderTimeCustomService : public TPYXBindingProviderCustomService,
                                      public virtual IPYXBindingServiceDataTextEx,
                                      public virtual IPYXBindingServiceDataText,
                                      public virtual IPYXBindingServiceDataInteger {
    DECLARE_CLASS(TPYXProviderTimeCustomService, TPYXBindingProviderCustomService)
public:
    using TPYXBindingProviderCustomService::TPYXBindingProviderCustomService;

    void DataGetAsTextEx(const UnicodeString& AFormatLine, UnicodeString& AText) override;
    void DataGetAsText(UnicodeString& AText) override;
    Integer DataGetAsInteger() override;

    // The value in the three-field time format; "HMS" when empty.
    virtual UnicodeString FormatValue(const UnicodeString& AFormat);
    virtual Single GetValue() = 0;
};

// A size in bytes: whole megabytes, and a file-size text up to gigabytes.
class TPYXProviderSizeCustomService : public TPYXBindingProviderCustomService,
                                      public virtual IPYXBindingServiceDataText,
                                      public virtual IPYXBindingServiceDataInteger {
    DECLARE_CLASS(TPYXProviderSizeCustomService, TPYXBindingProviderCustomService)
public:
    using TPYXBindingProviderCustomService::TPYXBindingProviderCustomService;

    void DataGetAsText(UnicodeString& AText) override;
    Integer DataGetAsInteger() override;

    virtual Int64 GetValue() = 0;
};

// "prvLocalization": pin "Name" is the language file's name in lower case.
class TPYXProviderLocalization : public TPYXCustomProvider,
                                 public virtual IPYXBindingServiceDataText,
                                 public virtual INUXLocalizationListener {
    DECLARE_CLASS(TPYXProviderLocalization, TPYXCustomProvider)
public:
    explicit TPYXProviderLocalization(TComponent* AOwner);
    void AfterConstruction() override;
    void BeforeDestruction() override;

    static void Register();
    static void Unregister();
    // nil unless registered.
    static TPYXProviderLocalization* Instance();

    void DataGetAsText(UnicodeString& AText) override;
    void LangChanged() override;
};

// A settable clock: pins "Flashing" (HideDots) and "Time" (time of day).
class TPYXProviderTime : public TPYXCustomProvider, public virtual IPYXBindingServiceDataBoolean {
    DECLARE_CLASS(TPYXProviderTime, TPYXCustomProvider)
public:
    explicit TPYXProviderTime(TComponent* AOwner);

    bool DataGetAsBoolean() override { return FHideDots; }

    bool HideDots() const { return FHideDots; }
    void SetHideDots(bool AValue);
    TDateTime Value() const { return FValue; }
    void SetValue(TDateTime AValue);

private:
    bool FHideDots = false;
    TDateTime FValue = 0;
};

// The wall clock: its 500 ms timer runs only while someone listens.
class TPYXProviderSystemTime : public TPYXProviderTime {
    DECLARE_CLASS(TPYXProviderSystemTime, TPYXProviderTime)
public:
    explicit TPYXProviderSystemTime(TComponent* AOwner);
    ~TPYXProviderSystemTime() override;
    void ListenersChanged(bool AHasListeners) override;
    bool TimerEnabled() const { return FTimer->Enabled(); }

private:
    void TimerTick(TObject* ASender);

    TNUXTimer* FTimer;
};
