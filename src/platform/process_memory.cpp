#include "platform/process_memory.h"

#include <malloc.h>

#include <atomic>
#include <thread>

namespace {
// Two arenas: the UI thread and the engine's decoder threads seldom wait on one another's
// lock, and memory no longer grows with the number of threads that ever ran.
constexpr int kMallocArenas = 2;
} // namespace

void limitMallocArenas()
{
    mallopt(M_ARENA_MAX, kMallocArenas);
}

void releaseFreedMemory()
{
    // One walk at a time is enough: a second would find nothing more to hand back.
    static std::atomic<bool> running{false};
    if (running.exchange(true))
        return;
    std::thread([] {
        malloc_trim(0);
        running = false;
    }).detach();
}
