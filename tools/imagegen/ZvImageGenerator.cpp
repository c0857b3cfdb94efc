// Draws the widget library's images: lit, shaded knob film strips (16 x 17 cells, the pointer turning from
// -135 to +135 degrees), the fader knob with its transparent margin, the lamp button's glass face and the
// readout's glass slices and the glossy menu window slices; or the compiled-in knob's frames as a C++ source.
// Usage: zv_imagegen <output folder> | zv_imagegen --knob-frames <source file>

#include <juce_gui_basics/juce_gui_basics.h>

#include <webp/encode.h>

#include <cmath>
#include <cstdio>

namespace
{
// Premultiplied ARGB back to straight BGRA for the encoder.
std::vector<uint8_t> straightBGRA(const juce::Image& image)
{
    // Four bytes per pixel with no padding between rows. Both encoders below are told a stride of
    // width * 4, so the layout here and their stride must change together.
    std::vector<uint8_t> straight(static_cast<size_t>(image.getWidth() * image.getHeight() * 4));
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            // getPixelAt gives a colour with the alpha multiplication undone, which is what the
            // WebP import expects; raw premultiplied bytes would darken soft edges.
            const auto c = image.getPixelAt(x, y);
            auto* p = &straight[static_cast<size_t>((y * image.getWidth() + x) * 4)];
            p[0] = c.getBlue();
            p[1] = c.getGreen();
            p[2] = c.getRed();
            p[3] = c.getAlpha();
        }
    return straight;
}

// Encodes into memory first and touches the file only once that has worked, so a failed encode
// leaves an earlier file as it was.
bool writeWebP(const juce::Image& image, const juce::File& file)
{
    const auto straight = straightBGRA(image);
    WebPConfig config;
    WebPConfigInit(&config);
    // Has to follow WebPConfigInit, because the preset changes just a few fields of an already
    // filled config. Level 1 is near the fast end of 0 to 9: it costs file size, not visible
    // quality.
    WebPConfigLosslessPreset(&config, 1);
    WebPPicture picture;
    WebPPictureInit(&picture);
    // This flag and the dimensions must be set before the import. Without the flag the import
    // would convert to YUV and lose colour precision.
    picture.use_argb = 1;
    picture.width = image.getWidth();
    picture.height = image.getHeight();
    WebPMemoryWriter writer;
    WebPMemoryWriterInit(&writer);
    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = &writer;
    // The import allocates the picture's own pixel memory, and && skips the encoder if that fails.
    bool ok = WebPPictureImportBGRA(&picture, straight.data(), image.getWidth() * 4) && WebPEncode(&config, &picture);
    if (ok)
        ok = file.replaceWithData(writer.mem, writer.size);
    // Both are released on success and failure alike, and only after the file is written, because
    // the writer owns the bytes being saved.
    WebPPictureFree(&picture);
    WebPMemoryWriterClear(&writer);
    return ok;
}

// Lossless WebP bytes of an image; empty on failure.
std::vector<uint8_t> encodeWebP(const juce::Image& image)
{
    const auto straight = straightBGRA(image);
    uint8_t* encoded = nullptr;
    // The encoder returns size 0 and a null pointer on failure, which makes the vector below
    // empty; callers test for that.
    const size_t size = WebPEncodeLosslessBGRA(straight.data(), image.getWidth(), image.getHeight(),
                                               image.getWidth() * 4, &encoded);
    std::vector<uint8_t> bytes(encoded, encoded + size);
    // The buffer was allocated by libwebp, so it goes back through its own free function once the
    // bytes are copied.
    WebPFree(encoded);
    return bytes;
}
} // namespace

// Unlike writeWebP, this deletes the old file before encoding, since a JUCE stream would otherwise
// append to it. When the write fails, the earlier image is already gone.
bool writePng(const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream(image, out);
}

