/*
 * Fills one fixed-size speaker record, either from a channel count or from a record the host
 * passes in. Both paths here zero the whole record first, so slots past the used speakers never
 * show values of an earlier arrangement.
 */
#include "platform/vst2/ZvVst2Arrangement.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Zv::Vst2
{
void ZvVst2Arrangement::reset(int channels)
{
    std::memset(&record, 0, sizeof record);
    // The bound must come before the loop indexes the speakers: 12 gives 8 user-defined speakers,
    // -3 gives none.
    channels = std::clamp(channels, 0, 8);
    record.numChannels = channels;
    record.type = channels == 1 ? ArrangementType::mono
                : channels == 2 ? ArrangementType::stereo
                                : ArrangementType::userDefined;
    for (int i = 0; i < channels; ++i)
    {
        SpeakerProperties& s = record.speakers[i];
        s.type = channels == 1 ? SpeakerType::mono : channels == 2 ? (i == 0 ? SpeakerType::left : SpeakerType::right)
                                                                    : SpeakerType::mono;
        std::snprintf(s.name, sizeof s.name, "%s", channels == 1 ? "M" : channels == 2 ? (i == 0 ? "L" : "R") : "");
    }
}

bool ZvVst2Arrangement::copyFrom(const SpeakerArrangement* source)
{
    if (source == nullptr)
        return false;
    std::memset(&record, 0, sizeof record);
    record.type = source->type;
    record.numChannels = source->numChannels;
    // This bounded count alone sizes the copy: a source count of 12 copies 8 speakers, -1 copies
    // none.
    const int kept = std::clamp(source->numChannels, 0, 8);
    std::memcpy(record.speakers, source->speakers, sizeof(SpeakerProperties) * std::size_t(kept));
    return true;
}
}
