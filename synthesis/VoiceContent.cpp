/*
 * Both constructors have the synthesizer prepare the content; they differ in whether tables are
 * built or shared.
 */
#include "VoiceContent.h"

#include <utility>

VoiceContent::VoiceContent (const Loris::PartialList& list, const RealtimeSynthesizer& synthesizer) : synthesis (synthesizer.prepare (list))
{
}

VoiceContent::VoiceContent (std::shared_ptr<const SynthesisTables> tables, const RealtimeSynthesizer& synthesizer)
    : synthesis (synthesizer.prepare (std::move (tables)))
{
}
