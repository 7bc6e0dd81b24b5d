#pragma once
// The record of one track's metadata that tag readers fill, the file manager
// caches and copies and playlists keep per item: sixteen indexed texts,
// replay-gain values, BPM, rating, file name and size, stream parameters,
// album art and free-form fields; the three ways of combining two records
// (assign, generalise, merge) and their change notification.
#include <functional>
#include <memory>
#include <string_view>

#include "Common/Common.FieldTexts.h"
#include "Common/Common.TrackNumbers.h"
#include "platform/rtl/Event.h"
#include "version3/NUX/NUX.Classes.h"
#include "version3/NUX/NUX.StringsUtils.h"
#include "version3/Services/Tags/KUB.AudioTypes.h"
#include "version3/Services/Tags/KUB.Images.h"

namespace v3 {

// The indexed texts; the value is the index.
enum TKUBFileInfoField : Integer {
    fiAlbum, fiAlbumArtist, fiArtist, fiComment, fiComposer, fiCopyright, fiDate, fiEncoder, fiGenre,
    fiCueSheet, fiLink, fiLyrics, fiTitle, fiTrack, fiDisk, fiPublisher
};
inline constexpr Integer KUBFileInfoFieldCount = 16;
static_assert(KUBFileInfoFieldCount <= KUBFieldTextsMostFields);

// Comment, CueSheet and Lyrics hold 65535 characters, the others 256.
Integer KUBFileInfoFieldLimit(Integer AIndex);
// The property name of an indexed text ("Album", ...).
const char16_t* KUBFileInfoFieldName(Integer AIndex);

class TKUBCustomFileInfo : public TNUXUnknownPersistent {
    DECLARE_CLASS(TKUBCustomFileInfo, TNUXUnknownPersistent)
public:
    TKUBCustomFileInfo() = default;

    // A nil source clears instead; texts are copied as they are.
    void Assign(TPersistent* ASource) override;
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    // A new record of the same class; the caller owns it.
    TKUBCustomFileInfo* Clone() const;
    void Generalize(const TKUBCustomFileInfo* ASource);
    void Merge(const TKUBCustomFileInfo* ASource, bool ACheckEncodingAndLength);

    virtual TNUXTextEncoding GetTextEncoding() const { return teUnicode; }
    virtual bool IsEmpty() const;
    virtual void Clear();
    virtual void ClearData();

