/*
 * Builds the page tree of the options dialog, shows the page of the focused node and steers the
 * keyboard between the tree and the pages. Initialize binds the tree to a frame list and a
 * container, and Reload has the frames create their windows on that container, then adds a node
 * for each window it can place. Moving the focus in the tree hides the other pages, shows the new
 * one and stores its ID for the next reload. Finalize undoes the binding and has to run while the
 * frame list still lives. The dialog base hands keys to the active page's helper while the focus
 * lies inside the container.
 */
#include "SkinEditor/Options/ORVOOptionsDialogClassesUI.h"

#include "NUX/Base/NUX.Utils.Strings.h"
#include "NUX/Controls/NUX.UI.TreeList.SubClass.Painter.h"
#include "NUX/Graphics/NUX.Utils.DPIAware.h"
#include "platform/gfx/Gdi.h"
#include "platform/vcl/ControlMessages.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Input.h"
#include "platform/win/MessageCore.h"
#include "platform/win/Window.h"
#include "platform/win/WindowTree.h"

IMPLEMENT_CLASS(TORVOOptionsMenuItem)
IMPLEMENT_CLASS(TORVOOptionsMenuSubClassSorter)
IMPLEMENT_CLASS(TORVOOptionsMenuSubClass)
IMPLEMENT_CLASS(TORVOOptionsMenu,
                [](TClassBuilder<TORVOOptionsMenu>& c) { c.Implements<INUXLocalizationListener>(); })
IMPLEMENT_CLASS(TORVOOptionsDialogFrameContainer)
IMPLEMENT_CLASS(TORVOOptionsCustomForm)

Integer OptionsDialogLastFocusedID = -1;

// --- Node -------------------------------------------------------------------------------

UnicodeString TORVOOptionsMenuItem::GetValue(Integer)
{
    // The frame hands out a reference that the caller has to release. Attach takes it over without
    // adding another, so it goes when held leaves the scope, after the text was copied.
    IORVOString* name = nullptr;
    if (!FFrame || !Succeeded(FFrame->GetName(&name)) || !name)
        return u"none";
    TComPtr<IORVOString> held;
    held.Attach(name);
    return IORVOStringToString(name);
}

bool TORVOOptionsMenuItem::IsBuiltIn() const
{
    // Decided by asking the frame for the built-in interface, the same test Reload uses to place a
    // page; a node without a frame is not built in.
    TComPtr<IORVOBuiltInOptionsDialogFrame> builtIn;
    return FFrame && Supports(FFrame.Get(), builtIn);
}

// --- Sorting ------------------------------------------------------------------------------

Integer TORVOOptionsMenuSubClassSorter::Compare(TNUXTreeListNode* ALeft, TNUXTreeListNode* ARight)
{
    // The casts are unchecked and rely on DoGetNodeClass making every node of this tree a
    // TORVOOptionsMenuItem.
    auto* left = static_cast<TORVOOptionsMenuItem*>(ALeft);
    auto* right = static_cast<TORVOOptionsMenuItem*>(ARight);
    // Two top-level nodes skip the captions and go straight to their order. For children a caption
    // result of 0 falls through to the order, so equal names keep a stable sequence.
    if (!left->IsTopLevel() || !right->IsTopLevel())
        if (Integer result = WideCompareLogical(left->Caption(), right->Caption(), true))
            return result;
    return left->Order() < right->Order() ? -1 : (left->Order() > right->Order() ? 1 : 0);
}

// --- Engine -------------------------------------------------------------------------------

TNUXTreeListSubClassSorter* TORVOOptionsMenuSubClass::CreateSorter()
{
    return New<TORVOOptionsMenuSubClassSorter>(this);
}

namespace {
// A window that belongs to a class library control is switched through its Visible property, so
// that the property and the window agree. A foreign window, such as a plug-in may supply, has no
// control and is shown or hidden directly. A zero handle is ignored.
void ShowOptionsPage(HWND AHandle, bool AVisible)
{
    if (!AHandle)
        return;
    if (TWinControl* control = FindControl(AHandle))
        control->SetVisible(AVisible);
    else
        ShowWindow(AHandle, AVisible ? SW_SHOW : SW_HIDE);
}

// Depth first, a parent before its children; ANode itself is not passed on. The walk cannot be
// stopped early, which is why the searches below test whether they have found something. AProc
// must not add or remove nodes, as the loop goes by index.
void ForEachOptionsMenuItem(TNUXTreeListNode* ANode, const std::function<void(TORVOOptionsMenuItem*)>& AProc)
{
    for (Integer i = 0; i < ANode->ChildrenCount(); ++i) {
        TNUXTreeListNode* child = ANode->Children(i);
        if (auto* item = dynamic_cast<TORVOOptionsMenuItem*>(child))
            AProc(item);
        ForEachOptionsMenuItem(child, AProc);
    }
}
} // namespace

