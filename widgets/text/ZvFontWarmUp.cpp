#include "widgets/text/ZvFontWarmUp.h"

#include "core/framework/ZvModuleConstants.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace
{
// What editors show most, the most frequent first: the warm-up may be stopped part way.
constexpr const char kCommonCharacters[] = " 0123456789.-%eaiotnsrlhdcumpfgbywvkxqjzEAIOTNSRLHDCUMPFGBYWVKXQJZ"
                                           "+:/()[],'&!?#*=<>_\"@;$^`{|}~\\";

// The styles editors draw with: a font made without one asks for "<Regular>".
constexpr const char* kStyles[] = {"<Regular>", "Regular", "Bold"};
constexpr std::size_t kFaces = std::size(kStyles);

struct WarmUp
{
    std::mutex lock;
    std::condition_variable ended;
    std::thread thread;
    std::atomic<bool> stop{false};
    std::atomic<int> glyphs{0};
    bool started = false;
    bool running = false;
    // Written by the warm-up's thread just before it ends.
    bool ready = false;
    juce::String family;
    juce::Typeface::Ptr faces[kFaces];
};

WarmUp& warmUp()
{
    // Its thread is joined by `release`, at module exit or from an exit handler registered after this is made.
    static WarmUp state;
    return state;
}

// A face of the toolkit's own kind loads a glyph here without the fallback font a missing one would bring
// in (that goes through the look and feel, message-thread state).
struct GlyphLoader : juce::CustomTypeface
{
    static bool load(juce::CustomTypeface& face, juce::juce_wchar character)
    {
        return (face.*(&GlyphLoader::loadGlyphIfPossible))(character);
    }
};

// The face the look and feel resolves a sans-serif font to, when its sans-serif family is `family`.
juce::Typeface::Ptr resolveSansFace(const juce::Font& font, const juce::String& family)
{
    if (family.isEmpty())
        return juce::Font::getDefaultTypefaceForFont(font);
    juce::Font named(font);
    named.setTypefaceName(family);
    return juce::Typeface::createSystemTypefaceFor(named);
}

// The installed face a request for this family and style opens: the style itself, else "Regular", else the
// family's first (the toolkit's own order).
juce::String installedStyle(const juce::String& family, const juce::String& style)
{
    const auto styles = juce::Font::findAllTypefaceStyles(family);
    for (const auto& candidate : {style, juce::String("Regular")})
        for (const auto& installed : styles)
            if (installed.equalsIgnoreCase(candidate))
                return installed;
    return styles[0];
}

// The toolkit's function-local statics the warm-up's thread would otherwise be the first to use.
void makeToolkitStatics()
{
    struct Registered : juce::DeletedAtShutdown
    {
    };
    delete new Registered();
    juce::ignoreUnused(juce::Font::getDefaultSansSerifFontName(), juce::Font::getDefaultSerifFontName(),
                       juce::Font::getDefaultMonospacedFontName(), juce::Font::getDefaultStyle(),
                       juce::Identifier("dir"));
}

void work()
{
    WarmUp& state = warmUp();
    const juce::String family = ZvFontWarmUp::preferredSansFamily();
    juce::Typeface::Ptr faces[kFaces];
    juce::String opened[kFaces];
    std::vector<juce::CustomTypeface*> fresh;
    for (std::size_t i = 0; i < kFaces; ++i)
    {
        faces[i] = resolveSansFace(juce::Font(juce::Font::getDefaultSansSerifFontName(), kStyles[i], 14.0f), family);
        if (faces[i] == nullptr)
            continue;
        // Styles that open the same installed face share one (and its glyphs).
        opened[i] = faces[i]->getName() + "\n" + installedStyle(faces[i]->getName(), faces[i]->getStyle());
        for (std::size_t j = 0; j < i; ++j)
            if (faces[j] != nullptr && opened[j] == opened[i])
            {
                faces[i] = faces[j];
                break;
            }
        if (auto* custom = dynamic_cast<juce::CustomTypeface*>(faces[i].get());
            custom != nullptr && std::find(fresh.begin(), fresh.end(), custom) == fresh.end())
            fresh.push_back(custom);
    }
    // Fresh faces, held only here: none of their glyphs is loaded yet.
    for (const char* c = kCommonCharacters; *c != '\0' && !state.stop.load(std::memory_order_relaxed); ++c)
        for (auto* face : fresh)
            if (!state.stop.load(std::memory_order_relaxed) && GlyphLoader::load(*face, static_cast<juce::juce_wchar>(*c)))
                state.glyphs.fetch_add(1, std::memory_order_relaxed);
    {
        const std::lock_guard<std::mutex> guard(state.lock);
        state.family = family;
        for (std::size_t i = 0; i < kFaces; ++i)
            state.faces[i] = faces[i];
        state.ready = true;
        state.running = false;
    }
    state.ended.notify_all();
}
} // namespace

