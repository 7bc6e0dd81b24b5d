/*
 * Lays out, paints and routes input for a scrollable playlist of group headers and item rows.
 * Storage, settings and controller notifications lead either to Rebuild, which makes the rows anew
 * or just recalculates the geometry, or to a plain repaint. A row holds its data object and its
 * top left corner; sizes and inner rectangles live in one shared view info per row kind, so
 * heights must be known before rows are placed. Painting goes into a cached layer, with fonts,
 * colours and images from the resources and measured heights from the painter. Keys, mouse and
 * drags are handed to the navigator.
 */
#include "version3/SkinEngine/PYX.Controls.Playlist.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/rtl/Geometry.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "version3/Bridge/Bridge.Playlists.h"
#include "version3/NUX/NUX.GdiPlus.h"
#include "version3/NUX/NUX.RTTI.h"
#include "version3/NUX/NUX.StringsUtils.h"
#include "version3/Services/Files/ORVO.FileManager.h"
#include "version3/Services/Playlists/ORVO.Playlists.Types.h"
#include "version3/SkinEngine/PYX.Controls.Playlist.Navigator.h"

namespace v3 {

IMPLEMENT_CLASS(TORVOPlaylistPersistent)
IMPLEMENT_CLASS(TORVOPlaylistViewItem)
IMPLEMENT_CLASS(TORVOPlaylistViewItemList)
IMPLEMENT_CLASS(TORVOPlaylistViewItemCustomViewInfo)
IMPLEMENT_CLASS(TORVOPlaylistViewItemGroupViewInfo)
IMPLEMENT_CLASS(TORVOPlaylistViewItemViewInfo)
IMPLEMENT_CLASS(TORVOPlaylistContentViewInfo)
// What the schema stores of a skin's playlist: the view's sub-object
// "Resources".
IMPLEMENT_CLASS(TORVOPlaylistResources, [](TClassBuilder<TORVOPlaylistResources>& c) {
    using S = TORVOPlaylistResources;
    // The defaults of the background, highlight and overlay colours are the same values that Reset
    // assigns; a change to one of them belongs in both places.
    c.Property(u"BackgroundColor", &S::BackgroundColor, &S::SetBackgroundColor)
        .Type(TColorTypeInfo())
        .Default(TColor(0xAAAAAA));
    c.Property(u"FocusRectColor", &S::FocusRectColor, &S::SetFocusRectColor).Type(TGpColorTypeInfo()).Default(0);
    // Fonts and images are registered with a getter and no setter: the resources object owns them,
    // so a stored value goes into the existing object instead of replacing it.
    c.Property(u"HeaderBackground", &S::HeaderBackground);
    c.Property(u"HeaderExpandButtons", &S::HeaderExpandButtons);
    c.Property(u"HeaderFont", &S::HeaderFont);
    c.Property(u"HeaderFontSelected", &S::HeaderFontSelected);
    c.Property(u"HeaderHighlightColorSelected", &S::HeaderHighlightColorSelected, &S::SetHeaderHighlightColorSelected)
        .Type(TGpColorTypeInfo())
        .Default(0);
    c.Property(u"HeaderSwitches", &S::HeaderSwitches);
    c.Property(u"ItemBackgroundColor", &S::ItemBackgroundColor, &S::SetItemBackgroundColor)
        .Type(TGpColorTypeInfo())
        .Default(0);
    c.Property(u"ItemBackgroundColor2", &S::ItemBackgroundColor2, &S::SetItemBackgroundColor2)
        .Type(TGpColorTypeInfo())
        .Default(0);
    // One getter and setter pair serves three properties, and Index picks the row state. The
    // painter passes a row's State() to the same getter, so these indexes must stay the values
    // that State() builds from its bits.
    c.Property(u"ItemHighlightColorPlaying", &S::ItemHighlightColor, &S::SetItemHighlightColor)
        .Type(TGpColorTypeInfo())
        .Index(prsPlaying)
        .Default(TGpColor(0xFF808080));
    c.Property(u"ItemHighlightColorSelected", &S::ItemHighlightColor, &S::SetItemHighlightColor)
        .Type(TGpColorTypeInfo())
        .Index(prsSelected)
        .Default(TGpColor(0xFFA6CAF0));
    c.Property(u"ItemHighlightColorSelectedPlaying", &S::ItemHighlightColor, &S::SetItemHighlightColor)
        .Type(TGpColorTypeInfo())
        .Index(prsSelectedPlaying)
        .Default(TGpColor(0xFFC0C0C0));
    c.Property(u"ItemLine1Font", &S::ItemLine1Font).Index(prsNormal);
    c.Property(u"ItemLine1FontPlaying", &S::ItemLine1Font).Index(prsPlaying);
    c.Property(u"ItemLine1FontSelected", &S::ItemLine1Font).Index(prsSelected);
    c.Property(u"ItemLine1FontSelectedPlaying", &S::ItemLine1Font).Index(prsSelectedPlaying);
    c.Property(u"ItemLine2Font", &S::ItemLine2Font).Index(prsNormal);
    c.Property(u"ItemLine2FontPlaying", &S::ItemLine2Font).Index(prsPlaying);
    c.Property(u"ItemLine2FontSelected", &S::ItemLine2Font).Index(prsSelected);
    c.Property(u"ItemLine2FontSelectedPlaying", &S::ItemLine2Font).Index(prsSelectedPlaying);
    c.Property(u"ItemTextColorDead", &S::ItemTextColorDead, &S::SetItemTextColorDead).Type(TColorTypeInfo()).Default(0);
    c.Property(u"OverlayColor", &S::OverlayColor, &S::SetOverlayColor)
        .Type(TGpColorTypeInfo())
        .Default(TGpColor(0xA0FFFFFF));
    c.Property(u"Skin", &S::Skin);
    c.Property(u"SkinMarks", &S::SkinMarks);
    c.Property(u"SkinSwitches", &S::SkinSwitches);
})
IMPLEMENT_CLASS(TORVOPlaylistPainter)
IMPLEMENT_CLASS(TORVOPlaylistView, [](TClassBuilder<TORVOPlaylistView>& c) {
    c.Property(u"Resources", &TORVOPlaylistView::Resources, &TORVOPlaylistView::SetResources);
    c.Implements<IORVOPlaylistStorageViewer>();
    c.Implements<IORVOPlaylistStorageData>();
    c.Implements<IPYXDropTarget>();
    c.Implements<IORVOPlaylistStorageListener>();
    c.Implements<IORVOPlaylistSettingsListener>();
    c.Implements<IORVOPlaylistControllerListener>();
})

// --- Parts ---------------------------------------------------------------------

TORVOPlaylistPainter* TORVOPlaylistPersistent::Painter() const { return FView->Painter(); }
TORVOPlaylistResources* TORVOPlaylistPersistent::Resources() const { return FView->Resources(); }

TORVOPlaylistSettings* TORVOPlaylistPersistent::Settings() const
{
    // Without a storage the common settings answer, which lets the geometry be calculated while no
    // playlist is attached, for instance when a queue change calls Rebuild.
    if (FView->Storage())
        return FView->Storage()->Settings();
    return PlaylistCommonSettings();
}

// --- Rows ----------------------------------------------------------------------

TORVOPlaylistViewItem::TORVOPlaylistViewItem(TORVOPlaylistViewItemList* AOwner, TObject* AData,
                                             TORVOPlaylistViewItemCustomViewInfo* AViewInfo, const TPoint& ATopLeft)
    : FOwner(AOwner), FData(AData), FIsItem(dynamic_cast<TORVOPlaylistItem*>(AData) != nullptr), FViewInfo(AViewInfo),
      FLeft(ATopLeft.X), FTop(ATopLeft.Y)
{
}

// In content coordinates, so scrolling does not change it. The corner is fixed when the row is
// added, but the size is read from the shared view info on every call: after a height change the
// rows overlap or leave gaps until a full Rebuild places them again.
TRect TORVOPlaylistViewItem::Bounds() const
{
    return {FLeft, FTop, FLeft + FViewInfo->Width, FTop + FViewInfo->Height};
}

Integer TORVOPlaylistViewItem::Index() const { return FOwner->IndexOf(const_cast<TORVOPlaylistViewItem*>(this)); }

// A header counts as selected when its group reports that all of its items are, and SetSelected on
// a header passes the value to the group.
bool TORVOPlaylistViewItem::IsSelected() const { return FIsItem ? Item()->Selected() : Group()->IsAllSelected(); }

void TORVOPlaylistViewItem::SetSelected(bool AValue)
{
    if (FIsItem)
        Item()->SetSelected(AValue ? 1 : 0);
    else
        Group()->SetSelected(AValue);
}

bool TORVOPlaylistViewItem::IsPlaying() const { return FIsItem && Item()->IsPlaying(); }

// The two bits add up to the playing and selected look, and the result indexes the fonts and
// highlight colours of the resources. A header never has the playing bit.
Integer TORVOPlaylistViewItem::State() const { return (IsPlaying() ? prsPlaying : 0) | (IsSelected() ? prsSelected : 0); }

bool TORVOPlaylistViewItem::IsDropTarget() const
{
    // The drop target is kept once, in the navigator's drag helper, and compared with the row's
    // data. It therefore needs no flag in the rows, which a full Rebuild throws away.
    const TORVOPlaylistDragDropHelper* helper = FViewInfo->View()->Navigator()->DragDropHelper();
    TObject* target = helper->DropItem();
    if (!target || helper->DropPosition() == pdpNone)
        return false;
    if (target == FData)
        return true;
    // A collapsed group shows it for any of its items.
    return !FIsItem && !Group()->Expanded() && Group()->Items()->IndexOf(target) >= 0;
}

// Sets the focus in the storage and leaves the view alone; the view follows in StorageChanged when
// pscFocus is reported.
void TORVOPlaylistViewItem::MakeFocused()
{
    TORVOPlaylistView* view = FViewInfo->View();
    if (view->Storage())
        view->Storage()->SetFocused(FData);
}

Integer TORVOPlaylistViewItem::HitTest(const TPoint& APoint) const
{
    // The view info is shared and knows no position, so it gets the point relative to the row's
    // corner, together with the data its answer may depend on.
    return FViewInfo->HitTest({APoint.X - FLeft, APoint.Y - FTop}, FData);
}

void TORVOPlaylistViewItem::Draw(TCanvas* ACanvas) const
{
    // Moves the window origin so that the shared view info can draw at 0,0. With the origin at y
    // 500 and the row at 520, the new origin is 500 - 520 = -20, which puts the row's y 0 at
    // device y 20.
    HDC dc = ACanvas->Handle();
    const int saved = SaveDC(dc);
    POINT origin{};
    GetWindowOrgEx(dc, &origin);
    SetWindowOrgEx(dc, origin.x - FLeft, origin.y - FTop, nullptr);
    try {
        const RECT bounds = ToRECT(FViewInfo->GetBounds());
        // Tested after the origin has moved, because RectVisible takes logical coordinates. Rows
        // outside the clip region end here, which is why DrawToLayer can simply call Draw for the
        // whole list.
        if (RectVisible(dc, &bounds)) {
            // The drop line and the focus rectangle come after the row itself, or its background
            // would cover them.
            FViewInfo->Draw(ACanvas, FData, State());
            if (IsDropTarget())
                FViewInfo->Painter()->DrawDropLine(ACanvas->Handle(), FViewInfo->GetBounds(),
                                                   FViewInfo->View()->Navigator()->DragDropHelper()->DropPosition());
            if (FViewInfo->View()->FocusedRow() == this)
                FViewInfo->Painter()->DrawFocusRect(ACanvas->Handle(), FViewInfo->GetFocusRect());
        }
    } catch (...) {
        // The origin must go back on the error path too, otherwise whatever is drawn next on this
        // device context is shifted by this row's position.
        RestoreDC(dc, saved);
        throw;
    }
    RestoreDC(dc, saved);
}

TORVOPlaylistViewItem* TORVOPlaylistViewItemList::Add(const TRect& ARect, TObject* AData,
                                                      TORVOPlaylistViewItemCustomViewInfo* AViewInfo)
{
    // Of the rectangle just the corner is kept; the width and height come from the view info.
    auto* row = New<TORVOPlaylistViewItem>(this, AData, AViewInfo, TPoint{ARect.Left, ARect.Top});
    TNUXObjectList::Add(row);
    return row;
}

TORVOPlaylistViewItem* TORVOPlaylistViewItemList::FindViewItem(const TObject* AData) const
{
    // Null gives null, so callers can pass on a playing item that may not exist. The search
    // compares the data pointers one by one.
    if (!AData)
        return nullptr;
    for (Integer i = 0; i < Count(); ++i)
        if (GetItem(i)->Data() == AData)
            return GetItem(i);
    return nullptr;
}

void TORVOPlaylistViewItemList::FindVisibleRange(const TRect& ARect, TORVOPlaylistViewItem*& AFirst,
                                                 TORVOPlaylistViewItem*& ALast) const
{
    AFirst = ALast = nullptr;
    Integer i = 0;
    // When the first match is at index 4, the loop's own increment leaves i at 5, so the second
    // loop goes on with the next row. If nothing matches, both results stay null.
    for (; i < Count() && !AFirst; ++i)
        if (!IsEmptyRect(RectIntersect(GetItem(i)->Bounds(), ARect)))
            AFirst = GetItem(i);
    if (!AFirst)
        return;
    ALast = AFirst;
    // Rows go down the list: the first below the rectangle ends the range.
    for (; i < Count() && GetItem(i)->Top() < ARect.Bottom; ++i)
        ALast = GetItem(i);
}

Integer TORVOPlaylistViewItemList::HitTest(const TPoint& APoint, TORVOPlaylistViewItem*& ARow) const
{
    // The first row that answers with a code other than -1 wins. Without a hit the row is null and
    // the code is -1, so callers can test either.
    ARow = nullptr;
    for (Integer i = 0; i < Count(); ++i) {
        const Integer code = GetItem(i)->HitTest(APoint);
        if (code != -1) {
            ARow = GetItem(i);
            return code;
        }
    }
    return -1;
}

// --- View infos ----------------------------------------------------------------

Integer TORVOPlaylistViewItemCustomViewInfo::GetExpandButtonWidth() const
{
    // A width of 0 closes the gap when the buttons are off: the switch rectangle starts where this
    // one ends.
    return Settings()->GetEffectiveFlag(psfShowExpandButtons) ? Resources()->HeaderExpandButtons()->GetFrameWidth() : 0;
}

Integer TORVOPlaylistViewItemCustomViewInfo::GetSwitchWidth() const
{
    return Settings()->GetEffectiveFlag(psfShowSwitches) ? Resources()->SkinSwitches()->GetFrameWidth() : 0;
}

namespace {

// A rectangle of AHeight centred in R's height, the spare rounded down.
TRect CentreVertically(TRect R, Integer AHeight)
{
    // A height of 15 in a rectangle from 10 to 30 gives (20 - 15) / 2 = 2, so 12 to 27. A taller
    // image is not cut: 24 in the same rectangle gives 8 to 32, sticking out by 2 on both sides.
    R.Top += (R.Height() - AHeight) / 2;
    R.Bottom = R.Top + AHeight;
    return R;
}

// AMargins is not an area here: its four fields are distances from the matching edges.
TRect Deflated(TRect R, const TRect& AMargins)
{
    return {R.Left + AMargins.Left, R.Top + AMargins.Top, R.Right - AMargins.Right, R.Bottom - AMargins.Bottom};
}

} // namespace

Integer TORVOPlaylistViewItemGroupViewInfo::GetSwitchWidth() const
{
    // Headers have a switch image of their own, whose width may differ from the one in the item
    // rows.
    return Settings()->GetEffectiveFlag(psfShowSwitches) ? Resources()->HeaderSwitches()->GetFrameWidth() : 0;
}

TRect TORVOPlaylistViewItemGroupViewInfo::GetFocusRect() const
{
    // Leaves out the expand button and the switch on the left and the separator strip at the
    // bottom. The selection colour is painted in the same rectangle.
    return {SwitchRect.Right, 0, Width, Height - Painter()->HeaderGetSeparatorSize()};
}

Integer TORVOPlaylistViewItemGroupViewInfo::HitTest(const TPoint& APoint, TObject*) const
{
    // The point is relative to the row. The small parts are tested before the header as a whole,
    // which contains them; a hidden switch has zero width and cannot be hit.
    if (!PtInRect(GetBounds(), APoint))
        return -1;
    if (PtInRect(SwitchRect, APoint))
        return phtGroupSwitch;
    if (PtInRect(ExpandButtonRect, APoint))
        return phtGroupExpandButton;
    return phtGroup;
}

// Bit 1 of AChanges sets the size of the row, bit 2 the rectangles inside it. The rectangles are
// cut from the row's bounds, so the size has to be set first, in the same call or an earlier one.
void TORVOPlaylistViewItemGroupViewInfo::Calculate(Integer AChanges)
{
    const TRect margins = Resources()->HeaderContentMargins();
    const Integer separator = Painter()->HeaderGetSeparatorSize();
    if (AChanges & 1) {
        Width = View()->Width() - 2 * PlaylistContentMargin;
        // A text height of 16 with margins of 2 and 2 and a separator of 3 gives 23. The content
        // rectangle below then runs from 2 to 23 - 2 - 3 = 18, again 16 high.
        Height = Painter()->HeaderTextHeight + margins.Top + margins.Bottom + separator;
    }
    if (AChanges & 2) {
        ContentRect = Deflated(GetBounds(), margins);
        ContentRect.Bottom -= separator;
        // The parts form a chain from left to right: the button starts at the content's left edge,
        // the switch at the button's right, the text 3 pixels after the switch. Each step reads
        // the one before, so the order matters.
        ExpandButtonRect = CentreVertically(ContentRect, Resources()->HeaderExpandButtons()->GetFrameHeight());
        ExpandButtonRect.Right = ExpandButtonRect.Left + GetExpandButtonWidth();
        SwitchRect = CentreVertically(ContentRect, Resources()->HeaderSwitches()->GetFrameHeight());
        SwitchRect.Left = ExpandButtonRect.Right;
        SwitchRect.Right = SwitchRect.Left + GetSwitchWidth();
        TextRect = ContentRect;
        TextRect.Left = SwitchRect.Right + 3;
        TextRect.Right = ContentRect.Right - 3;
    }
}

void TORVOPlaylistViewItemGroupViewInfo::Draw(TCanvas* ACanvas, TObject* AData, Integer AState)
{
    // The cast relies on PopulateViewItems, which pairs this view info with groups and the other
    // one with items.
    auto* group = static_cast<TORVOPlaylistGroup*>(AData);
    TORVOPlaylistPainter* painter = Painter();
    HDC dc = ACanvas->Handle();
    painter->HeaderDrawBackground(dc, GetBounds(), group->Expanded());
    painter->HeaderDrawSelection(dc, GetFocusRect(), AState & prsSelected);
    painter->HeaderInitializeCanvas(ACanvas, AState);
    // Taken again after the font and brush have changed, so that the canvas selects them into the
    // device context before text is measured and drawn.
    dc = ACanvas->Handle();
    TRect text = TextRect;
    const Int64 duration = group->GetDuration();
    // A group without a known duration shows no statistics at all, not even its item count. A
    // positive duration under a second counts as one second, so 400 ms does not appear as zero.
    if (duration > 0) {
        const UnicodeString statistics =
            IntToStr(group->Items()->Count()) + u" / " +
            TNUXTimeFormat::Format(2 | 4 | 8, u":", std::max(1.0, double(duration) / 1000.0), false);
        TSize size;
        WideTextExtent(dc, statistics, size);
        // With the text area ending at 300 and statistics 50 wide, they take 247 to 300 and the
        // caption has to end at 247, so the two cannot overlap.
        WideTextOut(dc, statistics, {text.Right - size.cx - 3, text.Top, text.Right, text.Bottom}, taRightJustify,
                    taVerticalCenter);
        text.Right -= size.cx + 3;
    }
    // In a narrow view the statistics can use up the whole width; the caption is then left out.
    if (!IsEmptyRect(text))
        WideTextOut(dc, group->GetCaption(), text, taLeftJustify, taVerticalCenter, true);
    if (Resources()->HeaderExpandButtons()->FrameCount() > 0)
        Resources()->HeaderExpandButtons()->Draw(dc, ExpandButtonRect, group->Expanded() ? 1 : 0);
    if (!IsEmptyRect(SwitchRect))
        Resources()->HeaderSwitches()->Draw(dc, SwitchRect, Integer(group->GetSwitchState()));
}

void TORVOPlaylistViewItemViewInfo::Draw(TCanvas* ACanvas, TObject* AData, Integer AState)
{
    auto* item = static_cast<TORVOPlaylistItem*>(AData);
    TORVOPlaylistPainter* painter = Painter();
    const bool dead = item->HasFlag(pifDead);
    // The background fills FocusRect, which starts to the right of the switch, so the switch
    // column keeps the look of the playlist behind it.
    painter->ItemDrawBackground(ACanvas->Handle(), FocusRect, item, AState);
    if (!IsEmptyRect(SwitchRect))
        Resources()->SkinSwitches()->Draw(ACanvas->Handle(), SwitchRect, item->HasFlag(pifSwitch) ? 1 : 0);

    painter->ItemInitializeCanvas(ACanvas, AState, true, dead);
    HDC dc = ACanvas->Handle();
    // The display index counts from 0 and is shown from 1. Columns that are turned off have an
    // empty rectangle, so the settings need not be asked again while drawing.
    if (!IsEmptyRect(NumberRect))
        WideTextOut(dc, IntToStr(item->GetDisplayIndex() + 1) + u".", NumberRect, taRightJustify, taVerticalCenter);
    if (!IsEmptyRect(DurationRect))
        WideTextOut(dc, item->GetDurationText(), DurationRect, taRightJustify, taVerticalCenter);
    if (!IsEmptyRect(QueueRect))
        if (TORVOPlaylistQueue* queue = View()->GetQueue())
            WideTextOut(dc, queue->FormatMarker(item), QueueRect, taLeftJustify, taVerticalCenter);
    if (!IsEmptyRect(TextRect))
        WideTextOut(dc, item->GetLine1Text(), TextRect, taLeftJustify, taVerticalCenter, true);
    if (!IsEmptyRect(MarksRect) && !item->HasFlag(pifURL))
        painter->ItemDrawMark(dc, MarksRect, item->IsMarkSetByUser(), item->GetMark());

    // An empty rectangle here is how Calculate marks the layout with one line.
    if (IsEmptyRect(SecondLineTextRect))
        return;
    // The second line has fonts of its own, so the canvas is set up again and its handle fetched
    // anew.
    painter->ItemInitializeCanvas(ACanvas, AState, false, dead);
    WideTextOut(ACanvas->Handle(), item->GetLine2Text(), SecondLineTextRect, taLeftJustify, taVerticalCenter, true);
}

Integer TORVOPlaylistViewItemViewInfo::HitTest(const TPoint& APoint, TObject* AData) const
{
    // The point is relative to the row. Switch and marks go before the plain item code, because
    // both lie inside the row.
    if (!PtInRect(GetBounds(), APoint))
        return -1;
    if (PtInRect(SwitchRect, APoint))
        return phtItemSwitch;
    // Address items have no marks.
    if (PtInRect(MarksRect, APoint) && !static_cast<TORVOPlaylistItem*>(AData)->HasFlag(pifURL))
        return phtItemMarks;
    return phtItem;
}

Integer TORVOPlaylistViewItemViewInfo::NumberWidth() const
{
    if (!Settings()->GetEffectiveFlag(psfShowNumbers))
        return 0;
    // Wide enough for the highest number on screen, not in the whole playlist. Scrolling from a
    // highest index of 98 to 99 turns "99." into "100." and widens the column, so the visible
    // range must be calculated before this is asked.
    return Painter()->MeasureText(IntToStr(View()->ContentViewInfo()->MaxVisibleNumber + 1) + u".");
}

Integer TORVOPlaylistViewItemViewInfo::DurationWidth() const
{
    if (!Settings()->GetEffectiveFlag(psfShowDuration))
        return 0;
    // The column fits the longest duration of the playlist and at least the word "Radio". The
    // lower limit of one second applies to known durations; with none, zero seconds are measured.
    const Int64 longest = View()->Statistics().LongestDuration;
    const double seconds = longest > 0 ? std::max(1.0, double(longest) / 1000.0) : 0.0;
    return std::max(Painter()->MeasureText(u"Radio"),
                    Painter()->MeasureText(TNUXTimeFormat::Format(2 | 4, u":", seconds, false)));
}

Integer TORVOPlaylistViewItemViewInfo::MarksWidth() const
{
    // Marks take no room while the file manager is absent or keeps none, whatever the settings
    // say. Its presence is checked before the instance is used.
    if (!Settings()->GetEffectiveFlag(psfShowMarks) || !FileManagerAssigned() || !FileManagerInstance()->KeepsMarks())
        return 0;
    return 5 * Resources()->SkinMarks()->GetFrameWidth();
}

Integer TORVOPlaylistViewItemViewInfo::QueueWidth() const
{
    TORVOPlaylistQueue* queue = View()->GetQueue();
    TORVOPlaylistStorage* storage = View()->Storage();
    if (!queue || !storage || !queue->Active())
        return 0;
    // The highest first entry of this playlist's items, with the repeat sign.
    Integer highest = -1;
    // An item queued more than once counts at its first place. With the entries A, B, A from this
    // playlist the result is 1, for B: entry 2 is skipped because IndexOf(A) is 0. Entries of
    // other playlists are passed over.
    for (Integer i = 0; i < queue->Count(); ++i) {
        TORVOPlaylistItem* item = queue->GetItem(i);
        if (item && item->Storage() == storage && queue->IndexOf(item) == i)
            highest = i;
    }
    if (highest < 0)
        return 0;
    // The 3 extra pixels keep the left-aligned marker away from the column to its right.
    return Painter()->MeasureText(TORVOPlaylistQueue::FormatMarker(highest, false)) + 3;
}

// Switch and number are placed from the left, the rest from the right, and the text gets what
// remains. For a line ending at 400 with a duration 40 wide, marks 60 and queue 20: the duration
// takes 357 to 397, the marks 294 to 354, the queue 274 to 294, and the text ends at 274.
void TORVOPlaylistViewItemViewInfo::CalculateLine(const TRect& ALine, bool AWithMarks)
{
    SwitchRect = CentreVertically(ALine, Resources()->SkinSwitches()->GetFrameHeight());
    SwitchRect.Right = SwitchRect.Left + GetSwitchWidth();
    const Integer number = NumberWidth();
    NumberRect = {SwitchRect.Right + 3, ALine.Top, SwitchRect.Right + 3 + number, ALine.Bottom};
    const Integer duration = DurationWidth();
    DurationRect = {ALine.Right - duration - 3, ALine.Top, ALine.Right - 3, ALine.Bottom};
    Integer x = DurationRect.Left;
    if (AWithMarks) {
        MarksRect = CentreVertically({x - MarksWidth() - 3, ALine.Top, x - 3, ALine.Bottom},
                                     Resources()->SkinMarks()->GetFrameHeight());
        x = MarksRect.Left;
    }
    const Integer queue = QueueWidth();
    QueueRect = {x - queue, ALine.Top, x, ALine.Bottom};
    // The extra gap is added just when numbers are shown; without them the text already starts 3
    // pixels after the switch.
    TextRect = {NumberRect.Right + (number ? 3 : 0), ALine.Top, x - queue, ALine.Bottom};
}

void TORVOPlaylistViewItemViewInfo::CalculateSecondLine(const TRect& ALine)
{
    // Needs NumberRect from CalculateLine, so it runs after it; the second line's text starts
    // under the number. The marks rectangle takes the full line height, which makes it a larger
    // click area, and ItemDrawMark centres the image in it.
    const Integer marks = MarksWidth();
    MarksRect = {ALine.Right - marks, ALine.Top, ALine.Right, ALine.Bottom};
    SecondLineTextRect = {NumberRect.Left, ALine.Top, ALine.Right - marks, ALine.Bottom};
}

void TORVOPlaylistViewItemViewInfo::Calculate(Integer AChanges)
{
    // Bit 1 sets the size and bit 2 the inner rectangles, as for headers. With a line height of
    // 18, margins of 2 and 2 and a spacing of 1, a row is 22 high with one line and 22 + 18 + 1 =
    // 41 with two; the lines then lie at 2 to 20 and 21 to 39.
    const TRect margins = Resources()->ItemContentMargins();
    const bool twoLines = Settings()->GetEffectiveFlag(psfShowSecondLine);
    if (AChanges & 1) {
        Width = View()->Width() - 2 * PlaylistContentMargin;
        Height = Painter()->ItemLineHeight + margins.Top + margins.Bottom;
        if (twoLines)
            Height += Painter()->ItemLineHeight + Resources()->ItemLineSpacing();
    }
    if (AChanges & 2) {
        // Grouped items are indented by the width of the header's expand button.
        const TRect content =
            Deflated(GetBounds(), Painter()->ItemContentOffset(Settings()->GetEffectiveGroupingFlag(psfGroupItems)));
        if (!twoLines) {
            CalculateLine(content, true);
            // Must be emptied here: a rectangle left over from a layout with two lines would make
            // Draw write the second line into a row that has no room for it.
            SecondLineTextRect = {};
        } else {
            TRect first = content;
            first.Bottom = first.Top + Painter()->ItemLineHeight;
            // With two lines the marks belong to the second one, and CalculateSecondLine sets
            // their rectangle.
            CalculateLine(first, false);
            CalculateSecondLine({content.Left, first.Bottom + Resources()->ItemLineSpacing(), content.Right, content.Bottom});
        }
        // Read from SwitchRect, so it comes after the line has been laid out.
        FocusRect = {SwitchRect.Right, 0, Width, Height};
    }
}

void TORVOPlaylistContentViewInfo::Calculate()
{
    // Everything here is in content coordinates, like the rows. While rows are being replaced the
    // list is empty; both ends of the range are then null and the highest number is 0.
    VisibleRect = View()->ClientToContent(View()->GetClientRect());
    View()->ViewItems()->FindVisibleRange(VisibleRect, FirstVisible, LastVisible);
    MaxVisibleNumber = 0;
    if (!LastVisible)
        return;
    // Headers within the range have no item and add nothing. The display numbers need not rise
    // from row to row, so the whole visible range is looked through.
    for (Integer i = LastVisible->Index(), first = FirstVisible->Index(); i >= first; --i)
        if (TORVOPlaylistItem* item = View()->ViewItems()->GetItem(i)->Item())
            MaxVisibleNumber = std::max(MaxVisibleNumber, item->GetDisplayIndex());
}

TRect TORVOPlaylistContentViewInfo::GetOverlayRect() const
{
    // The inset is 2 less than the margin at which rows start, so the overlay reaches 2 pixels
    // beyond them. It is stretched over the whole list, from the first row to the last, and covers
    // at least the visible area when the list is short.
    const Integer inset = PlaylistContentMargin - 2;
    TRect r = View()->ClientToContent(
        Deflated(View()->GetClientRect(), {inset, inset, inset, inset}));
    if (TORVOPlaylistViewItem* last = View()->ViewItems()->Last()) {
        r.Bottom = std::max(r.Bottom, last->Bounds().Bottom);
        r.Top = std::min(r.Top, View()->ViewItems()->GetItem(0)->Top());
    }
    return r;
}

Integer TORVOPlaylistContentViewInfo::VisibleRowCount() const
{
    // Rows cut off by an edge count in full, because FindVisibleRange accepts any overlap.
    return FirstVisible && LastVisible ? LastVisible->Index() - FirstVisible->Index() + 1 : 0;
}

Integer TORVOPlaylistContentViewInfo::ScrollDownDelta() const
{
    // The step that moves the first visible row just out of view. With the view starting at 50 and
    // that row at 40 to 60 the step is 10, and the next row then begins at the top edge.
    return FirstVisible ? std::max(0, FirstVisible->Bounds().Bottom - VisibleRect.Top) : 0;
}

Integer TORVOPlaylistContentViewInfo::ScrollUpDelta() const
{
    // First uncovers a row that is partly cut off: a row at 40 in a view starting at 50 gives 10.
    // If nothing is cut off, the step is the height of the row now on top, 20 for a row from 40 to
    // 60.
    const Integer hidden = FirstVisible ? std::max(0, VisibleRect.Top - FirstVisible->Top()) : 0;
    return hidden ? hidden : ScrollDownDelta();
}

// --- Resources -----------------------------------------------------------------

TORVOPlaylistResources::TORVOPlaylistResources(TORVOPlaylistView* AView) : TORVOPlaylistPersistent(AView)
{
    const TNotifyEvent changed(this, &TORVOPlaylistResources::PartChanged);
    auto makeFont = [&] {
        TPYXFont* font = New<TPYXFont>();
        font->OnChange = changed;
        return font;
    };
    FHeaderFont = makeFont();
    FHeaderFontSelected = makeFont();
    for (TPYXFont*& font : FItemLine1Fonts)
        font = makeFont();
    for (TPYXFont*& font : FItemLine2Fonts)
        font = makeFont();
    for (TNUXSkinImage*& image : FImages) {
        // Two frames are the starting point for each image, for pairs such as off and on or
        // collapsed and expanded.
        image = New<TNUXSkinImage>(iafDefault, changed);
        image->SetFrameCount(2);
    }
    // Needs the header font and the background image, so it comes after both have been made. The
    // view has no painter yet, so a change reported from here ends in Changed.
    Reset();
}

TORVOPlaylistResources::~TORVOPlaylistResources()
{
    Free(FHeaderFont);
    Free(FHeaderFontSelected);
    for (TPYXFont* font : FItemLine1Fonts)
        Free(font);
    for (TPYXFont* font : FItemLine2Fonts)
        Free(font);
    for (TNUXSkinImage* image : FImages)
        Free(image);
}

void TORVOPlaylistResources::Reset()
{
    HeaderBackground()->Clear();
    SetItemBackgroundColor2(0);
    SetFocusRectColor(0);
    SetItemBackgroundColor(0);
    SetOverlayColor(0xA0FFFFFF);
    FHeaderFont->SetColor(TColor(0x000080));
    FHeaderFont->SetStyle(TFontStyles{fsBold});
    SetBackgroundColor(TColor(0xAAAAAA));
    SetItemHighlightColor(prsPlaying, 0xFF808080);
    SetItemHighlightColor(prsSelected, 0xFFA6CAF0);
    SetItemHighlightColor(prsSelectedPlaying, 0xFFC0C0C0);
    // Distances for left, top, right and bottom. These last values go straight into the fields,
    // without a setter.
    FHeaderContentMargins = FItemContentMargins = {2, 2, 2, 2};
    FItemLineSpacing = 0;
    FHeaderButtonsOnRight = false;
}

void TORVOPlaylistResources::Assign(TPersistent* ASource)
{
    // Another type or the object itself is ignored without an error. Plain values are copied into
    // the fields directly, and the one call of Changed at the end reports them together.
    auto* source = dynamic_cast<TORVOPlaylistResources*>(ASource);
    if (!source || source == this)
        return;
    FBackgroundColor = source->FBackgroundColor;
    FFocusRectColor = source->FFocusRectColor;
    FHeaderHighlightColorSelected = source->FHeaderHighlightColorSelected;
    FItemBackgroundColor = source->FItemBackgroundColor;
    FItemBackgroundColor2 = source->FItemBackgroundColor2;
    FItemHighlightColors = source->FItemHighlightColors;
    FItemTextColorDead = source->FItemTextColorDead;
    FOverlayColor = source->FOverlayColor;
    // Fonts and images are copied by content, not by pointer, because each resources object frees
    // its own in the destructor.
    FHeaderFont->Assign(source->FHeaderFont);
    FHeaderFontSelected->Assign(source->FHeaderFontSelected);
    // One loop serves both font arrays, so they must keep the same size.
    for (size_t i = 0; i < FItemLine1Fonts.size(); ++i) {
        FItemLine1Fonts[i]->Assign(source->FItemLine1Fonts[i]);
        FItemLine2Fonts[i]->Assign(source->FItemLine2Fonts[i]);
    }
    for (size_t i = 0; i < FImages.size(); ++i)
        FImages[i]->Assign(source->FImages[i]);
    FHeaderContentMargins = source->FHeaderContentMargins;
    FItemContentMargins = source->FItemContentMargins;
    FItemLineSpacing = source->FItemLineSpacing;
    FHeaderButtonsOnRight = source->FHeaderButtonsOnRight;
    Changed();
}

void TORVOPlaylistResources::Changed()
{
    // The view makes its painter after its resources.
    if (!View()->Painter())
        return;
    // The painter goes first, because the full Rebuild places the rows by the heights it measures.
    // The Rebuild inside the painter's own Changed keeps the old row positions and would not be
    // enough.
    Painter()->Changed();
    View()->Rebuild(true);
}

// --- Painter -------------------------------------------------------------------

TORVOPlaylistPainter::TORVOPlaylistPainter(TORVOPlaylistView* AView)
    : TORVOPlaylistPersistent(AView), FMeasureFont(New<TFont>())
{
}

TORVOPlaylistPainter::~TORVOPlaylistPainter()
{
    DropMarkStrips();
    Free(FMeasureFont);
}

void TORVOPlaylistPainter::Changed()
{
    // The strips hold pixels of the old mark image, so they are dropped and drawn again when next
    // needed. The measuring font is prepared before the metrics, which take the line height from
    // it.
    DropMarkStrips();
    PrepareMeasureFont();
    CalculateMetrics();
    View()->Rebuild(false);
}

void TORVOPlaylistPainter::ScaleFont(TFont* AFont) const
{
    const double zoom = View()->ViewerSettings()->Zoom();
    if (std::fabs(zoom - 1.0) < 1e-6)
        return;
    // The height keeps its sign, which in a font height tells character height from cell height.
    // Halves are rounded to the even number: -11 at a zoom of 1.5 is -16.5 and becomes -16.
    AFont->SetHeight(Integer(std::nearbyint(AFont->Height() * zoom)));
}

// Combines the first-line fonts of the four row states into one for measuring: the normal font
// with all styles joined and the greatest height. Columns sized with it leave room when a row
// becomes bold or larger on being selected or played.
void TORVOPlaylistPainter::PrepareMeasureFont()
{
    TFontStyles styles;
    Integer height = 0;
    for (Integer state = prsNormal; state <= prsSelectedPlaying; ++state) {
        TFont* font = Resources()->ItemLine1Font(state);
        styles |= font->Style();
        // Heights may be negative, so sizes are compared without the sign while the signed value
        // is kept: of -11 and -13 the result is -13.
        if (std::abs(font->Height()) > std::abs(height))
            height = font->Height();
    }
    FMeasureFont->Assign(Resources()->ItemLine1Font(prsNormal));
    FMeasureFont->SetStyle(styles);
    FMeasureFont->SetHeight(height);
    ScaleFont(FMeasureFont);
    DigitWidth = 0;
    // The widest digit stands for all ten, which keeps columns from changing width as their digits
    // change.
    for (char16_t digit = u'0'; digit <= u'9'; ++digit) {
        TSize size;
        MeasureTextWithFont(FMeasureFont, std::u16string_view(&digit, 1), size);
        DigitWidth = std::max(DigitWidth, Integer(size.cx));
    }
}

void TORVOPlaylistPainter::CalculateMetrics()
{
    TORVOPlaylistResources* resources = Resources();
    // A local copy, so that the zoom does not alter the font of the resources. The header fits the
    // tallest of text, switch and button, plus 2: with 15, 13 and 9 it is 17.
    TFont header;
    header.Assign(resources->HeaderFont());
    ScaleFont(&header);
    HeaderTextHeight = std::max({FontTextHeight(&header), resources->HeaderSwitches()->GetFrameHeight(),
                                 resources->HeaderExpandButtons()->GetFrameHeight()}) + 2;
    ItemLineHeight = std::max(FontTextHeight(FMeasureFont), resources->SkinMarks()->GetFrameHeight());
    // Older skins keep their rows as low as the text when switches are tall.
    if (View()->GetSkinVersion().IsAtLeast(300, 5))
        ItemLineHeight = std::max(ItemLineHeight, resources->SkinSwitches()->GetFrameHeight());
}

// Adds up single characters, with DigitWidth for digits: at a digit width of 7, "12." is 14 plus
// the dot, and "111" is as wide as "888". This relies on PrepareMeasureFont having run for the
// current fonts and zoom.
Integer TORVOPlaylistPainter::MeasureText(std::u16string_view AText) const
{
    Integer width = 0;
    for (char16_t c : AText) {
        if (c >= u'0' && c <= u'9') {
            width += DigitWidth;
            continue;
        }
        TSize size;
        MeasureTextWithFont(FMeasureFont, std::u16string_view(&c, 1), size);
        width += size.cx;
    }
    return width;
}

void TORVOPlaylistPainter::DrawBackground(HDC DC, const TRect& R) const
{
    // The colour goes under the skin image and shows wherever the image is transparent; clNone
    // leaves that area unfilled.
    if (Resources()->BackgroundColor() != clNone)
        FillRectWithColor(DC, R, Resources()->BackgroundColor());
    if (!Resources()->Skin()->GetEmpty())
        Resources()->Skin()->Draw(DC, R, 0);
}

void TORVOPlaylistPainter::DrawCoverGlass(HDC DC, const TRect& R) const
{
    // The second frame of the skin image, where there is one, lies over the finished rows.
    if (Resources()->Skin()->FrameCount() > 1 && !Resources()->Skin()->GetEmpty())
        Resources()->Skin()->Draw(DC, R, 1);
}

void TORVOPlaylistPainter::DrawOverlay(HDC DC, const TRect& R) const
{
    // Belongs to skin images: over a plain background colour nothing is laid, and a colour of 0
    // turns it off.
    if (!Resources()->Skin()->GetEmpty() && Resources()->OverlayColor())
        GpFillRectARGB(DC, R, Resources()->OverlayColor());
}

void TORVOPlaylistPainter::DrawFocusRect(HDC DC, const TRect& R) const
{
    if (Resources()->FocusRectColor())
        GpDrawFocusRect(DC, R, Resources()->FocusRectColor());
}

void TORVOPlaylistPainter::DropMarkStrips()
{
    for (TNUXAlphaLayer*& strip : FMarkStrips)
        FreeAndNil(strip);
}

TNUXAlphaLayer* TORVOPlaylistPainter::MarkStrip(Integer AKind)
{
    // A reference into the cache, so the strip made below is kept for later calls. Kind 0 holds
    // the empty marks, 1 the filled ones and 2 those set by the user; a kind beyond the array
    // makes at() throw.
    TNUXAlphaLayer*& strip = FMarkStrips.at(size_t(AKind));
    if (strip)
        return strip;
    TNUXSkinImage* marks = Resources()->SkinMarks();
    const Integer width = marks->GetFrameWidth(), height = marks->GetFrameHeight();
    // Marks set by the user have a frame of their own from version 350.0 on.
    const Integer frame = AKind == 2 && !View()->GetSkinVersion().IsAtLeast(350, 0) ? 1 : AKind;
    strip = New<TNUXAlphaLayer>(5 * width, height);
    strip->Reset();
    TCanvas* canvas = strip->BeginPaint();
    for (Integer i = 0; i < 5; ++i)
        marks->Draw(canvas->Handle(), {i * width, 0, (i + 1) * width, height}, frame);
    strip->EndPaint(canvas);
    return strip;
}

void TORVOPlaylistPainter::ItemDrawMark(HDC DC, const TRect& R, bool ASetByUser, Single AValue)
{
    const TRect band = CentreVertically(R, Resources()->SkinMarks()->GetFrameHeight());
    // A value of 2.5 in a band from 100 to 160 gives a split at 100 + 0.5 * 60 = 130: filled marks
    // to the left, empty ones to the right, with the third mark cut in half. Clamping keeps values
    // outside 0 to 5 within the band.
    const Integer split = band.Left + Integer(std::clamp(AValue / 5.0, 0.0, 1.0) * band.Width());
    auto drawPart = [&](TNUXAlphaLayer* AStrip, Integer ALeft, Integer ARight) {
        // The clip region is saved and restored for each part. Otherwise the second part would be
        // clipped to its overlap with the first, which is empty.
        const int saved = SaveDC(DC);
        IntersectClipRect(DC, ALeft, band.Top, ARight, band.Bottom);
        AStrip->DrawTo(DC, {band.Left, band.Top});
        RestoreDC(DC, saved);
    };
    drawPart(MarkStrip(0), split, band.Right);
    drawPart(MarkStrip(ASetByUser ? 2 : 1), band.Left, split);
}

void TORVOPlaylistPainter::DrawDropLine(HDC DC, const TRect& R, Byte APosition) const
{
    const TColor color = Resources()->ItemLine1Font(prsNormal)->Color();
    // The line is 2 pixels high and stays inside the row, so it needs no room between rows. Other
    // positions draw nothing.
    if (APosition == pdpAbove)
        FillRectWithColor(DC, {R.Left, R.Top, R.Right, R.Top + 2}, color);
    else if (APosition == pdpBelow)
        FillRectWithColor(DC, {R.Left, R.Bottom - 2, R.Right, R.Bottom}, color);
}

void TORVOPlaylistPainter::HeaderDrawBackground(HDC DC, const TRect& R, bool AExpanded) const
{
    TNUXSkinImage* background = Resources()->HeaderBackground();
    // A skin image replaces the drawn line completely and has one frame for each state of the
    // group.
    if (!background->GetEmpty()) {
        background->Draw(DC, R, AExpanded ? 1 : 0);
        return;
    }
    // The middle row of the separator strip at the bottom.
    if (AExpanded) {
        // For a header ending at 23 with a separator of 3, the strip is the pixel rows 20 to 22
        // and y is 23 - 1 - 1 = 21.
        const Integer y = R.Bottom - HeaderGetSeparatorSize() / 2 - 1;
        FillRectWithColor(DC, {R.Left, y, R.Right, y + 1}, Resources()->HeaderFont()->Color());
    }
}

void TORVOPlaylistPainter::HeaderDrawSelection(HDC DC, const TRect& R, bool ASelected) const
{
    if (ASelected && Resources()->HeaderHighlightColorSelected())
        GpFillRectARGB(DC, R, Resources()->HeaderHighlightColorSelected());
}

void TORVOPlaylistPainter::HeaderInitializeCanvas(TCanvas* ACanvas, Integer AState) const
{
    // The canvas gets a copy of the font, so scaling it leaves the resources as they are. The
    // clear brush keeps text from painting over the background drawn before.
    ACanvas->Font()->Assign(AState & prsSelected ? Resources()->HeaderFontSelected() : Resources()->HeaderFont());
    ScaleFont(ACanvas->Font());
    ACanvas->Brush()->SetStyle(bsClear);
}

void TORVOPlaylistPainter::ItemDrawBackground(HDC DC, const TRect& R, TORVOPlaylistItem* AItem, Integer AState) const
{
    TGpColor color;
    // A row that is selected or playing takes its highlight colour, the others alternate: visible
    // index 0 gets the first colour, 1 the second. A colour of 0 fills nothing, so a highlight of
    // 0 does not fall back to the alternating colours.
    if (AState != prsNormal)
        color = Resources()->ItemHighlightColor(AState);
    else
        color = AItem->GetVisibleIndex() % 2 ? Resources()->ItemBackgroundColor2() : Resources()->ItemBackgroundColor();
    if (color)
        GpFillRectARGB(DC, R, color);
}

void TORVOPlaylistPainter::ItemInitializeCanvas(TCanvas* ACanvas, Integer AState, bool AFirstLine, bool ADead) const
{
    ACanvas->Font()->Assign(AFirstLine ? Resources()->ItemLine1Font(AState) : Resources()->ItemLine2Font(AState));
    // Set after Assign, which would overwrite it; the colour for dead items thus wins over that of
    // the row's state.
    if (ADead)
        ACanvas->Font()->SetColor(Resources()->ItemTextColorDead());
    ScaleFont(ACanvas->Font());
    ACanvas->Brush()->SetStyle(bsClear);
}

Integer TORVOPlaylistPainter::HeaderGetSeparatorSize() const
{
    // With a skin image its bottom margin is the separator, so the height of every header depends
    // on the image.
    TNUXSkinImage* background = Resources()->HeaderBackground();
    return background->GetEmpty() ? 3 : background->Margins().Bottom;
}

TRect TORVOPlaylistPainter::ItemContentOffset(bool AIndentForGroups) const
{
    TRect margins = Resources()->ItemContentMargins();
    if (AIndentForGroups)
        margins.Left += View()->GroupViewInfo()->GetExpandButtonWidth();
    return margins;
}

// --- View ----------------------------------------------------------------------

TORVOPlaylistView::TORVOPlaylistView(TComponent* AOwner) : TPYXControl(AOwner)
{
    SetStyle(Style() | TPYXControlStyle{csFocusable});
    FViewerSettings = New<TORVOPlaylistViewerSettings>();
    // The view works on its own copy of the common viewer settings. It is filled before OnChanged
    // is connected, because the handler needs a painter, which is made further down.
    FViewerSettings->Assign(PlaylistCommonSettings()->Viewer());
    FViewerSettings->OnChanged = TNotifyEvent(this, &TORVOPlaylistView::ViewerSettingsChanged);
    SetMouseCapabilities({mcLeft, mcRight, mcMiddle});
    FContentViewInfo = New<TORVOPlaylistContentViewInfo>(this);
    FViewItems = New<TORVOPlaylistViewItemList>();
    FGroupViewInfo = New<TORVOPlaylistViewItemGroupViewInfo>(this);
    FItemViewInfo = New<TORVOPlaylistViewItemViewInfo>(this);
    // The resources come before the painter, which measures their fonts in Changed. The Rebuild
    // called from there returns at once, as FConstructed is still false.
    FResources = New<TORVOPlaylistResources>(this);
    FPainter = New<TORVOPlaylistPainter>(this);
    FPainter->Changed();
    FCacheLayer = New<TNUXCacheLayer>(0, 0);
    FNavigator = New<TORVOPlaylistViewNavigator>(this);
    // Registered last, so that a notification finds all parts in place.
    PlaylistController()->ListenerAdd(static_cast<IORVOPlaylistControllerListener*>(this));
}

void TORVOPlaylistView::AfterConstruction()
{
    TPYXControl::AfterConstruction();
    // Must be set before SetStorage, or the Rebuild in AttachStorage would return without making
    // any rows.
    FConstructed = true;
    SetStorage(PlaylistController()->ActiveStorage());
    // Takes over the present state as if everything had just changed. SetStorage is reached a
    // second time this way and returns, because the storage is the same.
    ControllerChanged(pccActiveStorage | pccQueue | pccPlayingItem);
}

void TORVOPlaylistView::BeforeDestruction()
{
    // Leaving the controller first keeps it from attaching a storage again during the steps below.
    PlaylistController()->ListenerRemove(static_cast<IORVOPlaylistControllerListener*>(this));
    // A drag from here outlives the view: nobody may ask it for items then.
    if (FNavigator->DragDropHelper()->DragRunning())
        PlaylistController()->SetDragSource(nullptr);
    // Detaching saves the scroll position and takes the view out of the storage. It uses the
    // navigator and the rows, so it has to happen before the destructor frees them.
    SetStorage(nullptr);
    TPYXControl::BeforeDestruction();
}

TORVOPlaylistView::~TORVOPlaylistView()
{
    Free(FViewerSettings);
    Free(FContentViewInfo);
    Free(FItemViewInfo);
    Free(FGroupViewInfo);
    Free(FCacheLayer);
    Free(FResources);
    Free(FPainter);
    Free(FViewItems);
    Free(FNavigator);
}

TORVOPlaylistQueue* TORVOPlaylistView::GetQueue() const { return PlaylistController()->Queue(); }

void TORVOPlaylistView::SetStorage(TORVOPlaylistStorage* AStorage)
{
    // The same storage again is no change, which makes repeated notifications cheap. Otherwise the
    // old one is detached while FStorage still points to it; null just detaches.
    if (AStorage == FStorage)
        return;
    DetachStorage();
    FStorage = AStorage;
    AttachStorage();
}

void TORVOPlaylistView::AttachStorage()
{
    if (!FStorage)
        return;
    // Asked for before the view starts to listen, so that changes reported during loading do not
    // reach StorageChanged while no rows exist.
    FStorage->ContentNeeded();
    FStorage->ListenerAdd(static_cast<IORVOPlaylistStorageListener*>(this));
    FStorage->Settings()->ListenerAdd(this);
    FStorage->SetViewer(this);
    UpdateEnabled();
    // Before the rows are laid out, since the width of the duration column depends on the longest
    // duration.
    UpdateStatistics();
    FViewerSettings->Assign(PlaylistCommonSettings()->Viewer());
    Rebuild(true);
    // A playlist without a focused item starts at the playing one, if it has one; the navigator
    // then takes the focus over from the storage.
    if (!FStorage->Focused())
        FStorage->SetFocused(FStorage->GetPlayingItem());
    FNavigator->SyncFocusFromStorage();
    // A remembered position comes first, then the playing item, then the top. The rows must exist
    // by now, because SetViewport limits the position by the bottom of the last row.
    if (FStorage->ViewportRemembered)
        SetViewport(FStorage->Viewport);
    else if (TORVOPlaylistViewItem* playing = FViewItems->FindViewItem(FStorage->GetPlayingItem()))
        MakeVisible(playing);
    else
        SetViewport({0, 0});
}

void TORVOPlaylistView::DetachStorage()
{
    if (!FStorage)
        return;
    // Saved first, for the next AttachStorage of the same storage.
    FStorage->Viewport = FViewport;
    FStorage->ViewportRemembered = true;
    FStorage->SetViewer(nullptr);
    FStorage->Settings()->ListenerRemove(this);
    FStorage->ListenerRemove(static_cast<IORVOPlaylistStorageListener*>(this));
    // The navigator holds pointers to rows, so it lets go of them before the list is cleared.
    FNavigator->ForgetRows();
    FNavigator->DragDropHelper()->ResetDropInfo();
    FViewItems->Clear();
}

void TORVOPlaylistView::Rebuild(bool AFull)
{
    // Nothing is laid out before AfterConstruction or while the view is being destroyed; calls
    // from the constructor's parts end here.
    if (!FConstructed || IsDestroying())
        return;
    if (AFull) {
        // The rows may show freed items: they go before anything reads them.
        const TORVOPlaylistViewNavigator::TState state = FNavigator->SaveState();
        FNavigator->ForgetRows();
        // The indicator's row may be gone; the next drag step places it again.
        FNavigator->DragDropHelper()->ResetDropInfo();
        FViewItems->Clear();
        // Row heights are needed to stack the rows, so sizes are calculated before them. The
        // visible range and inner rectangles depend on the finished rows and follow in the second
        // Recalculate.
        Recalculate(1);
        PopulateViewItems();
        FNavigator->RestoreState(state);
    }
    Recalculate(3);
    ViewportChanged();
    InvalidateRect(GetClientRect(), false);
}

void TORVOPlaylistView::Recalculate(Integer AChanges)
{
    // Has to be first: the number column of the item rows is measured from the highest visible
    // number found here. AChanges is 1 for sizes, 2 for inner rectangles and 3 for both.
    FContentViewInfo->Calculate();
    FGroupViewInfo->Calculate(AChanges);
    FItemViewInfo->Calculate(AChanges);
}

void TORVOPlaylistView::ViewportChanged()
{
    // Setting the position to itself applies the limits again after the list or the window has
    // changed. If a list shrinks to 400 in a window of 300, a position of 600 becomes 100. That
    // calls Rebuild and comes back here once, with an equal value.
    SetViewport(FViewport);
    Recalculate(2);
}

void TORVOPlaylistView::PopulateViewItems()
{
    FViewItems->Clear();
    if (FStorage) {
        const TRect content = Deflated(GetClientRect(), {PlaylistContentMargin, PlaylistContentMargin,
                                                         PlaylistContentMargin, PlaylistContentMargin});
        // The rectangle has no height and serves as a cursor that moves down by each row's height.
        // After a header of 23 and an item of 22, the next row starts 45 below the first.
        TRect row{content.Left, content.Top, content.Right, content.Top};
        for (Integer i = 0; i < FStorage->GetCount(); ++i) {
            TORVOPlaylistItem* item = FStorage->GetItem(i);
            // The header depends on the first item of the group even when that item is not
            // visible, so a collapsed group keeps its header while its items get no rows.
            if (item->Group() && item->IsFirstInGroup()) {
                FViewItems->Add(row, item->Group(), FGroupViewInfo);
                row = RectOffset(row, 0, FGroupViewInfo->Height);
            }
            if (item->HasFlag(pifVisible)) {
                FViewItems->Add(row, item, FItemViewInfo);
                row = RectOffset(row, 0, FItemViewInfo->Height);
            }
        }
    }
}

TORVOPlaylistViewItem* TORVOPlaylistView::FocusedRow() const { return FNavigator->FocusedRow(); }

void TORVOPlaylistView::UpdateStatistics()
{
    // Cleared first, so that a view without a storage reports zeros. The inner rectangles are
    // calculated again because the duration column follows the longest duration.
    FStatistics = {};
    if (FStorage)
        FStorage->GetStatistics(FStatistics);
    Recalculate(2);
    DoUpdateStatistics();
    Invalidate();
}

void TORVOPlaylistView::DoUpdateStatistics()
{
    if (OnUpdateStatistics)
        OnUpdateStatistics(this);
}

void TORVOPlaylistView::GetViewportInfo(Integer& ARange, Integer& AMin, Integer& APage, Integer& APosition) const
{
    TORVOPlaylistViewItem* last = FViewItems->Last();
    // The margin is added below the last row as well, matching the one above the first. The page
    // never exceeds the range, so a short list leaves nothing to scroll.
    ARange = last ? last->Bounds().Bottom + PlaylistContentMargin : 0;
    AMin = 0;
    APage = std::min(ARange, Height());
    APosition = FViewport.Y;
}

void TORVOPlaylistView::SetViewport(const TPoint& APoint)
{
    Integer range, min, page, position;
    GetViewportInfo(range, min, page, position);
    // The upper bound first, so that a short list sits at 0.
    const TPoint clamped{APoint.X, std::max(0, std::min(APoint.Y, range - page))};
    // This test also ends the recursion, since Rebuild calls ViewportChanged, which calls
    // SetViewport again.
    if (clamped == FViewport)
        return;
    FViewport = clamped;
    Rebuild(false);
}

TRect TORVOPlaylistView::ClientToContent(const TRect& ARect) const
{
    const TPoint topLeft = ClientToContent(TPoint{ARect.Left, ARect.Top});
    const TPoint bottomRight = ClientToContent(TPoint{ARect.Right, ARect.Bottom});
    return {topLeft.X, topLeft.Y, bottomRight.X, bottomRight.Y};
}

void TORVOPlaylistView::MakeVisible(TORVOPlaylistViewItem* ARow)
{
    if (!ARow)
        return;
    // Keeps one item height free at the top and bottom, so the neighbouring row can be seen. With
    // a window of 300 at position 100 and items of 20, the free range is 120 to 380; a row ending
    // at 410 moves the position by 30 to 130. SetViewport applies the limits at both ends of the
    // list.
    TRect visible = ClientToContent(GetClientRect());
    visible.Top += FItemViewInfo->Height;
    visible.Bottom -= FItemViewInfo->Height;
    const TRect row = ARow->Bounds();
    if (row.Top < visible.Top)
        SetViewport({FViewport.X, FViewport.Y - (visible.Top - row.Top)});
    else if (row.Bottom > visible.Bottom)
        SetViewport({FViewport.X, FViewport.Y + (row.Bottom - visible.Bottom)});
}

Integer TORVOPlaylistView::HitTest(const TPoint& APoint, TORVOPlaylistViewItem*& ARow) const
{
    ARow = nullptr;
    // Rows scrolled out of the window still exist in the list, so a point outside the client area
    // is refused before the search.
    if (!PtInRect(GetClientRect(), APoint))
        return -1;
    return FViewItems->HitTest(ClientToContent(APoint), ARow);
}

// Empty means without a storage or with one in the middle of an update, not without items. The
// view is disabled and its rows are not drawn in that state.
bool TORVOPlaylistView::IsEmpty() const { return !FStorage || FStorage->IsUpdating(); }

void TORVOPlaylistView::UpdateEnabled() { SetEnabled(!IsEmpty()); }

Integer TORVOPlaylistView::GetRowHeight(bool AGroupRows) const
{
    return AGroupRows ? FGroupViewInfo->Height : FItemViewInfo->Height;
}

void TORVOPlaylistView::BoundsChanged()
{
    TPYXControl::BoundsChanged();
    // Rows keep their position when the size changes, so the shared widths, the visible range and
    // the scroll limits are enough.
    Rebuild(false);
}

void TORVOPlaylistView::DrawContent(TCanvas* ACanvas)
{
    const TRect client = GetClientRect();
    if (!IsEmpty()) {
        if (FCacheLayer->CheckNeedUpdate(client)) {
            TCanvas* canvas = FCacheLayer->BeginPaint();
            try {
                DrawToLayer(canvas);
            } catch (...) {
                // Each BeginPaint needs its EndPaint, also on an error. IsDirty is then still set,
                // so the next paint draws the layer again.
                FCacheLayer->EndPaint(canvas);
                throw;
            }
            FCacheLayer->EndPaint(canvas);
            // GDI drawing does not maintain the alpha channel, so it is filled in once all rows
            // are painted.
            FCacheLayer->MakeOpaque();
            FCacheLayer->IsDirty = false;
        }
        FCacheLayer->DrawCopy(ACanvas->Handle(), {client.Left, client.Top});
    }
    // Drawn outside the cached layer, on every paint and also while the playlist is empty.
    FPainter->DrawCoverGlass(ACanvas->Handle(), client);
}

void TORVOPlaylistView::DrawToLayer(TCanvas* ACanvas)
{
    const TRect client = GetClientRect();
    HDC dc = ACanvas->Handle();
    // Painted before the origin is moved, so the background stands still while the rows scroll
    // over it.
    FPainter->DrawBackground(dc, client);
    if (IsEmpty())
        return;
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, client.Left, client.Top, client.Right, client.Bottom);
    POINT origin{};
    GetWindowOrgEx(dc, &origin);
    // From here on drawing uses content coordinates: at position 100, a row at 120 appears at 20.
    // The clip rectangle is set before, while coordinates still are those of the client area.
    SetWindowOrgEx(dc, origin.x + FViewport.X, origin.y + FViewport.Y, nullptr);
    try {
        FPainter->DrawOverlay(dc, FContentViewInfo->GetOverlayRect());
        for (Integer i = 0; i < FViewItems->Count(); ++i)
            FViewItems->GetItem(i)->Draw(ACanvas);
    } catch (...) {
        RestoreDC(dc, saved);
        throw;
    }
    RestoreDC(dc, saved);
}

