// The view header's preset side: the command menu and its dialogs, the readout, Compare, previous and next,
// the preset-target face and the parameter clipboard.
#include "editor/header/ZvShellPlugInViewHeader.h"

#include "core/framework/IVekPlugIn.h"
#include "core/framework/IZvPlugInUI.h"
#include "core/parameters/VekPlugInSnapshot.h"
#include "presets/record/ZvGenericPreset.h"
#include "presets/ZvGenericPresetManager.h"
#include "presets/ZvPresetFileOperations.h"
#include "widgets/dialogs/ZvConfirmDialog.h"
#include "widgets/dialogs/ZvStringRequestDialog.h"
#include "widgets/header/ZvPresetCommandNotice.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

namespace
{
// The two states without a stored preset each have an id for the plug-in and a locator for the
// editor. Both locators are invalid, and only the last field, read as `spare`, tells them apart: 0
// for the factory default, 1 for no preset.
constexpr std::uint64_t kFactoryDefaultId = 0x8000000000000000ull;
constexpr std::uint64_t kNoPresetId = 0x8000000000000001ull;
constexpr SettingLocator kFactoryDefaultLocator{ 0, 0, false, 0 };
constexpr SettingLocator kNoPresetLocator{ 0, 0, false, 1 };

// One clipboard serves every header in the loaded module, so parameters copied in one editor can
// be pasted in another. It is made on first use, and nothing here locks it.
std::unique_ptr<ZvGenericPreset>& presetClipboard()
{
    static std::unique_ptr<ZvGenericPreset> clipboard;
    return clipboard;
}

// Takes the bytes as UTF-8, so accented preset and category names survive; the conversion ends at
// the first null byte.
juce::String text(const std::string& s)
{
    return juce::String::fromUTF8(s.c_str());
}

// The ellipsis goes through fromUTF8 because juce::String takes a plain char pointer as ASCII; `s`
// itself must therefore be ASCII.
juce::String ellipsis(const char* s)
{
    return juce::String(s) + juce::String::fromUTF8("\xe2\x80\xa6");
}
}

// Null until something is copied. The pointer is borrowed and goes stale with the next Copy
// Parameters, which replaces the record.
const ZvGenericPreset* ZvShellPlugInViewHeader::getPresetClipboard()
{
    return presetClipboard().get();
}

// Without a plug-in the answer is the factory default locator, which is invalid, so callers that
// test `valid` take their path for no stored preset.
SettingLocator ZvShellPlugInViewHeader::currentLocator()
{
    IVekPlugIn* p = plugIn();
    return p != nullptr ? p->getCurrentPresetId() : kFactoryDefaultLocator;
}

// Makes a new record that the caller owns, or null without a plug-in, so every caller has to test
// it.
std::unique_ptr<ZvGenericPreset> ZvShellPlugInViewHeader::currentPresetRecord()
{
    IVekPlugIn* p = plugIn();
    return p != nullptr ? std::make_unique<ZvGenericPreset>(p->getCurrentPreset(0)) : nullptr;
}

