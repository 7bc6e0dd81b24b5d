// A plug-in's whole walk through the GUI service: a form with every kind of
// control, a tree list, an image list and a popup menu, their properties and
// events, a modal run, and the release of all of it from two threads.
#include <gtest/gtest.h>

#include <thread>

#include "Core/ORVO.Core.Services.GUI.Controls.Edits.h"
#include "Core/ORVO.Core.Services.GUI.Controls.Standard.h"
#include "Core/ORVO.Core.Services.GUI.Controls.Tabs.h"
#include "Core/ORVO.Core.Services.GUI.Controls.TreeList.h"
#include "Core/ORVO.Core.Services.GUI.Controls.h"
#include "NUX/Base/NUX.Threading.h"
#include "NUX/Controls/NUX.UI.TabControl.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "tests/Core/GUIServiceTestSupport.h"

namespace {

// Drives the GUI service from one table of kinds: each row becomes a control on a shared form, and
// its numbered values are read, written back and read again. The handler counts the changes and
// node focus moves that reach it, and the fixture passes it to each control as a plain IUnknown.
// The adapters kept by the test are separate from the native controls, which belong to the form.
// The order therefore matters: adapters are dropped first, the form then runs modally and is
// released, and the adapters still held must report that their controls are gone.
class TGUIWalkHandler : public TComObject<IORVOUIChangeEvents, IORVOUITreeListEvents> {
public:
    void OnChanged(IUnknown*) override { ++Changes; }
    void OnColumnClick(IORVOUITreeList*, Integer) override {}
    void OnFocusedColumnChanged(IORVOUITreeList*) override {}
    void OnFocusedNodeChanged(IORVOUITreeList*) override { ++FocusChanges; }
    void OnNodeChecked(IORVOUITreeList*, IORVOUITreeListNode*) override {}
    void OnNodeDblClicked(IORVOUITreeList*, IORVOUITreeListNode*) override {}
    void OnSelectionChanged(IORVOUITreeList*) override {}
    void OnSorted(IORVOUITreeList*) override {}
    void OnCalculated(IORVOUITreeList*) override {}
    Integer Changes = 0;
    Integer FocusChanges = 0;
};

class ORVOCoreServicesGUIEveryKindTest : public TGUIServiceTest {
protected:
    void SetUp() override
    {
        TGUIServiceTest::SetUp();
        StartUnits({&ORVOCoreServicesAdaptersClassesUnit, &ORVOCoreServicesGUIControlsUnit, &NUXUITabControlUnit});
        Handler = MakeCom<TGUIWalkHandler>();
        // The handler implements two interfaces, so the cast names one of them to give the
        // conversion to IUnknown a single path.
        EventsHandler = TComPtr<IUnknown>(static_cast<IORVOUIChangeEvents*>(Handler.Get()));
    }
    void TearDown() override
    {
        // The base goes down while Handler still holds its reference, so an event raised during
        // the teardown still finds its receiver.
        TGUIServiceTest::TearDown();
        Handler = nullptr;
    }
    TComPtr<TGUIWalkHandler> Handler;
};

// One row of the walk. An empty Numbers skips the number round trip, and a TextID of 0 skips the
// text check, so 0 cannot serve as a real text id here.
struct TGUIKind {
    TGUID IID;
    std::vector<Integer> Numbers; // own ids that read and write as numbers
    Integer TextID;               // 0: none
};

// Every registered kind with the ids it serves beyond the common ones.
const std::vector<TGUIKind>& GUIKinds()
{
    // Built on the first call and kept, so the returned reference stays valid. The walk later
    // compares the form's control count with the size of this table, so each row must add exactly
    // one control to the form.
    static const std::vector<TGUIKind> kinds = {
        {IORVOUIBBCBox::IID, {31, 33, 34}, 32},
        {IORVOUIBevel::IID, {21}, 0},
        {IORVOUIBrandBox::IID, {}, 31},
        {IORVOUIButton::IID, {32, 33, 35, 37, 38}, 31},
        {IORVOUICategory::IID, {31}, 32},
        {IORVOUICheckBox::IID, {31, 33, 34}, 32},
        {IORVOUICheckComboBox::IID, {31, 32, 33}, 0}, // 51, the text, shows the checked items
        {IORVOUIComboBox::IID, {31, 32, 33, 51, 52, 55}, 54},
        {IORVOUIEdit::IID, {31, 32, 33, 52}, 53},
        {IORVOUIGroupBox::IID, {31, 32, 33, 34, 35}, 36},
        {IORVOUIImage::IID, {32, 33}, 0},
        {IORVOUIImageComboBox::IID, {31, 32, 33, 52}, 0},
        {IORVOUILabel::IID, {21, 22, 24, 25, 26, 27, 28, 30}, 23},
        {IORVOUIMemo::IID, {31, 32, 33, 41}, 0},
        {IORVOUIPageControl::IID, {}, 0},
        {IORVOUIPaintBox::IID, {}, 0},
        {IORVOUIPanel::IID, {31, 32, 33, 34}, 0},
        {IORVOUIProgressBar::IID, {31, 32, 33, 34}, 0},
        {IORVOUIRadioBox::IID, {31, 33, 34}, 32},
        {IORVOUIScrollBox::IID, {31}, 0},
        {IORVOUISlider::IID, {31, 32, 33, 34, 35, 36, 37, 38}, 0},
        {IORVOUISpinEdit::IID, {32, 33, 34, 35, 36}, 31},
        {IORVOUISplitter::IID, {31}, 0},
        {IORVOUITabControl::IID, {31}, 0},
        {IORVOUITimeEdit::IID, {31}, 0},
        {IORVOUITreeList::IID,
         {31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 44, 45, 46, 50, 51, 52, 53, 54, 55, 56, 57, 58, 60},
         0},
        {IORVOUIValidationLabel::IID, {21, 22, 24, 25, 26, 27, 28, 30, 41}, 23},
    };
    return kinds;
}

} // namespace

