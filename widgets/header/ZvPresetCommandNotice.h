#pragma once

// What the user is told when a preset or category command of an editor fails: the command's title and a
// message (what failed, then why when that is known), shown with one "OK" button in a call-out box.
//
// Threads: message thread only.

#include "presets/ZvGenericPresetManager.h"
#include "widgets/dialogs/ZvConfirmDialog.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <filesystem>
#include <system_error>

struct ZvPresetCommandNotice
{
    enum class Command
    {
        save,
        saveAs,
        rename,
        deletePreset,
        createCategory,
        deleteCategory
    };

    juce::String title;
    juce::String message;

    // The notice for `command` failed for `why`; a failed write names the system's `error` when there is one,
    // and a failed save says what to check in `folder` (the User presets folder) before it.
    static ZvPresetCommandNotice forFailure(Command command, ZvGenericPresetManager::Failure why,
                                            std::error_code error = {}, const std::filesystem::path& folder = {});
    // The same for the manager's last command (a save's folder: its User presets folder).
    static ZvPresetCommandNotice forFailure(Command command, const ZvGenericPresetManager& manager);

    // Message thread: the dialog show() opens (title, message, one "OK" button; it ends when `owner` goes).
    ZvConfirmDialogParams dialogParams(juce::Component* owner) const;
    // Message thread: shows the notice pointing at `screenArea` (screen coordinates, no parent); it closes
    // when `owner` (the editor's widget) is deleted first. OK, Return and Escape close it.
    void show(juce::Rectangle<int> screenArea, juce::Component* owner) const;
};
