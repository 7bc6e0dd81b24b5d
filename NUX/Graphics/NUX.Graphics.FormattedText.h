#pragma once
// Short texts with BB-code markup ("[B]bold[/B]", "[COLOR=Red]..[/COLOR]",
// "[URL=target]..[/URL]"): the run model, the parser, the layout into rows
// of spans and the renderers that measure and draw them.
//
// Tags: B, I, U, S, COLOR, URL, BACKCOLOR, names ignoring ASCII case; a
// closing tag removes the innermost open tag of its kind, so tags need not
// nest. A "[" that does not begin a complete known tag (unknown name, or no
// "]" before the end) is ordinary text. Bare web addresses after a word
// delimiter become runs of their own that link to themselves.
#include <vector>

#include "platform/classes/Resources.h" // before NUX.Graphics.h, which uses HINSTANCE
#include "NUX/Base/NUX.Classes.Collections.h"
#include "NUX/Graphics/NUX.Graphics.Text32.h"
#include "NUX/Graphics/NUX.Graphics.h"
#include "platform/vcl/Graphics.h"

DECLARE_ENUM(TNUXBBCode, bbcBold, bbcItalic, bbcUnderline, bbcStrikeOut, bbcColor, bbcURL, bbcBackgroundColor)

class TNUXFormatedText;
class TNUXFormatedTextRender;
class TNUXFormatedTextLayoutRowSpan;

// One stretch of text with one formatting, in text order.
class TNUXFormatedTextRun : public TObject {
    DECLARE_CLASS(TNUXFormatedTextRun, TObject)
public:
    explicit TNUXFormatedTextRun(TNUXFormatedText* AOwner) : FOwner(AOwner) {}

    // Style and colour; a run without its own colour takes the owner's
    // default colour, and when that is clDefault too the font keeps its own.
    void AssignParams(TFont* AFont) const;
    void AddDelimiters(const std::vector<Integer>& AList) { FWordDelimiters = AList; }

    TColor BackgroundColor() const { return FBackgroundColor; } // clDefault: none
    TColor FontColor() const { return FFontColor; }             // clDefault: the default colour
    TFontStyles FontStyle() const { return FFontStyle; }
    bool HardBreakLine() const { return FHardBreakLine; }
    const UnicodeString& Link() const { return FLink; }
    TNUXFormatedText* Owner() const { return FOwner; }
    // Shadow margins, set by the renderer that measures the run.
    Byte TextExtendLeft() const { return FTextExtendLeft; }
    Byte TextExtendRight() const { return FTextExtendRight; }
    void SetTextExtendLeft(Byte value) { FTextExtendLeft = value; }
    void SetTextExtendRight(Byte value) { FTextExtendRight = value; }
    // 0-based into the owner's Text.
    Integer TextStart() const { return FTextStart; }
    Integer TextLength() const { return FTextLength; }
    Integer TextFinish() const { return FTextStart + FTextLength; }
    UnicodeString Text() const;
    // Ascending 0-based positions where the run may be broken; the run's end
    // is always one.
    const std::vector<Integer>& WordDelimiters() const { return FWordDelimiters; }

private:
    friend class TNUXBBCodeParser;
    TColor FBackgroundColor = clDefault;
    TColor FFontColor = clDefault;
    TFontStyles FFontStyle;
    bool FHardBreakLine = false;
    UnicodeString FLink;
    TNUXFormatedText* FOwner;
    Byte FTextExtendLeft = 0;
    Byte FTextExtendRight = 0;
    Integer FTextLength = 0;
    Integer FTextStart = 0;
    std::vector<Integer> FWordDelimiters;
};

using TNUXFormatedTextRuns = TNUXObjectList<TNUXFormatedTextRun>;

// --- Layout ----------------------------------------------------------------------

class TNUXFormatedTextLayoutRowSpan : public TObject {
    DECLARE_CLASS(TNUXFormatedTextLayoutRowSpan, TObject)
public:
    // -1 and -1 when the whole run is shown.
    Integer DelimiterStart() const { return FDelimiterStart; }
    Integer DelimiterFinish() const { return FDelimiterFinish; }
    // Layout coordinates, (0, 0) at the content's top-left.
    const TRect& Rect() const { return FRect; }
    TNUXFormatedTextRun* Run() const { return FRun; }
    // Cut at the right edge and shown with "…".
    bool Truncated() const { return FTruncated; }
    UnicodeString Text() const;

private:
    friend class TNUXFormatedTextLayoutBuilder;
    Integer FDelimiterFinish = -1;
    Integer FDelimiterStart = -1;
    TRect FRect;
    TNUXFormatedTextRun* FRun = nullptr;
    bool FTruncated = false;
};

class TNUXFormatedTextLayoutRow : public TNUXObjectList<TNUXFormatedTextLayoutRowSpan> {
    DECLARE_CLASS(TNUXFormatedTextLayoutRow, TNUXObjectList<TNUXFormatedTextLayoutRowSpan>)
public:
    // The union of the spans; empty without spans.
    const TRect& Rect() const { return FRect; }
    void CalculateRect();
    bool HasEndEllipsis() const;
    // The first character shown; -1 without spans.
    Integer TextStart() const;
    // The end (exclusive) of the characters the row shows; -1 without spans.
    Integer TextFinish() const;

