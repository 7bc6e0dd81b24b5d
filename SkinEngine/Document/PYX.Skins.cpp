/*
 * Keeps a skin in memory as a name-sorted list of files plus its details, and turns those files
 * into bitmaps, images, image sets and XML documents and back. The resources object appends an
 * extension to a base name, finds the file in the list and decodes from, or encodes into, its data
 * stream. Look-ups by file try a hash of upper-cased names first and then search the sorted list
 * by collation, so a rename must update the hash and sort again. Set images pass through two
 * caches, one keyed by data object and one by bytes, which hold a reference on their images until
 * cleared.
 */
#include "SkinEngine/Document/PYX.Skins.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>

#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "NUX/Base/NUX.Utils.Strings.h"
#include "platform/gfx/Codecs.h"
#include "platform/gfx/DC.h"
#include "platform/os/Locale.h"
#include "platform/rtl/Format.h"

IMPLEMENT_CLASS(TPYXSkinFileData, [](TClassBuilder<TPYXSkinFileData>& c) { c.Implements<IPYXSkinFileData>(); })
IMPLEMENT_CLASS(TPYXSkinFile)
IMPLEMENT_CLASS(TPYXSkinFiles)
IMPLEMENT_CLASS(TPYXSkinDetails, [](TClassBuilder<TPYXSkinDetails>& c) { c.Implements<INUXObjectLinksSupport>(); })
IMPLEMENT_CLASS(TPYXSkinResources)
IMPLEMENT_CLASS(TPYXSkin)

// --- Header and errors -------------------------------------------------------

TPYXSkinHeader TPYXSkinHeader::Create(const char (&id)[5], Byte version)
{
    TPYXSkinHeader header;
    // The parameter is a five-char array so that a four-letter literal fits; its terminating zero
    // is left behind, and ID is therefore not a C string.
    std::memcpy(header.ID, id, 4);
    header.Version = version;
    return header;
}

bool TPYXSkinHeader::Compare(const TPYXSkinHeader& other) const
{
    return std::memcmp(ID, other.ID, 4) == 0 && Version == other.Version;
}

UnicodeString TPYXSkinHeader::ToString() const
{
    // The length is passed because ID has no terminator to stop at.
    return Format(u"%s v%d", {AnsiToWideRaw(ID, 4), Integer(Version)});
}

EPYXInvalidFormat::EPYXInvalidFormat(const TPYXSkinHeader& header)
    : EPYXException(Format(u"%s is invalid skin format", {header.ToString()}))
{
}

// The target version is a decimal number with two digits of minor version: 450 is shown as v4.50.
// The format edition does not appear in the message.
EPYXUnsupportedVersion::EPYXUnsupportedVersion(const TPYXSkinVersion& version)
    : EPYXException(Format(u"Unsupported skin version. v%d.%d are required to use it",
                           {Integer(version.TargetApplicationVersion / 100),
                            Integer(version.TargetApplicationVersion % 100)}))
{
}

// --- Files ---------------------------------------------------------------------

TPYXSkinFileData::TPYXSkinFileData() : FStream(New<TMemoryStream>()) {}

TPYXSkinFileData::~TPYXSkinFileData() { Free(FStream); }

TMemoryStream* TPYXSkinFileData::Stream()
{
    // The stream has one position, shared by every file that shares this data, so a caller must
    // finish with it before the stream is asked for again.
    FStream->SetPosition(0);
    return FStream;
}

TComPtr<IPYXSkinFileData> TPYXSkinFileData::CreateEmpty()
{
    return TComPtr<IPYXSkinFileData>(New<TPYXSkinFileData>());
}

TPYXSkinFile::TPYXSkinFile(UnicodeString name) : FData(TPYXSkinFileData::CreateEmpty()) { SetName(std::move(name)); }

void TPYXSkinFile::SetName(UnicodeString name)
{
    // The upper-cased copy has to be taken first, since the next line moves the name away.
    FSortName = AnsiUpperCase(name);
    FName = std::move(name);
}

void TPYXSkinFile::SetData(TComPtr<IPYXSkinFileData> data)
{
    // FData is kept non-null here, in the constructor and in ResetData, which is why the other
    // methods use it without a check.
    FData = data ? std::move(data) : TPYXSkinFileData::CreateEmpty();
}

