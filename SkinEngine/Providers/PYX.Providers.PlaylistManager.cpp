/*
 * Lets skin tab controls show and drive the playlists of the playlist controller, and offers the
 * active playlist's name and the single-playlist mode as bound values. A sheet is simply a
 * playlist storage passed as TObject. Requests from a tab control first turn the sheet back into a
 * live storage through SheetStorage, then act on the controller. Changes come back the other way:
 * the services listen to the controller and tell the tab clients or a pin. Listening lasts from a
 * service's constructor to its destructor, so the controller must outlive the provider.
 */
#include "SkinEngine/Providers/PYX.Providers.PlaylistManager.h"

#include "Core/ORVO.Core.h"
#include "Playlists/ORVO.Playlists.Formats.h"
#include "Playlists/ORVO.Playlists.Module.h"
#include "Playlists/ORVO.Playlists.Storage.Helpers.h"
#include "platform/classes/Strings.h"
#include "platform/os/Locale.h"
#include "platform/vcl/Forms.h"

namespace {
TPYXProviderPlaylistManager* GPlaylistManagerProvider = nullptr;

// A null list counts as empty, and the names are added in the order they were dropped.
void DroppedFiles(TStrings* AFiles, TNUXStringList& AList)
{
    for (Integer i = 0; AFiles && i < AFiles->Count(); ++i)
        AList.Add(AFiles->Strings(i));
}

// Files dragged out of one of our own playlist views.
bool DragFromOwnView() { return PlaylistControllerInstance()->ActiveDragDropSource() != nullptr; }
} // namespace

IMPLEMENT_CLASS(TPYXProviderPlaylistManager)
IMPLEMENT_CLASS(TPYXProviderPlaylistManagerCustomService,
                [](TClassBuilder<TPYXProviderPlaylistManagerCustomService>& c) {
                    c.Implements<IORVOPlaylistControllerListener>();
                })
IMPLEMENT_CLASS(TPYXProviderPlaylistManagerServiceTabControl,
                [](TClassBuilder<TPYXProviderPlaylistManagerServiceTabControl>& c) {
                    // This class descends from the tab-control base, not from the custom service
                    // above, so it lists the controller listener itself and also registers and
                    // removes itself.
                    c.Implements<IORVOPlaylistControllerListener>();
                    c.Implements<IORVOPlaylistStorageContainerListener>();
                    c.Implements<IORVOPlaylistStorageContainerListener2>();
                })
IMPLEMENT_CLASS(TPYXProviderPlaylistManagerServiceActivePlaylistName,
                [](TClassBuilder<TPYXProviderPlaylistManagerServiceActivePlaylistName>& c) {
                    c.Implements<IPYXBindingServiceDataText>();
                    c.Implements<IORVOPlaylistStorageContainerListener>();
                })
IMPLEMENT_CLASS(TPYXProviderPlaylistManagerServiceSingleMode,
                [](TClassBuilder<TPYXProviderPlaylistManagerServiceSingleMode>& c) {
                    c.Implements<IPYXBindingServiceDataBoolean>();
                })

const TUnit PYXProvidersPlaylistManagerUnit{
    "PYX.Providers.PlaylistManager",
    [] {
        // The provider is not created at once: its services use the playlist controller in their
        // constructors, so creation is left to the core's dependency mechanism.
        CoreInstance()->RegisterDependency(&TPYXProviderPlaylistManager::Register,
                                           &TPYXProviderPlaylistManager::Unregister);
    },
    [] {
        // The core may already be gone at shutdown, hence the test before the callback is
        // withdrawn.
        if (TORVOCore* core = CoreInstance())
            core->UnregisterDependency(&TPYXProviderPlaylistManager::Unregister);
        // Also when the core never ran its dependencies: the provider goes
        // before the playlist controller it listens to.
        TPYXProviderPlaylistManager::Unregister();
    }};

// --- The provider ----------------------------------------------------------------

TPYXProviderPlaylistManager::TPYXProviderPlaylistManager(TComponent* AOwner) : TPYXCustomProvider(AOwner)
{
    // Each name is the pin that clients bind to. The services repeat the last two as literals in
    // NotifyPinChanged, so a renamed pin has to be changed in both places.
    Helper()->RegisterService(u"Action", New<TPYXProviderPlaylistManagerServiceTabControl>(this));
    Helper()->RegisterService(u"ActivePlaylistName", New<TPYXProviderPlaylistManagerServiceActivePlaylistName>(this));
    Helper()->RegisterService(u"SingleMode", New<TPYXProviderPlaylistManagerServiceSingleMode>(this));
}

