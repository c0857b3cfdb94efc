/*
 * Checks which addresses count as web links and that clicking a label opens only such a link. The
 * address rule is tested on its own first, then through the label, whose opener is swapped for a
 * recorder so that no browser starts.
 */
#include "tests/widgets/WidgetTestSupport.h"

#include "presets/ZvPresetFileOperations.h"
#include "widgets/decoration/ZvDecorationWidgets.h"

#include <gtest/gtest.h>

#include <utility>

using namespace zvwidgettest;

TEST(WebAddresses, OnlyAbsoluteHttpsAddressesWithAHostOfPlainCharactersAreOpened)
{
    // The scheme may be in capitals and %20 is accepted, but a literal space, quotes, a backquote,
    // a dollar sign or a line break refuses the whole address, as does an empty host.
    const std::pair<const char*, bool> cases[] = {
        { "https://corvane.example/manual?page=2#top", true },
        { "HTTPS://corvane.example/b", true },
        { "https://corvane.example/a%20b", true },
        { "http://corvane.example/a%20b", false },
        { "https:///x", false },
        { "https://@/x", false },
        { "https://corvane.example/$x", false },
        { "https://corvane.example/a'b", false },
        { "https://", false },
        { "javascript:alert(1)", false },
        { "file:///etc/passwd", false },
        { "ftp://corvane.example/", false },
        { "https://corvane.example/$(touch /tmp/x)", false },
        { "https://corvane.example/\"quoted\"", false },
        { "https://corvane.example/a b", false },
        { "https://corvane.example/`id`", false },
        { "https://corvane.example/\n", false },
    };
    for (const auto& [address, expected] : cases)
        EXPECT_EQ(ZvPresetFileOperations::isOpenableWebAddress(address), expected) << address;
    EXPECT_FALSE(ZvPresetFileOperations::openWebAddress("javascript:alert(1)"));
}

TEST(LabelLink, AClickOpensAWebLinkAndNothingElse)
{
    ZvLabelWidget label;
    label.setBounds(0, 0, 80, 20);
    std::vector<juce::String> opened;
    auto saved = std::exchange(ZvLabelWidget::linkOpener(),
                               [&](const juce::URL& url) { opened.push_back(url.toString(true)); });

    label.SetURL("  https://corvane.example/manual  ");
    label.mouseDown(mouseAt(label, { 5, 5 }));
    // The refused address also replaces the earlier link; otherwise the second click would open
    // the manual again.
    label.SetURL("javascript:alert(1)");
    label.mouseDown(mouseAt(label, { 5, 5 }));

    // The opener is shared by all labels and the recorder refers to a local vector, so it is put
    // back before ASSERT_EQ, which leaves the test on failure.
    ZvLabelWidget::linkOpener() = std::move(saved);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "https://corvane.example/manual");
}
