#pragma once

// Our VST3 layer over the SDK subset's interface headers: what a VST3 shell includes.
//
//   FObject, FCast, guardedHostCall      reference-counted base, type test, exception guard (ZvVst3Object.h)
//   MemoryStream                         bounded IBStream in memory (ZvVst3MemoryStream.h)
//   Vst::Parameter, ParameterContainer   host parameters (ZvVst3Parameter.h)
//   Vst::Bus, AudioBus, BusList          buses (ZvVst3Bus.h)
//   Vst::SingleComponentEffect           processor and controller in one object (ZvVst3SingleComponentEffect.h)
//   Vst::EditorView                      IPlugView base (ZvVst3EditorView.h)
//   CPluginFactory, getModuleFactory     class factory and the module's one factory (ZvVst3PluginFactory.h)
//   IPluginCompatibility                 compatibility-class interface (ZvVst3PluginCompatibility.h)
//   ModuleEntry, ModuleExit, exit hooks  Linux module entry (ZvVst3ModuleEntry.h)
//   tryReadVst2WrapperState              reader of a VST2 wrapper's state (ZvVst3Vst2StateReader.h)
//   utf8ToUtf16, utf16ToUtf8             text for the interfaces' UTF-16 fields (ZvVst3Strings.h)
//
// Link target: zv_platform_vst3. It defines the SDK's FUID members and interface ids itself, so it must never
// share a binary with anything that compiles the SDK's own sources (the toolkit's VST3 hosting).

#include "platform/vst3/ZvVst3Bus.h"
#include "platform/vst3/ZvVst3EditorView.h"
#include "platform/vst3/ZvVst3MemoryStream.h"
#include "platform/vst3/ZvVst3ModuleEntry.h"
#include "platform/vst3/ZvVst3Object.h"
#include "platform/vst3/ZvVst3Parameter.h"
#include "platform/vst3/ZvVst3PluginCompatibility.h"
#include "platform/vst3/ZvVst3PluginFactory.h"
#include "platform/vst3/ZvVst3Sdk.h"
#include "platform/vst3/ZvVst3SingleComponentEffect.h"
#include "platform/vst3/ZvVst3Strings.h"
#include "platform/vst3/ZvVst3Vst2StateReader.h"
