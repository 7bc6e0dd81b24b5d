#pragma once
// The class library's task dialog: a caption, a text, an icon kind and
// buttons with their modal results, one of them the default. There is no
// system task dialog here; the toolkit that shows it installs a presenter at
// its start-up, and without one Execute fails. The message box is a task
// dialog made from the message box's flags. The colour and file name
// dialogs (below) are presented the same way.
#include <array>
#include <functional>
#include <vector>

#include "platform/classes/Persistent.h"
#include "platform/classes/Strings.h"
#include "platform/classes/TypeInfo.h"
#include "platform/vcl/Forms.h"
#include "platform/rtl/WinTypes.h"

enum TTaskDialogIcon : Byte { tdiNone, tdiWarning, tdiError, tdiInformation, tdiShield };

class TTaskDialogButtonItem : public TCollectionItem {
    DECLARE_CLASS(TTaskDialogButtonItem, TCollectionItem)
public:
    using TCollectionItem::TCollectionItem;

    const UnicodeString& Caption() const { return FCaption; }
    void SetCaption(const UnicodeString& AValue) { FCaption = AValue; }
    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult AValue) { FModalResult = AValue; }
    // Setting it clears the flag of the other buttons.
    bool Default() const { return FDefault; }
    void SetDefault(bool AValue);

private:
    UnicodeString FCaption;
    TModalResult FModalResult = mrNone;
    bool FDefault = false;
};

class TTaskDialogButtons : public TCollection {
    DECLARE_CLASS(TTaskDialogButtons, TCollection)
public:
    TTaskDialogButtons() : TCollection(TTaskDialogButtonItem::StaticClass()) {}

    TTaskDialogButtonItem* Add() { return static_cast<TTaskDialogButtonItem*>(TCollection::Add()); }
    TTaskDialogButtonItem* GetItem(Integer Index) const { return static_cast<TTaskDialogButtonItem*>(Items(Index)); }
    // The default button, else nil.
    TTaskDialogButtonItem* DefaultButton() const;
};

class TCustomTaskDialog;
// Shows the dialog modally over the owner window and stores the pressed
// button's result in ModalResult; false when it could not be shown.
using TTaskDialogPresenter = std::function<bool(TCustomTaskDialog* ADialog, HWND AParent)>;

class TCustomTaskDialog : public TComponent {
    DECLARE_CLASS(TCustomTaskDialog, TComponent)
public:
    explicit TCustomTaskDialog(TComponent* AOwner);
    ~TCustomTaskDialog() override;

    // Through the installed presenter; false without one.
    virtual bool Execute(HWND AParent);

    TTaskDialogButtons* Buttons() const { return FButtons; }
    const UnicodeString& Caption() const { return FCaption; }
    void SetCaption(const UnicodeString& AValue) { FCaption = AValue; }
    TTaskDialogIcon MainIcon() const { return FMainIcon; }
    void SetMainIcon(TTaskDialogIcon AValue) { FMainIcon = AValue; }
    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult AValue) { FModalResult = AValue; }
    const UnicodeString& Text() const { return FText; }
    void SetText(const UnicodeString& AValue) { FText = AValue; }

    static void SetPresenter(TTaskDialogPresenter APresenter);
    static bool HasPresenter();

private:
    TTaskDialogButtons* FButtons;
    UnicodeString FCaption;
    TTaskDialogIcon FMainIcon = tdiNone;
    TModalResult FModalResult = mrNone;
    UnicodeString FText;
};

class TTaskDialog : public TCustomTaskDialog {
    DECLARE_CLASS(TTaskDialog, TCustomTaskDialog)
public:
    using TCustomTaskDialog::TCustomTaskDialog;
};

DECLARE_ENUM(TMsgDlgType, mtWarning, mtError, mtInformation, mtConfirmation, mtCustom)
DECLARE_ENUM(TMsgDlgBtn, mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll,
             mbHelp, mbClose)

// The texts of a message box: its buttons' captions in TMsgDlgBtn order, and
// in TMsgDlgType order the caption of a box that names none.
struct TMessageBoxCaptions {
    std::array<UnicodeString, 12> Buttons;
    std::array<UnicodeString, 5> Kinds;
};
// The English ones.
const TMessageBoxCaptions& DefaultMessageBoxCaptions();

// Gives the dialog the kind's icon and caption (ACaption unless it is empty),
// the text, the buttons of the flags' button set and their default button;
// returns the kind.
TMsgDlgType SetupMessageBoxDialog(TCustomTaskDialog* ADialog, const UnicodeString& AText,
                                  const UnicodeString& ACaption, UINT AFlags, const TMessageBoxCaptions& ACaptions);

