/*
 * Connects one window to its Windows taskbar button: thumbnail buttons, progress, overlay icon,
 * custom previews and jump list tasks. TNUXAeroPeek replaces the window's procedure and waits for
 * the shell's message that the taskbar button exists; Initialize then pushes the state stored so
 * far. Until then the setters for buttons and progress only record values. Preview requests from
 * the window manager start a timer that keeps sending fresh bitmaps while the cursor is over the
 * taskbar's windows.
 */
#include "NUX/UI/NUX.UI.AeroPeek.h"

#include <algorithm>
#include <memory>

#include "NUX/Base/NUX.Utils.Common.h"
#include "platform/rtl/StringUtils.h"
#include "platform/win/Windows.h"

IMPLEMENT_CLASS(TNUXAeroPeekButton, [](TClassBuilder<TNUXAeroPeekButton>& c) {
    c.Property(u"Enabled", &TNUXAeroPeekButton::Enabled, &TNUXAeroPeekButton::SetEnabled).Default(true);
    c.Property(u"Hint", &TNUXAeroPeekButton::Hint, &TNUXAeroPeekButton::SetHint);
    c.Property(u"ImageIndex", &TNUXAeroPeekButton::ImageIndex, &TNUXAeroPeekButton::SetImageIndex);
})
IMPLEMENT_CLASS(TNUXAeroPeekButtons)
IMPLEMENT_CLASS(TNUXAeroPeekJumpToObjectListItem)
IMPLEMENT_CLASS(TNUXAeroPeekJumpToObjectList,
                [](TClassBuilder<TNUXAeroPeekJumpToObjectList>& c) { c.Implements<IObjectArray>(); })
IMPLEMENT_CLASS(TNUXAeroPeekJumpToList)
IMPLEMENT_CLASS(TNUXAeroPeek)

namespace {

// The shell registers this message by name, so its number is known only at run time. Zero means
// that the registration failed.
UINT GTaskbarButtonCreated = 0;

void InitializeAeroPeek()
{
    GTaskbarButtonCreated = RegisterWindowMessage(u"TaskbarButtonCreated");
}

// The title of a shell link.
constexpr PROPERTYKEY PKEY_Title{TGUID::FromText("{F29F85E0-4FF9-1068-AB91-08002B27B3D9}"), 2};

DWORD TaskBarProgressState(TNUXAeroPeekProgressState AState)
{
    switch (AState) {
    case appsPaused:
        return TBPF_PAUSED;
    case appsStopped:
        return TBPF_ERROR;
    default:
        return TBPF_NORMAL;
    }
}

// Windows of the taskbar that show thumbnails and previews.
bool IsTaskBarPreviewWindow(HWND AWnd)
{
    const UnicodeString name = GetWindowClassName(AWnd);
    for (const char16_t* cls : {u"TaskListThumbnailWnd", u"MSTaskListWClass", u"ToolbarWindow32"})
        if (SameText(name, cls))
            return true;
    return false;
}

// Failures of the window manager are of no consequence.
void SetWindowAttribute(HWND AWnd, DWORD AAttribute, bool AValue)
{
    const BOOL value = AValue ? 1 : 0;
    DwmSetWindowAttribute(AWnd, AAttribute, &value, sizeof(value));
}

void DrawIconCentered(HDC DC, const TRect& R, HICON AIcon)
{
    BITMAP info{};
    if (!GetObject(HGDIOBJ(AIcon), sizeof(info), &info))
        return;
    const Integer w = info.bmWidth, h = std::abs(info.bmHeight);
    HDC mem = CreateCompatibleDC(DC);
    HGDIOBJ old = SelectObject(mem, HGDIOBJ(AIcon));
    const Integer x = R.Left + (RectWidth(R) - w) / 2, y = R.Top + (RectHeight(R) - h) / 2;
    AlphaBlendDC(DC, mem, {x, y, x + w, y + h}, {0, 0, w, h}, 255, true);
    SelectObject(mem, old);
    DeleteDC(mem);
}

} // namespace

const TUnit NUXUIAeroPeekUnit = {"NUX.UI.AeroPeek", InitializeAeroPeek, nullptr};

