/*
 * Paints a bitmap with version texts over it, as a start-up splash held by a shared pointer or as
 * an About box that owns itself. The constructor gathers the texts, Create decodes the bitmap and
 * makes the window, and OnPaint puts both together. An open About box sits in the open list; Close
 * destroys its window and moves the object to the closed list, which the next ShowAboutWindow or
 * CloseAboutWindows empties. The created_ flag decides whether focus and key messages may close
 * the box, so it is set after creation and cleared before destruction.
 */
#include "shell/VDlgSplashScreen.h"

#include <cstdio>
#include <vector>

#include "platform/ctl/Control.h"
#include "platform/ctl/ControlMessages.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/ImageFile.h"
#include "platform/gfx/StockObjects.h"
#include "platform/gfx/TextFormat.h"
#include "platform/res/LibraryVersions.h"
#include "platform/res/MessageFormat.h"
#include "platform/res/ResourceModule.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"
#include "resources/strings/ShellStrings.h"
#include "shell/VDlgAbout.h"
#include "shell/VDlgAboutXerces.h"

namespace {

// Captions of the About form's buttons.
constexpr const char* kParserButtonCaption = "Apache...";
constexpr const char* kTessarkButtonCaption = "Tessark...";

constexpr plat::Color kTextColour = 0x00050505;
// Both the painted texts and the button layout start from this column, so changing it moves the
// two together.
constexpr int32_t kTextLeft = 203;

// About boxes own themselves: open ones live here, closed ones wait in the second list until
// the window procedure that closed them has returned.
std::vector<std::unique_ptr<VDlgSplashScreen>>& open_about_windows() {
  static std::vector<std::unique_ptr<VDlgSplashScreen>> windows;
  return windows;
}
std::vector<std::unique_ptr<VDlgSplashScreen>>& closed_about_windows() {
  static std::vector<std::unique_ptr<VDlgSplashScreen>> windows;
  return windows;
}

// Null means that no version block was found; callers test for it before they read anything.
const plat::res::VersionInfo* version_block(std::string_view module_name) {
  // Another module by its file name: a library of the platform that registered its block.
  if (!module_name.empty()) return plat::res::library_version(module_name);
  return plat::res::current_module().version();
}

plat::gfx::Font tahoma(int32_t height) {
  plat::gfx::Font font = plat::gfx::Font::named("Tahoma", height);
  font.quality = plat::gfx::font_quality::ClearType;
  font.pitch_and_family = 2;  // variable pitch
  return font;
}

// Only the first three numbers go in, so 4, 2, 0 and any fourth number give "4.2.0". Without a
// version block the text is empty.
std::string release_version() {
  const plat::res::VersionInfo* block = version_block({});
  if (block == nullptr) return {};
  char text[32];
  std::snprintf(text, sizeof(text), "%u.%u.%u", block->product_version[0],
                block->product_version[1], block->product_version[2]);
  return text;
}

}  // namespace

bool GetModuleVersionInfo(std::string& file_description, std::string& product_name,
                          std::string& company_name, std::string& legal_copyright,
                          std::string& file_version, std::string& product_version,
                          std::string_view module_name) {
  const plat::res::VersionInfo* block = version_block(module_name);
  if (block == nullptr) return true;
  // A block holds one string table, named by its language and code page; that is the table the
  // Unicode key or else the translation entry leads to.
  std::string* outputs[] = {&file_description, &product_name, &company_name,
                            &legal_copyright,  &file_version, &product_version};
  // Runs parallel to outputs: the key at position i fills the text at position i, so an entry is
  // added or moved in both arrays at once.
  const char* keys[] = {"FileDescription", "ProductName", "CompanyName",
                        "LegalCopyright",  "FileVersion", "ProductVersion"};
  for (size_t i = 0; i < std::size(keys); ++i) {
    const auto value = block->find(keys[i]);
    // An empty value counts as absent, so a default the caller put in beforehand survives.
    if (value && !value->empty()) *outputs[i] = std::string(*value);
  }
  return true;
}

