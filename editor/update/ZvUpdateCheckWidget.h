#pragma once

#include "core/messaging/ZvPortableMessage.h"
#include "widgets/base/ZvWidget.h"

// A layout widget that asks the version-check service on its own, once, when it is made, and opens the
// update's download address when it is clicked after an answer said an update exists. It draws nothing.
// No request is made while the endpoint setting is empty or the check is turned off.
// Message thread: every operation.
class ZvUpdateCheckWidget final : public ZvWidget
{
public:
    // `productText`: the style record's text; null sends "Fenwork".
    explicit ZvUpdateCheckWidget(const char* productText);
    ~ZvUpdateCheckWidget() override;

    void mouseDown(const juce::MouseEvent& event) override;
    void paint(juce::Graphics&) override {}

    bool isUpdateAvailable() const { return updateAvailable; }
    bool hasUpdateAddress() const { return hasAddress; }
    const juce::String& getUpdateAddress() const { return updateAddress; }
    // The body the request sends (built in the constructor).
    const std::string& getRequestBody() const { return requestBody; }

private:
    void takeAnswer(const juce::String& address);

    std::string requestBody;
    juce::String updateAddress;
    bool updateAvailable = false;
    bool hasAddress = false;
    ZvPortableMessageLifetime lifetime;
};
