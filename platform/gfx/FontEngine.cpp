/*
 * Turns LOGFONTW descriptions into FreeType faces, and shapes and rasterises text with them. One
 * TEngine holds a catalog of known faces, filled from the pinned files at start, from private font
 * data, and from fontconfig when a name is not found otherwise. Resolving a description picks the
 * closest catalog entry, opens it and wraps it in a TFace, which caches its shaped lines, coverage
 * and glyph bitmaps. The engine's own methods take no lock: the functions outside it take
 * EngineLock first, as do the TFace methods that touch shared state.
 */
#include "platform/gfx/FontEngine.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H

#include <fontconfig/fontconfig.h>
#include <hb-ft.h>
#include <hb.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/gfx/SfntFaces.h"
#include "platform/gfx/TextRender.h"
#include "platform/rtl/Exceptions.h"

namespace detail {

namespace {

// FreeType, HarfBuzz and fontconfig objects are not thread-safe; every use
// goes through this lock.
std::recursive_mutex& EngineLock()
{
    // It must be recursive: ResolveFont holds it while a new TFace may measure "x" through Shape,
    // which locks again.
    static std::recursive_mutex lock;
    return lock;
}

FT_Library Library()
{
    // The static is set up once. If the lambda throws, it stays unset and the next call tries
    // again.
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib))
            throw EInvalidOperation(u"FreeType cannot start");
        return lib;
    }();
    return library;
}

// Changes only ASCII letters, so the bytes of multi-byte UTF-8 characters pass untouched. Catalog
// names and looked-up names must both go through it to match.
std::string Lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    return out;
}

// Where a face comes from: a file, or bytes in memory that the faces share.
struct TFontSource {
    std::string Path;
    // When set, the bytes are used and Path is ignored.
    std::shared_ptr<const std::vector<Byte>> Data;
    int Index = 0;
    bool operator<(const TFontSource& o) const
    {
        // Data compares by address, not by content, so the same bytes added twice count as two
        // sources and get separate faces.
        return std::tie(Path, Data, Index) < std::tie(o.Path, o.Data, o.Index);
    }
};

struct TCatalogEntry {
    std::vector<std::string> Families; // lower case
    int Weight = 400;
    bool Italic = false;
    TFontSource Source;
    uintptr_t Owner = 0; // the private font that added it; 0 for system fonts
};

// A font's bytes: a file's mapped, so that only the pages read come in.
struct TFontBytes {
    // Stays null when the file cannot be opened or mapped, or is empty; readers must test it.
    const Byte* Data = nullptr;
    size_t Size = 0;

