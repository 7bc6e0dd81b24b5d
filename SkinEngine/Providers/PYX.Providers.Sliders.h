#pragma once
// A slider provider: one numeric player setting between a minimum and a
// maximum, offered as a progress in percent ("Action") and as text and
// integer ("Progress"), optionally mirrored to a core property.
#include "Common/Common.SliderRange.h"
#include "Core/ORVO.Core.Messages.h"
#include "SkinEngine/Providers/PYX.Providers.h"

using TPYXProviderSliderGetHintEvent = TEvent<void(TObject* ASender, UnicodeString& AText, Single APosition)>;

class TPYXProviderSlider : public TPYXCustomProvider,
                           public virtual IORVOMessageHook,
                           public virtual IPYXBindingServiceHint,
                           public virtual IPYXBindingServiceActionSlider,
                           public virtual IPYXBindingServiceAccessibility {
    DECLARE_CLASS(TPYXProviderSlider, TPYXCustomProvider)
public:
    explicit TPYXProviderSlider(TComponent* AOwner);
    ~TPYXProviderSlider() override;

    // IPYXBindingServiceActionSlider
    UnicodeString GetHint(Single AProgress) override;
    bool GetImmediatePositionChanging() override { return FPositionImmediateChanging; }
    Single GetProgress() override;
    bool GetProgressDefault(Single& AValue) override;
    Single GetProgressSmallChange() override;
    void Moving(TPYXSliderMovingState AState, Single AProgress, const TRect& AInvokerScreenRect) override;
    void SetProgress(Single AValue) override;
    // IPYXBindingServiceHint: the hint text of Position.
    void GetHint(UnicodeString& AHint) override;
    bool IsAccessible() override { return FEnabled; }

    void SmallChange(bool AForward);
    // Reads the core property again.
    virtual void Update();

    Cardinal CoreMsgID() const { return FCoreMsgID; }
    void SetCoreMsgID(Cardinal AValue);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool AValue);
    // The range rules are Common.SliderRange; these forward to it in this generation's provider.
    Single Position() const { return FRange.Position(); }
    void SetPosition(Single AValue);
    Single PositionDefault() const { return FRange.Default(); }
    void SetPositionDefault(Single AValue) { FRange.SetDefault(AValue); }
    bool PositionImmediateChanging() const { return FPositionImmediateChanging; }
    void SetPositionImmediateChanging(bool AValue) { FPositionImmediateChanging = AValue; }
    Single PositionMax() const { return FRange.Max(); }
    void SetPositionMax(Single AValue);
    Single PositionMin() const { return FRange.Min(); }
    void SetPositionMin(Single AValue);
    Single PositionSmallChange() const { return FRange.SmallChange(); }
    void SetPositionSmallChange(Single AValue);

    Single ProgressToPosition(Single AProgress) const;
    // Empty while disabled.
    UnicodeString HintText(Single APosition);

    TPYXProviderSliderGetHintEvent OnGetFormattedValue;
    TPYXProviderSliderGetHintEvent OnGetHint;

    virtual Single PositionToProgress(Single APosition);
    virtual UnicodeString GetPositionText(Single APosition);
    virtual UnicodeString GetProgressHint(Single AProgress);
    // A value from the cell, or from the core without one.
    virtual void SyncPosition(const void* AValueCell);
    virtual void NotifyChanged();
    virtual void PositionChanged();
    void CoreMessage(Cardinal AMessage, Integer AParam1, void* AParam2, HRESULT& AResult) override;

    bool IsPositionDefaultStored() const { return FRange.Default() != 0; }
    bool IsPositionMaxStored() const { return FRange.Max() != 100; }
    bool IsPositionMinStored() const { return FRange.Min() != 0; }
    bool IsPositionSmallChangeStored() const { return FRange.SmallChange() != 3; }

protected:
    // Shown in the skin's notification area for a while, when not empty.
    static void ShowNotification(const UnicodeString& AText);

    Cardinal FCoreMsgID = 0;
    bool FEnabled = true;
    TSliderRange FRange;
    bool FPositionImmediateChanging = true;
    Integer FUpdateCount = 0;
};