    void Draw(TNUXFormatedTextRender* ARender) const;
    // The first span whose rectangle holds P.
    bool HitTest(const TPoint& P, TNUXFormatedTextLayoutRowSpan*& ASpan) const;

private:
    friend class TNUXFormatedTextLayoutBuilder;
    TRect FRect;
};

class TNUXFormatedTextLayout : public TNUXObjectList<TNUXFormatedTextLayoutRow> {
    DECLARE_CLASS(TNUXFormatedTextLayout, TNUXObjectList<TNUXFormatedTextLayoutRow>)
public:
    Integer ContentWidth() const;
    Integer ContentHeight() const;
    TRect ContentRect() const;
    bool HasEndEllipsis() const;

    void Draw(TNUXFormatedTextRender* ARender) const;
    bool HitTest(const TPoint& P, TNUXFormatedTextLayoutRowSpan*& ASpan) const;
};

// Lays runs out for one Calculate.
class TNUXFormatedTextLayoutBuilder : public TObject {
    DECLARE_CLASS(TNUXFormatedTextLayoutBuilder, TObject)
public:
    explicit TNUXFormatedTextLayoutBuilder(TNUXFormatedText* AOwner) : FOwner(AOwner) {}
    void Build(TNUXFormatedTextLayout* ALayout);

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value) { FAlignment = value; }
    bool EndEllipsis() const { return FEndEllipsis; }
    void SetEndEllipsis(bool value) { FEndEllipsis = value; }
    // 0: no limit.
    Integer MaxLineCount() const { return FMaxLineCount; }
    void SetMaxLineCount(Integer value) { FMaxLineCount = value; }
    Integer MaxWidth() const { return FMaxWidth; }
    void SetMaxWidth(Integer value) { FMaxWidth = value; }
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool value) { FWordWrap = value; }

private:
    bool StartRow();
    bool NewLine(TNUXFormatedTextRun* ARun);
    void PlaceRun(TNUXFormatedTextRun* ARun, const TSize& ASize);
    void AddSpan(TNUXFormatedTextRun* ARun, Integer AStart, Integer AFinish, const TSize& ASize);
    void WrapRun(TNUXFormatedTextRun* ARun, Integer A, Integer B);
    TSize MeasurePiece(TNUXFormatedTextRun* ARun, Integer A, Integer B);

    TAlignment FAlignment = taLeftJustify;
    bool FEndEllipsis = false;
    Integer FMaxLineCount = 0;
    Integer FMaxWidth = 0;
    TNUXFormatedText* FOwner;
    bool FWordWrap = false;
    TNUXFormatedTextLayout* FLayout = nullptr;
    TNUXFormatedTextLayoutRow* FRow = nullptr;
    TNUXFormatedTextRender* FRender = nullptr;
    TPoint FPos;
};

// --- Renderers -------------------------------------------------------------------

// Makes a renderer of one class for a text on a canvas (not owned).
using TNUXFormatedTextRenderClass = TNUXFormatedTextRender* (*)(TNUXFormatedText* AOwner, TCanvas* ACanvas);

template <class T>
TNUXFormatedTextRender* CreateFormatedTextRender(TNUXFormatedText* AOwner, TCanvas* ACanvas)
{
    return New<T>(AOwner, ACanvas);
}

// Measures and draws runs with plain GDI text on a canvas whose font starts
// as the owner's font.
class TNUXFormatedTextRender : public TObject {
    DECLARE_CLASS(TNUXFormatedTextRender, TObject)
public:
    TNUXFormatedTextRender(TNUXFormatedText* AOwner, TCanvas* ACanvas);

    TCanvas* Canvas() const { return FCanvas; }
    TNUXFormatedText* Owner() const { return FOwner; }

    void Draw(const TNUXFormatedTextLayoutRowSpan* ASpan);
    // Nothing outside the canvas's visible area; the background first.
    void Draw(TNUXFormatedTextRun* ARun, const TRect& R, const UnicodeString& AText);
    virtual void DrawText(TNUXFormatedTextRun* ARun, const TRect& R, const UnicodeString& AText);
    virtual void FillBackground(TColor AColor, const TRect& R);
    virtual TSize TextSize(TNUXFormatedTextRun* ARun, std::u16string_view S);
    // How many leading characters of S fit into AMaxWidth pixels.
    virtual Integer TextFit(TNUXFormatedTextRun* ARun, std::u16string_view S, Integer AMaxWidth);
    // The widest character of the owner's font.
    virtual Integer MaxCharWidth();

private:
    TCanvas* FCanvas;
    TNUXFormatedText* FOwner;
};

// 32-bit text with alpha and shadow, for layered windows; measuring sets the
// runs' shadow margins so that the layout lets neighbouring shadows overlap.
class TNUXFormatedText32Render : public TNUXFormatedTextRender {
    DECLARE_CLASS(TNUXFormatedText32Render, TNUXFormatedTextRender)
public:
    TNUXFormatedText32Render(TNUXFormatedText* AOwner, TCanvas* ACanvas);
    ~TNUXFormatedText32Render() override;