    // For bytes in memory only the pointer is taken, so something else must hold the vector
    // meanwhile. In TableEntries the make function does, through its captured shared pointer.
    explicit TFontBytes(const TFontSource& s)
    {
        if (s.Data) {
            Data = s.Data->data();
            Size = s.Data->size();
            return;
        }
        const int fd = open(s.Path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        struct stat st {};
        if (fstat(fd, &st) == 0 && st.st_size > 0) {
            void* map = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (map != MAP_FAILED) {
                FMapped = map;
                Data = static_cast<const Byte*>(map);
                Size = size_t(st.st_size);
            }
        }
        // The mapping stays valid after the descriptor is closed; only munmap ends it.
        close(fd);
    }
    ~TFontBytes()
    {
        if (FMapped)
            munmap(FMapped, Size);
    }
    // A copy would unmap the same pages a second time.
    TFontBytes(const TFontBytes&) = delete;
    TFontBytes& operator=(const TFontBytes&) = delete;

private:
    void* FMapped = nullptr;
};

// Answers nullptr on failure; otherwise the caller owns the face. FreeType does not copy memory
// fonts, so the source's Data must live until FT_Done_Face.
FT_Face OpenFace(const TFontSource& s)
{
    FT_Face face = nullptr;
    FT_Error err = s.Data ? FT_New_Memory_Face(Library(), s.Data->data(), FT_Long(s.Data->size()), s.Index, &face)
                          : FT_New_Face(Library(), s.Path.c_str(), s.Index, &face);
    return err ? nullptr : face;
}

// The family names of a face: FreeType's and the name-table families and
// typographic families.
std::vector<std::string> FamilyNames(FT_Face face)
{
    // The set drops names that appear in several records or languages.
    std::set<std::string> names;
    if (face->family_name)
        names.insert(Lower(face->family_name));
    FT_UInt count = FT_Get_Sfnt_Name_Count(face);
    for (FT_UInt i = 0; i < count; ++i) {
        FT_SfntName n;
        if (FT_Get_Sfnt_Name(face, i, &n) ||
            (n.name_id != TT_NAME_ID_FONT_FAMILY && n.name_id != TT_NAME_ID_TYPOGRAPHIC_FAMILY))
            continue;
        std::u16string text;
        if (n.platform_id == TT_PLATFORM_MICROSOFT) {
            // These names are big-endian UTF-16: the bytes 0x00 0x41 give "A". An odd last byte is
            // left out.
            for (FT_UInt k = 0; k + 1 < n.string_len; k += 2)
                text += char16_t((n.string[k] << 8) | n.string[k + 1]);
        } else if (n.platform_id == TT_PLATFORM_MACINTOSH && n.encoding_id == TT_MAC_ID_ROMAN) {
            for (FT_UInt k = 0; k < n.string_len; ++k)
                text += char16_t(n.string[k]);
        }
        if (!text.empty())
            names.insert(Lower(StringToUtf8(text)));
    }
    return {names.begin(), names.end()};
}

TCatalogEntry EntryOf(FT_Face face, TFontSource source, uintptr_t owner)
{
    TCatalogEntry e;
    e.Families = FamilyNames(face);
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // A missing table or a weight of 0 falls back to the style flag: 700 for bold, else 400.
    e.Weight = os2 && os2->usWeightClass ? os2->usWeightClass : (face->style_flags & FT_STYLE_FLAG_BOLD) ? 700 : 400;
    e.Italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    e.Source = std::move(source);
    e.Owner = owner;
    return e;
}

// Windows families named by the system's code, in their own spelling, and
// what draws them.
constexpr std::pair<const char*, const char*> kSubstitutes[] = {
    {"MS Shell Dlg", "dejavu sans"},
    {"MS Shell Dlg 2", "dejavu sans"},
    {"MS Sans Serif", "dejavu sans"},
    {"Microsoft Sans Serif", "dejavu sans"},
    {"Tahoma", "dejavu sans"},
    {"Segoe UI", "dejavu sans"},
    {"Arial", "dejavu sans"},
    {"Verdana", "dejavu sans"},
    {"System", "dejavu sans"},
    {"Calibri", "dejavu sans"},
    {"Trebuchet MS", "dejavu sans"},
    {"Helvetica", "dejavu sans"},
    {"Courier New", "dejavu sans mono"},
    {"Courier", "dejavu sans mono"},
    {"Consolas", "dejavu sans mono"},
    {"Lucida Console", "dejavu sans mono"},
    {"Fixedsys", "dejavu sans mono"},
    {"Times New Roman", "dejavu serif"},
    {"Times", "dejavu serif"},
    {"Georgia", "dejavu serif"},
    {"MS Serif", "dejavu serif"},
};

// By lower-case name.
const std::map<std::string, std::string>& Substitutes()
{
    static const std::map<std::string, std::string> table = [] {
        std::map<std::string, std::string> t;
        for (const auto& [windows, family] : kSubstitutes)
            t.emplace(Lower(windows), family);
        return t;
    }();
    return table;
}

// The DejaVu files of fonts-dejavu-core, loaded by path for stable output.
constexpr const char* kPinnedFolder = "/usr/share/fonts/truetype/dejavu/";
constexpr const char* kPinnedFiles[] = {
    "DejaVuSans.ttf",     "DejaVuSans-Bold.ttf",     "DejaVuSans-Oblique.ttf",     "DejaVuSans-BoldOblique.ttf",
    "DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf", "DejaVuSansMono-Oblique.ttf", "DejaVuSansMono-BoldOblique.ttf",
    "DejaVuSerif.ttf",    "DejaVuSerif-Bold.ttf",    "DejaVuSerif-Italic.ttf",     "DejaVuSerif-BoldItalic.ttf",
};

class TFace;

struct TEngine {
    std::vector<TCatalogEntry> Catalog; // private fonts come first
    std::set<std::string> AskedFontconfig;
    // Keyed by what makes faces differ once resolved: the source, em size, cell height and
    // synthesised styles. Several descriptions can therefore share one TFace with its caches.
    std::map<std::tuple<TFontSource, FT_F26Dot6, LONG, bool, bool>, std::shared_ptr<const TFace>> Faces;
    // What each font description resolved to: a font object is made for
    // nearly every measurement, and resolving opens the font file. Cleared
    // whenever the catalog changes.
    using TRequest = std::tuple<std::u16string, LONG, LONG, BYTE, BYTE>;
    std::map<TRequest, std::shared_ptr<const TFace>> Resolved;
    // Starts at 1 because 0 marks system fonts.
    uintptr_t NextOwner = 1;

