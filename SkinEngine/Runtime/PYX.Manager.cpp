/*
 * Runs the current skin for the whole program. One manager owns the skin's theme, fonts, manifest,
 * forms, providers and texts; a loader and a builder move them from and to a skin document. A load
 * goes through Begin, Clear, LoadDocument and End in that order: Begin stores the old layout and
 * turns off two animations, End reads the new skin's layout and notifies the forms. Switches,
 * scaling and color schema survive a skin change and are kept in the program's configuration,
 * while form and provider settings go to a layout file per skin, matched by the skin's ID.
 */
#include "SkinEngine/Runtime/PYX.Manager.h"

#include "Core/ORVO.Core.Messages.h"
#include "NUX/Base/NUX.Hashes.h"
#include "SkinEngine/Controls/PYX.Controls.Displays.h"
#include "SkinEngine/Controls/PYX.Controls.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Variant.h"
#include "platform/vcl/Forms.h"
#include "platform/win/MessageCore.h"

IMPLEMENT_CLASS(TPYXManager, [](TClassBuilder<TPYXManager>& c) { c.Implements<INUXLocalizationListener>(); })
IMPLEMENT_CLASS(TPYXSkinLoader)
IMPLEMENT_CLASS(TPYXSkinBuilder)

namespace {
TPYXManager* GManager = nullptr;

constexpr std::string_view SManagerSkin = "skin";
constexpr std::string_view SManagerForms = "forms";
constexpr std::string_view SManagerProviders = "providers";
constexpr std::string_view SManagerLocalizations = "localizations";
constexpr std::string_view SManagerProperties = "properties";
constexpr std::string_view SManagerBlur = "blur";
constexpr const char16_t* SManagerSchema = u"Schema";

const char16_t* const ManagerSwitchNames[] = {
    u"DockEngineFormMagnet", u"DockEnginePinnedToMasterAnimation", u"DockEngineShowFloatArrow",
    u"DockEngineToolBarAnimation", u"FadingEffect", u"UseTabCtrlAnimateScrolling", u"UseVisualDisplayAnimation",
    u"UseSpectrumAnimation"};

// No Application at all counts as destroying, so the message methods below do nothing in a host
// without one.
bool ManagerApplicationDestroying() { return !Application || Application->ComponentState().Contains(csDestroying); }

// Walks the tree of owned components, telling a child before the components it owns. AComponent
// itself is not told, only what lies below it.
void ManagerNotifySchema(TComponent* AComponent, Integer AStage)
{
    for (Integer i = 0; i < AComponent->ComponentCount(); ++i) {
        TComponent* child = AComponent->Components(i);
        TComPtr<IPYXSchemaNotify> notify;
        if (Supports(child, notify))
            notify->SchemaNotify(AStage);
        ManagerNotifySchema(child, AStage);
    }
}

// Searches depth first: the first child and all it owns come before the second child. With equal
// names in different branches, the one in the earlier branch is found, even if it lies deeper.
// Case doesn't matter.
TComponent* ManagerFindOwned(TComponent* AOwner, const UnicodeString& AName)
{
    for (Integer i = 0; i < AOwner->ComponentCount(); ++i) {
        TComponent* child = AOwner->Components(i);
        if (WideSameText(child->Name(), AName))
            return child;
        if (TComponent* found = ManagerFindOwned(child, AName))
            return found;
    }
    return nullptr;
}

// Calls AProc for the item first, then for its nested layout items, then for its controls. The
// item is used again after the call, so AProc must not free it.
void ManagerEnumItem(TPYXCustomVisualItem* AItem, const TPYXSkinVisualItemEnumProc& AProc)
{
    AProc(AItem);
    if (auto* layoutItem = dynamic_cast<TPYXLayoutCustomItem*>(AItem))
        for (Integer i = 0; i < layoutItem->Count(); ++i)
            ManagerEnumItem(layoutItem->GetItem(i), AProc);
    TComPtr<IPYXControlContainer> container;
    if (Supports(AItem, container)) {
        TPYXControls* controls = container->GetControls();
        for (Integer i = 0; i < controls->Count(); ++i)
            ManagerEnumItem(controls->GetItem(i), AProc);
    }
}
} // namespace

TPYXManager* SkinEngineManager()
{
    // The manager comes into being at the first call. GManager is set before the host and theme
    // are announced, so code reached from there that asks for the manager gets this one and
    // doesn't start a second.
    if (!GManager) {
        GManager = New<TPYXManager>();
        PYXSetSceneHost(GManager);
        // Its theme is the running skin's: the resource dialogs and the
        // skin's menus and hints reach it from there.
        SetActiveSkinTheme(GManager->SkinTheme());
    }
    return GManager;
}

const TUnit PYXManagerUnit{"PYX.Manager", [] {}, [] {
                               // Without a single call to SkinEngineManager there is nothing to
                               // undo. Otherwise the scene host and the active theme are detached
                               // before the manager is freed, so neither is left pointing at it.
                               // The active theme is cleared only if it is still this manager's,
                               // as another one may have been set meanwhile.
                               if (!GManager)
                                   return;
                               PYXSetSceneHost(nullptr);
                               if (ActiveSkinTheme() == GManager->SkinTheme())
                                   SetActiveSkinTheme(nullptr);
                               Free(GManager);
                               GManager = nullptr;
                           }};

// --- manager ------------------------------------------------------------------------

