// The table view's two group modes on the headless desktop: the details
// column beside the groups (block heights, titles, its width and resizing,
// the hits of its picture and lines, what it paints) and the thumbnail grid
// (wrapping, an opened album, arrow keys, the rubber band, pictures).
#include "MusicLibrary/DataLibrary/YOX.Core.Fields.h"
#include "MusicLibrary/DataLibrary/YOX.TableView.AlbumThumbnails.h"
#include "NUX/Controls/NUX.UI.TreeList.Options.h"
#include "NUX/Graphics/NUX.Graphics.h"
#include "tests/MusicLibrary/DataLibrary/YOXDataViewUITest.h"
#include "tests/platform/win/WindowingTestSupport.h"
#include "tests/support/TestEvents.h"
#include "platform/rtl/NumberText.h"

namespace {
using THit = TYOXTableViewSubClassHitTest;

// Records the pictures asked for and clicked.
class TYOXPreviewRecordingSubClass : public TYOXTableViewSubClass {
    DECLARE_CLASS(TYOXPreviewRecordingSubClass, TYOXTableViewSubClass)
public:
    using TYOXTableViewSubClass::TYOXTableViewSubClass;
    // Leaves out the inherited call, so no picture is loaded and a requested group stays pending
    // until a test sets its picture itself.
    void DoGroupPreviewRequest(TYOXTableViewGroup* group) override { Requests.push_back(group); }
    // The node is kept beside the image because the tests check which row a click on a picture
    // hands over.
    void DoGroupPreviewClick(TNUXTreeListNode* node, IKUBImage* image) override { Clicks.push_back({node, image}); }
    std::vector<TYOXTableViewGroup*> Requests;
    std::vector<std::pair<TNUXTreeListNode*, IKUBImage*>> Clicks;
};

class TYOXPreviewRecordingTable : public TYOXTableView {
    DECLARE_CLASS(TYOXPreviewRecordingTable, TYOXTableView)
public:
    using TYOXTableView::TYOXTableView;
    TYOXPreviewRecordingSubClass* Recording() const { return static_cast<TYOXPreviewRecordingSubClass*>(SubClass()); }

protected:
    // Gives the view the recording sub class, which is what makes the static_cast in Recording
    // valid.
    TNUXCompoundControlSubClass* CreateSubClass() override { return New<TYOXPreviewRecordingSubClass>(this); }
};

// A picture of one colour.
TComPtr<IKUBImage> YOXSolidPicture(COLORREF color)
{
    // The channels are stored blue first and 255 makes the pixel opaque: RGB(200, 0, 0) becomes
    // {0, 0, 200, 255}. With 16 equal pixels the picture shows the same colour at any size it is
    // stretched to.
    std::vector<TRGBQuad> bits(16, TRGBQuad{GetBValue(color), GetGValue(color), GetRValue(color), 255});
    TComPtr<IKUBImage> image(New<TKUBImage>());
    image->LoadFromBits(bits.data(), 4, 4);
    return image;
}

// Show builds the table in one of its two group modes, and the helpers below it are split by mode:
// Details and what rests on it work in the details mode, Grid, Cell, GroupAt and PerLine in the
// thumbnail mode. Both cast the same content view info and give null in the other mode. Input goes
// straight to the table's sub class, in the view's coordinates, and a test lets the layout settle
// before it reads bounds.
class YOXTableGroupModesTest : public YOXDataViewUITest {
protected:
    // A table of the given width over a library of the given rows, bound
    // and in the mode.
    void Show(TYOXTableViewMode mode, Integer rows = 1000, Integer width = 600,
              std::function<void()> beforeBinding = {})
    {
        // Another row count means a new library, and it has to exist before the view is bound to
        // it. Few rows give small groups: with 120 rows each artist has two.
        if (rows != 1000) {
            Make({.Rows = rows, .RequiredRating = false});
            LoadDefaults();
        }
        // Runs after the library has been replaced, so a change to the detail fields reaches the
        // storage the table is then bound to.
        if (beforeBinding)
            beforeBinding();
        View = Place<TYOXPreviewRecordingTable>(0, width);
        Recorder->Required.clear();
        Table()->SetDataController(Controller);
        Settle();
        Table()->SetViewMode(mode);
        Settle();
        ASSERT_EQ(Table()->ViewMode(), mode);
    }
    TYOXPreviewRecordingSubClass* Table() const { return View->Recording(); }
    TYOXTableViewSubClassController* Control() const
    {
        return static_cast<TYOXTableViewSubClassController*>(Table()->Controller());
    }
    TYOXStyleTableView* Style() const
    {
        return static_cast<TYOXTableViewSubClassPainter*>(Table()->Painter())->StyleTableView();
    }
    // Works out the hit for the point first. The object returned is the table's own, so check it
    // before asking about the next point.
    THit* HitAt(const TPoint& p)
    {
        Control()->UpdateHitTest(p);
        return static_cast<THit*>(Table()->HitTest());
    }
    TImageData Screen()
    {
        // Repaints before the capture so the image shows the present state. It begins at the
        // view's corner and is 400 pixels high, so a point in view coordinates serves as an index
        // as long as it lies inside.
        View->Repaint();
        Pump();
        return Headless().ScreenImage(RECT{100, 100, 100 + View->Width(), 500});
    }

