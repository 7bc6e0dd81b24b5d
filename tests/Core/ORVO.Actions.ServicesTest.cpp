// The action and menu service as plug-ins reach it: through the core's
// factories and lookups, the adapters' property ids and the extensions.
#include "Core/ORVO.Actions.Services.Adapters.h"
#include "Core/ORVO.Actions.Services.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "tests/Core/ORVO.CoreTestSupport.h"
#include "tests/Core/SizedImage.h"

namespace {

// Keeps the pointers it is handed without taking a reference, so an entry may be queried only
// while its sender is alive; otherwise it serves for counting calls.
class TRecordingEvent : public TComObject<IORVOActionEvent> {
public:
    void HandleEvent(IUnknown* AData) override { Data.push_back(AData); }
    std::vector<IUnknown*> Data;
};

template <class I>
TComPtr<I> Create()
{
    void* object = nullptr;
    EXPECT_EQ(CoreInstance()->CreateObject(I::IID, &object), S_OK);
    TComPtr<I> result;
    // The out pointer arrives with a reference of its own, which Attach takes over without adding
    // another. The cast holds because the object was asked for by I's own IID.
    result.Attach(static_cast<I*>(object));
    return result;
}

// Takes over the reference that the Find calls return in a raw pointer, which would leak if it
// were merely copied into a smart pointer.
template <class I>
TComPtr<I> Adopt(I* p)
{
    TComPtr<I> result;
    result.Attach(p);
    return result;
}

template <class T>
TComPtr<T> ObjectValue(IORVOPropertyList* list, Integer id, HRESULT expected = S_OK)
{
    void* object = nullptr;
    // When a failure is expected the pointer stays null and the result is empty, which callers
    // check together with the code.
    EXPECT_EQ(list->GetValueAsObject(id, T::IID, &object), expected) << id;
    TComPtr<T> result;
    result.Attach(static_cast<T*>(object));
    return result;
}

UnicodeString TextValue(IORVOPropertyList* list, Integer id)
{
    return IORVOStringToString(ObjectValue<IORVOString>(list, id).Get());
}

// Starts the units, then the core, whose Initialize creates the action and menu service; TearDown
// goes the opposite way. The hotkeys manager is left to the tests that make actions, since one
// test needs it to be absent.
class ORVOActionsServicesTest : public TORVOCoreTest {
protected:
    void SetUp() override
    {
        TORVOCoreTest::SetUp();
        StartUnits({&NUXObjectLinksUnit, &NUXUIResourcesUnit, &ORVOCoreServicesAdaptersUnit,
                    &ORVOCoreServicesAdaptersClassesUnit, &ORVOCoreServicesAdaptersImagesUnit,
                    &ORVOActionsServicesUnit, &ORVOActionsServicesAdaptersUnit});
        CoreInstance()->Initialize();
    }
    void TearDown() override
    {
        // The manager was built on the action list, so it goes first, and both go before the core
        // ends.
        if (Hotkeys) {
            FreeAndNil(Hotkeys);
            FreeAndNil(Actions);
        }
        CoreFinalize();
        TORVOCoreTest::TearDown();
    }

    // Has to run before an action is created, as creating one without a manager throws.
    void StartHotkeysManager()
    {
        Actions = New<TActionList>(nullptr);
        Hotkeys = New<TORVOCustomHotkeysManager>(Actions);
    }

    TComPtr<IORVOMenuItem> NewMenuItem(const UnicodeString& id)
    {
        TComPtr<IORVOMenuItem> item = Create<IORVOMenuItem>();
        // Property 2 of a menu item is its ID, the text FindMenuItem searches for.
        EXPECT_EQ(item->SetValueAsObject(2, ORVOString(id).Get()), S_OK);
        return item;
    }
    static TORVOMenuItem* ItemOf(IORVOMenuItem* item)
    {
        // A cross cast from the menu interface to IObject, which gives the native item behind the
        // adapter. The pointer carries no reference, so the adapter must be kept while it is used.
        return static_cast<TORVOMenuItem*>(dynamic_cast<IObject*>(item)->GetObject());
    }
    // Property 11 is the parent: a menu item or a place holder, or null to take the item out of
    // its menu.
    static HRESULT SetParent(IORVOMenuItem* item, IUnknown* parent) { return item->SetValueAsObject(11, parent); }

