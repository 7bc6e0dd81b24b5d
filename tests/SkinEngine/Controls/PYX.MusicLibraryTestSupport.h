#pragma once
// A music-library storage for the skin's music-library controls: tracks of
// generated artists and albums with durations, sizes, file names and IDs,
// grouped by artist and album, and a controller whose fetches run on a
// dispatcher the test waits for.
#include "MusicLibrary/ORVO.MusicLibrary.Types.h"
#include "tests/MusicLibrary/DataLibrary/YOXDataViewTestSupport.h"
#include "tests/MusicLibrary/DataLibrary/YOXMemorySource.h"

class TPYXTestTrackStorage : public TORVOMLCustomDataStorage {
    DECLARE_CLASS(TPYXTestTrackStorage, TORVOMLCustomDataStorage)
public:
    // Track i: artist "<letter> Artist <i % 5>", album "Album <i % 10>",
    // title "Title <i>", ADuration(i) seconds, 1000 + i bytes,
    // "/music/<album>/track<i>.mp3", ID i + 1.
    TPYXTestTrackStorage(Integer ARows, std::function<Double(Integer)> ADuration)
        : FRows(ARows), FDuration(std::move(ADuration))
    {
    }

    TYOXMemoryProvider* Source() const { return static_cast<TYOXMemoryProvider*>(DataProvider()); }
    static UnicodeString ArtistName(Integer i) { return UnicodeString(1, char16_t(u'A' + i % 5)) + u" Artist " + IntToStr(i % 5); }
    static UnicodeString FileNameOf(Integer i) { return u"/music/Album " + IntToStr(i % 10) + u"/track" + IntToStr(i) + u".mp3"; }

    TYOXField *Artist = nullptr, *Album = nullptr, *Title = nullptr, *Duration = nullptr, *FileSize = nullptr,
              *FileName = nullptr, *ID = nullptr;

protected:
    TYOXDataProvider* CreateDataProvider() override
    {
        auto* provider = New<TYOXMemoryProvider>([this](TYOXMemoryProvider* p) {
            p->AddField(Artist = New<TYOXIndexedStringField>(u"Artist", &FArtists));
            p->AddField(Album = New<TYOXIndexedStringField>(u"Album", &FAlbums));
            p->AddField(Title = New<TYOXStringField>(u"Title"));
            p->AddField(Duration = New<TYOXDurationField>(u"Duration"));
            p->AddField(FileSize = New<TYOXFileSizeField>(u"FileSize"));
            p->AddField(FileName = New<TYOXFileNameField>(u"FileName"));
            p->AddInternalField(ID = New<TYOXInt64Field>(u"ID"));
        });
        for (Integer a = 0; a < 5; ++a)
            FArtists.AddWithIndex(a + 1, ArtistName(a), 0);
        for (Integer b = 0; b < 10; ++b)
            FAlbums.AddWithIndex(b + 1, u"Album " + IntToStr(b), 0);
        for (Integer i = 0; i < FRows; ++i)
            provider->AddRow({i % 5 + 1, i % 10 + 1, u"Title " + IntToStr(i), FDuration(i), Int64(1000 + i),
                              FileNameOf(i), Int64(i + 1)});
        return provider;
    }
    void CreateBuiltInGroupingTreePresets() override
    {
        GroupingTreePresets()->Add({Artist, Album}, u"Default", {gpaBuiltIn});
    }
    void InitializeTableFields() override
    {
        TableFieldsForGroupDetails()->Add(Artist);
        TableFieldsForGroupDetails()->Add(Album);
        TableFieldsForGrouping()->Add(Album);
    }

private:
    Integer FRows;
    std::function<Double(Integer)> FDuration;
    TYOXIndexedStrings FArtists, FAlbums;
};
