/*
 * Stores clipboard and drag data as plain bytes and converts between those bytes and OLE storage
 * media. SetData reads a medium through BytesFromMedium and files the bytes under format, aspect
 * and index; GetData finds them again and builds a fresh medium through MediumFromBytes, so giver
 * and receiver share no memory. A stream medium is a TMemoryStream behind a TStreamAdapter, which
 * turns the stream's exceptions into HRESULTs for the COM caller. Format enumerators walk a
 * snapshot of the descriptors, so a later SetData does not disturb one already handed out.
 */
#include "platform/ole/DataObject.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_CLASS(TStreamAdapter, [](TClassBuilder<TStreamAdapter>& c) { c.Implements<IStream, ISequentialStream>(); })
IMPLEMENT_CLASS(TEnumFormatEtc, [](TClassBuilder<TEnumFormatEtc>& c) { c.Implements<IEnumFORMATETC>(); })
IMPLEMENT_CLASS(TDataObject, [](TClassBuilder<TDataObject>& c) { c.Implements<IDataObject>(); })

void ReleaseStgMedium(STGMEDIUM* medium)
{
    if (!medium)
        return;
    // With pUnkForRelease set, the data belongs to that object; freeing the handle or stream here
    // as well would release it twice.
    if (medium->pUnkForRelease)
        medium->pUnkForRelease->_Release();
    else if (medium->tymed == TYMED_HGLOBAL)
        GlobalFree(medium->hGlobal);
    else if (medium->tymed == TYMED_ISTREAM && medium->pstm)
        medium->pstm->_Release();
    *medium = STGMEDIUM();
}

// --- TStreamAdapter --------------------------------------------------------

TStreamAdapter::TStreamAdapter(TStream* stream, TStreamOwnership ownership) : FStream(stream), FOwnership(ownership) {}

// With soReference the stream stays with its owner, who must keep it alive for as long as anyone
// holds this adapter.
TStreamAdapter::~TStreamAdapter()
{
    if (FOwnership == soOwned)
        Free(FStream);
}

HRESULT TStreamAdapter::Read(void* data, ULONG count, ULONG* read)
{
    if (!data)
        return STG_E_INVALIDPOINTER;
    try {
        const Int64 n = FStream->Read(data, count);
        if (read)
            *read = ULONG(n);
        // CopyTo relies on this: it takes success with zero bytes as the end.
        return S_OK; // a short read is the end of the stream
    } catch (const Exception&) {
        return STG_E_READFAULT;
    }
}

HRESULT TStreamAdapter::Write(const void* data, ULONG count, ULONG* written)
{
    if (!data)
        return STG_E_INVALIDPOINTER;
    try {
        const Int64 n = FStream->Write(data, count);
        // The count is stored before the result is chosen, so a caller that gets STG_E_MEDIUMFULL
        // still learns how much went in.
        if (written)
            *written = ULONG(n);
        return n == count ? S_OK : STG_E_MEDIUMFULL;
    } catch (const Exception&) {
        return STG_E_WRITEFAULT;
    }
}

HRESULT TStreamAdapter::Seek(Int64 move, DWORD origin, UInt64* newPosition)
{
    if (origin > STREAM_SEEK_END)
        return STG_E_INVALIDFUNCTION;
    try {
        // The cast needs TSeekOrigin to number start, current and end as 0, 1 and 2, like the
        // STREAM_SEEK constants; the check above keeps other values out.
        const Int64 position = FStream->Seek(move, TSeekOrigin(origin));
        if (position < 0)
            return STG_E_INVALIDFUNCTION;
        if (newPosition)
            *newPosition = UInt64(position);
        return S_OK;
    } catch (const Exception&) {
        return STG_E_INVALIDFUNCTION;
    }
}

