/*
 * Opens RIFF WAVE files for reading only: Load passes the container's stream information and its
 * single tag to the wave parser and returns its result, and no Save is overridden, in line with
 * the read-only flag.
 */
#include "version3/Services/Tags/QEM.FileFormats.WAV.h"

#include "version3/Services/Tags/KUB.FileFormats.WAV.h"

namespace v3 {

IMPLEMENT_CLASS(TQEMTagsContainerWave)

const TQEMTagsContainerClass TQEMTagsContainerWave::ClassInfo{
    u"TQEMTagsContainerWave", [] { return new TQEMTagsContainerWave(&ClassInfo); },
    {tcaCanCheckByContent, tcaReadOnly}, u"*.wav;"};

TQEMTagsContainerWave::TQEMTagsContainerWave(const TQEMTagsContainerClass* AClass) : TQEMTagsContainer(AClass)
{
    FInfo = AddTag<TQEMTag>();
    FInfo->TagName = u"Wave";
}

bool TQEMTagsContainerWave::Load(TStream* AStream)
{
    return TKUBWaveParser::ParseFile(AStream, StreamInfo, FInfo);
}

const TUnit QEMFileFormatsWAVUnit = {
    "v3.QEM.FileFormats.WAV", [] { TagsManager()->RegisterContainer(&TQEMTagsContainerWave::ClassInfo); }, nullptr};

} // namespace v3
