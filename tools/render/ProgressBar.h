#pragma once

#include <cstdint>

// A one-line progress bar on stderr when stderr is a terminal, redrawn only when the shown
// percentage changes.
class ProgressBar
{
public:
    explicit ProgressBar (bool shouldShow);
    ~ProgressBar();

    void update (int64_t done, int64_t total);
    void finish();

private:
    bool enabled;
    int shownPercent = -1;
};
