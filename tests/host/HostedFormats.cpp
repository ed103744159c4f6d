#include "HostedFormats.h"

const juce::File artefacts (GLOSSOLARIA_ARTEFACTS);

std::unique_ptr<juce::AudioPluginFormat> makeFormat (const juce::String& name)
{
    if (name == "VST3")
        return std::make_unique<juce::VST3PluginFormat>();
    if (name == "LV2")
        return std::make_unique<juce::LV2PluginFormat>();
    return std::make_unique<juce::VSTPluginFormat>();
}

juce::String identifierFor (juce::AudioPluginFormat& format, const juce::String& name)
{
    if (name == "VST3")
        return artefacts.getChildFile ("VST3/Glossolaria.vst3").getFullPathName();
    if (name == "VST")
        return artefacts.getChildFile ("VST/Glossolaria.so").getFullPathName();

    // JUCE's LV2 host ignores LV2_PATH: it lists the bundles of a folder it is given.
    const auto found = format.searchPathsForPlugins (juce::FileSearchPath (artefacts.getChildFile ("LV2").getFullPathName()), false);
    return found.isEmpty() ? juce::String() : found[0];
}

juce::MemoryBlock stateBlob (const juce::String& xml)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) xml.getNumBytesAsUTF8());
    out.write (xml.toRawUTF8(), xml.getNumBytesAsUTF8());
    out.writeByte (0);
    return out.getMemoryBlock();
}

// Hands the plug-in our own state blob the way each format's host would store it.
void restorePluginBlob (juce::AudioPluginInstance& instance, const juce::String& format, const juce::MemoryBlock& blob)
{
    if (format == "VST")
    {
        juce::VSTPluginFormat::setChunkData (&instance, blob.getData(), (int) blob.getSize(), false);
        return;
    }
    juce::MemoryBlock hostState;
    instance.getStateInformation (hostState);
    if (format == "LV2")
    {
        // The LV2 state is text that carries the plug-in's blob in JUCE's base64 form.
        const auto text = hostState.toString();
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
    container.setSize (176);
    container.append (blob.getData(), blob.getSize());
    auto* bytes = static_cast<char*> (container.getData());
    const auto putBigEndian = [bytes] (int offset, juce::uint32 value) {
        for (int i = 0; i < 4; ++i)
            bytes[offset + i] = (char) (value >> (24 - 8 * i));
    };
    putBigEndian (20, (juce::uint32) container.getSize() - 24);
    putBigEndian (172, (juce::uint32) blob.getSize());
    component->deleteAllTextElements();
    component->addTextElement (container.toBase64Encoding());
    juce::MemoryBlock newState;
    juce::AudioProcessor::copyXmlToBinary (*xml, newState);
    instance.setStateInformation (newState.getData(), (int) newState.getSize());
}
