// The factory preset library as tools/install-factory-presets.sh installs it: found where the plug-in's view
// header looks for the Factory root, loaded by both product types, and each preset sounds as it is meant to.

#include "editor/header/ZvShellPlugInViewHeader.h"
#include "presets/ZvGenericPresetManager.h"
#include "tests/core/PlugInTestSupport.h"
#include "tests/core/product/GroltPlugInRig.h"
#include "tests/presets/PresetTestFiles.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

namespace fs = std::filesystem;
using grolttest::Channels;
using grolttest::PlugInRig;

namespace
{
constexpr double kRate = 48000.0;
constexpr double kPi = 3.141592653589793;
constexpr std::size_t kHit = std::size_t(kRate / 2);

enum class Input
{
    kick,
    bass
};

// What each preset is for, measured on the added tone (the output less the output with both oscillators off)
// and on the whole output against the input.
struct Character
{
    const char* category;
    const char* name;
    Input input;
    double lowHz, highHz;             // the added tone's frequency, weighted by its energy
    double lowToneDb, highToneDb;     // its RMS against the input's
    double lowOutputDb, highOutputDb; // the output's RMS against the input's
    bool falls;                       // the tone starts a hit higher than it ends
};

const Character kLibrary[] = {
    {"Drums", "Deep Sub Kick", Input::kick, 38, 52, -8, 0, -3, 3, true},
    {"Drums", "Long Boom", Input::kick, 43, 58, -10, -2, -3, 3, true},
    {"Bass", "Bass Thickener", Input::bass, 48, 60, -20, -8, -2, 2, false},
    {"Bass", "Low Growl", Input::bass, 47, 56, -13, -6, -3, 3, false},
    {"Mix", "Subtle Low End", Input::bass, 47, 60, -30, -16, -1.5, 1.5, false},
};

// Four kick hits, half a second apart: 150 Hz falling to 50 Hz, decaying.
std::vector<float> kick()
{
    std::vector<float> out(4 * kHit);
    double phase = 0;
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        const double t = double(i % kHit) / kRate;
        phase = i % kHit == 0 ? 0 : phase + 2 * kPi * (50 + 100 * std::exp(-t / 0.02)) / kRate;
        out[i] = float(0.7 * std::exp(-t / 0.12) * std::sin(phase));
    }
    return out;
}

// A bass line of four notes (A1, C2, E2, G1), each half a second, with a second harmonic.
std::vector<float> bass()
{
    const double notes[] = {55.0, 65.41, 82.41, 49.0};
    std::vector<float> out(4 * kHit);
    double phase = 0;
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        const double t = double(i % kHit) / kRate;
        phase += 2 * kPi * notes[i / kHit] / kRate;
        const double envelope =
            std::min(1.0, t / 0.005) * (0.5 + 0.5 * std::exp(-t / 0.1)) * std::min(1.0, (0.5 - t) / 0.02);
        out[i] = float(0.6 * envelope * (std::sin(phase) + 0.3 * std::sin(2 * phase)) / 1.1);
    }
    return out;
}

// Stereo carries the signal on the right at 0.8 times the left.
Channels channelsOf(const std::vector<float>& signal, int channels)
{
    Channels out{signal};
    if (channels == 2)
    {
        out.push_back(signal);
        for (float& v : out[1])
            v *= 0.8f;
    }
    return out;
}

double rms(const std::vector<float>& x)
{
    double sum = 0;
    for (float v : x)
        sum += double(v) * v;
    return std::sqrt(sum / double(x.size()));
}

double decibels(double ratio) { return 20 * std::log10(ratio); }

// The periods between upward zero crossings: start (samples), frequency and energy.
struct Period
{
    double start, hz, energy;
};

std::vector<Period> periodsOf(const std::vector<float>& y)
{
    std::vector<double> crossings;
    for (std::size_t i = 1; i < y.size(); ++i)
        if (y[i - 1] < 0.0f && y[i] >= 0.0f)
            crossings.push_back(double(i - 1) + y[i - 1] / double(y[i - 1] - y[i]));
    std::vector<Period> out;
    for (std::size_t k = 1; k < crossings.size(); ++k)
    {
        double energy = 0;
        for (auto i = std::size_t(crossings[k - 1]); i <= std::size_t(crossings[k]) && i < y.size(); ++i)
            energy += double(y[i]) * y[i];
        out.push_back({crossings[k - 1], kRate / (crossings[k] - crossings[k - 1]), energy});
    }
    return out;
}

