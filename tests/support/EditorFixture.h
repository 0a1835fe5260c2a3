#pragma once

#include "editor/Palette.h"
#include "editor/VexotuneEditor.h"
#include "tests/support/ProcessorFixture.h"

#include <memory>

namespace test
{
// A processor and its editor in the first theme, made and destroyed on the message thread. The
// editor is not in a window unless a test puts it in one.
class EditorTest : public ProcessorTest
{
protected:
    void SetUp() override
    {
        ProcessorTest::SetUp();
        onMessageThread ([this]
        {
            applyTheme (0);
            editor.reset (dynamic_cast<VexotuneEditor*> (processor->createEditor()));
        });
        ASSERT_NE (editor, nullptr);
    }

    void TearDown() override
    {
        onMessageThread ([this] { editor.reset(); });
        ProcessorTest::TearDown();
    }

    std::unique_ptr<VexotuneEditor> editor;
};
} // namespace test
