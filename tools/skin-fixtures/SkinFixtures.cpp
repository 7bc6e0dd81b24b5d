/*
 * Builds the fixture skins in memory and returns them as file names with bytes. A list of sample
 * files is laid out either as a table that shares equal contents or as a plain run of records, and
 * then wrapped in a header, with the checksum, deflating or scrambling that its generation calls
 * for. TWriter puts down the bytes for nearly all of these layouts, so the order of its chained
 * calls is the file format. The damaged packages start from the same builders and break one thing
 * at a time.
 */
#include "tools/skin-fixtures/SkinFixtures.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

#include "NUX/Base/NUX.Hashes.h"
#include "SkinEngine/Document/PYX.Skins.h"
#include "tools/skin-fixtures/ZerosStream.h"

namespace {

// Little-endian bytes.
class TWriter {
public:
    // Returns the writer itself, as its other writing methods do, so that a chain of calls reads
    // in the order of the bytes.
    TWriter& U8(Byte v)
    {
        FBytes += char(v);
        return *this;
    }
    // The low half goes first at both widths: U32(0x1234ABCD) writes CD AB 34 12.
    TWriter& U16(Word v) { return U8(Byte(v)).U8(Byte(v >> 8)); }
    TWriter& U32(Cardinal v) { return U16(Word(v)).U16(Word(v >> 16)); }
    TWriter& Raw(std::string_view bytes)
    {
        FBytes += bytes;
        return *this;
    }
    // A 16-bit count of UTF-16 units, then the units.
    TWriter& Wide(std::u16string_view text)
    {
        // The count is cut to 16 bits, so a text must stay under 65536 units. "Same1.bin" gives 09
        // 00 and then 18 bytes.
        U16(Word(text.size()));
        for (char16_t c : text)
            U16(Word(c));
        return *this;
    }
    // A zero-padded ANSI field.
    TWriter& Field(std::string_view text, size_t size)
    {
        // The text must fit in size: a longer one would widen the field and shift all that follows
        // it. A text that fills the field leaves no closing zero.
        std::string field(size, '\0');
        field.replace(0, text.size(), text);
        return Raw(field);
    }
    std::string& Bytes() { return FBytes; }

private:
    std::string FBytes;
};

// One file of a skin before packing. FileTable and PlainContainer take the same list and lay it
// out differently.
struct TFile {
    UnicodeString Name;
    std::string Bytes;
};

// Package writes this key unscrambled, ahead of the data scrambled with it. Being fixed, it keeps
// the fixtures from changing between runs.
const Cardinal FixtureKey = 0x1234ABCD;

// A 2 x 2 24-bit bitmap file.
std::string PreviewBitmap()
{
    // 54 bytes of headers and 16 of pixels make the 70 in the file header. A row is two pixels of
    // 3 bytes and 2 bytes of padding, and the bottom row comes first: red and green below, blue
    // and white above. The rows hold zero bytes, hence the explicit lengths of 8.
    TWriter w;
    w.Raw("BM").U32(70).U32(0).U32(54);
    w.U32(40).U32(2).U32(2).U16(1).U16(24).U32(0).U32(16).U32(3780).U32(3780).U32(0).U32(0);
    w.Raw(std::string("\x00\x00\xFF\x00\xFF\x00\x00\x00", 8)).Raw(std::string("\xFF\x00\x00\xFF\xFF\xFF\x00\x00", 8));
    return w.Bytes();
}

// A 24-bit BMP whose header claims 40000 x 40000 pixels over 16 bytes.
std::string LyingBitmap()
{
    // Only the two dimensions differ from the headers of PreviewBitmap. At 3 bytes a pixel they
    // ask for 4,800,000,000 bytes, more than 32 bits can count, while the size fields still say
    // 16.
    TWriter w;
    w.Raw("BM").U32(70).U32(0).U32(54);
    w.U32(40).U32(40000).U32(40000).U16(1).U16(24).U32(0).U32(16).U32(3780).U32(3780).U32(0).U32(0);
    return w.Raw(std::string(16, '\x40')).Bytes();
}

// The main form's layout before 350.0: one container the converters turn
// into the form's content, so that the form has a size.
const char* const IniMainFrame =
    R"(<layout><item class="TORVOLayoutContainerItem" name="Main" Align="Client" MinSize="320,108"/></layout>)";

// The main form from 350.0 on: listed in "Schema" and laid out in its own
// document.
const char* const SchemaXml = R"(<skin><forms><form name="ORVOMainForm"><properties/></form></forms></skin>)";
// Its minimal size is the one IniMainFrame gives, 320 by 108, so both generations of the sample
// agree on it.
const char* const MainFormXml = R"(<layout><items><item class="Container" name="Main"><properties>)"
                                R"(<property name="Alignment" value="laClient"/>)"
                                R"(<property name="Color"><property name="Value" value="4281023050"/></property>)"
                                R"(<property name="SizeMinimal" value="320,108"/>)"
                                R"(</properties></item></items></layout>)";

// The files of the sample skin, sorted by name as a skin keeps them; its main
// form in the layout of its generation.
std::vector<TFile> SampleFiles(bool AIniLayouts)
{
    // Empty.dat covers a file without content, and the two Same files cover equal contents under
    // different names, which FileTable stores once and PlainContainer twice.
    std::vector<TFile> files = {
        {u"Empty.dat", ""},
        {u"Form.xml", "<form/>"},
        {u"Info.txt", "A skin of every generation."},
        {u"Main.ini", "[FILE]\r\nAuthor=Fixture Author\r\nSkinName=Fixture Skin\r\n"},
        {u"Preview.bmp", PreviewBitmap()},
        {u"Same1.bin", "same bytes"},
        {u"Same2.bin", "same bytes"},
    };
    // Index 4 lies between Main.ini and Preview.bmp, where both form names belong in the sort
    // order. Schema.xml sorts after Same2.bin and so goes to the end. A file added to the list
    // above may move these places.
    if (AIniLayouts)
        files.insert(files.begin() + 4, {u"MainFrame.xml", IniMainFrame});
    else {
        files.insert(files.begin() + 4, {u"ORVOMainForm.xml", MainFormXml});
        files.push_back({u"Schema.xml", SchemaXml});
    }
    return files;
}

// A 24-bit bitmap file of rows given top down as B, G, R bytes; every row
// holds a whole number of words.
std::string Bitmap24(Integer width, const std::vector<std::string>& rows)
{
    // Takes the first row as the measure, so there must be at least one row and all must be
    // equally long. No padding is added: 8 pixels give 24 bytes, already a multiple of 4. Two such
    // rows make size 48 and a file of 102 bytes.
    const Cardinal size = Cardinal(rows.size() * rows[0].size());
    TWriter w;
    w.Raw("BM").U32(54 + size).U32(0).U32(54);
    w.U32(40).U32(Cardinal(width)).U32(Cardinal(rows.size())).U16(1).U16(24).U32(0).U32(size).U32(3780).U32(3780);
    w.U32(0).U32(0);
    // Bitmap files with a positive height store the bottom row first, so the rows are written in
    // reverse.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row)
        w.Raw(*row);
    return w.Bytes();
}

// The sample skin with two object bitmaps that 300.4 turns into skin images:
// a button of four frames with margins, a mask frame and tiled stretching
// (one pixel magenta, the transparent key), and a bar of two stacked frames
// with tile points.
std::vector<TFile> ObjectBitmapFiles()
{
    // Starts from the ini generation of the sample, since the object bitmaps are described by
    // sections of Main.ini. That file is in every list SampleFiles returns, so the search below
    // finds it.
    std::vector<TFile> files = SampleFiles(true);
    auto ini = std::find_if(files.begin(), files.end(), [](const TFile& f) { return f.Name == u"Main.ini"; });
    // The existing text ends with a line break, so the new section starts on a line of its own.
    ini->Bytes += "[PlayButton]\r\nSkinFrames=4\r\nMargins=1,0,1,0\r\nStretchMode=1\r\nSkinHitTestMask=1\r\n"
                  "SkinHitTestMaskFrame=3\r\n"
                  "[VolumeBar]\r\nSkinLayout=1\r\nSkinFrames=2\r\nTLC=1,0,3,0\r\nTRC=4,0,5,0\r\nTCM=0\r\n";
    // One string for each pixel row, top down. The button is 8 by 2, four frames of 2 by 2; the
    // bar is 8 by 4, two frames of 8 by 2.
    std::string button[2], bar[4];
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 2; ++y)
            button[y] += x == 0 && y == 0 ? std::string("\xFF\x00\xFF", 3)
                                          : std::string{char(x * 30), char(y * 100 + 20), char(200 - x * 20)};
    // The colour changes with both x and y, so a shifted, flipped or swapped piece shows up in the
    // pixels.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            bar[y] += std::string{char(y * 60), char(x * 25), char(90)};
    files.push_back({u"PlayButton.bmp", Bitmap24(8, {button[0], button[1]})});
    files.push_back({u"VolumeBar.bmp", Bitmap24(8, {bar[0], bar[1], bar[2], bar[3]})});
    // The appended names break the order: PlayButton.bmp belongs before Preview.bmp.
    std::sort(files.begin(), files.end(), [](const TFile& a, const TFile& b) { return a.Name < b.Name; });
    return files;
}

