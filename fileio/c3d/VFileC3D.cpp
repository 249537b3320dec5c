/*
 * Turns a C3D file into a series of On... calls that hand over its subjects, events, points,
 * channels and samples. ReadHeader must succeed first; ReadParameterSection then fills the tables
 * of points, channels and reactions, by which ReadDataSection routes the values of each frame.
 * Frames are read in blocks, converted in place and passed to OnPointsOfFrame and OnAnalogOfFrame.
 * The conversion depends on the process-wide processor type, which ReadDataSection sets again
 * because reading the parameter section leaves it at 0.
 */
#include "fileio/c3d/VFileC3D.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "fileio/c3d/C3DNumberFormat.h"
#include "fileio/c3d/VC3DInput.h"
#include "fileio/c3d/VC3DParameterSection.h"

namespace {

// Block numbers in the file count from 1, so block n starts at byte (n - 1) x 512.
constexpr int64_t kBlockSize = 512;

// Keeps the process-wide processor setting at the file's type while frames are read.
class FileProcessorScope {
 public:
  explicit FileProcessorScope(int32_t processor) { c3d::SetFileProcessor(processor); }
  // The setting goes back to 0, not to its former value, so these scopes must not be nested. The
  // destructor also covers the early return when a file ends in the middle of a block.
  ~FileProcessorScope() { c3d::SetFileProcessor(0); }
  FileProcessorScope(const FileProcessorScope&) = delete;
  FileProcessorScope& operator=(const FileProcessorScope&) = delete;
};

// This helper and the five after it accept a missing parameter and give 0 or an empty string, so
// the result of FindParameter can be passed on unchecked.
int32_t StringCount(const VC3DParameter* parameter) {
  return parameter != nullptr ? parameter->GetStringCount() : 0;
}

int32_t Dimension(const VC3DParameter* parameter, int32_t i) {
  return parameter != nullptr ? parameter->GetDimension(i) : 0;
}

std::string String(const VC3DParameter* parameter, int32_t index) {
  return parameter != nullptr ? parameter->GetString(index) : std::string();
}

std::string Label(const VC3DParameter* parameter, int32_t index) {
  return parameter != nullptr ? parameter->GetLabel(index) : std::string();
}

int32_t Int(const VC3DParameter* parameter, int32_t index) {
  return parameter != nullptr ? parameter->GetInt(index) : 0;
}

float Float(const VC3DParameter* parameter, int32_t index) {
  return parameter != nullptr ? parameter->GetFloat(index) : 0.0f;
}

// Labels and descriptions of the point table come from a chain of parameters: NAME, NAME2,
// NAME3 ..., each filling the next entries; the first missing parameter ends the chain. Labels
// end at their first NUL byte.
std::vector<std::string> ChainedStrings(const VC3DGroup& group, const std::string& name,
                                        size_t count, bool labels) {
  std::vector<std::string> strings;
  strings.reserve(count);
  // A dimension is stored in one byte, so a list holds at most 255 strings along it; with 300
  // points LABELS can name 255 and LABELS2 the other 45.
  for (int32_t link = 1; strings.size() < count; ++link) {
    const std::string link_name = link == 1 ? name : name + std::to_string(link);
    const VC3DParameter* parameter = group.FindParameter(link_name);
    if (parameter == nullptr) break;
    const int32_t n = parameter->GetStringCount();
    for (int32_t i = 0; i < n && strings.size() < count; ++i) {
      strings.push_back(labels ? parameter->GetLabel(i) : parameter->GetString(i));
    }
  }
  // Entries that no link filled become empty strings, so callers can index up to count without a
  // check.
  strings.resize(count);
  return strings;
}

}  // namespace

// The prefix keeps its colon: "S1:LKNE" gives "S1:", and a label without a colon gives an empty
// string.
std::string C3DLabelPrefix(const std::string& label) {
  const size_t colon = label.find(':');
  return colon == std::string::npos ? std::string() : label.substr(0, colon + 1);
}

// Takes the part between the first colon and the last dot: "S1:LKNE.X" gives "LKNE", "S1:LKNE" and
// "LKNE.X" give the same. When the last dot stands before the colon, as in "a.b:c", the label is
// returned whole.
std::string C3DLabelBaseName(const std::string& label) {
  const size_t colon = label.find(':');
  const size_t dot = label.rfind('.');
  const bool has_colon = colon != std::string::npos;
  const bool has_dot = dot != std::string::npos;
  if (has_colon && has_dot) {
    if (colon < dot) return label.substr(colon + 1, dot - colon - 1);
    return label;
  }
  if (has_colon) return label.substr(colon + 1);
  if (has_dot) return label.substr(0, dot);
  return label;
}

VFileC3D::VFileC3D() = default;
VFileC3D::~VFileC3D() = default;

// Does nothing by default. Power samples arrive here only when keepPowerComponents_ is set;
// otherwise OnPowerMagnitudeFrame receives them.
void VFileC3D::OnPowerFrame(int32_t, uint32_t, double, double, double) {}