// --- Buttons ---------------------------------------------------------------------

void TNUXAeroPeekButton::SetEnabled(bool AValue)
{
    if (AValue == FEnabled)
        return;
    FEnabled = AValue;
    // False reports a change of this item only. The collection's Update passes it on to the
    // taskbar, which may still change a button's look after the set of buttons is locked.
    Changed(false);
}

void TNUXAeroPeekButton::SetHint(const UnicodeString& AValue)
{
    if (AValue == FHint)
        return;
    FHint = AValue;
    Changed(false);
}

void TNUXAeroPeekButton::SetImageIndex(Integer AValue)
{
    if (AValue == FImageIndex)
        return;
    FImageIndex = AValue;
    Changed(false);
}

TNUXAeroPeekButtons::TNUXAeroPeekButtons(TNUXAeroPeek* AOwner)
    : TCollection(TNUXAeroPeekButton::StaticClass()), FOwner(AOwner)
{
}

// Windows lets thumbnail buttons be added only once for a taskbar button; later they can be
// updated but not added or removed. So changes to the set throw from the moment ThumbBarAddButtons
// succeeds until Initialize clears the flag. A collection without an owner is never locked.
void TNUXAeroPeekButtons::CheckUnlocked() const
{
    if (FOwner && FOwner->FTaskBarButtonsInitialized)
        throw EInvalidOperation(SAeroPeekButtonsLocked);
}

TNUXAeroPeekButton* TNUXAeroPeekButtons::Add(const UnicodeString& AHint, Integer AImageIndex)
{
    CheckUnlocked();
    // Groups the insertion and both property changes into one update, so that the taskbar does not
    // see a half-filled button.
    BeginUpdate();
    TNUXAeroPeekButton* button;
    try {
        button = static_cast<TNUXAeroPeekButton*>(inherited::Add());
        button->SetHint(AHint);
        button->SetImageIndex(AImageIndex);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
    return button;
}

void TNUXAeroPeekButtons::Clear()
{
    CheckUnlocked();
    inherited::Clear();
}

void TNUXAeroPeekButtons::Delete(Integer Index)
{
    CheckUnlocked();
    inherited::Delete(Index);
}

void TNUXAeroPeekButtons::Update(TCollectionItem*)
{
    if (FOwner)
        FOwner->UpdateTaskBarButtons();
}

// --- Jump list -------------------------------------------------------------------

void TNUXAeroPeekJumpToObjectList::AddItem(const UnicodeString& AFileName, const UnicodeString& AArguments,
                                           Integer AIconIndex, const UnicodeString& AIconFileName,
                                           const UnicodeString& ADisplayName)
{
    // Only the plain data is stored here; the shell link itself is made in GetAt when the shell
    // asks for the item.
    auto* item = New<TNUXAeroPeekJumpToObjectListItem>();
    item->FArguments = AArguments;
    item->FDisplayName = ADisplayName;
    item->FFileName = AFileName;
    item->FIconFileName = AIconFileName;
    item->FIconIndex = AIconIndex;
    FList.Add(item);
}

HRESULT TNUXAeroPeekJumpToObjectList::GetCount(UINT* ACount)
{
    if (!ACount)
        return E_POINTER;
    *ACount = UINT(FList.Count());
    return S_OK;
}

// Builds a new shell link on each call. The out pointer is cleared before anything can fail, and
// on success Detach hands the only reference to the caller.
HRESULT TNUXAeroPeekJumpToObjectList::GetAt(UINT AIndex, const TGUID&, void** AObject)
{
    if (!AObject)
        return E_POINTER;
    *AObject = nullptr;
    if (AIndex >= UINT(FList.Count()))
        return E_INVALIDARG;
    const TNUXAeroPeekJumpToObjectListItem* item = FList[Integer(AIndex)];
    void* p = nullptr;
    const HRESULT hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IShellLinkW::IID, &p);
    if (Failed(hr))
        return hr;
    TComPtr<IShellLinkW> link;
    link.Attach(static_cast<IShellLinkW*>(p));
    link->SetPath(item->FFileName.c_str());
    link->SetArguments(item->FArguments.c_str());
    link->SetIconLocation(item->FIconFileName.c_str(), item->FIconIndex);
    TComPtr<IPropertyStore> store;
    // A shell link has no setter for its display name; a jump list takes it from the title
    // property, which must be committed to take effect.
    if (Supports(link.Get(), store)) {
        store->SetValue(PKEY_Title, PROPVARIANT{VT_LPWSTR, item->FDisplayName.c_str()});
        store->Commit();
    }
    *AObject = link.Detach();
    return S_OK;
}

