// The tag-code highlighter and the text-field editor, headless.
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.TextFieldEditor.h"

#include <gtest/gtest.h>

#include <memory>

#include "NUX/Base/NUX.FileFormats.INI.h"
#include "NUX/Controls/NUX.UI.Labels.BB.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.Labels.h"
#include "SkinEditor/ORVOSE.SkinRuntime.Manager.h"
#include "SkinEngine/Runtime/PYX.Manager.Classes.h"
#include "SkinEngine/Runtime/PYX.Manager.h"
#include "platform/codeedit/CodeCompletion.h"
#include "platform/codeedit/CodeEdit.h"
#include "platform/ole/Clipboard.h"
#include "platform/vcl/ActnList.h"
#include "tests/NUX/Controls/DialogTestSupport.h"

namespace {

// The tokens of one line as "kind:text", the kinds without their prefix.
std::vector<std::string> HelperTokens(const char16_t* ALine)
{
    // The highlighter is built anew for each call, so nothing scanned in one line can carry over
    // into the tokens of the next.
    TSynHelperHighlighter h(nullptr);
    h.SetLine(ALine, 0);
    std::vector<std::string> tokens;
    // After SetLine the highlighter already stands on the first token, so the loop reads before it
    // calls Next. An empty line is at its end at once and gives an empty list.
    while (!h.GetEol()) {
        // The enum name loses its first four characters, the prefix, which leaves "Code" or
        // "AutoURL" before the colon.
        tokens.push_back(StringToUtf8(GetEnumName(TypeInfo<TbbTokenKind>(), h.GetTokenKind()).substr(4)) + ":" +
                         StringToUtf8(h.GetToken()));
        h.Next();
    }
    return tokens;
}

TEST(SynHelperHighlighterTest, Tokens)
{
    using V = std::vector<std::string>;
    // The kind of a character depends on what came before it. After "[url=" a parameter is a URL,
    // after "[color=" it is a Param, and a "?" inside it starts AutoURL in the first case but
    // AutoURLInParam in the second. Outside a code, "?topic." ends before the dot, while "?a.b" as
    // the parameter of INCLUDE keeps its dot. A "?" followed by a space is Text, and an "=" splits
    // off a separator inside a code but stays within "x=y" as text. An unclosed "[open" is still a
    // Code token.
    const std::pair<const char16_t*, V> cases[] = {
        {u"[url=target]link[/url]", {"Code:[url", "ParamSeparator:=", "URL:target", "Code:]", "Text:link", "Code:[/url]"}},
        {u"see ?topic.", {"Text:see ", "AutoURL:?topic", "Text:."}},
        {u"[=x]", {"Code:[", "ParamSeparator:=", "Param:x", "Code:]"}},
        {u"?.", {"AutoURL:?", "Text:."}},
        {u"[url=a?b]", {"Code:[url", "ParamSeparator:=", "URL:a", "AutoURL:?b", "Code:]"}},
        {u"[color=red?x]t", {"Code:[color", "ParamSeparator:=", "Param:red", "AutoURLInParam:?x", "Code:]", "Text:t"}},
        {u"[INCLUDE=?a.b]", {"Code:[INCLUDE", "ParamSeparator:=", "AutoURL:?a.b", "Code:]"}},
        {u"[B]x=y[/B]", {"Code:[B]", "Text:x=y", "Code:[/B]"}},
        {u"=a", {"Text:=", "Text:a"}},
        {u"a ? b", {"Text:a ", "Text:?", "Text: b"}},
        {u"[open", {"Code:[open"}},
        {u"", {}},
    };
    for (const auto& [line, tokens] : cases)
        EXPECT_EQ(HelperTokens(line), tokens) << StringToUtf8(line);
}

// Any text: the tokens follow each other without gaps and cover the line.
TEST(SynHelperHighlighterTest, TokensCoverEveryLine)
{
    // These are mostly the characters the scanner treats specially, so short random lines hit its
    // odd combinations often.
    const char16_t alphabet[] = u"[]=?/._aZ9 url";
    // A fixed seed makes the 2000 lines the same on every run, so a failure can be repeated.
    uint32_t seed = 12345;
    // One highlighter serves all rounds, so SetLine also has to drop whatever state the line
    // before left, such as a code that was never closed.
    TSynHelperHighlighter h(nullptr);
    for (Integer round = 0; round < 2000; ++round) {
        UnicodeString line;
        // The remainder gives lengths from 0 to 11. The first seed, 12345, leaves 9, so the first
        // line has nine characters.
        for (Integer i = Integer(seed % 12); i > 0; --i) {
            seed = seed * 1103515245u + 12345u;
            // The character is picked from the bits above the lowest 16, since the low bits of
            // such a generator repeat after few steps. The size less one keeps the terminating
            // zero of the literal out of the choice.
            line += alphabet[(seed >> 16) % (std::size(alphabet) - 1)];
        }
        // This extra step matters after an empty line. The inner loop then did not advance the
        // seed, and a seed divisible by 12 would give empty lines for all remaining rounds.
        seed = seed * 1103515245u + 12345u;
        h.SetLine(line, 0);
        Integer at = 0;
        for (Integer guard = 0; !h.GetEol(); ++guard) {
            // A line has at most 11 characters, so 100 tokens can only mean that Next stopped
            // moving forward. The guard turns an endless loop into a failure that shows the line.
            ASSERT_LT(guard, 100) << StringToUtf8(line);
            // The position has to equal the summed length of the tokens before it, which rules out
            // both gaps and overlaps.
            ASSERT_EQ(h.GetTokenPos(), at) << StringToUtf8(line);
            ASSERT_FALSE(h.GetToken().empty()) << StringToUtf8(line);
            at += Integer(h.GetToken().size());
            h.Next();
        }
        // The loop proves that the tokens join up, and this proves that the last one reaches the
        // end of the line.
        EXPECT_EQ(at, Integer(line.size())) << StringToUtf8(line);
    }
}

TEST(SynHelperHighlighterTest, AttributesAndThemes)
{
    TSynHelperHighlighter h(nullptr);
    EXPECT_EQ(h.LanguageName(), u"HelperCodes");
    EXPECT_EQ(h.FriendlyLanguageName(), u"Helper Codes Highlighter");
    EXPECT_EQ(h.SampleSource(), u"[code=param data]text[/code]");
    ASSERT_EQ(h.AttributeCount(), 4);
    const char16_t* const names[] = {u"ParamAttr", u"AutoUrlAttr", u"DefaultAttr", u"CodeAttr"};
    for (Integer i = 0; i < 4; ++i)
        EXPECT_EQ(h.Attribute(i)->StorageName(), names[i]);
    // The highlighter offers no default attribute for these three kinds, so callers have to expect
    // null here.
    for (auto index : {TCodeHighlighter::daComment, TCodeHighlighter::daIdentifier, TCodeHighlighter::daWhitespace})
        EXPECT_EQ(h.GetDefaultAttribute(index), nullptr);
    // The slash and the question mark separate words, while a space and a dot count as part of
    // one.
    EXPECT_FALSE(h.IsIdentChar(u'/'));
    EXPECT_FALSE(h.IsIdentChar(u'?'));
    EXPECT_TRUE(h.IsIdentChar(u' '));
    EXPECT_TRUE(h.IsIdentChar(u'.'));
    struct TRow {
        TSynHelperHighlighterTheme Theme;
        TFontStyles UrlStyle;
        COLORREF Url;
        COLORREF Code;
        TFontStyles ParamStyle;
        COLORREF Param;
    };
    // The default theme comes last on purpose. The highlighter starts with it, so this order makes
    // each SetTheme a real change, and it leaves hhtDefault set for the repeated call after the
    // loop.
    const TRow rows[] = {
        {httBlend, {}, RGB(31, 71, 163), RGB(128, 128, 128), {}, RGB(128, 0, 0)},
        {httUltraBlend, {}, RGB(164, 192, 244), RGB(192, 192, 192), {}, RGB(128, 0, 0)},
        {hhtDefault, {fsUnderline}, RGB(0, 0, 255), RGB(0, 0, 128), {fsBold}, RGB(128, 0, 0)},
    };
    EXPECT_EQ(h.Theme(), hhtDefault);
    for (const TRow& row : rows) {
        h.SetTheme(row.Theme);
        EXPECT_EQ(h.AutoUrlAttr()->Style(), row.UrlStyle);
        EXPECT_EQ(h.AutoUrlAttr()->Foreground(), TColor(row.Url));
        EXPECT_EQ(h.CodeAttr()->Style(), TFontStyles{fsBold});
        EXPECT_EQ(h.CodeAttr()->Foreground(), TColor(row.Code));
        EXPECT_EQ(h.ParamAttr()->Style(), row.ParamStyle);
        EXPECT_EQ(h.ParamAttr()->Foreground(), TColor(row.Param));
    }
    // The same theme again does nothing, even to a changed attribute.
    h.CodeAttr()->SetForeground(clRed);
    h.SetTheme(hhtDefault);
    EXPECT_EQ(h.CodeAttr()->Foreground(), clRed);
    // Tokens to attributes.
    h.SetLine(u"[url=x]?y", 0);
    // The line gives the tokens "[url", "=", "x", "]" and "?y". The separator shares the attribute
    // of the codes, and a URL parameter shares that of an automatic link, so five tokens use two
    // attributes.
    std::vector<TCodeHighlighterAttributes*> attributes;
    while (!h.GetEol()) {
        attributes.push_back(h.GetTokenAttribute());
        h.Next();
    }
    EXPECT_EQ(attributes, (std::vector<TCodeHighlighterAttributes*>{h.CodeAttr(), h.CodeAttr(), h.AutoUrlAttr(),
                                                                      h.CodeAttr(), h.AutoUrlAttr()}));
}

class ORVOSETextFieldEditorTest : public TNUXUITest {
protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        // The units are started before anything else here, as the lines below already work with
        // the skin engine's manager.
        StartUnits({&NUXMUIUnit, &NUXUIButtonsUnit, &PYXManagerUnit, &ORVOSEDialogsTextFieldEditorUnit});
        Runtime = std::make_unique<TORVOSESkinRuntimeManager>(SkinEngineManager());
        SetORVOSESkinRuntime(Runtime.get());
        // The script runs from the application's idle event, which lets a test act on a dialog
        // while the call that opened it is still waiting in its modal loop.
        Application->SetOnIdle(TIdleEvent(&Script, &TDialogScript::Idle));
        SkinEngineManager()->CustomLocalizations()->SetDefaultLanguage(u"English.lng");
        TNUXIniFile* english = SkinEngineManager()->CustomLocalizations()->Add(u"English");
        // The key becomes the number in the reference: entry 1 is offered as "@Lng:1;" and expands
        // to its value in the preview.
        english->WriteString(u"SkinCustoms", u"1", u"Play the track");
        english->WriteString(u"SkinCustoms", u"2", u"Stop");
    }
    void TearDown() override
    {
        // The event holds the address of Script, a member of this fixture, so it is removed first.
        Application->SetOnIdle({});
        SkinEngineManager()->Clear();
        // Runtime is destroyed with the fixture, after this method, so the global pointer to it is
        // cleared here and does not outlive it.
        SetORVOSESkinRuntime(nullptr);
        TNUXUITest::TearDown();
    }
    static TORVOSETextFieldEditorDialog* Dialog() { return TDialogScript::Modal<TORVOSETextFieldEditorDialog>(); }

