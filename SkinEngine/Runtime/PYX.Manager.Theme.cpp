/*
 * Gives a running skin's look to its popup menus and hint windows, and loads and saves that look.
 * LoadSkin fills a theme's resources, two styles and four image sets, cuts the menu icons into
 * image lists, then sends one change. A menu or hint window made later takes the active theme in
 * AfterConstruction and binds its own style to the collection of the theme's style, through which
 * later changes arrive. The active theme is a bare shared pointer: set it before such objects are
 * made, and clear it before the theme is freed.
 */
#include "SkinEngine/Runtime/PYX.Manager.Theme.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "NUX/Graphics/NUX.Graphics.Text32.h"
#include "NUX/Graphics/NUX.Utils.DPIAware.h"
#include "platform/rtl/NumberText.h"

IMPLEMENT_CLASS(TPYXImageListCollection)
IMPLEMENT_CLASS(TPYXSkinThemeStyleCollection)
IMPLEMENT_CLASS(TPYXSkinThemeStyleHint)
IMPLEMENT_CLASS(TPYXSkinThemeStyleMenu, [](TClassBuilder<TPYXSkinThemeStyleMenu>& c) {
    using S = TNUXStyle;
    // The position of a name decides its color index: the first gets 2 and the last 9. The getters
    // such as ColorListBorder and the table in InitializeResources rely on the same numbers, so
    // all three must be changed together.
    static constexpr const char16_t* colors[] = {
        u"ColorListBorder",        u"ColorListRow1", u"ColorListRow2",          u"ColorListSelection",
        u"ColorListSelectionHot",  u"ColorListText", u"ColorListTextSelection", u"ColorListTextSelectionHot"};
    for (Integer i = 0; i < 8; ++i)
        c.Property(colors[i], &S::GetColor, &S::SetColor).Index(i + 2).Stored(&S::IsColorStored);
    c.Property(u"TextureScrollBar", &S::GetTexture, &S::SetTexture).Index(3).Stored(&S::IsTextureStored);
    c.Property(u"TextureScrollBarThumb", &S::GetTexture, &S::SetTexture).Index(4).Stored(&S::IsTextureStored);
})
IMPLEMENT_CLASS(TPYXSkinTheme, [](TClassBuilder<TPYXSkinTheme>& c) {
    c.Property(u"MenuIcons", &TPYXSkinTheme::MenuIcons, &TPYXSkinTheme::SetMenuIcons);
    c.Property(u"TrayIcons", &TPYXSkinTheme::TrayIcons, &TPYXSkinTheme::SetTrayIcons);
    c.Property(u"FloatArrow", &TPYXSkinTheme::FloatArrow, &TPYXSkinTheme::SetFloatArrow);
    c.Property(u"FloatArrowVert", &TPYXSkinTheme::FloatArrowVert, &TPYXSkinTheme::SetFloatArrowVert);
    c.Property(u"StyleHint", &TPYXSkinTheme::StyleHint, &TPYXSkinTheme::SetStyleHint);
    c.Property(u"StyleMenu", &TPYXSkinTheme::StyleMenu, &TPYXSkinTheme::SetStyleMenu);
})
IMPLEMENT_CLASS(TPYXPopupMenu)
IMPLEMENT_CLASS(TPYXSkinHintWindow)

TNUXPopupMenuClass PopupMenuClass = TNUXPopupMenu::StaticClass();

// The class is read at the time of the call, so the result depends on whether the unit has been
// initialized. The cast is unchecked: whatever is put in PopupMenuClass must be TNUXPopupMenu or
// descend from it.
TNUXPopupMenu* CreateSkinPopupMenu(TComponent* AOwner)
{
    return static_cast<TNUXPopupMenu*>(CreateObject(PopupMenuClass, AOwner));
}

namespace {
TPYXSkinTheme* ActiveTheme = nullptr;

void InitializeThemeUnit()
{
    PopupMenuClass = TPYXPopupMenu::StaticClass();
}

void FinalizeThemeUnit()
{
    PopupMenuClass = TNUXPopupMenu::StaticClass();
}
} // namespace

