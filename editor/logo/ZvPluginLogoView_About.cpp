/*
 * Builds the about page once, top to bottom, in the constructor; after that just the button that
 * shows the plug-in's folder has work to do. fill() moves a running y down the content, gives each
 * row its rectangle and then sets the content to the height used. A click goes to reveal(), which
 * starts a child process and a timer, and timerCallback() polls the child until it ends and then
 * shows or hides the problem label. The three share revealChild: above 0 it is a process still to
 * be waited for, and the timer runs during that time.
 */
#include "editor/logo/ZvPluginLogoView_About.h"

#include "core/framework/IVekPlugIn.h"
#include "core/framework/IZvPlugInUI.h"
#include "core/framework/ZvPlugInVersion.h"
#include "editor/logo/ZvPlugInBundleFolder.h"
#include "editor/logo/ZvPluginLogoView.h"
#include "editor/logo/ZvPluginLogoView_Links.h"
#include "presets/ZvPresetFileOperations.h"
#include "widgets/decoration/ZvDecorationWidgets.h"
#include "widgets/resources/ZvResources.h"

#include <sys/wait.h>

#include <algorithm>
#include <cerrno>

juce::String ZvPluginLogoView_About::buildDate()
{
    // Fixed when this source file is compiled, so an incremental build that does not recompile it
    // keeps the earlier date.
    return __DATE__;
}

juce::String ZvPluginLogoView_About::copyrightText(const juce::String& date, const juce::String& vendor)
{
    // The year is what follows the last space: "Apr 24 2024" gives "2024", and a day padded with
    // two spaces changes nothing.
    const juce::String year = date.trim().fromLastOccurrenceOf(" ", false, false);
    return juce::String::fromUTF8("Copyright \xc2\xa9 2001-") + year + " " + vendor;
}

ZvPluginLogoView_About::ZvPluginLogoView_About(ZvPluginLogoView& panel)
{
    const auto size = panel.getPageSize();
    setSize(size.x, size.y);
    viewport.setBounds(0, 0, std::max(0, size.x - 8), size.y);
    viewport.setScrollBarsShown(true, false);
    // Narrower than the viewport by the scroll bar's width, so the vertical bar does not cover the
    // rows.
    content.setSize(std::max(0, size.x - getLookAndFeel().getDefaultScrollbarWidth() - 8), size.y);
    viewport.setViewedComponent(&content, false);
    addAndMakeVisible(viewport);
    fill(panel);
}

ZvPluginLogoView_About::~ZvPluginLogoView_About()
{
    stopTimer();
    // A child that is never waited for stays behind as a zombie, and waiting here would block the
    // message thread.
    if (revealChild > 0)
        ZvPresetFileOperations::reapInBackground(revealChild);
}

bool ZvPluginLogoView_About::reveal(const juce::File& folder)
{
    // A second call while one runs starts nothing, even for another folder: overwriting
    // revealChild would lose the process that still has to be reaped.
    if (revealChild > 0)
        return true;
    revealChild = ZvPresetFileOperations::startProcess(
        ZvPresetFileOperations::revealCommand(folder.getFullPathName().toStdString()));
    revealProblem.setVisible(revealChild <= 0);
    if (revealChild <= 0)
        return false;
    startTimer(100);
    return true;
}

void ZvPluginLogoView_About::timerCallback()
{
    int status = 0;
    // WNOHANG makes this a poll: 0 means still running, and the next tick asks again. revealChild
    // must be a real process id here, since -1 would wait for any child of the host.
    const pid_t done = ::waitpid(revealChild, &status, WNOHANG);
    // Copied at once, before another call can change errno.
    const int error = errno;
    if (done == 0 || (done < 0 && error == EINTR))
        return;
    stopTimer();
    revealChild = -1;
    // A host that reaps its children itself (or ignores SIGCHLD) leaves nothing to tell: no problem shown.
    if (done < 0)
        revealProblem.setVisible(error != ECHILD);
    else
        revealProblem.setVisible(!WIFEXITED(status) || WEXITSTATUS(status) != 0);
}

