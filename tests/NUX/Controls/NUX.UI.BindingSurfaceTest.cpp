/*
 * Drives a binding surface in a headless window, where links join the pins of source cards on the
 * right to those of one target card on the left. The fixture builds the cards with fixed sizes and
 * records the surface's events as text, so a test can compare both the links and the exact order
 * of notifications. Model tests change links and options directly, layout tests compare rectangles
 * worked out from row heights and margins, and interaction tests send mouse and key input through
 * the headless platform. Pump has to run after a change before positions are read or input is
 * sent, and Advance moves the clock for timers and double clicks.
 */
#include "NUX/Controls/NUX.UI.BindingSurface.h"

#include <gtest/gtest.h>

#include "tests/NUX/UI/UITestSupport.h"
#include "tests/support/TestErrors.h"

namespace {

// A target card with pins T0..T2 and two source cards A (A0, A1) and
// B (B0..B2), rows 20 pixels high.
class TNUXBindingSurfaceTest : public TNUXUITest {
public:
    // The question is recorded before it is answered, so a refused removal leaves a trace too. It
    // is noted by expression, while the other link events are noted by their pins.
    void CanRemoveLink(TObject*, TNUXBindingSurfaceLink* ALink, bool& AAllow)
    {
        Events.push_back(u"can remove " + ALink->Expression());
        AAllow = AllowRemove;
    }
    void CreateLink(TObject*, TNUXBindingSurfaceLink* ALink) { Events.push_back(u"create " + LinkText(ALink)); }
    void RemoveLink(TObject*, TNUXBindingSurfaceLink* ALink) { Events.push_back(u"remove " + LinkText(ALink)); }
    void UpdateLink(TObject*, TNUXBindingSurfaceLink* ALink) { Events.push_back(u"update " + LinkText(ALink)); }
    void SelectionChanged(TObject*) { Events.push_back(u"selection"); }
    // The surface asks for the directions of a link through this event, so a test sets Directions
    // before it adds the link and pumps.
    void GetDirection(TObject*, TNUXBindingSurfaceLink*, TNUXBindingSurfaceLinkDirections& ADirections)
    {
        ADirections = Directions;
    }

protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        MakeHost(600, 400);
        Surface = New<TNUXBindingSurface>(Host);
        Surface->SetParent(Host);
        Surface->SetBounds(0, 0, 600, 400);
        // A fixed height keeps the expected rectangles independent of the font.
        Surface->OptionsView()->SetRowHeight(20);
        Surface->BeginUpdate();
        Surface->Target()->SetCaption(u"Target");
        for (const char16_t* pin : {u"T0", u"T1", u"T2"})
            Surface->Target()->Properties()->Add(pin);
        A = Surface->Sources()->Add(u"A")->Data();
        A->Properties()->Add(u"A0");
        A->Properties()->Add(u"A1");
        B = Surface->Sources()->Add(u"B")->Data();
        for (const char16_t* pin : {u"B0", u"B1", u"B2"})
            B->Properties()->Add(pin);
        Surface->EndUpdate();
        using S = TNUXBindingSurfaceTest;
        // The events are connected after the cards are built, so a test starts with an empty
        // Events list.
        Surface->SetOnCanRemoveLink(TNUXBindingSurfaceLinkOperationConfirmationEvent(this, &S::CanRemoveLink));
        Surface->SetOnCreateLink(TNUXBindingSurfaceLinkNotifyEvent(this, &S::CreateLink));
        Surface->SetOnRemoveLink(TNUXBindingSurfaceLinkNotifyEvent(this, &S::RemoveLink));
        Surface->SetOnUpdateLink(TNUXBindingSurfaceLinkNotifyEvent(this, &S::UpdateLink));
        Surface->SetOnSelectionChanged(TNotifyEvent(this, &S::SelectionChanged));
        Surface->SetOnGetLinkDirection(TNUXBindingSurfaceGetLinkDirectionEvent(this, &S::GetDirection));
        Pump();
    }

