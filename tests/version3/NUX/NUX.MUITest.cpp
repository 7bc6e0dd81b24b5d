/*
 * Checks how language files are loaded into the shared localization store and how the result
 * reaches strings, listeners, components and forms. The tests write small .lng files into a
 * temporary folder, point LangFilesFolder at it, load one by its bare name and then read back what
 * changed. The store, the listener list and DefaultCodePage outlive a single test, so listeners
 * are taken out again before a test ends and the store is cleared on teardown. Callback order is
 * recorded as text, in a trace string for listeners and in Heard for forms, and compared as a
 * whole.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <stdlib.h>

#include "platform/vcl/ActnList.h"
#include "tests/platform/vcl/FormTestSupport.h"
#include "tests/support/TestData.h"
#include "tests/support/TestFolder.h"
#include "version3/NUX/NUX.MUI.h"

using namespace v3;

namespace {

// Binary mode keeps the CR LF pairs as written. The stream is a temporary, closed at the end of
// the statement, so the file is complete before a test loads it. A literal passed as ABytes ends
// at its first NUL.
void WriteBytes(const std::string& APath, std::string_view ABytes)
{
    std::ofstream(APath, std::ios::binary).write(ABytes.data(), std::streamsize(ABytes.size()));
}

// Counted, so that the list's reference is what keeps it alive.
class TTraceListener : public TNUXInterfacedObject, public INUXLocalizationListener {
    DECLARE_CLASS(TTraceListener, TNUXInterfacedObject)
public:
    // ATrace is kept as a bare pointer and is written to even by the destructor, so the string
    // must outlive the listener. The tests declare it before the pointers that hold listeners.
    TTraceListener(char AName, std::string* ATrace) : FName(AName), FTrace(ATrace) {}
    // The mark for destruction goes into the same trace as the calls, which shows between which
    // two calls the last reference was dropped.
    ~TTraceListener() override { *FTrace += std::string("~") + FName; }
    void LangInitialize() override
    {
        *FTrace += std::string("i") + FName;
        // The letter is written before the hook runs, so the call stays in the trace even when the
        // hook takes this listener off the list.
        if (OnInitialize)
            OnInitialize();
    }
    void LangChanged() override { *FTrace += std::string("c") + FName; }
    // Empty unless a test sets it; it lets a test change the listener list from inside an
    // announcement.
    std::function<void()> OnInitialize;

private:
    char FName;
    std::string* FTrace;
};

class MUITest : public testing::Test {
protected:
    void SetUp() override
    {
        // Folder is a member and exists before SetUp runs, so its path can be handed over here.
        StartUnits({&NUXMUIUnit});
        LangFilesFolder = Folder.Dir();
    }
    void TearDown() override
    {
        // The store is shared by the tests in this program. TheComponentWalk, for one, starts by
        // relying on nothing being loaded.
        CurrentLocalization()->Clear();
        // Loading a file can change the page: the test with the Greek file leaves it at 1253,
        // which would otherwise carry over into the next test.
        DefaultCodePage = 0;
    }
    TTestFolder Folder{"v3-mui"};
};

} // namespace

IMPLEMENT_CLASS(TTraceListener, [](TClassBuilder<TTraceListener>& c) { c.Implements<INUXLocalizationListener>(); })

TEST_F(MUITest, TextsMessagesAndVariants)
{
    // The doubled backslash puts a backslash and an n into the file as two characters; reading the
    // text turns them into CR LF. The keys under [MSG] are the message numbers.
    WriteBytes(Folder.Native("Test.lng"), "[File]\r\nName=Test\r\n[frmMain]\r\nlblTwo=First\\nSecond\r\n"
                                          "[MSG]\r\n1=Open|Save|Close\r\n2=Whole\r\n");
    CurrentLocalization()->LoadFromFile(u"Test.lng");
    EXPECT_EQ(CurrentLocalization()->GetShortFileName(), u"Test.lng");
    EXPECT_EQ(ReadLocalizedString(u"frmMain", u"lblTwo", u"-"), u"First\r\nSecond");
    EXPECT_EQ(ReadLocalizedString(u"frmMain", u"lblNone", u"a\\nb"), u"a\\nb"); // defaults stay as given
    // No key 7 exists, and a message has no default to fall back on, so the result is empty.
    EXPECT_EQ(ReadLocalizedMessage(7), u"");
    // Parts are split at the bar and counted from 0. Message 1 has parts 0 to 2, and asking for
    // part 3 gives an empty text, not an error. Message 2 has no bar, so the whole text is its
    // part 0.
    const struct {
        Integer Message, Part;
        const char16_t* Text;
    } cases[] = {{1, 0, u"Open"}, {1, 1, u"Save"}, {1, 2, u"Close"}, {1, 3, u""}, {2, 0, u"Whole"}, {2, 1, u""}};
    for (const auto& c : cases)
        EXPECT_EQ(ReadLocalizedMessagePart(c.Message, c.Part), c.Text) << c.Message << "/" << c.Part;
}

// The system page is 1252; a file without a signature is read in the page
// its own header names, which the library then uses.
TEST_F(MUITest, AFileWithoutSignatureIsReadInItsOwnPage)
{
    // The header is plain ASCII, while message 1 holds bytes above 0x7F whose meaning depends on
    // the page. The expected text comes out only if 1251 is taken from the header before the
    // message is decoded.
    WriteBytes(Folder.Native("Russian.lng"), "[File]\r\nANSICP=1251\r\n[MSG]\r\n1=\xCF\xF0\xE8\xE2\xE5\xF2\r\n");
    CurrentLocalization()->LoadFromFile(u"Russian.lng");
    EXPECT_EQ(ReadLocalizedMessage(1), u"\u041F\u0440\u0438\u0432\u0435\u0442");
    EXPECT_EQ(DefaultCodePage.load(), 1251u);

    // UTF-8 with its signature is not decoded again; a file that is missing
    // leaves an empty store and the page as it was.
    WriteBytes(Folder.Native("Greek.lng"), "\xEF\xBB\xBF[File]\r\nANSICP=1253\r\n[MSG]\r\n1=\xC3\xA9\r\n");
    CurrentLocalization()->LoadFromFile(u"Greek.lng");
    EXPECT_EQ(ReadLocalizedMessage(1), u"\u00E9");
    // The page named in the header is taken over although the signature already settled how this
    // file is decoded. It also moves the value away from 1251, so the check after the missing file
    // can tell which load set it.
    EXPECT_EQ(DefaultCodePage.load(), 1253u);
    CurrentLocalization()->LoadFromFile(u"Missing.lng");
    // The sections of the Greek file are gone, so a failed load does not leave the earlier texts
    // in place.
    EXPECT_EQ(CurrentLocalization()->GetSectionCount(), 0);
    EXPECT_EQ(DefaultCodePage.load(), 1253u);
}

TEST_F(MUITest, ListenersHearTheChangeInOrder)
{
    WriteBytes(Folder.Native("Test.lng"), "[MSG]\r\n1=x\r\n");
    // Declared before a and b so that it is destroyed after them; their destructors still write to
    // it.
    std::string trace;
    TComPtr<INUXLocalizationListener> a(New<TTraceListener>('a', &trace)), b(New<TTraceListener>('b', &trace));
    TNUXLocalization::ListenerAdd(a.Get());
    TNUXLocalization::ListenerAdd(b.Get());
    TNUXLocalization::ListenerAdd(a.Get()); // duplicates are kept
    CurrentLocalization()->LoadFromFile(u"Test.lng");
    // Two full passes in list order: ia ib ia for LangInitialize, then ca cb ca for LangChanged.
    // No listener gets its second call before the last one has had its first.
    EXPECT_EQ(trace, "iaibiacacbca");

    trace.clear();
    TNUXLocalization::ListenerRemove(a.Get()); // the first one only
    CurrentLocalization()->LoadFromFile(u"Missing.lng");
    EXPECT_EQ(trace, "") << "a file that does not open tells nobody";
    CurrentLocalization()->LoadFromFile(u"Test.lng");
    // With the first a removed the list is b, a, which gives ib ia and then cb ca.
    EXPECT_EQ(trace, "ibiacbca");
    // The list outlives the test and holds references. A listener left in it would write to a
    // trace that no longer exists at the next load.
    TNUXLocalization::ListenerRemove(b.Get());
    TNUXLocalization::ListenerRemove(a.Get());
    TNUXLocalization::ListenerRemove(a.Get()); // not listed any more: nothing
}

// A listener that takes itself and the next one out while it answers: the
// removed ones are not called any more, the rest are, and the one whose last
// reference was the list's lives until that walk is over.
TEST_F(MUITest, AListenerRemovedDuringTheAnnouncementIsSkipped)
{
    WriteBytes(Folder.Native("Test.lng"), "[MSG]\r\n1=x\r\n");
    std::string trace;
    // Bare pointers on purpose: once added, a and b live by the list's references alone, so
    // neither may be touched after the load below.
    auto* a = New<TTraceListener>('a', &trace);
    auto* b = New<TTraceListener>('b', &trace);
    TComPtr<INUXLocalizationListener> c(New<TTraceListener>('c', &trace));
    TNUXLocalization::ListenerAdd(a);
    TNUXLocalization::ListenerAdd(b);
    TNUXLocalization::ListenerAdd(c.Get());
    // The list holds the only references to a and b.
    a->OnInitialize = [&] {
        TNUXLocalization::ListenerRemove(b);
        // The listener removes itself while its own LangInitialize is still running. If the list's
        // reference were dropped at once, the object and the function being executed would go with
        // it, so the release has to wait for the end of the walk.
        TNUXLocalization::ListenerRemove(a);
    };
    CurrentLocalization()->LoadFromFile(u"Test.lng");
    // Step by step: ia runs and removes b and a, b is skipped, ic follows. The first walk is then
    // over and a and b are destroyed, giving ~a~b. The second walk finds c alone and adds cc.
    EXPECT_EQ(trace, "iaic~a~bcc");
    TNUXLocalization::ListenerRemove(c.Get());
}

TEST_F(MUITest, DefaultLangIdIsThePrimaryLanguage)
{
    const char* old = getenv("LC_ALL");
    // The value is copied because setenv may invalidate the pointer getenv returned. From here on
    // old is only tested for null.
    const std::string saved = old ? old : "";
    setenv("LC_ALL", "ru_RU.UTF-8", 1);
    EXPECT_EQ(DefaultLangId(), 0x19);
    // The primary language is the low ten bits of the identifier: 0x807 and 0x3FF give 0x07, so
    // the Swiss variant reads the same as plain German.
    setenv("LC_ALL", "de_CH.UTF-8", 1); // 0x807
    EXPECT_EQ(DefaultLangId(), 0x07);
    // An unset variable and an empty one are different states, so the variable is removed again if
    // it was not there before.
    if (old)
        setenv("LC_ALL", saved.c_str(), 1);
    else
        unsetenv("LC_ALL");
}

TEST_F(MUITest, LanguageFilesAreAppendedAndSortedNaturally)
{
    // The text file must be passed over because of its extension.
    for (const char* name : {"Lang10.lng", "Lang9.lng", "readme.txt"})
        WriteBytes(Folder.Native(name), "");
    // A directory whose name ends in .lng must not be listed as a language file.
    std::filesystem::create_directory(Folder.Native("Sub.lng"));
    std::unique_ptr<TNUXStringList> list{New<TNUXStringList>()};
    // This entry is in the list beforehand and has no file on disk. It has to survive the call,
    // since found files are appended, and it takes part in the sorting.
    list->Add(Folder.Dir() + u"Lang95.lng");
    EnumLanguageFiles(list.get());
    // The order is by number, 9, 10, 95, where a comparison by character would put Lang10 before
    // Lang9. The count is asserted first so that the reads below stay inside the list.
    ASSERT_EQ(list->Count(), 3);
    EXPECT_EQ(list->GetString(0), Folder.Dir() + u"Lang9.lng");
    EXPECT_EQ(list->GetString(1), Folder.Dir() + u"Lang10.lng");
    EXPECT_EQ(list->GetString(2), Folder.Dir() + u"Lang95.lng");
}

TEST_F(MUITest, LanguageFileHeaderWithIcon)
{
    std::ifstream in(TestDataFolder() + "/gfx/pattern.ico", std::ios::binary);
    const std::string ico((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Stops here if the test data is missing; otherwise the icon check further down would fail for
    // a misleading reason.
    ASSERT_FALSE(ico.empty());
    {
        TNUXIniFile ini;
        ini.WriteString(u"File", u"Name", u"Deutsch");
        ini.WriteString(u"File", u"Author", u"Someone");
        ini.WriteInteger(u"File", u"LangId", 7);
        ini.WriteInteger(u"File", u"VersionId", 3);
        TMemoryStream data;
        data.WriteBuffer(ico.data(), Int64(ico.size()));
        // Writing leaves the stream at its end, so it is rewound before it is handed on as the
        // icon's source.
        data.SetPosition(0);
        ini.WriteStream(u"File", u"Icon", &data);
        ASSERT_TRUE(ini.SaveToFile(Folder.Path("German.lng"), teUnicode));
    }
    // header and icon are reused by the loop below. They then hold LangId 7 and a real icon, so
    // the zeros expected there prove that old values are replaced.
    TNUXLanguageFileHeader header;
    TIcon icon;
    EXPECT_TRUE(ReadLanguageFileHeaderFromFile(Folder.Path("German.lng"), header, &icon));
    EXPECT_EQ(header.Name, u"Deutsch");
    EXPECT_EQ(header.Author, u"Someone");
    EXPECT_EQ(header.LangId, 7);
    EXPECT_EQ(header.VersionId, 3);
    EXPECT_NE(icon.Handle(), HICON(0));

    // A bad icon or none at all gives an empty icon, and the header is read.
    for (const char* text : {"[File]\r\nName=X\r\nIcon=00112233\r\n", "[File]\r\nName=X\r\n", "[File]\r\nIcon=zz\r\n"}) {
        WriteBytes(Folder.Native("Bad.lng"), text);
        EXPECT_TRUE(ReadLanguageFileHeaderFromFile(Folder.Path("Bad.lng"), header, &icon)) << text;
        EXPECT_EQ(icon.Handle(), HICON(0)) << text;
        EXPECT_EQ(header.LangId, 0);
    }
}

namespace {

class TTextControl : public TComponent {
    DECLARE_CLASS(TTextControl, TComponent)
public:
    using TComponent::TComponent;
    // The starting texts appear in none of the language files, so a field that was not touched can
    // be told from one that was set.
    UnicodeString FCaption = u"design", FHint = u"design hint";
    TComponent* FAction = nullptr;
};
// Implements the interface by which a component takes over its own localization; it records the
// section name it is given.
class TSelfLocalizing : public TComponent, public INUXLocalizableComponent {
    DECLARE_CLASS(TSelfLocalizing, TComponent)
public:
    using TComponent::TComponent;
    void Localize(const UnicodeString& ASection) override { Section = ASection; }
    NUX3_NONCOUNTED_UNKNOWN
    UnicodeString Section;
};

} // namespace

// The walk has to reach the fields through these property names, so they matter more than the
// names of the fields behind them.
IMPLEMENT_CLASS(TTextControl, [](TClassBuilder<TTextControl>& c) {
    c.Property(u"Caption", &TTextControl::FCaption);
    c.Property(u"Hint", &TTextControl::FHint);
    c.Property(u"Action", &TTextControl::FAction);
})
IMPLEMENT_CLASS(TSelfLocalizing, [](TClassBuilder<TSelfLocalizing>& c) { c.Implements<INUXLocalizableComponent>(); })

TEST_F(MUITest, TheComponentWalk)
{
    // Owns the components created below, directly or through own, and frees them when the test
    // ends. That is why nothing here is freed by hand.
    TComponent root(nullptr);
    // The component name doubles as the key in the language file. The lambda hands back the
    // pointer with its own type, so the fields stay reachable.
    auto named = [&](auto* AComponent, const char16_t* AName) {
        AComponent->SetName(AName);
        return AComponent;
    };
    auto* btnOk = named(New<TTextControl>(&root), u"btnOk");
    auto* btnKeep = named(New<TTextControl>(&root), u"btnKeep");
    auto* actSave = named(New<TAction>(&root), u"actSave");
    auto* actNone = named(New<TAction>(&root), u"actNone");
    auto* btnSave = named(New<TTextControl>(&root), u"btnSave");
    btnSave->FAction = actSave;
    auto* own = named(New<TSelfLocalizing>(&root), u"lvList");
    // Shares the name btnOk with a component that has a key, so a walk that wrongly went into own
    // could be noticed by the changed caption.
    auto* inner = named(New<TTextControl>(own), u"btnOk");
    actNone->SetCaption(u"was");

    // With an empty store the walk must stop early. If it ran, actNone would lose its caption, as
    // it does further down once a file is loaded.
    ApplyLocalizationToComponent(u"frmMain", &root); // nothing loaded: no change
    EXPECT_EQ(actNone->Caption(), u"was");

    // The plain key is the caption and the .h key the hint. btnSave has a key on purpose, to show
    // that it is ignored for a control with an action.
    WriteBytes(Folder.Native("Test.lng"), "[frmMain]\r\nbtnOk=OK\r\nbtnOk.h=Press\\nit\r\nactSave=Save\r\n"
                                          "actSave.h=Saves\r\nbtnSave=Not this\r\n");
    CurrentLocalization()->LoadFromFile(u"Test.lng");
    ApplyLocalizationToComponent(u"frmMain", &root);
    EXPECT_EQ(btnOk->FCaption, u"OK");
    EXPECT_EQ(btnOk->FHint, u"Press\r\nit");
    EXPECT_EQ(btnKeep->FCaption, u"design");
    EXPECT_EQ(btnKeep->FHint, u"design hint");
    EXPECT_EQ(actSave->Caption(), u"Save");
    EXPECT_EQ(actSave->Hint(), u"Saves");
    EXPECT_EQ(actNone->Caption(), u"") << "an action without a key loses its caption";
    EXPECT_EQ(btnSave->FCaption, u"design") << "its texts come from its action";
    // The section passed on is the current one, a dot and the component name.
    EXPECT_EQ(own->Section, u"frmMain.lvList");
    EXPECT_EQ(inner->FCaption, u"design") << "a component that localizes itself is not walked into";

    // A file without sections changes nothing.
    WriteBytes(Folder.Native("Empty.lng"), "");
    CurrentLocalization()->LoadFromFile(u"Empty.lng");
    // A marker text: it would turn into OK again if the sections of the earlier file were still in
    // the store.
    btnOk->FCaption = u"again";
    ApplyLocalizationToComponent(u"frmMain", &root);
    EXPECT_EQ(btnOk->FCaption, u"again");
}

TEST_F(MUITest, LocalizeStrings)
{
    // Index 1 is left out and index 3 lies past the three items. Item 1 therefore keeps its text,
    // and the surplus key does not lengthen the list.
    WriteBytes(Folder.Native("Test.lng"), "[frmMain.cbKind]\r\ni[0]=Eins\r\ni[2]=Drei\r\ni[3]=Vier\r\n");
    CurrentLocalization()->LoadFromFile(u"Test.lng");
    TStringList list;
    list.SetText(u"one\r\ntwo\r\nthree");
    LocalizeStrings(u"frmMain.cbKind", &list);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Strings(0), u"Eins");
    EXPECT_EQ(list.Strings(1), u"two");
    EXPECT_EQ(list.Strings(2), u"Drei");
}

// --- Forms ----------------------------------------------------------------------------------------

namespace {

// Labels in the order the forms received the message. It lives at file level because the forms
// come and go within a test, and SetUp empties it.
std::vector<std::string> Heard;

class TLangForm : public TForm {
public:
    explicit TLangForm(TComponent* AOwner) : TForm(AOwner, 0) {}
    std::string Label;
    std::function<void()> OnLangChanged;

protected:
    // Notes the label first, then runs the hook, and passes the message on in either case, because
    // the form still needs its normal handling for this and other messages.
    void Dispatch(TMessage& Message) override
    {
        if (Message.Msg == WM_NUX_LANGCHANGED) {
            Heard.push_back(Label);
            if (OnLangChanged)
                OnLangChanged();
        }
        TForm::Dispatch(Message);
    }
};

// A form made this way does not become the main form, even when it is the first one created; the
// tests use CreateForm for that.
TLangForm* NewLangForm(const char* ALabel)
{
    auto* form = New<TLangForm>(Application);
    form->Label = ALabel;
    return form;
}

class MUIFormsTest : public TFormsTest {
protected:
    void SetUp() override
    {
        TFormsTest::SetUp();
        StartUnits({&NUXMUIUnit});
        LangFilesFolder = Folder.Dir();
        WriteBytes(Folder.Native("Test.lng"), "[MSG]\r\n1=x\r\n");
        Heard.clear();
    }
    void TearDown() override
    {
        // The store is cleared before the base class takes its own part down, the reverse of the
        // order in SetUp.
        CurrentLocalization()->Clear();
        TFormsTest::TearDown();
    }
    TTestFolder Folder{"v3-mui-forms"};
};

} // namespace

// Listeners first, then the main form, then every form of the screen (the
// main form again, and windows made for forms that had none), then the
// listeners again.
TEST_F(MUIFormsTest, TheFormsHearBetweenTheListeners)
{
    std::string trace;
    TComPtr<INUXLocalizationListener> listener(New<TTraceListener>('l', &trace));
    TNUXLocalization::ListenerAdd(listener.Get());
    auto* first = NewLangForm("first");
    // Copies the listener trace as it stands when this form is reached. Reading il at that point
    // shows that LangInitialize has run and LangChanged has not.
    first->OnLangChanged = [&] { Heard.push_back("trace " + trace); };
    TLangForm* main = nullptr;
    Application->CreateForm(main);
    main->Label = "main";
    auto* last = NewLangForm("last");
    ASSERT_EQ(Application->MainForm(), main);
    // The form has no window yet; the check after the load shows that the announcement made one.
    ASSERT_FALSE(last->HandleAllocated());

    CurrentLocalization()->LoadFromFile(u"Test.lng");
    // The expectation follows the screen's own order instead of assuming one. Listed as first,
    // main, last it would be: main, first, trace il, main, last.
    std::vector<std::string> expected{"main"};
    for (Integer i = 0; i < Screen->FormCount(); ++i) {
        expected.push_back(static_cast<TLangForm*>(Screen->Forms(i))->Label);
        if (Screen->Forms(i) == first)
            expected.push_back("trace il");
    }
    EXPECT_EQ(Heard, expected);
    EXPECT_EQ(Screen->FormCount(), 3);
    EXPECT_EQ(trace, "ilcl");
    EXPECT_TRUE(last->HandleAllocated());
    TNUXLocalization::ListenerRemove(listener.Get());
    for (TForm* form : {static_cast<TForm*>(first), static_cast<TForm*>(main), static_cast<TForm*>(last)})
        Free(form);
}

// A form that frees another one while it answers: the freed form is not
// reached, the rest are, and nothing is read past the screen's list.
TEST_F(MUIFormsTest, AFormFreedDuringTheAnnouncementIsSkipped)
{
    auto* a = NewLangForm("a");
    auto* b = NewLangForm("b");
    auto* c = NewLangForm("c");
    // b is created between the other two, so it is still ahead of the closer whether the screen
    // lists forms in order of creation or in reverse.
    TLangForm* closer = Screen->Forms(0) == a ? a : c; // whichever the screen lists first
    TLangForm* victim = b;
    closer->OnLangChanged = [&] {
        closer->OnLangChanged = nullptr;
        FreeAndNil(victim);
    };
    CurrentLocalization()->LoadFromFile(u"Test.lng");
    EXPECT_EQ(victim, nullptr);
    // No main form was created, so there is no extra call at the start: one entry comes from the
    // closer and one from the form that is left.
    EXPECT_EQ(Heard.size(), 2u);
    EXPECT_EQ(std::count(Heard.begin(), Heard.end(), "b"), 0);
    Free(a);
    Free(c);
}
