/*
 * Small factory helpers that create a control and finish its setup in one call. Place does the
 * shared part, and the button and label helpers build on it, adding caption, cursor, hint or
 * picture afterwards. NewToolBarImages makes the image list that PlaceToolButton can take together
 * with an index into it.
 */
#pragma once
// Placing the controls of the editor's dialogs: named, parented and bounded
// in one call, as the forms' layouts list them.
#include <type_traits>

#include "platform/classes/Resources.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/ImgList.h"
#include "version2/Toolkit/DrelvoButtons.h"
#include "version2/Toolkit/DrelvoEditors.h"
#include "version2/Toolkit/DrelvoLabel.h"

namespace v2 {

// The order matters. In the VCL a new name can also become the control's text, so an edit is
// cleared after SetName, not before. The bounds follow the parent because they are relative to its
// client area.
template <class T>
T* Place(TComponent* AOwner, TWinControl* AParent, const char16_t* AName, Integer ALeft, Integer ATop,
         Integer AWidth, Integer AHeight)
{
    auto* control = New<T>(AOwner);
    control->SetName(AName);
    if constexpr (std::is_base_of_v<TDrelvoCustomEdit, T>)
        control->SetText(u""); // not the name
    control->SetParent(AParent);
    control->SetBounds(ALeft, ATop, AWidth, AHeight);
    return control;
}

inline TDrelvoButton* PlaceButton(TComponent* AOwner, TWinControl* AParent, const char16_t* AName,
                                  const char16_t* ACaption, Integer ALeft, Integer ATop, Integer AWidth = 100)
{
    auto* button = Place<TDrelvoButton>(AOwner, AParent, AName, ALeft, ATop, AWidth, 25);
    button->SetCaption(ACaption);
    button->SetCursor(crHandPoint);
    return button;
}

inline TDrelvoLabel* PlaceLabel(TComponent* AOwner, TWinControl* AParent, const char16_t* AName,
                                const UnicodeString& ACaption, Integer ALeft, Integer ATop, Integer AWidth,
                                Integer AHeight = 17)
{
    auto* label = Place<TDrelvoLabel>(AOwner, AParent, AName, ALeft, ATop, AWidth, AHeight);
    label->SetCaption(ACaption);
    return label;
}

// The tool-bar images of the editor's dialogs, 32 x 32, owned by AOwner.
inline TCustomImageList* NewToolBarImages(TComponent* AOwner)
{
    auto* images = New<TImageList>(AOwner);
    // The size has to be set before Add: a VCL image list cuts a wide bitmap into images of its
    // own width, so a strip 96 pixels wide gives the indexes 0 to 2.
    images->SetSize(32, 32);
    TBitmap strip;
    strip.LoadFromResourceName(HInstance, u"ORVOSE_TOOLBAR_IMAGES");
    images->Add(&strip);
    return images;
}

// A 46 x 46 tool-bar button: its picture, no caption, and its hint.
inline TDrelvoButton* PlaceToolButton(TComponent* AOwner, TWinControl* AParent, const char16_t* AName,
                                      const char16_t* AHint, TCustomImageList* AImages, Integer AImage,
                                      Integer ALeft)
{
    auto* button = Place<TDrelvoButton>(AOwner, AParent, AName, ALeft, 2, 46, 46);
    button->SetStyle(sbsToolBar);
    // Set after Place, so it replaces any caption that naming the button left.
    button->SetCaption(u"");
    button->SetHint(AHint);
    button->SetShowHint(true);
    button->SetImageList(AImages);
    button->SetImageIndex(AImage);
    button->SetCursor(crHandPoint);
    return button;
}

} // namespace v2
