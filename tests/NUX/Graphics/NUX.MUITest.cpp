/*
 * Exercises the localization against the German and English files of the test data folder and
 * against small texts written in the tests. A language is loaded into the shared current
 * localization, and its texts are then read back directly, through links and references, or from
 * components they were applied to. Because that object, the default code page, the forms procedure
 * and the listener list are shared, the fixture resets the first three after each test, while a
 * test that adds listeners takes them out itself. Reading a file's header, listing the language
 * files and the code page list are checked too.
 */
#include <gtest/gtest.h>

#include "tests/support/TestData.h"

#include <cstdlib>
#include <algorithm>
#include <functional>

#include "NUX/Base/NUX.Utils.Strings.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "platform/gfx/Codecs.h"
#include "platform/vcl/Menus.h"

namespace {

// Records the calls it gets into a shared trace.
class TLangListener : public TNUXUnknownObject, public INUXLocalizationListener2, public INUXLocalizationListener3 {
    DECLARE_CLASS(TLangListener, TNUXUnknownObject)
public:
    // The trace is held by pointer, so the string must outlive the listener.
    TLangListener(char AName, std::string* ATrace) : FName(AName), FTrace(ATrace) {}
    // Each call adds a phase letter and the listener's name, so "ia" means that a was initialized.
    void LangInitialize() override { *FTrace += std::string("i") + FName; }
    void LangChangedEarly() override { *FTrace += std::string("e") + FName; }
    void LangChanged() override
    {
        *FTrace += std::string("c") + FName;
        // Runs after the trace is written, so a listener that removes itself here has still been
        // recorded.
        if (OnChanged)
            OnChanged();
    }
    std::function<void()> OnChanged;

private:
    char FName;
    std::string* FTrace;
};

class MUITest : public testing::Test {
protected:
    void SetUp() override
    {
        StartUnits({&NUXMUIUnit});
        LangFilesFolder = Utf8ToString(TestDataFolder()) + u"/langs/";
        // Replaces the procedure that collects form windows with one that collects none, so
        // loading a language sends nothing to windows.
        SetLocalizationFormsProc([](std::vector<HWND>&) {});
    }
    void TearDown() override
    {
        // A test may have installed a lambda that refers to its own locals, which must not be
        // called after the test.
        SetLocalizationFormsProc({});
        CurrentLocalization()->Clear();
        // Loading a language can change this global: German sets it to 1252.
        DefaultCodePage = 0;
    }
};

// A form whose section is its name, with controls that take Caption and
// Hint, one linked to an action, and one that localizes itself.
class TLocalizableForm : public TComponent, public INUXLocalizableComponentRoot {
    DECLARE_CLASS(TLocalizableForm, TComponent)
public:
    using TComponent::TComponent;
    // This name is the root of the dotted section paths, such as frmMain.pnl.btnOk.
    void GetLangSection(UnicodeString& ASection) override { ASection = Name(); }
    NUX_NONCOUNTED_UNKNOWN
};
// The design texts show whether localization touched the control: they survive where no text was
// applied.
class TTestControl : public TComponent {
    DECLARE_CLASS(TTestControl, TComponent)
public:
    using TComponent::TComponent;
    UnicodeString FCaption = u"design", FHint = u"design hint";
    // Any component will do here; being set is enough to make the control count as linked.
    TComponent* FAction = nullptr;
};
// Notes the section it is handed and changes nothing else, so a test can see both that it was
// asked and with which path.
class TSelfLocalizing : public TComponent, public INUXLocalizableComponent {
    DECLARE_CLASS(TSelfLocalizing, TComponent)
public:
    using TComponent::TComponent;
    void Localize(const UnicodeString& ASection) override { Section = ASection; }
    NUX_NONCOUNTED_UNKNOWN
    UnicodeString Section;
};

} // namespace

