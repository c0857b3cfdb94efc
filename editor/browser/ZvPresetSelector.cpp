/*
 * Runs the preset browser: it lays out the controls, carries selections from one list to the next
 * and applies presets to the target. A source or category narrows the preset list; a chosen preset
 * enables Apply and, with the toggle on, is applied at once. Cancel can undo that because the
 * constructor captures the target's state before anything is applied, and `applied` records
 * whether there is something to undo. A registry of open browsers lets the free functions at the
 * end reach those of one target.
 */
#include "editor/browser/ZvPresetSelector.h"

#include "presets/IParamServer.h"
#include "presets/ZvSettingsFiles.h"

#include "widgets/dialogs/ZvCallOutBox.h"
#include "widgets/style/ZvUIStyle.h"

#include <algorithm>
#include <vector>

namespace
{
constexpr int kMargin = 8;
constexpr int kRow = 22;
constexpr int kGap = 8;
constexpr int kListGap = 4;

// Holds plain pointers it does not own: the constructor adds each browser and the destructor takes
// it out, so an entry lasts as long as its object.
std::vector<ZvPresetSelector*>& openSelectors()
{
    static std::vector<ZvPresetSelector*> list;
    return list;
}

bool isCancelKey(const juce::KeyPress& key)
{
    return key.isKeyCode(juce::KeyPress::escapeKey)
        || (key.getModifiers().isCtrlDown() && (key.getKeyCode() == '.' || key.getTextCharacter() == '.'));
}

// For a full width of 628, -1 and 700 both give 628, while 500 stays 500.
int clampSize(int given, int full) { return given == -1 || given > full - 1 ? full : given; }
} // namespace

bool ZvPresetSelector::FilterField::keyPressed(const juce::KeyPress& key)
{
    // Return and the cancel keys go on to the dialog (Escape clears the text first).
    if (key.isKeyCode(juce::KeyPress::escapeKey))
        ZvSearchTextEditor::keyPressed(key);
    // Returning false leaves the key unused, so JUCE offers it to the parent; for Escape the base
    // class has already run by then and its answer is dropped.
    if (key.isKeyCode(juce::KeyPress::returnKey) || isCancelKey(key))
        return false;
    return ZvSearchTextEditor::keyPressed(key);
}

ZvPresetSelector::ZvPresetSelector(IZvPresetTarget* presetTarget, int width, int height)
    : target(presetTarget), categoriesModel(categoryList, *this), presetsModel(presetList, *this)
{
    openSelectors().push_back(this);
    if (auto* component = dynamic_cast<juce::Component*>(target))
    {
        targetComponent = component;
        // Tells the two meanings of a null SafePointer apart: the target never was a component, or
        // it was one and has been deleted.
        targetIsComponent = true;
    }
    if (target != nullptr)
        savedState.reset(target->captureState());

    categoryList.setMultipleSelectionEnabled(true);
    for (auto* child : std::initializer_list<juce::Component*>{ &searchField, &categoryList, &presetList,
                                                                &auditionToggle, &cancelButton, &applyButton })
        addAndMakeVisible(child);
    // layOut reads these bounds and runs only from this constructor, so the size has to be set
    // first.
    setSize(clampSize(width, kFullWidth), clampSize(height, kFullHeight));

    server = target != nullptr ? target->getPresetServer() : nullptr;
    int sourceCount = 0;
    if (server != nullptr)
    {
        server->refresh();
        sourceCount = std::max(0, server->getNumSourceTypes());
        for (int i = 0; i < sourceCount; ++i)
            sourceSelector.addSegment(juce::String::fromUTF8(server->getSourceTypeName(i).c_str()), false);
    }
    layOut(sourceCount);
    if (sourceCount > 0)
    {
        sourceSelector.setSelectedIndex(0);
        sourceSelector.setSelectionHandler([this](int index) { setSource(index); });
    }

    auditionToggle.setToggleState(getAutoApplySelectedPreset(), juce::dontSendNotification);
    auditionToggle.onClick = [this] { setAutoApplySelectedPreset(auditionToggle.getToggleState()); };
    cancelButton.onClick = [this] { cancel(); };
    applyButton.onClick = [this] { apply(); };

    searchField.setTextToShowWhenEmpty("Filter", juce::Colours::black.withAlpha(0.25f));
    searchField.setTextChangedHandler([this] { filterChanged(); });

    categoriesModel.setServer(server);
    presetsModel.setServer(server);
    // The lists need their models attached before selectOpeningPreset can select a row.
    categoryList.setModel(&categoriesModel);
    presetList.setModel(&presetsModel);

    openingLocator = target != nullptr ? target->getCurrentLocator() : SettingLocator{};
    selectOpeningPreset();

    updateApplyButton();
    for (auto* child : getChildren())
        child->addKeyListener(this);
    searchField.grabKeyboardFocus();
}

