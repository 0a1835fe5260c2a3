#include "bench/EditorBenchClock.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace
{
// The whole of a /proc file (which reports a size of 0, so JUCE's file reading sees nothing).
std::string readProcFile (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}

// The pid of the X server for $DISPLAY (":N"), found once.
int findXServer()
{
    const juce::String display (std::getenv ("DISPLAY") != nullptr ? std::getenv ("DISPLAY") : "");
    const auto number = display.fromFirstOccurrenceOf (":", true, false).upToFirstOccurrenceOf (".", false, false);
    if (number.length() < 2)
        return -1;

    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
    {
        const auto folder = entry.getFile();
        const int pid = folder.getFileName().getIntValue();
        if (pid <= 0)
            continue;
        const auto name = juce::String (readProcFile (folder.getChildFile ("comm").getFullPathName().toStdString())).trim();
        if (name != "Xvfb" && name != "Xorg")
            continue;
        auto commandLine = readProcFile (folder.getChildFile ("cmdline").getFullPathName().toStdString());
        std::replace (commandLine.begin(), commandLine.end(), '\0', ' ');
        const auto arguments = juce::StringArray::fromTokens (juce::String (commandLine), false);
        if (arguments.contains (number))
            return pid;
    }
    return -1;
}
} // namespace

double xServerCpuSeconds()
{
    static const int pid = findXServer();
    if (pid <= 0)
        return -1.0;

    // /proc/PID/stat: fields 14 and 15 are utime and stime in clock ticks; the name (field 2) is
    // in parentheses and may hold spaces, so count from the closing one.
    const juce::String stat (readProcFile ("/proc/" + std::to_string (pid) + "/stat"));
    const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false), " ", "");
    if (fields.size() < 14)
        return -1.0;
    const double ticks = (double) sysconf (_SC_CLK_TCK);
    return (fields[11].getLargeIntValue() + fields[12].getLargeIntValue()) / ticks;
}
