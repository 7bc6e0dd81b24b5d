/*
 * Wraps the native playlist objects (entries, groups, playlists, preimages and their factories) in
 * the COM interfaces plug-ins call. TORVOPlaylistAdapters::Get hands the wrappers out, mostly
 * through TORVOCoreAdaptersMap, which has to know the adapter classes first; the unit block at the
 * end registers them. Properties are reached by numeric id through the DoGetValue and DoSetValue
 * methods, which report an unknown id in AResult or as nil. Most interface methods go through
 * PlaylistCall, so access is checked before the native object is touched. In the other direction,
 * a playlist adapter listens to its storage and forwards the events to the plug-in listeners it
 * collects.
 */
#include "Playlists/ORVO.Playlists.Adapters.h"

#include <memory>

#include "Media/ORVO.FileManager.Services.Adapters.h"
#include "Media/ORVO.FileManager.h"
#include "NUX/Base/NUX.Threading.h"
#include "Playlists/ORVO.Playlists.Controller.h"
#include "Playlists/ORVO.Playlists.Preimages.Folders.h"
#include "Playlists/ORVO.Playlists.Preimages.PlaylistFile.h"

IMPLEMENT_CLASS(TORVOPlaylistItemAdapter, [](TClassBuilder<TORVOPlaylistItemAdapter>& c) {
    c.Implements<IORVOPlaylistItem>();
    c.Implements<IORVOPlaylistItemEx>();
})
IMPLEMENT_CLASS(TORVOPlaylistGroupAdapter, [](TClassBuilder<TORVOPlaylistGroupAdapter>& c) {
    c.Implements<IORVOPlaylistGroup>();
})
IMPLEMENT_CLASS(TORVOPlaylistStorageAdapter, [](TClassBuilder<TORVOPlaylistStorageAdapter>& c) {
    // Besides IORVOPlaylist the class lists the storage listener interfaces, because Subscribe
    // puts the adapter itself among the listeners of its storage.
    c.Implements<IORVOPlaylist>();
    c.Implements<IORVOPlaylistStorageActivateListener>();
    c.Implements<IORVOPlaylistStorageChangeListener>();
    c.Implements<IORVOPlaylistStorageRemoveListener>();
    c.Implements<IORVOPlaylistStorageScanningListener>();
})
IMPLEMENT_CLASS(TORVOPlaylistPreimageAdapter, [](TClassBuilder<TORVOPlaylistPreimageAdapter>& c) {
    c.Implements<IORVOPlaylistPreimage>();
})
IMPLEMENT_CLASS(TORVOPlaylistPreimageFoldersAdapter, [](TClassBuilder<TORVOPlaylistPreimageFoldersAdapter>& c) {
    c.Implements<IORVOPlaylistPreimageFolders>();
})
IMPLEMENT_CLASS(TORVOPlaylistBasedPreimageAdapter)
IMPLEMENT_CLASS(TORVOPlaylistPreimageFactoryAdapter, [](TClassBuilder<TORVOPlaylistPreimageFactoryAdapter>& c) {
    c.Implements<IORVOExtensionPlaylistPreimageFactory>();
})

namespace {

TComPtr<IUnknown> PlaylistAdapterString(const UnicodeString& AText) { return TComPtr<IUnknown>(ORVOString(AText).Get()); }

// The adapter of the map for the object, queried for I; nil for nil.
template <Interface I>
TComPtr<I> PlaylistMapAdapter(TObject* AObject, TStreamOwnership AOwnership = soReference)
{
    TComPtr<I> result;
    // The map answers with a plain IUnknown, so the interface is queried for here. If the adapter
    // lacks I, the result stays nil and callers have to be ready for that.
    if (TComPtr<IUnknown> adapter = TORVOCoreAdaptersMap::GetAdapter(AObject, AOwnership))
        Supports(adapter.Get(), result);
    return result;
}

HRESULT PlaylistQueryAdapter(IUnknown* AAdapter, const TGUID& IID, void** AObject)
{
    // A nil adapter becomes E_INVALIDARG here, so the indexed getters can pass on whatever Get
    // returned without a test of their own.
    return AAdapter ? AAdapter->QueryInterface(IID, AObject) : E_INVALIDARG;
}

// The method frame of IORVOPlaylist: the check, then the body; an exception
// gives E_UNEXPECTED.
template <class F>
HRESULT PlaylistCall(HRESULT ACheck, F&& ABody)
{
    // The check is an argument, so it has already run when the body starts. For a playlist that
    // check also loads the content, which lets the bodies use items and groups straight away.
    if (Failed(ACheck))
        return ACheck;
    return Guarded(std::forward<F>(ABody));
}

} // namespace

Integer PlaylistChangesToPluginFlags(TORVOPlaylistStorageChanges AChanges)
{
    // Pairs each storage change with its plug-in flag. A change missing from the table adds
    // nothing to the result, so a new one has to be entered here before plug-ins can hear of it.
    static constexpr std::pair<TORVOPlaylistStorageChange, Integer> table[] = {
        {pscName, PlaylistChangedName},           {pscSelection, PlaylistChangedSelection},
        {pscPlaybackCursor, PlaylistChangedPlaybackCursor}, {pscReadOnly, PlaylistChangedReadOnly},
        {pscFocus, PlaylistChangedFocus},         {pscVisibleItems, PlaylistChangedVisibleItems},
        {pscTrackInfo, PlaylistChangedTrackInfo}, {pscStatistic, PlaylistChangedStatistic},
        {pscSwitch, PlaylistChangedSwitch},       {pscPreimage, PlaylistChangedPreimage},
        {pscModified, PlaylistChangedModified},   {pscDeadState, PlaylistChangedDeadState},
        {pscMakeVisible, PlaylistChangedMakeVisible}};
    // The flags are joined by OR: a set of pscName and pscFocus gives PlaylistChangedName |
    // PlaylistChangedFocus. A set with no listed change gives 0, which StorageChanged takes as
    // nothing to report.
    Integer flags = 0;
    for (const auto& [change, flag] : table)
        if (AChanges.Contains(change))
            flags |= flag;
    return flags;
}

// --- Entries --------------------------------------------------------------------------------

void TORVOPlaylistItemAdapter::DoGetValueAsFloat(Integer AID, Double& AValue, HRESULT& AResult)
{
    // AResult is written only for an unknown id. On success it keeps the value the caller put
    // there, which holds for the other DoGetValue and DoSetValue methods with this parameter too.
    if (AID == 6)
        AValue = Item()->Mark();
    else
        AResult = E_INVALIDARG;
}

void TORVOPlaylistItemAdapter::DoGetValueAsInt32(Integer AID, Integer& AValue, HRESULT& AResult)
{
    TORVOPlaylistItem* item = Item();
    switch (AID) {
    case 5: AValue = item->AbsoluteIndex(); break;
    case 7: AValue = item->IsActive() ? 1 : 0; break;
    case 9: AValue = item->Selected() ? 1 : 0; break;
    // The queue position can only be read: DoSetValueAsInt32 has no case 10 and answers
    // E_INVALIDARG for it.
    case 10: AValue = item->PlaybackQueueIndex(); break;
    default: AResult = E_INVALIDARG;
    }
}