void TPYXProviderPlaylistManager::Register()
{
    // A second call keeps the first provider, so the services are not registered as listeners
    // twice.
    if (GPlaylistManagerProvider)
        return;
    GPlaylistManagerProvider = New<TPYXProviderPlaylistManager>(nullptr);
    GPlaylistManagerProvider->SetName(u"prvPlaylistManager");
}

void TPYXProviderPlaylistManager::Unregister() { FreeAndNil(GPlaylistManagerProvider); }

TPYXProviderPlaylistManager* TPYXProviderPlaylistManager::Instance() { return GPlaylistManagerProvider; }

TORVOPlaylistStorage* TPYXProviderPlaylistManager::SheetStorage(TObject* ASheet)
{
    // Compared as pointers first: a sheet may be a playlist freed meanwhile.
    TORVOPlaylistController* controller = PlaylistControllerInstance();
    // A null sheet skips the loop and an unknown one runs through it; both end in null, which
    // callers treat as nothing to do. The sheet's address is compared but its memory is never
    // read.
    for (Integer i = 0; ASheet && i < controller->StoragesCount(); ++i)
        if (static_cast<TObject*>(controller->Storages(i)) == ASheet)
            return controller->Storages(i);
    return nullptr;
}

void TPYXProviderPlaylistManager::NotifyTabControls(const std::function<void(IPYXBindingClientTabControl*)>& ANotify)
{
    // There may be no client list yet, in which case the notice is dropped.
    if (TPYXBindingClients* clients = Helper()->Clients())
        clients->Enum([&](IPYXBindingClient* client) {
            TComPtr<IPYXBindingClientTabControl> tabs;
            // Clients of the other pins share this list, so those without the tab-control
            // interface are passed over.
            if (Supports(client, tabs))
                ANotify(tabs.Get());
        });
}

// --- Services ----------------------------------------------------------------------

TPYXProviderPlaylistManagerCustomService::TPYXProviderPlaylistManagerCustomService(TPYXProviderPlaylistManager* AOwner)
    : TPYXBindingProviderCustomService(AOwner)
{
    // The cast selects the interface pointer that the controller keeps; the destructor must hand
    // over the same one for the removal to match.
    PlaylistControllerInstance()->ListenerAdd(static_cast<IORVOPlaylistControllerListener*>(this));
}

TPYXProviderPlaylistManagerCustomService::~TPYXProviderPlaylistManagerCustomService()
{
    PlaylistControllerInstance()->ListenerRemove(static_cast<IORVOPlaylistControllerListener*>(this));
}

TPYXProviderPlaylistManagerServiceTabControl::TPYXProviderPlaylistManagerServiceTabControl(
    TPYXProviderPlaylistManager* AOwner)
    : TPYXBindingProviderCustomTabControlService(AOwner)
{
    PlaylistControllerInstance()->ListenerAdd(static_cast<IORVOPlaylistControllerListener*>(this));
}

TPYXProviderPlaylistManagerServiceTabControl::~TPYXProviderPlaylistManagerServiceTabControl()
{
    // Without this the controller would go on calling a destroyed service.
    PlaylistControllerInstance()->ListenerRemove(static_cast<IORVOPlaylistControllerListener*>(this));
}

bool TPYXProviderPlaylistManagerServiceTabControl::CanCloseActiveSheetByClick()
{
    return PlaylistModuleOptions().ActiveTabClickCloses;
}

bool TPYXProviderPlaylistManagerServiceTabControl::CanDropFiles(TObject* ASheet)
{
    // With no sheet there is no playlist whose state could forbid the drop. A sheet that no longer
    // exists is refused, since the lookup gives null.
    if (!ASheet)
        return true;
    TORVOPlaylistStorage* storage = TPYXProviderPlaylistManager::SheetStorage(ASheet);
    return storage && storage->CanEdit();
}

TObject* TPYXProviderPlaylistManagerServiceTabControl::GetActiveSheet()
{
    return PlaylistControllerInstance()->ActiveStorage();
}

TObject* TPYXProviderPlaylistManagerServiceTabControl::GetHighlightedSheet()
{
    // The highlighted tab is the playlist being played, which can differ from the active one that
    // is being viewed.
    return PlaylistControllerInstance()->PlayingStorage();
}

void TPYXProviderPlaylistManagerServiceTabControl::MoveSheet(TObject* ASheet, Integer ANewIndex)
{
    if (TORVOPlaylistStorage* storage = TPYXProviderPlaylistManager::SheetStorage(ASheet))
        storage->SetIndex(ANewIndex);
}

