/*
 * Shows the items of the running skin's theme in a tree list and applies each change to the theme
 * at once, with no copy to discard. Tabs, one per resource class, and a search text choose what
 * PopulateList shows; the nodes only point at the theme's items, so whatever adds or frees items
 * must be followed by a rebuild. A lock count holds rebuilds back while settings load or an
 * in-place edit ends, and the outermost EndPopulate then does a single one. Renaming and
 * auto-populating go through helper objects, whose error logs are shown once the helpers are gone.
 */
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.ResourceManager.h"

#include <map>

#include "NUX/Base/NUX.Threading.h"
#include "NUX/Base/NUX.Utils.Strings.h"
#include "NUX/Controls/NUX.UI.Dialogs.h"
#include "NUX/Controls/NUX.UI.Editors.Text.h"
#include "NUX/Controls/NUX.UI.ObjectInspector.PropertyEditors.h"
#include "NUX/Controls/NUX.UI.TabControl.h"
#include "NUX/Controls/NUX.UI.TreeList.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.Groups.h"
#include "NUX/UI/NUX.UI.PopupMenu.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.Common.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.ResourceManager.Helpers.h"
#include "SkinEditor/ORVOSE.ErrorDialog.h"
#include "SkinEngine/Runtime/PYX.Manager.Theme.h"
#include "platform/rtl/Variant.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Input.h"
#include "platform/win/MessageBoxFlags.h"

IMPLEMENT_CLASS(TORVOSEResourceManagerForm)

namespace {
// These follow the order of the Columns()->Add calls in CreateControls, where Value is 0;
// inserting a column before them means changing both.
constexpr Integer ResourceColumnID = 1;
constexpr Integer ResourceColumnDescription = 2;

UnicodeString ResourceManagerText(std::u16string_view AKey, const UnicodeString& ADefault)
{
    return ReadLocalizedString(TORVOSEResourceManagerForm::SConfigSection, AKey, ADefault);
}

// A class's property type, as the property-editor registry matches it.
const TTypeInfo* ResourceClassTypeInfo(TClass AClass)
{
    // One record per class, kept for the life of the program. Nodes of a std::map do not move when
    // others are added, so the pointers handed out earlier stay valid.
    static std::map<TClass, TTypeInfo> infos;
    auto [it, added] = infos.try_emplace(AClass);
    // Filled on the first request for a class only; later requests get the same record.
    if (added) {
        it->second.Kind = tkClass;
        it->second.Name = AClass->Name;
        it->second.ClassType = AClass;
    }
    return &it->second;
}

// The dialog-capable editor of the item's "Resource" property; nil for none.
TNUXPropertyEditor* CreateResourceDialogEditor(TClass AClass, TObject* AItem)
{
    // Looked up as if the item's "Resource" property had exactly this class, so an editor
    // registered for the class is found and not one for the declared type.
    TNUXPropertyEditorClass editorClass =
        TNUXPropertyEditors::GetEditorClass(ResourceClassTypeInfo(AClass), AItem, u"Resource");
    if (!editorClass)
        return nullptr;
    const TPropInfo* info = GetPropInfo(TNUXResourceCollectionItem::StaticClass(), u"Resource");
    TNUXPropertyEditor* editor = editorClass(info, AItem, nullptr);
    // An editor without the dialog interface is freed here. An editor that is returned belongs to
    // the caller, who must free it.
    TComPtr<INUXPropertyEditorDialog> dialog;
    if (!Supports(editor, dialog)) {
        Free(editor);
        return nullptr;
    }
    return editor;
}
} // namespace

// --- TORVOSEResourcesEditor ------------------------------------------------------------------

void TORVOSEResourcesEditor::Populate(TStrings* AItems, TClass AResourceClass)
{
    AItems->BeginUpdate();
    try {
        AItems->Clear();
        // The empty entry comes first and is there even without a theme or a class, so a picker
        // can always offer "no resource".
        AItems->Add(UnicodeString());
        if (TPYXSkinTheme* theme = ActiveSkinTheme(); theme && AResourceClass)
            theme->EnumResources(AResourceClass, AItems);
    } catch (...) {
        // The update must be ended on this path too, or the list would stay locked after a failed
        // enumeration.
        AItems->EndUpdate();
        throw;
    }
    AItems->EndUpdate();
}