// If the COM object cannot be created FJumpList stays empty, and PostList does nothing.
TNUXAeroPeekJumpToList::TNUXAeroPeekJumpToList() : FList(New<TNUXAeroPeekJumpToObjectList>())
{
    void* p = nullptr;
    if (Succeeded(CoCreateInstance(CLSID_DestinationList, nullptr, CLSCTX_INPROC_SERVER, ICustomDestinationList::IID,
                                   &p)))
        FJumpList.Attach(static_cast<ICustomDestinationList*>(p));
}

TNUXAeroPeekJumpToList::~TNUXAeroPeekJumpToList()
{
    // The destination list is released before the object array that PostList gave it is freed.
    FJumpList.Reset();
    Free(FList);
}

void TNUXAeroPeekJumpToList::PostList()
{
    if (!FJumpList)
        return;
    try {
        UINT slots = 0;
        void* removed = nullptr;
        if (Succeeded(FJumpList->BeginList(&slots, IObjectArray::IID, &removed))) {
            // The shell returns the items the user has removed. They are not looked at, but the
            // reference has to be released.
            TComPtr<IObjectArray> removedItems;
            removedItems.Attach(static_cast<IObjectArray*>(removed));
            FJumpList->AddUserTasks(FList);
        }
    } catch (...) {
        FJumpList->CommitList();
        throw;
    }
    FJumpList->CommitList();
}

// --- TNUXAeroPeek ----------------------------------------------------------------

TNUXAeroPeek::TNUXAeroPeek(HWND AOwnerWindow)
    : FButtons(New<TNUXAeroPeekButtons>(this)), FImageList(New<TNUXImageList>(nullptr)),
      FJumpToList(New<TNUXAeroPeekJumpToList>()), FOwnerWindow(AOwnerWindow)
{
    FImageList->SetColorDepth(cd32Bit);
    // A change of the images resends the buttons, since the taskbar has to be given the image list
    // again.
    FImageList->OnChange = TNotifyEvent(this, &TNUXAeroPeek::ImageListChanged);
    void* p = nullptr;
    if (Succeeded(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, ITaskbarList3::IID, &p)))
        FTaskBarList.Attach(static_cast<ITaskbarList3*>(p));
}

// The window is hooked only when the object is complete, because messages may arrive through
// WindowProc from then on.
void TNUXAeroPeek::AfterConstruction()
{
    inherited::AfterConstruction();
    HookWindow();
}

// Unhooks while all members are still alive, so that no message reaches a partly destroyed object.
void TNUXAeroPeek::BeforeDestruction()
{
    UnhookWindow();
    inherited::BeforeDestruction();
}

TNUXAeroPeek::~TNUXAeroPeek()
{
    FreeAndNil(FLivePreviewTimer);
    // Freeing the collection may still call its Update or Clear. Without an owner these neither
    // reach this object nor throw because of locked buttons.
    FButtons->FOwner = nullptr;
    Free(FButtons);
    FImageList->OnChange = {};
    Free(FImageList);
    Free(FJumpToList);
}

bool TNUXAeroPeek::Available() const
{
    return FTaskBarList && IsWin7OrLater;
}

