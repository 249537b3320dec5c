#pragma once
// The authoring application's one owner of the CG-stream client. Created idle at start-up (no
// thread, no socket); the Connect command hands it the server's address. Its event handler
// turns the client's events into the connection state, a rebuilt real-time tree (one tree
// builder per static description) and the active report's clock notifications, at most five
// frames per dynamic-objects event so that a burst never starves the message loop.
//
// A lost connection and a failed handshake reach the user as "Real-time connection lost!"; a
// connection that could not be made (refused, or the host not found) says so and names the
// address and port tried; an end the user asked for (Disconnect) shows nothing. There is
// no automatic reconnection. Frames that arrive before the first static description have no
// live objects to go into and are dropped.
//
// Without an event manager in the application nothing is created and every operation does
// nothing.
//
// User-interface thread only: the operations are called by commands and the handler by the
// event manager's dispatch; the client's lock is taken only inside the client.

#include <cstdint>
#include <memory>
#include <string>

#include "realtime/VEventHandler.h"

class IRealTimeApplication;
class VCGStreamClient;
class VEventManager;
class VRTTreeBuilder;

class VRTManagerCGStream {
 public:
  // Frames the client keeps queued at most, the oldest dropped first.
  static constexpr uint32_t kMaxQueuedFrames = 50;
  // Frames applied per dynamic-objects event at most.
  static constexpr int kFramesPerEvent = 5;

  explicit VRTManagerCGStream(IRealTimeApplication* application);
  // Stops the client, then deletes the handler, the tree builder and the client.
  ~VRTManagerCGStream();
  VRTManagerCGStream(const VRTManagerCGStream&) = delete;
  VRTManagerCGStream& operator=(const VRTManagerCGStream&) = delete;

  // Starts the client towards the host (a name or a dotted address); the connection event says
  // when it is up. A connection still being made or up ends first, without the message.
  void Connect(const std::string& host);
  // Ends the connection without a message; the manager is disconnected when it returns.
  void Disconnect();
  // Frames are still received while paused, but thrown away; resuming starts from a new frame.
  void PauseStream();
  void ResumeStream();

  bool IsConnected() const { return connected_; }
  bool IsStreaming() const { return streaming_; }
  // Connected with the stream paused.
  bool IsPaused() const { return connected_ && !streaming_; }
  // A Connect was made and no Disconnect since.
  bool IsConnectionRequested() const { return requested_; }
  // The host of the latest Connect.
  const std::string& GetAddress() const { return address_; }

  // What a connection event does: up sets both flags; down clears them, with the message
  // unless the user asked for the end.
  void SetConnected(bool connected);

  // Null when the application has no event manager.
  VCGStreamClient* GetClient() const { return client_.get(); }
  // Null until the first static description.
  VRTTreeBuilder* GetTreeBuilder() const { return tree_builder_.get(); }

 private:
  class VRTEventHandler : public VEventHandler {
   public:
    VRTEventHandler(VRTManagerCGStream& owner, VEventManager& events);
    ~VRTEventHandler() override;
    void HandleEvent(IEvent& event) override;

   private:
    VRTManagerCGStream& owner_;
  };

  void OnStaticObjects();
  void OnDynamicObjects();

  bool connected_ = false;
  bool streaming_ = false;
  bool disconnect_requested_ = false;
  bool requested_ = false;
  std::string address_;
  IRealTimeApplication* application_;
  VEventManager* events_ = nullptr;
  std::unique_ptr<VCGStreamClient> client_;
  std::unique_ptr<VRTTreeBuilder> tree_builder_;
  std::unique_ptr<VRTEventHandler> handler_;
};
