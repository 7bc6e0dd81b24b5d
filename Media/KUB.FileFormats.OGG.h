#pragma once
// Ogg pages (RFC 3533): reading with resynchronisation, the walk over one
// logical stream, pages rebuilt with a new checksum, and the replacement of
// header pages with the renumbering of the pages after them. A track gives
// the codec readers a frame and finds the total granule position.
#include <cstring>
#include <memory>
#include <vector>

#include "Media/KUB.FileInfo.h"
#include "Media/QEM.Core.h"
#include "platform/rtl/Exceptions.h"

struct TOggPageHeader {
    char ID[4] = {};
    Byte StreamVersion = 0;
    Byte TypeFlag = 0;       // 1 continued packet, 2 first page, 4 last page
    Int64 AbsolutePosition = 0;
    Cardinal Serial = 0;
    Cardinal Index = 0;
    Cardinal Checksum = 0;
    Byte Segments = 0;

    static constexpr Integer Size = 27;
    void Decode(const Byte* P);
    void Encode(Byte* P) const;
};

class TKUBOggPage {
public:
    TOggPageHeader Header;
    Byte LacingValues[255] = {};
    Int64 Position = 0;
    Cardinal Size = 0; // the payload: the sum of the lacing values

    Integer HeaderSize() const { return TOggPageHeader::Size + Header.Segments; }
    Int64 ContentPosition() const { return Position + HeaderSize(); }
    Int64 EndPosition() const { return ContentPosition() + Size; }
    bool IsContinued() const { return Header.TypeFlag & 1; }
    bool IsFirst() const { return Header.TypeFlag & 2; }
    bool IsLast() const { return Header.TypeFlag & 4; }
    bool Valid() const { return std::memcmp(Header.ID, "OggS", 4) == 0; }
    Cardinal Index() const { return Header.Index; }
    // Payload offsets where a packet begins.
    std::vector<Cardinal> PacketStarts() const;
    // The page's bytes with this header and lacing and a new checksum.
    std::string Bytes(std::string_view AData) const;
    // A page of this stream holding AData with lacing values made from its
    // size; AEndsPacket closes the packet on this page.
    std::string Build(std::string_view AData, Cardinal AIndex, Byte AFlags, bool AEndsPacket) const;
};

// "Synchronization Error at Class.Method": a page to patch or replace is
// not where it was.
Exception OggSynchronizationError(const UnicodeString& AClassName, const UnicodeString& AMethod);

// The Ogg page checksum: CRC-32, polynomial 04C11DB7, initial 0, not reflected.
Cardinal OggChecksum(std::string_view APage);

class TKUBOggStream {
public:
    explicit TKUBOggStream(TStream* AStream);
    // False when no valid page is there (within 65,535 bytes with
    // ACanSynchronize).
    bool ReadNextPage(bool ACanSynchronize, bool AReadData);
    void SeekTo(Int64 APosition) { FStream->SetPosition(APosition); }
    // Makes the last page of the stream current: the first flagged last, or
    // else the last of the stream's pages among those of the file's last
    // 128 KiB.
    void SeekToLastPage();
    // The same for a file that holds one stream (chained streams are of
    // other serials): the page that ends the file when it is the stream's
    // and whole, else as SeekToLastPage.
    void SeekToFinalPage();
    // The edits that replace the pages from APage1Position up to
    // APage2Position by AData as one packet (and AExtraData as one page
    // more, closing its packet with AExtraEndsPacket), renumbering the pages
    // after them.
    void ReplaceData(std::string_view AData, const std::string* AExtraData, bool AExtraEndsPacket,
                     Int64 APage2Position, Int64 APage1Position, TQEMFileEdits& AEdits);

    const TKUBOggPage& Page() const { return FPage; }
    const std::string& PageData() const { return FPageData; }
    Cardinal StreamSerial() const { return FStreamSerial; }
    TStream* Stream() const { return FStream; }

private:
    bool ReadPageAt(Int64 APosition, bool AReadData);
    // The page that ends the file at or after AFrom, when it is of this
    // stream and its checksum is right.
    bool ReadFinalPage(Int64 AFrom);

    TStream* FStream;
    TKUBOggPage FPage;
    std::string FPageData;
    Int64 FStreamSize;
    Cardinal FStreamSerial = 0;
};

class TKUBOggContainer;

class TKUBOggTrack : public TObject {
    DECLARE_CLASS(TKUBOggTrack, TObject)
public:
    explicit TKUBOggTrack(TKUBOggContainer* AOwner = nullptr) : FOwner(AOwner) {}
    void AfterConstruction() override;
    bool LoadFromFile(const UnicodeString& AFileName, Int64 AOffset = 0);
    // AHeadersOnly: the header pages without the walk to the last page, and
    // no stream information (for saving).
    bool LoadFromStream(TStream* AStream, Int64 AOffset = 0, bool AHeadersOnly = false);

    // Made on first use from the CHAPTERnnn fields of the tag.
    TKUBChapters* Chapters();
    Int64 EndPosition() const { return FEndPosition; }
    Int64 GranuleLength() const { return FGranuleLength; }
    Integer Index() const;
    Int64 StartPosition() const { return FStartPosition; }
    TKUBFileInfo* Tag() const { return FTag.get(); }
    bool Valid() const { return FEndPosition > FStartPosition; }

protected:
    // After the headers; False ends the walk.
    virtual bool HandlePage(TKUBOggStream& AStream) = 0;
    virtual TKUBFileInfo* CreateTag() { return new TKUBFileInfo(); }
    virtual Int64 AudioSize() { return FEndPosition - FStartPosition; }
    // False: the stream is not of this codec.
    virtual bool ReadHeaders(TKUBOggStream& AStream) = 0;
    virtual void FillStreamInfo();
    virtual void Reset();

    TKUBOggContainer* FOwner;
    std::unique_ptr<TKUBFileInfo> FTag;
    std::unique_ptr<TKUBChapters> FChapters;
    Int64 FStartPosition = 0;
    Int64 FEndPosition = 0;
    Int64 FGranuleLength = 0;
    TChannels FChannels = 0;
    Cardinal FSampleRate = 0;
};

class TKUBOggContainer : public TObject {
    DECLARE_CLASS(TKUBOggContainer, TObject)
public:
    virtual TKUBOggTrack* CreateTrack() = 0;
    void Clear() { FTrackList.clear(); }
    void LoadFromFile(const UnicodeString& AFileName);
    // Tracks one after another from the position while they load.
    void LoadFromStream(TStream* AStream);
    TKUBOggTrack* GetTrack(Integer AIndex) const { return FTrackList[AIndex].get(); }
    Integer TrackCount() const { return static_cast<Integer>(FTrackList.size()); }

private:
    std::vector<std::unique_ptr<TKUBOggTrack, void (*)(TKUBOggTrack*)>> FTrackList;
};

// CHAPTER001=00:01:30.500 and CHAPTER001NAME=Title from a track's fields.
class TKUBOggTrackChapterParser {
public:
    explicit TKUBOggTrackChapterParser(TKUBOggTrack* ATrack) : FTrack(ATrack) {}
    void Parse(TKUBChapters* AChapters);

private:
    TKUBOggTrack* FTrack;
};
