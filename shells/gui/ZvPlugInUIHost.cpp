/*
 * Tracks one attached editor and tells it who its host is, clearing the old editor's host before
 * the new one is set. Detaching also reports empty bounds through the virtual setUIBounds, so a
 * derived view can lay itself out again.
 */
#include "shells/gui/ZvPlugInUIHost.h"

#include "presets/ZvPreferenceTree.h"

ZvPlugInUIHost::~ZvPlugInUIHost()
{
    if (attached != nullptr)
        attached->SetHost(nullptr);
}

void ZvPlugInUIHost::setHostViewSize(std::int32_t width, std::int32_t height) { hostViewSize = {width, height}; }

void ZvPlugInUIHost::setPlugInUI(IZvPlugInUI* editor, void*, bool)
{
    if (editor == attached)
        return;
    if (attached != nullptr)
        attached->SetHost(nullptr);
    attached = editor;
    if (editor == nullptr)
    {
        setUIBounds({});
        return;
    }
    editor->SetHost(this);
    // An editor that was initialised earlier only gets its host back; preferences and parameters
    // are not applied a second time.
    if (editor->IsInitialized())
        return;
    editor->Initialize();
    if (const ZvPreferenceTree* page = editor->GetPreferencesPage())
    {
        // Applying saves the editor's tree: walk a copy.
        ZvPreferenceTree copy(*page);
        copy.forEachItem([editor](const ZvPreferenceItem& item) { editor->ApplyPreference(item.key); });
    }
    editor->RefreshAllParameters();
}

void ZvPlugInUIHost::removePlugInUI()
{
    if (attached != nullptr)
        attached->SetHost(nullptr);
    attached = nullptr;
    setUIBounds({});
}
