#pragma once

// One variant of the product, mono ('GRT1') or stereo ('GRT2'): identity, channels, the product's parameter
// set, and the product's plug-in objects and editor. Thread contract: core/framework/IVekPlugInType.h (message thread).

#include "core/framework/VekPlugInType.h"

class IZvPlugInUI;
class IVekPlugIn;
class IVekPlugInEnvironment;

// Makes the product's own editor for a plug-in; installed by the editor library. Must not throw; nullptr
// when it cannot make one.
using ZvGroltEditorFactory = IZvPlugInUI* (*)(IVekPlugIn* plugIn, IVekPlugInEnvironment* environment);

// Message thread: installs (or, with nullptr, removes) the process-wide editor factory. Until one is
// installed the types answer no editor of their own.
void setGroltEditorFactory(ZvGroltEditorFactory factory);
// Any thread: the installed factory, or nullptr.
ZvGroltEditorFactory getGroltEditorFactory();

// Runs each time a plug-in is made (message thread) while installed by the editor library: it starts the
// decoding, off the message thread, of what an editor would show first. Must not throw; returns at once.
using ZvGroltEditorPreparation = void (*)();
// Message thread: installs (or, with nullptr, removes) the process-wide preparation.
void setGroltEditorPreparation(ZvGroltEditorPreparation preparation);

class ZvGrolt_PlugInType : public VekPlugInType
{
public:
    // The product's VST3 class id, the same for both variants.
    static constexpr const char* kVst3ClassIdText = "1BF3DF436148D313A5D2BB7FE5662AD2";

    // Message thread. A code other than 'GRT1' and 'GRT2' gives a type without channels or parameters.
    ZvGrolt_PlugInType(IVekPlugInTypeGroup* group, IVekPlugInEnvironment* environment, std::uint32_t typeCode);
    ~ZvGrolt_PlugInType() override;

    // A new ZvGrolt_PlugIn (this type, no processing host, the type's environment), owned by the caller;
    // nullptr when it cannot be made. The arguments are not used: the shell attaches its host afterwards.
    IVekPlugIn* createPlugInImplementation(IVekPlugInEnvironment* environment,
                                           IVekPlugInProcessingHost* processingHost) override;
    const char* getEditorName() const override { return "ZvGrolt UI"; }
    // Argument 0: the installed editor factory's editor (nullptr while none is installed or it fails);
    // any other argument: the environment's generic editor.
    IZvPlugInUI* createEditor(int argument, IVekPlugIn* plugIn) override;

    // The channel count of a type code: 1 'GRT1', 2 'GRT2', 0 for any other.
    static int channelCountOf(std::uint32_t typeCode);
};
