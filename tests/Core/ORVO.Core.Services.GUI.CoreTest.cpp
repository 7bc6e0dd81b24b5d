/*
 * Tests the base adapters for controls and forms that plug-ins program against: numbered
 * properties, placement, parents, DPI scaling, events, and above all lifetime. Two small adapter
 * classes stand over plain NUX controls, and a handler logs events and runs closures that let a
 * test act from inside a callback. A form can be released at once, through the message queue, or
 * after its modal loop, and its adapter must answer with errors afterwards. Each test frees the
 * forms it creates, through Release or an allowed Close. Two tests without a fixture check
 * interface identifiers and record layouts.
 */
#include "Core/ORVO.Core.Services.GUI.Core.h"

#include <gtest/gtest.h>

#include <functional>
#include <cstring>
#include <thread>

#include "Core/ORVO.Core.Services.Adapters.h"
#include "tests/NUX/UI/UITestSupport.h"

// Adapters over plain NUX controls, in place of the concrete ones.
class TGUITestWinAdapter : public TORVOUIWinControl {
    DECLARE_CLASS(TGUITestWinAdapter, TORVOUIWinControl)
public:
    using TORVOUIWinControl::TORVOUIWinControl;

protected:
    // CreateControl supplies the native control the base class wraps. A container has a window, so
    // this adapter can hold children and bind a focus property.
    TObject* CreateControl(TComponent* AOwner) override { return New<TNUXContainer>(AOwner); }
};
IMPLEMENT_CLASS(TGUITestWinAdapter)

class TGUITestPlainAdapter : public TORVOUIControl {
    DECLARE_CLASS(TGUITestPlainAdapter, TORVOUIControl)
public:
    using TORVOUIControl::TORVOUIControl;

protected:
    // A graphic control has no window of its own, which the parent test uses to show that no focus
    // property is bound.
    TObject* CreateControl(TComponent* AOwner) override { return New<TNUXGraphicControl>(AOwner); }
};
IMPLEMENT_CLASS(TGUITestPlainAdapter)