// --- Creation ---------------------------------------------------------------------------------

TORVOSEResourceManagerForm::TORVOSEResourceManagerForm(TComponent* AOwner)
    : TNUXLocalizableForm(AOwner, 0), FCollection(ActiveSkinTheme())
{
    // The collection is taken once, when the form is made, and may be null; PopulateList and
    // AutoPopulate check for that. The client size is set before CreateControls, which computes
    // its bounds from it, and the controls must exist before PopulateResourceClasses fills the
    // tabs and the menu.
    SetName(SConfigSection);
    SetCaption(u"Resource Manager");
    SetBorderStyle(bsSizeable);
    SetPosition(poMainFormCenter);
    Constraints()->SetMinWidth(640);
    Constraints()->SetMinHeight(520);
    SetClientWidth(640);
    SetClientHeight(520);
    CreateControls();
    PopulateResourceClasses();
}

TORVOSEResourceManagerForm::~TORVOSEResourceManagerForm()
{
    // EditApply queues a call that captures this form. Unsubscribing drops it, so it cannot run
    // after the form is destroyed.
    TNUXMainThread::Unsubscribe(this);
}

void TORVOSEResourceManagerForm::CreateControls()
{
    // Positions are worked out once and the anchors keep them on resizing. With a height of 520
    // the list runs from 72 to 476 and the buttons start at 484.
    const Integer W = ClientWidth(), H = ClientHeight();
    TNUXPanel* client = ORVOSECreateDialogClientPanel(this);
    tcFilter = New<TNUXTabControl>(this);
    tcFilter->SetParent(client);
    tcFilter->SetBounds(8, 8, W - 16, 28);
    tcFilter->SetAnchors({akLeft, akTop, akRight});
    tcFilter->SetOnTabChanged(TNUXTabsActiveChangeEvent(this, &TORVOSEResourceManagerForm::TabChanged));

    seFilter = New<TNUXSearchEdit>(this);
    seFilter->SetParent(client);
    seFilter->SetBounds(8, 42, 240, 24);
    seFilter->SetOnChange(TNotifyEvent(this, &TORVOSEResourceManagerForm::FilterChange));

    tlResources = New<TNUXTreeList>(this);
    tlResources->SetParent(client);
    tlResources->SetBounds(8, 72, W - 16, H - 116);
    tlResources->SetAnchors({akLeft, akTop, akRight, akBottom});
    tlResources->OptionsSelection()->SetMultiSelect(true);
    tlResources->OptionsBehavior()->SetEditing(true);
    tlResources->OptionsBehavior()->SetDeleting(true);
    TNUXTreeListColumns* columns = tlResources->Columns();
    columns->Add(u"Value")->SetWidth(240);
    columns->Add(u"ID")->SetWidth(180);
    columns->Add(u"Description")->SetWidth(160);
    // The fourth column holds "1" or "0" from PopulateList: its text is hidden and it sorts as a
    // number. The draw index puts it first on the screen, while its index stays 3 and the column
    // constants above remain right.
    TNUXTreeListColumn* linked = columns->Add(UnicodeString());
    linked->SetWidth(24);
    linked->SetCompareMode(tlcmInteger);
    linked->SetTextVisible(false);
    linked->SetDrawIndex(0);
    tlResources->SetOnEditApply(TNUXTreeListEditApplyEvent(this, &TORVOSEResourceManagerForm::EditApply));
    tlResources->SetOnSelectionChanged(TNotifyEvent(this, &TORVOSEResourceManagerForm::SelectionChanged));
    tlResources->SetOnFocusedNodeChanged(TNotifyEvent(this, &TORVOSEResourceManagerForm::SelectionChanged));
    tlResources->SetOnNodeDblClicked(TNUXTreeListNodeEvent(this, &TORVOSEResourceManagerForm::NodeDblClicked));
    // Deleting from within the list is routed to DeleteSelected, so the keyboard and the button
    // ask the same question and free the same items.
    tlResources->SetOnCanDeleteSelected(
        TNUXTreeListConfirmationEvent(this, &TORVOSEResourceManagerForm::CanDeleteSelected));
    tlResources->SetOnKeyDown(TKeyEvent(this, &TORVOSEResourceManagerForm::ListKeyDown));
    tlResources->SetOnGetNodeGroup(TNUXTreeListGetNodeGroupEvent(this, &TORVOSEResourceManagerForm::GetNodeGroup));
    tlResources->SetOnEditCreate(TNUXTreeListEditCreateEvent(this, &TORVOSEResourceManagerForm::EditCreate));

    // Makes one button of the bottom row. A null handler is for Close, which ends the dialog
    // through its modal result alone.
    auto button = [this, client, H](TNUXButton*& AButton, Integer X, const char16_t* ACaption,
                            void (TORVOSEResourceManagerForm::*AHandler)(TObject*)) {
        AButton = New<TNUXButton>(this);
        AButton->SetParent(client);
        AButton->SetBounds(X, H - 36, 96, 26);
        AButton->SetAnchors({akLeft, akBottom});
        AButton->SetCaption(ACaption);
        if (AHandler)
            AButton->SetOnClick(TNotifyEvent(this, AHandler));
    };
    button(btnAdd, 8, u"Add", &TORVOSEResourceManagerForm::AddClick);
    button(btnDelete, 108, u"Delete", &TORVOSEResourceManagerForm::DeleteClick);
    button(btnEdit, 208, u"Edit", &TORVOSEResourceManagerForm::EditClick);
    button(btnAutoPopulate, 308, u"Auto-populate", &TORVOSEResourceManagerForm::AutoPopulateClick);
    button(btnClose, W - 104, u"Close", nullptr);
    // Replaces the left anchor that the lambda gave, so Close keeps to the right edge.
    btnClose->SetAnchors({akRight, akBottom});
    btnClose->SetModalResult(mrOk);
    pmAdd = New<TNUXPopupMenu>(this);
    // The action gives AddClick the Ins key; it runs the same handler as the Add button.
    acNew = ORVOSECreateDialogAction(New<TActionList>(this), u"acNew", u"Add", ShortCut(VK_INSERT, {}),
                                     TNotifyEvent(this, &TORVOSEResourceManagerForm::AddClick), 0);
}

