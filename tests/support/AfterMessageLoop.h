#pragma once

#include <functional>
#include <vector>

namespace test
{
// Work for the message thread once its loop has stopped after the last test: nothing can be
// dispatched any more, so it may free what a pending callback might still have used.
inline std::vector<std::function<void()>>& afterMessageLoop()
{
    static std::vector<std::function<void()>> work;
    return work;
}

inline void runAfterMessageLoop()
{
    for (auto& work : afterMessageLoop())
        work();
    afterMessageLoop().clear();
}
} // namespace test
