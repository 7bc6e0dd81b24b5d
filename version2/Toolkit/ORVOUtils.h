#pragma once
// ORVO2SE's free routines that every other module uses: the name hash of
// package entries and INI names, numbers and strings, wide file access and
// names, the wide file stream, encoding detection and the shell. Conversions
// between wide and single-byte text use the ANSI code page
// (DefaultSystemCodePage).
//
// On Linux "/" is the native delimiter; the name helpers also take "\" and
// ":" as Windows does, for the names that skins store.
#include <string_view>
#include <vector>

#include "platform/classes/Stream.h"
#include "platform/os/Modules.h"
#include "platform/rtl/System.h"
#include "platform/rtl/Types.h"
#include "platform/rtl/WinTypes.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"

namespace v2 {

// --- Hashing and numbers -------------------------------------------------------------------

// The name hash over the first 255 code units (ElfHash) or bytes (ElfHashA)
// up to the first zero; AIgnoreCase upper-cases them first.
Cardinal ElfHash(std::u16string_view AText, bool AIgnoreCase);
Cardinal ElfHashA(std::string_view AText, bool AIgnoreCase);

// " b" below 1 KB, then "0.00" (the locale's separator) with " Kb", " Mb" or,
// with AAllowGigabytes, " Gb".
UnicodeString FormatFileSize(Int64 ASize, bool AAllowGigabytes);
inline TPoint SetPoint(Integer X, Integer Y) { return {X, Y}; }
// A minimum above the maximum is lowered to it first.
Integer MinMax(Integer AValue, Integer AMin, Integer AMax);
Single MinMaxFloat(Single AValue, Single AMin, Single AMax);
// An optional sign and decimal digits; anything else (or too large) gives
// ADefault.
Integer WideStrToIntDef(std::u16string_view AText, Integer ADefault);
void ByteToHex(Byte AValue, char& AHi, char& ALo);
// 0-9, A-F and a-f; another character counts as 0.
Byte HexToByte(char16_t AHi, char16_t ALo);

// --- Strings -------------------------------------------------------------------------------

UnicodeString Utf8ToWide(std::string_view AText);
AnsiString WideToUtf8(std::u16string_view AText);
AnsiString WideToAnsi(std::u16string_view AText);
UnicodeString AnsiToWide(std::string_view AText);
AnsiString DupeAnsiString(std::string_view AText, Integer ACount);
// Same length and equal ignoring case in the user's locale.
bool WideSameText(std::u16string_view A, std::u16string_view B);
bool WideStartsText(std::u16string_view AText, std::u16string_view APrefix);

inline constexpr Integer rfReplaceAll = 1;
inline constexpr Integer rfIgnoreCase = 2;
UnicodeString WideStringReplace(std::u16string_view AText, std::u16string_view AOldPattern,
                                std::u16string_view ANewPattern, Integer AFlags);
// One part per delimiter plus one, without an empty last part after a
// trailing delimiter; "" gives one empty part.
std::vector<UnicodeString> WideExplode(std::u16string_view AText, char16_t ADelimiter);
// Each character of AText that is one of AChars becomes "_".
void ReplaceChars(UnicodeString& AText, std::u16string_view AChars);
// Without characters below 33 at both ends, cut before the first character
// below 10 that remains.
UnicodeString TrimLine(std::u16string_view AText);
inline UnicodeString IfThenStr(bool ACondition, const UnicodeString& ATrueText, const UnicodeString& AFalseText)
{
    return ACondition ? ATrueText : AFalseText;
}
// Clears AMaxChars characters of ABuffer and copies at most that many.
void WideStrPLCopy(char16_t* ABuffer, std::u16string_view AText, Integer AMaxChars);
// The character of a WM_CHAR: the high word of WParam when its low word is
// 0xFF and the high word is not 0, else the low word.
char16_t CharFromWMChar(const TMessage& AMessage);
// The system message box; the pressed button, 0 when it cannot be shown.
Integer WideMessageBox(HWND AWnd, const UnicodeString& AText, const UnicodeString& ACaption, UINT AFlags);

// --- Files and names -----------------------------------------------------------------------

using THandle = int;
inline constexpr THandle InvalidFileHandle = -1;
// Creates or truncates, for reading and writing.
inline constexpr Word WideFileModeCreate = 0xFFFF;
// Read access, everything shared: how files are loaded.
inline constexpr Word WideFileModeRead = 0x40;

THandle WideFileCreate(const UnicodeString& AName);
// WideFileModeCreate, or an existing file with the access in bits 0-1 (read,
// write, read-write) and the sharing in bits 4-7 (0 to 4; not enforced on
// Linux). The invalid handle on failure or for another mode.
THandle WideFileOpen(const UnicodeString& AName, Word AMode);
bool WideFileExists(const UnicodeString& AName);
Integer WideFileGetAttr(const UnicodeString& AName); // -1 when missing
bool WideFileSetAttr(const UnicodeString& AName, Integer AAttr);

struct TSearchRecW {
    Integer Time = 0; // last write as a local DOS date and time
    Integer Attr = 0;
    UnicodeString Name;
    Integer ExcludeAttr = 0;
};
// The first entry matching APattern whose attributes avoid the hidden,
// system and folder bits that AAttr leaves out; the search is closed.
bool WideFindFile(const UnicodeString& APattern, Integer AAttr, TSearchRecW& ASearchRec);
// AName with the entry's name as the file system spells it, or AName.
UnicodeString WideGetRealFileName(const UnicodeString& AName);

// 1-based position of the last character of AText in ADelimiters, 0 if none.
Integer WideLastDelimiter(std::u16string_view ADelimiters, std::u16string_view AText);
UnicodeString WideExtractFilePath(std::u16string_view AName); // up to the last delimiter
UnicodeString WideExtractFileName(std::u16string_view AName);
// From the last "." after the last delimiter, dot included; "" without one.
UnicodeString WideExtractFileExt(std::u16string_view AName);
UnicodeString WideExtractFileTitle(std::u16string_view AName);
UnicodeString WideChangeFileExt(std::u16string_view AName, std::u16string_view AExt);
// "C:" of a drive path, "\\server\share" of a network path, else "".
UnicodeString WideExtractFileDrive(std::u16string_view AName);
bool IsPathDelimiter(char16_t AChar);
// "" stays ""; a path ending in "/" or "\" stays as it is.
UnicodeString IncludeTrailingBackslashW(std::u16string_view APath);
// Whether a mask of "*.ext;" entries, each closed by ";", holds AFileName's
// extension, ignoring case.
bool IsFileExtInMask(std::u16string_view AMask, std::u16string_view AFileName);

UnicodeString WideGetCurrentDir();
bool WideSetCurrentDir(const UnicodeString& APath);
HMODULE WideLoadLibrary(const UnicodeString& AName);
// The program's file for module 0 or the program itself, else the
// library's; at most 260 characters.
UnicodeString WideGetModuleFileName(HMODULE AModule);
const UnicodeString& ProgramFileName();
UnicodeString ProgramPath(); // with the trailing delimiter

// --- Streams and encodings -----------------------------------------------------------------

enum TTextEncoding : Byte { teNone, teUTF16, teAnsi, teUTF8 };

// A stream over a file that never raises on opening: a file that cannot be
// opened leaves Handle() invalid (negative), and callers skip the work.
class TFileStreamW : public THandleStream {
    DECLARE_CLASS(TFileStreamW, THandleStream)
public:
    TFileStreamW(const UnicodeString& AFileName, Word AMode);
    ~TFileStreamW() override;

