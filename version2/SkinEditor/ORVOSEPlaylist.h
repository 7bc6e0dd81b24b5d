#pragma once
// The playlist view on the design desktop: a fixed sample of a group header
// and four tracks drawn with every font, colour and picture of the skin's
// [Playlist] section.
#include <array>
#include <memory>

#include "version2/SkinEditor/ORVOPlayerTypes.h"
#include "version2/SkinEditor/ORVO2SkinElements.h"
#include "version2/SkinEditor/ORVOSEControls.h"

namespace v2 {

enum TORVOSEPlaylistFont : Byte { pfMainNormal, pfMainSelected, pfMainPlayed, pfSubNormal, pfSubSelected, pfSubPlayed, pfHeader };

// Stored in [Playlist] whatever the element is named.
class TORVOSEPlaylist : public TORVOSEControl, public virtual IORVO2SkinAdapter {
    DECLARE_CLASS(TORVOSEPlaylist, TORVOSEControl)
public:
    explicit TORVOSEPlaylist(TComponent* AOwner);
    ~TORVOSEPlaylist() override;

    TORVOSEColorHolder Background, Selected, Played, DeadLink;
    TORVOSEColorHolder Overlay{TColor(0xFFFFFF)};
    Integer OverlayAlpha = 200;
    Integer SelectionAlpha = 0;
    TFont* Font(TORVOSEPlaylistFont AFont) const { return FFonts[AFont]; }
    TORVOSkinBmp32* SwitchOn() const { return FSwitchOn; }
    TORVOSkinBmp32* SwitchOff() const { return FSwitchOff; }
    TORVOSkinBmp32* RatingStars() const { return FRating; }
    TORVOTexture* Wallpaper() const { return FWallpaper; }
    TORVORatingStars* SampleStars() const { return FStars.get(); }
    // The stars take the rating picture, or the built-in one for none, and
    // give it back.
    void RebuildStars();

    void GetProperties(IORVOSEPropertySink* ASink) override;
    void ApplyProperty(TORVOSEProperty* AProperty) override;
    void Save(IORVOSESaveHelper* AHelper) override;

    Integer GetLoadPass() override { return 2; }
    void LoadFromSkin(IORVOSkinPackageInfo* ASettings) override;
    void AttachParent(TWinControl*) override {}

protected:
    void Paint() override;

private:
    void DrawTrack(TRect ARow, Integer ANumber, TFont* AMainFont, TFont* ASubFont, TColor ARowColor,
                   TORVOSkinBmp32* ASwitch, bool AMissing);
    void DrawLine(const UnicodeString& AText, const TRect& ARect, TFont* AFont, TColor AColor, UINT AFormat);

    std::array<TFont*, 7> FFonts{};
    TORVOSkinBmp32* FSwitchOn;
    TORVOSkinBmp32* FSwitchOff;
    TORVOSkinBmp32* FRating;
    TORVOTexture* FWallpaper;
    std::unique_ptr<TORVORatingStars> FStars;
};

} // namespace v2
