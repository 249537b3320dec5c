#pragma once
// The fields of a modal dialog as its answer provider sees them: named values it can read and
// set, as a person reads and types into the dialog's controls. The code that runs the dialog
// supplies them (its data exchange) and reads them back after the answer.

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plat::prompt {

class DialogFields {
 public:
  virtual ~DialogFields() = default;
  virtual std::vector<std::string> names() const = 0;
  // The value of a field; nullopt when the dialog has no such field.
  virtual std::optional<std::string> get(std::string_view name) const = 0;
  // False when the dialog has no such field or refuses the value.
  virtual bool set(std::string_view name, std::string_view value) = 0;
};

// Fields kept as name/value pairs in the order they were added.
class FieldMap : public DialogFields {
 public:
  FieldMap() = default;
  FieldMap(std::initializer_list<std::pair<std::string, std::string>> fields) : fields_(fields) {}

  // Adds a field, or replaces the value of one that exists.
  void add(std::string_view name, std::string_view value) {
    for (auto& [n, v] : fields_) {
      if (n == name) {
        v = std::string(value);
        return;
      }
    }
    fields_.emplace_back(std::string(name), std::string(value));
  }

  std::vector<std::string> names() const override {
    std::vector<std::string> out;
    for (const auto& f : fields_) out.push_back(f.first);
    return out;
  }
  std::optional<std::string> get(std::string_view name) const override {
    for (const auto& [n, v] : fields_) {
      if (n == name) return v;
    }
    return std::nullopt;
  }
  bool set(std::string_view name, std::string_view value) override {
    for (auto& [n, v] : fields_) {
      if (n == name) {
        v = std::string(value);
        return true;
      }
    }
    return false;
  }

 private:
  std::vector<std::pair<std::string, std::string>> fields_;
};

}  // namespace plat::prompt