HRESULT TStreamAdapter::SetSize(UInt64 newSize)
{
    // Larger values would turn negative in the cast to Int64.
    if (newSize > UInt64(INT64_MAX))
        return STG_E_INVALIDFUNCTION;
    try {
        FStream->SetSize(Int64(newSize));
        // The size is read back because a stream may leave it unchanged without throwing.
        return FStream->Size() == Int64(newSize) ? S_OK : E_FAIL;
    } catch (const Exception&) {
        return STG_E_MEDIUMFULL;
    }
}

// Copies from the current position in blocks of up to 64 KB until count bytes are done or the
// stream ends, so a huge count means "the rest". For example, a count of 100000 reads 65536 and
// then 34464 bytes. Running out early is still success; the caller sees it in the totals.
HRESULT TStreamAdapter::CopyTo(IStream* target, UInt64 count, UInt64* read, UInt64* written)
{
    if (!target)
        return STG_E_INVALIDPOINTER;
    Byte buffer[65536];
    UInt64 done = 0, put = 0;
    HRESULT hr = S_OK;
    while (done < count) {
        ULONG n = 0;
        // The minimum is taken in 64 bits before narrowing, so a count above 4 GB cannot be cut to
        // a small or zero length.
        hr = Read(buffer, ULONG(std::min<UInt64>(sizeof buffer, count - done)), &n);
        if (Failed(hr) || n == 0)
            break;
        done += n;
        ULONG w = 0;
        hr = target->Write(buffer, n, &w);
        // Added before the failure check, so bytes the target took in a partly failed write are
        // counted.
        put += w;
        if (Failed(hr))
            break;
    }
    if (read)
        *read = done;
    if (written)
        *written = put;
    return Failed(hr) ? hr : S_OK;
}

// The flags are ignored: the name stays nil whether or not the caller asked for it.
HRESULT TStreamAdapter::Stat(STATSTG* stat, DWORD)
{
    if (!stat)
        return STG_E_INVALIDPOINTER;
    try {
        *stat = STATSTG();
        stat->type = STGTY_STREAM;
        stat->cbSize = UInt64(FStream->Size());
        return S_OK;
    } catch (const Exception&) {
        return STG_E_INVALIDFUNCTION;
    }
}

// --- TEnumFormatEtc --------------------------------------------------------

TEnumFormatEtc::TEnumFormatEtc(std::vector<FORMATETC> formats, size_t cursor)
    : FFormats(std::move(formats)), FCursor(std::min(cursor, FFormats.size()))
{
}

// Copies from the cursor on and moves it along. With three formats, Next(2) yields two and S_OK; a
// second Next(2) yields the last one and S_FALSE.
HRESULT TEnumFormatEtc::Next(ULONG count, FORMATETC* formats, ULONG* fetched)
{
    if (!formats && count)
        return E_POINTER;
    ULONG n = 0;
    for (; n < count && FCursor < FFormats.size(); ++n)
        formats[n] = FFormats[FCursor++];
    if (fetched)
        *fetched = n;
    return n == count ? S_OK : S_FALSE;
}

HRESULT TEnumFormatEtc::Skip(ULONG count)
{
    // The cursor never exceeds the size, so the subtraction cannot wrap, and comparing with the
    // remainder avoids overflow in cursor plus count. With five formats and the cursor at 3,
    // Skip(2) ends at 5 with S_OK, while Skip(3) also stops at 5 but returns S_FALSE.
    const bool past = count > FFormats.size() - FCursor;
    FCursor = past ? FFormats.size() : FCursor + count;
    return past ? S_FALSE : S_OK;
}

HRESULT TEnumFormatEtc::Reset()
{
    FCursor = 0;
    return S_OK;
}

// The copy starts at this enumerator's cursor, not at the beginning, and moves independently from
// then on.
HRESULT TEnumFormatEtc::Clone(IEnumFORMATETC** enumerator)
{
    if (!enumerator)
        return E_POINTER;
    *enumerator = TComPtr<IEnumFORMATETC>(New<TEnumFormatEtc>(FFormats, FCursor)).Detach();
    return S_OK;
}

