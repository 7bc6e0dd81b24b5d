/*
 * Loads, saves and unloads skins for the forms listed in the manager, and passes messages to those
 * forms. A load has three stages: Begin keeps the present layout and tells the forms to let go,
 * Load clears the old skin and builds theme, forms, providers and layouts from the document, and
 * End applies the stored layout and announces the result. Objects refer to one another by name, so
 * references are resolved after everything named exists. TPYXShowRun brackets a load or unload to
 * merge its visibility notices. While there are toolbar forms, a timer watches the cursor and
 * offers an arrow for a hidden one.
 */
#include "version3/SkinEngine/PYX.Manager.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/classes/Units.h"
#include "platform/rtl/Format.h"
#include "platform/vcl/Forms.h"
#include "platform/win/MessageCore.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"
#include "version3/NUX/NUX.FileUtils.h"
#include "version3/NUX/NUX.INI.h"
#include "version3/NUX/NUX.StringsUtils.h"
#include "version3/NUX/NUX.Threading.Timers.h"
#include "version3/Services/Core/ORVO.Core.Messages.h"
#include "version3/Controls/NUX.Forms.h"
#include "version3/Controls/NUX.PopupMenu.h"
#include "version3/SkinEngine/PYX.Binding.h"
#include "version3/SkinEngine/PYX.Controls.h"
#include "version3/SkinEngine/PYX.Layout.h"
#include "version3/SkinEngine/PYX.Manager.Theme.h"
#include "version3/SkinEngine/PYX.Providers.h"
#include "version3/SkinEngine/PYX.Scene.FloatArrow.h"
#include "version3/SkinEngine/PYX.Scene.Forms.h"
#include "version3/SkinEngine/PYX.Scene.FormsDragging.h"
#include "version3/SkinEngine/PYX.Scene.FormsPlacement.h"
#include "version3/SkinEngine/PYX.Scene.FormsUtils.h"
#include "version3/SkinEngine/PYX.Scene.h"
#include "version3/SkinEngine/PYX.Skins.h"

namespace v3 {

IMPLEMENT_CLASS(TPYXManagerBlurSettings, [](TClassBuilder<TPYXManagerBlurSettings>& c) {
    using S = TPYXManagerBlurSettings;
    c.Implements<IPYXSchemaNotify>();
    // Reset sets the same values, false and 128. ClearSkin calls it before a load, so a document
    // that leaves a property out ends with the default declared here; keep the two in step.
    c.Property(u"Enabled", &S::Enabled, &S::SetEnabled).Default(false);
    c.Property(u"MaskSensitivity", &S::MaskSensitivity, &S::SetMaskSensitivity).Default(128);
})
IMPLEMENT_CLASS(TPYXManager)

bool DockEngineFormMagnet = true;
// Off for the length of a skin load, as is the toolbar animation; the loader puts the earlier
// value back.
bool DockEnginePinnedToMasterAnimation = true;
bool DockEngineShowFloatArrow = true;
bool DockEngineToolBarAnimation = true;

namespace {

constexpr const char* SSkin = "skin";
constexpr Cardinal FloatArrowInterval = 100;

// The null test comes first because the manager can also run without an application object. While
// the application is being destroyed its forms may be half gone, so the senders of messages stop
// here.
bool ApplicationDestroying() { return Application && Application->ComponentState().Contains(csDestroying); }

// The layout's children go; the layout stays with its scene.
void ClearLayout(TPYXLayout* ALayout)
{
    // The update bracket holds back the change notice until the last child is gone.
    ALayout->BeginUpdate();
    // The loop relies on a freed item leaving its parent's list, which is what brings Count down.
    // Taking the last one avoids shifting the others.
    while (ALayout->Count() > 0)
        Free(ALayout->GetItem(ALayout->Count() - 1));
    ALayout->EndUpdate();
}

// The zone of a form's toolbar; none for a placement without one.
bool ToolbarZoneOf(TPYXForm* AForm, TPYXToolbarZone& AZone)
{
    // A missing placement and one of another class both end in false, with AZone untouched;
    // callers must test the result before they read the zone.
    auto* placement = dynamic_cast<TPYXFormPlacement*>(AForm->Placement());
    if (!placement || !placement->IsToolbar())
        return false;
    AZone = placement->ToolBar()->Zone();
    return true;
}

} // namespace

// --- blur settings --------------------------------------------------------------------------

void TPYXManagerBlurSettings::SetEnabled(bool AValue)
{
    // OnChanged makes all forms redraw, so an unchanged value must stop here.
    if (AValue == FEnabled)
        return;
    FEnabled = AValue;
    OnChanged(this);
}

void TPYXManagerBlurSettings::SetMaskSensitivity(Byte AValue)
{
    if (AValue == FMaskSensitivity)
        return;
    FMaskSensitivity = AValue;
    OnChanged(this);
}

void TPYXManagerBlurSettings::Reset()
{
    // The fields are written directly, without OnChanged: ClearSkin calls this in the middle of
    // taking a skin down, when a redraw would be too early.
    FEnabled = false;
    FMaskSensitivity = 128;
}

// --- runs of shows -------------------------------------------------------------------------

// The skin's forms shown or hidden together (a load, an unload): the topmost
// band is refreshed, and every form told of the visibility changes, once for
// the run rather than once per form, which costs the square of the forms.
// Destroyed unclosed (by an exception), it leaves the band to the next show;
// the notice still goes.
class TPYXShowRun {
public:
    // A counter rather than a flag, so that runs can nest.
    explicit TPYXShowRun(TPYXManager* AManager) : FManager(AManager) { ++FManager->FShowRuns; }
    ~TPYXShowRun() { End(); }
    TPYXShowRun(const TPYXShowRun&) = delete;
    TPYXShowRun& operator=(const TPYXShowRun&) = delete;

