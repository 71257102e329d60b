#pragma once
// The rotary-barrel gun's trigger and barrel cluster. Their behaviour arrives with the rotary gun;
// the state its ammunition box and spin switch already share with them is in shared/state.h.
#include "engine/behaviour.h"
#include "shared/state.h"

class trigger_script_vul : public engine::Behaviour, public shared::trigger_script_vul {};

class vulcan_cyl : public engine::Behaviour, public shared::vulcan_cyl {};
