// Calls into each cross-built library, so that a missing symbol, a wrong link order or a
// library declared as a DLL import fails here rather than in the plug-in.
#include <cmath>
#include <cstdio>
#include <cstring>

#include <FLAC/format.h>
#include <FLAC/stream_decoder.h>
#include <fftw3.h>
#include <jpeglib.h>
#include <ogg/ogg.h>
#include <png.h>
#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>
#include <zlib.h>

namespace
{
// Raised by report() and turned into the exit status by main().
int failures = 0;

void report (const char* library, bool ok, const char* detail)
{
    std::printf ("%-8s %s  %s\n", library, ok ? "ok    " : "FAILED", detail);
    failures += ok ? 0 : 1;
}

void checkZlib()
{
    const char text[] = "a text that squeezes: aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa";
    Bytef packed[256];
    Bytef unpacked[sizeof (text)];
    uLongf packedSize = sizeof (packed);
    // Goes in as the room available and comes back as the bytes produced, so comparing it with the
    // text's size catches a short result. The size includes the terminating zero.
    uLongf unpackedSize = sizeof (unpacked);
    const bool ok = compress (packed, &packedSize, reinterpret_cast<const Bytef*> (text), sizeof (text)) == Z_OK
        && uncompress (unpacked, &unpackedSize, packed, packedSize) == Z_OK && unpackedSize == sizeof (text)
        && std::memcmp (unpacked, text, sizeof (text)) == 0;
    report ("zlib", ok, zlibVersion());
}

void checkPng()
{
    png_structp png = png_create_read_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    char version[32];
    std::snprintf (version, sizeof (version), "%u", static_cast<unsigned> (png_access_version_number()));
    // The function gives the version of the linked library and the macro that of the header, so
    // this catches a header and a library from different builds.
    report ("libpng", png != nullptr && png_access_version_number() == PNG_LIBPNG_VER, version);
    png_destroy_read_struct (&png, nullptr, nullptr);
}

void checkJpeg()
{
    jpeg_decompress_struct decoder {};
    jpeg_error_mgr errors {};
    // The error manager must be in place before the decoder is created, because creation reports a
    // version or structure mismatch through it. The standard manager then ends the program, so
    // such a mismatch never gets as far as report().
    decoder.err = jpeg_std_error (&errors);
    jpeg_create_decompress (&decoder);
    char version[32];
    std::snprintf (version, sizeof (version), "API %d", JPEG_LIB_VERSION);
    // The structure started zeroed, and a successful creation moves this state off zero.
    report ("libjpeg", decoder.global_state != 0, version);
    jpeg_destroy_decompress (&decoder);
}

void checkFlac()
{
    FLAC__StreamDecoder* decoder = FLAC__stream_decoder_new();
    // A new decoder stays uninitialized until one of the init calls, so this state shows that the
    // library built the object and can read it back.
    const bool ok = decoder != nullptr && FLAC__stream_decoder_get_state (decoder) == FLAC__STREAM_DECODER_UNINITIALIZED;
    report ("FLAC", ok, FLAC__VERSION_STRING);
    FLAC__stream_decoder_delete (decoder);
}

void checkOgg()
{
    ogg_stream_state stream;
    // 1234 is merely the stream's serial number; there is no other stream here for it to clash
    // with.
    const bool ok = ogg_stream_init (&stream, 1234) == 0 && ogg_stream_check (&stream) == 0;
    report ("ogg", ok, "stream state");
    ogg_stream_clear (&stream);
}

// Zero bytes means end of data to vorbisfile.
size_t readNothing (void*, size_t, size_t, void*)
{
    return 0;
}

void checkVorbis()
{
    vorbis_info info;
    vorbis_info_init (&info);
    // The encoder setup comes from vorbisenc and the file opening below from vorbisfile, so both
    // are linked along with the core library.
    const bool encoderReady = vorbis_encode_init_vbr (&info, 2, 44100, 0.4f) == 0;
    vorbis_info_clear (&info);

    OggVorbis_File file;
    const ov_callbacks empty { readNothing, nullptr, nullptr, nullptr };
    // Here the refusal is the pass: a source without data has no Vorbis headers, so opening it
    // must give a negative code. A failed open leaves nothing for ov_clear() to free.
    const bool emptyRejected = ov_open_callbacks (nullptr, &file, nullptr, 0, empty) < 0;
    report ("vorbis", encoderReady && emptyRejected, vorbis_version_string());
}

void checkFftw()
{
    constexpr int size = 64;
    constexpr int toneBin = 5;
    constexpr double pi = 3.14159265358979323846;
    double* input = fftw_alloc_real (size);
    // A transform of 64 real samples yields 33 bins, 0 to 32; the rest would mirror them.
    fftw_complex* output = fftw_alloc_complex (size / 2 + 1);
    // Planning comes before the input is filled, since planner modes that measure overwrite the
    // arrays.
    fftw_plan plan = fftw_plan_dft_r2c_1d (size, input, output, FFTW_ESTIMATE);
    // Exactly five cycles fit in the 64 samples, so the energy gathers in bin 5, with a magnitude
    // near 32, and the other bins stay near zero.
    for (int n = 0; n < size; ++n)
        input[n] = std::sin (2.0 * pi * toneBin * n / size);
    fftw_execute (plan);

    int peak = 0;
    for (int k = 1; k <= size / 2; ++k)
        if (std::hypot (output[k][0], output[k][1]) > std::hypot (output[peak][0], output[peak][1]))
            peak = k;

    char detail[64];
    std::snprintf (detail, sizeof (detail), "peak at bin %d of a %d-point sine at bin %d", peak, size, toneBin);
    report ("fftw3", peak == toneBin, detail);
    fftw_destroy_plan (plan);
    fftw_free (output);
    fftw_free (input);
}
} // namespace

// A failure that is reported does not stop the later checks, so one run can name several broken
// libraries; the exit status is 1 if there was at least one.
int main()
{
    checkZlib();
    checkPng();
    checkJpeg();
    checkFlac();
    checkOgg();
    checkVorbis();
    checkFftw();
    if (failures == 0)
        std::printf ("All seven libraries work.\n");
    else
        std::printf ("%d of seven libraries failed.\n", failures);
    return failures == 0 ? 0 : 1;
}
