#include <gtest/gtest.h>

#include "Common/Common.Edits.h"
#include "tests/support/TestOwned.h"

namespace {

// An editor that keeps its own height, as a one-line edit keeps its font's.
class TFixedHeight : public TControl {
public:
    explicit TFixedHeight(Integer AHeight) : TControl(nullptr), FHeight(AHeight) {}
    void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer) override
    {
        TControl::SetBounds(ALeft, ATop, AWidth, FHeight);
    }

private:
    Integer FHeight;
};

TEST(CommonEditsTest, TheInnerEditorIsCentredWithTheOddPixelBelowIt)
{
    const struct {
        Integer RectTop, RectBottom, Height;
        bool AlsoShorter;
        Integer Top;
    } cases[] = {
        {5, 15, 13, false, 3}, // 3 taller: 1.5 up rounds to 2 up
        {5, 15, 14, false, 3}, // 4 taller: 2 up
        {0, 2, 5, false, -2},  // above the edit's top still rounds up, not toward 0
        {5, 15, 7, false, 5},  // shorter stays at the top
        {5, 15, 7, true, 6},   // 3 shorter: 1 down, the odd pixel below
        {5, 15, 10, true, 5},  // the same height stays
    };
    for (const auto& c : cases) {
        TOwned<TFixedHeight> editor(New<TFixedHeight>(c.Height));
        PlaceInnerEditor(editor.get(), {4, c.RectTop, 64, c.RectBottom}, c.AlsoShorter);
        const TRect placed = editor->BoundsRect();
        EXPECT_EQ(placed.Left, 4);
        EXPECT_EQ(placed.Right, 64);
        EXPECT_EQ(placed.Top, c.Top) << c.RectTop << ".." << c.RectBottom << " height " << c.Height
                                     << (c.AlsoShorter ? " also shorter" : "");
        EXPECT_EQ(placed.Height(), c.Height);
    }
}

} // namespace
