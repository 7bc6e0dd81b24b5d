#pragma once
// Highlighters of the code editor: a scanner that cuts one line at a time
// into tokens, each with an attribute (colours and font style). What a line
// leaves open (a comment that goes on) is its range state, an integer the
// editor keeps per line and hands back when it scans the next one, so only
// lines whose state changes are scanned again after an edit. Highlighters
// are registered by language name.
#include <vector>

#include "platform/classes/Component.h"
#include "platform/vcl/Graphics.h"

using TCodeRange = Integer;

// How one kind of token looks. The name is also the name it is stored
// under. clNone colours take the editor's own.
class TCodeHighlighterAttributes : public TPersistent {
    DECLARE_CLASS(TCodeHighlighterAttributes, TPersistent)
public:
    explicit TCodeHighlighterAttributes(const UnicodeString& AName) : FName(AName) {}

    void Assign(TPersistent* Source) override;
    const UnicodeString& Name() const { return FName; }
    const UnicodeString& StorageName() const { return FName; }
    TColor Foreground() const { return FForeground; }
    void SetForeground(TColor Value);
    TColor Background() const { return FBackground; }
    void SetBackground(TColor Value);
    TFontStyles Style() const { return FStyle; }
    void SetStyle(TFontStyles Value);
    // Colour and style at once, with one change event.
    void Set(TColor AForeground, TFontStyles AStyle);

    TNotifyEvent OnChange;

private:
    void Changed();

    UnicodeString FName;
    TColor FForeground = clNone;
    TColor FBackground = clNone;
    TFontStyles FStyle;
};

class TCodeHighlighter : public TComponent {
    DECLARE_CLASS(TCodeHighlighter, TComponent)
public:
    explicit TCodeHighlighter(TComponent* AOwner);
    ~TCodeHighlighter() override;

    virtual UnicodeString LanguageName() const { return {}; }
    virtual UnicodeString FriendlyLanguageName() const { return LanguageName(); }
    virtual UnicodeString SampleSource() const { return {}; }

    Integer AttributeCount() const { return Integer(FAttributes.size()); }
    TCodeHighlighterAttributes* Attribute(Integer AIndex) const { return FAttributes.at(size_t(AIndex)); }
    // By storage name, ignoring case; nil when none.
    TCodeHighlighterAttributes* FindAttribute(const UnicodeString& AName) const;
    // The attribute that serves a general role (comment, identifier, ...);
    // nil when the highlighter has none for it.
    enum TDefaultAttribute { daComment, daIdentifier, daKeyword, daString, daWhitespace, daSymbol };
    virtual TCodeHighlighterAttributes* GetDefaultAttribute(TDefaultAttribute AIndex) const;

    // Scanning: the state before the line, the line, then one token after
    // the other until the end of the line.
    virtual TCodeRange GetRange() const { return 0; }
    virtual void SetRange(TCodeRange Value) { (void)Value; }
    virtual void ResetRange() {}
    // Takes the line and scans its first token.
    virtual void SetLine(const UnicodeString& ALine, Integer ALineNumber);
    virtual void Next() = 0;
    // True once the scanner stands past the line's end.
    virtual bool GetEol() const { return FTokenPos >= Integer(FLine.size()) && FRun > Integer(FLine.size()); }
    virtual Integer GetTokenKind() const = 0;
    virtual TCodeHighlighterAttributes* GetTokenAttribute() const = 0;
    UnicodeString GetToken() const;
    Integer GetTokenPos() const { return FTokenPos; }
    virtual bool IsIdentChar(char16_t C) const;

    // Editors that show this highlighter repaint when an attribute changes.
    void AddChangeListener(const TNotifyEvent& AListener);
    void RemoveChangeListener(const TNotifyEvent& AListener);

protected:
    // Owned from then on; its changes are announced.
    TCodeHighlighterAttributes* AddAttribute(TCodeHighlighterAttributes* AAttribute);
    // Announces a change of the look to the editors.
    void DefHighlightChange(TObject* Sender);
    // The character at I; 0 from the end of the line on.
    char16_t At(Integer I) const { return I >= 0 && I < Integer(FLine.size()) ? FLine[size_t(I)] : char16_t(0); }

    UnicodeString FLine;
    Integer FRun = 0;      // where the next token starts
    Integer FTokenPos = 0; // where the current token starts
    Integer FLineNumber = 0;

private:
    std::vector<TCodeHighlighterAttributes*> FAttributes;
    std::vector<TNotifyEvent> FListeners;
};

// Registered by language name: a later class of the same name replaces the
// earlier one. The class must be creatable by its metaclass.
void RegisterCodeHighlighter(TClass AClass);
// In the order registered.
std::vector<TClass> CodeHighlighters();
// Nil when no highlighter of that language (ignoring case) is registered.
TClass FindCodeHighlighter(const UnicodeString& ALanguageName);
