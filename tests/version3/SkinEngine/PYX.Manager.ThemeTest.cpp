// The skin theme read from and written into a skin: the menu icon strip and
// its image list, the float arrows, the Menu node with its margins and list
// colours, the fonts copied into the style, menu textures stored as images,
// and the skin hint's style.
#include <gtest/gtest.h>

#include "platform/classes/Units.h"
#include "platform/vcl/Forms.h"
#include "tests/support/TestOwned.h"
#include "version3/NUX/NUX.Classes.Links.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/SkinEngine/PYX.Manager.Theme.h"
#include "version3/SkinEngine/PYX.Manager.h"
#include "version3/SkinEngine/PYX.Skins.h"

namespace v3 {
namespace {

class PYXSkinThemeTest : public testing::Test {
protected:
    void SetUp() override { StartUnits({&FormsUnit, &NUXClassesLinksUnit, &NUXGraphicsUnit, &PYXManagerUnit}); }
    void TearDown() override
    {
        // The theme is released while the units still run. Left to the fixture's destructor it
        // would go after TearDown, and so after StopUnits.
        Theme.reset();
        StopUnits();
    }

    // A strip of AWidth x AHeight, 24-bit, its left half pure magenta.
    void AddStrip(const UnicodeString& AName, Integer AWidth, Integer AHeight)
    {
        TNUXBitmap strip(AWidth, AHeight, pf24bit, true);
        strip.Canvas()->Brush()->SetColor(TColor(0xFF00FF));
        strip.Canvas()->FillRect({0, 0, AWidth / 2, AHeight});
        Resources.SaveBitmap(AName, &strip);
    }
    void AddImage(const UnicodeString& AName, Integer AFrames)
    {
        TNUXSkinImage image;
        image.SetSize(10 * AFrames, 10);
        image.SetFrameCount(AFrames);
        Resources.SaveImage(AName, &image);
    }
    bool HasFile(const UnicodeString& AName) const
    {
        TMemoryStream* stream;
        return Resources.Files()->Find(AName, stream);
    }
    TNUXXMLNode* MenuNode(bool ACreate)
    {
        // With ACreate the missing steps of the path skin, properties, Menu are built; without it
        // this is a lookup. Tests that walk the result save or create the node first.
        TNUXXMLNode* node = nullptr;
        Document.FindNode({"skin", "properties", "Menu"}, ACreate, node);
        return node;
    }

