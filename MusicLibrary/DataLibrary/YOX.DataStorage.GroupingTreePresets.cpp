/*
 * Keeps an owning list of named grouping presets, each holding one provider that defines the
 * grouping, and reports changes to the list or its presets through a single event. A preset
 * listens to its provider, so a provider change travels through ProviderChanged to the owner's
 * Changed, and a rename takes the same last step. The list's lock counter silences Changed while
 * several steps run, so BeginUpdate and EndUpdate have to be paired. Presets without the built-in
 * attribute are saved to XML and rebuilt from it, while built-in ones stay out of both directions.
 */
#include "MusicLibrary/DataLibrary/YOX.DataStorage.GroupingTreePresets.h"

#include "NUX/Base/NUX.Classes.ByteBuffer.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "platform/rtl/StringUtils.h"

IMPLEMENT_CLASS(TYOXDataStorageGroupingTreePreset, [](TClassBuilder<TYOXDataStorageGroupingTreePreset>& c) {
    c.Implements<IYOXGroupingTreeDataProviderListener>();
    c.Implements<INUXObjectLinksSupport>();
})
IMPLEMENT_CLASS(TYOXDataStorageGroupingTreePresetStandard)
IMPLEMENT_CLASS(TYOXDataStorageGroupingTreePresets, [](TClassBuilder<TYOXDataStorageGroupingTreePresets>& c) {
    c.Implements<INUXObjectLinksSupport>();
})

// --- TYOXDataStorageGroupingTreePreset -------------------------------------------

TYOXDataStorageGroupingTreePreset::TYOXDataStorageGroupingTreePreset(TYOXDataStorageGroupingTreePresets* owner,
                                                                     TComPtr<IYOXGroupingTreeDataProvider> provider)
    : FID(CreateGUIDString()), FOwner(owner)
{
    // Goes through SetProvider instead of the initializer list, because that is where the preset
    // registers as a listener.
    SetProvider(std::move(provider));
}

TYOXDataStorageGroupingTreePreset::~TYOXDataStorageGroupingTreePreset() = default;

void TYOXDataStorageGroupingTreePreset::BeforeDestruction()
{
    // The owner is dropped first, so a provider notification arriving during the teardown finds no
    // list to report to.
    FOwner = nullptr;
    SetProvider(nullptr);
    TNUXObjectLinks::Release(this);
    inherited::BeforeDestruction();
}

// Swaps the provider and moves the listener registration with it. The old provider is unhooked
// while FProvider still holds a reference to it, since the assignment may release the last one.
// Null is accepted and leaves the preset without a provider.
void TYOXDataStorageGroupingTreePreset::SetProvider(TComPtr<IYOXGroupingTreeDataProvider> value)
{
    if (value == FProvider)
        return;
    if (FProvider)
        FProvider->ListenerRemove(this);
    FProvider = std::move(value);
    if (FProvider)
        FProvider->ListenerAdd(this);
}

