#pragma once
// The report document: one report folder (a layout file ".vrf" and a data file ".dat" named
// after the folder) with its data tree. It is the data source of its report's data and the
// document the object stream reads and writes for. It owns the report's playback clock, its
// undo stack and the report-wide export settings.
//
// A report folder N holds N.vrf (the layout: the layout snapshot, the report's time state, the
// application's data record, the hyperlink register and the time bar's state) and N.dat (the data
// tree), and the text files of its text panes. A save writes each file under a temporary name of
// its own ("tmp-" and a number), made new for that save, and lists those names in the record of
// the switch (".report.save"), which goes to the disk while the files are written; once every
// file is whole on the disk, it renames them over the real files. A failed save keeps the old
// report; a save cut short is finished when the folder is next adopted when one of its files had
// taken its place already, and taken away when none had, so that the folder always holds one
// save, the old or the new. While a report is open its folder holds a lock file that keeps other
// programs from opening it too (VReportFolderLock.h).
//
// User-interface thread only.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "foundation/C3Matrix.h"
#include "platform/fw/Document.h"
#include "views/IReportDocument.h"

class IHyperlinkTextTarget;
class VDataRTF;
class VHyperlinkPanedWnd;
class VHyperlinkRegister;
class VOperationStack;
class VPanedWnd;
class VPanedWndFrame;
class VReadAheadFile;
class VReportVisualClock;
class VTreeNode;
class VValdrinTimeManager;
class VHyperBase;
class VHyperlink;
class VViewText;

// The name of the report a report folder holds: the folder's own name, or, in a folder that was
// copied or renamed after its report was saved, the one layout file it holds with its data file
// beside it (with none, or more than one, the folder's own name).
std::string ReportNameInFolder(const std::string& folder);
// Finishes a save that was cut short in the report folder (a program that ended while it put the
// report's new files in place), so that the folder holds that save whole; only while no other
// program holds the folder, and nothing when no save was cut short there.
void FinishInterruptedReportSave(const std::string& folder);
// The files a save under way in the report folder is putting in place, as its record of the
// switch lists them: each file's waiting name and the name of the report file it becomes. Empty
// when no save is under way there, its record cannot be read, or none of its files has taken its
// place yet (the old save is then still the report).
std::vector<std::pair<std::string, std::string>> PendingReportSaveFiles(const std::string& folder);

class VValdrinViewerDoc : public plat::fw::Document, public IReportDocument {
  FW_DECLARE_CLASS()

 public:
  // The program's build number, written at the head of every stream.
  static constexpr uint16_t kAppBuildNumber = 65151;
  // Follows the pending trigger link once.
  static constexpr uint32_t kCommandTriggerHyperlink = 33080;
  // Undo and Redo of the report's edits (the operation stack).
  static constexpr uint32_t kCommandUndo = 57643;
  static constexpr uint32_t kCommandRedo = 57644;

  VValdrinViewerDoc();
  ~VValdrinViewerDoc() override;

  // The data-management node the report was made for (0: none); the tracker hands it over when
  // the report's frame first becomes active.
  int32_t GetTessarkNodeId() const { return tessark_node_id_; }
  void SetTessarkNodeId(int32_t node) { tessark_node_id_ = node; }

