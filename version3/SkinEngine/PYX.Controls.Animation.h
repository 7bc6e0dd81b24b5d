#pragma once
// The one clock of the skin controls' short animations: fades, the wheel
// hint of sliders, gauges. A 50 ms timer that runs only while something
// animates.
#include <vector>

#include "platform/classes/Units.h"
#include "platform/rtl/Unknown.h"
#include "version3/NUX/NUX.Threading.Timers.h"

namespace v3 {

// Start-up registers the standard skin controls for creation by class
// name; shutdown frees the animation manager.
extern const TUnit PYXControlsUnit;

struct IPYXAnimatedObject : virtual IUnknown {
    DECLARE_INTERFACE(IPYXAnimatedObject, IUnknown, "{ED2B198C-802F-4089-9C64-AA8C74BECE15}")
    // One step; false when the object wants no more (it then leaves the
    // manager itself).
    virtual bool Animate() = 0;
};

class TPYXAnimationManager : public TNUXTimer {
    DECLARE_CLASS(TPYXAnimationManager, TNUXTimer)
public:
    TPYXAnimationManager();

    // Once; the timer starts with the first object.
    void Add(IPYXAnimatedObject* AObject);
    // The timer stops with the last object.
    void Remove(IPYXAnimatedObject* AObject);
    bool Contains(IPYXAnimatedObject* AObject) const;
    Integer Count() const { return Integer(FItems.size()); }

protected:
    bool CanSetTimer() override { return Enabled() && Interval() != 0; }
    void DoTimer() override;

private:
    std::vector<IPYXAnimatedObject*> FItems;
    bool FBusy = false;
};

// Made on first use. Main thread only.
TPYXAnimationManager* AnimationManager();
// Takes the object out when a manager exists (a control freed after the
// unit's shutdown makes none).
void AnimationManagerRemove(IPYXAnimatedObject* AObject);

} // namespace v3
