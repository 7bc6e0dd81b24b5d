#pragma once
// The class adapters of rectangles, sizes, bitmaps and style resources.
#include "NUX/UI/NUX.UI.Resources.h"
#include "SkinEngine/Document/PYX.Schema.h"

class TPYXSchemaRectAdapter : public TPYXSchemaClassAdapter {
public:
    TClass AdaptedClass() const override;
    bool IsStored(TObject* AObject) const override;
    void Load(TObject* AObject, TNUXXMLNode* ANode, TPYXSchema* ASchema) const override;
    void Save(TObject* AObject, TNUXXMLNode* ANode, TPYXSchema* ASchema, const UnicodeString& APath) const override;
};

class TPYXSchemaSizeAdapter : public TPYXSchemaClassAdapter {
public:
    TClass AdaptedClass() const override;
    bool IsStored(TObject* AObject) const override;
    void Load(TObject* AObject, TNUXXMLNode* ANode, TPYXSchema* ASchema) const override;
    void Save(TObject* AObject, TNUXXMLNode* ANode, TPYXSchema* ASchema, const UnicodeString& APath) const override;
};

class TPYXSchemaBitmapAdapter : public TPYXSchemaClassAdapter {
public:
    TClass AdaptedClass() const override;
    bool IsStored(TObject* AObject) const override;
    void Load(TObject* AObject, TNUXXMLNode* ANode, TPYXSchema* ASchema) const override;
    void Save(TObject* AObject, TNUXXMLNode* ANode, TPYXSchema* ASchema, const UnicodeString& APath) const override;
};

// Skins from 420.0 on store a resource's properties as child nodes; older
// ones go through LoadOldFormat.
class TPYXSchemaResourceAdapter : public TPYXSchemaClassAdapter {
public:
    TClass AdaptedClass() const override;
    void Load(TObject* AObject, TNUXXMLNode* ANode, TPYXSchema* ASchema) const override;
    void Save(TObject* AObject, TNUXXMLNode* ANode, TPYXSchema* ASchema, const UnicodeString& APath) const override;
    virtual void LoadOldFormat(TNUXResource* AResource, TNUXXMLNode* ANode, TPYXSchema* ASchema) const;
};

// Collections are never written through a property.
class TPYXSchemaResourceCollectionAdapter : public TPYXSchemaClassAdapter {
public:
    TClass AdaptedClass() const override;
    bool IsStored(TObject* AObject) const override { return false; }
};

class TPYXSchemaResourceColorAdapter : public TPYXSchemaResourceAdapter {
public:
    TClass AdaptedClass() const override;
    void LoadOldFormat(TNUXResource* AResource, TNUXXMLNode* ANode, TPYXSchema* ASchema) const override;
};

class TPYXSchemaResourceFontAdapter : public TPYXSchemaResourceAdapter {
public:
    TClass AdaptedClass() const override;
    void LoadOldFormat(TNUXResource* AResource, TNUXXMLNode* ANode, TPYXSchema* ASchema) const override;
};

// A linked texture stores its link; one with its own image stores the image
// set under the property path.
class TPYXSchemaResourceTextureAdapter : public TPYXSchemaResourceAdapter {
public:
    TClass AdaptedClass() const override;
    void Load(TObject* AObject, TNUXXMLNode* ANode, TPYXSchema* ASchema) const override;
    void Save(TObject* AObject, TNUXXMLNode* ANode, TPYXSchema* ASchema, const UnicodeString& APath) const override;
    virtual void LoadTextureImage(TNUXResourceTexture* ATexture, TNUXXMLNode* ANode, TPYXSchema* ASchema) const;
    virtual void SaveTextureImage(TNUXResourceTexture* ATexture, TNUXXMLNode* ANode, TPYXSchema* ASchema,
                                  const UnicodeString& APath) const;

protected:
    // A texture node's attributes are looked at where they wait, not made:
    // the number a value found by AttributeValues holds, or ADefault without
    // one or for one malformed, as the node's attributes would give it.
    static Integer IntegerOr(const TNUXXMLAttributeValue& AValue, UnicodeString& ARoom, Integer ADefault);
};
