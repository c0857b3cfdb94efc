/*
 * Builds a new popup menu from the command list on each press and runs the entry the user picks.
 * The optional callables are asked at that moment, so texts, ticks and enabled states are current
 * whenever the menu opens. Menu ids are list positions plus one, which keeps 0 free for a
 * dismissed menu; invokeChoice maps them back.
 */
#include "widgets/menus/ZvPopupCommandMenu.h"

#include "widgets/menus/ZvNativePopupMenu.h"

void ZvPopupCommandMenu::setCommands(const std::vector<ZvPopupCommand>& list)
{
    if (&list != &commands)
        commands = list;
}

juce::Colour ZvPopupCommandMenu::GetBaseColor()
{
    auto* source = findAncestorSource(this);
    return source != nullptr ? source->GetBaseColor() : juce::Colours::transparentBlack;
}

void ZvPopupCommandMenu::mouseDown(const juce::MouseEvent&)
{
    if (commands.empty())
        return;
    ZvNativePopupMenu menu(this);
    for (size_t k = 0; k < commands.size(); ++k)
    {
        const auto& c = commands[k];
        const auto label = c.getText ? c.getText(*this, c, c.commandId) : c.text;
        const auto help = c.getHelp ? c.getHelp(*this, c, c.commandId) : c.help;
        const bool enabled = c.isEnabled ? c.isEnabled(*this, c, c.commandId) : true;
        const bool ticked = c.isTicked ? c.isTicked(*this, c, c.commandId) : false;
        // A separator still uses up its position: for A, "-", B the ids are 1 and 3, so an id
        // always leads back to its own command.
        if (label == "-")
        {
            menu.addSeparator();
            continue;
        }
        menu.addItem(static_cast<int>(k) + 1, label, enabled, ticked);
        if (help.isNotEmpty())
            menu.setLastItemDescription(help);
    }
    // The choice can arrive after this component is deleted; the pointer is null by then.
    juce::Component::SafePointer<ZvPopupCommandMenu> self(this);
    menu.showAtCursor(0, [self](int id) {
        if (self != nullptr)
            self->invokeChoice(id);
    });
}

void ZvPopupCommandMenu::invokeChoice(int id)
{
    // The list may have been replaced by a shorter one while the menu was open.
    if (id <= 0 || static_cast<size_t>(id) > commands.size())
        return;
    // A copy, because onInvoke may call setCommands and so destroy the stored command while its
    // callable is still running.
    const auto command = commands[static_cast<size_t>(id - 1)];
    if (command.onInvoke && command.onInvoke(*this, command, command.commandId))
        return;
    if (commandManager != nullptr)
        commandManager->invokeDirectly(command.commandId, false);
}

void ZvPopupCommandMenu::paint(juce::Graphics& g)
{
    const auto b = getLocalBounds();
    // Three bars and two gaps share the height: 20 gives bars of 4 at 0, 8 and 16.
    const int bar = b.getHeight() / 5;
    g.setColour(GetTextColor());
    for (int i = 0; i < 3; ++i)
        g.fillRect(b.getX(), b.getY() + i * 2 * bar, b.getWidth(), std::min(b.getHeight(), bar));
}
