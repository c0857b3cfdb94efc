#pragma once

#include "editor/logo/ZvPreferencesPanel.h"
#include "editor/prefs/IZvPrefsPageOwner.h"
#include "widgets/style/ZvColorSource.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class IZvPlugInUI;
class ZvPluginCheckForUpdateService;

// The logo call-out: a tabbed panel laid over the left edge of the shell's view, beside the editor, with the
// editor's preferences, the about page and, when the update check found them, the update offer, the current
// release notes and the tips. It stands in the view that holds the editor's holder, in front of everything.
// Threads: message thread, every operation.
class ZvPluginLogoView final : public ZvPreferencesPanel, public ZvColorSource, public IZvPrefsPageOwner
{
public:
    static constexpr int kPageWidth = 500;

    // The component of the shell's view that holds `editor` (a direct child of the view, which is its
    // IZvPlugInUIHost), or null when the editor stands in no such view: then the call-out cannot open.
    static juce::Component* findHolder(IZvPlugInUI& editor);

    // Call only when findHolder answers a holder.
    explicit ZvPluginLogoView(IZvPlugInUI& editor);
    ~ZvPluginLogoView() override;

    std::unique_ptr<juce::Component> createPage(const juce::String& name) override;
    // (500, the editor's height less the tab row).
    juce::Point<int> getPageSize() override;
    IZvPlugInUI* getPlugInUI() override { return &editor; }
    ZvColorSource& getPageColorSource() override { return *this; }
    // The room the editor host leaves left of the editor while the call-out is open.
    int getEditorInset() const { return getWidth() - 10; }
    // Runs when the close button is pressed; without one the close button deletes the call-out.
    void setCloseHandler(std::function<void()> handler) { closeHandler = std::move(handler); }

    juce::Colour GetBaseColor() override { return juce::Colour(0xFF555555); }
    void buttonClicked(juce::Button* button) override;
    void parentSizeChanged() override;
    void resized() override;
    void paint(juce::Graphics& g) override;

    juce::DrawableButton& getCloseButton() { return closeButton; }
    // The service when it exists (the tabs are fixed when the call-out opens).
    static ZvPluginCheckForUpdateService* updateService();

private:
    int editorHeight() const;
    void placeCloseButton();

    IZvPlugInUI& editor;
    // Safe pointers: the shell may delete the editor before the header closes the call-out.
    juce::Component::SafePointer<juce::Component> editorComponent;
    juce::Component::SafePointer<juce::Component> holder;
    juce::Component::SafePointer<juce::Component> view;
    juce::DrawablePath closeShape;
    juce::DrawableButton closeButton{ "closebutton", juce::DrawableButton::ImageFitted };
    std::function<void()> closeHandler;
};