TComPtr<IUnknown> TORVOPlaylistItemAdapter::DoGetValueAsObject(Integer AID)
{
    TORVOPlaylistItem* item = Item();
    switch (AID) {
    case 0: return PlaylistAdapterString(item->Custom());
    case 1: return PlaylistAdapterString(item->MainLineText());
    case 2:
        // Made anew on each request, not taken from the adapters map. The second argument counts
        // from 1, so the entry at absolute index 0 gets 1.
        return TComPtr<IUnknown>(static_cast<IORVOFileInfo*>(
            New<TORVOFileInfoAdapter>(item, item->AbsoluteIndex() + 1, soReference)));
    case 3: return PlaylistAdapterString(item->FileName());
    // Get answers nil for nil, so an entry without a group or without a storage reads as nil here,
    // the same answer as for an unknown id.
    case 4: return TComPtr<IUnknown>(TORVOPlaylistAdapters::Get(item->Group()).Get());
    case 8: return TComPtr<IUnknown>(TORVOPlaylistAdapters::Get(item->Storage()).Get());
    default: return nullptr;
    }
}

void TORVOPlaylistItemAdapter::DoSetValueAsFloat(Integer AID, Double AValue, HRESULT& AResult)
{
    // The value is narrowed to Single before it reaches the item, so a Double such as 0.1 loses
    // its last digits and need not compare equal when it is read back.
    if (AID == 6)
        Item()->SetMark(Single(AValue));
    else
        AResult = E_INVALIDARG;
}

void TORVOPlaylistItemAdapter::DoSetValueAsInt32(Integer AID, Integer AValue, HRESULT& AResult)
{
    TORVOPlaylistItem* item = Item();
    switch (AID) {
    case 5: item->SetAbsoluteIndex(AValue); break;
    case 7: item->SetIsActive(AValue != 0); break;
    case 9: item->SetSelected(AValue != 0); break;
    default: AResult = E_INVALIDARG;
    }
}

void TORVOPlaylistItemAdapter::DoSetValueAsObject(Integer AID, IUnknown* AValue, HRESULT& AResult)
{
    TORVOPlaylistItem* item = Item();
    UnicodeString text;
    // Only the custom text, the file name and the storage can be set. The main line text, the file
    // information and the group, ids 1, 2 and 4, are readable but end in E_INVALIDARG here.
    switch (AID) {
    case 0:
        if (ExtractStringEx(AValue, text, AResult))
            item->SetCustom(text);
        break;
    case 3:
        if (ExtractStringEx(AValue, text, AResult))
            item->SetFileName(text);
        break;
    case 8: {
        TObject* storage = nullptr;
        // The extraction checks the object against TORVOPlaylistStorage, which is what makes the
        // static_cast below valid. On failure AResult carries the reason and the item stays where
        // it is.
        if (ExtractObject(AValue, TORVOPlaylistStorage::StaticClass(), storage, false, AResult))
            item->SetStorage(static_cast<TORVOPlaylistStorage*>(storage));
        break;
    }
    default: AResult = E_INVALIDARG;
    }
}

HRESULT TORVOPlaylistItemAdapter::ReloadInfo()
{
    HRESULT result;
    if (!CheckCall(result))
        return result;
    return Guarded([&] {
        TORVOPlaylistItem* item = Item();
        if (!FileManagerAssigned())
            return E_FAIL;
        // The information is read into a temporary object first, so a failed read leaves the item
        // as it was. The custom deleter releases the temporary through Free on each way out,
        // exceptions included.
        std::unique_ptr<TKUBFileInfo, void (*)(TObject*)> info(New<TKUBFileInfo>(), &Free);
        if (!FileManagerInstance()->FileGetInfo(item->FileName(), info.get(), fgioAll))
            return E_FAIL;
        // The item has to take over the new information before FileUpdate is called, since the
        // item itself is what gets passed on.
        item->Assign(info.get());
        FileManagerInstance()->FileUpdate(item);
        return S_OK;
    });
}

// --- Groups ---------------------------------------------------------------------------------

void TORVOPlaylistGroupAdapter::DoGetValueAsFloat(Integer AID, Double& AValue, HRESULT& AResult)
{
    // Converted to Double before the division, so the fraction survives: 90500 reads as 90.5,
    // where an integer division would give 90.
    if (AID == 3)
        AValue = Double(Group()->Duration()) / 1000;
    else
        AResult = E_INVALIDARG;
}

void TORVOPlaylistGroupAdapter::DoGetValueAsInt32(Integer AID, Integer& AValue, HRESULT& AResult)
{
    switch (AID) {
    case 2: AValue = Group()->Expanded() ? 1 : 0; break;
    // The index is read-only; only the expanded state (2) and the selection (5) have a counterpart
    // in DoSetValueAsInt32.
    case 4: AValue = Group()->Index(); break;
    case 5: AValue = Group()->Selected() ? 1 : 0; break;
    default: AResult = E_INVALIDARG;
    }
}

TComPtr<IUnknown> TORVOPlaylistGroupAdapter::DoGetValueAsObject(Integer AID)
{
    return AID == 1 ? PlaylistAdapterString(Group()->Name()) : nullptr;
}

void TORVOPlaylistGroupAdapter::DoSetValueAsInt32(Integer AID, Integer AValue, HRESULT& AResult)
{
    switch (AID) {
    case 2: Group()->SetExpanded(AValue != 0); break;
    case 5: Group()->SetSelected(AValue != 0); break;
    default: AResult = E_INVALIDARG;
    }
}

HRESULT TORVOPlaylistGroupAdapter::GetItem(Integer AIndex, const TGUID& IID, void** AObject)
{
    // The pointer is checked and cleared before the access check, so whichever step fails later,
    // the caller finds null and not an old value.
    if (!AObject)
        return E_POINTER;
    *AObject = nullptr;
    return PlaylistCall(CheckAccess(), [&] {
        TORVOPlaylistItems* links = Group()->Links();
        // Valid indexes run from 0 to Count() - 1. An empty group refuses every index, since 0 >=
        // 0 already holds.
        if (AIndex < 0 || AIndex >= links->Count())
            return E_INVALIDARG;
        return PlaylistQueryAdapter(TORVOPlaylistAdapters::Get(links->GetItem(AIndex)).Get(), IID, AObject);
    });
}

Integer TORVOPlaylistGroupAdapter::GetItemCount()
{
    // Without access the answer is 0, so a plug-in can't tell a lost group from an empty one by
    // the count alone. GetItem gives the error code.
    return Succeeded(CheckAccess()) ? Group()->Links()->Count() : 0;
}

// --- Playlists ------------------------------------------------------------------------------

TORVOPlaylistStorageAdapter::TORVOPlaylistStorageAdapter(TObject* AObject, TStreamOwnership AOwnership)
    : TORVOCustomObjectAdapter(AObject, AOwnership), FListeners(New<TNUXListenerList>())
{
}

