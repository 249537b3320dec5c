/*
 * Moves RTF between a view's child rich-edit control and either a plain string or a VDataRTF,
 * through the control's stream messages. Each transfer puts the address of a local cursor or of
 * the text object into an EditStream cookie. The control then calls the matching callback block by
 * block while send runs, so the cookie's target only has to live until send returns. The methods
 * read the outcome from stream.error and do nothing when the control has no window. The rest ties
 * the view to the control's callback and to the main frame's menu.
 */
#include "views/VOleView.h"

#include <cstring>

#include "datamodel/VDataRTF.h"
#include "platform/fw/FrameWnd.h"
#include "platform/fw/MdiChild.h"
#include "platform/fw/MdiFrame.h"
#include "platform/prompt/Prompt.h"
#include "platform/richtext/RichFormats.h"
#include "platform/ui/Window.h"
#include "resources/TextViewResources.h"
#include "views/CRichEditCtrl2.h"
#include "views/VReportServices.h"

namespace em = plat::richtext::em;
namespace sf = plat::richtext::sf;

FW_DEFINE_CLASS(VOleView, plat::fw::View);

namespace {

struct OutCursor {
  std::string bytes;
};

uint32_t CollectOut(uintptr_t cookie, uint8_t* buffer, int32_t count, int32_t* done) {
  auto* out = reinterpret_cast<OutCursor*>(cookie);
  // The control owns the buffer, so each block is copied out before the callback returns.
  out->bytes.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(count));
  *done = count;
  return 0;
}

struct InCursor {
  std::string_view bytes;
  size_t position = 0;
};

uint32_t FeedIn(uintptr_t cookie, uint8_t* buffer, int32_t count, int32_t* done) {
  auto* in = reinterpret_cast<InCursor*>(cookie);
  const size_t left = in->bytes.size() - in->position;
  // Gives no more than the control asked for. With 10 bytes held and requests of 4, the calls give
  // 4, 4 and 2; a further call gives 0, which marks the end of the text.
  const size_t n = std::min(left, static_cast<size_t>(count));
  std::memcpy(buffer, in->bytes.data() + in->position, n);
  in->position += n;
  *done = static_cast<int32_t>(n);
  return 0;
}

// Adds up the block sizes and keeps none of the bytes, so StreamOutToText knows the size before it
// stores anything.
uint32_t CountOut(uintptr_t cookie, uint8_t*, int32_t count, int32_t* done) {
  *reinterpret_cast<int64_t*>(cookie) += count;
  *done = count;
  return 0;
}

void SayTextObjectCorrupted() {
  plat::prompt::message_box(resources::ids::kTextObjectCorrupted, plat::prompt::kOk);
}

// The stream callbacks over a text object. The control is told every block was taken, held or
// not, so that it ends its stream as it would with a file.
uint32_t WriteToText(uintptr_t cookie, uint8_t* buffer, int32_t count, int32_t* done) {
  auto* text = reinterpret_cast<VDataRTF*>(cookie);
  if (text->IsTextHeld()) {
    text->WriteBuffer(buffer, count);
  } else {
    SayTextObjectCorrupted();
  }
  *done = count;
  return 0;
}

// Any answer but 0 ends the stream-in: a text object without its text leaves the control as it
// was.
constexpr uint32_t kNothingToRead = 1;

uint32_t ReadFromText(uintptr_t cookie, uint8_t* buffer, int32_t count, int32_t* done) {
  auto* text = reinterpret_cast<VDataRTF*>(cookie);
  if (!text->IsTextHeld()) {
    SayTextObjectCorrupted();
    *done = 0;
    return kNothingToRead;
  }
  *done = text->ReadBuffer(buffer, count);
  return 0;
}

}  // namespace

VOleView::~VOleView() = default;

