#pragma once
// The track metadata record that tag readers fill, the tags container merges,
// the file manager caches and the formatters read; with its custom fields,
// chapters, the keeper that passes it through an interface, the n/m coder of
// track and disk numbers and a few title utilities.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "Common/Common.FieldTexts.h"
#include "Common/Common.TrackNumbers.h"
#include "Media/KUB.AudioTypes.h"
#include "NUX/Graphics/KUB.Images.h"
#include "platform/classes/Object.h"
#include "platform/rtl/Event.h"

// The indexed text fields; the value is the index.
enum TKUBFileInfoField : Integer {
    fiAlbum, fiAlbumArtist, fiArtist, fiComment, fiComposer, fiCopyright, fiDate, fiEncodedBy, fiGenre,
    fiCueSheet, fiLink, fiLyrics, fiTitle, fiTrack, fiDisk, fiPublisher, fiAlbumGain, fiAlbumPeak,
    fiTrackGain, fiTrackPeak, fiMood, fiISRC, fiCatalog, fiLyricist, fiConductor
};
inline constexpr Integer KUBFileInfoFieldCount = 25;
static_assert(KUBFileInfoFieldCount <= KUBFieldTextsMostFields);

class TKUBCustomFileInfo : public TObject {
    DECLARE_CLASS(TKUBCustomFileInfo, TObject)
public:
    TKUBCustomFileInfo() = default;

    // A nil source clears instead.
    void Assign(const TKUBCustomFileInfo* ASource);
    // Room for ATexts texts of AUnits units in all in the block a record
    // that holds no texts yet makes for them, which otherwise has the room
    // most tags need: for a reader that knows about what its records hold.
    void ReserveFieldTexts(Integer ATexts, std::size_t AUnits);
    void BeginUpdate();
    void EndUpdate();
    // A new record of the same class; the caller owns it.
    TKUBCustomFileInfo* Clone() const;
    void FlushFileDateCache() { FFileDate[0] = -1.0; }
    virtual bool IsEmpty() const;
    virtual void Clear();
    virtual void ClearData();
    void Generalize(const TKUBCustomFileInfo* ASource);
    void Merge(const TKUBCustomFileInfo* ASource, bool ACheckEncodingAndLength);
    // A tag whose format holds single-byte text only answers True.
    virtual bool IsAnsiEncoding() const { return false; }

