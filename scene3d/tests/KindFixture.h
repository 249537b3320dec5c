#pragma once
// The fixture of the tests of the force, trace, centre-of-mass and muscle kinds: a report tree
// with one trial folder, a scene, and a root visual holding one subject visual; records written
// to and read from memory. Commands are chosen from the menu the visuals offer the 3-D pane's
// right click, as the person sees it there.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <source_location>
#include <sstream>
#include <string>

#include "datamodel/VDataModelServices.h"
#include "datamodel/VDataSource.h"
#include "datamodel/VRef.h"
#include "datamodel/VTreeNode.h"
#include "drawing/VVisualRegistry.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuSnapshot.h"
#include "platform/prompt/Prompt.h"
#include "prefstore/VPreferences.h"
#include "scene3d/CS3dScene.h"
#include "scene3d/VVisualS3d.h"
#include "scene3d/VVisualS3dSubject.h"
#include "scene3d/tests/SceneFixture.h"
#include "units/VUnitManager.h"

class KindLookupServices : public VDataModelServices {
 public:
  explicit KindLookupServices(VDataSource& source) : source_(source) {}
  VDataBarElement* FindApplicationData(const std::string& path) override {
    return source_.FindData(path);
  }

 private:
  VDataSource& source_;
};

class KindFixture : public SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    RegisterWorkspaceVisualKinds();
    VDataModelServices::Install(&services_);
    source_.SetRootName("Report");
    trial_ = MakeRef<VTreeNode>("Walk", 1);
    source_.GetRoot()->AddChild(trial_.get(), true);
    scene_ = std::make_unique<CS3dScene>();
    root_ = new VVisualS3d(nullptr, 0);
    subject_ = new VVisualS3dSubject("Walk");
    root_->AddChild(subject_);
    subject_->Release();
  }
  void TearDown() override {
    root_->Release();
    scene_->Destroy();
    scene_.reset();
    trial_.reset();
    VDataModelServices::Install(nullptr);
    VVisualRegistry::Release();
    VPreferences::DeleteInstance();
    SceneFixture::TearDown();
  }

  // The menu the visual tree offers the 3-D pane's right click at this moment (the selected
  // visuals' items), as it shows.
  plat::menu::MenuSnapshot VisualsMenu() {
    plat::menu::Menu menu;
    root_->AddContextMenuItems(menu, 0, 0);
    return menu.snapshot();
  }
  // The command chosen in that menu, which must show it and not greyed (the scripted prompts
  // refuse it otherwise), handed to the visual tree as the pane hands on what its menu returns;
  // the tree's answer, 0 when nothing was chosen.
  int32_t Choose(uint32_t command, std::source_location where = std::source_location::current()) {
    plat::menu::Menu menu;
    root_->AddContextMenuItems(menu, 0, 0);
    prompts().expect_popup_menu(where).with_item(command).choose(command);
    const uint32_t chosen = plat::prompt::track_popup_menu(
        menu, plat::prompt::kPopupRightButton | plat::prompt::kPopupReturnCommand);
    return chosen != 0 ? root_->OnCommand(chosen, 0) : 0;
  }

  template <typename T>
  T* Add(VVisual* parent, T* visual) {
    parent->AddChild(visual);
    visual->Release();
    return visual;
  }

  static std::string Write(VVisual& visual) {
    VUnitManager::Instance();
    std::ostringstream out;
    {
      VObjectStreamerIOStream stream(out, nullptr, nullptr, 0, "");
      visual.Save(stream);
      stream.Flush();
    }
    return out.str();
  }
  // The head a stream starts with: the build number and the byte total.
  static std::string StreamHead() {
    std::ostringstream out;
    {
      VObjectStreamerIOStream stream(out, nullptr, nullptr, 0, "");
      stream.Flush();
    }
    return out.str();
  }
  static void Read(VVisual& visual, const std::string& bytes) {
    std::istringstream in(bytes);
    VObjectStreamerIOStream stream(in, nullptr, nullptr, "", 0, 1);
    visual.Load(stream);
  }

  VDataSource source_;
  KindLookupServices services_{source_};
  VRef<VTreeNode> trial_;
  std::unique_ptr<CS3dScene> scene_;
  VVisualS3d* root_ = nullptr;
  VVisualS3dSubject* subject_ = nullptr;
};
