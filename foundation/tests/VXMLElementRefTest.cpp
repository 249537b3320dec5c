/*
 * Searches, reads and edits small trees through element references and checks the results,
 * including those for misses and refused edits. A reference can hold a text, comment or document
 * node as well as an element, and several tests use one where an element would be expected. On a
 * miss, FindChild, GetAttribute and GetText leave their output as it was, while GetParent empties
 * it and the list methods refill the whole list. Empty references may be called too and answer
 * that nothing was found. Edits the DOM refuses return false.
 */
#include <gtest/gtest.h>

#include "foundation/VXMLElementRef.h"
#include "foundation/tests/XmlTestSupport.h"

namespace {

using VXMLElementRefTest = XmlTest;

TEST_F(VXMLElementRefTest, FindChild_DirectOnlyUnlessRecursiveThenDepthFirst) {
  VXMLDocumentRef doc = Parse("<A><B><C id=\"inner\"/></B><C id=\"outer\"/></A>");
  VXMLElementRef a = doc.GetRootElement();
  VXMLElementRef c;
  std::string id;
  // The subtree of B is searched before its later sibling C, so the inner element wins although
  // the outer one is nearer to the root.
  ASSERT_TRUE(a.FindChild("C", c, true));
  c.GetAttribute("id", id);
  EXPECT_EQ(id, "inner");
  ASSERT_TRUE(a.FindChild("C", c, false));
  c.GetAttribute("id", id);
  EXPECT_EQ(id, "outer");

  // The output starts as a known node, so a search that fails but still writes to it would be
  // noticed.
  VXMLElementRef untouched = a;
  EXPECT_FALSE(a.FindChild("D", untouched, true));
  EXPECT_TRUE(untouched.IsSameNode(a));
  EXPECT_FALSE(VXMLElementRef().FindChild("C", c, true));
}

TEST_F(VXMLElementRefTest, FindChild_MatchingChildIsTakenWithoutItsSubtree) {
  VXMLDocumentRef doc = Parse("<A><C n=\"1\"><C n=\"2\"/></C></A>");
  VXMLElementConstRef c;
  // A child is compared by name before its own children are searched, so the outer C with n = 1 is
  // found first.
  ASSERT_TRUE(doc.GetRootElement().FindChild("C", c, true));
  std::string n;
  c.GetAttribute("n", n);
  EXPECT_EQ(n, "1");
}

TEST_F(VXMLElementRefTest, FindChild_TextNodesCountAsChildren) {
  // The line breaks and blanks around B become text nodes, so the first child of A is one of them.
  VXMLDocumentRef doc = Parse("<A>\n  <B/>\n</A>");
  VXMLElementRef text;
  ASSERT_TRUE(doc.GetRootElement().FindChild("#text", text));
  std::string value = "x";
  EXPECT_FALSE(text.GetText(value));  // a text node has no text children
  EXPECT_EQ(value, "x");
}

TEST_F(VXMLElementRefTest, FindChildByAttributeAndByText) {
  VXMLDocumentRef doc =
      Parse("<M><S name=\"pelvis\"><S name=\"thigh\"/></S><P>knee</P><Q><P>hip</P></Q><S/></M>");
  VXMLElementRef root = doc.GetRootElement();
  VXMLElementRef found;
  // The thigh element lies inside the first S, out of reach of a search limited to direct
  // children.
  EXPECT_FALSE(root.FindChildByAttribute("S", "name", "thigh", found, false));
  ASSERT_TRUE(root.FindChildByAttribute("S", "name", "thigh", found, true));
  EXPECT_FALSE(found.HasAttribute("mass"));
  // An absent attribute reads as the empty text: the last S matches "".
  ASSERT_TRUE(root.FindChildByAttribute("S", "name", "", found, false));
  VXMLElementRef last;
  root.GetLastChild(last);
  EXPECT_TRUE(found.IsSameNode(last));

  EXPECT_TRUE(root.FindChildByText("P", "knee", found, false));
  EXPECT_FALSE(root.FindChildByText("P", "hip", found, false));
  ASSERT_TRUE(root.FindChildByText("P", "hip", found, true));
  VXMLElementRef parent;
  // Q as the parent shows that the nested P was found, not the direct child with the text "knee".
  ASSERT_TRUE(found.GetParent(parent));
  EXPECT_EQ(parent.GetName(), "Q");
}

TEST_F(VXMLElementRefTest, GetChildrenSkipsTextAndExceptKeepsIt) {
  VXMLDocumentRef doc = Parse("<A>\n <B/>\n <!-- note -->\n <C/>\n</A>");
  VXMLElementRef a = doc.GetRootElement();
  // The list starts with three entries so that leftovers would show: results replace the content
  // and are not added to it.
  std::vector<VXMLElementRef> list(3);
  EXPECT_EQ(a.GetChildren(list), 3u);
  EXPECT_EQ(list[0].GetName(), "B");
  EXPECT_EQ(list[1].GetName(), "#comment");
  EXPECT_EQ(list[2].GetName(), "C");
  // Only the given name is left out, so text nodes count here although GetChildren skips them.
  EXPECT_EQ(a.GetChildrenExcept("B", list), 6u);  // four text nodes, the comment and C
  EXPECT_EQ(a.GetChildrenNamed("C", list), 1u);
  std::vector<VXMLElementConstRef> read_only(2);
  // Even an empty reference clears the list, so old entries cannot be taken for results.
  EXPECT_EQ(VXMLElementConstRef().GetChildren(read_only), 0u);
  EXPECT_TRUE(read_only.empty());
}

TEST_F(VXMLElementRefTest, GetAttribute_Codes) {
  VXMLDocumentRef doc = Parse("<A full=\"1.5\" empty=\"\"/>");
  VXMLElementRef a = doc.GetRootElement();
  std::string value = "keep";
  EXPECT_EQ(a.GetAttribute("missing", value), 2);
  EXPECT_EQ(value, "keep");
  // An empty attribute gives 0 and an absent one gives 2. The code is what tells them apart.
  EXPECT_EQ(a.GetAttribute("empty", value), 0);
  EXPECT_EQ(value, "");
  EXPECT_EQ(a.GetAttribute("full", value), 0);
  EXPECT_EQ(value, "1.5");
  EXPECT_EQ(VXMLElementRef().GetAttribute("full", value), 2);
  // A text node has no attributes.
  VXMLElementRef text;
  VXMLDocumentRef mixed = Parse("<A>t</A>");
  ASSERT_TRUE(mixed.GetRootElement().GetFirstChild(text));
  EXPECT_EQ(text.GetAttribute("full", value), 2);
  EXPECT_FALSE(text.SetAttribute("x", "1"));
}

TEST_F(VXMLElementRefTest, SetAndRemoveAttribute) {
  VXMLDocumentRef doc;
  VXMLElementRef root = doc.GetRootElement();
  EXPECT_TRUE(root.SetAttribute("name", "K\xC3\xB6rper"));
  std::string value;
  EXPECT_EQ(root.GetAttribute("name", value), 0);
  EXPECT_EQ(value, "K\xC3\xB6rper");
  // A blank is not allowed in an XML name, so the DOM refuses it and the call returns false
  // instead of throwing.
  EXPECT_FALSE(root.SetAttribute("bad name", "1"));
  root.RemoveAttribute("name");
  // Removing an attribute that was not set has no effect, so callers need not check for it first.
  root.RemoveAttribute("never");
  EXPECT_FALSE(root.HasAttribute("name"));
}

TEST_F(VXMLElementRefTest, GetText_OnlyTheFirstTextNode) {
  // The comment splits the content of T into two text nodes, and only the first is read. A CDATA
  // section is another kind of node and does not count as text.
  VXMLDocumentRef doc = Parse("<A><T>before<!--c-->after</T><E/><D><![CDATA[data]]></D></A>");
  VXMLElementRef root = doc.GetRootElement();
  VXMLElementRef t, e, d;
  ASSERT_TRUE(root.FindChild("T", t));
  ASSERT_TRUE(root.FindChild("E", e));
  ASSERT_TRUE(root.FindChild("D", d));
  std::string text;
  EXPECT_TRUE(t.GetText(text));
  EXPECT_EQ(text, "before");
  text = "keep";
  EXPECT_FALSE(e.GetText(text));
  EXPECT_EQ(text, "keep");
  EXPECT_FALSE(d.GetText(text));
}

TEST_F(VXMLElementRefTest, SetText_AppendsOnceThenReplaces) {
  VXMLDocumentRef doc;
  VXMLElementRef root = doc.GetRootElement();
  root.SetText("one");
  root.SetText("two");
  std::vector<VXMLElementRef> all;
  // No node has an empty name, so this lists all children, text nodes included. One entry shows
  // that the second SetText reused the node of the first.
  EXPECT_EQ(root.GetChildrenExcept("", all), 1u);
  std::string text;
  EXPECT_TRUE(root.GetText(text));
  EXPECT_EQ(text, "two");
  VXMLElementRef().SetText("nothing");  // an empty reference is left alone
}

TEST_F(VXMLElementRefTest, AppendPrependAndRemove) {
  VXMLDocumentRef doc;
  VXMLElementRef root = doc.GetRootElement();
  VXMLElementRef b = doc.CreateElement("B");
  VXMLElementRef a = doc.CreateElement("A");
  EXPECT_TRUE(root.AppendChild(b));
  EXPECT_TRUE(root.PrependChild(a));
  VXMLElementRef first, last;
  ASSERT_TRUE(root.GetFirstChild(first));
  ASSERT_TRUE(root.GetLastChild(last));
  EXPECT_TRUE(first.IsSameNode(a));
  EXPECT_TRUE(last.IsSameNode(b));

  VXMLElementRef lone = doc.CreateElement("Lone");
  // With no children there is no first child to insert before, so prepending has to work as a
  // plain append.
  EXPECT_TRUE(lone.PrependChild(doc.CreateElement("Only")));

  EXPECT_FALSE(root.RemoveChild(lone));  // not a child
  EXPECT_TRUE(root.RemoveChild(a));
  EXPECT_EQ(a.GetName(), "A");  // still valid
  EXPECT_FALSE(root.AppendChild(VXMLElementRef()));
  EXPECT_FALSE(VXMLElementRef().AppendChild(a));
  // The DOM refuses a child under a text node, and a node under itself.
  root.SetText("t");
  VXMLElementRef text;
  ASSERT_TRUE(root.FindChild("#text", text));
  EXPECT_FALSE(text.AppendChild(doc.CreateElement("X")));
  // Putting root under itself would close a loop in the tree, so both ways of inserting have to
  // refuse it.
  EXPECT_FALSE(root.AppendChild(root));
  EXPECT_FALSE(root.PrependChild(root));
  // A recursive search for a missing name walks the whole tree, and would not end if one of the
  // calls above had made a loop.
  EXPECT_FALSE(root.FindChild("never", text, true));  // the tree is still finite
  ASSERT_TRUE(root.GetParent(text));
  EXPECT_EQ(text.GetName(), "#document");
}

TEST_F(VXMLElementRefTest, CloneStaysInItsDocumentUninserted) {
  VXMLDocumentRef doc = Parse("<A><B k=\"v\"><C/></B></A>");
  VXMLElementRef b;
  ASSERT_TRUE(doc.GetRootElement().FindChild("B", b));
  VXMLElementRef deep = b.Clone(true);
  VXMLElementRef shallow = b.Clone(false);
  EXPECT_TRUE(deep.IsEqualNode(b));
  EXPECT_FALSE(deep.IsSameNode(b));
  // The shallow copy lacks the child C, which is enough to make it unequal.
  EXPECT_FALSE(shallow.IsEqualNode(b));
  VXMLElementRef parent;
  EXPECT_FALSE(deep.GetParent(parent));
  // The copy belongs to the same document, so it can be inserted directly, without ImportElement.
  EXPECT_TRUE(doc.GetRootElement().AppendChild(deep));
  EXPECT_TRUE(VXMLElementRef().Clone(true).IsEmpty());
}

TEST_F(VXMLElementRefTest, IsSameNode) {
  VXMLDocumentRef doc;
  EXPECT_TRUE(VXMLElementRef().IsSameNode(VXMLElementRef()));
  EXPECT_FALSE(VXMLElementRef().IsSameNode(doc.GetRootElement()));
  EXPECT_FALSE(doc.GetRootElement().IsSameNode(VXMLElementRef()));
  // Each call makes a new reference, so equality rests on the node and not on the reference
  // object.
  EXPECT_TRUE(doc.GetRootElement().IsSameNode(doc.GetRootElement()));
}

TEST_F(VXMLElementRefTest, ParentOfTheDocumentElementIsTheDocumentNode) {
  VXMLDocumentRef doc;
  VXMLElementRef node;
  ASSERT_TRUE(doc.GetRootElement().GetParent(node));
  EXPECT_EQ(node.GetName(), "#document");
  // The output starts as a real element, so that finding it empty below shows that a failed
  // GetParent clears it.
  VXMLElementRef above = doc.GetRootElement();
  EXPECT_FALSE(node.GetParent(above));
  EXPECT_TRUE(above.IsEmpty());
  node.SetText("ignored");  // the document node takes no text and nothing breaks
  EXPECT_FALSE(VXMLElementRef().GetParent(above));
}

}  // namespace
