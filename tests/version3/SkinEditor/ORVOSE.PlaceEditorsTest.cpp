// The place dialog on controls of the template project: anchors, offsets
// taken from the real position, fixed sizes, z-order, Reset, the preview
// (a collapsed container draws only the frame) and what OK writes; the
// parent dialog's tree and what it refuses.
#include <gtest/gtest.h>

#include "tests/version3/SkinEditor/ORVOSE.EditorTestSupport.h"
#include "version3/SkinEngine/PYX.Controls.Buttons.h"
#include "version3/SkinEngine/PYX.Layout.Container.h"
#include "version3/SkinEngine/PYX.Scene.h"

using namespace v3;

namespace v3 {

// A control whose constraints the test sets.
class TPlaceTestControl : public TPYXControl {
    DECLARE_CLASS(TPlaceTestControl, TPYXControl)
public:
    using TPYXControl::TPYXControl;
    // Hands back Limits as it stands, so a test steers what the dialog makes of fixed and free
    // sizes by assigning Limits before the dialog is loaded.
    void GetConstraints(TPYXConstraints& AConstraints) override { AConstraints = Limits; }
    TPYXConstraints Limits;
};

} // namespace v3

// Stands at global scope, so the unqualified class name is found through the using directive
// above.
IMPLEMENT_CLASS(TPlaceTestControl)

namespace v3 {
namespace {

class ORVOSEPlaceEditorsTest : public TORVOSEEditorTest {
protected:
    void SetUp() override
    {
        TORVOSEEditorTest::SetUp();
        LoadTemplateProject();
        TPYXLayoutCustomItem* main = nullptr;
        ASSERT_TRUE(SkinEngineManager()->FindLayoutItem(u"Main", main));
        // The lookup yields the base item type and this downcast is unchecked, so "Main" has to
        // name a container. If the lookup fails, the fatal assertion ends SetUp and the test body
        // does not run.
        Main = static_cast<TPYXLayoutContainer*>(main);
        // Left offset 10 and width 40 put the right edge 50 from the container's left; top offset
        // 20 and height 16 put the bottom edge at 36. The tests below count on these numbers.
        Control = Add(u"Control1", {10, 20, 0, 0}, {40, 16});
    }
    void TearDown() override
    {
        // The dialog goes first, while the project and host it was opened on still exist.
        Dialog.reset();
        TORVOSEEditorTest::TearDown();
    }

    // Anchored left and top at AOffsets with ASize, laid out.
    TPlaceTestControl* Add(const UnicodeString& AName, const TRect& AOffsets, const TSize& ASize)
    {
        auto* control = New<TPlaceTestControl>(Main->Owner());
        control->SetName(AName);
        control->SetContainer(Main);
        control->PlaceInfo()->SetAnchors({akLeft, akTop});
        control->PlaceInfo()->SetMargins(AOffsets);
        control->PlaceInfo()->SetSize(ASize);
        // Aligning and pumping here makes Bounds real before a dialog is loaded, which matters
        // because the dialog shows distances measured from the laid-out position.
        control->AlignControl();
        Pump();
        return control;
    }
    // A dialog loaded from the control, freed by the test's end.
    TORVOSEPlaceInfoPropertyEditor* Open(TPYXControl* AControl)
    {
        // The previous dialog is freed here, so a pointer from an earlier Open is dead after the
        // next one. The tests therefore reassign their local variable each time.
        Dialog.reset(New<TORVOSEPlaceInfoPropertyEditor>(nullptr));
        Dialog->Load(AControl);
        return Dialog.get();
    }

