#pragma once
// The decorative windowless controls: the label (bevel or gradient header,
// text shadow, word wrap, a link opened by the shell), the bevel and the
// form header band.
#include <memory>

#include "version2/Toolkit/DrelvoCtrls.h"

namespace v2 {

DECLARE_ENUM(TDrelvoBevelStyle, mbsRound, mbsRect, mbsLine, mbsNone, mbs3D)

// A text shadow: drawn ShadowSize pixels right and down (0: none).
class TDrelvoShadowInfo : public TPersistent {
    DECLARE_CLASS(TDrelvoShadowInfo, TPersistent)
public:
    TColor ShadowColor() const { return FShadowColor; }
    void SetShadowColor(TColor AValue);
    Integer ShadowFontSize() const { return FShadowFontSize; }
    void SetShadowFontSize(Integer AValue);
    Integer ShadowSize() const { return FShadowSize; }
    void SetShadowSize(Integer AValue);
    TFontStyles ShadowStyle() const { return FShadowStyle; }
    void SetShadowStyle(TFontStyles AValue);
    // Called after every change.
    TNotifyEvent OnChange;

private:
    void Changed();

    TColor FShadowColor = TColor(0x808080);
    Integer FShadowFontSize = 8;
    Integer FShadowSize = 0;
    TFontStyles FShadowStyle;
};

class TDrelvoLabel : public TDrelvoCustomControl {
    DECLARE_CLASS(TDrelvoLabel, TDrelvoCustomControl)
public:
    // 75 x 15.
    explicit TDrelvoLabel(TComponent* AOwner);
    ~TDrelvoLabel() override;

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment AValue);
    TDrelvoBevelStyle Bevel() const { return FBevel; }
    void SetBevel(TDrelvoBevelStyle AValue);
    TDrelvoHeaderInfo* Header() const { return FHeader.get(); }
    void SetHeader(TDrelvoHeaderInfo* AValue) { FHeader->Assign(AValue); }
    TDrelvoShadowInfo* ShadowInfo() const { return FShadowInfo.get(); }
    void SetShadowInfo(TDrelvoShadowInfo* AValue);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool AValue);
    // An 18-pixel gradient band behind a bold centred caption.
    bool UseHeader() const { return FUseHeader; }
    void SetUseHeader(bool AValue);
    // The band's colours from Header rather than from the theme.
    bool UseOwnerHeader() const { return FUseOwnerHeader; }
    void SetUseOwnerHeader(bool AValue);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool AValue);
    // Opened by the shell on a click; blue text while hovered.
    const UnicodeString& URL() const { return FURL; }
    void SetURL(const UnicodeString& AValue);

    bool IsTransparent() override { return FTransparent && !FUseHeader; }
    // OnClick, then the link.
    void Click() override;
    void TrackedMouseEnter() override;
    void TrackedMouseLeave() override;

protected:
    void Paint() override;

private:
    void PartChanged(TObject* Sender) { Invalidate(); }
    void HeaderChanged(TObject* Sender, TColor AValue) { Invalidate(); }
    void PaintHeader(HDC DC, const TRect& R);
    // The caption in R with the label's format.
    void PaintText(HDC DC, const TRect& R);

    TAlignment FAlignment = taLeftJustify;
    TDrelvoBevelStyle FBevel = mbsNone;
    std::unique_ptr<TDrelvoHeaderInfo> FHeader;
    std::unique_ptr<TDrelvoShadowInfo> FShadowInfo;
    bool FTransparent = false;
    bool FUseHeader = false;
    bool FUseOwnerHeader = false;
    bool FWordWrap = false;
    UnicodeString FURL;
    // The font colour to give back when the mouse leaves a link.
    TColor FColorBeforeHover = clNone;
};

class TDrelvoRoundBevel : public TDrelvoCustom {
    DECLARE_CLASS(TDrelvoRoundBevel, TDrelvoCustom)
public:
    // Color clDrelvoDefault: the theme's border colour.
    explicit TDrelvoRoundBevel(TComponent* AOwner);

    TDrelvoBevelStyle Style() const { return FStyle; }
    void SetStyle(TDrelvoBevelStyle AValue);
    TColor Color2() const { return FColor2; }
    void SetColor2(TColor AValue);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool AValue);

    bool IsTransparent() override;

protected:
    void Paint() override;

private:
    TDrelvoBevelStyle FStyle = mbsRound;
    TColor FColor2 = TColor(0xF0FBFF);
    bool FTransparent = false;
};

// A theme-drawn caption band, as high as the theme's element 5.
class TDrelvoFormHeader : public TDrelvoCustom {
    DECLARE_CLASS(TDrelvoFormHeader, TDrelvoCustom)
public:
    using TDrelvoCustom::TDrelvoCustom;
    void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;

protected:
    void Paint() override;
};

} // namespace v2