HRESULT SHCreateStdEnumFmtEtc(UINT count, const FORMATETC* formats, IEnumFORMATETC** enumerator)
{
    // A null array is accepted with a zero count and gives an empty enumerator.
    if (!enumerator || (count && !formats))
        return E_INVALIDARG;
    *enumerator = TComPtr<IEnumFORMATETC>(New<TEnumFormatEtc>(std::vector<FORMATETC>(formats, formats + count))).Detach();
    return S_OK;
}

// --- Media -----------------------------------------------------------------

HRESULT MediumFromBytes(const FORMATETC& request, const TBytes& data, STGMEDIUM& medium)
{
    medium = STGMEDIUM();
    // Tested first, so a request for both kinds (1 | 4 = 5) gets global memory.
    if (request.tymed & TYMED_HGLOBAL) {
        // An empty block still needs a handle: the medium must not look absent.
        const HGLOBAL mem = data.empty() ? GlobalAlloc(GHND, 0) : GlobalAllocCopy(data.data(), data.size());
        if (!mem)
            return E_OUTOFMEMORY;
        // The kind is set only once the block exists; after a failed allocation the medium stays
        // TYMED_NULL and releasing it frees nothing.
        medium.tymed = TYMED_HGLOBAL;
        medium.hGlobal = mem;
        return S_OK;
    }
    if (request.tymed & TYMED_ISTREAM) {
        auto* stream = New<TMemoryStream>();
        stream->WriteBuffer(data.data(), Int64(data.size()));
        // The adapter shares the stream's position; without the rewind the receiver would start at
        // the end and read nothing.
        stream->SetPosition(0);
        medium.tymed = TYMED_ISTREAM;
        // The adapter owns the memory stream, and Detach leaves the adapter's reference in the
        // medium, so releasing the medium frees both.
        medium.pstm = TComPtr<IStream>(New<TStreamAdapter>(stream, soOwned)).Detach();
        return S_OK;
    }
    return DV_E_TYMED;
}

bool BytesFromMedium(const STGMEDIUM& medium, TBytes& data, UInt64 maxBytes)
{
    if (medium.tymed == TYMED_HGLOBAL) {
        // Checked before copying, so an oversized block costs no allocation.
        if (GlobalSize(medium.hGlobal) > maxBytes)
            return false;
        data = GlobalBytes(medium.hGlobal);
        return true;
    }
    if (medium.tymed != TYMED_ISTREAM || !medium.pstm)
        return false;
    // Collected apart from data, which keeps its old content if the stream fails or proves too
    // long halfway.
    TBytes out;
    Byte buffer[65536];
    for (;;) {
        ULONG n = 0;
        if (Failed(medium.pstm->Read(buffer, sizeof buffer, &n)))
            return false;
        if (n == 0)
            break;
        if (out.size() + n > maxBytes)
            return false;
        out.append(buffer, n);
    }
    data = std::move(out);
    return true;
}

// --- TDataObject -----------------------------------------------------------

namespace {
constexpr DWORD KeptMedia = TYMED_HGLOBAL | TYMED_ISTREAM;

// The key of an item. The medium kind and target device are left out, so a request for a stream
// finds bytes that came as global memory; lindex counts, so contents 0 and 1 of one format are two
// items.
bool SameFormat(const FORMATETC& a, const FORMATETC& b)
{
    return a.cfFormat == b.cfFormat && a.dwAspect == b.dwAspect && a.lindex == b.lindex;
}
} // namespace

// The pointer is into FItems and lasts only until the vector next grows.
TDataObject::TItem* TDataObject::Find(const FORMATETC& format)
{
    for (TItem& item : FItems)
        if (SameFormat(item.Format, format))
            return &item;
    return nullptr;
}

