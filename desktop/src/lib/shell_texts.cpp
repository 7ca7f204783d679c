/*
 * Holds the dialog texts as one constant table per language and hands out a reference to one of
 * them, valid for the whole run. Entries fill the fields of ShellTexts by position, and since all
 * are plain strings, two in the wrong order would still compile.
 */
#include "shell_texts.h"

namespace lectorin {
namespace {

// Literals with no comma between them join into one string, as in the long server text.
constexpr ShellTexts kChinese{
    "关闭",
    "润文斋 启动失败",
    "启动失败",
    "润文斋 · 本地服务已停止",
    "本地服务反复意外退出",
    "一分钟内它已退出三次，不再自动重启。窗口里的文字还在；尚未保存的文字也保存在本机，"
    "重新启动润文斋后会找回。请退出后重新启动；若问题依旧，请把下面的技术详情反馈给我们。",
    "润文斋 · 页面已停止",
    "页面反复崩溃",
    "页面在一分钟内已崩溃三次。尚未保存的文字保存在本机，重新载入或重新启动后会找回。",
    "重新载入",
    "退出",
    "保存导出的文件",
    "保存",
    "取消",
};

constexpr ShellTexts kEnglish{
    "Close",
    "Lectorin failed to start",
    "Lectorin could not start",
    "Lectorin · local service stopped",
    "The local service keeps stopping",
    "It stopped three times within a minute and is not restarted again. The text in the window is still "
    "there, and unsaved text is also kept on this computer: it comes back when you start Lectorin again. "
    "Please quit and start again; if it happens again, please send us the technical details below.",
    "Lectorin · page stopped",
    "The page keeps crashing",
    "The page crashed three times within a minute. Unsaved text is kept on this computer and comes back "
    "when you reload or start again.",
    "Reload",
    "Quit",
    "Save the exported file",
    "Save",
    "Cancel",
};

}  // namespace

// Every language other than Chinese gets the English table.
const ShellTexts& shell_texts(MenuLanguage language) { return language == MenuLanguage::Chinese ? kChinese : kEnglish; }

}  // namespace lectorin
