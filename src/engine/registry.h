#pragma once
// One registration per behaviour class: its name, how to make it, its designer-set fields, its
// class-level fields and its operations by name. The template loader, messages, delayed calls,
// the script runner and `print` all read the same table.
//
//   SALVO_CLASS(mguntrigger) {
//     c.field("fireRate", &mguntrigger::fireRate);
//     c.static_field("P", &mguntrigger::P);
//     c.op("Pucaj", &mguntrigger::Pucaj);
//   }
#include <functional>
#include <map>
#include <typeinfo>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/field_codec.h"
#include "engine/scene.h"
#include "engine/value.h"

namespace engine {

struct FieldInfo {
  std::string name;
  std::string type;  // readable type for errors: "float", "object", "sound", ...
  // Sets the field from data; false with a message on a wrong type or a missing resource.
  std::function<bool(Component&, const FieldData&, LoadContext&, std::string& error)> load;
  std::function<std::string(const Component&)> show;
};

struct StaticFieldInfo {
  std::string name;
  std::function<std::string()> show;
  std::function<bool(const std::string&)> assign;  // from text; false when it does not parse
  std::function<void()> reset;  // back to the value it held when the class was registered
};

struct OpInfo {
  std::string name;
  std::function<void(Component&, const Value&)> call;
};

struct ClassInfo {
  std::string name;
  std::function<std::unique_ptr<Component>()> make;  // null for abstract classes
  std::vector<FieldInfo> fields;
  std::vector<StaticFieldInfo> statics;
  std::map<std::string, OpInfo, std::less<>> ops;
  // Which per-frame moments the class overrides: the frame loop calls only those.
  bool has_frame = true, has_late_frame = true;

  const FieldInfo* field(std::string_view n) const;
  const StaticFieldInfo* static_field(std::string_view n) const;
  const OpInfo* op(std::string_view n) const;

  // Out of line, so each class's registration compiles only its own lambdas.
  void add_field(FieldInfo f);
  void add_static(StaticFieldInfo s);
  void add_op(std::string name, std::function<void(Component&, const Value&)> call);
};

class Registry {
 public:
  static Registry& instance();
  ClassInfo& add(std::string name);
  // A class's entry with its maker (null for abstract classes) and the pointer operations.
  ClassInfo& add_class(std::string name, std::unique_ptr<Component> (*make)(), bool has_frame, bool has_late_frame);
  const ClassInfo* find(std::string_view name) const;
  std::vector<const ClassInfo*> all() const;
  // Every registered class-level field back to its start value, as at program start. The owning
  // behaviours reset theirs at their first frame; tests call this between cases.
  void reset_class_fields() const;
  // The ClassInfo of a C++ type registered with SALVO_CLASS (null for unregistered types).
  template <class T> static const ClassInfo*& of() {
    static const ClassInfo* info = nullptr;
    return info;
  }