    // Details mode.
    TYOXTableViewSubClassGroupDetailsContentViewInfo* Details() const
    {
        return dynamic_cast<TYOXTableViewSubClassGroupDetailsContentViewInfo*>(Table()->ContentViewInfo());
    }
    TYOXTableViewSubClassGroupDetailsAreaViewInfo* Area() const { return Details()->GroupDetailsArea(); }
    // The details block of a group (not its title row).
    TYOXTableViewSubClassGroupDetails* BlockOf(TNUXTreeListGroup* group) const
    {
        // Title rows share the list with the blocks, so a match on the group alone is not enough.
        // Null means the group has no block in the present layout.
        TYOXTableViewSubClassGroupDetailsCells* cells = Area()->ViewItems();
        for (Integer i = 0; i < cells->Count(); ++i)
            if (cells->Cell(i)->Data() == group && !cells->Cell(i)->IsTitle())
                return cells->Cell(i);
        return nullptr;
    }
    // The first group shown.
    TNUXTreeListGroup* FirstGroup() const
    {
        // Null when the first item shown is not a group header.
        return dynamic_cast<TNUXTreeListGroup*>(Table()->ContentViewInfo()->ViewItems()->Items(0)->Data());
    }
    // The shared block view info set up for the group.
    TYOXTableViewSubClassGroupDetailsViewInfo* BlockViewInfo(TNUXTreeListGroup* group) const
    {
        // One view info serves the blocks in turn, so what it returns holds for this group until
        // the next Initialize. Call this again after a hit test, a click or a repaint. Its
        // rectangles count from the block's top left corner, not the view's.
        TYOXTableViewSubClassGroupDetailsViewInfo* info = Area()->GroupDetailsViewInfo();
        info->Initialize(group);
        return info;
    }

    // Thumbnail mode.
    TYOXTableViewSubClassAlbumThumbnailsContentViewInfo* Grid() const
    {
        return dynamic_cast<TYOXTableViewSubClassAlbumThumbnailsContentViewInfo*>(Table()->ContentViewInfo());
    }
    TYOXTableViewSubClassAlbumThumbnailsContentCell* Cell(Integer i) const { return Grid()->Cell(i); }
    // Null for a cell that shows a row of an opened album, so an index must point at a thumbnail.
    TNUXTreeListGroup* GroupAt(Integer i) const { return dynamic_cast<TNUXTreeListGroup*>(Cell(i)->Data()); }
    Integer PerLine() const
    {
        // The first thumbnail needs just its width, each further one the spacing too: 600 pixels
        // with w = 160 and s = 10 give 1 + 440 / 170 = 3. If less than one fits, the division
        // rounds to 0 and the result is still 1.
        const Integer w = Grid()->ThumbnailSize().cx, s = Style()->ThumbnailsCellSpacing();
        return 1 + (Grid()->GetContentWidth() - w) / (w + s);
    }
    void Key(Word key, TShiftState shift = {})
    {
        Table()->KeyDown(key, shift);
        Pump();
    }

    TYOXPreviewRecordingTable* View = nullptr;
};
} // namespace

IMPLEMENT_CLASS(TYOXPreviewRecordingSubClass)
IMPLEMENT_CLASS(TYOXPreviewRecordingTable)

// --- Group details ----------------------------------------------------------------

