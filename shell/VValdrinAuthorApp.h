#pragma once
// The authoring program's one application object. Besides the shared start and exit steps it
// owns the file manager (which sees every command first), the event manager (drained in the
// idle step and on message 0xBFF2), and the real-time client's manager, created unconnected at
// start-up with the engine address from the preferences. It writes and reads the application
// data record that every report layout file carries:
//
//   byte 2 | bool connected | bool paused | byte 1 (authoring) | file manager block (byte 3)
//
// Reading keeps the stream's state the report was saved with but changes no connection: an open
// asks for no address and neither starts, pauses nor ends the stream the other reports show.
//
// Start-up, in order: the file manager; the shared start step; the event manager (also when the
// shared step failed); the hardware unit's address; the real-time manager. Exit, in order: the
// real-time manager, the event manager, the file manager, then the shared exit step. The XML
// parser platform lives exactly as long as the object.
//
// User-interface thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/VXMLPlatform.h"
#include "realtime/IRealTimeApplication.h"
#include "shell/VValdrinApp.h"

class VErrorHandler;
class VRTAnalogueLink;
class VRTKernwickConnector;
class VRTManagerCGStream;
class VRTVADProcessor;
class VRtFieldMemoryManager;

class VValdrinAuthorApp : public VValdrinApp, public IRealTimeApplication {
  FW_DECLARE_CLASS()

 public:
  static constexpr uint8_t kAuthoringVersion = 1;
  // Command ids of the authoring map.
  static constexpr uint32_t kCmdRealTimeAddress = 33182;
  static constexpr uint32_t kCmdRealTimeFrequency = 33183;
  static constexpr uint32_t kCmdConnectAnalogue = 33310;
  static constexpr uint32_t kCmdHardwareAddress = 33311;
  // The preference keys of the engine's and the hardware unit's addresses.
  static constexpr int32_t kRealTimeAddressKey = 225;
  static constexpr int32_t kHardwareAddressKey = 33311;
  // The record buffer of the hardware unit's analogue stream.
  static constexpr uint32_t kFieldMemorySize = 0x800000;

  explicit VValdrinAuthorApp(std::string_view app_name = "Korvath");
  ~VValdrinAuthorApp() override;

  bool init_instance() override;
  int32_t exit_instance() override;
  // The framework's idle work first, then the event manager's idle step.
  bool on_idle(int32_t count) override;
  // The file manager sees every command first.
  bool on_cmd_msg(uint32_t id, int32_t code, plat::fw::CommandState* state) override;

  VFileManager* GetFileManager() const override { return file_manager_.get(); }
  VEventManager* GetEventManager() const override { return event_manager_.get(); }
  VRTManagerCGStream* GetRealTimeManager() const { return real_time_.get(); }

  // The live data goes into the application's own tree; each live frame reaches the active
  // report's clock. The data bar's RT page shows the application's tree.
  VDataSource& GetRealTimeDataSource() override { return *this; }
  void LockDataBarDrawing(bool) override {}
  void UpdateRealTimeDataBar() override;
  void NotifyRealTimeFrame() override;
  void NotifyRealTimeFramesProcessed() override;
  const std::string& GetHardwareAddress() const { return hardware_address_; }
  // Connected by Connect Analogue and still receiving from the hardware unit.
  bool IsAnalogueConnected() const;
  // The hardware unit's port: 8512 unless set otherwise before the first Connect Analogue.
  void SetHardwarePort(int32_t port) { hardware_port_ = port; }
  bool IsXMLPlatformInitialised() const { return xml_platform_.IsInitialised(); }

  // Enabled; checked while the real-time manager is connected and paused.
  void OnUpdateRealTimeConnect(plat::fw::CommandState& state) override;
  // Connect: a connected stream is paused or resumed; otherwise the manager connects to the
  // engine address.
  virtual void OnRealTimeConnect();
  // The engine address dialog (225), starting with the current address. A changed address is
  // stored in the preferences and used from now on; a connected stream connects again to it.
  virtual void OnRealTimeAddress();

