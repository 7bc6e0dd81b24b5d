#pragma once
// The editor's own pictures, drawn in code: the component palette's face,
// the glyphs and sample textures of the components a designer drops onto a
// form, and the desktop tabs. The program carries them as the BITMAP
// resources of these names.
#include <vector>

#include "platform/gfx/Codecs.h"

struct TEditorPicture {
    UnicodeString ResourceName; // of type "BITMAP"
    TImageData Image;
};

// The same pixels every time; frames of a strip are stacked top to bottom
// where the component infos use the vertical layout, else side by side.
std::vector<TEditorPicture> DrawEditorPictures();
