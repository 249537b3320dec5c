#pragma once
// The start-up splash and the authoring program's About box: a borderless pop-up showing the
// splash bitmap (resource 218) with the program's version texts painted over it. The About form
// adds two buttons ("Apache..." and "Tessark...") and closes on Return, on Escape, or when the
// focus leaves it for anything but its own buttons. The start-up form never takes input.
//
// The version texts come from the program's version block through GetModuleVersionInfo, which
// the start-up step also uses for the product name.
//
// User-interface thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/fw/Wnd.h"

namespace plat::gfx {
class Bitmap;
class DeviceContext;
}  // namespace plat::gfx

// Reads FileDescription, ProductName, CompanyName, LegalCopyright, FileVersion and
// ProductVersion of a module's version block; an empty name means the program's own, another
// name a library of the platform by its file name ("Comctl32.dll"). Texts the block does not
// hold (or a module without block) keep their values. Always true.
bool GetModuleVersionInfo(std::string& file_description, std::string& product_name,
                          std::string& company_name, std::string& legal_copyright,
                          std::string& file_version, std::string& product_version,
                          std::string_view module_name = {});
// The program's release version: major, minor and patch of its product version ("1.2.3").
std::string GetReleaseVersionText();
// The module's ProductName, empty when absent.
std::string GetModuleProductName(std::string_view module_name = {});

class VDlgSplashScreen : public plat::fw::Wnd {
 public:
  static constexpr uint32_t kSplashBitmap = 218;
  static constexpr uint32_t kTessarkAboutButton = 1170;
  static constexpr uint32_t kParserAboutButton = 1171;
  static constexpr uint16_t kBuildNumber = 65151;

  // The viewer's form has no attribution line and, in About mode, no buttons.
  explicit VDlgSplashScreen(bool about_form, bool viewer_form = false);
  ~VDlgSplashScreen() override;

  // Loads bitmap 218 and makes the visible pop-up at its size, centred; false when the bitmap is
  // missing or the window cannot be made.
  bool Create(plat::Handle parent = plat::kNullHandle);

  bool IsAboutForm() const { return about_form_; }
  bool IsCreated() const { return created_; }
  const std::string& ProductName() const { return product_name_; }
  const std::string& FileDescription() const { return file_description_; }
  const std::string& CompanyName() const { return company_name_; }
  const std::string& VersionLine() const { return version_line_; }
  const std::string& LegalText() const { return legal_text_; }
  const std::string& AttributionText() const { return attribution_; }

  // Draws the bitmap and the texts into a context the size of the bitmap.
  void PaintInto(plat::gfx::DeviceContext& dc) const;

 protected:
  plat::ui::LResult window_proc(uint32_t message, plat::ui::WParam wparam,
                                plat::ui::LParam lparam) override;
  bool on_command_message(plat::ui::WParam wparam, plat::ui::LParam lparam) override;

 private:
  void OnPaint();
  void OnKillFocus(plat::Handle new_focus);
  void CreateButtons();
  void Close();
  friend void CloseAboutWindows();

  bool about_form_ = false;
  bool viewer_form_ = false;
  bool created_ = false;
  std::shared_ptr<plat::gfx::Bitmap> bitmap_;
  std::string product_name_;
  std::string file_description_;
  std::string company_name_;
  std::string version_line_;
  std::string legal_text_;
  std::string attribution_;
  std::unique_ptr<plat::fw::Wnd> parser_button_;
  std::unique_ptr<plat::fw::Wnd> tessark_button_;
};

// Closes the splash and frees it when its last owner lets go.
struct CloseSplashWindow {
  void operator()(VDlgSplashScreen* splash) const;
};

// A new splash in its start-up form, shown at once; null when it could not be made.
std::shared_ptr<VDlgSplashScreen> ShowSplashWindow();
// A new About box, shown at once and owning itself: it goes when it closes. Null when it could
// not be made.
VDlgSplashScreen* ShowAboutWindow(bool viewer_form = false);
// The About boxes open now.
int OpenAboutWindowCount();
// Closes every About box still open and frees them: the program ends with no box of its own
// left on the screen.
void CloseAboutWindows();