const TUnit PYXManagerThemeUnit = {"PYX.Manager.Theme", &InitializeThemeUnit, &FinalizeThemeUnit};

TPYXSkinTheme* ActiveSkinTheme()
{
    return ActiveTheme;
}

// Takes no ownership, and menus or hint windows made earlier stay bound to the theme they took
// then. Pass nil before freeing the active theme, or the next menu made would use a dead pointer.
void SetActiveSkinTheme(TPYXSkinTheme* ATheme)
{
    ActiveTheme = ATheme;
}

// --- TPYXImageListCollection -------------------------------------------------------------

void TPYXImageListCollection::Clear()
{
    // The member is emptied before the first list is freed, so code that runs during a Free and
    // looks here finds no list that is already gone.
    std::vector<TNUXImageList*> lists;
    lists.swap(FImageLists);
    for (TNUXImageList* list : lists)
        Free(list);
}

// Rebuilds all lists from the set, so list pointers handed out by Get before this call are no
// longer valid. An empty set leaves the collection empty.
void TPYXImageListCollection::Import(TNUXSkinImageSet* ASet)
{
    Clear();
    for (Integer i = 0; i < ASet->Count(); ++i) {
        TNUXSkinImageSetImage* image = ASet->Items(i);
        // At least 1, because the frame count divides the image size below. A horizontal image of
        // 64 by 16 with 4 frames gives a list of 16 by 16; the lower bound of 1 on each side
        // covers an image smaller than its frame count.
        const Integer frames = std::max(image->FrameCount(), 1);
        const bool horizontal = image->Layout() == ilHorizontal;
        const Integer width = std::max(horizontal ? image->Width() / frames : image->Width(), 1);
        const Integer height = std::max(horizontal ? image->Height() : image->Height() / frames, 1);
        auto* list = New<TNUXImageList>(static_cast<TComponent*>(nullptr));
        FImageLists.push_back(list);
        list->SetSize(width, height);
        list->SetSourceDPI(image->DPI());
        TBitmap bitmap;
        bitmap.SetPixelFormat(pf32bit);
        if (horizontal) {
            // The list cuts a wide bitmap into its frames.
            image->SaveToBitmap(&bitmap);
            list->AddBitmap(&bitmap);
            continue;
        }
        // A vertical strip is not cut by the list, so its frames are drawn one at a time into this
        // bitmap, which is reused.
        bitmap.SetSize(width, height);
        for (Integer frame = 0; frame < image->FrameCount(); ++frame) {
            // Wipes the previous frame to fully transparent, four bytes per pixel. Without it, the
            // old frame would show through wherever the new one is translucent.
            for (Integer y = 0; y < height; ++y)
                std::memset(bitmap.ScanLine(y), 0, size_t(width) * 4);
            image->Draw(bitmap.Canvas()->Handle(), TRect{0, 0, width, height}, frame, Byte(255));
            list->AddBitmap(&bitmap);
        }
    }
}

TNUXImageList* TPYXImageListCollection::Get(Integer ADPI) const
{
    TNUXImageList* best = nullptr;
    // The strict comparison is what keeps the earlier list on a tie: with lists for 96 and 144 and
    // a request for 120, both are 24 away and the 96 one stays.
    for (TNUXImageList* list : FImageLists)
        if (!best || std::abs(list->SourceDPI() - ADPI) < std::abs(best->SourceDPI() - ADPI))
            best = list;
    return best;
}

// --- Theme styles ---------------------------------------------------------------------------

TObject* TPYXSkinThemeStyleCollection::GetResource(const UnicodeString& ID, TClass AResourceClass, TObject* ASender)
{
    TObject* found = nullptr;
    // The style is left alone once this collection is being destroyed. EnumResources is not
    // stopped at a hit, so the test on found makes the first match win. The asking resource is
    // passed over, or a resource linked to its own default identifier would resolve to itself.
    if (FStyle && !ComponentState().Contains(csDestroying))
        FStyle->EnumResources([&](TNUXResource* resource) {
            if (!found && resource != ASender && resource->IDDefault() == ID &&
                (!AResourceClass || resource->InheritsFrom(AResourceClass)))
                found = resource;
        });
    return found ? found : inherited::GetResource(ID, AResourceClass, ASender);
}

