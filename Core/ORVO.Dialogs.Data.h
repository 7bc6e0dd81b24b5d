#pragma once
// The image lists that several dialogs share, each in the variants for 100,
// 150 and 200 per cent display scaling; a form gets the variant of its DPI.
// One instance, dmDialogsData, lives from start-up to the end; its lists are
// filled from the program's resources as it is created.
#include "NUX/UI/NUX.UI.Forms.h"
#include "NUX/UI/NUX.UI.ImageList.h"
#include "platform/rtl/NumberText.h"

// The pictures of the small lists, by index.
enum TDialogsSmallImage : Integer {
    dsiSortAscending,
    dsiSortDescending,
    dsiEditMacro, // the button that pops up a format's macro legend
    dsiBrowse,
    dsiAdd,
    dsiDelete,
    dsiDeleteAll,
    dsiMoveUp,
    dsiMoveDown,
    dsiRefresh,
    dsiWarning,
    dsiInformation,
    dsiModified, // Apply and OK while a page holds changes
    dsiCount
};
static_assert(dsiModified == 12, "dialogs show the modified mark by this index");

// The pictures of the convert-mode lists: every file on its own, all files
// into one, one file into several.
enum TDialogsConvertMode : Integer { dcmEach, dcmMerge, dcmSplit, dcmCount };

// The PNG resources of the lists: "DIALOGSSMALL16" and so on by image size,
// "DIALOGSCONVERT80" and so on by image width.
inline UnicodeString DialogsSmallImagesResource(Integer ASize)
{
    return u"DIALOGSSMALL" + IntToStr(ASize);
}
inline UnicodeString DialogsConvertModesResource(Integer AWidth)
{
    return u"DIALOGSCONVERT" + IntToStr(AWidth);
}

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
    static TNUXImageList* NewList(TComponent* AOwner, const char16_t* AName, Integer AWidth, Integer AHeight,
                                  const UnicodeString& AResource);
    static TNUXImageList* ForDPI(TNUXBasicScalableForm* AForm, TNUXImageList* A100, TNUXImageList* A150,
                                 TNUXImageList* A200);
};

extern TdmDialogsData* dmDialogsData;