std::optional<std::string> VOleView::StreamOutRtf() {
  CRichEditCtrl2* control = GetRichEditCtrl2();
  if (control == nullptr || !control->has_window()) return std::nullopt;
  OutCursor out;
  plat::richtext::EditStream stream;
  stream.cookie = reinterpret_cast<uintptr_t>(&out);
  stream.callback = &CollectOut;
  control->send(em::kStreamOut, sf::kRtf, reinterpret_cast<plat::ui::LParam>(&stream));
  if (stream.error != 0) return std::nullopt;
  return std::move(out.bytes);
}

bool VOleView::StreamInRtf(std::string_view rtf) {
  CRichEditCtrl2* control = GetRichEditCtrl2();
  if (control == nullptr || !control->has_window()) return false;
  InCursor in{rtf, 0};
  plat::richtext::EditStream stream;
  stream.cookie = reinterpret_cast<uintptr_t>(&in);
  stream.callback = &FeedIn;
  control->send(em::kStreamIn, sf::kRtf, reinterpret_cast<plat::ui::LParam>(&stream));
  // A text cut short shows the words it holds: the pane is not left empty, and a save after the
  // person's typing keeps them.
  return stream.error == 0 || stream.error == plat::richtext::kStreamEndedEarly;
}

bool VOleView::StreamOutToText(VDataRTF& text) {
  CRichEditCtrl2* control = GetRichEditCtrl2();
  if (control == nullptr || !control->has_window()) return false;
  int64_t size = 0;
  plat::richtext::EditStream counting;
  counting.cookie = reinterpret_cast<uintptr_t>(&size);
  counting.callback = &CountOut;
  control->send(em::kStreamOut, sf::kRtf, reinterpret_cast<plat::ui::LParam>(&counting));
  if (counting.error != 0) return false;
  // Without its text the object must not be given a buffer, yet the second pass still runs so that
  // WriteToText can tell the person.
  const bool held = text.IsTextHeld();
  if (held) text.SetBufferSize(static_cast<int32_t>(size));
  plat::richtext::EditStream stream;
  stream.cookie = reinterpret_cast<uintptr_t>(&text);
  stream.callback = &WriteToText;
  control->send(em::kStreamOut, sf::kRtf, reinterpret_cast<plat::ui::LParam>(&stream));
  // WriteToText answers 0 even for blocks it dropped, so stream.error alone would look like
  // success; held has to count too.
  return held && stream.error == 0;
}

bool VOleView::StreamInFromText(VDataRTF& text) {
  CRichEditCtrl2* control = GetRichEditCtrl2();
  if (control == nullptr || !control->has_window()) return false;
  // ReadBuffer goes on from the object's own position, which an earlier reading may have left at
  // the end.
  text.SetReadPosition(0);
  plat::richtext::EditStream stream;
  stream.cookie = reinterpret_cast<uintptr_t>(&text);
  stream.callback = &ReadFromText;
  control->send(em::kStreamIn, sf::kRtf, reinterpret_cast<plat::ui::LParam>(&stream));
  // A text cut short shows the words it holds: the pane is not left empty, and a save after the
  // person's typing keeps them.
  return stream.error == 0 || stream.error == plat::richtext::kStreamEndedEarly;
}

void VOleView::OnCreateOleStep() {
  CRichEditCtrl2* control = GetRichEditCtrl2();
  if (control != nullptr && control->has_window()) {
    // The control keeps the view's address from here on, so the view must outlive this connection
    // until OnDestroyOleStep clears it.
    control->send(em::kSetOleCallback, 0, reinterpret_cast<plat::ui::LParam>(this));
  }
}

void VOleView::OnDestroyOleStep() {
  CRichEditCtrl2* control = GetRichEditCtrl2();
  if (control != nullptr && control->has_window()) control->send(em::kSetOleCallback, 0, 0);
}

void VOleView::InstallViewMenu(int32_t index) {
  // Only a view whose parent is an MDI child has a main frame to reach; under another parent the
  // call does nothing.
  auto* child = dynamic_cast<plat::fw::MdiChild*>(parent_frame());
  if (child != nullptr) VReportServices::Get().SetFrameViewMenu(child->mdi_frame(), index);
}
