/*
 * Shows the data controller's grouping tree as a tree list whose nodes point into that tree and
 * are filled level by level in DoGetNodeChildren, which applies the chosen letter, the search text
 * and the show-all entries. Data flows in through FillRoot, called on binding, on reload and after
 * a finished fetch. Selection flows both ways: focusing a node sets the controller's filter, and
 * SelectControllerPath finds the node for the filter already set. Rebuilding clears the nodes, so
 * expansion, scroll position and search text travel through a bookmark saved before the clearing
 * and restored after the fill.
 */
#include "MusicLibrary/DataLibrary/YOX.GroupingTreeView.h"

#include "MusicLibrary/DataLibrary/YOX.DataView.HitTest.h"
#include "MusicLibrary/DataLibrary/YOX.GroupingTreeView.AlphabeticIndex.h"

#include "NUX/Base/NUX.FileFormats.INI.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "platform/os/Locale.h"

IMPLEMENT_CLASS(TYOXGroupingTreeViewNode)
IMPLEMENT_CLASS(TYOXGroupingTreeViewOptionsView)
IMPLEMENT_CLASS(TYOXGroupingTreeViewSubClass, [](TClassBuilder<TYOXGroupingTreeViewSubClass>& c) {
    c.Implements<IYOXDataControllerGroupingDataListener>();
    c.Implements<IYOXDataControllerFetchDataForGroupingTreeListener>();
    c.Implements<IYOXDataControllerAlphabeticIndexListener>();
})
IMPLEMENT_CLASS(TYOXGroupingTreeViewSubClassController)
IMPLEMENT_CLASS(TYOXGroupingTreeView)

namespace {
// With strict conversion off, a Null variant converts to an empty or zero value instead of raising
// an error. The setting is global, so it holds beyond this view until the finalizer turns it on
// again.
void InitializeGroupingTreeView() { SetNullStrictConvert(false); }
void FinalizeGroupingTreeView() { SetNullStrictConvert(true); }

// Ignores case by upper-casing both sides. An empty part would match every text, so
// DoGetNodeChildren tests for an empty search string before it starts a search.
bool YOXContainsText(const UnicodeString& text, std::u16string_view part)
{
    return AnsiUpperCase(text).find(AnsiUpperCase(UnicodeString(part))) != UnicodeString::npos;
}

// The text a node of the controller's tree shows.
UnicodeString YOXNodeDisplayText(TYOXGroupingTreeNode* node)
{
    // The letter filter, the search and the node captions all take their text from here, so a node
    // is found by the words it shows.
    return node->DisplayValue.empty() ? node->Value.GetDisplayValue() : node->DisplayValue;
}

// The tree's lock for the rest of a scope.
class TYOXNodeLock {
public:
    // The destructor leaves the lock on an early exit or an exception too. Copying is deleted
    // because a copy would call Leave a second time for one Enter.
    explicit TYOXNodeLock(TYOXGroupingTreeNode* node) : FNode(node) { FNode->Enter(); }
    ~TYOXNodeLock() { FNode->Leave(); }
    TYOXNodeLock(const TYOXNodeLock&) = delete;
    TYOXNodeLock& operator=(const TYOXNodeLock&) = delete;

private:
    TYOXGroupingTreeNode* FNode;
};
} // namespace

const TUnit YOXGroupingTreeViewUnit{"YOX.GroupingTreeView", &InitializeGroupingTreeView, &FinalizeGroupingTreeView};

// --- Node and options ----------------------------------------------------------------

UnicodeString TYOXGroupingTreeViewNode::GetValue(Integer Index)
{
    if (Index != 0)
        return {};
    // A view node without a controller node is a show-all entry (or the root of an unbound view).
    // Its text is read at each call, while other nodes return the text stored when they were
    // filled.
    if (Node)
        return NodeDisplayValue;
    return static_cast<TYOXGroupingTreeViewSubClass*>(TreeList()->GetObject())->LangShowAll();
}

void TYOXGroupingTreeViewOptionsView::SetAlwaysShowSubPaths(bool value)
{
    if (value == FAlwaysShowSubPaths)
        return;
    // Must be stored before the reload, because ShowsAllEntry reads it while the nodes are being
    // rebuilt.
    FAlwaysShowSubPaths = value;
    if (auto* view = dynamic_cast<TYOXGroupingTreeViewSubClass*>(TreeList()))
        view->ReloadData();
}