  // One tick of the main frame's 20 ms playback timer: the report's clock advances while it
  // plays.
  virtual void OnPlaybackTimer();
  // The report's undo stack.
  VOperationStack* GetOperationStack() const override { return operation_stack_.get(); }
  // The report's hyperlinks and text fields; null only while the report is destroyed.
  VHyperlinkRegister* GetHyperlinkRegister() const override { return hyperlinks_.get(); }
  // The text view that takes new links and text fields; null when the report shows none.
  IHyperlinkTextTarget* GetHyperlinkTextTarget() const override { return text_target_; }
  void SetHyperlinkTextTarget(IHyperlinkTextTarget* target) override { text_target_ = target; }
  // The folder of a linked report's stored path: one starting with "\.." is beside the report
  // folder's parent, another starting with "\" inside the report folder, any other is taken as
  // it is; a path to a ".vrf", ".dat" or ".vd" file stands for its folder.
  std::string ResolveLinkedReportPath(const std::string& stored) const;
  // Opens the report of a stored path through the application.
  void OpenLinkedReport(const std::string& stored) override;
  // The link that "Trigger Hyperlink" follows once (0: none).
  void SetPendingTrigger(uint32_t id) override { pending_trigger_ = id; }
  // Puts the link with the id on the main frame's hyperlink clipboard (0 empties it); an id that
  // names no link does nothing.
  void CopyHyperlink(uint32_t id) override;
  // When the clipboard holds the link with the id, a copy of it joins this report under a new
  // id, which is the result; else 0.
  uint32_t PasteHyperlink(uint32_t id) override;
  // The register's presentation mode (false without a register).
  bool IsPresentationMode() const override;
  // The report's playback clock.
  VValdrinTimeManager* GetTimeManager() const override { return clock_.get(); }
  // The same clock as the drawing layer follows it.
  VReportVisualClock* GetVisualClock() const { return visual_clock_.get(); }

  // --- the report folder
  // Normalises the path to a report folder and adopts it: registers it as open and locks it
  // against other programs (unless skip_registration), creates it when not opening (asking
  // before a folder that already holds a report is overwritten), and when opening requires its
  // layout and data files. False, after telling the user why, when the folder cannot be adopted
  // (another program holding it among the reasons).
  virtual bool SetReportFolder(std::string path, bool opening, bool skip_registration);
  const std::string& GetReportFolder() const override { return path_name(); }
  const std::string& GetReportName() const override { return report_name_; }
  const std::string& GetPreviousFolder() const { return previous_folder_; }
  // "<folder>/<report name><extension>"; the layout file with ".vrf", the data file with ".dat".
  std::string GetReportFilePath(const std::string& extension) const;
  // Every file that belongs with the report, rebuilt by each save.
  const std::vector<std::string>& GetReportFileList() const { return report_files_; }

  // Opens the report folder at the path: adopts the folder, makes the report's frame the active
  // one, then reads the data file and the layout file. A damaged file is reported with its
  // message and the report stays unopened.
  virtual bool OnOpenDocument(const std::string& path);
  // Saves the report into the folder at the path (the current folder when empty). False when
  // the save failed, with the reason shown (a folder gone or held by another program among
  // them): the old files stay as they were, no temporary file is left and the report stays
  // modified.
  bool OnSaveDocument(const std::string& path);
  // A report folder chosen in the folder dialog under the caption, starting in the preferences'
  // report folder, with a box for a new report's name; nothing when cancelled.
  static std::optional<std::string> ChooseReportFolder(uint32_t caption_id);
  // File Close: asks whether to save a modified report first; Cancel keeps it open.
  void OnFileClose();
  // File Save As: the report is saved into a folder the person chooses ("Save Report").
  void OnFileSaveAs();
  // Unregisters the folder, has every frame forget this report, then closes it.
  void OnCloseDocument();
  // The frame of the first view; the clock hears when views went away.
  void OnChangedViewList();
  VPanedWndFrame* GetFrame() const { return frame_; }
  VPanedWnd* GetPaneWindow() const override;
  bool AddViewToFrame(plat::fw::View* view) override;
  plat::Handle GetFrameWindow() const override;
  plat::fw::Document& GetFrameworkDocument() override { return *this; }

  // The free bytes on the disk of a folder; the test seam for a full disk. Null restores the
  // real query.
  using FreeSpaceQuery = std::function<std::optional<uint64_t>(const std::string& folder)>;
  static void SetFreeSpaceQueryForTest(FreeSpaceQuery query);
  // The test seam for a program that ends in the middle of a save: asked at each step of putting
  // the files in place ("written", "marked", "moved 1", "moved 2", ..., "moved all"); true ends
  // the save there as an ended program leaves it, every file on the disk as it stands. Null
  // restores the real run.
  using SaveInterruption = std::function<bool(const std::string& step)>;
  static void SetSaveInterruptionForTest(SaveInterruption interruption);

