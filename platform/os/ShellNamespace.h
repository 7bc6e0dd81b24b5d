#pragma once
// The shell namespace over the file system: item identifier lists and shell
// folders, for folder trees and pickers.
//
// The desktop (the empty list) holds the home folder and the root folder "/";
// below them each item is one file or folder by its name. An item identifier
// is the 2-byte size (itself included) and the item's UTF-8 text (the
// absolute path for the desktop's items, else the name); a list ends with a
// size of 0. Lists are allocated with SHAlloc and freed with SHFree.
#include "platform/rtl/System.h"
#include "platform/rtl/Unknown.h"
#include "platform/rtl/WinTypes.h"

#pragma pack(push, 1)
struct SHITEMID {
    WORD cb;
    BYTE abID[1];
};
struct ITEMIDLIST {
    SHITEMID mkid;
};
#pragma pack(pop)

void* SHAlloc(size_t size);
void SHFree(void* memory);

// The absolute list of an existing file or folder; nullptr otherwise.
ITEMIDLIST* ILCreateFromPath(const char16_t* path);
void ILFree(ITEMIDLIST* list);
// The file-system path of an absolute list; False for the desktop itself.
BOOL SHGetPathFromIDList(const ITEMIDLIST* list, UnicodeString& path);

// A name handed out by a folder: STRRET_WSTR (allocated with SHAlloc),
// STRRET_OFFSET (8-bit text inside the item) or STRRET_CSTR.
inline constexpr UINT STRRET_WSTR = 0;
inline constexpr UINT STRRET_OFFSET = 1;
inline constexpr UINT STRRET_CSTR = 2;
struct STRRET {
    UINT uType = STRRET_WSTR;
    union {
        char16_t* pOleStr;
        UINT uOffset;
        char cStr[260];
    };
};

inline constexpr DWORD SHGDN_NORMAL = 0x0000;
inline constexpr DWORD SHGDN_INFOLDER = 0x0001;
inline constexpr DWORD SHGDN_FORPARSING = 0x8000;

inline constexpr DWORD SHCONTF_FOLDERS = 0x0020;
inline constexpr DWORD SHCONTF_NONFOLDERS = 0x0040;
inline constexpr DWORD SHCONTF_INCLUDEHIDDEN = 0x0080;

inline constexpr DWORD SFGAO_CANCOPY = 0x00000001;
inline constexpr DWORD SFGAO_CANMOVE = 0x00000002;
inline constexpr DWORD SFGAO_CANLINK = 0x00000004;
inline constexpr DWORD SFGAO_STORAGE = 0x00000008;
inline constexpr DWORD SFGAO_CANRENAME = 0x00000010;
inline constexpr DWORD SFGAO_CANDELETE = 0x00000020;
inline constexpr DWORD SFGAO_HASPROPSHEET = 0x00000040;
inline constexpr DWORD SFGAO_DROPTARGET = 0x00000100;
inline constexpr DWORD SFGAO_LINK = 0x00010000;
inline constexpr DWORD SFGAO_READONLY = 0x00040000;
inline constexpr DWORD SFGAO_STREAM = 0x00400000;
inline constexpr DWORD SFGAO_STORAGEANCESTOR = 0x00800000;
inline constexpr DWORD SFGAO_FILESYSANCESTOR = 0x10000000;
inline constexpr DWORD SFGAO_FOLDER = 0x20000000;
inline constexpr DWORD SFGAO_FILESYSTEM = 0x40000000;
inline constexpr DWORD SFGAO_HASSUBFOLDER = 0x80000000;

struct IEnumIDList : virtual IUnknown {
    DECLARE_INTERFACE(IEnumIDList, IUnknown, "{000214F2-0000-0000-C000-000000000046}")
    // Up to `count` items (each a list of one item, for the caller to free);
    // S_FALSE when fewer were left.
    virtual HRESULT Next(DWORD count, ITEMIDLIST** items, DWORD* fetched) = 0;
};

// Items are given relative to the folder. Context menus and other UI objects
// do not exist here (E_NOINTERFACE).
struct IShellFolder : virtual IUnknown {
    DECLARE_INTERFACE(IShellFolder, IUnknown, "{000214E6-0000-0000-C000-000000000046}")
    // An absolute path for the desktop, a relative one ("a/b") for others.
    virtual HRESULT ParseDisplayName(HWND owner, void* bindContext, const char16_t* name, DWORD* eaten,
                                     ITEMIDLIST** list, DWORD* attributes) = 0;
    // Hidden items (names starting with ".") only with SHCONTF_INCLUDEHIDDEN.
    virtual HRESULT EnumObjects(HWND owner, DWORD flags, IEnumIDList** list) = 0;
    virtual HRESULT BindToObject(const ITEMIDLIST* list, void* bindContext, const TGUID& iid, void** object) = 0;
    // Folders first, then names in the locale's order ignoring case; the
    // result's low 16 bits are the signed answer.
    virtual HRESULT CompareIDs(LPARAM param, const ITEMIDLIST* list1, const ITEMIDLIST* list2) = 0;
    virtual HRESULT CreateViewObject(HWND owner, const TGUID& iid, void** object) = 0;
    // `attributes` holds the SFGAO bits asked for and comes back with those
    // that all the items have.
    virtual HRESULT GetAttributesOf(UINT count, const ITEMIDLIST** lists, DWORD* attributes) = 0;
    virtual HRESULT GetUIObjectOf(HWND owner, UINT count, const ITEMIDLIST** lists, const TGUID& iid, UINT* reserved,
                                  void** object) = 0;
    virtual HRESULT GetDisplayNameOf(const ITEMIDLIST* list, DWORD flags, STRRET* name) = 0;
    // Renames an item of the folder (never replacing another).
    virtual HRESULT SetNameOf(HWND owner, const ITEMIDLIST* list, const char16_t* name, DWORD flags,
                              ITEMIDLIST** newList) = 0;
};

HRESULT SHGetDesktopFolder(IShellFolder** folder);

// Opens the folder that holds the item in a file manager (through the
// opener of Shell.h); items to select are not supported.
HRESULT SHOpenFolderAndSelectItems(const ITEMIDLIST* item, UINT count, const ITEMIDLIST** items, DWORD flags);

// The item's index in the system's icon list: 0 for folders, 1 for other
// items. There is no icon list of the system here: the answer is 0 for none.
using HIMAGELIST = std::uintptr_t;
inline constexpr UINT SHGFI_SMALLICON = 0x0001;
inline constexpr UINT SHGFI_PIDL = 0x0008;
inline constexpr UINT SHGFI_SYSICONINDEX = 0x4000;
struct SHFILEINFO {
    int iIcon = 0;
    DWORD dwAttributes = 0;
};
HIMAGELIST SHGetFileInfo(const ITEMIDLIST* list, DWORD fileAttributes, SHFILEINFO* info, UINT flags);
