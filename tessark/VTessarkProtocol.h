#pragma once
// Protocols: the planned sequence of trials of a session, read from a comma-separated file
// (".csv") beside the control's module. Line 1 names the columns ("STEREOTYPE", "REPETITIONS",
// "NAME", "DESCRIPTION", "TRIALTYPE", "CLASSIFICATION", "WEBLINK"; others are ignored); every
// further line is one step, its values in the order of the columns. There is no quoting.
//
// A count read from a file is checked before it is used: REPETITIONS is read from its leading
// digits (0 without any) and never exceeds kMaxRepetitions, and a protocol whose step asks for
// no repetition at all is refused as a whole (ReadProtocol).

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

class VHierarchyDatabase;
class VTessarkNode;

struct STessarkProtocolEntry {
  static constexpr int32_t kMaxRepetitions = 9999;

  // The step's node type by its name, as the definitions knew it when the protocol was read:
  // they go with every reload of the hierarchy, and the type is found again where it is used.
  std::string nodeTypeName;
  int32_t repetitions = 0;
  int32_t stepsDone = 0;
  std::string name;
  std::string description;
  std::string trialType;
  std::string classification;
  std::string webLink;
  // The trial name last offered for this step, and the done count it was offered at: a step
  // offered again at the same count (Repeat Last Step) is captured again into that trial.
  std::string offeredName;
  int32_t offeredAt = -1;

  bool Completed() const { return stepsDone >= repetitions; }
};

// One step from the header line and a value line: the columns and values are taken in turn
// while values are left; a column the record does not know, or a value without a column, is
// dropped. The node type is found by STEREOTYPE (the default node type when none matches).
STessarkProtocolEntry ParseStep(std::string header, std::string values,
                                const VHierarchyDatabase& database);

// The steps of a protocol file, in line order (blank lines skipped, line ends "\r\n" or "\n").
// False when the stream cannot be read; when a step has a repetition count below 1, false with
// `bad_line` set to that line.
bool ReadProtocol(std::istream& in, const VHierarchyDatabase& database,
                  std::vector<STessarkProtocolEntry>& steps, std::string& bad_line);
