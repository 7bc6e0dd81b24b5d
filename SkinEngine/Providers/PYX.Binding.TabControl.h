#pragma once
// The base of services that present a list of sheets (playlists, layout
// pages, library sources) to a tab control, with the sheet menu of its menu
// button.
#include "SkinEngine/Providers/PYX.Binding.Popup.h"
#include "SkinEngine/Providers/PYX.Binding.h"

class TPYXBindingProviderCustomTabControlService : public TPYXBindingProviderCustomService,
                                                   public virtual IPYXBindingServiceTabControl,
                                                   public virtual IPYXBindingServiceMenu {
    DECLARE_CLASS(TPYXBindingProviderCustomTabControlService, TPYXBindingProviderCustomService)
public:
    using TPYXBindingProviderCustomService::TPYXBindingProviderCustomService;
    ~TPYXBindingProviderCustomTabControlService() override;

    virtual void GetMenuHint(UnicodeString& AHint) { AHint.clear(); }
    bool CanCloseActiveSheetByClick() override { return false; }
    bool CanDropFiles(TObject* ASheet) override { return false; }
    bool CanMoveSheets() override { return false; }
    TObject* GetHighlightedSheet() override { return nullptr; }
    void MoveSheet(TObject* ASheet, Integer ANewIndex) override {}
    void GetSheetHint(TObject* ASheet, UnicodeString& AHint) override { AHint.clear(); }
    void CloseSheet(TObject* ASheet) override {}
    void CreateSheet() override {}
    void DropFiles(TObject* ASheet, TStrings* AFiles) override {}
    void DropFilesToNewSheet(Integer AIndex, TStrings* AFiles, const UnicodeString& ACaption) override {}

    // Only for the menu button, not at a mouse point.
    bool MenuCanShow(bool AAtPoint) override { return !AAtPoint; }
    bool MenuShow(bool AAtPoint, const TPoint& APoint, TComponent* AComponent, const TRect& AControlRect) override;
    // The menu's items for the sheets as they are now; made on the first use.
    TNUXPopupMenu* BuildMenu();

private:
    // Activates the item's sheet when the service still lists it: a sheet
    // freed while the menu was open is never used.
    void MenuItemClick(TObject* ASender);

    TNUXPopupMenu* FMenu = nullptr;
};