void TORVOSEResourceManagerForm::Localize()
{
    TNUXLocalizableForm::Localize();
    seFilter->SetTextHint(ResourceManagerText(u"seFilter.th", u"Search"));
}

std::vector<TClass> TORVOSEResourceManagerForm::EnumKnownResourceClasses()
{
    std::vector<TClass> classes;
    // The property-editor lookup needs an instance to edit, so a temporary item without an owner
    // stands in for one. Each editor is made only to learn whether it has a dialog, and freed at
    // once.
    TPYXObjectPtr<TNUXResourceCollectionItem> probe(New<TNUXResourceCollectionItem>(nullptr));
    TNUXResourceClassRepository::Enum([&](TClass AClass) {
        if (TNUXPropertyEditor* editor = CreateResourceDialogEditor(AClass, probe.get())) {
            Free(editor);
            classes.push_back(AClass);
        }
    });
    return classes;
}

void TORVOSEResourceManagerForm::PopulateResourceClasses()
{
    // The tabs and the menu are both rebuilt from this list, so a class appears in both or in
    // neither. Tab 0 is "All", hence class i sits on tab i + 1.
    FClasses = EnumKnownResourceClasses();
    pmAdd->Items()->Clear();
    tcFilter->Tabs()->BeginUpdate();
    try {
        tcFilter->Tabs()->Clear();
        // The null data marks the tab for all classes; ActiveClass returns it as it is.
        tcFilter->Tabs()->Add(ResourceManagerText(u"L1", u"All"), nullptr);
        for (TClass cls : FClasses) {
            const UnicodeString caption = ResourceTypeName(cls);
            auto* item = New<TNUXMenuItem>(pmAdd);
            item->SetCaption(caption);
            // The tag carries the class pointer itself, and AddMenuItemClick casts it back.
            item->SetTag(NativeInt(cls));
            item->SetOnClick(TNotifyEvent(this, &TORVOSEResourceManagerForm::AddMenuItemClick));
            pmAdd->Items()->Add(item);
            // The tab's data is an untyped, non-const pointer, hence the cast; the class is never
            // written through it.
            tcFilter->Tabs()->Add(caption, const_cast<TMetaClass*>(cls));
        }
    } catch (...) {
        tcFilter->Tabs()->EndUpdate();
        throw;
    }
    tcFilter->Tabs()->EndUpdate();
}