TPYXManager::TPYXManager()
    : TComponent(nullptr),
      FBlurSettings(New<TPYXBlurSettings>()),
      FSkinDetails(New<TPYXSkinDetails>()),
      FSkinFonts(New<TPYXSkinFonts>()),
      FSkinManifest(New<TPYXSkinManifest>()),
      FSkinTheme(New<TPYXSkinTheme>(nullptr)),
      FCustomForms(New<TNUXComponentList>(true)),
      FCustomLocalizations(New<TPYXCustomLocalizations>()),
      FCustomProviders(New<TPYXCustomProviders>()),
      FCustomSettings(New<TPYXCustomSettings>())
{
    FBlurSettings->OnChanged = TNotifyEvent(this, &TPYXManager::BlurSettingsChanged);
    // The known switches all start as true. SettingBool therefore uses its default argument only
    // for a name that isn't in this table.
    for (const char16_t* name : ManagerSwitchNames)
        FSwitches.emplace_back(name, true);
    TNUXLocalization::ListenerAdd(this);
    // Without an Application no activation events are hooked up, and forms hear of activation only
    // if ApplicationActivated is called directly.
    if (Application) {
        FApplicationEvents = New<TApplicationEvents>(nullptr);
        FApplicationEvents->SetOnActivate(TNotifyEvent(this, &TPYXManager::ApplicationActiveChanged));
        FApplicationEvents->SetOnDeactivate(TNotifyEvent(this, &TPYXManager::ApplicationActiveChanged));
    }
}

TPYXManager::~TPYXManager()
{
    // Deregistered first, so a language change can't reach LangChanged while the members it uses
    // are being freed.
    TNUXLocalization::ListenerRemove(this);
    Free(FApplicationEvents);
    FReplacedTexts.clear();
    Free(FCustomProviders);
    Free(FCustomForms);
    Free(FCustomSettings);
    Free(FCustomLocalizations);
    Free(FSkinTheme);
    Free(FSkinManifest);
    Free(FSkinFonts);
    Free(FSkinDetails);
    Free(FBlurSettings);
}

void TPYXManager::BlurSettingsChanged(TObject*) { SendMessageToAll(PYX_WM_NOTIFY, PYX_NOTIFY_REPAINT, 0); }

// Handles both activation and deactivation, and so asks the Application for its state instead of
// relying on which event fired.
void TPYXManager::ApplicationActiveChanged(TObject*) { ApplicationActivated(Application->Active()); }

bool TPYXManager::SettingBool(const UnicodeString& AName, bool ADefault)
{
    for (const auto& [name, value] : FSwitches)
        if (name == AName)
            return value;
    return ADefault;
}

// Changes known switches only; an unknown name is ignored and no entry is added.
void TPYXManager::SetSwitch(const UnicodeString& AName, bool AValue)
{
    for (auto& [name, value] : FSwitches)
        if (name == AName)
            value = AValue;
}

TNUXSkinImageSetImage* TPYXManager::FloatArrowImage(bool AVertical, Integer ADPI)
{
    return FSkinTheme->GetFloatArrow(AVertical, ADPI);
}

void TPYXManager::CalculateScaling(Integer ADPI, Integer& ATargetDPI, Integer& ANumerator, Integer& ADenominator)
{
    // A fixed scaling factor replaces the DPI passed in; with sfAuto the caller's DPI stands. The
    // manifest then works out the target DPI and the fraction, so the skin has the last word.
    if (FScalingFactor != sfAuto)
        ADPI = ScalingFactorToDPI(FScalingFactor);
    FSkinManifest->CalculateScaling(ADPI, ATargetDPI, ANumerator, ADenominator);
}

// Stores the value before walking the forms and returns early if nothing changed, so repeated
// calls don't restart the forms' blending.
void TPYXManager::SetAlphaBlendBehavior(TPYXFormAlphaBlendOptions AValue)
{
    if (AValue == FAlphaBlendBehavior)
        return;
    FAlphaBlendBehavior = AValue;
    for (TPYXForm* form : Forms()) {
        form->AlphaBlendAnimation()->SetBehavior(AValue);
        form->AlphaBlendAnimation()->Update();
    }
}

void TPYXManager::SetAlphaBlendPercent(Byte AValue)
{
    // Limited before the comparison, so 150 counts as 100 and changes nothing if 100 is already
    // set.
    AValue = std::min<Byte>(AValue, 100);
    if (AValue == FAlphaBlendPercent)
        return;
    FAlphaBlendPercent = AValue;
    for (TPYXForm* form : Forms())
        form->AlphaBlendAnimation()->Update();
}

void TPYXManager::SetScalingFactor(TPYXScalingFactor AValue)
{
    if (AValue == FScalingFactor)
        return;
    FScalingFactor = AValue;
    // The begin and end notices bracket the change, so a form can treat all that comes between
    // them as one rescaling. Keep the three in this order.
    SendMessageToAll(PYX_WM_NOTIFY, PYX_NOTIFY_SCALINGBEGIN, 0);
    SendMessageToAll(PYX_WM_NOTIFY, PYX_NOTIFY_SCALINGCHANGED, LPARAM(AValue));
    SendMessageToAll(PYX_WM_NOTIFY, PYX_NOTIFY_SCALINGEND, 0);
}

bool TPYXManager::FindControlSingleton(const UnicodeString& AName, TComponent* AOwner, TPYXControl*& AControl)
{
    // Looks at directly owned components only, not at deeper ones. A control must have both the
    // name and the ovkSingleton style; a nil owner finds nothing.
    auto findIn = [&](TComponent* AIn) {
        for (Integer i = 0; AIn && i < AIn->ComponentCount(); ++i)
            if (auto* control = dynamic_cast<TPYXControl*>(AIn->Components(i));
                control && WideSameText(control->Name(), AName) && control->Style().Contains(ovkSingleton)) {
                AControl = control;
                return true;
            }
        return false;
    };
    AControl = nullptr;
    // The given owner has priority over the main form. The comparison saves a second search when
    // the two are the same.
    return findIn(AOwner) || (AOwner != MainForm() && findIn(MainForm()));
}

