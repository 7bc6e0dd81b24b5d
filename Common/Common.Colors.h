#pragma once
// The HSL model both generations recolour skins with, so a hue stored in a
// skin gives the same pixels in each.
#include "platform/rtl/System.h"

// H, S and L in 0..1: L = (max + min) / 2, S by whether L is below 0.5, the
// hue from the largest channel; grey has H = S = 0.
void RGBToHSL(Byte R, Byte G, Byte B, Single& H, Single& S, Single& L);
// The inverse, each channel rounded half to even; S = 0 gives grey
// round(L * 255).
void HSLToRGB(Single H, Single S, Single L, Byte& R, Byte& G, Byte& B);
