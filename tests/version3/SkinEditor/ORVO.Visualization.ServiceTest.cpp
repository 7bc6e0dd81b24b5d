// The visualization service and its wrappers over fake extensions that
// record what the host asks of them.
#include <gtest/gtest.h>

#include <vector>

#include "version3/SkinEditor/ORVO.Visualization.Service.h"

#include "ORVO.VisualizationTestSupport.h"
#include "ORVOSE.PreviewTestSupport.h"

namespace v3 {

// Both interfaces are declared for the class as a whole. Which of them one object really offers is
// decided by its own QueryInterface, from the flags given to its constructor.
IMPLEMENT_CLASS(TFakeVisualization, [](TClassBuilder<TFakeVisualization>& c) {
    c.Implements<IORVOExtensionEmbeddedVisualization>();
    c.Implements<IORVOExtensionCustomVisualization>();
})

namespace {

// Watches the service from outside: ListChanged counts the notifications and Removing keeps the
// names of the wrappers reported as going. Removing reads the name through the object it is
// handed, so it relies on that wrapper still being alive during the event.
class ORVOVisualizationServiceTest : public PreviewCoreTest {
protected:
    void SetUp() override
    {
        PreviewCoreTest::SetUp();
        Service = New<TORVOServiceVisual>();
        Service->OnListChanged = TNotifyEvent(this, &ORVOVisualizationServiceTest::ListChanged);
        Service->OnRemove = TNotifyEvent(this, &ORVOVisualizationServiceTest::Removing);
        // Frames is static and outlives a test, so draws left by an earlier one would spoil the
        // count of frames.
        TFakeVisualization::Frames.clear();
    }
    void TearDown() override
    {
        Free(Service);
        PreviewCoreTest::TearDown();
    }
    TComPtr<TFakeVisualization> Register(const UnicodeString& AName, bool AEmbedded = true, bool AExternal = false)
    {
        TComPtr<TFakeVisualization> fake(New<TFakeVisualization>(AName, AEmbedded, AExternal));
        // The same embedded pointer is passed whatever AEmbedded and AExternal say. The returned
        // reference lets a test read the fake's records and compare it with what the service
        // holds.
        Service->RegisterExtension(static_cast<IORVOExtensionEmbeddedVisualization*>(fake.Get()));
        return fake;
    }
    std::vector<UnicodeString> Names() const
    {
        std::vector<UnicodeString> names;
        for (Integer i = 0; i < Service->Count(); ++i)
            names.push_back(Service->GetEmbeddedVisual(i)->GetName());
        return names;
    }

public:
    void ListChanged(TObject*) { ++ListChanges; }
    void Removing(TObject* AVisual) { Removed.push_back(static_cast<TORVOEmbeddedVisualization*>(AVisual)->GetName()); }