std::string Deflate(const std::string& bytes)
{
    // compress2 needs room for the worst case up front. It then replaces size with the length
    // really written, to which the buffer is cut below.
    uLongf size = compressBound(uLong(bytes.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                  uLong(bytes.size()), 9) != Z_OK)
        throw std::runtime_error("compress2 failed");
    out.resize(size);
    return out;
}

// Takes its argument by value because ScrambleBuffer works in place; the caller's string stays as
// it was.
std::string Scrambled(std::string bytes)
{
    ScrambleBuffer(bytes.data(), Int64(bytes.size()), FixtureKey);
    return bytes;
}

// The array type admits just four characters and their closing zero at compile time. The zero is
// left out, so the header is 5 bytes.
std::string Header(const char (&id)[5], Byte version)
{
    return TWriter().Raw(std::string_view(id, 4)).U8(version).Bytes();
}

// Name, author, description, the preview and the padding to whole words.
std::string DetailsBlock()
{
    TWriter w;
    w.Wide(u"Fixture Skin").Wide(u"Fixture Author").Wide(u"A skin of every generation.").U8(1);
    w.Raw(PreviewBitmap());
    // Adds 1 to 4 bytes, never 0: a block that already ends on a whole word gets another word.
    // Here the texts, the flag byte and the preview take 183 bytes, so one byte of padding makes
    // 184.
    size_t padding = 4 - w.Bytes().size() % 4;
    return w.Raw(std::string(padding, '\0')).Bytes();
}