    std::unique_ptr<TORVOSESkinRuntimeManager> Runtime;
    TDialogScript Script;
};

TEST_F(ORVOSETextFieldEditorTest, EntriesWithAndWithoutFormatting)
{
    // The highlighter class can be found by its language name once the units have been started.
    EXPECT_EQ(FindCodeHighlighter(u"HelperCodes"), TSynHelperHighlighter::StaticClass());
    TPYXObjectPtr<TORVOSETextFieldEditorDialog> dialog(New<TORVOSETextFieldEditorDialog>(nullptr));
    dialog->Load(u"Hint", false, u"plain");
    std::vector<std::pair<std::string, std::string>> entries;
    for (const auto& entry : dialog->Completions())
        entries.emplace_back(StringToUtf8(entry.ListText), StringToUtf8(entry.InsertText));
    using E = std::vector<std::pair<std::string, std::string>>;
    // Without formatting the list holds just the two localization strings. The list text is what
    // the user sees, the insert text is what goes into the memo.
    EXPECT_EQ(entries, (E{{"Localization: \\column{}Play the track", "@Lng:1;"},
                          {"Localization: \\column{}Stop", "@Lng:2;"}}));
    EXPECT_TRUE(dialog->lbPlainPreview->Visible());
    EXPECT_FALSE(dialog->lbFormattedPreview->Visible());
    EXPECT_EQ(dialog->SynEdit->Highlighter(), nullptr);

    TPYXObjectPtr<TORVOSETextFieldEditorDialog> formatted(New<TORVOSETextFieldEditorDialog>(nullptr));
    formatted->Load(u"Template", true, u"");
    entries.clear();
    for (const auto& entry : formatted->Completions())
        entries.emplace_back(StringToUtf8(entry.ListText), StringToUtf8(entry.InsertText));
    // Two localization entries come first and seven formatting entries follow, so the formatting
    // starts at index 2.
    ASSERT_EQ(entries.size(), 9u);
    // The bar in the insert text is a marker for the caret or the selected text and never reaches
    // the memo.
    EXPECT_EQ(entries[2], (std::pair<std::string, std::string>{"Formatting: \\column{} Bold", "[B]|[/B]"}));
    EXPECT_EQ(entries[5].second, "[S]|[/S]");
    EXPECT_EQ(entries[6], (std::pair<std::string, std::string>{"Formatting: \\column{} Text Color", "[COLOR=]|[/COLOR]"}));
    EXPECT_EQ(entries[7].second, "[URL=]|[/URL]");
    EXPECT_EQ(entries[8], (std::pair<std::string, std::string>{"Formatting: \\column{} Background Color",
                                                                  "[BACKCOLOR=]|[/BACKCOLOR]"}));
    EXPECT_TRUE(formatted->lbFormattedPreview->Visible());
    EXPECT_FALSE(formatted->lbPlainPreview->Visible());
    ASSERT_NE(dynamic_cast<TSynHelperHighlighter*>(formatted->SynEdit->Highlighter()), nullptr);
}

