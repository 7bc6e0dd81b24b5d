/*
 * Fills a playlist with the file names of the library rows that pass a filter, and keeps, edits
 * and stores that filter. A storage's factory creates the preimage, which builds its filter over
 * the storage's data provider and listens to the storage. Edits to the filter and relevant data
 * changes both end in ReloadNeeded, and the refill task works from its own clone of the filter.
 * When the storage goes, the filter is first written to XML, and saving then copies that XML
 * instead.
 */
#include "MusicLibrary/ORVO.MusicLibrary.Preimage.h"

#include "MusicLibrary/ORVO.MusicLibrary.Dialogs.h"
#include "NUX/Controls/NUX.UI.Dialogs.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "platform/rtl/Format.h"

IMPLEMENT_CLASS(TORVOMLPlaylistPreimageFactory)
IMPLEMENT_CLASS(TORVOMLPlaylistPreimage, [](TClassBuilder<TORVOMLPlaylistPreimage>& c) {
    c.Implements<IYOXDataStorageListener>();
})
IMPLEMENT_CLASS(TORVOMLPlaylistPreimageTask)

namespace {

constexpr Integer MLPreimageNameVariant = 3;

// Before the base binds itself to the factory.
TORVOPlaylistPreimageFactory* CheckLibraryFactory(TORVOPlaylistPreimageFactory* AFactory)
{
    // A null factory fails this cast too and raises the same exception. Because the check runs
    // while the base is being initialized, the constructor body can rely on a plain static_cast.
    if (!dynamic_cast<TORVOMLPlaylistPreimageFactory*>(AFactory))
        throw EInvalidCast(SInvalidCast);
    return AFactory;
}

// Copies the element children of one node to another.
void CopyChildren(const TNUXXMLNode* ASource, TNUXXMLNode* ATarget)
{
    // Attributes of ASource itself are not copied; what a preimage keeps in attributes is left to
    // the inherited load and save.
    for (Integer i = 0; i < ASource->Count(); ++i) {
        const TNUXXMLNode* child = ASource->Nodes(i);
        ATarget->Add(child->NodeName())->Assign(child);
    }
}

} // namespace

// --- Factory ---------------------------------------------------------------------

TORVOPlaylistCustomPreimage* TORVOMLPlaylistPreimageFactory::CreatePreimage()
{
    return New<TORVOMLPlaylistPreimage>(this);
}

UnicodeString TORVOMLPlaylistPreimageFactory::GetName()
{
    return Format(u"%s - %s", {ReadLocalizedMessagePart(MLPreimageNameMessage, MLPreimageNameVariant),
                               FDataStorage->GetCaption()});
}

// --- Preimage ----------------------------------------------------------------------

TORVOMLPlaylistPreimage::TORVOMLPlaylistPreimage(TORVOPlaylistPreimageFactory* AFactory)
    : TORVOPlaylistCustomPreimage(CheckLibraryFactory(AFactory))
{
    TORVOMLCustomDataStorage* storage = static_cast<TORVOMLPlaylistPreimageFactory*>(AFactory)->DataStorage();
    // FFilter is still null here, so nothing is detached. SetDataStorage makes no filter for a
    // storage it is given, which is why CreateFilter follows.
    SetDataStorage(storage);
    CreateFilter(storage ? storage->DataProvider() : nullptr);
    // The first activation fills the playlist.
    FHasChanges = true;
}

TORVOMLPlaylistPreimage::~TORVOMLPlaylistPreimage() { Free(FFilter); }

void TORVOMLPlaylistPreimage::BeforeDestruction()
{
    inherited::BeforeDestruction();
    SetDataStorage(nullptr);
}

// Replaces the filter object, so a pointer obtained from GetFilter is dead after a storage change.
// The handler is attached after construction and has to be set again on each new filter.
void TORVOMLPlaylistPreimage::CreateFilter(TYOXDataProvider* AProvider)
{
    Free(FFilter);
    FFilter = New<TYOXFilter>(AProvider);
    FFilter->OnChanged = TNotifyEvent(this, &TORVOMLPlaylistPreimage::FilterChanged);
}

void TORVOMLPlaylistPreimage::FilterChanged(TObject*)
{
    // A detached preimage has no library to read, so changes to its filter ask for no refill.
    if (FDataStorage)
        ReloadNeeded();
}

TNUXTask* TORVOMLPlaylistPreimage::CreateTask() { return New<TORVOMLPlaylistPreimageTask>(this); }

