/*
 * Runs the resource manager's auto-populate and rename helpers over a real theme and small
 * component trees, then checks which theme items and links come out. The fixture makes its theme
 * the active one, and the test control answers resource lookups from that active theme, so an ID
 * set by a helper resolves to a master through the control that holds the resource. Tests name
 * controls under the shared owner, give their resources local values, run a helper and read back
 * ID, Master and the theme's items. The theme has to be active before links are made and is
 * deactivated before it is freed.
 */
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.ResourceManager.Helpers.h"

#include <gtest/gtest.h>

#include <vector>

#include "NUX/Controls/NUX.UI.Dialogs.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "SkinEngine/Document/PYX.Skins.h"
#include "SkinEngine/Providers/PYX.Binding.h"
#include "SkinEngine/Runtime/PYX.Graphics.h"
#include "SkinEngine/Runtime/PYX.Layout.h"
#include "SkinEngine/Runtime/PYX.Manager.Theme.h"
#include "tests/NUX/UI/UITestSupport.h"

// A skin object with a colour, a font and a texture, whose links the
// running skin's theme answers, as skin controls have them.
class TResourceHelpersTestControl : public TComponent, public virtual INUXResourceProvider {
    DECLARE_CLASS(TResourceHelpersTestControl, TComponent)
public:
    explicit TResourceHelpersTestControl(TComponent* AOwner) : TComponent(AOwner)
    {
        FColor = New<TNUXResourceColor>(this);
        FFont = New<TNUXResourceFont>(this);
        FTexture = New<TPYXTexture>(this);
    }
    ~TResourceHelpersTestControl() override
    {
        Free(FTexture);
        Free(FFont);
        Free(FColor);
    }
    // Asks for the active theme at each call instead of keeping a pointer, so the control follows
    // a change of theme and answers null when there is none.
    TObject* GetResource(const UnicodeString& ID, TClass AResourceClass, TObject* ASender) override
    {
        TPYXSkinTheme* theme = ActiveSkinTheme();
        return theme ? theme->GetResource(ID, AResourceClass, ASender) : nullptr;
    }
    TNUXResourceColor* Color() const { return FColor; }
    TNUXResourceFont* Font() const { return FFont; }
    TPYXTexture* Texture() const { return FTexture; }

private:
    TNUXResourceColor* FColor;
    TNUXResourceFont* FFont;
    TPYXTexture* FTexture;
};
IMPLEMENT_CLASS(TResourceHelpersTestControl, [](TClassBuilder<TResourceHelpersTestControl>& c) {
    // These property names end up in the generated IDs: the "Font" of a control named "Text"
    // becomes "Skin.Text.Font".
    c.Property(u"Color", &TResourceHelpersTestControl::Color);
    c.Property(u"Font", &TResourceHelpersTestControl::Font);
    c.Property(u"Texture", &TResourceHelpersTestControl::Texture);
    c.Implements<INUXResourceProvider>();
})

// A skin object whose colour nothing links: it answers no resources.
class TResourceHelpersOrphanControl : public TComponent {
    DECLARE_CLASS(TResourceHelpersOrphanControl, TComponent)
public:
    explicit TResourceHelpersOrphanControl(TComponent* AOwner) : TComponent(AOwner)
    {
        FColor = New<TNUXResourceColor>(this);
    }
    ~TResourceHelpersOrphanControl() override { Free(FColor); }
    TNUXResourceColor* Color() const { return FColor; }

private:
    TNUXResourceColor* FColor;
};
IMPLEMENT_CLASS(TResourceHelpersOrphanControl, [](TClassBuilder<TResourceHelpersOrphanControl>& c) {
    c.Property(u"Color", &TResourceHelpersOrphanControl::Color);
})

namespace {

class ORVOSEResourceHelpersTest : public TNUXUITest {
protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        StartUnits({&NUXMUIUnit, &NUXUIButtonsUnit, &NUXUIDialogsUnit, &PYXGraphicsUnit, &PYXBindingUnit,
                    &PYXLayoutUnit});
        Theme = New<TPYXSkinTheme>(nullptr);
        SetActiveSkinTheme(Theme);
        Owner = New<TComponent>(nullptr);
    }
    void TearDown() override
    {
        // Freeing the owner frees the controls while the theme their resources link to still
        // exists. The theme is deactivated before it is freed, so no lookup can reach a dead one.
        Free(Owner);
        SetActiveSkinTheme(nullptr);
        Free(Theme);
        TNUXUITest::TearDown();
    }
    // A null owner means the fixture's Owner. Passing another control nests the new one under it,
    // which lets two controls carry the same name.
    TResourceHelpersTestControl* Control(const UnicodeString& AName, TComponent* AOwner = nullptr)
    {
        auto* control = New<TResourceHelpersTestControl>(AOwner ? AOwner : Owner);
        control->SetName(AName);
        return control;
    }
    // The error log.
    std::vector<UnicodeString> AutoPopulate()
    {
        TPYXObjectPtr<TORVOSEResourceManagerAutoPopulateHelper> helper(
            New<TORVOSEResourceManagerAutoPopulateHelper>(Theme, TORVOSESkinObjects{Layouts, Owner, {}}));
        helper->Process();
        // The lines are copied out because the helper, which holds the log, is released when this
        // function returns.
        std::vector<UnicodeString> log;
        for (Integer i = 0; i < helper->ErrorLog()->Count(); ++i)
            log.push_back(helper->ErrorLog()->Strings(i));
        return log;
    }

