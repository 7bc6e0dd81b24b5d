/*
 * Tests assignment between persistent objects and the upkeep of collections. TDrawing owns a
 * TLines collection of TLine items. TLines logs its notifications and updates as text, so a test
 * can make a change and compare what was reported and in which order. The other classes serve to
 * show which assignments and item classes are refused.
 */
#include <gtest/gtest.h>

#include "tests/support/TestErrors.h"

#include <vector>

#include "platform/classes/Persistent.h"

namespace {
class TPen : public TPersistent {
    DECLARE_CLASS(TPen, TPersistent)
public:
    Integer Width = 1;
    void Assign(TPersistent* source) override
    {
        // The cast also gives null for a null source, so both a foreign class and nil reach the
        // inherited method, which raises the error.
        if (auto* pen = dynamic_cast<TPen*>(source))
            Width = pen->Width;
        else
            inherited::Assign(source);
    }
};

class TBrush : public TPersistent {
    DECLARE_CLASS(TBrush, TPersistent)
};

class TLine : public TCollectionItem {
    DECLARE_CLASS(TLine, TCollectionItem)
public:
    using TCollectionItem::TCollectionItem;
    Integer Length = 0;
    // The source must be a TLine, as the cast does not check. Copying one TLines into another
    // meets this, because the collection refuses other item classes.
    void Assign(TPersistent* source) override { Length = static_cast<TLine*>(source)->Length; }
    // Passing false reports a change to this item alone, logged as "update 0" rather than "update
    // all".
    void Touch() { Changed(false); }
};

class TDrawing;

// Logs updates and notifications as text.
class TLines : public TOwnedCollection {
    DECLARE_CLASS(TLines, TOwnedCollection)
public:
    TLines(TPersistent* owner) : TOwnedCollection(owner, TLine::StaticClass()) {}
    std::vector<UnicodeString> Log;

protected:
    void Update(TCollectionItem* item) override { Log.push_back(item ? u"update " + IntToStr(item->ID()) : u"update all"); }
    void Notify(TCollectionItem* item, TCollectionNotification action) override
    {
        // Indexed by the action's value, so the order must match the enumeration: added,
        // extracting, deleting.
        static const char16_t* names[] = {u"added ", u"extracting ", u"deleting "};
        Log.push_back(names[action] + IntToStr(item->ID()));
    }
};

class TDrawing : public TPersistent {
    DECLARE_CLASS(TDrawing, TPersistent)
public:
    TDrawing() : FLines(New<TLines>(this)) {}
    ~TDrawing() override { Free(FLines); }
    TLines* Lines() const { return FLines; }
    // Becomes the first part of the items' paths, as in "Sketch.Lines[1]".
    UnicodeString GetNamePath() const override { return u"Sketch"; }

private:
    TLines* FLines;
};

std::vector<Integer> Lengths(const TCollection& c)
{
    std::vector<Integer> out;
    for (Integer i = 0; i < c.Count(); ++i)
        out.push_back(static_cast<TLine*>(c.Items(i))->Length);
    return out;
}

} // namespace

IMPLEMENT_CLASS(TPen)
IMPLEMENT_CLASS(TBrush)
IMPLEMENT_CLASS(TLine)
IMPLEMENT_CLASS(TLines)
IMPLEMENT_CLASS(TDrawing, [](TClassBuilder<TDrawing>& c) { c.Property(u"Lines", &TDrawing::Lines); })

TEST(PersistentTest, AssignFallsBackToAnErrorNamingBothClasses)
{
    TPen a, b;
    b.Width = 5;
    a.Assign(&b);
    EXPECT_EQ(a.Width, 5);
    TBrush brush;
    EXPECT_EQ(ErrorOf<EConvertError>([&] { a.Assign(&brush); }), u"Cannot assign a TBrush to a TPen");
    EXPECT_EQ(ErrorOf<EConvertError>([&] { a.Assign(nullptr); }), u"Cannot assign a nil to a TPen");
    EXPECT_EQ(ErrorOf<EConvertError>([&] { brush.Assign(&a); }), u"Cannot assign a TPen to a TBrush");
}

