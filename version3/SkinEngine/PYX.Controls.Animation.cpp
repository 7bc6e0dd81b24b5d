/*
 * Drives the controls' animations from one shared timer and registers the skin control classes at
 * start-up. Objects enter a list through Add, a tick walks that list calling Animate, and an
 * object leaves through Remove once it is done. The timer is enabled only while the list has
 * entries. The list holds plain pointers, so an object must be removed before it is destroyed.
 */
#include "version3/SkinEngine/PYX.Controls.Animation.h"

#include <algorithm>

#include "version3/SkinEngine/PYX.Controls.Buttons.h"
#include "version3/SkinEngine/PYX.Controls.Gauge.h"
#include "version3/SkinEngine/PYX.Controls.ScrollBar.h"
#include "version3/SkinEngine/PYX.Controls.Sliders.h"

namespace v3 {

namespace {
TPYXAnimationManager* GAnimationManager = nullptr;
}

IMPLEMENT_CLASS(TPYXAnimationManager)

TPYXAnimationManager::TPYXAnimationManager() : TNUXTimer(nullptr)
{
    SetEnabled(false);
    SetInterval(50);
}

void TPYXAnimationManager::Add(IPYXAnimatedObject* AObject)
{
    // A second entry for the same object would step it twice per tick and run its animation at
    // double speed.
    if (!AObject || Contains(AObject))
        return;
    FBusy = true;
    if (FItems.empty())
        SetEnabled(true);
    FItems.push_back(AObject);
    FBusy = false;
}

void TPYXAnimationManager::Remove(IPYXAnimatedObject* AObject)
{
    const auto it = std::find(FItems.begin(), FItems.end(), AObject);
    if (it == FItems.end())
        return;
    FBusy = true;
    FItems.erase(it);
    if (FItems.empty())
        SetEnabled(false);
    FBusy = false;
}

bool TPYXAnimationManager::Contains(IPYXAnimatedObject* AObject) const
{
    return std::find(FItems.begin(), FItems.end(), AObject) != FItems.end();
}

void TPYXAnimationManager::DoTimer()
{
    // A tick that arrives while Add or Remove is changing the list is dropped; the next one
    // carries on.
    if (FBusy)
        return;
    // The count is read afresh each step: a step may take out its own object
    // or any other. One that answered false but stayed is passed over, so a
    // tick always ends.
    size_t index = 0;
    while (index < FItems.size()) {
        IPYXAnimatedObject* object = FItems[index];
        // With A, B and C listed, if A removes itself and returns false, slot 0 now holds B, so
        // the index stays and B is stepped in the same tick.
        if (object->Animate() || (index < FItems.size() && FItems[index] == object))
            ++index;
    }
}

TPYXAnimationManager* AnimationManager()
{
    if (!GAnimationManager)
        GAnimationManager = New<TPYXAnimationManager>();
    return GAnimationManager;
}

void AnimationManagerRemove(IPYXAnimatedObject* AObject)
{
    if (GAnimationManager)
        GAnimationManager->Remove(AObject);
}

namespace {
const TClass StandardControls[] = {
    TPYXButton::StaticClass(),           TPYXSwitch::StaticClass(),          TPYXAnimator::StaticClass(),
    TPYXScrollBar::StaticClass(),        TPYXScrollBarHorizontal::StaticClass(),
    TPYXScrollBarVertical::StaticClass(), TPYXSliderMasked::StaticClass(),    TPYXGauge::StaticClass(),
    TPYXSliderHorizontal::StaticClass(), TPYXSliderVertical::StaticClass(),
};
} // namespace

const TUnit PYXControlsUnit{"PYX.Controls",
                            [] {
                                for (TClass cls : StandardControls)
                                    RegisterClass(cls);
                            },
                            [] {
                                for (TClass cls : StandardControls)
                                    UnRegisterClass(cls);
                                // Resets the pointer too, so a later AnimationManagerRemove finds
                                // no manager and does nothing.
                                FreeAndNil(GAnimationManager);
                            }};

} // namespace v3