// Shows such a dialog over hWnd: the pressed button's identifier (IDOK..IDNO),
// 0 when it could not be shown (no presenter).
int MessageBoxW(HWND hWnd, const UnicodeString& AText, const UnicodeString& ACaption, UINT uType,
                const TMessageBoxCaptions& ACaptions = DefaultMessageBoxCaptions());

// --- Colour dialog -----------------------------------------------------------------------
// There is no system colour dialog either: the presenter the toolkit installs
// at its start-up shows one.

inline constexpr DWORD CC_RGBINIT = 0x00000001;
inline constexpr DWORD CC_FULLOPEN = 0x00000002;
inline constexpr DWORD CC_PREVENTFULLOPEN = 0x00000004;
inline constexpr DWORD CC_ANYCOLOR = 0x00000100;

struct CHOOSECOLORW {
    DWORD lStructSize = sizeof(CHOOSECOLORW);
    HWND hwndOwner = 0;
    // The initial colour with CC_RGBINIT; the chosen one after OK.
    COLORREF rgbResult = 0;
    // 16 custom colours, which the dialog may change.
    COLORREF* lpCustColors = nullptr;
    DWORD Flags = 0;
};
using CHOOSECOLOR = CHOOSECOLORW;

// Shows the dialog over the owner; true on OK, with rgbResult (and the
// custom colours) set.
using TColorDialogPresenter = std::function<bool(CHOOSECOLORW& AChoice)>;
void SetColorDialogPresenter(TColorDialogPresenter APresenter);
// False on cancel and without a presenter (or custom colours).
bool ChooseColorW(CHOOSECOLORW* lpcc);
inline bool ChooseColor(CHOOSECOLOR* lpcc) { return ChooseColorW(lpcc); }

DECLARE_ENUM(TColorDialogOption, cdFullOpen, cdPreventFullOpen, cdShowHelp, cdSolidColor, cdAnyColor)
using TColorDialogOptions = TSet<TColorDialogOption>;

class TColorDialog : public TComponent {
    DECLARE_CLASS(TColorDialog, TComponent)
public:
    using TComponent::TComponent;

    // Through ChooseColorW: Color preset; true on OK with Color the chosen one.
    virtual bool Execute(HWND AParent = 0);

    TColor Color() const { return FColor; }
    void SetColor(TColor AValue) { FColor = AValue; }
    TColorDialogOptions Options() const { return FOptions; }
    void SetOptions(TColorDialogOptions AValue) { FOptions = AValue; }
    // Kept from one Execute to the next.
    std::array<COLORREF, 16>& CustomColors() { return FCustomColors; }

private:
    TColor FColor = clBlack;
    TColorDialogOptions FOptions;
    std::array<COLORREF, 16> FCustomColors{};
};

// --- File name dialogs -------------------------------------------------------------------
// The presenter the toolkit installs shows its own file dialog window;
// GetOpenFileNameW and GetSaveFileNameW fill the record's buffer as the
// system does. Paths are native ("/").

inline constexpr DWORD OFN_READONLY = 0x00000001;
inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
inline constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
inline constexpr DWORD OFN_ENABLEHOOK = 0x00000020;
inline constexpr DWORD OFN_NOVALIDATE = 0x00000100;
inline constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
inline constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
inline constexpr DWORD OFN_CREATEPROMPT = 0x00002000;
inline constexpr DWORD OFN_SHAREAWARE = 0x00004000;
inline constexpr DWORD OFN_NOREADONLYRETURN = 0x00008000;
inline constexpr DWORD OFN_NOTESTFILECREATE = 0x00010000;
inline constexpr DWORD OFN_NONETWORKBUTTON = 0x00020000;
inline constexpr DWORD OFN_EXPLORER = 0x00080000;
inline constexpr DWORD OFN_NODEREFERENCELINKS = 0x00100000;
inline constexpr DWORD OFN_ENABLEINCLUDENOTIFY = 0x00400000;
inline constexpr DWORD OFN_ENABLESIZING = 0x00800000;
inline constexpr DWORD OFN_DONTADDTORECENT = 0x02000000;
inline constexpr DWORD OFN_FORCESHOWHIDDEN = 0x10000000;
// The record's sizes as the system knows them: the current layout and the
// one before it.
inline constexpr DWORD OPENFILENAME_SIZE_CURRENT = 88;
inline constexpr DWORD OPENFILENAME_SIZE_VERSION_400W = 76;
// CommDlgExtendedError after a failure: the buffer cannot hold the names.
inline constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

using LPOFNHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct OPENFILENAMEW {
    DWORD lStructSize = OPENFILENAME_SIZE_CURRENT;
    HWND hwndOwner = 0;
    HINSTANCE hInstance = 0;
    // Pairs of description and pattern, each zero-terminated, two zeros at the end.
    const char16_t* lpstrFilter = nullptr;
    char16_t* lpstrCustomFilter = nullptr;
    DWORD nMaxCustFilter = 0;
    DWORD nFilterIndex = 0;
    // In: the preset name; out: one path, or with OFN_ALLOWMULTISELECT the
    // folder and then the names, each zero-terminated, two zeros at the end.
    char16_t* lpstrFile = nullptr;
    DWORD nMaxFile = 0;
    char16_t* lpstrFileTitle = nullptr;
    DWORD nMaxFileTitle = 0;
    const char16_t* lpstrInitialDir = nullptr;
    const char16_t* lpstrTitle = nullptr;
    DWORD Flags = 0;
    WORD nFileOffset = 0;
    WORD nFileExtension = 0;
    const char16_t* lpstrDefExt = nullptr;
    LPARAM lCustData = 0;
    LPOFNHOOKPROC lpfnHook = nullptr;
    const char16_t* lpTemplateName = nullptr;
    void* pvReserved = nullptr;
    DWORD dwReserved = 0;
    DWORD FlagsEx = 0;
};

// What a file dialog is asked for, read from the record.
struct TFileNameRequest {
    HWND Owner = 0;
    bool Save = false;
    UnicodeString Filter; // rows separated by "|"
    Integer FilterIndex = 0;
    UnicodeString InitialDir;
    UnicodeString Title;
    UnicodeString FileName;
    DWORD Flags = 0;
};
// Shows the dialog; true when the user chose, with the full paths and the
// filter row (1-based).
using TFileNamePresenter =
    std::function<bool(const TFileNameRequest& ARequest, std::vector<UnicodeString>& APaths, Integer& AFilterIndex)>;
void SetFileNamePresenter(TFileNamePresenter APresenter);
bool HasFileNamePresenter();

// False on cancel, without a presenter, or when the names do not fit
// (CommDlgExtendedError then answers FNERR_BUFFERTOOSMALL).
bool GetOpenFileNameW(OPENFILENAMEW* lpofn);
bool GetSaveFileNameW(OPENFILENAMEW* lpofn);
DWORD CommDlgExtendedError();

// The class library's open and save dialogs over them; Options are OFN_ flags.
class TOpenDialog : public TComponent {
    DECLARE_CLASS(TOpenDialog, TComponent)
public:
    explicit TOpenDialog(TComponent* AOwner);
    ~TOpenDialog() override;

    // True when chosen: FileName the first path, Files all, FilterIndex the
    // row. The current folder stays the same.
    virtual bool Execute(HWND AParent = 0);

    const UnicodeString& DefaultExt() const { return FDefaultExt; }
    void SetDefaultExt(const UnicodeString& AValue) { FDefaultExt = AValue; }
    const UnicodeString& FileName() const { return FFileName; }
    void SetFileName(const UnicodeString& AValue) { FFileName = AValue; }
    TStrings* Files() const { return FFiles; }
    const UnicodeString& Filter() const { return FFilter; }
    void SetFilter(const UnicodeString& AValue) { FFilter = AValue; }
    Integer FilterIndex() const { return FFilterIndex; }
    void SetFilterIndex(Integer AValue) { FFilterIndex = AValue; }
    const UnicodeString& InitialDir() const { return FInitialDir; }
    void SetInitialDir(const UnicodeString& AValue) { FInitialDir = AValue; }
    DWORD Options() const { return FOptions; }
    void SetOptions(DWORD AValue) { FOptions = AValue; }
    const UnicodeString& Title() const { return FTitle; }
    void SetTitle(const UnicodeString& AValue) { FTitle = AValue; }

protected:
    virtual bool IsSave() const { return false; }

private:
    UnicodeString FDefaultExt;
    UnicodeString FFileName;
    TStrings* FFiles;
    UnicodeString FFilter;
    Integer FFilterIndex = 1;
    UnicodeString FInitialDir;
    DWORD FOptions = OFN_HIDEREADONLY | OFN_ENABLESIZING;
    UnicodeString FTitle;
};

class TSaveDialog : public TOpenDialog {
    DECLARE_CLASS(TSaveDialog, TOpenDialog)
public:
    using TOpenDialog::TOpenDialog;

protected:
    bool IsSave() const override { return true; }
};

// --- Item file dialogs -------------------------------------------------------------------
// The shell's item-based file dialog classes are not registered here
// (CoCreateInstance answers REGDB_E_CLASSNOTREG); CreateFileDialogObject
// gives dialog objects of ours that show the file name presenter's window.
// The interfaces hold what callers use; display names come as text.

