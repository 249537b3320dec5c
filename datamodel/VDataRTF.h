#pragma once
// A rich text of the report: held inside the report (its bytes travel in the record) or linked
// (only its file name, the title, is stored and the text view reads the file). It counts how
// often the text refers to each hyperlink number, so that a save knows which links are in use.
//
// Record (version 4; versions 1 to 4 are read): version byte, the data record (VData), the text
// block (4+: held flag, then size and bytes when held), placeholder flag (3+), background
// colour (2+), the count of link entries and each (link number, count) pair as u32. A save
// stores the title relative to the report folder from then on: the record's element name is the
// name as it stood before, the next save writes the relative one.
//
// A held text moves to and from the rich-text view through one shared position: the view
// announces the size of each stream-out with SetBufferSize, which starts a new text, and sets
// the position to 0 before each stream-in.
//
// User-interface thread only.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "datamodel/VDataUnmapped.h"

class VDataRTF : public VDataUnmapped {
 public:
  static constexpr uint8_t kRecordVersion = 4;

  VDataRTF();

  // The title; an empty title first becomes the element's name.
  const std::string& GetTitle();
  // The file the text lives in, relative to the report folder.
  void SetTitle(std::string title) { title_ = std::move(title); }
  bool IsTextHeld() const { return text_held_ != 0; }
  const std::vector<uint8_t>& GetText() const { return text_; }
  // Holds the text inside the report from now on.
  void SetText(std::vector<uint8_t> text);
  // Whether the text travels inside the report (its buffer is kept) or lies in its file.
  void SetTextHeld(bool held) { text_held_ = held ? 1 : 0; }

  // --- the rich-text view's streams of a held text
  // The size the view announces before it streams the text out; the next WriteBuffer starts a
  // new text of at most that many bytes.
  void SetBufferSize(int32_t size);
  int32_t GetBufferSize() const { return buffer_size_; }
  void SetReadPosition(int32_t position) { position_ = position; }
  int32_t GetReadPosition() const { return position_; }
  // Stream-out: places the bytes after those of this stream-out; count when stored, 0 when they
  // would pass the announced size (the person is told, and the rest of this stream-out is
  // dropped).
  int32_t WriteBuffer(const uint8_t* bytes, int32_t count);
  // Stream-in: the next bytes of the held text from the position, at most count; 0 at the end.
  int32_t ReadBuffer(uint8_t* destination, int32_t count);

  // The name of the first other rich text of the same folder that refers to the link, else
  // this text's own name.
  std::string FindReferencingText(uint32_t link) const;
  // The data bar's rename: asks for a new name (".rtf" added unless the text has it) and moves
  // the file; a name with a folder in it, or one another text or file has, is asked again, so the
  // file stays in its folder and no two texts share one. A text
  // never written to a report takes the name even when the move fails; a written one keeps its
  // name then. True when the name changed.
  bool RenameFile();
  // Whether a file of the name lies in the current folder, or another text of this text's folder
  // has that title.
  bool NameIsTaken(const std::string& name);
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
  // The held flag, and the size and bytes of a held text.
  void ReadTextBlock(VObjectStreamer& stream);
  void WriteTextBlock(VObjectStreamer& stream);

 protected:
  ~VDataRTF() override;

 private:
  std::string title_;
  std::map<uint32_t, uint32_t> references_;
  uint32_t background_colour_ = 0x00FFFFFF;
  int32_t background_colour_set_ = 0;
  int32_t placeholder_ = 0;
  int32_t text_held_ = 0;
  int32_t written_ = 0;
  std::vector<uint8_t> text_;
  int32_t position_ = 0;
  int32_t buffer_size_ = 0;
};
