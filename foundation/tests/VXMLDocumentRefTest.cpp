/*
 * Checks how references to a document and to its elements share one document, what a reference
 * without a document answers, and how the root element, processing instructions and imported
 * elements change the tree. A default-constructed reference makes a new document with a "Root"
 * element, while None() holds no document. The live count shows when a document is released. Nodes
 * belong to the document that made them, so moving one to another document goes through
 * ImportElement.
 */
#include <gtest/gtest.h>

#include <optional>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMNodeList.hpp>

#include "foundation/VXMLDocumentRef.h"
#include "foundation/tests/XmlTestSupport.h"

namespace {

using VXMLDocumentRefTest = XmlTest;

TEST_F(VXMLDocumentRefTest, DefaultDocumentHasARootElement) {
  VXMLDocumentRef doc;
  VXMLElementRef root = doc.GetRootElement();
  ASSERT_FALSE(root.IsEmpty());
  EXPECT_EQ(root.GetName(), "Root");
  EXPECT_EQ(doc.GetXmlVersion(), 2);  // no version set yet
}

TEST_F(VXMLDocumentRefTest, LastReferenceOfEitherKindReleasesTheDocument) {
  const size_t before = VXMLLiveDocumentCount();
  // Declared outside the block so that it outlives both document references, and optional so that
  // reset() can drop it at a chosen point.
  std::optional<VXMLElementRef> element;
  {
    VXMLDocumentRef doc;
    VXMLDocumentConstRef copy = doc;
    element = doc.GetRootElement();
    // Three references, of two document kinds and one element kind, share a single document, so
    // the count rises by 1 and not by 3.
    EXPECT_EQ(VXMLLiveDocumentCount(), before + 1);
  }
  // The element still keeps its document.
  EXPECT_EQ(VXMLLiveDocumentCount(), before + 1);
  EXPECT_EQ(element->GetName(), "Root");
  // This makes a second document, which GetDocument then replaces. The final count also shows that
  // this spare one was released.
  VXMLDocumentRef back;
  EXPECT_TRUE(element->GetDocument(back));
  // back holds the document too, so it has to let go before resetting the element can release it.
  back = VXMLDocumentRef::None();
  element.reset();
  EXPECT_EQ(VXMLLiveDocumentCount(), before);
}

TEST_F(VXMLDocumentRefTest, ReferenceWithoutDocumentAnswersEmpty) {
  VXMLDocumentRef none = VXMLDocumentRef::None();
  EXPECT_FALSE(none.HasDocument());
  EXPECT_TRUE(none.GetRootElement().IsEmpty());
  EXPECT_TRUE(none.CreateElement("a").IsEmpty());
  EXPECT_EQ(none.GetXmlVersion(), 2);
  // A value that is not null shows that GetDOMDocument writes null, and does not just leave the
  // argument alone. It is compared but not dereferenced.
  xercesc::DOMDocument* raw = reinterpret_cast<xercesc::DOMDocument*>(1);
  none.GetDOMDocument(raw);
  EXPECT_EQ(raw, nullptr);
}

// The codes are 0 for version 1.0, 1 for 1.1 and 2 when no version is set.
TEST_F(VXMLDocumentRefTest, XmlVersion) {
  EXPECT_EQ(Parse("<a/>").GetXmlVersion(), 2);  // no declaration, no version
  EXPECT_EQ(Parse("<?xml version=\"1.0\"?><a/>").GetXmlVersion(), 0);
  EXPECT_EQ(Parse("<?xml version=\"1.1\"?><a/>").GetXmlVersion(), 1);
  VXMLDocumentRef doc;
  doc.SetXmlVersion(1);
  EXPECT_EQ(doc.GetXmlVersion(), 1);
  // An unknown code is not ignored: the version falls back from 1.1 to 1.0.
  doc.SetXmlVersion(7);
  EXPECT_EQ(doc.GetXmlVersion(), 0);
}

TEST_F(VXMLDocumentRefTest, SetRootElementLeavesOneDocumentElement) {
  VXMLDocumentRef doc;
  VXMLElementRef old = doc.GetRootElement();
  VXMLElementRef model = doc.SetRootElement("Model");
  EXPECT_EQ(model.GetName(), "Model");
  EXPECT_TRUE(doc.GetRootElement().IsSameNode(model));
  xercesc::DOMDocument* raw = nullptr;
  doc.GetDOMDocument(raw);
  // A count of 1 shows that the old root was taken out of the document, not just passed over by
  // GetRootElement.
  EXPECT_EQ(raw->getChildNodes()->getLength(), 1u);
  // The removed element stays usable while the document lives.
  EXPECT_EQ(old.GetName(), "Root");
  VXMLElementRef parent;
  EXPECT_FALSE(old.GetParent(parent));
}

TEST_F(VXMLDocumentRefTest, NamesTheDomRefusesGiveEmptyReferences) {
  VXMLDocumentRef doc;
  EXPECT_TRUE(doc.CreateElement("").IsEmpty());
  EXPECT_TRUE(doc.CreateElement("a b").IsEmpty());
  // The name is refused before the old root is touched, so a failed call leaves the document as it
  // was.
  EXPECT_TRUE(doc.SetRootElement("1st").IsEmpty());
  EXPECT_EQ(doc.GetRootElement().GetName(), "Root");
}

TEST_F(VXMLDocumentRefTest, AddProcessingInstructionGoesBeforeTheFirstOtherNode) {
  VXMLDocumentRef doc;
  VXMLElementRef first = doc.AddProcessingInstruction("style", "a");
  // The first instruction is passed over when the place is looked for, so instructions keep the
  // order of the calls: a, b, then Root.
  VXMLElementRef second = doc.AddProcessingInstruction("style", "b");
  ASSERT_FALSE(first.IsEmpty());
  ASSERT_FALSE(second.IsEmpty());
  xercesc::DOMDocument* raw = nullptr;
  doc.GetDOMDocument(raw);
  ASSERT_EQ(raw->getChildNodes()->getLength(), 3u);
  EXPECT_EQ(raw->getFirstChild(), first.GetDOMNode());
  EXPECT_EQ(raw->getFirstChild()->getNextSibling(), second.GetDOMNode());
  EXPECT_EQ(raw->getLastChild(), doc.GetRootElement().GetDOMNode());
}

TEST_F(VXMLDocumentRefTest, ImportElementCopiesAttributesAndChildrenIntoAnotherDocument) {
  VXMLDocumentRef source =
      Parse("<Model><Seg name=\"thigh\" mass=\"7.5\"><Mk>LASI</Mk></Seg></Model>");
  VXMLElementRef seg;
  ASSERT_TRUE(source.GetRootElement().FindChild("Seg", seg));

  VXMLDocumentRef target;
  // An element of another document is refused as it is...
  EXPECT_FALSE(target.GetRootElement().AppendChild(seg));
  // ...and accepted once copied into the target.
  VXMLElementRef copy = target.ImportElement(seg, true);
  ASSERT_FALSE(copy.IsEmpty());
  EXPECT_TRUE(target.GetRootElement().AppendChild(copy));
  // Dropping the document and the element reference lets the source go, so the values read below
  // have to be the copy's own.
  source = VXMLDocumentRef::None();
  seg = VXMLElementRef();

  std::string value;
  EXPECT_EQ(copy.GetAttribute("name", value), 0);
  EXPECT_EQ(value, "thigh");
  EXPECT_EQ(copy.GetAttribute("mass", value), 0);
  EXPECT_EQ(value, "7.5");
  VXMLElementRef marker;
  ASSERT_TRUE(copy.FindChild("Mk", marker));
  EXPECT_TRUE(marker.GetText(value));
  EXPECT_EQ(value, "LASI");
  VXMLDocumentRef owner;
  // The owner is asked of the nested Mk, which shows that the whole subtree moved to the target
  // and not only its top element.
  ASSERT_TRUE(marker.GetDocument(owner));
  EXPECT_TRUE(owner.IsSameDocument(target));
}

}  // namespace

namespace {

// A plain TEST is used because the constructor of XmlTest would already have started the library.
TEST(VXMLPlatformTest, StartAndStopFollowTheFlag) {
  VXMLPlatform platform;
  EXPECT_FALSE(platform.IsInitialised());
  platform.TerminateXMLPlatform();  // nothing to stop
  platform.InitialiseXMLPlatform();
  EXPECT_TRUE(platform.IsInitialised());
  {
    // The inner block ends the document before the platform is stopped below.
    VXMLDocumentRef doc;  // documents can be made while it runs
    EXPECT_FALSE(doc.GetRootElement().IsEmpty());
  }
  platform.TerminateXMLPlatform();
  EXPECT_FALSE(platform.IsInitialised());
}

}  // namespace
