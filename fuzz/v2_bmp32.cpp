// Any bytes read as a "bmp32" chunk, then drawn in every mode and frame. A
// bad input may only end in EReadError; a good one must write and read back
// equal.
#include <cstring>

#include "platform/rtl/Exceptions.h"
#include "version2/Toolkit/DrelvoBitmap32.h"
#include "fuzz/fuzz_support.h"

namespace {
void Exercise(v2::TDrelvoBitmap32& image)
{
    v2::TMyDoubleBuffer buffer(24, 16);
    HDC dc = buffer.Handle();
    for (Byte mode = 0; mode <= 3; ++mode) {
        image.StretchMode = mode;
        for (Integer i : {-1, 0, 1, image.FrameCount() - 1, image.FrameCount()})
            image.DrawFrameBlend(dc, {-2, 1, 23, 19}, 100, i, i + 1);
        image.DrawAlpha(dc, {3, 3, 5, 4}, 255);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TMemoryStream stream;
    stream.WriteBuffer(data, Int64(size));
    stream.SetPosition(0);
    v2::TDrelvoBitmap32 image;
    try {
        image.ReadData(&stream);
    } catch (const EReadError&) {
        return 0;
    }
    TMemoryStream written;
    image.WriteData(&written);
    written.SetPosition(0);
    v2::TDrelvoBitmap32 copy;
    copy.ReadData(&written);
    Check(copy.Width() == image.Width() && copy.Height() == image.Height());
    Check(copy.FrameCount() == image.FrameCount() && copy.Margins == image.Margins);
    Check(image.Empty() ||
          std::memcmp(copy.Pixels(), image.Pixels(), size_t(image.Width()) * size_t(image.Height()) * 4) == 0);
    if (Int64(image.Width()) * image.Height() <= 65536)
        Exercise(image);
    return 0;
}
