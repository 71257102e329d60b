// The standard library and glm as the engine's headers include them, parsed once per target.
// Marked as a system header so the compiler keeps treating them as one when precompiled.
#pragma GCC system_header
#include <algorithm>
#include <charconv>
#include <coroutine>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
