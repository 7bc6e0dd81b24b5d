// The options dialog's framework with pages of the test's own: the page tree
// from the registrations, loading and saving, the settings file written once
// after every page saved, what the dialog shows when saving fails, and the
// options service's refusals.
#include <filesystem>
#include <thread>

#include "NUX/Base/NUX.Hashes.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "SkinEditor/Options/ORVOOptionsDialog.h"
#include "platform/vcl/ControlMessages.h"
#include "platform/win/Input.h"
#include "tests/SkinEditor/ORVOSE.MainTestSupport.h"
#include "tests/support/TestErrors.h"

namespace {

// Lies outside the pages because their windows go with the dialog, while a test still reads the
// counts afterwards. The counters and FileWhileSaving are written by the pages; ObjectToSave and
// FailSave go the other way, set by a test to make a page or its frame raise.
struct TOptionsPageLog {
    Integer Loads = 0, Saves = 0, Shows = 0;
    bool ObjectToSave = false, FailSave = false;
    // What the settings file held on disk while the page saved.
    std::string FileWhileSaving;
};
// Shared by the tests of this file, so SetUp puts them back to their defaults before each one.
TOptionsPageLog OptionsLogA, OptionsLogB, OptionsLogC;

std::string OptionsFileBytes()
{
    const std::string name = StringToUtf8(CoreConfigFile()->FileName());
    // A missing file and a folder standing in its place both count as empty; one test below puts
    // such a folder there.
    if (!std::filesystem::is_regular_file(name))
        return {};
    // Binary, so that no byte is translated before the zeros are taken out: 'A', 0, '=', 0, '1', 0
    // becomes "A=1", the form in which the tests look for a key.
    std::ifstream in(name, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), {}};
    // UTF-16: the ASCII of the keys without the zero bytes.
    std::erase(bytes, '\0');
    return bytes;
}

class TOptionsTestPage : public TORVOOptionsDialogCustomFrameWindow {
    DECLARE_CLASS(TOptionsTestPage, TORVOOptionsDialogCustomFrameWindow)
public:
    // The log is kept by reference and has to outlive the page, which the globals above do. The
    // key names the one value this page keeps in the section "OptionsTest".
    TOptionsTestPage(TComponent* AOwner, TOptionsPageLog& ALog, const char16_t* ACaption, const char16_t* AKey)
        : TORVOOptionsDialogCustomFrameWindow(AOwner), Log(ALog), Key(AKey)
    {
        SetCaption(ACaption);
        Box = New<TNUXCheckBox>(this);
        Box->SetParent(this);
        Box->SetBounds(8, 8, 120, 20);
        Box->SetOnClick(TNotifyEvent(this, &TOptionsTestPage::BoxClick));
    }
    void ConfigLoad() override
    {
        // Calls DoModified at the end of a load on purpose: the dialog has to ignore it at this
        // time, and the tests check that Apply stays disabled.
        ++Log.Loads;
        // Filling the controls flags nothing.
        Box->SetChecked(CoreConfigFile()->ReadBool(u"OptionsTest", Key, false));
        DoModified(false);
    }
    void ConfigSave() override
    {
        // Raises before the count and the write, so a failed save shows neither in Saves nor in
        // the settings.
        if (Log.FailSave)
            throw Exception(u"The test page cannot save");
        ++Log.Saves;
        // Read before this page sets its own key, so it shows what the pages saved earlier have
        // brought to the disk. Page B looks here for page A's "A=1".
        Log.FileWhileSaving = OptionsFileBytes();
        CoreConfigFile()->WriteBool(u"OptionsTest", Key, Box->Checked());
    }
    void BeforeShow() override { ++Log.Shows; }
    // With false, the change enables Apply but puts no mark on it: its ImageIndex stays -1.
    void BoxClick(TObject*) { DoModified(false); }

    TOptionsPageLog& Log;
    UnicodeString Key;
    TNUXCheckBox* Box;
};

