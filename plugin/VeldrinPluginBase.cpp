/*
 * Connects a parameter set to JUCE's processor interface: the set's entries become host
 * parameters, its contents become the saved state, and its events are handled at the start of each
 * audio block. Direct dispatch is on from construction until prepareToPlay and again after
 * releaseResources; in between, processBlock calls processRealtimeEvents. Audio is left as it
 * arrives, apart from clearing outputs that have no matching input.
 */
#include "VeldrinPluginBase.h"

#include "HostParameter.h"
#include "ParameterState.h"
#include "Vst3ClassId.h"

VeldrinPluginBase::VeldrinPluginBase()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Audio Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Audio Output", juce::AudioChannelSet::stereo(), true))
{
    parameterSet.enableDirectDispatch();
}

VeldrinPluginBase::~VeldrinPluginBase() = default;

void VeldrinPluginBase::publishParametersToHost()
{
    // The loop covers only the entries present now, so the set must be filled first; addParameter
    // takes ownership of each object.
    for (size_t index = 0; index < parameterSet.size(); ++index)
        addParameter (new HostParameter (parameterSet, index));
}

void VeldrinPluginBase::prepareToPlay (double, int)
{
    parameterSet.disableDirectDispatch();
}

void VeldrinPluginBase::releaseResources()
{
    parameterSet.enableDirectDispatch();
}

void VeldrinPluginBase::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    parameterSet.processRealtimeEvents();

    // With stereo in and out both counts are 2, so nothing is cleared and the input stays in the
    // buffer.
    for (int channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());
}

bool VeldrinPluginBase::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.getMainInputChannelSet() == juce::AudioChannelSet::stereo()
        && layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

void VeldrinPluginBase::getStateInformation (juce::MemoryBlock& destData)
{
    const std::lock_guard<std::mutex> hold (stateMutex);
    destData = ParameterState::write (parameterSet, getName());
}

void VeldrinPluginBase::setStateInformation (const void* data, int sizeInBytes)
{
    const std::lock_guard<std::mutex> hold (stateMutex);
    ParameterState::read (parameterSet, getName(), data, sizeInBytes);
}

juce::pointer_sized_int VeldrinPluginBase::handleVstManufacturerSpecific (juce::int32 index, juce::pointer_sized_int value, void* ptr,
                                                                          float)
{
    const bool asksForClassId
        = (index == (juce::int32) juce::ByteOrder::bigEndianInt ("stCA") || index == (juce::int32) juce::ByteOrder::bigEndianInt ("stCa"))
        && value == (juce::pointer_sized_int) juce::ByteOrder::bigEndianInt ("FUID");
    // Zero means ptr was left unwritten; the 1 below reports that an ID was copied.
    if (! asksForClassId || ptr == nullptr)
        return 0;

    // The caller's buffer must have room for the array's 16 bytes.
    const auto id = Vst3ClassId::bytes (Vst3ClassId::component);
    std::memcpy (ptr, id.data(), id.size());
    return 1;
}