// The entry table, ascending by size, each distinct content once.
std::string FileTable(const std::vector<TFile>& files)
{
    // Sorts a copy, stably, so files of equal size keep their order by name.
    std::vector<TFile> sorted = files;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TFile& a, const TFile& b) { return a.Bytes.size() < b.Bytes.size(); });
    TWriter table, data;
    std::vector<std::pair<std::string, Cardinal>> stored;
    table.U32(Cardinal(sorted.size()));
    for (const TFile& file : sorted) {
        // Contents are compared in full. Same2.bin thus gets the offset of Same1.bin and adds
        // nothing to the data.
        auto same = std::find_if(stored.begin(), stored.end(), [&](const auto& s) { return s.first == file.Bytes; });
        Cardinal offset;
        if (same != stored.end())
            offset = same->second;
        else {
            // Offsets count from the start of the data, not of the table. Empty.dat and Form.xml
            // both get 0, as the empty file takes no room; the two Same files follow at 7 and
            // Info.txt at 17.
            offset = Cardinal(data.Bytes().size());
            stored.emplace_back(file.Bytes, offset);
            data.Raw(file.Bytes);
        }
        table.Wide(file.Name).U32(offset).U32(Cardinal(file.Bytes.size()));
    }
    return table.Bytes() + data.Bytes();
}

// Unlike FileTable, keeps the given order and puts each content right behind its name and size, so
// there are no offsets.
std::string PlainContainer(const std::vector<TFile>& files)
{
    TWriter w;
    w.U32(Cardinal(files.size()));
    for (const TFile& file : files)
        w.Wide(file.Name).U32(Cardinal(file.Bytes.size())).Raw(file.Bytes);
    return w.Bytes();
}

std::string DetailsAndContent(const std::string& content, bool withSize)
{
    // The details are scrambled but not deflated, and their length stands before them in the
    // clear. The content is deflated first and scrambled after, so a reader has to undo the two in
    // reverse. The optional size is that of the content before deflating.
    std::string details = DetailsBlock();
    TWriter w;
    w.U32(Cardinal(details.size())).Raw(Scrambled(details));
    if (withSize)
        w.U32(Cardinal(content.size()));
    return w.Raw(Scrambled(Deflate(content))).Bytes();
}

// The order is id, version, skin version if one is given, key, then the body. Without details
// withSize has no effect, as the size is written by DetailsAndContent alone.
std::string Package(const char (&id)[5], Byte version, const TPYXSkinVersion* skinVersion, bool withDetails,
                     bool withSize, const std::string& content)
{
    TWriter w;
    w.Raw(Header(id, version));
    if (skinVersion)
        w.U32(skinVersion->ToCardinal());
    w.U32(FixtureKey);
    if (withDetails)
        return w.Raw(DetailsAndContent(content, withSize)).Bytes();
    return w.Raw(Scrambled(Deflate(content))).Bytes();
}

using TEntries = std::vector<std::pair<std::string, std::string>>;

