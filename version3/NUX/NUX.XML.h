#pragma once
// ORVO3SE's XML document: elements with attributes and text, read from text
// tolerantly (no check that closing tags match, unknown constructs read as
// words) and written with TAB indentation. There is no binary form.
#include <memory>
#include <string_view>
#include <vector>

#include "Common/Common.Arena.h"
#include "Common/Common.ArenaText.h"
#include "platform/classes/Object.h"
#include "platform/classes/Stream.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"

namespace v3 {

DECLARE_EXCEPTION(EACXMLDocument, Exception);

// Elements nest at most this deep; more raises EACXMLDocument, so that
// neither reading, writing nor freeing runs out of stack.
inline constexpr Integer NUXXMLMaxDepth = 512;

// Encoding kinds: 0 the library's ANSI page, 1 UTF-8, 2 a Windows page.
struct TNUXXMLEncoding {
    Integer CodePage = 0;
    Byte EncodingKind = 0;
};

class TNUXXMLAttribute : public TObject {
    DECLARE_CLASS(TNUXXMLAttribute, TObject)
public:
    AnsiString Name;
    UnicodeString Value;
};

// In order; names compare ignoring ASCII case. A reader's attributes stay
// the bytes they were read from until one is asked for as an object.
class TNUXXMLAttributes : public TObject {
    DECLARE_CLASS(TNUXXMLAttributes, TObject)
public:
    ~TNUXXMLAttributes() override;

    Integer Count() const { return FRaw ? FRawCount : Integer(FItems.size()); }
    TNUXXMLAttribute* Items(Integer AIndex) const;

    // Appended without looking for one of that name.
    void Add(std::string_view AName, UnicodeString AValue);
    void Add(std::string_view AName, Integer AValue);
    bool Find(std::string_view AName, TNUXXMLAttribute*& AAttr) const;
    bool Remove(std::string_view AName);
    bool Rename(std::string_view AName, std::string_view ANewName);
    UnicodeString GetValue(std::string_view AName) const;
    bool GetValue(std::string_view AName, UnicodeString& AValue) const;
    // The value's bytes where they are its text one unit a byte (a read
    // attribute in ASCII, no entity, an encoding that keeps ASCII), valid
    // while the attributes stay as read; false otherwise and without one.
    bool GetAsciiValue(std::string_view AName, std::string_view& AValue) const;
    Integer GetValueAsInteger(std::string_view AName, Integer ADefault) const;
    bool GetValueAsBoolean(std::string_view AName, bool ADefault) const;
    bool GetValueAsRect(std::string_view AName, TRect& ARect) const;
    bool GetValueAsSize(std::string_view AName, TSize& ASize) const;
    // The first of that name, or a new one.
    void SetValue(std::string_view AName, const UnicodeString& AValue);
    void SetValueAsInteger(std::string_view AName, Integer AValue);
    void SetValueAsBoolean(std::string_view AName, bool AValue);
    void SetValueAsRect(std::string_view AName, const TRect& AValue);
    void SetValueAsSize(std::string_view AName, const TSize& AValue);
    void Assign(const TNUXXMLAttributes* ASource);
    void Clear();

private:
    friend class TNUXXMLNode;
    friend class TNUXXMLDocument;
    struct TRawAttribute {
        std::string_view Name, Value;
    };

    void SetRaw(const std::vector<TRawAttribute>& AItems, const TNUXXMLEncoding& AEncoding);
    const TRawAttribute* FindRaw(std::string_view AName) const;
    // Whether read bytes decode to themselves, one unit a byte.
    bool IsOwnText(std::string_view ARaw) const;
    void MakeItems() const;
    // The node holds something outside its reader's arena from now on, so
    // its tree is freed node by node.
    void Touch() const
    {
        ArenaTouch(FArena);
        FArena = nullptr;
    }

