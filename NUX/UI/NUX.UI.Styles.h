#pragma once
// Styles: the resources one kind of control draws with, held per kind by
// property index. A style resolves its resources' links against its own
// collection, else the default collection, follows its owner's DPI and tells
// its owner (once per update bracket) when any of its resources changes.
//
// The index accessors are the hot path of all drawing: one indexed lookup,
// never a search by identifier.
#include <vector>

#include "NUX/UI/NUX.UI.Resources.h"

// A style's resources of one kind by integer index; it owns them and makes
// the style their owner.
template <class T>
class TNUXStyleMap {
public:
    explicit TNUXStyleMap(TPersistent* AOwner) : FOwner(AOwner) {}
    TNUXStyleMap(const TNUXStyleMap&) = delete;
    TNUXStyleMap& operator=(const TNUXStyleMap&) = delete;
    ~TNUXStyleMap() { Clear(); }

    // Created on first request, at the DPI last given to the map.
    T* GetOrCreate(Integer Index)
    {
        if (size_t(Index) < FItems.size() && FItems[size_t(Index)])
            return FItems[size_t(Index)];
        return Create(Index);
    }
    // Emptied, then a resource for every index of the source assigned from it.
    void Assign(const TNUXStyleMap& ASource)
    {
        Clear();
        for (size_t i = 0; i < ASource.FItems.size(); ++i)
            if (T* source = ASource.FItems[i])
                GetOrCreate(Integer(i))->Assign(source);
    }
    // Frees the resources.
    void Clear()
    {
        std::vector<T*> items;
        items.swap(FItems);
        for (T* item : items)
            Free(item);
    }
    // By index: the procedure may ask for new resources.
    void EnumResources(const TNUXResourceEnumProc& AEnumProc) const
    {
        for (size_t i = 0; i < FItems.size(); ++i)
            if (T* item = FItems[i])
                AEnumProc(item);
    }
    void ResourceChanged(TNUXResource* AResource)
    {
        for (size_t i = 0; i < FItems.size(); ++i)
            if (T* item = FItems[i])
                static_cast<INUXResourceChangeListener*>(item)->ResourceChanged(AResource);
    }
    void SetTargetDPI(Integer AValue)
    {
        FTargetDPI = AValue;
        for (size_t i = 0; i < FItems.size(); ++i)
            if (T* item = FItems[i])
                item->SetTargetDPI(AValue);
    }

private:
    T* Create(Integer Index)
    {
        if (Index < 0)
            throw EArgumentOutOfRangeException(SArgumentOutOfRange);
        T* item = New<T>(FOwner);
        if (FTargetDPI != 96)
            item->SetTargetDPI(FTargetDPI);
        if (size_t(Index) >= FItems.size())
            FItems.resize(size_t(Index) + 1, nullptr);
        FItems[size_t(Index)] = item;
        return item;
    }

    TPersistent* FOwner;
    std::vector<T*> FItems;
    Integer FTargetDPI = 96;
};

class TNUXStyleColorsMap : public TNUXStyleMap<TNUXResourceColor> {
public:
    using TNUXStyleMap::TNUXStyleMap;
};

class TNUXStyleFontsMap : public TNUXStyleMap<TNUXResourceFont> {
public:
    using TNUXStyleMap::TNUXStyleMap;
};

