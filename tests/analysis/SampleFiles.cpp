#include "SampleFiles.h"

#include <cmath>
#include <memory>
#include <stdexcept>

namespace samplefiles
{
namespace
{
std::unique_ptr<juce::AudioFormat> formatFor (const juce::File& file)
{
    if (file.hasFileExtension ("wav"))
        return std::make_unique<juce::WavAudioFormat>();
    if (file.hasFileExtension ("aif"))
        return std::make_unique<juce::AiffAudioFormat>();
    if (file.hasFileExtension ("flac"))
        return std::make_unique<juce::FlacAudioFormat>();
    if (file.hasFileExtension ("ogg"))
        return std::make_unique<juce::OggVorbisAudioFormat>();
    throw std::invalid_argument ("no writer for " + file.getFileName().toStdString());
}
} // namespace

juce::File write (const juce::File& file, const Channels& channels, double sampleRate, int bitsPerSample)
{
    file.deleteFile();
    const auto format = formatFor (file);
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (
        stream.get(), sampleRate, static_cast<unsigned int> (channels.size()), bitsPerSample, {}, 0));
    if (writer == nullptr)
        throw std::runtime_error ("cannot write " + file.getFullPathName().toStdString());
    stream.release(); // the writer owns it now

    std::vector<const float*> pointers;
    for (const auto& channel : channels)
        pointers.push_back (channel.data());
    const auto frames = static_cast<int> (channels.front().size());
    if (frames > 0 && ! writer->writeFromFloatArrays (pointers.data(), static_cast<int> (pointers.size()), frames))
        throw std::runtime_error ("cannot write " + file.getFullPathName().toStdString());
    return file;
}

std::vector<float> sine (double frequency, double sampleRate, int frames, float amplitude)
{
    std::vector<float> x (static_cast<std::size_t> (frames));
    for (int n = 0; n < frames; ++n)
        x[static_cast<std::size_t> (n)] = amplitude * static_cast<float> (
            std::sin (2.0 * juce::MathConstants<double>::pi * frequency * n / sampleRate));
    return x;
}
} // namespace samplefiles
