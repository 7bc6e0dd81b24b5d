/*
 * Shows the published properties of one component as rows of a tree list, a name beside a value,
 * and sends edits back through property editors. A new inspected object or search text rebuilds
 * the rows: the registry picks an editor for a property, a row takes that editor over, and nested
 * objects add child rows; filtering and grouping follow. Rows hold plain pointers to the objects
 * they show, so a setter that replaces a nested object forces another rebuild, put off until the
 * running editor has returned. The outer control joins a search box to the tree and passes the
 * tree's events on as its own.
 */
#include "NUX/Controls/NUX.UI.ObjectInspector.h"

#include "NUX/Base/NUX.Utils.RTTI.h"
#include "NUX/Base/NUX.Utils.Strings.h"
#include "NUX/Controls/NUX.UI.Editors.Text.h"
#include "NUX/Graphics/NUX.Graphics.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "platform/rtl/StringUtils.h"
#include "platform/vcl/ControlMessages.h"

IMPLEMENT_CLASS(TNUXObjectInspectorNode)
IMPLEMENT_CLASS(TNUXObjectInspectorOptionsView, [](TClassBuilder<TNUXObjectInspectorOptionsView>& c) {
    c.Property(u"HighlightNonStorableProperties", &TNUXObjectInspectorOptionsView::HighlightNonStorableProperties,
               &TNUXObjectInspectorOptionsView::SetHighlightNonStorableProperties)
        .Default(true);
})
IMPLEMENT_CLASS(TNUXObjectInspectorExpandedNodes)
IMPLEMENT_CLASS(TNUXObjectInspectorSubClass, [](TClassBuilder<TNUXObjectInspectorSubClass>& c) {
    // The sub-class is itself the designer that LoadObjectProperty hands to the editors, so their
    // CanModify and Modified calls end in PropertyChanging and PropertyChanged.
    c.Implements<INUXObjectInspector>();
})
IMPLEMENT_CLASS(TNUXObjectInspectorControl)
IMPLEMENT_CLASS(TNUXObjectInspector, [](TClassBuilder<TNUXObjectInspector>& c) {
    using T = TNUXObjectInspector;
    c.Property(u"Borders", &T::Borders, &T::SetBorders).Default(TNUXBorders{mLeft, mTop, mRight, mBottom});
    c.Property(u"InspectedObject", &T::InspectedObject, &T::SetInspectedObject);
    c.Property(u"OptionsView", &T::OptionsView, &T::SetOptionsView);
    c.Property(u"SearchBox", &T::SearchBox, &T::SetSearchBox).Default(false);
    c.Property(u"SearchBoxTextHint", &T::SearchBoxTextHint, &T::SetSearchBoxTextHint);
})

// --- Node ----------------------------------------------------------------------------------

TNUXObjectInspectorNode::~TNUXObjectInspectorNode()
{
    // The row owns the editor that AddNode gave it, so a row freed by FilterNodes takes its editor
    // with it.
    Free(FPropertyEditor);
}

// Null when the parent is missing or is a node of another class.
TNUXObjectInspectorNode* TNUXObjectInspectorNode::ParentNode() const
{
    return dynamic_cast<TNUXObjectInspectorNode*>(Parent());
}

UnicodeString TNUXObjectInspectorNode::GetValue(Integer Index)
{
    if (!FPropertyEditor)
        return TNUXTreeListStringNode::GetValue(Index);
    if (Index == 0) {
        UnicodeString name = FPropertyEditor->Name();
        // Only the part after the last dot is shown: in "Font.Size" the dot is at 4, so substr(5)
        // gives "Size".
        const size_t dot = std::u16string_view(name).rfind(u'.');
        return dot == std::u16string_view::npos ? name : name.substr(dot + 1);
    }
    // No copy of the value is kept in the row; the editor is asked on each call.
    return Index == 1 ? FPropertyEditor->Value() : UnicodeString();
}

