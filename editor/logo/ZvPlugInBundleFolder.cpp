/*
 * Climbs two folders and checks for the name Contents: /x/A.vst3/Contents/arch/A.so gives
 * /x/A.vst3, while /x/A.so is returned unchanged.
 */
#include "editor/logo/ZvPlugInBundleFolder.h"

juce::File bundleFolderOfModule(const juce::File& module)
{
    const juce::File contents = module.getParentDirectory().getParentDirectory();
    if (contents.getFileName() == "Contents")
        return contents.getParentDirectory();
    return module;
}

juce::File getPlugInBundleFolder()
{
    return bundleFolderOfModule(juce::File::getSpecialLocation(juce::File::currentExecutableFile));
}
