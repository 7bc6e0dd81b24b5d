#pragma once
// ORVO2SE's base classes: the owning object list, the wide string list with
// its own text loading and saving, the object whose interfaces are not
// counted, and the UTF-16 INI file of the settings, of main.ini in skin
// packages and of the language files.
#include <functional>
#include <string_view>
#include <vector>

#include "platform/classes/Lists.h"
#include "platform/classes/Persistent.h"
#include "platform/classes/Stream.h"
#include "platform/rtl/Types.h"
#include "platform/rtl/Unknown.h"
#include "version2/Toolkit/ORVOUtils.h"

namespace v2 {

// Interface queries through the class's table; no counting (-1).
class TORVOUnknownObject : public TObject, public virtual IUnknown {
    DECLARE_CLASS(TORVOUnknownObject, TObject)
public:
    HRESULT QueryInterface(const TGUID& iid, void** obj) override
    {
        return GetInterface(iid, obj) ? S_OK : E_NOINTERFACE;
    }
    Integer _AddRef() override { return -1; }
    Integer _Release() override { return -1; }
};

// With OwnsObjects a deleted or cleared item is freed, an extracted one
// never; OnChange runs after each item's insertion, deletion or extraction.
class TORVOObjectList : public TObjectList {
    DECLARE_CLASS(TORVOObjectList, TObjectList)
public:
    explicit TORVOObjectList(bool AOwnsObjects) : TObjectList(AOwnsObjects) {}
    template <class T>
    TORVOObjectList(T*) = delete;

    std::function<void(TORVOObjectList*)> OnChange;

    TObject* Get(Integer AIndex) const { return Items(AIndex); }
    // Nil for an index out of range.
    TObject* ExtractAt(Integer AIndex);

protected:
    void Notify(void* AItem, TListNotification AAction) override;
};

struct IORVOStringListW : virtual IUnknown {
    DECLARE_INTERFACE(IORVOStringListW, IUnknown, "{494F5256-4F53-7472-696E-674C69737457}")
    virtual Integer GetCount() = 0;
    virtual UnicodeString Get(Integer AIndex) = 0;
    // A negative index appends.
    virtual void Add(const UnicodeString& AText, void* AData, Integer AIndex) = 0;
    virtual void Put(Integer AIndex, const UnicodeString& AText) = 0;
};

struct IStringReceiver : virtual IUnknown {
    DECLARE_INTERFACE(IStringReceiver, IUnknown, "{F07E42B3-2680-425D-9119-253D300AE4CF}")
    // A negative index appends.
    virtual void Add(const UnicodeString& AText, void* AData, Integer AIndex) = 0;
};

// Items of text and an untyped data pointer. Bad indexes give empty results
// and change nothing. The data slot doubles as the cache of the line's name
// hash once IndexOfName has looked at it.
class TORVOStringListW : public TPersistent, public virtual IORVOStringListW, public virtual IStringReceiver {
    DECLARE_CLASS(TORVOStringListW, TPersistent)
public:
    char16_t NameValueSeparator = u'=';
    bool IsUnicode = false;

    // Queries answer S_FALSE and give nothing; no counting.
    HRESULT QueryInterface(const TGUID& iid, void** obj) override;
    Integer _AddRef() override { return -1; }
    Integer _Release() override { return -1; }

    Integer GetCount() override { return Count(); }
    Integer Count() const { return Integer(FItems.size()); }
    Integer Capacity() const { return Integer(FItems.capacity()); }
    UnicodeString Get(Integer AIndex) override { return GetString(AIndex); }
    void Add(const UnicodeString& AText, void* AData, Integer AIndex) override;
    void Put(Integer AIndex, const UnicodeString& AText) override { PutString(AIndex, AText); }

    void Add(const UnicodeString& AText, void* AData = nullptr);
    bool Delete(Integer AIndex);
    // An index below 0 or above the count is ignored.
    void Insert(Integer AIndex, const UnicodeString& AText, void* AData = nullptr);
    UnicodeString GetString(Integer AIndex) const;
    void* GetObject(Integer AIndex) const;
    void PutString(Integer AIndex, const UnicodeString& AText);
    void PutObject(Integer AIndex, void* AData);
    // Before the first separator ("" without one); after it (the whole line
    // without one).
    UnicodeString GetName(Integer AIndex) const;
    UnicodeString GetValue(Integer AIndex) const;
    // The highest index equal to AText ignoring case; -1 without one.
    Integer IndexOf(std::u16string_view AText) const;
    Integer IndexOfObject(void* AData) const;
    // The lowest line whose name is AName ignoring case, found through the
    // name hashes; -1 without one.
    Integer IndexOfName(std::u16string_view AName);
    // The line becomes AName "=" AValue whatever the separator.
    void SetNameValue(Integer AIndex, std::u16string_view AName, std::u16string_view AValue);

    UnicodeString GetTextStr(std::u16string_view ASeparator) const; // after every item
    UnicodeString GetText() const { return GetTextStr(u"\r\n"); }
    void SetTextBuf(const char16_t* ABuffer, Integer ALength);

    // From another string list only; any other source is ignored.
    void Assign(TPersistent* ASource) override;
    virtual void SetText(std::u16string_view AText);
    // The stream's whole size from its start; a forced AEncoding applies
    // to text without a mark. Raises EReadError when the stream delivers
    // less.
    virtual bool LoadFromStream(TStream* AStream, TTextEncoding AEncoding);
    // The items with CR LF as ANSI, else as UTF-16 after FF FE.
    virtual bool SaveToStream(TStream* AStream, bool AAnsi);
    virtual void Clear();
    virtual void Changing() {}
    virtual void Changed() {}