// One top page and two children; the last has no ID of its own.
class TOptionsTestPageA : public TOptionsTestPage {
    DECLARE_CLASS(TOptionsTestPageA, TOptionsTestPage)
public:
    explicit TOptionsTestPageA(TComponent* AOwner) : TOptionsTestPage(AOwner, OptionsLogA, u"General", u"A") {}
    // A static function cannot be virtual, so this one hides the base's and works only where the
    // page class itself is named, as in OptionsFrameClassOf<TOptionsTestPageA>().
    static Integer ClassFrameID(TClass) { return 10; }
};
class TOptionsTestPageB : public TOptionsTestPage {
    DECLARE_CLASS(TOptionsTestPageB, TOptionsTestPage)
public:
    explicit TOptionsTestPageB(TComponent* AOwner) : TOptionsTestPage(AOwner, OptionsLogB, u"Page 10", u"B") {}
    static Integer ClassFrameID(TClass) { return 11; }
};
class TOptionsTestPageC : public TOptionsTestPage {
    DECLARE_CLASS(TOptionsTestPageC, TOptionsTestPage)
public:
    explicit TOptionsTestPageC(TComponent* AOwner) : TOptionsTestPage(AOwner, OptionsLogC, u"Page 2", u"C") {}
    static TORVOOptionsDialogFrameAttributes ClassAttributes(TClass AClass)
    {
        // Adds the flag to the base's attributes instead of replacing them. Such a page is not
        // loaded with the others when the dialog opens, and until it has been shown Apply does not
        // save it.
        return TOptionsTestPage::ClassAttributes(AClass) | TORVOOptionsDialogFrameAttributes{ofaLoadOnDemand};
    }
};
// Objects to saving in notification 4.
class TOptionsTestObjectingFrame : public TORVOOptionsDialogFrame {
    DECLARE_CLASS(TOptionsTestObjectingFrame, TORVOOptionsDialogFrame)
public:
    using TORVOOptionsDialogFrame::TORVOOptionsDialogFrame;
    void Notification(Integer AID) override
    {
        // The exception is the objection, and its text reaches the user unchanged. The switch sits
        // in page A's log because the test gives this frame page A's class.
        if (AID == ORVO_OFN_CAN_SAVE && OptionsLogA.ObjectToSave)
            throw Exception(u"Fix the page first");
        TORVOOptionsDialogFrame::Notification(AID);
    }
};
// Steers the keyboard itself, as a page of another library's controls does.
class TOptionsTestKeyboardFrame : public TORVOOptionsDialogFrame, public virtual IORVOOptionsFrameKeyboardHelper2 {
    DECLARE_CLASS(TOptionsTestKeyboardFrame, TORVOOptionsDialogFrame)
public:
    using TORVOOptionsDialogFrame::TORVOOptionsDialogFrame;
    bool DialogChar(Integer) override { return false; }
    bool DialogKey(Integer AKeyCode) override
    {
        // Noted and refused: false leaves the key to the dialog, which is why Esc still closes it.
        Keys.push_back(AKeyCode);
        return false;
    }
    bool SelectFirstControl() override { return true; }
    bool SelectNextControl(bool AFindForward, bool) override
    {
        // The direction is noted before the answer, so a refused move is on record too. Tab
        // arrives as true, Up as false.
        Moves.push_back(AFindForward);
        return TakesNavigation;
    }
    bool SelectLastControl() override { return true; }
    std::vector<Integer> Keys;
    std::vector<bool> Moves;
    bool TakesNavigation = true;
};
// A frame that is not built in, as a plug-in registers one.
class TOptionsTestPluginFrame : public TNUXInterfacedObject, public virtual IORVOOptionsDialogFrame {
    DECLARE_CLASS(TOptionsTestPluginFrame, TNUXInterfacedObject)
public:
    HRESULT GetName(IORVOString** AName) override
    {
        *AName = ORVOString(u"Plug-in").Detach();
        return S_OK;
    }
    HWND CreateFrame(HWND AParentWnd) override
    {
        // Has no owner and sits in a window known only by its handle, so it lives until
        // DestroyFrame. That call also sets Panel to null, and so the test can see both the making
        // and the freeing.
        Panel = New<TNUXPanel>(nullptr);
        Panel->SetParentWindow(AParentWnd);
        return Panel->Handle();
    }
    void DestroyFrame() override { FreeAndNil(Panel); }
    void Notification(Integer) override {}
    TNUXPanel* Panel = nullptr;
};

} // namespace