    TActionList* Actions = nullptr;
    TORVOCustomHotkeysManager* Hotkeys = nullptr;
};

TEST_F(ORVOActionsServicesTest, TheServiceLivesFromTheCoresStartToItsFinalization)
{
    TComPtr<IORVOServiceActionManager> service;
    ASSERT_TRUE(Supports(static_cast<IORVOCore*>(CoreInstance()), service));
    EXPECT_EQ(static_cast<IORVOServiceActionManager*>(ActionManagerInstance()), service.Get());
    TComPtr<IORVOServiceMenuManager> menus;
    EXPECT_TRUE(Supports(static_cast<IORVOCore*>(CoreInstance()), menus));
    // The test's own references are dropped first, so that none is still held when the core shuts
    // the service down.
    service.Reset();
    menus.Reset();
    CoreFinalize();
    try {
        // After the end the accessor throws instead of returning null, so a late caller gets a
        // message and not a null pointer.
        ActionManagerInstance();
        FAIL() << "no service after the core's end";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"FORVOActionManager is nil");
    }
}

TEST_F(ORVOActionsServicesTest, ComposeHotkeyTakesTheModifierBits)
{
    // Modifier 1 adds 0x4000, 2 adds 0x8000, and 4 and 8 together add 0x12000. Of the key the low
    // byte counts: 0x141 with modifier 2 gives 0x41 + 0x8000 = 0x8041.
    struct {
        Word modifiers, key;
        Integer value;
    } cases[] = {{0, 65, 65}, {1, 65, 65 + 0x4000}, {8 + 4, 65, 65 + 0x10000 + 0x2000},
                 {2, 0x141, 0x41 + 0x8000}, {15, 66, 66 + 0x4000 + 0x8000 + 0x2000 + 0x10000}};
    for (const auto& c : cases)
        EXPECT_EQ(ActionManagerInstance()->ComposeHotkey(c.modifiers, c.key), c.value) << c.modifiers;
}

// Without a hotkeys manager (the editor has none) making an action fails and
// leaves nothing behind.
TEST_F(ORVOActionsServicesTest, AnActionWithoutHotkeysManagerFailsCleanly)
{
    void* object = nullptr;
    try {
        CoreInstance()->CreateObject(IORVOAction::IID, &object);
        FAIL() << "an action needs the hotkeys manager";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"Hotkeys Manager not registered");
    }
    EXPECT_EQ(object, nullptr);
    // An action built before the exception and not destroyed would still be counted here.
    EXPECT_EQ(ActionManagerInstance()->ComponentCount(), 0);
}