void TYOXGroupingTreeViewOptionsView::DoAssign(TPersistent* Source)
{
    // Going through the setter means that a differing value also reloads the tree, while an equal
    // one costs nothing.
    if (auto* source = dynamic_cast<TYOXGroupingTreeViewOptionsView*>(Source))
        SetAlwaysShowSubPaths(source->AlwaysShowSubPaths());
    inherited::DoAssign(Source);
}

// --- Search --------------------------------------------------------------------------

TYOXSearchResult TYOXGroupingTreeSearchHelper::Check(TYOXGroupingTreeNode* node, std::u16string_view text)
{
    // The path is tested first because the two results differ in effect: DoGetNodeChildren expands
    // a node found through its children and leaves one found in its path collapsed. Searching
    // "rock", a node "Rock" stays closed, while a node "Music" with a loaded child "Rock" opens to
    // show it.
    if (CheckInPath(node, text))
        return TYOXSearchResult::srFoundInPath;
    if (CheckChildren(node, text))
        return TYOXSearchResult::srFoundInChildren;
    return TYOXSearchResult::srNone;
}

bool TYOXGroupingTreeSearchHelper::CheckInPath(TYOXGroupingTreeNode* node, std::u16string_view text)
{
    // Ancestors count as well, so everything below a matching node stays in the tree. The root is
    // left out, as it is no entry of its own.
    for (; node && !node->IsRoot(); node = node->Parent())
        if (YOXContainsText(YOXNodeDisplayText(node), text))
            return true;
    return false;
}

bool TYOXGroupingTreeSearchHelper::CheckChildren(TYOXGroupingTreeNode* node, std::u16string_view text)
{
    // Children not yet loaded count as no match: the search looks through what is in memory and
    // does not start loading.
    if (!node->ChildrenLoaded() || node->Count() == 0)
        return false;
    for (TYOXGroupingTreeNode* child : node->Children())
        if (CheckInDisplayValue(child, text))
            return true;
    return false;
}

// Calls CheckChildren, which calls this again for each child, so a match at any loaded depth is
// found; the first one ends the walk.
bool TYOXGroupingTreeSearchHelper::CheckInDisplayValue(TYOXGroupingTreeNode* node, std::u16string_view text)
{
    return YOXContainsText(YOXNodeDisplayText(node), text) || CheckChildren(node, text);
}

// --- The view ------------------------------------------------------------------------

void TYOXGroupingTreeViewSubClass::AfterConstruction()
{
    inherited::AfterConstruction();
    OptionsView()->Columns()->SetAutoWidth(true);
    OptionsView()->Columns()->SetVisible(false);
    EnsureColumn();
}

TYOXGroupingTreeViewOptionsView* TYOXGroupingTreeViewSubClass::GroupingOptionsView() const
{
    return static_cast<TYOXGroupingTreeViewOptionsView*>(OptionsView());
}

TNUXTreeListOptionsView* TYOXGroupingTreeViewSubClass::CreateOptionsView()
{
    return New<TYOXGroupingTreeViewOptionsView>(static_cast<INUXTreeListOptionsListener*>(this));
}

TNUXStyleTreeList* TYOXGroupingTreeViewSubClass::CreateStyleTreeList() { return New<TYOXGroupingTreeViewStyle>(this); }

TNUXCompoundControlSubClassCustomViewInfo* TYOXGroupingTreeViewSubClass::CreateViewInfo()
{
    return New<TYOXGroupingTreeViewSubClassViewInfo>(this);
}

TYOXGroupingTreeViewStyle* TYOXGroupingTreeViewSubClass::GroupingStyle() const
{
    return static_cast<TYOXGroupingTreeViewStyle*>(StyleTreeList());
}

TYOXGroupingTreeViewSubClassAlphabeticIndexViewInfo* TYOXGroupingTreeViewSubClass::AlphabeticIndexViewInfo() const
{
    // Null when the view info is of another class or has no strip, so callers test the result
    // before using it.
    auto* viewInfo = dynamic_cast<TYOXGroupingTreeViewSubClassViewInfo*>(TNUXCompoundControlSubClass::ViewInfo());
    return viewInfo ? viewInfo->AlphabeticIndex() : nullptr;
}