UnicodeString TORVOSEResourceManagerForm::ResourceTypeName(TClass AClass)
{
    // The type name is a method of a resource instance, so a temporary item is given the class
    // name to get one. If that yields no resource, the plain class name is shown.
    TPYXObjectPtr<TNUXResourceCollectionItem> probe(New<TNUXResourceCollectionItem>(nullptr));
    probe->SetResourceClassName(AClass->Name);
    return probe->Resource() ? probe->Resource()->TypeName() : AClass->ClassName();
}

// --- Settings -----------------------------------------------------------------------------------

void TORVOSEResourceManagerForm::ConfigLoad()
{
    TNUXIniFile* config = ORVOSEDialogSettings();
    if (!config)
        return;
    // Setting the tab and the search text can each raise a change event that rebuilds the list.
    // The lock swallows those, and EndPopulate fills the list once with both settings in place.
    BeginPopulate();
    try {
        LoadPosition(config);
        tlResources->ConfigLoad(config, SConfigSection, u"View");
        tcFilter->SetActiveIndex(config->ReadInteger(SConfigSection, u"ActivePage", 0));
        seFilter->SetText(config->ReadString(SConfigSection, u"SearchString", UnicodeString()));
    } catch (...) {
        // The count must come back to zero here as well, or the list would never be filled again.
        EndPopulate();
        throw;
    }
    EndPopulate();
}

void TORVOSEResourceManagerForm::ConfigSave()
{
    TNUXIniFile* config = ORVOSEDialogSettings();
    if (!config)
        return;
    // The tab is stored by its index, so a different set of registered classes can bring back
    // another tab next time.
    SavePosition(config);
    tlResources->ConfigSave(config, SConfigSection, u"View");
    config->WriteInteger(SConfigSection, u"ActivePage", tcFilter->ActiveIndex());
    config->WriteString(SConfigSection, u"SearchString", seFilter->Text());
}

void TORVOSEResourceManagerForm::EndPopulate()
{
    // Locks may nest: with two BeginPopulate calls the first EndPopulate only lowers the count to
    // 1 and the second one rebuilds.
    if (--FPopulateLockCount == 0)
        PopulateList();
}

// --- The list -------------------------------------------------------------------------------------

TClass TORVOSEResourceManagerForm::ActiveClass() const
{
    const Integer index = tcFilter->ActiveIndex();
    // With no active tab the result is null, the same as for the "All" tab.
    if (index < 0 || index >= tcFilter->Tabs()->Count())
        return nullptr;
    return static_cast<TClass>(tcFilter->Tabs()->Items(index)->Data());
}

TNUXResourceCollectionItem* TORVOSEResourceManagerForm::FocusedItem() const
{
    // Null both without a focused node and for a node without an item, such as those that
    // DeleteSelected has emptied.
    TNUXTreeListNode* node = tlResources->FocusedNode();
    return node ? static_cast<TNUXResourceCollectionItem*>(node->Data()) : nullptr;
}

