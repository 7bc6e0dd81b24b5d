#pragma once
// ORVO3SE's INI store: the whole file in memory as sections of raw lines, in
// file order with duplicates kept, found through cached ELF hashes, and
// written back in the encoding it was read in. Writing a key's default keeps
// the key (this generation never deletes on defaults).
#include <functional>
#include <string_view>

#include "platform/classes/Object.h"
#include "platform/classes/Stream.h"
#include "platform/classes/Strings.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Graphics.h"
#include "version3/NUX/NUX.Classes.h"
#include "version3/NUX/NUX.StringsUtils.h"

namespace v3 {

// One section: its name and its raw lines, each normally key, "=" and value.
// A line's key is the text before its first "=" (empty without one), its
// value the text after it (the whole line without one); neither is trimmed.
// A line's object slot caches the hash of its key (nil: not computed yet), so
// the slots hold no objects.
class TNUXIniFileSection : public TNUXStringList {
    DECLARE_CLASS(TNUXIniFileSection, TNUXStringList)
public:
    explicit TNUXIniFileSection(const UnicodeString& AName) : FName(AName) {}

    const UnicodeString& Name() const { return FName; }
    void SetName(const UnicodeString& AName);
    // ElfHash of the name ignoring case, computed on first use.
    Cardinal NameHash();

    const UnicodeString& Line(Integer AIndex) const { return FItems[size_t(AIndex)].Text; }
    // A line of a read text, made once in its place at the end.
    void AddLine(std::u16string_view ALine) { InsertItem(Count(), TItem{nullptr, nullptr, UnicodeString(ALine)}); }
    // A changed line forgets its key's hash.
    void SetString(Integer AIndex, const UnicodeString& S) override;
    // The first line whose key equals AKey ignoring case, -1 without one.
    Integer IndexOfKey(std::u16string_view AKey);

private:
    UnicodeString FName;
    Cardinal FNameHash = 0;
};

// Owned and freed explicitly (its interfaces are not counted).
class TNUXIniFile : public TNUXUnknownObject {
    DECLARE_CLASS(TNUXIniFile, TNUXUnknownObject)
public:
    // Bound to no file, or to AFileName, which is loaded.
    TNUXIniFile();
    TNUXIniFile(const UnicodeString& AFileName, bool AAutoSave);
    void BeforeDestruction() override;

    bool AutoSave = false;
    // Used when saving; replaced by the encoding of every load.
    TNUXTextEncoding Encoding = teUnicode;
    const UnicodeString& FileName() const { return FFileName; }
    bool Modified() const { return FModified; }

    // A missing or unreadable file leaves an empty store; Modified is false
    // afterwards.
    virtual void LoadFromFile(const UnicodeString& AFileName);
    // From the position to the end; the signature picks the encoding (UTF-16LE,
    // UTF-8 with bad sequences as U+FFFD, else the system's ANSI page). A text
    // above MaxStreamTextBytes raises EReadError.
    virtual void LoadFromStream(TStream* AStream);
    // Through a temporary file renamed over the target; false when it cannot
    // be written (the old file is then untouched).
    bool SaveToFile(const UnicodeString& AFileName, TNUXTextEncoding AEncoding);
    // Signature, then each section with lines: "[name]", its lines, one more
    // line end; every line ends with CR LF. ANSI is written in the page it is
    // read in (the system's).
    virtual void SaveToStream(TStream* AStream, TNUXTextEncoding AEncoding);
    // Saves when bound and modified; Modified stays set and the result is
    // false when that fails. True when bound to a file that is saved.
    virtual bool UpdateFile();
    void SetFileName(const UnicodeString& AName);
    void Assign(TNUXIniFile* ASource);
    void Merge(TNUXIniFile* ASource, bool AOverwriteExisting);

    bool ExistsSection(std::u16string_view ASection);
    bool ExistsKey(std::u16string_view ASection, std::u16string_view AKey);
    virtual bool ReadStringEx(std::u16string_view ASection, std::u16string_view AKey, UnicodeString& AValue);
    UnicodeString ReadString(std::u16string_view ASection, std::u16string_view AKey, const UnicodeString& ADefault);
    virtual Integer ReadInteger(std::u16string_view ASection, std::u16string_view AKey, Integer ADefault);
    bool ReadBool(std::u16string_view ASection, std::u16string_view AKey, bool ADefault);
    void ReadRect(std::u16string_view ASection, std::u16string_view AKey, TRect& ARect,
                  const TRect& ADefault = TRect());
    // R,G,B channels (B may be missing) or one number.
    TColor ReadColor(std::u16string_view ASection, std::u16string_view AKey, TColor ADefault);
    bool ReadFont(std::u16string_view ASection, std::u16string_view AKey, TFont* AFont);
    // Hexadecimal text into the stream at its position.
    bool ReadStream(std::u16string_view ASection, std::u16string_view AKey, TStream* AStream);
    // The stream, rewound, handed to ALoad; false when empty or on any error.
    bool ReadObject(std::u16string_view ASection, std::u16string_view AKey,
                    const std::function<void(TStream*)>& ALoad);
    void ReadKeys(std::u16string_view ASection, TStrings* AList);
    // The owning list of TNUXIniFileSection, in file order.
    const TNUXObjectList& Sections() const { return FSections; }
    Integer GetSectionCount() const { return FSections.Count(); }
    const UnicodeString& GetName(Integer AIndex) const { return Section(AIndex)->Name(); }
    // The raw lines, each followed by CR LF.
    UnicodeString GetSectionData(std::u16string_view ASection);

    // Each change sets Modified.
    virtual void WriteString(std::u16string_view ASection, std::u16string_view AKey, std::u16string_view AValue);
    void WriteInteger(std::u16string_view ASection, std::u16string_view AKey, Integer AValue);
    void WriteBool(std::u16string_view ASection, std::u16string_view AKey, bool AValue);
    void WriteRect(std::u16string_view ASection, std::u16string_view AKey, const TRect& AValue);
    void WriteColor(std::u16string_view ASection, std::u16string_view AKey, TColor AValue);
    void WriteStream(std::u16string_view ASection, std::u16string_view AKey, TStream* AStream);
    bool DeleteKey(std::u16string_view ASection, std::u16string_view AKey);
    bool DeleteSection(std::u16string_view ASection);
    void RenameKey(std::u16string_view ASection, std::u16string_view AKey, std::u16string_view ANewKey);
    void RenameKey(std::u16string_view ASection, std::u16string_view AKey, std::u16string_view ANewKey,
                   std::u16string_view ANewSection);
    void RenameSection(std::u16string_view ASection, const UnicodeString& ANewName);
    void SetSectionData(std::u16string_view ASection, std::u16string_view AText);
    void Clear();

protected:
    virtual void ParseLine(std::u16string_view ALine);
    virtual void Changed() { FModified = true; }
    virtual void ParseText(const char16_t* AChars, Integer ACount);

private:
    TNUXIniFileSection* Section(Integer AIndex) const
    {
        return static_cast<TNUXIniFileSection*>(FSections.GetItem(AIndex));
    }
    TNUXIniFileSection* AddSection(const UnicodeString& AName);
    TNUXIniFileSection* FindSection(std::u16string_view ASection);
    TNUXIniFileSection* FindOrAddSection(std::u16string_view ASection);

    UnicodeString FFileName;
    TNUXIniFileSection* FLastFound = nullptr;
    TNUXObjectList FSections{true};
    bool FModified = false;
};

} // namespace v3
