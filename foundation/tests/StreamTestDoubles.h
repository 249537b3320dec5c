#pragma once
// Test doubles for the services the object stream and the exceptions call on: a prompt provider
// that records every box, a progress display that records its calls, a report document with
// views, stored file names and data references, and a factory of persistent objects and of view
// objects without a window.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/IProgressDisplay.h"
#include "foundation/IStreamDocument.h"
#include "foundation/IStreamPersistent.h"
#include "foundation/IStreamView.h"
#include "foundation/VObjectStreamer.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "foundation/VStreamServices.h"
#include "platform/prompt/Prompt.h"

namespace streamtest {

using WriteFn = std::function<void(VObjectStreamer&)>;

// The whole file a writer makes.
inline std::string WriteFile(const WriteFn& write, uint32_t byte_total = 0,
                             IProgressDisplay* progress = nullptr) {
  std::ostringstream out;
  {
    VObjectStreamerIOStream stream(out, nullptr, progress, byte_total, "Saving");
    write(stream);
    stream.Flush();
  }
  return out.str();
}

class RecordingPrompt : public plat::prompt::Provider {
 public:
  int message_box(const plat::prompt::MessageBoxRequest& request) override {
    boxes.push_back(request);
    return plat::prompt::kAnswerOk;
  }
  std::vector<plat::prompt::MessageBoxRequest> boxes;
};

class RecordingProgress : public IProgressDisplay {
 public:
  void BeginProgress(const std::string& text) override { begun.push_back(text); }
  void SetProgress(uint32_t percent) override { percents.push_back(percent); }
  void SetProgressText(const std::string& text) override { texts.push_back(text); }
  void EndProgress() override { ++ended; }

  std::vector<std::string> begun;
  std::vector<uint32_t> percents;
  std::vector<std::string> texts;
  int ended = 0;
};

// A view whose record is one string, read into `content`.
class FakeView : public IStreamView, public IViewStreaming {
 public:
  FakeView(std::string cls, std::string title, bool visual = false, bool locked = false)
      : cls_(std::move(cls)), title_(std::move(title)), visual_(visual), locked_(locked) {}
  ~FakeView() override {
    if (destroyed) ++*destroyed;
  }

  std::string GetRuntimeClassName() const override { return cls_; }
  std::string GetWindowTitle() const override { return title_; }
  void SetWindowTitle(const std::string& title) override { title_ = title; }
  bool IsVisualTarget() const override { return visual_; }
  bool IsViewLocked() const override { return locked_; }
  IViewStreaming* GetStreaming() override { return this; }

  void Read(VObjectStreamer& stream) override {
    stream.AddViewKind(VObjectStreamer::kViewGraph);
    stream.ReadString(content);
  }
  void Write(VObjectStreamer& stream) override {
    stream.AddViewKind(VObjectStreamer::kViewGraph);
    stream.WriteString(content);
  }

  std::string content;
  // Counts the view's end, for views made without a window.
  int* destroyed = nullptr;

 private:
  std::string cls_;
  std::string title_;
  bool visual_;
  bool locked_;
};

class FakeDocument : public IStreamDocument {
 public:
  void UpdateAllViewsAndTimeBar() override { ++refreshes; }
  std::vector<IStreamView*> GetViews() override {
    std::vector<IStreamView*> out;
    for (auto& v : views) out.push_back(v.get());
    return out;
  }
  IStreamView* CreateView(const std::string& runtime_class) override {
    if (!can_create) return nullptr;
    views.push_back(std::make_unique<FakeView>(runtime_class, ""));
    ++created;
    return views.back().get();
  }
  void DestroyView(IStreamView* view) override {
    ++destroyed;
    std::erase_if(views, [view](const auto& v) { return v.get() == view; });
  }

  // Stored file names: a path inside `folder` is stored by its part after the folder.
  std::string MakeStoredFilePath(const std::string& path) override {
    const std::string inside = folder + "/";
    if (!folder.empty() && path.starts_with(inside)) return path.substr(inside.size());
    return path;
  }
  std::string GetStoredFileFolder() const override { return folder; }

  VDataBarElement* FindReferencedElement(const std::string& reference) override {
    const auto it = elements.find(reference);
    return it == elements.end() ? nullptr : it->second;
  }
  VDataBarElement* FindTrialHolding(VDataBarElement* element) override {
    const auto it = trials.find(element);
    return it == trials.end() ? nullptr : it->second;
  }

  std::vector<std::unique_ptr<FakeView>> views;
  bool can_create = true;
  int refreshes = 0;
  int created = 0;
  int destroyed = 0;
  std::string folder;
  // Data references and the trial of each element; the elements are only compared.
  std::map<std::string, VDataBarElement*> elements;
  std::map<VDataBarElement*, VDataBarElement*> trials;
};

// A text field: its record is a version byte and a text.
class FakeTextField : public IStreamPersistent {
 public:
  std::string GetTypeName() const override { return "TEXFIE"; }
  void Read(VObjectStreamer& stream) override {
    uint8_t version = 0;
    stream.ReadByte(version);
    if (version != 1) stream.FailUnknownVersion(version);
    stream.ReadString(text);
  }
  void Write(VObjectStreamer& stream) override { stream.WriteByte(1).WriteString(text); }
  std::string text;
};

class FakeServices : public VStreamServices {
 public:
  IStreamDocument* GetActiveDocument() const override { return document; }
  bool IsMainWindowFrame() const override { return main_frame; }
  std::optional<std::string> GetViewClassByName(const std::string& name) const override {
    if (name == "VViewGraph" || name == "VViewText") return name;
    if (name == "VViewTextAuthor") return std::string("VViewText");
    return std::nullopt;
  }
  std::unique_ptr<IStreamView> CreateViewObject(const std::string& runtime_class) const override {
    if (!can_make_objects) return nullptr;
    ++objects_made;
    auto view = std::make_unique<FakeView>(runtime_class, "");
    view->destroyed = &objects_destroyed;
    return view;
  }
  std::unique_ptr<IStreamPersistent> CreateHyperBaseFromTag(const std::string& tag) const override {
    ++factory_calls;
    if (tag == "TEXFIE") return std::make_unique<FakeTextField>();
    return nullptr;
  }

  FakeDocument* document = nullptr;
  bool main_frame = true;
  bool can_make_objects = true;
  mutable int factory_calls = 0;
  mutable int objects_made = 0;
  mutable int objects_destroyed = 0;
};

}  // namespace streamtest
