#pragma once

#include "RealtimeSynthesizer.h"
#include "SynthesisContent.h"

#include "loris/PartialList.h"

/** A voice's copy of a partial list together with the synthesis content built from it,
    prepared off the audio thread so that the voice can take both over in constant time. */
class VoiceContent
{
public:
    /** Copies the list and builds its content at the synthesizer's rate (allocates). */
    VoiceContent (const Loris::PartialList& list, const RealtimeSynthesizer& synthesizer);

private:
    friend class LorisVoice;

    Loris::PartialList partials;
    SynthesisContent synthesis;
};
