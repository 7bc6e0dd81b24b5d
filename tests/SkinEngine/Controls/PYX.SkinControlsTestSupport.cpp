/*
 * Gives tests of skin controls a layout to place controls in, hand-fed data and a clock that moves
 * only when told to. SetUp installs the clock and starts the units before it builds the layout and
 * the data source; TearDown undoes this in reverse. A test places controls, feeds them through the
 * source, steps time with Advance, then paints with PaintRoot and reads the result with Pixel. The
 * values live in the source and its services read them there on request, so a change shows at the
 * next read. The save helpers turn a control into XML text through a schema, and the round trip
 * loads such text back.
 */
#include "tests/SkinEngine/Controls/PYX.SkinControlsTestSupport.h"

#include <atomic>

#include "NUX/Base/NUX.Classes.MessageWindow.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "platform/classes/Stream.h"
#include "platform/win/Windows.h"

namespace {
// Milliseconds that both clocks below read. Nothing sets it back between tests, so a test must
// count from the time it finds, not from the starting value.
std::atomic<UInt64> GSkinTestNow{5000000};
UInt64 SkinTestTimerClock() { return GSkinTestNow.load(); }
// Derived from the same counter as the timer clock, so one step moves timers and animations by the
// same span.
Int64 SkinTestAnimationClock() { return TimeToTickCount(Int64(GSkinTestNow.load())); }

class TSkinTestValueService : public TPYXBindingProviderCustomService,
                              public virtual IPYXBindingServiceDataInteger,
                              public virtual IPYXBindingServiceDataBoolean,
                              public virtual IPYXBindingServiceDataText {
    // Holds the pin name and no data: each request looks the pin up again in the owner's map, so a
    // service need not be told when its value is replaced.
    DECLARE_CLASS(TSkinTestValueService, TPYXBindingProviderCustomService)
public:
    TSkinTestValueService(TSkinTestSource* AOwner, const UnicodeString& APin)
        : TPYXBindingProviderCustomService(AOwner), FPin(APin)
    {
    }
    Integer DataGetAsInteger() override { return Value().first; }
    // Any nonzero integer counts as true: 0 gives false, 1 and -1 give true.
    bool DataGetAsBoolean() override { return Value().first != 0; }
    void DataGetAsText(UnicodeString& AText) override { AText = Value().second; }

private:
    // The index operator adds a pin that was not set yet, as 0 with empty text, so reading early
    // is no error. The cast relies on the constructor, which takes no other owner than a
    // TSkinTestSource.
    const std::pair<Integer, UnicodeString>& Value() { return static_cast<TSkinTestSource*>(FOwner)->Values[FPin]; }
    UnicodeString FPin;
};

class TSkinTestActionService : public TPYXBindingProviderCustomService, public virtual IPYXBindingServiceAction {
    DECLARE_CLASS(TSkinTestActionService, TPYXBindingProviderCustomService)
public:
    TSkinTestActionService(TObject* AOwner, std::function<void()> AAction)
        : TPYXBindingProviderCustomService(AOwner), FAction(std::move(AAction))
    {
    }
    // AAction must hold a function: calling an empty std::function throws std::bad_function_call.
    void Execute() override { FAction(); }

private:
    std::function<void()> FAction;
};
} // namespace

IMPLEMENT_CLASS(TSkinTestProviderOwner)
IMPLEMENT_CLASS(TSkinTestSource)
IMPLEMENT_CLASS(TSkinTestValueService, [](TClassBuilder<TSkinTestValueService>& c) {
    c.Implements<IPYXBindingServiceDataInteger>();
    c.Implements<IPYXBindingServiceDataBoolean>();
    c.Implements<IPYXBindingServiceDataText>();
})
IMPLEMENT_CLASS(TSkinTestActionService,
                [](TClassBuilder<TSkinTestActionService>& c) { c.Implements<IPYXBindingServiceAction>(); })

void FillFrameTexture(TPYXTexture* ATexture, Integer AFrames, TSize AFrameSize, const TRect& AContentOffsets)
{
    // All frames go side by side into one strip. Three frames of 10 by 20 make a bitmap of 30 by
    // 20; column 25 belongs to frame 25 / 10 = 2 and gets 0xFF300000.
    TBitmap frames;
    frames.SetPixelFormat(pf32bit);
    frames.SetSize(AFrameSize.cx * AFrames, AFrameSize.cy);
    for (Integer y = 0; y < AFrameSize.cy; ++y)
        for (Integer x = 0; x < AFrameSize.cx * AFrames; ++x)
            static_cast<uint32_t*>(frames.ScanLine(y))[x] = SkinTestFrameColor(x / AFrameSize.cx);
    ATexture->ImportFromImage(&frames, 96);
    // The imported image is one wide picture until these two settings divide it: a horizontal
    // strip of 30 pixels with 3 frames gives frames 10 pixels wide.
    ATexture->Image()->SetLayout(ilHorizontal);
    ATexture->Image()->SetFrameCount(AFrames);
    ATexture->Image()->SetContentOffsets(AContentOffsets);
}

// The owner made the provider itself and frees it here.
TSkinTestProviderOwner::~TSkinTestProviderOwner() { Free(Provider); }

void TSkinTestProviderOwner::AfterConstruction()
{
    TNUXComponent::AfterConstruction();
    // Until this line has run Provider is null, so services can be registered only on an owner
    // whose construction is finished.
    Provider = New<TPYXBindingProvider>(this);
}

