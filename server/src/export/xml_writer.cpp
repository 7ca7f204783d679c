/*
 * Builds an XML document in memory with libxml2's text writer. The constructor writes the
 * declaration, chained calls add elements, attributes and text, and finish() closes the document
 * and returns its bytes. Attributes must come right after start(), before text or a child element,
 * while the start tag is still open. Negative results from libxml2 become exceptions in check().
 * Nothing can be written after finish(), which frees the writer.
 */
#include "export/xml_writer.h"

#include <libxml/parser.h>
#include <libxml/xmlwriter.h>

#include <stdexcept>

#include "export/export_text.h"

namespace lectorin {
namespace {

const xmlChar* chars(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

// libxml2 must be set up once before threads use it.
void init_libxml_once() {
  // A local static is initialised once even when several threads arrive together; the others wait
  // until it is done.
  static const bool ready = [] {
    xmlInitParser();
    return true;
  }();
  (void)ready;
}

}  // namespace

XmlWriter::XmlWriter(bool standalone) {
  init_libxml_once();
  buffer_ = xmlBufferCreate();
  if (!buffer_) throw std::runtime_error("xml: no memory for the buffer");
  writer_ = xmlNewTextWriterMemory(buffer_, 0);
  if (!writer_) {
    // The destructor does not run when a constructor throws, so the buffer is released here.
    xmlBufferFree(buffer_);
    throw std::runtime_error("xml: cannot create the writer");
  }
  check(xmlTextWriterStartDocument(writer_, "1.0", "UTF-8", standalone ? "yes" : nullptr), "declaration");
}

XmlWriter::~XmlWriter() {
  // The writer goes before the buffer because freeing it may still flush into the buffer. After
  // finish() it is already null.
  if (writer_) xmlFreeTextWriter(writer_);
  xmlBufferFree(buffer_);
}

void XmlWriter::check(int result, const char* what) {
  if (result < 0) throw std::runtime_error(std::string("xml: cannot write the ") + what);
}

XmlWriter& XmlWriter::html_doctype() {
  check(xmlTextWriterWriteDTD(writer_, chars("html"), nullptr, nullptr, nullptr), "doctype");
  return *this;
}

XmlWriter& XmlWriter::start(const char* name) {
  check(xmlTextWriterStartElement(writer_, chars(name)), "element");
  return *this;
}

XmlWriter& XmlWriter::attribute(const char* name, std::string_view value) {
  std::string safe = xml_safe(value);
  check(xmlTextWriterWriteAttribute(writer_, chars(name), chars(safe.c_str())), "attribute");
  return *this;
}

XmlWriter& XmlWriter::text(std::string_view text) {
  std::string safe = xml_safe(text);
  // Tested after cleaning, so text made only of dropped characters counts as empty too. Skipping
  // the call leaves the start tag open, and end() can still write <name/>.
  if (!safe.empty()) check(xmlTextWriterWriteString(writer_, chars(safe.c_str())), "text");
  return *this;
}

XmlWriter& XmlWriter::end() {
  check(xmlTextWriterEndElement(writer_), "end of an element");
  return *this;
}

XmlWriter& XmlWriter::element(const char* name, std::string_view content) { return start(name).text(content).end(); }

XmlWriter& XmlWriter::empty(const char* name, const char* attribute_name, std::string_view value) {
  start(name);
  if (attribute_name) attribute(attribute_name, value);
  return end();
}

std::string XmlWriter::finish() {
  check(xmlTextWriterEndDocument(writer_), "end of the document");
  xmlFreeTextWriter(writer_);  // flushes into the buffer
  // Keeps the destructor from freeing the writer a second time.
  writer_ = nullptr;
  return std::string(reinterpret_cast<const char*>(xmlBufferContent(buffer_)),
                     static_cast<size_t>(xmlBufferLength(buffer_)));
}

}  // namespace lectorin
