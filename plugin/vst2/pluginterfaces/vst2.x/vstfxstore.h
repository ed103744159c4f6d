// The VST2 bank record JUCE's VST3 wrapper writes around the state when the VST3
// plug-in replaces a VST2 one. The clean-room VST2 headers lack it. JUCE includes
// this file inside a namespace, so it must include nothing itself.
#pragma once

struct fxBank
{
    int chunkMagic; // 'CcnK'
    int byteSize; // size of the rest of the record
    int fxMagic; // 'FBCh' for a bank stored as one chunk
    int version;
    int fxID; // plug-in unique ID
    int fxVersion;
    int numPrograms;
    char future[128];

    union
    {
        struct
        {
            int size;
            char chunk[8]; // variable length; the chunk starts at byte 160
        } data;
    } content;
};
