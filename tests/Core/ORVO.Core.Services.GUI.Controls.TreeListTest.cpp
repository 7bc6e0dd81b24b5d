/*
 * Checks the tree list a plug-in drives through interfaces against the native TNUXTreeList behind
 * it. The fixture keeps both, so a test can write through one side and read from the other, while
 * events come back through a handler that logs them and remembers the last sender and node. SetUp
 * has a fixed order: the units start first, the handler is stored, the tree is created, and the
 * root node is fetched last. Further tests cover adapters that outlive their nodes, sorting,
 * editing that the handler can refuse or alter, and the keys under which column data is saved.
 */
#include "Core/ORVO.Core.Services.GUI.Controls.TreeList.h"

#include "Core/ORVO.Core.Services.GUI.Controls.h"
#include "NUX/Base/NUX.FileFormats.INI.h"
#include "NUX/Controls/NUX.UI.TreeList.h"
#include "tests/Core/GUIServiceTestSupport.h"

namespace {

// The plug-in's handler of the tree list's events.
class TGUITreeHandler : public TComObject<IORVOUITreeListEvents, IORVOUITreeListEditingEvents> {
public:
    void OnColumnClick(IORVOUITreeList*, Integer AColumnIndex) override { Log.push_back("click " + std::to_string(AColumnIndex)); }
    void OnFocusedColumnChanged(IORVOUITreeList*) override { Log.push_back("focused column"); }
    void OnFocusedNodeChanged(IORVOUITreeList* Sender) override
    {
        Log.push_back("focused node");
        LastSender = Sender;
    }
    void OnNodeChecked(IORVOUITreeList*, IORVOUITreeListNode* ANode) override
    {
        Log.push_back("checked");
        LastNode = ANode;
    }
    void OnNodeDblClicked(IORVOUITreeList*, IORVOUITreeListNode*) override { Log.push_back("double click"); }
    void OnSelectionChanged(IORVOUITreeList*) override { Log.push_back("selection"); }
    void OnSorted(IORVOUITreeList*) override { Log.push_back("sorted"); }
    void OnCalculated(IORVOUITreeList*) override {}
    void OnEditing(IORVOUITreeList*, IORVOUITreeListNode* ANode, Integer AColumnIndex, LongBool& Allow) override
    {
        // The question arrives already answered with yes, as -1, so a handler that leaves Allow
        // alone permits the edit and one that writes 0 refuses it.
        EXPECT_EQ(Allow, -1);
        Log.push_back("editing " + std::to_string(AColumnIndex));
        LastNode = ANode;
        if (RefuseEditing)
            Allow = 0;
    }
    void OnEditApply(IORVOUITreeList*, IORVOUITreeListNode*, Integer, IORVOString*& Value) override
    {
        // Value is an in-out reference: the incoming string is read first, its reference is given
        // up, and a detached new string takes its place, whose reference passes to the caller.
        // Skipping the release would leak the old string.
        Applied = IORVOStringToString(Value);
        Value->_Release();
        Value = ORVOString(u"Changed by the plug-in").Detach();
    }
    std::vector<std::string> Log;
    // Both pointers are borrowed without a reference, so the tests compare them for identity and
    // don't call through them.
    IORVOUITreeList* LastSender = nullptr;
    IORVOUITreeListNode* LastNode = nullptr;
    UnicodeString Applied;
    bool RefuseEditing = false;
};

// The program's settings object as a plug-in sees it.
class TGUITreeConfig : public TORVOCustomConfigAdapter {
public:
    // The ini object belongs to this adapter from construction to destruction. GetConfig and Ini
    // hand out the same pointer, which lets a test read what the tree list stored.
    TGUITreeConfig() : FIni(New<TNUXIniFile>()) {}
    ~TGUITreeConfig() override { Free(FIni); }
    TNUXIniFile* Ini() const { return FIni; }

protected:
    TNUXIniFile* GetConfig() override { return FIni; }

private:
    TNUXIniFile* FIni;
};

class ORVOCoreServicesGUITreeListTest : public TGUIServiceTest {
protected:
    void SetUp() override
    {
        TGUIServiceTest::SetUp();
        StartUnits({&ORVOCoreServicesAdaptersClassesUnit, &ORVOCoreServicesGUIControlsUnit});
        Handler = MakeCom<TGUITreeHandler>();
        // The cast picks one of the handler's two event interfaces as the path to IUnknown.
        // EventsHandler is filled before Create runs, and nothing after that connects the handler
        // to the tree.
        EventsHandler = TComPtr<IUnknown>(static_cast<IORVOUITreeListEvents*>(Handler.Get()));
        Tree = Create<IORVOUITreeList>();
        ASSERT_TRUE(Tree);
        Native = NativeOf<TNUXTreeList>(Tree.Get());
        TORVOUIControlPlacement placement{};
        placement.Bounds = {0, 0, 300, 200};
        ASSERT_EQ(Tree->SetPlacement(placement), S_OK);
        void* p = nullptr;
        ASSERT_EQ(Tree->GetRootNode(IORVOUITreeListNode::IID, &p), S_OK);
        Root = GUITakeRef<IORVOUITreeListNode>(p);
    }
    // The node and tree references go before the base fixture shuts down, and the handler goes
    // last, so events raised during the shutdown still find it alive.
    void TearDown() override
    {
        Root = nullptr;
        Tree = nullptr;
        TGUIServiceTest::TearDown();
        Handler = nullptr;
    }
    TComPtr<IORVOUITreeListNode> AddNode(IORVOUITreeListNode* AParent, const UnicodeString& ACaption)
    {
        // Add hands back a reference the caller owns. The raw pointer is used for the caption,
        // which is the value of column 0, and GUITakeRef then takes that reference over without
        // adding another.
        IORVOUITreeListNode* node = nullptr;
        EXPECT_EQ(AParent->Add(&node), S_OK);
        EXPECT_EQ(node->SetValue(0, ORVOString(ACaption).Get()), S_OK);
        return GUITakeRef<IORVOUITreeListNode>(node);
    }
    TComPtr<IORVOUITreeListColumn> AddColumn(const UnicodeString& ACaption)
    {
        void* p = nullptr;
        EXPECT_EQ(Tree->AddColumn(IORVOUITreeListColumn::IID, &p), S_OK);
        auto column = GUITakeRef<IORVOUITreeListColumn>(p);
        // Property 2 of a column is its caption, which the first test confirms on the native
        // column.
        EXPECT_EQ(column->SetValueAsObject(2, ORVOString(ACaption).Get()), S_OK);
        return column;
    }
    // Reads one column of a node. The returned string is owned by the temporary and released once
    // its text has been copied into the result.
    static UnicodeString Value(IORVOUITreeListNode* ANode, Integer AIndex)
    {
        IORVOString* text = nullptr;
        EXPECT_EQ(ANode->GetValue(AIndex, &text), S_OK);
        return IORVOStringToString(GUITakeRef<IORVOString>(text).Get());
    }
    // Get treats its index as a relation: 0 and up are children, -1 is the parent and -2 the next
    // sibling, while -3 finds nothing for a first node. A test passes the expected failure code
    // when the relation doesn't exist, and p then stays null.
    template <class I>
    static TComPtr<I> Related(IORVOUITreeListNode* ANode, Integer AIndex, HRESULT AExpected = S_OK)
    {
        void* p = nullptr;
        EXPECT_EQ(ANode->Get(AIndex, I::IID, &p), AExpected) << AIndex;
        return GUITakeRef<I>(p);
    }
    // The captions of the visible rows, top to bottom.
    std::vector<UnicodeString> Rows()
    {
        std::vector<UnicodeString> rows;
        for (Integer i = 0; i < Tree->GetAbsoluteVisibleNodeCount(); ++i) {
            void* p = nullptr;
            EXPECT_EQ(Tree->GetAbsoluteVisibleNode(i, IORVOUITreeListNode::IID, &p), S_OK);
            rows.push_back(Value(GUITakeRef<IORVOUITreeListNode>(p).Get(), 0));
        }
        return rows;
    }