void TYOXGroupingTreeViewSubClass::SetUserDefinedVisibleRowCount(Integer value)
{
    // Clamped before the comparison, so asking for 15 rows when 10 are set changes nothing and
    // triggers no layout.
    value = std::clamp(value, 2, 10);
    if (value == FUserDefinedVisibleRowCount)
        return;
    FUserDefinedVisibleRowCount = value;
    Changed(sccLayout);
}

TNUXCompoundControlSubClassController* TYOXGroupingTreeViewSubClass::CreateController()
{
    return New<TYOXGroupingTreeViewSubClassController>(this);
}

void TYOXGroupingTreeViewSubClass::DoGetNodeClass(TNUXTreeListNodeClass& AClass)
{
    AClass = &CreateTreeListNode<TYOXGroupingTreeViewNode>;
}

UnicodeString TYOXGroupingTreeViewSubClass::GetNodeCaptionForPath(TNUXTreeListNode* ANode)
{
    TYOXGroupingTreeNode* node = NodeOf(ANode);
    // The value's ToString is used, not the caption on screen, so a path does not depend on the
    // text for empty names. Nodes without a controller node, such as show-all entries, become
    // "..".
    return node ? node->Value.ToString() : UnicodeString(u"..");
}

void TYOXGroupingTreeViewSubClass::EnsureColumn()
{
    // Called after construction and again on binding, so it adds a column just when there is none.
    if (Columns()->Count() == 0)
        Columns()->Add(UnicodeString());
}

void TYOXGroupingTreeViewSubClass::ConfigLoad(TNUXIniFile* AConfig, const UnicodeString& ASection,
                                              const UnicodeString& AItem)
{
    inherited::ConfigLoad(AConfig, ASection, AItem);
    // The default of true pairs with ConfigSave, which deletes the key for true and writes it for
    // false. Changing one side alone would turn a missing key into the wrong setting.
    GroupingOptionsView()->SetAlwaysShowSubPaths(AConfig->ReadBool(ASection, AItem + u".AlwaysShowSubPaths", true));
    SetUserDefinedVisibleRowCount(AConfig->ReadInteger(ASection, AItem + u".VisibleRowCount", 4));
}

void TYOXGroupingTreeViewSubClass::ConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection,
                                              const UnicodeString& AItem)
{
    inherited::ConfigSave(AConfig, ASection, AItem);
    if (GroupingOptionsView()->AlwaysShowSubPaths())
        AConfig->DeleteKey(ASection, AItem + u".AlwaysShowSubPaths");
    else
        AConfig->WriteBool(ASection, AItem + u".AlwaysShowSubPaths", false);
    AConfig->WriteInteger(ASection, AItem + u".VisibleRowCount", FUserDefinedVisibleRowCount);
}

void TYOXGroupingTreeViewSubClass::Localize(const UnicodeString& ASection)
{
    FLangShowAll = ReadLocalizedString(ASection, u"ShowAll", u"(ALL)");
    // Copied into nodes as they are filled, so existing nodes keep the earlier text until the next
    // fill.
    FLangNone = ReadLocalizedString(ASection, u"None", UnicodeString());
    inherited::Localize(ASection);
}

void TYOXGroupingTreeViewSubClass::FillRoot()
{
    TNUXTreeListNode* root = RootNode();
    // Without a controller the root gets null, and DoGetNodeChildren then adds nothing of its own.
    // The pointer must be set before the children are requested, since they are read through it.
    static_cast<TYOXGroupingTreeViewNode*>(root)->Node = DataController() ? DataController()->DataForGroupingTree() : nullptr;
    root->SetHasChildren(true);
    root->ChildrenNeeded();
}

void TYOXGroupingTreeViewSubClass::ReloadData()
{
    BeginLongOperation();
    BeginUpdate();
    try {
        // The order matters: the bookmark reads the expanded nodes and the scroll position, which
        // Clear discards, and restoring needs the refilled root to find its paths in.
        SaveBookmark();
        Clear();
        FillRoot();
        RestoreBookmark();
    } catch (...) {
        // Closes both brackets in reverse order before passing the error on; otherwise the view
        // would stay locked against updates.
        EndUpdate();
        EndLongOperation();
        throw;
    }
    EndUpdate();
    EndLongOperation();
    if (DataController())
        SelectControllerPath();
}