TEST_F(YOXTableGroupModesTest, ABlockIsAsTallAsTheLargerOfItsRowsAndItsDetails)
{
    // Two rows an artist: the details are the taller.
    Show(tvmGroupDetails, 120);
    ASSERT_NE(Details(), nullptr);
    const TRect area = Area()->Bounds();
    EXPECT_EQ(area.Width(), 200);
    EXPECT_EQ(Details()->ClientBounds().Left, area.Right) << "the rows start right of the column";
    EXPECT_EQ(Details()->ColumnBarViewInfo()->Bounds().Left, area.Right);

    TNUXTreeListGroup* first = FirstGroup();
    ASSERT_NE(first, nullptr);
    TYOXTableViewSubClassGroupDetails* block = BlockOf(first);
    ASSERT_NE(block, nullptr);
    TNUXTreeListSubClassContentCellList* items = Details()->ViewItems();
    EXPECT_EQ(items->Items(block->FCellIndex1)->Data(), first);
    // Both indexes are included in the block, so a difference of 2 means three items.
    ASSERT_EQ(block->FCellIndex2 - block->FCellIndex1, 2) << "the header and two rows";
    Integer rows = 0;
    // Adds up the heights as it goes, so each item must start exactly where the one before it
    // ended.
    for (Integer j = block->FCellIndex1; j <= block->FCellIndex2; ++j) {
        EXPECT_EQ(items->Items(j)->Top(), block->Top() + rows);
        rows += items->Items(j)->Height();
    }
    TYOXTableViewSubClassGroupDetailsViewInfo* info = BlockViewInfo(first);
    ASSERT_EQ(info->LineCount(), 2) << "artist and album";
    // The column is 200 wide and loses 4 on each side, which leaves 192 for the width and, as the
    // picture is square, for the height.
    EXPECT_EQ(info->PreviewRect(), (TRect{4, 4, 196, 196})) << "square, inside the offsets";
    EXPECT_EQ(info->Lines(0)->Value(), TYOXGeneratedSource::ArtistName(0));
    const Integer details = info->MeasureHeight();
    // Makes sure this is the case the test is for; otherwise the height below could just as well
    // come from the rows.
    ASSERT_GT(details, rows);
    EXPECT_EQ(block->Height(), details);
    // The next group's title row and header start below the block.
    ASSERT_GE(Area()->ViewItems()->Count(), 4);
    EXPECT_EQ(Area()->ViewItems()->Cell(1), block);
    TYOXTableViewSubClassGroupDetails* title = Area()->ViewItems()->Cell(2);
    TYOXTableViewSubClassGroupDetails* next = Area()->ViewItems()->Cell(3);
    ASSERT_TRUE(title->IsTitle());
    ASSERT_FALSE(next->IsTitle());
    EXPECT_EQ(title->Top(), block->Top() + block->Height());
    // The title row takes up space of its own, so the next group's header begins below the title
    // and not at the end of the block.
    EXPECT_EQ(items->Items(next->FCellIndex1)->Top(), title->Top() + title->Height());
    EXPECT_EQ(title->Bounds().Right, Details()->ClientBounds().Right) << "title rows run across the rows";

    // Collapsed: no details, no extra height.
    first->SetExpanded(false);
    Settle();
    // The layout has been built anew, so the block is looked up again.
    block = BlockOf(first);
    ASSERT_NE(block, nullptr);
    // Both indexes meet on the header, the one item a collapsed group still shows.
    EXPECT_EQ(block->FCellIndex2, block->FCellIndex1);
    EXPECT_EQ(block->Height(), items->Items(block->FCellIndex1)->Height());
    EXPECT_EQ(BlockViewInfo(first)->MeasureHeight(), 0);
}

TEST_F(YOXTableGroupModesTest, WithManyRowsTheRowsSetTheHeightAndTitlesAreShared)
{
    // Every group's first detail is the empty comment: one title for all.
    Show(tvmGroupDetails, 1000, 600, [&] {
        // Runs before the table is bound, so the first layout already uses these fields.
        Storage->TableFieldsForGroupDetails()->Clear();
        Storage->TableFieldsForGroupDetails()->Add(Source()->Comment);
        Storage->TableFieldsForGroupDetails()->Add(Source()->Album);
    });
    TYOXTableViewSubClassGroupDetailsCells* cells = Area()->ViewItems();
    Integer titles = 0;
    for (Integer i = 0; i < cells->Count(); ++i)
        titles += cells->Cell(i)->IsTitle();
    EXPECT_EQ(titles, 1);
    TNUXTreeListGroup* first = FirstGroup();
    ASSERT_NE(first, nullptr);
    TYOXTableViewSubClassGroupDetails* block = BlockOf(first);
    ASSERT_NE(block, nullptr);
    Integer rows = 0;
    for (Integer j = block->FCellIndex1; j <= block->FCellIndex2; ++j)
        rows += Details()->ViewItems()->Items(j)->Height();
    // An artist has 16 or 17 rows in this library instead of two, which makes the rows taller than
    // the picture and its lines.
    EXPECT_GT(rows, BlockViewInfo(first)->MeasureHeight());
    EXPECT_EQ(block->Height(), rows);

    // The details are joined with " / ", and the empty comment keeps its place, which leaves the
    // separator at the front.
    EXPECT_EQ(Table()->GroupCaption(static_cast<TYOXTableViewGroup*>(first)), u" / Album 0");
    Storage->TableFieldsForGroupDetails()->Clear();
    Settle();
    Table()->ResetPreviews();
    auto* group = static_cast<TYOXTableViewGroup*>(Table()->Groups(0));
    // Without any detail field there is nothing to build a title from, so the fixed text takes its
    // place, while the caption stays empty.
    EXPECT_EQ(Table()->GroupTitle(group), u"Untitled");
    EXPECT_EQ(Table()->GroupCaption(group), u"");
}