// Checks the first block and the processor byte of the parameter section before it takes over any
// header value. headerValid_ is cleared first and set last, so after a failure the later steps
// refuse to run and the start getters return 0.
bool VFileC3D::ReadHeader(VC3DInput& file) {
  headerValid_ = false;
  uint8_t block[512];
  bool valid = file.IsOpen() && file.Seek(0) && file.Read(block, sizeof block) == sizeof block &&
               block[1] == 0x50 && block[0] != 0;
  uint8_t section_header[4];
  if (valid) {
    // A first byte of 2 puts the parameter section at byte 512.
    parameterStart_ = (block[0] - 1) * static_cast<int32_t>(kBlockSize);
    valid = file.Seek(static_cast<uint64_t>(parameterStart_)) &&
            file.Read(section_header, sizeof section_header) == sizeof section_header;
  }
  // A processor byte outside 'T' to 'V' names no number format the file could be read in.
  if (valid) {
    processor_ = section_header[3] - 83;
    valid = processor_ >= c3d::kProcessorIntel && processor_ <= c3d::kProcessorMips;
  }
  if (valid) {
    // The setting must be in place before real() is used, because FloatsFromFileProcessor converts
    // from whatever type is set. The integer words do not depend on it: they are put together byte
    // by byte below.
    c3d::SetFileProcessor(processor_);
    const bool swap = processor_ == c3d::kProcessorMips;
    // Header words are numbered from 1, so word 9 lies at bytes 16 and 17. Intel and DEC files
    // store the low byte first, MIPS files the high byte.
    auto word = [&](int n) {
      const uint8_t* b = block + 2 * (n - 1);
      return static_cast<uint16_t>(swap ? (b[0] << 8 | b[1]) : (b[1] << 8 | b[0]));
    };
    auto real = [&](int n) {
      float value;
      std::memcpy(&value, block + 2 * (n - 1), 4);
      FloatsFromFileProcessor(&value, 1);
      return value;
    };
    // Word 150 tells whether the header carries event labels; they are not read, so its value
    // decides nothing here.
    headerPointCount_ = word(2);
    headerFirstFrame_ = word(4);
    headerLastFrame_ = word(5);
    scale_ = real(7);
    // The sign of the scale tells how the samples are stored: negative means floats, which are
    // used without this scale, otherwise 16-bit integers that are multiplied by it.
    floatFormat_ = scale_ < 0.0f;
    // Word 9 is the data section's first block: 11 gives byte 5120. A word of 0 gives -512, a
    // negative start that ReadDataSection rejects.
    dataStart_ = (static_cast<int16_t>(word(9)) - 1) * static_cast<int32_t>(kBlockSize);
    analogSamplesPerFrame_ = word(10);
    frameRate_ = real(11);
    headerValid_ = true;
  }
  // Progress is reported for an unusable header too.
  OnProgress();
  return headerValid_;
}

int32_t VFileC3D::GetParameterStart() const { return headerValid_ ? parameterStart_ : 0; }
int32_t VFileC3D::GetDataStart() const { return headerValid_ ? dataStart_ : 0; }

// Clears what an earlier parameter section left behind, but none of the header's values, which
// ReadFrameRange, ReadPoints and ReadAnalog still need.
void VFileC3D::ResetParameterState() {
  points_.clear();
  channels_.clear();
  reactions_.clear();
  forcePlates_.clear();
  pointReactions_.clear();
  firstFrame_ = lastFrame_ = 0;
  usesPrefixes_ = true;
  isStatic_ = false;
  pointUnits_.clear();
  powerUnits_.clear();
  forceUnits_.clear();
  momentUnits_.clear();
  subjectCount_ = 0;
  pointCount_ = 0;
  movieIds_.clear();
  movieDelays_.clear();
  analogChannelCount_ = 0;
  analogUnsigned_ = false;
  forcePlateCount_ = 0;
  zeroStart_ = zeroEnd_ = 0;
  eventContextCount_ = eventCount_ = analysisCount_ = 0;
  pointRate_ = analogRate_ = statedAnalogRate_ = 0.0f;
  // Stays -1 when the section has no POINT group, which sets it apart from a stated count of 0.
  usedPointCount_ = -1;
  markersOnly_ = false;
  markerIds_.clear();
}

int32_t VFileC3D::ReadParameterSection(VC3DInput& file) {
  // This comes before the checks so that a failed read leaves no tables of a previous file.
  ResetParameterState();
  if (!file.IsOpen() || !headerValid_) return VC3DParameterSection::kBadFile;
  // The parsed section lives only in this call; whatever is needed later has to be copied into
  // members or handed to the On... methods.
  VC3DParameterSection section;
  const int32_t result = section.Read(file, [this] { OnProgress(); });
  if (result != VC3DParameterSection::kOk) return result;
  // The order matters: ReadPoints compares the frame range when it limits the point count, and
  // ReadAnalog needs the point rate that ReadPoints settles.
  ReadFrameRange(section);
  ReadEvents(section);
  ReadPoints(section);
  ReadAnalog(section);
  ReadAnalysis(section);
  return result;
}

// Starts from the header's range, whose frame numbers are 16-bit words, and replaces it with the
// TRIAL fields only when both are usable and in rising order.
void VFileC3D::ReadFrameRange(const VC3DParameterSection& section) {
  firstFrame_ = headerFirstFrame_;
  lastFrame_ = headerLastFrame_;
  const VC3DParameter* start = section.FindParameter("TRIAL", "ACTUAL_START_FIELD");
  const VC3DParameter* end = section.FindParameter("TRIAL", "ACTUAL_END_FIELD");
  auto usable = [](const VC3DParameter* p) {
    return p != nullptr && p->type == VC3DParameter::kTypeInt && p->dimensionCount == 1;
  };
  if (!usable(start) || !usable(end)) return;
  // Frame numbers beyond 65535 are split over 16-bit words, the first word lowest.
  auto combined = [](const VC3DParameter* p) {
    uint32_t value = 0;
    for (int32_t i = 0; i < std::min(p->elementCount, 2); ++i) {
      // The cast to 16 bits stops a negative word from spreading its sign into the upper half. The
      // words 4464 and 1 give 4464 + 65536 = 70000.
      value += static_cast<uint32_t>(static_cast<uint16_t>(p->GetInt(i))) << (16 * i);
    }
    return value;
  };
  const uint32_t first = combined(start);
  const uint32_t last = combined(end);
  // Equal or reversed values are ignored and the header's range stands.
  if (first < last) {
    firstFrame_ = first;
    lastFrame_ = last;
  }
}