IMPLEMENT_CLASS(TOptionsTestPage)
IMPLEMENT_CLASS(TOptionsTestPageA)
IMPLEMENT_CLASS(TOptionsTestPageB)
IMPLEMENT_CLASS(TOptionsTestPageC)
IMPLEMENT_CLASS(TOptionsTestObjectingFrame, [](TClassBuilder<TOptionsTestObjectingFrame>& c) {
    c.Implements<IORVOOptionsDialogFrame>();
    // Marks the frame as built in. The plug-in frame below lacks this interface and gets no entry
    // in the page tree.
    c.Implements<IORVOBuiltInOptionsDialogFrame>();
})
IMPLEMENT_CLASS(TOptionsTestKeyboardFrame, [](TClassBuilder<TOptionsTestKeyboardFrame>& c) {
    c.Implements<IORVOOptionsDialogFrame>();
    c.Implements<IORVOBuiltInOptionsDialogFrame>();
    // Both versions of the keyboard interface are listed, so a query for either one finds this
    // frame.
    c.Implements<IORVOOptionsFrameKeyboardHelper>();
    c.Implements<IORVOOptionsFrameKeyboardHelper2>();
})
IMPLEMENT_CLASS(TOptionsTestPluginFrame,
                [](TClassBuilder<TOptionsTestPluginFrame>& c) { c.Implements<IORVOOptionsDialogFrame>(); })

class TOptionsDialogTest : public TMainFormTest {
protected:
    void SetUp() override
    {
        TMainFormTest::SetUp();
        StartUnits({&ORVOOptionsDialogUnit});
        OptionsLogA = OptionsLogB = OptionsLogC = {};
        // Collects the messages instead of showing them. The callback holds this fixture, so
        // TearDown has to remove it before the fixture is gone.
        SetOptionsDialogErrorProc([this](const UnicodeString& AText) { Errors.push_back(AText); });
    }
    void TearDown() override
    {
        SetOptionsDialogErrorProc({});
        TMainFormTest::TearDown();
    }
    // A top page, its two children (in the order 10, 2), and the top page
    // that objects in notification 4.
    void RegisterPages()
    {
        // The flag puts a page below the last top page: B and C come under A. With false a page
        // stands at the top.
        OptionsFrames()->AddFrame(OptionsFrameClassOf<TOptionsTestPageA>(), false);
        OptionsFrames()->AddFrame(OptionsFrameClassOf<TOptionsTestPageB>(), true);
        OptionsFrames()->AddFrame(OptionsFrameClassOf<TOptionsTestPageC>(), true);
    }
    TOptionsTestPage* Page(Integer AID) const
    {
        // Goes from the ID to the menu entry, from there to its window handle and then to the
        // control. Gives null when no entry has the ID or its window is not one of the test pages.
        // The dialog has to be open.
        TORVOOptionsMenuItem* item = OptionsDialog()->Menu->FindByID(AID);
        return item ? dynamic_cast<TOptionsTestPage*>(FindControl(item->WindowHandle())) : nullptr;
    }
    static std::vector<UnicodeString> Captions(TNUXTreeListNode* ANode)
    {
        std::vector<UnicodeString> result;
        for (Integer i = 0; i < ANode->ChildrenCount(); ++i)
            result.push_back(ANode->Children(i)->Caption());
        return result;
    }
    std::vector<UnicodeString> Errors;
};

