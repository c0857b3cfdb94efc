/*
 * Builds its form and launches at most one request during construction, then waits for the answer
 * to arrive through takeAnswer. Until then a click does nothing.
 */
#include "editor/update/ZvUpdateCheckWidget.h"

#include "core/framework/ZvModuleConstants.h"
#include "editor/update/ZvLinkLauncher.h"
#include "editor/update/ZvUpdateCheckForm.h"
#include "editor/update/ZvUpdateCheckSettings.h"
#include "editor/update/ZvUpdateCheckThread.h"

ZvUpdateCheckWidget::ZvUpdateCheckWidget(const char* productText)
{
    requestBody = encodeFormBody(
        ZvUpdateCheckForm::widgetFields(productText ? productText : "Fenwork", formatFamilyName()));
    // The body is already built by now, so getRequestBody has its text even when no request is
    // made.
    const ZvVersionCheckTransport transport = ZvUpdateCheckSettings::currentTransport();
    if (transport.endpoint.empty())
        return;
    // The handler holds a bare pointer to this widget; the lifetime token is what stops it running
    // after the widget is gone.
    ZvUpdateCheckThread::launch(transport, requestBody, lifetime.token(),
                                [this](const juce::String& address) { takeAnswer(address); });
}

ZvUpdateCheckWidget::~ZvUpdateCheckWidget()
{
    // Revoked before any member is destroyed, so a late answer cannot reach a half-destroyed
    // widget.
    lifetime.revoke();
}

void ZvUpdateCheckWidget::takeAnswer(const juce::String& address)
{
    updateAvailable = true;
    updateAddress = address;
    hasAddress = true;
    repaint();
}

void ZvUpdateCheckWidget::mouseDown(const juce::MouseEvent&)
{
    if (hasAddress)
        ZvLinkLauncher::openWebAddress(updateAddress.toStdString());
}
