#pragma once
// Data transfer: format descriptors, storage media, streams, data objects and
// their format enumerators, as the clipboard and drag and drop hand them on.
//
// Media here are global memory (TYMED_HGLOBAL) and streams (TYMED_ISTREAM);
// target devices are always nil.
#include <vector>

#include "platform/classes/Object.h"
#include "platform/classes/Stream.h"
#include "platform/ole/GlobalMemory.h"
#include "platform/rtl/Unknown.h"

using ULONG = DWORD;
using CLIPFORMAT = WORD;

inline constexpr DWORD TYMED_NULL = 0;
inline constexpr DWORD TYMED_HGLOBAL = 1;
inline constexpr DWORD TYMED_FILE = 2;
inline constexpr DWORD TYMED_ISTREAM = 4;
inline constexpr DWORD TYMED_ISTORAGE = 8;
inline constexpr DWORD TYMED_GDI = 16;
inline constexpr DWORD TYMED_MFPICT = 32;
inline constexpr DWORD TYMED_ENHMF = 64;

inline constexpr DWORD DVASPECT_CONTENT = 1;
inline constexpr DWORD DVASPECT_THUMBNAIL = 2;
inline constexpr DWORD DVASPECT_ICON = 4;
inline constexpr DWORD DVASPECT_DOCPRINT = 8;

// The shell's virtual files: a file group descriptor (a count, then 592
// bytes per file: flags, sizes and times, a 260-character name) under
// CFSTR_FILEDESCRIPTORW and each file's bytes under CFSTR_FILECONTENTS, with
// the file's index as lindex.
inline constexpr const char16_t* CFSTR_FILEDESCRIPTORW = u"FileGroupDescriptorW";
inline constexpr const char16_t* CFSTR_FILECONTENTS = u"FileContents";
inline constexpr DWORD FD_FILESIZE = 0x00000040;
inline constexpr DWORD FD_PROGRESSUI = 0x00004000;

inline constexpr DWORD DATADIR_GET = 1;
inline constexpr DWORD DATADIR_SET = 2;

inline constexpr HRESULT DV_E_FORMATETC = HRESULT(0x80040064);
inline constexpr HRESULT DV_E_LINDEX = HRESULT(0x80040068);
inline constexpr HRESULT DV_E_TYMED = HRESULT(0x80040069);
inline constexpr HRESULT DV_E_DVASPECT = HRESULT(0x8004006B);
inline constexpr HRESULT DATA_S_SAMEFORMATETC = HRESULT(0x00040130);
inline constexpr HRESULT OLE_E_ADVISENOTSUPPORTED = HRESULT(0x80040003);
inline constexpr HRESULT STG_E_INVALIDFUNCTION = HRESULT(0x80030001);
inline constexpr HRESULT STG_E_INVALIDPOINTER = HRESULT(0x80030009);
inline constexpr HRESULT STG_E_MEDIUMFULL = HRESULT(0x80030070);
inline constexpr HRESULT STG_E_READFAULT = HRESULT(0x8003001E);
inline constexpr HRESULT STG_E_WRITEFAULT = HRESULT(0x8003001D);

struct DVTARGETDEVICE;
struct IAdviseSink;
struct IEnumSTATDATA;
struct IStream;

struct FORMATETC {
    CLIPFORMAT cfFormat = 0;
    DVTARGETDEVICE* ptd = nullptr;
    DWORD dwAspect = DVASPECT_CONTENT;
    LONG lindex = -1;
    DWORD tymed = TYMED_HGLOBAL;
};

// The member of the medium's kind holds the data; pUnkForRelease, when set,
// is released in place of the data.
struct STGMEDIUM {
    DWORD tymed = TYMED_NULL;
    HGLOBAL hGlobal = 0;
    IStream* pstm = nullptr;
    IUnknown* pUnkForRelease = nullptr;
};

// Frees the medium's data (or releases pUnkForRelease) and clears it.
void ReleaseStgMedium(STGMEDIUM* medium);

inline constexpr DWORD STREAM_SEEK_SET = 0;
inline constexpr DWORD STREAM_SEEK_CUR = 1;
inline constexpr DWORD STREAM_SEEK_END = 2;
inline constexpr DWORD STATFLAG_DEFAULT = 0;
inline constexpr DWORD STATFLAG_NONAME = 1;
inline constexpr DWORD STGTY_STREAM = 2;

// Streams have no names here: pwcsName stays nil.
struct STATSTG {
    char16_t* pwcsName = nullptr;
    DWORD type = 0;
    UInt64 cbSize = 0;
    DWORD grfMode = 0;
};

struct ISequentialStream : virtual IUnknown {
    DECLARE_INTERFACE(ISequentialStream, IUnknown, "{0C733A30-2A1C-11CE-ADE5-00AA0044773D}")
    virtual HRESULT Read(void* data, ULONG count, ULONG* read) = 0;
    virtual HRESULT Write(const void* data, ULONG count, ULONG* written) = 0;
};