void TYOXGroupingTreeViewSubClass::SetPath(const UnicodeString& APath)
{
    inherited::SetPath(APath);
    TNUXTreeListNode* root = RootNode();
    // When the path leads to no focused node, the first top-level node takes the focus.
    if (!FocusedNode() && root->ChildrenCount() > 0)
        SetFocusedNode(root->Children(0));
}

void TYOXGroupingTreeViewSubClass::SetSearchString(const UnicodeString& value)
{
    if (value == FSearchString)
        return;
    // Set before the reload because the bookmark carries the search string: BookmarkSave stores
    // this field and BookmarkLoad writes it back.
    FSearchString = value;
    ReloadData();
}

// Decides whether a node's children begin with a show-all entry. The root asks the controller;
// below it, just file-name groupings have one, and only while AlwaysShowSubPaths is off.
bool TYOXGroupingTreeViewSubClass::ShowsAllEntry(TNUXTreeListNode* node)
{
    if (node == RootNode())
        return DataController() && DataController()->DataForGroupingTree()->CanShowAllData();
    if (GroupingOptionsView()->AlwaysShowSubPaths())
        return false;
    TYOXGroupingTreeNode* grouping = NodeOf(node);
    return grouping && grouping->Value.Field && grouping->Value.Field->GetFieldType() == TYOXFieldType::ftFileName;
}

void TYOXGroupingTreeViewSubClass::DoGetNodeChildren(TNUXTreeListNode* ANode)
{
    // Null while the content is disabled, as it is during a fetch, so no node is built from a tree
    // that is still being loaded.
    TYOXGroupingTreeNode* grouping = DataController() && EnabledContent() ? NodeOf(ANode) : nullptr;
    if (grouping) {
        // Held over the test and the whole loop, so both see the same list of children.
        TYOXNodeLock lock(grouping);
        if (grouping->HasChildren()) {
            const auto& children = grouping->Children();
            // One more than the children, to leave room for the show-all entry; the filters below
            // may use less.
            ANode->SetChildrenCapacity(Integer(children.Count()) + 1);
            // This entry keeps a null Node, which is how the other methods recognize it. It goes
            // first, so falling back to the first top-level node selects it when there is one.
            if (ShowsAllEntry(ANode))
                ANode->AddChild();
            // The letter applies to the top level alone; deeper levels get 0, which lets every
            // child through.
            const char16_t letter = grouping->IsRoot() ? DataController()->AlphabeticIndex() : char16_t(0);
            for (TYOXGroupingTreeNode* child : children) {
                const UnicodeString text = YOXNodeDisplayText(child);
                if (letter && TYOXAlphabeticIndex::GetChar(text) != letter)
                    continue;
                // The starting value stands when there is no search, and it leaves the node
                // collapsed.
                TYOXSearchResult found = TYOXSearchResult::srFoundInPath;
                if (!FSearchString.empty()) {
                    found = TYOXGroupingTreeSearchHelper::Check(child, FSearchString);
                    if (found == TYOXSearchResult::srNone)
                        continue;
                }
                auto* node = static_cast<TYOXGroupingTreeViewNode*>(ANode->AddChild());
                node->Node = child;
                node->NodeDisplayValue = text.empty() ? FLangNone : text;
                node->SetImageIndex(child->ImageIndex());
                node->SetHasChildren(child->HasChildren());
                if (found == TYOXSearchResult::srFoundInChildren)
                    node->SetExpanded(true);
            }
        }
    }
    inherited::DoGetNodeChildren(ANode);
}