  // --- the report's export settings
  bool IsExportedMode() const { return exported_mode_; }
  void SetExportedMode(bool exported) { exported_mode_ = exported; }
  const std::string& GetLastMessages() const { return last_messages_; }
  // The warnings the object stream collected while a hyperlink last rebuilt its views.
  void SetLastMessages(std::string text) override { last_messages_ = std::move(text); }

  // --- the report as the object stream sees it
  void UpdateAllViewsAndTimeBar() override;
  std::vector<IStreamView*> GetViews() override;
  IStreamView* CreateView(const std::string& runtime_class) override;
  void DestroyView(IStreamView* view) override;

  // A report looks up nothing outside its own tree; a shown path a trial had before (a
  // placeholder's name before it was filled, the trial's name in the report a template was made
  // from) names the trial of that key.
  VDataBarElement* FindElsewhere(const std::string& path) override;
  // The property of a trial that keeps the shown paths it had before ("Walk/walk01.c3d/"), one
  // a line: the links and layouts made then name the trial by them, also in a report saved and
  // opened again.
  static constexpr const char* kFormerPathsProperty = "FormerShownPaths";
  static std::vector<std::string> GetFormerPaths(const VTreeNode& trial);
  static void AddFormerPath(VTreeNode& trial, const std::string& shown);
  // The stored name of a file the report refers to: a file beside the report folder is stored
  // as "..\" and its name (unless the report folder holds another file of that name); a page
  // is kept with its files wherever it lies (KeepPage); any other is copied into the report
  // folder (when it is not there yet) and stored by its name, or, when the copy fails, as given.
  // Every stored name joins the report's file list. A file that cannot be read is stored as given.
  std::string MakeRelativePath(const std::string& path) override;
  // While one lives, the report stores each file name by the file's full path and copies
  // nothing: a template names its report's files so that a report made from it finds them, and
  // takes them into its own folder at its save.
  class FullPathNames {
   public:
    explicit FullPathNames(VValdrinViewerDoc* report) : report_(report) {
      if (report_ != nullptr) ++report_->full_path_names_;
    }
    ~FullPathNames() {
      if (report_ != nullptr) --report_->full_path_names_;
    }
    FullPathNames(const FullPathNames&) = delete;
    FullPathNames& operator=(const FullPathNames&) = delete;

   private:
    VValdrinViewerDoc* report_;
  };
  std::string MakeStoredFilePath(const std::string& path) override {
    return MakeRelativePath(path);
  }
  std::string GetStoredFileFolder() const override { return path_name(); }
  VDataBarElement* FindReferencedElement(const std::string& reference) override;
  // The swaps of the data bar's marked data (VValdrinViewerDocSwap.cpp): both need as many
  // selected elements as marked paths, list the pairs and ask first. Visualised re-points every
  // pane from each marked object to its partner; Position exchanges the first marked and the
  // first selected trial in the tree, the panes staying on their positions. Either empties the
  // marked list when carried out.
  void ConfirmReplaceVisualised(const std::vector<VDataBarElement*>& selection) override;
  VTreeNode* ConfirmReplacePosition(const std::vector<VDataBarElement*>& selection) override;
  // A trial filled the template's placeholders: the panes are read again, so that the graphs
  // that waited for the placeholders' data draw it, each over the ranges of its traces.
  void PlaceholdersFilled() override;
  VDataBarElement* FindTrialHolding(VDataBarElement* element) override;

  // --- the report's texts
  // The report's own text object, named after the report with ".rtf", in its "Text Files"
  // folder; the folder and the object are made when missing.
  VDataRTF* GetReportTextData() override;

  // --- the data file: the data source's record, then the report's properties record
  void Read(VObjectStreamer& stream) override;
  void Write(VObjectStreamer& stream) override;
  static constexpr uint8_t kPropertiesVersion = 11;
  void ReadProperties(VObjectStreamer& stream);
  void WriteProperties(VObjectStreamer& stream);

  // --- per trial, the model file of each subject; the placement of each mesh
  bool GetSubjectModelFile(const VTreeNode* trial, int32_t subject,
                           std::string& path) const override;
  void SetSubjectModelFile(const VTreeNode* trial, int32_t subject, const std::string& path);
  void RemoveSubjectModelFiles(const VTreeNode* trial);
  bool GetMeshTransform(const std::string& mesh_file, const std::string& name,
                        C3Matrix& placement) const;
  void SetMeshTransform(const std::string& mesh_file, const std::string& name,
                        const C3Matrix& placement);