namespace
{

// Filled by position in the brace lists of main and writeKnobFrameSource, so a member that is
// moved or inserted shifts the values there. The arc comes last with a default so that the strips
// can leave it out.
struct KnobLook
{
    juce::Colour body;
    juce::Colour rim;
    juce::Colour pointer;
    bool brushed;
    float size; // of the cell
    juce::Colour arc{}; // a lit value arc around the knob from -135 degrees; transparent: none
};

// Lays a dark track over the full sweep, then lights the part from the start up to position.
// Position is expected in 0 to 1 and is not clamped: 0.5 ends the lit part straight up, at 0
// degrees.
void drawValueArc(juce::Graphics& g, juce::Point<float> centre, float radius, float width, juce::Colour colour,
                  float position)
{
    const float from = juce::degreesToRadians(-135.0f);
    const float to = juce::degreesToRadians(-135.0f + 270.0f * position);
    juce::Path track;
    track.addCentredArc(centre.x, centre.y, radius, radius, 0.0f, from, juce::degreesToRadians(135.0f), true);
    const juce::PathStrokeType stroke(width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    g.setColour(juce::Colours::black.withAlpha(0.55f));
    g.strokePath(track, stroke);
    // At the start position there is no length to light, so just the track remains.
    if (position <= 0.0f)
        return;
    juce::Path value;
    value.addCentredArc(centre.x, centre.y, radius, radius, 0.0f, from, to, true);
    // A soft glow under the lit arc, then the arc itself.
    g.setColour(colour.withAlpha(0.25f));
    // The glow is twice the arc's width. In a 96 pixel cell the radius is 42.72 and the glow 9.6
    // wide, so it reaches 47.52 from the centre, just inside the cell's half width of 48.
    g.strokePath(value, juce::PathStrokeType(width * 2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    // The gradient spans the whole circle, not the lit part, so a given point on the arc keeps its
    // colour as the arc grows.
    g.setGradientFill(juce::ColourGradient(colour.brighter(0.4f), centre.x, centre.y - radius, colour.darker(0.2f),
                                           centre.x, centre.y + radius, false));
    g.strokePath(value, stroke);
}

// Paints back to front: arc, shadow, rim, body, cap, highlight, pointer. Nearly all sizes are
// fractions of the diameter d, so one look works at several cell sizes. The angle is in radians
// clockwise from up; position feeds only the arc, so a caller using one must pass values that
// agree.
void drawKnob(juce::Graphics& g, juce::Rectangle<float> cell, const KnobLook& look, float angle, float position = 0.0f)
{
    const float d = cell.getWidth() * look.size;
    const auto centre = cell.getCentre();
    // The arc's inner edge is at 0.42 of the cell width. A look with size 0.74 has a radius of
    // 0.37, which leaves a gap; a size near 0.84 would touch the arc.
    if (!look.arc.isTransparent())
        drawValueArc(g, centre, cell.getWidth() * 0.445f, cell.getWidth() * 0.05f, look.arc, position);
    const auto outer = juce::Rectangle<float>(d, d).withCentre(centre);
    // Soft shadow below the knob.
    juce::Path shadowPath;
    shadowPath.addEllipse(outer.translated(0.0f, d * 0.04f));
    // Blur and offset are whole pixels. For a 64 pixel cell with size 0.7, d is 44.8, giving a
    // blur radius of 4 and an offset of 1.
    juce::DropShadow(juce::Colours::black.withAlpha(0.6f), juce::roundToInt(d * 0.08f), {0, juce::roundToInt(d * 0.03f)})
        .drawForPath(g, shadowPath);
    // Rim: a metal ring lit from the top.
    g.setGradientFill(juce::ColourGradient(look.rim.brighter(0.9f), centre.x, outer.getY(), look.rim.darker(0.8f),
                                           centre.x, outer.getBottom(), false));
    g.fillEllipse(outer);
    // Body: lit from the top left.
    const auto body = outer.reduced(d * 0.07f);
    // A radial gradient centred up and to the left of the middle, so the far lower right corner
    // gets the darkest shade.
    juce::ColourGradient lit(look.body.brighter(0.55f), body.getX() + body.getWidth() * 0.3f,
                             body.getY() + body.getHeight() * 0.22f, look.body.darker(0.6f), body.getRight(),
                             body.getBottom(), true);
    // Pins the plain body colour at 45 percent of the way, so the bright spot stays small and the
    // darkening is spread wider.
    lit.addColour(0.45, look.body);
    g.setGradientFill(lit);
    g.fillEllipse(body);
    if (look.brushed)
    {
        for (int i = 0; i < 24; ++i)
        {
            // Radii grow from 15 percent of the body's radius to about 96 percent at i = 23, so no
            // ring lands on the body's edge.
            const float r = body.getWidth() * 0.5f * (0.15f + 0.85f * static_cast<float>(i) / 24.0f);
            g.setColour(juce::Colours::white.withAlpha(i % 2 == 0 ? 0.05f : 0.025f));
            g.drawEllipse(juce::Rectangle<float>(2 * r, 2 * r).withCentre(centre), 0.6f);
        }
    }
    // Top cap with a specular highlight.
    const auto cap = body.reduced(body.getWidth() * 0.12f);
    g.setGradientFill(juce::ColourGradient(look.body.brighter(0.25f), centre.x, cap.getY(), look.body.darker(0.35f),
                                           centre.x, cap.getBottom(), false));
    g.fillEllipse(cap);
    g.setColour(juce::Colours::black.withAlpha(0.35f));
    // The lower limit keeps the outline at one pixel on small knobs: at d = 51.2 the fraction
    // alone would give 0.6.
    g.drawEllipse(cap, std::max(1.0f, d * 0.012f));
    juce::ColourGradient shine(juce::Colours::white.withAlpha(0.35f), centre.x, cap.getY(),
                               juce::Colours::white.withAlpha(0.0f), centre.x, centre.y, false);
    g.setGradientFill(shine);
    // The ellipse reaches 55 percent down the cap, but the gradient is fully transparent from the
    // cap's centre on, so its lower edge leaves no visible line.
    g.fillEllipse(cap.withHeight(cap.getHeight() * 0.55f).reduced(cap.getWidth() * 0.12f, 0.0f));
    g.setColour(juce::Colours::black.withAlpha(0.5f));
    g.drawEllipse(outer.reduced(0.5f), std::max(1.0f, d * 0.01f));
    // Pointer from the cap's middle to the rim.
    const float r1 = d * 0.14f;
    // The body ends at 0.43 of d, so the pointer's tip just crosses onto the rim.
    const float r2 = d * 0.44f;
    // Angle 0 gives (0, -1), which is up because rows grow downward; +135 degrees gives about
    // (0.71, 0.71), the lower right.
    const float sx = std::sin(angle), sy = -std::cos(angle);
    juce::Line<float> line(centre.x + sx * r1, centre.y + sy * r1, centre.x + sx * r2, centre.y + sy * r2);
    g.setColour(juce::Colours::black.withAlpha(0.5f));
    // A negative shortening lengthens the line by one pixel towards the centre. Being wider as
    // well, this dark line shows around the coloured one as an outline.
    g.drawLine(line.withShortenedStart(-1.0f), std::max(2.0f, d * 0.065f));
    g.setColour(look.pointer);
    g.drawLine(line, std::max(1.5f, d * 0.04f));
}

// Fills the cells row by row from the top left. The sheet holds 16 * 17 = 272 cells, so frames
// must be from 2 to 272: one frame would divide by zero below, and extra ones would fall outside
// the image. Cells left over stay transparent.
juce::Image knobStrip(int cellSize, int frames, const KnobLook& look)
{
    const int columns = 16, rows = 17;
    juce::Image image(juce::Image::ARGB, cellSize * columns, cellSize * rows, true);
    juce::Graphics g(image);
    for (int n = 0; n < frames; ++n)
    {
        // Dividing by frames - 1 puts the first and last frames exactly on the two end stops. With
        // 271 frames each step is one degree and frame 135 points straight up.
        const float p = static_cast<float>(n) / static_cast<float>(frames - 1);
        const float angle = juce::degreesToRadians(-135.0f + 270.0f * p);
        const juce::Rectangle<float> cell(static_cast<float>((n % columns) * cellSize),
                                          static_cast<float>((n / columns) * cellSize), static_cast<float>(cellSize),
                                          static_cast<float>(cellSize));
        // Restores the clip after each cell. Without it the next cell's clip would intersect this
        // one and nothing more would be drawn.
        juce::Graphics::ScopedSaveState state(g);
        // Keeps the shadow from bleeding into neighbouring frames.
        g.reduceClipRegion(cell.toNearestInt());
        drawKnob(g, cell, look, angle);
    }
    return image;
}

// 60 x 120 with a 42-row transparent margin above and below the visible cap.
juce::Image faderKnob()
{
    // The margins leave a cap 120 - 84 = 36 rows high, from row 42 to row 78, centred on row 60.
    const int w = 60, h = 120, margin = 42;
    juce::Image image(juce::Image::ARGB, w, h, true);
    juce::Graphics g(image);
    const juce::Rectangle<float> cap(4.0f, static_cast<float>(margin), static_cast<float>(w - 8),
                                     static_cast<float>(h - 2 * margin));
    juce::Path capPath;
    capPath.addRoundedRectangle(cap, 4.0f);
    juce::DropShadow(juce::Colours::black.withAlpha(0.7f), 6, {0, 3}).drawForPath(g, capPath);
    juce::ColourGradient grad(juce::Colour(0xfff0f0f0), 0.0f, cap.getY(), juce::Colour(0xff404040), 0.0f, cap.getBottom(), false);
    grad.addColour(0.18, juce::Colour(0xffd0d0d0));
    // The three stops around 0.5 form a narrow dark groove across the middle, between about rows
    // 58.6 and 61.4.
    grad.addColour(0.46, juce::Colour(0xff8c8c8c));
    grad.addColour(0.5, juce::Colour(0xff2a2a2a));
    grad.addColour(0.54, juce::Colour(0xff9a9a9a));
    grad.addColour(0.85, juce::Colour(0xff6a6a6a));
    g.setGradientFill(grad);
    g.fillPath(capPath);
    for (int i = 1; i <= 3; ++i)
    {
        const float y = cap.getY() + cap.getHeight() * (0.5f + 0.16f * static_cast<float>(i) * (i % 2 ? 1 : -1));
        g.setColour(juce::Colours::black.withAlpha(0.25f));
        g.fillRect(cap.getX() + 5.0f, y, cap.getWidth() - 10.0f, 1.0f);
        g.setColour(juce::Colours::white.withAlpha(0.25f));
        g.fillRect(cap.getX() + 5.0f, y + 1.0f, cap.getWidth() - 10.0f, 1.0f);
    }
    g.setColour(juce::Colour(9, 25, 38));
    g.fillRect(cap.getX() + 3.0f, cap.getCentreY() - 1.0f, cap.getWidth() - 6.0f, 2.0f);
    g.setColour(juce::Colours::black.withAlpha(0.9f));
    g.strokePath(capPath, juce::PathStrokeType(1.0f));
    return image;
}

// A glass dome over the lamp: clear in the middle, a bezel and a highlight.
juce::Image pushButton()
{
    const int s = 110;
    juce::Image image(juce::Image::ARGB, s, s, true);
    juce::Graphics g(image);
    const auto b = juce::Rectangle<float>(static_cast<float>(s), static_cast<float>(s));
    const auto bezel = b.reduced(4.0f);
    juce::Path ring;
    ring.addEllipse(bezel);
    ring.addEllipse(bezel.reduced(s * 0.13f));
    // Even-odd filling turns the inner ellipse into a hole. With non-zero winding both ellipses
    // would count as filled and the bezel would cover the lamp.
    ring.setUsingNonZeroWinding(false);
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xffd8d8d8), 0.0f, bezel.getY(), juce::Colour(0xff303030), 0.0f,
                                           bezel.getBottom(), false));
    g.fillPath(ring);
    g.setColour(juce::Colours::black.withAlpha(0.8f));
    g.drawEllipse(bezel, 1.5f);
    g.drawEllipse(bezel.reduced(s * 0.13f), 1.0f);
    // Inset by 16.5 pixels against 14.3 for the bezel's hole, so the glass sits slightly inside
    // the ring.
    const auto glass = bezel.reduced(s * 0.15f);
    g.setGradientFill(juce::ColourGradient(juce::Colours::white.withAlpha(0.55f), glass.getCentreX(), glass.getY(),
                                           juce::Colours::white.withAlpha(0.0f), glass.getCentreX(), glass.getCentreY(), false));
    g.fillEllipse(glass.withHeight(glass.getHeight() * 0.5f).reduced(glass.getWidth() * 0.15f, 1.0f));
    // The gradient's radius runs to the corner of the bounding square, so the round glass edge is
    // reached at about 71 percent of it, where the black has an alpha near 0.25 and not the full
    // 0.35.
    g.setGradientFill(juce::ColourGradient(juce::Colours::black.withAlpha(0.0f), glass.getCentreX(), glass.getCentreY(),
                                           juce::Colours::black.withAlpha(0.35f), glass.getRight(), glass.getBottom(), true));
    g.fillEllipse(glass);
    return image;
}

// Draws a sheen over the upper half of one slice of a readout: part 0 is the left end, 2 the right
// end and any other value the middle.
juce::Image glass(int w, int h, int part)
{
    juce::Image image(juce::Image::ARGB, w, h, true);
    juce::Graphics g(image);
    const float r = static_cast<float>(h) * 0.3f;
    juce::Rectangle<float> area(0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h) * 0.5f);
    // An end slice uses a shape about twice the image width, so the rounding on its inner side
    // falls outside the image and the edge there is straight. For w = 12 the left shape runs from
    // 2 to 26 and the right one from -12 to 10, each leaving a two pixel outer margin.
    if (part == 0)
        area = area.withTrimmedLeft(2.0f).withWidth(static_cast<float>(w) * 2.0f);
    else if (part == 2)
        area = area.withX(-static_cast<float>(w)).withWidth(static_cast<float>(w) * 2.0f - 2.0f);
    g.setGradientFill(juce::ColourGradient(juce::Colours::white.withAlpha(0.35f), 0.0f, 1.0f,
                                           juce::Colours::white.withAlpha(0.05f), 0.0f, static_cast<float>(h) * 0.5f, false));
    g.fillRoundedRectangle(area.translated(0.0f, 1.0f), r);
    return image;
}
// The glossy menu window in three slices (left, middle, right): a dark glass face with a rim and a highlight
// over its upper half.
juce::Image glossyWindow(int part)
{
    const int w = part == 1 ? 16 : 10;
    const int h = 24;
    juce::Image image(juce::Image::ARGB, w, h, true);
    juce::Graphics g(image);
    // All three slices are views of one 40 pixel wide face, shifted sideways. The left shows
    // columns 0 to 10, the middle 12 to 28 and the right 30 to 40. The corners take up just 4
    // pixels, so the cuts fall on straight stretches and the slices join without a step.
    juce::Rectangle<float> face(0.0f, 0.0f, 40.0f, static_cast<float>(h));
    if (part == 1)
        face = face.withX(-12.0f);
    else if (part == 2)
        face = face.withX(static_cast<float>(w) - 40.0f);
    // Moves the edge in by half a pixel so that the one pixel outline fits wholly inside the
    // image.
    face = face.reduced(0.5f);
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff3c4650), 0.0f, 0.0f, juce::Colour(0xff0c1014), 0.0f,
                                           static_cast<float>(h), false));
    g.fillRoundedRectangle(face, 4.0f);
    g.setColour(juce::Colours::white.withAlpha(0.28f));
    g.drawRoundedRectangle(face, 4.0f, 1.0f);
    g.setGradientFill(juce::ColourGradient(juce::Colours::white.withAlpha(0.32f), 0.0f, 1.0f,
                                           juce::Colours::white.withAlpha(0.04f), 0.0f, h * 0.5f, false));
    g.fillRoundedRectangle(face.reduced(1.5f).withHeight(h * 0.45f), 3.0f);
    return image;
}
// A round help button: a "?" on a dark disc (off) or on a lit blue disc (on).
juce::Image helpButton(bool on)
{
    const int s = 64;
    juce::Image image(juce::Image::ARGB, s, s, true);
    juce::Graphics g(image);
    const auto disc = juce::Rectangle<float>(static_cast<float>(s), static_cast<float>(s)).reduced(4.0f);
    // The state picks one base colour and both gradient ends derive from it; apart from that only
    // the glyph's colour differs.
    const auto face = on ? juce::Colour(0xff2f8fd8) : juce::Colour(0xff3a4148);
    g.setGradientFill(juce::ColourGradient(face.brighter(0.5f), 0.0f, disc.getY(), face.darker(0.5f), 0.0f,
                                           disc.getBottom(), false));
    g.fillEllipse(disc);
    g.setColour(juce::Colours::black.withAlpha(0.7f));
    g.drawEllipse(disc, 2.0f);
    g.setColour(juce::Colours::white.withAlpha(0.25f));
    g.drawEllipse(disc.reduced(2.0f), 1.0f);
    g.setColour(on ? juce::Colours::white : juce::Colour(0xffc8ced4));
    g.setFont(juce::Font(static_cast<float>(s) * 0.62f, juce::Font::bold));
    g.drawText("?", disc.translated(0.0f, 1.0f), juce::Justification::centred, false);
    return image;
}