    // A read stays valid until the record lets go of its texts: Assign,
    // Clear, its end, or its first write while it shares them with a copy.
    std::u16string_view GetFieldText(Integer AIndex) const { return (*FData)[AIndex]; }
    // Outside Assign cut to the field's limit, NUL and TAB made blanks. The
    // value may be a read of the record's own texts.
    void SetFieldText(Integer AIndex, std::u16string_view AValue);

#define KUB_FIELD(Name)                                                                                       \
    std::u16string_view Name() const { return (*FData)[fi##Name]; }                                          \
    void Set##Name(std::u16string_view AValue) { SetFieldText(fi##Name, AValue); }
    KUB_FIELD(Album) KUB_FIELD(AlbumArtist) KUB_FIELD(Artist) KUB_FIELD(Comment) KUB_FIELD(Composer)
    KUB_FIELD(Copyright) KUB_FIELD(Date) KUB_FIELD(Encoder) KUB_FIELD(Genre) KUB_FIELD(CueSheet)
    KUB_FIELD(Link) KUB_FIELD(Lyrics) KUB_FIELD(Title) KUB_FIELD(Track) KUB_FIELD(Disk) KUB_FIELD(Publisher)
#undef KUB_FIELD

    UnicodeString TrackNumber() const;
    UnicodeString TrackTotal() const;
    UnicodeString DiskNumber() const;
    UnicodeString DiskTotal() const;
    void SetTrackNumber(const UnicodeString& AValue);
    void SetTrackTotal(const UnicodeString& AValue);
    void SetDiskNumber(const UnicodeString& AValue);
    void SetDiskTotal(const UnicodeString& AValue);

    Single AlbumGain() const { return FAlbumGain; }
    Single AlbumPeak() const { return FAlbumPeak; }
    Single TrackGain() const { return FTrackGain; }
    Single TrackPeak() const { return FTrackPeak; }
    void SetAlbumGain(Single AValue) { SetValue(FAlbumGain, AValue); }
    void SetAlbumPeak(Single AValue) { SetValue(FAlbumPeak, AValue); }
    void SetTrackGain(Single AValue) { SetValue(FTrackGain, AValue); }
    void SetTrackPeak(Single AValue) { SetValue(FTrackPeak, AValue); }
    SmallInt BPM() const { return FBPM; }
    // Zero or below becomes 0.
    void SetBPM(SmallInt AValue);
    const UnicodeString& FileName() const { return FFileName; }
    // By value: a name made for the record is moved in, not copied.
    virtual void SetFileName(UnicodeString AValue);
    Int64 FileSize() const { return FFileSize; }
    void SetFileSize(Int64 AValue) { SetValue(FFileSize, AValue); }

    TKUBStreamInfo StreamInfo;

protected:
    // The virtual constructor behind Clone.
    virtual TKUBCustomFileInfo* CreateNew() const { return new TKUBCustomFileInfo(); }
    virtual void DoAssign(const TKUBCustomFileInfo* ASource);
    virtual void DoChanged() {}
    virtual void DoGeneralize(const TKUBCustomFileInfo* ASource);
    virtual void DoMerge(const TKUBCustomFileInfo* ASource, bool ACheckEncodingAndLength);
    void Changed();

private:
    // The published properties' reader and setter, which take a text.
    UnicodeString FieldTextValue(Integer AIndex) const { return UnicodeString(GetFieldText(AIndex)); }
    void SetFieldTextValue(Integer AIndex, const UnicodeString& AValue) { SetFieldText(AIndex, AValue); }
    template <class T>
    void SetValue(T& AField, T AValue)
    {
        if (AField != AValue) {
            AField = AValue;
            Changed();
        }
    }

    Single FAlbumGain = 0;
    Single FAlbumPeak = 0;
    SmallInt FBPM = 0;
    TKUBFieldTextsRef FData;
    Int64 FFileSize = 0;
    bool FAssigning = false;
    bool FHasChanges = false;
    Single FTrackGain = 0;
    Single FTrackPeak = 0;
    Word FUpdateCount = 0;
    UnicodeString FFileName;
};

// A record's update bracket that closes also when the work raises.
class TKUBFileInfoUpdate {
public:
    explicit TKUBFileInfoUpdate(TKUBCustomFileInfo* AInfo) : FInfo(AInfo) { FInfo->BeginUpdate(); }
    ~TKUBFileInfoUpdate() { FInfo->EndUpdate(); }
    TKUBFileInfoUpdate(const TKUBFileInfoUpdate&) = delete;
    TKUBFileInfoUpdate& operator=(const TKUBFileInfoUpdate&) = delete;

private:
    TKUBCustomFileInfo* FInfo;
};

class TKUBFileInfoCustomField : public TObject {
    DECLARE_CLASS(TKUBFileInfoCustomField, TObject)
public:
    TKUBFileInfoCustomField(const AnsiString& AName, const AnsiString& AValue) : Name(AName), Value(AValue) {}
    AnsiString Name;
    AnsiString Value;
};

// Owns its fields, in the order added, duplicates allowed; every addition,
// deletion or clearing runs OnChanged (the owning record's change marking).
class TKUBFileInfoCustomFields : public TNUXObjectList {
    DECLARE_CLASS(TKUBFileInfoCustomFields, TNUXObjectList)
public:
    TKUBFileInfoCustomFields() = default;
    void Add(const AnsiString& AName, const AnsiString& AValue);
    void Assign(const TKUBFileInfoCustomFields* ASource);
    // The newest field of the name (ignoring case).
    bool Find(std::string_view AName, TKUBFileInfoCustomField*& AField) const;
    AnsiString GetValue(std::string_view AName) const;
    // Deletes the newest field of the name.
    void Remove(std::string_view AName);
    TKUBFileInfoCustomField* GetItem(Integer AIndex) const
    {
        return static_cast<TKUBFileInfoCustomField*>(TNUXObjectList::GetItem(AIndex));
    }

private:
    Integer IndexOfName(std::string_view AName) const;
};

class TKUBFileInfo : public TKUBCustomFileInfo {
    DECLARE_CLASS(TKUBFileInfo, TKUBCustomFileInfo)
public:
    TKUBFileInfo();
    bool IsEmpty() const override;
    void Clear() override;
    void ClearData() override;

    IKUBImageContainer* AlbumArt() const { return FAlbumArt.Get(); }
    void SetAlbumArt(IKUBImageContainer* AValue);
    void ClearAlbumArt() { FAlbumArt = nullptr; }
    TKUBFileInfoCustomFields& CustomFields() { return FCustomFields; }
    const TKUBFileInfoCustomFields& CustomFields() const { return FCustomFields; }
    Integer Rating() const { return FRating; }
    void SetRating(Integer AValue);

    TNotifyEvent OnChange;

protected:
    TKUBCustomFileInfo* CreateNew() const override { return new TKUBFileInfo(); }
    void DoAssign(const TKUBCustomFileInfo* ASource) override;
    void DoChanged() override;
    void DoGeneralize(const TKUBCustomFileInfo* ASource) override;
    void DoMerge(const TKUBCustomFileInfo* ASource, bool ACheckEncodingAndLength) override;

private:
    TComPtr<IKUBImageContainer> FAlbumArt;
    TKUBFileInfoCustomFields FCustomFields;
    Integer FRating = 0;
};

class TKUBChapters;

class TKUBChapter : public TObject {
    DECLARE_CLASS(TKUBChapter, TObject)
public:
    TKUBChapter(TKUBChapters* AOwner, const UnicodeString& ATitle, double AFinishTime, double AStartTime)
        : Owner(AOwner), FinishTime(AFinishTime), StartTime(AStartTime), Title(ATitle) {}
    TKUBChapters* Owner;
    double FinishTime; // seconds; -1 until known
    double StartTime;  // seconds
    UnicodeString Title;
};

class TKUBChapters : public TNUXObjectList {
    DECLARE_CLASS(TKUBChapters, TNUXObjectList)
public:
    TKUBChapter* Add(const UnicodeString& ATitle, double AFinishTime, double AStartTime);
    TKUBChapter* GetItem(Integer AIndex) const { return static_cast<TKUBChapter*>(TNUXObjectList::GetItem(AIndex)); }
};

struct IKUBFileInfo : virtual IUnknown {
    DECLARE_INTERFACE(IKUBFileInfo, IUnknown, "{79959FFC-4FC6-4FB1-8EBC-60143FF0C91B}")
    virtual TKUBCustomFileInfo* GetData() = 0;
};

// Owns its record; the last reference frees both.
class TKUBFileInfoKeeper : public TNUXInterfacedObject, public virtual IKUBFileInfo {
    DECLARE_CLASS(TKUBFileInfoKeeper, TNUXInterfacedObject)
public:
    TKUBFileInfoKeeper();
    // Takes AInfo over.
    explicit TKUBFileInfoKeeper(TKUBCustomFileInfo* AInfo) : FInfo(AInfo) {}
    TKUBCustomFileInfo* GetData() override { return FInfo.get(); }

private:
    std::unique_ptr<TKUBCustomFileInfo> FInfo;
};

// Track and disk texts as number "/" total.
using ::TKUBFileInfoTrackNumbersHelper;

class TKUBFileInfoUtils {
public:
    TKUBFileInfoUtils() = delete;
    // "Artist - Title", the title alone, else the file's name without its folder.
    static UnicodeString GetFileTitle(const TKUBCustomFileInfo* AInfo);
    // The same, appended to AText.
    static void AppendFileTitle(const TKUBCustomFileInfo* AInfo, UnicodeString& AText);
};

} // namespace v3
