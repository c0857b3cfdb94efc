/*
 * Runs the save, delete and reveal commands of a popup menu against the preset menu linked through
 * SetPresetMenu, reading that menu's manager and current position afresh instead of keeping them.
 * A click goes from mouseDown to commandChosen, which acts on the current item through the
 * manager, reveals a path or starts saveAs. From saveAs the chosen file passes saveChosenFile,
 * checkedSavePath and writePresetFile before the list is rescanned and the new entry selected. The
 * menu and the file dialog may answer late, so their callbacks hold a pointer that turns null with
 * this widget. Failed saves and deletes end in tell.
 */
#include "widgets/header/ZvPresetCommandPopupMenuWidget.h"

#include "widgets/header/ZvPresetPopupMenuWidget.h"
#include "widgets/menus/ZvNativePopupMenu.h"
#include "widgets/style/ZvUIStyle.h"

#include "core/framework/IZvParameterController.h"
#include "core/text/ZvTextUtilities.h"
#include "presets/ZvPresetFileOperations.h"

#include <cerrno>
#include <system_error>

namespace
{
using Command = ZvPresetCommandNotice::Command;
using Failure = ZvGenericPresetManager::Failure;

// Item ids that commandChosen compares against. They have to differ from one another and be above
// 0, since it drops ids of 0 or less.
constexpr int kSave = static_cast<int>(fourCC("save"));
constexpr int kSaveAs = static_cast<int>(fourCC("svas"));
constexpr int kDelete = static_cast<int>(fourCC("dele"));
constexpr int kRevealCurrent = static_cast<int>(fourCC("rcur"));
constexpr int kRevealFactory = static_cast<int>(fourCC("rfac"));
constexpr int kRevealUser = static_cast<int>(fourCC("rusr"));

std::filesystem::path toPath(const juce::File& f) { return std::filesystem::path(f.getFullPathName().toStdString()); }
juce::File toFile(const std::filesystem::path& p) { return juce::File(juce::String::fromUTF8(p.string().c_str())); }

} // namespace

// The one parameter slot is index 0, which mouseDown and paint ask about.
ZvPresetCommandPopupMenuWidget::ZvPresetCommandPopupMenuWidget() { SetSlotCount(1); }

ZvPresetCommandPopupMenuWidget::~ZvPresetCommandPopupMenuWidget() = default;

void ZvPresetCommandPopupMenuWidget::SetPresetMenu(ZvPresetPopupMenuWidget* menu) { presetMenu = menu; }

// Null once the menu is deleted, since the link does not own it, and null for a component of
// another type; callers test the result before use.
ZvPresetPopupMenuWidget* ZvPresetCommandPopupMenuWidget::GetPresetMenu() const
{
    return dynamic_cast<ZvPresetPopupMenuWidget*>(presetMenu.getComponent());
}

// Takes ownership of the controller's capture. Without a controller, or when it captures nothing,
// the result is null and no name is set.
std::unique_ptr<ZvGenericPreset> ZvPresetCommandPopupMenuWidget::capturePreset(const std::string& name)
{
    auto* controller = GetParameterController();
    std::unique_ptr<ZvGenericPreset> record(controller != nullptr ? controller->capturePreset() : nullptr);
    if (record != nullptr)
        record->setName(name);
    return record;
}

std::unique_ptr<ZvGenericPreset> ZvPresetCommandPopupMenuWidget::writePresetFile(const std::filesystem::path& path,
                                                                                const std::string& name)
{
    // Captured first: a file is only created for a record that fills it.
    std::unique_ptr<ZvGenericPreset> record = capturePreset(name);
    if (record == nullptr)
        return nullptr;
    // Beside the scans' id writes of every manager, in every process.
    auto* menu = GetPresetMenu();
    if (menu == nullptr)
        return nullptr;
    // The lock object lives until this function returns, so it covers the whole write; when it is
    // not held, nothing is written.
    const auto writes = menu->GetPresetManager().lockLibraryWrites();
    if (!writes.held() || !record->writeToFile(path, ZvGenericPreset::Links::replace))
        return nullptr;
    return record;
}

