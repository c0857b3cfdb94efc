// The product editor, mono and stereo, in every background mode at 120 % and at 100 %, with its meters and pitch
// history fed by a render of the product: bass notes through the plug-in, the editor's meter tick at 30 Hz on a
// simulated clock. The settings go to a throw-away folder. The stereo editor at 100 % also with the notice a
// module with damaged images shows along the editor's lower edge.

#include "editor/product/ZvGroltUI.h"

#include "core/framework/IVekPlugIn.h"
#include "core/framework/VekPlugInEnvironment.h"
#include "core/framework/ZvModuleResources.h"
#include "core/product/ZvGrolt_PlugInTypeGroup.h"
#include "core/shell/ZvShellPlugInProcessingHost.h"
#include "displays/histories/ZvPitchHistory.h"
#include "displays/meters/ZvMeterWidget.h"
#include "presets/ZvPreferenceTree.h"
#include "presets/ZvSettingsFiles.h"
#include "shells/gui/ZvMissingResourcesNotice.h"
#include "widgets/base/ZvClock.h"

#include "tools/gallery/ZvGallerySheet.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr double kRate = 44100.0;
constexpr int kTick = 1470; // 30 Hz

// Settings under a folder of their own while the gallery runs.
class ThrowAwaySettings
{
public:
    ThrowAwaySettings()
    {
        if (const char* previous = std::getenv("XDG_CONFIG_HOME"))
            saved = previous;
        folder.createDirectory();
        releaseSettingsFiles();
        setenv("XDG_CONFIG_HOME", folder.getFullPathName().toRawUTF8(), 1);
    }
    ~ThrowAwaySettings()
    {
        releaseSettingsFiles();
        if (saved.isEmpty())
            unsetenv("XDG_CONFIG_HOME");
        else
            setenv("XDG_CONFIG_HOME", saved.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

private:
    juce::File folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                            .getNonexistentChildFile("zv_gallery_settings", "", false);
    juce::String saved;
};

// A bass line: notes of falling pitch with a quick attack and a slow decay, in every channel.
float tone(double t)
{
    const double note = std::fmod(t, 0.6);
    const double frequency = 70.0 + 60.0 * (1.0 - std::fmod(std::floor(t / 0.6) * 0.37, 1.0));
    const double envelope = std::min(1.0, note * 200.0) * std::exp(-note * 4.0);
    return static_cast<float>(0.7 * envelope * std::sin(2.0 * juce::MathConstants<double>::pi * frequency * note));
}

struct Product
{
    explicit Product(int channels)
    {
        plugIn = group->getType(channels - 1)->instantiatePlugIn(&environment, nullptr);
        if (plugIn == nullptr)
            return;
        plugIn->setProcessingHost(&host);
        plugIn->createDspState();
        plugIn->setSampleRate(kRate);
        plugIn->flushAllParameters();
        plugIn->syncCoefficientQueue();
        plugIn->resetDspState();
    }
    ~Product()
    {
        if (plugIn != nullptr)
            plugIn->destroy();
    }

    // Renders `seconds` of the bass line, ticking the editor after every 1/30 s.
    void play(ZvGroltUI& ui, double seconds, double& clock)
    {
        const int channels = plugIn->getNumInputs();
        std::vector<std::vector<float>> in(static_cast<size_t>(channels), std::vector<float>(kTick));
        auto out = in;
        for (int done = 0; done < static_cast<int>(seconds * kRate); done += kTick)
        {
            for (int i = 0; i < kTick; ++i)
                for (auto& channel : in)
                    channel[static_cast<size_t>(i)] = tone(clock + i / kRate);
            std::vector<float*> ins, outs;
            for (int c = 0; c < channels; ++c)
            {
                ins.push_back(in[static_cast<size_t>(c)].data());
                outs.push_back(out[static_cast<size_t>(c)].data());
            }
            VekBufferDescriptor inputs{kTick, channels, 0, ins.data()};
            VekBufferDescriptor outputs{kTick, channels, 0, outs.data()};
            plugIn->processReplacing(inputs, outputs);
            clock += kTick / kRate;
            ui.UpdateMeters();
        }
    }

    VekPlugInEnvironment environment;
    ZvShellPlugInProcessingHost host{&environment};
    std::unique_ptr<IVekPlugInTypeGroup> group{createGroltPlugInTypeGroup(&environment)};
    IVekPlugIn* plugIn = nullptr;
};

bool writePng(ZvGroltUI& ui, const juce::File& file, float pixelScale)
{
    juce::Image image(juce::Image::ARGB, static_cast<int>(ui.getWidth() * pixelScale),
                      static_cast<int>(ui.getHeight() * pixelScale), true);
    {
        juce::Graphics g(image);
        g.addTransform(juce::AffineTransform::scale(pixelScale));
        ui.paintEntireComponent(g, false);
    }
    file.deleteFile();
    juce::FileOutputStream stream(file);
    juce::PNGImageFormat png;
    return stream.openedOk() && png.writeImageToStream(image, stream);
}

// The notice of a VST2 module whose image folder holds a file cut short (its longest text), made as the view
// makes it; the gallery's resource folder is set again afterwards.
std::unique_ptr<ZvMissingResourcesNotice> damagedImagesNotice()
{
    const std::string resources = moduleResourceFolder();
    const juce::File place = juce::File::getSpecialLocation(juce::File::tempDirectory)
                                 .getNonexistentChildFile("zv_gallery_resources", "", false);
    const juce::File folder = place.getChildFile("ZvGrolt_v4_VST2.resources");
    folder.createDirectory();
    setResourceFolderForTesting(folder.getFullPathName().toRawUTF8());
    noteDamagedResource(folder.getChildFile("cut.png").getFullPathName().toStdString(), "cut short");
    auto notice = ZvMissingResourcesNotice::createIfMissing();
    setResourceFolderForTesting(resources.c_str());
    place.deleteRecursively();
    return notice;
}

void choose(ZvGroltUI& ui, const char* key, int value)
{
    if (auto* item = ui.GetPreferencesPage()->find(key))
    {
        item->value.i = value;
        ui.ApplyPreference(key);
    }
}
} // namespace

bool productEditorGallery(const juce::File& out)
{
    ThrowAwaySettings settings;
    double clock = 0.0;
    ZvClock::setSource([&clock] { return clock * 1000.0; });
    bool ok = true;
    const char* modeNames[] = {"light", "dark", "flat", "gradient", "highlights"};
    for (const int channels : {1, 2})
    {
        Product product(channels);
        if (product.plugIn == nullptr)
            return false;
        ZvGroltUI ui(product.plugIn, &product.environment);
        ok = ui.Initialize() && ok;
        if (auto* page = ui.GetPreferencesPage())
        {
            const ZvPreferenceTree copy = *page;
            for (const auto& group : copy.getGroups())
                for (const auto& item : group.items)
                    ui.ApplyPreference(item.key);
        }
        ui.RefreshAllParameters();
        ui.SetMagnification(120);
        const auto simulated = [&clock] { return clock; };
        if (auto* history = dynamic_cast<ZvPitchHistory*>(ui.findWidget(zvFourCC("wind"))))
            history->SetClock(simulated);
        for (const auto id : {zvFourCC("metr"), zvFourCC("mtr2")})
            if (auto* meter = dynamic_cast<ZvMeterWidget*>(ui.findWidget(id)))
                meter->SetClock(simulated);
        // Ends a little after a note's attack, so the meters stand high.
        product.play(ui, 3.05, clock);

        const juce::String layout = channels == 2 ? "stereo" : "mono";
        for (int mode = 0; mode < 5; ++mode)
        {
            choose(ui, "background", mode);
            ok = writePng(ui, out.getChildFile("product_editor_" + layout + "_" + modeNames[mode] + "_120@1x.png"), 1.0f) && ok;
        }
        choose(ui, "background", 1);
        ok = writePng(ui, out.getChildFile("product_editor_" + layout + "_dark_120@2x.png"), 2.0f) && ok;
        // A small picture for the README.
        if (channels == 2)
            ok = writePng(ui, out.getChildFile("product_editor_stereo_dark_small.png"), 0.5f) && ok;
        ui.SetMagnification(100);
        for (const int mode : {0, 1})
        {
            choose(ui, "background", mode);
            ok = writePng(ui, out.getChildFile("product_editor_" + layout + "_" + modeNames[mode] + "_100@1x.png"), 1.0f) && ok;
        }
        if (channels != 2)
            continue;
        auto notice = damagedImagesNotice();
        ok = notice != nullptr && ok;
        if (notice == nullptr)
            continue;
        notice->setBounds(0, ui.getHeight() - ZvMissingResourcesNotice::kHeight, ui.getWidth(),
                          ZvMissingResourcesNotice::kHeight);
        ui.addAndMakeVisible(*notice);
        for (const float pixelScale : {1.0f, 2.0f})
            ok = writePng(ui, zvgallery::pageFile(out, "product_editor_stereo_dark_100_damaged_images", pixelScale),
                          pixelScale) && ok;
    }
    ZvClock::setSource({});
    return ok;
}
