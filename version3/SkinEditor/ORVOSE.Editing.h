#pragma once
// The editing operations on the skin's objects that no window owns:
// cloning, the deletion rule, custom forms, new layout items and dock
// sites, the engine's editing set-up and the desktop tabs' contents. Every
// operation answers false or nil when its preconditions fail; none raises
// for them.
#include <vector>

#include "version3/Controls/NUX.TabControl.h"
#include "version3/SkinEngine/PYX.Layout.Container.h"
#include "version3/SkinEngine/PYX.Layout.DockSite.h"
#include "version3/SkinEngine/PYX.Scene.h"

class TMenuItem;

namespace v3 {

class TORVOSEComponentBar;

class TORVOSECloneHelper {
public:
    TORVOSECloneHelper() = delete;
    // Clones move this far right and down when the setting asks for it.
    static constexpr Integer CloneOffset = 8;
    // The editor's setting for the program run: whether clones are offset.
    static inline bool OffsetClonnedElements = true;

    // A control outside any template whose class has a palette button.
    static bool CanClone(TObject* AObject, TORVOSEComponentBar* APalette);
    // A new control of the class in the same container, under a new name,
    // with the source's size and other properties; nil when not allowed.
    static TPYXControl* Clone(TObject* AObject, TORVOSEComponentBar* APalette, bool AOffset);
};

class TORVOSEDeletionHelper {
public:
    TORVOSEDeletionHelper() = delete;
    // A control outside any template, or a layout item that is no root.
    static bool CanDelete(TObject* AObject);
};

class TORVOSEFormsHelper {
public:
    TORVOSEFormsHelper() = delete;

    // Mastered by the main form, visible, with a client container named
    // AName + "Client"; nil without a main form or for a taken name.
    static TPYXScene* CreateForm(const UnicodeString& AName);
    // "EqualizerFrame", pinned to the main form's right; nil when it exists.
    static TPYXScene* CreateEqualizer();
    // "PlaylistFrame", docked in "PlaylistFrameSite" of the main form's
    // layout; nil when it exists or the main form has no layout.
    static TPYXScene* CreatePlaylist();
    static bool CanCreateEqualizer();
    static bool CanCreatePlaylist();
    // The form's child forms go to its master (the last first), then it is
    // freed.
    static void DeleteForm(TPYXForm* AForm);
    // One item per custom form neither pinned to its master nor docked
    // anywhere, captioned with its name, its Tag the form.
    static void FillDockSiteMenu(TMenuItem* AMenu);
    static bool IsDocked(TPYXForm* AForm);
    static bool CanEditPlacement(TPYXForm* AForm);
};

DECLARE_ENUM(TORVOSELayoutItemKind, likContainer, likTexture, likTabbedGroup)

class TORVOSELayoutHelper {
public:
    TORVOSELayoutHelper() = delete;

    // An item is itself, a scene gives its layout root, anything else nil.
    static TPYXLayoutCustomItem* ResolveLayoutItem(TObject* AObject);
    // The target resolves to an item that is no dock site and either has a
    // parent or takes the new item inside.
    static bool CanAdd(TObject* ATarget, TORVOSELayoutItemKind AKind, bool AInside);
    // Inside the target, or beside it: then the target moves with client
    // alignment into a new plain item that takes its place.
    static TPYXLayoutCustomItem* AddItem(TObject* ATarget, TORVOSELayoutItemKind AKind, bool AInside);
    static TPYXLayoutDockSite* AddDockSite(TObject* ATarget, TPYXForm* AForm);
};

// What the custom providers' dialogs know of one kind of provider.
class TORVOSECustomProviderInfo {
public:
    virtual ~TORVOSECustomProviderInfo() = default;

    // True when the user confirmed the edit.
    virtual bool Edit(TComponent* AProvider) const = 0;
    virtual TClass ProviderClass() const = 0;
};

// Held by reference, one instance per info class.
using TORVOSECustomProviderInfoClass = const TORVOSECustomProviderInfo*;

// The kinds of custom provider, in registration order; units register
// theirs at start-up.
class TORVOSECustomProvidersRepository {
public:
    void Register(TORVOSECustomProviderInfoClass AInfo);
    const std::vector<TORVOSECustomProviderInfoClass>& Items() const { return FItems; }
    // The first info for exactly that class, or nil.
    TORVOSECustomProviderInfoClass Find(TClass AProviderClass) const;

private:
    std::vector<TORVOSECustomProviderInfoClass> FItems;
};

// Made on first use, it lasts until the program ends.
TORVOSECustomProvidersRepository& CustomProvidersRepository();
TORVOSECustomProviderInfoClass FindCustomProviderInfo(TClass AProviderClass);
// The class name without the skin engine's "TPYX".
UnicodeString ClassDisplayName(TClass AClass);

// The engine set up for editing: pictures keep their source pixels, fonts
// their files, and only projects and the older packages open.
void ConfigureSkinEngine();
// One tab per master form of the engine (not a custom form), carrying it.
void FillDesktopTabs(TNUXTabsList* ATabs);

} // namespace v3
