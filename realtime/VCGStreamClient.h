#pragma once
// The client of the motion-capture server's CG stream. A worker thread of its own connects,
// reads the server's offer of item kinds, then asks for one frame after the other (one request,
// one frame packet). A server may send frames unasked: the frames already waiting are read
// before another is asked for, and the requests go out on a sender thread of the connection, so
// that a server that does not take them never stops the client reading. At most one request
// waits to be sent; more asked for meanwhile are that one. Each answer is parsed into pooled
// objects queued for the user-interface thread: the newest static description, and up to the
// maximum number of frames (the oldest dropped first). The event manager tells the user-interface
// thread that something waits.
//
// Every end of a connection, whatever its cause, posts exactly one VConnectionEvent(false), and
// GetStatus says why it ended. A malformed packet (wrong magic, a length beyond the limit, an
// item that runs past the packet) ends the connection; nothing of it is queued.
//
// Threads: the worker runs Run and the connection's sender thread sends the requests;
// everything else is called on the user-interface thread. The
// recursive lock guards connected, paused and both queues; the worker posts the static and
// dynamic events under it (the client's lock before the event manager's queue lock).

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "realtime/CGStreamItems.h"
#include "realtime/VObjectPool.h"

class VEventManager;
class VSocketSimple;
namespace plat::sys {
class Thread;
}
namespace QuelmCGStream {
class VBufferReader;
class VBufferWriter;
}  // namespace QuelmCGStream

// The static description of one packet: the stream's period and its subjects, in arrival order.
struct VCGStaticObjects {
  QuelmCGStream::VStreamInfo stream_info;
  std::vector<QuelmCGStream::VSubjectInfo> subjects;
};

// One frame: its number, the labelled markers and each subject's segment poses.
struct VCGDynamicObjects {
  QuelmCGStream::VFrameInfo frame_info;
  QuelmCGStream::VLabeledRecons labeled_recons;
  std::vector<QuelmCGStream::VGlobalSegments> global_segments;
};

class VCGStreamClient {
 public:
  static constexpr int32_t kDefaultPort = 801;

  // Why the latest connection ended, or where it stands.
  enum class EStatus : uint8_t {
    kIdle,  // never started
    kConnecting,
    kStreaming,
    kConnectFailed,    // no socket, the host not found or the connection refused
    kNoOffer,          // the first packet held no list of item kinds
    kBadMagic,         // a packet did not start with 0x1A2B0001
    kPacketTooLarge,   // a packet's length was beyond the limit
    kMalformedPacket,  // an item ran past its packet
    kConnectionLost,   // the server closed the connection or a send or receive failed
    kStopped,          // Stop or a new SetHostAndStart ended it
  };

  VCGStreamClient(VEventManager& manager, uint32_t max_queued_frames,
                  const QuelmCGStream::VObjectEnums& requested);
  virtual ~VCGStreamClient();
  VCGStreamClient(const VCGStreamClient&) = delete;
  VCGStreamClient& operator=(const VCGStreamClient&) = delete;

  // Ends a running connection (its disconnection event comes first), then starts a worker that
  // connects to the host (a name or a dotted address).
  void SetHostAndStart(const std::string& host);
  // Ends the connection and empties both queues; without a worker it posts one
  // VConnectionEvent(false).
  void Stop();
  // While paused, frames are still requested and received, but thrown away; a description is
  // still queued. Resuming empties the frame queue, so the first frame shown afterwards is a new
  // one.
  void SetPaused(bool paused);

  bool IsConnected();
  bool IsPaused();
  bool HasStaticObjects();
  // Callers test HasStaticObjects first; an empty queue gives null.
  std::shared_ptr<VCGStaticObjects> PopStaticObjects();
  bool HasDynamicObjects();
  // The oldest frame; callers test HasDynamicObjects first; an empty queue gives null.
  std::shared_ptr<VCGDynamicObjects> PopDynamicObjects();
  // The newest frame, left in the queue; null when none.
  std::shared_ptr<VCGDynamicObjects> GetLatestDynamicObjects();
  void ClearDynamicObjects();

  EStatus GetStatus();
  const std::string& GetHost() const { return host_; }
  // The server's port: 801 unless set otherwise before SetHostAndStart.
  void SetPort(int32_t port) { port_ = port; }
  int32_t GetPort() const { return port_; }

  // The kinds the server offered on the latest connection; read it only while no worker runs.
  const QuelmCGStream::VObjectEnums& GetOfferedObjectEnums() const { return offered_; }

 protected:
  virtual void Run();
  virtual void ConnectAndReceive();

 private:
  bool ReceiveObjectEnums(QuelmCGStream::VBufferReader& reader);
  bool WriteRequest(QuelmCGStream::VBufferWriter& writer);
  bool WriteObjectEnums(QuelmCGStream::VBufferWriter& writer);
  bool ReadFrame(QuelmCGStream::VBufferReader& reader);
  bool Receive(QuelmCGStream::VBufferReader& reader);
  void SetStatus(EStatus status);
  void EndWorker();
  // The sender thread of a connection: it sends a request whenever one is asked for, and ends
  // the connection when a send fails. Started and stopped by the worker.
  bool StartSender();
  void StopSender();
  void SendRequests();
  // Asks the sender for one more request (one already waiting to go out is that one).
  void RequestFrame();

  VEventManager& manager_;
  uint32_t max_queued_frames_;
  QuelmCGStream::VObjectEnums requested_;
  QuelmCGStream::VObjectEnums offered_;
  bool connected_ = false;
  std::atomic<bool> paused_{false};
  std::unique_ptr<plat::sys::Thread> thread_;
  std::shared_ptr<VSocketSimple> socket_;
  std::string host_;
  int32_t port_ = kDefaultPort;
  std::recursive_mutex lock_;
  std::deque<std::shared_ptr<VCGStaticObjects>> static_queue_;
  std::deque<std::shared_ptr<VCGDynamicObjects>> dynamic_queue_;
  bool send_object_enums_ = false;  // the sender's
  std::unique_ptr<plat::sys::Thread> sender_;
  std::mutex request_lock_;
  std::condition_variable request_changed_;
  bool request_wanted_ = false;      // under request_lock_
  bool sender_stop_ = false;         // under request_lock_
  bool stop_requested_ = false;      // under the lock
  EStatus status_ = EStatus::kIdle;  // under the lock
  VObjectPool<VCGStaticObjects> static_pool_;
  VObjectPool<VCGDynamicObjects> dynamic_pool_;
};
