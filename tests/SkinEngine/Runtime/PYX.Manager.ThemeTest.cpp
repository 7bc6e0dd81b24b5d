/*
 * Tests the skin theme with the objects around it: resources, menu and hint styles, image sets,
 * popup menus, localizations and custom providers. The fixture starts the needed units, creates
 * one theme and undoes both after each test. Fill gives a theme known content and Save turns it
 * into text, so whole themes can be compared through a save and a load. Image data is generated
 * from seeds, so different sets never need files and stay distinguishable.
 */
#include <gtest/gtest.h>

#include "NUX/Graphics/NUX.Utils.DPIAware.h"
#include "NUX/UI/NUX.Utils.Desktop.h"
#include "SkinEngine/Runtime/PYX.Graphics.h"
#include "SkinEngine/Runtime/PYX.Manager.Classes.h"
#include "SkinEngine/Runtime/PYX.Manager.Theme.h"
#include "platform/classes/Units.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"

namespace {
// Counts notices only, so a test can tell one combined notification from one per loaded resource.
class TThemeTestListener : public TNUXUnknownPersistent, public virtual INUXResourceChangeListener {
    DECLARE_CLASS(TThemeTestListener, TNUXUnknownPersistent)
public:
    void ResourceChanged(TNUXResource*) override { ++Notices; }
    Integer Notices = 0;
};

// Stores its value under its own component name, so the name has to be set before the first save
// or load.
class TThemeTestProvider : public TComponent, public virtual IPYXConfigurableObject {
    DECLARE_CLASS(TThemeTestProvider, TComponent)
public:
    using TComponent::TComponent;
    void ConfigLoad(TNUXIniFile* AIni) override { Loaded = AIni->ReadString(u"custom", Name(), u""); }
    void ConfigSave(TNUXIniFile* AIni) override { AIni->WriteString(u"custom", Name(), u"saved"); }
    UnicodeString Loaded;
};
} // namespace

IMPLEMENT_CLASS(TThemeTestListener, [](TClassBuilder<TThemeTestListener>& c) {
    c.Implements<INUXResourceChangeListener>();
})
IMPLEMENT_CLASS(TThemeTestProvider, [](TClassBuilder<TThemeTestProvider>& c) {
    c.Implements<IPYXConfigurableObject>();
})

namespace {
template <class T>
using TPtr = TPYXObjectPtr<T>;

// Alpha is 255 in each pixel, and the colour bytes are seed + 3 * i + y, wrapped to a byte. With
// seed 40, row 0 starts 40, 43, 46, 255 and goes on with 52. Other seeds give other pixels, so
// swapped image sets don't compare equal.
void PaintSeededBitmap(TBitmap* ABitmap, Integer AWidth, Integer AHeight, Byte ASeed)
{
    ABitmap->SetPixelFormat(pf32bit);
    ABitmap->SetSize(AWidth, AHeight);
    for (Integer y = 0; y < AHeight; ++y) {
        // The address is fetched for each row, so the code doesn't depend on how rows follow each
        // other in memory.
        auto* row = static_cast<Byte*>(ABitmap->ScanLine(y));
        for (Integer i = 0; i < AWidth * 4; ++i)
            row[i] = (i % 4 == 3) ? 255 : Byte(ASeed + i * 3 + y);
    }
}

// AWidth covers all frames together: 32 by 16 with 2 frames means two images of 16 by 16. The
// entry for the DPI must be added before Get can return it for layout and frame count.
void AddImage(TNUXSkinImageSet* ASet, Integer AWidth, Integer AHeight, Integer AFrames, Integer ADPI, Byte ASeed)
{
    TBitmap bitmap;
    PaintSeededBitmap(&bitmap, AWidth, AHeight, ASeed);
    ASet->Add(&bitmap, ADPI);
    TNUXSkinImageSetImage* image = ASet->Get(ADPI);
    image->SetLayout(ilHorizontal);
    image->SetFrameCount(AFrames);
}

std::string Text(TNUXXMLDocument* ADocument)
{
    TMemoryStream stream;
    ADocument->SaveToStream(&stream);
    return std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
}

class TPYXSkinThemeTest : public testing::Test {
protected:
    void SetUp() override
    {
        StartUnits({&MenusUnit, &FormsUnit, &NUXObjectLinksUnit, &NUXUtilsDPIAwareUnit, &NUXUtilsDesktopUnit,
                    &NUXUIResourcesUnit, &NUXUIImageListUnit, &NUXUIPopupMenuUnit, &PYXGraphicsUnit,
                    &PYXManagerThemeUnit});
        Theme = New<TPYXSkinTheme>(nullptr);
    }
    // The theme stops being the active one before it is freed, so nothing global still points to
    // it. This also has to work after a test that has already cleared Theme and stopped the units.
    void TearDown() override
    {
        SetActiveSkinTheme(nullptr);
        Free(Theme);
        StopUnits();
    }