// All entries carry the same commandId, so the action belongs to each entry's own onInvoke and not
// to its id.
void ZvShellPlugInViewHeader::buildPresetsCommandMenu()
{
    auto always = [](ZvPopupCommandMenu&, const ZvPopupCommand&, int) { return true; };
    auto notTicked = [](ZvPopupCommandMenu&, const ZvPopupCommand&, int) { return false; };
    // Evaluated when the menu asks, not when it is built, so the entries follow the current
    // preset. Factory Default and [No Preset] both have an invalid locator and disable them.
    auto withLocator = [this](ZvPopupCommandMenu&, const ZvPopupCommand&, int) {
        return plugInUI != nullptr && currentLocator().valid;
    };
    // This helper captures by reference and may only be used inside this function; the handlers it
    // stores hold copies of `perform` and of the predicates.
    auto command = [&](const juce::String& name, const char* help, std::function<void()> perform,
                       ZvPopupCommand::Callable<bool> enabled = {}) {
        ZvPopupCommand c;
        c.commandId = 1;
        c.text = name;
        c.help = help;
        // The editor is tested here, at the moment of the click, which is why the Paste and
        // Factory Default actions use plugInUI without a test of their own.
        c.onInvoke = [this, perform](ZvPopupCommandMenu&, const ZvPopupCommand&, int) {
            if (plugInUI != nullptr)
                perform();
            return true;
        };
        c.isTicked = notTicked;
        // An entry given no predicate of its own is enabled at all times.
        c.isEnabled = enabled ? enabled : ZvPopupCommand::Callable<bool>(always);
        return c;
    };
    ZvPopupCommand separator;
    separator.commandId = 1;
    separator.text = "-";

    std::vector<ZvPopupCommand> list;
    list.push_back(command("Save Parameters", "Save Plug-in Parameters to the current preset",
                           [this] {
                               const SettingLocator l = currentLocator();
                               // With no stored preset to write to, Save turns into Save As. This
                               // happens for changed factory defaults; under [No Preset]
                               // isModified() is false and the entry is disabled.
                               if (!l.valid)
                                   return showSaveParametersAs();
                               if (auto record = currentPresetRecord(); record && presetServer &&
                                                                        !presetServer->savePreset(l, *record))
                                   tellFailure(ZvPresetCommandNotice::Command::save);
                               // Runs after a failed save too, so the readout keeps showing the
                               // settings as modified. refreshCompareButton() then adds the undo
                               // and snapshot refresh that the readout does not do.
                               refreshPresetReadout();
                               refreshCompareButton();
                           },
                           [this](ZvPopupCommandMenu&, const ZvPopupCommand&, int) { return isModified(); }));
    list.push_back(command(ellipsis("Save Parameters As"), "Save Plug-in Parameters to a new preset",
                           [this] { showSaveParametersAs(); }));
    list.push_back(separator);
    list.push_back(command(ellipsis("Rename Current Preset"), "Rename the current preset",
                           [this] { askRenamePreset(); }, withLocator));
    list.push_back(command(ellipsis("Delete Current Preset"), "Delete the current preset",
                           [this] { askDeleteCurrentPreset(); }, withLocator));
    list.push_back(separator);
    list.push_back(command(ellipsis("Create New Category"), "Create a new category to store presets",
                           [this] { askCreateCategory(); }));
    list.push_back(command(ellipsis("Delete Current Category"), "Delete the category of the current preset",
                           [this] { askDeleteCurrentCategory(); }, withLocator));
    list.push_back(separator);
    list.push_back(command("Copy Parameters", "Copy the current parameters to the clipboard",
                           [this] { presetClipboard() = currentPresetRecord(); }));
    list.push_back(command("Paste Parameters", "Set the plugin settings to the parameters on the clipboard",
                           [this] {
                               const ZvGenericPreset* clip = presetClipboard().get();
                               if (clip == nullptr)
                                   return;
                               // Applied from a local copy, so the record and its UID stay usable
                               // even if the clipboard is replaced meanwhile.
                               const ZvGenericPreset copy = *clip;
                               plugInUI->ApplyPreset(copy);
                               // A record with UID 0 points at no stored preset, so the pasted
                               // settings show as [No Preset]; with another UID the preset it was
                               // copied from becomes the current one.
                               plugInUI->SetCurrentPresetLocator(copy.getUID() != 0 ? SettingLocator::fromUID(copy.getUID())
                                                                                    : kNoPresetLocator);
                               refreshPresetReadout();
                           },
                           [this](ZvPopupCommandMenu&, const ZvPopupCommand&, int) {
                               IVekPlugIn* p = plugIn();
                               // Disabled while the clipboard is empty or when this plug-in does
                               // not accept the data, since the copy may come from another editor.
                               return p != nullptr && presetClipboard() && p->acceptsPresetData(*presetClipboard());
                           }));
    list.push_back(separator);
    list.push_back(command("Factory Default", "Restore plugin settings to Factory Default", [this] {
        IVekPlugIn* p = plugIn();
        if (p == nullptr)
            return;
        std::unique_ptr<VekPlugInSnapshot> defaults(p->createSnapshotWithHostInfo());
        p->applySnapshot(defaults.get());
        // The editor gets the locator and the plug-in the matching id; change the two together, as
        // forgetCurrentPreset() does for the no-preset pair.
        plugInUI->SetCurrentPresetLocator(kFactoryDefaultLocator);
        p->setCurrentPresetUniqueId(kFactoryDefaultId);
        refreshPresetReadout();
    }));
    list.push_back(separator);
    list.push_back(command("Show In File Manager", "Reveal plugin settings file in system file browser",
                           [this] {
                               if (presetServer)
                                   presetServer->revealPresetFile(currentLocator());
                           },
                           withLocator));
    commandMenu.setCommands(list);
    commandMenu.setTooltip("Parameter Manager popup menu");
    addAndMakeVisible(commandMenu);
}