void ZvFontWarmUp::start()
{
    WarmUp& state = warmUp();
    const std::lock_guard<std::mutex> guard(state.lock);
    if (state.started)
        return;
    state.started = true;
    state.stop = false;
    registerModuleRelease(&ZvFontWarmUp::release);
    // A process that ends without a module exit joins the thread in an exit handler, which runs before the
    // statics made before it go (ZvModuleLifetime.h): registered at the first start, right after the toolkit's
    // statics the thread uses, and at the second, after what the first run made.
    static const bool statics = [] {
        makeToolkitStatics();
        return true;
    }();
    (void) statics;
    static int starts = 0;
    if (++starts <= 2)
        std::atexit([] { ZvFontWarmUp::release(); });
    try
    {
        state.thread = std::thread(&work);
        state.running = true;
    }
    catch (const std::system_error&)
    {
        // No thread: the editor does the font work itself, as without a warm-up.
    }
}

void ZvFontWarmUp::finish()
{
    WarmUp& state = warmUp();
    std::thread ending;
    {
        const std::lock_guard<std::mutex> guard(state.lock);
        if (!state.thread.joinable())
            return;
        state.stop = true;
        ending = std::move(state.thread);
    }
    ending.join();
}

juce::String ZvFontWarmUp::preferredSansFamily()
{
    // A family the system does not have draws no text at all: without Arial (most Linux systems) the
    // toolkit's own sans-serif stays.
    return juce::Font::findAllTypefaceNames().contains("Arial") ? juce::String("Arial") : juce::String();
}

juce::Typeface::Ptr ZvFontWarmUp::madeAhead(const juce::Font& font, const juce::String& sansFamily)
{
    if (font.getTypefaceName() != juce::Font::getDefaultSansSerifFontName())
        return nullptr;
    finish();
    WarmUp& state = warmUp();
    const std::lock_guard<std::mutex> guard(state.lock);
    if (!state.ready || state.family != sansFamily)
        return nullptr;
    for (std::size_t i = 0; i < kFaces; ++i)
        if (font.getTypefaceStyle() == kStyles[i])
            return state.faces[i];
    return nullptr;
}

bool ZvFontWarmUp::waitUntilWarm(int limitMs)
{
    WarmUp& state = warmUp();
    std::unique_lock<std::mutex> held(state.lock);
    return state.ended.wait_for(held, std::chrono::milliseconds(limitMs), [&] { return !state.running; });
}

int ZvFontWarmUp::glyphsLoaded() { return warmUp().glyphs.load(); }

void ZvFontWarmUp::release()
{
    finish();
    WarmUp& state = warmUp();
    juce::Typeface::Ptr gone[kFaces];
    {
        const std::lock_guard<std::mutex> guard(state.lock);
        for (std::size_t i = 0; i < kFaces; ++i)
            gone[i] = std::move(state.faces[i]);
        state.ready = false;
        state.started = false;
        state.family.clear();
        state.glyphs = 0;
    }
}