void TORVOSEResourceManagerForm::PopulateList()
{
    if (FPopulateLockCount > 0 || !FCollection)
        return;
    // Focus is remembered before Clear in two ways: by item, and by row in case the item is gone
    // or filtered out. The pointer is only compared later, never followed.
    TNUXResourceCollectionItem* focused = FocusedItem();
    const Integer focusedRow = tlResources->FocusedNode() ? tlResources->FocusedNode()->AbsoluteVisibleIndex() : -1;
    const TClass cls = ActiveClass();
    TNUXSearchString search(seFilter->Text());
    TNUXTreeListNode* refocus = nullptr;
    tlResources->BeginUpdate();
    try {
        tlResources->Clear();
        // Groups by type name help only where several classes are mixed, which is the "All" tab.
        tlResources->OptionsBehavior()->SetGroups(cls == nullptr);
        TNUXResourceCollectionItems* items = FCollection->Items();
        for (Integer i = 0; i < items->Count(); ++i) {
            TNUXResourceCollectionItem* item = items->GetItem(i);
            TNUXResource* resource = item->Resource();
            // The class must match exactly, so a descendant is not listed on its ancestor's tab.
            // An item without a resource shows up on the "All" tab only.
            if (cls && (!resource || resource->ClassType() != cls))
                continue;
            // The search looks at the description and the ID; the text of the Value column is not
            // searched.
            if (!search.Empty() && !search.Compare(item->Description() + u" " + item->ID()))
                continue;
            // The values are in column order. The last one tells whether the resource inside the
            // item carries an ID of its own, which is separate from the item's ID in the second
            // column.
            TNUXTreeListNode* node = tlResources->RootNode()->AddChild(
                {resource ? resource->ToString() : UnicodeString(), item->ID(), item->Description(),
                 resource && !resource->ID().empty() ? u"1" : u"0"});
            // The node borrows the item, which stays the property of the collection.
            node->SetData(item);
            if (item == focused)
                refocus = node;
        }
    } catch (...) {
        tlResources->EndUpdate();
        throw;
    }
    tlResources->EndUpdate();
    TNUXTreeListNode* root = tlResources->RootNode();
    // When the focused item is no longer shown, its row number is used, cut to the last row: if
    // row 4 was focused and four rows are left, min(4, 3) picks row 3. An empty list gets no
    // focus.
    if (!refocus && focusedRow >= 0 && root->ChildrenCount() > 0)
        refocus = root->Children(std::min(focusedRow, root->ChildrenCount() - 1));
    if (refocus) {
        tlResources->SetFocusedNode(refocus);
        refocus->SetSelected(true);
    }
    UpdateActions();
}

void TORVOSEResourceManagerForm::UpdateActions()
{
    // The editing controller may be null. While an in-place editor is open, Edit and Delete are
    // off, so neither can act on the item being typed into.
    const bool editing = tlResources->EditingController() && tlResources->EditingController()->IsEditing();
    const bool enabled = tlResources->HasSelection() && !editing;
    btnEdit->SetEnabled(enabled);
    btnDelete->SetEnabled(enabled);
}

void TORVOSEResourceManagerForm::GetNodeGroup(TObject*, TNUXTreeListNode* ANode, UnicodeString& AGroup)
{
    // The item can be null here, because DeleteSelected empties the nodes before they are rebuilt.
    auto* item = static_cast<TNUXResourceCollectionItem*>(ANode->Data());
    AGroup = item && item->Resource() ? item->Resource()->TypeName() : UnicodeString();
}

// Never makes an editor itself. For the two editable columns AHandled is false and the list uses
// its own; for the others it is true with a null result, so no editor opens.
TComponent* TORVOSEResourceManagerForm::EditCreate(TObject*, const TNUXInplaceInfo& AParams, bool& AHandled)
{
    // Only the ID and the description are edited in place.
    AHandled = AParams.ColumnIndex != ResourceColumnID && AParams.ColumnIndex != ResourceColumnDescription;
    return nullptr;
}

void TORVOSEResourceManagerForm::TabChanged(TObject*, Integer)
{
    PopulateList();
}

void TORVOSEResourceManagerForm::FilterChange(TObject*) { PopulateList(); }

// --- Adding, editing, renaming, deleting ----------------------------------------------------------

bool TORVOSEResourceManagerForm::ExecuteCreateNewResourceDialogEx(TComponent* AOwner, TClass AClass,
                                                                 TNUXResourceCollectionItem*& AItem)
{
    // Set first, so every early return leaves the caller with null.
    AItem = nullptr;
    TPYXSkinTheme* theme = ActiveSkinTheme();
    if (!theme || !AClass)
        return false;
    // The values and the prompts below run in parallel: index 0 is the ID, prefilled with a
    // generated one, and index 1 the description. The dialog writes the answers back into this
    // vector.
    std::vector<Variant> values{Variant(theme->GenerateResourceID(AClass)), Variant(UnicodeString())};
    const UnicodeString caption = ExtractTextVariant(ResourceManagerText(u"M1", u"New resource"), 0);
    const bool confirmed = TNUXInputQueryDialog::Execute(
        caption, {ResourceManagerText(u"M2", u"ID:"), ResourceManagerText(u"M3", u"Description:")}, values, AOwner,
        [theme](TObject*, Integer AIndex, const UnicodeString& AText, bool& AValid) {
            // Only the ID is checked: it must not be empty and not be in use. The description
            // leaves AValid untouched, so it may be blank.
            if (AIndex == 0)
                AValid = !AText.empty() && !theme->Items()->GetResource(AText);
        });
    if (!confirmed)
        return false;
    theme->Items()->Add(values[0].AsString(), AClass);
    // Fetched back by its ID; the check in the dialog has made sure that no other item had it.
    AItem = theme->Items()->GetResource(values[0].AsString());
    AItem->SetDescription(values[1].AsString());
    return true;
}

