/*
 * Offers the Win32 and OLE clipboards on top of the back end's store, which keeps bytes under
 * format names. A thread opens the clipboard, its changes gather in the shared TClipboardState,
 * and closing hands them to the store as one set. Reads pass through TOpenData, which shows the
 * opening thread its own unsaved changes and everyone else the store. OleSetClipboard skips the
 * pending stage: it writes to the store directly and remembers the sequence number, by which later
 * calls tell whether that content is still there. The clipboard functions that touch this state
 * hold its lock.
 */
#include "platform/ole/Clipboard.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/classes/Threads.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Codecs.h"
#include "platform/gfx/DC.h"
#include "platform/os/CodePages.h"
#include "platform/ole/GlobalMemory.h"
#include "platform/ole/NamedData.h"
#include "platform/win/ClipboardFormats.h"

namespace {
thread_local int OleCount = 0;

// The position in the table is the format's number. Slot 0 is null because no format has that
// number, so searches start at 1.
constexpr const char16_t* StandardNames[] = {
    nullptr,       u"CF_TEXT",     u"CF_BITMAP",  u"CF_METAFILEPICT", u"CF_SYLK",         u"CF_DIF",
    u"CF_TIFF",    u"CF_OEMTEXT",  u"CF_DIB",     u"CF_PALETTE",      u"CF_PENDATA",      u"CF_RIFF",
    u"CF_WAVE",    u"CF_UNICODETEXT", u"CF_ENHMETAFILE", u"CF_HDROP", u"CF_LOCALE",       u"CF_DIBV5",
};
constexpr UINT FirstRegistered = 0xC000;
constexpr UINT LastRegistered = 0xFFFF;

bool SameName(std::u16string_view a, std::u16string_view b)
{
    // Folds A to Z only; other letters must match exactly.
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char16_t x, char16_t y) {
               return lower(x) == lower(y);
           });
}

struct TFormatNames {
    std::mutex Lock;
    // Names are only appended, which keeps each number valid once it has been given out.
    std::vector<UnicodeString> Names; // index + FirstRegistered
};
TFormatNames& FormatNames()
{
    static TFormatNames names;
    return names;
}

// The display's clipboard as named data.
class TStoreData final : public IDragData {
public:
    std::vector<UnicodeString> Formats() override { return WindowBackend().Clipboard().Formats(); }
    bool GetData(const UnicodeString& format, TBytes& data) override
    {
        return WindowBackend().Clipboard().GetData(format, data);
    }
};

// --- CF_BITMAP as CF_DIB ----------------------------------------------------

// A 32-bit bottom-up DIB of the bitmap; empty when it has no pixels.
TBytes DibOfBitmap(HBITMAP bitmap)
{
    BITMAPINFO info;
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    // With no buffer, GetDIBits only fills in the header, which is how the size is learnt.
    if (!GetDIBits(0, bitmap, 0, 0, nullptr, &info, 0) || info.bmiHeader.biWidth <= 0)
        return {};
    const LONG width = info.bmiHeader.biWidth, height = std::abs(info.bmiHeader.biHeight);
    // The header is rebuilt, since the one filled in describes the bitmap's own format, while the
    // data wanted is 32-bit and bottom-up. Rows of 32-bit pixels need no padding: 10 by 20 pixels
    // take 800 bytes, 840 with the 40-byte header.
    info.bmiHeader = BITMAPINFOHEADER();
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biSizeImage = DWORD(width) * DWORD(height) * 4;
    TBytes dib(sizeof(BITMAPINFOHEADER) + info.bmiHeader.biSizeImage, 0);
    // Fewer rows than asked for counts as failure, so no half-filled image is passed on.
    if (GetDIBits(0, bitmap, 0, UINT(height), dib.data() + sizeof(BITMAPINFOHEADER), &info, 0) != height)
        return {};
    std::memcpy(dib.data(), &info.bmiHeader, sizeof(BITMAPINFOHEADER));
    return dib;
}

// A new 32-bit bitmap of a DIB; 0 for a DIB that does not decode.
HBITMAP BitmapOfDib(const TBytes& dib)
{
    TBytes file;
    // The DIB is first turned into a BMP file in memory, so that the ordinary image codec can
    // decode whatever depth it has.
    if (!FormatDataToTarget(FormatDib, u"image/bmp", dib, file))
        return 0;
    try {
        const TImageData image = FindImageCodec(u"image/bmp")->Decode(std::span<const Byte>(file.data(), file.size()));
        BITMAPINFO info;
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = image.Width;
        // A negative height makes the section top-down, matching the order of image.Row. Row y
        // then starts at y * Width * 4, so row 3 of a 10 pixel wide image is at byte 120.
        info.bmiHeader.biHeight = -image.Height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        const HBITMAP bitmap = CreateDIBSection(0, &info, 0, &bits);
        if (!bitmap)
            return 0;
        for (int y = 0; y < image.Height; ++y)
            std::memcpy(static_cast<Byte*>(bits) + size_t(y) * image.Width * 4, image.Row(y), size_t(image.Width) * 4);
        return bitmap;
    } catch (const Exception&) {
        return 0;
    }
}

