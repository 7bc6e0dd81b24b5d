#include "version3/Bridge/Bridge.Plugins.h"

#include "Core/ORVO.Plugins.Visual.h"

namespace v3 {

std::vector<TBridgePluginClass> OldVisualPluginClasses()
{
    std::vector<TBridgePluginClass> classes;
    for (const ::TORVOPluginType* type :
         {&TORVOSoniqueVisualPlugin::Type(), &TORVOVisualPlugin2::Type(), &TORVOVisualPlugin3::Type()})
        classes.push_back({type->Name, type->InterfaceVersion});
    return classes;
}

} // namespace v3