// Announces the contexts first and then the events, each of which names its context by label.
// known_contexts spans both parts, so that a context is announced once, whether it is declared in
// EVENT_CONTEXT or merely named by an event.
void VFileC3D::ReadEvents(const VC3DParameterSection& section) {
  std::vector<std::string> known_contexts;
  auto is_known = [&](const std::string& label) {
    return std::find(known_contexts.begin(), known_contexts.end(), label) != known_contexts.end();
  };

  if (const VC3DGroup* group = section.FindGroup("EVENT_CONTEXT")) {
    const VC3DParameter* used = group->FindParameter("USED");
    const VC3DParameter* labels = group->FindParameter("LABELS");
    const VC3DParameter* colours = group->FindParameter("COLOURS");
    const VC3DParameter* descriptions = group->FindParameter("DESCRIPTIONS");
    const VC3DParameter* icons = group->FindParameter("ICON_IDS");
    int32_t count = std::max(Int(used, 0), 0);
    // The stated count is cut to the labels present; the optional arrays get bounds of their own,
    // so a short one leaves defaults rather than ending the loop.
    count = std::min(count, StringCount(labels));
    eventContextCount_ = static_cast<uint16_t>(count);
    const int32_t colour_bound = std::min(count, Dimension(colours, 1));
    const int32_t description_bound = std::min(count, StringCount(descriptions));
    const int32_t icon_bound = std::min(count, Dimension(icons, 0));
    for (int32_t i = 0; i < count; ++i) {
      const std::string label = String(labels, i);
      // An empty or repeated label is skipped, but i still advances, which keeps the parallel
      // arrays in step.
      if (label.empty() || is_known(label)) continue;
      const std::string description =
          i < description_bound ? String(descriptions, i) : std::string();
      int32_t icon = i < icon_bound ? Int(icons, i) : 0;
      if (icon < 0) icon = 0;
      const int32_t index = OnEventContext(label, description, icon);
      known_contexts.push_back(label);
      uint32_t colour = 0;
      if (i < colour_bound &&
          (colours->type == VC3DParameter::kTypeChar || colours->type == VC3DParameter::kTypeInt)) {
        auto component = [&](int32_t k) -> uint32_t {
          const int32_t value =
              colours->type == VC3DParameter::kTypeChar ? colours->GetChar(k) : colours->GetInt(k);
          // A char may be negative: the byte 255 can read as -1, and the mask brings it back to
          // 255.
          return static_cast<uint32_t>(value) & 0xFF;
        };
        // Each context has three components in a row, the first in the lowest byte: 255, 128, 0
        // gives 255 + 256 x 128 = 33023.
        colour = component(3 * i) + 256 * component(3 * i + 1) + 65536 * component(3 * i + 2);
      }
      // Called even when no colour is stored, with 0.
      OnEventContextDetail(index, colour);
    }
  }

  const VC3DGroup* group = section.FindGroup("EVENT");
  if (group == nullptr) return;
  const VC3DParameter* used = group->FindParameter("USED");
  const VC3DParameter* labels = group->FindParameter("LABELS");
  const VC3DParameter* contexts = group->FindParameter("CONTEXTS");
  const VC3DParameter* times = group->FindParameter("TIMES");
  const VC3DParameter* descriptions = group->FindParameter("DESCRIPTIONS");
  const VC3DParameter* subjects = group->FindParameter("SUBJECTS");
  const VC3DParameter* flags = group->FindParameter("GENERIC_FLAGS");
  const VC3DParameter* icons = group->FindParameter("ICON_IDS");
  int32_t count = std::max(Int(used, 0), 0);
  // An event needs a label, a context and a time, so the shortest of these three lists limits the
  // count.
  count = std::min(count, StringCount(labels));
  count = std::min(count, Dimension(contexts, 1));
  count = std::min(count, Dimension(times, 1));
  // With fewer than two rows in TIMES there is no minutes and seconds pair to read at 2 x i, so no
  // event is taken.
  if (labels == nullptr || contexts == nullptr || times == nullptr || Dimension(times, 0) < 2) {
    count = 0;
  }
  eventCount_ = static_cast<uint16_t>(count);
  const int32_t description_bound = std::min(count, StringCount(descriptions));
  const int32_t subject_bound = std::min(count, StringCount(subjects));
  const int32_t flag_bound = std::min(count, StringCount(flags));
  const int32_t icon_bound = std::min(count, Dimension(icons, 0));
  for (int32_t i = 0; i < count; ++i) {
    const std::string label = String(labels, i);
    const std::string description = i < description_bound ? String(descriptions, i) : std::string();
    const std::string subject = i < subject_bound ? String(subjects, i) : std::string();
    const bool generic = i < flag_bound && flags->GetBool(i);
    int32_t icon = i < icon_bound ? Int(icons, i) : 0;
    if (icon < 0) icon = 0;
    const std::string context = String(contexts, i);
    if (!is_known(context)) {
      // A context that only an event names is announced just before that event, without a
      // description and with icon and colour 0.
      const int32_t context_index = OnEventContext(context, std::string(), 0);
      OnEventContextDetail(context_index, 0);
      known_contexts.push_back(context);
    }
    const int32_t index = OnEvent(label, context, icon, generic, subject, description);
    // The first row of TIMES holds minutes, the second seconds.
    const double seconds = static_cast<double>(times->GetFloat(2 * i)) * 60.0 +
                           static_cast<double>(times->GetFloat(2 * i + 1));
    // A pair of 1 and 12.5 arrives as 72.5 seconds.
    OnEventTime(index, seconds);
  }
}

