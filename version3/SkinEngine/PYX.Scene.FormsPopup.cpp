/*
 * Runs the single context menu that docks, pins, maximizes or restores a skin window. PopupForForm
 * binds a form, rebuilds the items from the state of its placement and shows them; a click comes
 * back through ItemClick, which fetches the placement again and turns the item's tag into one call
 * on it. The bound form is held between those two steps under a free notification, so its
 * destruction clears the pointer.
 */
#include "version3/SkinEngine/PYX.Scene.FormsPopup.h"

#include "Common/Common.Geometry.h"
#include "version3/NUX/NUX.MUI.h"
#include "version3/SkinEngine/PYX.Manager.Theme.h"
#include "version3/SkinEngine/PYX.Scene.FormsPlacement.h"

namespace v3 {

IMPLEMENT_CLASS(TPYXFormToolBarPopup)

namespace {
TPYXFormToolBarPopup* GPopup = nullptr;

// "Actions" of the language file, key "Form." + AName; APart of its texts
// split at "|" when given.
UnicodeString Caption(std::u16string_view AName, Integer APart = -1)
{
    const UnicodeString text = ReadActionTextEx(u"Form", AName);
    return APart < 0 ? text : ExtractTextVariant(text, APart);
}
} // namespace

TPYXFormToolBarPopup::TPYXFormToolBarPopup(TComponent* AOwner) : TNUXPopup(AOwner) {}

// Unbinding withdraws the free notification, so a form that outlives the menu keeps no reference
// to it.
TPYXFormToolBarPopup::~TPYXFormToolBarPopup() { SetForm(nullptr); }

void TPYXFormToolBarPopup::SetForm(TPYXForm* AForm)
{
    if (AForm == FForm)
        return;
    if (FForm)
        FForm->RemoveFreeNotification(this);
    FForm = AForm;
    if (FForm)
        FForm->FreeNotification(this);
}

void TPYXFormToolBarPopup::Notification(TComponent* AComponent, TOperation Operation)
{
    TNUXPopup::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FForm)
        FForm = nullptr;
}

void TPYXFormToolBarPopup::PopupForForm(TPYXForm* AForm, const TPoint& P)
{
    SetForm(AForm);
    BuildMenu();
    // The menu stays empty when no form placement is found or it offers nothing, and then no popup
    // opens.
    if (Items()->Count() > 0)
        PopupAtPoint(P);
}

void TPYXFormToolBarPopup::BuildMenu()
{
    TMenuItem* root = Items();
    root->Clear();
    auto* placement = FForm ? dynamic_cast<TPYXFormPlacement*>(FForm->Placement()) : nullptr;
    if (!placement)
        return;
    const TNotifyEvent click(this, &TPYXFormToolBarPopup::ItemClick);
    const Integer state = placement->GetState();
    // Bit N stands for side N: a mask of 5 (bits 0 and 2) gives items for left and top only.
    if (const Byte sides = placement->GetSupportedToolbarPositions(true)) {
        TMenuItem* dockTo = AddMenuItem(root, Caption(u"DockTo"), DockToTag, {}, 0);
        for (Integer side = tsLeft; side <= tsBottom; ++side) {
            if (!(sides & ToolbarSideBit(Byte(side))))
                continue;
            // The side number picks the text part and is also the tag, so the "|" parts must stay
            // in the order left, right, top, bottom.
            TMenuItem* item = AddMenuItem(dockTo, Caption(u"DockToEdges", side), side, click, 0);
            item->SetRadioItem(true);
            item->SetChecked(placement->IsToolbar() && placement->ToolbarSide() == side);
        }
        AddMenuSeparator(dockTo);
        TMenuItem* pin = AddMenuItem(dockTo, Caption(u"Pin"), PinTag, click, 0);
        pin->SetEnabled(placement->IsToolbar());
        pin->SetChecked(placement->IsToolbarPinned());
    }
    if (placement->CanBeMaximized())
        AddMenuItem(root, Caption(u"DoMaximize"), MaximizeTag, click, 0)->SetChecked(state == PYXPlacementMaximized);
    // Undock is added only after some other item, so it never makes up a menu alone.
    if (root->Count() > 0)
        AddMenuItem(root, Caption(u"Undock"), UndockTag, click, 0)->SetChecked(state == PYXPlacementNormal);
}

void TPYXFormToolBarPopup::ItemClick(TObject* Sender)
{
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    auto* placement = FForm && item ? dynamic_cast<TPYXFormPlacement*>(FForm->Placement()) : nullptr;
    if (!placement)
        return;
    const Integer tag = Integer(item->Tag());
    // Tags 0 to 3 are the sides themselves, which is why the other tags must stay outside that
    // range.
    if (tag >= tsLeft && tag <= tsBottom) {
        const Integer monitor = TPYXScreenHelper::MonitorIndexAt(RectCenterPoint(FForm->BoundsRect()));
        placement->MakeToolbar({monitor, Byte(tag)});
    } else if (tag == PinTag)
        placement->ToggleToolbarPin();
    else if (tag == MaximizeTag)
        placement->ToggleMaximize();
    else if (tag == UndockTag)
        placement->Restore();
}

TPYXFormToolBarPopup* FormToolBarPopup()
{
    if (!GPopup) {
        GPopup = New<TPYXFormToolBarPopup>(nullptr);
        if (TPYXSkinTheme* theme = SkinEngineManager()->Theme())
            GPopup->Style()->SetStyleSource(theme);
    }
    return GPopup;
}

void FreeFormToolBarPopup()
{
    Free(GPopup);
    GPopup = nullptr;
}

} // namespace v3
