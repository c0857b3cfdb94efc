/*
 * Turns a failed preset command into a dialog title and message, and shows them. The message is a
 * headline chosen by the command, followed by a detail chosen by the failure and worded for the
 * command. One forFailure takes these facts directly and the other reads them from the preset
 * manager; dialogParams and show then hand the finished text to the confirm dialog.
 */
#include "widgets/header/ZvPresetCommandNotice.h"

namespace
{
using Command = ZvPresetCommandNotice::Command;
using Failure = ZvGenericPresetManager::Failure;

// The switch names each command without a default, so a compiler can warn when a new one is added;
// the empty return covers a value outside the enumeration.
const char* titleOf(Command c)
{
    switch (c)
    {
    case Command::save: return "Save Preset";
    case Command::saveAs: return "Save Preset As";
    case Command::rename: return "Rename Preset";
    case Command::deletePreset: return "Delete Current Preset";
    case Command::createCategory: return "Create New Category";
    case Command::deleteCategory: return "Delete Current Preset Category";
    }
    return "";
}

const char* headlineOf(Command c)
{
    switch (c)
    {
    case Command::save:
    case Command::saveAs: return "The preset could not be saved.";
    case Command::rename: return "The preset could not be renamed.";
    case Command::deletePreset: return "The preset could not be moved to the trash.";
    case Command::createCategory: return "The category could not be created.";
    case Command::deleteCategory: return "The category could not be moved to the trash.";
    }
    return "";
}

bool isCategory(Command c) { return c == Command::createCategory || c == Command::deleteCategory; }
bool isSave(Command c) { return c == Command::save || c == Command::saveAs; }
bool isDelete(Command c) { return c == Command::deletePreset || c == Command::deleteCategory; }

// The full stop is added here: "Permission denied" becomes "Permission denied."
juce::String systemWords(std::error_code error)
{
    return juce::String::fromUTF8(error.message().c_str()) + ".";
}

// Gives the second paragraph of the message, or an empty string when there is no failure to
// explain, in which case forFailure leaves out the blank line too.
juce::String detailOf(Command c, Failure why, std::error_code error, const std::filesystem::path& folder)
{
    switch (why)
    {
    case Failure::none: return {};
    case Failure::name: return "A name must not be empty or hold \"/\", \"\\\" or control characters.";
    case Failure::nameTaken:
        if (isCategory(c))
            return "A category of this name already exists.";
        // Save As has its own wording, which speaks of a folder or a non-preset file in the way;
        // the other preset commands name another preset.
        return c == Command::saveAs ? "A folder or a file that is not a preset already has this name in this category."
                                    : "Another preset in its folder already has this name.";
    case Failure::missing:
        return c == Command::deleteCategory ? "The current preset is in no category."
                                            : "The preset is no longer in the preset folders.";
    case Failure::notAllowed:
        if (isSave(c))
            return "Presets are saved only inside the User presets folder.";
        return c == Command::deleteCategory ? "Only categories of User presets can be moved to the trash."
                                            : "Only presets inside the preset folders can be changed.";
    case Failure::file:
        if (isSave(c))
        {
            // What to do and where first; the system's words, when there are any, after that.
            juce::String advice = "Check that the User presets folder can be written and the disk is not full";
            // Without a folder the sentence just ends; with one, the path goes on its own line
            // with no full stop that could be taken for part of it.
            advice += folder.empty() ? juce::String(".") : ":\n" + juce::String::fromUTF8(folder.string().c_str());
            return error ? advice + "\n\nSystem message: " + systemWords(error) : advice;
        }
        // For commands other than saving, the system's message replaces the advice; the texts
        // below serve when the error code is zero.
        if (error)
            return systemWords(error);
        if (isDelete(c))
            return "Check that the preset folder and the trash can be written.";
        return c == Command::rename ? "Check that the preset's folder can be written."
                                    : "Check that the User presets folder can be written.";
    }
    return {};
}
} // namespace

ZvPresetCommandNotice ZvPresetCommandNotice::forFailure(Command command, Failure why, std::error_code error,
                                                        const std::filesystem::path& folder)
{
    const juce::String detail = detailOf(command, why, error, folder);
    return { titleOf(command), juce::String(headlineOf(command)) + (detail.isEmpty() ? juce::String() : "\n\n" + detail) };
}

ZvPresetCommandNotice ZvPresetCommandNotice::forFailure(Command command, const ZvGenericPresetManager& manager)
{
    // Takes the failure and the error as the manager holds them at this moment, so call it before
    // the manager is used for anything that may change them.
    return forFailure(command, manager.getLastFailure(), manager.getLastError(), manager.getUserRootPath());
}

ZvConfirmDialogParams ZvPresetCommandNotice::dialogParams(juce::Component* owner) const
{
    ZvConfirmDialogParams params;
    params.title = title;
    params.message = message;
    // The one button text set here; fields not assigned keep the defaults of the parameter struct.
    params.firstButtonText = "OK";
    params.owner = owner;
    return params;
}

void ZvPresetCommandNotice::show(juce::Rectangle<int> screenArea, juce::Component* owner) const
{
    // No parent is passed, in keeping with an area in screen coordinates; the owner travels inside
    // the parameters instead.
    ZvConfirmDialog::launch(dialogParams(owner), screenArea, nullptr);
}
