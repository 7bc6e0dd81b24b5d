/*
 * Keeps the visualizations that extensions register with the core and hands them to the display.
 * RegisterExtension asks an extension for both kinds of interface, puts embedded ones behind
 * wrappers sorted by name, and keeps external ones in order of arrival. A wrapper reads its name
 * once and passes size, stop and click calls through the shared helpers, which work on its state.
 * The service is registered with the core from its constructor to its destructor.
 */
#include "version3/SkinEditor/ORVO.Visualization.Service.h"

#include <algorithm>
#include <exception>

#include "platform/os/Locale.h"
#include "version3/Bridge/Bridge.Core.h"

namespace v3 {

namespace {
constexpr char16_t SNoname[] = u"Noname";
} // namespace

IMPLEMENT_CLASS(TORVOEmbeddedVisualization)
IMPLEMENT_CLASS(TORVOServiceVisual, [](TClassBuilder<TORVOServiceVisual>& c) {
    c.Implements<IORVOServiceAttrExtendable>();
    c.Implements<IORVOServiceVisualizations>();
})

// --- TORVOEmbeddedVisualization -----------------------------------------------------

bool TORVOEmbeddedVisualization::GetMaxSize(Integer& AWidth, Integer& AHeight)
{
    return Succeeded(FExtension->GetMaxDisplaySize(AWidth, AHeight));
}

const UnicodeString& TORVOEmbeddedVisualization::GetName()
{
    if (FNameRead)
        return FName;
    // Set before the extension is asked, so one that raises is not asked again. The list is sorted
    // by these names, and a name that changed later would break its order.
    FNameRead = true;
    try {
        IORVOString* received = nullptr;
        const HRESULT answer = FExtension->GetName(&received);
        // Attach takes over the reference GetName handed out, so it is released on every path,
        // also when the call failed but still returned a string.
        TComPtr<IORVOString> name;
        name.Attach(received);
        if (!Succeeded(answer) || !name)
            FName = SNoname;
        else if (TComPtr<IORVOStringAdapter> adapter; Supports(name.Get(), adapter))
            FName = adapter->GetText();
        else if (const char16_t* data = name->GetData())
            FName.assign(data, size_t(std::max<Integer>(name->GetLength(), 0)));
    }
    catch (const std::exception&) {
        FName.clear();
    }
    return FName;
}

void TORVOEmbeddedVisualization::Resize(Integer AWidth, Integer AHeight)
{
    ResizeEmbeddedVisual(FState, *FExtension, AWidth, AHeight);
}

void TORVOEmbeddedVisualization::Stop()
{
    StopEmbeddedVisual(FState, *FExtension);
}

void TORVOEmbeddedVisualization::Draw(HDC DC, const TORVOVisualData& AData)
{
    if (FState.Ready)
        FExtension->Draw(DC, &AData);
}

void TORVOEmbeddedVisualization::Click(TMouseButton AButton, Single X, Single Y)
{
    ClickEmbeddedVisual(FState, *FExtension, AButton, X, Y);
}

// --- TORVOServiceVisual -------------------------------------------------------------

TORVOServiceVisual::TORVOServiceVisual() { CoreRegisterService(static_cast<IORVOServiceVisualizations*>(this)); }

TORVOServiceVisual::~TORVOServiceVisual() { CoreUnregisterService(static_cast<IORVOServiceVisualizations*>(this)); }

HRESULT TORVOServiceVisual::RegisterExtension(IUnknown* AExtension)
{
    TComPtr<IORVOExtensionCustomVisualization> external;
    if (Supports(AExtension, external))
        FExternal.push_back(external);
    TComPtr<IORVOExtensionEmbeddedVisualization> embedded;
    if (Supports(AExtension, embedded)) {
        // The list owns the wrapper. Sorting moves only the owning pointers, so a wrapper's
        // address stays valid for callers, while its index may change; equal names keep their
        // order of registration.
        FEmbedded.push_back(std::make_unique<TORVOEmbeddedVisualization>(embedded.Get()));
        std::stable_sort(FEmbedded.begin(), FEmbedded.end(),
                         [](const auto& a, const auto& b) { return AnsiCompareText(a->GetName(), b->GetName()) < 0; });
    }
    if (OnListChanged)
        OnListChanged(this);
    return S_OK;
}

HRESULT TORVOServiceVisual::UnregisterExtension(IUnknown* AExtension)
{
    TComPtr<IORVOExtensionCustomVisualization> external;
    if (Supports(AExtension, external))
        std::erase_if(FExternal, [&](const auto& item) { return item.Get() == external.Get(); });
    TComPtr<IORVOExtensionEmbeddedVisualization> embedded;
    // Runs from the end so that an erase does not shift entries still to be visited; an extension
    // registered twice loses both wrappers.
    if (Supports(AExtension, embedded))
        for (Integer i = Count() - 1; i >= 0; --i) {
            if (i >= Count() || FEmbedded[size_t(i)]->Extension() != embedded.Get())
                continue;
            if (OnRemove)
                OnRemove(FEmbedded[size_t(i)].get());
            FEmbedded.erase(FEmbedded.begin() + i);
        }
    if (OnListChanged)
        OnListChanged(this);
    return S_OK;
}

void TORVOServiceVisual::DrawExternalVisuals(const TORVOVisualData& AData)
{
    for (auto it = FExternal.rbegin(); it != FExternal.rend(); ++it)
        (*it)->Draw(&AData);
}

TORVOEmbeddedVisualization* TORVOServiceVisual::FindByName(const UnicodeString& AName)
{
    for (auto it = FEmbedded.rbegin(); it != FEmbedded.rend(); ++it)
        if (AnsiCompareText((*it)->GetName(), AName) == 0)
            return it->get();
    return nullptr;
}

Integer TORVOServiceVisual::IndexOf(TORVOEmbeddedVisualization* AVisual) const
{
    for (size_t i = 0; i < FEmbedded.size(); ++i)
        if (FEmbedded[i].get() == AVisual)
            return Integer(i);
    return -1;
}

TORVOEmbeddedVisualization* TORVOServiceVisual::Next(TORVOEmbeddedVisualization* ACurrent, bool AForward)
{
    if (Count() == 0)
        return nullptr;
    // Places are indexes plus one, and 0 means none. With three visuals, the one at index 1 is
    // place 2, and an answer of 3 gives index 2. A wrapper that is not in the list has index -1
    // and so counts as place 0, like nil.
    const Integer place = NextVisualPlace(Count(), ACurrent ? IndexOf(ACurrent) + 1 : 0, AForward);
    return place == 0 ? nullptr : FEmbedded[size_t(place - 1)].get();
}

} // namespace v3
