/*
 * Reads a skin's settings, pictures and descriptive texts out of a loaded package and puts the
 * edited ones back. After each load the package creates the settings object that matches its
 * container version, which fills an in-memory ini, and then the comments object, which reads from
 * both the ini and the entries. On saving, the comments write into the entries and the ini before
 * the ini itself becomes "main.ini". Both helper objects hold plain pointers, the settings to the
 * package and the comments to the settings, so they are released in the reverse order.
 */
#include "version2/SkinEditor/ORVOSkinPackageInfo.h"

#include <algorithm>

#include "Common/Common.FontText.h"
#include "Common/Common.Formats.h"
#include "platform/gfx/Codecs.h"
#include "version2/SkinEditor/ORVO2SkinElements.h"
#include "version2/Toolkit/ORVOUtils.h"

namespace v2 {

IMPLEMENT_CLASS(TORVOSkinPackageInfo, [](TClassBuilder<TORVOSkinPackageInfo>& c) {
    c.Implements<IORVOSkinPackageInfo>();
})
IMPLEMENT_CLASS(TORVOSkinPackageInfoOVK3)
IMPLEMENT_CLASS(TORVOSkinPackageInfoOVK1)
IMPLEMENT_CLASS(TORVOSkinComments)
IMPLEMENT_CLASS(TORVOSkinPackage)

namespace {

const char* const LayoutEntryNames[] = {"MainLayout.xml", "PlaylistLayout.xml"};

// Returns a copy of the bytes. A missing entry and an empty one look the same to the caller.
std::string EntryBytes(TORVOSkinPackage* APackage, std::string_view AName)
{
    TORVOSkinPackageFileEntry* entry;
    return APackage->Files()->Find(AName, entry) ? entry->Data() : std::string();
}

} // namespace

std::string TextureFileImage(TBitmap* ATexture)
{
    // An empty texture gives an empty string, which Add takes as a request to remove the entry.
    if (ATexture->Empty())
        return {};
    TMemoryStream image;
    ATexture->SaveToStream(&image);
    return std::string(static_cast<const char*>(image.Memory()), size_t(image.Size()));
}

// --- Settings access -------------------------------------------------------------

TORVOSkinPackageInfo::TORVOSkinPackageInfo(TORVOSkinPackage* APackage)
    : FPackage(APackage), FIni(New<TORVOIniFileW>(u"", false))
{
}

TORVOSkinPackageInfo::~TORVOSkinPackageInfo() { Free(FIni); }

void TORVOSkinPackageInfo::AfterConstruction()
{
    TORVOUnknownObject::AfterConstruction();
    // Load is virtual, so it is called once construction has finished, when the derived class's
    // version can run.
    Load();
}

void TORVOSkinPackageInfo::Save()
{
    TMemoryStream text;
    FIni->SaveToStream(&text, false);
    // Add copies from the current position, which is at the end after writing. Without the rewind
    // it would receive no bytes and merely remove "main.ini".
    text.SetPosition(0);
    FPackage->Files()->Add("main.ini", &text);
}

UnicodeString TORVOSkinPackageInfo::GetParent(const UnicodeString& AObjectName)
{
    UnicodeString parent;
    FIni->ReadString(u"Parents", AObjectName, parent, false, {});
    return parent;
}

TColor TORVOSkinPackageInfo::ReadColor(const UnicodeString& ASection, const UnicodeString& AKey, TColor ADefault)
{
    return TColor(FIni->ReadInteger(ASection, AKey, false, Integer(ADefault)));
}

Integer TORVOSkinPackageInfo::ReadInteger(const UnicodeString& ASection, const UnicodeString& AKey, Integer ADefault)
{
    return FIni->ReadInteger(ASection, AKey, false, ADefault);
}

void TORVOSkinPackageInfo::ReadEquaExtends(TRect& ARect) { FIni->ReadRect(u"EquaForm", u"Extends", ARect); }

TFontStyles TORVOSkinPackageInfo::ReadFontStyle(const UnicodeString& ASection, const UnicodeString& AKey)
{
    return FontStyleOfBits(FIni->ReadInteger(ASection, AKey, false, 0), false);
}

AnsiString TORVOSkinPackageInfo::GetLayoutXML(Integer AIndex)
{
    return AIndex == 0 || AIndex == 1 ? EntryBytes(FPackage, LayoutEntryNames[AIndex]) : AnsiString();
}

void TORVOSkinPackageInfo::ReadRect(const UnicodeString& ASection, const UnicodeString& AKey, TRect& ARect)
{
    FIni->ReadRect(ASection, AKey, ARect);
}

void TORVOSkinPackageInfo::ReadSectionLines(const UnicodeString& ASection, TORVOStringListW* AList)
{
    // Cleared first, so a missing section gives an empty list and not the caller's old lines.
    AList->Clear();
    TORVOIniFileWSection* section;
    if (FIni->FindSection(ASection, section) >= 0)
        AList->Assign(section);
}

void TORVOSkinPackageInfo::ReadClones(TORVOStringListW* AList) { ReadSectionLines(u"Clones", AList); }

void TORVOSkinPackageInfo::ReadCustomObjects(TORVOStringListW* AList) { ReadSectionLines(u"CustomObjects", AList); }

// The section with the picture's name, without ".bmp", holds its drawing parameters. The image is
// cleared at the start, so a missing entry leaves it empty.
void TORVOSkinPackageInfo::LoadTexture(IORVOSkinImage* AImage, const UnicodeString& AName, bool)
{
    AImage->Clear();
    TORVOSkinPackageFileEntry* entry;
    if (!FPackage->Files()->Find(WideToAnsi(AName + u".bmp"), entry))
        return;
    TORVOTextureLoadParams params;
    // The clamp keeps the value within 0 to 2 before it is narrowed to a byte; a stored 7 becomes
    // 2.
    params.StretchMode = Byte(std::clamp(FIni->ReadInteger(AName, u"StretchMode", false, 0), 0, 2));
    TRect left, right;
    FIni->ReadRect(AName, u"TLC", left);
    FIni->ReadRect(AName, u"TRC", right);
    // The tile rectangles give a start and a width: Left 10 and Right 25 make TileLeft 10 and
    // TileLeftWidth 15. Their top and bottom are not used.
    params.TileLeft = left.Left;
    params.TileLeftWidth = left.Right - left.Left;
    params.TileRight = right.Left;
    params.TileRightWidth = right.Right - right.Left;
    FIni->ReadRect(AName, u"Margins", params.Margins);
    std::unique_ptr<TStream> stream = TORVOSkinPackageFiles::OpenStream(entry);
    try {
        AImage->LoadFromStream(stream.get(), params);
    } catch (const EInvalidGraphic&) {
        // A damaged picture shows as none; the package itself stays loaded.
        AImage->Clear();
    } catch (const EReadError&) {
        AImage->Clear();
    }
}

void TORVOSkinPackageInfo::LoadObject(TObject* AObject, Integer APass)
{
    // The caller runs the passes and offers each object in them; an object loads in the pass it
    // names itself. A null object, or one that is no adapter, is skipped.
    if (auto* adapter = dynamic_cast<IORVO2SkinAdapter*>(AObject); adapter && adapter->GetLoadPass() == APass)
        adapter->LoadFromSkin(this);
}

void TORVOSkinPackageInfo::ReadAlignInfo(const UnicodeString& ASection, TORVOAlignInfo& AInfo)
{
    // The value already in AInfo is the default, so a missing key keeps it.
    AInfo.Align = FIni->ReadInteger(ASection, u"Align", false, AInfo.Align);
    FIni->ReadRect(ASection, u"Bounds", AInfo.Bounds);
    FIni->ReadRect(ASection, u"ParentBounds", AInfo.ParentBounds);
}

void TORVOSkinPackageInfo::ReadFont(const UnicodeString& ASection, const UnicodeString& AKey, TFont* AFont)
{
    UnicodeString text;
    FIni->ReadString(ASection, AKey, text, false, u"Tahoma,0,12,0");
    StrToFont(text, AFont);
}

void TORVOSkinPackageInfoOVK3::Load()
{
    TORVOSkinPackageFileEntry* entry;
    // Without a "main.ini" the ini stays empty and the readers fall back to their defaults.
    if (!Package()->Files()->Find("main.ini", entry))
        return;
    std::unique_ptr<TStream> stream = TORVOSkinPackageFiles::OpenStream(entry);
    Ini()->LoadFromStream(stream.get());
}

// --- Comments --------------------------------------------------------------------

TORVOSkinComments::TORVOSkinComments(TORVOSkinPackageInfo* AInfo) : FInfo(AInfo) {}

void TORVOSkinComments::Clear()
{
    Author.clear();
    SkinName.clear();
    Details.clear();
    FPreview.Clear();
}

void TORVOSkinComments::Load()
{
    Clear();
    if (!FInfo)
        return;
    TORVOSkinPackage* package = FInfo->Package();
    FInfo->LoadTexture(&FPreview, u"preview", false);
    // The names from the package header serve as defaults for when the ini has none of its own.
    FInfo->Ini()->ReadString(u"FILE", u"Author", Author, false, AnsiToWide(package->Author()));
    FInfo->Ini()->ReadString(u"FILE", u"SkinName", SkinName, false, AnsiToWide(package->SkinName()));
    Details = EntryBytes(package, "info.txt");
}

// The texts for author and name go into the ini in memory, so TORVOSkinPackageInfo::Save has to
// follow for them to reach the package. An empty preview or empty details remove their entries.
void TORVOSkinComments::Save()
{
    if (!FInfo)
        return;
    TORVOSkinPackageFiles* files = FInfo->Package()->Files();
    files->Add("preview.bmp", TextureFileImage(&FPreview));
    files->Add("info.txt", Details);
    FInfo->Ini()->WriteString(u"FILE", u"Author", Author);
    FInfo->Ini()->WriteString(u"FILE", u"SkinName", SkinName);
}

// FInfo is not copied, so the target still loads from and saves to its own package.
void TORVOSkinComments::Assign(TORVOSkinComments* ASource)
{
    Author = ASource->Author;
    SkinName = ASource->SkinName;
    Details = ASource->Details;
    FPreview.Assign(&ASource->FPreview);
}

// --- Package ---------------------------------------------------------------------

TORVOSkinPackage::~TORVOSkinPackage() { FreeSettings(); }

void TORVOSkinPackage::FreeSettings()
{
    // The comments hold a pointer to FInfo, so they go first. FInfo is set to null because this
    // runs on each load and once more in the destructor.
    FComments.reset();
    Free(FInfo);
    FInfo = nullptr;
}

void TORVOSkinPackage::AfterLoad()
{
    TORVOSkinCustomPackage::AfterLoad();
    FreeSettings();
    // A new package or a failed load has the current version and so takes the default branch.
    switch (Version()) {
    case SkinPackageOVKPPlain: FInfo = New<TORVOSkinPackageInfoOVK1>(this); break;
    case SkinPackageOVKPFixedNames: FInfo = New<TORVOSkinPackageInfoOVK2>(this); break;
    default: FInfo = New<TORVOSkinPackageInfoOVK3>(this); break;
    }
    FComments = std::make_unique<TORVOSkinComments>(FInfo);
    FComments->Load();
}

void TORVOSkinPackage::BeforeSave()
{
    TORVOSkinCustomPackage::BeforeSave();
    // The comments write the author and the skin name into the ini, so they must be saved before
    // FInfo turns the ini into an entry.
    FComments->Save();
    FInfo->Save();
}

} // namespace v2
