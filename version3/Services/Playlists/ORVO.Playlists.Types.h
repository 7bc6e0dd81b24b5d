#pragma once
// A playlist item's base record: the file information with a byte of state
// flags and the file's two dates, read once. The storage's item and the
// playlist file readers derive from it.
#include "platform/rtl/DateTime.h"
#include "version3/Services/Files/KUB.FileInfo.h"

namespace v3 {

// State flags.
inline constexpr Byte pifSwitch = 1;  // takes part in playback
inline constexpr Byte pifDead = 2;    // the file was not found
inline constexpr Byte pifURL = 4;     // the name is a URL
inline constexpr Byte pifVisible = 8; // not hidden in a collapsed group

class TORVOPlaylistCustomItem : public TKUBCustomFileInfo {
    DECLARE_CLASS(TORVOPlaylistCustomItem, TKUBCustomFileInfo)
public:
    TORVOPlaylistCustomItem() = default;

    bool HasFlag(Byte AFlags) const { return (FState & AFlags) != 0; }
    // StateChanged follows a change of state.
    void SetFlag(Byte AFlag, bool AValue);
    // Names compare exactly: another letter case is another file. A new
    // name is normalised, marks a URL and forgets the dates.
    void SetFileName(UnicodeString AValue) override;
    // Local times; 0 for a name that is no file.
    TDateTime GetFileCreationDate();
    TDateTime GetFileModificationDate();

protected:
    TKUBCustomFileInfo* CreateNew() const override { return new TORVOPlaylistCustomItem(); }
    // With another item: its switch and its dates too.
    void DoAssign(const TKUBCustomFileInfo* ASource) override;
    virtual void StateChanged(Byte AFlag) {}

private:
    Byte FState = pifSwitch | pifVisible;
    TDateTime FCreationDate = -1; // -1: not read yet
    TDateTime FModificationDate = -1;
};

} // namespace v3
