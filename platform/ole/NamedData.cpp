/*
 * Translates both ways between OLE data objects and data kept under format names. TNamedDataObject
 * answers IDataObject calls from an IDragData; RenderDataObject and TDataObjectDragData read a
 * foreign IDataObject, listing its usable formats with WholeFormats, fetching bytes with Render
 * and normalising them with AsStored. Text is kept under the CF_UNICODETEXT name alone, so CF_TEXT
 * is converted on the way in and on the way out.
 */
#include "platform/ole/NamedData.h"

#include <algorithm>

#include "platform/os/CodePages.h"
#include "platform/win/ClipboardFormats.h"

namespace detail {

IMPLEMENT_CLASS(TNamedDataObject, [](TClassBuilder<TNamedDataObject>& c) { c.Implements<IDataObject>(); })

bool ReadNamedFormat(IDragData& data, UINT format, TBytes& bytes)
{
    // CF_TEXT is never looked up by its own name. The converted text gets a closing NUL, so three
    // ANSI characters give four bytes.
    if (format == CF_TEXT) {
        TBytes wide;
        if (!data.GetData(FormatUnicodeText, wide))
            return false;
        const std::string ansi = UnicodeToAnsi(UnicodeTextToString(wide));
        bytes.assign(ansi.begin(), ansi.end());
        bytes.push_back(0);
        return true;
    }
    const UnicodeString name = ClipboardFormatToName(format);
    return !name.empty() && data.GetData(name, bytes);
}

std::vector<UINT> NamedFormats(IDragData& data)
{
    std::vector<UINT> formats;
    // Names without a number (0) are skipped. CF_TEXT directly follows CF_UNICODETEXT, which keeps
    // the lossless form ahead of the converted one.
    for (const UnicodeString& name : data.Formats())
        if (const UINT format = ClipboardFormatFromName(name)) {
            formats.push_back(format);
            if (format == CF_UNICODETEXT)
                formats.push_back(CF_TEXT);
        }
    return formats;
}

// --- TNamedDataObject ------------------------------------------------------

namespace {
bool IsWhole(const FORMATETC& format) { return format.dwAspect == DVASPECT_CONTENT && format.lindex == -1; }
} // namespace

// FOwned is declared before FData and so initialised first; FData can then point at what it holds.
TNamedDataObject::TNamedDataObject(std::unique_ptr<IDragData> owned) : FOwned(std::move(owned)), FData(FOwned.get()) {}

TNamedDataObject::TNamedDataObject(IDragData* borrowed) : FData(borrowed) {}

HRESULT TNamedDataObject::GetData(FORMATETC* format, STGMEDIUM* medium)
{
    if (!format || !medium)
        return E_INVALIDARG;
    *medium = STGMEDIUM();
    // The medium has been reset by now, so each failure below leaves the caller an empty one.
    TBytes bytes;
    if (!FData || !IsWhole(*format) || !ReadNamedFormat(*FData, format->cfFormat, bytes))
        return DV_E_FORMATETC;
    return MediumFromBytes(*format, bytes, *medium);
}

HRESULT TNamedDataObject::QueryGetData(FORMATETC* format)
{
    if (!format)
        return E_INVALIDARG;
    if (!FData || !IsWhole(*format))
        return DV_E_FORMATETC;
    // The format is tested before the medium: an unknown format gives DV_E_FORMATETC whatever
    // tymed says, and a known one asked for only as a file gives DV_E_TYMED. One usable bit in
    // tymed is enough.
    const std::vector<UINT> formats = NamedFormats(*FData);
    if (std::find(formats.begin(), formats.end(), format->cfFormat) == formats.end())
        return DV_E_FORMATETC;
    return format->tymed & (TYMED_HGLOBAL | TYMED_ISTREAM) ? S_OK : DV_E_TYMED;
}

HRESULT TNamedDataObject::GetCanonicalFormatEtc(FORMATETC* format, FORMATETC* canonical)
{
    if (!format || !canonical)
        return E_INVALIDARG;
    *canonical = *format;
    // Renderings do not depend on a target device, so the canonical form differs only in having no
    // ptd.
    canonical->ptd = nullptr;
    return DATA_S_SAMEFORMATETC;
}

HRESULT TNamedDataObject::EnumFormatEtc(DWORD direction, IEnumFORMATETC** enumerator)
{
    if (!enumerator)
        return E_INVALIDARG;
    *enumerator = nullptr;
    if (direction != DATADIR_GET)
        return E_NOTIMPL;
    // Without a source the list stays empty and the caller still gets a valid enumerator with
    // S_OK. Detach passes its reference to the caller.
    std::vector<FORMATETC> formats;
    if (FData)
        for (UINT format : NamedFormats(*FData))
            formats.push_back(FORMATETC{CLIPFORMAT(format), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL | TYMED_ISTREAM});
    *enumerator = TComPtr<IEnumFORMATETC>(New<TEnumFormatEtc>(std::move(formats))).Detach();
    return S_OK;
}

HRESULT TNamedDataObject::EnumDAdvise(IEnumSTATDATA** enumerator)
{
    if (enumerator)
        *enumerator = nullptr;
    return OLE_E_ADVISENOTSUPPORTED;
}

// --- Data objects as named data --------------------------------------------

namespace {
// The formats a data object offers whole in a medium that has bytes.
std::vector<FORMATETC> WholeFormats(IDataObject* data)
{
    std::vector<FORMATETC> formats;
    TComPtr<IEnumFORMATETC> list;
    IEnumFORMATETC* raw = nullptr;
    if (!data || Failed(data->EnumFormatEtc(DATADIR_GET, &raw)) || !raw)
        return formats;
    // Attach takes over the reference that EnumFormatEtc handed out, so it is released on return.
    list.Attach(raw);
    FORMATETC format;
    ULONG fetched = 0;
    while (list->Next(1, &format, &fetched) == S_OK && fetched == 1)
        if (IsWhole(format) && (format.tymed & (TYMED_HGLOBAL | TYMED_ISTREAM)) &&
            !ClipboardFormatToName(format.cfFormat).empty())
            formats.push_back(format);
    return formats;
}

bool Render(IDataObject* data, FORMATETC format, TBytes& bytes)
{
    // Works on a copy of the format. Narrowing it keeps the object from choosing a medium without
    // bytes: an offer of TYMED_HGLOBAL and TYMED_FILE is requested as TYMED_HGLOBAL alone.
    // WholeFormats has made sure that a bit remains.
    format.tymed &= TYMED_HGLOBAL | TYMED_ISTREAM;
    STGMEDIUM medium;
    if (Failed(data->GetData(&format, &medium)))
        return false;
    // The result is kept so that the medium is released whether or not its bytes could be read.
    const bool ok = BytesFromMedium(medium, bytes);
    ReleaseStgMedium(&medium);
    return ok;
}

// CF_TEXT travels as CF_UNICODETEXT.
void AsStored(UINT& format, TBytes& bytes)
{
    if (format != CF_TEXT)
        return;
    // A block may be larger than its text, so the text ends at the first NUL: the five bytes "ab",
    // NUL, "xx" give "ab". Without a NUL all bytes count. The view points into bytes, which is
    // replaced only after the conversion has finished.
    const std::string_view ansi(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    bytes = StringToUnicodeText(AnsiToUnicode(ansi.substr(0, ansi.find('\0'))));
    format = CF_UNICODETEXT;
}
} // namespace

std::vector<TClipboardItem> RenderDataObject(IDataObject* data)
{
    std::vector<TClipboardItem> items;
    for (const FORMATETC& format : WholeFormats(data)) {
        TBytes bytes;
        if (!Render(data, format, bytes))
            continue;
        UINT number = format.cfFormat;
        AsStored(number, bytes);
        const UnicodeString name = ClipboardFormatToName(number);
        // The first format that renders under a name wins, so an object offering both text formats
        // yields one item. As failed renderings were skipped above, a later format can still fill
        // the name.
        if (std::none_of(items.begin(), items.end(), [&](const TClipboardItem& i) { return i.Format == name; }))
            items.push_back({name, std::move(bytes)});
    }
    return items;
}

std::vector<UnicodeString> TDataObjectDragData::Formats()
{
    std::vector<UnicodeString> names;
    // Nothing is rendered here, so GetData can still fail for a name in this list.
    for (const FORMATETC& format : WholeFormats(FData)) {
        const UnicodeString name = ClipboardFormatToName(format.cfFormat == CF_TEXT ? CF_UNICODETEXT : format.cfFormat);
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    }
    return names;
}

bool TDataObjectDragData::GetData(const UnicodeString& name, TBytes& data)
{
    for (const FORMATETC& format : WholeFormats(FData)) {
        UINT number = format.cfFormat;
        if (ClipboardFormatToName(number == CF_TEXT ? CF_UNICODETEXT : number) != name)
            continue;
        // Several formats can share a name: if CF_UNICODETEXT fails to render, the loop goes on
        // and CF_TEXT may still supply it. number keeps the real format, which tells AsStored
        // whether to convert.
        if (Render(FData, format, data)) {
            AsStored(number, data);
            return true;
        }
    }
    return false;
}

} // namespace detail
