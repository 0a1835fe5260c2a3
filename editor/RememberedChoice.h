#pragma once

// A yes-or-no choice of the user's kept in the shared settings file: read from it once per
// process, written to it at once. Message thread.
class RememberedChoice
{
public:
    explicit RememberedChoice (const char* settingsKey) noexcept : key (settingsKey) {}

    bool isChosen();
    void choose (bool chosen);

private:
    const char* key;
    int value = -1; // -1 until read from the settings file
};