namespace {

// The plug-in's events handler: answers the form, bounds, mouse and
// window-procedure events, each running a closure when one is set.
class TGUITestHandler
    : public TComObject<IORVOUIFormEvents, IORVOUIBoundsEvents, IORVOUIMouseEvents, IORVOUIWndProcEvents> {
public:
    // A closure left empty is skipped. Those that capture a test's locals must not run after these
    // are gone.
    std::function<void(IORVOUIForm*)> Created, Destroyed, Localized;
    std::function<void(LongBool&)> CloseQuery;
    std::function<LongBool(Cardinal)> BeforeWndProc;
    std::vector<std::string> Log;

    void OnActivated(IORVOUIForm*) override {}
    void OnDeactivated(IORVOUIForm*) override {}
    void OnCreated(IORVOUIForm* Sender) override { Run(Created, Sender, "created"); }
    void OnDestroyed(IORVOUIForm* Sender) override { Run(Destroyed, Sender, "destroyed"); }
    void OnCloseQuery(IORVOUIForm*, LongBool& CanClose) override
    {
        // Without a closure CanClose keeps the value it came with.
        if (CloseQuery)
            CloseQuery(CanClose);
    }
    void OnLocalize(IORVOUIForm* Sender) override { Run(Localized, Sender, "localize"); }
    void OnShortCut(IORVOUIForm*, Integer, Integer, LongBool&) override {}
    void OnBoundsChanged(IUnknown*) override { Log.push_back("bounds"); }
    void OnMouseDoubleClick(IUnknown*, Integer Button, Integer X, Integer Y, Integer Modifiers) override
    {
        Log.push_back(Format("dblclick", Button, X, Y, Modifiers));
    }
    void OnMouseDown(IUnknown*, Integer Button, Integer X, Integer Y, Integer Modifiers) override
    {
        Log.push_back(Format("down", Button, X, Y, Modifiers));
    }
    void OnMouseLeave(IUnknown*) override {}
    void OnMouseMove(IUnknown*, Integer, Integer, Integer) override {}
    void OnMouseUp(IUnknown*, Integer, Integer, Integer, Integer) override {}
    LongBool OnBeforeWndProc(Cardinal Message, NativeInt, NativeInt, NativeInt&) override
    {
        // A non-zero answer swallows the message before the control sees it; 0 lets it through.
        return BeforeWndProc ? BeforeWndProc(Message) : 0;
    }
    void OnAfterWndProc(Cardinal, NativeInt, NativeInt, NativeInt&) override {}

private:
    static std::string Format(const char* AName, Integer B, Integer X, Integer Y, Integer M)
    {
        // Builds entries such as "down 0 10,20 4": button, position, modifiers.
        return std::string(AName) + " " + std::to_string(B) + " " + std::to_string(X) + "," + std::to_string(Y) +
               " " + std::to_string(M);
    }
    void Run(const std::function<void(IORVOUIForm*)>& AProc, IORVOUIForm* ASender, const char* AName)
    {
        // Logged before the closure runs, so the entry is there even if the closure releases the
        // form.
        Log.push_back(AName);
        if (AProc)
            AProc(ASender);
    }
};

// A handler that answers none of the event interfaces.
class TGUITestSilentHandler : public TComObject<IORVOUIChangeEvents> {
public:
    void OnChanged(IUnknown*) override {}
};

template <class I>
TComPtr<I> GUIQuery(IUnknown* AObject)
{
    TComPtr<I> result;
    // A missing interface fails the test, and the result then stays empty.
    EXPECT_TRUE(Supports(AObject, result));
    return result;
}

// The ASCII a GUID's bytes spell, in the order of its text form.
std::string GUIDText(const TGUID& G)
{
    // The first three fields are numbers and are taken apart from the highest byte down; D4 is
    // already a byte array and is copied in order. A D1 of 0x6F756900, for example, gives "oui",
    // as zero bytes are skipped below.
    Byte bytes[16] = {Byte(G.D1 >> 24), Byte(G.D1 >> 16), Byte(G.D1 >> 8), Byte(G.D1),
                      Byte(G.D2 >> 8),  Byte(G.D2),       Byte(G.D3 >> 8), Byte(G.D3)};
    std::copy(std::begin(G.D4), std::end(G.D4), bytes + 8);
    std::string text;
    for (Byte b : bytes)
        if (b)
            text += char(b);
    return text;
}

class ORVOCoreServicesGUICoreTest : public TNUXUITest {
protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        Handler = MakeCom<TGUITestHandler>();
    }
    void TearDown() override
    {
        // Drops the fixture's handler reference before the base fixture shuts down.
        Handler = nullptr;
        TNUXUITest::TearDown();
    }

    // Creates a form under the given handler. OnCreated fires inside this call, so a closure for
    // it has to be set beforehand. A form's Release with an argument frees the native form,
    // whereas _Release gives up a reference.
    TComPtr<IORVOUIForm> NewForm(IUnknown* AHandler)
    {
        return TComPtr<IORVOUIForm>(static_cast<IORVOUIForm*>(New<TORVOUIFormControl>(AHandler, HWND(0), false)));
    }
    // Creates a child of the given adapter class with the shared handler. The owner decides when
    // the native control is freed; the parent, set through property 4, decides where it is shown.
    template <class TAdapter>
    TComPtr<IORVOUIControl> NewChild(IORVOUIWinControl* AParent, TComponent* AOwner)
    {
        TComPtr<IORVOUIControl> child(static_cast<IORVOUIControl*>(New<TAdapter>(Handler.Get(), AOwner)));
        EXPECT_EQ(child->SetValueAsObject(4, AParent), S_OK);
        return child;
    }
    // Needs a form made by TORVOUIFormControl whose native form still exists.
    static TORVOUIForm* FormOf(IORVOUIForm* AForm) { return dynamic_cast<TORVOUIFormControl*>(AForm)->Form(); }
    static TControl* ControlOf(IORVOUIControl* AControl)
    {
        // Goes through IObject to the native object. Callers cast further down to the control
        // class their adapter creates.
        return static_cast<TControl*>(dynamic_cast<IObject*>(AControl)->GetObject());
    }

