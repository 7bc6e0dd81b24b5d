// Skin controls in layout containers, without a window.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "NUX/Base/NUX.Classes.MessageWindow.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Base/NUX.FileFormats.INI.h"
#include "NUX/Graphics/NUX.Graphics.Gdiplus.h"
#include "SkinEngine/Runtime/PYX.Layout.Container.h"
#include "platform/classes/Stream.h"
#include "tests/SkinEngine/Controls/PYX.SkinControlsTestSupport.h"
#include "tests/SkinEngine/Runtime/PYX.SceneHostTestSupport.h"

namespace {
// Counts clicks and wheel notches; may free itself on a click as an action
// that closes its form would.
class TPYXTestButton : public TPYXControl {
    DECLARE_CLASS(TPYXTestButton, TPYXControl)
public:
    using TPYXControl::TPYXControl;
    // The base call runs the linked action, and freeing comes last because the object is gone
    // afterwards. No member may be touched after it.
    void Click() override
    {
        ++Clicks;
        TPYXControl::Click();
        if (FreeOnClick)
            Free(this);
    }
    // Receives whole notches, true for up, after the base class has added up the raw deltas. This
    // override would hide the overload that takes deltas, hence the using declaration below.
    void MouseWheel(TShiftState, bool AUp) override { Notches.push_back(AUp); }
    // Without this the base class refuses the wheel and no notch arrives, as the plain control in
    // the wheel test shows.
    bool MouseWheelSupported() override { return true; }
    using TPYXControl::MouseWheel;
    // Only sets a style flag and moves nothing, so a caller has to realign the control to see the
    // effect.
    void AdjustToSkin() { FStyle.Include(ovkAdjustToSkin); }
    // The style of a control that belongs to someone else and is merely lent to a container. It
    // has to be set before layouts are loaded or saved.
    void MakeShared() { FStyle.Include(ovkSingleton); }

    Integer Clicks = 0;
    bool FreeOnClick = false;
    std::vector<bool> Notches;
};

// A control that holds controls, as a panel does.
class TContainingControl : public TPYXControl, public virtual IPYXControlContainer {
    DECLARE_CLASS(TContainingControl, TPYXControl)
public:
    using TPYXControl::TPYXControl;
    // The list is created with the panel and released with it.
    ~TContainingControl() override { Free(FControls); }
    void ControlAdd(TPYXControl* AControl) override { FControls->Add(AControl); }
    // Extract takes the control out of the list without freeing it, since the control may be
    // moving to another parent or may be on its way out already.
    void ControlRemove(TPYXControl* AControl) override { FControls->Extract(AControl); }
    TPYXControls* GetControls() override { return FControls; }
    bool IsChild(TPYXCustomVisualItem* AItem, bool ARecursive) const override
    {
        return FControls->IsChild(AItem, ARecursive);
    }

private:
    TPYXControls* FControls = New<TPYXControls>();
};

// A provider owner with a text service "Title" and an action "Play".
class THintSource : public TSkinTestProviderOwner {
    DECLARE_CLASS(THintSource, TSkinTestProviderOwner)
public:
    using TSkinTestProviderOwner::TSkinTestProviderOwner;
    void AfterConstruction() override;
    // Raised by the "Play" service each time its action runs, so tests can count executions.
    Integer Played = 0;
};

class THintTitleService : public TPYXBindingProviderCustomService, public virtual IPYXBindingServiceDataText {
    DECLARE_CLASS(THintTitleService, TPYXBindingProviderCustomService)
public:
    using TPYXBindingProviderCustomService::TPYXBindingProviderCustomService;
    void DataGetAsText(UnicodeString& AText) override { AText = u"Linked title"; }
};

// One service object answers for both interfaces, which is how a control linked to the action
// alone can also get a hint from it.
class THintPlayService : public TPYXBindingProviderCustomService,
                         public virtual IPYXBindingServiceAction,
                         public virtual IPYXBindingServiceHint {
    DECLARE_CLASS(THintPlayService, TPYXBindingProviderCustomService)
public:
    using TPYXBindingProviderCustomService::TPYXBindingProviderCustomService;
    // The cast relies on the owner being a THintSource, which holds because only THintSource
    // creates this service and passes itself.
    void Execute() override { ++static_cast<THintSource*>(FOwner)->Played; }
    void GetHint(UnicodeString& AText) override { AText = u"Play hint"; }
};

// The services are registered after the inherited call, as they need Provider to be there.
void THintSource::AfterConstruction()
{
    TSkinTestProviderOwner::AfterConstruction();
    Provider->RegisterService(u"Title", New<THintTitleService>(this));
    Provider->RegisterService(u"Play", New<THintPlayService>(this));
}
} // namespace

IMPLEMENT_CLASS(TPYXTestButton)
IMPLEMENT_CLASS(TContainingControl,
                [](TClassBuilder<TContainingControl>& c) { c.Implements<IPYXControlContainer>(); })
IMPLEMENT_CLASS(THintSource)
IMPLEMENT_CLASS(THintTitleService, [](TClassBuilder<THintTitleService>& c) { c.Implements<IPYXBindingServiceDataText>(); })
IMPLEMENT_CLASS(THintPlayService, [](TClassBuilder<THintPlayService>& c) {
    // The interfaces are named here as well as in the C++ base list. A new interface has to be
    // added in both places.
    c.Implements<IPYXBindingServiceAction>();
    c.Implements<IPYXBindingServiceHint>();
})

