#pragma once
// Text displays: the text of a template and the "DisplayValue" pin, laid
// out lazily, cut with "…" when it does not fit and then given in full as
// the hint. The formatted display lays BB-code text out with links, word
// wrap and a size that follows the text.
#include "NUX/Graphics/NUX.Graphics.FormattedText.h"
#include "SkinEngine/Controls/PYX.Controls.Displays.h"

// Registers TPYXTextDisplay and TPYXTextDisplayEx for skin documents.
extern const TUnit PYXControlsTextUnit;

class TPYXCustomTextDisplay : public TPYXCustomDisplay {
    DECLARE_CLASS(TPYXCustomTextDisplay, TPYXCustomDisplay)
public:
    explicit TPYXCustomTextDisplay(TComponent* AOwner);

    using TPYXCustomDisplay::ResourceChanged;
    void ResourceChanged(TObject* AResource) override;
    void DoResize(Integer AChanges) override;
    void GetHint(UnicodeString& AHint) override;
    void DrawContent(TCanvas* ACanvas) override;
    void LocalizationChanged() override;
    bool HitTestPixel(const TPYXHitTestInfo& AHitTest) override;
    void MouseEnter() override;
    void DisplayValueChanged() override;

    virtual void DisplayParamsChanged() { FDisplayParamsDirty = true; }
    virtual void CalculateDisplayParams(TCanvas* ACanvas, const UnicodeString& AText) = 0;
    virtual UnicodeString GetHintForTruncatedText();
    // A point in client coordinates.
    virtual bool HitTestText(const TPoint& P) = 0;

    // The template alone when fixed, else the pin's text formatted by it.
    UnicodeString DisplayText();
    // Lays the text out again when something changed; on the screen canvas
    // without ACanvas.
    void UpdateDisplayParams(TCanvas* ACanvas);
    bool DisplayTextTruncated() const { return FDisplayTextTruncated; }

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment AValue);
    bool HitTestByText() const { return FHitTestByText; }
    void SetHitTestByText(bool AValue) { FHitTestByText = AValue; }
    const UnicodeString& Template() const { return FTemplate; }
    // Without "%" the template is the whole text.
    void SetTemplate(const UnicodeString& AValue);

protected:
    bool FDisplayTextTruncated = false;

private:
    TAlignment FAlignment = taLeftJustify;
    bool FDisplayParamsDirty = true;
    bool FHitTestByText = false;
    UnicodeString FTemplate;
    bool FTemplateIsFixed = false;
};

class TPYXTextDisplay : public TPYXCustomTextDisplay {
    DECLARE_CLASS(TPYXTextDisplay, TPYXCustomTextDisplay)
public:
    using TPYXCustomTextDisplay::TPYXCustomTextDisplay;
    void DrawContent(TCanvas* ACanvas) override;
    bool HitTestPixel(const TPYXHitTestInfo& AHitTest) override;
    void CalculateDisplayParams(TCanvas* ACanvas, const UnicodeString& AText) override;
    bool HitTestText(const TPoint& P) override;

    const TRect& DisplayBounds() const { return FDisplayBounds; }
    // As drawn, with "…" when cut.
    const UnicodeString& ShownText() const { return FDisplayText; }

private:
    TRect FDisplayBounds{};
    UnicodeString FDisplayText;
};

class TPYXTextDisplayEx;

// Runs take the display's font colour; links the hyperlink colour when the
// display has one.
class TPYXTextDisplayFormattedText : public TNUXFormatedText {
    DECLARE_CLASS(TPYXTextDisplayFormattedText, TNUXFormatedText)
public:
    TPYXTextDisplayFormattedText(TPYXTextDisplayEx* AOwner, TFont* AFont);
    TColor GetRunDefaultColor(const TNUXFormatedTextRun* ARun) const override;

private:
    TPYXTextDisplayEx* FOwner;
};

class TPYXTextDisplayEx : public TPYXCustomTextDisplay {
    DECLARE_CLASS(TPYXTextDisplayEx, TPYXCustomTextDisplay)
public:
    explicit TPYXTextDisplayEx(TComponent* AOwner);
    ~TPYXTextDisplayEx() override;

    // An auto-sized dimension is the text's extent plus the content
    // offsets, never below the skin frame.
    TPYXConstraints GetConstraints() override;
    // A link under the cursor opens; any other click runs the action.
    void Click() override;
    void Changed(TPYXControlChanges AChanges) override;
    void DrawContent(TCanvas* ACanvas) override;
    void MouseMove(TShiftState AShift, Integer X, Integer Y) override;
    void DisplayValueChanged() override;
    void DisplayParamsChanged() override;
    void CalculateDisplayParams(TCanvas* ACanvas, const UnicodeString& AText) override;
    UnicodeString GetHintForTruncatedText() override;
    bool HitTestText(const TPoint& P) override;

    // The link under a client point; false when there is none.
    bool LinkAt(const TPoint& P, UnicodeString& ALink);
    TNUXFormatedText* FormattedText() const { return FFormattedText; }

    TPYXContentSizes AutoSize() const { return FAutoSize; }
    void SetAutoSize(TPYXContentSizes AValue);
    // Not set (the default colour value): links take the font's colour.
    TNUXResourceColor* FontColorForHyperlinks() const { return FFontColorForHyperlinks; }
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool AValue);

private:
    // The place info's auto-sized dimensions take the constraints' values.
    void ApplyAutoSize();
    // The row of the first U+200B goes to the middle of a scrolling parent.
    void ScrollAnchorIntoView();

    TPYXContentSizes FAutoSize;
    bool FCalculating = false;
    TFont* FLayoutFont;
    TNUXResourceColor* FFontColorForHyperlinks;
    TNUXFormatedText* FFormattedText;
    bool FWordWrap = false;
};
