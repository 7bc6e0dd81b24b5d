#pragma once
// Between data objects and named formats (the display's clipboard store and
// the data of drags with other programs); shared by the clipboard and drag
// and drop.
#include <memory>

#include "platform/ole/Clipboard.h"
#include "platform/win/Backend.h"

namespace detail {
bool OleInitializedHere();

// The number of a format name, registering private names; 0 when none.
UINT ClipboardFormatFromName(const UnicodeString& name);

// Reads a format from named data, making CF_TEXT from CF_UNICODETEXT.
bool ReadNamedFormat(IDragData& data, UINT format, TBytes& bytes);
// The numbers of the formats named data offers, CF_TEXT with CF_UNICODETEXT.
std::vector<UINT> NamedFormats(IDragData& data);

// A data object over named data, which it owns or borrows. Without data (a
// borrowed one that went) it offers nothing. SetData is not taken.
class TNamedDataObject : public TInterfacedObject, public IDataObject {
    DECLARE_CLASS(TNamedDataObject, TInterfacedObject)
public:
    explicit TNamedDataObject(std::unique_ptr<IDragData> owned);
    explicit TNamedDataObject(IDragData* borrowed);
    void SetSource(IDragData* borrowed) { FData = borrowed; }

    HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return DV_E_FORMATETC; }
    HRESULT QueryGetData(FORMATETC* format) override;
    HRESULT GetCanonicalFormatEtc(FORMATETC* format, FORMATETC* canonical) override;
    HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** enumerator) override;
    HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT EnumDAdvise(IEnumSTATDATA** enumerator) override;

private:
    std::unique_ptr<IDragData> FOwned;
    IDragData* FData;
};

// Every format of a data object that comes whole (index -1) in global memory
// or a stream, by name; CF_TEXT goes as CF_UNICODETEXT.
std::vector<TClipboardItem> RenderDataObject(IDataObject* data);

// A data object as named data, rendered when asked (drags out of the
// program).
class TDataObjectDragData final : public IDragData {
public:
    explicit TDataObjectDragData(IDataObject* data) : FData(data) {}
    std::vector<UnicodeString> Formats() override;
    bool GetData(const UnicodeString& format, TBytes& data) override;
    IDataObject* DataObject() const { return FData; }

private:
    IDataObject* FData;
};
} // namespace detail