    // The regular end: the band is refreshed first, then the notice goes. The destructor's own
    // call of End then finds the run closed and does nothing.
    void Close()
    {
        FBand.Close();
        End();
    }

private:
    void End()
    {
        // Makes End count a run down once, whether it comes from Close, the destructor or both.
        if (!std::exchange(FOpen, false))
            return;
        // Only the outermost run sends. With two runs open the first End brings the count from 2
        // to 1 and leaves the held notice alone; the second reaches 0, takes the flag and posts
        // one message. Its last parameter is 0, as it stands for no single form.
        if (--FManager->FShowRuns == 0 && std::exchange(FManager->FVisibilityNoticeHeld, false))
            FManager->SendMessageToAll(PYX_WM_NOTIFY, PYXNotifyVisibilityChanged, 0, false);
    }

    TPYXManager* FManager;
    TNUXStayOnTopHelper::TShowBatch FBand;
    bool FOpen = true;
};

// --- loader ---------------------------------------------------------------------------------

// One run of loading a skin document into the manager.
class TPYXSkinLoader {
public:
    // The show run opens with the loader, before Begin asks the first form to hide.
    explicit TPYXSkinLoader(TPYXManager* AManager) : FManager(AManager), FShows(AManager) {}

    void Run(TPYXSkin* ASkin)
    {
        Begin();
        try {
            Load(ASkin);
        } catch (...) {
            // A failed load is finished too: the forms get their closing notices and the animation
            // flags their old values. Then the exception goes on to the caller.
            End();
            throw;
        }
        End();
    }

private:
    void Begin();
    void Load(TPYXSkin* ASkin);
    void End();
    void LoadForms(TNUXXMLNode* AForms, TPYXSchema* ASchema);
    void PlaceForm(TNUXXMLNode* ANode, TPYXForm* AMaster, TPYXSchema* ASchema);
    void LoadProvider(TNUXXMLNode* ANode, TPYXSchema* ASchema);

