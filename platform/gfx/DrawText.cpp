/*
 * Splits, wraps, cuts and draws text for a DC. A string first loses its prefix ampersands in
 * ApplyPrefixes, which flags the characters to underline; SplitLines then makes lines of it,
 * WithEllipsis may shorten them, and PlaceRuns shapes the stretches between tabs. DrawTextW
 * finishes all measuring before it draws, since the alignment and the returned height need the
 * finished lines. The functions that only list lines share the splitting step, with prefixes and
 * tab stops switched off.
 */
#include "platform/gfx/DrawText.h"

#include <algorithm>
#include <vector>

#include "platform/gfx/Raster.h"
#include "platform/gfx/TextRender.h"

using namespace detail;

namespace {

constexpr std::u16string_view kEllipsis = u"...";

// Text with a flag per character: underlined by a prefix.
struct TMarkedText {
    std::u16string Text;
    // Holds one flag per char16_t of Text. Both must keep the same length, because Sub and the
    // drawing loop use one index for the two.
    std::vector<bool> Marked;

    // Takes the half-open range from..to, which must satisfy from <= to <= Text.size().
    TMarkedText Sub(size_t from, size_t to) const
    {
        return {Text.substr(from, to - from),
                std::vector<bool>(Marked.begin() + long(from), Marked.begin() + long(to))};
    }
    void Append(std::u16string_view s)
    {
        Text += s;
        Marked.resize(Text.size(), false);
    }
};

// With prefixes on, "a&b" becomes "ab" with only b marked, and "&&" becomes one unmarked "&".
TMarkedText ApplyPrefixes(std::u16string_view s, bool prefixes)
{
    TMarkedText out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (prefixes && s[i] == u'&') {
            // A lone "&" at the end has nothing to mark and is dropped.
            if (++i == s.size())
                break;
            out.Text += s[i];
            out.Marked.push_back(s[i] != u'&');
            continue;
        }
        out.Text += s[i];
        out.Marked.push_back(false);
    }
    return out;
}

// Lays out text of one line with the DC's font: character advances from one
// shaping, tabs moving to the next stop.
class TLineMeasure {
public:
    // FText is only a view, so the caller's string must outlive the measure.
    TLineMeasure(const TFontFace& face, std::u16string_view text, int tabWidth) : FTabWidth(tabWidth)
    {
        const auto line = face.Shape(text);
        FAdvance.resize(text.size());
        // Extents are running totals; the differences give single advances, so 5, 11, 18 becomes
        // 5, 6, 7.
        for (size_t i = 0; i < text.size(); ++i)
            FAdvance[i] = line->Extents[i] - (i ? line->Extents[i - 1] : 0);
        FText = text;
    }
    // Pen position after character i, starting from x.
    int Advance(int x, size_t i) const
    {
        // With stops every 40 pixels, a pen at 0 or 39 goes to 40 and one at 40 goes to 80, so an
        // expanded tab always moves on. Without stops the shaped advance of the tab counts.
        if (FText[i] == u'\t' && FTabWidth > 0)
            return (x / FTabWidth + 1) * FTabWidth;
        return x + FAdvance[i];
    }
    // Walks the range from pen position 0 because the width of a tab depends on where it starts;
    // the range is measured as if it began a line.
    int Width(size_t from, size_t to) const
    {
        int x = 0;
        for (size_t i = from; i < to; ++i)
            x = Advance(x, i);
        return x;
    }

private:
    std::u16string_view FText;
    std::vector<int> FAdvance;
    int FTabWidth;
};

struct TLayout {
    const TFontFace* Face;
    // 0 leaves tabs unexpanded; PlaceRuns divides by this only when it is positive.
    int TabWidth;
    int MaxWidth;
    bool Ellipsis;
};

// Cuts a line that is wider than the room to what fits before "...".
TMarkedText WithEllipsis(const TLayout& l, const TMarkedText& line)
{
    TLineMeasure m(*l.Face, line.Text, l.TabWidth);
    if (m.Width(0, line.Text.size()) <= l.MaxWidth)
        return line;
    // The room turns negative when the rectangle is narrower than the dots; then no character is
    // kept and the line is just "...".
    int room = l.MaxWidth - l.Face->Shape(kEllipsis)->Width;
    size_t keep = 0;
    for (int x = 0; keep < line.Text.size(); ++keep) {
        x = m.Advance(x, keep);
        if (x > room)
            break;
    }
    TMarkedText cut = line.Sub(0, keep);
    cut.Append(kEllipsis);
    return cut;
}

