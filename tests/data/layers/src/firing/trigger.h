#pragma once
#include "shared/state.h"
#include "handling/feed.h"