    mutable std::vector<std::unique_ptr<TNUXXMLAttribute>> FItems;
    mutable TRawAttribute* FRaw = nullptr; // the reader's, in its arena
    Integer FRawCount = 0;
    TNUXXMLEncoding FRawEncoding;
    bool FRawSpace = false; // one of FRaw is xml:space
    // The arena of the node these are part of while the node holds nothing
    // from elsewhere (nil: not a reader's node, or touched).
    mutable detail::TArena* FArena = nullptr;
};

class TNUXXMLNode : public TObject {
    DECLARE_CLASS(TNUXXMLNode, TObject)
public:
    DECLARE_ARENA_OBJECT
    explicit TNUXXMLNode(TNUXXMLNode* AParent);
    // Leaves the parent first, then frees the children.
    ~TNUXXMLNode() override;

    TNUXXMLAttributes* Attributes() const { return &FAttributes; }
    TNUXXMLNode* Parent() const { return FParent; }
    // A read node's name is a view of the text it was read from.
    TArenaText Name;
    const UnicodeString& Text() const;
    // Leading or trailing white space, or a line break anywhere, sets
    // "xml:space" to "preserve"; other texts remove it.
    void SetText(UnicodeString S);

    Integer Count() const { return Integer(FSubNodes.size()); }
    TNUXXMLNode* Nodes(Integer AIndex) const;
    // A child of the node's own class, appended.
    virtual TNUXXMLNode* Add(std::string_view AName);
    virtual void Assign(TNUXXMLNode* ASource);
    // Frees the children; attributes and text stay. A document's tree as
    // read goes with its reader's arena at once.
    virtual void Clear();

    // The first child of that name, ignoring ASCII case.
    bool FindNode(std::string_view AName, TNUXXMLNode*& ANode) const;
    TNUXXMLNode* FindNode(std::string_view AName) const;
    // Child by child along APath; with ACreate missing steps are added.
    bool FindNode(const std::vector<AnsiString>& APath, bool ACreate, TNUXXMLNode*& ANode);
    // Ignored for the node itself, its parent and its descendants.
    void SetParent(TNUXXMLNode* ANewParent);

protected:
    // The new child for Add: a node of the class that derives from this one.
    virtual TNUXXMLNode* CreateChild();
    // The depth of the node below the document (the document is 0).
    Integer Depth() const;

private:
    friend class TNUXXMLDocument;
    // Add's child without the depth check, which the caller made.
    TNUXXMLNode* AddBelowDepth(TArenaText AName);
    // A UTF-8 text as read, decoded when first asked for.
    void SetRawText(std::string_view ARaw);

    mutable TNUXXMLAttributes FAttributes;
    TNUXXMLNode* FParent;
    mutable UnicodeString FText;
    mutable std::string_view FRawText; // in the arena of the node's reader
    std::vector<TNUXXMLNode*, TArenaAllocator<TNUXXMLNode*>> FSubNodes;
};

class TNUXXMLDocument : public TNUXXMLNode {
    DECLARE_CLASS(TNUXXMLDocument, TNUXXMLNode)
public:
    TNUXXMLDocument();

    bool SingleRoot = true;
    Integer CodePage = 0;
    Byte EncodingKind = 1;

    // A second root with SingleRoot raises "Only one Root available".
    TNUXXMLNode* Add(std::string_view AName) override;
    // The rest of the stream, read with ASettings unless a declaration names
    // its encoding. A document that has none is saved as UTF-8.
    virtual void LoadFromStream(TStream* AStream, const TNUXXMLEncoding& ASettings = TNUXXMLEncoding());
    // Clears the document when the file cannot be opened.
    void LoadFromFile(const UnicodeString& AFileName);
    virtual void LoadFromString(std::string_view AText);
    virtual void SaveToStream(TStream* AStream);
    // Through a temporary file renamed over the target.
    void SaveToFile(const UnicodeString& AFileName);

private:
    // In the arena of a running read, whose nodes keep views of the text.
    void Parse(std::string_view AText, const TNUXXMLEncoding& ASettings);
};

} // namespace v3
