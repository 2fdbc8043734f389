#pragma once

#include <cstddef>

/** Counts heap allocations made by the calling thread while it is armed. Linking
    AllocationCounter.cpp replaces the global operator new and delete and the malloc family for
    the whole binary, so allocations inside JUCE, the standard library and dynamically loaded
    plug-ins are seen as well; other threads are never counted. */
namespace allocation
{
class ScopedCount
{
public:
    ScopedCount();
    ~ScopedCount();
    ScopedCount (const ScopedCount&) = delete;
    ScopedCount& operator= (const ScopedCount&) = delete;

    /** Allocations this thread has made since the scope began. */
    std::size_t count() const;

private:
    std::size_t before;
    bool wasArmed;
};
} // namespace allocation