TORVOPlaylistStorageAdapter::~TORVOPlaylistStorageAdapter()
{
    // The adapter leaves the storage's listeners before its own list is freed; the other way
    // round, an event could still arrive and run over a freed FListeners.
    Subscribe(false);
    Free(FListeners);
}

HRESULT TORVOPlaylistStorageAdapter::CheckAccess()
{
    // The base check comes first because Storage() is used without a null test below. Once it
    // passes, the content is loaded, so methods that call CheckAccess work on a filled playlist.
    const HRESULT result = TORVOCustomObjectAdapter::CheckAccess();
    if (Succeeded(result))
        Storage()->ContentNeeded();
    return result;
}

void TORVOPlaylistStorageAdapter::Subscribe(bool AValue)
{
    // Makes repeated calls harmless: the adapter is added to the storage once however often true
    // is asked for, and the destructor may pass false even if nobody ever subscribed.
    if (FSubscribed == AValue)
        return;
    FSubscribed = AValue;
    // The storage may be gone by now, for instance when the adapter outlives it. Then only the
    // flag changes and there is nothing to leave.
    if (TORVOPlaylistStorage* storage = Storage()) {
        // The adapter has several interface bases, so a bare conversion to IUnknown would be open
        // to question. Going through IORVOPlaylist both times gives Add and Remove the same
        // pointer, which Remove needs to find the entry.
        IUnknown* self = static_cast<IORVOPlaylist*>(this);
        if (AValue)
            storage->Listeners()->Add(self);
        else
            storage->Listeners()->Remove(self);
    }
}

void TORVOPlaylistStorageAdapter::DoGetValueAsFloat(Integer AID, Double& AValue, HRESULT& AResult)
{
    // The total is scaled as in the groups, by 1000 and in Double, so 1500 reads as 1.5.
    if (AID == 54)
        AValue = Double(Storage()->ContentInfo().Total.Duration) / 1000;
    else
        AResult = E_INVALIDARG;
}

void TORVOPlaylistStorageAdapter::DoGetValueAsInt64(Integer AID, Int64& AValue, HRESULT& AResult)
{
    if (AID == 53)
        AValue = Storage()->ContentInfo().Total.Size;
    else
        AResult = E_INVALIDARG;
}

namespace {
struct TPlaylistSettingsBit {
    Integer ID;
    TORVOPlaylistSettingsFlag Flag;
};
// Property ids that map straight to one settings flag, read and written with the same sense. This
// table is searched first, so an id listed here never reaches the switch of the getter or setter.
constexpr TPlaylistSettingsBit PlaylistSettingsBits[] = {
    {10, psfGroupMode},         {13, psfMergeGroups},       {31, psfShowColumnDuration}, {32, psfShowColumnExpands},
    {33, psfShowColumnMark},    {34, psfShowColumnNumbers}, {35, psfAbsoluteNumeration}, {36, psfShowSecondaryLine},
    {37, psfShowColumnSwitches}};
// Ids answering 1 while the playlist keeps settings of its own.
constexpr TPlaylistSettingsBit PlaylistOwnSettingsBits[] = {
    {11, psfUseGlobalGrouppingSettings}, {20, psfUseGlobalFormattingSettings}, {30, psfUseGlobalLayoutSettings}};

template <size_t N>
const TPlaylistSettingsBit* FindSettingsBit(const TPlaylistSettingsBit (&ABits)[N], Integer AID)
{
    // Null means the id isn't in this table, and the callers then go on to the next table or to
    // their switch. N is deduced, so both tables can differ in length.
    for (const TPlaylistSettingsBit& bit : ABits)
        if (bit.ID == AID)
            return &bit;
    return nullptr;
}
} // namespace

void TORVOPlaylistStorageAdapter::DoGetValueAsInt32(Integer AID, Integer& AValue, HRESULT& AResult)
{
    TORVOPlaylistStorage* storage = Storage();
    TORVOPlaylistSettings* settings = storage->Settings();
    if (const TPlaylistSettingsBit* bit = FindSettingsBit(PlaylistSettingsBits, AID)) {
        AValue = settings->GetFlag(bit->Flag) ? 1 : 0;
        return;
    }
    if (const TPlaylistSettingsBit* bit = FindSettingsBit(PlaylistOwnSettingsBits, AID)) {
        // Turned around, as the flag says "global" while the id asks for "own". With
        // psfUseGlobalGrouppingSettings set, id 11 reads 0; with it cleared, 1.
        AValue = settings->GetFlag(bit->Flag) ? 0 : 1;
        return;
    }
    switch (AID) {
    // Read from CanEdit and reversed, but written through SetReadOnly in the setter, so the two
    // directions don't use the same native member.
    case 2: AValue = storage->CanEdit() ? 0 : 1; break;
    case 50: {
        // The focus may be on a group or on nothing. The cast then gives null and the answer is
        // -1; id 3 returns the focused object itself, groups included.
        auto* item = dynamic_cast<TORVOPlaylistItem*>(storage->FocusedObject());
        AValue = item ? item->AbsoluteIndex() : -1;
        break;
    }
    case 51: AValue = storage->PlaybackCursor(); break;
    case 52: AValue = storage->PlayingItemIndex(); break;
    default: AResult = E_INVALIDARG;
    }
}

void TORVOPlaylistStorageAdapter::DoSetValueAsInt32(Integer AID, Integer AValue, HRESULT& AResult)
{
    TORVOPlaylistStorage* storage = Storage();
    TORVOPlaylistSettings* settings = storage->Settings();
    if (const TPlaylistSettingsBit* bit = FindSettingsBit(PlaylistSettingsBits, AID)) {
        settings->SetFlag(bit->Flag, AValue != 0);
        return;
    }
    if (const TPlaylistSettingsBit* bit = FindSettingsBit(PlaylistOwnSettingsBits, AID)) {
        // The reverse of the getter: writing 1 to id 11 clears the global flag, so the playlist
        // uses its own grouping settings, and writing 0 sets it again.
        settings->SetFlag(bit->Flag, AValue == 0);
        return;
    }
    switch (AID) {
    case 2: storage->SetReadOnly(AValue != 0); break;
    case 50:
        // An index without an item is refused and the focus stays. The -1 that the getter may
        // return is thus no way to clear the focus; a null object under id 3 does that.
        if (TORVOPlaylistItem* item = storage->GetItem(AValue))
            storage->SetFocusedObject(item);
        else
            AResult = E_INVALIDARG;
        break;
    case 51: storage->SetPlaybackCursor(AValue); break;
    case 52: storage->SetPlayingItemIndex(AValue); break;
    default: AResult = E_INVALIDARG;
    }
}

