#pragma once
// The kinds of skin object that the design desktop selects and the
// structure tree shows.
#include "platform/rtl/Set.h"
#include "platform/classes/TypeInfo.h"

DECLARE_ENUM(TORVOSEDesignObjectType, dotLayoutItem, dotControl)
using TORVOSEDesignObjectTypes = TSet<TORVOSEDesignObjectType>;
