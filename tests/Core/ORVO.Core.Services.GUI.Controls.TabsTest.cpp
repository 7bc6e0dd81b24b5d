/*
 * Checks tab controls, page controls and the image control as a plug-in sees them, with fakes in
 * the plug-in's place. A switch of tab or page first asks the handler, which may refuse, and is
 * reported only if it goes ahead; the handler's log holds that order. The page tests also follow
 * ownership: who keeps a sheet, what happens to its page, and what an adapter answers once its
 * native control is gone. The image tests use a fake picture and a fake list that record their
 * draw calls, and the last test reads a painted pixel.
 */
#include "Core/ORVO.Core.Services.GUI.Controls.Tabs.h"

#include "Core/ORVO.Core.Services.GUI.Controls.Standard.h"
#include "NUX/Controls/NUX.UI.TabControl.h"
#include "tests/Core/GUIServiceTestSupport.h"

namespace {

// The plug-in's handler of tab and page switches; refuses while Refuse is set.
class TGUITabsHandler : public TComObject<IORVOUITabControlEvents, IORVOUIPageControlEvents> {
public:
    void Reserved() override { ADD_FAILURE() << "the reserved slot is never called"; }
    // Both event interfaces name their methods OnChanging and OnChanged. The overloads differ by
    // the type of the sender and by what follows it, an index for tabs and a sheet for pages.
    void OnChanging(IORVOUITabControl* Sender, Integer AIndex, LongBool& Allow) override
    {
        // Allow arrives as -1, which is true, so a handler that leaves it alone permits the
        // switch. Writing 0 refuses it.
        EXPECT_EQ(Allow, -1);
        Log.push_back("changing " + std::to_string(AIndex));
        TabSender = Sender;
        if (Refuse)
            Allow = 0;
    }
    void OnChanged(IORVOUITabControl* Sender, Integer AIndex) override
    {
        Log.push_back("changed " + std::to_string(AIndex));
        TabSender = Sender;
    }
    void OnChanging(IORVOUIPageControl* Sender, IORVOUITabSheet* APage, LongBool& Allow) override
    {
        EXPECT_EQ(Allow, -1);
        Log.push_back("changing page");
        // The sheet is recorded here and again in OnChanged, so a switch that goes ahead adds two
        // entries and a refused one adds a single entry. The pointers hold no reference.
        Pages.push_back(APage);
        PageSender = Sender;
        if (Refuse)
            Allow = 0;
    }
    void OnChanged(IORVOUIPageControl* Sender, IORVOUITabSheet* APage) override
    {
        Log.push_back("changed page");
        Pages.push_back(APage);
        PageSender = Sender;
    }
    std::vector<std::string> Log;
    std::vector<IORVOUITabSheet*> Pages;
    IORVOUITabControl* TabSender = nullptr;
    IORVOUIPageControl* PageSender = nullptr;
    bool Refuse = false;
};

// A plug-in's image and image list that only note how they are drawn.
class TGUIFakeImage : public TComObject<IORVOImage> {
public:
    // Loading, saving, cloning and resizing fail with E_NOTIMPL, since the test needs nothing but
    // the drawing.
    HRESULT LoadFromFile(IORVOString*) override { return E_NOTIMPL; }
    HRESULT LoadFromStream(IORVOStream*) override { return E_NOTIMPL; }
    HRESULT SaveToFile(IORVOString*, Integer) override { return E_NOTIMPL; }
    HRESULT SaveToStream(IORVOStream*, Integer) override { return E_NOTIMPL; }
    Integer GetFormatID() override { return 0; }
    // The size of 8 by 8 differs on purpose from the 32 by 24 control in the test, so the recorded
    // rectangle tells whether the picture was drawn over the control or at its own size.
    HRESULT GetSize(Integer* W, Integer* H) override
    {
        *W = *H = 8;
        return S_OK;
    }
    HRESULT Clone(IORVOImage**) override { return E_NOTIMPL; }
    HRESULT Draw(HDC, const TRect& R, Integer AFlags, IUnknown* AAttributes) override
    {
        Drawn.push_back({R, AFlags});
        EXPECT_EQ(AAttributes, nullptr);
        return S_OK;
    }
    HRESULT Resize(Integer, Integer) override { return E_NOTIMPL; }
    std::vector<std::pair<TRect, Integer>> Drawn;
};

class TGUIFakeImageList : public TComObject<IORVOUIImageList2> {
public:
    // The enabled flag is stored as received, so a test can tell -1 for an enabled control from 0
    // for a disabled one.
    HRESULT DrawEx(HDC, Integer AIndex, const TRect&, LongBool AEnabled) override
    {
        Drawn.push_back({AIndex, AEnabled});
        return S_OK;
    }
    std::vector<std::pair<Integer, LongBool>> Drawn;
};

class ORVOCoreServicesGUITabsTest : public TGUIServiceTest {
protected:
    void SetUp() override
    {
        TGUIServiceTest::SetUp();
        // The tab control's unit is started after the base set-up and before a test creates its
        // first control.
        StartUnits({&NUXUITabControlUnit});
        Handler = MakeCom<TGUITabsHandler>();
        EventsHandler = TComPtr<IUnknown>(static_cast<IORVOUITabControlEvents*>(Handler.Get()));
    }
    void TearDown() override
    {
        TGUIServiceTest::TearDown();
        Handler = nullptr;
    }
    TComPtr<IORVOUITabSheet> AddPage(IORVOUIPageControl* APages, const UnicodeString& AName,
                                     HRESULT AExpected = S_OK)
    {
        // The out pointer starts as a non-null dummy, so the null check after a failed Add proves
        // that Add cleared it, not that it was null all along.
        IORVOUITabSheet* sheet = reinterpret_cast<IORVOUITabSheet*>(1);
        EXPECT_EQ(APages->Add(ORVOString(AName).Get(), &sheet), AExpected) << StringToUtf8(AName);
        if (Failed(AExpected)) {
            EXPECT_EQ(sheet, nullptr);
        }
        // The returned pointer owns the reference from Add, so a caller that ignores the result
        // lets go of it at once.
        return GUITakeRef<IORVOUITabSheet>(sheet);
    }