// --- The open clipboard -----------------------------------------------------

struct TClipboardState {
    // Recursive, because OleSetClipboard renders the data object with the lock held, and that
    // object may call clipboard functions on the same thread.
    std::recursive_mutex Lock;
    DWORD Opener = 0; // thread id
    // Tells an opening that only reads from one that writes. Changed with an empty Pending means
    // the clipboard is to be emptied.
    bool Changed = false;
    std::vector<TClipboardItem> Pending;            // what this opening set
    std::vector<std::pair<UINT, HANDLE>> Taken;     // given by SetClipboardData
    std::map<UINT, HANDLE> Handed;                  // answers of GetClipboardData
    TComPtr<IDataObject> Current;                   // of OleSetClipboard
    // The store's sequence number just after Current was rendered; a different number later means
    // the content has been replaced.
    DWORD CurrentSequence = 0;
};
TClipboardState& State()
{
    static TClipboardState state;
    return state;
}

void FreeHandle(UINT format, HANDLE handle)
{
    if (format == CF_BITMAP)
        DeleteObject(handle);
    else
        GlobalFree(handle);
}

// Runs on closing and on emptying, so blocks obtained from GetClipboardData become invalid at
// either point.
void FreeHandles(TClipboardState& s)
{
    for (auto& [format, handle] : s.Taken)
        FreeHandle(format, handle);
    for (auto& [format, handle] : s.Handed)
        FreeHandle(format, handle);
    s.Taken.clear();
    s.Handed.clear();
}

bool OpenedHere(TClipboardState& s) { return s.Opener && s.Opener == GetCurrentThreadId(); }

// What a format is kept as, and its bytes; false for data that cannot be read.
bool Stored(UINT format, HANDLE data, UnicodeString& name, TBytes& bytes)
{
    // Only copies the data out. The handle is left alone, so the caller still owns it when this
    // fails.
    if (format == CF_BITMAP) {
        bytes = DibOfBitmap(data);
        name = FormatDib;
        return !bytes.empty();
    }
    if (!GlobalSize(data))
        return false;
    if (format == CF_TEXT) {
        const TBytes ansi = GlobalBytes(data);
        const std::string_view text(reinterpret_cast<const char*>(ansi.data()), ansi.size());
        // The text ends at the first NUL, or at the end of the block when there is none, because
        // substr accepts npos as a length.
        bytes = StringToUnicodeText(AnsiToUnicode(text.substr(0, text.find('\0'))));
        name = FormatUnicodeText;
    } else {
        bytes = GlobalBytes(data);
        name = ClipboardFormatToName(format);
    }
    // A number that was never registered has no name and cannot be stored.
    return !name.empty();
}

// The clipboard's content as this opening sees it.
class TOpenData final : public IDragData {
public:
    explicit TOpenData(TClipboardState& s) : FState(s) {}
    std::vector<UnicodeString> Formats() override
    {
        if (!Pending())
            return FStore.Formats();
        std::vector<UnicodeString> names;
        for (const TClipboardItem& item : FState.Pending)
            names.push_back(item.Format);
        return names;
    }
    bool GetData(const UnicodeString& format, TBytes& data) override
    {
        if (!Pending())
            return FStore.GetData(format, data);
        for (const TClipboardItem& item : FState.Pending)
            if (item.Format == format) {
                data = item.Data;
                return true;
            }
        return false;
    }

private:
    // Once this opening has changed something, the store is no longer consulted, even for formats
    // missing from Pending: after EmptyClipboard the opener sees nothing until it sets data. Must
    // be called with the state's lock held.
    bool Pending() const { return FState.Changed && OpenedHere(FState); }

    TClipboardState& FState;
    TStoreData FStore;
};
} // namespace

// --- OLE start-up ------------------------------------------------------------

HRESULT OleInitialize(void* reserved)
{
    if (reserved)
        return E_INVALIDARG;
    return OleCount++ == 0 ? S_OK : S_FALSE;
}

void OleUninitialize()
{
    // Calls beyond the matching OleInitialize are ignored, so the count cannot drop below zero.
    if (OleCount > 0)
        --OleCount;
}