TEST_F(YOXTableGroupModesTest, TheColumnIsResizedOnlyWhenAllowedAndWithinItsBounds)
{
    Show(tvmGroupDetails);
    const TRect area = Area()->Bounds();
    // Two pixels inside the right border, where the resize band lies once resizing is allowed.
    const TPoint edge{area.Right - 2, area.Top + 300};
    EXPECT_FALSE(HitAt(edge)->IsResizable());
    // The width is set while resizing is off, so it must have no effect on the column.
    Table()->SetGroupDetailsUserDefinedWidth(300);
    Settle();
    EXPECT_EQ(Area()->Bounds().Width(), 200) << "not resizable: always the style's width";

    Style()->SetGroupDetailsAllowResize(true);
    Style()->SetGroupDetailsMinWidth(150);
    // 0 means that the user has set no width, and the style's 200 applies.
    Table()->SetGroupDetailsUserDefinedWidth(0);
    Settle();
    EXPECT_EQ(Area()->Bounds().Width(), 200) << "no width of the user's yet";
    THit* hit = HitAt(edge);
    ASSERT_TRUE(hit->IsResizable());
    EXPECT_EQ(hit->Cursor(), crHSplit);
    TNUXCompoundControlSubClassDragObject* drag = hit->CreateDragObject();
    ASSERT_NE(drag, nullptr);
    ASSERT_TRUE(drag->DragStart());
    // Each move adds to the stored width, not to the width shown: 200 - 100 = 100 is shown as the
    // minimum 150, 100 + 140 = 240 fits, and 240 + 400 = 640 is shown as 400.
    for (auto [delta, width] : {std::pair{-100, 150}, std::pair{+140, 240}, std::pair{+400, 400}}) {
        Integer dx = delta, dy = 0;
        drag->DragMove(edge, dx, dy);
        Settle();
        EXPECT_EQ(Area()->Bounds().Width(), width) << delta;
    }
    // CreateDragObject hands the object to its caller, so the test frees it.
    Free(drag);
    // The stored width keeps the full sum; the bounds apply when the column is laid out.
    EXPECT_EQ(Table()->GroupDetailsUserDefinedWidth(), 640);
}

TEST_F(YOXTableGroupModesTest, ThePictureAndTheLinesReportWhatLiesUnderThePointer)
{
    // The average rating is added as a third line, before binding, so that the block has a mark
    // line beside the two text lines.
    Show(tvmGroupDetails, 120, 600, [&] { Storage->TableFieldsForGroupDetails()->Add(Source()->Rating, fstAverage); });
    TNUXTreeListGroup* first = FirstGroup();
    ASSERT_NE(first, nullptr);
    const TRect block = BlockOf(first)->Bounds();
    TYOXTableViewSubClassGroupDetailsViewInfo* info = BlockViewInfo(first);
    ASSERT_EQ(info->LineCount(), 3);
    // Turns a rectangle that counts from the block's corner into a point of the view: dx from its
    // left edge, halfway down.
    auto at = [&](const TRect& r, Integer dx) { return TPoint{block.Left + r.Left + dx, block.Top + (r.Top + r.Bottom) / 2}; };

    // The picture: flag 6, the hand; a click hands over the first row.
    THit* hit = HitAt({block.Left + 100, block.Top + 100});
    EXPECT_TRUE(hit->GetHitObjectFlag(THit::HitFlagGroupDetailsPreview));
    EXPECT_TRUE(hit->GetHitObjectFlag(THit::HitFlagGroupDetails));
    EXPECT_EQ(hit->Cursor(), crHandPoint);
    Table()->MouseDown(mbLeft, {ssLeft}, block.Left + 100, block.Top + 100);
    Table()->MouseUp(mbLeft, {}, block.Left + 100, block.Top + 100);
    Pump();
    ASSERT_EQ(Table()->Clicks.size(), 1u);
    // The click reports the group's first row as the node, since a picture has no row of its own.
    EXPECT_EQ(Table()->Clicks[0].first, first->Links()->Items(0));

    // A text line: the column of its field, the group.
    info = BlockViewInfo(first);
    hit = HitAt(at(info->Lines(1)->Bounds(), 2));
    EXPECT_TRUE(hit->GetHitObjectFlag(THit::HitFlagGroupDetails));
    EXPECT_FALSE(hit->GetHitObjectFlag(THit::HitFlagMark));
    EXPECT_EQ(hit->HitObject(), first);
    EXPECT_EQ(hit->Column(), Table()->Columns()->FindByField(Source()->Album));
    // 150 pixels in is past the end of the short album text but still inside the 200 pixel column.
    hit = HitAt(at(info->Lines(1)->Bounds(), 150));
    EXPECT_TRUE(hit->GetHitObjectFlag(THit::HitFlagGroupDetails)) << "still the details";
    EXPECT_EQ(hit->Column(), nullptr) << "beside the text: no line";

    // The rating line: its position in percent, none at the very left.
    info = BlockViewInfo(first);
    auto* mark = dynamic_cast<TYOXTableViewSubClassGroupDetailsMarkViewItem*>(info->Lines(2));
    ASSERT_NE(mark, nullptr);
    const Integer width = mark->MeasureWidth();
    ASSERT_GT(width, 0);
    // Rounds up so the point does not fall short of 37 percent: a width of 80 gives (2960 + 99) /
    // 100 = 30, which is 37.5 percent. The check below allows one percent either way for whole
    // pixels.
    hit = HitAt(at(mark->Bounds(), (37 * width + 99) / 100));
    EXPECT_TRUE(hit->GetHitObjectFlag(THit::HitFlagMark));
    EXPECT_TRUE(hit->GetHitObjectFlag(THit::HitFlagGroupDetails));
    EXPECT_EQ(hit->HitObject(), first);
    Integer value = 0;
    ASSERT_TRUE(hit->GetHitObjectValue(u"Mark", value));
    EXPECT_NEAR(value, 37, 1);
    Single average = -1;
    // The line's value is text in the invariant format, so it is read with those settings. The
    // hint shows the same number with two decimals.
    ASSERT_TRUE(TryStrToFloat(mark->Value(), average, InvariantFormatSettings()));
    EXPECT_EQ(hit->HintData.Text, FormatFloat(u"0.00", average));
    // The very left is still on the mark but stands for no rating, so the flag is set while the
    // value is missing.
    hit = HitAt(at(mark->Bounds(), 0));
    EXPECT_TRUE(hit->GetHitObjectFlag(THit::HitFlagMark));
    EXPECT_FALSE(hit->GetHitObjectValue(u"mark", value));
}

