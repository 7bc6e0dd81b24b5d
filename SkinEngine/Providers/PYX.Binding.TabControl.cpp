/*
 * Offers the sheets of a service as a radio menu and activates the one picked. MenuShow has
 * BuildMenu refill the menu, each item carrying its sheet's address in Tag, and MenuItemClick
 * looks that address up in a new enumeration.
 */
#include "SkinEngine/Providers/PYX.Binding.TabControl.h"

IMPLEMENT_CLASS(TPYXBindingProviderCustomTabControlService,
                [](TClassBuilder<TPYXBindingProviderCustomTabControlService>& c) {
                    c.Implements<IPYXBindingServiceTabControl>();
                    c.Implements<IPYXBindingServiceMenu>();
                })

TPYXBindingProviderCustomTabControlService::~TPYXBindingProviderCustomTabControlService() { Free(FMenu); }

TNUXPopupMenu* TPYXBindingProviderCustomTabControlService::BuildMenu()
{
    if (!FMenu)
        FMenu = New<TNUXPopupMenu>(nullptr);
    // The menu object lives until the destructor frees it, so the items of the last showing must
    // go before the present sheets are added.
    FMenu->Items()->Clear();
    UnicodeString hint;
    GetMenuHint(hint);
    FMenu->SetHint(hint);
    TObject* active = GetActiveSheet();
    EnumSheets([&](TObject* sheet) {
        UnicodeString caption;
        GetSheetCaption(sheet, caption);
        TMenuItem* item = AddMenuItem(FMenu->Items(), caption, {}, 0,
                                      TNotifyEvent(this, &TPYXBindingProviderCustomTabControlService::MenuItemClick),
                                      0);
        item->SetTag(reinterpret_cast<NativeInt>(sheet));
        item->SetRadioItem(true);
        item->SetChecked(sheet == active);
    });
    return FMenu;
}

bool TPYXBindingProviderCustomTabControlService::MenuShow(bool AAtPoint, const TPoint& APoint,
                                                          TComponent* AComponent, const TRect& AControlRect)
{
    if (AAtPoint)
        return false;
    ShowScaledPopupMenu(BuildMenu(), false, APoint, AComponent, AComponent, AControlRect);
    return true;
}

void TPYXBindingProviderCustomTabControlService::MenuItemClick(TObject* ASender)
{
    auto* item = dynamic_cast<TMenuItem*>(ASender);
    if (!item)
        return;
    TObject* chosen = reinterpret_cast<TObject*>(item->Tag());
    bool listed = false;
    // The enumeration cannot be stopped from its callback, so the flag is or-ed: after a match,
    // later sheets leave it true. The stored address is only compared here.
    EnumSheets([&](TObject* sheet) { listed = listed || sheet == chosen; });
    if (listed)
        SetActiveSheet(chosen);
}
