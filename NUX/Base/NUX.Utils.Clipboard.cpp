/*
 * Packs file names, text and INI settings into global-memory blocks, unpacks them again, and puts
 * blocks on the clipboard. The makers first serialise to bytes and then copy these through
 * GlobalAllocFromData. The ClipboardSet functions pass the finished block to ClipboardSetHGlobal,
 * which hands it over or frees it on each path, so a caller must not touch it afterwards. The
 * readers work on a copy of the block's bytes and do not free the block.
 */
#include "NUX/Base/NUX.Utils.Clipboard.h"

#include <cstring>
#include <vector>

#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "NUX/Base/NUX.Utils.Strings.h"
#include "platform/ole/DragDrop.h"
#include "platform/os/WinErrors.h"
#include "platform/win/ClipboardFormats.h"

Word CF_CONFIG = 0;
Word CF_PNG = 0;

namespace {
void InitializeClipboard()
{
    OleInitialize(nullptr);
    // Registering a name that the system already knows returns the same number, so programs that
    // use the same name agree on the format.
    CF_CONFIG = Word(RegisterClipboardFormat(u"NUX.CFG"));
    CF_PNG = Word(RegisterClipboardFormat(u"PNG"));
}

void FinalizeClipboard() { OleUninitialize(); }

HGLOBAL BlockOf(const TBytes& bytes) { return GlobalAllocFromData(bytes.data(), bytes.size()); }
} // namespace

const TUnit NUXUtilsClipboardUnit{"NUX.Utils.Clipboard", &InitializeClipboard, &FinalizeClipboard};

HGLOBAL GlobalAllocFromData(const void* AData, SIZE_T ASize)
{
    if (ASize == 0)
        return 0;
    // GHND makes the block movable, which SetClipboardData requires, and fills it with zeros.
    const HGLOBAL result = GlobalAlloc(GHND, ASize);
    if (void* p = GlobalLock(result)) {
        std::memcpy(p, AData, ASize);
        GlobalUnlock(result);
    }
    return result;
}

FORMATETC MakeFormatEtc(Word AFormat)
{
    FORMATETC result;
    result.cfFormat = AFormat;
    result.ptd = nullptr;
    result.dwAspect = DVASPECT_CONTENT;
    result.lindex = -1;
    result.tymed = TYMED_HGLOBAL;
    return result;
}

LONG ClipboardSetHGlobal(Word AFormat, HGLOBAL AHandle)
{
    // Fails while another window holds the clipboard open. The block was handed over by the
    // caller, so it is freed here too.
    if (!OpenClipboard(0)) {
        GlobalFree(AHandle);
        return ERROR_ACCESS_DENIED;
    }
    EmptyClipboard();
    // A null handle is kept away from SetClipboardData, where it would announce delayed rendering
    // instead of data. The clipboard has been emptied by then, so a null block clears it and still
    // reports an error.
    const bool taken = AHandle && SetClipboardData(AFormat, AHandle);
    CloseClipboard();
    if (taken)
        return ERROR_SUCCESS;
    GlobalFree(AHandle);
    return ERROR_INVALID_HANDLE;
}

void ClipboardSetFiles(TNUXStringList* AFiles) { ClipboardSetHGlobal(CF_HDROP, MakeHDROP(AFiles)); }

void ClipboardSetFile(const UnicodeString& AFileName)
{
    if (!WideFileExists(AFileName))
        return;
    TNUXStringList files;
    files.Add(AFileName);
    ClipboardSetFiles(&files);
}

void ClipboardSetText(const UnicodeString& AText)
{
    ClipboardSetHGlobal(CF_UNICODETEXT, MakeUnicodeTextHGlobal(AText));
}

HGLOBAL MakeHDROP(TNUXStringList* AFiles)
{
    std::vector<UnicodeString> names;
    if (AFiles) {
        names.reserve(size_t(AFiles->Count()));
        for (Integer i = 0; i < AFiles->Count(); ++i)
            names.push_back(AFiles->Strings(i));
    }
    return BlockOf(MakeDropFiles(names));
}

bool GetFilesFromHDROP(HGLOBAL AHandle, TNUXStringList* AFiles)
{
    std::vector<UnicodeString> names;
    if (ParseDropFiles(GlobalBytes(AHandle), names))
        for (const UnicodeString& name : names)
            AFiles->Add(name);
    return AFiles->Count() > 0;
}

UnicodeString GetFilesAsText(HGLOBAL AHandle)
{
    // A malformed block leaves this list empty, and the result is then empty text.
    TNUXStringList files;
    GetFilesFromHDROP(AHandle, &files);
    return files.Text();
}

HGLOBAL MakeUnicodeTextHGlobal(const UnicodeString& AText) { return BlockOf(StringToUnicodeText(AText)); }

UnicodeString GetTextFromHGlobal(HGLOBAL AHandle, bool AUnicode)
{
    const TBytes bytes = GlobalBytes(AHandle);
    if (AUnicode)
        return UnicodeTextToString(bytes);
    // The view is bounded by the block's size, so text without a NUL is taken whole: find gives
    // npos and substr keeps everything.
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return AnsiToWideString(text.substr(0, text.find('\0')));
}

HGLOBAL SaveConfigToHGlobal(TNUXIniFile* AConfig)
{
    if (!AConfig)
        return 0;
    TMemoryStream stream;
    AConfig->SaveToStream(&stream);
    return GlobalAllocFromData(stream.Memory(), SIZE_T(stream.Size()));
}

void LoadConfigFromHGlobal(HGLOBAL AHandle, TNUXIniFile* AConfig)
{
    // Clearing comes before the test for a null handle, so old settings never survive a call.
    AConfig->Clear();
    if (!AHandle)
        return;
    const TBytes bytes = GlobalBytes(AHandle);
    TMemoryStream stream;
    stream.WriteBuffer(bytes.data(), Int64(bytes.size()));
    // Writing left the position at the end; without the rewind the load would find no data.
    stream.SetPosition(0);
    AConfig->LoadFromStream(&stream);
}