Integer TNUXObjectInspectorNode::GetValuesCount()
{
    // Two values match the Property and Value columns that AfterConstruction adds.
    return FPropertyEditor ? 2 : TNUXTreeListStringNode::GetValuesCount();
}

// SetValue and Edit use the result unchecked, so a node with an editor belongs only in a tree
// whose object is this sub-class.
TNUXObjectInspectorSubClass* TNUXObjectInspectorNode::Inspector() const
{
    return dynamic_cast<TNUXObjectInspectorSubClass*>(TreeList()->GetObject());
}

// With an editor only column 1 can be written; a text for the name column is dropped.
void TNUXObjectInspectorNode::SetValue(Integer Index, const UnicodeString& S)
{
    if (!FPropertyEditor)
        TNUXTreeListStringNode::SetValue(Index, S);
    else if (Index == 1) {
        // The write may replace nested objects and so call for a reload, which clears the rows,
        // this one included. The reload waits for EndWrite, and nothing here may touch the row
        // after Write has returned.
        Inspector()->Write([&] { FPropertyEditor->SetValue(S); });
    }
}

// Does nothing for a row without an editor or an editor without a dialog. The dialog runs inside
// Write, so rows are not rebuilt beneath it by a change it makes.
void TNUXObjectInspectorNode::Edit()
{
    TComPtr<INUXPropertyEditorDialog> dialog;
    if (FPropertyEditor && Supports(static_cast<TObject*>(FPropertyEditor), dialog)) {
        Inspector()->Write([&] { dialog->Edit(); });
    }
}

// --- Options -------------------------------------------------------------------------------

void TNUXObjectInspectorOptionsView::DoAssign(TPersistent* Source)
{
    // Copies through the setter so that the change is reported to the tree; null or a source of
    // another class changes nothing.
    if (auto* options = dynamic_cast<TNUXObjectInspectorOptionsView*>(Source))
        SetHighlightNonStorableProperties(options->HighlightNonStorableProperties());
}

void TNUXObjectInspectorOptionsView::SetHighlightNonStorableProperties(bool AValue)
{
    SetBooleanOption(FHighlightNonStorableProperties, AValue, tlcContent);
}

// --- Expanded rows -------------------------------------------------------------------------

void TNUXObjectInspectorExpandedNodes::Store()
{
    // Paths are filed under the class of the object, so two objects of one class share their
    // expanded rows. Without an object there is no key, and the earlier lists stay as they are.
    TComponent* object = FSubClass->InspectedObject();
    if (!object)
        return;
    std::vector<UnicodeString> paths;
    std::function<void(TNUXTreeListNode*)> visit = [&](TNUXTreeListNode* ANode) {
        // The walk stops at a collapsed row, so expanded rows hidden below it are not remembered.
        if (!ANode->Expanded())
            return;
        UnicodeString path = FSubClass->GetPath(ANode);
        // Rows with equal paths are kept once, as IsExpanded could not tell them apart anyway.
        if (std::find(paths.begin(), paths.end(), path) == paths.end())
            paths.push_back(path);
        if (ANode->SubNodes())
            for (Integer i = 0; i < ANode->SubNodes()->Count(); ++i)
                visit(ANode->SubNodes()->Items(i));
    };
    visit(FSubClass->RootNode());
    // Replaces the whole list of the class, even with an empty one; otherwise rows the user has
    // collapsed would open again.
    FPaths[object->ClassType()] = std::move(paths);
}

bool TNUXObjectInspectorExpandedNodes::IsExpanded(TNUXTreeListNode* ANode)
{
    TComponent* object = FSubClass->InspectedObject();
    if (!object)
        return false;
    // A class that has not been stored yet has no entry, so its rows start collapsed.
    auto it = FPaths.find(object->ClassType());
    return it != FPaths.end() &&
           std::find(it->second.begin(), it->second.end(), FSubClass->GetPath(ANode)) != it->second.end();
}

