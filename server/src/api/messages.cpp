/*
 * Turns message keys and their arguments into sentences for a reader, in Chinese or English. One
 * table holds both wordings of a key side by side; message_text looks the key up, takes the half
 * for the language and copies it while filling the numbered places. pick_language works apart from
 * the table and settles, from two header values, which language to pass in. The table does not
 * change once it is built, and neither function keeps anything between calls.
 */
#include "api/messages.h"

#include <map>
#include <utility>

namespace lectorin {
namespace {

using Texts = std::pair<const char*, const char*>;  // Chinese, English

// A function-local static, so it is built on the first call and no other static initializer can
// meet it half built; threads that race for that call wait for one construction. Keys must be
// unique: of two equal keys the map keeps one and drops the other without an error.
const std::map<std::string, Texts>& table() {
  // Each entry is {key, {Chinese, English}}, and message_text relies on that order. Both wordings
  // share one argument list, so a number means the same argument in each even where the sentences
  // run differently: ai.proxyFailed names the proxy, {0}, first in Chinese but the service, {1},
  // first in English. Renumbering a place means changing both wordings and the code that supplies
  // the arguments. Keys under "notFound." and "wrongDocument." are joined from a prefix and a word
  // by not_found and wrong_document, so a search for the whole key can miss its users.
  static const std::map<std::string, Texts> texts = {
      {"request.malformedJson", {"请求内容不是有效的 JSON", "The request body is not valid JSON"}},
      {"request.tooDeep", {"请求内容嵌套过深", "The request body is nested too deeply"}},
      {"request.notObject", {"请求内容必须是 JSON 对象", "The request body must be a JSON object"}},
      {"request.tooLarge", {"请求内容过大", "The request body is too large"}},
      {"request.forbidden", {"拒绝访问：请求不是来自本机应用", "Forbidden: the request did not come from this app"}},
      {"request.contentType", {"请求必须使用 application/json", "Requests must use application/json"}},
      {"request.notFound", {"找不到该地址", "Not found"}},
      {"request.server", {"服务器内部错误", "Internal server error"}},
      {"action.unknown", {"未知操作：{0}", "Unknown action: {0}"}},
      {"field.missing", {"缺少字段：{0}", "Missing field: {0}"}},
      {"field.type", {"字段 {0} 必须是{1}", "Field {0} must be {1}"}},
      {"field.empty", {"字段 {0} 不能为空", "Field {0} must not be empty"}},
      {"field.tooLong", {"{0} 过长：最多 {1} 个字符", "{0} is too long: at most {1} characters"}},
      {"field.badValue", {"字段 {0} 的值无效：{1}", "Invalid value for {0}: {1}"}},
      {"order.mismatch", {"顺序必须恰好列出每一项一次", "The order must list every item exactly once"}},
      {"notFound.document", {"找不到文档：{0}", "Document not found: {0}"}},
      {"notFound.chapter", {"找不到章节：{0}", "Chapter not found: {0}"}},
      {"notFound.paragraph", {"找不到段落：{0}", "Paragraph not found: {0}"}},
      {"notFound.draft", {"找不到版本：{0}", "Version not found: {0}"}},
      {"notFound.attachment", {"找不到附件：{0}", "Attachment not found: {0}"}},
      {"notFound.template", {"找不到模板：{0}", "Template not found: {0}"}},
      {"notFound.conversation", {"找不到对话：{0}", "Conversation not found: {0}"}},
      {"notFound.turn", {"找不到对话轮次：{0}", "Turn not found: {0}"}},
      {"wrongDocument.chapter", {"章节 {0} 不属于该文档", "Chapter {0} belongs to another document"}},
      {"wrongDocument.paragraph", {"段落 {0} 不属于该章节", "Paragraph {0} belongs to another chapter"}},
      {"wrongDocument.draft",
       {"版本 {0} 不属于该段落或附件", "Version {0} belongs to another paragraph or attachment"}},
      {"wrongDocument.conversation", {"对话 {0} 不属于该文档", "Conversation {0} belongs to another document"}},
      {"wrongDocument.turn", {"对话轮次 {0} 不属于该对话", "Turn {0} belongs to another conversation"}},
      {"attachment.typeNotInTemplate",
       {"该文档的模板没有“{0}”类型的附件", "The document's template has no attachment of type \"{0}\""}},
      {"conversation.badType", {"未知的对话类型：{0}", "Unknown conversation type: {0}"}},
      {"turn.answerIndex", {"答案序号超出范围：{0}", "Answer index out of range: {0}"}},
      {"import.tooLarge",
       {"导入的文字过长：最多 200 万字，当前 {0} 字",
        "The text is too long to import: at most 2,000,000 characters, got {0}"}},
      {"import.empty", {"没有可导入的文字", "There is no text to import"}},
      {"import.openingChapter", {"开篇", "Opening"}},
      {"import.firstChapter", {"第一章", "Chapter 1"}},
      {"export.untitled", {"未命名", "Untitled"}},
      {"search.emptyQuery", {"请输入要查找的文字", "Enter the text to find"}},
      {"search.queryTooLong",
       {"要查找的文字过长：最多 {0} 个字符", "The text to find is too long: at most {0} characters"}},
      {"replace.notCurrent",
       {"版本 {0} 不是本作品中某段文字的当前版本，请重新搜索",
        "Version {0} is not the current text of a paragraph or attachment of this work; search again"}},
      {"replace.paragraphTooLarge",
       {"替换后段落 {0} 将超过 {1} 个字符，未做任何替换",
        "After the replacement paragraph {0} would be longer than {1} characters; nothing was replaced"}},
      {"replace.attachmentTooLarge",
       {"替换后附件“{0}”将超过 {1} 个字符，未做任何替换",
        "After the replacement the attachment \"{0}\" would be longer than {1} characters; nothing was replaced"}},
      {"export.untitledChapter", {"无题", "Untitled"}},
      {"settings.badStyle",
       {"审阅风格必须是 gentle、strict 或 praise", "The review style must be gentle, strict or praise"}},
      {"settings.dataDirNotAbsolute",
       {"数据目录必须是绝对路径：{0}", "The data directory must be an absolute path: {0}"}},
      {"settings.dataDirUnusable", {"无法使用该数据目录（{0}）：{1}", "The data directory cannot be used ({0}): {1}"}},
      {"settings.writeFailed", {"无法保存设置：{0}", "Could not save the settings: {0}"}},
      {"revision.noVersion",
       {"只有关于某一版本的审阅对话才能检查修改", "Only a review of a saved version can check a revision"}},
      {"revision.unchanged",
       {"文字与审阅时的版本相同，没有修改可检查",
        "The text is the same as the reviewed version: there is no revision to check"}},
      {"revision.noReview",
       {"这段对话还没有审阅意见，无法检查修改",
        "This conversation holds no review yet, so there is no revision to check"}},
      {"context.attachments", {"附件", "Attachments"}},
      {"context.attachment", {"附件内容", "Attachment"}},
      {"context.before", {"前面段落", "Paragraphs before"}},
      {"context.paragraph", {"当前段落", "Paragraph under review"}},
      {"context.chapter", {"章节内容", "Chapter"}},
      {"context.fullText", {"全文", "Full text"}},
      {"ai.noApiKey", {"请先在设置中填写 API Key", "Please enter your API Key in the settings first"}},
      {"ai.badBaseUrl",
       {"API 地址无效：“{0}”。请在设置中填写以 http:// 或 https:// 开头的地址",
        "The API URL \"{0}\" is not valid. Enter an address starting with http:// or https:// in the settings"}},
      {"ai.noModel", {"请先在设置中选择模型", "Please choose a model in the settings first"}},
      {"ai.busy", {"这一轮对话正在生成回答，请稍候", "This turn is already being answered"}},
      {"ai.badMessages",
       {"messages 必须是由 role（user 或 assistant）与 content 组成的非空列表",
        "messages must be a non-empty list of role (user or assistant) and content"}},
      {"ai.unreachable",
       {"无法连接 AI 服务 {0}：{1}。请检查网络、代理和 API 地址",
        "Cannot reach the AI service {0}: {1}. Check the network, the proxy and the API URL"}},
      {"ai.timeout", {"AI 服务 {0} 长时间没有回应：{1}", "The AI service {0} did not answer in time: {1}"}},
      {"ai.unauthorized",
       {"AI 服务拒绝了请求（{0}）：{1}。请在设置中检查 API Key",
        "The AI service refused the request ({0}): {1}. Check your API Key in the settings"}},
      {"ai.proxyFailed",
       {"无法通过代理 {0} 连接 AI 服务 {1}：{2}。请检查代理设置（http_proxy、https_proxy）",
        "Cannot reach the AI service {1} through the proxy {0}: {2}. Check the proxy settings (http_proxy, "
        "https_proxy)"}},
      {"ai.modelNotFound",
       {"AI 服务找不到这个模型（404）：{0}。请检查模型名称",
        "The AI service has no such model (404): {0}. Check the model name"}},
      {"ai.addressNotFound",
       {"这个 API 地址上没有 AI 接口（404）：{0}。请检查 API 地址",
        "Nothing answers at this API URL (404): {0}. Check the API URL"}},
      {"ai.notAService",
       {"{0} 有回应，但不像 OpenAI 兼容的 AI 服务。请检查 API 地址",
        "{0} answered, but not as an OpenAI-compatible AI service. Check the API URL"}},
      {"ai.noModelList", {"{0} 没有给出模型列表", "{0} gave no list of models"}},
      {"ai.noModelListHere", {"{0} 没有模型列表（404）：{1}", "There is no list of models at {0} (404): {1}"}},
      {"ai.rateLimited",
       {"请求过于频繁或额度不足（429）：{0}。请稍后再试",
        "Too many requests or quota exceeded (429): {0}. Try again later"}},
      {"ai.upstreamError", {"AI 服务出错（{0}）：{1}", "The AI service failed ({0}): {1}"}},
      {"ai.streamError", {"AI 服务在回答中途出错：{0}", "The AI service failed while answering: {0}"}},
      {"ai.interrupted", {"与 AI 服务的连接中断：{0}", "The connection to the AI service broke: {0}"}},
      {"ai.saveFailed", {"回答未能保存：{0}", "The answer could not be saved: {0}"}},
      {"ai.emptyAnswer", {"模型没有返回任何文字，可以再试一次", "The model returned no text. You can try again."}},
      {"storage.diskFull",
       {"磁盘空间已满，未能保存，请释放空间后重试",
        "The disk is full: nothing was saved. Free some space and try again"}},
      {"storage.readOnly", {"数据目录只读，未能保存", "The data directory is read-only: nothing was saved"}},
      {"storage.diskFullOpen",
       {"磁盘空间已满，无法打开数据，请释放空间后重试",
        "The disk is full: the data cannot be opened. Free some space and try again"}},
      {"storage.readOnlyOpen",
       {"数据目录 {0} 只读，且其中还没有可读取的数据",
        "The data directory {0} is read-only and holds no data that can be read"}},
      {"storage.failed", {"存储出错：{0}", "Storage error: {0}"}},
      {"storage.starting", {"数据仍在加载，请稍后重试", "The data is still loading; please try again shortly"}},
  };
  return texts;
}

}  // namespace

// Compares only the start of each value, so "en-GB" counts as English and quality weights are not
// read. The comparison is case-sensitive: "EN" matches neither prefix. An x_language in some third
// language does not end the search; "fr" with an accept_language of "en-US" gives English.
Language pick_language(const std::string& x_language, const std::string& accept_language) {
  // With position 0, rfind can match only at the very start, which makes it a prefix test that
  // does not scan the rest.
  if (x_language.rfind("en", 0) == 0) return Language::English;
  // Needed although Chinese is also the fallback: without it, "zh" together with "en-US" would
  // reach the next test and come out as English.
  if (x_language.rfind("zh", 0) == 0) return Language::Chinese;
  if (accept_language.rfind("en", 0) == 0) return Language::English;
  return Language::Chinese;
}

// Makes one pass over the pattern and appends to a separate string, so inserted text is not
// scanned again: an argument that itself contains "{1}" appears as it stands.
std::string message_text(const std::string& key, const std::vector<std::string>& args, Language language) {
  auto found = table().find(key);
  // Starting from the key lets an unknown one run through the same loop as a real text, with no
  // branch of its own.
  std::string pattern = key;
  if (found != table().end()) pattern = language == Language::English ? found->second.second : found->second.first;
  std::string out;
  for (size_t i = 0; i < pattern.size(); ++i) {
    // A place is a brace, one digit and a brace, so indexes run from 0 to 9 and "{10}" would be
    // copied literally. The length test comes before the later bytes are read; for the three bytes
    // of "{0}" it is 0 + 2 < 3, which just passes. Working on bytes does not disturb Chinese text,
    // since every byte of a multi-byte UTF-8 character is 0x80 or above and cannot equal a brace
    // or a digit.
    if (pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 2] == '}' && pattern[i + 1] >= '0' &&
        pattern[i + 1] <= '9') {
      size_t index = static_cast<size_t>(pattern[i + 1] - '0');
      // A number beyond the list adds nothing, but the place is still consumed below. Arguments
      // that no place mentions are ignored.
      if (index < args.size()) out += args[index];
      // Together with the loop's own increment this passes three bytes: in "Field {0} must be {1}"
      // the first brace is at 6, i becomes 8, and copying resumes at 9.
      i += 2;
      continue;
    }
    out += pattern[i];
  }
  return out;
}

}  // namespace lectorin
