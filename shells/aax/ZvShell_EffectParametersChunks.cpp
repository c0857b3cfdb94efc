// The state chunks of ZvShell_EffectParameters: 'zvps' (the preset record) written and read; the typed
// parameter list 'elck' and the legacy record 'All ' read. Every read is bounded by the chunk's size.

#include "shells/aax/ZvShell_EffectParameters.h"

#include "core/framework/IVekPlugIn.h"
#include "core/text/ZvTextUtilities.h"
#include "platform/aax/AAX_CChunkDataParser.h"
#include "presets/record/ZvGenericPreset.h"
#include "presets/record/ZvGenericPresetStream.h"
#include "shells/aax/ZvAaxHostCall.h"
#include "shells/aax/ZvAaxLegacyRecord.h"
#include "shells/aax/ZvShellAAXPH.h"

#include <cstring>

namespace
{
constexpr AAX_CTypeID kPresetChunkId = fourCC("zvps");

// fSize is signed, so the negative test has to hold before a caller casts it to an unsigned size:
// -1 would turn into a huge length. Zero passes, and each chunk reader decides for itself what an
// empty chunk means.
bool sizeInBounds(const AAX_SPlugInChunk* chunk)
{
    return chunk->fSize >= 0 && chunk->fSize <= ZvShell_EffectParameters::kMaxChunkBytes;
}

bool readRecord(const std::uint8_t* data, std::size_t size, ZvGenericPreset& record)
{
    MemoryStream stream(data, size);
    return stream.isOpen() && record.readFromStream(stream);
}
}

// An empty vector means that the record could not be written. GetChunkSize turns it into an error,
// and GetChunk falls back on the bytes it measured.
std::vector<std::uint8_t> ZvShell_EffectParameters::serialiseState() const
{
    const ZvGenericPreset record = plugIn->getCurrentPreset(1);
    MemoryStream stream(128);
    if (!record.writeToStream(stream))
        return {};
    return std::vector<std::uint8_t>(stream.getBuffer(), stream.getBuffer() + stream.length());
}