void ZvShellPlugInViewHeader::buildPresetReadout()
{
    presetReadout.setName("Preset");
    presetReadout.setTooltip("Popup Preset Selector Browser");
    // The browser opens through a replaceable function; while none is set, a click does nothing.
    presetReadout.SetMouseDownHandler([this](const juce::MouseEvent& e) {
        if (plugInUI == nullptr || !presetBrowserSeam())
            return;
        const auto at = e.getScreenPosition();
        // A 17 by 9 rectangle with the pointer on its middle pixel: a click at (100, 50) gives x
        // 92 to 108 and y 46 to 54.
        presetBrowserSeam()(*this, { at.x - 8, at.y - 4, 17, 9 });
    });
    addAndMakeVisible(presetReadout);
}

// Gives the stored name, "Factory Default", "[No Preset]", or an empty string while the editor is
// missing or the first scan is still running.
juce::String ZvShellPlugInViewHeader::getCurrentPresetName()
{
    if (plugInUI == nullptr)
        return {};
    const SettingLocator l = currentLocator();
    // An invalid locator first gets the factory name here, even the no-preset one; the test of
    // `spare` below then overrides it.
    juce::String name = presetServer && l.valid ? text(presetServer->getPresetName(l))
                                                : juce::String("Factory Default");
    // Until the first list is in, a preset not known yet has no name rather than none.
    if (l.spare == 0 && name.isEmpty() && presetServer && !presetServer->hasScanned())
        return {};
    // Also reached by a valid locator whose name is still empty once the scan is done, for
    // instance a preset no longer in the list.
    if (l.spare != 0 || name.isEmpty())
        name = "[No Preset]";
    return name;
}

// Picks what "unmodified" means: the stored preset for a valid locator, nothing for [No Preset],
// and the plug-in's default preset for the factory default. Null means there is nothing to compare
// with.
std::unique_ptr<ZvGenericPreset> ZvShellPlugInViewHeader::getComparisonPreset()
{
    const SettingLocator l = currentLocator();
    if (l.valid)
    {
        // The record belongs to the server, so the caller gets a copy of its own.
        const ZvGenericPreset* stored = presetServer ? presetServer->getPreset(l) : nullptr;
        return stored != nullptr ? std::make_unique<ZvGenericPreset>(*stored) : nullptr;
    }
    if (l.spare != 0)
        return nullptr;
    IVekPlugIn* p = plugIn();
    return p != nullptr ? std::make_unique<ZvGenericPreset>(p->getDefaultPreset()) : nullptr;
}

// Besides answering, each call replaces the comparisonPreset member. With nothing to compare
// against, the settings count as unmodified.
bool ZvShellPlugInViewHeader::isModified()
{
    IVekPlugIn* p = plugIn();
    if (p == nullptr)
        return false;
    comparisonPreset = getComparisonPreset();
    return comparisonPreset != nullptr && !p->presetEqualsCurrent(*comparisonPreset);
}