void TORVOPlaylistView::InvalidateRect(const TRect& R, bool AUpdateNow)
{
    // A repaint alone would copy the old picture out of the layer, so the layer has to be marked
    // as well.
    FCacheLayer->IsDirty = true;
    TPYXControl::InvalidateRect(R, AUpdateNow);
}

void TORVOPlaylistView::StorageChanged(TORVOPlaylistStorage*, TORVOPlaylistChanges AChanges, Integer)
{
    StorageChanged(AChanges);
}

void TORVOPlaylistView::StorageChanged(TORVOPlaylistChanges AChanges)
{
    auto has = [AChanges](std::initializer_list<TORVOPlaylistChange> AKinds) {
        return std::any_of(AKinds.begin(), AKinds.end(), [AChanges](auto k) { return AChanges & ChangeBit(k); });
    };
    // Goes before everything else, because the old rows may point to items that no longer exist.
    if (has({pscVisibleItems}))
        Rebuild(true);
    // The first group of changes affects the figures, which are gathered again; the second just
    // tells the listeners.
    if (has({pscSelection, pscTrackInfo, pscStatistic}))
        UpdateStatistics();
    else if (has({pscReadOnly, pscSwitch, pscFocus}))
        DoUpdateStatistics();
    if (has({pscFocus})) {
        FNavigator->SyncFocusFromStorage();
        // A focus change by itself does not scroll here; the focused row is brought into view when
        // the set of rows has changed too.
        if (has({pscVisibleItems}))
            MakeVisible(FocusedRow());
    }
    // Changes of rows or selection are missing here because Rebuild and UpdateStatistics already
    // repaint.
    if (has({pscPlaybackCursor, pscSwitch, pscDeadState, pscFocus}))
        Invalidate();
}

