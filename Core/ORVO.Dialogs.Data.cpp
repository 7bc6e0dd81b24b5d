/*
 * Builds six PNG image lists as the data object is created and picks among them by DPI. The
 * constructor makes the lists through NewList, with the object itself as their owner, and both
 * getters hand their three variants to ForDPI, so the two kinds switch at the same thresholds.
 */
#include "Core/ORVO.Dialogs.Data.h"

IMPLEMENT_CLASS(TdmDialogsData, [](TClassBuilder<TdmDialogsData>&) {})

TdmDialogsData* dmDialogsData = nullptr;

TNUXImageList* TdmDialogsData::NewList(TComponent* AOwner, const char16_t* AName, Integer AWidth, Integer AHeight,
                                       const UnicodeString& AResource)
{
    auto* list = New<TNUXImageList>(AOwner);
    list->SetName(AName);
    list->SetSourceDPI(0); // each variant is drawn for its own scale
    list->SetSize(AWidth, AHeight);
    list->LoadFromResource(HInstance, AResource, u"PNG");
    return list;
}

TdmDialogsData::TdmDialogsData(TComponent* AOwner) : TComponent(AOwner)
{
    ilSmall100 = NewList(this, u"ilSmall100", 16, 16, DialogsSmallImagesResource(16));
    ilSmall150 = NewList(this, u"ilSmall150", 24, 24, DialogsSmallImagesResource(24));
    ilSmall200 = NewList(this, u"ilSmall200", 32, 32, DialogsSmallImagesResource(32));
    ilConvertModes200 = NewList(this, u"ilConvertModes200", 160, 80, DialogsConvertModesResource(160));
    ilConvertModes150 = NewList(this, u"ilConvertModes150", 120, 60, DialogsConvertModesResource(120));
    ilConvertModes = NewList(this, u"ilConvertModes", 80, 40, DialogsConvertModesResource(80));
}

// A scale of 125 per cent turns 96 into 120 and still gets A100; 150 per cent gives 144 and A150,
// 200 per cent gives 192 and A200. A null form counts as 96.
TNUXImageList* TdmDialogsData::ForDPI(TNUXBasicScalableForm* AForm, TNUXImageList* A100, TNUXImageList* A150,
                                      TNUXImageList* A200)
{
    const Integer dpi = AForm ? AForm->ScaleFactor()->Apply(96) : 96;
    return dpi >= 192 ? A200 : dpi >= 144 ? A150 : A100;
}

TNUXImageList* TdmDialogsData::GetSmallImages(TNUXBasicScalableForm* AForm) const
{
    return ForDPI(AForm, ilSmall100, ilSmall150, ilSmall200);
}

TNUXImageList* TdmDialogsData::GetConvertModes(TNUXBasicScalableForm* AForm) const
{
    return ForDPI(AForm, ilConvertModes, ilConvertModes150, ilConvertModes200);
}
