/*
 * Gives tests both sides of a binding without a real player. The source makes its provider after
 * construction, registers five named services with it, and hands it out through QueryInterface to
 * code that holds only the component. The services answer with fixed values and drop what is
 * written to them, so nothing they report changes between two reads. The client declares the pins
 * to bind and counts the calls of its one pin method, which shows whether a change reached it.
 */
#pragma once
// What the bindings editor's tests share: a provider "Player" with slider,
// scroll and formatting text services, and a client with action, current-value
// and plain pins.
#include "SkinEngine/Providers/PYX.Binding.h"

class TBindingsEditorSliderService : public TPYXBindingProviderCustomService,
                                     public virtual IPYXBindingServiceActionSlider {
    DECLARE_CLASS(TBindingsEditorSliderService, TPYXBindingProviderCustomService)
public:
    using TPYXBindingProviderCustomService::TPYXBindingProviderCustomService;
    UnicodeString GetHint(Single) override { return {}; }
    bool GetImmediatePositionChanging() override { return false; }
    Single GetProgress() override { return 0; }
    bool GetProgressDefault(Single&) override { return false; }
    Single GetProgressSmallChange() override { return 0.25f; }
    void Moving(TPYXSliderMovingState, Single, const TRect&) override {}
    void SetProgress(Single) override {}
};

class TBindingsEditorScrollService : public TPYXBindingProviderCustomService,
                                     public virtual IPYXBindingServiceActionScroll {
    DECLARE_CLASS(TBindingsEditorScrollService, TPYXBindingProviderCustomService)
public:
    using TPYXBindingProviderCustomService::TPYXBindingProviderCustomService;
    // Overwrites all five arguments whatever they held. ScrollInfoSet ignores its value, so a
    // position written there is lost and the next read gives 0 again.
    void ScrollInfoGet(Integer& AValue1, Integer& AValue2, Integer& AValue3, Integer& AStep, Integer& APosition) override
    {
        AValue1 = 0;
        AValue2 = 100;
        AValue3 = 10;
        AStep = 3;
        APosition = 0;
    }
    void ScrollInfoSet(Integer&) override {}
};

class TBindingsEditorTextExService : public TPYXBindingProviderCustomService,
                                     public virtual IPYXBindingServiceDataTextEx,
                                     public virtual IPYXBindingServiceDataInteger {
    DECLARE_CLASS(TBindingsEditorTextExService, TPYXBindingProviderCustomService)
public:
    using TPYXBindingProviderCustomService::TPYXBindingProviderCustomService;
    // Echoes the format line: a binding that asks with "%s" gets "%s" as its text, which shows the
    // format that reached the service.
    void DataGetAsTextEx(const UnicodeString& AFormatLine, UnicodeString& AText) override { AText = AFormatLine; }
    Integer DataGetAsInteger() override { return 1; }
};

class TBindingsEditorSource : public TNUXComponent {
    DECLARE_CLASS(TBindingsEditorSource, TNUXComponent)
public:
    using TNUXComponent::TNUXComponent;
    ~TBindingsEditorSource() override { Free(Provider); }
    void AfterConstruction() override
    {
        TNUXComponent::AfterConstruction();
        Provider = New<TPYXBindingProvider>(this);
        Provider->RegisterService(u"Position", New<TBindingsEditorSliderService>(this));
        Provider->RegisterService(u"Scroll", New<TBindingsEditorScrollService>(this));
        Provider->RegisterService(u"Title", New<TBindingsEditorTextExService>(this));
        // Item10 goes in before Item9. Registration order and plain character order both give 10,
        // 9, so only a comparison by number puts Item9 first.
        Provider->RegisterService(u"Item10", New<TBindingsEditorTextExService>(this));
        Provider->RegisterService(u"Item9", New<TBindingsEditorTextExService>(this));
    }
    HRESULT QueryInterface(const TGUID& AIID, void** AObj) override
    {
        // Until AfterConstruction has made the provider, this request too falls through to the
        // component's own answer.
        if (AIID == IPYXBindingProvider::IID && Provider)
            return Provider->QueryInterface(AIID, AObj);
        return TNUXComponent::QueryInterface(AIID, AObj);
    }
    TPYXBindingProvider* Provider = nullptr;
};

class TBindingsEditorClient : public TPYXBindingClient {
    DECLARE_CLASS(TBindingsEditorClient, TPYXBindingClient)
public:
    using TPYXBindingClient::TPYXBindingClient;
    void TextChanged() { ++TextRefreshes; }
    Integer TextRefreshes = 0;

protected:
    void RegisterPins() override
    {
        Bindings()->RegisterPin(u"Volume", PYXPinAction);
        Bindings()->RegisterPin(u"DisplayValue", PYXPinCurrentValue);
        // The method pointer carries this client, so a call lands in its own TextRefreshes.
        Bindings()->RegisterPin(u"Text", 0, TPYXBindings::TPinMethod(this, &TBindingsEditorClient::TextChanged));
        Bindings()->RegisterPin(u"Lines", PYXPinAction);
    }
};
