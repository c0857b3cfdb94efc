#pragma once

// Our AAX stand-in layer: what an AAX shell includes. No AAX SDK exists on this platform; everything here is
// written from what the shell expects of it, and numbers the shell does not fix are ours.
//
//   types, results, stem formats, properties, chunk record, text     AAX_Types.h
//   description interfaces (collection, effect, component, map)      AAX_IDescriptions.h
//   controller, automation delegate, transport, private-data access  AAX_IHostInterfaces.h
//   data model base AAX_CEffectParameters, live-object count         AAX_CEffectParameters.h
//   direct-data base AAX_CEffectDirectData                           AAX_CEffectDirectData.h
//   editor base AAX_CEffectGUI                                       AAX_CEffectGUI.h
//   the host's window for an editor (view container), size, colours  AAX_IViewContainer.h
//   taper and display delegates                                      AAX_Delegates.h
//   the 'elck' typed parameter list (our byte layout)                AAX_CChunkDataParser.h
//   module entry points and the description entry                    AAX_Entry.h
//
// Link target: zv_platform_aax.

#include "platform/aax/AAX_CChunkDataParser.h"
#include "platform/aax/AAX_CEffectDirectData.h"
#include "platform/aax/AAX_CEffectGUI.h"
#include "platform/aax/AAX_CEffectParameters.h"
#include "platform/aax/AAX_Delegates.h"
#include "platform/aax/AAX_Entry.h"
#include "platform/aax/AAX_IDescriptions.h"
#include "platform/aax/AAX_IHostInterfaces.h"
#include "platform/aax/AAX_IViewContainer.h"
#include "platform/aax/AAX_Types.h"