void TYOXGroupingTreeViewSubClass::SelectControllerPath()
{
    TYOXDataController* controller = DataController();
    if (!controller)
        return;
    TNUXTreeListNode* node = FindByPath(controller->GroupingFilterPath(), false);
    // Mirrors DoFocusedNodeChanged: a filter that includes the children belongs to the show-all
    // entry inside the node, not to the node itself. The children are requested first because that
    // entry may not exist yet.
    if (node && !controller->GroupingFilterPathExcludeChildren() && ShowsAllEntry(node)) {
        node->ChildrenNeeded();
        for (Integer i = 0; i < node->ChildrenCount(); ++i)
            if (!NodeOf(node->Children(i))) {
                node = node->Children(i);
                break;
            }
    }
    TNUXTreeListNode* root = RootNode();
    if (!node && root->ChildrenCount() > 0)
        node = root->Children(0);
    // Focusing the same node again is skipped, as a focus change sends a filter to the controller.
    if (node && node != FocusedNode())
        SetFocusedNode(node);
}

void TYOXGroupingTreeViewSubClass::DoFocusedNodeChanged()
{
    inherited::DoFocusedNodeChanged();
    TNUXTreeListNode* focused = FocusedNode();
    if (!DataController() || !focused)
        return;
    // For a file-name node "Music" with a show-all entry, focusing "Music" filters by it without
    // its subfolders; focusing the entry inside it filters by "Music" with them.
    const bool excludeSubPaths = NodeOf(focused) && ShowsAllEntry(focused);
    TNUXTreeListNode* node = focused;
    // A show-all entry has no controller node, so its nearest ancestor with one supplies the
    // filter. At the top level the walk ends at the root, and the null grouping means no filter.
    while (node && node != RootNode() && !NodeOf(node))
        node = node->Parent();
    TYOXGroupingTreeNode* grouping = node && node != RootNode() ? NodeOf(node) : nullptr;
    DataController()->SetGroupingFilter(grouping, excludeSubPaths);
}

void TYOXGroupingTreeViewSubClass::FetchGroupingTreeDataStarted()
{
    // Stays open until FetchGroupingTreeDataFinished ends it, so each start needs one finish,
    // canceled or not.
    BeginLongOperation();
    SetEnabledContent(false);
    SaveBookmark();
    Clear();
}

void TYOXGroupingTreeViewSubClass::FetchGroupingTreeDataFinished(bool canceled)
{
    // Must come before FillRoot, because DoGetNodeChildren adds nothing while the content is
    // disabled. After a canceled fetch the tree stays empty, but the long operation still ends.
    SetEnabledContent(true);
    if (DataController() && !canceled) {
        FillRoot();
        RestoreBookmark();
        SelectControllerPath();
    }
    EndLongOperation();
}

void TYOXGroupingTreeViewSubClass::RefreshData()
{
    BeforeRefresh();
    if (DataController())
        DataController()->Refresh();
}

void TYOXGroupingTreeViewSubClass::BindData()
{
    EnsureColumn();
    if (TYOXDataController* controller = DataController()) {
        FillRoot();
        // During a fetch the selection is left to FetchGroupingTreeDataFinished, when the nodes to
        // look for exist.
        if (!controller->IsFetchingGroupingTreeData())
            SelectControllerPath();
    }
    inherited::BindData();
}

void TYOXGroupingTreeViewSubClass::UnbindData()
{
    if (DataController()) {
        // The running fetch is canceled before the root lets go of the controller's tree.
        DataController()->CancelFetchGroupingTreeData(true);
        static_cast<TYOXGroupingTreeViewNode*>(RootNode())->Node = nullptr;
    }
    inherited::UnbindData();
}

TStream* TYOXGroupingTreeViewSubClass::BookmarkSave()
{
    TYOXGroupingTreeViewBookmark bookmark;
    bookmark.SearchString = FSearchString;
    TNUXTreeListNodeList* visible = AbsoluteVisibleNodes();
    for (Integer i = 0; i < visible->Count(); ++i) {
        TNUXTreeListNode* node = visible->Items(i);
        if (node->Expanded())
            bookmark.ExpandedPaths.push_back(GetPath(node));
    }
    bookmark.HorzPos = ViewPortX();
    bookmark.VertPos = ViewPortY();
    auto* stream = New<TMemoryStream>();
    bookmark.SaveToStream(stream);
    return stream;
}