TEST_F(ORVOActionsServicesTest, AnActionServesItsPropertiesEventAndHotkeys)
{
    StartHotkeysManager();
    TComPtr<IORVOAction> action = Create<IORVOAction>();
    ASSERT_TRUE(action);
    ASSERT_EQ(ActionManagerInstance()->ComponentCount(), 1);
    // The service owns the native action as a component, which gives the test a way to it besides
    // the adapter.
    auto* native = static_cast<TORVOAction*>(ActionManagerInstance()->Components(0));
    // Creating an action also gives it an entry in the hotkeys manager, which is why the manager
    // has to exist first.
    EXPECT_EQ(Hotkeys->Items()->Count(), 1);

    // Properties 1, 2, 4 and 5 are the ID, the caption, the enabled state as 0 or 1, and the
    // default local hotkey in the form ComposeHotkey returns.
    EXPECT_EQ(action->SetValueAsObject(1, ORVOString(u"Plugin[Play]").Get()), S_OK);
    EXPECT_EQ(action->SetValueAsObject(2, ORVOString(u"Play").Get()), S_OK);
    EXPECT_EQ(action->SetValueAsInt32(4, 0), S_OK);
    EXPECT_EQ(action->SetValueAsInt32(5, 0x4000 + 80), S_OK);
    EXPECT_EQ(native->ID(), u"Plugin[Play]");
    EXPECT_EQ(native->Caption(), u"Play");
    EXPECT_FALSE(native->Enabled());
    TORVOHotkeyItem* item = nullptr;
    ASSERT_TRUE(Hotkeys->Items()->FindByAction(native, item));
    // The hotkey is stored in the manager's item and not in the action, so it is looked up there.
    EXPECT_EQ(item->HotkeyLocalDefault(), 0x4000u + 80);

    // Registering loads the hotkeys under the action's ID as a settings key.
    EXPECT_EQ(CoreInstance()->RegisterExtension(IORVOServiceActionManager::IID, action.Get()), S_OK);
    // The brackets turn into underscores in the key alone; the action keeps its ID, and FindAction
    // below still finds it with brackets.
    EXPECT_EQ(item->ID(), u"Plugin_Play_");

    TComPtr<TRecordingEvent> event = MakeCom<TRecordingEvent>();
    EXPECT_EQ(action->SetValueAsObject(8, static_cast<IORVOActionEvent*>(event.Get())), S_OK);
    EXPECT_EQ(ObjectValue<IORVOActionEvent>(action.Get(), 8).Get(), event.Get());
    // A value that is no event is refused and the earlier event stays in place, as Execute below
    // still reaches it.
    EXPECT_EQ(action->SetValueAsObject(8, ORVOString(u"no event").Get()), E_NOINTERFACE);
    // Property 4 disabled the action above, so it is enabled again before it runs.
    native->SetEnabled(true);
    native->Execute();
    ASSERT_EQ(event->Data.size(), 1u);
    // The event gets the action itself as its data, and querying that yields the very adapter the
    // plug-in holds.
    TComPtr<IORVOAction> sender;
    EXPECT_TRUE(Supports(event->Data[0], sender));
    EXPECT_EQ(sender.Get(), action.Get());

    IORVOAction* found = nullptr;
    EXPECT_EQ(ActionManagerInstance()->FindAction(ORVOString(u"Plugin[Play]").Get(), &found), S_OK);
    EXPECT_EQ(Adopt(found).Get(), action.Get());
    // An empty ID, one in another case and an unknown one all fail, so the lookup is
    // case-sensitive. The pointer starts as 1 to show that a failure sets it to null.
    for (const char16_t* id : {u"", u"plugin[play]", u"Other"}) {
        IORVOAction* none = reinterpret_cast<IORVOAction*>(1);
        EXPECT_EQ(ActionManagerInstance()->FindAction(ORVOString(id).Get(), &none), E_INVALIDARG);
        EXPECT_EQ(none, nullptr);
    }

    // Unregistering saves the hotkeys and frees the action with its item.
    EXPECT_EQ(CoreInstance()->UnregisterExtension(IORVOServiceActionManager::IID, action.Get()), S_OK);
    EXPECT_EQ(ActionManagerInstance()->ComponentCount(), 0);
    EXPECT_EQ(Hotkeys->Items()->Count(), 0);
    // The plug-in's adapter outlives the freed action and answers E_HANDLE instead of reaching for
    // an object that is gone.
    EXPECT_EQ(action->SetValueAsInt32(4, 1), E_HANDLE);
}

TEST_F(ORVOActionsServicesTest, TheFirstOfTwoEqualIDsIsFound)
{
    TComPtr<IORVOMenuItem> first = NewMenuItem(u"Same");
    TComPtr<IORVOMenuItem> second = NewMenuItem(u"Same");
    IORVOMenuItem* found = nullptr;
    EXPECT_EQ(ActionManagerInstance()->FindMenuItem(ORVOString(u"Same").Get(), &found), S_OK);
    // The search goes in order of creation, and a repeated ID is accepted, not refused.
    EXPECT_EQ(Adopt(found).Get(), first.Get());
}

