/*
 * Skin code reads its settings through one replaceable host pointer; while that is null, a default
 * object local to PYXSceneHost answers, so callers need no null check.
 */
#include "SkinEngine/Runtime/PYX.Scene.Host.h"

#include <utility>

#include "platform/rtl/RtlMath.h"
#include "platform/vcl/Graphics.h"

namespace {
TPYXSceneHost* GInstalledSceneHost = nullptr;
} // namespace

TPYXSceneHost& PYXSceneHost()
{
    static TPYXSceneHost defaults;
    return GInstalledSceneHost ? *GInstalledSceneHost : defaults;
}

TPYXSceneHost* PYXSetSceneHost(TPYXSceneHost* AHost) { return std::exchange(GInstalledSceneHost, AHost); }

bool PYXFadingEnabled() { return PYXSceneHost().SettingBool(u"FadingEffect", true); }

void TPYXSceneHost::ApplyTextScalingFactor(TFont* AFont) const
{
    const Integer factor = TextScalingFactor();
    if (factor == 100)
        return;
    const Integer height = AFont->Height();
    // A factor of 150 gives 144 pixels per inch.
    AFont->SetPixelsPerInch(MulDiv(factor, 96, 100));
    AFont->SetHeight(height);
}