TComPtr<IUnknown> TORVOPlaylistStorageAdapter::DoGetValueAsObject(Integer AID)
{
    TORVOPlaylistStorage* storage = Storage();
    TORVOPlaylistSettings* settings = storage->Settings();
    switch (AID) {
    case 1: return PlaylistAdapterString(storage->Name());
    case 3: {
        TObject* focused = storage->FocusedObject();
        // Both kinds can have the focus and each has its own Get overload, so the concrete type
        // has to be found before the adapter is asked for.
        if (auto* group = dynamic_cast<TORVOPlaylistGroup*>(focused))
            return TComPtr<IUnknown>(TORVOPlaylistAdapters::Get(group).Get());
        if (auto* item = dynamic_cast<TORVOPlaylistItem*>(focused))
            return TComPtr<IUnknown>(TORVOPlaylistAdapters::Get(item).Get());
        return nullptr;
    }
    case 4: return PlaylistAdapterString(storage->ID());
    case 12: return PlaylistAdapterString(settings->GroupFormatLine());
    case 21: return PlaylistAdapterString(settings->FormatMainLine());
    case 22: return PlaylistAdapterString(settings->FormatSecondLine());
    case 60: {
        // Preimage() may be empty or not of the expected class; the cast then gives null and the
        // answer is nil. soReference leaves the preimage in the hands of the playlist.
        auto* preimage = dynamic_cast<TORVOPlaylistCustomPreimage*>(storage->Preimage());
        return preimage ? TComPtr<IUnknown>(TORVOPlaylistAdapters::Get(preimage, soReference).Get()) : nullptr;
    }
    default: return nullptr;
    }
}

void TORVOPlaylistStorageAdapter::DoSetValueAsObject(Integer AID, IUnknown* AValue, HRESULT& AResult)
{
    TORVOPlaylistStorage* storage = Storage();
    TORVOPlaylistSettings* settings = storage->Settings();
    UnicodeString text;
    switch (AID) {
    case 1:
        if (ExtractStringEx(AValue, text, AResult))
            storage->SetName(text);
        break;
    case 3: {
        TObject* target = nullptr;
        // The type asked for is TObject because an item and a group are both welcome; the casts
        // below sort them out.
        if (!ExtractObject(AValue, TObject::StaticClass(), target, true, AResult))
            break;
        auto* item = dynamic_cast<TORVOPlaylistItem*>(target);
        auto* group = dynamic_cast<TORVOPlaylistGroup*>(target);
        // A null target skips the ownership test and clears the focus. Anything else must be an
        // item or a group of this very playlist; an object of another kind leaves both casts null
        // and is refused too.
        if (target && !(item && item->Storage() == storage) && !(group && group->Storage() == storage))
            AResult = E_INVALIDARG; // not of this playlist
        else
            storage->SetFocusedObject(target);
        break;
    }
    case 12:
        if (ExtractStringEx(AValue, text, AResult))
            settings->SetGroupFormatLine(text);
        break;
    case 21:
        if (ExtractStringEx(AValue, text, AResult))
            settings->SetFormatMainLine(text);
        break;
    case 22:
        if (ExtractStringEx(AValue, text, AResult))
            settings->SetFormatSecondLine(text);
        break;
    case 60: SetPreimage(AValue, AResult); break;
    default: AResult = E_INVALIDARG;
    }
}

void TORVOPlaylistStorageAdapter::SetPreimage(IUnknown* AValue, HRESULT& AResult)
{
    // Accepts four forms in turn: null removes the preimage, an adapter of the program's own is
    // copied, a plug-in's implementation is wrapped, and a string is taken as a file or folder.
    // The order matters, since an own adapter also supports IORVOPlaylistPreimage and would
    // otherwise be wrapped as if it were foreign.
    TORVOPlaylistStorage* storage = Storage();
    if (!AValue) {
        storage->SetPreimage(nullptr);
        return;
    }
    TComPtr<IORVOPlaylistPreimage> preimage;
    if (Supports(AValue, preimage)) {
        TComPtr<IORVOCoreClassAdapter> own;
        if (Supports(AValue, own)) {
            // One of ours: the playlist gets a copy, the plug-in keeps its adapter.
            TObject* native = nullptr;
            if (!ExtractObject(AValue, TORVOPlaylistCustomPreimage::StaticClass(), native, false, AResult))
                return; // gone (E_HANDLE) or not a preimage
            TORVOPlaylistCustomPreimage* copy = static_cast<TORVOPlaylistCustomPreimage*>(native)->Clone();
            // Checked before SetPreimage, so a failed copy leaves the current preimage in place;
            // passing the null on would remove it.
            if (!copy) {
                AResult = E_UNEXPECTED;
                return;
            }
            storage->SetPreimage(copy);
            return;
        }
        // The wrapper stands for the plug-in's object inside the playlist.
        // TORVOPlaylistAdapters::Get later undoes this and returns the plug-in's own handle.
        storage->SetPreimage(New<TORVOPlaylistPluginBasedPreimage>(preimage.Get()));
        return;
    }
    UnicodeString folder;
    // This extraction has no result parameter, so an object that is neither a preimage nor a
    // string falls through to E_INVALIDARG at the end.
    if (ExtractString(AValue, folder)) {
        storage->SetPreimageAsFile(folder);
        return;
    }
    AResult = E_INVALIDARG;
}

HRESULT TORVOPlaylistStorageAdapter::AddFiles(TNUXStringList* AFiles, Integer AFlags, Integer AInsertIndex)
{
    // AddToList drops objects it can't use without an error, so an empty list may also mean that
    // nothing passed in was usable. Both cases answer E_INVALIDARG.
    if (AFiles->Count() == 0)
        return E_INVALIDARG;
    TORVOFileManagerExpandAttributes attributes;
    attributes.Add(u"Recursive", true);
    attributes.Add(u"SortChildren", true);
    // The plug-in flags switch things off, the attributes switch them on, hence the == 0. With
    // AFlags 0 extensions are checked and containers expanded; PlaylistAddNoExtCheck alone turns
    // only the first to false.
    attributes.Add(u"CheckExt", (AFlags & PlaylistAddNoExtCheck) == 0);
    attributes.Add(u"fmaExpandContainers", (AFlags & PlaylistAddNoContainers) == 0);
    // Without a file manager there is no list of known formats to ask, and the attribute is left
    // out instead of being set empty.
    if (FileManagerAssigned())
        attributes.Add(u"ScanForExts", FileManagerInstance()->KnownFormats()->GetExts({ffcAudio, ffcCompactDisk}));
    TORVOPlaylistStorageAddingOptions options;
    if (AFlags & PlaylistAddNoThreading)
        options.Include(psaoNoThreading);
    return Storage()->Add(AFiles, options, &attributes, AInsertIndex, 0) ? S_OK : E_FAIL;
}

HRESULT TORVOPlaylistStorageAdapter::Add(IUnknown* AObject, Integer AFlags, Integer AInsertIndex)
{
    return PlaylistCall(CheckAccess(), [&] {
        TNUXStringList files;
        // The overload for single objects is chosen here and the one for lists in AddList; after
        // that both share AddFiles, so the flags mean the same in either.
        TORVOPlaylistStorageAdapterHelper::AddToList(&files, AObject, AFlags);
        return AddFiles(&files, AFlags, AInsertIndex);
    });
}

HRESULT TORVOPlaylistStorageAdapter::AddList(IORVOObjectList* AObjects, Integer AFlags, Integer AInsertIndex)
{
    return PlaylistCall(CheckAccess(), [&] {
        TNUXStringList files;
        TORVOPlaylistStorageAdapterHelper::AddToList(&files, AObjects, AFlags);
        return AddFiles(&files, AFlags, AInsertIndex);
    });
}

