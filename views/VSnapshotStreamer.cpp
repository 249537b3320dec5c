/*
 * Builds the stream over a hyperlink's snapshot in memory: the writing constructor takes the path
 * style and flag word, the reading one the read flags, and what a constructor does not take stays
 * 0.
 */
#include "views/VSnapshotStreamer.h"

#include <string>

VSnapshotStreamer::VSnapshotStreamer(std::ostream& output, IStreamDocument* document,
                                     VHyperlink* link, int32_t path_style, int32_t flag_word)
    : VObjectStreamerIOStream(output, document, nullptr, 0, std::string(), 0),
      link_(link),
      path_style_(path_style),
      flag_word_(flag_word) {}

VSnapshotStreamer::VSnapshotStreamer(std::istream& input, IStreamDocument* document,
                                     VHyperlink* link, int32_t options, int32_t read_flags)
    : VObjectStreamerIOStream(input, document, nullptr, std::string(), options, 1),
      link_(link),
      read_flags_(read_flags) {}
