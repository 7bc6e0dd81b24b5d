/*
 * Calls the parts of IDataObject and IDropSource that TDragSourceObject answers itself, through a
 * source that refuses every format. Output variables start out with junk values, so that the test
 * can tell a cleared result from an untouched one.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "Common/Common.DropTargets.h"
#include "platform/classes/Object.h"
#include "platform/rtl/Unknown.h"

namespace {

// A drag source with nothing to give: only what TDragSourceObject answers.
class TEmptyDragSource : public TInterfacedObject, public TDragSourceObject {
public:
    HRESULT GetData(FORMATETC*, STGMEDIUM*) override { return DV_E_FORMATETC; }
    HRESULT QueryGetData(FORMATETC*) override { return DV_E_FORMATETC; }
    HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    HRESULT QueryContinueDrag(BOOL, DWORD) override { return S_OK; }
};

} // namespace

TEST(CommonDropTargets, ADragSourceOffersNoAdviseNoCanonicalFormatAndTheDefaultCursors)
{
    // data is a plain pointer into the object, so source has to stay alive for as long as data is
    // used.
    TComPtr<TEmptyDragSource> source(New<TEmptyDragSource>());
    IDataObject* data = source.Get();

    // What the caller's variable held before.
    auto* advise = reinterpret_cast<IEnumSTATDATA*>(std::uintptr_t(8));
    EXPECT_EQ(data->EnumDAdvise(&advise), OLE_E_ADVISENOTSUPPORTED);
    EXPECT_EQ(advise, nullptr) << "no enumerator is left for the caller to release";
    // A null output pointer must give the same refusal and not be written through.
    EXPECT_EQ(data->EnumDAdvise(nullptr), OLE_E_ADVISENOTSUPPORTED);
    DWORD connection = 7;
    EXPECT_EQ(data->DAdvise(nullptr, 0, nullptr, &connection), OLE_E_ADVISENOTSUPPORTED);
    EXPECT_EQ(data->DUnadvise(connection), OLE_E_ADVISENOTSUPPORTED);

    FORMATETC asked;
    FORMATETC canonical;
    // A made-up device pointer proves that the call writes ptd even though it fails; otherwise the
    // caller could try to free address 8.
    canonical.ptd = reinterpret_cast<DVTARGETDEVICE*>(std::uintptr_t(8));
    EXPECT_EQ(data->GetCanonicalFormatEtc(&asked, &canonical), E_NOTIMPL);
    EXPECT_EQ(canonical.ptd, nullptr) << "the answer names no device the caller would free";
    EXPECT_EQ(data->GetCanonicalFormatEtc(&asked, nullptr), E_NOTIMPL);

    STGMEDIUM medium{};
    EXPECT_EQ(data->GetDataHere(&asked, &medium), DV_E_FORMATETC);
    // The cast selects the IDropSource side of the object. This return value tells OLE to show its
    // own cursors.
    EXPECT_EQ(static_cast<IDropSource*>(source.Get())->GiveFeedback(DROPEFFECT_COPY), DRAGDROP_S_USEDEFAULTCURSORS);
}