void TORVOPlaylistView::SettingsChanged(TORVOPlaylistSettingsChanges AChanges)
{
    // The copy reports a change through OnChanged, which leads to ViewerSettingsChanged.
    if (AChanges.Contains(psCommon))
        FViewerSettings->Assign(PlaylistCommonSettings()->Viewer());
    if (AChanges.Contains(psLayout))
        Rebuild(true);
    // Rows fetch their texts while drawing, so new formats need a repaint and no new rows.
    if (AChanges.Contains(psFormating))
        Invalidate();
}

void TORVOPlaylistView::ControllerChanged(Integer AChanges)
{
    // The storage is switched first, so that the steps below work on the new playlist.
    if (AChanges & pccActiveStorage)
        SetStorage(PlaylistController()->ActiveStorage());
    if (AChanges & pccPlayingItem)
        FollowPlayingItem();
    // The queue changes the width of the marker column but not the rows themselves.
    if (AChanges & pccQueue)
        Rebuild(false);
}

void TORVOPlaylistView::FollowPlayingItem()
{
    // Someone looking at the list with the mouse is not pulled away.
    const bool looking = Application->Active() && GetHovered() && PtInRect(GetClientRect(), GetMouseClientPos());
    if (!looking)
        PlaylistController()->SetFocusToPlayingItem();
    // Needed even when the focus stays where it is, since the playing highlight moves to another
    // row.
    Invalidate();
}

