#pragma once
// TWriter: writes components as a component stream (Filer.h).
//
// Published properties are written in declaration order when they have a
// setter, are stored (IsStoredProp) and differ from their default
// (IsDefaultPropValue), then what DefineProperties adds. Values:
// - integers in the smallest of vaInt8/16/32/64 that holds them; unsigned
//   32-bit types as the Integer of the same bits; a registered IntToIdent
//   (RegisterIntegerConsts) turns values it knows into identifiers;
// - enumerations as identifiers, Booleans as vaTrue/vaFalse, sets as vaSet;
// - Double as vaExtended, Single as vaSingle;
// - strings of ASCII characters as vaString (vaLString beyond 255), others as
//   vaUTF8String when that is shorter than UTF-16, else vaWString;
// - collections as vaCollection; other persistent objects as their own
//   properties under dotted names ("Font.Size"); components as a reference by
//   name ("Name", or "Owner.Name" outside the root); events by the name the
//   root gives (FindMethodName), not written when it gives none.
// Children are those GetChildren reports. Output is buffered: the Write...
// entry points for whole components flush; other callers call FlushBuffer
// (the destructor flushes too, but cannot report a failure).
#include <string>

#include "platform/classes/Filer.h"

class TWriter : public TFiler {
    DECLARE_CLASS(TWriter, TFiler)
public:
    explicit TWriter(TStream* stream) : TFiler(stream) {}
    ~TWriter() override;

    // Signature, then the root component with its children.
    void WriteRootComponent(TComponent* root);
    void WriteComponent(TComponent* component);
    // Class name, name, properties and children of a component (its WriteState).
    void WriteData(TComponent* instance);
    void WriteProperties(TPersistent* instance);
    void WriteCollection(TCollection* collection);

    void DefineProperty(const UnicodeString& name, const TReaderProc& readData, const TWriterProc& writeData,
                        bool hasData) override;
    void DefineBinaryProperty(const UnicodeString& name, const TStreamProc& readData, const TStreamProc& writeData,
                              bool hasData) override;

    // Values, for DefineProperty writers.
    void WriteValue(TValueType value);
    void WriteListBegin() { WriteValue(vaList); }
    void WriteListEnd() { WriteValue(vaNull); }
    void WriteInteger(Int64 value);
    void WriteBoolean(bool value) { WriteValue(value ? vaTrue : vaFalse); }
    // vaExtended.
    void WriteFloat(Double value);
    void WriteDouble(Double value);
    void WriteSingle(Single value);
    void WriteString(std::u16string_view value);
    void WriteIdent(std::u16string_view ident);
    // A short string; more than 255 bytes of UTF-8 raise EWriteError.
    void WriteStr(std::u16string_view value);
    void WriteSignature() { Write(FilerSignature, sizeof FilerSignature); }
    void Write(const void* buffer, Int64 count);
    void FlushBuffer();

private:
    void WriteProperty(TPersistent* instance, const TPropInfo* prop);
    void WritePropName(std::u16string_view name);
    void WriteLength(Int64 count);
    UnicodeString ReferenceName(TComponent* component) const;

    std::string FBuffer;
    UnicodeString FPropPath;
    int FDepth = 0;
};

// The instance and its children as a component stream at the stream's position.
void WriteComponentToStream(TStream* stream, TComponent* instance);
