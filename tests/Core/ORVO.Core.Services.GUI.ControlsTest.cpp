/*
 * Tests the image list and popup menu adapters that plug-ins use, down to drawn pixels and
 * reported coordinates. Adapters are created directly or fetched from the adapter map, then driven
 * through their interfaces while the native object or its owner is freed beneath them. After that
 * the adapters must keep answering with -1 or E_HANDLE. Menu items need more of the program, so a
 * second fixture starts further units and initializes the core before it creates a menu.
 */
#include "Core/ORVO.Core.Services.GUI.Controls.h"

#include <gtest/gtest.h>

#include "Core/ORVO.Core.Services.Adapters.Images.h"
#include "Core/ORVO.Actions.Services.h"
#include "tests/Core/ORVO.CoreTestSupport.h"
#include "tests/Core/SizedImage.h"
#include "tests/NUX/UI/UITestSupport.h"

namespace {

class TGUIPopupHandler : public TComObject<IORVOUIPopupEvents> {
public:
    LongBool OnContextPopup(IUnknown*, Integer X, Integer Y) override
    {
        // The point is recorded before 0 is returned, which leaves the popup request unhandled.
        Points.push_back({X, Y});
        return 0;
    }
    std::vector<TPoint> Points;
};

// A 16 x 16 image of one opaque colour.
TComPtr<IORVOImage> GUISolidImage(TColor AColor)
{
    TBitmap* bitmap = New<TBitmap>();
    bitmap->SetPixelFormat(pf32bit);
    bitmap->SetSize(16, 16);
    // AColor fills the low 24 bits of each pixel unchanged and the alpha byte is set to 255.
    // 0x0000FF becomes 0xFF0000FF, and the tests compare against that same number without swapping
    // channels.
    for (Integer y = 0; y < 16; ++y)
        for (Integer x = 0; x < 16; ++x)
            static_cast<uint32_t*>(bitmap->ScanLine(y))[x] = 0xFF000000u | AColor;
    // The image is built before the bitmap is freed, and the caller receives just the image
    // reference.
    TComPtr<IORVOImage> image(static_cast<IORVOImage*>(New<TORVOImageAdapter>(bitmap)));
    Free(bitmap);
    return image;
}

// Returns the raw 32-bit pixel, alpha included. The bitmap must be pf32bit and the point must lie
// inside it.
uint32_t GUIPixel(TBitmap* ABitmap, Integer X, Integer Y) { return static_cast<uint32_t*>(ABitmap->ScanLine(Y))[X]; }

class ORVOCoreServicesGUIControlsTest : public TNUXUITest {
protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        StartUnits({&ORVOCoreServicesAdaptersClassesUnit, &ORVOCoreServicesGUIControlsUnit});
    }
    static TComPtr<IORVOUIImageList> NewImageList()
    {
        // The cast selects the interface under which the new object is counted; the two null
        // arguments give the list neither an events handler nor an owner.
        return TComPtr<IORVOUIImageList>(static_cast<IORVOUIImageList*>(New<TORVOUIImageList>(nullptr, nullptr)));
    }
};

} // namespace

// Feeds Add one good image and then a row of bad ones. Each refusal has to leave the count at 1.
TEST_F(ORVOCoreServicesGUIControlsTest, ImageListAddsImagesOfSaneSizesOnly)
{
    TComPtr<IORVOUIImageList> list = NewImageList();
    EXPECT_EQ(list->SetSize({16, 16}), S_OK);
    EXPECT_EQ(list->Add(GUISolidImage(0x0000FF).Get()), S_OK);
    EXPECT_EQ(list->GetCount(), 1);
    struct TCase {
        Integer Width, Height;
        HRESULT SizeResult, Expected;
    };
    // Covers a zero side, a negative side, one side of 40000, and 20000 x 20000, where the
    // 400,000,000 pixels are the problem. In the last case the size is fine but asking for it
    // fails, and Add passes that same error on.
    for (const TCase& c : {TCase{0, 16, S_OK, E_INVALIDARG}, TCase{16, -1, S_OK, E_INVALIDARG},
                           TCase{40000, 16, S_OK, E_INVALIDARG}, TCase{20000, 20000, S_OK, E_INVALIDARG},
                           TCase{16, 16, E_FAIL, E_FAIL}}) {
        EXPECT_EQ(list->Add(MakeCom<TSizedImage>(c.Width, c.Height, c.SizeResult).Get()), c.Expected)
            << c.Width << "x" << c.Height;
    }
    EXPECT_EQ(list->GetCount(), 1) << "nothing added by a refused image";
    // One image is stored, so index 1 is just past the end.
    EXPECT_EQ(list->Delete(1), E_UNEXPECTED);
    EXPECT_EQ(list->LoadFromResource(0, nullptr, u"PNG"), E_INVALIDARG);
    EXPECT_EQ(list->GetCount(), 1);
    TSize size;
    EXPECT_EQ(list->SetSize({24, 20}), S_OK);
    EXPECT_EQ(list->GetSize(&size), S_OK);
    EXPECT_EQ(size, (TSize{24, 20}));
    EXPECT_EQ(list->Clear(), S_OK);
    EXPECT_EQ(list->GetCount(), 0);
}