    // The source pin comes first, whichever end a drag started from.
    static UnicodeString LinkText(TNUXBindingSurfaceLink* L)
    {
        return L->SourceProperty()->Caption() + u">" + L->TargetProperty()->Caption();
    }
    std::vector<UnicodeString> LinkTexts()
    {
        std::vector<UnicodeString> result;
        // The order is that of the surface's link list, so comparisons with this result also check
        // the order.
        for (TNUXBindingSurfaceLink* link : *Surface->Links())
            result.push_back(LinkText(link));
        return result;
    }
    TNUXBindingSurfaceLink* Link(TNUXBindingSurfaceObject* ASource, Integer ASourcePin, Integer ATargetPin)
    {
        return Surface->Links()->Add(ASource, Surface->Target(), ASourcePin, ATargetPin);
    }
    static TPoint Centre(const TRect& R) { return {(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2}; }
    TPoint PinPoint(TNUXBindingSurfaceObject* ACard, Integer APin) { return Centre(ACard->GetPropertyRect(APin)); }
    // Card and link rectangles are in client coordinates, while the headless mouse expects screen
    // coordinates.
    POINT Screen(const TPoint& P)
    {
        const TPoint s = Surface->ClientToScreen(P);
        return {s.X, s.Y};
    }
    // A left-button drag in steps, so the threshold is crossed on the way.
    // Far apart in time, so that no press counts as a double click.
    void Drag(const TPoint& AFrom, const TPoint& ATo)
    {
        Advance(1000);
        Headless().MoveMouse(Screen(AFrom));
        Pump();
        Headless().PressButton();
        Pump();
        for (Integer step = 1; step <= 4; ++step) {
            // Multiplying before dividing keeps the rounding small and makes step 4 land exactly
            // on the end point: from 10 to 25 the steps are 13, 17, 21 and 25.
            Headless().MoveMouse(Screen({AFrom.X + (ATo.X - AFrom.X) * step / 4, AFrom.Y + (ATo.Y - AFrom.Y) * step / 4}));
            Pump();
        }
        Headless().ReleaseButton();
        Pump();
    }
    void ClickAt(const TPoint& P)
    {
        Advance(1000);
        Headless().Click(Screen(P));
        Pump();
    }

    TNUXBindingSurface* Surface = nullptr;
    TNUXBindingSurfaceObject* A = nullptr;
    TNUXBindingSurfaceObject* B = nullptr;
    std::vector<UnicodeString> Events;
    // Empty by default, so links have no arrows unless a test asks for them.
    TNUXBindingSurfaceLinkDirections Directions;
    bool AllowRemove = true;
};

// --- Model ----------------------------------------------------------------------------------------

TEST_F(TNUXBindingSurfaceTest, LinkModesDecideWhichPinToPinDropsAreAllowed)
{
    Link(A, 0, 0); // A0 > T0
    struct Case {
        TNUXBindingSurfaceLinkMode Mode;
        // Tells at which end the imagined drag starts. The rules have to hold for both ways of
        // drawing a link.
        bool OriginIsTarget;
        Integer TargetPin;
        TNUXBindingSurfaceObject* Source;
        Integer SourcePin;
        bool Allowed;
    };
    const Case cases[] = {
        {lmOneToMany, true, 0, B, 0, false},  // target pin already linked
        {lmOneToMany, false, 1, A, 0, true},  // linked source pin feeds another target pin
        {lmManyToMany, true, 0, A, 0, false}, // exact duplicate
        {lmManyToMany, true, 0, B, 1, true},  // second source on one target pin
        {lmManyToMany, false, 2, A, 0, true},
        {lmOneToOne, true, 1, A, 0, false},   // source pin already linked
        {lmOneToOne, true, 0, B, 0, false},   // target pin already linked
        {lmOneToOne, false, 1, A, 1, true},
    };
    for (const Case& c : cases) {
        // Changing the mode removes the links: set it first, then link again.
        Surface->OptionsBehavior()->SetLinkMode(c.Mode);
        // Rows that share a mode keep the link, as CanDropLink only asks and changes nothing. So
        // each row is judged against A0 > T0 alone.
        if (Surface->Links()->Count() == 0)
            Link(A, 0, 0);
        // The hit tests are filled in by hand, with the pin index as data, so the rules are
        // checked without any mouse movement or layout.
        TNUXBindingSurfaceHitTest target(Surface), source(Surface);
        target.HitObject = Surface->Target();
        target.HitObjectData = c.TargetPin;
        source.HitObject = c.Source;
        source.HitObjectData = c.SourcePin;
        // The first argument is the place where the drag began, the second the place of the drop.
        if (c.OriginIsTarget)
            EXPECT_EQ(Surface->CanDropLink(&target, &source), c.Allowed) << int(c.Mode) << " " << c.TargetPin;
        else
            EXPECT_EQ(Surface->CanDropLink(&source, &target), c.Allowed) << int(c.Mode) << " " << c.TargetPin;
    }
    // Same side, and the same card, never connect.
    TNUXBindingSurfaceHitTest a(Surface), b(Surface), a1(Surface);
    a.HitObject = A;
    b.HitObject = B;
    a1.HitObject = A;
    a1.HitObjectData = 1;
    EXPECT_FALSE(Surface->CanDropLink(&a, &b));
    EXPECT_FALSE(Surface->CanDropLink(&a, &a1));
}

TEST_F(TNUXBindingSurfaceTest, ChangingTheLinkModeRemovesAllLinksOnlyWhenItDiffers)
{
    Link(A, 0, 0);
    // This is the mode the surface starts with, so setting it changes nothing and the link stays.
    Surface->OptionsBehavior()->SetLinkMode(lmOneToMany);
    EXPECT_EQ(Surface->Links()->Count(), 1);
    Surface->OptionsBehavior()->SetLinkMode(lmOneToOne);
    EXPECT_EQ(Surface->Links()->Count(), 0);
    // The pin keeps a list of its own links, which must be emptied along with the list of the
    // surface.
    EXPECT_TRUE(A->Properties()->Items(0)->Links().Count() == 0);
}

TEST_F(TNUXBindingSurfaceTest, DefaultLinkColoursTakeTheNextUnusedStyleColour)
{
    TNUXStyleBindingSurface* style = Surface->Style();
    // Colours are counted from 1, and a link takes the first one that no other link uses.
    EXPECT_EQ(Link(A, 0, 0)->LinkColor(), style->GetLinkColor(1));
    EXPECT_EQ(Link(A, 1, 1)->LinkColor(), style->GetLinkColor(2));
    // This overload takes pins instead of indexes and an explicit colour, which is then kept
    // instead of the next free one.
    TNUXBindingSurfaceLink* own = Surface->Links()->Add(B, Surface->Target(), B->Properties()->Items(0),
                                                        Surface->Target()->Properties()->Items(2), 0x123456, u"x", u"");
    EXPECT_EQ(own->LinkColor(), 0x123456);
    EXPECT_EQ(own->Expression(), u"x");
    EXPECT_EQ(style->GetLinkColor(1), 0x00C000);
    EXPECT_EQ(style->ColorObjectDragHighlight()->Value(), 0x70FF0000u);
}

TEST_F(TNUXBindingSurfaceTest, ViewOptionsKeepTheirLowestValues)
{
    TNUXBindingSurfaceOptionsView* view = Surface->OptionsView();
    // Values that are too low are raised to the minimum and not refused: 5 becomes 10 for the
    // width and 0 becomes 1 for the indicator. A row height of 0 is allowed because it makes the
    // rows follow the font.
    view->SetCardWidth(5);
    view->SetRowHeight(-3);
    view->SetIndentBetweenCards(-1);
    view->SetDragDropIndicatorSize(0);
    EXPECT_EQ(view->CardWidth(), 10);
    EXPECT_EQ(view->RowHeight(), 0);
    EXPECT_EQ(view->IndentBetweenCards(), 0);
    EXPECT_EQ(view->DragDropIndicatorSize(), 1);
}

TEST_F(TNUXBindingSurfaceTest, PinsFromAStringListAndLookups)
{
    auto* list = New<TNUXStringList>();
    for (const char16_t* s : {u"x", u"Volume", u"z"})
        list->Add(s);
    // The list replaces the pins A0 and A1 and is copied, so it can be freed before the captions
    // are read.
    A->Properties()->Assign(list);
    Free(list);
    ASSERT_EQ(A->Properties()->Count(), 3);
    EXPECT_EQ(A->Properties()->Items(1)->Caption(), u"Volume");
    // Captions are looked up without regard to case.
    EXPECT_EQ(A->Properties()->GetByCaption(u"VOLUME"), A->Properties()->Items(1));
    EXPECT_EQ(A->Properties()->GetByCaption(u"none"), nullptr);

    auto* component = New<TComponent>(nullptr);
    B->SetComponent(component);
    TNUXBindingSurfaceObjectItem* item = nullptr;
    EXPECT_TRUE(Surface->Sources()->FindByComponent(component, item));
    EXPECT_EQ(item->Data(), B);
    // The card must notice that its component is freed and drop the reference; otherwise the
    // search below would compare with a dangling pointer.
    Free(component);
    EXPECT_EQ(B->Component(), nullptr);
    EXPECT_FALSE(Surface->Sources()->FindByComponent(component, item));
    // The target card is not part of the sources, so it has no index there, and its pins are
    // missing from the total below: 3 of A and 3 of B make 6.
    EXPECT_EQ(Surface->Sources()->IndexOf(Surface->Target()), -1);
    EXPECT_EQ(Surface->Sources()->GetTotalPropertyCount(), 6);
}

TEST_F(TNUXBindingSurfaceTest, CardRemovabilityFollowsCanRemoveAndTheBehaviourOption)
{
    auto* source = static_cast<TNUXBindingSurfaceSourceObject*>(A);
    // An explicit true or false on the card wins over the behaviour option, and the default leaves
    // the decision to that option.
    const std::tuple<TNUXBoolean, bool, bool> cases[] = {
        {nuxDefault, false, false}, {nuxDefault, true, true}, {nuxTrue, false, true}, {nuxFalse, true, false}};
    for (auto [canRemove, allow, expected] : cases) {
        source->SetCanRemove(canRemove);
        Surface->OptionsBehavior()->SetAllowRemoveCards(allow);
        EXPECT_EQ(source->IsRemovable(), expected);
        // A card that can't be removed has an empty close button rectangle, so there is nothing to
        // draw or hit.
        EXPECT_EQ(source->CloseButtonRect() != TRect{}, expected);
    }
    Surface->OptionsBehavior()->SetAllowRemoveCards(true);
    EXPECT_FALSE(Surface->Target()->IsRemovable());
    EXPECT_EQ(Surface->Target()->CloseButtonRect(), TRect{});
}

TEST_F(TNUXBindingSurfaceTest, RemovingASourceCardRemovesItsLinksSilently)
{
    Link(A, 0, 0);
    Link(B, 0, 1);
    Link(A, 1, 2);
    // The selected link belongs to card A and disappears with it, so the selection must be cleared
    // as well. Its event is dropped from the list below, which leaves only those of the removal.
    Surface->SetSelectedObject(Surface->Links()->Items(0));
    Events.clear();
    Surface->OptionsBehavior()->SetAllowRemoveCards(true);
    Surface->DeleteObject(A);
    EXPECT_EQ(LinkTexts(), (std::vector<UnicodeString>{u"B0>T1"}));
    EXPECT_EQ(Surface->Sources()->Count(), 1);
    EXPECT_EQ(Surface->SelectedObject(), nullptr);
    // Removing a card neither asks about its links nor reports their removal. The single event
    // comes from the selection that was cleared.
    EXPECT_EQ(Events, (std::vector<UnicodeString>{u"selection"}));
    // The target card is never removed, nil and foreign objects are ignored.
    Surface->DeleteObject(Surface->Target());
    Surface->DeleteObject(nullptr);
    Surface->DeleteObject(Surface);
    EXPECT_EQ(Surface->Sources()->Count(), 1);
}

TEST_F(TNUXBindingSurfaceTest, FreeingAPinFreesItsLinks)
{
    Link(B, 2, 0);
    Link(A, 0, 1);
    // Deleting T0 takes B2 > T0 with it and moves T1 to index 0, but the other link holds on to
    // its pin and still reads A0 > T1.
    Surface->Target()->Properties()->Delete(0);
    EXPECT_EQ(LinkTexts(), (std::vector<UnicodeString>{u"A0>T1"}));
    // The pin at the far end must forget the link too, or it would keep a pointer to a freed
    // object.
    EXPECT_EQ(B->Properties()->Items(2)->Links().Count(), 0);
}

TEST_F(TNUXBindingSurfaceTest, SelectionKeepsOnlyLinksAndSourceCards)
{
    Surface->SetSelectedObject(Surface->Target());
    EXPECT_EQ(Surface->SelectedObject(), nullptr);
    Surface->SetSelectedObject(B);
    EXPECT_EQ(Surface->SelectedObjectAsObject(), B);
    EXPECT_EQ(Surface->SelectedObjectAsLink(), nullptr);
    // The attempt to select the target card raised no event, since the selection was empty before
    // and after it.
    EXPECT_EQ(Events, (std::vector<UnicodeString>{u"selection"}));
}

TEST_F(TNUXBindingSurfaceTest, RoutingGridCellsAndExhaustion)
{
    TNUXBindingSurfaceAlignCells cells;
    // The length is divided by the count plus one, so the cells keep clear of both ends: 20 / 3
    // gives steps of 6, from 100 to 106 and 112. The last argument reverses the order, so 40 / 4
    // gives 30, 20 and 10.
    FillAlignCells(cells, 100, 20, 2, false);
    EXPECT_EQ(cells[0].Offset, 106);
    EXPECT_EQ(cells[1].Offset, 112);
    FillAlignCells(cells, 0, 40, 3, true);
    EXPECT_EQ(cells[0].Offset, 30);
    EXPECT_EQ(cells[2].Offset, 10);
    TObject owner;
    FillAlignCells(cells, 0, 10, 1, false);
    // Taking a cell marks it as used by the owner. The single cell at 10 / 2 = 5 is then gone, and
    // the next request throws instead of sharing it.
    EXPECT_EQ(TakeAlignCell(cells, &owner), 5);
    EXPECT_EQ(ErrorOf<EInvalidOperation>([&] { TakeAlignCell(cells, &owner); }), u"no free slots are found");
}

// --- Layout ---------------------------------------------------------------------------------------

TEST_F(TNUXBindingSurfaceTest, CardsAreLaidOutInTwoColumns)
{
    const TRect client = Surface->ViewInfo()->ClientBounds();
    const TRect target = Surface->Target()->Bounds();
    // The card starts 2 pixels inside the client area and is 200 wide. Its height is a caption and
    // three pin rows of 20 plus a border of 2 above and below, 84 in all.
    EXPECT_EQ(target, (TRect{client.Left + 2, client.Top + 2, client.Left + 202, client.Top + 2 + 20 * 4 + 4}));
    EXPECT_EQ(A->Bounds(), (TRect{client.Right - 202, client.Top + 2, client.Right - 2, client.Top + 2 + 64}));
    EXPECT_EQ(B->Bounds().Top, A->Bounds().Bottom + 8);
    // The links get the space between the two columns, down to 8 pixels below the last source
    // card.
    EXPECT_EQ(Surface->LinksArea(), (TRect{target.Right, target.Top, A->Bounds().Left, B->Bounds().Bottom + 8}));
    // Caption row, close button and pin rows.
    Surface->OptionsBehavior()->SetAllowRemoveCards(true);
    const TRect caption = A->CaptionRect();
    EXPECT_EQ(caption, (TRect{A->Bounds().Left + 2, A->Bounds().Top + 2, A->Bounds().Right - 2, A->Bounds().Top + 22}));
    // The button is a square of the row height at the right end of the caption, reduced by 4 on
    // each side: 20 leaves 12.
    EXPECT_EQ(A->CloseButtonRect(), (TRect{caption.Right - 20 + 4, caption.Top + 4, caption.Right - 4, caption.Bottom - 4}));
    EXPECT_EQ(A->GetPropertyRect(1), (TRect{caption.Left, caption.Bottom + 20, caption.Right, caption.Bottom + 40}));
}

TEST_F(TNUXBindingSurfaceTest, RowHeightFollowsTheFontOrScalesWithTheDPI)
{
    Surface->OptionsView()->SetRowHeight(0);
    // Height 0 means that the rows fit the font, with 4 pixels added to the text height.
    EXPECT_EQ(Surface->Target()->TextLineHeight(), MeasureFontTextHeight(Surface->Font()) + 4);
    Surface->OptionsView()->SetRowHeight(20);
    Surface->ScaleForPPI(144);
    // The row height scales from 96 to 144 dots per inch, so 20 becomes 30. The 4 border pixels in
    // the card height below do not scale.
    EXPECT_EQ(Surface->Target()->TextLineHeight(), 30);
    EXPECT_EQ(Surface->Target()->Bounds().Height(), 30 * 4 + 4);
}

TEST_F(TNUXBindingSurfaceTest, ScrollingMovesCardsButNotTheContentHeight)
{
    // Six more cards of 44 pixels with gaps of 8 bring the source column to 478 pixels, which is
    // more than the control's 400 and forces the scroll bar.
    for (Integer i = 0; i < 6; ++i)
        Surface->Sources()->Add(u"more")->Data()->Properties()->Add(u"p");
    Pump();
    TNUXBindingSurfaceSubClassViewInfo* view = Surface->ViewInfo();
    ASSERT_TRUE(view->VisibleScrollBars().Contains(sbVertical));
    const Integer height = view->ContentSize().cy;
    const TRect a = A->Bounds();
    // The source column makes room for the scroll bar.
    EXPECT_EQ(a.Right, view->ClientBounds().Right - 2 - 8);
    view->SetViewPortY(30);
    EXPECT_EQ(A->Bounds().Top, a.Top - 30);
    // Card positions move with the view, so a content height taken from them without adding the
    // offset back would shrink by 30 here.
    EXPECT_EQ(view->ContentSize().cy, height);
    // A wheel turn scrolls 20 pixels whatever its delta.
    Headless().MoveMouse(Screen({300, 100}));
    Headless().TurnWheel(-360);
    Pump();
    EXPECT_EQ(view->ViewPortY(), 50);
}

TEST_F(TNUXBindingSurfaceTest, LinksAreRoutedIntoTheirOwnSlots)
{
    TNUXBindingSurfaceLink* first = Link(A, 0, 0);
    TNUXBindingSurfaceLink* second = Link(B, 2, 0);
    // The slots are assigned during layout, so they are read only after the messages have been
    // handled.
    Pump();
    const TRect row = Surface->Target()->GetPropertyRect(0);
    // Two links on one pin row of 20: at +6 and +12, in sorted order.
    EXPECT_EQ(first->Slots()[0], row.Top + 6);
    EXPECT_EQ(second->Slots()[0], row.Top + 12);
    // A0 sits 6 pixels above its target slot: one straight bar.
    EXPECT_EQ(first->Slots()[1], Centre(A->GetPropertyRect(0)).Y);
    ASSERT_EQ(first->LinesCount(), 1);
    // A bar is 2 pixels thick and centred on its slot, so slot +6 gives the rows from +5 to +7.
    EXPECT_EQ(first->Lines()[0], (TRect{Surface->LinksArea().Left, row.Top + 5, Surface->LinksArea().Right, row.Top + 7}));
    // B2 is far below: three bars with their own vertical column.
    ASSERT_EQ(second->LinesCount(), 3);
    // The first two slots are heights, at the target and at the source end. The third is the
    // horizontal position of the vertical bar that joins them.
    const Integer x = second->Slots()[2];
    EXPECT_EQ(second->Lines()[1], (TRect{x, second->Slots()[0], x + 2, second->Slots()[1]}));
    EXPECT_EQ(second->PointFinish(), (TPoint{Surface->LinksArea().Right, second->Slots()[1] + 1}));
    // Selected: 4 pixels thick.
    Surface->SetSelectedObject(second);
    EXPECT_EQ(second->Lines()[0].Height(), 4);
    EXPECT_EQ(first->Lines()[0].Height(), 2);
}

TEST_F(TNUXBindingSurfaceTest, DirectionsGiveArrowsAndShortenTheBars)
{
    Directions = {ldToSource, ldToTarget};
    TNUXBindingSurfaceLink* both = Link(A, 0, 0);
    Pump();
    const TRect area = Surface->LinksArea();
    EXPECT_TRUE(both->ArrowLeftVisible());
    EXPECT_TRUE(both->ArrowRightVisible());
    // Each visible arrow takes 4 pixels at its end, and the bar is shortened by as much so that it
    // does not run through the arrow.
    EXPECT_EQ(both->Lines()[0].Left, area.Left + 4);
    EXPECT_EQ(both->Lines()[0].Right, area.Right - 4);
    EXPECT_EQ(both->ArrowLeft()[2], (TPoint{area.Left + 4, both->Slots()[0] + 1 + 3}));
    // With no direction at all the bar reaches the edge of the link area again.
    Directions = {};
    TNUXBindingSurfaceLink* none = Link(A, 1, 1);
    Pump();
    EXPECT_FALSE(none->ArrowLeftVisible());
    EXPECT_FALSE(none->ArrowRightVisible());
    EXPECT_EQ(none->Lines()[0].Left, area.Left);
}

TEST_F(TNUXBindingSurfaceTest, HitTestFindsPinsCaptionsCloseButtonsAndLinksOverCards)
{
    // Without this the close button rectangles would be empty and their centre would hit something
    // else.
    Surface->OptionsBehavior()->SetAllowRemoveCards(true);
    TNUXBindingSurfaceLink* link = Link(A, 0, 0);
    Pump();
    TNUXBindingSurfaceHitTest* hit = Surface->HitTest();
    hit->Calculate(PinPoint(B, 2).X, PinPoint(B, 2).Y);
    EXPECT_EQ(hit->HitObject, B);
    // The data is the index of the pin. Caption and close button use constants of their own, so
    // code that treats the data as an index must rule those out first.
    EXPECT_EQ(hit->HitObjectData, 2);
    EXPECT_EQ(hit->HitAsObjectProperty(), B->Properties()->Items(2));
    hit->Calculate(Centre(B->CloseButtonRect()).X, Centre(B->CloseButtonRect()).Y);
    EXPECT_EQ(hit->HitObjectData, TNUXBindingSurfaceHitTest::HitCloseButton);
    hit->Calculate(Centre(B->GetCaptionTextRect()).X, Centre(B->GetCaptionTextRect()).Y);
    EXPECT_EQ(hit->HitObjectData, TNUXBindingSurfaceHitTest::HitCaption);
    const TRect line = link->Lines()[0];
    // Three pixels above the bar still count as a hit, because a bar of 2 pixels would be hard to
    // catch with the mouse.
    hit->Calculate(line.Left + 10, line.Top - 3);
    EXPECT_EQ(hit->HitObject, link);
    // The half of the link nearer to the target card counts as its target end, which decides the
    // end that a drag picks up.
    EXPECT_EQ(hit->HitAsLinkNearSide(), vbsTarget);
    hit->Calculate(line.Right - 10, line.Top);
    EXPECT_EQ(hit->HitAsLinkNearSide(), vbsSource);
    hit->Calculate(300, 390);
    EXPECT_EQ(hit->HitObject, nullptr);
}

// --- Interaction ------------------------------------------------------------------------------------

TEST_F(TNUXBindingSurfaceTest, DraggingFromPinToPinCreatesALink)
{
    Drag(PinPoint(Surface->Target(), 1), PinPoint(B, 0));
    EXPECT_EQ(LinkTexts(), (std::vector<UnicodeString>{u"B0>T1"}));
    // Pressing on a pin of the target card selects nothing, so the creation is the only event.
    EXPECT_EQ(Events, (std::vector<UnicodeString>{u"create B0>T1"}));
    EXPECT_EQ(Surface->DraggingHitTest(), nullptr);
    // The other way round too; onto a linked target pin nothing happens.
    Events.clear();
    Drag(PinPoint(A, 0), PinPoint(Surface->Target(), 2));
    Drag(PinPoint(A, 1), PinPoint(Surface->Target(), 2));
    Drag(PinPoint(A, 1), PinPoint(B, 1));
    // The first press selects card A, and the later ones find it selected already. The second drag
    // ends on T2, which is taken, and the third on a pin of the same side, so neither adds an
    // event.
    EXPECT_EQ(Events, (std::vector<UnicodeString>{u"selection", u"create A0>T2"}));
}

TEST_F(TNUXBindingSurfaceTest, DraggingTheTargetEndMovesTheLink)
{
    TNUXBindingSurfaceLink* link = Link(A, 0, 0);
    link->SetExpression(u"expr");
    link->SetTextFormat(u"fmt");
    link->SetTag(7);
    // Moving a link replaces the object, so the colour is saved before the old link is gone.
    const TColor color = link->LinkColor();
    Pump();
    const TRect line = link->Lines()[0];
    // Onto its own pin: refused.
    Drag({line.Left + 10, line.Top + 1}, PinPoint(Surface->Target(), 0));
    // Dropping a link on the pin it already uses must leave the same object in place, not an equal
    // copy.
    EXPECT_EQ(Surface->Links()->First(), link);
    Drag({line.Left + 10, line.Top + 1}, PinPoint(Surface->Target(), 2));
    // Pressing selected the link; its removal clears the selection.
    EXPECT_EQ(Events, (std::vector<UnicodeString>{u"selection", u"remove A0>T0", u"create A0>T2", u"update A0>T2",
                                                  u"selection"}));
    ASSERT_EQ(Surface->Links()->Count(), 1);
    TNUXBindingSurfaceLink* moved = Surface->Links()->First();
    // A new link would normally take the next free colour, so colour, expression, format and tag
    // have to be copied over explicitly.
    EXPECT_EQ(moved->LinkColor(), color);
    EXPECT_EQ(moved->Expression(), u"expr");
    EXPECT_EQ(moved->TextFormat(), u"fmt");
    EXPECT_EQ(moved->Tag(), 7);
}

TEST_F(TNUXBindingSurfaceTest, DraggingACardOntoAnotherReordersTheSources)
{
    auto* c = Surface->Sources()->Add(u"C")->Data();
    c->Properties()->Add(u"C0");
    // The new card needs a layout before its rectangle can serve as a drop point.
    Pump();
    // A onto the lower half of C: after it.
    Drag(Centre(A->GetCaptionTextRect()), {Centre(c->Bounds()).X, c->Bounds().Bottom - 5});
    // The dragged card is taken out before it is put in again, so the order A, B, C becomes B, C,
    // A.
    EXPECT_EQ(B->Index(), 0);
    EXPECT_EQ(c->Index(), 1);
    EXPECT_EQ(A->Index(), 2);
    // A onto the upper half of B: before it.
    Drag(Centre(A->GetCaptionTextRect()), {Centre(B->Bounds()).X, B->Bounds().Top + 5});
    EXPECT_EQ(A->Index(), 0);
    EXPECT_EQ(B->Index(), 1);
}

TEST_F(TNUXBindingSurfaceTest, ClicksSelectAndTheDeleteKeyRemovesTheSelectedLink)
{
    TNUXBindingSurfaceLink* link = Link(A, 0, 0);
    link->SetExpression(u"e");
    Pump();
    ClickAt(Centre(link->Lines()[0]));
    EXPECT_EQ(Surface->SelectedObject(), link);
    // The target card can't be selected, so a click on it clears the selection just like a click
    // on empty space.
    ClickAt(PinPoint(Surface->Target(), 1));
    EXPECT_EQ(Surface->SelectedObject(), nullptr);
    ClickAt(PinPoint(B, 1));
    EXPECT_EQ(Surface->SelectedObject(), B);
    ClickAt({300, 390});
    EXPECT_EQ(Surface->SelectedObject(), nullptr);

    ClickAt(Centre(link->Lines()[0]));
    // With the removal refused, the Delete key must leave both the link and its selection alone,
    // so the second key press below still acts on it.
    AllowRemove = false;
    Events.clear();
    Headless().TypeKey(VK_DELETE);
    Pump();
    EXPECT_EQ(Surface->Links()->Count(), 1);
    AllowRemove = true;
    Headless().TypeKey(VK_DELETE);
    Pump();
    EXPECT_EQ(Surface->Links()->Count(), 0);
    EXPECT_EQ(Surface->SelectedObject(), nullptr);
    // The question comes first, then the removal, and the cleared selection last. The refused
    // attempt left only its question.
    EXPECT_EQ(Events, (std::vector<UnicodeString>{u"can remove e", u"can remove e", u"remove A0>T0", u"selection"}));
}

TEST_F(TNUXBindingSurfaceTest, EscapeCancelsALinkDrag)
{
    // Escape is a key message, so the surface needs the focus to receive it.
    Surface->SetFocus();
    const TPoint from = PinPoint(Surface->Target(), 0);
    Headless().MoveMouse(Screen(from));
    Headless().PressButton();
    Pump();
    Headless().MoveMouse(Screen(PinPoint(A, 0)));
    Pump();
    ASSERT_EQ(Surface->GetDragMode(), TNUXBindingSurface::dmLink);
    // Both the pin under the mouse and the one where the drag began are highlighted.
    EXPECT_TRUE(Surface->IsPinHighlighted(A, 0));
    EXPECT_TRUE(Surface->IsPinHighlighted(Surface->Target(), 0));
    // Escape comes while the button is still down over a valid pin, so the release that follows
    // must find no drag left to finish.
    Headless().TypeKey(VK_ESCAPE);
    Headless().ReleaseButton();
    Pump();
    EXPECT_EQ(Surface->DraggingHitTest(), nullptr);
    EXPECT_EQ(Surface->Links()->Count(), 0);
}

TEST_F(TNUXBindingSurfaceTest, CaptionHintsCanBeChangedByTheOwner)
{
    TNUXBindingSurfaceHitTest* hit = Surface->HitTest();
    const TPoint caption = Centre(B->GetCaptionTextRect());
    hit->Calculate(caption.X, caption.Y);
    // The hint is taken from the last calculated hit test, so Calculate has to run before each
    // question. A caption gives the text of the card.
    EXPECT_EQ(Surface->GetHintText(), u"B");
    struct THandler {
        void GetHint(TObject*, TNUXBindingSurfaceHitTest* AHitTest, UnicodeString& AHint)
        {
            // Pins have no hint of their own, so the handler receives an empty text and leaves it
            // empty. For captions it adds the hit data, which is -3.
            AHint = AHint.empty() ? u"" : AHint + u" (" + IntToStr(AHitTest->HitObjectData) + u")";
        }
    } handler;
    Surface->SetOnGetHint(TNUXBindingSurfaceGetHintEvent(&handler, &THandler::GetHint));
    EXPECT_EQ(Surface->GetHintText(), u"B (-3)");
    hit->Calculate(PinPoint(B, 0).X, PinPoint(B, 0).Y);
    EXPECT_EQ(Surface->GetHintText(), u"");
}

TEST_F(TNUXBindingSurfaceTest, TheCloseButtonRemovesTheCard)
{
    Surface->OptionsBehavior()->SetAllowRemoveCards(true);
    Pump();
    EXPECT_EQ(Surface->GetCursor(Centre(B->CloseButtonRect())), crHandPoint);
    ClickAt(Centre(B->CloseButtonRect()));
    EXPECT_EQ(Surface->Sources()->Count(), 1);
    // The hit test still pointed at the card when it was clicked and must let go of it, or it
    // would refer to a freed object.
    EXPECT_EQ(Surface->HitTest()->HitObject, nullptr);
}

TEST_F(TNUXBindingSurfaceTest, DraggingNearTheTopEdgeScrollsUpEveryHundredMilliseconds)
{
    for (Integer i = 0; i < 8; ++i)
        Surface->Sources()->Add(u"more")->Data()->Properties()->Add(u"p");
    Pump();
    TNUXBindingSurfaceSubClassViewInfo* view = Surface->ViewInfo();
    // Leaves room to scroll upwards; at 0 the timer would have nothing to move.
    view->SetViewPortY(100);
    TPoint from;
    // Looks for the first card whose pin is at least 100 pixels below the top, since the cards
    // before it are scrolled out of view or too close to the edge to start the drag there.
    for (Integer i = 0; i < Surface->Sources()->Count() && from.Y < 100; ++i)
        from = PinPoint(Surface->Sources()->Items(i)->Data(), 0);
    Headless().MoveMouse(Screen(from));
    Headless().PressButton();
    Pump();
    Headless().MoveMouse(Screen({from.X - 20, 20}));
    Pump();
    ASSERT_NE(Surface->DraggingHitTest(), nullptr);
    // The clock is moved by exactly one timer interval, and each tick scrolls 20 pixels: 100, 80,
    // 60.
    Advance(100);
    EXPECT_EQ(view->ViewPortY(), 80);
    Advance(100);
    EXPECT_EQ(view->ViewPortY(), 60);
    // Outside the control the scrolling stops.
    Headless().MoveMouse(Screen({from.X, -40}));
    Pump();
    // Three intervals pass here, so a timer that still scrolled would have brought the view to 0.
    Advance(300);
    EXPECT_EQ(view->ViewPortY(), 60);
    Headless().ReleaseButton();
    Pump();
    EXPECT_FALSE(Surface->AutoScrollTimer()->Enabled());
}

TEST_F(TNUXBindingSurfaceTest, RendersCardsLinksAndSelection)
{
    Directions = {ldToTarget};
    Link(A, 0, 0);
    Link(B, 2, 0);
    Surface->SetSelectedObject(Link(B, 1, 2));
    Surface->OptionsBehavior()->SetAllowRemoveCards(true);
    Pump();
    Surface->Repaint();
    Pump();
    const TImageData image = Headless().WindowImage(Surface->Handle());
    ASSERT_FALSE(image.Pixels.empty());
    // Pixels are stored row by row, and the mask drops the top byte so that only the colour is
    // compared.
    auto pixel = [&](const TPoint& P) { return image.Pixels[size_t(P.Y) * size_t(image.Width) + size_t(P.X)] & 0xFFFFFF; };
    // The caption row is dark grey, pin rows white or tinted, the link bar its colour.
    EXPECT_EQ(pixel({A->CaptionRect().Left + 1, A->CaptionRect().Top + 1}), 0x404040u);
    TNUXBindingSurfaceLink* straight = Surface->Links()->Items(0);
    const TRect bar = straight->Lines()[0];
    const TColor c = straight->LinkColor();
    // TColor keeps red in the lowest byte, while the image keeps it in the highest of the three,
    // so red and blue change places: 0x123456 becomes 0x563412.
    const Cardinal rgb = (Cardinal(c & 0xFF) << 16) | (Cardinal(c) & 0xFF00) | ((Cardinal(c) >> 16) & 0xFF);
    // Sampled halfway along the bar, well away from the arrow at the target end.
    EXPECT_EQ(pixel({(bar.Left + bar.Right) / 2, bar.Top}), rgb);
}

} // namespace
