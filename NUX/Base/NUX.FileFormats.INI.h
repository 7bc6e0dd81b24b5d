#pragma once
// The INI store of the program: settings, language and layout files and the
// "NUX.CFG" clipboard data. Every line is kept as it was read; keys are found
// by cached ELF hashes; typed values have fixed text forms; writing a value
// equal to its default deletes the key.
//
// Text form: an optional byte-order mark (without one the system's ANSI code
// page); a line starting with "[" opens a section named by the line without
// its first and last chars (a name may repeat: lookups find the first);
// other non-empty lines belong to the current section, lines before the
// first section and empty lines are dropped. Lines end at CR LF, CR, LF or
// U+2028 (U+2028 followed by CR, LF or CR LF is one end). Written form: BOM,
// then per section with lines "[name]", the lines and an empty line, each
// ended by CR LF. A line's key is the text before its first "=", untrimmed;
// a line without "=" is never found by key. Sections and keys compare
// ignoring case.
//
// Typed values: integers in decimal; Booleans "1"/"0" (read: any non-zero
// number); floats in the general format with "." (read with "." first, then
// the user's separator); rectangles "%d,%d,%d,%d"; sizes "%d,%d"; colours
// "r,g,b" in decimal (read: one number is the colour value itself, two give
// red and green); fonts "name,colour,height,style"; streams as upper-case
// hexadecimal. A missing key or a value that does not parse gives the default.
//
// One thread at a time. Create with New and free with Free, so that a bound
// file loads through the descendant's parsing and AutoSave runs.
#include <functional>
#include <string_view>

#include "NUX/Base/NUX.Classes.Collections.h"
#include "NUX/Base/NUX.Classes.StringList.h"
#include "NUX/Base/NUX.Classes.h"
#include "platform/classes/Resources.h"
#include "platform/classes/Stream.h"
#include "platform/os/Encoding.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/Types.h"

// Larger INI data is refused before it is read: a settings or language file
// is a few hundred kilobytes, and every line costs far more in memory than
// in the file.
inline constexpr Int64 MaxIniDataSize = 16 * 1024 * 1024;
inline constexpr const char16_t* SIniDataTooLarge = u"INI data of %d bytes is larger than the %d bytes allowed";

// One section: its raw lines in file order. Each item's object slot holds
// the ELF hash of the line's key (0: not computed yet), never an object.
class TNUXIniFileSection : public TNUXStringList {
    DECLARE_CLASS(TNUXIniFileSection, TNUXStringList)
public:
    explicit TNUXIniFileSection(UnicodeString name = {}) : FName(std::move(name)) {}

    const UnicodeString& Name() const { return FName; }
    void SetName(UnicodeString value);
    // Computed on first use.
    Cardinal NameHash();

    // The first line whose key equals `key` ignoring case, or -1.
    Integer IndexOfKey(std::u16string_view key);
    // Appends a line as it is.
    void AddLine(UnicodeString line);
    // Resets the line's cached hash.
    void SetString(Integer index, const UnicodeString& value) override;

    // The text before the first "="; "" for a line without one.
    static std::u16string_view KeyOf(std::u16string_view line);
    static bool HasKey(std::u16string_view line);

private:
    UnicodeString FName;
    Cardinal FNameHash = 0;
};

class TNUXIniFile : public TNUXUnknownObject {
    DECLARE_CLASS(TNUXIniFile, TNUXUnknownObject)
public:
    using TKeyProc = std::function<void(const UnicodeString& key)>;
    using TStreamProc = std::function<void(TStream* stream)>;

    // A file name binds the object to that file, which AfterConstruction
    // loads.
    explicit TNUXIniFile(UnicodeString fileName = {}, bool autoSave = false);
    ~TNUXIniFile() override;
    void AfterConstruction() override;
    // Saves the bound file when AutoSave is set; a failure here is lost, so
    // callers that must know save with UpdateFile first.
    void BeforeDestruction() override;

    // Nest; the EndUpdate that ends the outermost bracket reports a change,
    // whether or not anything changed.
    void BeginUpdate() { ++FChangeLockCount; }
    void EndUpdate();

    // --- Lookup and reads ---------------------------------------------------

