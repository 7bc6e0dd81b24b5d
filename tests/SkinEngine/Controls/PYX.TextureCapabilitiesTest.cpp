// Which image-set settings each control's textures take, as the texture
// editor shows them.
#include "SkinEngine/Controls/PYX.Controls.Buttons.h"
#include "SkinEngine/Controls/PYX.Controls.Displays.h"
#include "SkinEngine/Controls/PYX.Controls.Edit.h"
#include "SkinEngine/Controls/PYX.Controls.Equalizer.h"
#include "SkinEngine/Controls/PYX.Controls.ScrollBar.h"
#include "SkinEngine/Controls/PYX.Controls.Sliders.h"
#include "SkinEngine/Controls/PYX.Controls.Standalone.h"
#include "SkinEngine/Controls/PYX.Controls.TabControl.h"
#include "SkinEngine/Controls/PYX.Controls.Text.h"

#include "tests/SkinEngine/Controls/PYX.SkinControlsTestSupport.h"

namespace {
using TCaps = TPYXTextureCapabilities;
// The tests compare whole sets, so a control that gains a setting fails just as one that loses it.
const TCaps SBaseControlCaps{ataMask, ataCover, ataHitTest};
const TCaps SWithContentOffsets{ataMask, ataCover, ataHitTest, ataContentOffsets};

class PYXTextureCapabilitiesTest : public PYXSkinControlsTest {
protected:
    // Every call places a new control in the container, where it stays until TearDown frees the
    // root. T needs a Skin whose texture reports its capabilities.
    template <class T>
    TCaps SkinCaps()
    {
        return Place<T>(TSize{40, 20})->Skin()->Capabilities();
    }
};
} // namespace

TEST_F(PYXTextureCapabilitiesTest, EachControlsSkinTakesTheSettingsItUses)
{
    // These three take no content offsets; the six after them take the same settings plus the
    // offsets.
    EXPECT_EQ(SkinCaps<TPYXSwitch>(), SBaseControlCaps);
    EXPECT_EQ(SkinCaps<TPYXBlurredGlass>(), SBaseControlCaps);
    EXPECT_EQ(SkinCaps<TPYXGauge>(), SBaseControlCaps);
    EXPECT_EQ(SkinCaps<TPYXButton>(), SWithContentOffsets);
    EXPECT_EQ(SkinCaps<TPYXCoverArtDisplay>(), SWithContentOffsets);
    EXPECT_EQ(SkinCaps<TPYXTextDisplay>(), SWithContentOffsets);
    EXPECT_EQ(SkinCaps<TPYXTextDisplayEx>(), SWithContentOffsets);
    EXPECT_EQ(SkinCaps<TPYXEqualizerDisplay>(), SWithContentOffsets);
    EXPECT_EQ(SkinCaps<TPYXSearchEdit>(), SWithContentOffsets);
    EXPECT_EQ(SkinCaps<TPYXAnimator>(), TCaps{ataHitTest});
    EXPECT_EQ(SkinCaps<TPYXSliderMasked>(), TCaps{ataHitTest});
    // The outer parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(SkinCaps<TPYXSliderHorizontal>(), (TCaps{ataHitTest, ataContentOffsets}));
    EXPECT_EQ(SkinCaps<TPYXScrollBarVertical>(), TCaps{ataHitTest});
}

TEST_F(PYXTextureCapabilitiesTest, SecondTexturesHaveTheirOwn)
{
    auto* slider = Place<TPYXSliderVertical>(TSize{20, 80});
    // A control's textures are asked one by one, as they differ: the slider's thumb takes hit
    // testing and offsets, the scroll bar's thumb offsets alone, and its buttons nothing.
    EXPECT_EQ(slider->SkinThumb()->Capabilities(), (TCaps{ataHitTest, ataContentOffsets}));
    auto* bar = Place<TPYXScrollBarHorizontal>(TSize{80, 20});
    EXPECT_EQ(bar->SkinThumb()->Capabilities(), TCaps{ataContentOffsets});
    EXPECT_TRUE(bar->SkinButtonUp()->Capabilities().Empty());
    EXPECT_TRUE(bar->SkinButtonDown()->Capabilities().Empty());
    auto* tabs = Place<TPYXTabControl>(TSize{200, 24});
    EXPECT_EQ(tabs->TabsOptions()->Skin()->Capabilities(), TCaps{ataHitTest});
    // Made without an owner and not placed in the container, so the pointer holder frees it at the
    // end of the test.
    TPYXObjectPtr<TPYXLayoutTexture> background(New<TPYXLayoutTexture>(nullptr));
    EXPECT_EQ(background->Texture()->Capabilities(), (TCaps{ataCover, ataHitTest}));
}