    TPYXSkinTheme* Theme = nullptr;
    TComponent* Owner = nullptr;
    // Plain pointers that the fixture doesn't free; the rename test keeps its root item in a smart
    // pointer of its own.
    std::vector<TPYXLayoutCustomItem*> Layouts;
};

// An image of the given grey.
void FillResourceHelpersTexture(TNUXResourceTexture* ATexture, Byte AGrey)
{
    // Sixteen equal pixels fill the 4 by 4 image, so reading back one pixel is enough to tell
    // which texture it came from.
    std::vector<TRGBQuad> bits(16, TRGBQuad{AGrey, AGrey, AGrey, 0xFF});
    ATexture->ImageSet()->MakeUnique();
    ATexture->ImageSet()->Items(0)->LoadFromBits(bits.data(), 4, 4);
}

TEST_F(ORVOSEResourceHelpersTest, EqualColoursShareOneThemeColourNamedByItsValue)
{
    TResourceHelpersTestControl* a = Control(u"PlayButton");
    TResourceHelpersTestControl* b = Control(u"StopButton");
    // Opaque red, whose eight hex digits become the item's name after "Skin.". A second item for
    // the same value would carry the suffix "-00000001", which is why that ID is looked up below.
    a->Color()->SetValue(0xFFFF0000);
    b->Color()->SetValue(0xFFFF0000);
    EXPECT_TRUE(AutoPopulate().empty());
    TNUXResourceCollectionItem* item = Theme->Items()->GetResource(u"Skin.FFFF0000");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(a->Color()->ID(), u"Skin.FFFF0000");
    EXPECT_EQ(a->Color()->Master(), item->Resource());
    EXPECT_EQ(b->Color()->Master(), item->Resource());
    EXPECT_EQ(Theme->Items()->GetResource(u"Skin.FFFF0000-00000001"), nullptr) << "one theme colour";

    // A third control with that colour reuses it through the equal-value search.
    TResourceHelpersTestControl* c = Control(u"NextButton");
    c->Color()->SetValue(0xFFFF0000);
    // Counted after the first run, so an equal count later shows that the second run adds nothing
    // for the new control or for the two already linked.
    const Integer count = Theme->Items()->Count();
    AutoPopulate();
    EXPECT_EQ(c->Color()->Master(), item->Resource());
    EXPECT_EQ(Theme->Items()->Count(), count);
}

TEST_F(ORVOSEResourceHelpersTest, TexturesOfTheSamePathGetACounterSuffixAndEmptyOnesStayLocal)
{
    TResourceHelpersTestControl* outer = Control(u"Button");
    // The owner's name is not part of the ID, so both textures ask for "Skin.Button.Texture". The
    // outer one gets it and the inner one falls back to a counter of eight digits that starts at
    // 1.
    TResourceHelpersTestControl* inner = Control(u"Button", outer);
    FillResourceHelpersTexture(outer->Texture(), 0x20);
    FillResourceHelpersTexture(inner->Texture(), 0x90);
    AutoPopulate();
    EXPECT_EQ(outer->Texture()->ID(), u"Skin.Button.Texture");
    EXPECT_EQ(inner->Texture()->ID(), u"Skin.Button.Texture-00000001");
    ASSERT_NE(inner->Texture()->Master(), nullptr);
    TRGBQuad p{};
    // A value of 0x20 here would mean that the inner texture was tied to the outer one's item.
    inner->Texture()->Image()->GetPixel(1, 1, p);
    EXPECT_EQ(p.rgbRed, 0x90) << "the linked texture shows its own picture";

    // Empty textures and transparent-black colours make no theme entry.
    EXPECT_EQ(Theme->Items()->GetResource(u"Skin.None"), nullptr);
    // A colour may stay without an ID or be linked to a master; an ID with nothing behind it
    // fails.
    for (TResourceHelpersTestControl* control : {outer, inner})
        EXPECT_TRUE(control->Color()->ID().empty() || control->Color()->Master());
}