// Settles what each point is. The type lists of the POINT group claim points by label, reactions
// claim three points each, and whatever is left becomes a marker. The resulting ids, kinds and
// pointReactions_ are what OnPointsOfFrame later uses to route samples.
void VFileC3D::ReadPoints(const VC3DParameterSection& section) {
  // Without a rate of its own the file's frames go at the header's frame rate.
  pointRate_ = frameRate_;
  const VC3DGroup* group = section.FindGroup("POINT");
  if (group == nullptr) {
    // Without a POINT group (some writers leave the parameter section empty) the frames still
    // hold the header's points: each becomes a marker without a label.
    pointCount_ = headerPointCount_;
    points_.resize(headerPointCount_);
    // The value -1 means that a point feeds no reaction; the table has one entry per point.
    pointReactions_.assign(points_.size(), -1);
    for (VTrajectoryInfo& point : points_) {
      point.id = OnMarker(point, pointUnits_, std::string());
      point.kind = kPointMarker;
    }
    return;
  }
  usesPrefixes_ = false;
  pointUnits_ = String(group->FindParameter("UNITS"), 0);
  powerUnits_ = String(group->FindParameter("POWER_UNITS"), 0);
  forceUnits_ = String(group->FindParameter("FORCE_UNITS"), 0);
  momentUnits_ = String(group->FindParameter("MOMENT_UNITS"), 0);
  // Counts above 32767 are stored in the signed word as negative numbers.
  pointCount_ = static_cast<uint16_t>(Int(group->FindParameter("USED"), 0));
  // Keeps the stated count before it is cut to the header's below.
  usedPointCount_ = pointCount_;
  // The frames hold the header's count of points: points named beyond it have no data. (A file
  // without frames has nothing to say against POINT:USED.)
  if (firstFrame_ <= lastFrame_) pointCount_ = std::min<int32_t>(pointCount_, headerPointCount_);
  // A rate of 0 or less, or one not stored as a float (which reads as 0), leaves the header's rate
  // in force.
  if (const VC3DParameter* rate = group->FindParameter("RATE"); rate && Float(rate, 0) > 0.0f)
    pointRate_ = Float(rate, 0);

  if (const VC3DParameter* delays = group->FindParameter("MOVIE_DELAY")) {
    // A parameter without dimensions holds one value although its dimension 0 reads as 0, hence
    // the minimum of 1.
    const int32_t count = std::max(delays->GetDimension(0), 1);
    movieDelays_.resize(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) movieDelays_[static_cast<size_t>(i)] = delays->GetFloat(i);
    if (const VC3DParameter* ids = group->FindParameter("MOVIE_ID")) {
      movieIds_.resize(static_cast<size_t>(count));
      for (int32_t i = 0; i < count; ++i) movieIds_[static_cast<size_t>(i)] = ids->GetString(i);
    }
  }

  if (const VC3DGroup* subjects = section.FindGroup("SUBJECTS")) {
    const VC3DParameter* names = subjects->FindParameter("NAMES");
    const VC3DParameter* prefixes = subjects->FindParameter("LABEL_PREFIXES");
    const int32_t count = Dimension(names, 1);
    subjectCount_ = static_cast<uint16_t>(count);
    // Prefixes count as used only when there is one for every subject; otherwise each subject is
    // announced with an empty prefix.
    usesPrefixes_ = Int(subjects->FindParameter("USES_PREFIXES"), 0) != 0 && prefixes != nullptr &&
                    Dimension(prefixes, 1) >= count;
    const VC3DParameter* marker_sets = subjects->FindParameter("MARKER_SETS");
    const VC3DParameter* display_sets = subjects->FindParameter("DISPLAY_SETS");
    const VC3DParameter* models = subjects->FindParameter("MODELS");
    const VC3DParameter* model_parameters = subjects->FindParameter("MODEL_PARAMS");
    for (int32_t i = 0; i < count; ++i) {
      OnSubject(String(names, i), usesPrefixes_ ? String(prefixes, i) : std::string(),
                String(marker_sets, i), String(display_sets, i), String(models, i),
                String(model_parameters, i));
    }
    isStatic_ = Int(subjects->FindParameter("IS_STATIC"), 0) != 0;
  }

  const size_t count = static_cast<size_t>(pointCount_);
  const std::vector<std::string> labels = ChainedStrings(*group, "LABELS", count, true);
  points_.resize(count);
  std::unordered_map<std::string, size_t> first_with_label;
  for (size_t i = 0; i < count; ++i) {
    points_[i].label = labels[i];
    // emplace keeps the first entry, so of several points with the same label only the first can
    // be claimed by a type list; the others end as markers.
    first_with_label.emplace(labels[i], i);
  }
  // Gives the point with this label its id and kind. The id argument is evaluated before the
  // lookup, so a listed quantity is announced even when no point carries its label. A label in
  // several lists keeps the kind of the last one.
  auto classify = [&](const std::string& label, int32_t id, int32_t kind) {
    const auto found = first_with_label.find(label);
    if (found == first_with_label.end()) return;
    points_[found->second].id = id;
    points_[found->second].kind = kind;
  };
  auto each_string = [&](const char* name, auto&& call) {
    const VC3DParameter* list = group->FindParameter(name);
    const int32_t n = StringCount(list);
    for (int32_t i = 0; i < n; ++i) call(list->GetLabel(i));
  };

  each_string("SCALARS", [&](const std::string& label) {
    classify(label, OnScalar(label, std::string()), kPointScalar);
  });
  each_string("ANGLES", [&](const std::string& label) {
    classify(label, OnAngle(label, std::string()), kPointAngle);
  });
  each_string("POWERS", [&](const std::string& label) {
    classify(label, OnPower(label, powerUnits_, std::string()), kPointPower);
  });
  each_string("FORCES", [&](const std::string& label) {
    classify(label, OnForce(label, forceUnits_, std::string()), kPointForce);
  });
  each_string("MOMENTS", [&](const std::string& label) {
    classify(label, OnMoment(label, momentUnits_, std::string()), kPointMoment);
  });
  each_string("REACTIONS", [&](const std::string& name) {
    const int32_t id = OnReaction(name, forceUnits_, momentUnits_, pointUnits_, std::string());
    // A reaction named "R" is fed by the points "R.F", "R.M" and "R.P", which share its id.
    classify(name + ".F", id, kPointReactionForce);
    classify(name + ".M", id, kPointReactionMoment);
    classify(name + ".P", id, kPointReactionPoint);
    SReactionData reaction;
    reaction.name = name;
    reaction.id = id;
    reactions_.push_back(std::move(reaction));
  });

  // Which reaction each reaction point feeds is settled once, before the frames are read.
  std::unordered_map<std::string, int32_t> first_reaction;
  for (size_t r = 0; r < reactions_.size(); ++r) {
    // For a repeated reaction name the first entry is kept, so its points feed that one only.
    first_reaction.emplace(reactions_[r].name, static_cast<int32_t>(r));
  }
  pointReactions_.assign(count, -1);
  for (size_t i = 0; i < count; ++i) {
    const VTrajectoryInfo& point = points_[i];
    // This range test, and the row number computed in OnPointsOfFrame, need the three reaction
    // kinds to be consecutive in the order force, moment, point.
    if (point.kind < kPointReactionForce || point.kind > kPointReactionPoint) continue;
    if (point.label.size() < 2) continue;
    // Dropping the last two characters undoes the suffix: "R.F" finds the reaction "R".
    const auto found = first_reaction.find(point.label.substr(0, point.label.size() - 2));
    if (found != first_reaction.end()) pointReactions_[i] = found->second;
  }

  const std::vector<std::string> descriptions =
      ChainedStrings(*group, "DESCRIPTIONS", count, false);
  for (size_t i = 0; i < count; ++i) {
    VTrajectoryInfo& point = points_[i];
    // This loop has to come after the type lists, since having no kind by now is what makes a
    // point a marker.
    if (point.kind != kPointUnclassified) continue;
    point.id = OnMarker(point, pointUnits_, descriptions[i]);
    point.kind = kPointMarker;
  }
}

