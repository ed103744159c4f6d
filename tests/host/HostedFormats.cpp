/*
 * Loads the built plug-in through JUCE's hosting classes, restores a state into it and renders a
 * note, for VST3, LV2 and VST alike. loadPlugin turns a format name into a hosting class and an
 * identifier, then into an instance. A blob from stateBlob or sampleStateBlob reaches that
 * instance through restorePluginBlob, which needs the same format name to choose the wrapping.
 * renderNote prepares and releases the instance itself, so it can follow a restore directly.
 */
#include "HostedFormats.h"

const juce::File artefacts (GLOSSOLARIA_ARTEFACTS);

std::unique_ptr<juce::AudioPluginFormat> makeFormat (const juce::String& name)
{
    if (name == "VST3")
        return std::make_unique<juce::VST3PluginFormat>();
    if (name == "LV2")
        return std::make_unique<juce::LV2PluginFormat>();
    // Any other name, misspelt ones included, ends up here as VST.
    return std::make_unique<juce::VSTPluginFormat>();
}

juce::String identifierFor (juce::AudioPluginFormat& format, const juce::String& name)
{
    if (name == "VST3")
        return artefacts.getChildFile ("VST3/Glossolaria.vst3").getFullPathName();
    if (name == "VST")
        return artefacts.getChildFile ("VST/Glossolaria.so").getFullPathName();

    // JUCE's LV2 host ignores LV2_PATH: it lists the bundles of a folder it is given, together
    // with those installed on the system (a host package may have installed some).
    const auto found = format.searchPathsForPlugins (juce::FileSearchPath (artefacts.getChildFile ("LV2").getFullPathName()), false);
    // LV2 plug-ins are identified by URI, not by path. An empty string means the search did not
    // list ours.
    return found.contains (GLOSSOLARIA_LV2_URI) ? juce::String (GLOSSOLARIA_LV2_URI) : juce::String();
}

std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const juce::String& format, double sampleRate, int blockSize, juce::String& error)
{
    juce::AudioPluginFormatManager manager;
    // The manager takes ownership of the format, so the code below reaches it through getFormat
    // (0).
    manager.addFormat (makeFormat (format).release());
    juce::OwnedArray<juce::PluginDescription> found;
    manager.getFormat (0)->findAllTypesForFile (found, identifierFor (*manager.getFormat (0), format));
    // Exactly one match is required, so that found[0] can only be the plug-in meant; on any other
    // count the caller gets the reason in error.
    if (found.size() != 1)
    {
        error = "found " + juce::String (found.size()) + " plug-ins instead of one";
        return nullptr;
    }
    return manager.createPluginInstance (*found[0], sampleRate, blockSize, error);
}

juce::MemoryBlock stateBlob (const juce::String& xml)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    // The length counts the text alone, without the closing zero byte: 100 bytes of text give a
    // blob of 4 + 4 + 100 + 1 = 109 bytes.
    out.writeInt ((int) xml.getNumBytesAsUTF8());
    out.write (xml.toRawUTF8(), xml.getNumBytesAsUTF8());
    out.writeByte (0);
    return out.getMemoryBlock();
}

juce::MemoryBlock sampleStateBlob (const juce::File& sample)
{
    juce::XmlElement state ("Glossolaria");
    state.setAttribute ("SamplePitch", "220");
    state.setAttribute ("FrequencyResolution", "176");
    state.setAttribute ("LastSamplePath", sample.getFullPathName());
    state.setAttribute ("Reverse", "0");
    return stateBlob (state.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()));
}

void restorePluginBlob (juce::AudioPluginInstance& instance, const juce::String& format, const juce::MemoryBlock& blob)
{
    if (format == "VST")
    {
        // The last argument, false, hands the chunk over as the whole bank rather than as a single
        // preset.
        juce::VSTPluginFormat::setChunkData (&instance, blob.getData(), (int) blob.getSize(), false);
        return;
    }
    // For LV2 and VST3 the instance's current state serves as a template: only the plug-in's blob
    // inside it is exchanged, and the host's wrapping stays.
    juce::MemoryBlock hostState;
    instance.getStateInformation (hostState);
    if (format == "LV2")
    {
        // The LV2 state is text that carries the plug-in's blob in JUCE's base64 form.
        const auto text = hostState.toString();
        // The search text is 14 characters long, so start is the first character after the opening
        // quote; the old blob runs up to the next quote.
        const auto start = text.indexOf ("StateString> \"") + 14;
        const auto oldBlob = text.substring (start, text.indexOf (start, "\""));
        const auto replaced = text.replace (oldBlob, blob.toBase64Encoding());
        instance.setStateInformation (replaced.toRawUTF8(), (int) replaced.getNumBytesAsUTF8());
        return;
    }
    auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    auto* component = xml->getChildByName ("IComponent");
    juce::MemoryBlock container;
    container.fromBase64Encoding (component->getAllSubText());
    // Keeps the first 176 bytes of the old container and drops the old blob, so the new one starts
    // at offset 176.
    container.setSize (176);
    container.append (blob.getData(), blob.getSize());
    auto* bytes = static_cast<char*> (container.getData());
    const auto putBigEndian = [bytes] (int offset, juce::uint32 value) {
        for (int i = 0; i < 4; ++i)
            bytes[offset + i] = (char) (value >> (24 - 8 * i));
    };
    // Both sizes must match the new blob, most significant byte first. With a blob of 300 bytes
    // the container has 476, so offset 20 gets 452 and offset 172 gets 300.
    putBigEndian (20, (juce::uint32) container.getSize() - 24);
    putBigEndian (172, (juce::uint32) blob.getSize());
    component->deleteAllTextElements();
    component->addTextElement (container.toBase64Encoding());
    juce::MemoryBlock newState;
    juce::AudioProcessor::copyXmlToBinary (*xml, newState);
    instance.setStateInformation (newState.getData(), (int) newState.getSize());
}

juce::AudioBuffer<float> renderNote (juce::AudioPluginInstance& instance, double sampleRate, int blockSize, int numSamples)
{
    instance.prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> output (2, numSamples), block (2, blockSize);
    output.clear();
    for (int start = 0; start < numSamples; start += blockSize)
    {
        juce::MidiBuffer midi;
        // The note starts in the first block and gets no note-off, so it is held for the whole
        // render.
        if (start == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 69, 1.0f), 0);
        block.clear();
        instance.processBlock (block, midi);
        // The plug-in always processes full blocks, and only the copy is cut short: for 1000
        // samples in blocks of 512, the second block supplies 488.
        const int length = juce::jmin (blockSize, numSamples - start);
        for (int channel = 0; channel < 2; ++channel)
            output.copyFrom (channel, start, block, channel, 0, length);
    }
    instance.releaseResources();
    return output;
}
