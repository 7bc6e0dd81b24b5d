#pragma once
// What the preview's elements share below the control level: the run-time
// lists (objects made at run time, containers by name, layout panels), the
// removal of a virtual container, the helper that keeps anchored children in
// place when a container's width changes, and the minimal window size.
#include <functional>
#include <vector>

#include "platform/classes/Units.h"
#include "platform/vcl/Controls.h"

namespace v2 {

// Frees the run-time lists at program end.
extern const TUnit ORVOSkinRuntimeUnit;

// Objects made at run time (clones, custom elements); owned.
class TORVOSkinVirtualObjectsList : public TObject {
    DECLARE_CLASS(TORVOSkinVirtualObjectsList, TObject)
public:
    ~TORVOSkinVirtualObjectsList() override;

    // Only when absent.
    void Add(TObject* AObject);
    Integer IndexOf(TObject* AObject) const;
    Integer Count() const { return Integer(FItems.size()); }
    TObject* Items(Integer AIndex) const { return FItems[size_t(AIndex)]; }
    // The first component of that name, ignoring case.
    TComponent* FindByName(const UnicodeString& AName) const;
    // Removes and frees.
    void Remove(TObject* AObject);
    // Takes the object out without freeing it.
    void Extract(TObject* AObject);
    // Virtual containers go with their children.
    void Clear();

private:
    std::vector<TObject*> FItems;
};

// The preview's containers by name; the controls are owned elsewhere.
class TORVOSkinContainersList : public TObject {
    DECLARE_CLASS(TORVOSkinContainersList, TObject)
public:
    void Add(const UnicodeString& AName, TWinControl* AControl);
    TWinControl* Find(const UnicodeString& AName) const;
    Integer IndexOf(TWinControl* AControl) const;
    TWinControl* Items(Integer AIndex) const { return FItems[size_t(AIndex)].Control; }
    Integer Count() const { return Integer(FItems.size()); }
    void Remove(TWinControl* AControl);

private:
    struct TItem {
        UnicodeString Name;
        TWinControl* Control;
    };
    std::vector<TItem> FItems;
};

struct TORVOSkinLayoutBoxItemInfo {
    TControl* Panel;
    UnicodeString Name;
};

// The designer's layout panels under their component names.
class TORVOSkinLayoutBoxList : public TObject {
    DECLARE_CLASS(TORVOSkinLayoutBoxList, TObject)
public:
    void Add(TControl* APanel, const UnicodeString& AName);
    void Remove(TControl* APanel);
    // Ignoring case; nil when absent.
    TControl* FindByName(const UnicodeString& AName) const;
    Integer Count() const { return Integer(FItems.size()); }
    const TORVOSkinLayoutBoxItemInfo& Items(Integer AIndex) const { return FItems[size_t(AIndex)]; }

private:
    std::vector<TORVOSkinLayoutBoxItemInfo> FItems;
};

TORVOSkinVirtualObjectsList* VirtualObjects();
TORVOSkinContainersList* SkinContainers();
TORVOSkinLayoutBoxList* LayoutBoxes();

// Bits of GetVirtualKind: 1 a skin element, 2 a container among them, 4 in
// the virtual objects list; a virtual container has all three.
enum : Integer { vkSkinAdapter = 1, vkContainer = 2, vkVirtual = 4, vkVirtualContainer = 7 };
Integer GetVirtualKind(TObject* AObject);

// Only for virtual containers: fixed children move to the first other
// container (else the owner), virtual ones go with it; the callback hears the
// container first.
using TORVORemoveContainerCallback = std::function<void(TObject* AObject)>;
void RemoveVirtualContainer(TObject* AObject, const TORVORemoveContainerCallback& ACallback);

// Moves and widens the anchored children of a container when its width
// changes; odd pixels of centred children are carried over.
class TORVOSkinAlignHelper : public TObject {
    DECLARE_CLASS(TORVOSkinAlignHelper, TObject)
public:
    explicit TORVOSkinAlignHelper(TWinControl* AContainer) : FContainer(AContainer) {}

    void BeginResize();
    void EndResize();
    // Heights are not applied to children.
    void Realign(Integer ADeltaWidth, Integer ADeltaHeight);

private:
    TWinControl* FContainer;
    Integer FWidth = 0, FHeight = 0;
    Integer FCount = 0;
};

// The minimal size of the designed window.
class TORVOSkinMinimalSize : public TObject {
    DECLARE_CLASS(TORVOSkinMinimalSize, TObject)
public:
    bool Enabled() const { return FEnabled; }
    Integer Width() const { return FWidth; }
    Integer Height() const { return FHeight; }
    void SetEnabled(bool AValue);
    // Negative values give 0; the event only while enabled.
    void SetWidth(Integer AValue);
    void SetHeight(Integer AValue);
    TNotifyEvent OnChange;

private:
    void Changed();

    bool FEnabled = false;
    Integer FWidth = 0, FHeight = 0;
};

} // namespace v2
