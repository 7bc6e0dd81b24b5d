#pragma once
// The static controls: a bevel (a frame or line in the style's border
// colours), a label (text with an optional contour or shadow, separator line
// or hyperlink) and a validation label (a label behind a status icon).
#include "Common/Common.Labels.h"
#include "version3/Controls/NUX.Controls.h"
#include "version3/NUX/NUX.SkinImage.h"
#include "version3/NUX/NUX.Styles.h"

namespace v3 {

using ::TNUXBevelBorderStyle;
using ::TNUXLabelEffect;
DECLARE_ENUM(TNUXValidationLabelIcon, vliSuccess, vliWarning, vliError, vliCriticalWarning)

class TNUXBevelStyle : public TNUXStyleBevel {
    DECLARE_CLASS(TNUXBevelStyle, TNUXStyleBevel)
public:
    using TNUXStyleBevel::TNUXStyleBevel;

    void Draw(HDC DC, const TRect& R);

    TNUXBorders Borders() const { return FBorders; }
    void SetBorders(TNUXBorders AValue);
    TNUXBevelBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TNUXBevelBorderStyle AValue);

protected:
    void DoAssign(TNUXStyle* ASource) override;

private:
    TNUXBorders FBorders{mLeft, mTop, mRight, mBottom};
    TNUXBevelBorderStyle FBorderStyle = bbs3D;
};

class TNUXBevel : public TNUXGraphicControl {
    DECLARE_CLASS(TNUXBevel, TNUXGraphicControl)
public:
    explicit TNUXBevel(TComponent* AOwner);
    ~TNUXBevel() override;
    void AfterConstruction() override;

    TNUXBevelStyle* Style() const { return FStyle; }
    void SetStyle(TNUXBevelStyle* AValue) { FStyle->Assign(AValue); }

protected:
    virtual TNUXBevelStyle* CreateStyle();
    bool GetTransparent() override { return true; }
    void Paint() override;

private:
    TNUXBevelStyle* FStyle = nullptr;
};

class TNUXLabelStyle : public TNUXStyleLabel {
    DECLARE_CLASS(TNUXLabelStyle, TNUXStyleLabel)
public:
    static constexpr Integer MaxEffectSize = LabelMaxEffectSize;

    using TNUXStyleLabel::TNUXStyleLabel;

    TNUXLabelEffect Effect() const { return FEffect; }
    void SetEffect(TNUXLabelEffect AValue);
    Integer EffectSize() const { return FEffectSize; }
    // Clamped to -MaxEffectSize..MaxEffectSize.
    void SetEffectSize(Integer AValue);
    // ShowLine and WordWrap exclude each other: setting one clears the other.
    bool ShowLine() const { return FShowLine; }
    void SetShowLine(bool AValue);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool AValue);

    TColor ColorHyperText() { return GetColor(0); }
    TColor ColorLine1() { return GetColor(1); }
    TColor ColorLine2() { return GetColor(2); }
    TColor ColorShadow() { return GetColor(3); }

protected:
    void DoAssign(TNUXStyle* ASource) override;

private:
    TNUXLabelEffect FEffect = sleNone;
    Integer FEffectSize = 1;
    bool FShowLine = false;
    bool FWordWrap = false;
};

// Not one with version 4's: a click here opens the URL after the click event.
class TNUXLabel : public TNUXGraphicControl {
    DECLARE_CLASS(TNUXLabel, TNUXGraphicControl)
public:
    explicit TNUXLabel(TComponent* AOwner);
    ~TNUXLabel() override;
    void AfterConstruction() override;

    // The click event, then the URL opens in the shell.
    void Click() override;
    void MouseEnter() override;
    void MouseLeave() override;

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment AValue);
    TNUXLabelStyle* Style() const { return FStyle; }
    void SetStyle(TNUXLabelStyle* AValue) { FStyle->Assign(AValue); }
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool AValue);
    const UnicodeString& URL() const { return FURL; }
    void SetURL(const UnicodeString& AValue);
    // The colour the caption is drawn in now.
    TColor TextColor();

protected:
    virtual TNUXLabelStyle* CreateStyle();
    virtual void CalculateSize(TSize& ASize);
    virtual void DrawBackground(TCanvas* ACanvas, TRect& R);
    virtual void DrawLine(TCanvas* ACanvas, const TRect& R);
    virtual void DrawText(TCanvas* ACanvas, const TRect& R, TColor AColor);
    // Shrinks R to leave room for the effect.
    virtual void DrawEffect(TCanvas* ACanvas, TRect& R);

    bool CanAutoSize(Integer& NewWidth, Integer& NewHeight) override;
    bool GetTransparent() override { return FTransparent; }
    void Paint() override;
    void CMTextChanged(TMessage& Message) override;

private:
    TAlignment FAlignment = taLeftJustify;
    TNUXLabelStyle* FStyle = nullptr;
    bool FTransparent = true;
    UnicodeString FURL;
};

// A label with a status icon, from the program's bitmap NUXVALIDATEGLYPHS.
class TNUXValidationLabel : public TNUXLabel {
    DECLARE_CLASS(TNUXValidationLabel, TNUXLabel)
public:
    explicit TNUXValidationLabel(TComponent* AOwner);
    ~TNUXValidationLabel() override;

    TNUXValidationLabelIcon Icon() const { return FIcon; }
    void SetIcon(TNUXValidationLabelIcon AValue);
    TNUXSkinImage* Image() const { return FImage; }

protected:
    void CalculateSize(TSize& ASize) override;
    // Also draws the icon and moves R's left edge past it.
    void DrawBackground(TCanvas* ACanvas, TRect& R) override;

private:
    TNUXValidationLabelIcon FIcon = vliWarning;
    TNUXSkinImage* FImage;
};

} // namespace v3