void TORVOOptionsMenuSubClass::DoFocusedNodeChanged()
{
    auto* focused = dynamic_cast<TORVOOptionsMenuItem*>(FocusedNode());
    // Hide first, so that two pages never show at once.
    ForEachOptionsMenuItem(RootNode(), [focused](TORVOOptionsMenuItem* AItem) {
        if (AItem != focused)
            ShowOptionsPage(AItem->WindowHandle(), false);
    });
    if (focused) {
        // With no focused node this is skipped: no page shows, and the ID stored last stays for
        // the next SelectByID.
        ShowOptionsPage(focused->WindowHandle(), true);
        OptionsDialogLastFocusedID = focused->ID();
    }
    TNUXTreeListSubClass::DoFocusedNodeChanged();
}

void TORVOOptionsMenuSubClass::DoGetNodeClass(TNUXTreeListNodeClass& AClass)
{
    // Reload and the sorter cast nodes to this class without a check, so both depend on this
    // choice.
    AClass = &CreateTreeListNode<TORVOOptionsMenuItem>;
}

void TORVOOptionsMenuSubClass::DoGetNodeCellStyle(TNUXTreeListNode* ANode, TNUXTreeListColumn* AColumn,
                                                  TFontStyles& AFontStyles, TAlignment& ATextAlignment)
{
    // The base sets the styles first; bold is added to them and would be lost in the other order.
    TNUXTreeListSubClass::DoGetNodeCellStyle(ANode, AColumn, AFontStyles, ATextAlignment);
    if (ANode->IsTopLevel())
        AFontStyles.Include(fsBold);
}

bool TORVOOptionsMenuSubClass::DoCustomDrawNodeCellValue(TCanvas* ACanvas, const TRect& R, TNUXTreeListNode* ANode,
                                                         const UnicodeString& ADisplayValue, Integer AValueIndex,
                                                         TAlignment AValueAlignment)
{
    // True from the base means that the value is already drawn; drawing again would paint over it.
    if (TNUXTreeListSubClass::DoCustomDrawNodeCellValue(ACanvas, R, ANode, ADisplayValue, AValueIndex, AValueAlignment))
        return true;
    // A node with children is left to the default drawing.
    if (ANode->ChildrenCount() > 0)
        return false;
    // The square is centred in a box as wide as the row is high. With a row of 20 and no scaling
    // the side is 5 and the offset (20 - 5) / 2 = 7, so it covers 7 to 12 both ways, and the
    // caption starts at 20.
    const Integer cell = R.Height();
    const Integer side = ScaleFactor()->Apply(5);
    const Integer left = R.Left + (cell - side) / 2, top = R.Top + (cell - side) / 2;
    const TRect square{left, top, left + side, top + side};
    const COLORREF color = ANode->IsTopLevel() ? RGB(128, 128, 128) : RGB(239, 104, 0);
    HBRUSH brush = CreateSolidBrush(color);
    RECT r = ToRECT(square);
    FillRect(ACanvas->Handle(), &r, brush);
    DeleteObject(brush);
    TRect text = R;
    text.Left += cell;
    Painter()->DrawText(ACanvas, ADisplayValue, AValueAlignment, text, false);
    return true;
}

// --- Page tree ---------------------------------------------------------------------------

TORVOOptionsMenu::TORVOOptionsMenu(TComponent* AOwner) : TNUXCustomTreeList(AOwner) {}

TNUXCompoundControlSubClass* TORVOOptionsMenu::CreateSubClass() { return New<TORVOOptionsMenuSubClass>(this); }

void TORVOOptionsMenu::AfterConstruction()
{
    TNUXCustomTreeList::AfterConstruction();
    Columns()->Add(u"");
    OptionsView()->Columns()->SetVisible(false);
    OptionsView()->Columns()->SetAutoWidth(true);
    OptionsView()->Nodes()->SetGridLines({});
    // The flag pairs this call with the removal in BeforeDestruction, which then skips a listener
    // that was never added.
    TNUXLocalization::ListenerAdd(this);
    FListening = true;
}

void TORVOOptionsMenu::BeforeDestruction()
{
    if (FListening)
        TNUXLocalization::ListenerRemove(this);
    FListening = false;
    // Done before the base takes the tree down, since Finalize still clears nodes and closes the
    // page windows.
    Finalize();
    TNUXCustomTreeList::BeforeDestruction();
}

void TORVOOptionsMenu::Initialize(TORVOCustomOptionsDialogFrames* AFrames, TORVOOptionsDialogFrameContainer* AContainer)
{
    // Closes the windows of the earlier binding before the pointers to it are overwritten. Both
    // arguments are kept as plain pointers, so they must stay valid until Finalize.
    Finalize();
    FFrames = AFrames;
    FFrameContainer = AContainer;
    Reload();
}