ZvPresetSelector::~ZvPresetSelector()
{
    auto& list = openSelectors();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    for (auto* child : getChildren())
        child->removeKeyListener(this);
    // The models are declared after the lists and so are destroyed before them; detaching keeps
    // the lists from holding a pointer to a dead model.
    categoryList.setModel(nullptr);
    presetList.setModel(nullptr);
}

void ZvPresetSelector::layOut(int sourceCount)
{
    auto content = getLocalBounds().reduced(kMargin);
    const int contentWidth = content.getWidth();
    searchField.setBounds(content.removeFromTop(std::min(kRow, content.getHeight())));
    content.removeFromTop(kGap);
    auto bottom = content.removeFromBottom(std::min(kRow, std::max(0, content.getHeight())));
    content.removeFromBottom(kGap);
    if (sourceCount > 0)
    {
        hasSourceSelector = true;
        addAndMakeVisible(sourceSelector);
        sourceSelector.setBounds(content.removeFromTop(std::min(kRow, std::max(0, content.getHeight()))));
        content.removeFromTop(kGap);
    }
    // Starting widths only, which layOutLists replaces. At 628 wide the content is 612, a unit is
    // 120 and both lists start 160 wide.
    const int unit = (contentWidth - 12) / 5;
    categoryList.setBounds(content.getX(), content.getY(), std::max(0, unit + 40), std::max(0, content.getHeight()));
    presetList.setBounds(categoryList.getRight() + kListGap, content.getY(), std::max(0, unit + 40),
                         std::max(0, content.getHeight()));

    auditionToggle.setBounds(bottom);
    auditionToggle.changeWidthToFitText();
    applyButton.changeWidthToFitText(bottom.getHeight());
    applyButton.setTopLeftPosition(bottom.getRight() - applyButton.getWidth(), bottom.getY());
    const int cancelWidth = cancelButton.getBestWidthForHeight(bottom.getHeight());
    cancelButton.setBounds(applyButton.getX() - kGap - cancelWidth, bottom.getY(), cancelWidth, bottom.getHeight());
}

void ZvPresetSelector::layOutLists()
{
    // At full width the right edge is 620 and the category list starts at 8, so it may take up to
    // 608. An ideal width of 150 ends it at 158, and the preset list fills 162 to 620.
    const int right = applyButton.getRight();
    const int width = std::clamp(categoriesModel.getIdealWidth(), 0, std::max(0, right - categoryList.getX() - kListGap));
    categoryList.setSize(width, categoryList.getHeight());
    const int left = categoryList.getRight() + kListGap;
    presetList.setBounds(left, presetList.getY(), std::max(0, right - left), presetList.getHeight());
}

void ZvPresetSelector::selectOpeningPreset() { selectPresetById(openingLocator, 0); }

void ZvPresetSelector::selectPresetById(const SettingLocator& locator, int source)
{
    const SettingLocator position = server != nullptr ? server->getCategoryPosition(source, locator) : SettingLocator{};
    // A locator of a preset that is gone comes back unchanged, in its id form (a negative category).
    if (!position.valid || position.spare != 0 || position.isUID())
    {
        categoryList.selectRow(0);
        presetsModel.clearCurrent();
        categorySelectionChanged();
        return;
    }
    categoryList.selectRow(position.first + 1);
    // Selecting a row that was already selected sends no notification, so the mask is passed on by
    // hand; the preset's category must be listed before selectLocator looks for its row.
    categorySelectionChanged();
    presetsModel.selectLocator(position);
    updateApplyButton();
}