// The frequency that half the energy lies below.
double medianFrequency(std::vector<Period> periods)
{
    std::sort(periods.begin(), periods.end(), [](const Period& a, const Period& b) { return a.hz < b.hz; });
    double total = 0, sum = 0;
    for (const Period& p : periods)
        total += p.energy;
    for (const Period& p : periods)
        if ((sum += p.energy) >= total / 2)
            return p.hz;
    return 0;
}

// The energy-weighted frequency of the periods that start between from and to seconds after a hit.
double frequencyAfterHits(const std::vector<Period>& periods, double from, double to)
{
    double weighted = 0, total = 0;
    for (const Period& p : periods)
    {
        const double since = std::fmod(p.start, double(kHit)) / kRate;
        if (since >= from && since < to)
        {
            weighted += p.hz * p.energy;
            total += p.energy;
        }
    }
    return total > 0 ? weighted / total : 0;
}

struct Figures
{
    double hz = 0, toneDb = 0, outputDb = 0, peak = 0, onsetHz = 0, tailHz = 0;

    std::string text() const
    {
        std::ostringstream out;
        out << "tone " << hz << " Hz at " << toneDb << " dB, output " << outputDb << " dB, peak " << peak
            << ", after a hit " << onsetHz << " Hz, later " << tailHz << " Hz";
        return out.str();
    }
};

// The sound of a plug-in loaded with the preset, on the first channel, and the tone it adds: its output less the
// output of a plug-in given the same record with both oscillators off.
Figures measure(PlugInRig& loaded, const ZvGenericPreset& preset, const std::vector<float>& signal)
{
    const Channels input = channelsOf(signal, loaded.channelCount);
    loaded.prepare(kRate);
    const std::vector<float> output = loaded.render(input)[0];
    PlugInRig dry(loaded.channelCount);
    EXPECT_TRUE(dry.plugIn->applyPreset(preset));
    dry.set("osc1", 0);
    dry.set("osc2", 0);
    dry.prepare(kRate);
    std::vector<float> added = dry.render(input)[0];
    for (std::size_t i = 0; i < added.size(); ++i)
        added[i] = output[i] - added[i];

    Figures f;
    const std::vector<Period> periods = periodsOf(added);
    f.hz = medianFrequency(periods);
    f.toneDb = decibels(rms(added) / rms(signal));
    f.outputDb = decibels(rms(output) / rms(signal));
    for (float v : output)
        f.peak = std::max(f.peak, double(std::fabs(v)));
    f.onsetHz = frequencyAfterHits(periods, 0.005, 0.04);
    f.tailHz = frequencyAfterHits(periods, 0.15, 0.35);
    return f;
}

// A data folder as the install script leaves it, and the user's own folders empty beside it.
class FactoryPresets : public ::testing::Test
{
protected:
    static zvtest::ChildOutcome install(const fs::path& data)
    {
        return zvtest::runChild(ZV_BASH, {ZV_INSTALL_FACTORY_PRESETS, ZV_FACTORY_PRESET_DIR, data.string()});
    }

    void SetUp() override
    {
        const auto outcome = install(data);
        ASSERT_TRUE(outcome.finished && WIFEXITED(outcome.status) && WEXITSTATUS(outcome.status) == 0)
            << "the install script failed: " << outcome.errors;
    }

    zvtest::TempFolder temp;
    fs::path data = temp.path() / "share";
    zvtest::ScopedEnv dataDirs{"XDG_DATA_DIRS", ((temp.path() / "elsewhere").string() + ":" + data.string()).c_str()};
    zvtest::ScopedEnv dataHome{"XDG_DATA_HOME", (temp.path() / "home").c_str()};
};

// A plug-in of a type with an editor and the view header over it: the header's preset manager is what the
// preset browser and the header's menus list (once its scan has ended).
struct Viewed
{
    explicit Viewed(int channels) : rig(channels), editor(rig.plugIn, &gestures)
    {
        header.setPlugInUI(&editor, nullptr, 0);
        EXPECT_TRUE(header.getPresetManager()->waitForScan(std::chrono::seconds(60)));
    }
    ~Viewed() { header.setPlugInUI(nullptr, nullptr, -1); }
    ZvGenericPresetManager& presets() { return *header.getPresetManager(); }