// --- Sub-class -----------------------------------------------------------------------------

TNUXObjectInspectorSubClass::TNUXObjectInspectorSubClass(TComponent* AOwner) : TNUXTreeListSubClass(AOwner)
{
    FInspectorOptionsView = New<TNUXObjectInspectorOptionsView>(this);
    FExpandedNodes = New<TNUXObjectInspectorExpandedNodes>(this);
}

TNUXObjectInspectorSubClass::~TNUXObjectInspectorSubClass()
{
    // Must live until here: BeforeDestruction calls SetInspectedObject, which still stores the
    // expanded rows in it.
    Free(FExpandedNodes);
    Free(FInspectorOptionsView);
}

void TNUXObjectInspectorSubClass::AfterConstruction()
{
    TNUXTreeListSubClass::AfterConstruction();
    BeginUpdate();
    OptionsBehavior()->SetCellHints(true);
    OptionsBehavior()->SetEditing(true);
    OptionsBehavior()->SetIncSearchColumnIndex(0);
    OptionsView()->Columns()->SetAutoWidth(true);
    SetOnGetNodeGroup(TNUXTreeListGetNodeGroupEvent(this, &TNUXObjectInspectorSubClass::GetNodeGroup));
    // The order of the two columns is relied on elsewhere: index 0 is the name and index 1 the
    // value in GetValue, SetValue and RowMatches, and both the sorting and the incremental search
    // use index 0.
    Columns()->Add(u"Property");
    Columns()->Add(u"Value");
    SortBy(Columns()->Items(0), sdAscending, true);
    EndUpdate();
}

void TNUXObjectInspectorSubClass::BeforeDestruction()
{
    // Lets go of the object while FExpandedNodes still exists, and takes back the free
    // notification so that the object does not later notify a dead sub-class.
    SetInspectedObject(nullptr);
    TNUXTreeListSubClass::BeforeDestruction();
}

void TNUXObjectInspectorSubClass::DoGetNodeClass(TNUXTreeListNodeClass& AClass)
{
    // Set before the inherited call, which may then still choose another class. AddNode casts new
    // nodes without a check, so that class must derive from TNUXObjectInspectorNode.
    AClass = &CreateTreeListNode<TNUXObjectInspectorNode>;
    TNUXTreeListSubClass::DoGetNodeClass(AClass);
}

void TNUXObjectInspectorSubClass::GetNodeGroup(TObject*, TNUXTreeListNode* ANode, UnicodeString& AGroupName)
{
    // Without a handler the group name stays as it was passed in; RegroupProperties switches
    // grouping off when fewer than two groups result.
    if (OnPropertyGetGroupName)
        OnPropertyGetGroupName(this, ANode, AGroupName);
}

TNUXObjectInspectorNode* TNUXObjectInspectorSubClass::FocusedNode() const
{
    return dynamic_cast<TNUXObjectInspectorNode*>(TNUXTreeListSubClass::FocusedNode());
}

void TNUXObjectInspectorSubClass::SetInspectedObject(TComponent* AValue)
{
    // Setting the same object again does not refresh the rows; that takes ReloadProperties.
    if (AValue == FInspectedObject)
        return;
    // Comes before the object changes, because Store takes the class from FInspectedObject and the
    // paths from the rows still showing it.
    FExpandedNodes->Store();
    if (FInspectedObject)
        FInspectedObject->RemoveFreeNotification(this);
    FInspectedObject = AValue;
    // The free notification brings the object's destruction to Notification, even when the object
    // has another owner.
    if (FInspectedObject)
        FInspectedObject->FreeNotification(this);
    if (!IsDestroying())
        ReloadProperties();
}

