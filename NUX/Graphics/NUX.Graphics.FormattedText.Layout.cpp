// Formatted text laid out into rows of spans: word wrap at the runs' break
// positions, end ellipsis, alignment.
#include <algorithm>

#include "NUX/Graphics/NUX.Graphics.FormattedText.h"
#include "platform/rtl/Geometry.h"

// Lays formatted text out as rows of positioned spans and answers size, hit-test and drawing
// requests on the result. The builder measures each run with a temporary render object and places
// it at a moving position, whole or cut at its break positions, starting new rows as needed. A
// null current row means that the line limit is reached and placement must stop. Row rectangles
// are final only after all runs are placed, and alignment then shifts the spans and calculates the
// rows again.
IMPLEMENT_CLASS(TNUXFormatedTextLayoutRowSpan)
IMPLEMENT_CLASS(TNUXFormatedTextLayoutRow)
IMPLEMENT_CLASS(TNUXFormatedTextLayout)
IMPLEMENT_CLASS(TNUXFormatedTextLayoutBuilder)

namespace {

bool IsWhiteSpace(char16_t c)
{
    // No-break and ideographic spaces count too, so they are also dropped at the start of a
    // wrapped line.
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0x00A0 || c == 0x3000;
}

constexpr std::u16string_view Ellipsis = u"\u2026";

} // namespace

// --- Spans and rows --------------------------------------------------------------

UnicodeString TNUXFormatedTextLayoutRowSpan::Text() const
{
    // A negative start marks a span that covers its whole run; otherwise start and finish are
    // offsets into the owner's full text, with the finish exclusive.
    if (FDelimiterStart < 0)
        return FRun->Text();
    UnicodeString result = FRun->Owner()->Text().substr(size_t(FDelimiterStart), size_t(FDelimiterFinish - FDelimiterStart));
    if (FTruncated)
        result += Ellipsis;
    return result;
}

void TNUXFormatedTextLayoutRow::CalculateRect()
{
    FRect = {};
    for (const TNUXFormatedTextLayoutRowSpan* span : *this)
        FRect = RectUnion(FRect, span->Rect());
}

bool TNUXFormatedTextLayoutRow::HasEndEllipsis() const
{
    return std::any_of(begin(), end(), [](const TNUXFormatedTextLayoutRowSpan* s) { return s->Truncated(); });
}

Integer TNUXFormatedTextLayoutRow::TextStart() const
{
    if (Count() == 0)
        return -1;
    // A whole-run span has a start of -1, so the maximum falls back to the run's own start.
    return std::max(First()->DelimiterStart(), First()->Run()->TextStart());
}

Integer TNUXFormatedTextLayoutRow::TextFinish() const
{
    if (Count() == 0)
        return -1;
    const TNUXFormatedTextLayoutRowSpan* span = Last();
    return span->DelimiterStart() < 0 ? span->Run()->TextFinish() : span->DelimiterFinish();
}

// The first span containing P wins where neighbours overlap. On a miss ASpan is left untouched, so
// look at it only when the result is true.
bool TNUXFormatedTextLayoutRow::HitTest(const TPoint& P, TNUXFormatedTextLayoutRowSpan*& ASpan) const
{
    for (TNUXFormatedTextLayoutRowSpan* span : *this)
        if (PtInRect(span->Rect(), P)) {
            ASpan = span;
            return true;
        }
    return false;
}

void TNUXFormatedTextLayoutRow::Draw(TNUXFormatedTextRender* ARender) const
{
    for (const TNUXFormatedTextLayoutRowSpan* span : *this)
        ARender->Draw(span);
}

// --- Layout ----------------------------------------------------------------------

Integer TNUXFormatedTextLayout::ContentWidth() const
{
    Integer result = 0;
    for (const TNUXFormatedTextLayoutRow* row : *this)
        result = std::max(result, row->Rect().Right);
    return result;
}

Integer TNUXFormatedTextLayout::ContentHeight() const
{
    Integer result = 0;
    for (const TNUXFormatedTextLayoutRow* row : *this)
        result = std::max(result, row->Rect().Bottom);
    return result;
}

TRect TNUXFormatedTextLayout::ContentRect() const
{
    TRect result;
    for (const TNUXFormatedTextLayoutRow* row : *this)
        result = RectUnion(result, row->Rect());
    return result;
}