    // The dialog is made with New and has to be released with Free, so the smart pointer needs its
    // own deleter in place of delete.
    struct TFree {
        void operator()(TObject* AObject) const { Free(AObject); }
    };
    std::unique_ptr<TORVOSEPlaceInfoPropertyEditor, TFree> Dialog;
    TPYXLayoutContainer* Main = nullptr;
    TPlaceTestControl* Control = nullptr;
};

TEST_F(ORVOSEPlaceEditorsTest, UnanchoredSidesShowTheRealDistanceAndTheSizeFollowsTheAnchors)
{
    const TRect container = Main->Bounds();
    ASSERT_GT(container.Width(), 0);
    TORVOSEPlaceInfoPropertyEditor* dialog = Open(Control);
    const TRect& bounds = Control->Bounds();
    EXPECT_EQ(SpinValue(dialog->seAnchorLeft), 10);
    EXPECT_EQ(SpinValue(dialog->seAnchorTop), 20);
    // The margins stored by Add are 0 on the right and bottom, so the expected values come from
    // the laid-out rectangles. With the right edge at 50 in a container 200 wide, the field would
    // show 150.
    EXPECT_EQ(SpinValue(dialog->seAnchorRight), container.Right - bounds.Right);
    EXPECT_EQ(SpinValue(dialog->seAnchorBottom), container.Bottom - bounds.Bottom);
    EXPECT_EQ(SpinValue(dialog->seWidth), 40);
    EXPECT_EQ(SpinValue(dialog->seHeight), 16);
    EXPECT_FALSE(dialog->seAnchorRight->Enabled());
    EXPECT_FALSE(dialog->W1->Visible());

    // Re-checking the right anchor keeps the control where it is.
    dialog->cbAnchorRight->SetStateWithNotify(true);
    EXPECT_TRUE(dialog->seAnchorRight->Enabled());
    // With both sides anchored the width follows from the two offsets, so there is nothing left to
    // type; the height still has only its top anchor and stays editable.
    EXPECT_FALSE(dialog->seWidth->Enabled()) << "left and right anchored";
    EXPECT_TRUE(dialog->seHeight->Enabled());
    dialog->Save(Control);
    Control->AlignControl();
    EXPECT_EQ(Control->Bounds(), bounds);
    EXPECT_EQ(Control->PlaceInfo()->Anchors(), (TAnchors{akLeft, akTop, akRight}));
}

TEST_F(ORVOSEPlaceEditorsTest, AFixedSizeKeepsOneAnchorOfEachPairAndShowsTheWarning)
{
    struct TCase {
        TPYXConstraints Limits;
        bool WidthCanChange;
        bool HeightCanChange;
    };
    // The limits are written as width, height, width, height, lower pair first, and 0 sets no
    // limit. Widths 40 and 40 fix the width; an upper limit of 30 under a lower one of 40 counts
    // as fixed too; 40 to 50 leaves room to change.
    for (const TCase& c : {TCase{{0, 0, 0, 0}, true, true}, TCase{{40, 0, 40, 0}, false, true},
                           TCase{{0, 16, 0, 16}, true, false}, TCase{{40, 16, 30, 10}, false, false},
                           TCase{{40, 16, 50, 20}, true, true}}) {
        Control->Limits = c.Limits;
        // Nothing is saved in this loop, so each round's new dialog starts again from the left and
        // top anchors that Add gave the control.
        TORVOSEPlaceInfoPropertyEditor* dialog = Open(Control);
        EXPECT_EQ(dialog->WidthCanChange(), c.WidthCanChange);
        EXPECT_EQ(dialog->HeightCanChange(), c.HeightCanChange);
        EXPECT_EQ(dialog->W1->Visible(), !c.WidthCanChange && !c.HeightCanChange);
        EXPECT_EQ(dialog->seWidth->Enabled(), c.WidthCanChange);
        EXPECT_EQ(dialog->seHeight->Enabled(), c.HeightCanChange);
        // Checking one side of a fixed pair unchecks the other.
        dialog->cbAnchorRight->SetStateWithNotify(true);
        // Left was checked at loading. It survives the right check only when the width may
        // stretch, so the expected state equals WidthCanChange.
        EXPECT_EQ(dialog->cbAnchorLeft->Checked(), c.WidthCanChange);
        dialog->cbAnchorBottom->SetStateWithNotify(true);
        EXPECT_EQ(dialog->cbAnchorTop->Checked(), c.HeightCanChange);
        // The way back: with a fixed height the bottom check has just cleared top, and checking
        // top must clear bottom in turn. With a free height both stay checked.
        dialog->cbAnchorTop->SetStateWithNotify(true);
        EXPECT_EQ(dialog->cbAnchorBottom->Checked(), c.HeightCanChange);
    }
}

TEST_F(ORVOSEPlaceEditorsTest, TheZOrderIsLimitedByTheContainerAndOKWritesInOrder)
{
    TORVOSEPlaceInfoPropertyEditor* dialog = Open(Control);
    // The highest z-order is the number of controls in the container less one, so one control
    // gives 0 and two give 1.
    EXPECT_EQ(dialog->seZOrder->OptionsValue()->MaxValue().AsInt64(), 0) << "one control";
    TPlaceTestControl* second = Add(u"Control2", {0, 0, 0, 0}, {10, 10});
    // Loaded after the second control was added, so the limit and the current z-order count both
    // controls. The newcomer stands last, at 1.
    dialog = Open(second);
    EXPECT_EQ(dialog->seZOrder->OptionsValue()->MaxValue().AsInt64(), 1);
    EXPECT_EQ(SpinValue(dialog->seZOrder), 1);
    // Moving the second control to 0 pushes the first one from 0 to 1 when the dialog is saved;
    // both indexes are checked below.
    dialog->seZOrder->SetValue(0);
    // Top is cleared by hand before bottom is checked, leaving left and bottom as the only
    // anchors. The height then remains the 10 given to Add, while the width becomes the typed 33.
    dialog->cbAnchorTop->SetStateWithNotify(false);
    dialog->cbAnchorBottom->SetStateWithNotify(true);
    dialog->seAnchorBottom->SetValue(5);
    dialog->seWidth->SetValue(33);
    dialog->Save(second);
    EXPECT_EQ(second->Index(), 0);
    EXPECT_EQ(Control->Index(), 1);
    EXPECT_EQ(second->PlaceInfo()->Anchors(), (TAnchors{akLeft, akBottom}));
    EXPECT_EQ(second->PlaceInfo()->Margins().Bottom, 5);
    EXPECT_EQ(second->PlaceInfo()->Size(), (TSize{33, 10}));
}

TEST_F(ORVOSEPlaceEditorsTest, ResetAnchorsLeftAndTopAndTakesTheNaturalSizeOnlyWhenThereIsOne)
{
    TORVOSEPlaceInfoPropertyEditor* dialog = Open(Control);
    // Leaves the dialog anchored right and no longer left, so Reset has to change both checks back
    // and the width field is not tied to two anchors when 70 is typed.
    dialog->cbAnchorRight->SetStateWithNotify(true);
    dialog->cbAnchorLeft->SetStateWithNotify(false);
    dialog->seWidth->SetValue(70);
    dialog->btnReset->Click();
    EXPECT_TRUE(dialog->cbAnchorLeft->Checked());
    EXPECT_TRUE(dialog->cbAnchorTop->Checked());
    EXPECT_FALSE(dialog->cbAnchorRight->Checked());
    EXPECT_EQ(SpinValue(dialog->seWidth), 70) << "an empty skin image keeps the typed size";

    TBitmap picture;
    picture.SetPixelFormat(pf32bit);
    picture.SetSize(24, 12);
    // Gives the control a natural size of 24 x 12. The 70 typed again below must now yield to it,
    // unlike in the first half.
    Control->Skin()->LoadFromBitmap(&picture);
    dialog = Open(Control);
    dialog->seWidth->SetValue(70);
    dialog->btnReset->Click();
    EXPECT_EQ(SpinValue(dialog->seWidth), 24);
    EXPECT_EQ(SpinValue(dialog->seHeight), 12);
}

// The preview of a 100 x 60 box: the frame, then the control's rectangle
// scaled from the container, deflated by 2, white in a 0xC0C0C0 frame.
TEST_F(ORVOSEPlaceEditorsTest, ThePreviewScalesTheControlAndACollapsedContainerDrawsOnlyTheFrame)
{
    TORVOSEPlaceInfoPropertyEditor* dialog = Open(Control);
    const TRect box{0, 0, 100, 60};
    TRect r;
    ASSERT_TRUE(dialog->PreviewRect(box, r));
    const TRect container = Main->Bounds();
    // Positions scale by box size over container size, rounded as MulDiv does. In a container 400
    // wide, left 10 becomes 10 * 100 / 400 = 2.5, rounded to 3. The 50 two lines below is the
    // control's right edge, 10 + 40.
    EXPECT_EQ(r.Left, MulDiv(10, 100, container.Width()));
    EXPECT_EQ(r.Top, MulDiv(20, 60, container.Height()));
    EXPECT_EQ(r.Right, MulDiv(50, 100, container.Width()));

    TBitmap canvasBitmap;
    canvasBitmap.SetPixelFormat(pf32bit);
    canvasBitmap.SetSize(100, 60);
    // Clears to black before each painting, so white from an earlier call cannot be read again. It
    // captures r by reference and samples its centre, so changing r later moves the sampled point;
    // the mask drops the top byte.
    auto whiteInside = [&] {
        FillRectWithColor(canvasBitmap.Canvas()->Handle(), box, clBlack);
        dialog->PaintPreview(canvasBitmap.Canvas(), box);
        return (GetPixel(canvasBitmap.Canvas()->Handle(), (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2) & 0xFFFFFF) == 0xFFFFFF;
    };
    EXPECT_TRUE(whiteInside());

    // A layout that collapsed the container to no width: no division by 0.
    Main->SetBounds({container.Left, container.Top, container.Left, container.Bottom});
    dialog = Open(Control);
    EXPECT_FALSE(dialog->PreviewRect(box, r));
    // No rectangle was produced this time, so r is set by hand to sample the middle of the box, at
    // 50, 30.
    r = {40, 20, 60, 40};
    EXPECT_FALSE(whiteInside());
    // A point on the left edge, halfway down. The box was filled with black beforehand, so a value
    // other than 0 can only come from PaintPreview.
    EXPECT_NE(GetPixel(canvasBitmap.Canvas()->Handle(), 0, 30) & 0xFFFFFF, 0u) << "the frame is drawn";
}

TEST_F(ORVOSEPlaceEditorsTest, OKThroughTheInspectorAppliesAndCancelKeepsThePlace)
{
    MakeHost(400, 400);
    auto* inspector = New<TORVOSEObjectInspector>(Host);
    inspector->SetParent(Host);
    inspector->SetBounds(0, 0, 300, 400);
    inspector->SetInspectedObject(Control);
    TORVOSEObjectInspectorItem* row = inspector->FindItem(u"PlaceInfo");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Text(1), u"(TPYXPlaceInfo)");
    // The steps are set before ExecuteEditor because that call runs the dialog modally and returns
    // once it is closed: the first step edits, the second presses the key. The assertion inside
    // the step leaves only the lambda, not the test.
    Answer({[] {
                auto* dialog = TDialogScript::Modal<TORVOSEPlaceInfoPropertyEditor>();
                ASSERT_NE(dialog, nullptr);
                dialog->seAnchorLeft->SetValue(3);
            },
            [] { Headless().TypeKey(VK_ESCAPE); }});
    inspector->ExecuteEditor(u"PlaceInfo");
    // The 3 typed before Escape must not reach the control; the same edit confirmed with Enter
    // does, below.
    EXPECT_EQ(Control->PlaceInfo()->Margins().Left, 10);
    Answer({[] { TDialogScript::Modal<TORVOSEPlaceInfoPropertyEditor>()->seAnchorLeft->SetValue(3); },
            [] { Headless().TypeKey(VK_RETURN); }});
    inspector->ExecuteEditor(u"PlaceInfo");
    EXPECT_FALSE(Script.RanOut);
    EXPECT_EQ(Control->PlaceInfo()->Margins().Left, 3);

    // A control outside any container has no place row.
    Control->SetContainer(nullptr);
    // The rows are built anew, since the control lost its container after they were made.
    inspector->Rebuild();
    EXPECT_EQ(inspector->FindItem(u"PlaceInfo"), nullptr);
    Free(Control);
}

TEST_F(ORVOSEPlaceEditorsTest, TheParentTreeHoldsOnlyAcceptedItemsAndFormNodesCannotBeChosen)
{
    auto* inner = New<TPYXLayoutContainer>(Main->Owner());
    inner->SetName(u"Inner");
    inner->SetParent(Main);
    auto* deeper = New<TPYXLayoutContainer>(Main->Owner());
    // Left without a name on purpose of the tree check: such an item is listed by its class name
    // in angle brackets.
    deeper->SetParent(inner);
    Pump();

    // Flattens the tree depth first, parents before children, with one space of indent per level.
    // The root node itself is not listed, so the form's line has no indent.
    auto tree = [](TORVOSEParentPropertyEditor* ADialog) {
        std::vector<UnicodeString> lines;
        std::function<void(TNUXTreeViewNode*, UnicodeString)> walk = [&](TNUXTreeViewNode* ANode, UnicodeString AIndent) {
            for (Integer i = 0; i < ANode->ChildCount(); ++i) {
                lines.push_back(AIndent + ANode->Children(i)->Caption());
                walk(ANode->Children(i), AIndent + u" ");
            }
        };
        walk(ADialog->tvParents->Root(), u"");
        return lines;
    };
    // A control: every container.
    Answer({[&] {
                auto* dialog = TDialogScript::Modal<TORVOSEParentPropertyEditor>();
                ASSERT_NE(dialog, nullptr);
                EXPECT_EQ(tree(dialog),
                          (std::vector<UnicodeString>{u"ORVOMainForm", u" Main", u"  Inner", u"   <TPYXLayoutContainer>"}));
                // The dialog opens on the current container, and each node's data is the item it
                // stands for; that is also how Inner's node is found below.
                EXPECT_EQ(dialog->tvParents->Selected()->Data(), Main);
                dialog->tvParents->SetSelected(dialog->tvParents->Root()->Children(0));
                EXPECT_FALSE(dialog->btnOk->Enabled()) << "a form node";
                dialog->tvParents->SetSelected(dialog->tvParents->FindNodeByData(inner));
                EXPECT_TRUE(dialog->btnOk->Enabled());
            },
            [] { Headless().TypeKey(VK_RETURN); }});
    EXPECT_TRUE(ChangeParentDialogExecute(0, Control));
    EXPECT_EQ(Control->Container(), inner);

    // A layout item never lists itself or its descendants; the scene's
    // root is no container, so a control's tree leaves it out.
    Answer({[&] {
                auto* dialog = TDialogScript::Modal<TORVOSEParentPropertyEditor>();
                const std::vector<UnicodeString> lines = tree(dialog);
                // Inner would stand two levels down, hence the two spaces in the searched line.
                EXPECT_EQ(std::count(lines.begin(), lines.end(), u"  Inner"), 0);
                EXPECT_EQ(dialog->tvParents->Selected()->Data(), Main);
            },
            [] { Headless().TypeKey(VK_ESCAPE); }});
    EXPECT_FALSE(ChangeParentDialogExecute(0, inner));
    EXPECT_EQ(inner->Parent(), Main);

    // A plain component is neither a control nor a layout item. No answer is scripted for it or
    // for null, so both calls have to return false without waiting in a dialog.
    auto* other = New<TComponent>(nullptr);
    EXPECT_FALSE(ChangeParentDialogExecute(0, other));
    EXPECT_FALSE(ChangeParentDialogExecute(0, nullptr));
    Free(other);
}

} // namespace
} // namespace v3
