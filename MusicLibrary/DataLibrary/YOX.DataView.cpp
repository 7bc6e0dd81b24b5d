/*
 * Keeps a tree-list view attached to one data controller and carries its state across each
 * rebuild. UnbindData and BindData are a pair: the first stores the bookmark in the controller and
 * empties the view under an update lock, the second ends the lock and reads the bookmark back.
 * SetDataController changes the controller between the two, while StructureChanged keeps it and
 * refreshes it last.
 */
#include "MusicLibrary/DataLibrary/YOX.DataView.h"

#include "NUX/Controls/NUX.UI.TreeList.Types.h"

IMPLEMENT_CLASS(TYOXCustomViewSubClass, [](TClassBuilder<TYOXCustomViewSubClass>& c) {
    c.Implements<IYOXCustomView>();
    c.Implements<IYOXDataControllerStructureChangeListener>();
})

void TYOXCustomViewSubClass::BeforeDestruction()
{
    // Detaches before any destructor runs, as saving the bookmark calls virtual methods that a
    // derived view overrides.
    SetDataController(nullptr);
    inherited::BeforeDestruction();
}

void TYOXCustomViewSubClass::ConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection,
                                        const UnicodeString& AItem)
{
    SaveBookmark();
    inherited::ConfigSave(AConfig, ASection, AItem);
}

void TYOXCustomViewSubClass::SetDataController(TYOXDataController* value)
{
    if (value == FDataController)
        return;
    // Has to come before the swap: the bookmark goes to the controller that FDataController still
    // names.
    UnbindData();
    try {
        if (FDataController) {
            FDataController->RemoveFreeNotification(this);
            FDataController->ListenerRemove(ListenerIntf());
            FDataController = nullptr;
        }
        if (value) {
            value->LockFetchData();
            FDataController = value;
            value->ListenerAdd(ListenerIntf());
            value->FreeNotification(this);
            value->UnlockFetchData();
        }
    } catch (...) {
        BindData();
        throw;
    }
    BindData();
}

TYOXField* TYOXCustomViewSubClass::FindField(std::u16string_view name) const
{
    return FDataController ? FDataController->FindField(name) : nullptr;
}

void TYOXCustomViewSubClass::StructureChanged()
{
    UnbindData();
    BindData();
    BeforeRefresh();
    if (FDataController)
        FDataController->Refresh();
}

void TYOXCustomViewSubClass::BindData()
{
    EndUpdate();
    RestoreBookmark();
}

void TYOXCustomViewSubClass::UnbindData()
{
    // Saved before Clear, as SaveBookmark stores nothing once the root has no nodes.
    SaveBookmark();
    BeginUpdate();
    Clear();
    Columns()->Clear();
}

TStream* TYOXCustomViewSubClass::BookmarkSave() { return New<TMemoryStream>(); }

void TYOXCustomViewSubClass::Notification(TComponent* component, TOperation operation)
{
    inherited::Notification(component, operation);
    // The controller is being freed, so the pointer to it must not outlive this call.
    if (operation == opRemove && component == FDataController)
        SetDataController(nullptr);
}

void TYOXCustomViewSubClass::SaveBookmark()
{
    TNUXTreeListNodeList* shown = RootNode()->SubNodes();
    if (FDataController && shown && shown->Count() > 0)
        FDataController->Bookmarks()->Add(BookmarkID(), BookmarkSave());
}

void TYOXCustomViewSubClass::RestoreBookmark()
{
    if (!FDataController)
        return;
    TStream* stream = FDataController->Bookmarks()->Get(BookmarkID());
    if (!stream)
        return;
    try {
        // The stream may stand at its end after writing or an earlier restore.
        stream->SetPosition(0);
        BookmarkLoad(stream);
    } catch (const Exception&) {
        // The view stays as it was reloaded.
    }
}
