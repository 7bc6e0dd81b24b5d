/*
 * Keeps registry keys and values in text files, a writable one for the user and a read-only one
 * for the machine, and answers the Reg calls from trees in memory. Calls that work on a key
 * resolve its handle, under one process-wide lock, to a store and a path; the store is read again
 * if its file changed, and the path is looked up afresh. A change also takes a lock file shared
 * between processes, reloads, alters the tree and writes the whole file before it returns.
 * Pointers into a tree therefore must not outlive the call that found them.
 */
#include "platform/os/Registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "platform/os/Files.h"
#include "platform/os/Interrupted.h"
#include "platform/os/XdgDirs.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringUtils.h"

namespace {
// In UTF-16 units, for one part of a path and not the whole of it.
constexpr size_t MaxKeyNameLength = 255;
// 16 MiB; a larger file is not loaded and makes the store bad.
constexpr off_t MaxStoreSize = 16 << 20;
// Begins with '#', so Parse skips it as a comment line.
constexpr std::string_view StoreHeader = "# ORVO registry store, format 1\n";

// Type decides which member counts: Number for REG_DWORD, Text for the two string types. Text
// holds no closing null; RegQueryValueEx adds it when copying out. A null value name is stored as
// an empty Name.
struct TValue {
    UnicodeString Name;
    DWORD Type = REG_SZ;
    UnicodeString Text;
    DWORD Number = 0;
};

// A node of the tree. Sub keys are sorted for binary search, while values stay in the order they
// were added and are searched one by one. Adding or erasing a sub key can move its siblings, which
// invalidates pointers to them.
struct TKey {
    UnicodeString Name;
    std::vector<TValue> Values;
    std::vector<TKey> SubKeys; // in CompareText order

    TKey* Find(std::u16string_view name)
    {
        auto it = LowerBound(name);
        return it != SubKeys.end() && SameText(it->Name, name) ? &*it : nullptr;
    }
    // Returns the existing key when the name differs only in case, keeping its first spelling. A
    // new key goes in at the lower bound, which preserves the order that Find relies on.
    TKey& Add(std::u16string_view name)
    {
        auto it = LowerBound(name);
        if (it != SubKeys.end() && SameText(it->Name, name))
            return *it;
        return *SubKeys.insert(it, TKey{UnicodeString(name), {}, {}});
    }
    TValue* FindValue(std::u16string_view name)
    {
        auto it = std::find_if(Values.begin(), Values.end(), [&](const TValue& v) { return SameText(v.Name, name); });
        return it != Values.end() ? &*it : nullptr;
    }

private:
    // The first sub key not ordered before name: the match if there is one, else the place to
    // insert it.
    std::vector<TKey>::iterator LowerBound(std::u16string_view name)
    {
        return std::lower_bound(SubKeys.begin(), SubKeys.end(), name,
                                [](const TKey& k, std::u16string_view n) { return CompareText(k.Name, n) < 0; });
    }
};

using TKeyPath = std::vector<UnicodeString>;

// --- The text form -----------------------------------------------------------
// One line per key ("key", tab, the path) followed by its values ("sz",
// "expand_sz" or "dword", tab, name, tab, data). '%', tabs and control
// characters in names and data are written as %XX.

void AppendEscaped(std::string& out, std::u16string_view text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    for (char c : StringToUtf8(text)) {
        // Unsigned, because a UTF-8 byte from 0x80 up could be negative as a plain char and pass
        // for a control character. Such bytes are written unchanged; a tab becomes %09 and '%'
        // becomes %25.
        auto b = static_cast<unsigned char>(c);
        if (b == '%' || b < 0x20) {
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 15];
        } else {
            out += c;
        }
    }
}

