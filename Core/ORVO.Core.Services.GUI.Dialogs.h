#pragma once
// The program's standard dialogs for plug-ins: file dialogs, the folder
// browser, the input dialog and the message box (answered by the GUI service
// through its extensions, main thread only), and the progress dialog, which
// any thread may drive.
#include <mutex>

#include "Core/ORVO.Core.Services.Adapters.Classes.h"
#include "Core/ORVO.Core.Services.Adapters.h"
#include "NUX/Base/NUX.Classes.h"

class TNUXFileDialog;
class TNUXProgressDialog;

struct IORVOUIBrowseFolderDialog : virtual IUnknown {
    DECLARE_INTERFACE(IORVOUIBrowseFolderDialog, IUnknown, "{6F756942-7277-7346-6C64-72446C670000}")
    // Flags: 1 a typed-path edit, 2 several folders.
    virtual HRESULT Execute(HWND OwnerWnd, Cardinal Flags, IORVOString* DefaultPath, IORVOObjectList** Selection) = 0;
};

struct IORVOUIFileDialogs : virtual IUnknown {
    DECLARE_INTERFACE(IORVOUIFileDialogs, IUnknown, "{6F756946-696C-6544-6C67-730000000000}")
    virtual HRESULT ExecuteOpenDialog(HWND OwnerWnd, IORVOString* Caption, IORVOString* Filter,
                                      IORVOString** FileName) = 0;
    virtual HRESULT ExecuteOpenDialog2(HWND OwnerWnd, IORVOString* Caption, IORVOString* Filter,
                                       IORVOObjectList** Files) = 0;
    // FilterIndex counts from 0.
    virtual HRESULT ExecuteSaveDialog(HWND OwnerWnd, IORVOString* Caption, IORVOString* Filter,
                                      IORVOString** FileName, Integer* FilterIndex) = 0;
};

struct IORVOUIInputDialogEvents : virtual IUnknown {
    DECLARE_INTERFACE(IORVOUIInputDialogEvents, IUnknown, "{6F756949-6E70-7574-446C-6745766E7400}")
    // A success code accepts the text.
    virtual HRESULT OnValidate(const Variant& Value, Integer Index) = 0;
};

struct IORVOUIInputDialog : virtual IUnknown {
    DECLARE_INTERFACE(IORVOUIInputDialog, IUnknown, "{6F756949-6E70-7574-446C-670000000000}")
    virtual HRESULT Execute(HWND OwnerWnd, IORVOString* Caption, IUnknown* EventsHandler, IORVOString* Text,
                            Variant* Value) = 0;
    virtual HRESULT Execute2(HWND OwnerWnd, IORVOString* Caption, IUnknown* EventsHandler,
                             IORVOObjectList* TextForValues, Variant* Values, Integer ValueCount) = 0;
};

struct IORVOUIMessageDialog : virtual IUnknown {
    DECLARE_INTERFACE(IORVOUIMessageDialog, IUnknown, "{6F75694D-7367-446C-6700-000000000000}")
    // The pressed button's identifier; Flags as the system message box's.
    virtual HRESULT Execute(HWND OwnerWnd, IORVOString* Caption, IORVOString* Text, Cardinal Flags) = 0;
};

struct IORVOUIProgressDialog : virtual IORVOPropertyList {
    DECLARE_INTERFACE(IORVOUIProgressDialog, IORVOPropertyList, "{6F756950-726F-6772-6573-73446C670000}")
    virtual HRESULT Finished() = 0;
    virtual HRESULT Progress(Int64 Position, Int64 Total, IORVOString* Text) = 0;
    virtual HRESULT Started() = 0;
};

struct IORVOUIProgressDialogEvents : virtual IUnknown {
    DECLARE_INTERFACE(IORVOUIProgressDialogEvents, IUnknown, "{6F756950-7267-7273-446C-6745766E7400}")
    // On the main thread; the result is ignored.
    virtual HRESULT OnCanceled() = 0;
};