    TEngine()
    {
        // A pinned file that is absent adds no entries and raises no error; the lack shows only
        // when Resolve finds no font at all.
        for (const char* file : kPinnedFiles)
            AddFile(std::string(kPinnedFolder) + file, 0);
    }

    int AddFile(const std::string& path, uintptr_t owner)
    {
        return AddFaces([&](int index) { return TFontSource{path, nullptr, index}; }, owner);
    }

    // make(index) builds the source of one face of the font. The tables are tried first and
    // FreeType only when they yield nothing; the answer is the number of faces added, 0 for data
    // that neither can read.
    template <class MakeSource>
    int AddFaces(MakeSource make, uintptr_t owner)
    {
        std::vector<TCatalogEntry> added = TableEntries(make, owner);
        if (added.empty())
            added = FreeTypeEntries(make, owner);
        // Private fonts go in front, and the scoring in ResolveAnew keeps the earlier entry on a
        // tie, so they win over equal system fonts.
        auto at = owner ? Catalog.begin() : Catalog.end();
        Catalog.insert(at, added.begin(), added.end());
        // A description resolved earlier may have a better match now.
        Resolved.clear();
        return int(added.size());
    }

    // The faces of a TrueType or OpenType font, read from its tables: opening
    // each with FreeType reads and checks far more than the catalog needs.
    template <class MakeSource>
    static std::vector<TCatalogEntry> TableEntries(MakeSource make, uintptr_t owner)
    {
        const TFontBytes bytes(make(0));
        // No result and an empty list both give no entries, which sends AddFaces on to FreeType.
        std::optional<std::vector<TSfntFace>> faces;
        if (bytes.Data)
            faces = ReadSfntFaces(bytes.Data, bytes.Size);
        std::vector<TCatalogEntry> entries;
        for (size_t i = 0; faces && i < faces->size(); ++i) {
            const TSfntFace& face = (*faces)[i];
            std::set<std::string> names;
            for (const std::u16string& name : face.Families)
                names.insert(Lower(StringToUtf8(name)));
            entries.push_back({{names.begin(), names.end()}, face.Weight, face.Italic, make(int(i)), owner});
        }
        return entries;
    }

    // The faces of any other font FreeType opens.
    template <class MakeSource>
    static std::vector<TCatalogEntry> FreeTypeEntries(MakeSource make, uintptr_t owner)
    {
        std::vector<TCatalogEntry> entries;
        FT_Face first = OpenFace(make(0));
        if (!first)
            return entries;
        // Read before the loop, because the first pass closes this face.
        int count = int(first->num_faces);
        for (int i = 0; i < count; ++i) {
            // The face opened for the count serves as index 0; a face that does not open is
            // skipped and the others still count.
            FT_Face face = i == 0 ? first : OpenFace(make(i));
            if (!face)
                continue;
            entries.push_back(EntryOf(face, make(i), owner));
            FT_Done_Face(face);
        }
        return entries;
    }

    // Expects a name already in lower case, as the catalog stores them.
    bool Has(const std::string& family) const
    {
        return std::any_of(Catalog.begin(), Catalog.end(), [&](const TCatalogEntry& e) {
            return std::find(e.Families.begin(), e.Families.end(), family) != e.Families.end();
        });
    }