// Reverses AppendEscaped. Bytes are collected first and converted together, since one character
// may span several. Returns false for a broken escape and then leaves text alone; only upper-case
// hex digits are accepted.
bool Unescape(std::string_view field, UnicodeString& text)
{
    std::string bytes;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '%') {
            bytes += field[i];
            continue;
        }
        auto digit = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1; };
        // Both digits must be present: in "a%0" the '%' is at 1 and 1 + 2 reaches the size 3, so
        // the field is refused.
        if (i + 2 >= field.size())
            return false;
        int hi = digit(field[i + 1]), lo = digit(field[i + 2]);
        if (hi < 0 || lo < 0)
            return false;
        // "%25" gives 2 * 16 + 5 = 37, which is '%'. The loop's own step passes the first of the
        // three characters.
        bytes += char(hi * 16 + lo);
        i += 2;
    }
    text = Utf8ToString(bytes);
    return true;
}

// Writes a key before its sub keys, so that Parse meets parents first. The root has an empty path,
// which Parse maps back to the root. Keys without values get a line too and so survive a reload.
void WriteKey(std::string& out, const TKey& key, UnicodeString& path)
{
    out += "key\t";
    AppendEscaped(out, path);
    out += '\n';
    for (const TValue& v : key.Values) {
        out += v.Type == REG_DWORD ? "dword\t" : v.Type == REG_EXPAND_SZ ? "expand_sz\t" : "sz\t";
        AppendEscaped(out, v.Name);
        out += '\t';
        if (v.Type == REG_DWORD)
            out += std::to_string(v.Number);
        else
            AppendEscaped(out, v.Text);
        out += '\n';
    }
    for (const TKey& sub : key.SubKeys) {
        // One path buffer serves the whole recursion: "Software" grows to "Software\Classes" for
        // the sub key and is cut back for the next one.
        size_t length = path.size();
        path += (path.empty() ? u"" : u"\\") + sub.Name;
        WriteKey(out, sub, path);
        path.resize(length);
    }
}

// Gives at least one field, so fields[0] exists even without a tab. Empty fields are kept: "sz",
// tab, tab gives three. The views point into line and live no longer than its text.
std::vector<std::string_view> SplitFields(std::string_view line)
{
    std::vector<std::string_view> fields;
    size_t start = 0, tab;
    while ((tab = line.find('\t', start)) != std::string_view::npos) {
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    fields.push_back(line.substr(start));
    return fields;
}

bool ParseNumber(std::string_view text, DWORD& number)
{
    // The largest DWORD, 4294967295, has 10 digits. Ten digits cannot overflow the 64-bit sum, so
    // the range is tested once at the end; number counts only when the result is true.
    if (text.empty() || text.size() > 10)
        return false;
    UInt64 n = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        n = n * 10 + UInt64(c - '0');
    }
    number = DWORD(n);
    return n <= 0xFFFFFFFFu;
}

// Adds the file's keys and values to root, each value going to the key line above it. One
// malformed line fails the whole text and may leave root half filled; Load then clears it.
bool Parse(std::string_view text, TKey& root)
{
    // Null until the first key line, so a value before it is an error. Each key line walks from
    // the root again, because adding keys can move the ones found earlier.
    TKey* key = nullptr;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Accepts files with CR LF line ends. No data is lost, since a CR inside a name or text is
        // written as %0D.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line[0] == '#')
            continue;
        auto fields = SplitFields(line);
        if (fields[0] == "key" && fields.size() == 2) {
            UnicodeString path;
            if (!Unescape(fields[1], path))
                return false;
            key = &root;
            // Empty parts are skipped, so an empty path means the root.
            for (const UnicodeString& name : SplitString(path, u"\\"))
                if (!name.empty())
                    key = &key->Add(name);
            continue;
        }
        TValue value;
        if (!key || fields.size() != 3 || !Unescape(fields[1], value.Name))
            return false;
        if (fields[0] == "dword") {
            value.Type = REG_DWORD;
            if (!ParseNumber(fields[2], value.Number))
                return false;
        } else if (fields[0] == "sz" || fields[0] == "expand_sz") {
            value.Type = fields[0] == "sz" ? REG_SZ : REG_EXPAND_SZ;
            if (!Unescape(fields[2], value.Text))
                return false;
        } else {
            return false;
        }
        // A repeated name, compared without case, takes the last value but stays in the first
        // one's place.
        if (TValue* old = key->FindValue(value.Name))
            *old = std::move(value);
        else
            key->Values.push_back(std::move(value));
    }
    return true;
}

