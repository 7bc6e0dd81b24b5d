#pragma once
// The kinds of skin control a designer drops onto a form: which control
// class each creates, the glyph the palette shows and how a new control is
// pre-set (a sample texture, a size, links to the preview's providers) so
// that it is visible and useful at once. Infos are stateless: one instance
// per class stands for the class, and the palette holds them by that.
#include <vector>

#include "NUX/Graphics/NUX.Graphics.SkinImage.h"
#include "SkinEngine/Controls/PYX.Controls.h"

class TORVOSEComponentInfo {
public:
    virtual ~TORVOSEComponentInfo() = default;

    virtual TClass GetControlClass() const = 0;
    // The defaults of a new control.
    virtual void InitializeControl(TPYXControl* AControl) const = 0;
    // The palette glyph; the base loads "PALETTEBAR_GLYPH_DEFAULT".
    virtual void AssignGlyph(TNUXSkinImage* AGlyph) const;
    // No entry has an icon of its own.
    virtual HICON GetIcon() const { return 0; }

    // A new control at APosition inside AParent, owned by the running skin's
    // owner (when a runtime is set) and held by its parent; the caller names
    // and selects it.
    TPYXControl* CreateControl(TPYXCustomVisualItem* AParent, const TPoint& APosition) const;
    // The control class's name, "TPYXButton".
    UnicodeString GetHint() const;
};

// An info class: its one instance.
using TORVOSEComponentInfoClass = const TORVOSEComponentInfo*;

#define ORVOSE_COMPONENT_INFO(AName)                                                                                  \
public:                                                                                                               \
    static TORVOSEComponentInfoClass Class()                                                                          \
    {                                                                                                                 \
        static const AName instance;                                                                                  \
        return &instance;                                                                                             \
    }                                                                                                                 \
    TClass GetControlClass() const override;                                                                          \
    void InitializeControl(TPYXControl* AControl) const override;                                                     \
    void AssignGlyph(TNUXSkinImage* AGlyph) const override;

class TORVOSEComponentButtonInfo : public TORVOSEComponentInfo {
    ORVOSE_COMPONENT_INFO(TORVOSEComponentButtonInfo)
};
class TORVOSEComponentPanelInfo : public TORVOSEComponentInfo {
    ORVOSE_COMPONENT_INFO(TORVOSEComponentPanelInfo)
};
class TORVOSEComponentRunningLineInfo : public TORVOSEComponentInfo {
    ORVOSE_COMPONENT_INFO(TORVOSEComponentRunningLineInfo)
};
class TORVOSEComponentSwitchInfo : public TORVOSEComponentInfo {
    ORVOSE_COMPONENT_INFO(TORVOSEComponentSwitchInfo)
};
class TORVOSEComponentTextDisplayInfo : public TORVOSEComponentInfo {
    ORVOSE_COMPONENT_INFO(TORVOSEComponentTextDisplayInfo)
};
class TORVOSEComponentTextDisplayExInfo : public TORVOSEComponentTextDisplayInfo {
    ORVOSE_COMPONENT_INFO(TORVOSEComponentTextDisplayExInfo)
};
class TORVOSEComponentAnimatorInfo : public TORVOSEComponentInfo {
    ORVOSE_COMPONENT_INFO(TORVOSEComponentAnimatorInfo)
};
class TORVOSEComponentBlurredGlassInfo : public TORVOSEComponentInfo {
    ORVOSE_COMPONENT_INFO(TORVOSEComponentBlurredGlassInfo)
};
class TORVOSEComponentCoverArtInfo : public TORVOSEComponentInfo {
    ORVOSE_COMPONENT_INFO(TORVOSEComponentCoverArtInfo)
};
class TORVOSEComponentDigitsDisplayInfo : public TORVOSEComponentInfo {
    ORVOSE_COMPONENT_INFO(TORVOSEComponentDigitsDisplayInfo)
};
class TORVOSEComponentEQDisplayInfo : public TORVOSEComponentInfo {
    ORVOSE_COMPONENT_INFO(TORVOSEComponentEQDisplayInfo)
};
class TORVOSEComponentRatingInfo : public TORVOSEComponentInfo {
    ORVOSE_COMPONENT_INFO(TORVOSEComponentRatingInfo)
};
class TORVOSEComponentTimeDisplayInfo : public TORVOSEComponentDigitsDisplayInfo {
    ORVOSE_COMPONENT_INFO(TORVOSEComponentTimeDisplayInfo)
};
class TORVOSEComponentSpectrogramDisplayInfo : public TORVOSEComponentInfo {
    ORVOSE_COMPONENT_INFO(TORVOSEComponentSpectrogramDisplayInfo)
};
class TORVOSEComponentSpectrumInfo : public TORVOSEComponentInfo {
    ORVOSE_COMPONENT_INFO(TORVOSEComponentSpectrumInfo)
};
class TORVOSEComponentVisualDisplayInfo : public TORVOSEComponentInfo {
    ORVOSE_COMPONENT_INFO(TORVOSEComponentVisualDisplayInfo)
};
class TORVOSEComponentWaveFormDisplayInfo : public TORVOSEComponentSpectrogramDisplayInfo {
    ORVOSE_COMPONENT_INFO(TORVOSEComponentWaveFormDisplayInfo)
};
class TORVOSEComponentGaugeInfo : public TORVOSEComponentInfo {
    ORVOSE_COMPONENT_INFO(TORVOSEComponentGaugeInfo)
};
class TORVOSEComponentScrollBarInfo : public TORVOSEComponentInfo {
    ORVOSE_COMPONENT_INFO(TORVOSEComponentScrollBarInfo)
};
class TORVOSEComponentScrollBarHorzInfo : public TORVOSEComponentInfo {
    ORVOSE_COMPONENT_INFO(TORVOSEComponentScrollBarHorzInfo)
};
class TORVOSEComponentSliderHInfo : public TORVOSEComponentInfo {
    ORVOSE_COMPONENT_INFO(TORVOSEComponentSliderHInfo)
};
class TORVOSEComponentSliderMInfo : public TORVOSEComponentInfo {
    ORVOSE_COMPONENT_INFO(TORVOSEComponentSliderMInfo)
};
class TORVOSEComponentSliderVInfo : public TORVOSEComponentInfo {
    ORVOSE_COMPONENT_INFO(TORVOSEComponentSliderVInfo)
};
class TORVOSEComponentTabControlInfo : public TORVOSEComponentInfo {
    ORVOSE_COMPONENT_INFO(TORVOSEComponentTabControlInfo)
};
class TORVOSEComponentSearchEditInfo : public TORVOSEComponentInfo {
    ORVOSE_COMPONENT_INFO(TORVOSEComponentSearchEditInfo)
};

#undef ORVOSE_COMPONENT_INFO

struct TORVOSEComponentEntry {
    TORVOSEComponentInfoClass Info;
    Integer GroupIndex;
};

// The palette's entries in order, by group: common controls, animation,
// displays, visualizations, sliders and bars, inputs.
const std::vector<TORVOSEComponentEntry>& ORVOSEComponentEntries();