// One file dialog, reset before every use.
class TORVOUIFileDialogs : public TInterfacedObjectEx,
                           public virtual IORVOUIBrowseFolderDialog,
                           public virtual IORVOUIFileDialogs {
    DECLARE_CLASS(TORVOUIFileDialogs, TInterfacedObjectEx)
public:
    ~TORVOUIFileDialogs() override;

    HRESULT Execute(HWND OwnerWnd, Cardinal Flags, IORVOString* DefaultPath, IORVOObjectList** Selection) override;
    HRESULT ExecuteOpenDialog(HWND OwnerWnd, IORVOString* Caption, IORVOString* Filter,
                              IORVOString** FileName) override;
    HRESULT ExecuteOpenDialog2(HWND OwnerWnd, IORVOString* Caption, IORVOString* Filter,
                               IORVOObjectList** Files) override;
    HRESULT ExecuteSaveDialog(HWND OwnerWnd, IORVOString* Caption, IORVOString* Filter, IORVOString** FileName,
                              Integer* FilterIndex) override;

private:
    TNUXFileDialog* Prepare(IORVOString* Caption, IORVOString* Filter);

    TNUXFileDialog* FFileDialog = nullptr;
};

class TORVOUIInputDialog : public TInterfacedObjectEx, public virtual IORVOUIInputDialog {
    DECLARE_CLASS(TORVOUIInputDialog, TInterfacedObjectEx)
public:
    HRESULT Execute(HWND OwnerWnd, IORVOString* Caption, IUnknown* EventsHandler, IORVOString* Text,
                    Variant* Value) override;
    HRESULT Execute2(HWND OwnerWnd, IORVOString* Caption, IUnknown* EventsHandler, IORVOObjectList* TextForValues,
                     Variant* Values, Integer ValueCount) override;

private:
    void Validate(TObject*, Integer AIndex, const UnicodeString& AText, bool& AValid);

    TComPtr<IUnknown> FHandler;
};

class TORVOUIMessageBox : public TInterfacedObjectEx, public virtual IORVOUIMessageDialog {
    DECLARE_CLASS(TORVOUIMessageBox, TInterfacedObjectEx)
public:
    HRESULT Execute(HWND OwnerWnd, IORVOString* Caption, IORVOString* Text, Cardinal Flags) override;
};

// Usable from any thread: every step on the dialog runs on the main thread,
// the calling thread waiting for it.
class TORVOUIProgressDialog : public TORVOSimpleObjectAdapter, public virtual IORVOUIProgressDialog {
    DECLARE_CLASS(TORVOUIProgressDialog, TORVOSimpleObjectAdapter)
public:
    explicit TORVOUIProgressDialog(IUnknown* AEventsHandler);
    // A dialog still shown is released.
    void BeforeDestruction() override;

    HRESULT Finished() override;
    HRESULT Progress(Int64 Position, Int64 Total, IORVOString* Text) override;
    HRESULT Started() override;

    TNUXProgressDialog* Dialog() const { return FDialog; }

protected:
    void DoGetValueAsInt32(Integer AID, Integer& AValue, HRESULT& AResult) override;
    TComPtr<IUnknown> DoGetValueAsObject(Integer AID) override;
    void DoSetValueAsInt32(Integer AID, Integer AValue, HRESULT& AResult) override;
    void DoSetValueAsObject(Integer AID, IUnknown* AValue, HRESULT& AResult) override;

private:
    // AStep on the main thread, waiting; E_UNEXPECTED when it raises.
    HRESULT OnMainThread(const std::function<void()>& AStep);
    void Canceled(TObject*);

    // The dialog pointer and the sync fields change under FLock; the
    // dialog itself is touched on the main thread only.
    std::mutex FLock;
    TNUXProgressDialog* FDialog = nullptr;
    TComPtr<IORVOUIProgressDialogEvents> FEvents;
    bool FShowOnTaskBar = false;
    TComPtr<IUnknown> FTextCaption;
    TComPtr<IUnknown> FTextMessage;
    Int64 FSyncPosition = 0;
    TComPtr<IORVOString> FSyncText;
    Int64 FSyncTotal = 0;
};