    bool ExistsSection(std::u16string_view section);
    bool ExistsKey(std::u16string_view section, std::u16string_view key);
    // True when the key exists; its value may be empty.
    virtual bool ReadStringEx(std::u16string_view section, std::u16string_view key, UnicodeString& value);
    UnicodeString ReadString(std::u16string_view section, std::u16string_view key, const UnicodeString& def);
    virtual Integer ReadInteger(std::u16string_view section, std::u16string_view key, Integer def);
    Int64 ReadInt64(std::u16string_view section, std::u16string_view key, Int64 def);
    bool ReadBool(std::u16string_view section, std::u16string_view key, bool def);
    Double ReadFloat(std::u16string_view section, std::u16string_view key, Double def);
    // A present key is parsed even when malformed: bad parts are 0.
    TRect ReadRect(std::u16string_view section, std::u16string_view key);
    TRect ReadRect(std::u16string_view section, std::u16string_view key, const TRect& def);
    TSize ReadSize(std::u16string_view section, std::u16string_view key);
    Integer ReadColor(std::u16string_view section, std::u16string_view key, Integer def);
    // False, and the fields unchanged, for an empty or missing value. `style`
    // is a font's style set (bit 0 bold, 1 italic, 2 underline, 3 strike-out).
    bool ReadFont(std::u16string_view section, std::u16string_view key, UnicodeString& name, Integer& color,
                  Integer& height, Byte& style);
    // Decodes the hex value at the stream's position and rewinds the stream
    // to 0; False, the stream untouched, when there is no valid hex value.
    bool ReadStream(std::u16string_view section, std::u16string_view key, TStream* stream);
    // Hands the decoded bytes, when there are any, to `loadProc` as a stream
    // at 0; False when there were none or anything raised.
    bool ReadObject(std::u16string_view section, std::u16string_view key, const TStreamProc& loadProc);
    // The non-empty keys of the section in line order.
    void ReadKeys(std::u16string_view section, TNUXStringList* keys);
    void ReadKeys(std::u16string_view section, const TKeyProc& proc);

    // --- Writes -------------------------------------------------------------

    // Replaces the key's line by key "=" value in this call's letter case, or
    // appends it to the section (appended too when missing). Always reports
    // a change.
    virtual void WriteString(std::u16string_view section, std::u16string_view key, const UnicodeString& value);
    // With a default: a value equal to it (exactly) deletes the key instead.
    void WriteString(std::u16string_view section, std::u16string_view key, const UnicodeString& value,
                     const UnicodeString& def);
    void WriteInteger(std::u16string_view section, std::u16string_view key, Integer value);
    void WriteInteger(std::u16string_view section, std::u16string_view key, Integer value, Integer def);
    void WriteInt64(std::u16string_view section, std::u16string_view key, Int64 value);
    void WriteInt64(std::u16string_view section, std::u16string_view key, Int64 value, Int64 def);
    void WriteBool(std::u16string_view section, std::u16string_view key, bool value);
    void WriteBool(std::u16string_view section, std::u16string_view key, bool value, bool def);
    void WriteFloat(std::u16string_view section, std::u16string_view key, Double value);
    void WriteRect(std::u16string_view section, std::u16string_view key, const TRect& value);
    void WriteSize(std::u16string_view section, std::u16string_view key, const TSize& value);
    // An RGB colour (0x00BBGGRR) as "r,g,b"; any other value (system colours,
    // the none and default colours) as its number, which reads back as it is.
    void WriteColor(std::u16string_view section, std::u16string_view key, Integer color);
    void WriteFont(std::u16string_view section, std::u16string_view key, std::u16string_view name, Integer color,
                   Integer height, Byte style);
    // The whole stream in hex; an empty stream deletes the key.
    void WriteStream(std::u16string_view section, std::u16string_view key, TStream* stream);
    // What `saveProc` writes, as WriteStream; nothing written leaves the key.
    void WriteObject(std::u16string_view section, std::u16string_view key, const TStreamProc& saveProc);

    // True when something was removed.
    bool DeleteKey(std::u16string_view section, std::u16string_view key);
    bool DeleteSection(std::u16string_view section);
    void RenameSection(std::u16string_view section, const UnicodeString& newName);
    // Moves the value to the new key, appended at the end of its section.
    void RenameKey(std::u16string_view section, std::u16string_view key, std::u16string_view newKey);
    void RenameKey(std::u16string_view section, std::u16string_view key, std::u16string_view newSection,
                   std::u16string_view newKey);
    void Clear();