TEST_F(YOXTableGroupModesTest, PicturesAreAskedForOnceAndTheCustomizeItemRunsItsHandler)
{
    Show(tvmGroupDetails, 120);
    // Pictures are asked for while painting, so the table must be painted before the requests are
    // counted.
    Screen();
    const size_t asked = Table()->Requests.size();
    EXPECT_GT(asked, 0u);
    for (TYOXTableViewGroup* group : Table()->Requests)
        EXPECT_EQ(group->PreviewState, gpsPending);
    Screen();
    EXPECT_EQ(Table()->Requests.size(), asked) << "pending pictures are not asked for again";

    TNUXTreeListGroup* first = FirstGroup();
    ASSERT_NE(first, nullptr);
    const TRect block = BlockOf(first)->Bounds();
    bool handled = false;
    Table()->ContextPopup({block.Left + 100, block.Top + 100}, handled);
    EXPECT_FALSE(handled) << "without a handler the tree list decides";
    TEventCounter customized;
    // The handler is set before the menu is filled, and the item is expected to be enabled with
    // it.
    Table()->SetOnCustomizeGroupDetails(customized.Event());
    TYOXTableViewSubClassPopupMenu* menu = Control()->PopulateGroupDetailsMenu();
    ASSERT_EQ(menu->Items()->Count(), 1);
    EXPECT_TRUE(menu->Items()->Items(0)->Enabled());
    menu->Items()->Items(0)->Click();
    EXPECT_EQ(customized.Count, 1);
    EXPECT_EQ(customized.Sender, static_cast<TObject*>(Table()));
    // The counter is a local object and the table outlives it, so the handler is taken off before
    // the test ends.
    Table()->SetOnCustomizeGroupDetails({});
}

TEST_F(YOXTableGroupModesTest, TheColumnPaintsItsColoursAndPicturesAt96And144Dpi)
{
    Show(tvmGroupDetails, 120);
    auto* group = static_cast<TYOXTableViewGroup*>(FirstGroup());
    group->Preview = YOXSolidPicture(RGB(200, 0, 0));
    // Marks the picture as present, so the table paints it instead of asking for one.
    group->PreviewState = gpsAssigned;
    for (Integer dpi : {96, 144}) {
        SCOPED_TRACE(dpi);
        if (dpi != 96) {
            View->ScaleForPPI(dpi);
            Settle();
        }
        // Read again in each round, after the layout has settled, because all positions change
        // with the scale: 200 * 1.5 = 300.
        const TRect area = Area()->Bounds();
        EXPECT_EQ(area.Width(), dpi == 96 ? 200 : 300);
        const TRect block = BlockOf(group)->Bounds();
        const TImageData image = Screen();
        auto pixel = [&](Integer x, Integer y) { return image.Row(y)[x]; };
        const TRect preview = BlockViewInfo(group)->PreviewRect();
        EXPECT_EQ(pixel(block.Left + (preview.Left + preview.Right) / 2, block.Top + (preview.Top + preview.Bottom) / 2),
                  Shown(RGB(200, 0, 0)));
        // One pixel in from the corner lies in the margin around the picture, where the background
        // shows at both scales.
        EXPECT_EQ(pixel(block.Left + 1, block.Top + 1), Shown(RGB(240, 240, 240))) << "the column's light grey";
        // Right is the first column outside the rectangle, so the border is at Right - 1.
        EXPECT_EQ(pixel(area.Right - 1, block.Top + 10), Shown(RGB(192, 192, 192))) << "its border on the right";
        // The line is the lowest pixel row of the title above, not part of the block itself.
        EXPECT_EQ(pixel(block.Left + 50, block.Top - 1), Shown(RGB(192, 192, 192))) << "the line above the block";
        // The lines' text is blue (the colour FF0000 in GDI's order).
        const TRect line = BlockViewInfo(group)->Lines(0)->Bounds();
        bool blue = false;
        // Looks for one clearly blue pixel near the start of the line, because where the strokes
        // fall and how their edges are smoothed differ with the scale.
        for (Integer x = line.Left; x < line.Left + 40 && !blue; ++x)
            for (Integer y = line.Top; y < line.Bottom && !blue; ++y) {
                const uint32_t c = pixel(block.Left + x, block.Top + y);
                // The lowest byte of a pixel is blue, followed by green and red.
                blue = (c & 0xFF) > 200 && ((c >> 8) & 0xFF) < 120 && ((c >> 16) & 0xFF) < 120;
            }
        EXPECT_TRUE(blue);
    }
}

