// The small lossless containers over any bytes, the first byte choosing
// which: loading never crashes, and saving into a memory stream neither.
#include "Media/QEM.FileFormats.MusePack.h"
#include "Media/QEM.FileFormats.TAK.h"
#include "Media/QEM.FileFormats.WavPack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const TQEMTagsContainerClass* const classes[] = {
        &TQEMTagsContainerAPE::ContainerClass,      &TQEMTagsContainerOptimFROG::ContainerClass,
        &TQEMTagsContainerTTA::ContainerClass,      &TQEMTagsContainerWavePack4::ContainerClass,
        &TQEMTagsContainerWavePack::ContainerClass, &TQEMTagsContainerMusePack::ContainerClass,
        &TQEMTagsContainerTAK::ContainerClass};
    if (size == 0)
        return 0;
    TBytesStream stream(TBytes(data + 1, data + size));
    try {
        auto container = TQEMTagsContainer::Create(classes[data[0] % std::size(classes)], &stream, nullptr);
        if (!container->Valid())
            return 0;
        std::unique_ptr<TKUBFileInfo> info(container->GetMergedInfo());
        container->GetTagItem(0)->SetTitle(u"fuzz");
        container->SaveToStream(&stream);
    } catch (const std::exception&) {
        // A short read is reported as an exception; the manager turns it into "not valid".
    }
    return 0;
}
