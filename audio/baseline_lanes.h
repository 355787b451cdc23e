// The voice kernel's steps built for the baseline instruction set: the kernel itself
// (voice_kernel_generic.cpp) and the engine's one-sample operations, which run a step on a single
// voice in lane 0, so that every step of a voice has one definition.
#pragma once

#define KELO_LANE_ISA generic
#include "audio/voice_kernel.h"
