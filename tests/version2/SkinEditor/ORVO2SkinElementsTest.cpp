// The element bases: loading in passes, placement, the alpha hit test, the
// time managers, anchored children, virtual containers and the container's
// painting.
#include <gtest/gtest.h>

#include "tests/support/TestSurface.h"
#include "tests/version2/SkinEditor/SkinElementsTestSupport.h"
#include "version2/SkinEditor/ORVO2SkinButtons.h"

namespace v2 {
namespace {

// A windowless element that may stretch, as text labels do.
class TStretchingObject : public TORVO2SkinCustomObject {
public:
    using TORVO2SkinCustomObject::TORVO2SkinCustomObject;
    // Set by a test before loading, because placement asks CanStretch at that moment: alignment 2
    // stretches when the answer is true and centres when it is false.
    bool Stretches = false;
    bool CanStretch() override { return Stretches; }
};

// A plain windowed container painting one colour.
class TColourContainer : public TORVO2SkinCustomContainer {
public:
    using TORVO2SkinCustomContainer::TORVO2SkinCustomContainer;

protected:
    // A TColor holds red in its lowest byte, so 0x0000FF is red here, while the test surface reads
    // the same pixel as 0xFF0000.
    void Paint() override { FillRectWithColor(Canvas()->Handle(), ClientRect(), TColor(0x0000FF)); }
};

// A windowless child painting one colour.
class TColourChild : public TORVO2SkinCustomObject {
public:
    // The parent's owner becomes the child's owner too, so the host frees it and a test may drop
    // the pointer that new returns.
    TColourChild(TWinControl* AParent, const TRect& ABounds, TColor AColour)
        : TORVO2SkinCustomObject(AParent->Owner()), Colour(AColour)
    {
        SetParent(AParent);
        SetBoundsRect(ABounds);
    }
    TColor Colour;

protected:
    void Paint() override { FillRectWithColor(Canvas()->Handle(), ClientRect(), Colour); }
};

class V2SkinElementsTest : public TSkinElementsTest {};

// The saved element is 20 wide at x = 10 in a parent 200 wide. The parent's growth, 60 in most
// rows, is added to the position for the right alignment, halved for the centred one and added to
// the width for the stretched one. Halves are cut off: a growth of 1 moves by 0 and one of 3 by 1.
// A saved parent of no width moves nothing but keeps the code, and an unknown code becomes
// sacNone.
TEST_F(V2SkinElementsTest, PlacementFollowsTheParentsWidthHorizontallyOnly)
{
    struct {
        const char16_t* Align;
        Integer ParentWidth;
        bool Stretches;
        const char16_t* ParentBounds;
        TRect Bounds;
        Byte Code;
    } cases[] = {
        {u"1", 260, false, u"0,0,200,100", {70, 5, 90, 25}, sacRight},
        {u"3", 201, false, u"0,0,200,100", {10, 5, 30, 25}, sacCentred},
        {u"3", 203, false, u"0,0,200,100", {11, 5, 31, 25}, sacCentred},
        {u"2", 260, true, u"0,0,200,100", {10, 5, 90, 25}, sacStretched},
        {u"2", 260, false, u"0,0,200,100", {40, 5, 60, 25}, sacCentred},
        {u"1", 260, false, u"50,50,250,150", {70, 5, 90, 25}, sacRight}, // moved to the origin
        {u"1", 260, false, u"0,0,0,0", {10, 5, 30, 25}, sacRight},       // no saved parent
        {u"7", 260, false, u"0,0,200,100", {10, 5, 30, 25}, sacNone},
    };
    for (const auto& c : cases) {
        const std::u16string ini = u"[Elem]\r\nAlign=" + std::u16string(c.Align) +
                                   u"\r\nBounds=10,5,30,25\r\nParentBounds=" + c.ParentBounds + u"\r\n";
        TOwned<TORVOSkinPackage> package = SkinPackage(ini);
        TForm* host = MakeHost(c.ParentWidth, 100);
        auto* parent = new TTestPanel(host, {0, 0, c.ParentWidth, 100});
        auto* element = new TStretchingObject(host);
        // LoadObject finds the section by this name. The name, the Stretches flag and the parent
        // with its new width must all be in place before the load, which works out the bounds from
        // them.
        element->SetName(u"Elem");
        element->Stretches = c.Stretches;
        element->SetParent(parent);
        package->Info()->LoadObject(element, 2);
        EXPECT_EQ(element->BoundsRect(), c.Bounds) << "parent " << c.ParentWidth << ", stretches " << c.Stretches;
        EXPECT_EQ(element->GetAlignCode(), c.Code);
        // Frees the parent and the element with their owner, so the next row starts on a host of
        // its own width.
        FreeAndNil(Host);
    }
}

// The second argument is the pass: a container loads in pass 1 and other elements in pass 2. First
// both are offered the wrong pass and must stay as they were, then the right one.
TEST_F(V2SkinElementsTest, LoadObjectLoadsOnlyInTheElementsOwnPass)
{
    TOwned<TORVOSkinPackage> package = SkinPackage(u"[Box]\r\nBounds=1,2,41,32\r\n[Btn]\r\nBounds=3,4,13,14\r\n",
                                                   {{"Box.bmp", PlainBitmapFile(40, 30)}});
    MakeHost();
    auto* box = new TColourContainer(Host);
    box->SetName(u"Box");
    box->SetParent(Host);
    auto* button = new TORVOBtnEx(Host);
    button->SetName(u"Btn");
    button->SetParent(box);

    package->Info()->LoadObject(box, 2);
    package->Info()->LoadObject(button, 1);
    EXPECT_TRUE(box->Texture()->Empty());
    EXPECT_NE(button->BoundsRect(), (TRect{3, 4, 13, 14}));

    package->Info()->LoadObject(box, 1);
    package->Info()->LoadObject(button, 2);
    // The saved bounds span 40 x 30, the same as Box.bmp, so picture and section agree on the
    // container's size.
    EXPECT_EQ(box->Texture()->Width(), 40);
    EXPECT_EQ(box->BoundsRect(), (TRect{1, 2, 41, 32}));
    EXPECT_EQ(button->BoundsRect(), (TRect{3, 4, 13, 14})) << "no picture, so the saved size stays";
    package->Info()->LoadObject(Host, 1); // no skin element: nothing
}

// Registers with a time manager and counts its ticks.
class TCountingClient : public IORVOTimerClient {
public:
    // A client with ALeaves set takes itself off the list from inside its own tick and answers
    // false; otherwise it answers true and stays. The timer is borrowed, not owned.
    TCountingClient(TORVOTimeManager* ATimer, bool ALeaves) : Timer(ATimer), Leaves(ALeaves) {}
    TORVOTimeManager* Timer;
    bool Leaves;
    Integer Ticks = 0;
    bool Tick() override
    {
        ++Ticks;
        if (!Leaves)
            return true;
        // This changes the list while the manager is walking it, which is the situation the next
        // test is about.
        Timer->Unregister(this);
        return false;
    }
};

TEST_F(V2SkinElementsTest, TimeManagerTicksEveryClientEvenWhenOneLeavesDuringItsTick)
{
    TORVOTimeManager* timer = EffectsTimer();
    EXPECT_EQ(timer->Interval(), 50u);
    EXPECT_FALSE(timer->Enabled());
    // The leaving client is registered first, so its removal moves the other one up into its
    // place. A walk that simply went on to the next index would miss it.
    TCountingClient leaving(timer, true), staying(timer, false);
    timer->Register(&leaving);
    timer->Register(&staying);
    // A second registration of the same client must not add a second entry, or the count after two
    // ticks would be more than 2.
    timer->Register(&staying);
    EXPECT_TRUE(timer->Enabled());

    Advance(50);
    EXPECT_EQ(leaving.Ticks, 1);
    EXPECT_EQ(staying.Ticks, 1) << "the client after the one that left is not skipped";
    Advance(50);
    EXPECT_EQ(leaving.Ticks, 1);
    EXPECT_EQ(staying.Ticks, 2) << "registered once";

    // The clients live on the stack and must be off the list before the test returns. With the
    // last one gone the timer stops itself.
    timer->Unregister(&staying);
    EXPECT_FALSE(timer->Enabled());
    EXPECT_NE(TextTimer(), timer);
}

// Answers false without leaving: the walk still ends.
class TStubbornClient : public IORVOTimerClient {
public:
    Integer Ticks = 0;
    // The comma counts the tick first and then answers false, while the client stays registered.
    bool Tick() override { return ++Ticks, false; }
};

// The stubborn client comes first, so the tick of the second one proves that the walk moved past
// it. Both counts must be 1: the false answer may neither repeat a client nor end the walk early.
TEST_F(V2SkinElementsTest, AClientAnsweringFalseWithoutLeavingDoesNotHangTheTimer)
{
    TStubbornClient stubborn;
    TCountingClient after(TextTimer(), false);
    TextTimer()->Register(&stubborn);
    TextTimer()->Register(&after);
    Advance(50);
    EXPECT_EQ(stubborn.Ticks, 1);
    EXPECT_EQ(after.Ticks, 1);
    TextTimer()->Unregister(&stubborn);
    TextTimer()->Unregister(&after);
}

TEST_F(V2SkinElementsTest, TransparentPixelsAreNotTheElementUnlessTheSwitchIsOff)
{
    MakeHost();
    auto* button = new TORVOCustomBtn(Host);
    button->SetParent(Host);
    // Left half transparent (alpha 0), right half opaque, in each of 4 frames.
    SetPicture(button->Image(), 80, 10,
               [](Integer x, Integer) { return x % 20 < 10 ? 0x00000000u : 0xFF0000FFu; });
    button->SetBounds(10, 10, 20, 10);
    Integer clicks = 0;
    TEventFunction<TNotifyEvent> count([&](TObject*) { ++clicks; });
    button->SetOnClick(count.Event());

    ClickAt(At(button, 5, 5));
    Pump();
    EXPECT_EQ(clicks, 0);
    // Host point (15, 15) is button point (5, 5), in the transparent half. The host's own lookup
    // must skip the button there, just as the click did.
    EXPECT_EQ(Host->ControlAtPos({15, 15}, false), nullptr);
    ClickAt(At(button, 15, 5));
    Pump();
    EXPECT_EQ(clicks, 1);

    // With the switch off the rectangle alone decides, so the same transparent point now takes the
    // click and is found by the lookup.
    SetAlphaHitTest(false);
    ClickAt(At(button, 5, 5));
    Pump();
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(Host->ControlAtPos({15, 15}, false), button);
}

TEST_F(V2SkinElementsTest, AnchoredChildrenFollowTheContainersWidth)
{
    MakeHost();
    auto* box = new TColourContainer(Host);
    box->SetParent(Host);
    box->SetBounds(0, 0, 100, 50);
    auto* centred = new TColourChild(box, {10, 0, 20, 10}, clRed);
    auto* right = new TColourChild(box, {80, 0, 90, 10}, clRed);
    auto* stretched = new TColourChild(box, {30, 0, 40, 10}, clRed);
    auto* fixed = new TColourChild(box, {50, 0, 60, 10}, clRed);
    centred->SetAlignCode(sacCentred);
    right->SetAlignCode(sacRight);
    stretched->SetAlignCode(sacStretched);

    // Widens the box by 3 twice. Half of 3 moves the centred child by 1 and leaves 1 over; the
    // second time 3 + 1 = 4 moves it by 2, from 11 to 13. Without the carried pixel it would stop
    // at 12 and drift further with each odd step. The right child moves by the full 6, the
    // stretched one grows by 6, and the one without a code stays.
    box->SetWidth(103);
    EXPECT_EQ(centred->Left(), 11);
    box->SetWidth(106);
    EXPECT_EQ(centred->Left(), 13) << "the odd pixel carried over";
    EXPECT_EQ(right->Left(), 86);
    EXPECT_EQ(stretched->Width(), 16);
    EXPECT_EQ(fixed->Left(), 50);
    box->SetHeight(80);
    EXPECT_EQ(centred->BoundsRect(), (TRect{13, 0, 23, 10})) << "heights are not applied";
}

// Builds a virtual container that holds one ordinary child and one virtual container. Removal has
// to treat them differently: the ordinary child moves to Main, while the inner container goes away
// with its parent.
TEST_F(V2SkinElementsTest, RemovingAVirtualContainerMovesItsFixedChildrenAndFreesItsVirtualOnes)
{
    MakeHost();
    auto* main = new TColourContainer(Host);
    main->SetParent(Host);
    SkinContainers()->Add(u"Main", main);
    auto* custom = new TColourContainer(Host);
    custom->SetParent(Host);
    SkinContainers()->Add(u"Custom", custom);
    VirtualObjects()->Add(custom);
    auto* fixed = new TColourChild(custom, {1, 1, 5, 5}, clRed);
    auto* inner = new TColourContainer(Host);
    inner->SetParent(custom);
    VirtualObjects()->Add(inner);
    // The kinds tell the roles apart. A container that is not on the virtual list carries two
    // flags, adapter and container; the removed one must be a virtual container.
    EXPECT_EQ(GetVirtualKind(custom), vkVirtualContainer);
    EXPECT_EQ(GetVirtualKind(fixed), vkSkinAdapter);
    EXPECT_EQ(GetVirtualKind(main), vkSkinAdapter | vkContainer);

    // Holds addresses for comparison. The objects are gone after the removal, so they must not be
    // dereferenced. The callback hears of the outer container before the inner one.
    std::vector<TObject*> told;
    RemoveVirtualContainer(custom, [&](TObject* AObject) { told.push_back(AObject); });
    EXPECT_EQ(fixed->Parent(), main);
    EXPECT_EQ(told, (std::vector<TObject*>{custom, inner}));
    EXPECT_EQ(VirtualObjects()->Count(), 0);
    EXPECT_EQ(SkinContainers()->Find(u"custom"), nullptr);
    // Names are matched without regard to case, so the null for "custom" above means that the
    // entry is really gone.
    EXPECT_EQ(SkinContainers()->Find(u"MAIN"), main);
}

TEST_F(V2SkinElementsTest, AContainerPaintsTheChildUnderTheMouseLast)
{
    MakeHost();
    auto* box = new TColourContainer(Host);
    box->SetParent(Host);
    box->SetBounds(0, 0, 40, 20);
    // The children overlap from x = 10 to 20, and the sample at x = 15 lies in both. Their colours
    // are TColor values, so 0xFF0000 is blue and reads back as 0x0000FF.
    new TColourChild(box, {0, 0, 20, 20}, TColor(0x00FF00));
    new TColourChild(box, {10, 0, 30, 20}, TColor(0xFF0000));
    TTestSurface surface(40, 20);
    auto overlap = [&] {
        // Makes the box paint itself and its children into the surface, so the test does not
        // depend on what the screen shows. The mask drops the alpha byte.
        box->Perform(WM_PRINTCLIENT, WPARAM(surface.DC), 0);
        return surface.At(15, 5) & 0xFFFFFF;
    };
    EXPECT_EQ(overlap(), 0x0000FFu) << "child order: the second on top";
    // x = 2 belongs to the first child alone, so it is the hovered one. It now has to cover the
    // second child in the shared strip.
    MoveTo(At(box, 2, 5));
    EXPECT_EQ(overlap(), 0x00FF00u) << "the hovered first child on top";
    EXPECT_EQ(surface.At(35, 5) & 0xFFFFFF, 0xFF0000u) << "the container's own painting";
}

// The picture is solid blue, so a pixel of it showing through would be noticed. In design state
// the samples must give a grey one-pixel border, at (0, 0) and (9, 4), around a white inside, at
// (1, 1).
TEST_F(V2SkinElementsTest, DesignStateShowsThePlaceholder)
{
    MakeHost();
    auto* button = new TORVOCustomBtn(Host);
    button->SetParent(Host);
    SetPicture(button->Image(), 40, 10, [](Integer, Integer) { return 0xFF0000FFu; });
    button->SetDesigning(true);
    TTestSurface surface(10, 10);
    button->Perform(WM_PAINT, WPARAM(surface.DC), 0);
    EXPECT_EQ(surface.At(0, 0) & 0xFFFFFF, 0x9D9D9Du);
    EXPECT_EQ(surface.At(9, 4) & 0xFFFFFF, 0x9D9D9Du);
    EXPECT_EQ(surface.At(1, 1) & 0xFFFFFF, 0xFFFFFFu);
}

} // namespace
} // namespace v2
