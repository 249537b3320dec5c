#pragma once
// The control made as the authoring program makes it: through the module's class factory, its
// window through the embedding face, in the fixture's parent window.

#include <gtest/gtest.h>

#include <string>

#include "platform/com/ClassFactory.h"
#include "platform/com/EmbeddedControl.h"
#include "platform/ctl/TreeView.h"
#include "platform/store/WriteBehind.h"
#include "tessark/CTessarkApp.h"
#include "tessark/TessarkClassIds.h"
#include "tessark/VTessarkCtrl.h"
#include "tessark/tests/ControlFixture.h"

class HostedControlFixture : public ControlFixture {
 protected:
  // Makes the control through the module's factory and its window through the embedding face.
  void Host() {
    plat::com::ComPtr<plat::com::ClassFactory> factory;
    ASSERT_EQ(CTessarkApp::Get().GetClassObject(&tessark_ids::kControlClass,
                                                &plat::com::kIidClassFactory, factory.put()),
              plat::kOk);
    void* object = nullptr;
    ASSERT_EQ(factory->create_instance(nullptr, plat::com::kIidEmbeddedControl, &object),
              plat::kOk);
    embedded_ = plat::com::ComPtr<plat::com::EmbeddedControl>::attach(
        static_cast<plat::com::EmbeddedControl*>(object));
    ASSERT_TRUE(embedded_->create_control_window(host_, {0, 0, 380, 580}, 1170));
    hosted_ = VTessarkCtrl::Current();
    ASSERT_NE(hosted_, nullptr);
  }
  // The host's way out: the window goes, then its last reference.
  void Unhost() {
    if (!embedded_) return;
    embedded_->destroy_control_window();
    embedded_.reset();
    hosted_ = nullptr;
    // The files as the program's next load finds them, once the close's writes are in place.
    plat::store::wait_until_written();
  }

  plat::ctl::TreeView& HostedTree() { return *hosted_->Tree(); }
  // The hosted tree's child of `parent` with that text, 0 when none.
  Item HostedChild(Item parent, const std::string& text) {
    plat::ctl::TreeView& tree = HostedTree();
    for (Item c = tree.next(parent, plat::ctl::tvgn::kChild); c != 0;
         c = tree.next(c, plat::ctl::tvgn::kNext))
      if (tree.text(c) == text) return c;
    return 0;
  }

  plat::com::ComPtr<plat::com::EmbeddedControl> embedded_;
  VTessarkCtrl* hosted_ = nullptr;
};