  // The hardware unit's address in the same dialog; a changed address is stored and used from
  // the next analogue connection on (an open one stays as it is).
  virtual void OnKernwickAddress();
  // Connect Analogue: an open analogue connection is closed; otherwise (also after the unit
  // went away), once a CAR file is chosen, the analogue objects are made (the first time) and
  // the link connects to the hardware unit's address.
  virtual void OnConnectAnalogue();
  VRTAnalogueLink* GetAnalogueLink() const { return analogue_link_.get(); }

  // --- new reports, reports of data-management nodes (VValdrinAuthorAppReports.cpp)
  static constexpr uint32_t kCmdNewFromTemplate = 32859;
  static constexpr uint32_t kCmdTemplateSetup = 33251;
  static constexpr uint32_t kCmdImportMarkedNodes = 33252;
  static constexpr uint32_t kCmdDataManager = 33126;
  // "Ne&w... (Template)": a new report from a template the person chooses.
  void NewFromTemplate();
  // A new report from the template at the path; a path that cannot be read is said, and the
  // person chooses another. Nothing when the choice is cancelled. True when a new report was
  // made, false when the person cancelled (or the report could not be made).
  bool NewFromTemplateFile(const std::string& path);
  // The control opens a node: a "REPORT" node's report is opened, or made (from the template
  // the rules give for the marked trials, or the person's choice) in the node's folder. False
  // for other types, which the control handles itself.
  bool OpenReportOfNode(const std::string& type, const std::string& path, int32_t node);
  // A report folder, or a report's layout or data file, opens as a report; any other path (a
  // trial given on the command line or dropped on the main window) is reported as not opened.
  plat::fw::Document* open_document_file(const std::string& path) override;
  // The control opens a node's file: a layout file opens its report, any other is imported.
  bool OpenNodeFile(const std::string& path, int32_t node);
  // Imports the marked nodes' trials into the active report, unmarking each.
  void OnImportMarkedNodes();
  // "Template Setup": the rules that choose a template by the number of trials.
  void OnTemplateSetup();
  std::string GetPendingNewReportPath() const override { return pending_new_report_path_; }
  // --- averaging of trials (VValdrinAuthorAppAverage.cpp)
  static constexpr uint32_t kCmdAverage = 33004;
  // "Average...": the chosen trials of the active report go into the chosen averaged node,
  // made below the root when it is new. Nothing without an active report.
  void OnAverage();
  // --- the data-management control's dialog (VValdrinAuthorAppNodes.cpp)
  // Edits of a node's data stay with the control.
  bool EditNodeData() const { return false; }
  // Keys meant for the data-management dialog go to it first.
  bool pre_translate_message(plat::ui::Message& m) override;

  // The whole application data record.
  void Read(VObjectStreamer& stream) override;
  void Write(VObjectStreamer& stream) override;

 private:
  std::unique_ptr<VFileManager> file_manager_;
  std::unique_ptr<VEventManager> event_manager_;
  std::string pending_new_report_path_;
  void AddReportCommands();
  void AddAverageCommand();
  // The node belongs to the active report, or to the next report whose frame becomes active.
  void HandOverNode(int32_t node);
  // Opens the report folder of a layout file's path (the part before its last separator).
  void OpenReportFolderOf(const std::string& path);
  // The engine's or the hardware unit's address in dialog 225; nothing when cancelled.
  std::optional<std::string> AskAddress(const std::string& current);

  // Made on the first analogue connection, in this order, and kept until exit.
  std::unique_ptr<VErrorHandler> error_handler_;
  std::unique_ptr<VRTManagerCGStream> real_time_;
  std::unique_ptr<VRtFieldMemoryManager> field_memory_;
  std::unique_ptr<VRTVADProcessor> analogue_processor_;
  std::unique_ptr<VRTKernwickConnector> hardware_connector_;
  std::unique_ptr<VRTAnalogueLink> analogue_link_;
  int32_t analogue_connected_ = 0;
  std::string hardware_address_;
  int32_t hardware_port_ = 8512;
  // Last: the parser platform starts before and stops after everything else of the object.
  VXMLPlatform xml_platform_;
};
