#pragma once
// Asking the person for a file, with the filters and titles of the string table. The requests go
// through the prompt provider (platform/prompt), so they never block where no person is there.

#include <cstdint>
#include <string>

namespace plat::gfx {
struct Font;
}

// Asks for a file of the extension in the path's folder, which becomes the current folder. Mode 0
// saves (path must exist, overwrite prompt), mode 2 opens an existing file, any other mode opens.
// The title's "%s" is filled with the extension. On confirmation the path becomes the chosen file
// and the result is 1; otherwise 0 and the path stays.
int PromptForFile(std::string& path, std::string extension, uint32_t title_id, uint32_t filter_id,
                  int mode);

// Asks for a file in `folder`, with "All Files" added to the filter. On confirmation `chosen`
// becomes the chosen file and `folder` its folder (with a final "/"); the result is 1, else 0.
int PromptForFileInFolder(uint32_t title_id, uint32_t filter_id, int mode, std::string& folder,
                          std::string& chosen, const std::string& default_extension);

// Fills a font request: that height, width 0, weight 700 when bold or 400, the ANSI character
// set, default quality, and fixed pitch when asked.
bool MakeFont(plat::gfx::Font& font, int32_t height, bool bold, bool fixed_pitch,
              const std::string& face);
