// ORVO3SE's containers of the APE family over any bytes: the first byte
// chooses Monkey's Audio, Musepack, WavPack, TAK, True Audio or OptimFROG
// (the last two ORVOSE's, through the bridge), the rest is loaded through
// the tags manager and saved into memory.
#include "v3_tags_support.h"
#include "version3/Services/Tags/QEM.FileFormats.APE.h"
#include "version3/Services/Tags/QEM.FileFormats.MPC.h"
#include "version3/Services/Tags/QEM.FileFormats.Media.h"
#include "version3/Services/Tags/QEM.FileFormats.TAK.h"
#include "version3/Services/Tags/QEM.FileFormats.WV.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace v3;
    static const TQEMTagsContainerClass* const classes[] = {
        &TQEMTagsContainerAPE::ContainerClass, &TQEMTagsContainerMusePack::ContainerClass,
        &TQEMTagsContainerWavePack::ContainerClass, &TQEMTagsContainerTAK::ContainerClass,
        &TQEMTagsContainerTTA::ContainerClass, &TQEMTagsContainerOptimFROG::ContainerClass};
    static const char16_t* const names[] = {u"fuzz.ape", u"fuzz.mpc", u"fuzz.wv", u"fuzz.tak", u"fuzz.tta", u"fuzz.ofr"};
    if (size == 0)
        return 0;
    const size_t format = data[0] % std::size(classes);
    TQEMTagsManager manager;
    manager.RegisterContainer(classes[format]);
    if (format == 2)
        manager.RegisterContainer(&TQEMTagsContainerWavePack4::ContainerClass);
    LoadAndSave(manager, data + 1, size - 1, names[format]);
    return 0;
}
