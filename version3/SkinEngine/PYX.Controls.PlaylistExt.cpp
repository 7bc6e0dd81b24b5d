/*
 * Two skin controls that work on the playlist controller's active playlist. The search edit turns
 * typed text into a mask, walks the playlist's items from a remembered position and focuses the
 * next one that matches, wrapping once at the end. The playlist box paints the active playlist's
 * name and, on a left click, builds a popup list whose items carry raw playlist pointers; a click
 * there makes that playlist active, and the controller's notification repaints the box. Playlists
 * can close while either control still holds a pointer to one, so such pointers are checked with
 * the controller before they are followed.
 */
#include "version3/SkinEngine/PYX.Controls.PlaylistExt.h"

#include <algorithm>
#include <utility>

#include "platform/vcl/Graphics.h"
#include "platform/win/Input.h"
#include "version3/Bridge/Bridge.Core.h"
#include "version3/NUX/NUX.MUI.h"
#include "version3/Services/Core/ORVO.Core.Messages.h"
#include "version3/Services/Playlists/ORVO.Playlists.Storage.Playlist.h"
#include "version3/SkinEngine/PYX.Scene.Graphics.h"

namespace v3 {

IMPLEMENT_CLASS(TPYXSearchEdit, [](TClassBuilder<TPYXSearchEdit>& c) { c.Implements<IPYXSchemaNotify>(); })
IMPLEMENT_CLASS(TPYXPlaylistBoxPopupResources, [](TClassBuilder<TPYXPlaylistBoxPopupResources>& c) {
    using S = TPYXPlaylistBoxPopupResources;
    c.Property(u"Font", &S::Font, &S::SetFont);
    // The defaults here and below repeat the field initializers in the header; change both
    // together.
    c.Property(u"ColorBackground", &S::ColorBackground, &S::SetColorBackground)
        .Type(TColorTypeInfo())
        .Default(16777215);
    c.Property(u"ColorBorder", &S::ColorBorder, &S::SetColorBorder).Type(TColorTypeInfo()).Default(0);
    c.Property(u"ColorSelection", &S::ColorSelection, &S::SetColorSelection).Type(TColorTypeInfo()).Default(10475007);
    c.Property(u"ColorSelectionHot", &S::ColorSelectionHot, &S::SetColorSelectionHot)
        .Type(TColorTypeInfo())
        .Default(16767428);
})
IMPLEMENT_CLASS(TPYXPlaylistBoxDropDownForm)
IMPLEMENT_CLASS(TPYXPlaylistBox, [](TClassBuilder<TPYXPlaylistBox>& c) {
    using S = TPYXPlaylistBox;
    c.Implements<IORVOPlaylistStorageContainerListener>();
    c.Implements<IORVOPlaylistControllerListener>();
    c.Property(u"Font", &S::GetFont, &S::SetFont);
    c.Property(u"PopupResources", &S::PopupResources, &S::SetPopupResources);
    c.Property(u"TextAlign", &S::TextAlign, &S::SetTextAlign).Default(taLeftJustify);
})

const TUnit PYXControlsPlaylistExtUnit{"PYX.Controls.PlaylistExt",
                                       [] { RegisterClass(TPYXPlaylistBox::StaticClass()); },
                                       [] { UnRegisterClass(TPYXPlaylistBox::StaticClass()); }};

namespace {

// A known name keeps its number, so asking again registers nothing new.
Cardinal SetFocusToPlaylistMessage()
{
    // Without a dispatcher the number is 0, which KeyDown takes as nothing to send.
    IORVOServiceMessageDispatcher* dispatcher = CoreDispatcher();
    return dispatcher ? dispatcher->New(PYXMessageSetFocusToPlaylist) : 0;
}

} // namespace

TPYXSearchEdit::TPYXSearchEdit(TComponent* AOwner) : TPYXEdit(AOwner)
{
    SetStyle(TPYXControlStyle{csFocusable, csSingleton});
}

void TPYXSearchEdit::Changed(TPYXControlChangeSet AChanges)
{
    TPYXEdit::Changed(AChanges);
    // Gaining or losing the focus clears the box.
    if (AChanges.Contains(ccContent))
        SetText({});
}

void TPYXSearchEdit::GetPlaceholderText(UnicodeString& AText)
{
    AText = ReadLocalizedString(u"Actions", u"QuickSearch", {});
}

void TPYXSearchEdit::TextChanged()
{
    // Only typing starts a search. FindNext raises FProgrammaticChange while it puts the old text
    // back, since a restart from here would lose the position it continues from.
    if (GetFocused() && FProgrammaticChange == 0)
        StartSearch();
}

void TPYXSearchEdit::KeyDown(Word& AKey, TShiftState AShift)
{
    switch (AKey) {
    case VK_ESCAPE:
        if (const Cardinal message = SetFocusToPlaylistMessage())
            CoreSendMessage(message, 0, nullptr);
        // With the search text gone, a later FindNext from outside the box only focuses it and
        // does not repeat the old search.
        FSearchText.clear();
        return;
    case VK_UP:
        FindNext(false);
        return;
    case VK_DOWN:
        FindNext(true);
        return;
    default:
        TPYXEdit::KeyDown(AKey, AShift);
    }
}

// Positions are indexes into one playlist, so a change of playlist drops them. For the same
// playlist nothing happens, and the walk goes on where it stopped.
void TPYXSearchEdit::SetStorage(TORVOPlaylistStorage* AStorage)
{
    if (AStorage == FStorage)
        return;
    FStorage = AStorage;
    ResetPosition(true);
}

void TPYXSearchEdit::ResetPosition(bool AForward)
{
    // The position lies just outside the range, because Search steps before it tests. With 5 items
    // a forward walk starts from -1 and tries 0 first, a backward walk starts from 5 and tries 4
    // first.
    FSearchPos = AForward || !FStorage ? -1 : FStorage->GetCount();
    FWrapped = false;
}

void TPYXSearchEdit::StartSearch()
{
    TORVOPlaylistController* controller = PlaylistController();
    SetStorage(controller->ActiveStorage());
    FSearchText = Text();
    // SetStorage keeps the position when the playlist is unchanged, so it is reset here too: each
    // edit of the text searches again from the top.
    ResetPosition(true);
    if (!FSearchText.empty())
        FindNext(true);
    else if (FStorage)
        controller->SetFocusToPlayingItem();
}

void TPYXSearchEdit::FindNext(bool AForward)
{
    // With the focus in the box the walk simply continues. An empty search text goes through
    // StartSearch, which takes the text from the box and searches forward whatever AForward says;
    // it calls back here only with a text that is no longer empty, so the two do not loop.
    if (GetFocused()) {
        if (FSearchText.empty())
            StartSearch();
        else
            Search(AForward);
        return;
    }
    // Taking the focus empties the box through Changed, so the last search text has to be written
    // back afterwards.
    SetFocused(true);
    if (FSearchText.empty())
        return;
    ++FProgrammaticChange;
    SetText(FSearchText);
    SelectAll();
    --FProgrammaticChange;
    // The storage may have closed since the last search.
    if (!PlaylistController()->IsValid(FStorage))
        SetStorage(PlaylistController()->ActiveStorage());
    // Coming from outside, the search continues from the item the user has focused, or from the
    // first item of a focused group. With neither, -1 remains: forward starts at the top, while
    // backward finds nothing in its first pass and wraps to the end.
    FSearchPos = -1;
    if (FStorage) {
        TObject* focused = FStorage->Focused();
        if (auto* group = dynamic_cast<TORVOPlaylistGroup*>(focused))
            focused = group->Items()->First();
        if (auto* item = dynamic_cast<TORVOPlaylistItem*>(focused))
            FSearchPos = item->GetIndex();
    }
    Search(AForward);
}

bool TPYXSearchEdit::TryItem(Integer AIndex, const TNUXStringMask& AMask)
{
    // The position moves even when the item does not match, so the next search goes on after the
    // last item tried.
    FSearchPos = AIndex;
    TORVOPlaylistItem* item = FStorage->GetItem(AIndex);
    if (!item)
        return false;
    // A group's caption counts only at the group's first item. Otherwise a matching caption would
    // stop the search at every item of the group.
    const bool match = (item->Group() && item->IsFirstInGroup() && AMask.Compare(item->Group()->GetCaption())) ||
                       AMask.Compare(item->FileName()) || AMask.Compare(item->GetLine1Text()) ||
                       AMask.Compare(item->GetLine2Text());
    if (match)
        item->SetFocus();
    return match;
}

void TPYXSearchEdit::Search(bool AForward)
{
    const TNUXStringMask mask(FSearchText);
    // The active playlist may have changed since the last call; SetStorage then starts the walk
    // afresh in the new one.
    SetStorage(PlaylistController()->ActiveStorage());
    if (!FStorage)
        return;
    // The second pass covers the whole playlist, including the item the search started from. With
    // 5 items and position 3, a forward search tries 4, then 0 to 4, so a single match at 3 is
    // found again.
    for (Integer pass = 0; pass < 2; ++pass) {
        if (FWrapped)
            ResetPosition(AForward);
        const Integer count = FStorage->GetCount();
        if (AForward) {
            for (Integer i = FSearchPos + 1; i < count; ++i)
                if (TryItem(i, mask))
                    return;
        } else {
            // The playlist may have shrunk since the position was stored. Position 10 with 4 items
            // left starts at 3 instead of asking for items that are gone.
            for (Integer i = std::min(FSearchPos, count) - 1; i >= 0; --i)
                if (TryItem(i, mask))
                    return;
        }
        // A pass without a match clears the focus and sets FWrapped, which makes the next pass, in
        // this call or a later one, start from the far end.
        FStorage->SetFocused(nullptr);
        FWrapped = true;
    }
}

void TPYXSearchEdit::BeforeSchemaLoad()
{
    // These properties go back to fixed values and the binding links are dropped, so nothing set
    // earlier stays in force.
    SetVisible(true);
    SetColor(clBtnFace);
    SetSelectionColor(clHighlight);
    SetSelectionTextColor(clHighlightText);
    SetTextAlign(taLeftJustify);
    SetPopupMenu(nullptr);
    Bindings()->LinksClear();
}

// --- Playlist box ---------------------------------------------------------------------------

TPYXPlaylistBoxPopupResources::TPYXPlaylistBoxPopupResources() : FFont(New<TPYXFont>()) {}

TPYXPlaylistBoxPopupResources::~TPYXPlaylistBoxPopupResources() { Free(FFont); }

void TPYXPlaylistBoxPopupResources::Assign(TPersistent* ASource)
{
    auto* source = dynamic_cast<TPYXPlaylistBoxPopupResources*>(ASource);
    if (!source) {
        TPersistent::Assign(ASource);
        return;
    }
    // The font's contents are copied into the object owned here; sharing the pointer would make
    // both destructors free it.
    FFont->Assign(source->FFont);
    FColorBackground = source->FColorBackground;
    FColorBorder = source->FColorBorder;
    FColorSelection = source->FColorSelection;
    FColorSelectionHot = source->FColorSelectionHot;
}

TPYXPlaylistBoxDropDownForm::TPYXPlaylistBoxDropDownForm(TPYXPlaylistBox* AOwner) : TNUXCustomPopupForm(AOwner) {}

void TPYXPlaylistBoxDropDownForm::DoShow()
{
    TNUXCustomPopupForm::DoShow();
    // FillList has focused the active playlist's item before the form got its height, so it is
    // scrolled into view only now.
    if (TNUXListViewItem* item = ListView()->FocusedItem())
        ListView()->MakeVisible(item->Index());
}

void TPYXPlaylistBoxDropDownForm::InitializePopup()
{
    TNUXCustomPopupForm::InitializePopup();
    ListView()->SetOnMouseUp(TMouseEvent(this, &TPYXPlaylistBoxDropDownForm::ListMouseUp));
}

void TPYXPlaylistBoxDropDownForm::ListMouseUp(TObject*, TMouseButton AButton, TShiftState, Integer, Integer)
{
    TNUXListViewItem* item = ListView()->FocusedItem();
    if (AButton != mbLeft || !item)
        return;
    // The pointer was stored when the list was filled, and the playlist may have closed since
    // then. It is only compared by the controller until IsValid confirms it; the popup closes
    // either way.
    auto* storage = static_cast<TORVOPlaylistStorage*>(item->Data());
    if (PlaylistController()->IsValid(storage))
        PlaylistController()->SetActiveStorage(storage);
    PopupClose();
}

TPYXPlaylistBox::TPYXPlaylistBox(TComponent* AOwner)
    : TPYXControl(AOwner), FPopupResources(New<TPYXPlaylistBoxPopupResources>())
{
    PlaylistController()->ListenerAdd(static_cast<IORVOPlaylistControllerListener*>(this));
}

TPYXPlaylistBox::~TPYXPlaylistBox()
{
    // The listener goes first, so no notification can reach the box while its parts are being
    // freed.
    PlaylistController()->ListenerRemove(static_cast<IORVOPlaylistControllerListener*>(this));
    Free(FPopupForm);
    Free(FClosedForm);
    Free(FPopupResources);
}

void TPYXPlaylistBox::DrawContent(TCanvas* ACanvas)
{
    TPYXControl::DrawContent(ACanvas);
    TORVOPlaylistStorage* active = PlaylistController()->ActiveStorage();
    DrawTextWithShadow(ACanvas->Handle(), GetClientRect(), active ? active->Name() : UnicodeString(), Font(),
                       FTextAlign, taVerticalCenter, true, Font()->Color());
}

void TPYXPlaylistBox::SkinChanged()
{
    TPYXControl::SkinChanged();
    if (!Skin()->GetEmpty())
        AdjustToSkin();
}

void TPYXPlaylistBox::MouseDown(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y)
{
    TPYXControl::MouseDown(AButton, AShift, X, Y);
    // FPopupForm is set exactly while a drop-down is open, so a second click does not build
    // another one over it.
    if (AButton != mbLeft || FPopupForm)
        return;
    DropDown();
    FPopupForm->PopupUnderControl(GetClientRect(), ClientToScreen({0, 0}), FTextAlign);
}

void TPYXPlaylistBox::StyleList(TNUXListView* AList)
{
    AList->OptionsColumns()->SetVisible(false);
    AList->OptionsColumns()->SetAutoWidth(true);
    // The list gets its single column here, and FillList adds one text per item to match. Call
    // this once for each new list.
    AList->Columns()->Add();
    AList->OptionsView()->SetCells({});
    AList->OptionsView()->SetHotTrackSelection(true);
    AList->Font()->Assign(FPopupResources->Font());
    // The editor style's border, content and text; the table's rows, the
    // hot row and the selected row, focused or not.
    TNUXStyleEditor* editor = AList->Style();
    editor->SetColor(0, FPopupResources->ColorBorder());
    editor->SetColor(1, FPopupResources->ColorBackground());
    editor->SetColor(3, FPopupResources->Font()->Color());
    TNUXStyleTable* table = AList->StyleTable();
    table->SetColor(5, FPopupResources->ColorBackground());
    table->SetColor(6, FPopupResources->ColorBackground());
    table->SetColor(7, FPopupResources->ColorSelectionHot());
    table->SetColor(9, FPopupResources->ColorSelection());
    table->SetColor(12, FPopupResources->ColorSelection());
}

void TPYXPlaylistBox::DropDown()
{
    // The form of the previous drop-down is long out of its own events by now and can go.
    FreeAndNil(FClosedForm);
    FPopupForm = New<TPYXPlaylistBoxDropDownForm>(this);
    TNUXListView* list = FPopupForm->ListView();
    StyleList(list);
    FillList(list);
    FPopupForm->OnClosePopup = TNotifyEvent(this, &TPYXPlaylistBox::DropDownClosed);
    // The row height is read after styling and filling. Rows of 20 give 8 * 20 + 4 = 164.
    FPopupForm->SetHeight(DropDownRows * list->OptionsContent()->ItemHeight() + 4);
    FPopupForm->Constraints()->SetMinWidth(DropDownMinWidth);
}

void TPYXPlaylistBox::FillList(TNUXListView* AList)
{
    TORVOPlaylistController* controller = PlaylistController();
    AList->BeginUpdate();
    AList->Clear();
    for (Integer i = 0; i < controller->GetStorageCount(); ++i) {
        TORVOPlaylistStorage* storage = controller->GetStorage(i);
        TNUXListViewItem* item = AList->AddItem();
        item->Add(storage->Name());
        // The item only borrows the playlist; ListMouseUp reads this pointer back.
        item->SetData(storage);
        if (storage == controller->ActiveStorage()) {
            AList->SelectOnly(item);
            AList->SetFocusedItem(item, false);
        }
    }
    AList->EndUpdate();
}

// Closing runs inside the form's own events, which read the form after this
// returns: it is freed at the next drop-down or with the box.
void TPYXPlaylistBox::DropDownClosed(TObject*)
{
    // Clearing FPopupForm lets MouseDown open the next drop-down, and a repeated call finds
    // nothing to do.
    if (FPopupForm) {
        Free(FClosedForm);
        FClosedForm = std::exchange(FPopupForm, nullptr);
    }
}

void TPYXPlaylistBox::SetTextAlign(TAlignment AValue)
{
    if (AValue != FTextAlign) {
        FTextAlign = AValue;
        Invalidate();
    }
}

void TPYXPlaylistBox::StorageChanged(TORVOPlaylistStorage*, TORVOPlaylistChanges AChanges, Integer)
{
    // A rename of any playlist repaints, without a check whether it is the active one.
    if (AChanges & ChangeBit(pscName))
        Invalidate();
}

void TPYXPlaylistBox::ControllerChanged(Integer AChanges)
{
    if (AChanges & pccActiveStorage)
        Invalidate();
}

} // namespace v3
