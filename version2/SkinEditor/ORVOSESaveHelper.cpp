/*
 * Writes the parts of a skin design into a skin package. SaveObjects passes the helper to each
 * object that can save itself, and the object calls back the Write methods and SaveTexture;
 * settings go to the ini from GetIni, while pictures and layouts go through WriteFile. The package
 * helper collects the files in memory and stores equal contents once under several names. Save
 * sets the mode flags and then writes the package to disk, so it has to come after the objects.
 * FSavedBytes adds up what both ways of shrinking the data gained, for GetStatistics.
 */
#include "version2/SkinEditor/ORVOSESaveHelper.h"

#include <cstring>

#include "platform/rtl/NumberText.h"
#include "version2/Toolkit/DrelvoBitmap32.h"
#include "version2/Toolkit/DrelvoGraphics.h"
#include "version2/Toolkit/ORVOUtils.h"

namespace v2 {

IMPLEMENT_CLASS(TORVOSECustomSaveHelper, [](TClassBuilder<TORVOSECustomSaveHelper>& c) {
    c.Implements<IORVOSESaveHelper>();
})
IMPLEMENT_CLASS(TORVOSEOVK3SaveHelper)

namespace {

// The alias table keeps names in 32 bytes and reads them without their
// first "_skin": other names would name another file on reload.
bool FitsAliasTable(const AnsiString& AName)
{
    return AName.size() <= 32 && AName.find("_skin") == AnsiString::npos;
}

// Long container names and the short ones written in their place; WriteParent leaves a name not
// listed here as it is.
const std::pair<const char16_t*, const char16_t*> ShortContainerNames[] = {
    {u"MainFrame", u"MAIN"}, {u"TopPanel", u"TOP"},  {u"BottomPanel", u"BTM"},
    {u"EqualizerFrame", u"EQ"}, {u"TrayCtrl", u"TCCTRL"}, {u"TrayInfo", u"TCINFO"},
};

// Such a picture would lose its transparency at 24 bits.
bool UsesAlpha(TBitmap* ABitmap)
{
    // Reads each row as four-byte pixels, so the bitmap must be 32-bit; SaveTexture tests the
    // format before calling this.
    TAlphaUse use;
    for (Integer y = 0; y < ABitmap->Height(); ++y)
        use.Add(static_cast<const TMyPixel*>(ABitmap->ScanLine(y)), size_t(ABitmap->Width()));
    return use.Used();
}

} // namespace

void TORVOSECustomSaveHelper::SaveTexture(const UnicodeString& AName, TORVOTexture* ATexture, bool AKeepAlpha)
{
    // An empty texture leaves neither a file nor ini keys.
    if (ATexture->Empty())
        return;
    TBitmap copy;
    // The conversion below works on a copy, so the texture in the designer keeps its own pixel
    // format.
    copy.Assign(ATexture);
    if (copy.PixelFormat() == pf32bit && !AKeepAlpha && !UsesAlpha(&copy)) {
        // Going from four bytes a pixel to three saves one byte each, so a 100 by 50 picture
        // counts as 5000 bytes.
        FSavedBytes += Cardinal(copy.Width()) * Cardinal(copy.Height());
        copy.SetPixelFormat(pf24bit);
    }
    const std::string image = TextureFileImage(&copy);
    WriteFile(WideToAnsi(AName + u".bmp"), image.data(), Int64(image.size()));
    TORVOIniFileW* ini = GetIni();
    ini->WriteInteger(AName, u"StretchMode", ATexture->StretchMode);
    // Margins and tile spans are written only when set, so a missing key stands for none.
    if (ATexture->Margins != TRect{})
        ini->WriteRect(AName, u"Margins", ATexture->Margins);
    if (ATexture->HasTileSpans()) {
        // Each span is stored as a rectangle of which only left and right matter: a start of 10
        // with a width of 4 becomes 10, 0, 14, 0.
        ini->WriteRect(AName, u"TLC", {ATexture->TileLeft, 0, ATexture->TileLeft + ATexture->TileLeftWidth, 0});
        ini->WriteRect(AName, u"TRC", {ATexture->TileRight, 0, ATexture->TileRight + ATexture->TileRightWidth, 0});
    }
}

void TORVOSECustomSaveHelper::WriteColor(const UnicodeString& ASection, const UnicodeString& AKey, TColor AColor)
{
    GetIni()->WriteInteger(ASection, AKey, Integer(AColor));
}

void TORVOSECustomSaveHelper::WriteAlignInfo(const UnicodeString& AName, const TORVOAlignInfo& AInfo)
{
    GetIni()->WriteInteger(AName, u"Align", AInfo.Align);
    GetIni()->WriteRect(AName, u"Bounds", AInfo.Bounds);
    GetIni()->WriteRect(AName, u"ParentBounds", AInfo.ParentBounds);
}

void TORVOSECustomSaveHelper::WriteFont(const UnicodeString& ASection, const UnicodeString& AKey, TFont* AFont)
{
    GetIni()->WriteString(ASection, AKey, FontToStr(AFont));
}

void TORVOSECustomSaveHelper::WriteFontStyle(const UnicodeString& ASection, const UnicodeString& AKey,
                                             TFontStyles AStyle)
{
    // The styles are packed as bits, so bold with underline gives 2 + 4 = 6. Other styles are not
    // stored.
    GetIni()->WriteInteger(ASection, AKey,
                           (AStyle.Contains(fsItalic) ? 1 : 0) | (AStyle.Contains(fsBold) ? 2 : 0) |
                               (AStyle.Contains(fsUnderline) ? 4 : 0));
}

void TORVOSECustomSaveHelper::WriteLayoutXML(Integer AIndex, const AnsiString& AText)
{
    // 0 is the main layout and 1 the playlist layout; any other index is ignored.
    if (AIndex == 0 || AIndex == 1)
        WriteFile(AIndex == 0 ? "MainLayout.xml" : "PlaylistLayout.xml", AText.data(), Int64(AText.size()));
}

void TORVOSECustomSaveHelper::WriteParent(const UnicodeString& AObjectName, const UnicodeString& AContainerName)
{
    UnicodeString written = AContainerName;
    // The comparison ignores case, so "toppanel" is also written as TOP.
    for (const auto& [container, shortName] : ShortContainerNames)
        if (WideSameText(AContainerName, container))
            written = shortName;
    GetIni()->WriteString(u"Parents", AObjectName, written);
}

void TORVOSECustomSaveHelper::WriteRect(const UnicodeString& ASection, const UnicodeString& AKey, const TRect& ARect)
{
    GetIni()->WriteRect(ASection, AKey, ARect);
}

void TORVOSECustomSaveHelper::WriteInteger(const UnicodeString& ASection, const UnicodeString& AKey, Integer AValue)
{
    GetIni()->WriteInteger(ASection, AKey, AValue);
}

void TORVOSECustomSaveHelper::SaveObjects(const std::vector<TObject*>& AObjects)
{
    for (TObject* object : AObjects) {
        TComPtr<IORVOSESaveable> saveable;
        // Null entries and objects without IORVOSESaveable are skipped. The rest are saved in list
        // order.
        if (object && SupportsObjectEx(object, saveable))
            saveable->Save(this);
    }
}

// --- Into a package --------------------------------------------------------------

TORVOSEOVK3SaveHelper::TORVOSEOVK3SaveHelper(const UnicodeString& AFileName) : TORVOSECustomSaveHelper(AFileName) {}

void TORVOSEOVK3SaveHelper::AfterConstruction()
{
    TORVOSECustomSaveHelper::AfterConstruction();
    // WriteFile and Save need the package, so neither may be called before construction is
    // complete.
    FPackage = New<TORVOSkinPackage>(false);
}

TORVOSEOVK3SaveHelper::~TORVOSEOVK3SaveHelper() { Free(FPackage); }

void TORVOSEOVK3SaveHelper::WriteFile(const AnsiString& AName, const void* AData, Int64 ASize)
{
    // Empty data adds no entry at all, so an empty layout text leaves no file in the package.
    if (ASize <= 0)
        return;
    TORVOSkinPackageFiles* files = FPackage->Files();
    // Names the alias table cannot hold keep their own copy.
    if (FitsAliasTable(AName))
        for (Integer i = 0; i < files->Count(); ++i) {
            TORVOSkinPackageFileEntry* entry = files->Items(i);
            // Sizes are compared first, which spares most byte comparisons and keeps memcmp to
            // blocks of equal length. Both names must fit the alias table, since the alias records
            // the existing name as well as the new one.
            if (entry->Size() == ASize && FitsAliasTable(entry->Name()) &&
                std::memcmp(entry->Data().data(), AData, size_t(ASize)) == 0) {
                files->AddAlias(entry->Name(), AName);
                // The whole second copy counts as saved: a 3000-byte picture written under two
                // names adds 3000.
                FSavedBytes += Cardinal(ASize);
                return;
            }
        }
    files->Add(AName, std::string(static_cast<const char*>(AData), size_t(ASize)));
}

void TORVOSEOVK3SaveHelper::GetStatistics(TORVOSESaveStatistics& AStatistics)
{
    TMemoryStream image;
    // The package is written to a memory stream just to measure it, so the result covers what has
    // been added up to this call.
    FPackage->SaveToStream(&image);
    AStatistics.PackedSize = image.Size();
    AStatistics.DataSize = 0;
    for (Integer i = 0; i < FPackage->Files()->Count(); ++i)
        AStatistics.DataSize += FPackage->Files()->Items(i)->Size();
    AStatistics.SavedBytes = FSavedBytes;
}

void TORVOSEOVK3SaveHelper::WriteModes(bool AAllInOneMode, bool ADisableResizing)
{
    TORVOIniFileW* ini = GetIni();
    // The resizing flag is written only for the all-in-one mode; otherwise ADisableResizing has no
    // effect and an existing key stays untouched.
    if (AAllInOneMode)
        ini->WriteBool(u"FILE", u"FormDisableResizing", ADisableResizing);
    ini->WriteBool(u"FILE", u"AllInOneMode", AAllInOneMode);
}

void TORVOSEOVK3SaveHelper::Save(bool AAllInOneMode, bool ADisableResizing)
{
    // The flags have to be set before the package is written out.
    WriteModes(AAllInOneMode, ADisableResizing);
    FPackage->SaveToFile(FileName());
}

} // namespace v2
