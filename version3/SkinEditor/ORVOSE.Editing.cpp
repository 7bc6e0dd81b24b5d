/*
 * Carries out the editor's structural changes on the live skin: cloning controls, creating and
 * deleting forms, and adding layout items. The Can methods hold the conditions, and the methods
 * that make the change mostly ask them first and return null on refusal, so a menu and its command
 * can share one rule. New objects are named, placed and attached through the skin engine manager's
 * forms and layouts. The rest keeps a registry of provider descriptions, sets the engine's skin
 * formats and fills the desktop's tabs.
 */
#include "version3/SkinEditor/ORVOSE.Editing.h"

#include <algorithm>

#include "platform/rtl/StringUtils.h"
#include "platform/vcl/Menus.h"
#include "version3/NUX/NUX.SkinImage.h"
#include "version3/SkinEditor/ORVOSE.ComponentPalette.h"
#include "version3/SkinEditor/ORVOSE.CopyPaste.h"
#include "version3/SkinEditor/ORVOSE.ProjectFormat.h"
#include "version3/SkinEngine/PYX.Layout.Texture.h"
#include "version3/SkinEngine/PYX.Manager.h"
#include "version3/SkinEngine/PYX.Scene.FormsPlacement.h"
#include "version3/SkinEngine/PYX.Skins.v211.h"
#include "version3/SkinEngine/PYX.Skins.v260.h"

