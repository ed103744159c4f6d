/*
 * Scans one format's build of the plug-in in the constructor, then creates instances from the
 * single description that scan left behind. The state functions move the plug-in's own blob
 * through whatever wrapping the format's host puts around it: a bare chunk for VST, base64 inside
 * text for LV2, and base64 inside XML around a binary container for VST3. restoreBlob and
 * pluginBlob are mirror images, so a change to the offsets or markers they share affects both
 * directions.
 */
#include "PluginHost.h"
#include "PluginFiles.h"

#include <gtest/gtest.h>

namespace
{
const juce::File artefacts (GLOSSOLARIA_ARTEFACTS);
// The order here is the order ownParameters returns, and tests pick parameters by index from it.
const char* const ownNames[] = { "Sample Pitch", "Frequency Resolution", "Last Sample Path", "Reverse" };

std::unique_ptr<juce::AudioPluginFormat> makeFormat (const juce::String& name)
{
    if (name == "VST3")
        return std::make_unique<juce::VST3PluginFormat>();
#if JUCE_PLUGINHOST_LV2
    if (name == "LV2")
        return std::make_unique<juce::LV2PluginFormat>();
#endif
    // Any other name ends up here, including "LV2" when LV2 hosting is compiled out.
    return std::make_unique<juce::VSTPluginFormat>();
}

// The LV2 state is text that carries the plug-in's blob in JUCE's base64 form.
juce::Range<int> lv2BlobRange (const juce::String& text)
{
    // 14 is the length of the marker, so start is the first character after the opening quote; the
    // range ends before the closing quote.
    const auto start = text.indexOf ("StateString> \"") + 14;
    return { start, text.indexOf (start, "\"") };
}

// The bank-chunk container keeps the plug-in's blob from byte 176 on.
constexpr int vst3BlobOffset = 176;

// JUCE's VST3 wrapper appends its own data to the plug-in's blob: a zero word, the data,
// the data's size as a little-endian 64-bit word and a fixed identifier.
juce::MemoryBlock withoutJuceTrailer (const juce::MemoryBlock& blob)
{
    const juce::String identifier ("JUCEPrivateData");
    const auto size = blob.getSize(), idSize = (size_t) identifier.length();
    const auto* bytes = static_cast<const char*> (blob.getData());
    // The smallest trailer has no data: 8 zero bytes, 8 size bytes and the 15-character
    // identifier, 31 bytes in all. Testing the size first keeps the subtractions from wrapping and
    // the reads inside the block.
    if (size < idSize + 16 || juce::String (bytes + size - idSize, idSize) != identifier)
        return blob;
    const auto dataSize = (size_t) juce::ByteOrder::littleEndianInt64 (bytes + size - idSize - 8);
    // A size larger than the bytes present would wrap the subtraction below, so such a blob is
    // returned whole.
    if (dataSize > size - idSize - 16)
        return blob;
    // With a 100-byte blob and 5 bytes of data the total is 136, and 136 - 15 - 16 - 5 gives back
    // 100.
    return juce::MemoryBlock (bytes, size - idSize - 16 - dataSize);
}
} // namespace

PluginHost::PluginHost (const juce::String& name) : formatName (name)
{
    // The manager takes ownership. The format must be added before identifier() runs, because the
    // LV2 branch searches through getFormat (0).
    manager.addFormat (makeFormat (name).release());
    const auto path = identifier();
    // An empty path skips the scan and leaves descriptions empty, which description() reports as
    // nullptr.
    if (path.isNotEmpty())
        manager.getFormat (0)->findAllTypesForFile (descriptions, path);
}

std::vector<const char*> PluginHost::formatNames()
{
#if JUCE_PLUGINHOST_LV2
    return { "VST3", "LV2", "VST" };
#else
    return { "VST3", "VST" };
#endif
}

juce::String PluginHost::identifier()
{
    // JUCE's VST3 host takes the bundle on Linux, and on Windows only a file named .vst3: the bundle's binary.
#if JUCE_WINDOWS
    const auto& vst3 = pluginfiles::vst3Binary;
#else
    const auto& vst3 = pluginfiles::vst3Bundle;
#endif
    if (formatName == "VST3")
        return juce::File (vst3).getFullPathName();
    if (formatName == "VST")
        return juce::File (pluginfiles::vst2Binary).getFullPathName();

    // JUCE's LV2 host ignores LV2_PATH: it lists the bundles of a folder it is given, together
    // with every plug-in installed on the system.
    const auto found
        = manager.getFormat (0)->searchPathsForPlugins (juce::FileSearchPath (artefacts.getChildFile ("LV2").getFullPathName()), false);
    // The LV2 host identifies plug-ins by URI, not by file, and the search also returns installed
    // ones, so only an exact match counts.
    return found.contains (GLOSSOLARIA_LV2_URI) ? juce::String (GLOSSOLARIA_LV2_URI) : juce::String();
}

const juce::PluginDescription* PluginHost::description() const
{
    return descriptions.size() == 1 ? descriptions[0] : nullptr;
}

std::unique_ptr<juce::AudioPluginInstance> PluginHost::instantiate (double sampleRate, int blockSize)
{
    if (description() == nullptr)
    {
        ADD_FAILURE() << formatName << ": the scan found " << descriptions.size() << " plug-ins";
        return nullptr;
    }
    juce::String error;
    auto instance = manager.createPluginInstance (*description(), sampleRate, blockSize, error);
    // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns
    // a value; callers must still check for nullptr.
    EXPECT_NE (instance, nullptr) << error;
    return instance;
}