IMPLEMENT_CLASS(TLocalizableForm, [](TClassBuilder<TLocalizableForm>& c) { c.Implements<INUXLocalizableComponentRoot>(); })
IMPLEMENT_CLASS(TTestControl, [](TClassBuilder<TTestControl>& c) {
    // Localization reaches the fields by these property names, so renaming one would cut the
    // control off from its texts.
    c.Property(u"Caption", &TTestControl::FCaption);
    c.Property(u"Hint", &TTestControl::FHint);
    c.Property(u"Action", &TTestControl::FAction);
})
IMPLEMENT_CLASS(TSelfLocalizing, [](TClassBuilder<TSelfLocalizing>& c) { c.Implements<INUXLocalizableComponent>(); })

IMPLEMENT_CLASS(TLangListener, [](TClassBuilder<TLangListener>& c) {
    c.Implements<INUXLocalizationListener, INUXLocalizationListener2, INUXLocalizationListener3>();
})

TEST_F(MUITest, EnglishFillsWhatTheLanguageLacks)
{
    TNUXLocalization* lang = CurrentLocalization();
    lang->LoadFromFile(u"German.lng");
    EXPECT_EQ(lang->ShortFileName(), u"German.lng");
    EXPECT_EQ(lang->LangID(), 1031);
    EXPECT_EQ(DefaultCodePage.load(), 1252u);
    EXPECT_EQ(ReadLocalizedString(u"frmMain", u"Caption", u"-"), u"Hauptfenster"); // own text kept
    // The language is German, yet this key exists only in English, so the English text comes
    // through instead of the default.
    EXPECT_EQ(ReadLocalizedString(u"frmMain", u"lblNote", u"-"), u"Only in English");
    EXPECT_EQ(ReadLocalizedString(u"frmAbout", u"Caption", u"-"), u"About");
    EXPECT_EQ(ReadLocalizedMessage(12), u"Zw\u00F6lf");
    EXPECT_EQ(ReadLocalizedString(u"frmMain", u"lblTwo", u"-"), u"Erste Zeile\r\nZweite Zeile");

    lang->LoadFromFile(u"English.lng");
    EXPECT_EQ(DefaultCodePage.load(), 0u); // no ANSICP: back to the system page
    // The filling goes one way: English does not take over a key that only German has, and nothing
    // of the German load remains.
    EXPECT_EQ(ReadLocalizedString(u"frmMain", u"lblTwo", u"-"), u"-");
    EXPECT_EQ(ReadLocalizedMessagePart(20, 1), u"Save");

    // A file that cannot be found leaves the localization empty; neither the previous language nor
    // the English texts stay.
    lang->LoadFromFile(u"Missing.lng");
    EXPECT_EQ(lang->SectionCount(), 0);
}

TEST_F(MUITest, ListenersInOrderAndRemovedDuringTheWalk)
{
    std::string trace;
    // The listeners live on the stack, so each must be out of the list before the test ends: a
    // removes b and itself, and c is removed at the end.
    TLangListener a('a', &trace), b('b', &trace), c('c', &trace);
    TNUXLocalization::ListenerAdd(&a);
    TNUXLocalization::ListenerAdd(&b);
    TNUXLocalization::ListenerAdd(&c);
    // a takes b and itself out while the change is announced.
    a.OnChanged = [&] {
        TNUXLocalization::ListenerRemove(&b);
        TNUXLocalization::ListenerRemove(&a);
    };
    bool formsAsked = false;
    // The comparison holds only if the procedure runs when all three have had their first two
    // calls and none has had LangChanged.
    SetLocalizationFormsProc([&](std::vector<HWND>&) { formsAsked = trace == "iaibiceaebec"; });
    CurrentLocalization()->LoadFromFile(u"English.lng");
    // Reads as ia ib ic, ea eb ec, then ca cc. b is gone from the last phase because a removed it
    // there, while c is still reached although the list shrank during the walk.
    EXPECT_EQ(trace, "iaibiceaebeccacc");
    EXPECT_TRUE(formsAsked) << "forms come after the early listeners";

    trace.clear();
    CurrentLocalization()->LoadFromFile(u"English.lng");
    // With a and b removed, c gets its three calls: ic, ec, cc.
    EXPECT_EQ(trace, "iceccc");
    TNUXLocalization::ListenerRemove(&c);
}

