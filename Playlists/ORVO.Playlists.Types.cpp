/*
 * Keeps what a playlist knows about one entry and about its whole content. A new name goes through
 * SetFileName, which stores it, sets the URL flag and then calls FileNameChanged; that drops the
 * cached hash and date before it reports the change. The hash is computed again when FileNameHash
 * is next asked and serves IsFileNameEqual as a quick test. The summary is a plain record: Combine
 * adds up totals, while ConfigLoad and ConfigSave must agree on key names.
 */
#include "Playlists/ORVO.Playlists.Types.h"

#include <utility>

#include "NUX/Base/NUX.FileFormats.INI.h"
#include "NUX/Base/NUX.Hashes.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "NUX/Base/NUX.Utils.Strings.h"
#include "platform/rtl/NumberText.h"

IMPLEMENT_CLASS(TORVOPlaylistCustomItem)
IMPLEMENT_CLASS(TORVOPlaylistItemKeeper, [](TClassBuilder<TORVOPlaylistItemKeeper>& c) {
    c.Implements<IKUBFileInfo>();
})

// --- Entry record ---------------------------------------------------------------

void TORVOPlaylistCustomItem::AfterConstruction()
{
    TKUBCustomFileInfo::AfterConstruction();
    // Not a change: the entry belongs to no list yet.
    FFlags |= pifIsActive;
}

Cardinal TORVOPlaylistCustomItem::CalculateFileNameHash(const UnicodeString& AFileName)
{
    const std::string bytes = StringToUtf8(AFileName);
    return BobJenkinsHash(bytes.data(), bytes.size(), 0);
}

Cardinal TORVOPlaylistCustomItem::FileNameHash()
{
    // Zero stands for "not computed". A name whose real hash is 0 is simply hashed again on each
    // call, with the same result.
    if (FFileNameHash == 0)
        FFileNameHash = CalculateFileNameHash(FileName());
    return FFileNameHash;
}

bool TORVOPlaylistCustomItem::IsFileNameEqual(const UnicodeString& AFileName, Cardinal AFileNameHash)
{
    // Unequal hashes settle the answer without a string comparison; equal ones may collide, so the
    // name decides. AFileNameHash must come from CalculateFileNameHash(AFileName), or an equal
    // name is reported as different.
    return FileNameHash() == AFileNameHash && FileName() == AFileName;
}

