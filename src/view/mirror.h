#pragma once
// The mirrored view. The mirroring itself arrives later; the flag set by the gun scene and read by
// the swipe selector is in shared/state.h.
#include "engine/behaviour.h"
#include "shared/state.h"

class mirror : public engine::Behaviour, public shared::mirror {};
