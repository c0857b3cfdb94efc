/*
 * Shows the editor's preference tree as rows whose controls write straight into the preference
 * items. configureFor() lays out the page, then rebuildTree() creates a header per group and a row
 * per entry. The tree view asks a row for its component when it needs one, and makeEditor() then
 * builds the control from the item's current value. An edit goes from the control's handler into
 * the item, then through edited() to the editor under the item's key. Rows and handlers keep plain
 * pointers to items and editor, so both must outlive the rows.
 */
#include "editor/prefs/ZvPluginLogoView_Prefs.h"

#include "presets/ZvPreferenceTree.h"
#include "presets/ZvSettingsFiles.h"
#include "editor/prefs/ZvPrefsControls.h"

#include "core/framework/IZvPlugInUI.h"
#include "widgets/color/ZvColorSwatchWidget.h"
#include "widgets/menus/ZvFlatPopupMenuWidget.h"
#include "widgets/style/ZvColorSource.h"

#include <algorithm>
#include <cmath>

PrefsItem::ItemComp::ItemComp(std::unique_ptr<juce::Component> e, float factor)
    : labelWidthFactor(factor), editor(std::move(e))
{
    addAndMakeVisible(*editor);
}

void PrefsItem::ItemComp::resized()
{
    // Moves just x, past the label column: a row 24 high with factor 7 puts the editor at 168 + 8
    // = 176. The y and size are those makeEditor() chose.
    editor->setTopLeftPosition(static_cast<int>(static_cast<float>(getHeight()) * labelWidthFactor) + 8, editor->getY());
}

PrefsItem::PrefsItem(bool isGroup, std::string itemKey, std::string itemLabel, ZvPreferenceItem* preference,
                     IZvPlugInUI* plugInUI)
    : group(isGroup), key(std::move(itemKey)), label(std::move(itemLabel)), item(preference), ui(plugInUI)
{
}

// rebuildTree() measures labels with this same font, so a change here also changes the column
// width; a 24 high row gives 18.
juce::Font PrefsItem::labelFont(int itemHeight) { return juce::Font(static_cast<float>(itemHeight) * 0.75f); }

void PrefsItem::paintItem(juce::Graphics& g, int width, int height)
{
    // Looked up at each paint, with black as the fallback when no ancestor supplies a colour.
    auto* source = ZvColorSource::findAncestorSource(getOwnerView());
    g.setColour(source != nullptr ? source->GetTextColor() : juce::Colours::black);
    g.setFont(labelFont(height));
    const auto text = juce::String::fromUTF8(label.c_str());
    if (group)
        g.drawText(text, 0, 0, width, height, juce::Justification::centredLeft, true);
    else
        // Narrowed rather than cut when even the widest column cannot hold it.
        g.drawFittedText(text + ":", 0, 0, static_cast<int>(static_cast<float>(getItemHeight()) * labelWidthFactor),
                         height, juce::Justification::centredRight, 1, 0.5f);
}

std::unique_ptr<juce::Component> PrefsItem::createItemComponent()
{
    // A row whose preference was not found still paints its label, but gets no control.
    if (group || item == nullptr)
        return nullptr;
    return std::make_unique<ItemComp>(makeEditor(), labelWidthFactor);
}

void PrefsItem::edited()
{
    // Without an editor the new value stays in the item and nothing is applied.
    if (ui != nullptr)
        ui->ApplyPreference(key);
}