TEST_F(ORVOCoreServicesGUIControlsTest, ImageListDrawsUnscaledOrStretched)
{
    TComPtr<IORVOUIImageList> list = NewImageList();
    list->SetSize({16, 16});
    ASSERT_EQ(list->Add(GUISolidImage(0x0000FF).Get()), S_OK);
    TBitmap* target = New<TBitmap>();
    target->SetPixelFormat(pf32bit);
    target->SetSize(64, 64);
    // A 16 x 16 image drawn at 10,20 covers x 10 to 25 and y 20 to 35. The checks take its first
    // and last pixel and one just outside each corner. The mask drops the alpha byte, which
    // drawing may change.
    EXPECT_EQ(list->Draw(target->Canvas()->Handle(), 0, 10, 20, -1), S_OK);
    EXPECT_EQ(GUIPixel(target, 10, 20) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(GUIPixel(target, 25, 35) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(GUIPixel(target, 26, 36), 0u);
    EXPECT_EQ(GUIPixel(target, 9, 20), 0u);
    TComPtr<IORVOUIImageList2> ex;
    ASSERT_TRUE(Supports(list.Get(), ex));
    // Unscaled, the image would end at x 45, so colour at 60,60 shows that it was stretched over
    // the whole 32 x 32 rectangle.
    EXPECT_EQ(ex->DrawEx(target->Canvas()->Handle(), 0, TRect{30, 30, 62, 62}, -1), S_OK);
    EXPECT_EQ(GUIPixel(target, 60, 60) & 0xFFFFFF, 0x0000FFu) << "stretched to 32 x 32";
    EXPECT_EQ(ex->DrawEx(target->Canvas()->Handle(), -1, TRect{0, 0, 8, 8}, -1), S_OK);
    EXPECT_EQ(GUIPixel(target, 0, 0), 0u) << "a negative index draws nothing";
    Free(target);
}

// The map answers with the same adapter for the same native list, and that adapter may outlive the
// list.
TEST_F(ORVOCoreServicesGUIControlsTest, ProgramImageListsHaveOneViewEach)
{
    auto* native = New<TNUXImageList>(nullptr);
    // The test still frees the native list itself, so the adapters fetched with soReference must
    // not own it.
    TComPtr<IUnknown> first = TORVOCoreAdaptersMap::GetAdapter(native, soReference);
    TComPtr<IUnknown> second = TORVOCoreAdaptersMap::GetAdapter(native, soReference);
    EXPECT_EQ(first.Get(), second.Get());
    TComPtr<IORVODPIAware> dpi;
    ASSERT_TRUE(Supports(first.Get(), dpi));
    EXPECT_EQ(dpi->SetDPI(144), S_OK);
    EXPECT_EQ(native->SourceDPI(), 144);
    Free(native);
    // With its list gone the adapter falls back to 96, although 144 had been set before.
    EXPECT_EQ(dpi->GetDPI(), 96) << "the list is gone";
    TComPtr<IORVOUIImageList> list;
    ASSERT_TRUE(Supports(first.Get(), list));
    EXPECT_EQ(list->GetCount(), -1);
    EXPECT_EQ(list->Clear(), E_HANDLE);
}

// Popup2 reports the middle of the rectangle even for an empty menu. The first one gives (100 +
// 151) / 2 = 125 and (200 + 221) / 2 = 210; the second gives -11 / 2 = -5 on both axes.
TEST_F(ORVOCoreServicesGUIControlsTest, PopupReportsTheCentreOfItsRectangle)
{
    TComPtr<TGUIPopupHandler> handler = MakeCom<TGUIPopupHandler>();
    TComponent* owner = New<TComponent>(nullptr);
    TComPtr<IORVOUIPopupMenu> menu(static_cast<IORVOUIPopupMenu*>(New<TORVOUIPopupMenu>(handler.Get(), owner)));
    EXPECT_EQ(menu->GetCount(), 0);
    EXPECT_EQ(menu->Popup2(TRect{100, 200, 151, 221}), S_OK);
    EXPECT_EQ(menu->Popup2(TRect{-11, -11, 0, 0}), S_OK);
    EXPECT_EQ(handler->Points, (std::vector<TPoint>{{125, 210}, {-5, -5}})) << "halves truncate toward zero";
    void* item = nullptr;
    EXPECT_EQ(menu->Get(0, IORVOUIMenuItem::IID, &item), E_UNEXPECTED);
    // Freeing the owner destroys the native menu while the adapter is still referenced, so the
    // calls after it must not reach the freed menu.
    Free(owner);
    EXPECT_EQ(menu->GetCount(), -1) << "the menu went with its owner";
    EXPECT_EQ(menu->DeleteChildren(), E_HANDLE);
}

namespace {

class ORVOCoreServicesGUIMenuTest : public TORVOCoreTest {
protected:
    void SetUp() override
    {
        TORVOCoreTest::SetUp();
        // Adding items needs the resource, action and adapter units as well, and the core is
        // initialized after they have started and before the menu is created.
        StartUnits({&NUXObjectLinksUnit, &NUXUIResourcesUnit, &ORVOCoreServicesAdaptersUnit,
                    &ORVOCoreServicesAdaptersClassesUnit, &ORVOCoreServicesAdaptersImagesUnit,
                    &ORVOActionsServicesUnit, &ORVOActionsServicesAdaptersUnit, &ORVOCoreServicesGUIControlsUnit});
        CoreInstance()->Initialize();
        Owner = New<TComponent>(nullptr);
        Menu = TComPtr<IORVOUIPopupMenu>(static_cast<IORVOUIPopupMenu*>(New<TORVOUIPopupMenu>(nullptr, Owner)));
    }
    void TearDown() override
    {
        // The menu adapter is released before its owner is freed, and the core is finalized before
        // the base fixture shuts down.
        Menu = nullptr;
        Free(Owner);
        CoreFinalize();
        TORVOCoreTest::TearDown();
    }
    TComponent* Owner = nullptr;
    TComPtr<IORVOUIPopupMenu> Menu;
};

// Takes over what an out parameter hands back.
template <class I>
TComPtr<I> GUIOut(const std::function<HRESULT(I**)>& ACall, HRESULT AExpected = S_OK)
{
    // Starts from null so that a failing call yields an empty pointer. Attach takes over the
    // reference from the call without adding one.
    I* out = nullptr;
    EXPECT_EQ(ACall(&out), AExpected);
    TComPtr<I> result;
    result.Attach(out);
    return result;
}

// Property 2 of a menu item is its ID string, returned as an owned reference that Attach picks up.
UnicodeString GUIMenuItemID(IORVOPropertyList* AItem)
{
    void* text = nullptr;
    EXPECT_EQ(AItem->GetValueAsObject(2, IORVOString::IID, &text), S_OK);
    TComPtr<IORVOString> id;
    id.Attach(static_cast<IORVOString*>(text));
    return IORVOStringToString(id.Get());
}

} // namespace

// Builds a menu with an item named Open and an unnamed one that has two sub-items, then removes
// everything step by step.
TEST_F(ORVOCoreServicesGUIMenuTest, MenusAddFindAndDeleteTheirItems)
{
    using TAdd = std::function<HRESULT(IORVOUIMenuItem**)>;
    TComPtr<IORVOUIMenuItem> open = GUIOut(TAdd([&](auto** p) { return Menu->Add(ORVOString(u"Open").Get(), p); }));
    TComPtr<IORVOUIMenuItem> recent = GUIOut(TAdd([&](auto** p) { return Menu->Add(nullptr, p); }));
    ASSERT_TRUE(open && recent);
    EXPECT_EQ(Menu->GetCount(), 2);
    EXPECT_EQ(GUIMenuItemID(open.Get()), u"Open");
    void* got = nullptr;
    ASSERT_EQ(Menu->Get(0, IORVOUIMenuItem::IID, &got), S_OK);
    EXPECT_EQ(got, open.Get()) << "the item's own adapter, not a second one";
    // Get added a reference for the caller, and since the raw pointer was never wrapped it is
    // released by hand.
    static_cast<IORVOUIMenuItem*>(got)->_Release();
    // The returned adapter is dropped at once, yet the item stays, as the count of 2 below shows.
    GUIOut(TAdd([&](auto** p) { return recent->Add(ORVOString(u"File1").Get(), p); }));
    TComPtr<IORVOUIMenuItem> sub = GUIOut(TAdd([&](auto** p) { return recent->Add(nullptr, p); }));
    EXPECT_EQ(recent->GetCount(), 2);
    EXPECT_EQ(recent->Delete(2), E_UNEXPECTED);
    EXPECT_EQ(recent->Delete(1), S_OK);
    EXPECT_EQ(sub->GetCount(), -1) << "a deleted item's adapter has no item";
    EXPECT_EQ(recent->RemoveSubItems(), S_OK);
    EXPECT_EQ(recent->GetCount(), 0);
    EXPECT_EQ(Menu->Delete(0), S_OK);
    EXPECT_EQ(open->GetCount(), -1);
    EXPECT_EQ(Menu->DeleteChildren(), S_OK);
    EXPECT_EQ(Menu->GetCount(), 0);
}
