/*
 * Tests how the program's texts change with its language, and whether the built-in languages are
 * complete. SelectLanguage loads a language, sets the ANSI code page and sends the open forms
 * WM_TRANSLATE_FORM; TranslateComponent then fills captions, hints, columns and items from keys
 * made of the form name and a shortened component name. The first tests call TranslateComponent
 * directly on components of a host form, later ones let the message do it. The completeness tests
 * compare the languages with each other, with the message numbers found in the sources, and with
 * the components of the real forms.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "platform/classes/Resources.h"
#include "platform/classes/TypeInfo.h"
#include "platform/os/CodePages.h"
#include "platform/rtl/NumberText.h"
#include "platform/rtl/StringUtils.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Menus.h"
#include "tests/support/TestData.h"
#include "tests/version2/Toolkit/DrelvoToolkitTestSupport.h"
#include "tests/version2/Toolkit/LangCompletenessSupport.h"
#include "version2/Toolkit/DrelvoBaseCtrls.h"
#include "version2/Toolkit/DrelvoButtons.h"
#include "version2/Toolkit/DrelvoContainers.h"
#include "version2/Toolkit/DrelvoCtrlsEx.h"
#include "version2/Toolkit/DrelvoLabel.h"
#include "version2/Toolkit/ORVOLangFile.h"
#include "version2/Toolkit/ORVOVirtualListView.h"
#include "version2/Toolkit/ORVOUtils.h"

namespace v2 {

// A control that publishes its caption, as labels and buttons do.
class TLangTestControl : public TControl {
    DECLARE_CLASS(TLangTestControl, TControl)
public:
    explicit TLangTestControl(TComponent* AOwner) : TControl(AOwner) {}
};
IMPLEMENT_CLASS(TLangTestControl, [](TClassBuilder<TLangTestControl>& c) {
    c.Property(u"Caption");
    c.Property(u"Action");
})

namespace {

// Records the order in which forms are asked to translate themselves.
class TTranslatedForm : public TTestForm {
public:
    // Keeps a reference to the caller's list, so that list must outlive the form.
    TTranslatedForm(TComponent* AOwner, std::vector<TTranslatedForm*>& AOrder) : TTestForm(AOwner), FOrder(AOrder) {}

protected:
    void Dispatch(TMessage& Message) override
    {
        if (Message.Msg == WM_TRANSLATE_FORM)
            FOrder.push_back(this);
        // The message still goes on to the base class, so recording does not replace the normal
        // handling.
        TTestForm::Dispatch(Message);
    }

private:
    std::vector<TTranslatedForm*>& FOrder;
};

// Translates its components under its name when the language changes, as
// the program's forms do.
class TSelfTranslatingForm : public TTestForm {
public:
    using TTestForm::TTestForm;

protected:
    void Dispatch(TMessage& Message) override
    {
        if (Message.Msg == WM_TRANSLATE_FORM)
            for (Integer i = 0; i < ComponentCount(); ++i)
                TranslateComponent(Name(), Components(i), true);
        TTestForm::Dispatch(Message);
    }
};

class V2LangFileTest : public TDrelvoToolkitTest {
protected:
    void SetUp() override
    {
        TDrelvoToolkitTest::SetUp();
        StartUnits({&ORVOLangFileUnit});
        MakeHost();
    }
    // SelectLanguage changes the default ANSI page, which is not tied to the fixture. It is reset
    // here so that a test run after a Russian one does not convert with 1251.
    void TearDown() override
    {
        SetDefaultSystemCodePage(0);
        TDrelvoToolkitTest::TearDown();
    }
    // The host form owns the control, so tests do not free it.
    TLangTestControl* Control(const UnicodeString& AName, const UnicodeString& ACaption, const UnicodeString& AHint)
    {
        auto* control = New<TLangTestControl>(Host);
        control->SetName(AName);
        control->SetCaption(ACaption);
        control->SetHint(AHint);
        return control;
    }
};

TEST(V2LangKeyTest, LeadingClassNamesAreShortened)
{
    // Just one class name is shortened, at the very start and whatever its case, and the rest is
    // kept: Labels gives Ls, ButtonLabel gives BLabel, and MyLabel1 stays whole.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"Label12", u"L12"},   {u"Labels", u"Ls"},         {u"MyLabel1", u"MyLabel1"}, {u"label3", u"L3"},
        {u"Button2", u"B2"},    {u"CheckBox1", u"CB1"},     {u"GroupBox4", u"GB4"},     {u"RadioGroup1", u"RG1"},
        {u"bOk", u"bOk"},       {u"ButtonLabel", u"BLabel"}, {u"", u""},
    };
    for (const auto& [name, key] : cases)
        EXPECT_EQ(LangComponentKey(name), key) << StringToUtf8(name);
}

TEST_F(V2LangFileTest, ComponentsTakeTheirTextsByShortenedKey)
{
    ASSERT_TRUE(SelectLanguage(u"ENG"));
    TLangTestControl* zoom = Control(u"LabelZoom", u"old", u"old hint");
    TLangTestControl* unknown = Control(u"Nothing", u"Keep", u"Gone");
    // The form name is an argument, so components of the host can be looked up as if they sat on
    // the form named here.
    for (TComponent* c : {static_cast<TComponent*>(zoom), static_cast<TComponent*>(unknown)})
        TranslateComponent(u"ORVOSEMainForm", c, true);
    EXPECT_EQ(zoom->Caption(), u"Zoom:");
    EXPECT_EQ(zoom->Hint(), u"");
    EXPECT_EQ(unknown->Caption(), u"Keep"); // a missing caption stays
    EXPECT_EQ(unknown->Hint(), u"");        // hints are always rewritten
    // This key has a hint text but no caption text, so the caption stays empty while the old hint
    // is replaced.
    TLangTestControl* add = Control(u"bAddContainer", u"", u"old");
    TranslateComponent(u"ORVOSELayoutEditForm", add, true);
    EXPECT_EQ(add->Caption(), u"");
    EXPECT_EQ(add->Hint(), u"Add Container");

    ASSERT_TRUE(SelectLanguage(u"RUS"));
    // Translates the same control once more: the key comes from its name, not from the caption it
    // shows, so switching back and forth works.
    TranslateComponent(u"ORVOSEMainForm", zoom, true);
    EXPECT_EQ(zoom->Caption(), u"Масштаб:");
}

TEST_F(V2LangFileTest, ActionsAndTheirControlsAndSeparators)
{
    ASSERT_TRUE(SelectLanguage(u"ENG"));
    auto* list = New<TActionList>(Host);
    auto* open = New<TAction>(Host);
    open->SetName(u"actOpenSkin");
    open->SetActionList(list);
    auto* saveAs = New<TAction>(Host);
    saveAs->SetName(u"actSaveAs");
    saveAs->SetHint(u"old");
    TLangTestControl* bound = Control(u"bOpen", u"", u"");
    // From here on the control takes its texts from the action, which is why translating it
    // directly must leave it alone.
    bound->SetAction(open);
    auto* separator = New<TMenuItem>(Host);
    separator->SetName(u"miSkin");
    // The caption "-" is what makes a menu item a separator, so it must survive translation.
    separator->SetCaption(u"-");

    for (TComponent* c : {static_cast<TComponent*>(open), static_cast<TComponent*>(saveAs), static_cast<TComponent*>(separator)})
        TranslateComponent(u"ORVOSEMainForm", c, true);
    EXPECT_EQ(open->Caption(), u"Open Skin");
    EXPECT_EQ(open->Hint(), u"Open Skin");
    EXPECT_EQ(saveAs->Hint(), u"Save Skin As..."); // no hint key: the caption
    EXPECT_EQ(separator->Caption(), u"-");

    // Gives the control a caption unlike the action's, so that any rewriting by the call below
    // would show.
    bound->SetCaption(u"mine");
    TranslateComponent(u"ORVOSEMainForm", bound, true);
    EXPECT_EQ(bound->Caption(), u"mine"); // the action's texts stay
}

TEST_F(V2LangFileTest, ListColumnsTakeTheirCaptionsOrNone)
{
    auto* list = New<TORVOVirtualListView>(Host);
    list->SetName(u"PropertiesView");
    // Three columns but texts for two: the third does not keep "old" and gets the caption None.
    for (Integer i = 0; i < 3; ++i)
        list->Columns()->Add()->SetCaption(u"old");
    ASSERT_TRUE(SelectLanguage(u"RUS"));
    TranslateComponent(u"ORVOSEMainForm", list, true);
    EXPECT_EQ(list->Columns()->Items(0)->Caption(), u"Имя");
    EXPECT_EQ(list->Columns()->Items(1)->Caption(), u"Значение");
    EXPECT_EQ(list->Columns()->Items(2)->Caption(), u"None");
}

TEST_F(V2LangFileTest, AComboKeepsItsSelectedIndexAcrossLanguages)
{
    auto* combo = New<TDrelvoComboBox>(Host);
    combo->SetName(u"cbStretchMode");
    for (const char16_t* item : {u"Stretch", u"Tile", u"Center", u"Extra"})
        combo->Items()->Add(item);
    // Replacing the items could lose the selection. Index 1 is Tile, so the shown text must become
    // the translation of that same item.
    combo->SetItemIndex(1);
    ASSERT_TRUE(SelectLanguage(u"RUS"));
    TranslateComponent(u"ORVOBitmapProperty", combo, true);
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(combo->Text(), u"Замостить");
    EXPECT_EQ(combo->Items()->Strings(2), u"По центру");
    EXPECT_EQ(combo->Items()->Strings(3), u"Extra"); // no key: the item stays
    ASSERT_TRUE(SelectLanguage(u"ENG"));
    TranslateComponent(u"ORVOBitmapProperty", combo, true);
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(combo->Text(), u"Tile");
}

TEST_F(V2LangFileTest, TheToolkitsCaptionedControlsFollowTheLanguage)
{
    struct Case {
        const char16_t* Form;
        TClass Class;
        const char16_t* Name;
        const char16_t* English;
        const char16_t* Russian;
    };
    const Case cases[] = {
        {u"ORVOSESkinColors", TDrelvoButton::StaticClass(), u"bApply", u"Apply", u"Применить"},
        {u"ORVOFontPropertyEditor", TDrelvoCheckBox::StaticClass(), u"cbBold", u"Bold", u"Жирный"},
        {u"ORVOSEModeForm", TDrelvoRadioBox::StaticClass(), u"rbAllInOneMode", u"All In One Mode",
         u"Режим «всё в одном»"},
        {u"ORVOSESkinColors", TDrelvoGroupBox::StaticClass(), u"gbHintsColors", u"Hints Colors", u"Цвета подсказок"},
        {u"ORVOSESkinInfoForm", TDrelvoLabel::StaticClass(), u"lbAuthor", u"Author", u"Автор"},
    };
    std::map<std::u16string_view, TSelfTranslatingForm*> forms;
    std::vector<TControl*> controls;
    for (const Case& c : cases) {
        // A reference to the map's slot: a name met for the first time gives a null pointer, which
        // is filled at once. The two controls of ORVOSESkinColors thus share one form, and five
        // cases need four forms.
        TSelfTranslatingForm*& form = forms[c.Form];
        if (!form) {
            form = New<TSelfTranslatingForm>(Application);
            form->SetName(c.Form);
        }
        // The form becomes the owner, which puts the control among the components that the form
        // walks through on WM_TRANSLATE_FORM.
        auto* control = static_cast<TControl*>(CreateObject(c.Class, form));
        control->SetName(c.Name);
        control->SetParent(form);
        controls.push_back(control);
    }
    for (const auto& [language, russian] : {std::pair{u"RUS", true}, std::pair{u"ENG", false}}) {
        // No direct call to TranslateComponent follows; the new captions come from the forms'
        // answer to the message. English comes second, so its captions have to replace Russian
        // ones.
        ASSERT_TRUE(SelectLanguage(language));
        for (size_t i = 0; i < controls.size(); ++i)
            EXPECT_EQ(controls[i]->Caption(), russian ? cases[i].Russian : cases[i].English)
                << StringToUtf8(cases[i].Name);
    }

    // A button bound to an action keeps the action's texts in every language.
    auto* action = New<TAction>(Host);
    action->SetCaption(u"Mine");
    action->SetHint(u"My hint");
    auto* bound = New<TDrelvoButton>(forms[u"ORVOSESkinColors"]);
    bound->SetName(u"bCancel");
    bound->SetParent(forms[u"ORVOSESkinColors"]);
    bound->SetAction(action);
    // The form translates all its components again, including this button, and the action's
    // caption and hint must still show.
    ASSERT_TRUE(SelectLanguage(u"RUS"));
    EXPECT_EQ(bound->Caption(), u"Mine");
    EXPECT_EQ(bound->Hint(), u"My hint");

    // Freeing a form frees the controls it owns, so the pointers in controls are dead after this
    // loop.
    for (const auto& [name, form] : forms)
        Free(form);
}

TEST_F(V2LangFileTest, TheLanguageSetsTheAnsiPageAndAsksEveryFormLastToFirst)
{
    std::vector<TTranslatedForm*> order;
    std::vector<TTranslatedForm*> forms{New<TTranslatedForm>(Application, order),
                                        New<TTranslatedForm>(Application, order)};

    ASSERT_TRUE(SelectLanguage(u"RUS"));
    EXPECT_EQ(DefaultSystemCodePage(), 1251u);
    // The same byte shows which page is in use: E0 is a Cyrillic letter in 1251 and a Latin a with
    // grave in 1252.
    EXPECT_EQ(AnsiToWide("\xE0"), u"а");
    ASSERT_EQ(order.size(), 2u);
    // Forms are asked from the last created to the first, so the second form must stand earlier in
    // the list.
    EXPECT_LT(std::find(order.begin(), order.end(), forms[1]), std::find(order.begin(), order.end(), forms[0]));

    ASSERT_TRUE(SelectLanguage(u"ENG"));
    EXPECT_EQ(DefaultSystemCodePage(), 1252u); // English has no ANSICP: the system's page again
    EXPECT_EQ(AnsiToWide("\xE0"), u"à");
    EXPECT_EQ(GetLangMessage(1), u"Optimized: ");
    // An unknown number gives an empty text, not an error.
    EXPECT_EQ(GetLangMessage(99), u"");

    EXPECT_FALSE(SelectLanguage(u"XYZ"));
    EXPECT_EQ(GetLangMessage(3), u"Element: "); // the current language stays
    for (TTranslatedForm* form : forms)
        Free(form);
}

TEST_F(V2LangFileTest, TheHeaderReaderListsNameAndIcon)
{
    struct Case {
        const char16_t* Text;
        const char16_t* Name;
    };
    // The header counts only if its section opens the very first line, and it ends at the first
    // empty line. The last three texts therefore give no name: an empty line first, another
    // section first, and an empty line before Name.
    const Case cases[] = {
        {u"[FILE]\r\nName=English\r\nVersionId=7\r\n\r\n[MSG]\r\n1=x", u"English"},
        {u"[file]\r\nName=Deutsch", u"Deutsch"},
        {u"\r\n[FILE]\r\nName=English", u""},
        {u"[MSG]\r\n1=x\r\n[FILE]\r\nName=English", u""},
        {u"[FILE]\r\n\r\nName=English", u""},
    };
    for (const Case& c : cases) {
        TMemoryStream stream;
        const std::u16string text = std::u16string(u"\xFEFF") + c.Text;
        // The length is in bytes, two for each UTF-16 unit, with the mark in front included.
        stream.Write(text.data(), Integer(text.size() * 2));
        // Writing leaves the position at the end, so the stream is rewound before the reader gets
        // it.
        stream.SetPosition(0);
        auto* info = New<TORVOLangInfo>(u"");
        info->LoadFromStream(&stream);
        TORVOLangInfoRecord record;
        // The null pointer asks for the name without an icon.
        info->ReadInfo(record, nullptr);
        EXPECT_EQ(record.Name, c.Name) << StringToUtf8(c.Text);
        EXPECT_TRUE(record.IsUnicode);
        TORVOIniFileWSection* messages = nullptr;
        EXPECT_EQ(info->FindSection(u"MSG", messages), -1) << "only the header is read";
        Free(info);
    }

    for (const auto& [resource, name] : {std::pair{u"ENG", u"English"}, std::pair{u"RUS", u"Русский"}}) {
        TResourceStream data(HInstance, resource, u"DATA");
        auto* info = New<TORVOLangInfo>(u"");
        info->LoadFromStream(&data);
        TORVOLangInfoRecord record;
        TIcon icon;
        info->ReadInfo(record, &icon);
        EXPECT_EQ(record.Name, name);
        EXPECT_EQ(icon.Width(), 16);
        EXPECT_EQ(icon.Height(), 16);
        Free(info);
    }
}

TEST_F(V2LangFileTest, AnIconThatCannotBeDecodedIsLeftEmpty)
{
    TMemoryStream stream;
    const std::u16string text = u"\xFEFF[FILE]\r\nName=X\r\nIcon=0011223344\r\n";
    stream.Write(text.data(), Integer(text.size() * 2));
    stream.SetPosition(0);
    auto* info = New<TORVOLangInfo>(u"");
    // A bad icon value must not stop the rest of the header from being read: the name still
    // arrives, and no exception leaves ReadInfo.
    info->LoadFromStream(&stream);
    TORVOLangInfoRecord record;
    TIcon icon;
    info->ReadInfo(record, &icon);
    EXPECT_EQ(record.Name, u"X");
    EXPECT_TRUE(icon.Empty());
    Free(info);
}


// --- Completeness of the built-in languages ----------------------------------

// Every message number the program's sources ask for.
std::set<Integer> UsedMessageNumbers()
{
    // The numbers 1 to 5 are in the set whatever the scan finds.
    std::set<Integer> numbers{1, 2, 3, 4, 5};
    constexpr std::string_view call = "GetLangMessage(";
    for (const char* folder : {"version2", "programs/ORVO2SE"})
        for (const auto& entry : std::filesystem::recursive_directory_iterator(SourceFolder() + "/" + folder)) {
            const auto ext = entry.path().extension();
            if (ext != ".cpp" && ext != ".h")
                continue;
            std::ifstream file(entry.path());
            const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            // Looks through the raw text, so a call inside a comment or a string counts as well.
            for (size_t at = text.find(call); at != std::string::npos; at = text.find(call, at + 1)) {
                const size_t digits = at + call.size();
                // Takes calls with a literal number; the function's declaration and calls with a
                // variable are passed over. The cast matters because isdigit must not get a
                // negative char.
                if (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits])))
                    numbers.insert(std::stoi(text.substr(digits)));
            }
        }
    return numbers;
}

// Adds nothing to the fixture, but gives the completeness tests a suite name of their own to be
// run by.
class V2LangCompletenessTest : public V2LangFileTest {};

TEST_F(V2LangCompletenessTest, BothLanguagesHaveTheSameKeysAllWithText)
{
    auto english = LoadLanguage(u"ENG");
    auto russian = LoadLanguage(u"RUS");
    // Must stop the test on a mismatch, since the loop uses the same index for both languages.
    ASSERT_EQ(english->Sections().Count(), russian->Sections().Count());
    for (Integer i = 0; i < english->Sections().Count(); ++i) {
        TORVOIniFileWSection* section = english->Section(i);
        EXPECT_TRUE(WideSameText(section->Name(), russian->Section(i)->Name()));
        if (WideSameText(section->Name(), u"File"))
            continue; // the header differs: ANSICP only in Russian
        for (TORVOLangFileW* language : {english.get(), russian.get()}) {
            // Picks the section of the opposite language. Its keys are looked up in this one, so
            // over the two passes a key missing on either side is found.
            TORVOIniFileWSection* other = language == english.get() ? russian->Section(i) : section;
            for (Integer k = 0; k < other->Count(); ++k) {
                const UnicodeString key = other->GetName(k);
                EXPECT_TRUE(HasText(language, section->Name(), key)) << StringToUtf8(section->Name() + u"." + key);
            }
        }
    }
}

TEST_F(V2LangCompletenessTest, EveryMessageTheProgramShowsHasText)
{
    // A number the sources ask for would show as an empty text if a language lacked it.
    for (const auto& language : {LoadLanguage(u"ENG"), LoadLanguage(u"RUS")})
        for (Integer number : UsedMessageNumbers())
            EXPECT_TRUE(HasText(language.get(), u"MSG", IntToStr(number))) << number;
}

TEST_F(V2LangCompletenessTest, EveryFormOfTheProgramHasItsTexts)
{
    for (const auto& language : {LoadLanguage(u"ENG"), LoadLanguage(u"RUS")})
        for (TClass cls : ProgramFormClasses()) {
            auto* form = static_cast<TComponent*>(CreateObject(cls, Application));
            // ADD_FAILURE lets the loop go on, so one run lists the missing keys of all forms in
            // both languages.
            for (const UnicodeString& key : MissingTexts(form, language.get()))
                ADD_FAILURE() << "no text for " << StringToUtf8(key);
            // Freed before the next class is created, so the forms do not pile up under
            // Application.
            Free(form);
        }
}

// Tests the check itself: MissingTexts must report what is lacking and nothing else. The bOk
// button has its text and stays out of the result.
TEST_F(V2LangCompletenessTest, AFormComponentWithoutItsTextIsFound)
{
    auto english = LoadLanguage(u"ENG");
    auto* form = New<TTestForm>(Application);
    form->SetName(u"ORVOSEModeForm");
    auto* ok = New<TLangTestControl>(form);
    ok->SetName(u"bOk");
    ok->SetCaption(u"OK");
    auto* extra = New<TLangTestControl>(form);
    extra->SetName(u"ButtonExtra");
    extra->SetCaption(u"Extra");
    auto* hinted = New<TLangTestControl>(form);
    hinted->SetName(u"rbCustomSkin");
    // The control has a hint but no caption, so the hint's key, ending in .h, is the one reported
    // for it.
    hinted->SetHint(u"A skin of its own");
    auto* combo = New<TDrelvoComboBox>(form);
    combo->SetName(u"cbKind");
    combo->Items()->Add(u"One");
    // The result follows the order in which the components were made. Names are shortened as in
    // the language files, and combo items are numbered from 0, as in .i[0].
    EXPECT_EQ(MissingTexts(form, english.get()),
              (std::vector<UnicodeString>{u"ORVOSEModeForm.BExtra", u"ORVOSEModeForm.rbCustomSkin.h",
                                          u"ORVOSEModeForm.cbKind.i[0]"}));
    Free(form);
}

} // namespace
} // namespace v2
