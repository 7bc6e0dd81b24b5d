/*
 * Turns one table of style identifiers into a resource collection for the light or the dark look
 * and writes that collection to a stream. Each table row holds a value for both looks; the build
 * step picks one, skips rows the look lacks, and adds the rest in table order, painting textures
 * on the way. Saving builds a fresh collection, then swaps in a process-wide naming function for
 * colours while a writer streams it. The look being written is kept in a variable shared with that
 * naming function, so two saves must not overlap.
 */
#include "tools/builtin-styles/BuiltinStyles.h"

#include <vector>

#include "platform/classes/Writer.h"
#include "platform/rtl/NumberText.h"

namespace {

// Selects the resource class AddItem creates and which fields of TItemValue it reads; fields that
// belong to another kind are ignored without an error.
enum TItemKind { ikColor, ikFont, ikMargins, ikTexture };

// What one look stores for an item.
struct TItemValue {
    // vfSame has a meaning only in the Dark column, where BuildBuiltinStyle falls back to the
    // Light value. In the Light column it would be treated like vfPlain. vfAbsent leaves the item
    // out of the look altogether.
    enum TForm { vfPlain, vfAbsent, vfSame };
    // Stays the first field: Absent, Same and the helper functions below fill this struct by
    // position, so moving or inserting a field changes what they all set.
    TForm Form = vfPlain;
    // Null means no link. For a colour the link replaces the value, while for a font it is
    // combined with the colour and bold flag. Each link in the table names a row listed above it
    // that both looks have.
    const char16_t* Link = nullptr; // the item links to that identifier
    // Needed because 0 is a real colour here: Common.Colors.Background2 stores 0x00000000 and gets
    // a SetValue call, while an N colour gets none.
    bool HasColor = false;          // a colour value, or the colour of a font
    // Read only when HasColor is set; the alpha is the top byte, so 0xFF808080 is opaque.
    TAlphaColor Color = 0;
    bool Bold = false;   // fonts
    Integer Margins = 0; // margins: all four sides
};

// The item stores no value: a colour reads as Default, a font as the
// platform's default font; a texture holds its painted pictures.
constexpr TItemValue N{};
// The dark look has no such item.
constexpr TItemValue Absent{TItemValue::vfAbsent};
// The dark look stores what the light one does.
constexpr TItemValue Same{TItemValue::vfSame};

// A plain colour value. HasColor is set even for 0, which is what tells C(0) from N.
constexpr TItemValue C(TAlphaColor color)
{
    return {TItemValue::vfPlain, nullptr, true, color};
}
// A bare link, used for colours and fonts alike. HasColor stays false, so a font built this way
// gets its link and no colour of its own.
constexpr TItemValue L(const char16_t* link)
{
    return {TItemValue::vfPlain, link};
}
// A font: a link with its own colour, or only a colour.
constexpr TItemValue FontColor(const char16_t* link, TAlphaColor color)
{
    return {TItemValue::vfPlain, link, true, color};
}
// Bold on top of a linked font. The 0 only fills the colour's position; with HasColor false it is
// never applied.
constexpr TItemValue FontBold(const char16_t* link)
{
    return {TItemValue::vfPlain, link, false, 0, true};
}
// One number stands for all four sides, so Margins(2) reaches the collection as {2, 2, 2, 2}.
constexpr TItemValue Margins(Integer all)
{
    return {TItemValue::vfPlain, nullptr, false, 0, false, all};
}

// One row of the table: an identifier, its kind and what each look stores. The pointers refer to
// string literals, so a row owns no text and can be copied freely.
struct TItem {
    const char16_t* ID;
    TItemKind Kind;
    TItemValue Light;
    // Usually Same or an explicit value. For a texture Same does not mean the same picture: the
    // look is handed to the painter separately.
    TItemValue Dark;
};

// Every identifier the toolkit's styles name, in stream order.
const std::vector<TItem>& Items()
{
    // Built on the first call and kept until the program ends. The row order becomes the order of
    // the items in the stream, so moving a row changes the saved bytes even when no value changes.
    static const std::vector<TItem> items = {
        {u"Common.Colors.Activity2", ikColor, C(0xFFEF6800), Absent},
        {u"Common.Colors.Activity1", ikColor, C(0xFFB2B2B2), Absent},
        {u"Common.Colors.Border1", ikColor, C(0xFFBCBCBC), C(0xFF303030)},
        {u"Common.Colors.Border2", ikColor, C(0xFFFFFFFF), C(0xFF707070)},
        {u"Common.Colors.Border3", ikColor, C(0xFF808080), C(0xFF303030)},
        {u"Common.Colors.Background1", ikColor, C(0xFFF0F0F0), C(0xFF4A4A4A)},
        {u"Common.Colors.Background2", ikColor, C(0x00000000), Same},
        {u"Common.Colors.Content", ikColor, C(0xFFFFFFFF), C(0xFF696969)},
        {u"Common.Colors.ContentDisabled", ikColor, C(0xFFF0F0F0), C(0xFF606060)},
        {u"Common.Colors.Text", ikColor, C(0xFF000000), C(0xFFE0E0E0)},
        {u"Common.Colors.TextDisabled", ikColor, C(0xFF808080), Same},
        {u"Common.Colors.TextShadow", ikColor, C(0xFFC0C0C0), C(0xFF202020)},
        {u"Common.Colors.Hyperlink", ikColor, C(0xFF0000FF), C(0xFF73A2E6)},
        {u"Common.Fonts.Default", ikFont, N, FontColor(nullptr, 0xFFE0E0E0)},
        {u"Common.Fonts.Disabled", ikFont, FontColor(u"Common.Fonts.Default", 0xFF808080), Same},
        {u"Common.Fonts.Bold", ikFont, FontBold(u"Common.Fonts.Default"), Same},
        {u"Hint.Colors.Background1", ikColor, C(0xFFFFFFFF), C(0xFF4A4A4A)},
        {u"Hint.Colors.Background2", ikColor, C(0xFFE6E6E6), C(0x00000000)},
        {u"Hint.Colors.Border", ikColor, C(0xFF969696), C(0xFF303030)},
        {u"Hint.Colors.Text", ikColor, C(0xFF000000), C(0xFFFFFFFF)},
        {u"Buttons.Colors.Text", ikColor, L(u"Common.Colors.Text"), Same},
        {u"Buttons.Colors.TextDisabled", ikColor, L(u"Common.Colors.TextDisabled"), Same},
        {u"Buttons.Colors.TextHover", ikColor, L(u"Common.Colors.Text"), Same},
        {u"Buttons.Colors.TextPressed", ikColor, L(u"Common.Colors.Text"), Same},
        {u"Buttons.Textures.Button", ikTexture, N, Same},
        {u"Buttons.Textures.CheckBox", ikTexture, N, Same},
        {u"Buttons.Textures.RadioBox", ikTexture, N, Same},
        {u"Bevels.Colors.Line1", ikColor, C(0xFFBCBCBC), C(0xFF303030)},
        {u"Bevels.Colors.Line2", ikColor, C(0xFFFFFFFF), C(0xFF707070)},
        {u"Labels.Colors.Background", ikColor, L(u"Common.Colors.Background1"), Same},
        {u"Labels.Colors.Hyperlink", ikColor, L(u"Common.Colors.Hyperlink"), Same},
        {u"Labels.Colors.Line1", ikColor, L(u"Bevels.Colors.Line1"), Same},
        {u"Labels.Colors.Line2", ikColor, L(u"Bevels.Colors.Line2"), Same},
        {u"Labels.Colors.Text", ikColor, L(u"Common.Colors.Text"), Same},
        {u"Labels.Colors.TextDisabled", ikColor, L(u"Common.Colors.TextDisabled"), Same},
        {u"Labels.Colors.TextShadow", ikColor, L(u"Common.Colors.TextShadow"), Same},
        {u"Labels.Textures.Icons", ikTexture, N, Same},
        {u"Category.Colors.Header1", ikColor, C(0xFFFFFFFF), C(0xFF707070)},
        {u"Category.Colors.Header2", ikColor, C(0xFFF5F5F5), C(0xFF707070)},
        {u"Category.Colors.Background1", ikColor, L(u"Common.Colors.Background1"), Same},
        {u"Category.Colors.Background2", ikColor, L(u"Common.Colors.Background2"), Same},
        {u"Category.Colors.Border1", ikColor, L(u"Common.Colors.Border1"), Same},
        {u"Category.Colors.Border2", ikColor, L(u"Common.Colors.Border2"), Same},
        {u"Category.Fonts.Header", ikFont, L(u"Common.Fonts.Bold"), Same},
        {u"Groups.Colors.HeaderText", ikColor, C(0xFF800000), C(0xFFF7B282)},
        {u"Groups.Colors.Background1", ikColor, L(u"Common.Colors.Background1"), Same},
        {u"Groups.Colors.Background2", ikColor, L(u"Common.Colors.Background2"), Same},
        {u"Groups.Colors.Border1", ikColor, L(u"Common.Colors.Border1"), Same},
        {u"Groups.Colors.Border2", ikColor, L(u"Common.Colors.Border2"), Same},
        {u"ProgressBar.Texture", ikTexture, N, Same},
        {u"ProgressBox.Colors.Cover", ikColor, C(0xFF000000), Same},
        {u"ProgressBox.Colors.Border1", ikColor, L(u"Common.Colors.Border3"), Same},
        {u"ProgressBox.Colors.Border2", ikColor, L(u"Common.Colors.Border2"), Same},
        {u"ProgressBox.Colors.Content", ikColor, L(u"Common.Colors.Content"), Same},
        {u"ProgressBox.Colors.Text", ikColor, L(u"Common.Colors.Text"), Same},
        {u"Slider.Textures.Background", ikTexture, N, Same},
        {u"Slider.Textures.Thumb", ikTexture, N, Same},
        {u"Slider.Colors.Mark", ikColor, L(u"Common.Colors.Text"), C(0xFFA0A0A0)},
        {u"Slider.Colors.MarkDisabled", ikColor, L(u"Common.Colors.TextDisabled"), Same},
        {u"Tabs.Colors.Content", ikColor, L(u"Common.Colors.Content"), Same},
        {u"Tabs.Colors.Border1", ikColor, L(u"Common.Colors.Border3"), Same},
        {u"Tabs.Colors.Border2", ikColor, L(u"Common.Colors.Border2"), Same},
        {u"Tabs.Textures.Header", ikTexture, N, Same},
        {u"Tabs.Fonts.Header", ikFont, L(u"Common.Fonts.Default"), FontColor(u"Common.Fonts.Default", 0xFF838383)},
        {u"Tabs.Fonts.HeaderActive", ikFont, L(u"Common.Fonts.Bold"), Same},
        {u"Popup.Colors.Border1", ikColor, L(u"Common.Colors.Border3"), Same},
        {u"Popup.Colors.Border2", ikColor, L(u"Common.Colors.Border2"), L(u"Common.Colors.Background1")},
        {u"Popup.Fonts.Default", ikFont, L(u"Common.Fonts.Default"), Same},
        {u"Popup.Fonts.Disabled", ikFont, L(u"Common.Fonts.Disabled"), Same},
        {u"Popup.Fonts.Selected", ikFont, L(u"Common.Fonts.Default"), Same},
        {u"Popup.Textures.General", ikTexture, N, Same},
        {u"Popup.Textures.Gutter", ikTexture, N, Same},
        {u"Popup.Textures.Separator", ikTexture, N, Same},
        {u"Popup.Margins.Borders", ikMargins, Margins(2), Same},
        {u"ScrollBox.Textures.Horz.Background", ikTexture, N, Same},
        {u"ScrollBox.Textures.Horz.Buttons", ikTexture, N, Same},
        {u"ScrollBox.Textures.Horz.Thumb", ikTexture, N, Same},
        {u"ScrollBox.Textures.SizeGrip", ikTexture, N, Same},
        {u"ScrollBox.Textures.Vert.Background", ikTexture, N, Same},
        {u"ScrollBox.Textures.Vert.Buttons", ikTexture, N, Same},
        {u"ScrollBox.Textures.Vert.Thumb", ikTexture, N, Same},
        {u"EditBox.Colors.Border", ikColor, L(u"Common.Colors.Border1"), Same},
        {u"EditBox.Colors.Content", ikColor, L(u"Common.Colors.Content"), Same},
        {u"EditBox.Colors.ContentDisabled", ikColor, L(u"Common.Colors.ContentDisabled"), Same},
        {u"EditBox.Colors.Text", ikColor, L(u"Common.Colors.Text"), Same},
        {u"EditBox.Colors.TextDisabled", ikColor, L(u"Common.Colors.TextDisabled"), Same},
        {u"EditBox.Colors.ButtonText", ikColor, L(u"Common.Colors.Text"), Same},
        {u"EditBox.Colors.ButtonTextDisabled", ikColor, L(u"Common.Colors.TextDisabled"), Same},
        {u"EditBox.Colors.ButtonTextHover", ikColor, L(u"Common.Colors.Text"), Same},
        {u"EditBox.Colors.ButtonTextPressed", ikColor, L(u"Common.Colors.Text"), Same},
        {u"EditBox.Textures.Button", ikTexture, N, Same},
        {u"EditBox.Textures.Cancel", ikTexture, N, Same},
        {u"EditBox.Textures.SpinButton", ikTexture, N, Same},
        {u"TreeList.Colors.Grid", ikColor, C(0xFFE1E1E1), C(0xFF505050)},
        {u"TreeList.Colors.GroupHeader", ikColor, C(0xFFF0F0F0), C(0xFF505050)},
        {u"TreeList.Colors.GroupHeaderBorder", ikColor, C(0xFFC0C0C0), C(0xFF404040)},
        {u"TreeList.Colors.IncSearch", ikColor, C(0xFFFFFF00), Same},
        {u"TreeList.Colors.IncSearchText", ikColor, C(0xFF000080), Same},
        {u"TreeList.Colors.Row1", ikColor, C(0xFFFFFFFF), L(u"EditBox.Colors.Content")},
        {u"TreeList.Colors.Row2", ikColor, C(0xFFFBFBFB), C(0xFF656565)},
        {u"TreeList.Colors.RowFocused", ikColor, C(0xFFFFD59F), C(0xFFDC8628)},
        {u"TreeList.Colors.RowFocusedText", ikColor, N, C(0xFFFFFFFF)},
        {u"TreeList.Colors.RowHovered", ikColor, C(0xFFC4D9FF), C(0xFFEDA659)},
        {u"TreeList.Colors.RowHoveredText", ikColor, N, L(u"TreeList.Colors.RowFocusedText")},
        {u"TreeList.Colors.RowSelected", ikColor, C(0xFFFFE8BF), C(0xFFBE782C)},
        {u"TreeList.Colors.RowSelectedInactive", ikColor, C(0xFFEFE9E4), C(0xFFBE782C)},
        {u"TreeList.Colors.RowSelectedText", ikColor, N, L(u"TreeList.Colors.RowFocusedText")},
        {u"TreeList.Colors.RowSelectedTextInactive", ikColor, N, L(u"TreeList.Colors.RowFocusedText")},
        {u"TreeList.Colors.SelectionRect", ikColor, C(0xFFC1C1C1), C(0xFFA0A0A0)},
        {u"TreeList.Fonts.ColumnHeader", ikFont, L(u"Common.Fonts.Default"), Same},
        {u"TreeList.Fonts.GroupHeader", ikFont, L(u"Common.Fonts.Bold"), Same},
        {u"TreeList.Margins.GroupHeaderContentOffsets", ikMargins, Margins(4), Same},
        {u"TreeList.Margins.RowContentOffsets", ikMargins, Margins(4), Same},
        {u"TreeList.Textures.ColumnHeader", ikTexture, N, Same},
        {u"TreeList.Textures.ColumnHeaderSortingArrow", ikTexture, N, Same},
        {u"TreeList.Textures.GroupHeaderExpandButton", ikTexture, N, Same},
        {u"TreeList.Textures.RowExpandButton", ikTexture, N, Same},
    };
    // A reference to the static table, so callers can hold on to rows without copying them.
    return items;
}

// Adds one item whose value is already resolved: BuildBuiltinStyle has dealt with Same and Absent
// before calling. ALook matters here only for painting textures. An N value still creates the
// item, just without setting anything on it, as with the light TreeList.Colors.RowFocusedText.
void AddItem(TNUXResourceCollectionItems* AItems, const TItem& AItem, const TItemValue& AValue, TBuiltinLook ALook)
{
    switch (AItem.Kind) {
    case ikColor: {
        // The cast relies on the collection creating an object of the class passed in, so the
        // class argument and the cast type must be changed together.
        auto* color = static_cast<TNUXResourceColor*>(AItems->Add(AItem.ID, TNUXResourceColor::StaticClass()));
        // Link and value exclude each other for a colour; if a row carried both, the link would
        // win and the colour would be dropped.
        if (AValue.Link)
            color->SetID(AValue.Link);
        else if (AValue.HasColor)
            color->SetValue(AValue.Color);
        break;
    }
    case ikFont: {
        auto* font = static_cast<TNUXResourceFont*>(AItems->Add(AItem.ID, TNUXResourceFont::StaticClass()));
        // Unlike a colour's, these settings add up. Common.Fonts.Disabled gets the link to
        // Common.Fonts.Default and also its own colour 0xFF808080, while the dark
        // Common.Fonts.Default has only a colour.
        if (AValue.Link)
            font->SetID(AValue.Link);
        if (AValue.HasColor)
            font->SetColor(AValue.Color);
        // Without the flag SetStyle is not called at all, so a plain linked font states no style
        // of its own.
        if (AValue.Bold)
            font->SetStyle({fsBold});
        break;
    }
    case ikMargins:
        AItems->AddMargins(AItem.ID, {AValue.Margins, AValue.Margins, AValue.Margins, AValue.Margins});
        break;
    case ikTexture: {
        // This pointer keeps ownership of the painted set and frees it at the end of the case,
        // also when AddTexture throws, so nothing may use the raw pointer afterwards. A texture
        // row whose identifier the painter does not know raises an exception that ends the whole
        // build.
        TBuiltinOwned<TNUXSkinImageSet> images(PaintBuiltinTexture(AItem.ID, ALook));
        AItems->AddTexture(AItem.ID, images.get());
        break;
    }
    }
}

// The look being written: its streams name colours as the program has
// always carried them.
TBuiltinLook WritingLook = blLight;

// The dark look names every colour, by one of these names where it has one;
// the light look names only its two activity colours, whose values no other
// light colour has. The rest are "x" and eight hex digits.
bool StreamColorIdent(Integer AValue, UnicodeString& AIdent)
{
    // An opaque colour such as 0xFF808080 arrives as a negative Integer. Going through Cardinal
    // turns it back into the unsigned value that the comparisons below expect.
    const auto color = TAlphaColor(Cardinal(AValue));
    // False means no identifier, and AIdent is left untouched. In the light look 0xFFFFFFFF stops
    // here, while 0xFFB2B2B2 goes on and becomes "xFFB2B2B2".
    if (WritingLook == blLight && color != 0xFFEF6800 && color != 0xFFB2B2B2)
        return false;
    static const struct {
        TAlphaColor Color;
        const char16_t* Name;
    } names[] = {{0x00000000, u"claNull"},  {0xFF696969, u"claDimgray"}, {0xFF808080, u"claGray"},
                 {0xFFFFFFFF, u"claWhite"}, {0xFF000000, u"claBlack"},   {0xFFFFFF00, u"claYellow"},
                 {0xFF000080, u"claNavy"}};
    // Exact matches only, alpha included: in the dark look 0xFF808080 becomes "claGray", but
    // 0xFFE0E0E0 has no entry and falls through to "xFFE0E0E0".
    for (const auto& named : names)
        if (WritingLook == blDark && named.Color == color) {
            AIdent = named.Name;
            return true;
        }
    AIdent = u"x" + IntToHex(color, 8);
    return true;
}

// Writes colours by StreamColorIdent while it lives.
class TColorIdents {
public:
    // The member initialiser runs before the body, so the current name-to-value function is
    // fetched before the registration below touches it. The registration is global: keep one
    // object of this class alive at a time.
    explicit TColorIdents(TBuiltinLook ALook) : FIdentToInt(FindIdentToInt(AlphaColorTypeInfo()))
    {
        // Set before registering, because StreamColorIdent reads it on every call and would
        // otherwise use the look of the previous save.
        WritingLook = ALook;
        RegisterIntegerConsts(AlphaColorTypeInfo(), FIdentToInt, &StreamColorIdent);
    }
    // Takes the naming function out again and registers the name-to-value function on its own, so
    // names can still be read while colours are no longer written by StreamColorIdent. WritingLook
    // keeps its last value, which the next constructor overwrites.
    ~TColorIdents()
    {
        UnregisterIntegerConsts(AlphaColorTypeInfo());
        RegisterIntegerConsts(AlphaColorTypeInfo(), FIdentToInt, nullptr);
    }
    // A copy would run the destructor a second time and drop the naming function while the other
    // object still depends on it.
    TColorIdents(const TColorIdents&) = delete;
    TColorIdents& operator=(const TColorIdents&) = delete;

private:
    // Passed along in both registrations so that the reading direction survives the swap.
    TIdentToInt FIdentToInt;
};

// The light look's fonts give their link once, before their values.
class TBuiltinStyleWriter : public TWriter {
public:
    TBuiltinStyleWriter(TStream* AStream, TBuiltinLook ALook) : TWriter(AStream), FLook(ALook) {}
    void DefineProperty(const UnicodeString& name, const TReaderProc& readData, const TWriterProc& writeData,
                        bool hasData) override
    {
        // For the light look any defined property called "ID" is reported as having no data,
        // whichever object defines it. All other properties, and everything in the dark look, pass
        // through with hasData unchanged.
        TWriter::DefineProperty(name, readData, writeData, hasData && !(FLook == blLight && name == u"ID"));
    }

private:
    TBuiltinLook FLook;
};

} // namespace

