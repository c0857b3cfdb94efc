/*
 * Gives the drawing operations bodies that do nothing, with getTextWidth answering 0, so a
 * subclass overrides just what its surface supports. drawRotatedLabel forwards to the virtual
 * drawRotatedText, so overriding the latter serves both.
 */
#include "displays/plot/ZvDrawingTarget.h"

void ZvDrawingTarget::drawText(const std::string&, double, double, int, int) {}
void ZvDrawingTarget::drawRotatedText(const std::string&, double, double, int, int) {}
void ZvDrawingTarget::drawRotatedLabel(const std::string& text, double x, double y, int vMode, int hMode)
{
    drawRotatedText(text, x, y, vMode, hMode);
}
double ZvDrawingTarget::getTextWidth(const std::string&) { return 0.0; }
void ZvDrawingTarget::drawLine(double, double, double, double, bool) {}
void ZvDrawingTarget::fillDot(double, double, double) {}
void ZvDrawingTarget::drawRect(const ZvPlotRect&) {}
void ZvDrawingTarget::fillRect(const ZvPlotRect&) {}
// An override has to store the colour too, or getColor returns an old one.
void ZvDrawingTarget::setColor(const ZvRgba& rgba) { colour = rgba; }
void ZvDrawingTarget::setLineWidth(double) {}
void ZvDrawingTarget::clipTo(const ZvPlotRect&) {}
void ZvDrawingTarget::restoreClip() {}
void ZvDrawingTarget::beginPath() {}
void ZvDrawingTarget::fillPath() {}
void ZvDrawingTarget::strokePath() {}
void ZvDrawingTarget::setArea(const ZvPlotRect&) {}
