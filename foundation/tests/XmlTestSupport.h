#pragma once
// The fixture of the XML tests: the parser library is started for each test (it counts nested
// starts) and stopped after the test's documents are gone.

#include <sstream>
#include <string>

#include "foundation/VXMLDocumentReader.h"
#include "foundation/VXMLDocumentRef.h"
#include "foundation/VXMLPlatform.h"
#include "platform/testkit/Fixture.h"

class XmlTest : public plat::testkit::Fixture {
 protected:
  XmlTest() { platform_.InitialiseXMLPlatform(); }

  // Parses a text that must be well formed.
  VXMLDocumentRef Parse(const std::string& text) {
    std::istringstream in(text);
    VXMLDocumentReader reader;
    VXMLDocumentRef doc;
    EXPECT_EQ(reader.Load(in, doc), 0) << text;
    return doc;
  }

 private:
  VXMLPlatform platform_;
};
