#pragma once
// A frame-stream server for tests: it speaks the CG stream on 127.0.0.1 as a capture system
// does, offering its kinds, describing one subject with its markers, then answering each of the
// client's requests with the next recorded frame (round and round, the frame number counting
// on), each at its time: frame n leaves n / rate seconds after the first, as a capture system
// sends them while it records. It runs on a thread of its own from Start to Stop; every wait is
// bounded, so a client that stops asking ends nothing but the serving.
//
// Recorded frames are the markers' positions in millimetres, the stream's unit. Segments, when
// the subject is given some, hang from its skeleton and stand unturned at the frame's first
// marker. Each marker is attached to the skeleton itself unless it is attached to a segment.

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/testkit/LoopbackPeer.h"
#include "realtime/CGStreamBuffers.h"
#include "realtime/CGStreamItems.h"

namespace rttesting {

class FrameStreamSource {
 public:
  // One frame: a position per marker, in the order of the markers' names; a NaN coordinate
  // leaves the marker out of the frame.
  using Frame = std::vector<std::array<double, 3>>;

  // The client's first request (the kinds it wants) and each request after it.
  static constexpr size_t kFirstRequestSize = 49;
  static constexpr size_t kRequestSize = 17;
  static constexpr uint32_t kSubjectId = 1;

  FrameStreamSource(std::string subject, std::vector<std::string> markers,
                    std::vector<Frame> frames, double frames_per_second)
      : subject_(std::move(subject)),
        markers_(std::move(markers)),
        frames_(std::move(frames)),
        rate_(frames_per_second) {}
  ~FrameStreamSource() { Stop(); }
  FrameStreamSource(const FrameStreamSource&) = delete;
  FrameStreamSource& operator=(const FrameStreamSource&) = delete;

  // A segment of the subject with its box (minimum x, y, z then maximum, millimetres); given
  // before Start.
  void AddSegment(std::string name, std::array<float, 6> bounds) {
    segments_.push_back({std::move(name), bounds});
  }

  // The marker attached to the segment (both by name) instead of the skeleton; given before
  // Start.
  void AttachToSegment(const std::string& marker, const std::string& segment) {
    attached_.emplace_back(marker, segment);
  }

  // The segment stands at the marker (both by name) in each frame that holds the marker, instead
  // of at the frame's first marker; given before Start.
  void StandAt(const std::string& segment, const std::string& marker) {
    stands_.emplace_back(segment, marker);
  }

  uint16_t port() const { return peer_.port(); }
  // Frames sent since Start.
  int frames_sent() const { return sent_.load(); }

  void Start() {
    Stop();
    stop_ = false;
    thread_ = std::thread([this] { Serve(); });
  }
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    peer_.close_client();
  }

 private:
  static constexpr uint32_t kPollMs = 100;
  static constexpr int64_t kStreamClock = 135000000;

  template <class Fill>
  static std::vector<uint8_t> Packet(Fill fill) {
    QuelmCGStream::VBufferWriter writer(nullptr);
    {
      QuelmCGStream::VSectionWriter packet(writer, QuelmCGStream::kPacketMagic);
      fill(writer);
    }
    return writer.GetBytes();
  }

  // The id of the segment the marker is attached to; 0 for the skeleton.
  uint32_t SegmentOf(const std::string& marker) const {
    for (const auto& [name, segment] : attached_) {
      if (name != marker) continue;
      for (size_t i = 0; i < segments_.size(); ++i) {
        if (segments_[i].first == segment) return static_cast<uint32_t>(i + 1);
      }
    }
    return 0;
  }

  std::vector<uint8_t> Description() const {
    return Packet([&](QuelmCGStream::VBufferWriter& writer) {
      QuelmCGStream::VStreamInfo info;
      info.period = static_cast<int64_t>(std::llround(kStreamClock / rate_));
      QuelmCGStream::WriteItem(writer, info);
      QuelmCGStream::VSubjectInfo subject;
      subject.subject_id = kSubjectId;
      subject.name = subject_;
      for (size_t i = 0; i < markers_.size(); ++i) {
        subject.markers.push_back({static_cast<uint32_t>(i + 1), markers_[i]});
        subject.attachments.push_back({static_cast<uint32_t>(i + 1), SegmentOf(markers_[i])});
      }
      for (size_t i = 0; i < segments_.size(); ++i) {
        QuelmCGStream::SSegmentInfo segment;
        segment.segment_id = static_cast<uint32_t>(i + 1);
        segment.bounds = segments_[i].second;
        segment.name = segments_[i].first;
        subject.segments.push_back(segment);
      }
      QuelmCGStream::WriteItem(writer, subject);
    });
  }

