#pragma once
// The .orvopl files of this folder: test_v3_Services writes them from these
// tables (and compares them with the committed bytes), test_Playlists reads
// them with the later generation's reader to the same values. Plain types
// only, so that both generations can include it.

struct TPlaylistFixtureTrack {
    const char16_t* FileName; // relative names resolve against this folder
    const char16_t* Group;    // the group the track opens, or nullptr
    bool Expanded;
    bool Switch;
    const char16_t* Artist;
    const char16_t* Album;
    const char16_t* Genre;
    const char16_t* Title;   // as written
    const char16_t* Read;    // the title as read back
    unsigned Duration;       // ms
    long long FileSize;
    int PlaybackIndex;
};

struct TPlaylistFixture {
    const char* FileName;
    bool AbsolutePaths;
    const char16_t* ID;
    const char16_t* Name;
    int Cursor;
    const char16_t* SortBy;
    int Count;
    TPlaylistFixtureTrack Tracks[3];
};

inline constexpr TPlaylistFixture PlaylistFixtures[] = {
    {"groups.orvopl", true, u"{5B0F0A12-8E3D-4C1B-9F55-2D6A7C1E4B01}", u"Evening \u00c9coute", 2, u"%A - %T", 3,
     {{u"/music/Rock/01 Intro.mp3", u"Rock", true, true, u"Band", u"First", u"Rock", u"Intro", u"Intro", 61000,
       2048000, 2},
      {u"/music/Rock/02 Pipe.mp3", nullptr, false, true, u"Band", u"First", u"Rock", u"Pipe|Dream \U0001F3B5",
       u"Pipe_Dream \U0001F3B5", 185500, 7340032, 0},
      {u"/music/Jazz/Blue.mp3", u"Jazz", false, false, u"Trio", u"Late", u"Jazz", u"Blue", u"Blue", 300000,
       12000000, 1}}},
    {"relative.orvopl", false, u"{5B0F0A12-8E3D-4C1B-9F55-2D6A7C1E4B02}", u"Relative", 0, nullptr, 2,
     {{u"sub/a.mp3", nullptr, false, true, u"", u"", u"", u"A", u"A", 1000, 10, 0},
      {u"/elsewhere/b.mp3", nullptr, false, true, u"", u"", u"", u"B", u"B", 2000, 20, 1}}},
};
