/*
 * Walks the objects of a running skin and processes the resources found in their published
 * properties. Process visits layouts, then the owner's components, then separate forms;
 * ProcessObject descends through nested persistent objects and passes each resource to
 * ProcessResource, which the derived helpers define. The auto-populate helper links resources to
 * entries of a collection and adds entries where none match, while the rename helper replaces one
 * id with another. A failing property is logged by its path and the walk goes on.
 */
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.ResourceManager.Helpers.h"

#include "NUX/Controls/NUX.UI.Dialogs.h"
#include "SkinEditor/ORVOSE.SkinRuntime.h"
#include "SkinEngine/Runtime/PYX.Graphics.h"
#include "SkinEngine/Runtime/PYX.Layout.h"
#include "SkinEngine/Runtime/PYX.Manager.h"
#include "SkinEngine/Runtime/PYX.Scene.h"
#include "platform/classes/TypeInfo.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/NumberText.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"

IMPLEMENT_CLASS(TORVOSEResourceManagerCustomHelper)
IMPLEMENT_CLASS(TORVOSEResourceManagerAutoPopulateHelper)
IMPLEMENT_CLASS(TORVOSEResourceManagerRenameHelper)

namespace {
constexpr const char16_t* SResourceManagerPropertyError = u"An error occurs while processing the \"%s\" property";
constexpr const char16_t* SResourceManagerNoMaster = u"Master resource was not found for %s";

// Shown for the walk; the owner is the active form.
class TResourceManagerWalkProgress {
public:
    explicit TResourceManagerWalkProgress(Integer ATotal) : FTotal(ATotal)
    {
        FDialog = New<TNUXProgressDialog>(Screen->ActiveCustomForm());
        FDialog->SetShowProgressInCaption(true);
        FDialog->Show();
        Step();
    }
    ~TResourceManagerWalkProgress() { Free(FDialog); }
    TComponent* Dialog() const { return FDialog; }
    // Reports the position before advancing it. The constructor's call shows 0, so a walk of three
    // objects reports 0, 1, 2 and 3.
    void Step() { FDialog->Progress(FPosition++, FTotal, UnicodeString()); }

private:
    TNUXProgressDialog* FDialog;
    Int64 FPosition = 0;
    Int64 FTotal;
};
} // namespace

TORVOSESkinObjects ORVOSERunningSkinObjects()
{
    TORVOSESkinObjects objects;
    if (IORVOSESkinRuntime* runtime = ORVOSESkinRuntime())
        objects.Owner = runtime->Owner();
    // Layouts and forms can be listed only when the owner is a skin manager. Forms owned by the
    // manager are left out because Process already reaches them among its components; adding them
    // would visit them twice.
    if (auto* manager = dynamic_cast<TPYXManager*>(objects.Owner)) {
        for (Integer i = 0; i < manager->LayoutCount(); ++i)
            objects.Layouts.push_back(manager->GetLayout(i));
        // The skin's own forms belong to no one, or to the list of its custom forms.
        for (TPYXForm* form : manager->Forms())
            if (form->Owner() != manager)
                objects.Forms.push_back(form);
    }
    return objects;
}

// --- TORVOSEResourceManagerCustomHelper ---------------------------------------------------

TORVOSEResourceManagerCustomHelper::TORVOSEResourceManagerCustomHelper(TNUXResourceCollection* ACollection,
                                                                       TORVOSESkinObjects AObjects)
    : FCollection(ACollection), FErrorLog(New<TNUXStringList>()), FObjects(std::move(AObjects))
{
    // The update opened here is closed in the destructor, so it spans the helper's whole life and
    // not just Process. The collection must therefore outlive the helper.
    FCollection->Items()->BeginUpdate();
}

TORVOSEResourceManagerCustomHelper::~TORVOSEResourceManagerCustomHelper()
{
    FCollection->Items()->EndUpdate();
    Free(FErrorLog);
}

