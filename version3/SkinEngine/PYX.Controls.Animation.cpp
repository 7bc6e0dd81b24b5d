#include "version3/SkinEngine/PYX.Controls.Animation.h"

#include <algorithm>

namespace v3 {

namespace {
TUnitGlobal<TPYXAnimationManager> GAnimationManager;
}

IMPLEMENT_CLASS(TPYXAnimationManager)

TPYXAnimationManager::TPYXAnimationManager() : TNUXTimer(nullptr)
{
    SetEnabled(false);
    SetInterval(50);
}

void TPYXAnimationManager::Add(IPYXAnimatedObject* AObject)
{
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
    if (FBusy)
        return;
    // The count is read afresh each step: a step may take out its own object
    // or any other. One that answered false but stayed is passed over, so a
    // tick always ends.
    size_t index = 0;
    while (index < FItems.size()) {
        IPYXAnimatedObject* object = FItems[index];
        if (object->Animate() || (index < FItems.size() && FItems[index] == object))
            ++index;
    }
}

TPYXAnimationManager* AnimationManager() { return GAnimationManager.Get(); }

const TUnit PYXControlsAnimationUnit{"PYX.Controls.Animation", nullptr, [] { GAnimationManager.Free(); }};

} // namespace v3
