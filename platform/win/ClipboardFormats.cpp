/*
 * Converts clipboard and drag data between the program's byte layouts and those a display's
 * selection targets carry. One table pairs formats with targets, and the name lookups in both
 * directions walk it. Each converter first checks its pair through FormatOfSelectionTarget, then
 * picks the conversion by format; formats without a special layout are copied as they are. The
 * file list and URI list parsers collect into a local list and append to the caller's only on
 * success. No mutable state is kept between calls.
 */
#include "platform/win/ClipboardFormats.h"

#include <cstring>

#include "platform/os/CodePages.h"

namespace {
constexpr std::u16string_view PrivatePrefix = u"application/x-";
constexpr size_t DropFilesHeader = 20;
constexpr size_t BmpFileHeader = 14;

struct TTargetRow {
    const char16_t* Format;
    const char16_t* Target;
    bool Offered; // false: only read
};
// Row order matters: SelectionTargetsOfFormat returns the offered targets in this order, which is
// the order of preference.
constexpr TTargetRow Targets[] = {
    {FormatUnicodeText, u"UTF8_STRING", true},
    {FormatUnicodeText, u"text/plain;charset=utf-8", true},
    {FormatUnicodeText, u"text/plain", false},
    {FormatHDrop, u"text/uri-list", true},
    {FormatPng, u"image/png", true},
    {FormatDib, u"image/bmp", true},
};

// Keeps "CF_" names out of the private scheme in both directions.
bool IsStandardName(const UnicodeString& format) { return format.starts_with(u"CF_"); }

// Copies rather than casts because a field may lie at an unaligned address. It checks no bounds,
// so the caller makes sure that four bytes are there.
Cardinal ReadU32(const Byte* p)
{
    Cardinal v;
    std::memcpy(&v, p, 4);
    return v;
}
void PutU32(TBytes& out, Cardinal v) { out.append(reinterpret_cast<const Byte*>(&v), 4); }

// UTF-16 LE up to the first NUL (or the end).
UnicodeString WideText(std::basic_string_view<Byte> data)
{
    UnicodeString text;
    text.reserve(data.size() / 2);
    // The i + 1 test drops an odd last byte: five bytes give at most two characters.
    for (size_t i = 0; i + 1 < data.size(); i += 2) {
        const char16_t c = char16_t(data[i] | data[i + 1] << 8);
        if (c == 0)
            break;
        text.push_back(c);
    }
    return text;
}

} // namespace

// The result has 2n + 2 bytes: "A" becomes 41 00 00 00. A NUL inside the text is written too, but
// WideText stops there when it reads the bytes back.
TBytes StringToUnicodeText(std::u16string_view text)
{
    TBytes out;
    out.reserve(text.size() * 2 + 2);
    for (char16_t c : text) {
        out.push_back(Byte(c));
        out.push_back(Byte(c >> 8));
    }
    out.push_back(0);
    out.push_back(0);
    return out;
}

UnicodeString UnicodeTextToString(const TBytes& data) { return WideText(data); }

namespace {

// Holds when decoding and encoding again give the very same bytes, so a sequence that the decoder
// replaces or drops is refused.
bool IsUtf8(std::string_view bytes) { return StringToUtf8(Utf8ToString(bytes)) == bytes; }

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// What stays as it is in a file URI's path (RFC 3986 unreserved and "/").
bool KeptInUri(unsigned char c)
{
    // No byte above 0x7F is kept, so every byte of a multi-byte UTF-8 character is escaped.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~' || c == '/';
}

// prefix in lower case.
bool StartsWithNoCase(std::string_view s, std::string_view prefix)
{
    if (s.size() < prefix.size())
        return false;
    // Folds ASCII letters of s only; prefix is compared as it stands.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
    for (size_t i = 0; i < prefix.size(); ++i)
        if (lower(s[i]) != prefix[i])
            return false;
    return true;
}

// The path of a local file URI; false when it is no file URI (skipped) or
// malformed (bad = true).
bool FilePathOfUri(std::string_view uri, UnicodeString& path, bool& bad)
{
    // There are three outcomes: false means skip the line, true with bad untouched means path is
    // set, and true with bad set means the URI is malformed and path was not written.
    if (!StartsWithNoCase(uri, "file:"))
        return false;
    std::string_view rest = uri.substr(5);
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const size_t slash = rest.find('/');
        const std::string_view host = rest.substr(0, slash);
        // The length test turns the prefix match into a whole match, so "localhost.example" is not
        // taken for this machine.
        if (!host.empty() && !(host.size() == 9 && StartsWithNoCase(host, "localhost")))
            return false; // another machine's file
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    }
    std::string bytes;
    bytes.reserve(rest.size());
    for (size_t i = 0; i < rest.size(); ++i) {
        char c = rest[i];
        if (c == '%') {
            // Both digits must lie inside the text. "%20" gives 2 * 16 + 0 = 32, a space; "%4" at
            // the end leaves hi and lo at -1.
            const int hi = i + 2 < rest.size() ? HexValue(rest[i + 1]) : -1;
            const int lo = hi >= 0 ? HexValue(rest[i + 2]) : -1;
            if (lo < 0)
                return bad = true, true;
            c = char(hi * 16 + lo);
            i += 2;
        } else if (c == '?' || c == '#') {
            break; // query and fragment are not part of the path
        }
        // Names in a drop list end at a NUL, so one inside a path, raw or as %00, would cut the
        // name short.
        if (c == 0)
            return bad = true, true;
        bytes.push_back(c);
    }
    // UTF-8 is checked only after unescaping because one character may be spread over several
    // escapes, as in "%C3%A9".
    if (bytes.empty() || bytes[0] != '/' || !IsUtf8(bytes))
        return bad = true, true;
    path = Utf8ToString(bytes);
    return true;
}