  // --- the report's Word export settings, as the properties record keeps them
  SExportSettings& GetExportSettings() override { return settings_; }

  // --- exporting the report for the viewer (VValdrinViewerDocExport.cpp), authoring only
  static constexpr uint32_t kCmdExportCompressed = 33032;
  static constexpr uint32_t kCmdExportUncompressed = 33033;
  // Also the key of the preference "Protect Exported Report".
  static constexpr uint32_t kCmdProtectExportedReport = 33280;
  // How long an export waits for the archiver to finish.
  static constexpr uint32_t kArchiverTimeoutMs = 10 * 60 * 1000;
  // Whether the report may be exported: with protection on, no text may be kept in its own
  // ".rtf" file (a protected export leaves those out). The first that is, is named when asked.
  bool CanExportReport(bool show_message);
  // The export folder's name: the datum of the report's data-management node that the naming
  // rule names; empty when there is no rule, node or control. The text is the control's: callers
  // check it is a plain name before they use it.
  std::string GetAutomaticReportName() const;
  // "Automatic Tessark Name...": a set naming rule is cleared; otherwise the field chosen in the
  // data-management control's field dialog becomes the rule (its data type and its variable).
  // Checked while a rule is set.
  static constexpr uint32_t kCmdAutomaticTessarkName = 33338;
  void OnAutomaticTessarkName();
  // Appends the variable-range and normalisation files (without protection, and only those the
  // program has) and the viewer's program files to the report file list. False when the viewer was
  // not found and the person declined to look for it.
  bool AddViewerFiles();
  // "&Uncompressed...": the report and the viewer copied into an export folder.
  void OnExportUncompressed();
  // "&Compressed...": the report and the viewer handed to the "Compression Tool" archiver.
  void OnExportCompressed();
  // The "Compression Tool" text as a program (before the first blank) and its own arguments
  // (the rest, split at blanks). False, with nothing to run, when there is no blank or one in
  // first position.
  static bool SplitCompressionTool(const std::string& tool, std::string& program,
                                   std::vector<std::string>& arguments);
  // A name that stays in the folder it is joined to: not empty, not "." or "..", no separator,
  // drive colon or control character.
  static bool IsPlainFileName(const std::string& name);

  // --- Office (VValdrinViewerDocOffice.cpp), authoring only
  static constexpr uint32_t kCmdSendTrialsToExcel = 33396;
  // "Send Trials to Excel...": one workbook per chosen trial, made from the template workbook.
  void OnSendTrialsToExcel();
  static constexpr uint32_t kCmdExportToWord = 33145;
  // "&Export To Word...": the report's Word settings in their dialog, then the text view's
  // export of the text and the pictures of its links.
  void OnExportToWord();

  // --- templates (VValdrinViewerDocTemplate.cpp)
  static constexpr uint32_t kCmdSaveAsTemplate = 32858;
  // "Save As &Template...": the report, with the placeholders the person marks, as a ".tpl" file.
  void OnSaveAsTemplate();
  // Whether the report may become a template: it holds data, and no subject of it has a model
  // file with a skeleton of more than one segment.
  bool CanSaveAsTemplate() const;
  // Writes the template file (text count, text names and texts, hyperlink register, data).
  // False, after telling the person, when the file cannot be made or written; a template that
  // was there stays as it was.
  bool WriteTemplate(const std::string& path);
  // Fills this new report from a template: its texts, links, tree and settings. False, after
  // telling the person, when the template cannot be read; a template whose text names would
  // leave the report folder is refused.
  bool LoadTemplate(const std::string& path);
  // Fills the template's placeholders with the trials of the control's active session. True
  // unless an import failed (the import says why); without a file manager, a control or a
  // session nothing is done.
  bool FillTemplateTrials();
  // --- the pictures of a Word export (the kinds and formats are the report interface's)
  std::vector<SExportPicture>& GetExportPictures() override { return export_pictures_; }

