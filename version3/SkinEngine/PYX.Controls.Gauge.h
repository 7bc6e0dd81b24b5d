#pragma once
// An animated level meter: the shown value moves towards the "DisplayValue"
// pin by at most the reaction speed every 50 ms.
#include "version3/SkinEngine/PYX.Controls.Animation.h"
#include "version3/SkinEngine/PYX.Controls.h"

namespace v3 {

inline constexpr char16_t PYXPinDisplayValue[] = u"DisplayValue";

// gkSequence shows one frame of the strip per level; the others fill frame
// 1 over frame 0 from the left, from the right or from the bottom.
DECLARE_ENUM(TPYXGaugeKind, gkHorizontal, gkHorizontalI, gkVertical, gkSequence)

class TPYXGaugeBindings : public TPYXControlBindings {
    DECLARE_CLASS(TPYXGaugeBindings, TPYXControlBindings)
public:
    using TPYXControlBindings::TPYXControlBindings;

protected:
    void TargetPinChanged(const UnicodeString& ATargetPin) override;
    void EnumPins(TNUXStringList* APins) override;
};

class TPYXGauge : public TPYXControl, public virtual IPYXAnimatedObject {
    DECLARE_CLASS(TPYXGauge, TPYXControl)
public:
    using TPYXControl::TPYXControl;
    void BeforeDestruction() override;

    void DrawContent(TCanvas* ACanvas) override;
    bool Animate() override;

    // Clamped to 0..100.
    void SetTarget(Integer AValue);
    // One move towards the target; false when there was none.
    bool Step();
    // The filled part for the shown value.
    TRect GetProgressRect() const;

    Integer Value() const { return FValue; }
    Integer Target() const { return FTarget; }
    TPYXGaugeKind Kind() const { return FKind; }
    void SetKind(TPYXGaugeKind AValue);
    // Both clamped to 1..100.
    Integer ReactionSpeedLevelDown() const { return FReactionSpeedLevelDown; }
    void SetReactionSpeedLevelDown(Integer AValue);
    Integer ReactionSpeedLevelUp() const { return FReactionSpeedLevelUp; }
    void SetReactionSpeedLevelUp(Integer AValue);

protected:
    TPYXBindings* CreateBindings() override;

private:
    TPYXGaugeKind FKind = gkHorizontal;
    Integer FReactionSpeedLevelDown = 100;
    Integer FReactionSpeedLevelUp = 100;
    Integer FTarget = 0;
    Integer FValue = 0;
};

} // namespace v3