bool TNUXFormatedTextLayout::HasEndEllipsis() const
{
    return std::any_of(begin(), end(), [](const TNUXFormatedTextLayoutRow* r) { return r->HasEndEllipsis(); });
}

void TNUXFormatedTextLayout::Draw(TNUXFormatedTextRender* ARender) const
{
    for (const TNUXFormatedTextLayoutRow* row : *this)
        row->Draw(ARender);
}

bool TNUXFormatedTextLayout::HitTest(const TPoint& P, TNUXFormatedTextLayoutRowSpan*& ASpan) const
{
    for (const TNUXFormatedTextLayoutRow* row : *this)
        if (PtInRect(row->Rect(), P) && row->HitTest(P, ASpan))
            return true;
    return false;
}

// --- Builder ---------------------------------------------------------------------

void TNUXFormatedTextLayoutBuilder::Build(TNUXFormatedTextLayout* ALayout)
{
    ALayout->Clear();
    TNUXFormatedTextRuns* runs = FOwner->Runs();
    if (runs->Count() == 0)
        return;
    FLayout = ALayout;
    TNUXScreenCanvas* canvas = ScreenCanvas();
    // The shared screen canvas stays locked while text is measured; both the normal and the
    // failing path must free the render object, unlock and release.
    canvas->Lock();
    try {
        FRender = FOwner->RenderClass()(FOwner, canvas);
        // Raises the limit so that the widest character fits on a line. The member itself changes
        // and keeps the new value after the call.
        FMaxWidth = std::max(FMaxWidth, FRender->MaxCharWidth() + 4);
        FPos = {};
        if (StartRow())
            for (TNUXFormatedTextRun* run : *runs) {
                PlaceRun(run, FRender->TextSize(run, run->Text()));
                // PlaceRun has used up the permitted lines, so the remaining runs are left out.
                if (!FRow)
                    break;
            }
    } catch (...) {
        FreeAndNil(FRender);
        canvas->Unlock();
        canvas->Release();
        throw;
    }
    FreeAndNil(FRender);
    canvas->Unlock();
    canvas->Release();

    for (TNUXFormatedTextLayoutRow* row : *ALayout)
        row->CalculateRect();
    if (FAlignment == taLeftJustify)
        return;
    // Aligns within the wider of content and limit, so shifts are not negative. With a width of
    // 200, a row ending at 120 moves by 80 to the right, or by 40 when centred.
    const Integer width = std::max(ALayout->ContentWidth(), FMaxWidth);
    for (TNUXFormatedTextLayoutRow* row : *ALayout) {
        Integer shift = width - row->Rect().Right;
        if (FAlignment == taCenter)
            shift /= 2;
        for (TNUXFormatedTextLayoutRowSpan* span : *row) {
            span->FRect.Left += shift;
            span->FRect.Right += shift;
        }
        row->CalculateRect();
    }
}

// Opens a new row, or clears FRow and returns false once FMaxLineCount is reached; a limit of 0
// means no limit. FRow must be tested before more text is placed.
bool TNUXFormatedTextLayoutBuilder::StartRow()
{
    if (FMaxLineCount != 0 && FLayout->Count() >= FMaxLineCount) {
        FRow = nullptr;
        return false;
    }
    FRow = New<TNUXFormatedTextLayoutRow>();
    FLayout->Add(FRow);
    return true;
}

bool TNUXFormatedTextLayoutBuilder::NewLine(TNUXFormatedTextRun* ARun)
{
    FPos.X = 0;
    // An empty row has no span to give it a height, so sample letters in the run's style supply
    // one.
    if (FRow->Count() == 0)
        FPos.Y += FRender->TextSize(ARun, u"Qq").cy; // an empty line
    else {
        FRow->CalculateRect();
        FPos.Y = FRow->Rect().Bottom;
    }
    return StartRow();
}

// A and B are offsets into the owner's full text, not into the run.
TSize TNUXFormatedTextLayoutBuilder::MeasurePiece(TNUXFormatedTextRun* ARun, Integer A, Integer B)
{
    return FRender->TextSize(ARun, std::u16string_view(FOwner->Text()).substr(size_t(A), size_t(B - A)));
}