    PlugInRig rig;
    int gestures = 0;
    plugintest::RecordingEditor editor;
    ZvShellPlugInViewHeader header;
};

std::map<fs::path, std::vector<std::uint8_t>> filesBelow(const fs::path& folder)
{
    std::map<fs::path, std::vector<std::uint8_t>> out;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            out[fs::relative(entry.path(), folder)] = presettest::fileBytes(entry.path());
    return out;
}
}

// Both types list the whole library under its categories in the Factory source, from the folder the install
// filled; the scan keeps every file as installed, and installing again gives the same files.
TEST_F(FactoryPresets, InstalledIntoTheFactoryRootBothTypesList)
{
    const fs::path presets = data / "Corvane" / "ZvPresets";
    const auto installed = filesBelow(presets);
    for (int channels = 1; channels <= 2; ++channels)
    {
        SCOPED_TRACE(channels == 1 ? "mono" : "stereo");
        Viewed viewed(channels);
        ZvGenericPresetManager& manager = viewed.presets();
        EXPECT_EQ(manager.getFactoryRootPath(), presets / viewed.rig.type->getProductPageName());

        std::vector<std::string> categories;
        for (int c = 0; c < manager.getNumCategories(1); ++c)
            categories.push_back(manager.getCategoryName(0x10000 + c));
        EXPECT_EQ(categories, (std::vector<std::string>{"\tFactory Presets", "\t\tBass", "\t\tDrums", "\t\tMix"}));

        std::vector<std::string> listed, expected;
        for (int i = 0; i < manager.getNumPresets(); ++i)
        {
            const ZvPresetItem* item = manager.getPresetItem(i);
            EXPECT_TRUE(item->isFactory());
            listed.push_back(item->getDisplayPath());
            const ZvGenericPreset* record = manager.getPresetAt(i);
            ASSERT_NE(record, nullptr) << item->getDisplayPath();
            EXPECT_TRUE(viewed.rig.plugIn->acceptsPresetData(*record)) << item->getDisplayPath();
            EXPECT_EQ(record->getName(), item->getName());
        }
        for (const Character& c : kLibrary)
            expected.push_back(std::string("Factory > ") + c.category + " > " + c.name);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(listed, expected);
    }
    EXPECT_EQ(filesBelow(presets), installed) << "the scan rewrote an installed file";

    for (const auto& entry : fs::recursive_directory_iterator(presets))
    {
        struct stat info {};
        ASSERT_EQ(::stat(entry.path().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, entry.is_directory() ? 0755u : 0644u) << entry.path();
    }
    const auto again = install(data);
    ASSERT_TRUE(again.finished && WIFEXITED(again.status) && WEXITSTATUS(again.status) == 0) << again.errors;
    EXPECT_EQ(filesBelow(presets), installed);
}

// Each preset, loaded from the Factory root into either type, adds a low tone in its band at its level and
// leaves the output's level sensible: kick presets fall in pitch after each hit, nothing reaches full scale.
TEST_F(FactoryPresets, EachAddsTheLowToneItIsMadeFor)
{
    const std::vector<float> signals[] = {kick(), bass()};
    for (int channels = 1; channels <= 2; ++channels)
        for (const Character& c : kLibrary)
        {
            SCOPED_TRACE(std::string(c.name) + (channels == 1 ? ", mono" : ", stereo"));
            Viewed viewed(channels);
            ZvGenericPresetManager& manager = viewed.presets();
            const int position = manager.findPresetIndexByPath(
                (manager.getFactoryRootPath() / c.category / (std::string(c.name) + ".zvpreset")).string());
            ASSERT_GE(position, 0) << "not listed";
            ASSERT_NE(manager.getPresetAt(position), nullptr);
            const ZvGenericPreset preset = *manager.getPresetAt(position);
            viewed.header.applyPreset(manager.getPresetLocator(position));
            EXPECT_EQ(viewed.header.getPresetReadout().getName(), c.name);

            const Figures f = measure(viewed.rig, preset, signals[int(c.input)]);
            EXPECT_GE(f.hz, c.lowHz) << f.text();
            EXPECT_LE(f.hz, c.highHz) << f.text();
            EXPECT_GE(f.toneDb, c.lowToneDb) << f.text();
            EXPECT_LE(f.toneDb, c.highToneDb) << f.text();
            EXPECT_GE(f.outputDb, c.lowOutputDb) << f.text();
            EXPECT_LE(f.outputDb, c.highOutputDb) << f.text();
            EXPECT_LT(f.peak, 0.98) << f.text();
            if (c.falls)
            {
                EXPECT_GT(f.onsetHz, 1.15 * f.tailHz) << f.text();
            }
        }
}

// A library the tool cannot take whole stops it with the line at fault, and the presets made before stay.
TEST(FactoryPresetTool, RefusesAWrongLibraryAndKeepsWhatItMadeBefore)
{
    zvtest::TempFolder temp;
    const fs::path library = temp.path() / "test.presets";
    const fs::path made = temp.path() / "out" / "Corvane" / "ZvPresets" / "Grolt" / "Drums" / "Kept.zvpreset";
    const auto run = [&](const std::string& text) {
        std::ofstream(library) << text;
        return zvtest::runChild(ZV_FACTORY_PRESETS_TOOL, {library.string(), (temp.path() / "out").string()});
    };
    const auto good = run("# kept\n[Drums/Kept]\nOutput Gain=-3dB\nOsc 2 Enable=Disabled\nWet/Dry=40 %\n");
    ASSERT_TRUE(good.finished && WIFEXITED(good.status) && WEXITSTATUS(good.status) == 0) << good.errors;
    ZvGenericPreset kept;
    ASSERT_TRUE(kept.readFromFile(made));
    EXPECT_EQ(kept.getName(), "Kept");
    EXPECT_EQ(kept.getValue(fourCC("gain")), -3.0);
    EXPECT_EQ(kept.getValue(fourCC("osc2")), 0.0);
    EXPECT_EQ(kept.getValue(fourCC("wetd")), 40.0);
    EXPECT_EQ(kept.getValue(fourCC("afre")), 100.0); // not set: the default
    EXPECT_EQ(kept.getUID(), kept.makeContentUID());
    const auto bytes = presettest::fileBytes(made);

    const struct
    {
        const char* library;
        const char* error;
    } cases[] = {
        {"[Drums/A]\nWet/Dry=150 %\n", "test.presets:2: 150 % lies outside the range of Wet/Dry"},
        {"[Drums/A]\nOutput Gain=3 Hz\n", "test.presets:2: \"3 Hz\" is no value of Output Gain"},
        {"[Drums/A]\nWet/Dry=nan\n", "\"nan\" is no value of Wet/Dry"},
        {"[Drums/A]\nOsc 2 Enable=Off\n", "\"Off\" is no value of Osc 2 Enable"},
        {"[Drums/A]\n\nOsc 3 Gain=4\n", "test.presets:3: no parameter is named \"Osc 3 Gain\""},
        {"[Drums/A]\nWet/Dry=50\nWet/Dry=40\n", "test.presets:3: Wet/Dry set twice"},
        {"Wet/Dry=50\n[Drums/A]\n", "test.presets:1: expected [<category>/<name>]"},
        {"[Drums/A]\nWet/Dry\n", "test.presets:2: expected [<category>/<name>]"},
        {"[A]\n", "test.presets:1: a section reads [<category>/<name>]"},
        {"[Drums/../A]\n", "test.presets:1: category and name must each be one plain folder entry"},
        {"[Drums/.A]\n", "one plain folder entry"},
        {"[Drums/A]\n[Drums/A]\n", "test.presets:2: preset listed twice"},
        {"# nothing\n", "lists no preset"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.library);
        const auto outcome = run(c.library);
        ASSERT_TRUE(outcome.finished);
        EXPECT_TRUE(WIFEXITED(outcome.status) && WEXITSTATUS(outcome.status) == 1);
        EXPECT_NE(outcome.errors.find(c.error), std::string::npos) << outcome.errors;
        EXPECT_EQ(presettest::fileBytes(made), bytes);
    }
}
