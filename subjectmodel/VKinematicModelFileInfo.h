#pragma once
// The header of a subject model file: its version (0 "1.0", 1 "1.5", 2 "2.0", 3 none), whether
// it is a template (root "KinematicModelTemplate", extension ".qst") or a model (root
// "KinematicModel", extension ".qsk"), and which of the root's sections it holds. The version
// chooses the separator of attribute lists (a blank, or a comma in "2.0") and the marker of a
// joint T value that is not given ('*', or '?' in "2.0").
//
// A file's kind is told by its extension alone: ".qst" or ".qsk", in any case (a file named
// "JANE.QSK" is a model). A name that ends otherwise is no model file. The name check of the file
// commands and the reader's header check follow this one rule.

#include <cstdint>
#include <string>

class VKinematicModelFileInfo {
 public:
  static constexpr int32_t kVersion10 = 0;
  static constexpr int32_t kVersion15 = 1;
  static constexpr int32_t kVersion20 = 2;
  static constexpr int32_t kNoVersion = 3;

  static constexpr const char* kTemplateExtension = ".qst";
  static constexpr const char* kModelExtension = ".qsk";

  // Version none, template.
  VKinematicModelFileInfo() = default;
  VKinematicModelFileInfo(int32_t version, bool is_template)
      : version(version), is_template(is_template ? 1 : 0) {}

  bool IsValid() const { return version >= 0 && version < kNoVersion; }
  // "1.0", "1.5", "2.0"; empty for none.
  std::string GetVersionText() const;
  // The version of a VERSION text; none for any other text.
  static int32_t VersionFromText(const std::string& text);
  const char* GetRootName() const;
  char GetSeparator() const { return version == kVersion20 ? ',' : ' '; }
  char GetUnsetMarker() const { return version == kVersion20 ? '?' : '*'; }

  // Whether the path ends in ".qst" or ".qsk" (ignoring case), and which.
  static bool HasModelFileExtension(const std::string& path);
  static bool HasTemplateExtension(const std::string& path);
  // Whether a file saved under the path is a template: its ".qst" or ".qsk" says so, since every
  // later read goes by it; a name without either takes the kind of the file chooser's filter
  // (1 the template's, 2 the model's), and a template when the chooser does not say.
  static bool IsTemplateToSave(const std::string& path, uint32_t filter_index);

  int32_t version = kNoVersion;
  uint8_t is_template = 1;
  uint8_t has_parameters = 0;
  uint8_t has_skeleton = 0;
  uint8_t has_marker_set = 0;
  uint8_t has_muscle_set = 0;
};
