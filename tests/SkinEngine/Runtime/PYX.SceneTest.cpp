// Scenes and dock sites on the headless desktop: the layout painted into the
// window, the size limits that follow the layout, the binding services, the
// placement in the schema and docking one scene into another.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ranges>

#include "NUX/UI/NUX.Utils.Desktop.h"
#include "SkinEngine/Runtime/PYX.Layout.Container.h"
#include "SkinEngine/Runtime/PYX.Layout.DockSite.h"
#include "SkinEngine/Runtime/PYX.Scene.Controller.h"
#include "SkinEngine/Runtime/PYX.Scene.Host.h"
#include "SkinEngine/Runtime/PYX.Scene.h"
#include "platform/vcl/Graphics.h"
#include "tests/NUX/UI/UITestSupport.h"
#include "tests/SkinEngine/Runtime/PYX.SceneHostTestSupport.h"

namespace {

// The fixture owns the scenes: MakeScene lists them and TearDown frees what is still listed. A
// test that frees a scene itself has to take it off the list, or it would be freed twice.
class PYXSceneTest : public TNUXUITest {
protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        StartUnits({&NUXUtilsDesktopUnit, &NUXObjectLinksUnit, &PYXBindingUnit, &PYXLayoutUnit, &PYXSceneUnit,
                    &PYXLayoutDockSiteUnit, &PYXSceneControllerUnit});
    }
    void TearDown() override
    {
        // Last made goes first, so a child scene goes before the host scene made ahead of it, and
        // both before the base fixture is torn down.
        for (auto it = Scenes.rbegin(); it != Scenes.rend(); ++it)
            Free(*it);
        Scenes.clear();
        TNUXUITest::TearDown();
    }
    // The scene has no owner and starts hidden, so a test can build its layout before showing it.
    // With the layout's auto size off, the window keeps the given rectangle as long as the
    // layout's minimum fits in it.
    TPYXScene* MakeScene(const UnicodeString& AName, const TRect& R)
    {
        auto* scene = New<TPYXScene>(nullptr, 0);
        scene->SetName(AName);
        scene->SetBoundsRect(R);
        scene->Layout()->SetAutoSize(false);
        Scenes.push_back(scene);
        return scene;
    }
    // Colours are 0xAARRGGBB and not premultiplied. The order of calls matters to the layout: an
    // item aligned to a side is added before the laClient item that takes the rest.
    static TPYXLayoutTexture* AddTexture(TPYXLayoutCustomItem* AParent, TPYXLayoutAlignment AAlign, TSize AMin,
                                         TAlphaColor AColor)
    {
        auto* item = New<TPYXLayoutTexture>(nullptr);
        item->SetAlignment(AAlign);
        item->SizeMinimal()->SetValue(AMin);
        item->SetAutoSize(false);
        item->Color()->SetValue(AColor);
        item->SetParent(AParent);
        return item;
    }

    std::vector<TPYXScene*> Scenes;
};