// Resolves the folder and a linked file first and only then tests that the result lies in the User
// tree. A test on the text alone would accept User/../Other/A.zvpreset.
std::optional<std::filesystem::path> ZvPresetCommandPopupMenuWidget::checkedSavePath(const juce::File& chosen) const
{
    auto* menu = GetPresetMenu();
    if (menu == nullptr || chosen == juce::File())
        return std::nullopt;
    // Another extension is replaced and a missing one added: "Pad.txt" and "Pad" both become
    // "Pad.zvpreset".
    auto file = chosen;
    if (!file.hasFileExtension(ZvGenericPresetManager::kExtension))
        file = file.withFileExtension(ZvGenericPresetManager::kExtension);
    // A name that the check would alter is refused, so a preset is not saved under a name the user
    // did not type.
    const auto name = file.getFileNameWithoutExtension().toStdString();
    if (ZvPresetFileOperations::checkedEntryName(name) != name)
        return std::nullopt;
    // Links resolved: neither "..", a linked folder nor a linked file may lead out of the User tree.
    const auto root = menu->GetPresetManager().getUserRootPath();
    std::error_code ec;
    // weakly_canonical resolves the part of the root that exists and keeps the rest, so a root
    // that is not there yet is no error at this step.
    const auto user = std::filesystem::weakly_canonical(root, ec);
    if (ec)
        return std::nullopt;
    // The folder must exist; a file that is a link must lead to an existing file inside the tree too.
    const auto folder = std::filesystem::canonical(toPath(file.getParentDirectory()), ec);
    if (ec || !std::filesystem::is_directory(folder, ec))
        return std::nullopt;
    // Only the folder is resolved so far; canonical would fail on the full path of a new file,
    // which does not exist yet.
    auto target = folder / toPath(file).filename();
    // This status error is deliberately kept out of ec: for a new file it reports "not found",
    // which must not refuse the save. A link that leads nowhere makes canonical set ec and is
    // refused below.
    std::error_code statusError;
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(target, statusError)))
        target = std::filesystem::canonical(target, ec);
    // The extension is tested on the resolved target, because a link named A.zvpreset can lead to
    // a file with a different one.
    if (ec || target == user || !ZvPresetFileOperations::isWithinFolder(user, target) || target.extension() != ZvGenericPresetManager::kExtension)
        return std::nullopt;
    // Put back under the root as the manager spells it, so that saveChosenFile can find the entry
    // by path. With root /u/User linked to /data/p, a target /data/p/Bass/A.zvpreset gives
    // Bass/A.zvpreset and so /u/User/Bass/A.zvpreset.
    return root / target.lexically_relative(user);
}

bool ZvPresetCommandPopupMenuWidget::reveal(const std::filesystem::path& path)
{
    return revealer ? revealer(path) : ZvPresetFileOperations::revealInFileBrowser(path);
}

void ZvPresetCommandPopupMenuWidget::tell(const ZvPresetCommandNotice& n)
{
    if (notice)
        notice(n);
    else
        n.show(localAreaToGlobal(getLocalBounds()), this);
}

