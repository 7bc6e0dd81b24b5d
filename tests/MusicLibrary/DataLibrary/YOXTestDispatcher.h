#pragma once
// A task dispatcher that tests run step by step: while held, every task it
// starts waits at a gate until the test lets it through (or it is
// cancelled, so that a cancelling wait never hangs). Waits serve the main
// thread's calls, as every wait of the main thread does, and end on events,
// never on time.
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "NUX/Base/NUX.Threading.Pool.h"

class TYOXTestDispatcher : public TNUXTaskDispatcher {
public:
    TYOXTestDispatcher() : FState(std::make_shared<TState>()) {}

    void Hold()
    {
        std::lock_guard lock(FState->Lock);
        FState->Held = true;
    }
    // Opens the gate and waits until no task of this dispatcher runs.
    void WaitIdle()
    {
        {
            std::lock_guard lock(FState->Lock);
            FState->Held = false;
        }
        FState->Gate.notify_all();
        WaitUntil([this] { return FState->Live == 0; });
    }
    // Lets one held task through and waits until it has ended.
    void RunOne()
    {
        Integer ended;
        {
            std::lock_guard lock(FState->Lock);
            ended = FState->Ended;
            ++FState->Permits;
        }
        FState->Gate.notify_all();
        WaitUntil([&] { return FState->Ended > ended; });
    }
    // Tasks handed to the pool so far.
    Integer Started()
    {
        std::lock_guard lock(FState->Lock);
        return FState->Started;
    }
    // Plays a pool that takes no more work.
    std::atomic<bool> Refuse{false};

protected:
    bool QueueWorkItem(LPTHREAD_START_ROUTINE routine, void* context, TThreadLane lane) override
    {
        if (Refuse) {
            errno = EAGAIN;
            return false;
        }
        auto* item = new TItem{routine, static_cast<TNUXTask*>(context), FState};
        {
            std::lock_guard lock(FState->Lock);
            ++FState->Live;
            ++FState->Started;
        }
        if (TNUXTaskDispatcher::QueueWorkItem(&Run, item, lane))
            return true;
        delete item;
        Ended(*FState);
        return false;
    }

private:
    struct TState {
        std::mutex Lock;
        std::condition_variable Gate;
        TNUXEvent Changed{false, false}; // auto-reset: one task ended
        bool Held = false;
        Integer Permits = 0, Live = 0, Started = 0, Ended = 0;
    };
    struct TItem {
        LPTHREAD_START_ROUTINE Routine;
        TNUXTask* Task; // the dispatcher's context of its work item
        std::shared_ptr<TState> State;
    };

    // The item outlives the dispatcher's last touch of the task: only the
    // shared state is used after the routine.
    static DWORD Run(void* context)
    {
        std::unique_ptr<TItem> item(static_cast<TItem*>(context));
        TState& state = *item->State;
        {
            std::unique_lock lock(state.Lock);
            // Cancellation is a flag without a signal: looked at each ms.
            while (state.Held && state.Permits == 0 && !item->Task->Canceled())
                state.Gate.wait_for(lock, std::chrono::milliseconds(1));
            if (state.Held && state.Permits > 0 && !item->Task->Canceled())
                --state.Permits;
        }
        item->Routine(item->Task);
        Ended(state);
        return 0;
    }
    static void Ended(TState& state)
    {
        {
            std::lock_guard lock(state.Lock);
            --state.Live;
            ++state.Ended;
        }
        state.Changed.Signal();
    }
    template <class P>
    void WaitUntil(P done)
    {
        for (;;) {
            {
                std::lock_guard lock(FState->Lock);
                if (done())
                    return;
            }
            FState->Changed.WaitFor(INFINITE);
        }
    }

    std::shared_ptr<TState> FState;
};
