/*
 * Converts parsed JSON values into typed fields and turns field values back into text. A load
 * checks the JSON kind first, then writes the field, or fills in the error text and returns false.
 * Object references can't be settled in that pass, so they queue a closure in the context's
 * fixups, which looks the path up through resolve() when it runs.
 */
#include "engine/field_codec.h"

#include <cmath>
#include <cstdio>

#include "engine/internal/json_field.h"
#include "engine/internal/json_text.h"
#include "engine/internal/load_context.h"
#include "engine/internal/templates.h"
#include "engine/world.h"

namespace engine {

namespace {
const nlohmann::json& j_of(const FieldData& d) { return JsonField::json(d); }
}  // namespace

bool FieldData::is_null() const { return j_of(*this).is_null(); }
bool FieldData::is_bool() const { return j_of(*this).is_boolean(); }
bool FieldData::is_int() const { return j_of(*this).is_number_integer(); }
bool FieldData::is_number() const { return j_of(*this).is_number(); }
bool FieldData::is_string() const { return j_of(*this).is_string(); }
bool FieldData::is_list() const { return j_of(*this).is_array(); }
bool FieldData::is_table() const { return j_of(*this).is_object(); }
bool FieldData::as_bool() const { return j_of(*this).get<bool>(); }
bool FieldData::as_int(int& out) const { return json_int(j_of(*this), out); }
bool FieldData::as_float(float& out) const { return json_float(j_of(*this), out); }
std::string FieldData::as_string() const { return j_of(*this).get<std::string>(); }
size_t FieldData::size() const { return j_of(*this).size(); }
// The index is not checked here, so i must be below size().
FieldData FieldData::operator[](size_t i) const { return JsonField::of(j_of(*this)[i]); }

void bind_reference(LoadContext& ctx, std::string path, std::function<bool(GameObject&, std::string& error)> bind) {
  // The closure owns the path and the binder but only refers to ctx, so the context must stay in
  // place until the fixups have run.
  ctx.fixups.push_back([path = std::move(path), bind = std::move(bind), &ctx](std::string& e) {
    GameObject* o = ctx.resolve(path);
    if (!o) return e = "no object at path \"" + path + "\"", false;
    return bind(*o, e);
  });
}

bool FieldCodec<ObjRef>::load(ObjRef& f, const FieldData& j, LoadContext& ctx, std::string& err) {
  if (j.is_null()) return f = ObjRef(), true;
  if (!j.is_string()) return err = "expected an object path", false;
  // Keeps the address of f, so the field must not move before the fixup runs; the list codec sizes
  // its vector before loading elements for this reason.
  bind_reference(ctx, j.as_string(), [&f](GameObject& o, std::string&) {
    f = &o;
    return true;
  });
  return true;
}

// With a root set, the path is relative to it. Otherwise the first segment picks a scene root by
// name: "Hud/Bar/Fill" finds root "Hud", then looks up "Bar/Fill" from it. The first root with a
// matching name decides the result, even when the rest isn't found there.
GameObject* LoadContext::resolve(const std::string& path) const {
  if (root) return root->find_path(path);
  std::string_view p = path;
  size_t slash = p.find('/');
  std::string_view first = p.substr(0, slash);
  for (auto* r : scene_roots)
    if (r->name() == first)
      return slash == std::string_view::npos ? r : r->find_path(p.substr(slash + 1));
  return nullptr;
}

std::string show_float(float v) {
  // Whole values print without a fraction, 3.0 as "3", and the bound keeps the cast within a
  // 32-bit long.
  if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e9f) return std::to_string(long(v));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", double(v));
  return buf;
}

bool parse_bool_text(const std::string& text, bool& out) {
  size_t a = text.find_first_not_of(" \t\r\n"), b = text.find_last_not_of(" \t\r\n");
  if (a == std::string::npos) return false;
  std::string t = text.substr(a, b - a + 1);
  for (auto& ch : t) ch = char(std::tolower(static_cast<unsigned char>(ch)));
  if (t == "true") return out = true, true;
  if (t == "false") return out = false, true;
  return false;
}

template <int N>
bool VecCodec<N>::load(V& f, const FieldData& j, LoadContext&, std::string& err) {
  if constexpr (N == 4) {
    if (j.is_string()) {
      std::string s = j.as_string();
      unsigned r = 0, g = 0, b = 0, a = 255;
      int n = 0;
      // %n records how many characters were consumed, which catches a short last pair: "#12345 "
      // has size 7 but stops at 6. This form leaves alpha at 255.
      if (s.size() == 7 && std::sscanf(s.c_str(), "#%2x%2x%2x%n", &r, &g, &b, &n) == 3 && n == 7) {
      } else if (s.size() == 9 && std::sscanf(s.c_str(), "#%2x%2x%2x%2x%n", &r, &g, &b, &a, &n) == 4 && n == 9) {
      } else {
        return err = "expected a colour \"#rrggbb\" or \"#rrggbbaa\"", false;
      }
      f = V(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
      return true;
    }
  }
  if (!j.is_list() || j.size() < 2 || j.size() > size_t(N))
    return err = "expected a list of " + std::to_string(N == 2 ? 2 : 2) + " to " + std::to_string(N) + " numbers", false;
  // A list may be shorter than N: [1, 2] loads as (1, 2, 0) for three components and (1, 2, 0, 1)
  // for four. Filling v first leaves f untouched when a later element fails.
  V v(0.0f);
  if constexpr (N == 4) v.w = 1.0f;
  for (size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) return err = "expected numbers", false;
    if (!j[i].as_float(v[int(i)])) return err = "number out of range", false;
  }
  f = v;
  return true;
}

template <int N> std::string VecCodec<N>::show(const V& v) {
  std::string s = "(";
  for (int i = 0; i < N; ++i) s += (i ? ", " : "") + show_float(v[i]);
  return s + ")";
}

template <int N> bool VecCodec<N>::parse(const std::string& t, V& out) {
  // Brackets and commas become spaces, which strtof skips, so "(1, 2.5)" and "1 2.5" read alike.
  // Unlike load, this needs exactly N numbers; too few, or leftover text, fails without touching
  // out.
  std::string s = t;
  for (char& c : s)
    if (c == '(' || c == ')' || c == ',') c = ' ';
  const char* p = s.c_str();
  V v;
  for (int i = 0; i < N; ++i) {
    char* end = nullptr;
    v[i] = std::strtof(p, &end);
    if (end == p) return false;
    p = end;
  }
  while (*p == ' ') ++p;
  if (*p) return false;
  out = v;
  return true;
}

// The member bodies live in this source file, so the sizes other files link against must be
// instantiated here.
template struct VecCodec<2>;
template struct VecCodec<3>;
template struct VecCodec<4>;

bool ResourceCodecBase::path_of(const FieldData& j, std::string& path, std::string& err) {
  if (!j.is_string()) return err = "expected a resource path", false;
  path = j.as_string();
  return true;
}

bool FieldCodec<TemplatePtr>::load(TemplatePtr& f, const FieldData& j, LoadContext& ctx, std::string& err) {
  if (j.is_null()) return f = nullptr, true;
  std::string path;
  if (!path_of(j, path, err)) return false;
  f = ctx.assets.object_template(path);
  if (!f) return err = "no template \"" + path + "\"", false;
  return true;
}

std::string FieldCodec<TemplatePtr>::show(const TemplatePtr& v) { return v ? v->path : "null"; }

}  // namespace engine