TEST_F(TOptionsDialogTest, ThePageTreeKeepsTopPagesInRegistrationOrderAndSortsChildrenNaturally)
{
    RegisterPages();
    // Registers the same class a second time, now as a top page, so "Page 2" stands in the tree
    // twice.
    OptionsFrames()->AddFrame(OptionsFrameClassOf<TOptionsTestPageC>(), false);
    // -1 names no page, and no page was shown before, so the choice falls on the first one.
    ShowOptionsDialog(-1);
    Pump();
    TORVOOptionsMenu* menu = OptionsDialog()->Menu;
    using V = std::vector<UnicodeString>;
    EXPECT_EQ(Captions(menu->RootNode()), (V{u"General", u"Page 2"}));
    // As plain text "Page 10" would come first, since '1' sorts before '2'; here the digits count
    // as numbers.
    EXPECT_EQ(Captions(menu->RootNode()->Children(0)), (V{u"Page 2", u"Page 10"})) << "2 before 10";
    const UnicodeString name = TOptionsTestPageC::StaticClass()->ClassName();
    // A page without an ID of its own gets the hash of its class name, so both entries of this
    // class carry the same one. A search by it finds the child entry, which was registered first.
    const Integer hash = Integer(ElfHash(name.c_str(), Integer(name.size()), true));
    EXPECT_EQ(TOptionsTestPageC::ClassFrameID(TOptionsTestPageC::StaticClass()), hash);
    EXPECT_EQ(static_cast<TORVOOptionsMenuItem*>(menu->RootNode()->Children(1))->ID(), hash);
    EXPECT_EQ(menu->FindByID(hash), menu->RootNode()->Children(0)->Children(0)) << "the first of one class wins";
    EXPECT_EQ(OptionsDialog()->Background->Caption(), u"General") << "the first page is focused";

    // A frame registered while the dialog is open shows at once; one that is
    // not built in has no place here (there is no plug-ins page).
    auto* pluginFrame = New<TOptionsTestPluginFrame>();
    // Keeps a reference, so that pluginFrame can still be read after the extension has been
    // unregistered.
    TComPtr<IORVOOptionsDialogFrame> plugin(pluginFrame);
    EXPECT_EQ(CoreInstance()->RegisterExtension(IORVOServiceOptionsDialog::IID, plugin.Get()), S_OK);
    OptionsFrames()->AddFrame(OptionsFrameClassOf<TOptionsTestPageB>(), false);
    // The three are General, Page 2 and the new top entry Page 10; the plug-in is not among them.
    EXPECT_EQ(menu->RootNode()->ChildrenCount(), 3);
    EXPECT_EQ(menu->FindByFrame(plugin.Get()), nullptr);
    EXPECT_NE(pluginFrame->Panel, nullptr) << "its window was made";
    CoreInstance()->UnregisterExtension(plugin.Get());
    EXPECT_EQ(pluginFrame->Panel, nullptr) << "and freed with it";
    OptionsDialog()->Close();
    // Gives a release that waits for the message loop its turn before the dialog is looked for.
    Pump();
    EXPECT_EQ(OptionsDialog(), nullptr) << "closing frees the dialog";
}