// The state is tested once and the result serves both the readout and Compare, so the two cannot
// disagree.
void ZvShellPlugInViewHeader::refreshPresetReadout()
{
    presetReadout.setName(getCurrentPresetName());
    const bool modified = isModified();
    presetReadout.SetModified(modified);
    presetReadout.repaint();
    refreshSnapshotColours();
    // Compare follows the same test, whichever command or notice brought the state.
    showCompare(modified);
}

void ZvShellPlugInViewHeader::showCompare(bool modified)
{
    // While Compare plays the preset it stays enabled to bring the settings back, until the settings or the
    // preset change.
    if (comparing && (modified || !(currentLocator() == comparedLocator)))
        comparing = false;
    // Once Compare has played the preset, `modified` is false and `comparing` true: the button
    // shows off but can still be pressed.
    compareButton.setEnabled(modified || comparing);
    // Set without notification, so that refreshing the button does not count as a press.
    compareButton.setToggleState(modified, juce::dontSendNotification);
}

// For changes that leave the preset name alone: it updates Compare, undo and snapshots but not the
// readout.
void ZvShellPlugInViewHeader::refreshCompareButton()
{
    showCompare(isModified());
    refreshUndoAndSnapshots();
}

// The toggle state picks the direction: on brings back the settings saved by the earlier press,
// off saves the present settings and plays the preset.
void ZvShellPlugInViewHeader::toggleCompare()
{
    if (plugInUI == nullptr)
        return;
    if (compareButton.getToggleState())
    {
        // Cleared before the settings are applied, so a refresh during the change already finds
        // the comparison ended.
        comparing = false;
        if (savedCurrentPreset)
            plugInUI->ApplyPreset(ZvGenericPreset(*savedCurrentPreset));
        return;
    }
    // Must come before ApplyPreset, which overwrites the settings that this record is meant to
    // bring back.
    savedCurrentPreset = currentPresetRecord();
    comparisonPreset = getComparisonPreset();
    if (comparisonPreset)
        plugInUI->ApplyPreset(ZvGenericPreset(*comparisonPreset));
    // The preset is heard: Compare stays enabled to bring the settings back.
    comparing = savedCurrentPreset != nullptr;
    // showCompare() checks against this locator: when another preset becomes current, the
    // comparison is over.
    comparedLocator = currentLocator();
    // A refresh during ApplyPreset still saw `comparing` unset and may have disabled the button,
    // so it is enabled here directly.
    compareButton.setEnabled(true);
}

// Moves through the list and wraps at both ends. With 5 presets, +1 from index 4 gives 5 and wraps
// to 0, and -1 from 0 gives -1 and wraps to 4. Larger steps do not carry over: +4 from 3 gives 0,
// not 2.
void ZvShellPlugInViewHeader::stepPreset(int delta)
{
    if (!presetServer || plugInUI == nullptr)
        return;
    if (!presetServer->hasScanned())
    {
        // There are no list positions before the first scan, so steps are added up for later; a
        // next and a previous cancel out.
        pendingSteps += delta;
        return;
    }
    // A current preset outside the list has a negative index and counts as position 0.
    const int p = std::max(0, presetServer->getPresetListIndex(currentLocator()));
    const int n = presetServer->getNumPresets();
    int q = p + delta;
    if (q >= n)
        q = 0;
    if (q < 0)
        q = n - 1;
    // In an empty list q ends as 0 or -1, neither below n and at least 0, so a default-made
    // locator is passed on instead of asking the server for an entry.
    applyPreset(q >= 0 && q < n ? presetServer->getPresetLocator(q) : SettingLocator{});
}

IParamServer* ZvShellPlugInViewHeader::getPresetServer()
{
    return presetServer.get();
}

// The caller owns the returned holder; null means there is no plug-in to capture.
IPresetHolder* ZvShellPlugInViewHeader::captureState()
{
    IVekPlugIn* p = plugIn();
    if (p == nullptr)
        return nullptr;
    // With the snapshot state, so that a cancelled audition also brings back A, B and the blend.
    return new ZvPresetHolder<VekPlugInSnapshot>(std::unique_ptr<VekPlugInSnapshot>(p->createSnapshot(1)));
}

