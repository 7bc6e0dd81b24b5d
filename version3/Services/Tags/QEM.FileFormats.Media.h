#pragma once
// The True Audio ("*.tta;") and OptimFROG ("*.ofr;*.ofs;") containers:
// ORVOSE's, reached through the bridge, so that these formats follow its tag
// rules. A save hands back only the fields changed since the load, so that
// what this generation's record cannot hold (Media's longer texts, its
// fields without a place here) stays in the file.
#include <memory>
#include <vector>

#include "version3/Bridge/Bridge.Tags.h"
#include "version3/Services/Tags/QEM.Core.h"

namespace v3 {

class TQEMTagsContainerMedia : public TQEMTagsContainer {
    DECLARE_CLASS(TQEMTagsContainerMedia, TQEMTagsContainer)
public:
    // Media's exceptions pass: the format does not match.
    bool Load(TStream* AStream) override;
    bool Save(TStream* AStream, TQEMFileEdits& AEdits) override;

protected:
    // The tags "ID3v1", "ID3v2", "APE" as Media's container has them.
    TQEMTagsContainerMedia(const TQEMTagsContainerClass* AClass, TMediaContainerKind AKind);

private:
    void TakeChanges(Integer AIndex);

    TMediaTagsContainer FMedia;
    std::vector<std::unique_ptr<TQEMTag>> FInMedia; // what Media's tags hold, per tag
};

class TQEMTagsContainerTTA : public TQEMTagsContainerMedia {
    DECLARE_CLASS(TQEMTagsContainerTTA, TQEMTagsContainerMedia)
public:
    static const TQEMTagsContainerClass ContainerClass;
    explicit TQEMTagsContainerTTA(const TQEMTagsContainerClass* AClass) : TQEMTagsContainerMedia(AClass, mckTTA) {}
};

class TQEMTagsContainerOptimFROG : public TQEMTagsContainerMedia {
    DECLARE_CLASS(TQEMTagsContainerOptimFROG, TQEMTagsContainerMedia)
public:
    static const TQEMTagsContainerClass ContainerClass;
    explicit TQEMTagsContainerOptimFROG(const TQEMTagsContainerClass* AClass)
        : TQEMTagsContainerMedia(AClass, mckOptimFROG)
    {
    }
};

extern const TUnit QEMFileFormatsTTAUnit;
extern const TUnit QEMFileFormatsOFRUnit;

} // namespace v3