void TORVOPlaylistView::ViewerSettingsChanged(TObject*)
{
    DoUpdateStatistics();
    // Zoom is part of these settings, so fonts and row heights are measured again before the full
    // Rebuild stacks the rows by them.
    FPainter->Changed();
    Rebuild(true);
}

// --- Input ---------------------------------------------------------------------

void TORVOPlaylistView::KeyDown(Word& AKey, TShiftState AShift) { FNavigator->KeyDown(AKey, AShift); }

void TORVOPlaylistView::KeyUp(Word& AKey, TShiftState AShift) { FNavigator->KeyUp(AKey, AShift); }

bool TORVOPlaylistView::MouseWheel(TShiftState AShift, Integer AWheelDelta, Integer, Integer)
{
    // A negative delta means turning the wheel towards the user, which scrolls down. The result is
    // true even at the end of the list.
    FNavigator->MouseWheel(AWheelDelta < 0, AShift);
    return true;
}

void TORVOPlaylistView::MouseDown(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y)
{
    TPYXControl::MouseDown(AButton, AShift, X, Y);
    FNavigator->MouseDown(AButton, AShift, X, Y);
}

void TORVOPlaylistView::MouseMove(TShiftState AShift, Integer X, Integer Y)
{
    TPYXControl::MouseMove(AShift, X, Y);
    FNavigator->MouseMove(AShift, X, Y);
}

