// Stands in for lectorin-server in the window tests: serves a page that
// exercises the shell from inside the web view and writes what happens, one
// line per fact, to the file named by LECTORIN_TEST_REPORT.
#include <httplib.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>

namespace {

// The HTTP library runs handlers on several threads, so two reports can come at the same moment;
// the lock keeps their lines from mixing in the file.
std::mutex report_mutex;

// Appends one line for the test, which reads the file from another process. The file is opened and
// closed again within the call, so the line can be read as soon as report() returns. Without
// LECTORIN_TEST_REPORT the line is dropped and the server works on as usual.
void report(const std::string& line) {
  const char* path = std::getenv("LECTORIN_TEST_REPORT");
  if (!path) return;
  std::lock_guard lock(report_mutex);
  // Append mode creates the file when it is missing and otherwise keeps what is there, so a server
  // started a second time with the same report file writes after the lines of the first.
  std::ofstream(path, std::ios::app) << line << "\n" << std::flush;
}

std::string value_of(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "(unset)";
}

// The page: reports what the shell lets it do, then sets its title.
const char* const kTestPage = R"HTML(<!doctype html>
<html><head><meta charset="utf-8"><title>测试页</title></head>
<body style="font-family:sans-serif">
<h1>润文斋 shell test page</h1>
<p><a id="blank-link" href="https://example.com/from-link" target="_blank">a link to a new window</a></p>
<script>
'use strict';
const report = (line) => fetch('/report', { method: 'POST', body: line });
const outcome = (promise) =>
  promise.then((value) => 'resolved ' + JSON.stringify(value === undefined ? null : value),
               (error) => 'rejected ' + (error && error.message));
// A frame with an opaque origin, reaching for the message channel directly.
const sandboxed = `<script>
  const channel = window.webkit.messageHandlers.lectorinShell;
  channel.postMessage(JSON.stringify({ token: 'guess', command: 'plugin:window|set_title',
                                       args: { label: 'main', value: 'from a frame' } }))
    .then(() => 'resolved', (error) => 'rejected ' + error)
    .then((result) => parent.postMessage('frame shell=' + typeof window.lectorinShell + ' raw ' + result, '*'));
<\/script>`;

window.addEventListener('lectorin:go-home', () => report('event lectorin:go-home'));
window.addEventListener('lectorin:open-settings', () => report('event lectorin:open-settings'));
// Full screen, as focus mode asks for it: the height before, and each new one.
window.addEventListener('keydown', (event) => {
  if (event.key !== 'F11') return;
  report('height ' + window.innerHeight).then(() => document.documentElement.requestFullscreen()).catch(() => {});
});
window.addEventListener('resize', () => report('resized ' + window.innerHeight));

(async () => {
  await report('loaded shell=' + typeof window.lectorinShell);
  const shell = window.lectorinShell;
  const refused = [
    ['plugin:dialog|save', {}],
    ['plugin:dialog|message', { message: 'hi' }],
    ['plugin:shell|spawn', { program: 'sh' }],
    ['plugin:fs|read_file', { path: '/etc/passwd' }],
    ['plugin:opener|reveal_item_in_dir', { path: '/' }],
    ['plugin:window|close', { label: 'main' }],
  ];
  for (const [command, args] of refused) {
    await report('command ' + command + ' ' + (await outcome(shell.invoke(command, args))));
  }
  await report('open_url file ' + (await outcome(shell.invoke('plugin:opener|open_url', { url: 'file:///etc/passwd' }))));
  await report('set_title other ' + (await outcome(shell.invoke('plugin:window|set_title', { label: 'other', value: 'x' }))));
  const channel = window.webkit.messageHandlers.lectorinShell;
  const raw = JSON.stringify({ command: 'plugin:window|set_title', args: { label: 'main', value: 'no token' } });
  await report('raw without token ' + (await outcome(channel.postMessage(raw))));

  const frameReport = new Promise((resolve) => window.addEventListener('message', (event) => resolve(event.data)));
  const frame = document.createElement('iframe');
  frame.setAttribute('sandbox', 'allow-scripts');
  frame.srcdoc = sandboxed;
  document.body.appendChild(frame);
  await report(await frameReport);

  // Another origin on the same server: the shell must not even load it.
  const foreign = document.createElement('iframe');
  foreign.src = 'http://localhost:' + location.port + '/foreign';
  document.body.appendChild(foreign);
  await new Promise((resolve) => setTimeout(resolve, 1000));

  await report('open_url https ' + (await outcome(shell.invoke('plugin:opener|open_url', { url: 'https://example.com/opened' }))));
  document.getElementById('blank-link').click();
  await report('set_title main ' + (await outcome(shell.invoke('plugin:window|set_title', { label: 'main', value: '测试页 · Lectorin' }))));
  await report('ready');
})();
</script>
</body></html>
)HTML";