    // Adds the faces that fontconfig knows for the family, once per name.
    void AskFontconfig(const std::string& family)
    {
        // The name is noted before the search, so an unknown family costs one query and not one
        // per font made.
        if (!AskedFontconfig.insert(family).second)
            return;
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        // FcFontList fills in only the properties named here, so those read below have to be
        // listed.
        FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT, nullptr);
        FcFontSet* set = FcFontList(nullptr, pattern, objects);
        for (int i = 0; set && i < set->nfont; ++i) {
            FcChar8* file = nullptr;
            int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
            if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch)
                continue;
            FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
            FcPatternGetInteger(set->fonts[i], FC_WEIGHT, 0, &weight);
            FcPatternGetInteger(set->fonts[i], FC_SLANT, 0, &slant);
            TCatalogEntry e;
            // Only the name asked for is recorded; another name of the same file needs its own
            // query.
            e.Families = {family};
            // Fontconfig has its own weight scale: its regular 80 becomes 400 and its bold 200
            // becomes 700, comparable with the other entries.
            e.Weight = FcWeightToOpenType(weight);
            e.Italic = slant != FC_SLANT_ROMAN;
            // The string belongs to the font set, so it is copied before the set is destroyed.
            e.Source = TFontSource{reinterpret_cast<const char*>(file), nullptr, index};
            Catalog.push_back(std::move(e));
        }
        if (set && set->nfont > 0)
            Resolved.clear();
        if (set)
            FcFontSetDestroy(set);
        FcObjectSetDestroy(objects);
        FcPatternDestroy(pattern);
    }

    // The family that draws a face name, or "" when none is known.
    std::string FindFamily(const std::string& name)
    {
        // The order matters: a catalog family of the exact name comes first, then the substitute,
        // and fontconfig last. "arial" thus uses a private Arial if there is one, else DejaVu
        // Sans, without a query.
        if (name.empty())
            return {};
        if (Has(name))
            return name;
        auto sub = Substitutes().find(name);
        if (sub != Substitutes().end() && Has(sub->second))
            return sub->second;
        AskFontconfig(name);
        return Has(name) ? name : std::string();
    }

    std::shared_ptr<const TFace> Resolve(const LOGFONTW& lf);
    std::shared_ptr<const TFace> ResolveAnew(const LOGFONTW& lf);
};

TEngine& Engine()
{
    static TEngine engine;
    return engine;
}

// A face at one size, with its synthesised styles and its glyph cache.
class TFace : public TFontFace {
public:
    // Takes over the caller's face, which the destructor releases.
    TFace(FT_Face face, TFontSource source, FT_F26Dot6 ppem, LONG cellHeight, bool bold, bool italic)
        : FFace(face), FSource(std::move(source)), FBold(bold), FItalic(italic)
    {
        // At 72 dpi one point is one pixel, so ppem is the em size in 1/64 pixels. The size must
        // be set before the HarfBuzz font is created, which takes its scale from the face.
        FT_Set_Char_Size(face, 0, ppem, 72, 72);
        FFont = hb_ft_font_create_referenced(face);
        FBuffer = hb_buffer_create();
        // The same flags as in Render, so that the measured advances belong to the outlines drawn.
        hb_ft_font_set_load_flags(FFont, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP);
        // A 24th of the em but at least one pixel, which is 64: a 48-pixel em gives 128, two
        // pixels, and a 12-pixel em is raised from 32 to 64.
        FEmbolden = bold ? std::max<FT_Pos>(64, ppem / 24) : 0;
        // Comes last because it may shape text, which needs the font, the buffer and the
        // emboldening.
        SetMetrics(ppem, cellHeight);
    }

    ~TFace() override
    {
        hb_buffer_destroy(FBuffer);
        hb_font_destroy(FFont);
        // The HarfBuzz font held a reference of its own; this drops the constructor's. FSource
        // goes only after this body, so memory fonts outlast their face.
        FT_Done_Face(FFace);
    }

    const TEXTMETRICW& Metrics() const override { return FMetrics; }
    int UnderlineOffset() const override { return FUnderline; }
    int StrikeOutOffset() const override { return FStrikeOut; }
    int LineThickness() const override { return FThickness; }

    std::shared_ptr<const TTextLine> Shape(std::u16string_view text) const override
    {
        std::lock_guard guard(EngineLock());
        return Kept(text).Line;
    }

    std::shared_ptr<const TCoverage> Coverage(std::u16string_view text) const override
    {
        std::lock_guard guard(EngineLock());
        // The reference lasts only until FLines is cleared, so nothing done while it is in use may
        // shape new text through Kept.
        TKeptLine& kept = Kept(text);
        if (!kept.Coverage) {
            kept.Coverage = std::make_shared<const TCoverage>(RenderCoverage(*this, *kept.Line, false, false));
            // Coverage counts toward the budget without a check here; the next line that is not
            // yet kept triggers the clearing.
            FKeptBytes += kept.Coverage->Alpha.size();
        }
        return kept.Coverage;
    }

    const TGlyphBitmap* Glyph(uint32_t id) const override
    {
        std::lock_guard guard(EngineLock());
        auto it = FGlyphs.find(id);
        if (it != FGlyphs.end())
            return it->second.get();
        // A null result is stored too, so a blank or failing glyph is rendered once. Entries are
        // not removed while the face lives, which keeps the returned pointers valid.
        std::unique_ptr<TGlyphBitmap> g = Render(id);
        return (FGlyphs[id] = std::move(g)).get();
    }

private:
    struct TKeptLine {
        std::shared_ptr<const TTextLine> Line;
        std::shared_ptr<const TCoverage> Coverage; // made at the line's first plain draw
    };
    // A skin's captions several times over.
    static constexpr size_t MaxKeptBytes = size_t(1) << 20;

