/*
 * Answers yes for any note or channel, whatever the argument.
 */
#include "LorisSound.h"

bool LorisSound::appliesToNote (int)
{
    return true;
}

bool LorisSound::appliesToChannel (int)
{
    return true;
}
