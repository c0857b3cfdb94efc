/*
 * Counts users in one static object per format and ties the JUCE tooltip window to that count and
 * to the switch. Each acquire needs one matching release, and setEnabled has an effect only
 * between them.
 */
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
    if (users == 0)
    {
        // The first editor reaches the toolkit's desktop, and with it the X connection, from here.
        ZvX11Connection::prepareToolkitDisplay();
        // Only the first user resets the delay; an editor opened later joins with tips as they
        // currently are.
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
    if (users == 0)
        return;
    delay = on ? 0 : kOffDelayMs;
    if (!on)
        window.reset();
    else if (window == nullptr)
        window = std::make_unique<juce::TooltipWindow>(nullptr, delay);
    else
        window->setMillisecondsBeforeTipAppears(delay);
}

int ZvSharedTooltipWindow::getDelay() const
{
    return users == 0 ? -1 : delay;
}
