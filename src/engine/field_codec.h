#pragma once
// How designer-set fields read from data and print for the script runner. One codec per field
// type; object and component references resolve after the whole tree is built.
#include <charconv>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "engine/assets.h"
#include "engine/json_text.h"
#include "engine/scene.h"

namespace engine {

// What the loader knows while it builds one file's tree.
struct LoadContext {
  LoadContext(World& w, Assets& a, std::string f, GameObject* r = nullptr)
      : world(w), assets(a), file(std::move(f)), root(r) {}
  World& world;
  Assets& assets;
  std::string file;           // for error texts
  GameObject* root = nullptr;  // references are paths from here ("." is the root itself)
  std::vector<GameObject*> scene_roots;  // for scenes: the first path part names a root object
  std::string object;  // the object being filled, for error texts
  int errors = 0;
  // Template paths being built around this file, outermost first: including one again is a cycle.
  std::vector<std::string> includes;
  std::string fallback_name;  // the name of a root node that names none (its template's name)
  // Run after the tree exists; each returns false with a message when a reference is missing.
  std::vector<std::function<bool(std::string& error)>> fixups;

  GameObject* resolve(const std::string& path) const;
};

std::string show_float(float v);
bool parse_bool_text(const std::string& text, bool& out);

template <class F, class = void> struct FieldCodec;

template <> struct FieldCodec<bool> {
  static const char* type_name() { return "bool"; }
  static bool load(bool& f, const nlohmann::json& j, LoadContext&, std::string& err) {
    if (!j.is_boolean()) return err = "expected true or false", false;
    f = j.get<bool>();
    return true;
  }
  static std::string show(bool v) { return v ? "true" : "false"; }
  static bool parse(const std::string& t, bool& out) { return parse_bool_text(t, out); }
};

template <> struct FieldCodec<int> {
  static const char* type_name() { return "int"; }
  static bool load(int& f, const nlohmann::json& j, LoadContext&, std::string& err) {
    if (!j.is_number_integer()) return err = "expected an integer", false;
    if (!json_int(j, f)) return err = "integer out of range", false;
    return true;
  }
  static std::string show(int v) { return std::to_string(v); }
  static bool parse(const std::string& t, int& out) {
    auto r = std::from_chars(t.data(), t.data() + t.size(), out);
    return r.ec == std::errc() && r.ptr == t.data() + t.size();
  }
};

template <> struct FieldCodec<float> {
  static const char* type_name() { return "float"; }
  static bool load(float& f, const nlohmann::json& j, LoadContext&, std::string& err) {
    if (!j.is_number()) return err = "expected a number", false;
    if (!json_float(j, f)) return err = "number out of range", false;
    return true;
  }
  static std::string show(float v) { return show_float(v); }
  static bool parse(const std::string& t, float& out) {
    char* end = nullptr;
    out = std::strtof(t.c_str(), &end);
    return !t.empty() && end == t.c_str() + t.size();
  }
};

template <> struct FieldCodec<std::string> {
  static const char* type_name() { return "string"; }
  static bool load(std::string& f, const nlohmann::json& j, LoadContext&, std::string& err) {
    if (!j.is_string()) return err = "expected a string", false;
    f = j.get<std::string>();
    return true;
  }
  static std::string show(const std::string& v) { return v; }
  static bool parse(const std::string& t, std::string& out) { return out = t, true; }
};

// Vectors and colours: arrays of 2, 3 or 4 numbers (a colour may also be "#rrggbb" or "#rrggbbaa").
template <int N> struct VecCodec {
  using V = glm::vec<N, float>;
  static bool load(V& f, const nlohmann::json& j, LoadContext&, std::string& err);
  static std::string show(const V& v);
};
template <> struct FieldCodec<glm::vec2> : VecCodec<2> { static const char* type_name() { return "vec2"; } };
template <> struct FieldCodec<glm::vec3> : VecCodec<3> { static const char* type_name() { return "vec3"; } };
template <> struct FieldCodec<glm::vec4> : VecCodec<4> { static const char* type_name() { return "colour"; } };

template <> struct FieldCodec<ObjRef> {
  static const char* type_name() { return "object"; }
  static bool load(ObjRef& f, const nlohmann::json& j, LoadContext& ctx, std::string& err) {
    if (j.is_null()) return f = ObjRef(), true;
    if (!j.is_string()) return err = "expected an object path", false;
    std::string path = j.get<std::string>();
    ctx.fixups.push_back([&f, path, &ctx](std::string& e) {
      GameObject* o = ctx.resolve(path);
      if (!o) return e = "no object at path \"" + path + "\"", false;
      f = o;
      return true;
    });
    return true;
  }
  static std::string show(const ObjRef& r) { return r ? r->name() : "null"; }
};

template <class T> struct FieldCodec<CompRef<T>> {
  static const char* type_name() { return "component"; }
  static bool load(CompRef<T>& f, const nlohmann::json& j, LoadContext& ctx, std::string& err) {
    if (j.is_null()) return f = CompRef<T>(), true;
    if (!j.is_string()) return err = "expected an object path", false;
    std::string path = j.get<std::string>();
    ctx.fixups.push_back([&f, path, &ctx](std::string& e) {
      GameObject* o = ctx.resolve(path);
      if (!o) return e = "no object at path \"" + path + "\"", false;
      T* c = o->get<T>();
      if (!c) return e = "object \"" + path + "\" has no component of the wanted kind", false;
      f = c;
      return true;
    });
    return true;
  }
  static std::string show(const CompRef<T>& r) { return r ? r.object()->name() : "null"; }
};

// Resources by path; a missing resource is a load error naming it.
struct ResourceCodecBase {
  static bool path_of(const nlohmann::json& j, std::string& path, std::string& err);
};
template <> struct FieldCodec<SoundClipPtr> : ResourceCodecBase {
  static const char* type_name() { return "sound"; }
  static bool load(SoundClipPtr& f, const nlohmann::json& j, LoadContext& ctx, std::string& err);
  static std::string show(const SoundClipPtr& v);
};
template <> struct FieldCodec<SpritePtr> : ResourceCodecBase {
  static const char* type_name() { return "sprite"; }
  static bool load(SpritePtr& f, const nlohmann::json& j, LoadContext& ctx, std::string& err);
  static std::string show(const SpritePtr& v);
};
template <> struct FieldCodec<AnimClipPtr> : ResourceCodecBase {
  static const char* type_name() { return "clip"; }
  static bool load(AnimClipPtr& f, const nlohmann::json& j, LoadContext& ctx, std::string& err);
  static std::string show(const AnimClipPtr& v);
};
template <> struct FieldCodec<TemplatePtr> : ResourceCodecBase {
  static const char* type_name() { return "template"; }
  static bool load(TemplatePtr& f, const nlohmann::json& j, LoadContext& ctx, std::string& err);
  static std::string show(const TemplatePtr& v);
};

// Lists of any of the above.
template <class E> struct FieldCodec<std::vector<E>> {
  static std::string type_name() { return std::string("list of ") + FieldCodec<E>::type_name(); }
  static bool load(std::vector<E>& f, const nlohmann::json& j, LoadContext& ctx, std::string& err) {
    if (!j.is_array()) return err = "expected a list", false;
    f.clear();
    f.reserve(j.size());  // references keep pointers into the list: it must not grow later
    f.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      if (!FieldCodec<E>::load(f[i], j[i], ctx, err)) {
        err = "element " + std::to_string(i) + ": " + err;
        return false;
      }
    }
    return true;
  }
  static std::string show(const std::vector<E>& v) {
    std::string s = "[";
    for (size_t i = 0; i < v.size(); ++i) {
      if (i) s += ", ";
      if constexpr (std::is_same_v<E, bool>) s += FieldCodec<bool>::show(bool(v[i]));
      else s += FieldCodec<E>::show(v[i]);
    }
    return s + "]";
  }
  static bool parse(const std::string&, std::vector<E>&) { return false; }
};