void TPYXProviderPlaylistManagerServiceTabControl::GetSheetCaption(TObject* ASheet, UnicodeString& ACaption)
{
    ACaption.clear();
    TORVOPlaylistStorage* storage = TPYXProviderPlaylistManager::SheetStorage(ASheet);
    if (!storage)
        return;
    ACaption = storage->Name();
    // An editable playlist shows its plain name. A read-only one called Rock becomes "*Rock"; one
    // that can't be edited for another reason gets the arrow instead.
    if (!storage->CanEdit())
        ACaption = (storage->ReadOnly() ? u"*" : u"\u2192") + ACaption;
}

void TPYXProviderPlaylistManagerServiceTabControl::GetSheetHint(TObject* ASheet, UnicodeString& AHint)
{
    AHint.clear();
    TORVOPlaylistStorage* storage = TPYXProviderPlaylistManager::SheetStorage(ASheet);
    if (!storage)
        return;
    AHint = storage->Name();
    // The remark about the automatic name stays on the name's own line, while each later part
    // starts a new one. A read-only playlist without a preimage thus gives three lines: name, lock
    // notice, summary.
    if (storage->NameIsAutoSet())
        AHint += u" (" + AnsiLowerCase(SPlaylistAutoNameText) + u")";
    if (storage->ReadOnly())
        AHint += UnicodeString(u"\r\n") + SPlaylistLocked;
    if (storage->Preimage())
        AHint += UnicodeString(u"\r\n") + SPlaylistHasPreimage;
    // The summary is computed on each request, so changes in the playlist's contents need no
    // notice to keep the hint current.
    AHint += u"\r\n" + FormatPlaylistSummary(storage->GetSummary());
}

void TPYXProviderPlaylistManagerServiceTabControl::SetActiveSheet(TObject* ASheet)
{
    if (TORVOPlaylistStorage* storage = TPYXProviderPlaylistManager::SheetStorage(ASheet))
        PlaylistControllerInstance()->SetActiveStorage(storage);
}

void TPYXProviderPlaylistManagerServiceTabControl::CloseSheet(TObject* ASheet)
{
    // A sheet closed in the meantime is not found, so a late second request does nothing.
    if (TORVOPlaylistStorage* storage = TPYXProviderPlaylistManager::SheetStorage(ASheet))
        PlaylistControllerInstance()->CloseStorage(storage, cmDefault);
}

void TPYXProviderPlaylistManagerServiceTabControl::CreateSheet()
{
    // The active form serves as the dialog's parent window; without a screen object or an active
    // form the handle is 0.
    TForm* form = Screen ? Screen->ActiveForm() : nullptr;
    UnicodeString name;
    // Nothing is added unless the dialog returns true with a name.
    if (ExecuteNewPlaylistNameDialog(form ? form->Handle() : HWND(0), name))
        PlaylistControllerInstance()->AddStorage(name, true);
}

void TPYXProviderPlaylistManagerServiceTabControl::DropFiles(TObject* ASheet, TStrings* AFiles)
{
    TORVOPlaylistStorage* storage = TPYXProviderPlaylistManager::SheetStorage(ASheet);
    // Tested again although CanDropFiles exists, as the playlist may have been locked or removed
    // since it was asked. A null sheet, which CanDropFiles accepts, also ends here.
    if (!storage || !storage->CanEdit())
        return;
    TNUXStringList files;
    DroppedFiles(AFiles, files);
    PlaylistControllerInstance()->AddFiles(&files, false, storage);
}

void TPYXProviderPlaylistManagerServiceTabControl::DropFilesToNewSheet(Integer AIndex, TStrings* AFiles,
                                                                       const UnicodeString& ACaption)
{
    TORVOPlaylistController* controller = PlaylistControllerInstance();
    TNUXStringList files;
    DroppedFiles(AFiles, files);
    // Leaving before AddStorage keeps an empty drop from creating an empty playlist.
    if (files.Count() == 0)
        return;
    // Dropped playlist files become playlists of their own only if the option is on and the list
    // passes as playlist files. Otherwise all files go into one new playlist below.
    if (PlaylistModuleOptions().OpenDroppedPlaylistsAsStorages && IsPlaylistFileList(&files)) {
        controller->AddStoragesFromFiles(&files, !DragFromOwnView(), AIndex);
        return;
    }
    // Without a caption the playlist gets the automatic name.
    TORVOPlaylistStorage* storage = controller->AddStorage(ACaption.empty() ? UnicodeString(PlaylistAutoName) : ACaption,
                                                           false);
    if (!storage)
        return;
    // A negative index means no wanted position, so the playlist stays where AddStorage put it.
    // For index 2 it is moved there before the files are added.
    if (AIndex >= 0)
        storage->SetIndex(AIndex);
    controller->AddFiles(&files, false, storage);
}

