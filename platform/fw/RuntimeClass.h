#pragma once
// Runtime classes: every framework object can say which class it is, ask whether it is of a
// kind, and classes marked creatable can be made from their name alone. Views are stored in
// layout records by class name and made again from it.
//
// A class registers itself when its RuntimeClass object is constructed (static storage, before
// main). Lookups by name are exact (case-sensitive), as the stored names are. Any thread may look
// up classes; objects made from them belong to the caller's thread.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plat::fw {

class Object;

class RuntimeClass {
 public:
  using Factory = std::unique_ptr<Object> (*)();

  // `factory` null: the class cannot be made by name (an abstract or a window-owning base).
  RuntimeClass(const char* name, const RuntimeClass* base, Factory factory);
  RuntimeClass(const RuntimeClass&) = delete;
  RuntimeClass& operator=(const RuntimeClass&) = delete;

  const std::string& name() const { return name_; }
  const RuntimeClass* base() const { return base_; }
  bool creatable() const { return factory_ != nullptr; }
  // This class or one of its bases is `other`.
  bool is_derived_from(const RuntimeClass& other) const;
  // A new object of the class; null when the class is not creatable.
  std::unique_ptr<Object> create() const;

  // The registered class of that name; null when none.
  static const RuntimeClass* find(std::string_view name);
  static std::vector<const RuntimeClass*> all();

 private:
  std::string name_;
  const RuntimeClass* base_;
  Factory factory_;
};

class Object {
 public:
  Object() = default;
  virtual ~Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  static const RuntimeClass kClass;
  virtual const RuntimeClass& runtime_class() const { return kClass; }
  bool is_kind_of(const RuntimeClass& c) const { return runtime_class().is_derived_from(c); }
};

// A new object of the class, handed over as T; null when the class is not creatable or is not a
// kind of T.
template <class T>
std::unique_ptr<T> create_as(const RuntimeClass& c) {
  if (!c.is_derived_from(T::kClass)) return nullptr;
  std::unique_ptr<Object> object = c.create();
  if (!object) return nullptr;
  return std::unique_ptr<T>(static_cast<T*>(object.release()));
}
template <class T>
std::unique_ptr<T> create_as(std::string_view name) {
  const RuntimeClass* c = RuntimeClass::find(name);
  return c ? create_as<T>(*c) : nullptr;
}

template <class T>
std::unique_ptr<Object> make_object() {
  return std::make_unique<T>();
}

}  // namespace plat::fw

// In a class body: its runtime class and the override that answers it.
#define FW_DECLARE_CLASS()                      \
 public:                                        \
  static const ::plat::fw::RuntimeClass kClass; \
  const ::plat::fw::RuntimeClass& runtime_class() const override { return kClass; }

// In a source file: a class known by name that cannot be made from it, and one that can.
#define FW_DEFINE_CLASS(Class, Base) \
  const ::plat::fw::RuntimeClass Class::kClass { #Class, &Base::kClass, nullptr }
#define FW_DEFINE_CREATABLE(Class, Base)                     \
  const ::plat::fw::RuntimeClass Class::kClass {             \
#Class, &Base::kClass, &::plat::fw::make_object < Class> \
  }
