#pragma once
// "Log" (dialog 169): shows a log text in a read-only box, with "Save" to keep it in a ".log"
// file. The caller gives the text, the folder the save dialog starts in and the file name it
// offers; after a save the file name is the path chosen. A file that is there already is
// replaced only when the person says so, and it is written whole or not at all.
//
// User-interface thread only.

#include <cstdint>
#include <string>

#include "platform/dlg/Dialog.h"

class VDlgLogResult : public plat::dlg::Dialog {
 public:
  static constexpr uint32_t kTemplateId = 169;

  VDlgLogResult(std::string log, std::string folder, std::string file_name,
                plat::Handle parent = plat::kNullHandle);

  const std::string& GetFileName() const { return file_name_; }
  // Asks for the file and writes the log into it; false when nothing was written.
  bool Save();

 protected:
  bool on_init_dialog() override;
  bool on_command(uint32_t id, uint16_t code, plat::Handle control) override;

 private:
  std::string log_;
  std::string folder_;
  std::string file_name_;
};
