// One process, one or more opens of the product editor as a VST3 host does them: the first is the cold first
// open of a fresh process. Prints per open "create_cpu_ms create_wall_ms show_cpu_ms show_wall_ms".
// Usage: zv_grolt_editor_open_probe <resource folder> [opens] [ms between making the plug-in and the first
// open: 0 opens at once, as a host that shows the editor with the plug-in; a user opens it later]
#include "bench/GroltEditorRig.h"

#include <chrono>
#include <cstdio>
#include <thread>

int main(int argc, char** argv)
{
    if (argc < 2 || std::getenv("DISPLAY") == nullptr)
    {
        std::fprintf(stderr, "usage: %s <resource folder> [opens] [ms before the first open] (needs an X display)\n",
                     argv[0]);
        return 2;
    }
    const int opens = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
    const int settleMs = argc > 3 ? std::max(0, std::atoi(argv[3])) : 0;
    groltbench::prepareProcess(juce::File(juce::String::fromUTF8(argv[1])));
    {
        groltbench::Vst3EditorRig rig;
        std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
        for (int i = 0; i < opens; ++i)
        {
            const double c0 = groltbench::threadCpuSeconds(), w0 = groltbench::wallSeconds();
            ZvVST3Editor* editor = rig.create();
            const double c1 = groltbench::threadCpuSeconds(), w1 = groltbench::wallSeconds();
            groltbench::Vst3EditorRig::show(editor);
            const double c2 = groltbench::threadCpuSeconds(), w2 = groltbench::wallSeconds();
            std::printf("%.3f %.3f %.3f %.3f\n", 1e3 * (c1 - c0), 1e3 * (w1 - w0), 1e3 * (c2 - c1), 1e3 * (w2 - w1));
            std::fflush(stdout);
            groltbench::Vst3EditorRig::close(editor);
        }
    }
    return 0;
}