TPYXSkinThemeStyleHint::TPYXSkinThemeStyleHint(TPersistent* AOwner)
    : TNUXStyleHint(AOwner), FCollection(New<TPYXSkinThemeStyleCollection>(nullptr, this))
{
}

TPYXSkinThemeStyleHint::~TPYXSkinThemeStyleHint()
{
    // The collection was made without an owner, so the style has to free it. The pointer becomes
    // nil, which DoChanged tests for.
    FreeAndNil(FCollection);
}

// The theme is not told: what follows the style listens to its collection.
void TPYXSkinThemeStyleHint::DoChanged(TNUXPersistentChanges)
{
    if (FCollection)
        FCollection->ResourceChanged(nullptr);
}

TPYXSkinThemeStyleMenu::TPYXSkinThemeStyleMenu(TPersistent* AOwner)
    : TNUXStyleMenu(AOwner), FCollection(New<TPYXSkinThemeStyleCollection>(nullptr, this))
{
    // An owner that is no theme leaves the style working alone, without master or listener. The
    // registration made here is undone in BeforeDestruction.
    if (TPYXSkinTheme* theme = Theme()) {
        FCollection->SetMasterCollection(theme);
        theme->ListenerAdd(this);
    }
}

TPYXSkinThemeStyleMenu::~TPYXSkinThemeStyleMenu()
{
    FreeAndNil(FCollection);
}

// Deregisters before any destructor runs, so the theme can't call a listener that is half
// destroyed. Theme is found through the owner, which must therefore still be alive here; the theme
// sees to that by freeing its styles in its own BeforeDestruction.
void TPYXSkinThemeStyleMenu::BeforeDestruction()
{
    if (TPYXSkinTheme* theme = Theme())
        theme->ListenerRemove(this);
    inherited::BeforeDestruction();
}

TPYXSkinTheme* TPYXSkinThemeStyleMenu::Theme() const
{
    return dynamic_cast<TPYXSkinTheme*>(Owner());
}

TObject* TPYXSkinThemeStyleMenu::GetResource(const UnicodeString& ID, TClass AResourceClass, TObject* ASender)
{
    // With a theme the answer is the theme's alone, even when it is nil; the inherited search
    // serves a style that has no theme.
    if (TPYXSkinTheme* theme = Theme())
        return theme->GetResource(ID, AResourceClass, ASender);
    return inherited::GetResource(ID, AResourceClass, ASender);
}

void TPYXSkinThemeStyleMenu::DoChanged(TNUXPersistentChanges)
{
    if (FCollection)
        FCollection->ResourceChanged(nullptr);
}

void TPYXSkinThemeStyleMenu::InitializeResources()
{
    static constexpr const char16_t* colors[] = {
        u"Popup.Colors.ListBorder",        u"Popup.Colors.ListRow1", u"Popup.Colors.ListRow2",
        u"Popup.Colors.ListSelection",     u"Popup.Colors.ListSelectionHot", u"Popup.Colors.ListText",
        u"Popup.Colors.ListTextSelection", u"Popup.Colors.ListTextSelectionHot"};
    inherited::InitializeResources();
    // Gives the same eight indices, 2 to 9, their default identifiers.
    // TPYXSkinThemeStyleCollection compares against these identifiers, so a changed text here
    // breaks the links of styles that look it up.
    for (Integer i = 0; i < 8; ++i)
        GetColor(i + 2)->InitailizeDefaults(colors[i], false);
    TextureScrollBar()->InitailizeDefaults(u"Popup.Textures.ScrollBar");
    TextureScrollBarThumb()->InitailizeDefaults(u"Popup.Textures.ScrollBarThumb");
}