void TYOXDataStorageGroupingTreePreset::Assign(TPersistent* source)
{
    auto* preset = dynamic_cast<TYOXDataStorageGroupingTreePreset*>(source);
    // A source of another class, a null source and self-assignment all leave the preset untouched.
    if (!preset || preset == this)
        return;
    BeginUpdate();
    try {
        FAttributes = preset->FAttributes;
        SetProvider(preset->FProvider);
        // This copy lasts only when both names are already equal, because SetName then returns
        // early. With a different name, SetName expands the display name afresh and overwrites it.
        FDisplayName = preset->FDisplayName;
        SetName(preset->FName);
    } catch (...) {
        // The lock has to be released on the failure path too, otherwise the owner's counter would
        // stay above zero and its change event would stay silent.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TYOXDataStorageGroupingTreePreset::BeginUpdate()
{
    if (FOwner)
        FOwner->BeginUpdate();
}

void TYOXDataStorageGroupingTreePreset::EndUpdate()
{
    if (FOwner)
        FOwner->EndUpdate();
}

// The last preset in the list can't be deleted this way. CanEdit is false in the base class, so
// only a subclass that overrides it can get past the first test.
bool TYOXDataStorageGroupingTreePreset::CanDelete() { return CanEdit() && FOwner && FOwner->Count() > 1; }

void TYOXDataStorageGroupingTreePreset::Delete()
{
    // Removal frees the preset, so no member may be touched after this call.
    if (CanDelete())
        FOwner->Remove(this);
}

bool TYOXDataStorageGroupingTreePreset::IsAlphabeticIndexAvailable()
{
    return FProvider && FProvider->GetAlphabeticIndexField() != nullptr;
}

bool TYOXDataStorageGroupingTreePreset::IsEmpty() { return !FProvider || FProvider->IsEmpty(); }

bool TYOXDataStorageGroupingTreePreset::UsingOneOf(const TYOXFields* fields)
{
    return FProvider && FProvider->UsingOneOf(fields);
}

// Guards both XML methods. A newly constructed preset has no attributes and passes, which is what
// lets LoadFromStream fill it.
void TYOXDataStorageGroupingTreePreset::CheckUserDefined() const
{
    if (IsBuildIn())
        throw EAssertionFailed(SAssertionFailed);
}

void TYOXDataStorageGroupingTreePreset::LoadFromXML(TNUXXMLNode* node)
{
    CheckUserDefined();
    const TNUXXMLAttributes* attributes = node->Attributes();
    SetName(attributes->GetValue("name"));
    const UnicodeString id = attributes->GetValue("id");
    // An element without an id keeps the identifier generated in the constructor.
    if (!id.empty())
        FID = id;
    if (attributes->GetValueAsBoolean("readOnly", false))
        FAttributes.Include(gpaReadOnly);
    else
        FAttributes.Exclude(gpaReadOnly);
    if (FProvider)
        FProvider->LoadFromXML(node);
}

void TYOXDataStorageGroupingTreePreset::SaveToXML(TNUXXMLNode* node)
{
    CheckUserDefined();
    TNUXXMLAttributes* attributes = node->Attributes();
    attributes->SetValue("id", FID);
    attributes->SetValue("name", FName);
    attributes->SetValueAsBoolean("readOnly", FAttributes.Contains(gpaReadOnly));
    if (FProvider)
        FProvider->SaveToXML(node);
}

// FName keeps the text as given, and the display name is derived from it. An equal name returns
// early, with neither a new expansion nor a report.
void TYOXDataStorageGroupingTreePreset::SetName(const UnicodeString& value)
{
    if (value == FName)
        return;
    FName = value;
    UpdateDisplayName();
    if (FOwner)
        FOwner->Changed();
}

void TYOXDataStorageGroupingTreePreset::UpdateDisplayName() { FDisplayName = ExpandLocalizationReferences(FName, {}); }

void TYOXDataStorageGroupingTreePreset::ProviderChanged()
{
    if (FOwner)
        FOwner->Changed();
}

// --- TYOXDataStorageGroupingTreePresetStandard -------------------------------------

TYOXDataStorageGroupingTreePresetStandard::TYOXDataStorageGroupingTreePresetStandard(
    TYOXDataStorageGroupingTreePresets* owner)
    : TYOXDataStorageGroupingTreePreset(owner, TComPtr<IYOXGroupingTreeDataProvider>(
                                                   New<TYOXGroupingTreeDataStandardProvider>(owner->DataProvider())))
{
}

// Null when the preset has no provider or one of another class, which Assign can bring in from a
// different kind of preset. Add, Clear, Filter and LevelCount check for that.
TYOXGroupingTreeDataStandardProvider* TYOXDataStorageGroupingTreePresetStandard::Standard() const
{
    return dynamic_cast<TYOXGroupingTreeDataStandardProvider*>(Provider().Get());
}

bool TYOXDataStorageGroupingTreePresetStandard::CanEdit()
{
    return !Attributes().Contains(gpaBuiltIn) && !Attributes().Contains(gpaReadOnly);
}

bool TYOXDataStorageGroupingTreePresetStandard::IsTopLevelField(TYOXField* field)
{
    // The count is tested first because LevelField uses the standard provider without a null
    // check, and LevelCount gives 0 when there is none.
    return LevelCount() > 0 && LevelField(0) == field;
}

void TYOXDataStorageGroupingTreePresetStandard::Add(TYOXField* field, TNUXSortDirection sortDirection)
{
    if (TYOXGroupingTreeDataStandardProvider* standard = Standard())
        standard->Add(field, sortDirection);
}

void TYOXDataStorageGroupingTreePresetStandard::Clear()
{
    if (TYOXGroupingTreeDataStandardProvider* standard = Standard())
        standard->Clear();
}

TYOXFieldFilterGroup* TYOXDataStorageGroupingTreePresetStandard::Filter() const
{
    TYOXGroupingTreeDataStandardProvider* standard = Standard();
    return standard ? standard->Filter() : nullptr;
}

Integer TYOXDataStorageGroupingTreePresetStandard::LevelCount() const
{
    TYOXGroupingTreeDataStandardProvider* standard = Standard();
    return standard ? standard->LevelCount() : 0;
}

// Needs a standard provider, so callers check LevelCount first; the same goes for
// LevelSortDirection.
TYOXField* TYOXDataStorageGroupingTreePresetStandard::LevelField(Integer level) const
{
    return Standard()->LevelField(level);
}

TNUXSortDirection TYOXDataStorageGroupingTreePresetStandard::LevelSortDirection(Integer level) const
{
    return Standard()->LevelSortDirection(level);
}

// --- TYOXDataStorageGroupingTreePresets --------------------------------------------

TYOXDataStorageGroupingTreePresets::TYOXDataStorageGroupingTreePresets(TYOXDataProvider* dataProvider,
                                                                       TNotifyEvent changeEvent)
    : TNUXObjectList(true), FDataProvider(dataProvider), FOnChange(std::move(changeEvent))
{
    // Called here because a virtual call made inside the base constructor would not reach this
    // class's override.
    UpdateNotificationFlag();
}

void TYOXDataStorageGroupingTreePresets::BeforeDestruction()
{
    ++FChangeLockCount; // for good: freeing reports nothing
    TNUXObjectLinks::Release(this);
    inherited::BeforeDestruction();
}

// Clears here, while Notify still dispatches to this class; in the base destructor it no longer
// would.
TYOXDataStorageGroupingTreePresets::~TYOXDataStorageGroupingTreePresets() { Clear(); }

void TYOXDataStorageGroupingTreePresets::Notify(TYOXDataStorageGroupingTreePreset* const& item,
                                                TListNotification action)
{
    // Set before the inherited call, since an owning list can free a removed item there.
    item->FOwner = action == lnAdded ? this : nullptr;
    inherited::Notify(item, action);
    Changed();
}

TYOXDataStorageGroupingTreePreset* TYOXDataStorageGroupingTreePresets::Add(
    const UnicodeString& name, TComPtr<IYOXGroupingTreeDataProvider> provider)
{
    auto* preset = New<TYOXDataStorageGroupingTreePreset>(this, std::move(provider));
    preset->FAttributes.Include(gpaBuiltIn);
    BeginUpdate();
    preset->SetName(name);
    inherited::Add(preset);
    EndUpdate();
    return preset;
}

TYOXDataStorageGroupingTreePresetStandard* TYOXDataStorageGroupingTreePresets::Add(
    const std::vector<TYOXField*>& fields, const UnicodeString& name,
    TYOXDataStorageGroupingTreePresetAttributes attributes)
{
    return Add(fields, std::vector<TNUXSortDirection>(fields.size(), sdAscending), name, attributes);
}

TYOXDataStorageGroupingTreePresetStandard* TYOXDataStorageGroupingTreePresets::Add(
    const std::vector<TYOXField*>& fields, const std::vector<TNUXSortDirection>& sortDirections,
    const UnicodeString& name, TYOXDataStorageGroupingTreePresetAttributes attributes)
{
    // Checked before the lock is taken, so this exit has nothing to undo.
    if (fields.size() != sortDirections.size())
        throw EInvalidArgument(u"");
    BeginUpdate();
    TYOXDataStorageGroupingTreePresetStandard* preset = nullptr;
    try {
        preset = New<TYOXDataStorageGroupingTreePresetStandard>(this);
        preset->FAttributes = attributes;
        UnicodeString generated;
        for (size_t i = 0; i < fields.size(); ++i) {
            if (!fields[i])
                continue;
            preset->Add(fields[i], sortDirections[i]);
            // Skipped null fields add neither a level nor a separator: captions Artist, null,
            // Album give two levels and the name "Artist - Album".
            generated += (generated.empty() ? u"" : u" - ") + fields[i]->Caption();
        }
        preset->SetName(name.empty() ? generated : name);
        inherited::Add(preset);
    } catch (...) {
        // Once the list holds the preset it owns it, so only one that was never inserted is freed
        // here.
        if (preset && IndexOf(preset) < 0)
            Free(preset);
        EndUpdate();
        throw;
    }
    EndUpdate();
    return preset;
}

void TYOXDataStorageGroupingTreePresets::DeleteUserDefined()
{
    // Runs backwards so that a deletion doesn't shift the indexes still to be visited.
    for (Integer i = Count() - 1; i >= 0; --i)
        if (!Items(i)->IsBuildIn())
            Delete(i);
}

TYOXDataStorageGroupingTreePreset* TYOXDataStorageGroupingTreePresets::Find(std::u16string_view name) const
{
    for (TYOXDataStorageGroupingTreePreset* preset : *this)
        if (preset->Name() == name)
            return preset;
    return nullptr;
}

TYOXDataStorageGroupingTreePreset* TYOXDataStorageGroupingTreePresets::FindByID(std::u16string_view id) const
{
    for (TYOXDataStorageGroupingTreePreset* preset : *this)
        if (SameText(preset->ID(), id))
            return preset;
    return nullptr;
}

// Returns the first match in list order. Presets that don't override IsTopLevelField never match.
TYOXDataStorageGroupingTreePreset* TYOXDataStorageGroupingTreePresets::FindByTopLevelField(TYOXField* field) const
{
    for (TYOXDataStorageGroupingTreePreset* preset : *this)
        if (preset->IsTopLevelField(field))
            return preset;
    return nullptr;
}

bool TYOXDataStorageGroupingTreePresets::HasUserDefined() const
{
    for (TYOXDataStorageGroupingTreePreset* preset : *this)
        if (!preset->IsBuildIn())
            return true;
    return false;
}

// Only the outermost call reports: after two BeginUpdate calls the first EndUpdate lowers the
// count to 1 and stays silent, the second reaches 0 and fires the event, even if nothing was
// modified. The counter never drops below zero, so an unpaired call just reports.
void TYOXDataStorageGroupingTreePresets::EndUpdate()
{
    if (FChangeLockCount > 0)
        --FChangeLockCount;
    Changed();
}

void TYOXDataStorageGroupingTreePresets::Changed()
{
    if (FChangeLockCount == 0)
        CallNotifyEvent(this, FOnChange);
}

void TYOXDataStorageGroupingTreePresets::ConfigLoad(TNUXIniFile* config, std::u16string_view section,
                                                    std::u16string_view key)
{
    DeleteUserDefined();
    // A damaged value is a hand-edited file: the list keeps its built-in presets.
    config->ReadObject(section, key, [this](TStream* stream) { LoadFromStream(stream); });
}

void TYOXDataStorageGroupingTreePresets::ConfigSave(TNUXIniFile* config, std::u16string_view section,
                                                    std::u16string_view key)
{
    config->WriteObject(section, key, [this](TStream* stream) { SaveToStream(stream); });
}

void TYOXDataStorageGroupingTreePresets::LoadFromStream(TStream* stream)
{
    // Finds nothing left when called through ConfigLoad; it matters to direct callers, whose
    // user-defined presets would otherwise be joined by the loaded ones.
    DeleteUserDefined();
    TNUXXMLDocument document;
    document.LoadFromStream(stream);
    TNUXXMLNode* root = document.FindNode("presets");
    if (!root)
        return;
    BeginUpdate();
    for (Integer i = 0; i < root->Count(); ++i) {
        // The preset knows its owner before it is in the list, so naming it during the load
        // already calls Changed, which the lock keeps quiet. It enters the list only after loading
        // without an exception and proving non-empty.
        auto* preset = New<TYOXDataStorageGroupingTreePresetStandard>(this);
        try {
            preset->LoadFromXML(root->Nodes(i));
        } catch (const Exception&) {
            // A preset whose filter names a field the provider lacks is stale;
            // the others still load.
            Free(preset);
            continue;
        }
        if (preset->IsEmpty())
            Free(preset);
        else
            inherited::Add(preset);
    }
    EndUpdate();
}

void TYOXDataStorageGroupingTreePresets::SaveToStream(TStream* stream)
{
    TNUXXMLDocument document;
    TNUXXMLNode* root = document.Add("presets");
    // Built-in presets must be skipped, since SaveToXML raises for them.
    for (TYOXDataStorageGroupingTreePreset* preset : *this)
        if (!preset->IsBuildIn())
            preset->SaveToXML(root->Add("preset"));
    document.SaveToStream(stream, xdfText, {cfsLevelIndents, cfsEachNodeFromNewLine});
}

// Expands every stored name again without calling Changed, so a caller that needs a report has to
// trigger it.
void TYOXDataStorageGroupingTreePresets::UpdateDisplayNames()
{
    for (TYOXDataStorageGroupingTreePreset* preset : *this)
        preset->UpdateDisplayName();
}