// The VST3 and LV2 wrappers add a bypass switch of their own, and JUCE's LV2 host lists parameters sorted by symbol.
juce::Array<juce::AudioProcessorParameter*> PluginHost::ownParameters (const juce::AudioPluginInstance& instance)
{
    // The outer loop runs over the names, which puts the result in that order whatever the host's.
    // A name the host does not list is skipped, so the array can be shorter than ownNames. The
    // pointers belong to the instance.
    juce::Array<juce::AudioProcessorParameter*> own;
    for (const auto* name : ownNames)
        for (auto* parameter : instance.getParameters())
            if (parameter->getName (64) == name)
                own.add (parameter);
    return own;
}

juce::StringArray PluginHost::listedNames (const juce::AudioPluginInstance& instance)
{
    juce::StringArray names;
    for (auto* parameter : instance.getParameters())
        if (parameter->getName (64) != "Bypass")
            names.add (parameter->getName (64));
    return names;
}

void PluginHost::restoreBlob (juce::AudioPluginInstance& instance, const juce::MemoryBlock& blob) const
{
    if (formatName == "VST")
    {
        // The last argument, false, selects the whole bank's chunk rather than one program's;
        // pluginBlob reads with the same choice.
        juce::VSTPluginFormat::setChunkData (&instance, blob.getData(), (int) blob.getSize(), false);
        return;
    }
    // The other two formats start from the instance's current state and swap only the blob, so
    // everything else the host stored goes back unchanged.
    juce::MemoryBlock hostState;
    instance.getStateInformation (hostState);
    if (formatName == "LV2")
    {
        const auto text = hostState.toString();
        const auto range = lv2BlobRange (text);
        const auto replaced = text.replaceSection (range.getStart(), range.getLength(), blob.toBase64Encoding());
        instance.setStateInformation (replaced.toRawUTF8(), (int) replaced.getNumBytesAsUTF8());
        return;
    }
    auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    auto* component = xml->getChildByName ("IComponent");
    juce::MemoryBlock written;
    written.fromBase64Encoding (component->getAllSubText());
    // The old text has to go first, or the new base64 would be appended to it.
    component->deleteAllTextElements();
    component->addTextElement (vst3StateWith (written, blob).toBase64Encoding());
    juce::MemoryBlock newState;
    juce::AudioProcessor::copyXmlToBinary (*xml, newState);
    instance.setStateInformation (newState.getData(), (int) newState.getSize());
}

juce::MemoryBlock PluginHost::pluginBlob (juce::AudioPluginInstance& instance) const
{
    juce::MemoryBlock blob;
    if (formatName == "VST")
    {
        juce::VSTPluginFormat::getChunkData (&instance, blob, false);
        return blob;
    }
    if (formatName == "LV2")
    {
        juce::MemoryBlock hostState;
        instance.getStateInformation (hostState);
        const auto text = hostState.toString();
        const auto range = lv2BlobRange (text);
        blob.fromBase64Encoding (text.substring (range.getStart(), range.getEnd()));
        return blob;
    }
    return blobInVst3State (componentState (instance));
}

juce::MemoryBlock PluginHost::componentState (juce::AudioPluginInstance& instance)
{
    // The container stays empty if the state is not JUCE's XML or has no IComponent element, and
    // blobInVst3State then yields an empty blob.
    juce::MemoryBlock hostState, container;
    instance.getStateInformation (hostState);
    if (const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        if (auto* component = xml->getChildByName ("IComponent"))
            container.fromBase64Encoding (component->getAllSubText());
    return container;
}

juce::MemoryBlock PluginHost::vst3StateWith (const juce::MemoryBlock& written, const juce::MemoryBlock& blob)
{
    juce::MemoryBlock container (written);
    // Keeps the first 176 bytes the component wrote as the header and drops its old blob with all
    // that followed.
    container.setSize (vst3BlobOffset);
    container.append (blob.getData(), blob.getSize());
    // Fetched after the append, which may move the block's storage.
    auto* bytes = static_cast<char*> (container.getData());
    const auto putBigEndian = [bytes] (int offset, juce::uint32 value)
    {
        for (int i = 0; i < 4; ++i)
            bytes[offset + i] = (char) (value >> (24 - 8 * i));
    };
    // This length counts the bytes after its own field, which ends at 24; the one at 172 sits
    // directly before the blob. A 100-byte blob makes a 276-byte container, with 252 written at 20
    // and 100 at 172.
    putBigEndian (20, (juce::uint32) container.getSize() - 24);
    putBigEndian (172, (juce::uint32) blob.getSize());
    return container;
}

juce::MemoryBlock PluginHost::blobInVst3State (const juce::MemoryBlock& state)
{
    juce::MemoryBlock blob;
    // Takes everything to the end without reading the length at 172, so a trailer from JUCE's
    // wrapper may be included and is cut off below.
    if (state.getSize() > (size_t) vst3BlobOffset)
        blob.append (static_cast<const char*> (state.getData()) + vst3BlobOffset, state.getSize() - vst3BlobOffset);
    return withoutJuceTrailer (blob);
}