void TPYXManager::ConfigLoad(TNUXIniFile* AConfig, const UnicodeString& ASection)
{
    // Read before LoadSkin below, because loading a skin ends in ConfigLoadLayout, which copies
    // these shared settings into the layout file's data for forms and providers to read.
    FSharedSettings = AConfig->GetSectionData(ASection + u".shared");
    TPYXFormAlphaBlendOptions behavior;
    if (AConfig->ReadBool(ASection, u"AlphaBlendAnimation", false))
        behavior.Include(aboAnimation);
    if (AConfig->ReadBool(ASection, u"AlphaBlendDisableIfActive", false))
        behavior.Include(aboDisableIfActive);
    if (AConfig->ReadBool(ASection, u"AlphaBlendDisableIfHover", false))
        behavior.Include(aboDisableIfHover);
    SetAlphaBlendBehavior(behavior);
    // Clamped as an integer, before the cast: 300 becomes 100 here, whereas a cast straight to a
    // byte would give 44.
    SetAlphaBlendPercent(Byte(std::clamp(AConfig->ReadInteger(ASection, u"AlphaBlend", 100), 0, 100)));
    FColorSchema.Hue = Byte(AConfig->ReadInteger(ASection, u"Hue", 0));
    FColorSchema.HueIntensity = Byte(AConfig->ReadInteger(ASection, u"HueIntensivity", 100));
    SetPerPixelSemitransparency(AConfig->ReadBool(ASection, u"AllowPerPixelTransparency", true));
    const Integer factor = AConfig->ReadInteger(ASection, u"ScalingFactor", 0);
    // A number outside the enumeration falls back to sfAuto, so a damaged configuration can't
    // produce an undefined factor.
    SetScalingFactor(factor >= Integer(sfAuto) && factor <= Integer(sf500) ? TPYXScalingFactor(factor) : sfAuto);
    SetTextScalingFactor(AConfig->ReadInteger(ASection, u"TextScalingFactor", 100));
    // Comes after the color schema and the scaling values, since LoadDocument hands the schema to
    // the skin's images and resources. Reading the color values later would leave the skin in its
    // old colors.
    LoadSkin(AConfig->ReadString(ASection, u"Skin", {}), true);
    // Read after LoadSkin, whose End puts two of the switches back to what they were before the
    // load.
    for (auto& [name, value] : FSwitches)
        value = AConfig->ReadBool(ASection, name, true);
}

void TPYXManager::ConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection)
{
    AConfig->WriteBool(ASection, u"AlphaBlendAnimation", FAlphaBlendBehavior.Contains(aboAnimation));
    AConfig->WriteBool(ASection, u"AlphaBlendDisableIfActive", FAlphaBlendBehavior.Contains(aboDisableIfActive));
    AConfig->WriteBool(ASection, u"AlphaBlendDisableIfHover", FAlphaBlendBehavior.Contains(aboDisableIfHover));
    AConfig->WriteInteger(ASection, u"AlphaBlend", FAlphaBlendPercent);
    AConfig->WriteBool(ASection, u"AllowPerPixelTransparency", FPerPixelSemitransparency);
    AConfig->WriteInteger(ASection, u"ScalingFactor", Integer(FScalingFactor), 0);
    AConfig->WriteInteger(ASection, u"TextScalingFactor", FTextScalingFactor, 100);
    AConfig->WriteInteger(ASection, u"Hue", FColorSchema.Hue);
    AConfig->WriteInteger(ASection, u"HueIntensivity", FColorSchema.HueIntensity);
    AConfig->WriteString(ASection, u"Skin", FSkinFileName);
    // These are the same eight names as in ManagerSwitchNames, in another order. A switch added to
    // that table has to be added here too, or it is read back as true at the next start.
    for (const char16_t* name : {u"UseTabCtrlAnimateScrolling", u"UseVisualDisplayAnimation", u"UseSpectrumAnimation",
                                 u"DockEngineFormMagnet", u"DockEnginePinnedToMasterAnimation",
                                 u"DockEngineShowFloatArrow", u"DockEngineToolBarAnimation", u"FadingEffect"})
        AConfig->WriteBool(ASection, name, SettingBool(name, true));
    AConfig->SetSectionData(ASection + u".shared", FSharedSettings);
}

void TPYXManager::SetPerPixelSemitransparency(bool AValue)
{
    if (AValue == FPerPixelSemitransparency)
        return;
    FPerPixelSemitransparency = AValue;
    SendMessageToAll(PYX_WM_NOTIFY, PYX_NOTIFY_REPAINT, 0);
}

void TPYXManager::SetTextScalingFactor(Integer AValue)
{
    // The upper limit is 100 * 480 / 96 = 500 percent; the lower one is 100, so text can be
    // enlarged but not reduced.
    AValue = std::clamp(AValue, 100, MulDiv(100, 480, 96));
    if (AValue == FTextScalingFactor)
        return;
    FTextScalingFactor = AValue;
    SendMessageToAll(PYX_WM_NOTIFY, PYX_NOTIFY_SCALINGBEGIN, 0);
    // The end notice is sent from a destructor, so forms leave the scaling state even if an item
    // throws in the walk below.
    struct TEnd {
        TPYXManager* Manager;
        ~TEnd() { Manager->SendMessageToAll(PYX_WM_NOTIFY, PYX_NOTIFY_SCALINGEND, 0); }
    } end{this};
    Enum([](TPYXCustomVisualItem* AItem) { AItem->ResourceChanged(nullptr); });
}

// The version is also copied to a global, so code without access to the manager sees the same one.
// Set it through this method, or the two drift apart.
void TPYXManager::SetSkinVersion(const TPYXSkinVersion& AValue)
{
    FSkinVersion = AValue;
    PYXRunningSkinVersion = AValue;
}

// Forms are not necessarily components of the manager, so the inherited check doesn't cover them.
// Their names are tested here as well, because references in a skin are resolved by name alone.
void TPYXManager::ValidateRename(TComponent* AComponent, const TComponentName& ACurName,
                                 const TComponentName& ANewName)
{
    TComponent::ValidateRename(AComponent, ACurName, ANewName);
    if (FindForm(ANewName))
        throw EComponentError(Format(u"A component named %s already exists", {ANewName}));
}

TPYXScene* TPYXManager::AddCustomForm(const UnicodeString& AName)
{
    auto* scene = New<TPYXScene>(nullptr, 0);
    // Naming can be refused with an exception, and at this point nobody else holds the scene, so
    // it is freed here. It enters FCustomForms only once it has a valid name.
    try {
        scene->SetName(AName);
    } catch (...) {
        Free(scene);
        throw;
    }
    scene->SetIsCustomForm(true);
    FCustomForms->Add(scene);
    return scene;
}