// Accepts only the holder type that captureState() makes; null or another type is ignored. The
// holder is not deleted, so it can be restored again.
void ZvShellPlugInViewHeader::restoreState(IPresetHolder* holder)
{
    IVekPlugIn* p = plugIn();
    if (auto* h = dynamic_cast<ZvPresetHolder<VekPlugInSnapshot>*>(holder); h != nullptr && p != nullptr)
        p->applySnapshot(h->get());
}

// A preset the server knows is applied and becomes current by its UID. For an unknown one only the
// locator changes and the settings stay as they are.
void ZvShellPlugInViewHeader::applyPreset(const SettingLocator& locator)
{
    if (plugInUI == nullptr)
        return;
    const ZvGenericPreset* stored = presetServer ? presetServer->getPreset(locator) : nullptr;
    if (stored != nullptr)
    {
        // The copy keeps the settings and the UID usable should applying them change the server's
        // list.
        const ZvGenericPreset copy = *stored;
        plugInUI->ApplyPreset(copy);
        plugInUI->SetCurrentPresetLocator(SettingLocator::fromUID(copy.getUID()));
    }
    else
        plugInUI->SetCurrentPresetLocator(locator);
    refreshPresetReadout();
    refreshUndoAndSnapshots();
}

SettingLocator ZvShellPlugInViewHeader::getCurrentLocator()
{
    return currentLocator();
}

// In screen coordinates, so dialogs open at the preset readout.
juce::Rectangle<int> ZvShellPlugInViewHeader::dialogArea()
{
    return localAreaToGlobal(presetReadout.getBounds());
}

void ZvShellPlugInViewHeader::showSaveParametersAs()
{
    if (plugInUI == nullptr || !presetServer)
        return;
    // The dialog needs a category to save into, so a first one is made when there is none.
    if (presetServer->getNumCategories(2) == 0)
        presetServer->createCategory("Default");
    const SettingLocator position = presetServer->getCategoryPosition(2, currentLocator());
    const int count = presetServer->getNumCategories(2);
    auto items = std::make_shared<std::vector<ZvPopupMenuItem>>();
    // Each item carries 0x20000 plus its index as its value, so category 3 stays 0x20003 wherever
    // sorting puts its label. Such whole numbers are exact in a double, which makes the == below
    // reliable.
    for (int i = 0; i < count; ++i)
        items->push_back({ text(presetServer->getCategoryName(0x20000 + i)), double(0x20000 + i), {} });
    // Compares bytes, so capitals come before small letters: "Zebra" stands ahead of "apple".
    std::sort(items->begin(), items->end(), [](const ZvPopupMenuItem& a, const ZvPopupMenuItem& b) {
        return a.label.toStdString() < b.label.toStdString();
    });
    // Sorting has moved the rows, so the preset's own category is found again by value. A negative
    // position counts as category 0, and if no row matches, the first is selected.
    const double wanted = 0x20000 + std::max(0, position.first);
    int preselected = 0;
    for (std::size_t i = 0; i < items->size(); ++i)
        if ((*items)[i].value == wanted)
            preselected = static_cast<int>(i);

    ZvStringRequestDialogParams params;
    params.title = "Save Preset As";
    params.prompt = "Name:";
    // A stored preset named "Bass" suggests "Bass copy", so that accepting the suggestion does not
    // aim at the original.
    params.initialText = currentLocator().valid ? getCurrentPresetName() + " copy" : juce::String("Untitled Preset");
    params.okText = "Save";
    params.cancelText = "Cancel";
    params.selectorLabel = "Category:";
    params.selectorItems = items.get();
    params.selectorIndex = preselected;
    params.owner = this;
    // The answer comes later, when the header may be gone; the safe pointer then reads null and
    // the answer is dropped.
    juce::Component::SafePointer<ZvShellPlugInViewHeader> self(this);
    params.onResult = [self](ZvStringRequestDialog* d) {
        if (self == nullptr || d->isCancelled() || self->plugInUI == nullptr)
            return;
        self->saveParametersAsAsking(d->getText(), static_cast<int>(d->getSelectedValue()));
    };
    ZvStringRequestDialog::launch(params, dialogArea(), nullptr);
}

