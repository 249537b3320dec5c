#pragma once
// The importer of C3D trial files (tag "C3D", extension ".c3d"). It is a file importer and the
// receiver of the C3D reader's callbacks: from the parameter section it builds the trial's
// subtree under the folder being imported (subject folders with trajectories, kinematic and
// kinetic data, events and their contexts, analysis values, analogue channels, force plates, the
// subject's marker-set file and the movies beside the trial); from the data section it fills the
// series frame by frame. It stays with the trial folder it filled.
//
// Trial subtree, made for the trial folder and for each subject, in this order: "Movies",
// "Trajectories", "Display Sets", "Kinetic Data" (holding "Reactions", "Powers", "Moments",
// "Forces"), "Kinematic Data" (holding "Scalars", "Angles"); the trial folder also gets
// "Analogue Data", "Force Plates" and "Events". Folders left empty are removed.
//
// Samples arrive in the units the file declares for their label or channel and are stored in
// base units (value / scale + offset), carrying the declared unit; a unit text the unit manager
// does not know stores them unconverted.
//
// Block in report streams (version 2): the file path, the stored file time (i64), then the base
// block (version 1, node-file path). Streams before build 55 carry no block; up to build 207 the
// file time is 32-bit; a version-1 block has no base block. WriteTo answers false: the folder's
// data is stored in the report as well.
//
// User-interface thread only; the reader's number format is process-wide, so one C3D file is
// read at a time.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "datamodel/VDataTimeVectors.h"
#include "datamodel/VRef.h"
#include "fileio/VInterfaceFile.h"
#include "fileio/c3d/VFileC3D.h"

class VC3DFileInput;
class VData;
class VDataTimeDoubles;
class VDataTimeForcePlate;
class VDataEventInstant;
class VDataSingleValue;
class VEventContext;
class VTreeNode;
class VType;
class VUnit;

class VInterfaceFileC3D : public VInterfaceFile, public VFileC3D {
 public:
  static constexpr uint8_t kC3DBlockVersion = 2;
  // Streams before this build carry no C3D block.
  static constexpr uint16_t kFirstBuildWithBlock = 55;
  // Moments of a plate are checked only at samples whose vertical force exceeds this (newtons).
  static constexpr double kPlateCheckMinimumForce = 20.0;

  VInterfaceFileC3D();
  ~VInterfaceFileC3D() override;

  // --- importer operations
  std::string GetExtension() const override { return ".c3d"; }
  // The file opens and its header block is valid; the previous path is kept.
  bool CanRead(const std::string& path, bool from_node) override;
  std::unique_ptr<VInterface> Clone() const override;
  // Builds the trial's subtree under the folder; false (reading nothing) when the folder is not
  // named after the file. A parameter section the reader refuses throws VStreamError with the
  // reader's reason (so does running out of memory).
  int32_t Import(VTreeNode& folder) override;
  std::string GetTypeTag() const override { return "C3D"; }
  void SetPath(const std::string& path) override;
  void ReadFrom(VObjectStreamer& stream, VTreeNode& folder) override;
  bool WriteTo(VObjectStreamer& stream, VTreeNode& folder) override;
  bool StaysWithFolder() const override { return true; }

  // Takes the other importer's path.
  void CopyFrom(const VInterfaceFileC3D& other);

  // Opens the importer's file (closing one of another path) and remembers its modification
  // time; false when it does not open.
  bool OpenFile();
  void CloseFile();

  // The folder a label's data goes to: the folder of that name under the label's subject (the
  // only subject when the file has one and no prefixes), else under the trial.
  VTreeNode* FindCategoryFolder(const std::string& label, uint32_t folder_type);
  // The label's base name without leading blanks; "< Unlabelled >" when that is empty or
  // starts with "*".
  static std::string MakeDataName(const std::string& label);
  // The label's name uncut: without its subject's prefix and leading blanks, its ending kept.
  static std::string UncutDataName(const std::string& label);
  // Data of one folder whose labels differ only past their last '.' (a model's outputs of one
  // kind, "PELVIS_2.4O" and "PELVIS_2.4A") would take the same name: they keep their uncut
  // names, so that each can be told apart and found.
  void KeepCutNamesApart();
  // Imports the subject's marker-set file, found beside the trial, into the folder.
  bool ImportMarkerSet(const std::string& marker_set, VTreeNode& display_sets);
  // Imports the movies beside the trial whose names begin with its name; returns how many. With
  // the reader's movie information each movie gets the delay of its id.
  int32_t ImportTrialMovies(const std::string& trial_path, const std::string& extension,
                            VTreeNode& movies, bool with_movie_info);

