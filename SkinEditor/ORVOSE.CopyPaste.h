#pragma once
// Copy and paste of skin objects through the clipboard, cloning a control
// next to its source, and which objects may be deleted. Clipboard data are a
// mode byte and a small skin file list ("Clipboard.xml.xml" with the root
// "object" and the resources it names) under the private format
// "ORVOSE-OBJECT", so another instance of the editor can paste them.
#include <memory>

#include "SkinEditor/ORVOSE.ComponentBar.h"
#include "platform/classes/Stream.h"

DECLARE_ENUM(TORVOSEClipboardMode, cmProperties, cmStructure)

inline constexpr const char16_t* ORVOSEClipboardFormatName = u"ORVOSE-OBJECT";
inline constexpr const char16_t* SORVOSEObjectDoesNotSupportStoring = u"Internal Error: object does not support storing";

// True while a copy or a paste runs: the editor's own scene classes store
// and load some properties through the schema only then.
extern bool ClipboardOperationActive;

class TORVOSEClipboardHelper {
public:
    TORVOSEClipboardHelper() = delete;

    // Puts the object's data on the emptied clipboard; False for no object.
    static bool Copy(TObject* AObject, TORVOSEClipboardMode AMode);
    // The clipboard holds data of the format that the object can take
    // (CanApply); AMode is their first byte.
    static bool CanPaste(TObject* AObject, TORVOSEClipboardMode& AMode);
    // Applies the clipboard's data inside one validator pass; True when
    // they were applied. Damaged data raise "Stream Read Error" and change
    // nothing; properties that would fail raise before the object is
    // touched (TryApply), and a form's that fail half-way are undone.
    static bool Paste(TObject* AObject);
    // Applies the data's properties to a new object of AObject's class, and
    // raises what that raises; nothing for a form or a structure.
    static void TryApply(TObject* AObject, TStream* AData);
    static bool CanApply(TObject* AObject, TStream* AData);

    // The mode byte and the file list. cmProperties leaves out the name and
    // the placement; AStoreAll also writes properties at their defaults.
    static std::unique_ptr<TMemoryStream> BuildData(TObject* AObject, TORVOSEClipboardMode AMode, bool AStoreAll);
    // False for a document whose root is not "object", and nothing changes;
    // the whole file list is read before the object is touched.
    static bool ApplyData(TObject* AObject, TStream* AData);
    // The registered number of "ORVOSE-OBJECT".
    static UINT Format();
};

class TORVOSECloneHelper {
public:
    TORVOSECloneHelper() = delete;

    // A skin control that is no singleton and whose exact class the palette
    // lists.
    static bool CanClone(TORVOSEComponentBar* APalette, TObject* AObject);
    // A new control of the source's class with a unique name, one step above
    // it in z-order, its stored properties and its size, 8 pixels right of
    // and below it while OffsetClonnedElements is on; nil when refused.
    static TPYXControl* Clone(TORVOSEComponentBar* APalette, TObject* AObject);

    // The setting "OffsetClonnedElements" (section "SkinEditor", default 1)
    // as the main window read it.
    static inline bool OffsetClonnedElements = true;
};

class TORVOSEDeletionHelper {
public:
    TORVOSEDeletionHelper() = delete;
    // A skin control that is no singleton, or a layout item other than a
    // form's root layout.
    static bool CanDelete(TObject* AObject);
};
