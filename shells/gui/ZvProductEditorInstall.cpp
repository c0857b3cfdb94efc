// Linked into every shipped module: at load, the product's plug-in types make the product editor.
#include "editor/product/ZvGroltEditorFactory.h"

namespace
{
[[maybe_unused]] const bool installed = [] {
    installGroltEditor();
    return true;
}();
}
