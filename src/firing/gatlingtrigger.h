#pragma once
// The belt-fed machine-gun trigger. Its firing arrives with the belt-fed guns; the shot counter
// the magazine's advert check reads and resets is in shared/state.h.
#include "engine/behaviour.h"
#include "shared/state.h"

class gatlingtrigger : public engine::Behaviour, public shared::gatlingtrigger {};