TComponent* TPYXManager::AddCustomProvider(const UnicodeString& AName, TClass AClass)
{
    // A nil class is refused along with foreign ones, which lets the creation below go ahead
    // without further checks.
    if (!AClass || !AClass->InheritsFrom(TPYXBindingClient::StaticClass()))
        throw EInvalidOperation(Format(u"%s is no binding client", {AClass ? AClass->ClassName() : u"nil"}));
    TComponent* provider = static_cast<TComponent*>(CreateObject(AClass));
    try {
        provider->SetName(AName);
    } catch (...) {
        Free(provider);
        throw;
    }
    FCustomProviders->Add(provider);
    return provider;
}

// Works on a copy of the layout list, so AProc may cause layouts to come or go without breaking
// the outer loop's iterator. AProc can end the whole walk early by raising EAbort, which is
// swallowed here; other exceptions pass to the caller.
void TPYXManager::Enum(const TPYXSkinVisualItemEnumProc& AProc)
{
    try {
        for (TPYXSceneLayout* layout : std::vector<TPYXSceneLayout*>(PYXSceneLayouts()))
            for (Integer i = 0; i < layout->Count(); ++i)
                ManagerEnumItem(layout->GetItem(i), AProc);
    } catch (const EAbort&) {
    }
}

TComponent* TPYXManager::FindComponent(const UnicodeString& AName)
{
    // An unnamed component would otherwise match an empty name. The order of the searches below
    // decides between equal names: the manager's own components, provider owners, the main form's
    // tree, custom providers, and last the callback.
    if (AName.empty())
        return nullptr;
    for (Integer i = 0; i < ComponentCount(); ++i)
        if (WideSameText(Components(i)->Name(), AName))
            return Components(i);
    if (TComponent* owner = BindingProviderOwners()->Find(AName))
        return owner;
    if (TPYXForm* main = MainForm())
        if (TComponent* found = ManagerFindOwned(main, AName))
            return found;
    if (TComponent* provider = FCustomProviders->Find(AName))
        return provider;
    return OnFindComponent ? OnFindComponent(AName) : nullptr;
}

TPYXForm* TPYXManager::FindForm(const UnicodeString& AName)
{
    for (TPYXForm* form : Forms())
        if (WideSameText(form->Name(), AName))
            return form;
    return nullptr;
}

bool TPYXManager::FindDockSite(TPYXForm* AForm, TComPtr<IPYXDockSite>& ADockSite)
{
    for (TPYXForm* form : Forms())
        if (form->GetDockSite(AForm, ADockSite))
            return true;
    return false;
}

bool TPYXManager::FindLayoutItem(const UnicodeString& AName, TPYXLayoutCustomItem*& AItem)
{
    for (TPYXSceneLayout* layout : PYXSceneLayouts())
        if (layout->Find(AName, AItem))
            return true;
    return false;
}

// Appends the number to the original name, not to the previous try: if "Button" and "Button1" are
// taken the result is "Button2", and a taken "Panel1" gives "Panel11". Components, forms and
// layout items all count as taken.
UnicodeString TPYXManager::GetUniqueName(const UnicodeString& AName)
{
    auto taken = [this](const UnicodeString& AValue) {
        TPYXLayoutCustomItem* item = nullptr;
        return FindComponent(AValue) || FindForm(AValue) || FindLayoutItem(AValue, item);
    };
    if (!taken(AName))
        return AName;
    for (Integer i = 1;; ++i)
        if (const UnicodeString name = AName + IntToStr(i); !taken(name))
            return name;
}

UnicodeString TPYXManager::GetUniqueName(TObject* AObject) { return GetUniqueName(SchemaClassName(AObject->ClassType())); }

void TPYXManager::SendMessageToAll(UINT AMessage, WPARAM AWParam, LPARAM ALParam, bool AImmediate)
{
    if (ManagerApplicationDestroying())
        return;
    // Copied, because a handler may open or close forms and so change the list. The forms are
    // served from last to first.
    const std::vector<TPYXForm*> forms = Forms();
    for (auto it = forms.rbegin(); it != forms.rend(); ++it)
        SendMessageToForm(*it, AMessage, AWParam, ALParam, AImmediate);
}

void TPYXManager::SendMessageToForm(TPYXForm* AForm, UINT AMessage, WPARAM AWParam, LPARAM ALParam, bool AImmediate)
{
    if (ManagerApplicationDestroying())
        return;
    // An immediate message runs its handler before this returns and needs no window. A posted one
    // is queued, and is dropped for a form that has no window handle yet.
    if (AImmediate)
        AForm->Perform(AMessage, AWParam, ALParam);
    else if (AForm->HandleAllocated())
        PostMessage(AForm->Handle(), AMessage, AWParam, ALParam);
}

void TPYXManager::ApplicationActivated(bool AActive)
{
    MSG queued;
    // Throws away activation messages still waiting in this thread's queue. If the program is
    // activated and left again quickly, forms then get just the latest state and don't flicker
    // through the old ones. This works because the message below is posted, not performed.
    while (PeekMessage(&queued, 0, PYX_WM_ACTIVATEAPP, PYX_WM_ACTIVATEAPP, PM_REMOVE)) {
    }
    SendMessageToAll(PYX_WM_ACTIVATEAPP, AActive ? 1 : 0, 0, false);
}

