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
// The main window's command icons ("ORVOSE_ACTIONS") and the structure tree's
// kinds of objects ("ORVOSE_STRUCTURE"): 16 x 16 frames side by side.
std::vector<TEditorPicture> DrawEditorIcons();
// The default menu icons "DEFAULT_IMAGE_LIST": 54 frames of 16 x 16 side by
// side, one per standard menu command. The program carries it in its own
// table, as another program has a resource of the same name.
TEditorPicture DrawDefaultMenuIcons();
// The pictures that only the version 3 editor carries, in its own table: its
// palette icons (16 x 16) and the sample textures whose names or frame
// layouts differ from the shared ones.
std::vector<TEditorPicture> DrawV3EditorPictures();
// The version 3 main window's tool bar pictures ("ORVO3SE_TOOLBAR", 32 x 32
// frames) and structure kinds ("ORVO3SE_STRUCTURE", 16 x 16), side by side.
std::vector<TEditorPicture> DrawV3MainWindowIcons();
// The version 3 editor's strip of that name: the same icons, 52 of them, in
// ORVO3SE's own table.
TEditorPicture DrawV3DefaultMenuIcons();
