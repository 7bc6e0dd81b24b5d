#pragma once
// The preview's own resources, made in code: the demo track's cover, the
// album-art visualization's default picture, the full-screen visualization's
// invisible cursor, and the recorded visual data
// the preview's visualization plays in a loop. The visual data comes from a
// synthesized piece (chords over a drum pattern) run through the signal
// analysis the player uses, since no recording can be shipped.
#include <string>
#include <vector>

#include "Core/ORVO.Plugins.Types.h"
#include "platform/gfx/Codecs.h"

inline constexpr int PreviewVisualFrameCount = 128;
// ORVO3SE's frames: 1794 values each, without the trailing signal flag.
inline constexpr int PreviewV3VisualFrameCount = 133;
inline constexpr size_t PreviewV3VisualFrameSize = sizeof(TORVOVisualData) - sizeof(Integer);

// "DEFAULTCOVERART": a 256 x 256 picture, stored as PNG.
TImageData DrawDefaultCoverArt();
// "DEFAULT-ALBUMART": a 96 x 96 picture, stored as a 32-bit BMP.
TImageData DrawDefaultAlbumArt();
// "DEFAULTVISUALDATA": ACount records, each carrying data (Reserved 1).
std::vector<TORVOVisualData> SynthesizeVisualData(int ACount = PreviewVisualFrameCount);

// "NOCURSOR": a cursor file of one 32 x 32 monochrome picture whose masks
// leave the screen as it is, so the cursor shows nothing.
std::string MakeInvisibleCursor();

struct TPreviewResourceFile {
    std::u16string Path; // under resources/
    std::string Bytes;
};
// The files as they are committed.
std::vector<TPreviewResourceFile> PreviewResourceFiles();
// ORVO3SE's own, under programs/ORVO3SE/: its "DEFAULTVISUALDATA".
std::vector<TPreviewResourceFile> PreviewV3ResourceFiles();
