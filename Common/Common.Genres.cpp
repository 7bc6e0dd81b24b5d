/*
 * Turns a stored genre number into its name by a direct index into one constant table. The table
 * holds the revised spellings, and the lookup replaces two of them when the published ones are
 * asked for. No state changes, so calls may come in any order.
 */
#include "Common/Common.Genres.h"

namespace {

// These are positions in the table below and must keep pointing at "Psychedelic" and "Bebob Jazz".
constexpr Integer Psychedelic = 67;
constexpr Integer BebobJazz = 85;

// The position is the genre number, from "Blues" at 0 to "Synthpop" at 147, so inserting, removing
// or sorting entries would rename genres in existing tags. Too few entries would still compile and
// leave null pointers at the end.
constexpr const char16_t* RevisedGenres[StandardGenreCount] = {
    u"Blues", u"Classic Rock", u"Country", u"Dance", u"Disco", u"Funk", u"Grunge", u"Hip-Hop", u"Jazz",
    u"Metal", u"New Age", u"Oldies", u"Other", u"Pop", u"R&B", u"Rap", u"Reggae", u"Rock", u"Techno",
    u"Industrial", u"Alternative", u"Ska", u"Death Metal", u"Pranks", u"Soundtrack", u"Euro-Techno",
    u"Ambient", u"Trip-Hop", u"Vocal", u"Jazz+Funk", u"Fusion", u"Trance", u"Classical", u"Instrumental",
    u"Acid", u"House", u"Game", u"Sound Clip", u"Gospel", u"Noise", u"AlternRock", u"Bass", u"Soul",
    u"Punk", u"Space", u"Meditative", u"Instrumental Pop", u"Instrumental Rock", u"Ethnic", u"Gothic",
    u"Darkwave", u"Techno-Industrial", u"Electronic", u"Pop-Folk", u"Eurodance", u"Dream",
    u"Southern Rock", u"Comedy", u"Cult", u"Gangsta", u"Top ", u"Christian Rap", u"Pop/Funk", u"Jungle",
    u"Native American", u"Cabaret", u"New Wave", u"Psychedelic", u"Rave", u"Showtunes", u"Trailer",
    u"Lo-Fi", u"Tribal", u"Acid Punk", u"Acid Jazz", u"Polka", u"Retro", u"Musical", u"Rock & Roll",
    u"Hard Rock", u"Folk", u"Folk-Rock", u"National Folk", u"Swing", u"Fast Fusion", u"Bebob Jazz",
    u"Latin", u"Revival", u"Celtic", u"Bluegrass", u"Avantgarde", u"Gothic Rock", u"Progressive Rock",
    u"Psychedelic Rock", u"Symphonic Rock", u"Slow Rock", u"Big Band", u"Chorus", u"Easy Listening",
    u"Acoustic", u"Humour", u"Speech", u"Chanson", u"Opera", u"Chamber Music", u"Sonata", u"Symphony",
    u"Booty Bass", u"Primus", u"Porn Groove", u"Satire", u"Slow Jam", u"Club", u"Tango", u"Samba",
    u"Folklore", u"Ballad", u"Power Ballad", u"Rhythmic Soul", u"Freestyle", u"Duet", u"Punk Rock",
    u"Drum Solo", u"A capella", u"Euro-House", u"Dance Hall", u"Goa", u"Drum & Bass", u"Club-House",
    u"Hardcore", u"Terror", u"Indie", u"BritPop", u"Negerpunk", u"Polsk Punk", u"Beat",
    u"Christian Gangsta Rap", u"Heavy Metal", u"Black Metal", u"Crossover", u"Contemporary Christian",
    u"Christian Rock", u"Merengue", u"Salsa", u"Thrash Metal", u"Anime", u"JPop", u"Synthpop"};

} // namespace

// The result points to a string literal: it stays valid for the whole run and is not the caller's
// to free.
const char16_t* StandardGenreName(Integer AIndex, TGenreSpelling ASpelling)
{
    if (AIndex < 0 || AIndex >= StandardGenreCount)
        return nullptr;
    // Only the exact index is respelled: 67 gives "Psychadelic", while "Psychedelic Rock" at 93
    // reads the same in both spellings.
    if (ASpelling == gsPublished && AIndex == Psychedelic)
        return u"Psychadelic";
    if (ASpelling == gsPublished && AIndex == BebobJazz)
        return u"Bebob";
    return RevisedGenres[AIndex];
}