TEST_F(ORVOSETextFieldEditorTest, InsertionWithAndWithoutSelection)
{
    TPYXObjectPtr<TORVOSETextFieldEditorDialog> dialog(New<TORVOSETextFieldEditorDialog>(nullptr));
    dialog->Load(u"Template", true, u"say word");
    // Columns and lines count from 0 with x first, so the range from 4 to 8 in "say word" covers
    // "word".
    TCodeEdit* memo = dialog->SynEdit;
    // Bold over a selected word: the whole result is selected.
    memo->SetSelection({4, 0}, {8, 0});
    dialog->InsertCompletion(u"[B]|[/B]");
    EXPECT_EQ(memo->Text(), u"say [B]word[/B]");
    EXPECT_EQ(memo->SelText(), u"[B]word[/B]");
    // Without a selection the caret stands where the bar was.
    memo->SetCaretXY({0, 0});
    dialog->InsertCompletion(u"[COLOR=]|[/COLOR]");
    EXPECT_EQ(memo->Text(), u"[COLOR=][/COLOR]say [B]word[/B]");
    // "[COLOR=]" has eight characters, so the caret stands at column 8, between the opening and
    // the closing tag.
    EXPECT_EQ(memo->CaretXY(), (TPoint{8, 0}));
    EXPECT_FALSE(memo->SelAvail());
    // A selection over two lines.
    memo->SetText(u"ab\r\ncd");
    // The range runs from behind "a" to behind "c", so the selected text includes the line break,
    // and the tags land on different lines.
    memo->SetSelection({1, 0}, {1, 1});
    dialog->InsertCompletion(u"[I]|[/I]");
    EXPECT_EQ(memo->Text(), u"a[I]b\r\nc[/I]d");
    EXPECT_EQ(memo->SelText(), u"[I]b\r\nc[/I]");
}