void TORVOOptionsMenu::Finalize()
{
    if (FFrames) {
        // The nodes go first, because they hold the handles of the windows that FinalizeFrames
        // closes. With the pointers cleared below, a second call does nothing.
        Clear();
        FFrames->FinalizeFrames();
    }
    FFrames = nullptr;
    FFrameContainer = nullptr;
}

void TORVOOptionsMenu::Reload()
{
    if (!FFrames || !FFrameContainer)
        return;
    BeginUpdate();
    try {
        Clear();
        // Aligning is held back while the pages are created and scaled, so the container lays them
        // out once at the end. Both ways out enable it again; a missed call would leave the pages
        // unsized.
        FFrameContainer->DisableAlign();
        try {
            FFrames->InitializeFrames(FFrameContainer->Handle());
            FFrames->SetTargetDPI(ScaleFactorToDPI(ScaleFactor()));
        } catch (...) {
            FFrameContainer->EnableAlign();
            throw;
        }
        FFrameContainer->EnableAlign();
        Integer order = 0;
        for (Integer i = 0; i < FFrames->Count(); ++i) {
            TORVOOptionsDialogFrameInfo* info = FFrames->Frames(i);
            IORVOOptionsDialogFrame* frame = info->Dialog();
            // A frame whose window was not created gets no node, as there would be nothing to
            // show.
            if (!frame || !info->Handle())
                continue;
            TComPtr<IORVOBuiltInOptionsDialogFrame> builtIn;
            TNUXTreeListNode* parent = RootNode();
            Integer id;
            if (Supports(frame, builtIn)) {
                // A child goes below the top-level node added last, so its parent has to be
                // registered before it. Registered as A, child B, child C, D, the tree gets A with
                // B and C, then D. A child that comes before any top-level page becomes top-level
                // itself.
                if (builtIn->IsChild() && RootNode()->ChildrenCount() > 0)
                    parent = RootNode()->Children(RootNode()->ChildrenCount() - 1);
                id = builtIn->GetID();
            } else {
                // Plug-in pages go below the plug-ins page, which this program has not.
                parent = FindByID(2);
                if (!parent)
                    continue;
                id = GetIDForNewFrame();
            }
            auto* item = static_cast<TORVOOptionsMenuItem*>(parent->AddChild());
            item->SetFrame(frame);
            item->SetWindowHandle(info->Handle());
            item->SetID(id);
            // Counts the nodes added, not the frames: a skipped frame uses up no number, and the
            // registration order is kept.
            item->SetOrder(order++);
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
    // The focus is set once the update has ended and the nodes are complete. The stored ID is not
    // found on the first opening, when it is -1, or when its page is gone; then the first visible
    // node is taken.
    if (!SelectByID(OptionsDialogLastFocusedID))
        MakeFirstVisibleFocused();
    RootNode()->ExpandCollapseChildren(true, true);
}

TORVOOptionsMenuItem* TORVOOptionsMenu::FindByID(Integer AID) const
{
    TORVOOptionsMenuItem* found = nullptr;
    ForEachOptionsMenuItem(RootNode(), [&](TORVOOptionsMenuItem* AItem) {
        if (!found && AItem->ID() == AID)
            found = AItem;
    });
    return found;
}

TORVOOptionsMenuItem* TORVOOptionsMenu::FindByFrame(IORVOOptionsDialogFrame* AFrame) const
{
    TORVOOptionsMenuItem* found = nullptr;
    ForEachOptionsMenuItem(RootNode(), [&](TORVOOptionsMenuItem* AItem) {
        if (!found && AItem->Frame() == AFrame)
            found = AItem;
    });
    return found;
}

Integer TORVOOptionsMenu::GetIDForNewFrame() const
{
    // Starting at 0 makes the first ID of an empty tree 1. With IDs 3 and 7 present the answer is
    // 8.
    Integer result = 0;
    ForEachOptionsMenuItem(RootNode(), [&](TORVOOptionsMenuItem* AItem) { result = std::max(result, AItem->ID()); });
    return result + 1;
}

bool TORVOOptionsMenu::SelectByID(Integer AID)
{
    TORVOOptionsMenuItem* item = FindByID(AID);
    if (!item)
        return false;
    SetFocusedNode(item);
    return true;
}

// The nodes store no captions: GetValue asks the frame each time, so a refresh is enough to show
// the new names.
void TORVOOptionsMenu::LangChanged() { FullRefresh(); }

void TORVOOptionsMenu::SetFocusOnClick()
{
    // The check keeps Handle() from creating a window just to focus it.
    if (HandleAllocated())
        ::SetFocus(Handle());
}

// --- Container --------------------------------------------------------------------------------

void TORVOOptionsDialogFrameContainer::AlignControls(TControl* AControl, TRect& Rect)
{
    // The base lays out first, then each windowed child is stretched over the client area whatever
    // its own alignment. Hidden pages are sized too, so a page already fits when it is shown.
    TNUXPanel::AlignControls(AControl, Rect);
    for (Integer i = 0; i < ControlCount(); ++i)
        if (auto* child = dynamic_cast<TWinControl*>(Controls(i)))
            child->SetBounds(0, 0, ClientWidth(), ClientHeight());
}

// --- Keyboard ------------------------------------------------------------------------------------

bool TORVOOptionsCustomForm::FocusInContainer()
{
    TORVOOptionsDialogFrameContainer* container = GetFrameContainer();
    if (!container || !container->HandleAllocated())
        return false;
    // IsChild covers windows nested at any depth, so a control deep inside a page counts as well.
    const HWND focused = GetFocus();
    return focused && (focused == container->Handle() || IsChild(container->Handle(), focused));
}

TComPtr<IORVOOptionsFrameKeyboardHelper> TORVOOptionsCustomForm::ActiveHelper()
{
    TComPtr<IORVOOptionsFrameKeyboardHelper> helper;
    // The helper is an optional interface of the frame itself, not of its window; the result stays
    // nil when the frame lacks it.
    if (TORVOOptionsMenuItem* item = GetActiveFrameItem(); item && item->Frame())
        Supports(item->Frame(), helper);
    return helper;
}

TWinControl* TORVOOptionsCustomForm::NextControlPastContainer(bool AForward)
{
    TORVOOptionsDialogFrameContainer* container = GetFrameContainer();
    std::vector<TWinControl*> all, stops;
    // The container counts as one stop: what lies on it is the page's.
    GetTabOrderList(all);
    for (TWinControl* control : all)
        if (control == container || !container->ContainsControl(control))
            stops.push_back(control);
    const auto at = std::find(stops.begin(), stops.end(), container);
    if (at == stops.end())
        return nullptr;
    const auto count = Integer(stops.size());
    Integer index = Integer(at - stops.begin());
    for (Integer step = 1; step < count; ++step) {
        // Adding count - 1 steps back by one without going negative: from index 0 of 4 stops, (0 +
        // 3) % 4 = 3, the last. The loop makes count - 1 steps, so it tries every other stop once
        // and never comes back to the container.
        index = (index + (AForward ? 1 : count - 1)) % count;
        TWinControl* control = stops[size_t(index)];
        if (control->CanFocus() && control->TabStop())
            return control;
    }
    return nullptr;
}

void TORVOOptionsCustomForm::CMDialogKey(TMessage& Message)
{
    const Word key = Word(Message.WParam);
    const bool alt = GetKeyState(VK_MENU) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
    // The four arrow keys have adjacent codes from VK_LEFT to VK_DOWN, so one range test covers
    // them. With Alt or Ctrl held the key is no navigation and goes to DialogKey below.
    const bool navigation = !alt && !ctrl && (key == VK_TAB || (key >= VK_LEFT && key <= VK_DOWN));
    TComPtr<IORVOOptionsFrameKeyboardHelper> helper = ActiveHelper();
    if (!helper || !FocusInContainer()) {
        TNUXLocalizableForm::CMDialogKey(Message);
        return;
    }
    // Tab goes forward unless Shift is down; Right and Down go forward, Left and Up back.
    const bool forward = key == VK_TAB ? GetKeyState(VK_SHIFT) >= 0 : (key == VK_RIGHT || key == VK_DOWN);
    if (navigation) {
        // Tab asks the page to heed tab stops; the arrows do not.
        if (helper->SelectNextControl(forward, key == VK_TAB)) {
            Message.Result = 1;
            return;
        }
        // Out of the page: the next stop of the dialog past the container.
        if (TWinControl* next = NextControlPastContainer(forward))
            next->SetFocus();
        // Handled even when no other stop was found, so the focus then stays and the base does not
        // move it a second time.
        Message.Result = 1;
        return;
    }
    // Only an Escape that the page declines reaches the base. Other keys end here whether the page
    // used them or not, so the dialog does not act on them while the focus is in the page.
    if (helper->DialogKey(key) || key != VK_ESCAPE) {
        Message.Result = 1;
        return;
    }
    TNUXLocalizableForm::CMDialogKey(Message);
}

void TORVOOptionsCustomForm::CMDialogChar(TMessage& Message)
{
    // A character the page does not take falls through to the base, unlike most keys above.
    if (TComPtr<IORVOOptionsFrameKeyboardHelper> helper = ActiveHelper(); helper && FocusInContainer())
        if (helper->DialogChar(Integer(Message.WParam))) {
            Message.Result = 1;
            return;
        }
    // The base's own handler: its Dispatch would come back here.
    TNUXLocalizableForm::CMDialogChar(Message);
}