TEST_F(TOptionsDialogTest, ChangesWhileLoadingFlagNothingAndApplyWritesTheFileOnceAfterEveryPage)
{
    RegisterPages();
    TORVOOptionsForm* dialog = ShowOptionsDialog(-1);
    Pump();
    EXPECT_EQ(OptionsLogA.Loads, 1);
    EXPECT_EQ(OptionsLogB.Loads, 1);
    EXPECT_EQ(OptionsLogC.Loads, 0) << "a load-on-demand page waits until it is shown";
    EXPECT_FALSE(dialog->btnApply->Enabled()) << "loading flags nothing";
    // The key is not in the settings yet, so the box starts off and this click turns it on: the
    // "A=1" that is looked for below.
    Page(10)->Box->Click();
    EXPECT_TRUE(dialog->btnApply->Enabled());
    EXPECT_EQ(dialog->btnApply->ImageIndex(), -1) << "our pages never ask for the mark";

    dialog->btnApply->Click();
    EXPECT_EQ(OptionsLogA.Saves, 1);
    EXPECT_EQ(OptionsLogB.Saves, 1);
    EXPECT_EQ(OptionsLogC.Saves, 0) << "a page that never loaded does not save";
    // Page B saves after page A. By then A's value is in the settings object, but the file does
    // not have it yet.
    EXPECT_EQ(OptionsLogB.FileWhileSaving.find("A=1"), std::string::npos) << "no page writes the file itself";
    EXPECT_NE(OptionsFileBytes().find("A=1"), std::string::npos) << "the dialog writes it after the pages";
    EXPECT_FALSE(dialog->btnApply->Enabled());
    // Once when the dialog opened and once after Apply, which shows the pages what was really
    // stored.
    EXPECT_EQ(OptionsLogA.Loads, 2) << "the pages load again";

    // The lazy page loads when it is first shown, and OK without changes
    // closes at once.
    dialog->SelectPage(TOptionsTestPageC::ClassFrameID(TOptionsTestPageC::StaticClass()));
    Pump();
    EXPECT_EQ(OptionsLogC.Loads, 1);
    EXPECT_GE(OptionsLogC.Shows, 1);
    EXPECT_FALSE(dialog->btnApply->Enabled());
    dialog->btnOk->Click();
    Pump();
    EXPECT_EQ(OptionsDialog(), nullptr);
    EXPECT_EQ(OptionsLogA.Saves, 1);
}

TEST_F(TOptionsDialogTest, TheDialogReopensOnThePageShownLast)
{
    RegisterPages();
    ShowOptionsDialog(11);
    Pump();
    EXPECT_EQ(OptionsDialog()->Background->Caption(), u"Page 10");
    EXPECT_TRUE(Page(11)->Visible());
    EXPECT_FALSE(Page(10)->Visible()) << "one page shows at a time";
    // Cancel drops changes to the settings, but the page shown last is remembered all the same.
    OptionsDialog()->btnCancel->Click();
    Pump();
    ASSERT_EQ(OptionsDialog(), nullptr);
    ShowOptionsDialog(-1);
    Pump();
    EXPECT_EQ(OptionsDialog()->Menu->FocusedItem()->ID(), 11);
    EXPECT_EQ(OptionsDialog()->Background->Caption(), u"Page 10");
    // The page ID 1 is the language page, which this test has not.
    OptionsDialog()->btnLang->Click();
    // No entry has that ID, so the button leaves the focus where it was.
    EXPECT_EQ(OptionsDialog()->Menu->FocusedItem()->ID(), 11);
}