    // A text is measured to place it and shaped again to draw it, and a
    // skin's captions repeat across its forms and repaints: the lines shaped
    // lately are kept, all dropped once they and their coverage take more
    // than the store's budget. Under the engine's lock.
    TKeptLine& Kept(std::u16string_view text) const
    {
        auto known = FLines.find(text);
        if (known != FLines.end())
            return known->second;
        // A line's own objects (its node, key, line and their blocks), then
        // its text, extents and glyphs.
        const size_t bytes = 256 + text.size() * (sizeof(char16_t) + sizeof(int) + sizeof(TTextLine::TGlyph));
        // A line bigger than the whole budget is still kept, alone, until the next new line clears
        // it. Lines already handed out survive the clearing through their shared pointers.
        if (FKeptBytes + bytes > MaxKeptBytes) {
            FLines.clear();
            FKeptBytes = 0;
        }
        FKeptBytes += bytes;
        auto line = std::make_shared<const TTextLine>(ShapeAnew(text));
        return FLines.emplace(std::u16string(text), TKeptLine{std::move(line), nullptr}).first->second;
    }

    // Under the engine's lock, which guards the face's one shaping buffer.
    TTextLine ShapeAnew(std::u16string_view text) const
    {
        TTextLine line;
        // One entry per char16_t, even where a character takes two or gives no glyph.
        line.Extents.assign(text.size(), 0);
        if (text.empty())
            return line;
        hb_buffer_clear_contents(FBuffer);
        hb_buffer_add_utf16(FBuffer, reinterpret_cast<const uint16_t*>(text.data()), int(text.size()), 0,
                            int(text.size()));
        hb_buffer_guess_segment_properties(FBuffer);
        // Value 0 from 0 to the end switches off kerning and ligatures for the whole text, so that
        // neighbouring letters neither shift nor merge.
        static const hb_feature_t features[] = {
            {HB_TAG('k', 'e', 'r', 'n'), 0, 0, ~0u},
            {HB_TAG('l', 'i', 'g', 'a'), 0, 0, ~0u},
            {HB_TAG('c', 'l', 'i', 'g'), 0, 0, ~0u},
        };
        hb_shape(FFont, FBuffer, features, 3);
        unsigned n = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(FBuffer, &n);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(FBuffer, &n);
        line.Glyphs.reserve(n);
        // The extents hold each cluster's advance until the sum below.
        std::vector<int>& clusterAdvance = line.Extents;
        int pen = 0;
        const int embolden = FEmbolden ? int((FEmbolden + 32) >> 6) : 0;
        for (unsigned i = 0; i < n; ++i) {
            // The cluster is the index in text of the first unit a glyph stands for.
            uint32_t cluster = std::min<uint32_t>(info[i].cluster, uint32_t(text.size() - 1));
            if (text[cluster] < 0x20) // control characters take no room and draw nothing
                continue;
            // Each advance is rounded before it is summed, so the pen stays on whole pixels: 95
            // (1.48 pixels) gives 1 and 96 gives 2. Emboldening widens every glyph that gets here.
            int advance = Pixels(pos[i].x_advance) + embolden;
            // HarfBuzz counts y upward, the stored offset downward.
            line.Glyphs.push_back({info[i].codepoint, pen + Pixels(pos[i].x_offset), -Pixels(pos[i].y_offset)});
            // Added, not assigned, because several glyphs can share a cluster.
            clusterAdvance[cluster] += advance;
            pen += advance;
        }
        int extent = 0;
        // Advances of 5, 0, 7 become 5, 5, 12. The second unit of a surrogate pair has 0 and so
        // repeats the extent of the first.
        for (int& e : line.Extents)
            e = extent += e;
        line.Width = pen;
        return line;
    }

    // 26.6 fixed point to whole pixels, halves away from zero.
    static int Pixels(hb_position_t v) { return v >= 0 ? (v + 32) >> 6 : -((32 - v) >> 6); }

