#pragma once
// The highlighter of the Pascal-like script language: keywords, comments in
// braces, "(* *)" (both may run over several lines) and "//", strings with
// "#" character codes, numbers (also "$" hexadecimal) and symbols.
#include <span>
#include <string_view>

#include "platform/codeedit/CodeHighlighter.h"

// The language's keywords, in lower case and alphabetical order.
std::span<const std::u16string_view> PascalKeywords();

enum TPascalTokenKind { pasNull, pasSpace, pasIdentifier, pasKey, pasComment, pasString, pasNumber, pasSymbol };

class TPascalHighlighter : public TCodeHighlighter {
    DECLARE_CLASS(TPascalHighlighter, TCodeHighlighter)
public:
    // What a line may leave open for the next.
    enum TRangeState : TCodeRange { rsUnknown = 0, rsBraceComment = 1, rsAnsiComment = 2 };

    explicit TPascalHighlighter(TComponent* AOwner);

    UnicodeString LanguageName() const override { return u"ObjectPascal"; }
    UnicodeString FriendlyLanguageName() const override { return u"Object Pascal"; }
    UnicodeString SampleSource() const override;
    TCodeHighlighterAttributes* GetDefaultAttribute(TDefaultAttribute AIndex) const override;

    TCodeRange GetRange() const override { return FRange; }
    void SetRange(TCodeRange Value) override { FRange = Value; }
    void ResetRange() override { FRange = rsUnknown; }
    void Next() override;
    Integer GetTokenKind() const override { return FTokenKind; }
    TCodeHighlighterAttributes* GetTokenAttribute() const override;

    TCodeHighlighterAttributes* CommentAttri;
    TCodeHighlighterAttributes* IdentifierAttri;
    TCodeHighlighterAttributes* KeyAttri;
    TCodeHighlighterAttributes* NumberAttri;
    TCodeHighlighterAttributes* SpaceAttri;
    TCodeHighlighterAttributes* StringAttri;
    TCodeHighlighterAttributes* SymbolAttri;

private:
    // Runs a comment to its end (or the line's), keeping the range open
    // while it is not closed.
    void ScanBraceComment();
    void ScanAnsiComment();

    TCodeRange FRange = rsUnknown;
    TPascalTokenKind FTokenKind = pasNull;
};
