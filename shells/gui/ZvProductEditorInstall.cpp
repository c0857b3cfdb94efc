// Linked into every shipped module: at load, the product's plug-in types make the product editor.
#include "editor/product/ZvGroltEditorFactory.h"
#include "shells/common/ZvModuleMessageThread.h"
#include "shells/gui/ZvMissingResourcesNotice.h"
#include "widgets/text/ZvFontWarmUp.h"

namespace
{
[[maybe_unused]] const bool installed = [] {
    installGroltEditor();
    // The font list being made ahead goes with the toolkit's helpers (a host's scan makes and releases a
    // plug-in): the warm-up ends first, and the next plug-in made starts it again.
    Zv::ZvModuleMessageThread::setBeforeToolkitHelpersGo(&ZvFontWarmUp::release);
    // The product editor's images live in the module's resource folder.
    ZvMissingResourcesNotice::setResourcesRequired(true);
    return true;
}();
}