void TNUXFormatedTextLayoutBuilder::PlaceRun(TNUXFormatedTextRun* ARun, const TSize& ASize)
{
    if (ASize.cx > 0) {
        // A run without break positions cannot be wrapped and goes in as one span, even if it is
        // too wide.
        if (FWordWrap && FPos.X + ASize.cx > FMaxWidth && !ARun->WordDelimiters().empty())
            WrapRun(ARun, ARun->TextStart(), ARun->TextFinish());
        else
            AddSpan(ARun, -1, -1, ASize);
    }
    // FRow may have become null while wrapping. A run of zero width adds no span but can still end
    // the line.
    if (FRow && ARun->HardBreakLine())
        NewLine(ARun);
}

void TNUXFormatedTextLayoutBuilder::AddSpan(TNUXFormatedTextRun* ARun, Integer AStart, Integer AFinish,
                                            const TSize& ASize)
{
    // With an end ellipsis, nothing more is added once the line is full.
    if (FEndEllipsis && FPos.X >= FMaxWidth)
        return;
    if (ARun->TextExtendLeft() > 0 && FRow->Count() > 0)
        FPos.X -= ARun->TextExtendLeft(); // neighbouring shadows overlap
    auto* span = New<TNUXFormatedTextLayoutRowSpan>();
    span->FRun = ARun;
    span->FDelimiterStart = AStart;
    span->FDelimiterFinish = AFinish;
    span->FRect = {FPos.X, FPos.Y, FPos.X + ASize.cx, FPos.Y + ASize.cy};
    if (FEndEllipsis && span->FRect.Right > FMaxWidth) {
        span->FRect.Right = FMaxWidth;
        span->FTruncated = true;
        // A cut span needs explicit offsets, because Text() returns whole-run spans before it
        // comes to the ellipsis.
        if (AStart < 0) {
            AStart = ARun->TextStart();
            AFinish = ARun->TextFinish();
        }
        // The ellipsis gets its space first: a span from 60 cut at 100 with an ellipsis 10 wide
        // leaves 30 for text. If not even the ellipsis fits, room is 0.
        const Integer room = std::max(0, span->FRect.Width() - FRender->TextSize(ARun, Ellipsis).cx);
        const Integer fit = FRender->TextFit(
            ARun, std::u16string_view(FOwner->Text()).substr(size_t(AStart), size_t(AFinish - AStart)), room);
        span->FDelimiterStart = AStart;
        span->FDelimiterFinish = AStart + std::clamp(fit, 0, AFinish - AStart);
    }
    FRow->Add(span);
    // The next span starts inside this one's right extension: a right edge at 50 with an extension
    // of 2 gives 48.
    FPos.X = span->FRect.Right - ARun->TextExtendRight();
}

// The longest piece from A that ends at a break position and fits the rest
// of the line; a first word wider than a whole line stays whole.
void TNUXFormatedTextLayoutBuilder::WrapRun(TNUXFormatedTextRun* ARun, Integer A, Integer B)
{
    const std::u16string_view text = FOwner->Text();
    const std::vector<Integer>& breaks = ARun->WordDelimiters();
    for (;;) {
        // Applies only at the start of a line; elsewhere the spaces separate this run from the
        // text before it.
        if (FPos.X == 0)
            while (A < B && IsWhiteSpace(text[size_t(A)]))
                ++A;
        // Candidates are the break positions in (A, B], longest first.
        auto first = std::upper_bound(breaks.begin(), breaks.end(), A);
        auto last = std::upper_bound(first, breaks.end(), B);
        if (first == last)
            return;
        bool placed = false;
        for (auto it = last; it != first;) {
            --it;
            const Integer d = *it;
            const bool isFirst = it == first;
            const TSize size = MeasurePiece(ARun, A, d);
            // Trying the longest piece first fills the line as far as possible.
            if (FPos.X + size.cx <= FMaxWidth || (isFirst && size.cx > FMaxWidth)) {
                AddSpan(ARun, A, d, size);
                if (d == B || !NewLine(ARun))
                    return;
                A = d;
                placed = true;
                break;
            }
            // Not even the first word fits the rest of the line, though it would fit an empty one.
            // With a limit of 100, a word 40 wide at position 70 moves to a new row and is tried
            // again from the same A.
            if (isFirst) {
                if (!NewLine(ARun))
                    return;
                placed = true; // again on the new line
            }
        }
        if (!placed)
            return;
    }
}