  // --- the report's text objects and text panes (VValdrinViewerDocText.cpp)
  static constexpr uint32_t kCommandAddTextPane = 33013;
  static constexpr uint32_t kCommandTextCaret = 33248;
  static constexpr uint32_t kCommandUpdateFields = 33171;
  static constexpr uint32_t kCommandCreateTextLink = 33037;
  static constexpr uint32_t kCommandGlobalHyperlink = 32837;
  // The text object of that path or name: through the report's data, else by name in its
  // "Text Files" folder; null when it is none.
  VDataRTF* FindTextData(const std::string& name);
  // The last visible text pane of the report, else its first; null without one.
  VViewText* GetTextView() const;
  // The name of a new text object: the preferences' text-pane name and the next number
  // ("Text Pane 8.rtf" after "Text Pane 7.rtf"); empty without a "Text Files" folder.
  std::string NextTextDataName();
  // The text object the report ends up using: one of the same name already in "Text Files",
  // else the given one, added there. With show a new text pane shows it, unless one does
  // already. Null without a frame or a "Text Files" folder.
  VDataRTF* AddTextData(VRef<VDataRTF> text, bool show) override;
  // "Add Text Pane": a new text object (in a presentation, the report's own text kept in the
  // report), shown with show.
  VDataRTF* NewTextData(bool show) override;
  // "Text Caret": the caret of every text pane, and of those made later, shown or hidden.
  void ShowTextCaret(bool show);
  bool IsTextCaretShown() const { return text_caret_shown_; }
  // "Create Text Link...": the first use keeps the active text pane's place as a pending link,
  // the second places that link at the caret.
  void OnCreateTextLink();
  bool HasPendingTextLink() const { return pending_text_link_ != nullptr; }
  // "Hyperlink": the whole pane layout as a link at the text pane's caret (or in the
  // presentation); an armed script button takes it instead. Without a text pane the layout is
  // kept until there is one.
  void OnGlobalHyperlink();
  bool HasPendingLayoutLink() const { return pending_layout_link_ != nullptr; }

  // --- links and their places in the texts (VValdrinViewerDocLinks.cpp)
  static constexpr uint32_t kCommandLinkToOtherReport = 33286;
  // Shows the messages of the last link followed (enabled only when there are some).
  static constexpr uint32_t kCommandLastError = 33147;
  // Every text of "Text Files", from the last to the first, is shown in the text pane and shows
  // the current values of its text fields; the window that had the keyboard has it again.
  void UpdateAllTextFields();
  // Selects the link's run in the text pane and keeps it as the link's place. A link held by
  // another text is named in a message; a link the pane does not mark is reported not found.
  // False when the link was not located.
  bool LocateTextLink(VHyperBase* link) override;
  // "Link to other Report...": a link at the text pane's selection that opens the report the
  // person picks, stored relative to this report's folder where it lies beside or inside it.
  void OnLinkToOtherReport();
  // The stored form of another report's file: "\rest" inside the report folder, "\..\rest"
  // beside it (the parent compared without regard to case), else the path itself.
  std::string MakeLinkedReportPath(const std::string& path) const;

  // --- the report's text views
  // Whether some text view of the report holds changes its text object has not taken yet.
  bool IsTextModified() const;
  // Every text view shows the current values of its text fields.
  void UpdateTextFields() override;
  // While a save stores the text views, their files join the save (see the layout file's
  // comment at the top).
  bool TakeTextFileForSave(const std::string& path, const std::string& rtf) override;
  const std::string* GetCarriedText(const std::string& path) override;
  void ForgetCarriedText(const std::string& path) override;
  // Keeps the text a pasted link carried for a file of the report folder until the next save
  // writes it; the file keeps what the last save wrote until then.
  void CarryTextToSave(const std::string& file, std::string rtf);
  // The text view's presentation commands: "Presentation..." and "Presentation Mode".
  static constexpr uint32_t kCommandPresentation = 33014;
  static constexpr uint32_t kCommandPresentationMode = 33012;

