#pragma once
// ORVOSE's True Audio and OptimFROG containers for ORVO3SE's tag library:
// Media reads the file and works out a save; its tags and stream parameters
// cross as plain values, and back only the fields the caller sets.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Common/Common.FileEdits.h"

namespace v3 {

enum TMediaContainerKind { mckTTA, mckOptimFROG };

// Media's stream information, field by field.
struct TMediaStreamValues {
    SmallInt BitDepth = 0; // negative for floating-point samples
    Cardinal BitRate = 0;
    Cardinal Channels = 0;
    UnicodeString Codec;
    Cardinal Duration = 0;
    Cardinal SampleRate = 0;
    Int64 Size = 0;
};

// The replay-gain values, BPM and rating of a tag.
enum TMediaTagNumber { mtnAlbumGain, mtnAlbumPeak, mtnTrackGain, mtnTrackPeak, mtnBPM, mtnRating };
inline constexpr Integer MediaTagNumberCount = 6;

using TMediaCustomFields = std::vector<std::pair<AnsiString, AnsiString>>;

// One of Media's tags ("ID3v1", "ID3v2", "APE", in that order).
struct TMediaTagValues {
    UnicodeString TagName;
    Byte Attributes = 0; // bit n: the tag attribute n, in the order both generations declare
    Integer TagSize = 0;
    // This generation's sixteen texts by property name ("Encoder" for
    // Media's EncodedBy), Media's texts uncut.
    std::vector<std::pair<UnicodeString, UnicodeString>> Texts;
    double Numbers[MediaTagNumberCount] = {}; // by TMediaTagNumber
    TMediaCustomFields CustomFields;
    std::string AlbumArt; // the picture's bytes; empty when there is none
};

class TMediaTagsContainer {
public:
    explicit TMediaTagsContainer(TMediaContainerKind AKind);
    ~TMediaTagsContainer();
    TMediaTagsContainer(const TMediaTagsContainer&) = delete;
    TMediaTagsContainer& operator=(const TMediaTagsContainer&) = delete;

    // Media's load from the stream's start: whether the stream is of the
    // format. Media's read errors pass.
    bool Load(TStream* AStream);
    TMediaStreamValues StreamInfo() const;
    Integer TagCount() const;
    TMediaTagValues Tag(Integer AIndex) const;

    // Each sets one field of one tag; an unknown text name is refused
    // (EInvalidOperation).
    void SetText(Integer ATag, const UnicodeString& AName, const UnicodeString& AValue);
    void SetNumber(Integer ATag, TMediaTagNumber ANumber, double AValue);
    void SetCustomFields(Integer ATag, const TMediaCustomFields& AFields);
    // Empty bytes clear the picture.
    void SetAlbumArt(Integer ATag, const std::string& ABytes);
    void SetDeleteTagOnSaving(Integer ATag, bool AValue);

    // Media's edits of a save, for the file's current bytes in AStream.
    bool Save(TStream* AStream, TQEMFileEdits& AEdits);

    struct TNative; // Media's container

private:
    std::unique_ptr<TNative> FNative;
};

} // namespace v3