// --- TPYXSkinTheme ------------------------------------------------------------------------

TPYXSkinTheme::TPYXSkinTheme(TComponent* AOwner)
    : TNUXResourceCollection(AOwner), FMenuIcons(New<TNUXSkinImageSet>(TNotifyEvent(this, &TPYXSkinTheme::MenuIconsChanged))),
      FTrayIcons(New<TNUXSkinImageSet>()), FFloatArrow(New<TNUXSkinImageSet>()),
      FFloatArrowVert(New<TNUXSkinImageSet>()), FMenuIconsList(New<TPYXImageListCollection>())
{
    // Made in the body, when the image sets and the icon list exist and the object already counts
    // as a TPYXSkinTheme, which the menu style's cast of its owner needs.
    FStyleHint = New<TPYXSkinThemeStyleHint>(this);
    FStyleMenu = New<TPYXSkinThemeStyleMenu>(this);
}

TPYXSkinTheme::~TPYXSkinTheme()
{
    Free(FMenuIconsList);
    Free(FMenuIcons);
    Free(FTrayIcons);
    Free(FFloatArrow);
    Free(FFloatArrowVert);
}

void TPYXSkinTheme::BeforeDestruction()
{
    // Menus may outlive the theme, so both ties made in BindMenu are cut for each of them.
    // Otherwise a later scale change would call into a freed theme.
    for (TNUXPopupMenu* menu : FMenus) {
        menu->ScaleFactor()->ListenerRemove(TNotifyEvent(this, &TPYXSkinTheme::MenuScaleFactorChanged));
        menu->RemoveFreeNotification(this);
    }
    FMenus.clear();
    FreeAndNil(FStyleHint);
    FreeAndNil(FStyleMenu);
    inherited::BeforeDestruction();
}

void TPYXSkinTheme::ApplyTo(TNUXPopupMenu* AMenu)
{
    // Apply(96) turns the scale factor into a DPI, for example 144 at 150 percent. Without any
    // icon list Get returns nil, and the menu is given nil.
    AMenu->SetImages(FMenuIconsList->Get(AMenu->ScaleFactor()->Apply(96)));
    AMenu->Style()->SetCollection(FStyleMenu->StyleCollection());
    BindMenu(AMenu);
}

void TPYXSkinTheme::BindMenu(TNUXPopupMenu* AMenu)
{
    // Keeps one entry and one listener per menu, since ApplyTo runs again at each scale change. It
    // also protects MenuScaleFactorChanged, which calls ApplyTo while walking FMenus: a push_back
    // there would invalidate its iterator.
    if (std::find(FMenus.begin(), FMenus.end(), AMenu) != FMenus.end())
        return;
    FMenus.push_back(AMenu);
    AMenu->FreeNotification(this);
    AMenu->ScaleFactor()->ListenerAdd(TNotifyEvent(this, &TPYXSkinTheme::MenuScaleFactorChanged));
}

void TPYXSkinTheme::MenuScaleFactorChanged(TObject* Sender)
{
    // The sender is the scale factor, not the menu, so the menu is found by comparing its factor's
    // address.
    for (TNUXPopupMenu* menu : FMenus)
        if (menu->ScaleFactor() == Sender) {
            ApplyTo(menu);
            return;
        }
}

void TPYXSkinTheme::Notification(TComponent* AComponent, TOperation Operation)
{
    // A menu being destroyed is forgotten here, so neither BeforeDestruction nor a scale change
    // touches it later.
    if (Operation == opRemove)
        std::erase(FMenus, AComponent);
    inherited::Notification(AComponent, Operation);
}