namespace {
// Each test gets a Root of 100 by 100 pixels with one container that fills it, so the expected
// rectangles can be worked out from 100.
class PYXControlsTest : public testing::Test {
protected:
    void SetUp() override
    {
        StartUnits({&NUXObjectLinksUnit, &PYXBindingUnit, &PYXLayoutUnit, &PYXControlsUnit, &PYXLayoutContainerUnit});
        // Lets a layout document create the button by its class name, written there as
        // "TestButton". TearDown takes the registration back.
        RegisterClass(TPYXTestButton::StaticClass());
        Root = New<TPYXLayout>(nullptr);
        Container = New<TPYXLayoutContainer>(nullptr);
        Container->SetName(u"Main");
        Container->SetAlignment(laClient);
        Container->SetParent(Root);
        Root->Resize(TRect{0, 0, 100, 100});
    }
    void TearDown() override
    {
        // The layout goes first, while the class registration and the units its objects rely on
        // are still there.
        Free(Root);
        UnRegisterClass(TPYXTestButton::StaticClass());
        StopUnits();
    }
    // Anchors, margins and size are set before the parent, so joining the container places the
    // control with its final values. The control then lives in Container, though a test may free
    // it earlier.
    TPYXTestButton* AddControl(TAnchors AAnchors, TRect AMargins, TSize ASize)
    {
        auto* control = New<TPYXTestButton>(nullptr);
        control->PlaceInfo()->SetAnchors(AAnchors);
        control->PlaceInfo()->Margins()->SetValue(AMargins);
        control->PlaceInfo()->Size()->SetValue(ASize);
        control->SetParent(Container);
        return control;
    }

    TPYXLayout* Root = nullptr;
    TPYXLayoutContainer* Container = nullptr;
};
} // namespace

TEST_F(PYXControlsTest, PlacementByAnchorsMarginsAndScaledSize)
{
    // An axis without anchors centres the control: 40 pixels in 100 start at 30. Two opposite
    // anchors ignore the size and use the margins, 10 to 100 - 20 = 80. At 3/2 size and margins
    // both grow, so the same margins give 15 to 100 - 30 = 70, and the height of 30 is centred at
    // 35.
    struct {
        TAnchors Anchors;
        TRect Margins;
        TSize Size;
        Integer Numerator, Denominator;
        TRect Expected;
    } cases[] = {
        {{}, {}, {40, 20}, 1, 1, {30, 40, 70, 60}},
        {{}, {}, {40, 20}, 3, 2, {20, 35, 80, 65}},
        {{akLeft, akTop}, {5, 6, 0, 0}, {40, 20}, 1, 1, {5, 6, 45, 26}},
        {{akRight, akBottom}, {0, 0, 5, 6}, {40, 20}, 1, 1, {55, 74, 95, 94}},
        {{akLeft, akRight}, {10, 0, 20, 0}, {40, 20}, 1, 1, {10, 40, 80, 60}},
        {{akLeft, akRight}, {10, 0, 20, 0}, {40, 20}, 3, 2, {15, 35, 70, 65}},
        // Centring rounds toward minus infinity when the control is larger.
        {{}, {}, {105, 101}, 1, 1, {-3, -1, 102, 100}},
        {{akLeft}, {}, {-7, 0}, 1, 1, {0, 50, 0, 50}},
    };
    // In the oversized case (100 - 105) / 2 is -2.5 and becomes -3, and -0.5 becomes -1, where
    // plain integer division would give -2 and 0. The width of -7 counts as 0, so that control
    // ends as an empty rectangle.
    for (const auto& c : cases) {
        TPYXTestButton* control = AddControl(c.Anchors, c.Margins, c.Size);
        // The factor is changed after the control has joined the container, so the check also
        // needs the change to realign it.
        control->ScaleFactor()->Assign(c.Numerator, c.Denominator);
        EXPECT_EQ(control->BoundsRect(), c.Expected) << c.Size.cx << " at " << c.Numerator << "/" << c.Denominator;
        Free(control);
    }
    // A control that adjusts to its skin keeps the frame's size between two
    // anchors; any control is at least one frame big.
    for (const auto& [adjust, anchors, margins, size, expected] :
         {std::tuple{true, TAnchors{akLeft, akRight}, TRect{10, 0, 20, 0}, TSize{40, 20}, TRect{10, 40, 40, 60}},
          {false, TAnchors{akLeft, akRight}, TRect{10, 0, 20, 0}, TSize{40, 20}, TRect{10, 40, 80, 60}},
          {false, TAnchors{}, TRect{}, TSize{10, 10}, TRect{35, 40, 65, 60}}}) {
        TPYXTestButton* control = AddControl(anchors, margins, size);
        // The frame of 30 by 20 sets the smallest size: in the last case a control of 10 by 10
        // grows to it and is centred at 35, 40. In the first case it replaces the stretched width,
        // 10 to 40 instead of 10 to 80.
        FillFrameTexture(control->Skin(), 1, TSize{30, 20});
        if (adjust)
            control->AdjustToSkin();
        // Setting the style flag doesn't place the control again, so this is needed before the
        // bounds are read.
        control->Realign();
        EXPECT_EQ(control->BoundsRect(), expected) << adjust << " " << size.cx;
        Free(control);
    }
    // The minimum wins over a smaller maximum.
    TPYXPlaceInfo info;
    info.Size()->SetValue(TSize{10, 10});
    TNUXScaleFactor scale;
    // The minimum is 30 and the maximum 20, and the size of 10 is below both. The result is 30 by
    // 30, centred from 35 to 65.
    EXPECT_EQ(TPYXPlaceHelper::AlignControl(TRect{0, 0, 100, 100}, &info, TPYXConstraints{30, 30, 20, 20}, &scale),
              (TRect{35, 35, 65, 65}));
    // Each freed control must have taken itself out of the container's list, or dangling entries
    // would remain.
    EXPECT_EQ(Container->GetControls()->Count(), 0);
}