TEST_F(MUITest, CrossLinks)
{
    TNUXLocalization* lang = CurrentLocalization();
    lang->LoadFromFile(u"German.lng");
    TNUXIniFile* links = New<TNUXIniFile>();
    // Covers a link to a key, a link to message 12, a link for a key that already has a text, a
    // link to a text of two lines, and an empty value.
    links->LoadFromString(u"[frmMain]\r\nlblCopy=$C1\r\nbtnMsg=$MSG->12\r\nCaption=$C1\r\nlblLines=$lblTwo\r\nx=\r\n");
    lang->ExpandCrossLinks(links);
    // Freed before the results are read, so the expanded texts must not depend on the links file.
    Free(links);
    EXPECT_EQ(ReadLocalizedString(u"frmMain", u"lblCopy", u"-"), u"Kopie");
    EXPECT_EQ(ReadLocalizedString(u"frmMain", u"btnMsg", u"-"), u"Zw\u00F6lf");
    // The link would have given "Kopie", but a text the language already has wins.
    EXPECT_EQ(ReadLocalizedString(u"frmMain", u"Caption", u"-"), u"Hauptfenster");
    EXPECT_EQ(ReadLocalizedString(u"frmMain", u"lblLines", u"-"), u"Erste Zeile\r\nZweite Zeile");
    // The empty value creates the key: reading it gives an empty text and not the default "-".
    EXPECT_EQ(ReadLocalizedString(u"frmMain", u"x", u"-"), u"");
}