// BITMAPINFOHEADER (or the core header) at the start of a DIB: where its
// pixels start; 0 when the header does not fit.
size_t DibBitsOffset(const TBytes& dib)
{
    if (dib.size() < 12)
        return 0;
    const Cardinal headerSize = ReadU32(dib.data());
    if (headerSize == 12) {
        const unsigned bitCount = dib[10] | dib[11] << 8;
        const size_t colors = bitCount <= 8 ? size_t(1) << bitCount : 0;
        // The core header's palette has three bytes a colour: with 8 bits per pixel the pixels
        // start at 12 + 256 * 3 = 780. The result may lie past the end of the block, so callers
        // compare it with the size.
        return 12 + colors * 3;
    }
    if (headerSize < 40 || dib.size() < 40 || headerSize > dib.size())
        return 0;
    const unsigned bitCount = dib[14] | dib[15] << 8;
    const Cardinal compression = ReadU32(dib.data() + 16);
    const Cardinal used = ReadU32(dib.data() + 32);
    if (used > 256 && bitCount <= 8)
        return 0;
    // A count of 0 means the full palette for up to 8 bits per pixel and none above. An 8-bit DIB
    // with a 40-byte header thus has its pixels at 40 + 256 * 4 = 1064.
    const size_t colors = used ? used : bitCount <= 8 ? size_t(1) << bitCount : 0;
    // The three colour masks follow the header only when it is the 40-byte one; longer headers
    // hold them inside.
    const size_t masks = headerSize == 40 && compression == 3 /*BI_BITFIELDS*/ ? 12 : 0;
    return headerSize + masks + colors * 4;
}
} // namespace

std::vector<UnicodeString> SelectionTargetsOfFormat(const UnicodeString& format)
{
    std::vector<UnicodeString> targets;
    for (const TTargetRow& row : Targets)
        if (row.Offered && format == row.Format)
            targets.push_back(row.Target);
    // A private target is made only when no row offers the format: "Foo" becomes
    // "application/x-Foo".
    if (targets.empty() && !format.empty() && !IsStandardName(format))
        targets.push_back(UnicodeString(PrivatePrefix) + format);
    return targets;
}

UnicodeString FormatOfSelectionTarget(const UnicodeString& target)
{
    // Offered is not looked at here, which is how text/plain is read without ever being offered.
    for (const TTargetRow& row : Targets)
        if (target == row.Target)
            return row.Format;
    if (target.size() > PrivatePrefix.size() && target.starts_with(PrivatePrefix)) {
        UnicodeString name = target.substr(PrivatePrefix.size());
        // Refuses "application/x-CF_DIB" and the like, so a standard format arrives only through
        // its row and that row's conversion.
        if (!IsStandardName(name))
            return name;
    }
    return {};
}

bool FormatDataToTarget(const UnicodeString& format, const UnicodeString& target, const TBytes& data, TBytes& out)
{
    if (FormatOfSelectionTarget(target) != format)
        return false;
    if (format == FormatUnicodeText) {
        // WideText stops at the NUL, so the target's bytes carry no terminator.
        const std::string text = StringToUtf8(WideText(data));
        out.assign(text.begin(), text.end());
        return true;
    }
    if (format == FormatHDrop) {
        std::vector<UnicodeString> files;
        std::string text;
        if (!ParseDropFiles(data, files) || !MakeUriList(files, text))
            return false;
        out.assign(text.begin(), text.end());
        return true;
    }
    if (format == FormatDib) {
        const size_t bits = DibBitsOffset(data);
        // The size limit keeps the total file size within its 32-bit field.
        if (!bits || bits > data.size() || data.size() > 0xFFFFFFFFu - BmpFileHeader)
            return false;
        out.assign({'B', 'M'});
        PutU32(out, Cardinal(BmpFileHeader + data.size()));
        PutU32(out, 0);
        // Counted from the start of the file: a 24-bit DIB with a 40-byte header and no palette
        // gives 14 + 40 = 54.
        PutU32(out, Cardinal(BmpFileHeader + bits));
        out += data;
        return true;
    }
    out = data;
    return true;
}