TEST_F(PYXControlsTest, ContainersRealignTheirControlsAndPlaceInfoChangesReplace)
{
    // The empty size is fine here, since opposite anchors on both axes let the margins decide
    // everything.
    TPYXTestButton* control = AddControl({akLeft, akTop, akRight, akBottom}, TRect{10, 10, 10, 10}, TSize{});
    EXPECT_EQ(control->BoundsRect(), (TRect{10, 10, 90, 90}));
    Root->Resize(TRect{0, 0, 200, 50});
    EXPECT_EQ(control->BoundsRect(), (TRect{10, 10, 190, 40}));
    control->PlaceInfo()->Margins()->SetValue(TRect{});
    EXPECT_EQ(control->BoundsRect(), (TRect{0, 0, 200, 50}));
    // Anchors and size change together. Without the bracket the control would be placed once with
    // the new anchors and the old size.
    control->BeginUpdate();
    control->PlaceInfo()->SetAnchors({});
    control->PlaceInfo()->Size()->SetValue(TSize{20, 10});
    EXPECT_EQ(control->BoundsRect(), (TRect{0, 0, 200, 50})) << "changes wait for the last EndUpdate";
    control->EndUpdate();
    // The new size of 20 by 10 is centred in 200 by 50, which gives 90 and 20 for the corner.
    EXPECT_EQ(control->BoundsRect(), (TRect{90, 20, 110, 30}));
    EXPECT_TRUE(Container->IsChild(control, false));
    EXPECT_TRUE(control->GetRealVisible());
    // Leaving the container also ends its hold on the control, so the test has to free it itself
    // below.
    control->SetParent(nullptr);
    EXPECT_FALSE(control->GetRealVisible()) << "a control without parent is never really visible";
    EXPECT_EQ(Container->GetControls()->Count(), 0);
    Free(control);
}

TEST_F(PYXControlsTest, RefusedParentsRaise)
{
    auto* panel = New<TContainingControl>(nullptr);
    panel->SetParent(Container);
    TPYXTestButton* child = AddControl({}, {}, TSize{1, 1});
    // Moving to a new parent takes the control out of the old one's list without a separate step.
    child->SetParent(panel);
    EXPECT_EQ(panel->GetControls()->Count(), 1);
    // Would close a circle, since the child already lives in the panel. The child isn't a control
    // container either.
    EXPECT_THROW(panel->SetParent(child), EInvalidOperation);
    EXPECT_THROW(panel->SetParent(panel), EInvalidOperation);
    TPYXLayoutItem* plain = New<TPYXLayoutItem>(nullptr);
    EXPECT_THROW(child->SetParent(plain), EInvalidOperation) << "not a control container";
    // A refused parent must leave the control where it was, so the check has to come before
    // anything is detached.
    EXPECT_EQ(child->Parent(), panel);
    // The child sits one level down, inside the panel, so only the recursive question finds it.
    EXPECT_TRUE(Container->IsChild(child, true));
    EXPECT_FALSE(Container->IsChild(child, false));
    Free(plain);
    Free(child);
    EXPECT_EQ(panel->GetControls()->Count(), 0);
}

TEST_F(PYXControlsTest, WheelDeltasBecomeWholeNotches)
{
    TPYXTestButton* control = AddControl({}, {}, TSize{10, 10});
    // A notch is 120 units. The first 60 is accepted, so the call returns true, but it is only
    // kept until the second 60 completes the notch.
    EXPECT_TRUE(control->MouseWheel(TShiftState{}, 60, TPoint{}));
    EXPECT_TRUE(control->Notches.empty());
    control->MouseWheel(TShiftState{}, 60, TPoint{});
    EXPECT_EQ(control->Notches, std::vector<bool>{true});
    control->Notches.clear();
    control->MouseWheel(TShiftState{}, -250, TPoint{});
    // -250 holds two whole notches down and leaves -10, which is carried over with its sign into
    // the next call.
    EXPECT_EQ(control->Notches, (std::vector<bool>{false, false}));
    control->Notches.clear();
    control->MouseWheel(TShiftState{}, 130, TPoint{}); // -10 left over, so exactly one notch up
    EXPECT_EQ(control->Notches, std::vector<bool>{true});

    TPYXControl* plain = New<TPYXControl>(nullptr);
    EXPECT_FALSE(plain->MouseWheel(TShiftState{}, 240, TPoint{})) << "the wheel passes through a plain control";
    Free(plain);
}

TEST_F(PYXControlsTest, ClicksNeedAShortLeftPressInside)
{
    TPYXTestButton* control = AddControl({}, {}, TSize{40, 40});
    // The distances in the table are built around this threshold, so a different platform value
    // should stop the test here and not fail case by case.
    ASSERT_EQ(Mouse.DragThreshold(), 5);
    // The release must be nearer than the threshold on both axes: 3 and 2 pixels click, 5 exactly
    // doesn't. The threshold grows with the scale, so 6 pixels still click at 200 %. The last case
    // moves just 2 pixels but ends at x 41, outside the 40 pixel width.
    struct {
        TMouseButton Button;
        TPoint Down, Up;
        Integer Numerator;
        bool Clicks;
    } cases[] = {
        {mbLeft, {10, 10}, {13, 12}, 1, true},   {mbLeft, {10, 10}, {16, 10}, 1, false},
        {mbLeft, {10, 10}, {10, 15}, 1, false},  {mbLeft, {10, 10}, {16, 10}, 2, true}, // threshold 10 at 200 %
        {mbRight, {10, 10}, {10, 10}, 1, false}, {mbLeft, {39, 39}, {41, 39}, 1, false}, // released outside
    };
    for (const auto& c : cases) {
        control->ScaleFactor()->Assign(c.Numerator, 1);
        // The same button serves every case, so the count has to start from zero each time.
        control->Clicks = 0;
        control->MouseDown(c.Button, TShiftState{}, c.Down.X, c.Down.Y);
        control->MouseUp(c.Button, TShiftState{}, c.Up.X, c.Up.Y);
        EXPECT_EQ(control->Clicks == 1, c.Clicks) << c.Up.X << "," << c.Up.Y << " at " << c.Numerator;
    }

    // A click whose action frees the control ends the release there.
    control->FreeOnClick = true;
    // The pointer is dead once MouseUp returns, so the check below asks the container and not the
    // control.
    control->MouseDown(mbLeft, TShiftState{}, 5, 5);
    control->MouseUp(mbLeft, TShiftState{}, 5, 5);
    EXPECT_EQ(Container->GetControls()->Count(), 0);
}