std::string GetReleaseVersionText() { return release_version(); }

std::string GetModuleProductName(std::string_view module_name) {
  // All six texts have to be supplied although one is wanted. They start empty, which is why an
  // absent name comes back as an empty string.
  std::string description, product, company, legal, file_version, product_version;
  GetModuleVersionInfo(description, product, company, legal, file_version, product_version,
                       module_name);
  return product;
}

// The two version strings read here are dropped: the version line takes its numbers from
// release_version and kBuildNumber instead. For release 1.2.3 it reads as the version label,
// "1.2.3", the revision label and 65151, with a blank between the parts.
VDlgSplashScreen::VDlgSplashScreen(bool about_form, bool viewer_form)
    : about_form_(about_form), viewer_form_(viewer_form) {
  std::string file_version, product_version;
  GetModuleVersionInfo(file_description_, product_name_, company_name_, legal_text_, file_version,
                       product_version);
  version_line_ = plat::res::format_message(
      "%s %s %s %u", {plat::res::load_string(resources::ids::kShellVersion), release_version(),
                      plat::res::load_string(resources::ids::kShellRevision),
                      static_cast<uint32_t>(kBuildNumber)});
  if (!viewer_form_) attribution_ = plat::res::load_string(resources::ids::kShellParserAttribution);
}

VDlgSplashScreen::~VDlgSplashScreen() = default;

bool VDlgSplashScreen::Create(plat::Handle parent) {
  bitmap_ = plat::gfx::decode_bmp(plat::res::load_bitmap(kSplashBitmap));
  if (!bitmap_) return false;
  plat::ui::WindowSpec window_spec;
  window_spec.style = plat::ui::ws::kPopup | plat::ui::ws::kVisible;
  window_spec.rect = plat::Rect{0, 0, bitmap_->width(), bitmap_->height()};
  window_spec.parent = parent;
  // While create_window runs, created_ is still false, so a focus message that arrives during
  // creation cannot close the half-made box.
  created_ = create_window(std::move(window_spec));
  if (!created_) return false;
  if (about_form_ && !viewer_form_) CreateButtons();
  // Centred on the desktop.
  const plat::Rect desktop = plat::ui::desktop_rect();
  // Centres by halving the space left over: a bitmap 500 wide on a desktop from 0 to 1920 starts
  // at (1920 - 500) / 2 = 710. Adding the desktop's own left and top keeps this right when the
  // desktop does not begin at 0.
  const int32_t x = desktop.left + (desktop.right - desktop.left - bitmap_->width()) / 2;
  const int32_t y = desktop.top + (desktop.bottom - desktop.top - bitmap_->height()) / 2;
  plat::ui::move_window(handle(), plat::Rect{x, y, x + bitmap_->width(), y + bitmap_->height()},
                        false);
  return true;
}

void VDlgSplashScreen::CreateButtons() {
  const plat::Rect window = plat::ui::client_rect(handle());
  const int32_t left = window.left + kTextLeft;
  // Shares the room right of the text column between three gaps, after taking off two buttons of
  // 80 and a margin of 16. A client width of 560 leaves 560 - 203 - 176 = 181, so the gap is 60
  // and the buttons start at 263 and 403. The division is unsigned, so the width has to be at
  // least 379.
  const auto gap = static_cast<int32_t>(static_cast<uint32_t>(window.right - left - 176) / 3u);
  const int32_t bottom = window.bottom - 80;
  // Has to precede the first button, whose window is made from the class name "Button".
  plat::ctl::register_controls();
  auto make = [&](uint32_t id, const char* caption, int32_t x) {
    auto button = std::make_unique<plat::fw::Wnd>();
    plat::ui::WindowSpec window_spec;
    window_spec.class_name = "Button";
    window_spec.text = caption;
    window_spec.style = plat::ui::ws::kChild | plat::ui::ws::kVisible;
    window_spec.rect = plat::Rect{x, bottom - 24, x + 80, bottom};
    window_spec.parent = handle();
    window_spec.id = id;
    button->create_window(std::move(window_spec));
    // The message below carries the font's address, so the font is static: the address stays valid
    // for as long as a button may use it.
    static const plat::gfx::Font font =
        plat::gfx::stock_font(plat::gfx::stock::AnsiVarFont).value_or(plat::gfx::Font{});
    button->send(plat::ui::msg::kSetFont, reinterpret_cast<plat::ui::WParam>(&font), 0);
    return button;
  };
  parser_button_ = make(kParserAboutButton, kParserButtonCaption, left + gap);
  tessark_button_ = make(kTessarkAboutButton, kTessarkButtonCaption, left + gap + 80 + gap);
}