void TNUXObjectInspectorSubClass::Notification(TComponent* AComponent, TOperation Operation)
{
    TNUXTreeListSubClass::Notification(AComponent, Operation);
    // The inspected object is being destroyed. Dropping it now clears the rows, whose editors
    // would otherwise keep pointers to it.
    if (Operation == opRemove && AComponent == FInspectedObject)
        SetInspectedObject(nullptr);
}

void TNUXObjectInspectorSubClass::SetSearchString(const UnicodeString& AValue)
{
    if (AValue != FSearchString) {
        FSearchString = AValue;
        ReloadProperties();
    }
}

// Rebuilds the rows from nothing; without an object the tree stays empty. Filtering comes before
// grouping, so that only groups of the remaining rows are counted.
void TNUXObjectInspectorSubClass::ReloadProperties()
{
    BeginUpdate();
    try {
        Clear();
        if (FInspectedObject) {
            LoadObjectProperties(FInspectedObject, RootNode());
            if (!FSearchString.empty())
                FilterNodes(RootNode());
            RegroupProperties();
        }
    } catch (...) {
        // Keeps BeginUpdate and EndUpdate paired when an editor or an event handler throws. The
        // exception goes on to the caller, and OnPopulated is not called.
        EndUpdate();
        throw;
    }
    EndUpdate();
    // Counted and announced after EndUpdate, so that the handler finds the rows complete. This
    // happens for an empty tree too.
    ++FReloadCount;
    if (OnPopulated)
        OnPopulated(this);
}

// Adds one row for each property that is neither hidden nor refused. LoadObjectProperty calls back
// here for nested objects, with their row as the parent.
void TNUXObjectInspectorSubClass::LoadObjectProperties(TObject* AObject, TNUXTreeListNode* AParent)
{
    std::vector<const TPropInfo*> props;
    Integer count = 0;
    TRTTI::EnumProperties(AObject, props, count);
    for (const TPropInfo* info : props)
        LoadObjectProperty(AObject, info, AParent);
}

void TNUXObjectInspectorSubClass::LoadObjectProperty(TObject* AObject, const TPropInfo* AInfo,
                                                     TNUXTreeListNode* AParent)
{
    TNUXPropertyEditorClass editorClass = TNUXPropertyEditors::GetEditorClass(AInfo, AObject);
    // A null class means the property is hidden, so OnPropertyAdd is not asked about it.
    if (!editorClass)
        return;
    bool allow = true;
    // The handler is asked before the editor is made, so a refusal leaves nothing to free.
    if (OnPropertyAdd)
        OnPropertyAdd(this, AObject, AInfo, allow);
    if (!allow)
        return;
    TNUXObjectInspectorNode* node = AddNode(AParent, editorClass(AInfo, AObject, this));
    TComPtr<INUXPropertyEditorSubProperties> sub;
    // An editor that lists its own sub-properties takes precedence over the general walk.
    // Otherwise a nested object gets child rows unless it is a component: such a property refers
    // to an object with a life of its own, and following references could go round in circles. A
    // font, for example, opens into its properties, while a link to another control stays one row.
    if (Supports(static_cast<TObject*>(node->PropertyEditor()), sub))
        sub->GetProperties([this, node](TNUXPropertyEditor* AEditor) { AddNode(node, AEditor); });
    else if (AInfo->PropType->Kind == tkClass)
        if (TObject* nested = GetObjectProp(AObject, AInfo); nested && !dynamic_cast<TComponent*>(nested))
            LoadObjectProperties(nested, node);
}

TNUXObjectInspectorNode* TNUXObjectInspectorSubClass::AddNode(TNUXTreeListNode* AParent, TNUXPropertyEditor* AEditor)
{
    auto* node = static_cast<TNUXObjectInspectorNode*>(AParent->AddChild());
    // The editor must be set first: the row takes its name from it, and the full name and the
    // expanded state below depend on that name.
    node->SetPropertyEditor(AEditor);
    UnicodeString fullName = node->Caption();
    // Puts the captions of the ancestors in front, nearest first, and stops below the nameless
    // root: "Color" under "Font" under "Title" becomes "Font.Color", then "Title.Font.Color".
    for (TNUXTreeListNode* p = AParent; p && !IsRootNode(p); p = p->Parent())
        fullName = p->Caption() + u"." + fullName;
    AEditor->SetFullName(fullName);
    if (FExpandedNodes->IsExpanded(node))
        node->SetExpanded(true);
    return node;
}