AAX_Result ZvShell_EffectParameters::GetChunkIDFromIndex(std::int32_t index, AAX_CTypeID* chunkId) const
{
    // Index 0 is the single chunk offered to the host. The two older kinds are accepted by
    // SetChunk but not listed here, so state is written in the preset form alone.
    if (index != 0)
        return AAX_ERROR_INVALID_CHUNK_INDEX;
    if (chunkId == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    *chunkId = kPresetChunkId;
    return AAX_SUCCESS;
}

// Serialises the whole state to learn its size and keeps the bytes in measuredChunk. GetChunk
// depends on this call having succeeded first.
AAX_Result ZvShell_EffectParameters::GetChunkSize(AAX_CTypeID chunkId, std::uint32_t* size)
{
    return zvAaxHostCall(__func__, [&]() -> AAX_Result {
        if (size == nullptr)
            return AAX_ERROR_NULL_OBJECT;
        *size = 0;
        if (chunkId != kPresetChunkId)
            return AAX_ERROR_INVALID_CHUNK_ID;
        if (plugIn == nullptr)
            return AAX_ERROR_NOT_INITIALIZED;
        // Cleared before the work, so a serialisation that fails leaves no stale measurement for
        // GetChunk to trust.
        hasMeasuredChunk = false;
        measuredChunk = serialiseState();
        // The upper limit is the one sizeInBounds applies on reading, so a chunk too large to be
        // loaded again is not announced.
        if (measuredChunk.empty() || measuredChunk.size() > std::size_t(kMaxChunkBytes))
            return AAX_ERROR_INCORRECT_CHUNK_SIZE;
        hasMeasuredChunk = true;
        *size = std::uint32_t(measuredChunk.size());
        return AAX_SUCCESS;
    });
}

AAX_Result ZvShell_EffectParameters::GetChunk(AAX_CTypeID chunkId, AAX_SPlugInChunk* chunk)
{
    return zvAaxHostCall(__func__, [&]() -> AAX_Result {
        if (chunkId != kPresetChunkId)
            return AAX_ERROR_INVALID_CHUNK_ID;
        if (plugIn == nullptr)
            return AAX_ERROR_NOT_INITIALIZED;
        if (chunk == nullptr)
            return AAX_ERROR_NULL_OBJECT;
        // The host's room is what GetChunkSize answered: never more than that.
        if (!hasMeasuredChunk)
            return AAX_ERROR_INCORRECT_CHUNK_SIZE;
        // The state may have changed since it was measured, so it is serialised again and the
        // newer bytes win if they fit exactly. With 400 bytes measured and 412 now, the 400 older
        // bytes go out: a complete earlier state instead of an overrun. A failed serialisation
        // gives 0 bytes, which also differs from 400 and takes the same path.
        std::vector<std::uint8_t> fresh = serialiseState();
        const std::vector<std::uint8_t>& bytes = fresh.size() == measuredChunk.size() ? fresh : measuredChunk;
        chunk->fSize = std::int32_t(bytes.size());
        chunk->fVersion = 0;
        // The whole name field is zeroed, so no leftover bytes of the host's buffer end up in the
        // saved chunk.
        std::memset(chunk->fName, 0, sizeof chunk->fName);
        std::memcpy(chunk->Data(), bytes.data(), bytes.size());
        return AAX_SUCCESS;
    });
}

AAX_Result ZvShell_EffectParameters::SetChunk(AAX_CTypeID chunkId, const AAX_SPlugInChunk* chunk)
{
    return zvAaxHostCall(__func__, [&]() -> AAX_Result {
        // Accepts more kinds than GetChunk writes: the typed list and the legacy record load here
        // and are saved as a preset record the next time.
        if (chunkId != kPresetChunkId && chunkId != AAX_CChunkDataParser::kChunkId &&
            chunkId != ZvAaxLegacyRecord::kChunkId)
            return AAX_ERROR_INVALID_CHUNK_ID;
        if (plugIn == nullptr)
            return AAX_ERROR_NOT_INITIALIZED;
        if (chunk == nullptr)
            return AAX_ERROR_NULL_OBJECT;
        // Past this check the casts of fSize to std::size_t, here and in the legacy reader, cannot
        // wrap.
        if (!sizeInBounds(chunk))
            return AAX_ERROR_INCORRECT_CHUNK_SIZE;
        if (chunkId == kPresetChunkId)
            return setPresetChunk(chunk->Data(), std::size_t(chunk->fSize));
        if (chunkId == AAX_CChunkDataParser::kChunkId)
            return setParameterListChunk(chunk);
        return setLegacyChunk(chunk);
    });
}

// Loads a preset record in a fixed order: parse, ask the plug-in, apply, then report. Nothing in
// the plug-in is touched until the first two have passed.
AAX_Result ZvShell_EffectParameters::setPresetChunk(const std::uint8_t* data, std::size_t size)
{
    // An empty chunk counts as success and leaves the current state alone, with no report to the
    // host.
    if (size == 0)
        return AAX_SUCCESS;
    ZvGenericPreset record;
    if (!readRecord(data, size, record) || !plugIn->acceptsPresetData(record))
        return AAX_ERROR_INVALID_CHUNK_DATA;
    // The explicit report below tells the host every parameter once; the handler stays out of it.
    if (handler)
        environment.removeListener(handler.get());
    // The result is kept and looked at only after the handler is listening again, so a refused
    // record does not return with the handler still removed.
    const bool applied = plugIn->applyHostState(record);
    if (handler)
        environment.addListener(handler.get());
    // A record the plug-in refuses leaves its state as it was: the host hears nothing.
    if (!applied)
        return AAX_ERROR_INVALID_CHUNK_DATA;
    // Set whether or not there is an automation delegate: without one the state is still applied
    // and the call succeeds, only the reports are left out.
    coefficientsPending = true;
    if (AutomationDelegate() != nullptr)
        for (int i = 0; i < plugIn->getNumParameters(); ++i)
            reportValueToHost(plugIn->getParameterId(i), plugIn->getParameterValue(i));
    return AAX_SUCCESS;
}

// Unlike a preset record, the typed list is not applied as one state: its entries become id and
// value pairs that go through reportStoredValuesToHost, as the legacy values do. A list that does
// not parse or has no entries gets the same answer as an unknown chunk id.
AAX_Result ZvShell_EffectParameters::setParameterListChunk(const AAX_SPlugInChunk* chunk)
{
    AAX_CChunkDataParser parser;
    if (!parser.LoadChunk(chunk) || parser.NumEntries() == 0)
        return AAX_ERROR_INVALID_CHUNK_ID;
    std::vector<std::pair<std::uint32_t, double>> values;
    for (const AAX_CChunkDataParser::Entry& entry : parser.Entries())
        if (entry.name.size() >= 4) // a shorter name is no parameter id
            values.emplace_back(parameterIdFromName(entry.name.c_str()), entry.value);
    return reportStoredValuesToHost(values);
}

AAX_Result ZvShell_EffectParameters::setLegacyChunk(const AAX_SPlugInChunk* chunk)
{
    // The record has a fixed minimum size, checked before its constructor is handed the data
    // without a length. A longer chunk is accepted.
    if (std::size_t(chunk->fSize) < ZvAaxLegacyRecord::kSize)
        return AAX_ERROR_INCORRECT_CHUNK_SIZE;
    const ZvAaxLegacyRecord record(chunk->Data(), chunk->fVersion);
    // Ids this product does not have are dropped by the report.
    std::vector<std::pair<std::uint32_t, double>> values;
    // The order comes from restoreOrder and is kept in the vector. Comparing uses a separate list,
    // compareOrder, so a change to one does not carry over to the other.
    for (const ZvAaxLegacyRecord::Value& value : record.restoreOrder())
        values.emplace_back(value.id, value.value);
    return reportStoredValuesToHost(values);
}

// The caller must have checked the chunk's size and the plug-in pointer, since neither is tested
// here. The first value that differs ends the comparison.
bool ZvShell_EffectParameters::compareLegacyChunk(const AAX_SPlugInChunk* chunk) const
{
    const ZvAaxLegacyRecord record(chunk->Data(), chunk->fVersion);
    for (const ZvAaxLegacyRecord::Value& value : record.compareOrder())
        if (!compareValue(value.id, value.value))
            return false;
    return true;
}

// Takes the kind from the chunk itself, as there is no separate id argument. The answer is set to
// equal before the remaining checks, so the error returns after that point leave it at 1. The
// typed list is not compared: it gets the invalid id error.
AAX_Result ZvShell_EffectParameters::CompareActiveChunk(const AAX_SPlugInChunk* chunk, AAX_CBoolean* isEqual)
{
    return zvAaxHostCall(__func__, [&]() -> AAX_Result {
        if (isEqual == nullptr || chunk == nullptr)
            return AAX_ERROR_NULL_OBJECT;
        *isEqual = 1;
        if (chunk->fChunkID != kPresetChunkId && chunk->fChunkID != ZvAaxLegacyRecord::kChunkId)
            return AAX_ERROR_INVALID_CHUNK_ID;
        if (plugIn == nullptr)
            return AAX_ERROR_NOT_INITIALIZED;
        if (!sizeInBounds(chunk))
            return AAX_ERROR_INCORRECT_CHUNK_SIZE;
        if (chunk->fChunkID == kPresetChunkId)
        {
            ZvGenericPreset record;
            // A record that cannot be read leaves the answer at equal, and the call still
            // succeeds.
            if (readRecord(chunk->Data(), std::size_t(chunk->fSize), record))
                *isEqual = plugIn->presetEqualsCurrent(record) ? 1 : 0;
            return AAX_SUCCESS;
        }
        if (std::size_t(chunk->fSize) < ZvAaxLegacyRecord::kSize)
            return AAX_ERROR_INCORRECT_CHUNK_SIZE;
        *isEqual = compareLegacyChunk(chunk) ? 1 : 0;
        return AAX_SUCCESS;
    });
}
