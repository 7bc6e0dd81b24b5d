#pragma once
// The base of every options page of this program: a localizable form shown
// borderless, client-aligned and double-buffered inside the options dialog's
// container, driven by its registry frame (version3/Bridge/Bridge.Options.h).
#include "version3/Bridge/Bridge.Options.h"
#include "version3/Controls/NUX.Forms.h"

namespace v3 {

class TORVOOptionsDialogCustomFrameWindow : public TNUXLocalizableForm, public TBridgeOptionsPage {
    DECLARE_CLASS(TORVOOptionsDialogCustomFrameWindow, TNUXLocalizableForm)
public:
    explicit TORVOOptionsDialogCustomFrameWindow(TComponent* AOwner);

    // The ELF hash of the class name ignoring case; each page of this
    // program declares its own.
    static Integer ClassFrameID(TClass AClass);
    UnicodeString GetLangSection() override { return GetLanguageSection(); }
    virtual UnicodeString GetLanguageSection() { return Name(); }
    virtual Cardinal Attributes() { return 0; }
    virtual void ConfigLoad() {}
    virtual void ConfigSave() {}
    // Before the page shows; the first show loads a page that was not loaded.
    virtual void OnShowPage() {}

    // Unless locked, tells the dialog that a setting changed (message 8201).
    void Modified();
    // A setting changed since the page last loaded.
    bool Changed() const { return FChanged; }
    // Changes the page makes itself report nothing while it is locked.
    void Lock() { ++FLockCount; }
    void Unlock() { --FLockCount; }
    bool Locked() const { return FLockCount > 0; }

    // TBridgeOptionsPage
    HWND PageHandle() override { return Handle(); }
    UnicodeString PageCaption() override { return Caption(); }
    Cardinal PageAttributes() override { return Attributes(); }
    bool PageLoaded() override { return FLoaded; }
    void PageLoad() override;
    void PageLocalize() override { Localize(); }
    void PageSave() override { ConfigSave(); }
    void PageFree() override { Free(this); }

    // The page class T registered with the options registry.
    template <class T>
    static void Register(bool AChild)
    {
        OptionsFramesAdd(T::ClassFrameID(T::StaticClass()), AChild,
                         [](HWND AParent) -> TBridgeOptionsPage* { return MakePage(New<T>(nullptr), AParent); });
    }

protected:
    void CMShowingChanged(TMessage& Message) override;

private:
    static TBridgeOptionsPage* MakePage(TORVOOptionsDialogCustomFrameWindow* APage, HWND AParent);

    bool FChanged = false;
    bool FLoaded = false;
    Integer FLockCount = 0;
};

} // namespace v3