// Does nothing when the window is already hooked; a second pass would store our own procedure as
// the old one and WindowProc would call itself without end.
void TNUXAeroPeek::HookWindow()
{
    // A window that is not there has no procedure to take over.
    if (FWindowProcPtr || !IsWindow(FOwnerWindow))
        return;
    FWindowProcPtr = MakeObjectInstance([this](TMessage& m) { WindowProc(m); });
    FWindowProcOld = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(FOwnerWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FWindowProcPtr)));
    // Tells the window manager that this window supplies its own bitmaps; without it the two
    // WM_DWMSENDICONIC messages are not sent.
    if (Available())
        SetWindowAttribute(FOwnerWindow, DWMWA_HAS_ICONIC_BITMAP, true);
    UpdateForcedRepresentation();
}

void TNUXAeroPeek::UnhookWindow()
{
    if (!FWindowProcPtr)
        return;
    // The fields are cleared first, so a nested call returns at the top. The old procedure goes
    // back before the instance is freed, since the window must not be left pointing to freed code.
    const WNDPROC instance = FWindowProcPtr, old = FWindowProcOld;
    FWindowProcPtr = nullptr;
    FWindowProcOld = nullptr;
    if (Available())
        SetWindowAttribute(FOwnerWindow, DWMWA_HAS_ICONIC_BITMAP, false);
    if (IsWindow(FOwnerWindow))
        SetWindowLongPtr(FOwnerWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
    FreeObjectInstance(instance);
}

// By default the window manager asks for bitmaps only when it has no live picture, as for a
// minimized window. Forcing makes it use ours for a visible window too, which is wanted only with
// a draw handler or on request.
void TNUXAeroPeek::UpdateForcedRepresentation()
{
    if (!FWindowProcPtr || !Available())
        return;
    SetWindowAttribute(FOwnerWindow, DWMWA_FORCE_ICONIC_REPRESENTATION, FOnDrawPreview || FForceCustomPreview);
}

// Handles button clicks and preview requests itself and does not pass them on. Everything else
// goes to the old procedure first, and only then are the taskbar button's creation and the
// window's end acted upon.
void TNUXAeroPeek::WindowProc(TMessage& AMessage)
{
    switch (AMessage.Msg) {
    case WM_COMMAND:
        // The high word marks a thumbnail button click, and the low word is the iId set in
        // UpdateTaskBarButtons, which is the button's index.
        if (HIWORD(AMessage.WParam) == THBN_CLICKED) {
            DoButtonClick(LOWORD(AMessage.WParam));
            return;
        }
        break;
    case WM_DWMSENDICONICTHUMBNAIL:
        // The window manager sends the largest allowed thumbnail size, with the width in the high
        // word and the height in the low word.
        FThumbnailSize = {HIWORD(std::uintptr_t(AMessage.LParam)), LOWORD(std::uintptr_t(AMessage.LParam))};
        StartLivePreviewTimer();
        return;
    case WM_DWMSENDICONICLIVEPREVIEWBITMAP:
        StartLivePreviewTimer();
        return;
    }
    const HWND wnd = FOwnerWindow;
    AMessage.Result = CallWindowProc(FWindowProcOld, wnd, AMessage.Msg, AMessage.WParam, AMessage.LParam);
    // The test for zero keeps a failed registration from matching WM_NULL, whose number is 0.
    // WM_NCDESTROY is the last message a window gets, so the hook comes off only after the old
    // procedure has seen it.
    if (AMessage.Msg == GTaskbarButtonCreated && GTaskbarButtonCreated != 0)
        Initialize();
    else if (AMessage.Msg == WM_NCDESTROY)
        UnhookWindow();
}

void TNUXAeroPeek::DoButtonClick(Integer AButtonIndex)
{
    if (FOnButtonClick)
        FOnButtonClick(this, AButtonIndex);
}

// Runs each time the shell creates a taskbar button, which happens again when Explorer restarts. A
// new button has no thumbnail buttons, so both flags start from false. While FOnInitialize runs
// the collection is therefore unlocked, and the handler may change the set; its changes reach the
// taskbar in the calls that follow.
void TNUXAeroPeek::Initialize()
{
    FInitialized = false;
    FTaskBarButtonsInitialized = false;
    if (FOnInitialize)
        FOnInitialize(this);
    FInitialized = Available();
    if (FInitialized) {
        UpdateTaskBarProgress();
        UpdateTaskBarButtons();
        UpdatePreview();
    }
}

void TNUXAeroPeek::ImageListChanged(TObject*)
{
    UpdateTaskBarButtons();
}

void TNUXAeroPeek::UpdateTaskBarButtons()
{
    // Without buttons there is nothing to add. Once they have been added the updates must go on.
    if (FButtons->Count() == 0 && !FTaskBarButtonsInitialized)
        return;
    const Integer count = std::min(FButtons->Count(), AeroPeekMaxButtons);
    for (Integer i = 0; i < count; ++i) {
        const TNUXAeroPeekButton* button = FButtons->Items(i);
        THUMBBUTTON& b = FTaskBarButtons[i];
        b = THUMBBUTTON{};
        b.dwMask = THB_BITMAP | THB_TOOLTIP | THB_FLAGS;
        b.iId = UINT(i);
        b.iBitmap = UINT(button->ImageIndex());
        // Cuts a long hint to leave room for the terminating zero, which the cleared structure
        // already holds.
        const size_t tip = std::min(button->Hint().size(), std::size(b.szTip) - 1);
        std::copy_n(button->Hint().data(), tip, b.szTip);
        b.dwFlags = button->Enabled() ? THBF_ENABLED : THBF_DISABLED;
    }
    if (!FInitialized)
        return;
    FTaskBarList->ThumbBarSetImageList(FOwnerWindow, reinterpret_cast<HIMAGELIST>(FImageList));
    // The first success adds the buttons and locks the set; later calls update them. After a
    // failure the flag stays false, so the next change tries to add them again.
    if (FTaskBarButtonsInitialized)
        FTaskBarList->ThumbBarUpdateButtons(FOwnerWindow, UINT(count), FTaskBarButtons);
    else if (Succeeded(FTaskBarList->ThumbBarAddButtons(FOwnerWindow, UINT(count), FTaskBarButtons)))
        FTaskBarButtonsInitialized = true;
}

// Chooses between a progress bar, a button filled with the state's colour, and nothing. A position
// of 30 out of 120 fills a quarter of the button. With a total of 0 and a position above 0 the bar
// runs without end if that is allowed.
void TNUXAeroPeek::UpdateTaskBarProgress()
{
    if (!FInitialized)
        return;
    const bool someProgress = FProgress > 0 || FProgressTotal > 0;
    if (FShowProgress && someProgress) {
        DWORD state;
        if (FProgressTotal == 0 && FShowProgressCanBeIndeterminate)
            state = TBPF_INDETERMINATE;
        else if (FShowStatusAsColor)
            state = TaskBarProgressState(FProgressState);
        else
            state = FProgressTotal != 0 ? TBPF_NORMAL : TBPF_NOPROGRESS;
        FTaskBarList->SetProgressState(FOwnerWindow, state);
        // Setting a value would switch an indeterminate bar back to a normal one.
        if (state != TBPF_NOPROGRESS && state != TBPF_INDETERMINATE)
            FTaskBarList->SetProgressValue(FOwnerWindow, UInt64(FProgress), UInt64(FProgressTotal));
    } else if (FShowStatusAsColor && someProgress) {
        // 100 of 100 fills the whole button, so the colour alone shows the state.
        FTaskBarList->SetProgressState(FOwnerWindow, TaskBarProgressState(FProgressState));
        FTaskBarList->SetProgressValue(FOwnerWindow, 100, 100);
    } else {
        FTaskBarList->SetProgressState(FOwnerWindow, TBPF_NOPROGRESS);
    }
}

void TNUXAeroPeek::UpdateOverlay(HICON AIcon, const UnicodeString& AHint)
{
    if (Available())
        FTaskBarList->SetOverlayIcon(FOwnerWindow, AIcon, AHint.c_str());
}

// While the timer runs the taskbar is showing our bitmaps, so new ones are sent at once. Otherwise
// the cached ones are only dropped, and the window manager asks again when it needs them, which
// starts the timer.
void TNUXAeroPeek::UpdatePreview()
{
    if (!Available())
        return;
    if (FLivePreviewTimer) {
        SendThumbnail();
        SendLivePreview();
    } else {
        DwmInvalidateIconicBitmaps(FOwnerWindow);
    }
}

void TNUXAeroPeek::UpdateProgress(Int64 AProgress, Int64 AProgressTotal)
{
    if (AProgress == FProgress && AProgressTotal == FProgressTotal)
        return;
    FProgress = AProgress;
    FProgressTotal = AProgressTotal;
    UpdateTaskBarProgress();
}

// The timer is created before UpdatePreview, which therefore answers the request at once instead
// of invalidating the bitmaps.
void TNUXAeroPeek::StartLivePreviewTimer()
{
    if (!FLivePreviewTimer)
        FLivePreviewTimer = TNUXTimer::CreateEx(TNotifyEvent(this, &TNUXAeroPeek::LivePreviewTimerTick), 40);
    UpdatePreview();
}

// Sends both bitmaps again as long as the cursor is over a taskbar window. Once it has left, the
// timer is freed and the next request starts a new one.
void TNUXAeroPeek::LivePreviewTimerTick(TObject*)
{
    POINT cursor{};
    GetCursorPos(&cursor);
    if (IsTaskBarPreviewWindow(WindowFromPoint(cursor))) {
        SendThumbnail();
        SendLivePreview();
    } else {
        FreeAndNil(FLivePreviewTimer);
    }
}

void TNUXAeroPeek::SendThumbnail()
{
    TNUXBitmap bitmap(FThumbnailSize, pf32bit, true);
    DoDrawPreview(&bitmap);
    DwmSetIconicThumbnail(FOwnerWindow, bitmap.Handle(), 0);
}

// The frame flag asks the window manager to draw a window frame around the bitmap, which holds
// only the client area.
void TNUXAeroPeek::SendLivePreview()
{
    bool frame = false;
    const std::unique_ptr<TNUXBitmap, void (*)(TObject*)> capture(CaptureWindow(frame), &Free);
    DwmSetIconicLivePreviewBitmap(FOwnerWindow, capture->Handle(), nullptr, frame ? DWM_SIT_DISPLAYFRAME : 0);
}

// A draw handler replaces the default picture completely. Without one the captured window is
// scaled down to fit, and the bitmap takes the fitted size so that no unused border is sent.
void TNUXAeroPeek::DoDrawPreview(TNUXBitmap* ABitmap)
{
    if (FOnDrawPreview) {
        FOnDrawPreview(this, ABitmap);
        return;
    }
    bool frame = false;
    const std::unique_ptr<TNUXBitmap, void (*)(TObject*)> capture(CaptureWindow(frame), &Free);
    const TSize size = FitContentSize({ABitmap->Width(), ABitmap->Height()}, capture->Width(), capture->Height(),
                                      afmProportionalStretch);
    ABitmap->SetSize(size.cx, size.cy);
    if (ABitmap->Empty() || capture->Empty())
        return;
    HDC dc = ABitmap->Canvas()->Handle();
    SetStretchBltMode(dc, HALFTONE);
    StretchBlt(dc, 0, 0, size.cx, size.cy, capture->Canvas()->Handle(), 0, 0, capture->Width(), capture->Height(),
               SRCCOPY);
}

// Returns a new bitmap the size of the client area, or of the restored window when minimized. The
// caller owns it. It may be empty, which DoDrawPreview has to check before drawing.
TNUXBitmap* TNUXAeroPeek::CaptureWindow(bool& AFrame) const
{
    // A minimized window has no client area to print, so a framed placeholder with the window's
    // big icon stands in for it.
    if (IsIconic(FOwnerWindow)) {
        AFrame = false;
        WINDOWPLACEMENT placement;
        GetWindowPlacement(FOwnerWindow, &placement);
        const RECT& r = placement.rcNormalPosition;
        auto* bitmap = New<TNUXBitmap>(r.right - r.left, r.bottom - r.top, pf32bit, true);
        if (bitmap->Empty())
            return bitmap;
        FillFramedRect(bitmap->Canvas(), bitmap->ClientRect(), 4);
        bitmap->ChangeAlpha(100);
        if (const HICON icon = HICON(SendMessage(FOwnerWindow, WM_GETICON, ICON_BIG, 0)))
            DrawIconCentered(bitmap->Canvas()->Handle(), bitmap->ClientRect(), icon);
        return bitmap;
    }
    RECT client{}, window{};
    GetClientRect(FOwnerWindow, &client);
    GetWindowRect(FOwnerWindow, &window);
    POINT origin{0, 0};
    ClientToScreen(FOwnerWindow, &origin);
    auto* bitmap = New<TNUXBitmap>(client.right - client.left, client.bottom - client.top, pf32bit, true);
    if (!bitmap->Empty()) {
        // The window prints in window coordinates; its client area lands at 0, 0.
        HDC dc = bitmap->Canvas()->Handle();
        POINT oldOrigin;
        // With the window at 100, 100 and its client area at 108, 131 the origin becomes 8, 31, so
        // the title bar and borders fall outside the bitmap.
        SetWindowOrgEx(dc, origin.x - window.left, origin.y - window.top, &oldOrigin);
        SendMessage(FOwnerWindow, WM_PRINT, WPARAM(dc), PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN);
        SetWindowOrgEx(dc, oldOrigin.x, oldOrigin.y, nullptr);
    }
    // When client and window rectangles are equal the window draws its whole surface itself, and a
    // frame around the preview would be wrong.
    const bool sameRect = window.left == origin.x && window.top == origin.y &&
                          window.right - window.left == client.right && window.bottom - window.top == client.bottom;
    const LONG_PTR style = GetWindowLongPtr(FOwnerWindow, GWL_STYLE);
    const LONG_PTR exStyle = GetWindowLongPtr(FOwnerWindow, GWL_EXSTYLE);
    AFrame = !sameRect && (style & WS_BORDER) && !(exStyle & WS_EX_LAYERED);
    return bitmap;
}

// Goes through the setters, so a changed option shows on the taskbar at once. A missing key counts
// as true.
void TNUXAeroPeek::ConfigLoad(TNUXIniFile* AConfig, const UnicodeString& ASection)
{
    SetShowProgress(AConfig->ReadBool(ASection, u"ShowPlayingProgress", true));
    SetShowStatusAsColor(AConfig->ReadBool(ASection, u"ShowStatusAsColor", true));
}

void TNUXAeroPeek::ConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection)
{
    AConfig->WriteBool(ASection, u"ShowStatusAsColor", FShowStatusAsColor);
    AConfig->WriteBool(ASection, u"ShowPlayingProgress", FShowProgress);
}

