#pragma once

// A throw-away resource folder of solid images, one colour per name, installed for the life of the object.

#include "tests/support/TestSupport.h"
#include "widgets/resources/ZvResources.h"

#include <juce_graphics/juce_graphics.h>

#include <initializer_list>
#include <utility>

namespace displaytest
{
struct SolidResourceImages
{
    zvtest::TempFolder folder;
    juce::File dir{ juce::String(folder.path().string()) };

    SolidResourceImages(std::initializer_list<std::pair<const char*, juce::uint32>> images, int w = 20, int h = 20)
    {
        for (auto [name, argb] : images)
        {
            juce::Image image(juce::Image::ARGB, w, h, true);
            image.clear(image.getBounds(), juce::Colour(argb));
            juce::FileOutputStream out(dir.getChildFile(name));
            juce::PNGImageFormat().writeImageToStream(image, out);
        }
        setResourceFolderOverride(dir);
    }
    ~SolidResourceImages() { setResourceFolderOverride({}); }
};
}
