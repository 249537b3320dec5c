#pragma once
// The control's file and folder pickers. Each starts from the path given and stores the choice
// in it; the filter is a string-table id of the control's module ("Desc|*.x||").
//
// User-interface thread only.

#include <cstdint>
#include <string>
#include <string_view>

namespace tessark {

// An existing file to open. True when one was chosen.
bool OpenFilePicker(std::string& path, std::string_view title, uint32_t filter_id);
// A file to save, asking before an existing one is replaced. True when one was chosen.
bool SaveFilePicker(std::string& path, std::string_view title, std::string_view default_extension,
                    uint32_t filter_id);
// A folder. True when one was chosen.
bool FolderPicker(std::string& path, std::string_view title);

}  // namespace tessark
