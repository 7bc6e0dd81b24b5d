#pragma once
// The look of what the skin engine draws outside the skin's forms: popup
// menus (their style, icons and textures), hints, tray icons and the float
// arrows of hidden toolbar forms. The manager owns one theme, loads it with
// every skin and saves it into every skin document.
#include "version3/Controls/NUX.Controls.h"
#include "version3/Controls/NUX.HintWindow.h"
#include "version3/Controls/NUX.PopupMenu.h"
#include "version3/NUX/NUX.Graphics.Bitmaps.h"
#include "version3/NUX/NUX.SkinImage.h"
#include "version3/NUX/NUX.Styles.h"
#include "version3/NUX/NUX.XML.h"
#include "version3/SkinEngine/PYX.Schema.h"

namespace v3 {

class TPYXSkinTheme;

// A menu texture stored as a reference to an image file of the skin.
class TPYXSkinThemeTexture : public TNUXTexture, public virtual IPYXSchemaComplexProperty {
    DECLARE_CLASS(TPYXSkinThemeTexture, TNUXTexture)
    NUX3_NONCOUNTED_UNKNOWN
public:
    using TNUXTexture::TNUXTexture;

    bool IsStored() override { return true; }
    // "value" names the skin image, recoloured with the schema's coloration.
    void Load(TNUXXMLNode* ANode, TPYXSchema* ASchema) override;
    // As "ContextMenuSkin" + the index, in the image's own storage (save
    // mode 2).
    void Save(TNUXXMLNode* ANode, TPYXSchema* ASchema) override;
};

// The theme's menu style: colour entries 6 to 11 as list colours, and
// three platform fonts copied into font entries 0, 1 and 2.
class TPYXSkinThemeStyleMenu : public TNUXStyleMenu, public virtual IPYXSchemaNotify {
    DECLARE_CLASS(TPYXSkinThemeStyleMenu, TNUXStyleMenu)
    NUX3_NONCOUNTED_UNKNOWN
public:
    explicit TPYXSkinThemeStyleMenu(TComponent* AOwner);
    ~TPYXSkinThemeStyleMenu() override;
    void Assign(TPersistent* ASource) override;

    TFont* ThemeFont() const { return FThemeFonts[0]; }
    void SetThemeFont(TFont* AValue) { FThemeFonts[0]->Assign(AValue); }
    TFont* ThemeFontDisabled() const { return FThemeFonts[1]; }
    void SetThemeFontDisabled(TFont* AValue) { FThemeFonts[1]->Assign(AValue); }
    TFont* ThemeFontSelected() const { return FThemeFonts[2]; }
    void SetThemeFontSelected(TFont* AValue) { FThemeFonts[2]->Assign(AValue); }

    // The margins go back to 2 on every side before a load.
    void BeforeSchemaLoad() override { ResetBorders(); }
    void ResetBorders();

protected:
    TNUXTexture* CreateTexture(Integer AIndex) override { return New<TPYXSkinThemeTexture>(this, AIndex); }

private:
    void ThemeFontChanged(TObject*);

    TFont* FThemeFonts[3];
};

class TPYXSkinTheme : public TNUXStyleSource {
    DECLARE_CLASS(TPYXSkinTheme, TNUXStyleSource)
public:
    explicit TPYXSkinTheme(TComponent* AOwner);
    ~TPYXSkinTheme() override;

    // The popup takes the menu icons and draws its menu style from this theme.
    void ApplyTo(TNUXPopup* APopup);
    TPYXSkinThemeStyleMenu* GetMenuStyle() const { return static_cast<TPYXSkinThemeStyleMenu*>(StylePopup()); }

    // ADocument is the skin's "Schema" document; images and bitmaps come
    // from and go to the schema's resources.
    void LoadSkin(TPYXSchema* ASchema, TNUXXMLDocument* ADocument);
    void SaveSkin(TPYXSchema* ASchema, TNUXXMLDocument* ADocument);

    TNUXBitmap* MenuImages() const { return FMenuImages; }
    TNUXImageList* MenuImageList() const { return FMenuImageList; }
    TNUXBitmap* TrayIcons() const { return FTrayIcons; }
    TNUXImageList* TrayIconList() const { return FTrayIconList; }
    // Frame 0 for the left (top) edge, 1 for the right (bottom) edge.
    TNUXSkinImage* FloatArrow() const { return FFloatArrow; }
    TNUXSkinImage* FloatArrowVert() const { return FFloatArrowVert; }

private:
    void MenuImagesChanged(TObject*);
    void TrayIconsChanged(TObject*);

    TNUXBitmap* FMenuImages;
    TNUXImageList* FMenuImageList;
    TNUXBitmap* FTrayIcons;
    TNUXImageList* FTrayIconList;
    TNUXSkinImage* FFloatArrow;
    TNUXSkinImage* FFloatArrowVert;
};

// The skin's hint window: the hint style of the manager's theme (the
// default one while there is no manager).
class TPYXSkinHint : public TNUXHintWindow {
    DECLARE_CLASS(TPYXSkinHint, TNUXHintWindow)
public:
    using TNUXHintWindow::TNUXHintWindow;

protected:
    TNUXStyleHint* GetStyle() override;
};

} // namespace v3