TPYXSkinFileType TPYXSkinFile::Type() const
{
    // The extension is taken from the last dot on, dot included, and compared ignoring case:
    // "Button.IMG" is an image, while "Button.img.old" is unknown.
    static const std::pair<std::u16string_view, TPYXSkinFileType> types[] = {
        {u".img", sftImage},   {u".imgset", sftImageSet},    {u".xml", sftSchema},     {u".ttf", sftFont},
        {u".bmp", sftBitmap},  {u".lng", sftLocalization}, {u".script", sftScript},
    };
    size_t dot = FName.rfind(u'.');
    if (dot == UnicodeString::npos)
        return sftUnknown;
    std::u16string_view ext = std::u16string_view(FName).substr(dot);
    for (const auto& [text, type] : types)
        if (WideSameText(ext, text))
            return type;
    return sftUnknown;
}

bool TPYXSkinFile::CompareByData(const TPYXSkinFile* file) const
{
    Int64 size = FData->Size();
    if (size != file->FData->Size())
        return false;
    // Data shared by both files is equal without looking at its bytes, and two empty files are
    // equal without handing their memory to memcmp.
    return FData == file->FData || size == 0 || std::memcmp(FData->Memory(), file->FData->Memory(), size_t(size)) == 0;
}

void TPYXSkinFile::ResetData() { FData = TPYXSkinFileData::CreateEmpty(); }

TPYXSkinFiles::TPYXSkinFiles() : TNUXObjectList<TPYXSkinFile>(&TPYXSkinFiles::CompareNames, true) {}

// The order of comparing names ignoring case: the collation of their
// upper-cased forms.
Integer TPYXSkinFiles::CompareNames(TPYXSkinFile* const& a, TPYXSkinFile* const& b)
{
    return WideCompare(a->FSortName, b->FSortName, false);
}

void TPYXSkinFiles::Notify(TPYXSkinFile* const& item, TListNotification action)
{
    // Any action other than an addition takes the file out of the index. This comes before the
    // inherited handling because the index key is a view of the file's own FSortName, which must
    // still be readable.
    if (action == lnAdded)
        IndexName(item);
    else
        UnindexName(item);
    inherited::Notify(item, action);
}

void TPYXSkinFiles::IndexName(TPYXSkinFile* file) const
{
    // Until the index exists there is nothing to keep up; MakeIndex takes in the whole list later.
    // Once it exists, emplace leaves an earlier file of the same key in place. The key is a view
    // of FSortName, so that string must not change while the file is indexed.
    if (FIndexed.load(std::memory_order_relaxed))
        FByName.emplace(file->FSortName, file);
}

void TPYXSkinFiles::UnindexName(TPYXSkinFile* file) const
{
    if (!FIndexed.load(std::memory_order_relaxed))
        return;
    // Another file of the same name (only a list filled past Add holds one)
    // stays out of the index and is found by collating.
    auto it = FByName.find(file->FSortName);
    // The pointer is compared too, so that removing a file which shares its name with the indexed
    // one does not drop the other's entry.
    if (it != FByName.end() && it->second == file)
        FByName.erase(it);
}

// Const searches on several threads may arrive here together: the lock lets one of them build the
// map and the second test sends the rest away. The lock does not cover changes to the list, which
// must not run alongside searches.
void TPYXSkinFiles::MakeIndex() const
{
    std::lock_guard lock(FIndexLock);
    if (FIndexed.load(std::memory_order_relaxed))
        return;
    FByName.reserve(size_t(Count()));
    for (TPYXSkinFile* file : *this)
        FByName.emplace(file->FSortName, file);
    // Stored last, with release order, so that a thread which reads true with acquire order in
    // FindFile also sees the filled map.
    FIndexed.store(true, std::memory_order_release);
}

Integer TPYXSkinFiles::PlaceOf(const TPYXSkinFile* file) const
{
    // A remembered place counts only if it is in range and still holds this very file, so inserts,
    // deletions and sorts need not update the places.
    auto at = [&](Integer place) { return place >= 0 && place < Count() && Items(place) == file; };
    Integer place = file->FPlace.load(std::memory_order_relaxed);
    if (at(place))
        return place;
    // The list changed since the places were taken: one walk renews them all.
    for (Integer i = 0; i < Count(); ++i)
        Items(i)->FPlace.store(i, std::memory_order_relaxed);
    // A file that is not in the list was not renewed by the walk; its old place fails the check
    // again and gives -1.
    place = file->FPlace.load(std::memory_order_relaxed);
    return at(place) ? place : -1;
}

