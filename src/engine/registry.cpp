/*
 * Holds one entry per class name, which registration fills and which lookups by name then read.
 * ClassRegistrar objects call add_class during static initialisation and then let the class
 * describe its own fields and operations on the returned entry. Entries stay at a fixed address,
 * so the pointers kept by Registry::of and by components remain good as more classes arrive.
 */
#include "engine/registry.h"

#include "engine/log.h"

namespace engine {

// Linear search; the first of two equal names wins. The pointer goes into a vector, so a later
// add_field may invalidate it.
const FieldInfo* ClassInfo::field(std::string_view n) const {
  for (auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const StaticFieldInfo* ClassInfo::static_field(std::string_view n) const {
  for (auto& f : statics)
    if (f.name == n) return &f;
  return nullptr;
}

const OpInfo* ClassInfo::op(std::string_view n) const {
  auto it = ops.find(n);
  return it == ops.end() ? nullptr : &it->second;
}

void ClassInfo::add_field(FieldInfo f) { fields.push_back(std::move(f)); }

void ClassInfo::add_static(StaticFieldInfo s) { statics.push_back(std::move(s)); }

void ClassInfo::add_op(std::string name, std::function<void(Component&, const Value&)> call) {
  // A second operation of the same name replaces the first, so a class's own description can
  // override the pointer operations from add_class.
  ops[name] = {name, std::move(call)};
}

// Built on first call, so registrars in any source file can use it whatever order their static
// objects are built in.
Registry& Registry::instance() {
  static Registry r;
  return r;
}

ClassInfo& Registry::add(std::string name) {
  auto& slot = classes_[name];
  if (!slot) {
    slot = std::make_unique<ClassInfo>();
    slot->name = std::move(name);
  }
  return *slot;
}

ClassInfo& Registry::add_class(std::string name, std::unique_ptr<Component> (*make)(), bool has_frame,
                               bool has_late_frame) {
  ClassInfo& info = add(std::move(name));
  if (make) info.make = make;
  // These go through virtual calls, so a class's override is reached without registering it; the
  // message's value is ignored.
  info.add_op(std::string(msg::press), [](Component& c, const Value&) { c.on_press(); });
  info.add_op(std::string(msg::release), [](Component& c, const Value&) { c.on_release(); });
  info.add_op(std::string(msg::hover), [](Component& c, const Value&) { c.on_hover(); });
  info.add_op(std::string(msg::drag), [](Component& c, const Value&) { c.on_drag(); });
  info.has_frame = has_frame;
  info.has_late_frame = has_late_frame;
  return info;
}

const ClassInfo* Registry::find(std::string_view name) const {
  auto it = classes_.find(name);
  return it == classes_.end() ? nullptr : it->second.get();
}

std::vector<const ClassInfo*> Registry::all() const {
  std::vector<const ClassInfo*> out;
  for (auto& [n, c] : classes_) out.push_back(c.get());
  return out;
}

void Registry::reset_class_fields() const {
  for (auto& [n, c] : classes_)
    for (auto& f : c->statics) f.reset();
}

// Each type gets its own entry, reused on later calls, but the flag is shared: only the first such
// type is logged.
const ClassInfo* unregistered_class(const char* type_name) {
  ClassInfo& info = Registry::instance().add(std::string("unregistered:") + type_name);
  static bool warned = false;
  if (!warned) log_error("component type " + std::string(type_name) + " was never registered");
  warned = true;
  return &info;
}

void op_argument_error(const Component& c, const std::string& op, const Value& v) {
  log_error("operation " + c.class_name() + "." + op + " cannot take the argument \"" + to_string(v) + "\"");
}

}  // namespace engine