// --- Stores ----------------------------------------------------------------------

struct TStore {
    explicit TStore(bool readOnly) : ReadOnly(readOnly) {}

    bool ReadOnly;
    UnicodeString FileName; // the file read last; "" when there is none
    TKey Root;
    // The file exists but could not be read or parsed. Callers answer ERROR_BADDB instead of
    // taking the store for empty, since the next Save would then replace the file's content.
    bool Bad = false;
    bool Known = false; // Exists and Identity describe what Root holds
    bool Exists = false;
    struct stat Identity {};

    // The user's file is named even before it exists, so that Save can create it. For the machine
    // the first directory that has the file wins; this is decided anew at each Refresh.
    UnicodeString CurrentFileName() const
    {
        if (!ReadOnly) {
            UnicodeString config = XdgConfigHome();
            return config.empty() ? config : config + u"/orvo/registry/user.reg";
        }
        for (const UnicodeString& dir : XdgConfigDirs()) {
            UnicodeString name = dir + u"/orvo/registry/machine.reg";
            if (FileExists(name))
                return name;
        }
        return {};
    }

    // Brings Root up to date with the file, which other processes may have
    // changed; a file that cannot be read makes the store bad until it can.
    void Refresh()
    {
        UnicodeString name = CurrentFileName();
        struct stat st {};
        bool exists = !name.empty() && stat(StringToUtf8(name).c_str(), &st) == 0;
        // Same name, device, inode, size and modification time mean that Root is current. While
        // the file is missing, only its absence is compared.
        if (Known && name == FileName && exists == Exists &&
            (!exists || (st.st_dev == Identity.st_dev && st.st_ino == Identity.st_ino &&
                         st.st_size == Identity.st_size && st.st_mtim.tv_sec == Identity.st_mtim.tv_sec &&
                         st.st_mtim.tv_nsec == Identity.st_mtim.tv_nsec)))
            return;
        FileName = name;
        Root = TKey();
        Exists = exists;
        // Taken before the file is read: if it changes in between, the next Refresh sees a
        // different identity and loads again.
        Identity = st;
        // A missing file is an empty store, not a bad one.
        Bad = exists && !Load();
        // A bad store stays unknown, so each Refresh tries the file again.
        Known = !Bad;
    }

