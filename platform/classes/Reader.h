#pragma once
// TReader: reads a component stream (Filer.h) into components.
//
// Stream data is outside data: every length is checked against the bytes that
// remain before anything is allocated, nesting is bounded, and a bad stream
// raises EReadError ("Stream Read Error" for truncation, "Invalid stream
// format", "Invalid property value", "Property %s does not exist",
// "Property is read-only") or EClassNotFound ("Class %s not found"); errors of
// property setters pass through as they are.
//
// Every integer form reads as any integer; floats read from every float form
// and from integers; strings from every string form (vaString and vaLString
// as the ANSI code page, short strings as UTF-8). References to components
// are resolved when the whole root has been read, before Loaded runs;
// a name that is not found leaves the reference nil.
#include <memory>
#include <vector>

#include "platform/classes/Filer.h"

class TReader : public TFiler {
    DECLARE_CLASS(TReader, TFiler)
public:
    // Reads from the stream's position; the stream is left just after what
    // was read.
    explicit TReader(TStream* stream);
    ~TReader() override;

    // The whole stream: signature, then the root. A nil root is created from
    // the stream's class name (a registered TComponent class); a given root
    // keeps its class and takes the stream's name unless it is designing. A
    // root created here is freed again when reading fails.
    TComponent* ReadRootComponent(TComponent* root);
    // One child component; created from its class name (with csLoading and
    // csReading), or found by name when it is inherited.
    TComponent* ReadComponent(TComponent* component);
    // The properties and then the children of a component (its ReadState).
    void ReadData(TComponent* instance);
    // Items of a collection, replacing those it has.
    void ReadCollection(TCollection* collection);

    void DefineProperty(const UnicodeString& name, const TReaderProc& readData, const TWriterProc& writeData,
                        bool hasData) override;
    void DefineBinaryProperty(const UnicodeString& name, const TStreamProc& readData, const TStreamProc& writeData,
                              bool hasData) override;

    // Values, for DefineProperty readers.
    TValueType ReadValue();
    TValueType NextValue();
    bool EndOfList() { return NextValue() == vaNull; }
    void ReadListBegin();
    void ReadListEnd();
    Integer ReadInteger();
    Int64 ReadInt64();
    bool ReadBoolean();
    Double ReadFloat();
    UnicodeString ReadString();
    // An identifier; vaFalse, vaTrue, vaNil and vaNull read as "False",
    // "True", "nil" and "Null".
    UnicodeString ReadIdent();
    // A short string.
    UnicodeString ReadStr();
    void ReadSignature();
    void ReadPrefix(TFilerFlags& flags, Integer& childPos);
    void Read(void* buffer, Int64 count);

    TComponent* Owner() const { return FOwner; }
    TComponent* Parent() const { return FParent; }

private:
    // A step from a component to the object whose property refers to a
    // component: an object property, and the item when it holds a collection.
    struct TPathStep {
        const TPropInfo* Prop;
        Integer ItemIndex;
    };
    struct TFixup {
        TComponent* Instance;
        std::vector<TPathStep> Path;
        const TPropInfo* Prop;
        UnicodeString Name;
    };

    void ReadProperty(TPersistent* instance);
    void ReadPropValue(TPersistent* instance, const TPropInfo* prop);
    Int64 ReadSetValue(const TTypeInfo* setType);
    void ReadCollectionValue(TCollection* collection, const TPropInfo* prop);
    std::string ReadBytes(Int64 count);
    Int64 ReadLength();
    void CheckAvailable(Int64 count);
    void Fill();
    void EnterLevel();
    void FixupReferences();
    TComponent* FindReferenced(const UnicodeString& name) const;
    [[noreturn]] static void PropValueError();
    [[noreturn]] static void PropertyError(std::u16string_view name);

    std::unique_ptr<Byte[]> FBuffer;
    Int64 FBufPos = 0;
    Int64 FBufEnd = 0;
    // Bytes of the stream not yet in the buffer; -1 when the stream cannot tell.
    Int64 FStreamLeft = -1;
    int FDepth = 0;
    TComponent* FOwner = nullptr;
    TComponent* FParent = nullptr;
    UnicodeString FPropName;
    // Where the properties being read sit, for fixups.
    TComponent* FPathInstance = nullptr;
    std::vector<TPathStep> FPath;
    std::vector<TFixup> FFixups;
    std::vector<TComponent*> FLoaded;
};

// The stream's component into the instance (a new component when nil).
TComponent* ReadComponentFromStream(TStream* stream, TComponent* instance);
