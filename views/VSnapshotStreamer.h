#pragma once
// The file stream over a hyperlink's snapshot in memory, carrying what the link tells the views
// it writes and reads: the link itself, the path style in which data references are written (1
// writes the trial of a reference as the trial selected on the data bar, so that the link shows
// whichever trial is active), the flag word (1 while the back snapshot of a pane layout is
// written) and the read flags (a global link read again in the current format).
//
// User-interface thread only; made on the stack for one snapshot.

#include <cstdint>
#include <iosfwd>

#include "foundation/VObjectStreamerIOStream.h"

class VHyperlink;

class VSnapshotStreamer : public VObjectStreamerIOStream {
 public:
  // The path style that writes references relative to the active trial.
  static constexpr int32_t kActiveTrialPaths = 1;
  // The flag word of a back snapshot.
  static constexpr int32_t kBackSnapshot = 1;

  // A writer without progress and without a byte total.
  VSnapshotStreamer(std::ostream& output, IStreamDocument* document, VHyperlink* link,
                    int32_t path_style, int32_t flag_word);
  // A reader without progress that warns of no newer build.
  VSnapshotStreamer(std::istream& input, IStreamDocument* document, VHyperlink* link,
                    int32_t options, int32_t read_flags);

  int32_t GetPathStyle() const override { return path_style_; }
  int32_t GetReadFlags() const override { return read_flags_; }
  VHyperlink* GetLink() const { return link_; }
  int32_t GetFlagWord() const { return flag_word_; }

  // The snapshot stream a view is written or read through; null for any other stream.
  static const VSnapshotStreamer* From(const VObjectStreamer& stream) {
    return dynamic_cast<const VSnapshotStreamer*>(&stream);
  }

 private:
  VHyperlink* link_;
  int32_t path_style_ = 0;
  int32_t flag_word_ = 0;
  int32_t read_flags_ = 0;
};