// std::vector<bool> hands out proxies; the toggles arrays are common enough to deserve their own.
template <> struct FieldCodec<std::vector<bool>> {
  static const char* type_name() { return "list of bool"; }
  static bool load(std::vector<bool>& f, const nlohmann::json& j, LoadContext&, std::string& err) {
    if (!j.is_array()) return err = "expected a list", false;
    f.clear();
    for (auto& e : j) {
      if (!e.is_boolean()) return err = "expected a list of true/false", false;
      f.push_back(e.get<bool>());
    }
    return true;
  }
  static std::string show(const std::vector<bool>& v) {
    std::string s = "[";
    for (size_t i = 0; i < v.size(); ++i) s += (i ? ", " : "") + std::string(v[i] ? "true" : "false");
    return s + "]";
  }
  static bool parse(const std::string&, std::vector<bool>&) { return false; }
};

// Enumerations: declared once with their names.
template <class E> struct EnumNames;  // specialise: static constexpr std::pair<E, const char*> names[]
template <class E> struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static const char* type_name() { return "name"; }
  static bool load(E& f, const nlohmann::json& j, LoadContext&, std::string& err) {
    if (!j.is_string()) return err = "expected a name", false;
    return parse(j.get<std::string>(), f) || (err = "unknown name \"" + j.get<std::string>() + "\"", false);
  }
  static std::string show(E v) {
    for (auto& [e, n] : EnumNames<E>::names)
      if (e == v) return n;
    return "?";
  }
  static bool parse(const std::string& t, E& out) {
    for (auto& [e, n] : EnumNames<E>::names)
      if (t == n) return out = e, true;
    return false;
  }
};

}  // namespace engine