void TPYXProviderPlaylistManagerServiceTabControl::EnumSheets(const TPYXSheetEnumProc& AProc)
{
    TORVOPlaylistController* controller = PlaylistControllerInstance();
    // The count is read again on each pass, so AProc must not add or remove playlists: the
    // positions would shift and a sheet could be skipped or reported twice.
    for (Integer i = 0; i < controller->StoragesCount(); ++i)
        AProc(controller->Storages(i));
}

void TPYXProviderPlaylistManagerServiceTabControl::ControllerChanged(TORVOPlaylistControllerChanges AChanges)
{
    // Both the old and the new tab may look different after such a change, so no single sheet is
    // named; null is passed and clients can ask for the active and highlighted sheets again.
    if (AChanges.Contains(pccActiveStorage) || AChanges.Contains(pccPlayingItem))
        Owner()->NotifyTabControls([](IPYXBindingClientTabControl* c) { c->SheetChanged(nullptr); });
}

void TPYXProviderPlaylistManagerServiceTabControl::StorageAdded(TORVOPlaylistStorage* AStorage)
{
    Owner()->NotifyTabControls([&](IPYXBindingClientTabControl* c) { c->SheetAdded(AStorage); });
}

void TPYXProviderPlaylistManagerServiceTabControl::StorageChanged(TORVOPlaylistStorage* AStorage,
                                                                  TORVOPlaylistStorageChanges AChanges, NativeInt)
{
    // These three are what captions and hints are built from: the name appears in both, read-only
    // adds a caption sign and a hint line, and the preimage adds a hint line. Other changes are
    // not forwarded.
    if (AChanges.Contains(pscName) || AChanges.Contains(pscReadOnly) || AChanges.Contains(pscPreimage))
        Owner()->NotifyTabControls([&](IPYXBindingClientTabControl* c) { c->SheetChanged(AStorage); });
}

void TPYXProviderPlaylistManagerServiceTabControl::StoragePositionChanged(TORVOPlaylistStorage* AStorage,
                                                                          Integer ANewIndex)
{
    Owner()->NotifyTabControls([&](IPYXBindingClientTabControl* c) { c->SheetMoved(AStorage, ANewIndex); });
}

void TPYXProviderPlaylistManagerServiceTabControl::StorageRemoved(TORVOPlaylistStorage* AStorage)
{
    // Clients that keep the pointer after this notice do no harm by passing it back, because
    // SheetStorage no longer finds it.
    Owner()->NotifyTabControls([&](IPYXBindingClientTabControl* c) { c->SheetRemoved(AStorage); });
}

void TPYXProviderPlaylistManagerServiceTabControl::FocusActiveStorage(TORVOPlaylistStorage* AStorage)
{
    Owner()->NotifyTabControls([&](IPYXBindingClientTabControl* c) { c->SheetFocused(AStorage); });
}

void TPYXProviderPlaylistManagerServiceActivePlaylistName::DataGetAsText(UnicodeString& AText)
{
    TORVOPlaylistStorage* active = PlaylistControllerInstance()->ActiveStorage();
    // Without an active playlist the text is empty.
    AText = active ? active->Name() : UnicodeString();
}

void TPYXProviderPlaylistManagerServiceActivePlaylistName::ControllerChanged(TORVOPlaylistControllerChanges AChanges)
{
    // The shown name changes in two ways: another playlist becomes active, handled here, or the
    // active one is renamed, handled in StorageChanged.
    if (AChanges.Contains(pccActiveStorage))
        Owner()->Helper()->NotifyPinChanged(u"ActivePlaylistName");
}

void TPYXProviderPlaylistManagerServiceActivePlaylistName::StorageChanged(TORVOPlaylistStorage* AStorage,
                                                                          TORVOPlaylistStorageChanges AChanges,
                                                                          NativeInt)
{
    // Renaming a playlist in the background leaves the bound text as it is, so only the active one
    // is reported.
    if (AChanges.Contains(pscName) && AStorage == PlaylistControllerInstance()->ActiveStorage())
        Owner()->Helper()->NotifyPinChanged(u"ActivePlaylistName");
}

bool TPYXProviderPlaylistManagerServiceSingleMode::DataGetAsBoolean()
{
    return PlaylistControllerInstance()->SinglePlaylistMode();
}

void TPYXProviderPlaylistManagerServiceSingleMode::ControllerChanged(TORVOPlaylistControllerChanges AChanges)
{
    // DataGetAsBoolean reads the mode from the controller each time, so this notice is all that is
    // needed to refresh bound controls.
    if (AChanges.Contains(pccMode))
        Owner()->Helper()->NotifyPinChanged(u"SingleMode");
}