// Fills each line greedily, then picks where it ends and where the next resumes. With 10-pixel
// characters and 45 pixels of room, "ab cd ef" overflows at d, goes back to the space at index 2,
// and gives "ab", "cd", "ef".
void WrapParagraph(const TLayout& l, const TMarkedText& para, std::vector<TMarkedText>& lines)
{
    TLineMeasure m(*l.Face, para.Text, l.TabWidth);
    const std::u16string& s = para.Text;
    size_t pos = 0;
    if (s.empty())
        lines.push_back(para);
    while (pos < s.size()) {
        int x = 0;
        size_t i = pos, lastSpace = std::u16string::npos;
        while (i < s.size()) {
            int next = m.Advance(x, i);
            // The first character is taken even if it is too wide. Otherwise a very narrow
            // rectangle would leave pos in place and the outer loop would not end.
            if (next > l.MaxWidth && i > pos)
                break;
            x = next;
            if (s[i] == u' ')
                lastSpace = i;
            ++i;
        }
        size_t end, resume;
        if (i == s.size()) {
            end = resume = s.size();
        } else if (s[i] == u' ') {
            end = resume = i;
        } else if (lastSpace != std::u16string::npos && lastSpace >= pos) {
            end = resume = lastSpace;
        } else if (l.Ellipsis) {
            // When no space follows, find gives npos and min turns it into the paragraph's end.
            end = resume = std::min(s.find(u' ', i), s.size()); // the whole word, cut later
        } else {
            end = resume = i;
        }
        // Spaces before a break are trimmed, but those at the paragraph's very end stay and count
        // in its width.
        while (end > pos && s[end - 1] == u' ' && end != s.size())
            --end;
        lines.push_back(para.Sub(pos, end));
        // Skipping the spaces also guarantees progress when the break was at a space on pos
        // itself.
        while (resume < s.size() && s[resume] == u' ')
            ++resume;
        pos = resume;
    }
}

// A laid-out line: runs between tabs with their pen start, and the width.
struct TPlacedRun {
    int X;
    size_t From;
    TTextLine Shaped;
};

// With stops every 40 pixels and 10-pixel characters, "ab\tc" gives a run at 0 and one at 40, and
// a width of 50.
std::vector<TPlacedRun> PlaceRuns(const TLayout& l, const std::u16string& text, int& width)
{
    std::vector<TPlacedRun> runs;
    int x = 0;
    size_t from = 0;
    // Running one step past the end closes the last run, so empty text still gives one empty run.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !(text[i] == u'\t' && l.TabWidth > 0))
            continue;
        TTextLine shaped = *l.Face->Shape(std::u16string_view(text).substr(from, i - from));
        int runWidth = shaped.Width;
        runs.push_back({x, from, std::move(shaped)});
        x += runWidth;
        if (i < text.size())
            x = (x / l.TabWidth + 1) * l.TabWidth;
        from = i + 1;
    }
    width = x;
    return runs;
}

