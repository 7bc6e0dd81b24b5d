/*
 * Connects window controls to system drag and drop and carries files and text through global
 * memory blocks. A drop target attaches to the hook of its control, which takes over the control's
 * window procedure and registers the window with OLE. As a drag moves, the hook looks for the
 * target under the pointer, sends leave and enter on a change and passes the movement on; the drop
 * goes to the target chosen last. Targets read the dragged data through the hook, so it is there
 * during a drag alone. The hook holds its targets as plain pointers, so they must detach before
 * they die.
 */
#include "version3/Controls/NUX.DropTarget.h"

#include <algorithm>

#include "platform/ole/Clipboard.h"
#include "platform/os/WinErrors.h"
#include "platform/win/ClipboardFormats.h"
#include "version3/Bridge/Bridge.Desktop.h"
#include "version3/Controls/NUX.HintWindow.h"
#include "version3/NUX/NUX.FileUtils.h"
#include "version3/NUX/NUX.StringsUtils.h"

namespace v3 {

IMPLEMENT_CLASS(TNUXDropTarget, [](TClassBuilder<TNUXDropTarget>& c) {
    // The default declared here repeats the initialiser of FAllowReturnURLAsFiles; the two have to
    // change together.
    c.Property(u"AllowReturnURLAsFiles", &TNUXDropTarget::AllowReturnURLAsFiles,
               &TNUXDropTarget::SetAllowReturnURLAsFiles)
        .Default(true);
    c.Property(u"Target", &TNUXDropTarget::Target, &TNUXDropTarget::SetTarget);
    c.Property(u"OnDrop", &TNUXDropTarget::FOnDrop);
    c.Property(u"OnEnter", &TNUXDropTarget::FOnEnter);
    c.Property(u"OnLeave", &TNUXDropTarget::FOnLeave);
    c.Property(u"OnOver", &TNUXDropTarget::FOnOver);
    c.Property(u"OnScroll", &TNUXDropTarget::FOnScroll);
    c.Implements<INUXDropTarget>();
})
IMPLEMENT_CLASS(TNUXDropTargetHook, [](TClassBuilder<TNUXDropTargetHook>& c) { c.Implements<IDropTarget>(); })

const TUnit NUXDropTargetUnit{"v3.NUX.DropTarget", [] { OleInitialize(nullptr); }, [] { OleUninitialize(); }};

namespace {

FORMATETC GlobalFormat(Word AFormat)
{
    FORMATETC format;
    format.cfFormat = AFormat;
    return format;
}

// A null list counts as an empty one, because the loop condition tests the pointer before the
// count.
std::vector<UnicodeString> ToVector(const TNUXStringList* AList)
{
    std::vector<UnicodeString> items;
    for (Integer i = 0; AList && i < AList->Count(); ++i)
        items.push_back(AList->GetString(i));
    return items;
}

// A run of ASCII letters, then "://".
bool IsURL(const UnicodeString& AText)
{
    size_t i = 0;
    while (i < AText.size() && ((AText[i] >= u'a' && AText[i] <= u'z') || (AText[i] >= u'A' && AText[i] <= u'Z')))
        ++i;
    return i > 0 && AText.compare(i, 3, u"://") == 0;
}

} // namespace

// --- Blocks of global memory -----------------------------------------------------------------

HGLOBAL GlobalAllocText(const UnicodeString& AText)
{
    const TBytes bytes = StringToUnicodeText(AText);
    return GlobalAllocCopy(bytes.data(), bytes.size());
}

UnicodeString GetClipboardFormatNameText(Word AFormat)
{
    char16_t name[65] = {};
    const int length = GetClipboardFormatName(AFormat, name, 64);
    // The call gives 0 for a format without a registered name, predefined ones such as CF_TEXT
    // included, and the result is then empty.
    return UnicodeString(name, size_t(std::max(length, 0)));
}

DWORD SetClipboardHandle(Word AFormat, HANDLE AHandle)
{
    if (!OpenClipboard(0))
        return DWORD(GetLastError());
    EmptyClipboard();
    SetClipboardData(AFormat, AHandle);
    // Read before CloseClipboard, which may set an error of its own.
    const DWORD error = DWORD(GetLastError());
    CloseClipboard();
    return error;
}

HGLOBAL FilesToDropFiles(const TNUXStringList* AFiles)
{
    const TBytes block = MakeDropFiles(ToVector(AFiles));
    return GlobalAllocCopy(block.data(), block.size());
}

bool DropFilesToList(HGLOBAL AHandle, TNUXStringList* AFiles)
{
    std::vector<UnicodeString> files;
    // A block that cannot be parsed leaves AFiles untouched. Parsed names are appended to whatever
    // the list already holds.
    if (!ParseDropFiles(GlobalBytes(AHandle), files, DefaultCodePage))
        return false;
    for (const UnicodeString& file : files)
        AFiles->Add(file);
    return !files.empty();
}

UnicodeString DropFilesToText(HGLOBAL AHandle)
{
    TNUXStringList files;
    // The result is ignored: a block without readable names adds nothing, and the text comes out
    // empty.
    DropFilesToList(AHandle, &files);
    return files.GetAsText(u"\r\n", false);
}

UnicodeString GlobalToText(HGLOBAL AHandle, bool AWide)
{
    const TBytes bytes = GlobalBytes(AHandle);
    if (AWide)
        return UnicodeTextToString(bytes);
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Without a zero in the block, find gives npos and substr takes all of it.
    return AnsiToWideString(text.substr(0, text.find('\0')));
}

void CopyFilesToClipboard(const TNUXStringList* AFiles)
{
    const HGLOBAL block = FilesToDropFiles(AFiles);
    // A block the clipboard has accepted belongs to the system, so freeing it here is for the
    // error case alone.
    if (SetClipboardHandle(CF_HDROP, block) != 0)
        GlobalFree(block);
}

void CopyFileToClipboard(const UnicodeString& AFileName)
{
    if (!WideFileExists(AFileName))
        return;
    TNUXStringList files;
    files.Add(AFileName);
    CopyFilesToClipboard(&files);
}

// --- TNUXDropTarget ------------------------------------------------------------------------

// Not one with version 4's: no target config here, so entering and leaving tell no hook.

TNUXDropTarget::TNUXDropTarget(TComponent* AOwner) : TComponent(AOwner) {}

void TNUXDropTarget::BeforeDestruction()
{
    // The hook's list holds a plain pointer to this object, which has to go while the object is
    // still whole.
    SetTarget(nullptr);
    TComponent::BeforeDestruction();
}

void TNUXDropTarget::SetTarget(TWinControl* AValue)
{
    // Detach needs the hook alive, so it comes before the reference is dropped. The second
    // callback reads FTarget, which must hold the new control by the time it runs.
    SetDropTargetControl(
        this, FTarget, AValue,
        [this] {
            TNUXDropTargetHookManager::Detach(FHook.Get(), this);
            FHook.Reset();
        },
        [this] { FHook = TNUXDropTargetHookManager::Attach(FTarget, this); });
}

void TNUXDropTarget::Notification(TComponent* AComponent, TOperation AOperation)
{
    TComponent::Notification(AComponent, AOperation);
    // The control is going away: letting go now also takes this target out of the hook's list.
    if (AOperation == opRemove && AComponent == FTarget)
        SetTarget(nullptr);
}

IDataObject* TNUXDropTarget::DataObject() const
{
    return FHook ? FHook->DataObject() : nullptr;
}

bool TNUXDropTarget::GetData(Word AFormat, STGMEDIUM& AMedium)
{
    IDataObject* data = DataObject();
    if (!data)
        return false;
    FORMATETC format = GlobalFormat(AFormat);
    // Emptied first, so that a failed call leaves no handle of an earlier use in the caller's
    // medium.
    AMedium = STGMEDIUM();
    return data->GetData(&format, &AMedium) == S_OK;
}

bool TNUXDropTarget::HasFormat(Word AFormat)
{
    IDataObject* data = DataObject();
    FORMATETC format = GlobalFormat(AFormat);
    return data && data->QueryGetData(&format) == S_OK;
}

// True means that the data came, even when the text in it is empty. The text is built before the
// medium is released, since the block goes with the medium.
bool TNUXDropTarget::GetDataAsText(Word AFormat, UnicodeString& AText)
{
    STGMEDIUM medium;
    if (!GetData(AFormat, medium))
        return false;
    if (AFormat == CF_HDROP)
        AText = DropFilesToText(medium.hGlobal);
    else
        AText = GlobalToText(medium.hGlobal, AFormat == CF_UNICODETEXT);
    ReleaseStgMedium(&medium);
    return true;
}

bool TNUXDropTarget::GetText(UnicodeString& AText)
{
    // Unicode is asked for first, because 8-bit text can hold no more than its code page.
    return GetDataAsText(CF_UNICODETEXT, AText) || GetDataAsText(CF_TEXT, AText);
}

// Not one with version 4's: files come only as a drop list here, and a dropped text is one URL, not one a line.
bool TNUXDropTarget::GetFiles(TNUXStringList*& AFiles)
{
    // On every false return the caller has no list to free.
    AFiles = nullptr;
    STGMEDIUM medium;
    if (HasFormat(CF_HDROP)) {
        // Once a drop list is offered, failing to read it ends the search; the URL text below is
        // not tried instead.
        if (!GetData(CF_HDROP, medium))
            return false;
        auto* files = New<TNUXStringList>();
        const bool found = DropFilesToList(medium.hGlobal, files);
        ReleaseStgMedium(&medium);
        if (!found) {
            Free(files);
            return false;
        }
        AFiles = files;
        return true;
    }
    UnicodeString text;
    if (!FAllowReturnURLAsFiles || !GetText(text) || !IsURL(text))
        return false;
    AFiles = New<TNUXStringList>();
    AFiles->Add(text);
    return true;
}

void TNUXDropTarget::SetDataText(const UnicodeString& AFormatName, const UnicodeString& AText)
{
    IDataObject* data = DataObject();
    if (!data)
        return;
    // Registering the same name again gives the same number, so a reader that registers
    // AFormatName finds this data.
    FORMATETC format = GlobalFormat(Word(RegisterClipboardFormat(AFormatName.c_str())));
    STGMEDIUM medium;
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = GlobalAllocText(AText);
    // The false leaves the block with the caller, which is why it is freed on the next line.
    data->SetData(&format, &medium, false);
    GlobalFree(medium.hGlobal);
}

void TNUXDropTarget::GetTargetBounds(TRect& R)
{
    // Without a control the rectangle is empty, and PtInRect finds no point in it, so IsInTarget
    // answers false.
    R = FTarget ? FTarget->ClientRect() : TRect();
}

TPoint TNUXDropTarget::ScreenToClient(const TPoint& P)
{
    return FTarget ? FTarget->ScreenToClient(P) : P;
}

bool TNUXDropTarget::IsInTarget(const TPoint& P)
{
    TRect bounds;
    GetTargetBounds(bounds);
    return PtInRect(bounds, ScreenToClient(P));
}

void TNUXDropTarget::DoEnter()
{
    if (FOnEnter)
        FOnEnter(this);
}

void TNUXDropTarget::DoLeave()
{
    if (FOnLeave)
        FOnLeave(this);
}

void TNUXDropTarget::DoOver(TShiftState Shift, const TPoint& P, TNUXDropAction& Action, bool& Allow,
                            UnicodeString& Hint)
{
    const TPoint client = ScreenToClient(P);
    TRect bounds;
    GetTargetBounds(bounds);
    // Scrolling comes before OnOver, so the handler sees the content where the scroll has left it.
    // A speed of 0 means no scrolling.
    if (const Integer speed = GetVScrollSpeed(client, bounds))
        DoScroll(speed, client);
    if (FOnOver)
        FOnOver(this, Shift, client, Hint, Allow, Action);
}

void TNUXDropTarget::DoDrop(TShiftState Shift, const TPoint& P, TNUXDropAction Action)
{
    if (FOnDrop)
        FOnDrop(this, Shift, ScreenToClient(P), Action);
}

void TNUXDropTarget::DoScroll(Integer ASpeed, const TPoint& P)
{
    AutoScrollDropTarget(FOnScroll, this, FTarget, P, ASpeed);
}

// --- TNUXDropTargetHookManager ---------------------------------------------------------------

TComPtr<TNUXDropTargetHook> TNUXDropTargetHookManager::Attach(TWinControl* AControl, INUXDropTarget* ATarget)
{
    TComPtr<TNUXDropTargetHook> hook(Find(AControl));
    if (!hook) {
        hook = TComPtr<TNUXDropTargetHook>(New<TNUXDropTargetHook>(AControl));
        TControlHooks<TNUXDropTargetHook>::Add(AControl, hook.Get());
    }
    // The place in the list decides between overlapping targets: OverTarget searches from the end,
    // so the latest one attached wins.
    hook->FTargets.push_back(ATarget);
    return hook;
}

void TNUXDropTargetHookManager::Detach(TNUXDropTargetHook* AHook, INUXDropTarget* ATarget)
{
    if (!AHook)
        return;
    std::erase(AHook->FTargets, ATarget);
    // The target is forgotten without a Leave call, since it may be detaching in the middle of its
    // own destruction.
    if (AHook->FCurrentTarget == ATarget)
        AHook->FCurrentTarget = nullptr;
    if (!AHook->FTargets.empty())
        return;
    // The entry is found by FControl, which LetGoOfControl sets to null, so the removal has to
    // come first.
    TControlHooks<TNUXDropTargetHook>::Remove(AHook->FControl);
    AHook->LetGoOfControl();
}

// --- TNUXDropTargetHook ----------------------------------------------------------------------

TNUXDropTargetHook::TNUXDropTargetHook(TWinControl* AControl) : FControl(AControl)
{
    FPreviousWndProc = FControl->WindowProc();
    FControl->SetWindowProc([this](TMessage& AMessage) { WndProc(AMessage); });
    // A control without a window yet is registered by WndProc when WM_CREATE comes.
    if (FControl->HandleAllocated())
        RegisterDragDrop(FControl->WindowHandle(), this);
}

TNUXDropTargetHook::~TNUXDropTargetHook()
{
    LetGoOfControl();
    ShowDropHint({});
}

void TNUXDropTargetHook::LetGoOfControl()
{
    // Cleared first, so a second call, such as the destructor's after Detach, returns at once and
    // does not restore the window procedure twice.
    TWinControl* const control = std::exchange(FControl, nullptr);
    if (!control)
        return;
    ShowDropHint({});
    control->SetWindowProc(FPreviousWndProc);
    if (control->HandleAllocated())
        RevokeDragDrop(control->WindowHandle());
}

void TNUXDropTargetHook::WndProc(TMessage& AMessage)
{
    FPreviousWndProc(AMessage);
    if (AMessage.Msg == WM_CREATE)
        RegisterDragDrop(FControl->WindowHandle(), this);
    else if (AMessage.Msg == WM_DESTROY)
        RevokeDragDrop(FControl->WindowHandle());
}

void TNUXDropTargetHook::SetCurrentTarget(INUXDropTarget* AValue)
{
    if (AValue == FCurrentTarget)
        return;
    // The field is null while Leave runs, so a handler that detaches its target or comes back here
    // finds no stale pointer.
    if (INUXDropTarget* old = std::exchange(FCurrentTarget, nullptr))
        old->Leave();
    FCurrentTarget = AValue;
    if (FCurrentTarget)
        FCurrentTarget->Enter();
}

bool TNUXDropTargetHook::OverTarget(TShiftState AShift, const TPoint& P, TNUXDropAction& AAction, bool& AAllow,
                                    UnicodeString& AHint)
{
    INUXDropTarget* found = nullptr;
    for (auto it = FTargets.rbegin(); it != FTargets.rend() && !found; ++it)
        if ((*it)->IsInTarget(P))
            found = *it;
    SetCurrentTarget(found);
    // Tested again because an Enter handler may have detached the target, which clears the field;
    // an Over handler may do the same before the return below.
    if (FCurrentTarget)
        FCurrentTarget->Over(AShift, P, AAction, AAllow, AHint);
    return FCurrentTarget != nullptr;
}

bool TNUXDropTargetHook::DropOnTarget(TShiftState AShift, const TPoint& P, TNUXDropAction AAction)
{
    // No new search is made at the drop: it goes to the target the last movement settled on.
    if (!FCurrentTarget)
        return false;
    FCurrentTarget->Drop(AShift, P, AAction);
    return true;
}

void TNUXDropTargetHook::ShowDropHint(const UnicodeString& AText)
{
    if (AText.empty()) {
        FreeAndNil(FHintWindow);
        return;
    }
    if (!FHintWindow)
        FHintWindow = New<TNUXHintWindow>(nullptr);
    const TPoint cursor = MouseCursorPos();
    const TSize size = MouseCursorSize();
    // The hint is moved by the cursor's size so the pointer does not cover it: a 32 by 32 cursor
    // at (100, 200) puts it at (132, 232).
    FHintWindow->ShowFloatHintAt(AText, TPoint{cursor.X + size.cx, cursor.Y + size.cy});
}

} // namespace v3
