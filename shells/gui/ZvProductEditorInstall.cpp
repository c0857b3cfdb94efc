// Linked into every shipped module: at load, the product's plug-in types make the product editor.
#include "editor/product/ZvGroltEditorFactory.h"
#include "shells/gui/ZvMissingResourcesNotice.h"

namespace
{
[[maybe_unused]] const bool installed = [] {
    installGroltEditor();
    // The product editor's images live in the module's resource folder.
    ZvMissingResourcesNotice::setResourcesRequired(true);
    return true;
}();
}
