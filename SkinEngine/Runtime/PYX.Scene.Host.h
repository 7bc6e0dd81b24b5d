#pragma once
// What skin windows ask of the skin runtime manager: its switches and
// settings, its scaling calculation, its shared controls and its list of skin
// forms. The manager installs its own host; until then the defaults hold
// (per-pixel semitransparency allowed, skins at the monitor's DPI, every
// setting at its default, no shared controls).
#include <vector>

#include "platform/rtl/System.h"

class TComponent;
class TFont;
class TNUXSkinImageSetImage;
class TPYXControl;
class TPYXForm;

class TPYXSceneHost {
public:
    virtual ~TPYXSceneHost() = default;

    // "AllowPerPixelTransparency".
    virtual bool AllowPerPixelTransparency() { return true; }
    // The blur settings of the skin theme.
    virtual bool BlurBehindEnabled() { return false; }
    virtual Byte BlurMaskSensitivity() { return 128; }
    // A Boolean setting of the manager ("DockEngineFormMagnet", ...).
    virtual bool SettingBool(const UnicodeString& AName, bool ADefault) { return ADefault; }
    // The alpha-blend percentage of faded forms (0..100).
    virtual Integer AlphaBlendPercentage() { return 100; }
    // Text in per cent of its size (100..500).
    virtual Integer TextScalingFactor() const { return 100; }
    // The font's height again at the text scaling factor; skin controls call
    // it as they build their fonts.
    void ApplyTextScalingFactor(TFont* AFont) const;
    // For a monitor DPI: the DPI the skin is laid out at and the content zoom
    // that stretches it to the monitor.
    virtual void CalculateScaling(Integer ADPI, Integer& ATargetDPI, Integer& ANumerator, Integer& ADenominator)
    {
        ATargetDPI = ADPI;
        ANumerator = ADenominator = 1;
    }

    // The skin theme's float arrow for a toolbar at the top or bottom
    // (AVertical) or at a side, at a DPI; nil without one.
    virtual TNUXSkinImageSetImage* FloatArrowImage(bool AVertical, Integer ADPI) { return nullptr; }

    // The shared (singleton) control a skin names by "link", looked up for
    // the skin window AOwner; none without a manager.
    virtual bool FindControlSingleton(const UnicodeString& AName, TComponent* AOwner, TPYXControl*& AControl)
    {
        AControl = nullptr;
        return false;
    }

    // Every skin form, in creation order; forms add and remove themselves.
    std::vector<TPYXForm*>& Forms() { return FForms; }

private:
    std::vector<TPYXForm*> FForms;
};

// The installed host, else one with the defaults.
TPYXSceneHost& PYXSceneHost();
// nil puts the defaults back; the caller keeps ownership. Answers the host
// installed before (nil for the defaults), for a caller that puts it back.
TPYXSceneHost* PYXSetSceneHost(TPYXSceneHost* AHost);

// The host's "FadingEffect": whether controls fade and slide.
bool PYXFadingEnabled();
