#pragma once

// The layout edit mode every editor carries (its first base): in edit mode each component with the
// "EditableComponent" property gets a drag handle; a lasso selects handles; Alt with '-', '|' or an arrow
// aligns the selected widgets. Five commands: 'edUI' (edit mode), 'dbgR' (a debug flag), 'dbDL' (the
// layout dump), select all and deselect all.
//
// Threads: message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class ZvComponentDragger;
class ZvDumpableLayout;

class ZvEditContainer : public juce::Component,
                        public juce::ApplicationCommandTarget,
                        public juce::LassoSource<ZvComponentDragger*>,
                        public juce::ChangeListener,
                        public juce::KeyListener
{
public:
    static constexpr juce::CommandID kEditModeCommand = 0x65645549;  // 'edUI'
    static constexpr juce::CommandID kDebugFlagCommand = 0x64626752; // 'dbgR'
    static constexpr juce::CommandID kDumpLayoutCommand = 0x6462444C; // 'dbDL'

    ZvEditContainer();
    ~ZvEditContainer() override;

    // Message thread: edit mode on makes a handle for every editable descendant (children first); off
    // deletes every handle. Nothing when unchanged.
    void setEditMode(bool on);
    bool isEditMode() const { return editMode; }
    // Message thread: the face that 'dbDL' prints through (not owned).
    void setDumpTarget(ZvDumpableLayout* target) { dumpTarget = target; }

    // Message thread: every handle among the descendants, deeper ones before their ancestors.
    std::vector<ZvComponentDragger*> findDraggers();
    void selectAllDraggers(bool selected);

    // Message thread: the process-wide flag of 'dbgR'.
    static bool debugFlag();

    // --- Toolkit overrides --------------------------------------------------------------------------------
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void parentHierarchyChanged() override;
    bool keyPressed(const juce::KeyPress& key) override;
    bool keyPressed(const juce::KeyPress& key, juce::Component*) override { return keyPressed(key); }

    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands(juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info) override;
    bool perform(const InvocationInfo& info) override;

    void findLassoItemsInArea(juce::Array<ZvComponentDragger*>& items, const juce::Rectangle<int>& area) override;
    juce::SelectedItemSet<ZvComponentDragger*>& getLassoSelection() override { return lassoSelection; }
    void changeListenerCallback(juce::ChangeBroadcaster*) override;

protected:
    // Message thread: the alignment keys (Alt with '-', '|' or an arrow); true when the key was one.
    bool handleAlignmentKey(const juce::KeyPress& key);
    // Message thread: the container's own lasso gesture.
    void beginLayoutLasso(const juce::MouseEvent& e);
    void dragLayoutLasso(const juce::MouseEvent& e);
    void endLayoutLasso();

private:
    bool editMode = false;
    ZvDumpableLayout* dumpTarget = nullptr;
    juce::SelectedItemSet<ZvComponentDragger*> lassoSelection;
    std::unique_ptr<juce::LassoComponent<ZvComponentDragger*>> lasso;
    juce::WeakReference<juce::Component> keyListenerHost;
};
