#pragma once
// The skin font, a platform font with a shadow colour that stores itself in
// the skin schema, and the text routines that draw its shadow.
#include "platform/vcl/Graphics.h"
#include "version3/NUX/NUX.Classes.h"
#include "version3/SkinEngine/PYX.Schema.h"

namespace v3 {

class TPYXFont : public TFont, public IPYXSchemaComplexProperty {
    DECLARE_CLASS(TPYXFont, TFont)
    NUX3_NONCOUNTED_UNKNOWN
public:
    // A TPYXFont's shadow colour first, then the platform font's values.
    void Assign(TPersistent* ASource) override;

    // clNone: no shadow.
    TColor ShadowColor() const { return FShadowColor; }
    void SetShadowColor(TColor AValue);

    // Always stored: "value" holds the font text, "ShadowColor" the shadow
    // colour when there is one. Loading recolours both under an active
    // coloration of the schema.
    bool IsStored() override { return true; }
    void Load(TNUXXMLNode* ANode, TPYXSchema* ASchema) override;
    void Save(TNUXXMLNode* ANode, TPYXSchema* ASchema) override;

private:
    TColor FShadowColor = clNone;
};

// The shadow, when the font has one, one pixel right and down in its colour;
// then the text in AColor.
void DrawTextWithShadow(HDC DC, const TRect& R, const UnicodeString& AText, TPYXFont* AFont,
                        TAlignment AHorzAlign, TVerticalAlignment AVertAlign, bool AEndEllipsis, TColor AColor);
// The same for scrolling text, the text in the font's colour.
void DrawTextDuplicatedWithShadow(HDC DC, const TRect& R, const UnicodeString& AText, const TPoint& APoint,
                                  Integer AOffset, TPYXFont* AFont);
// The text with its shadow, its left edge at APoint inside R, and again
// every ARepeatDistance pixels across R when that is positive.
void DrawTextAtPoint(HDC DC, const TRect& R, const UnicodeString& AText, TPYXFont* AFont, Integer ARepeatDistance,
                     const TPoint& APoint);

} // namespace v3
