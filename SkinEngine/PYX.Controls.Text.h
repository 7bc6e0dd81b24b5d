#pragma once
// Text displays: the text of a template and the "DisplayValue" pin, laid
// out lazily, cut with "…" when it does not fit and then given in full as
// the hint.
#include "SkinEngine/PYX.Controls.Displays.h"

// Registers TPYXTextDisplay for skin documents.
extern const TUnit PYXControlsTextUnit;

class TPYXCustomTextDisplay : public TPYXCustomDisplay {
    DECLARE_CLASS(TPYXCustomTextDisplay, TPYXCustomDisplay)
public:
    explicit TPYXCustomTextDisplay(TComponent* AOwner);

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