struct IStream : ISequentialStream {
    DECLARE_INTERFACE(IStream, ISequentialStream, "{0000000C-0000-0000-C000-000000000046}")
    virtual HRESULT Seek(Int64 move, DWORD origin, UInt64* newPosition) = 0;
    virtual HRESULT SetSize(UInt64 newSize) = 0;
    virtual HRESULT CopyTo(IStream* target, UInt64 count, UInt64* read, UInt64* written) = 0;
    virtual HRESULT Commit(DWORD flags) = 0;
    virtual HRESULT Revert() = 0;
    virtual HRESULT LockRegion(UInt64 offset, UInt64 count, DWORD lockType) = 0;
    virtual HRESULT UnlockRegion(UInt64 offset, UInt64 count, DWORD lockType) = 0;
    virtual HRESULT Stat(STATSTG* stat, DWORD flags) = 0;
    virtual HRESULT Clone(IStream** stream) = 0;
};

struct IEnumFORMATETC : virtual IUnknown {
    DECLARE_INTERFACE(IEnumFORMATETC, IUnknown, "{00000103-0000-0000-C000-000000000046}")
    // S_OK when all `count` were copied, else S_FALSE.
    virtual HRESULT Next(ULONG count, FORMATETC* formats, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumFORMATETC** enumerator) = 0;
};

struct IDataObject : virtual IUnknown {
    DECLARE_INTERFACE(IDataObject, IUnknown, "{0000010E-0000-0000-C000-000000000046}")
    // The caller releases the medium it gets.
    virtual HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) = 0;
    virtual HRESULT GetDataHere(FORMATETC* format, STGMEDIUM* medium) = 0;
    virtual HRESULT QueryGetData(FORMATETC* format) = 0;
    virtual HRESULT GetCanonicalFormatEtc(FORMATETC* format, FORMATETC* canonical) = 0;
    // With release, the data object owns the medium afterwards.
    virtual HRESULT SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) = 0;
    virtual HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** enumerator) = 0;
    virtual HRESULT DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* connection) = 0;
    virtual HRESULT DUnadvise(DWORD connection) = 0;
    virtual HRESULT EnumDAdvise(IEnumSTATDATA** enumerator) = 0;
};

enum TStreamOwnership { soReference, soOwned };

// A stream of the class library as an IStream.
class TStreamAdapter : public TInterfacedObject, public IStream {
    DECLARE_CLASS(TStreamAdapter, TInterfacedObject)
public:
    TStreamAdapter(TStream* stream, TStreamOwnership ownership = soReference);
    ~TStreamAdapter() override;

    HRESULT Read(void* data, ULONG count, ULONG* read) override;
    HRESULT Write(const void* data, ULONG count, ULONG* written) override;
    HRESULT Seek(Int64 move, DWORD origin, UInt64* newPosition) override;
    HRESULT SetSize(UInt64 newSize) override;
    HRESULT CopyTo(IStream* target, UInt64 count, UInt64* read, UInt64* written) override;
    HRESULT Commit(DWORD) override { return S_OK; }
    HRESULT Revert() override { return STG_E_INVALIDFUNCTION; }
    HRESULT LockRegion(UInt64, UInt64, DWORD) override { return STG_E_INVALIDFUNCTION; }
    HRESULT UnlockRegion(UInt64, UInt64, DWORD) override { return STG_E_INVALIDFUNCTION; }
    HRESULT Stat(STATSTG* stat, DWORD flags) override;
    HRESULT Clone(IStream**) override { return E_NOTIMPL; }

    TStream* Stream() const { return FStream; }

private:
    TStream* FStream;
    TStreamOwnership FOwnership;
};

// A format enumerator over a copy of the descriptors.
class TEnumFormatEtc : public TInterfacedObject, public IEnumFORMATETC {
    DECLARE_CLASS(TEnumFormatEtc, TInterfacedObject)
public:
    explicit TEnumFormatEtc(std::vector<FORMATETC> formats, size_t cursor = 0);

    HRESULT Next(ULONG count, FORMATETC* formats, ULONG* fetched) override;
    HRESULT Skip(ULONG count) override;
    HRESULT Reset() override;
    HRESULT Clone(IEnumFORMATETC** enumerator) override;

private:
    std::vector<FORMATETC> FFormats;
    size_t FCursor;
};

HRESULT SHCreateStdEnumFmtEtc(UINT count, const FORMATETC* formats, IEnumFORMATETC** enumerator);

// A data object that holds what SetData gave it (global memory and streams,
// kept as bytes) and hands out copies in either medium.
class TDataObject : public TInterfacedObject, public IDataObject {
    DECLARE_CLASS(TDataObject, TInterfacedObject)
public:

    HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT GetDataHere(FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT QueryGetData(FORMATETC* format) override;
    HRESULT GetCanonicalFormatEtc(FORMATETC* format, FORMATETC* canonical) override;
    HRESULT SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override;
    HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** enumerator) override;
    HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT EnumDAdvise(IEnumSTATDATA** enumerator) override;

private:
    struct TItem {
        FORMATETC Format;
        TBytes Data;
    };
    TItem* Find(const FORMATETC& format);

    std::vector<TItem> FItems;
};

// Bytes into a new medium of a kind the request accepts (global memory
// first); DV_E_TYMED when it accepts neither.
HRESULT MediumFromBytes(const FORMATETC& request, const TBytes& data, STGMEDIUM& medium);
// The bytes of a global-memory or stream medium (a stream from its current
// position to its end, at most maxBytes); false for other media and for
// streams that fail or are longer.
bool BytesFromMedium(const STGMEDIUM& medium, TBytes& data, UInt64 maxBytes = UInt64(1) << 31);