TEST_F(MUITest, References)
{
    CurrentLocalization()->LoadFromFile(u"English.lng");
    // A reference runs from "@Lng:" to the semicolon. "MSG\12" names a message, "frmAbout\Caption"
    // a key in another section, and a bare key is looked up in the section passed in, here
    // frmMain. Without the semicolon the text stays as written, even after an earlier reference
    // was replaced; an unknown key becomes empty.
    const struct {
        const char16_t* Text;
        const char16_t* Expected;
    } cases[] = {
        {u"plain", u"plain"},
        {u"[@Lng:MSG\\12;]", u"[Twelve]"},
        {u"@Lng:btnOk; and @Lng:frmAbout\\Caption;!", u"OK and About!"},
        {u"@Lng:btnOk", u"@Lng:btnOk"},
        {u"a @Lng:btnOk; b @Lng:Caption", u"a OK b @Lng:Caption"},
        {u"@Lng:nothing;", u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExpandLocalizationReferences(c.Text, u"frmMain"), c.Expected) << StringToUtf8(c.Text);
}

TEST(MUIText, ExtractTextVariant)
{
    // Parts are counted from zero, so index 1 of "a|b|c" is "b". An index past the last part gives
    // an empty text, a text without a bar is its own part 0, and a leading bar makes part 0 empty.
    const struct {
        const char16_t* Text;
        Integer Index;
        const char16_t* Expected;
    } cases[] = {
        {u"a|b|c", 1, u"b"}, {u"a|b|c", 2, u"c"}, {u"a|b|c", 3, u""},
        {u"abc", 0, u"abc"}, {u"abc", 1, u""},     {u"|x", 0, u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExtractTextVariant(c.Text, c.Index), c.Expected) << StringToUtf8(c.Text) << c.Index;
}

TEST_F(MUITest, HeaderAndFileList)
{
    TNUXLocalizationInfo info;
    TIcon* icon = New<TIcon>();
    ASSERT_TRUE(ReadLanguageFileHeaderFromFile(LangFilesFolder + u"German.lng", info, icon));
    EXPECT_EQ(info.Author, u"Testteam");
    EXPECT_EQ(info.LangID, 1031);
    EXPECT_EQ(info.Name, u"Deutsch");
    EXPECT_EQ(info.VersionID, 1);
    EXPECT_TRUE(icon->Empty()); // no icon: none

    TNUXIniFile* file = New<TNUXIniFile>();
    file->LoadFromString(u"[File]\r\nIcon=00000100\r\n"); // not an icon
    // Unusable icon data does not make the read fail; the header still counts as read and the icon
    // just stays empty.
    EXPECT_TRUE(ReadLanguageFileHeader(file, info, icon));
    EXPECT_TRUE(icon->Empty());
    Free(file);

    // An ICO file holding a 2 x 3 PNG picture.
    TImageData picture;
    picture.SetSize(2, 3);
    std::fill(picture.Pixels.begin(), picture.Pixels.end(), 0xFF00FF00u);
    TMemoryStream png;
    EncodeImage(picture, u"image/png", &png);
    const Cardinal size = Cardinal(png.Size());
    // Only the low 16 bits of the size are written, so the PNG data must stay below 65536 bytes.
    // The picture data follows these 22 bytes directly.
    const Byte header[22] = {0, 0, 1, 0, 1, 0, 2, 3, 0, 0, 1, 0, 32, 0, Byte(size), Byte(size >> 8), 0, 0, 22, 0, 0, 0};
    file = New<TNUXIniFile>();
    file->WriteObject(u"File", u"Icon", [&](TStream* stream) {
        stream->WriteBuffer(header, sizeof header);
        stream->WriteBuffer(png.Memory(), png.Size());
    });
    ReadLanguageFileHeader(file, info, icon);
    // Width and height differ so that swapped dimensions would show.
    EXPECT_EQ(icon->Width(), 2);
    EXPECT_EQ(icon->Height(), 3);
    Free(file);
    Free(icon);

    TNUXStringList* list = New<TNUXStringList>();
    EnumLanguageFiles(list);
    // The names come without their folder and in this order. Another language file in the test
    // data folder would break the count.
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ(list->Strings(0), u"English.lng");
    EXPECT_EQ(list->Strings(1), u"German.lng");
    Free(list);
}

TEST(MUICodePages, SortedLogically)
{
    TNUXCodePages* pages = CurrentCodePages();
    ASSERT_GT(pages->Count(), 2);
    // Compares each name with its neighbour; equal names are allowed.
    for (Integer i = 1; i < pages->Count(); ++i)
        EXPECT_LE(WideCompareLogical(pages->GetName(i - 1), pages->GetName(i), true), 0);
    const Integer i = pages->IndexOf(1252);
    ASSERT_GE(i, 0);
    EXPECT_EQ(pages->GetID(i), 1252u);
    // An identifier that is not in the list gives -1.
    EXPECT_EQ(pages->IndexOf(12345), -1);
}

TEST_F(MUITest, ApplyToComponents)
{
    // The form owns the controls made below, directly or through self, so freeing it at the end
    // frees them all.
    TLocalizableForm* form = New<TLocalizableForm>(nullptr);
    form->SetName(u"frmMain");
    auto* ok = New<TTestControl>(form);
    ok->SetName(u"btnOk");
    auto* linked = New<TTestControl>(form);
    linked->SetName(u"lblNote");
    linked->FAction = form;
    auto* self = New<TSelfLocalizing>(form);
    self->SetName(u"pnl");
    auto* inner = New<TTestControl>(self);
    // Shares its name with ok but belongs to self, so it shows that the walk stops at a component
    // that localizes itself.
    inner->SetName(u"btnOk");
    auto* unnamed = New<TTestControl>(form);

    EXPECT_EQ(GetComponentLanguageSection(form), u"frmMain");
    // The path is built from the owners' names, starting at the root's section. A component
    // without a name adds nothing, so unnamed gets the form's own section.
    EXPECT_EQ(GetComponentLanguageSection(inner), u"frmMain.pnl.btnOk");
    EXPECT_EQ(GetComponentLanguageSection(unnamed), u"frmMain");
    EXPECT_EQ(GetComponentLanguageSection(nullptr), u"");

    ApplyLocalizationToComponent(u"frmMain", form); // no language: nothing
    EXPECT_EQ(ok->FCaption, u"design");

    CurrentLocalization()->LoadFromFile(u"English.lng");
    ApplyLocalizationToComponent(u"frmMain", form);
    EXPECT_EQ(ok->FCaption, u"OK");
    EXPECT_EQ(ok->FHint, u"Accept the changes");
    EXPECT_EQ(linked->FCaption, u"design"); // its texts come from the action
    EXPECT_EQ(self->Section, u"frmMain.pnl");
    EXPECT_EQ(inner->FCaption, u"design"); // left to the self-localizing owner
    Free(form);
}

TEST_F(MUITest, ApplyToActionsAndSeparators)
{
    // A key with ".h" holds the hint that goes with the caption key of the same name. N1 and
    // miSave have texts here that must not be applied.
    CurrentLocalization()->LoadFromString(u"[frm]\r\nactSave=&Save\r\nactSave.h=Saves the file\r\nactOpen.h=\r\n"
                                          u"N1=Not a line\r\nmiOpen=&Open\r\nmiSave=Not from the action\r\n");
    TLocalizableForm* form = New<TLocalizableForm>(nullptr);
    form->SetName(u"frm");
    // Both actions start with a caption and a hint, so a kept text can be told from one that was
    // replaced or emptied.
    auto newAction = [form](const char16_t* name) {
        auto* action = New<TAction>(form);
        action->SetName(name);
        action->SetCaption(u"design");
        action->SetHint(u"old hint");
        return action;
    };
    TAction* save = newAction(u"actSave");
    TAction* open = newAction(u"actOpen");
    auto* menu = New<TPopupMenu>(form);
    auto newItem = [form, menu](const char16_t* name, const char16_t* caption) {
        auto* item = New<TMenuItem>(form);
        item->SetName(name);
        item->SetCaption(caption);
        menu->Items()->Add(item);
        return item;
    };
    TMenuItem* line = newItem(u"N1", u"-");
    TMenuItem* plain = newItem(u"miOpen", u"design");
    // Its own key in the language must lose to the action's caption, so this item checks that
    // linked items are skipped.
    TMenuItem* linked = newItem(u"miSave", u"");
    linked->SetAction(save);

    ApplyLocalizationToComponent(u"frm", form);
    EXPECT_EQ(save->Caption(), u"&Save");
    EXPECT_EQ(save->Hint(), u"Saves the file");
    EXPECT_EQ(linked->Caption(), u"&Save") << "linked items follow through the action";
    EXPECT_EQ(linked->Hint(), u"Saves the file");
    EXPECT_EQ(open->Caption(), u"") << "a missing key empties an action's caption";
    EXPECT_EQ(open->Hint(), u"old hint") << "an empty hint keeps the old one";
    EXPECT_EQ(line->Caption(), u"-") << "separators stay lines";
    EXPECT_EQ(plain->Caption(), u"&Open");
    Free(form);
}

TEST_F(MUITest, LocalizeStrings)
{
    // The number in the key is the zero-based index of the item, so i[1] replaces the second
    // string; an item without a key keeps its text.
    CurrentLocalization()->LoadFromString(u"[cb]\r\ni[1]=Second\r\n");
    TStringList* items = New<TStringList>();
    items->Add(u"first");
    items->Add(u"second");
    LocalizeStrings(u"cb", items);
    EXPECT_EQ(items->Strings(0), u"first");
    EXPECT_EQ(items->Strings(1), u"Second");
    Free(items);
}