// --- Thumbnails -------------------------------------------------------------------

TEST_F(YOXTableGroupModesTest, ThumbnailsWrapAndAnOpenedAlbumEndsItsLine)
{
    Show(tvmAlbumThumbnails);
    ASSERT_NE(Grid(), nullptr);
    const Integer w = Grid()->ThumbnailSize().cx, h = Grid()->ThumbnailSize().cy;
    const Integer s = Style()->ThumbnailsCellSpacing();
    EXPECT_EQ(w, 160);
    const Integer perLine = PerLine();
    // The checks below open the second thumbnail, and just with a third in the line do they show
    // that the line ends early.
    ASSERT_GE(perLine, 3) << "600 pixels";
    ASSERT_EQ(Grid()->ViewItems()->Count(), TYOXGeneratedSource::ArtistCount) << "albums start collapsed";
    for (Integer i = 0; i < 2 * perLine; ++i) {
        EXPECT_EQ(Cell(i)->Left(), (i % perLine) * (w + s)) << i;
        EXPECT_EQ(Cell(i)->Top(), (i / perLine) * (h + s)) << i;
        EXPECT_EQ(Cell(i)->Width(), w);
    }

    // Opening the second of a line: two thumbnails, its rows, then the rest.
    TNUXTreeListGroup* opened = GroupAt(1);
    opened->SetExpanded(true);
    Settle();
    const Integer rows = opened->Links()->Count();
    EXPECT_EQ(Cell(1)->Top(), 0);
    EXPECT_EQ(Cell(2)->Data(), opened->Links()->Items(0));
    // The rows begin where the next line of thumbnails would have been, one spacing below the
    // opened one.
    EXPECT_EQ(Cell(2)->Top(), h + s);
    EXPECT_FALSE(Cell(2)->IsThumbnail());
    EXPECT_EQ(Cell(2)->Bounds().Width(), Grid()->GetContentWidth());
    // Two thumbnails and the opened album's rows come before it, so with 16 rows this is cell 18.
    TYOXTableViewSubClassAlbumThumbnailsContentCell* after = Cell(2 + rows);
    EXPECT_TRUE(after->IsThumbnail());
    EXPECT_EQ(after->Left(), 0);
    EXPECT_EQ(after->Top(), Cell(1 + rows)->Top() + Cell(1 + rows)->Height() + s);

    // Narrower than two thumbnails: one a line.
    opened->SetExpanded(false);
    // Lets the columns, and with them the content width that PerLine uses, follow the view when it
    // gets narrower.
    Table()->OptionsView()->Columns()->SetAutoWidth(true);
    View->SetBounds(0, 0, 250, 400);
    Settle();
    // Two thumbnails need at least 2 * 160 = 320 pixels, and the view has 250.
    EXPECT_EQ(PerLine(), 1);
    EXPECT_EQ(Cell(1)->Left(), 0);
    EXPECT_EQ(Cell(1)->Top(), h + s);
}

TEST_F(YOXTableGroupModesTest, ArrowKeysMoveWithinTheGrid)
{
    Show(tvmAlbumThumbnails);
    const Integer p = PerLine();
    ASSERT_GE(p, 3);
    // A shorter second line: its second thumbnail is opened.
    GroupAt(p + 1)->SetExpanded(true);
    Settle();
    // Takes a cell index, not a group number. The cells after p + 1 are the opened album's rows,
    // so indexes up to p + 1 are the ones to use here.
    auto focus = [&](Integer i) { Table()->SetFocusedObject(GroupAt(i)); };
    auto focused = [&] { return Table()->FocusedObject(); };

    focus(p - 1);
    Key(VK_RIGHT);
    EXPECT_EQ(focused(), GroupAt(p - 1)) << "the end of a line stays";
    Key(VK_LEFT);
    EXPECT_EQ(focused(), GroupAt(p - 2));
    focus(1);
    Key(VK_DOWN);
    // Cell 1 and cell p + 1 are both second in their lines, so the step goes straight down.
    EXPECT_EQ(focused(), GroupAt(p + 1)) << "the same left edge";
    focus(p - 1);
    Key(VK_DOWN);
    // With p = 3 the start is the third column, but the second line has just cells 3 and 4, so the
    // focus goes to 4.
    EXPECT_EQ(focused(), GroupAt(p + 1)) << "a shorter line's rightmost";
    focus(p);
    Key(VK_UP);
    EXPECT_EQ(focused(), GroupAt(0)) << "a collapsed thumbnail moves up a line";
    // Up on a group header could also mean collapse or leave; here it must move the focus and
    // change nothing about the group.
    EXPECT_FALSE(GroupAt(p)->Expanded());
}

