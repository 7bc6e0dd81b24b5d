// The formatted text object, its runs and the BB-code parser.
#include "NUX/Graphics/NUX.Graphics.FormattedText.h"

#include <array>

#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "NUX/Base/NUX.Utils.Strings.h"

// Turns a marked-up string into a list of runs, each with one formatting. SetText converts the
// line breaks, drops the old runs and lets a parser walk the text once, cutting a run at tags,
// line breaks and bare web addresses. A stack of open tags supplies the formatting at each cut,
// and the break positions gathered since the last cut go with the run. Runs hold offsets into the
// owner's text, not copies, so text and runs have to change together.
IMPLEMENT_CLASS(TNUXFormatedTextRun)
IMPLEMENT_CLASS(TNUXFormatedText)
IMPLEMENT_CLASS(TNUXBBCodeStack)
IMPLEMENT_CLASS(TNUXBBCodeParser)

// --- Runs ----------------------------------------------------------------------

UnicodeString TNUXFormatedTextRun::Text() const
{
    return FOwner->Text().substr(size_t(FTextStart), size_t(FTextLength));
}

void TNUXFormatedTextRun::AssignParams(TFont* AFont) const
{
    // Replaces the whole style set, so bold from the run before does not carry over.
    AFont->SetStyle(FFontStyle);
    // The run's own colour wins over the link colour: a link inside a COLOR tag keeps that colour.
    TColor color = FFontColor == clDefault ? FOwner->GetRunDefaultColor(this) : FFontColor;
    // clDefault is no colour GDI could draw with: the font's own stays.
    if (color != clDefault)
        AFont->SetColor(color);
}

// --- The text --------------------------------------------------------------------

TNUXFormatedText::TNUXFormatedText(TFont* AFont)
    : TNUXFormatedText(AFont, &CreateFormatedTextRender<TNUXFormatedTextRender>)
{
}

// The font is only borrowed: the destructor frees the layout and the runs but not the font, which
// must outlive this object.
TNUXFormatedText::TNUXFormatedText(TFont* AFont, TNUXFormatedTextRenderClass ARenderClass)
    : FFont(AFont), FLayout(New<TNUXFormatedTextLayout>()), FRenderClass(ARenderClass),
      FRuns(New<TNUXFormatedTextRuns>())
{
}

TNUXFormatedText::~TNUXFormatedText()
{
    Free(FLayout);
    Free(FRuns);
}

void TNUXFormatedText::SetText(const UnicodeString& value)
{
    if (value == FText)
        return;
    // The search text is two characters, a backslash and the letter n. Run offsets count in the
    // converted text, so the parser is given FText and not value.
    FText = WideReplace(value, u"\\n", u"\r\n", false, false);
    // The spans of the present layout still refer to the runs dropped here, so Calculate must run
    // before the next Draw or HitTest.
    FRuns->Clear();
    TNUXBBCodeParser parser(FText);
    parser.Process(this);
}

TColor TNUXFormatedText::GetRunDefaultColor(const TNUXFormatedTextRun* ARun) const
{
    // TColor keeps blue in the high byte, so 0xFF0000 is blue, not red.
    return ARun->Link().empty() ? clDefault : TColor(0xFF0000);
}

UnicodeString TNUXFormatedText::ToString() const
{
    UnicodeString result;
    result.reserve(FText.size());
    // Tags lie between the runs and so drop out: "[B]a[/B]b" has runs at 3 and 8, one character
    // each, and gives "ab".
    for (const TNUXFormatedTextRun* run : *FRuns) {
        result.append(FText, size_t(run->TextStart()), size_t(run->TextLength()));
        if (run->HardBreakLine())
            result += u"\r\n";
    }
    return result;
}

// --- Tag stack -------------------------------------------------------------------

const TNUXBBCodeStack::TEntry* TNUXBBCodeStack::Find(TNUXBBCode ACode) const
{
    // Searched from the back, so the innermost tag counts. The pointer returned is valid only
    // until the stack changes.
    for (auto it = FList.rbegin(); it != FList.rend(); ++it)
        if (it->Code == ACode)
            return &*it;
    return nullptr;
}

void TNUXBBCodeStack::Exclude(TNUXBBCode ACode)
{
    for (auto it = FList.rbegin(); it != FList.rend(); ++it)
        if (it->Code == ACode) {
            // The base of a reverse iterator is one past its element, hence the step. In
            // "[B][I]x[/B]y" this removes the B below the I, and y stays italic. A closing tag
            // with no open partner changes nothing.
            FList.erase(std::next(it).base());
            return;
        }
}

bool TNUXBBCodeStack::Exists(TNUXBBCode ACode) const
{
    return Find(ACode) != nullptr;
}

