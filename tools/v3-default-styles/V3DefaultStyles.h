#pragma once
// ORVO3SE's default style source, DRELVODEFAULT: the values and the 23
// textures that give the editor's own user interface its look, written as
// the component stream of one TNUXStyleSource named "NUXStyleSource1".
#include "platform/classes/Stream.h"

void SaveV3DefaultStyles(TStream* AStream);