TEST_F(ORVOSETextFieldEditorTest, ThePopupOffersEverythingAndInsertsItself)
{
    TPYXObjectPtr<TORVOSETextFieldEditorDialog> dialog(New<TORVOSETextFieldEditorDialog>(nullptr));
    dialog->Load(u"Template", true, u"go Stop");
    TCodeEdit* memo = dialog->SynEdit;
    TCodeCompletionProposal* proposal = dialog->SynCompletionProposal;
    // Column 7 is the end of "go Stop", right behind a word that also occurs in the list as the
    // text of entry 2.
    memo->SetCaretXY({7, 0});
    proposal->Execute();
    // The completion starts at the caret and not at column 3, where the word begins. Otherwise
    // choosing an entry would replace "Stop".
    EXPECT_EQ(proposal->CompletionStart(), (TPoint{7, 0}));
    EXPECT_EQ(proposal->VisibleItems().size(), 9u) << "the word before the caret filters nothing";
    proposal->SetPosition(2); // Bold
    proposal->Choose();
    EXPECT_FALSE(proposal->Active());
    EXPECT_EQ(memo->Text(), u"go Stop[B][/B]") << "nothing typed was replaced, and no second insertion";
    // The insertion began at column 7 and "[B]" adds three, which gives 10. The next entry
    // therefore lands between the two tags.
    EXPECT_EQ(memo->CaretXY(), (TPoint{10, 0}));
    // A localization entry is inserted as it is.
    proposal->Execute();
    proposal->SetPosition(1);
    proposal->Choose();
    EXPECT_EQ(memo->Text(), u"go Stop[B]@Lng:2;[/B]");
}