    TORVOServiceVisual* Service = nullptr;
    Integer ListChanges = 0;
    std::vector<UnicodeString> Removed;
};

} // namespace

TEST_F(ORVOVisualizationServiceTest, EmbeddedOnesSortByNameAndTheLaterOfEqualNamesIsFound)
{
    auto b = Register(u"Bars");
    auto scope = Register(u"scope");
    auto scope2 = Register(u"Scope");
    auto wave = Register(u"Aura");
    // Case does not count in the order, so "scope" and "Scope" are equal and keep the order in
    // which they were registered.
    EXPECT_EQ(Names(), (std::vector<UnicodeString>{u"Aura", u"Bars", u"scope", u"Scope"}));
    EXPECT_EQ(ListChanges, 4);
    // Of the two equal names the second registration wins, though it stands last in the list.
    EXPECT_EQ(Service->FindByName(u"SCOPE")->Extension(), scope2.Get());
    EXPECT_EQ(Service->FindByName(u"none"), nullptr);
}

TEST_F(ORVOVisualizationServiceTest, NextWalksARingWithOnePlaceForNone)
{
    EXPECT_EQ(Service->Next(nullptr, true), nullptr); // no visualizations
    Register(u"A");
    Register(u"B");
    // The wrappers are fetched after both registrations, when their places in the sorted list are
    // settled.
    TORVOEmbeddedVisualization* a = Service->GetEmbeddedVisual(0);
    TORVOEmbeddedVisualization* b = Service->GetEmbeddedVisual(1);
    struct Case {
        TORVOEmbeddedVisualization* From;
        bool Forward;
        TORVOEmbeddedVisualization* To;
    };
    // With A and B the ring is none, A, B and back to none, where nullptr is a place of its own.
    // Forward from B therefore gives nullptr and not A, and backward from nullptr gives B.
    for (const Case& c : {Case{nullptr, true, a}, Case{a, true, b}, Case{b, true, nullptr}, Case{nullptr, false, b},
                          Case{b, false, a}, Case{a, false, nullptr}})
        EXPECT_EQ(Service->Next(c.From, c.Forward), c.To);
}

TEST_F(ORVOVisualizationServiceTest, UnregisteringRemovesEveryWrapperOfTheExtensionAndAlwaysReports)
{
    auto both = Register(u"Both", true, true);
    auto other = Register(u"Other");
    Service->RegisterExtension(static_cast<IORVOExtensionEmbeddedVisualization*>(both.Get())); // twice
    // Registering the same extension twice is not merged: the embedded list holds Both, Both and
    // Other, and the external list holds Both twice.
    EXPECT_EQ(Service->Count(), 3);
    EXPECT_EQ(Service->ExternalCount(), 2);

    TORVOVisualData frame{};
    Service->DrawExternalVisuals(frame);
    // Two external wrappers forward to one fake, so a single call of DrawExternalVisuals adds two
    // entries.
    EXPECT_EQ(TFakeVisualization::Frames.size(), 2u);

    const Integer changes = ListChanges;
    Service->UnregisterExtension(static_cast<IORVOExtensionEmbeddedVisualization*>(both.Get()));
    // Four wrappers go, two embedded and two external, but two names are reported. The handler's
    // cast to the embedded wrapper type depends on that.
    EXPECT_EQ(Removed, (std::vector<UnicodeString>{u"Both", u"Both"}));
    EXPECT_EQ(Names(), (std::vector<UnicodeString>{u"Other"}));
    EXPECT_EQ(Service->ExternalCount(), 0);

    auto stranger = TComPtr<TFakeVisualization>(New<TFakeVisualization>(u"Stranger", true, false));
    Service->UnregisterExtension(static_cast<IORVOExtensionEmbeddedVisualization*>(stranger.Get()));
    // One notification for each of the two calls: the first removed several wrappers at once, the
    // second found nothing to remove.
    EXPECT_EQ(ListChanges, changes + 2);
    EXPECT_EQ(Service->Count(), 1);
}

TEST_F(ORVOVisualizationServiceTest, AWrapperInitializesAtAUsableSizeAndStopsAtAnEmptyOne)
{
    auto fake = Register(u"Scope");
    TORVOEmbeddedVisualization* visual = Service->GetEmbeddedVisual(0);
    TORVOVisualData frame{};
    visual->Start(200, 100);
    visual->Resize(200, 100); // the same size: nothing
    visual->Resize(400, 300);
    // Clicks arrive as fractions of the display and reach the extension in pixels. At 400x300, 0.5
    // and 0.25 become 200,75, while 0.999 gives 399.6, which is cut to 399.
    visual->Click(mbLeft, 0.5f, 0.25f);
    visual->Click(mbMiddle, 0.999f, 1.0f);
    visual->Click(mbRight, 0.5f, 0.5f); // the menu's button
    visual->Draw(0, frame);
    visual->Resize(0, 0);
    visual->Draw(0, frame); // stopped: not drawn
    // After the empty size the wrapper is stopped, so a usable size starts it with a new
    // Initialize instead of sending a Resize.
    visual->Resize(50, 40);
    EXPECT_EQ(fake->Calls, (std::vector<UnicodeString>{u"Initialize 200x100", u"Resize 400x300", u"Click 200,75 0",
                                                      u"Click 399,300 1", u"Draw", u"Finalize",
                                                      u"Initialize 50x40"}));
    Integer width = 0, height = 0;
    EXPECT_TRUE(visual->GetMaxSize(width, height));
    EXPECT_EQ(width, 800);
}

TEST_F(ORVOVisualizationServiceTest, AFailedInitializationIsNeverDrawnResizedOrClicked)
{
    auto fake = Register(u"Broken");
    fake->InitializeFails = true;
    TORVOEmbeddedVisualization* visual = Service->GetEmbeddedVisual(0);
    TORVOVisualData frame{};
    visual->Start(10, 10);
    EXPECT_TRUE(visual->Started());
    // Started and Ready are separate states: a wrapper whose extension refused to initialize
    // counts as started but is not ready.
    EXPECT_FALSE(visual->Ready());
    visual->Resize(20, 20);
    visual->Click(mbLeft, 0.5f, 0.5f);
    visual->Draw(0, frame);
    visual->Stop();
    // Finalize is missing too, since Stop has no successful Initialize to undo.
    EXPECT_EQ(fake->Calls, (std::vector<UnicodeString>{u"Initialize 10x10"}));
    EXPECT_FALSE(visual->Started());
}

TEST_F(ORVOVisualizationServiceTest, ANameIsAskedOnceAndAFailureHasAName)
{
    // A refused name is "Noname"; one that raises while read is empty.
    auto refused = Register(u"");
    TComPtr<TFakeVisualization> raising(New<TFakeVisualization>(u"x", true, false));
    raising->NameRaises = true;
    TORVOEmbeddedVisualization wrapper(raising.Get());
    EXPECT_EQ(wrapper.GetName(), u"");
    EXPECT_EQ(wrapper.GetName(), u"");
    // Two reads but one question: the empty result of the failure is remembered, so a raising
    // extension is not asked again.
    EXPECT_EQ(raising->NameAsked, 1);
    EXPECT_EQ(Service->GetEmbeddedVisual(0)->GetName(), u"Noname");
    // Sorting the list and the read above share one answer as well.
    EXPECT_EQ(refused->NameAsked, 1);
}

} // namespace v3
