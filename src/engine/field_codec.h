#pragma once
// How designer-set fields read from data and print for the script runner. One codec per field
// type; object and component references resolve after the whole tree is built. Codecs see the
// data through FieldData, so the JSON parser stays inside the engine.
#include <charconv>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include <glm/glm.hpp>

#include "engine/assets.h"
#include "engine/scene.h"

namespace engine {

// One value of a template or scene as read from its file: a null, a bool, a number, a text, a
// list or a table. A view: it lives no longer than the load that hands it out.
class FieldData {
 public:
  bool is_null() const;
  bool is_bool() const;
  bool is_int() const;     // a whole number
  bool is_number() const;  // whole or not
  bool is_string() const;
  bool is_list() const;
  bool is_table() const;
  bool as_bool() const;
  // A number as the field's type; false, leaving `out` alone, when it is not one or does not fit.
  bool as_int(int& out) const;
  bool as_float(float& out) const;
  std::string as_string() const;
  size_t size() const;                   // elements of a list
  FieldData operator[](size_t i) const;  // an element of a list

 private:
  friend struct JsonField;  // the engine's side: makes views of parsed values and reads them
  explicit FieldData(const void* node) : node_(node) {}
  const void* node_;  // a parsed JSON value
};

// What the loader knows while it builds one file's tree (defined inside the engine).
struct LoadContext;
// Resolves `path` once the whole tree exists and hands the object to `bind`; a path that names no
// object is a load error reported with the file, the object and the field.
void bind_reference(LoadContext& ctx, std::string path, std::function<bool(GameObject&, std::string& error)> bind);

std::string show_float(float v);
bool parse_bool_text(const std::string& text, bool& out);

template <class F, class = void> struct FieldCodec;

template <> struct FieldCodec<bool> {
  static const char* type_name() { return "bool"; }
  static bool load(bool& f, const FieldData& j, LoadContext&, std::string& err) {
    if (!j.is_bool()) return err = "expected true or false", false;
    f = j.as_bool();
    return true;
  }
  static std::string show(bool v) { return v ? "true" : "false"; }
  static bool parse(const std::string& t, bool& out) { return parse_bool_text(t, out); }
};

template <> struct FieldCodec<int> {
  static const char* type_name() { return "int"; }
  static bool load(int& f, const FieldData& j, LoadContext&, std::string& err) {
    if (!j.is_int()) return err = "expected an integer", false;
    if (!j.as_int(f)) return err = "integer out of range", false;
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
  static bool load(float& f, const FieldData& j, LoadContext&, std::string& err) {
    if (!j.is_number()) return err = "expected a number", false;
    if (!j.as_float(f)) return err = "number out of range", false;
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
  static bool load(std::string& f, const FieldData& j, LoadContext&, std::string& err) {
    if (!j.is_string()) return err = "expected a string", false;
    f = j.as_string();
    return true;
  }
  static std::string show(const std::string& v) { return v; }
  static bool parse(const std::string& t, std::string& out) { return out = t, true; }
};

// Vectors and colours: arrays of 2, 3 or 4 numbers (a colour may also be "#rrggbb" or "#rrggbbaa").
template <int N> struct VecCodec {
  using V = glm::vec<N, float>;
  static bool load(V& f, const FieldData& j, LoadContext&, std::string& err);
  static std::string show(const V& v);
  static bool parse(const std::string& t, V& out);  // as shown, "(x, y)", or "x y"
};
template <> struct FieldCodec<glm::vec2> : VecCodec<2> { static const char* type_name() { return "vec2"; } };
template <> struct FieldCodec<glm::vec3> : VecCodec<3> { static const char* type_name() { return "vec3"; } };
template <> struct FieldCodec<glm::vec4> : VecCodec<4> { static const char* type_name() { return "colour"; } };

template <> struct FieldCodec<ObjRef> {
  static const char* type_name() { return "object"; }
  static bool load(ObjRef& f, const FieldData& j, LoadContext& ctx, std::string& err);
  static std::string show(const ObjRef& r) { return r ? r->name() : "null"; }
};

template <class T> struct FieldCodec<CompRef<T>> {
  static const char* type_name() { return "component"; }
  static bool load(CompRef<T>& f, const FieldData& j, LoadContext& ctx, std::string& err) {
    if (j.is_null()) return f = CompRef<T>(), true;
    if (!j.is_string()) return err = "expected an object path", false;
    std::string path = j.as_string();
    bind_reference(ctx, path, [&f, path](GameObject& o, std::string& e) {
      T* c = o.get<T>();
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
  static bool path_of(const FieldData& j, std::string& path, std::string& err);
};
template <> struct FieldCodec<SoundClipPtr> : ResourceCodecBase {
  static const char* type_name() { return "sound"; }
  static bool load(SoundClipPtr& f, const FieldData& j, LoadContext& ctx, std::string& err);
  static std::string show(const SoundClipPtr& v);
};
template <> struct FieldCodec<SpritePtr> : ResourceCodecBase {
  static const char* type_name() { return "sprite"; }
  static bool load(SpritePtr& f, const FieldData& j, LoadContext& ctx, std::string& err);
  static std::string show(const SpritePtr& v);
};
template <> struct FieldCodec<AnimClipPtr> : ResourceCodecBase {
  static const char* type_name() { return "clip"; }
  static bool load(AnimClipPtr& f, const FieldData& j, LoadContext& ctx, std::string& err);
  static std::string show(const AnimClipPtr& v);
};
template <> struct FieldCodec<TemplatePtr> : ResourceCodecBase {
  static const char* type_name() { return "template"; }
  static bool load(TemplatePtr& f, const FieldData& j, LoadContext& ctx, std::string& err);
  static std::string show(const TemplatePtr& v);
};

// Lists of any of the above.
template <class E> struct FieldCodec<std::vector<E>> {
  static std::string type_name() { return std::string("list of ") + FieldCodec<E>::type_name(); }
  static bool load(std::vector<E>& f, const FieldData& j, LoadContext& ctx, std::string& err) {
    if (!j.is_list()) return err = "expected a list", false;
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
  static bool load(std::vector<bool>& f, const FieldData& j, LoadContext&, std::string& err) {
    if (!j.is_list()) return err = "expected a list", false;
    f.clear();
    for (size_t i = 0; i < j.size(); ++i) {
      if (!j[i].is_bool()) return err = "expected a list of true/false", false;
      f.push_back(j[i].as_bool());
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
  static bool load(E& f, const FieldData& j, LoadContext&, std::string& err) {
    if (!j.is_string()) return err = "expected a name", false;
    return parse(j.as_string(), f) || (err = "unknown name \"" + j.as_string() + "\"", false);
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
