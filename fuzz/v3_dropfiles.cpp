// Blocks that other programs drop on ORVO3SE: any bytes as a DROPFILES block
// and as 8-bit and UTF-16 text. Every read stays inside the block; names
// read come back the same from a block written of them.
#include "version3/Controls/NUX.DropTarget.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The block holds exactly the input, so a read past it is one past the
    // input too.
    const HGLOBAL block = GlobalAllocCopy(data, size);
    v3::TNUXStringList files;
    if (v3::DropFilesToList(block, &files)) {
        const HGLOBAL again = v3::FilesToDropFiles(&files);
        v3::TNUXStringList back;
        Check(v3::DropFilesToList(again, &back) && back.GetText() == files.GetText());
        GlobalFree(again);
    }
    v3::DropFilesToText(block);
    Check(v3::GlobalToText(block, false).size() <= size);
    Check(v3::GlobalToText(block, true).size() <= size / 2);
    GlobalFree(block);
    return 0;
}