void TNUXAeroPeek::SetForceCustomPreview(bool AValue)
{
    if (AValue == FForceCustomPreview)
        return;
    FForceCustomPreview = AValue;
    UpdateForcedRepresentation();
}

void TNUXAeroPeek::SetOnDrawPreview(const TNUXAeroPeekDrawPreviewEvent& AValue)
{
    if (AValue == FOnDrawPreview)
        return;
    FOnDrawPreview = AValue;
    // Setting or removing the handler changes whether our bitmaps are forced on a visible window.
    UpdateForcedRepresentation();
}

// The value is stored even before the taskbar button exists; UpdateTaskBarProgress then returns
// early and Initialize applies it later. The setters below work the same way.
void TNUXAeroPeek::SetProgressState(TNUXAeroPeekProgressState AValue)
{
    if (AValue == FProgressState)
        return;
    FProgressState = AValue;
    UpdateTaskBarProgress();
}

void TNUXAeroPeek::SetShowProgress(bool AValue)
{
    if (AValue == FShowProgress)
        return;
    FShowProgress = AValue;
    UpdateTaskBarProgress();
}

void TNUXAeroPeek::SetShowProgressCanBeIndeterminate(bool AValue)
{
    if (AValue == FShowProgressCanBeIndeterminate)
        return;
    FShowProgressCanBeIndeterminate = AValue;
    UpdateTaskBarProgress();
}

void TNUXAeroPeek::SetShowStatusAsColor(bool AValue)
{
    if (AValue == FShowStatusAsColor)
        return;
    FShowStatusAsColor = AValue;
    UpdateTaskBarProgress();
}
