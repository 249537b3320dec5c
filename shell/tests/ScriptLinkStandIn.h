#pragma once
// A stand-in for a script button's hyperlink in the scripts file: its record is one string,
// under the tag "HYPFAK", made by the stream services below while they are installed.

#include <memory>
#include <string>

#include "foundation/IStreamPersistent.h"
#include "foundation/VObjectStreamer.h"
#include "foundation/VStreamServices.h"

namespace shell::test {

class FakeLink : public IStreamPersistent {
 public:
  std::string target;
  std::string GetTypeName() const override { return "HYPFAK"; }
  void Read(VObjectStreamer& stream) override { stream.ReadString(target); }
  void Write(VObjectStreamer& stream) override { stream.WriteString(target); }
};

class LinkServices : public VStreamServices {
 public:
  std::unique_ptr<IStreamPersistent> CreateHyperBaseFromTag(const std::string& tag) const override {
    if (tag == "HYPFAK") return std::make_unique<FakeLink>();
    return nullptr;
  }
};

}  // namespace shell::test
