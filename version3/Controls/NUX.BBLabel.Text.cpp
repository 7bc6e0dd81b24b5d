/*
 * Turns text with bracketed style tags into parts of one look each, wraps the parts into placed
 * rectangles, and draws or hit-tests those. Rebuild parses the text and then lays it out; new
 * bounds alone need only Calculate. Parse, ReadTag and AddPart share a position, a segment start,
 * the pending breaks and a stack of open tags, while the layout carries a pen from part to part.
 * Parts and breaks are index positions in the source text, tags included, so they hold only for
 * the text that was parsed.
 */
#include <algorithm>

#include "platform/rtl/Geometry.h"
#include "platform/vcl/Graphics.h"
#include "version3/Controls/NUX.BBLabel.h"
#include "version3/NUX/NUX.Graphics.h"

namespace v3 {

IMPLEMENT_CLASS(TNUXFormatedTextPart)
IMPLEMENT_CLASS(TNUXFormatedTextViewInfoItem)
IMPLEMENT_CLASS(TNUXBBCodeStack)
IMPLEMENT_CLASS(TNUXBBLabelCalculator)
IMPLEMENT_CLASS(TNUXFormatedText)

namespace {

constexpr Integer ColorHyperText = 0;

bool IsLetter(char16_t C) { return (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z'); }

// Letters followed by "://" at AStart, within ALimit characters.
bool StartsWithScheme(std::u16string_view S, size_t ALimit)
{
    S = S.substr(0, ALimit);
    size_t i = 0;
    while (i < S.size() && IsLetter(S[i]))
        ++i;
    return i > 0 && S.substr(i, 3) == u"://";
}

bool EndsAutoLink(char16_t C) { return C == u' ' || C == u'\r' || C == u'\n' || C == u'\t' || C == 0; }

bool SameText(std::u16string_view A, std::u16string_view B)
{
    return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char16_t x, char16_t y) {
               auto up = [](char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; };
               return up(x) == up(y);
           });
}

bool KindOfTag(std::u16string_view AName, TNUXBBCodeKind& AKind)
{
    static const std::pair<const char16_t*, TNUXBBCodeKind> names[] = {
        {u"B", bbkBold}, {u"I", bbkItalic},     {u"U", bbkUnderline},
        {u"S", bbkStrikeOut}, {u"Color", bbkColor}, {u"Url", bbkLink}};
    for (const auto& [name, kind] : names)
        if (SameText(AName, name)) {
            AKind = kind;
            return true;
        }
    return false;
}

} // namespace

// --- Parts and view items ------------------------------------------------------------------------

UnicodeString TNUXFormatedTextPart::Text() const { return FOwner->Text().substr(Start, Length); }

// Sets style and colour in full, so nothing carries over from the previous part on the same
// canvas. A colour tag wins over both the link colour and the disabled one.
void TNUXFormatedTextPart::ApplyFont(TCanvas* ACanvas)
{
    TFont* font = ACanvas->Font();
    font->SetStyle(FontStyle);
    if (Color != clDefault)
        font->SetColor(Color);
    else if (!Link.empty() && FOwner->Enabled())
        font->SetColor(FOwner->Style()->GetColor(ColorHyperText));
    else
        font->SetColor(FOwner->Style()->GetTextColor(FOwner->Enabled()));
}

UnicodeString TNUXFormatedTextViewInfoItem::Text() const
{
    if (StartPos < 0)
        return Part->Text();
    return Part->Owner()->Text().substr(StartPos, EndPos - StartPos);
}

// --- Parser ------------------------------------------------------------------------------------

void TNUXBBCodeStack::Pop(TNUXBBCodeKind AKind)
{
    for (auto it = FEntries.rbegin(); it != FEntries.rend(); ++it)
        if (it->Kind == AKind) {
            // Only the innermost entry of the kind goes, wherever it stands, so overlapping tags
            // work: after "[b][i]", a "[/b]" leaves italic open. base() points one past the
            // reverse iterator's element, hence the step.
            FEntries.erase(std::next(it).base());
            return;
        }
}

const UnicodeString* TNUXBBCodeStack::Top(TNUXBBCodeKind AKind) const
{
    for (auto it = FEntries.rbegin(); it != FEntries.rend(); ++it)
        if (it->Kind == AKind)
            return &it->Value;
    return nullptr;
}

bool TNUXBBLabelCalculator::IsBreakChar(char16_t C)
{
    static constexpr std::u16string_view breaks = u"\"%=:+-\\/*;,|(){}<>.@#$^&?! \r\n\t";
    return C == 0 || breaks.find(C) != std::u16string_view::npos;
}

void TNUXBBLabelCalculator::AddPart(Integer AFinish, bool ALineBreak)
{
    const UnicodeString& text = FText->Text();
    // An empty segment makes no part unless it ends a line; a blank line needs one to carry the
    // break.
    if (AFinish > FSegmentStart || ALineBreak) {
        FBreaks.push_back(AFinish);
        auto* part = New<TNUXFormatedTextPart>(FText);
        part->Start = FSegmentStart;
        part->Length = AFinish - FSegmentStart;
        part->LineBreak = ALineBreak;
        if (const UnicodeString* color = FStack.Top(bbkColor))
            part->Color = StringToColorEx(*color); // a name with or without "cl", or RRGGBB
        const std::pair<TNUXBBCodeKind, TFontStyle> styles[] = {
            {bbkBold, fsBold}, {bbkItalic, fsItalic}, {bbkUnderline, fsUnderline}, {bbkStrikeOut, fsStrikeOut}};
        for (const auto& [kind, style] : styles)
            if (FStack.Contains(kind))
                part->FontStyle.Include(style);
        // An open Url tag decides first. Without one, a segment that begins with a scheme links to
        // its own text, which turns the addresses split off by Parse into links.
        if (const UnicodeString* link = FStack.Top(bbkLink))
            part->Link = *link;
        else if (StartsWithScheme(std::u16string_view(text).substr(part->Start, part->Length), size_t(part->Length)))
            part->Link = part->Text();
        if (!part->Link.empty())
            part->FontStyle.Include(fsUnderline);
        part->AssignBreaks(FBreaks);
        FText->Parts().Add(part);
    }
    FBreaks.clear();
}

// Needs a "[" at FPos and a "]" after it, which Parse has checked. Leaves FPos on the last
// character consumed, because the caller starts the next segment one further. With "[color=red]"
// at 0, the value starts at 7.
void TNUXBBLabelCalculator::ReadTag()
{
    const std::u16string_view text = FText->Text();
    const size_t close = text.find(u']', size_t(FPos));
    const bool closing = size_t(FPos) + 1 < text.size() && text[FPos + 1] == u'/';
    const size_t nameStart = size_t(FPos) + (closing ? 2 : 1);
    std::u16string_view tag = text.substr(nameStart, close - nameStart);
    const size_t equals = closing ? std::u16string_view::npos : tag.find(u'=');
    const std::u16string_view name = tag.substr(0, equals);
    TNUXBBCodeKind kind;
    // An unknown tag leaves the stack alone. For "[size=9]x" FPos stops on the "=", so "9]x" is
    // shown.
    if (!KindOfTag(name, kind)) {
        // Dropped up to its "]", or up to its "=": a value stays as text.
        FPos = Integer(equals == std::u16string_view::npos ? close : nameStart + equals);
        return;
    }
    if (closing)
        FStack.Pop(kind);
    else
        FStack.Push(kind, equals == std::u16string_view::npos ? UnicodeString() : UnicodeString(tag.substr(equals + 1)));
    FPos = Integer(close);
}

void TNUXBBLabelCalculator::Parse()
{
    const UnicodeString& text = FText->Text();
    const Integer count = Integer(text.size());
    FSegmentStart = 0;
    for (FPos = 0; FPos < count; ++FPos) {
        const char16_t c = text[FPos];
        if (c == u'[') {
            // A "[" that no "]" follows is plain text.
            if (text.find(u']', size_t(FPos)) == UnicodeString::npos)
                continue;
            // The segment is closed before the tag is read, since AddPart takes its look from the
            // stack that ReadTag is about to change.
            AddPart(FPos, false);
            ReadTag();
            FSegmentStart = FPos + 1;
            continue;
        }
        if (!IsBreakChar(c))
            continue;
        FBreaks.push_back(FPos);
        if (c == u'\r' || c == u'\n') {
            AddPart(FPos, true);
            if (FPos + 1 < count && text[FPos + 1] == u'\n')
                ++FPos;
            FSegmentStart = FPos + 1;
        } else if (count - FPos - 1 >= 11 && StartsWithScheme(std::u16string_view(text).substr(FPos + 1), 10)) {
            AddPart(FPos + 1, false);
            FSegmentStart = FPos + 1;
            Integer end = FPos + 1;
            while (end < count && !EndsAutoLink(text[end]))
                ++end;
            AddPart(end, false);
            FSegmentStart = end;
            // The address was not scanned for breaks, so its end is the only one and it does not
            // wrap inside. Stepping back one lets the loop look at the character that ended it.
            FPos = end - 1;
        }
    }
    AddPart(count, false);
}

// --- Text and layout ---------------------------------------------------------------------------

void TNUXFormatedText::Changed()
{
    if (OnChange)
        OnChange(this);
}

void TNUXFormatedText::Rebuild()
{
    FParts.Clear();
    TNUXBBLabelCalculator calculator(this);
    calculator.Parse();
    // Forced, because the bounds are unchanged and the old view items still refer to the parts
    // just cleared.
    Calculate(FBounds, true);
    Changed();
}

void TNUXFormatedText::Calculate(const TRect& ABounds, bool AForce)
{
    if (!AForce && ABounds == FBounds)
        return;
    FBounds = ABounds;
    FViewInfo.Clear();
    if (!IsEmptyRect(FBounds)) {
        TCanvas* canvas = ScreenCanvas();
        canvas->Font()->Assign(FFont);
        Layout(canvas);
    }
    Changed();
}

void TNUXFormatedText::NewLine(TCanvas* ACanvas)
{
    FPen.X = FBounds.Left;
    TSize size;
    WideTextExtent(ACanvas->Handle(), u"Qq", size);
    FPen.Y += size.cy;
}

void TNUXFormatedText::AddItem(TNUXFormatedTextPart* APart, Integer AStart, Integer AEnd, const TSize& ASize)
{
    auto* item = New<TNUXFormatedTextViewInfoItem>();
    item->Part = APart;
    item->StartPos = AStart;
    item->EndPos = AEnd;
    item->Rect = {FPen.X, FPen.Y, FPen.X + ASize.cx, FPen.Y + ASize.cy};
    FViewInfo.Add(item);
    FPen.X += ASize.cx;
}

void TNUXFormatedText::Layout(TCanvas* ACanvas)
{
    FPen = {FBounds.Left, FBounds.Top};
    for (Integer i = 0; i < FParts.Count(); ++i) {
        TNUXFormatedTextPart* part = FParts[i];
        part->ApplyFont(ACanvas);
        TSize size;
        WideTextExtent(ACanvas->Handle(), part->Text(), size);
        // A blank line has no width and gets no item, but its break still moves the pen: with an
        // empty line between "a" and "b", the "b" lands two line heights down.
        if (size.cx > 0)
            PlacePart(ACanvas, part, size);
        if (part->LineBreak)
            NewLine(ACanvas);
    }
}

void TNUXFormatedText::PlacePart(TCanvas* ACanvas, TNUXFormatedTextPart* APart, const TSize& ASize)
{
    if (FPen.X + ASize.cx <= FBounds.Right || APart->Breaks().empty()) {
        AddItem(APart, -1, -1, ASize);
        return;
    }
    const std::u16string_view text = FText;
    auto measure = [&](Integer A, Integer B) {
        TSize size;
        WideTextExtent(ACanvas->Handle(), text.substr(A, B - A), size);
        return size;
    };
    const Integer finish = APart->Finish();
    Integer start = APart->Start;
    while (start < finish) {
        std::vector<Integer> breaks;
        for (Integer b : APart->Breaks())
            if (b > start && b <= finish)
                breaks.push_back(b);
        if (breaks.empty()) {
            AddItem(APart, start, finish, measure(start, finish));
            return;
        }
        // The farthest break whose segment fits; the nearest when none does.
        Integer chosen = breaks.front();
        TSize size = measure(start, chosen);
        // Breaks ascend, so the search runs from the far end. At 10 units a character and a width
        // of 100, "aaa bbb ccc" has breaks at 3, 7 and 11: 110 is too wide, 70 fits, and the
        // pieces become 0 to 8 and 8 to 11.
        for (auto it = breaks.rbegin(); it != breaks.rend(); ++it) {
            const TSize s = measure(start, *it);
            if (FPen.X + s.cx <= FBounds.Right) {
                chosen = *it;
                size = s;
                break;
            }
        }
        // Retries on a fresh line only when the pen is off the left edge and the piece would fit
        // there, so it happens at most once per piece and the loop ends. A piece wider than the
        // bounds is placed where the pen stands.
        if (FPen.X + size.cx > FBounds.Right && FPen.X > FBounds.Left && size.cx <= FBounds.Width()) {
            NewLine(ACanvas);
            continue;
        }
        // The break character stays with the piece but was not measured, so a trailing space
        // cannot force a wrap. The break at the part's end has no character of its own, hence the
        // limit.
        const Integer pieceEnd = std::min(chosen + 1, finish);
        AddItem(APart, start, pieceEnd, size);
        if (pieceEnd >= finish)
            return;
        NewLine(ACanvas);
        start = pieceEnd;
    }
}

TRect TNUXFormatedText::GetContentRect() const
{
    if (FViewInfo.Count() == 0)
        return {};
    // Only the height follows the text; the width is that of the bounds. Blank lines after the
    // last item do not count.
    return {FBounds.Left, FViewInfo[0]->Rect.Top, FBounds.Right, FViewInfo[FViewInfo.Count() - 1]->Rect.Bottom};
}

void TNUXFormatedText::Draw(TCanvas* ACanvas)
{
    ACanvas->Brush()->SetStyle(bsClear);
    const HDC dc = ACanvas->Handle();
    for (Integer i = 0; i < FViewInfo.Count(); ++i) {
        TNUXFormatedTextViewInfoItem* item = FViewInfo[i];
        const RECT r{item->Rect.Left, item->Rect.Top, item->Rect.Right, item->Rect.Bottom};
        if (!RectVisible(dc, &r))
            continue;
        // Changes style and colour only. The rectangles were measured with FFont, so the caller's
        // canvas has to carry the same face and size for the text to fit them.
        item->Part->ApplyFont(ACanvas);
        ACanvas->TextRect(item->Rect, item->Rect.Left, item->Rect.Top, item->Text());
    }
}

UnicodeString TNUXFormatedText::HitTestLink(const TPoint& P) const
{
    // An empty answer means either no item at the point or an item without a link.
    for (Integer i = 0; i < FViewInfo.Count(); ++i)
        if (PtInRect(FViewInfo[i]->Rect, P))
            return FViewInfo[i]->Part->Link;
    return {};
}

} // namespace v3
