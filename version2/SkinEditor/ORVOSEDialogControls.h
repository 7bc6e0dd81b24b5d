#pragma once
// Placing the controls of the editor's dialogs: named, parented and bounded
// in one call, as the forms' layouts list them.
#include <type_traits>

#include "version2/Toolkit/DrelvoButtons.h"
#include "version2/Toolkit/DrelvoEditors.h"
#include "version2/Toolkit/DrelvoLabel.h"

namespace v2 {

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

} // namespace v2
