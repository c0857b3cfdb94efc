#include "shells/gui/ZvSharedTooltipWindow.h"

#include "shells/gui/ZvX11Connection.h"

namespace
{
constexpr int kOffDelayMs = 100000;
}

ZvSharedTooltipWindow& ZvSharedTooltipWindow::forVst3()
{
    static ZvSharedTooltipWindow shared;
    return shared;
}

ZvSharedTooltipWindow& ZvSharedTooltipWindow::forVst2()
{
    static ZvSharedTooltipWindow shared;
    return shared;
}

ZvSharedTooltipWindow& ZvSharedTooltipWindow::forAax()
{
    static ZvSharedTooltipWindow shared;
    return shared;
}

void ZvSharedTooltipWindow::acquire()
{
    if (window == nullptr)
    {
        // The tooltip window is the first to reach the toolkit's desktop, and with it the X connection.
        ZvX11Connection::prepareToolkitDisplay();
        window = std::make_unique<juce::TooltipWindow>(nullptr, kOffDelayMs);
        delay = kOffDelayMs;
    }
    ++users;
}

void ZvSharedTooltipWindow::release()
{
    if (users > 0 && --users == 0)
        window.reset();
}

void ZvSharedTooltipWindow::setEnabled(bool on)
{
    if (window == nullptr)
        return;
    delay = on ? 0 : kOffDelayMs;
    window->setMillisecondsBeforeTipAppears(delay);
}

int ZvSharedTooltipWindow::getDelay() const
{
    return window == nullptr ? -1 : delay;
}
