#pragma once
#include <SDL.h>

#include "engine/scene.h"
