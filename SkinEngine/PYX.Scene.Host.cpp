/*
 * Provides the scene host in use: the installed one, or a shared default while none is set.
 */
#include "SkinEngine/PYX.Scene.Host.h"

namespace {
TPYXSceneHost* GInstalledSceneHost = nullptr;
} // namespace

TPYXSceneHost& PYXSceneHost()
{
    static TPYXSceneHost defaults;
    return GInstalledSceneHost ? *GInstalledSceneHost : defaults;
}

void PYXSetSceneHost(TPYXSceneHost* AHost) { GInstalledSceneHost = AHost; }