void TORVOPlaylistView::MouseUp(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y)
{
    TPYXControl::MouseUp(AButton, AShift, X, Y);
    FNavigator->MouseUp(AButton, AShift, X, Y);
}

void TORVOPlaylistView::Gesture(const TGestureEventInfo& AEventInfo) { FNavigator->Gesture(AEventInfo); }

void TORVOPlaylistView::GetGestureOptions(TInteractiveGestures& AGestures, TInteractiveGestureOptions& AOptions)
{
    AGestures = {igZoom, igPan};
    AOptions = {igoPanSingleFingerVertical, igoPanInertia};
}

void TORVOPlaylistView::Dispatch(TMessage& AMessage)
{
    if (AMessage.Msg != WM_VSCROLL)
        return;
    const WORD code = LOWORD(AMessage.WParam);
    // Line steps act like steps of the wheel. Other scroll codes do nothing but are answered with
    // 0 as well.
    if (code == SB_LINEUP || code == SB_LINEDOWN)
        FNavigator->MouseWheel(code == SB_LINEDOWN, {});
    AMessage.Result = 0;
}

void TORVOPlaylistView::DoItemDblClick()
{
    if (OnItemDblClick)
        OnItemDblClick(this);
}

void TORVOPlaylistView::DoShowInfo(TORVOPlaylistItem* AItem)
{
    if (OnShowInfo)
        OnShowInfo(this, AItem);
}

