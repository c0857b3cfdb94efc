/*
 * Builds a tabbed panel over the editor's left side and creates each page by its tab name when it
 * is shown. The constructor fixes the tabs from what the editor and the update service offer at
 * that moment, then places the panel in the view. Sizes follow the editor's height, so a change of
 * the view's size rebuilds the page. The editor, holder and view components are held by safe
 * pointers, and sizes fall back to 0 once they are gone.
 */
#include "editor/logo/ZvPluginLogoView.h"

#include "core/framework/IZvPlugInUI.h"
#include "core/framework/IZvPlugInUIHost.h"
#include "editor/logo/ZvPluginLogoView_About.h"
#include "editor/logo/ZvPluginLogoView_Links.h"
#include "editor/logo/ZvPluginLogoView_Update.h"
#include "editor/prefs/ZvPluginLogoView_Prefs.h"
#include "editor/update/ZvPluginCheckForUpdateService.h"

#include <algorithm>

// Climbs from the editor until the parent is the host, and returns the child on that path; this is
// the editor itself when it sits directly in the host.
juce::Component* ZvPluginLogoView::findHolder(IZvPlugInUI& editor)
{
    auto* c = dynamic_cast<juce::Component*>(&editor);
    for (; c != nullptr; c = c->getParentComponent())
        if (dynamic_cast<IZvPlugInUIHost*>(c->getParentComponent()) != nullptr)
            return c;
    return nullptr;
}

// Never creates the service, so opening the panel starts no update check; callers must handle
// null.
ZvPluginCheckForUpdateService* ZvPluginLogoView::updateService()
{
    return ZvPluginCheckForUpdateService::getInstanceWithoutCreating();
}

ZvPluginLogoView::ZvPluginLogoView(IZvPlugInUI& ui)
    : ZvPreferencesPanel(true), editor(ui), editorComponent(dynamic_cast<juce::Component*>(&ui)),
      holder(findHolder(ui)), view(holder != nullptr ? holder->getParentComponent() : nullptr)
{
    if (editor.GetPreferencesPage() != nullptr)
        addPage("Preferences");
    addPage("About");
    if (auto* service = updateService())
    {
        if (service->isUpdateAvailable())
            addPage("Update");
        if (service->hasCurrentReleaseNotes())
            addPage("Current Release Notes");
        if (service->hasTipsAndTricks())
            addPage("Tips");
    }

    // The same size as in placeCloseButton(), so the cross is drawn at the button's scale.
    const float s = static_cast<float>(getTabRowHeight() - 8);
    juce::Path cross;
    cross.startNewSubPath(0.0f, 0.0f);
    cross.lineTo(s, s);
    cross.startNewSubPath(0.0f, s);
    cross.lineTo(s, 0.0f);
    closeShape.setPath(cross);
    closeShape.setFill(juce::FillType(juce::Colours::transparentBlack));
    closeShape.setStrokeType(juce::PathStrokeType(2.0f));
    closeShape.setStrokeFill(juce::FillType(GetBaseColor().contrasting(1.0f)));
    closeButton.setImages(&closeShape);
    addAndMakeVisible(closeButton);

    setRightInset(8);
    const int editorWidth = editorComponent != nullptr ? editorComponent->getWidth() : 0;
    // Starts at the holder's top and is no wider than the editor when that is under 500.
    setBounds(0, holder != nullptr ? holder->getY() : 0, std::min(editorWidth, kPageWidth), editorHeight());
    if (view != nullptr)
        view->addAndMakeVisible(this);
    toFront(false);
    placeCloseButton();
    closeButton.addListener(this);
    setColour(juce::ScrollBar::thumbColourId, GetBaseColor().contrasting(1.0f).withAlpha(0.8f));
}

ZvPluginLogoView::~ZvPluginLogoView()
{
    closeButton.removeListener(this);
    // Pages hold references to this object, so the page is removed while its members still exist.
    showPage({});
}

int ZvPluginLogoView::editorHeight() const
{
    return editorComponent != nullptr ? editorComponent->getHeight() : 0;
}

void ZvPluginLogoView::placeCloseButton()
{
    // With a tab row of 30 and a width of 500 the button is 22 square at x 462, leaving 16 on its
    // right.
    const int s = getTabRowHeight() - 8;
    closeButton.setBounds(getWidth() - s - 16, 4, s, s);
    closeButton.toFront(false);
}

std::unique_ptr<juce::Component> ZvPluginLogoView::createPage(const juce::String& name)
{
    if (name == "About")
        return std::make_unique<ZvPluginLogoView_About>(*this);
    if (name == "Preferences")
        return std::make_unique<ZvPluginLogoView_Prefs>(*this);
    auto* service = updateService();
    // The remaining pages need the service; a null page is the answer if it has gone since the
    // tabs were made.
    if (service == nullptr)
        return nullptr;
    if (name == "Update")
        return std::make_unique<ZvPluginLogoView_Update>(*this, *service);
    if (name == "Current Release Notes")
        return std::make_unique<ZvPluginLogoView_Links>(
            *this, std::vector<ZvPluginLogoView_Links::Link>{
                       ZvPluginLogoView_Links::openInBrowser("Current Release Notes", service->getCurrentReleaseNotesURL()) });
    if (name == "Tips")
        return std::make_unique<ZvPluginLogoView_Links>(
            *this, std::vector<ZvPluginLogoView_Links::Link>{
                       ZvPluginLogoView_Links::openInBrowser("Tips and Tricks", service->getTipsAndTricksURL()) });
    return nullptr;
}

juce::Point<int> ZvPluginLogoView::getPageSize()
{
    return { kPageWidth, editorHeight() - getTabRowHeight() };
}

void ZvPluginLogoView::buttonClicked(juce::Button* button)
{
    if (button != &closeButton)
    {
        ZvPreferencesPanel::buttonClicked(button);
        return;
    }
    // Either branch may destroy the panel, so nothing may touch its members afterwards.
    if (closeHandler)
        closeHandler();
    else
        delete this;
}

void ZvPluginLogoView::parentSizeChanged()
{
    // The size comes first, then the page is removed and made again under the same name, because
    // its height depends on the editor's.
    setSize(kPageWidth, editorHeight());
    placeCloseButton();
    const juce::String name = getCurrentPageName();
    showPage({});
    showPage(name);
}

void ZvPluginLogoView::resized()
{
    ZvPreferencesPanel::resized();
    // Showing a page resizes the panel: the close button stays at the right.
    placeCloseButton();
}

void ZvPluginLogoView::paint(juce::Graphics& g)
{
    const auto r = getLocalBounds();
    // The last 8 pixels are a shadow: at width 500 the solid part ends at 492, and
    // half-transparent black fades out from there to 500.
    const int s = std::min(r.getWidth(), 8);
    const int edge = r.getX() + r.getWidth() - s;
    g.setColour(GetBaseColor());
    g.fillRect(r.getX(), r.getY(), r.getWidth() - s, r.getHeight());
    g.drawVerticalLine(edge, static_cast<float>(r.getY()), static_cast<float>(r.getBottom()));
    g.setGradientFill(juce::ColourGradient(juce::Colours::black.withAlpha(0.5f), static_cast<float>(edge), 0.0f,
                                           juce::Colours::black.withAlpha(0.0f), static_cast<float>(r.getRight()), 0.0f,
                                           false));
    g.fillRect(edge, r.getY(), s, r.getHeight());
    g.setColour(juce::Colours::black);
    g.drawHorizontalLine(getTabRowHeight(), 0.0f, static_cast<float>(edge));
}
