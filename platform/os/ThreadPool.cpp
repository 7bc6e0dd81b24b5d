#include "platform/os/ThreadPool.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

namespace {
constexpr int MaxThreadsPerLane = 512;
constexpr auto IdleRetirement = std::chrono::seconds(20);
constexpr int LaneNiceIncrement[] = {19, 0, 0};

struct TWorkItem {
    LPTHREAD_START_ROUTINE Routine;
    void* Context;
    UInt64 Id;
};

struct TLane {
    std::deque<TWorkItem> Items;
    int Threads = 0; // running, idle, or about to start
    int Idle = 0;    // waiting for work and not yet handed any
    int Grants = 0;  // idle threads told to look for work
    std::condition_variable Wake;
};

class TPool {
public:
    TPool() : FSpawner([this] { SpawnLoop(); }) {}

    BOOL Queue(LPTHREAD_START_ROUTINE routine, void* context, int lane)
    {
        std::unique_lock lock(FLock);
        TLane& l = FLanes[lane];
        const UInt64 id = ++FLastId;
        l.Items.push_back({routine, context, id});
        if (l.Idle > 0) {
            --l.Idle;
            ++l.Grants;
            l.Wake.notify_one();
            return 1;
        }
        if (l.Threads >= MaxThreadsPerLane)
            return 1; // runs when a thread of the lane is free
        ++l.Threads;
        lock.unlock();
        if (Spawn(lane))
            return 1;
        lock.lock();
        --l.Threads;
        auto it = std::find_if(l.Items.begin(), l.Items.end(), [id](const TWorkItem& i) { return i.Id == id; });
        if (it == l.Items.end())
            return 1; // another thread took it meanwhile
        l.Items.erase(it);
        errno = EAGAIN;
        return 0;
    }

private:
    struct TSpawnRequest {
        int Lane;
        std::promise<bool> Done;
    };

    // Runs on the spawner thread, so every lane thread starts from the nice
    // value of the thread that made the pool.
    bool Spawn(int lane)
    {
        TSpawnRequest request{lane, {}};
        std::future<bool> done = request.Done.get_future();
        {
            std::lock_guard guard(FSpawnLock);
            FRequests.push_back(&request);
        }
        FSpawnWake.notify_one();
        return done.get();
    }

    void SpawnLoop()
    {
        for (;;) {
            TSpawnRequest* request;
            {
                std::unique_lock lock(FSpawnLock);
                FSpawnWake.wait(lock, [this] { return !FRequests.empty(); });
                request = FRequests.front();
                FRequests.pop_front();
            }
            try {
                std::thread([this, lane = request->Lane] { Work(lane); }).detach();
                request->Done.set_value(true);
            } catch (const std::system_error&) {
                request->Done.set_value(false);
            }
        }
    }

    void Work(int lane)
    {
        if (LaneNiceIncrement[lane] > 0) {
            const id_t self = id_t(gettid());
            setpriority(PRIO_PROCESS, self, std::min(19, getpriority(PRIO_PROCESS, self) + LaneNiceIncrement[lane]));
        }
        TLane& l = FLanes[lane];
        std::unique_lock lock(FLock);
        for (;;) {
            if (!l.Items.empty()) {
                TWorkItem item = l.Items.front();
                l.Items.pop_front();
                lock.unlock();
                item.Routine(item.Context);
                lock.lock();
                continue;
            }
            ++l.Idle;
            if (l.Wake.wait_for(lock, IdleRetirement, [&l] { return l.Grants > 0; })) {
                --l.Grants; // the granter took us off the idle count
                continue;
            }
            --l.Idle;
            --l.Threads;
            return;
        }
    }

    std::mutex FLock;
    TLane FLanes[3];
    UInt64 FLastId = 0;
    std::mutex FSpawnLock;
    std::condition_variable FSpawnWake;
    std::deque<TSpawnRequest*> FRequests;
    std::thread FSpawner; // last: starts once the rest is built
};

// Made on first use and never destroyed: its threads outlive static
// destruction at process exit.
TPool& Pool()
{
    static TPool* pool = new TPool;
    return *pool;
}
} // namespace

BOOL QueueUserWorkItem(LPTHREAD_START_ROUTINE routine, void* context, DWORD flags)
{
    return QueueUserWorkItem(routine, context, flags, TThreadLane::Normal);
}

BOOL QueueUserWorkItem(LPTHREAD_START_ROUTINE routine, void* context, DWORD, TThreadLane lane)
{
    if (!routine) {
        errno = EINVAL;
        return 0;
    }
    return Pool().Queue(routine, context, int(lane));
}