void TPYXManager::ApplyLocalizations()
{
    // Undoes the previous merge first. Otherwise the skin's own texts would be recorded as the
    // program's originals.
    RestoreLocalizations();
    TNUXLocalization* program = CurrentLocalization();
    if (!program)
        return;
    // Copies a skin's texts over the program's and notes what stood there before, including
    // whether the key existed at all, which decides between writing back and deleting later.
    auto merge = [&](TNUXIniFile* ASkinTexts) {
        for (Integer i = 0; i < ASkinTexts->SectionCount(); ++i) {
            const UnicodeString section = ASkinTexts->Sections(i);
            ASkinTexts->ReadKeys(section, [&](const UnicodeString& AKey) {
                TReplacedText old{section, AKey, false, {}};
                // The qualified name calls the ini file's own reading directly and bypasses any
                // version that TNUXLocalization defines.
                old.Existed = program->TNUXIniFile::ReadStringEx(section, AKey, old.Value);
                FReplacedTexts.push_back(std::move(old));
                program->WriteString(section, AKey, ASkinTexts->ReadString(section, AKey, {}));
            });
        }
    };
    TNUXIniFile* file = nullptr;
    // The default language goes in first and the actual one over it, so a text missing from the
    // actual language still shows in the skin's default.
    if (FCustomLocalizations->GetDefault(file))
        merge(file);
    TNUXIniFile* actual = nullptr;
    if (FCustomLocalizations->GetActual(actual)) {
        // When both are the same file a second merge would change nothing and only record the
        // skin's texts once more.
        if (actual != file)
            merge(actual);
        SendMessageToAll(PYX_WM_NOTIFY, PYX_NOTIFY_LOCALIZATIONCHANGED, 0);
    }
}

void TPYXManager::LangChanged()
{
    // The reloaded language holds none of the skin's texts: the saved ones
    // belong to the previous language and are dropped, not written back.
    FReplacedTexts.clear();
    ApplyLocalizations();
}

void TPYXManager::RestoreLocalizations()
{
    TNUXLocalization* program = CurrentLocalization();
    // Goes backwards because a key can be recorded twice. Say "Open" was replaced by "A" from the
    // default file and "A" by "B" from the actual one: the records hold "Open" and "A", and
    // undoing the last first ends at "Open". Forwards it would end at "A".
    for (auto it = FReplacedTexts.rbegin(); program && it != FReplacedTexts.rend(); ++it)
        if (it->Existed)
            program->WriteString(it->Section, it->Key, it->Value);
        else
            program->DeleteKey(it->Section, it->Key);
    FReplacedTexts.clear();
}

void TPYXManager::NotifySchemaReset()
{
    // Two full passes: the whole tree gets stage 0 before any component gets stage 1.
    ManagerNotifySchema(this, 0);
    ManagerNotifySchema(this, 1);
}

void TPYXManager::Clear()
{
    // Cleared first, so a Begin that follows doesn't save the emptied state over the skin's stored
    // layout.
    FSkinLoaded = false;
    FCustomProviders->Clear();
    FCustomForms->Clear();
    for (TPYXSceneLayout* layout : std::vector<TPYXSceneLayout*>(PYXSceneLayouts()))
        layout->Clear();
    // Takes the skin's texts out of the program's language, which would otherwise keep them after
    // the skin is gone.
    RestoreLocalizations();
    FCustomLocalizations->Clear();
    FSkinDetails->Clear();
    FBlurSettings->Reset();
    FSkinManifest->Reset();
    SetSkinVersion({});
    FSkinFonts->Clear();
    if (TPYXDesignHelper::IsDesigning())
        NotifySchemaReset();
}

void TPYXManager::LoadSkin(TPYXSkin* ASkin)
{
    TPYXSkinLoader loader(this);
    loader.Load(ASkin);
}

void TPYXManager::LoadSkin(const UnicodeString& AFileName, bool ACanShowErrorDialog)
{
    try {
        TPYXSkinLoader loader(this);
        loader.Load(AFileName);
    } catch (const Exception& E) {
        // The loader has already fallen back to the built-in skin when this is reached, so the
        // error is only reported, not passed on. A file that no longer exists is not worth a
        // dialog, and neither is a caller that asked for silence.
        if (ACanShowErrorDialog && OnErrorDialog && FileExists(SkinManager()->GetFullFileName(AFileName)))
            OnErrorDialog(Format(u"Can't load skin \"%s\": %s", {AFileName, E.Message()}));
    }
}

void TPYXManager::SaveSkin(TPYXSkin* ASkin)
{
    // Content is written in the current format whatever version the skin was loaded with, so the
    // version must be raised before the builder copies it into the skin's details.
    SetSkinVersion(PYXCurrentSkinVersion);
    TPYXSkinBuilder builder(this);
    builder.Save(ASkin);
}

void TPYXManager::UnloadSkin()
{
    SendMessageToAll(PYX_WM_NOTIFY, PYX_NOTIFY_SKINUNLOADING, 0);
    Clear();
}

// --- per-skin layout file -----------------------------------------------------------

void TPYXManager::ConfigLoadLayout()
{
    // Made by New, whose AfterConstruction reads the bound file.
    TPYXObjectPtr<TNUXIniFile> config(New<TNUXIniFile>(SkinManager()->GetLayoutConfigFileName(FSkinFileName)));
    ConfigLoadLayout(config.get());
}

void TPYXManager::ConfigLoadLayout(TNUXIniFile* AConfig)
{
    const UnicodeString id = AConfig->ReadString(u"!", u"ID", {});
    // Settings stored for another skin under the same file name are discarded, and forms then load
    // from an empty file. A file without an ID reads as empty and is kept only for a skin whose
    // own ID is empty.
    if (!(id.size() == FSkinManifest->ID().size() && WideSameText(id, FSkinManifest->ID())))
        AConfig->Clear();
    FCustomSettings->ConfigLoad(AConfig);
    // Written after the possible Clear above and before providers and forms load, so they find the
    // shared settings carried over from the previous skin.
    AConfig->SetSectionData(u"shared", FSharedSettings);
    FCustomProviders->ConfigLoad(AConfig);
    // Loops over a copy, as loading a form's settings may alter the list of forms.
    for (TPYXForm* form : std::vector<TPYXForm*>(Forms()))
        form->ConfigLoad(AConfig);
}

void TPYXManager::ConfigSaveLayout()
{
    // A skin whose file has been removed gets no layout file. An empty name stands for the
    // built-in skin or one loaded from memory, and is saved.
    if (!FSkinFileName.empty() && !FileExists(SkinManager()->GetFullFileName(FSkinFileName)))
        return;
    TNUXIniFile config(SkinManager()->GetLayoutConfigFileName(FSkinFileName));
    ConfigSaveLayout(&config);
    config.UpdateFile();
}

