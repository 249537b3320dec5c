#pragma once
// A discrete data definition (section Discrete Data n): a section of values of a node (subject
// details, trial classifications) or one key inside such a section (PARENT names the section's
// STEREOTYPE), with its allowed values and the attributes that tell how it is shown.

#include <string>
#include <string_view>
#include <vector>

#include "tessark/VTessarkBase.h"

class VTessarkDDV : public VTessarkBase {
 public:
  const std::string& GetParent() const { return m_parent; }
  const std::string& GetDbReference() const { return m_dbReference; }
  const std::vector<std::string>& GetValues() const { return m_values; }
  // Every key of the section but STEREOTYPE, DESCRIPTION and PARENT with a value, as
  // "KEY = value", in file order.
  const std::vector<std::string>& GetAttributes() const { return m_attributes; }
  // Multi-line values (STEREOTYPE "DESCRIPTION", "NOTES" or "STAGES") carry line breaks.
  bool IsMultiLine() const { return m_multiLine; }

  // A non-empty name: the value of the first attribute "name = ..."; an empty name: every
  // attribute name followed by ";".
  std::string GetAttribute(std::string_view name) const;
  // The sections of a node file that hold values of this definition, each followed by ";".
  std::string GetSectionList(const std::string& node_file) const;

  // Converts a value between the form hosts use and the form stored in node files; a plain
  // definition leaves it alone.
  virtual std::string Translate(const std::string& text, bool to_file) const;

 protected:
  bool ReadFields(const VProfileSection& section) override;

 private:
  std::string m_parent;
  std::string m_dbReference;
  std::vector<std::string> m_values;
  std::vector<std::string> m_attributes;
  bool m_multiLine = false;
};
