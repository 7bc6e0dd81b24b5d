/*
 * Checks what the option groups of a tree list tell their listener when a setting changes. A fake
 * listener stands where the control would be and records the notifications in order, and the tests
 * take the list after a step and compare it with the expected change flags. The fixture gives
 * three option groups the same listener, so a record does not say which group sent it. Beyond
 * single setters, the tests cover clamped values, copying between groups and an image list
 * destroyed while in use.
 */
#include "NUX/Controls/NUX.UI.TreeList.Options.h"

#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "NUX/Base/NUX.ObjectLinks.h"
#include "platform/classes/Units.h"
#include "tests/support/TestErrors.h"

namespace {
// BeginUpdate, EndUpdate and ReloadData leave no record, so an empty list means that none of the
// recorded calls was made, not that the listener was left alone.
class TFakeOptionsListener : public TNUXUnknownObject, public virtual INUXTreeListOptionsListener {
public:
    void BeginUpdate() override {}
    void EndUpdate() override {}
    void Changed(TNUXTreeListChanges AChanges) override { Calls.push_back(AChanges); }
    void FullRefresh() override { Calls.push_back(FullRefreshCall); }
    void ReloadData() override {}
    void SelectNone() override { Calls.push_back(SelectNoneCall); }

    // Hands over the record and empties it in one step, so the next check sees just what happened
    // since.
    std::vector<TNUXTreeListChanges> Take() { return std::exchange(Calls, {}); }

    // Calls without flags are stored as marker values in the same list, which keeps their order
    // relative to the Changed calls.
    static constexpr TNUXTreeListChanges FullRefreshCall = 0x80000000;
    static constexpr TNUXTreeListChanges SelectNoneCall = 0x40000000;
    std::vector<TNUXTreeListChanges> Calls;
};
} // namespace

class TNUXTreeListOptionsTest : public testing::Test {
protected:
    void SetUp() override
    {
        StartUnits({&NUXObjectLinksUnit});
        Listener = New<TFakeOptionsListener>();
        Behavior = New<TNUXTreeListOptionsBehavior>(Listener);
        Selection = New<TNUXTreeListOptionsSelection>(Listener);
        View = New<TNUXTreeListOptionsView>(Listener);
    }
    void TearDown() override
    {
        // The groups were given the listener, so they go before it, and the units are stopped
        // after the last object is gone.
        Free(View);
        Free(Selection);
        Free(Behavior);
        Free(Listener);
        StopUnits();
    }

    TFakeOptionsListener* Listener = nullptr;
    TNUXTreeListOptionsBehavior* Behavior = nullptr;
    TNUXTreeListOptionsSelection* Selection = nullptr;
    TNUXTreeListOptionsView* View = nullptr;
};

TEST_F(TNUXTreeListOptionsTest, SettersSignalWhatTheChangeMeans)
{
    using F = TFakeOptionsListener;
    struct TCase {
        const char* Name;
        std::function<void()> Change;
        std::vector<TNUXTreeListChanges> Expected;
    };
    // The cases build on each other and cannot be reordered freely. Setting AutoBestFit again is
    // silent because the case before it already set true, and turning MultiSelect off needs it to
    // be on.
    const TCase cases[] = {
        {"AutoBestFit", [&] { Behavior->SetAutoBestFit(true); }, {tlcLayout}},
        {"AutoBestFit again", [&] { Behavior->SetAutoBestFit(true); }, {}},
        {"HotTrack", [&] { Behavior->SetHotTrack(true); }, {tlcContent}},
        {"DropTarget", [&] { Behavior->SetDropTarget(true); }, {tlcDropTarget}},
        {"Groups", [&] { Behavior->SetGroups(true); }, {tlcGrouping}},
        {"GroupsAllowCollapse", [&] { Behavior->SetGroupsAllowCollapse(true); }, {F::FullRefreshCall}},
        {"GroupsFocus", [&] { Behavior->SetGroupsFocus(false); }, {tlcGroupFocus}},
        {"SortingMode", [&] { Behavior->SetSortingMode(tlsmSingle); }, {tlcSortingOptions}},
        {"IncSearch -7 from -1", [&] { Behavior->SetIncSearchColumnIndex(-7); }, {}},
        {"IncSearch 2", [&] { Behavior->SetIncSearchColumnIndex(2); }, {tlcIncSearchColumn}},
        {"Editing", [&] { Behavior->SetEditing(true); }, {}},
        {"MultiSelect", [&] { Selection->SetMultiSelect(true); }, {F::SelectNoneCall}},
        {"MultiSelect off", [&] { Selection->SetMultiSelect(false); }, {F::SelectNoneCall}},
        {"FocusCell", [&] { Selection->SetFocusCell(true); }, {tlcStruct}},
        {"CheckBoxes", [&] { View->SetCheckBoxes(true); }, {tlcLayout}},
        {"GroupHeight", [&] { View->SetGroupHeight(30); }, {}},
        {"Columns.Visible", [&] { View->Columns()->SetVisible(false); }, {tlcStruct}},
        {"Nodes.GridLines", [&] { View->Nodes()->SetGridLines({tlglVertical}); }, {tlcLayout}},
    };
    for (const TCase& c : cases) {
        c.Change();
        EXPECT_EQ(c.Expected, Listener->Take()) << c.Name;
    }
    EXPECT_EQ(2, Behavior->IncSearchColumnIndex());
    // Negative indexes become -1. From 2 that is a real change, while in the table -7 started from
    // -1 and so changed nothing.
    Behavior->SetIncSearchColumnIndex(-7);
    EXPECT_EQ(-1, Behavior->IncSearchColumnIndex());
}

