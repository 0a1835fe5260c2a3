#include "editor/ReducedMotion.h"

#include "editor/RememberedChoice.h"

std::atomic<int> reducedMotionGeneration { 0 };

namespace
{
RememberedChoice& choice()
{
    static RememberedChoice remembered ("reducedMotion");
    return remembered;
}
} // namespace

bool reducedMotion()
{
    return choice().isChosen();
}

void chooseReducedMotion (bool reduced)
{
    choice().choose (reduced);
    reducedMotionGeneration.fetch_add (1);
}