// With LECTORIN_TEST_PAGE=dialog: asks twice for a folder and reports each answer.
const char* const kDialogPage = R"HTML(<!doctype html>
<html><head><meta charset="utf-8"><title>选择目录</title></head><body><script>
'use strict';
const report = (line) => fetch('/report', { method: 'POST', body: line });
const options = { options: { directory: true, multiple: false, title: '选择数据保存目录' } };
const outcome = (promise) =>
  promise.then((value) => 'resolved ' + JSON.stringify(value), (error) => 'rejected ' + (error && error.message));
(async () => {
  await report('dialog 1 ' + (await outcome(window.lectorinShell.invoke('plugin:dialog|open', options))));
  await report('dialog 2 ' + (await outcome(window.lectorinShell.invoke('plugin:dialog|open', options))));
})();
</script></body></html>
)HTML";

// With LECTORIN_TEST_PAGE=download: hands over two files as an export does,
// the second once the test has seen the save dialog of the first open (it
// raises the flag "second"), and reports the notices the shell gives.
const char* const kDownloadPage = R"HTML(<!doctype html>
<html><head><meta charset="utf-8"><title>导出</title></head><body><script>
'use strict';
const report = (line) => fetch('/report', { method: 'POST', body: line });
const take = async () => {
  for (const notice of await window.lectorinShell.invoke('lectorin:notices|take')) {
    await report('notice ' + notice.kind + ' ' + (notice.path || notice.name));
  }
};
window.addEventListener('lectorin:notice', () => void take());
const handOver = (name, text) => {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([text], { type: 'text/markdown' }));
  link.download = name;
  document.body.appendChild(link);
  link.click();
};
const flag = async (name) => {
  while ((await (await fetch('/flag/' + name)).text()) !== 'up') {
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
};
(async () => {
  handOver('导出.md', '# 第一章\n');
  await flag('second');
  handOver('另一个.md', '# 第二章\n');
  await report('handed over');
})();
</script></body></html>
)HTML";

// With LECTORIN_TEST_PAGE=typing: a focused text field that reports what is typed.
const char* const kTypingPage = R"HTML(<!doctype html>
<html><head><meta charset="utf-8"><title>输入</title></head>
<body style="margin:0;font-family:sans-serif">
<input id="field" style="margin:40px;width:600px;height:80px;font-size:48px;border:2px solid #333">
<script>
'use strict';
const report = (line) => fetch('/report', { method: 'POST', body: line });
const field = document.getElementById('field');
field.addEventListener('input', () => report('typed ' + field.value));
field.focus();
requestAnimationFrame(() => requestAnimationFrame(() => report('typing ready')));
</script></body></html>
)HTML";

// With LECTORIN_TEST_PAGE=menu: sets the menu's language as the writer
// changes it, once the test raised the flag for each, and offers languages
// the page does not have; reports each answer and the menu's events.
const char* const kMenuPage = R"HTML(<!doctype html>
<html><head><meta charset="utf-8"><title>菜单</title></head><body><script>
'use strict';
const report = (line) => fetch('/report', { method: 'POST', body: line });
const outcome = (promise) =>
  promise.then((value) => 'resolved ' + JSON.stringify(value === undefined ? null : value),
               (error) => 'rejected ' + (error && error.message));