UnicodeString TPYXSkinTheme::GenerateResourceID(TClass AResourceClass)
{
    // The type name a resource of the class gives itself ("TextureEx" for
    // skin textures); the class name without its prefix otherwise.
    UnicodeString type = AResourceClass->ClassName();
    constexpr std::u16string_view prefix = u"TNUXResource";
    if (type.starts_with(prefix))
        type.erase(0, prefix.size());
    // A temporary instance is made just to ask its type name, then freed. The shortened class
    // name, such as "Color" from "TNUXResourceColor", remains for classes that can't be
    // constructed or are no resources.
    if (AResourceClass->Construct && AResourceClass->InheritsFrom(TNUXResource::StaticClass())) {
        TObject* probe = AResourceClass->Construct(nullptr);
        type = static_cast<TNUXResource*>(probe)->TypeName();
        Free(probe);
    }
    const UnicodeString base = u"Skin." + type + u".New";
    UnicodeString id = base;
    for (Integer n = 1; Items()->GetResource(id); ++n)
        id = base + IntToStr(n);
    return id;
}

TNUXSkinImageSetImage* TPYXSkinTheme::GetFloatArrow(bool AToolbarTopOrBottom, Integer ADPI) const
{
    return (AToolbarTopOrBottom ? FFloatArrowVert : FFloatArrow)->Get(ADPI);
}

void TPYXSkinTheme::GetTrayIcon(Integer AIndex, TIcon* AIcon)
{
    GetTrayIcon(FTrayIcons, AIndex, AIcon);
}

void TPYXSkinTheme::GetTrayIcon(TNUXSkinImageSet* ASet, Integer AIndex, TIcon* AIcon)
{
    TNUXSkinImageSetImage* image = ASet->Get(ScaleFactorToDPI(SystemScaleFactor()));
    if (!image || image->Empty())
        return;
    // A set with this one image yields one list, so Import does the cutting into frames for either
    // layout, and AIndex is then checked against the frames actually made.
    TPYXImageListCollection lists;
    TNUXSkinImageSet single;
    single.Add(image);
    lists.Import(&single);
    TNUXImageList* list = lists.Get(image->DPI());
    if (!list || AIndex < 0 || AIndex >= list->Count())
        return;
    TBitmap frame;
    if (!list->GetBitmap(AIndex, &frame))
        return;
    // The icon takes a premultiplied DIB section of its own.
    BITMAPINFO info{};
    InitBitmapInfoHeader32(info.bmiHeader, frame.Width(), frame.Height());
    void* bits = nullptr;
    HBITMAP handle = CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits);
    if (!handle)
        return;
    // Rows of 32-bit pixels need no padding, so they lie back to back: at 16 pixels wide a row
    // takes 64 bytes and row 3 starts at byte 192.
    for (Integer y = 0; y < frame.Height(); ++y)
        std::memcpy(static_cast<Byte*>(bits) + size_t(y) * size_t(frame.Width()) * 4, frame.ScanLine(y),
                    size_t(frame.Width()) * 4);
    AIcon->SetHandle(HICON(handle));
}

void TPYXSkinTheme::ResourceChanged(TNUXResource* AResource)
{
    if (!FLoading)
        inherited::ResourceChanged(AResource);
}

void TPYXSkinTheme::MenuIconsChanged(TObject*)
{
    // LoadSkin imports once at its end, so changes of the set during loading don't rebuild the
    // lists.
    if (!FLoading)
        FMenuIconsList->Import(FMenuIcons);
}

namespace {
constexpr std::string_view SSkin = "skin";
constexpr std::string_view SThemeProperties = "properties";
constexpr std::string_view SResources = "resources";
constexpr std::string_view SItem = "item";
constexpr std::string_view SMenu = "menu";
constexpr std::string_view SHint = "hint";

void LoadStyle(TNUXStyle* AStyle, TNUXXMLNode* ANode, std::string_view AName, TPYXSchema* ASchema)
{
    TNUXXMLNode* node = nullptr;
    ANode->FindNode({SSkin, SThemeProperties, AName}, node, false);
    detail::InUpdate(AStyle, [&] {
        // Reset comes first and happens even without a node, so a skin that leaves the style out
        // gets defaults and not the values of the skin before it.
        AStyle->Reset();
        if (node)
            ASchema->LoadObjectProperties(AStyle, node);
    });
}

void SaveStyle(TNUXStyle* AStyle, TNUXXMLNode* ANode, std::string_view AName, const UnicodeString& APath,
               TPYXSchema* ASchema)
{
    ASchema->SaveObjectProperties(AStyle, ANode->FindNode({SSkin, SThemeProperties, AName}, true), APath);
}
} // namespace

