#pragma once

#include "ResourceCache.h"

/** A new cache holding the editor's knob film strip as "large_knob"; the caller owns it. */
veldrin::ResourceCache* createResourceCache();