    const UnicodeString& FileName() const { return FFileName; }
    // UTF-16 code units as they are (no BOM), ANSI or UTF-8 bytes.
    void WriteText(std::u16string_view AText, TTextEncoding AEncoding);
    void WriteAnsi(std::string_view AText);

private:
    UnicodeString FFileName;
};

// Only EF BB BF (UTF-8) and FF FE (UTF-16) are marks; anything else is ANSI.
void DetectTextEncoding(const void* AData, Int64 ASize, Integer& ABomSize, TTextEncoding& AEncoding);
// Two upper-case hexadecimal digits per byte from AStart to AEnd.
AnsiString StreamToHex(TStream* AStream, Int64 AStart, Int64 AEnd);
AnsiString StreamRestToHex(TStream* AStream);
void WriteAnsiToStream(TStream* AStream, std::string_view AText);
void WriteWideToStream(TStream* AStream, std::u16string_view AText, bool AAnsi);

// --- Shell and system ----------------------------------------------------------------------

// True when the shell opened the file.
bool ShellOpen(const UnicodeString& AFileName);
bool ShellOpenEx(const UnicodeString& AFileName, const UnicodeString& AParameters);
bool IsURL(std::u16string_view AText);
// A text that starts with a scheme and "://" is opened as it is, any other
// as "http://" and the text; false for "".
bool OpenURL(const UnicodeString& AURL);

enum TWindowsVersion : Byte { wvUnknown, wv95, wvME, wv2000, wvXP, wvVista, wv7 };
// This platform offers the services of Windows 7.
TWindowsVersion GetWindowsVersion();

// A hidden window for timers and notifications whose messages go to its
// method: the platform's, as for every generation.
using ::AllocateUtilityWindow;
using ::DeallocateUtilityWindow;
// In screen coordinates; (-1, -1) when unknown.
TPoint GetMousePos();

} // namespace v2