void ZvPresetSelector::categorySelectionChanged()
{
    if (server != nullptr && liveTarget() == nullptr)
        return;
    presetsModel.setCategoryMask(categoriesModel.selectedMask());
    layOutLists();
}

void ZvPresetSelector::presetChosen()
{
    if (server != nullptr && presetsModel.hasCurrent())
    {
        const SettingLocator chosen = presetsModel.getCurrentLocator();
        chosenLocator = SettingLocator::fromUID(server->getPresetUID(chosen.first, int(chosen.second)));
    }
    updateApplyButton();
    // With the toggle off a choice only enables Apply; `applied` below is what tells cancel that
    // there is something to undo.
    if (!presetsModel.hasCurrent() || !auditionToggle.getToggleState())
        return;
    if (auto* live = liveTarget())
    {
        live->applyPreset(presetsModel.getCurrentLocator());
        applied = true;
    }
}

void ZvPresetSelector::presetsRebuilt() { updateApplyButton(); }

void ZvPresetSelector::serverListChanged()
{
    if (server == nullptr || liveTarget() == nullptr)
        return;
    // The preset chosen (else the opening one) is found again by its id.
    categoriesModel.rebuild();
    selectPresetById(chosenLocator.valid ? chosenLocator : openingLocator, categoriesModel.getSource());
}

void ZvPresetSelector::setSource(int source)
{
    if (server != nullptr && liveTarget() == nullptr)
        return;
    categoriesModel.setSource(source);
    presetsModel.setSource(source);
    // The category list keeps the selected row numbers that still exist when its rows change, so
    // the mask is worked out again for the new source.
    categorySelectionChanged();
}

void ZvPresetSelector::filterChanged()
{
    if (server != nullptr && liveTarget() == nullptr)
        return;
    presetsModel.setFilterText(searchField.getText().toStdString());
}

void ZvPresetSelector::updateApplyButton()
{
    const bool chosen = presetsModel.hasCurrent();
    applyButton.setEnabled(chosen);
    if (chosen)
    {
        const juce::Colour blue(0xff2283f6);
        applyButton.setColour(juce::TextButton::buttonColourId, blue);
        applyButton.setColour(juce::TextButton::buttonOnColourId, blue.darker(0.4f));
        applyButton.setColour(juce::TextButton::textColourOffId, juce::Colours::white);
        applyButton.setColour(juce::TextButton::textColourOnId, juce::Colours::white);
    }
    else
    {
        // With the saturation at 0 only the brightness counts, which is full because the blue
        // channel is ff, so the button turns white.
        applyButton.setColour(juce::TextButton::buttonColourId, juce::Colour(0xffeeeeff).withSaturation(0.0f));
        applyButton.setColour(juce::TextButton::buttonOnColourId, juce::Colour(63, 154, 250));
        applyButton.setColour(juce::TextButton::textColourOffId, juce::Colours::black);
        applyButton.setColour(juce::TextButton::textColourOnId, juce::Colours::white);
    }
}

void ZvPresetSelector::apply()
{
    // Nothing is chosen: the locator (-1, -1) would only make the plug-in forget its current preset.
    if (!presetsModel.hasCurrent())
        return;
    auto* live = liveTarget();
    if (live == nullptr)
        return;
    live->applyPreset(presetsModel.getCurrentLocator());
    applied = true;
    // Without the saved state, a cancel that arrives before the box is gone cannot undo what was
    // just applied.
    savedState.reset();
    closeBox();
}

void ZvPresetSelector::cancel()
{
    if (applied && savedState != nullptr)
        if (auto* live = liveTarget())
        {
            // The captured state goes in last, so that what the preset sets does not overwrite it.
            live->applyPreset(openingLocator);
            live->restoreState(savedState.get());
        }
    closeBox();
}

