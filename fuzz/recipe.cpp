// Sound recipes: any text is a recipe or a RecipeError; a short recipe also renders, since the
// limits are there so that no accepted recipe can exhaust time or memory.
#include "synth/recipe.h"
#include "synth/render.h"
#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    synth::Recipe recipe = synth::parse_recipe_text(fuzz::as_text(data, size), "fuzz.json");
    if (recipe.duration <= 0.25) synth::render(recipe);
  } catch (const synth::RecipeError&) {
  }
  return 0;
}