TEST_F(ORVOActionsServicesTest, StyleAndEventsOfAMenuItem)
{
    TComPtr<IORVOMenuItem> item = NewMenuItem(u"Item");
    TORVOMenuItem* native = ItemOf(item.Get());
    struct {
        // The cases run on one item in turn, so the unknown style 7, coming after 2, shows that
        // the radio flag is cleared and the style reads back as 0.
        Integer write, read;
        bool autoCheck, radio;
    } styles[] = {{1, 1, true, false}, {2, 2, false, true}, {7, 0, false, false}, {0, 0, false, false}};
    for (const auto& s : styles) {
        EXPECT_EQ(item->SetValueAsInt32(5, s.write), S_OK);
        Integer style = -1;
        EXPECT_EQ(item->GetValueAsInt32(5, &style), S_OK);
        EXPECT_EQ(style, s.read) << s.write;
        EXPECT_EQ(native->AutoCheck(), s.autoCheck) << s.write;
        EXPECT_EQ(native->RadioItem(), s.radio) << s.write;
    }

    TComPtr<TRecordingEvent> click = MakeCom<TRecordingEvent>(), show = MakeCom<TRecordingEvent>();
    // Property 6 is the click event and 7 the show event; one call of each below must reach its
    // own handler and not the other.
    EXPECT_EQ(item->SetValueAsObject(6, static_cast<IORVOActionEvent*>(click.Get())), S_OK);
    EXPECT_EQ(item->SetValueAsObject(7, static_cast<IORVOActionEvent*>(show.Get())), S_OK);
    native->DoShow();
    native->Click();
    ASSERT_EQ(click->Data.size(), 1u);
    ASSERT_EQ(show->Data.size(), 1u);
    // Null removes the handler, so the next click leaves the count at 1.
    EXPECT_EQ(item->SetValueAsObject(6, nullptr), S_OK);
    native->Click();
    EXPECT_EQ(click->Data.size(), 1u);
}

TEST_F(ORVOActionsServicesTest, ParentsPlaceTheItem)
{
    TMenuItem* root = New<TMenuItem>(nullptr);
    TMenuItem* first = New<TMenuItem>(nullptr);
    TMenuItem* holder = New<TMenuItem>(nullptr);
    TMenuItem* last = New<TMenuItem>(nullptr);
    TMenuItem* subHolder = New<TMenuItem>(nullptr);
    // Places are first 0, holder 1, last 2 and subHolder 3.
    root->Add({first, holder, last, subHolder});
    // With imAfter a plug-in's item becomes a sibling right below the holder; with imSubItem it
    // goes inside the holder.
    ActionManagerInstance()->RegisterMenuPlaceHolder(10, holder, imAfter);
    ActionManagerInstance()->RegisterMenuPlaceHolder(11, subHolder, imSubItem);
    IORVOMenuItem *afterRaw = nullptr, *subRaw = nullptr;
    ASSERT_EQ(ActionManagerInstance()->FindPlaceHolder(10, &afterRaw), S_OK);
    ASSERT_EQ(ActionManagerInstance()->FindPlaceHolder(11, &subRaw), S_OK);
    TComPtr<IORVOMenuItem> after = Adopt(afterRaw), sub = Adopt(subRaw);
    IORVOMenuItem* none = reinterpret_cast<IORVOMenuItem*>(1);
    EXPECT_EQ(ActionManagerInstance()->FindPlaceHolder(12, &none), E_INVALIDARG);
    EXPECT_EQ(none, nullptr);

    TComPtr<IORVOMenuItem> item = NewMenuItem(u"Item");
    TORVOMenuItem* native = ItemOf(item.Get());
    EXPECT_EQ(SetParent(item.Get(), after.Get()), S_OK);
    EXPECT_EQ(native->Parent(), root);
    // The holder stands at 1, so the item takes 2 and pushes the rest down.
    EXPECT_EQ(native->MenuIndex(), 2) << "right below the place holder";
    // The property gives back the place holder that was set, although the native parent is the
    // menu around it.
    EXPECT_EQ(ObjectValue<IORVOMenuItem>(item.Get(), 11).Get(), after.Get());

    EXPECT_EQ(SetParent(item.Get(), sub.Get()), S_OK);
    // Setting a new parent first takes the item out of the old one, so the root is back at its
    // four items.
    EXPECT_EQ(root->Count(), 4);
    EXPECT_EQ(native->Parent(), subHolder);

    TComPtr<IORVOMenuItem> other = NewMenuItem(u"Other");
    EXPECT_EQ(SetParent(other.Get(), item.Get()), S_OK);
    EXPECT_EQ(ItemOf(other.Get())->Parent(), native) << "a plain item takes it as its last sub-item";

    EXPECT_EQ(SetParent(item.Get(), nullptr), S_OK);
    EXPECT_EQ(native->Parent(), nullptr);
    EXPECT_EQ(subHolder->Count(), 0);

    other.Reset(); // its adapter takes the item out of the menu as it goes
    EXPECT_EQ(native->Count(), 0);
    // The adapters are let go before the root is freed, because they refer to items inside that
    // tree.
    item.Reset();
    after.Reset();
    sub.Reset();
    Free(root);
}