// Builds the channel table with labels, units, offsets and scales, lets ReadForcePlates work on
// it, and then announces the channels that are still without a kind as plain analogue channels.
void VFileC3D::ReadAnalog(const VC3DParameterSection& section) {
  const VC3DGroup* group = section.FindGroup("ANALOG");
  if (group == nullptr) return;
  analogChannelCount_ = static_cast<uint16_t>(Int(group->FindParameter("USED"), 0));
  const VC3DParameter* rate = group->FindParameter("RATE");
  if (rate != nullptr &&
      (rate->type == VC3DParameter::kTypeInt || rate->type == VC3DParameter::kTypeFloat)) {
    analogRate_ = static_cast<float>(rate->GetNumber(0));
  }
  // The rate as the file states it is kept apart, before the samples per frame may correct it.
  statedAnalogRate_ = analogRate_;
  // The frames hold analogSamplesPerFrame samples of each channel, so that is the rate the
  // samples have, whatever ANALOG:RATE says; a rate that differs by no more than rounding stays.
  if (analogSamplesPerFrame_ > 0 && pointRate_ > 0.0f) {
    const float stored = static_cast<float>(analogSamplesPerFrame_) * pointRate_;
    // With 10 samples per frame at 120 frames per second the stored rate is 1200. The negated
    // comparison also replaces a rate that is not a number, because every comparison with one is
    // false.
    if (!(std::fabs(analogRate_ - stored) <= kRateTolerance * stored)) analogRate_ = stored;
  }
  // Without GEN_SCALE the channel scales stand alone.
  const VC3DParameter* gen_scale = group->FindParameter("GEN_SCALE");
  // GetNumber accepts an integer GEN_SCALE as well as a float one.
  const double general_scale = gen_scale != nullptr ? gen_scale->GetNumber(0) : 1.0;
  const VC3DParameter* format = group->FindParameter("FORMAT");
  analogUnsigned_ = format != nullptr && C3DNamesEqual(format->GetString(0), "UNSIGNED");

  const VC3DParameter* labels = group->FindParameter("LABELS");
  const VC3DParameter* scales = group->FindParameter("SCALE");
  const VC3DParameter* offsets = group->FindParameter("OFFSET");
  const VC3DParameter* units = group->FindParameter("UNITS");
  channels_.resize(analogChannelCount_);
  for (int32_t i = 0; i < analogChannelCount_; ++i) {
    VAnalogueInfo& channel = channels_[static_cast<size_t>(i)];
    channel.label = Label(labels, i);
    channel.scale = scales != nullptr && i < scales->elementCount
                        ? static_cast<float>(scales->GetFloat(i) * general_scale)
                        : 1.0f;
    if (offsets != nullptr && i < offsets->elementCount) {
      const int32_t offset = offsets->GetInt(i);
      // In an unsigned file the offset is unsigned too: 32768 is read from the signed word as
      // -32768, and the cast restores it.
      channel.offset = analogUnsigned_ ? static_cast<uint16_t>(offset) : offset;
    }
    channel.unit = String(units, i);
  }

  // Must run after the channel table is filled and before the loop below, which takes only
  // channels that still have no kind.
  ReadForcePlates(section);

  const VC3DParameter* descriptions = group->FindParameter("DESCRIPTIONS");
  for (int32_t i = 0; i < analogChannelCount_; ++i) {
    VAnalogueInfo& channel = channels_[static_cast<size_t>(i)];
    if (channel.kind != kChannelUnclassified) continue;
    channel.kind = kChannelAnalog;
    channel.id = OnAnalogChannel(channel, channel.unit, String(descriptions, i));
  }
}