TEST_F(ORVOCoreServicesGUIEveryKindTest, APluginFormWithEveryKindComesAndGoes)
{
    std::vector<TComPtr<IORVOUIControl>> controls;
    Integer index = 0;
    for (const TGUIKind& kind : GUIKinds()) {
        void* p = nullptr;
        // The index is raised before use, so the names run Kind1, Kind2 and so on. The same index
        // labels a failed creation, when there is no class name to show yet.
        const UnicodeString name = u"Kind" + IntToStr(++index);
        ASSERT_EQ(Service->CreateControl(Form.Get(), Form.Get(), ORVOString(name).Get(), EventsHandler.Get(), kind.IID,
                                         &p),
                  S_OK)
            << index;
        auto control = GUITakeRef<IORVOUIControl>(static_cast<IUnknown*>(p));
        const std::string label = StringToUtf8(ControlOf(control.Get())->ClassName());
        EXPECT_EQ(Text(control.Get(), 3), name) << label;
        EXPECT_EQ(control->SetValueAsObject(2, ORVOString(u"A hint").Get()), S_OK) << label;
        EXPECT_EQ(Text(control.Get(), 2), u"A hint") << label;
        // An enabled control reads as -1, not 1, and the next check writes that same number back.
        EXPECT_EQ(Int(control.Get(), 1), -1) << label << " enabled";
        EXPECT_EQ(control->SetValueAsInt32(1, Int(control.Get(), 1)), S_OK) << label << " written as read";
        // Each own number reads, and takes back what it read.
        for (Integer id : kind.Numbers) {
            Integer value = 0;
            // A failed read must stop the test here: value would still be 0, and writing it back
            // would change the control instead of restoring it.
            ASSERT_EQ(control->GetValueAsInt32(id, &value), S_OK) << label << " " << id;
            EXPECT_EQ(control->SetValueAsInt32(id, value), S_OK) << label << " " << id;
            EXPECT_EQ(Int(control.Get(), id), value) << label << " " << id;
        }
        if (kind.TextID) {
            // Digits are used because this one text goes to each kind with a text id, the spin
            // edit among them.
            EXPECT_EQ(control->SetValueAsObject(kind.TextID, ORVOString(u"12").Get()), S_OK) << label;
            EXPECT_EQ(Text(control.Get(), kind.TextID), u"12") << label;
        }
        controls.push_back(control);
    }
    EXPECT_EQ(Form->GetControlCount(), Integer(GUIKinds().size()));

    // Unregistered kinds come only from their containers.
    void* p = nullptr;
    for (const TGUID& iid : {IORVOUITabSheet::IID, IORVOUIBaseEdit::IID, IORVOUIBaseComboBox::IID,
                             IORVOUITreeListNode::IID, IORVOUIEditButton::IID})
        EXPECT_EQ(Service->CreateControl(Form.Get(), nullptr, nullptr, nullptr, iid, &p), E_INVALIDARG);

    // A tree list with columns and nodes, an image list and a popup menu.
    TComPtr<IORVOUITreeList> tree;
    // Supports fills the pointer when the control answers the wanted interface, so the loop ends
    // at the first match and tree holds a reference of its own beside the one in controls.
    for (auto& control : controls)
        if (Supports(control, tree))
            break;
    ASSERT_TRUE(tree);
    ASSERT_EQ(tree->AddColumn(IORVOUITreeListColumn::IID, &p), S_OK);
    auto column = GUITakeRef<IORVOUITreeListColumn>(p);
    ASSERT_EQ(tree->GetRootNode(IORVOUITreeListNode::IID, &p), S_OK);
    auto root = GUITakeRef<IORVOUITreeListNode>(p);
    IORVOUITreeListNode* raw = nullptr;
    ASSERT_EQ(root->Add(&raw), S_OK);
    auto node = GUITakeRef<IORVOUITreeListNode>(raw);
    EXPECT_EQ(node->SetValue(0, ORVOString(u"First").Get()), S_OK);
    EXPECT_EQ(tree->SetFocused(node.Get()), S_OK);
    // The handler was handed over as the IUnknown of its change interface, so this count rises
    // only if its tree list interface was found as well.
    EXPECT_GT(Handler->FocusChanges, 0) << "the tree list's events are heard";
    ASSERT_EQ(Service->CreateObject(Form.Get(), nullptr, IORVOUIImageList2::IID, &p), S_OK);
    auto images = GUITakeRef<IORVOUIImageList2>(p);
    ASSERT_EQ(Service->CreateObject(Form.Get(), nullptr, IORVOUIPopupMenu::IID, &p), S_OK);
    auto menu = GUITakeRef<IORVOUIPopupMenu>(p);
    EXPECT_EQ(menu->GetCount(), 0);
    EXPECT_EQ(tree->SetValueAsObject(59, images.Get()), S_OK) << "the nodes' images";

    // A click is heard as a change.
    TComPtr<IORVOUIButton> button;
    for (auto& control : controls)
        if (Supports(control, button))
            break;
    // The property writes above may already have raised changes, so the click is measured against
    // the count taken just before it.
    const Integer changes = Handler->Changes;
    NativeOf<TNUXButton>(button.Get())->Click();
    EXPECT_EQ(Handler->Changes, changes + 1);

    // Half of the adapters go from a worker; the form keeps its children,
    // so those go with it.
    std::vector<TComPtr<IORVOUIControl>> onWorker(controls.begin() + controls.size() / 2, controls.end());
    // The second half is copied before this cut, so the worker's vector then holds the list
    // references to it. With 27 kinds, 27 / 2 = 13 stay here and 14 go to the worker. The tree
    // list and the button also live on through tree and button.
    controls.resize(controls.size() / 2);
    TNUXEvent done;
    std::thread worker([&] {
        onWorker.clear();
        column = nullptr;
        node = nullptr;
        done.Signal();
    });
    // The bounded wait reports a release that gets stuck as a failed expectation before the join
    // is reached.
    EXPECT_TRUE(done.WaitFor(10000));
    worker.join();
    controls.clear();

    // The modal run, ended by the plug-in's OK button.
    EXPECT_EQ(button->SetValueAsInt32(37, mrOk), S_OK);
    // The click is queued before the modal call because ShowModal returns only once the form has
    // closed. It runs from within the modal loop, and the mrOk stored under id 37 comes back as
    // the result.
    TNUXMainThread::RunPostponed([&] { NativeOf<TNUXButton>(button.Get())->Click(); });
    Form->SetValueAsInt32(6, 0);
    EXPECT_EQ(Form->ShowModal(), mrOk);
    // This takes down the form itself and is not the reference count's _Release. The adapters for
    // the button and the menu remain valid objects afterwards, but answer with E_HANDLE and a
    // count of -1, where a live empty menu gave 0.
    EXPECT_EQ(Form->Release(0), S_OK);
    EXPECT_EQ(button->SetValueAsInt32(1, 0), E_HANDLE) << "the controls went with their form";
    EXPECT_EQ(menu->GetCount(), -1);
    Form = nullptr;
}
