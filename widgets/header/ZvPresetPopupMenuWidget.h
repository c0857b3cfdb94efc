#pragma once

// The header bar's preset menu: lists the presets of its own preset manager, shows the current preset's
// name (italic while the state differs from it), selects, cycles and compares through the preset
// operations of its parameter controller.
//
// Threads: message thread only.

#include "widgets/header/ZvHeaderBarWidget.h"

#include "presets/ZvGenericPresetManager.h"

#include <memory>

class ZvHeaderBarCompareButton;

// Message thread: creates the manager's User preset folder when it is missing.
void ensureUserPresetFolder(ZvGenericPresetManager& manager);

class ZvPresetPopupMenuWidget : public ZvHeaderBarWidget
{
public:
    static constexpr int kNoPreset = -1;
    static constexpr int kFactoryDefault = -2;

    ZvPresetPopupMenuWidget();
    ~ZvPresetPopupMenuWidget() override;

    // Message thread: -1 none, -2 the factory default, 0 and above a list position (see the widget's notes).
    void selectPreset(int position, bool apply);
    // Message thread: loads the record at the current position and makes it current; a preset that cannot
    // be read leaves no preset selected.
    void reloadCurrentPreset();
    // Message thread: takes ownership; frees the old current and compare records and ends comparing.
    void setCurrentPreset(ZvGenericPreset* record);

    // Message thread: the compare button this menu enables and resets (not owned; null unlinks).
    void SetCompareButton(ZvHeaderBarCompareButton* button);
    ZvHeaderBarCompareButton* GetCompareButton() const;

    ZvGenericPresetManager& GetPresetManager() { return manager; }
    const ZvGenericPreset* GetCurrentPreset() const { return current.get(); }
    const ZvGenericPreset* GetCompareRecord() const { return compare.get(); }
    int GetPosition() const { return position; }
    const juce::String& GetDisplayName() const { return displayName; }
    bool IsMenuOpen() const { return menuOpen; }
    bool IsComparing() const { return comparing; }
    // Message thread: whether the state differs from the current record (captures the state).
    bool IsModified();

    // Compare support (the compare button drives these).
    void SetApplying(bool on) { applying = on; }
    void SetComparing(bool on) { comparing = on; }
    // Message thread: replaces the compare record with a capture of the state; false when none came back.
    bool CaptureCompareRecord();
    void EndComparing();

    void mouseDown(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;

private:
    void menuChosen(int id);
    void selectNone();

    ZvGenericPresetManager manager{PortableDirectoryIterator::create, nullptr};
    std::unique_ptr<ZvGenericPreset> current;
    std::unique_ptr<ZvGenericPreset> compare;
    int position = kNoPreset;
    juce::Component::SafePointer<juce::Component> compareButton;
    juce::String displayName{"<select preset>"};
    bool menuOpen = false;
    bool comparing = false;
    bool applying = false;
};
