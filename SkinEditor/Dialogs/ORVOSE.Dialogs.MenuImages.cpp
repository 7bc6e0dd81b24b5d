#include "SkinEditor/Dialogs/ORVOSE.Dialogs.MenuImages.h"

#include <algorithm>

#include "platform/classes/Resources.h"

void ORVOSERecomputeMenuImageFrames(TNUXSkinImage* AImage)
{
    if (AImage->Empty() || AImage->Width() <= 0 || AImage->Height() <= 0) {
        AImage->SetFrameCount(1);
        return;
    }
    const Integer width = AImage->Width(), height = AImage->Height();
    AImage->BeginUpdate();
    try {
        AImage->SetLayout(height >= width ? ilVertical : ilHorizontal);
        AImage->SetFrameCount(std::max(width, height) / std::min(width, height));
    } catch (...) {
        AImage->EndUpdate();
        throw;
    }
    AImage->EndUpdate();
}

void ORVOSEResetMenuImage(TNUXSkinImage* AImage)
{
    AImage->LoadFromResource(HInstance, u"DEFAULT_IMAGE_LIST", RT_BITMAP);
    ORVOSERecomputeMenuImageFrames(AImage);
}
