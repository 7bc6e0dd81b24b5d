#pragma once
// A data provider whose rows are computed from their number, for the data
// views' tests, fuzz target and benchmark: row i has
//   Artist  "<letter> Artist <a>", a = i % ArtistCount, letter 'A' + a % 26
//   Album   "Album <b>", b = i % AlbumCount (each album belongs to one artist)
//   Title   "Title <i>"
//   Year    1950 + i % 70
//   Duration 60 + (i * 7) % 600 seconds
//   Rating  i % 6 (required: every fetch reads it, unless made without)
//   Comment ""    (nobody groups by it)
// A paged source serves PageRows rows per query from the filter's start on.
#include <algorithm>
#include <atomic>
#include <functional>

#include "tests/MusicLibrary/DataLibrary/YOXMemorySource.h"

class TYOXGeneratedSource : public TYOXDataProvider {
public:
    static constexpr Integer ArtistCount = 60;
    static constexpr Integer AlbumCount = 300;

    explicit TYOXGeneratedSource(Integer rowCount, bool requiredRating = true)
        : RowCount(rowCount), FRequiredRating(requiredRating)
    {
    }

    static UnicodeString ArtistName(Integer a) { return UnicodeString(1, char16_t(u'A' + a % 26)) + u" Artist " + IntToStr(a); }
    static UnicodeString AlbumName(Integer b) { return u"Album " + IntToStr(b); }
    static UnicodeString TitleOf(Integer i) { return u"Title " + IntToStr(i); }
    static Integer YearOf(Integer i) { return 1950 + i % 70; }
    static Integer DurationOf(Integer i) { return 60 + (i * 7) % 600; }

    const Integer RowCount;
    Integer PageRows = 0;            // 0: every row at once
    std::atomic<Integer> Queries{0}; // selections made
    // Called on the reading thread before each row after a query's first.
    std::function<void(Integer row)> RowHook;
    TYOXField *Artist = nullptr, *Album = nullptr, *Title = nullptr, *Year = nullptr, *Duration = nullptr,
              *Rating = nullptr, *Comment = nullptr;

protected:
    void PopulateFields() override
    {
        AddField(Artist = New<TYOXIndexedStringField>(u"Artist", &Strings().Artists));
        AddField(Album = New<TYOXIndexedStringField>(u"Album", &Strings().Albums));
        AddField(Title = New<TYOXStringField>(u"Title"));
        AddField(Year = New<TYOXIntegerField>(u"Year"));
        AddField(Duration = New<TYOXDurationField>(u"Duration"));
        AddField(Rating = FRequiredRating ? New<TYOXTestRequiredField>(u"Rating") : New<TYOXMarkField>(u"Rating"));
        AddField(Comment = New<TYOXTestCommentField>(u"Comment"));
    }

    bool CreateSelection(TYOXDataQuery* query, TYOXDataSelection*& selection) override
    {
        ++Queries;
        const Integer start = Integer(std::min<Cardinal>(query->CustomFilter.Start(), Cardinal(RowCount)));
        const Integer end = PageRows > 0 ? std::min(RowCount, start + PageRows) : RowCount;
        selection = New<TSelection>(query->UsedFields, start, end, end < RowCount, RowHook);
        return true;
    }

private:
    // Filled once and only read afterwards, by every source of the process:
    // a table of indexed strings is large to make.
    struct TStrings {
        TYOXIndexedStrings Artists, Albums;
        TStrings()
        {
            for (Integer a = 0; a < ArtistCount; ++a)
                Artists.AddWithIndex(a + 1, ArtistName(a), 0);
            for (Integer b = 0; b < AlbumCount; ++b)
                Albums.AddWithIndex(b + 1, AlbumName(b), 0);
        }
    };
    static TStrings& Strings()
    {
        static TStrings* strings = new TStrings; // outlives every source, also at exit
        return *strings;
    }

    bool FRequiredRating;

    class TSelection : public TYOXDataSelection {
    public:
        TSelection(const TYOXFields& used, Integer start, Integer end, bool nextPage,
                   const std::function<void(Integer row)>& hook)
            : FUsed(used), FRow(start), FEnd(end), FNextPage(nextPage), FHook(hook)
        {
        }
        Double GetValueAsFloat(Integer column) override { return GetValueAsInt32(column); }
        Int64 GetValueAsInt64(Integer column) override { return GetValueAsInt32(column); }
        Integer GetValueAsInt32(Integer column) override
        {
            switch (FUsed[column]->Index()) {
            case 0: return FRow % ArtistCount + 1;
            case 1: return FRow % AlbumCount + 1;
            case 3: return YearOf(FRow);
            case 4: return DurationOf(FRow);
            case 5: return FRow % 6;
            default: return 0;
            }
        }
        const char16_t* GetValueAsString(Integer column, Integer& length) override
        {
            FText = FUsed[column]->Index() == 2 ? TitleOf(FRow) : UnicodeString();
            length = Integer(FText.size());
            return FText.data();
        }
        using TYOXDataSelection::GetValueAsString;
        bool HasData() override { return FRow < FEnd; }
        bool HasNextPage() override { return FNextPage; }
        bool NextRow() override
        {
            if (++FRow >= FEnd)
                return false;
            if (FHook)
                FHook(FRow);
            return true;
        }

    private:
        const TYOXFields& FUsed;
        Integer FRow;
        Integer FEnd;
        bool FNextPage;
        const std::function<void(Integer row)>& FHook;
        UnicodeString FText;
    };
};
