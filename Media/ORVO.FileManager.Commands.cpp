// The file manager's commands on file lists: clipboard, trash, folders,
// drags, and adding objects through the expanders.
#include "Media/ORVO.FileManager.h"
#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "NUX/Base/NUX.Utils.Strings.h"
#include "NUX/UI/NUX.UI.DragDrop.Source.h"

namespace {

// Audio sources in order, each once ignoring case.
TNUXStringList* AudioSourcesOf(TORVOFileManager* AManager, TNUXStringList* AFiles)
{
    // The caller gets a new list to look after. Several virtual files that share one audio source
    // yield a single entry, at the place of the first.
    auto* sources = new TNUXStringList();
    sources->SetIgnoryCase(true);
    for (Integer i = 0; i < AFiles->Count(); ++i) {
        const UnicodeString source = AManager->GetAudioSource(AFiles->Strings(i));
        if (sources->IndexOf(source) < 0)
            sources->Add(source);
    }
    return sources;
}

// The streams of a drag come from each entry's file system, which may
// rename the entry.
class TORVOFileManagerDropSourceData : public TNUXDropSourceDataFiles {
public:
    explicit TORVOFileManagerDropSourceData(TNUXStringList* AFiles) : TNUXDropSourceDataFiles(AFiles) {}

protected:
    TStream* CreateFileStream(Integer AIndex) override
    {
        const UnicodeString name = List()->Strings(AIndex);
        TComPtr<IORVOFileSystemCommandDropSource> command;
        if (!FileManagerInstance()->ServiceFileSystems()->Get(name, command))
            return nullptr;
        // The name travels in an object that CreateStream may change; the text read back from it
        // below replaces the list entry, but only once a stream was made.
        TComPtr<IORVOString> nameObject = ORVOString(name);
        IORVOStream* stream = nullptr;
        if (Failed(command->CreateStream(nameObject.Get(), &stream)) || !stream)
            return nullptr;
        TComPtr<IORVOStream> holder;
        // Attach takes over the reference that CreateStream handed out, so it is released once
        // when the holder goes.
        holder.Attach(stream);
        List()->SetString(AIndex, IORVOStringToString(nameObject.Get()));
        return new TORVOStreamWrapper(holder.Get());
    }
};

} // namespace

bool TORVOFileManager::CanCopyToClipboard(const UnicodeString& AFileName)
{
    TComPtr<IORVOFileSystemCommandCopyToClipboard> command;
    // The file system is chosen by the audio source and not by the given name, as in the copying
    // itself, so a part of a container is judged by the file that holds it.
    return !AFileName.empty() && FServiceFileSystems->Get(GetAudioSource(AFileName), command);
}

bool TORVOFileManager::CopyToClipboard(const UnicodeString& AFileName)
{
    TNUXStringList files;
    files.Add(AFileName);
    return CopyToClipboard(&files);
}

bool TORVOFileManager::CopyToClipboard(TNUXStringList* AFiles)
{
    if (!AFiles || AFiles->Count() == 0)
        return false;
    auto* sources = AudioSourcesOf(this, AFiles);
    const UnicodeString scheme = WideExtractURLScheme(sources->First());
    for (Integer i = sources->Count() - 1; i > 0; --i)
        if (!WideSameText(WideExtractURLScheme(sources->Strings(i)), scheme))
            sources->Delete(i);
    // Taken before the list goes to the adapter, since the name is still needed to find the file
    // system.
    const UnicodeString first = sources->First();
    TComPtr<IORVOObjectList> list(New<TORVOStringListAdapter>(sources));
    TComPtr<IORVOFileSystemCommandCopyToClipboard> command;
    return FServiceFileSystems->Get(first, command) && Succeeded(command->CopyToClipboard(list.Get()));
}

bool TORVOFileManager::CanDelete(const UnicodeString& AFileName)
{
    // Unlike the clipboard and folder commands, deletion asks about the name as given, without
    // going to its audio source. Delete does the same, so both address the same object.
    return FServiceFileSystems->CanProcess(IORVOFileSystemCommandDelete::IID, ORVOString(AFileName).Get());
}

bool TORVOFileManager::Delete(const UnicodeString& AFileName)
{
    return FServiceFileSystems->Process(IORVOFileSystemCommandDelete::IID, ORVOString(AFileName).Get());
}

bool TORVOFileManager::CanOpenFileFolder(const UnicodeString& AFileName)
{
    return !AFileName.empty() && FServiceFileSystems->CanProcess(IORVOFileSystemCommandOpenFileFolder::IID,
                                                                 ORVOString(GetAudioSource(AFileName)).Get());
}

bool TORVOFileManager::OpenFileFolder(const UnicodeString& AFileName)
{
    return !AFileName.empty() && FServiceFileSystems->Process(IORVOFileSystemCommandOpenFileFolder::IID,
                                                              ORVOString(GetAudioSource(AFileName)).Get());
}