TEST_F(PYXControlsTest, ClickRunsTheActionExceptWhileDesigning)
{
    THintSource* source = New<THintSource>(nullptr);
    TPYXTestButton* control = AddControl({}, {}, TSize{10, 10});
    control->Bindings()->LinkAdd(source, u"Play", u"Action");
    control->Click();
    EXPECT_EQ(source->Played, 1);
    // The click still arrives and is counted by the button, but the base class doesn't run the
    // linked action while designing, so Played stays at 1.
    control->SetDesigning(true);
    control->Click();
    EXPECT_EQ(source->Played, 1);
    // The control goes before the source that its link refers to.
    Free(control);
    Free(source);
}

TEST_F(PYXControlsTest, HintComesFromTheFirstSourceThatIsThere)
{
    THintSource* source = New<THintSource>(nullptr);
    TPYXTestButton* control = AddControl({}, {}, TSize{10, 10});
    // The sources are added from the weakest to the strongest: the action's own hint, then a text
    // linked to the "Hint" pin, then the control's Hint property. Each step must override the one
    // before while that one is still there.
    control->Bindings()->LinkAdd(source, u"Play", u"Action");
    UnicodeString hint;
    control->GetHint(hint);
    EXPECT_EQ(hint, u"Play hint");
    control->Bindings()->LinkAdd(source, u"Title", u"Hint");
    control->GetHint(hint);
    EXPECT_EQ(hint, u"Linked title");
    // The string holds a backslash and the letter n, as someone would type it into a property, and
    // it comes out as a CR LF line break.
    control->SetHint(u"Own\\nhint");
    control->GetHint(hint);
    EXPECT_EQ(hint, u"Own\r\nhint");
    Free(control);
    Free(source);
}

TEST_F(PYXControlsTest, HitTestingSkipsDisabledControlsUnlessAsked)
{
    TPYXTestButton* under = AddControl({akLeft, akTop, akRight, akBottom}, {}, TSize{});
    // Centred at 40 to 60 on top of a control that fills the container, so (50, 50) is over both
    // and (5, 5) only over the lower one.
    TPYXTestButton* over = AddControl({}, {}, TSize{20, 20});
    // Starts at Root, so the search passes through the container and its z-order as a real mouse
    // event would.
    auto hitAt = [&](TPoint p, TPYXHitTestMode mode) {
        TPYXHitTestInfo info;
        info.HitPoint = p;
        info.Mode = mode;
        Root->HitTest(info);
        return info.HitObject;
    };
    EXPECT_EQ(hitAt(TPoint{50, 50}, {}), over);
    EXPECT_EQ(hitAt(TPoint{5, 5}, {}), under);
    over->SetEnabled(false);
    // A disabled control doesn't block the point; the search goes on to the control below it.
    EXPECT_EQ(hitAt(TPoint{50, 50}, {}), under);
    EXPECT_EQ(hitAt(TPoint{50, 50}, {htmCheckDisabled}), over);
    // The mode lifts only the check for disabled controls. A hidden one is left out in either
    // mode.
    over->SetVisible(false);
    EXPECT_EQ(hitAt(TPoint{50, 50}, {htmCheckDisabled}), under);

    // Opacity is kept within 0 to 255, so out-of-range values are clamped and not wrapped to a
    // byte.
    for (auto [value, stored] : {std::pair{300, 255}, {-5, 0}, {128, 128}}) {
        over->SetBlendingModeOpacity(value);
        EXPECT_EQ(over->BlendingModeOpacity(), stored);
    }
}

TEST_F(PYXControlsTest, ContainersPaintTheirControlsInZOrder)
{
    Container->Color()->SetValue(0xFF0000FF);
    // The first control covers 30 to 70 on both axes and the second 0 to 40, so (35, 35) is in
    // both and shows which is on top. (90, 90) is in neither and shows the container.
    TPYXTestButton* first = AddControl({}, {}, TSize{40, 40});
    first->Color()->SetValue(0xFFFF0000);
    TPYXTestButton* second = AddControl({akLeft, akTop}, {}, TSize{40, 40});
    second->Color()->SetValue(0xFF00FF00);
    TBitmap bitmap;
    // The pixel reader treats a scan line as 32-bit values, so the format must be set before the
    // bitmap is read.
    bitmap.SetPixelFormat(pf32bit);
    bitmap.SetSize(100, 100);
    // The alpha byte is masked off, leaving red, green and blue to compare.
    auto pixel = [&](Integer x, Integer y) { return static_cast<const uint32_t*>(bitmap.ScanLine(y))[x] & 0xFFFFFF; };
    Root->Paint(bitmap.Canvas());
    EXPECT_EQ(pixel(5, 5), 0x00FF00u);
    EXPECT_EQ(pixel(50, 50), 0xFF0000u);
    EXPECT_EQ(pixel(35, 35), 0x00FF00u) << "the later control is on top";
    EXPECT_EQ(pixel(90, 90), 0x0000FFu);
    // Position 0 is the bottom, painted first. The other control moves up to 1 without being
    // touched itself.
    second->SetZOrder(0);
    Root->Paint(bitmap.Canvas());
    EXPECT_EQ(pixel(35, 35), 0xFF0000u);
    EXPECT_EQ(first->ZOrder(), 1);
}

