#include "tessark/VTessarkProtocol.h"

#include "tessark/VHierarchyDatabase.h"

namespace {

// The text up to the first comma; the text keeps what follows it. Without a comma, or when the
// text begins with one, the whole text is taken and the text becomes empty.
std::string TakeColumn(std::string& text) {
  const size_t comma = text.find(',');
  if (comma == std::string::npos || comma == 0) {
    std::string all = std::move(text);
    text.clear();
    return all;
  }
  std::string head = text.substr(0, comma);
  text.erase(0, comma + 1);
  return head;
}

// The value of the text's leading digits, no more than the largest count a protocol may ask.
int32_t LeadingCount(const std::string& text) {
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
    if (value > STessarkProtocolEntry::kMaxRepetitions)
      return STessarkProtocolEntry::kMaxRepetitions;
  }
  return static_cast<int32_t>(value);
}

void ChopLineEnd(std::string& line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
}

}  // namespace

STessarkProtocolEntry ParseStep(std::string header, std::string values,
                                const VHierarchyDatabase& database) {
  STessarkProtocolEntry step;
  step.nodeTypeName = database.GetDefaultNodeType()->GetType();
  if (header.empty()) return step;
  while (!values.empty()) {
    const std::string column = TakeColumn(header);
    std::string value = TakeColumn(values);
    if (column == "STEREOTYPE") {
      step.nodeTypeName = database.FindNodeType(value)->GetType();
    } else if (column == "REPETITIONS") {
      step.repetitions = LeadingCount(value);
    } else if (column == "NAME") {
      step.name = std::move(value);
    } else if (column == "DESCRIPTION") {
      step.description = std::move(value);
    } else if (column == "TRIALTYPE") {
      step.trialType = std::move(value);
    } else if (column == "CLASSIFICATION") {
      step.classification = std::move(value);
    } else if (column == "WEBLINK") {
      step.webLink = std::move(value);
    }
  }
  return step;
}

bool ReadProtocol(std::istream& in, const VHierarchyDatabase& database,
                  std::vector<STessarkProtocolEntry>& steps, std::string& bad_line) {
  steps.clear();
  bad_line.clear();
  std::string header;
  if (!std::getline(in, header)) return false;
  ChopLineEnd(header);
  std::string line;
  while (std::getline(in, line)) {
    ChopLineEnd(line);
    if (line.empty()) continue;
    STessarkProtocolEntry step = ParseStep(header, line, database);
    // A step that asks for no repetition could never be completed.
    if (step.repetitions < 1) {
      steps.clear();
      bad_line = line;
      return false;
    }
    steps.push_back(std::move(step));
  }
  return true;
}