    std::unique_ptr<TGlyphBitmap> Render(uint32_t id) const
    {
        // Loads into the face's single glyph slot, so the caller must hold the lock until the
        // bitmap has been copied out.
        if (FT_Load_Glyph(FFace, id, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP))
            return nullptr;
        FT_GlyphSlot slot = FFace->glyph;
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
            // Only the width grows; the height, and with it the line metrics, stays as it was.
            if (FEmbolden)
                FT_Outline_EmboldenXY(&slot->outline, FEmbolden, 0);
            if (FItalic) {
                // 0x366A in 16.16 is about 0.21, a slant of some 12 degrees: a point 20 pixels
                // above the baseline moves about 4 pixels right.
                FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000};
                FT_Outline_Transform(&slot->outline, &shear);
            }
        }
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) || slot->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
            return nullptr;
        const FT_Bitmap& b = slot->bitmap;
        // Blank glyphs such as a space have no bitmap; their advance comes from shaping alone.
        if (b.width == 0 || b.rows == 0)
            return nullptr;
        auto g = std::make_unique<TGlyphBitmap>();
        g->Left = slot->bitmap_left;
        g->Top = slot->bitmap_top;
        g->Width = int(b.width);
        g->Height = int(b.rows);
        g->Coverage.resize(size_t(b.width) * b.rows);
        for (unsigned y = 0; y < b.rows; ++y) {
            // With a negative pitch the bottom row comes first in memory, so of 10 rows the top
            // one is read at 9 strides. Copying just the width drops the padding.
            const Byte* row = b.pitch >= 0 ? b.buffer + size_t(y) * size_t(b.pitch)
                                           : b.buffer + size_t(b.rows - 1 - y) * size_t(-b.pitch);
            std::copy(row, row + b.width, g->Coverage.begin() + long(size_t(y) * b.width));
        }
        return g;
    }

    void SetMetrics(FT_F26Dot6 ppem26, LONG cellHeight)
    {
        double ppem = ppem26 / 64.0;
        // Converts font units to pixels: a 16-pixel em of 2048 units gives 1/128, so an ascent of
        // 1901 becomes 15.
        double scale = ppem / std::max<FT_UShort>(FFace->units_per_EM, 1);
        auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(FFace, FT_SFNT_OS2));
        auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(FFace, FT_SFNT_HHEA));
        auto* post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(FFace, FT_SFNT_POST));
        auto round = [](double v) { return LONG(std::lround(v)); };
        double asc = FFace->ascender, desc = -FFace->descender;
        // The Windows ascent and descent win when present, matching the cell that ResolveAnew
        // computes the em size from.
        if (os2 && os2->usWinAscent + os2->usWinDescent > 0) {
            asc = os2->usWinAscent;
            desc = os2->usWinDescent;
        }
        TEXTMETRICW& m = FMetrics;
        m.tmAscent = round(asc * scale);
        // When a cell height was asked for, the descent takes the remainder, so the sum is exact
        // despite rounding: a cell of 20 with an ascent of 15 gives 5.
        m.tmDescent = cellHeight > 0 ? cellHeight - m.tmAscent : round(desc * scale);
        m.tmHeight = m.tmAscent + m.tmDescent;
        m.tmInternalLeading = std::max<LONG>(0, m.tmHeight - round(ppem));
        if (hhea) {
            // The part of the line gap that the Windows cell does not already cover. With a gap of
            // 200, a cell of 2400 and 2300 between ascender and descender, 100 units remain;
            // negative results become 0.
            double gap = hhea->Line_Gap - ((asc + desc) - (hhea->Ascender - hhea->Descender));
            m.tmExternalLeading = std::max<LONG>(0, round(gap * scale));
        }
        m.tmAveCharWidth = os2 && os2->xAvgCharWidth > 0 ? round(os2->xAvgCharWidth * scale) : 0;
        if (!m.tmAveCharWidth) {
            // Without an average in the table, the width of "x" stands in.
            m.tmAveCharWidth = Shape(u"x")->Width;
        }
        m.tmMaxCharWidth = round((FFace->bbox.xMax - FFace->bbox.xMin) * scale) + LONG((FEmbolden + 32) >> 6);
        m.tmWeight = FBold ? FW_BOLD : os2 && os2->usWeightClass ? os2->usWeightClass : FW_NORMAL;
        m.tmDigitizedAspectX = m.tmDigitizedAspectY = 96;
        m.tmFirstChar = os2 ? WideChar(os2->usFirstCharIndex) : 0x20;
        m.tmLastChar = os2 ? WideChar(os2->usLastCharIndex) : 0xFFFC;
        m.tmDefaultChar = 0x1F;
        m.tmBreakChar = 0x20;
        bool fixed = FT_IS_FIXED_WIDTH(FFace);
        // The GDI flag has the reverse sense of its name: TMPF_FIXED_PITCH set means variable
        // pitch.
        m.tmPitchAndFamily =
            Byte((fixed ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR | TMPF_TRUETYPE | (fixed ? FF_MODERN : FF_SWISS));
        FThickness = std::max<int>(1, post ? round(post->underlineThickness * scale) : 1);
        // Offsets here count downward from the baseline while the font counts upward, hence the
        // sign changes. The underline stays at least a pixel below; the strike-out is negative, by
        // default a third of the ascent up.
        FUnderline = post ? std::max<int>(1, round(-post->underlinePosition * scale)) : 1;
        FStrikeOut = os2 && os2->yStrikeoutPosition ? -round(os2->yStrikeoutPosition * scale) : -int(m.tmAscent / 3);
    }

    FT_Face FFace;
    TFontSource FSource; // keeps memory fonts alive
    hb_font_t* FFont = nullptr;
    hb_buffer_t* FBuffer = nullptr;
    bool FBold, FItalic;
    FT_Pos FEmbolden = 0;
    TEXTMETRICW FMetrics;
    int FUnderline = 1, FStrikeOut = 0, FThickness = 1;
    // Filled by const methods, which is why the caches are mutable; access is under the engine's
    // lock.
    mutable std::unordered_map<uint32_t, std::unique_ptr<TGlyphBitmap>> FGlyphs;
    // is_transparent, together with equal_to<>, lets find take a string view without building a
    // string for each lookup.
    struct TTextHash {
        using is_transparent = void;
        size_t operator()(std::u16string_view text) const { return std::hash<std::u16string_view>{}(text); }
    };
    mutable std::unordered_map<std::u16string, TKeptLine, TTextHash, std::equal_to<>> FLines;
    mutable size_t FKeptBytes = 0;
};

