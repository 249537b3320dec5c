/*
 * Implements a window class that shows a local HTML page and scrolls it with the wheel. The state
 * of each view, its page and scroll offset, sits in a map keyed by window handle: setting the
 * window text creates or reloads the entry, painting and scrolling look it up, and destroying the
 * window removes it. A window without an entry or a page paints plain white and ignores the wheel.
 */
#include "tessark/VStepPage.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "platform/base/Color.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/ui/Input.h"
#include "platform/ui/Message.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowClass.h"
#include "platform/web/HtmlPage.h"

namespace tessark {

namespace {

namespace msg = plat::ui::msg;

struct StepPage {
  std::unique_ptr<plat::web::HtmlPage> page;
  int32_t scroll = 0;
};

std::unordered_map<plat::Handle, StepPage>& StepPages() {
  static std::unordered_map<plat::Handle, StepPage> pages;
  return pages;
}

void LoadStepPage(plat::Handle window) {
  StepPage& view = StepPages()[window];
  // A newly loaded page starts at the top, whatever the offset of the one before.
  view.scroll = 0;
  const std::string address = plat::ui::window_text(window);
  const std::string file = plat::web::local_file_of(address, std::string());
  // An address that gives no local file drops the previous page, so the view turns blank instead
  // of showing stale content.
  view.page = file.empty() ? nullptr : plat::web::HtmlPage::load(file);
  plat::ui::invalidate_rect(window, nullptr, true);
}

plat::ui::LResult StepPageProc(plat::Handle window, uint32_t message, plat::ui::WParam wparam,
                               plat::ui::LParam lparam) {
  switch (message) {
    case msg::kSetText: {
      // The default procedure must store the text first, because LoadStepPage reads the address
      // back from the window.
      const plat::ui::LResult result =
          plat::ui::default_window_proc(window, message, wparam, lparam);
      LoadStepPage(window);
      return result;
    }
    case msg::kEraseBkgnd:
      // Reports the background as erased; painting covers the client area itself, which avoids a
      // flash between the two.
      return 1;
    case msg::kPaint: {
      plat::ui::PaintStruct ps = plat::ui::begin_paint(window);
      const plat::Rect client = plat::ui::client_rect(window);
      const plat::Color paper = plat::rgb(255, 255, 255);
      if (ps.dc) {
        const auto found = StepPages().find(window);
        if (found != StepPages().end() && found->second.page) {
          // Laid out again at each paint, so the lines follow the current client width after a
          // resize.
          found->second.page->layout(client.width());
          found->second.page->draw(*ps.dc, client, {0, found->second.scroll}, paper);
        } else {
          ps.dc->fill_solid_rect(client, paper);
        }
      }
      // Runs even when there is no device context, so each begin_paint has its end_paint.
      plat::ui::end_paint(window, ps);
      return 0;
    }
    case msg::kMouseWheel: {
      const auto found = StepPages().find(window);
      if (found == StepPages().end() || !found->second.page) return 0;
      // The high word is signed: a positive delta scrolls towards the top.
      const int32_t delta = static_cast<int16_t>(plat::ui::high_word(wparam));
      const int32_t most =
          std::max(0, found->second.page->size().cy - plat::ui::client_rect(window).height());
      // One usual wheel notch of 120 moves the page by 40. The offset stays between 0 and the page
      // height beyond the client area: a page 900 high in a view of 600 stops at 300, and a page
      // that fits does not move.
      found->second.scroll = std::clamp(found->second.scroll - delta / 3, 0, most);
      plat::ui::invalidate_rect(window, nullptr, false);
      return 0;
    }
    case msg::kNcDestroy:
      // Frees the page with its window, so a later window given the same handle does not inherit
      // it; the default procedure still gets the message.
      StepPages().erase(window);
      break;
    default:
      break;
  }
  return plat::ui::default_window_proc(window, message, wparam, lparam);
}

}  // namespace

void RegisterStepPageClass() {
  // Makes repeated calls harmless: a class that is already registered is left alone.
  if (plat::ui::find_class(kStepPageClass, nullptr)) return;
  plat::ui::WindowClass page;
  page.name = kStepPageClass;
  page.proc = &StepPageProc;
  plat::ui::register_class(page);
}

std::string StepPageTitle(plat::Handle view) {
  const auto found = StepPages().find(view);
  if (found == StepPages().end() || !found->second.page) return {};
  return found->second.page->title();
}

}  // namespace tessark