class TNUXStyle : public TNUXLockablePersistent,
                  public virtual INUXResourceProvider,
                  public virtual INUXResourceCollectionSetter,
                  public virtual INUXResourceCollection,
                  public virtual INUXResourceChangeListener,
                  public virtual INUXObjectRemoveNotify {
    DECLARE_CLASS(TNUXStyle, TNUXLockablePersistent)
public:
    explicit TNUXStyle(TPersistent* AOwner);
    ~TNUXStyle() override;
    // Listens to the default collection and builds the resources without
    // reporting a change.
    void AfterConstruction() override;
    void BeforeDestruction() override;

    // Rebuilds every resource from the defaults.
    void Reset();
    // Colours, fonts, integers, margins, textures.
    virtual void EnumResources(const TNUXResourceEnumProc& AEnumProc);
    // Through Collection, else the default collection.
    TObject* GetResource(const UnicodeString& ID, TClass AResourceClass, TObject* ASender) override;
    void ResourceChanged(TNUXResource* AResource) override;
    void Removing(TObject* AObject) override;

    TNUXResourceColor* GetColor(Integer Index) { return FColors.GetOrCreate(Index); }
    TNUXResourceFont* GetFont(Integer Index) { return FFonts.GetOrCreate(Index); }
    TNUXResourceMargins* GetMargins(Integer Index) { return FMargins.GetOrCreate(Index); }
    TNUXResourceTexture* GetTexture(Integer Index) { return FTextures.GetOrCreate(Index); }
    void SetColor(Integer Index, TNUXResourceColor* Value) { GetColor(Index)->Assign(Value); }
    void SetFont(Integer Index, TNUXResourceFont* Value) { GetFont(Index)->Assign(Value); }
    void SetMargins(Integer Index, TNUXResourceMargins* Value) { GetMargins(Index)->Assign(Value); }
    void SetTexture(Integer Index, TNUXResourceTexture* Value) { GetTexture(Index)->Assign(Value); }
    // The resource's value is its own or its ID differs from the default.
    bool IsColorStored(Integer Index) { return IsStored(GetColor(Index)); }
    bool IsFontStored(Integer Index) { return IsStored(GetFont(Index)); }
    bool IsMarginsStored(Integer Index) { return IsStored(GetMargins(Index)); }
    bool IsTextureStored(Integer Index) { return IsStored(GetTexture(Index)); }

    TNUXResourceCollection* Collection() const { return FCollection; }
    void SetCollection(TNUXResourceCollection* Value) override;
    TNUXResourceCollection* GetCollection() override { return FCollection; }
    TPersistent* Owner() const { return FOwner; }
    TPersistent* GetOwner() const override { return FOwner; }
    Integer TargetDPI() const { return FTargetDPI; }
    virtual void SetTargetDPI(Integer Value);

    TNUXStyleColorsMap& Colors() { return FColors; }
    TNUXStyleFontsMap& Fonts() { return FFonts; }
    TNUXStyleMap<TNUXResourceInteger>& Integers() { return FIntegers; }
    TNUXStyleMap<TNUXResourceMargins>& MarginsMap() { return FMargins; }
    TNUXStyleMap<TNUXResourceTexture>& Textures() { return FTextures; }

protected:
    void DoAssign(TPersistent* Source) override;
    void DoChanged(TNUXPersistentChanges changes) override;

    virtual void DoReset();
    virtual void DoResourceChanged(TNUXResource* AResource);
    virtual void DoSetTargetDPI(Integer AValue);
    // Gives each resource its default identifier; empty in the base.
    virtual void InitializeResources() {}

private:
    static bool IsStored(TNUXResource* AResource) { return AResource->IsValueStored() || AResource->IsIDStored(); }

    TNUXResourceCollection* FCollection = nullptr;
    TNUXStyleColorsMap FColors;
    TNUXStyleFontsMap FFonts;
    TNUXStyleMap<TNUXResourceInteger> FIntegers;
    TNUXStyleMap<TNUXResourceMargins> FMargins;
    TNUXStyleMap<TNUXResourceTexture> FTextures;
    TPersistent* FOwner;
    Integer FTargetDPI = 96;
};

// Borders and content of containers and editors.
class TNUXStyleContent : public TNUXStyle {
    DECLARE_CLASS(TNUXStyleContent, TNUXStyle)
public:
    explicit TNUXStyleContent(TPersistent* AOwner) : TNUXStyle(AOwner) {}

    // ColorBorder1 on the chosen sides, ColorBorder2 one pixel further in.
    void DrawBorder(TCanvas* ACanvas, const TRect& R, TNUXBorders ABorders);
    // ColorContent1 at the top to ColorContent2 at the bottom.
    void DrawContent(TCanvas* ACanvas, const TRect& R);

    TNUXResourceColor* ColorBorder1() { return GetColor(0); }
    TNUXResourceColor* ColorBorder2() { return GetColor(1); }
    TNUXResourceColor* ColorContent1() { return GetColor(2); }
    TNUXResourceColor* ColorContent2() { return GetColor(3); }
    TNUXResourceColor* ColorText() { return GetColor(4); }
    TNUXResourceColor* ColorTextDisabled() { return GetColor(5); }

protected:
    void InitializeResources() override;
};
