#pragma once
// The report as its views, hyperlinks and text fields see it: the data source of its data, the
// document the object stream reads and writes for, and what a view asks of the report beyond
// them (its hyperlink register, its text view, its clock, its folder, its Word export settings
// and pictures, and the frame that shows it). The shell's report document is the one report of
// the programs; the views reach it through this interface alone, so that they sit below the
// shell.
//
// User-interface thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/VDataSource.h"
#include "datamodel/VRef.h"
#include "foundation/IStreamDocument.h"
#include "platform/base/HandleTable.h"
#include "platform/fw/Document.h"

namespace plat::gfx {
class Bitmap;
class Metafile;
}  // namespace plat::gfx
class IHyperlinkTextTarget;
class VHyperBase;
class VOperationStack;
class VTreeNode;
class VDataRTF;
class VHyperlinkRegister;
class VPanedWnd;
class VValdrinTimeManager;

class IReportDocument : public VDataSource, public IStreamDocument {
 public:
  // --- the report's Word export settings, as the properties record keeps them
  struct SExportSettings {
    std::string naming_part1;
    std::string naming_part2;
    std::string header_text;
    std::string footer_text;
    bool scale_bitmaps = true;
    std::string word_template;
    std::string text_output_keyword;
    int32_t thumbnail_width = -1;
    int32_t thumbnail_height = -1;
    int32_t graph_width = -1;
    int32_t graph_height = -1;
    bool reserved_flag = true;
    uint32_t thumbnail_scale = 100;
    uint32_t graph_scale = 100;
    int32_t workspace_width = -1;
    int32_t workspace_height = -1;
    uint32_t workspace_scale = 100;
    int32_t movie_width = -1;
    int32_t movie_height = -1;
    uint32_t movie_scale = 100;

    bool operator==(const SExportSettings&) const = default;
  };

  // --- the pictures of a Word export: what the views a link shows put there, in order
  // Kinds: 1 graph pane, 2 graph thumbnail, 3 text, 4 workspace pane, 5 movie pane, 6 a text
  // field's value; 0 no picture. Format: the clipboard format of the data (1 text).
  static constexpr int32_t kExportTextPane = 3;
  static constexpr int32_t kExportTextValue = 6;
  static constexpr int32_t kClipboardText = 1;
  static constexpr int32_t kClipboardBitmap = 2;
  static constexpr int32_t kClipboardMetafile = 14;
  struct SExportPicture {
    int32_t kind = 0;
    int32_t format = 0;
    std::vector<uint8_t> data;
    // The picture of a bitmap (2) or recorded picture (14) record.
    std::shared_ptr<plat::gfx::Bitmap> bitmap;
    std::shared_ptr<plat::gfx::Metafile> metafile;
  };

  // The framework document the report is (its views, its modified flag).
  virtual plat::fw::Document& GetFrameworkDocument() = 0;

  // The report's hyperlinks and text fields; null only while the report is destroyed.
  virtual VHyperlinkRegister* GetHyperlinkRegister() const = 0;
  // The text view that takes new links and text fields; null when the report shows none.
  virtual IHyperlinkTextTarget* GetHyperlinkTextTarget() const = 0;
  virtual void SetHyperlinkTextTarget(IHyperlinkTextTarget* target) = 0;
  // Opens the report of a stored path through the application.
  virtual void OpenLinkedReport(const std::string& stored) = 0;
  // The link that "Trigger Hyperlink" follows once (0: none).
  virtual void SetPendingTrigger(uint32_t id) = 0;
  // Puts the link with the id on the main frame's hyperlink clipboard (0 empties it); an id that
  // names no link does nothing.
  virtual void CopyHyperlink(uint32_t id) = 0;
  // When the clipboard holds the link with the id, a copy of it joins this report under a new
  // id, which is the result; else 0.
  virtual uint32_t PasteHyperlink(uint32_t id) = 0;
  // The register's presentation mode (false without a register).
  virtual bool IsPresentationMode() const = 0;
  // The report's playback clock.
  virtual VValdrinTimeManager* GetTimeManager() const = 0;

  virtual const std::string& GetReportFolder() const = 0;
  virtual const std::string& GetReportName() const = 0;
  // The warnings the object stream collected while a hyperlink last rebuilt its views.
  virtual void SetLastMessages(std::string text) = 0;

  virtual SExportSettings& GetExportSettings() = 0;
  virtual std::vector<SExportPicture>& GetExportPictures() = 0;

  // The report's own text object, named after the report with ".rtf", in its "Text Files"
  // folder; the folder and the object are made when missing.
  virtual VDataRTF* GetReportTextData() = 0;
  // The text object the report ends up using: one of the same name already in "Text Files",
  // else the given one, added there; with show a text pane shows it.
  virtual VDataRTF* AddTextData(VRef<VDataRTF> text, bool show) = 0;
  // A new text object named after the text panes ("Text Pane1.rtf", ...) added to "Text Files"
  // (in a presentation the report's own text, held in the report); null when there is no folder
  // for it.
  virtual VDataRTF* NewTextData(bool show) = 0;
  // Every text view shows the current values of its text fields.
  virtual void UpdateTextFields() = 0;
  // While the report is being saved, the new content of a text file of the report folder is
  // taken by the save, which puts it in place together with the report's other files; true
  // when it was taken so. Otherwise (false) the caller writes the file itself.
  virtual bool TakeTextFileForSave(const std::string& /*path*/, const std::string& /*rtf*/) {
    return false;
  }
  // The text a link pasted back into the report carried for a file of its folder (the typing
  // its pane had when the link was copied), which the report's next save writes; a pane that
  // shows that file's text shows it. Null when none waits.
  virtual const std::string* GetCarriedText(const std::string& /*path*/) { return nullptr; }
  // A pane wrote the file's text itself: what a link carried for it is older.
  virtual void ForgetCarriedText(const std::string& /*path*/) {}
  // Selects the link's run in the text pane and keeps it as the link's place; false when the
  // link was not located.
  virtual bool LocateTextLink(VHyperBase* link) = 0;

  // The report's undo stack.
  virtual VOperationStack* GetOperationStack() const = 0;
  // The model file of a subject of the trial; false when the report keeps none.
  virtual bool GetSubjectModelFile(const VTreeNode* trial, int32_t subject,
                                   std::string& path) const = 0;

  // --- the frame that shows the report
  // The window that lays out the report's panes; null without a frame or before its client is
  // made.
  virtual VPanedWnd* GetPaneWindow() const = 0;
  // Shows the view in the report's frame (a pane of its own, or in place of the views of a pane
  // that shows an unlocked view of its class). False without a frame, or when no pane can take
  // it (the view is gone then).
  virtual bool AddViewToFrame(plat::fw::View* view) = 0;
  // The frame's window; null without a frame or before its window is made.
  virtual plat::Handle GetFrameWindow() const = 0;
};
