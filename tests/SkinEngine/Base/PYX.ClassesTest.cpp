/*
 * Checks how skin components report renames, how event handlers run and treat their arguments, how
 * search edits get the focus and how popup menus are scaled. Small recording classes stand at the
 * far end of each call, and the tests compare what they noted. The design desktop is a global
 * pointer that a test sets to a local object and must clear before that object dies. The popup
 * tests need a real form and look at the menu from the idle event, while it is open.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "NUX/Graphics/NUX.Utils.DPIAware.h"
#include "NUX/UI/NUX.Utils.Desktop.h"
#include "SkinEngine/Base/PYX.Classes.h"
#include "SkinEngine/Base/PYX.Types.h"
#include "SkinEngine/Providers/PYX.Binding.Popup.h"
#include "tests/NUX/UI/UITestSupport.h"
#include "tests/SkinEngine/Controls/PYX.SkinControlsTestSupport.h"

namespace {
// Counts renames; nothing else is asked of it here.
struct TRenameCountingDesktop : IPYXDesignDesktop, IPYXDesignDesktopNotifications {
    // Hands out the notification interface alone, so callers that ask for another one must cope
    // with the refusal. _AddRef and _Release keep no count, because the object lives on the test's
    // stack.
    HRESULT QueryInterface(const TGUID& iid, void** obj) override
    {
        if (iid != IPYXDesignDesktopNotifications::IID)
            return E_NOINTERFACE;
        *obj = static_cast<IPYXDesignDesktopNotifications*>(this);
        return S_OK;
    }
    Integer _AddRef() override { return -1; }
    Integer _Release() override { return -1; }
    void Invalidate(const TRect&, bool) override {}
    TWinControl* GetContainer() override { return nullptr; }
    void RealignForm(TObject*) override {}
    void NotifyBoundsChanged(TObject*) override {}
    // Stores the name as it reads at the moment of the call, which shows whether the notification
    // came before or after the change. The cast is unchecked: the object must be a component.
    void NotifyNameChanged(TObject* AObject) override { Renamed.push_back(static_cast<TComponent*>(AObject)->Name()); }
    void NotifyStructureChanged(TObject*) override {}
    void NotifyVisibilityChanged(TObject*) override {}
    std::vector<UnicodeString> Renamed;
};

// Records what each run got; raises when asked to.
class TRecordingEventHandler : public TPYXEventHandler {
    DECLARE_CLASS(TRecordingEventHandler, TPYXEventHandler)
public:
    using TPYXEventHandler::TPYXEventHandler;
    std::vector<TObject*> Senders;
    TMouseButton Button = mbLeft;
    TPoint Point{};
    bool HadArguments = false;
    bool Raise = false;

protected:
    // Notes the run before raising, so a failed run is recorded too. Button and Point keep their
    // earlier values when the arguments are not mouse arguments.
    void DoExecute(TObject* ASender, TObject* AArguments) override
    {
        Senders.push_back(ASender);
        HadArguments = AArguments != nullptr;
        if (auto* mouse = dynamic_cast<TPYXMouseEventArguments*>(AArguments)) {
            Button = mouse->Button();
            Point = mouse->Point();
        }
        if (Raise)
            throw Exception(u"handler failed");
    }
};

// Arguments that tell when they are freed.
class TFreeTellingArguments : public TObject {
    DECLARE_CLASS(TFreeTellingArguments, TObject)
public:
    // Keeps a reference to the caller's flag, which therefore has to outlive this object.
    explicit TFreeTellingArguments(bool& AFreed) : FFreed(AFreed) {}
    ~TFreeTellingArguments() override { FFreed = true; }

private:
    bool& FFreed;
};

// A provider owner with one event pin "Click".
class TEventSource : public TSkinTestProviderOwner {
    DECLARE_CLASS(TEventSource, TSkinTestProviderOwner)
public:
    using TSkinTestProviderOwner::TSkinTestProviderOwner;
    // Registers the pin once the object is built, with itself as the service behind it, so that
    // other components can be linked to it.
    void AfterConstruction() override
    {
        TSkinTestProviderOwner::AfterConstruction();
        Provider->RegisterService(u"Click", this);
    }
};

// A search edit client that takes the focus only when allowed to.
class TTestSearchEdit : public TNUXUnknownObject,
                        public virtual IPYXBindingClient,
                        public virtual IPYXBindingClientSearchEdit {
    DECLARE_CLASS(TTestSearchEdit, TNUXUnknownObject)
public:
    void PinChanged(TComponent*, const UnicodeString&) override {}
    void GetText(UnicodeString& AText) override { AText.clear(); }
    bool IsFocused() override { return Focused; }
    // Copies CanFocus into Focused, so a refused call also clears a focus held before. The call is
    // counted either way, which shows who was asked.
    bool Focus() override
    {
        ++FocusCalls;
        Focused = CanFocus;
        return Focused;
    }
    void SelectAll() override {}
    void SetText(const UnicodeString&) override {}
    bool Focused = false;
    bool CanFocus = false;
    Integer FocusCalls = 0;
};

// Lacks the search edit interface, so the focus functions must pass over it without stopping.
class TPlainBindingClient : public TNUXUnknownObject, public virtual IPYXBindingClient {
    DECLARE_CLASS(TPlainBindingClient, TNUXUnknownObject)
public:
    void PinChanged(TComponent*, const UnicodeString&) override {}
};
} // namespace

IMPLEMENT_CLASS(TRecordingEventHandler)
IMPLEMENT_CLASS(TFreeTellingArguments)
IMPLEMENT_CLASS(TEventSource)
IMPLEMENT_CLASS(TTestSearchEdit, [](TClassBuilder<TTestSearchEdit>& c) {
    // Both interfaces are registered, since the focus functions get a plain binding client and
    // have to find out whether it is a search edit.
    c.Implements<IPYXBindingClient>();
    c.Implements<IPYXBindingClientSearchEdit>();
})
IMPLEMENT_CLASS(TPlainBindingClient, [](TClassBuilder<TPlainBindingClient>& c) { c.Implements<IPYXBindingClient>(); })

class PYXClassesTest : public testing::Test {
protected:
    void SetUp() override { StartUnits({&NUXObjectLinksUnit, &PYXBindingUnit}); }
    void TearDown() override { StopUnits(); }
};

// Of the four calls to SetName one is reported: the first has no desktop, the third changes
// nothing and the fourth raises on an invalid name.
TEST_F(PYXClassesTest, ARenameReachesTheDesignDesktopAfterTheNameIsSet)
{
    TPYXComponent* component = New<TPYXComponent>(nullptr);
    component->SetName(u"Before"); // no desktop: nothing to tell
    TRenameCountingDesktop desktop;
    DesignDesktop = &desktop;
    component->SetName(u"After");
    component->SetName(u"After");
    EXPECT_THROW(component->SetName(u"not valid"), EComponentError);
    // The desktop is a local object, so the global pointer is cleared before the component is
    // freed and before the desktop goes out of scope.
    DesignDesktop = nullptr;
    EXPECT_EQ(desktop.Renamed, std::vector<UnicodeString>{u"After"});
    Free(component);
}

TEST_F(PYXClassesTest, EventHandlerRunsOnlyWhenItsProviderReports)
{
    TEventSource* source = New<TEventSource>(nullptr);
    TRecordingEventHandler* handler = New<TRecordingEventHandler>(nullptr);
    // Starts at -1, so a handler without a "Handler" pin fails the check below instead of passing
    // with a default of 0.
    Integer flags = -1;
    handler->Bindings()->EnumPins([&](const UnicodeString& pin, Integer f) {
        if (pin == u"Handler")
            flags = f;
    });
    EXPECT_EQ(flags, PYXPinNoFullRefresh);

    handler->Bindings()->LinkAdd(source, u"Click", u"Handler"); // a full refresh leaves it out
    EXPECT_TRUE(handler->Senders.empty());
    // The pin was registered as "Click" and is reported as "click": pin names have to match
    // regardless of case.
    source->Provider->NotifyPinChanged(u"click");
    ASSERT_EQ(handler->Senders.size(), 1u);
    EXPECT_EQ(handler->Senders[0], source);
    EXPECT_FALSE(handler->HadArguments);
    Free(handler);
    Free(source);
}

TEST_F(PYXClassesTest, EventHandlerArgumentsAndTheirOwnership)
{
    TRecordingEventHandler* handler = New<TRecordingEventHandler>(nullptr);
    // This overload takes a button and a point, and the handler must receive them wrapped as mouse
    // arguments, negative coordinates included.
    handler->Execute(nullptr, mbRight, TPoint{-3, 7});
    EXPECT_TRUE(handler->HadArguments);
    EXPECT_EQ(handler->Button, mbRight);
    EXPECT_EQ(handler->Point, (TPoint{-3, 7}));

    bool freed = false;
    TObject* kept = New<TFreeTellingArguments>(freed);
    // With soReference the arguments stay the caller's, so the same object can be passed again
    // below.
    handler->Execute(nullptr, kept, soReference);
    EXPECT_FALSE(freed);
    handler->Raise = true;
    // With soOwned the run takes the arguments over and must free them even when the handler
    // raises. The test therefore doesn't free kept itself.
    EXPECT_THROW(handler->Execute(nullptr, kept, soOwned), Exception);
    EXPECT_TRUE(freed) << "owned arguments stay alive after a failed run";
    Free(handler);
}

TEST_F(PYXClassesTest, SearchEditFocusGoesToTheFirstThatTakesIt)
{
    TTestSearchEdit first, second, third;
    TPlainBindingClient plain;
    // The first edit refuses the focus and the other two would take it, so the order of the list
    // decides between them.
    second.CanFocus = third.CanFocus = true;
    TPYXBindingClients clients;
    for (IPYXBindingClient* c : std::initializer_list<IPYXBindingClient*>{&plain, &first, &second, &third})
        clients.Add(c);

    EXPECT_FALSE(IsSearchEditFocused(nullptr));
    EXPECT_FALSE(FocusSearchEdit(nullptr));
    EXPECT_FALSE(IsSearchEditFocused(&clients));
    // The plain client is skipped, the first edit is asked and refuses, the second accepts, and
    // the third is not asked: the counts are 1, 1 and 0.
    EXPECT_TRUE(FocusSearchEdit(&clients));
    EXPECT_EQ(first.FocusCalls, 1);
    EXPECT_EQ(second.FocusCalls, 1);
    EXPECT_EQ(third.FocusCalls, 0);
    EXPECT_TRUE(IsSearchEditFocused(&clients));
    EXPECT_TRUE(FocusSearchEdit(&clients)); // focused already: nobody is asked
    EXPECT_EQ(second.FocusCalls, 1);

    // Focused is cleared as well, since an edit that still had the focus would make the call
    // succeed without asking anyone.
    second.Focused = second.CanFocus = third.CanFocus = false;
    EXPECT_FALSE(FocusSearchEdit(&clients));
}

namespace {
// Runs from the application's idle event while a menu is open. It copies what the test needs and
// closes the menu, so the call that shows it can return; without an active menu it does nothing.
struct TPopupWatcher : TObject {
    TNUXPopupMenu* Menu = nullptr;
    Integer ScaledSize = 0;
    bool AutoScaleWhileShown = true;
    TComponent* PopupComponent = nullptr;
    // Looks at the menu while it is open, then closes it.
    void Idle(TObject*, bool&)
    {
        if (TNUXMenuCustomBar* menu = TNUXMenuController::ActiveMenu()) {
            // Applying the factor to 96 turns it into a plain number to compare: 3/2 gives 144 and
            // 2/1 gives 192.
            ScaledSize = Menu->ScaleFactor()->Apply(96);
            AutoScaleWhileShown = Menu->AutoScale();
            PopupComponent = Menu->PopupComponent();
            menu->CloseMenu();
        }
    }
};

class PYXPopupMenuTest : public TNUXUITest {
protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        StartUnits({&NUXUtilsDPIAwareUnit, &NUXUtilsDesktopUnit, &NUXUIPopupMenuUnit});
        Form = New<TNUXBasicScalableForm>(nullptr, 0);
        Form->SetBorderStyle(bsNone);
        Form->SetBounds(100, 100, 600, 500);
        Form->Show();
        // Lets the form's pending messages run, so that it is really on screen before a menu is
        // opened over it.
        Pump();
        Menu = New<TNUXPopupMenu>(nullptr);
        // The menu gets one item, so that there is something to show.
        AddMenuItem(Menu->Items(), u"&Open", {}, 0, {}, 0);
        Watcher.Menu = Menu;
        Application->SetOnIdle(TIdleEvent(&Watcher, &TPopupWatcher::Idle));
    }
    void TearDown() override
    {
        // The idle handler goes first, because the watcher holds a pointer to the menu that is
        // freed next.
        Application->SetOnIdle({});
        FreeAndNil(Menu);
        FreeAndNil(Form);
        TNUXUITest::TearDown();
    }
    TNUXBasicScalableForm* Form = nullptr;
    TNUXPopupMenu* Menu = nullptr;
    TPopupWatcher Watcher;
};
} // namespace

TEST_F(PYXPopupMenuTest, AMenuForASkinObjectTakesItsFormsScaleFactor)
{
    // Form and control get different factors, 3/2 and 2/1, so the measured size tells which of
    // them was used.
    Form->ScaleFactor()->Assign(3, 2);
    TNUXCustomControl* control = New<TNUXCustomControl>(Form);
    control->SetParent(Form);
    control->ScaleFactor()->Assign(2, 1);
    TPYXComponent* popupComponent = New<TPYXComponent>(nullptr);

    ShowScaledPopupMenu(Menu, false, TPoint{}, control, popupComponent, TRect{200, 150, 260, 170});
    EXPECT_EQ(Watcher.ScaledSize, 144) << "the form's factor, not the control's";
    EXPECT_FALSE(Watcher.AutoScaleWhileShown);
    EXPECT_EQ(Watcher.PopupComponent, popupComponent);
    // Automatic scaling is off while the menu is open and has to be back on afterwards, or the
    // next menu would keep this form's factor.
    EXPECT_TRUE(Menu->AutoScale());

    // Without a control up the chain the menu scales itself, from the popup
    // component and else the owner or the point's DPI.
    ShowPopupMenu(Menu, true, TPoint{200, 150}, popupComponent, control, TRect{});
    // The popup component has no control above it, so the control passed after it decides: 96
    // times 2/1 is 192.
    EXPECT_EQ(Watcher.ScaledSize, 192);
    EXPECT_TRUE(Watcher.AutoScaleWhileShown);
    // Created without an owner, so it is freed by hand; the control belongs to the form and goes
    // with it in TearDown.
    Free(popupComponent);
}
