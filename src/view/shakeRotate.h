#pragma once
// The gun's tilt follower. Its easing arrives with the placement gestures; handles and magazines
// already write the target it follows (shared/state.h).
#include "engine/behaviour.h"
#include "shared/state.h"

class shakeRotate : public engine::Behaviour, public shared::shakeRotate {};