void VDlgSplashScreen::PaintInto(plat::gfx::DeviceContext& dc) const {
  namespace dt = plat::gfx::draw_text_flag;
  if (!bitmap_) return;
  dc.bit_blt({0, 0}, {bitmap_->width(), bitmap_->height()}, *bitmap_, {0, 0},
             plat::gfx::rop::SrcCopy);
  dc.set_text_color(kTextColour);
  // Transparent mode lets the bitmap show between the letters. The mode and the font found here
  // are put back at the end, so the caller's context keeps its settings apart from the text
  // colour.
  const auto previous_mode = dc.set_bk_mode(plat::gfx::BkMode::Transparent);
  const plat::gfx::Font previous_font = dc.select_font(tahoma(20));
  const int32_t right = bitmap_->width() - 16;
  const int32_t bottom = bitmap_->height() - 80;
  // Every line shares the left, right and bottom limits and differs in its top and flags. NoPrefix
  // keeps an ampersand in a product or company name as a character instead of an underline mark.
  auto line = [&](const std::string& text, int32_t top, uint32_t flags) {
    plat::Rect rect{kTextLeft, top, right, bottom};
    dc.draw_text(text, rect, flags | dt::NoPrefix);
  };
  line(product_name_, 32, dt::SingleLine);
  line(file_description_, 51, dt::SingleLine);
  dc.select_font(tahoma(13));
  line(version_line_, 96, dt::SingleLine);
  line(legal_text_, 110, dt::SingleLine);
  // The attribution is loaded for the start-up form too, but only the About form paints it. It
  // wraps between row 166 and the bottom limit that the other lines share.
  if (about_form_ && !attribution_.empty()) line(attribution_, 166, dt::WordBreak);
  dc.select_font(previous_font);
  dc.set_bk_mode(previous_mode);
}

void VDlgSplashScreen::OnPaint() {
  // Paired with end_paint on every path, even when there is no bitmap to draw.
  plat::ui::PaintStruct ps = plat::ui::begin_paint(handle());
  if (ps.dc && bitmap_) {
    // Drawn off screen first, then copied in one block.
    auto memory = std::make_unique<plat::gfx::DeviceContext>(
        plat::gfx::Bitmap::create({bitmap_->width(), bitmap_->height()}));
    PaintInto(*memory);
    ps.dc->bit_blt({0, 0}, {bitmap_->width(), bitmap_->height()}, *memory, {0, 0},
                   plat::gfx::rop::SrcCopy);
  }
  plat::ui::end_paint(handle(), ps);
}

void VDlgSplashScreen::Close() {
  // Cleared before the window goes: destroying it can take the focus away, and window_proc would
  // otherwise answer that message with a second Close.
  created_ = false;
  destroy();
  auto& open = open_about_windows();
  for (auto it = open.begin(); it != open.end(); ++it) {
    if (it->get() == this) {
      // Ownership moves instead of ending, because Close is usually called from this object's own
      // window procedure, which still has to return. The loop stops after the erase, since the
      // iterator is no longer valid.
      closed_about_windows().push_back(std::move(*it));
      open.erase(it);
      break;
    }
  }
}