void TPYXManager::ConfigSaveLayout(TNUXIniFile* AConfig)
{
    // Starts from nothing, so entries of forms and providers that are gone don't linger. The ID
    // goes in at once, as ConfigLoadLayout rejects the file without it.
    AConfig->Clear();
    AConfig->WriteString(u"!", u"ID", FSkinManifest->ID());
    FCustomProviders->ConfigSave(AConfig);
    for (TPYXForm* form : Forms())
        form->ConfigSave(AConfig);
    // Taken back after the forms have saved, so that what they put in the shared section reaches
    // the next skin.
    FSharedSettings = AConfig->GetSectionData(u"shared");
    FCustomSettings->ConfigSave(AConfig);
}

// --- loader -------------------------------------------------------------------------

TPYXSkinLoader::TPYXSkinLoader(TPYXManager* AManager) : FManager(AManager), FSavedGluedForms(New<TPYXGluedForms>()) {}

TPYXSkinLoader::~TPYXSkinLoader() { Free(FSavedGluedForms); }

void TPYXSkinLoader::Begin()
{
    // Both animations are off until End, so that forms moved during the load jump to their places.
    // The old values are kept in the loader, which is why Begin and End must be called as a pair
    // on the same object.
    FSavedPinnedAnimation = FManager->SettingBool(u"DockEnginePinnedToMasterAnimation", true);
    FSavedToolBarAnimation = FManager->SettingBool(u"DockEngineToolBarAnimation", true);
    FManager->SetSwitch(u"DockEnginePinnedToMasterAnimation", false);
    FManager->SetSwitch(u"DockEngineToolBarAnimation", false);
    // Notes which forms are glued together before Clear removes the skin's own forms; End links
    // them again by name.
    if (TPYXForm* main = FManager->MainForm())
        FSavedGluedForms->Initialize(main);
    // Must precede Clear, while the forms still have their state. Nothing is saved before the
    // first skin has loaded, or at design time.
    if (FManager->SkinLoaded() && !TPYXDesignHelper::IsDesigning())
        FManager->ConfigSaveLayout();
    FManager->SendMessageToAll(PYX_WM_NOTIFY, PYX_NOTIFY_SKINUNLOADING, 0);
}

void TPYXSkinLoader::End()
{
    std::exception_ptr failure;
    // A failure while reading the layout is held back, so the steps after it still run: without
    // them the forms would remain in the unloading state and the animations off.
    try {
        FManager->SendMessageToAll(PYX_WM_NOTIFY, PYX_NOTIFY_SKINLOADED, 0);
        FManager->ConfigLoadLayout();
        // The forms may be new objects by now, so the saved links are matched to them by name, and
        // only then can their bounds be corrected.
        FSavedGluedForms->FixupReferences([this](const UnicodeString& AName) { return FManager->FindForm(AName); });
        FSavedGluedForms->FixupBounds();
        FSavedGluedForms->Clear();
    } catch (...) {
        failure = std::current_exception();
    }
    // Set before the second round of notices, so a handler that asks sees the skin as loaded.
    FManager->SetSkinLoaded(true);
    FManager->SendMessageToAll(PYX_WM_NOTIFY, PYX_NOTIFY_SKINLOADED, 0);
    FManager->SendMessageToAll(PYX_WM_NOTIFY, PYX_NOTIFY_REPAINT, 0);
    FManager->SendMessageToAll(PYX_WM_NOTIFY, PYX_NOTIFY_SKINLOADINGFINISHED, 0);
    // Restored after the notices, so the layout changes made so far have run without animation.
    FManager->SetSwitch(u"DockEnginePinnedToMasterAnimation", FSavedPinnedAnimation);
    FManager->SetSwitch(u"DockEngineToolBarAnimation", FSavedToolBarAnimation);
    CoreSendMessage(PYXCoreEventSkinChanged, 0, nullptr);
    if (failure)
        std::rethrow_exception(failure);
}

// Tries the file, then the built-in skin if that fails. End runs in either case, and the error is
// thrown afterwards, so a caller can get an exception although a usable skin is in place.
void TPYXSkinLoader::Load(const UnicodeString& AFileName)
{
    Begin();
    FManager->Clear();
    std::exception_ptr failure;
    auto loadFile = [this](const UnicodeString& AName) {
        TPYXObjectPtr<TPYXSkin> skin(New<TPYXSkin>());
        // The file name is recorded after the read, so it changes only for a file that could be
        // opened. The folder is cut off, and the fallback's empty name marks the built-in skin.
        SkinManager()->LoadSkin(AName, skin.get());
        FManager->SetSkinFileName(ExtractFileName(AName));
        LoadDocument(skin.get());
    };
    try {
        try {
            loadFile(AFileName);
        } catch (const Exception&) {
            failure = std::current_exception();
            loadFile({}); // the built-in skin; its own error wins when it has none
        }
    } catch (...) {
        failure = std::current_exception();
    }
    End();
    if (failure)
        std::rethrow_exception(failure);
}

void TPYXSkinLoader::Load(TPYXSkin* ASkin)
{
    Begin();
    FManager->Clear();
    // A skin from memory has no file, so its layout is kept under the empty name. There is no
    // fallback here: on an error the caller gets the exception after End has run.
    FManager->SetSkinFileName({});
    std::exception_ptr failure;
    try {
        LoadDocument(ASkin);
    } catch (...) {
        failure = std::current_exception();
    }
    End();
    if (failure)
        std::rethrow_exception(failure);
}