namespace v3 {
namespace {

constexpr char16_t EqualizerFormName[] = u"EqualizerFrame";
constexpr char16_t PlaylistFormName[] = u"PlaylistFrame";
constexpr char16_t PlaylistSiteName[] = u"PlaylistFrameSite";

// Linked master controls are the skin template's own.
bool IsTemplateControl(TPYXControl* AControl)
{
    return AControl->Style().Contains(csSingleton);
}

// The item is created without an owner, so until it hangs in the layout this function must free it
// when a step throws. The parent is set last, when name and alignment are already in place.
template <class T>
T* NewLayoutItem(TPYXLayoutCustomItem* AParent, TPYXLayoutAlignment AAlignment)
{
    T* item = New<T>(nullptr);
    try {
        item->SetName(SkinEngineManager()->GetUniqueName(item));
        item->SetAlignment(AAlignment);
        item->SetParent(AParent);
    } catch (...) {
        Free(item);
        throw;
    }
    return item;
}

TPYXLayoutCustomItem* NewItemOfKind(TPYXLayoutCustomItem* AParent, TORVOSELayoutItemKind AKind)
{
    switch (AKind) {
    case likTexture:
        return NewLayoutItem<TPYXLayoutTexture>(AParent, laClient);
    case likTabbedGroup:
        return NewLayoutItem<TPYXLayoutTabbedGroup>(AParent, laClient);
    // Leaves the switch for the shared return below, which also serves a value outside the
    // enumeration.
    case likContainer:
        break;
    }
    return NewLayoutItem<TPYXLayoutContainer>(AParent, laClient);
}

} // namespace

// --- Cloning and deletion ----------------------------------------------------------

bool TORVOSECloneHelper::CanClone(TObject* AObject, TORVOSEComponentBar* APalette)
{
    auto* control = dynamic_cast<TPYXControl*>(AObject);
    // The palette must know the control's exact class, since Clone builds the copy from that
    // palette item.
    return control && APalette && control->Container() && !IsTemplateControl(control) &&
           APalette->FindItemForClass(control->ClassType());
}

TPYXControl* TORVOSECloneHelper::Clone(TObject* AObject, TORVOSEComponentBar* APalette, bool AOffset)
{
    if (!CanClone(AObject, APalette))
        return nullptr;
    // The plain cast relies on CanClone having accepted the object as a control.
    auto* source = static_cast<TPYXControl*>(AObject);
    TPYXLayoutContainer* container = source->Container();
    const Integer offset = AOffset ? CloneOffset : 0;
    // The position is relative to the container: a source at 130 in a container at 100 gives 30,
    // plus CloneOffset when an offset is asked for.
    const TPoint at{source->Bounds().Left - container->Bounds().Left + offset,
                    source->Bounds().Top - container->Bounds().Top + offset};
    TPYXSkinResources resources(1);
    SaveObjectProperties(source, &resources);
    TPYXControl* clone =
        CreateComponentFromInfo(APalette->FindItemForClass(source->ClassType())->Info(), container, at);
    try {
        // The saved properties go on last, over the name and size given here; if a step throws,
        // the half-made clone is freed.
        clone->SetName(SkinEngineManager()->GetUniqueName(clone));
        clone->PlaceInfo()->SetSize({source->Width(), source->Height()});
        ApplyObjectProperties(clone, &resources);
    } catch (...) {
        Free(clone);
        throw;
    }
    return clone;
}

bool TORVOSEDeletionHelper::CanDelete(TObject* AObject)
{
    if (auto* control = dynamic_cast<TPYXControl*>(AObject))
        return !IsTemplateControl(control);
    auto* item = dynamic_cast<TPYXLayoutCustomItem*>(AObject);
    // The root of a layout has no parent and so cannot be deleted.
    return item && item->Parent();
}

// --- Custom forms ------------------------------------------------------------------

TPYXScene* TORVOSEFormsHelper::CreateForm(const UnicodeString& AName)
{
    // A new form needs a main form as its master and a name not yet taken; otherwise nothing is
    // created and the result is null.
    TPYXManager* manager = SkinEngineManager();
    TPYXForm* master = manager->GetMainForm();
    if (!master || manager->FindForm(AName))
        return nullptr;
    TPYXScene* scene = manager->AddCustomForm(AName);
    scene->SetMasterForm(master);
    // Fills the new form with one container, so that there is a place for controls from the start.
    auto* client = New<TPYXLayoutContainer>(nullptr);
    client->SetName(AName + u"Client");
    client->SetAlignment(laClient);
    client->SetParent(scene->Layout());
    scene->Show();
    return scene;
}

bool TORVOSEFormsHelper::CanCreateEqualizer()
{
    return !SkinEngineManager()->FindForm(EqualizerFormName);
}

bool TORVOSEFormsHelper::CanCreatePlaylist()
{
    return !SkinEngineManager()->FindForm(PlaylistFormName);
}

TPYXScene* TORVOSEFormsHelper::CreateEqualizer()
{
    if (!CanCreateEqualizer())
        return nullptr;
    TPYXScene* scene = CreateForm(EqualizerFormName);
    if (scene) {
        scene->GetPlacement()->PinnedToMaster()->SetSide(psRight);
        scene->GetPlacement()->PinnedToMaster()->SetPinned(true);
    }
    return scene;
}

TPYXScene* TORVOSEFormsHelper::CreatePlaylist()
{
    // The main form's layout is checked before the form is created, so a refusal here leaves no
    // playlist form without a dock site.
    auto* main = dynamic_cast<TPYXScene*>(SkinEngineManager()->GetMainForm());
    if (!CanCreatePlaylist() || !main || !main->Layout())
        return nullptr;
    TPYXScene* scene = CreateForm(PlaylistFormName);
    if (!scene)
        return nullptr;
    auto* site = New<TPYXLayoutDockSite>(nullptr);
    site->SetName(PlaylistSiteName);
    site->SetAlignment(laClient);
    site->SetParent(main->Layout());
    site->SetForm(scene);
    return scene;
}

void TORVOSEFormsHelper::DeleteForm(TPYXForm* AForm)
{
    if (!AForm)
        return;
    // The children move up to the deleted form's own master before it is freed, so none keeps a
    // pointer to it. Counting down keeps the index valid if a child leaves the list as its master
    // changes.
    TPYXForm* master = AForm->MasterForm();
    for (Integer i = AForm->ChildForms()->Count() - 1; i >= 0; --i)
        AForm->ChildForms()->GetItem(i)->SetMasterForm(master);
    Free(AForm);
}

bool TORVOSEFormsHelper::IsDocked(TPYXForm* AForm)
{
    // FindDockSite wants somewhere to put the site; only its yes or no is used here.
    TWinControl* site;
    return AForm && SkinEngineManager()->FindDockSite(AForm, site);
}

void TORVOSEFormsHelper::FillDockSiteMenu(TMenuItem* AMenu)
{
    AMenu->Clear();
    TNUXComponentList* forms = SkinEngineManager()->CustomForms();
    for (Integer i = 0; i < forms->Count(); ++i) {
        auto* form = dynamic_cast<TPYXForm*>(forms->Items(i));
        // Offers only forms that are still free: one pinned to its master or already docked is
        // left out.
        if (!form || form->Placement()->IsPinnedToMaster() || IsDocked(form))
            continue;
        auto* item = New<TMenuItem>(AMenu);
        item->SetCaption(form->Name());
        // The tag holds the form's bare address, so an item is usable only while that form lives;
        // refill the menu after a form is deleted.
        item->SetTag(reinterpret_cast<NativeInt>(form));
        AMenu->Add(item);
    }
}

bool TORVOSEFormsHelper::CanEditPlacement(TPYXForm* AForm)
{
    // The playlist form is placed by its dock site in the main form, so its placement is not
    // edited. The name is compared without regard to case.
    return AForm && !SameText(AForm->Name(), PlaylistFormName);
}

// --- Layout items ------------------------------------------------------------------

TPYXLayoutCustomItem* TORVOSELayoutHelper::ResolveLayoutItem(TObject* AObject)
{
    // A scene stands for the root of its layout; other objects, controls among them, resolve to
    // null.
    if (auto* item = dynamic_cast<TPYXLayoutCustomItem*>(AObject))
        return item;
    if (auto* scene = dynamic_cast<TPYXScene*>(AObject))
        return scene->Layout();
    return nullptr;
}

bool TORVOSELayoutHelper::CanAdd(TObject* ATarget, TORVOSELayoutItemKind, bool AInside)
{
    TPYXLayoutCustomItem* item = ResolveLayoutItem(ATarget);
    // A dock site takes no additions either way. The root takes items only inside, because adding
    // beside an item needs a parent to hold both.
    return item && !dynamic_cast<TPYXLayoutDockSite*>(item) && (item->Parent() || AInside);
}

TPYXLayoutCustomItem* TORVOSELayoutHelper::AddItem(TObject* ATarget, TORVOSELayoutItemKind AKind, bool AInside)
{
    if (!CanAdd(ATarget, AKind, AInside))
        return nullptr;
    TPYXLayoutCustomItem* place = ResolveLayoutItem(ATarget);
    // Adding beside wraps the target. A target aligned left at level 2 is replaced in its parent
    // by a new item aligned left; the target moves into that as client, the new item takes level
    // 2, and the requested kind is then added next to the target. The level is read first because
    // moving the target changes its siblings.
    if (!AInside) {
        TPYXLayoutCustomItem* target = place;
        const Integer level = target->AlignmentLevel();
        place = NewLayoutItem<TPYXLayoutItem>(target->Parent(), target->Alignment());
        target->SetParent(place);
        target->SetAlignment(laClient);
        // Among the siblings the target leaves.
        place->SetAlignmentLevel(level);
    }
    return NewItemOfKind(place, AKind);
}

TPYXLayoutDockSite* TORVOSELayoutHelper::AddDockSite(TObject* ATarget, TPYXForm* AForm)
{
    TPYXLayoutCustomItem* item = ResolveLayoutItem(ATarget);
    if (!item || !AForm)
        return nullptr;
    auto* site = NewLayoutItem<TPYXLayoutDockSite>(item, laClient);
    site->SetForm(AForm);
    return site;
}

// --- Custom providers ------------------------------------------------------------

void TORVOSECustomProvidersRepository::Register(TORVOSECustomProviderInfoClass AInfo)
{
    // Null and repeated registrations are ignored, so registering the same description twice does
    // no harm.
    if (AInfo && std::find(FItems.begin(), FItems.end(), AInfo) == FItems.end())
        FItems.push_back(AInfo);
}

TORVOSECustomProviderInfoClass TORVOSECustomProvidersRepository::Find(TClass AProviderClass) const
{
    for (TORVOSECustomProviderInfoClass info : FItems)
        if (info->ProviderClass() == AProviderClass)
            return info;
    return nullptr;
}

TORVOSECustomProvidersRepository& CustomProvidersRepository()
{
    // Built on the first call, so code that runs during static initialization can already register
    // here.
    static TORVOSECustomProvidersRepository repository;
    return repository;
}

TORVOSECustomProviderInfoClass FindCustomProviderInfo(TClass AProviderClass)
{
    return CustomProvidersRepository().Find(AProviderClass);
}

UnicodeString ClassDisplayName(TClass AClass)
{
    UnicodeString name = AClass->ClassName();
    // TPYXLayoutTexture becomes LayoutTexture; a name without the prefix is returned whole.
    if (name.starts_with(u"TPYX"))
        name.erase(0, 4);
    return name;
}

// --- Engine set-up and desktop tabs ------------------------------------------------

void ConfigureSkinEngine()
{
    SetDefaultSkinImageAlphaFormat(iafOriginal);
    SkinEngineManager()->Fonts()->SetKeepData(true);
    TPYXSkinFormatList& formats = SkinManager()->Formats();
    // Empties the engine's own list, which is held by reference, so that the project formats come
    // first, followed by version 3 and then version 2.
    formats = {};
    RegisterProjectFormats(formats);
    formats.Add(FormatClass<TPYXSkinFormatOVKPv3>());
    formats.Add(FormatClass<TPYXSkinFormatOVKPv2>());
}

void FillDesktopTabs(TNUXTabsList* ATabs)
{
    TPYXManager* manager = SkinEngineManager();
    ATabs->BeginUpdate();
    try {
        ATabs->Clear();
        for (Integer i = 0; i < manager->Forms()->Count(); ++i) {
            TPYXForm* form = manager->Forms()->GetItem(i);
            // Custom forms get no tab. Each tab carries its form as a bare pointer, so the tabs
            // must be filled again when the set of forms changes.
            if (!manager->IsCustomForm(form))
                ATabs->AddTab(form->Caption(), form);
        }
    } catch (...) {
        // Closes the update on failure too; otherwise BeginUpdate would stay unmatched.
        ATabs->EndUpdate();
        throw;
    }
    ATabs->EndUpdate();
}

} // namespace v3
