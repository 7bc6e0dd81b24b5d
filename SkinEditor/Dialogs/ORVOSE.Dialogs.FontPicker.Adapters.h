#pragma once
// The font picker edits a detached copy of a font's values held by an
// adapter for the font's exact class; Apply writes the copy back.
#include "SkinEngine/Runtime/PYX.Graphics.h"

DECLARE_EXCEPTION(EORVOFontPickerValueAdapterUnsupported, Exception);

class TORVOFontPickerValueAdapter : public TObject {
    DECLARE_CLASS(TORVOFontPickerValueAdapter, TObject)
public:
    explicit TORVOFontPickerValueAdapter(TNUXResourceFont* ASource) : FSource(ASource) {}
    ~TORVOFontPickerValueAdapter() override;
    // Loads from the source (virtual calls have their place here).
    void AfterConstruction() override;

    void Apply() { SaveTo(FSource); }
    // Into another font of exactly the source's class; EInvalidOperation
    // otherwise.
    void ApplyTo(TNUXResourceFont* ATarget);
    // The values, without source, resource ID and coloration flag.
    void Assign(TORVOFontPickerValueAdapter* ASource);

    virtual bool IsAlphaSupported() const { return false; }
    virtual bool IsAssignedValuesSupported() const { return false; }
    virtual bool IsResourcesSupported() const { return false; }
    virtual bool IsShadowSupported() const { return false; }
    // The source's class when it is a resource.
    TClass ResourceClass() const;

    TNUXResourceFont* Source() const { return FSource; }
    TPYXFontAssignedValues FAssignedValues;
    bool FAllowColoration = true;
    TAlphaColor FColor = TAlphaColorDefault;
    UnicodeString FName;
    TFontQuality FQuality = fqDefault;
    UnicodeString FResourceID;
    TNUXFontShadow* FShadow = New<TNUXFontShadow>();
    // Minus the point size.
    Integer FSize = -8;
    // Bold 1, italic 2, underline 4, strike-out 8.
    Integer FStyle = 0;

protected:
    virtual void LoadFrom(TNUXResourceFont* AFont);
    virtual void SaveTo(TNUXResourceFont* AFont);

private:
    TNUXResourceFont* FSource;
};

class TORVOFontPickerResourceFontValueAdapter : public TORVOFontPickerValueAdapter {
    DECLARE_CLASS(TORVOFontPickerResourceFontValueAdapter, TORVOFontPickerValueAdapter)
public:
    using TORVOFontPickerValueAdapter::TORVOFontPickerValueAdapter;
    bool IsAssignedValuesSupported() const override { return true; }
    bool IsResourcesSupported() const override { return true; }
};

// A skin font: alpha colours and the text shadow too.
class TORVOFontPickerResourceFontExValueAdapter : public TORVOFontPickerResourceFontValueAdapter {
    DECLARE_CLASS(TORVOFontPickerResourceFontExValueAdapter, TORVOFontPickerResourceFontValueAdapter)
public:
    using TORVOFontPickerResourceFontValueAdapter::TORVOFontPickerResourceFontValueAdapter;
    bool IsAlphaSupported() const override { return true; }
    bool IsShadowSupported() const override { return true; }

protected:
    void LoadFrom(TNUXResourceFont* AFont) override;
    void SaveTo(TNUXResourceFont* AFont) override;
};

class TORVOFontPickerValueAdapters {
public:
    TORVOFontPickerValueAdapters() = delete;
    // Owned by the caller; "Class is not supported" for other classes.
    static TORVOFontPickerValueAdapter* Get(TNUXResourceFont* AFont);
};
