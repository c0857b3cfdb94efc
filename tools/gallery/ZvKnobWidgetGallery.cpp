// A row of compiled-in knobs (both styles at minimum, middle and maximum, disabled and with a slot state) for
// the knob page.

#include "widgets/knobs/ZvKnobWidget.h"

#include "tools/gallery/ZvGallerySheet.h"

#include <memory>

void addCompiledKnobRow(zvgallery::Sheet& sheet, int y)
{
    const struct
    {
        int style;
        float position;
        bool enabled;
        int state;
        const char* caption;
    } knobs[] = {{0, 0.0f, true, 0, "knob 0 min"},  {0, 0.5f, true, 0, "knob 0 mid"}, {0, 1.0f, true, 0, "knob 0 max"},
                 {1, 0.0f, true, 0, "knob 1 min"},  {1, 0.65f, true, 0, "knob 1"},    {1, 0.4f, false, 0, "disabled"},
                 {0, 0.3f, true, 2, "knob state"}};
    int x = 16;
    for (const auto& k : knobs)
    {
        auto& knob = sheet.add(std::make_unique<ZvKnobWidget>(k.style), {x, y, 56, 56}, k.caption);
        knob.SetValueCurve(0);
        knob.SetPosition(k.position, false);
        knob.SetWidgetEnabled(k.enabled);
        if (k.state != 0)
            knob.SetParameterState(0, true, k.state);
        x += 76;
    }
}