TEST_F(ORVOSETextFieldEditorTest, PreviewExpandsReferencesAndLineBreaks)
{
    SkinEngineManager()->ApplyLocalizations();
    TPYXObjectPtr<TORVOSETextFieldEditorDialog> dialog(New<TORVOSETextFieldEditorDialog>(nullptr));
    // The doubled backslash in the literal is one backslash in the text, so the user's input is a
    // backslash and an "n". The preview turns the pair into a line break.
    dialog->Load(u"Hint", false, u"@Lng:2;\\nnow");
    EXPECT_EQ(dialog->lbPlainPreview->Caption(), u"Stop\r\nnow");
    // Changing the memo refreshes the preview without another Load. The plain preview shows the
    // tags as ordinary text.
    dialog->SynEdit->SetText(u"[B]@Lng:1;[/B]");
    EXPECT_EQ(dialog->lbPlainPreview->Caption(), u"[B]Play the track[/B]");
    TPYXObjectPtr<TORVOSETextFieldEditorDialog> formatted(New<TORVOSETextFieldEditorDialog>(nullptr));
    formatted->Load(u"Template", true, u"[B]@Lng:1;[/B]");
    EXPECT_EQ(formatted->lbFormattedPreview->Text(), u"[B]Play the track[/B]");
    SkinEngineManager()->RestoreLocalizations();
}

TEST_F(ORVOSETextFieldEditorTest, ExecuteReturnsTheTextOnlyOnOk)
{
    UnicodeString caption;
    // The dialog is executed twice below and each run uses one step: the first closes with changed
    // text, the second confirms.
    Script.Steps = {[&] {
                        caption = Dialog()->Caption();
                        EXPECT_EQ(Dialog()->btnOK->Caption(), u"OK");
                        EXPECT_EQ(Dialog()->btnCancel->Caption(), u"Cancel");
                        Dialog()->SynEdit->SetText(u"new text");
                        Dialog()->acClose->Execute();
                    },
                    [&] {
                        Dialog()->SynEdit->SetText(u"newer text");
                        // With an empty clipboard there is nothing to paste, and after SetText
                        // nothing is selected, so both actions have to be off after the update.
                        SetClipboardText(u"");
                        Dialog()->UpdateContextActions();
                        EXPECT_FALSE(Dialog()->acPaste->Enabled());
                        EXPECT_FALSE(Dialog()->acCopy->Enabled());
                        Dialog()->btnOK->Click();
                    }};
    UnicodeString text = u"old";
    // The first step changed the memo before it closed the dialog, so an unchanged variable shows
    // that the edit was dropped.
    EXPECT_FALSE(TORVOSETextFieldEditorDialog::Execute(0, u"Hint", false, text));
    EXPECT_EQ(text, u"old");
    EXPECT_EQ(caption, u"Text Editor - Hint");
    EXPECT_TRUE(TORVOSETextFieldEditorDialog::Execute(0, u"Hint", false, text));
    EXPECT_EQ(text, u"newer text");
    EXPECT_FALSE(Script.RanOut);
}

} // namespace
