#include "tools/render/ProgressBar.h"

#include <cstdio>

#ifdef _WIN32
 #include <io.h>
 #define VEXOTUNE_STDERR_IS_TERMINAL (_isatty (_fileno (stderr)) != 0)
#else
 #include <unistd.h>
 #define VEXOTUNE_STDERR_IS_TERMINAL (isatty (fileno (stderr)) != 0)
#endif

ProgressBar::ProgressBar (bool shouldShow)
    : enabled (shouldShow),
      percentStep (VEXOTUNE_STDERR_IS_TERMINAL ? 1 : 10) // a log file gets ten lines, not a hundred redraws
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

    const auto percent = (int) (done * 100 / total) / percentStep * percentStep;
    if (percent == shownPercent)
        return;

    shownPercent = percent;
    constexpr int width = 40;
    const int filled = percent * width / 100;
    std::fprintf (stderr, percentStep == 1 ? "\r[%.*s%.*s] %3d%%" : "[%.*s%.*s] %3d%%\n", filled, "########################################",
                  width - filled, "........................................", percent);
    std::fflush (stderr);
}

void ProgressBar::finish()
{
    if (enabled && shownPercent >= 0 && percentStep == 1)
        std::fprintf (stderr, "\n");
    shownPercent = -1;
    enabled = false;
}
