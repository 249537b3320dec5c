#pragma once
// A report-style list whose every cell has its own text colour, background colour and a user
// value. Each row owns one cell record per column (the columns it had when inserted); the list's
// own item data of a row names those records, and the user value lives in them, so the item data
// that callers set and read is the user value. The list draws its cells itself (custom draw):
// selected rows in the highlight colours while the list has the focus and on the button face
// otherwise, the others in their cells' colours. A colour of -1 stands for the system colour
// (window text, window background).
//
// The data bar brackets the refilling of its lists with BeginUpdate and EndUpdate; that flag
// alone may be touched from another thread. Everything else runs on the user-interface thread.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/VCriticalSection.h"
#include "platform/base/Geometry.h"
#include "platform/fw/Wnd.h"

namespace plat::ctl {
struct ListItemRecord;
struct CustomDrawRequest;
}  // namespace plat::ctl
namespace plat::gfx {
class DeviceContext;
}

class VListCtrl : public plat::fw::Wnd {
 public:
  static constexpr int32_t kSystemColour = -1;

  struct SCellRecord {
    int32_t text_colour = kSystemColour;
    int32_t background = kSystemColour;
    int32_t user_value = 0;
  };

  VListCtrl();
  ~VListCtrl() override;

  bool Create(uint32_t style, const plat::Rect& rect, plat::Handle parent, uint32_t id);
  int InsertColumn(int column, std::string_view heading, int32_t format = 0, int32_t width = 80);

  // Each insert attaches the row's cell records: column 0 takes the colours and the user value,
  // the others the system colours. The new row's index, -1 on failure.
  int InsertItem(const plat::ctl::ListItemRecord& item, int32_t text_colour, int32_t background);
  int InsertItem(int index, std::string_view text, int32_t text_colour = kSystemColour,
                 int32_t background = kSystemColour);
  int InsertItem(int index, std::string_view text, int image, int32_t text_colour,
                 int32_t background);
  int InsertItem(uint32_t mask, int index, std::string_view text, uint32_t state,
                 uint32_t state_mask, int image, int32_t item_data, int32_t text_colour,
                 int32_t background);

  // The colours go to the record's cell once the list took the rest.
  bool SetItem(const plat::ctl::ListItemRecord& item, int32_t text_colour, int32_t background);
  bool SetItem(int item, int sub_item, uint32_t mask, std::string_view text, int image,
               uint32_t state, uint32_t state_mask, int32_t item_data, int32_t text_colour,
               int32_t background);
  bool SetItemText(int item, int sub_item, std::string_view text,
                   int32_t text_colour = kSystemColour, int32_t background = kSystemColour);
  std::string GetItemText(int item, int sub_item) const;
  void SetCellColours(int item, int column, int32_t text_colour, int32_t background);
  // The cell's record; null out of range or without records.
  const SCellRecord* GetCellRecord(int item, int column) const;

  bool SetItemData(int item, int32_t value);
  int32_t GetItemData(int item) const;

  bool DeleteItem(int index);
  bool DeleteAllItems();
  int GetItemCount() const;
  int GetColumnCount() const;
  bool IsItemSelected(int index) const;

  // True when this call started an update; false while one is under way.
  bool BeginUpdate();
  void EndUpdate();

 protected:
  plat::ui::LResult window_proc(uint32_t message, plat::ui::WParam wparam,
                                plat::ui::LParam lparam) override;
  bool on_reflected_message(uint32_t message, plat::ui::WParam wparam, plat::ui::LParam lparam,
                            plat::ui::LResult& result) override;

 private:
  using CellRecords = std::vector<SCellRecord>;

  CellRecords* RecordsOf(int item) const;
  // Gives a new row its records; false (and the row stays without) when it is out of range.
  bool AttachCellRecords(int item, int32_t text_colour, int32_t background, int32_t user_value);
  void FreeCellRecords(int item);
  void FreeAllCellRecords();
  plat::ui::LResult OnCustomDraw(plat::ctl::CustomDrawRequest& request);
  void DrawCellStateImage(plat::gfx::DeviceContext& dc, int item, plat::Rect& rect);
  void DrawCellText(plat::gfx::DeviceContext& dc, int item, int column, plat::Rect rect);

  VCriticalSection lock_;
  bool updating_ = false;
  std::unordered_map<const CellRecords*, std::unique_ptr<CellRecords>> records_;
};