// Hands over each analysis value in two calls: its names first, then its number and unit under the
// index that the first call returned. Entries past the end of an array read as empty or 0.
void VFileC3D::ReadAnalysis(const VC3DParameterSection& section) {
  const VC3DGroup* group = section.FindGroup("ANALYSIS");
  if (group == nullptr) return;
  analysisCount_ = static_cast<uint16_t>(std::max(Int(group->FindParameter("USED"), 0), 0));
  const VC3DParameter* names = group->FindParameter("NAMES");
  const VC3DParameter* subjects = group->FindParameter("SUBJECTS");
  const VC3DParameter* contexts = group->FindParameter("CONTEXTS");
  const VC3DParameter* descriptions = group->FindParameter("DESCRIPTIONS");
  const VC3DParameter* values = group->FindParameter("VALUES");
  const VC3DParameter* units = group->FindParameter("UNITS");
  for (int32_t i = 0; i < analysisCount_; ++i) {
    const int32_t index = OnAnalysisValue(String(names, i), String(subjects, i),
                                          String(contexts, i), String(descriptions, i));
    // A negative index means that no data is wanted for this value.
    if (index < 0) continue;
    OnAnalysisData(index, Float(values, i), String(units, i));
  }
}

// Works out the layout of a frame, prepares the lookup tables, then reads and hands out the frames
// block by block. It returns true only when the whole frame range was delivered; after false,
// framesRead_ tells how many frames were handed out.
bool VFileC3D::ReadDataSection(VC3DInput& file) {
  framesRead_ = 0;
  if (!file.IsOpen() || !headerValid_ || dataStart_ < 0) return false;
  const uint64_t data_start = static_cast<uint64_t>(dataStart_);
  const uint64_t length = file.GetLength();
  // The header's count sets the size of a frame even when the parameter section names fewer
  // points, for the frame still holds them all; each point takes four values.
  const size_t point_values = 4 * static_cast<size_t>(headerPointCount_);
  const size_t channel_count = analogChannelCount_;
  const size_t analog_values = static_cast<size_t>(analogSamplesPerFrame_) * channel_count;
  // Both ends belong to the range, so frames 1 to 100 are 100 frames.
  const uint64_t frames =
      lastFrame_ >= firstFrame_ ? static_cast<uint64_t>(lastFrame_ - firstFrame_) + 1 : 0;

  // Some writers store a float file's analogue samples as 16-bit integers: a float file too short
  // for float samples is read that way. Points of a float file are always floats.
  bool analog_float = floatFormat_;
  if (floatFormat_) {
    // The full counts can exceed 64 bits: nearly 2^32 frames of about 2^32 values at 4 bytes each
    // come to about 2^66.
    const unsigned __int128 float_length =
        static_cast<unsigned __int128>(frames) * (point_values + analog_values) * 4 + data_start;
    // For 4 points and 10 analogue values a frame takes 64 + 40 = 104 bytes with float samples,
    // and 64 + 20 = 84 with integer ones.
    if (length < float_length) analog_float = false;
  }
  const uint64_t point_bytes = point_values * (floatFormat_ ? 4 : 2);
  const uint64_t analog_bytes = analog_values * (analog_float ? 4 : 2);
  const uint64_t frame_bytes = point_bytes + analog_bytes;
  if (frames == 0) return true;
  // Frames without any values have nothing to read, and the divisions below need a size above 0.
  if (frame_bytes == 0) {
    OnProgress();
    return true;
  }
  // Only whole frames that the file holds are read; this also bounds the buffers by its size.
  const uint64_t available = length > data_start ? length - data_start : 0;
  // When the file holds fewer frames than the range states, those it holds are still handed out,
  // and the comparison at the end then returns false.
  const uint64_t frames_to_read = std::min(frames, available / frame_bytes);
  if (frames_to_read == 0 || !file.Seek(data_start)) return false;

  // Needed for FloatsFromFileProcessor in the loop, since reading the parameter section has reset
  // the type to 0.
  FileProcessorScope processor_scope(processor_);
  const bool swap = processor_ == c3d::kProcessorMips;
  // Frames are read a block at a time straight into one buffer and converted in place there; a
  // block is small enough to stay in the processor's cache while its frames are handed out, or
  // one frame when frames are larger. The buffer is made of floats so that a float frame that
  // starts on a float's boundary is handed out where it lies.
  constexpr uint64_t kBlockBytes = 1 << 20;
  // At 104 bytes per frame a block of 1048576 bytes holds 10082 frames. A frame larger than a
  // block would give 0, which the minimum of 1 prevents.
  const uint64_t block_frames =
      std::min(frames_to_read, std::max<uint64_t>(1, kBlockBytes / frame_bytes));
  const size_t block_bytes = static_cast<size_t>(block_frames * frame_bytes);
  // Rounded up to whole floats, because a frame with an odd number of 16-bit samples need not be a
  // multiple of 4 bytes.
  std::vector<float> block_floats((block_bytes + 3) / 4);
  auto* const block = reinterpret_cast<uint8_t*>(block_floats.data());
  // Points of an integer frame, or of a float frame that does not start on a float's boundary.
  std::vector<float> point_buffer(point_values);
  std::vector<float> analog_scaled(analog_values);
  // Offsets and scales per channel, looked up once.
  std::vector<float> channel_offsets(channel_count);
  std::vector<float> channel_scales(channel_count);
  for (size_t c = 0; c < channel_count; ++c) {
    channel_offsets[c] = static_cast<float>(channels_[c].offset);
    channel_scales[c] = channels_[c].scale;
  }
  // When no channel has an offset or a scale, converted float samples are handed out where they
  // lie, without a second pass.
  const bool analog_unscaled =
      analog_float && std::all_of(channels_.begin(), channels_.end(), [](const VAnalogueInfo& c) {
        return c.offset == 0 && c.scale == 1.0f;
      });
  // Only channels announced as plain ones are listed here, so OnAnalogOfFrame need not test the
  // kind for every sample.
  plainChannels_.clear();
  for (size_t c = 0; c < channel_count; ++c) {
    if (channels_[c].kind == kChannelAnalog) plainChannels_.push_back({c, channels_[c].id});
  }
  hasPlates_ = std::any_of(forcePlates_.begin(), forcePlates_.end(),
                           [](const SForceplateData& plate) { return plate.used; });
  // Frames may hold more points than the table describes, and the table may name more than the
  // header counts; only points present in both are handed out.
  const size_t known_points = std::min(static_cast<size_t>(headerPointCount_), points_.size());
  markerIds_.clear();
  // Decides once whether all points are markers, so that OnPointsOfFrame can take its short path
  // for every frame.
  markersOnly_ =
      std::all_of(points_.begin(), points_.begin() + static_cast<ptrdiff_t>(known_points),
                  [](const VTrajectoryInfo& point) { return point.kind == kPointMarker; });
  if (markersOnly_) {
    for (size_t p = 0; p < known_points; ++p) markerIds_.push_back(points_[p].id);
  }
  for (int32_t low = 0; low < 256; ++low) {
    // The short path for markers looks residuals up by the low byte of the residual word instead
    // of computing them for each sample.
    residuals_[static_cast<size_t>(low)] = Residual(static_cast<int16_t>(low));
  }
  // The fourth value is the residual word, not a coordinate, so it must stay unscaled. With a
  // scale of 0.1, a coordinate word of 1234 becomes 123.4.
  const float point_factors[4] = {scale_, scale_, scale_, 1.0f};

  uint64_t frames_read = 0;
  while (frames_read < frames_to_read) {
    const uint64_t wanted = std::min(block_frames, frames_to_read - frames_read);
    const size_t got = file.Read(block, static_cast<size_t>(wanted * frame_bytes));
    // Only complete frames are handed out; the bytes of a partly read frame are dropped.
    const uint64_t whole = got / frame_bytes;
    for (uint64_t j = 0; j < whole; ++j, ++frames_read) {
      // Frames keep the file's own numbering: with a first frame of 50, the third one read is 52.
      const auto frame = static_cast<uint32_t>(firstFrame_ + frames_read);
      const size_t frame_at = static_cast<size_t>(j * frame_bytes);
      uint8_t* const points_at = block + frame_at;
      uint8_t* const analog_at = points_at + point_bytes;

      // Points: x, y, z and the residual word of each.
      if (point_values > 0) {
        const float* points = point_buffer.data();
        if (floatFormat_) {
          FloatsFromFileProcessor(points_at, point_values);
          // Float points with three 16-bit samples make frames of, say, 16 + 6 = 22 bytes, so the
          // second frame starts off a float's boundary and has to be copied before it can be used
          // as floats.
          if (frame_at % 4 == 0) {
            points = block_floats.data() + frame_at / 4;
          } else {
            std::memcpy(point_buffer.data(), points_at, point_values * 4);
          }
        } else {
          // DEC integers need no swap, as their bytes are already in this system's order.
          if (swap) SwapBytes16(points_at, point_values);
          for (size_t i = 0; i < point_values; i += 4) {
            int16_t words[4];
            std::memcpy(words, points_at + 2 * i, 8);
            for (size_t k = 0; k < 4; ++k) {
              point_buffer[i + k] = static_cast<float>(words[k]) * point_factors[k];
            }
          }
        }
        // Receives only the known points, though all points of the frame were converted.
        OnPointsOfFrame(frame, points, known_points);
      }

      // Analogue samples: (v - offset) x scale, v a float or a 16-bit word as ANALOG:FORMAT says.
      if (analog_values > 0) {
        float* out = analog_scaled.data();
        const float* samples = analog_scaled.data();
        if (analog_unscaled) {
          FloatsFromFileProcessor(analog_at, analog_values);
          // The boundary is tested again for the samples, because they start point_bytes after the
          // frame does.
          const size_t analog_offset = frame_at + static_cast<size_t>(point_bytes);
          if (analog_offset % 4 == 0) {
            samples = block_floats.data() + analog_offset / 4;
          } else {
            std::memcpy(analog_scaled.data(), analog_at, analog_values * 4);
          }
        } else if (analog_float) {
          FloatsFromFileProcessor(analog_at, analog_values);
          // Samples lie in rows, one value per channel for each sampling moment; out moves one row
          // further each time and keeps the same layout.
          for (size_t s = 0; s < analogSamplesPerFrame_; ++s, out += channel_count) {
            const uint8_t* in = analog_at + 4 * channel_count * s;
            for (size_t c = 0; c < channel_count; ++c) {
              float value;
              std::memcpy(&value, in + 4 * c, 4);
              out[c] = (value - channel_offsets[c]) * channel_scales[c];
            }
          }
        } else {
          if (swap) SwapBytes16(analog_at, analog_values);
          for (size_t s = 0; s < analogSamplesPerFrame_; ++s, out += channel_count) {
            const uint8_t* in = analog_at + 2 * channel_count * s;
            for (size_t c = 0; c < channel_count; ++c) {
              uint16_t word;
              std::memcpy(&word, in + 2 * c, 2);
              // The bytes FF FF mean 65535 in an unsigned file and -1 in a signed one.
              const float sample = analogUnsigned_ ? static_cast<float>(word)
                                                   : static_cast<float>(static_cast<int16_t>(word));
              out[c] = (sample - channel_offsets[c]) * channel_scales[c];
            }
          }
        }
        // Samples are numbered from the frame number: at 10 samples per frame, frame 3 holds
        // samples 30 to 39.
        OnAnalogOfFrame(static_cast<uint64_t>(analogSamplesPerFrame_) * frame, samples,
                        analogSamplesPerFrame_, channel_count);
      }
      OnProgress();
    }
    // Updated before the early return, so that the count is right for a file that ends here.
    framesRead_ = frames_read;
    if (whole < wanted) return false;  // the file ended early after all
  }
  return frames_to_read == frames;
}

