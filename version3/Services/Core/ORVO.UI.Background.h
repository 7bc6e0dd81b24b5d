#pragma once
// The common look of ORVO3SE's dialogs: a header picture with the dialog's
// caption, a content area with a light vertical gradient, an optional menu
// strip on the left and a footer strip for the buttons. Colours, font and
// picture come from the program's "DLG_MAP" and "DLG_MAP_INFO" resources,
// which all backgrounds share; the picture is drawn unscaled.
#include "Common/Common.DialogBackground.h"
#include "platform/classes/Units.h"
#include "platform/vcl/Graphics.h"
#include "version3/Controls/NUX.Controls.h"
#include "version3/NUX/NUX.INI.h"
#include "version3/NUX/NUX.SkinImage.h"

namespace v3 {

// Frees the shared dialog resources at shutdown.
extern const TUnit ORVOUIBackgroundUnit;

inline constexpr Integer DialogMargin = 10, DialogFooterHeight = 42;

class TORVODialogResources : public TObject {
    DECLARE_CLASS(TORVODialogResources, TObject)
public:
    TORVODialogResources();
    ~TORVODialogResources() override;

    // The first reference loads the resources (a missing one raises and
    // leaves them unloaded), the last one unloads them.
    void AddRef();
    void Release();

    // Shrunk by the margin on every side, then by the header picture's height
    // and the footer.
    void AdjustClientRect(TRect& R, bool AShowCaption, bool AShowFooter) const;
    void Draw(TCanvas* ACanvas, TRect R, Integer AMenuAreaWidth, bool AShowFooter, bool AShowCaption,
              const UnicodeString& ACaption);

    TColor BackgroundColor() const { return FColors.Background; }
    TColor ContentColor() const { return FColors.Content; }
    TColor ContentSeparator() const { return FColors.ContentSeparator; }
    TColor MenuAreaColor() const { return FColors.MenuArea; }
    TColor MenuAreaSeparator() const { return FColors.MenuAreaSeparator; }
    TColor ShadowColor() const { return FColors.Shadow; }
    TFont* CaptionFont() const { return FCaptionFont; }
    const TRect& CaptionMargins() const { return FCaptionMargins; }
    // Nil while unloaded.
    TNUXSkinImage* Picture() const { return FPicture; }
    Integer UseCount() const { return FUseCount; }
    bool Loaded() const { return FLoaded; }

private:
    void Load();
    void Unload();
    Integer PictureHeight() const { return FPicture ? FPicture->Height() : 0; }
    void DrawHeader(TCanvas* ACanvas, const TRect& R, const UnicodeString& ACaption);
    void DrawFooter(HDC DC, const TRect& R);
    void DrawContent(HDC DC, const TRect& R);

    TDialogColors FColors;
    TFont* FCaptionFont;
    TRect FCaptionMargins;
    TNUXSkinImage* FPicture = nullptr;
    TNUXIniFile* FInfo;
    Integer FUseCount = 0;
    bool FLoaded = false;
};

// The shared instance, created on first use.
TORVODialogResources* DialogResources();

class TORVOBackground : public TNUXContainer {
    DECLARE_CLASS(TORVOBackground, TNUXContainer)
public:
    explicit TORVOBackground(TComponent* AOwner);
    ~TORVOBackground() override;

    const UnicodeString& Caption() const { return FCaption; }
    void SetCaption(const UnicodeString& AValue);
    Integer MenuAreaWidth() const { return FMenuAreaWidth; }
    void SetMenuAreaWidth(Integer AValue);
    bool ShowCaption() const { return FShowCaption; }
    void SetShowCaption(bool AValue);
    bool ShowFooter() const { return FShowFooter; }
    void SetShowFooter(bool AValue);

protected:
    void AdjustClientRect(TRect& Rect) override;
    void Paint() override;

private:
    UnicodeString FCaption;
    Integer FMenuAreaWidth = 0;
    bool FShowCaption = true;
    bool FShowFooter = true;
};

} // namespace v3