void ZvPresetCommandPopupMenuWidget::mouseDown(const juce::MouseEvent& e)
{
    auto* menu = GetPresetMenu();
    if (menu == nullptr)
        return;
    // A bound parameter gets the click first; when it handles the click, no menu opens.
    if (HasBoundIds() && HandleParameterMouseDown(GetParameterID(0), e))
        return;
    ZvNativePopupMenu commands(this);
    menuOpen = true;
    repaint();
    const int position = menu->GetPosition();
    // Negative positions stand for no preset or the factory default, which have no list item, so
    // delete and reveal of the current preset are disabled for them.
    auto* item = position >= 0 ? menu->GetPresetManager().getPresetItem(position) : nullptr;
    commands.addItem(kSave, "Save Preset");
    commands.addItem(kSaveAs, "Save Preset As...");
    commands.addSeparator();
    commands.addItem(kDelete, "Delete Current Preset", item != nullptr && item->isUser());
    commands.addSeparator();
    commands.addItem(kRevealCurrent, "Reveal Current Preset File", position >= 0);
    commands.addSeparator();
    commands.addItem(kRevealFactory, "Reveal Factory Presets Directory");
    commands.addItem(kRevealUser, "Reveal User Presets Directory");
    juce::Component::SafePointer<ZvPresetCommandPopupMenuWidget> self(this);
    commands.showAtCursor(0, [self](int id) {
        if (self != nullptr)
            self->commandChosen(id);
    });
}

void ZvPresetCommandPopupMenuWidget::commandChosen(int id)
{
    // Reset before the early return, so the face is drawn closed again even when the id is 0 or
    // less and no command runs.
    menuOpen = false;
    repaint();
    auto* menu = GetPresetMenu();
    if (menu == nullptr || id <= 0)
        return;
    auto& manager = menu->GetPresetManager();
    // Looked up again: the list may have been rescanned while the menu was open.
    auto* item = menu->GetPosition() >= 0 ? manager.getPresetItem(menu->GetPosition()) : nullptr;
    // Save and delete go through the manager by id: it finds a preset whose file changed again, and acts
    // only inside the User tree.
    const SettingLocator locator = item != nullptr && item->getUID() != 0 ? SettingLocator::fromUID(item->getUID())
                                                                          : SettingLocator{};
    if (id == kDelete && item != nullptr && item->isUser())
    {
        // Without a valid id the manager cannot be told which preset to delete, so the failure is
        // reported as missing without asking it.
        if (!locator.valid)
            tell(ZvPresetCommandNotice::forFailure(Command::deletePreset, Failure::missing));
        else if (manager.deletePreset(locator))
            menu->selectPreset(ZvPresetPopupMenuWidget::kNoPreset, false);
        else
            tell(ZvPresetCommandNotice::forFailure(Command::deletePreset, manager));
    }
    else if (id == kRevealCurrent && item != nullptr)
        reveal(item->getPath());
    else if (id == kRevealFactory)
        reveal(manager.getFactoryRootPath());
    else if (id == kRevealUser)
    {
        // The folder is created first so that there is something to show.
        ensureUserPresetFolder(manager);
        reveal(manager.getUserRootPath());
    }
    else if (id == kSave && item != nullptr && item->isUser())
    {
        // Reached only for a user preset. Save with a factory preset, or with no list item at all,
        // falls through to the last branch and asks for a file.
        const std::unique_ptr<ZvGenericPreset> record = capturePreset(item->getName());
        // A failed capture is reported ahead of an invalid id; neither reaches the manager, so its
        // last failure is not used here.
        if (record == nullptr || !locator.valid)
            tell(ZvPresetCommandNotice::forFailure(Command::save, record == nullptr ? Failure::none : Failure::missing));
        else if (manager.savePreset(locator, *record))
        {
            // The position is looked up again by id after the save instead of trusting `item`; if
            // the preset is no longer found, none is selected.
            const ZvPresetItem* saved = manager.findItem(locator);
            menu->selectPreset(saved != nullptr ? saved->getListPosition() : ZvPresetPopupMenuWidget::kNoPreset, false);
        }
        else
            tell(ZvPresetCommandNotice::forFailure(Command::save, manager));
    }
    else if (id == kSave || id == kSaveAs)
        saveAs();
}