void ZvPluginLogoView_About::fill(ZvPluginLogoView& panel)
{
    IVekPlugIn* plugIn = panel.getPlugInUI() != nullptr ? panel.getPlugInUI()->GetPlugIn() : nullptr;
    const auto area = content.getLocalBounds().reduced(8);
    const int pageHeight = panel.getPageSize().y;
    int y = area.getY();
    // Each step takes its height from what is left.
    auto take = [&](int h) {
        // The height is cut to what remains above the area's bottom, so y never passes it; with 10
        // left, take(18) returns a row 10 high.
        const int t = std::clamp(h, 0, std::max(0, area.getBottom() - y));
        const int top = y;
        y += t;
        return juce::Rectangle<int>(area.getX(), top, area.getWidth(), t);
    };
    auto label = [&](const juce::String& text, int h) {
        auto* l = new ZvLabelWidget();
        items.add(l);
        l->setName(text);
        l->SetTextAlignment(1, 1);
        l->setBounds(take(h));
        content.addAndMakeVisible(l);
        return l;
    };

    if (plugIn != nullptr)
    {
        std::vector<juce::Image> logos;
        for (const std::string& name : plugIn->getLogoNames())
        {
            const juce::Image image = loadResourceImage(juce::String::fromUTF8(name.c_str()));
            // The height check also protects the divisions by getHeight() below.
            if (image.isValid() && image.getHeight() > 0)
                logos.push_back(image);
        }
        if (!logos.empty())
        {
            take(8);
            const auto row = take(80);
            // Logos are scaled to 80 high with 8 between them and 8 at both ends. One 200 x 100
            // image becomes 160 wide and total is 176; in an area at x 8, 384 wide, it starts at 8
            // + 192 - 88 + 8 = 120 and ends at 280, centred on 200.
            int total = 8;
            for (const auto& image : logos)
                total += image.getWidth() * 80 / image.getHeight() + 8;
            int x = area.getX() + area.getWidth() / 2 - total / 2 + 8;
            for (const auto& image : logos)
            {
                auto* w = new ZvImageWidget();
                items.add(w);
                w->SetImage(image, false);
                const int width = image.getWidth() * 80 / image.getHeight();
                w->setBounds(x, row.getY(), width, row.getHeight());
                content.addAndMakeVisible(w);
                x += width + 8;
            }
            take(16);
        }
        label(juce::String::fromUTF8(plugIn->getName(0).c_str()), 30);
    }
    label("v." + juce::String(versionText()), 18);

    if (plugIn != nullptr)
    {
        const auto links = plugIn->getAboutLinks();
        if (!links.empty())
            take(16);
        for (const VekAboutLink& link : links)
        {
            auto* l = new ZvLogoViewLinkLabel(juce::String::fromUTF8(link.text.c_str()),
                                              juce::URL(juce::String::fromUTF8(link.address.c_str())));
            items.add(l);
            l->setBounds(take(18));
            content.addAndMakeVisible(l);
            take(std::max(0, link.gap));
        }
    }

    take(16);
    const auto row = take(24);
    const int w = std::min(row.getWidth(), revealButton.getBestWidthForHeight(24));
    revealButton.setBounds(row.getCentreX() - w / 2, row.getY(), w, row.getHeight());
    revealButton.setAction([this] { reveal(getPlugInBundleFolder()); });
    content.addAndMakeVisible(revealButton);
    // Where the page would otherwise stay silent: no file manager could be shown.
    revealProblem.setText("No file manager could be opened (xdg-open is missing or failed).",
                          juce::dontSendNotification);
    revealProblem.setJustificationType(juce::Justification::centred);
    revealProblem.setColour(juce::Label::textColourId, juce::Colour(0xffff8a80));
    revealProblem.setFont(juce::Font(13.0f));
    revealProblem.setBounds(take(18));
    // Added hidden, but its row is already taken, so showing it later moves nothing.
    content.addChildComponent(revealProblem);

    // Pushes the last two lines towards the page's bottom, with a gap of at least 16 if there is
    // room. On a page 400 high with y at 200 it takes 130, and the two 18 high lines end at 366.
    take(std::max(16, pageHeight - y - 70));
    // Without a plug-in the vendor is empty, and trimEnd removes the space left after the year.
    label(copyrightText(buildDate(), plugIn != nullptr ? juce::String::fromUTF8(plugIn->getVendorName().c_str())
                                                       : juce::String()).trimEnd(),
          18);
    label("Built: " + buildDate(), 18);
    content.setSize(content.getWidth(), y + 8);
}
