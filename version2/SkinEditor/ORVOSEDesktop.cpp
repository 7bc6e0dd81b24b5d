/*
 * Holds the designer's process-wide objects and the behaviour its desktop frames and dialogs
 * share. A frame enters the Frames list after construction and leaves it in its destructor, so
 * DesktopFrames and NotifyModeChanged work on the living ones. Loading a package first puts the
 * controls under their containers and then runs the load passes over all collected objects. Frames
 * and dialogs translate themselves on WM_TRANSLATE_FORM. StopDesigner frees the shared objects at
 * the end of the program.
 */
#include "version2/SkinEditor/ORVOSEDesktop.h"

#include <algorithm>

#include "version2/SkinEditor/ORVO2SkinElements.h"
#include "version2/Toolkit/DrelvoButtons.h"
#include "version2/Toolkit/DrelvoCtrls.h"
#include "platform/win/Input.h"
#include "platform/win/MessageCore.h"
#include "version2/Toolkit/ORVOLangFile.h"
#include "version2/Toolkit/ORVOVirtualTreeView.h"

namespace v2 {

IMPLEMENT_CLASS(TORVOSECustomDesktopFrame)
IMPLEMENT_CLASS(TORVOSEDialogForm)

namespace {

TUnitGlobal<TORVOSEPropertyEditors> PropertyEditorsGlobal;

struct TComponentInfoList : TORVOObjectList {
    TComponentInfoList() : TORVOObjectList(true) {}
};
TUnitGlobal<TComponentInfoList> ComponentInfosGlobal;

TORVO2SkinStatusController* DemoController = nullptr;
TORVOSEModes Modes;
std::vector<TORVOSECustomDesktopFrame*> Frames;

// Resets the pointer and the modes too, so a later DemoStatusController call would build a new
// controller and not return a freed one.
void StopDesigner()
{
    Free(DemoController);
    DemoController = nullptr;
    ComponentInfosGlobal.Free();
    PropertyEditorsGlobal.Free();
    Modes = {};
}

bool IsLayoutBox(TWinControl* AControl)
{
    TORVOSkinLayoutBoxList* boxes = LayoutBoxes();
    for (Integer i = 0; i < boxes->Count(); ++i)
        if (boxes->Items(i).Panel == AControl)
            return true;
    return false;
}

} // namespace

const TUnit ORVOSEDesignerUnit = {"ORVOSEDesigner", nullptr, StopDesigner};

TORVOSEPropertyEditors* PropertyEditors() { return PropertyEditorsGlobal.Get(); }
TORVOObjectList* ComponentInfos() { return ComponentInfosGlobal.Get(); }
const std::vector<TORVOSECustomDesktopFrame*>& DesktopFrames() { return Frames; }
TORVOSEModes& DesignerModes() { return Modes; }

// Built on the first call and shared by later ones. It has no owner, so StopDesigner must free it.
TORVO2SkinStatusController* DemoStatusController()
{
    if (!DemoController) {
        DemoController = New<TORVO2SkinStatusController>(nullptr);
        TORVOPlaylistEntry entry;
        entry.SetTag(etTitle, u"Title");
        entry.SetTag(etArtist, u"Artist");
        entry.SetTag(etAlbum, u"Album");
        entry.SetTag(etGenre, u"Genre");
        entry.SetTag(etDate, u"Date");
        entry.SetTag(etTrack, u"1/12");
        entry.SetValue(evBitrate, 1411);
        entry.SetValue(evChannels, 2);
        entry.SetValue(evSampleRate, 44100);
        entry.SetValue(evFileSize, 10240000);
        entry.SetValue(evDuration, 180000);
        DemoController->SetTrack(&entry);
    }
    return DemoController;
}

// --- Desktop frame -------------------------------------------------------------------

TORVOSECustomDesktopFrame::TORVOSECustomDesktopFrame(TComponent* AOwner, TWinControl* ADesktop)
    : TMyForm(AOwner), FDesktop(ADesktop)
{
}

void TORVOSECustomDesktopFrame::AfterConstruction()
{
    TMyForm::AfterConstruction();
    SetBorderStyle(bsNone);
    SetBorderIcons({});
    SetParent(FDesktop);
    SetBounds(10, 10, Width(), Height());
    Frames.push_back(this);
}

TORVOSECustomDesktopFrame::~TORVOSECustomDesktopFrame() { std::erase(Frames, this); }

// The position passed in is ignored: Realign calls that pass (0, 0) still leave the frame at (10,
// 10).
void TORVOSECustomDesktopFrame::SetBounds(Integer, Integer, Integer AWidth, Integer AHeight)
{
    TMyForm::SetBounds(10, 10, AWidth, AHeight);
}

void TORVOSECustomDesktopFrame::LoadFromPackage(IORVOSkinPackageInfo* ASettings)
{
    std::vector<TObject*> objects;
    for (Integer i = 0; i < ComponentCount(); ++i)
        if (Supports<IORVO2SkinAdapter>(Components(i)))
            objects.push_back(Components(i));
    // The virtual objects are not filtered by frame. Those this frame also owns are already in the
    // list and are skipped, so no object appears in it twice.
    TORVOSkinVirtualObjectsList* virtuals = VirtualObjects();
    for (Integer i = 0; i < virtuals->Count(); ++i)
        if (TObject* object = virtuals->Items(i);
            Supports<IORVO2SkinAdapter>(object) && std::ranges::find(objects, object) == objects.end())
            objects.push_back(object);

    for (TObject* object : objects) {
        auto* control = dynamic_cast<TControl*>(object);
        if (!control)
            continue;
        // Without a parent entry, or with one that names no known container, the control stays
        // where it is.
        const UnicodeString parent = ASettings->GetParent(control->Name());
        if (TWinControl* container = parent.empty() ? nullptr : SkinContainers()->Find(parent))
            control->SetParent(container);
    }
    // The pass is the outer loop, so each object has finished one pass before the first object
    // starts the next. Parents are set before the passes.
    for (Integer pass : {-1, 1, 2})
        for (TObject* object : objects)
            ASettings->LoadObject(object, pass);
}

// A control that is not shown takes its whole subtree with it, as the return comes before the
// children are visited. Data holds a plain pointer, so a node's Data is valid only while its
// control lives.
void AddTreeNodes(TORVOVirtualTreeView* ATree, TORVOVirtualTreeViewNode* AParent, TControl* AControl)
{
    TComPtr<IORVOSETreeItem> item;
    if (Supports(AControl, item) && !item->ShowInTree())
        return;
    TORVOVirtualTreeViewNode* node = ATree->AddNode(DisplayName(AControl), AParent);
    node->Data = AControl;
    if (auto* container = dynamic_cast<TWinControl*>(AControl))
        for (Integer i = 0; i < container->ControlCount(); ++i)
            AddTreeNodes(ATree, node, container->Controls(i));
}

void TORVOSECustomDesktopFrame::FillTree(TORVOVirtualTreeView* ATree) { AddTreeNodes(ATree, nullptr, this); }

void TORVOSECustomDesktopFrame::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TMyForm::MouseDown(Button, Shift, X, Y);
    if (IORVOSEDesigner* designer = ORVOSEDesigner())
        designer->SetSelected(nullptr);
}