HRESULT TORVOPlaylistStorageAdapter::Delete(IORVOPlaylistItem* AItem)
{
    return PlaylistCall(CheckAccess(), [&] {
        HRESULT result = S_OK;
        TObject* item = nullptr;
        if (!ExtractObject(AItem, TORVOPlaylistItem::StaticClass(), item, false, result))
            return result;
        // An entry of another playlist is refused, since the deletion below is carried out by this
        // storage.
        if (static_cast<TORVOPlaylistItem*>(item)->Storage() != Storage())
            return E_INVALIDARG;
        Storage()->DeleteItem(static_cast<TORVOPlaylistItem*>(item), false);
        return S_OK;
    });
}

HRESULT TORVOPlaylistStorageAdapter::Delete2(Integer AIndex)
{
    return PlaylistCall(CheckAccess(), [&] {
        TORVOPlaylistItem* item = Storage()->GetItem(AIndex);
        if (!item)
            return E_INVALIDARG;
        Storage()->DeleteItem(item, false);
        return S_OK;
    });
}

HRESULT TORVOPlaylistStorageAdapter::Delete3(Integer AFlags, TORVOPlaylistFilterProc AFilterProc, void* AUserData)
{
    return PlaylistCall(CheckAccess(), [&] {
        if (!AFilterProc)
            return E_INVALIDARG;
        // -1 stands for the default, which is 1. It has to be replaced before the bits are read:
        // -1 has all bits set, so the bit tests below would see 3 instead.
        if (AFlags == -1)
            AFlags = 1;
        TORVOPlaylistStorageDeletionHelper helper{AFilterProc, AUserData};
        // Bit 1 is passed on as it is, bit 2 reversed: flags 1 give true and true, 3 give true and
        // false, 0 gives false and true. The file name handed to the predicate is dropped, as the
        // plug-in only gets the item.
        Storage()->Delete([&](const UnicodeString&, TORVOPlaylistItem* AItem) { return helper.ProcessItem(AItem); },
                          (AFlags & 1) != 0, (AFlags & 2) == 0);
        return S_OK;
    });
}

HRESULT TORVOPlaylistStorageAdapter::DeleteAll()
{
    return PlaylistCall(CheckAccess(), [&] {
        Storage()->DeleteAll();
        return S_OK;
    });
}

HRESULT TORVOPlaylistStorageAdapter::Sort(Integer AMode)
{
    return PlaylistCall(CheckAccess(), [&] {
        TORVOPlaylistStorage* storage = Storage();
        switch (AMode) {
        // Modes 1 and 4 lead to the same sort by artist. An unknown mode is refused before the
        // playlist is touched.
        case 1:
        case 4: storage->SortByArtist(); break;
        case 2: storage->SortByFileName(); break;
        case 3: storage->SortByDuration(); break;
        case 5: storage->SortInvert(); break;
        case 6: storage->SortRandomize(); break;
        default: return E_INVALIDARG;
        }
        return S_OK;
    });
}

HRESULT TORVOPlaylistStorageAdapter::Sort2(IORVOString* ATemplate)
{
    return PlaylistCall(CheckAccess(), [&] {
        if (!ATemplate)
            return E_INVALIDARG;
        Storage()->SortByTemplate(IORVOStringToString(ATemplate));
        return S_OK;
    });
}

HRESULT TORVOPlaylistStorageAdapter::Sort3(TORVOPlaylistCompareProc ACompareProc, void* AUserData)
{
    return PlaylistCall(CheckAccess(), [&] {
        if (!ACompareProc)
            return E_INVALIDARG;
        // Carries the plug-in's function and its data through the single pointer that Sort passes
        // to CompareItems. It lives on the stack, so nothing may keep that pointer after Sort
        // returns.
        TORVOPlaylistStorageComparingHelper helper{ACompareProc, AUserData};
        Storage()->Sort(&TORVOPlaylistStorageComparingHelper::CompareItems, &helper);
        return S_OK;
    });
}

HRESULT TORVOPlaylistStorageAdapter::StorageBeginUpdate()
{
    return PlaylistCall(CheckAccess(), [&] {
        Storage()->BeginUpdate();
        return S_OK;
    });
}

HRESULT TORVOPlaylistStorageAdapter::StorageEndUpdate()
{
    return PlaylistCall(CheckAccess(), [&] {
        Storage()->EndUpdate();
        return S_OK;
    });
}

HRESULT TORVOPlaylistStorageAdapter::Close(Integer AMode)
{
    return PlaylistCall(CheckAccess(), [&] {
        // Only 1 and 2 pick a mode of their own. Any other number, unknown ones included, means
        // cmDefault and is not an error.
        const TORVOPlaylistClosingMode mode = AMode == 1 ? cmRemove : AMode == 2 ? cmUnload : cmDefault;
        PlaylistControllerInstance()->CloseStorage(Storage(), mode);
        return S_OK;
    });
}

HRESULT TORVOPlaylistStorageAdapter::GetFiles(Integer AFlags, IORVOObjectList** AList)
{
    if (!AList)
        return E_POINTER;
    *AList = nullptr;
    return PlaylistCall(CheckAccess(), [&] {
        TORVOPlaylistGetFilesOptions options;
        if (AFlags & PlaylistFilesSelected)
            options.Include(gfoSelected);
        if (AFlags & PlaylistFilesVisible)
            options.Include(gfoVisible);
        if (AFlags & PlaylistFilesCollapseVirtual)
            options.Include(gfoCollapseVirtualFiles);
        auto* files = New<TNUXStringList>();
        TComPtr<IORVOObjectList> list(static_cast<IORVOObjectList*>(New<TORVOStringListAdapter>(files)));
        Storage()->GetFiles(files, options);
        *AList = list.Detach();
        return S_OK;
    });
}

HRESULT TORVOPlaylistStorageAdapter::MergeGroup(IORVOPlaylistGroup* AGroup)
{
    return PlaylistCall(CheckAccess(), [&] {
        HRESULT result = S_OK;
        TObject* group = nullptr;
        if (!ExtractObject(AGroup, TORVOPlaylistGroup::StaticClass(), group, true, result))
            return result;
        Storage()->MergeGroup(static_cast<TORVOPlaylistGroup*>(group));
        return S_OK;
    });
}

HRESULT TORVOPlaylistStorageAdapter::ReloadFromPreimage()
{
    return PlaylistCall(CheckAccess(), [&] {
        Storage()->ReloadFromPreimage();
        return S_OK;
    });
}

HRESULT TORVOPlaylistStorageAdapter::ReloadInfo(Integer AFlags)
{
    return PlaylistCall(CheckAccess(), [&] {
        // -1 means the default, a full reload, and must be replaced first: its bit 2 is set and
        // would lead to ScanSelected.
        if (AFlags == -1)
            AFlags = 1;
        // Bit 2 wins over bit 1, so flags 3 scan only the selected entries. Flags 1 reload
        // everything and 0 gives the smart scan.
        if (AFlags & 2)
            Storage()->ScanSelected();
        else
            Storage()->Scan((AFlags & 1) ? pssmReloadAll : pssmSmart);
        return S_OK;
    });
}

