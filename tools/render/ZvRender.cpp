// zv_render <bundle.vst3|module.so> <in.wav|--demo> <out.wav> [parameter=text ...]
// Renders a WAV file offline through a VST3 bundle or a VST2 module, as a host would: mono or stereo by the
// input's channel count, parameters set by name (or index) from the texts the plug-in shows ("3 dB").
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "tools/render/ZvVst2Host.h"

#include <cmath>
#include <cstdio>
#include <memory>

namespace
{
// Runs audio through a plug-in block by block and writes the result as a 24-bit WAV file. One
// buffer holds the whole signal: it is filled from the input file or the demo tone, overwritten in
// place by the render and then saved, so the output is exactly as long as the input. The plug-in's
// file extension picks the path, a VST2 host of our own for .so and the JUCE VST3 host for the
// rest. Both paths settle the channel count first, then apply the assignments from the command
// line, render, and release the plug-in before writing. Failures come back as return codes and
// become the exit code.
constexpr int kBlock = 512;

// Returns 1 so that callers can write "return fail(...)"; their locals are then destroyed normally
// on the way out.
int fail(const juce::String& message)
{
    std::fprintf(stderr, "zv_render: %s\n", message.toRawUTF8());
    return 1;
}

// Two seconds of a plucked 110 Hz tone, struck every half second, in stereo at 48 kHz.
juce::AudioBuffer<float> demoSignal(double rate)
{
    const int n = int(2.0 * rate);
    juce::AudioBuffer<float> buffer(2, n);
    for (int i = 0; i < n; ++i)
    {
        const double t = double(i) / rate;
        // Restarts the decay at each strike, from 0.6 down to about 0.03 after half a second. Half
        // a second holds 55 whole cycles of 110 Hz, so each strike falls on a zero crossing and
        // the jump in level makes no click.
        const double sinceStrike = std::fmod(t, 0.5);
        const float v = float(0.6 * std::exp(-6.0 * sinceStrike) * std::sin(2.0 * M_PI * 110.0 * t));
        buffer.setSample(0, i, v);
        // The right channel is quieter, so the two channels can be told apart in the result.
        buffer.setSample(1, i, v * 0.8f);
    }
    return buffer;
}

bool writeWav(const juce::File& output, const juce::AudioBuffer<float>& audio, double rate)
{
    // JUCE opens an existing file for writing at its end, so without this the new audio would land
    // behind the old.
    output.deleteFile();
    juce::WavAudioFormat wav;
    // The writer takes over the released stream and closes it when it is destroyed at the end of
    // this function.
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(output.createOutputStream().release(), rate, unsigned(audio.getNumChannels()), 24, {}, 0));
    return writer != nullptr && writer->writeFromAudioSampleBuffer(audio, 0, audio.getNumSamples());
}