    TPYXSkinResources Resources{0};
    // Declared after Resources because it is built with its address, and members are made in the
    // order of their declaration.
    TPYXSchema Schema{&Resources};
    TNUXXMLDocument Document;
    std::unique_ptr<TPYXSkinTheme, void (*)(TPYXSkinTheme*)> Theme{New<TPYXSkinTheme>(nullptr),
                                                                    [](TPYXSkinTheme* T) { Free(T); }};
};

TEST_F(PYXSkinThemeTest, MenuIconsAreSquaresOfTheStripsHeight)
{
    struct TCase {
        Integer Width, Height;
        Integer Icons;
    };
    // The count is width over height: 80 / 16 = 5, 48 / 16 = 3, 96 / 24 = 4, and 32 / 16 = 2 for
    // the tray. One theme serves these cases in turn, so going from 5 icons to 3 also shows that a
    // load replaces the old icons.
    for (const TCase& c : {TCase{80, 16, 5}, TCase{48, 16, 3}, TCase{96, 24, 4}}) {
        Resources.Files()->Clear();
        AddStrip(u"MenuImages", c.Width, c.Height);
        AddStrip(u"TrayIcons", 32, 16);
        Theme->LoadSkin(&Schema, &Document);
        EXPECT_EQ(Theme->MenuImageList()->Width(), c.Height) << c.Width;
        EXPECT_EQ(Theme->MenuImageList()->Height(), c.Height) << c.Width;
        EXPECT_EQ(Theme->MenuImageList()->Count(), c.Icons) << c.Width;
        EXPECT_EQ(Theme->TrayIconList()->Count(), 2);
    }
}

TEST_F(PYXSkinThemeTest, ASkinWithoutIconsOrArrowsLeavesThemEmpty)
{
    AddStrip(u"MenuImages", 32, 16);
    AddImage(u"FloatArrow", 2);
    Theme->LoadSkin(&Schema, &Document);
    ASSERT_EQ(Theme->MenuImageList()->Count(), 2);
    ASSERT_FALSE(Theme->FloatArrow()->GetEmpty());

    // The first load filled the theme, so loading from the emptied skin has to clear it; icons
    // that survived would mix two skins.
    Resources.Files()->Clear();
    Theme->LoadSkin(&Schema, &Document);
    EXPECT_TRUE(Theme->MenuImages()->Empty());
    EXPECT_EQ(Theme->MenuImageList()->Count(), 0);
    EXPECT_TRUE(Theme->FloatArrow()->GetEmpty());
    EXPECT_TRUE(Theme->FloatArrowVert()->GetEmpty());
}

TEST_F(PYXSkinThemeTest, TheMenuNodeResetsTheMarginsBeforeItsPropertiesLoad)
{
    TPYXSkinThemeStyleMenu* style = Theme->GetMenuStyle();
    // The values differ from each other and from the 2 that a Menu node brings, so kept margins
    // cannot be mistaken for reset ones.
    style->Borders()->SetAll(5, 6, 7, 8);
    style->SetColor(11, clRed);

    Theme->LoadSkin(&Schema, &Document);
    EXPECT_EQ(style->Borders()->MarginsToRect(), (TRect{5, 6, 7, 8})) << "no Menu node: kept";
    EXPECT_EQ(style->GetColor(11), clRed);

    // The node names a single colour, the one at index 7. Its presence alone sets the margins back
    // to 2.
    SchemaAddProperty(MenuNode(true), u"ColorListRow1", u"$00112233");
    Theme->LoadSkin(&Schema, &Document);
    EXPECT_EQ(style->Borders()->MarginsToRect(), (TRect{2, 2, 2, 2}));
    EXPECT_EQ(style->GetColor(7), TColor(0x00112233));
    EXPECT_EQ(style->GetColor(11), clRed) << "a colour the node does not name stays";
}

// A fresh theme and one loaded from a skin whose Menu node names no margins
// save the same Menu node.
TEST_F(PYXSkinThemeTest, AFreshThemeSavesTheMarginsALoadedOneDoes)
{
    // Returns the saved Menu node as name=value pairs in stored order. The document is cleared
    // first, so nothing from an earlier save gets into the text.
    const auto menuText = [this](TPYXSkinTheme* ATheme) {
        Document.Clear();
        ATheme->SaveSkin(&Schema, &Document);
        std::string text;
        for (Integer i = 0; i < MenuNode(false)->Count(); ++i) {
            const TNUXXMLAttributes* a = MenuNode(false)->Nodes(i)->Attributes();
            text += StringToUtf8(a->GetValue("name")) + "=" + StringToUtf8(a->GetValue("value")) + ";";
        }
        return text;
    };
    const std::string fresh = menuText(Theme.get());
    EXPECT_EQ(Theme->GetMenuStyle()->Borders()->MarginsToRect(), (TRect{2, 2, 2, 2}));

    TOwned<TPYXSkinTheme> loaded{New<TPYXSkinTheme>(nullptr)};
    Document.Clear();
    SchemaAddProperty(MenuNode(true), u"ColorListRow1", u"$00112233");
    loaded->LoadSkin(&Schema, &Document);
    // Colour 7 was there to give the skin a Menu node. At its default it is not stored, so it no
    // longer sets the two texts apart and the margins can be compared.
    loaded->GetMenuStyle()->SetColor(7, clDefault);
    EXPECT_EQ(menuText(loaded.get()), fresh);
    // The texts would also be equal if neither held the margins, so their presence is checked
    // separately.
    EXPECT_NE(fresh.find("Borders"), std::string::npos) << fresh;
}

TEST_F(PYXSkinThemeTest, ListColoursAndFontsRoundTripThroughTheMenuNode)
{
    TPYXSkinThemeStyleMenu* style = Theme->GetMenuStyle();
    // Index 9 is stored under the name ColorListSelection, which the search through the names
    // below relies on.
    style->SetColor(9, TColor(0x00445566));
    TOwned<TFont> font{New<TFont>()};
    font->SetName(u"Sans");
    font->SetColor(TColor(0x000000FF));
    style->SetThemeFontSelected(font.get());
    EXPECT_EQ(style->FontSelected()->Color(), TColor(0x000000FF)) << "copied into font entry 2";

    Theme->SaveSkin(&Schema, &Document);
    std::vector<UnicodeString> names;
    for (Integer i = 0; i < MenuNode(false)->Count(); ++i)
        names.push_back(MenuNode(false)->Nodes(i)->Attributes()->GetValue("name"));
    EXPECT_NE(std::find(names.begin(), names.end(), u"ColorListSelection"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), u"ColorListBorder"), names.end()) << "default: not stored";