    // Resources of three kinds, both styles changed, every image set filled.
    void Fill(TPYXSkinTheme* ATheme)
    {
        TNUXResourceCollectionItems* items = ATheme->Items();
        items->AddColor(u"Skin.Colors.Text", TColor(0x336699));
        auto* font = static_cast<TPYXFont*>(items->Add(u"Skin.Fonts.Main", TPYXFont::StaticClass()));
        font->SetName(u"Serif");
        font->SetHeight(-15);
        font->Shadow()->SetBlur(2);
        font->Shadow()->SetAlphaColor(TAlphaColor(0xC0000000));
        auto* texture = static_cast<TPYXTexture*>(items->Add(u"Skin.Textures.Back", TPYXTexture::StaticClass()));
        TBitmap bitmap;
        PaintSeededBitmap(&bitmap, 12, 6, 40);
        texture->ImportFromImage(&bitmap, 96);
        texture->ImageSetEx()->SetCoverFrameIndex(0);
        // An alias: this ID has no colour of its own and leads to the one added first.
        items->AddRemap(u"Skin.Colors.Alias", u"Skin.Colors.Text", TNUXResourceColor::StaticClass());
        ATheme->StyleMenu()->ColorListRow1()->SetValue(TAlphaColor(0xFF102030));
        // Linked by ID instead of given a value, so after loading the colour must be found again
        // through the theme's resources.
        ATheme->StyleMenu()->ColorBorder1()->SetID(u"Skin.Colors.Text");
        ATheme->StyleHint()->ColorText()->SetValue(TAlphaColor(0xFF405060));
        AddImage(ATheme->MenuIcons(), 32, 16, 2, 96, 1);
        // Two resolutions in one set, which should later become two image lists.
        AddImage(ATheme->MenuIcons(), 48, 24, 2, 144, 2);
        AddImage(ATheme->TrayIcons(), 32, 16, 2, 96, 3);
        AddImage(ATheme->FloatArrow(), 8, 8, 1, 96, 4);
        AddImage(ATheme->FloatArrowVert(), 8, 4, 1, 96, 5);
    }

    // The document holds only part of the result; images go to the files of ASkin. Whoever loads
    // the text needs a schema on the same skin.
    std::string Save(TPYXSkinTheme* ATheme, TPYXSkin* ASkin)
    {
        TPYXSchema schema(ASkin->Resources());
        TNUXXMLDocument document;
        TNUXXMLNode* root = document.Add("root");
        ATheme->SaveSkin(&schema, root);
        return Text(&document);
    }

