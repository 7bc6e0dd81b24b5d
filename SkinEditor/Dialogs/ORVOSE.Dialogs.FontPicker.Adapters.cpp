/*
 * Moves font values between a live font and the plain fields that the picker edits. The factory
 * picks the adapter by the font's exact class, construction loads the fields from the font, and
 * saving resets the target before writing back the values marked as assigned. The extended adapter
 * wraps the base load and save and adds the shadow and the wider set of assigned flags. The source
 * is referenced but not freed here, while the shadow copy belongs to the adapter.
 */
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.FontPicker.Adapters.h"

IMPLEMENT_CLASS(TORVOFontPickerValueAdapter)
IMPLEMENT_CLASS(TORVOFontPickerResourceFontValueAdapter)
IMPLEMENT_CLASS(TORVOFontPickerResourceFontExValueAdapter)

namespace {
constexpr TFontStyle FontPickerStyleBits[] = {fsBold, fsItalic, fsUnderline, fsStrikeOut};

// Bit i stands for entry i of FontPickerStyleBits, so bold with underline gives 1 | 4 = 5.
// FontPickerBitsToStyle reads the same table, so reordering it changes both directions at once.
Integer FontPickerStyleToBits(TFontStyles AStyle)
{
    Integer bits = 0;
    for (Integer i = 0; i < 4; ++i)
        if (AStyle.Contains(FontPickerStyleBits[i]))
            bits |= 1 << i;
    return bits;
}

TFontStyles FontPickerBitsToStyle(Integer ABits)
{
    TFontStyles style;
    for (Integer i = 0; i < 4; ++i)
        if (ABits & (1 << i))
            style.Include(FontPickerStyleBits[i]);
    return style;
}
} // namespace

TORVOFontPickerValueAdapter::~TORVOFontPickerValueAdapter() { Free(FShadow); }

void TORVOFontPickerValueAdapter::AfterConstruction()
{
    TObject::AfterConstruction();
    LoadFrom(FSource);
}

void TORVOFontPickerValueAdapter::ApplyTo(TNUXResourceFont* ATarget)
{
    // The class must match exactly because the extended SaveTo casts its target to TPYXFont
    // without a check.
    if (!ATarget || ATarget->ClassType() != FSource->ClassType())
        throw EInvalidOperation(ClassName() + u".ApplyTo");
    SaveTo(ATarget);
}

void TORVOFontPickerValueAdapter::Assign(TORVOFontPickerValueAdapter* ASource)
{
    FAssignedValues = ASource->FAssignedValues;
    FColor = ASource->FColor;
    FName = ASource->FName;
    FQuality = ASource->FQuality;
    // Copies the contents, not the pointer: each adapter frees its own shadow.
    FShadow->Assign(ASource->FShadow);
    FSize = ASource->FSize;
    FStyle = ASource->FStyle;
}

TClass TORVOFontPickerValueAdapter::ResourceClass() const
{
    // Null for a font that is not a resource.
    return FSource->InheritsFrom(TNUXResource::StaticClass()) ? FSource->ClassType() : nullptr;
}

void TORVOFontPickerValueAdapter::LoadFrom(TNUXResourceFont* AFont)
{
    FAllowColoration = AFont->AllowColoration();
    FAssignedValues = TPYXFont::Convert(AFont->AssignedValues());
    FColor = AFont->Color();
    FName = AFont->Name();
    FQuality = AFont->Quality();
    FResourceID = AFont->ID();
    // The sign is flipped here and again in SaveTo: a font size of 10 is held as -10 and written
    // back as 10.
    FSize = -AFont->Size();
    FStyle = FontPickerStyleToBits(AFont->Style());
}

void TORVOFontPickerValueAdapter::SaveTo(TNUXResourceFont* AFont)
{
    AFont->BeginUpdate();
    try {
        // Values missing from FAssignedValues are not written below, so they keep what Reset
        // leaves. The ID and the coloration flag are written whatever the set holds.
        AFont->Reset();
        AFont->SetID(FResourceID);
        if (FAssignedValues.Contains(afavColor))
            AFont->SetColor(FColor);
        if (FAssignedValues.Contains(afavName))
            AFont->SetName(FName);
        if (FAssignedValues.Contains(afavQuality))
            AFont->SetQuality(FQuality);
        if (FAssignedValues.Contains(afavSize))
            AFont->SetSize(-FSize);
        if (FAssignedValues.Contains(afavStyle))
            AFont->SetStyle(FontPickerBitsToStyle(FStyle));
        AFont->SetAllowColoration(FAllowColoration);
        // Comes after the setters, so the set stored in the font is FAssignedValues whatever they
        // did to it.
        AFont->SetAssignedValues(TPYXFont::Convert(FAssignedValues));
    } catch (...) {
        AFont->EndUpdate();
        throw;
    }
    AFont->EndUpdate();
}

void TORVOFontPickerResourceFontExValueAdapter::LoadFrom(TNUXResourceFont* AFont)
{
    TORVOFontPickerResourceFontValueAdapter::LoadFrom(AFont);
    auto* font = static_cast<TPYXFont*>(AFont);
    // Replaces the set that the base just loaded with the extended one, which can also hold
    // afavShadow.
    FAssignedValues = font->AssignedValuesEx();
    FShadow->Assign(font->Shadow());
}

void TORVOFontPickerResourceFontExValueAdapter::SaveTo(TNUXResourceFont* AFont)
{
    auto* font = static_cast<TPYXFont*>(AFont);
    // This outer update spans the base SaveTo, which opens and closes its own, and the shadow
    // written after it.
    font->BeginUpdate();
    try {
        TORVOFontPickerResourceFontValueAdapter::SaveTo(AFont);
        if (FAssignedValues.Contains(afavShadow))
            font->Shadow()->Assign(FShadow);
        font->SetAssignedValuesEx(FAssignedValues);
    } catch (...) {
        font->EndUpdate();
        throw;
    }
    font->EndUpdate();
}

TORVOFontPickerValueAdapter* TORVOFontPickerValueAdapters::Get(TNUXResourceFont* AFont)
{
    if (AFont && AFont->ClassType() == TNUXResourceFont::StaticClass())
        return New<TORVOFontPickerResourceFontValueAdapter>(AFont);
    if (AFont && AFont->ClassType() == TPYXFont::StaticClass())
        return New<TORVOFontPickerResourceFontExValueAdapter>(AFont);
    // Reached for null and also for subclasses of the two fonts, since the tests above compare
    // exact classes.
    throw EORVOFontPickerValueAdapterUnsupported(u"Class is not supported");
}