    TComPtr<TGUITreeHandler> Handler;
    TComPtr<IORVOUITreeList> Tree;
    // Borrowed pointer to the control behind Tree, for use while Tree is held.
    TNUXTreeList* Native = nullptr;
    TComPtr<IORVOUITreeListNode> Root;
};

} // namespace

// Walks through columns, node relations, values, numbered properties, searches and deletion on one
// small tree: Music with the child Album, and Video beside Music. The later steps depend on the
// tags, texts and positions set by the earlier ones.
TEST_F(ORVOCoreServicesGUITreeListTest, ColumnsAndNodesAreAdaptersFoundAgain)
{
    auto name = AddColumn(u"Name");
    auto size = AddColumn(u"Size");
    EXPECT_EQ(Tree->GetColumnCount(), 2);
    EXPECT_EQ(Native->Columns()->Items(1)->Caption(), u"Size");
    void* p = nullptr;
    ASSERT_EQ(Tree->GetColumn(1, IORVOUITreeListColumn::IID, &p), S_OK);
    EXPECT_EQ(GUITakeRef<IORVOUITreeListColumn>(p).Get(), size.Get()) << "the same adapter";
    // With two columns the valid indexes are 0 and 1, so an index equal to the count is already
    // refused.
    EXPECT_EQ(Tree->GetColumn(2, IORVOUITreeListColumn::IID, &p), E_UNEXPECTED);
    EXPECT_EQ(size->SetValueAsInt32(9, 80), S_OK);
    EXPECT_EQ(Native->Columns()->Items(1)->Width(), 80);
    EXPECT_EQ(Int(size.Get(), 5), 1) << "its index";

    auto music = AddNode(Root.Get(), u"Music");
    auto video = AddNode(Root.Get(), u"Video");
    auto album = AddNode(music.Get(), u"Album");
    EXPECT_EQ(Root->GetCount(), 2);
    EXPECT_EQ(Related<IORVOUITreeListNode>(album.Get(), -1).Get(), music.Get());
    // Music sits directly below the root, yet asking for its parent fails: the root isn't handed
    // out as a parent node.
    Related<IORVOUITreeListNode>(music.Get(), -1, E_NOINTERFACE);
    EXPECT_EQ(Related<IORVOUITreeListNode>(music.Get(), -2).Get(), video.Get());
    Related<IORVOUITreeListNode>(music.Get(), -3, E_NOINTERFACE);
    EXPECT_EQ(Related<IORVOUITreeListNode>(music.Get(), 0).Get(), album.Get());
    Related<IORVOUITreeListNode>(music.Get(), 1, E_NOINTERFACE);

    // Values take any sane column; a far one would pad the node without end.
    EXPECT_EQ(album->SetValue(1, ORVOString(u"12 MB").Get()), S_OK);
    EXPECT_EQ(Value(album.Get(), 1), u"12 MB");
    // The highest index itself is still accepted, and a null string is a valid value; the loop
    // below starts one past it.
    EXPECT_EQ(album->SetValue(ORVOUITreeListMaxValueIndex, nullptr), S_OK);
    for (Integer index : {-1, ORVOUITreeListMaxValueIndex + 1, 0x7FFFFFFF}) {
        EXPECT_EQ(album->SetValue(index, ORVOString(u"x").Get()), E_INVALIDARG) << index;
        // The pointer starts as a non-null dummy to show that a refused GetValue still clears its
        // out parameter, so a caller never releases garbage.
        IORVOString* text = reinterpret_cast<IORVOString*>(1);
        EXPECT_EQ(album->GetValue(index, &text), E_INVALIDARG) << index;
        EXPECT_EQ(text, nullptr);
    }
    IORVOString* path = nullptr;
    ASSERT_EQ(Tree->GetPath(album.Get(), &path), S_OK);
    // The path lists the captions from the top level down, leaves out the root, and ends with a
    // backslash.
    EXPECT_EQ(IORVOStringToString(GUITakeRef<IORVOString>(path).Get()), u"Music\\Album\\");

    // Node ids: numbers, Booleans as 1 and 0.
    EXPECT_EQ(Int(album.Get(), 7), 1) << "level";
    EXPECT_EQ(Int(music.Get(), 4), 0) << "collapsed";
    // A Boolean is written as -1 here and reads back as 1. Expanding Music has to come before the
    // check that Album is visible.
    EXPECT_EQ(music->SetValueAsInt32(4, -1), S_OK);
    EXPECT_EQ(Int(music.Get(), 4), 1);
    EXPECT_EQ(Int(album.Get(), 0), 1) << "visible below its parent";
    // The tag written is 4294967301, which is 4294967296 + 5, so a 32-bit read gives 5. The search
    // by tag further down relies on that 5.
    EXPECT_EQ(album->SetValueAsInt64(9, (Int64(1) << 32) + 5), S_OK);
    EXPECT_EQ(Int(album.Get(), 9), 5) << "the low 32 bits";
    EXPECT_EQ(video->SetValueAsInt32(9, -3), S_OK);
    Int64 tag = 0;
    EXPECT_EQ(video->GetValueAsInt64(9, &tag), S_OK);
    EXPECT_EQ(tag, -3) << "sign-extended";
    // Property 6 is the position among siblings. Moving Video to 0 pushes Music from 0 to 1.
    EXPECT_EQ(video->SetValueAsInt32(6, 0), S_OK) << "moves the node";
    EXPECT_EQ(Int(music.Get(), 6), 1);
    EXPECT_EQ(music->SetValueAsInt32(7, 3), E_INVALIDARG) << "read only";
    // Property 10 isn't bound for nodes, so the read fails and the value stays 0.
    EXPECT_EQ(Int(music.Get(), 10, E_INVALIDARG), 0);

    // The second argument limits the depth: -1 searches all levels and finds Album below Music,
    // while 0 looks at the direct children and misses it.
    ASSERT_EQ(Root->FindByTag(5, -1, IORVOUITreeListNode::IID, &p), S_OK);
    EXPECT_EQ(GUITakeRef<IORVOUITreeListNode>(p).Get(), album.Get());
    EXPECT_EQ(Root->FindByTag(5, 0, IORVOUITreeListNode::IID, &p), E_FAIL) << "not among the children";
    ASSERT_EQ(Root->FindByValue(1, ORVOString(u"12 MB").Get(), -1, IORVOUITreeListNode::IID, &p), S_OK);
    EXPECT_EQ(GUITakeRef<IORVOUITreeListNode>(p).Get(), album.Get());

    // The album adapter is still referenced after its node is destroyed. From then on counts
    // answer -1 and writes answer E_HANDLE, instead of touching the freed node.
    EXPECT_EQ(music->ClearChildren(), S_OK);
    EXPECT_EQ(album->GetCount(), -1) << "the node is gone";
    EXPECT_EQ(album->SetValue(0, nullptr), E_HANDLE);
    EXPECT_EQ(Tree->Delete(video.Get()), S_OK);
    EXPECT_EQ(Root->GetCount(), 1);
    // Deleting through an adapter whose node is already gone is reported as E_UNEXPECTED, unlike
    // the E_HANDLE that calls on the node itself give.
    EXPECT_EQ(Tree->Delete(video.Get()), E_UNEXPECTED);
    EXPECT_EQ(Tree->Clear(), S_OK);
    EXPECT_EQ(music->GetCount(), -1);
}