TEST_F(TOptionsDialogTest, AFailedSaveShowsWhyAndKeepsApplyEnabled)
{
    // The page is the ordinary page A; only the frame around it differs, and it objects when asked
    // whether saving may start.
    TComPtr<IORVOOptionsDialogFrame> objecting(
        New<TOptionsTestObjectingFrame>(OptionsFrameClassOf<TOptionsTestPageA>(), false));
    OptionsFrames()->AddFrame(objecting.Get());
    OptionsFrames()->AddFrame(OptionsFrameClassOf<TOptionsTestPageB>(), false);
    TORVOOptionsForm* dialog = ShowOptionsDialog(11);
    Pump();
    Page(11)->Box->Click();
    ASSERT_TRUE(dialog->btnApply->Enabled());

    // In the first two cases the page shown before is not the one expected afterwards, so the
    // dialog has to jump to the failing page. In the third no page is to blame, and the page stays
    // at 10.
    struct TCase {
        const char* What;
        std::function<void()> Arrange;
        UnicodeString Error;
        Integer ShownBefore, ShownAfter;
    };
    const std::filesystem::path settings(StringToUtf8(CoreConfigFile()->FileName()));
    // The order matters, because the cases share one open dialog: each one takes back the fault of
    // the case before and sets its own. Page B's change stays pending through all three, which
    // keeps Apply enabled.
    const TCase cases[] = {
        {"a page objects", [] { OptionsLogA.ObjectToSave = true; }, u"Fix the page first", 11, 10},
        {"a page fails to save", [] { OptionsLogA.ObjectToSave = false, OptionsLogB.FailSave = true; },
         u"The page \"Page 10\" could not be saved: The test page cannot save", 10, 11},
        {"the file cannot be written",
         [&] {
             OptionsLogB.FailSave = false;
             // A folder with something in it takes the file's place, so the name can neither be
             // opened for writing nor be replaced by another file.
             std::filesystem::remove(settings);
             std::filesystem::create_directories(settings / "taken");
         },
         u"The settings could not be written to \"" + CoreConfigFile()->FileName() + u"\".", 10, 10},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        dialog->SelectPage(c.ShownBefore);
        Errors.clear();
        c.Arrange();
        dialog->btnOk->Click();
        Pump();
        ASSERT_EQ(OptionsDialog(), dialog) << "the dialog stays open";
        EXPECT_EQ(Errors, std::vector<UnicodeString>{c.Error});
        EXPECT_TRUE(dialog->btnApply->Enabled());
        EXPECT_EQ(dialog->Menu->FocusedItem()->ID(), c.ShownAfter) << "the page that failed is shown";
    }
    // In the first case the objection comes before any page saves, and in the second page B raises
    // before it counts. In the third the pages save and only the writing of the file fails.
    EXPECT_EQ(OptionsLogB.Saves, 1) << "only the case that reached the file saved the page";

    // Once the file can be written again, OK saves and closes.
    std::filesystem::remove_all(settings);
    dialog->btnOk->Click();
    Pump();
    EXPECT_EQ(OptionsDialog(), nullptr);
    // The click made before the three failures was never lost and is stored now.
    EXPECT_NE(OptionsFileBytes().find("B=1"), std::string::npos);
}

TEST_F(TOptionsDialogTest, TheServiceRefusesOtherThreadsAndTheListItsLifeOutside)
{
    RegisterPages();
    TComPtr<IORVOServiceOptionsDialog> service;
    ASSERT_TRUE(Supports(static_cast<IUnknown*>(CoreInstance()), service)) << "the frame list is the core's service";
    // Index 1 is the second registration, page B, whose ID is 11.
    IORVOOptionsDialogFrame* frame = OptionsFrames()->Frames(1)->Dialog();
    HRESULT modified = S_OK, shown = S_OK;
    // The results are carried out of the thread and checked after the join, which also makes the
    // values written there visible here.
    std::thread([&] {
        modified = service->FrameModified(frame);
        shown = service->FrameShow(frame, true);
    }).join();
    EXPECT_EQ(modified, E_ACCESSDENIED);
    EXPECT_EQ(shown, E_ACCESSDENIED);
    // Even the forced call from the other thread opened nothing.
    EXPECT_EQ(OptionsDialog(), nullptr);

    EXPECT_EQ(service->FrameShow(frame, false), S_OK);
    EXPECT_EQ(OptionsDialog(), nullptr) << "not forced: no dialog";
    EXPECT_EQ(service->FrameShow(frame, true), S_OK);
    ASSERT_NE(OptionsDialog(), nullptr);
    EXPECT_EQ(OptionsDialog()->Menu->FocusedItem()->ID(), 11);
    EXPECT_EQ(service->FrameModified(frame), S_OK);
    EXPECT_TRUE(OptionsDialog()->btnApply->Enabled());

    // Closing is refused while a page holds the dialog.
    OptionsDialog()->LockDialogClosing(true);
    OptionsDialog()->Close();
    Pump();
    ASSERT_NE(OptionsDialog(), nullptr);
    OptionsDialog()->LockDialogClosing(false);
    OptionsDialog()->Close();
    Pump();
    EXPECT_EQ(OptionsDialog(), nullptr);

    // The dialog is closed by now, so there is no page whose caption could serve as the name. The
    // pointer stays null, so there is nothing to release.
    IORVOString* name = nullptr;
    EXPECT_EQ(frame->GetName(&name), E_FAIL) << "no window, no name";
    EXPECT_EQ(name, nullptr);
}

