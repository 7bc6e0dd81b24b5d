// A whole skin on the headless desktop: two scenes beside the main one (one
// pinned to it, one docked into its dock site), a container of a button and
// a slider, a tabbed group of two pages. Built, saved into a version 6
// package, read back and loaded into live windows, where a click on the
// button reaches its action; saving again gives the same documents and
// images. Dragging the floating scene over the main one previews its dock
// site.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/classes/Units.h"
#include "tests/platform/vcl/FormTestSupport.h"
#include "tests/support/TestData.h"
#include "tests/version3/SkinEngine/PYX.ControlsTestSupport.h"
#include "tests/version3/SkinEngine/PYX.SceneTestSupport.h"
#include "tests/version3/SkinEngine/PYX.SkinsTestSupport.h"
#include "version3/Controls/NUX.Controls.h"
#include "version3/NUX/NUX.Classes.Links.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/NUX/NUX.Threading.h"
#include "version3/SkinEngine/PYX.Controls.Animation.h"
#include "version3/SkinEngine/PYX.Controls.Buttons.h"
#include "version3/SkinEngine/PYX.Controls.Sliders.h"
#include "version3/SkinEngine/PYX.Layout.Container.h"
#include "version3/SkinEngine/PYX.Layout.DockSite.h"
#include "version3/SkinEngine/PYX.Manager.h"
#include "version3/SkinEngine/PYX.Scene.Controller.h"
#include "version3/SkinEngine/PYX.Scene.DragImage.h"
#include "version3/SkinEngine/PYX.Scene.FormsDragging.h"
#include "version3/SkinEngine/PYX.Scene.h"
#include "version3/SkinEngine/PYX.Skins.h"
#include "version3/SkinEngine/PYX.Skins.v350.h"

namespace v3 {
namespace {

using v3test::ReadFileBytes;
using v3test::SetFile;
using v3test::StreamBytes;

// A node with its attributes in name order, then its text and children.
std::string Normalized(TNUXXMLNode* ANode)
{
    std::map<std::string, std::string> attributes;
    for (Integer i = 0; i < ANode->Attributes()->Count(); ++i) {
        TNUXXMLAttribute* a = ANode->Attributes()->Items(i);
        attributes[std::string(a->Name)] = StringToUtf8(a->Value);
    }
    std::string text = "<" + std::string(ANode->Name);
    for (const auto& [name, value] : attributes)
        text += " " + name + "=\"" + value + "\"";
    text += ">" + StringToUtf8(ANode->Text());
    for (Integer i = 0; i < ANode->Count(); ++i)
        text += Normalized(ANode->Nodes(i));
    return text + "</>";
}

// Every ".xml" file normalized, every other file's bytes, by name.
std::map<std::string, std::string> Contents(TPYXSkin& ASkin)
{
    std::map<std::string, std::string> contents;
    for (Integer i = 0; i < ASkin.GetFiles()->Count(); ++i) {
        TPYXSkinFile* file = ASkin.GetFiles()->GetItem(i);
        const std::string name = StringToUtf8(file->Name());
        if (name.ends_with(".xml")) {
            TNUXXMLDocument document;
            file->GetData()->SetPosition(0);
            document.LoadFromStream(file->GetData());
            contents[name] = Normalized(&document);
        } else {
            contents[name] = StreamBytes(*file->GetData());
        }
    }
    return contents;
}

class PYXSceneTest : public THostFormTest {
protected:
    void SetUp() override
    {
        THostFormTest::SetUp();
        StartUnits({&NUXClassesLinksUnit, &NUXThreadingUnit, &NUXGraphicsUnit, &NUXControlsUnit, &PYXSkinsUnit,
                    &PYXSkinsV350Unit, &PYXBindingUnit, &PYXLayoutUnit, &PYXControlsUnit, &PYXFormsPlacementUnit,
                    &PYXSceneControllerUnit, &PYXManagerUnit});
        Manager = SkinEngineManager();
        Player = New<TFakeProvider>(nullptr);
        Player->SetName(u"Player");
    }
    void TearDown() override
    {
        Manager->UnloadSkin();
        Free(Player);
        THostFormTest::TearDown();
    }

