/*
 * Checks that the parser gives the same events however its input is cut, and that it keeps lines
 * that are not event stream fields.
 */
#include "ai/event_stream_parser.h"

#include <gtest/gtest.h>

#include <vector>

namespace lectorin {
namespace {

std::vector<std::string> parse_in_chunks(const std::string& stream, size_t chunk) {
  std::vector<std::string> events;
  EventStreamParser parser([&](const std::string& data) { events.push_back(data); });
  // substr shortens the last chunk to what is left of the stream.
  for (size_t at = 0; at < stream.size(); at += chunk) parser.feed(std::string_view(stream).substr(at, chunk));
  parser.finish();
  return events;
}

TEST(EventStreamParser, SameEventsWhateverTheChunking) {
  const std::string stream =
      "data: {\"a\":\"汉字\"}\n\n"
      ": keep-alive comment\r\n\r\n"
      "event: message\r\ndata: line one\r\ndata: line two\r\n\r\n"
      "data:no-space\n\n"
      "data: [DONE]\n\n"
      "data: no blank line at the end";
  const std::vector<std::string> expected = {"{\"a\":\"汉字\"}", "line one\nline two", "no-space", "[DONE]",
                                             "no blank line at the end"};
  // Size 1 splits each \r\n pair and each Chinese character between calls; 1000 exceeds the
  // stream, so everything comes in one call.
  for (size_t chunk : {1, 2, 3, 7, 1000}) EXPECT_EQ(parse_in_chunks(stream, chunk), expected) << "chunk " << chunk;
}

TEST(EventStreamParser, KeepsStrayTextForErrorReports) {
  EventStreamParser parser([](const std::string&) {});
  // With no colon the whole line is taken as an unknown field name, and so it is kept with its
  // line break.
  parser.feed("<html>oops</html>\n");
  parser.finish();
  EXPECT_EQ(parser.stray_text(), "<html>oops</html>\n");
}

}  // namespace
}  // namespace lectorin
