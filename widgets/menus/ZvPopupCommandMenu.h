#pragma once

// A three-bar menu icon whose menu lists commands: each with a text, a help text and optional callables for
// the chosen action, the tick, the enabled state and the texts. A chosen command that no callable handles
// goes to the application command manager.
//
// Threads: message thread only.

#include "widgets/style/ZvColorSource.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class ZvPopupCommandMenu;

struct ZvPopupCommand
{
    template <typename R>
    using Callable = std::function<R(ZvPopupCommandMenu&, const ZvPopupCommand&, int commandId)>;

    int commandId = 0;
    juce::String text; // "-" adds a separator
    juce::String help;
    Callable<bool> onInvoke; // true: handled
    Callable<bool> isTicked;
    Callable<bool> isEnabled;
    Callable<juce::String> getText;
    Callable<juce::String> getHelp;
};

class ZvPopupCommandMenu : public juce::Component, public juce::SettableTooltipClient, public ZvColorSource
{
public:
    ZvPopupCommandMenu() = default;

    // Message thread: replaces the list with a copy.
    void setCommands(const std::vector<ZvPopupCommand>& list);
    const std::vector<ZvPopupCommand>& getCommands() const { return commands; }
    // Message thread: the manager that runs unhandled commands (not owned; none by default).
    void setCommandManager(juce::ApplicationCommandManager* manager) { commandManager = manager; }
    // Message thread: runs the command at 1-based menu id `id` as a menu choice would.
    void invokeChoice(int id);

    juce::Colour GetBaseColor() override;
    void mouseDown(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;

private:
    std::vector<ZvPopupCommand> commands;
    juce::ApplicationCommandManager* commandManager = nullptr;
};
