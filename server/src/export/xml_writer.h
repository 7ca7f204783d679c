#pragma once
// XML written through libxml2's text writer, which closes every element and
// escapes every text and attribute; what XML cannot hold is dropped first.
#include <string>
#include <string_view>

struct _xmlBuffer;
struct _xmlTextWriter;

namespace lectorin {

class XmlWriter {
 public:
  // Begins a document with its XML declaration (standalone="yes" when asked,
  // as Word's own parts have it).
  explicit XmlWriter(bool standalone = false);
  ~XmlWriter();
  XmlWriter(const XmlWriter&) = delete;
  XmlWriter& operator=(const XmlWriter&) = delete;

  XmlWriter& html_doctype();  // <!DOCTYPE html>
  XmlWriter& start(const char* name);
  XmlWriter& attribute(const char* name, std::string_view value);
  XmlWriter& text(std::string_view text);
  XmlWriter& end();
  // <name>text</name>
  XmlWriter& element(const char* name, std::string_view text);
  // <name attribute="value"/>
  XmlWriter& empty(const char* name, const char* attribute = nullptr, std::string_view value = {});

  // Closes what is open and returns the document.
  std::string finish();

 private:
  void check(int result, const char* what);

  _xmlBuffer* buffer_;
  _xmlTextWriter* writer_;
};

}  // namespace lectorin