HRESULT TSkinTestProviderOwner::QueryInterface(const TGUID& AIID, void** AObj)
{
    // Whoever asks the owner for the binding provider gets the inner object's interface. The null
    // check covers requests that arrive during construction, which then go to the base class like
    // those for other interfaces.
    if (AIID == IPYXBindingProvider::IID && Provider)
        return Provider->QueryInterface(AIID, AObj);
    return TNUXComponent::QueryInterface(AIID, AObj);
}

void TSkinTestSource::AddValue(const UnicodeString& APin)
{
    // Registers the pin without a value; until SetValue is called it reads as 0, false and empty
    // text.
    Provider->RegisterService(APin, New<TSkinTestValueService>(this, APin));
}

void TSkinTestSource::AddAction(const UnicodeString& APin, std::function<void()> AAction)
{
    Provider->RegisterService(APin, New<TSkinTestActionService>(this, std::move(AAction)));
}

void TSkinTestSource::SetValue(const UnicodeString& APin, Integer AValue, const UnicodeString& AText)
{
    // Stored before the notification, so that a listener reading the pin from its handler gets the
    // new value and not the old one.
    Values[APin] = {AValue, AText};
    Provider->NotifyPinChanged(APin);
}

void PYXSkinControlsTest::SetUp()
{
    // Both clocks are in place before the units start, so no timer or animation begins on real
    // time and then jumps to the test's.
    SetTimerClock(&SkinTestTimerClock);
    SetAnimationClock(&SkinTestAnimationClock);
    StartUnits({&NUXObjectLinksUnit, &NUXClassesMessageWindowUnit, &NUXClassesTimerUnit, &NUXUIAnimationUnit,
                &NUXUIResourcesUnit, &PYXGraphicsUnit, &PYXBindingUnit, &PYXLayoutUnit, &PYXControlsUnit,
                &PYXLayoutContainerUnit});
    Root = New<TPYXLayout>(nullptr);
    Container = New<TPYXLayoutContainer>(nullptr);
    Container->SetName(u"Main");
    Container->SetAlignment(laClient);
    Container->SetParent(Root);
    // The container fills the root through its client alignment, so this size is also the room the
    // placed controls have.
    Root->Resize(TRect{0, 0, 200, 100});
    Source = New<TSkinTestSource>(nullptr);
    // Pixel reads rows as 32-bit values and depends on this format.
    Picture.SetPixelFormat(pf32bit);
}

void PYXSkinControlsTest::TearDown()
{
    // The layout goes before the source, so that controls bound to its services are gone when the
    // services are. The units stop after both, and the clocks stay installed until the units no
    // longer run.
    Free(Root);
    Free(Source);
    StopUnits();
    SetAnimationClock(nullptr);
    SetTimerClock(nullptr);
}

void PYXSkinControlsTest::PaintRoot()
{
    // Setting the size the picture already has would keep its old pixels; passing through zero
    // drops them, so nothing of an earlier painting shows through.
    Picture.SetSize(0, 0);
    Picture.SetSize(Root->Width(), Root->Height());
    Root->Paint(Picture.Canvas());
}

TAlphaColor PYXSkinControlsTest::Pixel(Integer X, Integer Y) const
{
    // Alpha is in the top byte. X and Y are not checked and must lie within the size last painted.
    return static_cast<const uint32_t*>(Picture.ScanLine(Y))[X];
}

void PYXSkinControlsTest::Advance(UInt64 AMilliseconds)
{
    // Time moves in one jump before any message runs: Advance(1000) shows a handler the end time
    // and not the steps between. A test that needs those calls it several times.
    GSkinTestNow += AMilliseconds;
    MSG msg;
    // Window 0 takes the messages of all this thread's windows. The loop runs until the queue is
    // empty, so messages posted by the handlers are dispatched too.
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
        DispatchMessage(&msg);
}

std::string PYXSkinControlsTest::SaveControl(TPYXControl* AControl, TPYXSchema* ASchema)
{
    TNUXXMLDocument document;
    AControl->SchemaSave(document.Add("control"), ASchema);
    TMemoryStream stream;
    document.SaveToStream(&stream);
    // The length is passed because the stream's bytes do not end in a zero.
    return std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
}

std::string PYXSkinControlsTest::SaveControl(TPYXControl* AControl)
{
    // The skin serves just as a place for resources during the save. Image files the control
    // writes there go away with it, and the XML alone is returned.
    TPYXSkin* skin = New<TPYXSkin>();
    TPYXSchema schema(skin->Resources());
    std::string saved = SaveControl(AControl, &schema);
    Free(skin);
    return saved;
}

std::string PYXSkinControlsTest::RoundTripControl(const std::string& AXml)
{
    // Both passes share one skin, so image files written by the first save are there for the
    // second load.
    TPYXSkin* skin = New<TPYXSkin>();
    TPYXSchema schema(skin->Resources());
    auto load = [&](const std::string& AText) {
        TNUXXMLDocument document;
        document.LoadFromString(AText);
        TClass cls = nullptr;
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this
        // lambda returns a string. An unknown class therefore fails the test and yields empty
        // text.
        EXPECT_TRUE(SchemaClassFromNode(document.Nodes(0), cls, TPYXControl::StaticClass())) << AText;
        if (!cls)
            return std::string();
        auto* control = static_cast<TPYXControl*>(CreateObject(cls));
        // The name is an attribute of the control's node, read here and set before the properties
        // load.
        control->SetName(document.Nodes(0)->Attributes()->GetValue("name"));
        control->SchemaLoad(document.Nodes(0), &schema);
        std::string saved = SaveControl(control, &schema);
        Free(control);
        return saved;
    };
    const std::string first = load(AXml);
    // Compared with the first save and not with AXml, which may spell out things a save leaves
    // out, such as a property at its default.
    EXPECT_EQ(load(first), first);
    Free(skin);
    return first;
}
