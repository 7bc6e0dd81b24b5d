#pragma once
// The numbered genres of the old tag formats, as the ID3v1 list with its
// later extensions was published. Peers store the index; two entries are
// spelled as each generation writes them.
#include "platform/rtl/System.h"

inline constexpr Integer StandardGenreCount = 148;

// gsPublished keeps the list's own "Psychadelic" (67) and "Bebob" (85);
// gsRevised writes "Psychedelic" and "Bebob Jazz".
enum TGenreSpelling { gsPublished, gsRevised };

// Nil outside 0..147.
const char16_t* StandardGenreName(Integer AIndex, TGenreSpelling ASpelling);