    // False when the file cannot be opened.
    bool LoadFromFile(const UnicodeString& AFileName, TTextEncoding AEncoding);

private:
    struct TItem {
        UnicodeString Text;
        void* Data = nullptr;
    };
    void InsertItem(Integer AIndex, const UnicodeString& AText, void* AData);
    bool IsValid(Integer AIndex) const { return AIndex >= 0 && AIndex < Integer(FItems.size()); }

    std::vector<TItem> FItems;
};

// One section: its name and its lines exactly as read.
class TORVOIniFileWSection : public TORVOStringListW {
    DECLARE_CLASS(TORVOIniFileWSection, TORVOStringListW)
public:
    explicit TORVOIniFileWSection(const UnicodeString& AName) : FName(AName) {}

    const UnicodeString& Name() const { return FName; }
    void SetName(const UnicodeString& AName);
    // ElfHash of the name ignoring case, kept once computed.
    Cardinal NameHash();

private:
    UnicodeString FName;
    Cardinal FNameHash = 0;
};

// Sections and keys are found by their case-ignoring name hash and then
// compared ignoring case, so names that only share a hash stay apart.
class TORVOIniFileW : public TObject {
    DECLARE_CLASS(TORVOIniFileW, TObject)
public:
    // Loads AFileName when it exists (in AfterConstruction); "" keeps the
    // model in memory only. With AAutoSave a modified file is written when
    // it is freed.
    TORVOIniFileW(const UnicodeString& AFileName, bool AAutoSave);
    void AfterConstruction() override;
    void BeforeDestruction() override;

    bool SaveAsAnsi = false;
    bool AutoSave = false;
    const UnicodeString& FileName() const { return FFileName; }
    bool IsUnicode() const { return FIsUnicode; }
    bool Modified() const { return FModified; }
    TORVOObjectList& Sections() { return FSections; }
    TORVOIniFileWSection* Section(Integer AIndex) const
    {
        return static_cast<TORVOIniFileWSection*>(FSections.Get(AIndex));
    }

    virtual bool ProcessLine(std::u16string_view ALine, TORVOIniFileWSection*& ACurrentSection);
    virtual void Changed() { FModified = true; }
    virtual void ParseText(const char16_t* AText, Integer ALength);

    virtual Integer ReadInteger(std::u16string_view ASection, std::u16string_view AKey, bool ARemove,
                                Integer ADefault);
    // ADefault when the section or the key is missing; ARemove deletes the
    // line after reading it (the file does not count as modified).
    virtual void ReadString(std::u16string_view ASection, std::u16string_view AKey, UnicodeString& AValue,
                            bool ARemove, const UnicodeString& ADefault);
    // True exactly for "1".
    bool ReadBool(std::u16string_view ASection, std::u16string_view AKey, bool ARemove, bool ADefault);
    // Up to four comma-separated numbers, missing or bad ones 0.
    void ReadRect(std::u16string_view ASection, std::u16string_view AKey, TRect& ARect);
    // Hexadecimal text into the stream at its position; false when empty.
    bool ReadStream(std::u16string_view ASection, std::u16string_view AKey, bool ARemove, TStream* AStream);
    bool ValueExists(std::u16string_view ASection, std::u16string_view AKey);
    // The names of the section's lines that have one.
    void ReadSection(std::u16string_view ASection, TORVOStringListW* AList);
    UnicodeString ReadSectionText(std::u16string_view ASection);

    // The key's old line goes; the new one ends its section.
    virtual void WriteString(std::u16string_view ASection, std::u16string_view AKey, std::u16string_view AValue);
    void WriteInteger(std::u16string_view ASection, std::u16string_view AKey, Integer AValue);
    void WriteBool(std::u16string_view ASection, std::u16string_view AKey, bool AValue);
    void WriteRect(std::u16string_view ASection, std::u16string_view AKey, const TRect& AValue);
    // From the stream's position to its end, as hexadecimal text.
    void WriteStream(std::u16string_view ASection, std::u16string_view AKey, TStream* AStream);
    void WriteSectionText(std::u16string_view ASection, std::u16string_view AText);
    void RenameKey(std::u16string_view ASection, std::u16string_view AOldKey, std::u16string_view ANewKey);
    void Clear();
    // The first section of that name; -1 and nil without one.
    Integer FindSection(std::u16string_view AName, TORVOIniFileWSection*& ASection);
    // A new section at the end, even when one of that name exists.
    TORVOIniFileWSection* AddSection(const UnicodeString& AName);

    // Writes a modified file; false without a file name or when the write
    // fails, and the file then stays modified.
    virtual bool UpdateFile();
    // The sections are cleared and the name is taken, even when the file
    // cannot be opened.
    virtual void LoadFromFile(const UnicodeString& AFileName);
    // The stream's whole size from its start; raises EReadError when it
    // delivers less.
    virtual void LoadFromStream(TStream* AStream);
    // Through a temporary file renamed over the target; false when it cannot
    // be written, and the old file is then untouched.
    virtual bool SaveToFile(const UnicodeString& AFileName, bool AAnsi);
    virtual void SaveToStream(TStream* AStream, bool AAnsi);

private:
    TORVOIniFileWSection* FindOrAddSection(std::u16string_view AName);
    // The key's line in its section, or -1 and nil.
    Integer FindKey(std::u16string_view ASection, std::u16string_view AKey, TORVOIniFileWSection*& AFound);

    UnicodeString FFileName;
    bool FIsUnicode = false;
    bool FModified = false;
    TORVOObjectList FSections{true};
};

} // namespace v2
