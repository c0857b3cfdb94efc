#pragma once

#include "editor/update/IZvPluginCheckForUpdateServiceClient.h"
#include "presets/IZvPresetTarget.h"
#include "widgets/buttons/ZvImageToggleButtons.h"
#include "widgets/buttons/ZvPaneButtons.h"
#include "widgets/buttons/ZvPillToggleButton.h"
#include "widgets/buttons/ZvRadioSelector.h"
#include "widgets/decoration/ZvDecorationWidgets.h"
#include "widgets/dialogs/ZvActionTextButton.h"
#include "widgets/header/ZvPresetCommandNotice.h"
#include "widgets/menus/ZvCurrentPresetReadout.h"
#include "widgets/menus/ZvFlatPopupMenuWidget.h"
#include "widgets/menus/ZvPopupCommandMenu.h"
#include "widgets/style/ZvColorSource.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class IVekPlugIn;
class IZvParameterController;
class IZvPlugInUI;
class ZvGenericPreset;
class ZvGenericPresetManager;
class ZvSnapshotBlendParameterProxy;

// The bar above every plug-in editor: logo (opens the logo call-out; red when an update exists), A/B
// snapshots and blend, undo and redo, the editor's help, display mode and magnification, Compare and Bypass,
// the preset command menu, previous and next preset and the current-preset readout that opens the preset
// browser. Its preset server is the one kept for the product's folder (ZvKeptPresetManagers): an attached
// editor lists what that manager knows at once while a scan off the message thread brings it up to date, and
// the readout, the open browsers and previous and next follow each new list (a step pressed before the first
// list came is made once it is in).
// Threads: message thread, every operation.
class ZvShellPlugInViewHeader final : public juce::Component,
                                      public ZvColorSource,
                                      public IZvPresetTarget,
                                      public IZvPluginCheckForUpdateServiceClient
{
public:
    // The header's height.
    static constexpr int kHeight = 80;

    // Opens the logo call-out for the editor and answers it (owned by the header) with the editor inset it
    // asks for; `close` closes it. The default opens ZvPluginLogoView; null opens nothing.
    using LogoViewFactory =
        std::function<std::unique_ptr<juce::Component>(IZvPlugInUI& editor, std::function<void()> close, int& inset)>;
    // Opens the preset browser for the header's preset target at a screen area (default: showPresetSelector
    // without a parent).
    using PresetBrowser = std::function<void(IZvPresetTarget& target, juce::Rectangle<int> screenArea)>;
    // The realtime modifier keys (Alt-click on a snapshot button).
    using ModifierSource = std::function<juce::ModifierKeys()>;

    ZvShellPlugInViewHeader();
    ~ZvShellPlugInViewHeader() override;

    // --- The shell view's calls ----------------------------------------------------------------------------
    void setParameterController(IZvParameterController* controller) { parameterController = controller; }
    // Attaches an editor (null detaches); an editor without generic presets is refused without a preset
    // server (false). The context values are kept and never read.
    bool setPlugInUI(IZvPlugInUI* editor, void* context, int index);
    int getMinimumWidth();
    void parameterChanged(int index, double value);

    // --- Seams (each process-wide default is set once by the shell or the product) -------------------------
    static void setLogoViewFactory(LogoViewFactory factory);
    static void setPresetBrowser(PresetBrowser browser);
    void setModifierSource(ModifierSource source) { modifiers = std::move(source); }

    // --- Component -----------------------------------------------------------------------------------------
    void paint(juce::Graphics& g) override;
    void resized() override { layoutWidgetsTwoLines(); }
    juce::Colour GetBaseColor() override;

    // --- IZvPresetTarget -----------------------------------------------------------------------------------
    IParamServer* getPresetServer() override;
    IPresetHolder* captureState() override;
    void restoreState(IPresetHolder* holder) override;
    void applyPreset(const SettingLocator& locator) override;
    SettingLocator getCurrentLocator() override;

    // --- Update-check client -------------------------------------------------------------------------------
    const ZvUpdateCheckInfo& getUpdateCheckInfo() override;
    void updateCheckFinished(ZvPluginCheckForUpdateService& service) override;

    // --- Preset side ---------------------------------------------------------------------------------------
    juce::String getCurrentPresetName();
    bool isModified();
    void refreshPresetReadout();
    void refreshCompareButton();
    void toggleCompare();
    void stepPreset(int delta);
    void showSaveParametersAs();
    void saveParametersAs(const juce::String& name, int category);
    // The same from the dialog: over an existing preset of that name in the category only once the user
    // has chosen Replace (asked asynchronously); a folder of that name is never replaced.
    void saveParametersAsAsking(const juce::String& name, int category);
    void askRenamePreset();
    void askDeleteCurrentPreset();
    void askCreateCategory();
    void askDeleteCurrentCategory();
    void closeLogoView();

    // The process-wide parameter clipboard (null when empty).
    static const ZvGenericPreset* getPresetClipboard();

    // --- Children (tests, gallery) -------------------------------------------------------------------------
    ZvImageWidget& getLogoButton() { return logoButton; }
    ZvActionTextButton& getBypassButton() { return bypassButton; }
    ZvActionTextButton& getCompareButton() { return compareButton; }
    ZvPopupCommandMenu& getCommandMenu() { return commandMenu; }
    ZvCurrentPresetReadout& getPresetReadout() { return presetReadout; }
    ZvPillToggleButton& getPreviousButton() { return previousButton; }
    ZvPillToggleButton& getNextButton() { return nextButton; }
    ZvPillToggleButton& getUndoButton() { return undoButton; }
    ZvPillToggleButton& getRedoButton() { return redoButton; }
    ZvRadioSelector& getSnapshotSelector() { return snapshotSelector; }
    ZvPillToggleButton& getBlendButton() { return blendButton; }
    ZvHelpToggleButton& getHelpButton() { return helpButton; }
    ZvFlatPopupMenuWidget& getMagnificationMenu() { return magnificationMenu; }
    Zv2PaneButton& getTwoModeButton() { return twoModeButton; }
    Zv3PaneButton& getThreeModeButton() { return threeModeButton; }
    ZvGenericPresetManager* getPresetManager() const { return presetServer.get(); }
    juce::Component* getLogoView() const { return logoView.get(); }
    ZvSnapshotBlendParameterProxy* getBlendProxy() const { return blendProxy; }

    void layoutWidgetsTwoLines();

private:
    friend class ZvSnapshotBlendParameterProxy;

    IVekPlugIn* plugIn() const;
    void buildPresetsCommandMenu();
    void buildPresetReadout();
    void buildBypass();
    void refreshUndoAndSnapshots();
    void refreshSnapshotColours();
    void showCompare(bool modified);
    void snapshotSelected();
    bool blendPressed();
    void logoClicked();
    void setBypass();
    SettingLocator currentLocator();
    std::unique_ptr<ZvGenericPreset> currentPresetRecord();
    std::unique_ptr<ZvGenericPreset> getComparisonPreset();
    juce::Rectangle<int> dialogArea();
    // The dialogs run their handler only when confirmed with an editor and a preset server (and, for the
    // confirmations that need one, a current preset).
    void askForText(const juce::String& title, const juce::String& initial, const juce::String& ok,
                    std::function<void(const juce::String&)> onOk);
    void confirmThen(const juce::String& title, const juce::String& message, const juce::String& button,
                     std::function<void()> onConfirm, bool needsCurrentPreset = true);
    // Tells the user why the preset server's last command failed.
    void tellFailure(ZvPresetCommandNotice::Command command);
    void forgetCurrentPreset();
    void dropPresetServer();
    void presetListChanged();
    void takePresetScan();
    static PresetBrowser& presetBrowserSeam();

    IZvPlugInUI* plugInUI = nullptr;
    IZvParameterController* parameterController = nullptr;
    void* context = nullptr;
    int contextIndex = -1;
    ZvImageWidget logoButton;
    ZvActionTextButton bypassButton;
    ZvPopupCommandMenu commandMenu;
    ZvCurrentPresetReadout presetReadout;
    ZvActionTextButton compareButton;
    ZvPillToggleButton previousButton, nextButton;
    ZvPillToggleButton undoButton, redoButton;
    ZvRadioSelector snapshotSelector;
    ZvPillToggleButton blendButton;
    ZvHelpToggleButton helpButton;
    ZvFlatPopupMenuWidget magnificationMenu;
    Zv2PaneButton twoModeButton;
    Zv3PaneButton threeModeButton;
    std::shared_ptr<ZvGenericPresetManager> presetServer;
    int presetListToken = 0;
    // Takes the list of the preset manager's scan once it has ended.
    struct ScanPoll final : juce::Timer
    {
        std::function<void()> tick;
        void timerCallback() override { tick(); }
    } presetScanPoll;
    // Previous and next pressed before the manager had a list, made once it has one.
    int pendingSteps = 0;
    std::unique_ptr<ZvGenericPreset> savedCurrentPreset, comparisonPreset;
    // Compare plays the preset of comparedLocator; savedCurrentPreset holds the settings it brings back.
    bool comparing = false;
    SettingLocator comparedLocator;
    ZvSnapshotBlendParameterProxy* blendProxy = nullptr;
    std::unique_ptr<juce::Component> logoView;
    ModifierSource modifiers;
    juce::WeakReference<ZvShellPlugInViewHeader>::Master masterReference;
    friend class juce::WeakReference<ZvShellPlugInViewHeader>;
};