// The 76-byte header naming the skin and counting the entries.
std::string PackageHeader(Byte version, Cardinal count)
{
    // 4 + 1 + 32 + 32 + 3 + 4 bytes make the 76. The count is the caller's word and isn't checked
    // against the records, which BuildDamagedPackageFixtures uses.
    TWriter w;
    w.Raw(Header("OVKP", version)).Field("Header Name", 32).Field("", 32).Field("", 3).U32(count);
    return w.Bytes();
}

// The records of a package body: 32-byte names, or a length byte from
// container 3 on.
std::string PackageRecords(const TEntries& entries, bool fixedNames)
{
    // A fixed name may have up to 32 bytes, a counted one up to 255, as its length is cut to one
    // byte.
    TWriter body;
    for (const auto& [name, bytes] : entries) {
        if (fixedNames)
            body.Field(name, 32);
        else
            body.U8(Byte(name.size())).Raw(name);
        body.U32(Cardinal(bytes.size())).Raw(bytes);
    }
    return body.Bytes();
}

// Container 1 keeps its records plain.
std::string HeaderPackageOf(Byte version, bool fixedNames, const TEntries& entries)
{
    // The caller has to match fixedNames to the version: true for containers 1 and 2, false from 3
    // on. These packages carry no key and are not scrambled.
    const std::string records = PackageRecords(entries, fixedNames);
    return PackageHeader(version, Cardinal(entries.size())) + (version == 1 ? records : Deflate(records));
}

std::string AliasRecords(const TEntries& aliasesAndTargets)
{
    // Each record is 64 bytes, the alias before its target, with no count in front; the entry's
    // size tells how many there are.
    TWriter links;
    for (const auto& [alias, target] : aliasesAndTargets)
        links.Field(alias, 32).Field(target, 32);
    return links.Bytes();
}

// "_skin" in entry names and an alias file.
std::string HeaderPackage(Byte version, bool fixedNames)
{
    TEntries entries = {
        {"Main_skin.ini", "[FILE]\r\nAuthor=Fixture Author\r\nSkinName=Fixture Skin\r\n"},
        {"Info.txt", "A skin of every generation."},
        {"Preview.bmp", PreviewBitmap()},
        {"Form.xml", "<form/>"},
        {"MainFrame.xml", IniMainFrame},
        {"Same1_skin.bin", "same bytes"},
    };
    // One alias of a real entry, whose stored name still has "_skin" in it, one that names itself
    // and one whose target does not exist. The three records take 192 bytes, and "tail" leaves 4
    // more that make no whole record.
    entries.emplace_back("links.system", AliasRecords({{"Same2.bin", "Same1.bin"},
                                                       {"Form.xml", "Form.xml"},
                                                       {"Ghost.bin", "Missing.bin"}}) +
                                             "tail");
    return HeaderPackageOf(version, fixedNames, entries);
}

std::string Project(Byte version, const TPYXSkinVersion* skinVersion, bool withDetails, bool iniLayouts)
{
    // All that the checksum covers is gathered first, because the checksum is written ahead of it.
    // The id, the version and the skin version stay outside. Details and files are neither
    // deflated nor scrambled here.
    TWriter rest;
    if (withDetails) {
        std::string details = DetailsBlock();
        rest.U32(Cardinal(details.size())).Raw(details);
    }
    rest.Raw(PlainContainer(SampleFiles(iniLayouts)));
    Cardinal crc = Cardinal(TNUXHashCRC32::Calculate(rest.Bytes().data(), NativeInt(rest.Bytes().size())).AsCardinal());
    TWriter w;
    w.Raw(Header("OVKJ", version));
    if (skinVersion)
        w.U32(skinVersion->ToCardinal());
    return w.U32(crc).Raw(rest.Bytes()).Bytes();
}

} // namespace

