#pragma once
// The values a skin object offers for editing: one property object per value,
// made by the object and written back to it when the user changes it, and the
// dialog editors registered by property kind.
#include <functional>
#include <memory>
#include <vector>

#include "version2/SkinEditor/ORVOSEInterfaces.h"
#include "version2/SkinEditor/ORVOSkinTexture.h"
#include "version2/Toolkit/ORVOClasses.h"

namespace v2 {

enum TORVOSEPropertyKind : Byte {
    pkInteger,
    pkAlignment, // ByLeft, ByCenter, ByRight, ByLeftRight
    pkBoolean,
    pkTextAlign, // ByLeft, ByRight, ByCenter
    pkStyle,     // Horizontal, Horizontal (Inverse), Vertical
    pkColor,     // Object: a TORVOSEColorHolder
    pkFont,      // Object: a TFont
    pkTexture,   // Object: a TORVOTexture or a TORVOSkinBmp32
    pkParent,    // Object: a registered container
    pkChoice,    // Value: the index into the property's own list
};

// The drop-down texts of kinds 1 to 4 (empty for the others).
std::vector<UnicodeString> PropertyKindTexts(TORVOSEPropertyKind AKind);

// A colour the colour editor can change in place.
class TORVOSEColorHolder : public TObject {
    DECLARE_CLASS(TORVOSEColorHolder, TObject)
public:
    explicit TORVOSEColorHolder(TColor AColor = 0) : Color(AColor) {}
    TColor Color;
};

class TORVOSEProperty : public TObject {
    DECLARE_CLASS(TORVOSEProperty, TObject)
public:
    TORVOSEProperty(const UnicodeString& AName, TORVOSEPropertyKind AKind, Integer AValue,
                    IORVOSESkinObject* AHost);
    // Kinds 5 to 8: the object edited.
    TORVOSEProperty(const UnicodeString& AName, TORVOSEPropertyKind AKind, TObject* AObject,
                    IORVOSESkinObject* AHost);

    const UnicodeString& Name() const { return FName; }
    TORVOSEPropertyKind Kind() const { return FKind; }
    IORVOSESkinObject* Host() const { return FHost; }
    Integer Value() const { return FValue; }
    TObject* Object() const { return FObject; }
    // False when nothing changed.
    bool SetValue(Integer AValue);
    bool SetObject(TObject* AObject);

    virtual UnicodeString GetDisplayText();
    virtual bool HasDialogEditor();
    // The host takes the value, then hears that it changed.
    virtual void Apply();

private:
    UnicodeString FName;
    TORVOSEPropertyKind FKind;
    Integer FValue = 0;
    TObject* FObject = nullptr;
    IORVOSESkinObject* FHost;
};

class TORVOSEComboProperty : public TORVOSEProperty {
    DECLARE_CLASS(TORVOSEComboProperty, TORVOSEProperty)
public:
    TORVOSEComboProperty(const UnicodeString& AName, Integer AIndex, IORVOSESkinObject* AHost)
        : TORVOSEProperty(AName, pkChoice, AIndex, AHost)
    {
    }
    void AfterConstruction() override;

    TORVOStringListW* Items() const { return FItems.get(); }
    // "" for an index outside the list.
    UnicodeString GetDisplayText() override;

private:
    std::unique_ptr<TORVOStringListW> FItems;
};

// Which parts of the texture dialog apply.
enum : Byte { tpoViewParams = 1, tpoTileParams = 2, tpoMargins = 4 };

// A 32-bit skin picture's drawing mode (0, 1 none, 2 stretch, 3 tile) as a
// texture's stretch mode (0 stretch, 1 tile, 2 centre), and back.
Byte StretchModeOfDrawingMode(Byte ADrawingMode);
Byte DrawingModeOfStretchMode(Byte AStretchMode);

// Edits a texture or a 32-bit skin picture through a working copy of its
// sizing, written back by Apply.
class TORVOSETextureProperty : public TORVOSEProperty {
    DECLARE_CLASS(TORVOSETextureProperty, TORVOSEProperty)
public:
    TORVOSETextureProperty(const UnicodeString& AName, TORVOTexture* ATexture, Byte AOptions,
                           IORVOSESkinObject* AHost);
    // A 32-bit picture has no tile spans, so that option is dropped.
    TORVOSETextureProperty(const UnicodeString& AName, TORVOSkinBmp32* ABitmap, Byte AOptions,
                           IORVOSESkinObject* AHost);

    TORVOTexture* Texture() const { return FTexture; }
    TORVOSkinBmp32* Bitmap() const { return FBitmap; }
    Byte Options() const { return FOptions; }

    TRect Margins{};
    Byte StretchMode = 0;
    TORVOTileSpans TileSpans;

    void Apply() override;

private:
    TORVOTexture* FTexture = nullptr;
    TORVOSkinBmp32* FBitmap = nullptr;
    Byte FOptions;
};

// A dialog editor for a property kind; true when the user confirmed.
using TORVOSEPropertyEditorProc = std::function<bool(TORVOSEProperty* AProperty)>;

struct TORVOSEPropertyEditorInfo {
    TORVOSEPropertyKind Kind;
    TORVOSEPropertyEditorProc Editor;
};

// The dialog editors of kinds 5, 6 and 7, registered by the dialog units.
class TORVOSEPropertyEditors : public TObject {
    DECLARE_CLASS(TORVOSEPropertyEditors, TObject)
public:
    // A later registration of a kind takes its place.
    void Register(TORVOSEPropertyKind AKind, TORVOSEPropertyEditorProc AEditor);
    void Unregister(TORVOSEPropertyKind AKind);
    // Nil when none is registered.
    const TORVOSEPropertyEditorInfo* Find(TORVOSEPropertyKind AKind) const;
    // Runs the kind's editor; false without one.
    bool Edit(TORVOSEProperty* AProperty) const;

private:
    std::vector<TORVOSEPropertyEditorInfo> FItems;
};

// Made on first use, freed by ORVOSEDesignerUnit.
TORVOSEPropertyEditors* PropertyEditors();

// Non-numbers give 0.
Integer PropertyIntegerOf(const UnicodeString& AText);

} // namespace v2