TEST(PersistentTest, CollectionCountsUpdatesAndReportsOnce)
{
    TDrawing drawing;
    TLines& lines = *drawing.Lines();
    lines.BeginUpdate();
    lines.BeginUpdate();
    auto* first = static_cast<TLine*>(lines.Add()); // made through the item class's constructor
    lines.Add();
    lines.EndUpdate();
    // One of two nested updates is still open, so no update is reported yet. Notifications about
    // single items are not held back.
    EXPECT_EQ(lines.Log, (std::vector<UnicodeString>{u"added 0", u"added 1"}));
    lines.EndUpdate();
    EXPECT_EQ(lines.Log.back(), u"update all");
    lines.Log.clear();

    first->Touch();
    lines.Delete(1);
    // A deleted item is announced as deleting and then as extracting, and the update comes last.
    EXPECT_EQ(lines.Log, (std::vector<UnicodeString>{u"update 0", u"deleting 1", u"extracting 1", u"update all"}));
    EXPECT_EQ(lines.Add()->ID(), 2); // identifiers are never reused
    // The item with identifier 2 stands at index 1, because positions close up after a deletion
    // and identifiers do not.
    EXPECT_EQ(lines.FindItemID(2)->Index(), 1);
    EXPECT_EQ(lines.FindItemID(1), nullptr);
    EXPECT_EQ(first->Collection(), &lines);
    // The collection learns its name from the published property of its owner that holds it.
    EXPECT_EQ(lines.PropName(), u"Lines");
    EXPECT_EQ(lines.Items(1)->GetNamePath(), u"Sketch.Lines[1]");
}

TEST(PersistentTest, IndexMovesItems)
{
    TDrawing drawing;
    TLines& lines = *drawing.Lines();
    for (Integer i = 1; i <= 3; ++i)
        static_cast<TLine*>(lines.Add())->Length = i;
    lines.Log.clear();
    // Moving the last of 1, 2, 3 to the front gives 3, 1, 2. It counts as one change of the whole,
    // without an added or deleted notice.
    lines.Items(2)->SetIndex(0);
    EXPECT_EQ(Lengths(lines), (std::vector<Integer>{3, 1, 2}));
    EXPECT_EQ(lines.Log, (std::vector<UnicodeString>{u"update all"}));
    static_cast<TLine*>(lines.Insert(1))->Length = 9;
    EXPECT_EQ(Lengths(lines), (std::vector<Integer>{3, 9, 1, 2}));
    // Four items allow indexes 0 to 3, so 4 is refused and not clamped.
    EXPECT_EQ(ErrorOf<EListError>([&] { lines.Items(0)->SetIndex(4); }), u"List index out of bounds (4)");
    EXPECT_EQ(ErrorOf<EListError>([&] { lines.Items(-1); }), u"List index out of bounds (-1)");

    TDrawing copy;
    copy.Lines()->Assign(&lines);
    EXPECT_EQ(Lengths(*copy.Lines()), (std::vector<Integer>{3, 9, 1, 2}));
    // An item leaving its collection takes itself out.
    Free(lines.Items(1));
    EXPECT_EQ(Lengths(lines), (std::vector<Integer>{3, 1, 2}));
}

TEST(PersistentTest, CollectionsTakeOnlyTheirItemClass)
{
    EXPECT_THROW(TCollection{TPen::StaticClass()}, EInvalidCast);
    TCollection plain(TCollectionItem::StaticClass());
    // ErrorOf answers "none" if nothing was raised. The new item belongs to the collection, so it
    // is not freed here.
    EXPECT_EQ(ErrorOf<EListError>([&] { New<TLine>(&plain); }), u"none"); // a TLine is a TCollectionItem
    TDrawing drawing;
    EXPECT_EQ(ErrorOf<EListError>([&] { New<TCollectionItem>(drawing.Lines()); }), u"Invalid property value");
    // The refused item has left no trace in the collection.
    EXPECT_EQ(drawing.Lines()->Count(), 0);
}