 private:
  std::map<std::string, std::unique_ptr<ClassInfo>, std::less<>> classes_;
};

// The pointer moments reachable by message.
namespace msg {
inline constexpr std::string_view press = "OnMouseDown";
inline constexpr std::string_view release = "OnMouseUp";
inline constexpr std::string_view hover = "OnMouseOver";
inline constexpr std::string_view drag = "OnMouseDrag";
}  // namespace msg

void op_argument_error(const Component& c, const std::string& op, const Value& v);

template <class T> class ClassBuilder {
 public:
  explicit ClassBuilder(ClassInfo& info) : info_(info) {}

  template <class F> ClassBuilder& field(std::string name, F T::*member) {
    FieldInfo f;
    f.name = name;
    f.type = FieldCodec<F>::type_name();
    f.load = [member](Component& c, const FieldData& j, LoadContext& ctx, std::string& err) {
      return FieldCodec<F>::load(static_cast<T&>(c).*member, j, ctx, err);
    };
    f.show = [member](const Component& c) {
      return FieldCodec<F>::show(static_cast<const T&>(c).*member);
    };
    info_.add_field(std::move(f));
    return *this;
  }

  template <class F> ClassBuilder& static_field(std::string name, F* var) {
    StaticFieldInfo s;
    s.name = name;
    s.show = [var] { return FieldCodec<F>::show(*var); };
    s.assign = [var](const std::string& text) { return FieldCodec<F>::parse(text, *var); };
    // Registration runs after the field's own initialiser (it comes first in the same file).
    s.reset = [var, start = *var] { *var = start; };
    info_.add_static(std::move(s));
    return *this;
  }

  // A class-level field with no text form of its own (a live object, a loaded table): `print`
  // shows what `show` says, `set` refuses it, and the reset still restores its start value.
  template <class F> ClassBuilder& static_field(std::string name, F* var, std::function<std::string()> show) {
    info_.add_static({std::move(name), std::move(show), [](const std::string&) { return false; },
                      [var, start = *var] { *var = start; }});
    return *this;
  }

  ClassBuilder& op(std::string name, void (T::*fn)()) {
    info_.add_op(std::move(name), [fn](Component& c, const Value&) { (static_cast<T&>(c).*fn)(); });
    return *this;
  }
  template <class A> ClassBuilder& op(std::string name, void (T::*fn)(A)) {
    using Arg = std::decay_t<A>;
    info_.add_op(name, [fn, name](Component& c, const Value& v) {
      Arg a{};
      if (!value_as(v, a)) {
        op_argument_error(c, name, v);
        return;
      }
      (static_cast<T&>(c).*fn)(a);
    });
    return *this;
  }
  // Any other shape of operation.
  ClassBuilder& op(std::string name, std::function<void(T&, const Value&)> fn) {
    info_.add_op(std::move(name), [fn](Component& c, const Value& v) { fn(static_cast<T&>(c), v); });
    return *this;
  }

 private:
  ClassInfo& info_;
};

// Gives every component class the pointer operations and its registry entry.
template <class T> struct ClassRegistrar {
  ClassRegistrar(const char* name, void (*describe)(ClassBuilder<T>&)) {
    std::unique_ptr<Component> (*make)() = nullptr;
    if constexpr (!std::is_abstract_v<T>) make = []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
    // &T::on_frame keeps Component's type unless some class on the way overrides it.
    ClassInfo& info = Registry::instance().add_class(
        name, make, !std::is_same_v<decltype(&T::on_frame), void (Component::*)()>,
        !std::is_same_v<decltype(&T::on_late_frame), void (Component::*)()>);
    Registry::of<T>() = &info;
    ClassBuilder<T> b(info);
    describe(b);
  }
};

// The entry used for component types that were never registered (a programming error, logged once).
const ClassInfo* unregistered_class(const char* type_name);

template <class T> T* GameObject::add() {
  const ClassInfo* info = Registry::of<T>();
  if (!info) info = unregistered_class(typeid(T).name());
  auto c = std::make_unique<T>();
  T* raw = c.get();
  attach_component(std::move(c), info);
  return raw;
}

}  // namespace engine

#define SALVO_CLASS_CAT2(a, b) a##b
#define SALVO_CLASS_CAT(a, b) SALVO_CLASS_CAT2(a, b)
// Registers class T under its own name; the block that follows receives `c`, a ClassBuilder<T>.
#define SALVO_CLASS(T)                                                                      \
  static void SALVO_CLASS_CAT(salvo_describe_, T)(::engine::ClassBuilder<T> & c);           \
  static const ::engine::ClassRegistrar<T> SALVO_CLASS_CAT(salvo_registrar_, T){            \
      #T, &SALVO_CLASS_CAT(salvo_describe_, T)};                                            \
  static void SALVO_CLASS_CAT(salvo_describe_, T)([[maybe_unused]] ::engine::ClassBuilder<T> & c)
