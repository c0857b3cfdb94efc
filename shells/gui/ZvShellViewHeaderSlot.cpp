#include "shells/gui/ZvShellViewHeaderSlot.h"

#include "core/framework/IVekPlugIn.h"
#include "core/product/ZvGrolt_PlugInType.h"

namespace
{
// An empty bar of the header's size: 80 high, as wide as half its height plus the fixed spacing.
class EmptyViewHeader final : public ZvShellViewHeaderSlot
{
public:
    EmptyViewHeader() { setBounds(0, 0, 100, 80); }
    void setParameterController(IZvParameterController*) override {}
    void setPlugInUI(IZvPlugInUI*, void*, int) override {}
    void parameterChanged(int, double) override {}
    int getMinimumWidth() override { return getHeight() / 2 + 304; }
};
}

std::unique_ptr<ZvShellViewHeaderSlot> makeShellViewHeader() { return std::make_unique<EmptyViewHeader>(); }

IZvPlugInUI* makeShellPlugInEditor(IVekPlugIn* plugIn) { return plugIn == nullptr ? nullptr : plugIn->createEditor(0); }

bool shellOffersPlugInEditor() { return getGroltEditorFactory() != nullptr; }
