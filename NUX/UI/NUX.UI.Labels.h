#pragma once
// Windowless text and decoration controls of dialogs: the styled label (with
// contour or shadow, an optional separator line and an optional hyperlink),
// the label with a status icon, and the framed bevel line or box.
#include "Common/Common.Labels.h"
#include "NUX/UI/NUX.UI.BaseControls.h"
#include "NUX/UI/NUX.UI.Styles.h"

// The ordinal is the icon's frame index.
DECLARE_ENUM(TNUXValidationLabelIcon, vliSuccess, vliWarning, vliError, vliCriticalWarning, vliInformation)

// --- Bevel -------------------------------------------------------------------------------

class TNUXStyleBevel : public TNUXStyle {
    DECLARE_CLASS(TNUXStyleBevel, TNUXStyle)
public:
    explicit TNUXStyleBevel(TPersistent* AOwner) : TNUXStyle(AOwner) {}

    void Draw(TCanvas* ACanvas, const TRect& R);

    TNUXResourceColor* ColorBorder1() { return GetColor(0); }
    TNUXResourceColor* ColorBorder2() { return GetColor(1); }
    TNUXBorders Borders() const { return FBorders; }
    void SetBorders(TNUXBorders AValue);
    TNUXBevelBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TNUXBevelBorderStyle AValue);

protected:
    void DoAssign(TPersistent* Source) override;
    void InitializeResources() override;

private:
    TNUXBorders FBorders{mLeft, mTop, mRight, mBottom};
    TNUXBevelBorderStyle FBorderStyle = bbs3D;
};

class TNUXBevel : public TNUXGraphicControl {
    DECLARE_CLASS(TNUXBevel, TNUXGraphicControl)
public:
    explicit TNUXBevel(TComponent* AOwner);
    ~TNUXBevel() override;

    TNUXStyleBevel* Style() const { return FStyle; }
    void SetStyle(TNUXStyleBevel* AValue) { FStyle->Assign(AValue); }

protected:
    bool GetTransparent() override { return true; }
    void Paint() override;
    void SetTargetDPI(Integer AValue) override { FStyle->SetTargetDPI(AValue); }

private:
    TNUXStyleBevel* FStyle;
};

// --- Label -------------------------------------------------------------------------------

class TNUXStyleLabel : public TNUXStyle {
    DECLARE_CLASS(TNUXStyleLabel, TNUXStyle)
public:
    explicit TNUXStyleLabel(TPersistent* AOwner) : TNUXStyle(AOwner) {}

    TColor GetTextColor(bool AEnabled);

    TNUXResourceColor* ColorContent() { return GetColor(0); }
    TNUXResourceColor* ColorHyperlink() { return GetColor(1); }
    TNUXResourceColor* ColorLine1() { return GetColor(2); }
    TNUXResourceColor* ColorLine2() { return GetColor(3); }
    TNUXResourceColor* ColorShadow() { return GetColor(4); }
    TNUXResourceColor* ColorText() { return GetColor(5); }
    TNUXResourceColor* ColorTextDisabled() { return GetColor(6); }
    TNUXLabelEffect Effect() const { return FEffect; }
    void SetEffect(TNUXLabelEffect AValue);
    // Kept within -10..10.
    Integer EffectSize() const { return FEffectSize; }
    void SetEffectSize(Integer AValue);
    // ShowLine and WordWrap exclude each other.
    bool ShowLine() const { return FShowLine; }
    void SetShowLine(bool AValue);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool AValue);

protected:
    void DoAssign(TPersistent* Source) override;
    void InitializeResources() override;

private:
    TNUXLabelEffect FEffect = sleNone;
    Integer FEffectSize = 1;
    bool FShowLine = false;
    bool FWordWrap = false;
};

