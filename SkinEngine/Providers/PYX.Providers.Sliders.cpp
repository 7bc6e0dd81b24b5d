/*
 * Holds a position in FRange and translates it to and from the percentage that bound sliders work
 * with. A change from a slider arrives as progress, becomes a position in SetProgress and ends in
 * PositionChanged, which writes the core property and notifies both pins. A change from the core
 * takes the opposite way, from CoreMessage through SyncPosition into the same SetPosition.
 * FUpdateCount tells the two directions apart, so that a value just read from the core is not
 * written back to it.
 */
#include "SkinEngine/Providers/PYX.Providers.Sliders.h"

#include <cmath>

#include "Core/ORVO.Core.h"
#include "platform/rtl/NumberText.h"

namespace {
// Pin "Progress": the progress as integer and as "0.00%".
class TPYXProviderSliderDataService : public TNUXUnknownObject,
                                      public virtual IPYXBindingServiceDataText,
                                      public virtual IPYXBindingServiceDataInteger {
    DECLARE_CLASS(TPYXProviderSliderDataService, TNUXUnknownObject)
public:
    explicit TPYXProviderSliderDataService(TPYXProviderSlider* AProvider) : FProvider(AProvider) {}
    // Cuts the fraction off instead of rounding: a progress of 99.9 gives 99 here, while the text
    // reads 99.90%.
    Integer DataGetAsInteger() override { return Integer(std::trunc(FProvider->GetProgress())); }
    void DataGetAsText(UnicodeString& AText) override
    {
        AText = FormatFloat(u"0.00", FProvider->GetProgress()) + u"%";
        // The handler gets the finished text to replace, along with the position in the setting's
        // own units, not the percentage.
        FProvider->OnGetFormattedValue(FProvider, AText, FProvider->Position());
    }

private:
    // Used without a check, so the provider must outlive every call made to this service.
    TPYXProviderSlider* FProvider;
};
} // namespace

IMPLEMENT_CLASS(TPYXProviderSlider, [](TClassBuilder<TPYXProviderSlider>& c) {
    using S = TPYXProviderSlider;
    c.Property(u"Position", &S::Position, &S::SetPosition);
    c.Property(u"PositionDefault", &S::PositionDefault, &S::SetPositionDefault).Stored(&S::IsPositionDefaultStored);
    c.Property(u"PositionImmediateChanging", &S::PositionImmediateChanging, &S::SetPositionImmediateChanging)
        .Default(true);
    c.Property(u"PositionMax", &S::PositionMax, &S::SetPositionMax).Stored(&S::IsPositionMaxStored);
    c.Property(u"PositionMin", &S::PositionMin, &S::SetPositionMin).Stored(&S::IsPositionMinStored);
    c.Property(u"PositionSmallChange", &S::PositionSmallChange, &S::SetPositionSmallChange)
        .Stored(&S::IsPositionSmallChangeStored);
    c.Property(u"OnGetFormattedValue", &S::OnGetFormattedValue);
    c.Property(u"OnGetHint", &S::OnGetHint);
    c.Implements<IORVOMessageHook>();
    c.Implements<IPYXBindingServiceHint>();
    c.Implements<IPYXBindingServiceActionSlider>();
    c.Implements<IPYXBindingServiceAccessibility>();
})
IMPLEMENT_CLASS(TPYXProviderSliderDataService, [](TClassBuilder<TPYXProviderSliderDataService>& c) {
    c.Implements<IPYXBindingServiceDataText>();
    c.Implements<IPYXBindingServiceDataInteger>();
})

TPYXProviderSlider::TPYXProviderSlider(TComponent* AOwner) : TPYXCustomProvider(AOwner)
{
    Helper()->RegisterService(u"Action", this);
    Helper()->RegisterService(u"Progress", New<TPYXProviderSliderDataService>(this));
}

// Dropping the tie goes through the same path as changing it. With the ID at zero, SyncPosition
// returns at once, so no value is read during destruction.
TPYXProviderSlider::~TPYXProviderSlider() { SetCoreMsgID(0); }

UnicodeString TPYXProviderSlider::GetHint(Single AProgress) { return GetProgressHint(AProgress); }

Single TPYXProviderSlider::GetProgress() { return PositionToProgress(FRange.Position()); }

bool TPYXProviderSlider::GetProgressDefault(Single& AValue)
{
    // A negative default means there is none; AValue is then left untouched.
    if (FRange.Default() < 0)
        return false;
    AValue = PositionToProgress(FRange.Default());
    return true;
}

Single TPYXProviderSlider::GetProgressSmallChange() { return FRange.ProgressStep(); }

void TPYXProviderSlider::Moving(TPYXSliderMovingState AState, Single AProgress, const TRect&)
{
    // With immediate changing off, a drag only shows the text for the place reached; Position is
    // not touched here.
    if (AState == smsMoving && !FPositionImmediateChanging)
        ShowNotification(GetProgressHint(AProgress));
}