  std::vector<uint8_t> FramePacket(uint32_t number) const {
    const Frame& frame = frames_[number % frames_.size()];
    return Packet([&](QuelmCGStream::VBufferWriter& writer) {
      QuelmCGStream::VFrameInfo info;
      info.frame_number = number;
      QuelmCGStream::WriteItem(writer, info);
      if (!segments_.empty() && !frame.empty() && !std::isnan(frame[0][0]) &&
          !std::isnan(frame[0][1]) && !std::isnan(frame[0][2])) {
        QuelmCGStream::VGlobalSegments poses;
        poses.subject_id = kSubjectId;
        for (size_t i = 0; i < segments_.size(); ++i) {
          QuelmCGStream::SGlobalSegment pose;
          pose.segment_id = static_cast<uint32_t>(i + 1);
          pose.origin = frame[0];
          for (const auto& [segment, marker] : stands_) {
            if (segment != segments_[i].first) continue;
            for (size_t m = 0; m < markers_.size() && m < frame.size(); ++m) {
              if (markers_[m] == marker && !std::isnan(frame[m][0])) pose.origin = frame[m];
            }
          }
          pose.rotation = {1, 0, 0, 0, 1, 0, 0, 0, 1};
          poses.segments.push_back(pose);
        }
        QuelmCGStream::WriteItem(writer, poses);
      }
      QuelmCGStream::VLabeledRecons recons;
      for (size_t i = 0; i < frame.size() && i < markers_.size(); ++i) {
        const std::array<double, 3>& p = frame[i];
        if (std::isnan(p[0]) || std::isnan(p[1]) || std::isnan(p[2])) continue;
        QuelmCGStream::SLabeledRecon recon;
        recon.subject_id = kSubjectId;
        recon.marker_id = static_cast<uint32_t>(i + 1);
        recon.position = p;
        recons.recons.push_back(recon);
      }
      QuelmCGStream::WriteItem(writer, recons);
    });
  }

  // Waits for the next request of n bytes, looking at the stop flag between polls.
  bool NextRequest(size_t n) {
    while (!stop_) {
      if (peer_.silent_for(kPollMs)) continue;
      return peer_.receive(n).has_value();
    }
    return false;
  }

  // Waits until the frame's time after the first frame; false when stopped meanwhile.
  bool WaitForFrameTime(std::chrono::steady_clock::time_point first, uint32_t index) const {
    const auto due = first + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                 std::chrono::duration<double>(index / rate_));
    while (!stop_) {
      const auto now = std::chrono::steady_clock::now();
      if (now >= due) return true;
      std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
          due - now, std::chrono::milliseconds(kPollMs)));
    }
    return false;
  }

  void Serve() {
    while (!stop_ && !peer_.accept(kPollMs)) {
    }
    if (stop_) return;
    const QuelmCGStream::VObjectEnums kinds{
        QuelmCGStream::kStreamInfo, QuelmCGStream::kSubjectInfo, QuelmCGStream::kFrameInfo,
        QuelmCGStream::kLabeledRecons, QuelmCGStream::kGlobalSegments};
    if (!peer_.send(Packet([&](QuelmCGStream::VBufferWriter& writer) {
          QuelmCGStream::WriteItem(writer, kinds);
        })))
      return;
    if (!NextRequest(kFirstRequestSize) || !peer_.send(Description())) return;
    const auto first = std::chrono::steady_clock::now();
    for (uint32_t number = 1; !frames_.empty(); ++number) {
      if (!NextRequest(kRequestSize) || !WaitForFrameTime(first, number - 1)) return;
      if (!peer_.send(FramePacket(number))) return;
      ++sent_;
    }
  }

  std::string subject_;
  std::vector<std::string> markers_;
  std::vector<std::pair<std::string, std::array<float, 6>>> segments_;
  std::vector<std::pair<std::string, std::string>> attached_;
  std::vector<std::pair<std::string, std::string>> stands_;
  std::vector<Frame> frames_;
  double rate_;
  plat::testkit::LoopbackPeer peer_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<int> sent_{0};
};

}  // namespace rttesting
