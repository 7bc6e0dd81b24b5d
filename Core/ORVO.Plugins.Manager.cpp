#include "Core/ORVO.Plugins.Manager.h"

IMPLEMENT_CLASS(TORVOPluginManager)

TORVOPluginManager* TORVOPluginManager::Instance() { return nullptr; }

void TORVOPluginManager::ProcessFailure(IUnknown*) {}
