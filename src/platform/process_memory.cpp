#include "platform/process_memory.h"

#include <malloc.h>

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
    malloc_trim(0);
}
