#pragma once
#include <string>

#include <nlohmann/json.hpp>

#include "engine/behaviour.h"
#include "engine/internal/load_context.h"