void ZvPresetCommandPopupMenuWidget::saveAs()
{
    auto* menu = GetPresetMenu();
    if (menu == nullptr)
        return;
    auto& manager = menu->GetPresetManager();
    ensureUserPresetFolder(manager);
    auto* item = menu->GetPosition() >= 0 ? manager.getPresetItem(menu->GetPosition()) : nullptr;
    const auto user = toFile(manager.getUserRootPath());
    // The suggested file is "Untitled" without a list item, the same name in the User folder for a
    // factory preset, and the preset's own file without its extension for a user preset.
    juce::File start = user.getChildFile("Untitled");
    if (item != nullptr && item->isFactory())
        start = user.getChildFile(juce::String::fromUTF8(item->getName().c_str()));
    else if (item != nullptr)
        start = toFile(item->getPath()).withFileExtension("");
    juce::Component::SafePointer<ZvPresetCommandPopupMenuWidget> self(this);
    auto done = [self](const juce::File& file) {
        if (self != nullptr)
            self->saveChosenFile(file);
    };
    if (saveDialog)
    {
        saveDialog("Save Preset As...", start, "*.zvpreset", done);
        return;
    }
    // Kept as a member because launchAsync returns at once and the chooser has to outlive the open
    // dialog.
    chooser = std::make_unique<juce::FileChooser>("Save Preset As...", start, "*.zvpreset");
    chooser->launchAsync(juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                             juce::FileBrowserComponent::warnAboutOverwriting,
                         [done](const juce::FileChooser& fc) { done(fc.getResult()); });
}

void ZvPresetCommandPopupMenuWidget::saveChosenFile(const juce::File& file)
{
    auto* menu = GetPresetMenu();
    if (menu == nullptr || file == juce::File())
        return; // cancelled
    const auto path = checkedSavePath(file);
    if (!path)
    {
        const auto name = file.getFileNameWithoutExtension().toStdString();
        // The name is checked again only to pick the message: a plain name such as "Pad" in a
        // folder outside the User tree reports notAllowed, a name the check would alter reports
        // name.
        const bool plain = ZvPresetFileOperations::checkedEntryName(name) == name;
        tell(ZvPresetCommandNotice::forFailure(Command::saveAs, plain ? Failure::notAllowed : Failure::name));
        return;
    }
    // Cleared so that an older error is not taken for the cause of this write.
    errno = 0;
    if (!writePresetFile(*path, path->stem().string()))
    {
        // A write that failed left its cause; nothing captured leaves none.
        const int error = errno;
        tell(ZvPresetCommandNotice::forFailure(Command::saveAs, error != 0 ? Failure::file : Failure::none,
                                               std::error_code(error, std::generic_category()),
                                               menu->GetPresetManager().getUserRootPath()));
        return;
    }
    auto& manager = menu->GetPresetManager();
    // The new file is not in the list until the rescan, so its index can only be looked up
    // afterwards. The selection does not apply the preset, as the file was just captured from the
    // current state.
    manager.rescan();
    menu->selectPreset(manager.findPresetIndexByPath(path->string()), false);
}

void ZvPresetCommandPopupMenuWidget::paint(juce::Graphics& g)
{
    drawFace(g, getLocalBounds(), juce::Colour::greyLevel(192.0f / 255.0f), menuOpen);
    const float W = static_cast<float>(getWidth()), H = static_cast<float>(getHeight());
    // One unit is a pixel at height 22, so the triangle grows with the height. At 30 by 22 its
    // corners are (11, 11), (19, 11) and (15, 15), pointing down.
    const float u = H / 22.0f, cx = W / 2.0f;
    juce::Path p;
    p.addTriangle(cx - 4.0f * u, H / 2.0f, cx + 4.0f * u, H / 2.0f, cx, H / 2.0f + 4.0f * u);
    g.setColour(juce::Colours::black);
    g.fillPath(p);
    // Drawn last so that the border lies over the face.
    if (GetParameterStateFlag(0))
    {
        g.setColour(getHighlightColour(GetParameterStateValue(0)).withMultipliedAlpha(0.25f));
        g.drawRect(getLocalBounds(), 2);
    }
}
