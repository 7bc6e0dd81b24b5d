#include "version3/SkinEngine/PYX.Controls.PlaylistExt.h"

#include <algorithm>

#include "platform/win/Input.h"
#include "version3/Bridge/Bridge.Core.h"
#include "version3/NUX/NUX.MUI.h"
#include "version3/Services/ORVO.Core.Messages.h"
#include "version3/Services/ORVO.Playlists.Controller.h"
#include "version3/Services/ORVO.Playlists.Storage.Playlist.h"

namespace v3 {

IMPLEMENT_CLASS(TPYXSearchEdit, [](TClassBuilder<TPYXSearchEdit>& c) { c.Implements<IPYXSchemaNotify>(); })

namespace {

// A known name keeps its number, so asking again registers nothing new.
Cardinal SetFocusToPlaylistMessage()
{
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
    if (GetFocused() && FProgrammaticChange == 0)
        StartSearch();
}

void TPYXSearchEdit::KeyDown(Word& AKey, TShiftState AShift)
{
    switch (AKey) {
    case VK_ESCAPE:
        if (const Cardinal message = SetFocusToPlaylistMessage())
            CoreSendMessage(message, 0, nullptr);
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

void TPYXSearchEdit::SetStorage(TORVOPlaylistStorage* AStorage)
{
    if (AStorage == FStorage)
        return;
    FStorage = AStorage;
    ResetPosition(true);
}

void TPYXSearchEdit::ResetPosition(bool AForward)
{
    FSearchPos = AForward || !FStorage ? -1 : FStorage->GetCount();
    FWrapped = false;
}

void TPYXSearchEdit::StartSearch()
{
    TORVOPlaylistController* controller = PlaylistController();
    SetStorage(controller->ActiveStorage());
    FSearchText = Text();
    ResetPosition(true);
    if (!FSearchText.empty())
        FindNext(true);
    else if (FStorage)
        controller->SetFocusToPlayingItem();
}

void TPYXSearchEdit::FindNext(bool AForward)
{
    if (GetFocused()) {
        if (FSearchText.empty())
            StartSearch();
        else
            Search(AForward);
        return;
    }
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
    FSearchPos = AIndex;
    TORVOPlaylistItem* item = FStorage->GetItem(AIndex);
    if (!item)
        return false;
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
    SetStorage(PlaylistController()->ActiveStorage());
    if (!FStorage)
        return;
    for (Integer pass = 0; pass < 2; ++pass) {
        if (FWrapped)
            ResetPosition(AForward);
        const Integer count = FStorage->GetCount();
        if (AForward) {
            for (Integer i = FSearchPos + 1; i < count; ++i)
                if (TryItem(i, mask))
                    return;
        } else {
            for (Integer i = std::min(FSearchPos, count) - 1; i >= 0; --i)
                if (TryItem(i, mask))
                    return;
        }
        FStorage->SetFocused(nullptr);
        FWrapped = true;
    }
}

void TPYXSearchEdit::BeforeSchemaLoad()
{
    SetVisible(true);
    SetColor(clBtnFace);
    SetSelectionColor(clHighlight);
    SetSelectionTextColor(clHighlightText);
    SetTextAlign(taLeftJustify);
    SetPopupMenu(nullptr);
    Bindings()->LinksClear();
}

} // namespace v3