HRESULT TORVOPlaylistStorageAdapter::GetItem(Integer AIndex, const TGUID& IID, void** AObject)
{
    if (!AObject)
        return E_POINTER;
    *AObject = nullptr;
    return PlaylistCall(CheckAccess(), [&] {
        TORVOPlaylistItem* item = Storage()->GetItem(AIndex);
        // The range isn't tested here as in GetGroup; a null from the storage's GetItem is what
        // marks a bad index.
        return item ? PlaylistQueryAdapter(TORVOPlaylistAdapters::Get(item).Get(), IID, AObject) : E_INVALIDARG;
    });
}

Integer TORVOPlaylistStorageAdapter::GetItemCount()
{
    return Succeeded(CheckAccess()) ? Storage()->ItemsCount() : 0;
}

HRESULT TORVOPlaylistStorageAdapter::GetGroup(Integer AIndex, const TGUID& IID, void** AObject)
{
    if (!AObject)
        return E_POINTER;
    *AObject = nullptr;
    return PlaylistCall(CheckAccess(), [&] {
        TORVOPlaylistGroups* groups = Storage()->Groups();
        if (AIndex < 0 || AIndex >= groups->Count())
            return E_INVALIDARG;
        return PlaylistQueryAdapter(TORVOPlaylistAdapters::Get(groups->Items(AIndex)).Get(), IID, AObject);
    });
}

Integer TORVOPlaylistStorageAdapter::GetGroupCount()
{
    return Succeeded(CheckAccess()) ? Storage()->Groups()->Count() : 0;
}

HRESULT TORVOPlaylistStorageAdapter::ListenerAdd(IUnknown* AListener)
{
    return Guarded([&] {
        // CheckAccess is not used here, so a listener can be added from another thread. The
        // content is loaded only on the main thread, and only while the storage still exists.
        if (Storage() && IsMainThread())
            Storage()->ContentNeeded();
        // The adapter listens to the storage only while it has listeners of its own, so the first
        // one switches the subscription on and the last one to leave switches it off in
        // ListenerRemove.
        if (FListeners->Count() == 0)
            Subscribe(true);
        FListeners->Add(AListener);
        return S_OK;
    });
}

HRESULT TORVOPlaylistStorageAdapter::ListenerRemove(IUnknown* AListener)
{
    return Guarded([&] {
        FListeners->Remove(AListener);
        // This may also run for a listener that was never added to an empty list; the flag in
        // Subscribe then makes the call do nothing.
        if (FListeners->Count() == 0)
            Subscribe(false);
        return S_OK;
    });
}

void TORVOPlaylistStorageAdapter::StorageActivated(TORVOPlaylistStorage*)
{
    FListeners->Enum<IORVOPlaylistListener>([](IORVOPlaylistListener* AListener) { AListener->PlaylistActivated(); });
}

void TORVOPlaylistStorageAdapter::StorageChanged(TORVOPlaylistStorage* AStorage, TORVOPlaylistStorageChanges AChanges,
                                                 NativeInt)
{
    // Changes of other storages are dropped, so plug-in listeners hear only about the playlist
    // they registered with.
    if (AStorage != Storage())
        return;
    const Integer flags = PlaylistChangesToPluginFlags(AChanges);
    if (flags != 0)
        FListeners->Enum<IORVOPlaylistListener>(
            [flags](IORVOPlaylistListener* AListener) { AListener->PlaylistChanged(flags); });
}

void TORVOPlaylistStorageAdapter::StorageRemoved(TORVOPlaylistStorage*)
{
    FListeners->Enum<IORVOPlaylistListener>([](IORVOPlaylistListener* AListener) { AListener->PlaylistRemoved(); });
}

void TORVOPlaylistStorageAdapter::StorageScanningBegin(TORVOPlaylistStorage*)
{
    FListeners->Enum<IORVOPlaylistListener2>([](IORVOPlaylistListener2* AListener) { AListener->ScanningBegin(); });
}

void TORVOPlaylistStorageAdapter::StorageScanningProgress(TORVOPlaylistStorage* AStorage)
{
    // Read once before the loop, so the listeners of one event all get the same value even if the
    // scan moves on meanwhile.
    const Double progress = AStorage->ScanningProgressValue();
    FListeners->Enum<IORVOPlaylistListener2>(
        [progress](IORVOPlaylistListener2* AListener) { AListener->ScanningProgress(progress); });
}

void TORVOPlaylistStorageAdapter::StorageScanningEnd(TORVOPlaylistStorage*, bool AHasChanges, bool ACanceled)
{
    FListeners->Enum<IORVOPlaylistListener2>([&](IORVOPlaylistListener2* AListener) {
        // True is passed as -1 and false as 0, unlike the 1 and 0 of the integer properties.
        // Listeners should test for nonzero.
        AListener->ScanningEnd(AHasChanges ? -1 : 0, ACanceled ? -1 : 0);
    });
}

// --- Helpers --------------------------------------------------------------------------------

Integer TORVOPlaylistStorageComparingHelper::CompareItems(TORVOPlaylistItem* AItem1, TORVOPlaylistItem* AItem2,
                                                          void* AData)
{
    auto* helper = static_cast<TORVOPlaylistStorageComparingHelper*>(AData);
    // The adapters are temporaries that last until the call returns. The callback may use both
    // pointers during the comparison but has to add a reference to keep one longer.
    return helper->Proc(TORVOPlaylistAdapters::Get(AItem1).Get(), TORVOPlaylistAdapters::Get(AItem2).Get(),
                        helper->UserData);
}

bool TORVOPlaylistStorageDeletionHelper::ProcessItem(TORVOPlaylistItem* AItem1) const
{
    // Any nonzero answer counts as true, so -1 and 1 do the same. The adapter is again held only
    // for the length of the call.
    return Proc(TORVOPlaylistAdapters::Get(AItem1).Get(), UserData) != 0;
}

void TORVOPlaylistStorageAdapterHelper::AddToList(TNUXStringList* AList, TKUBCustomFileInfo* AFileInfo)
{
    auto* copy = New<TKUBFileInfo>();
    TComPtr<IKUBFileInfo> keeper(New<TKUBFileInfoKeeper>(copy));
    // The list gets a copy, so later changes to the caller's information don't reach it. The copy
    // has to be filled before the next line, which takes the file name from it.
    copy->Assign(AFileInfo);
    AList->Add(copy->FileName(), nullptr, keeper.Get());
}

void TORVOPlaylistStorageAdapterHelper::AddToList(TNUXStringList* AList, IUnknown* AObject, Integer AFlags)
{
    if (!AObject)
        return;
    // The flag decides what is accepted: with it only objects carrying file information, without
    // it only strings. Anything else, or information without data, is skipped in silence.
    if (AFlags & PlaylistAddFileInfos) {
        TComPtr<IKUBFileInfo> info;
        if (Supports(AObject, info) && info->GetData())
            AddToList(AList, info->GetData());
        return;
    }
    TComPtr<IORVOString> text;
    if (Supports(AObject, text))
        AList->Add(IORVOStringToString(text.Get()));
}