void TORVOSEResourceManagerCustomHelper::Process()
{
    TComponent* owner = FObjects.Owner;
    // Counted before the progress dialog exists. The dialog is owned by the active form, so if
    // that is also the owner, a later count would include it.
    const Integer components = owner ? owner->ComponentCount() : 0;
    TResourceManagerWalkProgress progress(Integer(FObjects.Layouts.size() + FObjects.Forms.size()) + components);
    // Owned by the active form, which may be a skin form.
    FProgressDialog = progress.Dialog();
    for (TPYXLayoutCustomItem* layout : FObjects.Layouts) {
        // Holds back the layout's updates while its resources change; the lock ends with each pass
        // of the loop.
        TPYXUpdateLockScope lock(layout);
        ProcessLayoutItem(layout);
        progress.Step();
    }
    for (Integer i = 0; i < components; ++i) {
        ProcessComponent(owner->Components(i));
        progress.Step();
    }
    for (TComponent* form : FObjects.Forms) {
        ProcessComponent(form);
        progress.Step();
    }
}

// Handles the item before its children. Each child starts a new path from its own name, so logged
// paths do not show the nesting of items.
void TORVOSEResourceManagerCustomHelper::ProcessLayoutItem(TPYXLayoutCustomItem* AItem)
{
    ProcessObject(AItem, AItem->Name());
    for (Integer i = 0; i < AItem->Count(); ++i)
        ProcessLayoutItem(AItem->GetItem(i));
}

// Popup menus are skipped along with everything they own. The progress dialog is skipped so that
// its own resources are not taken for the skin's.
void TORVOSEResourceManagerCustomHelper::ProcessComponent(TComponent* AComponent)
{
    if (dynamic_cast<TPopupMenu*>(AComponent) || AComponent == FProgressDialog)
        return;
    ProcessObject(AComponent, AComponent->Name());
    for (Integer i = 0; i < AComponent->ComponentCount(); ++i)
        ProcessComponent(AComponent->Components(i));
}

void TORVOSEResourceManagerCustomHelper::ProcessObject(TObject* AObject, const UnicodeString& APrefix)
{
    for (const TPropInfo* prop : GetPropList(AObject)) {
        if (prop->PropType->Kind != tkClass)
            continue;
        // Paths grow with each level: a property Style of an item named Panel gives "Panel.Style",
        // and a Color inside it gives "Panel.Style.Color".
        const UnicodeString path = APrefix + u"." + UnicodeString(prop->Name);
        try {
            TObject* value = GetObjectProp(AObject, prop);
            // Components are reached through ownership instead. Following references to them could
            // lead out of the skin or round in circles.
            if (!value || dynamic_cast<TComponent*>(value))
                continue;
            // Tested before TPersistent so that a resource is handed over whole instead of having
            // its properties walked.
            if (auto* resource = dynamic_cast<TNUXResource*>(value))
                ProcessResource(resource, path);
            else if (dynamic_cast<TPersistent*>(value))
                ProcessObject(value, path);
        } catch (const Exception&) {
            // The try block sits inside the loop, so one bad property does not stop its
            // neighbours. An error in a nested object is caught at the innermost level and logged
            // with that longer path.
            FErrorLog->Add(Format(SResourceManagerPropertyError, {path}));
        }
    }
}

// --- Auto-populate --------------------------------------------------------------------------

bool TORVOSEResourceManagerAutoPopulateHelper::TAdapter::SetID(TNUXResource* AResource,
                                                                const UnicodeString& ID) const
{
    // Setting the id is not enough to succeed: the resource must then have a master.
    AResource->SetID(ID);
    return AResource->Master() != nullptr;
}

bool TORVOSEResourceManagerAutoPopulateHelper::TColorAdapter::IsEmpty(TNUXResource* AResource) const
{
    // A colour value of 0 counts as empty, so it gets no new entry, though it may still match an
    // existing one.
    return static_cast<TNUXResourceColor*>(AResource)->Value() == 0;
}

UnicodeString TORVOSEResourceManagerAutoPopulateHelper::TColorAdapter::GenerateID(TNUXResource* AResource,
                                                                                  const UnicodeString&) const
{
    return u"Skin." + AlphaColorToString(static_cast<TNUXResourceColor*>(AResource)->Value());
}

bool TORVOSEResourceManagerAutoPopulateHelper::TFontAdapter::SetID(TNUXResource* AResource,
                                                                    const UnicodeString& ID) const
{
    // The font's own attributes are dropped only once a master is found; otherwise nothing would
    // be left to supply them.
    if (!TAdapter::SetID(AResource, ID))
        return false;
    // Every attribute comes from the master.
    static_cast<TNUXResourceFont*>(AResource)->SetAssignedValues({});
    return true;
}