std::shared_ptr<const TFace> TEngine::Resolve(const LOGFONTW& lf)
{
    size_t len = 0;
    // A name may fill the whole array with no terminator, so the length is bounded.
    while (len < size_t(LF_FACESIZE) && lf.lfFaceName[len])
        ++len;
    // Holds just the fields that ResolveAnew reads. If it comes to use another one, that field
    // must join the key, or different fonts would share a result.
    TRequest request{std::u16string(lf.lfFaceName, len), lf.lfHeight, lf.lfWeight, lf.lfItalic,
                     lf.lfPitchAndFamily};
    if (auto it = Resolved.find(request); it != Resolved.end())
        return it->second;
    auto face = ResolveAnew(lf);
    // Stored only after resolving, which may ask fontconfig and clear this very map.
    Resolved.emplace(std::move(request), face);
    return face;
}

std::shared_ptr<const TFace> TEngine::ResolveAnew(const LOGFONTW& lf)
{
    size_t len = 0;
    while (len < size_t(LF_FACESIZE) && lf.lfFaceName[len])
        ++len;
    std::u16string_view face(lf.lfFaceName, len);
    if (!face.empty() && face[0] == u'@') // vertical variants draw as the family
        face.remove_prefix(1);
    std::string family = FindFamily(Lower(StringToUtf8(face)));
    // An unknown name falls back by pitch and family bits: fixed or modern to mono, roman to
    // serif, the rest to sans.
    if (family.empty()) {
        bool mono = (lf.lfPitchAndFamily & 0x03) == FIXED_PITCH || (lf.lfPitchAndFamily & 0xF0) == FF_MODERN;
        family = FindFamily(mono                                       ? "dejavu sans mono"
                            : (lf.lfPitchAndFamily & 0xF0) == FF_ROMAN ? "dejavu serif"
                                                                       : "dejavu sans");
    }
    if (family.empty())
        family = FindFamily("sans-serif");
    const int wantWeight = lf.lfWeight > 0 ? int(lf.lfWeight) : 400;
    const bool wantItalic = lf.lfItalic != 0;
    // Points into Catalog, so it is chosen only after the FindFamily calls, which can add entries
    // and move the others.
    const TCatalogEntry* best = nullptr;
    int bestScore = 0;
    for (const TCatalogEntry& e : Catalog) {
        if (std::find(e.Families.begin(), e.Families.end(), family) == e.Families.end())
            continue;
        // The wrong slant costs 1000, more than usual weight gaps: for bold italic, a regular
        // italic scores 300 and an upright bold 1000, so the italic wins and is emboldened.
        int score = std::abs(e.Weight - wantWeight) + (e.Italic != wantItalic ? 1000 : 0);
        if (!best || score < bestScore) {
            best = &e;
            bestScore = score;
        }
    }
    if (!best)
        throw EInvalidOperation(u"No font available");
    // Bold is synthesised only across the semibold line: a wish for 700 met by an entry of 600 is
    // drawn as it is.
    const bool bold = wantWeight >= FW_SEMIBOLD && best->Weight < FW_SEMIBOLD;
    const bool italic = wantItalic && !best->Italic;

    FT_Face ft = OpenFace(best->Source);
    if (!ft)
        throw EInvalidOperation(u"No font available");
    // The em size in 26.6 pixels: negative heights give it, positive ones
    // the cell (ascent + descent).
    FT_F26Dot6 ppem = 12 * 64;
    // A height of 0 keeps the default em of 12 pixels.
    if (lf.lfHeight < 0) {
        // Widened before negating, since the lowest LONG has no positive counterpart. A height of
        // -12 gives 768.
        ppem = FT_F26Dot6(-Int64(lf.lfHeight) * 64);
    } else if (lf.lfHeight > 0) {
        auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
        double cell = os2 && os2->usWinAscent + os2->usWinDescent > 0 ? os2->usWinAscent + os2->usWinDescent
                                                                      : ft->ascender - ft->descender;
        // Scales the cell down to its em: a height of 20 with a cell of 2400 and an em of 2048
        // units gives 1092, about 17 pixels.
        ppem = FT_F26Dot6(std::lround(lf.lfHeight * 64.0 * ft->units_per_EM / std::max(cell, 1.0)));
    }
    // Keeps the em between 1 and 2000 pixels.
    ppem = std::clamp<FT_F26Dot6>(ppem, 64, 2000 * 64);
    LONG cellHeight = lf.lfHeight > 0 ? std::min<LONG>(lf.lfHeight, 4000) : 0;
    auto key = std::make_tuple(best->Source, ppem, cellHeight, bold, italic);
    auto it = Faces.find(key);
    if (it != Faces.end()) {
        // The face was opened to read its cell; on a hit the cached one is used and this one must
        // be closed.
        FT_Done_Face(ft);
        return it->second;
    }
    auto made = std::make_shared<const TFace>(ft, best->Source, ppem, cellHeight, bold, italic);
    Faces.emplace(key, made);
    return made;
}

} // namespace

