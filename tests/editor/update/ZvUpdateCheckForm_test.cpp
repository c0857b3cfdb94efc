/*
 * Checks how the path of the running program becomes the host text of the update form:
 * detectHostKind turns the path into a kind, and hostTextForKind turns the kind into the text.
 */
#include "editor/update/ZvUpdateCheckForm.h"

#include <gtest/gtest.h>

namespace
{
TEST(ZvUpdateCheckForm, NamesTheHostByTheToolkitsKindsAndUnknownOtherwise)
{
    const struct
    {
        const char* path;
        const char* text;
    } cases[] = {
        { "/usr/bin/Bitwig Studio", "Bitwig Studio" },
        { "/opt/Waveform12/Waveform12", "Tracktion" },
        { "/opt/tracktion/Tracktion7", "Tracktion" },
        { "/opt/VekConsole3d/bin/host", "VekConsole3d" },
        { "/usr/lib/ardour7/ardour-7.3.0", "Unknown" },
        { "/usr/bin/pluginval", "Unknown" },
        { "/usr/bin/reaper", "Unknown" },
        { "", "Unknown" },
    };
    // A folder name can decide as well: in the VekConsole3d row the program itself is just called
    // host.
    for (const auto& c : cases)
        EXPECT_EQ(ZvUpdateCheckForm::hostTextForKind(ZvUpdateCheckForm::detectHostKind(c.path)), c.text) << c.path;
    // Kinds given directly, without a path. The version at the end of a kind is not part of its
    // text.
    EXPECT_EQ(ZvUpdateCheckForm::hostTextForKind("AbletonLive11"), "Ableton Live");
    EXPECT_EQ(ZvUpdateCheckForm::hostTextForKind("SteinbergCubase10_5"), "Steinberg Cubase");
    EXPECT_EQ(ZvUpdateCheckForm::hostTextForKind("AppleMainStage"), "Unknown");
}
}