void TORVOPlaylistView::DoGetDropToIndex(TNUXDropTarget* ASender, const TPoint& APoint,
                                         TORVOPlaylistViewDropToPosition& APosition, bool& AAllow)
{
    // Without a handler, the position and the permission keep the values the caller has set.
    if (OnGetDropToIndex)
        OnGetDropToIndex(ASender, APoint, APosition, AAllow);
}

bool TORVOPlaylistView::GetSelectedItems(std::vector<TORVOPlaylistItem*>& AList)
{
    // False means that there is no storage, and AList is left as it was; true can still come with
    // an empty selection.
    if (!FStorage)
        return false;
    AList = FStorage->GetSelection();
    return true;
}

void TORVOPlaylistView::Drop(TNUXDropTarget* ADropTarget, const TPoint& APoint) { FNavigator->Drop(ADropTarget, APoint); }

void TORVOPlaylistView::DragEnter(TNUXDropTarget* ADropTarget) { FNavigator->DragEnter(ADropTarget); }

void TORVOPlaylistView::DragLeave(TNUXDropTarget* ADropTarget) { FNavigator->DragLeave(ADropTarget); }

void TORVOPlaylistView::DragOver(TNUXDropTarget* ADropTarget, TShiftState AShift, bool& AAccept,
                                 TNUXDropAction& AEffect, const TPoint& AScreenPoint)
{
    FNavigator->DragOver(ADropTarget, AShift, AAccept, AEffect, AScreenPoint);
}

} // namespace v3
