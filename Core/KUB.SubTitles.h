#pragma once
// Lyrics and subtitles: timed text parts with a few descriptive tags, and the
// text formats that read and write them (LRC, SRT, plain text).
#include <memory>
#include <vector>

#include "NUX/Base/NUX.Utils.Strings.h"
#include "platform/classes/Persistent.h"
#include "platform/classes/Stream.h"
#include "platform/classes/Units.h"

// Texts beyond this are refused: lyrics files are outside data.
inline constexpr Int64 KUBSubTitlesMaxTextSize = 16 * 1024 * 1024;

struct TKUBSubTitlesPart {
    Integer TimeStart = 0;   // ms
    UnicodeString Text;      // may hold line breaks
    Integer TimeFinish = -1; // ms; negative: open-ended
    Integer Tag = 0;         // the count before it was added: ties keep their order
};

class TKUBSubTitlesFormat;

class TKUBSubTitles : public TPersistent {
    DECLARE_CLASS(TKUBSubTitles, TPersistent)
public:
    TKUBSubTitles() = default;
    explicit TKUBSubTitles(const UnicodeString& AFileName) { LoadFromFile(AFileName); }

    void Add(const UnicodeString& AText, Integer ATimeStart, Integer ATimeFinish);
    void Delete(Integer AIndex);
    Integer Count() const { return Integer(FParts.size()); }
    TKUBSubTitlesPart& Part(Integer AIndex) { return *FParts[size_t(AIndex)]; }
    void Clear();
    // Only from another TKUBSubTitles.
    void Assign(TPersistent* ASource) override;
    // The last part that holds ATime + Offset (both ends included), or -1.
    Integer Find(Integer ATime) const;
    bool IsSynced() const;
    // Every part's text and CR LF.
    UnicodeString ToString() const override;
    // By start, ties by the order of adding.
    void ValidateOrder();

    void LoadFromText(const UnicodeString& AText, const TKUBSubTitlesFormat& AFormat);
    // The rest of the stream as text: by its byte-order mark, else UTF-8, else
    // the ANSI code page. More than 16 MiB raises EReadError.
    void LoadFromStream(TStream* AStream, const TKUBSubTitlesFormat& AFormat);
    // The format by the file's extension.
    void LoadFromFile(const UnicodeString& AFileName);
    UnicodeString SaveToText(const TKUBSubTitlesFormat& AFormat);
    // The UTF-8 byte-order mark, then the text in UTF-8.
    void SaveToStream(TStream* AStream, const TKUBSubTitlesFormat& AFormat);
    // Through a temporary file: a failed save keeps the old file.
    void SaveToFile(const UnicodeString& AFileName);

    UnicodeString Album, Creator, CreatorApp, CreatorAppVersion, Lyricist;
    Integer Offset = 0; // ms
    UnicodeString Title;

private:
    std::vector<std::unique_ptr<TKUBSubTitlesPart>> FParts;
};

// A text format; the instances are constants.
class TKUBSubTitlesFormat {
public:
    virtual ~TKUBSubTitlesFormat() = default;
    virtual void Load(TKUBSubTitles* ASubTitles, const UnicodeString& AText) const = 0;
    // Appends to AText.
    virtual void Save(TKUBSubTitles* ASubTitles, TStringBuilder& AText) const = 0;
    // With its dot: ".lrc".
    virtual UnicodeString GetExt() const = 0;
};

// The whole text is one part at 0 that ends at 0.
class TKUBSubTitlesFormatTXT : public TKUBSubTitlesFormat {
public:
    void Load(TKUBSubTitles* ASubTitles, const UnicodeString& AText) const override;
    void Save(TKUBSubTitles* ASubTitles, TStringBuilder& AText) const override;
    UnicodeString GetExt() const override { return u".txt"; }
};

// "[mm:ss.hh]" time tags, "[ti:...]" named tags, word timing removed.
class TKUBSubTitlesFormatLRC : public TKUBSubTitlesFormat {
public:
    void Load(TKUBSubTitles* ASubTitles, const UnicodeString& AText) const override;
    void Save(TKUBSubTitles* ASubTitles, TStringBuilder& AText) const override;
    UnicodeString GetExt() const override { return u".lrc"; }
};

// Counter, "hh:mm:ss,mmm --> hh:mm:ss,mmm", text, empty line.
class TKUBSubTitlesFormatSRT : public TKUBSubTitlesFormat {
public:
    void Load(TKUBSubTitles* ASubTitles, const UnicodeString& AText) const override;
    void Save(TKUBSubTitles* ASubTitles, TStringBuilder& AText) const override;
    UnicodeString GetExt() const override { return u".srt"; }
};

const TKUBSubTitlesFormat& KUBSubTitlesFormatTXT();
const TKUBSubTitlesFormat& KUBSubTitlesFormatLRC();
const TKUBSubTitlesFormat& KUBSubTitlesFormatSRT();

// Start-up registers LRC, SRT and TXT in this order.
extern const TUnit KUBSubTitlesUnit;

class TKUBSubTitlesFormatRepository {
public:
    TKUBSubTitlesFormatRepository() = delete;
    static void Register(const TKUBSubTitlesFormat& AFormat);
    static Integer Count();
    static const TKUBSubTitlesFormat& GetFormat(Integer AIndex);
    // "*.lrc;*.srt;*.txt;"
    static UnicodeString GetExts();
    // Letters compared without case; ENotSupportedException without a match.
    static const TKUBSubTitlesFormat& GetFormatByExt(const UnicodeString& AExt);
};
