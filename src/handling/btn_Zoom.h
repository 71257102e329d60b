#pragma once
// The zoom button. Its zooming arrives later; the zoom step that the gun scene resets and the
// gestures read is in shared/state.h.
#include "engine/behaviour.h"
#include "shared/state.h"

class btn_Zoom : public engine::Behaviour, public shared::btn_Zoom {};