bool TORVOSEResourceManagerForm::ExecuteCreateNewResourceDialogEx(TComponent* AOwner, TClass AClass,
                                                                 TNUXResource*& AResource)
{
    TNUXResourceCollectionItem* item = nullptr;
    const bool added = ExecuteCreateNewResourceDialogEx(AOwner, AClass, item);
    // The resource still belongs to its item in the theme, so the caller must not free it.
    AResource = added ? item->Resource() : nullptr;
    return added;
}

void TORVOSEResourceManagerForm::AddClick(TObject*)
{
    // On a class tab the class is already known and the menu is skipped. On "All" the menu opens
    // at the lower left corner of the button.
    if (TClass cls = ActiveClass()) {
        AddResource(cls);
        return;
    }
    const TPoint p = btnAdd->ClientToScreen({0, btnAdd->Height()});
    pmAdd->Popup(p.X, p.Y);
}

void TORVOSEResourceManagerForm::AddMenuItemClick(TObject* Sender)
{
    AddResource(reinterpret_cast<TClass>(static_cast<TComponent*>(Sender)->Tag()));
}

void TORVOSEResourceManagerForm::AddResource(TClass AClass)
{
    TNUXResourceCollectionItem* item = nullptr;
    if (!ExecuteCreateNewResourceDialogEx(this, AClass, item))
        return;
    // The node has to exist before it can be found. If the search text hides the new item, Find
    // gives null and the focus stays, but the item is still opened for editing.
    PopulateList();
    if (TNUXTreeListNode* node = tlResources->RootNode()->Find(item, true))
        tlResources->SetFocusedNode(node);
    EditItem(item);
}

void TORVOSEResourceManagerForm::EditItem(TNUXResourceCollectionItem* AItem)
{
    if (!AItem || !AItem->Resource())
        return;
    TNUXPropertyEditor* editor = CreateResourceDialogEditor(AItem->Resource()->ClassType(), AItem);
    if (!editor)
        return;
    TPYXObjectPtr<TNUXPropertyEditor> guard(editor);
    // The property editor's dialog can itself add or remove items. A changed count means that the
    // nodes no longer match the collection and must be rebuilt.
    const Integer count = FCollection->Items()->Count();
    TComPtr<INUXPropertyEditorDialog> dialog;
    if (Supports(editor, dialog))
        dialog->Edit();
    if (FCollection->Items()->Count() == count)
        tlResources->Invalidate();
    else
        PopulateList();
}

bool TORVOSEResourceManagerForm::RenameItem(TNUXResourceCollectionItem* AItem, const UnicodeString& ANewID)
{
    // True here means "not refused", although nothing changes. EditApply therefore leaves the
    // typed text alone, and its postponed rebuild shows the real ID again.
    if (ANewID.empty() || ANewID == AItem->ID())
        return true;
    if (TNUXResourceCollectionItem* other = FCollection->Items()->GetResource(ANewID); other && other != AItem) {
        NUXMessageBox(Handle(), ReadLocalizedMessage(22).empty() ? u"The resource ID is already in use"
                                                                 : ReadLocalizedMessage(22),
                      Caption(), MB_ICONERROR);
        return false;
    }
    UnicodeString report;
    {
        // The helper keeps the collection's items locked while it lives. The inner block frees it
        // before the error dialog opens, which is why the report is copied out first.
        TPYXObjectPtr<TORVOSEResourceManagerRenameHelper> helper(
            New<TORVOSEResourceManagerRenameHelper>(FCollection, ANewID, AItem->ID()));
        helper->Process();
        report = helper->ErrorLog()->Text();
        // The item takes its new ID only after Process has gone through the references, so if
        // Process throws, the item keeps the old one. Failures that are merely logged do not stop
        // the rename.
        AItem->SetID(ANewID);
    }
    if (!report.empty())
        ShowErrorDialog(report, this);
    return true;
}