TEST_F(YOXTableGroupModesTest, TheRubberBandSelectsTheCellsItTouches)
{
    Show(tvmAlbumThumbnails);
    Table()->OptionsSelection()->SetMultiSelect(true);
    TNUXTreeListGroup* opened = GroupAt(1);
    opened->SetExpanded(true);
    Settle();
    const Integer w = Grid()->ThumbnailSize().cx, h = Grid()->ThumbnailSize().cy;
    const Integer s = Style()->ThumbnailsCellSpacing();
    const TPoint origin = Grid()->ViewItemsOrigin();
    // From the empty space right of the opened album down into its first row.
    const TPoint from{origin.X + 2 * w + s + 20, origin.Y + 10};
    // Ends three pixels inside the first row, so the band crosses both thumbnails and that row but
    // does not reach the next album.
    const TPoint to{origin.X + 10, Cell(2)->Bounds().Top + 3};
    Table()->MouseDown(mbLeft, {ssLeft}, from.X, from.Y);
    // A short move comes first to start the drag; the next one stretches the band to its full
    // size.
    Table()->MouseMove({ssLeft}, from.X - 10, from.Y + 10);
    Table()->MouseMove({ssLeft}, to.X, to.Y);
    // Has to be checked before the button is released, since the rectangle exists only during the
    // drag.
    EXPECT_FALSE(IsEmptyRect(Grid()->SelectionRect()));
    Table()->MouseUp(mbLeft, {}, to.X, to.Y);
    Pump();
    EXPECT_TRUE(IsEmptyRect(Grid()->SelectionRect())) << "gone with the drag; the selection stays";
    EXPECT_TRUE(GroupAt(0)->Selected());
    EXPECT_TRUE(opened->Selected());
    EXPECT_TRUE(static_cast<TNUXTreeListNode*>(Cell(2)->Data())->Selected());
    // Skips the two thumbnails and the opened album's rows to reach the next album, which the band
    // did not touch.
    EXPECT_FALSE(static_cast<TNUXTreeListGroup*>(Cell(2 + opened->Links()->Count())->Data())->Selected());
    // The count is of rows, not of headers: a selected album brings all its rows, even those the
    // band did not reach or that are hidden in a closed album.
    EXPECT_EQ(Table()->SelectedCount(), GroupAt(0)->Links()->Count() + opened->Links()->Count());
    (void)h;
}

TEST_F(YOXTableGroupModesTest, ThumbnailsScaleWithZoomAndDpiAndShowTheirPictures)
{
    Show(tvmAlbumThumbnails);
    Table()->SetThumbnailZoomFactor(50);
    Settle();
    // 160 at 50 percent is 80.
    EXPECT_EQ(Grid()->ThumbnailSize().cx, 80);
    Table()->SetThumbnailZoomFactor(100);
    auto* group = static_cast<TYOXTableViewGroup*>(GroupAt(0));
    group->Preview = YOXSolidPicture(RGB(0, 160, 0));
    group->PreviewState = gpsAssigned;
    Settle();
    const TImageData image = Screen();
    const TRect cell = Cell(0)->Bounds(), other = Cell(1)->Bounds();
    // 80 pixels in and down is about the middle of a 160 pixel thumbnail, where the picture is.
    EXPECT_EQ(image.Row(cell.Top + 80)[cell.Left + 80], Shown(RGB(0, 160, 0)));
    EXPECT_NE(image.Row(other.Top + 80)[other.Left + 80], Shown(RGB(0, 160, 0))) << "no picture yet";
    EXPECT_FALSE(Table()->Requests.empty()) << "the others were asked for";

    View->ScaleForPPI(144);
    Table()->SetThumbnailZoomFactor(200);
    Settle();
    // Zoom and scale multiply: 160 * 2 * 1.5 = 480.
    EXPECT_EQ(Grid()->ThumbnailSize().cx, 480);
}

TEST_F(YOXTableGroupModesTest, ShrinkingTheGridKeepsTheFocusedThumbnailOnScreen)
{
    Show(tvmAlbumThumbnails);
    Table()->OptionsView()->Columns()->SetAutoWidth(true);
    Settle();
    const Integer p = PerLine();
    ASSERT_GE(p, 3);
    // The second thumbnail of the third line. With p = 3 this is cell 7, which lands on the eighth
    // line once there is one thumbnail a line, so the view must scroll to keep it in sight.
    TNUXTreeListGroup* target = GroupAt(2 * p + 1);
    Table()->SetFocusedObject(target);
    Settle();
    TPoint delta;
    ASSERT_TRUE(Table()->NavigationController()->CalculateMakeVisibleDelta(target, nullptr, delta));
    // The delta is the scrolling still needed to show the object, so zero means it is fully on
    // screen. Without this check the test could not tell keeping it in view from bringing it
    // there.
    ASSERT_EQ(delta, TPoint{}) << "shown before";
    const Integer before = Table()->ViewPortY();

    View->SetBounds(0, 0, 250, 400);
    Settle();
    ASSERT_EQ(PerLine(), 1);
    ASSERT_TRUE(Table()->NavigationController()->CalculateMakeVisibleDelta(target, nullptr, delta));
    EXPECT_EQ(delta, TPoint{}) << "still shown, one thumbnail a line";
    EXPECT_GT(Table()->ViewPortY(), before) << "scrolled down to it";
}

