/*
 * Opens popup menus, lending a TNUXPopupMenu the scale factor of the form it appears on.
 * ShowPopupMenu picks the path by the menu's class, and ShowScaledPopupMenu changes the menu only
 * as far as that showing needs.
 */
#include "SkinEngine/Providers/PYX.Binding.Popup.h"

#include "platform/vcl/Forms.h"

namespace {
// The nearest control up the parent chain decides alone: when it has no form, or its form has no
// scale factor, the answer is false and the search climbs no further.
bool FormScaleFactorOf(TComponent* AComponent, TComPtr<INUXScaleFactor>& AScaleFactor)
{
    for (TComponent* c = AComponent; c; c = c->GetParentComponent())
        if (auto* control = dynamic_cast<TControl*>(c)) {
            TCustomForm* form = GetParentForm(control);
            return form && Supports(static_cast<TObject*>(form), AScaleFactor);
        }
    return false;
}
} // namespace

void ShowScaledPopupMenu(TNUXPopupMenu* AMenu, bool AAtPoint, const TPoint& APoint, TComponent* AComponent,
                         TComponent* APopupComponent, const TRect& AControlRect)
{
    struct TAutoScaleRestore {
        TNUXPopupMenu* Menu;
        bool AutoScale;
        ~TAutoScaleRestore() { Menu->SetAutoScale(AutoScale); }
    } restore{AMenu, AMenu->AutoScale()};
    TComPtr<INUXScaleFactor> scaleFactor;
    if (FormScaleFactorOf(AComponent, scaleFactor)) {
        AMenu->SetAutoScale(false);
        AMenu->ScaleFactor()->Assign(scaleFactor->GetScaleFactor());
    }
    AMenu->SetPopupComponent(APopupComponent);
    if (AAtPoint)
        AMenu->Popup(APoint);
    else
        AMenu->PopupUnderControl(AControlRect);
}

void ShowPopupMenu(TPopupMenu* AMenu, bool AAtPoint, const TPoint& APoint, TComponent* AComponent,
                   TComponent* APopupComponent, const TRect& AControlRect)
{
    if (auto* menu = dynamic_cast<TNUXPopupMenu*>(AMenu))
        return ShowScaledPopupMenu(menu, AAtPoint, APoint, AComponent, APopupComponent, AControlRect);
    // Other menus get no placement by rectangle: AAtPoint and AControlRect have no effect here.
    AMenu->SetPopupComponent(APopupComponent);
    AMenu->Popup(APoint.X, APoint.Y);
}
