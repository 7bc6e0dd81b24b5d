#pragma once
// The stored forms of the data views' states, kept as the data controller's
// bookmarks and so read back from the settings file: the compact value
// stream, the grouping-tree view's bookmark and the table view's state
// record. All little-endian.
//
// Settings are outside data: every count is checked against the bytes left
// before a loop or an allocation, a short read raises EReadError "Stream
// Read Error", and a loader fills its record in reading order, so that a
// failing load leaves what was read so far for the view to apply.
//
// Value stream: a one-byte code, then its payload.
//   0 null, 13 empty, 8 False, 9 True
//   2, 3, 4  integer in 1, 2, 4 signed bytes (the smallest that holds it)
//   19       64-bit integer
//   5        double; 15 single and 17 date-time read as Double, as the
//            Variant has no such kinds
//   16       currency: an 8-byte integer of 1/10000, read as Double
//   6        text: u16 count of UTF-16 code units, then the units
//   1        list: the count as an integer value (2, 3 or 4), then the
//            elements. Lists read as the Variant's arrays, whose elements
//            are 32-bit integers; a one-element array is written as its
//            element alone.
// Any other code, and any other kind of value, is "Unsupported Variant Type".
#include <vector>

#include "platform/classes/Stream.h"
#include "platform/rtl/Variant.h"

inline constexpr const char16_t* SYOXUnsupportedVariantType = u"Unsupported Variant Type";

// EWriteError for a kind the stream has no code for.
void YOXWriteValue(TStream* stream, const Variant& value);
Variant YOXReadValue(TStream* stream);

// UTF-8 with a u16 byte count; a longer text is cut at the last whole code
// point within 65,535 bytes.
void YOXWriteUtf8WithLength(TStream* stream, std::u16string_view text);
UnicodeString YOXReadUtf8WithLength(TStream* stream);

// The grouping-tree view's state: its search text, the paths of the
// expanded nodes that were visible, and its scroll positions.
struct TYOXGroupingTreeViewBookmark {
    UnicodeString SearchString;
    std::vector<UnicodeString> ExpandedPaths;
    // 16 bits as stored: positions beyond are cut to the range.
    Integer HorzPos = 0;
    Integer VertPos = 0;

    void SaveToStream(TStream* stream) const;
    void LoadFromStream(TStream* stream);
};

// The table view's state: selection by key-field values, the expanded state
// of each group by caption, and the viewport.
struct TYOXTableViewState {
    struct TGroup {
        UnicodeString Caption;
        bool Expanded = false;
    };

    bool HasSelection = false;
    // Only with HasSelection.
    Variant FocusedKey;
    bool FocusOnGroup = false;
    std::vector<Variant> SelectedKeys;
    std::vector<TGroup> Groups;
    Integer ViewportX = 0;
    Integer ViewportY = 0;

    void SaveToStream(TStream* stream) const;
    void LoadFromStream(TStream* stream);
};