    TPYXManager* FManager;
    // Every form is hidden and shown again in a load.
    TPYXShowRun FShows;
    TPYXGluedForms FGluedForms;
    bool FSavedPinnedToMasterAnimation = true;
    bool FSavedToolBarAnimation = true;
};

void TPYXSkinLoader::Begin()
{
    // Kept in the loader, since the flags are global and may have been off before the load; End
    // restores what was found, not simply true.
    FSavedPinnedToMasterAnimation = DockEnginePinnedToMasterAnimation;
    FSavedToolBarAnimation = DockEngineToolBarAnimation;
    DockEnginePinnedToMasterAnimation = false;
    DockEngineToolBarAnimation = false;
    FGluedForms.Clear();
    // Captured while the forms still stand where the user left them; End needs this after the old
    // forms are gone.
    if (TPYXForm* main = FManager->GetMainForm())
        FGluedForms.Initialize(main);
    // Has to come before Load, which frees the providers and clears the file name that
    // GetConfigSection builds the section from. Without a loaded skin there is no layout worth
    // keeping, and saving would overwrite the stored one.
    if (FManager->SkinLoaded() && !TPYXDesignHelper::IsDesigning())
        FManager->ConfigSaveLayout(FManager->LayoutStore());
    // A minimized window has no real screen position, so the main form is brought back before
    // other forms are placed around it.
    if (Application && Application->MainFormOnTaskBar() && Application->MainForm() &&
        Application->MainForm()->Visible() && Application->IsMinimized())
        Application->Restore();
    // Sent immediately, not posted: the forms must have handled it before ClearSkin starts
    // freeing.
    FManager->SendMessageToAll(PYX_WM_NOTIFY, PYXNotifyBeforeUnload, 0, true);
}

void TPYXSkinLoader::Load(TPYXSkin* ASkin)
{
    // The old skin goes before the new document is read, so an error from here on does not bring
    // it back.
    FManager->ClearSkin();
    FManager->FSkinFileName.clear();

    std::unique_ptr<TNUXXMLDocument> document = ASkin->Resources()->LoadSchema(u"Schema");
    FManager->Fonts()->Load(ASkin);
    FManager->Details()->Assign(ASkin->Details());
    TPYXSchema schema(ASkin->Resources());
    // Must be set before the theme loads, because the theme recolours its pictures with the
    // schema's coloration.
    schema.Coloration = FManager->ColorSchema();
    // ClearSkin has just emptied the version. Unless the manager is told to keep the skin's own,
    // the skin is treated as one of the current version.
    FManager->FSkinVersion = FManager->KeepSkinVersion() ? ASkin->Details()->Version : PYXCurrentSkinVersion;

    FManager->Theme()->LoadSkin(&schema, document.get());
    TNUXXMLNode* node;
    if (document->FindNode({SSkin, "properties", "blur"}, false, node))
        schema.LoadObject(FManager->Blur(), node);
    if (document->FindNode({SSkin, "forms"}, false, node))
        LoadForms(node, &schema);
    if (document->FindNode({SSkin, "providers"}, false, node))
        for (Integer i = 0; i < node->Count(); ++i)
            LoadProvider(node->Nodes(i), &schema);
    // Layouts follow the forms: a scene made by PlaceForm must exist before its content can be
    // loaded.
    for (Integer i = 0; i < FManager->GetLayoutCount(); ++i)
        FManager->GetLayout(i)->LoadFromResources(&schema);
    // Comes last because a form may name a provider that was created after it; by now the
    // providers, forms and layouts are all there to be found.
    schema.FixupReferences([this](const UnicodeString& AName) { return FManager->FindComponent(AName); });
}

void TPYXSkinLoader::End()
{
    // This notice goes out twice: here, ahead of the stored layout, and again below, once the
    // layout and the glued forms have settled.
    FManager->SendMessageToAll(PYX_WM_NOTIFY, PYXNotifyAfterLoad, 0, true);
    FManager->ConfigLoadLayout(FManager->LayoutStore());
    // Names are matched against the present forms, since the skin's own forms were freed and made
    // anew during the load. The bounds are corrected after ConfigLoadLayout, which would otherwise
    // have the last word on them.
    FGluedForms.FixupReferences([this](const UnicodeString& AName) { return FManager->FindForm(AName); });
    FGluedForms.FixupBounds();
    FGluedForms.Clear();
    // Set before the final notices, so that a form asking SkinLoaded while handling them gets
    // true.
    FManager->FSkinLoaded = true;
    for (WPARAM code : {PYXNotifyAfterLoad, PYXNotifyRedraw, PYXNotifyLoaded})
        FManager->SendMessageToAll(PYX_WM_NOTIFY, code, 0, true);
    // Restored only after the notices, so that what the forms do in answer to them still runs
    // without animation.
    DockEnginePinnedToMasterAnimation = FSavedPinnedToMasterAnimation;
    DockEngineToolBarAnimation = FSavedToolBarAnimation;
    // Merges the visibility changes of the whole load into one notice; the rest of the program
    // hears of the new skin after that.
    FShows.Close();
    CoreSendMessage(PYXCoreSkinLoaded, 0, nullptr);
}

// A form waits for its master while a pass still places someone; what is
// left then (a master declared nowhere, or two forms naming each other)
// goes without master.
void TPYXSkinLoader::LoadForms(TNUXXMLNode* AForms, TPYXSchema* ASchema)
{
    std::vector<TNUXXMLNode*> pending;
    for (Integer i = 0; i < AForms->Count(); ++i)
        pending.push_back(AForms->Nodes(i));
    bool placed = true;
    while (placed && !pending.empty()) {
        placed = false;
        // If "Tools" names "Main" as its master but stands before it, the first pass skips "Tools"
        // and places "Main", and the second places "Tools". Two forms naming each other give a
        // pass that places nobody, which ends the outer loop.
        for (auto it = pending.begin(); it != pending.end();) {
            const UnicodeString master = (*it)->Attributes()->GetValue("master");
            TPYXForm* masterForm = master.empty() ? nullptr : FManager->FindForm(master);
            if (master.empty() || masterForm) {
                // The node is copied out first, since erasing invalidates the iterator's element;
                // erase returns the position to go on from.
                TNUXXMLNode* node = *it;
                it = pending.erase(it);
                PlaceForm(node, masterForm, ASchema);
                placed = true;
            } else {
                ++it;
            }
        }
    }
    for (TNUXXMLNode* node : pending)
        PlaceForm(node, nullptr, ASchema);
}

void TPYXSkinLoader::PlaceForm(TNUXXMLNode* ANode, TPYXForm* AMaster, TPYXSchema* ASchema)
{
    // A node without a name is no form (older editors wrote one for their
    // own forms).
    const UnicodeString name = ANode->Attributes()->GetValue("name");
    if (name.empty())
        return;
    // A form that already exists only has its properties loaded; for an unknown name a scene is
    // created, which belongs to the skin.
    TPYXForm* form = FManager->FindForm(name);
    if (!form) {
        TPYXScene* scene = nullptr;
        try {
            scene = FManager->AddCustomForm(name);
            // The existing forms got this notice in Begin; the new scene gets it now, so that all
            // are in the same state when End announces the load.
            FManager->SendMessageToForm(scene, PYX_WM_NOTIFY, PYXNotifyBeforeUnload, 0, true);
            // Set before the handle is made, so that the window is created with its master known.
            scene->SetMasterForm(AMaster);
            scene->HandleNeeded();
        } catch (const Exception&) {
            // A form that cannot be made is left out and the rest of the skin still loads. A null
            // scene means AddCustomForm failed and has already freed it.
            if (scene) {
                FManager->CustomForms()->Remove(scene);
                Free(scene);
            }
            return;
        }
        form = scene;
    }
    ASchema->LoadObject(form, ANode);
}

namespace {
std::vector<TClass>& SkinProviderClasses()
{
    // Built on first use, so units may register their classes during start-up in any order.
    static std::vector<TClass> classes;
    return classes;
}
} // namespace

void RegisterSkinProviderClass(TClass AClass)
{
    // A repeated registration adds nothing.
    if (std::find(SkinProviderClasses().begin(), SkinProviderClasses().end(), AClass) == SkinProviderClasses().end())
        SkinProviderClasses().push_back(AClass);
}

void UnRegisterSkinProviderClass(TClass AClass) { std::erase(SkinProviderClasses(), AClass); }

// Only a class that serves bindings is made: a skin must not be able to
// construct any registered component (windows, timers, start-up work).
void TPYXSkinLoader::LoadProvider(TNUXXMLNode* ANode, TPYXSchema* ASchema)
{
    TClass providerClass;
    // With no matching class the node is skipped without an error, and the load goes on.
    if (!SchemaFindClass(ANode, TComponent::StaticClass(), providerClass))
        return;
    const std::vector<TClass>& others = SkinProviderClasses();
    // There are two ways in: descent from TPYXCustomProvider, or being listed by
    // RegisterSkinProviderClass. The second compares the exact class, so a descendant of a listed
    // class must be registered itself.
    if (!providerClass->InheritsFrom(TPYXCustomProvider::StaticClass()) &&
        std::find(others.begin(), others.end(), providerClass) == others.end())
        return;
    TComponent* provider = FManager->AddCustomProvider(ANode->Attributes()->GetValue("name"), providerClass);
    ASchema->LoadObject(provider, ANode);
}

// --- manager --------------------------------------------------------------------------------

TPYXManager::TPYXManager()
    : TComponent(nullptr),
      FBlur(New<TPYXManagerBlurSettings>()),
      FDetails(New<TPYXSkinDetails>()),
      FFonts(New<TPYXSkinFonts>(false)),
      FTheme(New<TPYXSkinTheme>(nullptr)),
      FLayoutStore(New<TNUXIniFile>()),
      FForms(New<TPYXFormList>()),
      FToolbarForms(New<TPYXFormList>()),
      FCustomForms(New<TNUXComponentList>(true)),
      FCustomProviders(New<TNUXComponentList>(true))
{
    FBlur->OnChanged = TNotifyEvent(this, &TPYXManager::BlurSettingsChanged);
    FToolbarForms->OnChange = TNotifyEvent(this, &TPYXManager::ToolbarFormsChanged);
    if (Application) {
        FApplicationEvents = New<TApplicationEvents>(nullptr);
        FApplicationEvents->SetOnActivate(TNotifyEvent(this, &TPYXManager::ApplicationActiveChanged));
        FApplicationEvents->SetOnDeactivate(TNotifyEvent(this, &TPYXManager::ApplicationActiveChanged));
    }
}

TPYXManager::~TPYXManager()
{
    // The sources of events go first, so that no activation or timer tick reaches a manager whose
    // lists are being freed.
    Free(FApplicationEvents);
    Free(FFloatArrow);
    Free(FFloatArrowTimer);
    // Forms may leave this list while the custom forms are freed below. With the handler still
    // attached, a list that is not yet empty would find no timer and create a new one.
    FToolbarForms->OnChange = {};
    Free(FCustomProviders);
    // Freed ahead of the two form lists, which a scene may still need to leave.
    Free(FCustomForms);
    Free(FToolbarForms);
    Free(FForms);
    Free(FLayoutStore);
    Free(FTheme);
    Free(FFonts);
    Free(FDetails);
    Free(FBlur);
}

void TPYXManager::BlurSettingsChanged(TObject*) { SendMessageToAll(PYX_WM_NOTIFY, PYXNotifyRedraw, 0, true); }

// Serves both events; the direction is read from the application rather than from the sender.
void TPYXManager::ApplicationActiveChanged(TObject*) { ApplicationActivated(Application && Application->Active()); }

void TPYXManager::ApplicationActivated(bool AActive)
{
    // Removes activation messages still waiting for this thread's windows. If the program is
    // activated and left again before the queue is read, the forms get just the last state, 0,
    // instead of both.
    MSG queued;
    while (PeekMessage(&queued, 0, PYX_WM_APPACTIVATE, PYX_WM_APPACTIVATE, PM_REMOVE)) {
    }
    SendMessageToAll(PYX_WM_APPACTIVATE, AActive ? 1 : 0, 0, false);
}

TPYXScene* TPYXManager::AddCustomForm(const UnicodeString& AName)
{
    // The scene has no owner, and SetName can throw, for instance on an invalid name. Until it is
    // in FCustomForms nobody else would free it, hence the catch.
    TPYXScene* scene = New<TPYXScene>(nullptr);
    try {
        scene->SetName(AName);
    } catch (...) {
        Free(scene);
        throw;
    }
    FCustomForms->Add(scene);
    return scene;
}

TComponent* TPYXManager::AddCustomProvider(const UnicodeString& AName, TClass AProviderClass)
{
    // The cast is not checked: the class must descend from TComponent, which LoadProvider asks for
    // when it looks the class up.
    auto* provider = static_cast<TComponent*>(CreateObject(AProviderClass));
    try {
        provider->SetName(AName);
        // Declared inside the try block, so the interface is released before the catch frees the
        // object behind it.
        TComPtr<IPYXBindingProvider> binding;
        if (!Supports(provider, binding))
            throw EPYXException(Format(u"%s should support IPYXBindingProvider interface",
                                       {AProviderClass->ClassName()}));
    } catch (...) {
        Free(provider);
        throw;
    }
    FCustomProviders->Add(provider);
    return provider;
}

bool TPYXManager::IsCustomForm(TPYXForm* AForm) const { return FCustomForms->IndexOf(AForm) >= 0; }

TComponent* TPYXManager::FindComponent(const UnicodeString& AName)
{
    // An empty name must not match some component that has no name.
    if (AName.empty())
        return nullptr;
    // The order decides who wins when a name occurs twice: the skin's providers, then the
    // registered ones, then the main form's components, and the OnFindComponent handler last.
    if (TComponent* own = FCustomProviders->Find(AName))
        return own;
    if (TComponent* provider = BindingProviders()->Find(AName))
        return provider;
    if (TPYXForm* main = GetMainForm())
        if (TComponent* component = main->FindComponent(AName))
            return component;
    return OnFindComponent ? OnFindComponent(AName) : nullptr;
}

bool TPYXManager::FindControlSingleton(const UnicodeString& AName, TComponent* AOwner, TPYXControl*& AControl)
{
    auto search = [&](TComponent* AIn) {
        // Looks at the direct components only, not at those they own in turn.
        for (Integer i = 0; i < AIn->ComponentCount(); ++i) {
            auto* control = dynamic_cast<TPYXControl*>(AIn->Components(i));
            if (control && control->Style().Contains(csSingleton) && WideSameText(control->Name(), AName)) {
                AControl = control;
                return true;
            }
        }
        return false;
    };
    AControl = nullptr;
    if (AOwner && search(AOwner))
        return true;
    TPYXForm* main = GetMainForm();
    // The main form is the fallback, and is not searched again if it was the owner. On failure
    // AControl stays null.
    return main && main != AOwner && search(main);
}

bool TPYXManager::FindDockSite(TPYXForm* AForm, TWinControl*& ADockSite)
{
    ADockSite = nullptr;
    // The first form in list order that offers a site wins.
    for (Integer i = 0; i < FForms->Count(); ++i)
        if (FForms->GetItem(i)->GetDockSite(AForm, ADockSite))
            return true;
    return false;
}

TPYXForm* TPYXManager::FindForm(const UnicodeString& AName) const { return FForms->Find(AName); }

bool TPYXManager::FindLayoutItem(const UnicodeString& AName, TPYXLayoutCustomItem*& AItem)
{
    AItem = nullptr;
    for (TPYXLayout* layout : FLayouts)
        if (layout->FindItem(AName, AItem))
            return true;
    return false;
}

UnicodeString TPYXManager::GetUniqueName(TObject* AObject) { return GetUniqueName(SchemaGetClassName(AObject)); }

UnicodeString TPYXManager::GetUniqueName(const UnicodeString& ABase)
{
    // A name counts as taken if a component, a form or a layout item has it, since a skin refers
    // to all three by name.
    auto taken = [this](const UnicodeString& AName) {
        TPYXLayoutCustomItem* item;
        return FindComponent(AName) || FindForm(AName) || FindLayoutItem(AName, item);
    };
    if (!taken(ABase))
        return ABase;
    // With "Button" and "Button1" taken the result is "Button2"; a free base name is returned
    // without a number.
    for (Integer i = 1;; ++i) {
        UnicodeString name = ABase + IntToStr(i);
        if (!taken(name))
            return name;
    }
}

void TPYXManager::ConfigLoadLayout(TNUXIniFile* AConfig)
{
    const UnicodeString section = GetConfigSection();
    // Providers that are not configurable are skipped. The others share the section named after
    // the skin, while the forms get the whole file and no section.
    for (Integer i = 0; i < FCustomProviders->Count(); ++i) {
        TComPtr<IPYXConfigurableObject> configurable;
        if (Supports(FCustomProviders->Items(i), configurable))
            configurable->ConfigLoad(AConfig, section);
    }
    FForms->ConfigLoad(AConfig);
}

void TPYXManager::ConfigSaveLayout(TNUXIniFile* AConfig)
{
    const UnicodeString section = GetConfigSection();
    for (Integer i = 0; i < FCustomProviders->Count(); ++i) {
        TComPtr<IPYXConfigurableObject> configurable;
        if (Supports(FCustomProviders->Items(i), configurable))
            configurable->ConfigSave(AConfig, section);
    }
    FForms->ConfigSave(AConfig);
}

UnicodeString TPYXManager::GetConfigSection() const
{
    // A skin file "Dark" with any extension gives the section "Dark"; without a file name the
    // section is "Default".
    UnicodeString section = WideExtractFileNameWithoutExt(FSkinFileName);
    return section.empty() ? UnicodeString(u"Default") : section;
}

void TPYXManager::LoadSkin(TPYXSkin* ASkin)
{
    // A local object, so its show run also ends when Run throws.
    TPYXSkinLoader loader(this);
    loader.Run(ASkin);
}

void TPYXManager::SaveSkin(TPYXSkin* ASkin)
{
    ASkin->Details()->Assign(FDetails);
    // The document is written in the current format whatever version was loaded, so the skin's
    // version, and the manager's with it, moves up to the current one.
    ASkin->Details()->Version = PYXCurrentSkinVersion;
    FSkinVersion = PYXCurrentSkinVersion;

    TNUXXMLDocument document;
    TNUXXMLNode* root = document.Add(SSkin);
    {
        // The inner block ends the schema's life before the finished document is handed to
        // SaveSchema.
        TPYXSchema schema(ASkin->Resources());
        FFonts->Save(ASkin);
        FTheme->SaveSkin(&schema, &document);

        TNUXXMLNode* node;
        document.FindNode({SSkin, "properties", "blur"}, true, node);
        schema.SaveObject(FBlur, node);

        document.FindNode({SSkin, "forms"}, true, node);
        for (Integer i = 0; i < FForms->Count(); ++i) {
            TPYXForm* form = FForms->GetItem(i);
            // A form that is not stored (the editor's own) leaves no node,
            // which would read back as a form without a name.
            TComPtr<IPYXSchemaComplexProperty> complex;
            // A form with its own storage writes its whole node itself; the others get the fixed
            // set of entries below.
            if (Supports(form, complex)) {
                if (complex->IsStored())
                    complex->Save(node->Add("form"), &schema);
                continue;
            }
            TNUXXMLNode* formNode = node->Add("form");
            formNode->Attributes()->SetValue("name", form->Name());
            // The master is stored by name, which is what LoadForms waits for when it orders the
            // forms.
            if (form->MasterForm())
                formNode->Attributes()->SetValue("master", form->MasterForm()->Name());
            TNUXXMLNode* properties = formNode->Add("properties");
            // These five are all that is stored of such a form besides name and master; another
            // property has to be added here to survive a save.
            for (const char16_t* property :
                 {u"Bindings", u"InitialVisible", u"MagnetRectOffsets", u"Placement", u"SizingHitTestAreaWidth"})
                schema.SaveObjectProperty(form, properties, property);
        }

        document.FindNode({SSkin, "providers"}, true, node);
        for (Integer i = 0; i < FCustomProviders->Count(); ++i) {
            TComponent* provider = FCustomProviders->Items(i);
            TNUXXMLNode* providerNode = node->Add("provider");
            // LoadProvider needs both attributes: the class to create the object, the name to let
            // references find it.
            providerNode->Attributes()->SetValue("name", provider->Name());
            providerNode->Attributes()->SetValue("class", SchemaGetClassName(provider));
            schema.SaveObject(provider, providerNode);
        }

        root->Attributes()->SetValueAsInteger("target", ASkin->Details()->Version.Major);
        root->Attributes()->SetValueAsInteger("edition", ASkin->Details()->Version.Minor);
        // Layouts are stored as documents of their own in the resources, not inside this one.
        for (TPYXLayout* layout : FLayouts)
            layout->SaveToResources(&schema);
    }
    ASkin->Resources()->SaveSchema(u"Schema", &document);
}

void TPYXManager::UnloadSkin()
{
    // Every form is hidden, the skin's freed.
    TPYXShowRun shows(this);
    // Handled by the forms before the call returns, so they have let go when ClearSkin frees
    // things.
    SendMessageToAll(PYX_WM_NOTIFY, PYXNotifyBeforeUnload, 0, true);
    ClearSkin();
    // If ClearSkin throws, this is not reached and the destructor of shows still sends the held
    // notice.
    shows.Close();
}

void TPYXManager::ClearSkin()
{
    // Cleared first, so that code running during the teardown no longer sees a loaded skin.
    FSkinLoaded = false;
    FBlur->Reset();
    FSkinVersion.Clear();
    FFonts->Clear();
    FDetails->Clear();
    // The skin's own scenes go before the layouts are emptied; what then remains is mostly the
    // content of scenes that outlive the skin.
    FCustomForms->Clear();
    FCustomProviders->Clear();
    FClearingSkin = true;
    try {
        // Walks a copy, because freeing items could register or unregister a layout and invalidate
        // the iteration. FClearingSkin is reset on both ways out.
        for (TPYXLayout* layout : std::vector<TPYXLayout*>(FLayouts))
            ClearLayout(layout);
    } catch (...) {
        FClearingSkin = false;
        throw;
    }
    FClearingSkin = false;
}

void TPYXManager::SendMessageToAll(UINT AMsg, WPARAM AWParam, LPARAM ALParam, bool AImmediate)
{
    if (ApplicationDestroying())
        return;
    // Going backwards keeps the remaining indexes valid when the current form leaves. If the form
    // at index 3 of four removes two forms, Count is 2, index 2 is skipped by the test below, and
    // the loop goes on at 1.
    for (Integer i = FForms->Count() - 1; i >= 0; --i)
        if (i < FForms->Count()) // a form may leave the list while handling the message
            SendMessageToForm(FForms->GetItem(i), AMsg, AWParam, ALParam, AImmediate);
}

void TPYXManager::SendMessageToForm(TPYXForm* AForm, UINT AMsg, WPARAM AWParam, LPARAM ALParam, bool AImmediate)
{
    if (ApplicationDestroying())
        return;
    // Perform runs the handler before returning and needs no window. A posted message needs one,
    // and a form without a handle is passed over rather than made to create it.
    if (AImmediate)
        AForm->Perform(AMsg, AWParam, ALParam);
    else if (AForm->HandleAllocated())
        PostMessage(AForm->WindowHandle(), AMsg, AWParam, ALParam);
}

void TPYXManager::NotifyVisibilityChanged(TPYXForm* AForm)
{
    // During a run the form is not remembered, so the merged notice carries 0 where the direct one
    // carries the form; receivers must accept both.
    if (FShowRuns > 0)
        FVisibilityNoticeHeld = true;
    else
        SendMessageToAll(PYX_WM_NOTIFY, PYXNotifyVisibilityChanged, LPARAM(AForm), false);
}

void TPYXManager::RegisterLayout(TPYXLayout* ALayout)
{
    // Entered once at most, so a layout is not loaded or saved twice.
    if (std::find(FLayouts.begin(), FLayouts.end(), ALayout) == FLayouts.end())
        FLayouts.push_back(ALayout);
}

void TPYXManager::UnregisterLayout(TPYXLayout* ALayout) { std::erase(FLayouts, ALayout); }

// An index out of range throws; a negative one does too, since the cast turns it into a huge
// value.
TPYXLayout* TPYXManager::GetLayout(Integer AIndex) const { return FLayouts.at(size_t(AIndex)); }

Integer TPYXManager::GetLayoutCount() const { return Integer(FLayouts.size()); }

// The first form in the list counts as the main one, so the order of FForms matters.
TPYXForm* TPYXManager::GetMainForm() const { return FForms->Count() > 0 ? FForms->GetItem(0) : nullptr; }

void TPYXManager::ValidateRename(TComponent* AComponent, const TComponentName& ACurName,
                                 const TComponentName& ANewName)
{
    // The base compares within its own components only; the forms are kept in a list, so their
    // names are checked separately.
    TComponent::ValidateRename(AComponent, ACurName, ANewName);
    if (FindForm(ANewName))
        throw EComponentError(Format(u"A component named %s already exists", {ANewName}));
}

// --- float arrow ----------------------------------------------------------------------------

void TPYXManager::ToolbarFormsChanged(TObject*)
{
    // Timer and arrow live only while there are toolbar forms. Further forms joining the list keep
    // the running timer.
    if (FToolbarForms->Count() == 0) {
        FreeAndNil(FFloatArrowTimer);
        FreeAndNil(FFloatArrow);
    } else if (!FFloatArrowTimer) {
        FFloatArrowTimer =
            TNUXTimer::CreateEx(FloatArrowInterval, TNotifyEvent(this, &TPYXManager::FloatArrowTick), true);
    }
}

void TPYXManager::FloatArrowTick(TObject*)
{
    // While a popup menu is open the arrow stays as it is, neither moved nor freed.
    if (IsPopupMenuActive())
        return;
    // The larger arrow dimension serves all edges: a width of 12 and a height of 16 give a margin
    // of 16.
    const Integer margin = std::max(FTheme->FloatArrow()->GetFrameWidth(), FTheme->FloatArrowVert()->GetFrameHeight());
    TPYXToolbarZone zone;
    if (!TPYXToolbarHelper::DetectZone(Mouse.CursorPos(), margin, zone)) {
        FreeAndNil(FFloatArrow);
        return;
    }
    for (Integer i = 0; i < FToolbarForms->Count(); ++i) {
        TPYXForm* form = FToolbarForms->GetItem(i);
        TPYXToolbarZone formZone;
        // The order of the tests matters: formZone has a value only after ToolbarZoneOf has
        // returned true. A visible form needs no arrow.
        if (form->Visible() || !ToolbarZoneOf(form, formZone) || !(formZone == zone))
            continue;
        if (!FFloatArrow)
            FFloatArrow = New<TPYXFloatArrow>(nullptr);
        // The tick repeats while the cursor rests, so the arrow is shown anew only when it changes
        // to another form. The first hidden form in the zone wins.
        if (FFloatArrow->Form() != form)
            FFloatArrow->ShowAtForm(form);
        return;
    }
    // The cursor is in a zone, but no hidden toolbar form belongs to it.
    FreeAndNil(FFloatArrow);
}

// --- global ---------------------------------------------------------------------------------

namespace {
TUnitGlobal<TPYXManager> GManager;
} // namespace

TPYXManager* SkinEngineManager() { return GManager.Get(); }

// The manager is freed when the unit is finalized; the unit has no start-up step of its own.
const TUnit PYXManagerUnit{"PYX.Manager", nullptr, [] { GManager.Free(); }};

} // namespace v3
