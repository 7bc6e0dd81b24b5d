// Library preimages fill playlists of the playlists' own test surroundings.
#include "tests/Playlists/PlaylistTestSupport.cpp"