// The VST2 path: our own host over the binary interface, offline process level.
int renderVst2(const juce::File& module, juce::AudioBuffer<float>& audio, double rate, const juce::File& output,
               int argc, char** argv)
{
    std::string error;
    auto host = ZvVst2Host::load(module.getFullPathName().toStdString(), error);
    if (host == nullptr)
        return fail("cannot load the VST2 module: " + juce::String(error));
    host->setProcessLevel(Zv::Vst2::ProcessLevel::offline);
    const int channels = audio.getNumChannels();
    if (!host->start(float(rate), kBlock, channels))
        return fail("the plug-in refuses " + juce::String(channels) + " channel(s)");
    // Entries 0 to 3 are the program, plug-in, input and output; assignments start at 4.
    for (int i = 4; i < argc; ++i)
    {
        const juce::String assignment(argv[i]);
        // Splits at the first equals sign: "Gain=3 dB" gives the key "Gain" and the text "3 dB".
        // Without one the whole argument becomes the key, hence the separate test for it below.
        const juce::String key = assignment.upToFirstOccurrenceOf("=", false, false).trim();
        const juce::String text = assignment.fromFirstOccurrenceOf("=", false, false).trim();
        int index = host->findParameter(key.toStdString());
        // Names come first, so a parameter whose name is a number is still found by name. Digits
        // alone rule out a negative index.
        if (index < 0 && key.containsOnly("0123456789") && key.getIntValue() < host->effect()->numParams)
            index = key.getIntValue();
        if (index < 0 || !assignment.contains("=") || !host->setParameterText(index, text.toStdString()))
            return fail("unknown parameter assignment '" + assignment + "'");
        // Reads the value back from the plug-in, so the line shows what it made of the text.
        std::printf("%s = %s %s\n", host->parameterName(index).c_str(),
                    host->text(Zv::Vst2::EffectOpcode::getParamDisplay, index).c_str(),
                    host->text(Zv::Vst2::EffectOpcode::getParamLabel, index).c_str());
    }
    // The render starts from the settings, as after a host's suspend and resume.
    host->dispatch(Zv::Vst2::EffectOpcode::mainsChanged, 0, 0);
    host->dispatch(Zv::Vst2::EffectOpcode::mainsChanged, 0, 1);
    // The output has two channels even for a mono render, so both output pointers lead to real
    // memory.
    juce::AudioBuffer<float> in(channels, kBlock), out(2, kBlock);
    for (int start = 0; start < audio.getNumSamples(); start += kBlock)
    {
        // The last block may be short: the demo's 96000 samples make 187 full blocks and one of
        // 256.
        const int n = std::min(kBlock, audio.getNumSamples() - start);
        // With a mono input both pointers lead to channel 0, so a plug-in that reads two inputs
        // gets the same signal twice.
        float* inputs[2] = {in.getWritePointer(0), in.getWritePointer(channels - 1)};
        float* outputs[2] = {out.getWritePointer(0), out.getWritePointer(1)};
        for (int c = 0; c < channels; ++c)
            in.copyFrom(c, 0, audio, c, start, n);
        host->process(inputs, outputs, n);
        // Writes over the stretch just read, which is not needed again. A mono render keeps only
        // the first output channel.
        for (int c = 0; c < channels; ++c)
            audio.copyFrom(c, start, out, c, 0, n);
    }
    // Fetched now, because the host is gone after the next line and the name is still needed for
    // the report.
    const std::string name = host->text(Zv::Vst2::EffectOpcode::getEffectName);
    host.reset();
    if (!writeWav(output, audio, rate))
        return fail("cannot write " + output.getFullPathName());
    std::printf("rendered %d samples at %g Hz through %s (VST2) into %s\n", audio.getNumSamples(), rate,
                name.c_str(), output.getFullPathName().toRawUTF8());
    return 0;
}

juce::AudioProcessorParameter* findParameter(juce::AudioPluginInstance& instance, const juce::String& key)
{
    auto& parameters = instance.getParameters();
    // Ignores case and takes the first match. Only when no name fits is a key of digits tried as
    // an index, and one past the end gives null.
    for (auto* p : parameters)
        if (p->getName(128).equalsIgnoreCase(key))
            return p;
    if (key.containsOnly("0123456789") && key.getIntValue() < parameters.size())
        return parameters[key.getIntValue()];
    return nullptr;
}
}

