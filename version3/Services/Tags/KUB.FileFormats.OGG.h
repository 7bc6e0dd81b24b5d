#pragma once
// Ogg pages (27-byte header, segment table, data, CRC-32 checksum) read one
// after another, rebuilt with a new number or checksum, and the pages that
// carry a header packet replaced; and the frame of a codec's logical stream,
// which reads its header pages and finds the last page for the duration.
#include <memory>
#include <string>
#include <string_view>

#include "Common/Common.FileEdits.h"
#include "version3/Services/Files/KUB.FileInfo.h"

namespace v3 {

enum : Byte { oggContinued = 1, oggBeginOfStream = 2, oggEndOfStream = 4 };

// "Synchronization Error at <class>.<place>": a page to rewrite is not where
// it was read. EInvalidOperation, as every refused save, before any edit.
[[noreturn]] void OggSyncError(const TObject* AObject, const char16_t* APlace);

struct TKUBOggPage {
    static constexpr Integer HeaderSize = 27;
    static constexpr Cardinal MaxBuiltData = 51000; // a multiple of 255

    Byte Version = 0;
    Byte Flags = 0;
    Int64 GranulePosition = 0;
    Cardinal SerialNumber = 0;
    Cardinal SequenceNumber = 0;
    Cardinal Checksum = 0;
    Byte SegmentCount = 0;
    Byte Segments[255] = {};
    Int64 Position = 0; // of the page in the stream

    Cardinal DataLength() const;
    Int64 DataPosition() const { return Position + HeaderSize + SegmentCount; }
    Int64 Size() const { return HeaderSize + SegmentCount + DataLength(); }
    Int64 End() const { return Position + Size(); }

    // This page's version, granule position and serial number over AData,
    // with a new checksum. ARelace lays the segments out from the data's
    // length (AEndsPacket: a 0 ends a length that is a multiple of 255);
    // else the data must fit this page's segments. AFlags -1 keeps them.
    std::string Build(std::string_view AData, Cardinal ASequenceNumber, bool ARelace, Integer AFlags,
                      bool AEndsPacket = true) const;
};

class TKUBOggStream : public TObject {
    DECLARE_CLASS(TKUBOggStream, TObject)
public:
    explicit TKUBOggStream(TStream* AStream);

    // The page at the current position (with AResync, the next "OggS"
    // within 65535 bytes); its data with AReadData. The position is left at
    // the next page. False for no whole page there.
    bool ReadNextPage(bool AResync, bool AReadData);
    void SeekTo(Int64 APosition) { FPosition = APosition; }
    // The last page of the stream (flag 4), or the last one that reads.
    void SeekToLastPage();
    // Adds the edits that put ANewPacket, cut into pages of at most 51000
    // bytes and numbered from the page at AStartPosition, and after it
    // ALastPage (with its own segments), in place of the bytes from
    // AStartPosition to AEndPosition; the pages of the stream after it are
    // renumbered in the edits, the old bytes are never touched. Exception
    // "Synchronization Error at ..." when no page starts at AStartPosition.
    void ReplaceData(std::string_view ANewPacket, const TKUBOggPage* ALastPage, std::string_view ALastPageData,
                     Int64 AEndPosition, Int64 AStartPosition, TQEMFileEdits& AEdits);

    TKUBOggPage Page;
    std::string Data; // the page's, when read
    Int64 StreamSize() const { return FSize; }
    Int64 Position() const { return FPosition; }
    Cardinal SerialNumber() const { return FSerialNumber; }

private:
    bool ReadPageAt(Int64 APosition, bool AReadData);

    TStream* FStream;
    Int64 FSize;
    Int64 FPosition = 0;
    Cardinal FSerialNumber = 0; // of the beginning-of-stream page seen
};

// The frame of one codec's logical stream.
class TKUBOggTrack : public TObject {
    DECLARE_CLASS(TKUBOggTrack, TObject)
public:
    // Reads the headers at APosition, then pages until the codec has what it
    // needs, then the last page; false when the headers are not the codec's.
    bool LoadFromStream(TStream* AStream, Int64 APosition);
    // The data of the stream's pages from the one at AStartPosition on, cut
    // at AEndPosition.
    static std::string ReadPackets(TStream* AStream, Int64 AEndPosition, Int64 AStartPosition);

    TKUBFileInfo* FileInfo() const { return FFileInfo.get(); }
    Cardinal Channels = 0;
    Cardinal SampleRate = 0;
    Int64 GranulePosition = 0; // of the last page read
    Int64 EndPosition = 0;     // of the last page read
    Int64 StartPosition = 0;   // of the audio

protected:
    // False ends the walk over the pages.
    virtual bool ProcessPage(TKUBOggStream& AOggStream) = 0;
    virtual TKUBFileInfo* CreateFileInfo() const = 0;
    virtual Int64 GetAudioSize() const { return EndPosition - StartPosition; }
    virtual bool ReadHeaders(TKUBOggStream& AOggStream) = 0;
    virtual void UpdateStreamInfo(TStream* AStream);
    virtual void Reset();

private:
    std::unique_ptr<TKUBFileInfo> FFileInfo;
};

} // namespace v3
