#pragma once
// A provider for the filter editor's tests: an indexed Artist, a Title, a
// Year, an Added date, a Mood number and an internal Id, over a few rows,
// and a nested filter over them with its stored form.
#include <string>

#include "tests/MusicLibrary/DataLibrary/YOXMemorySource.h"
#include "platform/classes/Stream.h"

struct TFilterTestLibrary {
    TYOXIndexedStrings Artists;
    TYOXMemoryProvider* Provider;
    TYOXField *Artist, *Title, *Year, *Added, *Mood, *Id;

    TFilterTestLibrary()
    {
        Provider = New<TYOXMemoryProvider>([this](TYOXMemoryProvider* p) {
            p->AddField(Artist = New<TYOXIndexedStringField>(u"Artist", &Artists));
            p->AddField(Title = New<TYOXStringField>(u"Title"));
            p->AddField(Year = New<TYOXIntegerField>(u"Year"));
            p->AddField(Added = New<TYOXDateTimeField>(u"Added"));
            p->AddField(Mood = New<TYOXIntegerField>(u"Mood"));
            p->AddInternalField(Id = New<TYOXInt64Field>(u"Id"));
        });
    }
    ~TFilterTestLibrary() { Free(Provider); }
    TFilterTestLibrary(const TFilterTestLibrary&) = delete;
    TFilterTestLibrary& operator=(const TFilterTestLibrary&) = delete;

    void Fill()
    {
        const Integer alpha = Artists.GetIndex(u"Alpha"), beta = Artists.GetIndex(u"Beta");
        Provider->AddRow({alpha, u"One", 1975, 40000.0, 10});
        Provider->AddRow({beta, u"Two", 1999, 41000.0, 2});
        Provider->AddRow({beta, u"Three", 2004, 42000.0, 1});
    }
    // AND: Title CONTAINS "o", Year BETWEEN 1970 and 1979, and NOT AND of
    // Artist = Beta and Mood > 1.
    void NestedFilter(TYOXFilter& AFilter)
    {
        AFilter.Operation = fgoAND;
        AFilter.Add(Title, u"o", ffoContains);
        AFilter.Add(Year, 1970, ffoBetween, 1979);
        TYOXFieldFilterGroup* group = AFilter.AddGroup();
        group->Operation = fgoNOTAND;
        Integer beta = 0;
        Artists.GetIndex(u"Beta", beta);
        group->Add(Artist, beta, ffoEquals);
        group->Add(Mood, 1, ffoGreaterThan);
    }
    static std::string XML(TYOXFilter& AFilter)
    {
        TNUXXMLDocument document;
        AFilter.Save(document.Add("filter"));
        TMemoryStream stream;
        document.SaveToStream(&stream);
        return std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
    }
};
