#pragma once
// The playlist's quick search: an edit that walks the active playlist of the
// playlist controller and focuses the items its words match. The preview
// places one, named "PlaylistSearch", in the main form's master scene.
#include "version3/NUX/NUX.StringsUtils.h"
#include "version3/SkinEngine/PYX.Controls.Edit.h"
#include "version3/SkinEngine/PYX.Schema.h"

namespace v3 {

class TORVOPlaylistStorage;

// Sent with 0 and nil when Escape hands the keys back to the playlist.
inline constexpr char16_t PYXMessageSetFocusToPlaylist[] = u"PYX:SetFocusToPlaylist";

class TPYXSearchEdit : public TPYXEdit, public virtual IPYXSchemaNotify {
    DECLARE_CLASS(TPYXSearchEdit, TPYXEdit)
public:
    explicit TPYXSearchEdit(TComponent* AOwner);

    void Changed(TPYXControlChangeSet AChanges) override;
    void KeyDown(Word& AKey, TShiftState AShift) override;
    void TextChanged() override;
    // "QuickSearch" of the language's "Actions".
    void GetPlaceholderText(UnicodeString& AText) override;
    void BeforeSchemaLoad() override;

    void StartSearch();
    void FindNext(bool AForward);
    // At most two passes: the second after the end (or start) is passed.
    void Search(bool AForward);
    void ResetPosition(bool AForward);
    void SetStorage(TORVOPlaylistStorage* AStorage);

    TORVOPlaylistStorage* Storage() const { return FStorage; }
    Integer SearchPos() const { return FSearchPos; }
    bool Wrapped() const { return FWrapped; }
    const UnicodeString& SearchText() const { return FSearchText; }

private:
    bool TryItem(Integer AIndex, const TNUXStringMask& AMask);

    TORVOPlaylistStorage* FStorage = nullptr;
    Integer FSearchPos = -1;
    bool FWrapped = false;
    UnicodeString FSearchText;
    Integer FProgrammaticChange = 0;
};

} // namespace v3
