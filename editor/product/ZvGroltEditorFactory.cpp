#include "editor/product/ZvGroltEditorFactory.h"

#include "editor/product/ZvGroltUI.h"

#include "core/product/ZvGrolt_PlugInType.h"
#include "widgets/text/ZvFontWarmUp.h"

#include <new>

IZvPlugInUI* createGroltEditor(IVekPlugIn* plugIn, IVekPlugInEnvironment* environment)
{
    if (plugIn == nullptr)
        return nullptr;
    return new (std::nothrow) ZvGroltUI(plugIn, environment);
}

namespace
{
// When a plug-in is made: the fonts and the first pictures, each on a thread of its own.
void prepareGroltEditor()
{
    ZvFontWarmUp::start();
    ZvGroltUI::prefetchPictures();
}
} // namespace

void installGroltEditor()
{
    setGroltEditorFactory(&createGroltEditor);
    setGroltEditorPreparation(&prepareGroltEditor);
}
