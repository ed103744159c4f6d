#include "VoiceContent.h"

#include <utility>

VoiceContent::VoiceContent (const Loris::PartialList& list, const RealtimeSynthesizer& synthesizer)
    : partials (std::make_shared<const Loris::PartialList> (list)),
      synthesis (synthesizer.prepare (*partials))
{
}

VoiceContent::VoiceContent (std::shared_ptr<const Loris::PartialList> list,
                            std::shared_ptr<const SynthesisTables> tables,
                            const RealtimeSynthesizer& synthesizer)
    : partials (std::move (list)),
      synthesis (synthesizer.prepare (std::move (tables)))
{
}