    bool Load()
    {
        int fd = open(StringToUtf8(FileName).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        std::string bytes;
        // Asked of the open descriptor, not the path, so that type and size belong to the very
        // file being read.
        struct stat st;
        bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= MaxStoreSize;
        if (ok) {
            bytes.resize(size_t(st.st_size));
            // A short read counts as failure; a text cut at a line end could otherwise parse as a
            // smaller store.
            ok = read(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
        }
        close(fd);
        if (!ok || !Parse(bytes, Root)) {
            Root = TKey();
            return false;
        }
        return true;
    }

    // Writes the whole tree, so the caller must hold the file lock and have refreshed Root under
    // it, as ChangeStore does.
    LONG Save()
    {
        if (FileName.empty())
            return ERROR_PATH_NOT_FOUND;
        std::string text(StoreHeader);
        UnicodeString path;
        WriteKey(text, Root, path);
        try {
            ForceDirectories(ExtractFileDir(FileName));
            SaveFileAtomically(FileName, text);
        } catch (const EOSError& e) {
            // Root already contains the change that failed to reach the disk; forgetting it here
            // makes the next Refresh drop it.
            Known = false; // read back what the disk holds
            return e.ErrorCode() == EACCES || e.ErrorCode() == EPERM || e.ErrorCode() == EROFS ? ERROR_ACCESS_DENIED
                                                                                                 : ERROR_WRITE_FAULT;
        }
        // Notes the identity of the file just written, which spares reading it back. If stat
        // fails, Known is false and the next Refresh reads it.
        Known = Exists = stat(StringToUtf8(FileName).c_str(), &Identity) == 0;
        return ERROR_SUCCESS;
    }

    // An empty path gives the root itself. With create, missing steps are added on the way and the
    // result is not null. The pointer holds only until the tree is changed or refreshed.
    TKey* Locate(const TKeyPath& path, bool create)
    {
        TKey* key = &Root;
        for (const UnicodeString& name : path) {
            TKey* sub = create ? &key->Add(name) : key->Find(name);
            if (!sub)
                return nullptr;
            key = sub;
        }
        return key;
    }
};

// Serialises the changes of processes sharing the user's store.
class TStoreLock {
public:
    // Locks "user.lock" beside "user.reg", so that the lock works before the store file exists. It
    // waits until other holders are done. Without a file name there is nothing to lock.
    explicit TStoreLock(const TStore& store)
    {
        if (store.FileName.empty())
            return;
        ForceDirectories(ExtractFileDir(store.FileName));
        FHandle = open(StringToUtf8(ChangeFileExt(store.FileName, u".lock")).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (FHandle >= 0)
            RetryInterrupted([&] { return flock(FHandle, LOCK_EX); });
    }
    ~TStoreLock()
    {
        // Closing the only descriptor releases the flock; the lock file itself stays.
        if (FHandle >= 0)
            close(FHandle);
    }
    TStoreLock(const TStoreLock&) = delete;
    TStoreLock& operator=(const TStoreLock&) = delete;

private:
    int FHandle = -1;
};

// What a handle stands for. It holds a path and not a TKey pointer, because a refresh rebuilds the
// tree. Access is what was asked for at opening and limits later calls through the handle.
struct TOpenKey {
    TStore* Store;
    TKeyPath Path;
    REGSAM Access;
    bool Predefined;
};

struct TRegistry {
    std::mutex Lock;
    TStore User{false};
    TStore Machine{true};
    std::map<HKEY, TOpenKey> Handles;
    // Handles count upwards and are not reused, so a closed one is reported as invalid rather than
    // reaching another key.
    HKEY NextHandle = HKEY(1) << 32;

    // Fills result with a copy, so callers may extend its path or set its access without altering
    // the handle. HKEY_CLASSES_ROOT is the path Software\Classes in the user's store.
    bool Resolve(HKEY key, TOpenKey& result)
    {
        switch (key) {
        case HKEY_CURRENT_USER: result = {&User, {}, KEY_ALL_ACCESS, true}; return true;
        case HKEY_CLASSES_ROOT: result = {&User, {u"Software", u"Classes"}, KEY_ALL_ACCESS, true}; return true;
        case HKEY_LOCAL_MACHINE: result = {&Machine, {}, KEY_ALL_ACCESS, true}; return true;
        }
        auto it = Handles.find(key);
        if (it == Handles.end())
            return false;
        result = it->second;
        return true;
    }

    HKEY AddHandle(TOpenKey key)
    {
        // Callers pass on the copy they resolved, which may come from a predefined key; the new
        // handle is an ordinary one.
        key.Predefined = false;
        HKEY handle = NextHandle++;
        Handles.emplace(handle, std::move(key));
        return handle;
    }
};

TRegistry& Registry()
{
    static TRegistry registry;
    return registry;
}

// If one of these rights is asked for in the read-only store, opening fails, rather than each
// later write.
constexpr REGSAM WriteAccess = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | DELETE | 0x0020 /* create link */ |
                               0x00040000 /* write DAC */ | 0x00080000 /* write owner */;

// Adds the parts of subKey to path. A null subKey means the key itself, and empty parts from
// leading, doubled or trailing backslashes are dropped. After false the path may be partly
// extended, so callers give up on it.
bool AppendPath(TKeyPath& path, const char16_t* subKey)
{
    if (!subKey)
        return true;
    for (UnicodeString& name : SplitString(subKey, u"\\")) {
        if (name.size() > MaxKeyNameLength)
            return false;
        if (!name.empty())
            path.push_back(std::move(name));
    }
    return true;
}

// The key a handle stands for, for reading: a predefined key whose path is
// not in the store yet reads as empty.
LONG ReadableKey(TOpenKey& open, REGSAM needed, TKey*& key)
{
    // Shared by all calls, hence used only under the registry lock and emptied each time.
    static TKey empty;
    // Every needed right must have been granted at opening, not just one of them.
    if ((open.Access & needed) != needed)
        return ERROR_ACCESS_DENIED;
    open.Store->Refresh();
    if (open.Store->Bad)
        return ERROR_BADDB;
    key = open.Store->Locate(open.Path, false);
    if (!key && open.Predefined) {
        empty = TKey();
        key = &empty;
    }
    // An ordinary handle whose path is gone means that the key was deleted after it was opened,
    // perhaps by another process.
    return key ? ERROR_SUCCESS : ERROR_KEY_DELETED;
}

std::u16string_view Name(const char16_t* name) { return name ? std::u16string_view(name) : std::u16string_view(); }

// Runs body(registry, open key) under the registry lock for a valid handle.
template <class Body>
LONG WithKey(HKEY key, Body&& body)
{
    // The body works on its own copy of the open key. The mutex is not recursive, so a body must
    // not call a Reg function.
    TRegistry& reg = Registry();
    std::lock_guard guard(reg.Lock);
    TOpenKey open;
    if (!reg.Resolve(key, open))
        return ERROR_INVALID_HANDLE;
    return body(reg, open);
}

// Runs body(key) for a handle opened with the needed access.
template <class Body>
LONG WithReadableKey(HKEY key, REGSAM needed, Body&& body)
{
    return WithKey(key, [&](TRegistry&, TOpenKey& open) {
        TKey* found;
        if (LONG error = ReadableKey(open, needed, found))
            return error;
        return body(*found);
    });
}

// Runs body() with the store's file lock held and its content fresh.
template <class Body>
LONG ChangeStore(TStore& store, Body&& body)
{
    // This first refresh sets FileName, from which TStoreLock derives the name of the lock file.
    store.Refresh();
    TStoreLock lock(store);
    // Another process may have saved while this one waited for the lock. Without this second
    // refresh, Save would write the old tree over its change. The lock is held until body has
    // returned, so its Save is covered.
    store.Refresh();
    if (store.Bad)
        return ERROR_BADDB;
    return body();
}
} // namespace

LONG RegOpenKeyEx(HKEY key, const char16_t* subKey, DWORD options, REGSAM access, HKEY* result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = 0;
    return WithKey(key, [&](TRegistry& reg, TOpenKey& open) {
        if (!AppendPath(open.Path, subKey))
            return ERROR_INVALID_PARAMETER;
        open.Store->Refresh();
        if (open.Store->Bad)
            return ERROR_BADDB;
        // A predefined key itself opens even when its path is not stored yet, such as
        // HKEY_CLASSES_ROOT before Software\Classes exists.
        if (!open.Store->Locate(open.Path, false) && !(open.Predefined && Name(subKey).empty()))
            return ERROR_FILE_NOT_FOUND;
        // Tested after existence, so a missing machine key gives ERROR_FILE_NOT_FOUND even when
        // write access was asked for.
        if (open.Store->ReadOnly && (access & WriteAccess))
            return ERROR_ACCESS_DENIED;
        open.Access = access;
        *result = reg.AddHandle(std::move(open));
        return ERROR_SUCCESS;
    });
}

LONG RegCreateKeyEx(HKEY key, const char16_t* subKey, DWORD options, REGSAM access, HKEY* result, DWORD* disposition)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = 0;
    return WithKey(key, [&](TRegistry& reg, TOpenKey& open) {
        // The parent handle needs this right even if the key turns out to exist.
        if (!(open.Access & KEY_CREATE_SUB_KEY))
            return ERROR_ACCESS_DENIED;
        if (!AppendPath(open.Path, subKey))
            return ERROR_INVALID_PARAMETER;
        TStore& store = *open.Store;
        store.Refresh();
        if (store.Bad)
            return ERROR_BADDB;
        // An existing key is just opened, without the file lock and without a save.
        bool exists = store.Locate(open.Path, false) != nullptr;
        // In the read-only store an existing key can still be opened for reading.
        if (store.ReadOnly && (!exists || (access & WriteAccess)))
            return ERROR_ACCESS_DENIED;
        if (!exists) {
            LONG error = ChangeStore(store, [&] {
                // Asked again under the file lock, since another process may have created the key
                // meanwhile. Setting the outer variable makes the disposition report it as opened,
                // not created.
                if ((exists = store.Locate(open.Path, false) != nullptr))
                    return ERROR_SUCCESS;
                store.Locate(open.Path, true);
                return store.Save();
            });
            if (error)
                return error;
        }
        if (disposition)
            *disposition = exists ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
        open.Access = access;
        *result = reg.AddHandle(std::move(open));
        return ERROR_SUCCESS;
    });
}

LONG RegCloseKey(HKEY key)
{
    // Predefined keys have no entry in Handles, so closing them has nothing to release.
    if (key == HKEY_CURRENT_USER || key == HKEY_CLASSES_ROOT || key == HKEY_LOCAL_MACHINE)
        return ERROR_SUCCESS;
    TRegistry& reg = Registry();
    std::lock_guard guard(reg.Lock);
    return reg.Handles.erase(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegQueryValueEx(HKEY key, const char16_t* valueName, DWORD* type, BYTE* data, DWORD* dataSize)
{
    if (data && !dataSize)
        return ERROR_INVALID_PARAMETER;
    return WithReadableKey(key, KEY_QUERY_VALUE, [&](TKey& found) {
        const TValue* value = found.FindValue(Name(valueName));
        if (!value)
            return ERROR_FILE_NOT_FOUND;
        const bool number = value->Type == REG_DWORD;
        // In bytes, closing null included: "abc" takes (3 + 1) * 2 = 8.
        const DWORD size = number ? 4 : DWORD((value->Text.size() + 1) * sizeof(char16_t));
        if (type)
            *type = value->Type;
        // Without data the call only tells type and size, which lets a caller size its buffer
        // first. A buffer that is too small gets nothing copied, but dataSize is set to what is
        // needed.
        if (data) {
            if (*dataSize < size) {
                *dataSize = size;
                return ERROR_MORE_DATA;
            }
            if (number)
                std::memcpy(data, &value->Number, 4);
            else
                std::memcpy(data, value->Text.c_str(), size);
        }
        if (dataSize)
            *dataSize = size;
        return ERROR_SUCCESS;
    });
}

LONG RegSetValueEx(HKEY key, const char16_t* valueName, DWORD type, const BYTE* data, DWORD dataSize)
{
    TValue value;
    value.Name = Name(valueName);
    value.Type = type;
    if (dataSize && !data)
        return ERROR_INVALID_PARAMETER;
    if (type == REG_DWORD) {
        if (dataSize != 4)
            return ERROR_INVALID_PARAMETER;
        std::memcpy(&value.Number, data, 4);
    } else if (type == REG_SZ || type == REG_EXPAND_SZ) {
        // Whole units only; an odd last byte is dropped.
        value.Text.resize(dataSize / sizeof(char16_t));
        if (dataSize)
            std::memcpy(value.Text.data(), data, value.Text.size() * sizeof(char16_t));
        // Cuts at the first null, whether or not the caller counted it: 6 bytes holding "ab" and a
        // null give 3 units, then "ab". Without a null, find returns npos and the size is kept.
        value.Text.resize(std::min(value.Text.size(), value.Text.find(u'\0')));
    } else {
        return ERROR_INVALID_PARAMETER;
    }
    return WithKey(key, [&](TRegistry&, TOpenKey& open) {
        if (!(open.Access & KEY_SET_VALUE) || open.Store->ReadOnly)
            return ERROR_ACCESS_DENIED;
        TStore& store = *open.Store;
        return ChangeStore(store, [&] {
            // Only a predefined key has its missing path created here. An ordinary handle does not
            // bring a deleted key back.
            TKey* target = store.Locate(open.Path, open.Predefined);
            if (!target)
                return ERROR_KEY_DELETED;
            // Replaces the whole value, so the type may change and the name takes the new
            // spelling, while its place in the order stays.
            if (TValue* old = target->FindValue(value.Name))
                *old = std::move(value);
            else
                target->Values.push_back(std::move(value));
            return store.Save();
        });
    });
}

LONG RegDeleteKey(HKEY key, const char16_t* subKey)
{
    return WithKey(key, [&](TRegistry&, TOpenKey& open) {
        const size_t parentLength = open.Path.size();
        if (!AppendPath(open.Path, subKey))
            return ERROR_INVALID_PARAMETER;
        // Nothing was appended, so the path names the handle's own key, which this call does not
        // delete.
        if (open.Path.size() == parentLength)
            return ERROR_INVALID_PARAMETER;
        TStore& store = *open.Store;
        return ChangeStore(store, [&] {
            // The last part is split off because the key is erased from its parent's list.
            UnicodeString name = open.Path.back();
            open.Path.pop_back();
            TKey* parent = store.Locate(open.Path, false);
            TKey* target = parent ? parent->Find(name) : nullptr;
            if (!target)
                return ERROR_FILE_NOT_FOUND;
            // Only a key without sub keys can be deleted; its values go with it.
            if (store.ReadOnly || !target->SubKeys.empty())
                return ERROR_ACCESS_DENIED;
            // target points into the parent's vector, so the difference is its index there.
            parent->SubKeys.erase(parent->SubKeys.begin() + (target - parent->SubKeys.data()));
            return store.Save();
        });
    });
}

LONG RegEnumKeyEx(HKEY key, DWORD index, char16_t* name, DWORD* nameSize)
{
    if (!name || !nameSize)
        return ERROR_INVALID_PARAMETER;
    return WithReadableKey(key, KEY_ENUMERATE_SUB_KEYS, [&](TKey& found) {
        // The index counts in name order. Deleting a key shifts the later ones down, so a loop
        // that deletes as it goes should start from the last index.
        if (index >= found.SubKeys.size())
            return ERROR_NO_MORE_ITEMS;
        const UnicodeString& text = found.SubKeys[index].Name;
        // nameSize counts units with the closing null on entry and without it on return: "abc"
        // needs 4, and 3 gives ERROR_MORE_DATA with nameSize unchanged.
        if (text.size() >= *nameSize)
            return ERROR_MORE_DATA;
        std::memcpy(name, text.c_str(), (text.size() + 1) * sizeof(char16_t));
        *nameSize = DWORD(text.size());
        return ERROR_SUCCESS;
    });
}

LONG RegQueryInfoKey(HKEY key, DWORD* subKeys, DWORD* maxSubKeyLength, DWORD* values)
{
    return WithReadableKey(key, KEY_QUERY_VALUE, [&](TKey& found) {
        // Lengths exclude the closing null, so a buffer for RegEnumKeyEx needs one unit more.
        // Without sub keys the result is 0.
        size_t longest = 0;
        for (const TKey& sub : found.SubKeys)
            longest = std::max(longest, sub.Name.size());
        if (subKeys)
            *subKeys = DWORD(found.SubKeys.size());
        if (maxSubKeyLength)
            *maxSubKeyLength = DWORD(longest);
        if (values)
            *values = DWORD(found.Values.size());
        return ERROR_SUCCESS;
    });
}
