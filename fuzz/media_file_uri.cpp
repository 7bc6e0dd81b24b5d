// The file-URI routines, the URI service's path operations, the relative
// names and the file manager's remote test over any text from playlists and
// plug-ins: a parsed URI builds back to the same text, a relative name is a
// tail of the name, a remote name is no virtual file, and nothing but a
// result code leaves the service.
#include <cstdlib>

#include "Media/ORVO.FileManager.FileURI.h"
#include "Media/ORVO.FileManager.h"
#include "NUX/Base/NUX.Utils.FileSystem.h"

namespace {

void CheckFileURIService(const UnicodeString& AText)
{
    TComPtr<IORVOServiceFileURI2> service(New<TORVOServiceFileURI>());
    TComPtr<IORVOString> text = ORVOString(AText);
    IORVOString* out = nullptr;
    auto drop = [&out] {
        if (out)
            out->_Release();
        out = nullptr;
    };
    for (Cardinal flags = 0; flags < 4; ++flags) {
        service->ExtractFileExt(text.Get(), &out, flags);
        drop();
        IORVOString* changed = ORVOString(AText).Detach();
        service->ChangeFileExt(&changed, ORVOString(u".x").Get(), flags);
        if (changed)
            changed->_Release();
    }
    service->ExtractFileName(text.Get(), &out);
    drop();
    service->ExtractFileParentDirName(text.Get(), &out);
    drop();
    service->ExtractFileParentName(text.Get(), &out);
    drop();
    service->ExtractFilePath(text.Get(), &out);
    drop();
    service->GetScheme(text.Get(), &out);
    drop();
    IORVOString* part = nullptr;
    service->Parse(text.Get(), &out, &part);
    drop();
    if (part)
        part->_Release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = (StartUnits({&ORVOFileManagerUnit}), true);
    (void)started;
    UnicodeString input(reinterpret_cast<const char16_t*>(data), size / 2);
    // A line feed splits the name from the base file or folder.
    size_t split = input.find(u'\n');
    UnicodeString name = input.substr(0, split);
    UnicodeString base = split == UnicodeString::npos ? UnicodeString() : input.substr(split + 1);

    UnicodeString container, part;
    if (TORVOFileURI::Parse(name, container, part)) {
        if (part.empty() || container.empty() || TORVOFileURI::Build(container, part) != name)
            std::abort();
    } else if (TORVOFileURI::ExtractContainerFileName(name) != name) {
        std::abort();
    }
    CheckFileURIService(name);
    // No file system is registered: exactly the URLs are remote.
    const bool remote = FileManagerInstance()->IsRemoteFile(name);
    if (remote != !WideExtractURLScheme(name).empty() || (remote && TORVOFileURI::IsURI(name)))
        std::abort();

    UnicodeString relative = ExtractRelativeFileName(name, base);
    if (!name.ends_with(relative))
        std::abort();
    if (IsRelativeFileName(name) && !ExpandRelativeFileName(base, name).ends_with(name))
        std::abort();
    return 0;
}