// The entry must go before the name changes, because its key views the old string. The list is not
// sorted here: the caller has to call Sort before the next search by collation.
void TPYXSkinFiles::SetFileName(TPYXSkinFile* file, UnicodeString name)
{
    UnindexName(file);
    file->SetName(std::move(name));
    IndexName(file);
}

bool TPYXSkinFiles::Find(const UnicodeString& name, Integer& index) const
{
    // Searches by collation and not by the index, since the caller needs the insertion place when
    // the name is missing.
    return FindSorted(AnsiUpperCase(name), index);
}

// A binary search for the first file not below the key. With keys A, B, B, C and the key B, the
// middle 1 matches and hi becomes 0, then the middle 0 is below and lo becomes 1: the result is
// true with index 1. An empty list gives false with index 0.
bool TPYXSkinFiles::FindSorted(const UnicodeString& key, Integer& index) const
{
    Integer lo = 0, hi = Count() - 1;
    bool found = false;
    while (lo <= hi) {
        const Integer mid = lo + (hi - lo) / 2;
        const Integer c = WideCompare(Items(mid)->FSortName, key, false);
        if (c < 0)
            lo = mid + 1;
        else {
            // A match also moves hi down, so the search goes on to the first of several files that
            // collate alike.
            hi = mid - 1;
            found = found || c == 0;
        }
    }
    index = lo;
    return found;
}