  // A new report in a folder the person chooses ("New Report"); false when cancelled or when
  // the folder cannot be adopted.
  bool on_new_document() override;
  bool on_open_document(const std::string& path) override { return OnOpenDocument(path); }
  bool on_save_document(const std::string& path) override { return OnSaveDocument(path); }
  void on_close_document() override { OnCloseDocument(); }
  bool can_close_frame(plat::fw::FrameWnd* frame) override;
  // The document's path is always its report folder, whichever file of it was opened, and
  // the title shows the whole folder.
  void set_path_name(std::string_view path, bool add_to_recent = true) override;

 protected:
  // The entry of the list of open reports that this report holds while it is open.
  virtual std::string GetOpenReportKey() const { return path_name(); }
  // Adopts the folder and the common base name of the report's files.
  void SetReportLocation(const std::string& folder, const std::string& name);
  // The layout records: the layout snapshot, time state, application data record, hyperlink
  // register, time bar state. A layout file written before layouts and links were stored holds
  // neither the snapshot nor the register. The snapshot read waits for ApplyLayoutSnapshot.
  void ReadLayoutRecords(VObjectStreamer& stream);
  // The layout snapshot record after its tag's first byte (the tag's length).
  static std::unique_ptr<VHyperlinkPanedWnd> ReadLayoutObject(VObjectStreamer& stream,
                                                              uint8_t first);
  // Rebuilds the frame's panes from the layout snapshot last read, once the files are closed.
  void ApplyLayoutSnapshot();
  // The layout snapshot last read and not yet applied; null when none.
  VHyperlinkPanedWnd* GetLayoutSnapshot() const { return layout_snapshot_.get(); }
  // Rebuilds the data bar's tree and list page for this report while a main frame exists.
  void RefreshDataBar();

  // A report is a folder: a path that is no folder opens nothing.
  bool read(const std::string& path) override;

 private:
  void AddExportCommands();
  void AddNamingRuleCommand();
  void AddTextCommands();
  void AddLinkCommands();
  void AddTemplateCommands();
  void AddOfficeCommands();
  // The saves of an export: with protection a normal save first and then the packed one, then
  // the viewer's files. False when a save failed.
  bool SaveForExport();
  // Where a listed file is read from: the report folder for a name, else the program folder
  // (the program's own files are listed by name).
  std::string ResolveListedFile(const std::string& entry) const;
  // Copies every listed file into the folder; false when any could not be copied.
  bool ExportIntoFolder(const std::string& target);
  // Lists the file when it is the viewer or the error reporter.
  bool ExamineViewerProgram(const std::string& path, bool& viewer_found);
  // The rich text of a template entry: the text object's ".rtf" file as it stands in the report
  // folder (empty when there is none).
  void WriteTemplateText(VObjectStreamer& stream, VDataRTF& text);
  // Creates the file anew in the report folder with the entry's text and lists it in `created`;
  // false when the file cannot be created.
  bool ReadTemplateText(VObjectStreamer& stream, const std::string& file,
                        std::vector<std::string>& created);
  // `early`: the data file as opened before the folder was taken, used where `data_path` still
  // names it.
  bool ReadReportFiles(const std::string& layout_path, const std::string& data_path,
                       std::unique_ptr<VReadAheadFile> early = nullptr);
  void WriteLayoutRecords(VObjectStreamer& stream);
  // The first steps of a save: every text view stores its text into its text object's file;
  // then each link that no text of the report marks is offered for removal.
  // The text views whose changes it stored.
  std::vector<VViewText*> StoreTextViews();
  void RemoveUnmappedHyperlinks();
  // Appends the ".obj" meshes of the links and the layout, from the mesh folder.
  void AddMeshFilesToList();
  // Whether an old report file may be replaced: it is not there, or the user may write it.
  bool CanReplaceReportFile(const std::string& target);
  // Lets the lock of the report folder go (the folder this report locked); nothing without one.
  void ReleaseFolderLock();
  // Remembers each trial's shown path ("Run/File 1/"), by which the 3-D panes name it.
  void RememberTrialPaths();
  // Whether a text of the report's "Text Files" has the title.
  bool IsReportTextTitle(const std::string& title);
  // The name under which the report's folder keeps its copy of the file: the file's own name
  // (with "_" for each character the records cannot store), else (another file holding that
  // name there or beside the report folder, from where the report may name it) "name (2).ext",
  // "name (3).ext", ..., the first that is free or already holds the same bytes in both places.
  static std::string ReportCopyName(const std::filesystem::path& file,
                                    const std::filesystem::path& report);
  // Names each file the report refers to by its full path, found from the folder its stored
  // name was stored for ("..\\Walk01.avi" beside it): a save into another folder then takes in
  // the files the report named, never others that the same names find from there.
  void NameFilesByFullPath();
  // The stored name of a page: kept in the report folder (see VHtmlPageFiles) with the files it
  // shows and the pages it links to, each joining the report's file list. A file that could not
  // be copied there is said, and the page is stored by its own file's full path.
  std::string KeepPage(const std::filesystem::path& file);
  // Reads the panes again with each remembered trial path that has changed re-pointed to the
  // trial's path now, and remembers the new paths. False, after saying why, when the panes could
  // not be read again.
  bool RepointTrialPaths();