void TPYXSkinTheme::LoadSkin(TPYXSchema* ASchema, TNUXXMLNode* ANode)
{
    // While set, ResourceChanged and MenuIconsChanged do nothing, so no listener sees a
    // half-loaded theme.
    FLoading = true;
    try {
        TNUXXMLNode* resources = nullptr;
        ANode->FindNode({SSkin, SThemeProperties, SResources}, resources, false);
        detail::InUpdate(Items(), [&] {
            Items()->Clear();
            if (!resources)
                return;
            for (Integer i = 0; i < resources->Count(); ++i)
                ASchema->LoadObjectProperties(Items()->Add(), resources->Nodes(i));
        });
        LoadStyle(FStyleMenu, ANode, SMenu, ASchema);
        LoadStyle(FStyleHint, ANode, SHint, ASchema);
        ASchema->Resources()->LoadImage(u"MenuImages", FMenuIcons);
        ASchema->Resources()->LoadImage(u"TrayIcons", FTrayIcons);
        ASchema->Resources()->LoadImage(u"FloatArrow", FFloatArrow);
        ASchema->Resources()->LoadImage(u"FloatArrowVert", FFloatArrowVert);
        // Recoloring has to follow the loading of the four sets, and precede the import below, or
        // the menu lists would keep the plain colors.
        if (ASchema->ColorSchema().IsAssigned())
            for (TNUXSkinImageSet* set : {FFloatArrow, FFloatArrowVert, FMenuIcons, FTrayIcons})
                set->ApplyColorSchema(ASchema->ColorSchema());
    } catch (...) {
        // A failed load ends with the same three steps as a good one. Otherwise the flag would
        // stay set and the theme would never report a change again.
        FLoading = false;
        FMenuIconsList->Import(FMenuIcons);
        ResourceChanged(nullptr);
        throw;
    }
    FLoading = false;
    FMenuIconsList->Import(FMenuIcons);
    ResourceChanged(nullptr);
}

void TPYXSkinTheme::SaveSkin(TPYXSchema* ASchema, TNUXXMLNode* ANode)
{
    TNUXXMLNode* resources = ANode->FindNode({SSkin, SThemeProperties, SResources}, true);
    for (Integer i = 0; i < Items()->Count(); ++i) {
        TNUXResourceCollectionItem* item = Items()->GetItem(i);
        // The item's ID plus a dot is the path prefix, so an item "Skin.Texture.New" is saved
        // under "Skin.Texture.New.".
        ASchema->SaveObjectProperties(item, resources->Add(SItem), item->ID() + u".");
    }
    SaveStyle(FStyleMenu, ANode, SMenu, u"Skin.Menu.", ASchema);
    SaveStyle(FStyleHint, ANode, SHint, u"Skin.Hint.", ASchema);
    ASchema->Resources()->SaveImage(u"MenuImages", FMenuIcons);
    ASchema->Resources()->SaveImage(u"TrayIcons", FTrayIcons);
    ASchema->Resources()->SaveImage(u"FloatArrow", FFloatArrow);
    ASchema->Resources()->SaveImage(u"FloatArrowVert", FFloatArrowVert);
}

// --- Popup menu and hint window -------------------------------------------------------------

void TPYXPopupMenu::AfterConstruction()
{
    inherited::AfterConstruction();
    // Without an active theme the menu keeps what its base class gave it.
    if (TPYXSkinTheme* theme = ActiveSkinTheme())
        theme->ApplyTo(this);
}

void TPYXSkinHintWindow::AfterConstruction()
{
    inherited::AfterConstruction();
    if (TPYXSkinTheme* theme = ActiveSkinTheme())
        Style()->SetCollection(theme->StyleHint()->StyleCollection());
}