// The residual word of a point as the 16-bit integer it encodes. A float that no 32-bit integer
// holds (or not a number) marks the sample invalid.
int16_t VFileC3D::WordOfLargeValue(float fourth) {
  // A value that is no number holds no word.
  if (!std::isfinite(fourth)) return -1;
  // The whole part's low 16 bits, as two's complement keeps them; exact in a double, and zero
  // for a float too large to have bits that low (some exporters write 1.7e38 on every sample).
  double low = std::fmod(std::trunc(static_cast<double>(fourth)), 65536.0);
  // fmod keeps the sign, so negative values are moved up into 0 to 65535: -1 becomes 65535, which
  // is -1 again as a signed word and marks the sample invalid. 70000 becomes 4464, a valid word.
  if (low < 0) low += 65536.0;
  return static_cast<int16_t>(static_cast<uint16_t>(low));
}

// Routes the points of one frame to the On...Frame method of their kind. A sample whose residual
// word is negative is skipped, so the receiver gets no call for it. Reactions are gathered from
// three points and sent after the loop.
void VFileC3D::OnPointsOfFrame(uint32_t frame, const float* points, size_t count) {
  // A frame of markers only: one call per valid sample and nothing else per point.
  if (markersOnly_ && count <= markerIds_.size()) {
    const int32_t* ids = markerIds_.data();
    for (size_t p = 0; p < count; ++p) {
      const float* value = points + 4 * p;
      const float fourth = value[3];
      int16_t word;
      // Values in this range convert directly by dropping the fraction. One that is not a number
      // fails both comparisons and is left to WordOfLargeValue, which returns -1 for it.
      if (fourth >= 0.0f && fourth < 32768.0f) [[likely]] {
        word = static_cast<int16_t>(fourth);
      } else {
        word = WordOfLargeValue(fourth);
        if (word < 0) continue;  // an invalid sample
      }
      // A word of 0x0305 takes the residual from entry 5.
      OnMarkerFrame(ids[p], frame, value[0], value[1], value[2], CameraMask(word),
                    residuals_[static_cast<size_t>(word & 0xFF)]);
    }
    return;
  }
  for (SReactionData& reaction : reactions_) {
    // The flags are cleared for each frame, since otherwise a part left from an earlier frame
    // could be combined with new ones.
    reaction.hasForce = reaction.hasMoment = reaction.hasPoint = false;
  }
  count = std::min(count, points_.size());
  for (size_t p = 0; p < count; ++p) {
    const float* value = points + 4 * p;
    const int16_t word = SampleWord(value[3]);
    if (word < 0) continue;  // an invalid sample
    const VTrajectoryInfo& point = points_[p];
    const double x = value[0];
    const double y = value[1];
    const double z = value[2];
    // Markers, nearly every point of a trial, skip the switch's indirect jump.
    if (point.kind == kPointMarker) {
      OnMarkerFrame(point.id, frame, x, y, z, CameraMask(word), Residual(word));
      continue;
    }
    switch (point.kind) {
      case kPointMarker:
        OnMarkerFrame(point.id, frame, x, y, z, CameraMask(word), Residual(word));
        break;
      case kPointScalar:
        // Scalars carry their value in z; x and y are not passed on.
        OnScalarFrame(point.id, frame, z);
        break;
      case kPointAngle:
        OnAngleFrame(point.id, frame, x, y, z);
        break;
      case kPointPower:
        if (keepPowerComponents_) {
          OnPowerFrame(point.id, frame, x, y, z);
        } else {
          // As with scalars, the single value of a power is taken from z.
          OnPowerMagnitudeFrame(point.id, frame, z);
        }
        break;
      case kPointReactionForce:
      case kPointReactionMoment:
      case kPointReactionPoint: {
        const int32_t r = p < pointReactions_.size() ? pointReactions_[p] : -1;
        if (r < 0) break;
        SReactionData& reaction = reactions_[static_cast<size_t>(r)];
        // Force goes to row 0, moment to row 1 and point to row 2, the order in which the nine
        // values are sent below.
        const int row = point.kind - kPointReactionForce;
        reaction.block[row] = C3Vector(x, y, z);
        (row == 0 ? reaction.hasForce : row == 1 ? reaction.hasMoment : reaction.hasPoint) = true;
        break;
      }
      case kPointForce:
        OnForceFrame(point.id, frame, x, y, z);
        break;
      case kPointMoment:
        OnMomentFrame(point.id, frame, x, y, z);
        break;
      default:
        break;
    }
  }
  for (const SReactionData& reaction : reactions_) {
    // A reaction is sent only when all three of its points were valid in this frame; otherwise the
    // frame has no call for it.
    if (!reaction.hasForce || !reaction.hasMoment || !reaction.hasPoint) continue;
    const C3Matrix& b = reaction.block;
    OnReactionFrame(reaction.id, frame,
                    {b[0].x, b[0].y, b[0].z, b[1].x, b[1].y, b[1].z, b[2].x, b[2].y, b[2].z});
  }
}

// Walks through the rows of one frame's samples. Each row goes whole to ComputeForcePlates when a
// plate is in use, and then value by value to the plain channels.
void VFileC3D::OnAnalogOfFrame(uint64_t firstSample, const float* samples, size_t sampleCount,
                               size_t channelCount) {
  for (size_t s = 0; s < sampleCount; ++s) {
    const uint64_t sample = firstSample + s;
    const float* values = samples + s * channelCount;
    if (hasPlates_) ComputeForcePlates(sample, values);
    for (const PlainChannel& channel : plainChannels_) {
      // The index comes from a list built before the frames were read, so it is checked against
      // the width of the row passed in.
      if (channel.index < channelCount) OnAnalogFrame(channel.id, sample, values[channel.index]);
    }
  }
}
