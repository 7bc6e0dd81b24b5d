#pragma once
// The tags of RIFF WAVE files: an ID3v2 tag in an "ID3 " chunk (also read
// as "id3 ") or a LIST INFO chunk, both written anew on saving.
#include "Media/KUB.FileFormats.WAV.h"
#include "Media/QEM.Core.h"

class TQEMTagWave : public TQEMTag {
    DECLARE_CLASS(TQEMTagWave, TQEMTag)
public:
    TQEMTagWave();

protected:
    TKUBCustomFileInfo* CreateNew() const override { return new TQEMTagWave(); }
};

class TQEMWaveEditor {
public:
    TQEMWaveEditor() = delete;
    // The stream information and, when it is valid, the tags into ATag.
    static bool ReadInfo(TStream* AStream, TKUBStreamInfo& AInfo, TQEMTag* ATag);
    // The edits that drop the metadata chunks and append ATag's (none when
    // it is empty or to be deleted) behind the last chunk kept.
    static bool GetEdits(TStream* AStream, TQEMTag* ATag, TQEMFileEdits& AEdits);
    // A LIST INFO chunk and an "ID3 " chunk, each padded to an even size.
    static std::string MetaBytes(TQEMTag* ATag);
};

class TQEMTagsContainerWave : public TQEMTagsContainer {
    DECLARE_CLASS(TQEMTagsContainerWave, TQEMTagsContainer)
public:
    static const TQEMTagsContainerClass ContainerClass;
    TQEMTagWave* Info() const { return FInfo; }

protected:
    explicit TQEMTagsContainerWave(const TQEMTagsContainerClass* AClass);
    bool DoLoad(TStream* AStream) override;
    bool DoSave(TStream* AStream, TQEMFileEdits& AEdits) override;

private:
    TQEMTagWave* FInfo;
};

extern const TUnit QEMFileFormatsWAVUnit;
