/*
 * Swaps one plug-in for another in two steps: prepare builds the replacement and keeps the old
 * state in record, and commit installs it.
 */
#include "core/shell/ZvShellPlugInSwitch.h"

#include "core/framework/IVekPlugIn.h"
#include "core/framework/IVekPlugInType.h"

bool ZvShellPlugInSwitch::prepare(IVekPlugInType& type, IVekPlugIn* current, IVekPlugInEnvironment* environment,
                                  IVekPlugInProcessingHost* processingHost)
{
    // Clears a preset left by an earlier prepare, so that without a current plug-in commit applies
    // nothing.
    record.reset();
    if (current != nullptr)
        record = current->getCurrentPreset(1);
    created = type.instantiatePlugIn(environment, processingHost);
    return created != nullptr;
}

void ZvShellPlugInSwitch::commit(IVekPlugIn*& current, IVekPlugInProcessingHost* processingHost)
{
    if (current != nullptr)
        current->destroy();
    current = created;
    created = nullptr;
    current->setProcessingHost(processingHost);
    if (record)
        current->applyPreset(*record);
}