TColor TNUXBBCodeStack::LastSelectedColor(TNUXBBCode ACode) const
{
    const TEntry* entry = Find(ACode);
    if (!entry)
        return clDefault;
    TColor color;
    // "Red" is looked up as "clRed"; a value that already has the prefix, or a hex one, fails here
    // and goes to TextToColor.
    if (IdentToColor(u"cl" + entry->Value, color))
        return color;
    return TextToColor(entry->Value);
}

bool TNUXBBCodeStack::LastSelectedURL(UnicodeString& ALink) const
{
    const TEntry* entry = Find(bbcURL);
    if (!entry)
        return false;
    // FlushRun takes an empty link to mean no link, so a URL tag without a target needs some text
    // here.
    ALink = entry->Value.empty() ? UnicodeString(u"_") : entry->Value;
    return true;
}

// --- Parser ----------------------------------------------------------------------

namespace {

// Bit 0: a word delimiter; bit 1: it begins the next word (breaks before it);
// bit 2: it ends a bare link.
enum : Byte { cWord = 1, cLeads = 2, cLinkEnd = 4 };

constexpr std::array<Byte, 128> BuildAsciiClasses()
{
    std::array<Byte, 128> t{};
    for (char16_t c : std::u16string_view(u"%=:+-\\/*;,|(){}<>[].@#$^&?!\"' \r\n\t"))
        t[c] = cWord;
    // The string views end before a null character, so its entry is set by hand.
    t[0] = cWord;
    // Breaking before spaces and opening brackets moves them to the next word, while a hyphen
    // stays with the word it ends.
    for (char16_t c : std::u16string_view(u" \r\n\t*({<[\"'"))
        t[c] |= cLeads;
    t[0] |= cLeads;
    for (char16_t c : std::u16string_view(u" \r\n\t["))
        t[c] |= cLinkEnd;
    t[0] |= cLinkEnd;
    return t;
}
constexpr std::array<Byte, 128> AsciiClasses = BuildAsciiClasses();

Byte CharClass(char16_t c)
{
    // The table has 128 entries, so this test also guards the index.
    if (c < 128)
        return AsciiClasses[c];
    switch (c) {
    case 0x201C:
    case 0x00AB:
        return cWord | cLeads;
    case 0x201D: case 0x00BB: case 0x2018: case 0x2019: case 0xFF08: case 0xFF09: case 0xFF0C:
    case 0xFF1A: case 0xFF1B: case 0xFF1F: case 0x3000: case 0x3001: case 0x3002: case 0x300C:
    case 0x300D: case 0x300E: case 0x300F: case 0x300A: case 0x300B: case 0x3008: case 0x3009:
    case 0x3014: case 0x3015:
        return cWord;
    default:
        return 0;
    }
}

bool SameAsciiText(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        // Only the first argument is folded to upper case, so the second must already be, as the
        // names in FindTag are.
        if (x >= u'a' && x <= u'z')
            x = char16_t(x - 32);
        if (x != y)
            return false;
    }
    return true;
}

bool FindTag(std::u16string_view AName, TNUXBBCode& ACode)
{
    static constexpr std::pair<std::u16string_view, TNUXBBCode> tags[] = {
        {u"B", bbcBold},   {u"I", bbcItalic}, {u"U", bbcUnderline},        {u"S", bbcStrikeOut},
        {u"COLOR", bbcColor}, {u"URL", bbcURL}, {u"BACKCOLOR", bbcBackgroundColor}};
    for (const auto& [name, code] : tags)
        if (SameAsciiText(AName, name)) {
            ACode = code;
            return true;
        }
    return false;
}

} // namespace

void TNUXBBCodeParser::AddBreak(Integer APosition)
{
    // Keeps the list strictly ascending. In "a- b" the hyphen gives break 2 and the space gives 2
    // again, which is dropped.
    if (FWordDelimiters.empty() || FWordDelimiters.back() < APosition)
        FWordDelimiters.push_back(APosition);
}