bool detail::OleInitializedHere() { return OleCount > 0; }

// --- Formats ------------------------------------------------------------------

UINT RegisterClipboardFormat(const char16_t* name)
{
    if (!name || !*name)
        return 0;
    const std::u16string_view text(name);
    for (UINT i = 1; i < std::size(StandardNames); ++i)
        if (text == StandardNames[i])
            return i;
    TFormatNames& n = FormatNames();
    // Search and append share one lock, so two threads registering the same name get the same
    // number.
    std::lock_guard guard(n.Lock);
    for (size_t i = 0; i < n.Names.size(); ++i)
        if (SameName(n.Names[i], text))
            return FirstRegistered + UINT(i);
    // The range holds 0x4000 names. With that many present the size exceeds 0xFFFF - 0xC000 =
    // 0x3FFF, and new names are refused while known ones are still found above.
    if (n.Names.size() > LastRegistered - FirstRegistered)
        return 0;
    n.Names.emplace_back(text);
    return FirstRegistered + UINT(n.Names.size() - 1);
}

UnicodeString ClipboardFormatToName(UINT format)
{
    if (format > 0 && format < std::size(StandardNames))
        return StandardNames[format];
    if (format < FirstRegistered)
        return {};
    TFormatNames& n = FormatNames();
    std::lock_guard guard(n.Lock);
    return format - FirstRegistered < n.Names.size() ? n.Names[format - FirstRegistered] : UnicodeString();
}

int GetClipboardFormatName(UINT format, char16_t* buffer, int maxCount)
{
    if (format < FirstRegistered || !buffer || maxCount <= 0)
        return 0;
    const UnicodeString name = ClipboardFormatToName(format);
    // Leaves room for the NUL: a name of 10 characters with maxCount 8 gives 7 characters, and 7
    // is returned.
    const int n = std::min<int>(int(name.size()), maxCount - 1);
    std::copy_n(name.data(), n, buffer);
    buffer[n] = 0;
    return n;
}

UINT detail::ClipboardFormatFromName(const UnicodeString& name) { return RegisterClipboardFormat(name.c_str()); }

// --- The clipboard -------------------------------------------------------------

BOOL OpenClipboard(HWND)
{
    TClipboardState& s = State();
    std::lock_guard guard(s.Lock);
    // The thread that has it open may open it again. Openings are not counted, so the first
    // CloseClipboard ends them all.
    if (s.Opener && !OpenedHere(s))
        return false;
    s.Opener = GetCurrentThreadId();
    return true;
}

BOOL CloseClipboard()
{
    TClipboardState& s = State();
    std::lock_guard guard(s.Lock);
    if (!OpenedHere(s))
        return false;
    // Only a changed opening writes to the store; one that just read leaves the content and its
    // sequence number alone. The OLE object is let go because its data has now been replaced.
    if (s.Changed) {
        WindowBackend().Clipboard().SetContent(std::move(s.Pending));
        s.Current.Reset();
    }
    s.Pending.clear();
    s.Changed = false;
    FreeHandles(s);
    s.Opener = 0;
    return true;
}

BOOL EmptyClipboard()
{
    TClipboardState& s = State();
    std::lock_guard guard(s.Lock);
    if (!OpenedHere(s))
        return false;
    s.Pending.clear();
    // The store keeps the old content until CloseClipboard, so other readers still see it
    // meanwhile.
    s.Changed = true;
    FreeHandles(s);
    return true;
}

HANDLE SetClipboardData(UINT format, HANDLE data)
{
    TClipboardState& s = State();
    std::lock_guard guard(s.Lock);
    UnicodeString name;
    TBytes bytes;
    // On each of these failures the handle has not been added to Taken, so the caller must still
    // free it.
    if (!OpenedHere(s) || !data || !Stored(format, data, name, bytes))
        return 0;
    // Compared by stored name, not by number: CF_TEXT and CF_UNICODETEXT share one name, so the
    // later of the two replaces the earlier. The replaced block stays in Taken and is freed with
    // the others.
    std::erase_if(s.Pending, [&](const TClipboardItem& item) { return item.Format == name; });
    s.Pending.push_back({name, std::move(bytes)});
    s.Changed = true;
    s.Taken.emplace_back(format, data);
    return data;
}

