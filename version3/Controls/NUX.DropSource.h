#pragma once
// Files dragged out of ORVO3SE. Each drag runs in a thread of its own; the
// control that starts it (the owner) supplies the file names when a target
// asks and hears, through the optional interfaces below, when the drag
// begins, when the button is released and how the drag ended. The drag
// offers one format: CF_HDROP, content, in global memory.
#include "Common/Common.DropTargets.h"
#include "platform/ole/DataObject.h"
#include "platform/ole/DragDrop.h"
#include "platform/vcl/Controls.h"
#include "version3/NUX/NUX.Classes.h"
#include "version3/NUX/NUX.Threading.h"

namespace v3 {

using ::DropSourceActionsToDropEffect;
using ::TNUXDropSourceAction;
using ::TNUXDropSourceActions;

// The owner's interfaces, each optional. The identifiers are the version 4
// ones with other slots: never asked of an object of the other generation.
struct INUXDropSourceOperation : virtual IUnknown {
    DECLARE_INTERFACE(INUXDropSourceOperation, IUnknown, "{F8DF8282-CEEA-45A4-BD28-6036B3747D5F}")
    // On the main thread.
    virtual void DropSourceBegin() = 0;
    // On the main thread, as the button is released; false cancels.
    virtual void DropSourceDrop(bool& AAllowDrop) = 0;
    // On the main thread, whatever happened.
    virtual void DropSourceEnd(DWORD AEffect, TShiftState AShift) = 0;
};

struct INUXDropSourceData : virtual IUnknown {
    DECLARE_INTERFACE(INUXDropSourceData, IUnknown, "{7EA0E947-D689-432B-B82A-1626D7BA24B4}")
    // Full file names, when a target asks for the files.
    virtual void DropSourceGetFiles(TNUXStringList* AFiles) = 0;
};

struct INUXDropSourceDataReceiver : virtual IUnknown {
    DECLARE_INTERFACE(INUXDropSourceDataReceiver, IUnknown, "{5872E8E5-5F75-4015-99E0-2649648E6B76}")
    // Data a target stores in the drag under a registered format's name.
    virtual bool DropSourceSetData(const UnicodeString& AFormatName, HGLOBAL AData) = 0;
};

// An enumerator over the formats of a drag.
class TNUXDropFormatEtcList : public TEnumFormatEtc {
    DECLARE_CLASS(TNUXDropFormatEtcList, TEnumFormatEtc)
public:
    using TEnumFormatEtc::TEnumFormatEtc;
};

class TNUXDropSource : public TNUXUnknownObject, public TDragSourceObject {
    DECLARE_CLASS(TNUXDropSource, TNUXUnknownObject)
public:
    // AFiles nil: the owner supplies them.
    TNUXDropSource(const TNUXStringList* AFiles, IUnknown* AOwner, TNUXDropSourceActions AActions);
    ~TNUXDropSource() override;

    // One drag; true when an effect other than none came back.
    bool Execute();

    // Its own interfaces, then the owner's.
    HRESULT QueryInterface(const TGUID& iid, void** obj) override;

    // IDataObject.
    HRESULT GetData(FORMATETC* AFormat, STGMEDIUM* AMedium) override;
    HRESULT QueryGetData(FORMATETC* AFormat) override;
    HRESULT SetData(FORMATETC* AFormat, STGMEDIUM* AMedium, BOOL ARelease) override;
    HRESULT EnumFormatEtc(DWORD ADirection, IEnumFORMATETC** AEnumerator) override;

    // IDropSource.
    HRESULT QueryContinueDrag(BOOL AEscapePressed, DWORD AKeyState) override;

    DWORD DropEffect() const { return FDropEffect; }

private:
    bool HasData();
    template <class T>
    TComPtr<T> OwnerAs();

    TComPtr<IUnknown> FOwner;
    TNUXDropSourceActions FActions;
    TNUXStringList* FFiles;
    DWORD FDropEffect = DROPEFFECT_NONE;
    TShiftState FShift;
    bool FDropAsked = false;
    TDragInputAttachment FInput;
};

// Runs one drag, then frees itself with its drag source.
class TNUXDropSourceThread : public TNUXThread {
    DECLARE_CLASS(TNUXDropSourceThread, TNUXThread)
public:
    explicit TNUXDropSourceThread(TNUXDropSource* ADropSource);
    ~TNUXDropSourceThread() override;

protected:
    void Execute() override;

private:
    TNUXDropSource* FDropSource;
};

// Nothing for an empty set of actions.
void StartDragDrop(const TNUXStringList* AFiles, IUnknown* AOwner, TNUXDropSourceActions AActions);
// Copy and link, the files from the owner.
void StartDragDrop(IUnknown* AOwner);

} // namespace v3
