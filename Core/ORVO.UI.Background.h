#pragma once
// The common look of the program's dialogs: a header picture with the
// caption, a content fill, a footer strip for the buttons and an optional
// menu area on the left. All backgrounds share one set of resources.
#include "Common/Common.DialogBackground.h"
#include "NUX/Base/NUX.FileFormats.INI.h"
#include "NUX/Graphics/NUX.Graphics.SkinImageSet.h"
#include "NUX/UI/NUX.UI.BaseControls.h"
#include "platform/classes/Units.h"
#include "platform/vcl/Graphics.h"

// Frees the shared dialog resources at shutdown.
extern const TUnit ORVOUIBackgroundUnit;

class TORVODialogResources : public TObject {
    DECLARE_CLASS(TORVODialogResources, TObject)
public:
    TORVODialogResources();
    ~TORVODialogResources() override;

    // The first reference loads the resources, the last one unloads them.
    void ReferenceAdd();
    void ReferenceRemove();

    Integer ScaleValue(Integer V) const;
    Integer FooterHeight() const { return ScaleValue(42); }
    void AdjustClientRect(TRect& R, bool HasCaption, bool HasFooter) const;
    void Draw(TCanvas* Canvas, TRect R, Integer MenuAreaWidth, bool HasFooter, bool HasCaption,
              const UnicodeString& Caption);

    Integer TargetDPI() const { return FTargetDPI; }
    void SetTargetDPI(Integer Value);

    TColor BackgroundColor() const { return FColors.Background; }
    TFont* CaptionFont() const { return FCaptionFont; }
    TColor ContentColor() const { return FColors.Content; }
    TColor ContentSeparator() const { return FColors.ContentSeparator; }
    TNUXSkinImage* Image() const { return FImage; }
    TNUXSkinImageSet* Map() const { return FMap; }
    TColor MenuAreaColor() const { return FColors.MenuArea; }
    TColor MenuAreaSeparator() const { return FColors.MenuAreaSeparator; }
    Integer ReferenceCount() const { return FReferenceCount; }
    bool ResourceInitialized() const { return FResourceInitialized; }
    TColor ShadowColor() const { return FColors.Shadow; }

protected:
    virtual void LoadResources();
    virtual void UnloadResources();
    virtual void DrawHeader(TCanvas* Canvas, const TRect& R, const UnicodeString& Caption);
    virtual void DrawFooter(TCanvas* Canvas, const TRect& R);

private:
    Integer ImageHeight() const { return FImage ? FImage->Height() : 0; }

    TDialogColors FColors;
    TFont* FCaptionFont;
    TNUXSkinImage* FImage = nullptr;
    TNUXSkinImageSet* FMap = nullptr;
    TNUXIniFile* FMapInfo;
    Integer FReferenceCount = 0;
    bool FResourceInitialized = false;
    Integer FTargetDPI = 0;
};

// The shared instance, created on first use.
TORVODialogResources* DialogResources();

class TORVOBackground : public TNUXContainer {
    DECLARE_CLASS(TORVOBackground, TNUXContainer)
public:
    explicit TORVOBackground(TComponent* AOwner);
    ~TORVOBackground() override;

    // The shared resources switched to this control's DPI.
    TORVODialogResources* Resources() const;
    TRect ContentBounds();

    const UnicodeString& Caption() const { return FCaption; }
    void SetCaption(const UnicodeString& Value);
    Integer MenuAreaWidth() const { return FMenuAreaWidth; }
    void SetMenuAreaWidth(Integer Value);
    bool ShowCaption() const { return FShowCaption; }
    void SetShowCaption(bool Value);
    bool ShowFooter() const { return FShowFooter; }
    void SetShowFooter(bool Value);

protected:
    void AdjustClientRect(TRect& Rect) override;
    void Paint() override;
    void SetTargetDPI(Integer AValue) override;

private:
    UnicodeString FCaption;
    Integer FMenuAreaWidth = 0;
    bool FShowCaption = true;
    bool FShowFooter = true;
};