void TORVOPlaylistStorageAdapterHelper::AddToList(TNUXStringList* AList, IORVOObjectList* AObjects, Integer AFlags)
{
    if (!AObjects)
        return;
    const Integer count = AObjects->GetCount();
    // Reserves room for the full count, although skipped objects may leave the list shorter.
    AList->SetCapacity(count);
    for (Integer i = 0; i < count; ++i) {
        void* raw = nullptr;
        // One object that can't be fetched doesn't stop the rest; it is left out and the loop goes
        // on.
        if (Failed(AObjects->GetObject(i, IUnknown::IID, &raw)) || !raw)
            continue;
        TComPtr<IUnknown> object;
        // GetObject already returned a counted reference, so it is taken over with Attach.
        // Assigning it the usual way would count it twice and leak the object.
        object.Attach(static_cast<IUnknown*>(raw));
        AddToList(AList, object.Get(), AFlags);
    }
}

// --- Preimages ------------------------------------------------------------------------------

TORVOPlaylistCustomAutoSyncPreimage* TORVOPlaylistPreimageAdapter::AutoSync() const
{
    // Null for a preimage without the separate automatic sync settings. The property methods use
    // this to decide whether ids 2 and 5 are open.
    return dynamic_cast<TORVOPlaylistCustomAutoSyncPreimage*>(Preimage());
}

HRESULT TORVOPlaylistPreimageAdapter::DoReset()
{
    // Clears only what all preimages share. Derived adapters reset their own fields first and then
    // call this.
    Preimage()->SetSortTemplate(UnicodeString());
    return S_OK;
}

void TORVOPlaylistPreimageAdapter::DoGetValueAsInt32(Integer AID, Integer& AValue, HRESULT& AResult)
{
    TORVOPlaylistCustomAutoSyncPreimage* autoSync = AutoSync();
    switch (AID) {
    // Without separate settings the general IsAutoSync answers instead, so id 2 can be read for
    // any preimage. Id 5 has no such substitute and fails.
    case 2: AValue = (autoSync ? autoSync->AutoSyncOnChanges() : Preimage()->IsAutoSync()) ? 1 : 0; break;
    case 3: AValue = 1; break;
    case 5:
        if (autoSync)
            AValue = autoSync->AutoSyncOnStartup() ? 1 : 0;
        else
            AResult = E_INVALIDARG;
        break;
    default: AResult = E_INVALIDARG;
    }
}

void TORVOPlaylistPreimageAdapter::DoSetValueAsInt32(Integer AID, Integer AValue, HRESULT& AResult)
{
    TORVOPlaylistCustomAutoSyncPreimage* autoSync = AutoSync();
    // Both conditions are settled up front, so past this point autoSync is valid and the id is 2
    // or 5. Id 2 may thus be readable on a preimage that refuses to have it set.
    if (!autoSync || (AID != 2 && AID != 5)) {
        AResult = E_INVALIDARG;
        return;
    }
    if (AID == 2)
        autoSync->SetAutoSyncOnChanges(AValue != 0);
    else
        autoSync->SetAutoSyncOnStartup(AValue != 0);
}

TComPtr<IUnknown> TORVOPlaylistPreimageAdapter::DoGetValueAsObject(Integer AID)
{
    switch (AID) {
    case 1: return PlaylistAdapterString(Preimage()->FactoryID());
    case 4: return PlaylistAdapterString(Preimage()->SortTemplate());
    default: return nullptr;
    }
}

void TORVOPlaylistPreimageAdapter::DoSetValueAsObject(Integer AID, IUnknown* AValue, HRESULT& AResult)
{
    UnicodeString text;
    // The sort template is the only object property that can be set here; the factory id (1) is
    // read-only.
    if (AID != 4) {
        AResult = E_INVALIDARG;
        return;
    }
    if (ExtractStringEx(AValue, text, AResult))
        Preimage()->SetSortTemplate(text);
}

HRESULT TORVOPlaylistPreimageAdapter::ConfigLoad(IORVOStream* AStream)
{
    return PlaylistCall(CheckAccess(), [&] {
        TORVOStreamWrapper stream(AStream);
        return TORVOPlaylistPreimageRepository::Load(Preimage(), &stream) ? S_OK : E_FAIL;
    });
}

HRESULT TORVOPlaylistPreimageAdapter::ConfigSave(IORVOStream* AStream)
{
    return PlaylistCall(CheckAccess(), [&] {
        TORVOStreamWrapper stream(AStream);
        TORVOPlaylistPreimageRepository::Save(Preimage(), &stream);
        return S_OK;
    });
}

HRESULT TORVOPlaylistPreimageAdapter::ExecuteDialog(HWND AOwnerWndHandle)
{
    // A false from the dialog comes back as E_FAIL, so the caller can't tell its reason from the
    // code alone.
    return PlaylistCall(CheckAccess(), [&] { return Preimage()->ExecuteDialog(AOwnerWndHandle) ? S_OK : E_FAIL; });
}

TORVOPlaylistFoldersPreimage* TORVOPlaylistPreimageFoldersAdapter::Component() const
{
    // The cast is unchecked and relies on Register, which ties this adapter to
    // TORVOPlaylistFoldersPreimage. Registering it for another class would break it.
    return static_cast<TORVOPlaylistFoldersPreimage*>(FObjectRef);
}

void TORVOPlaylistPreimageFoldersAdapter::Register()
{
    TORVOCoreAdaptersMap::Register<TORVOPlaylistPreimageFoldersAdapter>(TORVOPlaylistFoldersPreimage::StaticClass());
}

HRESULT TORVOPlaylistPreimageFoldersAdapter::DoReset()
{
    // Empties the folder list and switches off both kinds of automatic sync, then leaves the
    // shared sort template to the base.
    Component()->Paths()->Clear();
    Component()->SetAutoSyncOnChanges(false);
    Component()->SetAutoSyncOnStartup(false);
    return TORVOPlaylistPreimageAdapter::DoReset();
}

HRESULT TORVOPlaylistPreimageFoldersAdapter::ItemsAdd(IORVOString* APath, Integer ARecursive)
{
    return PlaylistCall(CheckAccess(), [&] {
        Component()->Paths()->Add(IORVOStringToString(APath), ARecursive != 0);
        return S_OK;
    });
}

HRESULT TORVOPlaylistPreimageFoldersAdapter::ItemsDelete(Integer AIndex)
{
    return PlaylistCall(CheckAccess(), [&] {
        TNUXShellTreePaths* paths = Component()->Paths();
        // The exception doesn't reach the plug-in: PlaylistCall turns it into E_UNEXPECTED.
        // ItemsGet answers a bad index with E_INVALIDARG instead.
        if (AIndex < 0 || AIndex >= paths->Count())
            throw EListError(u"List index out of bounds");
        paths->Delete(AIndex);
        return S_OK;
    });
}

HRESULT TORVOPlaylistPreimageFoldersAdapter::ItemsDeleteAll()
{
    return PlaylistCall(CheckAccess(), [&] {
        Component()->Paths()->Clear();
        return S_OK;
    });
}

