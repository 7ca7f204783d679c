/*
 * Builds an EPUB book in memory and returns the archive's bytes. write_epub filters the document
 * for XML, derives its language and page list from the filtered copy, and passes these to
 * functions that each render one file of the book. The page list ties the files together: its ids
 * and file names reappear in the manifest, the spine, the table of contents and the archive's
 * entry names. The XHTML files share the frame made by xhtml(), which calls back for the body.
 */
#include "export/epub_export.h"

#include <functional>

#include "export/export_text.h"
#include "export/xml_writer.h"
#include "export/zip_archive.h"

namespace lectorin {
namespace {

constexpr const char* kXhtml = "http://www.w3.org/1999/xhtml";
constexpr const char* kOps = "http://www.idpf.org/2007/ops";

// One XHTML file of the book.
struct Page {
  // Unique within the book: the manifest declares it and the spine refers to it.
  std::string id;
  // Relative to EPUB/, where the package document, the navigation and the style sheet also lie, so
  // it serves as a link from each of them.
  std::string file;
  std::string title;
  // Borrowed from the document's chapters or attachments, so that document must outlive the page
  // and its vectors must not change meanwhile.
  const ExportedSection* section;  // nullptr for the title page
  const char* kind;                // its epub:type
};

std::string container() {
  XmlWriter x;
  x.start("container")
      .attribute("version", "1.0")
      .attribute("xmlns", "urn:oasis:names:tc:opendocument:xmlns:container");
  // The path counts from the root of the archive and must equal the entry name write_epub gives
  // the package document.
  x.start("rootfiles").start("rootfile").attribute("full-path", "EPUB/package.opf");
  x.attribute("media-type", "application/oebps-package+xml").end().end();
  return x.finish();
}

// The class names here must match those written by title_page and section_page.
std::string style_sheet(const std::string& language) {
  // In a Chinese book 2em is the width of two characters, the customary paragraph indent.
  std::string indent = language == "en" ? "1.5em" : "2em";
  return "body { margin: 0 5%; line-height: 1.8; }\n"
         "h1 { text-align: center; font-size: 1.4em; margin: 2em 0 1.5em; }\n"
         "p { margin: 0; text-indent: " +
         indent +
         "; text-align: justify; }\n"
         "p.own-indent { text-indent: 0; }\n"
         ".title-page h1 { margin-top: 30%; font-size: 2em; }\n"
         ".title-page p { text-align: center; text-indent: 0; }\n";
}

void lang_attributes(XmlWriter& x, const std::string& language) {
  // Both are written because HTML processing looks at lang and XML processing at xml:lang.
  x.attribute("lang", language).attribute("xml:lang", language);
}

// A line as text, its Chinese stretches marked as Chinese in a book that is not.
void marked_text(XmlWriter& x, std::string_view line, const std::string& language) {
  // A Chinese book gets each line whole; its English stretches are not marked.
  if (language == "zh-CN") {
    x.text(line);
    return;
  }
  // In an English book "Mr. 林 lit the lamp" gives "Mr. ", a span holding "林 ", and "lit the lamp":
  // the space after the character stays inside the span.
  for (const ScriptRun& run : script_runs(line)) {
    if (!run.chinese) {
      x.text(run.text);
      continue;
    }
    x.start("span");
    lang_attributes(x, "zh-CN");
    x.text(run.text).end();
  }
}

// The callback must close every element it opens. The end() calls after it close by position, so
// one left open would shift them and leave body or html unclosed.
std::string xhtml(const std::string& language, const std::string& title, const std::function<void(XmlWriter&)>& body) {
  XmlWriter x;
  x.html_doctype();
  x.start("html").attribute("xmlns", kXhtml).attribute("xmlns:epub", kOps);
  lang_attributes(x, language);
  x.start("head");
  x.start("meta").attribute("charset", "utf-8").end();
  x.element("title", title);
  x.start("link").attribute("rel", "stylesheet").attribute("type", "text/css").attribute("href", "style.css").end();
  x.end();
  x.start("body");
  body(x);
  x.end();
  x.end();
  return x.finish();
}

std::string title_page(const ExportedDocument& document, const std::string& language) {
  return xhtml(language, document.title, [&](XmlWriter& x) {
    x.start("section").attribute("class", "title-page").attribute("epub:type", "titlepage");
    x.start("h1");
    marked_text(x, document.title, language);
    x.end();
    if (!document.author.empty()) {
      x.start("p");
      marked_text(x, document.author, language);
      x.end();
    }
    x.end();
  });
}

// Needs a page with a section; write_epub skips the title page before calling this.
std::string section_page(const Page& page, const std::string& language) {
  return xhtml(language, page.title, [&](XmlWriter& x) {
    x.start("section").attribute("epub:type", page.kind);
    x.start("h1");
    marked_text(x, page.title, language);
    x.end();
    for (const std::string& text : page.section->texts) {
      // The lines are views into `text`. Blank ones are already gone, so a text of only white
      // space adds no paragraph.
      for (std::string_view line : text_lines(text)) {
        x.start("p");
        // Without the class, typed ideographic spaces would add to the style sheet's first-line
        // indent.
        if (starts_indented(line)) x.attribute("class", "own-indent");
        marked_text(x, line, language);
        x.end();
      }
    }
    x.end();
  });
}

std::string navigation(const std::vector<Page>& pages, const std::string& language) {
  std::string heading = language == "en" ? "Contents" : "目录";
  return xhtml(language, heading, [&](XmlWriter& x) {
    x.start("nav").attribute("epub:type", "toc").attribute("id", "toc");
    x.element("h1", heading);
    x.start("ol");
    for (const Page& page : pages) {
      // The title page has no section and gets no entry in the table of contents.
      if (!page.section) continue;
      x.start("li").start("a").attribute("href", page.file);
      marked_text(x, page.title, language);
      x.end().end();
    }
    x.end();
    x.end();
  });
}

std::string package(const ExportedDocument& document, const std::vector<Page>& pages, const std::string& language) {
  XmlWriter x;
  x.start("package").attribute("xmlns", "http://www.idpf.org/2007/opf").attribute("version", "3.0");
  // Must name the id of the dc:identifier element below, which holds the book's identifier.
  x.attribute("unique-identifier", "book-id").attribute("xml:lang", language);
  x.start("metadata").attribute("xmlns:dc", "http://purl.org/dc/elements/1.1/");
  x.start("dc:identifier").attribute("id", "book-id").text("urn:lectorin:document:" + document.id).end();
  x.element("dc:title", document.title);
  x.element("dc:language", language);
  if (!document.author.empty()) x.element("dc:creator", document.author);
  x.start("meta").attribute("property", "dcterms:modified").text(whole_seconds(document.time_updated)).end();
  x.end();

  x.start("manifest");
  // The navigation and the style sheet are not in `pages`, so they are listed by hand here and
  // stay out of the spine. The "nav" property is how a reading system finds the table of contents.
  x.start("item").attribute("id", "nav").attribute("href", "nav.xhtml");
  x.attribute("media-type", "application/xhtml+xml").attribute("properties", "nav").end();
  x.start("item").attribute("id", "style").attribute("href", "style.css").attribute("media-type", "text/css").end();
  for (const Page& page : pages) {
    x.start("item").attribute("id", page.id).attribute("href", page.file);
    x.attribute("media-type", "application/xhtml+xml").end();
  }
  x.end();

  x.start("spine");
  // The order of `pages` is the reading order: title page, chapters, attachments.
  for (const Page& page : pages) x.start("itemref").attribute("idref", page.id).end();
  x.end();
  return x.finish();
}

std::vector<Page> pages_of(const ExportedDocument& document) {
  std::vector<Page> pages{{"title-page", "title.xhtml", document.title, nullptr, "titlepage"}};
  auto add = [&](const std::vector<ExportedSection>& sections, const std::string& name, const char* kind) {
    for (size_t i = 0; i < sections.size(); ++i) {
      // Numbers start at 1 for each kind: the first chapter is "chapter-1" in chapter-1.xhtml, the
      // first attachment "attachment-1". The differing prefixes keep the ids apart.
      std::string id = name + "-" + std::to_string(i + 1);
      // Every page and table of contents entry needs a title to show.
      std::string title = sections[i].title.empty() ? document.untitled_section : sections[i].title;
      pages.push_back({id, id + ".xhtml", title, &sections[i], kind});
    }
  };
  add(document.chapters, "chapter", "chapter");
  add(document.attachments, "attachment", "appendix");
  return pages;
}

}  // namespace

std::string write_epub(const ExportedDocument& unsafe) {
  // Filtering comes first so that language and titles are judged by what is left. The copy needs a
  // name of its own because `pages` points into it until the last section is written.
  ExportedDocument document = xml_safe_document(unsafe);
  std::string language = document_language(document);
  std::vector<Page> pages = pages_of(document);
  // The archive gets its time from the document, not from the clock; a time that cannot be read
  // becomes 0.
  ZipArchive zip(epoch_seconds(document.time_updated));
  // Reading systems recognise the book by this first entry, stored as it is.
  zip.add("mimetype", "application/epub+zip", ZipArchive::Method::Store);
  zip.add("META-INF/container.xml", container());
  zip.add("EPUB/package.opf", package(document, pages, language));
  zip.add("EPUB/nav.xhtml", navigation(pages, language));
  zip.add("EPUB/style.css", style_sheet(language));
  zip.add("EPUB/title.xhtml", title_page(document, language));
  for (const Page& page : pages) {
    // The title page, the one without a section, was added above.
    if (page.section) zip.add("EPUB/" + page.file, section_page(page, language));
  }
  return zip.finish();
}

}  // namespace lectorin