    TOwned<TPYXSkinTheme> other{New<TPYXSkinTheme>(nullptr)};
    other->LoadSkin(&Schema, &Document);
    EXPECT_EQ(other->GetMenuStyle()->GetColor(9), TColor(0x00445566));
    EXPECT_EQ(other->GetMenuStyle()->FontSelected()->Color(), TColor(0x000000FF));
}

TEST_F(PYXSkinThemeTest, SavingWritesBitmapsOnlyWhenThereAreAnyButAlwaysTheArrows)
{
    Theme->SaveSkin(&Schema, &Document);
    EXPECT_FALSE(HasFile(u"MenuImages.bmp"));
    EXPECT_FALSE(HasFile(u"TrayIcons.bmp"));
    EXPECT_TRUE(HasFile(UnicodeString(u"FloatArrow") + PYXSkinImageExt));
    EXPECT_TRUE(HasFile(UnicodeString(u"FloatArrowVert") + PYXSkinImageExt));
    EXPECT_NE(MenuNode(false), nullptr);

    AddStrip(u"MenuImages", 32, 16);
    Theme->LoadSkin(&Schema, &Document);
    // The files are cleared between load and save, so a MenuImages.bmp found afterwards was
    // written by SaveSkin from the loaded strip and is not the one AddStrip stored.
    Resources.Files()->Clear();
    Theme->SaveSkin(&Schema, &Document);
    EXPECT_TRUE(HasFile(u"MenuImages.bmp"));
    EXPECT_FALSE(HasFile(u"TrayIcons.bmp"));
}

TEST_F(PYXSkinThemeTest, AMenuTextureIsStoredAsAnImageOfTheSkinInSaveModeTwo)
{
    TNUXTexture* texture = Theme->GetMenuStyle()->GetTexture(1);
    ASSERT_NE(dynamic_cast<TPYXSkinThemeTexture*>(texture), nullptr);
    texture->SetAssigned(true);
    texture->Image()->SetSize(8, 8);
    Theme->SaveSkin(&Schema, &Document);
    EXPECT_EQ(Resources.ImageSaveMode(), 0) << "restored";
    EXPECT_TRUE(HasFile(UnicodeString(u"ContextMenuSkin1") + PYXSkinImageExt));
    TNUXXMLNode* gutter = nullptr;
    ASSERT_TRUE(SchemaFindProperty(MenuNode(false), u"TextureGutter", gutter));
    // The property holds the name of the stored image, not its pixels. Loading follows that name
    // back to the image, which is how the second theme gets its width of 8.
    EXPECT_EQ(gutter->Attributes()->GetValue("value"), u"ContextMenuSkin1");

    TOwned<TPYXSkinTheme> other{New<TPYXSkinTheme>(nullptr)};
    other->LoadSkin(&Schema, &Document);
    EXPECT_EQ(other->GetMenuStyle()->GetTexture(1)->Image()->Width(), 8);
}

TEST_F(PYXSkinThemeTest, PopupsAndHintsTakeTheTheme)
{
    AddStrip(u"MenuImages", 32, 16);
    Theme->LoadSkin(&Schema, &Document);
    // The popup refers to the theme's own image list and style source, not to copies. Being a
    // local it is freed before TearDown resets the theme it points to.
    TOwned<TNUXPopup> popup{New<TNUXPopup>(nullptr)};
    Theme->ApplyTo(popup.get());
    EXPECT_EQ(popup->Images(), Theme->MenuImageList());
    EXPECT_EQ(popup->Style()->StyleSource(), Theme.get());

    // Opens GetStyle to the test. The hint is given no theme, so its style comes from the
    // manager's theme and not from the fixture's Theme member.
    class TProbe : public TPYXSkinHint {
    public:
        using TPYXSkinHint::TPYXSkinHint;
        TNUXStyleHint* Style() { return GetStyle(); }
    };
    TOwned<TProbe> hint{New<TProbe>(nullptr)};
    EXPECT_EQ(hint->Style(), SkinEngineManager()->Theme()->StyleHint());
}

} // namespace
} // namespace v3
