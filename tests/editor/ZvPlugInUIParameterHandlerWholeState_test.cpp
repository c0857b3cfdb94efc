/*
 * Records what an editor is told when the plug-in reports a whole state, once from the message
 * thread and once from another thread. The handler passes the first on at once and keeps the
 * second until deliverPending runs.
 */
#include "tests/editor/EditorTestSupport.h"

#include "editor/ZvPlugInUIParameterHandler.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace zveditortest;

namespace
{
// Keeps indices and counts but no values, since these checks are about which notices come and in
// what order.
class NoticeEditor : public juce::Component, public NullPlugInUI
{
public:
    std::vector<std::string> calls;
    void ParameterChanged(int index, double) override { calls.push_back("one " + std::to_string(index)); }
    void ParametersChanged(int count, const std::int32_t*, const double*) override
    {
        calls.push_back("batch " + std::to_string(count));
    }
};
}

// A whole state is followed by the all-parameters notice (-1), on the message thread at once and from
// another thread after the tick's batch; single values are not.
TEST(ZvPlugInUIParameterHandler, AWholeStateEndsWithTheAllParametersNotice)
{
    PlugInRig rig(2);
    NoticeEditor editor;
    ZvPlugInUIParameterHandler handler(rig.plugIn, &editor);
    const std::int32_t indices[] = {1, 2};
    const double values[] = {0.5, 0.25};

    // The last argument marks a whole state: 1 here, and 0 for the single change that follows.
    handler.parametersChanged(2, indices, values, 1);
    handler.parameterChanged(3, 0.5, 0);
    EXPECT_EQ(editor.calls, (std::vector<std::string>{"batch 2", "one -1", "one 3"}));

    editor.calls.clear();
    std::thread([&] {
        handler.parametersChanged(2, indices, values, 1);
        handler.parameterChanged(3, 0.5, 0);
    }).join();
    EXPECT_TRUE(handler.hasPending());
    handler.deliverPending();
    // The single change of index 3 joins indices 1 and 2 in one batch of 3, and the notice comes
    // after it, so the editor has the values before it is told that everything changed.
    EXPECT_EQ(editor.calls, (std::vector<std::string>{"batch 3", "one -1"}));
    EXPECT_FALSE(handler.hasPending());
}
