#pragma once
// Popup menus shown for skin objects, scaled as the form they are on.
#include "NUX/UI/NUX.UI.PopupMenu.h"

// Pops the menu up for the popup component, at the point or below the
// control's rectangle. When the form of the first control up from AComponent
// has a scale factor, the menu takes it for this call instead of scaling
// itself.
void ShowScaledPopupMenu(TNUXPopupMenu* AMenu, bool AAtPoint, const TPoint& APoint, TComponent* AComponent,
                         TComponent* APopupComponent, const TRect& AControlRect);
// Any popup menu: ours through ShowScaledPopupMenu, others at the point.
void ShowPopupMenu(TPopupMenu* AMenu, bool AAtPoint, const TPoint& APoint, TComponent* AComponent,
                   TComponent* APopupComponent, const TRect& AControlRect);
