#pragma once

#include <juce_core/juce_core.h>

#include <fstream>
#include <set>
#include <string>

namespace test
{
// This process's threads, by their kernel ids.
inline std::set<int> threadIds()
{
    std::set<int> ids;
    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc/self/task"), false, "*",
                                                            juce::File::findDirectories))
        ids.insert (entry.getFile().getFileName().getIntValue());
    return ids;
}

// How often a thread has been switched in and out since it started, as the kernel counts it.
inline long long contextSwitches (int threadId)
{
    std::ifstream status ("/proc/self/task/" + std::to_string (threadId) + "/status");
    long long total = 0;
    std::string line;
    while (std::getline (status, line))
        if (line.rfind ("voluntary_ctxt_switches:", 0) == 0 || line.rfind ("nonvoluntary_ctxt_switches:", 0) == 0)
            total += std::stoll (line.substr (line.find (':') + 1));
    return total;
}

inline long long contextSwitches (const std::set<int>& threads)
{
    long long total = 0;
    for (const auto id : threads)
        total += contextSwitches (id);
    return total;
}
} // namespace test
