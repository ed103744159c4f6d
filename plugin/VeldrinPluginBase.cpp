#include "VeldrinPluginBase.h"

#include "HostParameter.h"
#include "ParameterState.h"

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
    destData = ParameterState::write (parameterSet, getName());
}

void VeldrinPluginBase::setStateInformation (const void* data, int sizeInBytes)
{
    ParameterState::read (parameterSet, getName(), data, sizeInBytes);
}
