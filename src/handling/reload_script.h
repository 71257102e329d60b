#pragma once
// The tap-operated charging handles. Their handling arrives with the charging-handle work; the
// state that triggers and magazines already share with them is in shared/state.h.
#include "engine/behaviour.h"
#include "shared/state.h"

class reload_script : public engine::Behaviour, public shared::reload_script {};

class reload_script_m60 : public engine::Behaviour, public shared::reload_script_m60 {};