    // The section's lines joined by CR LF; "" for a missing section.
    UnicodeString GetSectionData(std::u16string_view section);
    // Replaces the section's lines (or a new section's) by the text's lines.
    void SetSectionData(std::u16string_view section, std::u16string_view data);

    // --- Loading and saving -------------------------------------------------

    // Binds the file and loads it. A missing file leaves the object empty,
    // with no error; one that exists but cannot be read also leaves it empty
    // and marks the load failed, so that UpdateFile never overwrites it. Read
    // errors after opening pass to the caller (the load counts as failed).
    virtual void LoadFromFile(const UnicodeString& fileName);
    // From the position to the end, in the encoding its BOM names (which
    // becomes Encoding). Data above MaxIniDataSize raises EReadError.
    virtual void LoadFromStream(TStream* stream);
    void LoadFromString(std::u16string_view text);
    // Raises EResNotFound for a missing resource.
    void LoadFromResources(HINSTANCE instance, std::u16string_view name, std::u16string_view type);
    // Always with the BOM; UTF-16LE without an encoding.
    void SaveToStream(TStream* stream) { SaveToStream(stream, nullptr); }
    virtual void SaveToStream(TStream* stream, TEncoding* encoding);
    // Through a temporary file that replaces the file once all of it is on
    // disk. False when the temporary file cannot be created; later errors
    // raise. Either way the old file stays as it was.
    bool SaveToFile(const UnicodeString& fileName, TEncoding* encoding = nullptr);
    // Saves the bound file in Encoding when modified, then clears Modified.
    // False, Modified kept, when no file is bound, its load failed or saving
    // failed; save errors after the temporary file was created raise.
    virtual bool UpdateFile();

    // Replaces the content by a copy through the UTF-16LE text form; the file
    // name stays, the encoding becomes UTF-16LE. Nil only clears.
    void Assign(TNUXIniFile* source);
    // Source sections missing here are copied whole (comments too); keys of
    // sections present here are added, and replaced only when `overwrite`.
    void Merge(TNUXIniFile* source, bool overwriteExisting);
    // A file that cannot be read merges nothing.
    void Merge(const UnicodeString& fileName, bool overwriteExisting);
    // Another INI object with the same UTF-16LE text form.
    virtual bool Equals(TObject* obj);

    // --- Properties ---------------------------------------------------------

    bool AutoSave() const { return FAutoSave; }
    void SetAutoSave(bool value) { FAutoSave = value; }
    // Not owned; the standard encodings live as long as the process.
    TEncoding* Encoding() const { return FEncoding; }
    void SetEncoding(TEncoding* value) { FEncoding = value; }
    const UnicodeString& FileName() const { return FFileName; }
    // A different name counts as a change and forgets a failed load.
    void SetFileName(const UnicodeString& value);
    // True when the bound file exists but could not be read.
    bool LoadFailed() const { return FLoadFailed; }
    bool Modified() const { return FModified; }
    void SetModified(bool value) { FModified = value; }
    Integer SectionCount() const { return FSections.Count(); }
    // The name of a section; "" for a bad index.
    UnicodeString Sections(Integer index) const;

    TNotifyEvent OnChanged;

protected:
    // Interprets one line; False stops parsing.
    virtual bool DoParseLine(std::u16string_view line, TNUXIniFileSection*& currentSection);
    // Sets Modified; outside update brackets raises OnChanged.
    virtual void Changed();
    // Splits the text into lines for DoParseLine.
    virtual void DoParseText(std::u16string_view text);

    TNUXIniFileSection* FindSection(std::u16string_view name);
    TNUXIniFileSection* FindOrAddSection(std::u16string_view name);
    TNUXIniFileSection* AddSection(std::u16string_view name);

    TNUXObjectList<TNUXIniFileSection> FSections;

private:
    UnicodeString SaveToText() const;

    bool FAutoSave;
    Integer FChangeLockCount = 0;
    TEncoding* FEncoding;
    UnicodeString FFileName;
    TNUXIniFileSection* FPrevSection = nullptr;
    bool FModified = false;
    bool FLoadFailed = false;
};