void TPYXProviderSlider::SetProgress(Single AValue) { SetPosition(ProgressToPosition(AValue)); }

void TPYXProviderSlider::GetHint(UnicodeString& AHint) { AHint = HintText(FRange.Position()); }

// The step is in percent, not in position units, because it is added to the progress before the
// conversion back.
void TPYXProviderSlider::SmallChange(bool AForward)
{
    const Single step = GetProgressSmallChange();
    SetProgress(GetProgress() + (AForward ? step : -step));
}

void TPYXProviderSlider::Update() { SyncPosition(nullptr); }

void TPYXProviderSlider::SetCoreMsgID(Cardinal AValue)
{
    // Once the tie has changed, the position still belongs to the old property, so it is read
    // again.
    if (PYXCoreRetie(this, FCoreMsgID, AValue))
        Update();
}

void TPYXProviderSlider::SetEnabled(bool AValue)
{
    if (AValue == FEnabled)
        return;
    FEnabled = AValue;
    Helper()->NotifyPinChanged(u"Action");
}

// Common.SliderRange decides; this generation's provider tells its own listeners.
void TPYXProviderSlider::SetPosition(Single AValue)
{
    if (FRange.SetPosition(AValue))
        PositionChanged();
}

void TPYXProviderSlider::SetPositionMax(Single AValue)
{
    // Progress depends on the limits as well as on the position, so a moved limit is announced
    // like a moved position, and is followed by the same write to the core.
    if (FRange.SetMax(AValue))
        PositionChanged();
}

void TPYXProviderSlider::SetPositionMin(Single AValue)
{
    if (FRange.SetMin(AValue))
        PositionChanged();
}

void TPYXProviderSlider::SetPositionSmallChange(Single AValue) { FRange.SetSmallChange(AValue); }

Single TPYXProviderSlider::ProgressToPosition(Single AProgress) const { return FRange.ToPosition(AProgress); }

Single TPYXProviderSlider::PositionToProgress(Single APosition) { return FRange.ToProgress(APosition); }

UnicodeString TPYXProviderSlider::GetPositionText(Single APosition)
{
    return FormatFloat(u"0.00", PositionToProgress(APosition)) + u"%";
}

UnicodeString TPYXProviderSlider::HintText(Single APosition)
{
    if (!FEnabled)
        return {};
    UnicodeString text = GetPositionText(APosition);
    // A handler that empties the text also suppresses the notification, since ShowNotification
    // skips empty text.
    OnGetHint(this, text, APosition);
    return text;
}

UnicodeString TPYXProviderSlider::GetProgressHint(Single AProgress) { return HintText(ProgressToPosition(AProgress)); }

// Does nothing without a tied property. If the value can't be read, the position falls back to the
// minimum.
void TPYXProviderSlider::SyncPosition(const void* AValueCell)
{
    if (FCoreMsgID == 0)
        return;
    // While the count is above zero, PositionChanged notifies the pins but does not write to the
    // core. A 70 reported by the core thus moves the sliders without being sent back.
    ++FUpdateCount;
    try {
        Single value = FRange.Min();
        HRESULT result;
        if (AValueCell ? !MessageParamTryReadFloat(AValueCell, value, result)
                       : !CorePropertyTryGetFloat(FCoreMsgID, value))
            value = FRange.Min();
        SetPosition(value);
    } catch (...) {
        // Without this, one exception would leave the count raised and later changes would no
        // longer reach the core.
        --FUpdateCount;
        throw;
    }
    --FUpdateCount;
}

void TPYXProviderSlider::NotifyChanged()
{
    Helper()->NotifyPinChanged(u"Action");
    Helper()->NotifyPinChanged(u"Progress");
}

void TPYXProviderSlider::PositionChanged()
{
    // A disabled provider still takes the new position and notifies its pins; only the core write
    // is left out.
    if (FEnabled && FUpdateCount == 0 && FCoreMsgID != 0)
        CorePropertySetFloat(FCoreMsgID, FRange.Position());
    NotifyChanged();
}

void TPYXProviderSlider::CoreMessage(Cardinal AMessage, Integer AParam1, void* AParam2, HRESULT&)
{
    // The zero test keeps an untied provider from matching a message whose parameter is 0.
    if (AMessage != ORVO_EVENT_PROPERTY_CHANGED || Cardinal(AParam1) != FCoreMsgID || FCoreMsgID == 0)
        return;
    SyncPosition(AParam2);
    ShowNotification(HintText(FRange.Position()));
}

void TPYXProviderSlider::ShowNotification(const UnicodeString& AText)
{
    if (!AText.empty())
        CoreShowNotification(AText, true);
}
