#pragma once
// The resource manager's batch work over every skin object of the running
// skin: auto-populate turns local colours, fonts and textures into shared
// theme resources and links the objects to them; rename follows an ID change
// into every reference. Failures are collected, one line per property.
#include <vector>

#include "NUX/Base/NUX.Classes.StringList.h"
#include "NUX/UI/NUX.UI.Resources.h"

class TComponent;
class TPYXLayoutCustomItem;

// What the helpers walk: the layouts of the running skin, the owner of its
// forms and their components, and the forms the owner does not own.
struct TORVOSESkinObjects {
    std::vector<TPYXLayoutCustomItem*> Layouts;
    TComponent* Owner = nullptr;
    std::vector<TComponent*> Forms;
};
// The running skin's objects, from the skin runtime's owner.
TORVOSESkinObjects ORVOSERunningSkinObjects();

class TORVOSEResourceManagerCustomHelper : public TObject {
    DECLARE_CLASS(TORVOSEResourceManagerCustomHelper, TObject)
public:
    // The collection's items stay locked while the helper lives.
    TORVOSEResourceManagerCustomHelper(TNUXResourceCollection* ACollection,
                                       TORVOSESkinObjects AObjects = ORVOSERunningSkinObjects());
    ~TORVOSEResourceManagerCustomHelper() override;

    virtual void Process();

    TNUXResourceCollection* Collection() const { return FCollection; }
    TNUXStringList* ErrorLog() const { return FErrorLog; }

protected:
    virtual void ProcessResource(TNUXResource* AResource, const UnicodeString& APath) = 0;

private:
    void ProcessObject(TObject* AObject, const UnicodeString& APrefix);
    void ProcessLayoutItem(TPYXLayoutCustomItem* AItem);
    void ProcessComponent(TComponent* AComponent);

    TNUXResourceCollection* FCollection;
    TNUXStringList* FErrorLog;
    TORVOSESkinObjects FObjects;
    TComponent* FProgressDialog = nullptr;
};

class TORVOSEResourceManagerAutoPopulateHelper : public TORVOSEResourceManagerCustomHelper {
    DECLARE_CLASS(TORVOSEResourceManagerAutoPopulateHelper, TORVOSEResourceManagerCustomHelper)
public:
    // How one kind of resource is treated.
    class TAdapter {
    public:
        virtual ~TAdapter() = default;
        virtual bool IsEmpty(TNUXResource*) const { return false; }
        virtual UnicodeString GenerateID(TNUXResource*, const UnicodeString& APropName) const
        {
            return u"Skin." + APropName;
        }
        // True when the resource then has a master.
        virtual bool SetID(TNUXResource* AResource, const UnicodeString& ID) const;
    };
    class TColorAdapter : public TAdapter {
    public:
        bool IsEmpty(TNUXResource* AResource) const override;
        UnicodeString GenerateID(TNUXResource* AResource, const UnicodeString& APropName) const override;
    };
    class TFontAdapter : public TAdapter {
    public:
        bool SetID(TNUXResource* AResource, const UnicodeString& ID) const override;
    };
    class TTextureAdapter : public TAdapter {
    public:
        bool IsEmpty(TNUXResource* AResource) const override;
    };

    using TORVOSEResourceManagerCustomHelper::TORVOSEResourceManagerCustomHelper;

protected:
    void ProcessResource(TNUXResource* AResource, const UnicodeString& APath) override;

private:
    // The adapter of the class or its nearest mapped ancestor; nil for none.
    const TAdapter* FindAdapter(TClass AClass) const;

    Cardinal FClashCounter = 0;
};

class TORVOSEResourceManagerRenameHelper : public TORVOSEResourceManagerCustomHelper {
    DECLARE_CLASS(TORVOSEResourceManagerRenameHelper, TORVOSEResourceManagerCustomHelper)
public:
    TORVOSEResourceManagerRenameHelper(TNUXResourceCollection* ACollection, const UnicodeString& ANewName,
                                       const UnicodeString& AOldName,
                                       TORVOSESkinObjects AObjects = ORVOSERunningSkinObjects());
    // The skin objects, then the theme's own resources.
    void Process() override;

protected:
    void ProcessResource(TNUXResource* AResource, const UnicodeString& APath) override;

private:
    UnicodeString FNewName;
    UnicodeString FOldName;
};