// Follows focus, selection, sorting and check marks from the plug-in's calls to the native control
// and back through the handler.
TEST_F(ORVOCoreServicesGUITreeListTest, FocusSelectionAndSorting)
{
    auto column = AddColumn(u"Name");
    // The starting order b, c, a is neither ascending nor descending, so either sort has to move
    // rows. The returned adapters are dropped at once, and the nodes stay in the tree.
    for (const char16_t* caption : {u"b", u"c", u"a"})
        AddNode(Root.Get(), caption);
    void* p = nullptr;
    EXPECT_EQ(Tree->GetFocused(IORVOUITreeListNode::IID, &p), E_NOINTERFACE) << "nothing focused";
    EXPECT_EQ(Tree->GetFocused(IORVOUITreeListGroup::IID, &p), E_NOINTERFACE);

    ASSERT_EQ(Tree->GetAbsoluteVisibleNode(1, IORVOUITreeListNode::IID, &p), S_OK);
    auto second = GUITakeRef<IORVOUITreeListNode>(p);
    EXPECT_EQ(Tree->SetFocused(second.Get()), S_OK);
    ASSERT_EQ(Tree->GetFocused(IORVOUITreeListNode::IID, &p), S_OK);
    EXPECT_EQ(GUITakeRef<IORVOUITreeListNode>(p).Get(), second.Get());
    // The whole log is searched because moving the focus may log other events after this one.
    EXPECT_NE(std::find(Handler->Log.begin(), Handler->Log.end(), "focused node"), Handler->Log.end());
    EXPECT_EQ(Handler->LastSender, Tree.Get()) << "the tree list's own interface";
    // An object that is no adapter at all is an error, whereas the form is an adapter of something
    // else and is accepted without effect.
    EXPECT_EQ(Tree->SetFocused(ORVOString(u"no adapter").Get()), E_UNEXPECTED);
    EXPECT_EQ(Tree->SetFocused(Form.Get()), S_OK) << "another object changes nothing";

    EXPECT_EQ(Tree->SelectAll(), S_OK);
    EXPECT_EQ(Tree->GetSelectedCount(), Native->SelectedCount());
    EXPECT_EQ(Tree->GetSelected(Tree->GetSelectedCount(), IORVOUITreeListNode::IID, &p), E_UNEXPECTED);
    EXPECT_EQ(Tree->SelectNone(), S_OK);
    EXPECT_EQ(Tree->GetSelectedCount(), 0);

    // Flag 2 sorts descending; 1 and 5 both sort ascending. Each pass sorts descending first, so
    // the ascending result can't be left over from the pass before.
    for (Cardinal flags : {1u, 5u}) {
        EXPECT_EQ(Tree->SortBy(column.Get(), 2, -1), S_OK);
        EXPECT_EQ(Rows(), (std::vector<UnicodeString>{u"c", u"b", u"a"})) << "descending";
        EXPECT_EQ(Tree->SortBy(column.Get(), flags, -1), S_OK);
        EXPECT_EQ(Rows(), (std::vector<UnicodeString>{u"a", u"b", u"c"})) << "ascending for " << flags;
    }

    // A column click reaches the plug-in and leaves the tree list's own
    // handling (sorting) to go on.
    bool handled = false;
    // Calls the native event directly, without mouse input. Handled must stay false, or the tree
    // list would skip its own sorting.
    Native->OnColumnClick()(Native->SubClass(), 0, handled);
    EXPECT_FALSE(handled);
    EXPECT_EQ(Handler->Log.back(), "click 0");

    EXPECT_EQ(Tree->SetValueAsInt32(40, 1), S_OK) << "check boxes";
    EXPECT_TRUE(Native->OptionsView()->CheckBoxes());
    EXPECT_EQ(second->SetValueAsInt32(2, 1), S_OK);
    // Editing is off in this test, so only the check event can have set LastNode.
    EXPECT_EQ(Handler->LastNode, second.Get()) << "checked, as its adapter";
    EXPECT_EQ(Tree->SetValueAsInt32(60, 2), S_OK);
    EXPECT_EQ(Native->OptionsBehavior()->SortingMode(), tlsmMulti);
}