HRESULT TORVOPlaylistPreimageFoldersAdapter::ItemsGet(Integer AIndex, IORVOString** APath, Integer* ARecursive)
{
    // Both outputs are required and both are cleared before the access check, so a failed call
    // leaves null and 0.
    if (!APath || !ARecursive)
        return E_POINTER;
    *APath = nullptr;
    *ARecursive = 0;
    return PlaylistCall(CheckAccess(), [&] {
        TNUXShellTreePaths* paths = Component()->Paths();
        if (AIndex < 0 || AIndex >= paths->Count())
            return E_INVALIDARG;
        *APath = ORVOString(paths->Paths(AIndex)).Detach();
        *ARecursive = paths->Recursive(AIndex) ? -1 : 0;
        return S_OK;
    });
}

Integer TORVOPlaylistPreimageFoldersAdapter::ItemsGetCount()
{
    // Lost access gives -1 here, which differs from an empty list, while the item and group counts
    // of a playlist answer 0.
    return Succeeded(CheckAccess()) ? Component()->Paths()->Count() : -1;
}

TORVOPlaylistBasedPreimage* TORVOPlaylistBasedPreimageAdapter::Component() const
{
    return static_cast<TORVOPlaylistBasedPreimage*>(FObjectRef);
}

void TORVOPlaylistBasedPreimageAdapter::Register()
{
    TORVOCoreAdaptersMap::Register<TORVOPlaylistBasedPreimageAdapter>(TORVOPlaylistBasedPreimage::StaticClass());
}

HRESULT TORVOPlaylistBasedPreimageAdapter::DoReset()
{
    Component()->SetFileURI(UnicodeString());
    Component()->SetAutoSyncOnStartup(false);
    return TORVOPlaylistPreimageAdapter::DoReset();
}

TComPtr<IUnknown> TORVOPlaylistBasedPreimageAdapter::DoGetValueAsObject(Integer AID)
{
    // Only id 100 belongs to this class; the rest goes to the base, so the factory id and the sort
    // template stay reachable.
    if (AID == 100)
        return PlaylistAdapterString(Component()->FileURI());
    return TORVOPlaylistPreimageAdapter::DoGetValueAsObject(AID);
}

void TORVOPlaylistBasedPreimageAdapter::DoSetValueAsObject(Integer AID, IUnknown* AValue, HRESULT& AResult)
{
    UnicodeString text;
    // Mirrors the getter: other ids pass to the base, which accepts the sort template and refuses
    // the rest.
    if (AID != 100) {
        TORVOPlaylistPreimageAdapter::DoSetValueAsObject(AID, AValue, AResult);
        return;
    }
    if (ExtractStringEx(AValue, text, AResult))
        Component()->SetFileURI(text);
}

// --- Factories ------------------------------------------------------------------------------

HRESULT TORVOPlaylistPreimageFactoryAdapter::CreatePreimage(IORVOPlaylistPreimage** APreimage)
{
    if (!APreimage)
        return E_POINTER;
    *APreimage = nullptr;
    return Guarded([&] {
        // The preimage is new and belongs to no playlist, so soOwned makes the adapter responsible
        // for it. Elsewhere in this code the adapters only refer to objects that the playlist
        // owns.
        TComPtr<IORVOPlaylistPreimage> preimage = TORVOPlaylistAdapters::Get(FFactory->CreatePreimage(), soOwned);
        *APreimage = preimage.Detach();
        // Null here means that the factory made nothing or that no adapter was found for its
        // class.
        return *APreimage ? S_OK : E_FAIL;
    });
}

HRESULT TORVOPlaylistPreimageFactoryAdapter::GetID(IORVOString** AID)
{
    if (!AID)
        return E_POINTER;
    return Guarded([&] {
        *AID = ORVOString(FFactory->GetID()).Detach();
        return S_OK;
    });
}

HRESULT TORVOPlaylistPreimageFactoryAdapter::GetName(IORVOString** AName)
{
    if (!AName)
        return E_POINTER;
    return Guarded([&] {
        *AName = ORVOString(FFactory->GetName()).Detach();
        return S_OK;
    });
}

Integer TORVOPlaylistPreimageFactoryAdapter::IsContextDependent() { return FFactory->IsContextDependent() ? 1 : 0; }

// --- Handing out ------------------------------------------------------------------------------

TComPtr<IORVOExtensionPlaylistPreimageFactory> TORVOPlaylistAdapters::Get(TORVOPlaylistPreimageFactory* AFactory)
{
    if (!AFactory)
        return nullptr;
    // Factory adapters don't come from the map: each call makes a new one, so two calls for the
    // same factory give different objects. That is also why the class isn't registered below.
    return TComPtr<IORVOExtensionPlaylistPreimageFactory>(
        static_cast<IORVOExtensionPlaylistPreimageFactory*>(New<TORVOPlaylistPreimageFactoryAdapter>(AFactory)));
}

TComPtr<IORVOPlaylistGroup> TORVOPlaylistAdapters::Get(TORVOPlaylistGroup* AGroup)
{
    return PlaylistMapAdapter<IORVOPlaylistGroup>(AGroup);
}

TComPtr<IORVOPlaylistItem> TORVOPlaylistAdapters::Get(TORVOPlaylistItem* AItem)
{
    return PlaylistMapAdapter<IORVOPlaylistItem>(AItem);
}

TComPtr<IORVOPlaylistPreimage> TORVOPlaylistAdapters::Get(TORVOPlaylistCustomPreimage* APreimage,
                                                          TStreamOwnership AOwnership)
{
    if (!APreimage)
        return nullptr;
    // A preimage that came from a plug-in goes back as the plug-in's own object, not wrapped a
    // second time. The ownership argument plays no part on this path.
    if (auto* plugin = dynamic_cast<TORVOPlaylistPluginBasedPreimage*>(APreimage))
        return TComPtr<IORVOPlaylistPreimage>(plugin->Handle());
    return PlaylistMapAdapter<IORVOPlaylistPreimage>(APreimage, AOwnership);
}

TComPtr<IORVOPlaylist> TORVOPlaylistAdapters::Get(TORVOPlaylistStorage* AStorage)
{
    return PlaylistMapAdapter<IORVOPlaylist>(AStorage);
}

const TUnit ORVOPlaylistsAdaptersUnit{"ORVO.Playlists.Adapters", [] {
    // Links each native class to the adapter the map makes for it. A new adapter class that Get
    // should find through the map needs its line here.
    TORVOCoreAdaptersMap::Register<TORVOPlaylistGroupAdapter>(TORVOPlaylistGroup::StaticClass());
    TORVOCoreAdaptersMap::Register<TORVOPlaylistItemAdapter>(TORVOPlaylistItem::StaticClass());
    TORVOCoreAdaptersMap::Register<TORVOPlaylistStorageAdapter>(TORVOPlaylistStorage::StaticClass());
    TORVOPlaylistPreimageFoldersAdapter::Register();
    TORVOPlaylistBasedPreimageAdapter::Register();
}, nullptr};
