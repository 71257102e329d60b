#pragma once
#include <vector>
#include "firing/trigger.h"
