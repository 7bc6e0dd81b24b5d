#pragma once
// ORVO2SE's small XML document of the layout descriptions and playlists: an
// element keeps its whole tag text (name and attributes as written) as one
// single-byte string, attributes are found by a text search in it, values
// may carry percent escapes; there are no entities, comments, CDATA or
// namespaces. The reader never raises.
#include <functional>
#include <string_view>
#include <vector>

#include "Common/Common.Arena.h"
#include "Common/Common.ArenaText.h"
#include "platform/classes/Object.h"
#include "platform/classes/Stream.h"
#include "platform/rtl/System.h"

namespace v2 {

class TMyXMLDocument;

class TMyXMLNode : public TObject {
    DECLARE_CLASS(TMyXMLNode, TObject)
public:
    DECLARE_ARENA_OBJECT
    // A tag text ending in "/" (self-closing) loses it; the element is a
    // container unless that text is empty or starts or ends with "/".
    TMyXMLNode(TArenaText ATagText, TMyXMLNode* AParent);
    ~TMyXMLNode() override;

    TMyXMLDocument* Document = nullptr;
    TMyXMLNode* Parent = nullptr;
    // The reader's stay views of the text it read until they are changed.
    TArenaText TagText;
    TArenaText Name;
    TArenaText Text; // raw, as read

    // The decoded value; "" when the attribute is not there.
    virtual UnicodeString ReadAttribute(std::string_view AName);
    virtual bool FindAttribute(std::string_view AName, UnicodeString& AValue);
    // The attribute moves to the end of the tag text, its value unescaped.
    void WriteAttribute(std::string_view AName, std::string_view AValue);
    void DeleteAttribute(std::string_view AName);
    TMyXMLNode* AddChild(std::string_view ATagText);
    void AddNode(TMyXMLNode* ANode);
    // Frees the children; the element stops being a container. A tree as
    // read, its texts unchanged and no element added, goes with its arena at
    // once.
    void Clear();
    void Sort(const std::function<Integer(TMyXMLNode*, TMyXMLNode*)>& ACompare);

    bool IsContainer() const { return FIsContainer; }
    Integer GetCount() const { return Integer(FChildren.size()); }
    // Nil outside 0..count-1.
    TMyXMLNode* GetChild(Integer AIndex) const;
    UnicodeString GetText() const;

private:
    friend class TMyXMLParser;
    UnicodeString Decoded(std::string_view AText) const;

    bool FIsContainer = false;
    std::vector<TMyXMLNode*, TArenaAllocator<TMyXMLNode*>> FChildren; // owned
};

class TMyXMLDocument : public TObject {
    DECLARE_CLASS(TMyXMLDocument, TObject)
public:
    TMyXMLDocument();
    ~TMyXMLDocument() override;

    TMyXMLNode* Root; // tag text "<>"; only its children are written
    bool IsUTF8 = false;
    bool Loaded = true;

    void Clear();
    // False in Loaded when the file cannot be opened.
    virtual void LoadFromFile(const UnicodeString& AFileName);
    // From the position on; False in Loaded for an empty stream.
    virtual void LoadFromStream(TStream* AStream);
    virtual void LoadFromString(std::string_view AText);
    // Through a temporary file renamed over the target; a failure raises
    // EOSError and leaves the old file as it was.
    virtual void SaveToFile(const UnicodeString& AFileName);
    virtual void SaveToStream(TStream* AStream);
};

// Elements nest at most this deep; parsing stops at a deeper one, keeping
// what was read.
inline constexpr Integer MaxXMLDepth = 256;

class TMyXMLParser {
public:
    explicit TMyXMLParser(TMyXMLDocument* ADocument) : FDocument(ADocument) {}
    // Up to the end or the first zero byte.
    void Parse(std::string_view AText);

private:
    friend class TMyXMLDocument;
    // The text is in the running reader's arena; its elements keep views of it.
    void ParseKept(std::string_view AText);

    TMyXMLDocument* FDocument;
};

class TMyXMLWriter {
public:
    explicit TMyXMLWriter(TStream* AStream) : FStream(AStream) {}
    void WriteDocument(TMyXMLDocument* ADocument);

private:
    void WriteNode(Integer ALevel, TMyXMLNode* ANode);
    void WriteLine(Integer AIndent, std::string_view AText);

    TStream* FStream;
};

struct TMyXMLHelper {
    // The element name of a tag text: to the first space, after a leading
    // "/".
    static AnsiString TagName(std::string_view ATagText);
    // Where the value of `name=` begins in the tag text, found as a plain
    // substring ignoring ASCII case; npos when it is not there.
    static size_t FindValue(std::string_view ATagText, std::string_view AName);
    // The raw value that starts at AStart and the position after it (after
    // the closing quote of a quoted one).
    static std::string_view RawValue(std::string_view ATagText, size_t AStart, size_t& AEnd);
    // Percent escapes resolved and trailing characters 0 to 32 dropped.
    static AnsiString DecodeText(std::string_view AText);
};

} // namespace v2