// Brings in the parts in the order they depend on each other: the manifest before colors and
// version, forms before the layouts on them, and references last.
void TPYXSkinLoader::LoadDocument(TPYXSkin* ASkin)
{
    const Integer layouts = FManager->LayoutCount();
    TPYXObjectPtr<TNUXProgressCalculator> progress(New<TNUXProgressCalculator>(4, FManager->OnProgress));
    progress->NextStage(1);
    TNUXXMLDocument document;
    ASkin->Resources()->LoadSchema(SManagerSchema, &document);
    FManager->SkinFonts()->Load(ASkin);
    FManager->SkinDetails()->Assign(ASkin->Details());
    // Textures whose files hold the same bytes (a skin's empty ones, mostly)
    // share one image rather than each decoding its own.
    TPYXSkinImageSharingScope imageSharing(ASkin->Resources());
    TPYXSchema schema(ASkin->Resources());
    schema.SetSkinVersion(ASkin->Details()->Version());
    TNUXXMLNode* skinNode = document.FindNode({SManagerSkin}, true);
    // Has to be read before the next test, since the manifest says whether the user's color schema
    // may be applied to this skin.
    FManager->SkinManifest()->Load(skinNode);
    if (FManager->SkinManifest()->AllowColoration())
        schema.SetColorSchema(FManager->ColorSchema());
    // In compatibility mode the skin runs under the version it was made for, otherwise under the
    // current one. It is set before any part that may behave differently by version is loaded.
    FManager->SetSkinVersion(FManager->CompatibilityMode() ? schema.SkinVersion() : PYXCurrentSkinVersion);
    progress->NextTask();

    progress->NextStage(1);
    if (TNUXXMLNode* list = skinNode->FindNode(SManagerLocalizations)) {
        FManager->CustomLocalizations()->SetDefaultLanguage(list->Attributes()->GetValue("default"));
        for (Integer i = 0; i < list->Count(); ++i) {
            // A name listed twice replaces the earlier file.
            TMemoryStream* stream = nullptr;
            if (ASkin->Files()->Find(list->Nodes(i)->NodeValue(), stream))
                FManager->CustomLocalizations()->Add(list->Nodes(i)->NodeValue(), stream);
        }
    }
    // Runs even for a skin without texts, and before forms and layouts load, so these can already
    // use the merged texts.
    FManager->ApplyLocalizations();
    progress->NextTask();

    progress->NextStage(4);
    FManager->SkinTheme()->LoadSkin(&schema, &document);
    progress->NextTask();
    if (TNUXXMLNode* blur = document.FindNode({SManagerSkin, SManagerProperties, SManagerBlur}, false))
        schema.LoadObjectProperties(FManager->BlurSettings(), blur);
    progress->NextTask();
    if (TNUXXMLNode* forms = skinNode->FindNode(SManagerForms))
        LoadForms(forms, &schema);
    progress->NextTask();
    if (TNUXXMLNode* providers = skinNode->FindNode(SManagerProviders))
        for (Integer i = 0; i < providers->Count(); ++i)
            LoadProvider(providers->Nodes(i), &schema);
    progress->NextTask();

    progress->NextStage(std::max(layouts, 1));
    // The list is read again here because LoadForms may have added scenes with layouts of their
    // own.
    for (TPYXSceneLayout* layout : std::vector<TPYXSceneLayout*>(PYXSceneLayouts())) {
        // One layout change for the whole tree, not one per item.
        TPYXUpdateLockScope lock(layout);
        layout->LoadFromSkin(&schema);
        progress->NextTask();
    }
    // Comes last because a reference may name a form's component, a provider or another item that
    // is loaded later than the one referring to it.
    schema.FixupReferences([this](const UnicodeString& AName) { return FManager->FindComponent(AName); });
}

void TPYXSkinLoader::LoadForms(TNUXXMLNode* AForms, TPYXSchema* ASchema)
{
    std::vector<TNUXXMLNode*> pending;
    for (Integer i = 0; i < AForms->Count(); ++i)
        pending.push_back(AForms->Nodes(i));
    // Repeats until a pass loads nothing, so a master comes before its dependents whatever the
    // order in the file. With B under A, A alone, and C under B, listed as B, A, C: the first pass
    // loads just A, the second B and then C.
    for (bool loaded = true; loaded && !pending.empty();) {
        loaded = false;
        for (auto it = pending.begin(); it != pending.end();) {
            const UnicodeString master = (*it)->Attributes()->GetValue("master");
            if (master.empty() || FManager->FindForm(master)) {
                LoadForm(*it, ASchema);
                it = pending.erase(it);
                loaded = true;
            } else
                ++it;
        }
    }
    // What is left names a master that doesn't exist, or a circle of masters. These forms are
    // loaded anyway, in file order, and a master not found by then is simply nil.
    for (TNUXXMLNode* node : pending)
        LoadForm(node, ASchema);
}

void TPYXSkinLoader::LoadForm(TNUXXMLNode* ANode, TPYXSchema* ASchema)
{
    const UnicodeString name = ANode->Attributes()->GetValue("name");
    // A form that already exists, such as one made by the program, is filled from the node; a new
    // scene is made only for an unknown name.
    TPYXForm* form = FManager->FindForm(name);
    if (!form) {
        TPYXScene* scene = nullptr;
        try {
            scene = FManager->AddCustomForm(name);
            // The existing forms got this notice in Begin; a scene made now missed it, and gets it
            // here to start from the same state.
            scene->Perform(PYX_WM_NOTIFY, PYX_NOTIFY_SKINUNLOADING, 0);
            scene->SetMasterForm(FManager->FindForm(ANode->Attributes()->GetValue("master")));
            // The window is created after the master is set, so it exists before the schema is
            // loaded into the scene.
            scene->HandleNeeded();
        } catch (const Exception&) {
            // The scene is nil if AddCustomForm itself failed, which has freed its own. Such a
            // form is skipped and the rest of the skin still loads.
            if (scene) {
                FManager->CustomForms()->Remove(scene);
            }
            return;
        }
        form = scene;
    }
    auto* scene = dynamic_cast<TPYXScene*>(form);
    // Only scenes can take a layout from a schema. Another kind of form with the same name stops
    // the load with an exception, unlike the failures above.
    if (!scene)
        throw EInvalidOperation(UnicodeString(u"TPYXSkinLoader>") + name);
    scene->SchemaLoad(ANode, ASchema);
}

