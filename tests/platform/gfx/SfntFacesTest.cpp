/*
 * Compares what ReadSfntFaces finds in font files with what FreeType reports for the same bytes.
 * The first test walks the installed fonts and matches names, weight and italic flag face by face.
 * The others build their input from a DejaVu font or from a few literal bytes, to cover
 * collections, truncated files and other formats. They need fonts under /usr/share/fonts, and the
 * DejaVu files at fixed paths.
 */
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/gfx/SfntFaces.h"

using namespace detail;

namespace {

std::vector<Byte> ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, which is why callers with a fixed path
    // assert that the result is not empty.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A set drops order and repeats, so a name stored in several records counts once in the
// comparison.
std::set<std::u16string> NamesOf(const TSfntFace& face)
{
    return {face.Families.begin(), face.Families.end()};
}

// What FreeType reads of the same face: its family and typographic family
// records (Unicode and Windows ones as UTF-16, Macintosh Roman as bytes),
// the weight class or the bold flag, the italic flag.
struct TFreeTypeFace {
    std::set<std::u16string> Names;
    std::string FamilyName;
    int Weight;
    bool Italic;
};

TFreeTypeFace FreeTypeFace(FT_Face face)
{
    TFreeTypeFace f;
    for (FT_UInt i = 0; i < FT_Get_Sfnt_Name_Count(face); ++i) {
        FT_SfntName n;
        // A non-zero return from FreeType means an error, so such records are passed over. Name 1
        // is the family and 16 the typographic family.
        if (FT_Get_Sfnt_Name(face, i, &n) || (n.name_id != 1 && n.name_id != 16))
            continue;
        std::u16string text;
        // UTF-16 text is stored high byte first: 0x00 0x44 gives 'D'. The k + 1 bound ignores an
        // odd last byte. Macintosh Roman bytes are widened unchanged, and records in other
        // encodings leave the text empty, so they are dropped below.
        if (n.platform_id == TT_PLATFORM_MICROSOFT || n.platform_id == TT_PLATFORM_APPLE_UNICODE)
            for (FT_UInt k = 0; k + 1 < n.string_len; k += 2)
                text += char16_t(n.string[k] << 8 | n.string[k + 1]);
        else if (n.platform_id == TT_PLATFORM_MACINTOSH && n.encoding_id == TT_MAC_ID_ROMAN)
            for (FT_UInt k = 0; k < n.string_len; ++k)
                text += char16_t(n.string[k]);
        if (!text.empty())
            f.Names.insert(text);
    }
    f.FamilyName = face->family_name ? face->family_name : "";
    // FreeType owns this table and returns null if the font has none. Its values are copied out
    // here because the pointer ends with the face.
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // A weight class of 0 counts as missing; the bold flag then decides between 700 and 400.
    f.Weight = os2 && os2->usWeightClass ? os2->usWeightClass : (face->style_flags & FT_STYLE_FLAG_BOLD) ? 700 : 400;
    f.Italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    return f;
}

} // namespace

TEST(SfntFaces, EveryInstalledFontReadsAsFreeTypeReadsIt)
{
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    int fonts = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator("/usr/share/fonts")) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".ttf" && ext != ".otf" && ext != ".ttc"))
            continue;
        // FreeType reads from this buffer without copying it, so the bytes must outlive the faces
        // opened on them.
        const std::vector<Byte> bytes = ReadBytes(entry.path());
        const auto faces = ReadSfntFaces(bytes.data(), bytes.size());
        ASSERT_TRUE(faces) << entry.path();
        FT_Face first = nullptr;
        // Face 0 is opened just to learn how many faces the file holds.
        ASSERT_EQ(FT_New_Memory_Face(library, bytes.data(), FT_Long(bytes.size()), 0, &first), 0);
        ASSERT_EQ(FT_Long(faces->size()), first->num_faces) << entry.path();
        FT_Done_Face(first);
        for (size_t i = 0; i < faces->size(); ++i) {
            FT_Face face = nullptr;
            ASSERT_EQ(FT_New_Memory_Face(library, bytes.data(), FT_Long(bytes.size()), FT_Long(i), &face), 0);
            const TFreeTypeFace expected = FreeTypeFace(face);
            // The face can go now, as expected holds its own copies of the strings and numbers.
            FT_Done_Face(face);
            const TSfntFace& read = (*faces)[i];
            EXPECT_EQ(NamesOf(read), expected.Names) << entry.path();
            // FreeType's family name is a byte string, so it is widened character by character,
            // which matches for ASCII names.
            EXPECT_TRUE(NamesOf(read).count(std::u16string(expected.FamilyName.begin(), expected.FamilyName.end())))
                << entry.path() << " " << expected.FamilyName;
            EXPECT_EQ(read.Weight, expected.Weight) << entry.path();
            EXPECT_EQ(read.Italic, expected.Italic) << entry.path();
        }
        ++fonts;
    }
    FT_Done_FreeType(library);
    // Without this the test would pass on a machine where no font was found.
    EXPECT_GT(fonts, 0);
}

