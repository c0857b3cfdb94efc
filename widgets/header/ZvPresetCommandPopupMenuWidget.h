#pragma once

// The header bar's preset command menu: save, save as, delete, and reveal the current preset or the preset
// folders of the preset menu it serves. Files are only written inside that menu's User preset folder; save
// and delete of the current preset go through that menu's preset manager. A save or delete that fails is
// told to the user (ZvPresetCommandNotice); a cancelled save dialog tells nothing.
//
// Threads: message thread only.

#include "widgets/header/ZvHeaderBarWidget.h"
#include "widgets/header/ZvPresetCommandNotice.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

class ZvGenericPreset;
class ZvPresetPopupMenuWidget;

class ZvPresetCommandPopupMenuWidget : public ZvHeaderBarWidget
{
public:
    // Runs a save dialog and hands the chosen file (a null file when cancelled) to `done`, later or at once.
    using SaveDialog = std::function<void(const juce::String& title, const juce::File& start,
                                          const juce::String& pattern, std::function<void(const juce::File&)> done)>;
    using Revealer = std::function<bool(const std::filesystem::path&)>;
    // Tells the user that a command failed.
    using Notice = std::function<void(const ZvPresetCommandNotice&)>;

    ZvPresetCommandPopupMenuWidget();
    ~ZvPresetCommandPopupMenuWidget() override;

    void SetPresetMenu(ZvPresetPopupMenuWidget* menu);
    ZvPresetPopupMenuWidget* GetPresetMenu() const;
    // Message thread: replaces the save dialog (the toolkit's asynchronous chooser when empty).
    void SetSaveDialog(SaveDialog dialog) { saveDialog = std::move(dialog); }
    // Message thread: replaces how files and folders are shown (xdg-open when empty).
    void SetRevealer(Revealer r) { revealer = std::move(r); }
    // Message thread: replaces how a failure is told (a call-out box at this widget when empty).
    void SetNotice(Notice n) { notice = std::move(n); }
    bool IsMenuOpen() const { return menuOpen; }

    // Message thread: captures the state, names it and writes it to `path` whole; the written record, or
    // null when nothing was captured or the file could not be written (then no file is created, and errno
    // holds the write's cause).
    std::unique_ptr<ZvGenericPreset> writePresetFile(const std::filesystem::path& path, const std::string& name);
    // Message thread: where a chosen file may be written: a .zvpreset file with a plain name inside the User
    // preset folder (at any depth); nothing otherwise.
    std::optional<std::filesystem::path> checkedSavePath(const juce::File& chosen) const;

    void mouseDown(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;

private:
    // The captured state under `name`; null when nothing was captured.
    std::unique_ptr<ZvGenericPreset> capturePreset(const std::string& name);
    void commandChosen(int id);
    void saveAs();
    void saveChosenFile(const juce::File& file);
    bool reveal(const std::filesystem::path& path);
    void tell(const ZvPresetCommandNotice& n);

    juce::Component::SafePointer<juce::Component> presetMenu;
    bool menuOpen = false;
    SaveDialog saveDialog;
    Revealer revealer;
    Notice notice;
    std::unique_ptr<juce::FileChooser> chooser;
};