std::unique_ptr<juce::Component> PrefsItem::makeEditor()
{
    const int h = getItemHeight();
    // Controls that fill the row get what the label column leaves. In a tree 400 wide with a 168
    // column, the menu is 400 - 168 - 8 = 224 wide and the slider, 64 less, is 160.
    const int labelColumn = static_cast<int>(static_cast<float>(h) * labelWidthFactor);
    const int treeWidth = getOwnerView() != nullptr ? getOwnerView()->getWidth() : 0;
    auto* pref = item;
    const auto kind = pref->kind;
    switch (kind)
    {
    case ZvPreferenceItem::kBool:
    {
        auto box = std::make_unique<ZvCheckbox>();
        box->setBounds(4, 4, h - 8, h - 8);
        box->setToggleState(pref->value.b, juce::dontSendNotification);
        box->setClickHandler([this, pref](ZvCheckbox* b) {
            // The handlers check the kind again before they write, so an item that has changed
            // kind since the control was made is left alone.
            if (pref->kind != ZvPreferenceItem::kBool)
                return;
            pref->value.b = b->getToggleState();
            edited();
        });
        return box;
    }
    case ZvPreferenceItem::kInt:
    {
        auto menu = std::make_unique<ZvFlatPopupMenuWidget>();
        menu->SetTextAlignment(0, 1);
        menu->SetPillBackground(false);
        menu->SetFlatStyleFlag(true);
        for (const auto& [text, value] : pref->choices)
            menu->AddItem(value, juce::String::fromUTF8(text.c_str()), {});
        menu->setBounds(4, 0, std::max(0, treeWidth - labelColumn - 8), h);
        menu->SelectNearestValue(pref->value.i, false);
        menu->SetStateChangedHandler([this, pref](ZvTrackedMultistateButtonWidget* w, bool) {
            // The handler is given the base type; the cast holds because it is attached to the
            // popup menu made above.
            const auto value = static_cast<std::int32_t>(static_cast<ZvPopupMenuWidget*>(w)->GetSelectedItemValue());
            // Choosing the value already set does not apply the preference again.
            if (pref->kind != ZvPreferenceItem::kInt || value == pref->value.i)
                return;
            pref->value.i = value;
            edited();
        });
        return menu;
    }
    case ZvPreferenceItem::kFloat:
    {
        auto slider = std::make_unique<ZvSlider>();
        // The range comes before the value, because the slider clamps a value to the range it has
        // at that moment.
        slider->setRange(pref->minimum, pref->maximum);
        // No interval: the value stays continuous; the box shows it to two places.
        slider->setNumDecimalPlacesToDisplay(2);
        slider->setBounds(4, 0, std::max(0, treeWidth - labelColumn - 72), h);
        // Set silently and before the handler is attached, so that building a row does not count
        // as an edit.
        slider->setValue(pref->value.f, juce::dontSendNotification);
        slider->setValueChangedHandler([this, pref](ZvSlider* s) {
            if (pref->kind != ZvPreferenceItem::kFloat)
                return;
            pref->value.f = static_cast<float>(s->getValue());
            edited();
        });
        return slider;
    }
    case ZvPreferenceItem::kColour:
    {
        auto swatch = std::make_unique<ZvColorSwatchWidget>(juce::Colour(pref->value.colour));
        swatch->SetCornerSize(1.0f);
        swatch->SetShowBorder(true);
        swatch->setBounds(4, 4, h - 8, h - 8);
        swatch->SetColorChangedHandler([this, pref](ZvColorSwatchWidget* s) {
            if (pref->kind != ZvPreferenceItem::kColour)
                return;
            pref->value.colour = s->GetColor().getARGB();
            edited();
        });
        return swatch;
    }
    default:
        // An empty component for other kinds, since ItemComp dereferences its editor without a
        // check.
        return std::make_unique<juce::Component>();
    }
}

ZvPluginLogoView_Prefs::ZvPluginLogoView_Prefs(IZvPrefsPageOwner& pageOwner) : owner(pageOwner)
{
    addAndMakeVisible(treeView);
    addAndMakeVisible(resetButton);
    const auto size = owner.getPageSize();
    // Must come before configureFor(), which lays the page out from its own bounds.
    setSize(size.x, size.y);
    if (auto* ui = owner.getPlugInUI())
        configureFor(ui);
}