// A speaker with sound waves when on; dark strokes for light backgrounds, light ones for dark backgrounds.
juce::Image speakerIcon(bool on, bool light)
{
    const int s = 64;
    juce::Image image(juce::Image::ARGB, s, s, true);
    juce::Graphics g(image);
    const auto ink = light ? (on ? juce::Colour(0xffffc040) : juce::Colour(0xffb8c0c8))
                           : (on ? juce::Colour(0xffd07800) : juce::Colour(0xff303438));
    juce::Path body;
    body.startNewSubPath(10.0f, 24.0f);
    body.lineTo(20.0f, 24.0f);
    body.lineTo(32.0f, 12.0f);
    body.lineTo(32.0f, 52.0f);
    body.lineTo(20.0f, 40.0f);
    body.lineTo(10.0f, 40.0f);
    body.closeSubPath();
    g.setColour(ink);
    g.fillPath(body);
    g.setColour(juce::Colours::black.withAlpha(0.4f));
    g.strokePath(body, juce::PathStrokeType(1.0f, juce::PathStrokeType::curved));
    // The outline above left the context black, so the ink is set again for the waves or the
    // cross.
    g.setColour(ink);
    if (on)
    {
        for (int i = 0; i < 3; ++i)
        {
            const float r = 8.0f + 7.0f * static_cast<float>(i);
            juce::Path wave;
            // Arc angles run clockwise from up, so 45 to 135 degrees opens to the right. The radii
            // are 8, 15 and 22 around (32, 32), and the widest wave ends near x = 56 in the 64
            // pixel image.
            wave.addCentredArc(32.0f, 32.0f, r, r, 0.0f, juce::degreesToRadians(45.0f), juce::degreesToRadians(135.0f),
                               true);
            g.strokePath(wave, juce::PathStrokeType(3.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }
    }
    else
    {
        g.drawLine(40.0f, 24.0f, 54.0f, 40.0f, 3.5f);
        g.drawLine(54.0f, 24.0f, 40.0f, 40.0f, 3.5f);
    }
    return image;
}
// The compiled-in knob: 53 frames per style, each a lossless WebP, as byte strings in a C++ source with the
// resource table ("_NN_png" style 0, "_NN_png2" style 1).
bool writeKnobFrameSource(const juce::File& file, int frameSize)
{
    // The index is the style number: the first look produces the names ending in _png, the second
    // those ending in _png2.
    const KnobLook looks[] = {
        {juce::Colour(0xff2a2d31), juce::Colour(0xff7c848b), juce::Colour(0xffffffff), false, 0.74f, juce::Colour(0xff39b4ff)},
        {juce::Colour(0xffb4b9bf), juce::Colour(0xff80868d), juce::Colour(0xff1a1a1a), true, 0.74f, juce::Colour(0xffff9a2a)}};
    static const char hex[] = "0123456789abcdef";
    std::string text;
    // Each encoded byte becomes four characters, so space for 4 MiB is taken at once to avoid
    // repeated regrowth.
    text.reserve(4u << 20);
    text += "// Drawn by zv_imagegen: the frames of the compiled-in knob.\n"
            "#include \"widgets/resources/ZvEmbeddedResources.h\"\n\nnamespace\n{\n";
    std::string entries;
    size_t total = 0;
    for (int style = 0; style < 2; ++style)
        for (int n = 1; n <= 53; ++n)
        {
            juce::Image frame(juce::Image::ARGB, frameSize, frameSize, true);
            {
                // The inner scope ends the graphics context before the frame is encoded, so
                // drawing is complete when the pixels are read.
                juce::Graphics g(frame);
                // Frames count from 1, so 53 of them make 52 steps: n = 1 gives 0, n = 27 gives
                // 0.5 and n = 53 gives 1. The same p drives both pointer and arc.
                const float p = static_cast<float>(n - 1) / 52.0f;
                drawKnob(g, {0.0f, 0.0f, static_cast<float>(frameSize), static_cast<float>(frameSize)}, looks[style],
                         juce::degreesToRadians(-135.0f + 270.0f * p), p);
            }
            const auto bytes = encodeWebP(frame);
            // One failed frame abandons the whole run before the output file is touched.
            if (bytes.empty())
                return false;
            total += bytes.size();
            char id[32];
            std::snprintf(id, sizeof(id), "frame%d_%02d", style, n);
            text += "const unsigned char ";
            text += id;
            text += "[] =";
            for (size_t i = 0; i < bytes.size(); ++i)
            {
                // Closes the literal and opens another after every 64 bytes; the compiler joins
                // adjacent literals, so the line breaks add nothing to the data.
                if (i % 64 == 0)
                    text += i == 0 ? "\n    \"" : "\"\n    \"";
                // Every byte is escaped, even printable ones, because a hex escape swallows all
                // hex digits that follow it. A plain letter such as a after \x1f would be read as
                // part of the escape.
                const char escaped[4] = {'\\', 'x', hex[bytes[i] >> 4], hex[bytes[i] & 15]};
                // The array has no terminating zero, so the length must be given.
                text.append(escaped, 4);
            }
            text += "\";\n";
            char entry[96];
            // Style 1, frame 7 yields the name _07_png2. The emitted size subtracts 1 for the zero
            // that a string literal adds at its end.
            std::snprintf(entry, sizeof(entry), "    {\"_%.2d_png%s\", %s, sizeof(%s) - 1},\n", n, style == 0 ? "" : "2", id,
                          id);
            entries += entry;
        }
    // The table is put after the arrays because its entries refer to them by name, which is why
    // the entries were gathered in a separate string.
    text += "const ZvEmbeddedResource table[] = {\n" + entries + "};\n} // namespace\n\n"
            "const ZvEmbeddedResource* compiledInResources(std::size_t& count)\n{\n"
            "    count = sizeof(table) / sizeof(table[0]);\n    return table;\n}\n";
    // The 106 is a literal for 2 styles of 53 frames and must be changed along with the loops. The
    // line is printed before the file is written, so it does not confirm success.
    std::printf("zv_imagegen: %d knob frames of %d px, %zu bytes\n", 106, frameSize, total);
    file.getParentDirectory().createDirectory();
    return file.replaceWithData(text.data(), text.size());
}
} // namespace

bool writeButtonImages(const juce::File& out); // ZvButtonImages.cpp
bool writeAnalyzerLogos(const juce::File& out); // ZvAnalyzerLogoImages.cpp

bool writeProductImages(const juce::File& out); // ZvProductImages.cpp
bool writeMakerLogos(const juce::File& out);    // ZvMakerLogoImages.cpp

// Exits with 2 when no argument is given, 1 when something could not be written and 0 otherwise.
// The first argument decides between the frame source and the full image set.
int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: zv_imagegen <output folder> | --knob-frames <source file>\n");
        return 2;
    }
    // Must outlive all drawing below, as it sets up JUCE for use in a plain console program and
    // shuts it down on return.
    juce::ScopedJuceInitialiser_GUI gui;
    // Testing argc first keeps a missing path from being read; that case exits with 1. Relative
    // paths are resolved against the working directory.
    if (juce::String(argv[1]) == "--knob-frames")
        return argc > 2 && writeKnobFrameSource(juce::File::getCurrentWorkingDirectory().getChildFile(argv[2]), 96) ? 0 : 1;
    const juce::File out(juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]));
    out.createDirectory();
    // Each strip is 16 cells wide and 17 high, so a cell of 128 makes a 2048 x 2176 image and a
    // cell of 64 makes 1024 x 1088. The 270 frame strip still covers the full sweep, with steps
    // slightly over one degree.
    const struct
    {
        const char* name;
        int cell;
        int frames;
        KnobLook look;
    } strips[] = {
        {"knobs_alpha_128.webp", 128, 270, {juce::Colour(0xff2b2f33), juce::Colour(0xff8a9096), juce::Colour(0xffffffff), false, 0.78f}},
        {"knob_array_light.webp", 64, 271, {juce::Colour(0xffc9ccd0), juce::Colour(0xff9aa0a6), juce::Colour(0xff202020), false, 0.8f}},
        {"knob_array_dark.webp", 64, 271, {juce::Colour(0xff25282b), juce::Colour(0xff6d7378), juce::Colour(0xffffb040), false, 0.8f}},
        {"knob_array_brushed.webp", 64, 271, {juce::Colour(0xff9ea3a8), juce::Colour(0xff6f7479), juce::Colour(0xff101010), true, 0.8f}},
        {"medium_knob_array_dark.webp", 64, 271, {juce::Colour(0xff1e2124), juce::Colour(0xff5c6267), juce::Colour(0xff5ad0ff), false, 0.7f}},
        {"medium_knob_array.webp", 64, 271, {juce::Colour(0xff7d8287), juce::Colour(0xff50555a), juce::Colour(0xffffffff), true, 0.7f}},
        {"zv_knob_70_black_128.webp", 128, 271, {juce::Colour(0xff1b1d1f), juce::Colour(0xff70767c), juce::Colour(0xffffc040), false, 0.9f}},
    };
    bool ok = true;
    // As in the lines that follow, the write comes before ok, so each image is attempted even when
    // an earlier one failed.
    for (const auto& s : strips)
        ok = writeWebP(knobStrip(s.cell, s.frames, s.look), out.getChildFile(s.name)) && ok;
    ok = writePng(faderKnob(), out.getChildFile("faderknob.png")) && ok;
    ok = writePng(pushButton(), out.getChildFile("pushbutton.png")) && ok;
    ok = writePng(glass(12, 28, 0), out.getChildFile("glass_left.png")) && ok;
    ok = writePng(glass(16, 28, 1), out.getChildFile("glass_middle.png")) && ok;
    ok = writePng(glass(12, 28, 2), out.getChildFile("glass_right.png")) && ok;
    ok = writePng(glossyWindow(0), out.getChildFile("oglossywindowleft.png")) && ok;
    ok = writePng(glossyWindow(1), out.getChildFile("oglossywindowmiddle.png")) && ok;
    ok = writePng(glossyWindow(2), out.getChildFile("oglossywindowright.png")) && ok;
    ok = writePng(helpButton(false), out.getChildFile("HelpButtonOff.png")) && ok;
    ok = writePng(helpButton(true), out.getChildFile("HelpButtonOn.png")) && ok;
    ok = writePng(speakerIcon(false, false), out.getChildFile("SpeakerButtonIconOff.png")) && ok;
    ok = writePng(speakerIcon(true, false), out.getChildFile("SpeakerButtonIconOn.png")) && ok;
    ok = writePng(speakerIcon(false, true), out.getChildFile("SpeakerButtonIconLightOff.png")) && ok;
    ok = writePng(speakerIcon(true, true), out.getChildFile("SpeakerButtonIconLightOn.png")) && ok;
    ok = writeButtonImages(out) && ok;
    ok = writeAnalyzerLogos(out) && ok;
    ok = writeProductImages(out) && ok;
    ok = writeMakerLogos(out) && ok;
    if (!ok)
        std::fprintf(stderr, "zv_imagegen: could not write every image\n");
    return ok ? 0 : 1;
}
