#pragma once
// A rich text of the report: held inside the report (its bytes travel in the record) or linked
// (only its file name, the title, is stored and the text view reads the file). It counts how
// often the text refers to each hyperlink number, so that a save knows which links are in use.
//
// Record (version 4; versions 1 to 4 are read): version byte, the data record (VData), the text
// block (4+: held flag, then size and bytes when held), placeholder flag (3+), background
// colour (2+), the count of link entries and each (link number, count) pair as u32.
//
// User-interface thread only.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "datamodel/VDataUnmapped.h"

class VDataRTF : public VDataUnmapped {
 public:
  static constexpr uint8_t kRecordVersion = 4;

  VDataRTF();

  // The title; an empty title first becomes the element's name.
  const std::string& GetTitle();
  bool IsTextHeld() const { return text_held_ != 0; }
  const std::vector<uint8_t>& GetText() const { return text_; }
  // Holds the text inside the report from now on.
  void SetText(std::vector<uint8_t> text);
  bool IsPlaceholder() const { return placeholder_ != 0; }
  void SetPlaceholder(bool placeholder) { placeholder_ = placeholder ? 1 : 0; }
  uint32_t GetBackgroundColour() const { return background_colour_; }
  bool IsBackgroundColourSet() const { return background_colour_set_ != 0; }
  void SetBackgroundColour(uint32_t colour);
  bool IsWritten() const { return written_ != 0; }

  // Link reference counts.
  void AddReference(uint32_t link);
  void AccumulateReferences(std::map<uint32_t, uint32_t>& totals) const;
  const std::map<uint32_t, uint32_t>& GetReferences() const { return references_; }
  void ClearReferences() { references_.clear(); }

  // Insert (the default), rename, copy and insert read-only; with several texts selected the
  // insert commands are greyed.
  void BuildContextMenu(plat::menu::Menu& menu) override;

  // A rich text holds no values.
  void AppendValue(std::unique_ptr<VType>, std::unique_ptr<VType>) override {}
  void SetValueAt(int32_t, std::unique_ptr<VType>, std::unique_ptr<VType>) override {}

  std::string GetClassName() const override { return "VDataRTF"; }
  VRef<VDataBarElement> CreateInstance() const override;
  void Read(VObjectStreamer& stream) override;
  void Write(VObjectStreamer& stream) override;

 protected:
  ~VDataRTF() override;

 private:
  void ReadTextBlock(VObjectStreamer& stream);
  void WriteTextBlock(VObjectStreamer& stream);

  std::string title_;
  std::map<uint32_t, uint32_t> references_;
  uint32_t background_colour_ = 0x00FFFFFF;
  int32_t background_colour_set_ = 0;
  int32_t placeholder_ = 0;
  int32_t text_held_ = 0;
  int32_t written_ = 0;
  std::vector<uint8_t> text_;
};