void VDlgSplashScreen::OnKillFocus(plat::Handle new_focus) {
  // A null handle means the focus went to no window of the program, and that closes the box as
  // well.
  const bool own_button = new_focus != plat::kNullHandle &&
                          ((parser_button_ && new_focus == parser_button_->handle()) ||
                           (tessark_button_ && new_focus == tessark_button_->handle()));
  if (own_button) return;
  Close();
}

plat::ui::LResult VDlgSplashScreen::window_proc(uint32_t message, plat::ui::WParam wparam,
                                                plat::ui::LParam lparam) {
  switch (message) {
    case plat::ui::msg::kPaint:
      OnPaint();
      return 0;
    case plat::ui::msg::kKillFocus:
      if (about_form_ && created_) {
        OnKillFocus(static_cast<plat::Handle>(wparam));
        return 0;
      }
      break;
    case plat::ui::msg::kKeyDown:
      if (about_form_ && created_ &&
          (wparam == plat::ui::vk::kReturn || wparam == plat::ui::vk::kEscape)) {
        // The handler returns right after Close, without passing the message on for a window that
        // has just been destroyed.
        Close();
        return 0;
      }
      break;
    default:
      break;
  }
  return Wnd::window_proc(message, wparam, lparam);
}

bool VDlgSplashScreen::on_command_message(plat::ui::WParam wparam, plat::ui::LParam lparam) {
  // Both buttons keep the box open: the parser's about dialog opens over it, the control shows
  // its own About box.
  const uint32_t id = plat::ui::low_word(wparam);
  if (id == kParserAboutButton) {
    VDlgAboutXerces(handle()).do_modal();
    return true;
  }
  if (id == kTessarkAboutButton) {
    ShowDataManagementAbout();
    return true;
  }
  return Wnd::on_command_message(wparam, lparam);
}

void CloseSplashWindow::operator()(VDlgSplashScreen* splash) const {
  // Takes the ownership back first, so the object is freed after its window is destroyed, and also
  // when the window is already gone.
  std::unique_ptr<VDlgSplashScreen> owned(splash);
  if (owned && owned->has_window()) owned->destroy();
}

std::shared_ptr<VDlgSplashScreen> ShowSplashWindow() {
  auto splash = std::make_unique<VDlgSplashScreen>(false);
  if (!splash->Create()) return nullptr;
  // Paints at once, without waiting for the message loop, which may not be running yet during
  // start-up.
  plat::ui::update_window(splash->handle());
  return std::shared_ptr<VDlgSplashScreen>(splash.release(), CloseSplashWindow{});
}

VDlgSplashScreen* ShowAboutWindow(bool viewer_form) {
  // Boxes closed earlier are freed here, when their window procedures have returned.
  closed_about_windows().clear();
  auto about = std::make_unique<VDlgSplashScreen>(true, viewer_form);
  if (!about->Create()) return nullptr;
  plat::ui::update_window(about->handle());
  // The box needs the focus from the start: Return and Escape reach it only then, and losing the
  // focus is what closes it.
  plat::ui::set_focus(about->handle());
  // Taken before the move empties the pointer. It is valid until the box has closed and the closed
  // list is emptied, so a caller should not keep it longer.
  VDlgSplashScreen* shown = about.get();
  open_about_windows().push_back(std::move(about));
  return shown;
}

int OpenAboutWindowCount() { return static_cast<int>(open_about_windows().size()); }

// The loop ends because each Close takes its box out of the open list. Emptying the closed list
// then frees the objects at once, so this must not be called from inside a box's own window
// procedure.
void CloseAboutWindows() {
  // Closing moves a box from the open list to the closed one.
  while (!open_about_windows().empty()) open_about_windows().back()->Close();
  closed_about_windows().clear();
}
