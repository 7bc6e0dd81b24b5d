/*
 * Declares a control that lends its area, mouse input and colour properties to a painter object
 * and stands between that painter and the curve service. The painter lives as long as the control,
 * while the service can come and go with the bindings. Colours are stored in the painter alone, so
 * the control's properties only forward to it.
 */
#pragma once
// The equalizer display: the curve painter over the content rectangle, fed
// in decibels by the "Action" pin's curve service.
#include "SkinEngine/Controls/ORVO.UI.EqualizerDisplay.h"
#include "SkinEngine/Controls/PYX.Controls.Displays.h"

class TPYXEqualizerDisplay : public TPYXCustomDisplay,
                             public virtual IKUBEqualizerDisplayDataProvider,
                             public virtual INUXResourceChangeListener {
    DECLARE_CLASS(TPYXEqualizerDisplay, TPYXCustomDisplay)
public:
    explicit TPYXEqualizerDisplay(TComponent* AOwner);
    ~TPYXEqualizerDisplay() override;

    void BoundsChanged() override;
    void DrawContent(TCanvas* ACanvas) override;
    void SkinChanged() override;
    void MouseDown(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y) override;
    void MouseMove(TShiftState AShift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y) override;
    // A colour of the painter changed.
    void ResourceChanged(TNUXResource* AResource) override { Invalidate(); }
    using TPYXCustomDisplay::ResourceChanged;

    // Values 0..1 over -15..+15 dB; 0 without a curve service.
    Single GetBandValue(Integer ABandIndex) override;
    // Ignores a negative band index and returns AValue unchanged in every case.
    Single SetBandValue(Integer ABandIndex, Single AValue) override;
    Single GetPreampValue() override;
    void ShowValueHint(Byte AState, Integer ABandIndex, Single AValue) override;

    TORVOEqualizerDisplaySubClass* SubClass() const { return FSubClass; }
    IPYXBindingServiceActionEqCurve* Provider() const { return FProvider.Get(); }
    // Accepts null to disconnect. It does not repaint; that happens in ActionChanged.
    void SetProvider(IPYXBindingServiceActionEqCurve* AValue) { FProvider = AValue; }

    TNUXResourceColor* ColorCurve() const { return FSubClass->ColorCurve(); }
    // Copies into the painter's own colour object and does not take over AValue, so a pointer
    // obtained from ColorCurve stays valid. The other colour setters work the same way.
    void SetColorCurve(TNUXResourceColor* AValue) { FSubClass->ColorCurve()->Assign(AValue); }
    TNUXResourceColor* ColorCurveArea1() const { return FSubClass->ColorCurveArea1(); }
    void SetColorCurveArea1(TNUXResourceColor* AValue) { FSubClass->ColorCurveArea1()->Assign(AValue); }
    TNUXResourceColor* ColorCurveArea2() const { return FSubClass->ColorCurveArea2(); }
    void SetColorCurveArea2(TNUXResourceColor* AValue) { FSubClass->ColorCurveArea2()->Assign(AValue); }
    TNUXResourceColor* ColorPreamp() const { return FSubClass->ColorPreamp(); }
    void SetColorPreamp(TNUXResourceColor* AValue) { FSubClass->ColorPreamp()->Assign(AValue); }

protected:
    TPYXBindings* CreateBindings() override;
    void RegisterPins() override;

private:
    void ActionChanged();

    // Owned: created in the constructor and freed in the destructor. The colour accessors and
    // event methods use it without a null test.
    TORVOEqualizerDisplaySubClass* FSubClass;
    // Null while no curve service is connected, so test it before each call.
    TComPtr<IPYXBindingServiceActionEqCurve> FProvider;
};