TEST(SfntFaces, ACollectionGivesEachOfItsFaces)
{
    // Two faces of a collection: a copy of one font whose table offsets count
    // from the start of the collection, after its header.
    const std::vector<Byte> font = ReadBytes("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
    ASSERT_FALSE(font.empty());
    // Four bytes each for the tag, the version and the face count, then two 4-byte offsets: 12 + 2
    // * 4 = 20. Both offsets point at the single font copy that follows.
    const uint32_t header = 20;
    std::vector<Byte> collection{'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 2, 0, 0, 0, Byte(header), 0, 0, 0,
                                 Byte(header)};
    collection.insert(collection.end(), font.begin(), font.end());
    // The table count is a big-endian 16-bit value at bytes 4 and 5 of the font.
    const size_t tables = size_t(font[4] << 8 | font[5]);
    for (size_t i = 0; i < tables; ++i) {
        // Table records are 16 bytes long, start after the font's 12-byte header and keep their
        // offset 8 bytes in. The first one is at 20 + 12 + 8 = 40 in the collection.
        Byte* offset = &collection[header + 12 + i * 16 + 8];
        // The font now begins 20 bytes later, so a table that was at 300 has to be listed at 320.
        const uint32_t moved = (uint32_t(offset[0]) << 24 | uint32_t(offset[1]) << 16 | uint32_t(offset[2]) << 8 |
                                uint32_t(offset[3])) +
                               header;
        // Written back high byte first: k = 0 shifts by 24, k = 3 by 0.
        for (int k = 0; k < 4; ++k)
            offset[k] = Byte(moved >> (24 - 8 * k));
    }
    const auto faces = ReadSfntFaces(collection.data(), collection.size());
    ASSERT_TRUE(faces);
    ASSERT_EQ(faces->size(), 2u);
    for (const TSfntFace& face : *faces) {
        EXPECT_EQ(NamesOf(face), std::set<std::u16string>{u"DejaVu Sans"});
        EXPECT_EQ(face.Weight, 700);
        EXPECT_FALSE(face.Italic);
    }
}

TEST(SfntFaces, OtherFormatsAndCutFilesAreNotRead)
{
    const std::vector<Byte> font = ReadBytes("/usr/share/fonts/truetype/dejavu/DejaVuSerif-Italic.ttf");
    ASSERT_FALSE(font.empty());
    // The whole file has to read first, so that the failures below come from the cut and not from
    // the font.
    const auto whole = ReadSfntFaces(font.data(), font.size());
    ASSERT_TRUE(whole);
    EXPECT_TRUE((*whole)[0].Italic);
    // Cut inside the header, the table directory, or before the tables' end.
    for (size_t size : {size_t(0), size_t(3), size_t(11), size_t(40), size_t(300), font.size() / 2})
        EXPECT_FALSE(ReadSfntFaces(font.data(), size)) << size;
    const std::string notAFont = "%!PS-AdobeFont-1.0: a Type 1 font";
    EXPECT_FALSE(ReadSfntFaces(reinterpret_cast<const Byte*>(notAFont.data()), notAFont.size()));
    // A collection header with a face count of 0 is refused rather than read as an empty list.
    const std::vector<Byte> emptyCollection{'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 0};
    EXPECT_FALSE(ReadSfntFaces(emptyCollection.data(), emptyCollection.size()));
}