TEST_F(YOXTableGroupModesTest, WithCtrlADetailLineIsAShortLinkToTheGroupsFirstRow)
{
    Show(tvmGroupDetails, 120);
    TNUXTreeListGroup* first = FirstGroup();
    const TRect block = BlockOf(first)->Bounds();
    const TRect line = BlockViewInfo(first)->Lines(0)->Bounds();
    // Three pixels into the first detail line, the artist, converted from the block's corner to
    // the view.
    const TPoint onArtist{block.Left + line.Left + 3, block.Top + (line.Top + line.Bottom) / 2};
    EXPECT_FALSE(HitAt(onArtist)->GetHitObjectFlag(THit::HitFlagShortLink));
    Headless().PressKey(VK_CONTROL);
    Pump();
    // The controller has to take over the state of the Ctrl key before the hit test, because a
    // detail line counts as a link only while ShortLinks is on.
    Control()->UpdateShortLinksState();
    ASSERT_TRUE(Control()->ShortLinks());
    THit* hit = HitAt(onArtist);
    // Starts at -1 so that the 0 expected below must have been written by the hit test.
    Integer index = -1;
    EXPECT_TRUE(hit->GetHitObjectFlag(THit::HitFlagShortLink));
    EXPECT_TRUE(hit->GetHitObjectValue(u"ShortLinkData", index));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(hit->HitObject(), first->Links()->Items(0));
    EXPECT_EQ(hit->Cursor(), crHandPoint);
    Table()->MouseDown(mbLeft, {ssLeft}, onArtist.X, onArtist.Y);
    Table()->MouseUp(mbLeft, {}, onArtist.X, onArtist.Y);
    Settle();
    // Artist 0 has the key 1, as keys start at 1.
    EXPECT_EQ(Controller->GroupingFilterPath(), u"1\\") << "the grouping tree jumps to the artist";
    // The key would otherwise stay down on the desktop for whatever runs next.
    Headless().ReleaseKey(VK_CONTROL);
    Pump();
}

TEST_F(YOXTableGroupModesTest, AThumbnailsDoubleClickOpensItsFirstRowAndItsButtonOpensTheAlbum)
{
    Show(tvmAlbumThumbnails);
    TNUXTreeListNode* opened = nullptr;
    TEventFunction<TNUXTreeListNodeEvent> dblClicked([&](TObject*, TNUXTreeListNode* node) { opened = node; });
    Table()->SetOnNodeDblClicked(dblClicked.Event());
    TNUXTreeListGroup* group = GroupAt(1);
    const TRect cell = Cell(1)->Bounds();
    const TPoint onPicture{cell.Left + 60, cell.Top + 60};
    Table()->MouseDown(mbLeft, {ssLeft}, onPicture.X, onPicture.Y);
    Table()->MouseUp(mbLeft, {}, onPicture.X, onPicture.Y);
    // A double click is a full click followed by a second press that carries ssDouble, so both
    // presses are sent.
    Table()->MouseDown(mbLeft, {ssLeft, ssDouble}, onPicture.X, onPicture.Y);
    Table()->MouseUp(mbLeft, {}, onPicture.X, onPicture.Y);
    Pump();
    EXPECT_EQ(opened, group->Links()->Items(0));
    // The double click opens the first row and must leave the album itself closed.
    EXPECT_FALSE(group->Expanded());

    // The expand button: flag 104 (the group-details menu's place) and a click opens.
    Grid()->ThumnailViewInfo()->Initialize(group);
    const TRect button = Grid()->ThumnailViewInfo()->ExpandButtonRect();
    ASSERT_FALSE(IsEmptyRect(button));
    const TPoint onButton{cell.Left + (button.Left + button.Right) / 2, cell.Top + (button.Top + button.Bottom) / 2};
    THit* hit = HitAt(onButton);
    EXPECT_TRUE(hit->IsExpandable());
    EXPECT_TRUE(hit->GetHitObjectFlag(THit::HitFlagGroupDetails));
    Table()->MouseDown(mbLeft, {ssLeft}, onButton.X, onButton.Y);
    Table()->MouseUp(mbLeft, {}, onButton.X, onButton.Y);
    Settle();
    EXPECT_TRUE(group->Expanded());
    // The event ends in a local lambda, so it is cleared while that still exists.
    Table()->SetOnNodeDblClicked({});
}

TEST_F(YOXTableGroupModesTest, SelectAllAmongThumbnailsSelectsEveryAlbumAndFocusesTheFirst)
{
    Show(tvmAlbumThumbnails);
    Table()->OptionsSelection()->SetMultiSelect(true);
    ASSERT_EQ(Table()->FocusedObject(), nullptr);
    // Selecting the visible rows alone would select nothing here, so SelectAll has to reach the
    // rows through their groups.
    ASSERT_EQ(Table()->AbsoluteVisibleNodes()->Count(), 0) << "every album closed: no rows shown";
    Table()->SelectAll();
    Pump();
    EXPECT_EQ(Table()->SelectedCount(), 1000) << "the closed albums' rows with them";
    EXPECT_EQ(Table()->FocusedObject(), GroupAt(0));
}