    TComPtr<TGUITabsHandler> Handler;
};

} // namespace

TEST_F(ORVOCoreServicesGUITabsTest, TabsComeByIndexAndTheHandlerMayRefuseASwitch)
{
    auto tabs = Create<IORVOUITabControl>();
    EXPECT_EQ(tabs->Add(ORVOString(u"General").Get()), S_OK);
    // A null text is accepted and gives a tab with an empty caption, which the read at index 1
    // below confirms.
    EXPECT_EQ(tabs->Add(nullptr), S_OK);
    EXPECT_EQ(tabs->Add(ORVOString(u"Advanced").Get()), S_OK);
    EXPECT_EQ(tabs->GetCount(), 3);
    IORVOString* text = reinterpret_cast<IORVOString*>(1);
    EXPECT_EQ(tabs->Get(1, &text), S_OK);
    EXPECT_EQ(IORVOStringToString(GUITakeRef<IORVOString>(text).Get()), u"");
    // With three tabs the valid indexes are 0 to 2, so 3 is the first one outside. The variable
    // still holds the address from the read before, so the null that follows must have been
    // written by this failing call.
    EXPECT_EQ(tabs->Get(3, &text), E_UNEXPECTED);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(tabs->Delete(3), E_UNEXPECTED);
    // Three tabs were added but one switch was logged, so the second and third Add left the active
    // tab alone.
    EXPECT_EQ(Handler->Log, (std::vector<std::string>{"changing 0", "changed 0"})) << "the first tab became active";
    Handler->Log.clear();

    EXPECT_EQ(tabs->SetValueAsInt32(31, 2), S_OK);
    EXPECT_EQ(Handler->Log, (std::vector<std::string>{"changing 2", "changed 2"}));
    EXPECT_EQ(Handler->TabSender, tabs.Get()) << "the control's own interface";

    Handler->Log.clear();
    Handler->Refuse = true;
    // A refused switch still returns S_OK. A caller learns of the refusal only by reading the
    // index back, as the next line does.
    EXPECT_EQ(tabs->SetValueAsInt32(31, 0), S_OK);
    EXPECT_EQ(Int(tabs.Get(), 31), 2) << "refused";
    EXPECT_EQ(Handler->Log, std::vector<std::string>{"changing 0"});

    // Refuse is still set and tab 2 is still active, so removing the inactive tab 0 does not
    // depend on the handler's consent.
    EXPECT_EQ(tabs->Delete(0), S_OK);
    EXPECT_EQ(tabs->GetCount(), 2);
}