void TPYXSkinLoader::LoadProvider(TNUXXMLNode* ANode, TPYXSchema* ASchema)
{
    TClass cls = nullptr;
    if (!SchemaClassFromNode(ANode, cls, TPYXBindingClient::StaticClass()))
        return; // unknown, or no binding client: skipped
    TComponent* provider = FManager->AddCustomProvider(ANode->Attributes()->GetValue("name"), cls);
    ASchema->LoadObject(provider, ANode);
}

// --- builder ------------------------------------------------------------------------

UnicodeString TPYXSkinBuilder::CalculateSkinID(TPYXSkin* ASkin)
{
    TNUXHashMD5::TState state;
    TNUXHashMD5::Initialize(state);
    TPYXSkinFiles* files = ASkin->Files();
    for (Integer i = 0; i < files->Count(); ++i) {
        TPYXSkinFile* file = files->GetItem(i);
        // The digest covers images, image sets, schemas and scripts, in the order of the file
        // list. A change to any other kind of file leaves the ID as it is, so the saved layout
        // remains valid for the skin.
        switch (file->Type()) {
        case sftImage:
        case sftImageSet:
        case sftSchema:
        case sftScript:
            TNUXHashMD5::Update(state, file->Data()->Memory(), NativeInt(file->Data()->Size()));
            break;
        default: break;
        }
    }
    Variant digest;
    TNUXHashMD5::Finalize(state, digest);
    return VarToStr(digest);
}

void TPYXSkinBuilder::Save(TPYXSkin* ASkin)
{
    ASkin->Details()->Assign(FManager->SkinDetails());
    ASkin->Details()->SetVersion(FManager->SkinVersion());
    TPYXObjectPtr<TNUXProgressCalculator> progress(New<TNUXProgressCalculator>(4, FManager->OnProgress));
    progress->NextStage(1);
    TNUXXMLDocument document;
    {
        // The schema lives in its own block and is gone before the document is stored below.
        TPYXSchema schema(ASkin->Resources());
        FManager->SkinFonts()->Save(ASkin);
        WriteContent(&document, &schema, ASkin);
        progress->NextTask();
        progress->NextStage(std::max(FManager->LayoutCount(), 1));
        for (TPYXSceneLayout* layout : PYXSceneLayouts()) {
            layout->SaveToSkin(&schema);
            progress->NextTask();
        }
    }
    progress->NextStage(1);
    // Stored twice on purpose. The first time puts the schema among the files so that
    // CalculateSkinID includes it; the ID then goes into the manifest, and the second time stores
    // the document with it. The digest thus covers the schema as it was before the manifest was
    // added.
    ASkin->Resources()->SaveSchema(SManagerSchema, &document, u".xml");
    FManager->SkinManifest()->SetID(CalculateSkinID(ASkin));
    FManager->SkinManifest()->Save(document.FindNode({SManagerSkin}, true));
    ASkin->Resources()->SaveSchema(SManagerSchema, &document, u".xml");
    progress->NextTask();
}

void TPYXSkinBuilder::WriteContent(TNUXXMLDocument* ADocument, TPYXSchema* ASchema, TPYXSkin* ASkin)
{
    TNUXXMLNode* skinNode = ADocument->FindNode({SManagerSkin}, true);
    FManager->SkinTheme()->SaveSkin(ASchema, ADocument);
    ASchema->SaveObjectProperties(FManager->BlurSettings(),
                                  ADocument->FindNode({SManagerSkin, SManagerProperties, SManagerBlur}, true), {});
    TNUXXMLNode* forms = ADocument->FindNode({SManagerSkin, SManagerForms}, true);
    for (TPYXForm* form : FManager->Forms()) {
        TComPtr<IPYXSchemaStoringCustomHandler> custom;
        // A form may exclude itself from the skin through this interface; one that doesn't support
        // it is saved.
        if (Supports(form, custom) && !custom->IsStored())
            continue;
        TNUXXMLNode* node = forms->Add("form");
        node->Attributes()->SetValue("name", form->Name());
        // Only the master's name is written. LoadForms uses it to bring the forms back in a
        // workable order, so the order of the nodes here doesn't matter.
        if (form->MasterForm())
            node->Attributes()->SetValue("master", form->MasterForm()->Name());
        auto* scene = dynamic_cast<TPYXScene*>(form);
        if (!scene)
            throw EInvalidOperation(UnicodeString(u"TPYXSkinBuilder>") + form->Name());
        scene->SchemaSave(node, ASchema);
    }
    TNUXXMLNode* providers = ADocument->FindNode({SManagerSkin, SManagerProviders}, true);
    TPYXCustomProviders* custom = FManager->CustomProviders();
    for (Integer i = 0; i < custom->Count(); ++i) {
        TComponent* provider = custom->Items(i);
        TNUXXMLNode* node = providers->Add("provider");
        node->Attributes()->SetValue("name", provider->Name());
        // LoadProvider finds the class again by this name, and skips the provider if the name is
        // unknown there.
        node->Attributes()->SetValue("class", SchemaClassName(provider->ClassType()));
        ASchema->SaveObject(provider, node);
    }
    TNUXXMLNode* localizations = ADocument->FindNode({SManagerSkin, SManagerLocalizations}, true);
    TPYXCustomLocalizations* languages = FManager->CustomLocalizations();
    localizations->Attributes()->SetValue("default", languages->DefaultLanguage());
    // The node holds just the file's name and the texts go into a skin file of that name, which is
    // how LoadDocument looks them up.
    for (const auto& [name, file] : languages->Files()) {
        localizations->Add("item")->SetNodeValue(name);
        TPYXSkinFile* target = ASkin->Files()->Add(name);
        file->SaveToStream(target->Data()->Stream());
    }
    skinNode->Attributes()->SetValueAsInteger("target", FManager->SkinVersion().TargetApplicationVersion);
    skinNode->Attributes()->SetValueAsInteger("edition", FManager->SkinVersion().FormatEdition);
}
