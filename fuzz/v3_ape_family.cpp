// ORVO3SE's containers of the APE family over any bytes, the first byte
// choosing Monkey's Audio, Musepack, WavPack, TAK, True Audio or OptimFROG
// (the last two ORVOSE's, through the bridge): each is found by the tags
// manager, merged, edited and saved into memory.
#include "version3/Services/QEM.FileFormats.APE.h"
#include "version3/Services/QEM.FileFormats.MPC.h"
#include "version3/Services/QEM.FileFormats.Media.h"
#include "version3/Services/QEM.FileFormats.TAK.h"
#include "version3/Services/QEM.FileFormats.WV.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace v3;
    static const TQEMTagsContainerClass* const classes[] = {
        &TQEMTagsContainerAPE::ContainerClass, &TQEMTagsContainerMusePack::ContainerClass,
        &TQEMTagsContainerWavePack::ContainerClass, &TQEMTagsContainerTAK::ContainerClass,
        &TQEMTagsContainerTTA::ContainerClass, &TQEMTagsContainerOptimFROG::ContainerClass};
    if (size == 0)
        return 0;
    TQEMTagsManager manager;
    manager.RegisterContainer(classes[data[0] % std::size(classes)]);
    TBytesStream stream(TBytes(data + 1, data + size));
    std::unique_ptr<TQEMTagsContainer> container;
    if (!manager.Find(&stream, container, true, u""))
        return 0;
    try {
        TQEMTag info;
        container->GetMergedInfo(&info);
        container->GetTagItem(container->GetTagCount() - 1)->SetTitle(u"fuzz");
        TQEMFileEdits edits;
        if (container->Save(&stream, edits))
            QEMApplyEditsToStream(&stream, edits);
    } catch (const std::exception&) {
        // A save refused: a damaged tag that would cut the audio.
    }
    return 0;
}