TEST_F(PYXSceneTest, PaintsItsLayoutAndTakesItsSizeLimits)
{
    TPYXScene* scene = MakeScene(u"Main", {100, 100, 300, 250});
    AddTexture(scene->Layout(), laLeft, {50, 80}, 0xFFFF0000);
    AddTexture(scene->Layout(), laClient, {30, 0}, 0xFF0000FF);
    scene->SetVisible(true);
    Pump();
    // The items stand side by side, so their minimal widths add up, 50 + 30 = 80, while the height
    // is the larger of 80 and 0.
    EXPECT_EQ(scene->Constraints()->MinWidth(), 80);
    EXPECT_EQ(scene->Constraints()->MinHeight(), 80);
    EXPECT_EQ(scene->Width(), 200) << "the previous size stays above the minimum";
    const TImageData image = Headless().WindowImage(scene->Handle());
    ASSERT_EQ(image.Width, 200);
    // Row 10 is read at x = 10, within the left texture's 50 pixels, and at x = 150, within the
    // client texture.
    EXPECT_EQ(image.Row(10)[10] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(image.Row(10)[150] & 0xFFFFFF, 0x0000FFu);

    // The minimum becomes 250 + 30 = 280, more than the 200 the window has, so the window has to
    // grow.
    scene->Layout()->GetItem(0)->SizeMinimal()->SetValue(TSize{250, 80});
    Pump();
    EXPECT_EQ(scene->Width(), 280) << "a larger minimum grows the window";
}

TEST_F(PYXSceneTest, TheBackgroundIsCachedOnlyOnceAPartRepaintsAndRepaintsAsTheWholeScenePainted)
{
    // Both colours are translucent on purpose: painting one over its own old pixels would raise
    // the alpha, 0x80 over 0x80 giving about 0xC0, so a part repainted without restoring what lay
    // there would differ from the whole.
    TPYXScene* scene = MakeScene(u"Main", {100, 100, 300, 250});
    TPYXLayoutTexture* left = AddTexture(scene->Layout(), laLeft, {50, 80}, 0x80FF0000);
    AddTexture(scene->Layout(), laClient, {30, 0}, 0xC00000FF);
    scene->SetVisible(true);
    Pump();
    scene->UpdateLayer(true);
    TNUXCacheLayer* cache = scene->Layout()->BackgroundCache();
    EXPECT_TRUE(cache->Empty()) << "a paint of the whole scene needs no cache";
    TRGBColors whole;
    // This copy of the full paint is the reference for the partial repaints below.
    ASSERT_TRUE(scene->Layer()->Clone(whole));
    const Integer width = scene->Layer()->Width();

    // Parts on both textures and across their edge, each from the cache.
    for (const TRect& part : {TRect{10, 10, 30, 30}, TRect{40, 20, 70, 60}, TRect{120, 5, 200, 150}}) {
        // The first part lies in the left texture, the second crosses the edge at x = 50, and the
        // third reaches the layer's right and bottom edges at 200 and 150.
        scene->Invalidate(part, true);
        EXPECT_FALSE(cache->Empty());
        TRGBColors pixels;
        ASSERT_TRUE(scene->Layer()->Clone(pixels));
        EXPECT_EQ(pixels, whole) << "after the part " << part.Left << "," << part.Top;
    }

    // A change of the layout marks the cache: the next part shows it.
    left->SizeMinimal()->SetValue(TSize{70, 80});
    // The minimum is now 70 + 30 = 100, still below the window's 200, so the window keeps its size
    // and the width read above still indexes the new pixels.
    Pump();
    scene->Invalidate(TRect{55, 5, 65, 15}, true);
    TRGBColors changed;
    ASSERT_TRUE(scene->Layer()->Clone(changed));
    // Pixel (60, 10) belonged to the client texture while the left one was 50 wide and belongs to
    // the left one at 70. Premultiplied, its full red at alpha 0x80 is stored as 0x80; any blue
    // would come from a stale cache.
    const TRGBQuad q = changed[size_t(10 * width + 60)];
    EXPECT_EQ(q.rgbRed, 0x80) << "the left texture, half covering, reaches further";
    EXPECT_EQ(q.rgbBlue, 0);
}

TEST_F(PYXSceneTest, ATextureItemsColourChangedShowsOnTheWindow)
{
    TPYXScene* scene = MakeScene(u"Main", {100, 100, 300, 250});
    TPYXLayoutTexture* left = AddTexture(scene->Layout(), laLeft, {50, 80}, 0xFFFF0000);
    AddTexture(scene->Layout(), laClient, {30, 0}, 0xFF0000FF);
    scene->SetVisible(true);
    Pump();
    scene->Invalidate(TRect{10, 10, 30, 30}, true); // the background is cached from now on

    // The layout's sizes stay as they are, so the colour alone has to mark the cached background
    // as out of date; otherwise the old red would stay at x = 10.
    left->Color()->SetValue(0xFF00FF00);
    Pump();
    const TImageData image = Headless().WindowImage(scene->Handle());
    EXPECT_EQ(image.Row(10)[10] & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(image.Row(10)[150] & 0xFFFFFF, 0x0000FFu);
}

TEST_F(PYXSceneTest, ARepaintOverOldPixelsGivesTheClearedLayersPixels)
{
    // Half-transparent over its left half: a background that lets through.
    TBitmap halfClear;
    // Four bytes a pixel are needed before the rows are written through a uint32_t pointer below.
    halfClear.SetPixelFormat(pf32bit);
    halfClear.SetSize(20, 20);
    for (Integer y = 0; y < 20; ++y)
        for (Integer x = 0; x < 20; ++x)
            static_cast<uint32_t*>(halfClear.ScanLine(y))[x] = x < 10 ? 0x80400000u : 0xFF00FF00u;
    // Build fills the layout of a fresh scene. It is a std::function because one case captures
    // halfClear, which therefore has to outlive the list.
    struct TCase {
        const char* Name;
        std::function<void(TPYXLayout*)> Build;
    };
    // The cases differ in how much of the form gets an opaque fill. Where a pixel is covered by
    // half or not at all, whatever the layer held before would show in the result unless it is
    // cleared.
    const TCase cases[] = {
        {"two opaque colours tiling the form",
         [](TPYXLayout* L) {
             // The first texture takes the top 48 rows and the second the rest, so together they
             // leave no gap.
             AddTexture(L, laTop, {0, 48}, 0xFF2B3A4A);
             AddTexture(L, laClient, {10, 10}, 0xFF1B232C);
         }},
        {"a half-transparent colour", [](TPYXLayout* L) { AddTexture(L, laClient, {10, 10}, 0x80FF0000); }},
        {"an opaque colour over a part",
         [](TPYXLayout* L) {
             // Opaque red covers the first 60 columns; the client texture's alpha is 0, so old
             // pixels would remain to the right of them.
             AddTexture(L, laLeft, {60, 0}, 0xFFFF0000);
             AddTexture(L, laClient, {10, 10}, 0x00000000);
         }},
        {"an image with alpha and no colour",
         [&](TPYXLayout* L) { AddTexture(L, laClient, {10, 10}, TAlphaColorDefault)->Texture()->ImportFromImage(&halfClear, 96); }},
        {"a half-transparent colour under an opaque one",
         [](TPYXLayout* L) {
             // The top 30 rows are half covered and the rows below opaque, so one scene holds both
             // kinds of area.
             AddTexture(L, laTop, {0, 30}, 0x80FF0000);
             AddTexture(L, laClient, {10, 10}, 0xFF0000FF);
         }},
        {"an opaque item that does not clip, under a later fill",
         [](TPYXLayout* L) {
             AddTexture(L, laTop, {0, 30}, 0xFF00FF00)->SetClipChildren(false);
             AddTexture(L, laClient, {10, 10}, 0x800000FF);
         }},
    };
    Integer width = 340; // a size of its own: no other layer's memory
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The six cases get widths 341 to 346, all 200 high.
        TPYXScene* scene = MakeScene(u"Main", {100, 100, 100 + ++width, 300});
        c.Build(scene->Layout());
        scene->SetVisible(true);
        Pump();
        TNUXAlphaLayer* layer = scene->Layer();
        ASSERT_FALSE(layer->Empty());
        // Blue 9, green 99, red 199 at alpha 77: a premultiplied colour cannot exceed its alpha,
        // so a pixel left over from this fill cannot pass for a painted one.
        auto oldPixels = [&] { std::fill(layer->Colors(), layer->Colors() + layer->Pixels(), TRGBQuad{9, 99, 199, 77}); };
        auto pixels = [](const TNUXAlphaLayer& ALayer) {
            TRGBColors colors;
            EXPECT_TRUE(ALayer.Clone(colors));
            return colors;
        };
        // Counts the pixels that differ. With unequal sizes it returns the larger one, which is
        // above 0, so such a pair cannot pass as equal.
        auto differing = [](const TRGBColors& A, const TRGBColors& B) {
            if (A.size() != B.size())
                return std::max(A.size(), B.size());
            return size_t(std::ranges::count_if(std::views::iota(size_t(0), A.size()), [&](size_t i) { return !(A[i] == B[i]); }));
        };
        // A forced repaint of the layer, then a layer made again in memory
        // that held another.
        oldPixels();
        scene->UpdateLayer(true);
        const TRGBColors repainted = pixels(*layer);
        oldPixels();
        // The pattern is written just before the memory is given back, so a new layer that gets
        // the same block again starts out with those pixels.
        scene->ReleaseLayerMemory();
        scene->UpdateLayer(true);
        const TRGBColors remade = pixels(*scene->Layer());

        // The reference is a separate layer of the same size that the pattern was not written to,
        // painted by the scene through PaintTo.
        TNUXAlphaLayer cleared(layer->ClientRect());
        scene->PaintTo(cleared.Canvas());
        const TRGBColors expected = pixels(cleared);
        EXPECT_EQ(differing(repainted, expected), 0u) << "pixels differ after the forced repaint";
        EXPECT_EQ(differing(remade, expected), 0u) << "pixels differ in the layer made again";
        // Freed and taken off the list, so TearDown does not free it again and the next case can
        // use the name again. If the ASSERT above fails, the scene stays listed and TearDown frees
        // it.
        Free(scene);
        Scenes.pop_back();
    }
}

TEST_F(PYXSceneTest, DisplayNameFallsBackToTheName)
{
    TPYXScene* scene = MakeScene(u"Playlist", {0, 0, 100, 100});
    EXPECT_EQ(scene->ActualDisplayName(), u"Playlist");
    // The literal holds a backslash and the letter n, not a line break; ActualDisplayName turns
    // the two characters into CR and LF.
    scene->SetDisplayName(u"Play\\nlist");
    EXPECT_EQ(scene->ActualDisplayName(), u"Play\r\nlist");
}

TEST_F(PYXSceneTest, BindingServicesAnswerTheFormsState)
{
    TPYXScene* scene = MakeScene(u"Main", {0, 0, 100, 100});
    TComPtr<IPYXBindingServiceDataInteger> port;
    ASSERT_TRUE(scene->BindingProvider()->GetService(u"MasterPort", port));
    EXPECT_EQ(port->DataGetAsInteger(), 0) << "not pinned";

    TComPtr<IPYXBindingServiceDataBoolean> visible;
    TComPtr<IPYXBindingServiceAction> toggle;
    // One service name answers through several interfaces: here Visible gives its state as a
    // Boolean and its toggle as an action.
    ASSERT_TRUE(scene->BindingProvider()->GetService(u"Visible", visible));
    ASSERT_TRUE(scene->BindingProvider()->GetService(u"Visible", toggle));
    EXPECT_FALSE(visible->DataGetAsBoolean());
    toggle->Execute();
    EXPECT_TRUE(scene->Visible());

    TComPtr<IPYXBindingServiceAccessibility> pin;
    ASSERT_TRUE(scene->BindingProvider()->GetService(u"Pin", pin));
    EXPECT_FALSE(pin->IsAccessible()) << "not a toolbar";
    TComPtr<IPYXBindingServiceAction> pinAction;
    ASSERT_TRUE(scene->BindingProvider()->GetService(u"Pin", pinAction));
    TPYXFormPlacementToolBar* toolbar = scene->Placement()->ToolBar();
    // Activating the toolbar placement is what makes the same Pin service accessible; the
    // interface fetched before sees the change.
    toolbar->Activate(TPYXToolbarZone::Create(0, tpTop));
    EXPECT_TRUE(pin->IsAccessible());
    // Pin swaps fixed and auto-hide, and takes a floating toolbar to fixed, so the action is not a
    // plain two-way switch.
    for (auto [from, to] : {std::pair{tbmFixed, tbmAutoHide}, {tbmAutoHide, tbmFixed}, {tbmFloat, tbmFixed}}) {
        toolbar->SetMode(from);
        pinAction->Execute();
        EXPECT_EQ(toolbar->Mode(), to) << int(from);
    }
    toolbar->Deactivate();

    TComPtr<IPYXBindingServiceDataInteger> dpi;
    ASSERT_TRUE(scene->BindingProvider()->GetService(u"CurrentDPI", dpi));
    EXPECT_EQ(dpi->DataGetAsInteger(), 96);
}

TEST_F(PYXSceneTest, PlacementNodeStoresOnlyAPinnedPlacement)
{
    TPYXScene* scene = MakeScene(u"Child", {0, 0, 100, 100});
    const TPYXFormPlacementSchemaAdapter adapter;
    TPYXFormPlacement* placement = scene->Placement();
    TNUXXMLDocument document;
    TNUXXMLNode* root = document.Add("form");
    TNUXXMLNode* node = root->Add("Placement");
    // A value outside the ports has to load as not pinned, and the Save below must then write no
    // attribute at all.
    node->Attributes()->SetValueAsInteger("value", 4);
    adapter.Load(placement, node, nullptr);
    EXPECT_FALSE(placement->PinnedToMaster()->Pinned()) << "4 is no port";

    TNUXXMLNode* empty = root->Add("Saved");
    adapter.Save(placement, empty, nullptr, {});
    EXPECT_EQ(empty->Attributes()->Count(), 0);

    // The same node is loaded again, now with a valid port and margins, so the placement goes from
    // unpinned to pinned.
    node->Attributes()->SetValueAsInteger("value", 2);
    node->Attributes()->SetValueAsRect("margins", TRect{1, 2, 3, 4});
    adapter.Load(placement, node, nullptr);
    EXPECT_TRUE(placement->PinnedToMaster()->Pinned());
    EXPECT_EQ(placement->PinnedToMaster()->DefaultPort(), 2);
    EXPECT_EQ(placement->PinnedToMaster()->PortsExtend(), (TRect{1, 2, 3, 4}));
    // The node has no attribute for this, so it loads as false.
    EXPECT_FALSE(placement->PinnedToMaster()->PreventExceedScreenEdges());
    TNUXXMLNode* saved = root->Add("Saved");
    adapter.Save(placement, saved, nullptr, {});
    // The fallback -1 tells a missing attribute from a stored port.
    EXPECT_EQ(saved->Attributes()->GetValueAsInteger("value", -1), 2);
}

TEST_F(PYXSceneTest, ADockedSceneFollowsItsSiteAndLosesItsController)
{
    TPYXScene* host = MakeScene(u"Main", {100, 100, 400, 300});
    TPYXScene* child = MakeScene(u"Child", {500, 100, 600, 200});
    AddTexture(child->Layout(), laClient, {40, 30}, 0xFF00FF00);
    auto* site = New<TPYXLayoutDockSite>(nullptr);
    site->SetAlignment(laLeft);
    site->SetParent(host->Layout());
    // Added after the site, so the client texture takes the width the site leaves.
    AddTexture(host->Layout(), laClient, {10, 10}, 0xFF0000FF);
    site->ContentExtends()->SetValue(TRect{4, 4, 4, 4});
    // The site finds its scene by name; a name no scene bears leaves it without a control and
    // hidden.
    site->SetControlName(u"Nobody");
    EXPECT_EQ(site->Control(), nullptr);
    EXPECT_FALSE(site->Visible());

    site->SetControlName(u"Child");
    ASSERT_EQ(site->Control(), child);
    TComPtr<IPYXDockSite> found;
    ASSERT_TRUE(host->GetDockSite(child, found));
    host->SetVisible(true);
    child->SetVisible(true);
    Pump();
    // A controller belongs to a floating scene: docking takes it away and undocking gives one
    // back, as checked below.
    EXPECT_NE(child->Controller(), nullptr);
    EXPECT_FALSE(site->Visible()) << "floating";

    child->DockToDockSite(found.Get());
    Pump();
    EXPECT_TRUE(child->Docked());
    EXPECT_EQ(child->Controller(), nullptr);
    EXPECT_TRUE(site->Visible());
    // The child's minimum is 40 x 30 and the extends take 4 from each side: 40 - 8 = 32 and 30 - 8
    // = 22.
    EXPECT_EQ(site->SizeMinimal()->Value(), (TSize{32, 22})) << "the form's minimum less the extends";
    // The other way round, the docked window is larger than its site by the same 4 + 4 in each
    // direction.
    EXPECT_EQ(child->Width(), site->Width() + 8);
    EXPECT_EQ(child->Height(), site->Height() + 8);

    child->SetVisible(false);
    Pump();
    EXPECT_FALSE(site->Visible()) << "a hidden docked form hides its site";

    // The child is still hidden here; undocking does not depend on its being visible.
    child->UndockFromMasterDockSite();
    Pump();
    EXPECT_FALSE(child->Docked());
    EXPECT_NE(child->Controller(), nullptr);

    site->SetHighlighted(true);
    EXPECT_TRUE(site->Visible()) << "highlighted while floating";
    // The point lies inside the highlighted site, yet the site takes no hit while its scene
    // floats.
    EXPECT_FALSE(site->HitTestPoint(TPoint{site->Left() + 1, site->Top() + 1}));
}

TEST_F(PYXSceneTest, ADockedSceneTakesHitTestsAndIsBlackOutsideItsContentWithoutPerPixelMode)
{
    // The scenes go before the host that lists them.
    struct TRegionModeHost : TPYXTestSceneHost {
        explicit TRegionModeHost(std::vector<TPYXScene*>& AScenes) : Scenes(AScenes) {}
        // This body runs before the base destructor puts the previous host back, also when an
        // ASSERT leaves the test early. The emptied list leaves TearDown nothing to free.
        ~TRegionModeHost() override
        {
            for (auto it = Scenes.rbegin(); it != Scenes.rend(); ++it)
                Free(*it);
            Scenes.clear();
        }
        bool AllowPerPixelTransparency() override { return false; }
        std::vector<TPYXScene*>& Scenes;
    } regionMode(Scenes);
    // Both scenes are made after regionMode, so they live wholly under the host that refuses
    // per-pixel transparency.
    TPYXScene* host = MakeScene(u"Main", {100, 100, 400, 300});
    TPYXScene* child = MakeScene(u"Child", {500, 100, 600, 200});
    TPYXLayoutTexture* inner = AddTexture(child->Layout(), laClient, {40, 30}, 0xFF00FF00);
    // The top and left textures move the site 20 pixels from the host's corner in both directions,
    // so the hit test below has to convert the point for the docked scene.
    AddTexture(host->Layout(), laTop, {0, 20}, 0xFFFF0000);
    AddTexture(host->Layout(), laLeft, {20, 0}, 0xFFFF0000);
    auto* site = New<TPYXLayoutDockSite>(nullptr);
    site->SetAlignment(laLeft);
    site->SetParent(host->Layout());
    AddTexture(host->Layout(), laClient, {10, 10}, 0xFF0000FF);
    site->ContentExtends()->SetValue(TRect{4, 4, 4, 4});
    site->SetControlName(u"Child");
    host->SetVisible(true);
    child->SetVisible(true);
    Pump();
    TComPtr<IPYXDockSite> found;
    ASSERT_TRUE(host->GetDockSite(child, found));
    child->DockToDockSite(found.Get());
    Pump();
    // The docked window's own layer is read below, so it is painted now by force.
    child->UpdateLayer(true);
    Pump();

    TPYXHitTestInfo hit;
    hit.HitPoint = TPoint{site->Left() + 10, site->Top() + 10};
    host->Layout()->HitTest(hit);
    EXPECT_EQ(hit.HitObject, inner) << "the hit test goes on in the docked scene";
    // The host draws the docked scene within the site; the extends of the
    // docked window's own layer are black.
    TRGBColors pixels;
    ASSERT_TRUE(child->Layer()->Clone(pixels));
    const Integer width = child->Layer()->Width();
    ASSERT_EQ(width, child->Width());
    // Packs a pixel as 0xRRGGBB and leaves the alpha out, so the checks below compare colour
    // alone.
    auto rgb = [&](Integer X, Integer Y) {
        const TRGBQuad q = pixels[size_t(Y * width + X)];
        return (Cardinal(q.rgbRed) << 16) | (Cardinal(q.rgbGreen) << 8) | q.rgbBlue;
    };
    // Column 1 and column width - 2 lie in the 4-pixel extends at the left and right; (10, 10) is
    // past them, in the green content.
    EXPECT_EQ(rgb(1, 1), 0u);
    EXPECT_EQ(rgb(width - 2, 10), 0u);
    EXPECT_EQ(rgb(10, 10), 0x00FF00u) << "the content";
}

} // namespace
