#pragma once
// The image lists that several dialogs share, each in the variants for 100,
// 150 and 200 per cent display scaling; a form gets the variant of its DPI.
// One instance, dmDialogsData, lives from start-up to the end.
#include "NUX/UI/NUX.UI.Forms.h"
#include "NUX/UI/NUX.UI.ImageList.h"

class TdmDialogsData : public TComponent {
    DECLARE_CLASS(TdmDialogsData, TComponent)
public:
    explicit TdmDialogsData(TComponent* AOwner);

    // By the form's effective DPI: below 144, up to 191, from 192.
    TNUXImageList* GetSmallImages(TNUXBasicScalableForm* AForm) const;
    TNUXImageList* GetConvertModes(TNUXBasicScalableForm* AForm) const;

    TNUXImageList* ilSmall100 = nullptr;
    TNUXImageList* ilSmall150 = nullptr;
    TNUXImageList* ilSmall200 = nullptr;
    TNUXImageList* ilConvertModes200 = nullptr;
    TNUXImageList* ilConvertModes150 = nullptr;
    TNUXImageList* ilConvertModes = nullptr;

private:
    static TNUXImageList* ForDPI(TNUXBasicScalableForm* AForm, TNUXImageList* A100, TNUXImageList* A150,
                                 TNUXImageList* A200);
};

extern TdmDialogsData* dmDialogsData;