void TORVOFileManager::PrepareDropSource(TNUXStringList* AFiles, TNUXDropSource* ADropSource)
{
    // The data objects keep copies of the lists.
    TComPtr<INUXDropSourceDataFiles> uris(New<TNUXDropSourceDataFiles>(AFiles));
    // The names go out as given, virtual ones included and before any filtering; the provider
    // added at the end carries the audio sources instead.
    ADropSource->DataProviders()->Add(new TNUXDragDropDataProviderFileURIs(uris.Get()));

    std::unique_ptr<TNUXStringList, void (*)(TObject*)> real(AudioSourcesOf(this, AFiles), &Free);
    for (Integer i = real->Count() - 1; i >= 0; --i)
        if (!IsFileExists(real->Strings(i)))
            real->Delete(i);
    // Each scheme is asked about once and the answer kept. Plain local names, with an empty
    // scheme, are allowed from the start and so never turn streamDrop on by themselves.
    std::map<UnicodeString, bool> allowed{{UnicodeString(), true}};
    bool streamDrop = false;
    for (Integer i = real->Count() - 1; i >= 0; --i) {
        const UnicodeString scheme = WideLowerCase(WideExtractURLScheme(real->Strings(i)));
        auto it = allowed.find(scheme);
        if (it == allowed.end()) {
            it = allowed.emplace(scheme, FServiceFileSystems->HasDropSourceSupport(scheme)).first;
            // Set as soon as one scheme beyond the local one can supply streams. That file stays
            // in the list, so the stream branch has at least one entry.
            streamDrop = streamDrop || it->second;
        }
        if (!it->second)
            real->Delete(i);
    }
    TComPtr<INUXDropSourceDataFiles> data(New<TORVOFileManagerDropSourceData>(real.get()));
    // One kind of provider serves the whole list: with /a.mp3 and one file of a supported scheme,
    // both go as streams, one descriptor plus two stream providers over the same data object. The
    // stream's index is its place in that list.
    if (streamDrop) {
        ADropSource->DataProviders()->Add(new TNUXDragDropDataProviderFileStreamDescriptor(data.Get()));
        for (Integer i = 0; i < data->GetCount(); ++i)
            ADropSource->DataProviders()->Add(new TNUXDragDropDataProviderFileStream(data.Get(), i));
    } else
        ADropSource->DataProviders()->Add(new TNUXDragDropDataProviderFiles(data.Get()));
}

// --- Adding objects -----------------------------------------------------------------

void TORVOFileManager::AddObject(const UnicodeString& AFileName, IKUBFileInfo* AFileInfo,
                                 IORVOFileManagerFilesReceiver* AReceiver,
                                 TORVOFileManagerExpandAttributes* AAttributes, bool& ATerminated)
{
    AddObject(AFileName, ReadFileAttrs(AFileName), AFileInfo, AReceiver, AAttributes, ATerminated);
}

void TORVOFileManager::AddObject(const UnicodeString& AFileName, Cardinal AFileAttrs, IKUBFileInfo* AFileInfo,
                                 IORVOFileManagerFilesReceiver* AReceiver,
                                 TORVOFileManagerExpandAttributes* AAttributes, bool& ATerminated)
{
    // The order is container, then expanders, then the object itself. Whichever of the first two
    // takes the object ends the search, so a folder or container is not also added under its own
    // name.
    bool expanded = false;
    try {
        TComPtr<IORVOFileContainer> container;
        if (ExpandContainer(AFileName, AFileAttrs, AAttributes, container)) {
            FVirtualFilesCache->Add(container.Get());
            // Children carry no file info, as AFileInfo describes the container's own name. A
            // container without children still counts as expanded and adds nothing.
            for (Integer i = 0; i < container->GetChildCount() && !ATerminated; ++i)
                AReceiver->ReceiveFile(container->GetChildFileURI(i), nullptr, ATerminated);
            expanded = true;
        } else
            expanded = ForEachExtension<IORVOFileManagerObjectExpander>(
                false, [&](IORVOFileManagerObjectExpander* AExpander) {
                    // A stopped run counts as handled even if the expander returned False.
                    return AExpander->Expand(AFileName, AFileAttrs, AReceiver, AAttributes, ATerminated) ||
                           ATerminated;
                });
    } catch (...) {
        // A failure while expanding is treated as "not expanded", so the name itself still gets
        // the test below. Children already received stay with the receiver.
        expanded = false;
    }
    if (expanded || ATerminated)
        return;
    // The extension test is skipped only when attributes are given and CheckExt is False there;
    // without attributes it applies.
    const bool accept = (AAttributes && !AAttributes->GetAsBool(u"CheckExt", true)) ||
                        FKnownFormats->IsSupported(AFileName);
    if (accept)
        AReceiver->ReceiveFile(AFileName, AFileInfo, ATerminated);
}

void TORVOFileManager::AddObjects(TNUXStringList* AFileList, IORVOFileManagerFilesReceiver* AReceiver,
                                  TORVOFileManagerExpandAttributes* AAttributes)
{
    // The flag stays local, so this overload's caller does not learn that the receiver stopped the
    // run.
    bool terminated = false;
    AddObjects(AFileList, AReceiver, AAttributes, terminated);
}

void TORVOFileManager::AddObjects(TNUXStringList* AFileList, IORVOFileManagerFilesReceiver* AReceiver,
                                  TORVOFileManagerExpandAttributes* AAttributes, bool& ATerminated)
{
    for (Integer i = 0; i < AFileList->Count() && !ATerminated; ++i) {
        // Declared inside the loop so that it starts empty for each entry; a name without an
        // attached object must not get the info of the one before.
        TComPtr<IKUBFileInfo> info;
        if (TComPtr<IUnknown> attached = AFileList->Interfaces(i))
            Supports(attached, info);
        AddObject(AFileList->Strings(i), info.Get(), AReceiver, AAttributes, ATerminated);
    }
}