namespace {

bool RowMatches(TNUXSearchString& AMask, TNUXTreeListNode* ANode)
{
    // A row is found by its value as well as by its name.
    return AMask.Compare(ANode->Values(0)) || AMask.Compare(ANode->Values(1));
}

} // namespace

void TNUXObjectInspectorSubClass::FilterNodes(TNUXTreeListNode* AParent)
{
    TNUXSearchString mask(FSearchString, true);
    std::function<void(TNUXTreeListNode*)> filter = [&](TNUXTreeListNode* AParentNode) {
        // Runs backwards because freeing a child moves the later ones down by one; the indexes
        // still to come stay right.
        for (Integer i = AParentNode->ChildrenCount() - 1; i >= 0; --i) {
            TNUXTreeListNode* child = AParentNode->Children(i);
            // A matching row keeps its whole subtree, matching or not.
            if (RowMatches(mask, child))
                continue;
            // The children are filtered first, so the count below tells whether anything under
            // this row matched. Searching for "Size" keeps an unmatched "Font" row because of its
            // "Size" child, opens it to show the child, and frees the siblings that do not match.
            filter(child);
            child->SetExpanded(true);
            if (child->ChildrenCount() == 0)
                Free(child);
        }
    };
    filter(AParent);
}

void TNUXObjectInspectorSubClass::RegroupProperties()
{
    BeginUpdate();
    try {
        // Grouping has to be on for the groups to be formed and counted. It goes off again when
        // there are fewer than two, as a single header would divide nothing.
        OptionsBehavior()->SetGroups(true);
        Regroup();
        if (GroupCount() < 2)
            OptionsBehavior()->SetGroups(false);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// Follows a dotted path down from the root, ignoring case; the first child of a matching name
// wins. Only present rows are searched, so a property removed by the search filter gives null.
TNUXObjectInspectorNode* TNUXObjectInspectorSubClass::FindItem(const UnicodeString& APath)
{
    TNUXTreeListNode* node = RootNode();
    bool any = false;
    size_t start = 0;
    const std::u16string_view path(APath);
    while (start <= path.size()) {
        // Without a further dot the part runs to the end. For "Font.Size" the first dot is 4 and
        // start becomes 5; then dot is 9, the part is "Size", and start becomes 10, which ends the
        // loop.
        const size_t dot = std::min(path.find(u'.', start), path.size());
        const std::u16string_view part = path.substr(start, dot - start);
        start = dot + 1;
        // Skips empty parts, so ".Font..Size" finds the same row as "Font.Size".
        if (part.empty())
            continue;
        node->ChildrenNeeded();
        TNUXTreeListNode* found = nullptr;
        for (Integer i = 0; i < node->ChildrenCount() && !found; ++i)
            if (SameText(node->Children(i)->Values(0), part))
                found = node->Children(i);
        if (!found)
            return nullptr;
        node = found;
        any = true;
    }
    // A path with no parts gives null, not the root node.
    return any ? dynamic_cast<TNUXObjectInspectorNode*>(node) : nullptr;
}

void TNUXObjectInspectorSubClass::ExecutePropertyEditor(const UnicodeString& APath)
{
    if (TNUXObjectInspectorNode* node = FindItem(APath))
        node->Edit();
}

bool TNUXObjectInspectorSubClass::PropertyChanging(TNUXPropertyEditor* AProperty, const Variant& AValue)
{
    // Without a handler every write is allowed.
    bool allow = true;
    if (OnPropertyChanging)
        OnPropertyChanging(this, AProperty->Owner(), AProperty->Info(), AProperty, AValue, allow);
    return allow;
}

void TNUXObjectInspectorSubClass::PropertyChanged(TNUXPropertyEditor* AProperty)
{
    // The handler runs before the check below, so that nested objects it replaces are noticed too.
    // The editor that made the change is still running, so only a flag is set here; EndWrite does
    // the reload.
    if (OnPropertyChanged)
        OnPropertyChanged(this, AProperty->Owner(), AProperty->Info(), AProperty);
    // Rows of a nested object that a setter replaced would read freed memory.
    if (NestedObjectsReplaced())
        FReloadPending = true;
    Invalidate();
}

bool TNUXObjectInspectorSubClass::NestedObjectsReplaced()
{
    // Top-down, so that an owner is read only while its own row is current.
    std::function<bool(TNUXTreeListNode*)> replaced = [&](TNUXTreeListNode* ANode) {
        for (Integer i = 0; ANode->SubNodes() && i < ANode->SubNodes()->Count(); ++i) {
            auto* row = dynamic_cast<TNUXObjectInspectorNode*>(ANode->SubNodes()->Items(i));
            TNUXPropertyEditor* editor = row ? row->PropertyEditor() : nullptr;
            // A row without children shows nothing of a nested object, so it cannot be out of
            // date.
            if (!editor || !row->SubNodes() || row->SubNodes()->Count() == 0)
                continue;
            if (editor->Info()->PropType->Kind == tkClass) {
                TObject* nested = GetObjectProp(editor->Owner(), editor->Info());
                // LoadObjectProperties gives all rows of one object the same owner, so the first
                // child stands for its siblings. If that owner is not the object the property
                // holds now, null included, the rows are stale.
                auto* first = dynamic_cast<TNUXObjectInspectorNode*>(row->SubNodes()->Items(0));
                if (first && first->PropertyEditor() && first->PropertyEditor()->Owner() != nested)
                    return true;
            }
            if (replaced(row))
                return true;
        }
        return false;
    };
    return replaced(RootNode());
}

void TNUXObjectInspectorSubClass::EndWrite()
{
    // Only the outermost write reloads: with two writes nested, the first call brings the depth
    // from 2 to 1 and returns.
    if (--FWriteDepth > 0 || !FReloadPending)
        return;
    // Cleared before the reload, because an OnPopulated handler may write a property itself and
    // would otherwise start the reload again from here.
    FReloadPending = false;
    // Focus, expanded rows and scroll position survive the reload.
    const UnicodeString focused = GetPath(TNUXTreeListSubClass::FocusedNode());
    const Integer viewPortY = ViewPortY();
    // The object stays the same here, so SetInspectedObject does not store the rows; it must be
    // done before ReloadProperties clears them. AddNode then opens them again.
    FExpandedNodes->Store();
    ReloadProperties();
    // The focused row may be gone after the change; then the focus is left as the reload set it.
    if (TNUXTreeListNode* node = FindByPath(focused, true))
        SetFocusedNode(node);
    // Comes last, so that the saved position prevails over any scrolling caused by the focus
    // change.
    SetViewPortY(viewPortY);
}

// --- Inner tree list -----------------------------------------------------------------------

TNUXCompoundControlSubClass* TNUXObjectInspectorControl::CreateSubClass()
{
    return New<TNUXObjectInspectorSubClass>(this);
}

void TNUXObjectInspectorControl::KeyDown(Word& Key, TShiftState Shift)
{
    // The tree handles the key first, so the handler sees Key as the tree left it.
    TNUXCustomTreeList::KeyDown(Key, Shift);
    if (OnInspectorKeyDown)
        OnInspectorKeyDown(this, Key, Shift);
}

void TNUXObjectInspectorControl::Dispatch(TMessage& Message)
{
    TNUXCustomTreeList::Dispatch(Message);
    // Added to the inherited answer; it makes Windows send keys such as Enter, Tab and Esc to the
    // tree instead of using them for dialog navigation.
    if (Message.Msg == WM_GETDLGCODE)
        Message.Result |= DLGC_WANTALLKEYS;
}

// --- Inspector -----------------------------------------------------------------------------

TNUXObjectInspector::TNUXObjectInspector(TComponent* AOwner) : TNUXCustomControl(AOwner)
{
    SetWidth(250);
    SetHeight(300);
    FSearchEdit = New<TNUXSearchEdit>(this);
    FSearchEdit->SetAlign(alTop);
    // At 96 DPI: the control's scaling scales its margins.
    FSearchEdit->Margins()->SetMargins(TRect{0, 0, 0, 6});
    FSearchEdit->SetAlignWithMargins(true);
    // Hidden to agree with SearchBox being false at the start; SetSearchBox shows it.
    FSearchEdit->SetVisible(false);
    FSearchEdit->SetParent(this);
    FSearchEdit->SetOnChange(TNotifyEvent(this, &TNUXObjectInspector::SearchEditChange));
    FSearchEdit->SetOnKeyDown(TKeyEvent(this, &TNUXObjectInspector::SearchEditKeyDown));
    FTreeList = New<TNUXObjectInspectorControl>(this);
    FTreeList->SetAlign(alClient);
    FTreeList->SetParent(this);
    FTreeList->OnInspectorKeyDown = TKeyEvent(this, &TNUXObjectInspector::TreeListKeyDown);
    // The rows take the keys and the pointer: the inspector's own events
    // hear them from there.
    FTreeList->SetOnKeyPress(TKeyPressEvent(this, &TNUXObjectInspector::TreeListKeyPress));
    FTreeList->SetOnKeyUp(TKeyEvent(this, &TNUXObjectInspector::TreeListKeyUp));
    FTreeList->SetOnMouseDown(TMouseEvent(this, &TNUXObjectInspector::TreeListMouseDown));
    FTreeList->SetOnMouseMove(TMouseMoveEvent(this, &TNUXObjectInspector::TreeListMouseMove));
    FTreeList->SetOnMouseUp(TMouseEvent(this, &TNUXObjectInspector::TreeListMouseUp));
    FSearchEdit->SetFocusControl(FTreeList);
}

void TNUXObjectInspector::ConfigLoad(TNUXIniFile* AConfig, const UnicodeString& ASection, const UnicodeString& AItem)
{
    // The suffix must be the same as in ConfigSave: item "Main" is kept as "Main.ColumnsData" by
    // both.
    SubClass()->ConfigLoad(AConfig, ASection, AItem + u".ColumnsData");
}

void TNUXObjectInspector::ConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection, const UnicodeString& AItem)
{
    SubClass()->ConfigSave(AConfig, ASection, AItem + u".ColumnsData");
}

void TNUXObjectInspector::Localize(const UnicodeString& ASection)
{
    TNUXCustomControl::Localize(ASection);
    // The present hint is passed as the default, so a section without this key leaves it
    // unchanged.
    SetSearchBoxTextHint(CurrentLocalization()->ReadString(ASection, u"th", SearchBoxTextHint()));
}

TNUXBorders TNUXObjectInspector::Borders() const
{
    return SubClass()->OptionsView()->Borders();
}

void TNUXObjectInspector::SetBorders(TNUXBorders AValue)
{
    SubClass()->OptionsView()->SetBorders(AValue);
}

void TNUXObjectInspector::SetSearchBox(bool AValue)
{
    if (AValue == FSearchBox)
        return;
    FSearchBox = AValue;
    // Cleared whether the box is shown or hidden, so that no filter stays in force without a box
    // to show it.
    SetSearchString({});
    FSearchEdit->SetVisible(AValue);
}

UnicodeString TNUXObjectInspector::SearchBoxTextHint() const
{
    return FSearchEdit->TextHint();
}

void TNUXObjectInspector::SetSearchBoxTextHint(const UnicodeString& AValue)
{
    FSearchEdit->SetTextHint(AValue);
}

UnicodeString TNUXObjectInspector::SearchString() const
{
    return FSearchEdit->Text();
}

void TNUXObjectInspector::SetSearchString(const UnicodeString& AValue)
{
    if (AValue != FSearchEdit->Text()) {
        FSearchEdit->SetText(AValue);
        // Setting the text may already have reached the sub-class through SearchEditChange. It
        // ignores a text it already has, so the rows are rebuilt only once.
        SubClass()->SetSearchString(AValue);
    }
}

void TNUXObjectInspector::SearchEditChange(TObject*)
{
    SubClass()->SetSearchString(FSearchEdit->Text());
}

void TNUXObjectInspector::SearchEditKeyDown(TObject*, Word& Key, TShiftState)
{
    // Enter and Down lead from the search box into the rows; other keys stay with the edit.
    if (Key != VK_RETURN && Key != VK_DOWN)
        return;
    // The first row still visible gets the focus. With no rows left, the tree itself is still
    // focused below.
    TNUXTreeListNodeList* rows = SubClass()->AbsoluteVisibleNodes();
    if (rows && rows->Count() > 0)
        SubClass()->SetFocusedNode(rows->Items(0));
    // SetFocus raises an exception on a control that cannot take the focus, hence the check.
    if (FTreeList->CanFocus())
        FTreeList->SetFocus();
    // Marks the key as used, so that the edit does not act on it as well.
    Key = 0;
}

void TNUXObjectInspector::TreeListKeyDown(TObject*, Word& Key, TShiftState Shift)
{
    // The inspector passes itself as the sender, so handlers do not see the inner tree.
    if (FOnKeyDown)
        FOnKeyDown(this, Key, Shift);
}

void TNUXObjectInspector::TreeListKeyPress(TObject*, char16_t& Key)
{
    // Key is passed on by reference, so a handler that sets it to 0 suppresses the character in
    // the tree.
    if (OnKeyPress())
        OnKeyPress()(this, Key);
}

void TNUXObjectInspector::TreeListKeyUp(TObject*, Word& Key, TShiftState Shift)
{
    if (OnKeyUp())
        OnKeyUp()(this, Key, Shift);
}

// In the inspector's client coordinates, as its own pointer events give them.
void TNUXObjectInspector::TreeListMouseDown(TObject*, TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    // The tree reports positions relative to itself: with its Top at 30, a click at Y 12 is passed
    // on as 42.
    if (OnMouseDown())
        OnMouseDown()(this, Button, Shift, X + FTreeList->Left(), Y + FTreeList->Top());
}

void TNUXObjectInspector::TreeListMouseMove(TObject*, TShiftState Shift, Integer X, Integer Y)
{
    if (OnMouseMove())
        OnMouseMove()(this, Shift, X + FTreeList->Left(), Y + FTreeList->Top());
}

void TNUXObjectInspector::TreeListMouseUp(TObject*, TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    if (OnMouseUp())
        OnMouseUp()(this, Button, Shift, X + FTreeList->Left(), Y + FTreeList->Top());
}

void TNUXObjectInspector::Dispatch(TMessage& Message)
{
    constexpr UINT KeySearch = VK_F1 + 2; // F3
    // F3 from any of the inspector's windows reaches the form's key preview
    // path as CM_CHILDKEY.
    if (Message.Msg == CM_CHILDKEY && Message.WParam == KeySearch && FSearchBox && FSearchEdit->CanFocus()) {
        // Result 1 and the early return mark the key as handled. When the search box is off or
        // cannot take the focus, F3 goes the inherited way.
        FSearchEdit->SetFocus();
        Message.Result = 1;
        return;
    }
    TNUXCustomControl::Dispatch(Message);
}
