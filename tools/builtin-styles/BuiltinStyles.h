#pragma once
// The built-in light and dark UI styles as resource collections: the item
// table shared by all NUX controls, with the painted textures. The program
// carries the saved collections as the RCDATA resources "NUXDEFAULTSKIN"
// (light) and "NUXDEFAULTSKIN_DARK" (dark).
#include "NUX/UI/NUX.UI.Resources.h"
#include "tools/builtin-styles/BuiltinStyles.Textures.h"

// "NUXDEFAULTSKIN" or "NUXDEFAULTSKIN_DARK".
UnicodeString BuiltinStyleResourceName(TBuiltinLook ALook);
// Replaces the items of the collection by those of the look; also sets the
// collection's name ("Dark" for the dark look).
void BuildBuiltinStyle(TNUXResourceCollection* ACollection, TBuiltinLook ALook);
// The look's collection stream; the same bytes every time.
void SaveBuiltinStyle(TStream* AStream, TBuiltinLook ALook);