// Decides between saving at once, refusing and asking first. It looks at the disk, while
// saveParametersAs() does the writing.
void ZvShellPlugInViewHeader::saveParametersAsAsking(const juce::String& name, int category)
{
    if (!presetServer)
        return;
    // What stands under that name in the category's folder now, the list aside (it may not hold it yet).
    const ZvGenericPresetManager::CategoryInfo info = presetServer->findCategory(category);
    const auto target = info.folder != nullptr ? ZvPresetFileOperations::childPath(info.folder->getPath(),
                                                                                   name.toStdString(),
                                                                                   ZvGenericPresetManager::kExtension)
                                               : std::nullopt;
    // symlink_status does not follow links, so a link with a missing target still counts as a
    // taken name. Without a target path the status is empty, counts as not existing, and the save
    // below reports the problem.
    std::error_code ec;
    const auto status = target ? std::filesystem::symlink_status(*target, ec) : std::filesystem::file_status{};
    if (!std::filesystem::exists(status))
        return saveParametersAs(name, category); // the manager answers a bad name or category
    // A folder or a special file of that name is never replaced.
    if (!std::filesystem::is_regular_file(status) && !std::filesystem::is_symlink(status))
        return ZvPresetCommandNotice::forFailure(ZvPresetCommandNotice::Command::saveAs,
                                                 ZvGenericPresetManager::Failure::nameTaken)
            .show(dialogArea(), this);
    // The `false` lets the save go on without a stored current preset, as when saving changed
    // factory defaults.
    confirmThen("Save Preset As", "A preset with this name already exists in this category. Replace it?", "Replace",
                [this, name, category] { saveParametersAs(name, category); }, false);
}

void ZvShellPlugInViewHeader::saveParametersAs(const juce::String& name, int category)
{
    auto record = currentPresetRecord();
    if (!record || !presetServer)
        return;
    // The new UID goes into the record before it is written, so that the stored preset and the
    // locator set below agree; the original preset keeps its own.
    const std::uint64_t uid = record->assignNewUID();
    if (!presetServer->savePresetAs(category, name.toStdString(), *record))
        return tellFailure(ZvPresetCommandNotice::Command::saveAs); // the current preset stays
    plugInUI->SetCurrentPresetLocator(SettingLocator::fromUID(uid));
    refreshPresetReadout();
}

// `onOk` runs only if the dialog was accepted and the header, the editor and the server still
// exist, so callbacks may use presetServer untested.
void ZvShellPlugInViewHeader::askForText(const juce::String& title, const juce::String& initial,
                                         const juce::String& ok, std::function<void(const juce::String&)> onOk)
{
    ZvStringRequestDialogParams params;
    params.title = title;
    params.prompt = "Name:";
    params.initialText = initial;
    params.okText = ok;
    params.cancelText = "Cancel";
    params.owner = this;
    juce::Component::SafePointer<ZvShellPlugInViewHeader> self(this);
    params.onResult = [self, onOk](ZvStringRequestDialog* d) {
        if (self != nullptr && !d->isCancelled() && self->plugInUI != nullptr && self->presetServer)
            onOk(d->getText());
    };
    ZvStringRequestDialog::launch(params, dialogArea(), nullptr);
}