bool TORVOSEResourceManagerAutoPopulateHelper::TTextureAdapter::IsEmpty(TNUXResource* AResource) const
{
    TNUXSkinImageSet* set = static_cast<TNUXResourceTexture*>(AResource)->ImageSet();
    return !set || set->IsEmpty();
}

// Climbs from the resource's class to its ancestors, so a descendant class uses its ancestor's
// adapter. Other kinds of resource give null and are passed over. The adapters are static and
// shared by all helpers.
const TORVOSEResourceManagerAutoPopulateHelper::TAdapter*
TORVOSEResourceManagerAutoPopulateHelper::FindAdapter(TClass AClass) const
{
    static const TColorAdapter color;
    static const TFontAdapter font;
    static const TTextureAdapter texture;
    for (TClass cls = AClass; cls; cls = cls->Parent) {
        if (cls == TNUXResourceColor::StaticClass())
            return &color;
        if (cls == TNUXResourceFont::StaticClass())
            return &font;
        if (cls == TNUXResourceTexture::StaticClass())
            return &texture;
    }
    return nullptr;
}

// Only resources with an empty or default id are handled. An entry with equal values is reused
// before a new one is made.
void TORVOSEResourceManagerAutoPopulateHelper::ProcessResource(TNUXResource* AResource, const UnicodeString& APath)
{
    // Already a reference to another resource.
    if (!AResource->ID().empty() && AResource->ID() != AResource->IDDefault())
        return;
    const TAdapter* adapter = FindAdapter(AResource->ClassType());
    if (!adapter)
        return;
    TNUXResourceCollectionItems* items = Collection()->Items();
    UnicodeString id;
    // Stops at the first match, because a filled id ends the loop.
    for (Integer i = 0; i < items->Count() && id.empty(); ++i)
        if (TNUXResource* candidate = items->GetItem(i)->Resource(); candidate && candidate->EqualsValues(AResource))
            id = items->GetItem(i)->ID();
    // An empty value without a match leaves the id empty, and the resource stays as it was.
    if (id.empty() && !adapter->IsEmpty(AResource)) {
        id = adapter->GenerateID(AResource, APath);
        // Tells apart the resources of one run whose paths or values agree.
        if (items->GetResource(id))
            id += u"-" + IntToHex(++FClashCounter, 8);
        // The entry is added before SetID below, so that the id has something in the collection to
        // refer to.
        items->AddResource(AResource, id);
    }
    // In the skin walk this is caught in ProcessObject, which logs the property and continues.
    if (!id.empty() && !adapter->SetID(AResource, id))
        throw EInvalidOperation(Format(SResourceManagerNoMaster, {APath}));
}

// --- Rename ---------------------------------------------------------------------------------

TORVOSEResourceManagerRenameHelper::TORVOSEResourceManagerRenameHelper(TNUXResourceCollection* ACollection,
                                                                       const UnicodeString& ANewName,
                                                                       const UnicodeString& AOldName,
                                                                       TORVOSESkinObjects AObjects)
    : TORVOSEResourceManagerCustomHelper(ACollection, std::move(AObjects)), FNewName(ANewName), FOldName(AOldName)
{
}

// The inherited walk covers the skin's objects. The collection's own resources are not part of it
// and may refer to the old id too, so they get a second pass. The path is empty because renaming
// does not use it.
void TORVOSEResourceManagerRenameHelper::Process()
{
    TORVOSEResourceManagerCustomHelper::Process();
    TNUXResourceCollectionItems* items = Collection()->Items();
    for (Integer i = 0; i < items->Count(); ++i)
        if (TNUXResource* resource = items->GetItem(i)->Resource())
            ProcessResource(resource, UnicodeString());
}

void TORVOSEResourceManagerRenameHelper::ProcessResource(TNUXResource* AResource, const UnicodeString&)
{
    // Compares the whole id, so renaming "Main" leaves "Main.Back" alone.
    if (AResource->ID() == FOldName)
        AResource->SetID(FNewName);
}