const setLanguage = (args) => outcome(window.lectorinShell.invoke('lectorin:menu|set_language', args));
const flag = async (name) => {
  while ((await (await fetch('/flag/' + name)).text()) !== 'up') {
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
};
window.addEventListener('lectorin:open-settings', () => report('event lectorin:open-settings'));
(async () => {
  await report('menu start');
  await flag('english');
  await report('menu en ' + (await setLanguage({ language: 'en' })));
  await report('menu fr ' + (await setLanguage({ language: 'fr' })));
  await report('menu none ' + (await setLanguage({})));
  await flag('chinese');
  await report('menu zh ' + (await setLanguage({ language: 'zh' })));
})();
</script></body></html>
)HTML";

// kTestPage puts this page in a frame under the host name localhost. Its script posts a line as
// soon as it runs, so that line in the report means that the frame was loaded and its script
// executed. The typeof gives "undefined" where the shell's object is absent, so the line also
// tells whether the frame was given that object.
const char* const kForeignPage = R"HTML(<!doctype html><html><body><script>
fetch('/report', { method: 'POST', body: 'foreign page ran shell=' + typeof window.lectorinShell });
</script></body></html>)HTML";

}  // namespace

// Reports how the process was started, picks one page for its whole life, registers the routes and
// then serves until it is stopped. The routes have to be in place before listen(), which does not
// return while the server runs.
int main() {
  // Written before the port is opened, so this line shows that the program was started and under
  // which pid, not that it already takes requests.
  report("started pid=" + std::to_string(::getpid()));
  report("env PORT=" + value_of("PORT") + " HOST=" + value_of("HOST") +
         " LECTORIN_WEB_ROOT=" + value_of("LECTORIN_WEB_ROOT"));

  httplib::Server server;
  // When the variable is unset this holds "(unset)", which matches none of the names below, so
  // kTestPage is served. A misspelt name ends there too, without a message.
  std::string variant = value_of("LECTORIN_TEST_PAGE");
  const char* page = variant == "dialog"     ? kDialogPage
                     : variant == "download" ? kDownloadPage
                     : variant == "typing"   ? kTypingPage
                     : variant == "menu"     ? kMenuPage
                                             : kTestPage;
  // The pointer is captured by value and leads to a string literal, which lives as long as the
  // program, so the handler can use it from other threads without a lock.
  server.Get("/", [page](const httplib::Request&, httplib::Response& response) {
    response.set_content(page, "text/html; charset=utf-8");
  });
  server.Get("/foreign", [](const httplib::Request&, httplib::Response& response) {
    // Recorded when the request comes in, apart from the line the page's own script posts. "served
    // /foreign" alone means that the page was fetched but its script did not get through; neither
    // line means that the request never came.
    report("served /foreign");
    response.set_content(kForeignPage, "text/html; charset=utf-8");
  });
  // A flag the test raises by making the file <report>.<name>.
  server.Get(R"(/flag/(\w+))", [](const httplib::Request& request, httplib::Response& response) {
    // The pattern lets only letters, digits and underscores through, so the name cannot contain a
    // slash or a dot and the flag file stays beside the report.
    const char* path = std::getenv("LECTORIN_TEST_REPORT");
    // With a report file "report.txt", the flag "second" is up once "report.txt.second" exists;
    // what the file holds does not matter. Without a report path the flag stays down.
    bool up = path && ::access((std::string(path) + "." + request.matches[1].str()).c_str(), F_OK) == 0;
    // Answers at once instead of holding the request: the pages ask again every 100 ms until they
    // read exactly "up". A flag raised before the page first asks is therefore not missed, and it
    // stays up as long as the file exists.
    response.set_content(up ? "up" : "down", "text/plain");
  });
  server.Post("/report", [](const httplib::Request& request, httplib::Response& response) {
    // The line is in the file before the page gets its answer, so reports a page awaits one after
    // another keep their order. Those it sends without waiting, such as the ones from event
    // listeners, may land between them.
    report(request.body);
    response.set_content("ok", "text/plain");
  });
  // An unset PORT and one that does not start with a number both become 0.
  const char* port = std::getenv("PORT");
  // listen() blocks here while the server is working. It returns false when it cannot bind to the
  // host and port, and the process then ends with status 1, after the two lines written at the
  // start.
  return server.listen(value_of("HOST"), port ? std::atoi(port) : 0) ? 0 : 1;
}
