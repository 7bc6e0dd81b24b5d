/*
 * Keeps one designer pointer for the whole program in a file-local variable, set and cleared by
 * its publisher and never freed here.
 */
#include "version2/SkinEditor/ORVOSEInterfaces.h"

namespace v2 {

namespace {

IORVOSEDesigner* GlobalDesigner = nullptr;

} // namespace

IORVOSEDesigner* ORVOSEDesigner()
{
    return GlobalDesigner;
}

void PublishDesigner(IORVOSEDesigner* ADesigner)
{
    GlobalDesigner = ADesigner;
}

void WithdrawDesigner(IORVOSEDesigner* ADesigner)
{
    if (GlobalDesigner == ADesigner)
        GlobalDesigner = nullptr;
}

} // namespace v2
