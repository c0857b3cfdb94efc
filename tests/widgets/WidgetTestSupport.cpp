#include "tests/widgets/WidgetTestSupport.h"

#include "widgets/text/ZvPopupTextWidget.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <thread>
#include <fcntl.h>
#include <unistd.h>

namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace zvwidgettest
{
namespace
{
// Takes the bytes from the top down, undoing fourCC: 0x6761696e gives "gain", not hexadecimal
// digits.
std::string hex(std::uint32_t id)
{
    std::string s;
    for (int shift = 24; shift >= 0; shift -= 8)
        s += static_cast<char>((id >> shift) & 0xff);
    return s;
}

// The toolkit's GUI side, once for the binary.
class GuiEnvironment : public testing::Environment
{
public:
    void SetUp() override { gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override
    {
        // Must come before the reset below: the closed editors are toolkit components and need the
        // toolkit alive while they are deleted.
        ZvPopupTextWidget::deleteClosedEditors();
        gui.reset();
    }
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
};

// Registered during static initialisation, before the tests run; the test framework takes
// ownership of the object, so nothing here deletes it.
[[maybe_unused]] testing::Environment* const environment = testing::AddGlobalTestEnvironment(new GuiEnvironment);
} // namespace

void RecordingController::setParameterValue(std::uint32_t id, double value)
{
    // Six fixed decimals keep the line predictable: 0.5 on "gain" logs "set gain 0.500000".
    calls.push_back("set " + hex(id) + " " + juce::String(value, 6).toStdString());
    values.push_back(value);
}

void RecordingController::beginParameterGesture(std::uint32_t id) { calls.push_back("begin " + hex(id)); }
void RecordingController::endParameterGesture(std::uint32_t id) { calls.push_back("end " + hex(id)); }

std::vector<std::string> RecordingController::hostCalls() const
{
    std::vector<std::string> out;
    for (const auto& c : calls)
        if (c.rfind("set", 0) == 0 || c.rfind("begin", 0) == 0 || c.rfind("end", 0) == 0)
            out.push_back(c);
    return out;
}

int RecordingController::count(const std::string& prefix) const
{
    int n = 0;
    for (const auto& c : calls)
        n += c.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

bool RecordingEditor::WillSetParameterValue(std::uint32_t, double& value)
{
    // A negative replaceWith means no replacement, so the log below shows the value as the caller
    // gets it back.
    if (replaceWith >= 0.0)
        value = replaceWith;
    calls.push_back("will " + juce::String(value, 3).toStdString());
    return accept;
}

void RecordingEditor::DidSetParameterValue(std::uint32_t, double value)
{
    calls.push_back("did " + juce::String(value, 3).toStdString());
}

void ScriptedMenuPresenter::show(const juce::PopupMenu& menu, juce::Component*, int initialId,
                                 std::function<void(int)> done)
{
    ++shown;
    lastInitialId = initialId;
    lastItems.clear();
    // The true makes the iterator descend into submenus, so their items land in the same flat
    // list.
    for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
        {
            lastItems.push_back("-");
            continue;
        }
        std::string line = std::to_string(item.itemID) + " " + item.text.toStdString();
        if (item.isTicked)
            line += " [ticked]";
        if (!item.isEnabled)
            line += " [disabled]";
        lastItems.push_back(line);
    }
    // Answers before show returns, so a caller's callback runs inside its own call.
    if (done)
        done(answer);
}

juce::MouseEvent mouseAt(juce::Component& c, juce::Point<float> pos, juce::ModifierKeys mods, double eventMs,
                         double downMs, juce::Point<float> downPos, int clicks)
{
    // A negative x stands for "no separate press point"; the event then counts as not dragged,
    // because pos equals downPos.
    if (downPos.x < 0)
        downPos = pos;
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), pos, mods,
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                            juce::MouseInputSource::defaultTiltY, &c, &c, juce::Time(static_cast<juce::int64>(eventMs)),
                            downPos, juce::Time(static_cast<juce::int64>(downMs)), clicks, pos != downPos);
}

juce::MouseWheelDetails wheel(float dy, float dx)
{
    juce::MouseWheelDetails w{};
    w.deltaX = dx;
    w.deltaY = dy;
    w.isReversed = false;
    w.isSmooth = false;
    w.isInertial = false;
    return w;
}

juce::Image paintToImage(juce::Component& c, float scale, juce::Colour background)
{
    // At least one pixel each way, so an empty or strongly scaled-down component still gives a
    // valid image.
    juce::Image image(juce::Image::ARGB, std::max(1, static_cast<int>(c.getWidth() * scale)),
                      std::max(1, static_cast<int>(c.getHeight() * scale)), true);
    juce::Graphics g(image);
    if (!background.isTransparent())
        g.fillAll(background);
    g.addTransform(juce::AffineTransform::scale(scale));
    c.paintEntireComponent(g, false);
    return image;
}

std::string captureStdout(const std::function<void()>& run)
{
    // Empties the buffer first, or text printed earlier would end up in the capture.
    std::fflush(stdout);
    char path[] = "/tmp/zvstdoutXXXXXX";
    const int fd = mkstemp(path);
    const int saved = dup(1);
    dup2(fd, 1);
    run();
    // Pushes out what run left buffered while descriptor 1 still points at the file.
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    std::string out;
    // Both descriptors share one file offset, which the writes moved to the end.
    lseek(fd, 0, SEEK_SET);
    char buffer[256];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<size_t>(n));
    close(fd);
    unlink(path);
    return out;
}

bool pumpUntil(const std::function<bool()>& done)
{
    const auto deadline = juce::Time::getMillisecondCounter() + 20000;
    while (!done())
    {
        // The limit is checked only between messages, so a handler that blocks can overrun it.
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            std::this_thread::yield();
    }
    return true;
}
} // namespace zvwidgettest