    TPYXSkinTheme* Theme = nullptr;
};

// Compares the loaded theme piece by piece, then saves it again. The second save catches what the
// piecewise checks miss, as any lost or reordered property changes the text.
TEST_F(TPYXSkinThemeTest, ThemeWithResourcesStylesAndImagesSavesAndLoadsBackEqual)
{
    Fill(Theme);
    TPtr<TPYXSkin> skin(New<TPYXSkin>());
    const std::string saved = Save(Theme, skin.get());
    EXPECT_NE(saved.find("<item>"), std::string::npos);
    EXPECT_NE(saved.find("ResourceClassName"), std::string::npos);

    TPtr<TPYXSkinTheme> loaded(New<TPYXSkinTheme>(nullptr));
    {
        // Built on the skin that took part in the save, since the image files the document refers
        // to are stored there.
        TPYXSchema schema(skin->Resources());
        TNUXXMLDocument document;
        document.LoadFromString(saved);
        loaded->LoadSkin(&schema, document.Nodes(0));
    }
    // Stops on a different count, because the loop reads both collections with the same index.
    ASSERT_EQ(loaded->Items()->Count(), Theme->Items()->Count());
    for (Integer i = 0; i < Theme->Items()->Count(); ++i) {
        TNUXResourceCollectionItem* a = Theme->Items()->GetItem(i);
        TNUXResourceCollectionItem* b = loaded->Items()->GetItem(i);
        EXPECT_EQ(b->ID(), a->ID());
        EXPECT_EQ(b->ResourceClassName(), a->ResourceClassName());
        EXPECT_EQ(b->Resource()->ID(), a->Resource()->ID()) << StringToUtf8(a->ID());
        EXPECT_TRUE(b->Resource()->EqualsValues(a->Resource())) << StringToUtf8(a->ID());
    }
    EXPECT_EQ(loaded->StyleMenu()->ColorListRow1()->Value(), TAlphaColor(0xFF102030));
    EXPECT_EQ(loaded->StyleMenu()->ColorBorder1()->ID(), u"Skin.Colors.Text");
    // The style was saved with an ID only, so this value proves that the link reached the loaded
    // colour; the alpha of 255 is added on the way.
    EXPECT_EQ(loaded->StyleMenu()->ColorBorder1()->Value(), AlphaColorFromColor(TColor(0x336699), 255));
    EXPECT_EQ(loaded->StyleHint()->ColorText()->Value(), TAlphaColor(0xFF405060));
    EXPECT_TRUE(loaded->MenuIcons()->Equals(Theme->MenuIcons()));
    EXPECT_TRUE(loaded->TrayIcons()->Equals(Theme->TrayIcons()));
    EXPECT_TRUE(loaded->FloatArrow()->Equals(Theme->FloatArrow()));
    EXPECT_TRUE(loaded->FloatArrowVert()->Equals(Theme->FloatArrowVert()));
    EXPECT_EQ(loaded->MenuIconsList()->Count(), 2);

    // Saving what was loaded gives the same document and the same files.
    TPtr<TPYXSkin> again(New<TPYXSkin>());
    EXPECT_EQ(Save(loaded.get(), again.get()), saved);
    ASSERT_EQ(again->Files()->Count(), skin->Files()->Count());
    for (Integer i = 0; i < skin->Files()->Count(); ++i)
        EXPECT_EQ(again->Files()->Items(i)->Name(), skin->Files()->Items(i)->Name());
}

// However many items a document brings, listeners hear of it once, and that also holds when an
// exception ends the load. The same theme is used for all cases, so each load must also discard
// the items of the one before.
TEST_F(TPYXSkinThemeTest, LoadingNotifiesOnceAlsoWhenItFails)
{
    TThemeTestListener listener;
    Theme->ListenerAdd(&listener);
    TPtr<TPYXSkin> skin(New<TPYXSkin>());
    TPYXSchema schema(skin->Resources());
    struct {
        const char* Document;
        bool Fails;
        Integer Items;
    } cases[] = {
        {"<root/>", false, 0},
        {R"(<root><skin><properties><resources>
              <item><property name="ID" value="A"/><property name="ResourceClassName" value="Color"/></item>
              <item><property name="ID" value="B"/><property name="ResourceClassName" value="TPYXFont"/></item>
            </resources></properties></skin></root>)",
         false, 2},
        {R"(<root><skin><properties><resources>
              <item><property name="ID" value="A"/><property name="ResourceClassName" value="TNoSuchResource"/></item>
            </resources></properties></skin></root>)",
         true, 1},
    };
    for (const auto& c : cases) {
        TNUXXMLDocument document;
        document.LoadFromString(c.Document);
        listener.Notices = 0;
        if (c.Fails)
            EXPECT_ANY_THROW(Theme->LoadSkin(&schema, document.Nodes(0)));
        else
            Theme->LoadSkin(&schema, document.Nodes(0));
        EXPECT_EQ(listener.Notices, 1) << c.Document;
        // The loading state must end on the exception path too, or the theme would stay in it for
        // the next case.
        EXPECT_FALSE(Theme->Loading());
        EXPECT_EQ(Theme->Items()->Count(), c.Items);
    }
    // The listener lives on this stack frame while the theme lasts until TearDown, so it must be
    // removed here.
    Theme->ListenerRemove(&listener);
}