TEST_F(TOptionsDialogTest, APageThatSteersTheKeyboardGetsTheKeysWhileItHasTheFocus)
{
    // Two pointers to one object: this one reads the logs, while the TComPtr holds the reference
    // that keeps the frame alive.
    auto* keyboard = New<TOptionsTestKeyboardFrame>(OptionsFrameClassOf<TOptionsTestPageA>(), false);
    TComPtr<IORVOOptionsDialogFrame> frame(keyboard);
    OptionsFrames()->AddFrame(frame.Get());
    TORVOOptionsForm* dialog = ShowOptionsDialog(10);
    Pump();
    dialog->Menu->SetFocus();
    dialog->Perform(CM_DIALOGKEY, VK_TAB, 0);
    EXPECT_TRUE(keyboard->Moves.empty()) << "the focus is in the tree, not in the page";

    Page(10)->Box->SetFocus();
    // Both keys are offered as moves, Tab forward and Up back. The page takes them, so the focus
    // does not leave the box.
    dialog->Perform(CM_DIALOGKEY, VK_TAB, 0);
    dialog->Perform(CM_DIALOGKEY, VK_UP, 0);
    EXPECT_EQ(keyboard->Moves, (std::vector<bool>{true, false}));
    dialog->Perform(CM_DIALOGKEY, VK_RETURN, 0);
    // Return alone is listed: Tab and Up were passed on as moves and never came through DialogKey.
    EXPECT_EQ(keyboard->Keys, std::vector<Integer>{VK_RETURN});
    // A navigation key the page does not take leaves the page.
    keyboard->TakesNavigation = false;
    dialog->Perform(CM_DIALOGKEY, VK_TAB, 0);
    EXPECT_FALSE(Page(10)->Box->Focused());
    // Esc that the page leaves closes the dialog.
    Page(10)->Box->SetFocus();
    dialog->Perform(CM_DIALOGKEY, VK_ESCAPE, 0);
    Pump();
    EXPECT_EQ(OptionsDialog(), nullptr);
}

TEST_F(TOptionsDialogTest, ACharacterNoPageTakesReachesTheDialogsControlsOnceAndReturns)
{
    auto* keyboard = New<TOptionsTestKeyboardFrame>(OptionsFrameClassOf<TOptionsTestPageA>(), false);
    TComPtr<IORVOOptionsDialogFrame> frame(keyboard);
    OptionsFrames()->AddFrame(frame.Get());
    TORVOOptionsForm* dialog = ShowOptionsDialog(10);
    Pump();
    // From the tree and from the page: no button has "q" for its hotkey.
    dialog->Menu->SetFocus();
    // The result 0 says that nobody took the character. The page refuses it first and then the
    // dialog's controls do; if these handed it back to the page, the call would never return, so
    // getting here is part of the check.
    EXPECT_EQ(dialog->Perform(CM_DIALOGCHAR, u'q', 0), 0);
    Page(10)->Box->SetFocus();
    EXPECT_EQ(dialog->Perform(CM_DIALOGCHAR, u'q', 0), 0);
    EXPECT_EQ(OptionsDialog(), dialog) << "nothing closed it";
}

TEST(TOptionsFramesTest, TheFrameListOutsideItsUnitRaises)
{
    // Uses no fixture, so the options dialog's unit is not started and there is no list. The
    // accessor raises instead of giving null.
    EXPECT_EQ(ErrorOf<Exception>([] { OptionsFrames(); }), u"FOptionsFrames = nil");
}
