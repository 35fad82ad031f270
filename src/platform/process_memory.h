#pragma once

/// glibc's allocator gives every thread that allocates an arena of its own, up to eight per
/// core, and keeps the pages of an arena once its thread has gone. The media engine starts
/// and ends several short-lived threads for every file, so over a long run those arenas hold
/// tens of megabytes of freed memory. Call once at start, before any thread is started:
/// limits the arenas to a few, shared by every thread.
void limitMallocArenas();

/// Hands the pages the allocator holds free back to the system (malloc_trim): call when a
/// file has ended and its engine threads are gone. Done on a thread of its own and never
/// waited for: after a large list the walk over the heap takes tens of milliseconds and
/// more. A call while one is under way adds nothing.
void releaseFreedMemory();