TEST_F(ORVOCoreServicesGUITabsTest, PagesAreSheetsThePageControlKeeps)
{
    auto pages = Create<IORVOUIPageControl>();
    auto* native = NativeOf<TNUXPageControl>(pages.Get());
    ASSERT_NE(native, nullptr);
    // Id 31 holds the active page here, and reading it fails while there are no pages.
    EXPECT_EQ(Text(pages.Get(), 31, E_UNEXPECTED), u"") << "no active page";

    auto general = AddPage(pages.Get(), u"General");
    auto advanced = AddPage(pages.Get(), u"Advanced");
    EXPECT_TRUE(Handler->Log.empty()) << "adding never switches, even to the first page";
    // The space makes this an invalid component name, so Add fails and hands back no sheet.
    AddPage(pages.Get(), u"no name", E_UNEXPECTED);
    EXPECT_EQ(pages->GetCount(), 2) << "an invalid name adds no page";
    EXPECT_EQ(native->Pages(1)->Name(), u"Advanced");

    IORVOUITabSheet* got = nullptr;
    EXPECT_EQ(pages->Get(1, &got), S_OK);
    EXPECT_EQ(got, advanced.Get()) << "the same sheet again";
    // Get returned a reference of its own. The temporary takes it and drops it at once, while the
    // variable advanced keeps the sheet alive.
    GUITakeRef<IORVOUITabSheet>(got);
    EXPECT_EQ(pages->Get(2, &got), E_UNEXPECTED);

    // On a sheet id 31 is the caption, while on the page control the same number is the active
    // page.
    EXPECT_EQ(advanced->SetValueAsObject(31, ORVOString(u"More").Get()), S_OK);
    EXPECT_EQ(native->Pages(1)->Caption(), u"More");
    EXPECT_EQ(Int(advanced.Get(), 32), 1);

    void* active = nullptr;
    // The first page is active although no event was logged for it, unlike the tab control, which
    // reports its first tab.
    ASSERT_EQ(pages->GetValueAsObject(31, IORVOUITabSheet::IID, &active), S_OK);
    EXPECT_EQ(GUITakeRef<IORVOUITabSheet>(active).Get(), general.Get());
    EXPECT_EQ(pages->SetValueAsObject(31, advanced.Get()), S_OK);
    EXPECT_EQ(Handler->Log, (std::vector<std::string>{"changing page", "changed page"}));
    // Both events name the page being switched to, so the new sheet appears twice and the old one
    // not at all.
    EXPECT_EQ(Handler->Pages, (std::vector<IORVOUITabSheet*>{advanced.Get(), advanced.Get()}));
    EXPECT_EQ(Handler->PageSender, pages.Get());

    Handler->Log.clear();
    Handler->Refuse = true;
    EXPECT_EQ(pages->SetValueAsObject(31, general.Get()), S_OK);
    EXPECT_EQ(native->ActivePage(), native->Pages(1)) << "the previous page stays";
    EXPECT_EQ(Handler->Log, std::vector<std::string>{"changing page"}) << "and no change is reported";
    // An object that is not a sheet and a null are both rejected with E_INVALIDARG, so the active
    // page cannot be cleared this way.
    EXPECT_EQ(pages->SetValueAsObject(31, ORVOString(u"General").Get()), E_INVALIDARG);
    EXPECT_EQ(pages->SetValueAsObject(31, nullptr), E_INVALIDARG);
    Handler->Refuse = false;

    // Deleting through the sheet leaves the plug-in's sheet without its page.
    EXPECT_EQ(pages->Delete2(general.Get()), S_OK);
    EXPECT_EQ(pages->GetCount(), 1);
    // The variable general keeps the sheet object alive after its page is deleted, so calls on it
    // still work but answer E_HANDLE.
    EXPECT_EQ(general->SetValueAsInt32(33, 0), E_HANDLE);
    EXPECT_EQ(pages->Delete2(general.Get()), E_HANDLE) << "the read's failure as it is";
    EXPECT_EQ(pages->Delete(-1), E_UNEXPECTED);

    // The last page, with no reference of the plug-in left, goes exactly once.
    advanced = nullptr;
    EXPECT_EQ(pages->Delete(0), S_OK);
    EXPECT_EQ(pages->GetCount(), 0);
    EXPECT_EQ(native->PageCount(), 0);
}

TEST_F(ORVOCoreServicesGUITabsTest, ASheetReleasedLastFreesItsPage)
{
    auto pages = Create<IORVOUIPageControl>();
    auto* native = NativeOf<TNUXPageControl>(pages.Get());
    auto sheet = AddPage(pages.Get(), u"Only");
    // The sheet serves as the parent, and the native button must land on the page that belongs to
    // it.
    auto button = Create<IORVOUIButton>(sheet.Get());
    EXPECT_EQ(ControlOf(button.Get())->Parent(), native->Pages(0)) << "controls go on the page";
    // The page control keeps the sheet: the plug-in may let go of it.
    sheet = nullptr;
    EXPECT_EQ(native->PageCount(), 1);
    // Off the form, nothing keeps the page control's adapter, and with it
    // goes the sheet and its page; the page control stays on the form.
    EXPECT_EQ(pages->SetValueAsObject(4, nullptr), S_OK);
    pages = nullptr;
    // The native pointer may still be read because the page control itself lives on; just its
    // adapter has gone.
    EXPECT_EQ(native->PageCount(), 0);
    // The button's adapter outlives its control, since the test still holds it, and reports
    // E_HANDLE instead of reaching the freed control.
    EXPECT_EQ(button->SetValueAsInt32(1, 0), E_HANDLE) << "the page freed its controls";
}