TEST_F(PYXControlsTest, FormDocumentsRoundTripByteIdentically)
{
    // The input mixes a loadable button with an unknown class and a link that nobody can resolve,
    // to show that bad entries don't stop the load.
    const std::string text =
        "<layout><items>"
        "<item class=\"LayoutContainer\" name=\"Main\"><properties>"
        "<property name=\"Alignment\" value=\"laClient\"/><property name=\"DisplayName\" value=\"Main part\"/>"
        "</properties>"
        "<items><item class=\"LayoutTexture\" name=\"Strip\"/></items>"
        "<controls><control class=\"NoSuchControl\" name=\"Gone\"/><control link=\"Shared\"/>"
        "<control class=\"TestButton\" name=\"Button\"><properties>"
        "<property name=\"Hint\" value=\"Press\"/>"
        "<property name=\"PlaceInfo\" anchors=\"1,0,1,0\" margins=\"2,3,4,5\" Size=\"40,20\"/>"
        "</properties></control></controls></item>"
        "</items></layout>";
    TPYXSkin* skin = New<TPYXSkin>();
    TPYXSchema schema(skin->Resources());
    // Writes the whole tree below Root as text, so two saves can be compared byte by byte.
    auto save = [&] {
        TNUXXMLDocument out;
        Root->LayoutSave(out.Add("layout"), &schema);
        TMemoryStream stream;
        out.SaveToStream(&stream);
        return std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
    };
    TNUXXMLDocument document;
    document.LoadFromString(text);
    Root->LayoutLoad(document.Nodes(0), &schema);
    TPYXLayoutCustomItem* found = nullptr;
    // Names are found regardless of case: "main" finds "Main". The container is looked up here
    // because the load builds the layout from the document, and the member Container isn't used
    // after it.
    ASSERT_TRUE(Root->Find(u"main", found));
    auto* main = dynamic_cast<TPYXLayoutContainer*>(found);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->ActualDisplayName(), u"Main part");
    ASSERT_EQ(main->GetControls()->Count(), 1) << "unknown classes and unknown singletons are skipped";
    TPYXControl* button = main->GetControls()->GetItem(0);
    EXPECT_EQ(button->Hint(), u"Press");
    // The four flags stand for left, top, right and bottom, so "1,0,1,0" gives the left and right
    // anchors.
    EXPECT_EQ(button->PlaceInfo()->Anchors(), (TAnchors{akLeft, akRight}));
    EXPECT_EQ(button->PlaceInfo()->Margins()->Value(), (TRect{2, 3, 4, 5}));
    EXPECT_EQ(button->PlaceInfo()->Size()->Value(), (TSize{40, 20}));

    const std::string saved = save();
    EXPECT_NE(saved.find("anchors=\"1,0,1,0\" margins=\"2,3,4,5\" Size=\"40,20\""), std::string::npos) << saved;
    TNUXXMLDocument again;
    again.LoadFromString(saved);
    Root->LayoutLoad(again.Nodes(0), &schema);
    // The second save is compared with the first and not with the input, because the unknown
    // controls were dropped on the first load.
    EXPECT_EQ(save(), saved);
    Free(skin);
}

