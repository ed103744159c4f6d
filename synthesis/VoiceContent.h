#pragma once

#include "RealtimeSynthesizer.h"
#include "SynthesisContent.h"
#include "SynthesisTables.h"

#include "loris/PartialList.h"

#include <memory>

/** The sound a voice plays, a partial list and the tables built from it, which voices share read only,
    together with the voice's own synthesis content; prepared off the audio thread so that the voice
    can take it over in constant time. */
class VoiceContent
{
public:
    /** Copies the list once and builds its tables and the content at the synthesizer's rate (allocates). */
    VoiceContent (const Loris::PartialList& list, const RealtimeSynthesizer& synthesizer);

    /** Shares a list and its tables and builds only the content at the synthesizer's rate (allocates). */
    VoiceContent (std::shared_ptr<const Loris::PartialList> list,
                  std::shared_ptr<const SynthesisTables> tables,
                  const RealtimeSynthesizer& synthesizer);

private:
    friend class LorisVoice;

    std::shared_ptr<const Loris::PartialList> partials;
    SynthesisContent synthesis;
};