// Not one with version 3's: a click here opens the URL only without an action or OnClick.
class TNUXLabel : public TNUXGraphicControl {
    DECLARE_CLASS(TNUXLabel, TNUXGraphicControl)
public:
    explicit TNUXLabel(TComponent* AOwner);
    ~TNUXLabel() override;
    void AfterConstruction() override;

    // Opens the URL when neither an action nor OnClick is there.
    void Click() override;
    TCursor GetCursor(const TPoint& P) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void ResourceChanged(TNUXResource* AResource) override;

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment AValue);
    TVerticalAlignment AlignmentVert() const { return FAlignmentVert; }
    void SetAlignmentVert(TVerticalAlignment AValue);
    TNUXStyleLabel* Style() const { return FStyle; }
    void SetStyle(TNUXStyleLabel* AValue) { FStyle->Assign(AValue); }
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool AValue);
    const UnicodeString& URL() const { return FURL; }
    void SetURL(const UnicodeString& AValue);
    // A URL outside design mode.
    bool IsURLActive() const;
    const TRect& TextRect() const { return FTextRect; }
    const TRect& LineRect() const { return FLineRect; }

protected:
    virtual TNUXStyleLabel* CreateStyle();
    virtual void CalculateTextSize(Integer AMaxWidth, TSize& ASize);
    virtual void CalculateTextRect(const TRect& R);
    virtual void DrawBackground(TCanvas* ACanvas);
    virtual void DrawLine(TCanvas* ACanvas);
    virtual void DrawText(TCanvas* ACanvas, const TRect& R, TColor AColor);
    // The shadow or contour; R becomes where the text itself goes.
    virtual void DrawTextEffects(TCanvas* ACanvas, TRect& R);

    bool CanAutoSize(Integer& NewWidth, Integer& NewHeight) override;
    bool GetTransparent() override { return FTransparent; }
    void Paint() override;
    void Resize() override;
    void SetTargetDPI(Integer AValue) override;
    void CMFontChanged(TMessage& Message) override;
    void CMHitTest(TMessage& Message) override;
    void CMTextChanged(TMessage& Message) override;

    // Text rectangle and, with AutoSize, the size.
    void TextChanged();
    // Twice the effect size when there is an effect.
    Integer EffectMargin() const;
    // The flags of a wrapped text's measure and drawing.
    UINT WrapFlags() const;

    TNUXStyleLabel* FStyle = nullptr;

private:
    TAlignment FAlignment = taLeftJustify;
    TVerticalAlignment FAlignmentVert = taVerticalCenter;
    TRect FLineRect;
    TRect FTextRect;
    bool FTransparent = true;
    UnicodeString FURL;
};

class TNUXValidationLabelStyle : public TNUXStyleLabel {
    DECLARE_CLASS(TNUXValidationLabelStyle, TNUXStyleLabel)
public:
    explicit TNUXValidationLabelStyle(TPersistent* AOwner) : TNUXStyleLabel(AOwner) {}
    // One frame per TNUXValidationLabelIcon.
    TNUXResourceTexture* Icons() { return GetTexture(0); }

protected:
    void InitializeResources() override;
};

class TNUXValidationLabel : public TNUXLabel {
    DECLARE_CLASS(TNUXValidationLabel, TNUXLabel)
public:
    explicit TNUXValidationLabel(TComponent* AOwner);
    void AfterConstruction() override;

    TNUXValidationLabelIcon Icon() const { return FIcon; }
    void SetIcon(TNUXValidationLabelIcon AValue);
    TNUXValidationLabelStyle* Style() const { return static_cast<TNUXValidationLabelStyle*>(FStyle); }

protected:
    TNUXStyleLabel* CreateStyle() override;
    void CalculateTextSize(Integer AMaxWidth, TSize& ASize) override;
    void CalculateTextRect(const TRect& R) override;
    void DrawBackground(TCanvas* ACanvas) override;

private:
    // The icon's width and the gap after it.
    Integer IconIndent();

    TNUXValidationLabelIcon FIcon = vliWarning;
};