// The tag at AIndex ("["); on success AIndex is after its end, otherwise it
// stays.
TNUXBBCodeParser::TTagKind TNUXBBCodeParser::ParseTag(size_t& AIndex, TNUXBBCode& ACode, UnicodeString& AValue) const
{
    const size_t n = FText.size();
    size_t i = AIndex + 1;
    const bool closing = i < n && FText[i] == u'/';
    if (closing)
        ++i;
    const size_t nameStart = i;
    size_t valueStart = 0;
    bool nameKnown = false;
    AValue.clear();
    for (; i < n; ++i) {
        const char16_t c = FText[i];
        if (c != u'=' && c != u']')
            continue;
        // The first "=" or "]" ends the name. For "[COLOR=Red]" at 0 the name ends at 6, the value
        // starts at 7 and AIndex becomes 11.
        if (!nameKnown) {
            if (!FindTag(FText.substr(nameStart, i - nameStart), ACode))
                return tkNone;
            nameKnown = true;
            if (closing) {
                AIndex = i + 1;
                return tkClose;
            }
            // A later "=" does not end the value. It is taken again from this start at each one,
            // so "[URL=a?b=c]" first gives "a?b" and then "a?b=c".
            valueStart = i + 1;
        } else
            AValue.assign(FText.substr(valueStart, i - valueStart));
        if (c == u']') {
            AIndex = i + 1;
            return tkOpen;
        }
    }
    // Never closed: the "[" is text, else it would hide the rest.
    return tkNone;
}

void TNUXBBCodeParser::FlushRun(TNUXFormatedText* AText, size_t AFirst, size_t ALast, size_t ACurrent,
                                bool AHardBreak)
{
    // An empty stretch makes a run only for a hard break, which is how a blank line survives.
    if (AHardBreak || ALast > AFirst) {
        AddBreak(Integer(ACurrent));
        auto* run = New<TNUXFormatedTextRun>(AText);
        run->FBackgroundColor = FCodeStack.LastSelectedColor(bbcBackgroundColor);
        run->FFontColor = FCodeStack.LastSelectedColor(bbcColor);
        run->FHardBreakLine = AHardBreak;
        run->FTextStart = Integer(AFirst);
        run->FTextLength = Integer(ALast - AFirst);
        run->FWordDelimiters = FWordDelimiters;
        static constexpr std::pair<TNUXBBCode, TFontStyle> styles[] = {
            {bbcBold, fsBold}, {bbcItalic, fsItalic}, {bbcUnderline, fsUnderline}, {bbcStrikeOut, fsStrikeOut}};
        for (const auto& [code, style] : styles)
            if (FCodeStack.Exists(code))
                run->FFontStyle.Include(style);
        UnicodeString link;
        // An open URL tag decides the link; only without one is the run's own text tested as an
        // address.
        if (!FCodeStack.LastSelectedURL(link)) {
            std::u16string_view text = FText.substr(AFirst, ALast - AFirst);
            if (WideIsURL(text))
                link.assign(text);
        }
        if (!link.empty()) {
            run->FLink = std::move(link);
            run->FFontStyle.Include(fsUnderline);
        }
        AText->Runs()->Add(run);
    }
    FWordDelimiters.clear();
}

void TNUXBBCodeParser::Process(TNUXFormatedText* AText)
{
    const size_t n = FText.size();
    size_t start = 0, i = 0;
    while (i < n) {
        char16_t c = FText[i];
        if (c == u'[') {
            // The text so far is flushed before the tag can change the stack, so it keeps the tags
            // that were open over it. If the "[" proves to be text, "a[1]" still becomes two runs,
            // "a" and "[1]".
            FlushRun(AText, start, i, i, false);
            TNUXBBCode code;
            UnicodeString value;
            switch (ParseTag(i, code, value)) {
            case tkOpen:
                FCodeStack.Include(code, std::move(value));
                start = i;
                continue; // the next character may open another tag
            case tkClose:
                FCodeStack.Exclude(code);
                start = i;
                continue;
            case tkNone:
                start = i; // the "[" stays as text
                break;
            }
        }
        const Byte cls = CharClass(c);
        if (cls & cWord) {
            // In "a b-c" the space gives break 1 and the hyphen break 4; FlushRun adds the end, 5.
            AddBreak(Integer(cls & cLeads ? i : i + 1));
            // A bare web address after the delimiter is a run of its own.
            if (n - i - 1 >= 11 && WideIsURL(FText.substr(i + 1, 10))) {
                // Stepping past the delimiter leaves it at the end of the run before, outside the
                // link.
                ++i;
                FlushRun(AText, start, i, i, false);
                start = i;
                while (i < n && !(CharClass(FText[i]) & cLinkEnd))
                    ++i;
                FlushRun(AText, start, i, i, false);
                start = i;
                // The character that ended the address is not consumed; the next pass handles it,
                // so a "[" there can still open a tag.
                continue;
            }
        }
        if (c == u'\r') {
            FlushRun(AText, start, i, i, true);
            ++i;
            // CR LF counts as one break; without this skip the LF would add an empty line.
            if (i < n && FText[i] == u'\n')
                ++i;
            start = i;
            continue;
        }
        if (c == u'\n') {
            FlushRun(AText, start, i, i, true);
            start = i + 1;
        }
        ++i;
    }
    // The last run has no hard break, so text that ends in CR LF gets no empty run after it.
    FlushRun(AText, start, n, n, false);
}