// The plain name is tried first, then 1, 2 and so on until one is free. A taken New1 alone doesn't
// matter, because the plain name is still available.
TEST_F(TPYXSkinThemeTest, GeneratedResourceIdsSkipTakenOnes)
{
    struct {
        std::vector<const char16_t*> Taken;
        TClass Class;
        const char16_t* Expected;
    } cases[] = {
        {{}, TNUXResourceColor::StaticClass(), u"Skin.Color.New"},
        {{u"Skin.Color.New"}, TNUXResourceColor::StaticClass(), u"Skin.Color.New1"},
        {{u"Skin.Color.New", u"Skin.Color.New1"}, TNUXResourceColor::StaticClass(), u"Skin.Color.New2"},
        {{u"Skin.Color.New1"}, TNUXResourceColor::StaticClass(), u"Skin.Color.New"},
        {{u"Skin.Color.New"}, TNUXResourceTexture::StaticClass(), u"Skin.Texture.New"},
    };
    for (const auto& c : cases) {
        Theme->Items()->Clear();
        // The taken entries are colours in each case; only the ID decides. The texture case stays
        // free because the class gives it another prefix.
        for (const char16_t* id : c.Taken)
            Theme->Items()->AddColor(id, clRed);
        EXPECT_EQ(Theme->GenerateResourceID(c.Class), c.Expected);
    }
}

// Starting the units makes the skin's menu class the global one. Menus and hints then share the
// style collections of the active theme, so a later colour change in the theme shows in a menu
// that already exists.
TEST_F(TPYXSkinThemeTest, PopupMenusOfTheSkinFollowTheThemesMenuStyle)
{
    EXPECT_EQ(PopupMenuClass, TPYXPopupMenu::StaticClass());
    Fill(Theme);
    SetActiveSkinTheme(Theme);
    TPtr<TNUXPopupMenu> menu(CreateSkinPopupMenu(nullptr));
    ASSERT_TRUE(menu->InheritsFrom(TPYXPopupMenu::StaticClass()));
    EXPECT_EQ(menu->Style()->Collection(), Theme->StyleMenu()->StyleCollection());
    EXPECT_EQ(menu->Images(), Theme->MenuIconsList()->Get(96));
    // The menu's resources show the theme style's, and follow its changes.
    EXPECT_EQ(menu->Style()->ColorBorder1()->Value(), AlphaColorFromColor(TColor(0x336699), 255));
    Theme->StyleMenu()->ColorBorder1()->SetValue(TAlphaColor(0xFF00FF00));
    EXPECT_EQ(menu->Style()->ColorBorder1()->Value(), TAlphaColor(0xFF00FF00));
    // A DPI change takes the image list of that DPI.
    menu->ScaleFactor()->Assign(3, 2);
    EXPECT_EQ(menu->Images(), Theme->MenuIconsList()->Get(144));

    TPtr<TPYXSkinHintWindow> hint(New<TPYXSkinHintWindow>(nullptr));
    EXPECT_EQ(hint->Style()->Collection(), Theme->StyleHint()->StyleCollection());
    EXPECT_EQ(hint->Style()->ColorText()->Value(), TAlphaColor(0xFF405060));
    // Hint and menu are tied to the theme's styles, so both go before the theme is freed and the
    // units stop.
    hint.reset();
    menu.reset();
    SetActiveSkinTheme(nullptr);
    FreeAndNil(Theme);
    StopUnits();
    // Stopping the units has to put the standard menu class back, or code running later would
    // create skin menus.
    EXPECT_EQ(PopupMenuClass, TNUXPopupMenu::StaticClass());
}

