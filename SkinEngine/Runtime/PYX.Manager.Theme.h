#pragma once
// The skin theme: the skin's own resources, the popup-menu and hint styles
// that every menu and hint of the running skin follows, and the menu icons,
// tray icons and floating arrows; popup menus and hint windows drawn from it.
#include <memory>
#include <vector>

#include "NUX/UI/NUX.UI.HintWindow.h"
#include "NUX/UI/NUX.UI.ImageList.h"
#include "NUX/UI/NUX.UI.PopupMenu.h"
#include "SkinEngine/Document/PYX.Schema.h"
#include "platform/classes/Units.h"

class TPYXSkinTheme;

// Start-up points PopupMenuClass at TPYXPopupMenu; shutdown back.
extern const TUnit PYXManagerThemeUnit;

// The class the skin engine makes its popup menus of.
using TNUXPopupMenuClass = TClass;
extern TNUXPopupMenuClass PopupMenuClass;
// A menu of PopupMenuClass.
TNUXPopupMenu* CreateSkinPopupMenu(TComponent* AOwner);

// The theme of the running skin, set by the skin manager; nil without one.
TPYXSkinTheme* ActiveSkinTheme();
void SetActiveSkinTheme(TPYXSkinTheme* ATheme);

// One image list per image of a set, for its DPI.
class TPYXImageListCollection : public TObject {
    DECLARE_CLASS(TPYXImageListCollection, TObject)
public:
    ~TPYXImageListCollection() override { Clear(); }
    void Clear();
    void Import(TNUXSkinImageSet* ASet);
    // The list whose source DPI is nearest, the earlier on a tie; nil when empty.
    TNUXImageList* Get(Integer ADPI) const;
    Integer Count() const { return Integer(FImageLists.size()); }

private:
    std::vector<TNUXImageList*> FImageLists;
};

// The collection a theme style is reached through: it answers with the
// style's resources by their default identifiers, and tells its listeners
// of every change of the style, so styles bound to it follow the theme's.
class TPYXSkinThemeStyleCollection : public TNUXResourceCollection {
    DECLARE_CLASS(TPYXSkinThemeStyleCollection, TNUXResourceCollection)
public:
    explicit TPYXSkinThemeStyleCollection(TComponent* AOwner, TNUXStyle* AStyle = nullptr)
        : TNUXResourceCollection(AOwner), FStyle(AStyle)
    {
    }
    TObject* GetResource(const UnicodeString& ID, TClass AResourceClass, TObject* ASender) override;
    TNUXStyle* Style() const { return FStyle; }

private:
    TNUXStyle* FStyle;
};

class TPYXSkinThemeStyleHint : public TNUXStyleHint {
    DECLARE_CLASS(TPYXSkinThemeStyleHint, TNUXStyleHint)
public:
    explicit TPYXSkinThemeStyleHint(TPersistent* AOwner);
    ~TPYXSkinThemeStyleHint() override;
    TNUXResourceCollection* StyleCollection() const { return FCollection; }

protected:
    void DoChanged(TNUXPersistentChanges changes) override;

private:
    TPYXSkinThemeStyleCollection* FCollection;
};

class TPYXSkinThemeStyleMenu : public TNUXStyleMenu {
    DECLARE_CLASS(TPYXSkinThemeStyleMenu, TNUXStyleMenu)
public:
    // The theme is the master of its collection and answers its links.
    explicit TPYXSkinThemeStyleMenu(TPersistent* AOwner);
    ~TPYXSkinThemeStyleMenu() override;
    void BeforeDestruction() override;
    TObject* GetResource(const UnicodeString& ID, TClass AResourceClass, TObject* ASender) override;
    TNUXResourceCollection* StyleCollection() const { return FCollection; }
    TPYXSkinTheme* Theme() const;

    TNUXResourceColor* ColorListBorder() { return GetColor(2); }
    TNUXResourceColor* ColorListRow1() { return GetColor(3); }
    TNUXResourceColor* ColorListRow2() { return GetColor(4); }
    TNUXResourceColor* ColorListSelection() { return GetColor(5); }
    TNUXResourceColor* ColorListSelectionHot() { return GetColor(6); }
    TNUXResourceColor* ColorListText() { return GetColor(7); }
    TNUXResourceColor* ColorListTextSelection() { return GetColor(8); }
    TNUXResourceColor* ColorListTextSelectionHot() { return GetColor(9); }
    TNUXResourceTexture* TextureScrollBar() { return GetTexture(3); }
    TNUXResourceTexture* TextureScrollBarThumb() { return GetTexture(4); }

protected:
    void DoChanged(TNUXPersistentChanges changes) override;
    void InitializeResources() override;

private:
    TPYXSkinThemeStyleCollection* FCollection;
};