TEST_F(TNUXTreeListOptionsTest, HeightsAreClamped)
{
    EXPECT_EQ(0, View->Columns()->Height());
    // An assigned height is raised to at least 5, so the initial 0 cannot be set again through
    // this setter. Node heights go down to 0.
    View->Columns()->SetHeight(0);
    EXPECT_EQ(5, View->Columns()->Height());
    View->Nodes()->SetHeight(-3);
    EXPECT_EQ(0, View->Nodes()->Height());
}

TEST_F(TNUXTreeListOptionsTest, AssignCopiesThroughTheSettersAndReportsViewChangesOnce)
{
    // Without a listener the source can be set up with no notifications, so the record below comes
    // from Assign alone.
    auto* source = New<TNUXTreeListOptionsView>(nullptr);
    source->SetCheckBoxes(true);
    source->SetBorders({mTop});
    source->Columns()->SetAutoWidth(true);
    source->Nodes()->SetHeight(20);
    source->Nodes()->SetGridLines({});
    source->Nodes()->SetImageAlignment(taCenter);
    View->Assign(source);
    // Each group reports its copied changes once: columns, rows, then the view.
    EXPECT_EQ((std::vector<TNUXTreeListChanges>{tlcLayout, tlcLayout, tlcLayout}), Listener->Take());
    EXPECT_TRUE(View->CheckBoxes());
    EXPECT_TRUE(View->Columns()->AutoWidth());
    // A source that still measures its column bar keeps this one measuring.
    EXPECT_EQ(0, View->Columns()->Height());
    EXPECT_EQ(20, View->Nodes()->Height());
    Free(source);

    auto* behavior = New<TNUXTreeListOptionsBehavior>(nullptr);
    behavior->SetGroups(true);
    behavior->SetCellHints(false);
    Behavior->Assign(behavior);
    // CellHints changes too, but adds no signal of its own.
    EXPECT_EQ(std::vector<TNUXTreeListChanges>{tlcGrouping}, Listener->Take());
    EXPECT_FALSE(Behavior->CellHints());

    // The two groups treat a foreign source differently: the selection group raises an error,
    // whereas the view group below accepts the call and changes nothing.
    EXPECT_EQ(u"Cannot assign a TNUXTreeListOptionsBehavior to a TNUXTreeListOptionsSelection",
              ErrorOf<EConvertError>([&] { Selection->Assign(behavior); }));
    View->Assign(behavior);
    EXPECT_TRUE(Listener->Take().empty());
    Free(behavior);
}

TEST_F(TNUXTreeListOptionsTest, AFreedImageListLeavesTheGroup)
{
    auto* images = New<TCustomImageList>(nullptr);
    View->Nodes()->SetImages(images);
    EXPECT_EQ(std::vector<TNUXTreeListChanges>{tlcLayout | tlcContent}, Listener->Take());
    // The group follows the list after it is assigned, so a new image size is reported with the
    // same flags as a new list.
    images->SetSize(24, 24);
    EXPECT_EQ(std::vector<TNUXTreeListChanges>{tlcLayout | tlcContent}, Listener->Take());
    Free(images);
    // Freeing the list clears the reference, so the group keeps no pointer to it, and the loss is
    // reported as one more change.
    EXPECT_EQ(nullptr, View->Nodes()->Images());
    EXPECT_EQ(std::vector<TNUXTreeListChanges>{tlcLayout | tlcContent}, Listener->Take());
}