// A refused parent leaves the item where it was, so that setting the old
// parent again still finds it there.
TEST_F(ORVOActionsServicesTest, ARefusedParentLeavesTheItemInItsMenu)
{
    TComPtr<IORVOMenuItem> menu = NewMenuItem(u"Menu");
    TComPtr<IORVOMenuItem> item = NewMenuItem(u"Item");
    TComPtr<IORVOMenuItem> child = NewMenuItem(u"Child");
    ASSERT_EQ(SetParent(item.Get(), menu.Get()), S_OK);
    ASSERT_EQ(SetParent(child.Get(), item.Get()), S_OK);
    TORVOMenuItem* native = ItemOf(item.Get());

    // The item itself and its own child would both close a loop in the menu tree. The property
    // refuses them with a code and keeps the old parent, both natively and as read back.
    for (IUnknown* refused : {static_cast<IUnknown*>(item.Get()), static_cast<IUnknown*>(child.Get())}) {
        EXPECT_EQ(SetParent(item.Get(), refused), E_UNEXPECTED);
        EXPECT_EQ(native->Parent(), ItemOf(menu.Get()));
        EXPECT_EQ(ObjectValue<IORVOMenuItem>(item.Get(), 11).Get(), menu.Get());
    }
    try {
        // Called directly, the adapter's method throws instead of returning a code, which makes
        // the message visible.
        dynamic_cast<TORVOMenuItemAdapter*>(item.Get())->SetParentMenuItem(child.Get());
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"This menu cannot be a parent");
    }
    // A valid object that is no menu item gets E_INVALIDARG, unlike the E_UNEXPECTED of a loop.
    TComPtr<TSizedImage> notAMenu = MakeCom<TSizedImage>(1, 1);
    EXPECT_EQ(SetParent(item.Get(), static_cast<IORVOImage*>(notAMenu.Get())), E_INVALIDARG);
    try {
        TComPtr<IORVOMenuItem> gone = NewMenuItem(u"Gone");
        // Frees the native item under its adapter, leaving a live interface with no menu behind
        // it.
        Free(ItemOf(gone.Get()));
        dynamic_cast<TORVOMenuItemAdapter*>(item.Get())->SetParentMenuItem(gone.Get());
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"Invalid menu handle");
    }
    EXPECT_EQ(native->Parent(), ItemOf(menu.Get()));
    // Setting the current parent again succeeds and leaves the item where it is.
    EXPECT_EQ(SetParent(item.Get(), menu.Get()), S_OK);
    EXPECT_EQ(native->Parent(), ItemOf(menu.Get()));
}

TEST_F(ORVOActionsServicesTest, RemoveSubItemsDetachesTheWholeTree)
{
    TComPtr<IORVOMenuItem> menu = NewMenuItem(u"Menu");
    TComPtr<IORVOMenuItem> a = NewMenuItem(u"A");
    TComPtr<IORVOMenuItem> b = NewMenuItem(u"B");
    TComPtr<IORVOMenuItem> c = NewMenuItem(u"C");
    ASSERT_EQ(SetParent(a.Get(), menu.Get()), S_OK);
    ASSERT_EQ(SetParent(b.Get(), menu.Get()), S_OK);
    ASSERT_EQ(SetParent(c.Get(), b.Get()), S_OK);
    // C hangs below B and not directly below the menu, so B's count shows that the removal goes
    // down through all levels.
    EXPECT_EQ(menu->RemoveSubItems(), S_OK);
    EXPECT_EQ(ItemOf(menu.Get())->Count(), 0);
    EXPECT_EQ(ItemOf(b.Get())->Count(), 0);
    EXPECT_EQ(ObjectValue<IORVOMenuItem>(a.Get(), 11, E_INVALIDARG).Get(), nullptr) << "no parent";
}

