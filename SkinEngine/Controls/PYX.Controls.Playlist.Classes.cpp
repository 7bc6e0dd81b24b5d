/*
 * Shows a playlist as a scrolling list of group headers and entries, and handles selection,
 * search, queueing, rating and drag and drop in it. The view turns the storage's entries into
 * rows, two shared layout objects size and split them, and a painter draws them with skin fonts,
 * colours and textures. Mouse and key input goes through hit testing to a navigator, which changes
 * the storage, whose notifications then refresh the view. Sizes must be known before rows are
 * placed, and rows before the visible range and column layout are calculated. Rows are thrown away
 * at a full refresh, so focus is carried over by data object.
 */
#include "SkinEngine/Controls/PYX.Controls.Playlist.Classes.h"

#include <algorithm>
#include <cmath>

#include "Media/ORVO.FileManager.h"
#include "NUX/Graphics/NUX.Graphics.Gdiplus.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.BaseControls.h"
#include "NUX/UI/NUX.UI.DragDrop.Target.h"
#include "SkinEngine/Runtime/PYX.Scene.Host.h"
#include "NUX/UI/NUX.UI.PopupMenu.h"
#include "SkinEngine/Controls/PYX.Controls.Displays.h"
#include "SkinEngine/Runtime/PYX.Manager.Theme.h"
#include "SkinEngine/Runtime/PYX.Scene.Controller.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/NumberText.h"
#include "platform/rtl/StringUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Input.h"

IMPLEMENT_CLASS(TPYXPlaylistViewPersistent)
IMPLEMENT_CLASS(TPYXPlaylistViewCustomResources, [](TClassBuilder<TPYXPlaylistViewCustomResources>& c) {
    c.Implements<INUXResourceChangeListener>();
    c.Implements<INUXResourceProvider>();
})
IMPLEMENT_CLASS(TPYXPlaylistViewResourcesHeaderBackgroundColors,
                [](TClassBuilder<TPYXPlaylistViewResourcesHeaderBackgroundColors>& c) {
                    using C = TPYXPlaylistViewResourcesHeaderBackgroundColors;
                    // The place in this list is the slot number that GetColorFor picks: 0
                    // selected, 1 selected and focused, 2 selected while the view lacks focus.
                    // Reordering the names would silently swap the colours of existing skins.
                    const char16_t* names[] = {u"Selected", u"SelectedFocused", u"SelectedInactive"};
                    for (Integer i = 0; i < 3; ++i)
                        c.Property(names[i], &C::GetColor, &C::SetColor).Index(i);
                })
IMPLEMENT_CLASS(TPYXPlaylistViewResourcesHeaderFonts, [](TClassBuilder<TPYXPlaylistViewResourcesHeaderFonts>& c) {
    using C = TPYXPlaylistViewResourcesHeaderFonts;
    // Slot 0 is the unselected font here, so the three selected fonts sit one place higher than
    // the matching header colours. GetActualFont relies on that order.
    const char16_t* names[] = {u"Normal", u"Selected", u"SelectedFocused", u"SelectedInactive"};
    for (Integer i = 0; i < 4; ++i)
        c.Property(names[i], &C::GetFont, &C::SetFont).Index(i);
})
IMPLEMENT_CLASS(TPYXPlaylistViewResourcesItemBackgroundColors,
                [](TClassBuilder<TPYXPlaylistViewResourcesItemBackgroundColors>& c) {
                    using C = TPYXPlaylistViewResourcesItemBackgroundColors;
                    // GetColorFor computes slots from this order: 0 and 1 for alternating plain
                    // rows, 2 for the playing entry, then two runs of three at 3 and 6. Within a
                    // run the order is selected, focused, inactive.
                    const char16_t* names[] = {u"Normal",
                                               u"Normal2",
                                               u"Playing",
                                               u"PlayingSelected",
                                               u"PlayingSelectedFocused",
                                               u"PlayingSelectedInactive",
                                               u"Selected",
                                               u"SelectedFocused",
                                               u"SelectedInactive"};
                    for (Integer i = 0; i < 9; ++i)
                        c.Property(names[i], &C::GetColor, &C::SetColor).Index(i);
                })
IMPLEMENT_CLASS(TPYXPlaylistViewResourcesItemFonts, [](TClassBuilder<TPYXPlaylistViewResourcesItemFonts>& c) {
    using C = TPYXPlaylistViewResourcesItemFonts;
    // The runs are dead 0 to 3 and playing 5 to 8, each with its plain font first. The normal font
    // stands alone at 4, apart from its selected variants at 9 to 11, and GetActualFont has to
    // bridge that gap. Slot 4 is also read directly for hints, the drop line and the lock message.
    const char16_t* names[] = {u"Dead",
                               u"DeadSelected",
                               u"DeadSelectedFocused",
                               u"DeadSelectedInactive",
                               u"Normal",
                               u"Playing",
                               u"PlayingSelected",
                               u"PlayingSelectedFocused",
                               u"PlayingSelectedInactive",
                               u"Selected",
                               u"SelectedFocused",
                               u"SelectedInactive"};
    for (Integer i = 0; i < 12; ++i)
        c.Property(names[i], &C::GetFont, &C::SetFont).Index(i);
})
IMPLEMENT_CLASS(TPYXPlaylistViewResources, [](TClassBuilder<TPYXPlaylistViewResources>& c) {
    using C = TPYXPlaylistViewResources;
    // Textures and colours are numbered separately, so index 0 means the background texture here
    // and the background colour on the next line. The texture indices run from 0 to 5 and are not
    // in the order of the property names.
    c.Property(u"Background", &C::GetTexture, &C::SetTexture).Index(0);
    c.Property(u"BackgroundColor", &C::ColorAt, &C::SetColorAt).Index(0);
    c.Property(u"ContentOffsets", &C::ContentOffsets);
    c.Property(u"DisplayAreaOffsets", &C::DisplayAreaOffsets);
    c.Property(u"FocusRectColor", &C::ColorAt, &C::SetColorAt).Index(1);
    c.Property(u"HeaderBackground", &C::GetTexture, &C::SetTexture).Index(5);
    c.Property(u"HeaderBackgroundColors", &C::HeaderBackgroundColors);
    c.Property(u"HeaderExpandButtonPosition", &C::HeaderExpandButtonPosition, &C::SetHeaderExpandButtonPosition)
        .Default(ebpLeft);
    c.Property(u"HeaderExpandButtons", &C::GetTexture, &C::SetTexture).Index(1);
    c.Property(u"HeaderFonts", &C::HeaderFonts);
    c.Property(u"HeaderIndents", &C::HeaderIndents);
    c.Property(u"HeaderSwitches", &C::GetTexture, &C::SetTexture).Index(4);
    c.Property(u"ItemBackgroundColors", &C::ItemBackgroundColors);
    c.Property(u"ItemIndents", &C::ItemIndents);
    c.Property(u"ItemLine1Fonts", &C::ItemLine1Fonts);
    c.Property(u"ItemLine2Fonts", &C::ItemLine2Fonts);
    c.Property(u"ItemLine2Offset", &C::ItemLine2Offset, &C::SetItemLine2Offset).Default(0);
    c.Property(u"ItemMarks", &C::GetTexture, &C::SetTexture).Index(2);
    c.Property(u"ItemSwitches", &C::GetTexture, &C::SetTexture).Index(3);
    c.Property(u"OverlayColor", &C::ColorAt, &C::SetColorAt).Index(2);
})
IMPLEMENT_CLASS(TPYXPlaylistViewItemCustomViewInfo)
IMPLEMENT_CLASS(TPYXPlaylistViewItemGroupViewInfo)
IMPLEMENT_CLASS(TPYXPlaylistViewItemViewInfo)
IMPLEMENT_CLASS(TPYXPlaylistViewItem)
IMPLEMENT_CLASS(TPYXPlaylistViewItemList)
IMPLEMENT_CLASS(TPYXPlaylistViewContentViewInfo)
IMPLEMENT_CLASS(TPYXPlaylistViewPainter)
IMPLEMENT_CLASS(TPYXPlaylistViewHintController)
IMPLEMENT_CLASS(TPYXPlaylistViewDragDropHelper, [](TClassBuilder<TPYXPlaylistViewDragDropHelper>& c) {
    c.Implements<INUXDropSourceOperation>();
})
IMPLEMENT_CLASS(TPYXPlaylistViewNavigator, [](TClassBuilder<TPYXPlaylistViewNavigator>& c) {
    c.Implements<IPYXCoordsConverter>();
    c.Implements<IPYXDropTarget>();
})
IMPLEMENT_CLASS(TPYXPlaylistView, [](TClassBuilder<TPYXPlaylistView>& c) {
    using C = TPYXPlaylistView;
    c.Property(u"ParentBackground", &C::ParentBackground, &C::SetParentBackground).Default(false);
    c.Property(u"Resources", &C::Resources, &C::SetResources);
    // The two event types of their own carry their names, as editors show them.
    static const TTypeInfo dropToPosition =
        TypeInfo<TPYXPlaylistViewDropToPositionEvent>()->WithName(u"TPYXPlaylistViewDropToPositionEvent");
    static const TTypeInfo showInfo = TypeInfo<TPYXPlaylistViewShowInfoEvent>()->WithName(u"TPYXPlaylistViewShowInfoEvent");
    c.Property(u"OnGetDropToIndex", &C::OnGetDropToIndex).Type(&dropToPosition);
    c.Property(u"OnItemDblClick", &C::OnItemDblClick);
    c.Property(u"OnShowInfo", &C::OnShowInfo).Type(&showInfo);
    c.Property(u"OnUpdateStatistics", &C::OnUpdateStatistics);
    c.Implements<IORVOPlaylistStorageData>();
    c.Implements<IORVOPlaylistStorageUpdateLockListener>();
    c.Implements<IORVOPlaylistStorageChangeListener>();
    c.Implements<IORVOPlaylistStorageRemoveListener>();
    c.Implements<IORVOPlaylistSettingsListener>();
    c.Implements<IORVOPlaylistControllerListener>();
    c.Implements<IPYXHandlersSpecialActionOnRMC>();
    c.Implements<IPYXHandlersFocus>();
    c.Implements<IPYXCoordsConverter>();
    c.Implements<IPYXDropTarget>();
})

namespace {

constexpr TAlphaColor PlaylistViewBackgroundColor = 0xFFAAAAAA;
constexpr TAlphaColor PlaylistViewPlayingColor = 0xFF808080;
constexpr TAlphaColor PlaylistViewPlayingSelectedColor = 0xFFC0C0C0;
constexpr TAlphaColor PlaylistViewSelectedColor = 0xFFA6CAF0;
// The number handed to ReadLocalizedMessage for the text that DrawContentTo shows instead of the
// rows while the content is locked.
constexpr Integer PlaylistViewLockMessage = 73;

// The process-wide drag state of all playlist views.
bool GPlaylistDragActive = false;
// The playlist the running drag started from. It is set and cleared together with the flag above,
// and a drop compares it with the shown playlist to tell a reorder from a transfer between
// playlists.
TORVOPlaylistStorage* GPlaylistDragSource = nullptr;

// Two values mean that nothing is to be painted: the default marker and a colour whose top byte,
// the alpha, is zero. The marker is tested on its own because its alpha byte need not be zero.
bool PlaylistColorDraws(TAlphaColor AColor)
{
    return AColor != TAlphaColorDefault && (AColor >> 24) != 0;
}

// Durations under a second are raised to 1000 ms, so an entry of 400 ms is formatted as one second
// and not as zero. The column width and the header counter both use this text, which keeps
// measuring and drawing in step.
UnicodeString PlaylistDurationText(Int64 AMilliseconds)
{
    return TNUXTimeFormat::Format(std::max<Int64>(AMilliseconds, 1000), {ftpSeconds, ftpMinutes, ftpHours, ftpDays},
                                  true);
}

// Keeps the horizontal edges and replaces the vertical ones. For a span of 10 to 30 and a height
// of 16 the top becomes (10 + 30 - 16) / 2 = 12 and the bottom 28. A height larger than the span
// sticks out evenly on both sides, for example 8 to 32 for a height of 24.
TRect PlaylistCenterVertically(const TRect& R, Integer AHeight)
{
    TRect result = R;
    result.Top = (R.Top + R.Bottom - AHeight) / 2;
    result.Bottom = result.Top + AHeight;
    return result;
}

// The right and bottom edges do not belong to the rectangle, so a point on the border of two
// adjoining columns hits just one of them. A column of zero width contains no point at all, which
// is how hidden columns drop out of hit testing.
bool PlaylistPointIn(const TRect& R, const TPoint& P)
{
    return P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom;
}

} // namespace

// True from DropSourceBegin until DropSourceEnd, or until the helper that began the drag is
// destroyed. It covers a drag from any playlist view of the process, not just one.
bool IsPlaylistDragActive() { return GPlaylistDragActive; }

// --- Persistent base ------------------------------------------------------------

TPYXPlaylistViewPainter* TPYXPlaylistViewPersistent::Painter() const { return FView ? FView->Painter() : nullptr; }

// May return null for an object made without a view. Settings and Scale below have no such
// fallback and need the view.
TPYXPlaylistViewResources* TPYXPlaylistViewPersistent::Resources() const
{
    return FView ? FView->Resources() : nullptr;
}

TORVOPlaylistSettings* TPYXPlaylistViewPersistent::Settings() const { return FView->Settings(); }

Integer TPYXPlaylistViewPersistent::Scale(Integer AValue) const { return FView->ScaleFactor()->Apply(AValue); }

TRect TPYXPlaylistViewPersistent::Scale(const TRect& AValue) const { return FView->ScaleFactor()->Apply(AValue); }

// --- Resources --------------------------------------------------------------------

TPYXPlaylistViewCustomResources::TPYXPlaylistViewCustomResources(TPYXPlaylistView* AView,
                                                                 const TNotifyEvent& AChangeHandler)
    : TPYXPlaylistViewPersistent(AView), FColors(new TNUXStyleColorsMap(this)),
      FFonts(new TNUXStyleMap<TPYXFont>(this)), FOnChange(AChangeHandler)
{
}

// Colours, fonts and textures look up their resource IDs through this object. Passing the request
// on to the view lets the parts resolve an ID the same way as the view itself.
TObject* TPYXPlaylistViewCustomResources::GetResource(const UnicodeString& ID, TClass AResourceClass,
                                                      TObject* ASender)
{
    return View() ? View()->GetResource(ID, AResourceClass, ASender) : nullptr;
}

TPYXPlaylistViewCustomResources::~TPYXPlaylistViewCustomResources()
{
    delete FFonts;
    delete FColors;
}

// The reset waits until construction is over because ResetValues is virtual: called from the
// constructor it would not reach the overrides of the derived classes, whose parts would not exist
// yet either.
void TPYXPlaylistViewCustomResources::AfterConstruction()
{
    TPYXPlaylistViewPersistent::AfterConstruction();
    Reset();
}