void TORVOPlaylistCustomItem::SetFileName(UnicodeString AValue)
{
    // The expansion keeps a name that is no URL from becoming one: an
    // expanded name starts with "/" or is the name as it was.
    const bool isURL = WideIsURL(AValue);
    UnicodeString name = isURL ? std::move(AValue) : WideExpandFileName(std::move(AValue));
    if (name == FileName())
        return;
    // Storing the name, setting its flag and announcing it form one update. EndUpdate has to run
    // on the failing path too, or this BeginUpdate would stay unmatched.
    BeginUpdate();
    try {
        StoreFileName(std::move(name));
        SetFlag(pifIsURL, isURL);
        FileNameChanged();
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TORVOPlaylistCustomItem::FileNameChanged()
{
    FFileNameHash = 0;
    FlushFileDateCache();
    Changed();
}

void TORVOPlaylistCustomItem::SetCustom(const UnicodeString& AValue)
{
    if (FCustom == AValue)
        return;
    FCustom = AValue;
    Changed();
}

void TORVOPlaylistCustomItem::SetFlag(TORVOPlaylistItemFlag AFlag, bool AValue)
{
    if (GetFlag(AFlag) == AValue)
        return;
    // With flags 1, setting pifIsURL gives 1 | 4 = 5, and clearing pifIsActive then leaves 4.
    // FlagChanged is called, not Changed, so a subclass that wants a flag to count as a change
    // must say so there.
    FFlags = AValue ? Byte(FFlags | AFlag) : Byte(FFlags & ~AFlag);
    FlagChanged(AFlag);
}

void TORVOPlaylistCustomItem::DoAssign(const TKUBCustomFileInfo* ASource)
{
    TKUBCustomFileInfo::DoAssign(ASource);
    // A source of another class fails the cast and leaves the switch and the text as they are. The
    // dead flag is not carried over here.
    if (auto* source = dynamic_cast<const TORVOPlaylistCustomItem*>(ASource)) {
        SetIsActive(source->IsActive());
        SetCustom(source->FCustom);
    }
}

void TORVOPlaylistItemKeeper::AfterConstruction()
{
    // The entry is made whole before the first reference can free it.
    FItem.AfterConstruction();
    TInterfacedObject::AfterConstruction();
}

// --- Summary --------------------------------------------------------------------

void TORVOPlaylistSummary::Combine(const TORVOPlaylistSummary& ASummary)
{
    // A sum over several lists has no identity, cursor or sorting of its own, so these go back to
    // their defaults. Totals of 3 and 5 files leave ContentFiles at 8.
    ID.clear();
    Name.clear();
    NameIsAutoSet = false;
    PlaybackCursor = -1;
    PlaybackCursorAutoBookmark = 0;
    ReadOnly = false;
    SortingTemplate.clear();
    Preimage = false;
    PreimageAutoSync = false;
    ContentDuration += ASummary.ContentDuration;
    ContentFiles += ASummary.ContentFiles;
    ContentSize += ASummary.ContentSize;
}

void TORVOPlaylistSummary::ConfigLoad(TNUXIniFile* AConfig, const UnicodeString& ASection)
{
    // Each fallback equals the member's initial value, so an absent section loads the same as
    // Reset.
    ID = AConfig->ReadString(ASection, u"ID", {});
    Name = AConfig->ReadString(ASection, u"Name", {});
    NameIsAutoSet = AConfig->ReadBool(ASection, u"NameIsAutoSet", false);
    ContentDuration = AConfig->ReadInt64(ASection, u"ContentDuration", 0);
    ContentFiles = AConfig->ReadInteger(ASection, u"ContentFiles", 0);
    ContentSize = AConfig->ReadInt64(ASection, u"ContentSize", 0);
    PlaybackCursor = AConfig->ReadInteger(ASection, u"PlaybackCursor", -1);
    PlaybackCursorAutoBookmark = Single(AConfig->ReadFloat(ASection, u"PlaybackCursorAutoBookmark", 0));
    ReadOnly = AConfig->ReadBool(ASection, u"ReadOnly", false);
    Preimage = AConfig->ReadBool(ASection, u"Preimage", false);
    PreimageAutoSync = AConfig->ReadBool(ASection, u"PreimageAutoSync", false);
    SortingTemplate = AConfig->ReadString(ASection, u"SortingTemplate", {});
}

void TORVOPlaylistSummary::ConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection) const
{
    AConfig->WriteString(ASection, u"ID", ID);
    AConfig->WriteString(ASection, u"Name", Name);
    AConfig->WriteBool(ASection, u"NameIsAutoSet", NameIsAutoSet);
    AConfig->WriteInt64(ASection, u"ContentDuration", ContentDuration, 0);
    AConfig->WriteInt64(ASection, u"ContentFiles", ContentFiles, 0);
    AConfig->WriteInt64(ASection, u"ContentSize", ContentSize, 0);
    AConfig->WriteInteger(ASection, u"PlaybackCursor", PlaybackCursor);
    AConfig->WriteFloat(ASection, u"PlaybackCursorAutoBookmark", PlaybackCursorAutoBookmark);
    AConfig->WriteBool(ASection, u"ReadOnly", ReadOnly, false);
    AConfig->WriteBool(ASection, u"Preimage", Preimage, false);
    AConfig->WriteBool(ASection, u"PreimageAutoSync", PreimageAutoSync, false);
    AConfig->WriteString(ASection, u"SortingTemplate", SortingTemplate, {});
}

UnicodeString TORVOPlaylistSummary::ToString() const
{
    return IntToStr(ContentFiles) + u" / " +
           TNUXTimeFormat::Format(ContentDuration, {ftpSeconds, ftpMinutes, ftpHours, ftpDays}, false) + u" / " +
           FormatFileSize(ContentSize, false);
}
