// Gallery page of the product editor's pictures: the light and the dark brushed background at the editor's size
// with its five bevels and the logo for that background in its area, at scale 1 and 2.

#include "widgets/decoration/ZvDecorationWidgets.h"
#include "widgets/resources/ZvResources.h"
#include "widgets/style/ZvColorSource.h"

#include "tools/gallery/ZvGallerySheet.h"

#include <memory>
#include <vector>

namespace
{
// An editor's face: the background picture drawn at the editor's size, its base colour for the widgets on it.
class EditorFace : public juce::Component, public ZvColorSource
{
public:
    EditorFace(const juce::String& picture, float grey) : image(loadResourceImage(picture)), base(juce::Colour::greyLevel(grey)) {}
    juce::Colour GetBaseColor() override { return base; }
    void paint(juce::Graphics& g) override
    {
        g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
        if (image.isValid())
            g.drawImage(image, getLocalBounds().toFloat());
        else
            g.fillAll(base);
    }

private:
    juce::Image image;
    juce::Colour base;
};

struct Area
{
    int top, left, width, height;
};
constexpr Area kBevels[] = { { 0, 0, 220, 679 }, { 0, 220, 270, 290 }, { 0, 490, 285, 290 }, { 290, 220, 555, 236 },
                             { 526, 220, 555, 153 } };
constexpr Area kLogo = { 546, 251, 492, 108 };

bool productImagePage(const juce::File& out, float scale)
{
    zvgallery::Sheet sheet(775 * 2 + 30, 679 + 20);
    std::vector<std::unique_ptr<juce::Component>> owned;
    const struct { const char* picture; float grey; const char* logo; int x; } faces[] = {
        { "UIBackground.png", 0.51f, "GroltLogoForLight.png", 10 }, { "UIBackgroundDark.png", 0.3f, "GroltLogoForDark.png", 795 }
    };
    for (const auto& f : faces)
    {
        auto face = std::make_unique<EditorFace>(f.picture, f.grey);
        face->setBounds(f.x, 10, 775, 679);
        sheet.panel.addAndMakeVisible(*face);
        for (const auto& a : kBevels)
        {
            auto bevel = std::make_unique<ZvBevelWidget>();
            bevel->setBounds(a.left, a.top, a.width, a.height);
            face->addAndMakeVisible(*bevel);
            owned.push_back(std::move(bevel));
        }
        auto logo = std::make_unique<ZvImageWidget>();
        logo->SetImage(loadResourceImage(f.logo), false);
        logo->setBounds(kLogo.left, kLogo.top, kLogo.width, kLogo.height);
        face->addAndMakeVisible(*logo);
        owned.push_back(std::move(logo));
        owned.push_back(std::move(face));
    }
    const bool ok = sheet.write(zvgallery::pageFile(out, "product_images", scale), scale);
    for (auto it = owned.rbegin(); it != owned.rend(); ++it)
        it->reset();
    return ok;
}
} // namespace

bool productImageGallery(const juce::File& out)
{
    bool ok = true;
    for (float scale : { 1.0f, 2.0f })
        ok = productImagePage(out, scale) && ok;
    return ok;
}