// Runs one edit three ways: without a focused node, refused by the handler, and allowed and
// applied. StartEditing answers S_OK in all three, so GetEditingCell is what tells whether an
// editor is open.
TEST_F(ORVOCoreServicesGUITreeListTest, EditingIsThePluginsToAllowAndApply)
{
    auto column = AddColumn(u"Name");
    auto node = AddNode(Root.Get(), u"Old");
    EXPECT_EQ(Tree->SetValueAsInt32(32, 1), S_OK) << "editing";
    EXPECT_EQ(Form->SetValueAsInt32(6, -1), S_OK) << "a Boolean written as it reads";
    Native->HandleNeeded();
    Integer col = -1, row = -1;
    EXPECT_EQ(Tree->StartEditing(column.Get()), S_OK) << "nothing without a focused node";
    EXPECT_EQ(Tree->GetEditingCell(&col, &row), E_FAIL);
    ASSERT_EQ(Tree->SetFocused(node.Get()), S_OK);

    Handler->RefuseEditing = true;
    EXPECT_EQ(Tree->StartEditing(column.Get()), S_OK);
    EXPECT_EQ(Handler->Log.back(), "editing 0");
    EXPECT_EQ(Handler->LastNode, node.Get());
    EXPECT_EQ(Tree->GetEditingCell(&col, &row), E_FAIL) << "refused: no editor";

    Handler->RefuseEditing = false;
    EXPECT_EQ(Tree->StartEditing(column.Get()), S_OK);
    ASSERT_EQ(Tree->GetEditingCell(&col, &row), S_OK);
    EXPECT_EQ(col, 0);
    EXPECT_EQ(row, 0);
    // Applying passes the old text to OnEditApply, stores the text the handler puts in its place,
    // and closes the editor. StopEditing afterwards has nothing to end and still succeeds.
    Native->EditingController()->Apply();
    EXPECT_EQ(Handler->Applied, u"Old");
    EXPECT_EQ(Value(node.Get(), 0), u"Changed by the plug-in") << "the handler's text replaces the edited one";
    EXPECT_EQ(Native->EditingController()->IsEditing(), false);
    EXPECT_EQ(Tree->StopEditing(), S_OK);
}