  // --- reader callbacks
  void OnProgress() override;
  VFILEC3D_RECEIVER_CALLBACKS;
  // Warns that the plates past those described are not imported.
  void OnForcePlatesRefused(int32_t used, int32_t described) override;
  // Frames whose points all go to plain series are taken whole: their numbers are turned into
  // base units in one pass and each point's sample written straight into its series, opened for
  // the frames the file holds and closed (count and bounds) after the last. Analogue samples
  // whose channels and force plates all go to plain series are kept whole until a block of them
  // is there; the block is then stored series by series, each channel or plate taking its run
  // of samples at once. Any other frame goes sample by sample.
  void OnPointsOfFrame(uint32_t frame, const float* points, size_t count) override;
  void OnAnalogOfFrame(uint64_t firstSample, const float* samples, size_t sampleCount,
                       size_t channelCount) override;

 protected:
  VInterfaceFileC3D(const VInterfaceFileC3D& other);

 private:
  // One series of the point or analogue array with the value that carries its units.
  struct Entry {
    VRef<VData> data;
    std::unique_ptr<VType> unit_template;
    // Found at the first sample: the unit the samples carry, and the series itself where it is a
    // plain vector or scalar series that takes samples without a value made for each.
    VUnit* unit = nullptr;
    VDataTimeVectors* vectors = nullptr;
    VDataTimeDoubles* doubles = nullptr;
    // A force plate, with the units of its force, moment and point.
    VDataTimeForcePlate* plate = nullptr;
    VUnit* plate_units[3] = {nullptr, nullptr, nullptr};
  };
  // The unit and plain series of the entry, found once.
  static void ResolveEntry(Entry& entry);
  // The points' samples written so far closed in their series (CloseSamples), and the analogue
  // samples kept stored (StoreKeptSamples).
  void StoreKeptFrames();
  void ClosePointSamples();
  void StoreKeptSamples();
  // Opens the samples of every point's series (OpenSamples) as long as `length` frames.
  void OpenPointSamples(size_t length);
  // Analogue numbers kept at most (all channels' samples together) before they are stored: few
  // enough that the channels and plates stored one after the other find them in the
  // processor's cache.
  static constexpr size_t kKeptNumbers = 32768;
  // Decided at the first frame: -1 not yet, 0 sample by sample, 1 written whole frames at a
  // time (points) or kept whole (analogue samples).
  int8_t keep_points_ = -1;
  int8_t keep_analogue_ = -1;
  // Per point of a frame, the series of its marker; per analogue channel, the plain channel's
  // series (null for a plate's channel).
  std::vector<Entry*> point_entries_;
  // Per point of a frame, whether its series is scalar (taking the point's z).
  std::vector<uint8_t> point_scalars_;
  std::vector<Entry*> channel_entries_;
  // The used force plates and their series, when the analogue samples are kept whole.
  std::vector<std::pair<const SForceplateData*, Entry*>> plate_entries_;
  // A plate's forces and moments of the samples kept in base units, six floats a sample.
  std::vector<float> plate_parts_;
  // A plain channel's samples of those kept, in base units.
  std::vector<double> channel_values_;
  // Per number of a frame (four a point), the scale and offset of its point's unit (1 and 0 for
  // the fourth number and for a point that stores nothing), and the frame's numbers in base
  // units as the samples store them.
  std::vector<double> frame_scales_;
  std::vector<double> frame_offsets_;
  std::vector<float> frame_samples_;
  // Four floats in one register.
  using Float4 = float __attribute__((vector_size(16)));
  // A point whose samples are written whole frames at a time: its place in a frame, its series
  // and the series' samples while they are open, the count they will have (the last valid
  // frame's index + 1), and the bounds of its vectors (or the range of its finite values, in
  // `low.x` and `high.x`). Where the unit keeps the order of the file's numbers (OrderKeeping),
  // the bounds are those of the file's numbers (`file_low`, `file_high`), turned at the end.
  // What each frame uses comes first, in one cache line.
  struct alignas(64) PointRun {
    Float4 file_low;
    Float4 file_high;
    std::array<float, 3>* vectors = nullptr;
    float* scalars = nullptr;
    size_t count = 0;
    uint32_t point = 0;
    bool order_keeping = false;
    Entry* entry = nullptr;
    VDataTimeVectors::RunBounds bounds;
  };
  std::vector<PointRun> vector_runs_;
  std::vector<PointRun> scalar_runs_;
  // The frames the series are open for.
  size_t open_length_ = 0;
  // The analogue samples kept, from `kept_first_sample_` on (`kept_channel_count_` a sample).
  std::vector<float> kept_samples_;
  uint64_t kept_first_sample_ = 0;
  size_t kept_channel_count_ = 0;
  // The frames (from frame 0) that the data section holds by its length, found before it is read.
  uint64_t held_frames_ = 0;
  // Sets room aside in each plain series for the frames (and analogue samples) that the data
  // section holds, as far as the file is long enough to hold them.
  void ReserveSeries();