inline constexpr TGUID CLSID_FileOpenDialog = TGUID::FromText("{DC1C5A9C-E88A-4DDE-A5A1-60F82A20AEF7}");
inline constexpr TGUID CLSID_FileSaveDialog = TGUID::FromText("{C0B4E2F3-BA21-4773-8DBA-335EC946EB8B}");
inline constexpr DWORD SIGDN_NORMALDISPLAY = 0x00000000;
inline constexpr DWORD SIGDN_FILESYSPATH = 0x80058000;
// Show's answer when the user cancelled.
inline constexpr HRESULT HRESULT_ERROR_CANCELLED = HRESULT(0x800704C7);
// The option bits share the values of the OFN_ flags of the same meaning.
inline constexpr DWORD FOS_OVERWRITEPROMPT = 0x00000002;
inline constexpr DWORD FOS_NOCHANGEDIR = 0x00000008;
inline constexpr DWORD FOS_NOVALIDATE = 0x00000100;
inline constexpr DWORD FOS_ALLOWMULTISELECT = 0x00000200;
inline constexpr DWORD FOS_PATHMUSTEXIST = 0x00000800;
inline constexpr DWORD FOS_FILEMUSTEXIST = 0x00001000;
inline constexpr DWORD FOS_CREATEPROMPT = 0x00002000;
inline constexpr DWORD FOS_SHAREAWARE = 0x00004000;
inline constexpr DWORD FOS_NOREADONLYRETURN = 0x00008000;
inline constexpr DWORD FOS_NOTESTFILECREATE = 0x00010000;
inline constexpr DWORD FOS_NODEREFERENCELINKS = 0x00100000;
inline constexpr DWORD FOS_DONTADDTORECENT = 0x02000000;
inline constexpr DWORD FOS_FORCESHOWHIDDEN = 0x10000000;

struct COMDLG_FILTERSPEC {
    const char16_t* pszName;
    const char16_t* pszSpec;
};

struct IShellItem : virtual IUnknown {
    DECLARE_INTERFACE(IShellItem, IUnknown, "{43826D1E-E718-42EE-BC55-A1E261C37BFE}")
    // E_FAIL for a kind the item has no name of.
    virtual HRESULT GetDisplayName(DWORD sigdnName, UnicodeString* name) = 0;
};

struct IShellItemArray : virtual IUnknown {
    DECLARE_INTERFACE(IShellItemArray, IUnknown, "{B63EA76D-1F85-456F-A19C-48159EFA858B}")
    virtual HRESULT GetCount(DWORD* count) = 0;
    virtual HRESULT GetItemAt(DWORD index, IShellItem** item) = 0;
};

struct IFileDialog : virtual IUnknown {
    DECLARE_INTERFACE(IFileDialog, IUnknown, "{42F85136-DB7E-439C-85F1-E4075D135FC8}")
    // S_OK when chosen, HRESULT_ERROR_CANCELLED on cancel.
    virtual HRESULT Show(HWND owner) = 0;
    virtual HRESULT SetFileTypes(UINT count, const COMDLG_FILTERSPEC* types) = 0;
    // 1-based.
    virtual HRESULT SetFileTypeIndex(UINT index) = 0;
    virtual HRESULT GetFileTypeIndex(UINT* index) = 0;
    virtual HRESULT SetOptions(DWORD options) = 0;
    virtual HRESULT GetOptions(DWORD* options) = 0;
    virtual HRESULT SetFolder(IShellItem* folder) = 0;
    virtual HRESULT SetFileName(const char16_t* name) = 0;
    virtual HRESULT SetTitle(const char16_t* title) = 0;
    // The first chosen item.
    virtual HRESULT GetResult(IShellItem** item) = 0;
};

struct IFileOpenDialog : virtual IFileDialog {
    DECLARE_INTERFACE(IFileOpenDialog, IFileDialog, "{D57C7288-D4AD-4768-BE02-9D969532D960}")
    virtual HRESULT GetResults(IShellItemArray** items) = 0;
};

struct IFileSaveDialog : virtual IFileDialog {
    DECLARE_INTERFACE(IFileSaveDialog, IFileDialog, "{84BCCD23-5FDE-4CDB-AEA4-AF64B83D78AB}")
};

// An item for an existing file or folder; E_INVALIDARG for an empty path,
// 0x80070002 (file not found) for one that does not exist.
HRESULT SHCreateItemFromParsingName(const char16_t* path, void* bindContext, const TGUID& iid, void** obj);
// CLSID_FileOpenDialog or CLSID_FileSaveDialog; REGDB_E_CLASSNOTREG for
// another class.
HRESULT CreateFileDialogObject(const TGUID& clsid, const TGUID& iid, void** obj);
