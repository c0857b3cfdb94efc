/*
 * Adapts the view header to the slot interface by filling the slot with it and forwarding each
 * call, so the shell's view needs no knowledge of the header's class.
 */
#include "shells/gui/ZvShellViewHeaderSlot.h"

#include "core/framework/IVekPlugIn.h"
#include "core/product/ZvGrolt_PlugInType.h"
#include "editor/header/ZvShellPlugInViewHeader.h"

namespace
{
// The view header bar above the editor.
class ViewHeader final : public ZvShellViewHeaderSlot
{
public:
    ViewHeader()
    {
        addAndMakeVisible(header);
        // The view changes only the header's width and reads its height back, so the height set
        // here lasts.
        setBounds(0, 0, 100, ZvShellPlugInViewHeader::kHeight);
    }
    void resized() override { header.setBounds(getLocalBounds()); }
    void setParameterController(IZvParameterController* controller) override { header.setParameterController(controller); }
    void setPlugInUI(IZvPlugInUI* editor, void* context, int index) override { header.setPlugInUI(editor, context, index); }
    void parameterChanged(int index, double value) override { header.parameterChanged(index, value); }
    int getMinimumWidth() override { return header.getMinimumWidth(); }

private:
    ZvShellPlugInViewHeader header;
};
}

std::unique_ptr<ZvShellViewHeaderSlot> makeShellViewHeader() { return std::make_unique<ViewHeader>(); }

IZvPlugInUI* makeShellPlugInEditor(IVekPlugIn* plugIn) { return plugIn == nullptr ? nullptr : plugIn->createEditor(0); }

// Asks for the installed factory rather than a plug-in, so the answer needs no plug-in instance.
bool shellOffersPlugInEditor() { return getGroltEditorFactory() != nullptr; }

