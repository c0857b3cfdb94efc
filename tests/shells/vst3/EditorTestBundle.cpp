// The test bundle's own part: the product's editor is the test editor.
#include "core/product/ZvGrolt_PlugInType.h"
#include "tests/shells/gui/TestPlugInEditor.h"

namespace
{
[[maybe_unused]] const bool installed = [] {
    setGroltEditorFactory(TestPlugInEditor::make);
    return true;
}();
}
