#pragma once
// Binding providers for the editor's tests: a provider component that is no
// binding client (it has no "Bindings") with a formatted text, a slider and
// a plain action service. ORVOSE.BindingsEditorTest.cpp implements the
// classes.
#include "version3/SkinEngine/PYX.Binding.h"

namespace v3 {

// Services of one kind each: formatted text, a slider and a plain action.
class TStubTextService : public TNUXUnknownObject,
                         public virtual IPYXBindingServiceDataText,
                         public virtual IPYXBindingServiceDataTextEx {
    DECLARE_CLASS(TStubTextService, TNUXUnknownObject)
public:
    void DataGetAsText(UnicodeString& AText) override { AText = u"text"; }
    void DataGetAsTextEx(const UnicodeString&, UnicodeString& AText) override { AText = u"text"; }
};

class TStubSliderService : public TNUXUnknownObject, public virtual IPYXBindingServiceActionSlider {
    DECLARE_CLASS(TStubSliderService, TNUXUnknownObject)
public:
    bool GetImmediatePositionChanging() override { return true; }
    Single GetProgress() override { return 0; }
    bool GetProgressDefault(Single&) override { return false; }
    Single GetProgressSmallChange() override { return 0.25f; }
    void Moving(Integer, const TRect&, Single) override {}
    void SetProgress(Single) override {}
};

class TStubActionService : public TNUXUnknownObject, public virtual IPYXBindingServiceAction {
    DECLARE_CLASS(TStubActionService, TNUXUnknownObject)
public:
    void Execute() override {}
};

// A provider that is no binding client: it has no "Bindings".
class TStubProvider : public TComponent, public virtual IPYXBindingProvider {
    DECLARE_CLASS(TStubProvider, TComponent)
public:
    explicit TStubProvider(TComponent* AOwner) : TComponent(AOwner), FProvider(New<TPYXBindingProvider>(this))
    {
        FProvider->RegisterService(u"Text", New<TStubTextService>());
        FProvider->RegisterService(u"Slider", New<TStubSliderService>());
        FProvider->RegisterService(u"Press", New<TStubActionService>());
    }
    ~TStubProvider() override { Free(FProvider); }
    bool GetService(const UnicodeString& APin, const TGUID& AIID, void** AService) override
    {
        return FProvider->GetService(APin, AIID, AService);
    }
    void GetPins(TNUXStringList* APins) override { FProvider->GetPins(APins); }
    void ListenerAdd(IPYXBindingClient* AClient) override { FProvider->ListenerAdd(AClient); }
    void ListenerRemove(IPYXBindingClient* AClient) override { FProvider->ListenerRemove(AClient); }

private:
    TPYXBindingProvider* FProvider;
};

} // namespace v3
