#pragma once
// The kinds of skin control the designer places from the palette: which
// class each creates and the defaults that make a new control visible and
// useful at once (sample pictures, a size, bindings to the preview's
// providers). An info is stateless and stands for its class: one instance
// each, held by reference.
#include <vector>

#include "version3/SkinEngine/PYX.Controls.h"
#include "version3/SkinEngine/PYX.Layout.Container.h"

namespace v3 {

class TORVOSEComponentInfo {
public:
    virtual ~TORVOSEComponentInfo() = default;

    virtual TClass ComponentClass() const = 0;
    virtual void Initialize(TPYXControl* AControl) const {}
    // The bitmap resource of the palette icon; none by default.
    virtual UnicodeString GetIcon() const { return {}; }
};

using TORVOSEComponentInfoClass = const TORVOSEComponentInfo*;

#define ORVOSE_COMPONENT_INFO(AName)                                                                                  \
public:                                                                                                               \
    static TORVOSEComponentInfoClass Class()                                                                          \
    {                                                                                                                 \
        static const AName instance;                                                                                  \
        return &instance;                                                                                             \
    }                                                                                                                 \
    TClass ComponentClass() const override;                                                                           \
    UnicodeString GetIcon() const override;

#define ORVOSE_COMPONENT_INFO_WITH_DEFAULTS(AName)                                                                    \
    ORVOSE_COMPONENT_INFO(AName)                                                                                      \
    void Initialize(TPYXControl* AControl) const override;

class TORVOSEComponentAnimatorInfo : public TORVOSEComponentInfo {
    ORVOSE_COMPONENT_INFO_WITH_DEFAULTS(TORVOSEComponentAnimatorInfo)
};
class TORVOSEComponentButtonInfo : public TORVOSEComponentInfo {
    ORVOSE_COMPONENT_INFO_WITH_DEFAULTS(TORVOSEComponentButtonInfo)
};
class TORVOSEComponentCoverArtInfo : public TORVOSEComponentInfo {
    ORVOSE_COMPONENT_INFO_WITH_DEFAULTS(TORVOSEComponentCoverArtInfo)
};
class TORVOSEComponentDigitsDisplayInfo : public TORVOSEComponentInfo {
    ORVOSE_COMPONENT_INFO_WITH_DEFAULTS(TORVOSEComponentDigitsDisplayInfo)
};
class TORVOSEComponentEQDisplayInfo : public TORVOSEComponentInfo {
    ORVOSE_COMPONENT_INFO_WITH_DEFAULTS(TORVOSEComponentEQDisplayInfo)
};
class TORVOSEComponentGaugeInfo : public TORVOSEComponentInfo {
    ORVOSE_COMPONENT_INFO_WITH_DEFAULTS(TORVOSEComponentGaugeInfo)
};
class TORVOSEComponentPlaylistBoxInfo : public TORVOSEComponentInfo {
    ORVOSE_COMPONENT_INFO_WITH_DEFAULTS(TORVOSEComponentPlaylistBoxInfo)
};
class TORVOSEComponentPlaylistTabsInfo : public TORVOSEComponentInfo {
    ORVOSE_COMPONENT_INFO_WITH_DEFAULTS(TORVOSEComponentPlaylistTabsInfo)
};
class TORVOSEComponentRatingInfo : public TORVOSEComponentInfo {
    ORVOSE_COMPONENT_INFO_WITH_DEFAULTS(TORVOSEComponentRatingInfo)
};
class TORVOSEComponentRunningLineInfo : public TORVOSEComponentInfo {
    ORVOSE_COMPONENT_INFO_WITH_DEFAULTS(TORVOSEComponentRunningLineInfo)
};
class TORVOSEComponentScrollBarInfo : public TORVOSEComponentInfo {
    ORVOSE_COMPONENT_INFO_WITH_DEFAULTS(TORVOSEComponentScrollBarInfo)
};
class TORVOSEComponentScrollBarHorzInfo : public TORVOSEComponentInfo {
    ORVOSE_COMPONENT_INFO_WITH_DEFAULTS(TORVOSEComponentScrollBarHorzInfo)
};
class TORVOSEComponentSliderHInfo : public TORVOSEComponentInfo {
    ORVOSE_COMPONENT_INFO_WITH_DEFAULTS(TORVOSEComponentSliderHInfo)
};
class TORVOSEComponentSliderMInfo : public TORVOSEComponentInfo {
    ORVOSE_COMPONENT_INFO_WITH_DEFAULTS(TORVOSEComponentSliderMInfo)
};
class TORVOSEComponentSliderVInfo : public TORVOSEComponentInfo {
    ORVOSE_COMPONENT_INFO_WITH_DEFAULTS(TORVOSEComponentSliderVInfo)
};
class TORVOSEComponentSpectrumInfo : public TORVOSEComponentInfo {
    ORVOSE_COMPONENT_INFO_WITH_DEFAULTS(TORVOSEComponentSpectrumInfo)
};
class TORVOSEComponentSpectrogramDisplayInfo : public TORVOSEComponentInfo {
    ORVOSE_COMPONENT_INFO_WITH_DEFAULTS(TORVOSEComponentSpectrogramDisplayInfo)
};
class TORVOSEComponentSwitchInfo : public TORVOSEComponentInfo {
    ORVOSE_COMPONENT_INFO_WITH_DEFAULTS(TORVOSEComponentSwitchInfo)
};
class TORVOSEComponentTextDisplayInfo : public TORVOSEComponentInfo {
    ORVOSE_COMPONENT_INFO_WITH_DEFAULTS(TORVOSEComponentTextDisplayInfo)
};
// As the digits display.
class TORVOSEComponentTimeDisplayInfo : public TORVOSEComponentDigitsDisplayInfo {
    ORVOSE_COMPONENT_INFO(TORVOSEComponentTimeDisplayInfo)
};
class TORVOSEComponentVisualDisplayInfo : public TORVOSEComponentInfo {
    ORVOSE_COMPONENT_INFO_WITH_DEFAULTS(TORVOSEComponentVisualDisplayInfo)
};
// As the spectrogram display.
class TORVOSEComponentWaveFormDisplayInfo : public TORVOSEComponentSpectrogramDisplayInfo {
    ORVOSE_COMPONENT_INFO(TORVOSEComponentWaveFormDisplayInfo)
};

#undef ORVOSE_COMPONENT_INFO_WITH_DEFAULTS
#undef ORVOSE_COMPONENT_INFO

// A new control of the info's class in AContainer, owned by the skin engine,
// given its defaults and placed at APoint (anchored left and top).
TPYXControl* CreateComponentFromInfo(TORVOSEComponentInfoClass AInfo, TPYXLayoutContainer* AContainer,
                                     const TPoint& APoint);

struct TORVOSEComponentPaletteEntry {
    TORVOSEComponentInfoClass Info;
    Integer Group;
};
// The palette's infos in the main window's order and groups.
const std::vector<TORVOSEComponentPaletteEntry>& ORVOSEComponentPaletteEntries();

} // namespace v3