class TPYXSkinTheme : public TNUXResourceCollection {
    DECLARE_CLASS(TPYXSkinTheme, TNUXResourceCollection)
public:
    explicit TPYXSkinTheme(TComponent* AOwner);
    ~TPYXSkinTheme() override;
    void BeforeDestruction() override;

    // The menu-icon list for the menu's DPI, the menu style bound to the
    // theme's, and again whenever the menu's scale factor changes.
    void ApplyTo(TNUXPopupMenu* AMenu);
    // "Skin.<type>.New", then with 1, 2, ... until no item has that ID.
    UnicodeString GenerateResourceID(TClass AResourceClass);
    // FloatArrowVert for a toolbar at the top or bottom, else FloatArrow.
    TNUXSkinImageSetImage* GetFloatArrow(bool AToolbarTopOrBottom, Integer ADPI) const;
    void GetTrayIcon(Integer AIndex, TIcon* AIcon);
    // Leaves the icon as it is when the set has no usable image.
    static void GetTrayIcon(TNUXSkinImageSet* ASet, Integer AIndex, TIcon* AIcon);

    // From the element the path "skin" / "properties" starts at; one change
    // notification follows, also when loading fails.
    void LoadSkin(TPYXSchema* ASchema, TNUXXMLNode* ANode);
    void SaveSkin(TPYXSchema* ASchema, TNUXXMLNode* ANode);

    // Held back while loading.
    void ResourceChanged(TNUXResource* AResource) override;

    TNUXSkinImageSet* MenuIcons() const { return FMenuIcons; }
    void SetMenuIcons(TNUXSkinImageSet* AValue) { FMenuIcons->Assign(AValue); }
    TNUXSkinImageSet* TrayIcons() const { return FTrayIcons; }
    void SetTrayIcons(TNUXSkinImageSet* AValue) { FTrayIcons->Assign(AValue); }
    TNUXSkinImageSet* FloatArrow() const { return FFloatArrow; }
    void SetFloatArrow(TNUXSkinImageSet* AValue) { FFloatArrow->Assign(AValue); }
    TNUXSkinImageSet* FloatArrowVert() const { return FFloatArrowVert; }
    void SetFloatArrowVert(TNUXSkinImageSet* AValue) { FFloatArrowVert->Assign(AValue); }
    TPYXImageListCollection* MenuIconsList() const { return FMenuIconsList; }
    TPYXSkinThemeStyleHint* StyleHint() const { return FStyleHint; }
    void SetStyleHint(TPYXSkinThemeStyleHint* AValue) { FStyleHint->Assign(AValue); }
    TPYXSkinThemeStyleMenu* StyleMenu() const { return FStyleMenu; }
    void SetStyleMenu(TPYXSkinThemeStyleMenu* AValue) { FStyleMenu->Assign(AValue); }
    bool Loading() const { return FLoading; }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void MenuIconsChanged(TObject* Sender);
    void MenuScaleFactorChanged(TObject* Sender);
    void BindMenu(TNUXPopupMenu* AMenu);

    TNUXSkinImageSet* FMenuIcons;
    TNUXSkinImageSet* FTrayIcons;
    TNUXSkinImageSet* FFloatArrow;
    TNUXSkinImageSet* FFloatArrowVert;
    TPYXImageListCollection* FMenuIconsList;
    TPYXSkinThemeStyleHint* FStyleHint = nullptr;
    TPYXSkinThemeStyleMenu* FStyleMenu = nullptr;
    std::vector<TNUXPopupMenu*> FMenus;
    bool FLoading = false;
};

// Takes the running skin's theme when made.
class TPYXPopupMenu : public TNUXPopupMenu {
    DECLARE_CLASS(TPYXPopupMenu, TNUXPopupMenu)
public:
    explicit TPYXPopupMenu(TComponent* AOwner) : TNUXPopupMenu(AOwner) {}
    void AfterConstruction() override;
};

// Its style follows the running skin's hint style.
class TPYXSkinHintWindow : public TNUXHintWindow {
    DECLARE_CLASS(TPYXSkinHintWindow, TNUXHintWindow)
public:
    explicit TPYXSkinHintWindow(TComponent* AOwner) : TNUXHintWindow(AOwner) {}
    void AfterConstruction() override;
};