// A skin names a shared control by "link": the manager lends it, it takes
// the node's properties, the list lets it go without freeing it on the next
// load, and it is saved as a link again.
TEST_F(PYXControlsTest, ALinkedSharedControlJoinsTheContainerWithItsPropertiesAndSavesAsALink)
{
    // The form owns the shared control, as opposed to the container that only borrows it.
    TPYXObjectPtr<TComponent> form(New<TComponent>(nullptr));
    auto* shared = New<TPYXTestButton>(form.get());
    shared->SetName(u"Shared");
    shared->MakeShared();
    // A scene host that lends one control. The loader asks it by name for each link, and the false
    // for any other name is what makes "Nobody" get skipped.
    struct TLendingHost : TPYXTestSceneHost {
        TPYXControl* Shared = nullptr;
        bool FindControlSingleton(const UnicodeString& AName, TComponent*, TPYXControl*& AControl) override
        {
            AControl = WideSameText(AName, Shared->Name()) ? Shared : nullptr;
            return AControl != nullptr;
        }
    } host;
    host.Shared = shared;
    TPYXSkin* skin = New<TPYXSkin>();
    TPYXSchema schema(skin->Resources());
    TNUXXMLDocument document;
    document.LoadFromString("<item><controls><control link=\"shared\"><properties>"
                            "<property name=\"Hint\" value=\"Press\"/></properties></control>"
                            "<control link=\"Nobody\"/></controls></item>");
    // The second load has to clear the list filled by the first. If that freed the control, the
    // host would lend a dead pointer in the second round.
    for (int load = 0; load < 2; ++load) {
        Container->LayoutLoad(document.Nodes(0), &schema);
        ASSERT_EQ(Container->GetControls()->Count(), 1) << "a link nobody lends is skipped";
        EXPECT_EQ(Container->GetControls()->GetItem(0), shared) << "load " << load;
        // Being lent must not change the owner, otherwise the form and the container would both
        // feel responsible for freeing it.
        EXPECT_EQ(shared->Owner(), form.get());
    }
    EXPECT_EQ(shared->Hint(), u"Press");

    TNUXXMLDocument out;
    Container->LayoutSave(out.Add("item"), &schema);
    TMemoryStream stream;
    out.SaveToStream(&stream);
    const std::string saved(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
    // The link is written with the control's own name, "Shared", and not with the spelling
    // "shared" from the document.
    EXPECT_NE(saved.find("<control link=\"Shared\">"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("<control class="), std::string::npos) << saved;
    Free(skin);
}

TEST_F(PYXControlsTest, ContainerServicesAndSettings)
{
    // No display name is set, so the name is shown in its place.
    EXPECT_EQ(Container->ActualDisplayName(), u"Main");
    TComPtr<IPYXBindingServiceAction> toggle;
    // The action flips the state on each run, so running it twice leaves the container as it was.
    ASSERT_TRUE(Container->GetService(u"visibility", IPYXBindingServiceAction::IID, reinterpret_cast<void**>(&toggle)));
    toggle->Execute();
    EXPECT_FALSE(Container->Visible());
    toggle->Execute();
    EXPECT_TRUE(Container->Visible());
    TComPtr<IPYXBindingServiceDataBoolean> active;
    ASSERT_TRUE(Container->GetService(u"IsActive", IPYXBindingServiceDataBoolean::IID, reinterpret_cast<void**>(&active)));
    // The boolean service was fetched before the hover, so it has to report the current state and
    // not one from the time of the request.
    Container->MouseHover(true);
    EXPECT_TRUE(active->DataGetAsBoolean());

    TNUXIniFile ini;
    const UnicodeString section = u"Form.Layout.Main";
    // Only a difference from the initial state is written, which keeps the settings small and lets
    // a later skin change its default.
    Container->DoConfigSave(&ini, section);
    EXPECT_FALSE(ini.ExistsKey(section, u"Visible")) << "equal to InitialVisible";
    Container->SetVisible(false);
    Container->DoConfigSave(&ini, section);
    EXPECT_FALSE(ini.ReadBool(section, u"Visible", true));
    Container->SetVisible(true);
    // Back at the initial state the old False has to be deleted, or the next load would hide the
    // container again.
    Container->DoConfigSave(&ini, section);
    EXPECT_FALSE(ini.ExistsKey(section, u"Visible")) << "removed again";

    // Sizes are stored for 100 % and scaled on loading, so 100 by 50 becomes 150 by 75 at 3/2.
    // Saving divides again, which keeps the file valid for any scale.
    ini.WriteSize(section, u"SizeStored", TSize{100, 50});
    Container->ScaleFactor()->Assign(3, 2);
    Container->DoConfigLoad(&ini, section);
    EXPECT_EQ(Container->SizeStored(), (TSize{150, 75}));
    EXPECT_TRUE(Container->Visible());
    Container->DoConfigSave(&ini, section);
    EXPECT_EQ(ini.ReadSize(section, u"SizeStored"), (TSize{100, 50}));

    Container->SetAutoHide(true);
    // A new file, so the missing key shows that nothing was written and not that an older entry
    // was removed.
    TNUXIniFile fresh;
    Container->DoConfigSave(&fresh, section);
    EXPECT_FALSE(fresh.ExistsKey(section, u"Visible")) << "auto-hiding decides";
}

namespace {
// Records what a tab control hears from a tabbed group.
class TRecordingTabControl : public TNUXUnknownObject,
                             public virtual IPYXBindingClient,
                             public virtual IPYXBindingClientTabControl {
    // Each call becomes one line of text in Log, so a test can compare the kinds of notification
    // and their order at once.
    DECLARE_CLASS(TRecordingTabControl, TNUXUnknownObject)
public:
    void PinChanged(TComponent*, const UnicodeString& APinName) override { Log.push_back(u"pin " + APinName); }
    void SheetAdded(TObject* ASheet) override { Log.push_back(u"added " + Name(ASheet)); }
    void SheetChanged(TObject* ASheet) override { Log.push_back(u"changed " + Name(ASheet)); }
    // Left out of the log, so focus events don't disturb the expected sequences.
    void SheetFocused(TObject*) override {}
    void SheetMoved(TObject* ASheet, Integer AIndex) override
    {
        Log.push_back(u"moved " + Name(ASheet) + u" " + IntToStr(AIndex));
    }
    void SheetRemoved(TObject* ASheet) override { Log.push_back(u"removed " + Name(ASheet)); }
    std::vector<UnicodeString> Log;

private:
    // Copies the name at the time of the call, so the log stays readable after the page is freed.
    // The cast relies on sheets being components, which the pages are.
    static UnicodeString Name(TObject* ASheet)
    {
        return ASheet ? static_cast<TComponent*>(ASheet)->Name() : UnicodeString(u"none");
    }
};
} // namespace

IMPLEMENT_CLASS(TRecordingTabControl, [](TClassBuilder<TRecordingTabControl>& c) {
    c.Implements<IPYXBindingClient>();
    c.Implements<IPYXBindingClientTabControl>();
})

namespace {
// Adds a group with the pages P0, P1 and P2 to the container, with a recording listener attached
// to it.
class PYXTabbedGroupTest : public PYXControlsTest {
protected:
    void SetUp() override
    {
        PYXControlsTest::SetUp();
        // The group's switch animations need these units besides the ones started by the base
        // fixture.
        StartUnits({&NUXClassesMessageWindowUnit, &NUXClassesTimerUnit, &NUXUIAnimationUnit});
        Group = New<TPYXLayoutTabbedGroup>(nullptr);
        Group->SetAlignment(laClient);
        Group->SetParent(Container);
        // The listener joins before the pages, so Log already holds their arrival. Tests that
        // compare it clear it first.
        Group->Provider()->ListenerAdd(&Tabs);
        for (const char16_t* name : {u"P0", u"P1", u"P2"})
            AddPage(name);
    }
    void TearDown() override
    {
        // The base TearDown frees the group along with Root, so the listener has to be taken off
        // while the group is still there.
        Group->Provider()->ListenerRemove(&Tabs);
        PYXControlsTest::TearDown();
    }
    TPYXLayoutContainer* AddPage(const UnicodeString& AName)
    {
        auto* page = New<TPYXLayoutContainer>(nullptr);
        // The name is set before the parent, because joining the group notifies the listener,
        // which records the name.
        page->SetName(AName);
        page->SetAlignment(laClient);
        page->SetParent(Group);
        return page;
    }
    // One entry per page in the group's order, so a single comparison shows both which page is
    // visible and that the others aren't.
    std::vector<bool> Shown() const
    {
        std::vector<bool> result;
        for (Integer i = 0; i < Group->PageCount(); ++i)
            result.push_back(Group->Page(i)->Visible());
        return result;
    }

    TPYXLayoutTabbedGroup* Group = nullptr;
    TRecordingTabControl Tabs;
};
} // namespace

TEST_F(PYXTabbedGroupTest, ExactlyOnePageIsShown)
{
    EXPECT_EQ(Group->PageIndex(), 0) << "the first page added is selected";
    EXPECT_EQ(Shown(), (std::vector<bool>{true, false, false}));
    Group->SetPageIndex(2);
    // Kept as a pointer because the indexes shift when page 0 is freed: P2 stays active while its
    // index drops from 2 to 1.
    TPYXLayoutContainer* p2 = Group->Page(2);
    Free(Group->Page(0));
    EXPECT_EQ(Group->ActivePage(), p2);
    EXPECT_EQ(Group->PageIndex(), 1);
    EXPECT_EQ(Shown(), (std::vector<bool>{false, true}));

    // Hiding the active page would leave the group with none, so the request is ignored.
    p2->SetVisible(false);
    EXPECT_TRUE(p2->Visible()) << "the active page cannot be hidden";
    // Making another page visible counts as choosing it, and the former active page is hidden in
    // return.
    Group->Page(0)->SetVisible(true);
    EXPECT_EQ(Group->PageIndex(), 0);
    EXPECT_EQ(Shown(), (std::vector<bool>{true, false}));

    Group->SetPageIndex(1);
    Free(p2);
    EXPECT_EQ(Group->PageIndex(), 0) << "removing the active page activates the first";
    EXPECT_TRUE(Group->Page(0)->Visible());
}

TEST_F(PYXTabbedGroupTest, ActivePageServicesAndTabNotifications)
{
    Tabs.Log.clear();
    Group->SetPageIndex(1);
    // The new active sheet is reported before the pin, so a tab control knows the page by the time
    // the bound values refresh.
    EXPECT_EQ(Tabs.Log, (std::vector<UnicodeString>{u"changed P1", u"pin ActivePage"}));
    UnicodeString text;
    Group->DataGetAsText(text);
    EXPECT_EQ(text, u"P1");
    EXPECT_EQ(Group->DataGetAsInteger(), 1);
    Integer max, min, page, line, position;
    Group->ScrollInfoGet(max, min, page, line, position);
    // For a slider the pages form a range from 0 to 2, one less than their count, with steps of 1
    // and the active index as position.
    EXPECT_EQ((std::vector<Integer>{max, min, page, line, position}), (std::vector<Integer>{2, 0, 1, 1, 1}));
    // Values beyond the range land on the last or the first page. The final case leaves P1 active,
    // which the log below depends on.
    for (auto [asked, got] : {std::pair{7, 2}, {-3, 0}, {1, 1}}) {
        Integer value = asked;
        Group->ScrollInfoSet(value);
        EXPECT_EQ(Group->PageIndex(), got) << asked;
    }

    Tabs.Log.clear();
    TPYXLayoutContainer* added = AddPage(u"P3");
    added->SetDisplayName(u"Third");
    // Moving P0 to the place of P2 renumbers the list, and every page is reported with its index,
    // even P3, which stays at 3. P1 is then announced again because its index went from 1 to 0.
    Group->Page(0)->SetZOrder(2);
    EXPECT_EQ(Group->Page(2)->Name(), u"P0");
    EXPECT_EQ(Group->ActivePage()->Name(), u"P1") << "the active page stays active when pages move";
    // P3 isn't active, so its removal adds one line and no change of the active page.
    Free(added);
    const std::vector<UnicodeString> expected{u"added P3",  u"changed P3", u"moved P1 0", u"moved P2 1",
                                              u"moved P0 2", u"moved P3 3", u"changed P1", u"pin ActivePage",
                                              u"removed P3"};
    EXPECT_EQ(Tabs.Log, expected);

    // The pages as sheets of a tab control.
    TComPtr<IPYXBindingServiceTabControl> sheets;
    ASSERT_TRUE(Group->GetService(u"Pages", IPYXBindingServiceTabControl::IID, reinterpret_cast<void**>(&sheets)));
    std::vector<TObject*> listed;
    sheets->EnumSheets([&](TObject* sheet) { listed.push_back(sheet); });
    ASSERT_EQ(listed.size(), 3u);
    // The sheets come in the current page order P1, P2, P0, so choosing the third one gives index
    // 2.
    sheets->SetActiveSheet(listed[2]);
    EXPECT_EQ(Group->PageIndex(), 2);
}

TEST_F(PYXTabbedGroupTest, AnimationRules)
{
    // The time is kept between 0 and 5000, so a value outside is moved to the nearer limit.
    for (auto [asked, stored] : {std::pair{7000, 5000}, {-1, 0}, {300, 300}}) {
        Group->SetAnimationTime(asked);
        EXPECT_EQ(Group->AnimationTime(), stored);
    }
    EXPECT_FALSE(Group->CanAnimateSwitch()) << "no animation kind";
    Group->SetAnimation(tgaSlideHorizontal);
    EXPECT_TRUE(Group->CanAnimateSwitch());
    {
        // The host forbids fading only while it exists. The block ends it here, as the slides
        // tested further down need animation again.
        TPYXNoFadingSceneHost noFading;
        EXPECT_FALSE(Group->CanAnimateSwitch());
    }
    // A time of zero means there is nothing to animate, even with a kind chosen. It is set back to
    // 300 for the slides.
    Group->SetAnimationTime(0);
    EXPECT_FALSE(Group->CanAnimateSwitch());
    Group->SetAnimationTime(300);

    // Goes to the start page with animation off, so that the animation found afterwards can only
    // come from the second switch.
    auto slideMode = [&](Integer from, Integer to) {
        Group->SetAnimation(tgaNone);
        Group->SetPageIndex(from);
        Group->SetAnimation(tgaSlideHorizontal);
        Group->SetPageIndex(to);
        TNUXAnimation* animation = nullptr;
        EXPECT_TRUE(GetAnimationManager()->Find(Group, animation));
        auto* slide = dynamic_cast<TNUXBitmapSlideAnimation*>(animation);
        // The fallback is a direction that neither check expects, so a missing or different
        // animation fails the comparison and doesn't crash.
        return slide ? slide->Mode() : samTopToBottom;
    };
    // Going to a higher index slides from right to left, and going back slides the other way.
    EXPECT_EQ(slideMode(0, 2), samRightToLeft);
    EXPECT_EQ(slideMode(2, 0), samLeftToRight);
}

TEST_F(PYXTabbedGroupTest, ActivePageSettings)
{
    TNUXIniFile ini;
    const UnicodeString section = u"Form.Layout.Group";
    Group->SetPageIndex(2);
    Group->DoConfigSave(&ini, section);
    // The page is stored by name and not by index, so the setting still fits after pages are added
    // or moved.
    EXPECT_EQ(ini.ReadString(section, u"ActivePage", {}), u"P2");
    // The group decides which page is visible. A stored flag per page could contradict the stored
    // active page.
    Group->Page(1)->DoConfigSave(&ini, u"Form.Layout.Group.P1");
    EXPECT_FALSE(ini.ExistsKey(u"Form.Layout.Group.P1", u"Visible")) << "pages write no visibility";

    // Written in lower case on purpose: the stored name is matched without regard to case.
    ini.WriteString(section, u"ActivePage", u"p1");
    Group->DoConfigLoad(&ini, section);
    EXPECT_EQ(Group->PageIndex(), 1);
    ini.WriteString(section, u"ActivePage", u"Nowhere");
    Group->DoConfigLoad(&ini, section);
    EXPECT_EQ(Group->PageIndex(), 0) << "an unknown name selects the first page";

    // Reading the settings never animates.
    Group->SetAnimation(tgaFade);
    // ConfigLoad gets the parent section and appends the name itself, so "Form.Layout" leads to
    // "Form.Layout.Group". Without a name the group wouldn't find its entry.
    Group->SetName(u"Group");
    ini.WriteString(section, u"ActivePage", u"P2");
    Group->ConfigLoad(&ini, u"Form.Layout");
    EXPECT_EQ(Group->PageIndex(), 2);
    TNUXAnimation* animation = nullptr;
    // The page did change from 0 to 2, so the missing animation means it was held back and not
    // that there was no switch.
    EXPECT_FALSE(GetAnimationManager()->Find(Group, animation));
}

namespace {
// Paints its left half green.
class TPYXTestHalfControl : public TPYXControl {
    DECLARE_CLASS(TPYXTestHalfControl, TPYXControl)
public:
    using TPYXControl::TPYXControl;
    // Runs after the background colour has been painted, so the right half keeps that colour and
    // the two halves can be told apart.
    void DrawContent(TCanvas* ACanvas) override
    {
        FillRectGdip(ACanvas->Handle(), TRect{0, 0, Width() / 2, Height()}, 0xFF00FF00);
    }
};
} // namespace

IMPLEMENT_CLASS(TPYXTestHalfControl)

TEST_F(PYXControlsTest, FlipsOpacityAndMasksComposeTheLayers)
{
    Container->Color()->SetValue(0xFF0000FF);
    // Created by hand because AddControl builds the test button. The control covers 20 by 10
    // pixels in the top left corner.
    auto* control = New<TPYXTestHalfControl>(nullptr);
    control->PlaceInfo()->SetAnchors({akLeft, akTop});
    control->PlaceInfo()->Size()->SetValue(TSize{20, 10});
    control->Color()->SetValue(0xFFFF0000);
    control->SetParent(Container);
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf32bit);
    bitmap.SetSize(100, 100);
    // Reads two pixels of row 5, x 2 in the left half and x 17 in the right half. After a
    // horizontal flip they trade colours.
    auto paint = [&] {
        Root->Paint(bitmap.Canvas());
        return std::pair{static_cast<const uint32_t*>(bitmap.ScanLine(5))[2] & 0xFFFFFF,
                         static_cast<const uint32_t*>(bitmap.ScanLine(5))[17] & 0xFFFFFF};
    };
    EXPECT_EQ(paint(), (std::pair{0x00FF00u, 0xFF0000u}));
    control->SetFlipHorizontally(true);
    EXPECT_EQ(paint(), (std::pair{0xFF0000u, 0x00FF00u}));
    control->SetFlipHorizontally(false);
    // At 128 of 255 about half of each layer remains: the red of the control drops to 128 and the
    // container's blue adds 127. The tolerance of 2 allows for rounding.
    control->SetBlendingModeOpacity(128);
    const auto [left, right] = paint();
    EXPECT_NEAR(double(right >> 16), 128, 2) << std::hex << right;
    EXPECT_NEAR(double(right & 0xFF), 127, 2) << "half the container's blue shows through";
    // Full opacity again, so the mask is the only thing that affects the next picture.
    control->SetBlendingModeOpacity(255);

    // A mask frame: its opaque left half keeps the control, the rest shows
    // the container.
    TBitmap frames;
    frames.SetPixelFormat(pf32bit);
    frames.SetSize(20, 20);
    // The image holds two frames of 20 by 10, one above the other. The upper one is fully
    // transparent and draws nothing over the control; the lower one is opaque only in its left
    // half and serves as the mask.
    for (Integer y = 0; y < 20; ++y)
        for (Integer x = 0; x < 20; ++x)
            static_cast<uint32_t*>(frames.ScanLine(y))[x] = y < 10 ? 0x00000000u : x < 10 ? 0xFFFFFFFFu : 0u;
    control->Skin()->ImportFromImage(&frames, 96);
    control->Skin()->Image()->SetLayout(ilVertical);
    // Together with the vertical layout this splits the 20 rows into two frames of 10. With a
    // single frame there would be no frame 1 to use as a mask.
    control->Skin()->Image()->SetFrameCount(2);
    control->Skin()->ImageSetEx()->SetMaskFrameIndex(1);
    ASSERT_TRUE(control->Skin()->HasFrame(1));
    // The green left half survives, while the right half shows the container's blue and not the
    // control's red, so the mask cuts the background colour too.
    EXPECT_EQ(paint(), (std::pair{0x00FF00u, 0x0000FFu}));
    Free(control);
}