// The colour is compared on each erase, so a new desktop colour is taken up at the next one, and
// it is set before the inherited handler gets the message.
void TORVOSECustomDesktopFrame::Dispatch(TMessage& Message)
{
    if (Message.Msg == WM_TRANSLATE_FORM) {
        TranslateForm(this);
        // The frame's caption is its desktop tab's text.
        UnicodeString caption;
        if (LangFile())
            LangFile()->ReadString(Name(), u"Caption", caption, false, u"");
        if (!caption.empty())
            SetCaption(caption);
    }
    // The background is the desktop's, whatever the form resource says.
    if (IORVOSEDesigner* designer = ORVOSEDesigner();
        designer && Message.Msg == WM_ERASEBKGND && Color() != designer->GetDesktopColor())
        SetColor(designer->GetDesktopColor());
    TMyForm::Dispatch(Message);
}

// --- Dialog base ---------------------------------------------------------------------

void TORVOSEDialogForm::AfterConstruction()
{
    TMyForm::AfterConstruction();
    SetScaled(false);
    // Posted, not sent: the translation waits for the message loop, after the code that creates
    // the dialog has run on.
    PostMessage(Handle(), WM_TRANSLATE_FORM, 0, 0);
}

bool TORVOSEDialogForm::IsShortCut(TMessage& Message)
{
    const bool plainReturn = Message.WParam == VK_RETURN && GetKeyState(VK_SHIFT) >= 0 &&
                             GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_MENU) >= 0;
    if (plainReturn && FormState().Contains(fsModal) &&
        !(ActiveControl() && (ActiveControl()->Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS)))
        if (TControl* button = DefaultButton()) {
            // The cast holds because DefaultButton returns nothing but TDrelvoButton objects or
            // null.
            static_cast<TDrelvoButton*>(button)->Click();
            return true;
        }
    return TMyForm::IsShortCut(Message);
}

TControl* TORVOSEDialogForm::DefaultButton() const
{
    // Searched in component order, not tab order, so of two usable Ok buttons the one that comes
    // first among the components wins.
    for (Integer i = 0; i < ComponentCount(); ++i)
        if (auto* button = dynamic_cast<TDrelvoButton*>(Components(i));
            button && button->ModalResult() == mrOk && button->Visible() && button->Enabled())
            return button;
    return nullptr;
}

void TORVOSEDialogForm::Dispatch(TMessage& Message)
{
    if (Message.Msg == WM_TRANSLATE_FORM)
        TranslateForm(this);
    TMyForm::Dispatch(Message);
}

// --- Helpers ---------------------------------------------------------------------------

void TranslateForm(TCustomForm* AForm)
{
    for (Integer i = 0; i < AForm->ComponentCount(); ++i)
        TranslateComponent(AForm->Name(), AForm->Components(i), false);
}

void NotifyModeChanged()
{
    // Loops over a copy, because a ModeChanged that creates or frees a frame changes Frames and
    // would break iteration over it.
    for (TORVOSECustomDesktopFrame* frame : std::vector(Frames))
        frame->ModeChanged();
}

bool CanMove(TControl* AControl)
{
    // Windowless controls may move even inside a layout box; a windowed one is held only when its
    // direct parent is a box.
    return !(dynamic_cast<TWinControl*>(AControl) && AControl->Parent() && IsLayoutBox(AControl->Parent()));
}

bool CanResize(IORVOSESkinObject* AObject)
{
    TComPtr<IORVOSEResizable> resizable;
    return CanMove(AObject->GetControl()) && Supports(AObject->GetControl(), resizable) &&
           resizable->IsResizable();
}

UnicodeString DisplayName(TControl* AControl)
{
    UnicodeString text = AControl->Hint();
    // GetHintText may change the text taken from Hint; the name is used only if the result is
    // empty.
    if (auto* drelvo = dynamic_cast<TDrelvoCustom*>(AControl))
        drelvo->GetHintText(text);
    return text.empty() ? AControl->Name() : text;
}

} // namespace v2