// The conditions are tested when the user answers, not when the dialog opens. With
// needsCurrentPreset, a preset that has lost its place meanwhile stops the action.
void ZvShellPlugInViewHeader::confirmThen(const juce::String& title, const juce::String& message,
                                          const juce::String& button, std::function<void()> onConfirm,
                                          bool needsCurrentPreset)
{
    ZvConfirmDialogParams params;
    params.title = title;
    params.message = message;
    params.firstButtonText = button;
    params.secondButtonText = "Cancel";
    params.owner = this;
    juce::Component::SafePointer<ZvShellPlugInViewHeader> self(this);
    params.onResult = [self, onConfirm, needsCurrentPreset](ZvConfirmDialog* d) {
        if (self != nullptr && d->isFirstChosen() && self->plugInUI != nullptr && self->presetServer &&
            (!needsCurrentPreset || self->currentLocator().valid))
            onConfirm();
    };
    ZvConfirmDialog::launch(params, dialogArea(), nullptr);
}

// The notice is built from the server as it stands, so call this straight after the failed
// command, before another one runs.
void ZvShellPlugInViewHeader::tellFailure(ZvPresetCommandNotice::Command command)
{
    if (presetServer)
        ZvPresetCommandNotice::forFailure(command, *presetServer).show(dialogArea(), this);
}

// Needs a live plugInUI. Afterwards the readout shows [No Preset] and nothing counts as modified,
// so Save Parameters and Compare are disabled.
void ZvShellPlugInViewHeader::forgetCurrentPreset()
{
    plugInUI->SetCurrentPresetLocator(kNoPresetLocator);
    if (IVekPlugIn* p = plugIn())
        p->setCurrentPresetUniqueId(kNoPresetId);
    refreshPresetReadout();
}

void ZvShellPlugInViewHeader::askRenamePreset()
{
    if (plugInUI == nullptr)
        return;
    // The locator is read on OK, so the name goes to the preset that is current then, not to the
    // one current when the dialog opened.
    askForText("Rename Preset", getCurrentPresetName(), "Rename", [this](const juce::String& name) {
        if (!presetServer->renamePreset(currentLocator(), name.toStdString()))
            tellFailure(ZvPresetCommandNotice::Command::rename);
        refreshPresetReadout();
    });
}

void ZvShellPlugInViewHeader::askCreateCategory()
{
    if (plugInUI == nullptr)
        return;
    // A new category leaves the current preset alone, so the readout needs no refresh.
    askForText("Create New Category", {}, "Create",
               [this](const juce::String& name) {
                   if (!presetServer->createCategory(name.toStdString()))
                       tellFailure(ZvPresetCommandNotice::Command::createCategory);
               });
}

void ZvShellPlugInViewHeader::askDeleteCurrentPreset()
{
    if (plugInUI == nullptr)
        return;
    // The preset is looked up after the confirmation, and it is forgotten only once the deletion
    // has succeeded.
    confirmThen("Delete Current Preset",
                "Are you sure you want to delete the current preset?\n\nThis operation cannot be undone.",
                "Move Preset to Trash", [this] {
                    // A preset that could not be deleted stays the current one.
                    if (!presetServer->deletePreset(currentLocator()))
                        return tellFailure(ZvPresetCommandNotice::Command::deletePreset);
                    forgetCurrentPreset();
                });
}

void ZvShellPlugInViewHeader::askDeleteCurrentCategory()
{
    if (plugInUI == nullptr)
        return;
    confirmThen("Delete Current Preset Category",
                "Are you sure you want to delete the current category and all presets in the category?\n\n"
                "This operation cannot be undone.",
                "Move Category to Trash", [this] {
                    // A preset in a root or below the first folder level names no category: nothing is deleted.
                    const SettingLocator position = presetServer->getCategoryPosition(0, currentLocator());
                    // `first` is used as a category only after the position proves valid and not a
                    // UID; the order of these tests matters.
                    if (!position.valid || position.isUID() || presetServer->findCategory(position.first).kind == 1)
                        return ZvPresetCommandNotice::forFailure(ZvPresetCommandNotice::Command::deleteCategory,
                                                                 ZvGenericPresetManager::Failure::missing)
                            .show(dialogArea(), this);
                    if (!presetServer->deleteCategory(position.first))
                        return tellFailure(ZvPresetCommandNotice::Command::deleteCategory);
                    // The current preset went with its category, so its locator must not stay in
                    // use.
                    forgetCurrentPreset();
                });
}