void TORVOSEResourceManagerForm::EditApply(TObject*, Integer AColumnIndex, Integer, UnicodeString& AValue)
{
    TNUXResourceCollectionItem* item = FocusedItem();
    if (!item)
        return;
    // The list is rebuilt once the editor has gone.
    BeginPopulate();
    // The rebuild would free the node whose editor is still calling, so it waits until this event
    // has returned. The lock keeps other PopulateList calls out until then, and the second
    // argument ties the call to the form for Unsubscribe.
    TNUXMainThread::RunPostponed([this] { EndPopulate(); }, this);
    if (AColumnIndex == ResourceColumnDescription)
        item->SetDescription(AValue);
    else if (AColumnIndex == ResourceColumnID && !RenameItem(item, AValue))
        AValue = item->ID();
}

void TORVOSEResourceManagerForm::ListKeyDown(TObject*, Word& Key, TShiftState Shift)
{
    // VK_F1 + 1 is F2, which starts editing in the focused column or, without one, in the ID
    // column. VK_F1 + 2 below is F3, which goes to the search box. Clearing Key marks the key as
    // used.
    if (Key == VK_F1 + 1 && Shift.Empty()) {
        TNUXTreeListColumn* column = tlResources->FocusedColumn();
        tlResources->StartEditing(column ? column : tlResources->Columns()->GetItem(ResourceColumnID));
        Key = 0;
    } else if (Key == VK_F1 + 2 && Shift.Empty()) {
        seFilter->SetFocus();
        Key = 0;
    }
}

void TORVOSEResourceManagerForm::CanDeleteSelected(TObject*, TObject*, bool& AAllow)
{
    // The list never deletes its nodes itself.
    AAllow = false;
    DeleteSelected();
}

void TORVOSEResourceManagerForm::DeleteSelected()
{
    if (!tlResources->HasSelection())
        return;
    const UnicodeString question =
        ReadLocalizedMessage(14).empty() ? u"Delete the selected resources?" : ReadLocalizedMessage(14);
    // MB_DEFBUTTON2 makes No the default, so Enter pressed by habit deletes nothing.
    if (NUXMessageBox(Handle(), question, Caption(), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    // The items are collected before the next step clears the nodes' data, as the selection can
    // reach them only through the nodes. Nodes without an item are skipped.
    std::vector<TNUXResourceCollectionItem*> doomed;
    for (Integer i = 0; i < tlResources->SelectedCount(); ++i)
        if (auto* item = static_cast<TNUXResourceCollectionItem*>(tlResources->Selected(i)->Data()))
            doomed.push_back(item);
    // The nodes keep the row to focus next, but no longer their items.
    tlResources->RootNode()->ForEach([](TNUXTreeListNode* ANode) { ANode->SetData(nullptr); }, true);
    // From here on no node refers to a freed item: FocusedItem gives null, and PopulateList falls
    // back on the row number for the focus.
    for (TNUXResourceCollectionItem* item : doomed)
        Free(item);
    PopulateList();
}

void TORVOSEResourceManagerForm::AutoPopulate()
{
    if (!FCollection)
        return;
    UnicodeString report;
    {
        // Scoped like the helper in RenameItem: its lock is released before the report is shown
        // and the list is read again.
        TPYXObjectPtr<TORVOSEResourceManagerAutoPopulateHelper> helper(
            New<TORVOSEResourceManagerAutoPopulateHelper>(FCollection));
        helper->Process();
        report = helper->ErrorLog()->Text();
    }
    if (!report.empty())
        ShowErrorDialog(report, this);
    PopulateList();
}

void TORVOSEResourceManagerForm::Execute(HWND AOwnerWndHandle)
{
    // When the handle belongs to no control of this program, the application object owns the form.
    // The guard frees it in either case.
    TComponent* owner = FindControl(AOwnerWndHandle);
    TPYXObjectPtr<TORVOSEResourceManagerForm> dialog(
        New<TORVOSEResourceManagerForm>(owner ? owner : static_cast<TComponent*>(Application)));
    // Loading the settings also fills the list for the first time, through EndPopulate, so it has
    // to come before ShowModal. They are saved however the dialog was closed.
    dialog->ConfigLoad();
    dialog->ShowModal();
    dialog->ConfigSave();
}
