#include "VoiceContent.h"

VoiceContent::VoiceContent (const Loris::PartialList& list, const RealtimeSynthesizer& synthesizer)
    : partials (list),
      synthesis (synthesizer.prepare (partials))
{
}
