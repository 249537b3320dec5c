#pragma once
// The steps the archive tests share: the control's dispatch members called as a host calls them,
// a node archived through the Archive dialog as a person answers it, and the files and keys on
// disk looked at afterwards.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/com/Variant.h"
#include "platform/prompt/Prompt.h"
#include "platform/store/IniFile.h"
#include "tessark/VDlgArchive.h"
#include "tessark/VTessarkCtrl.h"
#include "tessark/tests/ControlFixture.h"

class ArchiveFixture : public ControlFixture {
 protected:
  using Strings = std::vector<std::string>;

  plat::com::Variant Call(int32_t id, std::vector<plat::com::Variant> args = {}) {
    plat::com::Variant result;
    EXPECT_EQ(ctrl().invoke(id, plat::com::dispatch_flags::kMethod, args, &result), plat::kOk);
    return result;
  }
  // Every file below a folder, relative, sorted.
  static Strings Files(const std::string& root) {
    namespace fs = std::filesystem;
    Strings out;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
      if (it->is_regular_file()) out.push_back(fs::relative(it->path(), root).string());
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  static std::string Key(const std::string& file, const std::string& section,
                         const std::string& key) {
    return plat::store::IniFile(file).get_string(section, key, "");
  }

  // Archives the item's node into the folder "store" of the home (made when missing), as a
  // person makes it active and answers the Archive dialog with the folder and the two boxes
  // ("Leave subnodes in tree", "Remove all data files"). The folder is returned.
  std::string ArchiveToStore(Item item, bool leave_subnodes, bool remove_data_files) {
    const std::string store = home().file("store");
    std::filesystem::create_directories(store);
    Call(VTessarkCtrl::kDispSetActiveNode,
         {plat::com::Variant::from_int(static_cast<int32_t>(Id(item)))});
    AnswerArchiveDialog(store, leave_subnodes, remove_data_files);
    Call(VTessarkCtrl::kDispArchive);
    return store;
  }
  // The Archive dialog's next answer: OK with the folder and the two boxes.
  void AnswerArchiveDialog(const std::string& store, bool leave_subnodes, bool remove_data_files) {
    prompts()
        .expect_dialog(VDlgArchive::kDialogId)
        .set_field("526", store)
        .set_field("529", leave_subnodes ? "1" : "0")
        .set_field("530", remove_data_files ? "1" : "0")
        .answer(plat::prompt::kDialogOk);
  }
};