// The update lock surrounds both the new values and the report of the change. It is released on
// the failing path too, since a lock left behind would stay on the object.
void TPYXPlaylistViewCustomResources::Reset()
{
    BeginUpdate();
    try {
        ResetValues();
        Changed({apcStruct});
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// Emptying the maps is enough to return to defaults, as GetColor and GetFont create a slot again
// when it is next asked for. Overrides must call this first and set their own defaults afterwards,
// or these would be cleared again.
void TPYXPlaylistViewCustomResources::ResetValues()
{
    FColors->Clear();
    FFonts->Clear();
}

TNUXResourceColor* TPYXPlaylistViewCustomResources::GetColor(Integer AIndex) { return FColors->GetOrCreate(AIndex); }

TPYXFont* TPYXPlaylistViewCustomResources::GetFont(Integer AIndex) { return FFonts->GetOrCreate(AIndex); }

void TPYXPlaylistViewCustomResources::ResourceChanged(TNUXResource*) { Changed({apcStruct}); }

// The parts of the resources report through this handler to their owner. The owner itself is built
// with an empty handler and overrides this method to talk to the view instead.
void TPYXPlaylistViewCustomResources::DoChanged(TNUXPersistentChanges)
{
    if (FOnChange)
        FOnChange(this);
}

// The focus of the view is tested before that of the row. A selected row in a view without focus
// therefore gets slot 2 even if it is the focused row, and slot 1 needs both.
TAlphaColor TPYXPlaylistViewResourcesHeaderBackgroundColors::GetColorFor(TPYXPlaylistViewItemStates AState)
{
    if (!AState.Contains(visSelected))
        return TAlphaColorNone;
    if (!FView->IsFocused())
        return GetColor(2)->Value();
    return GetColor(AState.Contains(visFocused) ? 1 : 0)->Value();
}

// Same choice as for the header colours, moved up by one because slot 0 holds the unselected font.
// A selected, focused header in a focused view gets slot 2, and without view focus slot 3.
TPYXFont* TPYXPlaylistViewResourcesHeaderFonts::GetActualFont(TPYXPlaylistViewItemStates AState)
{
    if (!AState.Contains(visSelected))
        return GetFont(0);
    if (!FView->IsFocused())
        return GetFont(3);
    return GetFont(AState.Contains(visFocused) ? 2 : 1);
}

// Fills the playing and selected slots with built-in colours, so that these states stay visible
// when a skin sets nothing. Slots 0 and 1, the plain rows, get no default of their own here.
void TPYXPlaylistViewResourcesItemBackgroundColors::ResetValues()
{
    TPYXPlaylistViewCustomResources::ResetValues();
    GetColor(2)->InitailizeDefaults(UnicodeString(), PlaylistViewPlayingColor);
    for (Integer i : {3, 4, 5})
        GetColor(i)->InitailizeDefaults(UnicodeString(), PlaylistViewPlayingSelectedColor);
    for (Integer i : {6, 7, 8})
        GetColor(i)->InitailizeDefaults(UnicodeString(), PlaylistViewSelectedColor);
}

TAlphaColor TPYXPlaylistViewResourcesItemBackgroundColors::GetColorFor(TPYXPlaylistViewItemStates AState, bool AIsOdd)
{
    const bool focused = FView->IsFocused();
    // The offset inside a run of three: 0 selected, 1 focused, 2 view without focus. A playing,
    // selected and focused entry in a focused view gives 3 + 1 = 4, PlayingSelectedFocused, and a
    // merely selected one in an inactive view gives 6 + 2 = 8.
    const Integer within = !focused ? 2 : AState.Contains(visFocused) ? 1 : 0;
    if (AState.Contains(visSelected))
        return GetColor((AState.Contains(visPlaying) ? 3 : 6) + within)->Value();
    if (AState.Contains(visPlaying))
        return GetColor(2)->Value();
    // Stripes apply just to rows that are neither selected nor playing. Those states returned
    // earlier, so they look the same on odd and even rows.
    return GetColor(AIsOdd ? 1 : 0)->Value();
}

TPYXFont* TPYXPlaylistViewResourcesItemFonts::GetActualFont(TPYXPlaylistViewItemStates AState)
{
    // Dead wins over playing. The value 9 stands for the normal state, although its unselected
    // font is slot 4, so the lines below treat 9 apart. Examples: playing, selected and inactive
    // gives 5 + 1 + 2 = 8, and dead, selected and focused gives 0 + 1 + 1 = 2.
    const Integer base = AState.Contains(visDead) ? 0 : AState.Contains(visPlaying) ? 5 : 9;
    if (!AState.Contains(visSelected))
        return GetFont(base == 9 ? 4 : base);
    const Integer first = base == 9 ? 9 : base + 1; // the selected three follow the plain one
    if (!FView->IsFocused())
        return GetFont(first + 2);
    return GetFont(first + (AState.Contains(visFocused) ? 1 : 0));
}

TPYXPlaylistViewResources::TPYXPlaylistViewResources(TPYXPlaylistView* AView)
    : TPYXPlaylistViewCustomResources(AView, {})
{
    // This lock stays open beyond the constructor and is closed in AfterConstruction. In between,
    // the parts are created and reset, and their change reports would otherwise reach the view
    // while it is half built.
    BeginUpdate();
    const TNotifyEvent changed(this, &TPYXPlaylistViewResources::PartChanged);
    FItemIndents = New<TNUXRect>(TRect{2, 2, 2, 2}, changed);
    FItemBackgroundColors = New<TPYXPlaylistViewResourcesItemBackgroundColors>(AView, changed);
    FHeaderBackgroundColors = New<TPYXPlaylistViewResourcesHeaderBackgroundColors>(AView, changed);
    FHeaderIndents = New<TNUXRect>(TRect{2, 2, 2, 2}, changed);
    // This margin has a handler of its own, because its left and right values are not accepted as
    // they come.
    FDisplayAreaOffsets =
        New<TNUXRect>(TNotifyEvent(this, &TPYXPlaylistViewResources::DisplayAreaOffsetsChanged));
    FContentOffsets = New<TNUXRect>(TRect{4, 4, 4, 4}, changed);
    FHeaderFonts = New<TPYXPlaylistViewResourcesHeaderFonts>(AView, changed);
    FItemLine1Fonts = New<TPYXPlaylistViewResourcesItemFonts>(AView, changed);
    FItemLine2Fonts = New<TPYXPlaylistViewResourcesItemFonts>(AView, changed);
    for (TPYXTexture*& skin : FSkins)
        skin = New<TPYXTexture>(AView, changed);
}

// Frees the parts in the reverse order of their creation. The colour and font maps of the base
// class go after that, in its own destructor.
TPYXPlaylistViewResources::~TPYXPlaylistViewResources()
{
    for (TPYXTexture*& skin : FSkins)
        FreeAndNil(skin);
    FreeAndNil(FItemLine2Fonts);
    FreeAndNil(FItemLine1Fonts);
    FreeAndNil(FHeaderFonts);
    FreeAndNil(FContentOffsets);
    FreeAndNil(FDisplayAreaOffsets);
    FreeAndNil(FHeaderIndents);
    FreeAndNil(FHeaderBackgroundColors);
    FreeAndNil(FItemBackgroundColors);
    FreeAndNil(FItemIndents);
}

// The inherited call runs Reset, which takes and releases a nested lock. The EndUpdate afterwards
// matches the BeginUpdate of the constructor, and leaving it out would keep all later changes
// locked in.
void TPYXPlaylistViewResources::AfterConstruction()
{
    TPYXPlaylistViewCustomResources::AfterConstruction(); // Reset
    EndUpdate();
}

void TPYXPlaylistViewResources::ResetTexture(TPYXTexture* ATexture)
{
    ATexture->SetOverriden(true);
    ATexture->Clear();
}

// The needed parts exist by now, because the reset comes from AfterConstruction or later. The
// button position and the line offset are written straight into their fields, since Reset reports
// the change for all values together.
void TPYXPlaylistViewResources::ResetValues()
{
    TPYXPlaylistViewCustomResources::ResetValues();
    BackgroundColor()->InitailizeDefaults(UnicodeString(), PlaylistViewBackgroundColor);
    ResetTexture(Background());
    FContentOffsets->ResetToDefaults();
    FDisplayAreaOffsets->SetValue(TRect{});
    FHeaderExpandButtonPosition = ebpLeft;
    FItemLine2Offset = 0;
    ResetTexture(HeaderBackground());
    FHeaderBackgroundColors->Reset();
    FHeaderFonts->Reset();
    FHeaderIndents->ResetToDefaults();
    ResetTexture(HeaderSwitches());
    ResetTexture(HeaderExpandButtons());
    FItemBackgroundColors->Reset();
    FItemIndents->ResetToDefaults();
    FItemLine1Fonts->Reset();
    FItemLine2Fonts->Reset();
    ResetTexture(ItemMarks());
    ResetTexture(ItemSwitches());
}

void TPYXPlaylistViewResources::DisplayAreaOffsetsChanged(TObject*)
{
    // Rows always span the full width of the view, so just top and bottom margins are kept.
    // Setting {5, 10, 5, 10} stores {0, 10, 0, 10}, which calls this handler once more. On that
    // second pass both sides are zero and the change is passed on, so the recursion ends there.
    const TRect value = FDisplayAreaOffsets->Value();
    if (value.Left != 0 || value.Right != 0) {
        FDisplayAreaOffsets->SetValue(TRect{0, value.Top, 0, value.Bottom});
        return; // the setter reports the corrected value
    }
    Changed({apcStruct});
}

void TPYXPlaylistViewResources::SetHeaderExpandButtonPosition(TORVOPlaylistHeaderExpandButtonPosition AValue)
{
    if (FHeaderExpandButtonPosition == AValue)
        return;
    FHeaderExpandButtonPosition = AValue;
    Changed({apcStruct});
}

void TPYXPlaylistViewResources::SetItemLine2Offset(Integer AValue)
{
    if (FItemLine2Offset == AValue)
        return;
    FItemLine2Offset = AValue;
    Changed({apcStruct});
}

// Copies value by value into the existing parts, which keep their own change handlers. An object
// of another class, or this object itself, is ignored without an error. The loop limits repeat the
// slot counts of the property lists at the top, so a new slot must be added in both places.
void TPYXPlaylistViewResources::Assign(TPersistent* ASource)
{
    auto* source = dynamic_cast<TPYXPlaylistViewResources*>(ASource);
    if (!source || source == this)
        return;
    BeginUpdate();
    try {
        for (Integer i = 0; i < 3; ++i)
            GetColor(i)->Assign(source->GetColor(i));
        for (Integer i = 0; i < TextureCount; ++i)
            FSkins[i]->Assign(source->FSkins[i]);
        FContentOffsets->Assign(source->FContentOffsets);
        FDisplayAreaOffsets->Assign(source->FDisplayAreaOffsets);
        FHeaderIndents->Assign(source->FHeaderIndents);
        FItemIndents->Assign(source->FItemIndents);
        for (Integer i = 0; i < 3; ++i)
            FHeaderBackgroundColors->GetColor(i)->Assign(source->FHeaderBackgroundColors->GetColor(i));
        for (Integer i = 0; i < 9; ++i)
            FItemBackgroundColors->GetColor(i)->Assign(source->FItemBackgroundColors->GetColor(i));
        for (Integer i = 0; i < 4; ++i)
            FHeaderFonts->GetFont(i)->Assign(source->FHeaderFonts->GetFont(i));
        for (Integer i = 0; i < 12; ++i) {
            FItemLine1Fonts->GetFont(i)->Assign(source->FItemLine1Fonts->GetFont(i));
            FItemLine2Fonts->GetFont(i)->Assign(source->FItemLine2Fonts->GetFont(i));
        }
        // The two plain values go through their setters, which stay silent when nothing changes.
        SetHeaderExpandButtonPosition(source->FHeaderExpandButtonPosition);
        SetItemLine2Offset(source->FItemLine2Offset);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TPYXPlaylistViewResources::DoChanged(TNUXPersistentChanges)
{
    // During construction of the view the resources exist before the painter, hence the null test
    // further down. The painter measures first, because the refresh takes row heights from its
    // results. A full refresh is needed since changed fonts or margins move the rows.
    if (!FView)
        return;
    if (FView->Painter())
        FView->Painter()->Calculate();
    FView->Refresh(true);
}

// --- Layouts ------------------------------------------------------------------------

Integer TPYXPlaylistViewItemCustomViewInfo::ExpandColumnWidth()
{
    // A hidden column has the width 0 and so an empty rectangle, which is neither drawn nor hit.
    // ItemContentOffset uses the same width to indent the entries below a header.
    return Settings()->ShowColumnExpands() ? Resources()->HeaderExpandButtons()->FrameWidth() : 0;
}

Integer TPYXPlaylistViewItemCustomViewInfo::SwitchColumnWidth(TPYXTexture* ATexture)
{
    return Settings()->ShowColumnSwitches() ? ATexture->FrameWidth() : 0;
}

// Works in two stages: sizes set the width and height of a header row, layout splits that area
// into columns. Rectangles are relative to the row's own top left corner, since one object serves
// all headers. Layout reads FSize, so sizes must have been calculated at least once before.
void TPYXPlaylistViewItemGroupViewInfo::Calculate(TPYXPlaylistViewCalculationStages AStages)
{
    TPYXPlaylistViewPainter* painter = Painter();
    const TRect indents = painter->HeaderIndents();
    const Integer separator = painter->HeaderGetSeparatorSize();
    if (AStages.Contains(vcsSizes)) {
        const TRect offsets = painter->ContentOffsets();
        FSize.cx = FView->Width() - offsets.Left - offsets.Right;
        // With a header height of 20, indents of 2 above and below and a separator of 3, a header
        // row is 27 high.
        FSize.cy = painter->HeaderHeight() + indents.Top + indents.Bottom + separator;
    }
    if (!AStages.Contains(vcsLayout))
        return;
    FContentRect = RectShrinkByMargins(TRect{0, 0, FSize.cx, FSize.cy}, indents);
    // The separator band is taken off the bottom before anything is centred, so text and buttons
    // are centred in the header proper and not in the whole row.
    FContentRect.Bottom -= separator;
    FTextRect = FContentRect;
    FSwitchRect = PlaylistCenterVertically(FContentRect, painter->HeaderSwitchSize().cy);
    FExpandButtonRect = PlaylistCenterVertically(FContentRect, painter->ExpandButtonSize().cy);
    const Integer e = ExpandColumnWidth();
    const Integer s = SwitchColumnWidth(Resources()->HeaderSwitches());
    // On the right, the expand button takes the end of the row and cuts the text short. On the
    // left, it comes first and pushes the switch along. For content from 2 to 302, a button of 16,
    // a switch of 14 and a text space of 4, the left case gives button 2 to 18, switch 18 to 32
    // and text 36 to 298. The right case gives switch 2 to 16, text 20 to 282 and button 286 to
    // 302.
    if (Resources()->HeaderExpandButtonPosition() == ebpRight) {
        FExpandButtonRect.Left = FExpandButtonRect.Right - e;
        FTextRect.Right = FExpandButtonRect.Left;
    } else {
        FExpandButtonRect.Right = FExpandButtonRect.Left + e;
        FSwitchRect.Left = FExpandButtonRect.Right;
    }
    FSwitchRect.Right = FSwitchRect.Left + s;
    FTextRect.Left = FSwitchRect.Right + painter->TextSpace();
    FTextRect.Right -= painter->TextSpace();
}

TRect TPYXPlaylistViewItemGroupViewInfo::FocusRect()
{
    TRect result{0, 0, FSize.cx, FSize.cy};
    // For running skins older than 400 the frame starts after the switch column, newer ones frame
    // the whole width. The selection fill of a header uses this rectangle too, so both change
    // together.
    if (!PYXRunningSkinVersion.IsEqualOrNewer(400, 0))
        result.Left = FSwitchRect.Right;
    result.Bottom -= Painter()->HeaderGetSeparatorSize();
    return result;
}

// Expects a point relative to the row's corner. The small targets are tested before the general
// answer, because they lie inside the header area and would otherwise never be reported.
Integer TPYXPlaylistViewItemGroupViewInfo::HitTest(const TPoint& P, TObject*)
{
    if (!PlaylistPointIn(TRect{0, 0, FSize.cx, FSize.cy}, P))
        return pvhtNone;
    if (PlaylistPointIn(FSwitchRect, P))
        return pvhtGroupSwitch;
    if (PlaylistPointIn(FExpandButtonRect, P))
        return pvhtGroupExpandButton;
    return pvhtGroup;
}

// The entry rows share this one object, so nothing about a single entry may be kept in it, apart
// from the row index set just before drawing. As with headers, sizes must precede layout.
void TPYXPlaylistViewItemViewInfo::Calculate(TPYXPlaylistViewCalculationStages AStages)
{
    TPYXPlaylistViewPainter* painter = Painter();
    const TRect indents = painter->ItemIndents();
    TORVOPlaylistSettings* settings = Settings();
    if (AStages.Contains(vcsSizes)) {
        const TRect offsets = painter->ContentOffsets();
        FSize.cx = FView->Width() - offsets.Left - offsets.Right;
        // With a line height of 18 and indents of 2, a one-line row is 22 high. A second line with
        // an offset of 1 adds 19 and makes it 41.
        FSize.cy = painter->NominalLineHeight() + indents.Top + indents.Bottom;
        if (settings->ShowSecondaryLine())
            FSize.cy += painter->NominalLineHeight() + painter->ItemLine2Offset();
    }
    if (!AStages.Contains(vcsLayout))
        return;
    // In group mode the content is indented by the expand column, so entries begin in line with
    // the header content after its button.
    const TRect content =
        RectShrinkByMargins(TRect{0, 0, FSize.cx, FSize.cy}, painter->ItemContentOffset(settings->GroupMode()));
    // With one line the rating marks share it with the other columns. With two lines they move to
    // the second one, which leaves the first line more room for text. The second text rectangle is
    // emptied in the one-line case, because drawing tests it to decide about the second line.
    if (!settings->ShowSecondaryLine()) {
        CalculateLine(content, true);
        FTextRect2 = TRect{};
    } else {
        TRect line1 = content;
        line1.Bottom = line1.Top + painter->NominalLineHeight();
        CalculateLine(line1, false);
        // The second line takes what is left below the first. As the row height was built from two
        // line heights and the offset, that is exactly one line height again.
        CalculateLine2(TRect{content.Left, line1.Bottom + painter->ItemLine2Offset(), content.Right, content.Bottom});
    }
    CalculateSelection();
}

Integer TPYXPlaylistViewItemViewInfo::MarksWidth()
{
    // Marks need the column switched on, a file manager and its music library. Without any of them
    // the width is 0, and neither drawing nor hit testing finds the column.
    if (!Settings()->ShowColumnMark() || !FileManagerAssigned() || !FileManagerInstance()->MusicLibrary())
        return 0;
    // Room for five marks side by side, each as wide as one texture frame.
    return 5 * Painter()->MarksSize().cx;
}

// Places columns from both ends: switch and number from the left, then duration, marks and queue
// marker from the right. The text gets what remains. Column widths are common to all rows and
// depend on the visible range and on the content statistics, so both must be up to date before
// this runs.
void TPYXPlaylistViewItemViewInfo::CalculateLine(const TRect& R, bool AWithMarks)
{
    TPYXPlaylistViewPainter* painter = Painter();
    TORVOPlaylistSettings* settings = Settings();
    const Integer t = painter->TextSpace();
    const Integer s = SwitchColumnWidth(Resources()->ItemSwitches());
    FSwitchRect = PlaylistCenterVertically(TRect{R.Left, R.Top, R.Left + s, R.Bottom}, painter->SwitchSize().cy);
    Integer n = 0;
    // The column is as wide as the largest number on screen, not in the whole playlist. The index
    // counts from zero, so a largest index of 99 is measured as "100.". Scrolling can change this
    // width, which is why a scroll calculates the layout again.
    if (settings->ShowColumnNumbers())
        n = painter->TextWidth(painter->MaximalItemFont(),
                               IntToStr(FView->ContentViewInfo()->MaximalPaintingIndex() + 1) + u".");
    FNumbersRect = TRect{FSwitchRect.Right + t, R.Top, FSwitchRect.Right + t + n, R.Bottom};
    // A hidden number column adds no second gap. With the switch ending at 14, a space of 4 and
    // numbers 30 wide, the text starts at 52, and without numbers it starts at 18.
    const Integer textStart = FNumbersRect.Right + (n > 0 ? t : 0);
    Integer d = 0;
    if (settings->ShowColumnDuration()) {
        d = painter->TextWidth(painter->MaximalItemFont(), u"Radio");
        // The widest duration is measured with every digit as wide as the widest one, so other
        // times with the same number of digits fit as well. The column is never narrower than the
        // word measured above.
        d = std::max(d, painter->DigitWiseWidth(PlaylistDurationText(FView->ContentInfo().MaxDuration)));
    }
    FDurationRect = TRect{R.Right - t - d, R.Top, R.Right - t, R.Bottom};
    Integer rightEnd = FDurationRect.Left;
    if (AWithMarks) {
        const Integer m = MarksWidth();
        FMarksRect = PlaylistCenterVertically(
            TRect{FDurationRect.Left - t - m, R.Top, FDurationRect.Left - t, R.Bottom}, painter->MarksSize().cy);
        rightEnd = FMarksRect.Left;
    }
    // The widest marker of the shown playlist's first place in the queue.
    Integer q = 0;
    TORVOPlaylistQueue* queue = FView->Queue();
    if (queue && queue->Active() && FView->Storage()) {
        // The search runs from the back of the queue, where place numbers are largest, and stops
        // at the first match. An entry queued several times counts only at its first place, hence
        // the IndexOf test. Entries of other playlists are passed over, as they have no row here.
        for (Integer i = queue->Count() - 1; i >= 0; --i) {
            TORVOPlaylistItem* entry = queue->GetItem(i);
            if (entry->Storage() == FView->Storage() && queue->IndexOf(entry) == i) {
                q = painter->DigitWiseWidth(queue->FormatMarker(entry)) + t;
                break;
            }
        }
    }
    // With nothing queued from this playlist the marker is 0 wide, and the text reaches up to the
    // marks or the duration column.
    FQueueRect = TRect{rightEnd - q, R.Top, rightEnd, R.Bottom};
    FTextRect = TRect{textStart, R.Top, rightEnd - q, R.Bottom};
}

// Must follow CalculateLine, whose number column gives the left edge. The second text therefore
// starts right after the switch and runs below both number and title, ending where the marks
// begin.
void TPYXPlaylistViewItemViewInfo::CalculateLine2(const TRect& R)
{
    const Integer m = MarksWidth();
    FMarksRect = TRect{R.Right - m, R.Top, R.Right, R.Bottom};
    FTextRect2 = TRect{FNumbersRect.Left, R.Top, R.Right - m, R.Bottom};
}

void TPYXPlaylistViewItemViewInfo::CalculateSelection()
{
    FSelectionRect = TRect{0, 0, FSize.cx, FSize.cy};
    // Older skins leave the switch column out of the selection fill, following the same version
    // rule as the header's focus frame.
    if (!PYXRunningSkinVersion.IsEqualOrNewer(400, 0))
        FSelectionRect.Left = FSwitchRect.Right;
}

Integer TPYXPlaylistViewItemViewInfo::HitTest(const TPoint& P, TObject* AData)
{
    if (!PlaylistPointIn(TRect{0, 0, FSize.cx, FSize.cy}, P))
        return pvhtNone;
    if (PlaylistPointIn(FSwitchRect, P))
        return pvhtItemSwitch;
    // AData is the entry of the tested row, needed because the shared layout knows no entry.
    // Entries that are URLs show no marks, so a click there counts as a click on the entry itself.
    if (PlaylistPointIn(FMarksRect, P) && !static_cast<TORVOPlaylistItem*>(AData)->IsURL())
        return pvhtItemMark;
    return pvhtItem;
}

// --- Rows -----------------------------------------------------------------------------

TPYXPlaylistViewItem::TPYXPlaylistViewItem(TPYXPlaylistViewItemList* AOwner,
                                           TPYXPlaylistViewItemCustomViewInfo* AViewInfo, TObject* AData,
                                           const TPoint& APlace)
    : FData(AData), FDataIsItem(dynamic_cast<TORVOPlaylistItem*>(AData) != nullptr), FOwner(AOwner), FPlace(APlace),
      FViewInfo(AViewInfo)
{
}

// Costs a binary search on each call. Loops that need the index of many rows should count along
// instead.
Integer TPYXPlaylistViewItem::Index() const { return FOwner->IndexOfItem(this); }

TPYXPlaylistViewPainter* TPYXPlaylistViewItem::Painter() const { return FOwner->View()->Painter(); }

TORVOPlaylistStorage* TPYXPlaylistViewItem::Storage() const { return FOwner->View()->Storage(); }

// Compares with the stored pointer directly, without the list lookup of the navigator's
// FocusedItem. The pointer is not followed, so a stale value does no harm, and drawing many rows
// stays cheap.
bool TPYXPlaylistViewItem::Focused() const { return FOwner->View()->Navigator()->FFocusedItem == this; }

TPYXPlaylistViewItemStates TPYXPlaylistViewItem::State() const
{
    TPYXPlaylistViewItemStates result;
    if (Selected())
        result.Include(visSelected);
    if (Focused())
        result.Include(visFocused);
    // Playing and dead exist for entries alone. A header can just be selected or focused, even
    // when the playing entry lies in its collapsed group.
    if (TORVOPlaylistItem* item = DataAsItem()) {
        if (item->IsPlayingItem())
            result.Include(visPlaying);
        if (item->IsDead())
            result.Include(visDead);
    }
    return result;
}

bool TPYXPlaylistViewItem::DropHit() const
{
    TObject* hit = FOwner->View()->Navigator()->DragDropHelper()->DropHitObject();
    if (!hit)
        return false;
    if (hit == FData)
        return true;
    // Entries of a collapsed group have no row that could show the drop line, so the header shows
    // it for them.
    if (TORVOPlaylistGroup* group = DataAsGroup(); group && !group->Expanded())
        if (auto* item = dynamic_cast<TORVOPlaylistItem*>(hit))
            return item->Group() == group;
    return false;
}

TPYXPlaylistViewDropItemPosition TPYXPlaylistViewItem::DropHitPosition() const
{
    return FOwner->View()->Navigator()->DragDropHelper()->DropItemPosition();
}

bool TPYXPlaylistViewItem::Selected() const
{
    if (TORVOPlaylistItem* item = DataAsItem())
        return item->Selected();
    return DataAsGroup()->Selected();
}

void TPYXPlaylistViewItem::SetSelected(bool AValue)
{
    if (TORVOPlaylistItem* item = DataAsItem()) {
        item->SetSelected(AValue);
        return;
    }
    TORVOPlaylistGroup* group = DataAsGroup();
    TPYXPlaylistView* view = FOwner->View();
    // Without a filter, or when unselecting, the group handles all its entries. Selecting under a
    // filter must not touch entries the user cannot see, so it goes entry by entry and takes those
    // that have a row.
    if (!AValue || view->SearchStringMask()->Empty()) {
        group->SetSelected(AValue);
        return;
    }
    // Only the entries that match the filter have rows.
    TPYXPlaylistViewItem* row;
    for (TORVOPlaylistItem* item : *group->Links())
        if (FOwner->FindViewItem(item, row))
            item->SetSelected(true);
}

void TPYXPlaylistViewItem::Draw(TCanvas* ACanvas)
{
    HDC dc = ACanvas->Handle();
    const TRect bounds = Bounds();
    // The bounds are in content coordinates and fit the device context because DrawContentTo has
    // already shifted its origin by the scroll position. Rows outside the clip region end here.
    if (!RectVisible(dc, &static_cast<const RECT&>(ToRECT(bounds))))
        return;
    // Moves the origin to the row's corner, so the shared layout rectangles, which start at 0, 0,
    // land in the right place.
    MoveWindowOrgBy(dc, FPlace);
    // Undoes the shift on leaving, also after an exception. Otherwise the offsets would add up and
    // the following rows would be drawn too far down.
    struct TRestore {
        HDC DC;
        TPoint P;
        ~TRestore() { MoveWindowOrgBy(DC, P); }
    } restore{dc, TPoint{-FPlace.X, -FPlace.Y}};
    // The layout object is shared, so it must be told which row comes next. The entry layout uses
    // the number for its alternating background.
    FViewInfo->FVisibleIndex = Index();
    FViewInfo->Draw(ACanvas, FData, State());
    TPYXPlaylistViewPainter* painter = Painter();
    const TRect own{0, 0, FViewInfo->FSize.cx, FViewInfo->FSize.cy};
    // The drop line and the focus frame come last, so the row's own background does not cover
    // them.
    if (DropHit())
        painter->DrawDropLine(ACanvas, own, DropHitPosition());
    if (Focused())
        painter->DrawFocusRect(ACanvas, FViewInfo->FocusRect());
}

TPYXPlaylistViewItem* TPYXPlaylistViewItemList::Add(const TPoint& APlace, TObject* AData,
                                                    TPYXPlaylistViewItemCustomViewInfo* AViewInfo)
{
    // Rows have to be added from top to bottom without overlap. The searches by place below depend
    // on that order and do not check it.
    auto* row = New<TPYXPlaylistViewItem>(this, AViewInfo, AData, APlace);
    TNUXObjectList::Add(row);
    return row;
}

// Reads the place of AItem, so it must be a living row. For a pointer that may be out of date, the
// navigator's IsRow is the right test. Rows need distinct tops for the search to end at the right
// one. The result is -1 if the row is not in the list.
Integer TPYXPlaylistViewItemList::IndexOfItem(const TPYXPlaylistViewItem* AItem) const
{
    // Rows lie top to bottom: a binary search on their tops finds the place.
    Integer lo = 0, hi = Count() - 1;
    while (lo <= hi) {
        const Integer mid = lo + (hi - lo) / 2;
        TPYXPlaylistViewItem* row = Items(mid);
        if (row == AItem)
            return mid;
        if (row->Place().Y < AItem->Place().Y)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return -1;
}

// Searches from the front by the identity of the data object and takes time in proportion to the
// number of rows. Entries in collapsed groups or outside the filter have no row. In that case the
// out value is set to null, which callers use without looking at the result.
bool TPYXPlaylistViewItemList::FindViewItem(TObject* AData, TPYXPlaylistViewItem*& AViewItem) const
{
    for (Integer i = 0; i < Count(); ++i)
        if (Items(i)->Data() == AData) {
            AViewItem = Items(i);
            return true;
        }
    AViewItem = nullptr;
    return false;
}

// Takes a point in content coordinates. AItem is filled exactly when the code is not pvhtNone, so
// callers may use the row after checking the code alone. A point beside the row, at the right
// height but outside its width, gives pvhtNone and null.
Integer TPYXPlaylistViewItemList::HitTest(const TPoint& P, TPYXPlaylistViewItem*& AItem) const
{
    AItem = nullptr;
    // The rows do not overlap: find the one whose span holds P.Y.
    Integer lo = 0, hi = Count() - 1;
    while (lo <= hi) {
        const Integer mid = lo + (hi - lo) / 2;
        const TRect bounds = Items(mid)->Bounds();
        if (P.Y < bounds.Top)
            hi = mid - 1;
        else if (P.Y >= bounds.Bottom)
            lo = mid + 1;
        else {
            const Integer code = Items(mid)->HitTest(P);
            if (code != pvhtNone)
                AItem = Items(mid);
            return code;
        }
    }
    return pvhtNone;
}

void TPYXPlaylistViewItemList::Draw(TCanvas* ACanvas)
{
    TPYXPlaylistViewContentViewInfo* info = FView->ContentViewInfo();
    // Both ends of the visible range are set together, so testing the first is enough before the
    // last is used.
    if (!info->FirstVisibleItem())
        return;
    const Integer last = info->LastVisibleItem()->Index();
    for (Integer i = info->FirstVisibleItem()->Index(); i <= last; ++i)
        Items(i)->Draw(ACanvas);
}

void TPYXPlaylistViewItemList::CalculateBounds(const TRect& AVisibleArea, TPYXPlaylistViewItem*& AFirst,
                                               TPYXPlaylistViewItem*& ALast) const
{
    AFirst = ALast = nullptr;
    // The first row whose bottom lies below the area's top.
    Integer lo = 0, hi = Count();
    // Rows before lo end at or above the top of the area, and rows from hi on end below it. For
    // rows at 4 to 24, 24 to 44 and 44 to 64 and an area from 30 to 60, the search stops at the
    // second row. The loop further down then adds the third, whose top 44 is still above 60.
    while (lo < hi) {
        const Integer mid = lo + (hi - lo) / 2;
        if (Items(mid)->Bounds().Bottom <= AVisibleArea.Top)
            lo = mid + 1;
        else
            hi = mid;
    }
    // A row below the area's top may still start under its bottom, or lie beside it, so the
    // intersection is tested as well. Both results stay null then.
    if (lo >= Count() || IsEmptyRect(RectIntersect(Items(lo)->Bounds(), AVisibleArea)))
        return;
    AFirst = ALast = Items(lo);
    for (Integer i = lo + 1; i < Count() && Items(i)->Bounds().Top < AVisibleArea.Bottom; ++i)
        ALast = Items(i);
}

// --- Visible range ----------------------------------------------------------------------

void TPYXPlaylistViewContentViewInfo::Calculate()
{
    // Uses the whole client area and not just the display area, so rows scrolled under the top and
    // bottom margins still count as visible and get drawn.
    FVisibleItemsArea = FView->ClientToContent(FView->ClientRect());
    FView->ViewItems()->CalculateBounds(FVisibleItemsArea, FFirstVisibleItem, FLastVisibleItem);
    // Stays 0 when no entry is visible, which makes the number column wide enough for one digit
    // and the dot.
    FMaximalPaintingIndex = 0;
    if (!FFirstVisibleItem)
        return;
    for (Integer i = FLastVisibleItem->Index(), first = FFirstVisibleItem->Index(); i >= first; --i)
        if (TORVOPlaylistItem* item = FView->ViewItems()->Items(i)->DataAsItem())
            FMaximalPaintingIndex = std::max(FMaximalPaintingIndex, item->PaintingIndex());
}

Integer TPYXPlaylistViewContentViewInfo::PageItemsCount() const
{
    if (!FFirstVisibleItem || !FLastVisibleItem)
        return 0;
    // Counts partly visible rows too. The page keys move by this many rows.
    return FLastVisibleItem->Index() - FFirstVisibleItem->Index() + 1;
}

Integer TPYXPlaylistViewContentViewInfo::LineDownOffset() const
{
    if (!FFirstVisibleItem)
        return 0;
    // The distance that brings the next row to the top. If the first visible row spans 24 to 44
    // and the area starts at 30, the offset is 14.
    return std::max(0, FFirstVisibleItem->Bounds().Bottom - FVisibleItemsArea.Top);
}

Integer TPYXPlaylistViewContentViewInfo::LineUpOffset() const
{
    // If the first visible row is cut off, one step up reveals just its hidden part: 30 - 24 = 6
    // in the same example. If it is flush with the top, the full height of that row serves as the
    // step.
    if (FFirstVisibleItem && FVisibleItemsArea.Top - FFirstVisibleItem->Bounds().Top > 0)
        return FVisibleItemsArea.Top - FFirstVisibleItem->Bounds().Top;
    return LineDownOffset();
}

// Covers the client area inside the content margins, widened by 2 scaled pixels on each side, and
// stretched to reach from the first row to the last. The result is in content coordinates, so it
// can be filled after the origin has been shifted.
TRect TPYXPlaylistViewContentViewInfo::OverlayRect() const
{
    TRect content = RectShrinkByMargins(FView->ClientRect(), FView->Painter()->ContentOffsets());
    const Integer two = Scale(2);
    content = FView->ClientToContent(RectInflate(content, two, two));
    TPYXPlaylistViewItemList* rows = FView->ViewItems();
    if (rows->Count() > 0) {
        content.Bottom = std::max(content.Bottom, rows->Last()->Bounds().Bottom);
        content.Top = std::min(content.Top, rows->GetItem(0)->Bounds().Top);
    }
    return content;
}

// --- Painter -------------------------------------------------------------------------------

TPYXPlaylistViewPainter::TPYXPlaylistViewPainter(TPYXPlaylistView* AView)
    : TPYXPlaylistViewPersistent(AView), FMaximalItemFont(New<TPYXFont>(nullptr)), FTextFont(New<TPYXFont>(nullptr))
{
}

TPYXPlaylistViewPainter::~TPYXPlaylistViewPainter()
{
    DropCaches();
    Free(FMaximalItemFont);
    Free(FTextFont);
}

// Works on a copy, so that text scaling never gets into the skin's own font. A font at 96 DPI with
// a text scale of 125 percent is drawn at 120. There is one working font, and each call replaces
// it, so text must be measured before the next font is chosen.
void TPYXPlaylistViewPainter::UseFont(TPYXFont* AFont)
{
    FTextFont->Assign(AFont);
    FTextFont->SetTargetDPI(MulDiv(AFont->TargetDPI(), PYXSceneHost().TextScalingFactor(), 100));
    FCurrentFont = FTextFont;
}

// The marks and header images are made from textures on first use. They must go whenever the
// textures or the scale may have changed, or the old pictures would stay on screen.
void TPYXPlaylistViewPainter::DropCaches()
{
    FreeAndNil(FMarks);
    FreeAndNil(FHeaderBackground[0]);
    FreeAndNil(FHeaderBackground[1]);
}

TRect TPYXPlaylistViewPainter::ContentOffsets() const { return Scale(Resources()->ContentOffsets()->Value()); }

TRect TPYXPlaylistViewPainter::DisplayAreaOffsets() const
{
    return Scale(Resources()->DisplayAreaOffsets()->Value());
}

TRect TPYXPlaylistViewPainter::HeaderIndents() const { return Scale(Resources()->HeaderIndents()->Value()); }

TRect TPYXPlaylistViewPainter::ItemIndents() const { return Scale(Resources()->ItemIndents()->Value()); }

Integer TPYXPlaylistViewPainter::ItemLine2Offset() const { return Scale(Resources()->ItemLine2Offset()); }

// The texture sizes here and below are taken as the texture reports them, without a further Scale,
// unlike the margins above.
TSize TPYXPlaylistViewPainter::ExpandButtonSize() const { return Resources()->HeaderExpandButtons()->FrameSize(); }

TSize TPYXPlaylistViewPainter::HeaderSwitchSize() const { return Resources()->HeaderSwitches()->FrameSize(); }

TSize TPYXPlaylistViewPainter::SwitchSize() const { return Resources()->ItemSwitches()->FrameSize(); }

TSize TPYXPlaylistViewPainter::MarksSize() const { return Resources()->ItemMarks()->FrameSize(); }

Integer TPYXPlaylistViewPainter::TextWidth(TPYXFont* AFont, const UnicodeString& AText)
{
    return AText.empty() ? 0 : AFont->MeasureTextExtent(AText).cx;
}

// Counts each digit at the width of the widest one and measures the rest as one string. "12:34" is
// four digit widths plus the width of ":". A column measured this way keeps its width while the
// digits in it change.
Integer TPYXPlaylistViewPainter::DigitWiseWidth(const UnicodeString& AText)
{
    Integer result = 0;
    UnicodeString others;
    for (char16_t c : AText)
        if (c >= u'0' && c <= u'9')
            result += FMaximalItemFontDigitSize;
        else
            others += c;
    return result + TextWidth(FMaximalItemFont, others);
}

// Takes the measures that all layouts build on, so it must run before rows are sized. The
// measuring font joins the styles and the largest height of the twelve first-line fonts, so
// columns measured with it suit rows in any state.
void TPYXPlaylistViewPainter::Calculate()
{
    DropCaches();
    TPYXPlaylistViewResourcesItemFonts* fonts = Resources()->ItemLine1Fonts();
    TFontStyles style;
    Integer height = 0;
    for (Integer i = 0; i < 12; ++i) {
        TPYXFont* font = fonts->GetFont(i);
        style |= font->Style();
        // Heights are compared by absolute value, because a font height may be negative, which in
        // Windows means character height without the leading. The sign of the winner is kept.
        if (std::abs(font->Height()) > std::abs(height))
            height = font->Height();
    }
    FMaximalItemFont->Assign(fonts->GetFont(4));
    FMaximalItemFont->SetStyle(style);
    FMaximalItemFont->SetHeight(height);
    // 96 DPI is scaled first by the view and then by the text scale. At 150 and 120 percent that
    // is 144 and then 173, rounded by MulDiv.
    FMaximalItemFont->SetTargetDPI(MulDiv(Scale(96), PYXSceneHost().TextScalingFactor(), 100));
    FMaximalItemFontDigitSize = 0;
    for (char16_t digit = u'0'; digit <= u'9'; ++digit)
        FMaximalItemFontDigitSize =
            std::max(FMaximalItemFontDigitSize, TextWidth(FMaximalItemFont, UnicodeString(1, digit)));
    UseFont(Resources()->HeaderFonts()->GetFont(0)); // scaled as headers draw it
    // The tallest of switch, expand button and a line of text decides, plus 2 scaled pixels. The
    // text is measured with the scaled copy chosen one line above, which must therefore come
    // first.
    FHeaderHeight =
        std::max({HeaderSwitchSize().cy, ExpandButtonSize().cy, FCurrentFont->MeasureTextExtent(u"Qq").cy}) + Scale(2);
    FNominalLineHeight = FMaximalItemFont->MeasureTextExtent(u"Qq").cy;
    // From skin version 300.5 on, a line is also at least as high as a rating mark. Older skins
    // keep the pure text height.
    if (PYXRunningSkinVersion.IsEqualOrNewer(300, 5))
        FNominalLineHeight = std::max(FNominalLineHeight, MarksSize().cy);
    // Lays out columns again but does not place rows. Callers whose change affects row heights
    // follow with a full refresh. Before the view is fully created this call does nothing.
    FView->Refresh(false);
}

Integer TPYXPlaylistViewPainter::HeaderGetSeparatorSize()
{
    TPYXTexture* texture = Resources()->HeaderBackground();
    // A skinned header reserves the bottom margin of its texture as the separator, while a header
    // without texture gets a band of 3 scaled pixels for the bar drawn by HeaderDrawBackground.
    return texture->Empty() ? Scale(3) : texture->Margins().Bottom;
}

TRect TPYXPlaylistViewPainter::ItemContentOffset(bool AGroupMode)
{
    // Adds the expand column on the side where the headers have their button. Outside group mode
    // the plain indents apply.
    TRect result = ItemIndents();
    if (AGroupMode) {
        const Integer e = FView->GroupViewInfo()->ExpandColumnWidth();
        if (Resources()->HeaderExpandButtonPosition() == ebpRight)
            result.Right += e;
        else
            result.Left += e;
    }
    return result;
}

void TPYXPlaylistViewPainter::DrawText(TCanvas* ACanvas, const TRect& R, const UnicodeString& AText, TAlignment AAlign,
                                       bool AEllipsis)
{
    // Needs a font chosen by one of the initialize methods before. Without one nothing is drawn.
    if (AText.empty() || IsEmptyRect(R) || !FCurrentFont)
        return;
    DrawSkinText(ACanvas->Handle(), R, AText, AEllipsis, taVerticalCenter, AAlign, FCurrentFont);
}

void TPYXPlaylistViewPainter::DrawBackground(TCanvas* ACanvas, const TRect& R)
{
    // The colour goes first and the texture over it, so a partly transparent texture shows the
    // colour through.
    const TAlphaColor color = Resources()->BackgroundColor()->Value();
    if (PlaylistColorDraws(color))
        FillRectGdip(ACanvas->Handle(), R, color);
    if (!Resources()->Background()->Empty())
        Resources()->Background()->Draw(ACanvas->Handle(), R, 0, 255);
}

void TPYXPlaylistViewPainter::DrawCoverGlass(TCanvas* ACanvas, const TRect& R)
{
    // A second frame of the background texture is laid over the finished rows, for shine or
    // borders. Skins with a single frame have none.
    if (Resources()->Background()->FrameCount() > 1)
        Resources()->Background()->Draw(ACanvas->Handle(), R, 1, 255);
}

void TPYXPlaylistViewPainter::DrawOverlay(TCanvas* ACanvas, const TRect& R)
{
    // With older skins the overlay needs a background texture to lie on. From version 400 the
    // colour alone decides.
    if (Resources()->Background()->Empty() && !PYXRunningSkinVersion.IsEqualOrNewer(400, 0))
        return;
    const TAlphaColor color = Resources()->OverlayColor()->Value();
    if (PlaylistColorDraws(color))
        FillRectGdip(ACanvas->Handle(), R, color);
}

void TPYXPlaylistViewPainter::DrawDropLine(TCanvas* ACanvas, const TRect& R, TPYXPlaylistViewDropItemPosition APosition)
{
    TRect line = R;
    // The line is 2 pixels high and lies inside the row, at its upper or lower edge, so the row's
    // bounds need no extra room. Any other position draws nothing.
    if (APosition == dipBefore)
        line.Bottom = line.Top + 2;
    else if (APosition == dipAfter)
        line.Top = line.Bottom - 2;
    else
        return;
    // Takes the colour of the normal entry font and sets the alpha byte to full, so the line shows
    // even if the font colour carries no alpha.
    FillRectGdip(ACanvas->Handle(), line, Resources()->ItemLine1Fonts()->GetFont(4)->Color() | 0xFF000000);
}

void TPYXPlaylistViewPainter::DrawFocusRect(TCanvas* ACanvas, const TRect& R)
{
    const TAlphaColor color = Resources()->FocusRectColor()->Value();
    if (PlaylistColorDraws(color))
        DrawDottedRect(ACanvas->Handle(), R, color);
}

void TPYXPlaylistViewPainter::HeaderDrawBackground(TCanvas* ACanvas, const TRect& R, bool AExpanded)
{
    TPYXTexture* texture = Resources()->HeaderBackground();
    if (!texture->Empty()) {
        // Frame 1 belongs to expanded groups and frame 0 to collapsed ones. Each state has its own
        // cached picture, since a list normally shows both at once.
        DrawCachedTexture(ACanvas->Handle(), R, texture, FHeaderBackground[AExpanded ? 1 : 0], AExpanded ? 1 : 0);
        return;
    }
    if (!AExpanded)
        return;
    // A thin bar in the middle of the separator band.
    const Integer band = HeaderGetSeparatorSize();
    const Integer bar = Scale(1);
    // At a scale of 1 the band is 3 and the bar 1 high. For a row ending at 27 the bar runs from
    // 27 - 3 + 1 = 25 to 26. Collapsed groups without a texture get no bar.
    TRect line{R.Left, R.Bottom - band + (band - bar) / 2, R.Right, 0};
    line.Bottom = line.Top + bar;
    FillRectGdip(ACanvas->Handle(), line, Resources()->HeaderFonts()->GetFont(0)->Color() | 0xFF000000);
}

void TPYXPlaylistViewPainter::HeaderDrawSelection(TCanvas* ACanvas, const TRect& R, TPYXPlaylistViewItemStates AState)
{
    const TAlphaColor color = Resources()->HeaderBackgroundColors()->GetColorFor(AState);
    if (PlaylistColorDraws(color))
        FillRectGdip(ACanvas->Handle(), R, color);
}

void TPYXPlaylistViewPainter::HeaderDrawExpandButton(TCanvas* ACanvas, const TRect& R, bool ASelected, bool AExpanded)
{
    TPYXTexture* texture = Resources()->HeaderExpandButtons();
    if (texture->Empty() || IsEmptyRect(R))
        return;
    // Frames 0 and 1 are collapsed and expanded. Skins from version 400 with more than two frames
    // have the same pair again for selected headers, at 2 and 3.
    Integer frame = AExpanded ? 1 : 0;
    if (PYXRunningSkinVersion.IsEqualOrNewer(400, 0) && ASelected && texture->FrameCount() > 2)
        frame += 2;
    texture->Draw(ACanvas->Handle(), R, frame, 255);
}

void TPYXPlaylistViewPainter::HeaderDrawSwitch(TCanvas* ACanvas, const TRect& R, bool ASelected,
                                               TORVOPlaylistSwitchState AState)
{
    TPYXTexture* texture = Resources()->HeaderSwitches();
    if (texture->Empty() || IsEmptyRect(R))
        return;
    // The switch state is used directly as the frame number, so the order of its values must match
    // the texture. A second set for selected headers begins three frames later, if the skin has
    // one.
    Integer frame = Integer(AState);
    if (PYXRunningSkinVersion.IsEqualOrNewer(400, 0) && ASelected && texture->FrameCount() > 3)
        frame += 3;
    texture->Draw(ACanvas->Handle(), R, frame, 255);
}

// The canvas is not used, as the font is kept in the painter. The hint controller depends on that
// when it calls this with a null canvas just to measure.
void TPYXPlaylistViewPainter::HeaderInitializeCanvas(TCanvas*, TPYXPlaylistViewItemStates AState)
{
    UseFont(Resources()->HeaderFonts()->GetActualFont(AState));
}

void TPYXPlaylistViewPainter::ItemDrawBackground(TCanvas* ACanvas, const TRect& R, bool AIsOdd,
                                                 TPYXPlaylistViewItemStates AState)
{
    const TAlphaColor color = Resources()->ItemBackgroundColors()->GetColorFor(AState, AIsOdd);
    if (PlaylistColorDraws(color))
        FillRectGdip(ACanvas->Handle(), R, color);
}

void TPYXPlaylistViewPainter::ItemDrawMark(TCanvas* ACanvas, const TRect& R, bool ASelected, bool AMarkIsAutoSet,
                                           Single AMark)
{
    TPYXTexture* texture = Resources()->ItemMarks();
    if (texture->Empty() || IsEmptyRect(R))
        return;
    // Created on first need and thrown away by DropCaches, so it always matches the current
    // texture.
    if (!FMarks) {
        FMarks = New<TKUBRatingStars>();
        FMarks->Intialize(texture);
    }
    // A texture with at least eight frames holds a second set of four for selected rows, starting
    // at 4. A selected row with a mark set automatically then uses frames 6, 4 and 7, an
    // unselected one 2, 0 and 3.
    const Integer o = ASelected && FMarks->Count() >= 8 ? 4 : 0;
    if (AMarkIsAutoSet)
        FMarks->Draw(ACanvas, R, AMark, o + 2, o, o + 3);
    else
        FMarks->Draw(ACanvas, R, AMark, o + 1, o, o);
}

void TPYXPlaylistViewPainter::ItemDrawSwitch(TCanvas* ACanvas, const TRect& R, bool ASelected, bool AChecked)
{
    TPYXTexture* texture = Resources()->ItemSwitches();
    if (texture->Empty() || IsEmptyRect(R))
        return;
    // Adds 2 for a selected row if the texture has more than three frames, and 1 if checked.
    // Selected and checked gives frame 3, or frame 1 with a smaller texture. No skin version is
    // asked here, unlike for the header buttons.
    const Integer frame = (ASelected && texture->FrameCount() > 3 ? 2 : 0) + (AChecked ? 1 : 0);
    texture->Draw(ACanvas->Handle(), R, frame, 255);
}

void TPYXPlaylistViewPainter::ItemInitializeCanvasForMainLine(TCanvas*, TPYXPlaylistViewItemStates AState)
{
    UseFont(Resources()->ItemLine1Fonts()->GetActualFont(AState));
}

void TPYXPlaylistViewPainter::ItemInitializeCanvasForSecondaryLine(TCanvas*, TPYXPlaylistViewItemStates AState)
{
    UseFont(Resources()->ItemLine2Fonts()->GetActualFont(AState));
}

// --- Row drawing ------------------------------------------------------------------------------

void TPYXPlaylistViewItemGroupViewInfo::Draw(TCanvas* ACanvas, TObject* AData, TPYXPlaylistViewItemStates AState)
{
    // The cast holds because RebuildViewItems pairs this layout with groups alone.
    auto* group = static_cast<TORVOPlaylistGroup*>(AData);
    TPYXPlaylistViewPainter* painter = Painter();
    painter->HeaderDrawBackground(ACanvas, TRect{0, 0, FSize.cx, FSize.cy}, group->Expanded());
    painter->HeaderDrawSelection(ACanvas, FocusRect(), AState);
    // Chooses the font before the counter is measured, since its width depends on the row's state.
    painter->HeaderInitializeCanvas(ACanvas, AState);
    TRect text = FTextRect;
    // The number of entries is shown together with the duration, so hiding the duration column, or
    // a total of zero, removes both.
    const Int64 duration = Settings()->ShowColumnDuration() ? group->Duration() : 0;
    if (duration > 0) {
        const UnicodeString counter =
            IntToStr(group->Links()->Count()) + u" / " + PlaylistDurationText(duration);
        const Integer width = painter->TextWidth(painter->CurrentFont(), counter);
        painter->DrawText(ACanvas, TRect{text.Right - width - painter->TextSpace(), text.Top, text.Right, text.Bottom},
                          counter, taRightJustify, false);
        // The title gives up the room taken by the counter and is shortened with an ellipsis if
        // needed. In a very narrow view nothing is left, and the test below then skips the title.
        text.Right -= width + painter->TextSpace();
    }
    if (!IsEmptyRect(text))
        painter->DrawText(ACanvas, text, group->Title(), taLeftJustify, true);
    const bool selected = AState.Contains(visSelected);
    painter->HeaderDrawExpandButton(ACanvas, FExpandButtonRect, selected, group->Expanded());
    painter->HeaderDrawSwitch(ACanvas, FSwitchRect, selected, group->SwitchStateEx());
}

void TPYXPlaylistViewItemViewInfo::Draw(TCanvas* ACanvas, TObject* AData, TPYXPlaylistViewItemStates AState)
{
    auto* item = static_cast<TORVOPlaylistItem*>(AData);
    TPYXPlaylistViewPainter* painter = Painter();
    // The stripe follows the row's place in the list, headers included, and not the number of the
    // entry.
    painter->ItemDrawBackground(ACanvas, FSelectionRect, FVisibleIndex % 2 == 1, AState);
    painter->ItemDrawSwitch(ACanvas, FSwitchRect, item->Selected(), item->IsActive());
    painter->ItemInitializeCanvasForMainLine(ACanvas, AState);
    if (!IsEmptyRect(FNumbersRect))
        painter->DrawText(ACanvas, FNumbersRect, IntToStr(item->PaintingIndex() + 1) + u".", taRightJustify, false);
    // Hidden columns have empty rectangles, so the layout alone decides what is drawn and the
    // settings are not asked again here.
    if (!IsEmptyRect(FDurationRect))
        painter->DrawText(ACanvas, FDurationRect, item->TimeColumnData(), taRightJustify, false);
    if (!IsEmptyRect(FQueueRect))
        if (TORVOPlaylistQueue* queue = FView->Queue())
            painter->DrawText(ACanvas, FQueueRect, queue->FormatMarker(item), taLeftJustify, false);
    if (!IsEmptyRect(FTextRect))
        painter->DrawText(ACanvas, FTextRect, item->MainLineText(), taLeftJustify, true);
    // Marks are left out for URLs, in agreement with HitTest, which does not report a mark there.
    if (!IsEmptyRect(FMarksRect) && !item->IsURL())
        painter->ItemDrawMark(ACanvas, FMarksRect, item->Selected(), item->MarkIsAutoSet(), item->Mark());
    // Changing to the second line's font must come after all first-line text, because both lines
    // share the painter's working font.
    if (!IsEmptyRect(FTextRect2)) {
        painter->ItemInitializeCanvasForSecondaryLine(ACanvas, AState);
        painter->DrawText(ACanvas, FTextRect2, item->SecondaryLineText(), taLeftJustify, true);
    }
}

// --- Hints -------------------------------------------------------------------------------------

TNUXHintWindow* TPYXPlaylistViewHintController::CreateHintWindow()
{
    auto* window = New<TPYXSkinHintWindow>(nullptr);
    // Copies the normal entry font and applies the text scale to the copy, so the hint text
    // matches the size of the rows.
    window->Font()->Assign(FView->Resources()->ItemLine1Fonts()->GetFont(4));
    PYXSceneHost().ApplyTextScalingFactor(window->Font());
    return window;
}

TCustomForm* TPYXPlaylistViewHintController::GetOwnerForm()
{
    // A view that has no container yet has no owner form either, and null is returned.
    TWinControl* container = FView->GetContainer();
    return container ? GetParentForm(container) : nullptr;
}

// Collects what Draw would show for the row: the texts, their rectangles and the method that
// selects the font. It has to be kept in step with the drawing code, or hints would appear for
// text that fits.
void TPYXPlaylistViewHintController::GetZone(TPYXPlaylistViewItem* AItem, TZoneInfo& AZone)
{
    AZone = TZoneInfo();
    // Turns the row's place into client coordinates. A row at 200 with the view scrolled to 150
    // and a top margin of 10 lies at 60. Just the top margin is added, as the left one is always
    // held at 0.
    AZone.Origin = TPoint{AItem->Place().X - FView->ViewPort().X, AItem->Place().Y - FView->ViewPort().Y};
    const TRect display = FView->Painter()->DisplayAreaOffsets();
    AZone.Origin.Y += display.Top;
    if (TORVOPlaylistItem* item = AItem->DataAsItem()) {
        TPYXPlaylistViewItemViewInfo* info = FView->ItemViewInfo();
        AZone.Text1 = item->MainLineText();
        AZone.Text1Rect = info->FTextRect;
        AZone.Text1InitProc = &TPYXPlaylistViewPainter::ItemInitializeCanvasForMainLine;
        if (FView->Settings()->ShowSecondaryLine()) {
            AZone.Text2 = item->SecondaryLineText();
            AZone.Text2Rect = info->FTextRect2;
            AZone.Text2InitProc = &TPYXPlaylistViewPainter::ItemInitializeCanvasForSecondaryLine;
        }
        return;
    }
    TORVOPlaylistGroup* group = AItem->DataAsGroup();
    AZone.Text1 = group->Title();
    const Int64 duration = FView->Settings()->ShowColumnDuration() ? group->Duration() : 0;
    // The counter shares the title's rectangle when drawn, so it belongs to the text that is
    // checked for fitting. A long title can thus get a hint because of the counter beside it.
    if (duration > 0)
        AZone.Text1 = Format(u"%s   %d / %s", {group->Title(), group->Links()->Count(), PlaylistDurationText(duration)});
    AZone.Text1Rect = FView->GroupViewInfo()->FTextRect;
    AZone.Text1InitProc = &TPYXPlaylistViewPainter::HeaderInitializeCanvas;
}

// Offers a hint when the pointer is over one of the texts and at least one of them is wider than
// its column. The data is reset first, so a result of false leaves it empty.
bool TPYXPlaylistViewHintController::CalculateHint(TPYXPlaylistViewItem* AItem, const TPoint& P, TNUXHintData& AData)
{
    AData.Reset();
    if (!AItem)
        return false;
    TZoneInfo zone;
    GetZone(AItem, zone);
    const TRect text1 = RectOffset(zone.Text1Rect, zone.Origin.X, zone.Origin.Y);
    const TRect text2 = RectOffset(zone.Text2Rect, zone.Origin.X, zone.Origin.Y);
    if (!((!zone.Text1.empty() && PlaylistPointIn(text1, P)) || (!zone.Text2.empty() && PlaylistPointIn(text2, P))))
        return false;
    TPYXPlaylistViewPainter* painter = FView->Painter();
    const TPYXPlaylistViewItemStates state = AItem->State();
    (painter->*zone.Text1InitProc)(nullptr, state);
    // The width is taken right after the font method has run, since that font is in use only until
    // the next one is chosen. The second text is measured just if the first one fits.
    bool needed = painter->TextWidth(painter->CurrentFont(), zone.Text1) > RectWidth(zone.Text1Rect);
    if (!needed && !zone.Text2.empty()) {
        (painter->*zone.Text2InitProc)(nullptr, state);
        needed = painter->TextWidth(painter->CurrentFont(), zone.Text2) > RectWidth(zone.Text2Rect);
    }
    if (!needed)
        return false;
    AData.AlignHorz = hwhaLeft;
    AData.AlignVert = hwvaOver;
    AData.DelayBeforeShow = Application ? Application->HintPause() : 0;
    AData.Text = zone.Text1;
    if (!zone.Text2.empty())
        AData.Text += u"\r\n" + zone.Text2;
    TRect bounds = AItem->Bounds();
    // The rectangle reaches from the start of the text to the right end of the row, over its full
    // height. The row's width serves as the right edge, as these values are relative to the row
    // until the origin is added.
    bounds = RectOffset(TRect{zone.Text1Rect.Left, 0, RectWidth(bounds), RectHeight(bounds)}, zone.Origin.X,
                        zone.Origin.Y);
    AData.ScreenBounds = FView->ClientToScreen(bounds);
    return true;
}

void TPYXPlaylistViewHintController::Update(TPYXPlaylistViewItem* AItem, const TPoint& P)
{
    TNUXHintData data;
    // While the pointer stays on the row that already owns the hint, its data is used again, so
    // small movements cause no new measuring and no change of the hint.
    if (AItem && AItem == HintOwner())
        data = HintData();
    else
        CalculateHint(AItem, P, data);
    TNUXHintController::Update(AItem, FView->ClientToScreen(P), data);
}

// --- Drag and drop ------------------------------------------------------------------------------

void TPYXPlaylistViewDragDropHelper::BeforeDestruction()
{
    // A drag that is still running has nobody to end it for.
    if (GPlaylistDragActive && FDraggedFrom) {
        // A set FDraggedFrom shows that this helper began the drag. Without clearing the shared
        // state here, CanDragSourceExecute would refuse every later drag in all playlist views.
        GPlaylistDragActive = false;
        GPlaylistDragSource = nullptr;
    }
    TNUXUnknownObject::BeforeDestruction();
}

TPYXPlaylistViewNavigator* TPYXPlaylistViewDragDropHelper::Navigator() const { return FPlaylist->Navigator(); }

TORVOPlaylistStorage* TPYXPlaylistViewDragDropHelper::Storage() const { return FPlaylist->Storage(); }

// For a header both pointers name the group. EntryCase and InternalMove recognise a dragged group
// by the two being equal. For an entry the group may be null.
void TPYXPlaylistViewDragDropHelper::BeginDrag(TPYXPlaylistViewItem* AViewItem)
{
    if (TORVOPlaylistItem* item = AViewItem->DataAsItem()) {
        FDragObject = item;
        FDragObjectGroup = item->Group();
    } else {
        FDragObject = FDragObjectGroup = AViewItem->DataAsGroup();
    }
    SetDragState(mpndsPressed);
}

// Every change of state forgets the drop target, and going back to none forgets the dragged object
// too. The step from pressed to dragging keeps the object, because the drop still needs it.
void TPYXPlaylistViewDragDropHelper::SetDragState(TPYXPlaylistViewNavigatorDragState AValue)
{
    if (FDragState == AValue)
        return;
    FDragState = AValue;
    ResetDropItemInfo();
    if (AValue == mpndsNone) {
        FDragObject = nullptr;
        FDragObjectGroup = nullptr;
    }
}

void TPYXPlaylistViewDragDropHelper::SetDropInfo(Integer AIndex, TObject* AObject,
                                                 TPYXPlaylistViewDropItemPosition APosition)
{
    // The pointer moves far more often than the target changes, so an unchanged place causes no
    // repaint.
    if (AIndex == FAbsoluteDropToIndex && APosition == FDropItemPosition)
        return;
    FDropItemPosition = APosition;
    FAbsoluteDropToIndex = AIndex;
    FDropHitObject = AObject;
    FPlaylist->Invalidate();
}

bool TPYXPlaylistViewDragDropHelper::CanDragSourceExecute() const
{
    // One drag at a time is allowed for all playlist views together, and it must follow a press on
    // a row of this one.
    return Storage() && !GPlaylistDragActive && FDragState == mpndsPressed;
}

void TPYXPlaylistViewDragDropHelper::DropSourceExecute()
{
    if (!CanDragSourceExecute())
        return;
    // The state changes before the source starts, so further mouse moves find it no longer pressed
    // and cannot start a second drag.
    SetDragState(mpndsDragging);
    TNUXStringList files;
    Storage()->GetFiles(&files, {gfoSelected});
    // The view may go while the drag thread runs; the drag then hears of
    // nobody instead of a freed helper.
    TComPtr<IUnknown> owner(static_cast<IUnknown*>(New<TNUXDropSourceOwnerProxy>(FPlaylist)));
    auto* source = New<TNUXDropSource>(owner.Get());
    // A move is not offered to the target. Removing entries afterwards is decided in DropSourceEnd
    // by the keys held at that time.
    source->SetAllowedActions({dsaCopy, dsaLink});
    if (FileManagerAssigned())
        FileManagerInstance()->PrepareDropSource(&files, source);
    source->ExecuteInThread();
}

void TPYXPlaylistViewDragDropHelper::DropSourceBegin()
{
    PlaylistControllerInstance()->SetActiveDragDropSource(static_cast<IORVOPlaylistStorageData*>(FPlaylist));
    GPlaylistDragSource = Storage();
    GPlaylistDragActive = true;
    // The entries that leave with a move are those dragged now, whatever the
    // selection is when the drag ends.
    FDraggedItems.clear();
    if (TORVOPlaylistStorage* storage = Storage())
        for (TORVOPlaylistItem* item : *storage->Items())
            if (item->Selected())
                FDraggedItems.push_back(item);
    // Remembers the playlist on its own, because the view may show another one by the time the
    // drag ends.
    FDraggedFrom = Storage();
    Navigator()->HintController()->Cancel();
}

// Sorts out three cases. A drag that was already cancelled may not drop. A drop on this view while
// it shows the source playlist is a reorder: the file drop is refused, so the files are not added
// a second time, and the entries are moved instead. A drop anywhere else is left allowed.
void TPYXPlaylistViewDragDropHelper::DropSourceDrop(bool& AAllowDrop)
{
    if (FDragState != mpndsDragging) {
        AAllowDrop = false;
    } else if (Navigator()->MouseAtTarget()) {
        if (Storage() != GPlaylistDragSource)
            return; // another view's playlist takes the files
        AAllowDrop = false;
        // The pointer is checked once more against the client area. The move changes the playlist
        // and its rows, so it is handed to the main thread.
        if (PlaylistPointIn(FPlaylist->ClientRect(), FPlaylist->ScreenToClient(Mouse.CursorPos())))
            TNUXMainThread::RunImmediately([this] { InternalMove(); });
    }
    SetDragState(mpndsNone);
}

// Holding Shift or Alt turns an accepted copy into a move, by deleting the dragged entries from
// their playlist. This needs a target that accepted the drop and a source that is still the
// playlist noted at the start.
void TPYXPlaylistViewDragDropHelper::DropSourceEnd(TNUXDropSourceActions AActions, TShiftState AShiftState)
{
    SetDragState(mpndsNone);
    if (!AActions.Empty() && (AShiftState.Contains(ssShift) || AShiftState.Contains(ssAlt)) && GPlaylistDragSource &&
        GPlaylistDragSource == FDraggedFrom) {
        // Only the dragged entries that are still in the playlist go.
        TORVOPlaylistStorage* source = GPlaylistDragSource;
        // Entries may have been deleted during the drag. They are looked up by address in the
        // current list, and just the found ones are used, so a pointer to a deleted entry is never
        // followed.
        std::vector<TORVOPlaylistItem*> gone;
        for (TORVOPlaylistItem* item : FDraggedItems)
            if (source->Items()->IndexOf(item) >= 0)
                gone.push_back(item);
        source->BeginUpdate();
        try {
            for (TORVOPlaylistItem* item : gone)
                source->DeleteItem(item, false);
        } catch (...) {
            source->EndUpdate();
            throw;
        }
        source->EndUpdate();
    }
    FDraggedItems.clear();
    FDraggedFrom = nullptr;
    GPlaylistDragActive = false;
    PlaylistControllerInstance()->SetActiveDragDropSource(nullptr);
    GPlaylistDragSource = nullptr;
}

// Turns an entry and a pointer position into an insertion index and the object that shows the drop
// line. It first picks before or after by the middle of the row, then drops places that would move
// nothing, then adapts the result to groups. ARow is the row the pointer is over, which can be the
// header of a collapsed group, or null if the entry has no row.
void TPYXPlaylistViewDragDropHelper::EntryCase(TORVOPlaylistItem* AEntry, TPYXPlaylistViewItem* ARow, const TPoint& P)
{
    if (AEntry == FDragObject) {
        ResetDropItemInfo();
        return;
    }
    TORVOPlaylistStorage* storage = Storage();
    // The index counts insertion places in the whole playlist: before entry 4 is 4, after entry 4
    // is 5.
    Integer index = AEntry->AbsoluteIndex();
    TObject* target = AEntry;
    TPYXPlaylistViewDropItemPosition position;
    const Integer rowHeight = ARow ? RectHeight(ARow->Bounds()) : 0;
    const Integer displayTop = FPlaylist->Painter()->DisplayAreaOffsets().Top;
    // The middle is computed in client coordinates, as P is. A row at 200, scrolled by 150, with a
    // top margin of 10 and a height of 20, has its middle at 70, so 70 still means before and 71
    // means after. Without a row the place is before the entry.
    if (!ARow || ARow->Place().Y - FPlaylist->ViewPort().Y + displayTop + rowHeight / 2 >= P.Y) {
        position = dipBefore;
    } else {
        position = dipAfter;
        ++index;
    }
    // Both neighbouring places leave the dragged entry where it is. For an entry at 5, after entry
    // 4 gives index 5 and before entry 6 gives index 6, and in both cases the lookup finds the
    // dragged entry. No drop line is shown then.
    if ((FDragObject && storage->GetItem(index) == FDragObject) ||
        (position == dipBefore && FDragObject && storage->GetItem(index - 1) == FDragObject)) {
        ResetDropItemInfo();
        return;
    }
    // With merged groups the entries of a group must stay together. A dragged group may therefore
    // land only next to a whole group, and a dragged entry only inside its own.
    if (GPlaylistDragActive && storage->Settings()->MergeGroups() && FDragObjectGroup) {
        TORVOPlaylistGroup* g = AEntry->Group();
        if (FDragObject == FDragObjectGroup && g) {
            const Integer draggedFirst = FDragObjectGroup->Links()->First()->AbsoluteIndex();
            // For an expanded group the half in which the entry lies decides. In a group of six,
            // the entries 0 to 2 mean before it and 3 to 5 after it. A group of one entry also
            // counts as before when it lies above the dragged group. For a collapsed group the
            // order of the two groups decides.
            const bool before = g->Expanded()
                                    ? ((g->Links()->Count() < 2 && index < draggedFirst) ||
                                       AEntry->IndexInGroup() < g->Links()->Count() / 2)
                                    : g->Index() < FDragObjectGroup->Index();
            if (before) {
                target = g;
                index = g->Links()->First()->AbsoluteIndex();
                position = dipBefore;
            } else {
                position = dipAfter;
                index = g->Links()->Last()->AbsoluteIndex() + 1;
                // The line goes below the last entry if that has a row, and otherwise below the
                // header of the collapsed group.
                target = g->Expanded() ? static_cast<TObject*>(g->Links()->Last()) : g;
            }
        } else if (g != FDragObjectGroup) {
            // Limits the place to the dragged entry's own group. For a group at 10 to 14, index 3
            // becomes 10, while index 20 becomes 15, shown after entry 14.
            index = std::max(FDragObjectGroup->Links()->First()->AbsoluteIndex(), index);
            target = storage->GetItem(index);
            const Integer last = FDragObjectGroup->Links()->Last()->AbsoluteIndex();
            if (last < index) {
                index = last + 1;
                target = FDragObjectGroup->Links()->Last();
                position = dipAfter;
            }
        }
    } else if (dynamic_cast<TORVOPlaylistItem*>(target) && FDragObjectGroup) {
        auto* entry = static_cast<TORVOPlaylistItem*>(target);
        if (position == dipBefore && entry->IsFirstInGroup() && entry->Group() &&
            entry->Group()->Name() != FDragObjectGroup->Name() && index > 0) {
            target = storage->GetItem(index - 1);
            position = dipAfter;
        } else if (position == dipAfter && entry->IsLastInGroup()) {
            TORVOPlaylistItem* next = storage->GetItem(index);
            if (next && next->Group() && next->Group()->Name() == FDragObjectGroup->Name()) {
                target = next;
                position = dipBefore;
            }
        }
    }
    SetDropInfo(index, target, position);
}

// Finds the entry that stands for the pointer position and passes it to EntryCase. Headers,
// entries and the empty space below the rows are told apart, and any other place clears the
// target.
void TPYXPlaylistViewDragDropHelper::CalculateDropToIndex(const TPoint& P)
{
    TPYXPlaylistViewItem* row = nullptr;
    const Integer code = FPlaylist->HitTest(P, row);
    // The range tests rely on the order of the hit codes: all header parts lie together, and so do
    // all entry parts.
    if (code >= pvhtGroup && code <= pvhtGroupSwitch) {
        TORVOPlaylistGroup* group = row->DataAsGroup();
        if (group->Links()->Count() == 0)
            return ResetDropItemInfo();
        // Above an expanded group a drop means its first entry. Under a filter that entry may have
        // no row, and EntryCase then gets null and takes the place before it.
        if (group->Expanded()) {
            TPYXPlaylistViewItem* first = nullptr;
            FPlaylist->ViewItems()->FindViewItem(group->Links()->First(), first);
            return EntryCase(group->Links()->First(), first, P);
        }
        // The upper half of a collapsed header stands for the start of the group and the lower
        // half for its end. EntryCase repeats the same sum for the middle, so both choices agree.
        const Integer middle = row->Place().Y - FPlaylist->ViewPort().Y +
                               FPlaylist->Painter()->DisplayAreaOffsets().Top + RectHeight(row->Bounds()) / 2;
        return EntryCase(P.Y > middle ? group->Links()->Last() : group->Links()->First(), row, P);
    }
    if (code >= pvhtItem && code <= pvhtItemSwitch)
        return EntryCase(row->DataAsItem(), row, P);
    TPYXPlaylistViewItemList* rows = FPlaylist->ViewItems();
    // Below the last row a drop appends. The last row may be a collapsed header, whose last entry
    // is then the one to follow.
    if (PlaylistPointIn(FPlaylist->ClientRect(), P) && rows->Count() > 0 &&
        FPlaylist->ClientToContent(P).Y > rows->Last()->Bounds().Bottom) {
        TPYXPlaylistViewItem* last = rows->Last();
        TORVOPlaylistItem* e = last->DataIsItem() ? last->DataAsItem() : last->DataAsGroup()->Links()->Last();
        if (!e)
            return ResetDropItemInfo();
        // A dragged entry of another group must not leave its group while groups are merged, so
        // EntryCase gets the chance to limit the place.
        if (GPlaylistDragActive && Storage()->Settings()->MergeGroups() && e->Group() != FDragObjectGroup)
            return EntryCase(e, last, P);
        if (e == FDragObject)
            return ResetDropItemInfo();
        return SetDropInfo(e->AbsoluteIndex() + 1, e, dipAfter);
    }
    ResetDropItemInfo();
}

bool TPYXPlaylistViewDragDropHelper::DropFiles(TNUXDropTarget* ATarget, TNUXStringList* AFiles, const TPoint& P)
{
    TORVOPlaylistStorage* storage = Storage();
    bool added = false;
    if (storage && AFiles && AFiles->Count() > 0) {
        bool allow = true;
        TPYXPlaylistViewDropToPosition position = dtpBottom;
        // An empty playlist has no places to choose from, so the event is not asked and the files
        // go to the end. Otherwise the handler may change the position or refuse the drop.
        if (storage->ItemsCount() > 0)
            FPlaylist->DoGetDropToIndex(ATarget, P, position, allow);
        if (allow) {
            Integer index = -1;
            switch (position) {
            case dtpTop: index = 0; break;
            // Uses the target found during the last DragOver, so the drop information may be
            // cleared only after this point. The negative indices below stand for the end of the
            // list and for a random order.
            case dtpCurrent: index = FAbsoluteDropToIndex; break;
            case dtpBottom: index = -1; break;
            case dtpRandomize: index = -2; break;
            }
            added = PlaylistControllerInstance()->AddFiles(AFiles, false, storage, index, true);
        }
    }
    ResetDropItemInfo();
    return added;
}

// Moves entries inside the shown playlist. What goes along depends on the drag: for a header all
// groups with a selected entry, with merged groups the selected entries of the dragged one's
// group, and otherwise the whole selection.
void TPYXPlaylistViewDragDropHelper::InternalMove()
{
    TORVOPlaylistStorage* storage = Storage();
    if (!storage || !storage->CanEdit() || FDropItemPosition == dipNone)
        return;
    std::unique_ptr<TORVOPlaylistItems, void (*)(TObject*)> list(New<TORVOPlaylistItems>(false), &Free);
    list->SetCapacity(128);
    if (FDragObject && FDragObject == FDragObjectGroup) {
        std::vector<TORVOPlaylistGroup*> groups;
        // Walking the playlist in its own order keeps the moved groups in that order as well. Each
        // group is noted once, however many of its entries are selected, and is later moved with
        // all its entries.
        for (TORVOPlaylistItem* item : *storage->Items())
            if (item->Selected() && item->Group() &&
                std::find(groups.begin(), groups.end(), item->Group()) == groups.end())
                groups.push_back(item->Group());
        for (TORVOPlaylistGroup* group : groups)
            list->Append(group->Links());
    } else if (storage->Settings()->MergeGroups()) {
        for (TORVOPlaylistItem* item : *storage->Items())
            if (item->Selected() && item->Group() == FDragObjectGroup)
                list->Add(item);
    } else {
        storage->GetSelection(list.get());
    }
    // The focus is kept aside during the move and put back on the failing path too.
    storage->StoreFocusState();
    try {
        // An empty list passes -1 as the place. A negative target means that no index was found,
        // and the entries go to the end.
        storage->MoveItems(list->Count() == 0   ? -1
                           : FAbsoluteDropToIndex < 0 ? storage->ItemsCount()
                                                      : FAbsoluteDropToIndex,
                           list.get());
    } catch (...) {
        storage->RestoreFocusState();
        throw;
    }
    storage->RestoreFocusState();
    SetDragState(mpndsNone);
}

// --- Navigator ------------------------------------------------------------------------------------

TPYXPlaylistViewNavigator::TPYXPlaylistViewNavigator(TPYXPlaylistView* AView)
    : TPYXPlaylistViewPersistent(AView), FDragDropHelper(New<TPYXPlaylistViewDragDropHelper>(AView)),
      FHintController(New<TPYXPlaylistViewHintController>(AView))
{
}

TPYXPlaylistViewNavigator::~TPYXPlaylistViewNavigator()
{
    Free(FHintController);
    Free(FDragDropHelper);
}

TORVOPlaylistQueue* TPYXPlaylistViewNavigator::Queue() const { return FView->Queue(); }

TORVOPlaylistStorage* TPYXPlaylistViewNavigator::Storage() const { return FView->Storage(); }

TPYXPlaylistViewItemList* TPYXPlaylistViewNavigator::ViewItems() const { return FView->ViewItems(); }

// Runs a body between BeginUpdate and EndUpdate of the storage, on failure as well. The calls
// nest, as SelectRange reaches SetFocus, which reaches FocusAndMark. The storage is fetched once,
// so the end goes to the one that was begun, and callers must have made sure that it is not null.
template <class F>
void TPYXPlaylistViewNavigator::Bracket(F&& ABody)
{
    TORVOPlaylistStorage* storage = Storage();
    storage->BeginUpdate();
    try {
        ABody();
    } catch (...) {
        storage->EndUpdate();
        throw;
    }
    storage->EndUpdate();
}

bool TPYXPlaylistViewNavigator::IsRow(TPYXPlaylistViewItem* AItem) const
{
    // By identity only: a row of an older list is never touched.
    return AItem && ViewItems()->IndexOf(AItem) >= 0;
}

// Forgets a focused row that has left the list before anybody can use it. Code that wants to read
// from the row should come through here and not use the field.
TPYXPlaylistViewItem* TPYXPlaylistViewNavigator::FocusedItem()
{
    if (FFocusedItem && !IsRow(FFocusedItem))
        FFocusedItem = nullptr;
    return FFocusedItem;
}

Integer TPYXPlaylistViewNavigator::FocusedItemIndex()
{
    TPYXPlaylistViewItem* item = FocusedItem();
    return item ? item->Index() : -1;
}

// Tells the storage about the new focus. The storage's notification comes back through
// StorageChanged, where SyncFocusedItem finds nothing to change, so there is no loop.
void TPYXPlaylistViewNavigator::DoSetFocusedItem(TPYXPlaylistViewItem* AItem, bool AMakeVisible)
{
    if (AItem == FFocusedItem)
        return;
    FFocusedItem = AItem;
    if (Storage())
        Storage()->SetFocusedObject(AItem ? AItem->Data() : nullptr);
    if (AItem && AMakeVisible)
        FView->MakeVisible(AItem, false);
}

// AMark is 0 to unselect the row, 1 to select it and 2 to toggle it. A null row takes the focus
// away and marks nothing.
void TPYXPlaylistViewNavigator::FocusAndMark(TPYXPlaylistViewItem* AItem, Integer AMark)
{
    if (!Storage())
        return;
    Bracket([&] {
        SetFocusedItem(AItem);
        // Reads the row back from the focus, since a row that has left the list meanwhile comes
        // out as null and is then not marked.
        if (TPYXPlaylistViewItem* focused = FocusedItem()) {
            if (AMark == 2)
                focused->SetSelected(!focused->Selected());
            else
                focused->SetSelected(AMark == 1);
        }
    });
    FView->Invalidate();
}

void TPYXPlaylistViewNavigator::SetFocus(TPYXPlaylistViewItem* AItem, TPYXPlaylistViewNavigatorSetFocusOptions AOptions)
{
    if (!Storage())
        return;
    // Dropping the selection first also clears the stored focus, because Select forgets a focused
    // row that is no longer selected. Setting the same row again therefore counts as a change and
    // reaches the storage.
    Bracket([&] {
        if (AOptions.Contains(nsfoDropPrevSeletion))
            Select(smUnselect);
        FocusAndMark(AItem, AOptions.Contains(nsfoSelectFocusedItem) ? 1 : 0);
    });
}

void TPYXPlaylistViewNavigator::Select(TNUXSelectionMode AMode)
{
    TORVOPlaylistStorage* storage = Storage();
    if (!storage)
        return;
    Bracket([&] {
        if (AMode == smUnselect) {
            // Clears the whole playlist, including entries the filter hides, while the other modes
            // work on the shown rows.
            storage->ClearSelection();
        } else {
            TPYXPlaylistViewItemList* rows = ViewItems();
            for (Integer i = 0; i < rows->Count(); ++i) {
                TPYXPlaylistViewItem* row = rows->Items(i);
                // An expanded header stands for entries that have rows of their own. Inverting
                // both would flip these entries twice, so the header is skipped. A collapsed
                // header is treated, as it is the only row its entries have.
                if (!row->DataIsItem() && row->DataAsGroup()->Expanded())
                    continue;
                row->SetSelected(AMode == smSelect ? true : !row->Selected());
            }
        }
        if (TPYXPlaylistViewItem* focused = FocusedItem(); focused && !focused->Selected())
            FFocusedItem = nullptr;
    });
}

// Selects all rows between two ends, which may come in either order. The focus goes to AItem,
// while AStart remains the fixed end, so a repeated call can grow or shrink the range. Without a
// fixed end nothing happens.
void TPYXPlaylistViewNavigator::SelectRange(TPYXPlaylistViewItem* AItem, TPYXPlaylistViewItem* AStart, bool ASelect,
                                            bool ADropPrevious)
{
    if (!Storage() || !AItem || !AStart)
        return;
    Bracket([&] {
        SetFocus(AItem, ADropPrevious ? TPYXPlaylistViewNavigatorSetFocusOptions{nsfoDropPrevSeletion}
                                      : TPYXPlaylistViewNavigatorSetFocusOptions{});
        const Integer a = AItem->Index(), b = AStart->Index();
        const Integer lo = std::min(a, b), hi = std::max(a, b);
        TPYXPlaylistViewItemList* rows = ViewItems();
        // Two passes are needed. Unselecting an expanded header unselects its whole group, so it
        // has to come before the entries in the range get their new state, or it would undo that.
        for (Integer i = lo; i <= hi; ++i)
            if (TPYXPlaylistViewItem* row = rows->GetItem(i); row && !row->DataIsItem() && row->DataAsGroup()->Expanded())
                row->SetSelected(false);
        for (Integer i = lo; i <= hi; ++i)
            if (TPYXPlaylistViewItem* row = rows->GetItem(i);
                row && (row->DataIsItem() || !row->DataAsGroup()->Expanded()))
                row->SetSelected(ASelect);
    });
}

void TPYXPlaylistViewNavigator::ClickSelect(TPYXPlaylistViewItem* AItem, TShiftState AShift)
{
    // A plain press on a selected row only moves the focus for now, so that several selected rows
    // can be dragged. MouseUp reduces the selection to the one row if no drag came of it.
    if (FFocusOnMouseUp)
        FocusAndMark(AItem, 1);
    else if (AShift.Contains(ssShift) && AItem && FMultiSelectionStartItem) {
        // Shift replaces the selection with the range. With Ctrl as well, the rest of the
        // selection stays and the range takes over the state of its starting row, so it can also
        // be used to unselect.
        const bool select = !AShift.Contains(ssCtrl) || FMultiSelectionStartItem->Selected();
        SelectRange(AItem, FMultiSelectionStartItem, select, !AShift.Contains(ssCtrl));
    } else if (AShift.Contains(ssCtrl) && AItem)
        FocusAndMark(AItem, 2);
    else
        SetFocus(AItem, {nsfoDropPrevSeletion, nsfoSelectFocusedItem});
}

void TPYXPlaylistViewNavigator::FocusItemByIndex(Integer AIndex, bool AExtend)
{
    if (!Storage() || GPlaylistDragActive)
        return;
    Bracket([&] {
        TPYXPlaylistViewItemList* rows = ViewItems();
        // Any index is brought into the list: with no focused row the index is -1, so Down gives 0
        // and Up gives -2, which also becomes 0. In an empty list the row is null, and a plain
        // move just clears the selection.
        TPYXPlaylistViewItem* row = rows->Count() > 0 ? rows->Items(std::clamp(AIndex, 0, rows->Count() - 1)) : nullptr;
        if (AExtend)
            SelectRange(row, FMultiSelectionStartItem, true, true);
        else
            SetFocus(row, {nsfoDropPrevSeletion, nsfoSelectFocusedItem});
    });
}

void TPYXPlaylistViewNavigator::KeyDown(Word& AKey, TShiftState AShift)
{
    const Integer focused = FocusedItemIndex();
    const bool extend = AShift.Contains(ssShift);
    const Integer page = FView->ContentViewInfo()->PageItemsCount();
    switch (AKey) {
    case VK_SHIFT:
        // The start of a range is fixed when Shift goes down, before any arrow key. Windows
        // repeats the message while the key is held, so an existing start must not be replaced.
        if (!FMultiSelectionStartItem)
            FMultiSelectionStartItem = FocusedItem();
        return;
    case VK_PRIOR: return FocusItemByIndex(focused - page, extend);
    case VK_NEXT: return FocusItemByIndex(focused + page, extend);
    case VK_END: return FocusItemByIndex(ViewItems()->Count() - 1, extend);
    case VK_HOME: return FocusItemByIndex(0, extend);
    case VK_UP: return FocusItemByIndex(focused - 1, extend);
    case VK_DOWN: return FocusItemByIndex(focused + 1, extend);
    case VK_LEFT:
        // Left goes from an entry to its header and then closes the group. Right does the reverse:
        // it opens a closed group and, on a second press, goes to its first shown entry.
        if (TPYXPlaylistViewItem* row = FocusedItem()) {
            if (TORVOPlaylistItem* item = row->DataAsItem()) {
                TPYXPlaylistViewItem* header;
                if (item->Group() && ViewItems()->FindViewItem(item->Group(), header))
                    SetFocus(header, {nsfoDropPrevSeletion, nsfoSelectFocusedItem});
            } else if (row->DataAsGroup()->Expanded())
                row->DataAsGroup()->SetExpanded(false);
        }
        return;
    case VK_RIGHT:
        if (TPYXPlaylistViewItem* row = FocusedItem(); row && !row->DataIsItem()) {
            TORVOPlaylistGroup* group = row->DataAsGroup();
            if (!group->Expanded())
                group->SetExpanded(true);
            else if (TPYXPlaylistViewItem* first; group->Links()->Count() > 0 &&
                                                 ViewItems()->FindViewItem(group->Links()->First(), first))
                SetFocus(first, {nsfoDropPrevSeletion, nsfoSelectFocusedItem});
        }
        return;
    case 'A':
        // Compares all three modifier keys, so that combinations of Ctrl and A with Shift or Alt
        // are not taken as select all.
        if ((AShift & TShiftState{ssShift, ssAlt, ssCtrl}) == TShiftState{ssCtrl})
            Select(smSelect);
        return;
    case VK_MULTIPLY: Select(smInvert); return;
    default: return;
    }
}

void TPYXPlaylistViewNavigator::KeyUp(Word, TShiftState AShift)
{
    // The next range starts from the row that has the focus when Shift is pressed again.
    if (!AShift.Contains(ssShift))
        FMultiSelectionStartItem = nullptr;
}

void TPYXPlaylistViewNavigator::MouseDown(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y)
{
    // Clears what an earlier press may have left behind, before the new press sets its own state.
    // The second press of a double click is marked with ssDouble and takes its own path, so it
    // neither selects nor starts a drag.
    FFocusOnMouseUp = false;
    FDragDropHelper->SetDragState(mpndsNone);
    FHintController->Cancel();
    if (!AShift.Contains(ssDouble)) {
        if (AButton == mbLeft)
            ProcessLeftButtonDown(AShift, X, Y);
        else if (AButton == mbRight)
            ProcessRightButtonDown(AShift, X, Y);
        else if (AButton == mbMiddle)
            ProcessMiddleButtonDown(AShift, X, Y);
    } else if (AButton == mbLeft)
        ProcessDblClick(AShift, X, Y);
    FView->Invalidate();
}

void TPYXPlaylistViewNavigator::ExpandButtonClick(TORVOPlaylistGroup* AGroup, TShiftState AShift)
{
    // With Alt all groups follow: they are brought into the state opposite to the current one of
    // the clicked group.
    if (AShift.Contains(ssAlt))
        AGroup->Owner()->CollapseExpandAll(!AGroup->Expanded());
    else
        AGroup->ToggleExpand();
}

void TPYXPlaylistViewNavigator::RatingClick(TPYXPlaylistViewItem* ARow, Integer X)
{
    const TRect marks = FView->ItemViewInfo()->FMarksRect;
    // The column may be hidden, and the width is used as a divisor below.
    if (RectWidth(marks) <= 0)
        return;
    const Integer left = ARow->Place().X - FView->ViewPort().X;
    // Makes a value from the position within the marks. With marks 100 wide, a click at 50 gives
    // 2.7, and one at the right end comes close to 5.4, somewhat above five so that the last mark
    // is easy to reach. Positions left of the marks count as 0.
    ARow->DataAsItem()->SetMark(Single(std::max(0, X - left - marks.Left) * 5.4 / RectWidth(marks)));
}

void TPYXPlaylistViewNavigator::ProcessLeftButtonDown(TShiftState AShift, Integer X, Integer Y)
{
    TPYXPlaylistViewItem* row = nullptr;
    const Integer code = FView->HitTest(TPoint{X, Y}, row);
    FMouseDownHitObject = row;
    switch (code) {
    case pvhtGroup:
    case pvhtItem: {
        // Has to be set before ClickSelect, which reads it. Any modifier key means that the
        // selection is to change at once.
        FFocusOnMouseUp = ((AShift & TShiftState{ssShift, ssAlt, ssCtrl})).Empty() && row->Selected();
        const TPoint viewPort = FView->ViewPort();
        ClickSelect(row, AShift);
        // Selecting can scroll the row into view or rebuild the rows. In either case the pointer
        // may no longer be over the pressed row, and a drag would begin with the wrong one, so
        // none is prepared.
        if (FView->ViewPort() == viewPort && IsRow(row))
            FDragDropHelper->BeginDrag(row);
        break;
    }
    case pvhtGroupExpandButton: ExpandButtonClick(row->DataAsGroup(), AShift); break;
    case pvhtGroupSwitch: row->DataAsGroup()->ToggleSwitch(); break;
    case pvhtItemMark: RatingClick(row, X); break;
    case pvhtItemSwitch: row->DataAsItem()->ToggleSwitch(); break;
    // A click into empty space removes both selection and focus.
    default: ClickSelect(nullptr, {}); break;
    }
}

void TPYXPlaylistViewNavigator::ProcessRightButtonDown(TShiftState AShift, Integer X, Integer Y)
{
    TPYXPlaylistViewItem* row = nullptr;
    const Integer code = FView->HitTest(TPoint{X, Y}, row);
    FMouseDownHitObject = row;
    if (code == pvhtGroup || code == pvhtItem) {
        // A right click on a selected row leaves the whole selection in place. MouseUp reduces it
        // for the left button alone, so a menu can act on all selected entries.
        FFocusOnMouseUp = ((AShift & TShiftState{ssShift, ssAlt, ssCtrl})).Empty() && row->Selected();
        ClickSelect(row, AShift);
    }
}

void TPYXPlaylistViewNavigator::ProcessMiddleButtonDown(TShiftState AShift, Integer X, Integer Y)
{
    TORVOPlaylistStorage* storage = Storage();
    TORVOPlaylistQueue* queue = Queue();
    if (!storage || !queue)
        return;
    TPYXPlaylistViewItem* row = nullptr;
    const Integer code = FView->HitTest(TPoint{X, Y}, row);
    std::vector<TORVOPlaylistItem*> list;
    // A header queues all its entries without touching the selection. An entry is first selected
    // according to the usual rules, and then the whole selection is queued in playlist order.
    if (code == pvhtGroup) {
        for (TORVOPlaylistItem* item : *row->DataAsGroup()->Links())
            list.push_back(item);
    } else if (code == pvhtItem) {
        FFocusOnMouseUp = row->Selected();
        ClickSelect(row, AShift);
        for (TORVOPlaylistItem* item : *storage->Items())
            if (item->Selected())
                list.push_back(item);
    } else
        return;
    // Alt takes the entries out of the queue instead of adding them.
    if (AShift.Contains(ssAlt))
        queue->Delete(list, true);
    else
        queue->Add(list, false);
}

void TPYXPlaylistViewNavigator::ProcessDblClick(TShiftState AShift, Integer X, Integer Y)
{
    TPYXPlaylistViewItem* row = nullptr;
    switch (FView->HitTest(TPoint{X, Y}, row)) {
    case pvhtGroup: row->DataAsGroup()->ToggleExpand(); break;
    case pvhtGroupExpandButton: ExpandButtonClick(row->DataAsGroup(), AShift); break;
    case pvhtGroupSwitch:
        // A fast second click on a switch arrives as a double click and must still toggle. It goes
        // to the row of the first press, which is checked again because that click may have caused
        // new rows.
        if (FMouseDownHitObject && IsRow(FMouseDownHitObject) && !FMouseDownHitObject->DataIsItem())
            FMouseDownHitObject->DataAsGroup()->ToggleSwitch();
        break;
    case pvhtItem: FView->DoItemDblClick(); break;
    case pvhtItemSwitch:
        if (FMouseDownHitObject && IsRow(FMouseDownHitObject) && FMouseDownHitObject->DataIsItem())
            FMouseDownHitObject->DataAsItem()->ToggleSwitch();
        break;
    default: break;
    }
}

void TPYXPlaylistViewNavigator::MouseUp(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y)
{
    if (FDragDropHelper->DragState() != mpndsDragging && AButton == mbLeft) {
        if (FFocusOnMouseUp) {
            // Carries out the selection that ClickSelect put off. After a drag has begun this is
            // skipped, and the dragged rows stay selected.
            SetFocus(FocusedItem(), {nsfoDropPrevSeletion, nsfoSelectFocusedItem});
            FFocusOnMouseUp = false;
        }
        TPYXPlaylistViewItem* row = nullptr;
        // A click with Alt asks for information about the entry, if the button is released on the
        // same row where it was pressed.
        if (FView->HitTest(TPoint{X, Y}, row) == pvhtItem && row == FMouseDownHitObject && AShift.Contains(ssAlt))
            FView->DoShowInfo(row->DataAsItem());
    }
    FDragDropHelper->SetDragState(mpndsNone);
}

void TPYXPlaylistViewNavigator::MouseMove(TShiftState AShift, Integer X, Integer Y)
{
    TPYXPlaylistViewItem* row = nullptr;
    const Integer code = FView->HitTest(TPoint{X, Y}, row);
    const bool hand =
        code == pvhtGroupExpandButton || code == pvhtGroupSwitch || code == pvhtItemMark || code == pvhtItemSwitch;
    FView->SetCursor(hand ? crHandPoint : crDefault);
    // A drag begins when the pointer leaves the pressed row with the left button held, not after a
    // fixed distance. Small movements within the row remain a click.
    if (FDragDropHelper->DragState() == mpndsPressed && AShift.Contains(ssLeft) && !GPlaylistDragActive &&
        (!row || row->Data() != FDragDropHelper->DragObject()))
        FDragDropHelper->DropSourceExecute();
    // Hints would be in the way during a press or drag, and the buttons, switches and marks have
    // no text to show.
    if (FDragDropHelper->DragState() != mpndsNone || (code != pvhtGroup && code != pvhtItem))
        FHintController->Cancel();
    else
        FHintController->Update(row, TPoint{X, Y});
}

void TPYXPlaylistViewNavigator::MouseLeave() { FHintController->Cancel(); }

void TPYXPlaylistViewNavigator::MouseWheel(bool AForward, TShiftState AShift)
{
    TPYXPlaylistViewContentViewInfo* info = FView->ContentViewInfo();
    // One wheel line is one row. If 14 pixels are left of the first visible row and the system
    // asks for three lines, the view scrolls by 42, that is, by three times the first step.
    const Integer offset = AForward ? info->LineDownOffset() : -info->LineUpOffset();
    ViewPortScroll(0, offset * TNUXMouseWheel::GetScrollLines(AShift));
}

void TPYXPlaylistViewNavigator::Gesture(const TGestureEventInfo& AEventInfo)
{
    if (AEventInfo.GestureID != igiPan)
        return;
    // The start of a pan sets the reference point, so the first difference is zero and the list
    // does not jump. Moving the finger from 300 up to 280 scrolls down by 20.
    if (AEventInfo.Flags.Contains(gfBegin))
        FTapLocation = AEventInfo.Location;
    ViewPortScroll(0, FTapLocation.Y - AEventInfo.Location.Y);
    FTapLocation = AEventInfo.Location;
}

// Limits are not checked here. SetViewPort cuts the result to the valid range, so callers may pass
// steps of any size.
void TPYXPlaylistViewNavigator::ViewPortScroll(Integer DX, Integer DY)
{
    FView->SetViewPort(TPoint{FView->ViewPort().X + DX, FView->ViewPort().Y + DY});
}

void TPYXPlaylistViewNavigator::ViewPortSet(Integer X, Integer Y) { FView->SetViewPort(TPoint{X, Y}); }

// Takes over the storage's focus without writing it back. The result tells whether the row
// changed, and StorageChanged scrolls to it in that case.
bool TPYXPlaylistViewNavigator::SyncFocusedItem()
{
    TPYXPlaylistViewItem* row = nullptr;
    if (Storage() && Storage()->FocusedObject())
        ViewItems()->FindViewItem(Storage()->FocusedObject(), row);
    if (row == FocusedItem())
        return false;
    FFocusedItem = row;
    return true;
}

// Must run before the rows are cleared. The data objects behind focus and range start are noted,
// and all row pointers are set to null, so none is left pointing at a row that is gone.
void TPYXPlaylistViewNavigator::SaveFocus()
{
    FSavedFocus = FocusedItem() ? FFocusedItem->Data() : nullptr;
    FSavedAnchor = FMultiSelectionStartItem && IsRow(FMultiSelectionStartItem) ? FMultiSelectionStartItem->Data()
                                                                               : nullptr;
    FFocusedItem = nullptr;
    FMouseDownHitObject = nullptr;
    FMultiSelectionStartItem = nullptr;
}

void TPYXPlaylistViewNavigator::RestoreFocus()
{
    TPYXPlaylistViewItem* row = nullptr;
    // Looks for the noted objects among the new rows. An object without a row, for example in a
    // group that was just collapsed, gives null, and the focus then falls back to the object the
    // storage names.
    if (FSavedAnchor)
        ViewItems()->FindViewItem(FSavedAnchor, FMultiSelectionStartItem);
    if (!(FSavedFocus && ViewItems()->FindViewItem(FSavedFocus, row)) && Storage() && Storage()->FocusedObject())
        ViewItems()->FindViewItem(Storage()->FocusedObject(), row);
    FSavedFocus = FSavedAnchor = nullptr;
    // Only the row: the playlist's focus stays as it is.
    FFocusedItem = row;
}

// For the drop target, content means the client coordinates of the view. Scrolling is not included
// here and is added later, in HitTest.
TPoint TPYXPlaylistViewNavigator::ContentToScreen(const TPoint& P) { return FView->ClientToScreen(P); }

TPoint TPYXPlaylistViewNavigator::ScreenToContent(const TPoint& P) { return FView->ScreenToClient(P); }

void TPYXPlaylistViewNavigator::DragLeave(TNUXDropTarget*)
{
    FMouseAtTarget = false;
    FDragDropHelper->ResetDropItemInfo();
}

void TPYXPlaylistViewNavigator::DragOver(TNUXDropTarget*, TShiftState, bool& AAccept, TNUXDropAction&, const TPoint& P)
{
    // A playlist that cannot be edited refuses the drop, and no target is calculated for it.
    AAccept = Storage() && Storage()->CanEdit();
    if (AAccept)
        FDragDropHelper->CalculateDropToIndex(P);
}

void TPYXPlaylistViewNavigator::DragDrop(TNUXDropTarget* ASource, const TPoint& P)
{
    TNUXStringList* files = nullptr;
    if (Storage() && ASource && ASource->GetFiles(files) && files) {
        FDragDropHelper->DropFiles(ASource, files, P);
        // The list received from the drop target is freed here, after DropFiles has used it.
        Free(files);
    }
    FDragDropHelper->ResetDropItemInfo();
}

// --- The view ---------------------------------------------------------------------------------------

TPYXPlaylistView::TPYXPlaylistView(TComponent* AOwner) : TPYXControl(AOwner)
{
    FViewSettings = New<TORVOPlaylistViewerSettings>();
    FViewSettings->Assign(PlaylistCommonSettings()->Viewer());
    FViewSettings->OnChanged = TNotifyEvent(this, &TPYXPlaylistView::ViewSettingsChanged);
    FContentViewInfo = New<TPYXPlaylistViewContentViewInfo>(this);
    FNavigator = New<TPYXPlaylistViewNavigator>(this);
    FViewItems = New<TPYXPlaylistViewItemList>(this);
    FSearchStringMask = New<TNUXSearchString>();
    FGroupViewInfo = CreateGroupViewInfo();
    FItemViewInfo = CreateItemViewInfo();
    // The resources must come before the painter, whose first calculation reads them. They report
    // a change while there is no painter yet, which DoChanged allows for.
    FResources = CreateResources();
    FPainter = CreatePainter();
    FPainter->Calculate();
    // Registering comes last, so no notification can arrive while parts are still null.
    PlaylistControllerInstance()->ListenerAdd(static_cast<IORVOPlaylistControllerListener*>(this));
}

TPYXPlaylistView::~TPYXPlaylistView()
{
    Free(FViewSettings);
    Free(FContentViewInfo);
    Free(FItemViewInfo);
    Free(FGroupViewInfo);
    Free(FSearchStringMask);
    Free(FResources);
    Free(FPainter);
    Free(FViewItems);
    Free(FNavigator);
}

void TPYXPlaylistView::AfterConstruction()
{
    TPYXControl::AfterConstruction();
    // Refresh does nothing until this is set, so it must come before the storage is attached. The
    // call below then brings playing entry and queue up to date. Its storage part finds nothing
    // new.
    FCreated = true;
    SetStorage(PlaylistControllerInstance()->ActiveStorage());
    ControllerChanged({pccActiveStorage, pccQueue, pccPlayingItem});
}

void TPYXPlaylistView::BeforeDestruction()
{
    // Stops Refresh before the parts go. Listeners are taken off here and not in the destructor,
    // while the whole object still exists.
    FDestroying = true;
    PlaylistControllerInstance()->ListenerRemove(static_cast<IORVOPlaylistControllerListener*>(this));
    if (PlaylistControllerInstance()->ActiveDragDropSource() == static_cast<IORVOPlaylistStorageData*>(this))
        PlaylistControllerInstance()->SetActiveDragDropSource(nullptr);
    DetachStorage();
    // Cleared directly, as SetStorage would clear and rebuild rows that are about to be freed
    // anyway.
    FStorage = nullptr;
    TPYXControl::BeforeDestruction();
}

HRESULT TPYXPlaylistView::QueryInterface(const TGUID& AIID, void** AObj)
{
    // A drag names the view as its owner; the helper runs its operations.
    if (AIID == INUXDropSourceOperation::IID && FNavigator)
        return FNavigator->DragDropHelper()->QueryInterface(AIID, AObj);
    return TPYXControl::QueryInterface(AIID, AObj);
}

TPYXPlaylistViewItemGroupViewInfo* TPYXPlaylistView::CreateGroupViewInfo()
{
    return New<TPYXPlaylistViewItemGroupViewInfo>(this);
}

TPYXPlaylistViewItemViewInfo* TPYXPlaylistView::CreateItemViewInfo() { return New<TPYXPlaylistViewItemViewInfo>(this); }

TPYXPlaylistViewPainter* TPYXPlaylistView::CreatePainter() { return New<TPYXPlaylistViewPainter>(this); }

TPYXPlaylistViewResources* TPYXPlaylistView::CreateResources() { return New<TPYXPlaylistViewResources>(this); }

TORVOPlaylistSettings* TPYXPlaylistView::Settings() const
{
    // Never depends on a shown playlist: without one, the common settings apply, so the layouts
    // can always be calculated.
    return FStorage ? FStorage->Settings() : static_cast<TORVOPlaylistSettings*>(PlaylistCommonSettings());
}

TORVOPlaylistQueue* TPYXPlaylistView::Queue() const { return PlaylistControllerInstance()->Queue(); }

bool TPYXPlaylistView::IsFocused() const
{
    return SkinEngineController()->FocusedItem() == static_cast<const TPYXCustomVisualItem*>(this);
}

void TPYXPlaylistView::TakeFocus() { SkinEngineController()->SetFocusedItem(this); }

void TPYXPlaylistView::FocusChanged()
{
    TPYXControl::FocusChanged();
    Invalidate();
}

TRect TPYXPlaylistView::DisplayArea() const
{
    return RectShrinkByMargins(ClientRect(), FPainter ? FPainter->DisplayAreaOffsets() : TRect{});
}

// Goes from the visible area to the scrolled list: a point at 60, with the view scrolled to 150
// and a top margin of 10, is 200 in the content. Row bounds are all in these coordinates.
TPoint TPYXPlaylistView::ClientToContent(const TPoint& P) const
{
    const TRect display = FPainter->DisplayAreaOffsets();
    return TPoint{P.X + FViewPort.X - display.Left, P.Y + FViewPort.Y - display.Top};
}

TRect TPYXPlaylistView::ClientToContent(const TRect& R) const
{
    const TPoint a = ClientToContent(TPoint{R.Left, R.Top}), b = ClientToContent(TPoint{R.Right, R.Bottom});
    return TRect{a.X, a.Y, b.X, b.Y};
}

Integer TPYXPlaylistView::GetRowHeight(bool AGroupHeader) const
{
    return AGroupHeader ? FGroupViewInfo->FSize.cy : FItemViewInfo->FSize.cy;
}

TORVOPlaylistStorageContentInfo TPYXPlaylistView::ContentInfoForDisplaying() const
{
    // A single selected entry is not enough, and the totals of the playlist are returned until at
    // least two are selected.
    if (FViewSettings->ShowInfoAboutSelected() && FContentInfo.Selected.Count > 1)
        return FContentInfo.Selected;
    return FContentInfo.Total;
}

TORVOPlaylistGroup* TPYXPlaylistView::FocusedGroup()
{
    TPYXPlaylistViewItem* row = FNavigator->FocusedItem();
    return row ? row->DataAsGroup() : nullptr;
}

void TPYXPlaylistView::SetParentBackground(bool AValue)
{
    if (FParentBackground == AValue)
        return;
    FParentBackground = AValue;
    Invalidate();
}

bool TPYXPlaylistView::GetSelection(TORVOPlaylistItems*& AList)
{
    AList = nullptr;
    if (!FStorage)
        return false;
    AList = FStorage->GetSelection();
    return true;
}

// The visible range goes first, because the entry layout takes the width of its number column from
// the largest visible number.
void TPYXPlaylistView::Calculate(TPYXPlaylistViewCalculationStages AStages)
{
    FContentViewInfo->Calculate();
    FGroupViewInfo->Calculate(AStages);
    FItemViewInfo->Calculate(AStages);
}

// Gives the texts of an entry to the search mask one after another. EndComparing must be called
// even after an exception, to close what BeginComparing opened, and its result tells whether the
// entry matches.
bool TPYXPlaylistView::MatchesSearch(TORVOPlaylistItem* AItem, bool AMatchNumbers)
{
    TNUXSearchString* mask = FSearchStringMask;
    mask->BeginComparing();
    try {
        mask->AddToCompare(AItem->FileName());
        mask->AddToCompare(AItem->MainLineText());
        mask->AddToCompare(AItem->SecondaryLineText());
        // The group name counts for the first entry of the group alone, so a search for the name
        // finds that entry and not the entire group.
        if (AItem->Group() && AItem->IsFirstInGroup())
            mask->AddToCompare(AItem->Group()->Name());
        if (AMatchNumbers)
            mask->AddToCompare(IntToStr(AItem->AbsoluteIndex() + 1));
    } catch (...) {
        mask->EndComparing();
        throw;
    }
    return mask->EndComparing();
}

void TPYXPlaylistView::ClearViewItems()
{
    FNavigator->SaveFocus();
    FViewItems->Clear();
    // Runs again on the empty list, so the first and last visible rows become null and do not
    // point at rows that were just removed.
    FContentViewInfo->Calculate();
}

// Places the rows one below the other. With a top offset of 4, headers of 27 and entries of 22, a
// group starts with rows at 4, 31 and 53. Both heights must have been calculated before.
// ClearViewItems must have run as well, since rows are just added here and the focus it saved is
// restored at the end.
void TPYXPlaylistView::RebuildViewItems()
{
    ++FRebuildCount;
    if (FStorage) {
        const TRect offsets = FPainter->ContentOffsets();
        TPoint place{offsets.Left, offsets.Top};
        const bool filtered = !FSearchStringMask->Empty();
        const UnicodeString search = FSearchStringMask->Value();
        // If the search text is a number, entries are also found by their number in the playlist.
        // The value -1 marks text that is no number.
        const bool numbers = filtered && StrToIntDef(Trim(search), -1) != -1;
        TORVOPlaylistGroup* previous = nullptr;
        for (TORVOPlaylistItem* item : *FStorage->Items()) {
            if (filtered && !MatchesSearch(item, numbers))
                continue;
            TORVOPlaylistGroup* group = item->Group();
            // A header is added when the group differs from that of the previous shown entry.
            // Under a filter, a group without any match gets no header, and a group whose entries
            // are not adjacent gets several.
            if (group && group != previous) {
                FViewItems->Add(place, group, FGroupViewInfo);
                place.Y += FGroupViewInfo->FSize.cy;
            }
            // While filtering, matches in collapsed groups are shown as well, as they would
            // otherwise not be found.
            if (!group || group->Expanded() || filtered) {
                FViewItems->Add(place, item, FItemViewInfo);
                place.Y += FItemViewInfo->FSize.cy;
            }
            previous = group;
        }
    }
    FNavigator->RestoreFocus();
}

// A full refresh makes new rows, a plain one just calculates sizes and columns again. Sizes must
// precede the rebuild, which uses them for the places, and the column layout must follow it, as it
// depends on the rows in view.
void TPYXPlaylistView::Refresh(bool AFullRefresh)
{
    if (!FCreated || FDestroying || !FPainter)
        return;
    FNavigator->HintController()->Cancel();
    if (AFullRefresh) {
        ClearViewItems();
        Calculate({vcsSizes});
        RebuildViewItems();
    }
    Calculate({vcsSizes, vcsLayout});
    DoViewPortChanged();
    Invalidate();
}

void TPYXPlaylistView::DoViewPortChanged()
{
    // SetViewPort ends in Refresh, which comes back here, and the flag stops the circle at the
    // second round. Setting the current position again matters because the list may have become
    // shorter, and the old position would then lie behind its end.
    if (!FInViewPortChange) {
        FInViewPortChange = true;
        try {
            SetViewPort(FViewPort);
        } catch (...) {
            FInViewPortChange = false;
            throw;
        }
        FInViewPortChange = false;
    }
    Calculate({vcsLayout});
}

void TPYXPlaylistView::GetScrollInfo(Integer& AMax, Integer& AMin, Integer& APage, Integer& APosition)
{
    // The full height is the bottom of the last row plus the lower content margin, and 0 for an
    // empty list. Together with the page height it limits the scroll position.
    AMax = FViewItems->Count() > 0 ? FViewItems->Last()->Bounds().Bottom + FPainter->ContentOffsets().Bottom : 0;
    AMin = 0;
    APage = RectHeight(DisplayArea());
    APosition = FViewPort.Y;
}

void TPYXPlaylistView::SetViewPort(const TPoint& P)
{
    Integer max, min, page, position;
    GetScrollInfo(max, min, page, position);
    // With a height of 500 and a page of 200, a wish for 400 becomes 300. If all rows fit, the
    // difference is negative and the outer max gives 0. The horizontal position is always 0.
    const TPoint clamped{0, std::max(min, std::min(max - page, P.Y))};
    if (clamped == FViewPort)
        return;
    FViewPort = clamped;
    Refresh(false);
}

void TPYXPlaylistView::MakeVisible(TPYXPlaylistViewItem* AItem, bool AFearBorders)
{
    if (!AItem)
        return;
    TRect area = ClientToContent(DisplayArea());
    // Keeps one entry height free at both edges, so the neighbours of the row can be seen too. For
    // a row at 500 to 522, an area of 200 to 400 and entries of 22, the view scrolls by 122
    // without this margin and by 144 with it.
    if (AFearBorders) {
        area.Top += FItemViewInfo->FSize.cy;
        area.Bottom -= FItemViewInfo->FSize.cy;
    }
    const TRect bounds = AItem->Bounds();
    if (bounds.Top < area.Top)
        FNavigator->ViewPortScroll(0, bounds.Top - area.Top);
    else if (bounds.Bottom > area.Bottom)
        FNavigator->ViewPortScroll(0, bounds.Bottom - area.Bottom);
}

void TPYXPlaylistView::MakeTop(TPYXPlaylistViewItem* AItem)
{
    if (!AItem)
        return;
    FNavigator->ViewPortScroll(0, AItem->Bounds().Top - ClientToContent(DisplayArea()).Top);
}

Integer TPYXPlaylistView::HitTest(const TPoint& P, TPYXPlaylistViewItem*& AItem)
{
    AItem = nullptr;
    if (!PlaylistPointIn(ClientRect(), P))
        return pvhtNone;
    return FViewItems->HitTest(ClientToContent(P), AItem);
}

void TPYXPlaylistView::SelectAll() { FNavigator->Select(smSelect); }

void TPYXPlaylistView::SelectNone() { FNavigator->Select(smUnselect); }

// The position is kept in the playlist, so each one comes back where it was left, even in another
// view.
void TPYXPlaylistView::SaveViewPort()
{
    if (!FStorage)
        return;
    FStorage->ViewerViewPort = FViewPort;
    FStorage->ViewerViewPortAssigned = true;
}

void TPYXPlaylistView::RestoreViewPort()
{
    if (!FStorage)
        return;
    if (FStorage->ViewerViewPortAssigned) {
        SetViewPort(FStorage->ViewerViewPort);
        return;
    }
    // A playlist shown for the first time starts at its playing entry, if that has a row, and
    // otherwise at the top.
    TPYXPlaylistViewItem* row = nullptr;
    if (TORVOPlaylistItem* playing = FStorage->PlayingItem(); playing && FViewItems->FindViewItem(playing, row))
        MakeVisible(row, true);
    else
        SetViewPort(TPoint{});
}

void TPYXPlaylistView::DetachStorage()
{
    if (!FStorage)
        return;
    // The position has to be saved before the change, while FStorage and the scroll position still
    // belong together.
    SaveViewPort();
    FStorage->Settings()->ListenerRemove(static_cast<IORVOPlaylistSettingsListener*>(this));
    // One registration hears every listener interface the view answers.
    FStorage->Listeners()->Remove(static_cast<IORVOPlaylistStorageChangeListener*>(this));
}

void TPYXPlaylistView::SetStorage(TORVOPlaylistStorage* AStorage)
{
    if (AStorage == FStorage)
        return;
    // The old playlist is let go while FStorage still names it. Clearing the rows notes their
    // focused object, and that is thrown away here, because it belongs to the old playlist and
    // must not be looked up in the new one.
    DetachStorage();
    ClearViewItems();
    FNavigator->FSavedFocus = FNavigator->FSavedAnchor = nullptr;
    FStorage = AStorage;
    AttachStorage();
}

void TPYXPlaylistView::AttachStorage()
{
    if (!FStorage)
        return;
    // Asks for the content before listeners are added and rows are built from it.
    FStorage->ContentNeeded();
    FStorage->Listeners()->Add(static_cast<IORVOPlaylistStorageChangeListener*>(this));
    FStorage->Settings()->ListenerAdd(static_cast<IORVOPlaylistSettingsListener*>(this));
    // The lock notification tells of changes alone, so the present state has to be read once here.
    FContentLocked = FStorage->IsLocked();
    UpdateStatistics();
    FViewSettings->Assign(PlaylistCommonSettings()->Viewer());
    Refresh(true);
    if (!FStorage->FocusedObject() && FStorage->PlayingItem())
        FStorage->SetFocusedObject(FStorage->PlayingItem());
    // Comes after the refresh, since the position is limited by the height of the rows and would
    // be cut to 0 without them.
    RestoreViewPort();
}

void TPYXPlaylistView::UpdateStatistics()
{
    if (FStorage)
        FContentInfo = FStorage->ContentInfo();
    else
        FContentInfo.Reset();
    // The longest duration may have changed, and the duration column takes its width from it.
    if (FCreated)
        Calculate({vcsLayout});
    DoUpdateStatistics();
    Invalidate();
}

void TPYXPlaylistView::DoUpdateStatistics()
{
    if (OnUpdateStatistics)
        OnUpdateStatistics(this);
}

void TPYXPlaylistView::ViewSettingsChanged(TObject*)
{
    DoUpdateStatistics();
    // The painter measures before the rows are placed, as in the other handlers that react to
    // changed appearance.
    FPainter->Calculate();
    Refresh(true);
}

void TPYXPlaylistView::ControllerChanged(TORVOPlaylistControllerChanges AChanges)
{
    // A new playlist is taken over first, so that following the playing entry already works on its
    // rows.
    if (AChanges.Contains(pccActiveStorage))
        SetStorage(PlaylistControllerInstance()->ActiveStorage());
    if (AChanges.Contains(pccPlayingItem))
        FollowPlayingItem();
    // The queue column has the width of the widest marker, so a changed queue needs a new layout
    // and not just a repaint.
    if (AChanges.Contains(pccQueue))
        Refresh(false);
}

void TPYXPlaylistView::FollowPlayingItem()
{
    // The focus is not taken away from somebody working in the list. That is assumed if the
    // program is active, the view has the focus, and the pointer is over the rows or a menu is
    // open.
    const bool userAtList = Application && Application->Active() && IsFocused() &&
                            (PlaylistPointIn(DisplayArea(), ScreenToClient(Mouse.CursorPos())) || IsMenuActive());
    if (!userAtList && PlaylistControllerInstance()->CanSetFocusToPlayingItem())
        PlaylistControllerInstance()->SetFocusToPlayingItem();
    Invalidate();
}

// The order matters: rows are rebuilt first, since the focus and scrolling below need rows that
// match the storage.
void TPYXPlaylistView::StorageChanged(TORVOPlaylistStorage*, TORVOPlaylistStorageChanges AChanges, NativeInt)
{
    if (AChanges.Contains(pscVisibleItems))
        Refresh(true);
    // UpdateStatistics already raises the event, so the cheaper branch is taken only when the
    // figures themselves have not changed.
    if (AChanges.Contains(pscSelection) || AChanges.Contains(pscTrackInfo) || AChanges.Contains(pscStatistic))
        UpdateStatistics();
    else if (AChanges.Contains(pscReadOnly) || AChanges.Contains(pscSwitch) || AChanges.Contains(pscFocus))
        DoUpdateStatistics();
    // If the view itself moved the focus, nothing is out of step and it does not scroll again.
    if (AChanges.Contains(pscFocus) && FNavigator->SyncFocusedItem())
        MakeVisible(FNavigator->FocusedItem(), false);
    if (AChanges.Contains(pscMakeVisible))
        MakeVisible(FNavigator->FocusedItem(), true);
    if (AChanges.Contains(pscPlaybackCursor) || AChanges.Contains(pscSwitch) || AChanges.Contains(pscDeadState) ||
        AChanges.Contains(pscFocus))
        Invalidate();
}

void TPYXPlaylistView::StorageRemoved(TORVOPlaylistStorage* AStorage)
{
    if (AStorage == FStorage)
        SetStorage(nullptr);
}

void TPYXPlaylistView::StorageUpdateLockChanged(TORVOPlaylistStorage*)
{
    // While this is set, DrawContentTo shows a message instead of rows, and mouse and key input is
    // not passed on to the navigator.
    FContentLocked = !FStorage || FStorage->IsLocked();
}

void TPYXPlaylistView::SettingsChanged(TORVOPlaylistSettingsChanges AChanges)
{
    // A change of the common viewer settings reaches the view through its own copy, whose change
    // handler then does the measuring and refreshing.
    if (AChanges.Contains(psCommon))
        FViewSettings->Assign(PlaylistCommonSettings()->Viewer());
    if (AChanges.Contains(psLayout))
        Refresh(true);
    if (AChanges.Contains(psFormating))
        Invalidate();
}

void TPYXPlaylistView::SetSearchString(const UnicodeString& AValue)
{
    if (AValue == FSearchStringMask->Value())
        return;
    // The selection is cleared first, so no entry that the new filter hides stays selected unseen.
    if (FStorage)
        FStorage->ClearSelection();
    FSearchStringMask->SetValue(AValue);
    Refresh(true);
    TPYXPlaylistViewItem* row = nullptr;
    // Keeps the focus on the same entry if it still has a row, and otherwise takes the first row.
    // If that choice is a header, the second row is used, which puts the focus on an entry so that
    // it can be acted on at once.
    if (!(FStorage && FStorage->FocusedObject() && FViewItems->FindViewItem(FStorage->FocusedObject(), row)))
        row = FViewItems->GetItem(0);
    if (row && !row->DataIsItem() && FViewItems->Count() > 1)
        row = FViewItems->GetItem(1);
    FNavigator->SetFocus(row, {nsfoDropPrevSeletion, nsfoSelectFocusedItem});
}

void TPYXPlaylistView::DoItemDblClick()
{
    if (OnItemDblClick)
        OnItemDblClick(this);
}

void TPYXPlaylistView::DoShowInfo(TORVOPlaylistItem* AItem)
{
    if (OnShowInfo)
        OnShowInfo(this, AItem);
}

void TPYXPlaylistView::DoGetDropToIndex(TNUXDropTarget* Sender, const TPoint& P,
                                        TPYXPlaylistViewDropToPosition& APosition, bool& AAllow)
{
    if (OnGetDropToIndex)
        OnGetDropToIndex(Sender, P, APosition, AAllow);
}

void TPYXPlaylistView::BoundsChanged()
{
    TPYXControl::BoundsChanged();
    // A new width changes the row sizes, so the rows are placed again.
    Refresh(true);
}

void TPYXPlaylistView::ResourceChanged(TObject* AResource)
{
    TPYXControl::ResourceChanged(AResource);
    if (FPainter)
        FPainter->Calculate();
    Refresh(true);
}

void TPYXPlaylistView::DrawContentTo(TCanvas* ACanvas)
{
    HDC dc = ACanvas->Handle();
    const TRect client = ClientRect();
    if (FContentLocked) {
        FPainter->ItemInitializeCanvasForMainLine(ACanvas, {});
        DrawSkinText(dc, client, ReadLocalizedMessage(PlaylistViewLockMessage), false, taVerticalCenter, taCenter,
                     FResources->ItemLine1Fonts()->GetFont(4));
        return;
    }
    const int saved = SaveDC(dc);
    struct TRestore {
        HDC DC;
        int Saved;
        ~TRestore() { RestoreDC(DC, Saved); }
    } restore{dc, saved};
    // Clipping comes before the origin is moved, because the client rectangle is given in
    // unshifted coordinates. Saving and restoring the context undoes both.
    IntersectClipRectByRect(dc, client);
    const TRect display = FPainter->DisplayAreaOffsets();
    // From here on drawing uses content coordinates. With a top margin of 10 and a scroll position
    // of 150 the origin moves by -140, so a row at 200 appears at 60.
    MoveWindowOrgBy(dc, TPoint{display.Left - FViewPort.X, display.Top - FViewPort.Y});
    FPainter->DrawOverlay(ACanvas, FContentViewInfo->OverlayRect());
    FViewItems->Draw(ACanvas);
}

void TPYXPlaylistView::DrawBackground(TCanvas* ACanvas)
{
    const TRect client = ClientRect();
    // Everything is put together in a separate layer and copied in one step, which avoids flicker.
    // An empty client area ends here.
    TNUXAlphaLayer layer(client);
    if (layer.Empty())
        return;
    if (FParentBackground)
        BitBlt(layer.Handle(), 0, 0, client.Right, client.Bottom, ACanvas->Handle(), 0, 0, SRCCOPY);
    // The order of the layers: background, then overlay and rows, then the glass. GDI drawing does
    // not keep alpha values up to date, so the layer is made opaque before it is copied.
    FPainter->DrawBackground(layer.Canvas(), client);
    DrawContentTo(layer.Canvas());
    FPainter->DrawCoverGlass(layer.Canvas(), client);
    layer.MakeOpaque();
    layer.Draw(ACanvas->Handle(), TPoint{0, 0});
}

// Claims the keys that move the focus up and down, which the surrounding controls might use
// otherwise. Combinations with Alt or Ctrl stay with them. AWant is left as it was for all other
// keys.
void TPYXPlaylistView::WantSpecialKey(Word AKey, TShiftState AShift, bool& AWant)
{
    if (AShift.Contains(ssAlt) || AShift.Contains(ssCtrl))
        return;
    switch (AKey) {
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_UP:
    case VK_DOWN: AWant = true; break;
    default: break;
    }
}

void TPYXPlaylistView::KeyDown(Word& AKey, TShiftState AShift)
{
    // Input is ignored while the content is locked, as the screen shows no rows then and a key
    // would act on something invisible.
    if (!FContentLocked)
        FNavigator->KeyDown(AKey, AShift);
}

void TPYXPlaylistView::KeyUp(Word& AKey, TShiftState AShift)
{
    if (!FContentLocked)
        FNavigator->KeyUp(AKey, AShift);
}

void TPYXPlaylistView::MouseDown(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y)
{
    TPYXControl::MouseDown(AButton, AShift, X, Y);
    if (!FContentLocked)
        FNavigator->MouseDown(AButton, AShift, X, Y);
}

void TPYXPlaylistView::MouseLeave()
{
    TPYXControl::MouseLeave();
    if (!FContentLocked)
        FNavigator->MouseLeave();
}

void TPYXPlaylistView::MouseMove(TShiftState AShift, Integer X, Integer Y)
{
    TPYXControl::MouseMove(AShift, X, Y);
    // The inherited handling always runs, and just the part that deals with rows waits for the
    // lock to end.
    if (!FContentLocked)
        FNavigator->MouseMove(AShift, X, Y);
}

void TPYXPlaylistView::MouseUp(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y)
{
    TPYXControl::MouseUp(AButton, AShift, X, Y);
    if (!FContentLocked)
        FNavigator->MouseUp(AButton, AShift, X, Y);
}

void TPYXPlaylistView::MouseWheel(TShiftState AShift, bool AUp)
{
    // A rotation towards the user scrolls down.
    if (!FContentLocked)
        FNavigator->MouseWheel(!AUp, AShift);
}

void TPYXPlaylistView::GetGestureInfo(TInteractiveGestures& AGestures, TInteractiveGestureOptions& AOptions)
{
    AGestures = {igPan};
    AOptions = {igoPanSingleFingerVertical, igoPanInertia};
}

void TPYXPlaylistView::Gesture(const TGestureEventInfo& AEventInfo) { FNavigator->Gesture(AEventInfo); }

void TPYXPlaylistView::Dispatch(TMessage& AMessage)
{
    if (AMessage.Msg != WM_VSCROLL)
        return;
    // A line up or down of a vertical scroll message is treated like one step of the mouse wheel,
    // with no modifier keys. Other scroll codes move nothing but are still answered with 0.
    if (LOWORD(AMessage.WParam) == SB_LINEUP)
        MouseWheel({}, true);
    else if (LOWORD(AMessage.WParam) == SB_LINEDOWN)
        MouseWheel({}, false);
    AMessage.Result = 0;
}
