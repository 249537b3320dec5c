/*
 * Loads XML through a reader, from a file name or a stream, and checks three things: the result
 * code, the text written by the error handler, and the document handed back. Both fixtures pair a
 * string stream with a handler that writes into it, so a test sees what was reported by reading
 * text_. The handler has to be attached with SetErrorHandler before the load or the report whose
 * text is compared. The first group covers result codes, encodings, summaries, validation and
 * grammars; the second covers external entities and the limit on entity expansion.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/ArrayIndexOutOfBoundsException.hpp>

#include "foundation/VParseErrorHandler.h"
#include "foundation/VXMLDocumentReader.h"
#include "foundation/VXMLString.h"
#include "foundation/tests/XmlTestSupport.h"

namespace {

class VXMLDocumentReaderTest : public XmlTest {
 protected:
  std::ostringstream text_;
  // The handler is built over text_, so text_ has to be declared first: members are constructed in
  // declaration order and destroyed in reverse.
  VParseErrorHandler handler_{text_};
};

TEST_F(VXMLDocumentReaderTest, Load_EmptyNameGives1WithText) {
  VXMLDocumentReader reader;
  reader.SetErrorHandler(&handler_);
  VXMLDocumentRef doc;
  EXPECT_EQ(reader.Load(std::string(), doc), 1);
  EXPECT_EQ(text_.str(), "Invalid file name");
  EXPECT_EQ(doc.GetRootElement().GetName(), "Root");  // out untouched
}

TEST_F(VXMLDocumentReaderTest, Load_MissingFileGives2NamingIt) {
  VXMLDocumentReader reader;
  reader.SetErrorHandler(&handler_);
  VXMLDocumentRef doc;
  // Only the path is formed here. Nothing is written under it, so the load has no file to open.
  const std::string name = home().file("absent.qsk");
  EXPECT_EQ(reader.Load(name, doc), 2);
  EXPECT_EQ(text_.str(), "Unable to find file " + name);
  // A folder is no file either.
  EXPECT_EQ(reader.Load(home().path(), doc), 2);
}

TEST_F(VXMLDocumentReaderTest, Load_WellFormedFileReplacesTheDocument) {
  const std::string name =
      home().write_file("model.qsk", "<?xml version=\"1.0\"?>\n<Model name=\"M\"><Seg/></Model>\n");
  VXMLDocumentReader reader;
  reader.SetErrorHandler(&handler_);
  VXMLDocumentRef doc;
  // This baseline gives the count after the load its meaning: a load that kept the old document
  // beside the new one would give 2.
  ASSERT_EQ(VXMLLiveDocumentCount(), 1u);
  EXPECT_EQ(reader.Load(name, doc), 0);
  EXPECT_EQ(doc.GetRootElement().GetName(), "Model");
  // The "Root" document the default constructor made is gone.
  EXPECT_EQ(VXMLLiveDocumentCount(), 1u);
  // ReportSummary can write a line of its own to the same stream, so the silence of the load is
  // checked before it is called.
  EXPECT_EQ(text_.str(), "");
  EXPECT_TRUE(reader.ReportSummary());
}

TEST_F(VXMLDocumentReaderTest, Load_MalformedGives6WithLineAndColumnAndStillADocument) {
  const std::string name = home().write_file("bad.qsk", "<Model>\n  <Seg>\n</Model>\n");
  VXMLDocumentReader reader;
  reader.SetErrorHandler(&handler_);
  VXMLDocumentRef doc;
  EXPECT_EQ(reader.Load(name, doc), 6);
  EXPECT_EQ(handler_.GetErrorCount(), 1u);
  EXPECT_NE(text_.str().find("Fatal Error at line 3, column "), std::string::npos) << text_.str();
  // The elements read before the error are kept, so HasDocument says nothing about success.
  // Callers have to look at the result code.
  ASSERT_TRUE(doc.HasDocument());
  EXPECT_EQ(doc.GetRootElement().GetName(), "Model");
}

TEST_F(VXMLDocumentReaderTest, Load_MalformedWithoutHandlerGivesTheSameResultSilently) {
  std::istringstream in("<Model><Seg></Model>");
  VXMLDocumentReader reader;
  VXMLDocumentRef doc;
  EXPECT_EQ(reader.Load(in, doc), 6);
  EXPECT_TRUE(doc.HasDocument());
  // Without a handler there are no counts to judge by, so the summary is true even after a load
  // that gave 6.
  EXPECT_TRUE(reader.ReportSummary());
}

TEST_F(VXMLDocumentReaderTest, Load_StreamNotGoodGives2) {
  std::istringstream in("<a/>");
  // The end-of-file bit makes good() false although all four characters are still unread. The load
  // is refused on the state of the stream, not on its content.
  in.setstate(std::ios::eofbit);
  VXMLDocumentReader reader;
  reader.SetErrorHandler(&handler_);
  VXMLDocumentRef doc;
  EXPECT_EQ(reader.Load(in, doc), 2);
  EXPECT_EQ(text_.str(), "Error reading from input XML file\n");
}

TEST_F(VXMLDocumentReaderTest, Load_ErrorCountsStartAgainForEachLoad) {
  VXMLDocumentReader reader;
  reader.SetErrorHandler(&handler_);
  VXMLDocumentRef doc;
  std::istringstream bad("<a><b></a>");
  EXPECT_EQ(reader.Load(bad, doc), 6);
  std::istringstream good("<a><b/></a>");
  EXPECT_EQ(reader.Load(good, doc), 0);
  // Both loads share one handler. The error counted for the bad text would still be here if the
  // second load did not start from zero.
  EXPECT_EQ(handler_.GetErrorCount(), 0u);
}

TEST_F(VXMLDocumentReaderTest, Load_KeepsNonAsciiTextAndHonoursTheDeclaredEncoding) {
  VXMLDocumentReader reader;
  VXMLDocumentRef doc;
  // "Müller" in Windows-1252 bytes, declared as such.
  std::istringstream latin("<?xml version=\"1.0\" encoding=\"windows-1252\"?><s n=\"M\xFCller\"/>");
  ASSERT_EQ(reader.Load(latin, doc), 0);
  std::string value;
  EXPECT_EQ(doc.GetRootElement().GetAttribute("n", value), 0);
  // The single byte FC turns into the two UTF-8 bytes C3 BC: values come back as UTF-8, not in the
  // encoding of the input.
  EXPECT_EQ(value, "M\xC3\xBCller");
}

TEST_F(VXMLDocumentReaderTest, ReportSummary_NamesCountsInSingularOrPlural) {
  VXMLDocumentReader reader;
  reader.SetErrorHandler(&handler_);
  // An exception made by hand lets the handler be called directly, so the counts are set exactly
  // and without a parse.
  const xercesc::SAXParseException e(VXMLString("m").GetXMLCh(), nullptr, nullptr, 1, 1);
  handler_.error(e);
  handler_.warning(e);
  handler_.warning(e);
  // Emptying the stream drops what the handler wrote for the three calls but leaves its counts
  // alone, so only the summary line is compared.
  text_.str("");
  EXPECT_FALSE(reader.ReportSummary());
  EXPECT_EQ(text_.str(), "Finished reading XML document: 1 error, 2 warnings\n");

  // The reset has to clear warnings as well as errors. The two earlier warnings plus the next one
  // would otherwise give 3 instead of 1.
  handler_.resetErrors();
  handler_.warning(e);
  text_.str("");
  EXPECT_TRUE(reader.ReportSummary());
  EXPECT_EQ(text_.str(), "Finished reading XML document: 0 errors, 1 warning\n");
}

TEST_F(VXMLDocumentReaderTest, ReportSummaryAndMessage_WithoutHandlerSayNothing) {
  VXMLDocumentReader reader;
  // A message sent while no handler is attached is dropped, not held back: after the handler is
  // set, the stream gets "seen" alone.
  reader.ReportMessage("lost");
  EXPECT_TRUE(reader.ReportSummary());
  reader.SetErrorHandler(&handler_);
  reader.ReportMessage("seen");
  EXPECT_EQ(text_.str(), "seen");
}

TEST_F(VXMLDocumentReaderTest, ReportDOMException_PrintsCodeAndMessage) {
  handler_.ReportDOMException(xercesc::DOMException(5));
  const std::string text = text_.str();
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test. The wording after it comes from the parser library and is left open.
  EXPECT_EQ(text.rfind("A DOM exception (code 5) occured during parsing:\n   Message: ", 0), 0u)
      << text;
  EXPECT_EQ(text.back(), '\n');
}

TEST_F(VXMLDocumentReaderTest, ReportXMLException_PrintsCodeFileLineAndMessage) {
  // File and line are those passed to the exception, so the report names the place of the throw
  // and not a position in an XML text.
  const xercesc::ArrayIndexOutOfBoundsException e("Thrower.cpp", 42,
                                                  xercesc::XMLExcepts::Array_BadIndex);
  handler_.ReportXMLException(e);
  // The code is taken from the library's own enumeration, so the expected text follows its
  // numbering.
  const std::string expected_head = "An XML exception (code " +
                                    std::to_string(int(xercesc::XMLExcepts::Array_BadIndex)) +
                                    ") at file \"Thrower.cpp\", line 42\n   Message: ";
  EXPECT_EQ(text_.str().rfind(expected_head, 0), 0u) << text_.str();
}

TEST_F(VXMLDocumentReaderTest, SetValidation_Mode1And2ValidateOthersDoNot) {
  // An element the DTD does not declare is a validation error only while validating.
  const std::string text = "<?xml version=\"1.0\"?><!DOCTYPE a [<!ELEMENT a EMPTY>]><a><b/></a>";
  for (int mode : {0, 1, 2, 3}) {
    // A new reader for each mode keeps one setting from reaching the next round.
    VXMLDocumentReader reader;
    reader.SetValidation(mode);
    std::istringstream in(text);
    VXMLDocumentRef doc;
    // The text is well formed, so modes 0 and 3 accept it. A validation error gives the same 6 as
    // a malformed text, here without a handler.
    EXPECT_EQ(reader.Load(in, doc), (mode == 1 || mode == 2) ? 6 : 0) << "mode " << mode;
  }
}

TEST_F(VXMLDocumentReaderTest, LoadGrammar_ResultCodes) {
  VXMLDocumentReader reader;
  reader.SetErrorHandler(&handler_);
  EXPECT_EQ(reader.LoadGrammar(std::string()), 1);
  EXPECT_EQ(reader.LoadGrammar(home().file("absent.xsd")), 2);
  // Unlike Load, a grammar that cannot be found is told by the result code alone, and the attached
  // handler gets no text.
  EXPECT_EQ(text_.str(), "");
  const std::string xsd =
      home().write_file("m.xsd",
                        "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
                        "<xs:element name=\"a\" type=\"xs:string\"/></xs:schema>");
  reader.SetValidation(1);
  EXPECT_EQ(reader.LoadGrammar(xsd), 0);
}

}  // namespace

namespace {

class VXMLDocumentReaderResourceTest : public XmlTest {
 protected:
  // The reader is gone when this returns, while the caller goes on using doc. The document must
  // therefore not depend on the reader that filled it.
  int Load(const std::string& text, VXMLDocumentRef& doc) {
    std::istringstream in(text);
    VXMLDocumentReader reader;
    reader.SetErrorHandler(&handler_);
    return reader.Load(in, doc);
  }
  std::ostringstream text_;
  VParseErrorHandler handler_{text_};
};

TEST_F(VXMLDocumentReaderResourceTest, RemoteEntitiesAreNotFetched) {
  VXMLDocumentRef doc;
  // Leaving out an external resource is reported but is not an error, so the result stays 0.
  EXPECT_EQ(Load("<!DOCTYPE m [<!ENTITY e SYSTEM \"http://127.0.0.1:9/e.txt\">]><m>&e;</m>", doc),
            0)
      << text_.str();
  EXPECT_EQ(text_.str(), "External resource not loaded: http://127.0.0.1:9/e.txt\n");
  VXMLElementRef reference;
  // The reference stays in the tree as a node named after the entity. It has no text below it, so
  // GetText finds nothing.
  ASSERT_TRUE(doc.GetRootElement().FindChild("e", reference));
  std::string text = "unchanged";
  EXPECT_FALSE(reference.GetText(text));
  // (External DTD subsets go the same way; the parser library keeps a few bytes of every
  // document that has one, so they are left out of the leak-checked tests.)
}

TEST_F(VXMLDocumentReaderResourceTest, LocalEntitiesStillResolve) {
  const std::string path = home().write_file("name.txt", "pelvis");
  VXMLDocumentRef doc;
  // A plain path and a file URL have to lead to the same file. Each round loads into the same doc
  // and so replaces the document of the round before.
  for (const std::string& id : {path, "file://" + path}) {
    ASSERT_EQ(Load("<!DOCTYPE m [<!ENTITY e SYSTEM \"" + id + "\">]><m>&e;</m>", doc), 0)
        << text_.str();
    // The parser keeps entity references as nodes, with the entity's text below them.
    VXMLElementRef reference;
    ASSERT_TRUE(doc.GetRootElement().FindChild("e", reference));
    std::string text;
    EXPECT_TRUE(reference.GetText(text));
    EXPECT_EQ(text, "pelvis");
  }
}

TEST_F(VXMLDocumentReaderResourceTest, EntityExpansionIsLimited) {
  // Each level names the one below ten times: &a3; expands 1110 references.
  std::string dtd = "<!ENTITY a0 \"x\">";
  // Level i is built from ten references to level i - 1. In the end &a3; opens 10 references to
  // a2, 100 to a1 and 1000 to a0, which makes the 1110.
  for (int i = 1; i <= 3; ++i) {
    std::string refs;
    for (int j = 0; j < 10; ++j) refs += "&a" + std::to_string(i - 1) + ";";
    dtd += "<!ENTITY a" + std::to_string(i) + " \"" + refs + "\">";
  }
  const std::string text = "<!DOCTYPE m [" + dtd + "]><m>&a3;</m>";
  VXMLDocumentRef doc;
  EXPECT_EQ(Load(text, doc), 0) << text_.str();  // well within the usual limit
  // The Load helper makes its own reader and offers no way to set a limit, so the second load is
  // spelled out.
  std::istringstream in(text);
  VXMLDocumentReader reader;
  reader.SetErrorHandler(&handler_);
  // 1110 references exceed 1000, so the text that loaded before now fails with the code of a
  // malformed one. The limit has to be set before the load.
  reader.SetEntityExpansionLimit(1000);
  EXPECT_EQ(reader.Load(in, doc), 6);
  EXPECT_EQ(handler_.GetErrorCount(), 1u);
}

}  // namespace
