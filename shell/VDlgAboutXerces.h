#pragma once
// "Apache Software" (dialog 260): the XML parser's name, its version and its legal notice, with
// a picture (bitmap 262), for the About box's "Apache..." button.
//
// User-interface thread only.

#include <cstdint>
#include <string>

#include "platform/dlg/Dialog.h"

class VDlgAboutXerces : public plat::dlg::Dialog {
 public:
  static constexpr uint32_t kTemplateId = 260;
  static constexpr int32_t kNameControl = 1395;
  static constexpr int32_t kVersionControl = 1396;
  static constexpr int32_t kNoticeControl = 1397;
  // The picture: bitmap 262.
  static constexpr int32_t kPictureControl = 1398;

  explicit VDlgAboutXerces(plat::Handle parent = plat::kNullHandle);

  // The version of the parser the program runs with ("3.2.4").
  static std::string ParserVersion();

 protected:
  bool on_init_dialog() override;
};