// The nearest source wins and a tie goes to the lower one: 120 is 24 from both 96 and 144 and
// takes 96, while 121 takes 144. The middle of 144 and 192 is 168, so 170 takes 192. Values
// outside the range get the first or last list.
TEST_F(TPYXSkinThemeTest, ImageListsAreTakenByTheNearestDpi)
{
    TPYXImageListCollection lists;
    EXPECT_EQ(lists.Get(96), nullptr);
    TNUXSkinImageSet set;
    AddImage(&set, 32, 16, 2, 96, 1);
    AddImage(&set, 48, 24, 2, 144, 2);
    AddImage(&set, 64, 32, 2, 192, 3);
    lists.Import(&set);
    ASSERT_EQ(lists.Count(), 3);
    const std::pair<Integer, Integer> cases[] = {{72, 96}, {96, 96}, {120, 96}, {121, 144}, {170, 192}, {480, 192}};
    for (auto [dpi, source] : cases)
        EXPECT_EQ(lists.Get(dpi)->SourceDPI(), source) << dpi;
    // The image of 48 by 24 holds two frames, so each list entry is 48 / 2 = 24 wide.
    EXPECT_EQ(lists.Get(144)->Width(), 24);
    EXPECT_EQ(lists.Get(144)->Count(), 2);
}

// A frame that can't be had, from an empty set or with an index past the end, leaves the icon
// empty and raises no error. A valid frame has the width of one frame, 32 / 2 = 16.
TEST_F(TPYXSkinThemeTest, TrayIconsAreFramesOfTheTraySet)
{
    TIcon icon;
    Theme->GetTrayIcon(0, &icon);
    EXPECT_TRUE(icon.Empty()); // nothing to take
    AddImage(Theme->TrayIcons(), 32, 16, 2, 96, 3);
    Theme->GetTrayIcon(5, &icon);
    EXPECT_TRUE(icon.Empty());
    Theme->GetTrayIcon(1, &icon);
    EXPECT_FALSE(icon.Empty());
    EXPECT_EQ(icon.Width(), 16);
}

TEST(PYXCustomLocalizations, FilesAreKeptAsLanguageFilesWithADefault)
{
    TPYXCustomLocalizations localizations;
    EXPECT_TRUE(localizations.DefaultLanguage().empty());
    // The given extension is replaced by the one for language files, and the lookup ignores case,
    // so deutsch.LNG finds what was added as Deutsch.txt.
    TNUXIniFile* file = localizations.Add(u"Deutsch.txt");
    EXPECT_EQ(localizations.Find(u"deutsch.LNG"), file);
    TNUXIniFile* found = nullptr;
    // Neither the current language nor a default has a file yet, so there is nothing to fall back
    // on.
    EXPECT_FALSE(localizations.GetActual(found));
    // Clear does more than empty the list: it also sets the default language, which was blank in
    // the new object.
    localizations.Clear();
    EXPECT_EQ(localizations.DefaultLanguage(), u"English.lng");
    EXPECT_EQ(localizations.Count(), 0);
    TNUXIniFile* english = localizations.Add(u"English");
    // The current language has no skin file: the default one answers.
    ASSERT_TRUE(localizations.GetActual(found));
    EXPECT_EQ(found, english);
}

// The source literal holds a backslash and the letter n as two characters, and each such pair
// becomes CR and LF. Text without the pair passes through unchanged.
TEST(PYXCustomTexts, BackslashNBecomesALineBreak)
{
    EXPECT_EQ(ExpandSkinCustomText(u"One\\nTwo\\n"), u"One\r\nTwo\r\n");
    EXPECT_EQ(ExpandSkinCustomText(u"Plain"), u"Plain");
}

// The plain TComponent in the list doesn't implement the configuration interface and must be
// passed over in both directions without an error.
TEST(PYXCustomProviders, OnlyConfigurableProvidersAreAsked)
{
    TPYXCustomProviders providers;
    auto* provider = New<TThemeTestProvider>(nullptr);
    provider->SetName(u"Weather");
    providers.Add(provider);
    providers.Add(New<TComponent>(nullptr));
    TNUXIniFile ini;
    providers.ConfigSave(&ini);
    EXPECT_EQ(ini.ReadString(u"custom", u"Weather", u""), u"saved");
    // Loaded is empty until now, so the value can only have come through the ini, under the
    // provider's name.
    providers.ConfigLoad(&ini);
    EXPECT_EQ(provider->Loaded, u"saved");
}
} // namespace