    // The test skin shown, Eq floating apart from Main and pressed on its body;
    // the site in Main that takes Eq.
    TPYXLayoutDockSite* PressEqApartFromMain()
    {
        BuildTestSkin(Player);
        TPYXForm* main = Manager->FindForm(u"Main");
        TPYXForm* eq = Manager->FindForm(u"Eq");
        main->SetBounds(100, 100, 400, 200);
        main->Show();
        eq->SetBounds(900, 500, 120, 80);
        eq->Show();
        Pump();
        MoveTo({960, 560}); // on Eq's body, clear of its slider
        Headless().PressButton();
        Pump();
        TPYXLayoutCustomItem* item;
        return Manager->FindLayoutItem(u"EqSite", item) ? static_cast<TPYXLayoutDockSite*>(item) : nullptr;
    }

    static void MoveAlong(std::initializer_list<TPoint> APoints)
    {
        for (const TPoint& P : APoints) {
            MoveTo(P);
            Pump();
        }
    }

    TPYXManager* Manager = nullptr;
    TFakeProvider* Player = nullptr;
};

TEST_F(PYXSceneTest, ASkinRunsFromItsPackageAndSavesTheSame)
{
    BuildTestSkin(Player);
    const std::string package = SaveTestPackage();
    Manager->UnloadSkin();
    ASSERT_EQ(Manager->CustomForms()->Count(), 0);

    TPYXSkin skin;
    ASSERT_TRUE(ReadTestPackage(package, skin));
    Manager->LoadSkin(&skin);
    PumpPending();

    TPYXScene* main = dynamic_cast<TPYXScene*>(Manager->FindForm(u"Main"));
    TPYXScene* list = dynamic_cast<TPYXScene*>(Manager->FindForm(u"List"));
    TPYXScene* eq = dynamic_cast<TPYXScene*>(Manager->FindForm(u"Eq"));
    ASSERT_TRUE(main && list && eq);
    EXPECT_EQ(list->MasterForm(), main);
    EXPECT_TRUE(list->GetPlacement()->PinnedToMaster()->Pinned());

    TPYXLayoutCustomItem* item;
    ASSERT_TRUE(Manager->FindLayoutItem(u"EqSite", item));
    EXPECT_EQ(static_cast<TPYXLayoutDockSite*>(item)->Form(), eq);
    ASSERT_TRUE(Manager->FindLayoutItem(u"Tabs", item));
    EXPECT_EQ(static_cast<TPYXLayoutTabbedGroup*>(item)->PageCount(), 2);
    ASSERT_TRUE(Manager->FindLayoutItem(u"Body", item));
    auto* body = static_cast<TPYXLayoutContainer*>(item);
    ASSERT_EQ(body->ControlCount(), 2);
    EXPECT_TRUE(dynamic_cast<TPYXButton*>(body->GetControl(0)));
    EXPECT_TRUE(dynamic_cast<TPYXSliderHorizontal*>(body->GetControl(1)));

    // A click on the button, as a person makes it.
    main->SetBounds(100, 100, 400, 200);
    main->Show();
    Pump();
    TWinControl* site;
    ASSERT_TRUE(Manager->FindDockSite(eq, site));
    EXPECT_EQ(site, main);
    eq->DockToDockSite(site);
    Pump();
    EXPECT_TRUE(eq->IsDocked());
    // Grown past the layout's minimum, the body takes what the sides leave.
    EXPECT_EQ(body->Bounds(), (TRect{0, 0, main->ClientWidth() - 60, main->ClientHeight() - 40}));
    const TPoint at = main->ClientToScreen(TPoint{body->Bounds().Left + 20, body->Bounds().Top + 20});
    const POINT play{at.X, at.Y};
    Headless().MoveMouse(play);
    Pump();
    Headless().Click(play);
    Pump();
    EXPECT_EQ(Player->Action->Executed, 1);

    // What the running skin saves reads back into a skin that saves the same.
    TPYXSkin saved, reloaded;
    ASSERT_TRUE(ReadTestPackage(SaveTestPackage(), saved));
    Manager->UnloadSkin();
    Manager->LoadSkin(&saved);
    PumpPending();
    ASSERT_TRUE(ReadTestPackage(SaveTestPackage(), reloaded));
    const auto before = Contents(saved), after = Contents(reloaded);
    std::vector<std::string> names, differing;
    for (const auto& [name, content] : before) {
        names.push_back(name);
        if (!after.contains(name) || after.at(name) != content)
            differing.push_back(name);
    }
    EXPECT_EQ(after.size(), before.size());
    EXPECT_TRUE(differing.empty()) << testing::PrintToString(differing);
    EXPECT_NE(std::find(names.begin(), names.end(), "Play.Skin.raviv"), names.end()) << "the button's image is kept";
}

// The fuzz corpus's skin whose dock sites make a cycle: Main's site "Self"
// names Main, "ToList" names List, and List's "Back" names Main again. The
// sites that would close a cycle stay empty, and the skin lays out, docks
// and paints.
// What a load leaves in each form's layer is what painting all of it again
// gives: the master and the form pinned to it, both shown by the load or,
// left hidden by it, shown after.
TEST_F(PYXSceneTest, AReloadLeavesEveryLayerAsAFullRepaintDoes)
{
    BuildTestSkin(Player);
    const std::string package = SaveTestPackage();
    for (bool shownByTheLoad : {true, false}) {
        SCOPED_TRACE(shownByTheLoad ? "shown by the load" : "shown after it");
        Manager->UnloadSkin();
        Manager->LayoutStore()->Clear();
        TPYXSkin skin;
        ASSERT_TRUE(ReadTestPackage(package, skin));
        Manager->LoadSkin(&skin);
        auto* main = static_cast<TPYXScene*>(Manager->FindForm(u"Main"));
        main->SetBounds(100, 100, 400, 200);
        main->GetPlacement()->StoreNormalBounds();
        main->SetUserVisible(shownByTheLoad);
        Pump();
        Manager->LoadSkin(&skin);
        PumpPending();

        main = static_cast<TPYXScene*>(Manager->FindForm(u"Main"));
        TPYXForm* list = Manager->FindForm(u"List");
        ASSERT_EQ(main->Visible(), shownByTheLoad);
        ASSERT_EQ(list->Visible(), shownByTheLoad);
        if (!shownByTheLoad) {
            main->Show();
            Pump();
            ASSERT_TRUE(list->Visible());
        }
        for (TPYXForm* form : {static_cast<TPYXForm*>(main), list}) {
            SCOPED_TRACE(testing::PrintToString(form->Name()));
            TNUXAlphaLayer* layer = form->Layer();
            ASSERT_EQ(layer->Width(), form->ClientWidth());
            ASSERT_EQ(layer->Height(), form->ClientHeight());
            const std::vector<TRGBQuad> loaded(layer->Bits(), layer->Bits() + layer->PixelCount());
            form->UpdateLayer(true);
            const std::vector<TRGBQuad> repainted(layer->Bits(), layer->Bits() + layer->PixelCount());
            EXPECT_TRUE(std::equal(loaded.begin(), loaded.end(), repainted.begin(), repainted.end(),
                                   [](const TRGBQuad& a, const TRGBQuad& b) {
                                       return a.rgbBlue == b.rgbBlue && a.rgbGreen == b.rgbGreen &&
                                              a.rgbRed == b.rgbRed && a.rgbReserved == b.rgbReserved;
                                   }));
            EXPECT_NE(std::count_if(loaded.begin(), loaded.end(),
                                    [](const TRGBQuad& p) { return p.rgbReserved == 255; }),
                      0)
                << "the body is painted";
        }
    }
}

TEST_F(PYXSceneTest, DockSitesThatWouldHostTheirOwnSceneStayEmpty)
{
    const std::string input = ReadFileBytes(SourceFolder() + "/fuzz/corpus/v3_skin_load/dock_cycle.bin");
    ASSERT_FALSE(input.empty());
    TPYXSkin skin;
    std::string_view rest(input);
    for (const char16_t* name : {u"Schema.xml", u"Main.xml", u"List.xml"}) {
        const size_t end = rest.find('\0');
        SetFile(skin, name, std::string(rest.substr(0, end)));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    Manager->LoadSkin(&skin);
    PumpPending();

    TPYXScene* main = dynamic_cast<TPYXScene*>(Manager->FindForm(u"Main"));
    TPYXScene* list = dynamic_cast<TPYXScene*>(Manager->FindForm(u"List"));
    ASSERT_TRUE(main && list);
    const auto site = [this](const UnicodeString& AName) {
        TPYXLayoutCustomItem* item = nullptr;
        return Manager->FindLayoutItem(AName, item) ? static_cast<TPYXLayoutDockSite*>(item) : nullptr;
    };
    ASSERT_TRUE(site(u"Self") && site(u"ToList") && site(u"Back"));
    EXPECT_EQ(site(u"Self")->Form(), nullptr);
    EXPECT_EQ(site(u"ToList")->Form(), list);
    EXPECT_EQ(site(u"Back")->Form(), nullptr);
    site(u"Self")->SetControlName(u"Main");
    EXPECT_EQ(site(u"Self")->Form(), nullptr) << "named again later, still refused";

    main->SetBounds(100, 100, 300, 200);
    main->Show();
    list->DockToDockSite(main);
    Pump();
    EXPECT_TRUE(list->IsDocked());
    EXPECT_TRUE(site(u"ToList")->Visible());
    TPYXConstraints constraints;
    main->GetConstraints(constraints);
    EXPECT_EQ(constraints.MinWidth, 40);
    main->Repaint();
    Pump();
}

// Eq dragged by its body over Main: Main's site for it shows its preview
// where Eq would go, the preview ends when the pointer leaves Main and
// again at the drop, which docks Eq into the site.
TEST_F(PYXSceneTest, AFormDraggedOverADockSitePreviewsItUntilItLeavesOrDrops)
{
    TPYXLayoutDockSite* site = PressEqApartFromMain();
    ASSERT_NE(site, nullptr);
    TPYXForm* eq = Manager->FindForm(u"Eq");
    MoveAlong({{900, 500}, {600, 300}, {300, 200}});
    auto* dragger = dynamic_cast<TPYXFormCustomDragger*>(eq->Dragger());
    ASSERT_NE(dragger, nullptr);
    EXPECT_EQ(dragger->DockSite(), site);
    EXPECT_TRUE(site->DockPreview());
    EXPECT_TRUE(site->Visible()) << "the preview gives the site its place";
    TRect expected;
    site->GetScreenBounds(expected);
    EXPECT_EQ(expected, Rect(440, 100, 500, 260)) << "Main's right 60 pixels above the tabbed group";
    ASSERT_TRUE(dragger->DragImage()->ImageShown());
    EXPECT_EQ(dragger->DragImage()->BoundsRect(), expected);

    MoveAlong({{800, 700}}); // off Main
    EXPECT_EQ(dragger->DockSite(), nullptr);
    EXPECT_FALSE(site->DockPreview());
    EXPECT_FALSE(site->Visible());
    EXPECT_FALSE(dragger->DragImage()->ImageShown());

    MoveAlong({{300, 200}});
    EXPECT_TRUE(site->DockPreview());
    Headless().ReleaseButton();
    Pump();
    EXPECT_EQ(eq->Dragger(), nullptr);
    EXPECT_FALSE(site->DockPreview());
    EXPECT_TRUE(eq->IsDocked());
    EXPECT_TRUE(site->Visible()) << "now for the docked form";
}

TEST_F(PYXSceneTest, AHostFreedDuringItsDockPreviewIsLeftAlone)
{
    TPYXLayoutDockSite* site = PressEqApartFromMain();
    ASSERT_NE(site, nullptr);
    MoveAlong({{900, 500}, {600, 300}, {300, 200}});
    ASSERT_TRUE(site->DockPreview());
    // The host goes first, with its layout and the site.
    Free(Manager->FindForm(u"Main"));
    Headless().ReleaseButton();
    Pump();
    EXPECT_EQ(Manager->FindForm(u"Main"), nullptr);
    EXPECT_FALSE(Manager->FindForm(u"Eq")->IsDocked());
}

} // namespace
} // namespace v3