int main(int argc, char** argv)
{
    if (argc < 4)
    {
        std::fprintf(stderr, "usage: zv_render <bundle.vst3|module.so> <in.wav|--demo> <out.wav> [parameter=text ...]\n");
        return 2;
    }
    // Declared first and so destroyed last: JUCE's message system has to be up for as long as a
    // plug-in is hosted.
    juce::ScopedJuceInitialiser_GUI toolkit;
    // Relative paths start from the working directory; getChildFile takes an absolute path as it
    // is.
    const juce::File bundle = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    const juce::String inputArgument(argv[2]);
    const juce::File output = juce::File::getCurrentWorkingDirectory().getChildFile(argv[3]);

    double rate = 48000.0;
    juce::AudioBuffer<float> audio;
    if (inputArgument == "--demo")
        audio = demoSignal(rate);
    else
    {
        juce::WavAudioFormat wav;
        // The reader owns the released stream, and the final true has the stream deleted when it
        // is not a WAV file.
        std::unique_ptr<juce::AudioFormatReader> reader(
            wav.createReaderFor(juce::File::getCurrentWorkingDirectory().getChildFile(inputArgument)
                                    .createInputStream().release(), true));
        if (reader == nullptr)
            return fail("cannot read " + inputArgument + " as a WAV file");
        // The VST2 path passes its channels through arrays of two pointers, so more than two would
        // not fit.
        if (reader->numChannels < 1 || reader->numChannels > 2)
            return fail("only mono and stereo inputs are rendered");
        if (reader->lengthInSamples > std::int64_t(1) << 31)
            return fail("input too long");
        // Replaces the default, so the plug-in runs, and the output is written, at the file's own
        // rate.
        rate = reader->sampleRate;
        audio.setSize(int(reader->numChannels), int(reader->lengthInSamples));
        reader->read(&audio, 0, int(reader->lengthInSamples), 0, true, true);
    }

    if (bundle.getFileExtension() == ".so")
        return renderVst2(bundle, audio, rate, output, argc, argv);

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile(found, bundle.getFullPathName());
    if (found.isEmpty())
        return fail("no VST3 plug-in in " + bundle.getFullPathName());
    juce::String error;
    // Where a bundle holds several plug-ins, the first one found is used.
    auto instance = format.createInstanceFromDescription(*found[0], rate, kBlock, error);
    if (instance == nullptr)
        return fail("cannot create the plug-in: " + error);

    const int channels = audio.getNumChannels();
    // Input and output get the same layout, because the result is written back into the input's
    // channels.
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(set);
    layout.outputBuses.add(set);
    if (!instance->setBusesLayout(layout))
        return fail("the plug-in refuses " + juce::String(channels) + " channel(s)");
    // Set before prepareToPlay, so the plug-in already knows it renders offline when it prepares.
    instance->setNonRealtime(true);
    instance->prepareToPlay(rate, kBlock);

    for (int i = 4; i < argc; ++i)
    {
        const juce::String assignment(argv[i]);
        const juce::String key = assignment.upToFirstOccurrenceOf("=", false, false).trim();
        const juce::String text = assignment.fromFirstOccurrenceOf("=", false, false).trim();
        auto* parameter = findParameter(*instance, key);
        if (parameter == nullptr || !assignment.contains("="))
            return fail("unknown parameter assignment '" + assignment + "'");
        // The plug-in itself turns the text into the normalised value from 0 to 1 that JUCE
        // parameters take. The printed line reads the setting back.
        parameter->setValueNotifyingHost(parameter->getValueForText(text));
        std::printf("%s = %s\n", parameter->getName(128).toRawUTF8(),
                    parameter->getText(parameter->getValue(), 128).toRawUTF8());
    }

    // Stays without events from us; processBlock requires a buffer even when there are no notes to
    // play.
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> block(channels, kBlock);
    for (int start = 0; start < audio.getNumSamples(); start += kBlock)
    {
        const int n = std::min(kBlock, audio.getNumSamples() - start);
        // processBlock takes the number of samples from the buffer itself, so the last block has
        // to shrink; at full length the plug-in would also process leftovers of the block before.
        // The final true reuses the memory already allocated.
        block.setSize(channels, n, false, false, true);
        for (int c = 0; c < channels; ++c)
            block.copyFrom(c, 0, audio, c, start, n);
        instance->processBlock(block, midi);
        for (int c = 0; c < channels; ++c)
            audio.copyFrom(c, start, block, c, 0, n);
    }
    // Ends what prepareToPlay began, so it has to come before the instance is deleted.
    instance->releaseResources();
    instance.reset();

    if (!writeWav(output, audio, rate))
        return fail("cannot write " + output.getFullPathName());
    // The description belongs to the found list, not to the instance, so its name can still be
    // read here.
    std::printf("rendered %d samples at %g Hz through %s into %s\n", audio.getNumSamples(), rate,
                found[0]->name.toRawUTF8(), output.getFullPathName().toRawUTF8());
    return 0;
}
