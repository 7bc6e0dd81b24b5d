#pragma once
// Clipboard formats, the clipboard, the OLE clipboard and OLE start-up.
//
// The clipboard is the display's (IClipboardStore of the back end), where
// formats travel by name (platform/win/ClipboardFormats.h): registered formats
// as their names, standard ones as "CF_UNICODETEXT", "CF_HDROP", "CF_DIB"...
// The store takes whole sets of formats, so what an opening of the clipboard
// sets goes to the store when it is closed, and an OLE data object put on
// the clipboard is rendered there at once (in global memory or a stream).
// CF_TEXT is kept as CF_UNICODETEXT and CF_BITMAP as CF_DIB; each is made
// from the other when asked for.
#include "platform/ole/DataObject.h"
#include "platform/rtl/WinTypes.h"

inline constexpr UINT CF_TEXT = 1;
inline constexpr UINT CF_BITMAP = 2;
inline constexpr UINT CF_METAFILEPICT = 3;
inline constexpr UINT CF_SYLK = 4;
inline constexpr UINT CF_DIF = 5;
inline constexpr UINT CF_TIFF = 6;
inline constexpr UINT CF_OEMTEXT = 7;
inline constexpr UINT CF_DIB = 8;
inline constexpr UINT CF_PALETTE = 9;
inline constexpr UINT CF_PENDATA = 10;
inline constexpr UINT CF_RIFF = 11;
inline constexpr UINT CF_WAVE = 12;
inline constexpr UINT CF_UNICODETEXT = 13;
inline constexpr UINT CF_ENHMETAFILE = 14;
inline constexpr UINT CF_HDROP = 15;
inline constexpr UINT CF_LOCALE = 16;
inline constexpr UINT CF_DIBV5 = 17;

inline constexpr HRESULT CO_E_NOTINITIALIZED = HRESULT(0x800401F0);
inline constexpr HRESULT CLIPBRD_E_CANT_OPEN = HRESULT(0x800401D0);
inline constexpr HRESULT CLIPBRD_E_CANT_SET = HRESULT(0x800401D2);

// OLE for the calling thread, counted: S_OK the first time, S_FALSE after.
// reserved must be nil.
HRESULT OleInitialize(void* reserved);
void OleUninitialize();

// Names to numbers from 0xC000 up, the same for the same name (ignoring
// ASCII case) while the process lives; a standard name ("CF_HDROP") gives
// its standard number. 0 for an empty name or when the numbers are used up.
UINT RegisterClipboardFormat(const char16_t* name);
// Registered formats only (as on Windows): copies at most maxCount - 1
// characters and a NUL; answers the number copied, 0 for other numbers.
int GetClipboardFormatName(UINT format, char16_t* buffer, int maxCount);
// The name a format travels under; empty for an unknown number.
UnicodeString ClipboardFormatToName(UINT format);

// One thread at a time has the clipboard open (FALSE for the others).
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
// Takes a global-memory block (a bitmap for CF_BITMAP), which belongs to the
// clipboard afterwards; answers it, or 0 when the clipboard is not open, the
// data is 0 (rendering later is not offered) or unreadable.
HANDLE SetClipboardData(UINT format, HANDLE data);
// A block (a bitmap for CF_BITMAP) that belongs to the clipboard and stays
// valid until it is closed; 0 when it is not open or the format is absent.
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
// Grows with every new content, of this program or another.
DWORD GetClipboardSequenceNumber();

// The clipboard's Unicode text, for the edit controls: nothing happens (and
// the text is empty) when the clipboard cannot be opened.
void SetClipboardText(const UnicodeString& AText);
UnicodeString ClipboardText();

// Renders every format of the object (as EnumFormatEtc lists them) onto the
// clipboard and keeps the object as the current one; nil empties the
// clipboard when the current object is this program's.
HRESULT OleSetClipboard(IDataObject* data);
// A data object over the clipboard as it is when asked.
HRESULT OleGetClipboard(IDataObject** data);
// The data stays; the object is let go.
HRESULT OleFlushClipboard();
// S_OK while data is what OleSetClipboard put there and nothing replaced it.
HRESULT OleIsCurrentClipboard(IDataObject* data);