    TComPtr<TGUITestHandler> Handler;
};

} // namespace

// Each identifier's bytes must spell the expected text, and that text must match the interface's
// name once prefixes and abbreviations are removed from both.
TEST(ORVOCoreServicesGUIIIDTest, IdentifiersSpellTheirNames)
{
    struct TCase {
        const char16_t* Name;
        TGUID IID;
        const char* Spelled;
    };
    const TCase cases[] = {
        {IORVOUIControl::InterfaceName(), IORVOUIControl::IID, "ouiControl"},
        {IORVOUIDPIAwareness::InterfaceName(), IORVOUIDPIAwareness::IID, "ouiDPIAwareness"},
        {IORVODPIAware::InterfaceName(), IORVODPIAware::IID, "ORVODPIAware"},
        {IORVOUIWinControl::InterfaceName(), IORVOUIWinControl::IID, "ouiWinCtrl"},
        {IORVOUIChangeEvents::InterfaceName(), IORVOUIChangeEvents::IID, "ouiEvntChange"},
        {IORVOUIBoundsEvents::InterfaceName(), IORVOUIBoundsEvents::IID, "ouiEvntBounds"},
        {IORVOUIPopupEvents::InterfaceName(), IORVOUIPopupEvents::IID, "ouiEvntPopup"},
        {IORVOUIMouseEvents::InterfaceName(), IORVOUIMouseEvents::IID, "ouiEvntMouse"},
        {IORVOUIMouseWheelEvents::InterfaceName(), IORVOUIMouseWheelEvents::IID, "ouiEvntMouseWhl"},
        {IORVOUIKeyboardEvents::InterfaceName(), IORVOUIKeyboardEvents::IID, "ouiEvntKeyboard"},
        {IORVOUIDrawEvents::InterfaceName(), IORVOUIDrawEvents::IID, "ouiEvntDraw"},
        {IORVOUIWndProcEvents::InterfaceName(), IORVOUIWndProcEvents::IID, "ouiWndProcEvnts"},
        {IORVOUIForm::InterfaceName(), IORVOUIForm::IID, "ouiForm"},
        {IORVOUIFormEvents::InterfaceName(), IORVOUIFormEvents::IID, "ouiFormEvents"},
        {IORVOUIFormEvents2::InterfaceName(), IORVOUIFormEvents2::IID, "ouiFormEvents2"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(GUIDText(c.IID), c.Spelled) << StringToUtf8(c.Name);
        // The spelled words, without "Evnt"/"Evnts" and "Ctrl" shortenings,
        // are the interface's own: "ouiEvntMouseWhl" names IORVOUIMouseWheelEvents.
        std::string name = StringToUtf8(c.Name), spelled = c.Spelled;
        // Decides which prefix is cut: four letters for ORVO, otherwise the three of oui.
        const bool isORVO = spelled.starts_with("ORVO");
        EXPECT_TRUE(name.starts_with(isORVO ? "IORVO" : "IORVOUI")) << name;
        spelled.erase(0, isORVO ? 4 : 3);
        // The plural comes first, since cutting Evnt from WndProcEvnts would leave an s behind.
        // For the mouse wheel, ouiEvntMouseWhl shrinks to Mouse and IORVOUIMouseWheelEvents to
        // IORVOUIMouse, which contains it.
        for (const char* cut : {"Evnts", "Evnt", "Events", "Ctrl", "Control", "Whl", "Wheel"}) {
            for (std::string* s : {&name, &spelled})
                if (auto at = s->find(cut); at != std::string::npos)
                    s->erase(at, std::strlen(cut));
        }
        EXPECT_NE(name.find(spelled), std::string::npos) << StringToUtf8(c.Name) << " / " << c.Spelled;
    }
}

// Pins the byte offsets of records that plug-ins fill in. A 4-byte alignment is followed by two
// rectangles of 16 bytes, giving 4, 20 and 36. Reordering fields or adding padding would break
// these.
TEST(ORVOCoreServicesGUIRecordsTest, PlacementLayout)
{
    EXPECT_EQ(offsetof(TORVOUIControlPlacement, Alignment), 0u);
    EXPECT_EQ(offsetof(TORVOUIControlPlacement, AlignmentMargins), 4u);
    EXPECT_EQ(offsetof(TORVOUIControlPlacement, Anchors), 20u);
    EXPECT_EQ(offsetof(TORVOUIControlPlacement, Bounds), 36u);
    EXPECT_EQ(offsetof(TORVOUIControlPlacementConstraints, MinWidth), 12u);
    // Alt is 1, Ctrl is 2 and Shift is 4, together 7. The mouse button and double-click states add
    // nothing.
    EXPECT_EQ(ShiftStateToORVOUIModifiers(TShiftState{ssAlt, ssCtrl, ssShift, ssLeft, ssDouble}), 7);
}

// Writes form properties by number and reads them back, or looks at the native form, to check
// conversion, masking and scaling.
TEST_F(ORVOCoreServicesGUICoreTest, FormPropertiesReadAndWriteThroughTheirIds)
{
    TComPtr<IORVOUIForm> form = NewForm(Handler.Get());
    Integer value = 0;
    EXPECT_EQ(form->GetValueAsInt32(1, &value), S_OK);
    EXPECT_EQ(value, -1) << "Booleans read as -1";
    EXPECT_EQ(form->SetValueAsObject(33, ORVOString(u"Plug-in").Get()), S_OK);
    EXPECT_EQ(FormOf(form.Get())->Caption(), u"Plug-in");
    EXPECT_EQ(form->SetValueAsFloat(34, 0.5), S_OK);
    EXPECT_FALSE(FormOf(form.Get())->CloseByEscape()) << "0.5 rounds toward zero";
    // The border icons use three bits, so 15 loses its 8 and reads as 7, and 2 alone means the
    // minimize icon.
    EXPECT_EQ(form->SetValueAsInt32(31, 15), S_OK);
    EXPECT_EQ(form->GetValueAsInt32(31, &value), S_OK);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(form->SetValueAsInt32(31, 2), S_OK);
    EXPECT_EQ(FormOf(form.Get())->BorderIcons(), TBorderIcons{biMinimize});
    // Styles 0 to 5 are kept as written. 7 and -1 are accepted without an error but read back as
    // 0.
    for (Integer style : {0, 1, 2, 3, 4, 5, 7, -1}) {
        EXPECT_EQ(form->SetValueAsInt32(32, style), S_OK);
        EXPECT_EQ(form->GetValueAsInt32(32, &value), S_OK);
        EXPECT_EQ(value, style >= 0 && style <= 5 ? style : 0) << style;
    }
    EXPECT_EQ(form->GetValueAsInt32(5, &value), E_INVALIDARG) << "id 5 is not bound";
    EXPECT_EQ(form->GetValueAsInt32(21, &value), S_OK);
    EXPECT_EQ(value, 0);
    // 150 %: the stored width is scaled, the read one is not.
    FormOf(form.Get())->ScaleFactor()->Assign(3, 2);
    // The native padding becomes 4 * 3 / 2 = 6, and reading it divides again to give 4.
    EXPECT_EQ(form->SetValueAsInt32(36, 4), S_OK);
    EXPECT_EQ(FormOf(form.Get())->Padding()->Left(), 6);
    EXPECT_EQ(form->GetValueAsInt32(36, &value), S_OK);
    EXPECT_EQ(value, 4);
    EXPECT_EQ(form->Release(0), S_OK);
}

TEST_F(ORVOCoreServicesGUICoreTest, IdsOfTheFormAreBoundOnlyAfterOnCreated)
{
    // Both results start as the opposite of what is expected, so the test also fails if OnCreated
    // never runs.
    HRESULT caption = S_OK, tabOrder = E_FAIL;
    // Runs while the form adapter is still being constructed. Property 33, the form's own caption,
    // isn't bound yet, while property 22 from the base control already is.
    Handler->Created = [&](IORVOUIForm* Sender) {
        void* text = nullptr;
        caption = Sender->GetValueAsObject(33, IORVOString::IID, &text);
        Integer order = 0;
        tabOrder = Sender->GetValueAsInt32(22, &order);
    };
    TComPtr<IORVOUIForm> form = NewForm(Handler.Get());
    EXPECT_EQ(caption, E_INVALIDARG);
    EXPECT_EQ(tabOrder, S_OK);
    EXPECT_EQ(form->Release(0), S_OK);
}

TEST_F(ORVOCoreServicesGUICoreTest, ReleasedFormAnswersEHandleAndFreesItsChildren)
{
    TComPtr<IORVOUIForm> form = NewForm(Handler.Get());
    // The native form owns the child's control, so releasing the form destroys it while the child
    // adapter is still referenced.
    TComPtr<IORVOUIControl> child = NewChild<TGUITestWinAdapter>(form.Get(), FormOf(form.Get()));
    EXPECT_EQ(form->GetControlCount(), 1);
    EXPECT_EQ(form->Release(0), S_OK) << "a modeless form is freed at once";
    EXPECT_EQ(Handler->Log.back(), "destroyed");
    // The error depends on the return type: a result code gives E_HANDLE, ShowModal gives -1 and a
    // count gives 0.
    EXPECT_EQ(form->Close(), E_HANDLE);
    EXPECT_EQ(form->ShowModal(), -1);
    EXPECT_EQ(form->GetControlCount(), 0) << "the form's children were released";
    TORVOUIControlPlacement placement{};
    EXPECT_EQ(child->GetPlacement(&placement), E_HANDLE) << "the child control went with its form";
}

// Freeing a form while one of its messages is being handled would destroy it beneath its own
// window procedure. The release is therefore put off until the queue is processed.
TEST_F(ORVOCoreServicesGUICoreTest, ReleaseInsideAFormMessageWaitsForTheQueue)
{
    TComPtr<IORVOUIForm> form = NewForm(Handler.Get());
    TORVOUIForm* native = FormOf(form.Get());
    constexpr UINT releaseMessage = WM_USER + 7;
    // Calls Release from inside the window procedure, then returns 0 so that the message continues
    // through the form that was just released.
    Handler->BeforeWndProc = [&](Cardinal Message) {
        if (Message == releaseMessage) {
            EXPECT_EQ(form->Release(0), S_OK);
        }
        return LongBool(0);
    };
    native->Perform(releaseMessage);
    EXPECT_NE(form->Invalidate(), E_HANDLE) << "still alive after its own message";
    Application->ProcessMessages();
    EXPECT_EQ(form->Invalidate(), E_HANDLE);
}

// Release during ShowModal sets a modal result to end the loop and frees the form afterwards. With
// no result yet, ShowModal returns mrCancel; an mrOk that is already set is kept.
TEST_F(ORVOCoreServicesGUICoreTest, ReleaseDuringShowModalEndsTheLoopThenFrees)
{
    struct TCase {
        TModalResult Preset;
        Integer Expected;
    };
    for (const TCase& t : {TCase{mrNone, mrCancel}, TCase{mrOk, mrOk}}) {
        TComPtr<IORVOUIForm> form = NewForm(Handler.Get());
        // Inside the modal loop: the plug-in releases its form.
        Handler->Localized = [&](IORVOUIForm* Sender) {
            TNUXMainThread::RunPostponed([&, Sender] {
                FormOf(Sender)->SetModalResult(t.Preset);
                EXPECT_EQ(Sender->Release(-1), S_OK);
                EXPECT_NE(Sender->Invalidate(), E_HANDLE) << "modal forms are released after the loop";
            });
        };
        TWatchdog watchdog(FormOf(form.Get()));
        EXPECT_EQ(form->ShowModal(), t.Expected);
        // The closure refers to this pass's locals, so it is removed before the queue is processed
        // and the form goes away.
        Handler->Localized = nullptr;
        Application->ProcessMessages();
        EXPECT_EQ(form->Invalidate(), E_HANDLE);
    }
}

TEST_F(ORVOCoreServicesGUICoreTest, CloseQueryOfTheHandlerDecides)
{
    for (LongBool allow : {0, -1}) {
        TComPtr<IORVOUIForm> form = NewForm(Handler.Get());
        // The handler's answer overrides the default. Close returns S_OK either way, so the test
        // looks at the form after the queue has run: freed when allowed, still visible when
        // refused.
        Handler->CloseQuery = [&](LongBool& CanClose) { CanClose = allow; };
        FormOf(form.Get())->Show();
        EXPECT_EQ(form->Close(), S_OK);
        Application->ProcessMessages();
        if (allow) {
            EXPECT_EQ(form->Invalidate(), E_HANDLE) << "freed through the queue";
        } else {
            EXPECT_EQ(form->Invalidate(), S_OK);
            EXPECT_TRUE(FormOf(form.Get())->Visible());
            EXPECT_EQ(form->Release(0), S_OK);
        }
    }
    // Without the form events the form only hides.
    TComPtr<IORVOUIForm> plain = NewForm(MakeCom<TGUITestSilentHandler>().Get());
    FormOf(plain.Get())->Show();
    EXPECT_EQ(plain->Close(), S_OK);
    Application->ProcessMessages();
    // The native form can still be asked here, which shows that it was hidden and not freed.
    EXPECT_FALSE(FormOf(plain.Get())->Visible());
    EXPECT_EQ(plain->Release(0), S_OK);
}

// Moves one control between two panels and checks that the counts on both sides follow, then
// checks the focus property and the offset for aligned controls.
TEST_F(ORVOCoreServicesGUICoreTest, ParentMovesChildrenBetweenContainers)
{
    TComPtr<IORVOUIForm> form = NewForm(Handler.Get());
    TComponent* owner = FormOf(form.Get());
    TComPtr<IORVOUIControl> a = NewChild<TGUITestWinAdapter>(form.Get(), owner);
    TComPtr<IORVOUIControl> b = NewChild<TGUITestWinAdapter>(form.Get(), owner);
    auto panelA = GUIQuery<IORVOUIWinControl>(a.Get());
    TComPtr<IORVOUIControl> item = NewChild<TGUITestPlainAdapter>(panelA.Get(), owner);
    EXPECT_EQ(form->GetControlCount(), 2);
    EXPECT_EQ(item->SetValueAsObject(4, panelA.Get()), S_OK) << "the same parent changes nothing";
    EXPECT_EQ(panelA->GetControlCount(), 1);
    auto panelB = GUIQuery<IORVOUIWinControl>(b.Get());
    EXPECT_EQ(item->SetValueAsObject(4, panelB.Get()), S_OK);
    EXPECT_EQ(panelA->GetControlCount(), 0);
    EXPECT_EQ(panelB->GetControlCount(), 1);
    void* parent = nullptr;
    EXPECT_EQ(item->GetValueAsObject(4, IORVOUIWinControl::IID, &parent), S_OK);
    EXPECT_EQ(parent, panelB.Get());
    // The parent came back with an added reference, which is given up by hand.
    static_cast<IORVOUIWinControl*>(parent)->_Release();
    void* got = nullptr;
    EXPECT_EQ(panelB->GetControl(1, IORVOUIControl::IID, &got), E_INVALIDARG);
    EXPECT_EQ(panelB->GetControl(0, IORVOUIControl::IID, &got), S_OK);
    static_cast<IORVOUIControl*>(got)->_Release();
    // A string object can't be a parent, so the assignment is refused.
    EXPECT_EQ(item->SetValueAsObject(4, ORVOString(u"x").Get()), E_UNEXPECTED) << "no window control";
    // The plain control binds no focus id; window controls do.
    Integer focused = 5;
    EXPECT_EQ(item->GetValueAsInt32(21, &focused), E_INVALIDARG);
    EXPECT_EQ(a->GetValueAsInt32(21, &focused), S_OK);
    EXPECT_EQ(focused, 0);
    // Controls aligned from the origin are moved by the parent's count of
    // children first, so that they keep their order.
    static_cast<TWinControl*>(ControlOf(b.Get()))->DisableAlign();
    // Gives the panel a second child, so the offset under test is 2.
    NewChild<TGUITestPlainAdapter>(panelB.Get(), owner);
    // Alignment 3 is alLeft. The requested 0,0,50,40 is shifted by the two children to 2,2,52,42,
    // with its size unchanged.
    EXPECT_EQ(item->SetPlacement({3, {}, {-1, -1, 0, 0}, {0, 0, 50, 40}}), S_OK);
    EXPECT_EQ(ControlOf(item.Get())->Align(), alLeft);
    EXPECT_EQ(ControlOf(item.Get())->BoundsRect(), (TRect{2, 2, 52, 42}));
    static_cast<TWinControl*>(ControlOf(b.Get()))->EnableAlign();
    EXPECT_EQ(form->Release(0), S_OK);
}

// A control that isn't DPI-aware is given unscaled numbers and the adapter multiplies them by the
// control's factor. Once it declares itself aware, the numbers pass through unchanged.
TEST_F(ORVOCoreServicesGUICoreTest, NotDPIAwareControlsScaleByTheirOwnFactor)
{
    TComPtr<IORVOUIForm> form = NewForm(Handler.Get());
    TComPtr<IORVOUIControl> item = NewChild<TGUITestPlainAdapter>(form.Get(), FormOf(form.Get()));
    static_cast<TNUXGraphicControl*>(ControlOf(item.Get()))->ScaleFactor()->Assign(3, 2);
    auto dpi = GUIQuery<IORVODPIAware>(item.Get());
    auto awareness = GUIQuery<IORVOUIDPIAwareness>(item.Get());
    EXPECT_EQ(awareness->GetDPIAware(), 0);
    // 96 * 3 / 2 = 144. The same factor turns the bounds 10,20,30,60 into 15,30,45,90 and a margin
    // of 2 into 3.
    EXPECT_EQ(dpi->GetDPI(), 144);
    EXPECT_EQ(item->SetPlacement({0, {2, 2, 2, 2}, {-1, -1, 0, 0}, {10, 20, 30, 60}}), S_OK);
    EXPECT_EQ(ControlOf(item.Get())->BoundsRect(), (TRect{15, 30, 45, 90}));
    EXPECT_EQ(ControlOf(item.Get())->Margins()->Left(), 3);
    TORVOUIControlPlacement back{};
    EXPECT_EQ(item->GetPlacement(&back), S_OK);
    EXPECT_EQ(back.Bounds, (TRect{10, 20, 30, 60}));
    EXPECT_EQ(back.Anchors, (TRect{-1, -1, 0, 0}));
    // The record holds maximum height, maximum width, minimum height and minimum width, so 100
    // becomes a maximum height of 150 and 20 a minimum width of 30.
    EXPECT_EQ(item->SetPlacementConstraints({100, 80, 10, 20}), S_OK);
    EXPECT_EQ(ControlOf(item.Get())->Constraints()->MaxHeight(), 150);
    EXPECT_EQ(ControlOf(item.Get())->Constraints()->MinWidth(), 30);
    EXPECT_EQ(awareness->SetDPIAware(-1), S_OK);
    EXPECT_EQ(dpi->GetDPI(), 96);
    EXPECT_EQ(dpi->SetDPI(120), E_NOTIMPL);
    // The old limits go first: the minimum width of 30 would otherwise stretch the next bounds,
    // which are 20 wide.
    EXPECT_EQ(item->SetPlacementConstraints({}), S_OK);
    EXPECT_EQ(item->SetPlacement({0, {}, {-1, -1, 0, 0}, {10, 20, 30, 60}}), S_OK);
    EXPECT_EQ(ControlOf(item.Get())->BoundsRect(), (TRect{10, 20, 30, 60}));
    EXPECT_EQ(form->Release(0), S_OK);
}

TEST_F(ORVOCoreServicesGUICoreTest, EventsReachTheHandlerThroughTheHooks)
{
    TComPtr<IORVOUIForm> form = NewForm(Handler.Get());
    TComPtr<IORVOUIControl> panel = NewChild<TGUITestWinAdapter>(form.Get(), FormOf(form.Get()));
    auto* control = static_cast<TWinControl*>(ControlOf(panel.Get()));
    static_cast<TNUXCustomControl*>(control)->ScaleFactor()->Assign(2, 1);
    control->SetBounds(0, 0, 100, 100);
    // Removes what creating the form and the first move have logged.
    Handler->Log.clear();
    // With a factor of 2 the raw point 20,40 reaches the handler as 10,20. Shift gives modifier 4
    // and Ctrl gives 2, while the left button's own flag isn't counted. The button-up is sent too,
    // but this handler logs nothing for it.
    control->Perform(WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(20, 40));
    control->Perform(WM_LBUTTONUP, 0, MAKELPARAM(20, 40));
    control->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON | MK_CONTROL, MAKELPARAM(8, 6));
    std::erase(Handler->Log, "bounds"); // the window layer's own moves
    EXPECT_EQ(Handler->Log, (std::vector<std::string>{"down 0 10,20 4", "dblclick 0 4,3 2"}));
    // The handler's window procedure may swallow a size message.
    Handler->Log.clear();
    // Answering -1 for WM_SIZE stops the message before the bounds event is raised; the same
    // message gets through once the closure is removed.
    Handler->BeforeWndProc = [](Cardinal Message) { return LongBool(Message == WM_SIZE ? -1 : 0); };
    control->Perform(WM_SIZE);
    EXPECT_TRUE(Handler->Log.empty());
    Handler->BeforeWndProc = nullptr;
    control->Perform(WM_SIZE);
    EXPECT_EQ(Handler->Log, std::vector<std::string>{"bounds"});
    EXPECT_EQ(form->Release(0), S_OK);
}