bool TORVOMLPlaylistPreimage::ExecuteDialog(HWND AOwnerWndHandle)
{
    if (!FDataStorage)
        return false;
    bool result = false;
    // The dialog writes to the filter, whose OnChanged may ask for refills, so all of that stays
    // inside one update block. EndUpdate has to run on the exception path as well.
    BeginUpdate();
    try {
        result = TORVOMLPreimageDialog::Execute(this, AOwnerWndHandle);
        // FilterChanged does not hear of the sort template, so OK asks for a refill itself.
        if (result)
            ReloadNeeded();
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
    return result;
}

void TORVOMLPlaylistPreimage::SetDataStorage(TORVOMLCustomDataStorage* AValue)
{
    // Also protects the stored filter: a second detach, such as FactoryRemoved followed by
    // BeforeDestruction, returns here instead of overwriting FDetachedFilter with an empty filter.
    if (AValue == FDataStorage)
        return;
    // A running task holds a plain pointer to the old storage, so it must end before that storage
    // is left.
    CancelReload();
    if (FDataStorage) {
        FDataStorage->Listeners()->Remove(static_cast<IYOXDataStorageListener*>(this));
        // The filter's fields go with the storage: its stored form stays.
        if (FFilter) {
            FDetachedFilter = std::make_unique<TNUXXMLDocument>();
            // Has to come before CreateFilter, which frees the filter being saved.
            FFilter->Save(FDetachedFilter->Add("preimage"));
            CreateFilter(nullptr);
        }
    }
    FDataStorage = AValue;
    if (FDataStorage)
        FDataStorage->Listeners()->Add(static_cast<IYOXDataStorageListener*>(this));
}

void TORVOMLPlaylistPreimage::FactoryRemoved()
{
    SetDataStorage(nullptr);
    inherited::FactoryRemoved();
}

void TORVOMLPlaylistPreimage::DataChanged(TYOXDataChanges* AChanges)
{
    if (AChanges->Empty())
        return;
    // An empty filter names no field, yet its result covers all rows, so any change counts. With a
    // filter on one field, a change to two other fields leaves this false and the playlist alone.
    bool uses = FFilter->IsEmpty();
    for (TYOXField* field : *AChanges->Fields())
        uses = uses || FFilter->HasField(field);
    if (uses)
        ReloadNeeded();
}

void TORVOMLPlaylistPreimage::DoAssign(TORVOPlaylistCustomPreimage* ASource)
{
    inherited::DoAssign(ASource);
    if (auto* source = dynamic_cast<TORVOMLPlaylistPreimage*>(ASource)) {
        // With a common provider both filters refer to the same field objects, so a direct copy
        // works.
        if (source->FDataStorage && FDataStorage && source->FDataStorage->DataProvider() == FDataStorage->DataProvider())
            FFilter->Assign(source->FFilter);
        else {
            // Over another provider the fields are matched by name.
            TNUXXMLDocument document;
            TNUXXMLNode* node = document.Add("preimage");
            // Works for a detached source too, since DoSave then writes its kept XML.
            source->DoSave(node);
            if (FDataStorage)
                FFilter->Load(node);
        }
    }
}

void TORVOMLPlaylistPreimage::DoLoad(TNUXXMLNode* ANode)
{
    inherited::DoLoad(ANode);
    // The filter cannot be resolved without fields, so its XML is kept as read and DoSave writes
    // it back unchanged.
    if (!FDataStorage) {
        FDetachedFilter = std::make_unique<TNUXXMLDocument>();
        CopyChildren(ANode, FDetachedFilter->Add("preimage"));
        return;
    }
    try {
        FFilter->Load(ANode);
    } catch (const Exception& e) {
        NUXMessageBox(0, e.Message(), {}, MB_OK | MB_ICONWARNING);
    }
}

void TORVOMLPlaylistPreimage::DoSave(TNUXXMLNode* ANode) const
{
    inherited::DoSave(ANode);
    if (FDataStorage)
        FFilter->Save(ANode);
    else if (FDetachedFilter && FDetachedFilter->Count() > 0)
        CopyChildren(FDetachedFilter->Nodes(0), ANode);
}

// --- Task ----------------------------------------------------------------------------

TORVOMLPlaylistPreimageTask::TORVOMLPlaylistPreimageTask(TORVOMLPlaylistPreimage* APreimage)
    : TORVOPlaylistCustomPreimageTask(APreimage), FDataStorage(APreimage->DataStorage()),
      FFilter(APreimage->GetFilter()->Clone())
{
}

TORVOMLPlaylistPreimageTask::~TORVOMLPlaylistPreimageTask() { Free(FFilter); }

void TORVOMLPlaylistPreimageTask::Execute()
{
    // Without its library there is nothing to read: the playlist keeps its entries.
    if (!FDataStorage) {
        FSourceFailed = true;
        return;
    }
    TYOXDataProvider* provider = FDataStorage->DataProvider();
    TYOXField* fileName = provider ? provider->FindField(u"FileName") : nullptr;
    if (!fileName)
        return;
    TYOXFields fields;
    fields.Add(fileName);
    // Cells are addressed by the field's own index, not by its place in the requested list: with
    // index 4 the name is in Cells[4], although only one field was requested.
    const size_t column = size_t(fileName->Index());
    provider->PopulateData(
        [&](TYOXDataTableRow*& row) { FFiles->Add(VarToStr(row->Cells[column])); }, FFilter, &fields,
        [this] { return Canceled(); });
}
