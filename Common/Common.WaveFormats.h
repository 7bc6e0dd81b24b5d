#pragma once
// The names of the RIFF WAVE format tags, as both generations show them in
// "WAVE (" + name + ")".
#include "platform/rtl/System.h"

// "Unknown" for a tag without a name.
const char16_t* WaveFormatName(Word AFormatTag);
