#pragma once
// Virtual-file URIs (a container file name, ":" and a part name), the
// containers that container expanders deliver, and the cache of expanded
// containers by container file name.
#include <map>

#include "Core/ORVO.Core.Services.Adapters.h"
#include "NUX/Base/NUX.Classes.StringList.h"
#include "NUX/Base/NUX.Threading.h"

struct IORVOFileInfo;

// A track inside a container file. Properties: 0 its file URI, 1 the audio
// source file name, 2 and 3 the clip start and finish in seconds, 5 the
// format name.
struct IORVOVirtualFile : virtual IORVOPropertyList {
    DECLARE_INTERFACE(IORVOVirtualFile, IORVOPropertyList, "{4F52564F-5669-7274-7561-6C46696C6500}")
    virtual HRESULT OpenStream(IORVOStream** AStream) = 0;
    virtual HRESULT FillFileInfo(IORVOFileInfo* AInfo) = 0;
    virtual Integer Exists() = 0; // 32-bit Boolean
    virtual HRESULT Reserved4() = 0;
    virtual HRESULT Refresh() = 0;
};

struct IORVOFileContainer : virtual IUnknown {
    DECLARE_INTERFACE(IORVOFileContainer, IUnknown, "{4B554246-696C-6543-6F6E-7461696E6572}")
    virtual bool FindChild(const UnicodeString& AName, TComPtr<IORVOVirtualFile>& AFile) = 0;
    virtual void GetChild(Integer AIndex, TComPtr<IORVOVirtualFile>& AFile) = 0;
    virtual Integer GetChildCount() = 0;
    virtual UnicodeString GetChildFileURI(Integer AIndex) = 0;
    virtual UnicodeString GetFileName() = 0;
};

inline constexpr const char16_t* SPartNameIsInvalid = u"PartName is invalid";
inline constexpr const char16_t* SBuildGoesWrong = u"TORVOFileURI.Build: something goes wrong";

// Whether a text is remote for the file manager (a URL whose scheme has no
// file system). Until one is installed, every URL is remote.
using TORVOIsRemoteFileProc = bool (*)(std::u16string_view AText);
void SetORVOIsRemoteFileProc(TORVOIsRemoteFileProc AProc);
bool ORVOIsRemoteFile(std::u16string_view AText);

// 1-based position of the last ":" among the first ALength chars; 0 for none.
Integer LastColonPos(std::u16string_view AText, Integer ALength);

class TORVOFileURI {
public:
    TORVOFileURI() = delete;
    // Not remote, the last ":" neither first nor last, no delimiter on either
    // side of it, and no existing file of that whole name (":" is an ordinary
    // name character here).
    static bool IsURI(std::u16string_view AText, Integer& AColonPos);
    static bool IsURI(std::u16string_view AText);
    // False, outs untouched, for a text that is no URI.
    static bool Parse(std::u16string_view AText, UnicodeString& AContainer, UnicodeString& APart);
    static bool TryExtractContainerFileName(std::u16string_view AText, UnicodeString& AContainer);
    static UnicodeString ExtractContainerFileName(std::u16string_view AText);
    // An empty part gives the container; raises "PartName is invalid" for a
    // part holding ":" and "... something goes wrong" when the result is no URI.
    static UnicodeString Build(const UnicodeString& AContainer, const UnicodeString& APart);
};

// The URI routines for plug-ins. Path operations work on the container, or
// with flag bit 1 on the part; bit 0 takes double extensions.
struct IORVOServiceFileURI : virtual IUnknown {
    DECLARE_INTERFACE(IORVOServiceFileURI, IUnknown, "{4F52564F-5372-7646-696C-655552490000}")
    virtual HRESULT Build(IORVOString* AContainer, IORVOString* APart, IORVOString** AFileURI) = 0;
    virtual HRESULT Parse(IORVOString* AFileURI, IORVOString** AContainer, IORVOString** APart) = 0;
    virtual HRESULT ChangeFileExt(IORVOString** AFileURI, IORVOString* ANewExt, Cardinal AFlags) = 0;
    virtual HRESULT ExtractFileExt(IORVOString* AFileURI, IORVOString** AResult, Cardinal AFlags) = 0;
    virtual HRESULT ExtractFileName(IORVOString* AFileURI, IORVOString** AResult) = 0;
    virtual HRESULT ExtractFileParentDirName(IORVOString* AFileURI, IORVOString** AResult) = 0;
    virtual HRESULT ExtractFileParentName(IORVOString* AFileURI, IORVOString** AResult) = 0;
    virtual HRESULT ExtractFilePath(IORVOString* AFileURI, IORVOString** AResult) = 0;
    virtual HRESULT IsURL(IORVOString* AFileURI) = 0;
};

