/*
 * Carries the look of popup menus, hints and float arrows between a skin and the running program.
 * LoadSkin reads style properties from the XML document and pictures from the schema's resources,
 * recolours the pictures and hands them over; SaveSkin writes the same set back. The two image
 * lists are derived data: they follow their strip bitmaps through OnChange handlers, so whoever
 * replaces a strip need not touch its list. The menu style works alike, with three platform fonts
 * that feed the style's own fonts through one handler.
 */
#include "version3/SkinEngine/PYX.Manager.Theme.h"

#include "version3/SkinEngine/PYX.Manager.h"
#include "version3/SkinEngine/PYX.Skins.h"

namespace v3 {

namespace {

constexpr char16_t SMenuImages[] = u"MenuImages";
constexpr char16_t STrayIcons[] = u"TrayIcons";
constexpr char16_t SFloatArrow[] = u"FloatArrow";
constexpr char16_t SFloatArrowVert[] = u"FloatArrowVert";
constexpr char16_t STextureNamePrefix[] = u"ContextMenuSkin";
constexpr Byte TextureSaveMode = 2;

// skin/properties/<AName> of the document; created only with ACreate.
TNUXXMLNode* PropertiesNode(TNUXXMLDocument* ADocument, const char* AName, bool ACreate)
{
    // Starts as null, so that LoadSkin can tell a path that was not found from one that was.
    TNUXXMLNode* node = nullptr;
    ADocument->FindNode({"skin", "properties", AName}, ACreate, node);
    return node;
}

} // namespace

IMPLEMENT_CLASS(TPYXSkinThemeTexture, [](TClassBuilder<TPYXSkinThemeTexture>& c) {
    c.Implements<IPYXSchemaComplexProperty>();
})

IMPLEMENT_CLASS(TPYXSkinThemeStyleMenu, [](TClassBuilder<TPYXSkinThemeStyleMenu>& c) {
    using S = TPYXSkinThemeStyleMenu;
    // Lets the schema reach BeforeSchemaLoad, which resets the margins ahead of the stored
    // properties.
    c.Implements<IPYXSchemaNotify>();
    StyleColorProperty(c, u"ColorListBorder", 6);
    StyleColorProperty(c, u"ColorListRow1", 7);
    StyleColorProperty(c, u"ColorListRow2", 8);
    StyleColorProperty(c, u"ColorListSelection", 9);
    StyleColorProperty(c, u"ColorListSelectionHot", 10);
    StyleColorProperty(c, u"ColorListText", 11);
    c.Property(u"Font", &S::ThemeFont, &S::SetThemeFont);
    c.Property(u"FontDisabled", &S::ThemeFontDisabled, &S::SetThemeFontDisabled);
    c.Property(u"FontSelected", &S::ThemeFontSelected, &S::SetThemeFontSelected);
})

IMPLEMENT_CLASS(TPYXSkinTheme)
IMPLEMENT_CLASS(TPYXSkinHint)

// --- the texture ------------------------------------------------------------------------

void TPYXSkinThemeTexture::Load(TNUXXMLNode* ANode, TPYXSchema* ASchema)
{
    // Set before any picture is loaded: a texture named in the document counts as assigned even if
    // no resources are there. Clearing the image next keeps the previous picture from showing
    // through in that case.
    SetAssigned(true);
    Image()->Clear();
    if (ASchema->Resources())
        ASchema->Resources()->LoadImage(ANode->Attributes()->GetValue("value"), Image());
    ColorizeImage(ASchema->Coloration, Image());
}

void TPYXSkinThemeTexture::Save(TNUXXMLNode* ANode, TPYXSchema* ASchema)
{
    // Index 3 gives "ContextMenuSkin3", the name that Load later reads from "value".
    const UnicodeString name = STextureNamePrefix + IntToStr(Index());
    if (TPYXSkinResources* resources = ASchema->Resources(); resources && GetActualImage()) {
        // The save mode belongs to the resources object, which other savers share, so it is put
        // back on both paths; the exception still reaches the caller.
        const Byte saved = resources->ImageSaveMode();
        resources->SetImageSaveMode(TextureSaveMode);
        try {
            resources->SaveImage(name, GetActualImage());
        } catch (...) {
            resources->SetImageSaveMode(saved);
            throw;
        }
        resources->SetImageSaveMode(saved);
    }
    ANode->Attributes()->SetValue("value", name);
}

// --- the menu style ---------------------------------------------------------------------

TPYXSkinThemeStyleMenu::TPYXSkinThemeStyleMenu(TComponent* AOwner)
    : TNUXStyleMenu(AOwner), FThemeFonts{New<TFont>(), New<TFont>(), New<TFont>()}
{
    // ThemeFontChanged copies all three fonts at once, so all three must exist before the first
    // handler is attached.
    for (TFont* font : FThemeFonts)
        font->OnChange = TNotifyEvent(this, &TPYXSkinThemeStyleMenu::ThemeFontChanged);
}

TPYXSkinThemeStyleMenu::~TPYXSkinThemeStyleMenu()
{
    // These fonts belong to the style; Font, FontDisabled and FontSelected are separate objects
    // that only receive their values.
    for (TFont* font : FThemeFonts)
        Free(font);
}

void TPYXSkinThemeStyleMenu::ThemeFontChanged(TObject*)
{
    // The sender is not looked at: whichever font changed, all three are copied. The update
    // bracket joins the three assignments into one change of the style.
    BeginUpdate();
    Font()->Assign(FThemeFonts[0]);
    FontDisabled()->Assign(FThemeFonts[1]);
    FontSelected()->Assign(FThemeFonts[2]);
    EndUpdate();
}

void TPYXSkinThemeStyleMenu::Assign(TPersistent* ASource)
{
    // The base goes first. Assigning the platform fonts afterwards runs ThemeFontChanged, so they
    // have the last word on the style's fonts. A source of another class leaves the platform fonts
    // as they were.
    TNUXStyleMenu::Assign(ASource);
    if (auto* source = dynamic_cast<TPYXSkinThemeStyleMenu*>(ASource))
        for (Integer i = 0; i < 3; ++i)
            FThemeFonts[i]->Assign(source->FThemeFonts[i]);
}

// Without this reset a skin that stores no margins would keep those of the skin loaded before it.
void TPYXSkinThemeStyleMenu::ResetBorders() { Borders()->SetAll(2, 2, 2, 2); }

// --- the theme --------------------------------------------------------------------------

TPYXSkinTheme::TPYXSkinTheme(TComponent* AOwner)
    : TNUXStyleSource(AOwner, [](TNUXStyleSource* AStyleOwner) -> TNUXStyleMenu* {
          // GetMenuStyle casts without a check and relies on this factory making exactly this
          // class.
          return New<TPYXSkinThemeStyleMenu>(AStyleOwner);
      }),
      FMenuImages(New<TNUXBitmap>()), FMenuImageList(New<TNUXImageList>(nullptr)), FTrayIcons(New<TNUXBitmap>()),
      FTrayIconList(New<TNUXImageList>(nullptr)), FFloatArrow(New<TNUXSkinImage>()),
      FFloatArrowVert(New<TNUXSkinImage>())
{
    // 32 bits leave room for an alpha channel in the icons.
    FMenuImageList->SetColorDepth(cd32Bit);
    FTrayIconList->SetColorDepth(cd32Bit);
    FMenuImages->OnChange = TNotifyEvent(this, &TPYXSkinTheme::MenuImagesChanged);
    FTrayIcons->OnChange = TNotifyEvent(this, &TPYXSkinTheme::TrayIconsChanged);
    // A fresh theme is what a loaded one without margins is, and saves so.
    GetMenuStyle()->ResetBorders();
}

TPYXSkinTheme::~TPYXSkinTheme()
{
    Free(FFloatArrowVert);
    Free(FFloatArrow);
    Free(FTrayIconList);
    Free(FTrayIcons);
    Free(FMenuImageList);
    Free(FMenuImages);
}

void TPYXSkinTheme::MenuImagesChanged(TObject*)
{
    // Square icons as high as the strip.
    if (FMenuImages->Height() > 0)
        FMenuImageList->SetSize(FMenuImages->Height(), FMenuImages->Height());
    // An empty bitmap leaves the list empty; one of fewer than 32 bits has
    // pure magenta as its transparent colour.
    FMenuImageList->LoadFromBitmap(FMenuImages);
}

// Unlike the menu strip, this one sets no icon size; the list keeps the size it has.
void TPYXSkinTheme::TrayIconsChanged(TObject*) { FTrayIconList->LoadFromBitmap(FTrayIcons); }

void TPYXSkinTheme::ApplyTo(TNUXPopup* APopup)
{
    APopup->SetImages(FMenuImageList);
    APopup->Style()->SetStyleSource(this);
}

void TPYXSkinTheme::LoadSkin(TPYXSchema* ASchema, TNUXXMLDocument* ADocument)
{
    // Nothing is created while reading: a document without the node leaves the style as it is.
    if (TNUXXMLNode* menu = PropertiesNode(ADocument, "Menu", false))
        ASchema->LoadObjectProperties(GetMenuStyle(), menu);
    if (TNUXXMLNode* hint = PropertiesNode(ADocument, "Hint", false))
        ASchema->LoadObjectProperties(StyleHint(), hint);

    // The strips are loaded and recoloured in local bitmaps, so each image list is rebuilt once,
    // from the finished picture. Without resources the locals stay empty, and assigning them
    // empties the theme's strips.
    TNUXBitmap menuImages, trayIcons;
    if (TPYXSkinResources* resources = ASchema->Resources()) {
        resources->LoadBitmap(SMenuImages, &menuImages);
        resources->LoadBitmap(STrayIcons, &trayIcons);
        resources->LoadImage(SFloatArrow, FFloatArrow);
        resources->LoadImage(SFloatArrowVert, FFloatArrowVert);
    } else {
        // The arrows are loaded straight into the members, so without resources they have to be
        // cleared here.
        FFloatArrow->Clear();
        FFloatArrowVert->Clear();
    }
    if (ASchema->Coloration.Active()) {
        ColorizeBitmap(ASchema->Coloration, &menuImages);
        ColorizeBitmap(ASchema->Coloration, &trayIcons);
        ColorizeImage(ASchema->Coloration, FFloatArrow);
        ColorizeImage(ASchema->Coloration, FFloatArrowVert);
    }
    // Assigning rebuilds both image lists.
    FMenuImages->Assign(&menuImages);
    FTrayIcons->Assign(&trayIcons);
}

void TPYXSkinTheme::SaveSkin(TPYXSchema* ASchema, TNUXXMLDocument* ADocument)
{
    ASchema->SaveObjectProperties(GetMenuStyle(), PropertiesNode(ADocument, "Menu", true), {});
    ASchema->SaveObjectProperties(StyleHint(), PropertiesNode(ADocument, "Hint", true), {});
    TPYXSkinResources* resources = ASchema->Resources();
    // The style properties are already in the document at this point; only the pictures need
    // resources.
    if (!resources)
        return;
    // SaveBitmap writes nothing for an empty bitmap.
    resources->SaveBitmap(STrayIcons, FTrayIcons);
    resources->SaveBitmap(SMenuImages, FMenuImages);
    resources->SaveImage(SFloatArrow, FFloatArrow);
    resources->SaveImage(SFloatArrowVert, FFloatArrowVert);
}

// --- the hint ---------------------------------------------------------------------------

TNUXStyleHint* TPYXSkinHint::GetStyle()
{
    // The theme is looked up on every call instead of being kept, so a hint window holds no
    // pointer to a theme that may be gone.
    if (TPYXSkinTheme* theme = SkinEngineManager()->Theme())
        return theme->StyleHint();
    return TNUXHintWindow::GetStyle();
}

} // namespace v3
