// The player emulator and the preview's providers are tested with the skin
// engine's provider fixture.
#include "tests/SkinEngine/Providers/PYX.ProvidersTestSupport.cpp"
