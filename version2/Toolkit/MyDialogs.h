#pragma once
// The Unicode open and save dialog component. A wrapper object per Execute
// runs the dialog the Windows version class calls for: the common dialog
// below Vista's class, else the item-based dialog. Both fill the chosen
// files and the filter row. Paths are native.
#include <functional>

#include "platform/classes/Component.h"
#include "platform/vcl/Dialogs.h"
#include "version2/Toolkit/ORVOClasses.h"
#include "version2/Toolkit/ORVOUtils.h"

namespace v2 {

DECLARE_ENUM(TMyOpenDialogOption, ofOverwritePrompt, ofHideReadOnly, ofNoChangeDir, ofNoValidate, ofAllowMultiSelect,
             ofPathMustExist, ofFileMustExist, ofCreatePrompt, ofShareAware, ofNoReadOnlyReturn, ofNoTestFileCreate,
             ofNoNetworkButton, ofNoDereferenceLinks, ofEnableIncludeNotify, ofEnableSizing, ofDontAddToRecent,
             ofForceShowHidden)
using TMyOpenDialogOptions = TSet<TMyOpenDialogOption>;

// The common dialog's flags and the item dialog's option bits of the options.
DWORD CommonDialogFlags(TMyOpenDialogOptions AOptions);
DWORD ItemDialogOptions(TMyOpenDialogOptions AOptions);

class TMyFileDialog;

class TMyCustomFileDialogWrapper : public TObject {
    DECLARE_CLASS(TMyCustomFileDialogWrapper, TObject)
public:
    // The owner is the application's window without one.
    TMyCustomFileDialogWrapper(HWND AOwnerWnd, TMyFileDialog* ADialog);
    virtual void GetFiles(TORVOStringListW* AFiles) = 0;
    virtual bool Execute() = 0;

protected:
    TMyFileDialog* FDialog;
    HWND FOwnerWnd;
};

// GetOpenFileNameW or GetSaveFileNameW over a 65535-byte buffer.
class TMyFileDialogWrapper : public TMyCustomFileDialogWrapper {
    DECLARE_CLASS(TMyFileDialogWrapper, TMyCustomFileDialogWrapper)
public:
    TMyFileDialogWrapper(HWND AOwnerWnd, TMyFileDialog* ADialog);
    void GetFiles(TORVOStringListW* AFiles) override;
    bool Execute() override;

    const OPENFILENAMEW& Record() const { return FRecord; }

private:
    OPENFILENAMEW FRecord;
    std::vector<char16_t> FBuffer;
    UnicodeString FFilter;
    UnicodeString FInitialDir;
    UnicodeString FTitle;
};

// The item dialog: IFileSaveDialog or IFileOpenDialog.
class TMyFileDialogVistaWrapper : public TMyCustomFileDialogWrapper {
    DECLARE_CLASS(TMyFileDialogVistaWrapper, TMyCustomFileDialogWrapper)
public:
    TMyFileDialogVistaWrapper(HWND AOwnerWnd, TMyFileDialog* ADialog);
    void GetFiles(TORVOStringListW* AFiles) override;
    bool Execute() override;

private:
    TComPtr<IFileDialog> FFileDialog;
    std::vector<UnicodeString> FFilterParts;
};

class TMyFileDialog : public TComponent {
    DECLARE_CLASS(TMyFileDialog, TComponent)
public:
    explicit TMyFileDialog(TComponent* AOwner);
    ~TMyFileDialog() override;

    // True when the user confirmed; false at once while one runs. The
    // current folder is the same afterwards.
    bool Execute(HWND AOwnerWnd = 0);

    // Pairs of description and pattern separated by "|".
    const UnicodeString& Filter() const { return FFilter; }
    void SetFilter(const UnicodeString& AValue) { FFilter = AValue; }
    Integer FilterIndex() const { return FFilterIndex; }
    void SetFilterIndex(Integer AValue) { FFilterIndex = AValue; }
    // The current FileName is not offered to the dialog.
    bool IgnoryFileNameOnExecute = false;
    TMyOpenDialogOptions Options() const { return FOptions; }
    void SetOptions(TMyOpenDialogOptions AValue) { FOptions = AValue; }
    bool SaveDialog = false;
    const UnicodeString& Title() const { return FTitle; }
    void SetTitle(const UnicodeString& AValue) { FTitle = AValue; }
    // The first chosen file; empty after a cancel.
    const UnicodeString& FileName() const { return FFileName; }
    void SetFileName(const UnicodeString& AValue) { FFileName = AValue; }
    TORVOStringListW* Files() const { return FFiles; }
    const UnicodeString& InitialDir() const { return FInitialDir; }
    void SetInitialDir(const UnicodeString& AValue) { FInitialDir = AValue; }

    // The class the wrapper is chosen by.
    virtual TWindowsVersion WindowsVersion() const { return GetWindowsVersion(); }

private:
    UnicodeString FFilter;
    Integer FFilterIndex = 0;
    TMyOpenDialogOptions FOptions{ofHideReadOnly, ofEnableSizing};
    UnicodeString FTitle;
    UnicodeString FFileName;
    TORVOStringListW* FFiles;
    UnicodeString FInitialDir;
    bool FExecuting = false;
};

// The save dialog's name as it will be written: what ANameWritten makes of
// the chosen one and its filter row. The overwrite question (when the
// dialog's options ask for one) is about that name. Empty when cancelled or
// answered No.
UnicodeString ExecuteSaveDialog(TSaveDialog* ADialog, HWND AOwner,
                                const std::function<UnicodeString(const UnicodeString&, Integer)>& ANameWritten);

} // namespace v2
