// The clean-room VST2 header declares the speaker arrangement with a flexible
// array; JUCE's VST2 host sizes its copies for eight speakers, so a host built
// against the flexible form writes past its allocation. Give it room for eight.
#pragma once

#define FST2VST 1
#define VstSpeakerArrangement VstSpeakerArrangementFlexible
#include <pluginterfaces/fst/fst.h>
#undef VstSpeakerArrangement

struct VstSpeakerArrangement
{
    int type;
    int numChannels;
    VstSpeakerProperties speakers[8];
};
