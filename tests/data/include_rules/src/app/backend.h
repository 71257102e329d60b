#pragma once
#include "engine/platform/textures.h"
#include "engine/platform/window.h"
