#pragma once
// The binary component stream ("TPF0"): what TReader and TWriter share.
//
// A stream is the signature, then one component: optional prefix flags, the
// class name and the object name as short strings, the properties (each a
// short-string name and a typed value) up to an empty name, the child
// components up to an empty one. Numbers are little-endian; short strings are
// a length byte and UTF-8.
#include <functional>

#include "platform/classes/Component.h"
#include "platform/classes/Stream.h"

class TReader;
class TWriter;

// The type byte in front of every value.
enum TValueType : Byte {
    vaNull, vaList, vaInt8, vaInt16, vaInt32, vaExtended, vaString, vaIdent, vaFalse, vaTrue, vaBinary, vaSet,
    vaLString, vaNil, vaCollection, vaSingle, vaCurrency, vaDate, vaWString, vaInt64, vaUTF8String, vaDouble
};

// Prefix flags of a component: it exists already in an ancestor, it is read
// to a position among its parent's children, it is an inline root.
DECLARE_ENUM(TFilerFlag, ffInherited, ffChildPos, ffInline)
using TFilerFlags = TSet<TFilerFlag>;

inline constexpr char FilerSignature[4] = {'T', 'P', 'F', '0'};

inline constexpr const char16_t* SInvalidImage = u"Invalid stream format";
inline constexpr const char16_t* SInvalidPropertyValue = u"Invalid property value";
inline constexpr const char16_t* SReadOnlyProperty = u"Property is read-only";

using TReaderProc = std::function<void(TReader* reader)>;
using TWriterProc = std::function<void(TWriter* writer)>;
using TStreamProc = std::function<void(TStream* stream)>;

class TFiler : public TObject {
    DECLARE_CLASS(TFiler, TObject)
public:
    explicit TFiler(TStream* stream) : FStream(stream) {}

    // Properties beside the published ones, offered by DefineProperties: the
    // reader calls readData when the name is the one being read; the writer
    // calls writeData (after the name) when hasData.
    virtual void DefineProperty(const UnicodeString& name, const TReaderProc& readData, const TWriterProc& writeData,
                                bool hasData) = 0;
    // The same for a block of bytes, handed over as a stream.
    virtual void DefineBinaryProperty(const UnicodeString& name, const TStreamProc& readData,
                                      const TStreamProc& writeData, bool hasData) = 0;

    // The component whose stream this is; references and method names are
    // resolved against it.
    TComponent* Root() const { return FRoot; }

protected:
    // Deep enough for any real form, shallow enough for the stack.
    static constexpr int MaxDepth = 100;

    TStream* FStream;
    TComponent* FRoot = nullptr;
};

// Names for integers of one type in streams (colour names): written as an
// identifier when IntToIdent knows the value, read back through IdentToInt.
// Registered per type information (the property's PropType); the latest
// registration for a type wins.
using TIdentToInt = bool (*)(std::u16string_view ident, Integer& value);
using TIntToIdent = bool (*)(Integer value, UnicodeString& ident);
void RegisterIntegerConsts(const TTypeInfo* intType, TIdentToInt identToInt, TIntToIdent intToIdent);
void UnregisterIntegerConsts(const TTypeInfo* intType);
TIdentToInt FindIdentToInt(const TTypeInfo* intType);
TIntToIdent FindIntToIdent(const TTypeInfo* intType);

// Roots other than the one being read, for references such as "Form2.Button1".
using TFindGlobalComponent = TComponent* (*)(const UnicodeString& name);
void RegisterFindGlobalComponentProc(TFindGlobalComponent proc);
void UnregisterFindGlobalComponentProc(TFindGlobalComponent proc);
TComponent* FindGlobalComponent(const UnicodeString& name);

// The 10-byte x87 extended format of vaExtended, converted exactly from a
// double and rounded to nearest-even back to one.
void DoubleToExtended(Double value, Byte (&bytes)[10]);
Double ExtendedToDouble(const Byte (&bytes)[10]);