struct IORVOServiceFileURI2 : virtual IORVOServiceFileURI {
    DECLARE_INTERFACE(IORVOServiceFileURI2, IORVOServiceFileURI, "{4F52564F-5372-7646-696C-655552493200}")
    virtual HRESULT GetScheme(IORVOString* AFileURI, IORVOString** AScheme) = 0;
};

class TORVOServiceFileURI : public TInterfacedObjectEx, public virtual IORVOServiceFileURI2 {
    DECLARE_CLASS(TORVOServiceFileURI, TInterfacedObjectEx)
public:
    HRESULT Build(IORVOString* AContainer, IORVOString* APart, IORVOString** AFileURI) override;
    HRESULT Parse(IORVOString* AFileURI, IORVOString** AContainer, IORVOString** APart) override;
    HRESULT ChangeFileExt(IORVOString** AFileURI, IORVOString* ANewExt, Cardinal AFlags) override;
    HRESULT ExtractFileExt(IORVOString* AFileURI, IORVOString** AResult, Cardinal AFlags) override;
    HRESULT ExtractFileName(IORVOString* AFileURI, IORVOString** AResult) override;
    HRESULT ExtractFileParentDirName(IORVOString* AFileURI, IORVOString** AResult) override;
    HRESULT ExtractFileParentName(IORVOString* AFileURI, IORVOString** AResult) override;
    HRESULT ExtractFilePath(IORVOString* AFileURI, IORVOString** AResult) override;
    HRESULT IsURL(IORVOString* AFileURI) override;
    HRESULT GetScheme(IORVOString* AFileURI, IORVOString** AScheme) override;
};

// The parts of one container file, by part name ignoring case. Filled
// completely before it is shared, then only read.
class TORVOFileContainer : public TInterfacedObjectEx, public virtual IORVOFileContainer {
    DECLARE_CLASS(TORVOFileContainer, TInterfacedObjectEx)
public:
    // Every element that is a virtual file, in list order; raises when the
    // files name two containers.
    explicit TORVOFileContainer(IORVOObjectList* AList);
    ~TORVOFileContainer() override;
    void Add(IORVOVirtualFile* AFile);

    bool FindChild(const UnicodeString& AName, TComPtr<IORVOVirtualFile>& AFile) override;
    void GetChild(Integer AIndex, TComPtr<IORVOVirtualFile>& AFile) override;
    Integer GetChildCount() override { return FChildren->Count(); }
    UnicodeString GetChildFileURI(Integer AIndex) override;
    UnicodeString GetFileName() override { return FFileName; }

private:
    TNUXStringList* FChildren;
    UnicodeString FFileName;
};

// Expanded containers by exact container file name, under one lock.
class TORVOVirtualFileCacheList : public TObject {
    DECLARE_CLASS(TORVOVirtualFileCacheList, TObject)
public:
    // Replaces an entry of the same name.
    void Add(IORVOFileContainer* AContainer);
    bool Contains(const UnicodeString& AContainerFileName);
    bool Get(std::u16string_view AFileURI, TComPtr<IORVOVirtualFile>& AFile);
    void Flush();
    void Flush(const UnicodeString& AContainerFileName);

private:
    std::map<UnicodeString, TComPtr<IORVOFileContainer>> FData;
    TNUXCriticalSection FDataLock{this, u"ORVO.VirtualFiles.Lock"};
};
