#pragma once
// A multi-line text with BB codes ([B], [I], [U], [S], [Color=..], [Url=..])
// wrapped at word breaks to the label's width, scrolled vertically when it is
// taller than the label; links (tagged or written as "scheme://...") open in
// the shell.
#include <vector>

#include "version3/Controls/NUX.Groups.h"
#include "version3/Controls/NUX.Labels.h"
#include "version3/Controls/NUX.ScrollBar.h"
#include "version3/NUX/NUX.Classes.h"

namespace v3 {

class TNUXFormatedText;

// One run of the text with one format.
class TNUXFormatedTextPart : public TObject {
    DECLARE_CLASS(TNUXFormatedTextPart, TObject)
public:
    explicit TNUXFormatedTextPart(TNUXFormatedText* AOwner) : FOwner(AOwner) {}

    virtual void AssignBreaks(const std::vector<Integer>& AList) { FBreaks = AList; }
    // The part's styles; its colour, else the label style's link or text colour.
    virtual void ApplyFont(TCanvas* ACanvas);

    UnicodeString Text() const;
    // clDefault when no colour tag applies.
    TColor Color = clDefault;
    TFontStyles FontStyle;
    bool LineBreak = false;
    UnicodeString Link;
    // 0-based into the owner's text.
    Integer Start = 0;
    Integer Length = 0;
    Integer Finish() const { return Start + Length; }
    // 0-based positions into the owner's text where the part may wrap.
    const std::vector<Integer>& Breaks() const { return FBreaks; }
    TNUXFormatedText* Owner() const { return FOwner; }

private:
    TNUXFormatedText* FOwner;
    std::vector<Integer> FBreaks;
};

// One piece of a part placed on a line.
class TNUXFormatedTextViewInfoItem : public TObject {
    DECLARE_CLASS(TNUXFormatedTextViewInfoItem, TObject)
public:
    // The characters shown, 0-based into the owner's text, end exclusive;
    // -1 and -1 for the whole part.
    Integer StartPos = -1;
    Integer EndPos = -1;
    TNUXFormatedTextPart* Part = nullptr;
    TRect Rect;
    UnicodeString Text() const;
};

template <class T>
class TNUXTypedObjectList : public TNUXObjectList {
public:
    T* operator[](Integer AIndex) const { return static_cast<T*>(GetItem(AIndex)); }
};

using TNUXFormatedTextPartList = TNUXTypedObjectList<TNUXFormatedTextPart>;
using TNUXFormatedTextViewInfo = TNUXTypedObjectList<TNUXFormatedTextViewInfoItem>;

// Tag kinds on the stack while parsing.
enum TNUXBBCodeKind : Integer { bbkBold, bbkItalic, bbkUnderline, bbkStrikeOut, bbkColor, bbkLink };

// The open tags: each its kind and its value.
class TNUXBBCodeStack : public TObject {
    DECLARE_CLASS(TNUXBBCodeStack, TObject)
public:
    void Push(TNUXBBCodeKind AKind, const UnicodeString& AValue) { FEntries.push_back({AKind, AValue}); }
    // Removes the topmost entry of that kind, whatever stands above it.
    void Pop(TNUXBBCodeKind AKind);
    bool Contains(TNUXBBCodeKind AKind) const { return Top(AKind) != nullptr; }
    // The value of the topmost entry of that kind; nullptr when none.
    const UnicodeString* Top(TNUXBBCodeKind AKind) const;

private:
    struct TEntry {
        TNUXBBCodeKind Kind;
        UnicodeString Value;
    };
    std::vector<TEntry> FEntries;
};

// Parses a text into the parts of a formatted text.
class TNUXBBLabelCalculator : public TObject {
    DECLARE_CLASS(TNUXBBLabelCalculator, TObject)
public:
    explicit TNUXBBLabelCalculator(TNUXFormatedText* AText) : FText(AText) {}
    void Parse();

    static bool IsBreakChar(char16_t C);

private:
    // Reads the tag at FPos ("[", a "]" follows) and leaves FPos on its last
    // character.
    void ReadTag();
    void AddPart(Integer AFinish, bool ALineBreak);