TEST_F(ORVOCoreServicesGUITabsTest, ImageDrawsThePluginsImageOrImageListEntry)
{
    auto image = Create<IORVOUIImage>();
    EXPECT_TRUE(Supports<IORVOUIPaintBox>(image)) << "a paint box too";
    TORVOUIControlPlacement placement{};
    placement.Bounds = {0, 0, 32, 24};
    ASSERT_EQ(image->SetPlacement(placement), S_OK);
    void* p = nullptr;
    EXPECT_EQ(image->GetValueAsObject(31, IORVOImage::IID, &p), E_INVALIDARG) << "nil before any write";
    // A string is no image, and here the answer is E_FAIL, not the E_INVALIDARG of the page
    // control. The property stays nil.
    EXPECT_EQ(image->SetValueAsObject(31, ORVOString(u"no image").Get()), E_FAIL);
    EXPECT_EQ(image->GetValueAsObject(31, IORVOImage::IID, &p), E_INVALIDARG);

    auto list = MakeCom<TGUIFakeImageList>();
    EXPECT_EQ(image->SetValueAsObject(34, list.Get()), S_OK);
    EXPECT_EQ(image->SetValueAsInt32(33, 4), S_OK);
    EXPECT_EQ(Int(image.Get(), 33), 4);
    Paint(image.Get());
    ASSERT_EQ(list->Drawn.size(), 1u);
    // The recorded pair is the index 4 written to id 33 and -1 for enabled.
    EXPECT_EQ(list->Drawn[0], (std::pair<Integer, LongBool>{4, -1}));
    EXPECT_EQ(image->SetValueAsInt32(1, 0), S_OK);
    Paint(image.Get());
    ASSERT_EQ(list->Drawn.size(), 2u);
    EXPECT_EQ(list->Drawn[1].second, 0) << "disabled";

    // An image comes before the list.
    auto picture = MakeCom<TGUIFakeImage>();
    EXPECT_EQ(image->SetValueAsObject(31, picture.Get()), S_OK);
    // The value of id 32 is passed to the picture's Draw as its flags, so 3 comes back in the
    // record. The control is still disabled from above, which does not stop the picture from being
    // drawn.
    EXPECT_EQ(image->SetValueAsInt32(32, 3), S_OK);
    Paint(image.Get());
    ASSERT_EQ(picture->Drawn.size(), 1u);
    EXPECT_EQ(picture->Drawn[0].first, (TRect{0, 0, 32, 24}));
    EXPECT_EQ(picture->Drawn[0].second, 3);
    // The count stays at the two earlier draws, which proves that the list was not asked once a
    // picture was set.
    EXPECT_EQ(list->Drawn.size(), 2u);
    ASSERT_EQ(image->GetValueAsObject(31, IORVOImage::IID, &p), S_OK);
    EXPECT_EQ(GUITakeRef<IORVOImage>(p).Get(), static_cast<IORVOImage*>(picture.Get()));
}

TEST_F(ORVOCoreServicesGUITabsTest, TheStripBesideTheTabsShowsTheForm)
{
    // The form is double-buffered: its background reaches a transparent
    // child only when the copy erases into the child's buffer.
    EXPECT_EQ(Form->SetValueAsInt32(6, -1), S_OK);
    TORVOUIControlPlacement placement{};
    // Form and tab control share the same 300 by 60 bounds, so the strip covers the form's whole
    // width.
    placement.Bounds = {0, 0, 300, 60};
    ASSERT_EQ(Form->SetPlacement(placement), S_OK);
    auto tabs = Create<IORVOUITabControl>();
    ASSERT_EQ(tabs->SetPlacement(placement), S_OK);
    EXPECT_EQ(tabs->Add(ORVOString(u"One").Get()), S_OK);
    Pump();
    auto* form = static_cast<TWinControl*>(ControlOf(Form.Get()));
    HBITMAP bmp = CreateCompatibleBitmap(0, 300, 60);
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, bmp);
    EXPECT_EQ(tabs->PaintTo(dc, 0, 0), S_OK);
    // The point lies near the right edge, well past the single short tab and within the strip's
    // height. It is read while the bitmap is still selected into the DC.
    const COLORREF strip = GetPixel(dc, 280, 6);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bmp);
    // ColorToRGB resolves a system colour to its actual value, and the mask drops the high byte so
    // that just red, green and blue are compared.
    EXPECT_EQ(strip & 0xFFFFFF, ColorToRGB(form->Color()) & 0xFFFFFF);
}
