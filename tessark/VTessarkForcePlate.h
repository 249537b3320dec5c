#pragma once
// A force plate definition (section Force Plate n): a discrete data value whose four states
// travel between the control and its hosts as the codes "TSK_FPI", "TSK_FPL", "TSK_FPR" and
// "TSK_FPA", and are stored in node files as the plate's own texts.

#include <string>

#include "tessark/VTessarkDDV.h"

class VTessarkForcePlate : public VTessarkDDV {
 public:
  const std::string& GetAutomaticString() const { return m_automatic; }
  const std::string& GetInvalidString() const { return m_invalid; }
  const std::string& GetLeftValidString() const { return m_leftValid; }
  const std::string& GetRightValidString() const { return m_rightValid; }

  // To the file a code becomes the plate's text; from the file a text becomes its code; any
  // other text is left alone.
  std::string Translate(const std::string& text, bool to_file) const override;

 protected:
  bool ReadFields(const VProfileSection& section) override;

 private:
  std::string m_automatic;
  std::string m_invalid;
  std::string m_leftValid;
  std::string m_rightValid;
};