HRESULT TDataObject::GetData(FORMATETC* format, STGMEDIUM* medium)
{
    if (!format || !medium)
        return E_INVALIDARG;
    *medium = STGMEDIUM();
    const TItem* item = Find(*format);
    if (!item)
        return DV_E_FORMATETC;
    return MediumFromBytes(*format, item->Data, *medium);
}

// Fills a medium the caller supplies and still owns. A block may be larger than the data: 10 bytes
// put into a 16-byte block leave its last 6 untouched.
HRESULT TDataObject::GetDataHere(FORMATETC* format, STGMEDIUM* medium)
{
    if (!format || !medium)
        return E_INVALIDARG;
    const TItem* item = Find(*format);
    if (!item)
        return DV_E_FORMATETC;
    if (medium->tymed == TYMED_HGLOBAL) {
        if (GlobalSize(medium->hGlobal) < item->Data.size())
            return STG_E_MEDIUMFULL;
        if (void* p = GlobalLock(medium->hGlobal)) {
            std::memcpy(p, item->Data.data(), item->Data.size());
            GlobalUnlock(medium->hGlobal);
        }
        return S_OK;
    }
    if (medium->tymed == TYMED_ISTREAM && medium->pstm)
        return medium->pstm->Write(item->Data.data(), ULONG(item->Data.size()), nullptr);
    return DV_E_TYMED;
}

// Tests the format before the medium kind, the same order in which GetData fails, but builds no
// medium.
HRESULT TDataObject::QueryGetData(FORMATETC* format)
{
    if (!format)
        return E_INVALIDARG;
    if (!Find(*format))
        return DV_E_FORMATETC;
    return format->tymed & KeptMedia ? S_OK : DV_E_TYMED;
}

HRESULT TDataObject::GetCanonicalFormatEtc(FORMATETC* format, FORMATETC* canonical)
{
    if (!format || !canonical)
        return E_INVALIDARG;
    *canonical = *format;
    canonical->ptd = nullptr;
    return DATA_S_SAMEFORMATETC;
}

HRESULT TDataObject::SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release)
{
    if (!format || !medium)
        return E_INVALIDARG;
    TBytes data;
    // The medium's kind must also be named in the format: global memory (1) offered under a
    // stream-only format (4) gives 1 & 4 = 0 and is refused. Nothing has been stored or released
    // by then, so the medium remains the caller's.
    if (!(medium->tymed & format->tymed & KeptMedia) || !BytesFromMedium(*medium, data))
        return DV_E_TYMED;
    // A second SetData for the same key replaces the bytes in place and keeps the item's position
    // in the enumeration.
    TItem* item = Find(*format);
    if (!item)
        item = &FItems.emplace_back();
    item->Format = *format;
    // The device description belongs to the caller, so its pointer must not outlive this call.
    item->Format.ptd = nullptr;
    item->Data = std::move(data);
    // Comes last, after the bytes have been copied out of the medium.
    if (release)
        ReleaseStgMedium(medium);
    return S_OK;
}

HRESULT TDataObject::EnumFormatEtc(DWORD direction, IEnumFORMATETC** enumerator)
{
    if (!enumerator)
        return E_INVALIDARG;
    *enumerator = nullptr;
    if (direction != DATADIR_GET)
        return E_NOTIMPL;
    std::vector<FORMATETC> formats;
    for (const TItem& item : FItems) {
        formats.push_back(item.Format);
        // Both kinds are offered whatever SetData received, since GetData can build either from
        // the bytes.
        formats.back().tymed = KeptMedia;
    }
    *enumerator = TComPtr<IEnumFORMATETC>(New<TEnumFormatEtc>(std::move(formats))).Detach();
    return S_OK;
}

HRESULT TDataObject::EnumDAdvise(IEnumSTATDATA** enumerator)
{
    if (enumerator)
        *enumerator = nullptr;
    return OLE_E_ADVISENOTSUPPORTED;
}
