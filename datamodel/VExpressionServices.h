#pragma once
// What an expression value asks of the subsystems above the data model: the expression language
// (derived data) that parses a text into a chain and evaluates it frame by frame, the active
// report's playback clock (shell), the editors of expression values (subject model) and the 3-D
// visuals of the workspace (scene). Each installs its part at start-up; until then the defaults
// answer as a program without them: nothing parses (an expression yields no values), there is no
// clock, no editor opens and no 3-D visual is made.
//
// User-interface thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

class IElementEditor;
class VData;
class VDataExpressionValue;
class VTreeNode;
class VType;
class VVisual;

// A parsed expression: the head of the chain, which owns the rest. Values returned belong to the
// chain and stay valid until the next evaluation or the chain's end.
class VExpressionChain {
 public:
  virtual ~VExpressionChain() = default;

  // The value at the frame; with real_time set cached results are not used. Never null: a frame
  // without a value gives a value whose status is unset.
  virtual const VType& GetValue(int32_t frame, int32_t real_time) = 0;
  // The first data object the expression reads: with want_series only a time series counts.
  virtual VData* GetDataNode(bool want_series) const = 0;
  // Every data object the expression reads, in the order they appear.
  virtual void CollectDataNodes(std::vector<VData*>& nodes) const = 0;
  // The frame of the cached result (-1 for none) and the cached result (null for none).
  virtual int32_t GetCachedFrame() const = 0;
  virtual const VType* GetCachedValue() const = 0;
  // Forgets the cached result, so that the next request evaluates.
  virtual void ResetCache() = 0;
};

// A syntax or reference error of an expression, with the text shown to the user.
class VExpressionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The expression language's parser. Derived data installs one at start-up
// (RegisterExpressionServices); the services' parsing goes to it, so that the parts the shell
// and the other subsystems install need not know the language.
class VExpressionParser {
 public:
  virtual ~VExpressionParser() = default;
  // As VExpressionServices::ParseExpression.
  virtual std::unique_ptr<VExpressionChain> Parse(const std::string& text, VTreeNode& subject) = 0;
  // Releases what the parser pooled.
  virtual void FreePrototypes() = 0;
};

// Which editor an expression value opens, and how the editor is set up.
struct SExpressionEditorSetup {
  enum class Kind { kVirtualMarker, kFunction, kSegment };
  Kind kind = Kind::kVirtualMarker;
  // The virtual-marker editor's title (a string id; 0 for none).
  uint32_t title_id = 0;
  // The function editor: the function's name, its description and up to four parameter prompts
  // (string ids), and whether the fourth prompt is used.
  uint32_t function_name_id = 0;
  uint32_t description_id = 0;
  uint32_t prompt_ids[4] = {0, 0, 0, 0};
  bool uses_fourth_prompt = false;
};

// The 3-D visuals an expression value builds its workspace visual from.
enum class EExpressionVisual {
  kMarker,      // the marker of a point series, on the data
  kSegment,     // the segment of a transform series, on the data, without a name
  kDisplaySet,  // an empty group
  kContainer,   // a container holding the visual of one data object, with its reference raised
};

// Opens the editors of expression values for the services; the subject model's dialogs install
// one at start-up. Without one no editor opens.
class VExpressionEditorOpener {
 public:
  virtual ~VExpressionEditorOpener() = default;
  // As VExpressionServices::OpenExpressionEditor.
  virtual IElementEditor* Open(const SExpressionEditorSetup& setup, VDataExpressionValue& value,
                               VTreeNode& subject, const std::string& name,
                               const std::string& expression, intptr_t extra) = 0;
};

class VExpressionServices {
 public:
  virtual ~VExpressionServices() = default;

  // --- the expression language
  // The chain parsed from the text against the subject folder, whose data the names refer to;
  // null when the text holds no operand. Throws VExpressionError on a syntax or reference error.
  // The defaults hand both to the installed parser; without one nothing parses.
  virtual std::unique_ptr<VExpressionChain> ParseExpression(const std::string& text,
                                                            VTreeNode& subject);
  // Releases what the parser pooled; called after every parse.
  virtual void FreePrototypes();

  // --- the active report's playback clock
  // The current time in seconds; none without an open report.
  virtual std::optional<double> GetActiveCurrentTime() const;
  // One tick of the clock, so that the views redraw.
  virtual void TickActiveClock();

  // --- editors and visuals
  // Opens the modeless editor on the value for the subject, given the name, the expression and
  // the caller's extra argument; null when its window could not be made. The editor is not
  // owned by the value: it closes itself and then calls EndEdit. The defaults hand this to the
  // installed editor opener.
  virtual IElementEditor* OpenExpressionEditor(const SExpressionEditorSetup& setup,
                                               VDataExpressionValue& value, VTreeNode& subject,
                                               const std::string& name,
                                               const std::string& expression, intptr_t extra);
  // A new 3-D visual (the caller holds its first reference); null when there is no scene.
  virtual VVisual* CreateWorkspaceVisual(EExpressionVisual kind, VData* data);

  // The services in force.
  static VExpressionServices& Get();
  // Installs services (not owned); null restores the defaults.
  static void Install(VExpressionServices* services);
  // Installs the language's parser (not owned); null leaves the services without one.
  static void InstallParser(VExpressionParser* parser);
  static VExpressionParser* GetParser();
  // Installs the opener of the expression editors (not owned); null leaves none.
  static void InstallEditorOpener(VExpressionEditorOpener* opener);
  static VExpressionEditorOpener* GetEditorOpener();
};

// Installs services for a scope and restores the previous ones after it.
class ScopedExpressionServices {
 public:
  explicit ScopedExpressionServices(VExpressionServices& services);
  ~ScopedExpressionServices();
  ScopedExpressionServices(const ScopedExpressionServices&) = delete;
  ScopedExpressionServices& operator=(const ScopedExpressionServices&) = delete;

 private:
  VExpressionServices* previous_;
};