HANDLE GetClipboardData(UINT format)
{
    TClipboardState& s = State();
    std::lock_guard guard(s.Lock);
    if (!OpenedHere(s))
        return 0;
    // A format asked for twice gives the same handle, so each block is recorded, and freed, once.
    if (auto it = s.Handed.find(format); it != s.Handed.end())
        return it->second;
    TOpenData data(s);
    TBytes bytes;
    HANDLE handle = 0;
    if (format == CF_BITMAP) {
        if (data.GetData(FormatDib, bytes))
            handle = BitmapOfDib(bytes);
    } else if (detail::ReadNamedFormat(data, format, bytes)) {
        handle = GlobalAllocCopy(bytes.data(), bytes.size());
    }
    if (handle)
        s.Handed.emplace(format, handle);
    return handle;
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    TClipboardState& s = State();
    std::lock_guard guard(s.Lock);
    TOpenData data(s);
    // Bitmaps are kept as CF_DIB, so that is the format to look for. The clipboard need not be
    // open for this question.
    if (format == CF_BITMAP)
        format = CF_DIB;
    const std::vector<UINT> formats = detail::NamedFormats(data);
    return std::find(formats.begin(), formats.end(), format) != formats.end();
}

DWORD GetClipboardSequenceNumber() { return WindowBackend().Clipboard().SequenceNumber(); }

// --- The OLE clipboard -----------------------------------------------------------

HRESULT OleSetClipboard(IDataObject* data)
{
    if (!detail::OleInitializedHere())
        return CO_E_NOTINITIALIZED;
    TClipboardState& s = State();
    std::lock_guard guard(s.Lock);
    if (s.Opener && !OpenedHere(s))
        return CLIPBRD_E_CANT_OPEN;
    IClipboardStore& store = WindowBackend().Clipboard();
    if (!data) {
        // Empties the store only while it still holds what OleSetClipboard put there; newer
        // content is left untouched.
        if (s.Current && store.SequenceNumber() == s.CurrentSequence)
            store.SetContent({});
        s.Current.Reset();
        return S_OK;
    }
    // The object is rendered and stored first. Current changes only on success, and the sequence
    // number is read afterwards so that it belongs to the new content.
    if (!store.SetContent(detail::RenderDataObject(data)))
        return CLIPBRD_E_CANT_SET;
    s.Current = data;
    s.CurrentSequence = store.SequenceNumber();
    return S_OK;
}

// The object handed out reads the store on request, not through TOpenData, so it does not show the
// pending changes of an open clipboard. Detach passes its reference to the caller, who must
// release it.
HRESULT OleGetClipboard(IDataObject** data)
{
    if (!data)
        return E_INVALIDARG;
    *data = nullptr;
    if (!detail::OleInitializedHere())
        return CO_E_NOTINITIALIZED;
    *data = TComPtr<IDataObject>(New<detail::TNamedDataObject>(std::make_unique<TStoreData>())).Detach();
    return S_OK;
}

HRESULT OleFlushClipboard()
{
    if (!detail::OleInitializedHere())
        return CO_E_NOTINITIALIZED;
    TClipboardState& s = State();
    std::lock_guard guard(s.Lock);
    // The data was already rendered into the store by OleSetClipboard, so dropping the reference
    // is enough.
    s.Current.Reset();
    return S_OK;
}

HRESULT OleIsCurrentClipboard(IDataObject* data)
{
    TClipboardState& s = State();
    std::lock_guard guard(s.Lock);
    return data && s.Current == data && WindowBackend().Clipboard().SequenceNumber() == s.CurrentSequence ? S_OK
                                                                                                         : S_FALSE;
}

// --- Plain text ----------------------------------------------------------------

void SetClipboardText(const UnicodeString& AText)
{
    if (!OpenClipboard(0))
        return;
    // Required before setting, and it means that a failed allocation below leaves an empty
    // clipboard after closing.
    EmptyClipboard();
    // The size counts bytes and includes the NUL: three characters take 8 bytes.
    HGLOBAL data = GlobalAllocCopy(AText.c_str(), (AText.size() + 1) * sizeof(char16_t));
    // A block that was accepted belongs to the clipboard, so it is freed here only when refused.
    if (data && !SetClipboardData(CF_UNICODETEXT, data))
        GlobalFree(data);
    CloseClipboard();
}

UnicodeString ClipboardText()
{
    UnicodeString text;
    if (!OpenClipboard(0))
        return text;
    if (HGLOBAL data = GetClipboardData(CF_UNICODETEXT)) {
        // The block may be longer than its text, or lack a NUL, so the search below is bounded by
        // this count.
        SIZE_T size = GlobalSize(data) / sizeof(char16_t);
        if (auto* p = static_cast<const char16_t*>(GlobalLock(data))) {
            text.assign(p, std::find(p, p + size, u'\0'));
            GlobalUnlock(data);
        }
    }
    // Closing frees the block, so the text had to be copied out before this.
    CloseClipboard();
    return text;
}