  std::string last_messages_;
  std::unique_ptr<VOperationStack> operation_stack_;
  std::unique_ptr<VValdrinTimeManager> clock_;
  std::unique_ptr<VHyperlinkRegister> hyperlinks_;
  std::unique_ptr<VHyperlinkPanedWnd> layout_snapshot_;
  // The shown paths ("Run/File 1/") that the 3-D panes name the trials by, per trial key path:
  // a trial that fills a placeholder, and a new report's own name, change them.
  std::vector<std::pair<std::string, std::string>> template_trial_paths_;
  // The shown paths the trials had before, each with the trial's key path, the latest last: a
  // layout kept before a placeholder was filled (a link, a jump Edit > Undo takes back) names
  // the trial by one of them.
  std::vector<std::pair<std::string, std::string>> former_trial_paths_;
  bool finding_former_path_ = false;
  std::unique_ptr<VReportVisualClock> visual_clock_;
  VPanedWndFrame* frame_ = nullptr;
  IHyperlinkTextTarget* text_target_ = nullptr;
  std::string report_folder_;
  // The folder whose lock file this report holds; empty when none.
  std::string lock_folder_;
  std::string report_name_;
  std::string previous_folder_;
  // Set while a FullPathNames lives.
  int32_t full_path_names_ = 0;
  // A report made from a template until its first save: the text files the template wrote.
  // Closed unsaved, the report takes them away.
  std::vector<std::string> unsaved_template_files_;
  // A report made from a template until its first save, which takes the files the template
  // names by their full paths into the report folder; the files of those that were not there
  // at that save (named once it is done), and those said missing when the report was made (one
  // a line), which are not named again.
  bool takes_template_files_ = false;
  std::vector<std::string> template_files_gone_;
  std::string template_files_said_;
  int32_t view_count_ = 0;
  SExportSettings settings_;
  std::map<const VTreeNode*, std::vector<std::string>> subject_model_files_;
  // A trial was read again from its changed file while the report was read: the report no
  // longer holds what its files hold.
  bool trials_read_again_ = false;
  std::map<std::string, C3Matrix> mesh_transforms_;
  bool text_caret_shown_ = true;
  std::unique_ptr<VHyperlink> pending_text_link_;
  std::unique_ptr<VHyperlink> pending_layout_link_;
  bool exported_mode_ = false;
  int32_t tessark_node_id_ = 0;
  uint32_t pending_trigger_ = 0;
  std::vector<std::string> report_files_;
  // The pages this save kept, by their files and the report folder: their stored names.
  std::map<std::string, std::string> kept_pages_;
  // The files this save could not copy into the report folder, which it has said.
  std::set<std::string> copies_failed_;
  // The listed files that a page of the report folder shows from folders of it, which keep their
  // places in an export.
  std::set<std::string> pages_files_in_folders_;
  std::vector<SExportPicture> export_pictures_;
  // The text files a save is writing: each file's name in the report folder and its content.
  bool taking_texts_ = false;
  std::vector<std::pair<std::string, std::string>> taken_texts_;
  // The texts links pasted back into the report carried, by their files' names in the report
  // folder, waiting for the next save.
  std::map<std::string, std::string> carried_texts_;
};
