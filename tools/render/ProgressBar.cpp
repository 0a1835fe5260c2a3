#include "tools/render/ProgressBar.h"

#include <cstdio>

#ifdef _WIN32
 #include <io.h>
 #define VEXOTUNE_STDERR_IS_TERMINAL (_isatty (_fileno (stderr)) != 0)
#else
 #include <unistd.h>
 #define VEXOTUNE_STDERR_IS_TERMINAL (isatty (fileno (stderr)) != 0)
#endif

// Drawn only for a person watching: a pipe or a log file gets no bar at all.
ProgressBar::ProgressBar (bool shouldShow)
    : enabled (shouldShow && VEXOTUNE_STDERR_IS_TERMINAL)
{
}

ProgressBar::~ProgressBar()
{
    finish();
}

void ProgressBar::update (int64_t done, int64_t total)
{
    if (! enabled || total <= 0)
        return;

    const auto percent = (int) (done * 100 / total);
    if (percent == shownPercent)
        return;

    shownPercent = percent;
    constexpr int width = 40;
    const int filled = percent * width / 100;
    std::fprintf (stderr, "\r[%.*s%.*s] %3d%%", filled, "########################################",
                  width - filled, "........................................", percent);
    std::fflush (stderr);
}

void ProgressBar::finish()
{
    if (enabled && shownPercent >= 0)
        std::fprintf (stderr, "\n");
    shownPercent = -1;
    enabled = false;
}
