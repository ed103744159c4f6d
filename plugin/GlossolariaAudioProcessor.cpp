#include "GlossolariaAudioProcessor.h"

#include "gui/GlossolariaAudioProcessorEditor.h"
#include "parameters/BooleanParameter.h"
#include "parameters/FrequencyParameter.h"
#include "parameters/StringParameter.h"

GlossolariaAudioProcessor::GlossolariaAudioProcessor()
{
    parameterSet.add (new veldrin::FrequencyParameter ("Sample Pitch", 50.0, 10000.0, 440.0));
    parameterSet.add (new veldrin::FrequencyParameter ("Frequency Resolution", 30.0, 10000.0, 40.0));
    parameterSet.add (new veldrin::StringParameter ("Last Sample Path", ""));
    parameterSet.add (new veldrin::BooleanParameter ("Reverse"));
    parameterSet.enableDirectDispatch();
    publishParametersToHost();
}

GlossolariaAudioProcessor::~GlossolariaAudioProcessor() = default;

const juce::String GlossolariaAudioProcessor::getName() const
{
    return "Glossolaria";
}

void GlossolariaAudioProcessor::prepareToPlay (double newSampleRate, int samplesPerBlock)
{
    sampleRate = newSampleRate;
    VeldrinPluginBase::prepareToPlay (newSampleRate, samplesPerBlock);
}

void GlossolariaAudioProcessor::releaseResources()
{
    VeldrinPluginBase::releaseResources();
}

void GlossolariaAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    VeldrinPluginBase::processBlock (buffer, midi);

    for (int channel = 0; channel < getTotalNumInputChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());
}

juce::AudioProcessorEditor* GlossolariaAudioProcessor::createEditor()
{
    return new GlossolariaAudioProcessorEditor (*this);
}

void GlossolariaAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    VeldrinPluginBase::setStateInformation (data, sizeInBytes);
}