ZvPluginLogoView_Prefs::~ZvPluginLogoView_Prefs()
{
    resetButton.setAction({});
    // The tree view holds the root by plain pointer, so it has to let go before the root is
    // deleted.
    treeView.setRootItem(nullptr);
    root.reset();
    // Edits are stored by the editor on its deferred save: write them now that the page (and its call-out) go.
    saveAllSettings();
}

void ZvPluginLogoView_Prefs::configureFor(IZvPlugInUI* ui)
{
    plugInUI = ui;
    // With no editor the page keeps its button and an empty tree.
    preferences = ui != nullptr ? ui->GetPreferencesPage() : nullptr;

    // Laid out first: the rows' editors take their widths from the tree view's when they are made.
    auto area = getLocalBounds().reduced(8);
    resetButton.changeWidthToFitText(24);
    auto buttonRow = area.removeFromBottom(24);
    resetButton.setBounds(buttonRow.withSizeKeepingCentre(resetButton.getWidth(), 24));
    area.removeFromBottom(8);
    treeView.setBounds(area);

    // On a repeated call the old root is still attached, and the next line deletes it.
    treeView.setRootItem(nullptr);
    root = std::make_unique<ContainerItem>();
    rebuildTree();
    treeView.setRootItemVisible(false);
    treeView.setDefaultOpenness(true);
    // Attached last, when the rows are complete and the tree view has its final width.
    treeView.setRootItem(root.get());

    resetButton.setAction([this] {
        if (plugInUI != nullptr)
            plugInUI->ApplyChangedPreferences();
        // Existing controls read their item's value only when they were made, so new rows are
        // needed to show the current values.
        rebuildTree();
    });

    const auto base = owner.getPageColorSource().GetBaseColor();
    // One colour for the background and both row kinds, so the rows show no stripes. It is read
    // once, here.
    treeView.setColour(juce::TreeView::backgroundColourId, base);
    treeView.setColour(juce::TreeView::oddItemsColourId, base);
    treeView.setColour(juce::TreeView::evenItemsColourId, base);
}

void ZvPluginLogoView_Prefs::rebuildTree()
{
    if (root == nullptr)
        return;
    // Deletes the old rows, and does so before the null check so that a page without preferences
    // ends up empty.
    root->clearSubItems();
    if (preferences == nullptr)
        return;
    // The label column: seven item heights, wider when a label needs it (up to 60 % of the tree view).
    const int itemHeight = PrefsItem::kItemHeight;
    const juce::Font font = PrefsItem::labelFont(itemHeight);
    float widest = 0.0f;
    for (const auto& group : preferences->getGroups())
        for (const auto& entry : group.items)
            widest = std::max(widest, font.getStringWidthFloat(juce::String::fromUTF8(entry.label.c_str()) + ":"));
    const float widestColumn = 0.6f * static_cast<float>(treeView.getWidth()) / itemHeight;
    // The factor counts item heights. In a tree 400 wide the cap is 240 / 24 = 10: a label 200
    // wide needs 201 / 24 = 8.375 and gets it, while one 300 wide is held to 10. The default of 7
    // is the floor even where the cap is lower, as in a tree 200 wide with a cap of 5.
    const float factor = std::max(PrefsItem::kLabelWidthFactor,
                                  std::min(std::ceil(widest + 1.0f) / itemHeight, widestColumn));
    for (const auto& group : preferences->getGroups())
    {
        auto header = std::make_unique<PrefsItem>(true, group.name, group.name, nullptr, plugInUI);
        for (const auto& entry : group.items)
        {
            // The groups are walked as const, so the item a row may write to is looked up by its
            // key.
            auto* row = new PrefsItem(false, entry.key, entry.label, preferences->find(entry.key), plugInUI);
            // Has to be set before the row's component is made, because ItemComp copies the
            // factor.
            row->setLabelWidthFactor(factor);
            header->addSubItem(row);
        }
        // addSubItem() takes ownership, hence the release() here and the plain new for the rows.
        root->addSubItem(header.release());
    }
}
