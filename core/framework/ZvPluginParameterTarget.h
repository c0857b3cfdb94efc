/*
 * Presents one plug-in parameter through the generic target interface, so that callers need
 * neither the plug-in nor the index. Construction caches the id, builds the address once and then
 * registers the object; destruction unregisters it. Names, ranges and values are read from the
 * plug-in at each call, so the plug-in must outlive its target.
 */
#pragma once

// The parameter target of one parameter of one plug-in instance: every operation forwards to the plug-in with
// the target's index. Made and owned by the plug-in (IVekPlugIn::getParameterTarget), kept across restores.
//
// Threads: message thread only.

#include "core/framework/IVekPlugIn.h"
#include "core/targets/ZvGenericParameterTarget.h"
#include "core/text/ZvTextUtilities.h"

#include <cstdint>
#include <string>

class ZvPluginParameterTarget : public ZvGenericParameterTarget
{
public:
    // The plug-in is dereferenced at once and must not be null. The initialisers read the
    // arguments, which hide the members of the same names.
    ZvPluginParameterTarget(IVekPlugIn* plugIn, int index)
        : plugIn(plugIn), parameterId(plugIn->getParameterId(index)), index(index)
    {
        // The pointer is written in decimal: a plug-in at 0x1000 whose id reads "gain" gives
        // "/plugin/4096/gain". The address is thus unique only among live plug-ins and differs
        // between runs.
        address = "/plugin/" + std::to_string(reinterpret_cast<std::uintptr_t>(plugIn)) + "/" + getParameterIdText();
        // Comes last, so that the address is complete once the target is registered.
        registerParameterTarget(this);
    }
    ~ZvPluginParameterTarget() override { unregisterParameterTarget(this); }

    IVekPlugIn* getPlugIn() const { return plugIn; }
    int getParameterIndex() const { return index; }
    // The four characters of the parameter's id, most significant first.
    std::string getParameterIdText() const
    {
        char text[5];
        return fourCCToText(parameterId, text);
    }

    std::string getAddress() const override { return address; }
    std::string getDescription() const override
    {
        return plugIn->getDisplayTitle() + " > " + plugIn->getName(255) + " > " + getText(2);
    }
    int getTargetKind() const override { return 3; }
    std::string getText(int part) const override
    {
        switch (part)
        {
        case 0: return plugIn->getDisplayTitle();
        case 1: return plugIn->getName(255);
        case 2:
        {
            // A std::string must not be built from a null pointer, so a missing name becomes empty
            // text.
            const char* name = plugIn->getParameterNamePtr(index);
            return name != nullptr ? name : "";
        }
        default: return {};
        }
    }
    std::string getPlugInName() const override { return plugIn->getName(255); }
    std::string getParameterName() const override
    {
        char buffer[256] = {};
        plugIn->getParameterName(index, buffer, static_cast<int>(sizeof buffer));
        // Ends the text even if the plug-in filled all 256 bytes; at most 255 characters remain.
        buffer[sizeof buffer - 1] = 0;
        return buffer;
    }
    double getMaximum() const override { return plugIn->getMaximum(index); }
    double getMinimum() const override { return plugIn->getMinimum(index); }
    double getDefault() const override { return plugIn->getDefault(index); }
    int getTaper() const override { return plugIn->getTaper(index); }
    double getFineStep() const override { return plugIn->getFineStep(index); }
    double getCoarseStep() const override { return plugIn->getCoarseStep(index); }
    int getDisplayStyle() const override { return plugIn->getDisplayStyle(index); }
    std::string getUnit() const override
    {
        const char* unit = plugIn->getParameterUnitPtr(index);
        return unit != nullptr ? unit : "";
    }
    double getValue() const override { return plugIn->getParameterValue(index); }
    void setValue(double value) override { plugIn->setParameterValue(index, value); }

private:
    IVekPlugIn* plugIn;
    std::uint32_t parameterId;
    int index;
    std::string address;
};
