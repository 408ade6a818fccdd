/*
 * Host-side COM objects for the tests: a growable byte stream for plug-in state, a vector-backed
 * event list, and a fixed change set holding one parameter with one point for a processing block.
 * Each class answers queryInterface only for FUnknown and its own interfaces. Each addRef and
 * release returns 1 and never deletes the object, so ownership stays with the test that created
 * it. MemoryStream keeps one position that read, write, seek and tell all share, so a test can
 * write state, seek back to 0 and pass the same stream to a reader.
 */
#pragma once

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/vst/ivstevents.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>

#include <algorithm>
#include <cstring>
#include <vector>

// The objects a host hands to a plug-in during the tests. They live on the test's stack and
// outlive every call that receives them, so their reference counts need not free anything.

//==============================================================================
/** An in-memory stream, as hosts pass to getState and setState. */
class MemoryStream final  : public Steinberg::IBStream,
                            public Steinberg::ISizeableStream
{
public:
    MemoryStream() = default;
    // Starts with the given bytes and the position at 0, so a plug-in's setState reads them from
    // the beginning.
    explicit MemoryStream (std::vector<char> initialData) : data (std::move (initialData)) {}

    // Everything written so far, including any zero bytes that a write past the end filled in; the
    // position has no effect on it.
    const std::vector<char>& getData() const    { return data; }

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override
    {
        using namespace Steinberg;

        // Each interface is returned through a static_cast to its own base, because the two bases
        // sit at different addresses inside the object; FUnknown maps to the IBStream base.
        if (FUnknownPrivate::iidEqual (iid, FUnknown::iid) || FUnknownPrivate::iidEqual (iid, IBStream::iid))
            *object = static_cast<IBStream*> (this);
        else if (FUnknownPrivate::iidEqual (iid, ISizeableStream::iid))
            *object = static_cast<ISizeableStream*> (this);
        else
            *object = nullptr;

        return *object != nullptr ? kResultOk : kNoInterface;
    }

    Steinberg::uint32 PLUGIN_API addRef() override    { return 1; }
    Steinberg::uint32 PLUGIN_API release() override   { return 1; }

    Steinberg::tresult PLUGIN_API read (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override
    {
        // available goes negative when a seek has left the position past the end. count is clamped
        // between 0 and available, so asking for 10 bytes with 4 left reads 4, and a negative
        // numBytes reads 0.
        const auto available = (Steinberg::int64) data.size() - position;
        const auto count = std::max<Steinberg::int64> (0, std::min<Steinberg::int64> (numBytes, available));

        if (count > 0)
            std::memcpy (buffer, data.data() + position, (size_t) count);

        // Advancing by the clamped count keeps the position inside the data whenever it started
        // there.
        position += count;

        if (numBytesRead != nullptr)
            *numBytesRead = (Steinberg::int32) count;

        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API write (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesWritten) override
    {
        if (numBytes < 0)
            return Steinberg::kInvalidArgument;

        // Writing past the end, including after a seek beyond it, grows the vector and resize
        // zero-fills the gap: writing 2 bytes at position 8 of a 4-byte stream leaves bytes 4 to 7
        // zero and the size at 10.
        const auto end = (size_t) position + (size_t) numBytes;

        if (end > data.size())
            data.resize (end);

        if (numBytes > 0)
            std::memcpy (data.data() + position, buffer, (size_t) numBytes);

        position += numBytes;

        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;

        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API seek (Steinberg::int64 offset, Steinberg::int32 mode, Steinberg::int64* result) override
    {
        // kIBSeekSet counts from 0, kIBSeekCur from the position, and any other mode from the end.
        // The position may land past the end, which later reads treat as no data left.
        const auto base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? position : (Steinberg::int64) data.size();
        const auto target = base + offset;

        // Only a negative target is refused, and the position is then left unchanged.
        if (target < 0)
            return Steinberg::kInvalidArgument;

        position = target;

        if (result != nullptr)
            *result = position;

        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API tell (Steinberg::int64* result) override
    {
        if (result == nullptr)
            return Steinberg::kInvalidArgument;

        *result = position;
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API getStreamSize (Steinberg::int64& size) override
    {
        size = (Steinberg::int64) data.size();
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API setStreamSize (Steinberg::int64 size) override
    {
        if (size < 0)
            return Steinberg::kInvalidArgument;

        // Resizing neither moves nor clamps the position, so after shrinking it may lie past the
        // end.
        data.resize ((size_t) size);
        return Steinberg::kResultOk;
    }

private:
    std::vector<char> data;
    Steinberg::int64 position = 0;
};

//==============================================================================
/** A list of note events, as hosts pass in ProcessData::inputEvents and outputEvents. */
class EventList final  : public Steinberg::Vst::IEventList
{
public:
    // Public so a test can fill inputEvents before process and afterwards inspect what a plug-in
    // added to outputEvents; events keep the order they were added in.
    std::vector<Steinberg::Vst::Event> events;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override
    {
        using namespace Steinberg;

        const auto known = FUnknownPrivate::iidEqual (iid, FUnknown::iid) || FUnknownPrivate::iidEqual (iid, Vst::IEventList::iid);
        *object = known ? this : nullptr;
        return known ? kResultOk : kNoInterface;
    }

    Steinberg::uint32 PLUGIN_API addRef() override    { return 1; }
    Steinberg::uint32 PLUGIN_API release() override   { return 1; }

    Steinberg::int32 PLUGIN_API getEventCount() override
    {
        return (Steinberg::int32) events.size();
    }

    Steinberg::tresult PLUGIN_API getEvent (Steinberg::int32 index, Steinberg::Vst::Event& event) override
    {
        // Checked against the vector's size, so an out-of-range index fails instead of reading
        // past the vector.
        if (index < 0 || index >= getEventCount())
            return Steinberg::kInvalidArgument;

        event = events[(size_t) index];
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API addEvent (Steinberg::Vst::Event& event) override
    {
        // Each added event is copied into the vector, and duplicates are kept.
        events.push_back (event);
        return Steinberg::kResultOk;
    }
};

//==============================================================================
/** A single parameter change at the start of a block, as a host sends an automation point in
    ProcessData::inputParameterChanges.
*/
class ParameterChange final  : public Steinberg::Vst::IParameterChanges,
                               public Steinberg::Vst::IParamValueQueue
{
public:
    // The id and value are fixed at construction, so the plug-in sees the same single point
    // however often it asks.
    ParameterChange (Steinberg::Vst::ParamID parameterId, Steinberg::Vst::ParamValue newValue)
        : id (parameterId), value (newValue)
    {
    }

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override
    {
        using namespace Steinberg;

        // Cast to the matching base, as in MemoryStream, because IParameterChanges and
        // IParamValueQueue sit at different addresses.
        if (FUnknownPrivate::iidEqual (iid, FUnknown::iid) || FUnknownPrivate::iidEqual (iid, Vst::IParameterChanges::iid))
            *object = static_cast<Vst::IParameterChanges*> (this);
        else if (FUnknownPrivate::iidEqual (iid, Vst::IParamValueQueue::iid))
            *object = static_cast<Vst::IParamValueQueue*> (this);
        else
            *object = nullptr;

        return *object != nullptr ? kResultOk : kNoInterface;
    }

    Steinberg::uint32 PLUGIN_API addRef() override    { return 1; }
    Steinberg::uint32 PLUGIN_API release() override   { return 1; }

    // IParameterChanges: one queue
    Steinberg::int32 PLUGIN_API getParameterCount() override    { return 1; }

    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData (Steinberg::int32 index) override
    {
        // Only index 0 exists, and it yields this same object acting as its own queue.
        return index == 0 ? this : nullptr;
    }

    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData (const Steinberg::Vst::ParamID&, Steinberg::int32&) override
    {
        // Adding a parameter is refused by returning null.
        return nullptr;
    }

    // IParamValueQueue: one point, at sample 0
    Steinberg::Vst::ParamID PLUGIN_API getParameterId() override  { return id; }
    Steinberg::int32 PLUGIN_API getPointCount() override           { return 1; }

    Steinberg::tresult PLUGIN_API getPoint (Steinberg::int32 index, Steinberg::int32& sampleOffset,
                                            Steinberg::Vst::ParamValue& pointValue) override
    {
        if (index != 0)
            return Steinberg::kInvalidArgument;

        // The point lies at the first sample of the block, so the value applies from the start.
        sampleOffset = 0;
        pointValue = value;
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API addPoint (Steinberg::int32, Steinberg::Vst::ParamValue, Steinberg::int32&) override
    {
        // kResultFalse tells the caller that no point was added.
        return Steinberg::kResultFalse;
    }

private:
    const Steinberg::Vst::ParamID id;
    const Steinberg::Vst::ParamValue value;
};
