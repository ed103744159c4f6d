// Draws the editor's pictures and writes them as PNG files, or checks that files on disk match.
//   glossolaria-artwork --write DIR FONT
//   glossolaria-artwork --check DIR FONT
#include "ArtworkPainter.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
bool writePicture (const juce::File& file, const juce::Image& image)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}

// The drawing as it reads back from a PNG file: premultiplied alpha does not round-trip exactly.
juce::Image throughPng (const juce::Image& image)
{
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (image, png);
    return juce::ImageFileFormat::loadFrom (png.getData(), png.getDataSize());
}

// Exact pixels: the same typeface and drawing code make the same picture.
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y).getARGB() != b.getPixelAt (x, y).getARGB())
                return false;
    return true;
}

int run (const juce::String& mode, const juce::File& folder, const juce::File& fontFile)
{
    juce::MemoryBlock fontData;
    if (! fontFile.loadFileAsData (fontData))
    {
        std::cerr << "Cannot read the typeface " << fontFile.getFullPathName() << "\n";
        return 1;
    }
    const ArtworkPainter painter (juce::Typeface::createSystemTypefaceFor (fontData.getData(), fontData.getSize()));

    int failures = 0;
    folder.createDirectory();
    for (const auto& picture : painter.paintAll())
    {
        const auto file = folder.getChildFile (picture.fileName);
        const bool ok = mode == "--write" ? writePicture (file, picture.image)
                                          : samePixels (juce::ImageFileFormat::loadFrom (file), throughPng (picture.image));
        if (! ok)
        {
            std::cerr << (mode == "--write" ? "Cannot write " : "Differs from the drawing: ") << file.getFullPathName() << "\n";
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 4 || (juce::String (argv[1]) != "--write" && juce::String (argv[1]) != "--check"))
    {
        std::cerr << "usage: glossolaria-artwork --write|--check DIR FONT\n";
        return 2;
    }
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto here = juce::File::getCurrentWorkingDirectory();
    return run (argv[1], here.getChildFile (argv[2]), here.getChildFile (argv[3]));
}
