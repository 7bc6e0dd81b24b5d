/*
 * Joins a curve painter to a skin control and to the service behind the "Action" pin. The bindings
 * store that service in the control, or clear it. The control passes its content rectangle,
 * drawing and mouse input on to the painter. It also answers the data-provider interface, turning
 * the service's decibels into fractions from 0 to 1 and back, so both directions have to use the
 * same scale.
 */
#include "SkinEngine/Controls/PYX.Controls.Equalizer.h"

namespace {
class TPYXEqualizerDisplayBindings : public TPYXCustomDisplayBindings {
    DECLARE_CLASS(TPYXEqualizerDisplayBindings, TPYXCustomDisplayBindings)
public:
    using TPYXCustomDisplayBindings::TPYXCustomDisplayBindings;
    // After this the control holds no reference to the service: band and preamp values read as 0,
    // and writes and hints do nothing.
    void FreeCachedServices() override { Display()->SetProvider(nullptr); }
    void ServicesInitialize() override
    {
        TComPtr<IPYXBindingServiceActionEqCurve> curve;
        GetService(u"Action", curve);
        // A null curve may be stored as well, because every use of the provider tests it first.
        Display()->SetProvider(curve.Get());
    }

private:
    TPYXEqualizerDisplay* Display() const { return static_cast<TPYXEqualizerDisplay*>(Owner()); }
};

// A value 0..1 in decibels.
Single EqUnitToDecibels(Single AValue) { return AValue * 100 * 30 / 100 - 15; }
} // namespace

IMPLEMENT_CLASS(TPYXEqualizerDisplayBindings)
IMPLEMENT_CLASS(TPYXEqualizerDisplay, [](TClassBuilder<TPYXEqualizerDisplay>& c) {
    using D = TPYXEqualizerDisplay;
    c.Property(u"ColorCurve", &D::ColorCurve, &D::SetColorCurve);
    c.Property(u"ColorCurveArea1", &D::ColorCurveArea1, &D::SetColorCurveArea1);
    c.Property(u"ColorCurveArea2", &D::ColorCurveArea2, &D::SetColorCurveArea2);
    c.Property(u"ColorPreamp", &D::ColorPreamp, &D::SetColorPreamp);
    c.Implements<IKUBEqualizerDisplayDataProvider>();
    c.Implements<INUXResourceChangeListener>();
})

TPYXEqualizerDisplay::TPYXEqualizerDisplay(TComponent* AOwner)
    : TPYXCustomDisplay(AOwner), FSubClass(New<TORVOEqualizerDisplaySubClass>(this))
{
    FStyle.Include(ovkAdjustToSkin);
    // The capability is added to those the skin already has; plain assignment would drop them.
    Skin()->SetCapabilities(Skin()->Capabilities() | TPYXTextureCapabilities{ataContentOffsets});
}

// The body runs before the members are destroyed, so FProvider is still valid while the painter is
// being freed.
TPYXEqualizerDisplay::~TPYXEqualizerDisplay() { Free(FSubClass); }

TPYXBindings* TPYXEqualizerDisplay::CreateBindings() { return New<TPYXEqualizerDisplayBindings>(this); }

void TPYXEqualizerDisplay::RegisterPins()
{
    TPYXCustomDisplay::RegisterPins();
    Bindings()->RegisterPin(u"Action", PYXPinAction,
                            TPYXBindings::TPinMethod(this, &TPYXEqualizerDisplay::ActionChanged));
}

void TPYXEqualizerDisplay::BoundsChanged()
{
    TPYXCustomDisplay::BoundsChanged();
    FSubClass->SetBounds(GetContentRect());
}

void TPYXEqualizerDisplay::DrawContent(TCanvas* ACanvas) { FSubClass->Draw(ACanvas->Handle()); }

void TPYXEqualizerDisplay::SkinChanged()
{
    TPYXCustomDisplay::SkinChanged();
    // A new skin can change the content rectangle while the control keeps its size, so the
    // painter's bounds are set again here.
    BoundsChanged();
}

void TPYXEqualizerDisplay::MouseDown(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y)
{
    TPYXCustomDisplay::MouseDown(AButton, AShift, X, Y);
    FSubClass->MouseDown(AButton, AShift, X, Y);
}

void TPYXEqualizerDisplay::MouseMove(TShiftState AShift, Integer X, Integer Y)
{
    TPYXCustomDisplay::MouseMove(AShift, X, Y);
    FSubClass->MouseMove(AShift, X, Y);
}

void TPYXEqualizerDisplay::MouseUp(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y)
{
    // The painter gets the release before the base class does, the reverse of the order in
    // MouseDown and MouseMove.
    FSubClass->MouseUp(AButton, AShift, X, Y);
    TPYXCustomDisplay::MouseUp(AButton, AShift, X, Y);
}

Single TPYXEqualizerDisplay::GetBandValue(Integer ABandIndex)
{
    // Dividing the percentage by 100 gives the same 0..1 scale that SetBandValue takes.
    return FProvider ? EqDecibelsToPercent(FProvider->GetBandValue(ABandIndex)) / 100 : 0;
}

Single TPYXEqualizerDisplay::SetBandValue(Integer ABandIndex, Single AValue)
{
    // A negative index means no band and is ignored. For a valid one, 0.5 becomes 0.5 * 30 - 15 =
    // 0 dB and 1 becomes +15 dB.
    if (FProvider && ABandIndex >= 0)
        FProvider->SetBandValue(ABandIndex, EqUnitToDecibels(AValue));
    // The caller gets its own value back, even when nothing was written; it is not read again from
    // the service.
    return AValue;
}

Single TPYXEqualizerDisplay::GetPreampValue()
{
    return FProvider ? EqDecibelsToPercent(FProvider->GetPreampValue()) / 100 : 0;
}

void TPYXEqualizerDisplay::ShowValueHint(Byte AState, Integer ABandIndex, Single AValue)
{
    if (FProvider)
        FProvider->ShowValueHint(AState, ABandIndex, ClientRectOnScreen(), EqUnitToDecibels(AValue));
}

void TPYXEqualizerDisplay::ActionChanged()
{
    UpdateEnabledFromBindings();
    Invalidate();
}