// Calls from a thread other than the main one are refused, yet such a thread may drop the last
// reference to an adapter whose control lives on.
TEST_F(ORVOCoreServicesGUICoreTest, WorkerThreadsAreRefusedAndMayReleaseLast)
{
    TComPtr<IORVOUIForm> form = NewForm(Handler.Get());
    // The panel has its own handler, so events of the form can't end up in the log checked below.
    TComPtr<TGUITestHandler> panelHandler = MakeCom<TGUITestHandler>();
    TComPtr<IORVOUIControl> panel(
        static_cast<IORVOUIControl*>(New<TGUITestWinAdapter>(panelHandler.Get(), FormOf(form.Get()))));
    auto* control = static_cast<TWinControl*>(ControlOf(panel.Get()));
    // The parent is set on the native controls, not through the adapter's property.
    control->SetParent(FormOf(form.Get()));
    HRESULT invalidate = S_OK, value = S_OK;
    Integer shown = 0, count = 0;
    TNUXEvent done;
    std::thread worker([&] {
        Integer i = 0;
        // Each refusal uses the value its return type allows: E_ACCESSDENIED for result codes, -1
        // from ShowModal and 0 for the count.
        invalidate = panel->Invalidate();
        value = panel->GetValueAsInt32(1, &i);
        shown = form->ShowModal();
        count = form->GetControlCount();
        panel = nullptr; // the last reference, released off the main thread
        done.Signal();
    });
    EXPECT_TRUE(done.WaitFor(10000));
    worker.join();
    EXPECT_EQ(invalidate, E_ACCESSDENIED);
    EXPECT_EQ(value, E_ACCESSDENIED);
    EXPECT_EQ(shown, -1);
    EXPECT_EQ(count, 0);
    // The native control belongs to the form and outlives its adapter. Its events must be
    // disconnected by now, or the messages below would call into a destroyed adapter.
    EXPECT_FALSE(control->OnMouseDown()) << "unhooked before the adapter went";
    control->Perform(WM_SIZE);
    control->Perform(WM_LBUTTONDOWN, MK_LBUTTON, 0);
    // The log must be empty for the panel's whole life, including the two messages sent after its
    // adapter was released.
    EXPECT_EQ(panelHandler->Log, std::vector<std::string>{});
    EXPECT_EQ(form->Release(0), S_OK);
}
