#pragma once
// What the INI skins of 3.00 say of their objects: a built-in table of known
// object names with their control class, binding and popup menu, looked up
// through the skin's clones and custom objects.
#include "NUX/Base/NUX.FileFormats.INI.h"

struct TPYXControlInfo {
    UnicodeString ClassName;
    UnicodeString BindingSource;
    UnicodeString BindingSourcePin;
    UnicodeString BindingTargetPin;
    UnicodeString PopupMenu;

    void Reset() { *this = {}; }
};

// The table row of that object name (ignoring case); false when there is none.
bool FindControlInfo(std::u16string_view objectName, TPYXControlInfo& info);
// The object of section `name` of the skin's INI file: the table, else the
// object it clones, else its custom object class; then the binding and the
// class refined by the object's keys.
bool LookupControlInfo(TNUXIniFile* config, const UnicodeString& name, TPYXControlInfo& info);