bool TPYXSkinFiles::FindSortedAfter(const UnicodeString& key, Integer before, Integer& index) const
{
    // The hint is only a shortcut: when there is no such place, or its file does not sort before
    // the key, the whole list is searched.
    if (before < 0 || before >= Count() || WideCompare(Items(before)->FSortName, key, false) >= 0)
        return FindSorted(key, index);
    // Every file up to `before` sorts before the key: steps of growing
    // length find a file that does not, then halving finds the first one.
    Integer lo = before + 1, next = lo, step = 1, atNext = -1;
    // With `before` at 10 the files compared are 11, 13, 16 and 21. If 21 is the first that is not
    // below the key, lo is 17 and only 17 to 20 remain to be halved. A near key thus costs few
    // comparisons in a long list.
    while (next < Count() && (atNext = WideCompare(Items(next)->FSortName, key, false)) < 0) {
        lo = next + 1;
        next = lo + step;
        step *= 2;
    }
    // The file at next is known not to be below the key, or next is past the end, so the last
    // candidate is the one before it.
    Integer hi = std::min(next, Count()) - 1;
    while (lo <= hi) {
        const Integer mid = lo + (hi - lo) / 2;
        if (WideCompare(Items(mid)->FSortName, key, false) < 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    index = lo;
    if (lo == next) // the file the steps stopped at, compared already
        return next < Count() && atNext == 0;
    // Reached when halving stopped short of next. If the steps ran past the end, lo may equal
    // Count(), hence the range test before the comparison.
    return lo < Count() && WideCompare(Items(lo)->FSortName, key, false) == 0;
}

// The hash matches upper-cased names exactly, while collation can also treat differently written
// names as equal. A miss in the hash is therefore not final, and the sorted list is searched
// before null is returned.
TPYXSkinFile* TPYXSkinFiles::FindFile(const UnicodeString& key, const TPYXSkinFile* near) const
{
    if (!FIndexed.load(std::memory_order_acquire))
        MakeIndex();
    if (auto it = FByName.find(key); it != FByName.end())
        return it->second;
    Integer index;
    // `near` must point to a live file, as PlaceOf reads its remembered place. If it is not in the
    // list, PlaceOf gives -1 and the search covers the whole list.
    const bool found =
        near ? FindSortedAfter(key, PlaceOf(near), index) : FindSorted(key, index);
    return found ? Items(index) : nullptr;
}

bool TPYXSkinFiles::Find(const UnicodeString& name, TPYXSkinFile*& file) const
{
    file = FindFile(AnsiUpperCase(name), nullptr);
    return file != nullptr;
}

bool TPYXSkinFiles::Find(const UnicodeString& name, TMemoryStream*& stream) const
{
    TPYXSkinFile* file = FindFile(AnsiUpperCase(name), nullptr);
    stream = file ? file->Data()->Stream() : nullptr;
    return stream != nullptr;
}

bool TPYXSkinFiles::Find(const UnicodeString& name, TMemoryStream*& stream, const TPYXSkinFile* near) const
{
    TPYXSkinFile* file = FindFile(AnsiUpperCase(name), near);
    stream = file ? file->Data()->Stream() : nullptr;
    return stream != nullptr;
}

TPYXSkinFile* TPYXSkinFiles::Add(const UnicodeString& name)
{
    Integer index;
    if (Find(name, index)) {
        TPYXSkinFile* file = Items(index);
        // The data object is replaced, not truncated, so other files that share the old one keep
        // their bytes.
        file->ResetData();
        return file;
    }
    auto* file = New<TPYXSkinFile>(name);
    // The index left by the failed Find is the sorted place of the new name, so the list stays in
    // order without a Sort.
    Insert(index, file);
    return file;
}

TPYXSkinFile* TPYXSkinFiles::Add(const UnicodeString& name, Int64 size, TStream* stream)
{
    // Checked before Add, which would otherwise have emptied an existing file of this name by the
    // time the error is raised.
    if (size < 0 || size > stream->Size() - stream->Position())
        throw EReadError(SReadError);
    TPYXSkinFile* file = Add(name);
    StreamCopy(file->Data()->Stream(), stream, size);
    return file;
}

TPYXSkinFile* TPYXSkinFiles::AddFromFile(const UnicodeString& fileName)
{
    std::unique_ptr<TNUXBufferedFileStream> stream = OpenBufferedFileForReading(fileName);
    return Add(WideExtractFileName(fileName), stream->Size(), stream.get());
}

void TPYXSkinFiles::Remove(TPYXSkinFile* file)
{
    Integer index = IndexOf(file);
    if (index >= 0)
        Delete(index);
}

void TPYXSkinFiles::Remove(const UnicodeString& name)
{
    Integer index;
    if (Find(name, index))
        Delete(index);
}

bool TPYXSkinFiles::Rename(const UnicodeString& oldName, const UnicodeString& newName)
{
    if (oldName == newName)
        return false;
    TPYXSkinFile* file;
    if (!Find(oldName, file))
        return false;
    TPYXSkinFile* taken;
    // For a mere change of case the new name finds the file itself, which is no conflict.
    // Identical spellings were turned away above, so true means that the name did change.
    if (Find(newName, taken) && taken != file)
        return false;
    SetFileName(file, newName);
    // The new name may belong at another place, and the binary searches rely on the order.
    Sort();
    return true;
}

void TPYXSkinFiles::ReplaceExt(const UnicodeString& oldExt, const UnicodeString& newExt)
{
    if (oldExt == newExt)
        return;
    // The renamed files are gathered first and conflicts settled afterwards, because the list is
    // out of order until the final Sort and must be walked, not searched.
    std::vector<TPYXSkinFile*> renamed;
    for (TPYXSkinFile* file : *this) {
        UnicodeString ext = WideExtractFileExt(file->Name());
        if (WideSameText(ext, oldExt)) {
            SetFileName(file, WideChangeFileExt(file->Name(), newExt));
            renamed.push_back(file);
        }
    }
    if (renamed.empty())
        return;
    // A renamed file wins over one that already had its new name.
    for (Integer i = Count() - 1; i >= 0; --i) {
        TPYXSkinFile* file = Items(i);
        // Renamed files are not candidates for deletion. Changing ".bmp" to ".img" with a.bmp and
        // a.img present deletes the old a.img and keeps the former a.bmp. If the index exists, the
        // deleted file's entry goes with it, and the renamed one is found by collation.
        if (std::find(renamed.begin(), renamed.end(), file) != renamed.end())
            continue;
        for (TPYXSkinFile* other : renamed)
            if (WideCompare(other->Name(), file->Name(), true) == 0) {
                // Walking from the end keeps the places still to be visited valid after a
                // deletion. The inner loop must stop here, because `file` has left the list.
                Delete(i);
                break;
            }
    }
    Sort();
}

void TPYXSkinFiles::Sort() { TNUXObjectList<TPYXSkinFile>::Sort(); }

namespace {

// Names past the 16-bit count are cut at a whole character; a negative
// count has always read as no files.
const TPlainFilesWriting PlainFilesWriting{
    SWriteError, [](TStream* stream, std::u16string_view name) { StreamWriteWideStringWithLength(stream, name); }};
const TPlainFilesReading PlainFilesReading{
    SReadError, true, [](TStream* stream) { return StreamReadWideStringWithLength(stream); }};

} // namespace

void TPYXSkinFiles::SaveToStream(TStream* stream, const TPlainFilesProgress& onFile) const
{
    WritePlainFiles(
        stream, PlainFilesWriting, Count(),
        [this](Integer index) {
            // The entry points straight at the file's bytes, so the files must stay unchanged
            // while the container is written.
            TPYXSkinFile* file = Items(index);
            return TPlainFile{file->Name(), file->Data()->Memory(), file->Size()};
        },
        onFile);
}

void TPYXSkinFiles::LoadFromStream(TStream* stream)
{
    Clear();
    ReadEntries(stream);
}

void TPYXSkinFiles::ReadEntries(TStream* stream, const TPlainFilesProgress& onFile)
{
    // Entries go through Add, so a later entry of the same name replaces the bytes of the earlier
    // one but keeps its spelling. If an entry fails, the files read before it stay in the list.
    ReadPlainFiles(
        stream, PlainFilesReading, [&](const UnicodeString& name, Integer size) { Add(name, size, stream); }, onFile);
}

// --- Details and resources -----------------------------------------------------

void PYXSaveFittedPreviewToStream(TBitmap* bitmap, TStream* stream)
{
    // The sides are held in 64 bits so that their products below cannot overflow. The bitmap must
    // not be empty, as a side serves as the divisor.
    const Int64 w = bitmap->Width(), h = bitmap->Height();
    // The larger of the two scale-downs wins; neither side drops below 1.
    Int64 width = std::min<Int64>(w, PYXPreviewWidth), height = std::min<Int64>(h, PYXPreviewHeight);
    // Comparing cross products tells which limit binds without fractions. A 300 x 100 bitmap
    // starts at 120 x 90; 300 * 90 exceeds 100 * 120, so the height becomes 100 * 120 / 300 = 40.
    // A 100 x 300 one keeps the height 90 and gets the width 30, and a 100 x 50 one stays as it
    // is.
    if (w * height > h * width)
        height = std::max<Int64>(1, h * width / w);
    else
        width = std::max<Int64>(1, w * height / h);
    TBitmap fitted;
    fitted.SetPixelFormat(pf24bit);
    fitted.SetSize(Integer(width), Integer(height));
    // This mode averages source pixels when shrinking, where the default one drops them. It is a
    // setting of the canvas, so it has to precede the drawing.
    SetStretchBltMode(fitted.Canvas()->Handle(), HALFTONE);
    fitted.Canvas()->StretchDraw(TRect{0, 0, Integer(width), Integer(height)}, bitmap);
    fitted.SaveToStream(stream);
}

TPYXSkinDetails::TPYXSkinDetails() : FPreview(New<TNUXBitmap>()) {}

TPYXSkinDetails::~TPYXSkinDetails() { Free(FPreview); }

void TPYXSkinDetails::BeforeDestruction()
{
    // Done before the destructors begin, so the links are released while the object is still
    // whole.
    TNUXObjectLinks::Release(this);
    inherited::BeforeDestruction();
}

void TPYXSkinDetails::SetAuthor(std::u16string_view value) { FAuthor = WideTrim(value); }

void TPYXSkinDetails::SetDescription(std::u16string_view value) { FDescription = WideTrim(value); }

void TPYXSkinDetails::Assign(const TPYXSkinDetails* source)
{
    if (!source) {
        Clear();
        return;
    }
    // Going on would load the preview from a copy of itself for nothing.
    if (source == this)
        return;
    // Copied through its bitmap file image: bitmaps do not assign each other.
    if (source->FPreview->Empty())
        FPreview->SetSize(0, 0);
    else {
        TMemoryStream image;
        source->FPreview->SaveToStream(&image);
        // Saving leaves the position at the end; loading has to start from the beginning.
        image.SetPosition(0);
        FPreview->LoadFromStream(&image);
    }
    SetAuthor(source->FAuthor);
    SetDescription(source->FDescription);
    FName = source->FName;
    FVersion = source->FVersion;
}

void TPYXSkinDetails::Clear()
{
    FAuthor.clear();
    FDescription.clear();
    FName.clear();
    FPreview->SetSize(0, 0);
    FVersion.Reset();
}

void TPYXSkinSharedImages::Add(IPYXSkinFileData* data, TNUXSkinImageSetImage* image)
{
    // An image already kept for this data is let go first, so each entry stands for exactly one
    // reference.
    Remove(data);
    image->ReferenceAdd();
    // The key is a bare address. The counted pointer beside it keeps the data alive, so that
    // address cannot come to mean another object while the entry exists.
    FItems[data] = {TComPtr<IPYXSkinFileData>(data), image};
}

TNUXSkinImageSetImage* TPYXSkinSharedImages::Find(IPYXSkinFileData* data) const
{
    auto it = FItems.find(data);
    return it == FItems.end() ? nullptr : it->second.second;
}

void TPYXSkinSharedImages::Remove(IPYXSkinFileData* data)
{
    auto it = FItems.find(data);
    if (it == FItems.end())
        return;
    // The image is copied out because erasing ends the iterator's life and may free the data
    // object as well.
    TNUXSkinImageSetImage* image = it->second.second;
    FItems.erase(it);
    image->ReferenceRemove();
}

void TPYXSkinSharedImages::Clear()
{
    while (!FItems.empty())
        Remove(FItems.begin()->first);
}

// Adds without looking for an equal entry; LoadSetImage calls Find first. The entry is filed under
// the hash of the bytes as they are now, so data changed in place afterwards would not be found by
// its new content.
void TPYXSkinDecodedImages::Add(IPYXSkinFileData* data, Integer dpi, TNUXSkinImageSetImage* image)
{
    image->ReferenceAdd();
    FItems.emplace(HashOf(data), TDecoded{TComPtr<IPYXSkinFileData>(data), dpi, image});
}

TNUXSkinImageSetImage* TPYXSkinDecodedImages::Find(IPYXSkinFileData* data, Integer dpi) const
{
    const Int64 size = data->Size();
    // The DPI is not part of the hash, so one range can hold the same bytes read at several DPIs
    // as well as different bytes that collide. The cheap tests run first, and the equal size makes
    // the memory comparison valid for both sides.
    auto [first, last] = FItems.equal_range(HashOf(data));
    for (auto it = first; it != last; ++it) {
        const TDecoded& decoded = it->second;
        if (decoded.DPI == dpi && decoded.Data->Size() == size &&
            (decoded.Data.Get() == data || std::memcmp(decoded.Data->Memory(), data->Memory(), size_t(size)) == 0))
            return decoded.Image;
    }
    return nullptr;
}

void TPYXSkinDecodedImages::Clear()
{
    for (auto& [hash, decoded] : FItems)
        decoded.Image->ReferenceRemove();
    FItems.clear();
}

// The size and three samples of the bytes (the start, the middle, the end):
// every look-up and insert hashes, and the full comparison in Find decides.
size_t TPYXSkinDecodedImages::HashOf(IPYXSkinFileData* data)
{
    constexpr size_t sample = 64;
    const std::string_view bytes(static_cast<const char*>(data->Memory()), size_t(data->Size()));
    const std::hash<std::string_view> hash;
    if (bytes.size() <= 3 * sample)
        return hash(bytes);
    size_t h = bytes.size();
    // For 1000 bytes the samples start at 0, 468 and 936. Data of at most 192 bytes is hashed
    // whole above, so the three samples do not overlap here.
    for (size_t at : {size_t(0), bytes.size() / 2 - sample / 2, bytes.size() - sample})
        h = h * 31 + hash(bytes.substr(at, sample));
    return h;
}

TPYXSkinResources::TPYXSkinResources() : FFiles(New<TPYXSkinFiles>()) {}

TPYXSkinResources::~TPYXSkinResources()
{
    // Lets go of the images while the files still exist; the member's own destructor would run
    // only after this body.
    FSharedImages.Clear();
    Free(FFiles);
}

void TPYXSkinResources::LoadBitmap(const UnicodeString& name, TBitmap* bitmap)
{
    TMemoryStream* stream;
    if (FFiles->Find(name + u".bmp", stream))
        bitmap->LoadFromStream(stream);
    else
        bitmap->SetSize(0, 0);
}

namespace {

// A base name upper-cased once for the files looked for by it: the case is
// mapped unit by unit, so the name with an extension upper-cases to the
// upper-cased name followed by the extension's upper case.
class TUpperFileKey {
public:
    explicit TUpperFileKey(std::u16string_view baseName) : FBaseLength(baseName.size())
    {
        FKey.reserve(FBaseLength + LongestExtension);
        FKey.assign(baseName);
        CharUpperBuff(FKey.data(), FBaseLength);
    }
    // Cuts the key back to the base and appends: "button" gives "BUTTON.IMG", then "BUTTON.BMP".
    // Both results are the same string, so a returned reference is good only until the next call.
    // The extension must be upper-cased already.
    const UnicodeString& With(std::u16string_view upperExtension)
    {
        FKey.resize(FBaseLength);
        FKey += upperExtension;
        return FKey;
    }

private:
    static constexpr size_t LongestExtension = 7; // ".IMGSET"
    UnicodeString FKey;
    size_t FBaseLength;
};

// The image file of the base name: its ".img", else its ".bmp".
TPYXSkinFile* FindImageFile(const TPYXSkinFiles* files, TUpperFileKey& key)
{
    TPYXSkinFile* file = files->FindUpperCased(key.With(u".IMG"));
    return file ? file : files->FindUpperCased(key.With(u".BMP"));
}

} // namespace

void TPYXSkinResources::LoadImage(const UnicodeString& name, TNUXSkinImage* image)
{
    TUpperFileKey key(name);
    if (TPYXSkinFile* file = FindImageFile(FFiles, key))
        image->LoadFromStream(file->Data()->Stream());
    else
        image->Clear();
}

void TPYXSkinResources::LoadImage(const UnicodeString& name, TNUXSkinImageSet* set)
{
    // Each way out, by exception or not, has to pass one EndUpdate to balance this.
    set->BeginUpdate();
    try {
        // A texture's set is mostly its image alone, whose file sorts just
        // before where the set's would be.
        TUpperFileKey key(name);
        // Looked for even when a descriptor exists, because it is the starting point for the next
        // search. A descriptor that is found takes precedence, and the plain image then loads only
        // if one of its nodes names it.
        TPYXSkinFile* image = FindImageFile(FFiles, key);
        if (TPYXSkinFile* descriptor = FFiles->FindUpperCased(key.With(u".IMGSET"), image)) {
            // Cleared before the descriptor is parsed, so one that fails to parse or has no
            // imageSet root leaves the set empty.
            set->Clear();
            TNUXXMLDocument document;
            document.LoadFromStream(descriptor->Data()->Stream());
            if (TNUXXMLNode* root = document.FindNode("imageSet"))
                for (Integer i = 0; i < root->Count(); ++i) {
                    TNUXXMLNode* node = root->Nodes(i);
                    if (node->NodeName() != "image")
                        continue;
                    // A set image scales by its DPI: one without a usable DPI is left out.
                    Integer dpi = node->Attributes()->GetValueAsInteger("dpi", 0);
                    if (dpi <= 0)
                        continue;
                    // The node's text is again a base name, tried as ".img" and then ".bmp". A
                    // name without a file is passed over and the other images still load.
                    TUpperFileKey imageKey(node->NodeValue());
                    if (TPYXSkinFile* file = FindImageFile(FFiles, imageKey))
                        LoadSetImage(file, set, dpi);
                }
        } else if (image)
            LoadOnlySetImage(image, set);
        else
            set->Clear();
    } catch (...) {
        set->EndUpdate();
        throw;
    }
    set->EndUpdate();
}

// Tries the cheapest source first: an image registered for this very data object, then one decoded
// earlier from equal bytes, and only then the decoder.
void TPYXSkinResources::LoadSetImage(TPYXSkinFile* file, TNUXSkinImageSet* set, Integer dpi)
{
    IPYXSkinFileData* data = file->Data().Get();
    TNUXSkinImageSetImage* shared = FSharedImages.Find(data);
    // A registered image has a single DPI; if another is asked for, the file is decoded anew.
    if (shared && shared->DPI() == dpi) {
        set->Add(shared);
        return;
    }
    if (!FDecodedImages) {
        set->Add(data->Stream(), dpi);
        return;
    }
    if (TNUXSkinImageSetImage* decoded = FDecodedImages->Find(data, dpi)) {
        set->Add(decoded);
        return;
    }
    // The set creates the image, and the cache takes its own reference, so later files of the same
    // bytes can use it.
    FDecodedImages->Add(data, dpi, set->Add(data->Stream(), dpi));
}

void TPYXSkinResources::LoadOnlySetImage(TPYXSkinFile* file, TNUXSkinImageSet* set)
{
    // What a clear and the add would leave, without the cleared copy of the
    // set's image (held by its texture too) that the add would drop again.
    try {
        LoadSetImage(file, set, 96);
    } catch (...) {
        set->Clear(); // an image that does not decode leaves the set cleared
        throw;
    }
    // Images of other DPIs are left from the set's earlier content. They go only after the new one
    // has loaded, from the end so that a deletion does not shift those still to be checked.
    for (Integer i = set->Count() - 1; i >= 0; --i)
        if (set->Items(i)->DPI() != 96)
            set->Delete(i);
}

// A plain switch, not a counter: turning it on again keeps the images gathered so far, but one
// call with false drops them all, even inside an outer sharing scope.
void TPYXSkinResources::SetShareDecodedImages(bool value)
{
    if (!value)
        FDecodedImages.reset();
    else if (!FDecodedImages)
        FDecodedImages = std::make_unique<TPYXSkinDecodedImages>();
}

TNUXXMLDocument* TPYXSkinResources::LoadSchema(const UnicodeString& name)
{
    // The holder frees the document if loading throws. On success the caller owns it, and a
    // missing file gives an empty document, not null.
    auto document = std::make_unique<TNUXXMLDocument>();
    LoadSchema(name, document.get());
    return document.release();
}

void TPYXSkinResources::LoadSchema(const UnicodeString& name, TNUXXMLDocument* document)
{
    TMemoryStream* stream;
    if (FFiles->Find(name + u".xml", stream))
        document->LoadFromStream(stream);
    else
        document->Clear();
}

void TPYXSkinResources::SaveBitmap(const UnicodeString& name, TBitmap* bitmap)
{
    // An empty bitmap writes nothing and leaves any existing file of that name as it was.
    if (!bitmap->Empty())
        bitmap->SaveToStream(FFiles->Add(name + u".bmp")->Data()->Stream());
}

void TPYXSkinResources::SaveImage(const UnicodeString& name, TNUXSkinImage* image)
{
    image->CheckBitsState(ibsPremultiplied);
    image->SaveToStream(FFiles->Add(name + u".img")->Data()->Stream());
}

void TPYXSkinResources::SaveImage(const UnicodeString& name, TNUXSkinImageSet* set)
{
    // One image needs no descriptor: it is written as a plain ".img", which LoadImage reads back
    // at 96 dpi.
    if (set->Count() == 1) {
        SaveImage(name, set->Items(0));
        return;
    }
    TNUXXMLDocument document;
    TNUXXMLNode* root = document.Add("imageSet");
    for (Integer i = 0; i < set->Count(); ++i) {
        TNUXSkinImageSetImage* image = set->Items(i);
        if (!CanSaveImage(image))
            continue;
        // The DPI goes into the name to keep the files apart: "button" with images of 96 and 144
        // dpi gives button.img, button-144.img and button.imgset, which lists both.
        UnicodeString baseName = image->DPI() == 96 ? name : name + u"-" + IntToStr(image->DPI());
        TNUXXMLNode* node = root->Add("image");
        node->Attributes()->SetValueAsInteger("dpi", image->DPI());
        node->SetNodeValue(baseName);
        SaveImage(baseName, image);
    }
    SaveSchema(name, &document, u".imgset");
}

void TPYXSkinResources::SaveSchema(const UnicodeString& name, TNUXXMLDocument* document, const UnicodeString& extension)
{
    // Add supplies fresh empty data, so nothing of a longer earlier document remains behind the
    // new one.
    TMemoryStream* stream = FFiles->Add(name + extension)->Data()->Stream();
    if (Optimize())
        document->SaveToStream(stream, xdfBinary);
    else
        document->SaveToStream(stream, xdfText, {cfsLevelIndents, cfsEachNodeFromNewLine});
}

TPYXSkin::~TPYXSkin()
{
    Free(FResources);
    Free(FDetails);
}

void TPYXSkin::AfterConstruction()
{
    inherited::AfterConstruction();
    // Called here and not in the constructor, where a virtual call would not reach a derived
    // class's CreateResources.
    FResources = CreateResources();
    FDetails = New<TPYXSkinDetails>();
}

TPYXSkinResources* TPYXSkin::CreateResources() { return New<TPYXSkinResources>(); }

void TPYXSkin::Clear()
{
    FDetails->Clear();
    // Only the files go; entries in the resources' shared images stay until they are removed or
    // cleared there.
    Files()->Clear();
}