std::shared_ptr<const TFontFace> ResolveFont(const LOGFONTW& font)
{
    std::lock_guard guard(EngineLock());
    return Engine().Resolve(font);
}

// Works on a copy, since one face serves fonts that differ in underline, strike-out or character
// set, which resolving ignores.
TEXTMETRICW FontMetrics(const TFontFace& face, const LOGFONTW& font)
{
    TEXTMETRICW m = face.Metrics();
    m.tmItalic = font.lfItalic ? 255 : 0;
    m.tmUnderlined = font.lfUnderline ? 255 : 0;
    m.tmStruckOut = font.lfStrikeOut ? 255 : 0;
    m.tmCharSet = font.lfCharSet == DEFAULT_CHARSET ? ANSI_CHARSET : font.lfCharSet;
    return m;
}

int AddPrivateFont(std::vector<Byte> data, uintptr_t& id)
{
    std::lock_guard guard(EngineLock());
    TEngine& e = Engine();
    auto shared = std::make_shared<const std::vector<Byte>>(std::move(data));
    // An id is handed out even when no face could be read; the returned count of 0 tells the
    // caller.
    id = e.NextOwner++;
    // All entries share one copy of the bytes, which live as long as an entry or an open TFace
    // refers to them.
    return e.AddFaces([&](int index) { return TFontSource{{}, shared, index}; }, id);
}

bool RemovePrivateFont(uintptr_t id)
{
    std::lock_guard guard(EngineLock());
    auto& catalog = Engine().Catalog;
    // remove_if keeps the order of the rest, so the remaining private fonts stay in front.
    auto end = std::remove_if(catalog.begin(), catalog.end(), [&](const TCatalogEntry& e) { return e.Owner == id; });
    bool found = end != catalog.end();
    catalog.erase(end, catalog.end());
    // Only the lookups are forgotten; a TFace already handed out keeps its bytes and goes on
    // drawing.
    if (found)
        Engine().Resolved.clear();
    return found;
}

std::vector<std::string> SubstitutedFamilies()
{
    std::vector<std::string> names;
    // Reads the constant array, whose spelling is the original one, and so needs no lock; the keys
    // of Substitutes are in lower case.
    for (const auto& entry : kSubstitutes)
        names.emplace_back(entry.first);
    return names;
}

} // namespace detail
