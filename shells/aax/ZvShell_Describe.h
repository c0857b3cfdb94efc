#pragma once

// The product's AAX effect description and its algorithm procedures. GetEffectDescriptions (AAX_Entry.h)
// describes one effect with a mono and a stereo component, every value read from the product's types.
// Threads: the description on the host's loading thread; aaxProcessProc on the audio thread (it reads the
// instance records only, no allocation, lock or log); aaxInstanceInitProc on the host's instance thread.

#include "platform/aax/AAX_IDescriptions.h"

class IVekPlugInType;
class IVekPlugInTypeGroup;

AAX_Result describeEffectCollection(AAX_ICollection* collection);
// One component: fields, sizes and, for stem format 1 (the type of `typeIndex`) or 65538 (the type of
// typeIndex + 1), meters, ids and the algorithm procedures.
void describeEffectComponent(IVekPlugInTypeGroup& group, int typeIndex, int latency, bool sidechain,
                             AAX_EStemFormat stemFormat, AAX_IComponentDescriptor& component,
                             AAX_IHostServices* services);
// The framework's category flag word as category bits.
std::uint32_t constraintFlagsForType(std::uint32_t flags);

// Every record from first to end whose plug-in field names a plug-in: its processAlgorithm, with
// flush-to-zero and denormals-are-zero set for the call and the caller's mode restored.
void aaxProcessProc(void* const inInstancesBegin[], const void* inInstancesEnd);
// Actions 0 (added) and 2 (reset): the plug-in's algorithmInit. Always 0.
AAX_Result aaxInstanceInitProc(const void* instance, AAX_EComponentInstanceInitAction action);

// The factory registered under a procedure id; nullptr for any other id.
AAX_CProcPtr effectFactory(AAX_CProcPtrID id);
