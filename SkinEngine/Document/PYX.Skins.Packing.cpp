/*
 * Adapts progress events for two-stage packing work and derives a numeric key from a time.
 */
#include "NUX/Base/NUX.Classes.h"
#include "NUX/Base/NUX.Hashes.h"
#include "SkinEngine/Document/PYX.Skins.h"

TPYXTwoStageProgress::TPYXTwoStageProgress(const TNUXProgressEvent& onProgress)
{
    if (onProgress)
        FCalculator.reset(New<TNUXProgressCalculator>(2, onProgress));
}

TNUXProgressEvent TPYXTwoStageProgress::NextStage()
{
    // Call once before each stage. The event returned points into the calculator, so it must not
    // outlive this object.
    if (!FCalculator)
        return {};
    FCalculator->NextStage(100);
    return TNUXProgressEvent(FCalculator.get(), &TNUXProgressCalculator::SetStageProgress);
}

TPackingProgress PackingProgress(const TNUXProgressEvent& onProgress)
{
    if (!onProgress)
        return {};
    return [onProgress](Int64 position, Int64 size) { CallProgressEvent(nullptr, onProgress, position, size); };
}

Cardinal PYXSkinKeyFromTime(TDateTime time)
{
    // The text stops at seconds, so times within the same second give the same key. Changing the
    // format changes the keys.
    UnicodeString text = FormatDateTime(u"yyyy.MM.dd hh:mm:ss", time);
    return ElfHash(text.data(), Integer(text.size()), true);
}
