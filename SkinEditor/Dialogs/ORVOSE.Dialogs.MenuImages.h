#pragma once
// The menu icons of the skin theme: one strip of square frames per DPI, one
// frame per standard menu command.
#include "NUX/Graphics/NUX.Graphics.SkinImage.h"

inline constexpr Integer ORVOSEMenuItemCount = 54;

// Square frames after the image changed: an empty image has one frame;
// otherwise the strip runs along its longer side (vertical when at least as
// high as wide) with long side div short side frames.
void ORVOSERecomputeMenuImageFrames(TNUXSkinImage* AImage);
// The program's default strip (resource "DEFAULT_IMAGE_LIST"), framed.
void ORVOSEResetMenuImage(TNUXSkinImage* AImage);