// Main also uses this name, with ".bin" added, for the output file, so changing it renames both.
UnicodeString BuiltinStyleResourceName(TBuiltinLook ALook)
{
    return ALook == blDark ? u"NUXDEFAULTSKIN_DARK" : u"NUXDEFAULTSKIN";
}

void BuildBuiltinStyle(TNUXResourceCollection* ACollection, TBuiltinLook ALook)
{
    // The dark look keeps the design-time position it was edited at.
    ACollection->SetName(ALook == blDark ? u"Dark" : u"");
    // Packs two 16-bit halves: 600 in the low word and 8 in the high word, giving 0x00080258.
    ACollection->SetDesignInfo(ALook == blDark ? 600 | (8 << 16) : 0);
    TNUXResourceCollectionItems* items = ACollection->Items();
    // Must be matched by exactly one EndUpdate on every way out, which is why both the catch block
    // and the normal path call it.
    items->BeginUpdate();
    try {
        items->Clear();
        for (const TItem& item : Items()) {
            // Same falls back to the Light value, so the dark Common.Colors.TextDisabled becomes
            // 0xFF808080, while the dark Common.Colors.Border1 takes its own 0xFF303030. The light
            // look never reads the Dark column.
            const TItemValue& value = ALook == blDark && item.Dark.Form != TItemValue::vfSame ? item.Dark : item.Light;
            // Drops the two Common.Colors.Activity rows from the dark look. No other row links to
            // them, so no link is left without a target.
            if (value.Form != TItemValue::vfAbsent)
                AddItem(items, item, value, ALook);
        }
    } catch (...) {
        // Ends the update, then passes the error on. The old items are already cleared by then, so
        // the collection may be left partly filled.
        items->EndUpdate();
        throw;
    }
    items->EndUpdate();
}

void SaveBuiltinStyle(TStream* AStream, TBuiltinLook ALook)
{
    // Created without an owner component, so this pointer alone is responsible for freeing it.
    TBuiltinOwned<TNUXResourceCollection> collection(New<TNUXResourceCollection>(nullptr));
    BuildBuiltinStyle(collection.get(), ALook);
    // Must be in place before the writer meets the first colour. Locals are destroyed in reverse
    // order, so the writer goes first, while the colour names and the collection still exist, and
    // the names are taken back even if writing throws.
    TColorIdents idents(ALook);
    TBuiltinStyleWriter writer(AStream, ALook);
    writer.WriteRootComponent(collection.get());
}