std::vector<TSkinFixture> BuildSkinFixtures()
{
    // The schema layouts go into the skins from version 3 of OVK3 on, the ini layouts into the
    // older ones.
    const std::string table = FileTable(SampleFiles(false)), iniTable = FileTable(SampleFiles(true));
    const std::string bitmapsTable = FileTable(ObjectBitmapFiles());
    const std::string plain = PlainContainer(SampleFiles(true));
    const TPYXSkinVersion v450 = TPYXSkinVersion::Create(450, 0);
    const TPYXSkinVersion v3501 = TPYXSkinVersion::Create(350, 1);
    // Id, version and flags belong together in each row. The OVKP containers 33 and 32 go through
    // Package, with a key and a scrambled body, while 30 and below have the 76-byte header and
    // named records.
    return {
        {u"skin.ovk4", Package("OVK4", 0, &v450, true, true, table)},
        {u"skin-v6.ovk3", Package("OVK3", 6, &v3501, true, false, table)},
        {u"skin-v5.ovk3", Package("OVK3", 5, nullptr, true, false, table)},
        {u"skin-v3.ovk3", Package("OVK3", 3, nullptr, true, false, table)},
        {u"skin-v2.ovk3", Package("OVK3", 2, nullptr, false, false, iniTable)},
        {u"skin-v1.ovk3", Package("OVK3", 1, nullptr, false, false, iniTable)},
        {u"skin-v1-bitmaps.ovk3", Package("OVK3", 1, nullptr, false, false, bitmapsTable)},
        {u"skin-p33.ovk3", Package("OVKP", 33, nullptr, false, false, plain)},
        {u"skin-p32.ovk3", Package("OVKP", 32, nullptr, false, false, plain)},
        {u"skin-p30.ovk2", HeaderPackage(30, false)},
        {u"skin-p3.ovk2", HeaderPackage(3, false)},
        {u"skin-p2.ovk2", HeaderPackage(2, true)},
        {u"skin-p1.ovk2", HeaderPackage(1, true)},
        {u"project.ovk4proj", Project(4, &v450, true, false)},
        {u"project-g3.ovk3proj", Project(3, &v3501, true, false)},
        {u"project-g2.ovk3proj", Project(2, nullptr, true, false)},
        {u"project-g1.ovk3proj", Project(1, nullptr, false, true)},
    };
}

std::vector<TSkinFixture> BuildDamagedPackageFixtures()
{
    const TEntries entries = {{"a.bmp", "12345"}, {"b.bmp", "678"}};
    // The sound package that the first damaged ones are cut from or changed in; it is not itself
    // among the results.
    const std::string good = HeaderPackageOf(3, false, entries);
    std::string wrongMagic = good;
    wrongMagic.replace(0, 4, "ovkp");
    // The last record says 127 bytes where 3 are left.
    std::string sizePastEnd = HeaderPackageOf(1, true, entries);
    // Container 1 is used because its records are plain and can be patched in place. The file ends
    // with a 4-byte size and the 3 bytes "678", so 7 from the end is the low byte of that size.
    sizePastEnd[sizePastEnd.size() - 3 - 4] = char(0x7F);
    // Two aliases that point at each other and one at itself. None of them leads to a stored
    // entry; Play.bmp is the one real file.
    const TEntries cycle = {
        {"Play.bmp", "pixels"},
        {"links.system", AliasRecords({{"Loop1.bmp", "Loop2.bmp"}, {"Loop2.bmp", "Loop1.bmp"}, {"Self.bmp", "Self.bmp"}})},
    };
    // Clones of two equalizer bands: one name hash.
    const TEntries sameHash = {{"ORVOSlider12Clone1.bmp", "one"}, {"ORVOSlider13Clone2.bmp", "two"}};
    // Packages that read well over contents that lie: the main window's
    // picture about its size, its layout nested a million items deep.
    const std::string ini = "[FILE]\r\nAuthor=Fixture Author\r\nSkinName=Damaged Contents\r\n";
    // The items are opened and never closed. At 18 bytes each they make about 18 MB of text, which
    // deflates to a small file.
    std::string deep = "<layout>";
    for (int i = 0; i < 1000000; ++i)
        deep += "<item Align=\"top\">";
    const TEntries lyingTexture = {{"main.ini", ini}, {"MainClient.bmp", LyingBitmap()}};
    const TEntries deepLayout = {{"main.ini", ini}, {"MainLayout.xml", deep}};
    // The truncated body loses the 4-byte checksum of its zlib stream and 2 bytes before it. The
    // package with the wrong count claims 3 entries over intact records of 2.
    return {
        {u"truncated-body.ovk2", good.substr(0, good.size() - 6)},
        {u"wrong-magic.ovk2", wrongMagic},
        {u"count-over-body.ovk2", PackageHeader(3, Cardinal(entries.size() + 1)) + Deflate(PackageRecords(entries, false))},
        {u"size-past-end.ovk2", sizePastEnd},
        {u"alias-cycle.ovk2", HeaderPackageOf(3, false, cycle)},
        {u"same-hash.ovk2", HeaderPackageOf(3, false, sameHash)},
        {u"lying-texture.ovk2", HeaderPackageOf(3, false, lyingTexture)},
        {u"deep-layout.ovk2", HeaderPackageOf(3, false, deepLayout)},
        // 1040 MiB of zeros, past the 1 GiB that a body may inflate to.
        {u"inflation-bomb.ovk2", PackageHeader(3, 1) + ZerosStream(65)},
    };
}