    void DrawText(TNUXFormatedTextRun* ARun, const TRect& R, const UnicodeString& AText) override;
    // Opaque.
    void FillBackground(TColor AColor, const TRect& R) override;
    TSize TextSize(TNUXFormatedTextRun* ARun, std::u16string_view S) override;

private:
    TNUXFont* FFont;
};

// --- The text ----------------------------------------------------------------------

class TNUXFormatedText : public TObject {
    DECLARE_CLASS(TNUXFormatedText, TObject)
public:
    explicit TNUXFormatedText(TFont* AFont);
    TNUXFormatedText(TFont* AFont, TNUXFormatedTextRenderClass ARenderClass);
    ~TNUXFormatedText() override;

    // Lays the runs out; call after setting Text.
    void Calculate(Integer AWidth, TAlignment AAlignment, bool AWordWrap, bool AEndEllipsis);
    // The layout at (0, 0) of the canvas, unclipped.
    void Draw(TCanvas* ACanvas);
    // Clipped to AClipRect with layout point (0, 0) at AContentOrigin.
    void DrawTo(TCanvas* ACanvas, const TRect& AClipRect, const TPoint& AContentOrigin);
    // Aligned in R, never starting above or left of it.
    void DrawTo(TCanvas* ACanvas, const TRect& R, TAlignment AHorzAlignment, TVerticalAlignment AVertAlignment);
    // P in layout coordinates.
    bool HitTest(const TPoint& P, TNUXFormatedTextLayoutRowSpan*& ASpan) const;

    // Blue for links, else clDefault.
    virtual TColor GetRunDefaultColor(const TNUXFormatedTextRun* ARun) const;
    // The runs' texts, each hard break as CR LF.
    UnicodeString ToString() const override;

    TFont* Font() const { return FFont; }
    TNUXFormatedTextLayout* Layout() const { return FLayout; }
    TNUXFormatedTextRenderClass RenderClass() const { return FRenderClass; }
    void SetRenderClass(TNUXFormatedTextRenderClass value) { FRenderClass = value; }
    TNUXFormatedTextRuns* Runs() const { return FRuns; }
    // After "\n" became CR LF.
    const UnicodeString& Text() const { return FText; }
    // Parses the new text; the layout stays until Calculate.
    void SetText(const UnicodeString& value);

private:
    TFont* FFont;
    TNUXFormatedTextLayout* FLayout;
    TNUXFormatedTextRenderClass FRenderClass;
    UnicodeString FText;
    TNUXFormatedTextRuns* FRuns;
};

// --- Parser ----------------------------------------------------------------------

// The open tags, innermost last.
class TNUXBBCodeStack : public TObject {
    DECLARE_CLASS(TNUXBBCodeStack, TObject)
public:
    void Include(TNUXBBCode ACode, UnicodeString AValue) { FList.push_back({ACode, std::move(AValue)}); }
    // The innermost entry of the code; nothing when there is none.
    void Exclude(TNUXBBCode ACode);
    bool Exists(TNUXBBCode ACode) const;
    // The innermost value as a colour name (with or without "cl") or hex
    // RRGGBB; clDefault when the code is not open.
    TColor LastSelectedColor(TNUXBBCode ACode) const;
    // The innermost link; "_" for one without a value.
    bool LastSelectedURL(UnicodeString& ALink) const;
    TNUXBBCode GetItem(Integer AIndex) const { return FList.at(size_t(AIndex)).Code; }
    Integer Count() const { return Integer(FList.size()); }

private:
    struct TEntry {
        TNUXBBCode Code;
        UnicodeString Value;
    };
    const TEntry* Find(TNUXBBCode ACode) const;
    std::vector<TEntry> FList;
};

class TNUXBBCodeParser : public TObject {
    DECLARE_CLASS(TNUXBBCodeParser, TObject)
public:
    explicit TNUXBBCodeParser(std::u16string_view AText) : FText(AText) {}
    // Appends the runs of the text to AText's runs.
    void Process(TNUXFormatedText* AText);
    const TNUXBBCodeStack& CodeStack() const { return FCodeStack; }

private:
    enum TTagKind { tkNone, tkOpen, tkClose };
    TTagKind ParseTag(size_t& AIndex, TNUXBBCode& ACode, UnicodeString& AValue) const;
    void FlushRun(TNUXFormatedText* AText, size_t AFirst, size_t ALast, size_t ACurrent, bool AHardBreak);
    void AddBreak(Integer APosition);

    std::u16string_view FText;
    TNUXBBCodeStack FCodeStack;
    std::vector<Integer> FWordDelimiters;
};

// Word-wrapped formatted text in R with the canvas's font and GDI text;
// nothing for an empty R or text, or when R is not visible.
void DrawFormattedText(TCanvas* ACanvas, const UnicodeString& AText, const TRect& R, TAlignment AAlignment,
                       TVerticalAlignment AVertAlignment, bool AWordWrap);
