#pragma once

// The process-wide registry of parameter targets and MIDI learn: targets by address, the armed targets (those of
// the widget touched last; only the first receives a learned assignment) and, while learning, the listening
// source that records the last message. The driver's thread only records that message; adopting it as a filter
// and committing happen on the message thread.
//
// Threads: message thread only (the release at module unload on the unloading thread).

#include "core/targets/ZvGenericParameterTarget.h"

#include <map>
#include <set>
#include <string>
#include <vector>

class ZvMidiEventSource;

namespace ZvParameterTargetRegistry
{
void registerParameterTarget(ZvGenericParameterTarget* target);
void unregisterParameterTarget(ZvGenericParameterTarget* target);
// A target's destructor: leaves the armed list.
void targetGoingAway(ZvGenericParameterTarget* target);
// Null arms nothing (the empty list).
void selectAssignmentTarget(ZvGenericParameterTarget* target);
void setAssignmentTargets(const std::vector<ZvGenericParameterTarget*>& targets);
void disarmAssignmentTargets(const std::vector<ZvGenericParameterTarget*>& targets);
void commitAssignment();
void prepareListeningEventSource();

// 0 off, 1 learn continuously, 2 learn once; other values are ignored. Prepares the listening source.
void setAssignmentLearnMode(int mode);
int getAssignmentLearnMode();

ZvGenericParameterTarget* findParameterTarget(const std::string& address);
bool isRegistered(const ZvGenericParameterTarget* target);
const std::vector<ZvGenericParameterTarget*>& getArmedParameterTargets();
ZvMidiEventSource* getListeningEventSource();

// Deletes the listening source and forgets every list (module unload).
void release();
}
