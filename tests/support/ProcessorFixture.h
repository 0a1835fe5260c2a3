#pragma once

#include "engine/VexotuneProcessor.h"
#include "tests/support/MessageThread.h"

#include <gtest/gtest.h>

#include <memory>

namespace test
{
// A processor made and destroyed on the message thread, as a host's wrapper does; the test
// thread plays the audio thread.
class ProcessorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        onMessageThread ([this] { processor = std::make_unique<VexotuneProcessor>(); });
    }

    void TearDown() override
    {
        onMessageThread ([this] { processor.reset(); });
    }

    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        auto* found = processor->parameters.getParameter (id);
        if (found == nullptr)
            throw std::runtime_error ("no parameter " + id.toStdString());
        return *found;
    }

    // Sets a plain value the way a host does.
    void setPlain (const juce::String& id, float value)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (value));
    }

    std::unique_ptr<VexotuneProcessor> processor;
};
} // namespace test