// Lines of text: paragraphs at line breaks unless single, each wrapped when
// asked.
std::vector<TMarkedText> SplitLines(const TLayout& layout, const TMarkedText& all, bool single, bool wrap)
{
    std::vector<TMarkedText> lines;
    auto addParagraph = [&](const TMarkedText& para) {
        if (wrap)
            WrapParagraph(layout, para, lines);
        else
            lines.push_back(para);
    };
    if (single) {
        addParagraph(all);
        return lines;
    }
    size_t start = 0;
    // The step past the end adds the last paragraph, so empty text or a final line break yields an
    // empty line.
    for (size_t i = 0; i <= all.Text.size(); ++i) {
        if (i < all.Text.size() && all.Text[i] != u'\r' && all.Text[i] != u'\n')
            continue;
        addParagraph(all.Sub(start, i));
        if (i + 1 < all.Text.size() && all.Text[i] == u'\r' && all.Text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    return lines;
}

} // namespace

namespace detail {

std::vector<std::u16string> LayoutTextLines(const TFontFace& face, std::u16string_view text, int maxWidth, bool wrap)
{
    TLayout layout{&face, 0, maxWidth, false};
    std::vector<std::u16string> out;
    for (TMarkedText& line : SplitLines(layout, ApplyPrefixes(text, false), false, wrap))
        out.push_back(std::move(line.Text));
    return out;
}

} // namespace detail

std::vector<std::u16string> WordBreakLines(HDC hdc, std::u16string_view text, int width)
{
    auto dc = Find<TGdiDC>(hdc);
    if (!dc)
        return {};
    return detail::LayoutTextLines(dc->S.Font->Face(), text, width, true);
}

int DrawTextW(HDC hdc, const WideChar* text, int count, RECT* rect, UINT format)
{
    auto dc = Find<TGdiDC>(hdc);
    if (!dc || !rect || (!text && count != 0))
        return 0;
    // A negative count means zero-terminated text; a null pointer has already been refused for it.
    if (count < 0) {
        count = 0;
        while (text[count])
            ++count;
    }
    std::u16string_view source(text ? text : u"", size_t(count));
    TGdiFont& font = *dc->S.Font;
    const TFontFace& face = font.Face();
    const TEXTMETRICW& tm = face.Metrics();
    const bool single = format & DT_SINGLELINE;
    const bool ellipsis = format & DT_END_ELLIPSIS;
    TLayout layout{&face, (format & DT_EXPANDTABS) ? 8 * int(tm.tmAveCharWidth) : 0, int(rect->right - rect->left),
                   ellipsis};
    const int lineHeight = int(tm.tmHeight) + ((format & DT_EXTERNALLEADING) ? int(tm.tmExternalLeading) : 0);

    TMarkedText all = ApplyPrefixes(source, !(format & DT_NOPREFIX));
    std::vector<TMarkedText> lines = SplitLines(layout, all, single, (format & DT_WORDBREAK) && !single);
    if (ellipsis)
        for (TMarkedText& line : lines)
            line = WithEllipsis(layout, line);

    std::vector<int> widths(lines.size());
    std::vector<std::vector<TPlacedRun>> placed(lines.size());
    int widest = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        placed[i] = PlaceRuns(layout, lines[i].Text, widths[i]);
        widest = std::max(widest, widths[i]);
    }
    const int height = lineHeight * int(lines.size());
    int top = rect->top;
    if (single && (format & DT_BOTTOM))
        top = rect->bottom - lineHeight;
    else if (single && (format & DT_VCENTER))
        top = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
    // For a 16-pixel line in a 21-pixel rectangle, DT_VCENTER puts the top 2 pixels down and the
    // answer is 18.
    const int result = (single && (format & (DT_BOTTOM | DT_VCENTER))) ? top - rect->top + lineHeight : height;

    if (format & DT_CALCRECT) {
        rect->right = rect->left + widest;
        rect->bottom = rect->top + height;
        return result;
    }

    const RECT* clip = (format & DT_NOCLIP) ? nullptr : rect;
    const bool drawText = !(format & DT_PREFIXONLY);
    const bool drawMarks = !(format & DT_HIDEPREFIX) && !(format & DT_NOPREFIX);
    for (size_t i = 0; i < lines.size(); ++i) {
        int y = top + int(i) * lineHeight;
        int x = rect->left;
        if (format & DT_RIGHT)
            x = rect->right - widths[i];
        else if (format & DT_CENTER)
            x = rect->left + (rect->right - rect->left - widths[i]) / 2;
        for (const TPlacedRun& run : placed[i]) {
            if (drawText)
                DrawTextLine(*dc, x + run.X, y, run.Shaped, clip);
            if (!drawMarks)
                continue;
            const std::vector<int>& ext = run.Shaped.Extents;
            for (size_t k = 0; k < ext.size(); ++k) {
                // Extents count from the run's start, while the flags count from the line's, hence
                // the added From.
                if (!lines[i].Marked[run.From + k])
                    continue;
                // The bar is built in surface coordinates, so the logical clip rectangle is
                // converted before the two are intersected.
                int x0 = dc->DevX(x + run.X + (k ? ext[k - 1] : 0));
                int y0 = dc->DevY(y + int(tm.tmAscent) + face.UnderlineOffset());
                RECT bar{x0, y0, x0 + ext[k] - (k ? ext[k - 1] : 0), y0 + face.LineThickness()};
                FillSolid(*dc, clip ? IntersectRects(bar, dc->ToSurface(*clip)) : bar, dc->S.TextColor);
            }
        }
    }
    return result;
}
