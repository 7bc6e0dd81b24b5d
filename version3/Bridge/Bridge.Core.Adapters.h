#pragma once
// The player core's plug-in streams and property lists as ORVO3SE uses them.
// Plug-in streams cross as IUnknown one way and as class-library streams the
// other; a version 3 property list is the core's frame around slots of this
// generation.
#include <memory>

#include "platform/classes/Stream.h"
#include "platform/rtl/Unknown.h"
#include "version3/NUX/NUX.Classes.h"

namespace v3 {

class TNUXFileStream;

// The native object behind an interface.
struct IObject : virtual IUnknown {
    DECLARE_INTERFACE(IObject, IUnknown, "{4944656C-7068-6954-6167-4F626A656374}")
    virtual TObject* GetObject() = 0;
};

inline constexpr const char16_t* SIncorrectFileStream = u"Incorrect FileStream";

// --- Streams -----------------------------------------------------------------

// A plug-in file stream (IORVOFileStream) that owns AStream; read-only
// refuses SetSize and Write (E_NOTIMPL). A stream whose file did not open is
// freed and raises "Incorrect FileStream".
TComPtr<IUnknown> CoreFileStreamAdapter(TNUXFileStream* AStream, bool AReadOnly);
// Opens AFileName with the class library's file mode (a mode that neither
// creates nor asks for write access is read-only).
TComPtr<IUnknown> CoreFileStreamAdapter(const UnicodeString& AFileName, Word AMode);
// A plug-in stream (IORVOStream) over AStream, which stays the caller's.
TComPtr<IUnknown> CoreStreamAdapter(TStream* AStream);
// Lets the core's object factory make the core's own memory streams
// (IORVOMemoryStream).
void CoreRegisterMemoryStreamObject();
// AStream as a class-library stream; nil when it is no plug-in stream.
std::unique_ptr<TStream> CoreStreamWrapper(IUnknown* AStream);

// --- Property lists ------------------------------------------------------------

// What a version 3 property list answers behind the core's frame. The frame
// asks CheckCall first (false answers its result), presets S_OK, runs the
// slot and answers an exception as E_UNEXPECTED; object 0 is the frame's own
// custom object; a nil object for GetValueAsObject is E_INVALIDARG.
struct IORVOPropertyListSlots : virtual IUnknown {
    DECLARE_INTERFACE(IORVOPropertyListSlots, IUnknown, "{0B1D6F3E-57A2-4C8E-9E41-3D72C5A1B804}")
    virtual bool CheckCall(HRESULT& AResult) = 0;
    virtual void DoBeginUpdate() = 0;
    virtual void DoEndUpdate() = 0;
    virtual HRESULT DoReset() = 0;
    virtual void DoGetValueAsFloat(Integer AID, Double& AValue, HRESULT& AResult) = 0;
    virtual void DoGetValueAsInt32(Integer AID, Integer& AValue, HRESULT& AResult) = 0;
    virtual void DoGetValueAsInt64(Integer AID, Int64& AValue, HRESULT& AResult) = 0;
    virtual TComPtr<IUnknown> DoGetValueAsObject(Integer AID) = 0;
    virtual void DoSetValueAsFloat(Integer AID, Double AValue, HRESULT& AResult) = 0;
    virtual void DoSetValueAsInt32(Integer AID, Integer AValue, HRESULT& AResult) = 0;
    virtual void DoSetValueAsInt64(Integer AID, Int64 AValue, HRESULT& AResult) = 0;
    virtual void DoSetValueAsObject(Integer AID, IUnknown* AValue, HRESULT& AResult) = 0;
};

// The slots of a list that allows every call and has no values (E_NOTIMPL).
class TORVOPropertyListSlots : public TNUXInterfacedObject, public virtual IORVOPropertyListSlots {
    DECLARE_CLASS(TORVOPropertyListSlots, TNUXInterfacedObject)
public:
    bool CheckCall(HRESULT& AResult) override;
    void DoBeginUpdate() override {}
    void DoEndUpdate() override {}
    HRESULT DoReset() override { return E_NOTIMPL; }
    void DoGetValueAsFloat(Integer, Double&, HRESULT& AResult) override { AResult = E_NOTIMPL; }
    void DoGetValueAsInt32(Integer, Integer&, HRESULT& AResult) override { AResult = E_NOTIMPL; }
    void DoGetValueAsInt64(Integer, Int64&, HRESULT& AResult) override { AResult = E_NOTIMPL; }
    TComPtr<IUnknown> DoGetValueAsObject(Integer) override { return nullptr; }
    void DoSetValueAsFloat(Integer, Double, HRESULT& AResult) override { AResult = E_NOTIMPL; }
    void DoSetValueAsInt32(Integer, Integer, HRESULT& AResult) override { AResult = E_NOTIMPL; }
    void DoSetValueAsInt64(Integer, Int64, HRESULT& AResult) override { AResult = E_NOTIMPL; }
    void DoSetValueAsObject(Integer, IUnknown*, HRESULT& AResult) override { AResult = E_NOTIMPL; }
};

// The core's property list (IORVOPropertyList) forwarding to ASlots. It also
// answers IObject with the slots' object and every interface ASlots answers.
TComPtr<IUnknown> CoreCustomPropertyListAdapter(IORVOPropertyListSlots* ASlots);
// The slots of a file-info object (IORVOFileInfo): a property list that
// also copies from another one and clones itself.
struct IORVOFileInfoSlots : virtual IORVOPropertyListSlots {
    DECLARE_INTERFACE(IORVOFileInfoSlots, IORVOPropertyListSlots, "{6C2E93A1-0F4B-4D7E-8B55-2A9E1C7D3F60}")
    virtual HRESULT DoAssign(IUnknown* ASource) = 0;
    virtual HRESULT DoClone(TComPtr<IUnknown>& AClone) = 0;
};

// Slots that answer this are one tag's: the object also answers IORVOFileTag.
struct IORVOFileTagSlots : virtual IORVOFileInfoSlots {
    DECLARE_INTERFACE(IORVOFileTagSlots, IORVOFileInfoSlots, "{6C2E93A2-0F4B-4D7E-8B55-2A9E1C7D3F61}")
};

// The core's file-info object (IORVOFileInfo) forwarding to ASlots, as
// CoreCustomPropertyListAdapter does.
TComPtr<IUnknown> CoreFileInfoAdapter(IORVOFileInfoSlots* ASlots);
// GetValueAsObject of a plug-in property list; E_INVALIDARG when AList is
// none.
HRESULT CorePropertyListGetObject(IUnknown* AList, Integer AID, const TGUID& IID, void** AValue);

} // namespace v3
