#pragma once
// The GDI layer in one include: bitmaps, device contexts, regions, fills and
// lines, shapes and frame controls, blits, fonts and text, system colours.
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Blit.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/DrawText.h"
#include "platform/gfx/GdiTypes.h"
#include "platform/gfx/Paint.h"
#include "platform/gfx/Region.h"
#include "platform/gfx/SysColors.h"
#include "platform/gfx/Text.h"