TEST_F(ORVOSEResourceHelpersTest, FontsLinkedByAnIDOfTheirOwnAreNotTouched)
{
    TNUXResourceFont* shared = static_cast<TNUXResourceFont*>(Theme->Items()->Add(u"Skin.Title", TNUXResourceFont::StaticClass()));
    shared->SetHeight(-20);
    TResourceHelpersTestControl* linked = Control(u"Title");
    linked->Font()->SetID(u"Skin.Title");
    // The colour is a local override on top of the linked font. The run must keep both the ID and
    // this override.
    linked->Font()->SetAssignedValues({rfavColor});
    TResourceHelpersTestControl* local = Control(u"Text");
    local->Font()->SetHeight(-13);
    // Height is the one attribute this font sets itself. After the run the set is empty and Height
    // still gives -13, so the value now comes from the new theme item.
    local->Font()->SetAssignedValues({rfavHeight});
    AutoPopulate();
    EXPECT_EQ(linked->Font()->ID(), u"Skin.Title");
    EXPECT_EQ(linked->Font()->AssignedValues(), TNUXResourceFontAssignedValues{rfavColor});
    EXPECT_EQ(local->Font()->ID(), u"Skin.Text.Font");
    EXPECT_EQ(local->Font()->AssignedValues(), TNUXResourceFontAssignedValues{}) << "everything from the master";
    EXPECT_EQ(local->Font()->Height(), -13);
}

TEST_F(ORVOSEResourceHelpersTest, AFailedLinkIsLoggedAndTheWalkGoesOn)
{
    // This control provides no resources, so the ID given to its colour finds no master. It is
    // created before "After", whose link then shows that the failure did not end the walk.
    auto* orphan = New<TResourceHelpersOrphanControl>(Owner);
    orphan->SetName(u"Orphan");
    orphan->Color()->SetValue(0xFF00FF00);
    TResourceHelpersTestControl* after = Control(u"After");
    after->Color()->SetValue(0xFF0000FF);
    const std::vector<UnicodeString> log = AutoPopulate();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], u"An error occurs while processing the \"Orphan.Color\" property");
    EXPECT_EQ(after->Color()->ID(), u"Skin.FF0000FF") << "the walk went on";
}

TEST_F(ORVOSEResourceHelpersTest, RenameFollowsIntoControlsLayoutItemsAndTheThemeOnly)
{
    Theme->Items()->AddColor(u"Skin.A", clRed);
    Theme->Items()->AddRemap(u"Skin.Alias", u"Skin.A", TNUXResourceColor::StaticClass());
    // The target begins with the old ID "Skin.A", so matching by prefix would wrongly turn it into
    // "Skin.BB".
    Theme->Items()->AddRemap(u"Skin.Other", u"Skin.AB", TNUXResourceColor::StaticClass());
    TResourceHelpersTestControl* control = Control(u"Play");
    control->Color()->SetID(u"Skin.A");
    TResourceHelpersTestControl* similar = Control(u"Stop");
    similar->Color()->SetID(u"skin.a");
    TPYXObjectPtr<TPYXLayoutItem> root(New<TPYXLayoutItem>(nullptr));
    root->SetName(u"Root");
    auto* back = New<TPYXLayoutTexture>(nullptr);
    back->SetName(u"Back");
    back->SetParent(root.get());
    back->Color()->SetID(u"Skin.A");
    // Just the root is handed over. The rename of the colour in "Back" shows that the helper goes
    // down into child items.
    Layouts = {root.get()};

    // The new ID comes before the old one in the arguments.
    TPYXObjectPtr<TORVOSEResourceManagerRenameHelper> helper(New<TORVOSEResourceManagerRenameHelper>(
        Theme, u"Skin.B", u"Skin.A", TORVOSESkinObjects{Layouts, Owner, {}}));
    helper->Process();
    EXPECT_EQ(helper->ErrorLog()->Count(), 0);
    EXPECT_EQ(control->Color()->ID(), u"Skin.B");
    EXPECT_EQ(back->Color()->ID(), u"Skin.B");
    EXPECT_EQ(Theme->Items()->GetResource(u"Skin.Alias")->Resource()->ID(), u"Skin.B");
    EXPECT_EQ(similar->Color()->ID(), u"skin.a") << "IDs compare exactly";
    EXPECT_EQ(Theme->Items()->GetResource(u"Skin.Other")->Resource()->ID(), u"Skin.AB");
    EXPECT_NE(Theme->Items()->GetResource(u"Skin.A"), nullptr) << "the item itself is renamed by the dialog";
}

} // namespace