void ZvPresetSelector::dismiss()
{
    // Cleared before the models rebuild, so that calls they make back into the dialog find no
    // target. The rebuilt lists hold only "All" and no presets.
    target = nullptr;
    targetComponent = nullptr;
    server = nullptr;
    savedState.reset();
    categoriesModel.setServer(nullptr);
    presetsModel.setServer(nullptr);
    closeBox();
}

// May close the browser itself, so callers must stop at a null answer. `target` is a raw pointer:
// a deleted component is ruled out before the call on it, while a target that is not a component
// has no such check and relies on dismissPresetSelectors.
IZvPresetTarget* ZvPresetSelector::liveTarget()
{
    if (target == nullptr)
        return nullptr;
    // A deleted target is not asked again; lists of a server that is gone (or another plug-in's) are not applied.
    if ((targetIsComponent && targetComponent == nullptr) || target->getPresetServer() != server)
    {
        dismiss();
        return nullptr;
    }
    return target;
}

void ZvPresetSelector::closeBox() { ZvCallOutBox::hideEnclosing(this); }

juce::Colour ZvPresetSelector::GetBaseColor() { return getSharedUIStyle().getColour(2); }

void ZvPresetSelector::paint(juce::Graphics&)
{
    // Children do not inherit colours: the toggle gets its text colour itself.
    const auto text = GetTextColor();
    // Writes the colours only when one differs, as setting them can ask for another repaint.
    if (findColour(juce::ToggleButton::textColourId) != text || findColour(juce::Label::textColourId) != text
        || auditionToggle.findColour(juce::ToggleButton::textColourId) != text)
    {
        setColour(juce::ToggleButton::textColourId, text);
        setColour(juce::Label::textColourId, text);
        auditionToggle.setColour(juce::ToggleButton::textColourId, text);
    }
}

bool ZvPresetSelector::keyPressed(const juce::KeyPress& key) { return keyPressed(key, this); }

// Serves the dialog itself and, as key listener, its children. Return counts as used even when
// apply does nothing for want of a chosen preset.
bool ZvPresetSelector::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    if (key.isKeyCode(juce::KeyPress::returnKey))
    {
        apply();
        return true;
    }
    if (isCancelKey(key))
    {
        cancel();
        return true;
    }
    return false;
}

void ZvPresetSelector::parentHierarchyChanged()
{
    // The constructor asks for the focus before the dialog is on screen, so the request is
    // repeated once it shows.
    if (isShowing())
        searchField.grabKeyboardFocus();
}

void ZvPresetSelector::visibilityChanged() { parentHierarchyChanged(); }

ZvPresetSelector& showPresetSelector(IZvPresetTarget* target, juce::Rectangle<int> area, juce::Component* parent)
{
    // A parent of 600 x 400 gives 552 x 336; one of 900 x 700 is capped to 628 x 400.
    auto dialog = parent != nullptr
                      ? std::make_unique<ZvPresetSelector>(target, parent->getWidth() - 48, parent->getHeight() - 64)
                      : std::make_unique<ZvPresetSelector>(target, -1, -1);
    auto& ref = *dialog;
    auto& box = ZvCallOutBox::launchAsynchronously(std::move(dialog), area.reduced(8, 4), parent, true);
    if (auto* owner = dynamic_cast<juce::Component*>(target))
        box.closeWithOwner(owner);
    return ref;
}

void refreshPresetSelectors(IZvPresetTarget* target)
{
    if (target == nullptr)
        return;
    // Loops over a copy, because a browser that is destroyed erases itself from the registry,
    // which would invalidate iterators into it.
    const auto open = openSelectors();
    for (auto* selector : open)
        if (selector->getTarget() == target)
            selector->serverListChanged();
}

void dismissPresetSelectors(IZvPresetTarget* target)
{
    // A dismissed browser answers null from getTarget, so a null argument would match those still
    // in the registry.
    if (target == nullptr)
        return;
    const auto open = openSelectors();
    for (auto* selector : open)
        if (selector->getTarget() == target)
            selector->dismiss();
}