    TNUXFormatedText* FText;
    TNUXBBCodeStack FStack;
    std::vector<Integer> FBreaks;
    Integer FPos = 0;
    Integer FSegmentStart = 0;
};

class TNUXFormatedText : public TObject {
    DECLARE_CLASS(TNUXFormatedText, TObject)
public:
    TNUXFormatedText(TFont* AFont, TNUXStyleLabel* AStyle) : FFont(AFont), FStyle(AStyle) {}

    // Fires OnChange.
    virtual void Changed();
    // Parses the text again and lays it out in the current bounds.
    virtual void Rebuild();
    // Lays the parts out in ABounds (only when they changed, unless forced).
    virtual void Calculate(const TRect& ABounds, bool AForce);

    // From the first view item's top to the last one's bottom, across the
    // bounds; empty without items.
    TRect GetContentRect() const;
    void Draw(TCanvas* ACanvas);
    // The link under P; empty when none.
    UnicodeString HitTestLink(const TPoint& P) const;

    const TRect& Bounds() const { return FBounds; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool AValue) { FEnabled = AValue; }
    TFont* Font() const { return FFont; }
    TNUXStyleLabel* Style() const { return FStyle; }
    const UnicodeString& Text() const { return FText; }
    void SetText(const UnicodeString& AValue) { FText = AValue; }
    TNUXFormatedTextPartList& Parts() { return FParts; }
    const TNUXFormatedTextViewInfo& ViewInfo() const { return FViewInfo; }
    TNotifyEvent OnChange;

private:
    void Layout(TCanvas* ACanvas);
    void PlacePart(TCanvas* ACanvas, TNUXFormatedTextPart* APart, const TSize& ASize);
    void AddItem(TNUXFormatedTextPart* APart, Integer AStart, Integer AEnd, const TSize& ASize);
    void NewLine(TCanvas* ACanvas);

    TRect FBounds;
    bool FEnabled = true;
    TFont* FFont;
    TNUXStyleLabel* FStyle;
    UnicodeString FText;
    TNUXFormatedTextViewInfo FViewInfo;
    TNUXFormatedTextPartList FParts;
    TPoint FPen;
};

class TNUXBBLabel : public TNUXPanel {
    DECLARE_CLASS(TNUXBBLabel, TNUXPanel)
public:
    static constexpr Integer WheelStep = 15;

    explicit TNUXBBLabel(TComponent* AOwner);
    ~TNUXBBLabel() override;
    void AfterConstruction() override;

    void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
    TCursor GetCursor(const TPoint& P) override;

    // Each "\n" (backslash, n) becomes a line break.
    const UnicodeString& Text() const { return FFormatedText->Text(); }
    void SetText(const UnicodeString& AValue);
    TNUXStyleLabel* StyleLabel() const { return FStyleLabel; }
    void SetStyleLabel(TNUXStyleLabel* AValue) { FStyleLabel->Assign(AValue); }
    TNUXStyleScrollBar* StyleScrollBar() const { return FScrollBar->Style(); }
    void SetStyleScrollBar(TNUXStyleScrollBar* AValue) { FScrollBar->SetStyle(AValue); }
    TNUXScrollBar* ScrollBar() const { return FScrollBar; }
    TNUXFormatedText* FormatedText() const { return FFormatedText; }
    // Vertical only: clamped to 0..content height - view height.
    const TPoint& ScrollOffset() const { return FScrollOffset; }
    void SetScrollOffset(TPoint AValue);
    // The client rectangle less borders, padding and 4 pixels, and less the
    // scroll bar while it shows.
    TRect ContentRect();

protected:
    bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, const TPoint& MousePos) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void Paint() override;
    void ResourceChanged() override;
    void CMEnabledChanged(TMessage& Message) override;
    void CMFontChanged(TMessage& Message) override;

private:
    TRect InnerRect();
    void Recalculate(bool AForce);
    void TextChanged(TObject*);
    void UpdateScrollBar();
    void Scrolled(TObject*, TScrollCode ScrollCode, Integer& ScrollPos);
    UnicodeString LinkAt(Integer X, Integer Y);

    TNUXFormatedText* FFormatedText = nullptr;
    TNUXScrollBar* FScrollBar = nullptr;
    TPoint FScrollOffset;
    TNUXStyleLabel* FStyleLabel = nullptr;
    bool FUpdatingScrollBar = false;
};

} // namespace v3
