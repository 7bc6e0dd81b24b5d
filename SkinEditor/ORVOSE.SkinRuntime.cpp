/*
 * Holds the one runtime pointer the editor shares; replacing it frees nothing.
 */
#include "SkinEditor/ORVOSE.SkinRuntime.h"

namespace {
IORVOSESkinRuntime* GSkinRuntime = nullptr;
} // namespace

IORVOSESkinRuntime* ORVOSESkinRuntime() { return GSkinRuntime; }

void SetORVOSESkinRuntime(IORVOSESkinRuntime* ARuntime) { GSkinRuntime = ARuntime; }
