/*
 * Supplies the string, file name, stream and shell helpers that the rest of the toolkit builds on.
 * Names are hashed and compared ignoring case, ANSI conversions follow the default code page at
 * the moment of the call, and the file name functions all cut at the position NameStart finds.
 * TFileStreamW opens through WideFileOpen and closes its own handle, while the stream functions
 * write text or hexadecimal digits at a stream's position. Bad input mostly gives a default, an
 * empty text or false rather than an exception.
 */
#include "version2/Toolkit/ORVOUtils.h"

#include <unistd.h>

#include <algorithm>

#include "Common/Common.Hashes.h"
#include "Common/Common.UTF8.h"
#include "platform/os/CodePages.h"
#include "platform/os/Files.h"
#include "platform/os/Locale.h"
#include "platform/os/Shell.h"
#include "platform/rtl/NumberText.h"
#include "platform/rtl/StringUtils.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/win/Input.h"
#include "platform/win/WindowTree.h"

namespace v2 {

IMPLEMENT_CLASS(TFileStreamW)

namespace {

// Also the size of the buffer in ElfHash, so HashedPart must cut the text before it is copied
// there.
constexpr size_t HashedLength = 255;

// Cuts to 255 units, then at the first zero. Longer names that agree up to there share a hash, so
// a match by hash still needs a comparison of the texts.
template <class TText>
TText HashedPart(TText AText)
{
    AText = AText.substr(0, std::min(AText.size(), HashedLength));
    return AText.substr(0, AText.find(typename TText::value_type(0)));
}

constexpr char HexDigits[] = "0123456789ABCDEF";

// A character that is no hexadecimal digit counts as 0 and is not reported: HexToByte of "G1"
// gives 1.
Byte HexValue(char16_t AChar)
{
    if (AChar >= u'0' && AChar <= u'9')
        return Byte(AChar - u'0');
    if (AChar >= u'A' && AChar <= u'F')
        return Byte(AChar - u'A' + 10);
    if (AChar >= u'a' && AChar <= u'f')
        return Byte(AChar - u'a' + 10);
    return 0;
}

// Converts in place, unit for unit; WideStringReplace relies on the length staying the same.
UnicodeString UpperCased(std::u16string_view AText)
{
    UnicodeString result(AText);
    CharUpperBuff(result.data(), result.size());
    return result;
}

// The Windows name rules for names stored in skins, and the native "/".
constexpr std::u16string_view NameDelimiters = u"\\:/";

// WideLastDelimiter counts from one and gives 0 for none, which is just the zero-based start of
// the name: in "C:\a\b.txt" the last delimiter is at index 4 and the result is 5.
size_t NameStart(std::u16string_view AName) { return size_t(WideLastDelimiter(NameDelimiters, AName)); }

// The position of the extension's dot, npos without one.
size_t ExtensionDot(std::u16string_view AName)
{
    // A dot before the last delimiter belongs to a folder, so "a.b/c" has no extension.
    const size_t dot = AName.rfind(u'.');
    return dot != std::u16string_view::npos && dot >= NameStart(AName) ? dot : std::u16string_view::npos;
}

// Only a web link opens as written: any other handler ("file:", a custom
// scheme) could run what a skin names.
bool IsWebLink(std::u16string_view AText)
{
    const size_t end = AText.find(u"://");
    if (end == std::u16string_view::npos)
        return false;
    const std::u16string_view scheme = AText.substr(0, end);
    return WideSameText(scheme, u"http") || WideSameText(scheme, u"https") || WideSameText(scheme, u"ftp") ||
           WideSameText(scheme, u"mms");
}

bool ShellOpened(const UnicodeString& AFileName, const char16_t* AParameters)
{
    // Answers up to 32 are the shell's errors.
    return ShellExecute(0, u"open", AFileName.c_str(), AParameters, nullptr, SW_SHOWNORMAL) > 32;
}

} // namespace

// --- Hashing and numbers -------------------------------------------------------------------

Cardinal ElfHash(std::u16string_view AText, bool AIgnoreCase)
{
    const std::u16string_view text = HashedPart(AText);
    if (!AIgnoreCase)
        return ElfHashOfUnits(text.data(), Integer(text.size()));
    // Upper-cased in room of its own: names are looked up by this hash.
    char16_t upper[HashedLength];
    std::copy(text.begin(), text.end(), upper);
    // The buffer has no terminating zero; the length alone bounds the conversion and the hash.
    CharUpperBuff(upper, text.size());
    return ElfHashOfUnits(upper, Integer(text.size()));
}

Cardinal ElfHashA(std::string_view AText, bool AIgnoreCase)
{
    std::string text(HashedPart(AText));
    if (AIgnoreCase) {
        // Upper-cased in the ANSI page; where a multi-byte page changes the
        // length, the bytes stay as they are.
        std::string upper = WideToAnsi(UpperCased(AnsiToWide(text)));
        if (upper.size() == text.size())
            text = upper;
    }
    return ElfHashOfUnits(text.data(), Integer(text.size()));
}

// 1536 gives "1.50 Kb". The unit is chosen before rounding, so 1048575 shows as "1024.00 Kb", and
// without gigabytes 1073741824 shows as "1024.00 Mb".
UnicodeString FormatFileSize(Int64 ASize, bool AAllowGigabytes)
{
    if (ASize < 1024)
        return IntToStr(ASize) + u" b";
    if (ASize < 1048576)
        return FormatFloat(u"0.00", Extended(ASize) / 1024) + u" Kb";
    if (ASize < 1073741824 || !AAllowGigabytes)
        return FormatFloat(u"0.00", Extended(ASize) / 1048576) + u" Mb";
    return FormatFloat(u"0.00", Extended(ASize) / 1073741824) + u" Gb";
}

Integer MinMax(Integer AValue, Integer AMin, Integer AMax)
{
    // std::clamp is undefined for reversed bounds. Lowering AMin makes the upper bound win: 5
    // between 10 and 3 gives 3.
    AMin = std::min(AMin, AMax);
    return std::clamp(AValue, AMin, AMax);
}

Single MinMaxFloat(Single AValue, Single AMin, Single AMax)
{
    AMin = std::min(AMin, AMax);
    return std::clamp(AValue, AMin, AMax);
}

// Accepts an optional sign and decimal digits only; a space, a lone sign or an empty text gives
// ADefault.
Integer WideStrToIntDef(std::u16string_view AText, Integer ADefault)
{
    size_t i = 0;
    const bool negative = !AText.empty() && AText[0] == u'-';
    if (!AText.empty() && (AText[0] == u'-' || AText[0] == u'+'))
        i = 1;
    if (i == AText.size())
        return ADefault;
    Int64 value = 0;
    for (; i < AText.size(); ++i) {
        if (AText[i] < u'0' || AText[i] > u'9')
            return ADefault;
        value = value * 10 + (AText[i] - u'0');
        // Lets 2147483648 through because "-2147483648" is valid; the last line then rejects it
        // without the minus. Leaving early also keeps long digit strings from overflowing value.
        if (value > Int64(0x80000000))
            return ADefault;
    }
    value = negative ? -value : value;
    return value > 0x7FFFFFFF ? ADefault : Integer(value);
}

void ByteToHex(Byte AValue, char& AHi, char& ALo)
{
    AHi = HexDigits[AValue >> 4];
    ALo = HexDigits[AValue & 15];
}

Byte HexToByte(char16_t AHi, char16_t ALo) { return Byte(HexValue(AHi) << 4 | HexValue(ALo)); }

// --- Strings -------------------------------------------------------------------------------

UnicodeString Utf8ToWide(std::string_view AText) { return DecodeUTF8(AText); }

AnsiString WideToUtf8(std::u16string_view AText) { return EncodeUTF8(AText); }

// The page is asked for at each call, so the same text can give other bytes after SelectLanguage
// has changed it.
AnsiString WideToAnsi(std::u16string_view AText) { return UnicodeToAnsi(AText, DefaultSystemCodePage()); }

UnicodeString AnsiToWide(std::string_view AText) { return AnsiToUnicode(AText, DefaultSystemCodePage()); }

AnsiString DupeAnsiString(std::string_view AText, Integer ACount)
{
    AnsiString result;
    for (Integer i = 0; i < ACount; ++i)
        result += AText;
    return result;
}

bool WideSameText(std::u16string_view A, std::u16string_view B)
{
    // The length test keeps apart texts of different length that a locale comparison might treat
    // as equal.
    return A.size() == B.size() && LocaleCompare(A, B, true) == 0;
}

bool WideStartsText(std::u16string_view AText, std::u16string_view APrefix)
{
    return AText.size() >= APrefix.size() && WideSameText(AText.substr(0, APrefix.size()), APrefix);
}

UnicodeString WideStringReplace(std::u16string_view AText, std::u16string_view AOldPattern,
                                std::u16string_view ANewPattern, Integer AFlags)
{
    // An empty pattern is found at every position without moving on, and the loop would never end.
    if (AOldPattern.empty())
        return UnicodeString(AText);
    const bool ignoreCase = AFlags & rfIgnoreCase;
    // The search runs on upper-cased copies, but the pieces are cut from AText, so the text around
    // a match keeps its case.
    const UnicodeString searched = ignoreCase ? UpperCased(AText) : UnicodeString(AText);
    const UnicodeString pattern = ignoreCase ? UpperCased(AOldPattern) : UnicodeString(AOldPattern);
    UnicodeString result;
    size_t from = 0;
    for (size_t at = searched.find(pattern); at != UnicodeString::npos; at = searched.find(pattern, from)) {
        result.append(AText.substr(from, at - from)).append(ANewPattern);
        // Goes on behind the match in the source, so inserted text is not searched again: with
        // rfReplaceAll, "a" to "aa" turns "aba" into "aabaa".
        from = at + pattern.size();
        if (!(AFlags & rfReplaceAll))
            break;
    }
    return result.append(AText.substr(from));
}

std::vector<UnicodeString> WideExplode(std::u16string_view AText, char16_t ADelimiter)
{
    std::vector<UnicodeString> parts;
    size_t from = 0;
    for (size_t at = AText.find(ADelimiter); at != std::u16string_view::npos; at = AText.find(ADelimiter, from)) {
        parts.emplace_back(AText.substr(from, at - from));
        from = at + 1;
    }
    // A delimiter at the end adds no empty part: "a,b," gives two parts and "a,,b" three. An empty
    // text gives one empty part, so the result has at least one element.
    if (from < AText.size() || parts.empty())
        parts.emplace_back(AText.substr(from));
    return parts;
}

void ReplaceChars(UnicodeString& AText, std::u16string_view AChars)
{
    for (char16_t& c : AText)
        if (AChars.find(c) != std::u16string_view::npos)
            c = u'_';
}

UnicodeString TrimLine(std::u16string_view AText)
{
    UnicodeString line = Trim(AText);
    // Cuts the whole rest of the line at the first character below 10, not just that character. A
    // tab is 9, so "a", tab, "b" becomes "a".
    line.erase(std::find_if(line.begin(), line.end(), [](char16_t c) { return c < 10; }), line.end());
    return line;
}

void WideStrPLCopy(char16_t* ABuffer, std::u16string_view AText, Integer AMaxChars)
{
    if (AMaxChars <= 0)
        return;
    // ABuffer must have room for AMaxChars units, since all of them are written; a short text
    // leaves zeros behind it.
    std::fill_n(ABuffer, AMaxChars, u'\0');
    std::copy_n(AText.begin(), std::min(AText.size(), size_t(AMaxChars)), ABuffer);
}

char16_t CharFromWMChar(const TMessage& AMessage)
{
    const Cardinal param = Cardinal(AMessage.WParam);
    const Word low = Word(param & 0xFFFF), high = Word(param >> 16);
    // A low word of 0xFF says that the character is in the high word: 0x041F00FF gives 0x041F.
    // With a high word of 0 it is the character 0xFF itself.
    return char16_t(low == 0xFF && high != 0 ? high : low);
}

Integer WideMessageBox(HWND AWnd, const UnicodeString& AText, const UnicodeString& ACaption, UINT AFlags)
{
    return MessageBoxW(AWnd, AText, ACaption, AFlags);
}

// --- Files and names -----------------------------------------------------------------------

THandle WideFileCreate(const UnicodeString& AName) { return FileCreate(AName); }

THandle WideFileOpen(const UnicodeString& AName, Word AMode)
{
    if (AMode == WideFileModeCreate)
        return FileCreate(AName);
    // The low two bits are the access and bits 4 to 7 the sharing. Access 3 or sharing above 4 is
    // refused, so 0x50 fails; a valid sharing value is checked but not passed on.
    if ((AMode & 3) == 3 || ((AMode >> 4) & 15) > 4)
        return InvalidFileHandle;
    return FileOpen(AName, AMode & 3);
}

bool WideFileExists(const UnicodeString& AName) { return FileExists(AName); }

Integer WideFileGetAttr(const UnicodeString& AName) { return FileGetAttr(AName); }

bool WideFileSetAttr(const UnicodeString& AName, Integer AAttr) { return FileSetAttr(AName, AAttr); }

// Gives the first match only and closes the search at once, so there is nothing for the caller to
// close.
bool WideFindFile(const UnicodeString& APattern, Integer AAttr, TSearchRecW& ASearchRec)
{
    TSearchRec search;
    if (FindFirst(APattern, AAttr, search) != 0)
        return false;
    ASearchRec.Time = search.Time;
    ASearchRec.Attr = search.Attr;
    ASearchRec.Name = search.Name.substr(0, 260);
    // Those of the three attributes that AAttr did not ask for: faDirectory alone leaves faHidden
    // and faSysFile.
    ASearchRec.ExcludeAttr = ~AAttr & (faHidden | faSysFile | faDirectory);
    FindClose(search);
    return true;
}

// Takes the last part of the name as the directory search reports it; the path stays as given. A
// file that is not found gives AName back.
UnicodeString WideGetRealFileName(const UnicodeString& AName)
{
    TSearchRecW search;
    if (!WideFileExists(AName) || !WideFindFile(AName, faAnyFile & ~faDirectory, search))
        return AName;
    return WideExtractFilePath(AName) + search.Name;
}

// Counts from one, with 0 for no delimiter; NameStart depends on both.
Integer WideLastDelimiter(std::u16string_view ADelimiters, std::u16string_view AText)
{
    const size_t at = AText.find_last_of(ADelimiters);
    return at == std::u16string_view::npos ? 0 : Integer(at + 1);
}

UnicodeString WideExtractFilePath(std::u16string_view AName) { return UnicodeString(AName.substr(0, NameStart(AName))); }

UnicodeString WideExtractFileName(std::u16string_view AName) { return UnicodeString(AName.substr(NameStart(AName))); }

UnicodeString WideExtractFileExt(std::u16string_view AName)
{
    const size_t dot = ExtensionDot(AName);
    return dot == std::u16string_view::npos ? UnicodeString() : UnicodeString(AName.substr(dot));
}

// Only the last extension goes: "a.tar.gz" gives "a.tar", and ".ini" gives an empty title.
UnicodeString WideExtractFileTitle(std::u16string_view AName)
{
    const UnicodeString name = WideExtractFileName(AName);
    return name.substr(0, name.size() - WideExtractFileExt(name).size());
}

UnicodeString WideChangeFileExt(std::u16string_view AName, std::u16string_view AExt)
{
    // Without an extension the cut position is npos, so the whole name is kept and AExt appended.
    // AExt must bring its own dot.
    return UnicodeString(AName.substr(0, ExtensionDot(AName))).append(AExt);
}

UnicodeString WideExtractFileDrive(std::u16string_view AName)
{
    // "C:\x" gives "C:", and "\\srv\share\x" gives "\\srv\share"; a name that ends within the
    // server or share is returned whole.
    if (AName.size() >= 2 && AName[1] == u':')
        return UnicodeString(AName.substr(0, 2));
    if (AName.size() >= 2 && IsPathDelimiter(AName[0]) && IsPathDelimiter(AName[1])) {
        // The server's name, then the share's.
        const size_t server = AName.find_first_of(u"\\/", 2);
        if (server == std::u16string_view::npos)
            return UnicodeString(AName);
        return UnicodeString(AName.substr(0, AName.find_first_of(u"\\/", server + 1)));
    }
    return {};
}

bool IsPathDelimiter(char16_t AChar) { return AChar == u'/' || AChar == u'\\'; }

UnicodeString IncludeTrailingBackslashW(std::u16string_view APath)
{
    if (APath.empty() || IsPathDelimiter(APath.back()))
        return UnicodeString(APath);
    return UnicodeString(APath) + u'\\';
}

// Each entry of the mask must end in ";", the last one too: "A.JPG" is looked up as "*.jpg;" and
// found in "*.bmp;*.jpg;". The semicolon keeps ".jp" from matching ".jpg".
bool IsFileExtInMask(std::u16string_view AMask, std::u16string_view AFileName)
{
    UnicodeString mask(AMask), entry = u"*" + WideExtractFileExt(AFileName) + u";";
    CharLowerBuff(mask.data(), mask.size());
    CharLowerBuff(entry.data(), entry.size());
    return mask.find(entry) != UnicodeString::npos;
}

UnicodeString WideGetCurrentDir() { return GetCurrentDir(); }

bool WideSetCurrentDir(const UnicodeString& APath) { return SetCurrentDir(APath); }

HMODULE WideLoadLibrary(const UnicodeString& AName) { return LoadLibrary(AName); }

UnicodeString WideGetModuleFileName(HMODULE AModule) { return GetModuleFileName(AModule).substr(0, 260); }

const UnicodeString& ProgramFileName()
{
    // Asked once and kept, so the reference stays valid for later callers.
    static const UnicodeString name = WideGetModuleFileName(0);
    return name;
}

UnicodeString ProgramPath() { return WideExtractFilePath(ProgramFileName()); }

// --- Streams and encodings -----------------------------------------------------------------

TFileStreamW::TFileStreamW(const UnicodeString& AFileName, Word AMode)
    : THandleStream(WideFileOpen(AFileName, AMode)), FFileName(AFileName)
{
}

TFileStreamW::~TFileStreamW()
{
    // THandleStream does not close its handle, and a negative one means that the file was not
    // opened.
    if (FHandle >= 0)
        ::close(FHandle);
}

// Writes no encoding mark; a caller that wants one has to write it first. teNone writes nothing.
void TFileStreamW::WriteText(std::u16string_view AText, TTextEncoding AEncoding)
{
    switch (AEncoding) {
    case teUTF16:
        WriteBuffer(AText.data(), Int64(AText.size() * 2));
        break;
    case teAnsi:
        WriteAnsi(WideToAnsi(AText));
        break;
    case teUTF8:
        WriteAnsi(WideToUtf8(AText));
        break;
    case teNone:
        break;
    }
}

void TFileStreamW::WriteAnsi(std::string_view AText) { WriteBuffer(AText.data(), Int64(AText.size())); }

// Without a mark the answer is teAnsi, even for bytes that happen to be UTF-8. The size is tested
// before the bytes, so short or empty data is not read past its end.
void DetectTextEncoding(const void* AData, Int64 ASize, Integer& ABomSize, TTextEncoding& AEncoding)
{
    const auto* bytes = static_cast<const Byte*>(AData);
    AEncoding = teAnsi;
    ABomSize = 0;
    if (ASize >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        AEncoding = teUTF8;
        ABomSize = 3;
    } else if (ASize >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        AEncoding = teUTF16;
        ABomSize = 2;
    }
}

// Moves the stream to AStart and leaves it at AEnd. The bytes 0A FF give "0AFF"; ReadBuffer raises
// when the stream ends too early.
AnsiString StreamToHex(TStream* AStream, Int64 AStart, Int64 AEnd)
{
    if (AEnd <= AStart)
        return {};
    std::string bytes(size_t(AEnd - AStart), '\0');
    AStream->SetPosition(AStart);
    AStream->ReadBuffer(bytes.data(), Int64(bytes.size()));
    AnsiString hex(bytes.size() * 2, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        ByteToHex(Byte(bytes[i]), hex[2 * i], hex[2 * i + 1]);
    return hex;
}

AnsiString StreamRestToHex(TStream* AStream) { return StreamToHex(AStream, AStream->Position(), AStream->Size()); }

void WriteAnsiToStream(TStream* AStream, std::string_view AText) { AStream->WriteBuffer(AText.data(), Int64(AText.size())); }

void WriteWideToStream(TStream* AStream, std::u16string_view AText, bool AAnsi)
{
    if (AAnsi)
        WriteAnsiToStream(AStream, WideToAnsi(AText));
    else
        AStream->WriteBuffer(AText.data(), Int64(AText.size() * 2));
}

// --- Shell and system ----------------------------------------------------------------------

bool ShellOpen(const UnicodeString& AFileName) { return ShellOpened(AFileName, nullptr); }

bool ShellOpenEx(const UnicodeString& AFileName, const UnicodeString& AParameters)
{
    return ShellOpened(AFileName, AParameters.c_str());
}

bool IsURL(std::u16string_view AText)
{
    // WideSameText needs equal lengths, so a text shorter than six characters is no link.
    const std::u16string_view start = AText.substr(0, 6);
    return WideSameText(start, u"http:/") || WideSameText(start, u"ftp://") || WideSameText(start, u"mms://");
}

bool OpenURL(const UnicodeString& AURL)
{
    if (AURL.empty())
        return false;
    // A skin's link may hold "//" anywhere; only a web scheme at its start
    // makes it a link of its own, so a path never reaches the opener as a file.
    return ShellOpen(IsWebLink(AURL) ? AURL : u"http://" + AURL);
}

// A fixed answer: callers that choose by version take the wv7 path on whatever system they run.
TWindowsVersion GetWindowsVersion() { return wv7; }

TPoint GetMousePos()
{
    POINT point;
    // (-1, -1) stands for a position that could not be read.
    if (!GetCursorPos(&point))
        return {-1, -1};
    return {point.x, point.y};
}

} // namespace v2
