/*
 * Links skin objects to an optional design desktop and holds small helpers for sizes, rectangles,
 * names and painting. The TPYXDesignHelper calls read the global DesignDesktop each time, and
 * without one they do nothing or return nil or false. Notifications and messages also need the
 * desktop to support the matching interface, which DesktopAs queries.
 */
#include "SkinEngine/Base/PYX.Types.h"

#include "platform/gfx/DC.h"
#include "platform/vcl/Graphics.h"

IPYXDesignDesktop* DesignDesktop = nullptr;
IPYXErrorHandler* ErrorHandler = nullptr;
TPYXDebugMessageProc ScriptDebugMessageProc = nullptr;

void PYXDebugMessage(const UnicodeString& AText)
{
    if (ScriptDebugMessageProc)
        ScriptDebugMessageProc(AText);
}

EPYXInvalidOperation::EPYXInvalidOperation() : EPYXException(u"The operation is not available for this mode") {}

// A limit of 0 or less means no limit. The minimum is applied last and so wins over a smaller
// maximum: 70 with minimum 80 and maximum 60 first becomes 60, then 80.
Integer TPYXConstraints::Check(Integer AValue, Integer AMin, Integer AMax)
{
    Integer result = AValue < 0 ? 0 : AValue;
    if (AMax > 0 && result >= AMax)
        result = AMax;
    if (AMin > 0 && AMin >= result)
        result = AMin;
    return result;
}

namespace {
template <class I>
TComPtr<I> DesktopAs()
{
    TComPtr<I> result;
    if (DesignDesktop) {
        void* p = nullptr;
        // QueryInterface has already added a reference, so Attach takes it over without adding
        // another.
        if (DesignDesktop->QueryInterface(I::IID, &p) == S_OK)
            result.Attach(static_cast<I*>(p));
    }
    return result;
}

template <class F>
void Notify(F AOperation)
{
    if (auto notifications = DesktopAs<IPYXDesignDesktopNotifications>())
        AOperation(notifications.Get());
}
} // namespace

TWinControl* TPYXDesignHelper::ContainerGet()
{
    return DesignDesktop ? DesignDesktop->GetContainer() : nullptr;
}

void TPYXDesignHelper::ContainerRealign(TObject* AForm)
{
    if (DesignDesktop)
        DesignDesktop->RealignForm(AForm);
}

void TPYXDesignHelper::NotifyBoundsChanged(TObject* AObject)
{
    Notify([&](IPYXDesignDesktopNotifications* n) { n->NotifyBoundsChanged(AObject); });
}

void TPYXDesignHelper::NotifyNameChanged(TObject* AObject)
{
    Notify([&](IPYXDesignDesktopNotifications* n) { n->NotifyNameChanged(AObject); });
}

void TPYXDesignHelper::NotifyStructureChanged(TObject* AObject)
{
    Notify([&](IPYXDesignDesktopNotifications* n) { n->NotifyStructureChanged(AObject); });
}

void TPYXDesignHelper::NotifyVisibilityChanged(TObject* AObject)
{
    Notify([&](IPYXDesignDesktopNotifications* n) { n->NotifyVisibilityChanged(AObject); });
}

bool TPYXDesignHelper::ProcessMessage(TMessage& AMessage, TControl* ATarget)
{
    auto hook = DesktopAs<IPYXDesignDesktopHook>();
    return hook && hook->ProcessMessage(AMessage, ATarget);
}

// Keeps just which sides are nonzero, not their sizes: 5, 0, 3, 0 packs to 1 + 4 = 5, which
// UnpackRectFlags turns into 1, 0, 1, 0.
Byte PackRectFlags(const TRect& ARect)
{
    return Byte((ARect.Left != 0 ? 1 : 0) | (ARect.Top != 0 ? 2 : 0) | (ARect.Right != 0 ? 4 : 0) |
                (ARect.Bottom != 0 ? 8 : 0));
}

TRect UnpackRectFlags(Byte ABits)
{
    return Rect(ABits & 1, (ABits >> 1) & 1, (ABits >> 2) & 1, (ABits >> 3) & 1);
}

TPYXContentSizes CompareRectSizes(const TRect& A, const TRect& B)
{
    TPYXContentSizes result;
    if (A.Width() != B.Width())
        result.Include(csWidth);
    if (A.Height() != B.Height())
        result.Include(csHeight);
    return result;
}

UnicodeString GetComponentDisplayName(TComponent* AComponent)
{
    if (!AComponent)
        return u"<unassigned>";
    if (!AComponent->Name().empty())
        return UnicodeString(AComponent->Name());
    return u"<" + AComponent->ClassName() + u">";
}

void PaintSceneItem(TCanvas* ACanvas, TControl* AControl, IPYXSceneItem* AItem)
{
    // Holds the control's own interface until painting is over; an item passed in takes
    // precedence.
    TComPtr<IPYXSceneItem> own;
    if (!AItem && Supports(AControl, own))
        AItem = own.Get();
    if (!AItem)
        return;
    HDC dc = ACanvas->Handle();
    const int saved = SaveDC(dc);
    try {
        POINT origin;
        // Moving the window origin by minus Left and Top makes the item's 0, 0 land at the
        // control's position. RestoreDC undoes this on both paths, so later drawing isn't shifted.
        OffsetWindowOrgEx(dc, -AControl->Left(), -AControl->Top(), &origin);
        AItem->PaintTo(ACanvas);
    } catch (...) {
        RestoreDC(dc, saved);
        throw;
    }
    RestoreDC(dc, saved);
}
