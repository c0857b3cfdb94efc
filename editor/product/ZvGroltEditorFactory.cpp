#include "editor/product/ZvGroltEditorFactory.h"

#include "editor/product/ZvGroltUI.h"

#include "core/product/ZvGrolt_PlugInType.h"

#include <new>

IZvPlugInUI* createGroltEditor(IVekPlugIn* plugIn, IVekPlugInEnvironment* environment)
{
    if (plugIn == nullptr)
        return nullptr;
    return new (std::nothrow) ZvGroltUI(plugIn, environment);
}

void installGroltEditor()
{
    setGroltEditorFactory(&createGroltEditor);
    setGroltEditorPreparation(&ZvGroltUI::prefetchPictures);
}
