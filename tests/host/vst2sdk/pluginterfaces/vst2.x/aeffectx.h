// The clean-room VST2 header declares two records smaller than plug-ins write them:
// the speaker arrangement with a flexible array (JUCE's VST2 host sizes its copies
// for eight speakers) and the pin properties without their reserved tail (plug-ins
// write a short label one byte past its field). A host built against those forms
// overruns its own memory, so this test host declares both at full size.
#pragma once

#define FST2VST 1
#define VstSpeakerArrangement VstSpeakerArrangementFlexible
#define VstPinProperties VstPinPropertiesShort
#include <pluginterfaces/fst/fst.h>
#undef VstSpeakerArrangement
#undef VstPinProperties

struct VstPinProperties
{
    char label[64];
    int flags;
    int arrangementType;
    char shortLabel[8];
    char future[48];
};

struct VstSpeakerArrangement
{
    int type;
    int numChannels;
    VstSpeakerProperties speakers[8];
};
