// The validator over a loaded skin: each faulty link or dock site gives its
// message, sound ones give none, and a build shows the findings but is
// written all the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/version3/SkinEditor/ORVOSE.ProjectManagerTestSupport.h"

namespace v3 {
namespace {

// Forms Main, Side (pinned to Main) and Loose (master Main, not pinned);
// Main's panel holds the controls, its dock sites follow.
const char* const SSchema = R"(<skin target="350" edition="1"><forms>
<form name="Main"><properties/></form>
<form name="Side" master="Main"><properties><property name="Placement" value="3"/></properties></form>
<form name="Loose" master="Main"><properties><property name="Bindings">
  <link Source="Main" SourcePin="Gone"/></property></properties></form>
</forms><providers/></skin>)";

// A faulty link breaks at one place, so that it yields one message. The second button has no name,
// so its message falls back on the class name TPYXButton. Sound writes its pins as visible and
// ACTION, which must match without regard to case. LooseSite gives no message because Loose is not
// pinned, while SideSite is reported because Side is.
const char* const SMainLayout = R"(<layout><items>
<item class="LayoutContainer" name="Panel"><properties>
  <property name="Bindings"><link Source="Main" SourcePin="Visible" TargetPin="Colour"/></property>
</properties><controls>
  <control class="Button" name="Empty"><properties><property name="Bindings">
    <link TargetPin="Action"/></property></properties></control>
  <control class="Button" name=""><properties><property name="Bindings">
    <link TargetPin="Action"/></property></properties></control>
  <control class="Button" name="NotAProvider"><properties><property name="Bindings">
    <link Source="Plain" SourcePin="Text" TargetPin="Action"/></property></properties></control>
  <control class="Button" name="BadSource"><properties><property name="Bindings">
    <link Source="Main" SourcePin="NoSuchPin" TargetPin="Action"/></property></properties></control>
  <control class="Button" name="BadTarget"><properties><property name="Bindings">
    <link Source="Main" SourcePin="Visible" TargetPin="NoSuchTarget"/></property></properties></control>
  <control class="Button" name="Sound"><properties><property name="Bindings">
    <link Source="Side" SourcePin="visible" TargetPin="ACTION"/></property></properties></control>
</controls></item>
<item class="LayoutDockSite" name="Missing"><properties>
  <property name="ControlName" value="Nowhere"/></properties></item>
<item class="LayoutDockSite" name="SideSite"><properties>
  <property name="ControlName" value="Side"/></properties></item>
<item class="LayoutDockSite" name="LooseSite"><properties>
  <property name="ControlName" value="Loose"/></properties></item>
</items></layout>)";

const char* const SEmptyLayout = "<layout><items/></layout>";

// "Plain" is a component that the skin finds by name but that provides
// nothing, as the editor's own components are.
class ORVOSEValidatorTest : public ORVOSEProjectManagerTest {
protected:
    void SetUp() override
    {
        ORVOSEProjectManagerTest::SetUp();
        Plain = New<TComponent>(nullptr);
        Plain->SetName(u"Plain");
        // Plain is found but is no provider, so the link from it must fail on that ground and not
        // because the name is unknown. Other names get null.
        SkinEngineManager()->OnFindComponent = [this](const UnicodeString& AName) {
            return AName == u"Plain" ? Plain : nullptr;
        };
    }
    void TearDown() override
    {
        // The handler captures this fixture and hands out Plain, so it is cleared before Plain is
        // freed.
        SkinEngineManager()->OnFindComponent = nullptr;
        Free(Plain);
        ORVOSEProjectManagerTest::TearDown();
    }
    UnicodeString WriteFixture()
    {
        // One layout goes with each form of the schema, in a file named after the form; the two
        // forms that need no items share the empty one.
        return WriteProjectFiles("Faulty.ovk3proj", {{u"Schema.xml", SSchema},
                                                     {u"Main.xml", SMainLayout},
                                                     {u"Side.xml", SEmptyLayout},
                                                     {u"Loose.xml", SEmptyLayout}});
    }
    std::vector<UnicodeString> SortedMessages()
    {
        std::vector<UnicodeString> messages;
        for (Integer i = 0; i < Manager->Messages().Count(); ++i)
            messages.push_back(Manager->Messages().GetString(i));
        // Sorting keeps the tests free of the order in which the validator visits the objects.
        // SExpected is sorted the same way, since the two vectors are compared place by place.
        std::sort(messages.begin(), messages.end());
        return messages;
    }
    TComponent* Plain = nullptr;
};

// Nine messages: six from the links in Main's layout, one from the link of Loose and two from the
// dock sites. The link of Loose names no target pin either, yet its source pin alone is reported.
const std::vector<UnicodeString> SExpected = [] {
    std::vector<UnicodeString> messages{
        u"Bindings: Object \"Empty\" contains an empty link",
        u"Bindings: Object \"TPYXButton\" contains an empty link",
        u"Bindings: Provider \"Plain\" was not found for \"NotAProvider\" object",
        u"Bindings: Source pin \"NoSuchPin\" was not found in \"Main\" provider for \"BadSource\" object",
        u"Bindings: Target pin \"NoSuchTarget\" was not found in \"BadTarget\" object",
        u"Bindings: Target pin \"Colour\" was not found in \"Panel\" object",
        u"Bindings: Source pin \"Gone\" was not found in \"Main\" provider for \"Loose\" object",
        u"DockSite: Form for \"Missing\" was not found",
        u"DockSite: The \"SideSite\" item is not needed, because Form \"Side\" pinned to master.",
    };
    std::sort(messages.begin(), messages.end());
    return messages;
}();

TEST_F(ORVOSEValidatorTest, EachFaultyLinkAndDockSiteOfALoadedSkinGivesItsMessage)
{
    const UnicodeString fixture = WriteFixture();
    Manager->Load(fixture);
    EXPECT_EQ(Manager->FileName(), fixture); // the findings do not stop the loading
    EXPECT_EQ(SortedMessages(), SExpected);
    // Shown once, one message a line.
    ASSERT_EQ(Manager->Errors.size(), 1u);
    // Nine messages are separated by eight line breaks, with no break after the last.
    EXPECT_EQ(std::count(Manager->Errors[0].begin(), Manager->Errors[0].end(), u'\n'),
              std::ptrdiff_t(SExpected.size() - 1));
}

TEST_F(ORVOSEValidatorTest, ABuildShowsTheFindingsAndIsWrittenAllTheSame)
{
    Manager->Load(WriteFixture());
    // Loading has already shown the findings once. They are cleared so that the one entry counted
    // below comes from the build.
    Manager->Errors.clear();
    const UnicodeString target = InDir("Faulty.ovk3");
    ASSERT_TRUE(Manager->BuildTo(target));
    EXPECT_EQ(SortedMessages(), SExpected); // checked afresh, not added to the last list
    EXPECT_EQ(Manager->Errors.size(), 1u);
    TPYXSkin built;
    // Reading the written file back shows that it is a usable skin in spite of the findings.
    EXPECT_TRUE(SkinManager()->LoadSkin(target, &built));

    // A sound skin builds without a word.
    Manager->Load(WriteProject("Sound.ovk3proj", u"Sound"));
    Manager->Errors.clear();
    ASSERT_TRUE(Manager->BuildTo(target));
    // The message list still held the nine findings of the faulty skin before this project was
    // loaded, so an empty list also shows that old findings are dropped.
    EXPECT_TRUE(Manager->Messages().Count() == 0 && Manager->Errors.empty());
}

} // namespace
} // namespace v3
