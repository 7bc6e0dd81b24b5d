// A Vorbis comment block with pictures over any bytes: reading never
// crashes, and what it read writes and reads back.
#include "Media/QEM.Tags.VorbisComments.h"
#include "NUX/Base/NUX.Utils.Strings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TQEMTagVorbisComments tag;
    tag.ReadBlock(std::string_view(reinterpret_cast<const char*>(data), size));
    TQEMTagVorbisComments again;
    again.ReadBlock(tag.BlockBytes());
    // Saving trims a value, as every setter does.
    if (again.Title() != WideTrim(tag.Title()) || again.CustomFields().Count() != tag.CustomFields().Count())
        __builtin_trap();
    TQEMAlbumArtType type;
    TQEMTagVorbisPicture::Decode(std::string_view(reinterpret_cast<const char*>(data), size), type);
    return 0;
}
