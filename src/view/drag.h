#pragma once
// Dragging the gun around while zoomed. The gesture arrives with the placement gestures; the
// busy flag the triggers read is in shared/state.h.
#include "engine/behaviour.h"
#include "shared/state.h"

class _drag : public engine::Behaviour, public shared::_drag {};
