/*
 * Exercises the scaling, rectangle, fitting and auto-size arithmetic, along with the small value
 * objects that report their changes. The free functions are checked as tables of inputs and
 * results, with most rectangles picked so that rounding, order of sides or a limit shows in the
 * numbers. The objects that notify are driven through a listener that counts or records its calls,
 * so the tests see both the new value and whether a change was announced. Listener state lives in
 * the test body, and a listener must outlive the object that calls it or be removed first.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "NUX/Base/NUX.Geometry.h"

namespace {

// Counts notifications. Event() builds a new event on each call, yet ListenerRemove finds the one
// added earlier, so events match by object and method and not by identity.
struct TChangeLog : TObject {
    Integer Calls = 0;
    void Changed(TObject*) { ++Calls; }
    TNotifyEvent Event() { return TNotifyEvent(this, &TChangeLog::Changed); }
};

TEST(NUXGeometryTest, ScaleFactorKeepsLowestTermsAndTellsChanges)
{
    TChangeLog log;
    auto* factor = New<TNUXScaleFactor>(log.Event());
    EXPECT_FALSE(factor->Assigned());
    factor->Assign(192, 96);
    EXPECT_EQ(factor->Numerator(), 2);
    EXPECT_EQ(factor->Denominator(), 1);
    EXPECT_EQ(log.Calls, 1);
    // 4/2 reduces to 2/1, which is the current factor. The comparison works on lowest terms, so
    // nobody is told.
    factor->Assign(4, 2);
    EXPECT_EQ(log.Calls, 1) << "the same factor";
    // Change multiplies the current factor where Assign replaces it: 2/1 times 3/2 is 6/2, reduced
    // to 3/1.
    factor->Change(3, 2);
    EXPECT_EQ(factor->Numerator(), 3);
    EXPECT_EQ(factor->Denominator(), 1);

    factor->ListenerRemove(log.Event());
    factor->Assign(1, 1);
    EXPECT_EQ(log.Calls, 2) << "removed";
    factor->ListenerAdd(log.Event());
    // An empty event is accepted and must not be called by the Assign that follows, so the count
    // rises by one, from 2 to 3.
    factor->ListenerAdd(TNotifyEvent());
    factor->Assign(5, 4);
    EXPECT_EQ(log.Calls, 3) << "added again";

    // The clone takes over the value 5/4 but not the listener list, so changing it leaves the
    // count at 3.
    TNUXScaleFactor* clone = factor->Clone();
    EXPECT_EQ(clone->Numerator(), 5);
    clone->Assign(1, 1);
    EXPECT_EQ(log.Calls, 3) << "a clone has no listeners";
    Free(clone);
    Free(factor);
}

TEST(NUXGeometryTest, ListenerMayRemoveItselfWhileTold)
{
    // The handler changes the listener list while that list is being walked. Factor is set after
    // construction because the two objects refer to each other.
    struct TSelfRemover : TObject {
        TNUXScaleFactor* Factor = nullptr;
        void Changed(TObject*) { Factor->ListenerRemove(TNotifyEvent(this, &TSelfRemover::Changed)); }
    } remover;
    TNUXScaleFactor factor(TNotifyEvent(&remover, &TSelfRemover::Changed));
    remover.Factor = &factor;
    factor.Assign(2, 1); // frees the list from inside the loop
    factor.Assign(3, 1);
}

TEST(NUXGeometryTest, ListenersAreToldInTheOrderAddedWhicheverIsRemoved)
{
    struct TNamedListener : TObject {
        // Points to a vector shared by the three listeners, so the letters in it show the order of
        // the calls across objects.
        std::vector<char>* Heard = nullptr;
        char Name = 0;
        void Changed(TObject*) { Heard->push_back(Name); }
        TNotifyEvent Event() { return TNotifyEvent(this, &TNamedListener::Changed); }
    };
    std::vector<char> heard;
    TNamedListener a, b, c;
    for (auto [listener, name] : {std::pair{&a, 'a'}, {&b, 'b'}, {&c, 'c'}}) {
        listener->Heard = &heard;
        listener->Name = name;
    }
    TNUXScaleFactor factor(a.Event());
    factor.ListenerAdd(b.Event());
    factor.ListenerAdd(c.Event());
    // The same event may be added twice and is then told twice, once at each position.
    factor.ListenerAdd(a.Event());
    auto tell = [&] {
        heard.clear();
        // Doubling guarantees a real change on each call. Assigning a fixed factor would notify
        // the first time only, and later calls would return an empty string.
        factor.Change(2, 1);
        return std::string(heard.begin(), heard.end());
    };
    EXPECT_EQ(tell(), "abca");
    factor.ListenerRemove(a.Event());
    EXPECT_EQ(tell(), "bca") << "the first of two equal ones";
    factor.ListenerRemove(b.Event());
    EXPECT_EQ(tell(), "ca") << "the first one, with others after it";
    // This takes the remaining a out of "ca". The next line removes b, which has already gone, and
    // must leave c in place.
    factor.ListenerRemove(a.Event());
    factor.ListenerRemove(b.Event());
    EXPECT_EQ(tell(), "c") << "one that is not there";
    factor.ListenerRemove(c.Event());
    EXPECT_EQ(tell(), "");
    factor.ListenerAdd(b.Event());
    factor.ListenerAdd(a.Event());
    EXPECT_EQ(tell(), "ba") << "added after all were removed";
}

TEST(NUXGeometryTest, ApplyRoundsHalvesAwayFromZero)
{
    TNUXScaleFactor factor;
    EXPECT_EQ(factor.Apply(7), 7);
    factor.Assign(3, 2);
    // 1 * 3/2 is 1.5 and becomes 2. The negative case mirrors it, -1.5 to -2, where rounding up
    // would give -1.
    EXPECT_EQ(factor.Apply(1), 2);
    EXPECT_EQ(factor.Apply(-1), -2);
    EXPECT_EQ(factor.Revert(3), 2);
    EXPECT_EQ(factor.Apply(TPoint{2, -4}), (TPoint{3, -6}));
    EXPECT_EQ(factor.Apply(TSize{10, 5}), (TSize{15, 8}));
    // Each side is scaled by itself: 1 becomes 1.5 and then 2, 3 becomes 4.5 and then 5. The width
    // and height are therefore not scaled as such.
    EXPECT_EQ(factor.Apply(TRect{0, 1, 2, 3}), (TRect{0, 2, 3, 5}));
    EXPECT_EQ(factor.Revert(TRect{0, 3, 6, 9}), (TRect{0, 2, 4, 6}));
}

TEST(NUXGeometryTest, ArithmeticOfFractionsAndRectangles)
{
    struct TFraction {
        Integer N, D, ExpectedN, ExpectedD;
    };
    // 192/96 is divided by 96 and 144/96 by 48. The fractions with a numerator of zero or below
    // come back as they were: -4/2 is not reduced to -2/1.
    for (const TFraction& f : {TFraction{192, 96, 2, 1}, TFraction{144, 96, 3, 2}, TFraction{7, 5, 7, 5},
                               TFraction{0, 5, 0, 5}, TFraction{4, 1, 4, 1}, TFraction{-4, 2, -4, 2}}) {
        Integer n = f.N, d = f.D;
        ReduceFraction(n, d);
        EXPECT_EQ(n, f.ExpectedN) << f.N << "/" << f.D;
        EXPECT_EQ(d, f.ExpectedD) << f.N << "/" << f.D;
    }
    EXPECT_EQ(DivCeil(7, 2), 4);
    EXPECT_EQ(DivCeil(8, 2), 4);
    EXPECT_EQ(DivCeil(0, 2), 0);
    // A zero divisor gives 0 instead of a division fault, and a negative dividend gives 0 as well,
    // not the mathematical ceiling of -2.
    EXPECT_EQ(DivCeil(5, 0), 0);
    EXPECT_EQ(DivCeil(-5, 2), 0);
    EXPECT_DOUBLE_EQ(PointDistance({1, 1}, {4, 5}), 5);

    const TRect r{10, 20, 110, 220}, m{1, 2, 3, 4};
    EXPECT_EQ(RectShrinkByMargins(r, m), (TRect{11, 22, 107, 216}));
    EXPECT_EQ(RectGrowByMargins(r, m), (TRect{9, 18, 113, 224}));
    // Sides outside the set keep their value: 10 + 1 on the left and 220 - 4 at the bottom, with
    // top and right untouched.
    EXPECT_EQ(RectShrinkByMarginsOn(r, m, {mLeft, mBottom}), (TRect{11, 20, 110, 216}));
    EXPECT_EQ(RectGrowByMarginsOn(r, m, {mTop}), (TRect{10, 18, 110, 220}));
    EXPECT_EQ(RectSelectBorders(m, {mRight}), (TRect{0, 0, 3, 0}));
    // 0 + 3 and 2 - 3 leave Left greater than Right. Callers that pass margins wider than the
    // rectangle get an inverted one back.
    EXPECT_EQ(RectShrinkByMargins(TRect{0, 0, 2, 2}, TRect{3, 0, 3, 0}), (TRect{3, 0, -1, 2})) << "not clamped";
    EXPECT_EQ(RectInflate(r, 1, 2), (TRect{9, 18, 111, 222}));
    EXPECT_EQ(RectOffset(r, -10, 5), (TRect{0, 25, 100, 225}));
    EXPECT_EQ(RectResize(r, 5, 6), (TRect{10, 20, 15, 26}));
    EXPECT_EQ(RectCenter(TRect{0, 0, 11, 11}, 4, 4).Left, 3);
    // The free width is 11 - 4 = 7, so the left side would be -11 + 3.5 = -7.5. It goes down to
    // -8, where truncation would give -7.
    EXPECT_EQ(RectCenter(TRect{-11, 0, 0, 4}, 4, 3), (TRect{-8, 0, -4, 3})) << "rounded down, also below 0";
    EXPECT_EQ(RectCenterPoint(TRect{-3, 0, 0, 5}), (TPoint{-2, 2}));
    // The four numbers are two fractions: x is scaled by 3/2 and y by 1/2.
    EXPECT_EQ(ScaleRectXY(TRect{2, 2, 4, 4}, 3, 2, 1, 2), (TRect{3, 1, 6, 2}));
    EXPECT_TRUE(RectIsZero(TRect{}));
}

TEST(NUXGeometryTest, FitsContentByMode)
{
    struct TCase {
        Integer Cw, Ch;
        TNUXFitMode Mode;
        TSize Expected;
    };
    // Square bounds make the side that limits the scale easy to see. For 10x20 the ratios are 5
    // and 2.5: the proportional stretch takes the smaller (25x50), filling takes the larger
    // (50x100). Fit only shrinks, so 10x10 stays, and content without a width gives an empty size
    // even when stretching.
    const TSize bounds{50, 50};
    for (const TCase& c : {TCase{100, 50, afmProportionalStretch, {50, 25}}, TCase{100, 50, afmFill, {100, 50}},
                           TCase{100, 50, afmFit, {50, 25}}, TCase{10, 10, afmFit, {10, 10}},
                           TCase{10, 20, afmProportionalStretch, {25, 50}}, TCase{10, 20, afmFill, {50, 100}},
                           TCase{10, 20, afmNormal, {10, 20}}, TCase{10, 20, afmStretch, {50, 50}},
                           TCase{0, 20, afmStretch, {0, 0}}})
        EXPECT_EQ(FitContentSize(bounds, c.Cw, c.Ch, c.Mode), c.Expected) << c.Cw << "x" << c.Ch << " " << int(c.Mode);
    // The 50x25 result leaves 25 rows free. Half of that is 12.5, taken as 12, so the top is 10 +
    // 12 = 22. Without centring it stays at the top left corner.
    EXPECT_EQ(FitContentRect(TRect{10, 10, 60, 60}, 100, 50, true, afmFit), (TRect{10, 22, 60, 47}));
    EXPECT_EQ(FitContentRect(TRect{10, 10, 60, 60}, 100, 50, false, afmFit), (TRect{10, 10, 60, 35}));
}

TEST(NUXGeometryTest, SplitsIntoNineMarginZones)
{
    TNUXMarginZones zones;
    const TRect r{0, 0, 100, 50};
    SplitRectIntoMarginZones(r, TRect{}, TRect{0, 0, 10, 10}, isStretch, zones);
    // Without margins, the border zones have no area. The loop relies on mzClient coming after the
    // border zones in the enumeration.
    for (Integer z = mzLeftTop; z < mzClient; ++z)
        EXPECT_TRUE(RectWidth(zones[size_t(z)]) == 0 || RectHeight(zones[size_t(z)]) == 0) << z;
    EXPECT_EQ(zones[mzClient], r);

    // The second rectangle holds margin widths and not coordinates: the client ends at 100 - 30 =
    // 70 and 50 - 15 = 35.
    SplitRectIntoMarginZones(r, TRect{10, 5, 30, 15}, TRect{0, 0, 60, 40}, isStretch, zones);
    EXPECT_EQ(zones[mzLeftTop], (TRect{0, 0, 10, 5}));
    EXPECT_EQ(zones[mzLeft], (TRect{0, 5, 10, 35}));
    EXPECT_EQ(zones[mzLeftBottom], (TRect{0, 35, 10, 50}));
    EXPECT_EQ(zones[mzTop], (TRect{10, 0, 70, 5}));
    EXPECT_EQ(zones[mzBottom], (TRect{10, 35, 70, 50}));
    EXPECT_EQ(zones[mzRight], (TRect{70, 5, 100, 35}));
    EXPECT_EQ(zones[mzRightTop], (TRect{70, 0, 100, 5}));
    EXPECT_EQ(zones[mzRightBottom], (TRect{70, 35, 100, 50}));
    EXPECT_EQ(zones[mzClient], (TRect{10, 5, 70, 35}));

    // Centred: the client keeps the source client's 20 x 20, the borders share the rest.
    SplitRectIntoMarginZones(r, TRect{10, 5, 30, 15}, TRect{0, 0, 60, 40}, isCenter, zones);
    // The source client is 60 - 10 - 30 = 20 wide and 40 - 5 - 15 = 20 high. The other 80 columns
    // are split 10:30 into 20 and 60, and the other 30 rows 5:15 into 7.5 and 22.5, which gives 8
    // and 22.
    EXPECT_EQ(zones[mzClient], (TRect{20, 8, 40, 28}));
    EXPECT_EQ(zones[mzRightBottom], (TRect{40, 28, 100, 50}));

    EXPECT_TRUE(IsMarginZoneFixed(mzClient, isCenter));
    EXPECT_FALSE(IsMarginZoneFixed(mzLeftTop, isCenter));
    EXPECT_TRUE(IsMarginZoneFixed(mzRightBottom, isTile));
    EXPECT_FALSE(IsMarginZoneFixed(mzTop, isStretch));
}

TEST(NUXGeometryTest, AutoSizeSpreadsTheAvailableSpace)
{
    TNUXAutoSizeCalculator calc;
    calc.SetAvailableSize(100);
    // The arguments are minimum, maximum and whether the item may be resized. A maximum of 0 means
    // no limit.
    auto* a = calc.Add(10, 0, true);
    auto* b = calc.Add(30, 0, true);
    calc.Calculate();
    // An exact 1:3 split would be 25 and 75. The expected sizes lie one unit off it but still add
    // up to 100.
    EXPECT_EQ(a->Size, 26);
    EXPECT_EQ(b->Size, 74);

    TNUXAutoSizeCalculator capped;
    capped.SetAvailableSize(100);
    auto* limited = capped.Add(10, 20, true);
    // The limit of 90 doesn't matter here: an item that can't be resized keeps its 15. What the
    // capped item can't take goes to the last one, 100 - 20 - 15 = 65.
    auto* fixed = capped.Add(15, 90, false);
    auto* free = capped.Add(10, 0, true);
    capped.Calculate();
    EXPECT_EQ(limited->Size, 20);
    EXPECT_EQ(fixed->Size, 15);
    EXPECT_EQ(free->Size, 65);

    TNUXAutoSizeCalculator shrinking;
    shrinking.SetAvailableSize(50);
    auto* c = shrinking.Add(10, 0, true);
    auto* d = shrinking.Add(30, 0, true);
    // The current sizes, 80 together, are the starting point and must come down to 50. The second
    // item stops at its minimum of 30, so the first gives up the rest.
    c->Size = d->Size = 40;
    shrinking.Calculate();
    EXPECT_EQ(c->Size, 20);
    EXPECT_EQ(d->Size, 30) << "not below its minimum";
}

// The units left after the proportional passes go one to an item per walk
// from the last item, however many there are.
TEST(NUXGeometryTest, AutoSizeHandsOutTheRestInWalksFromTheLastItem)
{
    constexpr Integer most = INT32_MAX;
    struct TItem {
        Integer Min, Max;
        bool CanResize = true;
        Integer Size = -1; // -1: starts at its minimum
    };
    // With minimums of 0, the outcome follows from the walks. In the first case 10 units go out as
    // 3, 2, 2, 2 and 1, because the first item is full after one walk, which gives 1, 4, 5. The
    // cases near INT32_MAX would need about a billion walks if done one by one, and their sums can
    // exceed 32 bits.
    const struct {
        const char* Name;
        Integer Available;
        std::vector<TItem> Items;
        std::vector<Integer> Sizes;
    } cases[] = {
        {"limits end the walks early", 10, {{0, 1}, {0, 5}, {0, 0}}, {1, 4, 5}},
        {"the last walk stops at the first items", 11, {{0, 0}, {0, 0}, {0, 0}}, {3, 4, 4}},
        {"a fixed item takes nothing", 7, {{0, 0, false}, {0, 0}}, {0, 7}},
        {"more space than every limit", 100, {{0, 3}, {0, 4}}, {3, 4}},
        {"the whole 32-bit range", most, {{0, 0}, {0, 0}}, {most / 2, most / 2 + 1}},
        {"shrinking from the largest sizes", 10, {{0, 0, true, most}, {0, 0, true, most}}, {5, 5}},
        {"a negative minimum stops there", 100, {{-50, 0}}, {100}},
        {"a limit among the whole range", most, {{0, 1000}, {0, 0}}, {1000, most - 1000}},
    };
    for (const auto& c : cases) {
        TNUXAutoSizeCalculator calculator;
        calculator.SetAvailableSize(c.Available);
        for (const TItem& i : c.Items) {
            TNUXAutoSizeItem* item = calculator.Add(i.Min, i.Max, i.CanResize);
            if (i.Size != -1)
                item->Size = i.Size;
        }
        calculator.Calculate();
        std::vector<Integer> sizes;
        // Iterating the calculator gives the items in the order they were added, which the
        // expected sizes depend on.
        for (const TNUXAutoSizeItem* item : calculator)
            sizes.push_back(item->Size);
        EXPECT_EQ(sizes, c.Sizes) << c.Name;
    }
}

TEST(NUXGeometryTest, SizeValidatesAndStoresWhatDiffersFromTheDefault)
{
    TChangeLog log;
    TNUXSize size(TSize{1, 2}, log.Event());
    EXPECT_EQ(size.Value(), (TSize{0, 0})) << "starts at 0, not at the default";
    EXPECT_TRUE(size.IsEmpty());
    // Negative sides are raised to 0. The following SetHeight(3) sets the value already held, so
    // the count stays at 1.
    size.SetValue({-5, 3});
    EXPECT_EQ(size.Value(), (TSize{0, 3}));
    size.SetHeight(3);
    EXPECT_EQ(log.Calls, 1);
    size.SetWidth(1);
    // Width now equals its default of 1 and is not stored, while Height, 3 against a default of 2,
    // is.
    EXPECT_FALSE(IsStoredProp(&size, GetPropInfo(&size, u"Width")));
    EXPECT_TRUE(IsStoredProp(&size, GetPropInfo(&size, u"Height")));
    EXPECT_EQ(size.ToString(), u"1,3");

    struct TEven : TObject {
        // Takes the value by reference and clears the lowest bit of the width, so 7 is stored as
        // 6.
        void Validate(TObject*, TSize& v) { v.cx &= ~1; }
    } even;
    size.OnValidate = TNUXValidateSizeEvent(&even, &TEven::Validate);
    size.SetWidth(7);
    EXPECT_EQ(size.Width(), 6);
    TNUXSize other;
    other.Assign(&size);
    EXPECT_EQ(other.Value(), (TSize{6, 3}));
    TNUXRect rect;
    other.Assign(&rect);
    EXPECT_EQ(other.Value(), (TSize{6, 3})) << "another class is ignored";
}

TEST(NUXGeometryTest, RectSidesAndAll)
{
    TChangeLog log;
    TNUXRect rect(TRect{3, 3, 3, 3}, log.Event());
    // Setting the four sides is announced once, and being announced at all shows that the
    // rectangle did not start at its default of 3.
    rect.SetAll(3);
    EXPECT_EQ(rect.All(), 3);
    EXPECT_EQ(log.Calls, 1);
    // Writing through the property information goes through the setter, so this counts as the
    // second change.
    SetOrdProp(&rect, GetPropInfo(&rect, u"Bottom"), 9);
    EXPECT_EQ(rect.Value(), (TRect{3, 3, 3, 9}));
    // All gives the common value when the sides agree and 0 when they differ. It is derived from
    // them and so is not stored.
    EXPECT_EQ(rect.All(), 0);
    EXPECT_EQ(rect.ToString(), u"3,3,3,9");
    EXPECT_FALSE(IsStoredProp(&rect, GetPropInfo(&rect, u"Left")));
    EXPECT_TRUE(IsStoredProp(&rect, GetPropInfo(&rect, u"Bottom")));
    EXPECT_FALSE(IsStoredProp(&rect, GetPropInfo(&rect, u"All")));
    rect.ResetToDefaults();
    EXPECT_EQ(rect.Value(), (TRect{3, 3, 3, 3}));
    EXPECT_EQ(log.Calls, 3);
}

} // namespace
