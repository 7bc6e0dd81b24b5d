#pragma once
// Keys and clicks as a person makes them on a real X display: through XTest, by a
// connection of its own, as another program would. Kept out of the test
// units: Xlib's names collide with the class library's.
#include <string_view>

// The connection to the display DISPLAY names (an Xlib Display*), opened on
// first use with the server's auto-repeat off and every key the server holds
// down released (a run killed mid-step leaves its keys down, and a held Alt
// turns every later click into the window manager's); nil when the display
// does not answer or has no XTest.
void* X11TestInputDisplay();
// Releases the keys and the left button pressed here and not released yet,
// and turns the server's auto-repeat off again, as a test that ends early must.
void X11TestReleaseHeld();
// The server's auto-repeat on, for a test of a key held down, or off.
void X11TestKeyRepeat(bool AOn);
// A key by its X keysym, pressed or released.
void X11TestKey(unsigned AKeySym, bool ADown);
// A key by its X keysym, pressed and released.
void X11TestPressKey(unsigned AKeySym);
// One printable ASCII character pressed and released, with Shift around it
// when the keyboard types it shifted.
void X11TestTypeCharacter(char ACharacter);
// Each character of a printable ASCII text typed in turn.
void X11TestTypeText(std::string_view AText);
// The pointer to the screen point.
void X11TestMoveTo(int AX, int AY);
// The pointer to the screen point, and a click of the left button there.
void X11TestClickAt(int AX, int AY);
// The left button pressed or released where the pointer is (a drag).
void X11TestLeftButton(bool ADown);