// A key is cut at its first backslash into section and item, and .ColumnsData is added to the
// item. Plugin\A\B therefore gives the section Plugin and the item A\B.ColumnsData, while Alone,
// having no backslash, becomes the section with a bare .ColumnsData item.
TEST_F(ORVOCoreServicesGUITreeListTest, ConfigKeysSplitAtTheFirstBackslash)
{
    AddColumn(u"Name");
    auto config = MakeCom<TGUITreeConfig>();
    struct TCase {
        const char16_t* Key;
        const char16_t* Section; // nil: nothing stored
        const char16_t* Item;
    };
    const TCase cases[] = {
        {u"Plugin\\Files", u"Plugin", u"Files.ColumnsData"},
        {u"Plugin\\", nullptr, nullptr},
        {u"Alone", u"Alone", u".ColumnsData"},
        {u"Plugin\\A\\B", u"Plugin", u"A\\B.ColumnsData"},
        {u"", nullptr, nullptr},
    };
    for (const TCase& c : cases) {
        // All cases share one ini object, so the count is taken again before each save. A key that
        // stores nothing still answers S_OK.
        const Integer sections = config->Ini()->SectionCount();
        EXPECT_EQ(Tree->ConfigSave(config.Get(), ORVOString(c.Key).Get()), S_OK) << StringToUtf8(c.Key);
        if (!c.Section) {
            EXPECT_EQ(config->Ini()->SectionCount(), sections) << StringToUtf8(c.Key);
            continue;
        }
        UnicodeString value;
        EXPECT_TRUE(config->Ini()->ReadStringEx(c.Section, c.Item, value)) << StringToUtf8(c.Key);
        EXPECT_FALSE(value.empty());
        EXPECT_EQ(Tree->ConfigLoad(config.Get(), ORVOString(c.Key).Get()), S_OK);
    }
}
