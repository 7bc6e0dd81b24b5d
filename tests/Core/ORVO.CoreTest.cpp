/*
 * Runs a live core through its container duties: services, extensions, object factories, start and
 * stop procedures, the loaded announcement and paths. The test services and the free init and
 * finalize functions write into two file-level logs, Notices and Calls, and tests compare a log
 * with the expected sequence, so order counts as much as content. The fixture empties both logs
 * once the base SetUp has started the units. It leaves the core uninitialized, so a test that
 * needs Initialize calls it itself.
 */
#include <vector>

#include "Core/ORVO.Core.Services.Adapters.h"
#include "tests/Core/ORVO.CoreTestSupport.h"
#include "tests/support/TestErrors.h"

namespace {

struct IORVOTestService : virtual IUnknown {
    DECLARE_INTERFACE(IORVOTestService, IUnknown, "{6B1A3C55-2E84-4F7C-9D0B-1A2B3C4D5E60}")
    virtual int Name() = 0;
};
struct IORVOTestOther : virtual IUnknown {
    DECLARE_INTERFACE(IORVOTestOther, IUnknown, "{6B1A3C55-2E84-4F7C-9D0B-1A2B3C4D5E61}")
};

// Subject is a bare pointer without a reference, good only for comparing addresses; the object may
// be gone by the time the log is read.
struct TNotice {
    int Service;
    Integer Code;
    IUnknown* Subject;
    friend bool operator==(const TNotice&, const TNotice&) = default;
};
std::vector<TNotice> Notices;
// Shared by two kinds of writer: services add their name when an extension is registered and its
// negative when one is unregistered, and the init and finalize functions do the same with their
// own numbers. Names must be nonzero for the sign to tell.
std::vector<int> Calls;

// A service that answers the test interface, takes notifications and
// extensions (logging them), and may raise while registering one.
class TTestService : public TComObject<IORVOTestService, IORVOTestOther, IORVOCoreSystemNotification,
                                       IORVOServiceAttrExtendable> {
public:
    explicit TTestService(int name, bool failRegister = false) : FName(name), FFailRegister(failRegister) {}
    int Name() override { return FName; }
    void SystemNotification(Integer ACode, IUnknown* ASubject) override { Notices.push_back({FName, ACode, ASubject}); }
    HRESULT RegisterExtension(IUnknown* AExtension) override
    {
        // Thrown before the log entry, so a refusal leaves no trace in Calls; the core turns it
        // into E_UNEXPECTED.
        if (FFailRegister)
            throw Exception(u"refused");
        Calls.push_back(FName);
        return E_FAIL; // the core answers S_OK whatever the service says
    }
    HRESULT UnregisterExtension(IUnknown* AExtension) override
    {
        Calls.push_back(-FName);
        return S_OK;
    }

private:
    int FName;
    bool FFailRegister;
};

// A plain service: no notifications, no extensions.
class TPlainService : public TComObject<IORVOTestService> {
public:
    int Name() override { return 0; }
};

class ORVOCoreContainerTest : public TORVOCoreTest {
protected:
    void SetUp() override
    {
        TORVOCoreTest::SetUp();
        // Emptied at the start because services still registered when the previous test ended can
        // log while its TearDown stops the core.
        Notices.clear();
        Calls.clear();
    }
    static TORVOCore* Core() { return CoreInstance(); }
    static int ServiceName()
    {
        TComPtr<IORVOTestService> service;
        void* p = nullptr;
        if (Failed(Core()->QueryInterface(IORVOTestService::IID, &p)))
            return -1;
        // The query hands over a counted reference; Attach adopts it without adding another, so it
        // is released once.
        service.Attach(static_cast<IORVOTestService*>(p));
        return service->Name();
    }
};

TEST_F(ORVOCoreContainerTest, QueriesAnswerTheFirstRegisteredServiceAndDuplicatesCount)
{
    auto a = MakeCom<TTestService>(1), b = MakeCom<TTestService>(2);
    EXPECT_EQ(ServiceName(), -1);
    EXPECT_EQ(Core()->RegisterService(a.Get()), S_OK);
    EXPECT_EQ(Core()->RegisterService(b.Get()), S_OK);
    EXPECT_EQ(Core()->RegisterService(a.Get()), S_OK);
    // The list now reads a, b, a. Removing a takes the first one and leaves b, a, so the answer
    // becomes 2; removing b leaves the last a, and a second removal of b finds nothing and gives
    // E_HANDLE.
    EXPECT_EQ(ServiceName(), 1);
    EXPECT_EQ(Core()->UnregisterService(a.Get()), S_OK);
    EXPECT_EQ(ServiceName(), 2) << "the first occurrence went";
    EXPECT_EQ(Core()->UnregisterService(b.Get()), S_OK);
    EXPECT_EQ(ServiceName(), 1) << "the second occurrence stays";
    EXPECT_EQ(Core()->UnregisterService(b.Get()), E_HANDLE);

    void* p = nullptr;
    EXPECT_EQ(Core()->QueryInterface(IORVOCore::IID, &p), S_OK);
    EXPECT_EQ(p, static_cast<IORVOCore*>(Core()));
}

TEST_F(ORVOCoreContainerTest, RegistrationsAreAnnouncedToEveryServiceIncludingTheNewOne)
{
    auto a = MakeCom<TTestService>(1), b = MakeCom<TTestService>(2);
    auto plain = MakeCom<TPlainService>();
    Core()->RegisterService(a.Get());
    Core()->RegisterService(plain.Get());
    Core()->RegisterService(b.Get());
    Core()->UnregisterService(a.Get());
    IUnknown* ua = static_cast<IORVOTestService*>(a.Get());
    IUnknown* ub = static_cast<IORVOTestService*>(b.Get());
    IUnknown* up = static_cast<IORVOTestService*>(plain.Get());
    // Code 1 marks a registration and 2 a removal. A new service is in the list before the
    // announcement, so it hears of itself; a removed one is out before it, so only b hears that a
    // left. The plain service takes no notices and appears just as a subject.
    EXPECT_EQ(Notices, (std::vector<TNotice>{{1, 1, ua}, {1, 1, up}, {1, 1, ub}, {2, 1, ub}, {2, 2, ua}}));
}

TEST_F(ORVOCoreContainerTest, ExtensionsGoToTheServiceFoundByAnyOfItsInterfaces)
{
    auto a = MakeCom<TTestService>(1), failing = MakeCom<TTestService>(2, true);
    auto plain = MakeCom<TPlainService>();
    auto extension = MakeCom<TPlainService>();
    EXPECT_EQ(Core()->RegisterExtension(IORVOTestOther::IID, extension.Get()), E_NOINTERFACE) << "no service yet";
    Core()->RegisterService(plain.Get());
    EXPECT_EQ(Core()->RegisterExtension(IORVOTestService::IID, extension.Get()), E_NOINTERFACE) << "not extendable";
    EXPECT_EQ(Core()->RegisterExtension(IORVOCore::IID, extension.Get()), E_NOINTERFACE) << "the core itself";
    Core()->RegisterService(a.Get());
    EXPECT_EQ(Core()->RegisterExtension(IORVOTestOther::IID, extension.Get()), S_OK);
    EXPECT_EQ(Calls, std::vector<int>{1});
    // a has to leave first, or the lookup by IORVOTestOther would stop at it and not reach the
    // failing service.
    Core()->UnregisterService(a.Get());
    Core()->RegisterService(failing.Get());
    EXPECT_EQ(Core()->RegisterExtension(IORVOTestOther::IID, extension.Get()), E_UNEXPECTED);
}

TEST_F(ORVOCoreContainerTest, UnregisteringAnExtensionTellsOncePerExtendableService)
{
    auto a = MakeCom<TTestService>(1), b = MakeCom<TTestService>(2), c = MakeCom<TTestService>(3);
    auto plain = MakeCom<TPlainService>();
    for (IUnknown* s : {static_cast<IUnknown*>(static_cast<IORVOTestService*>(a.Get())),
                        static_cast<IUnknown*>(static_cast<IORVOTestService*>(plain.Get())),
                        static_cast<IUnknown*>(static_cast<IORVOTestService*>(b.Get())),
                        static_cast<IUnknown*>(static_cast<IORVOTestService*>(c.Get()))})
        Core()->RegisterService(s);
    // Drops the notices of the four registrations. The call below reaches three extendable
    // services and announces each removal to the three that listen, 3 * 3 = 9.
    Notices.clear();
    auto extension = MakeCom<TPlainService>();
    IORVOCore* core = Core();
    EXPECT_EQ(core->UnregisterExtension(extension.Get()), S_OK) << "nobody held it";
    EXPECT_EQ(Calls, (std::vector<int>{-1, -2, -3}));
    EXPECT_EQ(Notices.size(), 9u) << "three notices to each of three services";
    // A service that takes no extensions gives E_HANDLE here, where RegisterExtension gives
    // E_NOINTERFACE.
    EXPECT_EQ(Core()->UnregisterExtension(static_cast<IUnknown*>(static_cast<IORVOTestService*>(plain.Get())),
                                          extension.Get()),
              E_HANDLE);
    EXPECT_EQ(Core()->UnregisterExtension(IORVOCore::IID, extension.Get()), E_HANDLE);
    EXPECT_EQ(Core()->UnregisterExtension(IORVOTestOther::IID, extension.Get()), S_OK);
}

TEST_F(ORVOCoreContainerTest, ObjectsComeFromTheirFactory)
{
    // A non-null start value shows that a failed CreateObject clears the output pointer.
    void* p = reinterpret_cast<void*>(1);
    EXPECT_EQ(Core()->CreateObject(IORVOTestService::IID, &p), E_NOINTERFACE);
    EXPECT_EQ(p, nullptr);
    int made = 0;
    // The closure refers to a local counter, so it must be replaced or removed before the test
    // ends. The result takes its own reference while the temporary from MakeCom still lives, which
    // is until the end of the return expression.
    Core()->RegisterObject(IORVOTestService::IID, [&] {
        ++made;
        return TComPtr<IUnknown>(static_cast<IORVOTestService*>(MakeCom<TTestService>(7).Get()));
    });
    EXPECT_EQ(Core()->CreateObject(IORVOTestService::IID, &p), S_OK);
    TComPtr<IORVOTestService> object;
    object.Attach(static_cast<IORVOTestService*>(p));
    EXPECT_EQ(object->Name(), 7);
    Core()->RegisterObject(IORVOTestService::IID, [] { return TComPtr<IUnknown>(); });
    EXPECT_EQ(Core()->CreateObject(IORVOTestService::IID, &p), E_NOINTERFACE) << "replaced by one that gives nil";
    Core()->UnregisterObject(IORVOTestService::IID);
    EXPECT_EQ(Core()->CreateObject(IORVOTestService::IID, &p), E_NOINTERFACE);
    EXPECT_EQ(made, 1);
}

void InitA() { Calls.push_back(1); }
void InitB() { Calls.push_back(2); }
void InitLate() { Calls.push_back(3); }
void FinA() { Calls.push_back(-1); }
void FinB() { Calls.push_back(-2); }
void FinLate() { Calls.push_back(-3); }
void FinDropped() { Calls.push_back(-9); }

TEST_F(ORVOCoreContainerTest, DependenciesRunAtInitializeAndInReverseAtFinalize)
{
    Core()->RegisterDependency(&InitA, &FinA);
    Core()->RegisterDependency(nullptr, &FinDropped);
    Core()->RegisterDependency(&InitB, &FinB);
    // The finalizer's address is the key for removal. Taken out before Initialize, this one never
    // runs, so -9 does not show up in Calls.
    Core()->UnregisterDependency(&FinDropped);
    EXPECT_EQ(Calls, std::vector<int>{}) << "queued before Initialize";
    Core()->Initialize();
    EXPECT_EQ(Calls, (std::vector<int>{1, 2}));
    // A repeated Initialize must not run the queue again; the next check would show 1 and 2 twice.
    Core()->Initialize();
    Core()->RegisterDependency(&InitLate, &FinLate);
    EXPECT_EQ(Calls, (std::vector<int>{1, 2, 3})) << "at once after Initialize";
    Core()->UnregisterDependency(&FinB);
    EXPECT_EQ(Calls, (std::vector<int>{1, 2, 3, -2})) << "runs when it leaves an initialized core";
    // FinB has run and left the queue, so the late entry and A remain, undone newest first: -3,
    // then -1.
    CoreFinalize();
    EXPECT_EQ(Calls, (std::vector<int>{1, 2, 3, -2, -3, -1}));
}

TEST_F(ORVOCoreContainerTest, LoadedIsAnnouncedOnceAndAnsweredByTheCore)
{
    EXPECT_EQ(ErrorOf<Exception>([] { Core()->Loaded(); }), u"Not initialized");
    Core()->Initialize();
    std::vector<std::pair<Cardinal, Integer>> events;
    auto hook = MakeCom<TTestHook>([&](Cardinal message, Integer param1, void* param2, HRESULT&) {
        // Message 8199 carries its value behind param2, so it is read through the pointer; for
        // other events param1 is logged.
        if (CoreIsEventMessage(message))
            events.push_back({message, message == 8199 ? *static_cast<Integer*>(param2) : param1});
    });
    Core()->Dispatcher()->Hook(hook.Get());
    EXPECT_EQ(CorePropertyGetInt32(4126, 7), 0);
    Core()->Loaded();
    Core()->Loaded();
    EXPECT_EQ(events, (std::vector<std::pair<Cardinal, Integer>>{{8199, -1}, {8210, 0}}));
    EXPECT_EQ(CorePropertyGetInt32(4126, 7), -1);
    EXPECT_EQ(CoreSendMessage(4126, 0, nullptr), S_OK) << "nothing written, still answered";
    Integer value = 0;
    EXPECT_EQ(CoreSendMessage(4126, 1, &value), E_NOTIMPL) << "read only";
    // The hook writes to the local events, so it must go before they do; TearDown stops the core
    // only later.
    Core()->Dispatcher()->Unhook(hook.Get());
}

TEST_F(ORVOCoreContainerTest, PathsNeedTheInitializedCore)
{
    IORVOString* path = nullptr;
    EXPECT_EQ(ErrorOf<Exception>([&] { Core()->GetPath(0, &path); }), u"CoreConfig is not initalized");
    Core()->Initialize();
    const UnicodeString root = Text(Profile()) + u"/";
    // These ids, 99 included, give the profile root. The string comes back counted and is released
    // before the next round overwrites the pointer.
    for (Integer id : {0, 7, 10, 99}) {
        ASSERT_EQ(Core()->GetPath(id, &path), S_OK);
        EXPECT_EQ(UnicodeString(path->GetData()), root) << id;
        path->_Release();
    }
    ASSERT_EQ(Core()->GetPath(2, &path), S_OK);
    EXPECT_EQ(UnicodeString(path->GetData()), Text(Program()) + u"/Langs/");
    path->_Release();
    EXPECT_FALSE(CoreMultiUserMode());
    void* p = nullptr;
    EXPECT_EQ(Core()->QueryInterface(IORVOServiceMessageDispatcher::IID, &p), S_OK) << "registered as a service";
    static_cast<IORVOServiceMessageDispatcher*>(p)->_Release();
}

} // namespace
