/*
 * Keeps the embedded visualizations sorted by name and the external ones in order of registration.
 * One registered object may enter both lists, and the change is announced once at the end. Each
 * embedded one sits in a wrapper whose FState decides whether it may draw; resizing, stopping and
 * clicking go through helper functions that work on that state. Next steps through the embedded
 * list, while frame data goes to the external ones together.
 */
#include "Core/ORVO.Visualization.Service.h"

#include <algorithm>

#include "Core/ORVO.Core.Services.Adapters.h"
#include "Core/ORVO.Visualization.AlbumArt.h"
#include "NUX/Base/NUX.Utils.Strings.h"

IMPLEMENT_CLASS(TORVOEmbeddedVisualization)
IMPLEMENT_CLASS(TORVOServiceVisual, [](TClassBuilder<TORVOServiceVisual>& c) {
    c.Implements<IORVOServiceAttrExtendable>();
    c.Implements<IORVOServiceVisualizations>();
})

// --- Wrapper ------------------------------------------------------------------------

const UnicodeString& TORVOEmbeddedVisualization::Name()
{
    // Sorting and FindByName ask for names again and again, so the answer is kept, a failed one
    // included.
    if (!FNameCached) {
        TComPtr<IORVOString> name;
        IORVOString* p = nullptr;
        if (Succeeded(FIntf->GetName(&p))) {
            name.Attach(p);
            FName = IORVOStringToString(name.Get());
        } else
            FName = SORVOVisualizationNoname;
        FNameCached = true;
    }
    return FName;
}

bool TORVOEmbeddedVisualization::GetMaxSize(TSize& ASize)
{
    // The caller's size goes in as the starting value and is overwritten only on success.
    Integer w = ASize.cx, h = ASize.cy;
    if (Failed(FIntf->GetMaxDisplaySize(w, h)))
        return false;
    ASize = {w, h};
    return true;
}

void TORVOEmbeddedVisualization::Resize(Integer ANewWidth, Integer ANewHeight)
{
    ResizeEmbeddedVisual(FState, *FIntf, ANewWidth, ANewHeight);
}

void TORVOEmbeddedVisualization::Stop()
{
    StopEmbeddedVisual(FState, *FIntf);
}

void TORVOEmbeddedVisualization::Draw(HDC DC, const TORVOVisualData* AData)
{
    if (FState.Ready)
        FIntf->Draw(DC, AData);
}

void TORVOEmbeddedVisualization::Click(TMouseButton AButton, Single AX, Single AY)
{
    ClickEmbeddedVisual(FState, *FIntf, AButton, AX, AY);
}

// --- Service ------------------------------------------------------------------------

TORVOServiceVisual::TORVOServiceVisual()
{
    CoreInstance()->RegisterService(static_cast<IORVOServiceVisualizations*>(this));
}

void TORVOServiceVisual::AfterConstruction()
{
    TNUXUnknownObject::AfterConstruction();
    // The wrapper in the list and the dispatcher's hook keep it alive.
    TComPtr<TORVOAlbumArtVisualization> albumArt(New<TORVOAlbumArtVisualization>());
    RegisterExtension(static_cast<IORVOExtensionEmbeddedVisualization*>(albumArt.Get()));
}

TORVOServiceVisual::~TORVOServiceVisual()
{
    CoreInstance()->UnregisterService(static_cast<IORVOServiceVisualizations*>(this));
}

HRESULT TORVOServiceVisual::RegisterExtension(IUnknown* AExtension)
{
    TComPtr<IORVOExtensionCustomVisualization> external;
    if (Supports(AExtension, external))
        FExternalVisuals.push_back(external);
    TComPtr<IORVOExtensionEmbeddedVisualization> embedded;
    if (Supports(AExtension, embedded)) {
        FEmbeddedVisuals.push_back(std::make_unique<TORVOEmbeddedVisualization>(embedded.Get()));
        // Sorting moves only the owning pointers, so a wrapper that the host is showing stays
        // valid. Names that compare equal keep their order of registration.
        std::stable_sort(FEmbeddedVisuals.begin(), FEmbeddedVisuals.end(), [](const auto& a, const auto& b) {
            return WideCompare(a->Name(), b->Name(), true) < 0;
        });
    }
    if (OnListChange)
        OnListChange(this);
    return S_OK;
}

HRESULT TORVOServiceVisual::UnregisterExtension(IUnknown* AExtension)
{
    TComPtr<IORVOExtensionCustomVisualization> external;
    if (Supports(AExtension, external))
        if (auto it = std::find(FExternalVisuals.begin(), FExternalVisuals.end(), external);
            it != FExternalVisuals.end())
            FExternalVisuals.erase(it);
    TComPtr<IORVOExtensionEmbeddedVisualization> embedded;
    if (Supports(AExtension, embedded))
        for (Integer i = EmbeddedVisualCount() - 1; i >= 0; --i) {
            if (FEmbeddedVisuals[size_t(i)]->Intf() != embedded.Get())
                continue;
            // The wrapper still exists here, so the receiver can let go of its pointer before the
            // erase frees it.
            if (OnRemove)
                OnRemove(FEmbeddedVisuals[size_t(i)].get());
            FEmbeddedVisuals.erase(FEmbeddedVisuals.begin() + i);
        }
    if (OnListChange)
        OnListChange(this);
    return S_OK;
}

TORVOEmbeddedVisualization* TORVOServiceVisual::FindByName(const UnicodeString& AName)
{
    for (const auto& visual : FEmbeddedVisuals)
        if (WideCompare(visual->Name(), AName, true) == 0)
            return visual.get();
    return nullptr;
}

TORVOEmbeddedVisualization* TORVOServiceVisual::Next(TORVOEmbeddedVisualization* ACurrent, bool AForwardDirection)
{
    const Integer n = EmbeddedVisualCount();
    if (n == 0)
        return nullptr;
    // Place 0 stands for none and places 1 to n for the wrappers. With three of them and the
    // second current, p is 2; a q of 3 then returns index 2, and a q of 0 returns nullptr. A null
    // or unlisted ACurrent counts as none.
    Integer p = 0;
    for (Integer i = 0; i < n; ++i)
        if (FEmbeddedVisuals[size_t(i)].get() == ACurrent)
            p = i + 1;
    const Integer q = NextVisualPlace(n, p, AForwardDirection);
    return q == 0 ? nullptr : FEmbeddedVisuals[size_t(q - 1)].get();
}

void TORVOServiceVisual::DrawExternalVisuals(const TORVOVisualData* AData)
{
    // A Draw called here must not register or unregister external visualizations, since that would
    // invalidate the iterators.
    for (auto it = FExternalVisuals.rbegin(); it != FExternalVisuals.rend(); ++it)
        (*it)->Draw(AData);
}
