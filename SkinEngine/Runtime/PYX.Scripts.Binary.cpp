/*
 * Stores a script tree in a stream and reads it back, walking the items depth first with a writer
 * and a reader that mirror each other. A change to the order or width of a field on one side needs
 * the same change on the other. Loading first looks at eight bytes to choose between this form and
 * XML text, then rewinds so the chosen reader sees the whole document.
 */
#include "SkinEngine/Runtime/PYX.Scripts.Binary.h"

#include <limits>

#include "NUX/Base/NUX.Utils.Stream.h"
#include "platform/os/Encoding.h"
#include "platform/script/ScriptXml.h"

namespace {

// A name or a text, a child count: the least an item takes.
constexpr Int64 ScriptBinaryMinItemSize = 2 + 2 + 4;

void WriteScriptBinaryString(TStream* AStream, const UnicodeString& AText)
{
    // 65535 units pass and 65536 raise. The test must precede the cast to Word, which would turn
    // 65536 into 0 and leave the units to be taken for the next field.
    if (AText.size() > std::numeric_limits<Word>::max())
        throw EWriteError(u"Stream Write Error");
    AStream->WriteValue(Word(AText.size()));
    // Two bytes per unit and no terminator: "abc" takes 2 bytes of count and 6 of text.
    AStream->WriteBuffer(AText.data(), Int64(AText.size()) * 2);
}

void WriteScriptBinaryItem(TStream* AStream, const TScriptItem& AItem)
{
    WriteScriptBinaryString(AStream, AItem.Name);
    WriteScriptBinaryString(AStream, AItem.Text);
    if (AItem.Children.size() > size_t(std::numeric_limits<Integer>::max()))
        throw EWriteError(u"Stream Write Error");
    AStream->WriteValue(Integer(AItem.Children.size()));
    for (const TScriptItem& child : AItem.Children)
        WriteScriptBinaryItem(AStream, child);
}

class TScriptBinaryReader {
public:
    explicit TScriptBinaryReader(TStream* AStream) : FStream(AStream), FSize(AStream->Size()) {}

    void ReadItem(TScriptItem& AItem, Integer ADepth)
    {
        // The root is read at depth 1, so exactly ScriptMaxNesting levels are accepted.
        if (ADepth > ScriptMaxNesting)
            throw Exception(u"Invalid Stream Format");
        StreamReadWideStringWithLength(FStream, AItem.Name);
        StreamReadWideStringWithLength(FStream, AItem.Text);
        const Integer count = FStream->ReadValue<Integer>();
        if (count <= 0)
            return;
        // With 40 bytes left at most 5 children fit, so a count of 6 raises before any memory is
        // reserved.
        if (Int64(count) > Remaining() / ScriptBinaryMinItemSize)
            throw EReadError(u"Stream Read Error");
        AItem.Children.resize(size_t(count));
        for (TScriptItem& child : AItem.Children)
            ReadItem(child, ADepth + 1);
    }

private:
    Int64 Remaining() { return FSize - FStream->Position(); }

    TStream* FStream;
    Int64 FSize;
};

} // namespace

void PYXScriptTreeSaveToStream(const TScriptItem& ARoot, TStream* AStream)
{
    AStream->WriteValue(PYXScriptBinaryMagic1);
    AStream->WriteValue(PYXScriptBinaryMagic2);
    WriteScriptBinaryItem(AStream, ARoot);
}

TScriptItem PYXScriptTreeReadBinary(TStream* AStream)
{
    const Cardinal magic1 = AStream->ReadValue<Cardinal>();
    const Cardinal magic2 = AStream->ReadValue<Cardinal>();
    if (magic1 != PYXScriptBinaryMagic1 || magic2 != PYXScriptBinaryMagic2)
        throw Exception(u"Invalid Stream Format");
    TScriptItem root;
    TScriptBinaryReader(AStream).ReadItem(root, 1);
    return root;
}

TScriptItem PYXScriptTreeLoadFromStream(TStream* AStream)
{
    const Int64 start = AStream->Position();
    const Cardinal magic1 = AStream->ReadValue<Cardinal>();
    const Cardinal magic2 = AStream->ReadValue<Cardinal>();
    // Returns to the saved start, not to 0, so a document may begin in the middle of a stream.
    AStream->SetPosition(start);
    if (magic1 == PYXScriptBinaryMagic1 && magic2 == PYXScriptBinaryMagic2)
        return PYXScriptTreeReadBinary(AStream);
    UnicodeString xml;
    StreamReadText(AStream, TEncoding::UTF8(), xml);
    return ScriptTreeFromXml(xml);
}

TScriptItem PYXScriptTreeLoadFromFile(const UnicodeString& AFileName)
{
    TFileStream stream(AFileName, fmOpenRead | fmShareDenyWrite);
    return PYXScriptTreeLoadFromStream(&stream);
}
