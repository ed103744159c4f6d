#pragma once

#include "RealtimeSynthesizer.h"
#include "SynthesisContent.h"
#include "SynthesisTables.h"

#include "loris/PartialList.h"

#include <memory>

/** The sound a voice plays: the tables built from a partial list, which voices share read only, with the
    voice's own synthesis content; prepared off the audio thread so that the voice can take it over in constant time. */
class VoiceContent
{
public:
    /** Builds the list's tables and the content on them (allocates). */
    VoiceContent (const Loris::PartialList& list, const RealtimeSynthesizer& synthesizer);

    /** Shares tables and builds only the content on them (allocates). */
    VoiceContent (std::shared_ptr<const SynthesisTables> tables, const RealtimeSynthesizer& synthesizer);

private:
    friend class LorisVoice;

    SynthesisContent synthesis;
};