bool TargetDataToFormat(const UnicodeString& target, const UnicodeString& format, const TBytes& data, TBytes& out)
{
    if (FormatOfSelectionTarget(target) != format)
        return false;
    if (format == FormatUnicodeText) {
        const std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size());
        out = StringToUnicodeText(Utf8ToString(bytes.substr(0, bytes.find('\0'))));
        return true;
    }
    if (format == FormatHDrop) {
        std::vector<UnicodeString> files;
        if (!ParseUriList(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), files))
            return false;
        out = MakeDropFiles(files);
        return true;
    }
    if (format == FormatDib) {
        if (data.size() <= BmpFileHeader || data[0] != 'B' || data[1] != 'M')
            return false;
        out = data.substr(BmpFileHeader);
        // The pixel offset in the file header is not used; the DIB's own header decides. out is
        // already filled when this check fails, so callers must go by the result.
        const size_t bits = DibBitsOffset(out);
        return bits && bits <= out.size();
    }
    out = data;
    return true;
}

TBytes MakeDropFiles(const std::vector<UnicodeString>& files)
{
    TBytes out;
    PutU32(out, DropFilesHeader);
    PutU32(out, 0);
    PutU32(out, 0);
    PutU32(out, 0);
    PutU32(out, Cardinal(-1));
    // Each name brings its own NUL and the two bytes after the loop end the list: "/a" alone gives
    // 20 + 6 + 2 = 28 bytes. Names must not be empty, since an empty one reads as the end of the
    // list.
    for (const UnicodeString& file : files)
        out += StringToUnicodeText(file);
    out.push_back(0);
    out.push_back(0);
    return out;
}

bool ParseDropFiles(const TBytes& data, std::vector<UnicodeString>& files, Cardinal ansiCodePage)
{
    if (data.size() < DropFilesHeader)
        return false;
    const size_t offset = ReadU32(data.data());
    const bool wide = ReadU32(data.data() + 16) != 0;
    if (offset < DropFilesHeader || offset > data.size())
        return false;
    std::vector<UnicodeString> found;
    const size_t unit = wide ? 2 : 1;
    for (size_t p = offset;;) {
        size_t end = p;
        // A wide name goes on while either byte of the unit is set, so characters with a zero low
        // byte do not end it.
        while (end + unit <= data.size() && (data[end] || (wide && data[end + 1])))
            end += unit;
        if (end + unit > data.size())
            return false; // a name or the list runs past the block
        // An empty name is the list's end; bytes after it are ignored.
        if (end == p)
            break;
        if (wide)
            found.push_back(WideText(std::basic_string_view<Byte>(data.data() + p, end - p)));
        else
            found.push_back(
                AnsiToUnicode(std::string_view(reinterpret_cast<const char*>(data.data()) + p, end - p), ansiCodePage));
        p = end + unit;
    }
    files.insert(files.end(), found.begin(), found.end());
    return true;
}

bool MakeUriList(const std::vector<UnicodeString>& files, std::string& text)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (const UnicodeString& file : files) {
        if (file.empty() || file[0] != u'/')
            return false;
        out += "file://";
        for (unsigned char c : StringToUtf8(file))
            if (KeptInUri(c))
                out.push_back(char(c));
            else {
                out.push_back('%');
                out.push_back(digits[c >> 4]);
                out.push_back(digits[c & 15]);
            }
        out += "\r\n";
    }
    text = std::move(out);
    return true;
}

bool ParseUriList(std::string_view text, std::vector<UnicodeString>& files)
{
    std::vector<UnicodeString> found;
    while (!text.empty()) {
        // Ends a line at either character, so CR LF, LF and CR all work; the empty line between CR
        // and LF is skipped below.
        const size_t eol = text.find_first_of("\r\n");
        std::string_view line = text.substr(0, eol);
        text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        if (line.empty() || line[0] == '#')
            continue;
        UnicodeString path;
        bool bad = false;
        if (FilePathOfUri(line, path, bad)) {
            // One malformed file URI refuses the whole list, and files stays as it was.
            if (bad)
                return false;
            found.push_back(std::move(path));
        }
    }
    if (found.empty())
        return false;
    files.insert(files.end(), found.begin(), found.end());
    return true;
}