TEST_F(ORVOActionsServicesTest, GlyphsAreImportedWithinTheImageLimits)
{
    TComPtr<IORVOMenuItem> item = NewMenuItem(u"Item");
    TNUXGlyph* glyph = ItemOf(item.Get())->Glyph();
    TComPtr<IORVOImage> image = Create<IORVOImage>();
    // The sides differ so that swapped width and height would show up.
    ASSERT_EQ(image->Resize(20, 12), S_OK);
    EXPECT_EQ(item->SetValueAsObject(10, image.Get()), S_OK);
    EXPECT_FALSE(glyph->Empty());
    TComPtr<IORVOImage> copy = ObjectValue<IORVOImage>(item.Get(), 10);
    ASSERT_TRUE(copy);
    Integer width = 0, height = 0;
    EXPECT_EQ(copy->GetSize(&width, &height), S_OK);
    EXPECT_EQ(width, 20);
    EXPECT_EQ(height, 12);

    // A side must lie between 1 and 32767. The last case has permitted sides and is refused for
    // its area, 16384 * 16384 = 268435456 pixels.
    struct {
        Integer width, height;
    } refused[] = {{0, 16}, {16, 0}, {-5, 16}, {32768, 1}, {1, 32768}, {16384, 16384}};
    for (const auto& r : refused) {
        TComPtr<TSizedImage> sized = MakeCom<TSizedImage>(r.width, r.height);
        EXPECT_EQ(item->SetValueAsObject(10, static_cast<IORVOImage*>(sized.Get())), E_INVALIDARG) << r.width;
        // No drawing took place, so the size is judged before any bitmap is filled.
        EXPECT_EQ(sized->Draws, 0);
        EXPECT_FALSE(glyph->Empty()) << "the glyph stays";
    }

    EXPECT_EQ(item->SetValueAsObject(10, nullptr), S_OK);
    EXPECT_TRUE(glyph->Empty());
    EXPECT_TRUE(glyph->Overriden()) << "also a default glyph of the style is gone";
    EXPECT_EQ(ObjectValue<IORVOImage>(item.Get(), 10, E_INVALIDARG).Get(), nullptr) << "no glyph";
}

TEST_F(ORVOActionsServicesTest, ALanguageChangeRereadsTheCaptions)
{
    StartHotkeysManager();
    TComPtr<IORVOAction> action = Create<IORVOAction>();
    // The ID doubles as the key in the language file: the bare ID holds the caption, with .g added
    // the category and with .h the hint.
    action->SetValueAsObject(1, ORVOString(u"acPlay").Get());
    action->SetValueAsObject(2, ORVOString(u"Play").Get());
    TComPtr<IORVOMenuItem> named = NewMenuItem(u"miNamed");
    TComPtr<IORVOMenuItem> unnamed = NewMenuItem(u"miUnnamed");
    unnamed->SetValueAsObject(3, ORVOString(u"Own caption").Get());
    TComPtr<IORVOMenuItem> byAction = NewMenuItem(u"miByAction");
    // Property 1 ties the item to an action, from which it takes its caption when its own ID has
    // no entry.
    byAction->SetValueAsObject(1, action.Get());

    // The file has to exist in the program's Langs folder before the load, which is given the bare
    // file name.
    WriteFile(Program() / "Langs" / "Deutsch.lng",
              "[File]\nName=Deutsch\n[Common]\nacPlay=Abspielen\nacPlay.g=Wiedergabe\nacPlay.h=Spielt ab\n"
              "miNamed=Benannt\n");
    // Loading alone has to update the actions and menu items already made; nothing else is called
    // before the captions are read.
    CurrentLocalization()->LoadFromFile(u"Deutsch.lng");

    auto* native = static_cast<TORVOAction*>(dynamic_cast<IObject*>(action.Get())->GetObject());
    EXPECT_EQ(native->Caption(), u"Abspielen");
    EXPECT_EQ(native->Category(), u"Wiedergabe");
    EXPECT_EQ(native->Hint(), u"Spielt ab");
    EXPECT_EQ(TextValue(named.Get(), 3), u"Benannt");
    EXPECT_EQ(TextValue(unnamed.Get(), 3), u"Own caption") << "an ID without an entry keeps its caption";
    EXPECT_EQ(TextValue(byAction.Get(), 3), u"Abspielen") << "the action's caption";
}

} // namespace