  // Raised inside an import when the data section cannot be opened.
  struct DataSectionUnreadable {};
  // Raised inside an import when the file ends before the last frame it names.
  struct DataSectionCutShort {
    uint64_t read;
    uint64_t named;
  };
  // Raised inside an import when the reader refuses the parameter section, with its result.
  struct ParameterSectionRefused {
    int32_t result;
  };
  // Tells the person which files the trial names could not be imported with it, each once for
  // the trial.
  void ReportFilesNotImported();
  // Notes where the file contradicts itself and which value the import took (POINT:USED above
  // the points the frames hold, ANALOG:RATE against the samples the frames hold), and tells the
  // person in one notice after the import.
  void NoteCorrections();
  void ReportCorrections();

  void BuildTrialFolders(VTreeNode& folder);
  int32_t AddPoint(const std::string& label, uint32_t folder_type, VRef<VData> data,
                   std::unique_ptr<VType> unit_template, const std::string& description);
  void StoreVector(std::vector<Entry>& entries, int32_t id, uint64_t index, double x, double y,
                   double z);
  void StoreDouble(std::vector<Entry>& entries, int32_t id, uint64_t index, double value);
  void CheckPlateMomentUnits();
  void ClearImportState();

  std::unique_ptr<VC3DFileInput> file_;
  // Marker sets and movies the trial names that were not imported with it.
  std::vector<std::string> not_imported_;
  // The files already said to be missing for this trial.
  std::set<std::string> said_not_imported_;
  // What the import corrected, one line each.
  std::vector<std::string> notes_;
  std::string open_path_;
  bool open_failed_ = false;
  bool keep_power_components_ = false;

  std::map<std::string, VTreeNode*> subjects_;
  // The category folders found (FindCategoryFolder) by owner and kind, while the parameters are
  // read.
  std::map<std::pair<VTreeNode*, uint32_t>, VTreeNode*> category_folders_;
  std::map<std::string, VEventContext*> contexts_by_label_;
  std::vector<VRef<VDataEventInstant>> events_;
  std::vector<VEventContext*> contexts_;
  std::vector<Entry> points_;
  std::vector<Entry> analogue_;
  // The data named from labels while the parameters are read, with their uncut names.
  std::vector<std::pair<VData*, std::string>> uncut_names_;
  std::vector<VRef<VDataSingleValue>> analysis_;
  std::vector<int32_t> plates_to_check_;
  // The reader numbers a frame's analogue samples from the frame's number times the samples per
  // frame; a channel's first sample is the first frame's first, at the trial's start, so the
  // samples of the frames before it (frame 0's) are taken off.
  uint64_t analogue_shift_ = 0;
  VTreeNode* trial_ = nullptr;
};