void TYOXGroupingTreeViewSubClass::BookmarkLoad(TStream* stream)
{
    TYOXGroupingTreeViewBookmark bookmark;
    try {
        bookmark.LoadFromStream(stream);
    } catch (...) {
        FSearchString = bookmark.SearchString; // what was read is applied
        throw;
    }
    FSearchString = bookmark.SearchString;
    // A found node counts only if its full path equals the saved one, so a group that has since
    // disappeared does not open some other node. Its ancestors are expanded too, up to the root.
    for (const UnicodeString& path : bookmark.ExpandedPaths)
        if (TNUXTreeListNode* node = FindByPath(path, false); node && GetPath(node) == path)
            for (; node && node != RootNode(); node = node->Parent())
                node->SetExpanded(true);
    // The scroll position comes last, since the scrollable height depends on which nodes are
    // expanded.
    SetViewPortX(bookmark.HorzPos);
    SetViewPortY(bookmark.VertPos);
}

// --- Controller and control ----------------------------------------------------------

void TYOXGroupingTreeViewSubClassController::ProcessKeyDown(Word Key, TShiftState Shift)
{
    // VK_F1 + 4 is F5 (0x70 + 4 = 0x74), accepted here without modifier keys.
    if (ShiftStateEquals({}, Shift) && Key == VK_F1 + 4) {
        static_cast<TYOXGroupingTreeViewSubClass*>(SubClass())->RefreshData();
        return;
    }
    inherited::ProcessKeyDown(Key, Shift);
}

// ProcessStripClick casts the hit test to this class without a check, so the two must change
// together.
TNUXHitTestInfo* TYOXGroupingTreeViewSubClassController::CreateHitTest() { return New<TYOXDataViewHitTest>(); }

TYOXGroupingTreeViewSubClassAlphabeticIndexViewInfo* TYOXGroupingTreeViewSubClassController::Strip() const
{
    return static_cast<TYOXGroupingTreeViewSubClass*>(SubClass())->AlphabeticIndexViewInfo();
}

bool TYOXGroupingTreeViewSubClassController::ProcessStripClick(bool ADouble)
{
    auto* hit = static_cast<TYOXDataViewHitTest*>(HitTest());
    Integer value = 0;
    // A double click on a letter is not handled here and goes on to the inherited handler. The
    // value 0 is the "All" cell and clears the letter.
    if (!ADouble && hit->GetHitObjectFlag(TYOXGroupingTreeViewSubClassAlphabeticIndexViewInfo::HitFlagValue) &&
        hit->GetHitObjectValue(u"Value", value)) {
        if (TYOXDataController* controller = static_cast<TYOXGroupingTreeViewSubClass*>(SubClass())->DataController())
            controller->SetAlphabeticIndex(char16_t(value));
        return true;
    }
    // Not limited to single clicks, so the second of two quick clicks on a scroller also moves the
    // strip.
    if (hit->GetHitObjectFlag(TYOXGroupingTreeViewSubClassAlphabeticIndexViewInfo::HitFlagScroller) &&
        hit->GetHitObjectValue(u"Delta", value)) {
        if (auto* strip = Strip())
            strip->Scroll(value);
        return true;
    }
    return false;
}

void TYOXGroupingTreeViewSubClassController::ProcessMouseClick(TMouseButton Button, TShiftState Shift)
{
    if (Button == mbLeft && ProcessStripClick(false))
        return;
    inherited::ProcessMouseClick(Button, Shift);
}

void TYOXGroupingTreeViewSubClassController::ProcessMouseDblClick(TMouseButton Button, TShiftState Shift)
{
    if (Button == mbLeft && ProcessStripClick(true))
        return;
    inherited::ProcessMouseDblClick(Button, Shift);
}

void TYOXGroupingTreeViewSubClassController::ProcessMouseWheel(TNUXMouseWheelDirection ADirection, TShiftState AShift)
{
    auto* strip = Strip();
    // Over the strip the wheel moves it by one row and is used up even at either end, so the tree
    // below does not scroll.
    if (strip && PtInRect(strip->Bounds(), SubClass()->ScreenToClient(Mouse.CursorPos()))) {
        strip->Scroll(ADirection == mwdDown ? +1 : -1);
        return;
    }
    inherited::ProcessMouseWheel(ADirection, AShift);
}

TNUXCompoundControlSubClass* TYOXGroupingTreeView::CreateSubClass() { return New<TYOXGroupingTreeViewSubClass>(this); }