    // A read stays valid until the record lets go of its texts: Assign,
    // Clear, its end, or its first write while it shares them with a copy.
    std::u16string_view GetFieldText(Integer AIndex) const { return (*FData)[AIndex]; }
    void SetFieldText(Integer AIndex, std::u16string_view AValue);

#define KUB_FIELD(Name)                                                         \
    std::u16string_view Name() const { return (*FData)[fi##Name]; }            \
    void Set##Name(std::u16string_view AValue) { SetFieldText(fi##Name, AValue); }
    KUB_FIELD(Album) KUB_FIELD(AlbumArtist) KUB_FIELD(Artist) KUB_FIELD(Comment) KUB_FIELD(Composer)
    KUB_FIELD(Copyright) KUB_FIELD(Date) KUB_FIELD(EncodedBy) KUB_FIELD(Genre) KUB_FIELD(CueSheet)
    KUB_FIELD(Link) KUB_FIELD(Lyrics) KUB_FIELD(Title) KUB_FIELD(Track) KUB_FIELD(Disk) KUB_FIELD(Publisher)
    KUB_FIELD(AlbumGain) KUB_FIELD(AlbumPeak) KUB_FIELD(TrackGain) KUB_FIELD(TrackPeak) KUB_FIELD(Mood)
    KUB_FIELD(ISRC) KUB_FIELD(Catalog) KUB_FIELD(Lyricist) KUB_FIELD(Conductor)
#undef KUB_FIELD

    SmallInt BPM() const { return FBPM; }
    void SetBPM(Integer AValue);
    Integer Rating() const { return FRating; }
    void SetRating(Integer AValue) { FRating = AValue; }
    const UnicodeString& FileName() const { return FFileName; }
    virtual void SetFileName(UnicodeString AValue);
    Int64 FileSize() const { return FFileSize; }
    void SetFileSize(Int64 AValue);
    TDateTime FileDateOfCreation();
    TDateTime FileDateOfModification();

    UnicodeString TrackNumber() const;
    UnicodeString TrackTotal() const;
    UnicodeString DiskNumber() const;
    UnicodeString DiskTotal() const;
    void SetTrackNumber(std::u16string_view AValue);
    void SetTrackTotal(std::u16string_view AValue);
    void SetDiskNumber(std::u16string_view AValue);
    void SetDiskTotal(std::u16string_view AValue);

    Single AlbumGainAsSingle() const { return ReplayGainFromString((*FData)[fiAlbumGain]); }
    Single AlbumPeakAsSingle() const { return ReplayGainFromString((*FData)[fiAlbumPeak]); }
    Single TrackGainAsSingle() const { return ReplayGainFromString((*FData)[fiTrackGain]); }
    Single TrackPeakAsSingle() const { return ReplayGainFromString((*FData)[fiTrackPeak]); }
    void SetAlbumGainAsSingle(Single AValue) { SetFieldText(fiAlbumGain, ReplayGainToString(AValue)); }
    void SetAlbumPeakAsSingle(Single AValue) { SetFieldText(fiAlbumPeak, ReplayGainPeakToString(AValue)); }
    void SetTrackGainAsSingle(Single AValue) { SetFieldText(fiTrackGain, ReplayGainToString(AValue)); }
    void SetTrackPeakAsSingle(Single AValue) { SetFieldText(fiTrackPeak, ReplayGainPeakToString(AValue)); }

    TKUBStreamInfo StreamInfo;

protected:
    // The virtual constructor behind Clone.
    virtual TKUBCustomFileInfo* CreateNew() const { return new TKUBCustomFileInfo(); }
    virtual void DoAssign(const TKUBCustomFileInfo* ASource);
    virtual void DoChanged() {}
    virtual void DoGeneralize(const TKUBCustomFileInfo* ASource);
    virtual void DoMerge(const TKUBCustomFileInfo* ASource, bool ACheckEncodingAndLength);
    virtual void DoGetFileDates(TDateTime& ACreation, TDateTime& AModification);
    // The text a field keeps of `AText`, made in `AValue`; false when it keeps
    // `AText` as it is.
    virtual bool DoValidateFieldText(Integer AIndex, std::u16string_view AText, UnicodeString& AValue);
    void Changed();
    // Takes the name as it is, for a SetFileName that has made it.
    void StoreFileName(UnicodeString&& AValue);

private:
    void ReadFileDates();
    // The field "number/total" of the two parts.
    void SetNumbers(Integer AIndex, std::u16string_view ANumber, std::u16string_view ATotal);

    SmallInt FBPM = 0;
    TKUBFieldTextsRef FData;
    std::array<TDateTime, 2> FFileDate{-1.0, 0};
    Int64 FFileSize = 0;
    Integer FRating = 0;
    bool FAssigning = false;
    bool FHasChanges = false;
    Word FUpdateCount = 0;
    UnicodeString FFileName;
};

struct TKUBFileInfoCustomField {
    std::string Name;
    std::string Value;
};

// In insertion order, duplicates allowed; every insertion, removal and
// clearing counts as a change of the owning record.
class TKUBFileInfoCustomFields {
public:
    explicit TKUBFileInfoCustomFields(std::function<void()> AOnChange) : FOnChange(std::move(AOnChange)) {}
    void Add(const std::string& AName, const std::string& AValue);
    void Assign(const TKUBFileInfoCustomFields& ASource);
    void Clear();
    void Delete(Integer AIndex);
    // The LAST field of that name (A-Z ignoring case), -1 when none.
    Integer Find(std::string_view AName) const;
    bool Find(std::string_view AName, const TKUBFileInfoCustomField*& AField) const;
    std::string GetValue(std::string_view AName) const;
    void Remove(std::string_view AName);
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    const TKUBFileInfoCustomField& Items(Integer AIndex) const { return FItems[AIndex]; }

private:
    std::vector<TKUBFileInfoCustomField> FItems;
    std::function<void()> FOnChange;
};

class TKUBFileInfo : public TKUBCustomFileInfo {
    DECLARE_CLASS(TKUBFileInfo, TKUBCustomFileInfo)
public:
    TKUBFileInfo();
    bool IsEmpty() const override;
    void ClearData() override;
    void ClearAlbumArt() { FAlbumArt = nullptr; }

    IKUBImageContainer* AlbumArt() const { return FAlbumArt.Get(); }
    void SetAlbumArt(IKUBImageContainer* AValue);
    TKUBFileInfoCustomFields& CustomFields() { return FCustomFields; }
    const TKUBFileInfoCustomFields& CustomFields() const { return FCustomFields; }
    bool PartOfCompilation() const { return FPartOfCompilation; }
    void SetPartOfCompilation(bool AValue);

    TNotifyEvent OnChanged;

protected:
    TKUBCustomFileInfo* CreateNew() const override { return new TKUBFileInfo(); }
    void DoAssign(const TKUBCustomFileInfo* ASource) override;
    void DoChanged() override;
    void DoGeneralize(const TKUBCustomFileInfo* ASource) override;
    void DoMerge(const TKUBCustomFileInfo* ASource, bool ACheckEncodingAndLength) override;

private:
    TComPtr<IKUBImageContainer> FAlbumArt;
    TKUBFileInfoCustomFields FCustomFields;
    bool FPartOfCompilation = false;
};

class TKUBChapters;

class TKUBChapter {
public:
    TKUBChapter(TKUBChapters* AOwner, const UnicodeString& ATitle, double ATimeStart, double ATimeFinish)
        : FOwner(AOwner), FTimeFinish(ATimeFinish), FTimeStart(ATimeStart), FTitle(ATitle) {}
    Integer Index() const;
    double TimeFinish() const { return FTimeFinish; }
    double TimeStart() const { return FTimeStart; }
    const UnicodeString& Title() const { return FTitle; }
    void SetTimeFinish(double AValue) { FTimeFinish = AValue; }

private:
    TKUBChapters* FOwner;
    double FTimeFinish;
    double FTimeStart;
    UnicodeString FTitle;
};

class TKUBChapters {
public:
    // The title as UTF-8 bytes; empty when they do not decode.
    TKUBChapter* Add(std::string_view ATitle, double ATimeStart, double ATimeFinish);
    TKUBChapter* Add(const UnicodeString& ATitle, double ATimeStart, double ATimeFinish);
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    TKUBChapter* Items(Integer AIndex) const { return FItems[AIndex].get(); }
    Integer IndexOf(const TKUBChapter* AChapter) const;

private:
    std::vector<std::unique_ptr<TKUBChapter>> FItems;
};

struct IKUBFileInfo : virtual IUnknown {
    DECLARE_INTERFACE(IKUBFileInfo, IUnknown, "{79959FFC-4FC6-4FB1-8EBC-60143FF0C91B}")
    virtual TKUBCustomFileInfo* GetData() = 0;
};

// Owns the record; the last reference frees it.
class TKUBFileInfoKeeper : public TInterfacedObject, public virtual IKUBFileInfo {
    DECLARE_CLASS(TKUBFileInfoKeeper, TInterfacedObject)
public:
    TKUBFileInfoKeeper();
    explicit TKUBFileInfoKeeper(TKUBCustomFileInfo* AItem) : FItem(AItem) {}
    TKUBCustomFileInfo* GetData() override { return FItem.get(); }

private:
    std::unique_ptr<TKUBCustomFileInfo> FItem;
};

class TKUBFileInfoUtils {
public:
    TKUBFileInfoUtils() = delete;
    static UnicodeString GetFileTitle(const UnicodeString& AFileName, std::u16string_view AArtist,
                                      std::u16string_view ATitle);
    static UnicodeString GetFileTitle(const TKUBCustomFileInfo* AFileInfo);
    static bool ExtractArtistAndTitleFromFileName(const UnicodeString& AFileName, UnicodeString& AArtist,
                                                  UnicodeString& ATitle);
    static bool IsDefaultTitle(const TKUBCustomFileInfo* ATags);
};
